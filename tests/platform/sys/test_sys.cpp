#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(Paths, ProgramFolderFollowsTheEnvironment) {
    const QByteArray old = qgetenv("ZHANGTAO_HOME");
    const QString tmp = QDir::tempPath() + QStringLiteral("/zt-home-test");
    qputenv("ZHANGTAO_HOME", tmp.toUtf8());
    EXPECT_EQ(sys::programFolder(), QDir::cleanPath(tmp));
    EXPECT_TRUE(QFileInfo(tmp).isDir());
    EXPECT_EQ(sys::joinPath(sys::workDrive(), QStringLiteral("\\moshu\\dayinmuban\\pingzhengdayin.xlsm")),
              QDir::cleanPath(tmp + QStringLiteral("/moshu/dayinmuban/pingzhengdayin.xlsm")));
    qputenv("ZHANGTAO_HOME", old);
    QDir(tmp).removeRecursively();
}

TEST(Process, FindsOwnProcessIgnoringCaseButNotWithAFolder) {
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const qint64 pid = QCoreApplication::applicationPid();
    EXPECT_EQ(sys::FindProcessId(self), pid);
    EXPECT_EQ(sys::FindProcessId(self.toUpper()), pid);
    EXPECT_EQ(sys::FindProcessId(QStringLiteral("/usr/bin/") + self), 0);
    EXPECT_EQ(sys::FindProcessId(QStringLiteral("zt-no-such-process.exe")), 0);
    EXPECT_EQ(sys::FindProcessId(QString()), 0);
    EXPECT_TRUE(sys::runningProcessNames().contains(self));
}

TEST(Shell, RecorderCatchesTargets) {
    QString last;
    sys::setShellRecorder(&last);
    EXPECT_TRUE(sys::openInDefaultProgram(QStringLiteral("https://example.invalid/help")));
    EXPECT_EQ(last, QStringLiteral("https://example.invalid/help"));
    EXPECT_FALSE(sys::openInDefaultProgram(QStringLiteral("  ")));
    sys::setShellRecorder(nullptr);
}
