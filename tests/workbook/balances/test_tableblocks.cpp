// The balance tables' columns from report values built here, without an engine run: names
// indented, zero amounts of account rows empty, the total row's zeros written, the months,
// groups and units where the templates hold them.

#include "book.h"

#include "workbook/balances/hooks.h"
#include "workbook/balances/tables.h"

#include <gtest/gtest.h>

using namespace zt::test;
using common::Amount;

namespace {

// The block's row as text, "-" for an empty cell.
QString rowText(const sheet::Block& b, int r) {
    QStringList out;
    // Rows and columns of a block count from 1. The placeholder keeps each empty cell in its
    // place, so a shifted column shows up in the comparison.
    for (int c = 1; c <= b.cols(); ++c) out << blockText(b, r, c, QStringLiteral("-"));
    return out.join(QLatin1Char('|'));
}

} // namespace

TEST(TableBlocks, AccountBalanceTable) {
    // The eight amounts are debit and credit pairs for opening, period, year and closing; they
    // land in columns 3 to 10, after the key and the name.
    balances::BalanceReport r = rep::report({{QStringLiteral(" 1002"), QStringLiteral("银行存款"), 1, QStringLiteral("借"), {100, 0, 5, 0, 5, 0, 105, 0}},
                                             {QStringLiteral(" 100201"), QStringLiteral("工商银行"), 2, QStringLiteral("借"), {100, 0, 0, 0, 0, 0, 100, 0}},
                                             {QStringLiteral(" 1122 xxxx"), QStringLiteral("辅助核算未分类"), 1, QStringLiteral("借"), {0, 0, 0, 0, 0, 0, 0, 0}},
                                             {QStringLiteral(" 2202"), QStringLiteral("应付账款"), 1, QStringLiteral("贷"), {0, -0.5, 0, 5, 0, 5, 0, 4.5}}},
                                            {100, -0.5, 5, 5, 5, 5, 105, 4.5});
    const sheet::Block b = balances::balanceTableBlock(r);
    // Four accounts, a blank row and the total.
    ASSERT_EQ(b.rows(), 6);
    ASSERT_EQ(b.cols(), 10);
    EXPECT_EQ(rowText(b, 1), QStringLiteral(" 1002|\u3000银行存款|100|-|5|-|5|-|105|-"));
    // One ideographic space for each level, so level 2 gets two.
    EXPECT_EQ(rowText(b, 2), QStringLiteral(" 100201|\u3000\u3000工商银行|100|-|-|-|-|-|100|-"));
    // An account without any amount still keeps its row.
    EXPECT_EQ(rowText(b, 3), QStringLiteral(" 1122 xxxx|\u3000辅助核算未分类|-|-|-|-|-|-|-|-"));
    EXPECT_EQ(rowText(b, 4), QStringLiteral(" 2202|\u3000应付账款|-|-0.5|-|5|-|5|-|4.5"));
    // The blank row marks the end of the accounts: a reader going down column 1 stops here, before
    // the total, whose key cell is empty too.
    EXPECT_EQ(rowText(b, 5), QStringLiteral("-|-|-|-|-|-|-|-|-|-"));
    EXPECT_EQ(rowText(b, 6), QStringLiteral("-|") + balances::totalLabel() + QStringLiteral("|100|-0.5|5|5|5|5|105|4.5"));
    // a level of 0 is no indentation; an empty report is the empty row and a zero total
    r.rows.resize(1);
    r.rows[0].level = 0;
    EXPECT_EQ(rowText(balances::balanceTableBlock(r), 1), QStringLiteral(" 1002|银行存款|100|-|5|-|5|-|105|-"));
    const sheet::Block empty = balances::balanceTableBlock(balances::BalanceReport());
    ASSERT_EQ(empty.rows(), 2);
    EXPECT_EQ(rowText(empty, 2), QStringLiteral("-|") + balances::totalLabel() + QStringLiteral("|0|0|0|0|0|0|0|0"));
}

TEST(TableBlocks, MonthlyTableFillsTheReportsMonthsOnly) {
    balances::MonthlyReport r;
    r.months = 2;
    balances::MonthlyRow a;
    a.key = QStringLiteral(" 222101");   // six characters: one blank of indentation
    a.name = QStringLiteral("增值税");
    a.debitSide = true;
    a.openingDebit = Amount::of(10);
    // Each month holds debit, credit, closing debit and closing credit: 10 opening plus 5 debit
    // closes at 15, and the 15 credit of the next month brings it to 0.
    a.months[0] = {Amount::of(5), Amount(), Amount::of(15), Amount()};
    a.months[1] = {Amount(), Amount::of(15), Amount(), Amount()};
    a.months[2] = {Amount::of(99), Amount(), Amount::of(99), Amount()};   // beyond the report's months
    r.rows = {a};
    r.total.openingDebit = Amount::of(10);
    r.total.months[11].closingCredit = Amount::of(7);
    const sheet::Block b = balances::monthlyTableBlock(r);
    ASSERT_EQ(b.rows(), 3);
    // Key, name, two opening columns and twelve months of four columns: 2 + 2 + 48 = 52.
    ASSERT_EQ(b.cols(), 52);
    EXPECT_EQ(blockText(b, 1, 2, {}), QStringLiteral("\u3000增值税"));
    // section counts from 0, so fields 2 to 9 are columns 3 to 10: the opening, the whole first
    // month and the movements of the second.
    const QString filled = rowText(b, 1).section(QLatin1Char('|'), 2, 9);
    EXPECT_EQ(filled, QStringLiteral("10|-|5|-|15|-|-|15"));
    // Month m starts at column 5 + 4 * (m - 1), so the third starts at 13. The two 99s would
    // appear in columns 13 and 15 if months were not held to 2.
    for (int c = 13; c <= 52; ++c) EXPECT_EQ(blockText(b, 1, c, QStringLiteral("-")), QStringLiteral("-")) << c;
    // the total row: every month written
    EXPECT_EQ(blockText(b, 3, 2, {}), balances::totalLabel());
    EXPECT_EQ(blockText(b, 3, 3, {}), QStringLiteral("10"));
    EXPECT_EQ(blockText(b, 3, 51, {}), QStringLiteral("0"));
    // Closing credit of month 12. No row holds a 7, so the total row comes from the report's own
    // total and is not added up from the rows; nor is it cut off at r.months.
    EXPECT_EQ(blockText(b, 3, 52, {}), QStringLiteral("7"));
}

