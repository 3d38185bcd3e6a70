// The income templates against the preset charts: every level-1 line of a summed category
// stands on an item row (not a total), totals are formulas over the rows of their lines, and
// the template is hidden in the account sets of its system only.
#include "templates/charts.h"
#include "templates/generator.h"
#include "templates/income_templates.h"

#include "platform/sheet/model.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace sheet;

namespace {

bool summed(const QString& category) {
    return category.contains(QStringLiteral("损益类")) || category == QStringLiteral("收入类") ||
           category == QStringLiteral("费用类");
}

TEST(IncomeTemplate01, EverySummedLevelOneLineOfTheChartStandsOnAnItemRow) {
    Application app;
    Workbook* wb = tpl::buildAccountSet(app, 0);
    Worksheet* ws = wb->findSheet(QStringLiteral("利润表模板01"));
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->Visible(), xlSheetHidden);
    QHash<int, int> itemRow;
    for (int r = 5; r <= 21; ++r) {
        const CellValue v = ws->Cells(r, 2).Value();
        ASSERT_TRUE(v.isNumber()) << r;
        EXPECT_EQ(int(v.asNumber()), r - 4);
        EXPECT_EQ(ws->Cells(r, 2).NumberFormat(), QStringLiteral("0_ "));
        EXPECT_EQ(ws->Cells(r, 3).NumberFormat(), QStringLiteral("#,##0.00"));
        if (!ws->Cells(r, 3).HasFormula()) itemRow.insert(int(v.asNumber()), r);
    }
    int found = 0;
    for (const tpl::ChartRow& row : tpl::presetChart(0)) {
        if (row[1] != QStringLiteral("1") || row[21].isEmpty() || !summed(row[3])) continue;
        EXPECT_TRUE(itemRow.contains(row[21].toInt())) << row[0].toStdString() << " line " << row[21].toStdString();
        ++found;
    }
    EXPECT_GT(found, 10);
}

TEST(IncomeTemplate01, FrameAndTotals) {
    Application app;
    Workbook* wb = tpl::buildAccountSet(app, 0);
    Worksheet* ws = wb->findSheet(QStringLiteral("利润表模板01"));
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->Cells(2, 4).Value().asText(), QStringLiteral("会企02表"));
    const QStringList heads = {QStringLiteral("项    目"), QStringLiteral("行次"), QStringLiteral("本月数"), QStringLiteral("本年累计数")};
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(ws->Cells(4, c).Value().asText(), heads[c - 1]);
    EXPECT_EQ(ws->Cells(15, 3).Formula(), QStringLiteral("=C5-C6-C7-C8-C9-C10-C11+C12+C13"));
    EXPECT_EQ(ws->Cells(19, 4).Formula(), QStringLiteral("=D15+D16-D17"));
    EXPECT_EQ(ws->Cells(21, 3).Formula(), QStringLiteral("=C19-C20"));
    EXPECT_EQ(ws->Cells(21, 1).Value().asText(), QStringLiteral("四、净利润"));
    EXPECT_EQ(ws->PageSetup().Orientation(), int(xlPortrait));
    // G and I stay free for the selected cell
    for (int r = 1; r <= 30; ++r)
        for (int c : {7, 9}) EXPECT_TRUE(ws->Cells(r, c).Value().isEmpty());
}

TEST(IncomeTemplate01, OnlyTheSmallEnterpriseSetCarriesIt) {
    for (int system : {10, 20, 30}) {
        Application app;
        Workbook* wb = tpl::buildAccountSet(app, system);
        EXPECT_EQ(wb->findSheet(QStringLiteral("利润表模板01")), nullptr) << system;
    }
}

} // namespace
