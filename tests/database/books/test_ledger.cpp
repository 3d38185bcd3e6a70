// The ledger walks of the database format on small fixtures: the three-column ledger with its
// opening, month and year rows, items and the general view, the quantity-amount ledger with
// its unit prices, the grid texts, the double-click request and the find.

#include "database/books/ledger.h"
#include "database/books/ledgerdb.h"

#include "platform/vb/vb.h"

#include <gtest/gtest.h>

using namespace dbbooks;
using common::Amount;

namespace {

// The conversion result is dereferenced unchecked, so pass only values that Amount can represent.
Amount yuan(double v) { return *Amount::fromDouble(v); }

// Quantities stay at their defaults; the quantity tests set them afterwards. An opening is given
// on its debit or credit side, and the walk turns the two into one balance.
LedgerAccount account(const char* code, const char* direction, double openDebit = 0, double openCredit = 0) {
    LedgerAccount a;
    a.found = true;
    a.code = QString::fromUtf8(code);
    a.direction = QString::fromUtf8(direction);
    a.fullName = QStringLiteral("测试科目");
    a.openingDebit = yuan(openDebit);
    a.openingCredit = yuan(openCredit);
    return a;
}

// An absent amount leaves the field untouched, which is how a one-sided line is written: {} for
// the other side. The summary is built from the voucher number, so "记-1" must come back in a row
// as "摘要记-1".
LedgerLine line(int y, int m, int d, const char* no, const char* code, std::optional<double> debit,
                std::optional<double> credit, const char* item = "") {
    LedgerLine l;
    l.year = y;
    l.month = m;
    l.day = d;
    l.voucherNo = QString::fromUtf8(no);
    l.summary = QStringLiteral("摘要") + l.voucherNo;
    l.code = QString::fromUtf8(code);
    l.item = QString::fromUtf8(item);
    if (debit) l.debit = yuan(*debit);
    if (credit) l.credit = yuan(*credit);
    return l;
}

// A row as "年月|日|号|摘要|借|贷|方向|余额" with the amounts in Standard and the labels trimmed.
QString show(const LedgerRow& r) {
    // Day 0 becomes an empty cell, so a total row reads "2024-01|||本月合计|...", while the opening
    // row carries day 1.
    return QStringList{r.yearMonth, r.day ? QString::number(r.day) : QString(), r.voucherNo, r.summary.trimmed(),
                       amountText(r.debit), amountText(r.credit), r.side, amountText(r.balance)}
        .join(QLatin1Char('|'));
}

std::vector<QString> shown(const std::vector<LedgerRow>& rows) {
    std::vector<QString> out;
    for (const LedgerRow& r : rows) out.push_back(show(r));
    return out;
}

std::vector<QString> texts(std::initializer_list<const char*> l) {
    std::vector<QString> out;
    for (const char* s : l) out.push_back(QString::fromUtf8(s));
    return out;
}

} // namespace

