/*
 * Supplies the steps of copying voucher, chart and settings data between workbooks, and the check
 * that follows. Data is read as blocks in which row i stands for sheet row firstRow + i - 1, and
 * the totals of what was read build up in a CopyTotals. After the writing, checkCopy totals the
 * new sheets by the same counting rules and reports each difference to the StepLog. The counting
 * functions for source and target must therefore stay in step. Voucher and chart data start at
 * sheet row 3, which is why 2 stands for "no data".
 */
#include "workbook/setup/sheetcopy.h"

#include "platform/sheet/calc.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"

#include <algorithm>

namespace setup {

int lastDataRow(sheet::Worksheet& ws) {
    // The row count serves as the number of the last used row, which holds for a used range that
    // starts in row 1.
    const int used = ws.UsedRange().RowsCount();
    if (used < 3) return 2;
    // Column A is fetched in one read from row 1, so block row r is sheet row r.
    const sheet::Block a = ws.RangeOf(ws.Cells(1, 1), ws.Cells(used, 1)).Values();
    for (int r = used; r >= 3; --r)
        if (!layout::isBlank(a(r, 1))) return r;
    return 2;
}

int firstShownEmptyRow(sheet::Worksheet& ws, int col, int from, int to) {
    const int used = ws.UsedRange().RowsCount();
    for (int r = from; r <= to; ++r) {
        // Rows past the used range are empty without a look at the cell. With 10 used rows, all
        // filled, and a search from 4 to 20, the answer is 11.
        if (r > used) return r;
        if (ws.Cells(r, col).Text().isEmpty()) return r;
    }
    return to + 1;
}

sheet::Block displayedBlock(const sheet::Range& r) { return r.ValuesAsDisplayed(); }

void writeBlock(sheet::Worksheet& ws, int row, int col, const sheet::Block& b) {
    // An empty block would make the end cell lie before the start cell (row + 0 - 1).
    if (b.rows() == 0 || b.cols() == 0) return;
    ws.RangeOf(ws.Cells(row, col), ws.Cells(row + b.rows() - 1, col + b.cols() - 1)).setValues(b);
}

void fillVoucherBands(sheet::Worksheet& ws, int lastRow) {
    const int first = layout::kFirstDataRow + 1;
    // The first data row gets no formula from here; filling starts one row below it, so a sheet
    // with a single line is left alone.
    if (lastRow < first) return;
    // one write of the column: one recalculation of the chain at the end instead of one per row
    ws.RangeOf(ws.Cells(first, layout::vcFormatFlag), ws.Cells(lastRow, layout::vcFormatFlag))
        .setFormulas([](int row, int, QString& text) { layout::voucherBandFormula(row, text); });
}

void fitVoucherTable(sheet::Worksheet& ws, int lastRow) {
    // Keeps at least one line under the header in row 2, even when nothing was copied.
    const int last = std::max(lastRow, 3);
    auto& tables = ws.ListObjects();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // The table is recognised by its header starting at A2, not by its name; its own right
        // edge is kept when it is resized.
        if (tables[i].ref.r1 != 2 || tables[i].ref.c1 != 1) continue;
        ws.resizeTable(int(i), ws.RangeOf(ws.Cells(2, 1), ws.Cells(last, tables[i].ref.c2)));
        return;
    }
    // a sheet without its table gets one, so that new lines typed below it join the table
    ws.addTable(kVoucherTable, ws.RangeOf(ws.Cells(layout::kHeaderRow, 1), ws.Cells(last, layout::vcColumnCount)));
}

// The three old values are saved in the initialiser list, before the body overwrites them. Nested
// objects work too: the inner one saves and restores "off", the outer one the first state.
SwitchesOff::SwitchesOff(sheet::Application& app)
    : app_(app), alerts_(app.DisplayAlerts), screen_(app.ScreenUpdating), events_(app.EnableEvents) {
    app.DisplayAlerts = false;
    app.ScreenUpdating = false;
    app.EnableEvents = false;
}

SwitchesOff::~SwitchesOff() {
    app_.DisplayAlerts = alerts_;
    app_.ScreenUpdating = screen_;
    app_.EnableEvents = events_;
}

