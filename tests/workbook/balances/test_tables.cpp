// The account balance table and the account summary table commands, and the options window.

#include "book.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/ui/tablecommands.h"
#include "workbook/balances/hooks.h"
#include "workbook/balances/ui/form9026.h"

#include "platform/sheetwindow/sheetprint.h"
#include "sheetlayout/layout.h"
#include "support/test_env.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

class TableTest : public BalanceTest {};

// A chart of k level-1 accounts, each with one balanced line pair in the report month.
Book bookWithAccounts(int k) {
    // Codes run from 1001. Accounts at an even index open with 10 debit, those at an odd index
    // with 10 credit, and each such pair shares one March voucher of 10. With k = 2 that is 1001
    // debit and 1002 credit, so the totals agree. An odd k leaves the last account with its
    // opening and no voucher line: 19 accounts open with 100 debit against 90 credit.
    Book b;
    for (int i = 0; i < k; ++i)
        b.account({QString::number(1001 + i), QStringLiteral("科目%1").arg(i), i % 2 ? QStringLiteral("贷") : QStringLiteral("借"),
                   i % 2 ? 0.0 : 10.0, i % 2 ? 10.0 : 0.0});
    b.profitAccount();
    for (int i = 0; i + 1 < k; i += 2) {
        b.voucher(2024, 3, 1, QString::number(1001 + i), 10, 0);
        b.voucher(2024, 3, 1, QString::number(1002 + i), 0, 10);
    }
    return b;
}

// A row without a record of its own has no outline, so a missing row counts as level 0 instead of
// being dereferenced.
int outlineLevel(sheet::Worksheet& ws, int row) {
    const auto* r = ws.cells.row(row);
    return r ? r->outline : 0;
}

} // namespace

// The accounts fill rows 6 to k + 5, a blank row follows, and the total stands in row k + 7, where
// the print area ends. No accounts put the total in row 7, 18 put it in row 25, and 19 are the
// first here to reach row 26, which then takes the pattern row's format.
TEST_F(TableTest, RowCountsAroundThePatternRows) {
    struct Case { int k; QString printArea; bool pasted; };
    const Case cases[] = {{0, QStringLiteral("$A$1:$J$7"), false}, {18, QStringLiteral("$A$1:$J$25"), false},
                          {19, QStringLiteral("$A$1:$J$26"), true}};
    for (const Case& c : cases) {
        resetAll();
        ui::ScriptedAnswerer local;
        Book b = bookWithAccounts(c.k);
        balances::runAccountBalanceTable(app::state());
        sheet::Worksheet* ws = b.wb->findSheet(balances::kBalanceSheet);
        ASSERT_NE(ws, nullptr);
        EXPECT_EQ(ws->PageSetup().PrintArea(), c.printArea) << c.k;
        EXPECT_EQ(cellText(*ws, c.k + 7, 2), balances::totalLabel()) << c.k;
        EXPECT_EQ(cellText(*ws, c.k + 6, 1), QString()) << c.k;
        EXPECT_NE(cellText(*ws, 9, 5), balances::waitingText());
        // row 26 carries the pattern row's formats only when it was pasted there
        EXPECT_EQ(ws->Cells(26, 3).NumberFormat() == QStringLiteral("#,##0.00"), c.pasted) << c.k;
        EXPECT_EQ(ws->Cells(c.k + 7, 1).RowHeight(), 18);
        // After the run the template sheet is hidden and the application's two switches are on; a
        // run that left ScreenUpdating off would leave the user with a window that does not
        // redraw.
        EXPECT_TRUE(b.wb->findSheet(QStringLiteral("科目余额表模板"))->Visible() == sheet::xlSheetHidden);
        EXPECT_TRUE(app::spreadsheetApplication().ScreenUpdating);
        EXPECT_TRUE(app::spreadsheetApplication().DisplayAlerts);
    }
}

