// Auxiliary-item rows of the account balance engine.

#include "book.h"

#include "app/core/balancerequest.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "support/talklog.h"
#include "workbook/balances/engine.h"

#include <gtest/gtest.h>

using namespace zt::test;
using balances::BalanceReport;
using rep::report;

namespace {

BalanceReport run(const Book& b) { return balances::computeAccountBalances(*b.wb, b.request); }

QStringList keys(const BalanceReport& r) {
    QStringList out;
    for (const balances::BalanceRow& row : r.rows) out << row.key;
    return out;
}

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

BalanceReport withProfit(BalanceReport r) {
    r.result.profitCode = QStringLiteral("3103");
    r.result.unrestrictedLines = {30, 0, 0, 0};
    return r;
}

const QString kDr = QStringLiteral("借"), kCr = QStringLiteral("贷");

} // namespace

// Items of the class without sub-items (and those marked 是) follow their account with its
// category, report lines and direction, then the unclassified row; item rows stay out of the
// totals, and a line naming no such item counts on the account only.
TEST_F(AuxTest, ItemsOfTheClassWithoutSubItemsAndTheUnclassifiedRow) {
    Book b = auxBook();
    b.voucher(2024, 3, 1, "1122", 100, 0);                      // no item: unclassified
    b.voucher(2024, 3, 1, "1122", 40, 0, QStringLiteral("10101"));
    b.voucher(2024, 3, 1, "1122", 7, 0, QStringLiteral("999"));  // no such item: the account only
    b.voucher(2024, 3, 1, "1122", 9, 0, QStringLiteral("301"));  // customer and supplier
    b.voucher(2024, 3, 1, "2202", 0, 156);
    EXPECT_EQ(run(b), withProfit(report({{QStringLiteral(" 1122"), QStringLiteral("应收账款"), 1, kDr, {500, 0, 156, 0, 156, 0, 656, 0}, 3},
                                         {QStringLiteral(" 1122 10101"), QStringLiteral("甲公司"), 1, kDr, {300, 0, 40, 0, 40, 0, 340, 0}, 3},
                                         {QStringLiteral(" 1122 10102"), QStringLiteral("乙公司"), 1, kDr, {200, 0, 0, 0, 0, 0, 200, 0}, 3},
                                         {QStringLiteral(" 1122 301"), QStringLiteral("丁公司"), 1, kDr, {0, 0, 9, 0, 9, 0, 9, 0}, 3},
                                         {QStringLiteral(" 1122 xxxx"), QStringLiteral("辅助核算未分类"), 1, kDr, {0, 0, 100, 0, 100, 0, 100, 0}, 3},
                                         {QStringLiteral(" 2202"), QStringLiteral("应付账款"), 1, kCr, {0, 500, 0, 156, 0, 156, 0, 656}}},
                                        {500, 500, 156, 156, 156, 156, 656, 656})));
}

TEST_F(AuxTest, WithoutItemRowsNoItemIsRead) {
    Book b = auxBook();
    b.item("10101", 2, QStringLiteral("重复"));   // no duplicate check without item rows
    b.voucher(2024, 3, 1, "1122", 100, 0);
    b.request.items = false;
    EXPECT_EQ(run(b), withProfit(report({{QStringLiteral(" 1122"), QStringLiteral("应收账款"), 1, kDr, {500, 0, 100, 0, 100, 0, 600, 0}, 3},
                                         {QStringLiteral(" 2202"), QStringLiteral("应付账款"), 1, kCr, {0, 500, 0, 0, 0, 0, 0, 500}}},
                                        {500, 500, 100, 0, 100, 0, 600, 500})));
}