namespace {
// Content that is no number, or that Amount cannot hold, adds zero to a sum instead of stopping
// the count.
common::Amount amountOf(const sheet::CellValue& v) {
    double d = 0;
    if (!readers::cellNumber(v, &d)) return {};
    return common::Amount::fromDouble(d).value_or(common::Amount());
}
bool blank(const sheet::CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().trimmed().isEmpty()); }
} // namespace

void addVoucherTotals(const sheet::Block& b, int firstRow, int lastRow, CopyTotals& t) {
    // Rows are clipped to the data area and to the block. With firstRow 2, sheet row 3 is block
    // row 2.
    for (int r = std::max(firstRow, 3); r <= std::min(lastRow, firstRow + b.rows() - 1); ++r) {
        const int i = r - firstRow + 1;
        // A line counts as soon as date, debit or credit holds something. addSheetVoucherTotals
        // uses the same test; if only one changed, a good copy would be reported as different.
        if (blank(b(i, layout::vcDate)) && blank(b(i, layout::vcDebit)) && blank(b(i, layout::vcCredit))) continue;
        ++t.voucherLines;
        t.debit += amountOf(b(i, layout::vcDebit));
        t.credit += amountOf(b(i, layout::vcCredit));
    }
}

VoucherRows readVoucherRows(sheet::Worksheet& from, int firstRow, CopyTotals& read) {
    VoucherRows out;
    // Keeps the range at one row or more when the used range ends above firstRow.
    const int n = std::max(from.UsedRange().RowsCount(), firstRow);
    out.block = displayedBlock(from.RangeOf(from.Cells(firstRow, layout::vcDate), from.Cells(n, layout::vcPictures)));
    // Searching upwards finds the last dated row despite gaps in the dates. firstRow must not lie
    // below the first data row, or the block index could drop under 1.
    for (int r = n; r >= layout::kFirstDataRow; --r)
        if (!layout::isBlank(out.block(r - firstRow + 1, layout::vcDate))) {
            out.last = r;
            break;
        }
    // Looks only below the last dated row and stops at the first amount found. Such lines are
    // flagged but stay out of the totals, which end at out.last.
    for (int r = out.last + 1; r < firstRow + out.block.rows() && !out.undatedBelow; ++r)
        if (!blank(out.block(r - firstRow + 1, layout::vcDebit)) || !blank(out.block(r - firstRow + 1, layout::vcCredit))) out.undatedBelow = r;
    addVoucherTotals(out.block, firstRow, out.last, read);
    return out;
}

void addSheetVoucherTotals(sheet::Worksheet& ws, int lastRow, CopyTotals& t) {
    if (lastRow < 3) return;
    const sheet::Block a = ws.RangeOf(ws.Cells(layout::kFirstDataRow, layout::vcDate), ws.Cells(lastRow, layout::vcDate)).Values();
    // Relies on debit and credit being neighbouring columns: block column 1 is debit, column 2
    // credit.
    const sheet::Block fg = ws.RangeOf(ws.Cells(layout::kFirstDataRow, layout::vcDebit), ws.Cells(lastRow, layout::vcCredit)).Values();
    for (int i = 1; i <= a.rows(); ++i) {
        if (blank(a(i, 1)) && blank(fg(i, 1)) && blank(fg(i, 2))) continue;
        ++t.voucherLines;
        t.debit += amountOf(fg(i, 1));
        t.credit += amountOf(fg(i, 2));
    }
}

void addChartTotals(const sheet::Block& b, int firstRow, int lastRow, CopyTotals& t) {
    for (int r = std::max(firstRow, 3); r <= lastRow; ++r) {
        const int i = r - firstRow + 1;
        // lastRow may reach past the block; rows it does not hold are skipped.
        if (i < 1 || i > b.rows()) continue;
        if (blank(b(i, layout::ccCode))) continue;
        ++t.accounts;
        // A block too narrow to hold the opening columns still has its accounts counted, with no
        // opening sums added.
        if (b.cols() >= layout::ccOpenCredit) {
            t.openDebit += amountOf(b(i, layout::ccOpenDebit));
            t.openCredit += amountOf(b(i, layout::ccOpenCredit));
        }
    }
}

