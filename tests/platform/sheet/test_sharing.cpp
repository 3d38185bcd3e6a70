// Two programs on one workbook file: a save never replaces a file another program saved over
// since it was read (checked again right before the rename), a file opened for editing is
// locked and a second opening for editing is refused with who holds it, a stale lock is taken
// over, a read-only workbook never saves over its file, and what killed programs leave
// (locks, work folders) goes at the next start while everything else stays.
#include "fixture.h"

#include "platform/sheet/filelock.h"
#include "platform/sheet/leftovers.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "tests/support/test_env.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sheet;

namespace {

QString a1(const QString& path) {
    Application reader;
    return reader.Open(path)->Sheets(1)->RangeA1(QStringLiteral("A1")).Text();
}

QStringList hidden(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral(".~*")}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A lock as a program of ours writes it.
void writeLock(const QString& file, const QString& host, qint64 pid, qint64 started) {
    QFile f(lockPathFor(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("zhangtao-lock 1\nuser=张三\nhost=" + host.toUtf8() + "\nprogram=zhangtao\npid=" + QByteArray::number(pid) +
            "\nstarted=" + QByteArray::number(started) + "\nsince=2024-05-06T07:08:09\n");
}

void setMtime(const QString& path, qint64 secs) {
    struct timeval times[2] = {{time_t(secs), 0}, {time_t(secs), 0}};
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0);
}

class Sharing : public ::testing::Test {
protected:
    zt::test::ScratchDir dir;
    Application one, two;   // two programs: each keeps its own workbook of the file
    QString file(const QString& name) const { return dir.file(name); }
    QString book(const QString& name, const QString& text) {
        Application maker;
        Workbook* wb = maker.Add();
        wb->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(text);
        wb->SaveAs(file(name));
        return file(name);
    }
};

} // namespace

// The loss two windows on one account set caused: the second save dropped the first's line.
// However the file changed after it was read, a save over it is refused and the file keeps
// what the other program saved; told to, the save overwrites it. Unchanged, it saves as ever.
TEST_F(Sharing, ASaveNeverReplacesAFileAnotherProgramSavedOverSinceItWasRead) {
    struct Case {
        const char* what;
        void (*change)(const QString& path, Application& other);
        bool gone;
        const char* kept;    // A1 of the file after the refused save
    };
    const Case cases[] = {
        {"saved over by another program", [](const QString& path, Application& other) {
             Workbook* wb = other.Open(path);
             wb->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("另一窗口的凭证"));
             wb->Save();
         }, false, "另一窗口的凭证"},
        {"rewritten in place, same size and time", [](const QString& path, Application&) {
             // one byte of a part's checksum in the zip's directory changed, nothing else
             struct stat before;
             ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray bytes = f.readAll();
             const qsizetype dir = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));
             ASSERT_GT(dir, 0);
             bytes[dir + 16] = char(bytes[dir + 16] ^ 0x5a);
             f.seek(0);
             f.write(bytes);
             f.close();
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
         }, false, nullptr},
        {"moved away", [](const QString& path, Application&) { QFile::rename(path, path + QStringLiteral(".moved")); }, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = book(QStringLiteral("账套.xlsx"), QStringLiteral("原有"));
        Workbook* mine = one.Open(path);
        Application other;
        c.change(path, other);
        mine->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("本窗口的凭证"));
        EXPECT_TRUE(mine->changedOnDisk());
        try {
            mine->Save();
            ADD_FAILURE() << "saved over a changed file";
        } catch (const FileChangedError& e) {
            EXPECT_EQ(e.gone(), c.gone);
        }
        EXPECT_FALSE(mine->Saved());
        if (c.kept) { EXPECT_EQ(a1(path), QString::fromUtf8(c.kept)); }
        EXPECT_EQ(QFileInfo::exists(path), !c.gone);
        mine->Save(IfChanged::Overwrite);
        EXPECT_EQ(a1(path), QStringLiteral("本窗口的凭证"));
        EXPECT_FALSE(mine->changedOnDisk());
        mine->Close();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".moved"));
    }
    // unchanged: saved twice over itself, and once more after another program only read it
    const QString path = book(QStringLiteral("账套.xlsx"), QStringLiteral("原有"));
    Workbook* mine = one.Open(path);
    mine->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("一"));
    mine->Save();
    mine->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("二"));
    mine->Save();
    EXPECT_EQ(a1(path), QStringLiteral("二"));
    EXPECT_TRUE(hidden(dir.path()).isEmpty()) << hidden(dir.path()).join(' ').toStdString();
}

