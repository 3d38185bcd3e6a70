// The balance report over a chart and the sums of its lines: the roll-up through the code
// structure, the rows and their figures, the total and the result account, each case a chart
// and lines built here, with no workbook and no database.

#include "accounting/balance.h"
#include "accounting/chart.h"
#include "accounting/reportline.h"

#include <gtest/gtest.h>

#include <QStringList>

using accounting::Chart;
using accounting::ChartRow;
using accounting::LinePeriod;
using accounting::PostedSums;
using balances::BalanceReport;
using balances::BalanceRequest;
using balances::RowKind;
using common::AccountingSystem;
using common::Amount;

namespace {

// Turns a code structure into a map from the total code length at each level to the digits that
// level adds. "4322" gives 4→4, 7→3, 9→2, 11→2. The structure must hold digits only, since
// digitValue() returns -1 for anything else and would shorten the running length.
QMap<int, int> levelDigits(const QString& structure) {
    QMap<int, int> out;
    int length = 0;
    for (const QChar c : structure) {
        length += c.digitValue();
        out.insert(length, c.digitValue());
    }
    return out;
}

// The year and month are fixed because the test lines carry their own LinePeriod and never a date.
// Callers change the flags on the returned copy, and must post their lines with the same request
// so that the level keys follow the same structure.
BalanceRequest request(const QString& structure = QStringLiteral("422222")) {
    BalanceRequest rq;
    rq.year = 2025;
    rq.month = 2;
    rq.levelDigits = levelDigits(structure);
    return rq;
}

// Builds a chart row whose key is the number form of the code, led by a space: "1001" becomes "
// 1001". The sums are posted under keys made the same way, which is how a line finds its account.
// Openings are given per side and default to zero.
ChartRow account(const char* code, const char* name, bool debit = true, double openDr = 0, double openCr = 0) {
    ChartRow c;
    c.row.key = accounting::numberKey(QString::fromUtf8(code));
    c.row.code = QString::fromUtf8(code);
    c.row.name = QString::fromUtf8(name);
    c.row.debitSide = debit;
    c.shownCode = c.row.code;
    c.openDebit = common::Amount::of(openDr);
    c.openCredit = common::Amount::of(openCr);
    return c;
}

// Copies the owning account and changes what makes it an item row, so code, name and balance side
// stay those of the owner. The key is the owner's key followed by the item's: " 1122" and "1001"
// give " 1122 1001". The unclassified row ends in " xxxx" and has an empty item.
ChartRow itemRow(const ChartRow& owner, const char* item, RowKind kind, double openDr = 0) {
    ChartRow c = owner;
    c.row.kind = kind;
    c.row.key = owner.row.key + (kind == RowKind::Item ? accounting::numberKey(QString::fromUtf8(item)) : QStringLiteral(" xxxx"));
    c.row.item = kind == RowKind::Item ? QString::fromUtf8(item) : QString();
    c.openDebit = common::Amount::of(openDr);
    // The copy brought the owner's credit opening along; left in place it would count for the item
    // as well.
    c.openCredit = {};
    return c;
}

// A voucher line: its code, its item (none: not an item line; "": the unclassified row), when
// it falls and its amounts.
struct Line {
    const char* code;
    const char* item;
    // A Month line also counts in the year columns, as the first roll-up case shows: 5.00 in the
    // period and 5.00 in the year.
    LinePeriod when;
    double debit, credit;
};

// The sums as a reader posts them: each line under the number-form keys of its code's levels,
// an item line also under its row.
PostedSums post(const BalanceRequest& rq, const std::vector<Line>& lines) {
    PostedSums posted;
    for (const Line& l : lines) {
        const QString code = QString::fromUtf8(l.code);
        accounting::LineSums s;
        // One set of sums serves both the code keys and the item key below, so an account and its
        // item row get identical figures from a line. An amount of 8.125 is reported as 8.12, the
        // half going to the even cent.
        s.add(l.when, Amount::of(l.debit), Amount::of(l.credit));
        // The last argument caps the key length, leading space included. At 100 it cuts nothing
        // from the short codes posted through this helper.
        posted.codes.push_back({accounting::numberLevelKeys(code, rq.levelDigits, 100), s});
        // A null item and an empty one differ: null posts to the account levels alone, while ""
        // also posts to the unclassified row.
        if (l.item) {
            const QString item = QString::fromUtf8(l.item);
            // The item key is built from the line's full code and is not rolled up, so an item row
            // under a parent account would get nothing from lines on its sub-accounts.
            posted.rows.push_back({accounting::numberKey(code) + (item.isEmpty() ? QStringLiteral(" xxxx") : accounting::numberKey(item)), s});
        }
    }
    return posted;
}

// Prints the eight figures as four debit/credit pairs in the order opening, period, year, closing.
// Comparing one string shows a wrong column at once, but ties the expectations to the format of
// standardText(): thousands separators and two decimals.
QString text(const balances::BalanceFigures& f) {
    const Amount a[] = {f.openingDebit, f.openingCredit, f.periodDebit, f.periodCredit,
                        f.yearDebit,    f.yearCredit,    f.closingDebit, f.closingCredit};
    QStringList parts;
    for (int k = 0; k < 8; k += 2) parts << a[k].standardText() + QLatin1Char('/') + a[k + 1].standardText();
    return parts.join(QLatin1Char(' '));
}

// Each row as "key: opening period year closing", debit/credit.
QStringList rowsOf(const BalanceReport& r) {
    QStringList out;
    for (const balances::BalanceRow& row : r.rows) out << row.key + QStringLiteral(": ") + text(row.figures);
    return out;
}

// Three levels under 1001 and three more level-1 accounts, with openings that balance at 1,000.
// Only 1001 itself carries the debit opening, its sub-accounts none, so the expected rows show
// each account's opening as entered in the chart.
Chart smallChart() {
    Chart chart;
    chart.rows = {account("1001", "库存现金", true, 1000),
                  account("100101", "零钱"),
                  account("10010101", "硬币"),
                  account("1122", "应收账款"),
                  account("2202", "应付账款", false),
                  account("4001", "实收资本", false, 0, 1000)};
    return chart;
}

TEST(BalanceReport, RollUpRowsAndTotals) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        // With crossYear the year columns also take in earlier years, which the opening already
        // holds. A line of 100 from an earlier year then gives opening 1,100, year 100 and closing
        // 1,100, so opening plus year is not the closing there. keepEmpty keeps rows that have no
        // figures.
        bool crossYear, keepEmpty;
        // The whole list is compared, so order and absence count: without keepEmpty, 1122 and 2202
        // must be missing when nothing touches them.
        QStringList rows;
        // The total adds level-1 rows alone. In the first case 1001, 100101 and 10010101 each show
        // 5.00, yet the total's debit is 5.00 and not 15.00.
        const char* total;
    };
    // A line's levels come from its code length. 10010101 has 8 digits and posts to lengths 8, 6
    // and 4, so 1001 closes at 1,000 + 5. 1001011 has 7 digits, which is no level, and posts to 6
    // and 4. A balance on the wrong side stays in its account's own column: 1,000 less 1,200 shows
    // as -200.00 debit, not as 200.00 credit.
    const Case cases[] = {
        {"a leaf line reaches every ancestor",
         {{"10010101", nullptr, LinePeriod::Month, 5, 0}, {"4001", nullptr, LinePeriod::Month, 0, 5}},
         false, false,
         {" 1001: 1,000.00/0.00 5.00/0.00 5.00/0.00 1,005.00/0.00", " 100101: 0.00/0.00 5.00/0.00 5.00/0.00 5.00/0.00",
          " 10010101: 0.00/0.00 5.00/0.00 5.00/0.00 5.00/0.00", " 4001: 0.00/1,000.00 0.00/5.00 0.00/5.00 0.00/1,005.00"},
         "1,000.00/1,000.00 5.00/5.00 5.00/5.00 1,005.00/1,005.00"},
        {"earlier years carry into the opening; the year columns start in the report year",
         {{"1001", nullptr, LinePeriod::EarlierYear, 100, 0}, {"4001", nullptr, LinePeriod::EarlierYear, 0, 100},
          {"1001", nullptr, LinePeriod::Year, 7, 0}, {"4001", nullptr, LinePeriod::Year, 0, 7}},
         false, false,
         {" 1001: 1,100.00/0.00 0.00/0.00 7.00/0.00 1,107.00/0.00", " 4001: 0.00/1,100.00 0.00/0.00 0.00/7.00 0.00/1,107.00"},
         "1,100.00/1,100.00 0.00/0.00 7.00/7.00 1,107.00/1,107.00"},
        {"cross-year: the year columns since the first line",
         {{"1001", nullptr, LinePeriod::EarlierYear, 100, 0}, {"4001", nullptr, LinePeriod::EarlierYear, 0, 100}},
         true, false,
         {" 1001: 1,100.00/0.00 0.00/0.00 100.00/0.00 1,100.00/0.00", " 4001: 0.00/1,100.00 0.00/0.00 0.00/100.00 0.00/1,100.00"},
         "1,100.00/1,100.00 0.00/0.00 100.00/100.00 1,100.00/1,100.00"},
        {"a code between levels counts under the next shorter level",
         {{"1001011", nullptr, LinePeriod::Month, 3, 0}},
         false, false,
         {" 1001: 1,000.00/0.00 3.00/0.00 3.00/0.00 1,003.00/0.00", " 100101: 0.00/0.00 3.00/0.00 3.00/0.00 3.00/0.00",
          " 4001: 0.00/1,000.00 0.00/0.00 0.00/0.00 0.00/1,000.00"},
         "1,000.00/1,000.00 3.00/0.00 3.00/0.00 1,003.00/1,000.00"},
        {"a code of fewer than four digits, or of no chart row and no chart ancestor, adds nowhere",
         {{"100", nullptr, LinePeriod::Month, 3, 0}, {"9999", nullptr, LinePeriod::Month, 4, 0}},
         false, false,
         {" 1001: 1,000.00/0.00 0.00/0.00 0.00/0.00 1,000.00/0.00", " 4001: 0.00/1,000.00 0.00/0.00 0.00/0.00 0.00/1,000.00"},
         "1,000.00/1,000.00 0.00/0.00 0.00/0.00 1,000.00/1,000.00"},
        {"prefixes key in number form: 001001 is 1001, its four-digit prefix 0010 no account",
         {{"001001", nullptr, LinePeriod::Month, 2, 0}, {"112299", nullptr, LinePeriod::Month, 6, 0}},
         false, false,
         {" 1001: 1,000.00/0.00 2.00/0.00 2.00/0.00 1,002.00/0.00", " 1122: 0.00/0.00 6.00/0.00 6.00/0.00 6.00/0.00",
          " 4001: 0.00/1,000.00 0.00/0.00 0.00/0.00 0.00/1,000.00"},
         "1,000.00/1,000.00 8.00/0.00 8.00/0.00 1,008.00/1,000.00"},
        {"empty rows stay when asked for, level-1 rows alone make the total",
         {}, false, true,
         {" 1001: 1,000.00/0.00 0.00/0.00 0.00/0.00 1,000.00/0.00", " 100101: 0.00/0.00 0.00/0.00 0.00/0.00 0.00/0.00",
          " 10010101: 0.00/0.00 0.00/0.00 0.00/0.00 0.00/0.00", " 1122: 0.00/0.00 0.00/0.00 0.00/0.00 0.00/0.00",
          " 2202: 0.00/0.00 0.00/0.00 0.00/0.00 0.00/0.00", " 4001: 0.00/1,000.00 0.00/0.00 0.00/0.00 0.00/1,000.00"},
         "1,000.00/1,000.00 0.00/0.00 0.00/0.00 1,000.00/1,000.00"},
        {"an offsetting month keeps its row; a credit balance on a debit account shows negative",
         {{"1122", nullptr, LinePeriod::Month, 8.125, 8.125}, {"1001", nullptr, LinePeriod::Month, 0, 1200}},
         false, false,
         {" 1001: 1,000.00/0.00 0.00/1,200.00 0.00/1,200.00 -200.00/0.00", " 1122: 0.00/0.00 8.12/8.12 8.12/8.12 0.00/0.00",
          " 4001: 0.00/1,000.00 0.00/0.00 0.00/0.00 0.00/1,000.00"},
         "1,000.00/1,000.00 8.12/1,208.12 8.12/1,208.12 -200.00/1,000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BalanceRequest rq = request();
        rq.crossYear = c.crossYear;
        rq.keepEmpty = c.keepEmpty;
        const BalanceReport r = accounting::balanceReport(rq, smallChart(), post(rq, c.lines));
        EXPECT_EQ(rowsOf(r), c.rows);
        EXPECT_EQ(text(r.total), QString::fromUtf8(c.total));
        // These hold for every case, including lines whose code has no account and totals that do
        // not balance (3.00/0.00 in the period). Neither condition is reported through ok() or the
        // notices.
        EXPECT_TRUE(r.ok());
        EXPECT_TRUE(r.notices.isEmpty());
    }
}

