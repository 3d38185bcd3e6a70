// The line table: openings, item openings, running balances and the month and year totals.

#include "fixture.h"

#include "platform/ui/core/errortrap.h"

namespace ledgertest {
namespace {

using ledgers::RowKind;

// Opening cells P/Q (and the quantity T/U) and the opening row they give.
TEST_F(LedgerTest, OpeningRowFromTheChart) {
    struct Case {
        const char* name;
        QString side;
        std::optional<double> p, q, t;
        bool row;
        QString direction, balance, quantity, price;
    };
    const Case cases[] = {
        {"both empty", "借", {}, {}, {}, false, "", "", "", ""},
        {"both 0", "借", 0.0, 0.0, {}, false, "", "", "", ""},
        {"P empty Q 0", "借", {}, 0.0, {}, false, "", "", "", ""},
        {"debit side", "借", 100.0, 30.0, {}, true, "借", "70", "0", ""},
        {"credit side", "贷", 100.0, 30.0, {}, true, "贷", "-70", "0", ""},
        {"equal amounts keep the side", "借", 50.0, 50.0, {}, true, "借", "0", "0", ""},
        {"quantity gives the price", "借", 300.0, {}, 4.0, true, "借", "300", "4", "75"},
        {"quantity 0 leaves the price empty", "借", 300.0, {}, 0.0, true, "借", "300", "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::resetAll();
        LedgerBook b;
        b.account(Account(QStringLiteral("1405"), QStringLiteral("库存商品"), c.side));
        if (c.p) b.chartCell(3, 16, zt::test::num(*c.p));
        if (c.q) b.chartCell(3, 17, zt::test::num(*c.q));
        if (c.t) b.chartCell(3, 20, zt::test::num(*c.t));
        b.line({2024, 3, 5, QStringLiteral("1405"), 10.0, {}});
        const auto lines = b.lines(QStringLiteral("1405"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].kind == RowKind::Opening, c.row);
        if (!c.row) continue;
        EXPECT_EQ(f(lines[0], 1), QStringLiteral("2024-03"));
        EXPECT_EQ(f(lines[0], 2), QStringLiteral("1"));
        EXPECT_EQ(f(lines[0], 4), ledgers::openingLabel());
        EXPECT_EQ(f(lines[0], 7), c.direction);
        EXPECT_EQ(f(lines[0], 8), c.balance);
        EXPECT_EQ(f(lines[0], 13), c.quantity);
        EXPECT_EQ(f(lines[0], 14), c.price);
    }
}

// The chart's codes read once find every account as the chart itself does: same row,
// caption, level-1 name, side and leaf, and the same stop for a code not there.
TEST_F(LedgerTest, AccountsFoundThroughTheChartCodesAreTheChartsOwn) {
    LedgerBook b;
    b.account(Account(QStringLiteral("1002"), QStringLiteral("银行存款")));
    b.account(Account(QStringLiteral("100201"), QStringLiteral("工行")));
    b.account(Account(QStringLiteral("10020101"), QStringLiteral("基本户")));
    b.account(Account(QStringLiteral("100202"), QStringLiteral("农行")));
    b.account(Account(QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷")));
    b.account(Account(QStringLiteral("220201"), QStringLiteral("甲公司"), QStringLiteral("贷")));
    const readers::SheetColumns chart(b.sheet(layout::kChartSheet), ledgers::chartColumns());
    const ledgers::ChartCodes codes = ledgers::chartCodes(chart, 4);
    const ledgers::ChartCodes otherLength = ledgers::chartCodes(chart, 2);   // not for this length: not used
    for (const QString code : {"1002", "100201", "10020101", "100202", "2202", "220201"})
        for (const ledgers::ChartCodes* given : {&codes, &otherLength}) {
            SCOPED_TRACE(code.toStdString());
            const ledgers::LedgerAccount want = ledgers::findAccount(chart, code, 4, 1);
            const ledgers::LedgerAccount got = ledgers::findAccount(chart, code, 4, 1, given);
            EXPECT_EQ(got.row, want.row);
            EXPECT_EQ(got.caption, want.caption);
            EXPECT_EQ(got.levelOneName, want.levelOneName);
            EXPECT_EQ(got.side, want.side);
            EXPECT_EQ(got.leaf, want.leaf);
        }
    EXPECT_THROW(ledgers::findAccount(chart, QStringLiteral("1003"), 4, 1, &codes), ui::CommandStop);
}

// A bad opening cell stops with the cell named instead of reading as 0.
TEST_F(LedgerTest, BadOpeningCellStops) {
    for (int col : {16, 17, 18, 19, 20, 21}) {
        SCOPED_TRACE(col);
        zt::test::resetAll();
        LedgerBook b;
        b.account(Account(QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), 10));
        b.chartCell(3, col, zt::test::txt(QStringLiteral("abc")));
        try {
            b.lines(QStringLiteral("1001"));
            ADD_FAILURE() << "no stop";
        } catch (const ui::CommandStop& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("科目设置表第 3 行"))) << e.message().toStdString();
        }
    }
}

// No voucher line at all: the opening is keyed with the start year, not a date of 1899.
TEST_F(LedgerTest, OpeningWithoutVoucherLinesKeysTheStartYear) {
    LedgerBook b;
    b.account(Account(QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), 10));
    const auto lines = b.lines(QStringLiteral("1001"), 1, QString(), 2025);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(f(lines[0], 1), QStringLiteral("2025-01"));
}

// Running balances, directions and totals across months and a change of year.
TEST_F(LedgerTest, DetailRowsAndTotals) {
    LedgerBook b;
    b.account(Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 100));
    b.line({2024, 3, 5, QStringLiteral("1002"), 50.0, {}});
    b.line({2024, 3, 9, QStringLiteral("1002"), {}, 150.0});      // to 0: 平
    b.line({2024, 5, 2, QStringLiteral("1002"), {}, 120.5});      // April skipped; negative
    b.line({2025, 1, 3, QStringLiteral("1002"), 20.5, {}});
    b.line({2024, 6, 1, QStringLiteral("1002"), 1.0, {}});        // typed last: listed at its date
    const auto l = b.lines(QStringLiteral("1002"));
    struct Row { RowKind kind; const char* period; const char* label; const char* dr; const char* cr; const char* dir; const char* bal; };
    const Row want[] = {
        {RowKind::Opening, "2024-03", "期初余额", "", "", "借", "100"},
        {RowKind::Detail, "2024-03", "摘要", "50", "", "借", "150"},
        {RowKind::Detail, "2024-03", "摘要", "", "150", "平", "0"},
        {RowKind::MonthTotal, "2024-03", "本月合计", "50", "150", "平", "0"},
        {RowKind::YearTotal, "2024-03", "本年累计", "50", "150", "平", "0"},
        {RowKind::Detail, "2024-05", "摘要", "", "120.5", "借", "-120.5"},
        {RowKind::MonthTotal, "2024-05", "本月合计", "0", "120.5", "借", "-120.5"},
        {RowKind::YearTotal, "2024-05", "本年累计", "50", "270.5", "借", "-120.5"},
        {RowKind::Detail, "2024-06", "摘要", "1", "", "借", "-119.5"},
        {RowKind::MonthTotal, "2024-06", "本月合计", "1", "0", "借", "-119.5"},
        {RowKind::YearTotal, "2024-06", "本年累计", "51", "270.5", "借", "-119.5"},
        {RowKind::Detail, "2025-01", "摘要", "20.5", "", "借", "-99"},
        {RowKind::MonthTotal, "2025-01", "本月合计", "20.5", "0", "借", "-99"},
        {RowKind::YearTotal, "2025-01", "本年累计", "20.5", "0", "借", "-99"},
    };
    ASSERT_EQ(l.size(), std::size(want));
    for (std::size_t i = 0; i < l.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l[i].kind, want[i].kind);
        EXPECT_EQ(f(l[i], 1), QString::fromUtf8(want[i].period));
        EXPECT_EQ(f(l[i], 4).trimmed(), QString::fromUtf8(want[i].label));
        EXPECT_EQ(f(l[i], 5), QString::fromUtf8(want[i].dr));
        EXPECT_EQ(f(l[i], 6), QString::fromUtf8(want[i].cr));
        EXPECT_EQ(f(l[i], 7), QString::fromUtf8(want[i].dir));
        EXPECT_EQ(f(l[i], 8), QString::fromUtf8(want[i].bal));
    }
    EXPECT_EQ(f(l[3], 4), ledgers::monthLabel());   // exactly 20 blanks
    EXPECT_TRUE(f(l[3], 3).isEmpty());
    EXPECT_TRUE(f(l[3], 2).isEmpty());
}

