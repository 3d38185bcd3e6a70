/*
 * Draws the financial statements on a printer from layouts worked out in centimetres. Builders
 * turn the caption tables into layouts, which are made once and shared by later prints.
 * printStatement then draws heading, rules, captions and amounts, taking the amounts as ready
 * texts from the page's cells. The link between the two is position: printed row r shows cell row
 * r - 1. The printer's font and size are shared state, so helpers that change the size put it
 * back, and size 10 is assumed in between.
 */
#include "database/statements/statementprint.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace dbstatements {

namespace {

const QString kSong = QStringLiteral("宋体");
const QString kArial = QStringLiteral("Arial");
// The amounts are drawn in this font, and the fixed widths in amountTextWidth are applied to it;
// another font here would move the right edge of the figures.
const QString kNarrow = QStringLiteral("Arial Narrow");

// One printed row across both halves of the sheet. The array index plus 1 is the printed row and
// the index itself is the cell row, so inserting or removing an entry also shifts which amounts
// are read. An empty string prints nothing.
struct BalanceRow {
    const char* leftCaption;
    const char* leftLine;
    const char* rightCaption;
    const char* rightLine;
};

// A row of the single-sided statements. Leading blanks in `line` are part of the alignment, as
// these numbers are printed without further padding.
struct CaptionRow {
    const char* caption;
    const char* line;
};

// The printed captions and line numbers are the print's own, blanks included; they differ in
// places from the pages' grids.
const BalanceRow kBalanceSheetA[] = {
    {"           资      产", "行次", "    负债和所有者权益", "行次"},  // 1
    {"流动资产：", "", "流动负债：", ""},  // 2
    {"  货币资金", "1", " 短期借款", "31"},  // 3
    {"  短期投资", "2", " 应付票据", "32"},  // 4
    {"  应收票据", "3", " 应付账款", "33"},  // 5
    {"  应收账款", "4", " 预收账款", "34"},  // 6
    {"  预付账款", "5", " 应付职工薪酬", "35"},  // 7
    {"  应收股利", "6", " 应交税费", "36"},  // 8
    {"  应收利息", "7", " 应付利息", "37"},  // 9
    {"  其他应收款", "8", " 应付利润", "38"},  // 10
    {"  存货", "9", " 其他应付款", "39"},  // 11
    {"    其中：原材料", "10", " 其他流动负债", "40"},  // 12
    {"    在产品", "11", " 流动负债合计", "41"},  // 13
    {"    库存商品", "12", "非流动负债：", ""},  // 14
    {"    周转材料", "13", " 长期借款", "42"},  // 15
    {"  其他流动资产", "14", " 长期应付款", "43"},  // 16
    {"    流动资产合计", "15", " 递延收益", "44"},  // 17
    {"非流动资产：", "", " 其他非流动负债", "45"},  // 18
    {"  长期债券投资", "16", " 非流动负债合计", "46"},  // 19
    {"  长期股权投资", "17", " 负债合计", "47"},  // 20
    {"  固定资产原价", "18", "", ""},  // 21
    {"  减：累计折旧", "19", "", ""},  // 22
    {"  固定资产账面价值", "20", "", ""},  // 23
    {"  在建工程", "21", "", ""},  // 24
    {"  工程物资", "22", "", ""},  // 25
    {"  固定资产清理", "23", "", ""},  // 26
    {"  生产性生物资产", "24", "所有者权益：", ""},  // 27
    {"  无形资产", "25", " 实收资本(或股本)", "48"},  // 28
    {"  开发支出", "26", " 资本公积", "49"},  // 29
    {"  长期待摊费用", "27", " 盈余公积", "50"},  // 30
    {"  其他非流动资产", "28", " 未分配利润", "51"},  // 31
    {"    非流动资产合计", "29", "   所有者权益合计", "52"},  // 32
    {"      资产合计", "30", "负债和所有者权益总计", "53"},  // 33
};
// The line numbers skip values (4 is followed by 8), so amounts are matched by row and not by
// number. The two rows in 8 pt are picked by row number in balanceSheet; moving them means
// changing smallLeft and smallRight too.
const BalanceRow kBalanceSheetB[] = {
    {"           资      产", "行次", "    负债和净资产", "行次"},  // 1
    {"流动资产：", "", "流动负债：", ""},  // 2
    {"  货币资金", "1", "  短期借款", "61"},  // 3
    {"  短期投资", "2", "  应付款项", "62"},  // 4
    {"  应收款项", "3", "  应付工资", "63"},  // 5
    {"  预付账款", "4", "  应交税金", "65"},  // 6
    {"  存货", "8", "  预收账款", "66"},  // 7
    {"  待摊费用", "9", "  预提费用", "71"},  // 8
    {"  一年内到期的长期债权投资", "15", "  预计负债", "72"},  // 9 8 pt
    {"  其他流动资产", "18", "  一年内到期的长期负债", "74"},  // 10 8 pt
    {"    流动资产合计", "20", "  其他流动负债", "78"},  // 11
    {"", "", "    流动负债合计", "80"},  // 12
    {"  长期投资：", "", "", ""},  // 13
    {"  长期股权投资", "21", "长期负债：", ""},  // 14
    {"  长期债权投资", "24", "  长期借款", "81"},  // 15
    {"  长期投资合计", "30", "  长期应付款", "84"},  // 16
    {"固定资产：", "", "  其他长期负债 ", "88"},  // 17
    {"  固定资产原价", "31", "    长期负债合计 ", "90"},  // 18
    {"  减：累计折旧", "32", "", ""},  // 19
    {"  固定资产净值", "33", "受托代理负债：", ""},  // 20
    {"  在建工程", "34", "  受托代理负债", "91"},  // 21
    {"  文物文化资产", "35", "    负债合计 ", "100"},  // 22
    {"  固定资产清理", "38", "", ""},  // 23
    {"    固定资产合计", "40", "", ""},  // 24
    {"", "", "净资产：", ""},  // 25
    {"无形资产：", "", "  非限定性净资产", "101"},  // 26
    {"  无形资产", "41", "  限定性净资产", "105"},  // 27
    {"", "", "    净资产合计", "110"},  // 28
    {"受托代理资产：", "", "", ""},  // 29
    {"  受托代理资产", "51", "", ""},  // 30
    {"", "", "", ""},  // 31
    {"    资产总计", "60", "   负债和净资产总计 ", "120"},  // 32
};
const CaptionRow kCashFlowA[] = {
    {"                         项  目", "行次"},  // 1
    {"一、经营活动产生的现金流量： ", ""},  // 2
    {"  销售产成品、商品、提供劳务收到的现金 ", " 1"},  // 3
    {"  收到其他与经营活动有关的现金 ", " 2"},  // 4
    {"  购买原材料、商品、接受劳务支付的现金 ", " 3"},  // 5
    {"  支付的职工薪酬 ", " 4"},  // 6
    {"  支付的税费 ", " 5"},  // 7
    {"  支付其他与经营活动有关的现金 ", " 6"},  // 8
    {"     经营活动产生的现金流量净额 ", " 7"},  // 9
    {"二、投资活动产生的现金流量： ", ""},  // 10
    {"  收回短期投资、长期债券投资和长期股权投资收到的现金 ", " 8"},  // 11
    {"  取得投资收益收到的现金 ", " 9"},  // 12
    {"  处置固定资产、无形资产和其他非流动资产收回的现金", " 10"},  // 13
    {"  短期投资、长期债券投资和长期股权投资支付的现金 ", " 11"},  // 14
    {"  购建固定资产、无形资产和其他非流动资产支付的现金 ", " 12"},  // 15
    {"     投资活动产生的现金流量净额 ", " 13"},  // 16
    {"三、筹资活动产生的现金流量： ", ""},  // 17
    {"  取得借款收到的现金 ", " 14"},  // 18
    {"  吸收投资者投资收到的现金 ", " 15"},  // 19
    {"  偿还借款本金支付的现金 ", " 16"},  // 20
    {"  偿还借款利息支付的现金 ", " 17"},  // 21
    {"  分配利润支付的现金 ", " 18"},  // 22
    {"  筹资活动产生的现金流量净额 ", " 19"},  // 23
    {"四、现金净增加额 ", " 20"},  // 24
    {"加：期初现金余额 ", " 21"},  // 25
    {"五、期末现金余额 ", " 22"},  // 26
};
// These numbers carry no leading blank, unlike those of the table above, and cashFlow starts them
// further right to make up for it.
const CaptionRow kCashFlowB[] = {
    {"                         项  目", "行次"},  // 1
    {"一、业务活动产生的现金流量：", ""},  // 2
    {"    接受捐赠收到的现金", "1"},  // 3
    {"    收取会费收到的现金", "2"},  // 4
    {"    提供服务收到的现金", "3"},  // 5
    {"    销售商品收到的现金", "4"},  // 6
    {"    政府补助收到的现金", "5"},  // 7
    {"    收到的其他与业务活动有关的现金", "8"},  // 8
    {"          现金流入小计", "13"},  // 9
    {"    提供捐赠或者资助支付的现金", "14"},  // 10
    {"    支付给员工以及为员工支付的现金", "15"},  // 11
    {"    购买商品、接受服务支付的现金", "16"},  // 12
    {"    支付的其他与业务活动有关的现金", "19"},  // 13
    {"          现金流出小计", "23"},  // 14
    {"    业务活动产生的现金流量净额", "24"},  // 15
    {"二、投资活动产生的现金流量：", ""},  // 16
    {"    收回投资所收到的现金", "25"},  // 17
    {"    取得投资收益所收到的现金", "26"},  // 18
    {"    处置固定资产和无形资产所收回的现金", "27"},  // 19
    {"    收到的其他与投资活动有关的现金", "30"},  // 20
    {"          现金流入小计", "34"},  // 21
    {"    购建固定资产和无形资产所支付的现金", "35"},  // 22
    {"    对外投资所支付的现金", "36"},  // 23
    {"    支付的其他与投资活动有关的现金", "39"},  // 24
    {"          现金流出小计", "43"},  // 25
    {"    投资活动产生的现金流量净额", "44"},  // 26
    {"三、筹资活动产生的现金流量：", ""},  // 27
    {"    借款所收到的现金", "45"},  // 28
    {"    收到的其他与筹资活动有关的现金", "48"},  // 29
    {"          现金流入小计", "50"},  // 30
    {"    偿还借款所支付的现金", "51"},  // 31
    {"    偿还利息所支付的现金", "52"},  // 32
    {"    支付的其他与筹资活动有关的现金", "55"},  // 33
    {"          现金流出小计", "58"},  // 34
    {"    筹资活动产生的现金流量净额", "59"},  // 35
    {"四、汇率变动对现金的影响额", "60"},  // 36
    {"五、现金及现金等价物净增加额", "61"},  // 37
};
// No heading row is included, because the two activity layouts have a different number of them.
// 一、收入 is thus printed on row 3 of the first layout and on row 2 of the second.
const CaptionRow kActivityLines[] = {
    {"一、收    入", ""},  // 1
    {"其中：捐赠收入", "  1"},  // 2
    {"      会费收入", "  2"},  // 3
    {"      提供服务收入", "  3"},  // 4
    {"      商品销售收入", "  4"},  // 5
    {"      政府补助收入", "  5"},  // 6
    {"      投资收益", "  6"},  // 7
    {"      其他收入", "  9"},  // 8
    {"                收入合计", " 11"},  // 9
    {"二、费  用", ""},  // 10
    {"（一）业务活动成本", " 12"},  // 11
    {"其中：人员费用", " 13"},  // 12
    {"      日常费用", " 14"},  // 13
    {"      固定资产折旧", " 15"},  // 14
    {"      税费", " 16"},  // 15
    {"（二）管理费用", " 21"},  // 16
    {"（三）筹资费用", " 24"},  // 17
    {"（四）其他费用", " 28"},  // 18
    {"                费用合计", " 35"},  // 19
    {"三、限定性净资产转为非限定性净资产", " 40"},  // 20
    {"四、净资产变动额（若为减少以“-”号填列）", " 45"},  // 21
};
// No line numbers are stored: incomeStatement counts them from the position, so an added caption
// renumbers all that follow it.
const char* const kIncomeLines[] = {
    "一、营业收入 ",  // 1
    "    减：营业成本 ",  // 2
    "    税金及附加 ",  // 3
    "    其中：消费税 ",  // 4
    "      城市维护建设税",  // 5
    "      资源税 ",  // 6
    "      土地增值税 ",  // 7
    "      城镇土地使用税",  // 8
    "      房产税 车船税 印花税",  // 9
    "      教育费附加 矿产资源补偿费 排污费 ",  // 10
    "    销售费用 ",  // 11
    "      其中：商品维修费 ",  // 12
    "           广告费和业务宣传费 ",  // 13
    "    管理费用 ",  // 14
    "      其中：开办费 ",  // 15
    "           业务招待费 ",  // 16
    "           研究费用 ",  // 17
    "    财务费用 ",  // 18
    "      其中：利息费用（收入以“-”号填列） ",  // 19
    "      加：投资收益（损失以“-”号填列） ",  // 20
    "二、营业利润（亏损以“-”号填列） ",  // 21
    "    加：营业外收入 ",  // 22
    "    其中：政府补助 ",  // 23
    "    减：营业外支出 ",  // 24
    "    其中：坏账损失 ",  // 25
    "          无法收回的长期债券投资损失 ",  // 26
    "          无法收回的长期股权投资损失 ",  // 27
    "          自然灾害等不可抗力因素造成的损失 ",  // 28
    "          税收滞纳金 ",  // 29
    "三、利润总额（亏损总额以“-”号填列） ",  // 30
    "    减：所得税费用 ",  // 31
    "四、净利润（净亏损以“-”号填列）",  // 32
};

// Takes the array itself, so the length comes from its type. A pointer does not compile here,
// which is why the builders pass the named tables and not their `rows` pointer.
template <class T, std::size_t N>
constexpr int count(const T (&)[N]) {
    return int(N);
}

// Line numbers of the balance sheets and the income statement: three characters, right-aligned.
QString threeWide(const QString& number) { return number.isEmpty() ? number : number.rightJustified(3, QLatin1Char(' ')); }

// Rows count from 1, and x is measured from the layout's left margin, which is added only when
// drawing.
PrintCell cell(double x, int row, const QString& text, double size = 10) { return PrintCell{x, printTextLine(row), text, size}; }

PrintTextRun run(const QString& font, std::vector<PrintCell> cells) { return PrintTextRun{font, std::move(cells)}; }

// gridColumn says which cell column is read; rightRule is the x of the rule the amounts end at,
// and should be one of the layout's vertical rules, since the room to the left is found from them.
PrintAmountColumn amountColumn(int gridColumn, double rightRule, const QString& headingFont, std::vector<PrintCell> headings) {
    return PrintAmountColumn{gridColumn, rightRule, run(headingFont, std::move(headings))};
}

// The default top is one row height below kPrintTableTop, exactly where printStatement draws the
// first horizontal line, so the corners meet.
std::vector<PrintRule> rulesAt(std::initializer_list<double> xs, double top = kPrintTableTop + kPrintRowHeight) {
    std::vector<PrintRule> out;
    for (double x : xs) out.push_back(PrintRule{x, top});
    return out;
}

// The heading block: the title at y 2.0, the form code at 2.6, the unit line, the period and
// 金额单位 at 3.2.
void setHeading(StatementPrintLayout& l, const QString& title, const QString& formCode, double titleX, double formCodeX,
                double periodX, double amountUnitX) {
    l.title = title;
    l.formCode = formCode;
    // The leading blanks belong to the printed title only: "  利润表" with 会小企02表 gives the document
    // name "利润表 会小企02表".
    l.documentName = title.trimmed() + QLatin1Char(' ') + formCode;
    l.titleX = titleX;
    l.formCodeX = formCodeX;
    l.periodX = periodX;
    l.amountUnitX = amountUnitX;
}

// The four-column portrait table of the cash-flow statements, the income statement and the
// second activity layout.
void setFourColumnRules(StatementPrintLayout& l) {
    // Captions take 0 to 9.6 and line numbers end at 10.7; the two amount columns are 3.2 cm wide
    // each, ending at 13.9 and 17.1.
    l.verticalRules = rulesAt({0, 9.6, 10.7, 13.9, 17.1});
    l.ruleRight = 17.1;
}

// The amount columns of the income statement and the second activity layout; five blanks
// before 本月金额 (six on the cash-flow statements), the month heading in every period mode.
std::vector<PrintAmountColumn> incomeAmountColumns() {
    return {
        amountColumn(3, 13.9, kArial, {cell(10.7, 1, QStringLiteral("     本月金额"))}),
        amountColumn(4, 17.1, kArial, {cell(13.9, 1, QStringLiteral("     本年累计金额"))}),
    };
}

StatementPrintLayout balanceSheet(bool nonProfit) {
    const BalanceRow* rows = nonProfit ? kBalanceSheetB : kBalanceSheetA;
    StatementPrintLayout l;
    setHeading(l, QStringLiteral("  资产负债表"), nonProfit ? QStringLiteral("会民非01表") : QStringLiteral("会小企01表"), 7, 15.8, 7.2, 15.5);
    l.rows = nonProfit ? count(kBalanceSheetB) : count(kBalanceSheetA);
    // The right half repeats the left one moved by 8.8: 3.6, 4.4 and 6.6 become 12.4, 13.2 and
    // 15.4. Captions, line numbers and amount columns below use the same positions and have to
    // move with them.
    l.verticalRules = rulesAt({0, 3.6, 4.4, 6.6, 8.8, 12.4, 13.2, 15.4, 17.6});
    l.ruleRight = 17.6;
    // the two long captions of the non-profit sheet are printed smaller
    const int smallLeft = nonProfit ? 9 : 0, smallRight = nonProfit ? 10 : 0;
    PrintTextRun leftCaptions{kArial, {}}, leftLines{kArial, {}}, rightCaptions{kArial, {}}, rightLines{kArial, {}};
    for (int r = 1; r <= l.rows; ++r) {
        const BalanceRow& b = rows[r - 1];
        const QString leftLine = QString::fromUtf8(b.leftLine), rightLine = QString::fromUtf8(b.rightLine);
        leftCaptions.cells.push_back(cell(0, r, QString::fromUtf8(b.leftCaption), r == smallLeft ? 8 : 10));
        // Row 1 holds the heading 行次, which padding would push right by a blank. A number such as
        // "1" becomes "  1", so one and two digits line up on the right.
        leftLines.cells.push_back(cell(3.6, r, r == 1 ? leftLine : threeWide(leftLine)));
        rightCaptions.cells.push_back(cell(8.8, r, QString::fromUtf8(b.rightCaption), r == smallRight ? 8 : 10));
        rightLines.cells.push_back(cell(12.4, r, r == 1 ? rightLine : threeWide(rightLine)));
    }
    l.texts = {leftCaptions, leftLines, rightCaptions, rightLines};
    // Row 1 is the heading and row 2 the first group captions, neither of which has an amount.
    l.firstAmountRow = 3;
    l.lastAmountRow = l.rows;
    // The two forms name their columns in opposite order, closing first or opening first, while
    // the cell columns read are the same. The cells must therefore already hold the order of their
    // form.
    const QString a = nonProfit ? QStringLiteral("    年初数") : QStringLiteral("  期末余额");
    const QString b = nonProfit ? QStringLiteral("    期末数") : QStringLiteral("  年初余额");
    l.amounts = {
        amountColumn(3, 6.6, kArial, {cell(4.4, 1, a)}),
        amountColumn(4, 8.8, kArial, {cell(6.6, 1, b)}),
        amountColumn(7, 15.4, kArial, {cell(13.2, 1, a)}),
        amountColumn(8, 17.6, kArial, {cell(15.4, 1, b)}),
    };
    return l;
}

StatementPrintLayout cashFlow(bool nonProfit) {
    const CaptionRow* rows = nonProfit ? kCashFlowB : kCashFlowA;
    StatementPrintLayout l;
    setHeading(l, QStringLiteral(" 现金流量表"), nonProfit ? QStringLiteral("会民非03表") : QStringLiteral("会小企03表"), 7, 15.3, 7.2, 15);
    l.rows = nonProfit ? count(kCashFlowB) : count(kCashFlowA);
    setFourColumnRules(l);
    // The small-enterprise numbers begin with a blank and start at 9.8; the non-profit ones have
    // none and start 0.16 cm further right.
    const double lineX = nonProfit ? 9.96 : 9.8;
    PrintTextRun captions{kSong, {}}, lines{kSong, {}};
    for (int r = 1; r <= l.rows; ++r) {
        captions.cells.push_back(cell(0, r, QString::fromUtf8(rows[r - 1].caption)));
        lines.cells.push_back(cell(lineX, r, QString::fromUtf8(rows[r - 1].line)));
    }
    l.texts = {captions, lines};
    l.firstAmountRow = 3;
    l.lastAmountRow = l.rows;
    // the month heading stands also over quarter figures
    l.amounts = {
        amountColumn(3, 13.9, kSong, {cell(10.7, 1, QStringLiteral("      本月金额"))}),
        amountColumn(4, 17.1, kArial, {cell(13.9, 1, QStringLiteral("     本年累计金额"))}),
    };
    return l;
}

// Used by the income and activity statements; the cash-flow tables bring their heading as their
// own first row.
const QString kItemHeading = QStringLiteral("                    项  目");

StatementPrintLayout incomeStatement() {
    StatementPrintLayout l;
    setHeading(l, QStringLiteral("  利润表"), QStringLiteral("会小企02表"), 7, 15.3, 7.2, 15);
    l.rows = 1 + count(kIncomeLines);
    setFourColumnRules(l);
    PrintTextRun captions{kSong, {cell(0, 1, kItemHeading)}}, lines{kArial, {cell(9.8, 1, QStringLiteral("行次"))}};
    // The heading takes row 1, so caption k goes on row 1 + k: the first is line "  1" on row 2,
    // the last is line " 32" on row 33.
    for (int k = 1; k <= count(kIncomeLines); ++k) {
        captions.cells.push_back(cell(0, 1 + k, QString::fromUtf8(kIncomeLines[k - 1])));
        lines.cells.push_back(cell(9.8, 1 + k, threeWide(QString::number(k))));
    }
    l.texts = {captions, lines};
    // Unlike the other statements, the first caption already has an amount, so reading starts
    // right below the heading.
    l.firstAmountRow = 2;
    l.lastAmountRow = l.rows;
    l.amounts = incomeAmountColumns();
    return l;
}

// The first form is landscape with six amount columns and two header rows, 23 rows in all; the
// second is portrait with two amount columns and one header row, 22 in all. Captions and line
// numbers are common to both.
StatementPrintLayout activityStatement(bool first) {
    StatementPrintLayout l;
    const int headerRows = first ? 2 : 1;
    l.rows = headerRows + count(kActivityLines);
    PrintTextRun captions{kSong, {}}, lines{kArial, {}};
    if (first) {
        setHeading(l, QStringLiteral(" 业务活动表"), QStringLiteral("会民非02表"), 11, 23, 11, 22.7);
        l.orientation = print::Orientation::Landscape;
        l.left = 1.8;
        // the rules between 非限定性, 限定性 and 合计 stand below the group headings
        const double low = kPrintTableTop + 2 * kPrintRowHeight;
        // The rules starting at `low` begin on the second horizontal line, which leaves the upper
        // header row undivided over each group of three columns.
        l.verticalRules = {{0, 3.8}, {7.3, 3.8}, {8.2, 3.8}, {11.0, low}, {13.8, low},
                           {16.6, 3.8}, {19.4, low}, {22.2, low}, {25.0, 3.8}};
        l.ruleRight = 25;
        // The second horizontal line starts at 8.2 instead of 0, so it does not cut through the
        // item and line-number headings.
        l.shortRule = std::make_pair(2, 8.2);
        // the item and line-number headings span both header rows
        captions.cells.push_back(PrintCell{0, printTextLine(1) + 0.3, kItemHeading});
        lines.cells.push_back(PrintCell{7.4, printTextLine(1) + 0.3, QStringLiteral("行次")});
    } else {
        setHeading(l, QStringLiteral(" 业务活动表"), QStringLiteral("会民非02表"), 7, 15.3, 7.2, 15);
        setFourColumnRules(l);
        captions.cells.push_back(cell(0, 1, kItemHeading));
        lines.cells.push_back(cell(9.8, 1, QStringLiteral("行次")));
    }
    const double lineX = first ? 7.5 : 9.8;
    for (int k = 1; k <= count(kActivityLines); ++k) {
        captions.cells.push_back(cell(0, headerRows + k, QString::fromUtf8(kActivityLines[k - 1].caption)));
        const QString number = QString::fromUtf8(kActivityLines[k - 1].line);
        if (!number.isEmpty()) lines.cells.push_back(cell(lineX, headerRows + k, number));
    }
    l.texts = {captions, lines};
    // the second layout reads no amounts on 一、收入
    l.firstAmountRow = 3;
    l.lastAmountRow = l.rows;
    if (first) {
        const QString unrestricted = QStringLiteral("非限定性"), restricted = QStringLiteral("限定性"), total = QStringLiteral("合计");
        // Each group heading is carried by the first column of its group although it stands over
        // the middle one; a heading's x is free of the column that owns it.
        l.amounts = {
            amountColumn(3, 11.0, kSong, {cell(11.6, 1, QStringLiteral("本月金额")), cell(8.8, 2, unrestricted)}),
            amountColumn(4, 13.8, kSong, {cell(11.8, 2, restricted)}),
            amountColumn(5, 16.6, kSong, {cell(14.8, 2, total)}),
            amountColumn(6, 19.4, kSong, {cell(19.6, 1, QStringLiteral("本年累计金额")), cell(17.2, 2, unrestricted)}),
            amountColumn(7, 22.2, kSong, {cell(20.2, 2, restricted)}),
            amountColumn(8, 25.0, kSong, {cell(23.2, 2, total)}),
        };
    } else {
        l.amounts = incomeAmountColumns();
    }
    return l;
}

double twips(double cm) { return cm * kPrintTwipsPerCm; }

// Both coordinates are set for each text, so nothing depends on where the previous output left the
// printer.
void printAt(print::Printer& p, double xTwips, double yCm, const QString& text) {
    p.setCurrentX(xTwips);
    p.setCurrentY(twips(yCm));
    p.printText(text);
}

// Expects size 10 on entry and returns to it after each cell of another size. The run's font stays
// set, so the caller chooses the next one itself.
void printRun(print::Printer& p, const StatementPrintLayout& l, const PrintTextRun& run) {
    p.setFontName(run.font);
    for (const PrintCell& c : run.cells) {
        if (c.text.isEmpty()) continue;
        if (c.size != 10) p.setFontSize(c.size);
        printAt(p, twips(l.left + c.x), c.y, c.text);
        if (c.size != 10) p.setFontSize(10);
    }
}

// Row and column count from 0. A grid that is too short gives empty texts, which the caller skips,
// so the place stays blank on paper.
QString cellText(const CellTable& cells, int row, int column) {
    if (row < 0 || row >= int(cells.size())) return QString();
    const QStringList& r = cells[std::size_t(row)];
    return column >= 0 && column < r.size() ? r[column] : QString();
}

} // namespace