TEST_F(TableTest, HeaderZerosKeysFillsAndOutline) {
    Book b;
    // Three levels from 1002 down and one account beside it. The five accounts take rows 6 to 10
    // in the order of their codes, so the blank row is 11 and the total is row 12.
    b.accounts({{QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 100},
                {QStringLiteral("100201"), QStringLiteral("工商银行"), QStringLiteral("借"), 100},
                {QStringLiteral("10020101"), QStringLiteral("基本户"), QStringLiteral("借"), 100},
                {QStringLiteral("100202"), QStringLiteral("建设银行")},
                {QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 100}});
    b.profitAccount();
    b.voucher(2024, 3, 1, "100202", 5, 0).voucher(2024, 3, 1, "2202", 0, 5);
    // The report month moves to May while the vouchers stay in March. The month's movement in
    // column 5 is then 0, but the closing balance in column 9 still takes the March line in: 100 +
    // 5 = 105 for 1002.
    b.period(2024, 5);
    balances::runAccountBalanceTable(app::state());
    sheet::Worksheet& ws = *b.wb->findSheet(balances::kBalanceSheet);
    EXPECT_EQ(cellText(ws, 3, 1), QStringLiteral("核算单位： 测试单位"));
    EXPECT_EQ(cellText(ws, 3, 5), QStringLiteral("期间： 2024年1月 — 2024年5月"));
    EXPECT_EQ(cellText(ws, 4, 7), QStringLiteral("本年累计"));
    EXPECT_EQ(cellText(ws, 6, 1), QStringLiteral(" 1002"));   // the key keeps its blank
    EXPECT_TRUE(ws.Cells(6, 1).Value().isText());
    EXPECT_EQ(cellText(ws, 6, 4), QString());                  // zero shows as an empty cell
    EXPECT_EQ(cellText(ws, 6, 9), QStringLiteral("105"));
    EXPECT_EQ(cellText(ws, 12, 5), QStringLiteral("0"));       // the total row keeps its zeros
    // The total counts each amount once: 1002 already holds the balances of the accounts under it,
    // so the column gives 105 and not the sum of rows 6 to 9.
    EXPECT_EQ(cellText(ws, 12, 9), QStringLiteral("105"));
    // fills: level 1 accent 5, other parents accent 6
    EXPECT_EQ(ws.Cells(6, 3).Interior().ThemeColor(), 9);
    // 100201 is filled because 10020101 lies under it, while 10020101 has nothing below it and
    // stays plain. 2202 is filled without a subaccount, as level 1 is enough.
    EXPECT_EQ(ws.Cells(7, 3).Interior().ThemeColor(), 10);
    EXPECT_EQ(ws.Cells(8, 3).Interior().ThemeColor(), 0);
    EXPECT_EQ(ws.Cells(10, 3).Interior().ThemeColor(), 9);
    // outline: 1002 heads rows 7-9, 100201 heads row 8
    EXPECT_EQ(outlineLevel(ws, 6), 0);
    EXPECT_EQ(outlineLevel(ws, 7), 1);
    EXPECT_EQ(outlineLevel(ws, 8), 2);
    EXPECT_EQ(outlineLevel(ws, 9), 1);
    EXPECT_EQ(outlineLevel(ws, 10), 0);
    // Parents stand above their subaccounts, so the outline button has to sit on the row above
    // each group; with the summary row below, the button for rows 7 to 9 would land on 2202's row.
    EXPECT_FALSE(ws.OutlineSummaryRowBelow());
    // Openings of 100 stand on both sides and the voucher adds 5 to each, so the question about
    // unbalanced totals must not come up.
    EXPECT_TRUE(answers.messages().isEmpty());
}

// A single debit opening of 100 with nothing against it makes the totals differ, so the run asks
// its question once. Yes starts the data checks once, No does not start them.
TEST_F(TableTest, UnbalancedTotalsAskForTheDataChecks) {
    for (int answer : {ui::vbYes, ui::vbNo}) {
        resetAll();
        ui::ScriptedAnswerer local;
        Book b;
        b.account({QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), 100});
        b.profitAccount();
        int checks = 0, batch = 0;
        // The hook notes the batch flag while the checks are running, since it is back at 0 once
        // the command returns. It refers to this round's counters and must not be called after the
        // round ends.
        balances::hooks().runDataChecks = [&] { ++checks; batch = app::state().flags.g_batchCheck; };
        local.pushMessage(answer);
        balances::runAccountBalanceTable(app::state());
        ASSERT_EQ(local.shown().size(), 1u);
        EXPECT_EQ(local.shown()[0].title, QStringLiteral("错误提示"));
        EXPECT_EQ(local.shown()[0].text, balances::unbalancedQuestion());
        EXPECT_EQ(checks, answer == ui::vbYes ? 1 : 0);
        if (checks) {
            EXPECT_EQ(batch, -1);
        }
        EXPECT_EQ(app::state().flags.g_batchCheck, 0);
    }
}