// Chosen years kept as the lines are built give what cutting the whole ledger gives: the
// opening row carried from the last earlier row (or none), the chosen rows, nothing after.
TEST_F(LedgerTest, ChosenYearsKeptWhileBuildingEqualTheCutLedger) {
    LedgerBook b;
    b.account(Account(QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), 100));
    b.chartCell(3, 20, zt::test::num(4));
    b.line({2023, 11, 5, QStringLiteral("1405"), 50.0, {}, QStringLiteral("记-1"), QStringLiteral("摘要"), {}, {}, 2.0, {}});
    b.line({2024, 3, 9, QStringLiteral("1405"), {}, 150.0, QStringLiteral("记-2"), QStringLiteral("摘要"), {}, {}, {}, 6.0});   // to 0
    b.line({2024, 5, 2, QStringLiteral("1405"), {}, 120.5});
    b.line({2025, 1, 3, QStringLiteral("1405"), 20.5, {}});
    b.line({2024, 6, 1, QStringLiteral("1405"), 1.0, {}});        // out of order
    b.line({2026, 2, 1, QStringLiteral("1405"), 7.0, {}});
    const auto whole = b.lines(QStringLiteral("1405"), 1, QString(), 2023);
    auto text = [](const std::vector<ledgers::LedgerLine>& lines) {
        QStringList out;
        for (const ledgers::LedgerLine& l : lines) {
            QStringList fields{QString::number(int(l.kind))};
            for (int k = 1; k <= 18; ++k) fields << f(l, k);
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    };
    for (const auto& [from, to] : {std::pair{2023, 2023}, {2024, 2024}, {2024, 2025}, {2025, 2025}, {2025, 2026}, {2026, 2026}, {2027, 2027}}) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(from).arg(to).toStdString());
        const QStringList want = text(ledgers::chosenYears(whole, from, to));
        EXPECT_EQ(text(b.lines(QStringLiteral("1405"), 1, QString(), 2023, {from, to})), want);
        EXPECT_FALSE(want.isEmpty());
    }
}

