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
// Ends the process once the written book is saved and reported: taking a million-line
// workbook apart cell by cell costs a fifth of a second and gives nothing back.
[[noreturn]] void savedAndDone();

} // namespace booktool
