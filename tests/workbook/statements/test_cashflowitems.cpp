// Cash-flow items of voucher lines over hand-made voucher blocks: the pattern tables, the
// scan direction and window, the small-line skip, the end of the data, the non-profit
// counter-entry and receivable rules, and the write of column Q into 凭证表.
#include "workbook/statements/cashflowitems.h"

#include "app/core/attach.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"

#include <gtest/gtest.h>

using namespace statements;
using sheet::CellValue;

namespace {

constexpr double E = -1e300;   // an empty amount cell

// One line: month, voucher number, account name, debit, credit; cash by the name.
CashFlowLine ln(int month, const char* voucher, const char* name, double dr, double cr, const char* summary = "") {
    CashFlowLine l;
    l.month = month;
    l.voucher = QString::fromUtf8(voucher);
    l.name = QString::fromUtf8(name);
    l.summary = QString::fromUtf8(summary);
    l.hasCode = true;
    l.cash = l.name == QStringLiteral("库存现金") || l.name == QStringLiteral("银行存款") || l.name == QStringLiteral("其他货币资金");
    if (dr != E) l.debit = common::Amount::of(dr);
    if (cr != E) l.credit = common::Amount::of(cr);
    return l;
}
CashFlowLine blank() { return CashFlowLine(); }

// The items as a list, -1 for a line left as it was.
std::vector<int> flat(const CashFlowItems& items) {
    std::vector<int> out;
    for (const auto& x : items) out.push_back(x ? *x : -1);
    return out;
}
constexpr int _ = -1;

TEST(CashFlowPatterns, OutflowGroupsInOrder) {
    struct Case { const char* name; double debit; int item; };
    const Case cases[] = {
        {"应付职工薪酬", 100, 4}, {"住房公积金", 100, 4},
        {"应交税费-应交增值税", 100, 5},   // by 税费
        {"应缴税费", 100, 5}, {"城建税", 100, 5},
        {"财务费用-利息", 300, 17}, {"财务费用-利息", 200, 6}, {"利息", 150, 6},
        {"借款费用", 201, 17}, {"借款费用", 200, 6},
        {"实收资本", 100, 15}, {"应付账款", 100, 3}, {"原材料", 100, 3},
        {"管理费用", 100, 6}, {"其他应收款", 100, 6},
        {"长期股权投资", 100, 11}, {"固定资产清理", 100, 10}, {"固定资产", 100, 12},
        {"短期借款", 100, 16}, {"应付股利", 100, 18},
        {"工资费用", 100, 4},          // an earlier group wins over 费用
        {"存货跌价费用", 100, 3},      // 存货 before 费用
        {"库存现金", 100, 6}, {"无关科目", 100, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(accounting::outflowItem(QString::fromUtf8(c.name), common::Amount::of(c.debit)), c.item) << c.name << " " << c.debit;
}

TEST(CashFlowPatterns, InflowGroupsInOrder) {
    struct Case { const char* name; int item; };
    const Case cases[] = {
        {"主营业务收入", 1}, {"应收账款", 1}, {"短期投资", 8}, {"投资收益", 9}, {"累计折旧", 10},
        {"短期借款", 14}, {"应付票据", 14}, {"实收资本", 15}, {"营业外收入", 2}, {"管理费用", 2},
        {"银行存款", 6}, {"库存现金", 6}, {"其他货币资金", 6},
        {"库存商品-周转材料", 1},     // group 1 before 周转材料
        {"长期借款-实收资本", 14},    // 长期借款 before 实收资本
        {"应付职工薪酬", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(accounting::inflowItem(QString::fromUtf8(c.name)), c.item) << c.name;
}

TEST(CashFlowPatterns, NonProfitOutflowGroupsInOrder) {
    struct Case { const char* name; double debit; int item; };
    const Case cases[] = {
        {"捐赠支出", 100, 14}, {"应付职工薪酬", 100, 15}, {"住房公积金", 100, 15},
        {"公积金", 100, 19},               // only 住房公积金 is payroll here
        {"利息支出", 600, 52}, {"利息支出", 400, 19}, {"利息", 500, 19}, {"借款费用", 501, 52},
        {"业务活动成本", 100, 16}, {"应付账款", 100, 16}, {"管理费用", 100, 19},
        {"长期投资", 100, 36}, {"固定资产清理", 100, 27}, {"无形资产", 100, 35},
        {"受托代理资产", 100, 39}, {"长期借款", 100, 51},
        {"募款活动费", 100, 55}, {"应交税费", 100, 19}, {"实收资本", 100, 19},
        {"捐赠支出-工资", 100, 14},       // group 1 before payroll
    };
    for (const Case& c : cases)
        EXPECT_EQ(accounting::outflowItemNonProfit(QString::fromUtf8(c.name), common::Amount::of(c.debit)), c.item) << c.name << " " << c.debit;
}

// A name asked again answers by the debit of each asking: the interest groups' threshold
// splits one name's answers, in whichever order the debits come.
TEST(CashFlowPatterns, RepeatedNamesAnswerByEachDebit) {
    struct Case { const char* name; double debit; int item, nonProfitItem; };
    const Case cases[] = {
        {"财务费用-利息支出", 200.01, 17, 19}, {"财务费用-利息支出", 200, 6, 19}, {"财务费用-利息支出", 500.01, 17, 52},
        {"财务费用-利息支出", 199, 6, 19},    {"财务费用-利息支出", 500, 17, 19}, {"财务费用-利息支出", 900, 17, 52},
        {"财务费用-利息支出", -5, 6, 19},     {"财务费用-利息支出", 201, 17, 19},
    };
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            const QString name = QString::fromUtf8(c.name);
            const common::Amount debit = common::Amount::of(c.debit);
            EXPECT_EQ(accounting::outflowItem(name, debit), c.item) << c.debit;
            EXPECT_EQ(accounting::outflowItemNonProfit(name, debit), c.nonProfitItem) << c.debit;
        }
}

struct Scenario {
    const char* what;
    std::vector<CashFlowLine> lines;
    std::vector<int> items;
};

void check(const std::vector<Scenario>& cases, CashFlowItems (*mark)(const std::vector<CashFlowLine>&)) {
    for (const Scenario& s : cases) EXPECT_EQ(flat(mark(s.lines)), s.items) << s.what;
}

TEST(CashFlowItems, Scenarios) {
    check({
        {"薪酬 found backward", {ln(1, "1", "应付职工薪酬", 1000, E), ln(1, "1", "银行存款", E, 1000)}, {_, 4}},
        {"费用 found forward", {ln(1, "1", "库存现金", E, 500), ln(1, "1", "管理费用", 500, E)}, {6, _}},
        {"interest 300", {ln(1, "1", "财务费用-利息", 300, E), ln(1, "1", "银行存款", E, 300)}, {_, 17}},
        {"interest 150", {ln(1, "1", "财务费用-利息", 150, E), ln(1, "1", "银行存款", E, 150)}, {_, 6}},
        {"bank to cash", {ln(1, "1", "库存现金", 1000, E), ln(1, "1", "银行存款", E, 1000)}, {6, 6}},
        {"small line passed over",
         {ln(1, "1", "应付账款", 990, E), ln(1, "1", "财务费用", 10, E), ln(1, "1", "银行存款", E, 1000)}, {_, _, 3}},
        {"last line of a voucher in scan order never passed over",
         {ln(1, "1", "应付账款", 100, E), ln(1, "1", "库存商品", E, 100), ln(1, "2", "财务费用", 10, E),
          ln(1, "2", "银行存款", E, 1000)},
         {_, _, _, 6}},
        {"window crosses into the next voucher",
         {ln(1, "1", "银行存款", E, 100), ln(1, "1", "短期借款", E, 100), ln(1, "2", "管理费用", 100, E)}, {6, _, _}},
        {"both amounts filled, and a cash amount of 0.00",
         {ln(1, "1", "管理费用", 100, E), ln(1, "1", "银行存款", 5, 5), ln(1, "1", "库存现金", E, 0.004)}, {_, _, _}},
        {"existing item kept", [] { auto l = ln(1, "1", "银行存款", E, 100); l.hasItem = true;
                                    return std::vector{ln(1, "1", "管理费用", 100, E), l}; }(), {_, _}},
        {"end of data gives 2 and ends the inflow pass",
         {ln(1, "1", "主营业务收入", E, 50), ln(1, "2", "银行存款", 100, E), ln(1, "2", "库存现金", 50, E), blank()},
         {_, 2, _, _}},
        {"inflow in the last row starting its voucher",
         {ln(1, "1", "主营业务收入", E, 100), ln(1, "2", "银行存款", 100, E)}, {_, _}},
        {"outflow in the last row scans backward",
         {ln(1, "1", "管理费用", 100, E), ln(1, "2", "银行存款", E, 100)}, {_, 6}},
        {"rows below the first empty date: counter-entry, never classified",
         {ln(1, "1", "银行存款", E, 100), ln(1, "1", "短期借款", E, 100), ln(0, "1", "管理费用", 100, E),
          ln(0, "", "银行存款", E, 100)},
         {6, _, _, _}},
        {"same number in another month is another voucher",
         {ln(1, "1", "主营业务收入", E, 100), ln(2, "1", "银行存款", 100, E), ln(2, "1", "短期借款", E, 100)}, {_, 14, _}},
    }, markCashFlowItems);
}

// A cash line, `gap` lines that are no counter-entry, then the counter-entry: the window
// takes the 200th row and no further, in either direction.
TEST(CashFlowItems, WindowEdges) {
    for (int gap : {199, 200}) {
        std::vector<CashFlowLine> forward{ln(1, "1", "银行存款", E, 100)};
        for (int k = 0; k < gap; ++k) forward.push_back(ln(1, "1", "短期借款", E, 1));
        forward.push_back(ln(1, "1", "管理费用", 100, E));
        EXPECT_EQ(flat(markCashFlowItems(forward))[0], gap == 199 ? 6 : _) << "forward " << gap;

        std::vector<CashFlowLine> backward{ln(1, "1", "管理费用", 100, E)};
        for (int k = 0; k < gap; ++k) backward.push_back(ln(1, "1", "短期借款", E, 1));
        backward.push_back(ln(1, "1", "银行存款", E, 100));
        EXPECT_EQ(flat(markCashFlowItems(backward)).back(), gap == 199 ? 6 : _) << "backward " << gap;
    }
}

TEST(CashFlowItemsNonProfit, Scenarios) {
    check({
        {"red ink", {ln(1, "1", "应付账款", E, 100), ln(1, "1", "银行存款", E, -100)}, {_, 16}},
        {"red ink of another size is no counter-entry", {ln(1, "1", "应付账款", E, 90), ln(1, "1", "银行存款", E, -100)}, {_, _}},
        {"会员费 on a receivable", {ln(1, "1", "应收账款", E, 500, "收会员费"), ln(1, "1", "银行存款", 500, E)}, {_, 2}},
        {"donation by summary", {ln(1, "1", "其他应付款", E, 500, "收到捐款"), ln(1, "1", "银行存款", 500, E)}, {_, 1}},
        {"预收账款 with 服务", {ln(1, "1", "预收账款", E, 500, "预收服务款"), ln(1, "1", "银行存款", 500, E)}, {_, 3}},
        {"预收账款 without", {ln(1, "1", "预收账款", E, 500, "预收款"), ln(1, "1", "银行存款", 500, E)}, {_, 4}},
        {"receivable raised with a service income",
         {ln(1, "1", "应收账款", 800, E), ln(1, "1", "提供服务收入", E, 800), ln(2, "1", "应收账款", E, 800, "收回"),
          ln(2, "1", "银行存款", 800, E)},
         {_, _, _, 3}},
        {"receivable raised with a government grant",
         {ln(1, "1", "应收账款", 800, E), ln(1, "1", "政府补助收入", E, 800), ln(2, "1", "应收账款", E, 800, "收回"),
          ln(2, "1", "银行存款", 800, E)},
         {_, _, _, 5}},
        {"the latest debit without income looks further back",
         {ln(1, "1", "应收账款", 800, E), ln(1, "1", "政府补助收入", E, 800), ln(1, "2", "应收账款", 300, E),
          ln(1, "2", "库存商品", E, 300), ln(2, "1", "应收账款", E, 800, "收回"), ln(2, "1", "银行存款", 800, E)},
         {_, _, _, _, _, 5}},
        {"another receivable's debit does not count",
         {ln(1, "1", "应收票据", 800, E), ln(1, "1", "提供服务收入", E, 800), ln(2, "1", "应收账款", E, 800, "收回"),
          ln(2, "1", "银行存款", 800, E)},
         {_, _, _, 0}},
        {"income naming none of the five gives 0",
         {ln(1, "1", "应收账款", 800, E), ln(1, "1", "其他收入", E, 800), ln(2, "1", "应收账款", E, 800, "收回"),
          ln(2, "1", "银行存款", 800, E)},
         {_, _, _, 0}},
        {"interest 600", {ln(1, "1", "利息支出", 600, E), ln(1, "1", "银行存款", E, 600)}, {_, 52}},
        {"interest 400", {ln(1, "1", "利息支出", 400, E), ln(1, "1", "银行存款", E, 400)}, {_, 19}},
        {"募款活动费", {ln(1, "1", "募款活动费", 100, E), ln(1, "1", "银行存款", E, 100)}, {_, 55}},
        {"bank to cash", {ln(1, "1", "库存现金", 1000, E), ln(1, "1", "银行存款", E, 1000)}, {19, 19}},
        {"end of data gives 8",
         {ln(1, "1", "主营业务收入", E, 50), ln(1, "2", "银行存款", 100, E), ln(1, "2", "库存现金", 50, E), blank()},
         {_, 8, _, _}},
    }, markCashFlowItemsNonProfit);
}

TEST(CashFlowItemsNonProfit, InflowGroupsInOrder) {
    struct Case { const char* name; const char* summary; int item; };
    const Case cases[] = {
        {"捐赠收入", "", 1}, {"会费收入", "", 2}, {"提供服务收入", "", 3}, {"政府补助收入", "", 5},
        {"其他收入", "", 8}, {"投资收益", "", 26}, {"长期投资", "", 25}, {"固定资产", "", 27},
        {"短期借款", "", 45}, {"实收资本", "", 30}, {"其他应付款", "", 8},
        {"商品销售收入", "", 4}, {"存货", "会费", 2}, {"库存商品", "服务费", 3}, {"库存商品", "", 4},
        {"应付账款", "", 8},
        {"会费收入", "捐赠", 1},         // the summary's donation wins over the name's fee
        {"服务收入", "会员费", 2},
    };
    for (const Case& c : cases) {
        const auto items = markCashFlowItemsNonProfit({ln(1, "1", c.name, E, 100, c.summary), ln(1, "1", "银行存款", 100, E)});
        EXPECT_EQ(flat(items), (std::vector<int>{_, c.item})) << c.name << " / " << c.summary;
    }
}

// The write into 凭证表 of a workbook made here.
class CashFlowColumn : public ::testing::Test {
protected:
    void SetUp() override {
        wb = app::spreadsheetApplication().Add();
        v = wb->addSheet(layout::kVoucherSheet);
    }
    void TearDown() override {
        sheet::Application& a = app::spreadsheetApplication();
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
    }
    void line(int r, int y, int m, const CellValue& number, const char* code, const char* name, double dr, double cr) {
        v->Cells(r, 1).setDate(vb::DateSerial(y, m, 1));
        v->Cells(r, 2).setValue(number);
        v->Cells(r, 4).setValue(CellValue::text(QString::fromUtf8(code)));
        v->Cells(r, 5).setValue(CellValue::text(QString::fromUtf8(name)));
        if (dr != E) v->Cells(r, 6).setValue(dr);
        if (cr != E) v->Cells(r, 7).setValue(cr);
    }
    sheet::Workbook* wb = nullptr;
    sheet::Worksheet* v = nullptr;
};

TEST_F(CashFlowColumn, CashCodes) {
    struct Case { const char* code; bool cash; };
    for (const Case c : {Case{"1001", true}, Case{"1002", true}, Case{"100201", true}, Case{"1012", true},
                         Case{"1101", false}, Case{"1121", false}}) {
        v->Cells(3, 17).setValue(CellValue());
        line(3, 2025, 1, CellValue::number(1), "6602", "管理费用", 100, E);
        line(4, 2025, 1, CellValue::number(1), c.code, "某科目", E, 100);
        const CashFlowRun run = markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise);
        ASSERT_TRUE(run.ok) << run.message.toStdString();
        EXPECT_EQ(v->Cells(4, 17).Value().isNumber(), c.cash) << c.code;
        v->Cells(4, 17).setValue(CellValue());
    }
}

// Codes stored as numbers are read by the first four characters they show, as texts are.
TEST_F(CashFlowColumn, CashCodesStoredAsNumbers) {
    struct Case { double code; bool cash; };
    for (const Case c : {Case{1001, true}, Case{100201, true}, Case{1012, true}, Case{101299, true}, Case{101200000000000, true},
                         Case{7, true}, Case{1013, false}, Case{10130, false}, Case{112101, false},
                         Case{999999999999999, false}}) {
        v->Cells(3, 17).setValue(CellValue());
        line(3, 2025, 1, CellValue::number(1), "6602", "管理费用", 100, E);
        line(4, 2025, 1, CellValue::number(1), "", "某科目", E, 100);
        v->Cells(4, 4).setValue(c.code);
        const CashFlowRun run = markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise);
        ASSERT_TRUE(run.ok) << run.message.toStdString();
        EXPECT_EQ(v->Cells(4, 17).Value().isNumber(), c.cash) << c.code;
        v->Cells(4, 17).setValue(CellValue());
    }
    // a number that is no account's code (a fraction, a negative) stops the run naming its cell,
    // by the one rule of a line's code
    for (double code : {12.5, -1001.0}) {
        v->Cells(4, 4).setValue(code);
        const CashFlowRun run = markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise);
        EXPECT_FALSE(run.ok) << code;
        EXPECT_TRUE(run.message.contains(QStringLiteral("D4"))) << run.message.toStdString();
    }
}

// A number and a text that read alike are two vouchers: the bank line is then the first of its
// own voucher and looks forward, to 短期借款 of the next month (14); as the last line of one
// voucher with the line above it looks back, to 主营业务收入 (1). Numbers are one voucher when
// they show alike, though they differ; an empty cell and an empty text are both no number.
TEST_F(CashFlowColumn, VoucherNumbersOfTwoTypes) {
    struct Case { CellValue first, rest; int item; };
    const Case cases[] = {
        {CellValue::number(1), CellValue::text(QStringLiteral("1")), 14},
        {CellValue::text(QStringLiteral("1")), CellValue::number(1), 14},
        {CellValue::text(QStringLiteral("1")), CellValue::text(QStringLiteral("1")), 1},
        {CellValue::number(1), CellValue::number(1), 1},
        {CellValue::number(1), CellValue::number(2), 14},
        {CellValue::number(1), CellValue::number(1.0000000000000002), 1},
        {CellValue::number(1e15), CellValue::number(1e15 + 2), 1},
        {CellValue::number(999999999999998), CellValue::number(999999999999999), 14},
        {CellValue::number(2.5), CellValue::number(2.5000000000000004), 1},
        {CellValue(), CellValue::text(QString()), 1},
        {CellValue::text(QString()), CellValue::number(0), 14},
    };
    for (const Case& c : cases) {
        line(3, 2025, 3, c.first, "6001", "主营业务收入", E, 100);
        line(4, 2025, 3, c.rest, "1002", "银行存款", 100, E);
        line(5, 2025, 4, c.rest, "2001", "短期借款", E, 100);
        v->Cells(4, 17).setValue(CellValue());
        ASSERT_TRUE(markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise).ok);
        EXPECT_EQ(v->Cells(4, 17).Value().asNumber(), c.item) << c.first.asText().toStdString() << "/" << c.rest.asText().toStdString();
    }
}

