// The formats ledger sheets are finished with: each is set, saved, read back from the file,
// and LibreOffice opens the file; fitting columns to their text without a window.
#include "fixture.h"

#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "tests/support/test_env.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace sheet;

namespace {

// Sets a format on a fresh sheet, saves, opens the file again and reads the format back.
struct Case {
    // Shown through SCOPED_TRACE, so a failing expectation names the case it belongs to.
    const char* what;
    // Runs alone on a new sheet in SetSavedAndReadBack, and after the sets of the earlier cases on
    // one shared sheet in LibreOfficeOpensTheFinishedLooks. It therefore has to work on cells that
    // another case has already formatted or merged.
    std::function<void(Worksheet&)> set;
    // Called twice for each case, on the sheet still in memory and on the one opened from the
    // file, so it should read and change nothing.
    std::function<QString(Worksheet&)> read;
    // The exact text `read` builds, including the separators it puts between the values.
    QString expected;
};

// QString::number on a double keeps six significant digits, so a finer value needs its own call
// with a higher precision. A bool becomes "1" or "0", and two results joined with + are strings
// set side by side, as in "10" for true and false.
QString n(double v) { return QString::number(v); }

// Order matters to the test that applies the whole list to one sheet: several cases use the same
// cells, and the later one wins. A1, for example, is given 45, -30, xlUpward and then xlVertical.
std::vector<Case> cases() {
    return {
        {"font theme colour", [](Worksheet& ws) { ws.RangeA1("L7:L11").Font().setThemeColor(7); },
         [](Worksheet& ws) { return n(ws.RangeA1("L9").Font().ThemeColor()); }, "7"},
        {"font theme colour, dark text", [](Worksheet& ws) { ws.RangeA1("A1").Font().setThemeColor(2); },
         [](Worksheet& ws) { return n(ws.RangeA1("A1").Font().ThemeColor()); }, "2"},
        {"a font of an RGB colour has no theme colour", [](Worksheet& ws) { ws.RangeA1("A1").Font().setColor(0x0000FF); },
         [](Worksheet& ws) { return n(ws.RangeA1("A1").Font().ThemeColor()); }, "0"},
        {"pattern colour automatic with a theme fill",
         [](Worksheet& ws) {
             // Formats go through a small object obtained from the range, and what is set on it
             // must reach the sheet's cells: `read` asks for a new one from C6, in the middle of
             // the row.
             Interior in = ws.RangeA1("A6:H6").Interior();
             in.setPatternColorIndex(xlColorIndexAutomatic);
             in.setThemeColor(9);
             in.setTintAndShade(0.799981688894314);
         },
         [](Worksheet& ws) {
             Interior in = ws.RangeA1("C6").Interior();
             // The tint has fifteen significant digits. n() would shorten it to 0.799982 and hide
             // a loss of precision in the file, so it is printed with 'g' and 15.
             return n(in.PatternColorIndex()) + ',' + n(in.ThemeColor()) + ',' + QString::number(in.TintAndShade(), 'g', 15);
         },
         "-4105,9,0.799981688894314"},
        {"pattern tint kept",
         [](Worksheet& ws) {
             // The pattern colour index is not set here, yet `read` expects -4105, the automatic
             // value. Setting a theme fill and a pattern tint must leave it automatic.
             Interior in = ws.RangeA1("K4").Interior();
             in.setThemeColor(9);
             in.setPatternTintAndShade(0);
         },
         [](Worksheet& ws) { return n(ws.RangeA1("K4").Interior().PatternTintAndShade()) + ',' + n(ws.RangeA1("K4").Interior().PatternColorIndex()); },
         "0,-4105"},
        {"orientation 0", [](Worksheet& ws) { ws.RangeA1("I4:M4").setOrientation(0); },
         [](Worksheet& ws) { return n(ws.RangeA1("J4").Orientation()); }, "0"},
        {"orientation up 45", [](Worksheet& ws) { ws.RangeA1("A1").setOrientation(45); },
         [](Worksheet& ws) { return n(ws.RangeA1("A1").Orientation()); }, "45"},
        {"orientation down 30", [](Worksheet& ws) { ws.RangeA1("A1").setOrientation(-30); },
         [](Worksheet& ws) { return n(ws.RangeA1("A1").Orientation()); }, "-30"},
        {"orientation upward", [](Worksheet& ws) { ws.RangeA1("A1").setOrientation(xlUpward); },
         [](Worksheet& ws) { return n(ws.RangeA1("A1").Orientation()); }, "90"},
        {"orientation vertical", [](Worksheet& ws) { ws.RangeA1("A1").setOrientation(xlVertical); },
         [](Worksheet& ws) { return n(ws.RangeA1("A1").Orientation()); }, n(xlVertical)},
        {"shrink to fit", [](Worksheet& ws) { ws.RangeA1("B2").setShrinkToFit(true); },
         [](Worksheet& ws) { return n(ws.RangeA1("B2").ShrinkToFit()) + n(ws.RangeA1("B3").ShrinkToFit()); }, "10"},
        {"shrink to fit off again",
         [](Worksheet& ws) {
             // Switched on first, so that the expected "0" shows the flag being cleared and not
             // merely never set.
             ws.RangeA1("B2").setShrinkToFit(true);
             ws.RangeA1("B2").setShrinkToFit(false);
         },
         [](Worksheet& ws) { return n(ws.RangeA1("B2").ShrinkToFit()); }, "0"},
        {"reading order right to left", [](Worksheet& ws) { ws.RangeA1("C3").setReadingOrder(xlRTL); },
         [](Worksheet& ws) { return n(ws.RangeA1("C3").ReadingOrder()); }, n(xlRTL)},
        {"reading order left to right", [](Worksheet& ws) { ws.RangeA1("C3").setReadingOrder(xlLTR); },
         [](Worksheet& ws) { return n(ws.RangeA1("C3").ReadingOrder()); }, n(xlLTR)},
        {"reading order by context", [](Worksheet& ws) { ws.RangeA1("C3").setReadingOrder(xlContext); },
         [](Worksheet& ws) { return n(ws.RangeA1("C3").ReadingOrder()); }, n(xlContext)},
        {"add indent false",
         [](Worksheet& ws) {
             // False is the one value of AddIndent that works here; RefusedValues expects true to
             // throw.
             ws.RangeA1("I4").setAddIndent(false);
             ws.RangeA1("I4").setIndentLevel(0);
         },
         [](Worksheet& ws) { return n(ws.RangeA1("I4").AddIndent()) + n(ws.RangeA1("I4").IndentLevel()); }, "00"},
        {"merge cells false unmerges, then merged",
         [](Worksheet& ws) {
             // The first merge spans five columns and the last one three. J4 must then report
             // $I$4:$K$4, and M4 must report 0, which it would not do if setMergeCells(false) had
             // left the first merge in place.
             ws.RangeA1("I4:M4").Merge();
             ws.RangeA1("I4:M4").setMergeCells(false);
             ws.RangeA1("I4:K4").setMergeCells(true);
         },
         [](Worksheet& ws) { return ws.RangeA1("J4").MergeArea().Address() + ',' + n(ws.RangeA1("M4").MergeCells()); },
         "$I$4:$K$4,0"},
        {"border set",
         [](Worksheet& ws) {
             // A set from Borders() without an index covers the four edges of the cell at once;
             // `read` checks each of them separately.
             BorderSet b = ws.RangeA1("K4").Borders();
             b.setLineStyle(xlContinuous);
             b.setColorIndex(xlColorIndexAutomatic);
             b.setTintAndShade(0);
             b.setWeight(xlHairline);
         },
         [](Worksheet& ws) {
             const Range k4 = ws.RangeA1("K4");
             QString s;
             // Each edge adds "style:weight" and a space, so four continuous hairlines give "1:1
             // 1:1 1:1 1:1 " and the colour index follows directly after the last space.
             for (int i : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight})
                 s += n(k4.Borders(i).LineStyle()) + ':' + n(k4.Borders(i).Weight()) + ' ';
             BorderSet b = k4.Borders();
             return s + n(b.ColorIndex()) + ',' + n(b.TintAndShade());
         },
         "1:1 1:1 1:1 1:1 -4105,0"},
        {"border set with a palette colour and tint",
         [](Worksheet& ws) {
             // On a block of cells the set also draws the lines between them. The right edge of B2
             // lies inside B2:C3, and `read` expects a continuous line there, the final 1.
             BorderSet b = ws.RangeA1("B2:C3").Borders();
             b.setLineStyle(xlContinuous);
             b.setWeight(xlThin);
             b.setColorIndex(3);
             b.setTintAndShade(0.5);
         },
         [](Worksheet& ws) {
             BorderSet b = ws.RangeA1("C3").Borders();
             return n(b.LineStyle()) + ',' + n(b.Weight()) + ',' + n(b.ColorIndex()) + ',' + n(b.TintAndShade()) + ',' +
                    n(ws.RangeA1("B2").Borders(xlEdgeRight).LineStyle());
         },
         "1,2,3,0.5,1"},
        {"inside lines by index: hairline, automatic colour, no tint; the edges stay",
         [](Worksheet& ws) {
             // The two inside indexes must draw between the cells and leave the outline alone. C7
             // touches inside lines on its left and bottom, so both weights are 1, while the right
             // edge of D8 and the bottom of B11 are on the outline and stay at -4142, no line.
             const Range r = ws.RangeA1("B6:D11");
             for (int i : {xlInsideVertical, xlInsideHorizontal}) {
                 Border b = r.Borders(i);
                 b.setLineStyle(xlContinuous);
                 b.setColorIndex(xlColorIndexAutomatic);
                 b.setTintAndShade(0);
                 b.setWeight(xlHairline);
             }
         },
         [](Worksheet& ws) {
             const Range c7 = ws.RangeA1("C7");
             return n(c7.Borders(xlEdgeLeft).Weight()) + ',' + n(c7.Borders(xlEdgeBottom).Weight()) + ',' +
                    n(c7.Borders(xlEdgeBottom).ColorIndex()) + ',' + n(c7.Borders(xlEdgeBottom).TintAndShade()) + ',' +
                    n(ws.RangeA1("D8").Borders(xlEdgeRight).LineStyle()) + ',' + n(ws.RangeA1("B11").Borders(xlEdgeBottom).LineStyle());
         },
         "1,1,-4105,0,-4142,-4142"},
        {"one edge with a palette colour and tint",
         [](Worksheet& ws) {
             Border b = ws.RangeA1("E2:F2").Borders(xlEdgeBottom);
             b.setColorIndex(5);            // draws a thin line where there was none
             b.setTintAndShade(0.4);
             ws.RangeA1("E4").Borders(xlEdgeTop).setTintAndShade(0.4);   // no line: nothing drawn
         },
         [](Worksheet& ws) {
             // Neither line style nor weight was set on this edge, so the leading "1,2"
             // (continuous, thin) is what setting the colour index alone brings about. F2 is the
             // second cell of the range, which shows that the edge runs along its whole width.
             const Border b = ws.RangeA1("F2").Borders(xlEdgeBottom);
             return n(b.LineStyle()) + ',' + n(b.Weight()) + ',' + n(b.ColorIndex()) + ',' + n(b.TintAndShade()) + ',' +
                    n(ws.RangeA1("E4").Borders(xlEdgeTop).LineStyle());
         },
         "1,2,5,0.4,-4142"},
        {"page centred horizontally",
         [](Worksheet& ws) {
             ws.PageSetup().setCenterHorizontally(true);
             ws.PageSetup().setPaperSize(xlPaperA5);
         },
         [](Worksheet& ws) { return n(ws.PageSetup().CenterHorizontally()) + ',' + n(ws.PageSetup().PaperSize()); }, "1,11"},
        {"page centred, then not",
         [](Worksheet& ws) {
             ws.PageSetup().setCenterHorizontally(true);
             ws.PageSetup().setCenterHorizontally(false);
         },
         [](Worksheet& ws) { return n(ws.PageSetup().CenterHorizontally()); }, "0"},
        {"columns by several areas",
         [](Worksheet& ws) { ws.RangeA1("E:E,H:H,L:L").EntireColumn().setColumnWidth(17); },
         [](Worksheet& ws) {
             // F lies between the listed columns but is not one of them, so it must keep the
             // standard width; the comparison yields the last 1.
             return n(ws.RangeA1("E1").ColumnWidth()) + ',' + n(ws.RangeA1("H1").ColumnWidth()) + ',' +
                    n(ws.RangeA1("L1").ColumnWidth()) + ',' + n(ws.RangeA1("F1").ColumnWidth() == ws.StandardWidth());
         },
         "17,17,17,1"},
    };
}

