#include "workbook/statements/cashflowitems.h"

#include "accounting/chart.h"
#include "common/amount.h"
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

} // namespace

CashFlowRun markCashFlowColumn(sheet::Workbook& wb, CashFlowKind kind) {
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
    std::vector<accounting::CashFlowRow> lines;
    std::vector<int> rowOf;
    sheet::CellValue lastNumber;   // the number cell of lines.back()
    lines.reserve(std::size_t(std::max(0, lastRead - int(L::kFirstDataRow) + 1)));
    rowOf.reserve(lines.capacity());
    for (int r = L::kFirstDataRow; r <= lastRead; ++r) {
        int year = 0, month = 0;
        const readers::LineDate date = readers::voucherDate(cols, r, &year, &month);
        if (r <= last && date == readers::LineDate::Empty) continue;
        if (date == readers::LineDate::Bad || (r <= last && date == readers::LineDate::Undated)) {
            result.message = readers::badCellMessage(cols, {r, L::vcDate});
            return result;
        }
        accounting::CashFlowRow& l = lines.emplace_back();
        rowOf.push_back(r);
        if (date == readers::LineDate::Read) l.month = month;
        // neighbours share a voucher when their keys are equal; a key is made only where the
        // cells alone cannot tell
        sheet::CellValue number = cols.at(r, L::vcNumber);
        l.hasVoucher = !emptyCell(number);
        if (lines.size() > 1) {
            const int previous = lines[lines.size() - 2].voucher;
            const bool same = sameKey(number, lastNumber) ||
                              (!otherKey(number, lastNumber) && voucherKey(number) == voucherKey(lastNumber));
            l.voucher = same ? previous : previous + 1;
        }
        lastNumber = std::move(number);
        const sheet::CellValue& code = cols.at(r, L::vcCode);
        l.hasCode = !emptyCell(code);
        if (l.hasCode) {
            double prefix = 0;
            if (!codePrefix(code, &prefix)) {
                result.message = readers::badCellMessage(cols, {r, L::vcCode});
                return result;
            }
            l.cash = accounting::isCashPrefix(system, prefix);
        }
        for (int c : {int(L::vcDebit), int(L::vcCredit)}) {
            const sheet::CellValue& v = cols.at(r, c);
            if (emptyCell(v)) continue;
            double d = 0;
            if (!readers::voucherNumber(v, &d)) {
                result.message = readers::badCellMessage(cols, {r, c});
                return result;
            }
            (c == L::vcDebit ? l.debit : l.credit) = common::Amount::of(d);
            (c == L::vcDebit ? l.hasDebit : l.hasCredit) = true;
        }
        l.hasItem = !emptyCell(cols.at(r, L::vcCashFlow));
    }
    // texts are read where a line's item is decided, not kept for every line
    const accounting::CashFlowTexts texts{
        [&](int j) { return readers::codeText(cols.at(rowOf[std::size_t(j)], L::vcName)); },
        [&](int j) { return readers::codeText(cols.at(rowOf[std::size_t(j)], L::vcSummary)); }};
    const CashFlowItems items = kind == CashFlowKind::NonProfit ? accounting::markCashFlowItemsNonProfit(lines, texts)
                                                                : accounting::markCashFlowItems(lines, texts);
    const int set = int(std::count_if(items.begin(), items.end(), [](const auto& x) { return x.has_value(); }));
    if (set > 0 && ws->ProtectContents()) {
        result.message = QStringLiteral("提示：凭证表处于保护状态，现金流量（Q 列）没有写入，原有内容保持不变。"
                                        "请先撤销凭证表的保护后重新设置。");
        result.refused = true;
        return result;
    }
    sheet::Application* app = wb.Parent();
    const bool events = app ? app->EnableEvents : true;
    if (app) app->EnableEvents = false;
    // one write from the first marked row to the last: the rows between keep what they hold
    const auto first = std::find_if(items.begin(), items.end(), [](const auto& x) { return x.has_value(); });
    if (first != items.end()) {
        const std::size_t from = std::size_t(first - items.begin());
        const std::size_t to = items.size() - std::size_t(std::find_if(items.rbegin(), items.rend(), [](const auto& x) { return x.has_value(); }) - items.rbegin());
        sheet::Block b(rowOf[to - 1] - rowOf[from] + 1, 1);
        for (std::size_t i = from; i < to; ++i)
            if (items[i]) b(rowOf[i] - rowOf[from] + 1, 1) = sheet::CellValue::number(double(*items[i]));
        ws->Cells(rowOf[from], L::vcCashFlow).Resize(b.rows(), 1).setValues(b, sheet::Range::Empty::Leaves);
    }
    if (app) app->EnableEvents = events;
    result.ok = true;
    result.written = set;
    return result;
}

} // namespace statements
