// The statement rules both formats share: the sign a balance-sheet line is shown with, the
// signers' footer of 会小企01表, and the one reading of a period label.
#include "accounting/period.h"
#include "accounting/statement.h"

#include <gtest/gtest.h>

using namespace accounting;
using common::Amount;

// Checks the wording and sign rules of the statements on literal inputs, with no state shared
// between the tests. balanceSheetLine finds a line's sums in a LineMap and multiplies both by
// shownSign; the signer and unit texts are compared blank by blank, as their spacing is part of
// the layout; readPeriodLabel is given a fallback for whatever a label leaves out.
TEST(BalanceSheetLine, TheOtherSideAndTheSubtractedAssetLinesShowCreditsPositive) {
    const struct {
        Side side;
        const char* caption;
        int sign;
    } cases[] = {
        {Side::Assets, "  货币资金", 1},
        {Side::Assets, "  减：累计折旧", -1},
        {Side::Assets, "    减：固定资产减值准备", -1},
        {Side::Assets, "  固定资产账面价值", 1},
        {Side::Claims, "  短期借款", -1},
        {Side::Claims, "  累计折旧", -1},
    };
    // The one pair of sums serves all cases. Both are credit balances, held as negative, so a sign
    // of -1 shows 500 and 800 and a sign of 1 leaves -500 and -800.
    const LineMap lines{{19, {Amount::of(-500), Amount::of(-800)}}};
    for (const auto& c : cases) {
        const QString caption = QString::fromUtf8(c.caption);
        // On the asset side the 减： after the leading blanks turns the sign, whatever the depth of
        // the indent. On the claims side the caption does not matter: 累计折旧 without 减： is still -1.
        EXPECT_EQ(shownSign(c.side, caption), c.sign) << c.caption;
        const std::optional<StatementLine> l = balanceSheetLine(c.side, caption, 19, lines);
        // Stops the test here if there is no line, since the checks below read through the
        // optional.
        ASSERT_TRUE(l) << c.caption;
        EXPECT_EQ(l->opening, Amount::of(-500 * c.sign)) << c.caption;
        EXPECT_EQ(l->closing, Amount::of(-800 * c.sign)) << c.caption;
        EXPECT_EQ(l->caption, caption);
        EXPECT_EQ(l->line, 19);
    }
    // a line the sums do not have is not shown
    EXPECT_FALSE(balanceSheetLine(Side::Assets, QStringLiteral("  货币资金"), 1, lines));
}

TEST(BalanceSheetFooter, EmptyNamesKeepTheLabelsInPlace) {
    // The blanks that stand in for an empty name. They hold the labels after it in place, and the
    // last name is filled the same way.
    const QString eleven(11, QLatin1Char(' '));
    EXPECT_EQ(smallEnterpriseFooter({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("赵六")}),
              QStringLiteral("      单位负责人：张三                             财会负责人：李四                           复核： 王五"
                             "                                制表：赵六"));
    EXPECT_EQ(smallEnterpriseFooter({}), QStringLiteral("      单位负责人：") + eleven + QStringLiteral("                             财会负责人：") +
                                             eleven + QStringLiteral("                           复核： ") + eleven +
                                             QStringLiteral("                                制表：") + eleven);
    // only an empty name is replaced: blanks are a name as given
    EXPECT_TRUE(smallEnterpriseFooter({QStringLiteral("  "), QString(), QString(), QString()}).startsWith(QStringLiteral("      单位负责人：  ") + QString(29, QLatin1Char(' '))));
    // Four names go in and three texts come out: the fourth name fills the third text, and the
    // empty third name leaves no trace.
    const std::array<QString, 3> texts = formSignerTexts({QStringLiteral("张三"), QStringLiteral("李四"), QString(), QStringLiteral("赵六")});
    EXPECT_EQ(texts[0], QStringLiteral("    企业负责人：张三"));
    EXPECT_EQ(texts[1], QStringLiteral("会计机构负责人：李四"));
    EXPECT_EQ(texts[2], QStringLiteral("制表人：赵六"));
    // The two formats differ by a single leading blank, which the small-enterprise caption has and
    // the new one does not.
    EXPECT_EQ(unitCaption(Format::SmallEnterprise, QStringLiteral("甲")), QStringLiteral(" 编制单位： 甲"));
    EXPECT_EQ(unitCaption(Format::New, QStringLiteral("甲")), QStringLiteral("编制单位： 甲"));
}

// The fallback is 2026 and 8, and year and month use it separately: "2023 年 xx 月份" keeps 2023 and
// takes month 8, while a blank year before 07 gives 2026 and 7. A span is read at its end, so
// January to June gives 6, and a blank end does not borrow the start's month. Months 00 and 13
// count as unreadable. The day is not part of the result.
TEST(PeriodLabel, YearAndMonthReadByPlaceEachFallingBackOnItsOwn) {
    const struct {
        PeriodLabel kind;
        const char* text;
        YearMonth read;
    } cases[] = {
        {PeriodLabel::Span, "期间： 2024 年 01 月 - 2024 年 06 月", {2024, 6}},
        {PeriodLabel::Span, "期间：  年 01 月 -  年  月", {2026, 8}},
        {PeriodLabel::Span, "期间： 2024 年 01 月 - 2024 年 13 月", {2024, 8}},
        {PeriodLabel::Date, "2024 年 02 月 29 日", {2024, 2}},
        {PeriodLabel::Date, "2024 年 5 月 31 日", {2024, 5}},
        {PeriodLabel::Date, "2025 年 09 月份", {2025, 9}},
        {PeriodLabel::Date, "  年    月    日", {2026, 8}},
        {PeriodLabel::Date, "2023 年 xx 月份", {2023, 8}},
        {PeriodLabel::Date, "    年 07 月 31 日", {2026, 7}},
        {PeriodLabel::Date, "2024 年 00 月份", {2024, 8}},
        {PeriodLabel::Date, "", {2026, 8}},
    };
    for (const auto& c : cases) EXPECT_EQ(readPeriodLabel(c.kind, QString::fromUtf8(c.text), {2026, 8}), c.read) << c.text;
}
