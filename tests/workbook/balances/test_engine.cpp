// The account balance engine as a function: a workbook in, the whole report out. Keys,
// roll-up, carry-forward, cross-year totals, rounding, empty rows, result accounts, and every
// stop (bad opening, bad voucher cell, repeated code, the row bound).

#include "book.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "workbook/balances/engine.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/chartentry.h"

#include <gtest/gtest.h>
#include <map>

using namespace zt::test;
using balances::BalanceReport;
using rep::report;

namespace {

class EngineTest : public BalanceTest {};

BalanceReport run(const Book& b) { return balances::computeAccountBalances(*b.wb, b.request); }

// 1001 cash, 1002 bank with 100201, 2202 payables, 3103 profit (line 30).
Book standardBook() {
    Book b;
    b.accounts({{QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), 1000},
                {QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 5000},
                {QStringLiteral("100201"), QStringLiteral("工商银行"), QStringLiteral("借"), 5000},
                {QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 6000}});
    b.profitAccount();
    return b;
}

// The result account of standardBook.
BalanceReport withProfit(BalanceReport r) {
    r.result.profitCode = QStringLiteral("3103");
    r.result.unrestrictedLines = {30, 0, 0, 0};
    return r;
}

const QString kCash = QStringLiteral("库存现金"), kBank = QStringLiteral("银行存款"), kIcbc = QStringLiteral("工商银行"),
              kPayables = QStringLiteral("应付账款");
const QString kDr = QStringLiteral("借"), kCr = QStringLiteral("贷");

} // namespace

TEST_F(EngineTest, EmptyChartGivesNoRowsAZeroTotalAndTheResultAccountNotice) {
    Book b;
    BalanceReport expected = report({}, {});
    expected.notices << QStringLiteral("异常提示，在科目设置表中未找到 【本年利润】 科目，建议先增加此科目再运行其他计算过程，否则可能造成报表计算结果不准确。");
    EXPECT_EQ(run(b), expected);
    EXPECT_TRUE(answers.messages().isEmpty());   // the engine shows nothing itself
}

TEST_F(EngineTest, CarryForwardMonthAndYearColumnsRollUpAndClose) {
    Book b = standardBook();
    b.voucher(2023, 3, 5, "100201", 200, 0).voucher(2023, 3, 5, "2202", 0, 200);   // earlier year, same month
    b.voucher(2024, 1, 9, "1001", 50, 0).voucher(2024, 1, 9, "100201", 0, 50);
    b.voucher(2024, 3, 2, "100201", 300, 0).voucher(2024, 3, 2, "2202", 0, 300);
    b.voucher(2024, 4, 1, "1001", 999, 0).voucher(2024, 4, 1, "2202", 0, 999);     // after the period
    // opening, period, year to date, closing on the row's side; 3103 has nothing: no row;
    // the total adds the level-1 rows only
    EXPECT_EQ(run(b), withProfit(report({{QStringLiteral(" 1001"), kCash, 1, kDr, {1000, 0, 0, 0, 50, 0, 1050, 0}},
                                         {QStringLiteral(" 1002"), kBank, 1, kDr, {5200, 0, 300, 0, 300, 50, 5450, 0}},
                                         {QStringLiteral(" 100201"), kIcbc, 2, kDr, {5200, 0, 300, 0, 300, 50, 5450, 0}},
                                         {QStringLiteral(" 2202"), kPayables, 1, kCr, {0, 6200, 0, 300, 0, 300, 0, 6500}}},
                                        {6200, 6200, 300, 300, 350, 350, 6500, 6500})));
}

TEST_F(EngineTest, CrossYearTotalsRunFromTheFirstVoucher) {
    Book b = standardBook();
    b.voucher(2023, 6, 1, "100201", 200, 0).voucher(2023, 6, 1, "2202", 0, 200);
    b.voucher(2024, 2, 1, "100201", 10, 0).voucher(2024, 2, 1, "2202", 0, 10);
    b.request.crossYear = true;
    // opening still at 1 January 2024; year columns from 2023 on; closing from the loaded opening
    EXPECT_EQ(run(b), withProfit(report({{QStringLiteral(" 1001"), kCash, 1, kDr, {1000, 0, 0, 0, 0, 0, 1000, 0}},
                                         {QStringLiteral(" 1002"), kBank, 1, kDr, {5200, 0, 0, 0, 210, 0, 5210, 0}},
                                         {QStringLiteral(" 100201"), kIcbc, 2, kDr, {5200, 0, 0, 0, 210, 0, 5210, 0}},
                                         {QStringLiteral(" 2202"), kPayables, 1, kCr, {0, 6200, 0, 0, 0, 210, 0, 6210}}},
                                        {6200, 6200, 0, 0, 210, 210, 6210, 6210})));
}

