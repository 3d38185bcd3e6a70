// Pages 37, 41 and 42 on the sample account set and on generated non-profit books: the
// layout, the filler from 刷新 and the period dialog (months and quarters), the item picker
// Form8046 with the project statement, the exports with their cells and formulas, and the
// flags every end leaves.
#include "app/core/attach.h"
#include "database/statements/activity.h"
#include "database/statements/incomeexport.h"
#include "database/statements/pagefixture.h"
#include "database/statements/ui/form8046.h"
#include "database/statements/ui/incomepage.h"
#include "database/store/schema.h"
#include "database/window/pages.h"
#include "database/window/printbook.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8012.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "templates/income_templates_more.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"

#include <QListWidget>
#include <QPushButton>

using namespace dbwindowtest;
using dbstatementsui::Form8046;
using dbstatementsui::IncomeStatementPage;
using dbstatementsui::ResultPage;

namespace {

// Stands in for the workbook format's main panel, which the picker only touches while loaded.
class Panel : public ui::Form {
public:
    Panel() : ui::Form(QStringLiteral("Form9000")) {}
};

// Shared set-up for the page tests below: it registers the pages, drives the item picker through
// the modal hook, and collects in panelCaptions each caption handed to the workbook hook. The
// hook's lambda captures the fixture itself, so it has to be gone before the fixture is destroyed.
struct IncomePageTest : dbstatementstest::StatementPageTest {
    QStringList panelCaptions;
    void SetUp() override {
        StatementPageTest::SetUp();
        dbstatementsui::registerIncomeStatementPages();
        dbstatementsui::workbookItemCaptionHook() = [this](const QString& c) { panelCaptions << c; };
    }
    void TearDown() override {
        // Both hooks are global, so one left installed would outlive the test that set it. The
        // picker-stays-shut test relies on this line: its hook refers to a local variable and is
        // not removed there.
        ui::setModalHook(nullptr);
        dbstatementsui::workbookItemCaptionHook() = nullptr;
        StatementPageTest::TearDown();
    }
    // Opens the tab that belongs to the kind; whatever is neither Income nor Activity goes to the
    // second activity page. Pending events are run before the page is looked up, so that the work
    // queued by the switch is done when a test reads the grid. The returned reference is kept by
    // tests across later visits.
    IncomeStatementPage& visit(ResultPage kind) {
        const int tab = kind == ResultPage::Income     ? dbwindow::kIncomeStatementPage
                        : kind == ResultPage::Activity ? dbwindow::kActivityStatementPage
                                                       : dbwindow::kActivityStatement2Page;
        work().openPage(tab);
        QApplication::processEvents();
        return *dbstatementsui::incomeStatementPage(kind);
    }
    // Opens the picker from the unit line and runs `drive` on it.
    void withPicker(IncomeStatementPage& p, const std::function<void(Form8046&)>& drive) {
        // The hook has to be in place before unitClick, because the picker is shown and driven
        // inside that call. If the picker never opens, `drive` simply does not run.
        ui::setModalHook([&](ui::Form* f) {
            auto* picker = dynamic_cast<Form8046*>(f);
            // A failed ASSERT here leaves only the lambda; the test itself goes on after
            // unitClick.
            ASSERT_NE(picker, nullptr);
            drive(*picker);
            // `drive` may already have closed the picker, for example by confirming, so it is
            // unloaded only while it is still loaded.
            if (ui::isLoaded<Form8046>()) picker->Unload();
        });
        p.unitClick();
        // The hook refers to `drive` by reference and must not stay installed after this function
        // returns.
        ui::setModalHook(nullptr);
    }
    // Finds the entry by its code plus the four blanks that follow it in the list, so a code that
    // is merely the beginning of a longer one does not match. The click handler is called directly
    // after the row is set.
    static void pickEntry(Form8046& f, const QString& code) {
        for (int i = 0; i < f.List1->count(); ++i)
            if (f.List1->item(i)->text().startsWith(code + QStringLiteral("    "))) {
                f.List1->setCurrentRow(i);
                f.List1_Click();
                return;
            }
        // Reached only when no entry matched. The failure is recorded but does not end the test.
        ADD_FAILURE() << "no entry " << code.toStdString();
    }
};

} // namespace

