// What the tools' exit statuses tell: a voucher the book does not hold is named and fails
// rather than showing an empty voucher (or being left out of a print unsaid), one named by its
// bare number is found where that is one voucher; a workbook someone has open for editing (its
// lock beside it) is never written over, the refusal naming who holds it and claiming nothing
// it did not write; the data check's own
// status for findings is the README's, and the book `booktool generate` makes by default
// passes that check.

#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"
#include "toolfixtures.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

using tooltest::builtFile;
using tooltest::bytesOf;

struct Call {
    const char* tool;
    QStringList args;
};

} // namespace

TEST(ToolStatus, AVoucherTheBookDoesNotHoldIsNamedAndFails) {
    ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("示例.mdb"));
    ASSERT_TRUE(QFile::copy(builtFile(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    const QString book = builtFile(QStringLiteral("templates/示例账套.xlsx"));
    struct Case {
        Call call;
        int code;
        QString text;   // printed
    } cases[] = {
        {{"booktool", {QStringLiteral("voucher"), book, QStringLiteral("2025-03"), QStringLiteral("999")}}, 1,
         QStringLiteral("没有找到凭证：2025年3月 999。")},
        {{"booktool", {QStringLiteral("voucher"), book, QStringLiteral("2024-01"), QStringLiteral("记-1")}}, 1,
         QStringLiteral("没有找到凭证：2024年1月 记-1。")},
        {{"dbtool", {QStringLiteral("show-voucher"), mdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("记-999")}}, 1,
         QStringLiteral("没有找到凭证：2025年3月 记-999。")},
        // a print of listed vouchers does not leave out the one the month lacks unsaid
        {{"dbtool", {QStringLiteral("print-vouchers"), mdb, QStringLiteral("2025"), QStringLiteral("3"), dir.file(QStringLiteral("漏印.pdf")),
                     QStringLiteral("--vouchers"), QStringLiteral("记-1,记-999")}},
         1, QStringLiteral("没有找到凭证：2025年3月 记-999。")},
        // one the book holds
        {{"booktool", {QStringLiteral("voucher"), book, QStringLiteral("2025-01"), QStringLiteral("记-1")}}, 0, QStringLiteral("合     计")},
        {{"dbtool", {QStringLiteral("show-voucher"), mdb, QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("记-1")}}, 0,
         QStringLiteral("合     计")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QString::fromUtf8(c.call.tool) + QLatin1Char(' ') + c.call.args.join(QLatin1Char(' '))).toStdString());
        QString text;
        EXPECT_EQ(runTool(QString::fromUtf8(c.call.tool), c.call.args, &text), c.code) << text.toStdString();
        EXPECT_TRUE(text.contains(c.text)) << text.toStdString();
        if (c.code) {
            EXPECT_FALSE(text.contains(QStringLiteral("合     计"))) << text.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("漏印.pdf"))));
}

