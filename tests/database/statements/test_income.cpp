// The database income statement and activity statement computed from hand-made charts and
// voucher lines: line totals, the order of the running profit, the project statement's item
// match, the activity statement's restricted parts, transfers, checks and both layouts.
#include "database/books/fixture.h"
#include "database/statements/activity.h"
#include "database/statements/income.h"

#include <gtest/gtest.h>
#include <tuple>

using namespace dbstatements;
using common::Amount;

namespace {

// Maps the total length of an account code to the width of its last level, so a walk to the parent
// subtracts the value: 8 -> 2 takes an 8-digit code to its 6-digit parent, and 4 -> 4 ends the
// walk. The map is a function static, so the returned reference stays valid for the tests of both
// statements.
const QMap<int, int>& levels() {
    static const QMap<int, int> m = {{4, 4}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}};
    return m;
}

// A line of nullopt and a line of 0 are different inputs. nullopt is an unfilled column, which the
// activity statement refuses for a level-1 account; 0 is a filled column that names no statement
// line. The texts go through fromUtf8 because categories and sides are Chinese literals.
ResultAccount acct(const char* code, const char* category, const char* side, std::optional<int> line, const char* aux = "") {
    return {QString::fromUtf8(code), QString::fromUtf8(category), QString::fromUtf8(side), line, QString::fromUtf8(aux)};
}

// A voucher line: year, month, code, debit, credit (-1 none), item, closing, name, 凭证行号,
// voucher (the lines of a month with the same one are one voucher).
struct V {
    int year, month;
    const char* code;
    // Exactly -1 means the side is absent, so other negative amounts remain usable for red-ink
    // lines, as -600 is further down. An amount of -1 itself cannot be written with this struct.
    double debit = -1, credit = -1;
    const char* item = "";
    // A closing line is one that the statements must leave out; without that, the entry that
    // clears an income account at the year's end would cancel the income it reports.
    bool closing = false;
    const char* name = "";
    int lineNo = 1;
    // Left empty, it puts all such lines of one month into the same voucher. The transfer case
    // that relies on this is the pair written the other way round, which names no voucher.
    const char* voucher = "";
};

std::vector<ResultVoucherLine> lines(const std::vector<V>& in) {
    std::vector<ResultVoucherLine> out;
    for (const V& v : in) {
        // The reference is to the element just appended and is bound anew on each pass. It must
        // not be kept across passes, since the next emplace_back may move the elements.
        ResultVoucherLine& l = out.emplace_back();
        l.year = v.year;
        l.month = v.month;
        l.code = QString::fromUtf8(v.code);
        // A side given as -1 is not assigned at all, so the line keeps the field's default instead
        // of carrying an amount of -1.
        if (v.debit != -1) l.debit = Amount::of(v.debit);
        if (v.credit != -1) l.credit = Amount::of(v.credit);
        l.item = QString::fromUtf8(v.item);
        l.closing = v.closing;
        l.name = QString::fromUtf8(v.name);
        l.lineNo = v.lineNo;
        l.voucher = QString::fromUtf8(v.voucher);
    }
    return out;
}

std::vector<ResultAccount> enterpriseChart() {
    return {acct("1001", "资产类", "借", std::nullopt),  acct("5001", "损益类", "贷", 1),  acct("5111", "损益类", "", 20),
            acct("5301", "损益类", "贷", 22),            acct("530101", "损益类", "贷", 23), acct("5401", "损益类", "借", 2),
            acct("5403", "损益类", "借", 3),             acct("5601", "损益类", "借", 11),  acct("5602", "损益类", "借", 14),
            acct("560209", "损益类", "借", 16),          acct("5603", "损益类", "借", 18),  acct("5711", "损益类", "借", 24),
            acct("5801", "损益类", "借", 31)};
}

// The texts of columns 3-5 of a statement line.
QStringList row(const CellTable& t, int line) { return t[std::size_t(line)].mid(3, 3); }

// Runs the calculation and the rendering in one go. The period reads year, first month, last
// month, quarter, where quarter 0 means a monthly statement, so the default is March 2025. Row 0
// of the grid holds the headings, and therefore a statement line's number is also its row index.
CellTable income(const std::vector<ResultAccount>& chart, const std::vector<V>& in, ResultPeriod p = {2025, 3, 3, 0},
                 const QString& item = QString()) {
    const IncomeLines r = computeIncomeLines(chart, lines(in), p, levels(), item);
    // An expectation and not an assertion, because gtest's ASSERT macros need a function returning
    // void. It also means that input for this helper must yield a statement; the no-data test
    // calls computeIncomeLines itself.
    EXPECT_FALSE(r.empty);
    return incomeCells(r, p.quarter);
}

} // namespace