TEST_F(IncomePageTest, IncomeLayoutOnTheFirstVisit) {
    open(sample());
    IncomeStatementPage& p = visit(ResultPage::Income);
    EXPECT_TRUE(p.laidOut());
    EXPECT_EQ(p.grid->Rows(), 33);
    EXPECT_EQ(p.grid->ColWidth(1), 4995);
    EXPECT_EQ(p.grid->TextMatrix(0, 5), QStringLiteral("上年累计金额"));
    EXPECT_EQ(p.grid->TextMatrix(16, 1), QStringLiteral("           业务招待费 "));
    // Row 32 is the last of the 33 rows, with the heading as row 0. Its amount stays blank because
    // a visit lays the page out without computing it.
    EXPECT_EQ(p.grid->TextMatrix(32, 3), QString());
    EXPECT_EQ(p.dateLabel->text(), QStringLiteral("2025 年 03 月份"));
    EXPECT_EQ(p.unitLabel->text(), QStringLiteral("编制单位： 江城示例商贸有限公司"));
    EXPECT_EQ(p.titleLabel->text(), QStringLiteral("利 润 表"));
    // CellBackColor reads the current cell, so row and column are set first.
    p.grid->setRow(30);
    p.grid->setCol(3);
    EXPECT_EQ(p.grid->CellBackColor(), 0xADDEFF);
}

TEST_F(IncomePageTest, MonthsQuartersAndTheRefresh) {
    open(sample());
    IncomeStatementPage& p = visit(ResultPage::Income);
    struct Step {
        int choice;   // month, or -quarter
        QString heading, period, toDate;
    };
    // The steps add up: 17,831.77 + 14,658.92 = 32,490.69, and with March's 15,044.82 the quarter
    // gives 47,535.51. The quarter stands between two months so that the heading has to change to
    // 本季金额 and back again.
    const std::vector<Step> steps = {
        {1, "本月金额", "17,831.77", "17,831.77"},
        {2, "本月金额", "14,658.92", "32,490.69"},
        {-1, "本季金额", "47,535.51", "47,535.51"},
        {3, "本月金额", "15,044.82", "47,535.51"},
    };
    for (const Step& s : steps) {
        choose(s.choice);
        EXPECT_EQ(p.grid->TextMatrix(0, 3), s.heading) << s.choice;
        EXPECT_EQ(p.grid->TextMatrix(32, 3), s.period) << s.choice;
        EXPECT_EQ(p.grid->TextMatrix(32, 4), s.toDate) << s.choice;
        // The last row writes a zero as 0.00, unlike the ordinary line checked next.
        EXPECT_EQ(p.grid->TextMatrix(32, 5), QStringLiteral("0.00"));
        EXPECT_EQ(p.grid->TextMatrix(4, 3), QString());   // a zero line stays empty
    }
    // a chosen quarter stays through 刷新 while the label shows its last month
    choose(-1);
    // The label reads March here. A refresh that went by the label alone would give the month's
    // 15,044.82, so 47,535.51 proves that the quarter was kept.
    p.refreshButton->click();
    EXPECT_EQ(p.grid->TextMatrix(0, 3), QStringLiteral("本季金额"));
    EXPECT_EQ(p.grid->TextMatrix(32, 3), QStringLiteral("47,535.51"));
    // the placeholder caption reads as the last voucher's month
    p.dateLabel->setText(QStringLiteral("xxxx 年 xx 月份"));
    p.refreshButton->click();
    // Still the quarter's figure and not March's 15,044.82: the placeholder resolves to March, the
    // quarter's last month, and so leaves the chosen quarter in force.
    EXPECT_EQ(p.grid->TextMatrix(32, 3), QStringLiteral("47,535.51"));
    // February is not the month the chosen quarter shows, so the label wins and the refresh falls
    // back to a single month.
    p.dateLabel->setText(QStringLiteral("2025 年 02 月份"));
    p.refreshButton->click();
    EXPECT_EQ(p.grid->TextMatrix(0, 3), QStringLiteral("本月金额"));
    EXPECT_EQ(p.grid->TextMatrix(32, 3), QStringLiteral("14,658.92"));
}

