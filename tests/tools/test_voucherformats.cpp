// The voucher list and the voucher viewer of both formats on the same generated book: the
// lines of dbtool vouchers (each year) are those of booktool vouchers, and every voucher of a
// month shows alike in dbtool show-voucher and booktool voucher (科目名称 aside: the database
// holds full names).

#include "support/test_env.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString tool(const char* name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QString::fromUtf8(name)); }

QStringList lines(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(zt::test::kProcessWaitMs);
    EXPECT_EQ(p.exitCode(), 0) << args.join(QLatin1Char(' ')).toStdString() << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// An amount to the cent from either text form ("1,234.50", "1234.50"); empty stays empty.
QString cents(QString text) {
    text.remove(QLatin1Char(','));
    return text.isEmpty() ? text : QString::number(qint64(std::llround(text.toDouble() * 100)));
}

} // namespace

TEST(VoucherFormats, ListAndViewerAgreeOnTheSameBook) {
    zt::test::ScratchDir dir;
    const QString xlsx = dir.file(QStringLiteral("book.xlsx")), mdb = dir.file(QStringLiteral("book.mdb"));
    const QStringList size{QStringLiteral("150"), QStringLiteral("900"), QStringLiteral("--year"), QStringLiteral("2023"),
                           QStringLiteral("--years"), QStringLiteral("2"), QStringLiteral("--system")};
    lines(tool("booktool"), QStringList{QStringLiteral("generate"), xlsx} + size + QStringList{QStringLiteral("0")});
    lines(tool("dbtool"), QStringList{QStringLiteral("generate"), mdb} + size + QStringList{QStringLiteral("1")});

    // booktool: 序号, 日期, 凭证号, 摘要, 科目代码, 科目名称, 借, 贷, band; dbtool: 日期, 凭证号,
    // 凭证行号, 摘要, 科目代码, 科目名称, 借, 贷, …
    QStringList book;
    for (const QString& l : lines(tool("booktool"), {QStringLiteral("vouchers"), xlsx})) {
        const QStringList f = l.split(QLatin1Char('\t'));
        book << QStringList{f[1], f[2], f[3], f[4], cents(f[6]), cents(f[7])}.join(QLatin1Char('|'));
    }
    QStringList database;
    for (const char* year : {"2022", "2023"})
        for (const QString& l : lines(tool("dbtool"), {QStringLiteral("vouchers"), mdb, QString::fromUtf8(year)})) {
            const QStringList f = l.split(QLatin1Char('\t'));
            database << QStringList{f[0], f[1], f[3], f[4], cents(f[6]), cents(f[7])}.join(QLatin1Char('|'));
        }
    ASSERT_GT(book.size(), 800);
    ASSERT_EQ(database.size(), book.size());
    for (qsizetype i = 0; i < book.size(); ++i) ASSERT_EQ(database[i], book[i]) << "line " << i + 1;

    // every voucher of February 2023
    QStringList numbers;
    for (const QString& l : book)
        if (l.startsWith(QStringLiteral("2023-02")) && !numbers.contains(l.section(QLatin1Char('|'), 1, 1)))
            numbers << l.section(QLatin1Char('|'), 1, 1);
    ASSERT_GT(numbers.size(), 5);
    for (const QString& no : numbers) {
        SCOPED_TRACE(no.toStdString());
        const QStringList a = lines(tool("booktool"), {QStringLiteral("voucher"), xlsx, QStringLiteral("2023-02"), no});
        const QStringList b = lines(tool("dbtool"), {QStringLiteral("show-voucher"), mdb, QStringLiteral("2023"), QStringLiteral("2"), no});
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(a[0], b[0]);   // the date caption
        for (qsizetype i = 1; i < a.size(); ++i) {
            const QStringList x = a[i].split(QLatin1Char('\t')), y = b[i].split(QLatin1Char('\t'));
            ASSERT_EQ(x.size(), y.size());
            if (x.size() < 6) {   // the warning
                EXPECT_EQ(a[i], b[i]);
                continue;
            }
            // 摘要, 科目代码 and both amounts, the total row's too
            for (int c : {1, 2, 4, 5}) EXPECT_EQ(y[c], x[c]) << "row " << i << " column " << c;
        }
    }
}