TEST(DbIncomeStatement, LayoutHasTheFormsCaptions) {
    const CellTable t = incomeLayoutCells();
    // 32 statement lines and the heading row. This has to be an assertion, as the checks below
    // index up to row 32.
    ASSERT_EQ(t.size(), 33u);
    EXPECT_EQ(t[0], (QStringList{"", "项  目", "行次", "本月金额", "本年累计金额", "上年累计金额"}));
    EXPECT_EQ(t[1][1], QStringLiteral("一、营业收入 "));
    // The leading and trailing spaces belong to the caption: the indent is what shows this line as
    // a part of the one above it, and the comparison is exact.
    EXPECT_EQ(t[16][1], QStringLiteral("           业务招待费 "));
    EXPECT_EQ(t[32][1], QStringLiteral("四、净利润（净亏损以“-”号填列）"));
    EXPECT_EQ(t[32][0], QStringLiteral("32"));
    EXPECT_EQ(t[32][2], QStringLiteral("32"));
}

TEST(DbIncomeStatement, LinesAndTheRunningProfit) {
    struct Case {
        const char* what;
        std::vector<ResultAccount> chart;
        std::vector<V> in;
        std::vector<std::pair<int, QStringList>> expect;   // line -> columns 3-5
    };
    std::vector<ResultAccount> twice = enterpriseChart();
    twice.push_back(acct("560201", "损益类", "借", 14));   // under 5602, on its line
    std::vector<ResultAccount> onTotals = enterpriseChart();
    for (auto [code, line] : {std::pair{"6901", 21}, std::pair{"6902", 30}, std::pair{"6903", 32}})
        onTotals.push_back(acct(code, "损益类", "借", line));
    // Two kinds of nothing are told apart: an ordinary line that nets to 0 is an empty text, a
    // computed line is 0.00. In the case of the years, the month holds 1, the year 5 + 1 = 6 and
    // the previous year 10 + 20 = 30; the 1,000s of April 2025 and December 2023 fall outside. In
    // the interest case 1,500 - 123.45 = 1,376.55, and the previous year, with income only, comes
    // to -10.00, which raises that year's profit by 10.
    const std::vector<Case> cases = {
        {"an of-which posting shows on its line and the parent's, the profit counts it once",
         enterpriseChart(),
         {{2025, 3, "5001", -1, 1000}, {2025, 3, "560209", 120, -1}},
         {{1, {"1,000.00", "1,000.00", ""}}, {14, {"120.00", "120.00", ""}}, {16, {"120.00", "120.00", ""}},
          {21, {"880.00", "880.00", "0.00"}}, {32, {"880.00", "880.00", "0.00"}}}},
        {"an account and its sub-account on one line count the posting once",
         twice,
         {{2025, 3, "560201", 50, -1}},
         {{14, {"50.00", "50.00", ""}}, {32, {"-50.00", "-50.00", "0.00"}}}},
        {"credit-natured of-which line positive for a net credit, refund lowers it",
         enterpriseChart(),
         {{2025, 3, "530101", -1, 300}, {2025, 3, "530101", 20, -1}},
         {{22, {"280.00", "280.00", ""}}, {23, {"280.00", "280.00", ""}}, {30, {"280.00", "280.00", "0.00"}}}},
        {"an empty side counts as credit",
         enterpriseChart(),
         {{2025, 3, "5111", -1, 70}},
         {{20, {"70.00", "70.00", ""}}, {21, {"70.00", "70.00", "0.00"}}}},
        {"accounts on the computed lines add nothing visible",
         onTotals,
         {{2025, 3, "6901", 10, -1}, {2025, 3, "6902", 10, -1}, {2025, 3, "6903", 10, -1}, {2025, 3, "5801", 5, -1}},
         {{21, {"0.00", "0.00", "0.00"}}, {30, {"0.00", "0.00", "0.00"}}, {31, {"5.00", "5.00", ""}}, {32, {"-5.00", "-5.00", "0.00"}}}},
        {"a line netting to 0 stays empty, computed lines show 0.00",
         enterpriseChart(),
         {{2025, 3, "5601", 40, -1}, {2025, 3, "5601", -1, 40}},
         {{11, {"", "", ""}}, {21, {"0.00", "0.00", "0.00"}}}},
        {"the previous year whole, this year up to the month, closing lines out",
         enterpriseChart(),
         {{2024, 1, "5001", -1, 10}, {2024, 12, "5001", -1, 20}, {2024, 12, "5001", 30, -1, "", true}, {2025, 1, "5001", -1, 5},
          {2025, 3, "5001", -1, 1}, {2025, 3, "5001", 6, -1, "", true}, {2025, 4, "5001", -1, 1000}, {2023, 12, "5001", -1, 1000}},
         {{1, {"1.00", "6.00", "30.00"}}, {32, {"1.00", "6.00", "30.00"}}}},
        {"interest income on line 19 counts against interest expense, as the line's caption asks",
         {acct("5603", "损益类", "借", 18), acct("560301", "损益类", "贷", 19), acct("560303", "损益类", "借", 19)},
         {{2025, 3, "560303", 1500, -1}, {2025, 3, "560301", -1, 123.45}, {2024, 6, "560301", -1, 10}},
         {{18, {"1,376.55", "1,376.55", "-10.00"}}, {19, {"1,376.55", "1,376.55", "-10.00"}}, {21, {"-1,376.55", "-1,376.55", "10.00"}}}},
        {"a posting below an account without a line, or to another category, stays out",
         {acct("5001", "损益类", "贷", 1), acct("5401", "损益类", "借", std::nullopt), acct("540101", "损益类", "借", 2),
          acct("1001", "资产类", "借", 1)},
         {{2025, 3, "540101", 9, -1}, {2025, 3, "1001", -1, 100}, {2025, 3, "5001", -1, 1}},
         {{1, {"1.00", "1.00", ""}}, {2, {"", "", ""}}}},
    };
    for (const Case& c : cases) {
        // Since income() expects a statement with data, a new case needs at least one posting that
        // the calculation selects, even if its point is that other postings stay out.
        const CellTable t = income(c.chart, c.in);
        // Only the lines listed in the case are compared, so a case can stay short. The case's
        // text and the line number go into the message because the failing source line is the same
        // for all of them.
        for (const auto& [line, texts] : c.expect) EXPECT_EQ(row(t, line), texts) << c.what << ", line " << line;
    }
}

