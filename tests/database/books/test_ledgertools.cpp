// dbtool ledger against booktool ledger on generated books of the same arguments: the
// quantity-amount ledger of every quantity account equal in quantities and amounts (numbers
// where the workbook's are), its
// month-end figures equal to the workbook's 科目余额表03, and an item ledger equal row by row.

#include "platform/sheet/model.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

using namespace zt::test;

namespace {

// A shown figure as a number: separators dropped, an empty cell 0, to the ten-thousandth.
long long figure(sheet::Worksheet& ws, int r, int c) {
    QString t = ws.Cells(r, c).Text().trimmed();
    t.remove(QLatin1Char(','));
    return t.isEmpty() ? 0 : std::llround(t.toDouble() * 10000.0);
}

struct Books {
    ScratchDir dir;
    QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    QString xlsx = dir.file(QStringLiteral("book.xlsx")), mdb = dir.file(QStringLiteral("book.mdb"));
    Books() {
        qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
        const QStringList size{QStringLiteral("300"), QStringLiteral("20000"), QStringLiteral("--years"), QStringLiteral("2"),
                               QStringLiteral("--system")};
        run(QStringLiteral("booktool"), QStringList{QStringLiteral("generate"), xlsx} + size + QStringList{QStringLiteral("0")});
        run(QStringLiteral("dbtool"), QStringList{QStringLiteral("generate"), mdb} + size + QStringList{QStringLiteral("1")});
    }
    ~Books() { qputenv("ZHANGTAO_HOME", oldHome); }
    static void run(const QString& tool, const QStringList& args) {
        QString out;
        ASSERT_EQ(runTool(tool, args, &out), 0) << tool.toStdString() << " " << out.toStdString();
    }
    // both ledgers of one account into the scratch folder: {booktool's, dbtool's}
    std::pair<QString, QString> ledgers(const QString& code, const QString& format, const QStringList& extra = {}) {
        const QString a = dir.file(QStringLiteral("b-%1-%2.xlsx").arg(code, format));
        const QString b = dir.file(QStringLiteral("d-%1-%2.xlsx").arg(code, format));
        const QStringList tail = QStringList{QStringLiteral("明细账"), QStringLiteral("all")};
        run(QStringLiteral("booktool"), QStringList{QStringLiteral("ledger"), xlsx, code, format} + tail + QStringList{a} + extra);
        run(QStringLiteral("dbtool"), QStringList{QStringLiteral("ledger"), mdb, code, format} + tail + QStringList{b} + extra);
        return {a, b};
    }
};

// The quantity accounts the generator makes: the leaves of 1403 and 1405.
const QStringList kQuantityAccounts{QStringLiteral("140301"), QStringLiteral("140302"), QStringLiteral("140303"),
                                    QStringLiteral("140501"), QStringLiteral("140502"), QStringLiteral("140503")};

// A number in dbtool's row where the workbook's row holds one (the day, quantities, prices,
// amounts), so that a user's SUM over a column counts it; an empty cell where it writes a 0.
void numbersAsTheWorkbooks(sheet::Worksheet& a, int ra, sheet::Worksheet& b, int rb, int from, int to) {
    for (int c = from; c <= to; ++c) {
        const sheet::CellValue va = a.Cells(ra, c).Value2(), vb = b.Cells(rb, c).Value2();
        if (va.isNumber() && !vb.isEmpty()) {
            EXPECT_TRUE(vb.isNumber()) << "row " << rb << " col " << c;
        }
        if (vb.isNumber()) {
            EXPECT_TRUE(va.isNumber()) << "row " << rb << " col " << c;
        }
    }
}

struct MonthEnd {
    QString side;
    long long quantity = 0, amount = 0;
};

} // namespace

