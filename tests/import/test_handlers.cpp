// The window's handlers: the copy buttons over the attached account set and the pause answer.

#include "sheetrows.h"

#include "app/core/attach.h"
#include "import/tidybalance.h"
#include "import/ui/stagingrun.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/dialogs.h"
#include "support/test_env.h"

#include <QDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

struct AttachedSet {
    sheet::Application& app = app::spreadsheetApplication();
    sheet::Workbook* accountSet = app.Add();
    AttachedSet() {
        accountSet->addSheet(QStringLiteral("凭证表"));
        accountSet->addSheet(import::kStagedBalanceSheet);
        app::attachWorkbook(accountSet);
    }
    ~AttachedSet() {
        app::attachWorkbook(nullptr);
        while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    }
};

} // namespace

TEST(StagingCopyHandler, AsksForTheExportOnlyWhenTheAccountSetIsInFront) {
    {
        SCOPED_TRACE("the account set in front, the dialog cancelled");
        AttachedSet s;
        s.accountSet->Activate();
        ui::ScriptedAnswerer answers;
        importui::copyStagingSheet(import::StagingKind::Balance);
        // the user changed their mind: nothing to tell them
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].kind, ui::ShownDialog::OpenFile);
        // a folder of the program's own, not where the program was started
        EXPECT_TRUE(QDir::isAbsolutePath(answers.shown()[0].start)) << answers.shown()[0].start.toStdString();
    }
    {
        SCOPED_TRACE("an export in front");
        AttachedSet s;
        sheet::Workbook* exported = s.app.Add();
        putRows(*exported->Sheets(1), 1, {{"序时账"}, {"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方"}});
        exported->Activate();
        ui::ScriptedAnswerer answers;
        importui::copyStagingSheet(import::StagingKind::Journal);
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.lastMessage(), import::stagingMessage(import::StagingKind::Journal, import::StagingMessage::Copied));
        EXPECT_EQ(answers.shown()[0].flags, ui::vbOKOnly | ui::vbSystemModal);
        ASSERT_TRUE(s.accountSet->findSheet(import::kStagedJournalSheet));
        EXPECT_EQ(import::cellText(*s.accountSet->findSheet(import::kStagedJournalSheet), 1, 1), QStringLiteral("日期"));
        EXPECT_EQ(s.app.WorkbooksCount(), 1);
    }
}

// The export's own window takes the activation while it is open; the message then still comes
// over the window whose button began the command, which stays on top and would hide it.
TEST(StagingCopyHandler, TheMessageComesOverTheWindowThatAsked) {
    struct ExportTakesTheFocus : ui::ScriptedAnswerer {
        QWidget *exportWindow = nullptr, *owner = nullptr;
        QString openFile(const QString& title, const QString& dir, const QString& filter) override {
            exportWindow->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(exportWindow));
            return ScriptedAnswerer::openFile(title, dir, filter);
        }
        int message(const QString& text, int flags, const QString& title) override {
            QApplication::processEvents();
            owner = ui::dialogOwner();
            return ScriptedAnswerer::message(text, flags, title);
        }
    };
    AttachedSet s;
    s.accountSet->Activate();
    QWidget importWindow, exportWindow;
    for (QWidget* w : {&importWindow, &exportWindow}) {
        w->resize(300, 200);
        w->show();
    }
    importWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&importWindow));
    ExportTakesTheFocus answers;
    answers.exportWindow = &exportWindow;
    answers.pushFile(QStringLiteral("/不存在的文件夹/余额表.xlsx"));
    importui::copyStagingSheet(import::StagingKind::Balance);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.owner, &importWindow);
    EXPECT_EQ(answers.shown().back().flags, ui::vbOKOnly | ui::vbSystemModal);   // over the import window, which stays on top
}

// A file opened for a copy goes again whatever the copy's outcome: a refused one never stays
// in front for the other button to take without asking.
TEST(StagingCopyHandler, ARefusedFileIsClosedAndNotTakenByTheNextCopy) {
    ScratchDir dir;
    const QString balance = dir.file(QStringLiteral("balance.xlsx"));
    {
        sheet::Application maker;
        sheet::Workbook* made = maker.Add();
        putRows(*made->Sheets(1), 1, {{"科目编码", "科目名称", "期初借方", "期初贷方", "期末借方"}, {"1001", "库存现金", "#1", "", "#1"}});
        made->SaveAs(balance);
    }
    AttachedSet s;
    s.accountSet->addSheet(import::kStagedJournalSheet);
    s.accountSet->Activate();
    ui::ScriptedAnswerer answers;
    answers.pushFile(balance);
    importui::copyStagingSheet(import::StagingKind::Balance);
    EXPECT_EQ(answers.lastMessage(), import::stagingMessage(import::StagingKind::Balance, import::StagingMessage::Copied));
    EXPECT_EQ(s.app.WorkbooksCount(), 1);

    answers.pushFile(balance);
    importui::copyStagingSheet(import::StagingKind::Balance);
    EXPECT_EQ(answers.lastMessage(), import::stagingMessage(import::StagingKind::Balance, import::StagingMessage::StagingExists));
    EXPECT_EQ(s.app.WorkbooksCount(), 1);

    answers.clear();
    importui::copyStagingSheet(import::StagingKind::Journal);   // the dialog cancelled
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].kind, ui::ShownDialog::OpenFile);
    EXPECT_EQ(answers.shown()[0].start, dir.path()) << "the journal is looked for where the balance table was";
    EXPECT_EQ(import::cellText(*s.accountSet->findSheet(import::kStagedJournalSheet), 1, 1), QString());
}