// Without an opening row and with an empty first voucher number, the first month still gets
// its totals.
TEST_F(LedgerTest, FirstMonthTotalsWithoutOpeningOrVoucherNumber) {
    LedgerBook b;
    b.account(Account(QStringLiteral("6602"), QStringLiteral("管理费用")));
    Line first{2024, 1, 5, QStringLiteral("6602"), 30.0, {}};
    first.number.clear();
    b.line(first);
    b.line({2024, 2, 5, QStringLiteral("6602"), 40.0, {}});
    const auto l = b.lines(QStringLiteral("6602"));
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[1].kind, RowKind::MonthTotal);
    EXPECT_EQ(f(l[1], 5), QStringLiteral("30"));
    EXPECT_EQ(f(l[4], 5), QStringLiteral("40"));
    EXPECT_EQ(f(l[5], 5), QStringLiteral("70"));
}

// Quantities, prices and foreign amounts of the detail and total rows.
TEST_F(LedgerTest, QuantitiesPricesAndForeignAmounts) {
    LedgerBook b;
    b.account(Account(QStringLiteral("1405"), QStringLiteral("库存商品")));
    Line withPrice{2024, 3, 1, QStringLiteral("1405"), 100.0, {}};
    withPrice.qDr = 3;
    withPrice.price = 33;                       // L wins over the quotient
    Line quotient{2024, 3, 2, QStringLiteral("1405"), {}, 60.0};
    quotient.qCr = 4;
    Line zeroQty{2024, 3, 3, QStringLiteral("1405"), 5.0, {}};
    zeroQty.qDr = 0;                            // quantity 0, no L: no price
    Line foreign{2024, 3, 4, QStringLiteral("1405"), 680.0, {}};
    foreign.fxDr = 100;
    b.line(withPrice).line(quotient).line(zeroQty).line(foreign);
    const auto l = b.lines(QStringLiteral("1405"));
    EXPECT_EQ(f(l[0], 10), QStringLiteral("33"));
    EXPECT_EQ(f(l[0], 13), QStringLiteral("3"));
    EXPECT_EQ(f(l[1], 12), QStringLiteral("15"));
    EXPECT_EQ(f(l[1], 13), QStringLiteral("-1"));
    EXPECT_EQ(f(l[2], 9), QStringLiteral("0"));
    EXPECT_EQ(f(l[2], 10), QString());
    EXPECT_EQ(f(l[3], 18), QStringLiteral("100"));
    const auto& month = l[4];
    EXPECT_EQ(month.kind, RowKind::MonthTotal);
    EXPECT_EQ(f(month, 9), QStringLiteral("3"));
    EXPECT_NEAR(month.field(10).asNumber(), 785.0 / 3, 1e-9);
    EXPECT_EQ(f(month, 12), QStringLiteral("15"));
    EXPECT_EQ(f(month, 16), QStringLiteral("100"));
}

// A voucher cell that does not read stops the build with the cell named.
TEST_F(LedgerTest, UnreadableVoucherCellsStop) {
    for (int col : {6, 7, 8, 9, 10, 11, 12}) {
        SCOPED_TRACE(col);
        zt::test::resetAll();
        LedgerBook b;
        b.account(Account(QStringLiteral("1001"), QStringLiteral("库存现金")));
        b.line({2024, 3, 1, QStringLiteral("1001"), 1.0, {}});
        b.voucherCell(3, col, zt::test::txt(QStringLiteral("十元")));
        try {
            b.lines(QStringLiteral("1001"));
            ADD_FAILURE() << "no stop";
        } catch (const ui::CommandStop& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("十元"))) << e.message().toStdString();
        }
    }
}

