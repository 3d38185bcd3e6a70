// The cash-flow statements' export: the page's texts into a copy of the print workbook's
// template, the nets, totals and closing cash left to its formulas; and the tool's workbook
// on the sample account set equal to its own grid in every amount once recalculated.
#include "database/statements/cashflowexport.h"
#include "database/statements/sheetexport.h"
#include "platform/sheet/model.h"
#include "support/test_env.h"
#include "templates/voucher_print_templates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace dbstatements;

namespace {

double number(sheet::Worksheet& ws, int r, int c) {
    const sheet::CellValue v = ws.Cells(r, c).Value();
    return v.isNumber() ? std::round(v.asNumber() * 100) / 100 : 0;
}

double money(const QString& s) { return s.isEmpty() ? 0 : QString(s).remove(QLatin1Char(',')).toDouble(); }

struct FormCase {
    CashFlowForm form;
    int netRow;        // a grid row the template computes
    int totalRow;      // the grid row of the net increase (small enterprise) or 五 (non-profit)
};

} // namespace

TEST(DbCashFlowExport, ItemLinesWrittenTotalsLeftToTheTemplate) {
    QTemporaryDir dir;
    const QString path = tpl::writePrintWorkbook(dir.path());
    for (const FormCase& fc : {FormCase{CashFlowForm::SmallEnterprise, 8, 23}, FormCase{CashFlowForm::NonProfit, 14, 36}}) {
        SCOPED_TRACE(fc.form == CashFlowForm::NonProfit ? "non-profit" : "small enterprise");
        sheet::Application xl;
        QString problem;
        sheet::Workbook* wb = newWorkbookFromTemplate(xl, path, cashFlowTemplateName(fc.form), kCashFlowSheetName, &problem);
        ASSERT_TRUE(wb) << problem.toStdString();
        sheet::Worksheet& ws = *wb->ActiveSheet();
        CellTable grid = cashFlowLayoutCells(fc.form);
        grid[0][3] = QStringLiteral("本季金额");
        // first inflow line 1,234.50 / 2,000.00; first outflow line (row 4 or 9) 34.50 paid
        const int outRow = fc.form == CashFlowForm::NonProfit ? 9 : 4;
        grid[2][3] = QStringLiteral("1,234.50");
        grid[2][4] = QStringLiteral("2,000.00");
        grid[std::size_t(outRow)][3] = QStringLiteral("34.50");
        grid[fc.netRow][3] = QStringLiteral("999.99");   // a stale net is not copied
        if (fc.form == CashFlowForm::SmallEnterprise) {
            grid[24][3] = QStringLiteral("-100.00");      // opening cash written, closing computed
            grid[25][3] = QStringLiteral("888.88");
        }
        ws.Cells(3 + 4, 3).setValue(QStringLiteral("5"));   // an empty grid cell leaves the template's cell
        fillCashFlowSheet(ws, fc.form, grid, QStringLiteral("2025 年 06 月份"), QStringLiteral("编制单位： 甲"));
        wb->Calculate();
        EXPECT_EQ(ws.Cells(2, 1).Value().asText(), QStringLiteral("2025 年 06 月份") + QString(50, QLatin1Char(' ')));
        EXPECT_EQ(ws.Cells(3, 1).Value().asText(), QStringLiteral("编制单位： 甲"));
        EXPECT_EQ(ws.Cells(4, 3).Value().asText(), QStringLiteral("本季金额"));
        EXPECT_EQ(ws.Cells(4, 4).Value().asText(), QStringLiteral("本年累计金额"));
        EXPECT_EQ(ws.ActiveCell().Address(), QStringLiteral("$F$3"));
        EXPECT_EQ(number(ws, 6, 3), 1234.5);
        EXPECT_EQ(number(ws, 6, 4), 2000);
        EXPECT_EQ(number(ws, 7, 3), 5);
        EXPECT_TRUE(ws.Cells(fc.netRow + 4, 3).Formula().startsWith(QLatin1Char('=')));
        if (fc.form == CashFlowForm::SmallEnterprise) {
            const double net = 1234.5 + 5 - 34.5;
            EXPECT_EQ(number(ws, 12, 3), net);
            EXPECT_EQ(number(ws, 27, 3), net);
            EXPECT_EQ(number(ws, 28, 3), -100);
            EXPECT_EQ(number(ws, 29, 3), net - 100);   // 期末现金余额 = 净增加额 + 期初
            EXPECT_EQ(number(ws, 29, 4), 2000);
        } else {
            EXPECT_EQ(number(ws, 12, 3), 1234.5 + 5);   // 现金流入小计
            EXPECT_EQ(number(ws, 17, 3), 34.5);         // 现金流出小计
            EXPECT_EQ(number(ws, 40, 3), 1234.5 + 5 - 34.5);
        }
    }
}