TEST_F(TableTest, CrossYearHeadingAndOneRunOptions) {
    Book b = bookWithAccounts(2);
    // Both options hold for one run only: the command sets them back to 0, and the second run,
    // with nothing set in between, shows the usual heading again. -1 is how the flags hold a VB
    // True.
    app::state().flags.g_crossYearTotals = -1;
    app::state().flags.g_keepEmptyRows = -1;
    balances::runAccountBalanceTable(app::state());
    EXPECT_EQ(cellText(*b.wb->findSheet(balances::kBalanceSheet), 4, 7), balances::crossYearHeading());
    EXPECT_EQ(app::state().flags.g_crossYearTotals, 0);
    EXPECT_EQ(app::state().flags.g_keepEmptyRows, 0);
    balances::runAccountBalanceTable(app::state());
    EXPECT_EQ(cellText(*b.wb->findSheet(balances::kBalanceSheet), 4, 7), QStringLiteral("本年累计"));
}

// The table is a request, a report and a heading: computed and written without the program
// state, whose options and period it leaves as they were; the totals' question is the caller's.
TEST_F(TableTest, WrittenFromARequestWithoutTheProgramState) {
    Book b = bookWithAccounts(2);
    b.voucher(2024, 3, 1, QStringLiteral("1001"), 1, 0);   // unbalanced
    // A state left at its defaults shows up a reading of it: the year would come out as 0 and the
    // heading as the ordinary one.
    app::state().flags = app::RunFlags();
    app::state().period = app::ReportPeriod();
    balances::BalanceRequest rq = b.request;
    rq.crossYear = true;
    const balances::BalanceReport report = balances::computeAccountBalances(*b.wb, rq);
    ASSERT_TRUE(report.ok());
    EXPECT_TRUE(report.total.unbalanced());
    sheet::Worksheet& ws = balances::writeAccountBalanceTable(*b.wb, report, {QStringLiteral("别的单位"), 2024, 3}, rq.crossYear);
    EXPECT_EQ(&ws, b.wb->findSheet(balances::kBalanceSheet));
    EXPECT_EQ(cellText(ws, 3, 1), QStringLiteral("核算单位： 别的单位"));
    EXPECT_EQ(cellText(ws, 3, 5), QStringLiteral("期间： 2024年1月 — 2024年3月"));
    EXPECT_EQ(cellText(ws, 4, 7), balances::crossYearHeading());
    EXPECT_EQ(cellText(ws, 6, 1), QStringLiteral(" 1001"));
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(app::state().period.g_reportYear, 0);
}

