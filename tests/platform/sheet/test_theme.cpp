// The theme part: written for workbooks that have none, kept as it was for files that have one,
// and the palette theme colours resolve against.
#include "fixture.h"

#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheet/styles.h"
#include "platform/sheet/theme.h"
#include "tests/support/test_env.h"

#include <pugixml.hpp>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <set>

#include <gtest/gtest.h>

using namespace sheet;
using sheettest::Parts;

namespace {

const char* const kThemeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";

// What a saved file says about its theme.
struct ThemeFacts {
    int relations = 0;          // theme relationships of the workbook part
    QString part;               // where the (first) one points
    int overrides = 0;          // content-type overrides naming a theme part
    bool overrideForPart = false;
    int entries = 0;            // zip entries under xl/theme/
    bool partPresent = false;
    QByteArray bytes;
};

ThemeFacts themeFacts(const QString& path) {
    ThemeFacts f;
    pugi::xml_document rels;
    const QByteArray rx = sheettest::readZipEntry(path, "xl/_rels/workbook.xml.rels");
    EXPECT_TRUE(rels.load_buffer(rx.constData(), std::size_t(rx.size())));
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
        if (std::string_view(r.attribute("Type").value()) != kThemeRel) continue;
        if (f.relations++ == 0) f.part = QStringLiteral("xl/") + QString::fromUtf8(r.attribute("Target").value());
    }
    pugi::xml_document ct;
    const QByteArray cx = sheettest::readZipEntry(path, "[Content_Types].xml");
    EXPECT_TRUE(ct.load_buffer(cx.constData(), std::size_t(cx.size())));
    for (pugi::xml_node o : ct.child("Types").children("Override")) {
        if (std::string_view(o.attribute("ContentType").value()) != theme::kContentType) continue;
        ++f.overrides;
        if (QString::fromUtf8(o.attribute("PartName").value()) == '/' + f.part) f.overrideForPart = true;
    }
    const QStringList names = sheettest::zipNames(path);
    for (const QString& n : names) if (n.startsWith(QLatin1String("xl/theme/"))) ++f.entries;
    f.partPresent = names.contains(f.part);
    if (f.partPresent) f.bytes = sheettest::readZipEntry(path, f.part);
    return f;
}

void expectOneTheme(const ThemeFacts& f, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(f.relations, 1);
    EXPECT_EQ(f.overrides, 1);
    EXPECT_TRUE(f.overrideForPart) << f.part.toStdString();
    EXPECT_EQ(f.entries, 1);
    EXPECT_TRUE(f.partPresent) << f.part.toStdString();
}

// Excel's Color value (BGR) of a theme colour with a tint, from the default palette.
std::int64_t defaultBgr(int slot, double tint) {
    return rgbToBgr(applyTint(theme::kDefaultColors[std::size_t(slot)], tint));
}

// Adds a part with its relationship from the workbook and its content-type override.
void addLinkedPart(Parts& parts, const QString& name, const QByteArray& bytes, const char* relType,
                   const char* contentType, const QByteArray& relId) {
    for (auto& [n, data] : parts) {
        if (n == QLatin1String("xl/_rels/workbook.xml.rels"))
            data.replace("</Relationships>", "<Relationship Id=\"" + relId + "\" Type=\"" + relType + "\" Target=\"" +
                                             name.mid(3).toUtf8() + "\"/></Relationships>");
        if (n == QLatin1String("[Content_Types].xml") && contentType)
            data.replace("</Types>", "<Override PartName=\"/" + name.toUtf8() + "\" ContentType=\"" + contentType + "\"/></Types>");
    }
    if (!bytes.isNull()) parts.push_back({name, bytes});
}

// A style table whose second cell format fills with accent1 lightened by 0.4.
const QByteArray kThemedStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"宋体\"/></font></fonts>"
    "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor theme=\"4\" tint=\"0.39997558519241921\"/><bgColor indexed=\"64\"/></patternFill></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFill=\"1\"/></cellXfs>"
    "</styleSheet>";

Parts themedFixture() {
    Parts parts = sheettest::basicWorkbook({"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>5</v></c></row></sheetData>"});
    addLinkedPart(parts, "xl/styles.xml", kThemedStyles,
                  "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
                  "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml", "rId50");
    return parts;
}

