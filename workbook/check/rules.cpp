/*
 * Finds the errors of the account chart and the voucher sheet, as row numbers, finding records or
 * ready message texts, and writes nothing to the sheets. The sheet-level functions read a block of
 * cells once and hand its cells to small row rules, which take values or a cell reader and can run
 * without a sheet. Most walks go from the last row up, so children are summed before their parent
 * and a voucher's lines before its top line, and findings come out bottom row first. The voucher
 * balance rule runs in parallel chunks, with a block-based walk of the same rule as its fallback.
 */
#include "workbook/check/rules.h"

#include "platform/sheet/formula/formula.h"
#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "platform/sheet/styles.h"
#include "platform/vb/decimal.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace check {

namespace {

namespace L = layout;

// A tie goes to the even cent, so 0.125 gives 0.12. Opening balances are compared after this
// rounding, so the binary residue of a long sum is not taken for a difference.
double roundedCents(double x) { return vb::roundToDigits(x, 2, vb::Rounding::HalfEven); }

// Keeps "no number" apart from zero, because the callers treat it differently: a level that cannot
// be read is a finding, an opening net becomes unknown, and a side of the totals is left out.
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

// Voucher sums are plain doubles and are not rounded before the test, so a residue like that of
// 0.1 + 0.2 against 0.3 must pass. A real difference of one cent, 0.01, is ten times this limit.
constexpr double kBalanceTolerance = 0.001;

// Columns of 科目设置表 the row rules read.
constexpr int kCodeCol = 1, kLevelCol = 2, kCategoryCol = 4, kReport1Col = 22, kReport2Col = 24, kReport3Col = 26;

// Trimmed because the rules take the level from the length: with a stray space a four-character
// level-1 code would no longer be seen as one.
QString codeCellText(const sheet::CellValue& v) { return printedText(v).trimmed(); }

// The code of the level the code's length ends, cut off; a length that is no level's leaves
// the whole code.
QString parentCode(const QString& code, const QMap<int, int>& levelDigits) {
    // levelDigits gives, for a whole code length, the digits its last level adds. With 6 -> 2 in
    // the map, "100201" loses two characters and gives "1002"; a length missing from the map cuts
    // 0.
    const int n = int(code.size());
    return code.left(n - levelDigits.value(n, 0));
}

} // namespace

// Booleans are spelled out here and do not reach codeText; the result serves comparisons of codes
// and categories as text.
QString printedText(const sheet::CellValue& v) {
    if (v.isBoolean()) return v.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    return readers::codeText(v);
}

// Applies to level-1 rows, those with a four-character code; other rows and an error in column A
// give no finding. Column V is required for any accounting system, X and Z just when
// accountingSystem is 0 or less.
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
        // Leaving the loop here is enough because the V line stands first in the table; a new line
        // placed before it would change which columns are tested.
        if (l.col != kReport1Col && !allThree) break;
        const sheet::CellValue& v = cell(r, l.col);
        // An error value counts as missing and is reported with the same text as a blank cell.
        if (!L::isBlank(v) && !v.isError()) continue;
        out.push_back({l.col, l.col, QString::fromUtf16(l.text)});
    }
    return out;
}

