// The two database balance sheets over balance reports built here: where each account's
// balance lands, the totals, the texts of the page grid and the stop on a missing line.
#include "accounting/period.h"
#include "database/statements/balancesheet.h"
#include "database/statements/pagecommands.h"

#include "support/balancereport.h"

#include <gtest/gtest.h>

using namespace dbstatements;
using common::AccountingSystem;

namespace {

// Rows are written positionally: code, name, opening debit and credit, closing debit and credit,
// line, category. A row that leaves the category off counts as 资产类, even a liability such as 2202
// or an equity account such as 3001, so only income and expense rows have to name one.
struct Acc {
    QString code;            // without the leading blank
    QString name;
    double openDr, openCr, closeDr, closeCr;
    double line;             // 0: none
    QString category = QStringLiteral("资产类");
};

// The same line in 归属报表项目1-3; results: 本年利润 on 51 (slot 3), 非限定性 on 101, 本期盈余 on 80.
balances::BalanceReport reportOf(std::initializer_list<Acc> list, bool restricted = true) {
    balances::BalanceReport r;
    for (const Acc& a : list) {
        // The level comes from the code's length before the blank goes in front: four characters
        // give 1, anything longer gives 2, so 41010101 is level 2 just like 410101. Of the eight
        // amounts the opening pair comes first and the closing pair last; the four between them
        // stay 0.
        balances::BalanceRow b = zt::test::rep::row({QStringLiteral(" ") + a.code, a.name, a.code.size() == 4 ? 1 : 2,
                                                     QStringLiteral("借"), {a.openDr, a.openCr, 0, 0, 0, 0, a.closeDr, a.closeCr},
                                                     0, a.category});
        const balances::ReportLine l = zt::test::rep::line(a.line);
        // With the same line in all three slots a test row lands alike whichever slot a form
        // reads, so these rows cannot tell one slot from another. The result lines set below
        // differ by slot and can.
        b.lines = {l, l, l};
        r.rows.push_back(b);
    }
    r.result.unrestrictedLines = {101, 0, 51, 80};
    // Without this block the report carries no restricted account at all, the case the test
    // RestrictedLeavesMoveEvenWithoutARestrictedAccount needs.
    if (restricted) {
        r.result.restrictedCode = QStringLiteral("3102");
        r.result.restrictedLine = 105;
    }
    return r;
}

// The grid row whose line column holds n, on the left or right side.
const QStringList& rowOfLine(const CellTable& t, int line, bool left) {
    // Column 2 holds the left side's line numbers and column 6 the right side's, both as text. The
    // returned reference points into t, so the table must outlive it.
    for (const QStringList& row : t)
        if (row[left ? 2 : 6] == QString::number(line)) return row;
    // The failure is recorded without leaving the test, because gtest's fatal checks work only in
    // functions returning void. The static list gives the reference something lasting to point to,
    // and callers have to test for empty before they index.
    static const QStringList none;
    ADD_FAILURE() << "no row for line " << line;
    return none;
}

struct Shown {
    QString closing, opening;
};
// Closing and opening are picked by the form's own column map, since the two forms order them
// differently: column 3 is headed 期末余额 on one and 年初数 on the other. Fixed indexes would swap the
// two amounts on one of the forms.
Shown shown(SheetForm form, const CellTable& t, int line, bool left) {
    const QStringList& row = rowOfLine(t, line, left);
    if (row.isEmpty()) return {};
    const AmountColumns c = amountColumns(form);
    return left ? Shown{row[c.leftClosing], row[c.leftOpening]} : Shown{row[c.rightClosing], row[c.rightOpening]};
}

// Runs the whole path from report to page text: computeLines nets the accounts into lines,
// layoutCells builds the captions and line numbers, and writeAmounts fills the amounts into that
// table. An unexpected stop is reported with its message, but the remaining steps still run.
CellTable filled(SheetForm form, const balances::BalanceReport& r, AccountingSystem system = AccountingSystem::SmallEnterprise) {
    const SheetLines lines = computeLines(form, r, system);
    EXPECT_FALSE(lines.stopped) << lines.message.toStdString();
    CellTable t = layoutCells(form);
    writeAmounts(form, lines.lines, t);
    return t;
}

} // namespace