TEST_F(TableTest, SummaryOfTheReportMonth) {
    Book b;
    b.accounts({{QStringLiteral("1001"), QStringLiteral("库存现金")},
                {QStringLiteral("1002"), QStringLiteral("银行存款")},
                {QStringLiteral("100201"), QStringLiteral("工商银行")},
                {QStringLiteral("1122"), QStringLiteral("应收账款")},
                {QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷")}});
    b.voucher(2024, 3, 1, "100201", 80, 0);
    b.voucher(2024, 3, 2, "2202", 0, 80);
    b.voucher(2024, 3, 3, "1122", 100, 0).voucher(2024, 3, 3, "1122", -100, 0);   // nets to nothing
    b.voucher(2023, 3, 3, "1001", 7, 0);                                        // same month, earlier year
    b.voucher(2024, 4, 1, "1001", 9, 0);                                        // later month
    b.voucher(2024, 3, 9, "1001", 0, 3);                                        // after it, still counted
    balances::runAccountSummaryTable(app::state());
    sheet::Worksheet& ws = *b.wb->findSheet(balances::kSummarySheet);
    EXPECT_EQ(cellText(ws, 3, 3), QStringLiteral("期间： 2024 年3 月 -2024 年3 月"));
    // 1001 keeps only the 3 credit of 9 March, since the 7 belongs to 2023 and the 9 to April.
    // 1002 takes its 80 from 100201, whose name is set in by a full-width blank. 1122 nets 100 -
    // 100 = 0 and gets no row. The total adds the level 1 rows alone: 0 + 80 + 0 = 80 debit and 3
    // + 0 + 80 = 83 credit.
    const QStringList expected[] = {{" 1001", "库存现金", "0", "3"},
                                    {" 1002", "银行存款", "80", "0"},
                                    {" 100201", "\u3000工商银行", "80", "0"},
                                    {" 2202", "应付账款", "0", "80"},
                                    {"", "", "", ""},
                                    {"", balances::totalLabel(), "80", "83"}};
    for (int i = 0; i < 6; ++i)
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(cellText(ws, 6 + i, c), expected[i][c - 1]) << i << "," << c;
    EXPECT_EQ(ws.PageSetup().PrintArea(), QStringLiteral("$A$1:$D$11"));
    EXPECT_EQ(ws.Cells(6, 1).Interior().ThemeColor(), 9);
    EXPECT_EQ(ws.Cells(8, 1).Interior().ThemeColor(), 0);
    EXPECT_EQ(b.wb->findSheet(QStringLiteral("科目汇总表axys")), nullptr);
    EXPECT_EQ(ws.Selection().Address(), QStringLiteral("$G$1"));
}

TEST_F(TableTest, SummaryOfAMonthWithoutVouchersAndAReplacedSheet) {
    Book b;
    b.account({QStringLiteral("1001"), QStringLiteral("库存现金")});
    b.voucher(2024, 2, 1, "1001", 5, 0);
    balances::runAccountSummaryTable(app::state());
    balances::runAccountSummaryTable(app::state());   // the old sheet goes, one sheet remains
    sheet::Worksheet& ws = *b.wb->findSheet(balances::kSummarySheet);
    EXPECT_EQ(cellText(ws, 7, 2), balances::totalLabel());
    EXPECT_EQ(cellText(ws, 7, 3), QStringLiteral("0"));
    EXPECT_EQ(ws.PageSetup().PrintArea(), QStringLiteral("$A$1:$D$7"));
    int summaries = 0;
    // Counts a sheet whose name only ends in axys as well, so that a copy left over from either
    // run fails the test, not just a second finished sheet.
    for (int i = 1; i <= b.wb->SheetCount(); ++i)
        if (b.wb->Sheets(i)->Name() == balances::kSummarySheet || b.wb->Sheets(i)->Name().endsWith(QLatin1String("axys"))) ++summaries;
    EXPECT_EQ(summaries, 1);
}

TEST_F(TableTest, SummaryStopsOnAnUnreadableLine) {
    Book b;
    b.account({QStringLiteral("1001"), QStringLiteral("库存现金")});
    b.voucher(2024, 3, 1, "1001", 5, 0);
    // G3 is the credit cell of the first voucher line. The text with two points is no number, and
    // the run must stop there instead of counting it as 0: the message names row and cell, and no
    // summary sheet is made.
    b.voucherCell(3, 7, txt(QStringLiteral("5..0")));
    balances::runAccountSummaryTable(app::state());
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("凭证表第 3 行")));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("G3")));
    EXPECT_EQ(b.wb->findSheet(balances::kSummarySheet), nullptr);
    EXPECT_TRUE(app::spreadsheetApplication().ScreenUpdating);
}

TEST_F(TableTest, OptionsWindowShowsAndSetsTheFlags) {
    Book b;
    auto& f = app::state().flags;
    f.g_crossYearTotals = 0;
    // Check2 runs against its flag: g_showAuxDetail at 1 shows it unchecked, and checking it
    // writes 0. The other two follow theirs, with -1 for checked and 0 for unchecked.
    f.g_showAuxDetail = 1;
    f.g_keepEmptyRows = 0;
    balances::toggleOptionsWindow();
    ASSERT_TRUE(ui::isLoaded<balances::Form9026>());
    balances::Form9026& w = ui::form<balances::Form9026>();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.Check1->isChecked());
    EXPECT_FALSE(w.Check2->isChecked());
    EXPECT_FALSE(w.Check3->isChecked());
    w.Check1->click();
    w.Check2->click();
    w.Check3->click();
    EXPECT_EQ(f.g_crossYearTotals, -1);
    EXPECT_EQ(f.g_showAuxDetail, 0);
    EXPECT_EQ(f.g_keepEmptyRows, -1);
    balances::toggleOptionsWindow();   // second click closes it
    EXPECT_FALSE(ui::isLoaded<balances::Form9026>());
    f.g_showAuxDetail = 0;
    balances::toggleOptionsWindow();
    // The earlier window was unloaded, so the ticks come from the flags and not from what that
    // window held.
    EXPECT_TRUE(ui::form<balances::Form9026>().Check1->isChecked());
    EXPECT_TRUE(ui::form<balances::Form9026>().Check2->isChecked());
    ui::form<balances::Form9026>().Command1_Click();
    EXPECT_FALSE(ui::isLoaded<balances::Form9026>());
}

