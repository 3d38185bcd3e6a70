// Pages 29 and 33 on the sample account set and on generated non-profit books: the layout,
// the filler from 刷新 and the period dialog, the row heights, the exports with their cells,
// and every stop leaving the grid, the flags and the open workbooks as they were.
#include "app/core/attach.h"
#include "database/statements/pagecommands.h"
#include "database/statements/pagefixture.h"
#include "database/statements/sheetrun.h"
#include "database/statements/ui/balancesheetpage.h"
#include "database/statements/ui/printcommand.h"
#include "database/store/schema.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8012.h"
#include "platform/db/db.h"
#include "platform/print/ui/systemprinter.h"
#include "platform/sheet/model.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"
#include "support/test_env.h"

#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

using namespace dbwindowtest;
using dbstatements::SheetForm;
using dbstatementsui::BalanceSheetPage;

namespace {

// Registers the balance sheet pages on top of the shared statement fixture, whose own set-up has
// to run first.
struct SheetPageTest : dbstatementstest::StatementPageTest {
    void SetUp() override {
        StatementPageTest::SetUp();
        dbstatementsui::registerBalanceSheetPages();
    }
    // Opens the tab for the form, with anything but SmallEnterprise going to the non-profit page.
    // Events are run before the lookup so that the switch has finished when a test reads the page.
    BalanceSheetPage& visit(SheetForm form) {
        work().openPage(form == SheetForm::SmallEnterprise ? dbwindow::kBalanceSheetPage : dbwindow::kNonProfitBalanceSheetPage);
        QApplication::processEvents();
        return *dbstatementsui::balanceSheetPage(form);
    }
};

} // namespace

TEST_F(SheetPageTest, SmallEnterpriseLayoutOnTheFirstVisit) {
    open(sample());
    BalanceSheetPage& p = visit(SheetForm::SmallEnterprise);
    EXPECT_TRUE(p.laidOut());
    EXPECT_EQ(p.grid->Rows(), 33);
    EXPECT_EQ(p.grid->ColWidth(1), 2400);
    EXPECT_EQ(p.grid->TextMatrix(0, 3), QStringLiteral("期末余额"));
    // The last row carries both totals: assets in columns 3 and 4, liabilities and equity in
    // columns 7 and 8.
    EXPECT_EQ(p.grid->TextMatrix(32, 5), QStringLiteral("负债和所有者权益（或股东权益）总计"));
    EXPECT_EQ(p.grid->TextMatrix(32, 3), QString());   // no figures before a refresh
    // the page switch writes the last voucher month without a leading zero
    EXPECT_EQ(p.dateLabel->text(), QStringLiteral("2025 年 3 月 31 日"));
    EXPECT_EQ(p.unitLabel->text(), QStringLiteral("编制单位： 江城示例商贸有限公司"));
    // CellBackColor reads the current cell, so row and column are set first.
    p.grid->setRow(16);
    p.grid->setCol(2);
    EXPECT_EQ(p.grid->CellBackColor(), 0xADDEFF);
    // The hint shows until the first refresh has filled the grid; the next test checks that it
    // then goes away.
    EXPECT_TRUE(p.hintLabel->isVisibleTo(p.tab));
}