TEST(DbBalanceSheetLayout, CaptionsLineNumbersAndHeaderAsTheFormsHaveThem) {
    const CellTable se = layoutCells(SheetForm::SmallEnterprise);
    // The size includes the header in row 0, so a grid index equals the row number printed in
    // column 0: se[32][0] is "32". The size is asserted first because the checks after it index up
    // to the last row.
    ASSERT_EQ(se.size(), 33u);
    EXPECT_EQ(se[0][3], QStringLiteral("期末余额"));
    EXPECT_EQ(se[0][5], QStringLiteral("负债和所有者权益"));
    EXPECT_EQ(se[11][1], QStringLiteral("    其中：原材料"));
    EXPECT_EQ(se[11][2], QStringLiteral("10"));
    EXPECT_EQ(se[32][5], QStringLiteral("负债和所有者权益（或股东权益）总计"));
    EXPECT_EQ(se[32][6], QStringLiteral("53"));
    EXPECT_EQ(se[32][0], QStringLiteral("32"));
    const CellTable np = layoutCells(SheetForm::NonProfit);
    ASSERT_EQ(np.size(), 32u);
    EXPECT_EQ(np[0][3], QStringLiteral("年初数"));
    EXPECT_EQ(np[9][5], QStringLiteral("  一年内到期的长期负债  "));
    EXPECT_EQ(np[31][1], QStringLiteral("    资产总计"));
    EXPECT_EQ(np[31][6], QStringLiteral("120"));
    EXPECT_EQ(np[11][1], QString());
    // every line number once per side
    for (SheetForm f : {SheetForm::SmallEnterprise, SheetForm::NonProfit}) {
        // One map serves both sides of a form, so a number used once on the left and once on the
        // right fails as well. It starts afresh for each form because both use numbers such as 1.
        // A 0 stands for a side without a line and may repeat.
        std::map<int, int> seen;
        for (const SheetRow& r : sheetLayout(f).rows)
            for (int n : {r.leftLine, r.rightLine}) {
                if (n) {
                    EXPECT_EQ(++seen[n], 1) << n;
                }
            }
    }
}

TEST(DbBalanceSheetSmallEnterprise, WhereBalancesLand) {
    const balances::BalanceReport r = reportOf({
        {QStringLiteral("1001"), QStringLiteral("库存现金"), 100, 0, 150.5, 0, 1},
        {QStringLiteral("1012"), QStringLiteral("其他货币资金"), 0, 10, 0, 20, 1},        // credit on an asset line
        {QStringLiteral("1408"), QStringLiteral("委托加工物资"), 300, 0, 400, 0, 9},
        {QStringLiteral("1407"), QStringLiteral("商品进销差价"), 0, 30, 0, 40, 9},
        {QStringLiteral("1403"), QStringLiteral("原材料"), 5, 0, 6, 0, 9},
        {QStringLiteral("1411"), QStringLiteral("周转材料"), 7, 0, 8, 0, 10},            // straight onto a breakdown line
        {QStringLiteral("1601"), QStringLiteral("固定资产"), 1000, 0, 1200, 0, 18},
        {QStringLiteral("1602"), QStringLiteral("累计折旧"), 0, 100, 0, 150, 19},
        {QStringLiteral("1621"), QStringLiteral("放在合计行"), 9, 0, 9, 0, 15},
        {QStringLiteral("1801"), QStringLiteral("表外行"), 11, 0, 11, 0, 60},
        {QStringLiteral("2202"), QStringLiteral("应付账款"), 50, 0, 0, 70, 33},          // debit, then credit, on a liability
        {QStringLiteral("3001"), QStringLiteral("实收资本"), 0, 1000, 0, 1000, 48},
        {QStringLiteral("5001"), QStringLiteral("主营业务收入"), 0, 0, 0, 500, 1, QStringLiteral("损益类")},
        {QStringLiteral("5401"), QStringLiteral("主营业务成本"), 0, 0, 200, 0, 2, QStringLiteral("损益类")},
    });
    const SheetForm se = SheetForm::SmallEnterprise;
    const CellTable t = filled(se, r);
    struct Case {
        int line;
        bool left;
        const char* closing;
        const char* opening;
    };
    const Case cases[] = {
        {1, true, "130.50", "90.00"},
        {2, true, "0.00", "0.00"},              // fed by nothing (the 损益类 rows go to 51)
        {9, true, "366.00", "275.00"},
        {10, true, "14.00", "12.00"},           // 原材料 by its name, 周转材料 by its own line
        {11, true, "400.00", "300.00"},
        {12, true, "-40.00", "-30.00"},
        {13, true, "0.00", "0.00"},
        {15, true, "496.50", "365.00"},         // 1-9 and 14; not 10-13, not the account on 15
        {18, true, "1,200.00", "1,000.00"},
        {19, true, "150.00", "100.00"},
        {20, true, "1,050.00", "900.00"},
        {29, true, "1,050.00", "900.00"},
        {30, true, "1,546.50", "1,265.00"},
        {33, false, "70.00", "-50.00"},
        {41, false, "70.00", "-50.00"},
        {47, false, "70.00", "-50.00"},
        {51, false, "300.00", "0.00"},          // unclosed income less expense
        {52, false, "1,300.00", "1,000.00"},
        {53, false, "1,370.00", "950.00"},
    };
    for (const Case& c : cases) {
        const Shown s = shown(se, t, c.line, c.left);
        EXPECT_EQ(s.closing, QString::fromUtf8(c.closing)) << "line " << c.line;
        EXPECT_EQ(s.opening, QString::fromUtf8(c.opening)) << "line " << c.line;
    }
    // headings and the empty right-hand rows carry nothing
    for (int row : {1, 17})
        for (int col : {3, 4}) EXPECT_EQ(t[std::size_t(row)][col], QString()) << row;
    // Columns 5 and 6 are checked along with the amounts, so these rows must have neither a
    // caption nor a line number on the right.
    for (int row = 20; row <= 25; ++row)
        for (int col : {5, 6, 7, 8}) EXPECT_EQ(t[std::size_t(row)][col], QString()) << row;
}