TEST(LedgerLooks, SetSavedAndReadBack) {
    zt::test::ScratchDir dir;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // All cases save under the same name, so every save after the first has to replace an
        // existing file.
        const QString path = dir.file(QStringLiteral("look.xlsx"));
        {
            // This block ends the first Application before the file is opened again, so the second
            // reading can come from nothing but the file.
            Application app;
            Workbook* wb = app.Add();
            Worksheet* ws = wb->Sheets(1);
            ws->RangeA1("A1").setValue(QStringLiteral("多栏"));
            c.set(*ws);
            // Checked before saving, to tell a setter or getter that fails from a format lost in
            // writing or reading the file.
            EXPECT_EQ(c.read(*ws), c.expected) << "in memory";
            wb->SaveAs(path);
        }
        Application app;
        Workbook* wb = app.Open(path);
        EXPECT_EQ(c.read(*wb->Sheets(1)), c.expected) << "read back";
    }
}

// Unsupported values must throw a SheetError instead of being ignored or saved. Several have an
// accepted neighbour in cases(): orientation 45 and theme colour 9 work, while 91 and 13 do not.
TEST(LedgerLooks, RefusedValues) {
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    const Range a1 = ws->RangeA1("A1");
    EXPECT_THROW(a1.setOrientation(91), SheetError);
    EXPECT_THROW(a1.setReadingOrder(7), SheetError);
    EXPECT_THROW(a1.setAddIndent(true), SheetError);
    EXPECT_THROW(a1.Font().setThemeColor(13), SheetError);
    // Palette index 3 is accepted for borders, but a pattern colour takes no such index here.
    EXPECT_THROW(a1.Interior().setPatternColorIndex(3), SheetError);
    EXPECT_THROW(a1.Interior().setPatternTintAndShade(1.5), SheetError);
    EXPECT_THROW(a1.Borders().setColorIndex(57), SheetError);
    // One incomplete part makes the whole address fail, even though E:E before it is valid.
    EXPECT_THROW(ws->RangeA1("E:E,H:"), SheetError);
}