TEST_F(SheetPageTest, RefreshAndThePeriodDialogGiveABalancedSheetEachMonth) {
    open(sample());
    BalanceSheetPage& p = visit(SheetForm::SmallEnterprise);
    p.refreshButton->click();
    EXPECT_FALSE(p.hintLabel->isVisibleTo(p.tab));
    // The same amount on both sides, columns 3 and 7, is what makes the sheet balanced.
    EXPECT_EQ(p.grid->TextMatrix(32, 3), QStringLiteral("1,354,467.18"));
    EXPECT_EQ(p.grid->TextMatrix(32, 7), QStringLiteral("1,354,467.18"));
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
    for (int month : {1, 2, 3}) {
        Form8012& d = ui::form<Form8012>();
        // List rows count from 0, so March is row 2. The handlers are called directly, and the
        // events run afterwards let the page catch up before the label is read.
        d.List2->setCurrentRow(month - 1);
        d.List2_Click();
        d.Command1_Click();
        QApplication::processEvents();
        // The dialog pads the month to two digits, so March reads 03 where the first visit wrote
        // 3. The day is the month's last, 28 for February 2025.
        EXPECT_EQ(p.dateLabel->text(), QStringLiteral("2025 年 %1 月 %2 日").arg(month, 2, 10, QLatin1Char('0')).arg(month == 2 ? 28 : 31));
        // Compares column 3 with 7 and column 4 with 8 on the totals row.
        for (int c : {3, 4}) EXPECT_EQ(p.grid->TextMatrix(32, c), p.grid->TextMatrix(32, c + 4)) << month;
        // the export computes the same figures afresh
        p.exportButton->click();
        ASSERT_FALSE(shownBooks.empty());
        // Each pass shows one more workbook, so the last one belongs to the month just chosen.
        sheet::Worksheet& ws = *shownBooks.back()->ActiveSheet();
        EXPECT_EQ(ws.Name(), QStringLiteral("资产负债表"));
        // Grid row r sits on sheet row r + 4, so the totals in row 32 are read from sheet row 36.
        // Cells that are blank in the grid are left out of the comparison.
        for (int r = 1; r <= 32; ++r)
            for (auto [gc, sc] : {std::pair{3, 3}, {4, 4}, {7, 7}, {8, 8}})
                if (!p.grid->TextMatrix(r, gc).isEmpty()) {
                    EXPECT_NEAR(number(ws, r + 4, sc), amount(*p.grid, r, gc), 0.001) << month << " row " << r << " col " << gc;
                }
        EXPECT_EQ(ws.ActiveCell().Address(), QStringLiteral("$J$3"));
    }
    EXPECT_EQ(app::state().flags.g_statementRun, 0);
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
}

TEST_F(SheetPageTest, RowHeightButtons) {
    open(sample());
    for (SheetForm f : {SheetForm::SmallEnterprise, SheetForm::NonProfit}) {
        BalanceSheetPage& p = visit(f);
        // The height moves in steps of 28 between 276 and 360. It starts at the upper limit, so
        // the first click on taller changes nothing.
        std::vector<int> seen{p.grid->RowHeightMin()};
        p.taller->click();
        seen.push_back(p.grid->RowHeightMin());
        // Three clicks reach the lower limit, 332, 304, 276, and the fourth shows that it holds.
        // The loop after it does the same on the way up: 304, 332, 360, 360.
        for (int i = 0; i < 4; ++i) {
            p.shorter->click();
            seen.push_back(p.grid->RowHeightMin());
        }
        for (int i = 0; i < 4; ++i) {
            p.taller->click();
            seen.push_back(p.grid->RowHeightMin());
        }
        EXPECT_EQ(seen, (std::vector<int>{360, 360, 332, 304, 276, 276, 304, 332, 360, 360}));
    }
}

TEST_F(SheetPageTest, AMissingLineStopsThePageAndTheExportLeavingEverythingAsItWas) {
    open(sample());
    BalanceSheetPage& p = visit(SheetForm::SmallEnterprise);
    p.refreshButton->click();
    // The figure from a successful refresh; after the stopped one it has to be there unchanged.
    const QString before = p.grid->TextMatrix(2, 3);
    ASSERT_FALSE(before.isEmpty());
    // Takes the report line away from account 1122, which the message is then expected to name.
    execute(QStringLiteral("UPDATE 科目设置表 SET 归属报表项目3=NULL WHERE 科目编码='1122'"));
    answers.clear();
    p.refreshButton->click();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("  1、发现科目：  1122 在科目设置表中 Z 列")));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("左侧菜单--科目--设置报表公式")));
    EXPECT_EQ(answers.shown().back().title, QStringLiteral("墨枢财务软件，运行提示！"));
    EXPECT_EQ(p.grid->TextMatrix(2, 3), before);
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
    // Counted just before the export, so that a workbook opened and left behind by the stopped run
    // would show as a difference.
    const int books = app::spreadsheetApplication().WorkbooksCount();
    answers.clear();
    p.exportButton->click();
    // The export makes the same check itself and does not rely on the page's earlier stop.
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(shownBooks.empty());
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), books);
    EXPECT_EQ(app::state().flags.g_statementRun, 0);
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
}