// A failed run leaves the existing table as it was and names the first bad cell, whatever is
// wrong with it; a line whose account is not in 科目设置表 is named with its code.
TEST_F(TableTest, FailedRunsKeepTheOldTableAndNameTheFirstBadCell) {
    using Cmd = std::function<void()>;
    // Each case spoils a good book after one successful run and lists what the message must
    // contain. Where run and sheet are not given, the account balance table is meant.
    struct Case {
        const char* what;
        std::function<void(Book&)> spoil;
        QStringList said;   // all in the one message
        Cmd run = [] { return balances::runAccountBalanceTable(app::state()); };
        QString sheet = balances::kBalanceSheet;
    };
    // Returns a function that writes s into one voucher cell. It copies row, col and s because it
    // is called after typed has returned.
    const auto typed = [](int row, int col, const QString& s) {
        return [=](Book& b) { b.sheet(layout::kVoucherSheet).Cells(row, col).setValue(s); };
    };
    // Rows 3 to 6 of the voucher sheet hold the four lines: date in A, code in D, debit in F and
    // credit in G. The same bad date in rows 4 and 5 must give one message, and that names row 4.
    const Case cases[] = {
        {"text amount", typed(4, 6, QStringLiteral("一百元")), {QStringLiteral("第 4 行"), QStringLiteral("F4"), QStringLiteral("一百元")}},
        {"impossible date twice", [typed](Book& b) { typed(4, 1, QStringLiteral("2024-02-30"))(b); typed(5, 1, QStringLiteral("2024-02-30"))(b); },
         {QStringLiteral("第 4 行"), QStringLiteral("A4"), QStringLiteral("日期")}},
        {"overflowing amount", [](Book& b) { b.voucherCell(4, 7, num(999999999999999999.0)); },
         {QStringLiteral("第 4 行"), QStringLiteral("G4"), QStringLiteral("范围")}},
        {"bad code", typed(5, 4, QStringLiteral("10x2")), {QStringLiteral("第 5 行"), QStringLiteral("D5"), QStringLiteral("10x2")}},
        {"code not in the chart", [](Book& b) { b.voucherCell(5, 4, num(1009)); },
         {QStringLiteral("第 5 行"), QStringLiteral("“1009”"), QStringLiteral("科目设置表中不存在")}},
        {"amount without a code", [](Book& b) { b.voucherCell(5, 4, sheet::CellValue()); },
         {QStringLiteral("第 5 行"), QStringLiteral("没有填写科目代码")}},
        {"bad opening", [](Book& b) { b.chartCell(3, 16, txt(QStringLiteral("十元"))); }, {QStringLiteral("第 3 行"), QStringLiteral("十元")}},
        {"monthly: code not in the chart", [](Book& b) { b.voucherCell(5, 4, num(1009)); },
         {QStringLiteral("第 5 行"), QStringLiteral("“1009”")}, [] { return balances::runMonthlyBalanceTable(app::state()); }, balances::kMonthlySheet},
        {"monthly: text amount", typed(4, 6, QStringLiteral("一百元")), {QStringLiteral("F4")}, [] { return balances::runMonthlyBalanceTable(app::state()); },
         balances::kMonthlySheet},
        {"quantity: overflowing amount", [](Book& b) { b.voucherCell(4, 7, num(1e18)); }, {QStringLiteral("G4")},
         [] { return balances::runQuantityBalanceTable(app::state()); }, balances::kQuantitySheet},
        {"summary: code not in the chart", [](Book& b) { b.voucherCell(5, 4, num(1009)); }, {QStringLiteral("“1009”")},
         [] { return balances::runAccountSummaryTable(app::state()); }, balances::kSummarySheet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        ui::ScriptedAnswerer local;
        Book b;
        b.accounts({{QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), 100},
                    {QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 100}});
        b.profitAccount();
        b.voucher(2024, 3, 1, "1001", 5, 0).voucher(2024, 3, 1, "2202", 0, 5);
        b.voucher(2024, 3, 2, "1001", 7, 0).voucher(2024, 3, 2, "2202", 0, 7);
        c.run();
        ASSERT_TRUE(local.messages().isEmpty()) << local.lastMessage().toStdString();
        sheet::Worksheet* table = b.wb->findSheet(c.sheet);
        ASSERT_NE(table, nullptr);
        const sheet::Block before = table->UsedRange().Values();
        const int sheets = b.wb->SheetCount();

        c.spoil(b);
        c.run();
        ASSERT_EQ(local.messages().size(), 1) << local.messages().join(QStringLiteral(" | ")).toStdString();
        for (const QString& part : c.said)
            EXPECT_TRUE(local.lastMessage().contains(part)) << part.toStdString() << " in " << local.lastMessage().toStdString();
        // An amount that is too large is described by its range (范围), so the bare word for
        // overflow must not reach the user.
        EXPECT_FALSE(local.lastMessage().contains(QStringLiteral("溢出")));
        // Compares the sheet itself and not its name: a different sheet put under the same name
        // does not count as the old table.
        EXPECT_EQ(b.wb->findSheet(c.sheet), table) << "the old table stays";
        EXPECT_EQ(b.wb->SheetCount(), sheets);
        const sheet::Block after = table->UsedRange().Values();
        ASSERT_EQ(after.rows(), before.rows());
        for (int r = 1; r <= before.rows(); ++r)
            for (int col = 1; col <= before.cols(); ++col) EXPECT_TRUE(after(r, col) == before(r, col)) << r << "," << col;
        EXPECT_NE(cellText(*table, 9, 5), balances::waitingText());
        EXPECT_TRUE(app::spreadsheetApplication().ScreenUpdating);
        EXPECT_TRUE(app::spreadsheetApplication().DisplayAlerts);
    }
}

