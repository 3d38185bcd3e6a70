#pragma once
#include <QString>
#include <QStringList>

namespace sys {

// Process id of the first running process whose executable name equals `name`, ignoring
// letter case; 0 when none runs or the process list cannot be read. A name with a folder
// in front never matches.
qint64 FindProcessId(const QString& name);

// Executable names of the running processes (pid order), read from /proc or from a folder of
// the same shape (`root`); *ok false when the folder cannot be listed.
QStringList runningProcessNames(const QString& root = QString(), bool* ok = nullptr);

// For test programs: only this process and the processes it started (directly or through
// others) count, so a stand-in program one test starts is not seen by another test program
// running beside it. The programs it starts inherit the scope through the environment: a
// tool a test runs sees the test's stand-ins and not another test program's.
void seeOwnProcessesOnly(bool on);

} // namespace sys