TEST_F(CashFlowColumn, WritesOnlyTheCellsItSets) {
    line(3, 2025, 1, CellValue::number(1), "6602", "管理费用", 100, E);
    line(4, 2025, 1, CellValue::number(1), "1002", "银行存款", E, 100);
    line(5, 2025, 1, CellValue::number(2), "6602", "管理费用", 100, E);
    line(6, 2025, 1, CellValue::number(2), "1001", "库存现金", E, 100);
    line(7, 2025, 1, CellValue::number(3), "6602", "管理费用", 100, E);
    line(8, 2025, 1, CellValue::number(3), "1001", "库存现金", E, 100);
    v->Cells(3, 17).setFormula(QStringLiteral("=1+1"));
    v->Cells(6, 17).setFormula(QStringLiteral("=2+1"));
    v->Cells(8, 17).setValue(9.0);
    const CashFlowRun run = markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise);
    ASSERT_TRUE(run.ok) << run.message.toStdString();
    EXPECT_EQ(run.written, 1);
    EXPECT_EQ(v->Cells(4, 17).Value().asNumber(), 6);
    EXPECT_EQ(v->Cells(3, 17).Formula(), QStringLiteral("=1+1"));
    EXPECT_EQ(v->Cells(6, 17).Formula(), QStringLiteral("=2+1"));
    EXPECT_EQ(v->Cells(8, 17).Value().asNumber(), 9);
    EXPECT_TRUE(app::spreadsheetApplication().EnableEvents);
}