TEST(DbBalanceSheetSmallEnterprise, NoBreakdownOutsideTheSmallEnterpriseSystem) {
    const balances::BalanceReport r = reportOf({
        {QStringLiteral("1403"), QStringLiteral("原材料"), 5, 0, 6, 0, 9},
        {QStringLiteral("1411"), QStringLiteral("周转材料"), 7, 0, 8, 0, 13},
    });
    const CellTable t = filled(SheetForm::SmallEnterprise, r, AccountingSystem::NonProfit);
    EXPECT_EQ(shown(SheetForm::SmallEnterprise, t, 10, true).closing, QStringLiteral("0.00"));
    EXPECT_EQ(shown(SheetForm::SmallEnterprise, t, 13, true).closing, QStringLiteral("8.00"));
    EXPECT_EQ(shown(SheetForm::SmallEnterprise, t, 9, true).closing, QStringLiteral("6.00"));
}

TEST(DbBalanceSheet, AMissingLineStopsNamingTheKey) {
    // 6001 has no balance and is an income account, yet it stops the run, so neither a zero amount
    // nor the category excuses a top-level account from having a line. 6002 lacks one too, but the
    // message names the earlier row.
    const balances::BalanceReport r = reportOf({
        {QStringLiteral("1001"), QStringLiteral("库存现金"), 1, 0, 1, 0, 1},
        {QStringLiteral("100101"), QStringLiteral("子目"), 1, 0, 1, 0, 0},         // a sub-account needs none
        {QStringLiteral("6001"), QStringLiteral("收入"), 0, 0, 0, 0, 0, QStringLiteral("损益类")},
        {QStringLiteral("6002"), QStringLiteral("其他"), 0, 0, 0, 0, 0},
    });
    const SheetLines se = computeLines(SheetForm::SmallEnterprise, r, AccountingSystem::SmallEnterprise);
    EXPECT_TRUE(se.stopped);
    EXPECT_TRUE(se.message.startsWith(QStringLiteral("  1、发现科目：  6001 在科目设置表中 Z 列")));
    EXPECT_TRUE(se.message.endsWith(QStringLiteral("  2、填写方法：左侧菜单--科目--设置报表公式，打开新页面中，在【报表公式3】列选中当前科目，选择归属的报表项目。")));
    // The same account stops both forms, but each message points to the column its form reads: Z
    // and 报表公式3 for the small-enterprise form, V and 报表公式1 for this one. A stopped result carries
    // no lines.
    const SheetLines np = computeLines(SheetForm::NonProfit, r, AccountingSystem::NonProfit);
    EXPECT_TRUE(np.stopped);
    EXPECT_TRUE(np.message.contains(QStringLiteral(" 6001 在科目设置表中 V 列")));
    EXPECT_TRUE(np.message.contains(QStringLiteral("【报表公式1】")));
    EXPECT_TRUE(np.lines.empty());
}