TEST_F(IncomePageTest, NoDataEmptiesTheAmountsAndResetsTheFlag) {
    open(sample());
    IncomeStatementPage& p = visit(ResultPage::Income);
    // Fills the grid first; otherwise the blanks checked at the end could be blanks that were
    // never filled.
    p.refreshButton->click();
    ASSERT_FALSE(p.grid->TextMatrix(1, 3).isEmpty());
    // The year has to be 2027: the statement also looks at the same period of the year before, and
    // for 2026 that would find the 2025 vouchers.
    p.dateLabel->setText(QStringLiteral("2027 年 03 月份"));
    answers.clear();
    p.refreshButton->click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("当前选择期间内（及上年同期）无损益类凭证数据，报表数据为空。"));
    EXPECT_EQ(p.grid->TextMatrix(1, 3), QString());
    EXPECT_EQ(p.grid->TextMatrix(32, 3), QString());
    EXPECT_EQ(app::state().flags.g_stepFailed, 0);
}

TEST_F(IncomePageTest, PickerListsTheCategoriesItemsAndRecomputes) {
    open(sample());
    // Adds two categories, each a level 1 row with level 2 items below it. 1002 goes in before
    // 1001 to show that the list is sorted, and category 2 is given to no account here, so its
    // items must not be listed.
    execute(QStringLiteral("INSERT INTO 项目核算表 (项目代码, 级次, 项目名称, 项目代码及全名称, 排序代码) VALUES "
                           "('1', 1, '客户', '1', '1000000000000000000'), ('1002', 2, '东区门店', '1002' || char(9) || '东区门店', '1002000000000000000'), "
                           "('1001', 2, '客户甲', '1001' || char(9) || '客户甲', '1001000000000000000'), "
                           "('2', 1, '供应商', '2', '2000000000000000000'), ('2001', 2, '供应商甲', '2001' || char(9) || '供应商甲', '2001000000000000000')"));
    // Ties category 1 to a result account, which is what brings 1001 and 1002 into the picker.
    execute(QStringLiteral("UPDATE 科目设置表 SET 辅助核算类别='1 客户' WHERE 科目编码='5601'"));
    IncomeStatementPage& p = visit(ResultPage::Income);
    choose(3);
    // The March result without an item, kept to compare with the item's result and with the one
    // after clearing.
    const QString plain = p.grid->TextMatrix(32, 3);
    // A copy, not a reference, so that later changes to the global state would show up against it.
    const app::LedgerRequest ledgerBefore = app::state().ledger;
    withPicker(p, [&](Form8046& f) {
        QStringList entries;
        for (int i = 0; i < f.List1->count(); ++i) entries << f.List1->item(i)->text();
        // Level 1 rows such as 1 are missing from the list, as only the lowest items can be
        // picked.
        EXPECT_EQ(entries, (QStringList{"1001    客户甲", "1002    东区门店", "3001    办公室", "3002    财务部", "3003    销售部", "3004    仓储部"}));
        pickEntry(f, QStringLiteral("1002"));
        EXPECT_EQ(p.unitLabel->text(), QStringLiteral("编制单位： 江城示例商贸有限公司【1002 东区门店】"));
        // The second pick has to replace the first: the unit line then shows 3003 alone, without
        // 1002.
        pickEntry(f, QStringLiteral("3003"));
        EXPECT_EQ(p.titleLabel->text(), QStringLiteral("项目利润表"));
        EXPECT_EQ(p.unitLabel->text(), QStringLiteral("编制单位： 江城示例商贸有限公司【3003 销售部】"));
        answers.clear();
        f.Command1_Click();
        EXPECT_TRUE(answers.messages().isEmpty());   // an item was chosen
    });
    EXPECT_FALSE(ui::isLoaded<Form8046>());
    EXPECT_TRUE(p.projectMode());
    EXPECT_NE(p.grid->TextMatrix(32, 3), plain);
    // the period dialog keeps the item
    const QString item = p.grid->TextMatrix(16, 4);
    // Chooses the same month again, which recomputes the page. An equal amount in row 16 means the
    // item still filters the vouchers.
    choose(3);
    EXPECT_EQ(p.grid->TextMatrix(16, 4), item);
    // nothing of the ledger's request changed
    EXPECT_EQ(app::state().ledger.g_auxItemCode, ledgerBefore.g_auxItemCode);
    EXPECT_EQ(app::state().ledger.g_auxItemName, ledgerBefore.g_auxItemName);
    EXPECT_TRUE(panelCaptions.isEmpty());
    // clearing twice computes the plain statement twice
    withPicker(p, [&](Form8046& f) {
        answers.clear();
        f.Command2_Click();
        f.Command2_Click();
        EXPECT_EQ(answers.messages(), (QStringList{"已清除", "已清除"}));
        // Clearing leaves the picker open, so withPicker is the one that unloads it here.
        EXPECT_TRUE(ui::isLoaded<Form8046>());
    });
    EXPECT_EQ(p.titleLabel->text(), QStringLiteral("利 润 表"));
    EXPECT_EQ(p.unitLabel->text(), QStringLiteral("编制单位： 江城示例商贸有限公司"));
    EXPECT_EQ(p.grid->TextMatrix(32, 3), plain);
}

