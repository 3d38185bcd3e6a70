// The print buttons of the cash-flow pages (46, 47) and the statements of results (37, 41,
// 42) with no printer installed: the user accepts the PDF, and the sheet saved where the
// save dialog says carries the statement's title, form number, period caption and an amount
// the page's grid shows.
#include "app/core/attach.h"
#include "database/statements/pagefixture.h"
#include "database/statements/ui/cashflowpage.h"
#include "database/statements/ui/incomepage.h"
#include "database/statements/ui/printcommand.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"
#include "platform/print/ui/systemprinter.h"
#include "support/test_env.h"

#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>

using namespace dbwindowtest;
using dbstatements::StatementPrint;

namespace {

// The base fixture is set up first and the two page families are registered after it, before the
// test body opens a page by its tab.
struct PrintButtonTest : dbstatementstest::StatementPageTest {
    void SetUp() override {
        StatementPageTest::SetUp();
        dbstatementsui::registerCashFlowPages();
        dbstatementsui::registerIncomeStatementPages();
    }
};

// What a page hands to the test: its buttons, its grid's texts and its period caption.
struct PageUnderTest {
    // The two buttons are borrowed from the live page, while the cells and the period below are
    // values taken at the moment of the call, so they go stale once the page is refreshed.
    QPushButton* refresh;
    QPushButton* print;
    dbstatements::CellTable cells;
    QString period;
};

// The form's page must be open before this is called, because the looked-up page is dereferenced
// at once.
PageUnderTest cashFlow(dbstatements::CashFlowForm form) {
    dbstatementsui::CashFlowPage& p = *dbstatementsui::cashFlowPage(form);
    return {p.refreshButton, p.printButton, p.cellTexts(), p.periodCaption->text()};
}

// Same contract as cashFlow, except that the period comes from dateLabel, not from a
// periodCaption.
PageUnderTest results(dbstatementsui::ResultPage kind) {
    dbstatementsui::IncomeStatementPage& p = *dbstatementsui::incomeStatementPage(kind);
    return {p.refreshButton, p.printButton, p.cellTexts(), p.dateLabel->text()};
}

} // namespace