TEST(LedgerLooks, SeveralAreasByAddress) {
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    const Range r = ws->RangeA1("E:E,H:H,L:L");
    ASSERT_EQ(r.AreasCount(), 3);
    // Areas are counted from 1 in the order they are written, so the second is H:H. The next line
    // also checks that a space after the comma is allowed.
    EXPECT_EQ(r.Areas(2).Address(), QStringLiteral("$H:$H"));
    EXPECT_EQ(ws->RangeA1("A1:B2, D4").Areas(2).Address(), QStringLiteral("$D$4"));
}

// Without a window the width is estimated: a CJK character counts two digits, any other one.
TEST(LedgerLooks, AutoFitEstimate) {
    // The texts go into column E, one to a row from row 1, and `width` is the column width
    // expected after fitting.
    struct Fit { const char* what; std::vector<QString> texts; double width; };
    // The mixed text adds up as 2 + 1 + 1 + 1 + 2 = 7, and the three full-width characters of the
    // last entry as 3 * 2 = 6.
    const Fit fits[] = {
        {"digits", {QStringLiteral("12345")}, 5},
        {"the widest cell decides", {QStringLiteral("1"), QStringLiteral("123456789012"), QStringLiteral("abc")}, 12},
        {"CJK counts two", {QStringLiteral("数量金额")}, 8},
        {"mixed", {QStringLiteral("记-12号")}, 7},
        {"full-width punctuation counts two", {QStringLiteral("（贷）")}, 6},
    };
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.what);
        Application app;
        Worksheet* ws = app.Add()->Sheets(1);
        for (int i = 0; i < int(f.texts.size()); ++i) ws->Cells(i + 1, 5).setValue(CellValue::text(f.texts[std::size_t(i)]));
        ws->RangeA1("E:E").EntireColumn().AutoFit();
        EXPECT_DOUBLE_EQ(ws->RangeA1("E1").ColumnWidth(), f.width);
    }
}