// The year is not compared: the same number in the same month of two years is one voucher,
// so the bank line is not the first of its voucher and looks back.
TEST_F(CashFlowColumn, OneVoucherNumberInTwoYears) {
    line(3, 2024, 3, CellValue::number(1), "6001", "主营业务收入", E, 100);
    line(4, 2025, 3, CellValue::number(1), "1002", "银行存款", 100, E);
    line(5, 2025, 4, CellValue::number(1), "2001", "短期借款", E, 100);
    ASSERT_TRUE(markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise).ok);
    EXPECT_EQ(v->Cells(4, 17).Value().asNumber(), 1);
}

TEST_F(CashFlowColumn, BadCellsAndProtectionLeaveQ) {
    struct Case { int row, column; CellValue value; const char* cell; };
    const Case cases[] = {
        {3, 1, CellValue::text(QStringLiteral("二月三十日")), "A3"},
        {4, 4, CellValue::text(QStringLiteral("ab01")), "D4"},
        {4, 7, CellValue::text(QStringLiteral("一百")), "G4"},
    };
    for (const Case& c : cases) {
        line(3, 2025, 1, CellValue::number(1), "6602", "管理费用", 100, E);
        line(4, 2025, 1, CellValue::number(1), "1002", "银行存款", E, 100);
        v->Cells(c.row, c.column).setValue(c.value);
        const CashFlowRun run = markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise);
        EXPECT_FALSE(run.ok) << c.cell;
        EXPECT_TRUE(run.message.contains(QString::fromUtf8(c.cell))) << run.message.toStdString();
        EXPECT_TRUE(v->Cells(4, 17).Value().isEmpty()) << c.cell;
    }
    line(3, 2025, 1, CellValue::number(1), "6602", "管理费用", 100, E);
    line(4, 2025, 1, CellValue::number(1), "1002", "银行存款", E, 100);
    v->Protect();
    const CashFlowRun run = markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise);
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.message.contains(QStringLiteral("保护")));
    EXPECT_TRUE(v->Cells(4, 17).Value().isEmpty());
    v->Unprotect();
    EXPECT_EQ(markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise).written, 1);
}

