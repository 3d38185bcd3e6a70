// Formats that travel: cells copied or pasted from one workbook into another keep their
// fill, number format, font and borders; a border is read from either cell of its line.
#include "platform/sheet/model.h"
#include "tests/platform/sheet/fixture.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace sheet;

namespace {

using NewCellFormatTest = sheettest::SheetTest;

class FormatsTest : public ::testing::Test {
protected:
    Application app;
    Workbook* src = app.Add();
    Workbook* dst = app.Add();
    Worksheet* from = src->Sheets(1);
    Worksheet* to = dst->Sheets(1);

    void SetUp() override {
        // the destination's style table differs, so copied style indexes would point elsewhere
        to->RangeA1("Z1").Font().setItalic(true);
        to->RangeA1("Z2").setNumberFormat(QStringLiteral("0.0%"));
        from->RangeA1("A1").setValue(1234.5);
        from->RangeA1("A2").setValue(QStringLiteral("摘要"));
        Range a = from->RangeA1("A1:A2");
        a.Interior().setColor(0x00FFFF);
        a.setNumberFormat(QStringLiteral("#,##0.00_ "));
        a.Font().setBold(true);
        for (int index : {xlEdgeBottom, xlInsideHorizontal}) {
            a.Borders(index).setLineStyle(xlContinuous);
            a.Borders(index).setColor(0x0000FF);
        }
        from->RangeA1("A3").Interior().setColor(0xFF0000);   // a styled blank
    }
};

struct Expect {
    bool fill, font, border, numberFormat, value;
};

void expectFormats(Worksheet* ws, const char* a1, const Expect& e) {
    SCOPED_TRACE(a1);
    Range r = ws->RangeA1(QString::fromLatin1(a1));
    EXPECT_EQ(r.Interior().Color() == 0x00FFFF, e.fill);
    EXPECT_EQ(r.Font().Bold(), e.font);
    EXPECT_EQ(r.Borders(xlEdgeBottom).LineStyle() == xlContinuous && r.Borders(xlEdgeBottom).Color() == 0x0000FF, e.border);
    EXPECT_EQ(r.NumberFormat() == QStringLiteral("#,##0.00_ "), e.numberFormat);
    EXPECT_EQ(r.Value2() == CellValue::number(1234.5), e.value);
}

TEST_F(FormatsTest, CopyAndPasteSpecialFromAnotherWorkbookKeepFormats) {
    struct Case {
        const char* what;
        int paste;     // 0: Range::Copy(destination)
        Expect e;
    };
    const Case cases[] = {
        {"Copy to a destination", 0, {true, true, true, true, true}},
        {"paste all", xlPasteAll, {true, true, true, true, true}},
        {"paste formats", xlPasteFormats, {true, true, true, true, false}},
        {"paste values and number formats", xlPasteValuesAndNumberFormats, {false, false, false, true, true}},
        {"paste values", xlPasteValues, {false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        to->RangeA1("B1:B3").Clear();
        to->RangeA1("B3").setValue(5.0);   // a blank source cell over a filled one takes its format
        if (c.paste == 0) {
            from->RangeA1("A1:A3").Copy(to->RangeA1("B1"));
        } else {
            from->RangeA1("A1:A3").Copy();
            to->RangeA1("B1").PasteSpecial(c.paste);
        }
        expectFormats(to, "B1", c.e);
        EXPECT_EQ(to->RangeA1("B2").Font().Bold(), c.e.font);
        const bool stylesTravel = c.paste == 0 || c.paste == xlPasteAll || c.paste == xlPasteFormats;
        EXPECT_EQ(to->RangeA1("B3").Interior().Color() == 0xFF0000, stylesTravel);
    }
    // the destination's own formats are untouched, and everything survives a save
    EXPECT_TRUE(to->RangeA1("Z1").Font().Italic());
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("pasted.xlsx"));
    from->RangeA1("A1:A3").Copy(to->RangeA1("C1"));
    dst->SaveAs(path);
    Application other;
    Worksheet* back = other.Open(path)->Sheets(1);
    expectFormats(back, "C1", {true, true, true, true, true});
    EXPECT_EQ(back->RangeA1("C2").Value2(), CellValue::text(QStringLiteral("摘要")));
    EXPECT_EQ(back->RangeA1("C3").Interior().Color(), 0xFF0000);
    EXPECT_EQ(back->RangeA1("Z2").NumberFormat(), QStringLiteral("0.0%"));
}

TEST_F(FormatsTest, WholeColumnsPastedFromAnotherWorkbookKeepTheColumnFormat) {
    from->Columns(4).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    from->Columns(4).Copy();
    to->Columns(6).PasteSpecial(xlPasteFormats);
    EXPECT_EQ(to->RangeA1("F100").NumberFormat(), QStringLiteral("yyyy-mm-dd"));
}

// Inside lines set on a block are stored on one cell of each pair; every cell reads them.
TEST(BorderRead, LineBetweenTwoCellsReadsFromEitherCell) {
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    Range block = ws->RangeA1("B5:D9");
    block.Borders(xlInsideVertical).setLineStyle(xlContinuous);
    block.Borders(xlInsideHorizontal).setLineStyle(xlDouble);
    ws->RangeA1("F2").Borders(xlEdgeRight).setLineStyle(xlDash);
    ws->RangeA1("F2").Borders(xlEdgeRight).setColor(0x0000FF);
    ws->RangeA1("F4").Borders(xlEdgeBottom).setLineStyle(xlContinuous);
    ws->RangeA1("F4").Borders(xlEdgeBottom).setWeight(xlThick);
    struct Case {
        const char* cell;
        int index;
        int style;
    };
    const Case cases[] = {
        {"C7", xlEdgeLeft, xlContinuous},     // stored as B7's right
        {"C7", xlEdgeRight, xlContinuous},
        {"C7", xlEdgeTop, xlDouble},          // stored as C6's bottom
        {"C7", xlEdgeBottom, xlDouble},
        {"D7", xlEdgeLeft, xlContinuous},
        {"C9", xlEdgeTop, xlDouble},
        {"B7", xlEdgeLeft, xlLineStyleNone},  // the block's outline was not set
        {"D7", xlEdgeRight, xlLineStyleNone},
        {"C5", xlEdgeTop, xlLineStyleNone},
        {"C9", xlEdgeBottom, xlLineStyleNone},
        {"A7", xlEdgeRight, xlLineStyleNone},
        {"E7", xlEdgeLeft, xlLineStyleNone},
        {"G2", xlEdgeLeft, xlDash},           // a single edge, read from the cell across it
        {"F5", xlEdgeTop, xlContinuous},
        {"C6:D8", xlEdgeLeft, xlContinuous},  // a range reads its first cell
        {"A1", xlEdgeLeft, xlLineStyleNone},  // at the sheet's edge there is no neighbour
        {"A1", xlEdgeTop, xlLineStyleNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ws->RangeA1(QString::fromLatin1(c.cell)).Borders(c.index).LineStyle(), c.style) << c.cell << " index " << c.index;
    EXPECT_EQ(ws->RangeA1("G2").Borders(xlEdgeLeft).Color(), 0x0000FF);
    EXPECT_EQ(ws->RangeA1("F5").Borders(xlEdgeTop).Weight(), xlThick);
    // removing the line from the other side clears it for both
    ws->RangeA1("C7").Borders(xlEdgeLeft).setLineStyle(xlLineStyleNone);
    EXPECT_EQ(ws->RangeA1("B7").Borders(xlEdgeRight).LineStyle(), xlLineStyleNone);
    EXPECT_EQ(ws->RangeA1("C7").Borders(xlEdgeLeft).LineStyle(), xlLineStyleNone);
}

// A colour value with its top byte set (as a signed 16-bit constant sign-extends) keeps only
// its low 24 bits: -26317 is red 51, green 153, blue 255, also after a save.
TEST(BorderColour, TheTopByteOfAColourValueIsIgnored) {
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    Range block = ws->RangeA1("A2:C4");
    for (int i : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical, xlInsideHorizontal}) {
        block.Borders(i).setLineStyle(xlContinuous);
        block.Borders(i).setColor(-26317);
        block.Borders(i).setWeight(xlThin);
    }
    block.Borders().setTintAndShade(0);
    const std::int64_t expected = 0xFF9933;   // &HBBGGRR
    for (const char* a1 : {"A2", "B3", "C4"})
        for (int i : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight}) EXPECT_EQ(ws->RangeA1(a1).Borders(i).Color(), expected) << a1 << i;
    EXPECT_EQ(ws->RangeA1("B3").Borders(xlDiagonalUp).LineStyle(), xlLineStyleNone);
    EXPECT_EQ(ws->RangeA1("B3").Borders(xlEdgeTop).Weight(), xlThin);
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("borders.xlsx"));
    wb->SaveAs(path);
    Application other;
    Worksheet* back = other.Open(path)->Sheets(1);
    EXPECT_EQ(back->RangeA1("B3").Borders(xlEdgeLeft).Color(), expected);
    EXPECT_EQ(back->RangeA1("C4").Borders(xlEdgeBottom).LineStyle(), xlContinuous);
    // the same with the interior: 0xFF00FFFF is yellow
    ws->RangeA1("D1").Interior().setColor(std::int64_t(0xFF00FFFF));
    EXPECT_EQ(ws->RangeA1("D1").Interior().Color(), 0x00FFFF);
}

