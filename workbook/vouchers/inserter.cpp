/*
 * Works out where a voucher belongs among the dated rows of 凭证表 and which number follows there,
 * resolves account codes to names, and writes a finished voucher into the sheet as a block of new
 * rows. VoucherRows is a snapshot of dates and numbers taken once, so it does not see rows
 * inserted after it was read. An anchor is the sheet row that the new voucher goes directly below,
 * and insertVoucher takes anchor, number, date and lines ready-made in NewVoucher. The insertion
 * changes the sheet in a fixed order and undoes its rows when a step after the row insertion
 * fails.
 */
#include "workbook/vouchers/inserter.h"

#include "accounting/chart.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/voucherprotection.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "workbook/vouchers/bands.h"
#include "workbook/vouchers/numbering.h"

#include <QRegularExpression>

#include <algorithm>

namespace vouchers {

using sheet::Block;
using sheet::CellValue;
namespace L = ::layout;

// ---- the rows of 凭证表 ----

VoucherRows VoucherRows::read(sheet::Worksheet& ws, int lastRow) {
    VoucherRows rows;
    // A lastRow above the data is raised to the row before the first data row, which gives an
    // empty snapshot instead of a negative size.
    rows.last_ = std::max(lastRow, L::kFirstDataRow - 1);
    if (rows.last_ < L::kFirstDataRow) return rows;
    // The block starts at A1 so that its indices are the sheet's own row and column numbers.
    const Block b = ws.Cells(1, 1).Resize(rows.last_, 2).Values();
    // One Line for each row, blank ones included, so that a sheet row maps to its index by
    // subtracting kFirstDataRow. A row without a date keeps a default Line, and its number is not
    // read either.
    rows.lines_.resize(std::size_t(rows.last_ - L::kFirstDataRow + 1));
    for (int r = L::kFirstDataRow; r <= rows.last_; ++r) {
        const CellValue& a = b(r, L::vcDate);
        if (layout::isBlank(a)) continue;
        Line& line = rows.lines_[std::size_t(r - L::kFirstDataRow)];
        try {
            const vb::DateValue d = layout::cellDate(a, b.isDate(r, L::vcDate), QString());
            line.year = vb::Year(d);
            line.month = vb::Month(d);
        } catch (const std::exception&) {
            // The first unreadable date stops the whole read, since a skipped row could lead to a
            // wrong anchor or a number already in use.
            throw ui::CommandStop(QStringLiteral("提示：凭证表 A%1 单元格的内容“%2”不是有效的日期，凭证没有写入。请改正后重新执行。")
                                      .arg(r)
                                      .arg(layout::cellText(a, b.isDate(r, L::vcDate))));
        }
        line.number = layout::cellText(b(r, L::vcNumber)).trimmed();
    }
    return rows;
}

// Returns the last row of the unbroken run of filled cells in column A, not the blank row itself.
// With the first three data rows filled and the fourth blank it gives the third; with the first
// one blank it gives the row before the data.
int VoucherRows::firstGapRow(sheet::Worksheet& ws) {
    const int used = ws.UsedRange().RowsCount();
    if (used < L::kFirstDataRow) return L::kFirstDataRow - 1;
    const Block a = ws.Cells(1, 1).Resize(used, 1).Values();
    int r = L::kFirstDataRow;
    while (r <= used && !layout::isBlank(a(r, 1))) ++r;
    return r - 1;
}

// The three accessors do not check the row: it must lie between kFirstDataRow and the last row
// read.
int VoucherRows::year(int row) const { return lines_[std::size_t(row - L::kFirstDataRow)].year; }
int VoucherRows::month(int row) const { return lines_[std::size_t(row - L::kFirstDataRow)].month; }
QString VoucherRows::number(int row) const { return lines_[std::size_t(row - L::kFirstDataRow)].number; }

// Searches from the bottom, so the lowest matching row wins. With rows of months 1, 1 and 3 and
// month 2 asked for, the second January row is returned, or 0 when exactMonth is set. Rows of
// another year do not match, and insertVoucher writes nothing for an anchor of 0.
int VoucherRows::anchor(int year, int month, bool exactMonth) const {
    for (int r = last_; r >= L::kFirstDataRow; --r) {
        const Line& l = lines_[std::size_t(r - L::kFirstDataRow)];
        if (l.year == year && (exactMonth ? l.month == month : l.month <= month)) return r;
    }
    return 0;
}

// Numbers come in sheet order, one for each line, so a voucher of three lines gives its number
// three times.
QStringList VoucherRows::monthNumbers(int year, int month) const {
    QStringList out;
    for (const Line& l : lines_)
        if (l.year == year && l.month == month) out << l.number;
    return out;
}

int VoucherRows::nextNumber(const QString& word, int anchorRow, int year, int month) const {
    // The range test comes first because year() and month() would index before the first line for
    // an anchor of 0. An anchor in another month passes no number on; the numbers of the month
    // asked for are handed over either way.
    const bool inMonth = anchorRow >= L::kFirstDataRow && this->year(anchorRow) == year && this->month(anchorRow) == month;
    return numbering::nextNumber(word, inMonth ? number(anchorRow) : QString(), monthNumbers(year, month));
}

// ---- account names ----

AccountNames AccountNames::read(sheet::Workbook& wb) {
    AccountNames names;
    if (sheet::Worksheet* list = wb.findSheet(L::kLookupSheet)) {
        const readers::SheetColumns cols(*list, {1, 3});
        // The list ends at the first blank code, and of duplicate codes the first row counts.
        for (int r = 2; r <= cols.rows() && !layout::isBlank(cols.at(r, 1)); ++r) {
            const QString key = readers::codeKey(cols.at(r, 1));
            if (!names.list_.contains(key)) names.list_.insert(key, layout::cellText(cols.at(r, 3)));
        }
    }
    if (sheet::Worksheet* chart = wb.findSheet(L::kChartSheet)) {
        const readers::SheetColumns cols(*chart, {L::ccCode, L::ccLevel, L::ccName});
        // levelAndName and keys grow together, so index i means the same chart row in both and in
        // the result of fullNames.
        std::vector<std::pair<int, QString>> levelAndName;
        QStringList keys;
        for (int r = L::kFirstDataRow; r <= cols.rows() && !layout::isBlank(cols.at(r, L::ccCode)); ++r) {
            double level = 0;
            readers::cellNumber(cols.at(r, L::ccLevel), &level);
            levelAndName.emplace_back(int(level), layout::cellText(cols.at(r, L::ccName)).trimmed());
            keys << readers::codeKey(cols.at(r, L::ccCode));
        }
        const std::vector<std::optional<QString>> full = accounting::fullNames(levelAndName);
        for (int i = 0; i < keys.size(); ++i)
            if (full[std::size_t(i)] && !names.chart_.contains(keys[i])) names.chart_.insert(keys[i], *full[std::size_t(i)]);
    }
    return names;
}

// A name from the lookup sheet goes before one built from the chart, even if it is empty. An
// unknown code gives an empty string.
QString AccountNames::of(const QString& code) const {
    const QString key = readers::codeKey(code);
    if (const auto it = list_.constFind(key); it != list_.constEnd()) return *it;
    return chart_.value(key);
}

// ---- the insertion ----

namespace {

// Codes of up to 15 digits without a leading zero become numbers, which a double holds exactly.
// "1001" is stored as the number 1001, while "0101" stays text to keep its zero, as do "1001.01"
// and codes of 16 digits.
CellValue codeCell(const QString& code) {
    static const QRegularExpression plain(QStringLiteral("^[1-9]\\d{0,14}$"));
    const QString t = code.trimmed();
    if (plain.match(t).hasMatch()) return CellValue::number(t.toDouble());
    return t.isEmpty() ? CellValue() : CellValue::text(t);
}

// A missing amount leaves the cell empty instead of showing 0.
CellValue amountCell(const std::optional<common::Amount>& v) { return v ? CellValue::number(v->toDouble()) : CellValue(); }

// The table of 凭证表 (its header in row 2 from column A), -1 when there is none.
int voucherTable(sheet::Worksheet& ws) {
    auto& tables = ws.ListObjects();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i].ref.r1 == L::kHeaderRow && tables[i].ref.c1 == 1) return int(i);
    return -1;
}

