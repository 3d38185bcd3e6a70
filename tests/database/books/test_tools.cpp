// dbtool balance against booktool balance: for the same books (the sample in both formats)
// the two 科目余额表 sheets agree in columns A-J but for the names' indentation and the total
// label; the tool's options, and a stop that writes nothing.

#include "platform/sheet/model.h"
#include "platform/sheetwindow/sheetprint.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

QString binFile(const QString& name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name); }

QString withoutIndent(QString s) {
    s = s.trimmed();
    while (s.startsWith(QChar(0x3000))) s.remove(0, 1);
    return s;
}

struct ToolTest : ::testing::Test {
    ScratchDir home;
    QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    void SetUp() override { qputenv("ZHANGTAO_HOME", home.path().toUtf8()); }
    void TearDown() override { qputenv("ZHANGTAO_HOME", oldHome); }
    // runs a tool, expecting success
    void run(const QString& tool, const QStringList& args) {
        QString out;
        ASSERT_EQ(runTool(tool, args, &out), 0) << out.toStdString();
    }
};

// The rows of 科目余额表 from row 6 to the total row, columns A-J as shown.
std::vector<QStringList> tableRows(sheet::Worksheet& ws) {
    std::vector<QStringList> rows;
    for (int r = 6;; ++r) {
        QStringList cells;
        for (int c = 1; c <= 10; ++c) cells << ws.Cells(r, c).Text();
        rows.push_back(cells);
        if (withoutIndent(cells[1]) == QStringLiteral("合  计") || r > 9000) break;
    }
    return rows;
}

} // namespace

TEST_F(ToolTest, DbtoolAndBooktoolGiveTheSameTable) {
    const QString xlsx = binFile(QStringLiteral("templates/示例账套.xlsx"));
    const QString mdb = binFile(QStringLiteral("templates/shilizhangtao.mdb"));
    for (int month : {1, 2, 3}) {
        SCOPED_TRACE(month);
        const QString bookOut = home.file(QStringLiteral("book%1.xlsx").arg(month));
        const QString dbOut = home.file(QStringLiteral("db%1.xlsx").arg(month));
        run(QStringLiteral("booktool"), {QStringLiteral("balance"), xlsx, QStringLiteral("2025"), QString::number(month), bookOut});
        run(QStringLiteral("dbtool"), {QStringLiteral("balance"), mdb, QStringLiteral("2025"), QString::number(month), dbOut});
        sheet::Application app;
        sheet::Worksheet& a = *app.Open(bookOut)->Sheets(QStringLiteral("科目余额表"));
        sheet::Worksheet& b = *app.Open(dbOut)->Sheets(QStringLiteral("科目余额表"));
        const auto ra = tableRows(a), rb = tableRows(b);
        ASSERT_EQ(ra.size(), rb.size());
        ASSERT_GT(ra.size(), 20u);
        bool items = false;
        for (std::size_t i = 0; i < ra.size(); ++i) {
            QStringList x = ra[i], y = rb[i];
            EXPECT_EQ(withoutIndent(x[1]), withoutIndent(y[1])) << i;
            x[1].clear();
            y[1].clear();
            EXPECT_EQ(x, y) << i;
            items = items || x[0].trimmed().contains(QLatin1Char(' '));
        }
        EXPECT_TRUE(items);   // item rows on both sides
        for (int r : {1, 2, 3, 4, 5}) EXPECT_EQ(a.Cells(r, 5).Text(), b.Cells(r, 5).Text()) << r;
        EXPECT_EQ(b.Cells(3, 5).Text(), QStringLiteral("期间： 2025年1月 — 2025年%1月").arg(month));
    }
}

