/*
 * Drives the two import commands of the user interface against the real account-set template and
 * checks messages, popup, main window and application state. Each test opens the template through
 * blankTemplate, which clears what earlier tests left in the shared application and state.
 * startImport takes the parts of the import as an argument, so the tests put small lambdas in for
 * the tidying and the chart and look at the popup from inside them. It handles a step's exception
 * itself, and the main window has to come back once whichever way the run ends.
 */
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "import/messages.h"
#include "import/state.h"
#include "import/ui/runcommands.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/form6036.h"
#include "stagedsheet.h"
#include "sheetlayout/settingsrows.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace {

// The blank account-set template, open and attached, with a staged balance table.
sheet::Workbook* blankTemplate() {
    // The application and its state outlast a single test. Closing a workbook renumbers the rest,
    // so the loop closes number 1 until none is left.
    sheet::Application& xl = app::spreadsheetApplication();
    while (xl.WorkbooksCount() > 0) xl.closeWorkbook(xl.Workbooks(1));
    // Both states start afresh before the new workbook is attached, so that no flag or parameter
    // of an earlier test is carried over.
    app::resetState();
    import::resetState();
    // ZT_BIN_DIR has to name the directory that holds templates; when it is unset the path is
    // taken from the current directory.
    sheet::Workbook* wb =
        xl.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/01reruzirizedudo2010.xlsm")));
    // the template's staging sheets are there, empty
    importtest::fillRows(*wb->Sheets(QStringLiteral("余额表导入用")),
                         {{"科目编码", "科目名称", "期初借方", "期初贷方"}, {"1001", "库存现金", "100", ""}});
    app::attachWorkbook(wb);
    return wb;
}

// Records when the panel comes back: after how many messages, and whether the popup was gone.
struct PanelWatch {
    // The hook keeps references to this object and to the answerer, so the answerer has to be
    // declared first and outlive it.
    explicit PanelWatch(const ui::ScriptedAnswerer& answers) {
        app::hooks().showMainWindow = [this, &answers] {
            ++shown;
            messagesBefore = int(answers.messages().size());
            // A popup that was never loaded counts as not visible.
            popupVisible = ui::isLoaded<Form6036>() && ui::form<Form6036>().isVisible();
        };
    }
    // The hook is shared by the whole program and would otherwise point at a destroyed object
    // after the test.
    ~PanelWatch() { app::hooks().showMainWindow = nullptr; }
    // The starting values -1 and true are ones the tests reject, so a hook that was never called
    // cannot pass.
    int shown = 0, messagesBefore = -1;
    bool popupVisible = true;
};

} // namespace

