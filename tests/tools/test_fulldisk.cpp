// The tools' saves on a full disk: each says that the disk is full and what it left (the file
// it was to replace as it was, or no file), never "Unknown error", a bare "读写账套文件时出错",
// the database engine's English, or an earlier file left untouched where there was none; and
// leaves nothing on the disk beside the file.

#include "toolfixtures.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zt::test;

namespace {

QString built(const QString& name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name); }

QString shellWord(const QString& s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\''); }

} // namespace

TEST(FullDisk, EachSaveOfTheToolsSaysSoAndWhatItLeft) {
    ScratchDir home;
    const QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    qputenv("ZHANGTAO_HOME", home.path().toUtf8());
    const QString book = home.file(QStringLiteral("账套.xlsx")), mdb = home.file(QStringLiteral("账套.mdb"));
    ASSERT_TRUE(QFile::copy(built(QStringLiteral("templates/示例账套.xlsx")), book));
    ASSERT_TRUE(QFile::copy(built(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    const QString voucher = home.file(QStringLiteral("凭证.json"));
    {
        QFile f(voucher);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"日期": "2025-03-31", "凭证号码": "95", "lines": [
            {"摘要": "报销差旅费", "科目代码": "560204", "辅助核算代码": "3003", "借方金额": "12.00"},
            {"摘要": "报销差旅费", "科目代码": "1001", "贷方金额": 12}]})");
    }
    // another program's journal export, for the staging copy into a new set's empty sheet
    const QString journal = home.file(QStringLiteral("序时账.xlsx"));
    tooltest::writeJournalExport(journal);
    // what copy-older copies into: a blank set
    const QString blank = home.file(QStringLiteral("空白.xlsx"));
    QString made;
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("init"), book, QStringLiteral("0"), blank}, &made), 0) << made.toStdString();
    // a set whose March is not closed: the sample database without its closing, as a workbook
    const QString unclosedMdb = home.file(QStringLiteral("未结转.mdb")), unclosed = home.file(QStringLiteral("未结转.xlsm"));
    ASSERT_TRUE(QFile::copy(mdb, unclosedMdb));
    ASSERT_EQ(runTool(QStringLiteral("dbtool"), {QStringLiteral("delete-voucher"), unclosedMdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("记-28")}, &made), 0)
        << made.toStdString();
    ASSERT_EQ(runTool(QStringLiteral("dbtool"), {QStringLiteral("to-workbook"), unclosedMdb, unclosed}, &made), 0) << made.toStdString();
    // the sample with its balance table and the audit project's record, for the papers
    const QString balanced = home.file(QStringLiteral("余额表.xlsx")), record = home.file(QStringLiteral("审计项目.xlsx"));
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("balance"), book, QStringLiteral("2025"), QStringLiteral("3"), balanced}, &made), 0)
        << made.toStdString();
    tooltest::writeAuditRecord(record, QStringLiteral("江城示例商贸有限公司"));
    const QString disk = home.file(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // FILE: the copy of `file` on the disk; OUT, OUTDB: a new workbook, a new database there
    struct Case { const char* what; const char* tool; QStringList args; QString file; int roomKib; const char* says; const char* left; };
    const Case cases[] = {
        {"a statement into a new file", "booktool", {QStringLiteral("statement"), book, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs3"), QStringLiteral("OUT")},
         {}, 64, "磁盘空间已满", "没有写出这个文件"},
        {"settings over their file", "booktool", {QStringLiteral("settings"), QStringLiteral("FILE"), QStringLiteral("unit=新单位"), QStringLiteral("FILE")},
         book, 64, "磁盘空间已满", "原文件未被改动"},
        // less room than the database's shared-memory index takes to grow
        {"a voucher into a database", "dbtool", {QStringLiteral("save-voucher"), QStringLiteral("FILE"), voucher}, mdb, 24, "磁盘空间已满", "凭证未保存"},
        // no room for the index its first reading makes beside the file
        {"a voucher into a database on a disk with no room", "dbtool", {QStringLiteral("save-voucher"), QStringLiteral("FILE"), voucher}, mdb, 0,
         "磁盘空间已满", "凭证未保存"},
        {"a workbook copied into a new database", "booktool", {QStringLiteral("to-database"), book, QStringLiteral("OUTDB")}, {}, 64,
         "磁盘空间已满", "没有留下文件"},
        {"an export copied into a new set's staging sheet", "booktool",
         {QStringLiteral("copy-staging"), built(QStringLiteral("templates/11moshushujubiao2010.xlsm")), journal, QStringLiteral("journal"), QStringLiteral("OUT")},
         {}, 64, "磁盘空间已满", "没有写出这个文件"},
        {"a copy from an older set into a new file", "booktool", {QStringLiteral("copy-older"), blank, book, QStringLiteral("OUT")}, {}, 64,
         "磁盘空间已满", "没有写出这个文件"},
        {"a closing into a new file", "booktool", {QStringLiteral("close"), unclosed, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("OUT")},
         {}, 64, "磁盘空间已满", "没有写出这个文件"},
        {"a new set into a new file", "booktool", {QStringLiteral("init"), book, QStringLiteral("0"), QStringLiteral("OUT")}, {}, 64,
         "磁盘空间已满", "没有写出这个文件"},
        {"a checked set into a new file", "booktool", {QStringLiteral("check"), book, QStringLiteral("OUT")}, {}, 64, "磁盘空间已满", "没有写出这个文件"},
        {"audit papers into a new file", "booktool",
         {QStringLiteral("audit-papers"), balanced, QStringLiteral("01"), QStringLiteral("OUT"), QStringLiteral("--record"), record, QStringLiteral("--seed"), QStringLiteral("1")},
         {}, 160, "磁盘空间已满", "没有写出这个文件"},   // room for the papers' template, not for the papers
    };
    for (const Case& c : cases) {
        const QString onDisk = c.file.isEmpty() ? QString() : disk + '/' + QFileInfo(c.file).fileName();
        const QString out = disk + QStringLiteral("/报表.xlsx"), outDatabase = disk + QStringLiteral("/新账套.mdb");
        QStringList args;
        for (const QString& a : c.args)
            args << shellWord(a == QLatin1String("FILE") ? onDisk : a == QLatin1String("OUT") ? out : a == QLatin1String("OUTDB") ? outDatabase : a);
        // the file put on the disk with `roomKib` to spare; then one line each: what the tool
        // said, whether it failed and (with a file) whether the file is as it was, what the
        // disk holds
        QString script = QStringLiteral("m=$(%1 %2 2>&1); r=$?; printf '%s' \"$m\" | tr '\\n' ' '; echo; [ $r -ne 0 ] && printf failed || printf saved; ")
                             .arg(shellWord(built(QString::fromLatin1(c.tool))), args.join(' '));
        if (!c.file.isEmpty())
            script = QStringLiteral("cp %1 %2 || exit 1; ").arg(shellWord(c.file), shellWord(onDisk)) + script +
                     QStringLiteral("cmp -s %1 %2 && printf ' kept' || printf ' changed'; ").arg(shellWord(c.file), shellWord(onDisk));
        script += QStringLiteral("echo; printf 'disk: '; ls -A %1 | tr '\\n' ' '; echo").arg(shellWord(disk));
        const QByteArray command = script.toUtf8();
        const qint64 pages = c.file.isEmpty() ? 0 : (QFileInfo(c.file).size() + 4095) / 4096;
        const std::optional<QByteArray> said = onSmallDisk(disk, int(pages * 4) + c.roomKib, [&] {
            ::execl("/bin/sh", "sh", "-c", command.constData(), static_cast<char*>(nullptr));
            return QByteArray("no shell");
        });
        if (!said) {
            std::fprintf(stderr, "%s: skipped, this system gives the test no disk of its own\n", c.what);
            continue;
        }
        QStringList lines = QString::fromUtf8(*said).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        ASSERT_EQ(lines.size(), 3) << c.what << ": " << said->toStdString();
        const QString& message = lines[0];
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.left))) << c.what << ": " << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Unknown error")) || message.contains(QStringLiteral("读写账套文件时出错"))) << c.what << ": " << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("SQLite"))) << c.what << ": " << message.toStdString();
        // what the command did is not said over a save that failed
        for (const QString& done : {QStringLiteral("已保存"), QStringLiteral("已由复制的工作表代替"), QStringLiteral("导入到"),
                                    QStringLiteral("结转损益完成"), QStringLiteral("底稿完成"),
                                    QStringLiteral("数据复制完成"), QStringLiteral("初始化工作完成"), QStringLiteral("完成全部检查")})
            EXPECT_FALSE(message.contains(done)) << c.what << ": " << message.toStdString();
        if (c.file.isEmpty()) {
            EXPECT_FALSE(message.contains(QStringLiteral("原文件"))) << c.what << ": " << message.toStdString();
        }
        EXPECT_EQ(lines[1], c.file.isEmpty() ? QStringLiteral("failed") : QStringLiteral("failed kept")) << c.what;
        // nothing half-written, no output file, nothing beside the file
        const QString left = c.file.isEmpty() ? QString() : QFileInfo(c.file).fileName() + QLatin1Char(' ');
        EXPECT_EQ(lines[2].toStdString(), (QStringLiteral("disk: ") + left).toStdString()) << c.what;
    }
    qputenv("ZHANGTAO_HOME", oldHome);
}
