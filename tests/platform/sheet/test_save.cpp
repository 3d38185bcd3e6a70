// The workbook writer and the save path: every saved part reads under a strict namespace-aware
// parser, a failed save leaves the model able to save again, values echoed from a file are
// escaped and held to what the format allows, new elements land in schema order, unchanged
// parts are copied as stored (from a file that is still the one read), and the temporary
// file of a save can neither be hijacked nor left to corrupt the target.
#include "fixture.h"

#include "platform/sheet/lookedits.h"
#include "platform/sheet/model.h"
#include "platform/sheet/leftovers.h"
#include "platform/sheet/package.h"
#include "platform/sheet/sheeterror.h"
#include "support/package_check.h"
#include "tests/support/test_env.h"


#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sheet;
using sheettest::Parts;

namespace {

const QByteArray kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// What a strict reader says about a part: empty when it reads cleanly with namespaces on.
QString strictError(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    r.setNamespaceProcessing(true);
    while (!r.atEnd()) r.readNext();
    if (!r.hasError()) return QString();
    return QStringLiteral("%1 (line %2)").arg(r.errorString()).arg(r.lineNumber());
}

// Every XML part of a saved package, strictly parsed; returns the parts read.
int expectStrictPackage(const QString& path) {
    int parts = 0;
    for (const QString& name : sheettest::zipNames(path)) {
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels"))) continue;
        const QByteArray xml = sheettest::readZipEntry(path, name);
        EXPECT_EQ(strictError(xml), QString()) << name.toStdString() << ": " << xml.left(300).toStdString();
        EXPECT_EQ(xml.count("<?xml"), xml.startsWith("<?xml") ? 1 : 0) << name.toStdString();
        ++parts;
    }
    return parts;
}

// The children of the document element of a part, by local name, and their namespaces.
QStringList childNames(const QByteArray& xml) {
    QStringList out;
    QXmlStreamReader r(xml);
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && ++depth == 2) out << r.name().toString();
        if (r.isEndElement()) --depth;
    }
    return out;
}

// The value of attribute `attr` on the first element `element` with attribute r=`ref`
// (or the first such element at all when ref is empty).
QString attributeOf(const QByteArray& xml, const QString& element, const QString& ref, const QString& attr) {
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != element) continue;
        if (!ref.isEmpty() && r.attributes().value(QStringLiteral("r")) != ref) continue;
        return r.attributes().value(attr).toString();
    }
    return QStringLiteral("<missing>");
}

