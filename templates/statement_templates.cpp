/*
 * Holds the balance-sheet forms as data and draws them all with one routine. Each plan function
 * lists the two sides as rows of captions, line numbers and totals; statementPlan keeps the plans
 * by suffix, and statementTemplate turns one into a sheet. Totals name line numbers, not sheet
 * rows: writeSide maps the lines of a side to rows from 5 on, and totalFormula builds the formula
 * from that map, so rows can move without touching the totals. Both sides of a plan need the same
 * number of rows, and lastLineRow must be 4 plus that number, since writeSide stops there.
 */
#include "templates/statement_templates.h"

#include "accounting/statement.h"
#include "common/accountingsystem.h"
#include "platform/sheet/model.h"
#include "templates/look.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace tpl {

using namespace sheet;

namespace {

using look::area;
using look::grid;

using look::kAmount;
using look::kHeadFill;
using look::kLineNumber;

// Rows of a plan: heading, item line, total of lines, blank row.
StatementRow H(const char* caption) { return {QString::fromUtf8(caption), 0, {}}; }
StatementRow I(const char* caption, int line) { return {QString::fromUtf8(caption), line, {}}; }
StatementRow T(const char* caption, int line, std::vector<int> terms) { return {QString::fromUtf8(caption), line, std::move(terms)}; }
// Takes up a sheet row without writing to it; the empty caption keeps it from being treated as a
// heading.
StatementRow B() { return {QString(), 0, {}}; }
// Lines a..b; a total skips the numbers its side does not show.
std::vector<int> R(int a, int b, std::vector<int> more = {}) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    // The extra lines follow the range, so R(1, 9, {14}) gives 1 to 9 and then 14. Terms should
    // stand in the order of their rows, because totalFormula joins only neighbours in this list
    // into one range.
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// Fills a side with blank rows before its last row (the grand total), so that both grand
// totals stand on the last line row.
void padToRows(std::vector<StatementRow>& side, int rows) {
    while (int(side.size()) < rows) side.insert(side.end() - 1, B());
}

StatementPlan plan01() {
    StatementPlan p{QStringLiteral("资产负债表模板01"), QStringLiteral("资 产 负 债 表"), QStringLiteral("会企01表"),
                    QStringLiteral("负债和所有者权益（或股东权益）"), false, 38, 39, false, {}, {}};
    p.left = {H("流动资产："), I("  货币资金", 1), I("  交易性金融资产", 2), I("  应收票据", 3), I("  应收账款", 4),
              I("  预付款项", 5), I("  应收利息", 6), I("  应收股利", 7), I("  其他应收款", 8), I("  存货", 9),
              I("  一年内到期的非流动资产", 10), I("  其他流动资产", 11), I("  待摊费用", 12),
              T("    流动资产合计", 13, R(1, 12)), H("非流动资产："), I("  可供出售金融资产", 14),
              I("  持有至到期投资", 15), I("  长期应收款", 16), I("  长期股权投资", 17), I("  投资性房地产", 18),
              I("  固定资产", 19), I("  在建工程", 20), I("  工程物资", 21), I("  固定资产清理", 22),
              I("  生产性生物资产", 23), I("  油气资产", 24), I("  无形资产", 25), I("  开发支出", 26), I("  商誉", 27),
              I("  长期待摊费用", 28), I("  递延所得税资产", 29), I("  其他非流动资产", 30),
              T("    非流动资产合计", 31, R(14, 30)), T("      资产总计", 32, {13, 31})};
    // The numbers jump from 54 to 59 without leaving a gap on the sheet: a row follows from the
    // position in the list, while the number only labels it and links it to the totals.
    p.right = {H("流动负债："), I("  短期借款", 33), I("  交易性金融负债", 34), I("  应付票据", 35), I("  应付账款", 36),
               I("  预收款项", 37), I("  应付职工薪酬", 38), I("  应交税费", 39), I("  应付利息", 40), I("  应付股利", 41),
               I("  其他应付款", 42), I("  一年内到期的非流动负债", 43), I("  其他流动负债", 44),
               T("    流动负债合计", 45, R(33, 44)), H("非流动负债："), I("  长期借款", 46), I("  应付债券", 47),
               I("  长期应付款", 48), I("  专项应付款", 49), I("  预计负债", 50), I("  递延所得税负债", 51),
               I("  其他非流动负债", 52), T("    非流动负债合计", 53, R(46, 52)), T("      负债合计", 54, {45, 53}),
               H("所有者权益（或股东权益）："), I("  实收资本（或股本）", 59), I("  资本公积", 60), I("  减：库存股", 61),
               I("  盈余公积", 62), I("  未分配利润", 63), T("    所有者权益（或股东权益）合计", 64, R(59, 63)),
               T("负债和所有者权益（或股东权益）总计", 65, {54, 64})};
    padToRows(p.right, 34);
    return p;
}

// The 2001 enterprise form (会企01表 of the 企业会计制度) with the line numbers of the chart's
// 归属报表项目2: 减值准备 on its own line under 固定资产净值, 净额 after it, 递延税项 on both sides.
StatementPlan plan02() {
    StatementPlan p{QStringLiteral("资产负债表模板02"), QStringLiteral("资 产 负 债 表"), QStringLiteral("会企01表"),
                    QStringLiteral("负债和所有者权益（或股东权益）"), false, 44, 45, false, {}, {}};
    p.left = {H("流动资产："), I("  货币资金", 1), I("  短期投资", 2), I("  应收票据", 3), I("  应收股利", 4),
              I("  应收利息", 5), I("  应收账款", 6), I("  其他应收款", 7), I("  预付账款", 8), I("  应收补贴款", 9),
              I("  存货", 10), I("  待摊费用", 11), I("  一年内到期的长期债权投资", 12), I("  其他流动资产", 13),
              T("    流动资产合计", 14, R(1, 13)), H("长期投资："), I("  长期股权投资", 16), I("  长期债权投资", 17),
              T("    长期投资合计", 18, {16, 17}), H("固定资产："), I("  固定资产原价", 19), I("  减：累计折旧", 20),
              T("  固定资产净值", 21, {19, -20}), I("  减：固定资产减值准备", 22), T("  固定资产净额", 23, {21, -22}),
              I("  工程物资", 24), I("  在建工程", 25), I("  固定资产清理", 26), T("    固定资产合计", 27, {23, 24, 25, 26}),
              H("无形资产及其他资产："), I("  无形资产", 30), I("  长期待摊费用", 31), I("  其他长期资产", 32),
              T("    无形资产及其他资产合计", 33, {30, 31, 32}), H("递延税项："), I("  递延税款借项", 34),
              T("      资产总计", 35, {14, 18, 27, 33, 34})};
    p.right = {H("流动负债："), I("  短期借款", 36), I("  应付票据", 37), I("  应付账款", 38), I("  预收账款", 39),
               I("  应付工资", 40), I("  应付福利费", 41), I("  应付股利", 42), I("  应交税金", 43), I("  其他应交款", 44),
               I("  其他应付款", 45), I("  预提费用", 46), I("  预计负债", 47), I("  一年内到期的长期负债", 48),
               I("  其他流动负债", 49), T("    流动负债合计", 50, R(36, 49)), H("长期负债："), I("  长期借款", 51),
               I("  应付债券", 52), I("  长期应付款", 53), I("  专项应付款", 54), I("  其他长期负债", 55),
               T("    长期负债合计", 56, R(51, 55)), H("递延税项："), I("  递延税款贷项", 58),
               T("      负债合计", 59, {50, 56, 58}), H("所有者权益（或股东权益）："), I("  实收资本（或股本）", 62),
               I("  资本公积", 65), I("  盈余公积", 66), I("  未分配利润", 68),
               T("    所有者权益（或股东权益）合计", 69, {62, 65, 66, 68}),
               T("负债和所有者权益（或股东权益）总计", 70, {59, 69})};
    // The lists of 37 and 33 rows both grow to 40, which fills rows 5 to 44. If a list outgrows
    // 40, this number, lastLineRow and footerRow have to change together.
    padToRows(p.left, 40);
    padToRows(p.right, 40);
    return p;
}

StatementPlan plan03() {
    // Here the closing balance comes first, in C and G, and the signers in row 37 share one merged
    // cell.
    StatementPlan p{QStringLiteral("资产负债表模板03"), QStringLiteral("资 产 负 债 表"), QStringLiteral("会小企01表"),
                    QStringLiteral("负债和所有者权益"), true, 36, 37, true, {}, {}};
    p.left = {H("流动资产："), I("  货币资金", 1), I("  短期投资", 2), I("  应收票据", 3), I("  应收账款", 4),
              I("  预付账款", 5), I("  应收股利", 6), I("  应收利息", 7), I("  其他应收款", 8), I("  存货", 9),
              I("    其中：原材料", 10), I("    在产品", 11), I("    库存商品", 12), I("    周转材料", 13),
              I("  其他流动资产", 14), T("    流动资产合计", 15, R(1, 9, {14})), H("非流动资产："),
              I("  长期债券投资", 16), I("  长期股权投资", 17), I("  固定资产原价", 18), I("  减：累计折旧", 19),
              T("  固定资产账面价值", 20, {18, -19}), I("  在建工程", 21), I("  工程物资", 22), I("  固定资产清理", 23),
              I("  生产性生物资产", 24), I("  无形资产", 25), I("  开发支出", 26), I("  长期待摊费用", 27),
              I("  其他非流动资产", 28), T("    非流动资产合计", 29, {16, 17, 20, 21, 22, 23, 24, 25, 26, 27, 28}),
              T("      资产合计", 30, {15, 29})};
    p.right = {H("流动负债："), I("  短期借款", 31), I("  应付票据", 32), I("  应付账款", 33), I("  预收账款", 34),
               I("  应付职工薪酬", 35), I("  应交税费", 36), I("  应付利息", 37), I("  应付利润", 38), I("  其他应付款", 39),
               I("  其他流动负债", 40), T("      流动负债合计", 41, R(31, 40)), H("非流动负债："), I("  长期借款", 42),
               I("  长期应付款", 43), I("  递延收益", 44), I("  其他非流动负债", 45), T("    非流动负债合计", 46, R(42, 45)),
               T("      负债合计", 47, {41, 46}), B(), B(), B(), B(), B(), B(), H("所有者权益（或股东权益）："),
               I("  实收资本（或股本）", 48), I("  资本公积", 49), I("  盈余公积", 50), I("  未分配利润", 51),
               T("所有者权益（或股东权益）合计", 52, R(48, 51)), T("负债和所有者权益（或股东权益）总计", 53, {47, 52})};
    return p;
}

StatementPlan plan10() {
    // The lines end in row 35 and the signers stand in row 39, so rows 36 to 38 stay empty but are
    // printed.
    StatementPlan p{QStringLiteral("资产负债表模板10"), QStringLiteral("资 产 负 债 表"), QStringLiteral("会民非01表"),
                    QStringLiteral("负债和净资产"), false, 35, 39, false, {}, {}};
    // R(1, 18) names ten lines this side does not have. totalFormula drops them, and the eight
    // present, in rows 6 to 13, give =SUM(C6:C13). A line added here later with a number from the
    // gap joins the total without a change to its terms.
    p.left = {H("流动资产："), I("  货币资金", 1), I("  短期投资", 2), I("  应收款项", 3), I("  预付账款", 4), I("  存货", 8),
              I("  待摊费用", 9), I("  一年内到期的长期债权投资", 15), I("  其他流动资产", 18),
              T("    流动资产合计", 20, R(1, 18)), B(), H("  长期投资："), I("  长期股权投资", 21), I("  长期债权投资", 24),
              T("  长期投资合计", 30, {21, 24}), H("固定资产："), I("  固定资产原价", 31), I("  减：累计折旧", 32),
              T("  固定资产净值", 33, {31, -32}), I("  在建工程", 34), I("  文物文化资产", 35), I("  固定资产清理", 38),
              T("    固定资产合计", 40, {33, 34, 35, 38}), B(), H("无形资产："), I("  无形资产", 41), B(),
              H("受托代理资产："), I("  受托代理资产", 51), B(), T("    资产总计", 60, {20, 30, 40, 41, 51})};
    // The blank rows are placed by hand so that this side has 31 rows like the left one; padToRows
    // is not called, so a row added on one side needs a counterpart on the other.
    p.right = {H("流动负债："), I("  短期借款", 61), I("  应付款项", 62), I("  应付工资", 63), I("  应交税金", 65),
               I("  预收账款", 66), I("  预提费用", 71), I("  预计负债", 72), I("  一年内到期的长期负债  ", 74),
               I("  其他流动负债", 78), T("    流动负债合计", 80, R(61, 78)), B(), H("长期负债："), I("  长期借款", 81),
               I("  长期应付款", 84), I("  其他长期负债 ", 88), T("    长期负债合计 ", 90, R(81, 88)), B(),
               H("受托代理负债："), I("  受托代理负债", 91), T("    负债合计 ", 100, {80, 90, 91}), B(), B(),
               H("净资产："), I("  非限定性净资产", 101), I("  限定性净资产", 105), T("    净资产合计", 110, {101, 105}),
               B(), B(), B(), T("   负债和净资产总计 ", 120, {100, 110})};
    return p;
}

StatementPlan plan20() {
    StatementPlan p{QStringLiteral("资产负债表模板20"), QStringLiteral("资 产 负 债 表"), QStringLiteral("会政财01表"),
                    QStringLiteral("负债和净资产"), true, 38, 39, false, {}, {}};
    p.left = {I("  货币资金", 2), I("  短期投资", 3), I("  财政应返还额度", 4), I("  应收票据", 5), I("  应收账款净额", 6),
              I("  预付账款", 7), I("  应收股利", 8), I("  应收利息", 9), I("  其他应收款净额", 10), I("  存货", 11),
              I("  待摊费用", 12), T("    流动资产合计", 15, R(2, 12)), I("  长期股权投资", 17), I("  长期债券投资", 18),
              I("  固定资产原值", 19), I("  减：固定资产累计折旧", 20), T("  固定资产净值", 21, {19, -20}),
              I("  工程物资", 22), I("  在建工程", 23), I("  无形资产原值", 24), I("  减：无形资产累计摊销", 25),
              T("  无形资产净值", 26, {24, -25}), I("  研发支出", 27), I("  公共基础设施原值", 28),
              I("  减：公共基础设施累计折旧（摊销）", 29), I("  政府储备物资", 31), I("  文物文化资产", 32),
              I("  保障性住房原值", 33), I("  减：保障性住房累计折旧", 34), I("  长期待摊费用", 36),
              I("  待处理财产损溢", 37),
              T("    非流动资产合计", 39, {17, 18, 21, 22, 23, 26, 27, 28, -29, 31, 32, 33, -34, 36, 37}),
              I("  受托代理资产", 40), T("      资产总计", 41, {15, 39, 40})};
    p.right = {H("流动负债："), I("  短期借款", 43), I("  应交增值税", 44), I("  其他应交税费", 45), I("  应缴财政款", 46),
               I("  应付职工薪酬", 47), I("  应付票据", 48), I("  应付账款", 49), I("  应付政府补贴款", 50),
               I("  应付利息", 51), I("  预收账款", 52), I("  其他应付款", 53), I("  预提费用", 54),
               T("    流动负债合计", 57, R(43, 54)), H("非流动负债："), I("  长期借款", 59), I("  长期应付款", 60),
               I("  预计负债", 61), T("    非流动负债合计", 63, R(59, 61)), I("  受托代理负债", 64),
               T("      负债合计", 65, {57, 63, 64}), H("净资产："), I("  累计盈余", 76), I("  专用基金", 77),
               I("  权益法调整", 78), I("  无偿调拨净资产", 79), I("  本期盈余", 80), T("    净资产合计", 81, R(76, 80)),
               T("负债和净资产总计", 82, {65, 81})};
    padToRows(p.right, 34);
    return p;
}

StatementPlan plan30() {
    // With footerRow 0 no signers are written and the print area ends at row 27.
    StatementPlan p{QStringLiteral("资产负债表模板30"), QStringLiteral("资 产 负 债 表"), QStringLiteral("村会01表"),
                    QStringLiteral("负债和所有者权益"), false, 27, 0, false, {}, {}};
    p.left = {H("流动资产："), I("  货币资金", 1), I("  短期投资", 2), I("  应收款项", 5), I("  生产（劳务）成本", 6),
              I("  存货", 8), T("    流动资产合计", 9, {1, 2, 5, 6, 8}), H("农业资产："), I("  牲畜（禽）资产", 10),
              I("  林木资产", 11), T("    农业资产合计", 15, {10, 11}), H("长期资产："), I("  长期投资", 16),
              H("固定资产："), I("  固定资产原价", 19), I("  减：累计折旧", 20), T("  固定资产净值", 22, {19, -20}),
              I("  固定资产清理", 21), I("  在建工程", 23), T("    固定资产合计", 26, {22, 21, 23}), H("其他资产："),
              I("  无形资产", 27), T("      资产总计", 32, {9, 15, 16, 26, 27})};
    p.right = {H("流动负债："), I("  短期借款", 35), I("  应付款项", 36), I("  应付工资", 37), I("  应付福利费", 38),
               T("    流动负债合计", 41, R(35, 38)), H("长期负债："), I("  长期借款及应付款", 42), I("  一事一议资金", 43),
               I("  专项应付款", 44), T("    长期负债合计", 46, R(42, 44)), T("      负债合计", 49, {41, 46}),
               H("所有者权益："), I("  资本", 50), I("  公积公益金", 51), I("  未分配收益", 52),
               T("    所有者权益合计", 53, R(50, 52)), T("负债和所有者权益总计", 54, {49, 53})};
    padToRows(p.right, 23);
    return p;
}

// An empty string leaves the cell untouched, so the blank rows of a plan stay empty cells rather
// than cells holding empty text.
void text(Worksheet& ws, int r, int c, const QString& s) {
    if (!s.isEmpty()) ws.Cells(r, c).setValue(CellValue::text(s));
}

// "=SUM(C5:C16)+C18-C20": the rows of the lines a total names, consecutive added rows as one
// range. A total that only adds is one SUM over its parts ("=SUM(G20,G27,G29)"): the run
// leaves an unused line of the right side as empty text, which SUM passes over and + does not.
QString totalFormula(const QHash<int, int>& rowOfLine, const std::vector<int>& terms, const QString& column) {
    // Terms whose line is not on this side are left out without an error, which the wide ranges of
    // R rely on. The sign is kept apart from the row, as the map knows only positive line numbers.
    std::vector<std::pair<int, int>> rows;   // row, sign
    for (int t : terms)
        if (rowOfLine.contains(std::abs(t))) rows.push_back({rowOfLine.value(std::abs(t)), t < 0 ? -1 : 1});
    // A single row, or a list with any subtracted line, goes on to the signed form below.
    if (rows.size() > 1 && std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.second > 0; })) {
        QStringList parts;
        for (std::size_t i = 0; i < rows.size();) {
            std::size_t j = i;
            while (j + 1 < rows.size() && rows[j + 1].first == rows[j].first + 1) ++j;
            parts << (j > i ? QStringLiteral("%1%2:%1%3").arg(column).arg(rows[i].first).arg(rows[j].first)
                            : column + QString::number(rows[i].first));
            i = j + 1;
        }
        return QStringLiteral("=SUM(%1)").arg(parts.join(QLatin1Char(',')));
    }
    QString f;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        // Only added rows extend a run; a subtracted row stands alone, so its minus sign never has
        // to cover a range.
        if (rows[i].second > 0)
            while (j + 1 < rows.size() && rows[j + 1].second > 0 && rows[j + 1].first == rows[j].first + 1) ++j;
        const QString sign = rows[i].second < 0 ? QStringLiteral("-") : (f.isEmpty() ? QString() : QStringLiteral("+"));
        // Three or more rows become a SUM, exactly two are written as a plain addition such as
        // C17+C18.
        if (j > i + 1)
            f += sign + QStringLiteral("SUM(%1%2:%1%3)").arg(column).arg(rows[i].first).arg(rows[j].first);
        else if (j == i + 1)
            f += sign + column + QString::number(rows[i].first) + QStringLiteral("+") + column + QString::number(rows[j].first);
        else
            f += sign + column + QString::number(rows[i].first);
        i = j + 1;
    }
    // When none of the terms has a row, the result is =0 instead of a bare equals sign, which is
    // no formula.
    return QStringLiteral("=") + (f.isEmpty() ? QStringLiteral("0") : f);
}

