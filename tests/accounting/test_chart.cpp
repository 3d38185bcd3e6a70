// The order of an account list for typed text, which the lists of both formats share.

#include "accounting/chart.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Puts small code lists through putTypedCodeFirst and compares the order, then asks typedCodeRank
// for single pairs. An exact code ranks 0, a code that begins with the typed text 1 and the rest
// 2. Items of equal rank keep their listed order, as 112202 stays before 11220205.
TEST(TypedCodeFirst, TheTypedCodeThenItsBranchThenTheRest) {
    struct Case {
        const char* name;
        const char* typed;
        QStringList listed;   // in the list's own order
        QStringList want;
    } const cases[] = {
        {"a code held inside another listed first", "2202", {"112202", "11220205", "2202", "220201"},
         {"2202", "220201", "112202", "11220205"}},
        {"a parent stays before its sub-accounts", "1122", {"1122", "112201", "112202"}, {"1122", "112201", "112202"}},
        {"no exact code: codes that begin with it first", "220", {"112202", "2201", "2202"}, {"2201", "2202", "112202"}},
        {"names keep their order", "应付", {"2202", "220201"}, {"2202", "220201"}},
        {"blanks around the typed code", " 2202 ", {"112202", "2202"}, {"2202", "112202"}},
        {"nothing typed changes nothing", "", {"112202", "2202"}, {"112202", "2202"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list = c.listed;
        // The list is reordered in place, so each case works on its own copy. The last argument
        // tells which text of an item is its code; here the item is the code.
        accounting::putTypedCodeFirst(list, QString::fromUtf8(c.typed), [](const QString& code) { return code; });
        EXPECT_EQ(list, c.want);
    }
    EXPECT_EQ(accounting::typedCodeRank(QStringLiteral("2202"), QStringLiteral("2202")), 0);
    EXPECT_EQ(accounting::typedCodeRank(QStringLiteral("220201"), QStringLiteral("2202")), 1);
    // 112202 holds 2202 only at its end, which counts no more than not holding it at all.
    EXPECT_EQ(accounting::typedCodeRank(QStringLiteral("112202"), QStringLiteral("2202")), 2);
}

} // namespace