void checkCopy(StepLog& log, sheet::Workbook& wb, int voucherLast, int chartLast, const CopyRead& read, CopyTotals& arrived) {
    // Running inside a step turns an exception during the check into a failure line, so the caller
    // still gets its log.
    log.run(QStringLiteral("核对复制结果"), [&] {
        addSheetVoucherTotals(*wb.Sheets(layout::kVoucherSheet), voucherLast, arrived);
        if (chartLast >= 3) {
            sheet::Worksheet& c = *wb.Sheets(layout::kChartSheet);
            addChartTotals(c.RangeOf(c.Cells(layout::kFirstDataRow, 1), c.Cells(chartLast, layout::ccOpenCredit)).Values(), 3, chartLast, arrived);
        }
        QStringList diff = compareTotals(read.totals, arrived);
        if (read.settings && read.settings->rows() > 0)
            diff << compareSettings(*read.settings, *wb.Sheets(layout::kSettingsSheet), read.settingsLast, read.settingsSkipRow);
        for (const QString& d : diff) log.fail(d);
    });
}

QStringList compareTotals(const CopyTotals& read, const CopyTotals& got) {
    QStringList out;
    // Only the messages go through double; the comparisons below use the exact amounts.
    auto money = [](common::Amount a) { return QString::number(a.toDouble(), 'f', 2); };
    if (read.voucherLines != got.voucherLines)
        out << QStringLiteral("凭证表行数：原文件 %1 行，新文件 %2 行").arg(read.voucherLines).arg(got.voucherLines);
    if (read.debit != got.debit) out << QStringLiteral("凭证表借方合计：原文件 %1，新文件 %2").arg(money(read.debit), money(got.debit));
    if (read.credit != got.credit) out << QStringLiteral("凭证表贷方合计：原文件 %1，新文件 %2").arg(money(read.credit), money(got.credit));
    if (read.accounts != got.accounts)
        out << QStringLiteral("科目设置表科目数：原文件 %1 个，新文件 %2 个").arg(read.accounts).arg(got.accounts);
    if (read.openDebit != got.openDebit)
        out << QStringLiteral("科目设置表年初借方合计：原文件 %1，新文件 %2").arg(money(read.openDebit), money(got.openDebit));
    if (read.openCredit != got.openCredit)
        out << QStringLiteral("科目设置表年初贷方合计：原文件 %1，新文件 %2").arg(money(read.openCredit), money(got.openCredit));
    return out;
}

QStringList compareSettings(const sheet::Block& read, sheet::Worksheet& settings, int lastRow, int skipRow) {
    QStringList out;
    // Both blocks begin at C3, so sheet row r is block row r - 2. lastRow must be at least 3.
    const sheet::Block got = settings.RangeOf(settings.Cells(3, layout::scValue), settings.Cells(lastRow, layout::scValue)).Values();
    for (int r = 3; r <= lastRow; ++r) {
        if (r == skipRow) continue;
        const int i = r - 2;
        // Rows beyond the end of the read block count as empty, so a value found there in the new
        // sheet is a difference.
        const sheet::CellValue a = i <= read.rows() ? read(i, 1) : sheet::CellValue();
        const sheet::CellValue b = got(i, 1);
        if (blank(a) && blank(b)) continue;
        if (a == b) continue;
        // Five cells are named; the sixth difference adds one general line and ends the search, so
        // the list has at most six entries.
        if (out.size() < 5) out << QStringLiteral("账套基础信息表 C%1 与原文件不同").arg(r);
        else {
            out << QStringLiteral("账套基础信息表还有其他单元格与原文件不同");
            break;
        }
    }
    return out;
}

bool StepLog::run(const QString& name, const std::function<void()>& body) {
    try {
        // The callback runs inside the try: if it throws, the body is skipped and the step is
        // recorded as failed.
        if (beforeStep_) beforeStep_(name);
        body();
        return true;
    } catch (const std::exception& e) {
        failures_ << QStringLiteral("%1：%2").arg(name, QString::fromUtf8(e.what()));
    } catch (...) {
        failures_ << QStringLiteral("%1：未知错误").arg(name);
    }
    return false;
}

} // namespace setup
