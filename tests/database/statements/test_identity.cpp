// The database balance sheets against the workbook format's on the same books, through the two
// tools: the sample account set (示例账套.mdb and 示例账套.xlsx) for January-March, and the
// generated books of booktool and dbtool with the same arguments every month, small enterprise
// and village collective (bs3 against bs-se) and non-profit (bs1 against bs-np): every amount
// cell to the cent, and the two totals equal.
#include "platform/sheet/model.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Sheet {
    sheet::Application xl;
    sheet::Worksheet* ws = nullptr;
    explicit Sheet(const QString& path) {
        sheet::Workbook* wb = xl.Open(path);
        wb->Calculate();
        ws = wb->Sheets(QStringLiteral("资产负债表"));
    }
    // A cell as the sheet shows an amount: a number, or 0 for nothing.
    double amount(int r, int c) const {
        const sheet::CellValue v = ws->Cells(r, c).Value();
        return v.isNumber() ? std::round(v.asNumber() * 100) / 100 : 0;
    }
};

QString bin(const QString& file) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(file); }

void run(const QString& tool, const QStringList& args) {
    QString out;
    ASSERT_EQ(zt::test::runTool(tool, args, &out), 0) << tool.toStdString() << ' ' << args.join(' ').toStdString() << '\n' << out.toStdString();
}

// Every amount cell of rows 5 … last, and assets against the other side's total in the last row.
void expectSameSheet(const QString& workbookOut, const QString& databaseOut, int lastRow, const std::string& label) {
    const Sheet wb(workbookOut), db(databaseOut);
    ASSERT_TRUE(wb.ws && db.ws) << label;
    for (int r = 5; r <= lastRow; ++r)
        for (int c : {3, 4, 7, 8}) EXPECT_EQ(db.amount(r, c), wb.amount(r, c)) << label << " row " << r << " column " << c;
    for (int c : {3, 4}) {
        EXPECT_EQ(db.amount(lastRow, c), db.amount(lastRow, c + 4)) << label << " totals, column " << c;
        EXPECT_NE(db.amount(lastRow, c), 0) << label;
    }
}

} // namespace

TEST(DbBalanceSheetIdentity, SampleAccountSetAgainstTheWorkbook) {
    zt::test::ScratchDir dir;
    qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
    const QString mdb = dir.file(QStringLiteral("示例账套.mdb")), xlsx = dir.file(QStringLiteral("示例账套.xlsx"));
    ASSERT_TRUE(QFile::copy(bin(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    ASSERT_TRUE(QFile::copy(bin(QStringLiteral("templates/示例账套.xlsx")), xlsx));
    for (int month : {1, 2, 3}) {
        const QString m = QString::number(month);
        const QString w = dir.file(QStringLiteral("w%1.xlsx").arg(month)), d = dir.file(QStringLiteral("d%1.xlsx").arg(month));
        run(QStringLiteral("booktool"), {QStringLiteral("statement"), xlsx, QStringLiteral("2025"), m, QStringLiteral("bs3"), w});
        run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb, QStringLiteral("2025"), m, QStringLiteral("bs-se"), d});
        expectSameSheet(w, d, 36, "sample month " + std::to_string(month));
    }
}

TEST(DbBalanceSheetIdentity, GeneratedBooksEveryMonth) {
    zt::test::ScratchDir dir;
    qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
    struct Form {
        const char *workbookSystem, *databaseSystem, *workbookKind, *databaseKind;
        int lastRow;
    };
    // a village chart feeds 会小企01表 as a small enterprise's does
    for (const Form& f : {Form{"0", "1", "bs3", "bs-se", 36}, Form{"10", "10", "bs1", "bs-np", 35}, Form{"30", "30", "bs3", "bs-se", 36}}) {
        const QString xlsx = dir.file(QStringLiteral("g%1.xlsx").arg(f.workbookSystem)), mdb = dir.file(QStringLiteral("g%1.mdb").arg(f.databaseSystem));
        const QStringList size{QStringLiteral("150"), QStringLiteral("3000"), QStringLiteral("--system")};
        run(QStringLiteral("booktool"), QStringList{QStringLiteral("generate"), xlsx} + size + QStringList{QString::fromLatin1(f.workbookSystem)});
        run(QStringLiteral("dbtool"), QStringList{QStringLiteral("generate"), mdb} + size + QStringList{QString::fromLatin1(f.databaseSystem)});
        for (int month = 1; month <= 12; ++month) {
            const QString m = QString::number(month);
            const QString w = dir.file(QStringLiteral("w%1-%2.xlsx").arg(f.workbookKind).arg(month));
            const QString d = dir.file(QStringLiteral("d%1-%2.xlsx").arg(f.databaseKind).arg(month));
            run(QStringLiteral("booktool"), {QStringLiteral("statement"), xlsx, QStringLiteral("2025"), m, QString::fromLatin1(f.workbookKind), w});
            run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb, QStringLiteral("2025"), m, QString::fromLatin1(f.databaseKind), d});
            expectSameSheet(w, d, f.lastRow, std::string(f.databaseKind) + " month " + std::to_string(month));
        }
    }
}
