// The report export window and the financial indicator window on the sample account set:
// their defaults, the box checks, the security-suite gate, the tab-1 strip, and closing back
// to the panel with the new workbook shown.
#include "tests/workbook/statements/fixture.h"

#include "app/core/hooks.h"
#include "platform/ui/core/dialogs.h"
#include "support/test_env.h"
#include "workbook/statements/export.h"
#include "workbook/statements/ui/form9080.h"
#include "workbook/statements/ui/form9082.h"
#include "workbook/statements/ui/reporttab.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

using namespace statements;
using sheet::CellValue;

namespace {

// Drives Form9080 and Form9082 by setting their widgets and calling their click handlers directly,
// then checks the messages, the workbooks handed over and the return to the panel. open() loads
// the sample, reads its voucher span and points two application hooks at the fixture, so it has to
// run before a window is loaded. Message boxes go to the scripted answerer, new workbooks land in
// shown, and returned counts the trips back to the panel. Most runs replace the statement
// procedures with counting fakes. The last tests also run the real ones and check that the panel's
// period survives.
class ExportWindows : public statementtest::SampleBookTest {
protected:
    ui::ScriptedAnswerer answers;
    std::vector<sheet::Workbook*> shown;
    int returned = 0;
    void open() {
        openSample();
        app::readVoucherSpan(*wb);
        app::hooks().showWorkbookWindow = [this](sheet::Workbook* b) { shown.push_back(b); };
        exportWindowHooks().returnToPanel = [this] { ++returned; };
    }
    // The windows go first, while the hooks still point at this fixture: unloading Form9082
    // without a run calls returnToPanel, which writes to returned. The hooks capture this, so they
    // must be emptied before the fixture is destroyed.
    void TearDown() override {
        if (ui::isLoaded<Form9080>()) ui::form<Form9080>().Unload();
        if (ui::isLoaded<Form9082>()) ui::form<Form9082>().Unload();
        app::hooks().showWorkbookWindow = nullptr;
        exportWindowHooks() = ExportWindowHooks();
        statementtest::SampleBookTest::TearDown();
    }
    // Builds procedures that produce an empty sheet of the right name in the attached workbook and
    // count each call in *runs. The lambdas keep only the pointer, so the counter has to outlive
    // the last call. The period they are given is ignored.
    static StatementProcedures fakes(int* runs) {
        auto make = [runs](const QString& sheetName) {
            return [runs, sheetName](const accounting::ReportPeriod&) {
                ++*runs;
                sheet::Workbook* b = app::state().link.g_workbook;
                // A repeated run replaces the sheet of the run before, so the name is free again
                // when the new sheet is added.
                if (sheet::Worksheet* old = b->findSheet(sheetName)) b->deleteSheet(old);
                b->addSheet(sheetName);
                return Result::Completed;
            };
        };
        return {make(kBalanceSheet), make(QStringLiteral("利润表")), make(QStringLiteral("现金流量表"))};
    }
};

TEST_F(ExportWindows, ExportWindowOpensWithItsDefaults) {
    open();
    app::SpreadsheetLink& link = app::state().link;
    struct Case {
        const char* what;
        int first, last;
        int year;
    };
    // The two-year case depends on today's date and not on the vouchers, so the expected year is
    // worked out at run time: in 2026 it would be 2025.
    const int thisYear = QDate::currentDate().year();
    const std::vector<Case> cases = {
        {"vouchers of one year: that year", 2025, 2025, 2025},
        {"vouchers over two years: last calendar year", 2024, 2025, thisYear - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The span is set before ui::form loads the window, because the defaults are worked out
        // from it. A single year 2025 to 2025 gives 2025, while 2024 to 2025 gives last calendar
        // year.
        link.g_firstVoucherYear = c.first;
        link.g_lastVoucherYear = c.last;
        Form9080& f = ui::form<Form9080>();
        EXPECT_EQ(f.SSTab1->currentIndex(), 0);
        EXPECT_EQ(f.Text4->text(), QString::number(c.year));
        EXPECT_EQ(f.Text1->text(), QStringLiteral("1"));
        EXPECT_EQ(f.Text2->text(), QStringLiteral("12"));
        for (QCheckBox* b : {f.Check1, f.Check2, f.Check3}) EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
        for (QCheckBox* b : {f.Check4, f.Check5, f.Check6, f.Check7, f.Check8, f.Check9, f.Check10, f.Check11})
            EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
        EXPECT_EQ(f.Caption(), QStringLiteral("  报表转存到新文件"));
        // Unloading makes the next case load the window afresh with defaults for its own span.
        f.Unload();
    }
}

TEST_F(ExportWindows, TickingAMissingSheetSaysSoAndUnticks) {
    open();
    for (const QString& n : {QStringLiteral("科目余额表"), QStringLiteral("科目汇总表"), QStringLiteral("明细账"), QStringLiteral("资产负债表"),
                             QStringLiteral("利润表"), QStringLiteral("现金流量表")})
        if (sheet::Worksheet* ws = wb->findSheet(n)) wb->deleteSheet(ws);
    Form9080& f = ui::form<Form9080>();
    // The order matters: box i belongs to entry i of currentReports(), which the loop uses to find
    // the sheet name expected in the message.
    const std::vector<std::pair<QCheckBox*, void (Form9080::*)()>> boxes = {
        {f.Check6, &Form9080::Check6_Click}, {f.Check7, &Form9080::Check7_Click}, {f.Check8, &Form9080::Check8_Click},
        {f.Check9, &Form9080::Check9_Click}, {f.Check10, &Form9080::Check10_Click}, {f.Check11, &Form9080::Check11_Click}};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        answers.clear();
        // setChecked does not emit clicked, so the handler is called by hand on the next line, as
        // it would be after a user's tick.
        boxes[i].first->setChecked(true);
        (f.*boxes[i].second)();
        EXPECT_FALSE(boxes[i].first->isChecked());
        // Comparing the whole list also proves that the handler spoke once only, although it
        // unticks the box itself.
        EXPECT_EQ(answers.messages(), QStringList{missingReportMessage(currentReports()[i].sheet)});
    }
    // an existing sheet stays ticked without a word; unticking says nothing
    wb->addSheet(QStringLiteral("利润表"));
    answers.clear();
    f.Check10->setChecked(true);
    f.Check10_Click();
    EXPECT_TRUE(f.Check10->isChecked());
    f.Check10->setChecked(false);
    f.Check10_Click();
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(ExportWindows, CurrentExportCopiesAndShowsTheNewWorkbook) {
    open();
    wb->addSheet(QStringLiteral("资产负债表"));
    wb->addSheet(QStringLiteral("利润表"));
    Form9080& f = ui::form<Form9080>();
    // A low draw is harmless here, since the gate also needs the tray process to be running.
    f.draw = [] { return 0; };
    // Check1 to Check3 are ticked by default, yet this still counts as nothing chosen: Command1
    // looks at the boxes for existing sheets, not at those for the year export. The window stays
    // loaded, so the test goes on with the same form.
    f.Command1_Click();
    EXPECT_EQ(answers.lastMessage(), nothingChosenMessage());
    f.Check9->setChecked(true);
    f.Check10->setChecked(true);
    f.Command1_Click();
    EXPECT_EQ(answers.lastMessage(), exportDoneMessage());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0], wb);
    // Two ticked boxes give exactly two sheets, so no blank starting sheet is left in the new
    // workbook.
    EXPECT_EQ(shown[0]->SheetCount(), 2);
    EXPECT_FALSE(shown[0]->Saved());
    // The sheets are copied and not moved: the account set still has both.
    EXPECT_NE(wb->findSheet(QStringLiteral("资产负债表")), nullptr);
    EXPECT_NE(wb->findSheet(QStringLiteral("利润表")), nullptr);
    EXPECT_FALSE(ui::isLoaded<Form9080>());
    EXPECT_EQ(returned, 1);
}