TEST(LedgerLooks, AutoFitShownTextMergedAndEmpty) {
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    // F and G start at a width that fitting would not produce here, so a column left alone can be
    // told from one that was fitted.
    ws->RangeA1("F1").setColumnWidth(20);
    ws->RangeA1("G1").setColumnWidth(20);
    ws->RangeA1("E1").setValue(1234567.5);
    ws->RangeA1("E1").setNumberFormat(QStringLiteral("#,##0.00"));   // "1,234,567.50"
    ws->RangeA1("E2:F2").Merge();
    // Sixteen CJK characters would make the column 32 wide if merged cells were counted. The
    // expected 12 is the length of the formatted number in E1, whose unformatted digits would give
    // 9.
    ws->RangeA1("E2").setValue(QStringLiteral("一段很长很长的合并单元格里的文字"));
    ws->RangeA1("E:F").EntireColumn().AutoFit();
    EXPECT_DOUBLE_EQ(ws->RangeA1("E1").ColumnWidth(), 12) << "the shown text, merged cells passed over";
    EXPECT_DOUBLE_EQ(ws->RangeA1("F1").ColumnWidth(), 20) << "nothing shown: the width stays";
    // a provider measures instead: 30 pixels are five digits of 7 pixels, rounded up
    app.textWidthProvider = [] { return [](Worksheet*, int, int, const QString&) { return 30.0; }; };
    // The provider was installed only after E and F were fitted, so those two widths come from the
    // estimate and only G uses the measured pixels.
    ws->RangeA1("G5").setValue(QStringLiteral("x"));
    ws->RangeA1("G:G").EntireColumn().AutoFit();
    // 30 / 7 is about 4.2857, and the tolerance of 1/256 allows a width stored in steps of that
    // size.
    EXPECT_NEAR(ws->RangeA1("G1").ColumnWidth(), 30.0 / 7, 1.0 / 256);
}

