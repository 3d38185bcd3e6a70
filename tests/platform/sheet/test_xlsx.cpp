// Workbook files: reading what other programs write, round trips, atomic saves, refusals.
#include "fixture.h"
#include "libreoffice_csv.h"

#include "platform/sheet/compoundfile.h"
#include "platform/sheet/model.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace sheet;
using namespace sheettest;

namespace {

// A workbook as another program writes it: inline strings, shared formulas, rich text,
// x14ac attributes, an extension list, a macro project and a drawing.
Parts foreignWorkbook(bool date1904) {
    // Both numbers mean 5 March 2024. The 1904 system starts 1462 days later than the 1900 system,
    // and 45356 - 1462 = 43894.
    const QByteArray dateSerial = date1904 ? "43894" : "45356";
    // The tests further down search saved files for exact pieces of this text, such as the frozen
    // pane, the shared master and the drawing reference, so a change here must be carried over to
    // them. The cached values agree with the formulas: A2 is 1.5 and B2 is 3, A4 is -3 and B4 is
    // -6.
    const QByteArray sheet1 =
        "<sheetPr codeName=\"Sheet1\"/><dimension ref=\"A1:D5\"/>"
        "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane ySplit=\"2\" topLeftCell=\"A3\" activePane=\"bottomLeft\" state=\"frozen\"/>"
        "<selection pane=\"bottomLeft\" activeCell=\"B4\" sqref=\"B4\"/></sheetView></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"14.25\" x14ac:dyDescent=\"0.2\"/>"
        "<cols><col min=\"1\" max=\"2\" width=\"12.5\" customWidth=\"1\"/></cols>"
        "<sheetData>"
        "<row r=\"1\" spans=\"1:4\" x14ac:dyDescent=\"0.2\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>内联 &amp; 文本</t></is></c><c r=\"D1\" t=\"b\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>1.5</v></c><c r=\"B2\"><f t=\"shared\" ref=\"B2:B4\" si=\"0\">A2*2</f><v>3</v></c>"
        "<c r=\"C2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"D2\" s=\"1\"><v>" + dateSerial + "</v></c></row>"
        "<row r=\"3\" ht=\"20\" customHeight=\"1\"><c r=\"A3\"><v>2</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
        "<row r=\"4\"><c r=\"A4\"><v>-3</v></c><c r=\"B4\"><f t=\"shared\" si=\"0\"/><v>-6</v></c>"
        "<c r=\"C4\" t=\"str\"><f>\"x\"&amp;A4</f><v>x-3</v></c></row>"
        "<row r=\"5\" hidden=\"1\"><c r=\"A5\" t=\"s\"><v>2</v></c></row>"
        "</sheetData>"
        "<mergeCells count=\"1\"><mergeCell ref=\"C5:D5\"/></mergeCells>"
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
        "<drawing r:id=\"rId1\"/>"
        "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:conditionalFormattings/></ext></extLst>";
    // Cells A1, B1 and A5 refer to these by position 0, 1 and 2. The second is rich text whose
    // second run begins with a blank that must be kept, and the third spells a carriage return as
    // _x000D_ before a real line feed.
    const QByteArray sst =
        "<si><t>凭证表</t></si>"
        "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>粗体</t></r><r><t xml:space=\"preserve\"> 普通</t></r></si>"
        "<si><t>line1_x000D_\nline2</t></si>";
    Parts p = basicWorkbook({sheet1}, sst, date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>");
    for (auto& [name, data] : p) {
        // The prefix x14ac has to be bound because rows and sheetFormatPr carry an attribute under
        // it. Listing it in mc:Ignorable allows a reader that does not know the namespace to pass
        // over it.
        if (name == "xl/worksheets/sheet1.xml")
            data.replace("<worksheet ", "<worksheet xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                                        "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" mc:Ignorable=\"x14ac\" ");
        if (name == "[Content_Types].xml") {
            // Two steps that depend on their order: this one puts an intermediate text into the
            // content type of the workbook, and the next searches for the type with that
            // intermediate text and replaces it by the macro-enabled one.
            data.replace("sheet.main+xml", "../../ms-excel.sheet.macroEnabled.main+xml");
            data.replace("application/vnd.openxmlformats-officedocument.spreadsheetml.../../ms-excel.sheet.macroEnabled.main+xml",
                         "application/vnd.ms-excel.sheet.macroEnabled.main+xml");
            // Each part of a package needs a content type, by extension or by name. These cover
            // the styles, the drawing and the macro project that are appended further down.
            data.replace("</Types>", "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
                                     "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                                     "<Override PartName=\"/xl/drawings/drawing1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/></Types>");
        }
        // The workbook reaches its styles and its macro project through these relationships. Ids
        // must be unique within one relationships part, so they may not repeat any that
        // basicWorkbook gives out.
        if (name == "xl/_rels/workbook.xml.rels")
            data.replace("</Relationships>", "<Relationship Id=\"rId50\" Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" Target=\"vbaProject.bin\"/>"
                                             "<Relationship Id=\"rId51\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/></Relationships>");
    }
    // Cell D2 has style index 1, the second xf of cellXfs, which uses number format 176. Its
    // quoted characters are literals, so the date shows as 2024年3月5日. Index 0 is the general style
    // of the cells without an s attribute.
    p.push_back({"xl/styles.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                 "<numFmts count=\"1\"><numFmt numFmtId=\"176\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/></numFmts>"
                 "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"等线\"/><charset val=\"134\"/></font></fonts>"
                 "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
                 "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                 "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                 "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                 "<xf numFmtId=\"176\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
                 "<cellStyles count=\"1\"><cellStyle name=\"常规\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
                 "<extLst><ext uri=\"{EB79DEF2-80B8-43e5-95BD-54CBDDF9020C}\"/></extLst></styleSheet>"});
    // The length is given because the content holds a zero byte, at which a plain C string would
    // end: 4 + 11 + 3 bytes make 18.
    p.push_back({"xl/vbaProject.bin", QByteArray("\xD0\xCF\x11\xE0macro-bytes\x00\x01\x02", 18)});
    // Resolves the rId1 of the drawing element in the sheet. The target is relative to the folder
    // of the sheet, so it leads to xl/drawings.
    p.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>"});
    // The name in cNvPr is what Shapes() is expected to return for this sheet.
    p.push_back({"xl/drawings/drawing1.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
                 "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"
                 "<xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
                 "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"矩形 1\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>"});
    return p;
}

// Used on the freshly opened book and again after saves, even after the edits of the edited round
// trip. Those edits must therefore leave each of these properties alone; making A1 bold, for
// instance, keeps its text.
void checkForeignContent(Workbook* wb) {
    Worksheet* ws = wb->Sheets(1);
    EXPECT_EQ(ws->RangeA1("A1").Value(), CellValue::text("凭证表"));
    // The two runs are joined in order and the blank at the start of the second survives.
    EXPECT_EQ(ws->RangeA1("B1").Value(), CellValue::text("粗体 普通"));
    EXPECT_EQ(ws->RangeA1("C1").Value(), CellValue::text("内联 & 文本"));
    EXPECT_EQ(ws->RangeA1("D1").Value(), CellValue::boolean(true));
    EXPECT_EQ(ws->RangeA1("C2").Value(), CellValue::error(ErrorCode::Div0));
    // The escape _x000D_ becomes a carriage return, and with the line feed after it the text holds
    // a CR LF pair.
    EXPECT_EQ(ws->RangeA1("A5").Value(), CellValue::text("line1\r\nline2"));
    EXPECT_DOUBLE_EQ(ws->RangeA1("B4").Value().asNumber(), -6);
    EXPECT_EQ(ws->RangeA1("B2").Formula(), QStringLiteral("=A2*2"));
    EXPECT_TRUE(ws->RangeA1("B3").HasFormula());
    EXPECT_EQ(ws->RangeA1("C4").Value(), CellValue::text("x-3"));
    EXPECT_EQ(ws->RangeA1("C4").Formula(), QStringLiteral("=\"x\"&A4"));
    // The cell stores a plain number; it counts as a date through the number format of its style.
    EXPECT_TRUE(ws->RangeA1("D2").IsDate());
    EXPECT_EQ(ws->RangeA1("D2").Text(), QStringLiteral("2024年3月5日"));
    EXPECT_DOUBLE_EQ(ws->RangeA1("A3").RowHeight(), 20);
    EXPECT_TRUE(ws->Rows(5).Hidden());
    EXPECT_DOUBLE_EQ(ws->RangeA1("B1").ColumnWidth(), 12.5);
    // D5 is not the first cell of the merged C5:D5, so this shows that each cell of the area knows
    // it is merged.
    EXPECT_TRUE(ws->RangeA1("D5").MergeCells());
    EXPECT_EQ(ws->Shapes(), QStringList{QStringLiteral("矩形 1")});
    EXPECT_EQ(ws->ActiveCell().Address(), QStringLiteral("$B$4"));
}

TEST(Xlsx, ReadsWhatOtherProgramsWrite) {
    zt::test::ScratchDir dir;
    // The date systems differ only in the workbook flag and the stored serial, so the same content
    // check must pass for both.
    for (bool d1904 : {false, true}) {
        SCOPED_TRACE(d1904);
        const QString in = dir.file(d1904 ? "in1904.xlsm" : "in.xlsm");
        writeZip(in, foreignWorkbook(d1904));
        Application app;
        Workbook* wb = app.Open(in);
        checkForeignContent(wb);
        EXPECT_EQ(wb->Date1904(), d1904);
        // Value() gives the date on the 1900 scale whatever the workbook uses: in the 1904 book
        // 43894 is raised by 1462 to 45356. Value2() leaves the number as it is stored.
        EXPECT_DOUBLE_EQ(wb->Sheets(1)->RangeA1("D2").Value().asNumber(), 45356);
        EXPECT_DOUBLE_EQ(wb->Sheets(1)->RangeA1("D2").Value2().asNumber(), d1904 ? 43894 : 45356);
    }
}

TEST(Xlsx, NoEditRoundTripKeepsEverything) {
    zt::test::ScratchDir dir;
    const QString in = dir.file("in.xlsm"), out = dir.file("out.xlsm");
    writeZip(in, foreignWorkbook(false));
    {
        // The Application lives in its own block, so the check at the end runs on what a new one
        // reads from the saved file and not on the model in memory.
        Application app;
        Workbook* wb = app.Open(in);
        wb->SaveAs(out);
    }
    // untouched parts stay byte for byte
    for (const char* part : {"xl/vbaProject.bin", "xl/drawings/drawing1.xml", "xl/worksheets/sheet1.xml", "xl/styles.xml",
                             "xl/sharedStrings.xml", "xl/worksheets/_rels/sheet1.xml.rels"}) {
        SCOPED_TRACE(part);
        // The comparison is of unpacked bytes, so the archive may be compressed differently, but a
        // part that was parsed and written anew would show here.
        EXPECT_EQ(readZipEntry(out, part), readZipEntry(in, part));
    }
    EXPECT_TRUE(readZipEntry(out, "[Content_Types].xml").contains("macroEnabled"));
    Application app;
    checkForeignContent(app.Open(out));
}

TEST(Xlsx, EditedRoundTripKeepsUnknownsAndSharedFormulas) {
    zt::test::ScratchDir dir;
    const QString in = dir.file("in.xlsm"), out = dir.file("out.xlsm");
    writeZip(in, foreignWorkbook(false));
    {
        Application app;
        Workbook* wb = app.Open(in);
        Worksheet* ws = wb->Sheets(1);
        ws->RangeA1("A6").setValue(QStringLiteral("新文本"));
        // The string is taken as typed input and becomes a date, which is why its text is later
        // expected as 2024/3/5 and not as entered.
        ws->RangeA1("A7").setValue(QStringLiteral("2024-3-5"));
        ws->RangeA1("A1").Font().setBold(true);
        // A string beginning with an equals sign is entered as a formula, as the check of E1 after
        // loading shows.
        ws->RangeA1("E1").setValue(QStringLiteral("=A2+1"));
        ws->PageSetup().setOrientation(xlLandscape);
        ws->PageSetup().setPrintArea(QStringLiteral("A1:D7"));
        ws->PageSetup().addHPageBreak(4);
        ws->addHyperlink(ws->RangeA1("F1"), QStringLiteral("https://example.com/"), QString(), QStringLiteral("网址"));
        ws->addHyperlink(ws->RangeA1("F2"), QString(), QStringLiteral("Sheet1!A1"), QStringLiteral("回到顶部"));
        ws->AddComment(2, 1, QStringLiteral("备注"), QStringLiteral("会计"));
        ws->addFormatCondition(ws->RangeA1("A2:A4"), QStringLiteral("=$A2<0"), 0x0000FF);
        // Puts rows 2 to 4 one outline level down, which is read back from row 3 at the end.
        ws->RowsRange(2, 4).Group();
        ws->setOutlineSummaryRowBelow(false);
        // Protection comes last, because a protected sheet refuses setValue on its cells, and the
        // edits above would throw.
        ws->Protect(QStringLiteral("1234"));
        wb->SaveAs(out);
    }
    const QByteArray sheetXml = readZipEntry(out, "xl/worksheets/sheet1.xml");
    // The sheet was changed and had to be written again, so from here on the checks are for pieces
    // this writer must carry over from the source: foreign attributes, the extension list, the
    // shared master, the frozen pane and the drawing.
    EXPECT_TRUE(sheetXml.contains("x14ac:dyDescent"));
    EXPECT_TRUE(sheetXml.contains("<extLst>"));
    EXPECT_TRUE(sheetXml.contains("t=\"shared\" ref=\"B2:B4\" si=\"0\""));
    EXPECT_TRUE(sheetXml.contains("state=\"frozen\""));
    EXPECT_TRUE(sheetXml.contains("<drawing r:id=\"rId1\"/>"));
    EXPECT_EQ(readZipEntry(out, "xl/vbaProject.bin"), readZipEntry(in, "xl/vbaProject.bin"));
    // Asks the next program to calculate the book when it loads it, since values may depend on the
    // edits.
    EXPECT_TRUE(readZipEntry(out, "xl/workbook.xml").contains("fullCalcOnLoad=\"1\""));
    Application app;
    Workbook* wb = app.Open(out);
    checkForeignContent(wb);
    Worksheet* ws = wb->Sheets(1);
    EXPECT_EQ(ws->RangeA1("A6").Value(), CellValue::text("新文本"));
    EXPECT_EQ(ws->RangeA1("A7").Text(), QStringLiteral("2024/3/5"));
    EXPECT_TRUE(ws->RangeA1("A1").Font().Bold());
    EXPECT_EQ(ws->RangeA1("E1").Formula(), QStringLiteral("=A2+1"));
    EXPECT_TRUE(ws->ProtectContents());
    // The protection has to work after loading and not merely be reported, so an edit must fail
    // before the password is given.
    EXPECT_THROW(ws->RangeA1("A1").setValue(1.0), SheetError);
    ws->Unprotect(QStringLiteral("1234"));
    EXPECT_EQ(ws->PageSetup().Orientation(), xlLandscape);
    // The area was set as A1:D7 and comes back in absolute form, as it is kept in the defined
    // name.
    EXPECT_EQ(ws->PageSetup().PrintArea(), QStringLiteral("$A$1:$D$7"));
    EXPECT_EQ(ws->PageSetup().HPageBreaks(), std::vector<int>{4});
    // The links are then read by index, so the test must stop if the number is wrong. They keep
    // the order of adding: the first leads to an address, the second to a place in the book.
    ASSERT_EQ(ws->Hyperlinks().size(), 2u);
    EXPECT_EQ(ws->Hyperlinks()[0].address, QStringLiteral("https://example.com/"));
    EXPECT_EQ(ws->Hyperlinks()[1].location, QStringLiteral("Sheet1!A1"));
    ASSERT_EQ(ws->Comments().size(), 1u);
    EXPECT_EQ(ws->Comments()[0].text, QStringLiteral("备注"));
    EXPECT_EQ(ws->FormatConditionsCount(), 1);
    EXPECT_FALSE(ws->OutlineSummaryRowBelow());
    EXPECT_EQ(ws->cells.row(3)->outline, 1);
}

// Title rows and title columns live in one _xlnm.Print_Titles, columns first; setting one
// keeps the other, and a save and a load keep both.
TEST(Xlsx, PrintTitlesOfRowsAndColumnsTravelTogether) {
    zt::test::ScratchDir dir;
    const QString out = dir.file("titles.xlsx");
    {
        Application app;
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        // The blank in the sheet name forces quotes around it in references, which the check of
        // the saved name relies on.
        ws->setName(QStringLiteral("多栏 账"));
        ws->RangeA1("A1").setValue(1.0);
        // This is a handle on the sheet's settings and not a detached copy: what is set through it
        // ends up in the saved file.
        sheet::PageSetup ps = ws->PageSetup();
        ps.setPrintTitleRows(QStringLiteral("$4:$5"));
        ps.setPrintTitleColumns(QStringLiteral("$A:$D"));
        EXPECT_EQ(ps.PrintTitleRows(), QStringLiteral("$4:$5"));
        EXPECT_EQ(ps.PrintTitleColumns(), QStringLiteral("$A:$D"));
        // Other rows are set for a moment to show that replacing the row part does not touch the
        // columns.
        ps.setPrintTitleRows(QStringLiteral("$1:$2"));
        EXPECT_EQ(ps.PrintTitleColumns(), QStringLiteral("$A:$D"));
        // Back to the rows that the saved file is expected to hold.
        ps.setPrintTitleRows(QStringLiteral("$4:$5"));
        // a title part that is not whole rows (or columns) is refused and changes nothing
        EXPECT_THROW(ps.setPrintTitleRows(QStringLiteral("$A:$B")), SheetError);
        // A1:B2 is a block of cells and not whole columns. Both refused calls must leave the
        // earlier titles as they were.
        EXPECT_THROW(ps.setPrintTitleColumns(QStringLiteral("A1:B2")), SheetError);
        EXPECT_EQ(ps.PrintTitleRows(), QStringLiteral("$4:$5"));
        wb->SaveAs(out);
    }
    // Columns stand before rows although the rows were set last. Each part carries the quoted
    // sheet name, and the two are joined by a comma.
    EXPECT_TRUE(readZipEntry(out, "xl/workbook.xml").contains("'多栏 账'!$A:$D,'多栏 账'!$4:$5</definedName>"))
        << readZipEntry(out, "xl/workbook.xml").toStdString();
    Application app;
    Worksheet* ws = app.Open(out)->Sheets(1);
    EXPECT_EQ(ws->PageSetup().PrintTitleRows(), QStringLiteral("$4:$5"));
    EXPECT_EQ(ws->PageSetup().PrintTitleColumns(), QStringLiteral("$A:$D"));
    // clearing the rows leaves the columns alone
    ws->PageSetup().setPrintTitleRows(QString());
    // The name now holds only the column part, so the rows read as empty while the columns are
    // still found.
    EXPECT_TRUE(ws->PageSetup().PrintTitleRows().isEmpty());
    EXPECT_EQ(ws->PageSetup().PrintTitleColumns(), QStringLiteral("$A:$D"));
}

TEST(Xlsx, NewWorkbookSavesSheetsNamesAndVisibility) {
    zt::test::ScratchDir dir;
    const QString out = dir.file("new.xlsx");
    {
        Application app;
        Workbook* wb = app.Add();
        Worksheet* a = wb->Sheets(1);
        a->setName(QStringLiteral("凭证表"));
        a->Cells(3, 1).setDate(45356);
        // The blanks at both ends must survive, although XML readers may drop them unless the text
        // is marked to preserve space.
        a->Cells(3, 3).setValue(CellValue::text("  摘要 "));
        a->Cells(3, 6).setValue(1234.5);
        // The format is set on whole columns, so it must also reach cells that hold nothing; G100
        // is read back for this after loading.
        a->RangeA1("F:I").setNumberFormat("#,##0.00_ ");
        Worksheet* km = wb->addSheet(QStringLiteral("科目设置表"));
        // The reference is given in R1C1 form and is expected back in A1 form. Row 2, column 1 is
        // $A$2, and column 15 is O, so the end is $O$5000.
        km->addName(QStringLiteral("kemushezhibiao"), QStringLiteral("=科目设置表!R2C1:R5000C15"), true);
        // A very hidden sheet is a state of its own, and the file must keep it apart from the
        // plainly hidden sheet added next.
        km->setVisible(xlSheetVeryHidden);
        wb->addSheet(QStringLiteral("隐藏"))->setVisible(xlSheetHidden);
        wb->setPrecisionAsDisplayed(true);
        wb->SaveAs(out);
        // A successful SaveAs clears the unsaved state and gives the workbook the name of the new
        // file.
        EXPECT_TRUE(wb->Saved());
        EXPECT_EQ(wb->Name(), QStringLiteral("new.xlsx"));
    }
    Application app;
    Workbook* wb = app.Open(out);
    ASSERT_EQ(wb->SheetCount(), 3);
    EXPECT_EQ(wb->Sheets(2)->Visible(), xlSheetVeryHidden);
    EXPECT_EQ(wb->Sheets(3)->Visible(), xlSheetHidden);
    EXPECT_TRUE(wb->PrecisionAsDisplayed());
    Worksheet* a = wb->Sheets(QStringLiteral("凭证表"));
    EXPECT_DOUBLE_EQ(a->Cells(3, 1).Value().asNumber(), 45356);
    EXPECT_EQ(a->Cells(3, 3).Value(), CellValue::text("  摘要 "));
    // The format ends in an underscore and a blank, which leaves room as wide as a blank, so the
    // text ends in a space.
    EXPECT_EQ(a->Cells(3, 6).Text(), QStringLiteral("1,234.50 "));
    EXPECT_EQ(a->Cells(100, 7).NumberFormat(), QStringLiteral("#,##0.00_ "));
    // The name was added to the second sheet, so that sheet is passed as the place to look it up
    // from.
    const DefinedName* n = wb->findName(QStringLiteral("kemushezhibiao"), wb->Sheets(2));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->refersTo, QStringLiteral("科目设置表!$A$2:$O$5000"));
    // saved as .xlsx: no macro project is written
    EXPECT_FALSE(readZipEntry(out, "[Content_Types].xml").contains("macroEnabled"));
}

TEST(Xlsx, SavingAsXlsxDropsTheMacroProject) {
    zt::test::ScratchDir dir;
    const QString in = dir.file("in.xlsm"), out = dir.file("out.xlsx");
    writeZip(in, foreignWorkbook(false));
    Application app;
    app.Open(in)->SaveAs(out);
    // The ending of the target decides: the source is macro-enabled, but no bytes of the project
    // may be found in an .xlsx.
    EXPECT_TRUE(readZipEntry(out, "xl/vbaProject.bin").isEmpty());
    Application app2;
    // Everything else must be as before, shown by the same check as for the macro-enabled book.
    checkForeignContent(app2.Open(out));
}

TEST(Xlsx, DeletedAndCopiedSheetsSurviveSave) {
    zt::test::ScratchDir dir;
    const QString in = dir.file("in.xlsm"), out = dir.file("out.xlsm");
    writeZip(in, foreignWorkbook(false));
    {
        Application app;
        Workbook* wb = app.Open(in);
        // The copy takes the name of its source with a number in brackets, since two sheets cannot
        // share a name.
        Worksheet* copy = wb->Sheets(1)->Copy();
        EXPECT_EQ(copy->Name(), QStringLiteral("Sheet1 (2)"));
        copy->RangeA1("A1").setValue(CellValue::text("副本"));
        wb->addSheet(QStringLiteral("临时"));
        // Added and deleted before any save, so the sheet must leave no trace in the files; the
        // count of two sheets after loading shows it.
        wb->Sheets(QStringLiteral("临时"))->Delete();
        // Saves over the opened file first and then to a new one. The second save must work from
        // the same model after its source has been replaced.
        wb->Save();
        wb->SaveAs(out);
    }
    Application app;
    Workbook* wb = app.Open(out);
    ASSERT_EQ(wb->SheetCount(), 2);
    EXPECT_EQ(wb->Sheets(2)->RangeA1("A1").Value(), CellValue::text("副本"));
    EXPECT_EQ(wb->Sheets(1)->RangeA1("A1").Value(), CellValue::text("凭证表"));
    // The copy became the active sheet when it was made, and this is stored in the book.
    EXPECT_EQ(wb->ActiveSheet(), wb->Sheets(2));
    // the copy's shared formulas come along
    EXPECT_DOUBLE_EQ(wb->Sheets(2)->RangeA1("B3").Value().asNumber(), 4);
    EXPECT_TRUE(wb->Sheets(2)->RangeA1("B3").HasFormula());
}

TEST(Xlsx, OrphanedSharedChildrenKeepTheirValues) {
    zt::test::ScratchDir dir;
    const QString in = dir.file("in.xlsm"), out = dir.file("out.xlsx");
    writeZip(in, foreignWorkbook(false));
    {
        Application app;
        Workbook* wb = app.Open(in);
        // B3 and B4 hold only the index of the shared group, so overwriting its master takes away
        // the cell that carried the formula text in the file.
        wb->Sheets(1)->RangeA1("B2").setValue(100.0);    // the shared master is overwritten
        wb->SaveAs(out);
    }
    const QByteArray xml = readZipEntry(out, "xl/worksheets/sheet1.xml");
    // No cell may still refer to the group, as a reader could no longer resolve a member without
    // its master.
    EXPECT_FALSE(xml.contains("si=\"0\""));
    Application app;
    Worksheet* ws = app.Open(out)->Sheets(1);
    // B3 was 2 * 2 before the edit, and nothing it reads has changed.
    EXPECT_DOUBLE_EQ(ws->RangeA1("B3").Value().asNumber(), 4);
    EXPECT_DOUBLE_EQ(ws->RangeA1("B2").Value().asNumber(), 100);
}

TEST(Xlsx, SharedFormulasFromAFileCalculateAndEdit) {
    zt::test::ScratchDir dir;
    const QString in = dir.file("in.xlsm");
    writeZip(in, foreignWorkbook(false));
    Application app;
    Worksheet* ws = app.Open(in)->Sheets(1);
    // The file gives B3 only the group index. Its formula is the master's A2*2 moved down by one
    // row.
    EXPECT_EQ(ws->RangeA1("B3").Formula(), QStringLiteral("=A3*2"));
    // In R1C1 form each member of the group reads alike, since the reference is one column to the
    // left in the same row.
    EXPECT_EQ(ws->RangeA1("B4").FormulaR1C1(), QStringLiteral("=RC[-1]*2"));
    EXPECT_DOUBLE_EQ(ws->RangeA1("B4").Value2().asNumber(), -6);     // the cached value, as loaded
    ws->RangeA1("A3").setValue(10.0);
    // Editing A3 must reach a formula that came from a shared group: 10 * 2 gives 20.
    EXPECT_DOUBLE_EQ(ws->RangeA1("B3").Value2().asNumber(), 20);
    // the master overwritten: the other cells of the group keep their formulas
    ws->RangeA1("B2").setValue(100.0);
    EXPECT_EQ(ws->RangeA1("B3").Formula(), QStringLiteral("=A3*2"));
    ws->RangeA1("A4").setValue(7.0);
    // Members must not only show their formulas after the master is gone but also calculate with
    // them: 7 * 2 gives 14.
    EXPECT_DOUBLE_EQ(ws->RangeA1("B4").Value2().asNumber(), 14);
    // The new row pushes the old rows 3 and 4 down to 4 and 5, so the cells move and the
    // references in them move along: A3*2 in B3 becomes A4*2 in B4.
    ws->Rows(3).Insert();
    EXPECT_EQ(ws->RangeA1("B4").Formula(), QStringLiteral("=A4*2"));
    EXPECT_EQ(ws->RangeA1("B5").Formula(), QStringLiteral("=A5*2"));
    // Only the reference changes; the quoted x is a literal and stays.
    EXPECT_EQ(ws->RangeA1("C5").Formula(), QStringLiteral("=\"x\"&A5"));
    EXPECT_DOUBLE_EQ(ws->RangeA1("B5").Value2().asNumber(), 14);
}

TEST(Xlsx, AutomaticFilterIsSavedAndCanBeSwitchedOffAfterLoading) {
    zt::test::ScratchDir dir;
    const QString first = dir.file("filter.xlsx"), second = dir.file("nofilter.xlsx");
    {
        Application app;
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        for (int r = 1; r <= 5; ++r) ws->Cells(r, 1).setValue(double(r));
        ws->Cells(3, 2).setValue(QStringLiteral("有"));
        // The criterion "=" asks for blank cells in the second column of the range. B3 is the one
        // filled cell there, so row 3 is hidden.
        ws->RangeA1("A1:B5").AutoFilter(2, QStringLiteral("="));
        EXPECT_TRUE(ws->Rows(3).Hidden());
        wb->SaveAs(first);
    }
    const QByteArray xml = readZipEntry(first, "xl/worksheets/sheet1.xml");
    // The file counts filter columns from 0 inside the range, so field 2 is written as colId 1.
    EXPECT_TRUE(xml.contains("<autoFilter ref=\"A1:B5\"><filterColumn colId=\"1\"><filters blank=\"1\"/>"));
    EXPECT_TRUE(readZipEntry(first, "xl/workbook.xml").contains("_xlnm._FilterDatabase"));
    Application app;
    Workbook* wb = app.Open(first);
    Worksheet* ws = wb->Sheets(1);
    EXPECT_TRUE(ws->AutoFilterMode());
    EXPECT_TRUE(ws->FilterMode());
    // Works on a filter that came from the file: the hidden row must appear again, and the saved
    // book must hold neither the element nor the name that belongs to it.
    ws->setAutoFilterMode(false);
    EXPECT_FALSE(ws->AutoFilterMode());
    EXPECT_FALSE(ws->Rows(3).Hidden());
    wb->SaveAs(second);
    EXPECT_FALSE(readZipEntry(second, "xl/worksheets/sheet1.xml").contains("autoFilter"));
    EXPECT_FALSE(readZipEntry(second, "xl/workbook.xml").contains("_FilterDatabase"));
}

TEST(Xlsx, LookalikeFormulasOfAColumnReadFromAFile) {
    // consecutive formulas that look alike but read different cells; the file has no cached
    // values, so everything comes from the formulas as read
    struct { const char* formula; CellValue value; } cases[] = {
        {"=A1+1", CellValue::number(2)}, {"=A2+1", CellValue::number(3)}, {"=A3+2", CellValue::number(5)},
        {"=$A$3+1", CellValue::number(4)}, {"=$A$4+1", CellValue::number(5)}, {"=A$5+1", CellValue::number(6)},
        {"=A$5+1", CellValue::number(6)}, {"=SUM(A1:A8)", CellValue::number(36)}, {"=SUM(A2:A9)", CellValue::number(44)},
        {"=SUM(A2:A10)", CellValue::number(54)}, {"=B10*1", CellValue::number(1000)}, {"=B10*1", CellValue::number(1000)},
        {"=\"A13\"&A1", CellValue::text("A131")}, {"=\"A15\"&A2", CellValue::text("A152")},
        {"=Sheet2!A1", CellValue::number(7)}, {"=Sheet2!A2", CellValue::number(8)}, {"=Sheet2!A2", CellValue::number(8)},
        {"=A1*1.5", CellValue::number(1.5)}, {"=A2*1.5", CellValue::number(3)}, {"=A3*2.5", CellValue::number(7.5)},
        {"=IF(A21>0,1,2)", CellValue::number(2)}, {"=IF(A22>0,1,2)", CellValue::number(2)},
    };
    zt::test::ScratchDir dir;
    const QString path = dir.file("lookalike.xlsx");
    {
        Application app;
        // Manual calculation keeps the formulas from being worked out before the save.
        app.Calculation = xlCalculationManual;
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        Worksheet* other = wb->addSheet(QStringLiteral("Sheet2"));
        other->RangeA1("A1").setValue(7.0);
        other->RangeA1("A2").setValue(8.0);
        // Column A holds 1 to 10 and column B 100 to 1000, so neighbouring references give
        // different results and a formula taken for its lookalike is noticed.
        for (int r = 1; r <= 10; ++r) { ws->Cells(r, 1).setValue(double(r)); ws->Cells(r, 2).setValue(100.0 * r); }
        int r = 1;
        // The position in the table is the row in column C, so adding or moving a case changes
        // which formulas are neighbours.
        for (const auto& c : cases) ws->Cells(r++, 3).setFormula(QString::fromUtf8(c.formula));
        wb->SaveAs(path);
    }
    Application app;
    Workbook* wb = app.Open(path);
    Worksheet* ws = wb->Sheets(1);
    int r = 1;
    for (const auto& c : cases) {
        // Examples: A1:A8 sums to 36, A2:A9 to 44 and A2:A10 to 54. In the text case the A13 is a
        // quoted literal and is joined with the 1 of A1. A21 is empty and counts as 0, which is
        // not greater than 0, so the IF gives 2.
        EXPECT_EQ(ws->Cells(r, 3).Value2(), c.value) << c.formula;
        ++r;
    }
}

// A writer that leaves calculation to the reader stores formulas without values, or asks for a
// full calculation in calcPr. Such formulas, and the formulas that read them, are calculated on
// opening, whatever the calculation mode; values a file holds are taken as they are.
TEST(Xlsx, FormulasWithoutValuesAreCalculatedOnOpening) {
    // The cells cover different states: B1 and the group B2:B4 have no value, C1 and G1 have stale
    // values but read cells without one, D1 has a stale value and reads only a stored number, F1
    // has an empty text and H1 an empty number.
    const QByteArray sheet1 =
        "<sheetData>"
        "<row r=\"1\"><c r=\"A1\"><v>5</v></c><c r=\"B1\"><f>A1*2</f></c><c r=\"C1\"><f>B1+1</f><v>0</v></c>"
        "<c r=\"D1\"><f>A1+100</f><v>7</v></c><c r=\"E1\"><f>Sheet2!A1&amp;\"元\"</f></c>"
        "<c r=\"F1\" t=\"str\"><f>\"x\"</f><v></v></c><c r=\"G1\"><f>SUM(B2:B4)</f><v>0</v></c>"
        "<c r=\"H1\"><f>A1+3</f><v></v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><f t=\"shared\" ref=\"B2:B4\" si=\"0\">A2*3</f></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>2</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/></c></row>"
        "<row r=\"4\"><c r=\"A4\"><v>3</v></c><c r=\"B4\"><f t=\"shared\" si=\"0\"/></c></row>"
        "</sheetData>";
    // Its only purpose is to let E1 read a cell of another sheet while the book is opening.
    const QByteArray sheet2 = "<sheetData><row r=\"1\"><c r=\"A1\"><v>42</v></c></row></sheetData>";
    // openpyxl copies calcPr from the file it read (our calcId too) and writes its own app part
    const QByteArray ourApp = "<Application>Microsoft Excel</Application><AppVersion>10.0000</AppVersion>";
    const QByteArray openpyxlApp = "<Application>Microsoft Excel</Application><AppVersion>3.0</AppVersion>";
    // The calcPr element and the app part together decide whether the stored values count as this
    // engine's own. Only the last case has both the engine's calcId and its app version, and there
    // the stale values stay in spite of the request.
    struct Case {
        const char* name;
        QByteArray calcPr;
        QByteArray app;   // the extended properties; none when empty
        // cached values (stale ones here) stay unless the file asks for a full calculation
        double d1;
        const char* f1;
    } const cases[] = {{"values missing", "", "", 7, ""},
                       {"full calculation asked", "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/>", openpyxlApp, 105, "x"},
                       {"asked, with our calcId copied by another writer", "<calcPr calcId=\"100000\" fullCalcOnLoad=\"1\"/>", openpyxlApp, 105, "x"},
                       {"asked, with our calcId and no app part", "<calcPr calcId=\"100000\" fullCalcOnLoad=\"1\"/>", "", 105, "x"},
                       {"asked, but saved by this engine", "<calcPr calcId=\"100000\" fullCalcOnLoad=\"1\"/>", ourApp, 7, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::ScratchDir dir;
        const QString in = dir.file("in.xlsx"), out = dir.file("out.xlsx");
        Parts parts = basicWorkbook({sheet1, sheet2});
        for (auto& [name, data] : parts) {
            // An empty calcPr puts the end tag back unchanged; otherwise the element follows the
            // sheets.
            if (name == "xl/workbook.xml") data.replace("</sheets>", "</sheets>" + c.calcPr);
            // The relationship and the part go in under the same condition, so the package has no
            // link without a target.
            if (name == "_rels/.rels" && !c.app.isEmpty())
                data.replace("</Relationships>", "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
                                                 "Target=\"docProps/app.xml\"/></Relationships>");
        }
        if (!c.app.isEmpty())
            parts.push_back({"docProps/app.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
                                                     + c.app + "<Company>x</Company></Properties>"});
        writeZip(in, parts);
        {
            Application app;
            // In manual mode the values checked below cannot come from an automatic calculation;
            // they have to be worked out by the opening itself.
            app.Calculation = xlCalculationManual;
            Workbook* wb = app.Open(in);
            Worksheet* ws = wb->Sheets(1);
            EXPECT_EQ(ws->RangeA1("B1").Value2(), CellValue::number(10));
            EXPECT_EQ(ws->RangeA1("C1").Value2(), CellValue::number(11)) << "it reads a formula that had no value";
            // Either the stale 7 is kept or the formula is calculated to 5 + 100 = 105, depending
            // on the case.
            EXPECT_EQ(ws->RangeA1("D1").Value2(), CellValue::number(c.d1));
            EXPECT_EQ(ws->RangeA1("E1").Value2(), CellValue::text(QStringLiteral("42元")));
            // A stored empty text is kept unless a full calculation is due, which then gives x.
            // The empty number of H1 is treated differently and counts as missing.
            EXPECT_EQ(ws->RangeA1("F1").Value2(), CellValue::text(QString::fromUtf8(c.f1))) << "an empty text is a value";
            EXPECT_EQ(ws->RangeA1("B4").Value2(), CellValue::number(9));
            // B2 to B4 are 3, 6 and 9, found through the shared formula, so the sum is 18. The
            // stale 0 is dropped because the cells it reads had no values.
            EXPECT_EQ(ws->RangeA1("G1").Value2(), CellValue::number(18));
            EXPECT_EQ(ws->RangeA1("H1").Value2(), CellValue::number(8)) << "an empty number is no value";
            // Filling in values on opening is not an edit, so the user must not be asked to save.
            EXPECT_TRUE(wb->Saved());
            wb->SaveAs(out);
        }
        // the values computed go into the next save, which names this engine as their source
        const QByteArray xml = readZipEntry(out, "xl/worksheets/sheet1.xml");
        EXPECT_TRUE(xml.contains("<v>10</v>")) << xml.constData();
        EXPECT_TRUE(xml.contains("<v>9</v>")) << xml.constData();
        // The first case has neither calcPr nor an app part and is left out of the checks on who
        // calculated the book.
        if (!c.calcPr.isEmpty()) {
            const QByteArray book = readZipEntry(out, "xl/workbook.xml");
            EXPECT_TRUE(book.contains("fullCalcOnLoad=\"1\"") && book.contains("calcId=\"100000\"")) << book.constData();
            // the saved file names this engine in its app part, the part's other elements kept
            const QByteArray app = readZipEntry(out, "docProps/app.xml");
            EXPECT_TRUE(app.contains("<AppVersion>10.0000</AppVersion>")) << app.constData();
            // The Company element was in the app part of the source, if there was one. Updating
            // the version must keep it, and a newly made part must not invent it.
            EXPECT_EQ(app.contains("<Company>x</Company>"), !c.app.isEmpty()) << app.constData();
            if (c.app != ourApp) {
                EXPECT_TRUE(readZipEntry(out, "[Content_Types].xml").contains("/docProps/app.xml"));
            }
            // and is taken as it is when read again: a stale value written in stays
            zt::test::ScratchDir again;
            Parts saved;
            // The saved book is taken apart and packed again so that one value can be altered
            // outside the engine.
            for (const QString& name : zipNames(out)) saved.push_back({name, readZipEntry(out, name)});
            for (auto& [name, data] : saved)
                if (name == "xl/worksheets/sheet1.xml") data.replace("<v>10</v>", "<v>12</v>");
            writeZip(again.file("again.xlsx"), saved);
            Application app2;
            Workbook* wb = app2.Open(again.file("again.xlsx"));
            // The formula would give 10, so 12 shows that the stored value was accepted although
            // fullCalcOnLoad is set: calcId and app version name this engine.
            EXPECT_EQ(wb->Sheets(1)->RangeA1("B1").Value2(), CellValue::number(12));
        }
    }
}

// A cached value that is no value (a type this reader does not know, a text where a number or
// date belongs, an inline string without its text, an empty value element) counts as missing, even when every other
// formula of the book has its value.
TEST(Xlsx, FormulaWithAnUnreadableValueIsCalculatedOnOpening) {
    // A1 is 5, so the formula gives 6 in each form. The stored contents are 1, an unreadable date
    // or nothing, so a value wrongly accepted cannot pass for 6.
    const char* const cells[] = {
        "<c r=\"B1\" t=\"zz\"><f>A1+1</f><v>1</v></c>",
        "<c r=\"B1\" t=\"d\"><f>A1+1</f><v>not a date</v></c>",
        "<c r=\"B1\" t=\"inlineStr\"><f>A1+1</f><v>1</v></c>",
        // openpyxl's form: the value element there, empty
        "<c r=\"B1\"><f>A1+1</f><v></v></c>",
        "<c r=\"B1\" t=\"n\"><f>A1+1</f><v></v></c>",
        "<c r=\"B1\" t=\"b\"><f>A1+1</f><v></v></c>",
        "<c r=\"B1\" t=\"e\"><f>A1+1</f><v></v></c>",
    };
    for (const char* cell : cells) {
        SCOPED_TRACE(cell);
        zt::test::ScratchDir dir;
        const QString in = dir.file("in.xlsx");
        // The first piece is made a QByteArray so that the plus signs join strings; two char
        // pointers cannot be added.
        writeZip(in, basicWorkbook({QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c>") + cell +
                                    "<c r=\"C1\"><f>A1*2</f><v>10</v></c></row></sheetData>"}));
        Application app;
        app.Calculation = xlCalculationManual;
        Worksheet* ws = app.Open(in)->Sheets(1);
        EXPECT_EQ(ws->RangeA1("B1").Value2(), CellValue::number(6));
        // C1 has its stored value and the same input, so it stays 10 next to the cell that had to
        // be calculated.
        EXPECT_EQ(ws->RangeA1("C1").Value2(), CellValue::number(10));
    }
}

TEST(Xlsx, SaveIsAtomic) {
    zt::test::ScratchDir dir;
    const QString target = dir.file("book.xlsx");
    Application app;
    Workbook* wb = app.Add();
    wb->Sheets(1)->Cells(1, 1).setValue(1.0);
    wb->SaveAs(target);
    // The bytes of the good save, kept to show that the failing saves below do not touch it.
    const QByteArray before = [&] { QFile f(target); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // a target that is a folder makes the rename fail: the error is clear and nothing else changes
    const QString folder = dir.file("folder.xlsx");
    // A folder with something in it cannot be replaced by a file.
    QDir().mkpath(folder + "/inside");
    wb->Sheets(1)->Cells(1, 1).setValue(2.0);
    EXPECT_THROW(wb->SaveAs(folder), SheetError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Two more targets that must fail: a folder that does not exist, and the ending of the old
    // format.
    EXPECT_THROW(wb->SaveAs(dir.file("missing/book.xlsx")), SheetError);
    EXPECT_THROW(wb->SaveAs(dir.file("book.xls")), SheetError);
    QFile f(target);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
    // Hidden files are listed too, so a temporary file left by a failed save is found whether or
    // not it is hidden.
    EXPECT_EQ(QDir(dir.path()).entryList(QStringList{"*.tmp"}, QDir::Hidden | QDir::Files).size(), 0);
    // The changed cell is in no file yet, so after the failures the workbook must still count as
    // unsaved.
    EXPECT_FALSE(wb->Saved());
}

TEST(Xlsx, MalformedPackagesAreRefused) {
    zt::test::ScratchDir dir;
    // make writes the file at the path it is given, and needle is a piece of the message that
    // tells this cause from the others.
    struct Case { const char* name; std::function<void(const QString&)> make; const char* needle; };
    auto base = [] { return foreignWorkbook(false); };
    // Takes one part out of an otherwise sound book, so the refusal can only come from its
    // absence.
    auto without = [&](const QString& part) { Parts p = base(); std::erase_if(p, [&](const auto& e) { return e.first == part; }); return p; };
    // Replaces the content of one part. A name that is not in the book changes nothing, so it must
    // be spelled as in the package.
    auto with = [&](const QString& part, const QByteArray& data) {
        Parts p = base();
        for (auto& e : p) if (e.first == part) e.second = data;
        return p;
    };
    // Sizes matter in two cases. The old.xls content is the 8-byte signature and 504 zeros,
    // exactly one 512-byte header. The big.bin part is 64 << 20, or 67,108,864, zero bytes, which
    // pack to a tiny fraction, so the ratio gives it away.
    const Case cases[] = {
        {"text.xlsx", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly); f.write("hello, not a zip"); }, "不是有效"},
        {"old.xls", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly); f.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, 0)); }, "另存为 .xlsx"},
        // a workbook another program encrypted with a password is no old .xls: the password must go
        {"encrypted.xlsx", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly);
             f.write(sheettest::compoundFile({QStringLiteral("EncryptionInfo"), QStringLiteral("EncryptedPackage")})); }, "设置了打开密码"},
        {"workbook.xls", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly); f.write(sheettest::compoundFile({QStringLiteral("Workbook")})); },
         "另存为 .xlsx"},
        {"book.xls", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly); f.write(sheettest::compoundFile({QStringLiteral("Book")})); }, "旧版 .xls"},
        // a compound file that holds an .xlsx as an embedded object, or no workbook, is no old .xls
        {"embedded.xlsx", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly);
             f.write(sheettest::compoundFile({QStringLiteral("\x01Ole"), QStringLiteral("Package")})); }, "Package 流包着一个工作簿"},
        {"document.xlsx", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly);
             f.write(sheettest::compoundFile({QStringLiteral("WordDocument")})); }, "其中没有工作簿"},
        {"cut.xlsx", [&](const QString& p) { writeZip(p, base()); QFile f(p); f.open(QIODevice::ReadWrite); f.resize(f.size() / 2); }, "损坏"},
        {"noworkbook.xlsx", [&](const QString& p) { writeZip(p, without("xl/workbook.xml")); }, "缺少工作簿部件"},
        {"strict.xlsx", [&](const QString& p) {
             // Only the type of the relationship from the package to the workbook is changed to
             // the strict form, so the refusal must come before any sheet is looked at.
             Parts q = base();
             for (auto& e : q)
                 if (e.first == QLatin1String("_rels/.rels"))
                     e.second.replace("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
                                      "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument");
             writeZip(p, q); }, "严格 Open XML"},
        {"strictsheet.xlsx", [&](const QString& p) {
             // Here the package looks ordinary and only the root of the sheet is in the strict
             // namespace. The message must name the root element and namespace it found.
             Parts q = base();
             for (auto& e : q)
                 if (e.first == QLatin1String("xl/worksheets/sheet1.xml"))
                     e.second.replace("http://schemas.openxmlformats.org/spreadsheetml/2006/main", "http://purl.oclc.org/ooxml/spreadsheetml/main");
             writeZip(p, q); }, "根元素 worksheet，命名空间 http://purl.oclc.org/ooxml/spreadsheetml/main"},
        {"badxmlplace.xlsx", [&](const QString& p) { writeZip(p, with("xl/workbook.xml", "<?xml version=\"1.0\"?>\n<workbook><sheets></sheet></workbook>")); },
         "结束标记与开始标记不对应"},
        {"nocontenttypes.xlsx", [&](const QString& p) { writeZip(p, without("[Content_Types].xml")); }, "Content_Types"},
        {"badxml.xlsx", [&](const QString& p) { writeZip(p, with("xl/workbook.xml", "<workbook><sheets>")); }, "XML"},
        {"badsheet.xlsx", [&](const QString& p) { writeZip(p, with("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>")); }, "sheet1.xml"},
        {"badsst.xlsx", [&](const QString& p) { writeZip(p, with("xl/sharedStrings.xml", "<sst><si><t>x</t></si></sst>")); }, "共享字符串"},
        {"escape.xlsx", [&](const QString& p) { Parts q = base(); q.push_back({"../evil.txt", "x"}); writeZip(p, q); }, "包外"},
        {"bomb.xlsx", [&](const QString& p) { Parts q = base(); q.push_back({"xl/media/big.bin", QByteArray(64 << 20, 0)}); writeZip(p, q); }, "压缩炸弹"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(c.name);
        c.make(path);
        // A new Application for each file, so that the count of workbooks at the end of the round
        // refers to this file alone.
        Application app;
        try {
            app.Open(path);
            ADD_FAILURE() << "opened";
        } catch (const SheetError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.needle))) << e.message().toStdString();
        }
        // A refused file must not leave a half-read workbook among the open ones.
        EXPECT_EQ(app.WorkbooksCount(), 0);
    }
}