TEST(DbBalanceSheetNonProfit, WhereBalancesLand) {
    const QString pl = QStringLiteral("损益类"), restricted = QStringLiteral("损益类（限定性）");
    const balances::BalanceReport r = reportOf({
        {QStringLiteral("1001"), QStringLiteral("现金"), 100, 0, 200, 0, 1},
        {QStringLiteral("1121"), QStringLiteral("应收账款"), 500, 0, 600, 0, 3},
        {QStringLiteral("1131"), QStringLiteral("坏账准备"), 0, 20, 0, 30, 3},          // contra, nets into 3
        {QStringLiteral("1141"), QStringLiteral("无行"), 40, 0, 50, 0, 5},              // no row of its own
        {QStringLiteral("1501"), QStringLiteral("固定资产"), 1000, 0, 1000, 0, 31},
        {QStringLiteral("1502"), QStringLiteral("累计折旧"), 0, 100, 0, 150, 32},
        {QStringLiteral("2101"), QStringLiteral("短期借款"), 0, 300, 0, 300, 61},
        {QStringLiteral("3101"), QStringLiteral("非限定性净资产"), 0, 1220, 0, 1220, 101},
        {QStringLiteral("3102"), QStringLiteral("限定性净资产"), 0, 0, 0, 0, 105},
        {QStringLiteral("4101"), QStringLiteral("捐赠收入"), 0, 0, 0, 400, 1, pl},
        {QStringLiteral("410101"), QStringLiteral("限定性"), 0, 0, 0, 250, 0, restricted},
        {QStringLiteral("41010101"), QStringLiteral("甲"), 0, 0, 0, 100, 0, restricted},
        {QStringLiteral("41010102"), QStringLiteral("乙"), 0, 0, 0, 150, 0, restricted},
        {QStringLiteral("410102"), QStringLiteral("非限定性"), 0, 0, 0, 150, 0, pl},
        {QStringLiteral("5101"), QStringLiteral("业务活动成本"), 0, 0, 60, 0, 12, pl},
    });
    const SheetForm np = SheetForm::NonProfit;
    const CellTable t = filled(np, r, AccountingSystem::NonProfit);
    struct Case {
        int line;
        bool left;
        const char* closing;
        const char* opening;
    };
    const Case cases[] = {
        {1, true, "200.00", "100.00"},
        {2, true, "", ""},                      // zero detail lines stay empty
        {3, true, "570.00", "480.00"},
        {20, true, "820.00", "620.00"},         // line 5 counted
        {30, true, "0.00", "0.00"},             // totals always shown
        {32, true, "150.00", "100.00"},
        {33, true, "850.00", "900.00"},
        {40, true, "850.00", "900.00"},
        {60, true, "1,670.00", "1,520.00"},
        {61, false, "300.00", "300.00"},
        {101, false, "1,310.00", "1,220.00"},   // 1220 + 150 income − 60 cost
        {105, false, "250.00", ""},             // the restricted leaves once
        {110, false, "1,560.00", "1,220.00"},
        {100, false, "300.00", "300.00"},
        {120, false, "1,860.00", "1,520.00"},
    };
    for (const Case& c : cases) {
        const Shown s = shown(np, t, c.line, c.left);
        EXPECT_EQ(s.closing, QString::fromUtf8(c.closing)) << "line " << c.line;
        EXPECT_EQ(s.opening, QString::fromUtf8(c.opening)) << "line " << c.line;
    }
}

TEST(DbBalanceSheetNonProfit, GovernmentCategoriesGoToTheSurplusLine) {
    const balances::BalanceReport r = reportOf({
        {QStringLiteral("4001"), QStringLiteral("财政拨款收入"), 0, 0, 0, 90, 1, QStringLiteral("收入类")},
        {QStringLiteral("5001"), QStringLiteral("业务活动费用"), 0, 0, 40, 0, 2, QStringLiteral("费用类")},
        {QStringLiteral("6001"), QStringLiteral("预算收入"), 0, 0, 0, 5, 3, QStringLiteral("预算收入类")},
    });
    const SheetLines l = computeLines(SheetForm::NonProfit, r, AccountingSystem::Government);
    // This has to be fatal: a stopped result has no lines, and at() below would throw.
    ASSERT_FALSE(l.stopped);
    // The amount is debit less credit, 40 − 90 − 5 = −55, not the credit-positive figure the other
    // tests read from the written cells.
    EXPECT_EQ(l.lines.at(80).closing, common::Amount::of(-55));
    EXPECT_TRUE(l.lines.at(1).closing.isZero());
}

