#include "fuzz/walheader.h"
#include "platform/db/db.h"
#include "platform/db/leftovers.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include <sqlite3.h>
#include <poll.h>
#include <signal.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using db::ColumnDef;
using db::ColumnType;
using db::Connection;
using db::Recordset;
using db::Variant;

namespace {

// A small table with one column of every kind, two of them required.
std::vector<db::TableDef> sampleSchema() {
    return {{QStringLiteral("样表"),
             {{QStringLiteral("日期"), ColumnType::Date, 0, true},
              {QStringLiteral("代码"), ColumnType::Text, 10, true},
              {QStringLiteral("名称"), ColumnType::Text, 0, false},
              {QStringLiteral("金额"), ColumnType::Double, 0, false},
              {QStringLiteral("年"), ColumnType::Long, 0, false}}}};
}

struct DbFixture : ::testing::Test {
    zt::test::ScratchDir dir;
    QString path = dir.file(QStringLiteral("样本.mdb"));
    void SetUp() override {
        auto c = Connection::create(path);
        c->createTables(sampleSchema());
    }
    // Adds one row through a table recordset.
    void addRow(Connection& c, const QString& date, const QString& code, const Variant& name, const Variant& amount,
                const Variant& year) {
        Recordset rs = Recordset::table(c, QStringLiteral("样表"));
        rs.AddNew();
        rs.SetField(0, Variant(date));
        rs.SetField(1, Variant(code));
        rs.SetField(2, name);
        rs.SetField(3, amount);
        rs.SetField(4, year);
        rs.Update();
    }
    // Reading, writing and reading only, each refused with `said`.
    void expectEveryUseRefused(const QString& file, const QString& said) {
        for (const std::function<void()>& use : std::vector<std::function<void()>>{
                 [&] { Connection conn(file); conn.scalar("SELECT count(*) FROM 样表"); },
                 [&] { Connection conn(file, {}, db::PageCheck::Background); addRow(conn, "2025-01-03", "N", Variant(), Variant(), Variant()); },
                 [&] { Connection::openReadOnly(file); }}) {
            try {
                use();
                ADD_FAILURE() << "used";
            } catch (const db::Error& e) {
                EXPECT_EQ(e.message(), said);
            }
        }
    }
};

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a file with the engine directly, the way another program would.
void rawSql(const QString& path, const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(h);
}

const char* const kSampleTableSql =
    "CREATE TABLE 样表 (日期 DATETIME NOT NULL, 代码 TEXT(10) NOT NULL, 名称 TEXT, 金额 DOUBLE, 年 LONG);";

db::Requirements sampleRequirements() {
    db::Requirements r;
    r.tables = sampleSchema();
    return r;
}

// The end of every refusal of a damaged file: the program makes no backup of a database set, so
// the backup is the user's own copy, and without one the files to keep and what is left.
QString withoutBackup(const QString& file) {
    return QStringLiteral("本程序不备份数据库账套，备份是您自己复制保存的账套文件；没有备份时，请先把文件夹中名称以“%1”开头的文件复制一份留存，"
                          "再找找以前复制到别处（其他文件夹、U 盘、邮件附件等）的账套文件；都没有时，只能请懂数据库的技术人员从留存的副本中抢救数据，"
                          "或按纸质凭证重新录入。")
        .arg(file);
}
QString restoreAdvice(const QString& file) { return QStringLiteral("请用备份的账套文件恢复。") + withoutBackup(file); }

// SQLite's own English text never reaches the user.
bool hasEngineText(const QString& message) {
    static const QRegularExpression english(QStringLiteral("[a-z]{3,}"));
    return english.match(message).hasMatch();
}

// The first column of a query, as a number, by the engine alone.
int rawScalarCount(const QString& path, const char* sql) {
    sqlite3* h = nullptr;
    int n = -1;
    if (sqlite3_open(QFile::encodeName(path).constData(), &h) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return n;
}

// Files in a folder, hidden ones included.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Collects what the layer logs while alive.
struct LogCapture {
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous;
    LogCapture() {
        lines().clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines() << m; });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
};

} // namespace

TEST(DbTypes, DeclaredTypesRoundTrip) {
    const std::vector<ColumnDef> cases = {{"a", ColumnType::Date, 0, true},
                                          {"b", ColumnType::Text, 40, false},
                                          {"c", ColumnType::Text, 0, false},
                                          {"d", ColumnType::Double, 0, false},
                                          {"e", ColumnType::Long, 0, true}};
    for (const ColumnDef& c : cases) {
        const ColumnDef back = db::columnFromDeclared(c.name, db::declaredType(c), c.required);
        EXPECT_EQ(back.type, c.type) << c.name.toStdString();
        EXPECT_EQ(back.size, c.size) << c.name.toStdString();
        EXPECT_EQ(back.required, c.required);
    }
}

TEST(DbTypes, StoredDateFormOfWholeDays) {
    const std::pair<vb::DateValue, const char*> cases[] = {
        {vb::DateSerial(100, 1, 1), "0100-01-01"},
        {vb::DateSerial(999, 12, 31), "0999-12-31"},
        {vb::DateSerial(1899, 12, 30), "1899-12-30"},
        {vb::DateSerial(1899, 12, 29), "1899-12-29"},
        {vb::DateSerial(2024, 2, 29), "2024-02-29"},
        {vb::DateSerial(9999, 12, 31), "9999-12-31"},
    };
    for (const auto& [date, text] : cases) EXPECT_EQ(db::dateToText(date), QString::fromLatin1(text)) << text;
}

TEST(DbTypes, StoredDateFormSortsAndRoundTrips) {
    const vb::DateValue d1 = vb::DateSerial(2024, 3, 3);
    const vb::DateValue d2 = vb::DateSerial(2024, 11, 20) + 0.5;
    EXPECT_EQ(db::dateToText(d1), QStringLiteral("2024-03-03"));
    EXPECT_EQ(db::dateToText(d2), QStringLiteral("2024-11-20 12:00:00"));
    EXPECT_LT(db::dateToText(d1), db::dateToText(d2));
    EXPECT_LT(db::dateToText(vb::DateSerial(2024, 3, 3) + 0.25), db::dateToText(vb::DateSerial(2024, 3, 4)));
    vb::DateValue back = 0;
    ASSERT_TRUE(db::textToDate(QStringLiteral("2024-11-20 12:00:00"), &back));
    EXPECT_DOUBLE_EQ(back, d2);
    EXPECT_FALSE(db::textToDate(QStringLiteral("2024-3-3"), &back));   // not the stored form
    EXPECT_FALSE(db::textToDate(QStringLiteral("2024-02-30"), &back));
}

TEST(DbTypes, CoercionLikeJet) {
    const ColumnDef longCol{"年", ColumnType::Long, 0, true};
    const ColumnDef dblCol{"金额", ColumnType::Double, 0, false};
    const ColumnDef dateCol{"日期", ColumnType::Date, 0, true};
    const ColumnDef textCol{"代码", ColumnType::Text, 6, true};

    EXPECT_EQ(db::coerce(longCol, Variant("2024")), Variant(2024));
    EXPECT_EQ(db::coerce(longCol, Variant(" 12 ")), Variant(12));
    EXPECT_EQ(db::coerce(longCol, Variant(2.5)), Variant(2));          // half to even
    EXPECT_TRUE(db::coerce(longCol, Variant("")).isNull());
    EXPECT_THROW(db::coerce(longCol, Variant("12ab")), db::Error);
    EXPECT_THROW(db::coerce(longCol, Variant(3e10)), db::Error);      // beyond 32 bits
    EXPECT_EQ(db::coerce(dblCol, Variant("1,000.5")), Variant(1000.5));
    EXPECT_THROW(db::coerce(dblCol, Variant("abc")), db::Error);
    EXPECT_EQ(db::coerce(dateCol, Variant("2024-3-3")), Variant::date(vb::DateSerial(2024, 3, 3)));
    EXPECT_THROW(db::coerce(dateCol, Variant("明天")), db::Error);
    // Codes stay text: leading zeros and 16+ digits survive.
    EXPECT_EQ(db::coerce(textCol, Variant("000123")), Variant("000123"));
    EXPECT_EQ(db::coerce(textCol, Variant(1001)), Variant("1001"));
    EXPECT_THROW(db::coerce(textCol, Variant("1234567")), db::Error);   // longer than 6
    EXPECT_TRUE(db::coerce(textCol, Variant::null()).isNull());
    EXPECT_EQ(db::coerce(textCol, Variant("")), Variant(""));          // empty text is not Null
    try {
        db::coerce(longCol, Variant("x1"));
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("年")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("x1")));
    }
}

TEST(DbFiles, RefusesJetAndForeignFilesWithoutWriting) {
    zt::test::ScratchDir dir;
    const QString jet = dir.file(QStringLiteral("旧账套.mdb"));
    QByteArray header(2048, '\0');
    header.replace(4, 15, "Standard Jet DB");
    writeBytes(jet, header);
    const QString ace = dir.file(QStringLiteral("ace.mdb"));
    QByteArray aceHeader = header;
    aceHeader.replace(4, 15, "Standard ACE DB");
    writeBytes(ace, aceHeader);
    const QString text = dir.file(QStringLiteral("文本.mdb"));
    writeBytes(text, "hello, this is not a database");
    const QString empty = dir.file(QStringLiteral("空.mdb"));
    writeBytes(empty, QByteArray());

    struct Case {
        QString path;
        db::FileKind kind;
        QString needle;
    };
    const Case cases[] = {{jet, db::FileKind::Jet, QStringLiteral("Access")},
                          {ace, db::FileKind::Jet, QStringLiteral("Access")},
                          {text, db::FileKind::Other, QStringLiteral("不是")},
                          {empty, db::FileKind::Other, QStringLiteral("不是")},
                          {dir.file(QStringLiteral("无.mdb")), db::FileKind::Missing, QStringLiteral("不存在")}};
    for (const Case& c : cases) {
        EXPECT_EQ(db::fileKind(c.path), c.kind) << c.path.toStdString();
        const QByteArray before = QFileInfo::exists(c.path) ? [&] {
            QFile f(c.path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }() : QByteArray();
        try {
            Connection conn(c.path);
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(c.needle)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QFileInfo(c.path).fileName()));
        }
        if (QFileInfo::exists(c.path)) {
            QFile f(c.path);
            f.open(QIODevice::ReadOnly);
            EXPECT_EQ(f.readAll(), before);
        }
        EXPECT_FALSE(QFileInfo::exists(c.path + "-wal"));
    }
}

// Foreign and damaged SQLite files: each is refused with a Chinese message naming the file,
// and nothing is written (bytes the same, no companion files).
TEST(DbFiles, RefusesForeignSqliteFilesWithoutWriting) {
    zt::test::ScratchDir dir;
    struct Case {
        const char* name;
        const char* sql;            // run on a fresh file; empty: bytes given below
        QByteArray bytes;
        QString needle;
    };
    QByteArray damaged("SQLite format 3\0", 16);
    damaged.append(QByteArray(4080, '\x5a'));
    const Case cases[] = {
        {"他表.mdb", "CREATE TABLE x(a, b); INSERT INTO x VALUES (1, 'q');", {}, QStringLiteral("缺少数据表“样表”")},
        {"他表wal.mdb", "PRAGMA journal_mode=WAL; CREATE TABLE x(a); INSERT INTO x VALUES (1);", {}, QStringLiteral("缺少数据表“样表”")},
        {"视图.mdb",
         "CREATE VIEW 样表 AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) "
         "SELECT x AS 日期, x AS 代码, x AS 名称, x AS 金额, x AS 年 FROM r;",
         {}, QStringLiteral("视图")},
        {"缺列.mdb", "CREATE TABLE 样表 (日期 DATETIME, 代码 TEXT(10), 名称 TEXT, 金额 DOUBLE);", {}, QStringLiteral("缺少列“年”")},
        {"类型.mdb", "CREATE TABLE 样表 (日期 DATETIME, 代码 TEXT(10), 名称 TEXT, 金额 DOUBLE, 年 TEXT);", {},
         QStringLiteral("列“年”的类型是文本，应为整数")},
        {"损坏.mdb", "", damaged, QStringLiteral("损坏")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromUtf8(c.name));
        if (*c.sql) rawSql(path, c.sql);
        else writeBytes(path, c.bytes);
        const QStringList filesBefore = filesIn(dir.path());
        const QByteArray before = readBytes(path);
        try {
            Connection conn(path, sampleRequirements());
            ADD_FAILURE() << "opened";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(c.needle)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QFileInfo(path).fileName())) << e.message().toStdString();
            EXPECT_FALSE(hasEngineText(QString(e.message()).remove(QFileInfo(path).fileName()))) << e.message().toStdString();
        }
        EXPECT_EQ(db::Connection::check(path, sampleRequirements()).isEmpty(), false);
        EXPECT_EQ(readBytes(path), before);
        EXPECT_EQ(filesIn(dir.path()), filesBefore);
    }
    // A file with what is required, even one in rollback mode, is opened and made WAL.
    const QString ours = dir.file("合格.mdb");
    rawSql(ours, kSampleTableSql);
    EXPECT_TRUE(db::Connection::check(ours, sampleRequirements()).isEmpty());
    {
        Connection conn(ours, sampleRequirements());
        EXPECT_EQ(conn.scalar("PRAGMA journal_mode"), Variant("wal"));
    }
}

