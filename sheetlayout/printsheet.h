#pragma once
// The print-format voucher sheet both formats write: the voucher runs and the widening of a
// selection to whole vouchers, the blocks a voucher takes and the running totals they carry,
// the voucher's kind, and the one block writer that the preview, the one-click print and the
// database print share. The lines come typed from each format's reader. No widgets.

#include "common/amount.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"

#include <QHash>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace vouchers::print {

// A paper style (账套基础信息表 C22, 序号 of the database settings) as the prints take it.
struct PaperStyle {
    int style = 1;                 // 1-7; anything else counts as 1
    QString templateName;
    int blockRows = 15, lineRows = 5;
    bool breakEveryBlock = false;  // style 7 in the preview and the database print
};
// `oneClick`: the one-click print sets no page breaks.
PaperStyle paperStyle(int style, bool oneClick = false);

// ---- voucher runs -------------------------------------------------------------------------

// Rows of one voucher. A row with an empty date or number belongs to no voucher (id 0,
// count 0); the rows after it start anew.
struct VoucherRuns {
    int firstRow = 3;
    std::vector<int> id;       // by row - firstRow: the voucher's number, 1, 2, ...; 0 = none
    std::vector<int> count;    // lines of the row's voucher
    int idOf(int row) const;
    int countOf(int row) const;
};

// A widened selection; empty when last < first.
struct RowSpan {
    int first = 0, last = -1;
    bool empty() const { return last < first; }
    int size() const { return empty() ? 0 : last - first + 1; }
};
// Widens rows first..last to whole vouchers: up while the row above is of the first row's
// voucher, down while the row below is of the last row's voucher (only when last is above
// usedRows, the last used row).
RowSpan widenToVouchers(const VoucherRuns& runs, int first, int last, int usedRows);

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

// A printed line as its format's reader made it.
struct PrintLine {
    // written as they are
    sheet::CellValue summary, name, debit, credit;
    // as the format holds them; whether any is there decides the voucher's kind
    sheet::CellValue foreignDebit, foreignCredit, quantityDebit, quantityCredit, unitPrice;
    common::Amount debitAmount, creditAmount;   // what the running totals add
    sheet::CellValue foreign;      // column D of a foreign voucher: the non-zero foreign amount (empty: none)
    // Column D of a quantity voucher: the non-zero quantity and the unit price as VB joins
    // them into a text; none leaves D empty.
    std::optional<QString> quantityText, unitPriceText;
    QString codeKey;               // the account code's key, for its unit
};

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

} // namespace vouchers::print