// The array is indexed by the enum value, so its order must follow StatementPrint. The layouts are
// built on the first call and live until the program ends, which keeps the returned reference
// valid.
const StatementPrintLayout& statementPrintLayout(StatementPrint kind) {
    static const StatementPrintLayout layouts[] = {
        balanceSheet(false), balanceSheet(true), cashFlow(false), cashFlow(true),
        incomeStatement(), activityStatement(true), activityStatement(false),
    };
    return layouts[int(kind)];
}

// Only the length is looked at, assuming two decimals and thousands commas. "0.00" has 4
// characters, three digits and a point: 3 x 0.158333 + 0.086111 = 0.561111, the first entry.
std::optional<double> amountTextWidth(int characters) {
    // 0.158333 cm per digit or minus sign, 0.086111 cm per comma or decimal point
    static const double widths[] = {0.561111111, 0.719444444, 0.877777778, 1.036111111, 1.122222222, 1.280555556,
                                    1.438888889, 1.597222222, 1.683333333, 1.841666667, 2, 0, 2.244444444};
    // The 0 entry merely keeps the index in step for length 15, which is turned away here together
    // with lengths outside 4 to 16.
    if (characters < 4 || characters > 16 || characters == 15) return std::nullopt;
    return widths[characters - 4];
}

// "1,234.50" has 8 characters and starts 1.122222222 cm left of the edge. The measured fallback
// uses the printer's current font and size, so both must be set before the call.
double amountTextX(const print::Printer& printer, const QString& text, double edgeTwips) {
    if (const std::optional<double> w = amountTextWidth(int(text.size()))) return edgeTwips - twips(*w);
    // lengths the table has no width for end on the same edge by their measured width
    return edgeTwips - printer.textWidth(text);
}

