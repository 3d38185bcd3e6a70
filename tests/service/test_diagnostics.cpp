#include "service/diagnostics.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using zt::test::ScratchDir;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// pid order is numeric (30 < 200 < 1000, not as the folder names sort); a process without a
// command line is named by the kernel's short name; argv[0]'s folder is dropped; a process
// that ended before it was read and names that are no pid are left out.
TEST(Diagnostics, ProcessListFromAFakeProcTree) {
    ScratchDir proc;
    write(proc.file("200/cmdline"), QByteArray("/usr/bin/zeta\0--flag\0", 21));
    write(proc.file("30/cmdline"), QByteArray());
    write(proc.file("30/comm"), "kworker/0:1\n");
    write(proc.file("1000/cmdline"), QByteArray("alpha\0", 6));
    QDir().mkpath(proc.file("45"));          // gone: no files left
    write(proc.file("self/cmdline"), QByteArray("nope\0", 5));
    const service::NameList l = service::processList(proc.path());
    ASSERT_TRUE(l.ok()) << l.message.toStdString();
    EXPECT_EQ(l.names, (QStringList{"kworker/0:1", "zeta", "alpha"}));
    EXPECT_EQ(l.text, QStringLiteral("kworker/0:1\r\nzeta\r\nalpha\r\n"));

    const service::NameList missing = service::processList(proc.file("none"));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.message.contains(proc.file("none"))) << missing.message.toStdString();
    EXPECT_TRUE(missing.text.isEmpty());
}

TEST(Diagnostics, TheSystemsProcessListHoldsThisProgram) {
    const service::NameList l = service::processList();
    ASSERT_TRUE(l.ok());
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(l.names.contains(self)) << self.toStdString();
}

// Installed programs from small status texts: the description's first line, else the
// package name; duplicates kept in the file's order; packages not installed left out; a file
// without any installed package or one that cannot be read is a failure naming the file.
TEST(Diagnostics, InstalledProgramsFromStatusTexts) {
    struct Case {
        const char* name;
        QByteArray status;
        QStringList names;   // empty: a failure
    };
    const QByteArray removed = "Package: gone\nStatus: deinstall ok config-files\nDescription: Gone tool\n\n";
    const std::vector<Case> cases = {
        {"no description", "Package: zlib1g\nStatus: install ok installed\n", {"zlib1g"}},
        {"two with one description",
         "Package: a\nStatus: install ok installed\nDescription: Same tool\n more text\n\n"
         "Package: b\nStatus: install ok installed\nDescription: Same tool\n",
         {"Same tool", "Same tool"}},
        {"one not installed", removed + "Package: kept\nStatus: install ok installed\nDescription: Kept tool\n", {"Kept tool"}},
        {"none installed", removed, {}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        write(dir.file("status"), c.status);
        const service::NameList l = service::installedProgramList(dir.file("status"));
        EXPECT_EQ(l.names, c.names) << c.name;
        EXPECT_EQ(l.ok(), !c.names.isEmpty()) << c.name;
        if (c.names.isEmpty()) EXPECT_TRUE(l.message.contains(dir.file("status"))) << c.name;
        else EXPECT_EQ(l.text, c.names.join("\r\n") + "\r\n") << c.name;
    }
    const service::NameList unreadable = service::installedProgramList(QStringLiteral("/nonexistent/status"));
    EXPECT_FALSE(unreadable.ok());
    EXPECT_TRUE(unreadable.message.contains(QStringLiteral("/nonexistent/status")));
}
