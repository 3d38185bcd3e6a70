#pragma once
// The installed-programs scan: a text of display names ("name/" and CR LF per program) and
// the findings that decide the warnings about WPS, Office and a security suite.

#include "platform/sys/installed.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// Display names of the programs, each followed by "/" and CR LF; keys beginning with
// capital "KB" are left out.
QString installedProgramsText(const QList<sys::InstalledProgram>& programs);

struct EnvironmentFindings {
    bool office = false;          // "Microsoft Office Professional Plus 2010"
    bool wps = false;             // "WPS Office"
    bool vbaModule = false;       // "Visual Basic for Application"
    bool securitySuite = false;   // "360安全卫士"
};
EnvironmentFindings analyseInstalledPrograms(const QString& text);

// The warnings of the main window's load step, in the order they are shown.
QStringList startupWarnings(const EnvironmentFindings& f);

// Texts of the warnings and of the environment check.
QString bothProgramsWithModuleText();
QString bothProgramsWithoutModuleText();
QString securitySuiteText();
QString environmentCheckDoneText(bool reported);

} // namespace app
