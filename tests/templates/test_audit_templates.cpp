// The audit templates: each papers workbook opens on its visible cover with every paper hidden,
// each paper carries the firm line the run stamps over and the header that shows the cover's
// values, 合计 rows sum their items (sub-account depth rows left out), and the project record
// has its captions where the project window reads and writes column B.
#include "generated.h"

#include "platform/sheet/model.h"
#include "templates/audit_frame.h"
#include "templates/audit_papers.h"

#include <gtest/gtest.h>

using namespace sheet;
namespace F = tpl::auditframe;

namespace {

Workbook* openPapers(Application& app, int family) { return app.Open(zt::test::generatedFile(tpl::auditPapersFileName(family))); }

} // namespace

TEST(AuditTemplates, CoverFirstAndVisiblePapersHiddenWithTheFirmLine) {
    for (int family : tpl::auditPaperFamilies()) {
        SCOPED_TRACE(family);
        Application app;
        Workbook* wb = openPapers(app, family);
        ASSERT_GE(wb->SheetCount(), 1);
        EXPECT_EQ(wb->Sheets(1)->Name(), QStringLiteral("BI"));
        EXPECT_EQ(wb->Sheets(1)->Visible(), xlSheetVisible);
        EXPECT_EQ(wb->Sheets(1)->RangeA1(QStringLiteral("A2")).Text(), QStringLiteral("审计工作底稿封面"));
        for (int i = 1; i <= wb->SheetCount(); ++i) {
            Worksheet* ws = wb->Sheets(i);
            SCOPED_TRACE(ws->Name().toStdString());
            EXPECT_TRUE(ws->Cells(1, 1).Text().contains(QStringLiteral("会计师事务所")));
            if (i > 1) {
                EXPECT_EQ(ws->Visible(), xlSheetHidden);
            }
        }
        // the adjustment summaries in every family but the current assets
        EXPECT_EQ(wb->findSheet(QStringLiteral("CC1")) != nullptr, family != 1);
        EXPECT_EQ(wb->findSheet(QStringLiteral("CC2")) != nullptr, family != 1);
    }
}

// The cover as the user reads it: no caption cut by the value beside it (a CJK character of
// its 10 pt takes about two of a column's width units) and every value lined up on the left,
// a date the record holds as a date as much as a text.
TEST(AuditTemplates, CoverCaptionsFitAndValuesLineUp) {
    Application app;
    Worksheet& bi = *openPapers(app, 1)->Sheets(QStringLiteral("BI"));
    for (const auto& [r, c] : {std::pair{5, 1}, {6, 1}, {7, 1}, {6, 3}, {7, 3}, {6, 5}, {7, 5}, {10, 1}, {10, 3}}) {
        const QString caption = bi.Cells(r, c).Text();
        ASSERT_FALSE(caption.isEmpty()) << r << "," << c;
        EXPECT_GE(bi.Columns(c).ColumnWidth(), 2.0 * caption.size()) << caption.toStdString();
    }
    for (const auto& [r, c] : {std::pair{5, 2}, {6, 2}, {7, 2}, {6, 4}, {7, 4}, {6, 6}, {7, 6}, {10, 2}, {10, 4}})
        EXPECT_EQ(bi.Cells(r, c).HorizontalAlignment(), xlHAlignLeft) << r << "," << c;
}