// The options window opens beside the panel; with the panel at a screen edge it still lies
// fully within the screen's available area.
TEST_F(TableTest, OptionsWindowOpensOnScreenBesideAPanelAtTheEdge) {
    Book b;
    ui::Form panel(QStringLiteral("FormPanel"));
    panel.resize(640, 320);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The first point leaves only 101 of the panel's 640 pixels in width on the screen, the second
    // is the top left corner, and the third sets the panel flush with the right edge: right() is
    // the last pixel inside, so a start at right() - 639 covers exactly 640.
    const QPoint corners[] = {{area.right() - 100, area.bottom() - 100}, {area.left(), area.top()},
                              {area.right() - 639, area.top() + 10}};
    for (const QPoint& at : corners) {
        panel.move(at);
        balances::Form9026::setMainWindow(&panel);
        balances::toggleOptionsWindow();
        balances::Form9026& w = ui::form<balances::Form9026>();
        ASSERT_TRUE(w.isVisible());
        // frameGeometry() counts the title bar and border, which geometry() leaves out, so these
        // have to fit too.
        EXPECT_TRUE(area.contains(w.frameGeometry())) << at.x() << "," << at.y() << " -> " << w.x() << "," << w.y();
        // Closed by its own button so that the next toggle opens a window again; left open, it
        // would be closed by that toggle.
        w.Command1_Click();
    }
    // The panel is a local object, so the window class must let go of its address before the test
    // ends.
    balances::Form9026::setMainWindow(nullptr);
}