// A check that never ends is stopped at the time limit and the file refused.
TEST(DbFiles, ChecksAreBoundedInTime) {
    zt::test::ScratchDir dir;
    const QString path = dir.file("无尽.mdb");
    rawSql(path, kSampleTableSql);
    const QByteArray before = readBytes(path);
    db::Requirements r = sampleRequirements();
    r.timeLimitMs = 200;
    r.check = [](Connection& c) {
        c.scalar("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT count(*) FROM r");
    };
    try {
        Connection conn(path, r);
        ADD_FAILURE() << "opened";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("超过 0.2 秒"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("无尽.mdb")));
    }
    EXPECT_EQ(readBytes(path), before);
    // The check runs read-only: a check that writes is refused by the engine.
    r.timeLimitMs = 5000;
    r.check = [](Connection& c) {
        EXPECT_TRUE(c.readOnly());
        c.execute("DELETE FROM 样表");
    };
    EXPECT_THROW(Connection(path, r), db::Error);
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(DbFixture, EngineTextGoesToTheLogOnly) {
    Connection c(path);
    LogCapture log;
    try {
        c.execute("INSERT INTO 样表 (名称) VALUES ('x')");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据不符合表的要求。"));
    }
    ASSERT_FALSE(LogCapture::lines().isEmpty());
    EXPECT_TRUE(LogCapture::lines().last().contains(QStringLiteral("NOT NULL constraint failed"))) << LogCapture::lines().last().toStdString();
}

// Building a file: the name appears only when the file is complete; a name that exists in
// any form, or that the file system would not store as typed, is refused without a trace.
TEST(DbBuild, AllOrNothingUnderItsOwnName) {
    zt::test::ScratchDir dir;
    const QString path = dir.file("新.mdb");
    db::Connection::build(path, [&](Connection& c) {
        EXPECT_FALSE(QFileInfo::exists(path));
        const QStringList files = filesIn(dir.path());
        ASSERT_FALSE(files.isEmpty());
        EXPECT_TRUE(db::Connection::isBuildTemporary(files.first())) << files.first().toStdString();
        EXPECT_FALSE(files.first().endsWith(QStringLiteral(".mdb")));
        c.createTables(sampleSchema());
        c.execute("INSERT INTO 样表 (日期, 代码) VALUES ('2024-01-01', 'a')");
        // a rollback while the file is filled still takes back what it should
        db::Transaction tx(c);
        c.execute("INSERT INTO 样表 (日期, 代码) VALUES ('2024-01-02', 'b')");
    });
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("新.mdb")});
    // a WAL file as it comes, before any connection would switch it (header bytes 18 and 19)
    const QByteArray header = readBytes(path).left(20);
    ASSERT_EQ(header.size(), 20);
    EXPECT_EQ(int(header[18]), 2);
    EXPECT_EQ(int(header[19]), 2);
    {
        Connection c(path, sampleRequirements());
        EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表").number(), 1);
        EXPECT_EQ(c.scalar("PRAGMA journal_mode"), Variant("wal"));
    }

    const QString failed = dir.file("失败.mdb");
    EXPECT_THROW(db::Connection::build(failed,
                                       [](Connection& c) {
                                           c.createTables(sampleSchema());
                                           throw db::Error("中断");
                                       }),
                 db::Error);
    EXPECT_FALSE(QFileInfo::exists(failed));
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("新.mdb")});

    // a transaction left open would lose its rows when the connection closes
    const QString open = dir.file("未完.mdb");
    EXPECT_THROW(db::Connection::build(open,
                                       [](Connection& c) {
                                           c.createTables(sampleSchema());
                                           c.execute("BEGIN");
                                           c.execute("INSERT INTO 样表 (日期, 代码) VALUES ('2024-01-01', 'a')");
                                       }),
                 db::Error);
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("新.mdb")});
}

// A folder made read-only while a file is built in it: nothing takes the name, and the
// temporary the folder no longer lets go is emptied and named in the failure, never passed
// over as gone; the next build there, once it can be written, removes it.
TEST(DbBuild, ATemporaryTheFolderKeepsIsEmptiedAndNamed) {
    zt::test::ScratchDir dir;
    const QString folder = zt::test::unprivilegedFolder(dir, QStringLiteral("账套"));
    ASSERT_FALSE(folder.isEmpty());
    const QString path = folder + QStringLiteral("/新.mdb");
    const std::optional<QByteArray> said = zt::test::asUnprivileged([&] {
        try {
            db::Connection::build(path, [&](Connection& c) {
                c.createTables(sampleSchema());
                db::Transaction tx(c);
                for (int i = 0; i < 2000; ++i)
                    c.execute("INSERT INTO 样表 (日期, 代码, 名称) VALUES ('2024-01-01', ?, ?)", {Variant(QString::number(i)), Variant(QString(100, u'账'))});
                tx.commit();
                if (::chmod(QFile::encodeName(folder).constData(), 0555) != 0) throw db::Error(QStringLiteral("chmod"));
            });
            return QByteArray("built");
        } catch (const db::LeftBehindError& e) {
            return ("left\n" + e.leftover() + "\n" + e.message()).toUtf8();
        } catch (const db::Error& e) {
            return ("failed\n" + e.message()).toUtf8();
        }
    });
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!said) GTEST_SKIP() << "no user the folder's permissions bind";
    const QStringList parts = QString::fromUtf8(*said).split(QLatin1Char('\n'));
    ASSERT_EQ(parts.size(), 3) << said->toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("left"));
    const QString leftover = parts[1];
    EXPECT_TRUE(parts[2].contains(QStringLiteral("文件夹不能写入"))) << parts[2].toStdString();
    EXPECT_TRUE(parts[2].contains(QStringLiteral("临时文件“%1”未能删除").arg(leftover))) << parts[2].toStdString();
    EXPECT_EQ(filesIn(folder), QStringList{QFileInfo(leftover).fileName()});
    EXPECT_EQ(QFileInfo(leftover).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    db::Connection::build(folder + QStringLiteral("/再.mdb"), {});
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("再.mdb")});
}

// A temporary that can be neither removed nor emptied (made immutable meanwhile) is named
// without saying it was emptied.
TEST(DbBuild, ATemporaryThatCannotBeEmptiedIsNotSaidEmptied) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("新.mdb"));
    QString temporary;
    const auto setImmutable = [](const QString& file, bool on) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    };
    bool immutable = false;
    QString said;
    try {
        db::Connection::build(path, [&](Connection& c) {
            c.createTables(sampleSchema());
            temporary = c.path();
            immutable = setImmutable(temporary, true);
            if (!immutable) throw db::Error(QStringLiteral("no immutable flag here"));
        });
    } catch (const db::LeftBehindError& e) {
        said = e.message();
    } catch (const db::Error& e) {
        said = e.message();
    }
    if (immutable) setImmutable(temporary, false);
    if (!immutable) GTEST_SKIP() << "the file system keeps no immutable flag for this user";
    EXPECT_TRUE(said.contains(QStringLiteral("临时文件“%1”未能删除").arg(QDir::toNativeSeparators(temporary)))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("清空"))) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(DbBuild, RefusedNames) {
    zt::test::ScratchDir dir;
    zt::test::ScratchDir outside;
    const QString existing = dir.file("有.mdb");
    writeBytes(existing, "keep");
    const QString dangling = dir.file("悬空.mdb");
    ASSERT_EQ(::symlink(QFile::encodeName(outside.file("外.mdb")).constData(), QFile::encodeName(dangling).constData()), 0);
    const QString linked = dir.file("链接.mdb");
    ASSERT_TRUE(QFile::link(existing, linked));
    struct Case {
        QString path;
        QString needle;
    };
    const Case cases[] = {
        {existing, QStringLiteral("已经存在")},
        {dangling, QStringLiteral("符号链接")},
        {linked, QStringLiteral("符号链接")},
        {dir.file(QStringLiteral("坏") + QChar::ReplacementCharacter + QStringLiteral(".mdb")), QStringLiteral("无法识别的字符")},
        {dir.file(QStringLiteral("半") + QChar(0xD800) + QStringLiteral(".mdb")), QStringLiteral("无法识别的字符")},
        {dir.file("没有的文件夹/新.mdb"), QStringLiteral("不能写入")},
    };
    const QStringList before = filesIn(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            db::Connection::build(c.path, [](Connection& conn) { conn.createTables(sampleSchema()); });
            ADD_FAILURE() << "built";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(c.needle)) << e.message().toStdString();
        }
        EXPECT_THROW(Connection::create(c.path), db::Error);
        EXPECT_EQ(filesIn(dir.path()), before);
    }
    EXPECT_TRUE(filesIn(outside.path()).isEmpty());
    EXPECT_EQ(readBytes(existing), QByteArray("keep"));
}

// Temporaries whose builder died are removed by the next build in the folder; those of
// living processes and other hidden files stay.
TEST(DbBuild, RemovesTemporariesOfDeadProcesses) {
    zt::test::ScratchDir dir;
    // The id of a process that has ended (taken while it runs: it reads 0 afterwards).
    QProcess briefly;
    briefly.start("sleep", {"0.01"});
    ASSERT_TRUE(briefly.waitForStarted());
    const qint64 dead = briefly.processId();
    ASSERT_TRUE(briefly.waitForFinished());
    const QString deadName = QStringLiteral(".zt-new-%1-0123456789abcdef.tmp").arg(dead);
    const QString liveName = QStringLiteral(".zt-new-%1-0123456789abcdef.tmp").arg(::getppid());
    const QStringList kept = {liveName, QStringLiteral(".zt-new-x.tmp"), QStringLiteral(".其他")};
    for (const QString& n : QStringList{deadName, deadName + "-wal", deadName + "-shm"} + kept) writeBytes(dir.file(n), "x");
    EXPECT_TRUE(db::Connection::isBuildTemporary(deadName + "-wal"));
    db::Connection::build(dir.file("新.mdb"), {});
    QStringList expected = kept;
    expected << QStringLiteral("新.mdb");
    expected.sort();
    QStringList files = filesIn(dir.path());
    files.sort();
    EXPECT_EQ(files, expected);
}

TEST_F(DbFixture, CreateRefusesExistingFile) {
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_THROW(Connection::create(path), db::Error);
    Connection c(path);
    EXPECT_TRUE(c.tableExists(QStringLiteral("样表")));
}

TEST_F(DbFixture, SchemaAsDefined) {
    Connection c(path);
    EXPECT_EQ(c.scalar("PRAGMA journal_mode").string(), QStringLiteral("wal"));
    const auto& cols = c.tableColumns(QStringLiteral("样表"));
    ASSERT_EQ(cols.size(), 5u);
    const auto expected = sampleSchema()[0].columns;
    for (size_t i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].name, expected[i].name);
        EXPECT_EQ(cols[i].type, expected[i].type);
        EXPECT_EQ(cols[i].required, expected[i].required);
    }
    EXPECT_THROW(c.tableColumns(QStringLiteral("没有的表")), db::Error);
}

TEST_F(DbFixture, AddReadUpdateDeleteThroughRowid) {
    Connection c(path);
    addRow(c, "2024-3-3", "1001", Variant("现金"), Variant("12.5"), Variant("2024"));
    addRow(c, "2024-03-01", "100201", Variant::null(), Variant::null(), Variant(2023));
    addRow(c, "2024-1-9", "1002", Variant(""), Variant(7), Variant::null());

    Recordset rs = Recordset::table(c, QStringLiteral("样表"));
    ASSERT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.FieldCount(), 5);
    EXPECT_EQ(rs.FieldName(1), QStringLiteral("代码"));
    // Insertion order, typed values, Null and empty text kept apart.
    EXPECT_EQ(rs.Field(0), Variant::date(vb::DateSerial(2024, 3, 3)));
    EXPECT_EQ(rs.Field(QStringLiteral("代码")), Variant("1001"));
    EXPECT_EQ(rs.Field(QStringLiteral("[金额]")), Variant(12.5));
    EXPECT_EQ(rs.Field(QStringLiteral("年")), Variant(2024));
    rs.MoveNext();
    EXPECT_TRUE(rs.Field(QStringLiteral("名称")).isNull());
    rs.MoveNext();
    EXPECT_EQ(rs.Field(QStringLiteral("名称")), Variant(""));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.Field(0), db::Error);
    EXPECT_THROW(rs.MoveNext(), db::Error);

    // In-place update of the second row; moving on stores a pending edit as ADO did.
    rs.MoveFirst();
    rs.MoveNext();
    rs.SetField(QStringLiteral("名称"), Variant("银行'存款\""));
    rs.MoveNext();
    rs.Delete();
    rs.MoveFirst();
    EXPECT_EQ(rs.RecordCount(), 2);

    Recordset q(c, QStringLiteral("SELECT 代码, 名称 FROM 样表 WHERE 名称 = ?"), {Variant("银行'存款\"")});
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Field(0), Variant("100201"));
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表").number(), 2);
    EXPECT_EQ(c.scalar("SELECT 名称 FROM 样表 WHERE 代码='1002'").isNull(), true);   // deleted row gone
}

