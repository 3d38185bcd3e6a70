#pragma once
// The sample account set for a newcomer: on the first run the program folder is empty, and
// the start window would list nothing.

#include <QString>

namespace tpl {

// When the program folder holds no account-set file yet (no *.x* workbook and no *.mdb),
// copies 示例账套.xlsx from the installed template folder into it and returns the new file's
// path; otherwise, or when the sample is not installed, returns an empty string and changes
// nothing.
QString installSampleOnFirstRun(const QString& programFolder);

} // namespace tpl
