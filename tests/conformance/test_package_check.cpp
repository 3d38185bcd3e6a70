// The package checker finds each kind of fault it is there for, and passes a valid package
// with the forms a valid package may take (absolute and "../" targets, external links,
// repeated elements the schema allows, elements of other vocabularies).
#include "support/package_check.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <functional>
#include <zip.h>

namespace {

using Package = QMap<QString, QByteArray>;

// An XML declaration is allowed only at the very start of a document. xml() puts it there once, so
// prepending kDecl again to a finished part is enough to make that part malformed.
const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Has no trailing slash, because it serves two ends: as it stands it is the namespace bound to the
// prefix r, and with '/' added it is the front of each relationship Type. The spoiling cases spell
// it out in full, so a change here must be made there too.
const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The body is turned into UTF-8 because that is the encoding the declaration names.
QByteArray xml(const QString& body) { return QByteArray(kDecl) + body.toUtf8(); }

// Builds the package anew on each call, so a case can spoil its copy without touching the next
// one's. The parts depend on each other (ids, counts, indexes, targets), and the cases search for
// exact pieces of this text, so a change to an attribute or its order must be followed in the
// edit() calls.
Package validPackage() {
    const QString ct = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.");
    const QString relType = QString::fromLatin1(kRel) + '/';
    Package p;
    // The extension is given as "XML" while the parts end in ".xml", so a valid package also shows
    // that extensions are compared without regard to case. Each .xml part below, apart from this
    // one, has its own Override; the .rels parts rely on the Default.
    p[QStringLiteral("[Content_Types].xml")] = xml(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"XML\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ct + "sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + ct + "worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + ct + "styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + ct + "sharedStrings+xml\"/>"
        "<Override PartName=\"/xl/tables/table1.xml\" ContentType=\"" + ct + "table+xml\"/>"
        "</Types>");
    p[QStringLiteral("_rels/.rels")] = xml(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + relType + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // A relative target starts from the folder of the part that owns the relationships, so
    // "styles.xml" means xl/styles.xml. rId3 starts with '/' and counts from the package root.
    // rId4 is external and names no part, so it must not be looked up in the zip.
    p[QStringLiteral("xl/_rels/workbook.xml.rels")] = xml(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + relType + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"" + relType + "styles\" Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"" + relType + "sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"" + relType + "hyperlink\" Target=\"http://example.invalid/x\" TargetMode=\"External\"/>"
        "</Relationships>");
    p[QStringLiteral("xl/workbook.xml")] = xml(
        QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView/></bookViews>"
                       "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                       "<definedNames><definedName name=\"x\">S!$A$1</definedName></definedNames><calcPr/></workbook>")
            .arg(kMain, kRel));
    // The indexes sit at the last valid value: style 1 of the two cellXfs, and shared string 1 of
    // the two items. Cell A1 has t="s", so its value is an index; B1 has no t, so its 2 is a plain
    // number and no fault, although there is no shared string 2. The repeated
    // conditionalFormatting and the element of another namespace must both pass.
    p[QStringLiteral("xl/worksheets/sheet1.xml")] = xml(
        QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                       "<dimension ref=\"A1:B1\"/><cols><col min=\"1\" max=\"1\" style=\"1\"/></cols>"
                       "<sheetData><row r=\"1\" s=\"1\" customFormat=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row></sheetData>"
                       "<conditionalFormatting sqref=\"A1\"/><conditionalFormatting sqref=\"B1\"/><mc:AlternateContent/>"
                       "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                       "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts></worksheet>")
            .arg(kMain, kRel));
    // Counted from xl/worksheets, "../tables/table1.xml" comes to xl/tables/table1.xml. With two
    // more "../" steps it would climb out of the package, which one case below uses.
    p[QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels")] = xml(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + relType + "table\" Target=\"../tables/table1.xml\"/></Relationships>");
    p[QStringLiteral("xl/tables/table1.xml")] = xml(
        QStringLiteral("<table xmlns=\"%1\" id=\"1\" name=\"T\" displayName=\"T\" ref=\"A1:B1\"><tableColumns count=\"2\">"
                       "<tableColumn id=\"1\" name=\"a\"/><tableColumn id=\"2\" name=\"b\"/></tableColumns></table>").arg(kMain));
    p[QStringLiteral("xl/styles.xml")] = xml(
        QStringLiteral("<styleSheet xmlns=\"%1\"><fonts count=\"1\"><font/></fonts><fills count=\"1\"><fill/></fills>"
                       "<borders count=\"1\"><border/></borders><cellXfs count=\"2\"><xf/><xf/></cellXfs></styleSheet>").arg(kMain));
    // One item is plain text and the other is a rich text run. Each si is one entry whatever it
    // holds, so the valid indexes are 0 and 1.
    p[QStringLiteral("xl/sharedStrings.xml")] = xml(
        QStringLiteral("<sst xmlns=\"%1\" count=\"2\" uniqueCount=\"2\"><si><t>a</t></si><si><r><t>b</t></r></si></sst>").arg(kMain));
    return p;
}

// Writes each entry of the map as one file of the zip, replacing a file already at the path. The
// map must stay unchanged until the function returns, since libzip is handed pointers into its
// byte arrays.
bool writeZip(const QString& path, const Package& p) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
        // The last argument, 0, leaves the bytes in the caller's ownership, so libzip neither
        // copies nor frees them; they are read when the archive is closed.
        zip_source_t* s = zip_source_buffer(z, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        if (zip_file_add(z, it.key().toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
            // A source passes to the archive only when adding it succeeds. After a failure it must
            // be freed here, and the archive discarded without writing.
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    // The data is written at this point and not before, so only this result tells whether the file
    // was made.
    return zip_close(z) == 0;
}

// A zip that cannot be written is returned as a fault of the check "test". No case asks for that
// name, so the failure shows up in each test instead of passing for a clean package. The scratch
// folder lives until the check has read the file.
QList<zt::test::PackageFault> check(const Package& p) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("book.xlsx"));
    if (!writeZip(path, p)) return {{QStringLiteral("test"), QString(), QStringLiteral("cannot write the zip")}};
    return zt::test::checkPackage(path);
}

QString joined(const QList<zt::test::PackageFault>& faults) {
    QStringList t;
    for (const auto& f : faults) t << f.text();
    return t.join('\n');
}

// Replaces every occurrence of the text. The assertion catches a piece of text that no longer
// matches validPackage(), which would otherwise leave the package unspoiled. It also catches a
// wrong part name, since the lookup then creates an empty part. A failed assertion leaves only
// this function; the calling case goes on, already marked as failed.
void edit(Package& p, const char* part, const char* from, const char* to) {
    QByteArray& data = p[QString::fromUtf8(part)];
    ASSERT_TRUE(data.contains(from)) << part << " lacks " << from;
    data.replace(from, to);
}

// The counterpart of FindsEachFault, which accepts further faults beside the wanted one: without
// this test, a checker that complained about everything would pass.
TEST(PackageCheck, ValidPackagePasses) {
    const auto faults = check(validPackage());
    EXPECT_TRUE(faults.isEmpty()) << joined(faults).toStdString();
}

TEST(PackageCheck, FindsEachFault) {
    struct Case {
        const char* what;
        std::function<void(Package&)> spoil;
        // These three must all match within one reported fault. The detail is only a piece of the
        // text, and an empty one matches any detail, which the XML cases use because the parser
        // words those messages.
        const char* check;
        const char* part;
        const char* detail;
    };
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    // One spoiling may cause several faults. In the wrong content type case the new text gives
    // sharedStrings.xml the plain XML type under a name in other letter case, and what is left of
    // the old tag becomes an Override for /xl/x.xml, a part that does not exist; only the first
    // fault is asked for.
    const Case cases[] = {
        {"element prefix not declared", [](Package& p) { edit(p, "xl/workbook.xml", " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"", ""); },
         "xml", "xl/workbook.xml", ""},
        {"attribute prefix not declared (sheet declares only the main namespace)",
         [](Package& p) { edit(p, "xl/worksheets/sheet1.xml", " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"", ""); },
         "xml", "xl/worksheets/sheet1.xml", ""},
        {"second XML declaration", [](Package& p) { p["xl/tables/table1.xml"].prepend(kDecl); }, "xml", "xl/tables/table1.xml", ""},
        {"mismatched end tag", [](Package& p) { edit(p, "xl/worksheets/sheet1.xml", "</sheetData>", "</sheetdata>"); },
         "xml", "xl/worksheets/sheet1.xml", ""},
        {"bad XML in a relationship part", [](Package& p) { edit(p, "_rels/.rels", "</Relationships>", ""); }, "xml", "_rels/.rels", ""},
        {"part without a content type", [](Package& p) { p["xl/media/image1.png"] = "png"; }, "content-types", "xl/media/image1.png", "no content type"},
        {"override listed twice", [](Package& p) {
             // Differs from the existing /xl/styles.xml only in the capital S, so it is a
             // repetition only if part names are compared without regard to case.
             edit(p, "[Content_Types].xml", "</Types>", "<Override PartName=\"/xl/Styles.xml\" ContentType=\"application/xml\"/></Types>"); },
         "content-types", "[Content_Types].xml", "listed twice"},
        {"extension listed twice", [](Package& p) {
             edit(p, "[Content_Types].xml", "</Types>", "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"); },
         "content-types", "[Content_Types].xml", "listed twice"},
        {"override for a missing part", [](Package& p) {
             edit(p, "[Content_Types].xml", "</Types>", "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/xml\"/></Types>"); },
         "content-types", "[Content_Types].xml", "missing part /xl/calcChain.xml"},
        {"part of the wrong content type", [](Package& p) { edit(p, "[Content_Types].xml", "<Override PartName=\"/xl/sharedStrings.xml\"", "<Override PartName=\"/xl/sharedstrings.xml\" ContentType=\"application/xml\"/><Override PartName=\"/xl/x.xml\""); },
         "content-types", "xl/sharedStrings.xml", "not application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"},
        {"workbook content type not that of its extension", [](Package& p) { edit(p, "[Content_Types].xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", "application/vnd.ms-excel.sheet.macroEnabled.main+xml"); },
         "content-types", "xl/workbook.xml", "macroEnabled.main+xml\", not"},
        {"relationship to a missing part", [](Package& p) { edit(p, "xl/worksheets/_rels/sheet1.xml.rels", "table1.xml", "table2.xml"); },
         "rels", "xl/worksheets/_rels/sheet1.xml.rels", "missing part"},
        {"target above the package root", [](Package& p) { edit(p, "xl/worksheets/_rels/sheet1.xml.rels", "../tables", "../../../tables"); },
         "rels", "xl/worksheets/_rels/sheet1.xml.rels", "missing part"},
        {"an element naming a relationship its part lacks (one table named twice, its relationship dropped)",
         [](Package& p) {
             edit(p, "xl/worksheets/sheet1.xml", "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>",
                  "<tableParts count=\"2\"><tablePart r:id=\"rId1\"/><tablePart r:id=\"rId1\"/></tableParts>");
             // With the relationship part gone, both r:id="rId1" in the worksheet point to
             // nothing. The fault belongs to the worksheet that uses the id, not to the removed
             // part.
             p.remove(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"));
         },
         "rels", "xl/worksheets/sheet1.xml", "r:id=\"rId1\"> names no relationship"},
        {"relationship id used twice", [](Package& p) { edit(p, "xl/_rels/workbook.xml.rels", "Id=\"rId2\"", "Id=\"rId1\""); },
         "rels", "xl/_rels/workbook.xml.rels", "used twice"},
        {"worksheet children out of order", [](Package& p) {
             QByteArray& s = p["xl/worksheets/sheet1.xml"];
             const QByteArray margins = "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>";
             // The old element goes first: done after the insertion, this would remove the new one
             // as well, as replace() takes every occurrence.
             s.replace(margins, "");
             s.replace("<sheetData>", margins + "<sheetData>"); },
         "order", "xl/worksheets/sheet1.xml", "<sheetData> comes after <pageMargins>"},
        {"worksheet child repeated", [](Package& p) { edit(p, "xl/worksheets/sheet1.xml", "<dimension ref=\"A1:B1\"/>", "<dimension ref=\"A1\"/><dimension ref=\"A1\"/>"); },
         "order", "xl/worksheets/sheet1.xml", "more than once"},
        {"worksheet without sheetData", [](Package& p) { edit(p, "xl/worksheets/sheet1.xml", "<sheetData>", "<sheetDataX>"); edit(p, "xl/worksheets/sheet1.xml", "</sheetData>", "</sheetDataX>"); },
         "order", "xl/worksheets/sheet1.xml", "<sheetDataX> is not a child"},
        {"workbook children out of order", [](Package& p) {
             QByteArray& w = p["xl/workbook.xml"];
             const QByteArray names = "<definedNames><definedName name=\"x\">S!$A$1</definedName></definedNames>";
             w.replace(names, "");
             w.replace("<sheets>", names + "<sheets>"); },
         "order", "xl/workbook.xml", "<sheets> comes after <definedNames>"},
        {"shared string beyond the table", [](Package& p) { edit(p, "xl/worksheets/sheet1.xml", "<v>1</v>", "<v>2</v>"); },
         "index", "xl/worksheets/sheet1.xml", "cell A1 shared string 2"},
        {"shared string index not a number", [](Package& p) { edit(p, "xl/worksheets/sheet1.xml", "<v>1</v>", "<v>x</v>"); },
         "index", "xl/worksheets/sheet1.xml", "shared string x"},
        {"cell style beyond cellXfs", [](Package& p) { edit(p, "xl/worksheets/sheet1.xml", "s=\"1\" t=\"s\"", "s=\"2\" t=\"s\""); },
         "index", "xl/worksheets/sheet1.xml", "cell A1 style 2"},
        {"row style beyond cellXfs", [](Package& p) { edit(p, "xl/worksheets/sheet1.xml", "<row r=\"1\" s=\"1\"", "<row r=\"1\" s=\"7\""); },
         "index", "xl/worksheets/sheet1.xml", "row 1 style 7"},
        {"column style beyond cellXfs", [](Package& p) { edit(p, "xl/worksheets/sheet1.xml", "style=\"1\"", "style=\"5\""); },
         "index", "xl/worksheets/sheet1.xml", "column 1 style 5"},
        {"cellXfs count wrong", [](Package& p) { edit(p, "xl/styles.xml", "<cellXfs count=\"2\">", "<cellXfs count=\"3\">"); },
         "index", "xl/styles.xml", "count=3 but 2"},
    };
    // Each case starts from a fresh valid package, so its faults come from its own spoiling alone.
    for (const Case& c : cases) {
        Package p = validPackage();
        c.spoil(p);
        const auto faults = check(p);
        bool found = false;
        for (const auto& f : faults)
            found |= f.check == QLatin1String(c.check) && f.part == QString::fromUtf8(c.part) && f.detail.contains(QString::fromUtf8(c.detail));
        EXPECT_TRUE(found) << c.what << ", found instead:\n" << joined(faults).toStdString();
    }
}

// A worksheet is parsed once, for its XML and its cells together: where the XML is broken,
// that is its only fault, not the cells or children read before the break.
TEST(PackageCheck, BrokenWorksheetGivesItsXmlFaultAlone) {
    // Both spoilings come where the cells are already being read. The second also sets style 9,
    // beyond the two cellXfs, in the same tag as the undeclared prefix x; the exact count of one
    // below shows that this index is not reported.
    const std::pair<const char*, const char*> spoils[] = {
        {"</sheetData>", "</sheetdata>"},
        {"s=\"1\" t=\"s\"", "s=\"9\" t=\"s\" x:y=\"1\""},
    };
    for (const auto& [from, to] : spoils) {
        Package p = validPackage();
        edit(p, "xl/worksheets/sheet1.xml", from, to);
        const auto faults = check(p);
        // Must stop the test on a wrong count, because faults[0] is read next.
        ASSERT_EQ(faults.size(), 1) << to << ":\n" << joined(faults).toStdString();
        EXPECT_EQ(faults[0].check, QStringLiteral("xml"));
        EXPECT_EQ(faults[0].part, QStringLiteral("xl/worksheets/sheet1.xml"));
    }
}

TEST(PackageCheck, NotAZip) {
    zt::test::ScratchDir dir;
    QFile f(dir.file(QStringLiteral("x.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text");
    // Closed before the check so that the text has reached the disk.
    f.close();
    const auto faults = zt::test::checkPackage(f.fileName());
    ASSERT_EQ(faults.size(), 1);
    EXPECT_EQ(faults[0].check, QStringLiteral("zip"));
}

} // namespace