TEST_F(DbFixture, UpdatableQueryWritesBack) {
    Connection c(path);
    for (const char* code : {"1001", "1002", "100201"}) addRow(c, "2024-1-1", code, Variant("x"), Variant(1), Variant(1));
    Recordset rs(c, QStringLiteral("SELECT 代码 FROM 样表 ORDER BY 代码 DESC"));
    ASSERT_TRUE(rs.updatable());
    while (!rs.Eof()) {
        rs.SetField(0, Variant(rs.Field(0).string() + "9"));
        rs.Update();
        rs.MoveNext();
    }
    Recordset check(c, QStringLiteral("SELECT 代码 FROM 样表 ORDER BY _rowid_"));
    EXPECT_EQ(check.Field(0), Variant("10019"));
    // Aggregates and groupings are read-only.
    Recordset agg(c, QStringLiteral("SELECT max(年) FROM 样表"));
    EXPECT_FALSE(agg.updatable());
    EXPECT_THROW(agg.SetField(0, Variant(1)), db::Error);
    Recordset grouped(c, QStringLiteral("SELECT 代码 FROM 样表 GROUP BY 代码"));
    EXPECT_FALSE(grouped.updatable());
}

TEST_F(DbFixture, RequiredColumnsRefuseNull) {
    Connection c(path);
    Recordset rs = Recordset::table(c, QStringLiteral("样表"));
    rs.AddNew();
    rs.SetField(QStringLiteral("代码"), Variant("1"));
    try {
        rs.Update();
        FAIL() << "stored a row without 日期";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("日期"))) << e.message().toStdString();
    }
    rs.CancelUpdate();
    // A query without the required column cannot add a row either.
    Recordset part(c, QStringLiteral("SELECT 代码 FROM 样表"));
    part.AddNew();
    part.SetField(0, Variant("1"));
    EXPECT_THROW(part.Update(), db::Error);
    part.CancelUpdate();
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表").number(), 0);
    // The same rule holds for plain statements.
    EXPECT_THROW(c.execute("INSERT INTO 样表 (代码) VALUES (?)", {Variant("1")}), db::Error);
}

TEST_F(DbFixture, LongCodesAndLeadingZerosStayText) {
    Connection c(path);
    Connection::create(dir.file("codes.mdb"))->createTables(
        {{QStringLiteral("科目"), {{QStringLiteral("科目编码"), ColumnType::Text, 40, true}}}});
    Connection k(dir.file("codes.mdb"));
    const QString codes[] = {QStringLiteral("0012"), QStringLiteral("12345678901234567890"), QStringLiteral("1e5")};
    for (const QString& code : codes) {
        Recordset rs = Recordset::table(k, QStringLiteral("科目"));
        rs.AddNew();
        rs.SetField(0, Variant(code));
        rs.Update();
    }
    for (const QString& code : codes) {
        Recordset rs(k, QStringLiteral("SELECT 科目编码 FROM 科目 WHERE 科目编码=?"), {Variant(code)});
        ASSERT_EQ(rs.RecordCount(), 1) << code.toStdString();
        EXPECT_EQ(rs.Field(0), Variant(code));
    }
}

TEST_F(DbFixture, TransactionRollsBackOnFailure) {
    Connection c(path);
    try {
        db::Transaction tx(c);
        addRow(c, "2024-1-1", "1", Variant("a"), Variant(1), Variant(1));
        addRow(c, "2024-1-1", "2", Variant("b"), Variant(1), Variant("not a number"));
        tx.commit();
        FAIL();
    } catch (const db::Error&) {
    }
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表").number(), 0);
    {
        db::Transaction outer(c);
        addRow(c, "2024-1-1", "1", Variant("a"), Variant(1), Variant(1));
        {
            db::Transaction inner(c);   // nested: a savepoint
            addRow(c, "2024-1-1", "2", Variant("b"), Variant(1), Variant(1));
        }
        outer.commit();
    }
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表").number(), 1);
}

TEST_F(DbFixture, TwoConnectionsWaitInsteadOfFailing) {
    Connection a(path);
    Connection b(path);
    db::Transaction tx(a);
    addRow(a, "2024-1-1", "1", Variant("a"), Variant(1), Variant(1));
    // A reader never blocks under WAL and sees the last committed state.
    EXPECT_EQ(b.scalar("SELECT count(*) FROM 样表").number(), 0);
    tx.commit();
    addRow(b, "2024-1-1", "2", Variant("b"), Variant(1), Variant(1));
    EXPECT_EQ(a.scalar("SELECT count(*) FROM 样表").number(), 2);
}

TEST_F(DbFixture, ParametersCountMustMatch) {
    Connection c(path);
    // A SQLite file that is not an account set names what it lacks.
    try {
        c.execute("SELECT 参数 FROM 账套基础信息表");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("缺少数据表“账套基础信息表”"))) << e.message().toStdString();
    }
    try {
        c.execute("SELECT 参数 FROM 样表");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("缺少列“参数”"))) << e.message().toStdString();
    }
    EXPECT_THROW(c.execute("SELECT * FROM 样表 WHERE 代码=?"), db::Error);
    EXPECT_THROW(c.execute("SELECT * FROM 样表", {Variant(1)}), db::Error);
}

TEST_F(DbFixture, JetFunctions) {
    Connection c(path);
    addRow(c, "2024-3-3", "100201", Variant("  银行存款 "), Variant(1.5), Variant(2024));
    struct Case {
        const char* expr;
        Variant expected;
    };
    const Case cases[] = {
        {"Val('12.5abc')", Variant(12.5)},
        {"Val(' 1 2')", Variant(12.0)},
        {"Val('abc')", Variant(0.0)},
        {"Val(年)", Variant(2024.0)},
        {"Left(代码, 4)", Variant("1002")},
        {"left(代码,10)", Variant("100201")},
        {"Right(代码, 2)", Variant("01")},
        {"Mid(代码, 3)", Variant("0201")},
        {"Mid(代码, 3, 2)", Variant("02")},
        {"Len(代码)", Variant(6)},
        {"len(名称)", Variant(7)},
        {"InStr(代码, '02')", Variant(3)},
        {"instr('ABC', 'x')", Variant(0)},
        {"InStr(1, 'aBc', 'b', 1)", Variant(2)},
        {"InStr(1, 'aBc', 'b', 0)", Variant(0)},
        {"Trim(名称)", Variant("银行存款")},
        {"LTrim(名称)", Variant("银行存款 ")},
        {"IIf(金额 > 1, 'big', 'small')", Variant("big")},
        {"IIf(NULL, 1, 2)", Variant(2)},
        {"Format(金额, '0.00')", Variant("1.50")},
        {"Format(日期, 'yyyy-mm-dd')", Variant("2024-03-03")},
        {"Year(日期)", Variant(2024)},
        {"Month(日期)", Variant(3)},
        {"Day(日期)", Variant(3)},
        {"UCase('ab')", Variant("AB")},
    };
    for (const Case& k : cases) {
        const Variant v = c.scalar(QStringLiteral("SELECT ") + k.expr + QStringLiteral(" FROM 样表"));
        EXPECT_TRUE(vb::looseEquals(v, k.expected))
            << k.expr << " gave " << (v.isNull() ? "Null" : vb::CStr(v).toStdString());
    }
    // Null propagates through the text functions.
    for (const char* expr : {"Left(NULL,1)", "Len(NULL)", "Val(NULL)", "Mid(NULL,1,1)", "InStr(NULL,'a')"})
        EXPECT_TRUE(c.scalar(QStringLiteral("SELECT ") + expr).isNull()) << expr;
    // Errors become statement failures with a message.
    EXPECT_THROW(c.scalar("SELECT Left('abc', -1)"), db::Error);
    // Left and Right are join words to SQLite: only the function calls are rewritten.
    EXPECT_EQ(c.scalar("SELECT 'left(x)' || \"right\" FROM (SELECT 1 AS \"right\")"), Variant("left(x)1"));
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表 a LEFT JOIN 样表 b ON Left(a.代码, 4) = Left (b.代码,4)"),
              Variant(1));
    // The voucher order of the system works as written.
    EXPECT_NO_THROW(c.execute("SELECT * FROM 样表 ORDER BY Val([年]) ASC, [代码] ASC"));
}

TEST_F(DbFixture, DatesCompareAndAggregateAsDates) {
    Connection c(path);
    addRow(c, "2024-10-2", "1", Variant("a"), Variant(1), Variant(2024));
    addRow(c, "2024-9-30", "2", Variant("b"), Variant(1), Variant(2024));
    const Variant latest = c.scalar("SELECT max(日期) FROM 样表");
    EXPECT_EQ(vb::CDate(latest), vb::DateSerial(2024, 10, 2));
    Recordset rs(c, QStringLiteral("SELECT 代码 FROM 样表 WHERE 日期 < ? ORDER BY 日期"),
                 {Variant::date(vb::DateSerial(2024, 10, 1))});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field(0), Variant("2"));
}

namespace {

// Checks the file `times` times; empty when every check passed, else how many were refused
// and the first refusal.
QString refusedChecks(const QString& path, int times) {
    int refused = 0;
    QString first;
    for (int i = 0; i < times; ++i) {
        const QString problem = Connection::check(path, db::Requirements{});
        if (problem.isEmpty()) continue;
        if (++refused == 1) first = problem;
    }
    return refused ? QStringLiteral("%1 of %2 refused, first: %3").arg(refused).arg(times).arg(first) : QString();
}

} // namespace

// Another program opening and closing the file makes its -wal and -shm files come and go while
// a check looks at them: the check still opens the file.
TEST_F(DbFixture, ChecksWhileAnotherConnectionComesAndGoes) {
    std::atomic<bool> done{false};
    std::thread other([&] {
        while (!done) {
            Connection c(path);
            c.scalar(QStringLiteral("SELECT count(*) FROM 样表"));
        }
    });
    const QString refused = refusedChecks(path, 400);
    done = true;
    other.join();
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
}

// The same with the other connections in other processes, several at once: one that opens
// the file as the only one sets up its index while the check reads it, and a check that finds
// the index not set up yet (it may not set it up itself) looks again.
TEST_F(DbFixture, ChecksWhileOtherProgramsOpenAndCloseTheFile) {
    const QByteArray file = QFile::encodeName(path);
    std::vector<pid_t> others;
    for (int k = 0; k < 3; ++k) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // the engine alone, as another program would: open, read, close, for a while
            for (int i = 0; i < 3000; ++i) {
                sqlite3* h = nullptr;
                if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
                    sqlite3_exec(h, "SELECT count(*) FROM 样表", nullptr, nullptr, nullptr);
                sqlite3_close(h);
            }
            _exit(0);
        }
        others.push_back(pid);
    }
    LogCapture log;
    const QString refused = refusedChecks(path, 600);
    for (pid_t pid : others) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
    // a state looked at again and passed is no failure: nothing is logged
    EXPECT_TRUE(LogCapture::lines().filter(QStringLiteral("SQLite")).isEmpty()) << LogCapture::lines().join(u'\n').toStdString();
}

// The appender stores what AddNew and Update store, row after row through one statement, and
// refuses what they refuse without storing the row.
TEST_F(DbFixture, AppenderStoresAsAddNewDoes) {
    Connection c(path);
    db::Appender add(c, QStringLiteral("样表"));
    add.add({Variant(QStringLiteral("2024-3-5")), Variant(12), Variant(), Variant(QStringLiteral("1,000.5")), Variant(QStringLiteral("7"))});
    add.add({Variant::date(vb::DateSerial(2025, 1, 31)), Variant(QStringLiteral("A1"))});
    struct Bad {
        std::vector<Variant> row;
        const char* why;
    };
    const Bad bad[] = {
        {{Variant(), Variant(QStringLiteral("x"))}, "a required date left Null"},
        {{Variant(QStringLiteral("2024-3-5")), Variant()}, "a required text left Null"},
        {{Variant(QStringLiteral("2024-3-5")), Variant(QStringLiteral("12345678901"))}, "eleven characters in ten"},
        {{Variant(QStringLiteral("2024-3-5")), Variant(QStringLiteral("x")), Variant(), Variant(QStringLiteral("abc"))}, "no number"},
        {{Variant(QStringLiteral("不是日期")), Variant(QStringLiteral("x"))}, "no date"},
        {{Variant(QStringLiteral("2024-3-5")), Variant(QStringLiteral("x")), Variant(), Variant(), Variant(), Variant(1)}, "a sixth value"},
    };
    for (const Bad& b : bad) EXPECT_THROW(add.add(b.row), db::Error) << b.why;
    EXPECT_EQ(add.count(), 2);

    Recordset rs(c, QStringLiteral("SELECT * FROM 样表 ORDER BY 日期"));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Field(0), Variant::date(vb::DateSerial(2024, 3, 5)));
    EXPECT_EQ(rs.Field(1), Variant(QStringLiteral("12")));
    EXPECT_TRUE(rs.Field(2).isNull());
    EXPECT_EQ(rs.Field(3), Variant(1000.5));
    EXPECT_EQ(rs.Field(4), Variant(7));
    rs.MoveNext();
    EXPECT_EQ(rs.Field(1), Variant(QStringLiteral("A1")));
    EXPECT_TRUE(rs.Field(3).isNull());
}

