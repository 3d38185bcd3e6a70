// The balance-sheet templates against the preset charts whose report lines they show: every
// level-1 line number of the template's column stands once on an item row of its side,
// totals take numbers no preset account uses, and the frame is that of a printed form.
#include "templates/charts.h"
#include "templates/generator.h"
#include "templates/statement_templates.h"

#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/celllook.h"
#include "platform/sheetwindow/textwidth.h"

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

// 资产负债表模板02 is the 2001 会企01表 with the lines of the chart's 归属报表项目2: every line
// of that list once as an item, 固定资产清理 once, 减：固定资产减值准备 between 固定资产净值
// and 固定资产净额, and the totals built on 净额.
TEST(StatementTemplates, TheOldFormatIsTheForm2001) {
    const tpl::StatementPlan& p = tpl::statementPlan(QStringLiteral("02"));
    auto items = [](const std::vector<tpl::StatementRow>& side) {
        std::vector<int> lines;
        for (const tpl::StatementRow& r : side)
            if (r.line && !r.isTotal()) lines.push_back(r.line);
        return lines;
    };
    // the balance-sheet lines of 报表公式2, left and right
    const std::vector<int> left = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 19, 20, 22, 24, 25, 26, 30, 31, 32, 34};
    const std::vector<int> right = {36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 52, 53, 54, 55, 58, 62, 65, 66, 68};
    EXPECT_EQ(items(p.left), left);
    EXPECT_EQ(items(p.right), right);
    QStringList captions;
    for (const tpl::StatementRow& r : p.left) captions << r.caption.trimmed();
    EXPECT_EQ(captions.count(QStringLiteral("固定资产清理")), 1);
    const int net = captions.indexOf(QStringLiteral("固定资产净值")), impairment = captions.indexOf(QStringLiteral("减：固定资产减值准备"));
    const int netAmount = captions.indexOf(QStringLiteral("固定资产净额")), total = captions.indexOf(QStringLiteral("固定资产合计"));
    EXPECT_TRUE(net >= 0 && impairment == net + 1 && netAmount == impairment + 1 && total > netAmount);
    EXPECT_EQ(p.left[std::size_t(net)].terms, (std::vector<int>{19, -20}));
    EXPECT_EQ(p.left[std::size_t(netAmount)].terms, (std::vector<int>{21, -22}));
    EXPECT_EQ(p.left[std::size_t(total)].terms, (std::vector<int>{23, 24, 25, 26}));

    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    tpl::zichanfuzhaibiaomuban02(*ws);
    for (int r = 5; r <= 44; ++r) {
        if (ws->Cells(r, 1).Value().asText().trimmed() == QStringLiteral("固定资产净额")) {
            EXPECT_EQ(ws->Cells(r, 3).Formula(), QStringLiteral("=C%1-C%2").arg(r - 2).arg(r - 1));
        }
    }
    // both grand totals on the last line row, as the command's footer below them expects
    EXPECT_TRUE(ws->Cells(44, 1).Value().asText().contains(QStringLiteral("资产总计")));
    EXPECT_TRUE(ws->Cells(44, 5).Value().asText().contains(QStringLiteral("总计")));
}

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
    EXPECT_EQ(ws->Cells(36, 3).Formula(), QStringLiteral("=SUM(C20,C35)"));
    EXPECT_EQ(ws->Cells(26, 3).Formula(), QStringLiteral("=C24-C25"));   // 账面价值: 原价 less 累计折旧
    EXPECT_EQ(ws->Cells(20, 3).Formula(), QStringLiteral("=SUM(C6:C14,C19)"));   // without the 其中 lines
    EXPECT_EQ(ws->Cells(36, 7).Formula(), QStringLiteral("=SUM(G23,G35)"));
}

} // namespace

namespace {

// The width a cell's text has to be shown in, at 96 DPI, as the sheet window and the printout
// draw it: its merged area or cell less the pad, and for left-aligned text that does not wrap
// the empty cells after it in the row, which it runs over.
double roomFor(Worksheet* ws, int r, int c) {
    using namespace sheetwindow;
    int c2 = c;
    if (const sheet::Area* m = mergeAt(ws, r, c)) c2 = m->c2;
    double room = 0;
    for (int k = c; k <= c2; ++k) room += columnPixels(columnWidthChars(ws, k));
    LookCache looks(ws->Parent());
    const CellLook& look = looks.look(styleAt(ws, r, c));
    const Qt::Alignment al = effectiveAlignment(look, ws, r, c);
    if ((al & Qt::AlignLeft) && !look.wrap && c2 == c)
        for (int k = c + 1; k <= 16 && displayText(ws, r, k).isEmpty() && !mergeAt(ws, r, k); ++k)
            room += columnPixels(columnWidthChars(ws, k));
    // right-aligned text runs left over the empty cells before it
    if ((al & Qt::AlignRight) && !look.wrap && c2 == c)
        for (int k = c - 1; k >= 1 && displayText(ws, r, k).isEmpty() && !mergeAt(ws, r, k); --k)
            room += columnPixels(columnWidthChars(ws, k));
    return room - 5;
}

} // namespace

// Every caption of every statement template is shown whole, on screen and on paper (the
// print scale shrinks text and columns alike): measured in the template's own font against
// the room its cell gives it.
TEST(StatementTemplates, EveryCaptionIsShownWhole) {
    Application app;
    Workbook* wb = tpl::buildAccountSet(app, 0);   // the small-enterprise workbook carries every system's templates
    int measured = 0;
    for (int i = 1; i <= wb->SheetCount(); ++i) {
        Worksheet* ws = wb->Sheets(i);
        const QString name = ws->Name();
        bool statement = false;
        for (const char* prefix : {"资产负债表模板", "利润表模板", "收支明细表模板", "现金流量表模板", "财务指标分析模板"})
            statement = statement || name.startsWith(QString::fromUtf8(prefix));
        if (!statement) continue;
        const sheet::Area used = ws->UsedRange().area();
        for (int r = 1; r <= used.r2; ++r)
            for (int c = 1; c <= used.c2; ++c) {
                const CellValue v = ws->Cells(r, c).Value();
                if (!v.isText() || v.asText().trimmed().isEmpty() || ws->Cells(r, c).HasFormula()) continue;
                const double text = sheetwindow::shownTextWidth(ws, r, c);
                const double room = roomFor(ws, r, c);
                ++measured;
                EXPECT_LE(text, room) << name.toStdString() << " " << sheet::columnName(c).toStdString() << r << " \""
                                      << v.asText().toStdString() << "\"";
            }
    }
    EXPECT_GT(measured, 500);
}
