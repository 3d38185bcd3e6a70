#pragma once
// booktool's account-set setup commands: the upgrade into the installed template, the copy
// from an older workbook, and the settings of the options and voucher settings windows.

#include <QStringList>

namespace booktool {

// Each returns the exit code; args[0] is the command name.
int upgradeCommand(const QStringList& args);      // upgrade FILE OUT [--scheme 2]
int copyOlderCommand(const QStringList& args);    // copy-older CURRENT OLDER OUT
int settingsCommand(const QStringList& args);     // settings FILE [NAME=VALUE... OUT]
// The usage's line for `settings`: every name it takes with what it is.
const char* settingsSummary();

} // namespace booktool