TEST(StartImport, ThePopupShowsTheStepsAndIsHiddenOnEveryWayOut) {
    enum class End { Fails, Throws, Completes };
    for (End end : {End::Fails, End::Throws, End::Completes}) {
        SCOPED_TRACE(int(end));
        ui::ScriptedAnswerer answers;
        PanelWatch panel(answers);
        sheet::Workbook* wb = blankTemplate();
        QString seen;
        bool visibleInStep = false;
        import::ImportParts parts;
        // Visibility and caption have to be read in here, since the popup is hidden by the time
        // startImport returns.
        parts.tidyBalanceTable = [&](import::ImportRun& run) {
            visibleInStep = ui::form<Form6036>().isVisible();
            seen = ui::form<Form6036>().step();
            // A failure sets the flag and says nothing; the throw carries a text that has to reach
            // the user as the last message.
            if (end == End::Fails) run.failed = true;
            if (end == End::Throws) throw sheet::SheetError(QStringLiteral("第 5 行的科目代码无法读取。"));
        };
        // Reached in the completing round alone, as the other two end in the tidying.
        parts.chart = [](const import::ChartPhaseRequest& r) {
            layout::settings::setSetting(*r.workbook, layout::settings::CodeStructure, QStringLiteral("432222"));
            import::ChartWritten w;
            w.accounts = 1;
            w.accountingSystem = 30;
            w.codeStructure.read = true;
            w.codeStructure.text = QStringLiteral("432222");
            // Code lengths mapped to levels: in 432222 the first level has 4 digits and the second
            // ends at 4 + 3 = 7, so length 7 is level 2.
            w.codeStructure.levelNumber = {{4, 1}, {7, 2}};
            return w;
        };
        // The throwing round returns here normally, which shows that the exception goes no further
        // than startImport.
        const import::RunOutcome out = importui::startImport(parts);
        EXPECT_TRUE(visibleInStep);
        EXPECT_EQ(seen, import::text::kCaptionTidying);
        EXPECT_FALSE(ui::form<Form6036>().isVisible());
        // Back at 0 after the throw too; left at 1 it would say that an import is still running.
        EXPECT_EQ(app::state().flags.g_importRunning, 0);
        EXPECT_EQ(import::state().g_importWorkbook, wb);
        // the panel comes back after the run's last message
        EXPECT_EQ(panel.shown, 1);
        // Equal counts mean that no message followed the panel's return.
        EXPECT_EQ(panel.messagesBefore, int(answers.messages().size()));
        EXPECT_FALSE(panel.popupVisible);
        EXPECT_EQ(out.completed, end == End::Completes);
        // Comparing two truth values checks both directions: the text appears when the step threw
        // and stays away in the other rounds.
        EXPECT_EQ(answers.lastMessage().contains(QStringLiteral("第 5 行")), end == End::Throws);
        EXPECT_EQ(answers.lastMessage() == import::text::kImportDone, end == End::Completes);
        if (end == End::Completes) {
            EXPECT_EQ(app::state().params.g_codeStructure, QStringLiteral("432222"));
            EXPECT_EQ(app::state().params.g_accountingSystem, 30);
            EXPECT_EQ(app::state().params.g_dicLevelNumber.value(7), 2);
        }
    }
}

TEST(StartImport, WithoutAnAccountSetOnlyTheNoWorkbookMessage) {
    ui::ScriptedAnswerer answers;
    PanelWatch panel(answers);
    // Opened for its resets, then closed again, so the command meets an application with no
    // workbook in it.
    blankTemplate();
    sheet::Application& xl = app::spreadsheetApplication();
    while (xl.WorkbooksCount() > 0) xl.closeWorkbook(xl.Workbooks(1));
    app::resetState();
    import::ImportParts parts;
    parts.chart = [](const import::ChartPhaseRequest&) { return import::ChartWritten{}; };
    const import::RunOutcome out = importui::startImport(parts);
    EXPECT_EQ(out.stoppedAt, QStringLiteral("PickImportWorkbook"));
    EXPECT_EQ(answers.messages(), QStringList{import::text::noWorkbook()});
    // The failure also has to reach the application's own flag, where code outside the run can
    // read it.
    EXPECT_EQ(app::state().flags.g_stepFailed, 1);
    EXPECT_FALSE(ui::isLoaded<Form6036>() && ui::form<Form6036>().isVisible());
    EXPECT_EQ(panel.shown, 1);
}