TEST(Theme, NewWorkbookGetsOneThemeThroughSavesAndReopening) {
    zt::test::ScratchDir dir;
    const QString first = dir.file("new.xlsx"), second = dir.file("again.xlsx");
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    // the balance tables' level fills: ThemeColor 7 and 9 (accent3, accent5) with tints
    struct Fill { const char* cell; int themeColor; double tint; int slot; };
    const Fill fills[] = {{"A1", 7, 0.599993896298105, 6}, {"A2", 9, 0.799981688894314, 8}, {"A3", 5, 0, 4}, {"A4", 9, -0.25, 8}};
    for (const Fill& f : fills) {
        ws->RangeA1(f.cell).setValue(1.0);
        ws->RangeA1(f.cell).Interior().setThemeColor(f.themeColor);
        ws->RangeA1(f.cell).Interior().setTintAndShade(f.tint);
        EXPECT_EQ(ws->RangeA1(f.cell).Interior().Color(), defaultBgr(f.slot, f.tint)) << f.cell;
    }
    wb->SaveAs(first);
    const ThemeFacts saved = themeFacts(first);
    expectOneTheme(saved, "first save");
    EXPECT_EQ(saved.part, QStringLiteral("xl/theme/theme1.xml"));
    EXPECT_EQ(theme::readColors(saved.bytes, saved.part),
              std::vector<std::uint32_t>(theme::kDefaultColors.begin(), theme::kDefaultColors.end()));

    ws->RangeA1("B1").setValue(QStringLiteral("再存一次"));
    wb->Save();
    const ThemeFacts resaved = themeFacts(first);
    expectOneTheme(resaved, "second save");
    EXPECT_EQ(resaved.bytes, saved.bytes);

    Workbook* back = app.Open(first);
    Worksheet* bs = back->Sheets(1);
    for (const Fill& f : fills) {
        EXPECT_EQ(bs->RangeA1(f.cell).Interior().ThemeColor(), f.themeColor) << f.cell;
        EXPECT_DOUBLE_EQ(bs->RangeA1(f.cell).Interior().TintAndShade(), f.tint) << f.cell;
        EXPECT_EQ(bs->RangeA1(f.cell).Interior().Color(), defaultBgr(f.slot, f.tint)) << f.cell;
    }
    bs->RangeA1("C1").setValue(3.0);
    back->SaveAs(second);
    const ThemeFacts reopened = themeFacts(second);
    expectOneTheme(reopened, "saved after reopening");
    EXPECT_EQ(reopened.bytes, saved.bytes);
}

TEST(Theme, ThemeColourNumbersAreTheAutomations) {
    // ThemeColor 1 (xlThemeColorDark1) is "Background 1": a repair that resets a sheet's fill
    // with it must leave the sheet white, and files store it as theme 0
    struct Case { int themeColor; int fileIndex; std::uint32_t rgb; };
    const Case cases[] = {{1, 0, 0xFFFFFF}, {2, 1, 0x000000}, {3, 2, 0xE7E6E6}, {4, 3, 0x44546A}, {5, 4, 0x4472C4}, {12, 11, 0x954F72}};
    zt::test::ScratchDir dir;
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    for (const Case& c : cases) {
        const Range cell = ws->Cells(c.themeColor, 1);
        cell.setValue(1.0);
        cell.Interior().setThemeColor(c.themeColor);
        cell.Font().setThemeColor(c.themeColor);
        EXPECT_EQ(cell.Interior().Color(), rgbToBgr(c.rgb)) << c.themeColor;
        EXPECT_EQ(cell.Font().Color(), rgbToBgr(c.rgb)) << c.themeColor;
    }
    wb->SaveAs(dir.file("t.xlsx"));
    pugi::xml_document styles;
    const QByteArray sx = sheettest::readZipEntry(dir.file("t.xlsx"), "xl/styles.xml");
    ASSERT_TRUE(styles.load_buffer(sx.constData(), std::size_t(sx.size())));
    std::set<int> fills;
    for (pugi::xml_node f : styles.child("styleSheet").child("fills").children("fill"))
        if (pugi::xml_attribute t = f.child("patternFill").child("fgColor").attribute("theme")) fills.insert(t.as_int());
    Workbook* back = app.Open(dir.file("t.xlsx"));
    for (const Case& c : cases) {
        EXPECT_TRUE(fills.count(c.fileIndex)) << c.themeColor;
        const Range cell = back->Sheets(1)->Cells(c.themeColor, 1);
        EXPECT_EQ(cell.Interior().ThemeColor(), c.themeColor);
        EXPECT_EQ(cell.Font().ThemeColor(), c.themeColor);
        EXPECT_EQ(cell.Interior().Color(), rgbToBgr(c.rgb)) << c.themeColor;
    }
}

