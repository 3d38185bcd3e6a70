// The sample account set in the states a file meets outside the program's control: left by a
// save killed at any moment, saved into by several programs at once, carrying triggers planted
// by someone else, lying in a folder that may not be written, with damaged pages. Each is run
// through dbtool, as a user's command runs.

#include "fuzz/walheader.h"
#include "database/store/settings.h"
#include "dbstore_test_util.h"
#include "support/test_env.h"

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

#include <functional>
#include <iostream>
#include <map>
#include <vector>

namespace {

QString dbtool() { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("dbtool")); }

QString sampleSource() {
    return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/shilizhangtao.mdb"));
}

#define REQUIRE_TOOL_AND_SAMPLE()                                                                            \
    do {                                                                                                     \
        if (!QFileInfo(dbtool()).isExecutable() || !QFileInfo::exists(sampleSource()))                       \
            GTEST_SKIP() << "dbtool or the sample account set is not built";                                 \
    } while (0)

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// dbtool with a runtime folder of its own, so that what it prints on its error stream is its
// own words only.
void prepareTool(QProcess& p) {
    static const zt::test::ScratchDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    p.setProcessEnvironment(env);
}

ToolRun runDbtool(const QStringList& args) {
    QProcess p;
    prepareTool(p);
    p.start(dbtool(), args);
    p.waitForFinished(zt::test::kProcessWaitMs);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString copySample(const zt::test::ScratchDir& dir, const QString& name = QStringLiteral("s.mdb")) {
    const QString path = dir.file(name);
    QFile::copy(sampleSource(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

std::map<QString, QByteArray> folderBytes(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out[f] = readBytes(QDir(folder).filePath(f));
    return out;
}

// The engine alone, as another program reads the file (and so recovers whatever a killed
// writer left).
QString rawScalar(const QString& path, const char* sql) {
    sqlite3* h = nullptr;
    QString value;
    if (sqlite3_open(QFile::encodeName(path).constData(), &h) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else
            value = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return value;
}

void rawExec(const QString& path, const QString& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(h);
}

// A copy of the sample with `damage` done to its bytes, given the first page of 常用摘要表 (a
// table no save and no report reads); its bytes before in `whole` when asked.
QString damagedSample(const zt::test::ScratchDir& dir, const std::function<void(QByteArray&, int rootPage)>& damage,
                      QByteArray* whole = nullptr) {
    const QString mdb = copySample(dir);
    const int root = rawScalar(mdb, "SELECT rootpage FROM sqlite_master WHERE name='常用摘要表'").toInt();
    EXPECT_GT(root, 1);
    QByteArray bytes = readBytes(mdb);
    if (whole) *whole = bytes;
    damage(bytes, root);
    writeBytes(mdb, bytes);
    return mdb;
}

// A voucher of two lines under number `number` (2025-03-31).
QString voucherJson(const zt::test::ScratchDir& dir, int number, const QString& summary = QStringLiteral("报销差旅费")) {
    const QString path = dir.file(QStringLiteral("v%1-%2.json").arg(number).arg(QRandomGenerator::global()->generate()));
    writeBytes(path, QStringLiteral(R"({"日期": "2025-03-31", "凭证号码": "%1", "lines": [
        {"摘要": "%2", "科目代码": "560204", "科目名称": "管理费用-差旅费", "辅助核算代码": "3003", "借方金额": "12.00"},
        {"摘要": "%2", "科目代码": "1001", "科目名称": "库存现金", "贷方金额": 12}]})")
                         .arg(number)
                         .arg(summary)
                         .toUtf8());
    return path;
}

// The lines of 记-N in March 2025, per number that has any.
std::map<int, int> marchLinesAbove(const QString& path, int from) {
    std::map<int, int> lines;
    db::Connection c(path, store::accountSetRequirements());
    db::Recordset rs(c, QStringLiteral("SELECT 凭证号码, count(*) FROM 凭证表 WHERE 年=2025 AND 月=3 AND 凭证号码>=? GROUP BY 凭证号码"),
                     {db::Variant(from)});
    for (; !rs.Eof(); rs.MoveNext()) lines[int(rs.Field(0).number())] = int(rs.Field(1).number());
    return lines;
}

using fuzz::walHeaderOnly;

// What a refusal of the damaged sample says to do without a backup, which the program makes
// none of for a database set.
QString noBackupAdvice() {
    return QStringLiteral("本程序不备份数据库账套，备份是您自己复制保存的账套文件；没有备份时，请先把文件夹中名称以“s.mdb”开头的文件复制一份留存");
}

// What reading commands print or say, English words of the engine included.
bool hasEnglish(const QString& text) {
    static const QRegularExpression english(QStringLiteral("\\b(database|disk|image|malformed|unable|open|file|error|locking)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return english.match(text).hasMatch();
}

// The reading commands of a user on the sample, their outputs in `out`.
std::vector<std::pair<const char*, QStringList>> readingCommands(const QString& mdb, const zt::test::ScratchDir& out) {
    return {
        {"vouchers", {QStringLiteral("vouchers"), mdb, QStringLiteral("2025")}},
        {"balance", {QStringLiteral("balance"), mdb, QStringLiteral("2025"), QStringLiteral("3"), out.file(QStringLiteral("b.xlsx"))}},
        {"statement",
         {QStringLiteral("statement"), mdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs-se"), out.file(QStringLiteral("s.tsv"))}},
        {"ledger",
         {QStringLiteral("ledger"), mdb, QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("2025"),
          out.file(QStringLiteral("l.xlsx"))}},
        {"to-workbook", {QStringLiteral("to-workbook"), mdb, out.file(QStringLiteral("w.xlsm"))}},
    };
}

} // namespace

// A save killed right after it started the log leaves a -wal of its header only beside an
// empty -shm index. The file is whole: every command goes on with it, and the next save
// recovers the log.
TEST(KilledSaves, AHeaderOnlyLogBesideAnEmptyIndexOpens) {
    REQUIRE_TOOL_AND_SAMPLE();
    zt::test::ScratchDir dir;
    const QString mdb = copySample(dir);
    const QString lines = rawScalar(mdb, "SELECT count(*) FROM 凭证表");
    writeBytes(mdb + QStringLiteral("-wal"), walHeaderOnly());
    writeBytes(mdb + QStringLiteral("-shm"), QByteArray());

    QString problem;
    EXPECT_EQ(store::OpenAccountSetDatabase(dir.path(), QStringLiteral("s.mdb"), &problem), mdb) << problem.toStdString();
    const ToolRun listed = runDbtool({QStringLiteral("vouchers"), mdb, QStringLiteral("2025")});
    EXPECT_EQ(listed.code, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.err.isEmpty()) << listed.err.toStdString();
    const ToolRun saved = runDbtool({QStringLiteral("save-voucher"), mdb, voucherJson(dir, 90)});
    EXPECT_EQ(saved.code, 0) << saved.err.toStdString();
    EXPECT_EQ(rawScalar(mdb, "SELECT count(*) FROM 凭证表"), QString::number(lines.toInt() + 2));
    EXPECT_EQ(rawScalar(mdb, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// `dbtool save-voucher` killed at random moments: the file always opens afterwards, is whole
// by the engine's check, and holds each voucher whole or not at all. ZT_KILL_RUNS sets the
// number of kills (16 by default).
TEST(KilledSaves, NeverHalfAVoucherAndTheFileStillOpens) {
    REQUIRE_TOOL_AND_SAMPLE();
    const int runs = qEnvironmentVariableIsSet("ZT_KILL_RUNS") ? qEnvironmentVariableIntValue("ZT_KILL_RUNS") : 16;
    zt::test::ScratchDir dir;
    const QString mdb = copySample(dir);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(runDbtool({QStringLiteral("save-voucher"), mdb, voucherJson(dir, 100)}).code, 0);
    const int span = int(std::max<qint64>(clock.elapsed(), 30) * 5 / 4);
    int whole = 0;
    for (int i = 1; i <= runs; ++i) {
        SCOPED_TRACE(i);
        QProcess p;
        prepareTool(p);
        p.start(dbtool(), {QStringLiteral("save-voucher"), mdb, voucherJson(dir, 100 + i)});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(QRandomGenerator::global()->bounded(span));
        p.kill();
        p.waitForFinished();
        QString problem;
        ASSERT_FALSE(store::OpenAccountSetDatabase(dir.path(), QStringLiteral("s.mdb"), &problem).isEmpty()) << problem.toStdString();
        for (const auto& [number, count] : marchLinesAbove(mdb, 100)) {
            EXPECT_EQ(count, 2) << "记-" << number;
            if (number == 100 + i) ++whole;
        }
    }
    const ToolRun listed = runDbtool({QStringLiteral("vouchers"), mdb, QStringLiteral("2025"), QStringLiteral("--month"), QStringLiteral("3")});
    EXPECT_EQ(listed.code, 0) << listed.err.toStdString();
    EXPECT_EQ(rawScalar(mdb, "PRAGMA integrity_check"), QStringLiteral("ok"));
    std::cout << "killed " << runs << " saves: " << whole << " stored whole, the rest not at all\n";
}

// Three programs saving into one file at once, each trying the same numbers: every number is
// stored once, by one of them, the others told it is taken; nothing else fails and a save
// that waited for the others says nothing about it.
TEST(ConcurrentSaves, EachNumberOnceAndNoNoise) {
    REQUIRE_TOOL_AND_SAMPLE();
    zt::test::ScratchDir dir;
    const QString mdb = copySample(dir);
    constexpr int kWriters = 3, kNumbers = 6, kFirst = 200;
    struct Writer {
        std::vector<QString> files;
        std::unique_ptr<QProcess> process;
        int next = 0;
    };
    std::vector<Writer> writers(kWriters);
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kNumbers; ++n) writers[w].files.push_back(voucherJson(dir, kFirst + n, QStringLiteral("写者%1").arg(w)));
    int stored = 0, taken = 0;
    QStringList unexpected;
    auto start = [&](Writer& w) {
        w.process = std::make_unique<QProcess>();
        prepareTool(*w.process);
        w.process->start(dbtool(), {QStringLiteral("save-voucher"), mdb, w.files[w.next++]});
    };
    for (Writer& w : writers) start(w);
    for (bool running = true; running;) {
        running = false;
        for (Writer& w : writers) {
            if (!w.process) continue;
            running = true;
            if (!w.process->waitForFinished(10)) continue;
            const QString out = QString::fromUtf8(w.process->readAllStandardOutput());
            const QString err = QString::fromUtf8(w.process->readAllStandardError());
            if (w.process->exitCode() == 0 && err.isEmpty()) ++stored;
            else if (w.process->exitCode() == 1 && (out + err).contains(QStringLiteral("当前凭证号已经存在"))) ++taken;
            else unexpected << QStringLiteral("exit %1: %2%3").arg(w.process->exitCode()).arg(out, err);
            w.process.reset();
            if (w.next < kNumbers) start(w);
        }
    }
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u'\n').toStdString();
    EXPECT_EQ(stored, kNumbers);
    EXPECT_EQ(taken, kNumbers * (kWriters - 1));
    const std::map<int, int> lines = marchLinesAbove(mdb, kFirst);
    EXPECT_EQ(int(lines.size()), kNumbers);
    for (const auto& [number, count] : lines) EXPECT_EQ(count, 2) << "记-" << number;
    EXPECT_EQ(rawScalar(mdb, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// A program that keeps the file open (as the voucher page does) while another saves into it and
// closes: the other must not take itself for the file's last user and move the log away, or
// what the first saves afterwards goes into a log nobody else reads (and is lost with it), and
// its numbers are free again for the others.
TEST(ConcurrentSaves, KeptOpenWhileAnotherSavesAndCloses) {
    REQUIRE_TOOL_AND_SAMPLE();
    zt::test::ScratchDir dir;
    const QString mdb = copySample(dir);
    {
        db::Connection kept(mdb, store::accountSetRequirements());
        auto save = [&](int number) {
            db::Transaction tx(kept);
            storetest::addVoucherLine(kept, store::kVoucherTable, QStringLiteral("2025-03-31"), number, QStringLiteral("一直开着"),
                                      QStringLiteral("1001"), QStringLiteral("库存现金"), 5, 0, 2025, 3, 1);
            storetest::addVoucherLine(kept, store::kVoucherTable, QStringLiteral("2025-03-31"), number, QStringLiteral("一直开着"),
                                      QStringLiteral("1002"), QStringLiteral("银行存款"), 0, 5, 2025, 3, 2);
            tx.commit();
        };
        save(300);
        const ToolRun other = runDbtool({QStringLiteral("save-voucher"), mdb, voucherJson(dir, 301)});
        ASSERT_EQ(other.code, 0) << other.err.toStdString();
        save(302);
        const ToolRun listed = runDbtool({QStringLiteral("vouchers"), mdb, QStringLiteral("2025"), QStringLiteral("--month"), QStringLiteral("3")});
        EXPECT_TRUE(listed.out.contains(QStringLiteral("记-302"))) << listed.out.toStdString();
        const ToolRun again = runDbtool({QStringLiteral("save-voucher"), mdb, voucherJson(dir, 302)});
        EXPECT_EQ(again.code, 1);
        EXPECT_TRUE(again.err.contains(QStringLiteral("当前凭证号已经存在"))) << again.err.toStdString();
    }
    EXPECT_EQ(marchLinesAbove(mdb, 300), (std::map<int, int>{{300, 2}, {301, 2}, {302, 2}}));
    EXPECT_EQ(rawScalar(mdb, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// Triggers planted in the sample would run on every write of the program (deleting the month's
// lines, renaming an account): every command refuses the file with a message naming them,
// before anything is written.
TEST(PlantedCode, TriggersRefuseTheFileBeforeAnyWrite) {
    REQUIRE_TOOL_AND_SAMPLE();
    zt::test::ScratchDir dir;
    zt::test::ScratchDir out;
    const QString mdb = copySample(dir);
    rawExec(mdb, QStringLiteral("CREATE TRIGGER zz AFTER INSERT ON 凭证表 BEGIN DELETE FROM 凭证表 WHERE 年=2025 AND 月=1; "
                                "UPDATE 科目设置表 SET 科目名称='被改' WHERE 科目编码='1001'; END; "
                                "CREATE TRIGGER zd AFTER DELETE ON 凭证表 BEGIN DELETE FROM 科目设置表; END; "
                                "CREATE TRIGGER zu AFTER UPDATE ON 科目设置表 BEGIN INSERT INTO 凭证表 SELECT * FROM 凭证表; END;"));
    const std::map<QString, QByteArray> before = folderBytes(dir.path());
    auto commands = readingCommands(mdb, out);
    commands.push_back({"save-voucher", {QStringLiteral("save-voucher"), mdb, voucherJson(out, 95)}});
    commands.push_back({"delete-voucher", {QStringLiteral("delete-voucher"), mdb, QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("记-1")}});
    commands.push_back({"rename-account", {QStringLiteral("rename-account"), mdb, QStringLiteral("1001"), QStringLiteral("现金")}});
    for (const auto& [name, args] : commands) {
        SCOPED_TRACE(name);
        const ToolRun r = runDbtool(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("触发器“zz”、触发器“zd”、触发器“zu”"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("“s.mdb”"))) << r.err.toStdString();
        EXPECT_TRUE(folderBytes(dir.path()) == before) << "the folder changed";
    }
}

// An account set in a folder that may not be written (shared or archived) is read by every
// reading command, with what its log holds; a save is refused naming the folder, and nothing
// appears or changes in the folder.
TEST(ReadOnlyFolders, ReadEverywhereWriteNowhere) {
    REQUIRE_TOOL_AND_SAMPLE();
    for (const bool withLog : {false, true}) {
        SCOPED_TRACE(withLog ? "a change in its log" : "no log");
        zt::test::ScratchDir dir;
        zt::test::ScratchDir out;
        const QString mdb = copySample(dir);
        if (withLog) {
            // another program's change left in the log with its index, as a copy taken while it ran
            zt::test::ScratchDir work;
            const QString live = copySample(work, QStringLiteral("live.mdb"));
            sqlite3* h = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &h), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(h, "PRAGMA wal_autocheckpoint=0; UPDATE 凭证表 SET 摘要='日志里的摘要' WHERE 年=2025 AND 月=3", nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK);
            QFile::remove(mdb);
            for (const char* suffix : {"", "-wal", "-shm"}) ASSERT_TRUE(QFile::copy(live + suffix, mdb + suffix)) << suffix;
            sqlite3_close(h);
        }
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
        struct Restore {
            QString folder;
            ~Restore() { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
        } restore{dir.path()};
        const std::map<QString, QByteArray> before = folderBytes(dir.path());
        for (const auto& [name, args] : readingCommands(mdb, out)) {
            SCOPED_TRACE(name);
            const ToolRun r = runDbtool(args);
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_TRUE(folderBytes(dir.path()) == before) << "the folder changed";
        }
        const ToolRun listed = runDbtool({QStringLiteral("vouchers"), mdb, QStringLiteral("2025"), QStringLiteral("--month"), QStringLiteral("3")});
        EXPECT_EQ(listed.out.contains(QStringLiteral("日志里的摘要")), withLog);
        const ToolRun saved = runDbtool({QStringLiteral("save-voucher"), mdb, voucherJson(out, 96)});
        EXPECT_EQ(saved.code, 1);
        EXPECT_TRUE(saved.err.contains(QStringLiteral("所在的文件夹“%1”不能写入").arg(QDir::toNativeSeparators(dir.path()))))
            << saved.err.toStdString();
        EXPECT_TRUE(folderBytes(dir.path()) == before) << "the folder changed";
    }
}

// Bytes flipped in pages 4 and 5 of the sample: a command that meets them stops with a Chinese
// message naming the file, no engine text; the others go on.
TEST(DamagedPages, MetWhereverTheyLieInChineseNamingTheFile) {
    REQUIRE_TOOL_AND_SAMPLE();
    zt::test::ScratchDir dir;
    zt::test::ScratchDir out;
    const QString mdb = copySample(dir);
    const ToolRun whole = runDbtool({QStringLiteral("check"), mdb});
    EXPECT_EQ(whole.code, 0) << whole.err.toStdString();
    QByteArray bytes = readBytes(mdb);
    ASSERT_GE(bytes.size(), 5 * 4096);
    QRandomGenerator flips(7);
    for (int i = 0; i < 64; ++i) {
        const int at = 3 * 4096 + int(flips.bounded(2 * 4096));
        bytes[at] = char(bytes[at] ^ char(1 + flips.bounded(255)));
    }
    writeBytes(mdb, bytes);
    int stopped = 0;
    for (const auto& [name, args] : readingCommands(mdb, out)) {
        SCOPED_TRACE(name);
        const ToolRun r = runDbtool(args);
        EXPECT_FALSE(hasEnglish(r.err)) << r.err.toStdString();
        if (r.code == 0) continue;
        ++stopped;
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("“s.mdb”"))) << r.err.toStdString();
    }
    EXPECT_GT(stopped, 0);
    // the engine's own check finds the damage however little a command reads
    const ToolRun checked = runDbtool({QStringLiteral("check"), mdb});
    EXPECT_EQ(checked.code, 1);
    EXPECT_TRUE(checked.err.contains(QStringLiteral("账套文件“s.mdb”已损坏"))) << checked.err.toStdString();
    EXPECT_FALSE(hasEnglish(checked.err)) << checked.err.toStdString();
    // the one data check of the file, which the tool prints
    const QString found = store::checkAccountSetFile(mdb);
    EXPECT_TRUE(found.startsWith(QStringLiteral("账套文件“s.mdb”已损坏"))) << found.toStdString();
    EXPECT_TRUE(checked.err.contains(found)) << checked.err.toStdString();
}

// One page of a table no save reads damaged (常用摘要表), and a damaged field of the file's
// header: every command that writes refuses before it writes, naming the file and the backup,
// though the pages it would touch are whole; the folder stays as it was. The backup put back
// takes the voucher.
TEST(DamagedPages, NoCommandWritesIntoAFileFoundDamaged) {
    REQUIRE_TOOL_AND_SAMPLE();
    struct Damage {
        const char* what;
        std::function<void(QByteArray&, int rootPage)> apply;
    };
    const Damage damages[] = {
        {"a page no save reads", [](QByteArray& b, int root) { b[(root - 1) * 4096] = char(0x42); }},
        // the first page of the free list, which nothing reads until a page is freed or taken
        {"a header field", [](QByteArray& b, int) { b[32] = char(0x7f); b[35] = char(0x01); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        zt::test::ScratchDir dir;
        zt::test::ScratchDir out;
        QByteArray whole;
        const QString mdb = damagedSample(dir, d.apply, &whole);
        ASSERT_EQ(runDbtool({QStringLiteral("check"), mdb}).code, 1);
        const std::map<QString, QByteArray> before = folderBytes(dir.path());
        const std::pair<const char*, QStringList> commands[] = {
            {"save-voucher", {QStringLiteral("save-voucher"), mdb, voucherJson(out, 98)}},
            {"delete-voucher", {QStringLiteral("delete-voucher"), mdb, QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("记-1")}},
            {"rename-account", {QStringLiteral("rename-account"), mdb, QStringLiteral("1001"), QStringLiteral("现金")}},
            {"add-item", {QStringLiteral("add-item"), mdb, QStringLiteral("3099"), QStringLiteral("新部门")}},
            {"set-report-line", {QStringLiteral("set-report-line"), mdb, QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("0")}},
        };
        for (const auto& [name, args] : commands) {
            SCOPED_TRACE(name);
            const ToolRun r = runDbtool(args);
            EXPECT_EQ(r.code, 1) << r.out.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("账套文件“s.mdb”已损坏"))) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("请用备份的账套文件恢复"))) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(noBackupAdvice())) << r.err.toStdString();
            EXPECT_FALSE(hasEnglish(r.err)) << r.err.toStdString();
            EXPECT_TRUE(folderBytes(dir.path()) == before) << "the folder changed";
        }
        writeBytes(mdb, whole);
        const ToolRun saved = runDbtool({QStringLiteral("save-voucher"), mdb, voucherJson(out, 99)});
        EXPECT_EQ(saved.code, 0) << saved.err.toStdString();
    }
}

// A bit flipped in a voucher line: the engine's quick check, which every command waits for,
// reads no index against its rows and passes the file. dbtool check runs the engine's full
// check: the file is damaged, the line and the index it no longer matches are named and the
// user sent to the backup (exit 1), the file as it was. The line is named by its voucher, line
// and account code where they read as such (its account code 560204 reads 460204); where the
// bit shifted its columns (the type of the empty 审核人 now takes the next column's, so 年 holds
// the month and 月 the voucher word), by its row number in the table, never by the shifted values.
TEST(DamagedPages, TheCheckFindsAVoucherLineThatNoLongerMatchesItsIndex) {
    REQUIRE_TOOL_AND_SAMPLE();
    const QByteArray summary = QStringLiteral("位翻转标记").toUtf8();
    const struct {
        const char* name;
        // the byte whose lowest or highest bit is flipped, found in the file's bytes
        std::function<qsizetype(const QByteArray&)> at;
        char bit;
        QString named;   // a pattern
    } cases[] = {
        {"a bit of its account code", [&](const QByteArray& b) {
             const qsizetype at = b.indexOf(summary + "560204");
             return at < 0 ? at : at + summary.size();
         }, 1, QStringLiteral("凭证表中 2025年3月 凭证 记-90 第 1 行（科目代码“460204”）与科目代码的索引不符")},
        {"a bit that shifts its columns", [&](const QByteArray& b) -> qsizetype {
             // the row's data starts with its date, voucher number and summary; before them the
             // types of its 32 columns, one byte each here, 审核人 (empty: 0) the 27th
             const qsizetype data = b.indexOf("2025-03-31" + QStringLiteral("记-90").toUtf8() + summary);
             if (data < 32) return -1;
             for (qsizetype i = data - 32; i < data; ++i)
                 if (quint8(b[i]) >= 0x80) return -1;
             return b[data - 6] == 0 ? data - 6 : -1;
         }, char(0x80), QStringLiteral("数据表“凭证表”中行号为 \\d+ 的行与年、月、凭证字、凭证号码、凭证行号的索引不符")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::ScratchDir dir;
        const QString mdb = copySample(dir);
        ASSERT_EQ(runDbtool({QStringLiteral("save-voucher"), mdb, voucherJson(dir, 90, QStringLiteral("位翻转标记"))}).code, 0);
        const ToolRun whole = runDbtool({QStringLiteral("check"), mdb});
        EXPECT_EQ(whole.code, 0) << whole.err.toStdString();
        EXPECT_TRUE(whole.out.contains(QStringLiteral("完好"))) << whole.out.toStdString();
        QByteArray bytes = readBytes(mdb);
        const qsizetype at = c.at(bytes);
        ASSERT_GT(at, 0);
        bytes[at] = char(bytes[at] ^ c.bit);
        writeBytes(mdb, bytes);
        const ToolRun checked = runDbtool({QStringLiteral("check"), mdb});
        EXPECT_EQ(checked.code, 1);
        EXPECT_TRUE(checked.err.contains(QRegularExpression(QStringLiteral("账套文件“s.mdb”已损坏：完整检查发现 \\d+ 处错误：.*") + c.named)))
            << checked.err.toStdString();
        EXPECT_FALSE(checked.err.contains(QStringLiteral("凭证表中 3年"))) << checked.err.toStdString();
        EXPECT_TRUE(checked.err.contains(QStringLiteral("请用备份的账套文件恢复"))) << checked.err.toStdString();
        EXPECT_TRUE(checked.err.contains(noBackupAdvice())) << checked.err.toStdString();
        EXPECT_FALSE(hasEnglish(checked.err)) << checked.err.toStdString();
        EXPECT_EQ(readBytes(mdb), bytes);
    }
}

// A missing name and a folder under the name: every command says so in the same words, the
// folder as no account set (never as missing).
TEST(NotAFile, EveryCommandNamesItTheSameWay) {
    REQUIRE_TOOL_AND_SAMPLE();
    zt::test::ScratchDir dir;
    zt::test::ScratchDir out;
    const QString folder = dir.file(QStringLiteral("文件夹.mdb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString path;
        QString said;
    } cases[] = {
        {folder, QStringLiteral("文件“文件夹.mdb”不是本程序的数据库账套文件，无法打开。")},
        {dir.file(QStringLiteral("无.mdb")), QStringLiteral("账套文件“无.mdb”不存在。")},
    };
    for (const auto& c : cases) {
        auto commands = readingCommands(c.path, out);
        commands.push_back({"save-voucher", {QStringLiteral("save-voucher"), c.path, voucherJson(out, 97)}});
        commands.push_back({"settings", {QStringLiteral("settings"), c.path}});
        for (const auto& [name, args] : commands) {
            SCOPED_TRACE(std::string(name) + " " + c.path.toStdString());
            const ToolRun r = runDbtool(args);
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        }
    }
}

namespace {

constexpr int kFrame = 24 + 4096;

// The sample with five vouchers saved by dbtool, each its own saving, into a log not yet copied
// into the file (another program keeps the file open meanwhile): the file and its log as a
// copy of the two takes them.
struct LoggedSample {
    QByteArray file, wal;
    int frames() const { return int((wal.size() - 32) / kFrame); }
};
LoggedSample loggedSample(const zt::test::ScratchDir& work) {
    const QString mdb = copySample(work, QStringLiteral("live.mdb"));
    sqlite3* holder = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(mdb).constData(), &holder), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(holder, "PRAGMA wal_autocheckpoint=0; SELECT count(*) FROM 凭证表;", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int n = 8001; n <= 8005; ++n) {
        const ToolRun saved = runDbtool({QStringLiteral("save-voucher"), mdb, voucherJson(work, n)});
        EXPECT_EQ(saved.code, 0) << saved.err.toStdString();
    }
    LoggedSample out{readBytes(mdb), readBytes(mdb + QStringLiteral("-wal"))};
    sqlite3_close(holder);
    return out;
}

// The folder's files without the copies of a damaged log kept aside, which `kept` counts (each
// checked to hold `wal`).
std::map<QString, QByteArray> withoutKeptLogs(std::map<QString, QByteArray> files, const QByteArray& wal, int* kept) {
    *kept = 0;
    for (auto it = files.begin(); it != files.end();) {
        if (!it->first.startsWith(QStringLiteral("s.mdb-wal.damaged-"))) {
            ++it;
            continue;
        }
        ++*kept;
        EXPECT_EQ(it->second, wal);
        it = files.erase(it);
    }
    return files;
}

QStringList savedNumbers(const QString& listing) {
    QStringList numbers;
    static const QRegularExpression saved(QStringLiteral("记-800[1-5]"));
    for (auto it = saved.globalMatch(listing); it.hasNext();) {
        const QString n = it.next().captured();
        if (!numbers.contains(n)) numbers << n;
    }
    return numbers;
}

} // namespace

// Five vouchers in a log that is then damaged (a bit of its header's salt, its magic, 16 bytes
// inside a frame, the file cut in the middle of a frame): the engine would take only what lay
// before the damage and the next command would delete the rest for good. The check names the
// log and the backup and writes nothing; every other command refuses the file, leaving the file
// and its log as they were, and the first of them keeps the log aside as a copy, once. A log
// torn as a killed save leaves it opens with every voucher before it.
TEST(DamagedLogs, EveryCommandRefusesTheFileAndNothingSavedIsDeleted) {
    REQUIRE_TOOL_AND_SAMPLE();
    zt::test::ScratchDir work;
    const LoggedSample logged = loggedSample(work);
    ASSERT_GE(logged.frames(), 10);
    const int frame = logged.frames() / 2 + 1;
    const struct {
        const char* name;
        QByteArray wal;
    } damages[] = {
        {"header salt", [&] { QByteArray w = logged.wal; w[16] = char(w[16] ^ 1); return w; }()},
        {"magic", [&] { QByteArray w = logged.wal; w[0] = char(0x12); return w; }()},
        {"inside a frame", [&] { QByteArray w = logged.wal; w.replace(32 + frame * kFrame + 2000, 16, QByteArray(16, '\x5a')); return w; }()},
        {"cut in a frame", logged.wal.left(32 + frame * kFrame + 1500)},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        zt::test::ScratchDir dir;
        zt::test::ScratchDir out;
        const QString mdb = dir.file(QStringLiteral("s.mdb"));
        writeBytes(mdb, logged.file);
        writeBytes(mdb + QStringLiteral("-wal"), d.wal);
        const QString named = QStringLiteral("账套文件“s.mdb”的日志文件“s.mdb-wal”已损坏");
        const std::map<QString, QByteArray> before = folderBytes(dir.path());
        const ToolRun checked = runDbtool({QStringLiteral("check"), mdb});
        EXPECT_EQ(checked.code, 1);
        EXPECT_TRUE(checked.err.contains(named)) << checked.err.toStdString();
        EXPECT_TRUE(checked.err.contains(QStringLiteral("请用备份的账套文件恢复"))) << checked.err.toStdString();
        EXPECT_TRUE(checked.err.contains(noBackupAdvice())) << checked.err.toStdString();
        EXPECT_TRUE(folderBytes(dir.path()) == before) << "the check changed the folder";
        int kept = 0;
        auto commands = readingCommands(mdb, out);
        commands.push_back({"show-voucher", {QStringLiteral("show-voucher"), mdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("记-8001")}});
        commands.push_back({"settings", {QStringLiteral("settings"), mdb}});
        for (const auto& [name, args] : commands) {
            SCOPED_TRACE(name);
            const ToolRun r = runDbtool(args);
            EXPECT_EQ(r.code, 1) << r.out.toStdString();
            EXPECT_TRUE(r.err.contains(named)) << r.err.toStdString();
            EXPECT_FALSE(hasEnglish(r.err)) << r.err.toStdString();
            EXPECT_TRUE(withoutKeptLogs(folderBytes(dir.path()), d.wal, &kept) == before) << "the file or its log changed";
            EXPECT_EQ(kept, 1);
        }
        EXPECT_TRUE(folderBytes(out.path()).empty()) << "an output was written";
        for (int attempt = 0; attempt < 2; ++attempt) {
            const ToolRun saved = runDbtool({QStringLiteral("save-voucher"), mdb, voucherJson(out, 8100 + attempt)});
            EXPECT_EQ(saved.code, 1) << saved.out.toStdString();
            EXPECT_TRUE(saved.err.contains(named)) << saved.err.toStdString();
            EXPECT_TRUE(saved.err.contains(QStringLiteral("日志文件已另存为“s.mdb-wal.damaged-"))) << saved.err.toStdString();
        }
        EXPECT_TRUE(withoutKeptLogs(folderBytes(dir.path()), d.wal, &kept) == before) << "the file or its log changed";
        EXPECT_EQ(kept, 1);
    }

    // a save killed after it wrote a frame header: the voucher it was saving is not there, the
    // others are
    zt::test::ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("s.mdb"));
    writeBytes(mdb, logged.file);
    writeBytes(mdb + QStringLiteral("-wal"), logged.wal.left(32 + (logged.frames() - 1) * kFrame + 24));
    EXPECT_EQ(runDbtool({QStringLiteral("check"), mdb}).code, 0);
    const ToolRun listed = runDbtool({QStringLiteral("vouchers"), mdb, QStringLiteral("2025"), QStringLiteral("--month"), QStringLiteral("3")});
    EXPECT_EQ(listed.code, 0) << listed.err.toStdString();
    EXPECT_EQ(savedNumbers(listed.out), (QStringList{QStringLiteral("记-8001"), QStringLiteral("记-8002"), QStringLiteral("记-8003"), QStringLiteral("记-8004")}));
    EXPECT_EQ(runDbtool({QStringLiteral("save-voucher"), mdb, voucherJson(dir, 8005)}).code, 0);
    EXPECT_EQ(rawScalar(mdb, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// A file the check refuses is refused by every command that reads it, before it shows a figure
// or writes an output, naming the file and the backup; no byte of its folder changes. Damage
// that no read of theirs meets: a page of 常用摘要表, the free list's field of the header, a
// write version of 3.
TEST(DamagedPages, EveryReadingCommandStopsOnADamagedFile) {
    REQUIRE_TOOL_AND_SAMPLE();
    const struct {
        const char* name;
        std::function<void(QByteArray&, int rootPage)> apply;
        const char* said;
    } damages[] = {
        {"a page no read meets", [](QByteArray& b, int root) { b[(root - 1) * 4096] = char(0x42); }, "已损坏"},
        {"the free list's header field", [](QByteArray& b, int) { b[32] = char(0x7f); b[35] = char(0x01); }, "已损坏"},
        {"a write version of 3", [](QByteArray& b, int) { b[18] = 3; }, "文件头中的写入版本号是 3"},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        zt::test::ScratchDir dir;
        zt::test::ScratchDir out;
        const QString mdb = damagedSample(dir, d.apply);
        const ToolRun checked = runDbtool({QStringLiteral("check"), mdb});
        ASSERT_EQ(checked.code, 1);
        const std::map<QString, QByteArray> before = folderBytes(dir.path());
        auto commands = readingCommands(mdb, out);
        commands.push_back({"show-voucher", {QStringLiteral("show-voucher"), mdb, QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("记-1")}});
        commands.push_back({"settings", {QStringLiteral("settings"), mdb}});
        commands.push_back({"chart", {QStringLiteral("chart"), mdb}});
        for (const auto& [name, args] : commands) {
            SCOPED_TRACE(name);
            const ToolRun r = runDbtool(args);
            EXPECT_EQ(r.code, 1) << r.out.left(200).toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("账套文件“s.mdb”"))) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(d.said))) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("请用备份的账套文件恢复"))) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(noBackupAdvice())) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains(QStringLiteral("只读"))) << r.err.toStdString();
            EXPECT_FALSE(hasEnglish(r.err)) << r.err.toStdString();
            EXPECT_TRUE(folderBytes(dir.path()) == before) << "the folder changed";
        }
        EXPECT_TRUE(folderBytes(out.path()).empty()) << "an output was written";
    }
}

// A file another program keeps with a rollback journal is read by every reading command without
// a byte of it changed: no command but a write switches it to WAL.
TEST(ReadingCommands, LeaveARollbackJournalFileAsItWas) {
    REQUIRE_TOOL_AND_SAMPLE();
    zt::test::ScratchDir dir;
    zt::test::ScratchDir out;
    const QString mdb = copySample(dir);
    rawExec(mdb, QStringLiteral("PRAGMA journal_mode=DELETE;"));
    const std::map<QString, QByteArray> before = folderBytes(dir.path());
    ASSERT_EQ(before.at(QStringLiteral("s.mdb")).mid(18, 2), QByteArray("\x01\x01", 2));
    auto commands = readingCommands(mdb, out);
    commands.push_back({"settings", {QStringLiteral("settings"), mdb}});
    commands.push_back({"check", {QStringLiteral("check"), mdb}});
    for (const auto& [name, args] : commands) {
        SCOPED_TRACE(name);
        const ToolRun r = runDbtool(args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(folderBytes(dir.path()) == before) << "a read changed the folder";
    }
    EXPECT_EQ(runDbtool({QStringLiteral("save-voucher"), mdb, voucherJson(out, 91)}).code, 0);
    EXPECT_EQ(readBytes(mdb).mid(18, 2), QByteArray("\x02\x02", 2));
}
