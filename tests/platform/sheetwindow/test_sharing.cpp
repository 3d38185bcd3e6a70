// The sheet window when another window of the program has the same file: the opening offers
// read-only or a copy, a read-only workbook's save offers another file (as does a save over a
// read-only file), and a save over a file another window saved since asks before it replaces
// anything.

#include "platform/sheet/filelock.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheetwindow/workbookmanager.h"
#include "platform/ui/dialogs.h"
#include "support/test_env.h"
#include "support/unwritable.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace sheet;
using namespace sheetwindow;

namespace {

class SharingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        manager = std::make_unique<WorkbookManager>(&app);
        manager->showWindows = false;
        path = dir.file(QStringLiteral("账套.xlsx"));
        Workbook* wb = other.Add();
        wb->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("原有"));
        wb->SaveAs(path);
        wb->Close();
    }
    // What the file holds now, read by a third program.
    QString onDisk(const QString& file) {
        Application reader;
        return reader.Open(file)->Sheets(1)->RangeA1(QStringLiteral("A1")).Text();
    }
    // The other window saves its own line over the file, as a program that knows nothing of
    // the lock does: written aside, renamed over it.
    void otherSaves(const QString& text) {
        Workbook* theirs = other.Open(path);
        theirs->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(text);
        const QString aside = path + QStringLiteral(".other.xlsx");
        theirs->SaveAs(aside);
        theirs->Close();
        ASSERT_EQ(std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()), 0);
    }

    zt::test::ScratchDir dir;
    ui::ScriptedAnswerer answers;
    Application app, other;
    std::unique_ptr<WorkbookManager> manager;
    QString path;
};

} // namespace

// The two windows of the account set: the other window saved its line after this one opened
// the file. 是 overwrites, 否 saves as another file (the other's stays), 取消 writes nothing.
TEST_F(SharingWindow, ASaveOverAFileAnotherWindowSavedAsksFirst) {
    struct Case {
        const char* what;
        int answer;
        const char* onDisk;      // the file after the save
        bool saved;
    };
    const Case cases[] = {
        {"overwrite", ui::vbYes, "本窗口", true},
        {"save as another file", ui::vbNo, "另一窗口", true},
        {"cancel", ui::vbCancel, "另一窗口", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workbook* wb = manager->openFile(path);
        ASSERT_NE(wb, nullptr);
        SheetWindow* window = manager->windowFor(wb);
        otherSaves(QStringLiteral("另一窗口"));
        wb->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("本窗口"));
        answers.clear();
        answers.pushMessage(c.answer);
        const QString elsewhere = dir.file(QStringLiteral("另存.xlsx"));
        answers.pushFile(elsewhere);
        EXPECT_EQ(window->save(), c.saved);
        ASSERT_FALSE(answers.shown().empty());
        EXPECT_TRUE(answers.shown()[0].text.contains(QStringLiteral("已被其他程序或另一个窗口改动并保存过"))) << answers.shown()[0].text.toStdString();
        EXPECT_EQ(answers.shown()[0].flags & 7, int(ui::vbYesNoCancel));
        EXPECT_EQ(onDisk(path), QString::fromUtf8(c.onDisk));
        EXPECT_EQ(wb->Saved(), c.saved);
        if (c.answer == ui::vbNo) {
            EXPECT_EQ(onDisk(elsewhere), QStringLiteral("本窗口"));
            EXPECT_EQ(wb->FullName(), elsewhere);
        }
        wb->setSaved(true);
        window->close();
        QFile::remove(elsewhere);
        otherSaves(QStringLiteral("原有"));
    }
}

