#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/shell.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <csignal>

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

// With the desktop's opener on the path, its verdict is the answer: an opener that finds no
// program for the target (no browser installed) fails the open, one that hands the target on
// or keeps running the program for it opens it. The opener gets the address, or a file's path.
TEST(Shell, TheDesktopOpenersVerdict) {
    zt::test::ScratchDir dir;
    const QString page = dir.file(QStringLiteral("index.html"));
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString seen = dir.file(QStringLiteral("seen.txt"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toUtf8() + ":" + path);
    struct Case {
        const char* name;
        QByteArray script;
        bool opens;
    };
    const Case cases[] = {
        {"no browser", "echo 'xdg-open: no method available for opening' >&2\nexit 3\n", false},
        {"handed on", "exit 0\n", true},
        {"runs the browser itself", "exec sleep 5\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile opener(dir.file(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        opener.write("#!/bin/sh\necho \"$1\" >> '" + seen.toUtf8() + "'\n" + c.script);
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::remove(seen);
        EXPECT_EQ(sys::openInDefaultProgram(QStringLiteral("https://example.invalid/help?a=1")), c.opens);
        EXPECT_EQ(sys::openInDefaultProgram(page), c.opens);
        QFile lines(seen);
        ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(lines.readAll()), QStringLiteral("https://example.invalid/help?a=1\n") + page + QStringLiteral("\n"));
    }
    // an opener slow to find no program: the answer is yes, the failure is told when it comes
    {
        QFile opener(dir.file(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        opener.write("#!/bin/sh\nsleep 4\nexit 3\n");
    }
    QString late;
    sys::setLateOpenFailureHandler([&late](const QString& target) { late = target; });
    EXPECT_TRUE(sys::openInDefaultProgram(QStringLiteral("https://example.invalid/slow")));
    for (int i = 0; i < 100 && late.isEmpty(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    EXPECT_EQ(late, QStringLiteral("https://example.invalid/slow"));
    sys::setLateOpenFailureHandler({});
    qputenv("PATH", path);
}

// Which link targets open at once, which ask first, which never open: a program is known by
// its name's ending or by its first bytes, whatever the link calls it.
TEST(Shell, LinkTargetsByKind) {
    zt::test::ScratchDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.file(name);
    };
    const QString elf = write(QStringLiteral("图片.jpg"), QByteArray("\x7f" "ELF\x02\x01\x01\x00", 8));
    const QString script = write(QStringLiteral("readme"), "#!/bin/sh\necho hi\n");
    const QString windows = write(QStringLiteral("发票.pdf"), "MZ\x90\x00");
    const QString picture = write(QStringLiteral("凭证.jpg"), "\xff\xd8\xff\xe0");
    QFile::setPermissions(picture, QFile::permissions(picture) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    using sys::LinkTarget;
    const struct {
        QString target;
        LinkTarget kind;
    } cases[] = {
        {QStringLiteral("https://example.com/a?b=1"), LinkTarget::Web},
        {QStringLiteral("HTTP://EXAMPLE.COM"), LinkTarget::Web},
        {QStringLiteral("mailto:kj@example.com"), LinkTarget::Web},
        {QStringLiteral("http:///nohost"), LinkTarget::Ask},
        {QStringLiteral("ftp://example.com/x"), LinkTarget::Ask},
        {QStringLiteral("javascript:alert(1)"), LinkTarget::Ask},
        {QStringLiteral("smb://server/share"), LinkTarget::Ask},
        {QUrl::fromLocalFile(picture).toString(), LinkTarget::Ask},   // executable bits alone make no program
        {picture, LinkTarget::Ask},
        {QUrl::fromLocalFile(dir.path()).toString(), LinkTarget::Ask},
        {QStringLiteral("file:///usr/bin/xterm"), LinkTarget::Executable},   // whether it is installed or not: by its bytes or absent
        {QUrl::fromLocalFile(elf).toString(), LinkTarget::Executable},
        {script, LinkTarget::Executable},
        {windows, LinkTarget::Executable},
        {QStringLiteral("附件/setup.exe"), LinkTarget::Executable},
        {QStringLiteral("C:\\Windows\\System32\\calc.EXE"), LinkTarget::Executable},
        {QStringLiteral("file:///C:/tools/run.bat"), LinkTarget::Executable},
        {QStringLiteral("/home/u/桌面/a.desktop"), LinkTarget::Executable},
    };
    QString last;
    sys::setShellRecorder(&last);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        if (c.target == QLatin1String("file:///usr/bin/xterm") && !QFileInfo::exists(QStringLiteral("/usr/bin/xterm"))) continue;
        EXPECT_EQ(sys::classifyLinkTarget(c.target), c.kind);
        last.clear();
        // a program never reaches the desktop, not even through the recorder
        EXPECT_EQ(sys::openInDefaultProgram(c.target), c.kind != LinkTarget::Executable);
        EXPECT_EQ(last.isEmpty(), c.kind == LinkTarget::Executable);
    }
    sys::setShellRecorder(nullptr);
}

// The child half of the scope test below: run by it with the names to look for.
TEST(Process, ChildReportsWhatItSees) {
    const QString names = qEnvironmentVariable("ZT_TEST_LOOK_FOR");
    if (names.isEmpty()) GTEST_SKIP() << "run by ToolsOfATestSeeItsStandInsOnly";
    if (!qEnvironmentVariableIsEmpty("ZT_TEST_ALL_PROCESSES")) sys::seeOwnProcessesOnly(false);
    QFile out(qEnvironmentVariable("ZT_TEST_SEEN_FILE"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (const QString& n : names.split(QLatin1Char(',')))
        out.write(QByteArray(sys::FindProcessId(n) != 0 ? "1" : "0"));
}

// A tool a test program runs inherits the test's scope: it sees the stand-in the test started
// and not one a stranger started (here a program left behind by a shell that has ended).
TEST(Process, ToolsOfATestSeeItsStandInsOnly) {
    zt::test::ScratchDir dir;
    const zt::test::FakeProcess own(QStringLiteral("zt-own-standin.exe"));
    ASSERT_TRUE(own.running());
    const QString stranger = dir.file(QStringLiteral("zt-stranger.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), stranger));
    QFile::setPermissions(stranger, QFile::permissions(stranger) | QFileDevice::ExeOwner);
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" 30 >/dev/null 2>&1 & echo $!"), stranger});
    ASSERT_TRUE(shell.waitForFinished(10000));
    const qint64 strangerPid = shell.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(strangerPid, 0);
    const auto seen = [&](bool inherit) {
        QProcess child;
        std::vector<std::pair<QString, QString>> variables = {
            {QStringLiteral("ZT_TEST_LOOK_FOR"), QStringLiteral("zt-own-standin.exe,zt-stranger.exe")},
            {QStringLiteral("ZT_TEST_SEEN_FILE"), dir.file(QStringLiteral("seen.txt"))}};
        if (!inherit) variables.emplace_back(QStringLiteral("ZT_TEST_ALL_PROCESSES"), QStringLiteral("1"));
        zt::test::startChildTest(child, QStringLiteral("Process.ChildReportsWhatItSees"), variables);
        child.waitForFinished(30000);
        QFile f(dir.file(QStringLiteral("seen.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    EXPECT_EQ(seen(true), QStringLiteral("10"));
    EXPECT_EQ(seen(false), QStringLiteral("11")); // without the scope every process counts
    ::kill(pid_t(strangerPid), SIGKILL);
    EXPECT_EQ(sys::FindProcessId(QStringLiteral("zt-stranger.exe")), 0);
}