TEST(LedgerLooks, LibreOfficeOpensTheFinishedLooks) {
    if (!zt::test::haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    zt::test::ScratchDir dir;
    {
        Application app;
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        // Every look lands on one sheet, so the file also holds the formats in combination. Cells
        // shared by several cases keep what the last one set, which is why the looks searched for
        // below are set again afterwards.
        for (const Case& c : cases()) c.set(*ws);
        // The cases leave I4:K4 merged. That is undone before I4:M4 is merged as a whole, which
        // gives the span of five columns looked for in the output.
        ws->RangeA1("I4:M4").setMergeCells(false);
        ws->RangeA1("I4:M4").Merge();
        ws->RangeA1("I4").setValue(QStringLiteral("借方明细"));
        ws->RangeA1("I4").setOrientation(45);
        // A later case switched this off again, so without this line no cell would be left to
        // produce the shrink-to-fit attribute.
        ws->RangeA1("B2").setShrinkToFit(true);
        wb->SaveAs(dir.file(QStringLiteral("looks.xlsx")));
    }
    QString log;
    // The fods format is a single uncompressed XML file, so the result can be searched as plain
    // text.
    ASSERT_TRUE(zt::test::runLibreOffice(dir.path(), {"--convert-to", "fods", "--outdir", dir.path(), dir.file("looks.xlsx")}, &log))
        << log.toStdString();
    QFile out(dir.file(QStringLiteral("looks.fods")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "LibreOffice wrote nothing";
    const QString fods = QString::fromUtf8(out.readAll());
    EXPECT_TRUE(fods.contains(QStringLiteral("借方明细")));
    EXPECT_TRUE(fods.contains(QStringLiteral("table:number-columns-spanned=\"5\"")));
    // The 45 degrees set on A1 by a case were replaced by later ones, so this angle comes from I4.
    EXPECT_TRUE(fods.contains(QStringLiteral("style:rotation-angle=\"45\"")));
    EXPECT_TRUE(fods.contains(QStringLiteral("style:shrink-to-fit=\"true\"")));
}

} // namespace
