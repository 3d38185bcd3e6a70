// The voucher-sampling paper's template: every account set carries it hidden; the cells the
// paper relies on (totals, the two tables' first rows, the check-mark columns) and its print
// set-up are the template's.
#include "templates/generator.h"
#include "templates/sampling_paper_template.h"

#include "platform/sheet/model.h"

#include <gtest/gtest.h>

using namespace sheet;

namespace {

const QString kName = QString::fromUtf8(tpl::kSamplingPaperTemplate);

TEST(SamplingPaperTemplate, EveryAccountSetCarriesItHidden) {
    for (int system : {0, 10, 20, 30}) {
        Application app;
        Workbook* wb = tpl::buildAccountSet(app, system);
        Worksheet* ws = wb->findSheet(kName);
        ASSERT_NE(ws, nullptr) << system;
        EXPECT_EQ(ws->Visible(), xlSheetHidden) << system;
    }
}

TEST(SamplingPaperTemplate, TheCellsThePaperFills) {
    Application app;
    Workbook* wb = tpl::buildAccountSet(app, 0);
    wb->Sheets(QStringLiteral("账套基础信息表"))->Cells(3, 3).setValue(CellValue::text(QStringLiteral("甲公司")));
    Worksheet& ws = *wb->Sheets(kName);
    ws.Calculate();
    auto at = [&](const char* a1) { return ws.RangeA1(QString::fromLatin1(a1)).Value(); };
    EXPECT_EQ(at("A1").asText(), QStringLiteral("记账凭证抽查表"));
    EXPECT_EQ(at("A2").asText(), QStringLiteral("被审计单位：甲公司"));
    EXPECT_EQ(at("E7").asText(), QStringLiteral("借方发生额合计："));
    EXPECT_EQ(at("G7").asText(), QStringLiteral("贷方发生额合计："));
    for (const char* total : {"F7", "H7"}) {
        EXPECT_TRUE(at(total).isEmpty()) << total;
        EXPECT_EQ(ws.RangeA1(QString::fromLatin1(total)).NumberFormat(), QStringLiteral("#,##0.00")) << total;
    }
    const char* heads[] = {"序号", "日期", "凭证号", "摘要", "对方科目", "金额", "附件张数", "备注", "抽查方向",
                           "核对内容1", "核对内容2", "核对内容3", "核对内容4", "核对内容5"};
    for (int c = 1; c <= 14; ++c) EXPECT_EQ(ws.Cells(9, c).Value().asText(), QString::fromUtf8(heads[c - 1])) << c;
    struct Table {
        int first;
        const char* side;
    };
    for (const Table& t : {Table{10, "借方抽查"}, Table{18, "贷方抽查"}}) {
        SCOPED_TRACE(t.first);
        EXPECT_EQ(ws.Cells(t.first, 1).Value().asNumber(), 1.0);
        EXPECT_EQ(ws.Cells(t.first + 1, 1).Value().asNumber(), 2.0);
        EXPECT_EQ(ws.Cells(t.first, 9).Value().asText(), QString::fromUtf8(t.side));
        for (int c = 10; c <= 14; ++c) {
            EXPECT_EQ(ws.Cells(t.first, c).Value().asText(), QStringLiteral("√"));
            EXPECT_TRUE(ws.Cells(t.first + 1, c).Value().isEmpty());
        }
        for (int c = 2; c <= 6; ++c) EXPECT_TRUE(ws.Cells(t.first, c).Value().isEmpty());
    }
    // every table row ruled
    for (int r = 10; r <= 25; ++r) EXPECT_EQ(ws.Cells(r, 14).Borders(xlEdgeBottom).LineStyle(), int(xlContinuous)) << r;
    QStringList words;
    for (int r = 26; r <= 45; ++r) words << ws.Cells(r, 1).Value().asText();
    const QString below = words.join(QLatin1Char('\n'));
    for (const char* check : {"原始凭证是否齐全", "记账凭证与原始凭证是否相符", "账务处理是否正确", "是否经授权批准", "是否记录于恰当期间",
                              "审计说明"})
        EXPECT_TRUE(below.contains(QString::fromUtf8(check))) << check;
    const PageSetup ps = ws.PageSetup();
    EXPECT_EQ(ps.Orientation(), int(xlLandscape));
    EXPECT_EQ(ps.PaperSize(), int(xlPaperA4));
    EXPECT_EQ(ps.FitToPagesWide(), 1);
    EXPECT_EQ(ps.PrintTitleRows().remove('$'), QStringLiteral("1:9"));
}

} // namespace
