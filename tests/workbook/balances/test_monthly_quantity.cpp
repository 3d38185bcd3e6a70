// The month-by-month and the quantity balance tables: engines and commands.

#include "book.h"

#include "app/core/hooks.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/ui/tablecommands.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/hooks.h"

#include <gtest/gtest.h>
#include <optional>

using namespace zt::test;
using common::Amount;

namespace {

// Checks the month-by-month and the quantity balance tables at two levels. The compute functions
// take a workbook and a request, and their whole report is compared with one built by hand from
// the helpers below, so a stray field in any row fails the test. The commands get only the
// application state, so a Book has to be set up before they run, and their outcome is read from
// sheet cells, the messages shown, the hooks called and the option flags. Loops that run several
// cases call resetAll before building the next Book, so that state shared by the program does not
// leak between them.
class MonthlyQuantityTest : public BalanceTest {};

// A month-by-month row: the opening, then per month debit, credit, closing on the row's side.
balances::MonthlyRow mrow(const QString& key, const QString& name, bool debitSide, double openDr, double openCr,
                          std::initializer_list<std::array<double, 3>> months) {
    // Months not listed keep their default figures, which matters because reports are compared
    // whole. A closing goes to one side only, picked by debitSide; a row that closes on both
    // sides, such as the total, needs its other side filled in afterwards.
    balances::MonthlyRow r;
    r.key = key;
    r.name = name;
    r.debitSide = debitSide;
    r.openingDebit = Amount::of(openDr);
    r.openingCredit = Amount::of(openCr);
    std::size_t m = 0;
    for (const auto& [dr, cr, closing] : months) {
        balances::MonthFigures& f = r.months[m++];
        f.debit = Amount::of(dr);
        f.credit = Amount::of(cr);
        (debitSide ? f.closingDebit : f.closingCredit) = Amount::of(closing);
    }
    return r;
}

// A group of the quantity table.
balances::QuantityFigures qf(double quantity, double amount, std::optional<double> price = std::nullopt) {
    // Quantities are held in ten-thousandths and prices in hundredths. Rounding to the nearest
    // unit, not truncating, keeps a price such as 21.43 at 2143 units even if the product in
    // double falls just under it. Without a price argument the field keeps its default, which is
    // what a group without a quantity is expected to have.
    balances::QuantityFigures f;
    f.quantity = balances::Quantity::fromUnits(std::llround(quantity * 10000));
    f.amount = Amount::of(amount);
    if (price) f.price = balances::UnitPrice::fromUnits(std::llround(*price * 100));
    return f;
}

// Sets the identifying fields only; the figure groups stay at their defaults, so a test fills just
// the groups it expects to be non-zero.
balances::QuantityRow qrow(const QString& key, const QString& name, const QString& unit, bool debitSide) {
    balances::QuantityRow r;
    r.key = key;
    r.name = name;
    r.unit.text = unit;
    r.debitSide = debitSide;
    return r;
}

// The order is opening, period, year and closing, each as debit then credit.
std::array<Amount, 8> amounts(const std::array<double, 8>& a) {
    std::array<Amount, 8> out;
    for (std::size_t i = 0; i < 8; ++i) out[i] = Amount::of(a[i]);
    return out;
}

} // namespace