// Every line of a block at once reads as the six lines one by one do, -1003520 keeping its low
// 24 bits; over whole columns it stays a column format (no cell is made), and "none" clears
// every side, also one the block's neighbour held.
TEST(BorderLines, AllLinesInOnePass) {
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    ws->RangeA1("B5").setValue(1.0);
    ws->RangeA1("A3").Borders(xlEdgeRight).setLineStyle(xlDouble);   // the neighbour's facing side
    Range block = ws->RangeA1("B2:D6");
    block.Borders().setLines(xlContinuous, xlThin, -1003520);
    for (const char* a1 : {"B2", "C4", "D6"})
        for (int i : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight}) {
            EXPECT_EQ(ws->RangeA1(a1).Borders(i).LineStyle(), xlContinuous) << a1 << i;
            EXPECT_EQ(ws->RangeA1(a1).Borders(i).Weight(), xlThin) << a1 << i;
            EXPECT_EQ(ws->RangeA1(a1).Borders(i).Color(), 15773696) << a1 << i;   // red 0, green 176, blue 240
        }
    EXPECT_EQ(ws->RangeA1("A3").Borders(xlEdgeRight).LineStyle(), xlContinuous);   // the new line wins
    EXPECT_EQ(ws->RangeA1("E4").Borders(xlEdgeRight).LineStyle(), xlLineStyleNone);
    EXPECT_EQ(ws->RangeA1("C7").Borders(xlEdgeBottom).LineStyle(), xlLineStyleNone);

    const std::size_t cells = ws->cells.cellCount();
    ws->ColumnsRange(1, 21).Borders().setLineStyle(xlLineStyleNone);
    EXPECT_EQ(ws->cells.cellCount(), cells);
    for (const char* a1 : {"A3", "B2", "C4", "D6", "Z9"})
        for (int i : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight})
            EXPECT_EQ(ws->RangeA1(a1).Borders(i).LineStyle(), xlLineStyleNone) << a1 << i;
    EXPECT_EQ(ws->RangeA1("B5").Value2(), CellValue::number(1));
}

