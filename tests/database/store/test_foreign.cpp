// Files that are not whole account sets of ours: foreign and damaged files are refused by
// every operation without a byte written, and a creation killed at any moment leaves either
// nothing or a whole account set under the name.

#include "database/store/creation.h"
#include "database/store/settings.h"
#include "database/store/signatories.h"
#include "database/store/utilities.h"
#include "database/store/widening.h"
#include "dbstore_test_util.h"
#include "support/redefine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <iostream>

using namespace store;

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Changes a file with the engine directly, the way another program would; the file is left in
// rollback-journal mode, so a switch to WAL would show in its header.
void rawSql(const QString& path, const QString& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    char* error = nullptr;
    const QByteArray text = ("PRAGMA journal_mode=DELETE;" + sql).toUtf8();
    EXPECT_EQ(sqlite3_exec(h, text.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(h);
}

using Operation = std::function<void(const QString&)>;

// Every operation that opens an existing account set.
const std::vector<std::pair<const char*, Operation>>& operations() {
    static const std::vector<std::pair<const char*, Operation>> list = {
        {"settings", [](const QString& p) { AccountSetSettings s; LoadAccountSetSettings(p, s); }},
        {"signatories", [](const QString& p) { saveSignatories(p, SignatoryValues{}); }},
        {"full names", [](const QString& p) { RebuildAccountFullNames(p); }},
        {"widening", [](const QString& p) { widenAccountCodeLevel(p, QStringLiteral("422222"), 2); }},
        {"seeding", [](const QString& p) { seedAccountSet(p, 1); }},
        {"categories", [](const QString& p) { AuxCategoryList l; LoadAuxCategoryList(p, l); }},
        {"open", [](const QString& p) {
             QString problem;
             if (OpenAccountSetDatabase(QFileInfo(p).path(), QFileInfo(p).fileName(), &problem).isEmpty())
                 throw db::Error(problem);
         }},
    };
    return list;
}

// Copies `source` (or a new file when empty) to `path` and runs `sql` on the copy in WAL
// mode, leaving what it wrote in a -wal file beside it, with or without its -shm index, as
// a program killed while writing leaves it.
void leaveInWal(const QString& source, const QString& path, const QString& sql, bool withIndex) {
    zt::test::ScratchDir work;
    const QString file = work.file(QStringLiteral("work.db"));
    if (!source.isEmpty()) {
        ASSERT_TRUE(QFile::copy(source, file));
    }
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
    char* error = nullptr;
    const QByteArray text = ("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;" + sql).toUtf8();
    EXPECT_EQ(sqlite3_exec(h, text.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (withIndex || QLatin1String(suffix) != QLatin1String("-shm")) {
            EXPECT_TRUE(QFile::copy(file + QLatin1String(suffix), path + QLatin1String(suffix))) << suffix;
        }
    }
    sqlite3_close(h);
}

// Every file of a folder with its bytes.
std::map<QString, QByteArray> folderBytes(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QString& f : filesIn(folder)) out[f] = readBytes(QDir(folder).filePath(f));
    return out;
}

// Every operation refuses the file with a message naming it and holding `needle`, and
// leaves its folder as it was, every file's bytes included.
void expectRefusedWithoutWriting(const QString& path, const QString& needle) {
    const QString folder = QFileInfo(path).path();
    const std::map<QString, QByteArray> before = folderBytes(folder);
    for (const auto& [what, operation] : operations()) {
        SCOPED_TRACE(what);
        try {
            operation(path);
            ADD_FAILURE() << "accepted";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(needle)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QFileInfo(path).fileName())) << e.message().toStdString();
        }
        EXPECT_TRUE(folderBytes(folder) == before) << "the folder changed: " << filesIn(folder).join(u' ').toStdString();
    }
}

QString dbtool() { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("dbtool")); }

} // namespace

