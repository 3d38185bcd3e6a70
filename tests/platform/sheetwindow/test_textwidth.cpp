// Fitting columns with the window's own text widths: after AutoFit no cell of the column is
// drawn as "####" or runs over its edge, and no column is more than a digit too wide. And
// the theme colour of a font, as the ledger's tip has it, is the colour the window draws.

#include "platform/sheetwindow/celllook.h"
#include "platform/sheetwindow/textwidth.h"

#include <gtest/gtest.h>

using namespace sheet;
using namespace sheetwindow;

namespace {

TEST(TextWidth, AutoFitLeavesNoHashesNoSpillAndLittleSlack) {
    Application app;
    installTextWidthProvider(&app);
    Worksheet* ws = app.Add()->Sheets(1);
    struct Column { int col; std::vector<CellValue> cells; const char* format; double fontSize; bool bold; };
    const Column columns[] = {
        {1, {CellValue::number(1234567.891), CellValue::number(-88.5), CellValue::number(0)}, "#,##0.00", 11, false},
        {2, {CellValue::text(QStringLiteral("缴纳2024年12月增值税及附加税费")), CellValue::text(QStringLiteral("摘要"))}, "@", 11, false},
        {3, {CellValue::number(12.3456), CellValue::number(99999999.9999)}, "0.0000", 9, false},
        {4, {CellValue::text(QStringLiteral("        本年累计")), CellValue::number(42)}, "General", 14, true},
        {5, {CellValue::text(QStringLiteral("i")), CellValue::text(QStringLiteral("W"))}, "General", 11, false},
    };
    for (const Column& c : columns) {
        for (int r = 0; r < int(c.cells.size()); ++r) {
            const Range cell = ws->Cells(r + 1, c.col);
            cell.setNumberFormat(QString::fromLatin1(c.format));
            cell.setValue(c.cells[std::size_t(r)]);
            cell.Font().setSize(c.fontSize);
            cell.Font().setBold(c.bold);
        }
        ws->Columns(c.col).EntireColumn().AutoFit();
        // the grid draws text in the column's pixels less 5 of padding; numbers wider show "####"
        const int room = columnPixels(columnWidthChars(ws, c.col)) - 5;
        double widest = 0;
        for (int r = 1; r <= int(c.cells.size()); ++r) {
            const double w = shownTextWidth(ws, r, c.col);
            EXPECT_LE(w, room) << "column " << c.col << " row " << r << " " << displayText(ws, r, c.col).toStdString();
            widest = std::max(widest, w);
        }
        EXPECT_LT(room - widest, 7.0) << "column " << c.col << ": more than a digit of slack";
    }
}

// A fit measures a repeated text once per style: the same text further down in a larger
// font, or shown through a format that adds to it, still widens the column to what it shows.
TEST(TextWidth, AFitOfRepeatedTextsFitsEachStyle) {
    Application app;
    installTextWidthProvider(&app);
    Worksheet* ws = app.Add()->Sheets(1);
    for (int c = 1; c <= 2; ++c)
        for (int r = 1; r <= 40; ++r) ws->Cells(r, c).setValue(QStringLiteral("管理费用"));
    ws->Cells(30, 1).Font().setSize(22);
    ws->Cells(35, 2).setNumberFormat(QStringLiteral("\"应付\"@\"（暂估）\""));
    for (int c = 1; c <= 2; ++c) {
        ws->Columns(c).EntireColumn().AutoFit();
        const int room = columnPixels(columnWidthChars(ws, c)) - 5;
        double widest = 0;
        for (int r = 1; r <= 40; ++r) widest = std::max(widest, shownTextWidth(ws, r, c));
        EXPECT_GT(widest, shownTextWidth(ws, 1, c) * 1.5) << "column " << c;
        EXPECT_LE(widest, room) << "column " << c;
        EXPECT_LT(room - widest, 7.0) << "column " << c << ": more than a digit of slack";
    }
}

TEST(TextWidth, WiderFontsMeasureWider) {
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    ws->RangeA1("A1:A2").setValue(QStringLiteral("1234567890"));
    ws->RangeA1("A2").Font().setSize(22);
    EXPECT_GT(shownTextWidth(ws, 2, 1), 1.6 * shownTextWidth(ws, 1, 1));
    EXPECT_EQ(shownTextWidth(ws, 3, 1), 0);
}

// One fit's measure keeps what it measured: the same text in another font or indent, and a
// style added after the first measure, must still come out as the cell alone measures it.
TEST(TextWidth, AFitsMeasureAgreesWithEachCellAlone) {
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    const QString text = QStringLiteral("管理费用 1,234.50");
    for (int r = 1; r <= 6; ++r) ws->Cells(r, 1).setValue(text);
    ws->Cells(2, 1).Font().setSize(22);
    ws->Cells(3, 1).Font().setBold(true);
    ws->Cells(4, 1).setIndentLevel(2);
    ws->Cells(6, 1).setValue(QStringLiteral("短"));
    ShownTextWidths measure;
    for (int r = 1; r <= 6; ++r)
        EXPECT_DOUBLE_EQ(measure(ws, r, 1, displayText(ws, r, 1)), shownTextWidth(ws, r, 1)) << "row " << r;
    ws->Cells(5, 1).Font().setSize(16);          // a new style after the first round
    for (int r = 1; r <= 6; ++r)
        EXPECT_DOUBLE_EQ(measure(ws, r, 1, displayText(ws, r, 1)), shownTextWidth(ws, r, 1)) << "again, row " << r;
}

// Texts whose digits stand among digits and number marks may share one measure per shape of
// digits (voucher numbers too); each must still come out as the cell alone measures it, in
// plain, bold and large fonts, and texts with other characters beside a digit are measured as
// they are.
TEST(TextWidth, NumbersMeasureAsEachCellAlone) {
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    const char* texts[] = {"1", "7", "1000000", "999999", "11", "12,345.67", "98,710.04", "-0.05", "+1.5",
                           "2025-01-01", "2025/12/31", "(1,234)", "45%", "10:30", "7.", " 1", "1 1",
                           "记-36107", "记-11111", "记-7520", "收-00012", "转 - 1", "第12号", "摘要 2025-08", "1a", "a1",
                           "1e5", "１２３", "1١", "Wi-1", "1-Wi"};
    for (int r = 1; r <= 3; ++r)
        for (int i = 0; i < int(std::size(texts)); ++i) ws->Cells(i + 1, r).setValue(CellValue::text(QString::fromUtf8(texts[i])));
    ws->Columns(2).Font().setBold(true);
    ws->Columns(3).Font().setSize(22);
    ShownTextWidths measure;
    for (int round = 0; round < 2; ++round)
        for (int c = 1; c <= 3; ++c)
            for (int i = 0; i < int(std::size(texts)); ++i)
                EXPECT_DOUBLE_EQ(measure(ws, i + 1, c, displayText(ws, i + 1, c)), shownTextWidth(ws, i + 1, c))
                    << texts[i] << " in column " << c << ", round " << round;
}

TEST(TextWidth, ThemeFontColourIsDrawn) {
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    ws->RangeA1("L7").setValue(QStringLiteral("   小提示:"));
    ws->RangeA1("L7:L11").Font().setThemeColor(7);
    LookCache looks(wb);
    const QColor drawn = looks.look(styleAt(ws, 7, 12)).text;
    const std::uint32_t rgb = wb->styles().resolveRgb(wb->styles().font(ws->RangeA1("L7").firstXf().fontId).color, 0);
    EXPECT_EQ(drawn.rgb() & 0xFFFFFFu, rgb & 0xFFFFFFu);
    EXPECT_NE(drawn, QColor(Qt::black)) << "an accent colour, not the default text";
    EXPECT_EQ(looks.look(styleAt(ws, 11, 12)).text, drawn);
}

} // namespace