TEST_F(SheetPageTest, WithoutVouchersTheEngineStopsThePageAndTheExport) {
    // An account set with no vouchers, so the stop comes from the computation and not from the
    // account setup.
    open(emptySet(1));
    BalanceSheetPage& p = visit(SheetForm::SmallEnterprise);
    answers.clear();
    p.refreshButton->click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("当前账套尚未录入过凭证，请先录入凭证后再使用当前功能。"));
    EXPECT_EQ(p.grid->TextMatrix(2, 3), QString());
    // The step flag has to be back at 0 after the stop, here and again after the export.
    EXPECT_EQ(app::state().flags.g_stepFailed, 0);
    answers.clear();
    p.exportButton->click();
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(shownBooks.empty());
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 0);
    EXPECT_EQ(app::state().flags.g_stepFailed, 0);
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
}

TEST_F(SheetPageTest, TheEnginesStopOnBadDataStopsThePageAndTheExport) {
    open(sample());
    BalanceSheetPage& p = visit(SheetForm::SmallEnterprise);
    // Fills the grid while the data is still good, so there is a total that the stopped refresh
    // could have destroyed.
    p.refreshButton->click();
    const QString before = p.grid->TextMatrix(32, 3);
    // a code that is not all digits
    execute(QStringLiteral("INSERT INTO 科目设置表 (科目编码, 科目级次, 科目名称, 科目类别, 余额方向, 排序代码) VALUES ('10x1', 1, '坏', '资产类', '借', '10x1000000000000000')"));
    answers.clear();
    p.refreshButton->click();
    // Only some message is required here; its wording is not part of this test.
    EXPECT_FALSE(answers.messages().isEmpty());
    EXPECT_EQ(p.grid->TextMatrix(32, 3), before);
    p.exportButton->click();
    EXPECT_TRUE(shownBooks.empty());
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
}

TEST_F(SheetPageTest, NonProfitPageBalancesAndExportsItsGrid) {
    open(generated(10, QStringLiteral("民非.mdb")));
    // Gives two signature parameters different values, so that a mix-up between them would show in
    // row 39 of the export: number 2 becomes 企业负责人 and number 4 becomes 制表人.
    execute(QStringLiteral("UPDATE 账套基础信息表 SET 参数='甲' WHERE 序号=2"));
    execute(QStringLiteral("UPDATE 账套基础信息表 SET 参数='丙' WHERE 序号=4"));
    BalanceSheetPage& p = visit(SheetForm::NonProfit);
    EXPECT_EQ(p.grid->Rows(), 32);
    EXPECT_EQ(p.grid->TextMatrix(0, 3), QStringLiteral("年初数"));
    p.refreshButton->click();
    EXPECT_FALSE(p.grid->TextMatrix(31, 4).isEmpty());
    // The non-profit page has 32 rows, so its totals stand in row 31. Columns 3 and 7 are the
    // opening side, 4 and 8 the closing side.
    EXPECT_EQ(p.grid->TextMatrix(31, 3), p.grid->TextMatrix(31, 7));
    EXPECT_EQ(p.grid->TextMatrix(31, 4), p.grid->TextMatrix(31, 8));
    p.exportButton->click();
    ASSERT_EQ(shownBooks.size(), 1u);
    sheet::Workbook& wb = *shownBooks.back();
    // The totals on the sheet are template formulas and have to be recalculated before they are
    // compared with the grid.
    wb.Calculate();
    sheet::Worksheet& ws = *wb.ActiveSheet();
    // Grid row 31 lands on sheet row 35, the same shift of four rows as on the other form.
    EXPECT_NEAR(number(ws, 35, 4), amount(*p.grid, 31, 4), 0.001);   // 资产总计 by the template
    EXPECT_NEAR(number(ws, 35, 8), amount(*p.grid, 31, 8), 0.001);
    EXPECT_EQ(ws.Cells(39, 1).Value().asText(), QStringLiteral("    企业负责人：甲"));
    EXPECT_EQ(ws.Cells(39, 7).Value().asText(), QStringLiteral("制表人：丙"));
    EXPECT_EQ(ws.ActiveCell().Address(), QStringLiteral("$J$3"));
    const sheet::CellValue d3 = ws.Cells(3, 4).Value();
    EXPECT_EQ(d3.asText(), QStringLiteral("        2025 年 12 月 31 日"));
}