TEST_F(IncomePageTest, ConfirmingWithoutAChoice) {
    open(sample());
    IncomeStatementPage& p = visit(ResultPage::Income);
    // The pass without the panel has to come first, since the panel stays loaded once it is
    // created. panelCaptions is not emptied in between, so the single caption after the second
    // pass also shows that the first added none.
    for (bool panelLoaded : {false, true}) {
        if (panelLoaded) ui::form<Panel>();
        answers.clear();
        withPicker(p, [&](Form8046& f) { f.Command1_Click(); });
        EXPECT_EQ(answers.lastMessage(), QStringLiteral("辅助核算项目只能选择最末级明细科目，不可以选择上级明细，请重新选择。"));
        EXPECT_FALSE(ui::isLoaded<Form8046>());
        // the workbook panel's caption only while the panel is there, never creating it
        EXPECT_EQ(panelCaptions, panelLoaded ? QStringList{"辅助核算利润表"} : QStringList{}) << panelLoaded;
    }
    EXPECT_EQ(p.titleLabel->text(), QStringLiteral("利 润 表"));
}

TEST_F(IncomePageTest, WithoutAuxiliaryResultAccountsThePickerStaysShut) {
    open(sample());
    // Removes the category from the result accounts only; accounts of other classes are left as
    // they are.
    execute(QStringLiteral("UPDATE 科目设置表 SET 辅助核算类别=NULL WHERE 科目类别 LIKE '损益类%'"));
    IncomeStatementPage& p = visit(ResultPage::Income);
    answers.clear();
    bool opened = false;
    // Notes whether any form is shown at all, where withPicker would pass silently if none came
    // up.
    ui::setModalHook([&](ui::Form*) { opened = true; });
    p.unitClick();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("提示： 当前账套中，损益科目未设置辅助核算")));
}

TEST_F(IncomePageTest, ExportsTheGridIntoTheTemplate) {
    open(sample());
    IncomeStatementPage& p = visit(ResultPage::Income);
    // before any computation: the headings and captions only
    p.exportButton->click();
    ASSERT_EQ(shownBooks.size(), 1u);
    {
        sheet::Worksheet& ws = *shownBooks.back()->ActiveSheet();
        EXPECT_EQ(ws.Name(), QStringLiteral("利润表"));
        EXPECT_EQ(ws.Cells(4, 3).Value().asText(), QStringLiteral("本月金额"));
        EXPECT_EQ(ws.Cells(4, 5).Value().asText(), QStringLiteral("上年累计金额"));
        // Sheet row 36 is grid row 32 moved down by four; with nothing computed it reads as zero.
        EXPECT_EQ(number(ws, 36, 3), 0);
    }
    choose(-1);
    // Picking an entry is enough to recompute the page; the picker is then unloaded without being
    // confirmed.
    withPicker(p, [&](Form8046& f) { pickEntry(f, QStringLiteral("3003")); });
    p.exportButton->click();
    ASSERT_EQ(shownBooks.size(), 2u);
    sheet::Worksheet& ws = *shownBooks.back()->ActiveSheet();
    EXPECT_EQ(ws.Cells(4, 3).Value().asText(), QStringLiteral("本季金额"));
    // Grid row r lands on sheet row r + 4 in the same column, so rows 1 to 32 fill sheet rows 5 to
    // 36. The quarter and the item chosen above both have to reach the sheet.
    for (int r = 1; r <= 32; ++r)
        for (int c = 3; c <= 5; ++c)
            EXPECT_NEAR(number(ws, r + 4, c), amount(p.grid->TextMatrix(r, c)), 0.001) << "row " << r << " column " << c;
    EXPECT_EQ(ws.Cells(2, 1).Value().asText(), QString(45, QLatin1Char(' ')) + QStringLiteral("2025 年 03 月份"));
    EXPECT_EQ(ws.Cells(3, 1).Value().asText(), QStringLiteral("编制单位： 江城示例商贸有限公司【3003 销售部】"));
    EXPECT_EQ(ws.ActiveCell().Address(), QStringLiteral("$G$6"));
    EXPECT_EQ(app::state().flags.g_statementRun, 0);
}

