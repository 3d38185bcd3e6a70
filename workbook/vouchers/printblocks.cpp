/*
 * Turns rows of 凭证表 into the runs, spans and printed lines that make up print vouchers. Rows are
 * read once as a block of values, and voucherRuns marks which neighbouring rows belong together.
 * widenSelection repeats both steps until the widened selection no longer touches an edge where a
 * voucher could go on. checkPrintRows has to pass before printLine is used on sheet rows, because
 * printLine turns an unusable amount into 0 without a word.
 */
#include "workbook/vouchers/printblocks.h"

#include "common/amount.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/voucherprint.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/vouchers/bands.h"

#include <algorithm>

namespace vouchers::print {

using sheet::CellValue;
namespace L = layout;

// ---- voucher runs -------------------------------------------------------------------------

namespace {
// A shared static, because at() returns a reference and needs a blank value that outlives the
// call.
const CellValue& emptyValue() {
    static const CellValue v;
    return v;
}
} // namespace

const CellValue& VoucherRows::at(int row, int col) const {
    // Sheet rows become 1-based block rows: with firstRow 744, sheet row 750 is block row 7.
    const int r = row - firstRow + 1;
    if (r < 1 || r > block.rows() || col < 1 || col > block.cols()) return emptyValue();
    return block(r, col);
}

bool VoucherRows::isDate(int row, int col) const {
    const int r = row - firstRow + 1;
    return r >= 1 && r <= block.rows() && col >= 1 && col <= block.cols() && block.isDate(r, col);
}

VoucherRows readVoucherRows(sheet::Worksheet& ws, int firstRow, int lastRow) {
    VoucherRows rows;
    rows.firstRow = std::max(1, firstRow);
    // A last row above the first leaves the block unread, and at() then answers with the empty
    // value.
    if (lastRow >= rows.firstRow)
        rows.block = ws.RangeOf(ws.Cells(rows.firstRow, 1), ws.Cells(lastRow, L::vcAttachments)).Values();
    return rows;
}

namespace {

// The month of a date cell; 0 when the cell holds no date.
int monthOf(const VoucherRows& t, int row) { return std::max(0, lineMonth(t.at(row, L::vcDate), t.isDate(row, L::vcDate))); }

QString textOf(const VoucherRows& t, int row, int col) { return layout::cellText(t.at(row, col), t.isDate(row, col)); }

} // namespace

// Ids count up from 1 and blank rows keep id 0 and count 0. Rows Jan/1, Jan/1, Jan/2, blank, Jan/2
// give ids 1, 1, 2, 0, 3 and counts 2, 2, 1, 0, 1: the blank row splits number 2 into two
// vouchers.
VoucherRuns voucherRuns(const VoucherRows& t, int firstRow, int lastRow) {
    VoucherRuns runs;
    runs.firstRow = firstRow;
    const int n = std::max(0, lastRow - firstRow + 1);
    runs.id.assign(std::size_t(n), 0);
    runs.count.assign(std::size_t(n), 0);
    int id = 0, start = -1, prevMonth = 0;
    QString prevNumber;
    // The length of a run is known only at its end, so the count is written back over its rows
    // then. With no open run the call does nothing.
    auto close = [&](int endExclusive) {
        if (start < 0) return;
        for (int i = start; i < endExclusive; ++i) runs.count[std::size_t(i)] = endExclusive - start;
        start = -1;
    };
    for (int i = 0; i < n; ++i) {
        const int row = firstRow + i;
        if (layout::isBlank(t.at(row, L::vcDate)) || layout::isBlank(t.at(row, L::vcNumber))) {
            close(i);
            continue;
        }
        // only the month is compared, as the voucher sheet's band column does
        const int month = monthOf(t, row);
        const QString number = textOf(t, row, L::vcNumber);
        // start < 0 is tested first so that a month and number remembered from before a blank row
        // cannot join the next run to it.
        if (start < 0 || month != prevMonth || number != prevNumber) {
            close(i);
            start = i;
            ++id;
        }
        runs.id[std::size_t(i)] = id;
        prevMonth = month;
        prevNumber = number;
    }
    // The last run has no following row that would close it.
    close(n);
    return runs;
}

RowSpan widenSelection(sheet::Worksheet& ws, int first, int last, int usedRows, VoucherRows* rows, VoucherRuns* runs) {
    // a voucher rarely has more lines than this: one read usually covers it
    int margin = 256;
    for (;;) {
        // The read is cut at the first data row and at the used rows, or at the selection's end if
        // that lies lower. Selection 1000 to 1010 of 5000 used rows first reads 744 to 1266.
        const int top = std::max(L::kFirstDataRow, first - margin), bottom = std::min(std::max(usedRows, last), last + margin);
        *rows = readVoucherRows(ws, top, bottom);
        *runs = voucherRuns(*rows, top, bottom);
        const RowSpan s = widenToVouchers(*runs, first, last, usedRows);
        // A span ending exactly at the edge of the read may continue beyond it, unless that edge
        // is a blank row or the end of the data. The margin then grows from 256 to 1024 and so on,
        // and the loop ends at the latest when the data's own limits are reached.
        const bool openTop = s.first == top && top > L::kFirstDataRow && runs->idOf(top) != 0;
        const bool openBottom = s.last == bottom && bottom < usedRows && runs->idOf(bottom) != 0;
        if (!openTop && !openBottom) return s;
        margin *= 4;
    }
}

QString checkPrintRows(const VoucherRows& t, int first, int last) {
    auto fault = [](int row, const QString& cell, const QString& what) {
        return QStringLiteral("提示：凭证表第 %1 行 %2%1 单元格%3，无法生成打印凭证，凭证打印表保持不变。请改正后重新选择凭证。")
            .arg(QString::number(row), cell, what);
    };
    // Cells are tested in the order A, B, F, G within a row, so the message names the topmost
    // fault and, in that row, the leftmost.
    for (int r = first; r <= last; ++r) {
        const CellValue& a = t.at(r, L::vcDate);
        if (layout::isBlank(a)) return fault(r, QStringLiteral("A"), QStringLiteral("没有日期"));
        if (monthOf(t, r) == 0)
            return fault(r, QStringLiteral("A"), QStringLiteral("的内容“%1”不是日期").arg(textOf(t, r, L::vcDate)));
        if (textOf(t, r, L::vcNumber).isEmpty()) return fault(r, QStringLiteral("B"), QStringLiteral("没有凭证号"));
        for (int c : {int(L::vcDebit), int(L::vcCredit)}) {
            const CellValue& v = t.at(r, c);
            double d = 0;
            if (!readers::cellNumber(v, &d) || !common::Amount::fromDouble(d))
                return fault(r, c == L::vcDebit ? QStringLiteral("F") : QStringLiteral("G"),
                             QStringLiteral("的内容“%1”不是金额").arg(textOf(t, r, c)));
        }
    }
    return QString();
}

// Values come through a callback so that sheet rows and the work array of a database print follow
// the same rules.
PrintLine printLine(const std::function<sheet::CellValue(int column)>& at) {
    namespace L = ::layout;
    PrintLine l;
    l.summary = at(L::vcSummary);
    l.name = at(L::vcName);
    l.debit = at(L::vcDebit);
    l.credit = at(L::vcCredit);
    l.foreignDebit = at(L::vcForeignDebit);
    l.foreignCredit = at(L::vcForeignCredit);
    l.quantityDebit = at(L::vcQuantityDebit);
    l.quantityCredit = at(L::vcQuantityCredit);
    l.unitPrice = at(L::vcUnitPrice);
    l.codeKey = readers::codeKey(at(L::vcCode));
    // the running totals: empty counts as 0 (the rows were checked before)
    auto amountOf = [](const CellValue& v) {
        double d = 0;
        readers::cellNumber(v, &d);
        return common::Amount::fromDouble(d).value_or(common::Amount());
    };
    l.debitAmount = amountOf(l.debit);
    l.creditAmount = amountOf(l.credit);
    auto nonZero = [](const CellValue& v) { return !layout::isBlank(v) && !(v.isNumber() && v.asNumber() == 0); };
    // Debit wins when both foreign amounts are filled; a numeric 0 counts as not filled.
    if (nonZero(l.foreignDebit)) l.foreign = l.foreignDebit;
    else if (nonZero(l.foreignCredit)) l.foreign = l.foreignCredit;
    // VB cannot join an error value into the text: D stays empty
    const CellValue& q = nonZero(l.quantityDebit) ? l.quantityDebit : l.quantityCredit;
    // Quantity and price are filled together or not at all. Quantity debit 0, credit 5 and price
    // 12 give the texts 5 and 12; without a quantity the price is left out too.
    if (nonZero(q) && !q.isError() && !l.unitPrice.isError()) {
        l.quantityText = layout::cellText(q);
        l.unitPriceText = layout::cellText(l.unitPrice);
    }
    return l;
}

bool brandMarkHidden(sheet::Workbook& book) {
    double d = 0;
    return readers::cellNumber(layout::settings::setting(book, layout::settings::HideBrandMark), &d) && d == 1;
}

} // namespace vouchers::print