TEST_F(EngineTest, OpeningAndClosingSidesFollowTheBalanceDirection) {
    Book b;
    b.accounts({{QStringLiteral("1221"), QStringLiteral("其他应收款"), kDr, 100, 300},
                {QStringLiteral("2241"), QStringLiteral("其他应付款"), QString(), 50, 20}});   // empty direction: credit side
    b.profitAccount();
    b.voucher(2024, 3, 1, "1221", 0, 40);
    EXPECT_EQ(run(b), withProfit(report({{QStringLiteral(" 1221"), QStringLiteral("其他应收款"), 1, kDr, {-200, 0, 0, 40, 0, 40, -240, 0}},
                                         {QStringLiteral(" 2241"), QStringLiteral("其他应付款"), 1, QString(), {0, -30, 0, 0, 0, 0, 0, -30}}},
                                        {-200, -30, 0, 40, 0, 40, -240, -30})));
}

TEST_F(EngineTest, CodesOfOtherLengthsHaveNoLevelAndStayOutOfTheTotals) {
    Book b;
    b.accounts({{QStringLiteral("101"), QStringLiteral("三位科目"), kDr, 70},
                {QStringLiteral("10101"), QStringLiteral("五位科目"), kDr, 30},
                {QStringLiteral("1001"), kCash, kDr, 5}});
    b.profitAccount();
    EXPECT_EQ(run(b), withProfit(report({{QStringLiteral(" 101"), QStringLiteral("三位科目"), 0, kDr, {70, 0, 0, 0, 0, 0, 70, 0}},
                                         {QStringLiteral(" 10101"), QStringLiteral("五位科目"), 0, kDr, {30, 0, 0, 0, 0, 0, 30, 0}},
                                         {QStringLiteral(" 1001"), kCash, 1, kDr, {5, 0, 0, 0, 0, 0, 5, 0}}},
                                        {5, 0, 0, 0, 0, 0, 5, 0})));
}

// Vouchers out of date order: every line of the period counts wherever it stands; amounts are
// rounded half to even before they are summed.
TEST_F(EngineTest, LinesCountWhereverTheyStandRoundedBeforeTheyAreSummed) {
    Book b = standardBook();
    b.voucher(2024, 3, 9, "1001", 10, 0);
    b.voucher(2024, 5, 1, "1001", 1000, 0);   // after the period: left out, the pass goes on
    b.voucher(2024, 3, 1, "1001", 20, 0);
    b.voucher(2023, 12, 1, "1001", 5, 0);      // an earlier year after lines of the report year
    b.voucher(2024, 1, 1, "1001", 1, 0);
    b.voucher(2024, 3, 1, "1002", 10.125, 0).voucher(2024, 3, 1, "1002", 10.375, 0);   // 10.12 + 10.38
    b.voucher(2024, 3, 1, "1002", 0.1, 0).voucher(2024, 3, 1, "1002", 0.2, 0);         // no drift
    EXPECT_EQ(run(b), withProfit(report({{QStringLiteral(" 1001"), kCash, 1, kDr, {1005, 0, 30, 0, 31, 0, 1036, 0}},
                                         {QStringLiteral(" 1002"), kBank, 1, kDr, {5000, 0, 20.8, 0, 20.8, 0, 5020.8, 0}},
                                         {QStringLiteral(" 100201"), kIcbc, 2, kDr, {5000, 0, 0, 0, 0, 0, 5000, 0}},
                                         {QStringLiteral(" 2202"), kPayables, 1, kCr, {0, 6000, 0, 0, 0, 0, 0, 6000}}},
                                        {6005, 6000, 50.8, 0, 51.8, 0, 6056.8, 6000})));
}