// The gate refuses only with 360tray.exe running and a draw below 21.
TEST_F(ExportWindows, SecuritySuiteGate) {
    open();
    wb->addSheet(QStringLiteral("资产负债表"));
    zt::test::ScratchDir dir;
    const QString fake = dir.file(QStringLiteral("360tray.exe"));
    // The copy of sleep gives a harmless process that carries the name the gate looks for. It
    // needs a system that has /bin/sleep.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), fake));
    const QString blocked = QStringLiteral("    当前功能已被360阻止，无法继续运行。");
    struct Case {
        const char* what;
        bool running;
        int draw;
        bool refused;
    };
    const Case cases[] = {
        {"no tray, low draw", false, 0, false},
        {"tray, draw 20", true, 20, true},
        {"tray, draw 21", true, 21, false},
        {"tray, draw 0", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess tray;
        if (c.running) {
            // The argument keeps the process alive for 30 seconds, long enough for the click
            // below. It is killed as soon as the case is checked.
            tray.start(fake, {QStringLiteral("30")});
            ASSERT_TRUE(tray.waitForStarted());
        }
        answers.clear();
        // The pointers of the previous case refer to workbooks that were closed at its end, so
        // they are dropped before anything new is counted.
        shown.clear();
        Form9080& f = ui::form<Form9080>();
        const int drawn = c.draw;
        f.draw = [drawn] { return drawn; };
        f.Check9->setChecked(true);
        f.Command1_Click();
        // Comparing two booleans checks both directions: the message must appear when the case is
        // refused and must not appear otherwise. Draw 20 is refused and draw 21 passes, which
        // fixes the limit between them.
        EXPECT_EQ(answers.lastMessage() == blocked, c.refused) << answers.lastMessage().toStdString();
        EXPECT_EQ(shown.size(), c.refused ? 0u : 1u);
        EXPECT_EQ(ui::isLoaded<Form9080>(), c.refused);
        // A refusal leaves the window loaded and it has to be unloaded here. An export that passed
        // has already closed it, so f must not be used then.
        if (ui::isLoaded<Form9080>()) f.Unload();
        if (c.running) {
            tray.kill();
            // Waiting makes sure the process is gone before its QProcess is destroyed and before
            // the next case looks for a tray.
            tray.waitForFinished();
        }
        for (sheet::Workbook* b : shown) b->Close(false);
    }
}

TEST_F(ExportWindows, YearExportRunsOnAStripAndKeepsThePeriod) {
    open();
    app::ReportPeriod& p = app::state().period;
    // The panel's period is set to values the export is not asked for, so any month or year left
    // behind by the run shows up in the checks at the end.
    p.g_reportYear = 2019;
    p.g_reportStartMonth = p.g_reportEndMonth = 7;
    Form9080& f = ui::form<Form9080>();
    int runs = 0;
    f.procedures = fakes(&runs);
    // a refused input: the window stays at full size
    f.Text1->setText(QStringLiteral("13"));
    f.Command3_Click();
    EXPECT_EQ(answers.lastMessage(), exportInputMessage());
    EXPECT_TRUE(ui::isLoaded<Form9080>());
    EXPECT_EQ(runs, 0);
    f.Text4->setText(QStringLiteral("2025"));
    f.Text1->setText(QStringLiteral("2"));
    f.Text2->setText(QStringLiteral("4"));
    // With Check1 off and Check2 and Check3 still ticked, the run for months 2 to 4 makes only
    // income statements.
    f.Check1->setChecked(false);
    f.Command3_Click();
    // Months 2, 3 and 4 make three runs. The quarter that ends with month 3 adds the fourth, even
    // though month 1 lies outside the range. Month 4 ends no quarter.
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(answers.lastMessage(), exportDoneMessage());
    ASSERT_EQ(shown.size(), 1u);
    QStringList names;
    // Sheets counts from 1. The order is checked too: the quarter's sheet comes straight after its
    // last month.
    for (int i = 1; i <= shown[0]->SheetCount(); ++i) names << shown[0]->Sheets(i)->Name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("利润表2"), QStringLiteral("利润表3"), QStringLiteral("利润表Q1"), QStringLiteral("利润表4")}));
    EXPECT_EQ(p.g_reportYear, 2019);
    EXPECT_EQ(p.g_reportStartMonth, 7);
    EXPECT_EQ(p.g_reportEndMonth, 7);
    EXPECT_FALSE(ui::isLoaded<Form9080>());
    EXPECT_EQ(returned, 1);
}