TEST(AuditTemplates, PaperHeaderShowsTheCoverAndTheLeadFollowsItsDetail) {
    Application app;
    Workbook* wb = openPapers(app, 5);
    for (const char* name : {"SA", "SA1", "SB", "SB1"}) ASSERT_NE(wb->findSheet(QString::fromLatin1(name)), nullptr) << name;
    Worksheet& bi = *wb->Sheets(QStringLiteral("BI"));
    bi.RangeA1(QStringLiteral("B6")).setValue(CellValue::text(QStringLiteral("甲公司")));
    bi.RangeA1(QStringLiteral("B7")).setValue(CellValue::text(QStringLiteral("2025年3月31日")));
    bi.RangeA1(QStringLiteral("D6")).setValue(CellValue::text(QStringLiteral("张三")));
    bi.RangeA1(QStringLiteral("D7")).setValue(CellValue::text(QStringLiteral("2025年4月2日")));
    Worksheet& detail = *wb->Sheets(QStringLiteral("SA1"));
    detail.Cells(F::kHeadingRow + 1, 2).setValue(1000.5);
    detail.Cells(F::kHeadingRow + 2, 2).setValue(-0.5);
    wb->Calculate();
    Worksheet& lead = *wb->Sheets(QStringLiteral("SA"));
    EXPECT_EQ(lead.RangeA1(QStringLiteral("A3")).Text(), QStringLiteral("被审计单位：甲公司"));
    EXPECT_EQ(lead.RangeA1(QStringLiteral("A5")).Text(), QStringLiteral("编制：张三  日期：2025年4月2日"));
    // the lead's item row: 期末未审数 from the detail's 合计, 期末审定数 without adjustments
    EXPECT_DOUBLE_EQ(lead.Cells(F::kHeadingRow + 2, 2).Value().asNumber(), 1000);
    EXPECT_DOUBLE_EQ(lead.Cells(F::kHeadingRow + 2, 7).Value().asNumber(), 1000);
    bool cutOffShown = false;
    for (int c = 1; c <= 9; ++c) cutOffShown |= lead.Cells(4, c).Text() == QStringLiteral("截止日：2025年3月31日");
    EXPECT_TRUE(cutOffShown);
}

TEST(AuditTemplates, TotalsSumItemRowsAndCountSubAccountsOnce) {
    Application app;
    Workbook* wb = app.Add();
    Worksheet& ws = *wb->Sheets(1);
    ws.setName(QStringLiteral("BI"));
    Worksheet& paper = *wb->addSheet(QStringLiteral("ZD1"));
    // depth in column E: a parent (1) with two children (2), and a plain account (1)
    const int total = F::table(paper, 9, 4, 5, {2}, 5);
    const double amounts[] = {300, 100, 200, 50};
    const double depth[] = {1, 2, 2, 1};
    for (int i = 0; i < 4; ++i) {
        paper.Cells(9 + i, 2).setValue(amounts[i]);
        paper.Cells(9 + i, 5).setValue(depth[i]);
    }
    wb->Calculate();
    EXPECT_EQ(total, 13);
    EXPECT_DOUBLE_EQ(paper.Cells(total, 2).Value().asNumber(), 350);
    EXPECT_TRUE(paper.Columns(5).Hidden());
    // a row inserted inside the item rows is summed too
    paper.Rows(10).Insert();
    paper.Cells(10, 2).setValue(7.0);
    wb->Calculate();
    EXPECT_DOUBLE_EQ(paper.Cells(total + 1, 2).Value().asNumber(), 357);
}

TEST(AuditTemplates, RecordHasItsCaptionsAndTextCells) {
    Application app;
    Workbook* wb = app.Open(zt::test::generatedFile(tpl::kAuditRecordTemplate));
    Worksheet& ws = *wb->Sheets(1);
    EXPECT_EQ(ws.Name(), tpl::kAuditRecordSheet);
    const std::pair<int, const char*> rows[] = {{2, "被审计单位名称："}, {3, "审计业务类型："}, {4, "财务报表截止日："},
                                                {9, "外勤开始日期："},   {10, "外勤结束日期："}, {11, "函证回函信息"},
                                                {13, "函证回函地址："},   {16, "回函联系人部门："}, {21, "会计师事务所名称："}};
    for (const auto& [r, caption] : rows) {
        EXPECT_EQ(ws.Cells(r, 1).Text(), QString::fromUtf8(caption)) << r;
        EXPECT_TRUE(ws.Cells(r, 2).Text().isEmpty()) << r;
    }
    EXPECT_EQ(ws.Cells(4, 2).NumberFormat(), QStringLiteral("@"));
    EXPECT_TRUE(ws.Cells(17, 1).Text().contains(QStringLiteral("B列")));
}
