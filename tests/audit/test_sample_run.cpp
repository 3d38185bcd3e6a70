// End to end on the sample account set: its 科目余额表 of January to March 2025 made by the
// balance command, the current-asset button run through the handler with recording stand-ins,
// the papers file as fetched and the open papers with their cover; and booktool's commands.
#include "fixture.h"
#include "programreset.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "audit/hooks.h"
#include "audit/record.h"
#include "audit/state.h"
#include "audit/ui/handlers.h"
#include "platform/ui/core/dialogs.h"
#include "workbook/balances/ui/tablecommands.h"
#include "sheetlayout/settingsrows.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace zt::test::audit;

namespace {

// Opens the sample through openFirstQuarter and runs the balance command on the program state. The
// flag is set before the command, which takes its options from that state.
sheet::Workbook* sampleWithBalanceTable(bool itemRows) {
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    sheet::Workbook* wb = openFirstQuarter(path);
    app::AppState& st = app::state();
    st.flags.g_showAuxDetail = itemRows ? 1 : 0;
    balances::runAccountBalanceTable(st);
    return wb;
}

} // namespace

TEST(SampleRun, CurrentAssetsCallsItsMembersInTheSheetsOrder) {
    // Program state and hooks are shared by the tests in this process, so the test resets them
    // before it starts and again at its end.
    resetProgram();
    ui::ScriptedAnswerer answers;
    sheet::Workbook* book = sampleWithBalanceTable(true);
    ASSERT_NE(book->findSheet(QStringLiteral("科目余额表")), nullptr);
    // Without a complete record the run would stop before the papers, as the next test shows.
    audit::state().g_auditInfo = completeRecord();
    int minimised = 0, shownAgain = 0, hiddenWindow = 0;
    QStringList progress;
    // The hooks hold references to this test's locals, so they are good only while it runs.
    audit::hooks().minimisePanel = [&] { ++minimised; };
    audit::hooks().progressText = [&](const QString& t) { progress << t; };
    sheet::Workbook* raised = nullptr;
    app::hooks().raiseWorkbookWindow = [&](sheet::Workbook* wb) { raised = wb; };
    RunFixture recorder;
    const audit::Family f = recorder.family(QStringLiteral("01"));
    zt::test::ScratchDir folder;
    // The two callbacks count how often the caller's window is hidden and shown again. The scratch
    // folder receives the papers file, so the program's own folder stays untouched.
    const audit::RunOutcome o = auditui::runPaperFamily(app::state(), f, {[&] { ++hiddenWindow; }, [&] { ++shownAgain; }, 7, folder.path()});
    ASSERT_TRUE(o.completed) << o.message.toStdString();
    // Four of the six members are called. The other two have no first-level account in the balance
    // table and turn up in the closing message instead.
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{QStringLiteral("货币资金"), 6},
                                                 {QStringLiteral("应收账款"), 10},
                                                 {QStringLiteral("其他应收款"), 15},
                                                 {QStringLiteral("存货"), 18}}));
    // the sample keeps neither notes receivable nor prepayments
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("生成流动资产底稿完成\r\n\r\n未生成的底稿：\r\n应收票据（ZC、ZC1、ZC2、ZC3、ZC4）：科目余额表中没有应收票据一级科目\r\n"
                                    "预付款项（ZE、ZE1、ZE2、ZE3、ZE4、ZE5）：科目余额表中没有预付款项一级科目")});
    // On a completed run the window stays hidden: the first callback fires once and the one that
    // shows it again does not fire.
    EXPECT_EQ(minimised, 1);
    EXPECT_EQ(hiddenWindow, 1);
    EXPECT_EQ(shownAgain, 0);
    EXPECT_EQ(progress.first(), QStringLiteral("正在打开流动资产底稿"));
    // the papers' file is in the program folder; the open papers carry the cover
    EXPECT_TRUE(QFileInfo(o.papersPath).fileName().startsWith(QStringLiteral("01实质性程序-流动资产")));
    EXPECT_EQ(QFileInfo(o.papersPath).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(o.papersPath));
    // The cover was filled in and nothing is left unsaved in the open workbook.
    EXPECT_TRUE(o.papers->Saved());
    EXPECT_EQ(audit::state().g_papersWorkbook, o.papers);
    EXPECT_EQ(o.papers->Sheets(QStringLiteral("BI"))->RangeA1(QStringLiteral("B6")).Text(), app::state().params.g_unitName);
    EXPECT_EQ(o.papers->Sheets(QStringLiteral("BI"))->Cells(1, 1).Text(), QStringLiteral("明信会计师事务所"));
    // The papers, not the account book, must end up as the active workbook and be the one handed
    // to the raise hook.
    EXPECT_EQ(app::spreadsheetApplication().ActiveWorkbook(), o.papers);
    EXPECT_EQ(raised, o.papers);
    EXPECT_TRUE(audit::state().g_dicPaperAccountRow.Exists(QStringLiteral("存货")));
    // The run also leaves a snapshot of the balance table in the audit state, where the account
    // code is held as text.
    EXPECT_EQ(audit::state().snapshot.values(6, 1).asText(), QStringLiteral("1001"));
    resetProgram();
}