// A cell as it was: its formula, or its value.
struct SavedCell {
    QString formula;
    CellValue value;
    void take(const sheet::Range& c) {
        if (c.HasFormula()) formula = c.Formula();
        else value = c.Value2();
    }
    // Clears the cell when it held nothing, so that a formula written in the meantime does not
    // stay behind.
    void put(const sheet::Range& c) const {
        if (!formula.isEmpty()) c.setFormula(formula);
        else if (value.isEmpty()) c.ClearContents();
        else c.setValue(value);
    }
};

// Events, screen and calculation held for the whole write: the row insertion and the writes
// after it then recalculate 凭证表's band formulas once, when the mode comes back, instead of
// once for each write.
class EventsOff {
public:
    explicit EventsOff(sheet::Application& a)
        : app_(a), events_(a.EnableEvents), screen_(a.ScreenUpdating), calculation_(a.Calculation) {
        a.EnableEvents = false;
        a.ScreenUpdating = false;
        a.Calculation = sheet::xlCalculationManual;
    }
    // Calculation comes last because setting it may throw: events and screen are back by then, and
    // an exception leaving a destructor would end the program.
    ~EventsOff() {
        app_.EnableEvents = events_;
        app_.ScreenUpdating = screen_;
        try {
            app_.Calculation = calculation_;
        } catch (...) {
            // a recalculation never takes the written voucher back
        }
    }
    EventsOff(const EventsOff&) = delete;
    EventsOff& operator=(const EventsOff&) = delete;
private:
    sheet::Application& app_;
    bool events_, screen_;
    int calculation_;
};