void writeSide(Worksheet& ws, const std::vector<StatementRow>& side, int firstCol, int lastRow) {
    QHash<int, int> rowOfLine;
    for (std::size_t i = 0; i < side.size(); ++i)
        if (side[i].line) rowOfLine.insert(side[i].line, 5 + int(i));
    for (std::size_t i = 0; i < side.size() && 5 + int(i) <= lastRow; ++i) {
        const StatementRow& row = side[i];
        const int r = 5 + int(i);
        text(ws, r, firstCol, row.caption);
        if (row.line) ws.Cells(r, firstCol + 1).setValue(double(row.line));
        if (row.isTotal()) {
            // Both amount columns get the same total, each in its own column letter: C and D on
            // the left, G and H on the right.
            for (int c = firstCol + 2; c <= firstCol + 3; ++c)
                ws.Cells(r, c).setFormula(totalFormula(rowOfLine, row.terms, sheet::columnName(c)));
            ws.Cells(r, firstCol).Font().setBold(true);
        } else if (row.line == 0 && !row.caption.isEmpty()) {
            ws.Cells(r, firstCol).Font().setBold(true);
        }
    }
}

} // namespace

// The plans are built once, on the first call, and never change afterwards, so the returned
// reference stays valid. An unknown suffix throws std::invalid_argument.
const StatementPlan& statementPlan(const QString& suffix) {
    static const QHash<QString, StatementPlan> plans = {
        {QStringLiteral("01"), plan01()}, {QStringLiteral("02"), plan02()}, {QStringLiteral("03"), plan03()},
        {QStringLiteral("10"), plan10()}, {QStringLiteral("20"), plan20()}, {QStringLiteral("30"), plan30()}};
    const auto it = plans.constFind(suffix);
    if (it == plans.constEnd()) throw std::invalid_argument("unknown balance-sheet template");
    return *it;
}

