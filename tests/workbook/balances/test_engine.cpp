// The account balance engine: keys, roll-up, carry-forward, rounding, result accounts, the
// mended faults (order of 凭证表, formatted openings, the failure flag, the row bound).

#include "book.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/state.h"

#include <gtest/gtest.h>

using namespace zt::test;
using balances::state;

namespace {

QString cell(int r, int c) { return blockText(state().g_balanceRows, r, c, QStringLiteral("<empty>")); }

// The row whose key is `key`, or 0.
int rowOf(const QString& key) {
    for (int r = 1; r < state().g_balanceRowCount; ++r)
        if (cell(r, 1) == key) return r;
    return 0;
}

// Columns 3-10 of a row as text, "<empty>" for the closing column not written.
QStringList amounts(const QString& key) {
    const int r = rowOf(key);
    QStringList out;
    if (!r) return {QStringLiteral("no row")};
    for (int c = 3; c <= 10; ++c) out << cell(r, c);
    return out;
}

QStringList totals() {
    QStringList out;
    for (int c = 3; c <= 10; ++c) out << cell(state().g_balanceRowCount + 1, c);
    return out;
}

class EngineTest : public BalanceTest {};

const QString kCash = QStringLiteral(" 1001");
const QString kBank = QStringLiteral(" 1002");
const QString kBankA = QStringLiteral(" 100201");

// 1001 cash, 1002 bank with 100201, 2202 payables, 3103 profit.
Book standardBook() {
    Book b;
    b.accounts({{QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), 1000},
                {QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 5000},
                {QStringLiteral("100201"), QStringLiteral("工商银行"), QStringLiteral("借"), 5000},
                {QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 6000}});
    b.profitAccount();
    return b;
}

} // namespace

TEST_F(EngineTest, EmptyChartGivesTheEmptyRowAndAZeroTotal) {
    Book b;
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(state().g_balanceRowCount, 1);
    EXPECT_EQ(cell(1, 1), QStringLiteral("<empty>"));
    EXPECT_EQ(cell(2, 2), balances::totalLabel());
    EXPECT_EQ(totals(), QStringList({"0", "0", "0", "0", "0", "0", "0", "0"}));
    // no 本年利润 in an empty chart
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("【本年利润】")));
}

TEST_F(EngineTest, CarryForwardMonthAndYearColumnsRollUpAndClose) {
    Book b = standardBook();
    b.voucher(2023, 3, 5, "100201", 200, 0).voucher(2023, 3, 5, "2202", 0, 200);   // earlier year, same month
    b.voucher(2024, 1, 9, "1001", 50, 0).voucher(2024, 1, 9, "100201", 0, 50);
    b.voucher(2024, 3, 2, "100201", 300, 0).voucher(2024, 3, 2, "2202", 0, 300);
    b.voucher(2024, 4, 1, "1001", 999, 0).voucher(2024, 4, 1, "2202", 0, 999);     // after the period
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    // opening, period, year to date, closing (the credit closing of a 借 account not written)
    EXPECT_EQ(amounts(kCash), QStringList({"1000", "0", "0", "0", "50", "0", "1050", "<empty>"}));
    EXPECT_EQ(amounts(kBank), QStringList({"5200", "0", "300", "0", "300", "50", "5450", "<empty>"}));
    EXPECT_EQ(amounts(kBankA), amounts(kBank));
    EXPECT_EQ(amounts(" 2202"), QStringList({"0", "6200", "0", "300", "0", "300", "<empty>", "6500"}));
    // totals over the level-1 rows only
    EXPECT_EQ(totals(), QStringList({"6200", "6200", "300", "300", "350", "350", "6500", "6500"}));
    // the empty row before the total, names indented by level, column 11 and the lookups
    EXPECT_EQ(state().g_balanceRowCount, 5);   // 1001, 1002, 100201, 2202 (3103 has nothing)
    EXPECT_EQ(cell(5, 1), QStringLiteral("<empty>"));
    EXPECT_EQ(cell(rowOf(kCash), 2), QStringLiteral("\u3000库存现金"));
    EXPECT_EQ(cell(rowOf(kBankA), 2), QStringLiteral("\u3000\u3000工商银行"));
    EXPECT_EQ(cell(rowOf(kBankA), 11), QStringLiteral(" 100201          工商银行"));
    EXPECT_EQ(cell(rowOf(kBankA), 14), QStringLiteral("借"));
    EXPECT_EQ(vb::CStr(state().g_dicOpeningDebitCopy.value(kBank)), QStringLiteral("5000"));
    EXPECT_EQ(vb::CStr(state().g_dicOpeningDebit.value(kBank)), QStringLiteral("5200"));
    EXPECT_EQ(vb::CStr(state().g_dicPeriodDebit.value(QStringLiteral(" 3103"))), QString());   // dropped: empty text
    EXPECT_EQ(state().g_profitAccountCode, QStringLiteral("3103"));
    EXPECT_EQ(state().g_unrestrictedNetAssetLines[0], 30);
}

