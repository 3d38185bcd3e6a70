#pragma once
// The print-format voucher: the pure rules (voucher runs of 凭证表, widening a selection to
// whole vouchers, the blocks a voucher takes and the totals they carry, the voucher's kind)
// and the one block writer that the preview, the one-click print and the database print
// share. No widgets.

#include "platform/sheet/model.h"
#include "platform/vb/vb.h"

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <vector>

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

// Consecutive rows with the same month in A and the same text in B form one voucher. A row
// with an empty A or B belongs to no voucher (id 0, count 0); the rows after it start anew.
struct VoucherRuns {
    int firstRow = 3;
    std::vector<int> id;       // by row - firstRow: the voucher's number, 1, 2, ...; 0 = none
    std::vector<int> count;    // lines of the row's voucher
    int idOf(int row) const;
    int countOf(int row) const;
};
// Rows firstRow .. lastRow of the rows read (columns A and B).
VoucherRuns voucherRuns(const VoucherRows& vouchers, int firstRow, int lastRow);

// A widened selection; empty when last < first.
struct RowSpan {
    int first = 0, last = -1;
    bool empty() const { return last < first; }
    int size() const { return empty() ? 0 : last - first + 1; }
};
// Widens rows first..last to whole vouchers: up while the row above is of the first row's
// voucher, down while the row below is of the last row's voucher (only when last is above
// usedRows, the sheet's last used row).
RowSpan widenToVouchers(const VoucherRuns& runs, int first, int last, int usedRows);

// Reads the rows around first..last and widens them to whole vouchers, reading further while
// a voucher reaches the edge of what was read (usedRows: 凭证表's last used row). `rows`
// receives the rows read, covering the widened span.
RowSpan widenSelection(sheet::Worksheet& vouchers, int first, int last, int usedRows, VoucherRows* rows, VoucherRuns* runs);

// The first cell of rows first..last that cannot be printed: A not a date, B empty, F or G
// neither a number nor blank. An empty text when every row is fine; else the message naming
// the cell.
QString checkPrintRows(const VoucherRows& vouchers, int first, int last);

// ---- blocks -------------------------------------------------------------------------------

// One block of a voucher of `lines` lines at `lineRows` lines a block.
struct BlockPlan {
    int number = 0, of = 0;        // "- number/of" after the voucher number
    int firstLine = 0, lastLine = 0;   // 1-based lines of the voucher in this block
    // The totals row gets the running totals of lines 1..totalsThrough; 0 leaves the
    // template's own totals (a voucher of one block, the first block of a short one).
    int totalsThrough = 0;
};
std::vector<BlockPlan> planVoucher(int lines, int lineRows);

enum class Kind { Plain = 0, Foreign = 1, Quantity = 2 };

// ---- the writer ---------------------------------------------------------------------------

struct PrintLine {
    sheet::CellValue summary, name, debit, credit;
    sheet::CellValue foreignDebit, foreignCredit, quantityDebit, quantityCredit, unitPrice;
    QString codeKey;               // readers::codeKey of the account code, for its unit
};
// The printed line of a voucher line, `at` giving its value in each column of 凭证表 (the
// database's voucher fields stand in the same order).
PrintLine printLine(const std::function<sheet::CellValue(int column)>& at);

struct PrintVoucher {
    vb::DateValue date = 0;
    QString number;
    QString attachments;           // as VB joins it into the text ("" when empty)
    std::vector<PrintLine> lines;
};

// The last line with a foreign amount or a quantity decides; a quantity wins within a line.
Kind voucherKind(const PrintVoucher& v);

enum class DateForm {
    Compact,   // 2024年 3月 5日 (the preview and the database print)
    Spaced,    // 2024  年  3  月  5  日 (the one-click print)
};
QString dateText(vb::DateValue d, DateForm form);

struct BlockSetup {
    int blockRows = 15;
    int lineRows = 5;
    bool plain = false;            // every voucher as plain: no 外币 or 数量*单价 column
    DateForm dateForm = DateForm::Compact;
    QString unitName;
    std::array<QString, 5> signatories;   // an empty one prints as six blanks
    QHash<QString, QString> units;        // account code key -> unit of measure
};

// The signature line of a block.
QString signatureLine(const std::array<QString, 5>& signatories);

// Blocks a run of vouchers takes.
int blocksNeeded(const std::vector<PrintVoucher>& vouchers, int lineRows);

// Makes room for `blocks` blocks on a copy of a template sheet that holds ready blocks down
// to `templateRows`: the first block, as the template has it, is copied down as far as
// needed. Does nothing when the template's blocks suffice.
void extendBlocks(sheet::Worksheet& ws, int blockRows, int templateRows, int blocks);

// Fills the vouchers block after block from row 1 and returns the number of blocks written.
int writeVouchers(sheet::Worksheet& ws, const std::vector<PrintVoucher>& vouchers, const BlockSetup& setup);

// The end of every print: the brand mark removed when `hideBrandMark`, the print area over
// the blocks, a page break after every block when `breakEveryBlock`, and the template rows
// below the blocks deleted (down to templateRows, only when the blocks end above it).
void finishSheet(sheet::Worksheet& ws, int blocks, int blockRows, int templateRows, bool hideBrandMark,
                 bool breakEveryBlock);

// Every print's fill of a fresh copy of a template sheet: the template's rows measured, the
// blocks the vouchers need made, the vouchers written, the sheet finished. Returns the number
// of blocks written.
int fillPrintSheet(sheet::Worksheet& ws, const std::vector<PrintVoucher>& vouchers, const BlockSetup& setup,
                   bool hideBrandMark, bool breakEveryBlock);

// Whether 账套基础信息表 asks for the brand mark removed: its setting holds 1 as a number or a
// numeric text.
bool brandMarkHidden(sheet::Workbook& book);

} // namespace vouchers::print