// Both opening columns read formatted amounts as numbers.
TEST_F(EngineTest, FormattedOpeningAmountsAreReadWhole) {
    Book b;
    b.account({QStringLiteral("2202"), kPayables, kCr});
    b.account({QStringLiteral("1001"), kCash, kDr});
    b.chartCell(3, 17, txt(QStringLiteral("1,000.00")));
    b.chartCell(4, 16, txt(QStringLiteral("2,500.50")));
    b.profitAccount();
    EXPECT_EQ(run(b), withProfit(report({{QStringLiteral(" 2202"), kPayables, 1, kCr, {0, 1000, 0, 0, 0, 0, 0, 1000}},
                                         {QStringLiteral(" 1001"), kCash, 1, kDr, {2500.5, 0, 0, 0, 0, 0, 2500.5, 0}}},
                                        {2500.5, 1000, 0, 0, 0, 0, 2500.5, 1000})));
}

TEST_F(EngineTest, KeepEmptyRowsKeepsAccountsWithoutAmounts) {
    Book b = standardBook();
    const BalanceReport without = run(b);
    EXPECT_EQ(without.rows.size(), 4u);
    b.request.keepEmpty = true;
    BalanceReport expected = without;
    rep::Row profit{QStringLiteral(" 3103"), QStringLiteral("本年利润"), 1, kCr, {}, 30};
    expected.rows.push_back(rep::row(profit));
    EXPECT_EQ(run(b), expected);
}

// Structure 4-3-2-2-2-2: a nine-digit code adds to its 9-, 7- and 4-digit prefixes.
TEST_F(EngineTest, StructureWithAThreeDigitLevel) {
    Book b(QStringLiteral("432222"));
    b.accounts({{QStringLiteral("1122"), QStringLiteral("应收账款")},
                {QStringLiteral("1122001"), QStringLiteral("甲公司")},
                {QStringLiteral("112200101"), QStringLiteral("甲公司一部")}});
    b.profitAccount();
    b.voucher(2024, 3, 1, "112200101", 75, 0);
    b.voucher(2024, 3, 1, "11220019", 5, 0);   // a length outside the structure adds to the next shorter one
    EXPECT_EQ(run(b), withProfit(report({{QStringLiteral(" 1122"), QStringLiteral("应收账款"), 1, kDr, {0, 0, 80, 0, 80, 0, 80, 0}},
                                         {QStringLiteral(" 1122001"), QStringLiteral("甲公司"), 2, kDr, {0, 0, 80, 0, 80, 0, 80, 0}},
                                         {QStringLiteral(" 112200101"), QStringLiteral("甲公司一部"), 3, kDr, {0, 0, 75, 0, 75, 0, 75, 0}}},
                                        {0, 0, 80, 0, 80, 0, 80, 0})));
}

// A bad opening ends the command with the engine's own wording, naming the cell and the
// account; nothing else is reported. An opening beyond the limit of a voucher amount is one,
// as the lines it stands for would be.
TEST_F(EngineTest, AnOpeningThatIsNoAmountEndsTheCommandNamingItsCell) {
    struct Case {
        sheet::CellValue value;
        const char* message;
    };
    const Case cases[] = {
        {txt(QStringLiteral("一千")), "科目设置表第 3 行（科目 1001） P 列的年初余额“一千”不是有效的金额，请改正后重新计算。"},
        {sheet::CellValue::number(1e15), "科目设置表第 3 行（科目 1001） P 列的年初余额“1E+15”超出可计算的范围（绝对值须小于 1 万亿），请改正后重新计算。"},
        {txt(QStringLiteral("-1000000000000")), "科目设置表第 3 行（科目 1001） P 列的年初余额“-1000000000000”超出可计算的范围"},
    };
    for (const Case& c : cases) {
        Book b;
        b.account({QStringLiteral("1001"), kCash, kDr});
        b.chartCell(3, 16, c.value);
        const BalanceReport r = run(b);
        ASSERT_TRUE(r.failure);
        EXPECT_TRUE(r.failure->message.startsWith(QString::fromUtf8(c.message))) << r.failure->message.toStdString();
        EXPECT_TRUE(r.failure->endsCommand);
        EXPECT_TRUE(r.rows.empty());
        EXPECT_TRUE(r.notices.isEmpty());
    }
}

