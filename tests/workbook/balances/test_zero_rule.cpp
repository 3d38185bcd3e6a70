// The account balance engine's empty rows follow the amount's zero rule: an opening that
// rounds to 0.00 (the tie 0.005 included, as VB's Round takes it to the even 0.00) is none.

#include "book.h"

#include "workbook/balances/engine.h"
#include "workbook/balances/state.h"

#include <gtest/gtest.h>

using namespace zt::test;
using balances::state;

namespace {
class ZeroRuleTest : public BalanceTest {};

bool hasRow(const QString& key) {
    for (int r = 1; r < state().g_balanceRowCount; ++r)
        if (blockText(state().g_balanceRows, r, 1, QString()) == key) return true;
    return false;
}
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
        ASSERT_TRUE(balances::ComputeAccountBalances()) << c.opening;
        EXPECT_EQ(hasRow(QStringLiteral(" 1001")), c.row) << c.opening;
        // the lookup keeps no opening that shows as 0.00
        if (!c.row) {
            EXPECT_TRUE(state().g_dicOpeningDebit.Item(QStringLiteral(" 1001")).string().isEmpty()) << c.opening;
        }
    }
}