TEST_F(IncomePageTest, EveryEndOfAnExportLowersTheRunFlag) {
    open(generated(10, QStringLiteral("民非.mdb")));
    // The first end: this page's export stops with a notice and shows no workbook.
    IncomeStatementPage& p2 = visit(ResultPage::Activity2);
    answers.clear();
    p2.exportButton->click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("此功能暂未启用"));
    EXPECT_TRUE(shownBooks.empty());
    EXPECT_EQ(app::state().flags.g_statementRun, 0);
    IncomeStatementPage& p = visit(ResultPage::Activity);
    // The second end: a computed page exports normally and shows one workbook.
    p.refreshButton->click();
    p.exportButton->click();
    EXPECT_EQ(shownBooks.size(), 1u);
    EXPECT_EQ(app::state().flags.g_statementRun, 0);
    // a print workbook without the template sheet stops with its message
    {
        // Replaces the print workbook file with a new one that lacks the template. It is closed
        // before the click, so the export has to open the file itself.
        sheet::Application xl;
        sheet::Workbook* wb = xl.Add();
        wb->SaveAs(dbwindow::printWorkbookFile());
        wb->Close(false);
    }
    answers.clear();
    p.exportButton->click();
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("利润表模板11")));
    // Still the one workbook from the successful export; the stopped one added none.
    EXPECT_EQ(shownBooks.size(), 1u);
    EXPECT_EQ(app::state().flags.g_statementRun, 0);
}

TEST_F(IncomePageTest, ActivityPagesOnGeneratedNonProfitBooks) {
    open(generated(10, QStringLiteral("民非.mdb")));
    IncomeStatementPage& p1 = visit(ResultPage::Activity);
    EXPECT_EQ(p1.grid->Rows(), 23);
    EXPECT_EQ(p1.grid->TextMatrix(1, 4), QStringLiteral("限定性"));
    EXPECT_EQ(p1.grid->TextMatrix(22, 1), QStringLiteral("四、净资产变动额（若为净资产减少，以“-”号填列）"));
    IncomeStatementPage& p2 = visit(ResultPage::Activity2);
    EXPECT_EQ(p2.grid->Rows(), 22);
    EXPECT_EQ(p2.grid->ColWidth(5), 0);
    for (int month = 1; month <= 12; ++month) {
        // The period is chosen while its page is the open one, so each page is visited before its
        // own choice. Both are set to the same month before they are compared.
        visit(ResultPage::Activity);
        choose(month);
        visit(ResultPage::Activity2);
        choose(month);
        // The first page has one more heading row, so row r here matches r + 1 there: row 1 with
        // row 2, row 21 with row 22. Columns 3 and 4 are held against 5 and 8, the totals of the
        // two column groups.
        for (int r = 1; r <= 21; ++r) {
            // Row 20 would pair with the first page's row 21, the transfer row, which is left out
            // of this comparison.
            if (r == 20) continue;
            EXPECT_EQ(amount(p2.grid->TextMatrix(r, 3)), amount(p1.grid->TextMatrix(r + 1, 5))) << month << " row " << r;
            EXPECT_EQ(amount(p2.grid->TextMatrix(r, 4)), amount(p1.grid->TextMatrix(r + 1, 8))) << month << " row " << r;
        }
    }
    // the December grid into the template: the transfer row signed, every total by formula
    visit(ResultPage::Activity);
    p1.exportButton->click();
    ASSERT_EQ(shownBooks.size(), 1u);
    sheet::Worksheet& ws = *shownBooks.back()->ActiveSheet();
    for (int c = 3; c <= 8; ++c) {
        // These sheet rows are grid rows 10, 20 and 22, four rows higher.
        for (int r : {14, 24, 26})
            EXPECT_NEAR(number(ws, r, c), amount(p1.grid->TextMatrix(r - 4, c)), 0.001) << "row " << r << " column " << c;
        // A transfer takes from one kind of net assets what it gives to the other, so it cancels
        // out in the total columns 5 and 8. The other columns carry the signed amount of grid row
        // 21.
        if (c == 5 || c == 8) EXPECT_NEAR(number(ws, 25, c), 0, 0.001);
        else EXPECT_NEAR(number(ws, 25, c), amount(p1.grid->TextMatrix(21, c)), 0.001);
    }
    EXPECT_EQ(ws.ActiveCell().Address(), QStringLiteral("$F$3"));
}