// A new account set of the preset chart puts 利息收入 on line 19 beside 利息支出: the line shows
// interest expense less interest income, as 财务费用 on line 18 does.
TEST(DbIncomeStatement, ANewSetsInterestLineNetsInterestIncome) {
    // Declared first so that the directory outlives the connection and the statement run that use
    // the file in it.
    zt::test::ScratchDir dir;
    const QString path = bookstest::newSetCopy(dir, 1);
    {
        // The connection lives in its own block, so it is gone before computeIncome is given the
        // path and reads the file on its own.
        db::Connection c(path, store::accountSetRequirements());
        // Counts the four lines from 0 to 3. Two successive lines make one voucher: no / 2 + 1
        // gives vouchers 1, 1, 2, 2 and no % 2 + 1 gives line numbers 1, 2, 1, 2.
        int no = 0;
        // The order of the tuples matters, as each pair must balance: 1,500 of interest expense
        // against the bank, then 123.45 from the bank against interest income. The zeros are
        // written 0.0 so that all tuples have one type, which the braced list needs.
        for (auto [code, debit, credit] : {std::tuple{"560303", 1500.0, 0.0}, std::tuple{"100201", 0.0, 1500.0},
                                           std::tuple{"100201", 123.45, 0.0}, std::tuple{"560301", 0.0, 123.45}}) {
            const int voucher = no / 2 + 1;
            // Year and month are stored in columns of their own beside the date, so all three have
            // to agree on March 2025. The six placeholders are, in order, the full voucher number,
            // the code, debit, credit, the bare number and the line number.
            c.execute(QStringLiteral("INSERT INTO 凭证表 (日期,凭证号,摘要,科目代码,科目名称,本币借方,本币贷方,年,月,凭证字,凭证号码,凭证行号) "
                                     "VALUES ('2025-03-05',?,'利息',?,'名称',?,?,2025,3,'记-',?,?)"),
                      {db::Variant(QStringLiteral("记-%1").arg(voucher)), db::Variant(QString::fromUtf8(code)), bookstest::money(debit),
                       bookstest::money(credit), db::Variant(voucher), db::Variant(no % 2 + 1)});
            ++no;
        }
    }
    const ResultRun r = computeIncome({path, {2025, 3, 3, 0}, QString()});
    // The cells are dereferenced right below, so the test has to end here if there are none; the
    // stop message then says why.
    ASSERT_TRUE(r.cells) << (r.stop ? r.stop->toStdString() : std::string());
    EXPECT_EQ(row(*r.cells, 18), (QStringList{"1,376.55", "1,376.55", ""}));
    EXPECT_EQ(row(*r.cells, 19), (QStringList{"1,376.55", "1,376.55", ""}));
}

