// What the tools do with the file they are to write: a command that writes another file than the
// account set refuses an OUT that is the set itself, by whatever path it is named, before any
// work; an OUT whose folder is not there is refused before the work too; the data check says
// its failure on stderr and its completion only once OUT is written; the database check shows
// the control characters of the codes it quotes escaped.

#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "toolfixtures.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zt::test;

namespace {

using tooltest::builtFile;
using tooltest::bytesOf;

// A tool's run with its two streams apart.
struct Streams {
    int status = -1;
    QString out, err;
};
Streams runApart(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(builtFile(tool), args);
    p.waitForFinished(zt::test::kProcessWaitMs);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// `args` with "FILE" and "OUT" put in.
QStringList filled(const QStringList& args, const QString& file, const QString& out) {
    QStringList a;
    for (const QString& x : args) a << (x == QLatin1String("FILE") ? file : x == QLatin1String("OUT") ? out : x);
    return a;
}

} // namespace

TEST(ToolOutputs, AnOutputThatIsTheSetItselfIsRefusedBeforeAnyWork) {
    ScratchDir dir;
    const QString book = dir.file(QStringLiteral("账套.xlsx")), mdb = dir.file(QStringLiteral("账套.mdb"));
    const QString balanced = dir.file(QStringLiteral("余额表.xlsx")), record = dir.file(QStringLiteral("审计项目.xlsx"));
    ASSERT_TRUE(QFile::copy(builtFile(QStringLiteral("templates/示例账套.xlsx")), book));
    ASSERT_TRUE(QFile::copy(builtFile(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    QString text;
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("balance"), book, QStringLiteral("2025"), QStringLiteral("3"), balanced}, &text), 0)
        << text.toStdString();
    tooltest::writeAuditRecord(record, QStringLiteral("江城示例商贸有限公司"));
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("下级"))));
    // the set named as given, through "./" and "..", relative to here, by a link and by a hard link
    // (a link's name is a workbook's: a database set behind it would be written over too)
    auto names = [&](const QString& set) {
        const QString link = dir.file(QStringLiteral("链接.xlsx")), hard = dir.file(QStringLiteral("硬链接.xlsx"));
        QFile::remove(link);
        QFile::remove(hard);
        EXPECT_TRUE(QFile::link(set, link));
        EXPECT_EQ(::link(QFile::encodeName(set).constData(), QFile::encodeName(hard).constData()), 0);
        const QString name = QFileInfo(set).fileName();
        return QStringList{set, dir.file(QStringLiteral("./") + name), dir.file(QStringLiteral("下级/../") + name),
                           QDir::current().relativeFilePath(set), link, hard};
    };
    struct Case {
        const char* tool;
        QString set;
        QStringList args;
    };
    const Case cases[] = {
        {"booktool", balanced, {QStringLiteral("audit-papers"), QStringLiteral("FILE"), QStringLiteral("01"), QStringLiteral("OUT"), QStringLiteral("--record"), record}},
        {"booktool", book, {QStringLiteral("ledger"), QStringLiteral("FILE"), QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all"), QStringLiteral("OUT")}},
        {"booktool", book, {QStringLiteral("export"), QStringLiteral("FILE"), QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("bs"), QStringLiteral("OUT")}},
        {"booktool", book, {QStringLiteral("vouchers"), QStringLiteral("FILE"), QStringLiteral("--export"), QStringLiteral("OUT")}},
        {"booktool", book, {QStringLiteral("print-vouchers"), QStringLiteral("FILE"), QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("OUT")}},
        {"booktool", book, {QStringLiteral("check"), QStringLiteral("FILE"), QStringLiteral("OUT")}},
        {"booktool", book, {QStringLiteral("sample-vouchers"), QStringLiteral("FILE"), QStringLiteral("1001"), QStringLiteral("2025"), QStringLiteral("OUT")}},
        {"booktool", book, {QStringLiteral("export-layout"), QStringLiteral("FILE"), QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("B1"), QStringLiteral("OUT")}},
        {"booktool", book, {QStringLiteral("to-database"), QStringLiteral("FILE"), QStringLiteral("OUT")}},
        {"dbtool", mdb, {QStringLiteral("balance"), QStringLiteral("FILE"), QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("OUT")}},
        {"dbtool", mdb, {QStringLiteral("ledger"), QStringLiteral("FILE"), QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all"), QStringLiteral("OUT")}},
        {"dbtool", mdb, {QStringLiteral("statement"), QStringLiteral("FILE"), QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs-se"), QStringLiteral("OUT")}},
        {"dbtool", mdb, {QStringLiteral("print-vouchers"), QStringLiteral("FILE"), QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("OUT")}},
        {"dbtool", mdb, {QStringLiteral("to-workbook"), QStringLiteral("FILE"), QStringLiteral("OUT")}},
    };
    for (const Case& c : cases) {
        const QByteArray before = bytesOf(c.set);
        for (const QString& out : names(c.set)) {
            const QStringList args = filled(c.args, c.set, out);
            SCOPED_TRACE((QString::fromLatin1(c.tool) + QLatin1Char(' ') + args.join(QLatin1Char(' '))).toStdString());
            EXPECT_EQ(runTool(QString::fromLatin1(c.tool), args, &text), 2) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("就是账套文件“%1”本身").arg(c.set))) << text.toStdString();
            EXPECT_TRUE(text.contains(out)) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("已保存")) || text.contains(QStringLiteral("完成"))) << text.toStdString();
            EXPECT_EQ(bytesOf(c.set), before);
        }
    }
    // where the output is the set, naming it writes it
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("balance"), book, QStringLiteral("2025"), QStringLiteral("3"), dir.file(QStringLiteral("./账套.xlsx"))}, &text), 0)
        << text.toStdString();
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("settings"), book, QStringLiteral("unit=新单位"), dir.file(QStringLiteral("链接.xlsx"))}, &text), 0)
        << text.toStdString();
    sheet::Application app;
    sheet::Workbook* wb = app.Open(book);
    EXPECT_NE(wb->findSheet(QStringLiteral("科目余额表")), nullptr);
    EXPECT_NE(wb->findSheet(QStringLiteral("凭证表")), nullptr);
}