TEST_F(EngineTest, UnreadableVoucherLinesStopTheEngineNamingTheCell) {
    struct Case { int column; sheet::CellValue value; };
    const Case cases[] = {{6, txt(QStringLiteral("1..2"))}, {7, txt(QStringLiteral("abc"))},
                          {1, txt(QStringLiteral("2024年13月"))}, {4, txt(QStringLiteral("10a1"))}};
    for (const Case& c : cases) {
        resetAll();
        Book b = standardBook();
        b.voucher(2024, 3, 1, "1001", 10, 0).voucher(2024, 3, 1, "1002", 10, 0).voucher(2024, 3, 1, "1002", 1, 0);
        b.voucherCell(4, c.column, c.value);
        const BalanceReport r = run(b);
        ASSERT_TRUE(r.failure) << c.column;
        EXPECT_TRUE(r.failure->message.contains(QStringLiteral("凭证表第 4 行"))) << r.failure->message.toStdString();
        EXPECT_TRUE(r.failure->message.contains(sheet::columnName(c.column) + QStringLiteral("4"))) << c.column;
        EXPECT_FALSE(r.failure->endsCommand);
        EXPECT_TRUE(r.rows.empty());
        EXPECT_EQ(r.total, balances::BalanceFigures());
    }
}

TEST_F(EngineTest, ARepeatedCodeEndsTheChartWithANotice) {
    Book b = standardBook();
    b.account({QStringLiteral("1001"), QStringLiteral("重复"), kDr, 1});
    b.account({QStringLiteral("1122"), QStringLiteral("应收账款"), kDr, 1});
    BalanceReport expected = withProfit(report({{QStringLiteral(" 1001"), kCash, 1, kDr, {1000, 0, 0, 0, 0, 0, 1000, 0}},
                                                {QStringLiteral(" 1002"), kBank, 1, kDr, {5000, 0, 0, 0, 0, 0, 5000, 0}},
                                                {QStringLiteral(" 100201"), kIcbc, 2, kDr, {5000, 0, 0, 0, 0, 0, 5000, 0}},
                                                {QStringLiteral(" 2202"), kPayables, 1, kCr, {0, 6000, 0, 0, 0, 0, 0, 6000}}},
                                               {6000, 6000, 0, 0, 0, 0, 6000, 6000}));
    // no result-account notice after it
    expected.notices << QStringLiteral("提示，计算过程遇到错误，可能以下科目代码 在科目设置表中的第一列 有重复：    1001");
    EXPECT_EQ(run(b), expected);
}

TEST_F(EngineTest, ResultAccountOfEachAccountingSystem) {
    struct Case { int system; QString name; int slot; QString missing; };
    const Case cases[] = {{0, QStringLiteral("本年利润"), 0, QStringLiteral("【本年利润】")},
                          {10, QStringLiteral("非限定性净资产"), 0, QStringLiteral("【非限定性净资产】")},
                          {20, QStringLiteral("本期盈余"), 3, QStringLiteral("【本期盈余】")},
                          {30, QStringLiteral("本年收益"), 0, QStringLiteral("【本年收益】")}};
    for (const Case& c : cases) {
        for (bool present : {true, false}) {
            resetAll();
            Book b(QStringLiteral("422222"), c.system);
            b.account({QStringLiteral("3101"), present ? c.name : QStringLiteral("其他"), kCr, 0, 0, QString(), 17});
            const BalanceReport r = run(b);
            balances::ResultAccount expected;
            if (present) {
                expected.unrestrictedLines[std::size_t(c.slot)] = 17;
                (c.system == 20 ? expected.surplusCode : expected.profitCode) = QStringLiteral("3101");
            }
            EXPECT_EQ(r.result, expected) << c.system << present;
            ASSERT_EQ(r.notices.size(), present ? 0 : 1) << c.system;
            if (!present) {
                EXPECT_TRUE(r.notices.first().contains(c.missing));
            }
        }
    }
}

