/*
 * Holds the two balance sheet forms as data and turns a balance report into their cell texts. The
 * report is first summed into a map from line number to opening and closing amounts, debit minus
 * credit; total lines are not taken from that map but worked out from the detail lines whenever
 * they are asked for. The cell table is laid out first and the amounts are written into it
 * afterwards, so one laid-out table can be filled again. Line numbers tie the captions, the total
 * lists and the summing ranges together, so a change to one has to be carried through the others.
 */
#include "database/statements/balancesheet.h"

#include "platform/vb/vb.h"

#include <algorithm>

namespace dbstatements {

using common::Amount;
using accounting::LineAmounts;
using accounting::LineMap;
using accounting::Side;
using accounting::StatementLine;
using accounting::balanceSheetLine;

namespace {

// Leaving out the last two arguments gives a row with an empty right half, as for the asset rows
// that have no counterpart.
SheetRow R(const char* left, int leftLine, const char* right = "", int rightLine = 0) {
    return {QString::fromUtf8(left), leftLine, QString::fromUtf8(right), rightLine};
}

SheetLayout smallEnterprise() {
    SheetLayout l;
    l.formatString = QStringLiteral("^|<资  产|^行次|>期末余额|>年初余额|<负债和所有者权益|^行次|>期末余额|>年初余额");
    l.columnWidths = {500, 2400, 600, 2000, 2000, 2400, 600, 2000, 2000};
    l.rows = {
        R("流动资产：", 0, "流动负债：", 0),
        R("  货币资金", 1, "  短期借款", 31),
        R("  短期投资", 2, "  应付票据", 32),
        R("  应收票据", 3, "  应付账款", 33),
        R("  应收账款", 4, "  预收账款", 34),
        R("  预付账款", 5, "  应付职工薪酬", 35),
        R("  应收股利", 6, "  应交税费", 36),
        R("  应收利息", 7, "  应付利息", 37),
        R("  其他应收款", 8, "  应付利润", 38),
        R("  存货", 9, "  其他应付款", 39),
        R("    其中：原材料", 10, "  其他流动负债", 40),
        R("    在产品", 11, "      流动负债合计", 41),
        R("    库存商品", 12, "非流动负债：", 0),
        R("    周转材料", 13, "  长期借款", 42),
        R("  其他流动资产", 14, "  长期应付款", 43),
        R("    流动资产合计", 15, "  递延收益", 44),
        R("非流动资产：", 0, "  其他非流动负债", 45),
        R("  长期债券投资", 16, "    非流动负债合计", 46),
        R("  长期股权投资", 17, "      负债合计", 47),
        R("  固定资产原价", 18),
        R("  减：累计折旧", 19),
        R("  固定资产账面价值", 20),
        R("  在建工程", 21),
        R("  工程物资", 22),
        R("  固定资产清理", 23),
        R("  生产性生物资产", 24, "所有者权益（或股东权益）：", 0),
        R("  无形资产", 25, "  实收资本（或股本）", 48),
        R("  开发支出", 26, "  资本公积", 49),
        R("  长期待摊费用", 27, "  盈余公积", 50),
        R("  其他非流动资产", 28, "  未分配利润", 51),
        R("    非流动资产合计", 29, "所有者权益（或股东权益）合计", 52),
        R("      资产合计", 30, "负债和所有者权益（或股东权益）总计", 53),
    };
    // Bands count grid rows from 1, with the header as row 0, so they depend on the order of the
    // rows above: 流动资产合计 is the 16th entry and 负债合计 sits beside the 19th. Columns 1 to 4 are the
    // asset side, 5 to 8 the other.
    l.bands = {{16, 16, 1, 4}, {22, 22, 1, 4}, {31, 32, 1, 8}, {12, 12, 5, 8}, {18, 19, 5, 8}};
    l.title = QStringLiteral("资产负债表");
    l.formCode = QStringLiteral("会小企01表");
    l.unitCaption = QStringLiteral("金额单位：元");
    // This has to agree with the heading order in the format string and with amountColumns, which
    // puts closing amounts in columns 3 and 7 for this form.
    l.closingFirst = true;
    return l;
}

// The line numbers have gaps, 4 being followed by 8 for instance, and totalOf sums by ranges
// across them; amounts stored under an unprinted number inside a range still count in the total.
SheetLayout nonProfit() {
    SheetLayout l;
    l.formatString = QStringLiteral("^|<资  产|^行次|>年初数|>期末数|<负债和净资产|^行次|>年初数|>期末数");
    l.columnWidths = {500, 2400, 600, 2000, 2000, 2400, 600, 2000, 2000};
    l.rows = {
        R("流动资产：", 0, "流动负债：", 0),
        R("  货币资金", 1, "  短期借款", 61),
        R("  短期投资", 2, "  应付款项", 62),
        R("  应收款项", 3, "  应付工资", 63),
        R("  预付账款", 4, "  应交税金", 65),
        R("  存货", 8, "  预收账款", 66),
        R("  待摊费用", 9, "  预提费用", 71),
        R("  一年内到期的长期债权投资", 15, "  预计负债", 72),
        R("  其他流动资产", 18, "  一年内到期的长期负债  ", 74),
        R("    流动资产合计", 20, "  其他流动负债", 78),
        R("", 0, "    流动负债合计", 80),
        R("  长期投资：", 0),
        R("  长期股权投资", 21, "长期负债：", 0),
        R("  长期债权投资", 24, "  长期借款", 81),
        R("  长期投资合计", 30, "  长期应付款", 84),
        R("固定资产：", 0, "  其他长期负债 ", 88),
        R("  固定资产原价", 31, "    长期负债合计 ", 90),
        R("  减：累计折旧", 32),
        R("  固定资产净值", 33, "受托代理负债：", 0),
        R("  在建工程", 34, "  受托代理负债", 91),
        R("  文物文化资产", 35, "    负债合计 ", 100),
        R("  固定资产清理", 38),
        R("    固定资产合计", 40),
        R("", 0, "净资产：", 0),
        R("无形资产：", 0, "  非限定性净资产", 101),
        R("  无形资产", 41, "  限定性净资产", 105),
        R("", 0, "    净资产合计", 110),
        R("受托代理资产：", 0),
        R("  受托代理资产", 51),
        R("", 0),
        R("    资产总计", 60, "   负债和净资产总计 ", 120),
    };
    l.bands = {{10, 10, 1, 4}, {15, 15, 1, 4}, {19, 19, 1, 4}, {23, 23, 1, 4}, {31, 31, 1, 8},
               {11, 11, 5, 8}, {17, 17, 5, 8}, {21, 21, 5, 8}, {27, 27, 5, 8}};
    l.title = QStringLiteral("资产负债表");
    l.formCode = QStringLiteral("会民非01表");
    l.unitCaption = QStringLiteral("金额单位：元");
    l.closingFirst = false;
    return l;
}

// The lines lo … hi present in the table, without the excluded ones.
LineAmounts rangeSum(const LineMap& lines, double lo, double hi, std::initializer_list<int> without = {}) {
    LineAmounts s;
    // Both ends are included, and lines the map does not hold simply add nothing.
    for (auto it = lines.lower_bound(lo); it != lines.end() && it->first <= hi; ++it) {
        // Keys can be fractional, and an exclusion meets only the whole number: leaving out 20
        // drops key 20 but would keep 20.5.
        if (std::find(without.begin(), without.end(), int(it->first)) != without.end() && it->first == int(it->first))
            continue;
        s.opening += it->second.opening;
        s.closing += it->second.closing;
    }
    return s;
}

LineAmounts plus(LineAmounts a, const LineAmounts& b) {
    a.opening += b.opening;
    a.closing += b.closing;
    return a;
}

// Liabilities and equity are held as debit minus credit, so a credit balance of 300 is stored as
// -300 and becomes 300 for the right-hand side.
LineAmounts negated(const LineAmounts& a) { return {-a.opening, -a.closing}; }

// Uses find on the constant map, so asking for an absent line gives zeros and adds no entry.
LineAmounts at(const LineMap& lines, int line) {
    const auto it = lines.find(line);
    return it == lines.end() ? LineAmounts{} : it->second;
}

} // namespace

// Each layout is built once, on the first call, and lives until the program ends, so callers may
// hold on to the reference.
const SheetLayout& sheetLayout(SheetForm form) {
    static const SheetLayout se = smallEnterprise();
    static const SheetLayout np = nonProfit();
    return form == SheetForm::SmallEnterprise ? se : np;
}

QString pageHint() { return QStringLiteral("点击左侧报表日期或左侧刷新按钮更新数据"); }

// Each arg call applies to its own literal before the parts are joined, so a percent sign inside
// the key is never taken for a placeholder.
QString missingLineMessage(SheetForm form, const QString& key) {
    const bool se = form == SheetForm::SmallEnterprise;
    return QStringLiteral("  1、发现科目： ") + key +
           QStringLiteral(" 在科目设置表中 %1 列 归属的报表项目行次 未填，必须先指定所有一级科目属于哪个报表项目，报表才能正确生成。")
               .arg(se ? QStringLiteral("Z") : QStringLiteral("V")) +
           vb::vbCrLf() +
           QStringLiteral("  2、填写方法：左侧菜单--科目--设置报表公式，打开新页面中，在【报表公式%1】列选中当前科目，选择归属的报表项目。")
               .arg(se ? 3 : 1);
}

SheetLines computeLines(SheetForm form, const balances::BalanceReport& report, std::optional<common::AccountingSystem> system) {
    accounting::LineOptions o;
    if (form == SheetForm::SmallEnterprise) {
        o.format = accounting::Format::SmallEnterprise;
        // An empty `system` compares unequal, so the inventory breakdown is left off when the
        // system is unknown.
        o.inventorySubLines = system == common::AccountingSystem::SmallEnterprise;
    } else {
        o.format = accounting::Format::New;
        o.restrictedWithoutAccount = true;
    }
    accounting::StatementLineSums sums = accounting::sumLines(report, o);
    SheetLines out;
    out.stopped = sums.stopped;
    // A missing line gets this form's own wording, built from the key the summing stopped at;
    // other stops keep the message they came with. After a stop the line map stays empty.
    out.message = sums.missingLine ? missingLineMessage(form, sums.stopKey) : sums.message;
    if (out.stopped) return out;
    // Indexing in the loop below adds a zero entry only where a number has no key yet, so amounts
    // already summed are kept.
    out.lines = std::move(sums.lines);
    // every line of the form's range is there, fed or not
    for (int n = 1, last = form == SheetForm::SmallEnterprise ? 99 : 120; n <= last; ++n) out.lines[n];
    return out;
}

// Compares opening and closing amounts exactly, without a tolerance. The right-hand total comes
// back with its sign turned, so assets of 500 against stored liabilities of -200 and equity of
// -300 compare as 500 with 500.
bool sheetBalances(SheetForm form, const LineMap& lines) {
    const SheetRow& last = sheetLayout(form).rows.back();
    return totalOf(form, last.leftLine, lines) == totalOf(form, last.rightLine, lines);
}

QString unbalancedSheetWarning() {
    return QStringLiteral("异常提示：发现当前生成的资产负债表存在问题：资产总计与另一方的总计不相等（借贷合计不平）。"
                          "建议运行数据检查，按提示处理后重新生成报表。");
}

// Each number listed here needs its case in totalOf: writeAmounts sends listed lines there, and
// one without a case would print as zero.
const std::vector<int>& totalLines(SheetForm form) {
    static const std::vector<int> se{15, 20, 29, 30, 41, 46, 47, 52, 53};
    static const std::vector<int> np{20, 30, 33, 40, 60, 80, 90, 100, 110, 120};
    return form == SheetForm::SmallEnterprise ? se : np;
}

// Partial sums keep the debit-minus-credit sign and are negated only on return, for the right-hand
// lines. A line that is no total of the form gives zeros.
LineAmounts totalOf(SheetForm form, int line, const LineMap& m) {
    if (form == SheetForm::SmallEnterprise) {
        const LineAmounts current = plus(rangeSum(m, 1, 9), at(m, 14));
        const LineAmounts nonCurrent = rangeSum(m, 16, 28, {20});
        const LineAmounts currentLiab = rangeSum(m, 31, 40), longLiab = rangeSum(m, 42, 45), equity = rangeSum(m, 48, 51);
        switch (line) {
        case 15: return current;
        case 20: return plus(at(m, 18), at(m, 19));
        case 29: return nonCurrent;
        case 30: return plus(current, nonCurrent);
        case 41: return negated(currentLiab);
        case 46: return negated(longLiab);
        case 47: return negated(plus(currentLiab, longLiab));
        case 52: return negated(equity);
        case 53: return negated(plus(plus(currentLiab, longLiab), equity));
        default: return {};
        }
    }
    const LineAmounts a1 = rangeSum(m, 1, 18);
    const LineAmounts l1 = rangeSum(m, 61, 78), l2 = rangeSum(m, 81, 88);
    const LineAmounts l3 = plus(plus(l1, l2), at(m, 91));
    const LineAmounts l4 = rangeSum(m, 101, 105);
    switch (line) {
    case 20: return a1;
    case 30: return rangeSum(m, 21, 24);
    case 33: return rangeSum(m, 31, 32);
    case 40: return rangeSum(m, 31, 38, {33});
    case 60: return plus(a1, rangeSum(m, 21, 51, {30, 33, 40}));
    case 80: return negated(l1);
    case 90: return negated(l2);
    case 100: return negated(l3);
    case 110: return negated(l4);
    case 120: return negated(plus(l3, l4));
    default: return {};
    }
}

// The values follow the struct's order, opening before closing on each side: the small-enterprise
// form has its opening amounts in columns 4 and 8, the other form in 3 and 7.
AmountColumns amountColumns(SheetForm form) {
    return form == SheetForm::SmallEnterprise ? AmountColumns{4, 3, 8, 7} : AmountColumns{3, 4, 7, 8};
}

QString standardText(Amount a) { return vb::Format(a.toDouble(), QStringLiteral("Standard")); }

CellTable layoutCells(SheetForm form) {
    const SheetLayout& l = sheetLayout(form);
    CellTable t(std::size_t(l.gridRows()), QStringList(kGridColumns, QString()));
    const QStringList heads = l.formatString.split(QLatin1Char('|'));
    // The first character of each heading is the grid's alignment mark and is cut off, so the lone
    // mark of the first column leaves an empty text.
    for (int c = 0; c < kGridColumns && c < heads.size(); ++c) t[0][c] = heads[c].mid(1);
    for (std::size_t i = 0; i < l.rows.size(); ++i) {
        const SheetRow& r = l.rows[i];
        QStringList& row = t[i + 1];
        row[0] = QString::number(i + 1);
        row[1] = r.leftCaption;
        row[5] = r.rightCaption;
        if (r.leftLine) row[2] = QString::number(r.leftLine);
        if (r.rightLine) row[6] = QString::number(r.rightLine);
    }
    return t;
}

// Expects a table laid out for the same form: rows and columns are indexed unchecked, one table
// row per layout row after the header.
void writeAmounts(SheetForm form, const LineMap& lines, CellTable& t) {
    const SheetLayout& l = sheetLayout(form);
    const AmountColumns c = amountColumns(form);
    const bool everyLine = form == SheetForm::SmallEnterprise;
    const std::vector<int>& totals = totalLines(form);
    auto isTotal = [&](int line) { return std::find(totals.begin(), totals.end(), line) != totals.end(); };
    // A zero detail amount is written as 0.00 on the small-enterprise form and as an empty cell on
    // the other, opening and closing being decided separately.
    auto put = [&](QString& cell, Amount a, bool always) { cell = always || !a.isZero() ? standardText(a) : QString(); };
    for (std::size_t i = 0; i < l.rows.size(); ++i) {
        const SheetRow& r = l.rows[i];
        QStringList& row = t[i + 1];
        // Cleared for every row, including headings without a line number, so a second run leaves
        // no earlier figures behind.
        for (int col : {c.leftOpening, c.leftClosing, c.rightOpening, c.rightClosing}) row[col].clear();
        // a total as the form computes it, a detail line with the sign the sheet shows it with
        auto shown = [&](Side side, const QString& caption, int line) {
            // Totals skip balanceSheetLine because totalOf already returns them with the sign to
            // be shown; whatever the map holds under a total's own number is not read here.
            if (isTotal(line)) return totalOf(form, line, lines);
            const StatementLine s = balanceSheetLine(side, caption, line, at(lines, line));
            return LineAmounts{s.opening, s.closing};
        };
        if (r.leftLine) {
            const LineAmounts v = shown(Side::Assets, r.leftCaption, r.leftLine);
            put(row[c.leftOpening], v.opening, everyLine || isTotal(r.leftLine));
            put(row[c.leftClosing], v.closing, everyLine || isTotal(r.leftLine));
        }
        if (r.rightLine) {
            const LineAmounts v = shown(Side::Claims, r.rightCaption, r.rightLine);
            put(row[c.rightOpening], v.opening, everyLine || isTotal(r.rightLine));
            put(row[c.rightClosing], v.closing, everyLine || isTotal(r.rightLine));
        }
    }
}

} // namespace dbstatements