// The folder is looked for before the work: no command says it completed what it could not
// save, none makes the folder.
TEST(ToolOutputs, AnOutputInAFolderThatIsNotThereIsRefusedBeforeTheWork) {
    ScratchDir dir;
    const QString book = dir.file(QStringLiteral("账套.xlsx")), mdb = dir.file(QStringLiteral("账套.mdb"));
    ASSERT_TRUE(QFile::copy(builtFile(QStringLiteral("templates/示例账套.xlsx")), book));
    ASSERT_TRUE(QFile::copy(builtFile(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    const QString missing = dir.file(QStringLiteral("没有的文件夹")), out = missing + QStringLiteral("/输出.xlsx");
    const struct {
        const char* tool;
        QStringList args;
    } calls[] = {
        {"booktool", {QStringLiteral("init"), book, QStringLiteral("0"), out}},
        {"booktool", {QStringLiteral("check"), book, out}},
        {"booktool", {QStringLiteral("mark-used"), book, out}},
        {"booktool", {QStringLiteral("balance"), book, QStringLiteral("2025"), QStringLiteral("3"), out}},
        {"booktool", {QStringLiteral("ledger"), book, QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all"), out}},
        {"booktool", {QStringLiteral("print-vouchers"), book, QStringLiteral("3"), QStringLiteral("10"), missing + QStringLiteral("/凭证.pdf")}},
        {"booktool", {QStringLiteral("to-database"), book, missing + QStringLiteral("/新.mdb")}},
        {"dbtool", {QStringLiteral("balance"), mdb, QStringLiteral("2025"), QStringLiteral("3"), out}},
        {"dbtool", {QStringLiteral("statement"), mdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs-se"), missing + QStringLiteral("/表.tsv")}},
        {"dbtool", {QStringLiteral("to-workbook"), mdb, missing + QStringLiteral("/新.xlsm")}},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE((QString::fromLatin1(c.tool) + QLatin1Char(' ') + c.args.join(QLatin1Char(' '))).toStdString());
        const Streams s = runApart(QString::fromLatin1(c.tool), c.args);
        EXPECT_EQ(s.status, 1) << s.out.toStdString() << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(QStringLiteral("文件夹“%1”不存在").arg(missing))) << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(c.args.last())) << s.err.toStdString();
        EXPECT_FALSE(s.out.contains(QStringLiteral("完成")) || s.err.contains(QStringLiteral("完成"))) << s.out.toStdString() << s.err.toStdString();
        EXPECT_FALSE(s.out.contains(QStringLiteral("已保存"))) << s.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

TEST(ToolOutputs, CopyingASetFromItselfNamesTheOneFile) {
    ScratchDir dir;
    const QString book = dir.file(QStringLiteral("账套.xlsx"));
    ASSERT_TRUE(QFile::copy(builtFile(QStringLiteral("templates/示例账套.xlsx")), book));
    QString text;
    for (const QString& older : {book, dir.file(QStringLiteral("./账套.xlsx"))}) {
        EXPECT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("copy-older"), book, older, dir.file(QStringLiteral("新.xlsm"))}, &text), 2)
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("当前账套文件和旧账套文件是同一个文件"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("没有凭证表"))) << text.toStdString();
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("新.xlsm"))));
    }
}