TEST_F(EngineTest, RestrictedNetAssetsWithSubAccounts) {
    Book b(QStringLiteral("422222"), 10);
    b.accounts({{QStringLiteral("3101"), QStringLiteral("非限定性净资产"), kCr, 0, 0, QString(), 40},
                {QStringLiteral("3102"), QStringLiteral("限定性净资产"), kCr, 0, 0, QString(), 41},
                {QStringLiteral("310201"), QStringLiteral("明细"), kCr}});
    balances::ResultAccount expected;
    expected.profitCode = QStringLiteral("3101");
    expected.unrestrictedLines = {40, 0, 0, 0};
    expected.restrictedCode = QStringLiteral("3102");
    expected.restrictedLine = 41;
    expected.restrictedHasChildren = true;
    EXPECT_EQ(run(b).result, expected);
}

// 8,000 table rows hold 7,998 accounts with the empty row and the total.
TEST_F(EngineTest, MoreRowsThanTheTableHoldsStop) {
    for (int accounts : {7998, 7999}) {
        resetAll();
        Book b;
        sheet::Block chart(accounts, 17);
        for (int i = 1; i <= accounts; ++i) {
            chart(i, 1) = num(100000 + i);
            chart(i, 3) = txt(QStringLiteral("科目"));
            chart(i, 5) = txt(kDr);
            chart(i, 16) = num(1);
        }
        b.sheet(QStringLiteral("科目设置表")).Cells(3, 1).Resize(accounts, 17).setValues(chart);
        const BalanceReport r = run(b);
        if (accounts == 7998) {
            EXPECT_FALSE(r.failure);
            EXPECT_EQ(r.rows.size(), 7998u);
        } else {
            ASSERT_TRUE(r.failure);
            EXPECT_TRUE(r.failure->message.contains(QStringLiteral("最多能容纳 7998 行，本次计算共有 7999 行"))) << r.failure->message.toStdString();
            EXPECT_TRUE(r.rows.empty());
        }
    }
}

// The report lines as the chart holds them: a number, numeric text, 0, a text that is no
// number (kept for the statement's message), nothing.
TEST_F(EngineTest, ReportLinesAsTheChartHoldsThem) {
    Book b;
    struct Case { sheet::CellValue cell; balances::ReportLine line; };
    auto given = [](std::optional<double> n, const QString& text) { return balances::ReportLine{true, n, text}; };
    const Case cases[] = {{num(3), given(3, QStringLiteral("3"))},
                          {txt(QStringLiteral(" 3 ")), given(3, QStringLiteral(" 3 "))},
                          {num(0), given(0, QStringLiteral("0"))},
                          {txt(QStringLiteral("三")), given(std::nullopt, QStringLiteral("三"))},
                          {sheet::CellValue(), balances::ReportLine()}};
    int row = 3;
    for (const Case& c : cases) {
        b.account({QString::number(1000 + row), QStringLiteral("科目"), kDr, 1});
        b.chartCell(row++, 22, c.cell);
    }
    const BalanceReport r = run(b);
    ASSERT_EQ(r.rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(r.rows[i].lines[0], cases[i].line) << i;
        EXPECT_EQ(r.rows[i].lines[1], balances::ReportLine()) << i;
    }
}