TEST(ThreeColumnLedger, RowsOfTheWalk) {
    struct Case {
        const char* name;
        // Its opening joins the lines dated before the span. If the result is zero no 期初余额 row
        // appears; otherwise that row is dated the first month of the span. With 100 opening, 50
        // debit and 30 credit in 2023, the 2024 ledger opens at 100 + 50 - 30 = 120.00 and shows
        // no 2023 row.
        LedgerAccount account;
        // Lines of sub-accounts count towards the account: 1122 collects 112201 and 112202, but
        // not 1123.
        std::vector<LedgerLine> lines;
        // First and last year, both included. Lines before it only feed the opening, and lines
        // after it are ignored.
        YearSpan years;
        // Each month with lines closes with 本月合计 and 本年累计. The first restarts every month, the
        // second every January, and the balance never restarts: with 100 in December 2023 and 40
        // in January 2024, January's 本年累计 shows 40.00 beside a balance of 140.00.
        std::vector<QString> rows;
    };
    // The balance is signed from the account's own side. A 贷 account opening at 500 with a debit
    // of 200 shows 贷 300.00, and a 借 account driven into credit shows 借 with a minus. Only an
    // exact zero changes the side, to 平 with a blank amount.
    const Case cases[] = {
        {"an opening, then the year's first line without a total between",
         account("1001", "借", 1000),
         {line(2024, 1, 5, "记-1", "1001", 200, {})},
         {2024, 2024},
         texts({"2024-01|1||期初余额|||借|1,000.00", "2024-01|5|记-1|摘要记-1|200.00||借|1,200.00",
                "2024-01|||本月合计|200.00||借|1,200.00", "2024-01|||本年累计|200.00||借|1,200.00"})},
        {"earlier years fold into the opening",
         account("1001", "借", 100),
         {line(2023, 6, 1, "记-3", "1001", 50, {}), line(2023, 7, 1, "记-4", "1001", {}, 30),
          line(2024, 2, 1, "记-1", "1001", {}, 20)},
         {2024, 2024},
         texts({"2024-01|1||期初余额|||借|120.00", "2024-02|1|记-1|摘要记-1||20.00|借|100.00",
                "2024-02|||本月合计||20.00|借|100.00", "2024-02|||本年累计||20.00|借|100.00"})},
        {"a 贷 account keeps its side",
         account("2202", "贷", 0, 500),
         {line(2024, 3, 1, "记-1", "2202", 200, {})},
         {2024, 2024},
         texts({"2024-01|1||期初余额|||贷|500.00", "2024-03|1|记-1|摘要记-1|200.00||贷|300.00",
                "2024-03|||本月合计|200.00||贷|300.00", "2024-03|||本年累计|200.00||贷|300.00"})},
        {"a balance back to zero is 平 with no amount; a 借 account in credit stays 借",
         account("1002", "借"),
         {line(2024, 1, 1, "记-1", "1002", 10.5, {}), line(2024, 1, 2, "记-2", "1002", {}, 10.5),
          line(2024, 1, 3, "记-3", "1002", {}, 1234.5)},
         {2024, 2024},
         texts({"2024-01|1|记-1|摘要记-1|10.50||借|10.50", "2024-01|2|记-2|摘要记-2||10.50|平|",
                "2024-01|3|记-3|摘要记-3||1,234.50|借|-1,234.50", "2024-01|||本月合计|10.50|1,245.00|借|-1,234.50",
                "2024-01|||本年累计|10.50|1,245.00|借|-1,234.50"})},
        {"lines in March and May only: no April rows",
         account("1122", "借"),
         {line(2024, 3, 1, "记-1", "112201", 100, {}), line(2024, 5, 2, "记-2", "112202", 50, {})},
         {2024, 2024},
         texts({"2024-03|1|记-1|摘要记-1|100.00||借|100.00", "2024-03|||本月合计|100.00||借|100.00",
                "2024-03|||本年累计|100.00||借|100.00", "2024-05|2|记-2|摘要记-2|50.00||借|150.00",
                "2024-05|||本月合计|50.00||借|150.00", "2024-05|||本年累计|150.00||借|150.00"})},
        {"December to January closes the year and starts the sums again",
         account("1001", "借"),
         {line(2023, 12, 1, "记-9", "1001", 100, {}), line(2024, 1, 1, "记-1", "1001", 40, {})},
         {2023, 2024},
         texts({"2023-12|1|记-9|摘要记-9|100.00||借|100.00", "2023-12|||本月合计|100.00||借|100.00",
                "2023-12|||本年累计|100.00||借|100.00", "2024-01|1|记-1|摘要记-1|40.00||借|140.00",
                "2024-01|||本月合计|40.00||借|140.00", "2024-01|||本年累计|40.00||借|140.00"})},
        {"no opening and no line: no row", account("1001", "借"), {}, {2024, 2024}, {}},
        {"an opening and no line in the range: the opening row alone",
         account("1001", "借", 0, 0),
         {line(2022, 1, 1, "记-1", "1001", 75, {}), line(2025, 1, 1, "记-1", "1001", 5, {})},
         {2024, 2024},
         texts({"2024-01|1||期初余额|||借|75.00"})},
        {"lines of other accounts and later years are not taken",
         account("1122", "借"),
         {line(2024, 1, 1, "记-1", "1123", 1, {}), line(2024, 1, 1, "记-2", "112201", 2, {}),
          line(2025, 1, 1, "记-1", "112201", 3, {})},
         {2024, 2024},
         texts({"2024-01|1|记-2|摘要记-2|2.00||借|2.00", "2024-01|||本月合计|2.00||借|2.00",
                "2024-01|||本年累计|2.00||借|2.00"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No item openings and a default item mean the whole account is walked. Comparing complete
        // lists also catches a missing, extra or misplaced row.
        EXPECT_EQ(shown(threeColumnRows(c.account, {}, c.lines, c.years, LedgerItem())), c.rows);
    }
}

// A month of many lines above a million sums to the cent what the rows show.
TEST(ThreeColumnLedger, MonthTotalAboveAMillionToTheCent) {
    std::vector<LedgerLine> lines;
    Amount expected;
    for (int i = 0; i < 997; ++i) {
        // Steps of 0.37 give cents that binary doubles mostly cannot hold exactly. The 997 values
        // add up to 1,414,015.19.
        const double v = 1234.01 + i * 0.37;
        // The remainder keeps the day between 1 and 28, so all lines fall in April and under one
        // month total.
        lines.push_back(line(2024, 4, 1 + i % 28, "记-1", "1002", v, {}));
        // Adds converted amounts instead of doubles, so the expected sum is exact in cents and
        // gathers no rounding drift.
        expected += yuan(v);
    }
    const std::vector<LedgerRow> rows = threeColumnRows(account("1002", "借"), {}, lines, {2024, 2024}, LedgerItem());
    // 997 lines plus 本月合计 and 本年累计, with no opening row. Index 997 below is therefore the month
    // total.
    ASSERT_EQ(rows.size(), 999u);
    EXPECT_EQ(*rows[997].debit, expected);
    // Makes sure the data really passes a million yuan, which is 100,000,000 cents; smaller
    // fixtures would make the test pointless.
    EXPECT_GT(expected.cents(), 100'000'000);
    EXPECT_EQ(*rows[997].balance, expected);
}

TEST(ThreeColumnLedger, ItemOpeningAndLines) {
    // Item 1001 has 100 of its own, its sub-item 1001001 has 30 - 5 = 25, and 1002 carries a large
    // figure that would stand out if it were added by mistake.
    const std::vector<ItemOpening> openings{{QStringLiteral("1001"), yuan(100), {}},
                                            {QStringLiteral("1001001"), yuan(30), yuan(5)},
                                            {QStringLiteral("1002"), yuan(999), {}}};
    // The second line belongs to item 1002 and must be missing from both expected lists.
    const std::vector<LedgerLine> lines{line(2024, 2, 1, "记-1", "1122", 10, {}, "1001001"),
                                        line(2024, 2, 2, "记-2", "1122", 20, {}, "1002"),
                                        line(2024, 2, 3, "记-3", "1122", {}, 1, "1001")};
    struct Case {
        const char* name;
        // The last member marks a leaf. It affects the opening alone: a parent adds its sub-items,
        // 100 + 25 = 125.00, while a leaf takes the exact code, 100.00. Lines are picked the same
        // way in both cases, so the line on 1001001 appears even for the leaf.
        LedgerItem item;
        std::vector<QString> rows;
    };
    const Case cases[] = {
        {"a parent item sums its own and its sub-items' openings", {QStringLiteral("1001"), QStringLiteral("1001 门店"), false},
         texts({"2024-01|1||期初余额|||借|125.00", "2024-02|1|记-1|摘要记-1|10.00||借|135.00",
                "2024-02|3|记-3|摘要记-3||1.00|借|134.00", "2024-02|||本月合计|10.00|1.00|借|134.00",
                "2024-02|||本年累计|10.00|1.00|借|134.00"})},
        {"a leaf item takes its own row", {QStringLiteral("1001"), QStringLiteral("1001 门店"), true},
         texts({"2024-01|1||期初余额|||借|100.00", "2024-02|1|记-1|摘要记-1|10.00||借|110.00",
                "2024-02|3|记-3|摘要记-3||1.00|借|109.00", "2024-02|||本月合计|10.00|1.00|借|109.00",
                "2024-02|||本年累计|10.00|1.00|借|109.00"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The account's own opening of 5000 must not show up: once an item is chosen, the opening
        // comes from the item openings instead.
        EXPECT_EQ(shown(threeColumnRows(account("1122", "借", 5000), openings, lines, {2024, 2024}, c.item)), c.rows);
    }
    // a leaf whose code repeats in the openings takes none
    const std::vector<ItemOpening> twice{{QStringLiteral("7"), yuan(1), {}}, {QStringLiteral("7"), yuan(2), {}}};
    EXPECT_TRUE(itemOpening(twice, {QStringLiteral("7"), {}, true}).isZero());
}

TEST(ThreeColumnLedger, GridRowsShadingAndCurrentCell) {
    // Builds identical rows with a debit in each, so the first row has one and the current column
    // below is 6.
    auto many = [](int n) {
        std::vector<LedgerRow> rows(static_cast<std::size_t>(n));
        for (LedgerRow& r : rows) {
            r.yearMonth = QStringLiteral("2024-01");
            r.voucherNo = QStringLiteral("记-1");
            r.debit = Amount::fromCents(100);
        }
        return rows;
    };
    struct Case {
        int rows, gridRows;
    };
    // The grid counts its header and keeps at least one numbered blank row after the ledger. Up to
    // 28 rows fit the minimum of 30, as 1 + 28 + 1; beyond that the size is the row count plus 3,
    // so 29 gives 32 and 40 gives 43.
    for (const Case& c : {Case{5, 30}, Case{28, 30}, Case{29, 32}, Case{40, 43}}) {
        SCOPED_TRACE(c.rows);
        const LedgerGrid g = threeColumnGrid(many(c.rows), false);
        EXPECT_EQ(g.gridRows, c.gridRows);
        // One less than the grid rows, because the header is not part of the cell rows. The check
        // also guards the index used next.
        ASSERT_EQ(int(g.rows.size()), c.gridRows - 1);
        // the row after the ledger carries its number only
        EXPECT_EQ(g.rows[std::size_t(c.rows)], (QStringList{QString::number(c.rows + 1), {}, {}, {}, {}, {}, {}, {}, {}}));
        EXPECT_EQ(g.currentCol, 6);
    }

    const std::vector<LedgerRow> rows = threeColumnRows(
        account("1001", "借", 10), {},
        {line(2024, 1, 2, "记-1", "1001", {}, 1), line(2024, 2, 3, "记-2", "1001", {}, 2)}, {2024, 2024}, LedgerItem());
    const LedgerGrid detail = threeColumnGrid(rows, false);
    // Grid rows count from 1. The seven rows are the opening, January's line and two totals, then
    // February's line and two totals, which puts the totals at 3, 4, 6 and 7.
    EXPECT_EQ(detail.shaded, (std::vector<int>{3, 4, 6, 7}));
    EXPECT_EQ(detail.currentCol, 5);   // the opening row has no debit
    const LedgerGrid general = threeColumnGrid(rows, true);
    // The general view drops the voucher lines: the opening and four totals make 5 rows, plus the
    // header and one blank row. The minimum of 30 does not apply here.
    EXPECT_EQ(general.gridRows, 7);
    ASSERT_EQ(general.rows.size(), 6u);
    EXPECT_EQ(general.rows[0][4].trimmed(), QStringLiteral("期初余额"));
    EXPECT_EQ(general.rows[4][0], QStringLiteral("5"));
    EXPECT_EQ(general.rows[4][4].trimmed(), QStringLiteral("本年累计"));
    // 10 opening less the credits of 1 and 2. The dropped lines still count in the balance.
    EXPECT_EQ(general.rows[4][8], QStringLiteral("7.00"));
    EXPECT_EQ(general.rows[5], (QStringList{QStringLiteral("6"), {}, {}, {}, {}, {}, {}, {}, {}}));
    EXPECT_EQ(general.shaded, (std::vector<int>{2, 3, 4, 5}));
}

TEST(LedgerTexts, AmountsInStandard) {
    struct Case {
        qint64 cents;
        const char* text;
    };
    // Covers the places where grouping starts or sign and padding matter: 5 cents needs leading
    // zeros, and 99999999 stays one cent below the second separator.
    for (const Case& c : {Case{0, ""}, Case{5, "0.05"}, Case{-5, "-0.05"}, Case{100, "1.00"}, Case{123450, "1,234.50"},
                          Case{-123450, "-1,234.50"}, Case{100000000, "1,000,000.00"}, Case{99999999, "999,999.99"},
                          Case{123456789012345, "1,234,567,890,123.45"}}) {
        EXPECT_EQ(amountText(Amount::fromCents(c.cents)), QString::fromUtf8(c.text)) << c.cents;
        // Zero is left out because amountText shows it blank, whereas VB's Standard format writes
        // 0.00.
        if (c.cents) {
            EXPECT_EQ(amountText(Amount::fromCents(c.cents)), vb::Format(double(c.cents) / 100, QStringLiteral("Standard")));
        }
    }
    // No amount and a zero amount look the same in the grid, both blank.
    EXPECT_EQ(amountText(std::nullopt), QString());
}

TEST(ThreeColumnLedger, CaptionAndBuildableCodes) {
    LedgerAccount a = account("1221", "借");
    a.fullName = QStringLiteral("其他应收款");
    EXPECT_EQ(ledgerCaption(a, LedgerItem()), QStringLiteral("科目名称： 1221  其他应收款"));
    // The bracketed part comes from the item's second member, which already holds code and name,
    // so the code is not put in front again.
    EXPECT_EQ(ledgerCaption(a, {QStringLiteral("4001"), QStringLiteral("4001 张三"), true}),
              QStringLiteral("科目名称： 1221  其他应收款【4001 张三】"));
    // Only a non-empty run of digits is accepted; an empty text, other characters, an inner space
    // or a trailing letter each refuse the code.
    for (const char* code : {"", "科目", "10 01", "1001a"}) EXPECT_FALSE(buildableCode(QString::fromUtf8(code))) << code;
    EXPECT_TRUE(buildableCode(QStringLiteral("100201")));
}

TEST(ThreeColumnLedger, DoubleClickRequest) {
    // The arguments are the texts of the row's cells, so year and month are parsed out of
    // "2024-03" and the day out of its own cell.
    const std::optional<VoucherRequest> v = voucherOfRow(QStringLiteral("2024-03"), QStringLiteral("5"), QStringLiteral("记-12"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->year, 2024);
    EXPECT_EQ(v->month, 3);
    EXPECT_EQ(v->day, 5);
    EXPECT_EQ(v->voucherNo, QStringLiteral("记-12"));
    // A total row has neither day nor voucher number, so there is no voucher to open and the
    // result is empty.
    EXPECT_FALSE(voucherOfRow(QStringLiteral("2024-03"), QString(), QString()));
}

TEST(LedgerFind, CommasRemovedFromColumnFiveAndWrap) {
    auto rowOf = [](const char* summary, const char* amount) {
        return QStringList{{}, QStringLiteral("2024-01"), {}, {}, QString::fromUtf8(summary), QString::fromUtf8(amount), {}, {}, {}};
    };
    // Forty cell rows under a header make the 41 grid rows. Grid row n is stored at index n - 1,
    // hence rows[2] for row 3.
    std::vector<QStringList> rows(40, QStringList(9, QString()));
    rows[2] = rowOf("甲", "1,234.50");   // row 3
    rows[29] = rowOf("乙", "");          // row 30
    const int gridRows = 41;
    struct Case {
        const char* text;
        // Both are grid rows counted from 1. A hit of 0 means nothing was found, which is also the
        // answer to an empty search text.
        int current, hit;
    };
    // Commas leave the cell but not the search text, so "1234.5" finds 1,234.50 while "1,234.50"
    // finds nothing. The search starts after the current row: "2024" from row 3 goes on to row 30,
    // although row 3 matches as well. Wrapping round can lead back to the current row, as "甲" from
    // row 3 shows.
    const Case cases[] = {
        {"1234.5", 0, 3},  {"1,234.50", 0, 0}, {"乙", 3, 30},  {"甲", 3, 3},
        {"甲", 39, 3},     // beyond the last searched row: from row 2, then wrapping
        {"2024", 3, 30},   {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(findInLedger(rows, gridRows, c.current, QString::fromUtf8(c.text), 6), c.hit);
    }
    // The hit is shown with ten rows above it, so row 30 puts row 20 on top. For row 12 the grid
    // stays at its first row.
    EXPECT_EQ(findTopRow(30), 20);
    EXPECT_EQ(findTopRow(12), 1);
}

// The stock example: opening 10 units worth 1,000.00, a purchase of 5 at 12.00, an issue of 3
// worth 30.00.
TEST(QuantityLedger, StockExampleToTheCent) {
    LedgerAccount a = account("1403", "借", 1000);
    // Quantities are whole numbers of ten-thousandths, so 100000 is 10 units, 50000 is 5 and 30000
    // is 3.
    a.openingQuantityDebit = 100000;
    LedgerLine buy = line(2024, 3, 5, "记-1", "1403", 60, {});
    buy.quantityDebit = 50000;
    LedgerLine issue = line(2024, 3, 20, "记-2", "1403", {}, 30);
    issue.quantityCredit = 30000;
    const LedgerGrid g = quantityGrid(quantityRows(a, {buy, issue}, {2024, 2024}));
    // Takes a grid row counted from 1, leaves out its number cell and strips the run of 20 spaces
    // that indents labels, so the expected texts stay readable.
    auto cells = [&](int r) { return g.rows[std::size_t(r - 1)].mid(1).join(QLatin1Char('|')).replace(QString(20, QLatin1Char(' ')), QString()); };
    EXPECT_EQ(cells(1), QStringLiteral("2024-01|1||期初余额|||||||借|10|100|1,000.00"));
    // The price is derived as amount over quantity, 60 / 5 = 12. The balance price is an average
    // over everything held, 1,060 / 15 = 70.67 after rounding.
    EXPECT_EQ(cells(2), QStringLiteral("2024-03|5|记-1|摘要记-1|5|12|60.00||||借|15|70.67|1,060.00"));
    // The issue leaves at its own price, 30 / 3 = 10, and not at the average. What remains is
    // 1,030.00 for 12 units, so the average rises to 85.83.
    EXPECT_EQ(cells(3), QStringLiteral("2024-03|20|记-2|摘要记-2||||3|10|30.00|借|12|85.83|1,030.00"));
    EXPECT_EQ(cells(4), QStringLiteral("2024-03|||本月合计|5|12|60.00|3|10|30.00|借|12|85.83|1,030.00"));
    EXPECT_EQ(cells(5), QStringLiteral("2024-03|||本年累计|5|12|60.00|3|10|30.00|借|12|85.83|1,030.00"));
    EXPECT_EQ(g.shaded, (std::vector<int>{4, 5}));
    EXPECT_EQ(g.gridRows, 30);
    // The first blank row after the five ledger rows still has its number.
    EXPECT_EQ(g.rows[5][0], QStringLiteral("6"));
}

TEST(QuantityLedger, PricesAndCreditSide) {
    // a stored 单价 wins; a debit quantity without amount or price has no price
    LedgerAccount a = account("1405", "借");
    // 100 for 3 units would work out at 33.33, so the stored 33.3 shows which of the two is used.
    LedgerLine priced = line(2024, 1, 1, "记-1", "1405", 100, {});
    priced.quantityDebit = 30000;
    priced.unitPrice = 33.3;
    LedgerLine bare = line(2024, 1, 2, "记-2", "1405", {}, {});
    bare.quantityDebit = 10000;
    std::vector<QuantityRow> rows = quantityRows(a, {priced, bare}, {2024, 2024});
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(priceText(rows[0].priceDebit), QStringLiteral("33.3"));
    EXPECT_EQ(priceText(rows[1].priceDebit), QString());
    // The bare line adds its unit to the stock though it has no amount: 100 over 3 + 1 units gives
    // 25.
    EXPECT_EQ(priceText(rows[1].priceBalance), QStringLiteral("25"));

    // a credit-normal account: the opening credit shows 贷 and positive; a credit raises it
    LedgerAccount c = account("2001", "贷", 0, 500);
    c.openingQuantityCredit = 50000;
    LedgerLine more = line(2024, 2, 1, "记-1", "2001", {}, 100);
    more.quantityCredit = 10000;
    LedgerLine less = line(2024, 2, 2, "记-2", "2001", 60, {});
    less.quantityDebit = 10000;
    rows = quantityRows(c, {more, less}, {2024, 2024});
    // The opening, two lines and two totals; the indexes below rely on this order.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].side, QStringLiteral("贷"));
    EXPECT_EQ(amountText(rows[0].balance), QStringLiteral("500.00"));
    EXPECT_EQ(quantityText(rows[0].quantityBalance), QStringLiteral("5"));
    EXPECT_EQ(priceText(rows[0].priceBalance), QStringLiteral("100"));
    // Counted from the 贷 side: 500 + 100 = 600, then the debit of 60 leaves 540. Units go from 5
    // to 6 and back to 5, so the last price is 540 / 5 = 108.
    EXPECT_EQ(amountText(rows[1].balance), QStringLiteral("600.00"));
    EXPECT_EQ(amountText(rows[2].balance), QStringLiteral("540.00"));
    EXPECT_EQ(quantityText(rows[2].quantityBalance), QStringLiteral("5"));
    EXPECT_EQ(priceText(rows[2].priceBalance), QStringLiteral("108"));
}

TEST(QuantityLedger, EarlierYearsAndGridSize) {
    LedgerAccount a = account("1403", "借");
    LedgerLine old = line(2022, 5, 1, "记-1", "1403", 80, {});
    old.quantityDebit = 40000;
    const std::vector<QuantityRow> rows = quantityRows(a, {old}, {2023, 2024});
    // The 2022 line lies before the span and becomes the opening, 80 for 4 units at 20. With no
    // line inside the span there are no total rows either.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].yearMonth, QStringLiteral("2023-01"));
    EXPECT_EQ(quantityText(rows[0].quantityBalance), QStringLiteral("4"));
    EXPECT_EQ(priceText(rows[0].priceBalance), QStringLiteral("20"));
    std::vector<QuantityRow> many(40);
    // Sized like the three-column detail grid: the row count plus 3, and never under 30. At 27
    // rows both rules give the same 30.
    EXPECT_EQ(quantityGrid(many).gridRows, 43);
    EXPECT_EQ(quantityGrid(std::vector<QuantityRow>(27)).gridRows, 30);
    // Even an empty ledger yields numbered blank rows, so the first cell row exists.
    EXPECT_EQ(quantityGrid({}).rows[0][0], QStringLiteral("1"));
}

// Used accounts: lines mark the code and its ancestors at the structure's level boundaries; an
// opening marks its account and, where nothing else does, its ancestors too.
TEST(UsedAccounts, MarksByLinesAndOpenings) {
    // The key is the full code length at a level and the value is the digits that level adds: 4,
    // then 4 + 2 = 6, then 6 + 2 = 8. In the second map the lengths are 4, 4 + 3 = 7 and 7 + 2 =
    // 9.
    const QMap<int, int> twoDigit{{4, 4}, {6, 2}, {8, 2}};
    const QMap<int, int> threeDigit{{4, 4}, {7, 3}, {9, 2}};
    struct Case {
        const char* name;
        // The chart of accounts in order; the flag says whether the account has an opening.
        std::vector<std::pair<QString, bool>> chart;
        QStringList voucherCodes;
        QMap<int, int> levels;
        QStringList used;
    };
    auto codes = [](std::initializer_list<const char*> l) {
        std::vector<std::pair<QString, bool>> out;
        // Only 1001 is given an opening, so any other code in the result must have been marked
        // through the voucher codes.
        for (const char* c : l) out.emplace_back(QString::fromUtf8(c), QString::fromUtf8(c) == QStringLiteral("1001"));
        return out;
    };
    // Code 100201 is cut at lengths 4 and 6, which marks 1002 and 100201 and leaves its sibling
    // 100202 out. With a three-digit second level 1002001 is cut at 4 and 7; a fixed cut at 6
    // would give 100200, which is not in the chart. In the last case no voucher exists, and the
    // opening on 112201 alone brings in 1122.
    const Case cases[] = {
        {"lines on 100201, an opening on 1001", codes({"1001", "1002", "100201", "100202", "1122"}),
         {QStringLiteral("100201")}, twoDigit, {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("100201")}},
        {"a three-digit second level", codes({"1001", "1002", "1002001", "1002002"}), {QStringLiteral("1002001")}, threeDigit,
         {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1002001")}},
        {"an opening on a sub-account marks its parent",
         {{QStringLiteral("1122"), false}, {QStringLiteral("112201"), true}, {QStringLiteral("112202"), false}},
         {},
         twoDigit,
         {QStringLiteral("1122"), QStringLiteral("112201")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is compared with its order, which follows the chart: a parent comes before the
        // sub-account that caused it to be marked.
        EXPECT_EQ(usedAccountCodes(c.chart, c.voucherCodes, c.levels), c.used);
    }
}