// 打印 / dayin without a printer: the user is asked, and the sheet as the grid shows it is
// saved as PDF where the save dialog says; declining prints nothing.
TEST_F(SheetPageTest, PrintButtonsWithoutAPrinterSaveTheGridAsPdf) {
    // With a default printer the question is not the expected path and the click could really
    // print, so the test is skipped.
    if (printui::hasDefaultPrinter()) GTEST_SKIP() << "a printer is installed here";
    // An optional tool: when it is not found the path is empty, and only the checks on the text
    // inside the PDF are left out.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    open(sample());
    for (SheetForm form : {SheetForm::SmallEnterprise, SheetForm::NonProfit}) {
        BalanceSheetPage& p = visit(form);
        const bool se = form == SheetForm::SmallEnterprise;
        EXPECT_EQ(p.printButton->objectName(), se ? QStringLiteral("Command96") : QStringLiteral("Command103"));
        EXPECT_EQ(p.printButton->text(), se ? QStringLiteral("dayin") : QStringLiteral("打印"));
        // Only the small-enterprise page is refreshed, so the other one prints its layout without
        // figures.
        if (se) p.refreshButton->click();
        // declined: no file, no save dialog
        answers.clear();
        // Answers are queued before the click, because the dialogs take them while the click is
        // being handled.
        answers.pushMessage(ui::vbNo);
        p.printButton->click();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].text, printui::noPrinterQuestion());
        // accepted: the file the dialog names, its suggestion in the program folder
        const QString path = home.file(se ? QStringLiteral("小企.pdf") : QStringLiteral("民非.pdf"));
        answers.clear();
        answers.pushMessage(ui::vbYes);
        // Taken by the save dialog, which comes after the question; that is why the checks find
        // the question at index 0 and the save dialog at index 1.
        answers.pushFile(path);
        p.printButton->click();
        // At least two, since further messages may follow the save dialog.
        ASSERT_GE(answers.shown().size(), 2u);
        EXPECT_EQ(answers.shown()[1].kind, ui::ShownDialog::SaveFile);
        EXPECT_EQ(answers.shown()[1].text,
                  dbstatementsui::pdfSuggestion(se ? dbstatements::StatementPrint::SmallEnterpriseBalanceSheet
                                                   : dbstatements::StatementPrint::NonProfitBalanceSheet));
        ASSERT_TRUE(QFile::exists(path)) << answers.lastMessage().toStdString();
        if (pdftotext.isEmpty()) continue;
        QProcess run;
        run.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        // The output is read only once the tool has ended; the wait is limited so that a hanging
        // process fails the test.
        ASSERT_TRUE(run.waitForFinished(zt::test::kProcessWaitMs));
        const QString text = QString::fromUtf8(run.readAllStandardOutput());
        EXPECT_TRUE(text.contains(se ? QStringLiteral("会小企01表") : QStringLiteral("会民非01表"))) << text.toStdString();
        EXPECT_TRUE(text.contains(p.dateLabel->text())) << text.toStdString();
        // the grid's figures as they stand, none before a refresh
        EXPECT_EQ(text.contains(QStringLiteral("1,354,467.18")), se) << text.toStdString();
    }
}
