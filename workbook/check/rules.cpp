#include "workbook/check/rules.h"

#include "platform/sheet/model.h"
#include "platform/vb/decimal.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"

#include <cmath>

namespace check {

namespace {

namespace L = layout;

double roundedCents(double x) { return vb::roundToDigits(x, 2, vb::Rounding::HalfEven); }

std::optional<double> numberIn(const sheet::CellValue& v) {
    double d = 0;
    if (!readers::cellNumber(v, &d)) return std::nullopt;
    return d;
}

// The amounts of the balance rule: text that is no number adds nothing.
double amountIn(const sheet::CellValue& v) {
    double x = 0;
    return readers::cellNumber(v, &x) ? x : 0;
}

constexpr double kBalanceTolerance = 0.001;

} // namespace

std::optional<int> rollUpLevel(const sheet::CellValue& v) {
    const std::optional<double> d = numberIn(v);
    if (!d || *d != std::floor(*d) || *d < 1 || *d > 6) return std::nullopt;
    return int(*d);
}

std::optional<double> openingNet(const sheet::CellValue& p, const sheet::CellValue& q) {
    const std::optional<double> debit = numberIn(p), credit = numberIn(q);
    if (!debit || !credit) return std::nullopt;
    return *debit - *credit;
}

void OpeningRollUp::add(int level, const std::optional<double>& net) {
    if (net) sums_[std::size_t(level)] += *net;
}

bool OpeningRollUp::differs(std::optional<int> level, std::optional<double> net, std::optional<int> below, bool last) {
    if (!level) return false;
    const int l = *level;
    if (last) {
        if (l >= 2) add(l, net);
        return false;
    }
    if (l == 6) {
        add(6, net);
        return false;
    }
    bool out = false;
    if (below && *below == l + 1) {
        children_ = sums_[std::size_t(l + 1)];
        out = !net || roundedCents(*net) != roundedCents(children_);
    }
    sums_[std::size_t(l + 1)] = 0;
    if (l >= 2) add(l, net);
    return out;
}

std::vector<OpeningFinding> openingFindings(sheet::Worksheet& chart) {
    std::vector<OpeningFinding> out;
    const int rows = chart.UsedRange().area().r2;
    int last = L::kHeaderRow;
    for (int r = rows; r >= L::kFirstDataRow; --r)
        if (!L::isBlank(chart.valueAt(r, L::ccCode))) {
            last = r;
            break;
        }
    if (last < L::kFirstDataRow) return out;
    const sheet::Block b = chart.RangeOf(chart.Cells(L::kFirstDataRow, 1), chart.Cells(last + 1, L::ccOpenCredit)).Values();
    auto at = [&](int r, int c) -> const sheet::CellValue& { return b(r - L::kFirstDataRow + 1, c); };
    OpeningRollUp rollUp;
    for (int r = last; r >= L::kFirstDataRow; --r) {
        const std::optional<double> net = openingNet(at(r, L::ccOpenDebit), at(r, L::ccOpenCredit));
        if (rollUp.differs(rollUpLevel(at(r, L::ccLevel)), net, rollUpLevel(at(r + 1, L::ccLevel)), r == last))
            out.push_back({r, readers::codeText(at(r, L::ccCode)), readers::codeText(at(r, L::ccName)), net, rollUp.children()});
    }
    return out;
}

QString openingFindingText(int row, const QString& code, const QString& name) {
    return QStringLiteral("科目设置表 第 ") + QString::number(row) + QStringLiteral(" 行，科目代码 ") + code + QStringLiteral(", 科目名称 ") +
           name + QStringLiteral(" 的期初余额与其下级科目期初余额合计值不一致");
}

void OpeningTotals::add(bool firstLevel, const sheet::CellValue& p, const sheet::CellValue& q) {
    if (!firstLevel) return;
    if (const std::optional<double> d = numberIn(p)) debit_ += *d;
    if (const std::optional<double> c = numberIn(q)) credit_ += *c;
}

bool OpeningTotals::balanced() const { return roundedCents(debit_ - credit_) == 0; }

OpeningTotals openingTotals(sheet::Worksheet& chart) {
    OpeningTotals out;
    const int rows = chart.UsedRange().area().r2;
    if (rows < L::kFirstDataRow) return out;
    const sheet::Block b = chart.RangeOf(chart.Cells(L::kFirstDataRow, 1), chart.Cells(rows, L::ccOpenCredit)).Values();
    for (int i = 1; i <= b.rows(); ++i) {
        const sheet::CellValue& code = b(i, L::ccCode);
        out.add(!code.isError() && readers::codeText(code).size() == 4, b(i, L::ccOpenDebit), b(i, L::ccOpenCredit));
    }
    return out;
}

QString openingTotalsText(const OpeningTotals& t) {
    auto money = [](double x) { return vb::Format(x, QStringLiteral("#,##0.00")); };
    return QStringLiteral("科目设置表中一级科目年初余额借方合计 %1，贷方合计 %2，借贷方合计值不平，差额 %3")
        .arg(money(t.debit()), money(t.credit()), money(std::fabs(t.debit() - t.credit())));
}

DateOrder dateOrder(const VoucherBlock& block, int r) {
    int y = 0, m = 0, ya = 0, ma = 0;
    const bool read = block.yearMonth(r, &y, &m) && block.yearMonth(r - 1, &ya, &ma);
    return {!read || y < ya, !read || (y == ya && m < ma)};
}

QString yearBackText(int row) { return QStringLiteral("凭证表第 ") + QString::number(row) + QStringLiteral(" 行，日期中的年份小于上一行日期年份"); }
QString monthBackText(int row) { return QStringLiteral("凭证表第 ") + QString::number(row) + QStringLiteral(" 行，日期中的月份小于上一行日期月份"); }

std::vector<int> unbalancedVoucherRows(sheet::Worksheet& vouchers) {
    const VoucherBlock block(vouchers, L::vcCredit, VoucherBlock::Read::AsDisplayed, {L::vcDate, L::vcNumber, L::vcDebit, L::vcCredit});
    std::vector<int> out;
    double debit = 0, credit = 0;
    // upwards: a voucher's sums are complete at its first row
    for (int r = block.rows(); r >= L::kFirstDataRow; --r) {
        if (block.blank(r, L::vcDate) || block.at(r, L::vcDate).isError()) continue;
        debit += amountIn(block.at(r, L::vcDebit));
        credit += amountIn(block.at(r, L::vcCredit));
        // a line under an empty or unreadable date starts a voucher, so the topmost is tested too
        if (r > L::kFirstDataRow && block.sameVoucher(r, r - 1)) continue;
        if (std::fabs(debit - credit) > kBalanceTolerance) out.push_back(r);
        debit = credit = 0;
    }
    return out;
}

QString unbalancedText(int row) {
    return QStringLiteral("凭证表 第 ") + QString::number(row) + QStringLiteral(" 行 所在的凭证组可能借贷不平");
}

} // namespace check