TEST(BalanceReport, ItemRowsTakeTheirOwnLinesOnly) {
    const ChartRow receivable = account("1122", "应收账款", true, 300);
    Chart chart;
    // The item openings add up to the account's 300, so nothing is left over for the unclassified
    // row and its opening stays zero.
    chart.rows = {receivable, itemRow(receivable, "1001", RowKind::Item, 300), itemRow(receivable, "1002", RowKind::Item),
                  itemRow(receivable, "", RowKind::Unclassified)};
    const BalanceRequest rq = request();
    // The account takes all three lines, 250 + 60 + 5 = 315, and closes at 615. Its item rows
    // close at 550 and 60, which is 5 short, because item 9009 has no row and its line is not
    // moved to the unclassified one.
    const BalanceReport r = accounting::balanceReport(rq, chart,
                                                      post(rq, {{"1122", "1001", LinePeriod::Month, 250, 0},
                                                                {"1122", "", LinePeriod::Month, 60, 0},
                                                                {"1122", "9009", LinePeriod::Month, 5, 0}}));
    // The item the account lacks counts under the account only; 1002 has no figure.
    EXPECT_EQ(rowsOf(r), (QStringList{" 1122: 300.00/0.00 315.00/0.00 315.00/0.00 615.00/0.00",
                                      " 1122 1001: 300.00/0.00 250.00/0.00 250.00/0.00 550.00/0.00",
                                      " 1122 xxxx: 0.00/0.00 60.00/0.00 60.00/0.00 60.00/0.00"}));
    EXPECT_EQ(r.rows[1].kind, RowKind::Item);
    EXPECT_EQ(r.rows[1].item, QStringLiteral("1001"));
    // Item rows are never level 1, whatever their key's length.
    EXPECT_EQ(text(r.total), QStringLiteral("300.00/0.00 315.00/0.00 315.00/0.00 615.00/0.00"));
}