TEST(DbIncomeStatement, QuarterTwoCoversAprilToJune) {
    // One amount of a different size per month makes the sums readable: 10 + 100 = 110 for the
    // quarter, 1 more from March for the year to date, and July's 1,000 in neither. The August
    // posting of 2024 shows that the previous year is taken whole and not up to June.
    const std::vector<V> in = {{2025, 3, "5001", -1, 1}, {2025, 4, "5001", -1, 10}, {2025, 6, "5001", -1, 100},
                               {2025, 7, "5001", -1, 1000}, {2024, 8, "5001", -1, 2}};
    const CellTable t = income(enterpriseChart(), in, {2025, 4, 6, 2});
    // The heading depends on the quarter number handed to incomeCells, not on the months, so
    // income() passes p.quarter on.
    EXPECT_EQ(t[0][3], QStringLiteral("本季金额"));
    EXPECT_EQ(row(t, 1), (QStringList{"110.00", "111.00", "2.00"}));
}

TEST(DbIncomeStatement, NoSelectedLineIsNoData) {
    // closing lines only, and lines of accounts outside 损益类
    const std::vector<V> in = {{2025, 3, "5001", 5, -1, "", true}, {2025, 3, "1001", 5, -1}};
    // Neither posting qualifies: the first is a closing line, the second belongs to an asset
    // account. computeIncomeLines is called directly because income() would report the empty
    // result as a failure.
    EXPECT_TRUE(computeIncomeLines(enterpriseChart(), lines(in), {2025, 3, 3, 0}, levels()).empty);
    // No voucher lines at all must end in the same state as lines that are all left out.
    EXPECT_TRUE(computeIncomeLines(enterpriseChart(), {}, {2025, 3, 3, 0}, levels()).empty);
}

TEST(DbIncomeStatement, ProjectStatementCountsTheItemsLinesOnly) {
    struct Case {
        const char* item;
        bool counts;
    };
    // Doubles of this size lie 1,024 apart, so codes ending in 0, 1 and 2 would all become the
    // same number. The cases with this code fail if items are ever compared as numbers instead of
    // text.
    const char* longCode = "9000000000000000001";   // 19 digits: no double holds it
    // The item's text starts with its code, and the code has to match as a whole word: leading
    // spaces are passed over, a name may follow after a space, but 1002001 and 10021 are other
    // items although they begin with 1002. An empty item and a bare name match nothing.
    const std::vector<std::pair<const char*, std::vector<Case>>> table = {
        {"1002", {{"1002", true}, {"1002 东区门店", true}, {"  1002 东区门店", true}, {"1002001", false}, {"1002001 东区一店", false},
                  {"", false}, {"10021", false}, {"东区门店", false}}},
        {longCode, {{"9000000000000000001 远郊", true}, {"9000000000000000000 远郊", false}, {"9000000000000000002", false}}},
    };
    for (const auto& [code, cases] : table)
        for (const Case& c : cases) {
            // Checks the matching rule alone; the statement below then has to come to the same
            // answer with the same item, so a calculation that used a rule of its own would be
            // noticed.
            EXPECT_EQ(itemMatches(QString::fromUtf8(c.item), QString::fromUtf8(code)), c.counts) << code << " / " << c.item;
            // When the item does not match, neither posting belongs to the project, and income()
            // still expects a statement. A project without postings therefore gives empty lines
            // and not the no-data result.
            const CellTable t = income(enterpriseChart(), {{2025, 3, "5602", 8, -1, c.item}, {2025, 3, "5001", -1, 1}}, {2025, 3, 3, 0},
                                       QString::fromUtf8(code));
            EXPECT_EQ(t[14][3], c.counts ? QStringLiteral("8.00") : QString()) << code << " / " << c.item;
        }
}

