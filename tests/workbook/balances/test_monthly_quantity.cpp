// The month-by-month and the quantity balance tables: engines and commands.

#include "book.h"

#include "app/core/hooks.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/state.h"

#include <gtest/gtest.h>

using namespace zt::test;
using balances::state;

namespace {

QString mcell(int r, int c) { return blockText(state().g_monthlyBalanceRows, r, c, QStringLiteral("-")); }

QString qcell(int r, int c) { return blockText(state().g_quantityBalanceRows, r, c, QStringLiteral("-")); }

int qrow(const QString& key) {
    for (int r = 1; r < state().g_balanceRowCount; ++r)
        if (qcell(r, 1) == key) return r;
    return 0;
}

// Columns of one row of the quantity table, as text.
QString qcols(const QString& key, std::initializer_list<int> cols) {
    const int r = qrow(key);
    if (!r) return QStringLiteral("no row");
    QStringList out;
    for (int c : cols) out << qcell(r, c);
    return out.join(QLatin1Char('/'));
}

class MonthlyQuantityTest : public BalanceTest {};

} // namespace

TEST_F(MonthlyQuantityTest, MonthlyOpeningsMonthsAndClosings) {
    Book b;
    b.accounts({{QStringLiteral("2221"), QStringLiteral("应交税费"), QStringLiteral("借"), 100},
                {QStringLiteral("222101"), QStringLiteral("增值税"), QStringLiteral("借"), 100},
                {QStringLiteral("22210101"), QStringLiteral("进项税额"), QStringLiteral("借"), 100},
                {QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 100},
                {QStringLiteral("1001"), QStringLiteral("库存现金")}});   // nothing at all: still a row
    b.voucher(2023, 5, 1, "22210101", 50, 0).voucher(2023, 5, 1, "2202", 20, 0);
    b.voucher(2023, 6, 1, "22210101", 0, 20).voucher(2023, 6, 1, "2202", 0, 50);
    b.voucher(2024, 1, 1, "22210101", 10, 0).voucher(2024, 3, 1, "2202", 0, 4);
    b.voucher(2024, 4, 1, "22210101", 99, 0);   // after the period
    ASSERT_TRUE(balances::ComputeMonthlyBalances());
    EXPECT_EQ(state().g_balanceRowCount, 6);
    EXPECT_EQ(mcell(1, 2), QStringLiteral("应交税费"));
    EXPECT_EQ(mcell(2, 2), QStringLiteral("\u3000增值税"));
    EXPECT_EQ(mcell(3, 2), QStringLiteral("\u3000\u3000进项税额"));
    // 借: opening 100 + 50 - 20; month 1 closing 140, month 2 and 3 carry on; month 4 empty
    const QString expected22 = "130/0/10/0/140/-/0/0/140/-/0/0/140/-/-/-";
    QStringList got;
    for (int c = 3; c <= 18; ++c) got << mcell(1, c);
    EXPECT_EQ(got.join('/'), expected22);
    // 贷: opening 100 + 50 - 20 = 130 on the credit side, closing in the credit column
    EXPECT_EQ(mcell(4, 4), QStringLiteral("130"));
    EXPECT_EQ(mcell(4, 16), QStringLiteral("134"));
    EXPECT_EQ(mcell(4, 15), QStringLiteral("-"));
    EXPECT_EQ(mcell(5, 3), QStringLiteral("0"));
    // total row: level-1 rows only, 50 values also beyond the period
    EXPECT_EQ(mcell(6, 1), QStringLiteral("-"));
    EXPECT_EQ(mcell(7, 2), balances::totalLabel());
    EXPECT_EQ(mcell(7, 3), QStringLiteral("130"));
    EXPECT_EQ(mcell(7, 52), QStringLiteral("0"));
    EXPECT_EQ(state().g_dicAccountName.Count(), 0);
}