// The README's streams: a failure's message on stderr; the findings and the completion on
// stdout, the completion once OUT holds the check's work.
TEST(ToolOutputs, TheCheckSaysItsFailureOnStderrAndItsCompletionOnceSaved) {
    ScratchDir dir;
    const QString hidden = dir.file(QStringLiteral("隐藏.xlsx")), book = dir.file(QStringLiteral("账套.xlsx"));
    {
        sheet::Application app;
        sheet::Workbook* wb = app.Open(builtFile(QStringLiteral("templates/示例账套.xlsx")));
        wb->SaveAs(book);
        wb->Sheets(QStringLiteral("凭证表"))->setVisible(sheet::xlSheetHidden);
        wb->SaveAs(hidden);
    }
    const Streams failed = runApart(QStringLiteral("booktool"), {QStringLiteral("check"), hidden, dir.file(QStringLiteral("a.xlsx"))});
    EXPECT_EQ(failed.status, 1);
    for (const QString& says : {QStringLiteral("检查没有全部完成：格式修复2未能进行"), QStringLiteral("取消隐藏"), QStringLiteral("没有写出")}) {
        EXPECT_TRUE(failed.err.contains(says)) << says.toStdString() << " in " << failed.err.toStdString();
        EXPECT_FALSE(failed.out.contains(says)) << says.toStdString() << " in " << failed.out.toStdString();
    }
    const Streams done = runApart(QStringLiteral("booktool"), {QStringLiteral("check"), book, dir.file(QStringLiteral("b.xlsx"))});
    EXPECT_NE(done.status, 1) << done.err.toStdString();
    EXPECT_TRUE(done.out.contains(QStringLiteral("完成全部检查"))) << done.out.toStdString();
    EXPECT_FALSE(done.err.contains(QStringLiteral("完成全部检查"))) << done.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("b.xlsx"))));
}

// A stored item code with a line break, a tab and a right-to-left override: each shown escaped
// inside the quotes, none obeyed.
TEST(ToolOutputs, TheDatabaseCheckShowsControlCharactersOfACodeEscaped) {
    ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("账套.mdb"));
    ASSERT_TRUE(QFile::copy(builtFile(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    QFile(mdb).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db::Connection(mdb).execute(QStringLiteral("UPDATE 凭证表 SET 核算项目=? WHERE rowid=(SELECT min(rowid) FROM 凭证表 WHERE 核算项目 IS NOT NULL)"),
                                {vb::Variant(QStringLiteral("30\n01\t\u202Ex"))});
    const Streams s = runApart(QStringLiteral("dbtool"), {QStringLiteral("check"), mdb});
    EXPECT_EQ(s.status, 3) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains(QStringLiteral("“30\\n01\\t\\u202Ex”"))) << s.err.toStdString();
    EXPECT_FALSE(s.err.contains(QChar(0x202E)));
    EXPECT_FALSE(s.err.contains(QLatin1Char('\t')));
    for (const QString& line : s.err.split(QLatin1Char('\n')))
        EXPECT_EQ(line.count(QStringLiteral("“")), line.count(QStringLiteral("”"))) << line.toStdString();
}
