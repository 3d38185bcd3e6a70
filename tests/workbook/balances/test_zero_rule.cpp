// The account balance engine's empty rows follow the amount's zero rule: an opening that
// rounds to 0.00 (the tie 0.005 included, as VB's Round takes it to the even 0.00) is none.

#include "book.h"

#include "workbook/balances/engine.h"

#include <gtest/gtest.h>

using namespace zt::test;

namespace {
class ZeroRuleTest : public BalanceTest {};
} // namespace

TEST_F(ZeroRuleTest, AnOpeningThatRoundsToZeroMakesNoRow) {
    const struct Case {
        double opening;
        bool row;
    } cases[] = {{0.004, false}, {0.005, false}, {-0.005, false}, {0.0051, true}, {0.015, true}, {0.01, true}};
    for (const Case& c : cases) {
        resetAll();
        Book b;
        b.accounts({{QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), c.opening}});
        b.profitAccount();
        const balances::BalanceReport r = balances::computeAccountBalances(*b.wb, b.request);
        ASSERT_FALSE(r.failure) << c.opening;
        EXPECT_EQ(r.rows.size(), c.row ? 1u : 0u) << c.opening;
        if (c.row) {
            EXPECT_EQ(r.rows[0].figures.openingDebit, common::Amount::of(c.opening)) << c.opening;
        }
    }
}