// Compares a row with the one directly above it and can return several findings for the same row.
// A level-1 row starts a new group and is not compared. The reader must also serve row r - 1,
// which is the header row when r is the first data row.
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
    // The first three characters decide, so a longer category text may differ after them. A blank
    // on either side passes, while an error on either side is a finding.
    if (d.isError() || dUp.isError() || (!L::isBlank(d) && !L::isBlank(dUp) && printedText(d).left(3) != printedText(dUp).left(3)))
        out.push_back({kCategoryCol, kCategoryCol, QStringLiteral("行 D列【科目类别】 与 上行科目类别不一致，请检查。同一一级科目下科目类别应相同。")});

    const std::optional<double> level = numberIn(cell(r, kLevelCol)), levelUp = numberIn(cell(r - 1, kLevelCol));
    const bool levelsRead = level && levelUp;
    const double step = levelsRead ? *level - *levelUp : 0;
    // Going deeper must happen one level at a time: level 4 under level 2 is a step of 2 and is
    // reported. Going back up may skip levels, so level 2 under level 4, a step of -2, passes.
    if (!levelsRead || step > 1)
        out.push_back({kLevelCol, kLevelCol, QStringLiteral("行 B列【科目级次】 与 上行科目级次顺序有问题，请检查。科目级次应该连续不可以间隔。")});

    const QString code = codeCellText(a), codeUp = codeCellText(aUp);
    const bool codesRead = !a.isError() && !aUp.isError();
    if (levelsRead && step == 1) {
        // the code above is this code's parent
        const QString parent = parentCode(code, levelDigits);
        // For "100201" under "1002" the cut-off parent "1002" has the same key as the code above,
        // so nothing is reported. Both must consist of digits, so that two equal but malformed
        // codes do not pass.
        if (!codesRead || !readers::allDigits(parent) || !readers::allDigits(codeUp) || readers::codeKey(parent) != readers::codeKey(codeUp))
            out.push_back({kCodeCol, kLevelCol, QStringLiteral("行 A列【科目编码】 与 上行科目的科目编码 的上下级关系有问题，请检查本行编码是否有录入错误。")});
    }
    // Rows of equal level must be siblings: "100201" and "100202" both cut down to "1002". Under
    // "100201", a "100302" would cut to "1003" and be reported.
    if (levelsRead && step == 0) {
        if (!codesRead || readers::codeKey(parentCode(code, levelDigits)) != readers::codeKey(parentCode(codeUp, levelDigits)))
            out.push_back({kCodeCol, kLevelCol, QStringLiteral("行 A列【科目编码】 与 上行科目的【科目编码】 的上级科目不一致，请检查本行编码是否有录入错误。")});
    }
    // Tested whatever the level step is, so a jump back up, which the two parent tests skip, is
    // still held to the same level-1 account.
    if (!codesRead || code.left(4) != codeUp.left(4))
        out.push_back({kCodeCol, kLevelCol, QStringLiteral("行 A列【科目编码】 与 上行科目的【科目编码】 的一级科目不一致，请检查本行编码是否有录入错误。")});
    return out;
}

// Within a row the missing report lines come before the comparison with the row above. The last
// row is the lowest one with a code, so formatted but empty rows at the end of the used range are
// not checked.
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
    // The block starts at sheet row 1, so its indexes equal sheet rows and the look at the row
    // above the first data row stays inside it.
    const sheet::Block b = chart.RangeOf(chart.Cells(1, 1), chart.Cells(last, kReport3Col)).Values();
    const ChartCell cell = [&](int r, int c) -> const sheet::CellValue& { return b(r, c); };
    for (int r = last; r >= L::kFirstDataRow; --r) {
        std::vector<RowFinding> found = blankReportLines(cell, r, accountingSystem);
        for (RowFinding& f : rowAgainstAbove(cell, r, levelDigits)) found.push_back(std::move(f));
        for (const RowFinding& f : found) out << QStringLiteral("科目设置表 中第 ") + QString::number(r) + f.text;
    }
    return out;
}

// Accepts whole numbers from 1 to 6; 2.5, 7 or text give nullopt. OpeningRollUp uses the result as
// an array index without a check of its own, so this range must match its sums.
std::optional<int> rollUpLevel(const sheet::CellValue& v) {
    const std::optional<double> d = numberIn(v);
    if (!d || *d != std::floor(*d) || *d < 1 || *d > 6) return std::nullopt;
    return int(*d);
}

// Debit minus credit, so a credit balance is negative. One unreadable side makes the whole net
// unknown instead of counting as 0.
std::optional<double> openingNet(const sheet::CellValue& p, const sheet::CellValue& q) {
    const std::optional<double> debit = numberIn(p), credit = numberIn(q);
    if (!debit || !credit) return std::nullopt;
    return *debit - *credit;
}

// An unknown net leaves the sum as it is; the parent is then compared with the total of the
// children that could be read.
void OpeningRollUp::add(int level, const std::optional<double>& net) {
    if (net) sums_[std::size_t(level)] += *net;
}