TEST_F(EngineTest, CrossYearTotalsRunFromTheFirstVoucher) {
    Book b = standardBook();
    b.voucher(2023, 6, 1, "100201", 200, 0).voucher(2023, 6, 1, "2202", 0, 200);
    b.voucher(2024, 2, 1, "100201", 10, 0).voucher(2024, 2, 1, "2202", 0, 10);
    app::state().flags.g_crossYearTotals = -1;
    ASSERT_TRUE(balances::ComputeAccountBalances());
    // opening still at 1 January 2024; year columns from 2023 on; closing from the loaded opening
    EXPECT_EQ(amounts(kBank), QStringList({"5200", "0", "0", "0", "210", "0", "5210", "<empty>"}));
    EXPECT_EQ(amounts(" 2202"), QStringList({"0", "6200", "0", "0", "0", "210", "<empty>", "6210"}));
}

TEST_F(EngineTest, OpeningAndClosingSidesFollowTheBalanceDirection) {
    Book b;
    b.accounts({{QStringLiteral("1221"), QStringLiteral("其他应收款"), QStringLiteral("借"), 100, 300},
                {QStringLiteral("2241"), QStringLiteral("其他应付款"), QString(), 50, 20}});   // empty direction: credit side
    b.profitAccount();
    b.voucher(2024, 3, 1, "1221", 0, 40);
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(amounts(" 1221"), QStringList({"-200", "0", "0", "40", "0", "40", "-240", "<empty>"}));
    EXPECT_EQ(amounts(" 2241"), QStringList({"0", "-30", "0", "0", "0", "0", "<empty>", "-30"}));
}

TEST_F(EngineTest, LevelOneCodesOfOtherLengthsStayOutOfTheTotals) {
    Book b;
    b.accounts({{QStringLiteral("101"), QStringLiteral("三位科目"), QStringLiteral("借"), 70},
                {QStringLiteral("10101"), QStringLiteral("五位科目"), QStringLiteral("借"), 30},
                {QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), 5}});
    b.profitAccount();
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(cell(rowOf(" 101"), 2), QStringLiteral("三位科目"));   // key of 4 characters: no indent
    EXPECT_EQ(totals()[0], QStringLiteral("5"));
}

// Vouchers out of date order: every line of the period counts wherever it stands.
TEST_F(EngineTest, LinesOfThePeriodCountWhereverTheyStand) {
    Book b = standardBook();
    b.voucher(2024, 3, 9, "1001", 10, 0);
    b.voucher(2024, 5, 1, "1001", 1000, 0);   // after the period: left out, the pass goes on
    b.voucher(2024, 3, 1, "1001", 20, 0);
    b.voucher(2023, 12, 1, "1001", 5, 0);      // an earlier year after lines of the report year
    b.voucher(2024, 1, 1, "1001", 1, 0);
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(amounts(kCash), QStringList({"1005", "0", "30", "0", "31", "0", "1036", "<empty>"}));
}

TEST_F(EngineTest, AmountsAreRoundedHalfToEvenBeforeTheyAreSummed) {
    Book b = standardBook();
    b.voucher(2024, 3, 1, "1001", 10.125, 0).voucher(2024, 3, 1, "1001", 10.375, 0);
    b.voucher(2024, 3, 1, "1001", 0.1, 0).voucher(2024, 3, 1, "1001", 0.2, 0);
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(cell(rowOf(kCash), 5), QStringLiteral("20.8"));   // 10.12 + 10.38 + 0.1 + 0.2, no drift
    EXPECT_EQ(cell(rowOf(kCash), 9), QStringLiteral("1020.8"));
}