TEST_F(MonthlyQuantityTest, MonthlyCommandWritesTheSheetAndResetsOptions) {
    Book b;
    b.accounts({{QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), 10}});
    app::state().flags.g_crossYearTotals = -1;
    app::state().flags.g_keepEmptyRows = -1;
    balances::runMonthlyBalanceTable();
    sheet::Worksheet& ws = *b.wb->findSheet(balances::kMonthlySheet);
    EXPECT_EQ(cellText(ws, 3, 5), QStringLiteral("期间： 2024年1月 — 2024年3月"));
    EXPECT_EQ(cellText(ws, 6, 1), QStringLiteral(" 1001"));
    EXPECT_EQ(cellText(ws, 6, 5), QString());               // zero month movement: empty cell
    EXPECT_EQ(cellText(ws, 6, 15), QStringLiteral("10"));   // closing of March
    EXPECT_EQ(cellText(ws, 8, 2), balances::totalLabel());
    EXPECT_EQ(cellText(ws, 8, 5), QStringLiteral("0"));
    EXPECT_NE(cellText(ws, 9, 5), balances::waitingText());
    EXPECT_EQ(app::state().flags.g_crossYearTotals, 0);
    EXPECT_EQ(app::state().flags.g_keepEmptyRows, 0);
    EXPECT_TRUE(state().g_monthlyBalanceRows(1, 1).isEmpty());
}

TEST_F(MonthlyQuantityTest, MissingTemplatesOfferTheUpgrade) {
    struct Case { bool monthly; int answer; };
    for (const Case c : {Case{true, ui::vbNo}, Case{true, ui::vbYes}, Case{false, ui::vbNo}, Case{false, ui::vbYes}}) {
        resetAll();
        ui::ScriptedAnswerer local;
        Book b(QStringLiteral("422222"), 0, false);
        int hidden = 0, minimised = 0, upgrades = 0;
        balances::hooks().hidePanel = [&] { ++hidden; };
        balances::hooks().minimisePanel = [&] { ++minimised; };
        balances::hooks().showUpgradeWindow = [&] { ++upgrades; };
        local.pushMessage(c.answer);
        c.monthly ? balances::runMonthlyBalanceTable() : balances::runQuantityBalanceTable();
        ASSERT_EQ(local.shown().size(), 1u);
        EXPECT_EQ(local.shown()[0].title, QStringLiteral("      Excel数据文件需要升级提示："));
        EXPECT_EQ(local.shown()[0].flags & (ui::vbYesNo | ui::vbDefaultButton2), ui::vbYesNo | ui::vbDefaultButton2);
        EXPECT_EQ(local.lastMessage().contains(QStringLiteral("不是升级office或wps程序")), !c.monthly);
        const bool yes = c.answer == ui::vbYes;
        EXPECT_EQ(upgrades, yes ? 1 : 0);
        EXPECT_EQ(hidden, yes && c.monthly ? 1 : 0);
        EXPECT_EQ(minimised, yes && !c.monthly ? 1 : 0);
        EXPECT_EQ(b.wb->findSheet(c.monthly ? balances::kMonthlySheet : balances::kQuantitySheet), nullptr);
    }
}

// Without an upgrade window in the program, a Yes leaves the panel where it is and says plainly
// that the upgrade is not available.
TEST_F(MonthlyQuantityTest, UpgradeYesWithoutTheUpgradeWindowKeepsThePanel) {
    for (bool monthly : {true, false}) {
        resetAll();
        ui::ScriptedAnswerer local;
        Book b(QStringLiteral("422222"), 0, false);
        int hidden = 0, minimised = 0;
        balances::hooks().hidePanel = [&] { ++hidden; };
        balances::hooks().minimisePanel = [&] { ++minimised; };
        balances::hooks().showUpgradeWindow = {};
        app::hooks().showUpgradeWindow = {};
        local.pushMessage(ui::vbYes);
        monthly ? balances::runMonthlyBalanceTable() : balances::runQuantityBalanceTable();
        EXPECT_EQ(hidden, 0) << monthly;
        EXPECT_EQ(minimised, 0) << monthly;
        ASSERT_EQ(local.messages().size(), 2);
        EXPECT_TRUE(local.lastMessage().contains(QStringLiteral("暂未提供"))) << local.lastMessage().toStdString();
    }
}