// The appender's texts are stored byte for byte as a bound statement stores them, whatever
// their characters (a leading byte-order mark and surrogates included), and a column that is
// Null, then text, then Null again from row to row holds each row's own value.
TEST_F(DbFixture, AppenderStoresEveryTextAsAStatementDoes) {
    const char16_t nul[] = {u'a', 0, u'b'};
    const QString texts[] = {
        QString(),
        QStringLiteral("abc"),
        QStringLiteral("é¢ß"),                                     // two bytes each
        QStringLiteral("现金日记账"),                               // three bytes each
        QStringLiteral("\uFEFF前有字节序标记"),
        QStringLiteral("\uFFFE反序标记"),
        QStringLiteral("字节序标记\uFEFF在中间"),
        QString::fromUtf16(u"\U0001F600笑"),                        // a surrogate pair
        QString(QChar(0xD800)) + QStringLiteral("孤"),                // a lone surrogate
        QString::fromUtf16(nul, 3),                                  // a NUL inside
        QStringLiteral("\u07FF\u0800\uFFFF"),                         // the edges of the lengths
    };
    Connection c(path);
    {
        db::Appender add(c, QStringLiteral("样表"));
        int n = 0;
        for (const QString& t : texts) {
            const QString code = QString::number(n++);
            add.add({Variant(QStringLiteral("2024-3-5")), Variant(QStringLiteral("a") + code), Variant(t)});
            c.execute(QStringLiteral("INSERT INTO 样表 (日期, 代码, 名称) VALUES (?, ?, ?)"),
                      {Variant(QStringLiteral("2024-3-5")), Variant(QStringLiteral("s") + code), Variant(t)});
            // between the texts, a row whose name stays Null
            add.add({Variant(QStringLiteral("2024-3-5")), Variant(QStringLiteral("n") + code)});
        }
    }
    Recordset rs(c, QStringLiteral("SELECT a.代码, hex(a.名称), hex(s.名称), typeof(a.名称), typeof(s.名称) FROM 样表 a JOIN 样表 s "
                                   "ON s.代码 = 's' || substr(a.代码, 2) WHERE a.代码 LIKE 'a%' ORDER BY a.rowid"));
    ASSERT_EQ(rs.RecordCount(), int(std::size(texts)));
    for (; !rs.Eof(); rs.MoveNext()) {
        EXPECT_EQ(rs.Field(1), rs.Field(2)) << qPrintable(rs.Field(0).string());
        EXPECT_EQ(rs.Field(3), rs.Field(4)) << qPrintable(rs.Field(0).string());
    }
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM 样表 WHERE 代码 LIKE 'n%' AND 名称 IS NULL")), Variant(int(std::size(texts))));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT hex(名称) FROM 样表 WHERE 代码 = 'a3'")), Variant(QStringLiteral("E78EB0E98791E697A5E8AEB0E8B4A6")));
}

// The row-at-a-time read gives every value as a recordset of the same query gives it: dates
// from their stored text, codes with leading zeros as text, Null, numbers, an expression.
TEST_F(DbFixture, RowsReadOneAtATimeAsARecordsetReadsThem) {
    Connection c(path);
    {
        db::Appender add(c, QStringLiteral("样表"));
        add.add({Variant::date(vb::DateSerial(2025, 1, 31)), Variant(QStringLiteral("0101")), Variant(), Variant(12.5), Variant(2025)});
        add.add({Variant(QStringLiteral("2024-3-5")), Variant(QStringLiteral("1001")), Variant(QStringLiteral("现金")), Variant(), Variant()});
        add.add({Variant(QStringLiteral("2024-3-6")), Variant(QStringLiteral("x")), Variant(QStringLiteral("")), Variant(0.0), Variant(1)});
    }
    const QString sql = QStringLiteral("SELECT 日期,代码,名称,金额,年,Val(代码) FROM 样表 WHERE 年 IS NULL OR 年>? ORDER BY 日期");
    std::vector<std::vector<Variant>> rows;
    db::forEachRow(c, sql, {Variant(0)}, [&](const Variant* values, int count) { rows.emplace_back(values, values + count); });
    Recordset rs(c, sql, {Variant(0)});
    ASSERT_EQ(int(rows.size()), rs.RecordCount());
    ASSERT_EQ(rows.size(), 3u);
    for (const std::vector<Variant>& row : rows) {
        ASSERT_EQ(int(row.size()), rs.FieldCount());
        for (int f = 0; f < rs.FieldCount(); ++f) EXPECT_EQ(row[std::size_t(f)], rs.Field(f)) << "row " << rs.position() << " field " << f;
        rs.MoveNext();
    }
    EXPECT_EQ(rows[0][0], Variant::date(vb::DateSerial(2024, 3, 5)));
    EXPECT_EQ(rows[2][1], Variant(QStringLiteral("0101")));
    EXPECT_TRUE(rows[2][2].isNull());
    EXPECT_THROW(db::forEachRow(c, QStringLiteral("SELECT 无此列 FROM 样表"), {}, [](const Variant*, int) {}), db::Error);
}

// Values already of their column's type go in as the engine's own kinds, and every row binds
// all its values: nothing of a refused or longer row before it stays behind.
TEST_F(DbFixture, AppenderStoresTypedValuesAndNothingLeftOver) {
    Connection c(path);
    db::Appender add(c, QStringLiteral("样表"));
    add.add({Variant::date(vb::DateSerial(2025, 1, 31)), Variant(QStringLiteral("一二三四五六七八九十")), Variant(QStringLiteral("名")),
             Variant(1.5), Variant(2025)});
    EXPECT_THROW(add.add({Variant::date(vb::DateSerial(2025, 2, 1)), Variant(QStringLiteral("x")), Variant(QStringLiteral("留")),
                          Variant(QStringLiteral("abc"))}),
                 db::Error);
    add.add({Variant::date(vb::DateSerial(2025, 2, 1) + 0.5), Variant(QStringLiteral("y"))});
    add.add({Variant::date(vb::DateSerial(100, 1, 1)), Variant(QStringLiteral("z")), Variant(), Variant(2.0), Variant(7)});
    EXPECT_THROW(add.add({Variant::date(vb::DateSerial(2025, 2, 1)), Variant(QStringLiteral("一二三四五六七八九十一"))}), db::Error);
    ASSERT_EQ(add.count(), 3);

    Recordset rs(c, QStringLiteral("SELECT 日期 || '', typeof(日期), 代码, 名称, 金额, typeof(金额), 年, typeof(年) FROM 样表 ORDER BY rowid"));
    ASSERT_EQ(rs.RecordCount(), 3);
    const std::vector<std::vector<Variant>> expected = {
        {Variant("2025-01-31"), Variant("text"), Variant(QStringLiteral("一二三四五六七八九十")), Variant(QStringLiteral("名")), Variant(1.5),
         Variant("real"), Variant(2025), Variant("integer")},
        {Variant("2025-02-01 12:00:00"), Variant("text"), Variant("y"), Variant::null(), Variant::null(), Variant("null"),
         Variant::null(), Variant("null")},
        {Variant("0100-01-01"), Variant("text"), Variant("z"), Variant::null(), Variant(2.0), Variant("real"), Variant(7), Variant("integer")},
    };
    for (const auto& row : expected) {
        for (int f = 0; f < int(row.size()); ++f) EXPECT_EQ(rs.Field(f), row[std::size_t(f)]) << rs.position() << " " << f;
        rs.MoveNext();
    }
}

// A name that is a folder, a pipe or a device is there, but is no account set: it is refused as
// such, never as missing, and a pipe is never opened (reading it would wait for ever).
TEST(DbFiles, FoldersPipesAndDevicesAreNoDatabaseFiles) {
    zt::test::ScratchDir dir;
    const QString folder = dir.file(QStringLiteral("文件夹.mdb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pipe = dir.file(QStringLiteral("管道.mdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {folder, pipe, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(db::fileKind(path), db::FileKind::Other);
        const QString why = Connection::check(path);
        EXPECT_TRUE(why.contains(QStringLiteral("不是本程序的数据库账套文件"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QFileInfo(path).fileName())) << why.toStdString();
        EXPECT_THROW(Connection c(path), db::Error);
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("管道.mdb")});
}

using fuzz::walHeaderOnly;

// A write killed right after it started the log leaves a -wal with its header only (or one
// whose header is unreadable) beside an empty -shm index: the check reads the file as it is
// instead of looking for the log's content for ever, and the file opens with all its rows.
TEST_F(DbFixture, ALogWithNothingInItBesideAnEmptyIndexOpens) {
    {
        Connection c(path);
        for (int i = 0; i < 30; ++i) addRow(c, "2025-01-02", QStringLiteral("C%1").arg(i), Variant("甲"), Variant(i), Variant(2025));
    }
    ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
    const struct {
        const char* name;
        QByteArray wal;
    } cases[] = {
        {"header only", walHeaderOnly()},
        {"header and a torn frame", walHeaderOnly() + QByteArray(100, '\x5a')},
        {"unreadable header", QByteArray(200, '\x5a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path + "-wal", c.wal);
        writeBytes(path + "-shm", QByteArray());
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Connection::check(path, sampleRequirements()), QString());
        EXPECT_LT(clock.elapsed(), 3000);
        Connection conn(path, sampleRequirements());
        EXPECT_EQ(conn.scalar("SELECT count(*) FROM 样表").number(), 30);
        EXPECT_EQ(conn.scalar("PRAGMA integrity_check"), Variant("ok"));
        addRow(conn, "2025-01-03", "D", Variant("乙"), Variant(1), Variant(2025));
        conn.execute("DELETE FROM 样表 WHERE 代码='D'");
    }
}

// The engine reads a -wal file beside any file, whatever its header says: a file whose header
// was damaged so that it no longer says WAL, left with a log holding nothing beside an empty
// index, made each read retry for ten seconds before a locking error. It is refused at once,
// naming the file and leaving the folder as it was; a rollback-journal file with such a log
// beside it reads as it is.
TEST_F(DbFixture, ALogBesideAFileWhoseHeaderIsNotWalIsReadAsTheEngineWould) {
    {
        Connection c(path);
        for (int i = 0; i < 5; ++i) addRow(c, "2025-01-02", QStringLiteral("C%1").arg(i), Variant("甲"), Variant(i), Variant(2025));
    }
    const QByteArray wal = readBytes(path);
    QByteArray rollback = wal;
    rollback[18] = 1;
    rollback[19] = 1;
    QByteArray damaged = wal;
    damaged[19] = char(0x5c);
    const struct {
        const char* name;
        QByteArray file;
        bool opens;
    } cases[] = {
        {"rollback journal", rollback, true},
        {"read version damaged", damaged, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.file);
        writeBytes(path + "-wal", walHeaderOnly());
        writeBytes(path + "-shm", QByteArray());
        const QStringList before = filesIn(dir.path());
        QElapsedTimer clock;
        clock.start();
        const QString why = Connection::check(path, sampleRequirements());
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(why.isEmpty(), c.opens) << why.toStdString();
        if (c.opens) {
            EXPECT_EQ(Connection(path, sampleRequirements()).scalar("SELECT count(*) FROM 样表").number(), 5);
            continue;
        }
        EXPECT_TRUE(why.contains(QStringLiteral("样本.mdb"))) << why.toStdString();
        EXPECT_EQ(filesIn(dir.path()), before);
        EXPECT_EQ(readBytes(path), c.file);
        EXPECT_EQ(readBytes(path + "-wal"), walHeaderOnly());
    }
}

// An account set is data: a trigger or a view in a file refuses it before anything is written,
// whatever the requirements; the owner of a schema may refuse any other table or index too.
// A trigger that another program adds while a connection is open does not run on its writes,
// and the schema cannot be written through statements.
TEST_F(DbFixture, FilesHoldNoCode) {
    const QByteArray pristine = readBytes(path);
    db::Requirements strict = sampleRequirements();
    strict.indexes = {{QStringLiteral("我们的索引"), QStringLiteral("样表"), {QStringLiteral("年")}}};
    strict.onlyDefined = true;
    const struct {
        const char* name;
        const char* sql;
        bool refusedByAny;      // else only when the requirements allow nothing else
        const char* needle;
    } cases[] = {
        {"trigger", "CREATE TRIGGER zz AFTER INSERT ON 样表 BEGIN DELETE FROM 样表; END;", true, "触发器“zz”"},
        {"view", "CREATE VIEW 看 AS SELECT * FROM 样表;", true, "视图“看”"},
        {"other index", "CREATE INDEX 别的索引 ON 样表 (代码);", false, "索引“别的索引”"},
        {"other table", "CREATE TABLE 别的表 (a);", false, "数据表“别的表”"},
        {"several", "CREATE TRIGGER t1 AFTER DELETE ON 样表 BEGIN SELECT 1; END; CREATE TRIGGER t2 AFTER UPDATE ON 样表 BEGIN SELECT 1; END;",
         true, "触发器“t1”、触发器“t2”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, pristine);
        rawSql(path, (std::string("PRAGMA journal_mode=DELETE;") + c.sql).c_str());
        const QByteArray before = readBytes(path);
        for (const db::Requirements& r : {sampleRequirements(), strict}) {
            const bool refused = c.refusedByAny || r.onlyDefined;
            const QString why = Connection::check(path, r);
            EXPECT_EQ(why.isEmpty(), !refused) << why.toStdString();
            if (!refused) continue;
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.needle))) << why.toStdString();
            EXPECT_TRUE(why.contains(QStringLiteral("样本.mdb"))) << why.toStdString();
            EXPECT_THROW(Connection conn(path, r), db::Error);
            EXPECT_EQ(readBytes(path), before);
            EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("样本.mdb")});
        }
    }
    // our own index passes the strict check
    writeBytes(path, pristine);
    rawSql(path, "PRAGMA journal_mode=DELETE; CREATE INDEX 我们的索引 ON 样表 (年);");
    EXPECT_EQ(Connection::check(path, strict), QString());

    writeBytes(path, pristine);
    Connection c(path);
    addRow(c, "2025-01-02", "A", Variant("甲"), Variant(1), Variant(2025));
    rawSql(path, "CREATE TRIGGER later AFTER INSERT ON 样表 BEGIN DELETE FROM 样表; END;");
    addRow(c, "2025-01-02", "B", Variant("乙"), Variant(2), Variant(2025));
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表").number(), 2);
    try {
        c.execute("PRAGMA writable_schema=ON");
    } catch (const db::Error&) {
    }
    EXPECT_THROW(c.execute("UPDATE sqlite_master SET sql='CREATE TABLE 样表 (x)' WHERE name='样表'"), db::Error);
}

