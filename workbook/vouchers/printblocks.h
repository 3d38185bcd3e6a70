#pragma once
// The print-format voucher of the account-set workbook: the voucher runs of 凭证表 read from
// the sheet, the widened and checked selection, the printed lines of its rows and the brand
// mark setting. The runs, blocks and the writer both formats share are in
// sheetlayout/printsheet.h. No widgets.

#include "platform/sheet/model.h"
#include "sheetlayout/printsheet.h"

#include <QString>
#include <functional>

namespace vouchers::print {

// ---- voucher runs of 凭证表 ---------------------------------------------------------------

// Rows firstRow .. of 凭证表, columns A to P, read as one block of values (dates flagged).
struct VoucherRows {
    sheet::Block block;
    int firstRow = 1;
    int lastRow() const { return firstRow + block.rows() - 1; }
    // Empty outside the rows and columns read.
    const sheet::CellValue& at(int row, int col) const;
    bool isDate(int row, int col) const;
};
VoucherRows readVoucherRows(sheet::Worksheet& vouchers, int firstRow, int lastRow);

// Consecutive rows with the same month in A and the same text in B form one voucher: rows
// firstRow .. lastRow of the rows read (columns A and B).
VoucherRuns voucherRuns(const VoucherRows& vouchers, int firstRow, int lastRow);

// Reads the rows around first..last and widens them to whole vouchers, reading further while
// a voucher reaches the edge of what was read (usedRows: 凭证表's last used row). `rows`
// receives the rows read, covering the widened span.
RowSpan widenSelection(sheet::Worksheet& vouchers, int first, int last, int usedRows, VoucherRows* rows, VoucherRuns* runs);

// The first cell of rows first..last that cannot be printed: A not a date, B empty, F or G
// neither a number nor blank. An empty text when every row is fine; else the message naming
// the cell.
QString checkPrintRows(const VoucherRows& vouchers, int first, int last);

// The printed line of a row of 凭证表, `at` giving its value in each column.
PrintLine printLine(const std::function<sheet::CellValue(int column)>& at);

// Whether 账套基础信息表 asks for the brand mark removed: its setting holds 1 as a number or a
// numeric text.
bool brandMarkHidden(sheet::Workbook& book);

} // namespace vouchers::print