TEST(DbIncomeStatement, UnitLineNamesTheItem) {
    // The item is added in 【】 with code and name as given; without an item the brackets have to
    // disappear too, as the next check shows.
    EXPECT_EQ(incomeUnitLine(QStringLiteral("示例公司"), QStringLiteral("1002 东区门店")), QStringLiteral("编制单位： 示例公司【1002 东区门店】"));
    EXPECT_EQ(incomeUnitLine(QStringLiteral("示例公司")), QStringLiteral("编制单位： 示例公司"));
}

TEST(DbIncomeStatement, PrefixWalkStepsOverAWiderLevel) {
    EXPECT_EQ(prefixLengths(8, levels()), (std::vector<int>{8, 6, 4}));
    const QMap<int, int> wide = {{4, 4}, {7, 3}, {9, 2}};
    // Here the middle level is 3 digits wide: 9 - 2 = 7, then 7 - 3 = 4. A walk with a fixed step
    // of 2 would try 5 digits and miss the level-1 account.
    EXPECT_EQ(prefixLengths(9, wide), (std::vector<int>{9, 7, 4}));
}

// ---- activity statement ----------------------------------------------------------------------

namespace {

std::vector<ResultAccount> nonProfitChart() {
    return {acct("1001", "资产类", "借", 0),         acct("3101", "净资产类", "贷", 0),         acct("3102", "净资产类", "贷", 0),
            acct("4101", "损益类", "贷", 1),         acct("410101", "损益类（限定性）", "贷", std::nullopt),
            acct("4201", "损益类", "贷", 2),         acct("5101", "损益类", "借", 12),         acct("5201", "损益类", "借", 21),
            acct("5301", "损益类", "借", 13),        acct("5401", "损益类", "借", 28)};
}

// Expects nothing about the outcome, unlike income(), so the tests of the checks can use it for
// results that stopped. The caller looks at stopped before rendering where that matters.
ActivityLines activity(const std::vector<ResultAccount>& chart, const std::vector<V>& in, ResultPeriod p = {2025, 3, 3, 0},
                       bool nonProfit = true, ActivityLayout layout = ActivityLayout::Split) {
    return computeActivityLines(layout, chart, lines(in), p, levels(), nonProfit);
}

// Columns 3-8 of a grid row of the first layout.
QStringList split(const CellTable& t, int gridRow) { return t[std::size_t(gridRow)].mid(3, 6); }

V transferOut(int month, double debit, int lineNo = 1, const char* voucher = "记-9") {
    return {2025, month, "3102", debit, -1, "", false, "限定性净资产", lineNo, voucher};
}
// The unrestricted half, a credit of 3101. Its line number defaults to 2 so that it follows
// transferOut; cases with more lines number them explicitly.
V transferIn(int month, double credit, int lineNo = 2, const char* voucher = "记-9") {
    return {2025, month, "3101", -1, credit, "", false, "非限定性净资产", lineNo, voucher};
}

} // namespace

