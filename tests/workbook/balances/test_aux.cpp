// Auxiliary-item rows of the account balance engine.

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

QStringList keys() {
    QStringList out;
    for (int r = 1; r < state().g_balanceRowCount; ++r) out << cell(r, 1);
    return out;
}

int rowOf(const QString& key) { return int(keys().indexOf(key)) + 1; }

class AuxTest : public BalanceTest {};

// 1122 with class 1; items 101 (with sub-items 10101, 10102), 201 of class 2, 301 "是".
Book auxBook() {
    Book b;
    b.account({QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 500, 0, QStringLiteral("1客户"), 3});
    b.account({QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 500});
    b.profitAccount();
    b.item("101", 1, QStringLiteral("华东")).item("10101", 2, QStringLiteral("甲公司")).item("10102", 2, QStringLiteral("乙公司"));
    b.item("201", 1, QStringLiteral("供应商丙")).item("301", 1, QStringLiteral("丁公司"), true);
    b.itemOpening("1122", "10101", 300, 0).itemOpening("1122", "10102", 200, 0);
    return b;
}

} // namespace

TEST_F(AuxTest, ItemsOfTheClassWithoutSubItemsAndTheUnclassifiedRow) {
    Book b = auxBook();
    b.voucher(2024, 3, 1, "1122", 100, 0);                      // no item: unclassified
    b.voucher(2024, 3, 1, "1122", 40, 0, QStringLiteral("10101"));
    b.voucher(2024, 3, 1, "1122", 7, 0, QStringLiteral("999"));  // no such item: the account only
    b.voucher(2024, 3, 1, "2202", 0, 147);
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(keys(), QStringList({" 1122", " 1122 10101", " 1122 10102", " 1122 xxxx", " 2202"}));
    EXPECT_EQ(cell(rowOf(" 1122"), 5), QStringLiteral("147"));
    EXPECT_EQ(cell(rowOf(" 1122 10101"), 3), QStringLiteral("300"));
    EXPECT_EQ(cell(rowOf(" 1122 10101"), 5), QStringLiteral("40"));
    EXPECT_EQ(cell(rowOf(" 1122 10101"), 9), QStringLiteral("340"));
    EXPECT_EQ(cell(rowOf(" 1122 xxxx"), 2), QStringLiteral("\u3000辅助核算未分类"));
    EXPECT_EQ(cell(rowOf(" 1122 xxxx"), 5), QStringLiteral("100"));
    // the account's category, report lines and direction on its item rows
    EXPECT_EQ(cell(rowOf(" 1122 10102"), 13), QStringLiteral("3"));
    EXPECT_EQ(cell(rowOf(" 1122 10102"), 14), QStringLiteral("借"));
    // item rows never count in the totals
    EXPECT_EQ(cell(state().g_balanceRowCount + 1, 3), QStringLiteral("500"));
    EXPECT_EQ(cell(state().g_balanceRowCount + 1, 5), QStringLiteral("147"));
}

TEST_F(AuxTest, BothCustomerAndSupplierItemsAreListedUnderEveryAuxiliaryAccount) {
    Book b = auxBook();
    b.voucher(2024, 3, 1, "1122", 9, 0, QStringLiteral("301"));
    b.voucher(2024, 3, 1, "2202", 0, 9);
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(cell(rowOf(" 1122 301"), 5), QStringLiteral("9"));
    EXPECT_EQ(cell(rowOf(" 1122 301"), 2), QStringLiteral("\u3000丁公司"));
}

TEST_F(AuxTest, SwitchOffGivesNoAuxiliaryRows) {
    Book b = auxBook();
    b.item("10101", 2, QStringLiteral("重复"));   // no duplicate check without the switch
    b.voucher(2024, 3, 1, "1122", 100, 0);
    app::state().flags.g_showAuxDetail = 0;
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(keys(), QStringList({" 1122", " 2202"}));
}

// A repeated item stops the engine and points at it; the flag is cleared by the next run.
TEST_F(AuxTest, DuplicateItemStopsAndTheFlagIsResetByTheNextRun) {
    Book b = auxBook();
    b.item("10102", 2, QStringLiteral("乙公司重复"));   // sheet row 8
    b.sheet(QStringLiteral("项目核算表")).setVisible(sheet::xlSheetHidden);
    EXPECT_FALSE(balances::ComputeAccountBalances());
    EXPECT_EQ(state().g_balanceEngineFailed, -1);
    ASSERT_FALSE(answers.shown().empty());
    EXPECT_EQ(answers.shown().back().title, QStringLiteral("录入的数据 的错误提示："));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("代码 第 8 行，与之前行的代码有重复")));
    sheet::Worksheet& items = b.sheet(QStringLiteral("项目核算表"));
    EXPECT_EQ(items.Visible(), sheet::xlSheetVisible);
    EXPECT_EQ(b.wb->ActiveSheet(), &items);
    EXPECT_EQ(items.ActiveCell().Row(), 8);
    EXPECT_TRUE(state().g_balanceRows(1, 1).isEmpty());

    items.Cells(8, 1).setValue(num(10103));
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(state().g_balanceEngineFailed, 0);
}

TEST_F(AuxTest, SecondOpeningRowOfAnItemEndsTheAccountsAuxiliaryRowsSilently) {
    Book b = auxBook();
    b.itemOpening("1122", "10101", 1, 0);
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(keys(), QStringList({" 1122", " 1122 10101", " 2202"}));
}

TEST_F(AuxTest, OpeningRowsMatchOnlyCodesHeldTheSameWay) {
    Book b = auxBook();
    b.sheet(QStringLiteral("项目核算科目期初余额表")).Cells(3, 6).setValue(txt(QStringLiteral("10101")));
    ASSERT_TRUE(balances::ComputeAccountBalances());
    EXPECT_EQ(keys().indexOf(QStringLiteral(" 1122 10101")), -1);   // no opening, no lines: dropped
}