// Long names and item codes of the balance tables on paper: each is drawn whole inside its
// cell (wrapped in a taller row, smaller where it must be), where it was cut at its column's
// edge; a short name keeps its row's height; a unit of 19 characters ends before the period,
// where it ran under it on 科目汇总表.
TEST_F(TableTest, LongNamesAndCodesStayInsideTheirCells) {
    const QString customer = QStringLiteral("河北客户（用户可根据需要编辑或插入）");
    const QString loss = QStringLiteral("自然灾害及不可抗力因素造成的财产损失北京市朝阳区第三仓库洪水损毁存货专项核算");
    const std::function<bool(app::AppState&)> runs[] = {balances::runAccountBalanceTable, balances::runMonthlyBalanceTable,
                                                        balances::runAccountSummaryTable};
    const QString sheets[] = {balances::kBalanceSheet, balances::kMonthlySheet, balances::kSummarySheet};
    zt::test::ScratchDir dir;
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(sheets[t].toStdString());
        resetAll();
        ui::ScriptedAnswerer local;
        Book b;
        b.account({QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 500, 0, QStringLiteral("1客户")});
        b.account({QStringLiteral("5711"), QStringLiteral("营业外支出")});
        b.account({QStringLiteral("571101"), loss});
        b.account({QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 500});
        b.profitAccount();
        b.item("1010101010101", 1, customer);
        b.itemOpening("1122", "1010101010101", 500, 0);
        b.voucher(2024, 3, 1, "1122", 40, 0, QStringLiteral("1010101010101"));
        b.voucher(2024, 3, 1, "571101", 60, 0);
        b.voucher(2024, 3, 1, "2202", 0, 100);
        app::state().params.g_unitName = QStringLiteral("北京远方科技发展有限责任公司第一分公司");
        ASSERT_TRUE(runs[t](app::state()));
        sheet::Worksheet& ws = *b.wb->findSheet(sheets[t]);
        const QString pdf = dir.file(QStringLiteral("table%1.pdf").arg(t));
        sheetwindow::printSheetToPdf(&ws, pdf);
        const std::optional<std::vector<zt::test::PdfWord>> words = zt::test::pdfWords(pdf);
        // The first table's PDF decides: without the tool the whole test ends here as skipped,
        // after the run and the printing have been exercised once.
        if (!words) GTEST_SKIP() << "pdftotext is not installed";
        // Counts the cells checked, so that a loop that matches nothing cannot pass. The balance
        // table has three: the item's code, the item's name and the name of 571101. The other two
        // tables have just the last.
        int found = 0;
        for (int r = 6; r <= ws.UsedRange().area().r2; ++r) {
            for (int c = 1; c <= 2; ++c) {
                // simplified() turns the full-width blanks of an indent into plain ones, which are
                // then removed, because the text gathered from the PDF is compared without blanks.
                const QString shown = cellText(ws, r, c).simplified().remove(QLatin1Char(' '));
                if (!shown.contains(customer) && !shown.contains(loss) && !shown.contains(QStringLiteral("1010101010101"))) continue;
                ++found;
                const sheetwindow::PrintedCell at = sheetwindow::printedCell(&ws, r, c);
                const QRectF& box = at.points;
                // Only text inside the cell's box counts, and the two must be equal: a name cut
                // off or running over the edge does not match.
                EXPECT_EQ(zt::test::pdfTextInside(*words, at.page, box.left(), box.top(), box.right(), box.bottom()).toStdString(),
                          shown.toStdString())
                    << "row " << r << " column " << c;
            }
            if (cellText(ws, r, 2).trimmed() == QStringLiteral("应付账款")) {
                EXPECT_EQ(ws.Rows(r).RowHeight(), 18);
            }
        }
        // the item's code and name on 科目余额表, which alone lists items
        EXPECT_EQ(found, t == 0 ? 3 : 1);
        // the heading: the unit ends before the period, which runs on to its right
        const int period = t == 2 ? 3 : 5;
        for (int c : {1, period}) {
            const sheetwindow::PrintedCell at = sheetwindow::printedCell(&ws, 3, c);
            const QRectF& box = at.points;
            // The period may run on past its own column and is read to the far right of the page,
            // while the unit has to end at its cell's edge.
            const double right = c == period ? 1e4 : box.right();
            EXPECT_EQ(zt::test::pdfTextInside(*words, at.page, box.left(), box.top(), right, box.bottom()).toStdString(),
                      cellText(ws, 3, c).remove(QLatin1Char(' ')).toStdString())
                << "column " << c;
        }
    }
}