// A table whose definition carries rules of its own changes or drops what is saved into it: the
// strict requirements take only the definitions createTables() and indexStatement() write, as
// the engine reads them (spacing, case, quoting, comments and rules that change nothing aside),
// and refuse any other, naming the table and what differs, the file left as it was.
TEST_F(DbFixture, TablesDefinedOtherwiseAreRefused) {
    db::Requirements strict = sampleRequirements();
    strict.indexes = {{QStringLiteral("我们的索引"), QStringLiteral("样表"), {QStringLiteral("年"), QStringLiteral("代码")}}};
    strict.onlyDefined = true;
    const QString written = [&] {
        Connection c(path);
        return c.scalar("SELECT sql FROM sqlite_master WHERE name='样表'").string();
    }();
    const QString ourIndex = db::indexStatement(strict.indexes.front());
    const struct {
        const char* name;
        const char* from;     // in the statement createTables() wrote
        const char* to;       // "" with `from` "": the statement as written
        const char* index;    // the index beside it, "" for none
        const char* needle;   // "" when the file opens
    } cases[] = {
        {"as written", "", "", "", ""},
        {"our index", "", "", "ours", ""},
        {"written otherwise", "", "CREATE TABLE [样表] ( `日期` datetime not null, /* 注 */ 代码 text ( 10 ) NOT  NULL, \"名称\" Text, 金额 double, 年 long )",
         "create index 我们的索引 on 样表(年,代码)", ""},
        {"rules that change nothing", "",
         "CREATE TABLE 样表 (日期 DATETIME CONSTRAINT 必填 NOT NULL ON CONFLICT ABORT, 代码 TEXT(10) NOT NULL, 名称 TEXT NULL DEFAULT NULL, "
         "金额 DOUBLE COLLATE BINARY, 年 LONG)",
         "", ""},
        {"default", "\"金额\" DOUBLE", "\"金额\" DOUBLE DEFAULT 1000", "", "列“金额”有默认值 1000"},
        {"not null replacing", "\"金额\" DOUBLE", "\"金额\" DOUBLE NOT NULL ON CONFLICT REPLACE DEFAULT 0", "",
         "列“金额”的非空约束带有 ON CONFLICT REPLACE：空值换成默认值保存"},
        {"not null ignoring", "\"代码\" TEXT(10) NOT NULL", "\"代码\" TEXT(10) NOT NULL ON CONFLICT IGNORE", "",
         "列“代码”的非空约束带有 ON CONFLICT IGNORE：有空值的行不保存"},
        {"not null rolling back", "\"代码\" TEXT(10) NOT NULL", "\"代码\" TEXT(10) CONSTRAINT c NOT NULL ON CONFLICT ROLLBACK", "",
         "ON CONFLICT ROLLBACK"},
        {"required", "\"名称\" TEXT", "\"名称\" TEXT NOT NULL", "", "列“名称”不允许为空"},
        {"not required", "\"代码\" TEXT(10) NOT NULL", "\"代码\" TEXT(10)", "", "列“代码”允许为空，应不允许为空"},
        {"unique", "\"年\" LONG)", "\"年\" LONG, UNIQUE(\"年\", [代码]) ON CONFLICT REPLACE)", "",
         "有唯一约束（年、代码），带有 ON CONFLICT REPLACE：保存时删除与它重复的已有行"},
        {"unique column", "\"代码\" TEXT(10) NOT NULL", "\"代码\" TEXT(10) NOT NULL UNIQUE", "", "有唯一约束（代码）"},
        {"row key", "\"年\" LONG", "\"年\" INTEGER PRIMARY KEY", "", "有主键（年）"},
        {"key of two", "\"年\" LONG)", "\"年\" LONG, PRIMARY KEY (\"代码\", \"年\") ON CONFLICT IGNORE)", "",
         "有主键（代码、年），带有 ON CONFLICT IGNORE：与已有行重复的行不保存"},
        {"without rowid", "\"年\" LONG)", "\"年\" LONG, PRIMARY KEY (\"代码\")) WITHOUT ROWID", "", "WITHOUT ROWID"},
        {"column check", "\"金额\" DOUBLE", "\"金额\" DOUBLE CHECK (\"金额\" > 0)", "", "列“金额”有检查约束（CHECK）"},
        {"table check", "\"年\" LONG)", "\"年\" LONG, CONSTRAINT 年份 CHECK (\"年\" > 2000))", "", "有检查约束（CHECK）"},
        {"collation", "\"名称\" TEXT", "\"名称\" TEXT COLLATE NOCASE", "", "列“名称”的排序规则是 NOCASE"},
        {"foreign key", "\"名称\" TEXT", "\"名称\" TEXT REFERENCES 别表 (x) ON DELETE CASCADE", "", "列“名称”引用数据表“别表”（外键）"},
        {"generated column", "\"年\" LONG)", "\"年\" LONG, \"合计\" DOUBLE AS (\"金额\" * 2))", "", "多出计算列“合计”"},
        {"column more", "\"年\" LONG)", "\"年\" LONG, \"备注\" TEXT)", "", "多出列“备注”"},
        {"column less", ", \"年\" LONG)", ")", "", "缺少列“年”"},
        {"order", "\"金额\" DOUBLE, \"年\" LONG", "\"年\" LONG, \"金额\" DOUBLE", "", "第 4 列是“年”，应为“金额”"},
        {"type", "\"金额\" DOUBLE", "\"金额\" REAL", "", "列“金额”的类型是“REAL”，应为“DOUBLE”"},
        {"size", "\"代码\" TEXT(10)", "\"代码\" TEXT(8)", "", "列“代码”的类型是“TEXT(8)”，应为“TEXT(10)”"},
        {"unique index", "", "", "CREATE UNIQUE INDEX 我们的索引 ON 样表 (年, 代码)", "索引“我们的索引”是唯一索引"},
        {"partial index", "", "", "CREATE INDEX 我们的索引 ON 样表 (年, 代码) WHERE 年 > 2000", "索引“我们的索引”只含部分行"},
        {"index columns", "", "", "CREATE INDEX 我们的索引 ON 样表 (年)", "索引“我们的索引”的列是（年），应为（年、代码）"},
        {"descending index", "", "", "CREATE INDEX 我们的索引 ON 样表 (年 DESC, 代码)", "索引“我们的索引”的列“年”按降序排列"},
        {"index collation", "", "", "CREATE INDEX 我们的索引 ON 样表 (年, 代码 COLLATE NOCASE)", "索引“我们的索引”的列“代码”的排序规则是 NOCASE"},
        {"index expression", "", "", "CREATE INDEX 我们的索引 ON 样表 (年, lower(代码))", "索引“我们的索引”含表达式"},
        {"several", "\"金额\" DOUBLE", "\"金额\" DOUBLE NOT NULL ON CONFLICT REPLACE DEFAULT 1000", "",
         "列“金额”不允许为空；列“金额”有默认值 1000；列“金额”的非空约束带有 ON CONFLICT REPLACE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(QString::fromUtf8(c.name) + QStringLiteral(".mdb"));
        QString table = written;
        if (*c.from) {
            ASSERT_TRUE(table.contains(QString::fromUtf8(c.from)));
            table.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        } else if (*c.to) {
            table = QString::fromUtf8(c.to);
        }
        const QString index = QString::fromUtf8(c.index) == QLatin1String("ours") ? ourIndex : QString::fromUtf8(c.index);
        rawSql(file, (table + QStringLiteral("; ") + index + QStringLiteral("; INSERT INTO 样表 (日期, 代码, 名称, 金额) VALUES ('2025-01-02', 'A', '甲', 1);"))
                         .toUtf8()
                         .constData());
        const QByteArray before = readBytes(file);
        const QString why = Connection::check(file, strict);
        if (!*c.needle) {
            EXPECT_EQ(why, QString());
            Connection conn(file, strict);
            addRow(conn, "2025-01-03", "B", Variant("乙"), Variant(2), Variant(2025));
            EXPECT_EQ(conn.scalar("SELECT count(*) FROM 样表").number(), 2);
            continue;
        }
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.needle))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("数据表“样表”"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QFileInfo(file).fileName())) << why.toStdString();
        EXPECT_THROW(Connection conn(file, strict), db::Error);
        EXPECT_EQ(readBytes(file), before);
    }
}

// A file in a folder that may not be written is read without a byte written beside it (no log,
// no index); a write is refused with a message naming the folder. The folder's permission bits
// rule even for the superuser, as for an archived account set.
TEST_F(DbFixture, FilesInAFolderThatMayNotBeWrittenAreReadOnly) {
    {
        Connection c(path);
        addRow(c, "2025-01-02", "A", Variant("甲"), Variant(1), Variant(2025));
    }
    const QByteArray before = readBytes(path);
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    struct Restore {
        QString folder;
        ~Restore() { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } restore{dir.path()};
    {
        Connection c(path, sampleRequirements());
        EXPECT_TRUE(c.readOnly());
        EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表").number(), 1);
        Recordset rs(c, "SELECT 代码 FROM 样表");
        EXPECT_EQ(rs.Field(0), Variant("A"));
        EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("样本.mdb")});
        for (const std::function<void()>& write : std::vector<std::function<void()>>{
                 [&] { c.execute("DELETE FROM 样表"); },
                 [&] { addRow(c, "2025-01-03", "B", Variant("乙"), Variant(2), Variant(2025)); },
                 [&] { db::Transaction tx(c); c.execute("UPDATE 样表 SET 名称='丙'"); tx.commit(); }}) {
            try {
                write();
                ADD_FAILURE() << "written";
            } catch (const db::Error& e) {
                EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(dir.path()))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("不能修改"))) << e.message().toStdString();
            }
        }
    }
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("样本.mdb")});
}

// A damaged page is reported where it is met, in Chinese and naming the file.
TEST_F(DbFixture, DamagedPagesNameTheFile) {
    {
        Connection c(path);
        db::Transaction tx(c);
        for (int i = 0; i < 400; ++i)
            addRow(c, "2025-01-02", QStringLiteral("C%1").arg(i), Variant(QString(60, QChar(u'账'))), Variant(i), Variant(2025));
        tx.commit();
    }
    QByteArray bytes = readBytes(path);
    const int page = 4096;
    ASSERT_GT(bytes.size(), 6 * page);
    // the b-tree header of the last pages: not a page kind the engine knows
    for (int p = bytes.size() / page - 2; p < bytes.size() / page; ++p) bytes[p * page] = char(0x42);
    writeBytes(path, bytes);
    try {
        Connection c(path);
        Recordset rs(c, "SELECT * FROM 样表");
        ADD_FAILURE() << "read " << rs.RecordCount() << " rows";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("“样本.mdb”已损坏"))) << e.message().toStdString();
        EXPECT_FALSE(hasEngineText(e.message().remove(QStringLiteral("mdb")))) << e.message().toStdString();
    }
}

