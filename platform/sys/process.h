#pragma once
#include <QString>
#include <QStringList>

namespace sys {

// Process id of the first running process whose executable name equals `name`, ignoring
// letter case; 0 when none runs or the process list cannot be read. A name with a folder
// in front never matches.
qint64 FindProcessId(const QString& name);

// Executable names of the running processes (pid order), read from /proc.
QStringList runningProcessNames();

// For test programs: only this process and the processes it started count, so a stand-in
// program one test starts is not seen by another test program running beside it.
void seeOwnProcessesOnly(bool on);

} // namespace sys