QString causeOf(const std::exception& e) {
    if (const auto* s = dynamic_cast<const sheet::SheetError*>(&e)) return s->message();
    if (const auto* c = dynamic_cast<const ui::CommandStop*>(&e)) return c->message();
    return QString::fromUtf8(e.what());
}

} // namespace

QString protectedRowsMessage(int anchor, int endRow) {
    return QStringLiteral("提示：凭证表第 1 至 %1 行已设置保护，凭证应写入第 %2 行之后，处于保护范围内，凭证没有写入。"
                          "请先在凭证表保护中解除保护或改小保护范围后重新执行。")
        .arg(endRow)
        .arg(anchor);
}

// Returns an empty result without touching the sheet when there are no lines or no valid anchor;
// failures reach the caller as CommandStop with a text for the user.
Inserted insertVoucher(sheet::Workbook& wb, const NewVoucher& v, const std::function<void()>& afterWrite) {
    sheet::Worksheet* found = wb.findSheet(L::kVoucherSheet);
    if (!found) throw ui::CommandStop(QStringLiteral("提示：账套文件中没有工作表“凭证表”，凭证没有写入。"));
    sheet::Worksheet& ws = *found;
    const int n = int(v.lines.size());
    if (n == 0 || v.anchor < L::kFirstDataRow) return {};
    const layout::protection::State protection = layout::protection::readState(wb);
    // The last protected row is refused as an anchor too: with endRow 20, anchor 20 stops and 21
    // passes.
    if (protection.set && v.anchor <= protection.endRow)
        throw ui::CommandStop(protectedRowsMessage(v.anchor, protection.endRow));

    // Everything the rows get, built before 凭证表 changes.
    const int first = v.anchor + 1, last = v.anchor + n;
    const int lastColumn = v.items ? int(L::vcItem) : int(L::vcCredit);
    // The block begins at the number column, hence the offset in at(). The date is left out
    // because it is written separately with setDate.
    Block block(n, lastColumn - L::vcNumber + 1);
    Block codes(n, 1);
    for (int i = 0; i < n; ++i) {
        const NewLine& l = v.lines[std::size_t(i)];
        auto at = [&](int column) -> CellValue& { return block(i + 1, column - L::vcNumber + 1); };
        at(L::vcNumber) = CellValue::text(v.number);
        at(L::vcSummary) = CellValue::text(l.summary);
        // Without given names the code column of the block stays empty, and the codes are written
        // later on their own to set off the change event.
        codes(i + 1, 1) = codeCell(l.code);
        if (v.namesGiven) {
            at(L::vcCode) = codes(i + 1, 1);
            if (!l.name.isEmpty()) at(L::vcName) = CellValue::text(l.name);
        }
        at(L::vcDebit) = amountCell(l.debit);
        at(L::vcCredit) = amountCell(l.credit);
        if (v.items && !l.item.isEmpty()) at(L::vcItem) = codeCell(l.item);
    }

    sheet::Application& application = *ws.application();
    layout::protection::VoucherSheetLift lift(&wb);
    const int table = voucherTable(ws);
    // A copy of the table's area, as the insertion can change the live one and the rollback needs
    // the old end row.
    const std::optional<sheet::Area> tableBefore =
        table >= 0 ? std::optional<sheet::Area>(ws.ListObjects()[std::size_t(table)].ref) : std::nullopt;
    // The flag of the row now at first, which the insertion pushes down and the fill further on
    // overwrites.
    SavedCell below;
    below.take(ws.Cells(first, L::vcFormatFlag));
    {
        const EventsOff off(application);
        try {
            // Has its own try because a failed insertion leaves no rows to delete.
            ws.insertRows(first, n);
        } catch (const std::exception& e) {
            throw ui::CommandStop(QStringLiteral("提示：凭证表不能插入行：%1\r\n凭证没有写入。").arg(causeOf(e)));
        }
        try {
            // rows inserted inside the table grew it already; after its last row they did not
            if (tableBefore) {
                const sheet::Area now = ws.ListObjects()[std::size_t(table)].ref;
                // With a table ending at row 10, three lines after anchor 10 fill rows 11 to 13
                // and the table is stretched to 13. After anchor 8 it already ends at 13, past
                // last = 11, and is left alone.
                if (now.r2 < last) ws.resizeTable(table, sheet::Range(&ws, {now.r1, now.c1, last, now.c2}));
            }
            ws.Cells(first, L::vcDate).Resize(n, 1).setDate(v.date);
            ws.Cells(first, L::vcNumber).Resize(n, block.cols()).setValues(block);
            const sheet::Range flag = ws.Cells(first, L::vcFormatFlag);
            flag.setFormula(L::voucherBandFormula(first));
            // The R1C1 form fits every row unchanged. The fill covers n + 1 rows to include the
            // row below the voucher, whose formula was made for its old neighbour.
            ws.Cells(first, L::vcFormatFlag).Resize(n + 1, 1).setFormulaR1C1(flag.FormulaR1C1());
            if (!v.namesGiven) {
                // one write of the codes with events on: the change procedure names them
                application.EnableEvents = true;
                // Must follow the block write, since the change procedure reads 核算项目 from the
                // sheet to build the name. Only the code column is touched, so dates and numbers
                // are not processed again.
                ws.Cells(first, L::vcCode).Resize(n, 1).setValues(codes);
                application.EnableEvents = false;
            }
            // Runs with events off and the rows in place; an exception from it removes the voucher
            // again.
            if (afterWrite) afterWrite();
        } catch (const std::exception& e) {
            // The failure may have come while events were on for the codes, and deleting the rows
            // must not start the change procedure.
            application.EnableEvents = false;
            const QString cause = causeOf(e);
            ui::tryStep([&] {
                ws.deleteRows(first, n);
                if (tableBefore && table >= 0 && ws.ListObjects()[std::size_t(table)].ref.r2 != tableBefore->r2)
                    ws.resizeTable(table, sheet::Range(&ws, *tableBefore));
                // After the deletion the pushed-down row is back at first, so its saved flag goes
                // there.
                below.put(ws.Cells(first, L::vcFormatFlag));
            });
            throw ui::CommandStop(QStringLiteral("提示：凭证写入凭证表时出错：%1\r\n已插入的行已删除，凭证表保持原样，凭证没有写入。").arg(cause));
        }
    }
    // the new voucher and the ones below it get their bands (the writes above ran with
    // events off, so the change procedure did not paint them)
    if (bandsKept(application)) ui::tryStep([&] { paintBandsAround(ws, first, last + 1); });
    lift.restore();
    ui::tryStep([&] {
        ws.Activate();
        ws.Cells(first, L::vcDate).Select();
    });
    return {first, true};
}

} // namespace vouchers