// A package the way openpyxl writes it: the workbook element declares no r: prefix, each
// element that uses it declares it itself.
Parts openpyxlStyle() {
    Parts p;
    p.push_back({"[Content_Types].xml",
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                 "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                 "</Types>"});
    p.push_back({"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId1\" Type=\"" + kRelType + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    p.push_back({"xl/workbook.xml",
                 "<workbook xmlns=\"" + kMainNs + "\"><workbookPr/><workbookProtection/>"
                 "<bookViews><workbookView visibility=\"visible\" minimized=\"0\" showHorizontalScroll=\"1\" showVerticalScroll=\"1\" showSheetTabs=\"1\" tabRatio=\"600\" firstSheet=\"0\" activeTab=\"0\" autoFilterDateGrouping=\"1\"/></bookViews>"
                 "<sheets><sheet xmlns:r=\"" + kRelNs + "\" name=\"Sheet\" sheetId=\"1\" state=\"visible\" r:id=\"rId1\"/></sheets>"
                 "<definedNames/><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>"});
    p.push_back({"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"" + kRelType + "worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/></Relationships>"});
    p.push_back({"xl/worksheets/sheet1.xml",
                 "<worksheet xmlns=\"" + kMainNs + "\"><sheetPr><outlinePr summaryBelow=\"1\" summaryRight=\"1\"/><pageSetUpPr/></sheetPr>"
                 "<dimension ref=\"A1:B1\"/><sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews>"
                 "<sheetFormatPr baseColWidth=\"8\" defaultRowHeight=\"15\"/>"
                 "<sheetData><row r=\"1\"><c r=\"A1\" t=\"n\"><v>1</v></c><c r=\"B1\" t=\"n\"><v>2</v></c></row></sheetData>"
                 "<hyperlinks><hyperlink xmlns:r=\"" + kRelNs + "\" ref=\"B1\" r:id=\"rId1\"/></hyperlinks>"
                 "<pageMargins left=\"0.75\" right=\"0.75\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/></worksheet>"});
    p.push_back({"xl/worksheets/_rels/sheet1.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"" + kRelType + "hyperlink\" Target=\"http://example.com/\" TargetMode=\"External\"/></Relationships>"});
    return p;
}

class Save : public ::testing::Test {
protected:
    zt::test::ScratchDir dir;
    Application app;
    Application reader;     // reads saved files back: app would hand out the book it has open
    QString file(const QString& name) const { return dir.file(name); }
    QString fixture(const QString& name, const Parts& parts) const {
        const QString path = file(name);
        sheettest::writeZip(path, parts);
        return path;
    }
};

// ---- namespaces and declarations ---------------------------------------------------------

TEST_F(Save, PartsOfAnOpenpyxlStyleBookStayNamespaceWellFormedWhateverIsAdded) {
    struct Case { const char* what; void (*edit)(Workbook*); };
    const Case cases[] = {
        {"a value", [](Workbook* wb) { wb->Sheets(1)->RangeA1("C1").setValue(3.0); }},
        {"a new sheet", [](Workbook* wb) { wb->addSheet(QStringLiteral("新表"))->RangeA1("A1").setValue(1.0); }},
        {"a hyperlink", [](Workbook* wb) { Worksheet* ws = wb->Sheets(1); ws->addHyperlink(ws->RangeA1("A1"), "http://example.org/", QString()); }},
        {"a comment", [](Workbook* wb) { wb->Sheets(1)->AddComment(1, 1, QStringLiteral("批注")); }},
        {"a table", [](Workbook* wb) { Worksheet* ws = wb->Sheets(1); ws->addTable(QStringLiteral("表1"), ws->RangeA1("A1:B2")); }},
        {"a local name", [](Workbook* wb) { wb->Sheets(1)->addName(QStringLiteral("区域"), QStringLiteral("=Sheet!$A$1")); }},
    };
    const QString src = fixture("openpyxl.xlsx", openpyxlStyle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workbook* wb = app.Open(src);
        c.edit(wb);
        const QString out = file(QStringLiteral("out.xlsx"));
        wb->SaveAs(out);
        wb->Close();
        EXPECT_GE(expectStrictPackage(out), 6);
        // and again from our own output
        Workbook* back = reader.Open(out);
        back->Sheets(1)->RangeA1("D1").setValue(4.0);
        back->SaveAs(file(QStringLiteral("again.xlsx")));
        back->Close();
        expectStrictPackage(file(QStringLiteral("again.xlsx")));
    }
}

TEST_F(Save, TablePartsCarryOneXmlDeclaration) {
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    ws->RangeA1("A1").setValue(QStringLiteral("日期"));
    ws->RangeA1("B1").setValue(QStringLiteral("金额"));
    ws->addTable(QStringLiteral("凭证"), ws->RangeA1("A1:B3"));
    const QString out = file("table.xlsx");
    wb->SaveAs(out);
    const QByteArray table = sheettest::readZipEntry(out, "xl/tables/table1.xml");
    ASSERT_FALSE(table.isEmpty());
    EXPECT_EQ(table.count("<?xml"), 1);
    EXPECT_EQ(strictError(table), QString());
    expectStrictPackage(out);
}

// A file that gives its string table and styles only the generic type of its .xml default (as
// some writers do) comes back with their own types: strict readers go by the content type.
TEST_F(Save, PartsFoundByRelationshipGetTheirOwnContentType) {
    Parts p = openpyxlStyle();
    for (auto& [name, bytes] : p) {
        if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
            bytes.replace("</Relationships>", "<Relationship Id=\"rId2\" Type=\"" + kRelType + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
                                              "<Relationship Id=\"rId3\" Type=\"" + kRelType + "styles\" Target=\"styles.xml\"/></Relationships>");
        if (name == QLatin1String("xl/worksheets/sheet1.xml"))
            bytes.replace("<c r=\"A1\" t=\"n\"><v>1</v></c>", "<c r=\"A1\" t=\"s\"><v>0</v></c>");
    }
    p.push_back({"xl/sharedStrings.xml", "<sst xmlns=\"" + kMainNs + "\" count=\"1\" uniqueCount=\"1\"><si><t>摘要</t></si></sst>"});
    p.push_back({"xl/styles.xml", "<styleSheet xmlns=\"" + kMainNs + "\"><fonts count=\"1\"><font><sz val=\"11\"/></font></fonts>"
                                  "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                                  "<borders count=\"1\"><border/></borders><cellXfs count=\"1\"><xf/></cellXfs></styleSheet>"});
    Workbook* wb = app.Open(fixture("generic.xlsx", p));
    wb->Sheets(1)->RangeA1("C1").setValue(QStringLiteral("新值"));
    const QString out = file("typed.xlsx");
    wb->SaveAs(out);
    const QByteArray types = sheettest::readZipEntry(out, "[Content_Types].xml");
    EXPECT_TRUE(types.contains("PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\""))
        << types.toStdString();
    EXPECT_TRUE(types.contains("PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\""))
        << types.toStdString();
    Workbook* back = reader.Open(out);
    EXPECT_EQ(back->Sheets(1)->RangeA1("A1").Text(), QStringLiteral("摘要"));
}

// ---- a failed save leaves the model as it was ----------------------------------------------

TEST_F(Save, FailedSaveOfANewBookLeavesTheNextSaveWhole) {
    QDir(dir.path()).mkdir("folder.xlsx");
    Workbook* wb = app.Add();
    wb->Sheets(1)->RangeA1("A1").setValue(7.0);
    EXPECT_THROW(wb->SaveAs(file("folder.xlsx")), SheetError);
    const QString ok = file("ok.xlsx");
    wb->SaveAs(ok);
    expectStrictPackage(ok);
    Workbook* back = reader.Open(ok);
    ASSERT_EQ(back->SheetCount(), 1);
    EXPECT_EQ(back->Sheets(1)->RangeA1("A1").Value().asNumber(), 7.0);
}

TEST_F(Save, FailedSaveAfterAddingASheetLeavesTheNextSaveWhole) {
    QDir(dir.path()).mkdir("folder.xlsx");
    // a file with a style table of its own (ours), and one without any
    {
        Workbook* made = app.Add();
        made->Sheets(1)->RangeA1("A1").setValue(1.0);
        made->SaveAs(file("styled.xlsx"));
        made->Close();
    }
    const QString plain = fixture("plain.xlsx", sheettest::basicWorkbook({"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"}));
    for (const QString& src : {file("styled.xlsx"), plain}) {
        SCOPED_TRACE(src.toStdString());
        Workbook* wb = app.Open(src);
        wb->addSheet(QStringLiteral("新表"))->RangeA1("B2").setValue(5.0);
        wb->Sheets(1)->RangeA1("A2").setNumberFormat(QStringLiteral("0.000"));
        wb->Sheets(1)->RangeA1("A2").setValue(2.5);
        EXPECT_THROW(wb->SaveAs(file("folder.xlsx")), SheetError);
        EXPECT_THROW(wb->SaveAs(file("folder.xlsx")), SheetError);
        wb->Save();
        wb->Close();
        expectStrictPackage(src);
        Workbook* back = reader.Open(src);
        ASSERT_EQ(back->SheetCount(), 2);
        EXPECT_EQ(back->Sheets(QStringLiteral("新表"))->RangeA1("B2").Value().asNumber(), 5.0);
        // the number format the failed save folded into the style table reaches the file
        EXPECT_EQ(back->Sheets(1)->RangeA1("A2").NumberFormat(), QStringLiteral("0.000"));
        back->Close();
    }
}

TEST_F(Save, FailedSaveAfterDeletingASheetLeavesTheNextSaveWhole) {
    const QString src = fixture("src.xlsx", sheettest::basicWorkbook({"<sheetData/>", "<sheetData/>", "<sheetData/>"}));
    QDir(dir.path()).mkdir("folder.xlsx");
    Workbook* wb = app.Open(src);
    wb->deleteSheet(wb->Sheets(2));
    wb->addSheet(QStringLiteral("后加"));
    EXPECT_THROW(wb->SaveAs(file("folder.xlsx")), SheetError);
    wb->Save();
    expectStrictPackage(src);
    Workbook* back = reader.Open(src);
    ASSERT_EQ(back->SheetCount(), 3);
    EXPECT_EQ(back->Sheets(1)->Name(), QStringLiteral("Sheet1"));
    EXPECT_EQ(back->Sheets(2)->Name(), QStringLiteral("Sheet3"));
    EXPECT_NE(back->findSheet(QStringLiteral("后加")), nullptr);
}

// A deleted sheet lets its cells go at once (a book that builds and deletes many sheets would
// otherwise keep them all), while a pointer still held to it stays usable and the next save
// drops its part; formulas that read it show #REF!.
TEST_F(Save, ADeletedSheetLetsItsCellsGoAndTheSaveDropsIt) {
    const QString src = fixture("src.xlsx", sheettest::basicWorkbook({"<sheetData/>", "<sheetData/>", "<sheetData/>"}));
    Workbook* wb = app.Open(src);
    Worksheet* gone = wb->Sheets(2);
    for (int r = 1; r <= 2000; ++r) gone->Cells(r, 1).setValue(double(r));
    wb->Sheets(1)->RangeA1("A1").setFormula(QStringLiteral("=Sheet2!A5+1"));
    wb->Sheets(3)->RangeA1("B2").setValue(7.0);
    EXPECT_DOUBLE_EQ(wb->Sheets(1)->RangeA1("A1").Value().asNumber(), 6);
    EXPECT_GT(gone->cells.memoryBytes(), 2000u * sizeof(sheet::Cell));
    wb->deleteSheet(gone);
    EXPECT_EQ(gone->Name(), QStringLiteral("Sheet2"));
    EXPECT_LT(gone->cells.memoryBytes(), 1024u);
    EXPECT_TRUE(gone->Cells(5, 1).Value().isEmpty());
    EXPECT_TRUE(wb->Sheets(1)->RangeA1("A1").Formula().contains(QStringLiteral("#REF!")));
    wb->Save();
    expectStrictPackage(src);
    Workbook* back = reader.Open(src);
    ASSERT_EQ(back->SheetCount(), 2);
    EXPECT_EQ(back->Sheets(2)->Name(), QStringLiteral("Sheet3"));
    EXPECT_DOUBLE_EQ(back->Sheets(2)->RangeA1("B2").Value().asNumber(), 7);
}

// ---- values echoed from the file ---------------------------------------------------------

TEST_F(Save, EchoedAttributesAreEscapedAndNumbersHeldToTheFormat) {
    // each attribute the reader does not model is written back; the values below are what
    // other programs (or hostile files) put there
    struct Case { const char* what; QByteArray cellAttrs; QByteArray expectName; QString expectValue; };
    const Case cases[] = {
        {"double quote in single quotes", "x='a\"b'", "x", QStringLiteral("a\"b")},
        {"bare ampersand", "x=\"a&b\"", "x", QStringLiteral("a&b")},
        {"entity kept", "x=\"a&amp;b&#20013;\"", "x", QStringLiteral("a&b中")},
        {"less-than", "x='a<b'", "x", QStringLiteral("a<b")},
        {"bad name dropped", "x\"y=\"1\" z=\"2\"", "z", QStringLiteral("2")},
        {"repeated name once", "x=\"1\" x=\"2\"", "x", QStringLiteral("1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray body = "<sheetData><row r=\"1\" ht=\"1e300\" customHeight=\"1\" outlineLevel=\"300\" y='r\"1' x14ac:dyDescent=\"0.25\" zz:q=\"1\">"
                                "<c r=\"A1\" " + c.cellAttrs + "><v>1</v></c>"
                                "<c r=\"B1\"><f ca='1\"'>A1*2</f><v>2</v></c></row></sheetData>";
        Parts parts = sheettest::basicWorkbook({"<cols><col min=\"1\" max=\"1\" width=\"1e300\" customWidth=\"1\" outlineLevel=\"300\"/></cols>" + body});
        for (auto& [name, data] : parts)
            if (name == QLatin1String("xl/worksheets/sheet1.xml"))
                data.replace("xmlns:r=", "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" xmlns:r=");
        const QString src = fixture("echo.xlsx", parts);
        Workbook* wb = app.Open(src);
        Worksheet* ws = wb->Sheets(1);
        ws->RangeA1("C1").setValue(3.0);
        ws->Columns(3).setColumnWidth(12);
        const QString out = file("echo-out.xlsx");
        wb->SaveAs(out);
        wb->Close();
        const QByteArray sheet = sheettest::readZipEntry(out, "xl/worksheets/sheet1.xml");
        ASSERT_EQ(strictError(sheet), QString()) << sheet.toStdString();
        EXPECT_EQ(attributeOf(sheet, "c", "A1", QString::fromLatin1(c.expectName)), c.expectValue);
        EXPECT_EQ(attributeOf(sheet, "row", "1", "y"), QStringLiteral("r\"1"));
        // a declared prefix stays; one declared nowhere is left out rather than written undeclared
        EXPECT_TRUE(sheet.contains("x14ac:dyDescent=\"0.25\""));
        EXPECT_FALSE(sheet.contains("zz:q"));
        EXPECT_EQ(attributeOf(sheet, "f", QString(), "ca"), QStringLiteral("1\""));
        bool ok = false;
        const double ht = attributeOf(sheet, "row", "1", "ht").toDouble(&ok);
        EXPECT_TRUE(ok);
        EXPECT_LE(ht, 409.5);
        const int level = attributeOf(sheet, "row", "1", "outlineLevel").toInt(&ok);
        EXPECT_TRUE(ok);
        EXPECT_GE(level, 0);
        EXPECT_LE(level, 7);
        const double width = attributeOf(sheet, "col", QString(), "width").toDouble(&ok);
        EXPECT_TRUE(ok);
        EXPECT_LE(width, 255);
        EXPECT_LE(attributeOf(sheet, "col", QString(), "outlineLevel").toInt(), 7);
        EXPECT_LE(attributeOf(sheet, "sheetFormatPr", QString(), "outlineLevelRow").toInt(), 7);
        Workbook* back = reader.Open(out);
        EXPECT_EQ(back->Sheets(1)->RangeA1("A1").Value().asNumber(), 1.0);
        back->Close();
    }
}

// Each kind of cell is written in the form readers expect, to the byte: a look, a shared
// text, a truth value, an empty cell with a look, the last cell of the sheet, a number in
// exponent form, an error and a formula.
TEST_F(Save, CellsAreWrittenInTheirExactForm) {
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    ws->RangeA1("A1").setValue(1.5);
    ws->RangeA1("B1").setValue(CellValue::boolean(false));
    ws->RangeA1("C1").setValue(CellValue::boolean(true));
    ws->RangeA1("C1").setNumberFormat(QStringLiteral("0.00"));
    ws->RangeA1("AA2").setNumberFormat(QStringLiteral("0.0%"));
    ws->RangeA1("XFD1048576").setValue(-2.5e-7);
    ws->RangeA1("D3").setValue(CellValue::text(QStringLiteral("甲")));
    ws->RangeA1("E3").setValue(CellValue::error(ErrorCode::NA));
    ws->RangeA1("F3").setFormula(QStringLiteral("=A1*2"));
    const QByteArray look = QByteArray::number(ws->cells.cell(1, 3)->style);
    const QByteArray emptyLook = QByteArray::number(ws->cells.cell(2, 27)->style);
    const QByteArray text = QByteArray::number(ws->cells.cell(3, 4)->str);
    const QString out = file("forms.xlsx");
    wb->SaveAs(out);
    const QByteArray sheet = sheettest::readZipEntry(out, "xl/worksheets/sheet1.xml");
    for (const QByteArray& want : {QByteArray("<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\" t=\"b\"><v>0</v></c>"
                                              "<c r=\"C1\" s=\"" + look + "\" t=\"b\"><v>1</v></c></row>"),
                                   QByteArray("<row r=\"2\"><c r=\"AA2\" s=\"" + emptyLook + "\"/></row>"),
                                   QByteArray("<row r=\"3\"><c r=\"D3\" t=\"s\"><v>" + text + "</v></c>"
                                              "<c r=\"E3\" t=\"e\"><v>#N/A</v></c><c r=\"F3\"><f>A1*2</f><v>3</v></c></row>"),
                                   QByteArray("<row r=\"1048576\"><c r=\"XFD1048576\"><v>-2.5e-07</v></c></row>")})
        EXPECT_TRUE(sheet.contains(want)) << want.toStdString() << "\n" << sheet.toStdString();
    wb->Close(false);
}

// A workbook whose first sheet is a chart sheet, then two worksheets.
Parts chartFirst() {
    Parts p = sheettest::basicWorkbook({"<sheetData/>", "<sheetData/>"});
    for (auto& [name, data] : p) {
        if (name == QLatin1String("xl/workbook.xml")) {
            data.replace("<sheet name=\"Sheet1\"", "<sheet name=\"Chart\" sheetId=\"9\" r:id=\"rId9\"/><sheet name=\"Data\"");
            data.replace("name=\"Sheet2\"", "name=\"Third\"");
        }
        if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
            data.replace("</Relationships>", "<Relationship Id=\"rId9\" Type=\"" + kRelType + "chartsheet\" Target=\"chartsheets/sheet1.xml\"/></Relationships>");
        if (name == QLatin1String("[Content_Types].xml"))
            data.replace("</Types>", "<Override PartName=\"/xl/chartsheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml\"/></Types>");
    }
    p.push_back({"xl/chartsheets/sheet1.xml", "<chartsheet xmlns=\"" + kMainNs + "\"><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews></chartsheet>"});
    return p;
}

TEST_F(Save, ChartSheetsKeepTheirPlaceAndIndexesCountThem) {
    const QString src = fixture("chart.xlsx", chartFirst());
    Workbook* wb = app.Open(src);
    ASSERT_EQ(wb->SheetCount(), 2);
    Worksheet* third = wb->Sheets(QStringLiteral("Third"));
    third->RangeA1("A1").setValue(1.0);
    third->addName(QStringLiteral("本表"), QStringLiteral("=Third!$A$1"));
    third->Activate();
    wb->Save();
    const QByteArray book = sheettest::readZipEntry(src, "xl/workbook.xml");
    ASSERT_EQ(strictError(book), QString());
    QStringList names;
    QXmlStreamReader r(book);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("sheet")) names << r.attributes().value("name").toString();
    }
    EXPECT_EQ(names, QStringList({"Chart", "Data", "Third"}));
    EXPECT_EQ(attributeOf(book, "workbookView", QString(), "activeTab"), QStringLiteral("2"));
    EXPECT_EQ(attributeOf(book, "definedName", QString(), "localSheetId"), QStringLiteral("2"));
    Workbook* back = reader.Open(src);
    EXPECT_EQ(back->ActiveSheet()->Name(), QStringLiteral("Third"));
    ASSERT_NE(back->findName(QStringLiteral("本表"), back->Sheets(QStringLiteral("Third"))), nullptr);
}

// ---- the macro project ------------------------------------------------------------------------

// A workbook as a macro-enabled program leaves it: a VBA project with its signature, a macro
// sheet between the worksheets with the names of its procedures, a ribbon addition with its
// picture, an ActiveX button over the first sheet (drawn in the sheet's legacy drawing beside a
// note, its picture shared with that drawing) and a form button, wrapped for newer readers,
// over the second.
Parts macroWorkbook() {
    const QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const QByteArray ms = "http://schemas.microsoft.com/office/";
    const QByteArray mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
    const QByteArray vml = "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                           "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">";
    Parts p;
    p.push_back({"[Content_Types].xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
                 "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
                 "<Default Extension=\"emf\" ContentType=\"image/x-emf\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
                 "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.ms-excel.sheet.macroEnabled.main+xml\"/>"
                 "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                 "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                 "<Override PartName=\"/xl/macrosheets/sheet1.xml\" ContentType=\"application/vnd.ms-excel.macrosheet+xml\"/>"
                 "<Override PartName=\"/xl/vbaProjectSignature.bin\" ContentType=\"application/vnd.ms-office.vbaProjectSignature\"/>"
                 "<Override PartName=\"/xl/comments1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>"
                 "<Override PartName=\"/xl/activeX/activeX1.xml\" ContentType=\"application/vnd.ms-office.activeX+xml\"/>"
                 "<Override PartName=\"/xl/activeX/activeX1.bin\" ContentType=\"application/vnd.ms-office.activeX\"/>"
                 "<Override PartName=\"/xl/ctrlProps/ctrlProp1.xml\" ContentType=\"application/vnd.ms-excel.controlproperties+xml\"/>"
                 "</Types>"});
    p.push_back({"_rels/.rels", rels +
                 "<Relationship Id=\"rId1\" Type=\"" + kRelType + "officeDocument\" Target=\"xl/workbook.xml\"/>"
                 "<Relationship Id=\"rId2\" Type=\"" + ms + "2007/relationships/ui/extensibility\" Target=\"customUI/customUI14.xml\"/></Relationships>"});
    p.push_back({"customUI/customUI14.xml", "<customUI xmlns=\"http://schemas.microsoft.com/office/2009/07/customui\"><ribbon><tabs><tab id=\"t\" label=\"宏\">"
                 "<group id=\"g\" label=\"宏\"><button id=\"b\" image=\"icon\" onAction=\"RunIt\"/></group></tab></tabs></ribbon></customUI>"});
    p.push_back({"customUI/_rels/customUI14.xml.rels", rels + "<Relationship Id=\"icon\" Type=\"" + kRelType + "image\" Target=\"images/icon.png\"/></Relationships>"});
    p.push_back({"customUI/images/icon.png", "\x89PNG ribbon"});
    p.push_back({"xl/workbook.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">"
                 "<workbookPr codeName=\"ThisWorkbook\"/><bookViews><workbookView activeTab=\"2\"/></bookViews><sheets>"
                 "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"宏 1\" sheetId=\"3\" r:id=\"rId3\"/>"
                 "<sheet name=\"Sheet2\" sheetId=\"2\" r:id=\"rId2\"/></sheets><definedNames>"
                 "<definedName name=\"Auto_Open\">'宏 1'!$A$1</definedName>"
                 "<definedName name=\"计算\" function=\"1\" vbProcedure=\"1\">'宏 1'!$A$3</definedName>"
                 "<definedName name=\"Recorded\" xlm=\"1\">#REF!</definedName>"
                 "<definedName name=\"kept\">Sheet2!$A$1</definedName></definedNames><calcPr calcId=\"191029\"/></workbook>"});
    p.push_back({"xl/_rels/workbook.xml.rels", rels +
                 "<Relationship Id=\"rId1\" Type=\"" + kRelType + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                 "<Relationship Id=\"rId2\" Type=\"" + kRelType + "worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                 "<Relationship Id=\"rId3\" Type=\"" + ms + "2006/relationships/xlMacrosheet\" Target=\"macrosheets/sheet1.xml\"/>"
                 "<Relationship Id=\"rId4\" Type=\"" + ms + "2006/relationships/vbaProject\" Target=\"vbaProject.bin\"/></Relationships>"});
    p.push_back({"xl/vbaProject.bin", QByteArray("\xD0\xCF\x11\xE0 project", 12)});
    p.push_back({"xl/_rels/vbaProject.bin.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + ms +
                 "2006/relationships/vbaProjectSignature\" Target=\"vbaProjectSignature.bin\"/></Relationships>"});
    p.push_back({"xl/vbaProjectSignature.bin", "signature"});
    p.push_back({"xl/macrosheets/sheet1.xml", "<xm:macrosheet xmlns=\"" + kMainNs + "\" xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
                 "<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><f>EXEC(\"calc\")</f><v></v></c></row></sheetData></xm:macrosheet>"});
    p.push_back({"xl/worksheets/sheet1.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\" " + mc + ">"
                 "<sheetPr codeName=\"Sheet1\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>42</v></c></row></sheetData>"
                 "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                 "<legacyDrawing r:id=\"rId2\"/><controls><mc:AlternateContent><mc:Choice Requires=\"x14\">"
                 "<control shapeId=\"1025\" r:id=\"rId3\" name=\"CommandButton1\"><controlPr defaultSize=\"0\" r:id=\"rId4\"><anchor moveWithCells=\"1\">"
                 "<from><xdr:col xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\">2</xdr:col></from></anchor></controlPr></control>"
                 "</mc:Choice><mc:Fallback><control shapeId=\"1025\" r:id=\"rId3\" name=\"CommandButton1\"/></mc:Fallback></mc:AlternateContent></controls></worksheet>"});
    p.push_back({"xl/worksheets/_rels/sheet1.xml.rels", rels +
                 "<Relationship Id=\"rId1\" Type=\"" + kRelType + "comments\" Target=\"../comments1.xml\"/>"
                 "<Relationship Id=\"rId2\" Type=\"" + kRelType + "vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/>"
                 "<Relationship Id=\"rId3\" Type=\"" + kRelType + "control\" Target=\"../activeX/activeX1.xml\"/>"
                 "<Relationship Id=\"rId4\" Type=\"" + kRelType + "image\" Target=\"../media/image1.emf\"/></Relationships>"});
    p.push_back({"xl/comments1.xml", "<comments xmlns=\"" + kMainNs + "\"><authors><author>会计</author></authors><commentList>"
                 "<comment ref=\"A1\" authorId=\"0\"><text><t>留着的批注</t></text></comment></commentList></comments>"});
    p.push_back({"xl/drawings/vmlDrawing1.vml", vml +
                 "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t201\"><v:imagedata o:relid=\"rId1\"/><x:ClientData ObjectType=\"Pict\"/></v:shape>"
                 "<v:shape id=\"_x0000_s1026\" type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\"><x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData></v:shape></xml>"});
    p.push_back({"xl/drawings/_rels/vmlDrawing1.vml.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + kRelType + "image\" Target=\"../media/image1.emf\"/></Relationships>"});
    p.push_back({"xl/media/image1.emf", "emf picture"});
    p.push_back({"xl/activeX/activeX1.xml", "<ax:ocx xmlns:ax=\"http://schemas.microsoft.com/office/2006/activeX\" xmlns:r=\"" + kRelNs +
                 "\" ax:classid=\"{D7053240-CE69-11CD-A777-00DD01143C57}\" ax:persistence=\"persistStorage\" r:id=\"rId1\"/>"});
    p.push_back({"xl/activeX/_rels/activeX1.xml.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + ms +
                 "2006/relationships/activeXControlBinary\" Target=\"activeX1.bin\"/></Relationships>"});
    p.push_back({"xl/activeX/activeX1.bin", "control state"});
    p.push_back({"xl/worksheets/sheet2.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\" " + mc + ">"
                 "<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>"
                 "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/><legacyDrawing r:id=\"rId1\"/>"
                 "<mc:AlternateContent><mc:Choice Requires=\"x14\"><controls><mc:AlternateContent><mc:Choice Requires=\"x14\">"
                 "<control shapeId=\"2049\" r:id=\"rId2\" name=\"Button 1\"><controlPr defaultSize=\"0\" macro=\"[0]!RunIt\"/></control>"
                 "</mc:Choice></mc:AlternateContent></controls></mc:Choice></mc:AlternateContent></worksheet>"});
    p.push_back({"xl/worksheets/_rels/sheet2.xml.rels", rels +
                 "<Relationship Id=\"rId1\" Type=\"" + kRelType + "vmlDrawing\" Target=\"../drawings/vmlDrawing2.vml\"/>"
                 "<Relationship Id=\"rId2\" Type=\"" + kRelType + "ctrlProp\" Target=\"../ctrlProps/ctrlProp1.xml\"/></Relationships>"});
    p.push_back({"xl/drawings/vmlDrawing2.vml", vml + "<v:shape id=\"_x0000_s2049\" type=\"#_x0000_t201\"><x:ClientData ObjectType=\"Button\">"
                 "<x:FmlaMacro>[0]!RunIt</x:FmlaMacro></x:ClientData></v:shape></xml>"});
    p.push_back({"xl/ctrlProps/ctrlProp1.xml", "<formControlPr xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" objectType=\"Button\"/>"});
    return p;
}

// What is left of the macro project in a saved package: its parts, and the content types,
// relationships, sheet entries and names that name it.
QStringList macroRemains(const QString& path) {
    QStringList found;
    const QStringList parts = sheettest::zipNames(path);
    for (const QString& part : parts)
        for (const char* prefix : {"xl/vbaProject", "xl/macrosheets/", "customUI/", "xl/activeX/", "xl/ctrlProps/", "xl/media/"})
            if (part.startsWith(QLatin1String(prefix))) found << part;
    const QByteArray types = sheettest::readZipEntry(path, "[Content_Types].xml");
    for (const char* type : {"vbaProject", "macrosheet", "activeX", "controlproperties"})
        if (types.contains(type)) found << QStringLiteral("content type %1").arg(QLatin1String(type));
    for (const QString& part : parts) {
        if (!part.endsWith(QLatin1String(".rels"))) continue;
        const QByteArray rels = sheettest::readZipEntry(path, part);
        for (const char* type : {"vbaProject", "xlMacrosheet", "ui/extensibility", "/control\"", "ctrlProp", "image"})
            if (rels.contains(type)) found << QStringLiteral("%1 in %2").arg(QLatin1String(type), part);
    }
    const QByteArray book = sheettest::readZipEntry(path, "xl/workbook.xml");
    for (const char* mark : {"宏 1", "Auto_Open", "计算", "Recorded"})
        if (book.contains(mark)) found << QStringLiteral("%1 in the workbook part").arg(QString::fromUtf8(mark));
    for (const char* sheet : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
        const QByteArray xml = sheettest::readZipEntry(path, sheet);
        if (xml.contains("controls") || xml.contains("AlternateContent")) found << QStringLiteral("controls in %1").arg(QLatin1String(sheet));
    }
    return found;
}

// A workbook that leaves its macro project out keeps its worksheets, their cells, the note and
// the names that are not the project's, and nothing of the project: the package is whole, the
// active tab counts the sheets left, and it reads back as saved, as .xlsm and as .xlsx. A save as
// .xlsx alone leaves out what a macro-free file cannot hold, the VBA project with its signature
// and the macro sheets with their names; the ribbon and the controls stay.
TEST_F(Save, AWorkbookLeavesItsMacroProjectOutAndKeepsItsSheets) {
    for (const char* suffix : {"xlsm", "xlsx"}) {
        SCOPED_TRACE(suffix);
        const QString src = fixture(QStringLiteral("宏.xlsm"), macroWorkbook());
        Workbook* wb = app.Open(src);
        ASSERT_EQ(wb->SheetCount(), 2);
        EXPECT_TRUE(wb->dropMacroProject());
        EXPECT_FALSE(wb->Saved());
        EXPECT_FALSE(wb->dropMacroProject()) << "nothing left to leave out";
        const QString out = file(QStringLiteral("新账套.%1").arg(QLatin1String(suffix)));
        wb->SaveAs(out);
        wb->Close();
        EXPECT_EQ(macroRemains(out), QStringList());
        const auto faults = zt::test::sortFaults(zt::test::checkPackage(out));
        EXPECT_EQ(faults.failing, QStringList());
        const QByteArray book = sheettest::readZipEntry(out, "xl/workbook.xml");
        EXPECT_EQ(attributeOf(book, "workbookView", QString(), "activeTab"), QStringLiteral("1")) << book.toStdString();
        Workbook* back = reader.Open(out);
        ASSERT_EQ(back->SheetCount(), 2);
        EXPECT_EQ(back->Sheets(1)->RangeA1("A1").Value(), CellValue::number(42));
        EXPECT_EQ(back->Sheets(2)->RangeA1("A1").Value(), CellValue::number(7));
        ASSERT_EQ(back->Sheets(1)->Comments().size(), 1u);
        EXPECT_EQ(back->Sheets(1)->Comments()[0].text, QStringLiteral("留着的批注"));
        QStringList names;
        for (const DefinedName& n : back->Names()) names << n.name;
        EXPECT_EQ(names, QStringList{QStringLiteral("kept")});
        back->Close();
    }
    // a save as .xlsx, nothing left out before it
    const QString src = fixture(QStringLiteral("宏2.xlsm"), macroWorkbook());
    const QString out = file(QStringLiteral("无宏.xlsx"));
    Workbook* wb = app.Open(src);
    wb->SaveAs(out);
    const QStringList parts = sheettest::zipNames(out);
    for (const char* gone : {"xl/vbaProject.bin", "xl/vbaProjectSignature.bin", "xl/macrosheets/sheet1.xml"})
        EXPECT_FALSE(parts.contains(QLatin1String(gone))) << gone;
    for (const char* kept : {"xl/activeX/activeX1.bin", "customUI/customUI14.xml", "xl/ctrlProps/ctrlProp1.xml"})
        EXPECT_TRUE(parts.contains(QLatin1String(kept))) << kept;
    const QByteArray types = sheettest::readZipEntry(out, "[Content_Types].xml");
    EXPECT_FALSE(types.contains("vbaProject") || types.contains("macrosheet")) << types.toStdString();
    const QByteArray book = sheettest::readZipEntry(out, "xl/workbook.xml");
    EXPECT_FALSE(book.contains("宏 1") || book.contains("Auto_Open") || book.contains("计算")) << book.toStdString();
    EXPECT_EQ(attributeOf(book, "workbookView", QString(), "activeTab"), QStringLiteral("1")) << book.toStdString();
    EXPECT_EQ(zt::test::sortFaults(zt::test::checkPackage(out)).failing, QStringList());
    // the model is the file it was saved as: the names went with the sheets they named
    ASSERT_EQ(wb->Names().size(), 1u);
    EXPECT_EQ(wb->Names()[0].name, QStringLiteral("kept"));
}

// ---- element order -------------------------------------------------------------------------

// The package checker's order faults: children out of schema order, repeated or unknown.
void expectSchemaOrder(const QString& path) {
    QStringList faults;
    for (const zt::test::PackageFault& f : zt::test::checkPackage(path))
        if (f.check == QLatin1String("order")) faults << f.text();
    EXPECT_EQ(faults, QStringList());
}

TEST_F(Save, ElementsTheWriterAddsComeInSchemaOrder) {
    // the file already has a few elements at both ends; the writer adds the rest around them
    const QByteArray body = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row></sheetData>"
                            "<phoneticPr fontId=\"1\"/><printOptions gridLines=\"1\"/><ignoredErrors><ignoredError sqref=\"A1\" numberStoredAsText=\"1\"/></ignoredErrors>"
                            "<extLst><ext uri=\"{00000000-0000-0000-0000-000000000000}\"/></extLst>";
    Parts parts = sheettest::basicWorkbook({body}, QByteArray(), "<fileVersion appName=\"xl\"/>");
    for (auto& [name, data] : parts)
        if (name == QLatin1String("xl/workbook.xml")) data.replace("</workbook>", "<extLst><ext uri=\"{1}\"/></extLst></workbook>");
    const QString src = fixture("order.xlsx", parts);
    Workbook* wb = app.Open(src);
    Worksheet* ws = wb->Sheets(1);
    ws->Columns(2).setColumnWidth(20);
    ws->RangeA1("C3:D4").Merge();
    ws->RangeA1("A1:B5").AutoFilter(1, QStringLiteral("1"));
    ws->addFormatCondition(ws->RangeA1("A1:A5"), QStringLiteral("A1>0"), 0xFF);
    ws->addHyperlink(ws->RangeA1("A2"), QStringLiteral("http://example.org/"), QString());
    ws->PageSetup().setLeftMargin(36);
    ws->PageSetup().setOrientation(xlLandscape);
    ws->PageSetup().setCenterFooter(QStringLiteral("页脚文字"));
    ws->PageSetup().addHPageBreak(3);
    ws->AddComment(2, 2, QStringLiteral("批注"));
    ws->addTable(QStringLiteral("表1"), ws->RangeA1("F1:G3"));
    ws->freezePanes(1, 0);
    ws->RowsRange(2, 3).Group();
    ws->Protect();
    wb->setDate1904(true);
    wb->addName(QStringLiteral("全局"), QStringLiteral("=Sheet1!$A$1"));
    wb->Save();
    expectStrictPackage(src);
    const QStringList sheetChildren = childNames(sheettest::readZipEntry(src, "xl/worksheets/sheet1.xml"));
    for (const char* want : {"cols", "mergeCells", "sheetProtection", "autoFilter", "conditionalFormatting", "hyperlinks",
                             "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "legacyDrawing", "tableParts", "extLst"})
        EXPECT_TRUE(sheetChildren.contains(QLatin1String(want))) << want;
    const QStringList bookChildren = childNames(sheettest::readZipEntry(src, "xl/workbook.xml"));
    for (const char* want : {"fileVersion", "workbookPr", "bookViews", "sheets", "definedNames", "calcPr", "extLst"})
        EXPECT_TRUE(bookChildren.contains(QLatin1String(want))) << want;
    expectSchemaOrder(src);
    Workbook* back = reader.Open(src);
    EXPECT_TRUE(back->Date1904());
    EXPECT_EQ(back->Sheets(1)->PageSetup().CenterFooter(), QStringLiteral("页脚文字"));
}

// ---- relationships ---------------------------------------------------------------------------

// A damaged sheet whose legacy drawing names no relationship, or the hyperlink's: when links
// and comments are written anew in one save, a new relationship must not take the id the
// drawing names, and the drawing's rewrite must not take the link's relationship with it.
TEST_F(Save, LinksKeepTheirTargetsWhenTheDrawingNamesAStaleId) {
    for (const char* drawingId : {"rId4", "rId1", "rId9"}) {
        SCOPED_TRACE(drawingId);
        Parts p = sheettest::basicWorkbook({QByteArray("<sheetData/><hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\"/></hyperlinks>"
                                                       "<legacyDrawing r:id=\"") + drawingId + "\"/>"});
        p.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" + kRelType + "hyperlink\" Target=\"https://example.com/a\" TargetMode=\"External\"/>"
                     "<Relationship Id=\"rId2\" Type=\"" + kRelType + "comments\" Target=\"../comments1.xml\"/>"
                     "<Relationship Id=\"rId3\" Type=\"" + kRelType + "vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/></Relationships>"});
        p.push_back({"xl/comments1.xml", "<comments xmlns=\"" + kMainNs + "\"><authors><author>甲</author></authors><commentList>"
                                         "<comment ref=\"B2\" authorId=\"0\"><text><t>旧</t></text></comment></commentList></comments>"});
        p.push_back({"xl/drawings/vmlDrawing1.vml", "<xml/>"});
        const QString src = fixture(QStringLiteral("links.xlsx"), p);
        Application a;
        Workbook* wb = a.Open(src);
        Worksheet* ws = wb->Sheets(1);
        ws->addHyperlink(ws->RangeA1("C3"), QStringLiteral("https://example.com/b"), QString());
        ws->AddComment(4, 4, QStringLiteral("新"));
        wb->Save();
        expectStrictPackage(src);
        Application again;
        Workbook* back = again.Open(src);
        const auto& links = back->Sheets(1)->Hyperlinks();
        ASSERT_EQ(links.size(), 2u);
        EXPECT_EQ(links[0].address, QStringLiteral("https://example.com/a"));
        EXPECT_EQ(links[1].address, QStringLiteral("https://example.com/b"));
        EXPECT_EQ(back->Sheets(1)->Comments().size(), 2u);
    }
}

// A damaged sheet whose hyperlink names the comments' relationship: a link takes its target
// only from a hyperlink relationship, so it has none, before and after saves that write the
// links anew or keep them, and the comments stay as they were.
TEST_F(Save, ALinkNamingAnotherRelationshipHasNoTarget) {
    for (const bool linksAnew : {false, true}) {
        SCOPED_TRACE(linksAnew ? "links written anew" : "links kept");
        Parts p = sheettest::basicWorkbook({QByteArray("<sheetData/><hyperlinks><hyperlink ref=\"A1\" r:id=\"rId2\" location=\"Sheet1!B2\" display=\"去\"/>"
                                                       "</hyperlinks><legacyDrawing r:id=\"rId3\"/>")});
        p.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId2\" Type=\"" + kRelType + "comments\" Target=\"../comments1.xml\"/>"
                     "<Relationship Id=\"rId3\" Type=\"" + kRelType + "vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/></Relationships>"});
        p.push_back({"xl/comments1.xml", "<comments xmlns=\"" + kMainNs + "\"><authors><author>甲</author></authors><commentList>"
                                         "<comment ref=\"B2\" authorId=\"0\"><text><t>旧</t></text></comment></commentList></comments>"});
        p.push_back({"xl/drawings/vmlDrawing1.vml", "<xml/>"});
        for (auto& [name, data] : p)
            if (name == QLatin1String("[Content_Types].xml"))
                data.replace("</Types>", "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
                                         "<Override PartName=\"/xl/comments1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/></Types>");
        const QString src = fixture(QStringLiteral("stray.xlsx"), p);
        auto check = [](Workbook* wb) {
            const auto& links = wb->Sheets(1)->Hyperlinks();
            ASSERT_FALSE(links.empty());
            EXPECT_TRUE(links[0].address.isEmpty()) << links[0].address.toStdString();
            EXPECT_EQ(links[0].location, QStringLiteral("Sheet1!B2"));
            ASSERT_EQ(wb->Sheets(1)->Comments().size(), 1u);
            EXPECT_EQ(wb->Sheets(1)->Comments()[0].text, QStringLiteral("旧"));
        };
        Application a;
        Workbook* wb = a.Open(src);
        {
            SCOPED_TRACE("as read");
            check(wb);
        }
        Worksheet* ws = wb->Sheets(1);
        if (linksAnew) ws->addHyperlink(ws->RangeA1("C3"), QStringLiteral("https://example.com/b"), QString());
        else ws->Cells(5, 5).setValue(1.0);
        wb->Save();
        expectStrictPackage(src);
        Application again;
        Workbook* back = again.Open(src);
        SCOPED_TRACE("saved");
        check(back);
        if (linksAnew) {
            EXPECT_EQ(back->Sheets(1)->Hyperlinks().back().address, QStringLiteral("https://example.com/b"));
        }
    }
}

// ---- texts -----------------------------------------------------------------------------------

// Characters XML cannot carry go out escaped and must come back as they were, as must text
// that looks like such an escape; in defined names (their names and formulas) and comments.
TEST_F(Save, TextsWithCharactersXmlCannotCarryReadBackAsWritten) {
    const QString texts[] = {QStringLiteral("S!$A$1\u000B"), QStringLiteral("c\u0003d"), QStringLiteral("a\u0002b"),
                             QStringLiteral("x_x0041_y"), QStringLiteral("_x000D_\u0010")};
    const QString src = file(QStringLiteral("texts.xlsx"));
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    int row = 1;
    for (const QString& t : texts) {
        wb->Names().push_back({QStringLiteral("名") + QString::number(row) + t, nullptr, QStringLiteral("'it'\u0007s'!$A$1&\"") + t + u'"', false, {}});
        ws->AddComment(row++, 1, t, t);
    }
    wb->SaveAs(src);
    expectStrictPackage(src);
    Workbook* back = reader.Open(src);
    ASSERT_EQ(back->Names().size(), std::size(texts));
    ASSERT_EQ(back->Sheets(1)->Comments().size(), std::size(texts));
    row = 1;
    for (const QString& t : texts) {
        const DefinedName* n = back->findName(QStringLiteral("名") + QString::number(row) + t);
        ASSERT_TRUE(n) << row;
        EXPECT_EQ(n->refersTo, QStringLiteral("'it'\u0007s'!$A$1&\"") + t + u'"') << row;
        const Comment& c = back->Sheets(1)->Comments()[std::size_t(row - 1)];
        EXPECT_EQ(c.text, t) << row;
        EXPECT_EQ(c.author, t) << row;
        ++row;
    }
}

// ---- what a save copies and what it writes ----------------------------------------------

QByteArray storedEntry(const QString& path, const QString& name) { return sheettest::readZipEntry(path, name, true); }

// A book with a sheet large enough to be left in its file after reading (column A numbers,
// B texts, C numbers over 12,000 rows) and a small one; returns the large sheet's part.
QString saveTwoSheetBook(Application& app, const QString& path) {
    Workbook* wb = app.Add();
    Worksheet* big = wb->Sheets(1);
    big->setName(QStringLiteral("大表"));
    Block b(12000, 3);
    for (int r = 1; r <= 12000; ++r) {
        b(r, 1) = CellValue::number(r);
        b(r, 2) = CellValue::text(QStringLiteral("摘要%1").arg(r % 997));
        b(r, 3) = CellValue::number(r * 1.25);
    }
    big->RangeA1("A1").Resize(12000, 3).setValues(b);
    wb->addSheet(QStringLiteral("小表"))->RangeA1("A1").setValue(1.0);
    wb->SaveAs(path);
    wb->Close();
    QString part;
    for (const QString& n : sheettest::zipNames(path))
        if (n.startsWith(QLatin1String("xl/worksheets/sheet")) && sheettest::readZipEntry(path, n).size() > (1 << 20)) part = n;
    return part;
}

void expectBigSheetWhole(Application& reader, const QString& path) {
    Workbook* back = reader.Open(path);
    ASSERT_NE(back, nullptr);
    Worksheet* big = back->findSheet(QStringLiteral("大表"));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Cells(1, 1).Value().asNumber(), 1.0);
    EXPECT_EQ(big->Cells(11999, 2).Value().asText(), QStringLiteral("摘要%1").arg(11999 % 997));
    EXPECT_EQ(big->Cells(12000, 3).Value().asNumber(), 15000.0);
    EXPECT_EQ(back->findSheet(QStringLiteral("小表"))->Cells(1, 1).Value().asNumber(), 2.0);
    back->Close();
}

TEST_F(Save, UnchangedPartsAreCopiedAsStoredAndEditedSheetsWrittenAnew) {
    const QString src = file("src.xlsx"), out = file("out.xlsx"), again = file("again.xlsx");
    const QString bigPart = saveTwoSheetBook(app, src);
    ASSERT_FALSE(bigPart.isEmpty());
    Workbook* wb = app.Open(src);
    wb->findSheet(QStringLiteral("小表"))->RangeA1("A1").setValue(2.0);
    wb->SaveAs(out);
    EXPECT_EQ(storedEntry(out, bigPart), storedEntry(src, bigPart));
    EXPECT_EQ(storedEntry(out, QStringLiteral("xl/styles.xml")), storedEntry(src, QStringLiteral("xl/styles.xml")));
    expectStrictPackage(out);
    expectBigSheetWhole(reader, out);
    // the file just written is where the next save copies from
    wb->SaveAs(again);
    EXPECT_EQ(storedEntry(again, bigPart), storedEntry(src, bigPart));
    // an edit of the large sheet writes it anew
    wb->findSheet(QStringLiteral("大表"))->Cells(12000, 3).setValue(7.0);
    wb->SaveAs(again);
    EXPECT_NE(storedEntry(again, bigPart), storedEntry(src, bigPart));
    Workbook* back = reader.Open(again);
    EXPECT_EQ(back->findSheet(QStringLiteral("大表"))->Cells(12000, 3).Value().asNumber(), 7.0);
    EXPECT_EQ(back->findSheet(QStringLiteral("大表"))->Cells(11999, 3).Value().asNumber(), 11999 * 1.25);
}

// Formats set over again inside a LookEdits change the sheet only when some look comes out
// different: fills and number formats set to something else and back leave the part as
// stored; a look that stays changed, or a value written meanwhile, writes the sheet anew.
TEST_F(Save, FormatsSetBackAsTheyWereLeaveTheSheetStored) {
    const QString first = file("first.xlsx"), src = file("src.xlsx");
    const QString bigPart = saveTwoSheetBook(app, file("plain.xlsx"));
    ASSERT_FALSE(bigPart.isEmpty());
    {
        Workbook* wb = app.Open(file("plain.xlsx"));
        wb->findSheet(QStringLiteral("大表"))->RangeA1("A1:C12000").Interior().setColor(0x0000FF);
        wb->SaveAs(first);
        wb->Close();
    }
    sheettest::repack(first, src);
    struct Case {
        const char* name;
        std::function<void(Worksheet&)> edit;
        bool rewritten;
        std::int64_t lastFill = 0x0000FF;   // C12000 read back
        double a5 = 5;
    } const cases[] = {
        {"fills and number formats set back", [](Worksheet& ws) {
             const Range all = ws.RangeA1("A1:C12000");
             all.Interior().setColor(0xFF0000);
             all.setNumberFormat(QStringLiteral("0.00"));
             all.Interior().setColor(0x0000FF);
             all.setNumberFormat(QStringLiteral("General"));
         }, false},
        {"nothing set", [](Worksheet&) {}, false},
        {"one cell keeps another fill", [](Worksheet& ws) {
             ws.RangeA1("A1:C12000").Interior().setColor(0xFF0000);
             ws.RangeA1("A1:C11999").Interior().setColor(0x0000FF);
         }, true, 0xFF0000},
        {"a value written between", [](Worksheet& ws) {
             ws.RangeA1("A1:C12000").Interior().setColor(0xFF0000);
             ws.RangeA1("A5").setValue(9.0);
             ws.RangeA1("A1:C12000").Interior().setColor(0x0000FF);
         }, true, 0x0000FF, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = file(QStringLiteral("out%1.xlsx").arg(&c - cases));
        Workbook* wb = app.Open(src);
        Worksheet* big = wb->findSheet(QStringLiteral("大表"));
        {
            LookEdits looks(*big);
            c.edit(*big);
        }
        wb->SaveAs(out);
        wb->Close();
        EXPECT_EQ(storedEntry(out, bigPart) == storedEntry(src, bigPart), !c.rewritten);
        Workbook* back = reader.Open(out);
        Worksheet* read = back->findSheet(QStringLiteral("大表"));
        EXPECT_EQ(read->Cells(1, 1).Interior().Color(), 0x0000FF);
        EXPECT_EQ(read->Cells(12000, 3).Interior().Color(), c.lastFill);
        EXPECT_EQ(read->Cells(5, 1).Value().asNumber(), c.a5);
        back->Close();
    }
}

// A view gone through and left as the file holds it (another cell selected and the first
// again, another tab chosen and the first again) leaves the part as stored; a selection that
// stays moved writes the new view.
TEST_F(Save, AViewLeftAsItWasLeavesTheSheetStored) {
    const QString src = file("src.xlsx"), out = file("out.xlsx"), moved = file("moved.xlsx");
    const QString bigPart = saveTwoSheetBook(app, file("plain.xlsx"));
    ASSERT_FALSE(bigPart.isEmpty());
    sheettest::repack(file("plain.xlsx"), src);
    Workbook* wb = app.Open(src);
    Worksheet* big = wb->findSheet(QStringLiteral("大表"));
    const Range was = big->Selection();
    big->RangeA1("C9000").Select();
    wb->findSheet(QStringLiteral("小表"))->Activate();
    big->Activate();
    was.Select();
    wb->SaveAs(out);
    EXPECT_TRUE(storedEntry(out, bigPart) == storedEntry(src, bigPart));
    big->RangeA1("C9000").Select();
    wb->SaveAs(moved);
    EXPECT_FALSE(storedEntry(moved, bigPart) == storedEntry(src, bigPart));
    Workbook* back = reader.Open(moved);
    EXPECT_EQ(back->findSheet(QStringLiteral("大表"))->ActiveCell().Address(false, false), QStringLiteral("C9000"));
}

// Rows that hold nothing but looks at the end of a sheet, that nothing refers to: deleting
// them would move nothing. Any value, formula, row height, content below, or a reference
// reaching them (a formula, a name, a merge, another table, the selection) says otherwise.
TEST_F(Save, RowsHoldingOnlyLooksAreToldFromRowsADeleteWouldMove) {
    struct Case {
        const char* name;
        std::function<void(Workbook&, Worksheet&)> change;
        bool onlyLooks;
    } const cases[] = {
        {"formatted blank rows", [](Workbook&, Worksheet&) {}, true},
        {"a value", [](Workbook&, Worksheet& ws) { ws.RangeA1("E22").setValue(1.0); }, false},
        {"a formula", [](Workbook&, Worksheet& ws) { ws.RangeA1("E22").setFormula(QStringLiteral("=1")); }, false},
        {"a row height", [](Workbook&, Worksheet& ws) { ws.RangeA1("A23").setRowHeight(30); }, false},
        {"content below", [](Workbook&, Worksheet& ws) { ws.RangeA1("A40").setValue(1.0); }, false},
        {"a formula reading the rows", [](Workbook&, Worksheet& ws) { ws.RangeA1("F1").setFormula(QStringLiteral("=SUM(A1:A22)")); }, false},
        {"a formula above them", [](Workbook&, Worksheet& ws) { ws.RangeA1("F1").setFormula(QStringLiteral("=SUM(A1:A19)")); }, true},
        {"a formula elsewhere", [](Workbook& wb, Worksheet&) {
             wb.addSheet(QStringLiteral("其他"))->RangeA1("A1").setFormula(QStringLiteral("='凭证'!A21"));
         }, false},
        {"a name", [](Workbook& wb, Worksheet&) { wb.addName(QStringLiteral("区"), QStringLiteral("='凭证'!$A$1:$A$24")); }, false},
        {"a merge", [](Workbook&, Worksheet& ws) { ws.RangeA1("B21:C21").Merge(); }, false},
        {"the selection below", [](Workbook&, Worksheet& ws) { ws.RangeA1("A21:B22").Select(); }, false},
        {"one cell selected among them", [](Workbook&, Worksheet& ws) { ws.RangeA1("B22").Select(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        ws->setName(QStringLiteral("凭证"));
        ws->RangeA1("A1:A19").setValue(1.0);
        ws->RangeA1("A20:D24").Interior().setColor(0x00FF00);
        c.change(*wb, *ws);
        EXPECT_EQ(rowsHoldOnlyLooks(*ws, 20, 24), c.onlyLooks);
        wb->Close(false);
    }
}

// A recalculation whose values come out as the file holds them changes no sheet: a report that
// calculates its own page leaves a long column of formulas elsewhere stored as it was, and
// so does a whole-book calculation that finds every value as cached. A sheet whose formula
// values did change is written anew.
TEST_F(Save, CalculationThatChangesNoValueLeavesTheSheetsStored) {
    const QString src = file("src.xlsx");
    {
        Workbook* made = app.Add();
        Worksheet* column = made->Sheets(1);
        column->RangeA1("A1").setValue(1.0);
        for (int r = 2; r <= 60; ++r) column->Cells(r, 1).setFormula(QStringLiteral("=A%1+1").arg(r - 1));
        Worksheet* page = made->addSheet(QStringLiteral("Sheet2"));
        page->RangeA1("A1").setValue(5.0);
        page->RangeA1("B1").setFormula(QStringLiteral("=A1*2"));
        page->RangeA1("C1").setFormula(QStringLiteral("='") + column->Name() + QStringLiteral("'!A60+B1"));
        made->Sheets(1)->Activate();
        made->SaveAs(src);
        made->Close();
    }
    const QString s1 = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString out = file("out.xlsx"), all = file("all.xlsx"), changed = file("changed.xlsx");
    Workbook* wb = app.Open(src);
    app.Calculation = xlCalculationManual;
    Worksheet* p = wb->Sheets(2);
    p->RangeA1("A1").setValue(6.0);
    p->Calculate();
    EXPECT_EQ(p->RangeA1("B1").Value().asNumber(), 12.0);
    EXPECT_EQ(p->RangeA1("C1").Value().asNumber(), 72.0);
    wb->SaveAs(out);
    EXPECT_TRUE(storedEntry(out, s1) == storedEntry(src, s1)) << "a sheet the calculation did not change was rewritten";
    wb->Calculate();
    wb->SaveAs(all);
    EXPECT_TRUE(storedEntry(all, s1) == storedEntry(src, s1)) << "a whole-book calculation finding the cached values rewrote the sheet";
    // a value that changes reaches the column's formulas: that sheet is written anew
    wb->Sheets(1)->RangeA1("A1").setValue(2.0);
    wb->Calculate();
    wb->SaveAs(changed);
    EXPECT_FALSE(storedEntry(changed, s1) == storedEntry(src, s1));
    Workbook* back = reader.Open(changed);
    EXPECT_EQ(back->Sheets(1)->RangeA1("A60").Value().asNumber(), 61.0);
    EXPECT_EQ(back->Sheets(2)->RangeA1("C1").Value().asNumber(), 73.0);
}

// A number cell of another writer whose value is no number is read as its text; the sheet is
// then written anew with it as a text cell, so that the file saved without an edit is one every
// spreadsheet program opens, while the other sheets keep their bytes.
TEST_F(Save, ANumberCellHoldingTextIsSavedAsATextCell) {
    const QByteArray clean = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
    const QString src = fixture("numbers.xlsx", sheettest::basicWorkbook(
        {"<sheetData><row r=\"1\"><c r=\"A1\"><v>abc</v></c><c r=\"B1\"><v>1e400</v></c><c r=\"C1\"><v>2.5</v></c></row></sheetData>", clean}));
    const QString out = file("out.xlsx");
    Workbook* wb = app.Open(src);
    wb->SaveAs(out);
    const QByteArray sheet = sheettest::readZipEntry(out, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains("<c r=\"C1\"><v>2.5</v></c>")) << sheet.toStdString();
    EXPECT_EQ(storedEntry(out, QStringLiteral("xl/worksheets/sheet2.xml")), storedEntry(src, QStringLiteral("xl/worksheets/sheet2.xml")));
    const auto faults = zt::test::sortFaults(zt::test::checkPackage(out));
    EXPECT_EQ(faults.failing, QStringList());
    Workbook* back = reader.Open(out);
    for (const auto& [col, text] : {std::pair{1, "abc"}, std::pair{2, "1e400"}}) {
        EXPECT_EQ(back->Sheets(1)->Cells(1, col).Value2(), CellValue::text(QString::fromLatin1(text))) << text;
        // written as a text cell of the file, not as a number cell holding text
        const QByteArray ref = "r=\"" + columnName(col).toLatin1() + "1\"";
        const qsizetype at = sheet.indexOf(ref);
        ASSERT_GE(at, 0) << text;
        const QByteArray tag = sheet.mid(at, sheet.indexOf('>', at) - at);
        EXPECT_TRUE(tag.contains("t=\"s\"") || tag.contains("t=\"inlineStr\"") || tag.contains("t=\"str\"")) << tag.toStdString();
    }
}

// Changing the active sheet rewrites the sheets whose tab selection changed and no other: a
// command that leaves another sheet active must not make a save write a large untouched sheet.
TEST_F(Save, ActivatingASheetRewritesOnlyTheSheetsWhoseSelectionChanged) {
    const QByteArray selected = "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>";
    const QByteArray plain = "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
    const QByteArray data = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
    const QString src = fixture("three.xlsx", sheettest::basicWorkbook({selected + data, plain + data, plain + data},
                                                                      QByteArray(), "<bookViews><workbookView activeTab=\"0\"/></bookViews>"));
    const QString out = file("out.xlsx"), again = file("again.xlsx");
    const QString s1 = QStringLiteral("xl/worksheets/sheet1.xml"), s2 = QStringLiteral("xl/worksheets/sheet2.xml");
    Workbook* wb = app.Open(src);
    wb->Sheets(3)->Activate();
    wb->Sheets(3)->RangeA1("B1").setValue(2.0);
    wb->SaveAs(out);
    EXPECT_TRUE(storedEntry(out, s2) == storedEntry(src, s2)) << "a sheet neither selected nor edited was rewritten";
    EXPECT_FALSE(storedEntry(out, s1) == storedEntry(src, s1)) << "the sheet that lost the selection kept its bytes";
    expectStrictPackage(out);
    // back and forth between saves is no change for the sheet that was neither
    wb->Sheets(1)->Activate();
    wb->Sheets(3)->Activate();
    wb->SaveAs(again);
    EXPECT_TRUE(storedEntry(again, s2) == storedEntry(src, s2)) << "a sheet neither selected nor edited was rewritten";
    EXPECT_TRUE(storedEntry(again, s1) == storedEntry(out, s1)) << "a sheet selected and unselected again was rewritten";
    Workbook* back = reader.Open(again);
    EXPECT_EQ(back->ActiveSheet(), back->Sheets(3));
    for (int i = 1; i <= 3; ++i) {
        const QByteArray xml = sheettest::readZipEntry(again, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i));
        EXPECT_EQ(xml.contains("tabSelected"), i == 3) << i;
        EXPECT_EQ(back->Sheets(i)->RangeA1("A1").Value().asNumber(), 1.0) << i;
    }
}

// The file a large sheet was left in may change under the open book: the save then writes
// the sheet from the model, never someone else's bytes, and never fails for it.
TEST_F(Save, ALargeSheetIsWrittenFromTheModelWhenItsFileChangedAfterOpening) {
    struct Case { const char* what; void (*change)(const QString& src, const QString& other); bool saveInPlace; };
    const Case cases[] = {
        {"replaced by another book", [](const QString& src, const QString& other) {
             QFile::remove(src);
             QFile::copy(other, src);
         }, false},
        {"removed", [](const QString& src, const QString&) { QFile::remove(src); }, false},
        {"rewritten in place", [](const QString& src, const QString& other) {
             QFile in(other), to(src);
             ASSERT_TRUE(in.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly | QIODevice::Truncate));
             to.write(in.readAll());
         }, false},
        {"unchanged, saved over itself twice", [](const QString&, const QString&) {}, true},
    };
    const QString other = file("other.xlsx");
    {
        Workbook* o = app.Add();
        o->Sheets(1)->setName(QStringLiteral("大表"));
        o->Sheets(1)->RangeA1("A1").setValue(QStringLiteral("别的文件"));
        o->SaveAs(other);
        o->Close();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString src = file("src.xlsx"), out = file("out.xlsx");
        saveTwoSheetBook(app, src);
        Workbook* wb = app.Open(src);
        c.change(src, other);
        wb->findSheet(QStringLiteral("小表"))->RangeA1("A1").setValue(2.0);
        const QString target = c.saveInPlace ? src : out;
        wb->SaveAs(target);
        if (c.saveInPlace) wb->Save();
        wb->Close();
        expectStrictPackage(target);
        expectBigSheetWhole(reader, target);
    }
}

// ---- the temporary file --------------------------------------------------------------------

QStringList temporaries(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden | QDir::System);
}

TEST_F(Save, APlantedLinkAtTheOldTemporaryNameIsNotWrittenThrough) {
    const QString victim = file("victim.txt");
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep me");
    }
    const QString target = file("ok.xlsx");
    ASSERT_TRUE(QFile::link(victim, file(QStringLiteral(".~ok.xlsx.%1.tmp").arg(::getpid()))));
    Workbook* wb = app.Add();
    wb->SaveAs(target);
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("keep me"));
    EXPECT_NE(reader.Open(target), nullptr);
}

TEST_F(Save, TheSavedFileKeepsItsModeAndALinkKeepsPointingAtIt) {
    const QString real = file("real.xlsx"), link = file("link.xlsx");
    Workbook* wb = app.Add();
    wb->SaveAs(real);
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(real, link));
    wb->Sheets(1)->RangeA1("A1").setValue(42.0);
    wb->SaveAs(link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    Workbook* back = reader.Open(real);
    EXPECT_EQ(back->Sheets(1)->RangeA1("A1").Value().asNumber(), 42.0);
    EXPECT_TRUE(temporaries(dir.path()).isEmpty()) << temporaries(dir.path()).join(' ').toStdString();
}

TEST_F(Save, StaleTemporariesOfDeadSavesGoAndNothingElse) {
    const QString target = file("ok.xlsx");
    const pid_t dead = sheettest::deadPid();
    ASSERT_GT(dead, 0);
    auto touch = [&](const QString& name) {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return name;
    };
    const QString stale = touch(QStringLiteral(".~ok.xlsx.%1.abcdefghijkl.tmp").arg(dead));
    const QString living = touch(QStringLiteral(".~ok.xlsx.1.abcdefghijkl.tmp"));              // pid 1 is always there
    const QString otherFile = touch(QStringLiteral(".~other.xlsx.%1.abcdefghijkl.tmp").arg(dead));
    const QString notOurs = touch(QStringLiteral(".~ok.xlsx.%1.tmp.keep").arg(dead));
    Workbook* wb = app.Add();
    wb->SaveAs(target);
    EXPECT_FALSE(QFile::exists(file(stale)));
    EXPECT_TRUE(QFile::exists(file(living)));
    EXPECT_TRUE(QFile::exists(file(otherFile)));
    EXPECT_TRUE(QFile::exists(file(notOurs)));
}

// A temporary of a killed save whose process number has since gone to a newer process (here
// the first process, which outlived the old file) is stale too: removed by the next save.
TEST_F(Save, StaleTemporariesOfAReusedProcessNumberGo) {
    const QString target = file("ok.xlsx");
    const QString old = file(QStringLiteral(".~ok.xlsx.1.abcdefghijkl.tmp"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    }
    Workbook* wb = app.Add();
    wb->SaveAs(target);
    EXPECT_FALSE(QFile::exists(old));
}

// At the start of a program, the temporaries saves killed half way left (any file's, beside
// it) go, when they were last written before the program started and their process is gone;
// a temporary written since, one of a living saver, a link and names that are not ours stay.
TEST_F(Save, LeftoversOlderThanTheProgramGoAtItsStart) {
    const pid_t dead = sheettest::deadPid();
    ASSERT_GT(dead, 0);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    auto touch = [&](const QString& name, qint64 mtime) {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        EXPECT_TRUE(f.flush());
        EXPECT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(mtime), QFileDevice::FileModificationTime));
        return name;
    };
    const QStringList gone{touch(QStringLiteral(".~账套.xlsx.%1.abcdefghijkl.tmp").arg(dead), now - 60),
                           touch(QStringLiteral(".~other.xlsm.%1.0123456789ab.tmp").arg(dead), now - 3600)};
    const QStringList kept{touch(QStringLiteral(".~账套.xlsx.%1.bcdefghijklm.tmp").arg(dead), now + 3600),   // since the start
                           touch(QStringLiteral(".~账套.xlsx.%1.cdefghijklmn.tmp").arg(::getpid()), now - 1),   // a living saver's
                           touch(QStringLiteral(".~账套.xlsx.%1.tmp").arg(dead), now - 60),
                           touch(QStringLiteral(".~lock.账套.xlsx#"), now - 60),
                           touch(QStringLiteral("账套.xlsx.%1.abcdefghijkl.tmp").arg(dead), now - 60)};
    const QString link = QStringLiteral(".~账套.xlsx.%1.defghijklmno.tmp").arg(dead);
    ASSERT_TRUE(QFile::link(file(kept[0]), file(link)));
    // the program starts after the files were written
    ::sleep(2);
    const pid_t program = ::fork();
    if (program == 0) {
        sheet::removeLeftoversBeside({file(QStringLiteral("账套.xlsx")), QStringLiteral("2025")});
        ::_exit(0);
    }
    ASSERT_GT(program, 0);
    int status = 0;
    ::waitpid(program, &status, 0);
    for (const QString& n : gone) EXPECT_FALSE(QFile::exists(file(n))) << n.toStdString();
    for (const QString& n : kept + QStringList{link}) EXPECT_TRUE(QFileInfo(file(n)).isFile() || QFileInfo(file(n)).isSymLink()) << n.toStdString();
}

TEST_F(Save, KillingASaveHalfWayLeavesTheTargetWhole) {
    const QString target = file("big.xlsx");
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    for (int r = 1; r <= 20000; ++r)
        for (int c = 1; c <= 10; ++c) ws->Cells(r, c).setValue(double(r * 100 + c));
    ws->RangeA1("A1").setValue(QStringLiteral("第一版"));
    wb->SaveAs(target);
    ws->RangeA1("A1").setValue(QStringLiteral("第二版"));
    const pid_t child = ::fork();
    if (child == 0) {
        try { for (;;) wb->Save(); } catch (...) {}
        ::_exit(1);
    }
    ASSERT_GT(child, 0);            // never signal a pid of -1: that reaches every process
    // wait for a temporary to appear, then kill the saver where it stands
    bool seen = false;
    for (int i = 0; i < 5000 && !seen; ++i) {
        seen = !temporaries(dir.path()).isEmpty();
        if (!seen) ::usleep(1000);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(seen);
    Workbook* back = reader.Open(target);
    const QString a1 = back->Sheets(1)->RangeA1("A1").Value().asText();
    EXPECT_TRUE(a1 == QStringLiteral("第一版") || a1 == QStringLiteral("第二版")) << a1.toStdString();
    EXPECT_EQ(back->Sheets(1)->Cells(20000, 10).Value().asNumber(), 2000010.0);
    back->Close();
    // the next save clears what the killed one left
    wb->Save();
    EXPECT_TRUE(temporaries(dir.path()).isEmpty()) << temporaries(dir.path()).join(' ').toStdString();
}

// ---- files that cannot be written ------------------------------------------------------------

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A save over a file, or into a folder, whose permissions keep it read-only writes nothing,
// whoever runs it (the tests run as the superuser, whom the system would let write): the file
// keeps its bytes and mode, nothing is left beside it, and nothing runs for the save (an account
// set's backup among it). The message names the file and says nothing was written.
TEST_F(Save, AReadOnlyFileOrFolderIsNeverWrittenOver) {
    struct Case { const char* what; bool exists; mode_t file, folder; bool link, own; const char* says; };
    const Case cases[] = {
        {"its own file made read-only", true, 0444, 0755, false, true, "是只读文件"},
        {"another read-only file", true, 0444, 0755, false, false, "是只读文件"},
        {"a link to a read-only file", true, 0444, 0755, true, false, "是只读文件"},
        {"a writable file in a read-only folder", true, 0644, 0555, false, false, "不能写入"},
        {"a new file in a read-only folder", false, 0, 0555, false, false, "不能写入"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString folder = file(QStringLiteral("f%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/账套.xlsx");
        Workbook* book = app.Add();
        if (c.exists) {
            // the book's own file, or one another book wrote
            Workbook* maker = c.own ? book : app.Add();
            maker->Sheets(1)->RangeA1("A1").setValue(QStringLiteral("原来的"));
            maker->SaveAs(target);
            if (maker != book) maker->Close();
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.file), 0);
        }
        QString saveTo = target;
        if (c.link) {
            saveTo = file(QStringLiteral("link%1.xlsx").arg(n));
            ASSERT_TRUE(QFile::link(target, saveTo));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
        const QByteArray before = bytesOf(target);
        book->Sheets(1)->RangeA1("A1").setValue(QStringLiteral("改过的"));
        bool ran = false;
        app.onBeforeSave = [&](Workbook&, const QString&) { ran = true; };
        try {
            if (c.own) book->Save();
            else book->SaveAs(saveTo);
            ADD_FAILURE() << c.what << ": saved";
        } catch (const ReadOnlyFileError& e) {
            EXPECT_TRUE(e.message().contains(QFileInfo(saveTo).fileName())) << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("没有写入任何内容"))) << c.what << ": " << e.message().toStdString();
        }
        app.onBeforeSave = nullptr;
        EXPECT_FALSE(ran) << c.what;
        EXPECT_EQ(QFileInfo::exists(target), c.exists) << c.what;
        if (c.exists) {
            EXPECT_EQ(bytesOf(target), before) << c.what;
            EXPECT_EQ(modeOf(target), c.file) << c.what;
        }
        EXPECT_TRUE(temporaries(folder).isEmpty()) << c.what << ": " << temporaries(folder).join(' ').toStdString();
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
}

// A folder made read-only while a book is saved into it (after its temporary was written):
// the save fails, nothing takes the name, and the temporary the folder keeps is emptied and
// named in the message; the next save of that file, once the folder can be written, removes it.
TEST_F(Save, ATemporaryTheFolderKeepsIsEmptiedAndNamed) {
    zt::test::ScratchDir own;
    const QString folder = zt::test::unprivilegedFolder(own, QStringLiteral("账套"));
    ASSERT_FALSE(folder.isEmpty());
    const QString target = folder + QStringLiteral("/新.xlsx");
    Workbook* book = app.Add();
    book->Sheets(1)->RangeA1("A1").setValue(QStringLiteral("内容"));
    const std::optional<QByteArray> said = zt::test::asUnprivileged([&] {
        saveWrittenHook() = [&](const QString&) { ::chmod(QFile::encodeName(folder).constData(), 0555); };
        try {
            book->SaveAs(target);
            return QByteArray("saved");
        } catch (const SheetError& e) {
            return e.message().toUtf8();
        }
    });
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    if (!said) GTEST_SKIP() << "no user the folder's permissions bind";
    const QString message = QString::fromUtf8(*said);
    const QStringList kept = temporaries(folder);
    ASSERT_EQ(kept.size(), 1) << message.toStdString();
    EXPECT_EQ(QFileInfo(folder + QLatin1Char('/') + kept[0]).size(), 0);
    for (const QString& w : {QStringLiteral("没有写出这个文件"), kept[0], QStringLiteral("未能删除")})
        EXPECT_TRUE(message.contains(w)) << w.toStdString() << " in " << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    // saved again by the same user
    EXPECT_EQ(zt::test::asUnprivileged([&] {
                  saveWrittenHook() = nullptr;
                  book->SaveAs(target);
                  return QByteArray("saved");
              }),
              QByteArray("saved"));
    EXPECT_TRUE(temporaries(folder).isEmpty()) << temporaries(folder).join(' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
}

// A book of `cells` texts that do not compress: a package of about 60 bytes a cell.
void fillWithNoise(Worksheet& ws, int cells) {
    quint32 x = 7;
    for (int i = 0; i < cells; ++i) {
        QString text(100, Qt::Uninitialized);
        for (QChar& ch : text) { x = x * 1103515245u + 12345u; ch = QChar(u'a' + char16_t((x >> 16) % 26)); }
        ws.Cells(i / 10 + 1, i % 10 + 1).setValue(text);
    }
}

// A save the disk cannot take says that the disk is full, and what it left: the file it was to
// replace as it was, or no file at all (never that an earlier file is untouched when there was
// none); nothing half-written stays beside it.
TEST_F(Save, ASaveOntoAFullDiskSaysSoAndWhatItLeft) {
    const QString disk = file(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const std::optional<QByteArray> said = zt::test::onSmallDisk(disk, 128, [&] {
        Application own;
        Workbook* small = own.Add();
        small->Sheets(1)->RangeA1("A1").setValue(QStringLiteral("第一版"));
        small->SaveAs(disk + QStringLiteral("/old.xlsx"));
        const QByteArray before = bytesOf(disk + QStringLiteral("/old.xlsx"));
        Workbook* big = own.Add();
        fillWithNoise(*big->Sheets(1), 4000);
        QByteArray out;
        for (const char* name : {"old.xlsx", "new.xlsx"}) {
            try {
                big->SaveAs(disk + '/' + QString::fromLatin1(name));
                out += "saved\n";
            } catch (const SheetError& e) {
                out += e.message().toUtf8() + '\n';
            }
        }
        out += bytesOf(disk + QStringLiteral("/old.xlsx")) == before ? "old kept\n" : "old changed\n";
        out += QFileInfo::exists(disk + QStringLiteral("/new.xlsx")) ? "new there\n" : "no new\n";
        out += temporaries(disk).isEmpty() ? "clean" : "left: " + temporaries(disk).join(' ').toUtf8();
        return out;
    });
    if (!said) GTEST_SKIP() << "this system gives the test no disk of its own";
    const QStringList lines = QString::fromUtf8(*said).split('\n');
    ASSERT_EQ(lines.size(), 5) << said->toStdString();
    struct Expected { const char* name; const char* left; };
    const Expected expected[] = {{"old.xlsx", "原文件未被改动"}, {"new.xlsx", "没有写出这个文件"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(lines[i].contains(QStringLiteral("磁盘空间已满"))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains(QString::fromUtf8(expected[i].name))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains(QString::fromUtf8(expected[i].left))) << lines[i].toStdString();
    }
    EXPECT_FALSE(lines[1].contains(QStringLiteral("原文件"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("old kept"));
    EXPECT_EQ(lines[3], QStringLiteral("no new"));
    EXPECT_EQ(lines[4], QStringLiteral("clean"));
}

} // namespace