TEST_F(ToolTest, OptionsAndStops) {
    const QString mdb = binFile(QStringLiteral("templates/shilizhangtao.mdb"));
    const QString plain = home.file(QStringLiteral("plain.xlsx")), items = home.file(QStringLiteral("items.xlsx"));
    run(QStringLiteral("dbtool"), {QStringLiteral("balance"), mdb, QStringLiteral("2025"), QStringLiteral("3"), items});
    run(QStringLiteral("dbtool"), {QStringLiteral("balance"), mdb, QStringLiteral("2025"), QStringLiteral("3"), plain,
                                   QStringLiteral("--no-items"), QStringLiteral("--cross-year")});
    sheet::Application app;
    sheet::Worksheet& withItems = *app.Open(items)->Sheets(QStringLiteral("科目余额表"));
    sheet::Worksheet& without = *app.Open(plain)->Sheets(QStringLiteral("科目余额表"));
    const auto ri = tableRows(withItems), rp = tableRows(without);
    EXPECT_GT(ri.size(), rp.size());
    for (const QStringList& row : rp) EXPECT_FALSE(row[0].trimmed().contains(QLatin1Char(' '))) << row[0].toStdString();
    EXPECT_EQ(without.Cells(4, 7).Text(), QStringLiteral("累计发生（跨年度）"));
    EXPECT_EQ(withItems.Cells(4, 7).Text(), QStringLiteral("本年累计"));
    // the total row is the same with and without item rows
    EXPECT_EQ(ri.back(), rp.back());

    // a stop: an account set without vouchers; its message printed, nothing written
    const QString empty = home.file(QStringLiteral("empty.mdb")), out = home.file(QStringLiteral("none.xlsx"));
    run(QStringLiteral("dbtool"), {QStringLiteral("new"), empty, QStringLiteral("1")});
    QString text;
    EXPECT_EQ(runTool(QStringLiteral("dbtool"), {QStringLiteral("balance"), empty, QStringLiteral("2025"), QStringLiteral("3"), out}, &text), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("当前账套尚未录入过凭证，请先录入凭证后再使用当前功能。"))) << text.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    // arguments it does not take
    EXPECT_EQ(runTool(QStringLiteral("dbtool"), {QStringLiteral("balance"), mdb, QStringLiteral("2025"), QStringLiteral("13"), out}, &text), 2);
    EXPECT_EQ(runTool(QStringLiteral("dbtool"), {QStringLiteral("balance"), mdb, QStringLiteral("2025"), QStringLiteral("3"), out,
                                                 QStringLiteral("--items")}, &text), 2);
    EXPECT_FALSE(QFile::exists(out));
}