// A voucher named by its bare number, as the save-voucher JSON writes 凭证号码: every command
// that takes one, in both formats, finds it where the month holds the number under one voucher
// word, and shows or changes the same voucher as its full number; where two words hold it the
// command stops naming both, and nothing is deleted or replaced.
TEST(ToolStatus, AVoucherIsNamedByItsBareNumberWhereOneWordHoldsIt) {
    ScratchDir dir;
    const QString book = builtFile(QStringLiteral("templates/示例账套.xlsx"));
    const QString mdb = dir.file(QStringLiteral("示例.mdb"));
    ASSERT_TRUE(QFile::copy(builtFile(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    // every month of this book holds 3 under two words: 收-3 (was 记-3) and 付-3 (was 记-5)
    const QString twoWords = dir.file(QStringLiteral("两种凭证字.xlsx")), twoWordsMdb = dir.file(QStringLiteral("两种凭证字.mdb"));
    {
        sheet::Application app;
        sheet::Workbook* wb = app.Open(book);
        sheet::Worksheet* ws = wb->Sheets(QStringLiteral("凭证表"));
        int renamed = 0;
        for (int r = 3; r <= ws->UsedRange().RowsCount(); ++r) {
            const QString no = ws->Cells(r, 2).Text();
            if (no != QStringLiteral("记-3") && no != QStringLiteral("记-5")) continue;
            ws->Cells(r, 2).setValue(sheet::CellValue::text(no == QStringLiteral("记-3") ? QStringLiteral("收-3") : QStringLiteral("付-3")));
            ++renamed;
        }
        ASSERT_GT(renamed, 6);
        wb->SaveAs(twoWords);
    }
    QString text;
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("to-database"), twoWords, twoWordsMdb}, &text), 0) << text.toStdString();
    const QString json = dir.file(QStringLiteral("替换.json"));
    {
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"日期": "2025-03-12", "凭证号码": 6, "lines": [
                   {"摘要": "提取备用金", "科目代码": "1001", "借方金额": 800},
                   {"摘要": "提取备用金", "科目代码": "100201", "贷方金额": 800}]})");
    }
    const QString severalMessage = QStringLiteral("2025年3月有 2 张号码为 3 的凭证：收-3、付-3。");
    struct Case {
        Call call;
        int code;
        QString text;             // part of what is printed
        QStringList sameAs;       // args of a call that prints the same (empty: none)
    } cases[] = {
        // the month's closing voucher, by its number alone
        {{"booktool", {QStringLiteral("voucher"), book, QStringLiteral("2025-03"), QStringLiteral("28")}}, 0, QStringLiteral("合     计"),
         {QStringLiteral("voucher"), book, QStringLiteral("2025-03"), QStringLiteral("记-28")}},
        {{"dbtool", {QStringLiteral("show-voucher"), mdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("28")}}, 0,
         QStringLiteral("合     计"), {QStringLiteral("show-voucher"), mdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("记-28")}},
        // a number the month holds under one of its two words
        {{"booktool", {QStringLiteral("voucher"), twoWords, QStringLiteral("2025-03"), QStringLiteral("4")}}, 0, QStringLiteral("合     计"),
         {QStringLiteral("voucher"), twoWords, QStringLiteral("2025-03"), QStringLiteral("记-4")}},
        // a number two words hold: named, none chosen
        {{"booktool", {QStringLiteral("voucher"), twoWords, QStringLiteral("2025-03"), QStringLiteral("3")}}, 1, severalMessage, {}},
        {{"dbtool", {QStringLiteral("show-voucher"), twoWordsMdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("3")}}, 1,
         severalMessage, {}},
        {{"dbtool", {QStringLiteral("delete-voucher"), twoWordsMdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("3")}}, 1,
         severalMessage, {}},
        {{"dbtool", {QStringLiteral("print-vouchers"), twoWordsMdb, QStringLiteral("2025"), QStringLiteral("3"), dir.file(QStringLiteral("两张.pdf")),
                     QStringLiteral("--vouchers"), QStringLiteral("3")}},
         1, severalMessage, {}},
        {{"dbtool", {QStringLiteral("save-voucher"), twoWordsMdb, json, QStringLiteral("--replace"), QStringLiteral("2025"), QStringLiteral("3"),
                     QStringLiteral("3")}},
         1, severalMessage, {}},
        // the print of listed vouchers takes them as the other commands do
        {{"dbtool", {QStringLiteral("print-vouchers"), mdb, QStringLiteral("2025"), QStringLiteral("3"), dir.file(QStringLiteral("印.pdf")),
                     QStringLiteral("--vouchers"), QStringLiteral("28,2")}},
         0, QStringLiteral(" 页"),
         {QStringLiteral("print-vouchers"), mdb, QStringLiteral("2025"), QStringLiteral("3"), dir.file(QStringLiteral("印2.pdf")), QStringLiteral("--vouchers"),
          QStringLiteral("记-2,记-28")}},
        // with its word it is found
        {{"dbtool", {QStringLiteral("show-voucher"), twoWordsMdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("付-3")}}, 0,
         QStringLiteral("合     计"), {}},
        // a number the month does not hold, bare or not
        {{"dbtool", {QStringLiteral("show-voucher"), mdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("29")}}, 1,
         QStringLiteral("没有找到凭证：2025年3月 29。"), {}},
        // the commands that change the file
        {{"dbtool", {QStringLiteral("save-voucher"), mdb, json, QStringLiteral("--replace"), QStringLiteral("2025"), QStringLiteral("3"),
                     QStringLiteral("6")}},
         0, QStringLiteral("已保存：2025年3月 记-6，2 行"), {}},
        {{"dbtool", {QStringLiteral("delete-voucher"), mdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("7")}}, 0,
         QStringLiteral("\t记-7\t"), {}},
        {{"dbtool", {QStringLiteral("show-voucher"), mdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("记-7")}}, 1,
         QStringLiteral("没有找到凭证：2025年3月 记-7。"), {}},
    };
    const QByteArray twoWordsBefore = bytesOf(twoWordsMdb);
    for (const Case& c : cases) {
        const QString tool = QString::fromUtf8(c.call.tool);
        SCOPED_TRACE((tool + QLatin1Char(' ') + c.call.args.join(QLatin1Char(' '))).toStdString());
        EXPECT_EQ(runTool(tool, c.call.args, &text), c.code) << text.toStdString();
        EXPECT_TRUE(text.contains(c.text)) << text.toStdString();
        if (!c.sameAs.isEmpty()) {
            QString full;
            EXPECT_EQ(runTool(tool, c.sameAs, &full), 0) << full.toStdString();
            EXPECT_EQ(text, full);
        }
    }
    EXPECT_EQ(bytesOf(twoWordsMdb), twoWordsBefore) << "a voucher two words hold was changed";
    // the usage says how a number is written
    for (const char* tool : {"booktool", "dbtool"}) {
        runTool(QString::fromUtf8(tool), {}, &text);
        EXPECT_TRUE(text.contains(QStringLiteral("也可只写 30"))) << tool;
    }
}

