// The financial indicator template: only small-enterprise account sets carry it, hidden; the
// run writes A4, I4 and column D, so the labels, the blank value cells with their number
// formats and the one-page portrait set-up are the template's.
#include "templates/generator.h"

#include "platform/sheet/model.h"

#include <gtest/gtest.h>

using namespace sheet;

namespace {

const QString kName = QStringLiteral("财务指标分析模板");

TEST(IndicatorTemplate, OnlySmallEnterpriseSetsCarryIt) {
    for (int system : {0, 10, 20, 30}) {
        Application app;
        Workbook* wb = tpl::buildAccountSet(app, system);
        Worksheet* ws = wb->findSheet(kName);
        EXPECT_EQ(ws != nullptr, system == 0) << system;
        if (ws) { EXPECT_EQ(ws->Visible(), xlSheetHidden); }
    }
}

TEST(IndicatorTemplate, NamesValueCellsAndFormats) {
    Application app;
    Workbook* wb = tpl::buildAccountSet(app, 0);
    Worksheet* ws = wb->Sheets(kName);
    EXPECT_EQ(ws->RangeA1(QStringLiteral("A1")).Value().asText(), QStringLiteral("财务指标分析表"));
    EXPECT_TRUE(ws->RangeA1(QStringLiteral("I1")).MergeCells());
    struct Case {
        int row;
        const char* name;
        const char* format;
    };
    const Case cases[] = {
        {8, "流动比率", "0.00"},        {9, "速动比率", "0.00"},          {10, "现金流量比率", "0.00"},
        {13, "资产负债率", "0.00%"},    {14, "产权比率", "0.00%"},        {15, "有形净值债务率", "0.00%"},
        {16, "利息保障倍数", "0.00"},   {19, "应收账款周转率", "0.00"},   {20, "应收账款周转天数", "0.00"},
        {21, "存货周转率", "0.00"},     {22, "存货周转天数", "0.00"},     {23, "总资产周转率", "0.00"},
        {24, "固定资产周转率", "0.00"}, {28, "销售毛利率", "0.00%"},      {29, "扣除税金及附加的毛利率", "0.00%"},
        {30, "总资产净利率", "0.00%"},  {31, "净资产收益率", "0.00%"},    {32, "资本保值增值率", "0.00"},
        {39, "营业收入增长率", "0.00%"}, {40, "资本积累率", "0.00%"},      {41, "总资产增长率", "0.00%"},
        {42, "固定资产成新率", "0.00%"}, {43, "三年利润平均增长率", "0.00%"}, {44, "三年资本平均增长率", "0.00%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(ws->Cells(c.row, 1).Value().asText().trimmed(), QString::fromUtf8(c.name));
        EXPECT_TRUE(ws->Cells(c.row, 4).Value().isEmpty());
        EXPECT_EQ(ws->Cells(c.row, 4).NumberFormat(), QString::fromLatin1(c.format));
        EXPECT_FALSE(ws->Cells(c.row, 5).Value().asText().isEmpty());   // the formula in words
    }
    for (const auto& [row, heading] : std::vector<std::pair<int, QString>>{
             {6, QStringLiteral("一、偿债能力")}, {18, QStringLiteral("二、营运能力")}, {27, QStringLiteral("三、盈利能力")}, {38, QStringLiteral("四、发展能力")}})
        EXPECT_EQ(ws->Cells(row, 1).Value().asText(), heading);
    EXPECT_EQ(ws->PageSetup().Orientation(), int(xlPortrait));
    EXPECT_EQ(ws->PageSetup().PaperSize(), int(xlPaperA4));
    EXPECT_EQ(ws->PageSetup().PrintArea().remove('$'), QStringLiteral("A1:I44"));
}

} // namespace