TEST(Theme, ThemeOfAFileIsKeptByteForByte) {
    // formatted in its own way, with a comment and other colours, so any rewrite shows
    const QByteArray own =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"别家主题\">\r\n"
        "  <!-- kept as written -->\r\n  <a:themeElements><a:clrScheme name=\"x\">"
        "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"101010\"/></a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FEFEFE\"/></a:lt1>"
        "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
        "<a:accent1><a:srgbClr val=\"204080\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
        "<a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
        "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>"
        "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink>"
        "</a:clrScheme></a:themeElements>\r\n</a:theme>\r\n";
    const QString names[] = {QStringLiteral("xl/theme/theme1.xml"), QStringLiteral("xl/theme/别的名字.xml")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        zt::test::ScratchDir dir;
        Parts parts = themedFixture();
        addLinkedPart(parts, name, own, kThemeRel, theme::kContentType, "rId51");
        sheettest::writeZip(dir.file("in.xlsx"), parts);
        Application app;
        Workbook* wb = app.Open(dir.file("in.xlsx"));
        Worksheet* ws = wb->Sheets(1);
        // the file's accent1, not the default one
        EXPECT_EQ(ws->RangeA1("A1").Interior().Color(), rgbToBgr(applyTint(0x204080, 0.39997558519241921)));
        ws->RangeA1("A2").setValue(2.0);
        ws->RangeA1("A2").Interior().setThemeColor(7);
        wb->SaveAs(dir.file("out.xlsx"));
        wb->Save();
        const ThemeFacts f = themeFacts(dir.file("out.xlsx"));
        expectOneTheme(f, "after saving");
        EXPECT_EQ(f.part, name);
        EXPECT_EQ(f.bytes, own);
    }
}