// 科目余额表02 and 03 on paper: four pages across at a size one can read, each page with the
// heading rows and the codes and names of the accounts (and 03's units), where the pages to the
// right carried none and 03 printed its 27 columns on one page at 4.5 pt; a name of 60
// characters is whole inside its cell in a taller row at 6 pt or more.
TEST_F(TableTest, WideTablesRepeatCodesAndNamesOnEveryPageAcross) {
    const QString longName = QStringLiteral("自然灾害及不可抗力因素造成的财产损失北京市朝阳区第三仓库洪水损毁存货专项核算第三批次清理及残值处置与保险理赔和追偿事项等");
    ASSERT_EQ(longName.size(), 60);
    const struct { const char* sheet; bool (*run)(app::AppState&); int pages; } cases[] = {
        {"科目余额表02", &balances::runMonthlyBalanceTable, 4},
        {"科目余额表03", &balances::runQuantityBalanceTable, 4},
    };
    zt::test::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        resetAll();
        ui::ScriptedAnswerer local;
        Book b;
        b.account({QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), 500, 0, QString(), 0, QStringLiteral("件"), 5, 0});
        b.account({QStringLiteral("140501"), longName, QStringLiteral("借"), 500, 0, QString(), 0, QStringLiteral("件"), 5, 0});
        b.account({QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 500});
        b.profitAccount();
        app::state().params.g_unitName = QStringLiteral("北京远方科技发展有限责任公司第一分公司城市综合服务合作中心东区营业部第三管理处室");
        // Nine digits before the point make for wide amount columns. Both lines carry the amount
        // and the level 1 openings are 500 on each side, so the totals agree.
        b.voucher(2024, 3, 1, "140501", 123456789.01, 0, QString(), 2, 0);
        b.voucher(2024, 3, 1, "2202", 0, 123456789.01);
        ASSERT_TRUE(c.run(app::state())) << local.lastMessage().toStdString();
        sheet::Worksheet& ws = *b.wb->findSheet(QString::fromUtf8(c.sheet));
        int row = 0;
        for (int r = 6; r <= ws.UsedRange().area().r2 && !row; ++r)
            if (cellText(ws, r, 1).trimmed() == QStringLiteral("140501")) row = r;
        ASSERT_GT(row, 0);
        const QString shownName = cellText(ws, row, 2).simplified().remove(QLatin1Char(' '));
        ASSERT_TRUE(shownName.endsWith(longName)) << shownName.toStdString();
        const QString pdf = dir.file(QStringLiteral("wide.pdf"));
        const int pages = sheetwindow::printSheetToPdf(&ws, pdf);
        EXPECT_EQ(pages, c.pages);
        const std::optional<std::vector<zt::test::PdfWord>> words = zt::test::pdfWords(pdf);
        if (!words) GTEST_SKIP() << "pdftotext is not installed";
        const sheetwindow::PrintedCell at = sheetwindow::printedCell(&ws, row, 2);
        // The name column belongs to the first page across; its box also gives the lower edge of
        // the area whose type size is measured below.
        ASSERT_EQ(at.page, 1);
        const QRectF& box = at.points;
        EXPECT_EQ(zt::test::pdfTextInside(*words, 1, box.left(), box.top(), box.right(), box.bottom()).toStdString(), shownName.toStdString());
        double smallest = 100;
        for (int page = 1; page <= pages; ++page) {
            QString text;
            for (const zt::test::PdfWord& w : *words)
                if (w.page == page) text += w.text;
            // The heading's unit without blanks, as the joined page text is searched without them.
            // It must turn up on each page across, and not a second time through a neighbouring
            // cell.
            const QString unit = cellText(ws, 3, 1).remove(QLatin1Char(' '));
            for (const QString& t : {QStringLiteral("140501"), shownName, QStringLiteral("科目名称"), unit,
                                     QStringLiteral("第%1页，共%2页").arg(page).arg(pages)})
                EXPECT_TRUE(text.contains(t)) << "page " << page << ": " << t.toStdString();
            // the unit line once, whole, on every page
            EXPECT_EQ(text.count(unit), 1) << "page " << page;
            // every word of the page's heading and its code and name columns in type one can read
            for (const zt::test::PdfWord& w : zt::test::pdfWordsTouching(*words, page, 0, 0, 1e4, box.bottom())) {
                // Takes in the words from the top of the page down to the long name's lower edge,
                // so the heading rows and the repeated columns are both measured.
                smallest = std::min(smallest, zt::test::pdfWordPoints(*words, w));
                EXPECT_GE(zt::test::pdfWordPoints(*words, w), 6.0) << "page " << page << " " << w.text.toStdString();
            }
        }
        // Keeps the smallest size met in the test report, where a drift towards 6 pt can be seen
        // before the limit fails.
        RecordProperty(c.sheet, QString::number(smallest, 'f', 2).toStdString());
    }
}