// dbtool's ledger and balance table on paper: a summary of 60 characters, on a debit and on a
// credit line, and an account's long name are drawn whole inside their cells (the ledger's 摘要
// as wide as the workbook ledger's, wrapped in a taller row), where the summary ran over 借方
// or was cut at its rule and the name was cut at its column's edge; the ledger is one page
// wide with its caption whole on it, where the quantity ledger's was cut at the page's edge.
TEST_F(ToolTest, LongSummariesAndNamesInsideTheirCellsOnPaper) {
    const QString summary =
        QStringLiteral("计提本月职工薪酬并结转至管理费用、销售费用及制造费用科目，附工资分配表与社保公积金计算明细共三页经财务主管审核签字后入账");
    const QString name = QStringLiteral("自然灾害及不可抗力因素造成的财产损失");
    const QString mdb = home.file(QStringLiteral("示例.mdb"));
    ASSERT_TRUE(QFile::copy(binFile(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    QFile::setPermissions(mdb, QFile::ReadOwner | QFile::WriteOwner);
    run(QStringLiteral("dbtool"), {QStringLiteral("add-account"), mdb, QStringLiteral("571109"), name});
    QFile json(home.file(QStringLiteral("v.json")));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QStringLiteral("{\"日期\": \"2025-03-31\", \"凭证号码\": 95, \"lines\": ["
                              "{\"摘要\": \"%1\", \"科目代码\": \"571109\", \"借方金额\": 1500.5},"
                              "{\"摘要\": \"%1\", \"科目代码\": \"100201\", \"贷方金额\": 1500.5}]}")
                   .arg(summary)
                   .toUtf8());
    json.close();
    run(QStringLiteral("dbtool"), {QStringLiteral("save-voucher"), mdb, json.fileName()});
    struct Case {
        QStringList args;
        int column;
        QString text;
        int count;   // cells holding it
    };
    const Case cases[] = {
        {{QStringLiteral("ledger"), mdb, QStringLiteral("100201"), QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("2025")}, 4, summary, 1},
        {{QStringLiteral("ledger"), mdb, QStringLiteral("571109"), QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("2025")}, 4, summary, 1},
        {{QStringLiteral("ledger"), mdb, QStringLiteral("571109"), QStringLiteral("2"), QStringLiteral("明细账"), QStringLiteral("2025")}, 4, summary, 1},
        {{QStringLiteral("balance"), mdb, QStringLiteral("2025"), QStringLiteral("3")}, 2, name, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const QString out = home.file(QStringLiteral("out%1.xlsx").arg(++n)), pdf = home.file(QStringLiteral("out%1.pdf").arg(n));
        run(QStringLiteral("dbtool"), c.args + QStringList{out});
        sheet::Application app;
        sheet::Worksheet* ws = app.Open(out)->ActiveSheet();
        sheetwindow::printSheetToPdf(ws, pdf);
        const std::optional<std::vector<PdfWord>> words = pdfWords(pdf);
        if (!words) GTEST_SKIP() << "pdftotext is not installed";
        int found = 0;
        for (int r = 1; r <= ws->UsedRange().area().r2; ++r) {
            if (withoutIndent(ws->Cells(r, c.column).Text()) != c.text) continue;
            ++found;
            const sheetwindow::PrintedCell at = sheetwindow::printedCell(ws, r, c.column);
            const QRectF& b = at.points;
            EXPECT_EQ(pdfTextInside(*words, at.page, b.left(), b.top(), b.right(), b.bottom()).toStdString(), c.text.toStdString())
                << "row " << r;
        }
        EXPECT_EQ(found, c.count);
        // the ledger's caption, the account's full name, whole on the one page the ledger is wide
        if (c.args[0] != QStringLiteral("ledger")) continue;
        EXPECT_EQ(sheetwindow::printedCell(ws, 1, 1).page, 1);
        EXPECT_EQ(sheetwindow::printedCell(ws, 1, ws->UsedRange().area().c2).page, 1);
        const sheetwindow::PrintedCell caption = sheetwindow::printedCell(ws, 1, 1);
        const QRectF& b = caption.points;
        EXPECT_EQ(pdfTextInside(*words, 1, b.left(), b.top(), b.right(), b.bottom()).toStdString(),
                  ws->Cells(1, 1).Text().remove(QLatin1Char(' ')).toStdString());
    }
}

// dbtool's ledger of several pages on paper as the workbook ledger prints: every page repeats
// the account line and the column headings and is numbered "第 k 页，共 n 页", where only the
// first page had them and none a number.
TEST_F(ToolTest, ALongLedgerRepeatsItsHeadingsAndNumbersItsPages) {
    const QString mdb = home.file(QStringLiteral("g.mdb"));
    run(QStringLiteral("dbtool"), {QStringLiteral("generate"), mdb, QStringLiteral("21"), QStringLiteral("600")});
    const struct { const char* format; const char* caption; } cases[] = {{"1", "凭证号"}, {"2", "借方金额"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const QString out = home.file(QStringLiteral("long%1.xlsx").arg(++n)), pdf = home.file(QStringLiteral("long%1.pdf").arg(n));
        run(QStringLiteral("dbtool"), {QStringLiteral("ledger"), mdb, QStringLiteral("1002"), QString::fromLatin1(c.format),
                                       QStringLiteral("明细账"), QStringLiteral("all"), out});
        sheet::Application app;
        sheet::Worksheet* ws = app.Open(out)->ActiveSheet();
        const int pages = sheetwindow::printSheetToPdf(ws, pdf);
        ASSERT_GE(pages, 2);
        const std::optional<std::vector<PdfWord>> words = pdfWords(pdf);
        if (!words) GTEST_SKIP() << "pdftotext is not installed";
        const QString account = ws->Cells(1, 1).Text().remove(QLatin1Char(' '));
        for (int page = 1; page <= pages; ++page) {
            QString text;
            for (const PdfWord& w : *words)
                if (w.page == page) text += w.text;
            EXPECT_TRUE(text.contains(account)) << "page " << page;
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.caption))) << "page " << page;
            EXPECT_TRUE(text.contains(QStringLiteral("第%1页，共%2页").arg(page).arg(pages))) << "page " << page;
        }
    }
}
