// A command that stopped is not done: on an account set it cannot read (the sample workbook
// with 日期 A5 of 凭证表 emptied, the sample database with a text in an expense line's 本币借方),
// every command of booktool and dbtool that reads the vouchers prints why, exits non-zero and
// writes no output (the copy to a database too, which once copied the lines above A5).

#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

QString binFile(const QString& name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name); }

struct Command {
    const char* tool;
    QStringList args;   // FILE and OUT stand for the account set and the output
    QString out;        // the output's name, empty when the command prints only
};

} // namespace

TEST(StoppedCommands, ExitNonZeroAndWriteNothing) {
    ScratchDir home;
    const QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    qputenv("ZHANGTAO_HOME", home.path().toUtf8());

    // the workbook sample without the date of its first voucher line
    const QString book = home.file(QStringLiteral("缺日期.xlsx"));
    {
        sheet::Application app;
        sheet::Workbook* wb = app.Open(binFile(QStringLiteral("templates/示例账套.xlsx")));
        wb->Sheets(QStringLiteral("凭证表"))->RangeA1(QStringLiteral("A5")).ClearContents();
        wb->SaveAs(book);
    }
    // the database sample with a text for an amount in an expense line of January 2025
    const QString mdb = home.file(QStringLiteral("文字金额.mdb"));
    ASSERT_TRUE(QFile::copy(binFile(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    QString code, voucher;
    qint64 lines = 0;
    {
        db::Connection c(mdb);
        lines = qint64(c.scalar(QStringLiteral("SELECT count(*) FROM 凭证表")).number());
        // an expense, so that the income statement reads it as well
        db::Recordset rs(c, QStringLiteral("SELECT 科目代码, 凭证号 FROM 凭证表 WHERE 年=2025 AND 月=1 AND 本币借方<>0 AND "
                                           "(损益结转 IS NULL OR 损益结转<>1) AND 科目代码 IN "
                                           "(SELECT 科目编码 FROM 科目设置表 WHERE substr(科目类别,1,3)='损益类') "
                                           "ORDER BY 凭证号码, 凭证行号 LIMIT 1"));
        ASSERT_FALSE(rs.Eof());
        code = rs.Field(0).string();
        voucher = rs.Field(1).string();
        c.execute(QStringLiteral("UPDATE 凭证表 SET 本币借方='一万元' WHERE 凭证号=? AND 年=2025 AND 月=1 AND 科目代码=?"),
                  {db::Variant(voucher), db::Variant(code)});
    }

    const QString F = QStringLiteral("FILE"), O = QStringLiteral("OUT");
    const Command commands[] = {
        {"booktool", {QStringLiteral("balance"), F, QStringLiteral("2025"), QStringLiteral("3"), O}, QStringLiteral("balance.xlsx")},
        {"booktool", {QStringLiteral("tables"), F, QStringLiteral("2025"), QStringLiteral("3"), O}, QStringLiteral("tables.xlsx")},
        {"booktool", {QStringLiteral("time"), F, QStringLiteral("2025"), QStringLiteral("3")}, QString()},
        {"booktool", {QStringLiteral("statement"), F, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs3"), O},
         QStringLiteral("bs.xlsx")},
        {"booktool", {QStringLiteral("statement"), F, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("is3"), O},
         QStringLiteral("is.xlsx")},
        {"booktool", {QStringLiteral("statement"), F, QStringLiteral("2025"), QStringLiteral("Q1"), QStringLiteral("cf"), O},
         QStringLiteral("cf.xlsx")},
        {"booktool", {QStringLiteral("ledger"), F, QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("2025"), O},
         QStringLiteral("ledger.xlsx")},
        {"booktool", {QStringLiteral("export"), F, QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("bs,is"), O},
         QStringLiteral("export.xlsx")},
        {"booktool", {QStringLiteral("indicators"), F, QStringLiteral("2025"), O}, QStringLiteral("indicators.xlsx")},
        {"booktool", {QStringLiteral("export-ledgers"), F, QStringLiteral("明细账"), QStringLiteral("2025"), O}, QStringLiteral("ledgers")},
        {"dbtool", {QStringLiteral("balance"), F, QStringLiteral("2025"), QStringLiteral("3"), O}, QStringLiteral("balance.xlsx")},
        {"dbtool", {QStringLiteral("statement"), F, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs-se"), O},
         QStringLiteral("bs.xlsx")},
        {"dbtool", {QStringLiteral("statement"), F, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("is-se"), O},
         QStringLiteral("is.tsv")},
        {"dbtool", {QStringLiteral("statement"), F, QStringLiteral("2025"), QStringLiteral("Q1"), QStringLiteral("cf-se"), O},
         QStringLiteral("cf.pdf")},
        {"dbtool", {QStringLiteral("cashflow-items"), F, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("cf-se")}, QString()},
        {"dbtool", {QStringLiteral("vouchers"), F, QStringLiteral("2025")}, QString()},
        {"dbtool", {QStringLiteral("ledger"), F, code, QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("2025"), O},
         QStringLiteral("ledger.xlsx")},
        {"dbtool", {QStringLiteral("print-vouchers"), F, QStringLiteral("2025"), QStringLiteral("1"), O}, QStringLiteral("print.pdf")},
        {"dbtool", {QStringLiteral("close"), F, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("--save")}, QString()},
        // the copies between the formats and the price summed in SQL take the rows as stored
        {"booktool", {QStringLiteral("to-database"), F, O}, QStringLiteral("todb.mdb")},
        {"dbtool", {QStringLiteral("to-workbook"), F, O}, QStringLiteral("tobook.xlsm")},
        {"dbtool", {QStringLiteral("unit-price"), F, code}, QString()},
    };
    for (const Command& k : commands) {
        const bool workbook = QByteArray(k.tool) == "booktool";
        QStringList args = k.args;
        const QString out = k.out.isEmpty() ? QString() : home.file(QStringLiteral("%1-%2").arg(QString::fromUtf8(k.tool), k.out));
        for (QString& a : args) {
            if (a == F) a = workbook ? book : mdb;
            else if (a == O) a = out;
        }
        SCOPED_TRACE((QString::fromUtf8(k.tool) + QLatin1Char(' ') + args.join(QLatin1Char(' '))).toStdString());
        QString text;
        EXPECT_NE(runTool(QString::fromUtf8(k.tool), args, &text), 0) << text.toStdString();
        if (!out.isEmpty()) {
            EXPECT_FALSE(QFile::exists(out));
        }
        if (workbook) {
            EXPECT_TRUE(text.contains(QStringLiteral("A5"))) << text.toStdString();
        } else {
            for (const QString& part : {QStringLiteral("文字金额.mdb"), voucher, QStringLiteral("【本币借方】"), QStringLiteral("一万元")})
                EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
        }
        EXPECT_FALSE(text.contains(QStringLiteral("已保存"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("amount out of range"))) << text.toStdString();
    }
    // the closing saved no voucher
    db::Connection c(mdb);
    EXPECT_EQ(qint64(c.scalar(QStringLiteral("SELECT count(*) FROM 凭证表")).number()), lines);
    qputenv("ZHANGTAO_HOME", oldHome);
}
