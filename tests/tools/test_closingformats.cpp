// The period-end closing of both formats on the same generated book of each accounting
// system, its last month's closing voucher left out of both: dbtool close and booktool close
// (by items) give per account the same debit − credit to the cent.

#include "platform/sheet/model.h"
#include "support/test_env.h"
#include "tools/bookgen/bigbook.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"
#include "platform/vb/vb.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace {

QString tool(const char* name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QString::fromUtf8(name)); }

struct Ran {
    int exit = 0;
    QString out, err;
};
Ran runAny(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(zt::test::kProcessWaitMs);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QStringList run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(zt::test::kProcessWaitMs);
    const QString e = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << args.join(QLatin1Char(' ')).toStdString() << e.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

qint64 cents(QString text) {
    text.remove(QLatin1Char(','));
    return text.isEmpty() ? 0 : qint64(std::llround(text.toDouble() * 100));
}

TEST(ClosingFormats, BothFormatsCloseTheSameAmountsPerAccount) {
    for (int system : {0, 10, 20, 30}) {
        SCOPED_TRACE(system);
        zt::test::ScratchDir dir;
        bookgen::SystemBook book = bookgen::generateSystemBook(system, 150, 900, 2023, 1);
        std::erase_if(book.lines, [](const bookgen::BookLine& l) { return l.closing && vb::Month(l.date) == 12; });
        const QString mdb = dir.file(QStringLiteral("book.mdb")), xlsx = dir.file(QStringLiteral("book.xlsx")),
                      closed = dir.file(QStringLiteral("closed.xlsx"));
        bookgen::writeDatabaseBook(book, mdb);
        {
            sheet::Application app;
            bookgen::writeWorkbookBook(app, book)->SaveAs(xlsx);
        }
        std::map<QString, qint64> database, workbook;
        // 摘要, 科目代码, 核算项目, 借方, 贷方
        for (const QString& l : run(tool("dbtool"), {QStringLiteral("close"), mdb, QStringLiteral("2023"), QStringLiteral("12")})) {
            const QStringList f = l.split(QLatin1Char('\t'));
            ASSERT_EQ(f.size(), 5) << l.toStdString();
            database[f[1]] += cents(f[3]) - cents(f[4]);
        }
        run(tool("booktool"), {QStringLiteral("close"), xlsx, QStringLiteral("2023"), QStringLiteral("12"), closed, QStringLiteral("--items")});
        const QStringList shown = run(tool("booktool"), {QStringLiteral("vouchers"), closed});
        // 序号, 日期, 凭证号, 摘要, 科目代码, 科目名称, 借, 贷: the December lines after the book's own
        QString number;
        for (const QString& l : shown) {
            const QStringList f = l.split(QLatin1Char('\t'));
            if (f.size() < 8 || !f[1].startsWith(QStringLiteral("2023-12"))) continue;
            if (f[3].startsWith(QStringLiteral("结转12月份")) || f[3].startsWith(QStringLiteral("12月份"))) workbook[f[4]] += cents(f[6]) - cents(f[7]);
        }
        ASSERT_FALSE(database.empty());
        EXPECT_EQ(database, workbook);
    }
}

// A closing moves what the months up to it accumulated, so a month closed while a later month's
// closing stands would be moved twice: both formats refuse it, naming the later closing, and
// write nothing (the book holds every month's closing but November's, December's standing).
TEST(ClosingFormats, BothFormatsRefuseAMonthBeforeAStandingClosing) {
    for (int system : {0, 10, 20, 30}) {
        SCOPED_TRACE(system);
        zt::test::ScratchDir dir;
        bookgen::SystemBook book = bookgen::generateSystemBook(system, 150, 900, 2023, 1);
        std::erase_if(book.lines, [](const bookgen::BookLine& l) { return l.closing && vb::Month(l.date) == 11; });
        const QString mdb = dir.file(QStringLiteral("book.mdb")), xlsx = dir.file(QStringLiteral("book.xlsx")),
                      closed = dir.file(QStringLiteral("closed.xlsx"));
        bookgen::writeDatabaseBook(book, mdb);
        {
            sheet::Application app;
            bookgen::writeWorkbookBook(app, book)->SaveAs(xlsx);
        }
        const QString named = QStringLiteral("2023 年 12 月已有损益结转凭证");
        const Ran db = runAny(tool("dbtool"), {QStringLiteral("close"), mdb, QStringLiteral("2023"), QStringLiteral("11"), QStringLiteral("--save")});
        EXPECT_EQ(db.exit, 1) << db.err.toStdString();
        EXPECT_TRUE(db.err.contains(named)) << db.err.toStdString();
        const Ran wb = runAny(tool("booktool"), {QStringLiteral("close"), xlsx, QStringLiteral("2023"), QStringLiteral("11"), closed});
        EXPECT_EQ(wb.exit, 1) << wb.err.toStdString();
        EXPECT_TRUE((wb.err + wb.out).contains(named)) << wb.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(closed));
    }
}

} // namespace