// A bad cell of 凭证表 stops the month-by-month and quantity tables with its row and column.
TEST_F(MonthlyQuantityTest, BadVoucherCellsStopTheCommandCleanly) {
    struct Case { bool monthly; int column; QString where; };
    const Case cases[] = {{true, 1, QStringLiteral("A4")}, {true, 6, QStringLiteral("F4")},
                          {false, 10, QStringLiteral("J4")}, {false, 13, QStringLiteral("M4")}};
    for (const Case& c : cases) {
        resetAll();
        ui::ScriptedAnswerer local;
        Book b;
        b.account({QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 0, 0, QStringLiteral("1")});
        b.voucher(2024, 3, 1, "1122", 10, 0).voucher(2024, 3, 2, "1122", 5, 0).voucher(2024, 3, 3, "1122", 1, 0);
        b.voucherCell(4, c.column, txt(QStringLiteral("1..2")));
        c.monthly ? balances::runMonthlyBalanceTable() : balances::runQuantityBalanceTable();
        EXPECT_TRUE(local.lastMessage().contains(QStringLiteral("凭证表第 4 行"))) << c.where.toStdString();
        EXPECT_TRUE(local.lastMessage().contains(c.where)) << local.lastMessage().toStdString();
        // no table before, none after: nothing half-made is left behind
        EXPECT_EQ(b.wb->findSheet(c.monthly ? balances::kMonthlySheet : balances::kQuantitySheet), nullptr);
        EXPECT_TRUE(app::spreadsheetApplication().ScreenUpdating);
        EXPECT_TRUE(app::spreadsheetApplication().DisplayAlerts);
    }
}

TEST_F(MonthlyQuantityTest, QuantityCarryForwardWithAndWithoutCrossYear) {
    struct Case { bool cross; QString year; };
    for (const Case& c : {Case{false, "1/30/30"}, Case{true, "3/26.67/80"}}) {
        resetAll();
        ui::ScriptedAnswerer local;
        Book b;
        b.account({QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), 100, 0, QString(), 0,
                   QStringLiteral("件"), 5});
        b.voucher(2023, 8, 1, "1405", 50, 0, QString(), 2);
        b.voucher(2024, 3, 1, "1405", 30, 0, QString(), 1);
        app::state().flags.g_crossYearTotals = c.cross ? -1 : 0;
        ASSERT_TRUE(balances::ComputeQuantityBalances());
        EXPECT_EQ(qcols(" 1405", {3, 4, 5, 6}), QStringLiteral("件/7/21.43/150"));
        EXPECT_EQ(qcols(" 1405", {10, 11, 12}), QStringLiteral("1/30/30"));
        EXPECT_EQ(qcols(" 1405", {16, 17, 18}), c.year);
        EXPECT_EQ(qcols(" 1405", {22, 23, 24, 25, 26, 27}), QStringLiteral("8/22.5/180/-/-/-"));
    }
}