// A range of several areas takes a format in every area.
TEST(AreasFormat, EveryAreaTakesTheFormat) {
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    Range areas(ws, std::vector<Area>{{2, 1, 3, 21}, {7, 1, 7, 21}, {9, 2, 9, 2}});
    areas.Interior().setColor(0xDAEFE2);
    for (const char* a1 : {"A2", "U3", "K7", "B9"}) EXPECT_EQ(ws->RangeA1(a1).Interior().Color(), 0xDAEFE2) << a1;
    for (const char* a1 : {"A4", "A8", "A9", "C9"}) EXPECT_EQ(ws->RangeA1(a1).Interior().ColorIndex(), xlColorIndexNone) << a1;
}

// Each cell of an area keeps what it showed (its own look, else its row's, else its column's)
// under a new fill and new lines, row after row.
TEST(AreasFormat, EachCellKeepsWhatItShowed) {
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    ws->Columns(3).setNumberFormat(QStringLiteral("0.0%"));
    ws->Rows(4).setNumberFormat(QStringLiteral("#,##0.00"));
    ws->RangeA1("B3").setValue(2.0);
    ws->RangeA1("B3").setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    ws->RangeA1("D5").setValue(7.0);
    const Range area = ws->RangeA1("B2:D5");
    area.Interior().setColor(0xDAEFE2);
    area.Borders().setLines(xlContinuous, xlThin, 0);
    struct { const char* cell; const char* format; } cases[] = {
        {"B2", "General"}, {"C2", "0.0%"}, {"C3", "0.0%"}, {"B3", "yyyy-mm-dd"},
        {"B4", "#,##0.00"}, {"C4", "#,##0.00"}, {"D4", "#,##0.00"}, {"D5", "General"}, {"C5", "0.0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const Range r = ws->RangeA1(c.cell);
        EXPECT_EQ(r.NumberFormat().toStdString(), c.format);
        EXPECT_EQ(r.Interior().Color(), 0xDAEFE2);
        EXPECT_EQ(r.Borders(xlEdgeLeft).LineStyle(), xlContinuous);
    }
    EXPECT_EQ(ws->RangeA1("D5").Value2(), CellValue::number(7));
    for (const char* a1 : {"A2", "E4", "C6", "C1"}) EXPECT_EQ(ws->RangeA1(a1).Interior().ColorIndex(), xlColorIndexNone) << a1;
    EXPECT_EQ(ws->RangeA1("C6").NumberFormat(), QStringLiteral("0.0%"));
    EXPECT_EQ(ws->RangeA1("E4").NumberFormat(), QStringLiteral("#,##0.00"));
}

// A tall area over rows read from a file: the rows grow into new blocks all at once, keep
// their values and looks, grow again afterwards and save as they read.
TEST(AreasFormat, TallAreaOverReadRowsKeepsEveryCell) {
    constexpr int kRows = 1500;
    zt::test::ScratchDir dir;
    const QString made = dir.file(QStringLiteral("tall.xlsx")), saved = dir.file(QStringLiteral("tall2.xlsx"));
    {
        Application app;
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        ws->Columns(4).setNumberFormat(QStringLiteral("0.00"));
        for (int r = 1; r <= kRows; ++r) {
            ws->Cells(r, 2).setValue(double(r));
            if (r % 3 == 0) ws->Cells(r, 4).setValue(QStringLiteral("行%1").arg(r));
        }
        ws->Rows(700).setNumberFormat(QStringLiteral("#,##0"));
        wb->SaveAs(made);
    }
    Application app;
    Workbook* wb = app.Open(made);
    Worksheet* ws = wb->Sheets(1);
    ws->RangeOf(ws->Cells(1, 1), ws->Cells(kRows, 5)).Interior().setColor(0xDAEFE2);
    ws->Cells(10, 6).setValue(6.0);                  // a grown row grows again
    ws->Cells(kRows, 3).setValue(QStringLiteral("末"));
    wb->SaveAs(saved);
    Application other;
    Worksheet* back = other.Open(saved)->Sheets(1);
    for (Worksheet* s : {ws, back}) {
        for (int r = 1; r <= kRows; ++r) {
            SCOPED_TRACE(r);
            ASSERT_EQ(s->Cells(r, 2).Value2(), CellValue::number(r));
            EXPECT_EQ(s->Cells(r, 4).Value2(), r % 3 == 0 ? CellValue::text(QStringLiteral("行%1").arg(r)) : CellValue());
            for (int c = 1; c <= 5; ++c) ASSERT_EQ(s->Cells(r, c).Interior().Color(), 0xDAEFE2) << c;
            EXPECT_EQ(s->Cells(r, 6).Interior().ColorIndex(), xlColorIndexNone);
        }
        EXPECT_EQ(s->RangeA1("D5").NumberFormat(), QStringLiteral("0.00"));
        EXPECT_EQ(s->RangeA1("A700").NumberFormat(), QStringLiteral("#,##0"));
        EXPECT_EQ(s->RangeA1("D700").NumberFormat(), QStringLiteral("#,##0"));
        EXPECT_EQ(s->RangeA1("F10").Value2(), CellValue::number(6));
        EXPECT_EQ(s->Cells(kRows, 3).Value2(), CellValue::text(QStringLiteral("末")));
    }
}

// ---- new cells take their row's or column's format --------------------------------------

TEST_F(NewCellFormatTest, NewCellsShowTheFormatOfTheirRowOrColumn) {
    enum How { Typed, Number, Formula };
    struct { const char* cell; How how; const char* input; const char* text; const char* format; } cases[] = {
        {"B5", Typed, "1234.5", "1,234.50", "#,##0.00"},      // column B formatted
        {"B6", Number, "1234.5", "1,234.50", "#,##0.00"},
        {"B7", Formula, "=1000+234.5", "1,234.50", "#,##0.00"},
        {"B3", Typed, "0.25", "25.0%", "0.0%"},               // row 3 formatted: the row wins
        {"D3", Number, "0.5", "50.0%", "0.0%"},
        {"D5", Typed, "1234.5", "1234.5", "General"},         // neither
        {"B8", Typed, "2024-3-5", "45,356.00", "#,##0.00"},    // the column's format stays
        {"D8", Typed, "2024-3-5", "2024/3/5", "yyyy/m/d"},    // General: the typed date suggests one
        {"B9", Typed, "1234.5", "1234.5", "General"},         // an existing General cell keeps its format
    };
    ws->Columns(2).setNumberFormat("#,##0.00");
    ws->Rows(3).setNumberFormat("0.0%");
    at("B9").setValue(1.0);
    at("B9").ClearFormats();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        Range r = ws->RangeA1(c.cell);
        const QString input = QString::fromLatin1(c.input);
        switch (c.how) {
        case Typed: r.setValue(input); break;
        case Number: r.setValue(input.toDouble()); break;
        case Formula: r.setFormula(input); break;
        }
        EXPECT_EQ(r.Text().toStdString(), c.text);
        EXPECT_EQ(r.NumberFormat().toStdString(), c.format);
    }
}

} // namespace