// A row inserted in 科目设置表 under 100202, which holds 5,000 of the bank's opening. Left as
// it is, the balance table keeps the opening on the parent and shows none on its one
// sub-account, the bank account the money is in: its opening and closing run short by 5,000
// and the parent is no longer its children's sum. The code typed into the row makes it take
// the parent's opening, as the database format's first sub-account does, and the table then
// reports it on both, the totals unchanged.
TEST_F(EngineTest, AFirstSubAccountTypedIntoTheChartTakesItsParentsOpening) {
    Book b;
    b.accounts({{QStringLiteral("1002"), kBank, kDr, 5000},
                {QStringLiteral("100202"), QStringLiteral("建设银行"), kDr, 5000},
                {QStringLiteral("2202"), kPayables, kCr, 0, 5000}});
    b.profitAccount();
    sheet::Worksheet& chart = b.sheet(layout::kChartSheet);
    chart.RowsRange(5, 5).Insert(sheet::xlShiftDown);
    chart.Cells(5, layout::ccName).setValue(sheet::CellValue::text(QStringLiteral("基本户")));
    chart.Cells(5, layout::ccDirection).setValue(sheet::CellValue::text(kDr));
    chart.Cells(5, layout::ccCode).setValue(10020201.0);
    b.voucher(2024, 3, 2, "10020201", 300, 0).voucher(2024, 3, 2, "2202", 0, 300);
    auto expected = [&](double childOpening) {
        return withProfit(report({{QStringLiteral(" 1002"), kBank, 1, kDr, {5000, 0, 300, 0, 300, 0, 5300, 0}},
                                  {QStringLiteral(" 100202"), QStringLiteral("建设银行"), 2, kDr, {5000, 0, 300, 0, 300, 0, 5300, 0}},
                                  {QStringLiteral(" 10020201"), QStringLiteral("基本户"), 3, kDr,
                                   {childOpening, 0, 300, 0, 300, 0, childOpening + 300, 0}},
                                  {QStringLiteral(" 2202"), kPayables, 1, kCr, {0, 5000, 0, 300, 0, 300, 0, 5300}}},
                                 {5000, 5000, 300, 300, 300, 300, 5300, 5300}));
    };
    EXPECT_EQ(run(b), expected(0));

    EXPECT_EQ(vouchers::chartSheetChanged(chart, {5, 1, 5, 1}), QStringList{QStringLiteral("上级科目 100202 的期初余额已转入新科目 10020201。")});
    EXPECT_EQ(chart.Cells(5, layout::ccOpenDebit).Value2(), sheet::CellValue::number(5000));
    EXPECT_EQ(chart.Cells(4, layout::ccOpenDebit).Value2(), sheet::CellValue::number(5000));
    EXPECT_EQ(run(b), expected(5000));

    // nothing more to take: a second sub-account, a row holding its own opening, an account
    // without one above it, a block of rows written at once
    struct Case {
        const char* name;
        int row;
        QString code;
        double opening;
        sheet::Area area;
    };
    const Case cases[] = {
        {"second sub-account", 6, QStringLiteral("10020202"), 0, {6, 1, 6, 1}},
        {"own opening", 6, QStringLiteral("10020202"), 70, {6, 1, 6, 1}},
        {"parent without an opening", 6, QStringLiteral("310301"), 0, {6, 1, 6, 1}},
        {"a block", 6, QStringLiteral("10020202"), 0, {5, 1, 6, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart.RowsRange(c.row, c.row).Insert(sheet::xlShiftDown);
        chart.Cells(c.row, layout::ccCode).setValue(c.code.toDouble());
        if (c.opening) chart.Cells(c.row, layout::ccOpenDebit).setValue(c.opening);
        EXPECT_TRUE(vouchers::chartSheetChanged(chart, c.area).isEmpty());
        EXPECT_EQ(chart.Cells(c.row, layout::ccOpenDebit).Value2(), c.opening ? sheet::CellValue::number(c.opening) : sheet::CellValue());
        chart.RowsRange(c.row, c.row).Delete(sheet::xlShiftUp);
    }
}

// The parent's item openings follow its opening to the first sub-account typed under it:
// left on the parent, no longer a leaf, they would be no item row's, and the child's item rows
// would open at 0. A parent holding item openings alone hands them over too.
TEST_F(EngineTest, AFirstSubAccountTypedIntoTheChartTakesItsParentsItemOpenings) {
    namespace L = layout;
    for (const double opening : {500.0, 0.0}) {
        SCOPED_TRACE(opening);
        Book b;
        b.accounts({{QStringLiteral("1122"), QStringLiteral("应收账款"), kDr, opening},
                    {QStringLiteral("112202"), QStringLiteral("山东客户"), kDr, opening, 0, QStringLiteral("1客户")},
                    {QStringLiteral("2202"), kPayables, kCr, 0, opening}});
        b.profitAccount();
        b.item(QStringLiteral("1"), 1, QStringLiteral("客户")).item(QStringLiteral("1001"), 2, QStringLiteral("甲")).item(QStringLiteral("1002"), 2, QStringLiteral("乙"));
        b.itemOpening(QStringLiteral("112202"), QStringLiteral("1001"), 300, 0).itemOpening(QStringLiteral("112202"), QStringLiteral("1002"), 200, 0);
        b.itemOpening(QStringLiteral("2202"), QStringLiteral("1001"), 0, 0);
        b.voucher(2024, 3, 2, "11220201", 40, 0, QStringLiteral("1001")).voucher(2024, 3, 2, "2202", 0, 40);
        sheet::Worksheet& chart = b.sheet(L::kChartSheet);
        chart.RowsRange(5, 5).Insert(sheet::xlShiftDown);
        chart.Cells(5, L::ccName).setValue(txt(QStringLiteral("一部")));
        chart.Cells(5, L::ccDirection).setValue(txt(kDr));
        chart.Cells(5, L::ccCode).setValue(11220201.0);
        EXPECT_EQ(vouchers::chartSheetChanged(chart, {5, 1, 5, 1}).value(0), QStringLiteral("上级科目 112202 的期初余额已转入新科目 11220201。"));
        sheet::Worksheet& openings = b.sheet(L::kItemOpeningSheet);
        EXPECT_EQ(openings.Cells(3, L::ioCode).Value2(), num(11220201));
        EXPECT_EQ(openings.Cells(4, L::ioCode).Value2(), num(11220201));
        EXPECT_EQ(openings.Cells(5, L::ioCode).Value2(), num(2202));
        std::map<QString, double> closing;
        for (const balances::BalanceRow& row : run(b).rows)
            closing[row.code + QLatin1Char('/') + row.item] = row.figures.closingDebit.toDouble();
        EXPECT_EQ(closing[QStringLiteral("11220201/1001")], 340);
        EXPECT_EQ(closing[QStringLiteral("11220201/1002")], 200);
    }
}

// The first sub-account typed under an account kept by items, a currency and quantities takes
// its marks with its opening: without them its item rows, foreign amounts and quantities would
// be no account's. A mark the new row already holds is the user's; a row that takes no opening
// takes no marks either.
TEST_F(EngineTest, AFirstSubAccountTypedIntoTheChartTakesItsParentsMarks) {
    namespace L = layout;
    using sheet::CellValue;
    struct Mark {
        int column;
        CellValue parent;
    };
    const Mark marks[] = {{L::ccAuxFlag, txt(QStringLiteral("是"))},     {L::ccAuxClass, txt(QStringLiteral("1客户核算"))},
                          {L::ccCurrency, txt(QStringLiteral("美元"))},  {L::ccRate, num(7.1)},
                          {L::ccQuantityFlag, txt(QStringLiteral("是"))}, {L::ccUnit, txt(QStringLiteral("千克"))}};
    struct Case {
        const char* name;
        double opening;       // of 100202
        CellValue ownUnit;    // typed into the new row before its code
        bool takes;
    };
    const Case cases[] = {
        {"empty row", 5000, CellValue(), true},
        {"own unit kept", 5000, txt(QStringLiteral("吨")), true},
        {"parent without an opening", 0, CellValue(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book b;
        b.accounts({{QStringLiteral("1002"), kBank, kDr, c.opening}, {QStringLiteral("100202"), QStringLiteral("建设银行"), kDr, c.opening}});
        sheet::Worksheet& chart = b.sheet(L::kChartSheet);
        for (const Mark& m : marks) chart.Cells(4, m.column).setValue(m.parent);
        chart.RowsRange(5, 5).Insert(sheet::xlShiftDown);
        if (!c.ownUnit.isEmpty()) chart.Cells(5, L::ccUnit).setValue(c.ownUnit);
        chart.Cells(5, L::ccCode).setValue(10020201.0);
        const QStringList said = vouchers::chartSheetChanged(chart, {5, 1, 5, 1});
        EXPECT_EQ(said.contains(QStringLiteral("新科目 10020201 随上级科目 100202 取得其辅助核算、外币和数量核算的设置。")), c.takes);
        for (const Mark& m : marks) {
            const CellValue expected = !c.takes ? CellValue() : m.column == L::ccUnit && !c.ownUnit.isEmpty() ? c.ownUnit : m.parent;
            EXPECT_EQ(chart.Cells(5, m.column).Value2(), expected) << m.column;
            EXPECT_EQ(chart.Cells(4, m.column).Value2(), m.parent) << m.column;
        }
    }
}