TEST_F(MonthlyQuantityTest, QuantityPricesSidesAndTotals) {
    Book b;
    b.accounts({{QStringLiteral("1403"), QStringLiteral("原材料"), QStringLiteral("借")},
                {QStringLiteral("140301"), QStringLiteral("钢材"), QStringLiteral("借"), 1000, 0, QString(), 0, QStringLiteral("吨"), 10},
                {QStringLiteral("140302"), QStringLiteral("铜材"), QStringLiteral("借"), 0, 100},
                {QStringLiteral("2202"), QStringLiteral("应付账款"), QString(), 0, 100},
                {QStringLiteral("1001"), QStringLiteral("库存现金")}});
    b.voucher(2024, 3, 1, "140301", 10, 0, QString(), 3);
    ASSERT_TRUE(balances::ComputeQuantityBalances());
    EXPECT_EQ(qcols(" 140301", {2, 3, 4, 5, 6}), QStringLiteral("\u3000钢材/吨/10/100/1000"));
    EXPECT_EQ(qcols(" 140301", {10, 11, 12}), QStringLiteral("3/3.33/10"));
    EXPECT_EQ(qcols(" 140301", {22, 23, 24}), QStringLiteral("13/77.69/1010"));
    EXPECT_EQ(qcols(" 140302", {22, 23, 24}), QStringLiteral("0/-/-100"));   // a 借 account with a credit opening
    EXPECT_EQ(qcols(" 2202", {22, 25, 26, 27}), QStringLiteral("-/0/-/100"));  // empty direction: credit side
    EXPECT_EQ(qrow(QStringLiteral(" 1001")), 0);                                // nothing: no row
    const int total = state().g_balanceRowCount + 1;
    EXPECT_EQ(qcell(total, 2), balances::totalLabel());
    // level-1 rows only: the opening of 140301 is not its parent's
    EXPECT_EQ(qcell(total, 6), QStringLiteral("0"));
    EXPECT_EQ(qcell(total, 9), QStringLiteral("100"));
    EXPECT_EQ(qcell(total, 24), QStringLiteral("10"));
    EXPECT_EQ(qcell(total, 27), QStringLiteral("100"));
    EXPECT_EQ(qcell(total, 4), QStringLiteral("-"));
}

TEST_F(MonthlyQuantityTest, QuantityAuxiliaryRowsAndIndentation) {
    Book b;
    b.account({QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 0, 0, QStringLiteral("1")});
    b.item("101", 1, QStringLiteral("甲公司")).item("102", 1, QStringLiteral("乙公司"));
    b.voucher(2024, 3, 1, "1122", 10, 0, QStringLiteral("101"));
    b.voucher(2024, 3, 1, "1122", 4, 0, QStringLiteral(" "));
    ASSERT_TRUE(balances::ComputeQuantityBalances());
    EXPECT_EQ(qcols(" 1122", {2, 12}), QStringLiteral("应收账款/14"));
    EXPECT_EQ(qcols(" 1122 101", {2, 12}), QStringLiteral("\u3000甲公司/10"));
    EXPECT_EQ(qcols(" 1122 0", {2, 12}), QStringLiteral("\u3000未分类/4"));
    EXPECT_EQ(qrow(QStringLiteral(" 1122 102")), 0);
}

TEST_F(MonthlyQuantityTest, QuantityCommandHeadingsAndOptions) {
    Book b;
    b.account({QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), 100, 0, QString(), 0, QStringLiteral("件"), 5});
    app::state().flags.g_crossYearTotals = -1;
    app::state().flags.g_keepEmptyRows = -1;
    balances::runQuantityBalanceTable();
    sheet::Worksheet& ws = *b.wb->findSheet(balances::kQuantitySheet);
    EXPECT_EQ(cellText(ws, 4, 16), balances::crossYearHeading());
    EXPECT_EQ(cellText(ws, 3, 12), QStringLiteral("期间： 2024年1月 — 2024年3月"));
    EXPECT_EQ(cellText(ws, 6, 3), QStringLiteral("件"));
    EXPECT_EQ(cellText(ws, 6, 7), QString());   // zero quantity: empty cell
    EXPECT_EQ(cellText(ws, 6, 24), QStringLiteral("100"));
    EXPECT_EQ(ws.PageSetup().PrintArea(), QStringLiteral("$A$1:$AA$8"));
    EXPECT_EQ(app::state().flags.g_crossYearTotals, 0);
    EXPECT_EQ(app::state().flags.g_keepEmptyRows, -1);   // survives this command
}
