// The balance-sheet templates against the preset charts whose report lines they show: every
// level-1 line number of the template's column stands once on an item row of its side,
// totals take numbers no preset account uses, and the frame is that of a printed form.
#include "templates/charts.h"
#include "templates/generator.h"
#include "templates/statement_templates.h"

#include "platform/sheet/model.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

using namespace sheet;

namespace {

struct Case {
    const char* suffix;
    int system;       // the chart whose lines the template shows
    int column;       // 科目设置表 column (0-based in the chart rows): V 21, X 23, Z 25
};

// Categories that go to the result line instead of their own line in the template's format.
bool routed(const QString& category, int column) {
    if (column == 23) return category == QStringLiteral("损益类");
    if (column == 25) return category.contains(QStringLiteral("损益类"));
    for (const char* c : {"损益类", "损益类（限定性）", "收入类", "费用类", "预算收入类", "预算支出类", "预算结余类"})
        if (category == QString::fromUtf8(c)) return true;
    return false;
}

class TemplateAgainstChart : public ::testing::TestWithParam<Case> {};

TEST_P(TemplateAgainstChart, EveryLineOfTheChartStandsOnceOnItsSide) {
    const Case c = GetParam();
    Application app;
    Workbook* wb = tpl::buildAccountSet(app, c.system);
    Worksheet* ws = wb->findSheet(QStringLiteral("资产负债表模板") + QString::fromLatin1(c.suffix));
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->Visible(), xlSheetHidden);
    // line number -> rows on a side; totals by their formulas
    QHash<int, int> leftItems, rightItems;
    QSet<int> totals;
    for (int r = 5; r <= 50; ++r)
        for (int side : {2, 6}) {
            const CellValue v = ws->Cells(r, side).Value();
            if (!v.isNumber()) continue;
            const int line = int(v.asNumber());
            if (ws->Cells(r, side + 1).HasFormula()) {
                totals.insert(line);
                continue;
            }
            (side == 2 ? leftItems : rightItems)[line] += 1;
            EXPECT_EQ(ws->Cells(r, side).NumberFormat(), QStringLiteral("0_ "));
        }
    for (auto it = leftItems.cbegin(); it != leftItems.cend(); ++it) EXPECT_FALSE(rightItems.contains(it.key())) << it.key();
    for (const tpl::ChartRow& row : tpl::presetChart(c.system)) {
        if (row[1] != QStringLiteral("1") || row[c.column].isEmpty() || routed(row[3], c.column)) continue;
        const int line = row[c.column].toInt();
        const bool left = row[3] == QStringLiteral("资产类") || row[3] == QStringLiteral("成本类");
        EXPECT_EQ((left ? leftItems : rightItems).value(line), 1) << c.suffix << " " << row[0].toStdString() << " line " << line;
        EXPECT_FALSE(totals.contains(line)) << c.suffix << " total " << line << " used by " << row[0].toStdString();
    }
    // the frame of a printed form
    EXPECT_FALSE(ws->Cells(2, 8).Value().asText().isEmpty());
    EXPECT_EQ(ws->Cells(3, 8).Value().asText(), QStringLiteral("单位：元"));
    EXPECT_EQ(ws->PageSetup().Orientation(), int(xlLandscape));
    EXPECT_EQ(ws->PageSetup().PaperSize(), int(xlPaperA4));
    EXPECT_EQ(ws->PageSetup().FitToPagesWide(), 1);
    EXPECT_EQ(ws->PageSetup().FitToPagesTall(), 1);
}

INSTANTIATE_TEST_SUITE_P(Templates, TemplateAgainstChart,
                         ::testing::Values(Case{"01", 0, 21}, Case{"02", 0, 23}, Case{"02", 30, 23}, Case{"03", 0, 25},
                                           Case{"03", 10, 25}, Case{"03", 30, 25}, Case{"10", 10, 21}, Case{"20", 20, 21},
                                           Case{"30", 30, 21}));

// Amount headings and the rows the commands read: totals of 会小企01表 in row 36, footers.
TEST(StatementTemplates, HeadingsTotalsAndFooters) {
    struct Expect {
        const char* suffix;
        const char* c4;
        int footerRow;
        const char* form;
    };
    for (const Expect e : {Expect{"01", "年初余额", 39, "会企01表"}, Expect{"02", "年初余额", 45, "会企01表"},
                           Expect{"03", "期末余额", 37, "会小企01表"}, Expect{"10", "年初余额", 39, "会民非01表"},
                           Expect{"20", "期末余额", 39, "会政财01表"}, Expect{"30", "年初余额", 0, "村会01表"}}) {
        Application app;
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        tpl::statementTemplate(*ws, QString::fromLatin1(e.suffix));
        EXPECT_EQ(ws->Cells(4, 3).Value().asText(), QString::fromUtf8(e.c4)) << e.suffix;
        EXPECT_EQ(ws->Cells(4, 7).Value().asText(), QString::fromUtf8(e.c4)) << e.suffix;
        EXPECT_EQ(ws->Cells(2, 8).Value().asText(), QString::fromUtf8(e.form)) << e.suffix;
        if (e.footerRow) {
            EXPECT_FALSE(ws->Cells(e.footerRow, 1).Value().asText().isEmpty()) << e.suffix;
        }
    }
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    tpl::zichanfuzhaibiaomuban03(*ws);
    EXPECT_EQ(ws->Cells(36, 3).Formula(), QStringLiteral("=C20+C35"));
    EXPECT_EQ(ws->Cells(26, 3).Formula(), QStringLiteral("=C24-C25"));   // 账面价值: 原价 less 累计折旧
    EXPECT_EQ(ws->Cells(20, 3).Formula(), QStringLiteral("=SUM(C6:C14)+C19"));   // without the 其中 lines
    EXPECT_EQ(ws->Cells(36, 7).Formula(), QStringLiteral("=G23+G35"));
}

} // namespace