TEST(LedgerTools, QuantityLedgersAgreeWithEachOtherAndTheQuantityBalanceTable) {
    Books books;
    // the month-end balance of each quantity account by 年月, from dbtool's ledgers
    std::map<QString, std::map<QString, MonthEnd>> monthEnds;
    for (const QString& code : kQuantityAccounts) {
        SCOPED_TRACE(code.toStdString());
        const auto [bookOut, dbOut] = books.ledgers(code, QStringLiteral("2"));
        sheet::Application app;
        sheet::Worksheet& a = *app.Open(bookOut)->Sheets(QStringLiteral("数量金额明细账"));
        sheet::Worksheet& b = *app.Open(dbOut)->Sheets(QStringLiteral("数量金额明细账"));
        EXPECT_EQ(b.Cells(2, 1).Text(), QStringLiteral("数量单位： 千克"));
        // the workbook's rows start at 6, the database's at 4; columns A-N alike
        int rows = 0, lines = 0;
        for (int ra = 6, rb = 4;; ++ra, ++rb, ++rows) {
            const QString labelA = a.Cells(ra, 4).Text().trimmed(), labelB = b.Cells(rb, 4).Text().trimmed();
            ASSERT_EQ(labelB, labelA) << "row " << rb;
            if (labelA.isEmpty() && a.Cells(ra, 3).Text().isEmpty()) break;
            if (rows > 0) {
                EXPECT_EQ(b.Cells(rb, 1).Text(), a.Cells(ra, 1).Text()) << "row " << rb;
            }
            EXPECT_EQ(b.Cells(rb, 2).Text(), a.Cells(ra, 2).Text()) << "row " << rb;
            EXPECT_EQ(b.Cells(rb, 3).Text(), a.Cells(ra, 3).Text()) << "row " << rb;
            EXPECT_EQ(b.Cells(rb, 11).Text(), a.Cells(ra, 11).Text()) << "row " << rb;
            // quantities and amounts; the prices are each format's own rounding
            for (int c : {5, 7, 8, 10, 12, 14}) EXPECT_EQ(figure(b, rb, c), figure(a, ra, c)) << "row " << rb << " col " << c;
            numbersAsTheWorkbooks(a, ra, b, rb, rows > 0 ? 1 : 2, 14);
            lines += !b.Cells(rb, 3).Text().isEmpty();
            if (labelB == QStringLiteral("本月合计")) {
                monthEnds[code][b.Cells(rb, 1).Text()] = {b.Cells(rb, 11).Text(), figure(b, rb, 12), figure(b, rb, 14)};
            }
        }
        EXPECT_GT(lines, 10);
    }
    ASSERT_EQ(monthEnds.size(), std::size_t(kQuantityAccounts.size()));

    // 科目余额表03 of the workbook: the closing quantity and amount in V/X (debit) or Y/AA (credit)
    for (const QString& ym : {QStringLiteral("2024-12"), QStringLiteral("2025-06"), QStringLiteral("2025-12")}) {
        SCOPED_TRACE(ym.toStdString());
        const QString out = books.dir.file(QStringLiteral("tables-%1.xlsx").arg(ym));
        Books::run(QStringLiteral("booktool"), {QStringLiteral("tables"), books.xlsx, ym.left(4), QString::number(ym.mid(5).toInt()), out});
        sheet::Application app;
        sheet::Worksheet& t = *app.Open(out)->Sheets(QStringLiteral("科目余额表03"));
        int found = 0;
        for (int r = 6; r < 2000; ++r) {
            const QString code = t.Cells(r, 1).Text().trimmed();
            if (!kQuantityAccounts.contains(code)) continue;
            ++found;
            // the last month with lines up to this one holds the month end
            const auto& ends = monthEnds[code];
            auto it = ends.upper_bound(ym);
            ASSERT_NE(it, ends.begin()) << code.toStdString();
            const MonthEnd& e = std::prev(it)->second;
            const bool debit = e.side == QStringLiteral("借");
            EXPECT_EQ(figure(t, r, debit ? 22 : 25), e.quantity) << code.toStdString();
            EXPECT_EQ(figure(t, r, debit ? 24 : 27), e.amount) << code.toStdString();
            EXPECT_EQ(figure(t, r, debit ? 25 : 22), 0) << code.toStdString();
        }
        EXPECT_EQ(found, int(kQuantityAccounts.size()));
    }
}

TEST(LedgerTools, ItemLedgerOfAReceivableLeafAgreesRowByRow) {
    Books books;
    const auto [bookOut, dbOut] = books.ledgers(QStringLiteral("11220110"), QStringLiteral("1"), {QStringLiteral("--item"), QStringLiteral("1001")});
    sheet::Application app;
    sheet::Worksheet& a = *app.Open(bookOut)->Sheets(QStringLiteral("明细账"));
    sheet::Worksheet& b = *app.Open(dbOut)->Sheets(QStringLiteral("明细账"));
    EXPECT_TRUE(b.Cells(1, 1).Text().endsWith(QStringLiteral("【1001 江城百货】"))) << b.Cells(1, 1).Text().toStdString();
    int lines = 0;
    for (int ra = 6, rb = 3;; ++ra, ++rb) {
        const QString labelA = a.Cells(ra, 4).Text(), labelB = b.Cells(rb, 4).Text();
        ASSERT_EQ(labelB.trimmed(), labelA.trimmed()) << "row " << rb;
        if (labelA.isEmpty()) break;
        for (int c : {1, 2, 3, 7}) EXPECT_EQ(b.Cells(rb, c).Text(), a.Cells(ra, c).Text()) << "row " << rb << " col " << c;
        for (int c : {5, 6, 8}) EXPECT_EQ(figure(b, rb, c), figure(a, ra, c)) << "row " << rb << " col " << c;
        numbersAsTheWorkbooks(a, ra, b, rb, 1, 8);
        lines += !b.Cells(rb, 3).Text().isEmpty();
    }
    EXPECT_GT(lines, 0);
}