TEST(ForeignFiles, RefusedByEveryOperationWithoutWriting) {
    zt::test::ScratchDir dir;
    const QString whole = accountSetFilePath(dir.path(), QStringLiteral("原样"));
    createAccountSet(whole, 1);

    struct Case {
        const char* name;
        QString sql;                 // applied to a copy of a whole account set
        QByteArray bytes;            // or the whole file
        QString needle;
    };
    QByteArray damaged("SQLite format 3\0", 16);
    damaged.append(QByteArray(8176, '\x33'));
    // another program's file whose header asks for a log by its read version only
    const QString foreign = dir.file(QStringLiteral("别人.db"));
    rawSql(foreign, QStringLiteral("CREATE TABLE x(a, b);"));
    QByteArray halfWal = readBytes(foreign);
    QFile::remove(foreign);
    halfWal[18] = 0;
    halfWal[19] = 2;
    const Case cases[] = {
        {"他库", {}, {}, QStringLiteral("缺少数据表")},
        {"文本序号", QStringLiteral("UPDATE 账套基础信息表 SET 序号='第'||序号 WHERE 序号<5;"), {}, QStringLiteral("序号“第1”")},
        {"递归视图",
         QStringLiteral("DROP TABLE 凭证表; CREATE VIEW 凭证表 AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) "
                        "SELECT x AS 日期, x AS 年, x AS 月 FROM r;"),
         {}, QStringLiteral("视图")},
        {"缺表", QStringLiteral("DROP TABLE 常用摘要表;"), {}, QStringLiteral("缺少数据表“常用摘要表”")},
        {"缺列", QStringLiteral("ALTER TABLE 账套基础信息表 DROP COLUMN 备注;"), {}, QStringLiteral("缺少列“备注”")},
        {"损坏", {}, damaged, QStringLiteral("损坏")},
        {"读版本日志", {}, halfWal, QStringLiteral("缺少数据表")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromUtf8(c.name) + QStringLiteral(".mdb"));
        if (QString::fromUtf8(c.name) == QStringLiteral("他库")) {
            rawSql(path, QStringLiteral("CREATE TABLE x(a, b); INSERT INTO x VALUES (1, 'q');"));
        } else if (!c.bytes.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        } else {
            ASSERT_TRUE(QFile::copy(whole, path));
            rawSql(path, c.sql);
        }
        expectRefusedWithoutWriting(path, c.needle);
    }

    // The same account set written by another program in rollback mode is ours: read with its
    // bytes as they were (a read never writes), and switched to WAL by the first write.
    const QString rollback = dir.file(QStringLiteral("回滚.mdb"));
    ASSERT_TRUE(QFile::copy(whole, rollback));
    rawSql(rollback, QStringLiteral("UPDATE 账套基础信息表 SET 参数='回滚公司' WHERE 序号=1;"));
    const std::map<QString, QByteArray> before = folderBytes(dir.path());
    ASSERT_EQ(before.at(QStringLiteral("回滚.mdb")).mid(18, 2), QByteArray("\x01\x01", 2));
    AccountSetSettings s;
    LoadAccountSetSettings(rollback, s);
    EXPECT_EQ(s.unitName, QStringLiteral("回滚公司"));
    AuxCategoryList categories;
    LoadAuxCategoryList(rollback, categories);
    EXPECT_TRUE(folderBytes(dir.path()) == before) << "a read changed the folder";
    saveSignatories(rollback, SignatoryValues{});
    EXPECT_EQ(storetest::scalar(rollback, QStringLiteral("PRAGMA journal_mode")), db::Variant("wal"));
}

