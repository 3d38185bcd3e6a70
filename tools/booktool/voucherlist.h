#pragma once
// booktool's voucher browsing commands: the voucher list with its filters and export, one
// voucher as the viewer shows it, and the voucher-table search, from the windows' own
// computing code.

#include <QStringList>

namespace booktool {

// Each returns the exit code; args[0] is the command name.
int vouchersCommand(const QStringList& args);
int voucherCommand(const QStringList& args);
int searchCommand(const QStringList& args);

} // namespace booktool