TEST(ToolStatus, AWorkbookOpenForEditingIsNotWrittenOver) {
    ScratchDir dir;
    const QString sample = builtFile(QStringLiteral("templates/示例账套.xlsx"));
    const QString book = dir.file(QStringLiteral("账套.xlsx")), held = dir.file(QStringLiteral("打开中.xlsx")),
                  heldMacro = dir.file(QStringLiteral("打开中.xlsm")), mdb = dir.file(QStringLiteral("示例.mdb"));
    ASSERT_TRUE(QFile::copy(sample, book));
    ASSERT_TRUE(QFile::copy(sample, held));
    ASSERT_TRUE(QFile::copy(builtFile(QStringLiteral("templates/pingzhengdayin.xlsm")), heldMacro));
    ASSERT_TRUE(QFile::copy(builtFile(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    // where `sheettool time` saves a book it times
    const QString heldTimed = book + QStringLiteral(".time-save.xlsx");
    ASSERT_TRUE(QFile::copy(sample, heldTimed));
    // what copy-older copies into: a blank set
    const QString blank = dir.file(QStringLiteral("空白.xlsx"));
    QString made;
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("init"), sample, QStringLiteral("0"), blank}, &made), 0) << made.toStdString();
    // what audit-papers reads: a set with its balance table, and the audit project's record
    const QString balanced = dir.file(QStringLiteral("余额表.xlsx")), record = dir.file(QStringLiteral("审计项目.xlsx"));
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("balance"), book, QStringLiteral("2025"), QStringLiteral("3"), balanced}, &made), 0)
        << made.toStdString();
    // what copy-staging copies: another program's journal export
    const QString journal = dir.file(QStringLiteral("序时账.xlsx"));
    tooltest::writeAuditRecord(record, QStringLiteral("江城示例商贸有限公司"));
    tooltest::writeJournalExport(journal);
    // this test program has them open as the user's window has them
    sheet::Application user;
    user.Open(held, sheet::OpenMode::Locked);
    user.Open(heldMacro, sheet::OpenMode::Locked);
    user.Open(heldTimed, sheet::OpenMode::Locked);
    const QByteArray heldBefore = bytesOf(held), macroBefore = bytesOf(heldMacro), timedBefore = bytesOf(heldTimed);
    const QString holder = QStringLiteral("进程 %1").arg(QCoreApplication::applicationPid());

    const Call calls[] = {
        {"booktool", {QStringLiteral("balance"), book, QStringLiteral("2025"), QStringLiteral("3"), held}},
        {"booktool", {QStringLiteral("balance"), held, QStringLiteral("2025"), QStringLiteral("3"), held}},
        {"booktool", {QStringLiteral("statement"), book, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs3"), held}},
        {"booktool", {QStringLiteral("export"), book, QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("bs,is"), held}},
        {"booktool", {QStringLiteral("ledger"), book, QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("2025"), held}},
        {"booktool", {QStringLiteral("settings"), book, QStringLiteral("word=转"), held}},
        {"booktool", {QStringLiteral("check"), book, held}},
        {"booktool", {QStringLiteral("init"), book, QStringLiteral("0"), held}},
        {"booktool", {QStringLiteral("generate"), held, QStringLiteral("42"), QStringLiteral("100")}},
        {"dbtool", {QStringLiteral("balance"), mdb, QStringLiteral("2025"), QStringLiteral("3"), held}},
        {"dbtool", {QStringLiteral("statement"), mdb, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs-se"), held}},
        {"dbtool", {QStringLiteral("ledger"), mdb, QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("2025"), held}},
        {"dbtool", {QStringLiteral("print-vouchers"), mdb, QStringLiteral("2025"), QStringLiteral("1"), heldMacro}},
        {"dbtool", {QStringLiteral("to-workbook"), mdb, heldMacro}},
        {"booktool", {QStringLiteral("slim"), book, held}},
        {"booktool", {QStringLiteral("copy-older"), blank, book, held}},
        {"booktool", {QStringLiteral("replace-code"), book, QStringLiteral("1001"), QStringLiteral("1002"), held}},
        {"booktool", {QStringLiteral("indicators"), book, QStringLiteral("2025"), held}},
        {"booktool", {QStringLiteral("audit-papers"), balanced, QStringLiteral("01"), held, QStringLiteral("--record"), record, QStringLiteral("--seed"), QStringLiteral("1")}},
        {"booktool", {QStringLiteral("copy-staging"), blank, journal, QStringLiteral("journal"), held}},
        {"sheettool", {QStringLiteral("roundtrip"), book, held}},
        {"sheettool", {QStringLiteral("time"), book}},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE((QString::fromUtf8(c.tool) + QLatin1Char(' ') + c.args.join(QLatin1Char(' '))).toStdString());
        QString text;
        EXPECT_EQ(runTool(QString::fromUtf8(c.tool), c.args, &text), 1) << text.toStdString();
        for (const QString& part : {QStringLiteral("正由"), holder, QStringLiteral("没有写出")})
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("已保存"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("已删除"))) << text.toStdString();   // nothing was, in any file
        // refused before the command ran: nothing says it was done
        EXPECT_FALSE(text.contains(QStringLiteral("完成"))) << text.toStdString();
    }
    EXPECT_EQ(bytesOf(held), heldBefore);
    EXPECT_EQ(bytesOf(heldMacro), macroBefore);
    EXPECT_EQ(bytesOf(heldTimed), timedBefore);
    // what is held is read all the same, into a file no one holds
    QString text;
    EXPECT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("balance"), held, QStringLiteral("2025"), QStringLiteral("3"), dir.file(QStringLiteral("余额表.xlsx"))}, &text), 0)
        << text.toStdString();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("余额表.xlsx"))));
}