// Columns 3-5 are the period's unrestricted part, restricted part and total, columns 6-8 the same
// for the year to date. Rows 10 and 20 are the totals of income and expenses, row 21 the transfer,
// and row 22 is income less expenses with the transfer added to one part and taken from the other.
TEST(DbActivityStatement, FirstLayoutRows) {
    struct Case {
        const char* what;
        std::vector<V> in;
        ResultPeriod period;
        std::vector<std::pair<int, QStringList>> expect;   // grid row -> columns 3-8
    };
    const ResultPeriod march{2025, 3, 3, 0};
    // Worked rows: the refund gives 100 - 130 = -30, the expense 50 - 20 = 30, and row 22 -60.
    // With two projects, 3,000 + 2,000 and 700 move 5,700, so unrestricted net assets grow by
    // 8,000 + 5,700 = 13,700. A cash line in the voucher leaves the transfer standing, while the
    // voucher that also posts 4101 yields none. If the restricted part is 0 its cell stays empty,
    // but a restricted amount alone makes the unrestricted cell read 0.00.
    const std::vector<Case> cases = {
        {"a January donation in a March statement",
         {{2025, 1, "4101", -1, 1000}},
         march,
         {{3, {"", "", "", "1,000.00", "", "1,000.00"}}, {10, {"0.00", "0.00", "0.00", "1,000.00", "0.00", "1,000.00"}}}},
        {"a restricted sub-account counts on its parent's line as restricted",
         {{2025, 1, "410101", -1, 1000}},
         march,
         {{3, {"", "", "", "0.00", "1,000.00", "1,000.00"}}, {22, {"0.00", "0.00", "0.00", "0.00", "1,000.00", "1,000.00"}}}},
        {"a refund lowers income, a credit lowers an expense, a negative line signed",
         {{2025, 3, "4201", -1, 100}, {2025, 3, "4201", 130, -1}, {2025, 3, "5101", 50, -1}, {2025, 3, "5101", -1, 20}},
         march,
         {{4, {"-30.00", "", "-30.00", "-30.00", "", "-30.00"}}, {12, {"30.00", "", "30.00", "30.00", "", "30.00"}},
          {22, {"-60.00", "0.00", "-60.00", "-60.00", "0.00", "-60.00"}}}},
        {"lines 13-16 add to no row and no total",
         {{2025, 3, "5301", 40, -1}},
         march,
         {{13, {"", "", "", "", "", ""}}, {20, {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}}}},
        {"a transfer in the period moves net assets between the parts",
         {{2025, 3, "4101", -1, 800}, transferOut(3, 500), transferIn(3, 500)},
         march,
         {{21, {"500.00", "-500.00", "", "500.00", "-500.00", ""}}, {22, {"1,300.00", "-500.00", "800.00", "1,300.00", "-500.00", "800.00"}}}},
        {"the pair the other way round",
         {{2025, 3, "3101", -1, 200, "", false, "非限定性净资产", 1}, {2025, 3, "3102", 200, -1, "", false, "限定性净资产", 2}},
         march,
         {{21, {"200.00", "-200.00", "", "200.00", "-200.00", ""}}}},
        {"unequal amounts: what reached unrestricted",
         {transferOut(3, 500), transferIn(3, 400)},
         march,
         {{21, {"400.00", "-400.00", "", "400.00", "-400.00", ""}}}},
        {"a line between still leaves the transfer",
         {transferOut(3, 500), {2025, 3, "1001", 1, -1, "", false, "库存现金", 2, "记-9"}, transferIn(3, 500, 3)},
         march,
         {{21, {"500.00", "-500.00", "", "500.00", "-500.00", ""}}}},
        {"two projects released in three lines",
         {{2025, 3, "4101", -1, 8000}, transferOut(3, 3000, 1, "记-3"), transferOut(3, 2000, 2, "记-3"), transferIn(3, 5000, 3, "记-3"),
          transferIn(3, 700, 1, "记-4"), transferOut(3, 700, 2, "记-4")},
         march,
         {{21, {"5,700.00", "-5,700.00", "", "5,700.00", "-5,700.00", ""}}, {22, {"13,700.00", "-5,700.00", "8,000.00", "13,700.00", "-5,700.00", "8,000.00"}}}},
        {"two releases in four lines",
         {transferOut(3, 1000, 1), transferIn(3, 1000, 2), transferOut(3, 250, 3), transferIn(3, 250, 4)},
         march,
         {{21, {"1,250.00", "-1,250.00", "", "1,250.00", "-1,250.00", ""}}}},
        {"a red-ink reversal nets",
         {transferOut(3, 600, 1, "记-1"), transferIn(3, 600, 2, "记-1"), transferOut(3, -600, 1, "记-2"), transferIn(3, -600, 2, "记-2"),
          transferOut(1, 90, 1, "记-1"), transferIn(1, 90, 2, "记-1")},
         march,
         {{21, {"", "", "", "90.00", "-90.00", ""}}}},
        {"a closing voucher moves nothing between them",
         {{2025, 3, "4101", 800, -1, "", false, "捐赠收入", 1, "转-1"}, transferOut(3, 200, 2, "转-1"), transferIn(3, 1000, 3, "转-1")},
         march,
         {{21, {"", "", "", "", "", ""}}}},
        {"a transfer before the period shows in the year only",
         {transferOut(1, 500), transferIn(1, 500), {2025, 3, "4101", -1, 1}},
         march,
         {{21, {"", "", "", "500.00", "-500.00", ""}}, {22, {"1.00", "0.00", "1.00", "501.00", "-500.00", "1.00"}}}},
        {"a quarter covers its three months",
         {{2025, 1, "4101", -1, 1}, {2025, 2, "4101", -1, 2}, {2025, 3, "4101", -1, 4}},
         ResultPeriod{2025, 1, 3, 1},
         {{0, {"本季金额", "本季金额", "本季金额", "本年累计金额", "本年累计金额", "本年累计金额"}}, {3, {"7.00", "", "7.00", "7.00", "", "7.00"}}}},
        {"other categories are ignored",
         {{2025, 3, "1001", 99, -1}, {2025, 3, "4101", -1, 1}},
         march,
         {{10, {"1.00", "0.00", "1.00", "1.00", "0.00", "1.00"}}}},
        {"a line whose total is 0 but whose parts are not shows both parts",
         {{2025, 3, "410101", -1, 300}, {2025, 3, "4101", 300, -1}},
         march,
         {{3, {"-300.00", "300.00", "0.00", "-300.00", "300.00", "0.00"}}, {10, {"-300.00", "300.00", "0.00", "-300.00", "300.00", "0.00"}}}},
    };
    for (const Case& c : cases) {
        const ActivityLines r = activity(nonProfitChart(), c.in, c.period);
        // An assertion inside the loop ends the whole test, so a case that stops unexpectedly
        // hides the cases after it; its name and the stop message are printed.
        ASSERT_FALSE(r.stopped) << c.what << ": " << r.message.toStdString();
        // The quarter comes from the case's own period, which is what puts 本季金额 into row 0 of the
        // quarterly case.
        const CellTable t = activityCells(ActivityLayout::Split, r, c.period.quarter);
        for (const auto& [gridRow, texts] : c.expect) EXPECT_EQ(split(t, gridRow), texts) << c.what << ", row " << gridRow;
    }
}