// Pages of another table damaged: every kind of write into the file is refused before it is made,
// naming the file and the backup, though the pages it would touch are whole, also where the
// check ran beside the connection; the file as read from disk stays as it was. A connection
// that waits for the check refuses the file for reading too. The backup put in its place is
// written to again.
TEST_F(DbFixture, NoWriteGoesIntoAFileFoundDamaged) {
    {
        Connection c(path);
        c.createTables({{QStringLiteral("别表"), {{QStringLiteral("文字"), ColumnType::Text, 0, false}}}});
        db::Transaction tx(c);
        for (int i = 0; i < 400; ++i)
            c.execute(QStringLiteral("INSERT INTO 别表 VALUES (?)"), {Variant(QString(60, QChar(u'账')))});
        addRow(c, "2025-01-02", QStringLiteral("A1"), Variant(QStringLiteral("甲")), Variant(1), Variant(2025));
        tx.commit();
    }
    const QByteArray whole = readBytes(path);
    const int page = 4096;
    ASSERT_GT(whole.size(), 8 * page);
    QByteArray damaged = whole;
    // the last pages belong to 别表: not a page kind the engine knows
    for (int p = int(damaged.size() / page) - 2; p < damaged.size() / page; ++p) damaged[p * page] = char(0x42);
    writeBytes(path, damaged);

    const std::pair<const char*, std::function<void(Connection&)>> writes[] = {
        {"statement", [](Connection& c) { c.execute(QStringLiteral("UPDATE 样表 SET 名称='乙'")); }},
        {"in a transaction", [](Connection& c) {
             db::Transaction tx(c);
             c.execute(QStringLiteral("DELETE FROM 样表"));
             tx.commit();
         }},
        {"recordset", [this](Connection& c) { addRow(c, "2025-01-03", QStringLiteral("A2"), Variant(), Variant(2), Variant(2025)); }},
        {"appender", [](Connection& c) {
             db::Appender a(c, QStringLiteral("样表"));
             a.add({Variant(QStringLiteral("2025-01-04")), Variant(QStringLiteral("A3"))});
         }},
        {"schema", [](Connection& c) { c.createTables({{QStringLiteral("新表"), {{QStringLiteral("x"), ColumnType::Long, 0, false}}}}); }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        try {
            Connection c(path, {}, db::PageCheck::Background);
            write(c);
            ADD_FAILURE() << "written";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("账套文件“样本.mdb”已损坏"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(restoreAdvice(QStringLiteral("样本.mdb")))) << e.message().toStdString();
            EXPECT_FALSE(hasEngineText(e.message().remove(QStringLiteral("mdb")))) << e.message().toStdString();
        }
        EXPECT_EQ(readBytes(path), damaged);
    }
    // beside the check, reading is not refused where the pages are whole; after it, not at all
    {
        Connection c(path, {}, db::PageCheck::Background);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT 名称 FROM 样表")).string(), QStringLiteral("甲"));
    }
    try {
        Connection c(path);
        ADD_FAILURE() << "opened";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("账套文件“样本.mdb”已损坏"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(restoreAdvice(QStringLiteral("样本.mdb")))) << e.message().toStdString();
    }
    EXPECT_EQ(readBytes(path), damaged);
    // the backup in its place
    writeBytes(path, whole);
    Connection c(path);
    EXPECT_EQ(c.execute(QStringLiteral("UPDATE 样表 SET 名称='乙'")), 1);
}

namespace {

constexpr int kFrame = 24 + 4096;

// The rows of one saving: enough text that each saving spans several pages, so several frames.
QString savingSql(int saving) {
    QString sql = QStringLiteral("BEGIN;");
    for (int i = 0; i < 8; ++i)
        sql += QStringLiteral("INSERT INTO 样表 VALUES ('2025-01-02', 'S%1-%2', '%3', %1, 2025);").arg(saving).arg(i).arg(QString(400, QChar(u'账')));
    return sql + QStringLiteral("COMMIT;");
}

int rowsOf(const QString& path) { return int(Connection(path).scalar(QStringLiteral("SELECT count(*) FROM 样表")).number()); }

// A file and its log as a program that keeps the file open leaves them: `savings` savings of 8
// rows each in the log, none of them in the file yet. With `restart`, the log was copied into
// the file after the savings and written again from its start by `restart` more savings over
// the frames of its earlier use; `earlier` then holds the log as it was before.
struct LoggedFile {
    QByteArray file, wal, earlier;
    int frames() const { return int((wal.size() - 32) / kFrame); }
};
LoggedFile loggedFile(const QString& path, int savings, int restart = 0) {
    QFile::remove(path);
    Connection::create(path)->createTables(sampleSchema());
    sqlite3* h = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    auto run = [&](const QString& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    };
    run(QStringLiteral("PRAGMA wal_autocheckpoint=0;"));
    for (int s = 0; s < savings; ++s) run(savingSql(s));
    LoggedFile out;
    if (restart > 0) {
        out.earlier = readBytes(path + "-wal");
        run(QStringLiteral("PRAGMA wal_checkpoint(RESTART);"));
        for (int s = 0; s < restart; ++s) run(savingSql(100 + s));
    }
    out.file = readBytes(path);
    out.wal = readBytes(path + "-wal");
    sqlite3_close(h);
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    return out;
}

quint32 word32(const QByteArray& b, int at) {
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8 | quint32(quint8(b[at + 3]));
}

void putWord32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}

// Marks frame `k` of a log as committing nothing and gives it the checksum that follows from the
// stored checksum of the frame before it, as the engine writes a frame of a saving not yet
// committed (the log's words little-endian, as the engine on this machine writes them).
void uncommit(QByteArray& wal, int k) {
    const int at = 32 + k * kFrame;
    putWord32(wal, at + 4, 0);
    quint32 s1 = word32(wal, at - kFrame + 16), s2 = word32(wal, at - kFrame + 20);
    auto word = [&](int i) { const quint32 b = word32(wal, i); return (b >> 24) | ((b >> 8) & 0xff00u) | ((b << 8) & 0xff0000u) | (b << 24); };
    auto add = [&](int from, int n) {
        for (int i = from; i < from + n; i += 8) {
            s1 += word(i) + s2;
            s2 += word(i + 4) + s1;
        }
    };
    add(at, 8);
    add(at + 24, 4096);
    putWord32(wal, at + 16, s1);
    putWord32(wal, at + 20, s2);
}

// Puts a file and its log in place, without an index, as a copy of the two files is.
void place(const QString& path, const QByteArray& file, const QByteArray& wal) {
    QFile::remove(path + "-shm");
    writeBytes(path, file);
    writeBytes(path + "-wal", wal);
}

} // namespace

// A log whose header or frames do not verify would lose, without a word, what was saved into it
// (the engine takes nothing after the first frame that does not verify, and the next writer
// starts the log afresh): the check names it with the backup, nothing reads the file, and the
// first opening for writing keeps a copy of the log aside, once, before refusing. The file and
// its log stay as they were.
TEST_F(DbFixture, ADamagedLogRefusesTheFileAndIsKeptAside) {
    const LoggedFile logged = loggedFile(path, 5);
    ASSERT_GE(logged.frames(), 10);
    const int middle = logged.frames() / 2;
    const LoggedFile reused = loggedFile(path, 5, 2);
    const struct {
        const char* name;
        std::function<QByteArray()> wal;
        QByteArray file;
    } cases[] = {
        {"a bit of the header's salt", [&] { QByteArray w = logged.wal; w[16] = char(w[16] ^ 1); return w; }, logged.file},
        {"the magic", [&] { QByteArray w = logged.wal; w[3] = char(w[3] ^ 4); return w; }, logged.file},
        {"16 bytes inside a frame", [&] { QByteArray w = logged.wal; w.replace(32 + middle * kFrame + 1000, 16, QByteArray(16, 'X')); return w; }, logged.file},
        {"the salt of a frame", [&] { QByteArray w = logged.wal; w[32 + middle * kFrame + 8] = char(w[32 + middle * kFrame + 8] ^ 1); return w; }, logged.file},
        {"cut in the middle of a frame", [&] { return logged.wal.left(32 + middle * kFrame + 24 + 2000); }, logged.file},
        {"a frame of a log written again from its start",
         [&] { QByteArray w = reused.wal; w.replace(32 + 1000, 16, QByteArray(16, 'X')); return w; }, reused.file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray wal = c.wal();
        ASSERT_NE(wal.size() % 4096, 0);
        place(path, c.file, wal);
        const QString why = Connection::check(path, sampleRequirements());
        EXPECT_TRUE(why.contains(QStringLiteral("账套文件“样本.mdb”的日志文件“样本.mdb-wal”已损坏"))) << why.toStdString();
        EXPECT_TRUE(why.endsWith(withoutBackup(QStringLiteral("样本.mdb")))) << why.toStdString();
        EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("样本.mdb"), QStringLiteral("样本.mdb-wal")}));
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (const db::PageCheck pages : {db::PageCheck::First, db::PageCheck::Background}) {
                try {
                    Connection conn(path, sampleRequirements(), pages);
                    ADD_FAILURE() << "opened";
                } catch (const db::Error& e) {
                    EXPECT_TRUE(e.message().contains(QStringLiteral("日志文件已另存为“样本.mdb-wal.damaged-"))) << e.message().toStdString();
                    EXPECT_TRUE(e.message().endsWith(withoutBackup(QStringLiteral("样本.mdb")))) << e.message().toStdString();
                }
            }
        }
        EXPECT_EQ(readBytes(path), c.file);
        EXPECT_EQ(readBytes(path + "-wal"), wal);
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("样本.mdb-wal.damaged-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << "one copy however often refused";
        EXPECT_EQ(readBytes(dir.file(kept.front())), wal);
        EXPECT_EQ(filesIn(dir.path()).size(), 3);
        QFile::remove(dir.file(kept.front()));
    }
}

// The engine's quick check, which every connection waits for, reads no index against its
// table's rows: a row whose bytes changed under its index passes it. The full check a user asks
// for finds it and names the row (by the caller's words where it has them) and the index, and
// a page no tree uses by its number; nothing in the engine's English.
TEST_F(DbFixture, TheFullCheckFindsARowThatNoLongerMatchesItsIndex) {
    rawSql(path, "CREATE INDEX 代码索引 ON 样表 (代码); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                 "INSERT INTO 样表 SELECT '2025-01-02', 'R' || i, '名' || i, i, 2025 FROM n; "
                 "INSERT INTO 样表 VALUES ('2025-01-03', 'C12345', '标记行', 1, 2025);");
    const QByteArray whole = readBytes(path);
    ASSERT_EQ(Connection::checkIntegrity(path), QString());
    const qsizetype marker = whole.indexOf(QByteArray("C12345") + QStringLiteral("标记行").toUtf8());
    ASSERT_GT(marker, 0);
    QByteArray rowChanged = whole;
    rowChanged[marker] = char(rowChanged[marker] ^ 1);   // C12345 reads B12345, the index keeps C12345
    QByteArray pageUnused = whole + QByteArray(4096, '\0');
    const int pages = int(whole.size() / 4096);
    for (int i = 0; i < 4; ++i) pageUnused[28 + i] = char((pages + 1) >> (24 - 8 * i));
    const Connection::RowNamer byCode = [](Connection& c, const QString& table, qint64 rowid) {
        return QStringLiteral("%1中代码为“%2”的行").arg(table, c.scalar(QStringLiteral("SELECT 代码 FROM 样表 WHERE rowid=?"), {Variant(rowid)}).string());
    };
    const struct {
        const char* name;
        QByteArray file;
        bool quickSeesIt;
        QString named, namedByCaller;
    } cases[] = {
        {"a row changed under its index", rowChanged, false, QStringLiteral("数据表“样表”中行号为 2001 的行与代码的索引不符"),
         QStringLiteral("样表中代码为“B12345”的行与代码的索引不符")},
        {"a page no tree uses", pageUnused, true, QStringLiteral("第 %1 页").arg(pages + 1), QStringLiteral("第 %1 页").arg(pages + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.file);
        EXPECT_EQ(Connection::checkPages(path).isEmpty(), !c.quickSeesIt);
        const QString said = Connection::checkIntegrity(path);
        EXPECT_TRUE(said.startsWith(QStringLiteral("账套文件“样本.mdb”已损坏：完整检查发现 1 处错误："))) << said.toStdString();
        EXPECT_TRUE(said.contains(c.named)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("请用备份的账套文件恢复，恢复之前不要再修改这个账套。") + withoutBackup(QStringLiteral("样本.mdb"))))
            << said.toStdString();
        EXPECT_FALSE(hasEngineText(QString(said).remove(QStringLiteral("mdb")))) << said.toStdString();
        EXPECT_TRUE(Connection::checkIntegrity(path, byCode).contains(c.namedByCaller));
        EXPECT_EQ(readBytes(path), c.file);
    }
}