// Both opening columns read formatted amounts as numbers.
TEST_F(EngineTest, FormattedOpeningAmountsAreReadWhole) {
    Book b;
    b.account({QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷")});
    b.account({QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借")});
    b.chartCell(3, 17, txt(QStringLiteral("1,000.00")));
    b.chartCell(4, 16, txt(QStringLiteral("2,500.50")));
    b.profitAccount();
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(cell(rowOf(" 2202"), 4), QStringLiteral("1000"));
    EXPECT_EQ(cell(rowOf(kCash), 3), QStringLiteral("2500.5"));
}

TEST_F(EngineTest, AnOpeningThatIsNoAmountNamesItsCell) {
    Book b;
    b.account({QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借")});
    b.chartCell(3, 16, txt(QStringLiteral("一千")));
    EXPECT_THROW(balances::ComputeAccountBalances(), std::exception);
    try {
        balances::ComputeAccountBalances();
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("科目设置表第 3 行 P 列")));
    }
}

TEST_F(EngineTest, UnreadableVoucherLinesStopTheEngineNamingTheRow) {
    struct Case { int column; sheet::CellValue value; };
    const Case cases[] = {{6, txt(QStringLiteral("1..2"))}, {7, txt(QStringLiteral("abc"))},
                          {1, txt(QStringLiteral("2024年13月"))}, {4, txt(QStringLiteral("10a1"))}};
    for (const Case& c : cases) {
        resetAll();
        ui::ScriptedAnswerer local;
        Book b = standardBook();
        b.voucher(2024, 3, 1, "1001", 10, 0).voucher(2024, 3, 1, "1002", 10, 0).voucher(2024, 3, 1, "1002", 1, 0);
        b.voucherCell(4, c.column, c.value);
        EXPECT_FALSE(balances::ComputeAccountBalances()) << c.column;
        EXPECT_TRUE(local.lastMessage().contains(QStringLiteral("凭证表第 4 行"))) << local.lastMessage().toStdString();
        EXPECT_TRUE(local.lastMessage().contains(sheet::columnName(c.column) + QStringLiteral("4"))) << c.column;
        EXPECT_EQ(state().g_balanceRowCount, 0);
        EXPECT_TRUE(state().g_balanceRows(1, 1).isEmpty());
    }
}

TEST_F(EngineTest, ARepeatedCodeEndsTheChartAndIsNamed) {
    Book b = standardBook();
    b.account({QStringLiteral("1001"), QStringLiteral("重复"), QStringLiteral("借"), 1});
    b.account({QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 1});
    ASSERT_TRUE(balances::ComputeAccountBalances());
    ASSERT_EQ(answers.messages().size(), 1);   // no result-account message after it
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示，计算过程遇到错误，可能以下科目代码 在科目设置表中的第一列 有重复：    1001"));
    EXPECT_EQ(rowOf(" 1122"), 0);
    EXPECT_NE(rowOf(kCash), 0);
}

TEST_F(EngineTest, KeepEmptyRowsKeepsAccountsWithoutAmounts) {
    standardBook();
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(rowOf(" 3103"), 0);
    balances::clearBalanceRows();
    app::state().flags.g_keepEmptyRows = -1;
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(amounts(" 3103"), QStringList({"0", "0", "0", "0", "0", "0", "<empty>", "0"}));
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
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(cell(rowOf(" 1122"), 5), QStringLiteral("80"));
    EXPECT_EQ(cell(rowOf(" 1122001"), 5), QStringLiteral("80"));
    EXPECT_EQ(cell(rowOf(" 112200101"), 5), QStringLiteral("75"));
    EXPECT_EQ(cell(rowOf(" 112200101"), 2), QStringLiteral("\u3000\u3000\u3000甲公司一部"));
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
            ui::ScriptedAnswerer local;
            Book b(QStringLiteral("422222"), c.system);
            b.account({QStringLiteral("3101"), present ? c.name : QStringLiteral("其他"), QStringLiteral("贷"), 0, 0, QString(), 17});
            ASSERT_TRUE(balances::ComputeAccountBalances());
            EXPECT_EQ(state().g_unrestrictedNetAssetLines[std::size_t(c.slot)], present ? 17 : 0) << c.system;
            EXPECT_EQ(local.messages().size(), present ? 0 : 1) << c.system;
            if (!present) {
                EXPECT_TRUE(local.lastMessage().contains(c.missing));
            }
        }
    }
}

TEST_F(EngineTest, RestrictedNetAssetsWithSubAccounts) {
    Book b(QStringLiteral("422222"), 10);
    b.accounts({{QStringLiteral("3101"), QStringLiteral("非限定性净资产"), QStringLiteral("贷"), 0, 0, QString(), 40},
                {QStringLiteral("3102"), QStringLiteral("限定性净资产"), QStringLiteral("贷"), 0, 0, QString(), 41},
                {QStringLiteral("310201"), QStringLiteral("明细"), QStringLiteral("贷")}});
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(state().g_restrictedNetAssetLine, 41);
    EXPECT_EQ(state().g_restrictedNetAssetCode, QStringLiteral("3102"));
    EXPECT_EQ(state().g_profitAccountHasChildren, -1);
}

// 8,000 rows hold 7,998 accounts with the empty row and the total.
TEST_F(EngineTest, MoreRowsThanTheTableHoldsStopWithAMessage) {
    for (int accounts : {7998, 7999}) {
        resetAll();
        ui::ScriptedAnswerer local;
        Book b;
        sheet::Block chart(accounts, 17);
        for (int i = 1; i <= accounts; ++i) {
            chart(i, 1) = num(100000 + i);
            chart(i, 3) = txt(QStringLiteral("科目"));
            chart(i, 5) = txt(QStringLiteral("借"));
            chart(i, 16) = num(1);
        }
        b.sheet(QStringLiteral("科目设置表")).Cells(3, 1).Resize(accounts, 17).setValues(chart);
        const bool ok = balances::ComputeAccountBalances();
        EXPECT_EQ(ok, accounts == 7998);
        if (ok) {
            EXPECT_EQ(state().g_balanceRowCount, 7999);
            EXPECT_EQ(cell(8000, 2), balances::totalLabel());
        } else {
            EXPECT_TRUE(local.lastMessage().contains(QStringLiteral("7998"))) << local.lastMessage().toStdString();
        }
    }
}