double amountEdgeTwips(const StatementPrintLayout& l, const PrintAmountColumn& c) {
    return std::round(twips(l.left + c.rightRule - 0.1));
}

namespace {

// Where an amount of the column may begin: just right of the rule on its left.
double amountRoomLeftTwips(const StatementPrintLayout& l, const PrintAmountColumn& c) {
    // Takes the nearest rule left of the column's own. For the balance-sheet column ending at 6.6
    // that is 4.4, so figures may begin at 4.5 and have 2.0 cm of room.
    double x = 0;
    for (const PrintRule& r : l.verticalRules)
        if (r.x < c.rightRule) x = std::max(x, r.x);
    return twips(l.left + x + 0.1);
}

// An amount wider than its column (ten figures and more in the narrow columns) is drawn
// smaller to fit, never across the rule on its left into the line number.
void printAmount(print::Printer& p, const QString& text, double left, double edge, double y) {
    const double x = amountTextX(p, text, edge);
    if (x >= left) {
        printAt(p, x, y, text);
        return;
    }
    const double size = p.fontSize();
    // The size shrinks by room over needed width. A 16-character amount needs about 2.24 cm; with
    // 2.0 cm of room, size 10 becomes about 8.9.
    p.setFontSize(size * (edge - left) / (edge - x));
    // The fixed widths no longer hold at the reduced size, so the text is measured again to end on
    // the same edge.
    printAt(p, edge - p.textWidth(text), y, text);
    p.setFontSize(size);
}

// The unit line and the period on the heading's line: the period keeps its place while the
// unit ends before it; a longer unit moves it right, as far as 金额单位 allows, and what
// still does not fit makes the unit's type smaller, so that neither is drawn over the other.
void printUnitAndPeriod(print::Printer& p, const StatementPrintLayout& l, const QString& unitLine, const QString& period,
                        double y) {
    // Widths are measured in the font and size set by the caller, so these must be the ones the
    // two texts are to be printed in.
    const double gap = twips(0.3), left = twips(l.left), amountUnit = twips(l.left + l.amountUnitX);
    const double unitWidth = p.textWidth(unitLine), periodWidth = p.textWidth(period);
    // With the period at 7.2, 金额单位 at 15.5 and a period 3 cm wide, a 9 cm unit moves the period to
    // 9.3. A 13 cm unit asks for 13.3 but is held at 15.5 - 0.3 - 3 = 12.2.
    double periodX = std::max(twips(l.left + l.periodX), left + unitWidth + gap);
    // The outer max comes last, so a period too wide for the space still does not start left of
    // its designed place.
    periodX = std::max(std::min(periodX, amountUnit - gap - periodWidth), twips(l.left + l.periodX));
    const double room = periodX - gap - left;
    if (unitWidth <= room) {
        printAt(p, left, y, unitLine);
    } else {
        const double size = p.fontSize();
        // In the 13 cm case the room is 11.9, so size 10 becomes about 9.2. The floor of 0.05
        // keeps an extremely long unit from bringing the size down to nearly nothing.
        p.setFontSize(size * std::max(0.05, room / unitWidth));
        printAt(p, left, y, unitLine);
        p.setFontSize(size);
    }
    printAt(p, periodX, y, period);
}

} // namespace

