#include "workbook/statements/cashflowitems.h"

#include "accounting/chart.h"
#include "common/amount.h"
#include "platform/sheet/largememory.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "sheetlayout/readers/vouchers.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>

namespace statements {

namespace L = ::layout;

QString voucherKey(const sheet::CellValue& v) {
    if (v.isNumber()) return QStringLiteral("n") + vb::numberToString(v.asNumber());
    if (v.isText()) return v.asText().isEmpty() ? QString() : QStringLiteral("t") + v.asText();
    if (v.isEmpty()) return QString();
    return QStringLiteral("o") + readers::codeText(v);
}

bool codePrefix(const sheet::CellValue& code, double* prefix) {
    // a whole number below 1E+15 shows as its digits: its first four are its leading ones
    // (codes are mostly stored so; the text of any other number is made and read)
    if (code.isNumber()) {
        const double v = code.asNumber();
        if (v >= 0 && v < 1e15 && v == std::floor(v)) {
            auto n = qint64(v);
            while (n >= 10000) n /= 10;
            *prefix = double(n);
            return true;
        }
    }
    // any other code is read by the one rule of a line's code: digits only, blanks around aside
    const accounting::LineCode c = accounting::lineCode(readers::codeText(code));
    return c.kind == accounting::LineCode::Kind::Code && vb::parseNumber(c.code.left(4), prefix);
}

common::AccountingSystem cashAccountsSystem(const sheet::Workbook& wb) {
    if (!wb.findSheet(L::kSettingsSheet)) return common::AccountingSystem::SmallEnterprise;
    double code = 0;
    if (!readers::cellNumber(layout::settings::setting(wb, layout::settings::AccountingSystem), &code) || code != std::floor(code) ||
        std::fabs(code) > 1e9)
        code = 0;
    return common::workbookSystemOrSmallEnterprise(int(code));
}

} // namespace statements