// A long table is read in parts side by side: a voucher across the parts' border stays one
// voucher, a new voucher at the border stays new, and of two bad cells the upper one is named.
// 140,000 rows make two parts, the second from row 70003 on.
TEST_F(CashFlowColumn, LongTableReadInParts) {
    constexpr int kRows = 140000, kBorder = 70003;
    struct Case { int firstPair; int item; };
    // Each voucher is 主营业务收入 and a bank line, which looks back to it (1); at the border:
    // pairs from row 4 put one voucher on 70002 and 70003, whose bank line, the last of its
    // voucher, looks back (1), not forward to 短期借款 of the next (14); pairs from row 3 put a
    // voucher of a bank line and 短期借款 at 70003, first of its own voucher, looking forward
    // (14), not back as it would in the voucher above (1).
    for (const Case c : {Case{4, 1}, Case{3, 14}}) {
        sheet::Block b(kRows, 7);
        auto put = [&](int r, double number, const char* code, const char* name, double dr, double cr) {
            const int i = r - 2;
            b(i, 1) = CellValue::number(vb::DateSerial(2025, 1, 1));
            b(i, 2) = CellValue::number(number);
            b(i, 4) = CellValue::text(QString::fromUtf8(code));
            b(i, 5) = CellValue::text(QString::fromUtf8(name));
            if (dr != E) b(i, 6) = CellValue::number(dr);
            if (cr != E) b(i, 7) = CellValue::number(cr);
        };
        // (pairs from row 4 have a line of their own above and below: the table is as long)
        if (c.firstPair == 4) {
            put(3, 0, "6602", "管理费用", 100, E);
            put(kRows + 2, 0, "6602", "管理费用", 100, E);
        }
        for (int r = c.firstPair, n = 1; r + 1 <= kRows + 2; r += 2, ++n) {
            if (c.firstPair == 4 && r == kBorder + 1) {
                put(r, n, "2001", "短期借款", E, 100);
                put(r + 1, n, "1002", "银行存款", 100, E);
            } else if (c.firstPair == 3 && r == kBorder) {
                put(r, n, "1002", "银行存款", 100, E);
                put(r + 1, n, "2001", "短期借款", E, 100);
            } else {
                put(r, n, "6001", "主营业务收入", E, 300);
                put(r + 1, n, "1002", "银行存款", 100, E);
            }
        }
        // two empty rows above the border: the second part's lines move up behind the first's
        for (int i : {9, 10})
            for (int col = 1; col <= 7; ++col) b(i, col) = CellValue();
        v->Cells(3, 17).Resize(kRows, 1).setValues(sheet::Block(kRows, 1));
        v->Cells(3, 1).Resize(kRows, 7).setValues(b);
        const CashFlowRun run = markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise);
        ASSERT_TRUE(run.ok) << run.message.toStdString();
        EXPECT_EQ(v->Cells(kBorder, 17).Value().asNumber(), c.item) << c.firstPair;
        // the same voucher away from the border, and the last
        EXPECT_EQ(v->Cells(c.firstPair + 1001, 17).Value().asNumber(), 1);
        EXPECT_EQ(v->Cells(c.firstPair == 4 ? kRows + 1 : kRows + 2, 17).Value().asNumber(), 1);
    }
    v->Cells(3, 17).Resize(kRows, 1).setValues(sheet::Block(kRows, 1));
    v->Cells(100000, 4).setValue(CellValue::text(QStringLiteral("ab01")));
    CashFlowRun run = markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise);
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.message.contains(QStringLiteral("D100000"))) << run.message.toStdString();
    v->Cells(50, 7).setValue(CellValue::text(QStringLiteral("一百")));
    run = markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise);
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.message.contains(QStringLiteral("G50"))) << run.message.toStdString();
    EXPECT_TRUE(v->Cells(4, 17).Value().isEmpty());
}

