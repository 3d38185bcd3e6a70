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

// Columns of 科目设置表 the row rules read.
constexpr int kCodeCol = 1, kLevelCol = 2, kCategoryCol = 4, kReport1Col = 22, kReport2Col = 24, kReport3Col = 26;

QString codeCellText(const sheet::CellValue& v) { return printedText(v).trimmed(); }

// The code of the level the code's length ends, cut off; a length that is no level's leaves
// the whole code.
QString parentCode(const QString& code, const QMap<int, int>& levelDigits) {
    const int n = int(code.size());
    return code.left(n - levelDigits.value(n, 0));
}

} // namespace

QString printedText(const sheet::CellValue& v) {
    if (v.isBoolean()) return v.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    return readers::codeText(v);
}

std::vector<RowFinding> blankReportLines(const ChartCell& cell, int r, int accountingSystem) {
    std::vector<RowFinding> out;
    const sheet::CellValue& a = cell(r, kCodeCol);
    if (a.isError() || codeCellText(a).size() != 4) return out;
    const bool allThree = accountingSystem <= 0;
    struct Line { int col; const char16_t* text; };
    const Line lines[] = {{kReport1Col, u"行 V列【归属报表项目1】为空白，此处为必填项，请补充完整。"},
                          {kReport2Col, u"行 X列【归属报表项目2】为空白，此处为必填项，请补充完整。"},
                          {kReport3Col, u"行 Z列【归属报表项目3】为空白，此处为必填项，请补充完整。"}};
    for (const Line& l : lines) {
        if (l.col != kReport1Col && !allThree) break;
        const sheet::CellValue& v = cell(r, l.col);
        if (!L::isBlank(v) && !v.isError()) continue;
        out.push_back({l.col, l.col, QString::fromUtf16(l.text)});
    }
    return out;
}

std::vector<RowFinding> rowAgainstAbove(const ChartCell& cell, int r, const QMap<int, int>& levelDigits) {
    std::vector<RowFinding> out;
    const sheet::CellValue &a = cell(r, kCodeCol), &aUp = cell(r - 1, kCodeCol);
    if (codeCellText(a).size() == 4) return out;
    if (r == L::kFirstDataRow) {
        // nothing above it: the chart does not start with a level-1 account
        out.push_back({kCodeCol, kLevelCol, QStringLiteral("行 A列【科目编码】 上方没有所属的一级科目，科目设置表的第一个科目应为一级科目，请检查。")});
        return out;
    }
    const sheet::CellValue &d = cell(r, kCategoryCol), &dUp = cell(r - 1, kCategoryCol);
    if (d.isError() || dUp.isError() || (!L::isBlank(d) && !L::isBlank(dUp) && printedText(d).left(3) != printedText(dUp).left(3)))
        out.push_back({kCategoryCol, kCategoryCol, QStringLiteral("行 D列【科目类别】 与 上行科目类别不一致，请检查。同一一级科目下科目类别应相同。")});

    const std::optional<double> level = numberIn(cell(r, kLevelCol)), levelUp = numberIn(cell(r - 1, kLevelCol));
    const bool levelsRead = level && levelUp;
    const double step = levelsRead ? *level - *levelUp : 0;
    if (!levelsRead || step > 1)
        out.push_back({kLevelCol, kLevelCol, QStringLiteral("行 B列【科目级次】 与 上行科目级次顺序有问题，请检查。科目级次应该连续不可以间隔。")});

    const QString code = codeCellText(a), codeUp = codeCellText(aUp);
    const bool codesRead = !a.isError() && !aUp.isError();
    if (levelsRead && step == 1) {
        // the code above is this code's parent
        const QString parent = parentCode(code, levelDigits);
        if (!codesRead || !readers::allDigits(parent) || !readers::allDigits(codeUp) || readers::codeKey(parent) != readers::codeKey(codeUp))
            out.push_back({kCodeCol, kLevelCol, QStringLiteral("行 A列【科目编码】 与 上行科目的科目编码 的上下级关系有问题，请检查本行编码是否有录入错误。")});
    }
    if (levelsRead && step == 0) {
        if (!codesRead || readers::codeKey(parentCode(code, levelDigits)) != readers::codeKey(parentCode(codeUp, levelDigits)))
            out.push_back({kCodeCol, kLevelCol, QStringLiteral("行 A列【科目编码】 与 上行科目的【科目编码】 的上级科目不一致，请检查本行编码是否有录入错误。")});
    }
    if (!codesRead || code.left(4) != codeUp.left(4))
        out.push_back({kCodeCol, kLevelCol, QStringLiteral("行 A列【科目编码】 与 上行科目的【科目编码】 的一级科目不一致，请检查本行编码是否有录入错误。")});
    return out;
}

QStringList chartRowFindings(sheet::Worksheet& chart, const QMap<int, int>& levelDigits, int accountingSystem) {
    QStringList out;
    const int rows = chart.UsedRange().area().r2;
    int last = L::kHeaderRow;
    for (int r = rows; r >= L::kFirstDataRow; --r)
        if (!L::isBlank(chart.valueAt(r, kCodeCol))) {
            last = r;
            break;
        }
    if (last < L::kFirstDataRow) return out;
    const sheet::Block b = chart.RangeOf(chart.Cells(1, 1), chart.Cells(last, kReport3Col)).Values();
    const ChartCell cell = [&](int r, int c) -> const sheet::CellValue& { return b(r, c); };
    for (int r = last; r >= L::kFirstDataRow; --r) {
        std::vector<RowFinding> found = blankReportLines(cell, r, accountingSystem);
        for (RowFinding& f : rowAgainstAbove(cell, r, levelDigits)) found.push_back(std::move(f));
        for (const RowFinding& f : found) out << QStringLiteral("科目设置表 中第 ") + QString::number(r) + f.text;
    }
    return out;
}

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

bool parentRow(const QString& code, const QString& codeBelow) { return code.size() < codeBelow.size(); }

std::vector<int> nonLeafLineRows(sheet::Worksheet& chart, sheet::Worksheet& vouchers) {
    std::vector<int> out;
    QSet<QString> leaves;
    const int m = chart.UsedRange().area().r2;
    if (m >= L::kFirstDataRow) {
        const sheet::Block b = chart.RangeOf(chart.Cells(1, 1), chart.Cells(m, kCodeCol)).Values();
        auto code = [&](int r) { return r <= b.rows() ? b(r, kCodeCol) : sheet::CellValue(); };
        int k = m;
        while (k >= L::kFirstDataRow && L::isBlank(code(k))) --k;
        if (k >= L::kFirstDataRow) leaves.insert(readers::codeKey(code(k)));
        for (int q = k - 1; q >= L::kFirstDataRow; --q) {
            if (L::isBlank(code(q)) || parentRow(readers::codeText(code(q)), readers::codeText(code(q + 1)))) continue;
            leaves.insert(readers::codeKey(code(q)));
        }
    }
    // the lines as the data check finds them: down to the last row with anything in A to D
    const VoucherBlock block(vouchers, L::vcCode, VoucherBlock::Read::AsStored, {L::vcDate, L::vcNumber, L::vcSummary, L::vcCode});
    for (int r = block.lastLineRow(); r >= L::kFirstDataRow; --r)
        if (!leaves.contains(readers::codeKey(block.at(r, L::vcCode)))) out.push_back(r);
    return out;
}

QString nonLeafText(int row) {
    return QStringLiteral("凭证表 中第 ") + QString::number(row) + QStringLiteral("行 D列【科目编码】为非末级科目或其他错误值，请重新录入。");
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