// The full check's verdict stands for the file as it checked it, for the connections that open it
// next: the same file opens, a file changed since is checked again (by the quick check) and
// refused when damaged.
TEST_F(DbFixture, TheFullChecksVerdictHoldsForTheFileItChecked) {
    rawSql(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                 "INSERT INTO 样表 SELECT '2025-01-02', 'R' || i, '名' || i, i, 2025 FROM n;");
    const QByteArray whole = readBytes(path);
    ASSERT_EQ(Connection::checkIntegrity(path), QString());
    {
        Connection conn(path);
        EXPECT_EQ(conn.scalar("SELECT count(*) FROM 样表").number(), 500);
    }
    // a page no tree uses, which the quick check finds too
    QByteArray pageUnused = whole + QByteArray(4096, '\0');
    const int pages = int(whole.size() / 4096);
    for (int i = 0; i < 4; ++i) pageUnused[28 + i] = char((pages + 1) >> (24 - 8 * i));
    writeBytes(path, whole);
    ASSERT_EQ(Connection::checkIntegrity(path), QString());
    writeBytes(path, pageUnused);
    for (const std::function<void()>& use : std::vector<std::function<void()>>{
             [&] { Connection conn(path); },
             [&] { Connection conn(path, {}, db::PageCheck::Background); addRow(conn, "2025-01-03", "N", Variant(), Variant(), Variant()); }}) {
        try {
            use();
            ADD_FAILURE() << "used";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("检查发现 1 处数据页或索引有误"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(readBytes(path), pageUnused);
}

// A refused log may still hold whole savings (the engine takes them, the damage lies after): the
// refusal says how many, the copy kept aside holds them, and nothing tells the user to delete
// the log. Put back without what lies after them, the copy gives them all.
TEST_F(DbFixture, ARefusedLogSaysWhatItHoldsAndIsNeverToBeDeleted) {
    const LoggedFile logged = loggedFile(path, 5);
    const int middle = logged.frames() / 2;
    // the frame that ends each saving, in order
    std::vector<int> commits;
    for (int k = 0; k < logged.frames(); ++k)
        if (word32(logged.wal, 32 + k * kFrame + 4) != 0) commits.push_back(k);
    ASSERT_EQ(commits.size(), 5u);
    const int beforeMiddle = int(std::count_if(commits.begin(), commits.end(), [&](int k) { return k < middle; }));
    ASSERT_GT(beforeMiddle, 1);
    const struct {
        const char* name;
        QByteArray wal;
        int whole;
    } cases[] = {
        {"ten bytes after five whole savings", logged.wal + QByteArray("0123456789"), 5},
        {"16 bytes inside a frame in the middle",
         [&] { QByteArray w = logged.wal; w.replace(32 + middle * kFrame + 1000, 16, QByteArray(16, 'X')); return w; }(), beforeMiddle},
        {"a bit of the header's salt", [&] { QByteArray w = logged.wal; w[16] = char(w[16] ^ 1); return w; }(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        place(path, logged.file, c.wal);
        const QString checked = Connection::check(path, sampleRequirements());
        QString refused;
        try {
            Connection conn(path, sampleRequirements());
            ADD_FAILURE() << "opened";
        } catch (const db::Error& e) {
            refused = e.message();
        }
        for (const QString& said : {checked, refused}) {
            EXPECT_FALSE(QString(said).remove(QStringLiteral("不要删除")).contains(QStringLiteral("删除"))) << said.toStdString();
            EXPECT_TRUE(said.endsWith(QStringLiteral("请用备份的账套文件恢复，恢复时把日志文件“样本.mdb-wal”移到别的文件夹。") +
                                      withoutBackup(QStringLiteral("样本.mdb"))))
                << said.toStdString();
            if (c.whole == 0) {
                EXPECT_TRUE(said.contains(QStringLiteral("其中保存的内容读不出来"))) << said.toStdString();
                EXPECT_FALSE(said.contains(QStringLiteral("次保存"))) << said.toStdString();
            } else {
                EXPECT_TRUE(said.contains(QStringLiteral("其中前 %1 次保存完整").arg(c.whole))) << said.toStdString();
            }
        }
        if (c.whole > 0) {
            EXPECT_TRUE(checked.contains(QStringLiteral("请不要删除日志文件“样本.mdb-wal”，这 %1 次保存都在其中").arg(c.whole))) << checked.toStdString();
            EXPECT_TRUE(refused.contains(QStringLiteral("，这 %1 次保存都在其中，请保留这个副本").arg(c.whole))) << refused.toStdString();
        }
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("样本.mdb-wal.damaged-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(refused.contains(QStringLiteral("日志文件已另存为“%1”").arg(kept.front()))) << refused.toStdString();
        if (c.whole > 0) {
            // the copy up to the end of its last whole saving, in place of the log
            place(path, logged.file, readBytes(dir.file(kept.front())).left(32 + (commits[std::size_t(c.whole - 1)] + 1) * kFrame));
            EXPECT_EQ(rowsOf(path), 8 * c.whole);
        }
        QFile::remove(dir.file(kept.front()));
    }
}

// The child of the test below: refuses a file whose log is damaged, keeping the log aside.
TEST(DbKill, ChildKeepsADamagedLogAside) {
    const QString path = qEnvironmentVariable("ZT_TEST_DAMAGED_LOG_FILE");
    if (path.isEmpty()) GTEST_SKIP() << "run by DbFixture.ACopyOfADamagedLogKilledHalfWayIsClearedAway";
    try {
        Connection conn(path);
    } catch (const db::Error&) {
    }
    std::exit(0);
}

// A process killed while it writes the copy of a damaged log leaves a temporary of its own,
// which the clean-up of the folder removes once the process is gone; the next refusal keeps
// its copy.
TEST_F(DbFixture, ACopyOfADamagedLogKilledHalfWayIsClearedAway) {
    const LoggedFile logged = loggedFile(path, 2);
    QByteArray wal = logged.wal;
    wal[16] = char(wal[16] ^ 1);
    // long enough that its copy is still being written when the kill comes
    wal += QByteArray(64 << 20, 'x');
    place(path, logged.file, wal);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE), 0);
    QProcess child;
    zt::test::startChildTest(child, QStringLiteral("DbKill.ChildKeepsADamagedLogAside"), {{QStringLiteral("ZT_TEST_DAMAGED_LOG_FILE"), path}});
    ASSERT_TRUE(child.waitForStarted());
    // killed as soon as it makes a file: the copy, under the name it is written under
    bool killed = false;
    alignas(inotify_event) char events[4096];
    for (pollfd p{watch, POLLIN, 0}; !killed && ::poll(&p, 1, 60000) > 0;) {
        const ssize_t n = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && !killed) killed = ::kill(pid_t(child.processId()), SIGKILL) == 0;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    ::close(watch);
    ASSERT_TRUE(killed);
    ASSERT_TRUE(child.waitForFinished());
    ASSERT_EQ(QDir(dir.path()).entryList({QStringLiteral("样本.mdb-wal.damaged-*")}, QDir::Files), QStringList()) << "killed before its copy was named";
    ASSERT_EQ(filesIn(dir.path()).size(), 3) << "the temporary the copy was written under";
    db::removeStaleBuildTemporaries(dir.path());
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("样本.mdb"), QStringLiteral("样本.mdb-wal")}));
    try {
        Connection conn(path);
        ADD_FAILURE() << "opened";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("日志文件已另存为“样本.mdb-wal.damaged-"))) << e.message().toStdString();
    }
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("样本.mdb-wal.damaged-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readBytes(dir.file(kept.front())), wal);
    EXPECT_EQ(filesIn(dir.path()).size(), 3);
}

// Bytes this process has read from files so far (its threads' too).
qint64 bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A connection reads the log beside a file through once to verify it, however many checks it
// passes before it opens (its own, the requirements', the page check's); a second connection,
// the log changed since, verifies it anew.
TEST_F(DbFixture, AConnectionReadsTheLogThroughOnce) {
    // another program holds the file open with a thousand savings in its log
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    auto run = [&](const QString& sql) { ASSERT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sql.toStdString(); };
    run(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; INSERT INTO 样表 VALUES ('2025-01-02', 'A', '甲', 1, 2025);"));
    for (int i = 0; i < 1000; ++i) run(QStringLiteral("UPDATE 样表 SET 金额 = %1;").arg(i));
    const qint64 log = QFileInfo(path + "-wal").size();
    ASSERT_GT(log, 1000 * 4096);
    const qint64 before = bytesRead();
    ASSERT_GE(before, 0);
    {
        Connection conn(path, sampleRequirements());
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT 金额 FROM 样表")), Variant(999.0));
    }
    EXPECT_LT(bytesRead() - before, log * 3 / 2) << "the log is " << log << " bytes";
    // the program writes on, the log then damaged in its last saving's frame header but one
    run(QStringLiteral("UPDATE 样表 SET 金额 = 1000;"));
    QByteArray wal = readBytes(path + "-wal");
    const int frames = int((wal.size() - 32) / kFrame);
    wal[32 + (frames - 3) * kFrame + 9] = char(wal[32 + (frames - 3) * kFrame + 9] ^ 1);
    writeBytes(path + "-wal", wal);
    EXPECT_THROW(Connection(path, sampleRequirements()), db::Error);
    sqlite3_close(h);
}

// What a writer killed at any moment leaves is no damage: the file opens with every saving
// whose commit reached the log, and takes the next one. A kill stops a write at the end of a
// frame header or at a memory page of the file; a log written again from its start keeps the
// frames of its earlier use after a torn one. A changed last frame looks the same as a torn
// one and is taken so: refusing would send the user to an older backup.
TEST_F(DbFixture, WhatAKilledWriterLeavesInTheLogOpens) {
    const LoggedFile logged = loggedFile(path, 5);
    const int last = logged.frames() - 1;
    const LoggedFile reused = loggedFile(path, 5, 1);
    // the frames of the fifth saving, which starts where the fourth's commit frame ends
    int fifth = last;
    while (word32(logged.wal, 32 + (fifth - 1) * kFrame + 4) == 0) --fifth;
    ASSERT_LT(fifth, last - 1);
    ASSERT_EQ(word32(logged.wal, 0), 0x377f0682u) << "checksums of little-endian words";
    const qint64 lastPage = (32 + qint64(last) * kFrame + kFrame - 1) / 4096 * 4096;
    ASSERT_GT(lastPage, 32 + qint64(last) * kFrame + 24);
    const struct {
        const char* name;
        QByteArray file, wal;
        int rows;
    } cases[] = {
        {"the whole log", logged.file, logged.wal, 40},
        {"its header only", logged.file, logged.wal.left(32), 0},
        {"a frame header without its page", logged.file, logged.wal.left(32 + last * kFrame + 24), 32},
        {"a page cut at a memory page", logged.file, logged.wal.left(int(lastPage)), 32},
        {"frames of a saving not committed", logged.file, logged.wal.left(32 + last * kFrame), 32},
        {"the last frame changed", logged.file, [&] { QByteArray w = logged.wal; w.replace(32 + last * kFrame + 500, 16, QByteArray(16, 'X')); return w; }(), 32},
        {"a torn frame over the frames of an earlier use",
         reused.file,
         [&] {
             // the second use wrote its frames over the first's; its last one got its header only
             QByteArray w = reused.wal;
             int frames = 0;
             while (32 + (frames + 1) * kFrame <= w.size() && w.mid(32 + frames * kFrame + 8, 8) == w.mid(16, 8)) ++frames;
             EXPECT_GT(frames, 0);
             EXPECT_GT(w.size(), 32 + frames * kFrame) << "frames of the earlier use after the second's";
             const int at = 32 + (frames - 1) * kFrame + 24;
             w.replace(at, 4096, reused.earlier.mid(at, 4096));
             return w;
         }(),
         40},
        // two kills in a row: a saving stopped before its commit, the next written over the start
        // of its frames (here the first, left not verifying) and stopped after its own
        {"frames of a saving not committed after one that does not verify", logged.file,
         [&] {
             QByteArray w = logged.wal;
             uncommit(w, last);
             w.replace(32 + fifth * kFrame + 1000, 16, QByteArray(16, 'X'));
             return w;
         }(),
         32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        place(path, c.file, c.wal);
        EXPECT_EQ(Connection::check(path, sampleRequirements()), QString());
        EXPECT_EQ(rowsOf(path), c.rows);
        {
            Connection conn(path, sampleRequirements());
            addRow(conn, "2025-01-03", "N", Variant("新"), Variant(1), Variant(2025));
        }
        EXPECT_EQ(rowsOf(path), c.rows + 1);
        EXPECT_EQ(Connection(path).scalar("PRAGMA integrity_check"), Variant("ok"));
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files), QStringList());
    }
}

// A header field out of what the engine writes says what is wrong and what to do, before
// anything reads or writes: a write version of 3 made the file seem read-only, a schema format
// of 9 gave a failure without a name.
TEST_F(DbFixture, AHeaderFieldBeyondTheEnginesSaysWhatIsWrong) {
    const QByteArray whole = readBytes(path);
    const struct {
        const char* name;
        int at;
        char value;
        const char* said;
    } cases[] = {
        {"write version", 18, 3, "文件头中的写入版本号是 3，应为 1 或 2"},
        {"read version", 19, 3, "文件头中的读取版本号是 3，应为 1 或 2"},
        {"schema format", 47, 9, "文件头中的数据库格式号是 9，应为 1 到 4"},
        {"page size", 17, 3, "文件头中的页大小不是数据库的页大小"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = whole;
        bytes[c.at] = c.value;
        writeBytes(path, bytes);
        const QString said = QStringLiteral("账套文件“样本.mdb”已损坏（%1），本程序不能打开它。").arg(QString::fromUtf8(c.said)) +
                             restoreAdvice(QStringLiteral("样本.mdb"));
        EXPECT_EQ(Connection::check(path, sampleRequirements()), said);
        expectEveryUseRefused(path, said);
        EXPECT_EQ(Connection::checkPages(path), said);
        EXPECT_EQ(readBytes(path), bytes);
        EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("样本.mdb")});
    }
}

// A file that does not end where a page ends lost the end of its last page (or has bytes after
// it): the engine reads what is missing as zeros, so the quick check passes it and saves went
// into it. It is refused as damaged before anything reads it, naming the file and the backup.
// A checkpoint killed while it wrote a page past the end leaves the same, but its log holds the
// page whole: that file opens with every saving, and the next write makes it whole again.
TEST_F(DbFixture, AFileThatDoesNotEndWithAWholePageIsRefused) {
    const LoggedFile logged = loggedFile(path, 5);
    place(path, logged.file, logged.wal);
    ASSERT_EQ(rawScalarCount(path, "SELECT count(*) FROM 样表"), 40);   // closing copies the log in
    ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
    const QByteArray whole = readBytes(path);
    const qsizetype before = logged.file.size();
    ASSERT_EQ(before % 4096, 0);
    ASSERT_GT(whole.size(), before + 4096) << "the savings added pages";
    // killed inside the first page the savings added, which the log holds
    const QByteArray cutInNewPage = whole.left(before + 1000);
    const struct {
        const char* name;
        QByteArray file, wal;
        int rows;   // -1: refused
    } cases[] = {
        {"a byte short", whole.left(whole.size() - 1), {}, -1},
        {"a byte more", whole + QByteArray(1, '\0'), {}, -1},
        {"the last page cut in its middle", whole.left(whole.size() - 2048), {}, -1},
        {"a page cut by a killed checkpoint, its log beside it", cutInNewPage, logged.wal, 40},
        {"the same without its log", cutInNewPage, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path + "-wal");
        if (c.wal.isEmpty()) writeBytes(path, c.file);
        else place(path, c.file, c.wal);
        const QStringList files = filesIn(dir.path());
        if (c.rows >= 0) {
            EXPECT_EQ(Connection::check(path, sampleRequirements()), QString());
            EXPECT_EQ(rowsOf(path), c.rows);
            {
                Connection conn(path, sampleRequirements());
                addRow(conn, "2025-01-03", "N", Variant("新"), Variant(1), Variant(2025));
            }
            EXPECT_EQ(rowsOf(path), c.rows + 1);
            EXPECT_EQ(QFileInfo(path).size() % 4096, 0);
            EXPECT_EQ(Connection::checkIntegrity(path), QString());
            continue;
        }
        const QString said = QStringLiteral("账套文件“样本.mdb”已损坏（文件长度 %1 字节不是页大小 4096 字节的整数倍，最后一页不完整），"
                                            "本程序不能打开它。")
                                 .arg(c.file.size()) +
                             restoreAdvice(QStringLiteral("样本.mdb"));
        EXPECT_EQ(Connection::check(path, sampleRequirements()), said);
        EXPECT_EQ(Connection::checkPages(path), said);
        EXPECT_EQ(Connection::checkIntegrity(path), said);
        expectEveryUseRefused(path, said);
        EXPECT_EQ(readBytes(path), c.file);
        EXPECT_EQ(filesIn(dir.path()), files);
    }
    // an empty file holds no page at all: no database file, as before
    writeBytes(path, QByteArray());
    EXPECT_TRUE(Connection::check(path).contains(QStringLiteral("不是本程序的数据库账套文件")));
}