namespace statements {

namespace {

bool emptyCell(const sheet::CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

// Cells whose voucher keys are surely equal: equal numbers or equal texts.
bool sameKey(const sheet::CellValue& a, const sheet::CellValue& b) {
    if (a.isNumber() && b.isNumber()) return a.asNumber() == b.asNumber();
    return a.isText() && b.isText() && a.asText() == b.asText();
}

// Cells whose voucher keys surely differ, once sameKey has said no: two texts, or two whole
// numbers that show all their digits.
bool otherKey(const sheet::CellValue& a, const sheet::CellValue& b) {
    if (a.isText() && b.isText()) return true;
    auto whole = [](const sheet::CellValue& v) {
        return v.isNumber() && std::fabs(v.asNumber()) < 1e15 && v.asNumber() == std::floor(v.asNumber());
    };
    return whole(a) && whole(b);
}

// Neighbours whose numbers are these share a voucher: their keys are equal; a key is made
// only where the cells alone cannot tell.
bool sameVoucher(const sheet::CellValue& number, const sheet::CellValue& previous) {
    return sameKey(number, previous) || (!otherKey(number, previous) && voucherKey(number) == voucherKey(previous));
}

// The lines of rows [from, to) as the marking reads them, written from `lines`, `rowOf` and
// `names` on (room for a line a row), vouchers counted from 0, each line's 科目名称 as its place
// among the book's strings; reading stops at the first cell that cannot be read.
struct ReadPart {
    int from = 0;                            // the first row
    int count = 0;                           // the lines written
    sheet::CellValue firstNumber, lastNumber;
    readers::BadCell bad;                    // the cell that cannot be read, if any
    bool formulaItem = false;                // a line's 现金流量 cell holds a formula
};

ReadPart readRows(const sheet::Worksheet& ws, const readers::SheetColumns& cols, common::AccountingSystem system, CashFlowKind kind,
                  int last, int from, int to,
                  accounting::CashFlowRow* lines, int* rowOf, std::uint32_t* names, std::int16_t* years, std::int8_t* items) {
    ReadPart out;
    out.from = from;
    for (int r = from; r < to; ++r) {
        int year = 0, month = 0;
        const readers::LineDate date = readers::voucherDate(cols, r, &year, &month);
        if (r <= last && date == readers::LineDate::Empty) continue;
        if (date == readers::LineDate::Bad || (r <= last && date == readers::LineDate::Undated)) {
            out.bad = {r, L::vcDate};
            return out;
        }
        accounting::CashFlowRow& l = lines[out.count];
        l = accounting::CashFlowRow();
        rowOf[out.count] = r;
        names[out.count] = cols.textPlace(r, L::vcName);
        years[out.count] = date == readers::LineDate::Read ? std::int16_t(year) : std::int16_t(0);
        std::int8_t& item = items[out.count];
        ++out.count;
        if (date == readers::LineDate::Read) l.month = month;
        sheet::CellValue number = cols.at(r, L::vcNumber);
        l.hasVoucher = !emptyCell(number);
        if (out.count > 1) {
            const int previous = lines[out.count - 2].voucher;
            l.voucher = sameVoucher(number, out.lastNumber) ? previous : previous + 1;
        } else {
            out.firstNumber = number;
        }
        out.lastNumber = std::move(number);
        const sheet::CellValue& code = cols.at(r, L::vcCode);
        l.hasCode = !emptyCell(code);
        if (l.hasCode) {
            double prefix = 0;
            if (!codePrefix(code, &prefix)) {
                out.bad = {r, L::vcCode};
                return out;
            }
            l.cash = accounting::isCashPrefix(system, prefix);
        }
        for (int c : {int(L::vcDebit), int(L::vcCredit)}) {
            const sheet::CellValue& v = cols.at(r, c);
            if (emptyCell(v)) continue;
            double d = 0;
            if (!readers::voucherNumber(v, &d)) {
                out.bad = {r, c};
                return out;
            }
            (c == L::vcDebit ? l.debit : l.credit) = common::Amount::of(d);
            (c == L::vcDebit ? l.hasDebit : l.hasCredit) = true;
        }
        item = cashFlowItemOf(cols.at(r, L::vcCashFlow), kind);
        l.hasItem = item != kItemEmpty;
        if (ws.cells.formulaOf(r, L::vcCashFlow)) out.formulaItem = true;
    }
    return out;
}

} // namespace

std::int8_t cashFlowItemOf(const sheet::CellValue& q, CashFlowKind kind) {
    if (emptyCell(q)) return kItemEmpty;
    double value = 0;
    if (q.isBoolean() || !readers::cellNumber(q, &value)) return kItemNotNumeric;
    if (!accounting::isCashFlowItem(kind, value)) return kItemOutOfRange;
    return std::int8_t(value);
}

CashFlowRun markCashFlowColumn(sheet::Workbook& wb, CashFlowKind kind, CashFlowReadLines* keep) {
    CashFlowRun result;
    sheet::Worksheet* ws = wb.findSheet(L::kVoucherSheet);
    if (!ws) {
        result.message = QStringLiteral("提示：没有找到“凭证表”工作表，无法设置现金流量。");
        return result;
    }
    const readers::SheetColumns cols = readers::voucherColumns(*ws, {L::vcCashFlow});
    const int n = cols.rows();
    const common::AccountingSystem system = cashAccountsSystem(wb);
    // Rows a pass or a window can read: the lines up to the last dated row, the empty rows
    // among them left out, and the window below it. rowOf[i] is the sheet row of lines[i].
    const int last = readers::lastDatedRow(cols);
    const int lastRead = std::min(n, std::max(last + 1, int(L::kFirstDataRow)) + accounting::kCashFlowWindow);
    // Rows are read in parts side by side, each with a reader of its own, into the room of its
    // rows; a part's vouchers are counted from 0, then moved on and its lines moved up behind
    // the part before when the parts are joined.
    const int firstRow = int(L::kFirstDataRow);
    const int count = std::max(0, lastRead - firstRow + 1);
    const int parts = readers::SheetColumns::partsFor(count);
    // (a million lines: faulted in page by page, the room cost more than the reading)
    std::vector<accounting::CashFlowRow, sheet::LargeAllocator<accounting::CashFlowRow>> lines(static_cast<std::size_t>(count));
    std::vector<int> rowOf(static_cast<std::size_t>(count));
    std::vector<std::uint32_t> names(static_cast<std::size_t>(count));
    std::vector<std::int16_t> years(static_cast<std::size_t>(count));
    std::vector<std::int8_t> cells(static_cast<std::size_t>(count));
    std::vector<ReadPart> read(static_cast<std::size_t>(parts));
    cols.readInParts(firstRow, count, parts, [&](const readers::SheetColumns& reader, int k, int from, int to) {
        const std::size_t at = std::size_t(from - firstRow);
        read[std::size_t(k)] = readRows(*ws, reader, system, kind, last, from, to, lines.data() + at, rowOf.data() + at, names.data() + at,
                                        years.data() + at, cells.data() + at);
    });
    int total = 0;
    sheet::CellValue lastNumber;   // the number cell of the last line joined
    for (int k = 0; k < parts; ++k) {
        ReadPart& p = read[std::size_t(k)];
        if (p.bad) {
            result.message = readers::badCellMessage(cols, p.bad);
            return result;
        }
        if (p.count == 0) continue;
        const auto from = std::ptrdiff_t(p.from - firstRow);
        if (total > 0) {
            const int previous = lines[std::size_t(total - 1)].voucher;
            const int shift = sameVoucher(p.firstNumber, lastNumber) ? previous : previous + 1;
            for (auto l = lines.begin() + from; l != lines.begin() + from + p.count; ++l) l->voucher += shift;
        }
        if (from != total) {
            std::move(lines.begin() + from, lines.begin() + from + p.count, lines.begin() + total);
            std::move(rowOf.begin() + from, rowOf.begin() + from + p.count, rowOf.begin() + total);
            std::move(names.begin() + from, names.begin() + from + p.count, names.begin() + total);
            std::move(years.begin() + from, years.begin() + from + p.count, years.begin() + total);
            std::move(cells.begin() + from, cells.begin() + from + p.count, cells.begin() + total);
        }
        total += p.count;
        lastNumber = std::move(p.lastNumber);
    }
    lines.resize(std::size_t(total));
    rowOf.resize(std::size_t(total));
    names.resize(std::size_t(total));
    years.resize(std::size_t(total));
    cells.resize(std::size_t(total));
    // texts are made where a line's item is decided, not kept for every line
    const accounting::CashFlowTexts texts{
        [&](int j) {
            const std::uint32_t place = names[std::size_t(j)];
            return place != readers::SheetColumns::kNoText ? cols.text(place) : readers::codeText(cols.at(rowOf[std::size_t(j)], L::vcName));
        },
        [&](int j) { return readers::codeText(cols.at(rowOf[std::size_t(j)], L::vcSummary)); }};
    const CashFlowItems items = kind == CashFlowKind::NonProfit ? accounting::markCashFlowItemsNonProfit(lines, texts)
                                                                : accounting::markCashFlowItems(lines, texts);
    const int set = int(std::count_if(items.begin(), items.end(), [](const auto& x) { return x.has_value(); }));
    if (set > 0 && ws->ProtectContents()) {
        result.message = QStringLiteral("提示：凭证表处于保护状态，现金流量（Q 列）没有写入，原有内容保持不变。"
                                        "请先撤销凭证表的保护后重新设置。");
        result.refused = true;
        if (keep) *keep = {std::move(lines), std::move(rowOf), std::move(years), std::move(cells)};
        return result;
    }
    sheet::Application* app = wb.Parent();
    const bool events = app ? app->EnableEvents : true;
    if (app) app->EnableEvents = false;
    // Written a stretch of rows at a time, from its first marked row to its last: the rows
    // between keep what they hold. A block over the whole span was a million empty cells
    // (tens of megabytes) made and dropped for the few hundred thousand set; a stretch is
    // still long enough for the sheet to place its grown rows in large pages.
    constexpr int kStretch = 1 << 18;
    sheet::Block b;
    auto marked = [&](std::size_t i) { return items[i].has_value(); };
    std::size_t i = 0;
    while (i < items.size() && !marked(i)) ++i;
    while (i < items.size()) {
        const int top = rowOf[i];
        std::size_t end = i, lastMarked = i;
        for (; end < items.size() && rowOf[end] < top + kStretch; ++end)
            if (marked(end)) lastMarked = end;
        b.reset(rowOf[lastMarked] - top + 1, 1);
        for (std::size_t k = i; k <= lastMarked; ++k)
            if (marked(k)) b(rowOf[k] - top + 1, 1) = sheet::CellValue::number(double(*items[k]));
        ws->Cells(top, L::vcCashFlow).Resize(b.rows(), 1).setValues(b, sheet::Range::Empty::Leaves);
        i = end;
        while (i < items.size() && !marked(i)) ++i;
    }
    if (app) app->EnableEvents = events;
    if (keep) {
        // A cell written is taken as the sheet now shows it; where a formula in the column
        // may have moved with the writes, every line's cell is.
        const bool formulas = set > 0 && std::any_of(read.begin(), read.end(), [](const ReadPart& p) { return p.formulaItem; });
        for (std::size_t k = 0; k < items.size(); ++k)
            if (items[k] || formulas) cells[k] = cashFlowItemOf(cols.at(rowOf[k], L::vcCashFlow), kind);
        *keep = {std::move(lines), std::move(rowOf), std::move(years), std::move(cells)};
    }
    result.ok = true;
    result.written = set;
    return result;
}

} // namespace statements