// A WAL file is judged with what its -wal holds, and a refused one leaves its folder as it
// was: no -shm index appears beside it and neither file changes.
TEST(ForeignFiles, WalFilesAreJudgedWithTheirLogAndRefusedWithoutWriting) {
    zt::test::ScratchDir dir;
    const QString whole = accountSetFilePath(dir.path(), QStringLiteral("原样"));
    createAccountSet(whole, 1);
    const struct {
        const char* name;
        bool ours;        // start from a whole account set
        QString sql;
        QString needle;
    } cases[] = {
        {"他库", false, QStringLiteral("CREATE TABLE x(a, b); INSERT INTO x VALUES (1, 'q');"), QStringLiteral("缺少数据表")},
        // whole in the main file; the table goes in the log only
        {"日志缺表", true, QStringLiteral("DROP TABLE 常用摘要表;"), QStringLiteral("缺少数据表“常用摘要表”")},
    };
    for (const auto& c : cases) {
        for (const bool withIndex : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withIndex ? " with -shm" : " without -shm"));
            zt::test::ScratchDir folder;
            const QString path = folder.file(QString::fromUtf8(c.name) + QStringLiteral(".mdb"));
            leaveInWal(c.ours ? whole : QString(), path, c.sql, withIndex);
            ASSERT_EQ(filesIn(folder.path()).size(), withIndex ? 3 : 2) << filesIn(folder.path()).join(u' ').toStdString();
            expectRefusedWithoutWriting(path, c.needle);
        }
    }

    // An account set of ours whose last change is in its log only is read with that change.
    for (const bool withIndex : {false, true}) {
        SCOPED_TRACE(withIndex ? "with -shm" : "without -shm");
        zt::test::ScratchDir folder;
        const QString path = folder.file(QStringLiteral("中断.mdb"));
        leaveInWal(whole, path, QStringLiteral("UPDATE 账套基础信息表 SET 参数='日志公司' WHERE 序号=1;"), withIndex);
        AccountSetSettings s;
        LoadAccountSetSettings(path, s);
        EXPECT_EQ(s.unitName, QStringLiteral("日志公司"));
    }
}