TEST_F(MonthlyQuantityTest, MonthlyOpeningsMonthsAndClosings) {
    Book b;
    // The opening of 100 is repeated on all three levels of 2221 because openings are taken from
    // each account's own chart row, while voucher amounts are added up to the parents by code.
    b.accounts({{QStringLiteral("2221"), QStringLiteral("应交税费"), QStringLiteral("借"), 100},
                {QStringLiteral("222101"), QStringLiteral("增值税"), QStringLiteral("借"), 100},
                {QStringLiteral("22210101"), QStringLiteral("进项税额"), QStringLiteral("借"), 100},
                {QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 100},
                {QStringLiteral("1001"), QStringLiteral("库存现金")}});   // nothing at all: still a row
    // Vouchers of the year before belong to no month column; they only move the opening. On the
    // credit side 2202 goes 100 - 20 + 50 = 130.
    b.voucher(2023, 5, 1, "22210101", 50, 0).voucher(2023, 5, 1, "2202", 20, 0);
    b.voucher(2023, 6, 1, "22210101", 0, 20).voucher(2023, 6, 1, "2202", 0, 50);
    b.voucher(2024, 1, 1, "22210101", 10, 0).voucher(2024, 3, 1, "2202", 0, 4);
    // If this line were counted, 99 would show up in the 2221 rows and in the total.
    b.voucher(2024, 4, 1, "22210101", 99, 0);   // after the period
    balances::MonthlyReport expected;
    expected.months = 3;
    // 借: opening 100 + 50 - 20; January's closing 140 carried on; 贷 the same on the credit side
    const std::initializer_list<std::array<double, 3>> tax = {{10, 0, 140}, {0, 0, 140}, {0, 0, 140}};
    expected.rows = {mrow(QStringLiteral(" 2221"), QStringLiteral("应交税费"), true, 130, 0, tax),
                     mrow(QStringLiteral(" 222101"), QStringLiteral("增值税"), true, 130, 0, tax),
                     mrow(QStringLiteral(" 22210101"), QStringLiteral("进项税额"), true, 130, 0, tax),
                     mrow(QStringLiteral(" 2202"), QStringLiteral("应付账款"), false, 0, 130, {{0, 0, 130}, {0, 0, 130}, {0, 4, 134}}),
                     mrow(QStringLiteral(" 1001"), QStringLiteral("库存现金"), true, 0, 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}})};
    // level-1 rows only, both closing sides
    expected.total = mrow(QString(), QString(), true, 130, 130, {{10, 0, 140}, {0, 0, 140}, {0, 4, 140}});
    // mrow filled the debit closings of the total, 140 each month from 2221. The credit closings
    // come from 2202 alone: 130, 130, then 134 after March's 4.
    for (auto [m, closing] : {std::pair{0, 130}, std::pair{1, 130}, std::pair{2, 134}})
        expected.total.months[std::size_t(m)].closingCredit = Amount::of(closing);
    // The side was passed as true only to steer the closings to the debit column. The engine's
    // total row belongs to no side and leaves the flag false, so it has to be put back before the
    // comparison.
    expected.total.debitSide = false;
    EXPECT_EQ(balances::computeMonthlyBalances(*b.wb, b.request), expected);
}

TEST_F(MonthlyQuantityTest, MonthlyCommandWritesTheSheetAndResetsOptions) {
    Book b;
    b.accounts({{QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), 10}});
    // Both options start switched on, so the zeros checked at the end can only come from the
    // command resetting them.
    app::state().flags.g_crossYearTotals = -1;
    app::state().flags.g_keepEmptyRows = -1;
    balances::runMonthlyBalanceTable(app::state());
    sheet::Worksheet& ws = *b.wb->findSheet(balances::kMonthlySheet);
    EXPECT_EQ(cellText(ws, 3, 5), QStringLiteral("期间： 2024年1月 — 2024年3月"));
    EXPECT_EQ(cellText(ws, 6, 1), QStringLiteral(" 1001"));
    EXPECT_EQ(cellText(ws, 6, 5), QString());               // zero month movement: empty cell
    EXPECT_EQ(cellText(ws, 6, 15), QStringLiteral("10"));   // closing of March
    // The one account stands in row 6 and the total in row 8, with a row between them. Unlike an
    // account row, the total writes a zero movement as 0.
    EXPECT_EQ(cellText(ws, 8, 2), balances::totalLabel());
    EXPECT_EQ(cellText(ws, 8, 5), QStringLiteral("0"));
    // The waiting text must not be left under the total once the table is finished.
    EXPECT_NE(cellText(ws, 9, 5), balances::waitingText());
    EXPECT_EQ(app::state().flags.g_crossYearTotals, 0);
    EXPECT_EQ(app::state().flags.g_keepEmptyRows, 0);
}