// A connection that only reads leaves the file's bytes as they were: a rollback-journal file
// stays one, what the owner of the schema adds waits for the first write too, and a log
// holding savings (a killed writer's) is left as it was found rather than copied into the file.
TEST_F(DbFixture, AConnectionThatOnlyReadsWritesNothing) {
    rawSql(path, "PRAGMA journal_mode=DELETE; INSERT INTO 样表 VALUES ('2025-01-02', 'A', '甲', 1, 2025);");
    const QByteArray before = readBytes(path);
    ASSERT_EQ(before.mid(18, 2), QByteArray("\x01\x01", 2));
    db::Requirements r = sampleRequirements();
    r.prepare = [](Connection& c) { c.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS 年索引 ON 样表 (年)")); };
    auto indexed = [&] { return rawScalarCount(path, "SELECT count(*) FROM sqlite_master WHERE name='年索引'"); };
    {
        Connection c(path, r);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM 样表")).number(), 1);
        Recordset rs(c, QStringLiteral("SELECT 代码 FROM 样表"));
        EXPECT_EQ(rs.Field(0), Variant("A"));
        db::forEachRow(c, QStringLiteral("SELECT * FROM 样表"), {}, [](const Variant*, int) {});
    }
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("样本.mdb")});
    EXPECT_EQ(indexed(), 0);
    {
        Connection c(path, r);
        addRow(c, "2025-01-03", "B", Variant("乙"), Variant(2), Variant(2025));
    }
    EXPECT_EQ(readBytes(path).mid(18, 2), QByteArray("\x02\x02", 2));
    EXPECT_EQ(indexed(), 1);
    EXPECT_EQ(rowsOf(path), 2);

    const LoggedFile logged = loggedFile(path, 2);
    place(path, logged.file, logged.wal);
    EXPECT_EQ(rowsOf(path), 16);
    EXPECT_EQ(readBytes(path), logged.file);
    EXPECT_EQ(readBytes(path + "-wal"), logged.wal);
    {
        Connection c(path);
        addRow(c, "2025-01-03", "C", Variant("丙"), Variant(3), Variant(2025));
    }
    EXPECT_FALSE(QFileInfo::exists(path + "-wal")) << "a writer's close copies the log into the file";
    EXPECT_EQ(rowsOf(path), 17);
}

// Reading leaves the folder as it was found, whatever lies beside the file: no index (-shm)
// where there was none, a log of no savings not removed, a log's bytes as they were; also where
// two connections of the program read at once, the first or the second closing last.
TEST_F(DbFixture, ReadingLeavesTheFolderAsItFoundIt) {
    const LoggedFile logged = loggedFile(path, 2);
    // a program killed while it had the file open leaves its log beside its index
    QByteArray killedWal, shm;
    {
        writeBytes(path, logged.file);
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, ("PRAGMA wal_autocheckpoint=0;" + savingSql(0) + savingSql(1)).toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(h);
        killedWal = readBytes(path + "-wal");
        shm = readBytes(path + "-shm");
    }
    ASSERT_GT(killedWal.size(), 32);
    ASSERT_FALSE(shm.isEmpty());
    const struct {
        const char* name;
        QByteArray wal;
        QByteArray index;   // null: none
        int rows;
    } cases[] = {
        {"nothing beside it", {}, {}, 0},
        {"a log of no bytes", QByteArray(""), {}, 0},
        {"a log of its header only", walHeaderOnly(), {}, 0},
        {"a log with two savings", logged.wal, {}, 16},
        {"a log with two savings beside its index", killedWal, shm, 16},
        {"an index without its log", {}, shm, 0},
    };
    const std::pair<const char*, std::function<void()>> reads[] = {
        {"the check", [&] { EXPECT_EQ(Connection::check(path, sampleRequirements()), QString()); }},
        {"the page checks", [&] {
             EXPECT_EQ(Connection::checkPages(path), QString());
             EXPECT_EQ(Connection::checkIntegrity(path), QString());
         }},
        {"a command's connection", [&] { rowsOf(path); }},
        {"two connections, the first closing first", [&] {
             auto first = std::make_unique<Connection>(path, sampleRequirements());
             Connection second(path, sampleRequirements());
             first->scalar("SELECT count(*) FROM 样表");
             first.reset();
             second.scalar("SELECT count(*) FROM 样表");
         }},
        {"two connections, the second closing first", [&] {
             Connection first(path, sampleRequirements());
             { Connection second(path, sampleRequirements()); }
             first.scalar("SELECT count(*) FROM 样表");
         }},
        {"a read-only connection", [&] { Connection::openReadOnly(path)->scalar("SELECT count(*) FROM 样表"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [how, read] : reads) {
            SCOPED_TRACE(how);
            writeBytes(path, logged.file);
            QFile::remove(path + "-wal");
            QFile::remove(path + "-shm");
            if (!c.wal.isNull()) writeBytes(path + "-wal", c.wal);
            if (!c.index.isNull()) writeBytes(path + "-shm", c.index);
            const QStringList before = filesIn(dir.path());
            EXPECT_EQ(Connection(path).scalar("SELECT count(*) FROM 样表").number(), c.rows);
            read();
            EXPECT_EQ(filesIn(dir.path()), before);
            EXPECT_EQ(readBytes(path), logged.file);
            if (!c.wal.isNull()) {
                EXPECT_EQ(readBytes(path + "-wal"), c.wal);
            }
            if (!c.index.isNull()) {
                EXPECT_EQ(readBytes(path + "-shm"), c.index);
            }
        }
    }
    // An index beside a log that holds nothing, which the engine builds anew in place as it
    // reads: the checks, which a refused file meets alone, put it back as they found it (a
    // command's connection takes such a log for a program's that had the file open, see above).
    const std::pair<const char*, QByteArray> indexes[] = {{"an index of no bytes", QByteArray("")}, {"an index", shm}};
    for (const auto& [name, index] : indexes) {
        SCOPED_TRACE(name);
        for (const auto& [how, read] : reads) {
            if (QByteArray(how).startsWith("a command") || QByteArray(how).startsWith("two")) continue;
            SCOPED_TRACE(how);
            writeBytes(path, logged.file);
            writeBytes(path + "-wal", walHeaderOnly());
            writeBytes(path + "-shm", index);
            read();
            EXPECT_EQ(readBytes(path), logged.file);
            EXPECT_EQ(readBytes(path + "-wal"), walHeaderOnly());
            EXPECT_EQ(readBytes(path + "-shm"), index);
        }
    }
}

// The child of the test below: a file whose page check runs beside a connection, a failure of
// the layer, and the program's end at once, the check still under way.
TEST(DbExit, ChildEndsWhileAPageCheckRuns) {
    const QString path = qEnvironmentVariable("ZT_TEST_CHECKED_FILE");
    if (path.isEmpty()) GTEST_SKIP() << "run by DbExit.EndingWhileAPageCheckRunsSaysNothing";
    {
        Connection c(path, {}, db::PageCheck::Background);
        try {
            c.scalar(QStringLiteral("SELECT * FROM 没有的表"));
        } catch (const db::Error&) {
        }
    }
    std::fflush(stdout);
    std::exit(0);
}

// A program that ends while the check of a file's pages runs on its thread stops the check
// through the layer's failure path, whose statics must still be there.
TEST(DbExit, EndingWhileAPageCheckRunsSaysNothing) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "the check runs beside a connection on two processors only";
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("大.mdb"));
    rawSql(path, "PRAGMA journal_mode=WAL; CREATE TABLE t (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                 "INSERT INTO t SELECT randomblob(120) FROM n;");
    for (int run = 0; run < 3; ++run) {
        QProcess child;
        zt::test::startChildTest(child, QStringLiteral("DbExit.ChildEndsWhileAPageCheckRuns"), {{QStringLiteral("ZT_TEST_CHECKED_FILE"), path}});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString said = QString::fromUtf8(child.readAllStandardError());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_FALSE(said.contains(QStringLiteral("QRegularExpression"))) << said.toStdString();
    }
}

// The child of the test below: one program that saves into the file or checks it as a command
// does, on connections of its own, a moment apart as commands start (so that the file is now
// and then open in no program and its log is copied into it and removed). ZT_TEST_SHARED_ROLE
// "save" or "check", ZT_TEST_SHARED_TIMES operations; each saving's code ("saved CODE") and
// each refusal ("refused: TEXT") is printed on a line of its own.
TEST(DbShared, ChildSavesOrChecks) {
    const QString path = qEnvironmentVariable("ZT_TEST_SHARED_FILE");
    if (path.isEmpty()) GTEST_SKIP() << "run by DbShared.SavesAndChecksAtOnceSeeNoDamage";
    const QString role = qEnvironmentVariable("ZT_TEST_SHARED_ROLE");
    const int times = qEnvironmentVariableIntValue("ZT_TEST_SHARED_TIMES");
    for (int i = 0; i < times; ++i) {
        try {
            if (role == QLatin1String("check")) {
                QString why = Connection::check(path, sampleRequirements());
                if (why.isEmpty()) why = Connection::checkPages(path);
                if (!why.isEmpty()) std::printf("refused: %s\n", qPrintable(why));
            } else {
                const QString code = QStringLiteral("%1-%2").arg(::getpid()).arg(i);
                Connection c(path, sampleRequirements());
                // rows that take new pages, so that copying the log into the file grows it
                db::Transaction tx(c);
                c.execute(QStringLiteral("INSERT INTO 样表 VALUES ('2025-06-30', ?, '并发', 1, 2025)"), {Variant(code)});
                c.execute(QStringLiteral("INSERT INTO 样表 VALUES ('2025-06-30', 'x', ?, 1, 2025)"), {Variant(QString(3000, QChar(u'账')))});
                tx.commit();
                std::printf("saved %s\n", qPrintable(code));
            }
        } catch (const db::Error& e) {
            std::printf("refused: %s\n", qPrintable(e.message()));
        }
        std::fflush(stdout);
        QThread::msleep(60);
    }
}

// Two programs saving into a file while two others check it, each opening and closing the file
// for every step, so that the log comes and goes and is copied into the file meanwhile: a check
// sees one state of the file as the engine's own reads do, never pages another program is
// writing, so nothing is refused as damaged; every saving is in the file.
TEST(DbShared, SavesAndChecksAtOnceSeeNoDamage) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("共用.mdb"));
    Connection::create(path)->createTables(sampleSchema());
    rawSql(path, "CREATE INDEX 代码索引 ON 样表 (代码); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                 "INSERT INTO 样表 SELECT '2025-01-02', 'R' || i, hex(randomblob(40)), i, 2025 FROM n;");
    const struct {
        const char* role;
        int times;
    } programs[] = {{"save", 100}, {"save", 100}, {"check", 50}, {"check", 50}};
    std::vector<std::unique_ptr<QProcess>> children;
    for (const auto& p : programs) {
        children.push_back(std::make_unique<QProcess>());
        zt::test::startChildTest(*children.back(), QStringLiteral("DbShared.ChildSavesOrChecks"),
                                 {{QStringLiteral("ZT_TEST_SHARED_FILE"), path},
                                  {QStringLiteral("ZT_TEST_SHARED_ROLE"), QString::fromLatin1(p.role)},
                                  {QStringLiteral("ZT_TEST_SHARED_TIMES"), QString::number(p.times)}});
    }
    QStringList saved, refused;
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(300000));
        for (const QString& line : QString::fromUtf8(child->readAllStandardOutput()).split(u'\n')) {
            if (line.startsWith(QLatin1String("saved "))) saved << line.mid(6);
            else if (line.startsWith(QLatin1String("refused: "))) refused << line.mid(9);
        }
    }
    EXPECT_TRUE(refused.isEmpty()) << refused.size() << " refused, first: " << refused.value(0).toStdString();
    EXPECT_EQ(saved.size(), 200);
    EXPECT_EQ(rawScalarCount(path, "SELECT count(*) FROM 样表 WHERE 名称='并发'"), saved.size());
    Connection c(path, sampleRequirements());
    for (const QString& code : saved)
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM 样表 WHERE 代码=?"), {Variant(code)}).number(), 1) << code.toStdString();
    EXPECT_EQ(Connection::checkPages(path), QString());
}