// An account given items after its opening was entered: the opening its item rows do not hold
// (all of it, part of it, or less than they hold) is the unclassified row's, so that the item
// rows add up to the account at every column.
TEST(BalanceReport, AnOpeningNoItemHoldsIsUnclassified) {
    struct Case {
        const char* name;
        double account, item;       // the openings, debit side
        // The opening here is the account's less the items': 96,050 - 50 = 96,000, closing at
        // 96,060 after the line of 60. When the items hold more the remainder is negative, 100 -
        // 300 = -200, closing at -140.
        const char* unclassified;   // the unclassified row
    } const cases[] = {
        {"no item opening", 96050, 0, " 1122 xxxx: 96,050.00/0.00 60.00/0.00 60.00/0.00 96,110.00/0.00"},
        {"part of it", 96050, 50, " 1122 xxxx: 96,000.00/0.00 60.00/0.00 60.00/0.00 96,060.00/0.00"},
        {"the items hold more", 100, 300, " 1122 xxxx: -200.00/0.00 60.00/0.00 60.00/0.00 -140.00/0.00"},
        {"the items hold it all", 300, 300, " 1122 xxxx: 0.00/0.00 60.00/0.00 60.00/0.00 60.00/0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartRow receivable = account("1122", "应收账款", true, c.account);
        Chart chart;
        // The unclassified row enters with a zero opening, so the remainder expected in the result
        // has to be worked out by balanceReport.
        chart.rows = {receivable, itemRow(receivable, "1001", RowKind::Item, c.item), itemRow(receivable, "", RowKind::Unclassified)};
        const BalanceRequest rq = request();
        const BalanceReport r = accounting::balanceReport(
            rq, chart, post(rq, {{"1122", "1001", LinePeriod::Month, 250, 0}, {"1122", "", LinePeriod::Month, 60, 0}}));
        // The last row must be the unclassified one before its text is compared, so a failure here
        // ends the test.
        ASSERT_EQ(r.rows.back().kind, RowKind::Unclassified);
        EXPECT_EQ(rowsOf(r).back(), QString::fromUtf8(c.unclassified));
        Amount rows;
        // Starts at 1 because row 0 is the account itself. Debit less credit nets both sides; with
        // an item opening of 50 the rows give 300 + 96,060 = 96,360, which is the account's 96,050
        // + 310.
        for (std::size_t i = 1; i < r.rows.size(); ++i) rows += r.rows[i].figures.closingDebit - r.rows[i].figures.closingCredit;
        EXPECT_EQ(rows, r.rows[0].figures.closingDebit - r.rows[0].figures.closingCredit);
    }
}

TEST(BalanceReport, RollupLengthsFollowTheCodeStructure) {
    struct Case {
        qsizetype length;
        const char* structure;
        // The lengths to post under, longest first. A code whose length is a level starts with
        // itself: 9 under "4322" gives 9, 7, 4. One between levels starts at the next shorter, so
        // 7 under "422222" gives 6, 4. Below four digits the list is empty and the line adds
        // nowhere.
        std::vector<qsizetype> lengths;
    } cases[] = {
        {14, "422222", {14, 12, 10, 8, 6, 4}},
        {7, "422222", {6, 4}},
        {5, "422222", {4}},
        {4, "422222", {4}},
        {3, "422222", {}},
        {9, "4322", {9, 7, 4}},
        {11, "4322", {11, 9, 7, 4}},
        {16, "422222", {15, 12, 10, 8, 6, 4}},   // beyond the structure: down by the extra step too
    };
    for (const Case& c : cases)
        EXPECT_EQ(accounting::rollupLengths(c.length, levelDigits(QString::fromUtf8(c.structure))), c.lengths)
            << c.length << " " << c.structure;
}

// A code of a million digits: the keys no account can have are never built, so the roll-up
// finishes at once (built prefix by prefix it would copy half a million long texts).
TEST(BalanceReport, AMillionDigitCodeRollsUpInLinearTime) {
    const BalanceRequest rq = request(QStringLiteral("4222"));
    // Four digits and 999,996 zeros make exactly a million.
    const QString code = QStringLiteral("1001") + QString(999'996, QLatin1Char('0'));
    // The limit of 11 counts the leading space, so the longest key that passes has ten digits.
    // Longer prefixes are left out, and the rest are the levels of "4222": 10, 8, 6 and 4 digits.
    EXPECT_EQ(accounting::numberLevelKeys(code, rq.levelDigits, 11),
              (QStringList{" 1001000000", " 10010000", " 100100", " 1001"}));
    // The cap applies to the number form and not to the prefix. A prefix of zeros shrinks to " 0"
    // whatever its length, so none is dropped and there is one key for each roll-up length.
    const QStringList zeros = accounting::numberLevelKeys(QString(1'000'000, QLatin1Char('0')), rq.levelDigits, 11);
    EXPECT_EQ(zeros.size(), qsizetype(accounting::rollupLengths(1'000'000, rq.levelDigits).size()));
    EXPECT_EQ(zeros.front(), QStringLiteral(" 0"));
    EXPECT_EQ(zeros.back(), QStringLiteral(" 0"));

    Chart chart;
    chart.rows = {account("1001", "库存现金"), account("100100", "备用金")};
    PostedSums posted;
    accounting::LineSums s;
    s.add(LinePeriod::Month, Amount::of(9), Amount());
    // Posted by hand to set the limit at 7, the length of " 100100", the longest key in this
    // chart. Both accounts still get the 9.00.
    posted.codes.push_back({accounting::numberLevelKeys(code, rq.levelDigits, 7), s});
    const BalanceReport r = accounting::balanceReport(rq, chart, posted);
    EXPECT_EQ(rowsOf(r), (QStringList{" 1001: 0.00/0.00 9.00/0.00 9.00/0.00 9.00/0.00", " 100100: 0.00/0.00 9.00/0.00 9.00/0.00 9.00/0.00"}));
}

// A report line that holds a number, its text and value both taken from v.
balances::ReportLine number(double v) { return accounting::reportLine(true, QString::number(v), v); }

TEST(BalanceReport, ResultAccountOfEachSystem) {
    // Builds a credit-side account with up to three report lines; slots not given stay default.
    // nextLonger marks an account that has sub-accounts, which the restricted net-asset account
    // passes on as restrictedHasChildren.
    auto named = [](const char* code, const char* name, std::array<balances::ReportLine, 3> lines = {}, bool nextLonger = false) {
        ChartRow c = account(code, name, false);
        c.row.lines = lines;
        c.nextLonger = nextLonger;
        return c;
    };
    struct Case {
        const char* what;
        AccountingSystem system;
        std::vector<ChartRow> rows;
        balances::ResultAccount expected;
        bool found;
    };
    balances::ResultAccount profit;
    profit.profitCode = QStringLiteral("3103");
    // The first three slots follow the account's report lines in order, an empty line giving 0:
    // 25, none, 31 become 25, 0, 31. The fourth slot is filled only in the government case.
    profit.unrestrictedLines = {25, 0, 31, 0};
    balances::ResultAccount netAssets;
    netAssets.profitCode = QStringLiteral("3101");
    netAssets.unrestrictedLines = {30, 0, 0, 0};
    netAssets.restrictedCode = QStringLiteral("3102");
    netAssets.restrictedLine = 31;
    netAssets.restrictedHasChildren = true;
    balances::ResultAccount surplus;
    surplus.surplusCode = QStringLiteral("3301");
    // Only the first line of 3301 is taken; its second, 41, and the 本年利润 account in the same chart
    // leave no trace.
    surplus.unrestrictedLines = {0, 0, 0, 40};
    balances::ResultAccount village;
    village.profitCode = QStringLiteral("3131");
    village.unrestrictedLines = {2, 0, 0, 0};   // 2.5 to even
    const balances::ReportLine none;
    // Accounts are picked by name, within the names that matter to the system. In the non-profit
    // case 限定性净资产 is matched under both 3102 and 3103, while a row 3102 named 本年利润 is passed over.
    const Case cases[] = {
        {"small enterprise", AccountingSystem::SmallEnterprise,
         {named("1001", "库存现金", {number(1)}), named("3103", "本年利润", {number(25), none, number(31)})}, profit, true},
        {"only a level-1 account counts", AccountingSystem::SmallEnterprise, {named("310301", "本年利润", {number(25)})}, {}, false},
        {"a line that is text, or beyond a whole number, is 0", AccountingSystem::SmallEnterprise,
         {named("3103", "本年利润", {accounting::reportLine(true, QStringLiteral("二十五"), std::nullopt), number(3e10), number(-31)})},
         [] {
             balances::ResultAccount r;
             r.profitCode = QStringLiteral("3103");
             // The negative line is kept as it is, while the text and 3e10 become 0. The code is
             // found too, yet hasResultAccount must say no, so a filled profitCode alone does not
             // make a usable result account.
             r.unrestrictedLines = {0, 0, -31, 0};
             return r;
         }(),
         false},
        {"non-profit: both net-asset accounts, the restricted one with sub-accounts", AccountingSystem::NonProfit,
         {named("3101", "非限定性净资产", {number(30)}), named("3102", "限定性净资产", {number(31)}, true),
          named("310201", "子科目"), named("3103", "限定性净资产", {number(31)}), named("3102", "本年利润", {number(9)})},
         [&] {
             balances::ResultAccount r = netAssets;
             r.restrictedCode = QStringLiteral("3103");   // the later one names the code; the children stay noted
             return r;
         }(),
         true},
        {"government: 本期盈余 in the fourth slot", AccountingSystem::Government,
         {named("3301", "本期盈余", {number(40), number(41)}), named("3103", "本年利润", {number(25)})}, surplus, true},
        {"village collective", AccountingSystem::VillageCollective, {named("3131", "本年收益", {number(2.5)})}, village, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chart chart;
        chart.system = c.system;
        chart.rows = c.rows;
        EXPECT_EQ(accounting::resultAccount(chart), c.expected);
        // Asked of the expected value and not of the computed one, so it is checked even if the
        // line above fails.
        EXPECT_EQ(accounting::hasResultAccount(c.system, c.expected), c.found);
        // No sums are posted: the report's result account depends on the chart alone.
        EXPECT_EQ(accounting::balanceReport(request(), chart, {}).result, c.expected);
    }
}

// The unbalanced question of a total: any of the four debit-credit pairs that differ, by a
// cent too.
TEST(BalanceReport, TotalUnbalancedByAnyPair) {
    using common::Amount;
    struct Case {
        const char* what;
        // Pointers to members let one loop body set and compare each of the four pairs.
        Amount balances::BalanceFigures::*debit;
        Amount balances::BalanceFigures::*credit;
    };
    const Case cases[] = {
        {"opening", &balances::BalanceFigures::openingDebit, &balances::BalanceFigures::openingCredit},
        {"period", &balances::BalanceFigures::periodDebit, &balances::BalanceFigures::periodCredit},
        {"year", &balances::BalanceFigures::yearDebit, &balances::BalanceFigures::yearCredit},
        {"closing", &balances::BalanceFigures::closingDebit, &balances::BalanceFigures::closingCredit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other three pairs stay equal at zero, so only the pair under test can make the
        // figures unbalanced.
        balances::BalanceFigures f;
        f.*c.debit = Amount::fromCents(100);
        f.*c.credit = Amount::fromCents(100);
        EXPECT_FALSE(f.unbalanced());
        f.*c.credit = Amount::fromCents(99);
        EXPECT_TRUE(f.unbalanced());
        // the columns of the tables: debit before credit, in the order of the pairs
        const auto columns = f.columns();
        // The position of c in the array gives its column: closing is case 3, so columns 6 and 7.
        // This needs c to be a reference into cases and the cases to stand in column order.
        const std::size_t at = std::size_t(&c - cases) * 2;
        EXPECT_EQ(columns[at], Amount::fromCents(100));
        EXPECT_EQ(columns[at + 1], Amount::fromCents(99));
    }
}

// Codes both formats accept as digits: ASCII digits only, at least one.
TEST(BalanceReport, DigitCodes) {
    const std::pair<const char*, bool> cases[] = {
        {"1001", true}, {"0", true}, {"", false}, {" 1001", false}, {"10a1", false},
        {"\xef\xbc\x91\xef\xbc\x90", false},   // full-width digits
        {"-1", false}, {"1.0", false},
    };
    // Full-width digits count as digits for QChar::isDigit(), so a check built on that would
    // accept a code the table expects to be refused.
    for (const auto& [code, digits] : cases) EXPECT_EQ(accounting::allDigits(QString::fromUtf8(code)), digits) << code;
    EXPECT_EQ(accounting::fullWidthSpaces(2), QStringLiteral("\u3000\u3000"));
    EXPECT_TRUE(accounting::fullWidthSpaces(0).isEmpty());
    // A negative count gives an empty string, the same as zero.
    EXPECT_TRUE(accounting::fullWidthSpaces(-1).isEmpty());
}

} // namespace