TEST_F(MonthlyQuantityTest, MissingTemplatesOfferTheUpgrade) {
    struct Case { bool monthly; int answer; };
    for (const Case c : {Case{true, ui::vbNo}, Case{true, ui::vbYes}, Case{false, ui::vbNo}, Case{false, ui::vbYes}}) {
        resetAll();
        ui::ScriptedAnswerer local;
        // The last argument leaves the table templates out of the workbook, which is what makes
        // both commands ask about the upgrade.
        Book b(QStringLiteral("422222"), 0, false);
        int hidden = 0, minimised = 0, upgrades = 0;
        balances::hooks().hidePanel = [&] { ++hidden; };
        balances::hooks().minimisePanel = [&] { ++minimised; };
        balances::hooks().showUpgradeWindow = [&] { ++upgrades; };
        local.pushMessage(c.answer);
        c.monthly ? balances::runMonthlyBalanceTable(app::state()) : balances::runQuantityBalanceTable(app::state());
        ASSERT_EQ(local.shown().size(), 1u);
        EXPECT_EQ(local.shown()[0].title, QStringLiteral("      Excel数据文件需要升级提示："));
        // The second button, No, has to be the default, so that pressing Enter by habit does not
        // start an upgrade. The mask lets other flags, such as an icon, vary.
        EXPECT_EQ(local.shown()[0].flags & (ui::vbYesNo | ui::vbDefaultButton2), ui::vbYesNo | ui::vbDefaultButton2);
        EXPECT_EQ(local.lastMessage().contains(QStringLiteral("不是升级office或wps程序")), !c.monthly);
        const bool yes = c.answer == ui::vbYes;
        EXPECT_EQ(upgrades, yes ? 1 : 0);
        // The two commands clear the screen differently on a Yes: the monthly one hides the panel,
        // the quantity one minimises it. A No touches neither.
        EXPECT_EQ(hidden, yes && c.monthly ? 1 : 0);
        EXPECT_EQ(minimised, yes && !c.monthly ? 1 : 0);
        EXPECT_EQ(b.wb->findSheet(c.monthly ? balances::kMonthlySheet : balances::kQuantitySheet), nullptr);
    }
}

// Without an upgrade window in the program, a Yes leaves the panel where it is and says plainly
// that the upgrade is not available.
TEST_F(MonthlyQuantityTest, UpgradeYesWithoutTheUpgradeWindowKeepsThePanel) {
    for (bool monthly : {true, false}) {
        resetAll();
        ui::ScriptedAnswerer local;
        Book b(QStringLiteral("422222"), 0, false);
        int hidden = 0, minimised = 0;
        balances::hooks().hidePanel = [&] { ++hidden; };
        balances::hooks().minimisePanel = [&] { ++minimised; };
        // Both hook sets have a slot for the upgrade window, and both must be empty for the
        // program to count as having none.
        balances::hooks().showUpgradeWindow = {};
        app::hooks().showUpgradeWindow = {};
        local.pushMessage(ui::vbYes);
        monthly ? balances::runMonthlyBalanceTable(app::state()) : balances::runQuantityBalanceTable(app::state());
        EXPECT_EQ(hidden, 0) << monthly;
        EXPECT_EQ(minimised, 0) << monthly;
        // The upgrade question comes first, then the message that the upgrade is unavailable.
        ASSERT_EQ(local.messages().size(), 2);
        EXPECT_TRUE(local.lastMessage().contains(QStringLiteral("暂未提供"))) << local.lastMessage().toStdString();
    }
}