// The directory of a compound file is followed only as far as the file goes: a chain that
// loops, or points past the end, names nothing and costs nothing.
TEST(Xlsx, ACompoundFilesDirectoryIsFollowedSafely) {
    zt::test::ScratchDir dir;
    const QByteArray sound = sheettest::compoundFile({QStringLiteral("EncryptionInfo"), QStringLiteral("EncryptedPackage")});
    // Sets the entry of a sector in the allocation table, which starts right after the 512-byte
    // header with four bytes per sector, low byte first. For sector 1 and next 7, bytes 516 to 519
    // become 07 00 00 00. The array is a copy, so the sound file stays as it is.
    auto fatEntry = [](QByteArray b, int sector, quint32 next) {
        for (int i = 0; i < 4; ++i) b[512 + 4 * sector + i] = char((next >> (8 * i)) & 0xFF);
        return b;
    };
    // An entry of 1 for sector 1 makes the chain lead back to itself, and 7 leads beyond the file.
    // At 700 bytes the file ends 188 bytes behind its header. Each damaged form must give an empty
    // list and not a part of the names.
    const struct { const char* what; QByteArray bytes; QStringList names; } cases[] = {
        {"sound", sound, {QStringLiteral("Root Entry"), QStringLiteral("EncryptionInfo"), QStringLiteral("EncryptedPackage")}},
        {"a directory chain that loops", fatEntry(sound, 1, 1), {}},
        {"a directory chain past the end", fatEntry(sound, 1, 7), {}},
        {"cut short", sound.left(700), {}},
        {"a zip", QByteArray("PK\x03\x04", 4) + QByteArray(600, 'x'), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.file(QStringLiteral("c.bin"));
        QFile f(path);
        // Truncate matters because the file is reused and some contents are shorter than the one
        // before, whose tail would otherwise remain.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing flushes the buffered bytes before the functions below open the file by its path.
        f.close();
        EXPECT_EQ(compoundFileNames(path), c.names);
        // The one case with names holds both streams that mark an encrypted workbook, so the two
        // answers agree throughout this table.
        EXPECT_EQ(isEncryptedWorkbook(path), !c.names.isEmpty());
    }
}

// One Chinese text and one number with a fraction, enough to see in the CSV that both encoding and
// value arrived. It builds its own Application, so it can run outside a test.
void writeTwoCells(const QString& path) {
    Application app;
    Workbook* wb = app.Add();
    wb->Sheets(1)->Cells(1, 1).setValue(CellValue::text("甲"));
    wb->Sheets(1)->Cells(1, 2).setValue(2.5);
    wb->SaveAs(path);
}

// Initialised before main, so the writer is handed over under the key "lo" before any test runs.
// The test below asks for its result by the same key, and the two must stay alike. The variable
// itself is not read, hence maybe_unused.
[[maybe_unused]] const bool twoCellsConverted = sheettest::convertToCsvWithOthers(QStringLiteral("lo"), writeTwoCells);

TEST(Xlsx, OpensWithoutRepairInLibreOffice) {
    // Without the program there is nothing to compare, so the test is skipped and not failed.
    if (!zt::test::haveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
    const sheettest::LibreOfficeCsv lo = sheettest::libreOfficeCsvOf(QStringLiteral("lo"));
    // An error of the conversion is shown with its own text, before the comparison would fail on
    // missing lines.
    ASSERT_TRUE(lo.error.isEmpty()) << lo.error.toStdString();
    // Only the start is compared, so line ends or further lines after the two cells make no
    // difference.
    EXPECT_TRUE(lo.lines.join('\n').startsWith(QStringLiteral("甲,2.5")));
}

} // namespace
