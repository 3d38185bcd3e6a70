// The control download page against a loopback server: what is fetched, from which server,
// which messages follow, the busy caption and the folder; closing the program asks first.

#include "app/core/hooks.h"
#include "app/ui/app_fixture.h"
#include "platform/sys/shell.h"
#include "service/controldownload.h"
#include "service/ui/form9030.h"
#include "support/loopbackserver.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

const QString kCompletion5 = QStringLiteral("下载完成，请按页面提示进行后续操作(打开窗体中第三项中的“打开文件夹”的按钮");
const QString kCompletion2 = QStringLiteral("下载完成，请按页面提示进行后续操作(打开窗体中【点击打开“控件注册”文件夹】按钮");

struct ControlDownload : AppWindowTest {
    QByteArray oldServer = qgetenv("ZHANGTAO_DOWNLOAD_SERVER");
    QByteArray oldSite = qgetenv("ZHANGTAO_HELP_SITE");
    QString shellTarget;
    LoopbackServer first, second;

    void SetUp() override {
        AppWindowTest::SetUp();
        qputenv("ZHANGTAO_DOWNLOAD_SERVER", first.base().toUtf8());
        qputenv("ZHANGTAO_HELP_SITE", second.base().toUtf8());
        sys::setShellRecorder(&shellTarget);
        for (const service::ControlFile& f : service::controlFiles()) {
            first.files[f.serverPath] = "first " + f.localName.toUtf8();
            second.files[f.serverPath] = "second " + f.localName.toUtf8();
        }
    }
    void TearDown() override {
        sys::setShellRecorder(nullptr);
        qputenv("ZHANGTAO_DOWNLOAD_SERVER", oldServer);
        qputenv("ZHANGTAO_HELP_SITE", oldSite);
        AppWindowTest::TearDown();
    }
    QString folder() const { return home.file(QStringLiteral("控件注册")); }
    QString local(int i) const { return QDir(folder()).filePath(service::controlFiles()[size_t(i)].localName); }
    void put(int i, const QByteArray& bytes = "there") {
        QDir().mkpath(folder());
        QFile f(local(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(int i) const {
        QFile f(local(i));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString warning(int i) const { return service::controlFiles()[size_t(i)].warning; }
};

TEST_F(ControlDownload, AllSixPresentFetchesNothingAndCompletes) {
    for (int i = 0; i < 6; ++i) put(i, "old");
    serviceui::Form9030& f = ui::form<serviceui::Form9030>();
    const QString caption = f.Command5->text();
    f.Command5_Click();
    EXPECT_TRUE(first.requested.isEmpty());
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().startsWith(kCompletion5));
    EXPECT_EQ(read(0), QByteArray("old"));
    EXPECT_EQ(f.Command5->text(), caption);
}

// Only tabctl32.ocx missing and the server down: exactly its warning, the caption back.
TEST_F(ControlDownload, OneMissingWithTheServerDownWarnsOfItAlone) {
    for (int i : {0, 1, 3, 4, 5}) put(i);
    qputenv("ZHANGTAO_DOWNLOAD_SERVER", LoopbackServer::downAddress().toUtf8());
    serviceui::Form9030& f = ui::form<serviceui::Form9030>();
    const QString caption = f.Command5->text();
    f.Command5_Click();
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("控件 tabctl32.ocx 可能下载未成功。")});
    EXPECT_EQ(f.Command5->text(), caption);
    EXPECT_TRUE(second.requested.isEmpty());
}

// The document present, the installer missing: only the installer is fetched, from the server
// of the button pressed, and the busy caption shows while it is fetched.
TEST_F(ControlDownload, FetchesOnlyWhatIsMissingFromThePressedButtonsServer) {
    for (int i : {0, 1, 2, 3, 4}) put(i);
    serviceui::Form9030& f = ui::form<serviceui::Form9030>();
    const QString caption = f.Command2->text();
    QString busy;
    second.onRequest = [&](const QString&) { busy = f.Command2->text(); };
    f.Command2_Click();
    EXPECT_TRUE(first.requested.isEmpty());
    EXPECT_EQ(second.requested, QStringList{QStringLiteral("/doridezezideroduzevavidededi.exe")});
    EXPECT_EQ(read(5), QByteArray("second 墨枢控件安装助手.exe"));
    EXPECT_EQ(read(4), QByteArray("there"));
    EXPECT_EQ(busy, QStringLiteral("下载中，请等待..."));
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().startsWith(kCompletion2));
    EXPECT_EQ(f.Command2->text(), caption);
}

// No folder yet: 打开文件夹 says so; a download creates it first and fetches all six in the
// table's order; a file the server lacks is warned of, and a second click fetches only it.
TEST_F(ControlDownload, CreatesTheFolderAndFetchesInOrder) {
    serviceui::Form9030& f = ui::form<serviceui::Form9030>();
    f.Command4_Click();
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("文件夹不存在")});
    EXPECT_TRUE(shellTarget.isEmpty());
    answers.clear();
    first.files.remove(QStringLiteral("/MSCOMCTL.OCX"));
    f.Command5_Click();
    QStringList order;
    for (const service::ControlFile& c : service::controlFiles()) order << c.serverPath;
    EXPECT_EQ(first.requested, order);
    EXPECT_EQ(answers.messages(), QStringList{warning(1)});
    EXPECT_FALSE(QFile::exists(local(1)));
    first.requested.clear();
    answers.clear();
    first.files[QStringLiteral("/MSCOMCTL.OCX")] = "late";
    f.Command5_Click();
    EXPECT_EQ(first.requested, QStringList{QStringLiteral("/MSCOMCTL.OCX")});
    EXPECT_TRUE(answers.lastMessage().startsWith(kCompletion5));
    answers.clear();
    f.Command4_Click();
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(QDir::cleanPath(shellTarget), QDir::cleanPath(folder()));
}

// No server set: nothing is fetched and every missing file is warned of, the installer before
// the document.
TEST_F(ControlDownload, NoServerWarnsOfEveryMissingFileInItsOrder) {
    qputenv("ZHANGTAO_DOWNLOAD_SERVER", QByteArray());
    put(2);
    serviceui::Form9030& f = ui::form<serviceui::Form9030>();
    const QString caption = f.Command5->text();
    f.Command5_Click();
    EXPECT_TRUE(first.requested.isEmpty());
    EXPECT_EQ(answers.messages(), (QStringList{warning(0), warning(1), warning(3), warning(5), warning(4)}));
    EXPECT_EQ(f.Command5->text(), caption);
}

// 关闭本软件 asks about unsaved workbooks first; a cancel keeps the program running.
TEST_F(ControlDownload, ClosingTheProgramAsksFirst) {
    int ended = 0, asked = 0;
    bool save = false;
    app::hooks().endProgram = [&] { ++ended; };
    app::hooks().askToSaveOpenWorkbooks = [&] {
        ++asked;
        return save;
    };
    serviceui::Form9030& f = ui::form<serviceui::Form9030>();
    f.Command1_Click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ended, 0);
    save = true;
    f.Command1_Click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ended, 1);
}

} // namespace