// The cell texts are printed as they come, without number formatting, so the caller supplies them
// already formatted. The call produces one complete document.
void printStatement(print::Printer& p, StatementPrint kind, const CellTable& cells, const QString& periodCaption,
                    const QString& unitName) {
    const StatementPrintLayout& l = statementPrintLayout(kind);
    // orientation and scale before the first output, the title block included
    p.setOrientation(l.orientation);
    p.setScaleTwips();
    p.setFontName(kSong);
    p.setFontSize(14);
    printAt(p, twips(l.left + l.titleX), 2.0, l.title);
    // Back to 10 after the title; the unit line is measured at this size, and printRun and
    // printAmount build on it.
    p.setFontSize(10);
    printAt(p, twips(l.left + l.formCodeX), 2.6, l.formCode);
    printUnitAndPeriod(p, l, QStringLiteral("编制单位： ") + unitName, periodCaption, 3.2);
    printAt(p, twips(l.left + l.amountUnitX), 3.2, QStringLiteral("金额单位：元"));

    p.setFontName(kArial);
    p.setFontSize(10);
    const double bottom = l.tableBottom();
    // A line runs from the current position to the point given, so the start is set first. Each
    // rule has its own top, and all end at the same bottom.
    for (const PrintRule& r : l.verticalRules) {
        p.setCurrentX(twips(l.left + r.x));
        p.setCurrentY(twips(r.top));
        p.line(twips(l.left + r.x), twips(bottom));
    }
    // Row r gets the line on its upper edge, so the bottom of the table is the line of row rows +
    // 1, drawn at the end.
    auto horizontal = [&](int row, double from) {
        const double y = twips(kPrintTableTop + row * kPrintRowHeight);
        p.setCurrentX(twips(l.left + from));
        p.setCurrentY(y);
        p.line(twips(l.left + l.ruleRight), y);
    };
    // Only the row named by shortRule starts further right; without one, each line begins at the
    // left margin.
    for (int r = 1; r <= l.rows; ++r) horizontal(r, l.shortRule && l.shortRule->first == r ? l.shortRule->second : 0);

    for (const PrintTextRun& run : l.texts) printRun(p, l, run);

    for (const PrintAmountColumn& c : l.amounts) {
        printRun(p, l, c.headings);
        // The headings leave their own font set, so the amount font is chosen anew for each
        // column.
        p.setFontName(kNarrow);
        const double edge = amountEdgeTwips(l, c), left = amountRoomLeftTwips(l, c);
        for (int r = l.firstAmountRow; r <= l.lastAmountRow; ++r) {
            // Printed rows count from 1 and cell rows from 0: on the small-enterprise balance
            // sheet, 货币资金 on row 3 takes its closing balance from cell row 2, column 3.
            const QString t = cellText(cells, r - 1, c.gridColumn);
            if (t.isEmpty()) continue;
            printAmount(p, t, left, edge, printTextLine(r));
        }
        p.setFontName(kArial);
    }

    p.setFontName(kArial);
    // Closes the table below the last row; a 33-row sheet thus has 34 horizontal lines.
    horizontal(l.rows + 1, 0);
    // Ends the document, so all output has to come before it.
    p.endDoc();
}

} // namespace dbstatements