// Another window holds the set: 是 opens it read-only (marked in the title; its save offers
// another file and never writes the set), 否 opens a copy that is written when saved, 取消
// opens nothing.
TEST_F(SharingWindow, AHeldFileOpensReadOnlyOrAsACopy) {
    Workbook* theirs = other.Open(path, OpenMode::Locked);

    answers.pushMessage(ui::vbCancel);
    EXPECT_EQ(manager->openFile(path), nullptr);
    EXPECT_EQ(app.WorkbooksCount(), 0);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("账套.xlsx”正由"))) << answers.lastMessage().toStdString();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("账套 - 副本.xlsx"))) << answers.lastMessage().toStdString();

    answers.pushMessage(ui::vbYes);
    Workbook* looking = manager->openFile(path);
    ASSERT_NE(looking, nullptr);
    EXPECT_TRUE(looking->ReadOnly());
    SheetWindow* window = manager->windowFor(looking);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("账套.xlsx [只读] - 电子表格"));
    looking->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("只读窗口"));
    answers.clear();
    answers.pushMessage(ui::vbCancel);
    EXPECT_FALSE(window->save());
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("以只读方式打开"))) << answers.lastMessage().toStdString();
    const QString mine = dir.file(QStringLiteral("我的.xlsx"));
    answers.pushMessage(ui::vbOK);
    answers.pushFile(mine);
    EXPECT_TRUE(window->save());
    EXPECT_EQ(onDisk(path), QStringLiteral("原有"));
    EXPECT_EQ(onDisk(mine), QStringLiteral("只读窗口"));
    EXPECT_FALSE(looking->ReadOnly());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("我的.xlsx - 电子表格"));
    window->close();

    answers.pushMessage(ui::vbNo);
    Workbook* copy = manager->openFile(path);
    ASSERT_NE(copy, nullptr);
    const QString copyPath = dir.file(QStringLiteral("账套 - 副本.xlsx"));
    EXPECT_EQ(copy->FullName(), copyPath);
    EXPECT_FALSE(copy->ReadOnly());
    EXPECT_FALSE(QFile::exists(copyPath));
    ASSERT_TRUE(lockHolder(copyPath).has_value());
    copy->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("副本里的凭证"));
    EXPECT_TRUE(manager->windowFor(copy)->save());
    EXPECT_EQ(onDisk(copyPath), QStringLiteral("副本里的凭证"));
    EXPECT_EQ(onDisk(path), QStringLiteral("原有"));
    theirs->Close();
}

// A file its permissions keep read-only (the tests run as the superuser, whom the system would
// let write it): 保存 says so and writes nothing; 确定 saves as another file, 取消 nothing.
TEST_F(SharingWindow, AReadOnlyFileIsNeverSavedOverAndAnotherFileIsOffered) {
    Workbook* wb = manager->openFile(path);
    ASSERT_NE(wb, nullptr);
    SheetWindow* window = manager->windowFor(wb);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    wb->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("本窗口"));
    answers.pushMessage(ui::vbCancel);
    EXPECT_FALSE(window->save());
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("“账套.xlsx”是只读文件"))) << answers.lastMessage().toStdString();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("没有写入任何内容"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(onDisk(path), QStringLiteral("原有"));
    const QString mine = dir.file(QStringLiteral("我的.xlsx"));
    answers.pushMessage(ui::vbOK);
    answers.pushFile(mine);
    EXPECT_TRUE(window->save());
    EXPECT_EQ(onDisk(mine), QStringLiteral("本窗口"));
    EXPECT_EQ(onDisk(path), QStringLiteral("原有"));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    window->close();
}

// A file no save could go into (the file, or its folder, kept read-only by its permissions,
// the superuser too) opens read-only and says so before anything is typed: marked in the title,
// a save offers another file. Opened a second time it is the same workbook, told once.
TEST_F(SharingWindow, AFileThatCannotBeWrittenOpensReadOnlyAndSaysSo) {
    const char* const says[] = {"“账套.xlsx”是只读文件，以只读方式打开", "所在的文件夹"};   // by zt::test::kUnwritableCases
    for (std::size_t i = 0; i < std::size(zt::test::kUnwritableCases); ++i) {
        const zt::test::UnwritableCase& c = zt::test::kUnwritableCases[i];
        SCOPED_TRACE(c.what);
        const QString file = zt::test::unwritableCopy(c, path, dir.path(), QStringLiteral("账套.xlsx"));
        answers.clear();
        Workbook* wb = manager->openFile(file);
        ASSERT_NE(wb, nullptr);
        EXPECT_TRUE(wb->ReadOnly());
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.lastMessage().contains(QString::fromUtf8(says[i]))) << answers.lastMessage().toStdString();
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("不能保存到原文件"))) << answers.lastMessage().toStdString();
        SheetWindow* window = manager->windowFor(wb);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("账套.xlsx [只读] - 电子表格"));
        EXPECT_EQ(manager->openFile(file), wb);
        EXPECT_EQ(answers.messages().size(), 1);
        wb->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("本窗口"));
        answers.pushMessage(ui::vbCancel);
        EXPECT_FALSE(window->save());
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("以只读方式打开"))) << answers.lastMessage().toStdString();
        EXPECT_EQ(onDisk(file), QStringLiteral("原有"));
        wb->setSaved(true);
        window->close();
        zt::test::writable(file);
    }
}