TEST(DbActivityStatement, AnAccountAndItsSubAccountOnOneLineCountOnce) {
    std::vector<ResultAccount> chart = nonProfitChart();
    chart.push_back(acct("420101", "损益类", "贷", 2));
    const CellTable t = activityCells(ActivityLayout::Split, activity(chart, {{2025, 3, "420101", -1, 10}}), 0);
    EXPECT_EQ(split(t, 4), (QStringList{"10.00", "", "10.00", "10.00", "", "10.00"}));
}

TEST(DbActivityStatement, OtherSystemsShowOnlyTransfers) {
    // The last argument says that the books are not those of a non-profit. The donation of 10 must
    // then vanish from row 3 and from the totals, while the release of 5 between 3102 and 3101 is
    // still shown.
    const ActivityLines r = activity(nonProfitChart(), {{2025, 3, "4101", -1, 10}, transferOut(3, 5), transferIn(3, 5)}, {2025, 3, 3, 0}, false);
    const CellTable t = activityCells(ActivityLayout::Split, r, 0);
    EXPECT_EQ(split(t, 3), (QStringList{"", "", "", "", "", ""}));
    for (int gridRow : {10, 20}) EXPECT_EQ(split(t, gridRow), (QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(split(t, 21), (QStringList{"5.00", "-5.00", "", "5.00", "-5.00", ""}));
    // The parts are 5.00 and -5.00, and their total is written as 0.00 here, whereas the transfer
    // row above leaves the total empty.
    EXPECT_EQ(split(t, 22), (QStringList{"5.00", "-5.00", "0.00", "5.00", "-5.00", "0.00"}));
}

TEST(DbActivityStatement, ChecksStopWithTheirMessages) {
    struct Case {
        const char* what;
        std::vector<ResultAccount> chart;
        std::vector<V> in;
        QString message;
        bool noData;
    };
    // One valid posting, so that the cases about the chart cannot end in the no-data message
    // instead.
    const std::vector<V> some = {{2025, 3, "4101", -1, 1}};
    // Puts one more account right after 1001, ahead of the rest of an otherwise complete chart, so
    // the stop can only come from that account. For the repeated code it means that the added 4201
    // comes before the chart's own.
    auto with = [](ResultAccount a) {
        std::vector<ResultAccount> c = nonProfitChart();
        c.insert(c.begin() + 1, a);
        return c;
    };
    // The closing sentence is shared by the three messages about an unfilled column; the messages
    // about missing data and repeated codes do not have it.
    const QString tail = QStringLiteral("（在报表计算前需要先把所有一级科目的 科目类别、余额方向、所属报表项目行次 列填完整。）");
    const std::vector<Case> cases = {
        {"no category", with(acct("1002", "", "借", 0)), some,
         QStringLiteral("提示：发现 科目设置表中 科目代码为：1002的科目的第四列【科目类别】列， 需要先填完整，才能继续进行计算。") + tail, false},
        {"no side", with(acct("1002", "资产类", "", 0)), some,
         QStringLiteral("提示：发现 科目设置表中 科目代码为：1002的科目的第五列【余额方向】列， 需要先填完整，才能继续进行计算。") + tail, false},
        {"no line", with(acct("1002", "资产类", "借", std::nullopt)), some,
         QStringLiteral("提示：发现 科目设置表中 科目代码为：1002的科目的第二十四列【归属报表项目2】列， 需要先填完整，才能继续进行计算。") + tail, false},
        {"no voucher line", nonProfitChart(), {{2025, 3, "4101", 1, -1, "", true}, {2025, 4, "4101", -1, 1}},
         QStringLiteral("当前选择期间内无损益类凭证数据，报表数据为空。"), true},
        {"a repeated statement code", with(acct("4201", "损益类", "贷", 2)), some,
         QStringLiteral("提示，计算过程遇到错误，可能以下科目代码 在科目设置表中的第一列 有重复：    4201"), false},
    };
    for (const Case& c : cases) {
        const ActivityLines r = activity(c.chart, c.in);
        EXPECT_TRUE(r.stopped) << c.what;
        // Compared as a whole, spaces and punctuation included, since the message is what tells
        // the user which code and which column to fill in.
        EXPECT_EQ(r.message, c.message) << c.what;
        // noData separates a period without postings from a fault in the chart; both set stopped,
        // so that flag alone cannot tell them apart.
        EXPECT_EQ(r.noData, c.noData) << c.what;
    }
    // a level-1 check comes before the data check; longer codes are not checked
    EXPECT_EQ(activity(with(acct("1002", "", "借", 0)), {}).noData, false);
    EXPECT_FALSE(activity(with(acct("100201", "", "", std::nullopt)), some).stopped);
    // The wording differs by layout: this one ends in 报表为空, the first layout's message in 报表数据为空.
    EXPECT_EQ(activityNoDataMessage(ActivityLayout::Totals), QStringLiteral("当前选择期间内无损益类凭证数据，报表为空。"));
}

TEST(DbActivityStatement, SecondLayoutWritesEveryLine) {
    const std::vector<V> in = {{2025, 3, "4101", -1, 100}, {2025, 3, "4201", 10, -1}, {2025, 3, "4201", -1, 10},
                               {2025, 3, "410101", -1, 50}, {2025, 3, "5301", 7, -1}, {2025, 3, "5201", 30, -1},
                               transferOut(3, 500), transferIn(3, 500)};
    const ActivityLines r = activity(nonProfitChart(), in, {2025, 3, 3, 0}, true, ActivityLayout::Totals);
    const CellTable t = activityCells(ActivityLayout::Totals, r, 0);
    ASSERT_EQ(t.size(), 22u);
    EXPECT_EQ(t[0], (QStringList{"", "项  目", "行次", "本月金额", "本年累计金额", ""}));
    // This layout has a single amount for the period and one for the year to date, in columns 3
    // and 4, without restricted parts; the sixth column exists but has an empty heading.
    auto cols = [&](int gridRow) { return t[std::size_t(gridRow)].mid(3, 2); };
    EXPECT_EQ(cols(2), (QStringList{"150.00", "150.00"}));   // restricted income in the whole
    EXPECT_EQ(cols(3), (QStringList{"0.00", "0.00"}));       // nets to 0
    EXPECT_EQ(cols(5), (QStringList{"0.00", "0.00"}));       // no account names line 4
    EXPECT_EQ(cols(9), (QStringList{"150.00", "150.00"}));
    EXPECT_EQ(cols(12), (QStringList{"", ""}));              // line 13 never written
    EXPECT_EQ(cols(16), (QStringList{"30.00", "30.00"}));
    EXPECT_EQ(cols(19), (QStringList{"30.00", "30.00"}));
    EXPECT_EQ(cols(20), (QStringList{"500.00", "500.00"}));
    EXPECT_EQ(cols(21), (QStringList{"120.00", "120.00"}));  // transfers leave it alone
    // without a transfer the transfer row reads 0.00 like the other lines
    const CellTable plain = activityCells(ActivityLayout::Totals, activity(nonProfitChart(), {{2025, 3, "4101", -1, 1}}), 1);
    EXPECT_EQ(plain[0][3], QStringLiteral("本季金额"));
    EXPECT_EQ(plain[20].mid(3, 2), (QStringList{"0.00", "0.00"}));
}