// A bad cell of 凭证表 stops the month-by-month and quantity tables with its row and column.
TEST_F(MonthlyQuantityTest, BadVoucherCellsStopTheCommandCleanly) {
    struct Case { bool monthly; int column; QString where; };
    const Case cases[] = {{true, 1, QStringLiteral("A4")}, {true, 6, QStringLiteral("F4")},
                          {false, 10, QStringLiteral("J4")}, {false, 13, QStringLiteral("M4")}};
    for (const Case& c : cases) {
        resetAll();
        ui::ScriptedAnswerer local;
        Book b;
        b.account({QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 0, 0, QStringLiteral("1")});
        b.voucher(2024, 3, 1, "1122", 10, 0).voucher(2024, 3, 2, "1122", 5, 0).voucher(2024, 3, 3, "1122", 1, 0);
        // The text replaces one cell among otherwise good lines, and the column number matches the
        // letter expected in the message: 1 is A, 6 is F, 10 is J and 13 is M.
        b.voucherCell(4, c.column, txt(QStringLiteral("1..2")));
        c.monthly ? balances::runMonthlyBalanceTable(app::state()) : balances::runQuantityBalanceTable(app::state());
        EXPECT_TRUE(local.lastMessage().contains(QStringLiteral("凭证表第 4 行"))) << c.where.toStdString();
        EXPECT_TRUE(local.lastMessage().contains(c.where)) << local.lastMessage().toStdString();
        // no table before, none after: nothing half-made is left behind
        EXPECT_EQ(b.wb->findSheet(c.monthly ? balances::kMonthlySheet : balances::kQuantitySheet), nullptr);
        // Stopping early must still switch these back on; otherwise the user's spreadsheet would
        // stay frozen and silent after the error.
        EXPECT_TRUE(app::spreadsheetApplication().ScreenUpdating);
        EXPECT_TRUE(app::spreadsheetApplication().DisplayAlerts);
    }
}

TEST_F(MonthlyQuantityTest, QuantityCarryForwardWithAndWithoutCrossYear) {
    for (bool cross : {false, true}) {
        resetAll();
        Book b;
        b.account({QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), 100, 0, QString(), 0,
                   QStringLiteral("件"), 5});
        b.voucher(2023, 8, 1, "1405", 50, 0, QString(), 2);
        b.voucher(2024, 3, 1, "1405", 30, 0, QString(), 1);
        b.request.crossYear = cross;
        balances::QuantityReport expected;
        balances::QuantityRow r = qrow(QStringLiteral(" 1405"), QStringLiteral("库存商品"), QStringLiteral("件"), true);
        // The 2023 voucher joins the opening whether or not totals cross years: 100 + 50 = 150
        // over 5 + 2 = 7 units gives 21.43.
        r.openingDebit = qf(7, 150, 21.43);
        r.periodDebit = qf(1, 30, 30);
        // Only the year columns depend on the option. Crossing years they take in 2023 as well, 50
        // + 30 = 80 over 3 units, or 26.67.
        r.yearDebit = cross ? qf(3, 80, 26.67) : qf(1, 30, 30);
        // Closing is the opening plus the period, 150 + 30 = 180 over 8 units. Adding the
        // cross-year figure of 80 instead would count the 2023 voucher twice.
        r.closingDebit = qf(8, 180, 22.5);
        expected.rows = {r};
        expected.totals = amounts({150, 0, 30, 0, cross ? 80.0 : 30.0, 0, 180, 0});
        EXPECT_EQ(balances::computeQuantityBalances(*b.wb, b.request), expected) << cross;
    }
}

TEST_F(MonthlyQuantityTest, QuantityPricesSidesAndTotals) {
    Book b;
    b.accounts({{QStringLiteral("1403"), QStringLiteral("原材料"), QStringLiteral("借")},
                {QStringLiteral("140301"), QStringLiteral("钢材"), QStringLiteral("借"), 1000, 0, QString(), 0, QStringLiteral("吨"), 10},
                {QStringLiteral("140302"), QStringLiteral("铜材"), QStringLiteral("借"), 0, 100},
                {QStringLiteral("2202"), QStringLiteral("应付账款"), QString(), 0, 100},
                {QStringLiteral("1001"), QStringLiteral("库存现金")}});   // nothing: no row
    b.voucher(2024, 3, 1, "140301", 10, 0, QString(), 3);
    balances::QuantityRow materials = qrow(QStringLiteral(" 1403"), QStringLiteral("原材料"), QString(), true);
    // The parent has no opening of its own and gets the movement of 140301, so its three groups
    // are equal: 10 / 3 = 3.33. Its unit stays empty, as it is not taken from the sub-account.
    materials.periodDebit = materials.yearDebit = materials.closingDebit = qf(3, 10, 3.33);
    balances::QuantityRow steel = qrow(QStringLiteral(" 140301"), QStringLiteral("钢材"), QStringLiteral("吨"), true);
    steel.openingDebit = qf(10, 1000, 100);
    steel.periodDebit = steel.yearDebit = qf(3, 10, 3.33);
    // The price is worked out again from the closing sums, 1010 / 13 = 77.69, and not carried over
    // from the opening price of 100.
    steel.closingDebit = qf(13, 1010, 77.69);
    // a 借 account with a credit opening closes negative on its own side, without a price
    balances::QuantityRow copper = qrow(QStringLiteral(" 140302"), QStringLiteral("铜材"), QString(), true);
    copper.openingCredit = qf(0, 100);
    copper.closingDebit = qf(0, -100);
    // an empty direction: the credit side
    balances::QuantityRow payables = qrow(QStringLiteral(" 2202"), QStringLiteral("应付账款"), QString(), false);
    payables.openingCredit = payables.closingCredit = qf(0, 100);
    balances::QuantityReport expected;
    expected.rows = {materials, steel, copper, payables};
    // level-1 rows only: the opening of 140301 is not its parent's
    expected.totals = amounts({0, 100, 10, 0, 10, 0, 10, 100});
    EXPECT_EQ(balances::computeQuantityBalances(*b.wb, b.request), expected);
}