// The opening of one item, in the four shapes of account and item with or without children.
TEST_F(LedgerTest, ItemOpenings) {
    struct Case {
        const char* name;
        QString account, item;
        bool accountOpening;
        std::vector<std::tuple<QString, QString, double, double>> openings;
        bool row;
        QString direction, balance;
    };
    const Case cases[] = {
        {"leaf and leaf", "112201", "101", true, {{"112201", "101", 300, 0}}, true, "借", "300"},
        {"leaf and leaf, no row", "112201", "101", true, {{"112201", "102", 300, 0}}, true, "平", ""},
        {"leaf and leaf, amounts cancel", "112201", "101", true, {{"112201", "101", 50, 50}}, true, "借", "0"},
        {"parent account", "1122", "101", true, {{"112201", "101", 200, 0}, {"112202", "101", 0, 50}, {"1122", "101", 999, 0}}, true, "借", "150"},
        {"parent item", "112201", "1", true, {{"112201", "101", 10, 0}, {"112201", "102", 20, 0}, {"112201", "1", 999, 0}}, true, "借", "30"},
        {"both parents", "1122", "1", true, {{"112201", "101", 10, 0}, {"112202", "102", 5, 0}}, true, "借", "15"},
        {"both parents, sum 0", "1122", "1", true, {{"112201", "101", 10, 0}, {"112202", "102", 0, 10}}, true, "平", ""},
        {"item opening without account opening", "112201", "101", false, {{"112201", "101", 300, 0}}, true, "借", "300"},
        {"no account opening, item opening 0", "112201", "101", false, {{"112201", "101", 0, 0}}, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::resetAll();
        LedgerBook b;
        const double open = c.accountOpening ? 1000 : 0;
        b.accounts({Account(QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), open),
                    Account(QStringLiteral("112201"), QStringLiteral("甲公司"), QStringLiteral("借"), open),
                    Account(QStringLiteral("112202"), QStringLiteral("乙公司"))});
        b.item(QStringLiteral("1"), 1, QStringLiteral("客户")).item(QStringLiteral("101"), 2, QStringLiteral("甲"))
            .item(QStringLiteral("102"), 2, QStringLiteral("乙"));
        for (const auto& [acc, item, dr, cr] : c.openings) b.itemOpening(acc, item, dr, cr);
        const auto l = b.lines(c.account, 1, c.item);
        const bool hasRow = !l.empty() && l[0].kind == RowKind::Opening;
        EXPECT_EQ(hasRow, c.row);
        if (!hasRow) continue;
        EXPECT_EQ(f(l[0], 7), c.direction);
        EXPECT_EQ(f(l[0], 8), c.balance);
    }
}

// With an item chosen only its voucher lines enter.
TEST_F(LedgerTest, ItemFiltersTheLines) {
    LedgerBook b;
    b.account(Account(QStringLiteral("1122"), QStringLiteral("应收账款")));
    Line a{2024, 3, 1, QStringLiteral("1122"), 10.0, {}};
    a.item = QStringLiteral("101");
    Line other{2024, 3, 2, QStringLiteral("1122"), 20.0, {}};
    other.item = QStringLiteral("102");
    b.line(a).line(other);
    const auto l = b.lines(QStringLiteral("1122"), 1, QStringLiteral("101"));
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(f(l[0], 5), QStringLiteral("10"));
}

// The account's names: full name, level-1 name, leaf test; an unknown code stops.
TEST_F(LedgerTest, AccountFromTheChart) {
    LedgerBook b;
    b.chartCell(3, 2, zt::test::num(1));
    b.accounts({Account(QStringLiteral("1122"), QStringLiteral("应收账款")), Account(QStringLiteral("112201"), QStringLiteral("甲公司")),
                Account(QStringLiteral("11220101"), QStringLiteral("货款"), QStringLiteral("贷"))});
    b.chartCell(3, 2, zt::test::num(1));
    b.chartCell(4, 2, zt::test::num(2));
    b.chartCell(5, 2, zt::test::num(3));
    const ledgers::LedgerAccount a = b.account(QStringLiteral("11220101"));
    EXPECT_EQ(a.caption, QStringLiteral("11220101  应收账款-甲公司-货款"));
    EXPECT_EQ(a.levelOneName, QStringLiteral("应收账款"));
    EXPECT_EQ(a.side, QStringLiteral("贷"));
    EXPECT_TRUE(a.leaf);
    EXPECT_FALSE(b.account(QStringLiteral("1122")).leaf);
    EXPECT_THROW(b.account(QStringLiteral("9999")), ui::CommandStop);
}

} // namespace
} // namespace ledgertest
