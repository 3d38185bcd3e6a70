#pragma once
// An account-set file opened the way the program opens one: attached, with its voucher span
// and code structure read.

#include <QString>

namespace sheet {
class Workbook;
}

namespace booktool {

// Throws sheet::SheetError when the file is missing or unreadable.
sheet::Workbook* openAccountSet(const QString& file);
// The file opened and nothing more (not attached); the same errors.
sheet::Workbook* openExisting(const QString& file);

} // namespace booktool