TEST_F(ExportWindows, IndicatorWindowDefaultsAndRefusals) {
    open();
    Form9082& f = ui::form<Form9082>();
    EXPECT_EQ(f.Caption(), QStringLiteral("财务指标分析"));
    EXPECT_FALSE(f.Check1->isChecked());
    // Unlike the export window, this one starts from the last voucher year itself, whatever the
    // span.
    EXPECT_EQ(f.Text4->text(), QString::number(app::state().link.g_lastVoucherYear));
    int runs = 0;
    f.procedures = fakes(&runs);
    const int width = f.width();
    // Two years that are numbers but are not accepted, and one text that is no number, all lead to
    // the same message.
    for (const QString& y : {QStringLiteral("2030"), QStringLiteral("abc"), QStringLiteral("1999")}) {
        SCOPED_TRACE(y.toStdString());
        f.Text4->setText(y);
        f.Command3_Click();
        EXPECT_EQ(answers.lastMessage(), indicatorYearMessage());
        EXPECT_TRUE(ui::isLoaded<Form9082>());
        EXPECT_EQ(f.width(), width);
        // isVisibleTo asks whether the button would show inside f, so the check also works when
        // the window itself is not on the screen. With the unchanged width it proves the window
        // was not left as a strip.
        EXPECT_TRUE(f.Command3->isVisibleTo(&f));
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(returned, 0);
    f.Unload();
    EXPECT_EQ(returned, 1);   // closing without a run returns to the panel
}

TEST_F(ExportWindows, IndicatorWindowRunClosesAndShowsTheBook) {
    open();
    Form9082& f = ui::form<Form9082>();
    f.Check1->setChecked(true);
    // No fakes are set, so the window's own statement procedures run on the sample here.
    f.Command3_Click();
    EXPECT_EQ(answers.lastMessage(), indicatorDoneMessage());
    EXPECT_FALSE(ui::isLoaded<Form9082>());
    EXPECT_EQ(returned, 1);
    // the statements show the account set as they finish; the new book comes last
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back(), wb);
    EXPECT_EQ(shown.back()->Sheets(1)->Name(), kIndicatorSheet);
    // The indicator sheet comes first and three more sheets follow it.
    EXPECT_EQ(shown.back()->SheetCount(), 4);
}