TEST(DbBalanceSheetNonProfit, RestrictedLeavesMoveEvenWithoutARestrictedAccount) {
    // the report found no 限定性净资产: the restricted part leaves the unrestricted line for line 0
    const balances::BalanceReport r = reportOf(
        {{QStringLiteral("4101"), QStringLiteral("捐赠收入"), 0, 0, 0, 100, 1, QStringLiteral("损益类（限定性）")}}, false);
    const SheetLines l = computeLines(SheetForm::NonProfit, r, AccountingSystem::NonProfit);
    // The income brings −100 to this line and the restricted leaf takes it away again, which
    // leaves zero. Here 4101 has no sub-accounts, so the top-level account is itself the leaf.
    EXPECT_TRUE(l.lines.at(101).closing.isZero());
    EXPECT_EQ(l.lines.at(0).closing, common::Amount::of(-100));
}

TEST(DbStatementPageCommands, PeriodOfTheLabelEachDefaultOnItsOwn) {
    struct Case {
        const char* caption;
        accounting::YearMonth expected;
    };
    // The fallback of March 2025 shares neither its year nor its month with any caption that can
    // be read, so each expected value shows whether a part was read or defaulted. "2023 年 xx 月份"
    // keeps 2023 and takes only month 3.
    const Case cases[] = {
        {"2024 年 5 月 31 日", {2024, 5}},
        {"2024 年 05 月 31 日", {2024, 5}},
        {"2024 年 12 月 31 日", {2024, 12}},
        {"2024 年 05 月份", {2024, 5}},
        {"  年    月    日", {2025, 3}},        // the designed placeholder: the last voucher month
        {"xxxx 年 xx 月份", {2025, 3}},
        {"2023 年 xx 月份", {2023, 3}},
        {"    年 07 月 31 日", {2025, 7}},
        {"", {2025, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accounting::readPeriodLabel(accounting::PeriodLabel::Date, QString::fromUtf8(c.caption), {2025, 3}), c.expected) << c.caption;
}

TEST(DbStatementPageCommands, CashFlowRefreshKeepsAQuarterOnlyAtItsLastMonth) {
    struct Case {
        int month, quarter;
        RefreshSpan expected;
    };
    // The expected span is first month, last month, quarter. A quarter is kept only when the month
    // is three times its number: 12 = 3 × 4 gives 10 to 12. Otherwise the span is the single month
    // with quarter 0, and a quarter of 0 passed in gives the same.
    const Case cases[] = {
        {3, 1, {1, 3, 1}},     // after 一季度 the label shows March
        {12, 4, {10, 12, 4}},
        {5, 2, {5, 5, 0}},     // a month of the quarter other than its last: month mode
        {6, 1, {6, 6, 0}},     // another quarter's last month
        {6, 0, {6, 6, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(refreshSpan(c.month, c.quarter), c.expected) << c.month << ' ' << c.quarter;
}

TEST(DbStatementPageCommands, RowHeightStepsAndMembers) {
    std::vector<int> seen{kDesignedRowHeight};
    EXPECT_EQ(rowHeightUp(kDesignedRowHeight), kDesignedRowHeight);
    // Three steps of 28 lead from 360 to 276; the fourth call shows that the height stays at the
    // lower limit. The way back up is checked alike against the designed height.
    for (int i = 0; i < 4; ++i) seen.push_back(rowHeightDown(seen.back()));
    EXPECT_EQ(seen, (std::vector<int>{360, 332, 304, 276, 276}));
    std::vector<int> back{276};
    for (int i = 0; i < 4; ++i) back.push_back(rowHeightUp(back.back()));
    EXPECT_EQ(back, (std::vector<int>{276, 304, 332, 360, 360}));
    // The lookup returns a pointer, null for a number without commands, as 23 shows at the end.
    // The row-height commands are independent of each other: 47 has the one up but not the one
    // down, so each must be tested by itself.
    EXPECT_TRUE(statementPageCommands(29)->hidesHint);
    EXPECT_FALSE(statementPageCommands(33)->hidesHint);
    EXPECT_TRUE(statementPageCommands(46)->setsStartMonth && !statementPageCommands(46)->rowHeightUp);
    EXPECT_TRUE(statementPageCommands(47)->rowHeightUp && !statementPageCommands(47)->rowHeightDown);
    EXPECT_FALSE(statementPageCommands(23));
}
