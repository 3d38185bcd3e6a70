// dbtool balance against booktool balance: for the same books (the sample in both formats)
// the two 科目余额表 sheets agree in columns A-J but for the names' indentation and the total
// label; the tool's options, and a stop that writes nothing.

#include "platform/sheet/model.h"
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