TEST(Theme, FileWithoutUsableThemeGetsOurs) {
    // no theme at all; a relationship to a part the file lacks; one leaving the package
    struct Case { const char* what; const char* target; };
    const Case cases[] = {{"no theme", nullptr}, {"dangling", "theme/theme1.xml"}, {"outside", "../../theme.xml"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt::test::ScratchDir dir;
        Parts parts = themedFixture();
        if (c.target) {
            for (auto& [n, data] : parts)
                if (n == QLatin1String("xl/_rels/workbook.xml.rels"))
                    data.replace("</Relationships>", QByteArray("<Relationship Id=\"rId7\" Type=\"") + kThemeRel + "\" Target=\"" +
                                                         c.target + "\"/></Relationships>");
        }
        sheettest::writeZip(dir.file("in.xlsx"), parts);
        Application app;
        Workbook* wb = app.Open(dir.file("in.xlsx"));
        EXPECT_EQ(wb->Sheets(1)->RangeA1("A1").Interior().Color(), defaultBgr(4, 0.39997558519241921));
        wb->SaveAs(dir.file("out.xlsx"));
        const ThemeFacts f = themeFacts(dir.file("out.xlsx"));
        expectOneTheme(f, "after saving");
        EXPECT_EQ(f.bytes, theme::defaultPart());
        // the sheet and style relationships still lead where they did
        Application again;
        Workbook* back = again.Open(dir.file("out.xlsx"));
        EXPECT_EQ(back->Sheets(1)->RangeA1("A1").Value2().asNumber(), 5);
        EXPECT_EQ(back->Sheets(1)->RangeA1("A1").Interior().Color(), defaultBgr(4, 0.39997558519241921));
    }
}

TEST(Theme, ThemeIndexBeyondThePaletteInAFile) {
    // a fill naming a theme slot that does not exist shows no colour and is no theme colour
    struct Case { const char* index; int themeColor; };
    const Case cases[] = {{"-1", 0}, {"-4", 0}, {"12", 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        zt::test::ScratchDir dir;
        Parts parts = sheettest::basicWorkbook({"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>5</v></c></row></sheetData>"});
        QByteArray styles = kThemedStyles;
        styles.replace("theme=\"4\"", QByteArray("theme=\"") + c.index + "\"");
        addLinkedPart(parts, "xl/styles.xml", styles, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
                      "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml", "rId50");
        sheettest::writeZip(dir.file("in.xlsx"), parts);
        Application app;
        const Range a1 = app.Open(dir.file("in.xlsx"))->Sheets(1)->RangeA1("A1");
        EXPECT_EQ(a1.Interior().Color(), 0xFFFFFF);
        EXPECT_EQ(a1.Interior().ThemeColor(), c.themeColor);
    }
}

TEST(Theme, ColoursReadFromAPart) {
    auto part = [](const QByteArray& scheme) {
        return "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements><a:clrScheme name=\"t\">" +
               scheme + "</a:clrScheme></a:themeElements></a:theme>";
    };
    struct Case { const char* what; QByteArray scheme; int slot; std::uint32_t want; };
    const Case cases[] = {
        {"srgb", "<a:accent2><a:srgbClr val=\"12ab9F\"/></a:accent2>", 5, 0x12AB9F},
        {"system with last value", "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"202020\"/></a:dk1>", 0, 0x202020},
        {"window text without last value", "<a:dk1><a:sysClr val=\"windowText\"/></a:dk1>", 0, 0x000000},
        {"window without last value", "<a:lt1><a:sysClr val=\"window\"/></a:lt1>", 1, 0xFFFFFF},
        {"other system colour", "<a:accent1><a:sysClr val=\"highlight\"/></a:accent1>", 4, 0x4472C4},
        {"slot missing", "<a:accent1><a:srgbClr val=\"000001\"/></a:accent1>", 8, 0x5B9BD5},
        {"too short", "<a:accent4><a:srgbClr val=\"12345\"/></a:accent4>", 7, 0xFFC000},
        {"too long", "<a:accent4><a:srgbClr val=\"1234567\"/></a:accent4>", 7, 0xFFC000},
        {"not hex", "<a:accent4><a:srgbClr val=\"GG0000\"/></a:accent4>", 7, 0xFFC000},
        {"empty", "<a:folHlink><a:srgbClr val=\"\"/></a:folHlink>", 11, 0x954F72},
        {"no element", "<a:hlink/>", 10, 0x0563C1},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> got = theme::readColors(part(c.scheme), QStringLiteral("xl/theme/theme1.xml"));
        ASSERT_EQ(got.size(), 12u) << c.what;
        EXPECT_EQ(got[std::size_t(c.slot)], c.want) << c.what;
    }
    // no scheme at all: the whole default palette
    EXPECT_EQ(theme::readColors("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>", "t.xml"),
              std::vector<std::uint32_t>(theme::kDefaultColors.begin(), theme::kDefaultColors.end()));
    EXPECT_THROW(theme::readColors("<a:theme><a:themeElements>", "t.xml"), SheetError);
}

TEST(Theme, PartHasWhatTheFormatRequires) {
    const QByteArray xml = theme::defaultPart();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.constData(), std::size_t(xml.size())));
    const pugi::xml_node root = doc.child("a:theme");
    ASSERT_TRUE(root);
    EXPECT_STREQ(root.attribute("xmlns:a").value(), "http://schemas.openxmlformats.org/drawingml/2006/main");
    const pugi::xml_node elements = root.child("a:themeElements");
    // the colour scheme: the twelve slots in order
    std::vector<std::string> order;
    for (pugi::xml_node c : elements.child("a:clrScheme").children()) order.emplace_back(c.name());
    EXPECT_EQ(order, (std::vector<std::string>{"a:dk1", "a:lt1", "a:dk2", "a:lt2", "a:accent1", "a:accent2", "a:accent3",
                                               "a:accent4", "a:accent5", "a:accent6", "a:hlink", "a:folHlink"}));
    EXPECT_EQ(theme::readColors(xml, "t.xml"), std::vector<std::uint32_t>(theme::kDefaultColors.begin(), theme::kDefaultColors.end()));
    // both font lists start with Latin, East Asian and complex script; Chinese text has a face
    for (const char* which : {"a:majorFont", "a:minorFont"}) {
        const pugi::xml_node f = elements.child("a:fontScheme").child(which);
        std::vector<std::string> first;
        for (pugi::xml_node c = f.first_child(); c && first.size() < 3; c = c.next_sibling()) first.emplace_back(c.name());
        EXPECT_EQ(first, (std::vector<std::string>{"a:latin", "a:ea", "a:cs"})) << which;
        EXPECT_STRNE(f.child("a:ea").attribute("typeface").value(), "") << which;
    }
    // the default cell font is the minor font
    EXPECT_STREQ(elements.child("a:fontScheme").child("a:minorFont").child("a:latin").attribute("typeface").value(), "等线");
    // the format scheme's four lists hold at least three entries each
    const pugi::xml_node fmt = elements.child("a:fmtScheme");
    std::vector<std::string> lists;
    for (pugi::xml_node l : fmt.children()) {
        lists.emplace_back(l.name());
        EXPECT_GE(std::distance(l.children().begin(), l.children().end()), 3) << l.name();
    }
    EXPECT_EQ(lists, (std::vector<std::string>{"a:fillStyleLst", "a:lnStyleLst", "a:effectStyleLst", "a:bgFillStyleLst"}));
}