// A repeated item stops the run with its row; the command shows it and points at it, and the
// next run after the repair has its rows.
TEST_F(AuxTest, DuplicateItemStopsAndThePointingIsTheCommands) {
    Book b = auxBook();
    b.item("10102", 2, QStringLiteral("乙公司重复"));   // sheet row 8
    b.sheet(QStringLiteral("项目核算表")).setVisible(sheet::xlSheetHidden);
    const BalanceReport r = run(b);
    ASSERT_TRUE(r.failure);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_TRUE(r.failure->message.contains(QStringLiteral("代码 第 8 行，与之前行的代码有重复")));
    EXPECT_EQ(r.failure->title, QStringLiteral("录入的数据 的错误提示："));
    EXPECT_EQ(r.failure->itemRow, 8);
    EXPECT_FALSE(r.failure->endsCommand);
    EXPECT_FALSE(r.failure->systemModal);
    sheet::Worksheet& items = b.sheet(QStringLiteral("项目核算表"));
    EXPECT_EQ(items.Visible(), sheet::xlSheetHidden);   // the engine changes nothing

    // told through the handler's talk, the facade silent
    zt::test::TalkLog told;
    EXPECT_FALSE(app::showBalanceMessages(*b.wb, r, told.talk()));
    EXPECT_TRUE(answers.shown().empty());
    ASSERT_EQ(told.shown().size(), 1u);
    EXPECT_EQ(told.shown().back().title, QStringLiteral("录入的数据 的错误提示："));
    EXPECT_EQ(told.shown().back().flags & ui::vbSystemModal, 0);
    EXPECT_EQ(items.Visible(), sheet::xlSheetVisible);
    EXPECT_EQ(b.wb->ActiveSheet(), &items);
    EXPECT_EQ(items.ActiveCell().Row(), 8);

    items.Cells(8, 1).setValue(num(10103));
    EXPECT_FALSE(run(b).failure);
}

TEST_F(AuxTest, SecondOpeningRowOfAnItemEndsTheAccountsItemRowsSilently) {
    Book b = auxBook();
    b.itemOpening("1122", "10101", 1, 0);
    const BalanceReport r = run(b);
    EXPECT_TRUE(r.notices.isEmpty());
    EXPECT_EQ(keys(r), QStringList({" 1122", " 1122 10101", " 2202"}));
}

TEST_F(AuxTest, OpeningRowsMatchOnlyCodesHeldTheSameWay) {
    Book b = auxBook();
    b.sheet(QStringLiteral("项目核算科目期初余额表")).Cells(3, 6).setValue(txt(QStringLiteral("10101")));
    EXPECT_EQ(keys(run(b)).indexOf(QStringLiteral(" 1122 10101")), -1);   // no opening, no lines: dropped
}

// A long table is read in parts side by side (140,000 rows make two, the second from row
// 70003 on): a code and an item met in both parts, as a number in one and as text in the
// other, add up as in one pass; of two faults the upper one is told.
TEST_F(AuxTest, ALongTableReadInPartsAddsAsOnePass) {
    constexpr int kRows = 140000;
    Book b = auxBook();
    sheet::Block lines(kRows, 13);
    for (int i = 1; i <= kRows; ++i) {
        const bool upper = i + 2 < 70003;
        lines(i, 1) = num(vb::DateSerial(2024, 3, 1));
        lines(i, 2) = txt(QStringLiteral("记-1"));
        if (i % 2) {
            lines(i, 4) = upper ? num(1122) : txt(QStringLiteral("1122"));
            lines(i, 6) = num(1.25);
            lines(i, 13) = upper ? txt(QStringLiteral("10101")) : num(10101);
        } else {
            lines(i, 4) = num(2202);
            lines(i, 7) = num(1.25);
        }
    }
    sheet::Worksheet& v = b.sheet(QStringLiteral("凭证表"));
    v.Cells(3, 1).Resize(kRows, 13).setValues(lines);
    const BalanceReport r = run(b);
    ASSERT_FALSE(r.failure) << r.failure->message.toStdString();
    EXPECT_EQ(r, withProfit(report({{QStringLiteral(" 1122"), QStringLiteral("应收账款"), 1, kDr, {500, 0, 87500, 0, 87500, 0, 88000, 0}, 3},
                                    {QStringLiteral(" 1122 10101"), QStringLiteral("甲公司"), 1, kDr, {300, 0, 87500, 0, 87500, 0, 87800, 0}, 3},
                                    {QStringLiteral(" 1122 10102"), QStringLiteral("乙公司"), 1, kDr, {200, 0, 0, 0, 0, 0, 200, 0}, 3},
                                    {QStringLiteral(" 2202"), QStringLiteral("应付账款"), 1, kCr, {0, 500, 0, 87500, 0, 87500, 0, 88000}}},
                                   {500, 500, 87500, 87500, 87500, 87500, 88000, 88000})));

    v.Cells(100000, 7).setValue(txt(QStringLiteral("一百")));
    BalanceReport stopped = run(b);
    ASSERT_TRUE(stopped.failure);
    EXPECT_TRUE(stopped.failure->message.contains(QStringLiteral("G100000"))) << stopped.failure->message.toStdString();
    v.Cells(50, 4).setValue(num(9999));
    stopped = run(b);
    ASSERT_TRUE(stopped.failure);
    EXPECT_TRUE(stopped.failure->message.contains(QStringLiteral("第 50 行"))) << stopped.failure->message.toStdString();
}