// Every column found: one message lists what each column is read as, with its heading, so
// that a column taken for another shows before the import.
TEST(TestJournalColumns, NamesTheMissingColumnsOrListsTheColumnsRead) {
    struct Case {
        const char* name;
        std::vector<importtest::Row> journal;   // none: no 序时账导入用
        QStringList messages;
    };
    // A table without a name column has 科目名称 read from the code column, so both lines show the
    // same letter. The data row follows the headings: a title in row 1 and headings in row 2 make
    // it row 3, and with no year column the year 2023 comes from that title.
    const std::vector<Case> cases = {
        {"all found",
         {{"日期", "凭证号", "摘要", "科目编码", "借方", "贷方"}, {"45658", "记-1", "x", "1001", "1", ""}},
         {QStringLiteral("序时账导入用的列都已识别（数据从第 2 行开始）：\r\n日期 → A 列（日期）\r\n凭证号 → B 列（凭证号）\r\n"
                         "摘要 → C 列（摘要）\r\n科目代码 → D 列（科目编码）\r\n科目名称 → D 列（科目编码）\r\n"
                         "借方金额 → E 列（借方）\r\n贷方金额 → F 列（贷方）")}},
        {"month and day columns, the year from the title",
         {{"2023年度"}, {"月", "日", "凭证字", "凭证编号", "摘要", "科目代码", "借方", "贷方"}, {"1", "5", "记", "1", "x", "1001", "1", ""}},
         {QStringLiteral("序时账导入用的列都已识别（数据从第 3 行开始）：\r\n年 → 2023（取自表头上方的标题）\r\n月 → A 列（月）\r\n"
                         "日 → B 列（日）\r\n凭证字 → C 列（凭证字）\r\n凭证号 → D 列（凭证编号）\r\n摘要 → E 列（摘要）\r\n"
                         "科目代码 → F 列（科目代码）\r\n科目名称 → F 列（科目代码）\r\n借方金额 → G 列（借方）\r\n贷方金额 → H 列（贷方）")}},
        // the voucher's own date before the day it was posted, and a posting date alone said
        {"凭证日期 right of 记账日期",
         {{"记账日期", "凭证日期", "凭证号", "摘要", "科目编码", "借方", "贷方"}, {"45689", "45658", "记-1", "x", "1001", "1", ""}},
         {QStringLiteral("序时账导入用的列都已识别（数据从第 2 行开始）：\r\n日期 → B 列（凭证日期）\r\n凭证号 → C 列（凭证号）\r\n"
                         "摘要 → D 列（摘要）\r\n科目代码 → E 列（科目编码）\r\n科目名称 → E 列（科目编码）\r\n"
                         "借方金额 → F 列（借方）\r\n贷方金额 → G 列（贷方）")}},
        {"记账日期 alone",
         {{"记账日期", "凭证号", "摘要", "科目编码", "借方", "贷方"}, {"45689", "记-1", "x", "1001", "1", ""}},
         {QStringLiteral("序时账导入用的列都已识别（数据从第 2 行开始）：\r\n日期 → A 列（记账日期）\r\n凭证号 → B 列（凭证号）\r\n"
                         "摘要 → C 列（摘要）\r\n科目代码 → D 列（科目编码）\r\n科目名称 → D 列（科目编码）\r\n"
                         "借方金额 → E 列（借方）\r\n贷方金额 → F 列（贷方）\r\n") +
              import::text::postingDateUsed(QStringLiteral("A 列“记账日期”"))}},
        {"no summary, no code", {{"日期", "凭证号", "借方", "贷方"}},
         {import::text::journalNoSummary(), import::text::journalNoAccountCode()}},
        {"no sheet", {}, {import::text::noStagedJournalSheet()}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ui::ScriptedAnswerer answers;
        sheet::Workbook* wb = blankTemplate();
        sheet::Worksheet* journal = wb->Sheets(QStringLiteral("序时账导入用"));
        // The template brings the sheet along, so the case without one has to delete it.
        if (t.journal.empty()) wb->deleteSheet(journal);
        else importtest::fillRows(*journal, t.journal);
        // Starts as failed, so that a successful check has to clear it.
        app::state().flags.g_stepFailed = 1;
        importui::testJournalColumns();
        // Several columns can be named at once: a table with neither summary nor code gives two
        // messages.
        EXPECT_EQ(answers.messages(), t.messages);
        // The note about a posting date is added to the same message, so that case still counts as
        // found.
        const bool found = t.messages.size() == 1 && t.messages[0].contains(QStringLiteral("都已识别"));
        EXPECT_EQ(app::state().flags.g_stepFailed, found ? 0 : 1);
    }
}