TEST(TableBlocks, QuantityTableGroupsAndUnits) {
    balances::QuantityReport r;
    balances::QuantityRow a;
    a.key = QStringLiteral(" 140301");
    a.name = QStringLiteral("钢材");
    a.unit.text = QStringLiteral("吨");
    a.debitSide = true;
    // Quantities are counted in units of 1/10000 and prices in units of 1/100: 100000 is 10 and
    // 10000 is 100.00, which makes the amount 1000.
    a.openingDebit = {balances::Quantity::fromUnits(100000), balances::UnitPrice::fromUnits(10000), Amount::of(1000)};
    a.closingDebit = {balances::Quantity::fromUnits(125000), balances::UnitPrice::fromUnits(8000), Amount::of(1000)};
    // a price that rounds to 0.00 shows empty, as a zero does
    a.periodDebit = {balances::Quantity::fromUnits(1000000), balances::UnitPrice::fromUnits(0), Amount::of(0.01)};
    // Copied from the account row, so only the key, the name and the unit differ.
    balances::QuantityRow item = a;
    item.key = QStringLiteral(" 140301 7");
    item.name = QStringLiteral("甲");
    item.unit = balances::ChartCell{QString(), 3};   // a unit cell holding a number stays one
    r.rows = {a, item};
    r.totals[0] = Amount::of(1000);
    const sheet::Block b = balances::quantityTableBlock(r);
    ASSERT_EQ(b.rows(), 4);
    // Key, name and unit, then eight groups of quantity, price and amount: 3 + 24 = 27.
    ASSERT_EQ(b.cols(), 27);
    // The opening debit fills columns 4 to 6, the period debit 10 to 12 and the closing debit 22
    // to 24; groups left unset stay empty.
    EXPECT_EQ(rowText(b, 1), QStringLiteral(" 140301|\u3000钢材|吨|10|100|1000|-|-|-|100|-|0.01|-|-|-|-|-|-|-|-|-|12.5|80|1000|-|-|-"));
    // The second part of the key puts the item one step deeper than its account.
    EXPECT_EQ(blockText(b, 2, 2, {}), QStringLiteral("\u3000\u3000甲"));
    EXPECT_TRUE(b(2, 3).isNumber());
    // Only the amount of each group is totalled, in columns 6, 9 and so on to 27, and there a zero
    // is written. Quantities in different units have no common sum, so they and the prices stay
    // empty.
    EXPECT_EQ(rowText(b, 4), QStringLiteral("-|") + balances::totalLabel() + QStringLiteral("|-|-|-|1000|-|-|0|-|-|0|-|-|0|-|-|0|-|-|0|-|-|0|-|-|0"));
}

TEST(TableBlocks, SummaryTableWritesEveryAmount) {
    balances::SummaryReport r;
    r.rows = {{QStringLiteral(" 1001"), QStringLiteral("库存现金"), Amount(), Amount::of(3)},
              {QStringLiteral(" 100201"), QStringLiteral("工商银行"), Amount::of(80), Amount()}};
    r.totalDebit = Amount::of(80);
    r.totalCredit = Amount::of(3);
    const sheet::Block b = balances::summaryTableBlock(r);
    // Two accounts, a blank row, the total and one more blank row after it.
    ASSERT_EQ(b.rows(), 5);
    // Account rows write a zero as 0 here, where the other three tables leave the cell empty.
    EXPECT_EQ(rowText(b, 1), QStringLiteral(" 1001|库存现金|0|3"));
    // Indentation follows the length of the code: none for four digits, one blank for six.
    EXPECT_EQ(rowText(b, 2), QStringLiteral(" 100201|\u3000工商银行|80|0"));
    EXPECT_EQ(rowText(b, 3), QStringLiteral("-|-|-|-"));
    EXPECT_EQ(rowText(b, 4), QStringLiteral("-|") + balances::totalLabel() + QStringLiteral("|80|3"));
    EXPECT_EQ(rowText(b, 5), QStringLiteral("-|-|-|-"));
}