TEST_F(ExportWindows, IndicatorWindowComesBackAfterAStop) {
    open();
    Form9082& f = ui::form<Form9082>();
    int runs = 0;
    f.procedures = fakes(&runs);
    // Only the income statement is replaced: it reports a stop, while the other two fakes would
    // complete.
    f.procedures.incomeStatement = [](const accounting::ReportPeriod&) { return Result::Stopped; };
    const int width = f.width();
    f.Command3_Click();
    EXPECT_TRUE(ui::isLoaded<Form9082>());
    // The stop has to give the window back its full size and its button, so that the user can try
    // again. The message names the statement that stopped.
    EXPECT_EQ(f.width(), width);
    EXPECT_TRUE(f.Command3->isVisibleTo(&f));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("利润表"))) << answers.lastMessage().toStdString();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(wb->findSheet(kIndicatorSheet), nullptr);
}

// The report tab's procedures run the program's own command for the period they are asked
// for, and the panel's period is its own again afterwards, also when the command stops.
TEST_F(ExportWindows, ReportTabProceduresRunTheAskedPeriodAndGiveThePanelItsOwnBack) {
    open();
    app::ReportPeriod& p = app::state().period;
    // These values differ from both periods asked for below, so a value that is not put back is
    // noticed.
    p.g_reportYear = 2019;
    p.g_reportStartMonth = p.g_reportEndMonth = 7;
    p.g_reportQuarter = 0;
    const StatementProcedures procedures = reportTabProcedures(app::state());
    // The period reads year, first month, last month, quarter. {2025, 1, 3, 1} is the first
    // quarter, which shows in the A2 text and in the quarterly heading in D4. The second call,
    // {2025, 6, 6, 0}, is a single month with quarter 0.
    ASSERT_EQ(procedures.incomeStatement({2025, 1, 3, 1}), Result::Completed) << answers.lastMessage().toStdString();
    sheet::Worksheet* ws = wb->findSheet(QStringLiteral("利润表"));
    ASSERT_NE(ws, nullptr);
    EXPECT_TRUE(ws->RangeA1(QStringLiteral("A2")).Value().asText().endsWith(QStringLiteral("2025 年 1 季度 ")))
        << ws->RangeA1(QStringLiteral("A2")).Value().asText().toStdString();
    EXPECT_EQ(ws->RangeA1(QStringLiteral("D4")).Value().asText(), QStringLiteral("本季金额"));
    auto panelPeriod = [&] {
        EXPECT_EQ(p.g_reportYear, 2019);
        EXPECT_EQ(p.g_reportStartMonth, 7);
        EXPECT_EQ(p.g_reportEndMonth, 7);
        EXPECT_EQ(p.g_reportQuarter, 0);
    };
    panelPeriod();
    // Renaming the template makes the next run stop, which covers the path where the period must
    // be given back without a finished statement.
    wb->findSheet(QStringLiteral("利润表模板03"))->setName(QStringLiteral("模板"));
    EXPECT_EQ(procedures.incomeStatement({2025, 6, 6, 0}), Result::Stopped);
    panelPeriod();
}

} // namespace