// A table rebuilt by another program with a rule of its own (its rows copied back, its indexes
// made again) would rewrite or drop what is saved into it: every operation refuses the file,
// naming the table and the rule, and leaves it as it was.
TEST(ForeignFiles, RedefinedTablesAreRefusedByEveryOperation) {
    zt::test::ScratchDir dir;
    const QString whole = accountSetFilePath(dir.path(), QStringLiteral("原样"));
    createAccountSet(whole, 1);
    const struct {
        const char* name;
        QString table;
        const char* from;   // in the table's definition as the program writes it
        const char* to;     // or, with `from` "", the statements that redefine it
        const char* needle;
    } cases[] = {
        {"借方默认", kVoucherTable, "\"本币借方\" DOUBLE", "\"本币借方\" DOUBLE NOT NULL ON CONFLICT REPLACE DEFAULT 1000",
         "列“本币借方”不允许为空；列“本币借方”有默认值 1000；列“本币借方”的非空约束带有 ON CONFLICT REPLACE：空值换成默认值保存"},
        {"行号唯一", kVoucherTable, "\"凭证行号\" LONG)", "\"凭证行号\" LONG, UNIQUE(\"年\",\"月\",\"凭证行号\") ON CONFLICT REPLACE)",
         "有唯一约束（年、月、凭证行号），带有 ON CONFLICT REPLACE：保存时删除与它重复的已有行"},
        {"贷方忽略", kVoucherTable, "\"本币贷方\" DOUBLE", "\"本币贷方\" DOUBLE NOT NULL ON CONFLICT IGNORE",
         "列“本币贷方”不允许为空；列“本币贷方”的非空约束带有 ON CONFLICT IGNORE：有空值的行不保存"},
        {"科目唯一", kAccountTable, "\"科目编码\" TEXT(40) NOT NULL", "\"科目编码\" TEXT(40) NOT NULL UNIQUE ON CONFLICT IGNORE",
         "有唯一约束（科目编码），带有 ON CONFLICT IGNORE"},
        {"参数不分大小写", kSettingsTable, "\"参数\" TEXT(200)", "\"参数\" TEXT(200) COLLATE NOCASE", "列“参数”的排序规则是 NOCASE"},
        {"索引降序", kVoucherTable, "", "DROP INDEX zt_voucher_code; CREATE INDEX zt_voucher_code ON 凭证表 (科目代码 DESC);",
         "索引“zt_voucher_code”的列“科目代码”按降序排列"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::ScratchDir folder;
        const QString path = folder.file(QString::fromUtf8(c.name) + QStringLiteral(".mdb"));
        ASSERT_TRUE(QFile::copy(whole, path));
        if (*c.from) {
            ASSERT_EQ(zt::test::redefineTable(path, c.table, QString::fromUtf8(c.from), QString::fromUtf8(c.to)), QString());
        } else {
            rawSql(path, QString::fromUtf8(c.to));
        }
        expectRefusedWithoutWriting(path, QStringLiteral("数据表“%1”的定义与本程序建立的不同：").arg(c.table));
        expectRefusedWithoutWriting(path, QString::fromUtf8(c.needle));
    }
}

// Every definition the program has written opens: a new set, a blank one seeded afterwards (as
// the new-set window makes it), one made before 凭证表 had its indexes (which the first write
// adds), one whose indexes an earlier version wrote with its own statement, one another program
// wrote back in rollback mode, the generated book, and the same definitions written with other
// spacing, case and quoting. (The converted workbook and the sample the build makes are checked
// with the conversion.)
TEST(ForeignFiles, EveryDefinitionTheProgramWroteOpens) {
    zt::test::ScratchDir dir;
    const QString made = accountSetFilePath(dir.path(), QStringLiteral("原样"));
    createAccountSet(made, 1);
    const struct {
        const char* name;
        QString sql;        // applied to a copy of the new set; "blank" a blank set seeded afterwards
    } cases[] = {
        {"新建", {}},
        {"空白后填", QStringLiteral("blank")},
        {"无索引", QStringLiteral("DROP INDEX zt_voucher_key; DROP INDEX zt_voucher_code;")},
        {"早先的索引",
         QStringLiteral("DROP INDEX zt_voucher_key; DROP INDEX zt_voucher_code; "
                        "CREATE INDEX IF NOT EXISTS zt_voucher_key ON \"凭证表\" (年, 月, 凭证字, 凭证号码, 凭证行号); "
                        "CREATE INDEX IF NOT EXISTS zt_voucher_code ON \"凭证表\" (科目代码);")},
        {"回滚", QStringLiteral("UPDATE 账套基础信息表 SET 参数='回滚公司' WHERE 序号=1;")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromUtf8(c.name) + QStringLiteral(".mdb"));
        if (c.sql == QLatin1String("blank")) {
            createAccountSetFile(path);
            seedAccountSet(path, 1);
        } else {
            ASSERT_TRUE(QFile::copy(made, path));
            if (!c.sql.isEmpty()) rawSql(path, c.sql);
        }
        EXPECT_EQ(checkAccountSetFile(path), QString());
        AccountSetSettings s;
        LoadAccountSetSettings(path, s);
        saveSignatories(path, SignatoryValues{});
        EXPECT_EQ(storetest::count(path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index'")), 2);
        EXPECT_EQ(checkAccountSetFile(path), QString());
    }
    // the generated book (dbtool generate)
    if (QFileInfo(dbtool()).isExecutable()) {
        const QString generated = dir.file(QStringLiteral("生成.mdb"));
        QProcess p;
        p.start(dbtool(), {QStringLiteral("generate"), generated, QStringLiteral("30"), QStringLiteral("300")});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(checkAccountSetFile(generated), QString());
    }
    // each table written with other spacing, case and quoting
    const QString other = dir.file(QStringLiteral("另写.mdb"));
    ASSERT_TRUE(QFile::copy(made, other));
    for (const db::TableDef& t : accountSetTables()) {
        const db::ColumnDef& first = t.columns.front();
        const QString written = db::quoteIdentifier(first.name) + QLatin1Char(' ') + db::declaredType(first);
        QString retyped = QStringLiteral("[%1] %2").arg(first.name, db::declaredType(first).toLower().replace(QLatin1Char('('), QStringLiteral(" ( ")));
        ASSERT_EQ(zt::test::redefineTable(other, t.name, written, retyped), QString());
    }
    EXPECT_EQ(checkAccountSetFile(other), QString());
}

TEST(AccountSetCreation, NeverThroughASymbolicLink) {
    zt::test::ScratchDir dir;
    zt::test::ScratchDir outside;
    const QString path = accountSetFilePath(dir.path(), QStringLiteral("链接"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside.file("外面.mdb")).constData(), QFile::encodeName(path).constData()), 0);
    for (const auto& create : {std::function<void()>([&] { createAccountSet(path, 1); }),
                               std::function<void()>([&] { createAccountSetFile(path); })}) {
        try {
            create();
            ADD_FAILURE() << "created";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("符号链接"))) << e.message().toStdString();
        }
        EXPECT_TRUE(filesIn(outside.path()).isEmpty());
        EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("链接.mdb")});
    }
}

