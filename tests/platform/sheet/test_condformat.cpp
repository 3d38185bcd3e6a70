// Conditional formats of the expression type: added with first priority and a theme fill,
// evaluated for the cells a window or printer paints, saved and read back.

#include "fixture.h"

#include "platform/sheet/condformat.h"
#include "platform/sheet/model.h"
#include "tests/support/test_env.h"

#include <QFile>

namespace sheettest {
namespace {

using sheet::CellValue;

// The 20 leading blanks are part of each label. The rule compares whole texts, so the same words
// without them do not match.
const QString kLabels[] = {QString(20, QLatin1Char(' ')) + QStringLiteral("本月合计"),
                           QString(20, QLatin1Char(' ')) + QStringLiteral("本年累计"),
                           QString(20, QLatin1Char(' ')) + QStringLiteral("期初余额")};

// Written for row 6, the top row of A6:J20. $D fixes the column while the row moves with the cell,
// so B12 and J12 both test D12. Passing the three labels in one arg() call fills the places in a
// single pass.
QString shadeFormula() {
    return QStringLiteral("=OR($D6=\"%1\",$D6=\"%2\",$D6=\"%3\")=TRUE").arg(kLabels[0], kLabels[1], kLabels[2]);
}

class CondFormats : public SheetTest {
protected:
    // Rows 6-20: D holds a label on 8, 12 and 20, other text elsewhere.
    int addRule() {
        for (int r = 6; r <= 20; ++r) ws->Cells(r, 4).setValue(CellValue::text(QStringLiteral("摘要")));
        ws->Cells(8, 4).setValue(CellValue::text(kLabels[0]));
        ws->Cells(12, 4).setValue(CellValue::text(kLabels[1]));
        ws->Cells(20, 4).setValue(CellValue::text(kLabels[2]));
        // Added first, it takes index 0 and gives the new rule something to be placed ahead of. A1
        // and A2 are blank, so it shades nothing while shading is checked.
        ws->addFormatCondition(at("A1:A2"), QStringLiteral("=$A1>0"), 0xFF);   // an older rule
        // The index stays valid for the two calls below and for the caller: raising the priority
        // changes the numbers, not the position in the list.
        const int i = ws->addExpressionCondition(at("A6:J20"), shadeFormula());
        ws->setConditionFirstPriority(i);
        ws->setConditionThemeFill(i, 9, 0.799981688894314);
        return i;
    }
    // Returns the rows of one column that get a fill. Scanning 1 to 22 goes past both ends of rows
    // 6-20, so shading that spills over the range shows up.
    static std::vector<int> shaded(sheet::Worksheet* w, int col) {
        sheet::ConditionalFills fills(w);
        std::vector<int> rows;
        for (int r = 1; r <= 22; ++r) {
            std::uint32_t rgb = 0;
            if (fills.fillAt(r, col, &rgb)) rows.push_back(r);
        }
        return rows;
    }
};

// Columns 1, 4 and 10 are the first, the label and the last column of A:J; column 11 lies just
// beyond.
TEST_F(CondFormats, ShadeExactlyTheLabelRows) {
    const int i = addRule();
    EXPECT_EQ(ws->FormatConditions()[std::size_t(i)].priority, 1);
    EXPECT_EQ(ws->FormatConditions()[0].priority, 2);
    for (int col : {1, 4, 10}) EXPECT_EQ(shaded(ws, col), (std::vector<int>{8, 12, 20})) << col;
    EXPECT_TRUE(shaded(ws, 11).empty()) << "outside the range";
    // the answers follow an edit of the sheet
    sheet::ConditionalFills fills(ws);
    // The same fills object is asked before and after the edits, so an answer remembered from the
    // first call would be caught.
    std::uint32_t rgb = 0;
    EXPECT_FALSE(fills.fillAt(9, 2, &rgb));
    ws->Cells(9, 4).setValue(CellValue::text(kLabels[2]));
    ws->Cells(8, 4).setValue(CellValue::text(QStringLiteral("本月合计")));   // without its blanks
    EXPECT_TRUE(fills.fillAt(9, 2, &rgb));
    EXPECT_FALSE(fills.fillAt(8, 2, &rgb));
    // theme 9 with the tint: a light shade
    EXPECT_TRUE(fills.fillAt(12, 2, &rgb));
    // The low byte must be above 192 of 255, which is light, while the next line rules out plain
    // white.
    EXPECT_GT(rgb & 0xFF, 0xC0u);
    EXPECT_NE(rgb, 0xFFFFFFu);
}

TEST_F(CondFormats, SavedAndReadBack) {
    zt::test::ScratchDir dir;
    addRule();
    std::uint32_t before = 0;
    // The colour before saving, compared with the one worked out after reading the file back.
    ASSERT_TRUE(sheet::ConditionalFills(ws).fillAt(12, 1, &before));
    const QString path = dir.file("cf.xlsx");
    wb->SaveAs(path);
    const QByteArray xml = readZipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(xml.contains("sqref=\"A6:J20\"")) << xml.constData();
    const QByteArray styles = readZipEntry(path, QStringLiteral("xl/styles.xml"));
    // The closing quote is left out of the searched text, so a tint written with further digits
    // also matches.
    EXPECT_TRUE(styles.contains("theme=\"9\" tint=\"0.79998168889431")) << styles.constData();

    sheet::Workbook* back = app.Open(path);
    sheet::Worksheet* w = back->Sheets(1);
    ASSERT_EQ(w->FormatConditions().size(), 2u);
    const sheet::CondFormat* rule = nullptr;
    // Found by its range, so the test does not depend on the order in which the rules are read
    // back.
    for (const sheet::CondFormat& c : w->FormatConditions())
        if (c.sqref == QStringLiteral("A6:J20")) rule = &c;
    ASSERT_TRUE(rule);
    // The rule stores its formula without the leading equals sign, which is put back for the
    // comparison.
    EXPECT_EQ(QLatin1Char('=') + rule->formula, shadeFormula());
    EXPECT_EQ(rule->priority, 1);
    EXPECT_EQ(shaded(w, 3), (std::vector<int>{8, 12, 20}));
    std::uint32_t after = 0;
    ASSERT_TRUE(sheet::ConditionalFills(w).fillAt(12, 1, &after));
    EXPECT_EQ(after, before);
    // saved again unchanged, the rule stays as it was read
    w->Cells(1, 1).setValue(1.0);
    back->SaveAs(dir.file("cf2.xlsx"));
    EXPECT_TRUE(readZipEntry(dir.file("cf2.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml")).contains("priority=\"1\""));
}

// Copies from two sources: wb, whose rules were made in memory, and read, whose rules came from a
// file. Both must end with the same colour.
TEST_F(CondFormats, CopiedIntoAnotherWorkbookKeepTheirFill) {
    zt::test::ScratchDir dir;
    addRule();
    // saved first, so the rules hold differential formats of this workbook
    wb->SaveAs(dir.file("a.xlsx"));
    sheet::Workbook* read = app.Open(dir.file("a.xlsx"));
    std::uint32_t want = 0;
    ASSERT_TRUE(sheet::ConditionalFills(read->Sheets(1)).fillAt(12, 1, &want));
    for (sheet::Workbook* from : {wb, read}) {
        sheet::Workbook* other = app.Add();
        // a differential format of its own, so that copied indexes would point elsewhere
        other->Sheets(1)->addFormatCondition(other->Sheets(1)->RangeA1(QStringLiteral("A1")), QStringLiteral("=TRUE"), 0xFF);
        // Saved before the copy, so the target already has its own differential format when the
        // copied rules arrive.
        other->SaveAs(dir.file("b.xlsx"));
        sheet::Worksheet* copy = from->Sheets(1)->CopyTo(other);
        ASSERT_TRUE(copy);
        other->SaveAs(dir.file("c.xlsx"));
        sheet::Workbook* back = app.Open(dir.file("c.xlsx"));
        // Looked up by the name the copy really has, as the target already had a sheet of its own.
        sheet::Worksheet* w = back->Sheets(copy->Name());
        std::uint32_t rgb = 0;
        EXPECT_EQ(shaded(w, 2), (std::vector<int>{8, 12, 20}));
        ASSERT_TRUE(sheet::ConditionalFills(w).fillAt(12, 1, &rgb));
        EXPECT_EQ(rgb, want);
        // Both books are closed because the next round writes b.xlsx and c.xlsx again.
        back->Close(false);
        other->Close(false);
    }
}

TEST_F(CondFormats, LibreOfficeOpensTheFile) {
    if (!zt::test::haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    zt::test::ScratchDir dir;
    addRule();
    wb->SaveAs(dir.file("cf.xlsx"));
    QString log;
    // The flat fods form is plain XML, so the result can be searched as text without unpacking it.
    EXPECT_TRUE(zt::test::runLibreOffice(dir.path(), {"--convert-to", "fods", "--outdir", dir.path(), dir.file("cf.xlsx")}, &log))
        << log.toStdString();
    QFile out(dir.file("cf.fods"));
    // A successful run is not enough; the converted file must also be there to read.
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "LibreOffice wrote nothing";
    const QString fods = QString::fromUtf8(out.readAll());
    EXPECT_TRUE(fods.contains(QStringLiteral("conditional-format"))) << "the rule was dropped";
    EXPECT_TRUE(fods.contains(QStringLiteral("本年累计")));
}

} // namespace
} // namespace sheettest
