// The sample account set: consistent source tables, and both written forms carry them.
#include "generated.h"

#include "templates/firstrun.h"
#include "templates/sample.h"
#include "templates/sheets.h"

#include "platform/db/db.h"
#include "platform/sheet/model.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>
#include <cmath>
#include <functional>

using namespace sheet;

namespace {

const tpl::SampleData& sample() {
    static const tpl::SampleData d = tpl::loadSample(QStringLiteral(ZT_SAMPLE_DIR));
    return d;
}

qint64 cents(double v) { return std::llround(v * 100); }

TEST(SampleData, IsConsistent) {
    EXPECT_EQ(tpl::checkSample(sample()), QStringList());
}

TEST(SampleData, ARealisticQuarter) {
    const tpl::SampleData& d = sample();
    EXPECT_GE(d.lines.size(), 150u);
    EXPECT_LE(d.lines.size(), 300u);
    QSet<int> months;
    QSet<QString> accounts;
    for (const tpl::SampleLine& l : d.lines) {
        months.insert(l.date.month());
        accounts.insert(l.account);
    }
    EXPECT_EQ(months.size(), 3);
    // sales with VAT, purchases, payroll, expenses, depreciation, cash and bank
    for (const char* code : {"5001", "22210105", "22210101", "221101", "560202", "1602", "1001", "100201", "5401", "3103"})
        EXPECT_TRUE(accounts.contains(QString::fromLatin1(code))) << code;
    EXPECT_EQ(d.depreciationDate, QDate(2025, 3, 31));
}

// Each kind of fault the consistency check must catch.
TEST(SampleData, CheckFindsFaults) {
    struct Case {
        const char* what;
        std::function<void(tpl::SampleData&)> spoil;
        const char* expected;
    };
    const Case cases[] = {
        {"unbalanced voucher", [](tpl::SampleData& d) { d.lines[0].debit += 0.01; }, "不相等"},
        {"unknown account", [](tpl::SampleData& d) { d.lines[0].account = "9999"; }, "科目不存在"},
        {"parent account", [](tpl::SampleData& d) { d.lines[1].account = "1002"; }, "不是末级科目"},
        {"both sides", [](tpl::SampleData& d) { d.lines[0].credit = d.lines[0].debit; }, "借贷金额应有且只有一方"},
        {"item missing on an auxiliary account", [](tpl::SampleData& d) {
             for (auto& l : d.lines) if (l.account == "1221") { l.item.clear(); break; } }, "核算项目"},
        {"opening not equal", [](tpl::SampleData& d) { d.chart[std::size_t(d.chartIndex("1001"))][15] = "1.00"; }, "年初余额"},
        {"item opening", [](tpl::SampleData& d) { d.itemOpenings[0].debit += 1; }, "项目期初合计"},
        {"depreciation", [](tpl::SampleData& d) { d.assets[0].fields[8] = "170000.00"; }, "固定资产"},
    };
    for (const Case& c : cases) {
        tpl::SampleData d = sample();
        c.spoil(d);
        const QString faults = tpl::checkSample(d).join('\n');
        EXPECT_TRUE(faults.contains(QString::fromUtf8(c.expected))) << c.what << ": " << faults.toStdString();
    }
}

TEST(SampleData, BadTableNamesFileAndLine) {
    zt::test::ScratchDir dir;
    for (const QString& f : QDir(QStringLiteral(ZT_SAMPLE_DIR)).entryList({"*.tsv"})) QFile::copy(QDir(QStringLiteral(ZT_SAMPLE_DIR)).filePath(f), dir.file(f));
    QFile v(dir.file("vouchers.tsv"));
    ASSERT_TRUE(v.open(QIODevice::Append | QIODevice::Text));
    v.write("2025-03-31\t记-99\t坏行\t1001\t十元\t\t\t\n");
    v.close();
    try {
        tpl::loadSample(dir.path());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const QString m = QString::fromStdString(e.what());
        EXPECT_TRUE(m.contains("vouchers.tsv")) << e.what();
        EXPECT_TRUE(m.contains("十元")) << e.what();
    }
}

// The workbook as written: every voucher balances, the opening trial balance is equal.
TEST(SampleWorkbook, VouchersBalanceAndOpeningIsEqual) {
    Application app;
    Workbook* wb = app.Open(zt::test::generatedFile(tpl::kSampleWorkbook));
    Worksheet* ws = wb->Sheets(QStringLiteral("凭证表"));
    QMap<QString, qint64> net;   // month | voucher -> debit - credit
    int r = 3;
    for (; !ws->Cells(r, 1).Value2().isEmpty(); ++r) {
        const int month = vb::Month(ws->Cells(r, 1).Value2().asNumber());
        const QString key = QString::number(month) + '|' + ws->Cells(r, 2).Value2().asText();
        net[key] += cents(ws->Cells(r, 6).Value2().asNumber()) - cents(ws->Cells(r, 7).Value2().asNumber());
        EXPECT_FALSE(ws->Cells(r, 5).Value2().asText().isEmpty()) << r;
        if (r > 3) { EXPECT_EQ(ws->Cells(r, 21).Formula(), tpl::voucherBandFormula(r)) << r; }
    }
    EXPECT_EQ(r - 3, int(sample().lines.size()));
    for (auto it = net.begin(); it != net.end(); ++it) EXPECT_EQ(it.value(), 0) << it.key().toStdString();
    EXPECT_EQ(ws->ListObjects().at(0).ref.r2, r - 1);

    Worksheet* chart = wb->Sheets(QStringLiteral("科目设置表"));
    qint64 p = 0, q = 0;
    for (int k = 3; !chart->Cells(k, 1).Value2().isEmpty(); ++k) {
        if (QString::number(chart->Cells(k, 1).Value2().asNumber(), 'f', 0).size() != 4) continue;
        p += cents(chart->Cells(k, 16).Value2().asNumber());
        q += cents(chart->Cells(k, 17).Value2().asNumber());
    }
    EXPECT_GT(p, 0);
    EXPECT_EQ(p, q);
    EXPECT_EQ(wb->Sheets(QStringLiteral("账套基础信息表"))->Cells(3, 3).Value2().asText(), QStringLiteral("江城示例商贸有限公司"));
    // names as the account-name refresh writes them: full name, the item behind it
    bool sawItem = false;
    for (int k = 3; k < r; ++k) {
        if (ws->Cells(k, 4).Value2().asNumber() != 560204) continue;
        EXPECT_EQ(ws->Cells(k, 5).Value2().asText(), QStringLiteral("管理费用-差旅费【销售部】"));
        sawItem = true;
    }
    EXPECT_TRUE(sawItem);
    Worksheet* assets = wb->Sheets(QStringLiteral("固定资产表"));
    EXPECT_TRUE(assets->ProtectContents());
    EXPECT_TRUE(assets->Cells(2, 12).IsDate());
    EXPECT_EQ(assets->Cells(5, 2).Value2().asText(), QStringLiteral("厢式货车"));
}

// The register's computed columns (N-R) hold cent amounts exactly, down to the totals: a
// difference of two rounded amounts is rounded again, or 1715.28 reads 1715.2799999999988.
TEST(SampleWorkbook, AssetRegisterFiguresAreWholeCents) {
    Application app;
    Workbook* wb = app.Open(zt::test::generatedFile(tpl::kSampleWorkbook));
    Worksheet* assets = wb->Sheets(QStringLiteral("固定资产表"));
    int r = 4, nonZero = 0;
    for (;; ++r) {
        for (int c = 14; c <= 18; ++c) {
            const double v = assets->Cells(r, c).Value2().asNumber();
            EXPECT_EQ(v, std::round(v * 100) / 100) << "row " << r << ", column " << c;
            if (v != 0) ++nonZero;
        }
        if (assets->Cells(r, 2).Value2().asText() == QStringLiteral("合计")) break;
        ASSERT_LT(r, 200);
    }
    EXPECT_GT(nonZero, 20);
}

TEST(SampleDatabase, HoldsTheSameVouchersAndChart) {
    db::Connection conn(zt::test::generatedFile(tpl::kSampleDatabase));
    EXPECT_EQ(int(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM 凭证表")).number()), int(sample().lines.size()));
    db::Recordset unbalanced(conn, QStringLiteral("SELECT 年, 月, 凭证号 FROM 凭证表 GROUP BY 年, 月, 凭证号 "
                                                  "HAVING ROUND(SUM(IFNULL(本币借方,0)) - SUM(IFNULL(本币贷方,0)), 2) <> 0"));
    EXPECT_EQ(unbalanced.RecordCount(), 0);
    EXPECT_EQ(int(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM 科目设置表")).number()), int(sample().chart.size()));
    const double p = conn.scalar(QStringLiteral("SELECT SUM(IFNULL(年初余额本币借方,0)) FROM 科目设置表 WHERE 科目级次=1")).number();
    const double q = conn.scalar(QStringLiteral("SELECT SUM(IFNULL(年初余额本币贷方,0)) FROM 科目设置表 WHERE 科目级次=1")).number();
    EXPECT_EQ(cents(p), cents(q));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT 参数 FROM 账套基础信息表 WHERE 序号=1")).string(), QStringLiteral("江城示例商贸有限公司"));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT 参数 FROM 账套基础信息表 WHERE 序号=52")).string(), QStringLiteral("1"));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT 凭证字 FROM 凭证表 WHERE 年=2025 AND 月=1 AND 凭证号码=4 AND 凭证行号=2")).string(),
              QStringLiteral("记-"));
    // closing vouchers carry the closing mark, nothing else does
    EXPECT_EQ(int(conn.scalar(QStringLiteral("SELECT COUNT(DISTINCT 月) FROM 凭证表 WHERE 损益结转=1 AND 摘要='结转本月损益'")).number()), 3);
    EXPECT_EQ(int(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM 凭证表 WHERE 损益结转=1 AND 摘要<>'结转本月损益'")).number()), 0);
    EXPECT_EQ(int(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM 项目核算科目期初余额表")).number()), int(sample().itemOpenings.size()));
}

} // namespace

namespace {

TEST(SampleOnFirstRun, CopiedOnlyIntoAFolderWithoutAccountSets) {
    const QByteArray saved = qgetenv("ZHANGTAO_TEMPLATES");
    qputenv("ZHANGTAO_TEMPLATES", zt::test::generatedFolder().toUtf8());
    zt::test::ScratchDir empty, used;
    const QString first = tpl::installSampleOnFirstRun(empty.file("books"));
    EXPECT_EQ(first, QDir(empty.file("books")).filePath(tpl::kSampleWorkbook));
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(tpl::installSampleOnFirstRun(empty.file("books")).isEmpty());   // the sample itself counts
    QFile mdb(used.file("我的账套.mdb"));
    ASSERT_TRUE(mdb.open(QIODevice::WriteOnly));
    mdb.close();
    EXPECT_TRUE(tpl::installSampleOnFirstRun(used.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(used.file(tpl::kSampleWorkbook)));
    qputenv("ZHANGTAO_TEMPLATES", saved);
}

} // namespace
