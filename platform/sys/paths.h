#pragma once
// Where the program keeps its files. On Windows they were the program folder and a
// "work drive"; here both live under one visible folder in the user's home, which the
// environment variable ZHANGTAO_HOME overrides (tests always set it).

#include <QString>

namespace sys {

// The program folder: account-set files (workbooks and .mdb files) live here.
// Default ~/zhangtao; created on first use.
QString programFolder();
// Root of the work drive (the print template and audit paper folders sit below it).
QString workDrive();
// Installed template workbooks: ZHANGTAO_TEMPLATES, else <program dir>/templates,
// else <program dir>/../share/zhangtao/templates.
QString templateFolder();
// The local help pages: ZHANGTAO_HELP, else <program dir>/help, else
// <program dir>/../share/zhangtao/help.
QString helpFolder();
// Joins a folder and a relative path written with either slash.
QString joinPath(const QString& folder, const QString& relative);
// The running executable (for restarts).
QString executablePath();

} // namespace sys