// The other program's save lands between the first look and the rename (here while the
// backup before the save runs): the rename is not made, the temporary goes, and the file is
// the other program's.
TEST_F(Sharing, TheFileIsLookedAtAgainRightBeforeTheRename) {
    const QString path = book(QStringLiteral("账套.xlsx"), QStringLiteral("原有"));
    Workbook* mine = one.Open(path);
    mine->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("本窗口"));
    one.onBeforeSave = [&](Workbook&, const QString&) {
        Workbook* theirs = two.Open(path);
        theirs->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("另一窗口"));
        theirs->Save();
    };
    EXPECT_THROW(mine->Save(), FileChangedError);
    EXPECT_EQ(a1(path), QStringLiteral("另一窗口"));
    EXPECT_TRUE(hidden(dir.path()).isEmpty()) << hidden(dir.path()).join(' ').toStdString();
}

// A file opened for editing is locked: a second opening for editing (another program; here a
// second application, which keeps its own lock) is refused naming who holds it, read-only is
// not; the lock is a hidden file beside the set and goes when the workbook closes.
TEST_F(Sharing, ASecondOpeningForEditingIsRefusedWithWhoHoldsTheFile) {
    const QString path = book(QStringLiteral("账套.xlsx"), QStringLiteral("原有"));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    Workbook* mine = one.Open(path, OpenMode::Locked);
    EXPECT_TRUE(mine->holdsLock());
    EXPECT_EQ(hidden(dir.path()), QStringList{QStringLiteral(".~账套.xlsx.lock")});
    try {
        two.Open(path, OpenMode::Locked);
        ADD_FAILURE() << "opened a held file for editing";
    } catch (const FileInUseError& e) {
        EXPECT_EQ(e.owner().pid, ::getpid());
        EXPECT_EQ(e.owner().host, QSysInfo::machineHostName());
        EXPECT_FALSE(e.owner().user.isEmpty());
        EXPECT_GE(e.owner().since.toSecsSinceEpoch(), before - 1);
        EXPECT_TRUE(e.message().contains(QStringLiteral("账套.xlsx"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("本机"))) << e.message().toStdString();
    }
    EXPECT_EQ(two.WorkbooksCount(), 0);
    Workbook* looking = two.Open(path, OpenMode::ReadOnly);
    EXPECT_TRUE(looking->ReadOnly());
    EXPECT_FALSE(looking->holdsLock());
    ASSERT_TRUE(lockHolder(path).has_value());
    mine->Close();
    EXPECT_TRUE(hidden(dir.path()).isEmpty());
    EXPECT_FALSE(lockHolder(path).has_value());
    looking->Close();
    EXPECT_TRUE(two.Open(path, OpenMode::Locked)->holdsLock());
}

// A lock whose process is gone is taken over without a word; one of a living process, of
// another machine (whose processes cannot be looked at) or of a process that started after
// its number was written holds; a file of that name that is not ours is left alone.
TEST_F(Sharing, StaleLocksAreTakenOverLivingOnesHold) {
    const pid_t dead = sheettest::deadPid();
    ASSERT_GT(dead, 0);
    // killed, its parent not having reaped it yet
    const pid_t unreaped = ::fork();
    if (unreaped == 0) ::_exit(0);
    ASSERT_GT(unreaped, 0);
    ::usleep(200000);
    const QString here = QSysInfo::machineHostName();
    struct Case {
        const char* what;
        std::function<void(const QString& file)> plant;
        bool held;
    };
    const Case cases[] = {
        {"process gone", [&](const QString& f) { writeLock(f, here, dead, 1); }, false},
        {"process killed, not yet reaped", [&](const QString& f) { writeLock(f, here, unreaped, 0); }, false},
        {"number given to a newer process", [&](const QString& f) { writeLock(f, here, 1, 1000); }, false},
        {"cut short before its lines", [&](const QString& f) { QFile l(lockPathFor(f)); ASSERT_TRUE(l.open(QIODevice::WriteOnly)); }, false},
        {"another machine's", [&](const QString& f) { writeLock(f, QStringLiteral("别的电脑"), 1, 1); }, true},
        {"a living process", [&](const QString& f) { writeLock(f, here, ::getppid(), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = book(QStringLiteral("账套.xlsx"), QStringLiteral("原有"));
        c.plant(path);
        Application app;
        if (c.held) {
            EXPECT_THROW(app.Open(path, OpenMode::Locked), FileInUseError);
            EXPECT_TRUE(lockHolder(path).has_value());
        } else {
            Workbook* wb = app.Open(path, OpenMode::Locked);
            EXPECT_TRUE(wb->holdsLock());
            ASSERT_TRUE(lockHolder(path).has_value());
            EXPECT_EQ(lockHolder(path)->pid, ::getpid());
            wb->Close();
            EXPECT_FALSE(QFile::exists(lockPathFor(path)));
        }
        QFile::remove(lockPathFor(path));
    }
    // not a lock of ours: opened without one, the file untouched
    const QString path = book(QStringLiteral("账套.xlsx"), QStringLiteral("原有"));
    {
        QFile f(lockPathFor(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("用户自己的文件");
    }
    Application app;
    EXPECT_FALSE(app.Open(path, OpenMode::Locked)->holdsLock());
    app.Workbooks(1)->Close();
    QFile f(lockPathFor(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("用户自己的文件"));
    int status = 0;
    ::waitpid(unreaped, &status, 0);
}

// Read-only: no save over its file, whatever way it is asked; a save as another file makes
// it that file's workbook, locked. A save as a file another program holds is refused.
TEST_F(Sharing, AReadOnlyWorkbookNeverSavesOverItsFileAndTheLockFollowsASaveAs) {
    const QString path = book(QStringLiteral("账套.xlsx"), QStringLiteral("原有"));
    const QString held = book(QStringLiteral("别人的.xlsx"), QStringLiteral("别人的"));
    Workbook* theirs = two.Open(held, OpenMode::Locked);
    Workbook* wb = one.Open(path, OpenMode::ReadOnly);
    wb->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("改动"));
    EXPECT_THROW(wb->Save(), ReadOnlyError);
    EXPECT_THROW(wb->Save(IfChanged::Overwrite), ReadOnlyError);
    EXPECT_THROW(wb->SaveAs(path), ReadOnlyError);
    EXPECT_THROW(wb->SaveAs(held), FileInUseError);
    EXPECT_EQ(a1(path), QStringLiteral("原有"));
    EXPECT_EQ(a1(held), QStringLiteral("别人的"));
    const QString copy = file(QStringLiteral("账套 - 副本.xlsx"));
    wb->SaveAs(copy);
    EXPECT_FALSE(wb->ReadOnly());
    EXPECT_TRUE(wb->holdsLock());
    EXPECT_TRUE(lockHolder(copy).has_value());
    wb->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("再改"));
    wb->Save();
    EXPECT_EQ(a1(copy), QStringLiteral("再改"));
    EXPECT_EQ(a1(path), QStringLiteral("原有"));
    // a locked workbook saved as another file lets go of the old lock
    Workbook* moved = one.Open(path, OpenMode::Locked);
    moved->SaveAs(file(QStringLiteral("新名.xlsx")));
    EXPECT_FALSE(lockHolder(path).has_value());
    EXPECT_TRUE(lockHolder(file(QStringLiteral("新名.xlsx"))).has_value());
    theirs->Close();
}

// A command's workbook (opened plainly, or made new) never writes over a workbook another
// program has open for editing either, in its own place or as another file; once the other
// lets go, the same save goes through.
TEST_F(Sharing, ACommandsWorkbookNeverWritesOverAHeldFile) {
    const QString path = book(QStringLiteral("账套.xlsx"), QStringLiteral("原有"));
    Workbook* theirs = two.Open(path, OpenMode::Locked);
    Workbook* command = one.Open(path, OpenMode::Plain);
    command->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("命令改的"));
    EXPECT_THROW(command->Save(), FileInUseError);
    Workbook* made = one.Add();
    made->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("新的"));
    try {
        made->SaveAs(path);
        ADD_FAILURE() << "a new workbook was written over a held file";
    } catch (const FileInUseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("账套.xlsx"))) << e.message().toStdString();
    }
    EXPECT_EQ(a1(path), QStringLiteral("原有"));
    made->SaveAs(file(QStringLiteral("另存.xlsx")));
    EXPECT_EQ(a1(file(QStringLiteral("另存.xlsx"))), QStringLiteral("新的"));
    theirs->Close();
    command->Save();
    EXPECT_EQ(a1(path), QStringLiteral("命令改的"));
}

// A workbook opened as a new file (a template fetched under a work name): nothing is written
// at its name until it is saved, the source is only read, and a file that appeared at its name
// meanwhile is not replaced unasked.
TEST_F(Sharing, AWorkbookOpenedAsANewFileWritesOnlyWhenSaved) {
    const QString source = book(QStringLiteral("模板.xlsx"), QStringLiteral("模板"));
    const QString target = file(QStringLiteral("新账套.xlsx"));
    Workbook* wb = one.OpenAs(source, target);
    EXPECT_EQ(wb->FullName(), target);
    EXPECT_TRUE(wb->Saved());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(wb->changedOnDisk());
    wb->Sheets(1)->RangeA1(QStringLiteral("A1")).setValue(QStringLiteral("填好"));
    book(QStringLiteral("新账套.xlsx"), QStringLiteral("别人抢先"));
    EXPECT_THROW(wb->Save(), FileChangedError);
    EXPECT_EQ(a1(target), QStringLiteral("别人抢先"));
    QFile::remove(target);
    wb->Save();
    EXPECT_EQ(a1(target), QStringLiteral("填好"));
    EXPECT_EQ(a1(source), QStringLiteral("模板"));
}

// At the start of a program, the locks and work folders of processes that are gone go (a work
// folder with what it held); a living process's, one written since the start, another user's
// names and anything not ours stay.
TEST_F(Sharing, LocksAndWorkFoldersOfDeadProcessesGoAtTheNextStart) {
    const pid_t dead = sheettest::deadPid();
    ASSERT_GT(dead, 0);
    const QString here = QSysInfo::machineHostName();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    auto workFolder = [&](const QString& name, qint64 mtime) {
        EXPECT_TRUE(QDir(dir.path()).mkpath(name + QStringLiteral("/sub")));
        QFile f(file(name + QStringLiteral("/sub/模板.xlsm")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        setMtime(file(name), mtime);
        return name;
    };
    const QString staleLock = book(QStringLiteral("甲.xlsx"), QStringLiteral("甲"));
    writeLock(staleLock, here, dead, 1);
    setMtime(lockPathFor(staleLock), now - 60);
    const QString livingLock = book(QStringLiteral("乙.xlsx"), QStringLiteral("乙"));
    writeLock(livingLock, here, ::getpid(), 0);
    setMtime(lockPathFor(livingLock), now - 60);
    const QStringList gone{workFolder(QStringLiteral(".~work.%1.abcdefghijkl").arg(dead), now - 60), QFileInfo(lockPathFor(staleLock)).fileName()};
    const QStringList kept{workFolder(QStringLiteral(".~work.%1.bcdefghijklm").arg(::getpid()), now - 1),   // a living command's
                           workFolder(QStringLiteral(".~work.%1.cdefghijklmn").arg(dead), now + 3600),   // since the start
                           workFolder(QStringLiteral(".~work.%1.tmp").arg(dead), now - 60),
                           workFolder(QStringLiteral("~work.%1.defghijklmno").arg(dead), now - 60),
                           QFileInfo(lockPathFor(livingLock)).fileName()};
    ::sleep(2);
    const pid_t program = ::fork();
    if (program == 0) {
        removeLeftoversBeside({file(QStringLiteral("甲.xlsx"))});
        ::_exit(0);
    }
    ASSERT_GT(program, 0);
    int status = 0;
    ::waitpid(program, &status, 0);
    for (const QString& n : gone) EXPECT_FALSE(QFileInfo::exists(file(n))) << n.toStdString();
    for (const QString& n : kept) EXPECT_TRUE(QFileInfo::exists(file(n))) << n.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file(kept[0] + QStringLiteral("/sub/模板.xlsm"))));
}

// The start the clean-up compares with is the start to the moment: leftovers of a dead process
// written a tenth of a second before the program started go (each kind), one written after
// its start stays.
TEST_F(Sharing, LeftoversWrittenJustBeforeTheStartGoThoseWrittenAfterItStay) {
    const pid_t dead = sheettest::deadPid();
    ASSERT_GT(dead, 0);
    const QString here = QSysInfo::machineHostName();
    auto workFolder = [&](const QString& random) {
        const QString name = QStringLiteral(".~work.%1.%2").arg(dead).arg(random);
        EXPECT_TRUE(QDir(dir.path()).mkdir(name));
        return name;
    };
    const QString held = book(QStringLiteral("甲.xlsx"), QStringLiteral("甲"));
    writeLock(held, here, dead, 1);
    const QString temporary = QStringLiteral(".~甲.xlsx.%1.abcdefghijkl.tmp").arg(dead);
    QFile t(file(temporary));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.close();
    const QStringList gone{workFolder(QStringLiteral("abcdefghijkl")), QFileInfo(lockPathFor(held)).fileName(), temporary};
    ::usleep(100000);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t program = ::fork();
    if (program == 0) {
        char c = 0;
        (void)!::read(go[0], &c, 1);
        removeLeftoversBeside({file(QStringLiteral("甲.xlsx"))});
        ::_exit(0);
    }
    ASSERT_GT(program, 0);
    ::usleep(100000);
    const QString since = workFolder(QStringLiteral("bcdefghijklm"));
    (void)!::write(go[1], "x", 1);
    int status = 0;
    ::waitpid(program, &status, 0);
    ::close(go[0]);
    ::close(go[1]);
    for (const QString& n : gone) EXPECT_FALSE(QFileInfo::exists(file(n))) << n.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file(since)));
}

// A command's work folder: hidden in its parent, gone with all it holds when the command ends.
TEST_F(Sharing, AWorkFolderGoesWithWhatItHolds) {
    QString path;
    {
        const WorkFolder work(dir.path());
        ASSERT_TRUE(work.isValid());
        path = work.path();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral(".~work.%1.").arg(::getpid())));
        QFile f(work.filePath(QStringLiteral("模板.xlsm")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(WorkFolder(file(QStringLiteral("没有的文件夹"))).isValid());
}
