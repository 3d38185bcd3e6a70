#pragma once
// What booktool and dbtool share about the files they write and the records they name.
#include <QString>

namespace sheet {
class Workbook;
}

namespace cli {

// Throws a SheetError naming who holds `out` when a living program has that workbook open for
// editing (its lock beside the file): the tools never write over a workbook a user works in.
void refuseHeldFile(const QString& out);
// `wb` saved as `out`; a held `out` is refused as refuseHeldFile does.
void saveAs(sheet::Workbook& wb, const QString& out);

// The message of a voucher that the book does not hold.
QString missingVoucherText(int year, int month, const QString& number);

} // namespace cli