// An OUT the permissions keep read-only (the file, or its folder; the superuser too) is refused
// before the command works, as a held one: the command neither says it completed what it could
// not save nor writes anything.
TEST(ToolStatus, AReadOnlyOutputIsRefusedBeforeTheCommandSaysItIsDone) {
    ScratchDir dir;
    const QString sample = builtFile(QStringLiteral("templates/示例账套.xlsx"));
    const QString book = dir.file(QStringLiteral("账套.xlsx")), blank = dir.file(QStringLiteral("空白.xlsx"));
    ASSERT_TRUE(QFile::copy(sample, book));
    QString text;
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("init"), sample, QStringLiteral("0"), blank}, &text), 0) << text.toStdString();
    const QString lockedFolder = dir.file(QStringLiteral("只读文件夹"));
    ASSERT_TRUE(QDir().mkpath(lockedFolder));
    const QString readOnly = dir.file(QStringLiteral("只读.xlsx")), inLocked = lockedFolder + QStringLiteral("/新.xlsx");
    ASSERT_TRUE(QFile::copy(sample, readOnly));
    ASSERT_TRUE(QFile(readOnly).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QFile(lockedFolder).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray before = bytesOf(readOnly);
    struct Case {
        QString out;
        QString says;
    } const outs[] = {{readOnly, QStringLiteral("“只读.xlsx”是只读文件")}, {inLocked, QStringLiteral("不能写入")}};
    for (const Case& o : outs) {
        const QStringList calls[] = {
            {QStringLiteral("check"), book, o.out},
            {QStringLiteral("init"), book, QStringLiteral("0"), o.out},
            {QStringLiteral("refresh-names"), book, o.out},
            {QStringLiteral("export"), book, QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("bs,is"), o.out},
            {QStringLiteral("indicators"), book, QStringLiteral("2025"), o.out},
            {QStringLiteral("replace-code"), book, QStringLiteral("1001"), QStringLiteral("1002"), o.out},
            {QStringLiteral("copy-older"), blank, book, o.out},
        };
        for (const QStringList& args : calls) {
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            EXPECT_EQ(runTool(QStringLiteral("booktool"), args, &text), 1) << text.toStdString();
            EXPECT_TRUE(text.contains(o.says)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("没有写入任何内容"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("完成"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("已保存"))) << text.toStdString();
        }
    }
    EXPECT_EQ(bytesOf(readOnly), before);
    EXPECT_FALSE(QFile::exists(inLocked));
    QFile(lockedFolder).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The default generated book passes its own data check; with one voucher line's 科目名称
// emptied the check marks it and exits with the status the README gives findings.
TEST(ToolStatus, TheCheckPassesTheGeneratedBookAndItsFindingsStatusIsTheReadmes) {
    ScratchDir dir;
    const QString book = dir.file(QStringLiteral("generated.xlsx"));
    QString text;
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("generate"), book, QStringLiteral("42"), QStringLiteral("400")}, &text), 0)
        << text.toStdString();
    EXPECT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("check"), book, dir.file(QStringLiteral("checked.xlsx"))}, &text), 0)
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("为空白"))) << text.toStdString();

    const QString faulty = dir.file(QStringLiteral("faulty.xlsx"));
    {
        sheet::Application app;
        sheet::Workbook* wb = app.Open(book);
        wb->Sheets(QStringLiteral("凭证表"))->RangeA1(QStringLiteral("E10")).ClearContents();
        wb->SaveAs(faulty);
    }
    const int findings = runTool(QStringLiteral("booktool"), {QStringLiteral("check"), faulty, dir.file(QStringLiteral("marked.xlsx"))}, &text);
    EXPECT_TRUE(text.contains(QStringLiteral("第 10行 E列【科目名称】为空白"))) << text.toStdString();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("marked.xlsx"))));

    QFile readme(QStringLiteral(ZT_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString tools = QString::fromUtf8(readme.readAll()).section(QStringLiteral("\n## Tools\n"), 1).section(QStringLiteral("\n## "), 0, 0);
    const QRegularExpression status(QStringLiteral("`booktool check [^\\n]*exit status (\\d)"));
    const QRegularExpressionMatch m = status.match(tools);
    ASSERT_TRUE(m.hasMatch()) << "the README's line of booktool check gives no exit status for findings";
    EXPECT_EQ(findings, m.captured(1).toInt());
    EXPECT_NE(findings, 0);
    EXPECT_NE(findings, 1);   // not a stop: the marks were written
}

// A set whose 凭证表 is hidden: the format repair cannot activate it. The check says which step
// did not run, how to show the sheet, and that it did not complete; it names no function or
// source file, and writes no OUT (a command that stopped writes nothing).
TEST(ToolStatus, ACheckWithAStepThatCouldNotRunSaysSoAndWritesNothing) {
    ScratchDir dir;
    const struct { sheet::XlSheetVisibility visibility; const char* way; } cases[] = {
        {sheet::xlSheetHidden, "取消隐藏"},
        {sheet::xlSheetVeryHidden, "xlSheetVisible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        const QString book = dir.file(QStringLiteral("隐藏.xlsx"));
        {
            sheet::Application app;
            sheet::Workbook* wb = app.Open(builtFile(QStringLiteral("templates/示例账套.xlsx")));
            wb->Sheets(QStringLiteral("凭证表"))->setVisible(c.visibility);
            wb->SaveAs(book);
        }
        const QString out = dir.file(QStringLiteral("检查后.xlsx"));
        QString text;
        EXPECT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("check"), book, out}, &text), 1) << text.toStdString();
        for (const QString& says : {QStringLiteral("检查没有全部完成：格式修复2未能进行"), QStringLiteral("“凭证表”"), QString::fromUtf8(c.way),
                                    QStringLiteral("没有写出")})
            EXPECT_TRUE(text.contains(says)) << says.toStdString() << " in " << text.toStdString();
        for (const QString& never : {QStringLiteral("完成全部检查"), QStringLiteral(".cpp"), QStringLiteral("check::"),
                                     QStringLiteral("关闭账套")})
            EXPECT_FALSE(text.contains(never)) << never.toStdString() << " in " << text.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

// A balance sheet whose totals differ (库存现金's opening raised by 1,000.00 and nothing against
// it) is written so that the user can look, says so on every form of both formats and ends
// with the status of a result that differs, as the import does; the sample as it is ends with 0.
TEST(ToolStatus, ABalanceSheetThatDoesNotBalanceEndsWithThree) {
    ScratchDir dir;
    const QString xlsx = dir.file(QStringLiteral("示例.xlsx")), mdb = dir.file(QStringLiteral("示例.mdb"));
    ASSERT_TRUE(QFile::copy(builtFile(QStringLiteral("templates/示例账套.xlsx")), xlsx));
    ASSERT_TRUE(QFile::copy(builtFile(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    const QString raisedXlsx = dir.file(QStringLiteral("不平.xlsx")), raisedMdb = dir.file(QStringLiteral("不平.mdb"));
    {
        sheet::Application app;
        sheet::Workbook* wb = app.Open(xlsx);
        sheet::Worksheet* chart = wb->Sheets(QStringLiteral("科目设置表"));
        for (int r = 3; r < 400; ++r)
            if (chart->Cells(r, 1).Text() == QStringLiteral("1001")) {
                const sheet::CellValue was = chart->Cells(r, layout::ccOpenDebit).Value();
                chart->Cells(r, layout::ccOpenDebit).setValue(was.isNumber() ? was.asNumber() + 1000 : 1000.0);
                break;
            }
        wb->SaveAs(raisedXlsx);
    }
    ASSERT_TRUE(QFile::copy(mdb, raisedMdb));
    {
        db::Connection c(raisedMdb, store::accountSetRequirements());
        c.execute(QStringLiteral("UPDATE 科目设置表 SET 年初余额本币借方=ifnull(年初余额本币借方,0)+1000 WHERE 科目编码='1001'"));
    }
    const Call calls[] = {
        {"booktool", {QStringLiteral("statement"), QString(), QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs1")}},
        {"booktool", {QStringLiteral("statement"), QString(), QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs2")}},
        {"booktool", {QStringLiteral("statement"), QString(), QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs3")}},
        {"dbtool", {QStringLiteral("statement"), QString(), QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs-se")}},
    };
    int n = 0;
    for (const Call& c : calls)
        for (const bool raised : {false, true}) {
            const bool db = QString::fromUtf8(c.tool) == QStringLiteral("dbtool");
            QStringList args = c.args;
            args[1] = db ? (raised ? raisedMdb : mdb) : (raised ? raisedXlsx : xlsx);
            args << dir.file(QStringLiteral("out%1.%2").arg(++n).arg(db ? QStringLiteral("tsv") : QStringLiteral("xlsx")));
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            QString text;
            EXPECT_EQ(runTool(QString::fromUtf8(c.tool), args, &text), raised ? 3 : 0) << text.toStdString();
            EXPECT_EQ(text.contains(QStringLiteral("借贷合计不平")), raised) << text.toStdString();
            EXPECT_TRUE(QFile::exists(args.last()));
        }
}