// The items go into column Q a stretch of rows at a time (262,144 rows from the first marked
// one): every bank line of a long table gets its item, on both sides of a stretch's end and
// past a run of rows without one, and no other cell of the column is written.
TEST_F(CashFlowColumn, LongTableWrittenInStretches) {
    constexpr int kRows = 300000, kQuiet = 150000;
    sheet::Block b(kRows, 7);
    for (int i = 1; i + 1 <= kRows; i += 2) {
        // pairs of 主营业务收入 and a bank line, which looks back to it (1); none around kQuiet
        const bool quiet = i >= kQuiet && i < kQuiet + 2000;
        for (int k : {0, 1}) {
            b(i + k, 1) = CellValue::number(vb::DateSerial(2025, 1, 1));
            b(i + k, 2) = CellValue::number(i);
            b(i + k, 4) = CellValue::text(QString::fromUtf8(k == 0 ? "6001" : quiet ? "1122" : "1002"));
            b(i + k, 5) = CellValue::text(QString::fromUtf8(k == 0 ? "主营业务收入" : quiet ? "应收账款" : "银行存款"));
            b(i + k, k == 0 ? 7 : 6) = CellValue::number(100);
        }
    }
    v->Cells(3, 1).Resize(kRows, 7).setValues(b);
    const CashFlowRun run = markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise);
    ASSERT_TRUE(run.ok) << run.message.toStdString();
    EXPECT_EQ(run.written, kRows / 2 - 1000);
    const sheet::Block q = v->Cells(3, 17).Resize(kRows, 1).Values();
    int wrong = 0, first = 0;
    for (int i = 1; i <= kRows; ++i) {
        const bool bank = i % 2 == 0 && !(i - 1 >= kQuiet && i - 1 < kQuiet + 2000);
        const bool ok = bank ? q(i, 1).isNumber() && q(i, 1).asNumber() == 1 : q(i, 1).isEmpty();
        if (!ok && !wrong++) first = i + 2;
    }
    EXPECT_EQ(wrong, 0) << "first at row " << first;
}

TEST_F(CashFlowColumn, MissingVoucherSheet) {
    v->setName(QStringLiteral("凭证"));
    const CashFlowRun run = markCashFlowColumn(*wb, CashFlowKind::NonProfit);
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.message.contains(QStringLiteral("凭证表")));
}

} // namespace