namespace {

QString bin(const QString& file) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(file); }

std::vector<QStringList> readTsv(const QString& path) {
    QFile f(path);
    std::vector<QStringList> out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) out.push_back(QString::fromUtf8(line).split(QLatin1Char('\t')));
    return out;
}

} // namespace

// Every 行次 of the tool's workbook, computed by the template where the export leaves it,
// equals the grid the page would show: period in C, year in D.
TEST(DbCashFlowExport, SampleWorkbookEqualsTheGrid) {
    zt::test::ScratchDir dir;
    qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
    const QString mdb = dir.file(QStringLiteral("示例账套.mdb"));
    ASSERT_TRUE(QFile::copy(bin(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    for (const QString& kind : {QStringLiteral("cf-se"), QStringLiteral("cf-np")})
        for (const QString& p : {QStringLiteral("2"), QStringLiteral("Q1")}) {
            SCOPED_TRACE((kind + QLatin1Char(' ') + p).toStdString());
            const QString tsv = dir.file(kind + p + QStringLiteral(".tsv")), xlsx = dir.file(kind + p + QStringLiteral(".xlsx"));
            QString out;
            ASSERT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb, QStringLiteral("2025"), p, kind, tsv}, &out), 0)
                << out.toStdString();
            ASSERT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb, QStringLiteral("2025"), p, kind, xlsx}, &out), 0)
                << out.toStdString();
            const std::vector<QStringList> t = readTsv(tsv);
            sheet::Application xl;
            sheet::Workbook* wb = xl.Open(xlsx);
            ASSERT_TRUE(wb);
            wb->Calculate();
            sheet::Worksheet& ws = *wb->Sheets(QStringLiteral("现金流量表"));
            EXPECT_EQ(ws.Cells(4, 3).Value().asText(), t[0][3]);
            // a quarter's label shows its last month, as the period dialog writes it
            const QString month = p == QLatin1String("Q1") ? QStringLiteral("03") : QStringLiteral("02");
            EXPECT_TRUE(ws.Cells(2, 1).Value().asText().startsWith(QStringLiteral("2025 年 ") + month + QStringLiteral(" 月份")));
            int compared = 0;
            for (std::size_t r = 1; r < t.size(); ++r) {
                if (t[r][2].isEmpty()) continue;
                ASSERT_EQ(int(number(ws, int(r) + 4, 2)), t[r][2].toInt()) << "row " << r;
                EXPECT_NEAR(number(ws, int(r) + 4, 3), money(t[r][3]), 0.001) << "行次 " << t[r][2].toStdString();
                EXPECT_NEAR(number(ws, int(r) + 4, 4), money(t[r][4]), 0.001) << "行次 " << t[r][2].toStdString();
                ++compared;
            }
            EXPECT_GT(compared, 20);
            EXPECT_NE(number(ws, int(t.size()) - (kind == QLatin1String("cf-se") ? 3 : 1) + 4, 4), 0);
        }
}
