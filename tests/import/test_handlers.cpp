// The window's handlers: the copy buttons over the attached account set and the pause answer.

#include "sheetrows.h"

#include "app/core/attach.h"
#include "import/tidybalance.h"
#include "import/ui/stagingrun.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/dialogs.h"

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
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_EQ(answers.shown()[0].kind, ui::ShownDialog::OpenFile);
        EXPECT_EQ(answers.lastMessage(), import::stagingMessage(import::StagingKind::Balance, import::StagingMessage::NoExport));
        EXPECT_EQ(answers.shown()[1].flags, ui::vbOKOnly | ui::vbSystemModal);   // over the import window, which stays on top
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
    importui::copyStagingSheet(import::StagingKind::Balance);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.owner, &importWindow);
}

TEST(StagingCopyHandler, PauseQuestionDefaultsToNo) {
    ui::ScriptedAnswerer answers;
    answers.pushMessage(ui::vbNo);
    EXPECT_FALSE(importui::askAuxiliaryPause(QStringLiteral("标题"), QStringLiteral("问题")));
    answers.pushMessage(ui::vbYes);
    EXPECT_TRUE(importui::askAuxiliaryPause(QStringLiteral("标题"), QStringLiteral("问题")));
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].flags, ui::vbYesNo | ui::vbDefaultButton2);
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("标题"));
}