TEST_F(PrintButtonTest, EveryButtonSavesItsSheetAsPdfWithoutAPrinter) {
    // With a default printer the click would not lead to the no-printer question, which the dialog
    // checks below rely on.
    if (printui::hasDefaultPrinter()) GTEST_SKIP() << "a printer is installed here";
    // Empty when the tool is not installed; the dialogs and the saved file are still checked then,
    // and only the reading back is left out.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    struct Case {
        bool nonProfitBook;
        int tab;
        StatementPrint kind;
        // A function and not a value, since the page can be looked up only after its tab is open,
        // and it is read again after the refresh.
        std::function<PageUnderTest()> page;
        const char *button, *caption, *title, *formNumber;
        // Counts from zero with the headings as row 0: the small-enterprise cash flow has 26 table
        // rows, so its last is 25.
        int amountRow;   // a grid row the print reads (its last)
        std::vector<int> amountColumns;
    };
    using dbstatements::CashFlowForm;
    using dbstatementsui::ResultPage;
    // Cases on the first book must stay ahead of the non-profit ones, because the loop changes
    // books once and never goes back.
    const Case cases[] = {
        {false, dbwindow::kCashFlowPage, StatementPrint::SmallEnterpriseCashFlow, [] { return cashFlow(CashFlowForm::SmallEnterprise); },
         "Command102", "dayin", "现金流量表", "会小企03表", 25, {3, 4}},
        {false, dbwindow::kIncomeStatementPage, StatementPrint::IncomeStatement, [] { return results(ResultPage::Income); },
         "Command97", "dayin", "利润表", "会小企02表", 32, {3, 4}},
        {true, dbwindow::kNonProfitCashFlowPage, StatementPrint::NonProfitCashFlow, [] { return cashFlow(CashFlowForm::NonProfit); },
         "Command93", "打印", "现金流量表", "会民非03表", 36, {3, 4}},
        {true, dbwindow::kActivityStatementPage, StatementPrint::ActivityFirstLayout, [] { return results(ResultPage::Activity); },
         "Command81", "打印", "业务活动表", "会民非02表", 22, {3, 4, 5, 6, 7, 8}},
        {true, dbwindow::kActivityStatement2Page, StatementPrint::ActivitySecondLayout, [] { return results(ResultPage::Activity2); },
         "Command86", "打印", "业务活动表", "会民非02表", 21, {3, 4}},
    };
    bool nonProfitOpen = false;
    open(sample());
    for (const Case& c : cases) {
        const std::string label = c.button;
        // Runs once, at the first non-profit case: the windows of the old book are unloaded and
        // pending events handled before the other book opens.
        if (c.nonProfitBook && !nonProfitOpen) {
            ui::unloadAll();
            QApplication::processEvents();
            open(generated(10, QStringLiteral("民非.mdb")));
            nonProfitOpen = true;
        }
        work().openPage(c.tab);
        QApplication::processEvents();
        PageUnderTest p = c.page();
        ASSERT_NE(p.print, nullptr) << label;
        EXPECT_EQ(p.print->objectName(), QString::fromLatin1(c.button));
        EXPECT_EQ(p.print->text(), QString::fromUtf8(c.caption)) << label;
        // The refresh fills the grid, so the page is read a second time; the cells copied before
        // the click would not show the new figures.
        p.refresh->click();
        p = c.page();
        // the figure the page shows in its last row, the one the print must carry
        QString amount;
        // Takes the first column that holds a figure. A column past the row's end gives an empty
        // string, while a row past the table's end throws.
        for (int col : c.amountColumns)
            if (amount.isEmpty()) amount = p.cells.at(std::size_t(c.amountRow)).value(col);
        // An empty string is contained in every text, so without this stop the search for the
        // amount in the PDF would prove nothing.
        ASSERT_FALSE(amount.isEmpty()) << label << ": the refreshed page shows no amount in its last row";

        // Named after the button, which differs from case to case, so a PDF left by an earlier
        // case cannot satisfy the existence check.
        const QString path = home.file(QString::fromLatin1(c.button) + QStringLiteral(".pdf"));
        // The answers are queued before the click, in the order the dialogs ask: yes to the PDF,
        // then the path. Clearing first makes shown()[0] the first dialog of this click.
        answers.clear();
        answers.pushMessage(ui::vbYes);
        answers.pushFile(path);
        p.print->click();
        ASSERT_GE(answers.shown().size(), 2u) << label;
        EXPECT_EQ(answers.shown()[0].text, printui::noPrinterQuestion()) << label;
        EXPECT_EQ(answers.shown()[1].kind, ui::ShownDialog::SaveFile) << label;
        // The proposed name is only a suggestion: the queued answer is a different path, and the
        // file must appear there.
        EXPECT_EQ(answers.shown()[1].text, dbstatementsui::pdfSuggestion(c.kind)) << label;
        ASSERT_TRUE(QFile::exists(path)) << label << ' ' << answers.lastMessage().toStdString();
        if (pdftotext.isEmpty()) continue;
        QProcess run;
        // The lone dash sends the extracted text to standard output, where it is read without a
        // second file.
        run.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        ASSERT_TRUE(run.waitForFinished(zt::test::kProcessWaitMs));
        const QString text = QString::fromUtf8(run.readAllStandardOutput());
        // Title and form number are fixed by the case, whereas period and amount come from the
        // page, which ties the paper to what the user sees.
        for (const QString& want : {QString::fromUtf8(c.title), QString::fromUtf8(c.formNumber), p.period, amount})
            EXPECT_TRUE(text.contains(want)) << label << ": " << want.toStdString() << " missing from\n" << text.toStdString();
    }
}

// Each statement proposes its own file, so saving one never replaces another.
TEST(PrintSuggestion, EveryStatementProposesItsOwnFile) {
    // A set drops duplicates, so its size equals the number of statements only when no two
    // proposals are the same.
    QSet<QString> names;
    for (StatementPrint k : dbstatements::kAllStatementPrints) {
        const QString name = dbstatementsui::pdfSuggestion(k);
        EXPECT_TRUE(name.endsWith(QStringLiteral(".pdf"))) << name.toStdString();
        EXPECT_FALSE(name.contains(QLatin1Char(' '))) << name.toStdString();
        names.insert(name);
    }
    EXPECT_EQ(names.size(), qsizetype(std::size(dbstatements::kAllStatementPrints)));
}