// No project record is set after the reset, so the run ends with the incomplete-record message.
// The panel is minimised only after such checks, hence the count of zero.
TEST(SampleRun, AStopBeforeThePapersLeavesThePanelAlone) {
    resetProgram();
    ui::ScriptedAnswerer answers;
    sampleWithBalanceTable(false);
    int minimised = 0;
    audit::hooks().minimisePanel = [&] { ++minimised; };
    const audit::RunOutcome o = auditui::runPaperFamily(app::state(), *audit::familyById(QStringLiteral("02")), {});
    EXPECT_FALSE(o.completed);
    EXPECT_EQ(answers.messages(), QStringList{audit::incompleteRecordMessage()});
    EXPECT_EQ(minimised, 0);
    resetProgram();
}

// Through the paper button: a 科目余额表 of February under a March cut-off, and a set without a
// unit name of its own whose program unit name an earlier record gave, are asked about with
// 是/否 under "提示"; 否 stops before the papers, the panel left alone.
TEST(SampleRun, TheButtonAsksAboutAnotherMonthAndAForeignUnitName) {
    // The first pass tests the month mismatch, the second the foreign unit name. The reset inside
    // the loop keeps the first pass's state out of the second.
    for (const bool blankSet : {false, true}) {
        SCOPED_TRACE(blankSet);
        resetProgram();
        ui::ScriptedAnswerer answers;
        const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
        sheet::Workbook* wb = openFirstQuarter(path);
        app::AppState& st = app::state();
        // Changed after the book is opened and before the table is made, so the table ends in
        // February while the record's cut-off date is 31 March 2025.
        if (!blankSet) st.period.g_reportEndMonth = 2;
        balances::runAccountBalanceTable(st);
        // Drops what the balance command may have reported, so that the question is the one
        // message left to compare. The answer is queued after this.
        answers.clear();
        if (blankSet) {
            // The book loses its own unit name while the program state keeps another one, which is
            // what raises the second question.
            layout::settings::setSetting(*wb, layout::settings::UnitName, QString());
            st.params.g_unitName = QStringLiteral("前任被审计单位");
        }
        audit::state().g_auditInfo = completeRecord();
        int minimised = 0;
        audit::hooks().minimisePanel = [&] { ++minimised; };
        // Queued before the run, because the question is asked and answered inside the call.
        answers.pushMessage(ui::vbNo);
        zt::test::ScratchDir folder;
        const audit::RunOutcome o = auditui::runPaperFamily(st, *audit::familyById(QStringLiteral("04")), {{}, {}, 7, folder.path()});
        EXPECT_FALSE(o.completed);
        const QString question = blankSet ? audit::foreignUnitNameQuestion(QStringLiteral("前任被审计单位"))
                                          : audit::periodMismatchQuestion({2025, 2}, QStringLiteral("2025年3月31日"));
        EXPECT_EQ(answers.messages(), QStringList{question});
        ASSERT_FALSE(answers.shown().empty());
        // The low three bits of message box flags hold the button set, the higher ones the icon
        // and default button. Yes/No with a question icon is 4 + 32 = 36, and 36 & 7 gives 4
        // again.
        EXPECT_EQ(answers.shown().front().flags & 7, int(ui::vbYesNo));
        EXPECT_EQ(answers.shown().front().title, QStringLiteral("提示"));
        EXPECT_EQ(minimised, 0);
        // The No is taken before a papers file is put into the folder.
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }
    resetProgram();
}

// Drives the command-line tool through its exit codes: 0 with the papers written, 1 for a stop
// with its message, 2 for the last call, which names 05 and passes no record.
TEST(SampleRun, BooktoolWritesThePapersOrNothing) {
    zt::test::ScratchDir dir;
    QString out;
    ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("generate-audit"), QStringLiteral(ZT_AUDIT_DATA), dir.file(QStringLiteral("book.xlsx"))}, &out), 0)
        << out.toStdString();
    // saveRecord returns the failure text, so nothing returned means the record was written.
    ASSERT_EQ(audit::saveRecord(dir.path(), completeRecord(), QString()), QString());
    const QString record = audit::recordPath(dir.path());
    const QString papers = dir.file(QStringLiteral("papers.xlsx"));
    EXPECT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("audit-papers"), dir.file(QStringLiteral("book.xlsx")), QStringLiteral("03"), papers,
                                                            QStringLiteral("--record"), record, QStringLiteral("--seed"), QStringLiteral("1")}, &out),
              0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("生成流动负债底稿完成")));
    // The papers are read back from the file through a new Application, so the checks cover what
    // was really saved. The date in B7 comes from the record passed to the tool.
    sheet::Application app;
    sheet::Workbook* wb = app.Open(papers);
    EXPECT_EQ(wb->Sheets(QStringLiteral("BI"))->RangeA1(QStringLiteral("B7")).Text(), QStringLiteral("2025年3月31日"));
    EXPECT_EQ(wb->Sheets(QStringLiteral("CC1"))->Visible(), sheet::xlSheetVisible);
    // the sample has no 科目余额表: a stop, no output
    const QString sample = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    const QString none = dir.file(QStringLiteral("none.xlsx"));
    EXPECT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("audit-papers"), sample, QStringLiteral("01"), none, QStringLiteral("--record"), record}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("未找到【科目余额表】")));
    // A stopped run must not leave an output file behind, not even an empty one.
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("audit-papers"), sample, QStringLiteral("05"), none}, &out), 2);
}
