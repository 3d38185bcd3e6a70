// The cash-flow templates: the frame the statement runs rely on (line numbers in B, amounts
// in C and D, the headers of row 4, the form code), the subtotals as formulas over the rows of
// their lines, and which system's account set carries which template.
#include "templates/cashflow_templates.h"
#include "templates/charts.h"
#include "templates/generator.h"

#include "platform/sheet/model.h"

#include <gtest/gtest.h>

using namespace sheet;

namespace {

struct TemplateCase {
    int system;
    const char* sheet;
    const char* formCode;
    int lastRow;
    std::vector<std::pair<const char*, const char*>> formulas;   // cell, formula
    std::vector<std::pair<int, int>> lineRows;                     // line, row
};

TEST(CashFlowTemplates, FrameLinesAndTotals) {
    const TemplateCase cases[] = {
        {0, "现金流量表模板01", "会小企03表", 29,
         {{"C12", "=C6+C7-C8-C9-C10-C11"}, {"D19", "=D14+D15+D16-D17-D18"}, {"C26", "=C21+C22-C23-C24-C25"},
          {"D27", "=D12+D19+D26"}},
         {{1, 6}, {7, 12}, {8, 14}, {20, 27}, {21, 28}, {22, 29}}},
        {10, "现金流量表模板10", "会民非03表", 40,
         {{"C12", "=C6+C7+C8+C9+C10+C11"}, {"D17", "=D13+D14+D15+D16"}, {"C18", "=C12-C17"}, {"D29", "=D24-D28"},
          {"C37", "=C34+C35+C36"}, {"C38", "=C33-C37"}, {"D40", "=D18+D29+D38"}},
         {{1, 6}, {8, 11}, {13, 12}, {30, 23}, {55, 36}, {58, 37}, {60, 39}, {61, 40}}},
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.sheet);
        Application app;
        Workbook* wb = tpl::buildAccountSet(app, c.system);
        Worksheet* ws = wb->findSheet(QString::fromUtf8(c.sheet));
        ASSERT_NE(ws, nullptr);
        EXPECT_EQ(ws->Visible(), xlSheetHidden);
        EXPECT_EQ(ws->Cells(1, 1).Value().asText(), QStringLiteral("现金流量表"));
        EXPECT_EQ(ws->Cells(2, 4).Value().asText(), QString::fromUtf8(c.formCode));
        const QStringList heads = {QStringLiteral("项    目"), QStringLiteral("行次"), QStringLiteral("本年累计金额"), QStringLiteral("本月金额")};
        for (int col = 1; col <= 4; ++col) EXPECT_EQ(ws->Cells(4, col).Value().asText(), heads[col - 1]);
        for (const auto& [cell, formula] : c.formulas) EXPECT_EQ(ws->RangeA1(QString::fromLatin1(cell)).Formula(), QString::fromLatin1(formula)) << cell;
        for (const auto& [line, row] : c.lineRows) {
            EXPECT_EQ(ws->Cells(row, 2).Value().asNumber(), line) << row;
            EXPECT_EQ(ws->Cells(row, 2).NumberFormat(), QStringLiteral("0_ "));
            EXPECT_EQ(ws->Cells(row, 3).NumberFormat(), QStringLiteral("#,##0.00"));
        }
        // item rows stay empty for the run to fill; nothing below the last row
        EXPECT_TRUE(ws->Cells(6, 3).Value().isEmpty());
        EXPECT_FALSE(ws->Cells(c.lastRow, 1).Value().asText().isEmpty());
        EXPECT_TRUE(ws->Cells(c.lastRow + 1, 1).Value().isEmpty());
        EXPECT_EQ(ws->PageSetup().Orientation(), int(xlPortrait));
        // E and F stay free for the selected cell
        for (int r = 1; r <= c.lastRow; ++r)
            for (int col : {5, 6}) EXPECT_TRUE(ws->Cells(r, col).Value().isEmpty());
    }
}

// The captions of the official 会小企03表, with their 、, in order from row 5.
TEST(CashFlowTemplates, TheSmallEnterpriseFormHasTheOfficialCaptions) {
    const char* official[] = {"一、经营活动产生的现金流量：", "销售产成品、商品、提供劳务收到的现金", "收到其他与经营活动有关的现金",
                              "购买原材料、商品、接受劳务支付的现金", "支付的职工薪酬", "支付的税费", "支付其他与经营活动有关的现金",
                              "经营活动产生的现金流量净额", "二、投资活动产生的现金流量：",
                              "收回短期投资、长期债券投资和长期股权投资收到的现金", "取得投资收益收到的现金",
                              "处置固定资产、无形资产和其他非流动资产收回的现金净额",
                              "短期投资、长期债券投资和长期股权投资支付的现金", "购建固定资产、无形资产和其他非流动资产支付的现金",
                              "投资活动产生的现金流量净额", "三、筹资活动产生的现金流量：", "取得借款收到的现金",
                              "吸收投资者投资收到的现金", "偿还借款本金支付的现金", "偿还借款利息支付的现金", "分配利润支付的现金",
                              "筹资活动产生的现金流量净额", "四、现金净增加额", "加：期初现金余额", "五、期末现金余额"};
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    tpl::xianjinliuliangbiaomuban01(*ws);
    int r = 5;
    for (const char* caption : official) {
        EXPECT_EQ(ws->Cells(r, 1).Value().asText().trimmed(), QString::fromUtf8(caption)) << r;
        ++r;
    }
}

TEST(CashFlowTemplates, EachSystemCarriesItsForm) {
    // the small-enterprise workbook is also every system's blank file and upgrade template:
    // it carries the forms of all systems
    struct Case { int system; bool has01, has10; };
    for (const Case c : {Case{0, true, true}, Case{10, false, true}, Case{20, false, false}, Case{30, true, false}}) {
        Application app;
        Workbook* wb = tpl::buildAccountSet(app, c.system);
        EXPECT_EQ(wb->findSheet(QStringLiteral("现金流量表模板01")) != nullptr, c.has01) << c.system;
        EXPECT_EQ(wb->findSheet(QStringLiteral("现金流量表模板10")) != nullptr, c.has10) << c.system;
    }
}

TEST(AccountSetTemplates, TheSmallEnterpriseWorkbookCarriesEverySystemsStatements) {
    Application app;
    Workbook* all = tpl::buildAccountSet(app, 0);
    for (int system : tpl::kSystems) {
        Application other;
        Workbook* own = tpl::buildAccountSet(other, system);
        for (int i = 1; i <= own->SheetCount(); ++i) {
            const QString name = own->Sheets(i)->Name();
            if (name.contains(QStringLiteral("表模板")) && !name.startsWith(QStringLiteral("财务指标"))) {
                EXPECT_NE(all->findSheet(name), nullptr) << name.toStdString();
            }
        }
    }
}

} // namespace
