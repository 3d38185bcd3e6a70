// Line sums of the balance sheets over balance reports built here: routing by category, the
// restricted transfer, the missing-line stop, line-number cells and inventory sub-lines.
#include "workbook/statements/formats.h"
#include "workbook/statements/lines.h"

#include "platform/sheet/model.h"
#include "support/balancereport.h"

#include <gtest/gtest.h>

using namespace statements;
using balances::ReportLine;
using sheet::CellValue;

namespace {

// Only the opening and closing balances vary between tests, and reportOf sets the four amounts
// between them to 0.
struct Row {
    QString code;          // without the leading blank
    QString name;
    double openDr, openCr, closeDr, closeCr;
    QString category;
    ReportLine line;       // the same line in V, X and Z
};

// The resultLines entries are indexed by resultSlot, so one report can serve several formats with
// a different result line for each.
balances::BalanceReport reportOf(std::initializer_list<Row> list, const std::array<std::int32_t, 4>& resultLines = {0, 0, 0, 0}) {
    balances::BalanceReport r;
    for (const Row& x : list) {
        // The code is stored with a leading blank, which also shows up in the expected messages.
        // Every row is marked 借, even accounts with a credit balance, so the signs expected below
        // follow from the debit and credit amounts alone.
        balances::BalanceRow b = zt::test::rep::row({QStringLiteral(" ") + x.code, x.name, 1, QStringLiteral("借"),
                                                     {x.openDr, x.openCr, 0, 0, 0, 0, x.closeDr, x.closeCr}, 0, x.category});
        // The same line goes into all three columns, so switching the format changes the routing
        // under test but not the line a row asks for.
        b.lines = {x.line, x.line, x.line};
        r.rows.push_back(b);
    }
    r.result.unrestrictedLines = resultLines;
    return r;
}

ReportLine n(double v) {
    ReportLine l;
    l.given = true;
    l.number = v;
    l.text = QString::number(v);
    return l;
}
ReportLine t(const char* s) { return zt::test::rep::textLine(QString::fromUtf8(s)); }
// Returns cents, or -1 when the map has no such line. The amounts in these tests are whole units,
// so no real sum comes to -1 and an absent line cannot pass for a balance.
qint64 closing(const StatementLineSums& s, double line) { return s.lines.count(line) ? s.lines.at(line).closing.cents() : -1; }
qint64 opening(const StatementLineSums& s, double line) { return s.lines.count(line) ? s.lines.at(line).opening.cents() : -1; }

TEST(Routing, CategoriesByFormat) {
    struct Case {
        const char* category;
        Route f1, f2, f3;
    };
    // The category has to match as a whole: 事业收入类 ends in 收入类 and still stays on its own line in
    // all three formats. 损益类（限定性） leaves the result line only in the old format.
    const Case cases[] = {
        {"损益类", Route::ResultLine, Route::ResultLine, Route::ResultLine},
        {"损益类（限定性）", Route::ResultLine, Route::OwnLine, Route::ResultLine},
        {"收入类", Route::SurplusToResult, Route::OwnLine, Route::OwnLine},
        {"费用类", Route::SurplusToResult, Route::OwnLine, Route::OwnLine},
        {"预算收入类", Route::SurplusToResult, Route::OwnLine, Route::OwnLine},
        {"预算支出类", Route::SurplusToResult, Route::OwnLine, Route::OwnLine},
        {"预算结余类", Route::SurplusToResult, Route::OwnLine, Route::OwnLine},
        {"资产类", Route::OwnLine, Route::OwnLine, Route::OwnLine},
        {"净资产类", Route::OwnLine, Route::OwnLine, Route::OwnLine},
        {"事业收入类", Route::OwnLine, Route::OwnLine, Route::OwnLine},
    };
    for (const Case& c : cases) {
        const QString cat = QString::fromUtf8(c.category);
        EXPECT_EQ(routeOf(Format::New, cat), c.f1) << c.category;
        EXPECT_EQ(routeOf(Format::Old, cat), c.f2) << c.category;
        EXPECT_EQ(routeOf(Format::SmallEnterprise, cat), c.f3) << c.category;
    }
}

TEST(LineSums, OwnLinesResultLineAndNetDebit) {
    const balances::BalanceReport rows = reportOf({{"1001", "库存现金", 100, 0, 150, 0, "资产类", n(1)},
                                                   {"1002", "银行存款", 50, 0, 20, 0, "资产类", n(1)},
                                                   {"1602", "累计折旧", 0, 30, 0, 40, "资产类", n(19)},
                                                   {"2202", "应付账款", 0, 120, 0, 100, "负债类", n(36)},
                                                   {"5001", "主营业务收入", 0, 0, 0, 30, "损益类", n(1)}},
                                                  {63, 68, 51, 0});
    LineOptions o;
    for (Format f : {Format::New, Format::Old, Format::SmallEnterprise}) {
        o.format = f;
        const StatementLineSums s = sumLines(rows, o);
        ASSERT_FALSE(s.stopped);
        EXPECT_EQ(closing(s, 1), 17000);                 // the income stays off 货币资金
        EXPECT_EQ(opening(s, 1), 15000);
        EXPECT_EQ(closing(s, 19), -4000);                // a credit balance is negative in the map
        EXPECT_EQ(closing(s, 36), -10000);
        EXPECT_EQ(closing(s, rows.result.unrestrictedLines[std::size_t(resultSlot(f))]), -3000);
    }
}

TEST(LineSums, RestrictedLeavesMoveToTheRestrictedLineOnlyWhenTheRunFoundTheAccount) {
    // 4101 捐赠收入 with a restricted leaf 410102 and a restricted parent 410103 over 41010301
    balances::BalanceReport rows = reportOf({{"4101", "捐赠收入", 0, 0, 0, 1000, "损益类", n(1)},
                                             {"410101", "非限定", 0, 0, 0, 600, "损益类", n(1)},
                                             {"410102", "限定", 0, 0, 0, 300, "损益类（限定性）", n(1)},
                                             {"410103", "限定上级", 0, 0, 0, 100, "损益类（限定性）", n(1)},
                                             {"41010301", "限定明细", 0, 0, 0, 100, "损益类（限定性）", n(1)}},
                                            {101, 101, 51, 0});
    rows.result.restrictedLine = 105;
    rows.result.restrictedCode = QStringLiteral("3102");
    LineOptions o;
    StatementLineSums s = sumLines(rows, o);
    EXPECT_EQ(closing(s, 101), -60000);
    EXPECT_EQ(closing(s, 105), -40000);   // leaves only: 300 + 100, the parent not twice
    rows.result.restrictedCode.clear();   // no 限定性净资产 in the chart: its line is not used
    s = sumLines(rows, o);
    EXPECT_EQ(closing(s, 101), -100000);
    EXPECT_FALSE(s.lines.count(105));
    rows.result.restrictedLine = 0;
    EXPECT_FALSE(sumLines(rows, o).lines.count(0));   // no transfer creates line 0
    // Both values are restored so that the old format is the only reason left for the transfer not
    // to happen.
    rows.result.restrictedCode = QStringLiteral("3102");
    rows.result.restrictedLine = 105;
    o.format = Format::Old;               // format 2 never transfers
    EXPECT_EQ(closing(sumLines(rows, o), 101), -100000);
}

TEST(LineSums, GovernmentIncomeExpenseAndBudgetGoToTheSurplusLine) {
    const balances::BalanceReport rows = reportOf({{"1001", "库存现金", 0, 0, 500, 0, "资产类", n(2)},
                                                   {"4001", "财政拨款收入", 0, 0, 0, 800, "收入类", n(2)},
                                                   {"5001", "业务活动费用", 0, 0, 300, 0, "费用类", n(15)},
                                                   {"6001", "财政拨款预算收入", 0, 0, 0, 800, "预算收入类", n(80)},
                                                   {"8001", "资金结存", 0, 0, 800, 0, "预算结余类", n(80)}},
                                                  {0, 0, 0, 80});
    LineOptions o;
    const StatementLineSums s = sumLines(rows, o);
    EXPECT_EQ(closing(s, 2), 50000);
    EXPECT_EQ(closing(s, 80), -50000);
    EXPECT_FALSE(s.lines.count(15));
}

TEST(LineSums, LineNumberCells) {
    struct Case {
        // A case that stops is checked by its message, and at is used only for a case that goes
        // through.
        ReportLine line;
        bool stops;
        double at;
        const char* says;
    };
    const Case cases[] = {
        {n(3), false, 3, ""},
        {n(0), false, 0, ""},            // 0 is a line, not a missing one
        {t("三"), true, 0, "“三”不是数字"},
        {ReportLine(), true, 0, "V 列 归属的报表项目行次 未填"},
    };
    for (const Case& c : cases) {
        const balances::BalanceReport rows = reportOf({{"1121", "应收票据", 0, 0, 10, 0, "资产类", c.line}});
        const StatementLineSums s = sumLines(rows, LineOptions());
        EXPECT_EQ(s.stopped, c.stops) << c.says;
        if (c.stops) {
            // The message must give both the cause and the account code, so that the user can find
            // the cell to correct.
            EXPECT_TRUE(s.message.contains(QString::fromUtf8(c.says))) << s.message.toStdString();
            EXPECT_TRUE(s.message.contains(QStringLiteral("1121"))) << s.message.toStdString();
        } else {
            EXPECT_EQ(closing(s, c.at), 1000);
        }
    }
}

TEST(LineSums, MissingLineStopsAtTheFirstLevelOneAccountAndNamesItsColumn) {
    // The row order matters. The sub-account 100101 without a line comes first and must not stop
    // the run, then 1122 stops it, and 1123 is never named. The empty line sits in every column,
    // so each format stops at the same account and only the column in the message differs.
    const balances::BalanceReport rows = reportOf({{"1001", "库存现金", 0, 0, 1, 0, "资产类", n(1)},
                                                   {"100101", "明细", 0, 0, 1, 0, "资产类", ReportLine()},   // a sub-account needs none
                                                   {"1122", "应收账款", 0, 0, 1, 0, "资产类", ReportLine()},
                                                   {"1123", "预付账款", 0, 0, 1, 0, "资产类", ReportLine()}});
    for (Format f : {Format::New, Format::Old, Format::SmallEnterprise}) {
        LineOptions o;
        o.format = f;
        const StatementLineSums s = sumLines(rows, o);
        ASSERT_TRUE(s.stopped);
        EXPECT_EQ(s.message, missingLineMessage(f, QStringLiteral(" 1122")));
    }
    // The text is compared in full. The two blanks before 1122 are one from the message and one
    // from the stored code.
    EXPECT_EQ(missingLineMessage(Format::New, QStringLiteral(" 1122")),
              QStringLiteral("  1、发现科目：  1122 在科目设置表中 V 列 归属的报表项目行次 未填，必须先指定所有一级科目属于哪个报表项目，报表才能正确生成。\r\n"
                             "  2、填写方法：科目设置表 平时处于隐藏状态，点击本软件的设置标签时，科目设置表即自动转为显示状态，在此表的 V 列填入科目的对应所属报表项目行次。"));
    // The old format names column X where the new one names V, and this closing sentence has no
    // blanks around the letter.
    EXPECT_TRUE(missingLineMessage(Format::Old, QString()).endsWith(QStringLiteral("在此表的X列填入科目的对应所属报表项目行次。")));
}

TEST(LineSums, InventorySubLinesByName) {
    const balances::BalanceReport rows = reportOf({{"1403", "原材料", 0, 0, 100, 0, "资产类", n(9)},
                                                   {"1405", "库存商品", 0, 0, 200, 0, "资产类", n(9)},
                                                   {"1401", "材料采购", 0, 0, 10, 0, "资产类", n(9)},
                                                   {"1406", "发出商品", 0, 0, 20, 0, "资产类", n(9)},
                                                   {"4001", "生产成本", 0, 0, 5, 0, "成本类", n(9)},
                                                   {"1411", "周转材料", 0, 0, 7, 0, "资产类", n(9)}});
    LineOptions o;
    o.format = Format::SmallEnterprise;
    o.inventorySubLines = true;
    StatementLineSums s = sumLines(rows, o);
    EXPECT_EQ(closing(s, 9), 34200);
    EXPECT_EQ(closing(s, 10), 11000);
    EXPECT_EQ(closing(s, 11), 500);
    EXPECT_EQ(closing(s, 12), 22000);
    EXPECT_EQ(closing(s, 13), 700);
    o.inventorySubLines = false;   // another system: line 9 only
    s = sumLines(rows, o);
    EXPECT_FALSE(s.lines.count(10) || s.lines.count(12));
}

TEST(Texts, ReportDateAndTemplateLines) {
    // The day is the last one of the month, so February gives 29 in the leap year 2024 and 28 in
    // 2025. The eight leading blanks are part of the text.
    EXPECT_EQ(reportDateText(2024, 12), QStringLiteral("        2024 年 12 月 31 日"));
    EXPECT_EQ(reportDateText(2024, 2), QStringLiteral("        2024 年 2 月 29 日"));
    EXPECT_EQ(reportDateText(2025, 2), QStringLiteral("        2025 年 2 月 28 日"));
    // A template cell counts as a line number whether it holds a number or digits as text. Zero is
    // a valid line, while other text and an empty cell give no value, so a caller must test for
    // presence and not for zero.
    EXPECT_EQ(templateLine(CellValue::number(5)), std::optional<double>(5));
    EXPECT_EQ(templateLine(CellValue::text(QStringLiteral("5"))), std::optional<double>(5));
    EXPECT_EQ(templateLine(CellValue::number(0)), std::optional<double>(0));
    EXPECT_FALSE(templateLine(CellValue::text(QStringLiteral("合计"))));
    EXPECT_FALSE(templateLine(CellValue()));
    // The number is padded to two digits, so 0 shares the name ending in 01 and 20 is used
    // unchanged.
    EXPECT_EQ(balanceSheetTemplate(0), QStringLiteral("资产负债表模板01"));
    EXPECT_EQ(balanceSheetTemplate(20), QStringLiteral("资产负债表模板20"));
}

} // namespace