// Runs the computation, the cell table and the sheet filler directly on hand-made vouchers,
// without a page or an account set.
TEST(DbIncomeExport, EmptyGridTextsLeaveTheTemplateAndTheTransferAddsUp) {
    auto number = IncomePageTest::number;
    sheet::Application xl;
    sheet::Workbook* wb = xl.Add();
    sheet::Worksheet& ws = *wb->Sheets(1);
    tpl::lirunbiaomuban11(ws);
    // Written after the template is laid down and before the filler runs, so that it survives only
    // if blank grid texts are skipped.
    ws.Cells(7, 3).setValue(5.0);   // a figure the template holds
    dbstatements::ResultVoucherLine income, out, in;
    income.year = out.year = in.year = 2025;
    income.month = out.month = in.month = 3;
    income.code = QStringLiteral("4201");
    income.credit = common::Amount::of(100);
    // the release a voucher of its own: one that posts to the statement is a closing
    income.voucher = QStringLiteral("记-1");
    // The two lines share a voucher number and form one balanced entry: 30 debited to restricted
    // and credited to unrestricted net assets.
    out.voucher = in.voucher = QStringLiteral("记-2");
    out.name = QStringLiteral("限定性净资产");
    out.debit = common::Amount::of(30);
    out.lineNo = 1;
    in.name = QStringLiteral("非限定性净资产");
    in.credit = common::Amount::of(30);
    in.lineNo = 2;
    const std::vector<dbstatements::ResultAccount> chart = {{QStringLiteral("4201"), QStringLiteral("损益类"), QStringLiteral("贷"), 2, QString()}};
    const QMap<int, int> levels = {{4, 4}, {6, 2}, {8, 2}};
    const dbstatements::ActivityLines lines = dbstatements::computeActivityLines(
        dbstatements::ActivityLayout::Split, chart, {income, out, in}, {2025, 3, 3, 0}, levels, true);
    const dbstatements::CellTable grid = dbstatements::activityCells(dbstatements::ActivityLayout::Split, lines, 0);
    dbstatements::fillActivitySheet(ws, grid, {QStringLiteral("2025 年 03 月份"), QStringLiteral("编制单位： 甲")});
    // The net rows are formulas in the template, so they have to be recalculated before they are
    // read.
    wb->Calculate();
    EXPECT_EQ(number(ws, 7, 3), 5);   // line 1 is empty in the grid
    // 收入 100 unrestricted (and the template's 5 in the month), transfer 30 from restricted
    const double net[] = {135, -30, 105, 130, -30, 100};
    // Column 3 is 5 + 100 + 30 = 135, column 4 is -30, and column 5 is their sum, 105. The 5
    // stands in column 3 only, so columns 6 to 8 give 100 + 30 = 130, -30 and 100.
    for (int c = 3; c <= 8; ++c) EXPECT_NEAR(number(ws, 26, c), net[c - 3], 0.001) << c;
    EXPECT_NEAR(number(ws, 25, 5), 0, 0.001);
    EXPECT_NEAR(number(ws, 25, 8), 0, 0.001);
    EXPECT_EQ(ws.Cells(2, 3).Value().asText(), QString(12, QLatin1Char(' ')) + QStringLiteral("2025 年 03 月份"));
    wb->Close(false);
}