// SmallEnterprise leaves the switch and gets the list at the end, 01, 02 and 03. Each suffix
// returned must be a key in statementPlan.
std::vector<QString> statementSuffixes(int system) {
    switch (common::workbookSystemOrSmallEnterprise(system)) {
    case common::AccountingSystem::NonProfit: return {QStringLiteral("10"), QStringLiteral("03")};
    case common::AccountingSystem::Government: return {QStringLiteral("20")};
    case common::AccountingSystem::VillageCollective: return {QStringLiteral("30"), QStringLiteral("02"), QStringLiteral("03")};
    case common::AccountingSystem::SmallEnterprise: break;
    }
    return {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")};
}

void statementTemplate(Worksheet& ws, const QString& suffix) {
    const StatementPlan& p = statementPlan(suffix);
    const int last = p.lastLineRow;
    // title, form code, unit line
    look::title(ws, p.title, 8);
    text(ws, 2, 8, p.formCode);
    ws.Cells(2, 8).setHorizontalAlignment(xlHAlignRight);
    text(ws, 3, 1, QStringLiteral("编制单位："));
    text(ws, 3, 8, QStringLiteral("单位：元"));
    ws.Cells(3, 8).setHorizontalAlignment(xlHAlignRight);
    // headings
    const QString opening = QStringLiteral("年初余额"), closing = QStringLiteral("期末余额");
    // closingFirst swaps only the headings of C/D and G/H; the total formulas are the same in both
    // columns, so nothing else depends on the order.
    const QStringList heads = {QStringLiteral("资    产"), QStringLiteral("行次"), p.closingFirst ? closing : opening,
                               p.closingFirst ? opening : closing, p.rightHeading, QStringLiteral("行次"),
                               p.closingFirst ? closing : opening, p.closingFirst ? opening : closing};
    for (int c = 1; c <= 8; ++c) text(ws, 4, c, heads[c - 1]);
    const Range head = area(ws, 4, 1, 4, 8);
    head.Font().setBold(true);
    head.setHorizontalAlignment(xlHAlignCenter);
    head.setVerticalAlignment(xlVAlignCenter);
    head.Interior().setColor(kHeadFill);
    // lines
    writeSide(ws, p.left, 1, last);
    writeSide(ws, p.right, 5, last);
    const Range body = area(ws, 5, 1, last, 8);
    body.setVerticalAlignment(xlVAlignCenter);
    for (int c : {2, 6}) {
        area(ws, 5, c, last, c).setNumberFormat(kLineNumber);
        area(ws, 5, c, last, c).setHorizontalAlignment(xlHAlignCenter);
    }
    for (int c : {3, 4, 7, 8}) area(ws, 5, c, last, c).setNumberFormat(kAmount);
    grid(area(ws, 4, 1, last, 8));
    area(ws, 4, 1, last, 8).setRowHeight(18);
    // signers
    if (p.footerRow && p.footerOneCell) {
        const Range f = area(ws, p.footerRow, 1, p.footerRow, 8);
        f.Merge();
        text(ws, p.footerRow, 1, QStringLiteral("      单位负责人：                             财会负责人：                           复核：                                 制表："));
        f.setRowHeight(24);
    } else if (p.footerRow) {
        // the labels the balance-sheet command writes with the names after them
        const std::array<QString, 3> labels = accounting::formSignerTexts(
            {}, common::workbookSystemOrSmallEnterprise(suffix.toInt()));
        // The three labels start in A, D and G. They were asked for without names, with the suffix
        // read as the system number, such as 20 for "20" and 1 for "01".
        text(ws, p.footerRow, 1, labels[0]);
        text(ws, p.footerRow, 4, labels[1]);
        text(ws, p.footerRow, 7, labels[2]);
        area(ws, p.footerRow, 1, p.footerRow, 8).setRowHeight(24);
    }
    // widths and print set-up: one A4 page, landscape
    // the longest captions (减：公共基础设施累计折旧（摊销）, 负债和所有者权益（或股东权益）总计) whole
    const double widths[8] = {36, 6, 16, 16, 38, 6, 16, 16};
    for (int c = 1; c <= 8; ++c) ws.Columns(c).setColumnWidth(widths[c - 1]);
    // The larger of the two rows counts because footerRow may be 0: plan30 prints $A$1:$H$27,
    // plan10 $A$1:$H$39.
    look::onePageA4(ws, xlLandscape, QStringLiteral("$A$1:$H$%1").arg(std::max(last, p.footerRow)));
    ws.setSelection({5, 1, 5, 1}, {5, 1});
}

void zichanfuzhaibiaomuban01(Worksheet& ws) { statementTemplate(ws, QStringLiteral("01")); }
void zichanfuzhaibiaomuban02(Worksheet& ws) { statementTemplate(ws, QStringLiteral("02")); }
void zichanfuzhaibiaomuban03(Worksheet& ws) { statementTemplate(ws, QStringLiteral("03")); }
void zichanfuzhaibiaomuban10(Worksheet& ws) { statementTemplate(ws, QStringLiteral("10")); }
void zichanfuzhaibiaomuban20(Worksheet& ws) { statementTemplate(ws, QStringLiteral("20")); }
void zichanfuzhaibiaomuban30(Worksheet& ws) { statementTemplate(ws, QStringLiteral("30")); }

} // namespace tpl