// Must be called row by row from the bottom up, since sums_[n] holds the level-n nets met since
// the last higher row that cleared it. With 40 and 60 at level 2 under a level-1 row of 100, the
// lower rows build sums_[2] = 100, the top row matches it and then clears it.
bool OpeningRollUp::differs(std::optional<int> level, std::optional<double> net, std::optional<int> below, bool last) {
    // A row without a usable level is passed over: its net joins no sum and no sum is cleared.
    if (!level) return false;
    const int l = *level;
    // The lowest row has nothing beneath it to compare with, so it just feeds its level. Level 1
    // is not added, as it has no parent to be summed for.
    if (last) {
        if (l >= 2) add(l, net);
        return false;
    }
    // Level 6 is the deepest, so it has no children to test and there is no level-7 sum to read or
    // clear.
    if (l == 6) {
        add(6, net);
        return false;
    }
    bool out = false;
    // The row has children to compare when the next row is exactly one level deeper. An unknown
    // net above such children counts as a difference.
    if (below && *below == l + 1) {
        children_ = sums_[std::size_t(l + 1)];
        out = !net || roundedCents(*net) != roundedCents(children_);
    }
    // Cleared even when nothing was compared, or these children would be added to the next parent
    // further up.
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
    // One row past the last code is read as well, because the loop asks for the level of row r + 1
    // even at r = last. Unlike the block in chartRowFindings this one starts at the first data
    // row, hence the shift in at().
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

// The two sides are taken independently: an unreadable debit is left out while the credit of the
// same row still counts.
void OpeningTotals::add(bool firstLevel, const sheet::CellValue& p, const sheet::CellValue& q) {
    if (!firstLevel) return;
    if (const std::optional<double> d = numberIn(p)) debit_ += *d;
    if (const std::optional<double> c = numberIn(q)) credit_ += *c;
}

// The difference is rounded, not the two sums, so totals that are 0.004 apart balance and totals
// 0.01 apart do not.
bool OpeningTotals::balanced() const { return roundedCents(debit_ - credit_) == 0; }

// Adds up level-1 rows alone, those with a four-character code, because lower levels repeat the
// amounts of their parents. A sheet without data rows gives zero totals, which balance.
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

// Relies on the chart's order, where subaccounts follow their parent: "1002" above "100201" is a
// parent, "1002" above "1003" is not. Just the lengths are compared, not the digits.
bool parentRow(const QString& code, const QString& codeBelow) { return code.size() < codeBelow.size(); }

// Builds the set of leaf codes from the chart, then returns the voucher lines whose code is not in
// it, lowest row first. If the chart has no codes the set is empty and every line is returned.
std::vector<int> nonLeafLineRows(sheet::Worksheet& chart, sheet::Worksheet& vouchers) {
    std::vector<int> out;
    QSet<QString> leaves;
    const int m = chart.UsedRange().area().r2;
    if (m >= L::kFirstDataRow) {
        const sheet::Block b = chart.RangeOf(chart.Cells(1, 1), chart.Cells(m, kCodeCol)).Values();
        auto code = [&](int r) { return r <= b.rows() ? b(r, kCodeCol) : sheet::CellValue(); };
        int k = m;
        while (k >= L::kFirstDataRow && L::isBlank(code(k))) --k;
        // The lowest code has no row beneath it that could make it a parent, so it is a leaf
        // without a test.
        if (k >= L::kFirstDataRow) leaves.insert(readers::codeKey(code(k)));
        for (int q = k - 1; q >= L::kFirstDataRow; --q) {
            if (L::isBlank(code(q)) || parentRow(readers::codeText(code(q)), readers::codeText(code(q + 1)))) continue;
            leaves.insert(readers::codeKey(code(q)));
        }
    }
    // the lines as the data check finds them: down to the last row with anything in A to D
    const VoucherBlock block(vouchers, L::vcCode, VoucherBlock::Read::AsStored, {L::vcDate, L::vcNumber, L::vcSummary, L::vcCode});
    // Both sides go through codeKey, so chart and voucher codes are matched in the same form.
    // Lines that have a date, number or summary but no code are looked up too.
    for (int r = block.lastLineRow(); r >= L::kFirstDataRow; --r)
        if (!leaves.contains(readers::codeKey(block.at(r, L::vcCode)))) out.push_back(r);
    return out;
}

QString nonLeafText(int row) {
    return QStringLiteral("凭证表 中第 ") + QString::number(row) + QStringLiteral("行 D列【科目编码】为非末级科目或其他错误值，请重新录入。");
}

// The first flag says the year went back, the second that the month went back within the same
// year. 2023-12 under 2024-01 sets the first, 2024-03 under 2024-05 the second, and 2024-01 under
// 2023-12 neither. If either date cannot be read both are set. Row r - 1 must be a data row for
// the answer to mean anything.
DateOrder dateOrder(const VoucherBlock& block, int r) {
    int y = 0, m = 0, ya = 0, ma = 0;
    const bool read = block.yearMonth(r, &y, &m) && block.yearMonth(r - 1, &ya, &ma);
    return {!read || y < ya, !read || (y == ya && m < ma)};
}

QString yearBackText(int row) { return QStringLiteral("凭证表第 ") + QString::number(row) + QStringLiteral(" 行，日期中的年份小于上一行日期年份"); }
QString monthBackText(int row) { return QStringLiteral("凭证表第 ") + QString::number(row) + QStringLiteral(" 行，日期中的月份小于上一行日期月份"); }

namespace {

// The walk of the balance rule over the block as displayed, from the last row up.
std::vector<int> unbalancedInBlock(sheet::Worksheet& vouchers) {
    const VoucherBlock block(vouchers, L::vcCredit, VoucherBlock::Read::AsDisplayed, {L::vcDate, L::vcNumber, L::vcDebit, L::vcCredit});
    std::vector<int> out;
    double debit = 0, credit = 0;
    // upwards: a voucher's sums are complete at its first row
    for (int r = block.rows(); r >= L::kFirstDataRow; --r) {
        // The amounts of a line without a readable date cell are left out, and the running sums
        // carry on past it.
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

// The cells the balance rule reads as Range::ValuesAsDisplayed gives them, taken from the
// stored cells without a block: a date as a VB date, another number rounded to the decimals its
// format shows (by style and by the sign's section, as that read keeps them). One per chunk of
// rows: its memos are its own.
class ShownCells {
public:
    // Keeps references to both arguments, so they must outlive it. Each style gets three slots,
    // one per sign section, filled at first use.
    ShownCells(const StoredRows& rows, const sheet::StyleTable& styles)
        : rows_(rows), styles_(styles), places_(styles.xfCount(), {kUnknown, kUnknown, kUnknown}) {}

    // A number cell as shown.
    double number(const sheet::Cell& c) {
        if (rows_.isDate(c)) return rows_.number(c);
        const double x = c.num;
        // A format may show positive, negative and zero values with different decimals, so the
        // section is part of the memo's key. 0.125 in a two-decimal format becomes 0.13 here, the
        // amount the user sees.
        const int section = x > 0 ? 0 : x < 0 ? 1 : 2;
        // A style index outside the table still gets its decimals worked out, but they are not
        // stored, as there is no slot for them.
        const bool kept = c.style < places_.size();
        int places = kept ? places_[c.style][std::size_t(section)] : kUnknown;
        if (places == kUnknown) {
            int d = 0;
            places = sheet::formula::displayedDecimals(styles_.numFmtCode(styles_.xf(c.style).numFmtId), x, &d) ? d : -1;
            if (kept) places_[c.style][std::size_t(section)] = places;
        }
        return places >= 0 ? sheet::formula::roundHalfAway(x, places) : x;
    }

    // amountIn of the cell as shown.
    double amount(const sheet::Cell* c) {
        if (!c) return 0;
        switch (c->type) {
        case sheet::CellType::Number: {
            const double x = number(*c);
            return std::isfinite(x) ? x : 0;
        }
        case sheet::CellType::String: return text(*c).amount;
        // True counts as -1, the value it has in VB arithmetic.
        case sheet::CellType::Boolean: return c->num != 0 ? -1 : 0;
        default: return 0;
        }
    }

    // VoucherBlock::month of the date cell as shown: 1-12, 0 blank, -1 no date.
    int month(const sheet::Cell* c) {
        // This test must come first: a null pointer has to be caught as blank here, since the next
        // lines dereference the cell.
        if (rows_.blank(c)) return 0;
        if (c->type == sheet::CellType::String) return text(*c).month;
        if (c->type != sheet::CellType::Number) return -1;
        const double d = number(*c);
        // Neighbouring lines often share a date, so the last day's month is reused. Negative dates
        // stay out because their time fraction runs the other way and floor() would name the wrong
        // day; lastDay_ starts at -1, which no accepted date matches.
        if (d >= 0 && d < 1e7 && std::floor(d) == lastDay_) return lastMonth_;
        int y = 0, m = 0;
        if (!numberYearMonth(d, &y, &m)) return -1;
        if (d >= 0 && d < 1e7) {
            lastDay_ = std::floor(d);
            lastMonth_ = m;
        }
        return m;
    }

    // The two cells as shown hold the same value (CellValue's ==).
    bool same(const sheet::Cell* a, const sheet::Cell* b) {
        using T = sheet::CellType;
        const T ta = a ? a->type : T::Empty, tb = b ? b->type : T::Empty;
        if (ta != tb) return false;
        switch (ta) {
        case T::Empty: return true;
        case T::Number: return number(*a) == number(*b);
        // Equal string indexes settle it quickly; different indexes may still hold the same text,
        // so the texts are then compared.
        case T::String: return a->str == b->str || rows_.text(*a) == rows_.text(*b);
        case T::Boolean: return (a->num != 0) == (b->num != 0);
        case T::Error: return static_cast<sheet::ErrorCode>(int(a->num)) == static_cast<sheet::ErrorCode>(int(b->num));
        }
        return false;
    }

private:
    static constexpr int kUnknown = -2;
    struct TextFacts {
        double amount = 0;
        int month = -1;
    };
    // Works out amount and month once per distinct string index. The returned reference stays
    // valid while more strings are added, as unordered_map does not move its elements.
    const TextFacts& text(const sheet::Cell& c) {
        auto it = texts_.find(c.str);
        if (it != texts_.end()) return it->second;
        const sheet::CellValue v = sheet::CellValue::text(rows_.text(c).toString());
        TextFacts f;
        f.amount = amountIn(v);
        int y = 0, m = 0;
        f.month = layout::isBlank(v) ? 0 : cellYearMonth(v, false, &y, &m) ? m : -1;
        return texts_.emplace(c.str, f).first->second;
    }

    const StoredRows& rows_;
    const sheet::StyleTable& styles_;
    std::vector<std::array<int, 3>> places_;
    std::unordered_map<std::uint32_t, TextFacts> texts_;
    double lastDay_ = -1;
    int lastMonth_ = 0;
};

} // namespace

std::vector<int> unbalancedVoucherRows(sheet::Worksheet& vouchers) {
    // The walk is made in chunks of rows on several threads, each from its last row up. A
    // chunk sums the vouchers wholly inside it and keeps what crosses its edges: the lines it
    // walks before its first voucher top (their voucher's lower lines lie in the chunk below)
    // and the sums after its last top (their voucher goes on in the chunk above). Joined from
    // the last chunk up, every sum adds the same amounts in the walk's order.
    const int first = L::kFirstDataRow, rows = vouchers.usedRowCount();
    if (rows < first) return {};
    constexpr int kChunk = 32768;
    // Rounds up without an empty chunk: 32768 data rows give 32767 / 32768 + 1 = 1, and 32769 give
    // 2.
    const int count = (rows - first) / kChunk + 1;
    const StoredRows cells(vouchers);
    const sheet::StyleTable& styles = vouchers.styles();
    struct Line {
        int row = 0;
        double debit = 0, credit = 0;
        bool top = false;   // the top line of its voucher
    };
    struct Part {
        std::vector<Line> head;   // the lines walked before the first top, that top too
        std::vector<int> found;   // the tops of the unbalanced vouchers wholly in the chunk
        double debit = 0, credit = 0;   // the sums after the last top
        bool late = false;        // a date rounds to the next day
    };
    std::vector<Part> parts(static_cast<std::size_t>(count));
    sheet::runParallel(count, [&](int i) {
        Part& part = parts[std::size_t(i)];
        ShownCells shown(cells, styles);
        const int from = first + i * kChunk, to = std::min(rows, from + kChunk - 1);
        // the row and the row above it, read once each
        const sheet::Cell* rowCells[2][L::vcCredit];
        const sheet::Cell** c = rowCells[0];
        const sheet::Cell** up = rowCells[1];
        cells.read(to, L::vcCredit, c);
        int month = shown.month(c[L::vcDate - 1]);
        bool inHead = true;
        for (int r = to; r >= from; --r) {
            const sheet::Cell* date = c[L::vcDate - 1];
            const sheet::Cell* number = c[L::vcNumber - 1];
            // One such date in any chunk discards the result of the parallel walk, and
            // unbalancedInBlock does the whole sheet again.
            if (date && date->type == sheet::CellType::Number && roundsToNextDay(shown.number(*date))) part.late = true;
            int monthAbove = 0;
            const sheet::Cell* numberAbove = nullptr;
            // At the chunk's upper edge this reads a row that belongs to the chunk above, so
            // whether the edge line is a voucher top does not depend on where the chunks are cut.
            if (r > first) {
                cells.read(r - 1, L::vcCredit, up);
                monthAbove = shown.month(up[L::vcDate - 1]);
                numberAbove = up[L::vcNumber - 1];
            }
            if (!cells.blank(date) && date->type != sheet::CellType::Error) {
                // A line is a top unless the row above has the same month and voucher number.
                // Months of 0 (blank) or -1 (unreadable) never join two lines, and the first data
                // row is always a top.
                const Line line{r, shown.amount(c[L::vcDebit - 1]), shown.amount(c[L::vcCredit - 1]),
                                !(r > first && month > 0 && month == monthAbove && shown.same(number, numberAbove))};
                // Head lines are kept singly, not as a subtotal: the join must add them one by one
                // after the sums from below to get the same floating-point result as one serial
                // walk.
                if (inHead) {
                    part.head.push_back(line);
                    inHead = !line.top;
                } else {
                    part.debit += line.debit;
                    part.credit += line.credit;
                    if (line.top) {
                        if (std::fabs(part.debit - part.credit) > kBalanceTolerance) part.found.push_back(r);
                        part.debit = part.credit = 0;
                    }
                }
            }
            // The row above becomes the current row, and its cells and month are reused instead of
            // being read again.
            std::swap(c, up);
            month = monthAbove;
        }
    }, count < 2 ? 1 : 0);
    if (std::any_of(parts.begin(), parts.end(), [](const Part& p) { return p.late; })) return unbalancedInBlock(vouchers);
    std::vector<int> out;
    double debit = 0, credit = 0;
    for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
        // debit and credit arrive holding the open voucher of the chunks below. If 100 debit was
        // carried up and the head is one top line with 100 credit, the voucher closes at 0 and is
        // not reported. A chunk without a top has all its lines in the head and passes the sums
        // further up.
        for (const Line& line : p->head) {
            debit += line.debit;
            credit += line.credit;
            if (!line.top) continue;
            if (std::fabs(debit - credit) > kBalanceTolerance) out.push_back(line.row);
            // After the head's top the sums restart from what this chunk left open at its upper
            // edge. Its own findings lie above that top, so appending them here keeps the rows in
            // descending order.
            debit = p->debit;
            credit = p->credit;
            out.insert(out.end(), p->found.begin(), p->found.end());
        }
    }
    return out;
}

QString unbalancedText(int row) {
    return QStringLiteral("凭证表 第 ") + QString::number(row) + QStringLiteral(" 行 所在的凭证组可能借贷不平");
}

} // namespace check