TEST_F(MonthlyQuantityTest, QuantityItemRows) {
    Book b;
    b.account({QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 0, 0, QStringLiteral("1")});
    b.item("101", 1, QStringLiteral("甲公司")).item("102", 1, QStringLiteral("乙公司"));
    b.voucher(2024, 3, 1, "1122", 10, 0, QStringLiteral("101"));
    // A blank item code is not dropped: its amount goes to a row of its own with key 0, so the
    // item rows still add up to the account, 10 + 4 = 14.
    b.voucher(2024, 3, 1, "1122", 4, 0, QStringLiteral(" "));
    auto moved = [](const QString& key, const QString& name, double amount) {
        balances::QuantityRow r = qrow(key, name, QString(), true);
        r.periodDebit = r.yearDebit = r.closingDebit = qf(0, amount);
        return r;
    };
    balances::QuantityReport expected;
    // 102 has nothing: no row
    expected.rows = {moved(QStringLiteral(" 1122"), QStringLiteral("应收账款"), 14), moved(QStringLiteral(" 1122 101"), QStringLiteral("甲公司"), 10),
                     moved(QStringLiteral(" 1122 0"), QStringLiteral("未分类"), 4)};
    // The total counts the account row alone; adding its item rows too would double it to 28.
    expected.totals = amounts({0, 0, 14, 0, 14, 0, 14, 0});
    EXPECT_EQ(balances::computeQuantityBalances(*b.wb, b.request), expected);
    b.request.items = false;
    // With items off only the account row remains, and the total does not change.
    expected.rows.resize(1);
    EXPECT_EQ(balances::computeQuantityBalances(*b.wb, b.request), expected);
}

TEST_F(MonthlyQuantityTest, QuantityCommandHeadingsAndOptions) {
    Book b;
    b.account({QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), 100, 0, QString(), 0, QStringLiteral("件"), 5});
    app::state().flags.g_crossYearTotals = -1;
    app::state().flags.g_keepEmptyRows = -1;
    balances::runQuantityBalanceTable(app::state());
    sheet::Worksheet& ws = *b.wb->findSheet(balances::kQuantitySheet);
    EXPECT_EQ(cellText(ws, 4, 16), balances::crossYearHeading());
    EXPECT_EQ(cellText(ws, 3, 12), QStringLiteral("期间： 2024年1月 — 2024年3月"));
    EXPECT_EQ(cellText(ws, 6, 3), QStringLiteral("件"));
    EXPECT_EQ(cellText(ws, 6, 7), QString());   // zero quantity: empty cell
    // Three leading columns are followed by eight groups of three, which ends at column 27, AA, as
    // in the print area. The closing debit group therefore takes columns 22 to 24, with its amount
    // last.
    EXPECT_EQ(cellText(ws, 6, 24), QStringLiteral("100"));
    EXPECT_EQ(ws.PageSetup().PrintArea(), QStringLiteral("$A$1:$AA$8"));
    EXPECT_EQ(app::state().flags.g_crossYearTotals, 0);
    // This differs from the monthly command, which resets both options.
    EXPECT_EQ(app::state().flags.g_keepEmptyRows, -1);   // survives this command
}