TEST(Theme, ReferencesResolveAgainstTheDefaultPaletteWithoutATheme) {
    // in cell formats 0/1 are lt1/dk1 and 2/3 lt2/dk2
    const std::uint32_t fallback = 0x123456;
    struct Case { int theme; std::uint32_t want; };
    const Case cases[] = {{0, 0xFFFFFF}, {1, 0x000000}, {2, 0xE7E6E6}, {3, 0x44546A}, {4, 0x4472C4}, {6, 0xA5A5A5},
                          {8, 0x5B9BD5}, {11, 0x954F72}, {12, fallback}, {-1, fallback}};
    StyleTable bare;
    StyleTable written;
    written.setThemeColors(theme::readColors(theme::defaultPart(), "t.xml"));
    for (const Case& c : cases) {
        ColorSpec spec;
        spec.kind = ColorSpec::Theme;
        spec.theme = c.theme;
        EXPECT_EQ(bare.resolveRgb(spec, fallback), c.want) << c.theme;
        // the part we write shows the same colours as the model did before it existed
        EXPECT_EQ(written.resolveRgb(spec, fallback), c.want) << c.theme;
    }
}

TEST(Theme, LibreOfficeShowsTheThemeFills) {
    if (!zt::test::haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    zt::test::ScratchDir dir;
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    struct Fill { const char* cell; int themeColor; double tint; };
    const Fill fills[] = {{"A1", 7, 0.6}, {"A2", 9, 0.8}, {"A3", 6, 0}};
    QStringList want;
    for (const Fill& f : fills) {
        ws->RangeA1(f.cell).setValue(QStringLiteral("一级科目"));
        ws->RangeA1(f.cell).Interior().setThemeColor(f.themeColor);
        ws->RangeA1(f.cell).Interior().setTintAndShade(f.tint);
        want << QStringLiteral("#%1").arg(bgrToRgb(ws->RangeA1(f.cell).Interior().Color()), 6, 16, QLatin1Char('0'));
    }
    wb->SaveAs(dir.file("fills.xlsx"));

    QString log;
    EXPECT_TRUE(zt::test::runLibreOffice(dir.path(), {"--convert-to", "fods", "--outdir", dir.path(), dir.file("fills.xlsx")}, &log))
        << log.toStdString();
    QFile out(dir.file("fills.fods"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "LibreOffice wrote nothing";
    const QString fods = QString::fromUtf8(out.readAll());
    for (const QString& colour : want)
        EXPECT_TRUE(fods.contains(QStringLiteral("fo:background-color=\"%1\"").arg(colour), Qt::CaseInsensitive))
            << colour.toStdString();
}

} // namespace