// `dbtool new` killed at random moments: under the name there is either nothing or a whole
// account set that `dbtool settings` reads with its settings. ZT_KILL_RUNS sets the number of
// kills (20 by default).
TEST(AccountSetCreation, KilledCreationLeavesNothingOrAWholeSet) {
    if (!QFileInfo(dbtool()).isExecutable()) GTEST_SKIP() << "dbtool is not built";
    const int runs = qEnvironmentVariableIsSet("ZT_KILL_RUNS") ? qEnvironmentVariableIntValue("ZT_KILL_RUNS") : 20;
    zt::test::ScratchDir dir;

    // One run to the end sets the span of the kill moments.
    QElapsedTimer clock;
    clock.start();
    QProcess first;
    first.start(dbtool(), {QStringLiteral("new"), dir.file(QStringLiteral("完整.mdb")), QStringLiteral("1")});
    ASSERT_TRUE(first.waitForFinished());
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    const int span = static_cast<int>(std::max<qint64>(clock.elapsed(), 20) * 5 / 4);

    auto settingsOf = [](const QString& path) {
        QProcess p;
        p.start(dbtool(), {QStringLiteral("settings"), path});
        p.waitForFinished();
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    int absent = 0;
    int complete = 0;
    int midway = 0;   // killed while its temporary was being filled
    for (int i = 0; i < runs; ++i) {
        const QString path = dir.file(QStringLiteral("中断%1.mdb").arg(i));
        QProcess p;
        p.start(dbtool(), {QStringLiteral("new"), path, QStringLiteral("1")});
        ASSERT_TRUE(p.waitForStarted());
        const QString pid = QStringLiteral("-%1-").arg(p.processId());
        QThread::msleep(QRandomGenerator::global()->bounded(span));
        p.kill();
        p.waitForFinished();
        for (const QString& name : filesIn(dir.path()))
            if (db::Connection::isBuildTemporary(name) && name.contains(pid) && name.endsWith(QStringLiteral(".tmp"))) ++midway;
        if (!QFileInfo::exists(path)) {
            ++absent;
            continue;
        }
        ++complete;
        const auto [code, text] = settingsOf(path);
        EXPECT_EQ(code, 0) << path.toStdString() << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("会计制度\t1\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("科目代码结构\t422222\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("凭证字\t记-\n"))) << text.toStdString();
    }
    std::cout << "killed " << runs << " creations: " << absent << " left nothing (" << midway
              << " of them killed while filling), " << complete << " a whole account set\n";

    // Apart from whole sets only temporaries of the killed runs remain, and the next creation in
    // the folder removes them.
    createAccountSet(accountSetFilePath(dir.path(), QStringLiteral("之后")), 1);
    for (const QString& name : filesIn(dir.path())) {
        EXPECT_FALSE(db::Connection::isBuildTemporary(name)) << name.toStdString();
        static const QRegularExpression allowed(QStringLiteral("^(完整|之后|中断\\d+)\\.mdb(-wal|-shm)?$"));
        EXPECT_TRUE(allowed.match(name).hasMatch()) << name.toStdString();
    }
}
