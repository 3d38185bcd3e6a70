// Hostile packages: damaged, malicious or merely unusual workbooks, each built here part by
// part. Each must open as other spreadsheet programs read it, or be refused with a clear
// message, and never crash, overflow or cost memory and time out of proportion to its size.
#include "fixture.h"

#include "platform/sheet/celltext.h"
#include "platform/sheet/model.h"
#include "platform/sheet/numfmt.h"
#include "platform/sheet/styles.h"
#include "platform/sheet/xlsx.h"
#include "tests/support/test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <QStringDecoder>
#include <QStringEncoder>
#include <unicode/ucnv.h>
#include <cctype>
#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <malloc.h>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>

using namespace sheet;
using sheettest::Parts;

namespace {

const QByteArray kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

void setPart(Parts& parts, const QString& name, const QByteArray& bytes) {
    for (auto& [n, b] : parts) if (n == name) { b = bytes; return; }
    parts.push_back({name, bytes});
}

QByteArray rels(const std::vector<std::pair<QByteArray, QByteArray>>& typeAndTarget, const QByteArray& more = QByteArray()) {
    QByteArray x = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int id = 1;
    for (const auto& [type, target] : typeAndTarget)
        x += "<Relationship Id=\"rId" + QByteArray::number(id++) + "\" Type=\"" + kRelBase + type + "\" Target=\"" + target + "\"" + more + "/>";
    return x + "</Relationships>";
}

Parts oneSheet(const QByteArray& body, const QByteArray& sst = QByteArray()) {
    return sheettest::basicWorkbook({body}, sst);
}

QByteArray nested(int depth) {
    std::string x;
    x.reserve(std::size_t(depth) * 7);
    for (int i = 0; i < depth; ++i) x += "<a>";
    for (int i = 0; i < depth; ++i) x += "</a>";
    return QByteArray::fromStdString(x);
}

// Text that does not compress, so that the bounds on size speak, not the one on the ratio.
QByteArray noise(int n) {
    QByteArray b(n, Qt::Uninitialized);
    quint32 x = 12345;
    for (char& ch : b) { x = x * 1103515245u + 12345u; ch = char('a' + (x >> 16) % 26); }
    return b;
}

QByteArray cells(const std::vector<std::pair<const char*, const char*>>& refAndValue) {
    QByteArray x;
    for (const auto& [r, v] : refAndValue) x += QByteArray("<c r=\"") + r + "\"><v>" + v + "</v></c>";
    return x;
}

// A styles part whose xf 1 shows dates and xf 2 elapsed hours.
QByteArray dateStyles() {
    return "<styleSheet xmlns=\"" + kMain + "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"宋体\"/></font></fonts>"
           "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
           "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "<xf numFmtId=\"46\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
}

Parts withStyles(Parts p, const QByteArray& styles) {
    for (auto& [n, b] : p)
        if (n == QLatin1String("xl/_rels/workbook.xml.rels"))
            b.replace("</Relationships>", "<Relationship Id=\"rId98\" Type=\"" + kRelBase + "styles\" Target=\"styles.xml\"/></Relationships>");
    setPart(p, QStringLiteral("xl/styles.xml"), styles);
    return p;
}

// A comments part for Sheet1 with one comment per author index given.
Parts commentsBook(const std::vector<QByteArray>& authorIds) {
    Parts p = oneSheet("<sheetData/>");
    QByteArray c = "<comments xmlns=\"" + kMain + "\"><authors><author>张三</author><author>李四</author></authors><commentList>";
    int row = 1;
    for (const QByteArray& id : authorIds)
        c += "<comment ref=\"A" + QByteArray::number(row++) + "\" authorId=\"" + id + "\"><text><t>备注</t></text></comment>";
    c += "</commentList></comments>";
    setPart(p, QStringLiteral("xl/comments1.xml"), c);
    setPart(p, QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), rels({{"comments", "../comments1.xml"}}));
    return p;
}

// Sheet1 with `refs` table parts that all point at one table of `columns` columns, through
// a relationship each or all through the first.
Parts sharedTableBook(int refs, int columns, bool oneId = false) {
    QByteArray body = "<sheetData/><tableParts count=\"" + QByteArray::number(refs) + "\">";
    std::vector<std::pair<QByteArray, QByteArray>> r;
    for (int i = 1; i <= refs; ++i) {
        body += "<tablePart r:id=\"rId" + QByteArray::number(oneId ? 1 : i) + "\"/>";
        if (i == 1 || !oneId) r.push_back({"table", "../tables/table1.xml"});
    }
    body += "</tableParts>";
    Parts p = oneSheet(body);
    QByteArray t = "<table xmlns=\"" + kMain + "\" id=\"1\" name=\"表1\" displayName=\"表1\" ref=\"A1:B2\"><tableColumns count=\"" +
                   QByteArray::number(columns) + "\">";
    for (int c = 1; c <= columns; ++c) t += "<tableColumn id=\"" + QByteArray::number(c) + "\" name=\"列" + QByteArray::number(c) + "\"/>";
    t += "</tableColumns></table>";
    setPart(p, QStringLiteral("xl/tables/table1.xml"), t);
    setPart(p, QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), rels(r));
    return p;
}

// `sheets` sheet entries whose relationships all name one part.
Parts sharedSheetBook(int sheets) {
    Parts p = oneSheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>");
    QByteArray wb = "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelBase.chopped(1) + "\"><sheets>";
    std::vector<std::pair<QByteArray, QByteArray>> r;
    for (int i = 1; i <= sheets; ++i) {
        wb += "<sheet name=\"表" + QByteArray::number(i) + "\" sheetId=\"" + QByteArray::number(i) + "\" r:id=\"rId" + QByteArray::number(i) + "\"/>";
        r.push_back({"worksheet", "worksheets/sheet1.xml"});
    }
    wb += "</sheets></workbook>";
    setPart(p, QStringLiteral("xl/workbook.xml"), wb);
    setPart(p, QStringLiteral("xl/_rels/workbook.xml.rels"), rels(r));
    return p;
}

// Every SpreadsheetML element under the prefix x, as some generators write them.
Parts prefixedBook() {
    const QByteArray ns = "xmlns:x=\"" + kMain + "\" xmlns:r=\"" + kRelBase.chopped(1) + "\"";
    Parts p = oneSheet("<sheetData/>", "<si><t>x</t></si>");
    setPart(p, QStringLiteral("xl/workbook.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><x:workbook " + ns + "><x:workbookPr/><x:sheets>"
            "<x:sheet name=\"凭证\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets>"
            "<x:definedNames><x:definedName name=\"区域\">凭证!$A$1:$B$2</x:definedName></x:definedNames></x:workbook>");
    setPart(p, QStringLiteral("xl/worksheets/sheet1.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><x:worksheet " + ns + "><x:cols><x:col min=\"2\" max=\"2\" width=\"20\" customWidth=\"1\"/></x:cols>"
            "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\" s=\"1\"><x:v>45000</x:v></x:c><x:c r=\"B1\" t=\"s\"><x:v>0</x:v></x:c></x:row>"
            "<x:row r=\"2\"><x:c r=\"A2\"><x:f>A1+1</x:f><x:v>45001</x:v></x:c><x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t>内联</x:t></x:is></x:c></x:row>"
            "</x:sheetData><x:mergeCells count=\"1\"><x:mergeCell ref=\"C1:D1\"/></x:mergeCells></x:worksheet>");
    setPart(p, QStringLiteral("xl/sharedStrings.xml"),
            "<x:sst " + ns + " count=\"2\" uniqueCount=\"2\"><x:si><x:t>银行存款</x:t></x:si>"
            "<x:si><x:r><x:t>富</x:t></x:r><x:r><x:rPr><x:b/></x:rPr><x:t>文本</x:t></x:r></x:si></x:sst>");
    QByteArray styles = dateStyles();
    styles.replace("<", "<x:").replace("<x:/", "</x:").replace("<x:styleSheet xmlns=", "<x:styleSheet xmlns:x=");
    return withStyles(p, styles);
}

// Runs a check on the opened book and again on the book it saves, for what must read the
// same before and after a save.
void checkSavedToo(Workbook& wb, const std::function<void(Workbook&)>& check) {
    check(wb);
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("saved.xlsx"));
    wb.SaveAs(path);
    Application app;
    Workbook* again = app.Open(path);
    ASSERT_TRUE(again);
    SCOPED_TRACE("after saving");
    check(*again);
}

struct Case {
    const char* name;
    std::function<Parts()> build;
    const char* refused = nullptr;                      // part of the message when it must be refused
    std::function<void(Workbook&)> check = {};          // what must hold when it opens
    xlsx::ReadLimits limits = {};
};

const Case kCases[] = {
    // comments: author indexes outside the author list name nobody
    {"comment author index out of range", [] { return commentsBook({"1", "-1", "2", "-1e308", "99999999999", "甲", ""}); }, nullptr,
     [](Workbook& wb) {
         const auto& c = wb.Sheets(1)->Comments();
         ASSERT_EQ(c.size(), 7u);
         EXPECT_EQ(c[0].author, QStringLiteral("李四"));
         for (std::size_t i = 1; i < c.size(); ++i) EXPECT_TRUE(c[i].author.isEmpty()) << i;
         EXPECT_EQ(c[1].text, QStringLiteral("备注"));
     }},

    // elements nested so deep that freeing them later would overflow the stack
    {"deep nesting in sheets", [] { Parts p = oneSheet("<sheetData/>");
         for (auto& [n, b] : p) if (n == QLatin1String("xl/workbook.xml")) b.replace("</sheets>", nested(300000) + "</sheets>");
         return p; }, "嵌套超过"},
    {"deep nesting in definedNames", [] { return sheettest::basicWorkbook({"<sheetData/>"}, {}, "<definedNames>" + nested(300000) + "</definedNames>"); },
     "xl/workbook.xml"},
    {"deep nesting in a sheet", [] { return oneSheet("<sheetData/><extLst>" + nested(5000) + "</extLst>"); }, "xl/worksheets/sheet1.xml"},
    {"deep nesting in styles", [] { QByteArray s = dateStyles(); s.replace("</styleSheet>", nested(5000) + "</styleSheet>");
         return withStyles(oneSheet("<sheetData/>"), s); }, "xl/styles.xml"},
    {"deep nesting in comments", [] { Parts p = commentsBook({"0"});
         for (auto& [n, b] : p) if (n == QLatin1String("xl/comments1.xml")) b.replace("</comments>", nested(5000) + "</comments>");
         return p; }, "xl/comments1.xml"},
    {"nesting real files use is kept", [] { return oneSheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>3</v></c></row></sheetData><extLst>" + nested(200) + "</extLst>"); },
     nullptr, [](Workbook& wb) { EXPECT_EQ(wb.Sheets(1)->Cells(1, 1).Value2(), CellValue::number(3)); }},

    // one part referred to many times is read once or refused, never multiplied
    {"many table references to one part", [] { return sharedTableBook(5000, 20000); }, nullptr,
     [](Workbook& wb) {
         ASSERT_EQ(wb.Sheets(1)->ListObjects().size(), 1u);
         EXPECT_EQ(wb.Sheets(1)->ListObjects()[0].columns.size(), 20000);
     }},
    {"one table named twice by one id", [] { return sharedTableBook(2, 2, true); }, nullptr,
     [](Workbook& wb) {
         checkSavedToo(wb, [](Workbook& b) {
             ASSERT_EQ(b.Sheets(1)->ListObjects().size(), 1u);
             EXPECT_EQ(b.Sheets(1)->ListObjects()[0].name, QStringLiteral("表1"));
         });
     }},
    {"many sheets sharing one part", [] { return sharedSheetBook(2000); }, "指向同一个部件"},

    // sheets read side by side tell their faults as if read one after another: the first
    // sheet's, though a later sheet's is found sooner, and before the listing's own
    {"faults in two sheets", [] {
         QByteArray first = "<sheetData>";
         for (int r = 1; r <= 20000; ++r) first += "<row r=\"" + QByteArray::number(r) + "\"><c><v>1</v></c></row>";
         return sheettest::basicWorkbook({first + "<row><c r=\"1A\"><v>1</v></c></row></sheetData>",
                                          "<sheetData><row><c r=\"1A\"><v>1</v></c></row></sheetData>"}); },
     "Sheet1”（部件 xl/worksheets/sheet1.xml）"},
    {"a faulty sheet before one without its relationship", [] {
         Parts p = sheettest::basicWorkbook({"<sheetData/><extLst>" + nested(5000) + "</extLst>", "<sheetData/>"});
         for (auto& [n, b] : p) if (n == QLatin1String("xl/workbook.xml")) b.replace("</sheets>", "<sheet name=\"缺\" sheetId=\"9\" r:id=\"rId77\"/></sheets>");
         return p; }, "xl/worksheets/sheet1.xml"},
    {"sound sheets before one without its relationship", [] {
         Parts p = sheettest::basicWorkbook({"<sheetData><row><c><v>1</v></c></row></sheetData>", "<sheetData/>"});
         for (auto& [n, b] : p) if (n == QLatin1String("xl/workbook.xml")) b.replace("</sheets>", "<sheet name=\"缺\" sheetId=\"9\" r:id=\"rId77\"/></sheets>");
         return p; }, "缺少关系 rId77"},
    {"more shared strings than allowed", [] {
         QByteArray s;
         for (int i = 0; i < 3000; ++i) s += "<si><t>" + QByteArray::number(i) + "</t></si>";
         return oneSheet("<sheetData/>", s); }, "字符串超过", {}, {1LL << 30, 1000000, 2000}},
    {"more style records than allowed", [] {
         QByteArray fonts, xfs;
         for (int i = 0; i < 1000; ++i) fonts += "<font><sz val=\"" + QByteArray::number(i % 50 + 1) + "\"/></font>";
         for (int i = 0; i < 1500; ++i) xfs += "<xf numFmtId=\"0\" fontId=\"" + QByteArray::number(i % 1000) + "\"/>";
         return withStyles(oneSheet("<sheetData/>"), "<styleSheet xmlns=\"" + kMain + "\"><fonts>" + fonts + "</fonts><cellXfs>" + xfs +
                                                     "</cellXfs></styleSheet>"); },
     "xl/styles.xml”的样式记录超过 2000 个", {}, {1LL << 30, 1000000, 1000000, 2000}},
    {"more cells than allowed", [] {
         QByteArray s = "<sheetData>";
         for (int r = 1; r <= 300; ++r) s += "<row r=\"" + QByteArray::number(r) + "\"><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>";
         return sheettest::basicWorkbook({s + "</sheetData>", s + "</sheetData>"}); }, "单元格太多", {}, {1LL << 30, 1000, 1000000}},
    {"more inflated bytes than allowed", [] {
         return oneSheet("<sheetData/><extLst><ext uri=\"" + noise(3 << 20) + "\"/></extLst>"); }, "超出本程序能打开的大小", {},
     {2 << 20, 1000000, 1000000}},

    // work proportional to the content, not to its span or to the square of its count
    {"many full-width columns", [] {
         QByteArray s = "<cols>";
         for (int i = 1; i <= 20000; ++i) s += "<col min=\"1\" max=\"16384\" width=\"" + QByteArray::number(i % 50 + 1) + "\" customWidth=\"1\"/>";
         return oneSheet(s + "<col min=\"3\" max=\"3\" width=\"99\" customWidth=\"1\"/></cols><sheetData/>"); }, nullptr,
     [](Workbook& wb) {
         Worksheet* ws = wb.Sheets(1);
         EXPECT_EQ(ws->cols.size(), std::size_t(kMaxCols));
         EXPECT_EQ(ws->cols.at(1).width, 20000 % 50 + 1);
         EXPECT_EQ(ws->cols.at(3).width, 99);
         EXPECT_EQ(ws->cols.at(kMaxCols).width, 20000 % 50 + 1);
     }},
    {"shared formula children without and far from their master", [] {
         QByteArray s = "<sheetData>";
         for (int r = 1; r <= 30000; ++r)
             s += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"B" + QByteArray::number(r) + "\"><f t=\"shared\" si=\"" + QByteArray::number(r + 5) + "\"/><v>1</v></c></row>";
         // masters come last, one per si; the last one's children sit far above it
         for (int r = 30001; r <= 60000; ++r)
             s += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"C" + QByteArray::number(r) + "\"><f t=\"shared\" ref=\"C" + QByteArray::number(r) + ":C" +
                  QByteArray::number(r + 1) + "\" si=\"" + QByteArray::number(r + 100000) + "\">A" + QByteArray::number(r) + "*2</f><v>0</v></c></row>";
         s += "<row r=\"60002\"><c r=\"C60002\"><f t=\"shared\" si=\"160000\"/><v>0</v></c></row>";
         return oneSheet(s + "</sheetData>"); }, nullptr,
     [](Workbook& wb) {
         Worksheet* ws = wb.Sheets(1);
         for (int r = 1; r <= 30000; ++r) (void)ws->formulaText(r, 2);
         EXPECT_EQ(ws->Cells(60002, 3).Formula(), QStringLiteral("=A60002*2"));
         EXPECT_EQ(ws->Cells(30001, 3).Formula(), QStringLiteral("=A30001*2"));
     }},
    {"many hyperlinks", [] {
         QByteArray s = "<sheetData/><hyperlinks>";
         std::vector<std::pair<QByteArray, QByteArray>> r;
         for (int i = 1; i <= 40000; ++i) {
             s += "<hyperlink ref=\"A" + QByteArray::number(i) + "\" r:id=\"rId" + QByteArray::number(i) + "\"/>";
             r.push_back({"hyperlink", "https://example.com/" + QByteArray::number(i)});
         }
         Parts p = oneSheet(s + "</hyperlinks>");
         setPart(p, QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), rels(r, " TargetMode=\"External\""));
         return p; }, nullptr,
     [](Workbook& wb) {
         const auto& h = wb.Sheets(1)->Hyperlinks();
         ASSERT_EQ(h.size(), 40000u);
         EXPECT_EQ(h.back().address, QStringLiteral("https://example.com/40000"));
         EXPECT_EQ(h.back().ref.r1, 40000);
     }},
    {"cells of a row in reverse order", [] {
         QByteArray s = "<sheetData>";
         for (int r = 1; r <= 20; ++r) {
             s += "<row r=\"" + QByteArray::number(r) + "\">";
             for (int c = kMaxCols; c >= 1; --c) s += "<c r=\"" + columnName(c).toLatin1() + QByteArray::number(r) + "\"><v>" + QByteArray::number(c) + "</v></c>";
             s += "</row>";
         }
         return oneSheet(s + "</sheetData>"); }, nullptr,
     [](Workbook& wb) {
         Worksheet* ws = wb.Sheets(1);
         EXPECT_EQ(ws->cells.row(20)->cells.size(), std::size_t(kMaxCols));
         EXPECT_EQ(ws->Cells(20, 1).Value2(), CellValue::number(1));
         EXPECT_EQ(ws->Cells(7, kMaxCols).Value2(), CellValue::number(kMaxCols));
     }},

    {"sums over the whole sheet of a nearly empty sheet", [] {
         QByteArray row1 = "<row r=\"1\">" + cells({{"A1", "1"}});
         for (const char* c : {"B", "C", "D", "E", "F", "G", "H", "I"})
             row1 += QByteArray("<c r=\"") + c + "1\"><f>SUM(A2:XFD1048576)</f><v>0</v></c>";
         return oneSheet("<sheetData>" + row1 + "</row><row r=\"1048576\">" + cells({{"XFD1048576", "2"}}) + "</row></sheetData>"); },
     nullptr,
     [](Workbook& wb) {
         Worksheet* ws = wb.Sheets(1);
         ws->Cells(1, 1).setValue(5.0);
         wb.Calculate();
         for (int c = 2; c <= 9; ++c) EXPECT_EQ(ws->Cells(1, c).Value2(), CellValue::number(2)) << c;
         ws->Cells(kMaxRows, kMaxCols).setValue(7.0);
         EXPECT_EQ(ws->Cells(1, 9).Value2(), CellValue::number(7));
     }},

    // read as other programs read
    {"a cell's own reference wins over its row", [] {
         return oneSheet("<sheetData><row r=\"1\">" + cells({{"A5", "7"}, {"B1", "1"}}) +
                         "<c r=\"C9\"><f>1+1</f><v>2</v></c><c r=\"B3\" t=\"s\"><v>0</v></c></row>"
                         "<row r=\"5\">" + cells({{"B5", "8"}}) + "</row><row r=\"3\">" + cells({{"A3", "4"}}) + "</row>"
                         "<row r=\"9\"><c r=\"C9\" foo=\"1\"><v>6</v></c></row></sheetData>", "<si><t>移来</t></si>"); }, nullptr,
     [](Workbook& wb) {
         Worksheet* ws = wb.Sheets(1);
         EXPECT_TRUE(ws->Cells(1, 1).Value2().isEmpty());
         EXPECT_EQ(ws->Cells(5, 1).Value2(), CellValue::number(7));
         EXPECT_EQ(ws->Cells(5, 2).Value2(), CellValue::number(8));
         EXPECT_EQ(ws->Cells(1, 2).Value2(), CellValue::number(1));
         EXPECT_EQ(ws->Cells(3, 1).Value2(), CellValue::number(4));
         EXPECT_EQ(ws->Cells(3, 2).Value2().asText(), QStringLiteral("移来"));
         // the later C9 of the file wins, as in a row given twice
         EXPECT_EQ(ws->Cells(9, 3).Value2(), CellValue::number(6));
         EXPECT_TRUE(ws->cellExtras.contains(Worksheet::key(9, 3)));
     }},
    {"a stray cell keeps its formula", [] {
         return oneSheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B4\"><f>A1*3</f><v>6</v></c></row></sheetData>"); }, nullptr,
     [](Workbook& wb) {
         Worksheet* ws = wb.Sheets(1);
         EXPECT_EQ(ws->Cells(4, 2).Formula(), QStringLiteral("=A1*3"));
         EXPECT_FALSE(ws->Cells(1, 2).HasFormula());
     }},
    {"shared formula children without a master are their values", [] {
         // E3's master is overwritten by a later E3 that is a child; E4 is left without a
         // master; C2 never had one; F6's master sits in another row element
         return oneSheet("<sheetData><row r=\"1\"><c r=\"E3\"><f t=\"shared\" ref=\"E3:E4\" si=\"1\">B3+1</f><v>5</v></c></row>"
                         "<row r=\"2\"><c r=\"C2\"><f t=\"shared\" si=\"0\"/><v>1</v></c><c r=\"D2\"><f t=\"shared\" si=\"0\"/></c></row>"
                         "<row r=\"3\"><c r=\"E3\"><f t=\"shared\" si=\"1\"/><v>0.9</v></c></row>"
                         "<row r=\"4\"><c r=\"E4\"><f t=\"shared\" si=\"1\"/><v>7</v></c></row>"
                         "<row r=\"6\"><c r=\"F6\"><f t=\"shared\" si=\"2\"/><v>4</v></c></row>"
                         "<row r=\"9\"><c r=\"F5\"><f t=\"shared\" ref=\"F5:F6\" si=\"2\">A5*2</f><v>2</v></c></row></sheetData>"); }, nullptr,
     [](Workbook& wb) {
         checkSavedToo(wb, [](Workbook& b) {
             Worksheet* ws = b.Sheets(1);
             struct { int r, c; double v; } const values[] = {{3, 5, 0.9}, {4, 5, 7}, {2, 3, 1}};
             for (const auto& v : values) {
                 EXPECT_FALSE(ws->Cells(v.r, v.c).HasFormula()) << v.r << ',' << v.c;
                 EXPECT_EQ(ws->Cells(v.r, v.c).Value2(), CellValue::number(v.v)) << v.r << ',' << v.c;
             }
             EXPECT_FALSE(ws->Cells(2, 4).HasFormula());
             EXPECT_EQ(ws->Cells(5, 6).Formula(), QStringLiteral("=A5*2"));
             EXPECT_EQ(ws->Cells(6, 6).Formula(), QStringLiteral("=A6*2"));
         });
     }},
    {"XML comments in the cells are no cells", [] {
         return oneSheet("<sheetData><!-- <row r=\"3\"><c r=\"A3\"><v>5</v></c></row> --><row r=\"1\"><!-- <c r=\"B1\"><v>9</v></c> -->" +
                         cells({{"A1", "1"}}) + "<c r=\"C1\"><!-- <v>4</v> --><v>3</v></c></row><!-- <row r=\"2\"> --></sheetData>"); }, nullptr,
     [](Workbook& wb) {
         Worksheet* ws = wb.Sheets(1);
         EXPECT_EQ(ws->cells.maxRow(), 1);
         EXPECT_EQ(ws->Cells(1, 1).Value2(), CellValue::number(1));
         EXPECT_TRUE(ws->Cells(1, 2).Value2().isEmpty());
         EXPECT_EQ(ws->Cells(1, 3).Value2(), CellValue::number(3));
         EXPECT_TRUE(ws->Cells(3, 1).Value2().isEmpty());
     }},
    {"markup inside a comment before the string table is no table", [] {
         Parts p = oneSheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>", "<si><t>x</t></si>");
         setPart(p, QStringLiteral("xl/sharedStrings.xml"),
                 "<?xml version=\"1.0\"?><!-- <sst><si><t>旧</t></si></sst> --><sst xmlns=\"" + kMain + "\"><si><t>新</t></si></sst>");
         return p; }, nullptr,
     [](Workbook& wb) { EXPECT_EQ(wb.Sheets(1)->Cells(1, 1).Value2().asText(), QStringLiteral("新")); }},
    {"elements under a prefix of the main namespace", prefixedBook, nullptr,
     [](Workbook& wb) {
         Worksheet* ws = wb.Sheets(1);
         EXPECT_EQ(ws->Name(), QStringLiteral("凭证"));
         EXPECT_EQ(ws->Cells(1, 1).Value2(), CellValue::number(45000));
         EXPECT_TRUE(ws->Cells(1, 1).IsDate());
         EXPECT_EQ(ws->Cells(1, 2).Value2().asText(), QStringLiteral("银行存款"));
         EXPECT_EQ(ws->Cells(2, 1).Formula(), QStringLiteral("=A1+1"));
         EXPECT_EQ(ws->Cells(2, 2).Value2().asText(), QStringLiteral("内联"));
         EXPECT_EQ(wb.string(1), QStringLiteral("富文本"));
         EXPECT_EQ(ws->Cells(1, 2).ColumnWidth(), 20);
         EXPECT_EQ(ws->merges.size(), 1u);
         ASSERT_EQ(wb.Names().size(), 1u);
         EXPECT_EQ(wb.Names()[0].refersTo, QStringLiteral("凭证!$A$1:$B$2"));
     }},

    // numbers out of range
    // each refused saying which sheet and why
    {"column letters past the sheet", [] { return oneSheet("<sheetData><row r=\"1\"><c r=\"VDYRVNESJ1\"><v>1</v></c></row></sheetData>"); },
     "单元格数据格式错误：单元格 VDYRVNESJ1 的列超出了工作表的 16384 列"},
    {"column XFE", [] { return oneSheet("<sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row></sheetData>"); },
     "工作表“Sheet1”（部件 xl/worksheets/sheet1.xml）的单元格数据格式错误：单元格 XFE1 的列超出了工作表的 16384 列"},
    {"row digits past the sheet", [] { return oneSheet("<sheetData><row r=\"1\"><c r=\"A99999999999999991\"><v>1</v></c></row></sheetData>"); },
     "单元格数据格式错误：单元格 A99999999999999991 的行超出了工作表的 1048576 行"},
    {"a row past the sheet", [] { return oneSheet("<sheetData><row r=\"1048577\"><c><v>1</v></c></row></sheetData>"); },
     "单元格数据格式错误：第 1048577 行超出了工作表的 1048576 行"},
    {"a row number past every number", [] { return oneSheet("<sheetData><row r=\"99999999999999999999\"><c><v>1</v></c></row></sheetData>"); },
     "单元格数据格式错误：第 99999999999999999999 行超出了工作表的 1048576 行"},
    {"a row without its number after the last row", [] {
         return oneSheet("<sheetData><row r=\"1048576\"><c><v>1</v></c></row><row><c><v>2</v></c></row></sheetData>"); },
     "单元格数据格式错误：第 1048577 行超出了工作表的 1048576 行"},
    // an end tag missing: the search for it must not run on into the cells after it
    {"a formula without its end tag", [] {
         return oneSheet("<sheetData><row r=\"1\"><c r=\"A1\"><f>1+1</c></row><row r=\"2\"><c r=\"A2\"><f>2</f></c></row></sheetData>"); },
     "单元格数据格式错误"},
    {"a value without its end tag", [] {
         return oneSheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row></sheetData>"); },
     "单元格数据格式错误"},
    {"an inline string without its end tag", [] {
         return oneSheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></c></row>"
                         "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>b</t></is></c></row></sheetData>"); },
     "单元格数据格式错误"},
    {"inline rich text with run properties", [] {
         return oneSheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><rPr><charset val=\"134\"/><color rgb=\"FF000000\"/>"
                         "<rFont val=\"宋体\"/></rPr><t>甲</t></r><r><t>乙</t></r></is></c><c r=\"B1\"><f>A1&amp;\"&lt;c&gt;\"</f><v>1</v></c></row></sheetData>"); }, nullptr,
     [](Workbook& wb) {
         EXPECT_EQ(wb.Sheets(1)->Cells(1, 1).Value2().asText(), QStringLiteral("甲乙"));
         EXPECT_EQ(wb.Sheets(1)->Cells(1, 2).Formula(), QStringLiteral("=A1&\"<c>\""));
     }},
    {"the last cell of the sheet", [] { return oneSheet("<sheetData><row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row></sheetData>"); }, nullptr,
     [](Workbook& wb) { EXPECT_EQ(wb.Sheets(1)->Cells(kMaxRows, kMaxCols).Value2(), CellValue::number(1)); }},
    {"dates outside the calendar", [] {
         return withStyles(oneSheet("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1e300</v></c><c r=\"B1\" s=\"2\"><v>1e300</v></c>"
                                    "<c r=\"C1\" s=\"1\"><v>2958466</v></c><c r=\"D1\" s=\"1\"><v>2958465</v></c><c r=\"E1\" s=\"2\"><v>-1</v></c>"
                                    "</row></sheetData>"), dateStyles()); }, nullptr,
     [](Workbook& wb) {
         Worksheet* ws = wb.Sheets(1);
         for (int c : {1, 2, 3, 5}) {
             const QString t = ws->Cells(1, c).Text();
             EXPECT_FALSE(t.isEmpty()) << c;
             EXPECT_EQ(t.count(u'#'), t.size()) << c << ' ' << t.toStdString();
         }
         EXPECT_EQ(ws->Cells(1, 4).Text(), QStringLiteral("9999/12/31"));
     }},
    {"a huge value quoted in a message", [] {
         return oneSheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>" + noise(8 << 20) + "</v></c></row></sheetData>", "<si><t>a</t></si>"); },
     "共享字符串"},
};

class Hostile : public ::testing::TestWithParam<Case> {
protected:
    zt::test::ScratchDir dir;
};

TEST_P(Hostile, OpensAsOthersReadItOrIsRefusedClearly) {
    const Case& c = GetParam();
    const QString path = dir.file(QStringLiteral("hostile.xlsx"));
    sheettest::writeZip(path, c.build());
    Application app;
    Workbook wb(&app);
    QElapsedTimer clock;
    clock.start();
    try {
        xlsx::load(wb, path, c.limits);
        if (c.refused) { ADD_FAILURE() << "opened; expected a refusal with " << c.refused; return; }
    } catch (const SheetError& e) {
        const QString m = e.message();
        if (!c.refused) { ADD_FAILURE() << "refused: " << m.toStdString(); return; }
        EXPECT_TRUE(m.contains(QString::fromUtf8(c.refused))) << m.toStdString();
        // whatever the file holds, the message stays readable
        EXPECT_LT(m.size(), 300) << m.left(300).toStdString();
        return;
    }
    if (c.check) c.check(wb);
    // a bound far above the milliseconds these take, far below the seconds they took
    // when work grew with a part's references, a span or the square of a count
    EXPECT_LT(clock.elapsed(), 60000);
    // what was read can be written and read again
    wb.SaveAs(dir.file(QStringLiteral("again.xlsx")));
    Application app2;
    EXPECT_NO_THROW(app2.Open(dir.file(QStringLiteral("again.xlsx"))));
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Packages, Hostile, ::testing::ValuesIn(kCases), caseName);

TEST(HostileDates, OutOfRangeSerialsShowHashes) {
    struct { double v; const char* fmt; } const cases[] = {
        {1e300, "yyyy/m/d"}, {1e300, "[h]:mm:ss"}, {1e19, "yyyy/m/d h:mm"}, {2958466, "yyyy/m/d"}, {-0.5, "h:mm"},
    };
    for (const auto& c : cases) {
        const QString t = formatValue(CellValue::number(c.v), QString::fromUtf8(c.fmt), false);
        EXPECT_TRUE(!t.isEmpty() && t.count(u'#') == t.size()) << c.v << ' ' << c.fmt << " -> " << t.toStdString();
    }
    EXPECT_EQ(formatValue(CellValue::number(2958465), QStringLiteral("yyyy/m/d"), false), QStringLiteral("9999/12/31"));
}

// A number cell holds what another writer put there; a value that is no number is not 0.
TEST(HostileNumbers, AValueThatIsNoNumberIsKeptAsTheTextItHolds) {
    struct Case { const char* stored; std::optional<double> number; const char* text; };
    const double largest = std::numeric_limits<double>::max();
    const Case cases[] = {
        {"12.5", 12.5, nullptr},
        {" -3e2 ", -300, nullptr},
        {"+7", 7, nullptr},
        {".5", 0.5, nullptr},
        {"1e-400", 0, nullptr},                 // too small for a double: 0, as other programs read it
        {"1.7976931348623157e+308", largest, nullptr},
        {"1.797693134862316e+308", largest, nullptr},    // the largest double to 16 digits rounds past it
        {"1.79769313486232E+308", largest, nullptr},     // and to 15
        {"-1.797693134862316e+308", -largest, nullptr},
        {"abc", std::nullopt, "abc"},
        {"1e400", std::nullopt, "1e400"},
        {"-1e400", std::nullopt, "-1e400"},
        {"1.8e308", std::nullopt, "1.8e308"},
        {"0x10", std::nullopt, "0x10"},
        {"1,5", std::nullopt, "1,5"},
        {"inf", std::nullopt, "inf"},
        {"NaN", std::nullopt, "NaN"},
        {"1e", std::nullopt, "1e"},
        {"+-5", std::nullopt, "+-5"},
        {"&lt;5&gt;", std::nullopt, "<5>"},
    };
    QByteArray row = "<row r=\"1\">";
    int col = 0;
    for (const Case& c : cases) row += "<c r=\"" + columnName(++col).toLatin1() + "1\"><v>" + c.stored + "</v></c>";
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("numbers.xlsx"));
    sheettest::writeZip(path, oneSheet("<sheetData>" + row + "</row></sheetData>"));
    Application app;
    Workbook* wb = app.Open(path);
    checkSavedToo(*wb, [&](Workbook& b) {
        int c = 0;
        for (const Case& k : cases) {
            const CellValue v = b.Sheets(1)->Cells(1, ++c).Value2();
            if (k.number) EXPECT_EQ(v, CellValue::number(*k.number)) << k.stored;
            else EXPECT_EQ(v, CellValue::text(QString::fromUtf8(k.text))) << k.stored;
        }
    });
}

// A formula's cached value that is no number is no cached value: the formula gives it.
TEST(HostileNumbers, AFormulaWhoseCachedValueIsNoNumberIsCalculated) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("cached.xlsx"));
    sheettest::writeZip(path, oneSheet("<sheetData><row r=\"1\">" + cells({{"A1", "2"}}) +
                                       "<c r=\"B1\"><f>A1*3</f><v>abc</v></c></row></sheetData>"));
    Application app;
    EXPECT_EQ(app.Open(path)->Sheets(1)->Cells(1, 2).Value2(), CellValue::number(6));
}

// No cell holds a longer text than every spreadsheet program does: a file with one is refused,
// naming the sheet and the cell, whether the text is shared, inline or a number cell's.
TEST(HostileTexts, ACellLongerThanACellHoldsRefusesTheFileNamingIt) {
    const QByteArray longest(kMaxCellText, 'a');
    const QByteArray tooLong(kMaxCellText + 1, 'b');
    struct Case { const char* what; QByteArray body, sst; const char* cell; };
    const Case cases[] = {
        {"shared", "<sheetData><row r=\"4\"><c r=\"C4\" t=\"s\"><v>1</v></c></row></sheetData>",
         "<si><t>" + longest + "</t></si><si><t>" + tooLong + "</t></si>", "C4"},
        {"inline", "<sheetData><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>" + tooLong + "</t></is></c></row></sheetData>", {}, "B2"},
        {"formula's", "<sheetData><row r=\"3\"><c r=\"D3\" t=\"str\"><f>\"b\"</f><v>" + tooLong + "</v></c></row></sheetData>", {}, "D3"},
        {"number cell's", "<sheetData><row r=\"9\"><c r=\"A9\"><v>" + tooLong + "</v></c></row></sheetData>", {}, "A9"},
    };
    zt::test::ScratchDir dir;
    for (const Case& c : cases) {
        const QString path = dir.file(QStringLiteral("long.xlsx"));
        sheettest::writeZip(path, oneSheet(c.body, c.sst));
        Application app;
        try {
            app.Open(path);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const SheetError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("工作表“Sheet1”单元格 %1").arg(QString::fromLatin1(c.cell)))) << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("32767"))) << e.message().toStdString();
        }
    }
    // the longest text a cell holds, and a longer one no cell refers to, open
    const QString path = dir.file(QStringLiteral("longest.xlsx"));
    sheettest::writeZip(path, oneSheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>",
                                       "<si><t>" + longest + "</t></si><si><t>" + tooLong + "</t></si>"));
    Application app;
    EXPECT_EQ(app.Open(path)->Sheets(1)->Cells(1, 1).Value2().asText().size(), kMaxCellText);
}

// A book whose every part the reader parses says something a test can see: its sheet name
// (workbook), a shared string, an inline string, a date format (styles), a comment with its
// author, a theme colour and the relationships and content types that lead to them.
Parts everyPartBook() {
    Parts p = withStyles(oneSheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>内联</t></is></c>"
                                  "<c r=\"C1\" s=\"1\"><v>45000</v></c></row></sheetData>",
                                  "<si><t>银行存款</t></si>"),
                         dateStyles());
    for (auto& [n, b] : p) {
        if (n == QLatin1String("xl/workbook.xml")) b.replace("name=\"Sheet1\"", "name=\"凭证表\"");
        if (n == QLatin1String("xl/_rels/workbook.xml.rels"))
            b.replace("</Relationships>", "<Relationship Id=\"rId97\" Type=\"" + kRelBase + "theme\" Target=\"theme/theme1.xml\"/></Relationships>");
    }
    setPart(p, QStringLiteral("xl/theme/theme1.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
            "<a:themeElements><a:clrScheme name=\"x\"><a:dk1><a:srgbClr val=\"112233\"/></a:dk1></a:clrScheme></a:themeElements></a:theme>");
    setPart(p, QStringLiteral("xl/comments1.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><comments xmlns=\"" + kMain + "\"><authors><author>李四</author></authors><commentList>"
            "<comment ref=\"A1\" authorId=\"0\"><text><t>备注</t></text></comment></commentList></comments>");
    setPart(p, QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), rels({{"comments", "../comments1.xml"}}));
    return p;
}

void checkEveryPart(Workbook& wb) {
    ASSERT_EQ(wb.SheetCount(), 1);
    Worksheet* ws = wb.Sheets(1);
    EXPECT_EQ(ws->Name(), QStringLiteral("凭证表"));
    EXPECT_EQ(ws->Cells(1, 1).Value2(), CellValue::text(QStringLiteral("银行存款")));
    EXPECT_EQ(ws->Cells(1, 2).Value2(), CellValue::text(QStringLiteral("内联")));
    EXPECT_EQ(ws->Cells(1, 3).Value2(), CellValue::number(45000));
    EXPECT_TRUE(wb.styles().isDateStyle(ws->styleAt(1, 3)));
    EXPECT_EQ(wb.styles().resolveRgb(ColorSpec{ColorSpec::Theme, 0, 1, 0, 0}, 0), 0x112233u);
    ASSERT_EQ(ws->Comments().size(), 1u);
    EXPECT_EQ(ws->Comments()[0].text, QStringLiteral("备注"));
    EXPECT_EQ(ws->Comments()[0].author, QStringLiteral("李四"));
}

// The book at `path`, or null with the reader's message as the test's failure.
Workbook* openedOrFailed(Application& app, const QString& path) {
    try {
        return app.Open(path);
    } catch (const SheetError& err) {
        ADD_FAILURE() << err.message().toStdString();
        return nullptr;
    }
}

// The parts written to `path` open as everyPartBook() reads, named as it is, before and after a
// save.
void readsAsEveryPartBook(const Parts& p, const QString& path) {
    sheettest::writeZip(path, p);
    Application app;
    Workbook* wb = openedOrFailed(app, path);
    if (!wb) return;
    EXPECT_EQ(xlsx::sheetNames(path), QStringList{QStringLiteral("凭证表")});
    checkSavedToo(*wb, checkEveryPart);
}

// The part's text in another encoding, its declaration saying so.
QByteArray encoded(QByteArray utf8, QStringConverter::Encoding to, bool bom, const char* name) {
    utf8.replace("encoding=\"UTF-8\"", QByteArray("encoding=\"") + name + "\"");
    QStringEncoder encode(to, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encode(QString::fromUtf8(utf8));
}

// A part another writer stored in UTF-16 or UTF-32 reads as its UTF-8 original, whichever part
// it is: the cells' and strings' fast readers would otherwise find no markup in it and read an
// empty sheet. The saved book reads the same.
TEST(HostileEncodings, EveryPartReadsTheSameInEveryEncodingAnXmlParserTakes) {
    const struct { const char* name; QStringConverter::Encoding to; bool bom; } encodings[] = {
        {"UTF-16", QStringConverter::Utf16LE, true}, {"UTF-16", QStringConverter::Utf16BE, true},
        {"UTF-16", QStringConverter::Utf16LE, false}, {"UTF-16BE", QStringConverter::Utf16BE, false},
        {"UTF-32", QStringConverter::Utf32LE, true},
    };
    const Parts original = everyPartBook();
    QStringList names;
    for (const auto& [n, b] : original) names << n;
    names << QStringLiteral("every part");
    zt::test::ScratchDir dir;
    for (const auto& e : encodings) {
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString() + " in " + e.name + (e.bom ? " with" : " without") + " a byte-order mark, " + QStringConverter::nameForEncoding(e.to));
            Parts p = original;
            for (auto& [n, b] : p)
                if (n == name || name == QLatin1String("every part")) b = encoded(b, e.to, e.bom, e.name);
            readsAsEveryPartBook(p, dir.file(QStringLiteral("encoded.xlsx")));
        }
    }
}

// A part declared Latin-1 reads as Latin-1 in its cells as in the rest of it; bytes that are
// not the encoding they claim refuse the file, naming the part.
TEST(HostileEncodings, Latin1ReadsAsLatin1AndBrokenUtf16IsRefusedNamingThePart) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("latin1.xlsx"));
    Parts p = oneSheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>caf\xC3\xA9</t></is></c></row></sheetData>"
                       "<headerFooter><oddHeader>&amp;C\xC3\xA9t\xC3\xA9</oddHeader></headerFooter>");
    for (auto& [n, b] : p)
        if (n == QLatin1String("xl/worksheets/sheet1.xml")) b = encoded(b, QStringConverter::Latin1, false, "ISO-8859-1");
    sheettest::writeZip(path, p);
    {
        Application app;
        Workbook* wb = app.Open(path);
        EXPECT_EQ(wb->Sheets(1)->Cells(1, 1).Value2(), CellValue::text(QStringLiteral("café")));
        EXPECT_EQ(wb->Sheets(1)->PageSetup().CenterHeader(), QStringLiteral("été"));
    }
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/workbook.xml", "xl/sharedStrings.xml"}) {
        Parts broken = oneSheet("<sheetData/>", "<si><t>x</t></si>");
        for (auto& [n, b] : broken)
            if (n == QLatin1String(part)) b = encoded(b, QStringConverter::Utf16LE, true, "UTF-16") + "\x3C";
        sheettest::writeZip(path, broken);
        Application app;
        try {
            app.Open(path);
            ADD_FAILURE() << part << ": opened";
        } catch (const SheetError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(part))) << e.message().toStdString();
        }
    }
}

// The part's elements below its root under a second prefix `q` bound to the namespace the
// elements are in, as some libraries write them: unprefixed ones (in the default namespace)
// and those under `prefix` alike. The root keeps its own name and declarations.
QByteArray underSecondPrefix(const QByteArray& xml, const QByteArray& uri, const QByteArray& prefix = QByteArray()) {
    QByteArray out;
    int depth = 0;
    for (qsizetype i = 0; i < xml.size(); ++i) {
        out += xml[i];
        if (xml[i] != '<' || i + 1 >= xml.size() || xml[i + 1] == '?' || xml[i + 1] == '!') continue;
        const bool end = xml[i + 1] == '/';
        const qsizetype name = i + 1 + (end ? 1 : 0);
        qsizetype e = name;
        while (e < xml.size() && xml[e] != ' ' && xml[e] != '>' && xml[e] != '/') ++e;
        const QByteArray q = xml.mid(name, e - name);
        const bool selfClosed = !end && xml[xml.indexOf('>', e) - 1] == '/';
        if (end) --depth;
        const bool ours = prefix.isEmpty() ? !q.contains(':') : q.startsWith(prefix + ':');
        if (end) out += '/';
        if (depth == 0) out += end ? q : q + " xmlns:q=\"" + uri + "\"";
        else out += ours ? "q:" + (prefix.isEmpty() ? q : q.mid(prefix.size() + 1)) : q;
        if (!end && !selfClosed) ++depth;
        i = e - 1;
    }
    return out;
}

// Every part the reader parses reads the same when the namespace its elements are in is bound
// to a second prefix as well and the elements are written under it: elements are matched by
// their namespace, not by the prefix a writer chose. The saved book reads the same.
TEST(HostileNamespaces, ASecondPrefixOfAPartsNamespaceIsReadInEveryPart) {
    const QByteArray rels = "http://schemas.openxmlformats.org/package/2006/relationships";
    const struct { const char* part; QByteArray uri, prefix; } cases[] = {
        {"xl/worksheets/sheet1.xml", kMain, {}},
        {"xl/sharedStrings.xml", kMain, {}},
        {"xl/workbook.xml", kMain, {}},
        {"xl/styles.xml", kMain, {}},
        {"xl/comments1.xml", kMain, {}},
        {"xl/theme/theme1.xml", "http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
        {"xl/_rels/workbook.xml.rels", rels, {}},
        {"_rels/.rels", rels, {}},
        {"xl/worksheets/_rels/sheet1.xml.rels", rels, {}},
        {"[Content_Types].xml", "http://schemas.openxmlformats.org/package/2006/content-types", {}},
    };
    zt::test::ScratchDir dir;
    Parts every = everyPartBook();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        Parts p = everyPartBook();
        bool found = false;
        for (auto& [n, b] : p) {
            if (n != QLatin1String(c.part)) continue;
            b = underSecondPrefix(b, c.uri, c.prefix);
            found = true;
        }
        for (auto& [n, b] : every)
            if (n == QLatin1String(c.part)) b = underSecondPrefix(b, c.uri, c.prefix);
        ASSERT_TRUE(found);
        readsAsEveryPartBook(p, dir.file(QStringLiteral("prefixed.xlsx")));
    }
    SCOPED_TRACE("every part");
    readsAsEveryPartBook(every, dir.file(QStringLiteral("every.xlsx")));
}

// A relationship id under another prefix bound to the relationships namespace names the sheet
// as r:id does.
TEST(HostileNamespaces, ARelationshipIdUnderAnotherPrefixNamesItsPart) {
    Parts p = everyPartBook();
    for (auto& [n, b] : p)
        if (n == QLatin1String("xl/workbook.xml")) b.replace("xmlns:r=", "xmlns:rel=").replace(" r:id=", " rel:id=");
    zt::test::ScratchDir dir;
    readsAsEveryPartBook(p, dir.file(QStringLiteral("rel.xlsx")));
}

// A table part written under a second prefix keeps its id when a table is added: the new one
// takes another, as a workbook's tables must have ids of their own.
TEST(HostileNamespaces, ATableUnderASecondPrefixKeepsItsIdFromANewTable) {
    Parts p = sharedTableBook(1, 2);
    for (auto& [n, b] : p)
        if (n == QLatin1String("xl/tables/table1.xml"))
            b.replace("<table xmlns=", "<x:table xmlns:x=").replace("<table", "<x:table").replace("</table", "</x:table");
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("table.xlsx"));
    sheettest::writeZip(path, p);
    {
        Application app;
        Worksheet* ws = app.Open(path)->Sheets(1);
        ws->addTable(QStringLiteral("新表"), ws->RangeA1("D1:E3"));
        ws->Parent()->Save();
    }
    std::set<unsigned> ids;
    for (const char* part : {"xl/tables/table1.xml", "xl/tables/table2.xml"}) {
        pugi::xml_document d;
        const QByteArray xml = sheettest::readZipEntry(path, QLatin1String(part));
        ASSERT_TRUE(d.load_buffer(xml.constData(), std::size_t(xml.size()))) << part;
        for (pugi::xml_node n = d.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element) ids.insert(n.attribute("id").as_uint());
    }
    EXPECT_EQ(ids.size(), 2u);
}

// Elements of another namespace are no data wherever they stand, however their names look; a
// part that takes an element out of every namespace where its readers want one is refused.
TEST(HostileNamespaces, AnElementOfAnotherNamespaceIsNoData) {
    Parts p = oneSheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c xmlns=\"urn:other\" r=\"C1\"><v>9</v></c>"
                       "<o:c xmlns:o=\"urn:other\" r=\"D1\"><o:v>8</o:v></o:c><c r=\"E1\" t=\"s\"><v>0</v></c></row>"
                       "<row xmlns=\"urn:other\" r=\"2\"><c r=\"A2\"><v>7</v></c></row></sheetData>",
                       "<si xmlns=\"urn:other\"><t>不是</t></si><si><t>银行存款</t></si>");
    for (auto& [n, b] : p)
        if (n == QLatin1String("xl/workbook.xml"))
            b.replace("</sheets>", "<sheet xmlns=\"urn:other\" name=\"假\" sheetId=\"9\" r:id=\"rId1\"/></sheets>");
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("other.xlsx"));
    sheettest::writeZip(path, p);
    Application app;
    checkSavedToo(*app.Open(path), [](Workbook& wb) {
        ASSERT_EQ(wb.SheetCount(), 1);
        Worksheet* ws = wb.Sheets(1);
        EXPECT_EQ(ws->Cells(1, 1).Value2(), CellValue::number(1));
        EXPECT_TRUE(ws->Cells(1, 3).Value2().isEmpty());
        EXPECT_TRUE(ws->Cells(1, 4).Value2().isEmpty());
        EXPECT_EQ(ws->Cells(1, 5).Value2(), CellValue::text(QStringLiteral("银行存款")));
        EXPECT_EQ(ws->cells.maxRow(), 1);
    });
    // no namespace at all where the part's root has one
    sheettest::writeZip(path, oneSheet("<sheetData><row r=\"1\"><c xmlns=\"\" r=\"A1\"><v>1</v></c></row></sheetData>"));
    try {
        Application again;
        again.Open(path);
        ADD_FAILURE() << "opened";
    } catch (const SheetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("xl/worksheets/sheet1.xml"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("命名空间"))) << e.message().toStdString();
    }
}

// A sheet part large enough to be read in pieces as it inflates, with a namespace declared
// deep among its cells, reads those cells by their namespace too.
TEST(HostileNamespaces, ADeclarationAmongTheCellsOfALargePartIsHeeded) {
    QByteArray rows = "<sheetData>";
    constexpr int kRows = 120000;
    for (int r = 1; r <= kRows; ++r) rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) + "</v></c></row>";
    rows += "<row r=\"" + QByteArray::number(kRows + 1) + "\"><x:c xmlns:x=\"" + kMain + "\" r=\"A" + QByteArray::number(kRows + 1) +
            "\"><x:v>5</x:v></x:c><c xmlns=\"urn:other\" r=\"B" + QByteArray::number(kRows + 1) + "\"><v>6</v></c></row></sheetData>";
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("large.xlsx"));
    sheettest::writeZip(path, oneSheet(rows));
    ASSERT_GT(rows.size(), 4 << 20);
    Application app;
    Workbook* wb = app.Open(path);
    Worksheet* ws = wb->Sheets(1);
    EXPECT_EQ(ws->Cells(kRows, 1).Value2(), CellValue::number(kRows));
    EXPECT_EQ(ws->Cells(kRows + 1, 1).Value2(), CellValue::number(5));
    EXPECT_TRUE(ws->Cells(kRows + 1, 2).Value2().isEmpty());
}

// A part's bytes in an encoding ICU has under that name.
QByteArray inEncoding(const QByteArray& utf8, const char* encoding) {
    const QString text = QString::fromUtf8(utf8);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(encoding, &status);
    QByteArray out(text.size() * 4 + 16, Qt::Uninitialized);
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()), reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    ucnv_close(conv);
    EXPECT_TRUE(U_SUCCESS(status)) << encoding;
    out.truncate(n);
    return out;
}

// A part declared in one of the Chinese national encodings reads as its text, whichever part
// it is; writers that declare GB2312 use GBK's characters too.
TEST(HostileEncodings, ChineseNationalEncodingsReadAsTheirText) {
    const Parts original = everyPartBook();
    const struct { const char* declared; const char* bytes; } encodings[] = {{"GBK", "GBK"}, {"GB2312", "GBK"}, {"gb18030", "GB18030"}};
    zt::test::ScratchDir dir;
    for (const auto& e : encodings) {
        for (const char* name : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml", "xl/comments1.xml"}) {
            SCOPED_TRACE(std::string(name) + " in " + e.declared);
            Parts p = original;
            for (auto& [n, b] : p) {
                if (n != QLatin1String(name)) continue;
                // a character GB2312 lacks and GBK has, beside the book's own
                b.replace("备注", "備註").replace("内联", "內聯");
                b = inEncoding(QByteArray(b).replace("encoding=\"UTF-8\"", QByteArray("encoding=\"") + e.declared + "\""), e.bytes);
            }
            const QString path = dir.file(QStringLiteral("gbk.xlsx"));
            sheettest::writeZip(path, p);
            Application app;
            Workbook* wb = openedOrFailed(app, path);
            if (!wb) continue;
            Worksheet* ws = wb->Sheets(1);
            EXPECT_EQ(ws->Name(), QStringLiteral("凭证表"));
            EXPECT_EQ(ws->Cells(1, 1).Value2(), CellValue::text(QStringLiteral("银行存款")));
            const bool sheet = QLatin1String(name) == QLatin1String("xl/worksheets/sheet1.xml");
            EXPECT_EQ(ws->Cells(1, 2).Value2(), CellValue::text(sheet ? QStringLiteral("內聯") : QStringLiteral("内联")));
            ASSERT_EQ(ws->Comments().size(), 1u);
            const bool comments = QLatin1String(name) == QLatin1String("xl/comments1.xml");
            EXPECT_EQ(ws->Comments()[0].text, comments ? QStringLiteral("備註") : QStringLiteral("备注"));
        }
    }
}

// Text that would be read as other text, or lose characters, refuses the file naming the part
// and the cause, as strict readers do: bytes that are not the UTF-8 the part is taken to be in
// (GBK undeclared), NUL and other control characters XML does not allow, references to NUL,
// an encoding this reader does not know, and bytes that are not the encoding declared. Every
// part the reader parses is held to it, in its cells as in its other text.
TEST(HostileEncodings, TextThatWouldBeReadOtherwiseRefusesTheFileNamingThePart) {
    const QByteArray gbk = inEncoding("库存现金", "GBK");
    const struct {
        const char* what;
        const char* part;
        std::function<QByteArray(QByteArray)> damage;
        const char* says;
    } cases[] = {
        {"GBK undeclared in a cell", "xl/worksheets/sheet1.xml", [&](QByteArray b) { return b.replace("内联", gbk); }, "UTF-8"},
        {"GBK undeclared in a shared string", "xl/sharedStrings.xml", [&](QByteArray b) { return b.replace("银行存款", gbk); }, "UTF-8"},
        {"GBK undeclared in a sheet name", "xl/workbook.xml", [&](QByteArray b) { return b.replace("凭证表", gbk); }, "UTF-8"},
        {"GBK undeclared in a comment", "xl/comments1.xml", [&](QByteArray b) { return b.replace("备注", gbk); }, "UTF-8"},
        {"a NUL in a cell", "xl/worksheets/sheet1.xml", [](QByteArray b) { return b.replace("内联", QByteArray("内\0联", 7)); }, "U+0000"},
        {"a NUL in a shared string", "xl/sharedStrings.xml", [](QByteArray b) { return b.replace("银行存款", QByteArray("银行\0存款", 13)); }, "U+0000"},
        {"a control character in a sheet name", "xl/workbook.xml", [](QByteArray b) { return b.replace("凭证表", "凭证\x01表"); }, "U+0001"},
        {"a reference to NUL in a cell", "xl/worksheets/sheet1.xml", [](QByteArray b) { return b.replace("内联", "内&#0;联"); }, "字符引用"},
        {"a reference to NUL in a shared string", "xl/sharedStrings.xml", [](QByteArray b) { return b.replace("银行存款", "银行&#x0;存款"); }, "字符引用"},
        {"a malformed reference in a cell", "xl/worksheets/sheet1.xml", [](QByteArray b) { return b.replace("内联", "内&#xZZ;联"); }, "字符引用"},
        {"a control character's reference in a cell", "xl/worksheets/sheet1.xml", [](QByteArray b) { return b.replace("内联", "内&#1;联"); }, "字符引用"},
        {"a control character's reference in a sheet name", "xl/workbook.xml", [](QByteArray b) { return b.replace("凭证表", "凭证&#x1F;表"); }, "字符引用"},
        {"a surrogate's reference in a comment", "xl/comments1.xml", [](QByteArray b) { return b.replace("备注", "备&#xD800;注"); }, "字符引用"},
        {"an encoding not known", "xl/sharedStrings.xml", [](QByteArray b) { return b.replace("encoding=\"UTF-8\"", "encoding=\"x-no-such\""); }, "x-no-such"},
        {"bytes that are not the GBK declared", "xl/worksheets/sheet1.xml",
         [](QByteArray b) { return b.replace("encoding=\"UTF-8\"", "encoding=\"GBK\"").replace("内联", "\x81\x20"); }, "GBK"},
    };
    zt::test::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Parts p = everyPartBook();
        for (auto& [n, b] : p)
            if (n == QLatin1String(c.part)) b = c.damage(b);
        const QString path = dir.file(QStringLiteral("damaged.xlsx"));
        sheettest::writeZip(path, p);
        Application app;
        try {
            app.Open(path);
            ADD_FAILURE() << "opened";
        } catch (const SheetError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.part))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
        }
    }
    // the same characters as the file's own escapes, as writers keep them, read as they are
    Parts escaped = everyPartBook();
    for (auto& [n, b] : escaped)
        if (n == QLatin1String("xl/worksheets/sheet1.xml")) b.replace("内联", "内_x0000__x0001_联");
    const QString path = dir.file(QStringLiteral("escaped.xlsx"));
    sheettest::writeZip(path, escaped);
    Application app;
    EXPECT_EQ(app.Open(path)->Sheets(1)->Cells(1, 2).Value2(), CellValue::text(QStringLiteral("内") + QChar(0) + QChar(1) + QStringLiteral("联")));
}

// A styles part as other writers leave one: comments and white space among the records, a
// number format holding '>', lists this layer does not read, a namespace of its own.
const QByteArray kOddStyles =
    "<styleSheet xmlns=\"" + kMain + "\" xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">"
    "<numFmts count=\"1\"><!-- 亿 --><numFmt numFmtId=\"180\" formatCode=\"[&gt;=100000000]0.00,,&quot;亿&quot;;0\"/></numFmts>"
    "<fonts count=\"2\" x14ac:knownFonts=\"1\"><font><sz val=\"11\"/><name val=\"宋体\"/></font>\n  <font><b/><sz val=\"12\"/><name val=\"黑体\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"14\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"><alignment horizontal=\"center\"/></xf>"
    "<!-- <xf numFmtId=\"99\"/> --><xf numFmtId=\"180\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"常规\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"1\"><dxf><fill><patternFill><bgColor rgb=\"FF00FF00\"/></patternFill></fill></dxf></dxfs>"
    "<colors><mruColors><color rgb=\"FF123456\"/></mruColors></colors>"
    "<extLst><ext uri=\"{EB79DEF2-80B8-43e5-95BD-54CBDDF9020C}\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
    "<x14:slicerStyles defaultSlicerStyle=\"SlicerStyleLight1\"/></ext></extLst></styleSheet>";

// The records a styles part holds cost their specs, not a DOM of the part: a million records
// of one look in a file of a few hundred KB took half a gigabyte. Every record read is kept as
// the file had it, the lists as written, and what a command adds joins them.
TEST(HostileStyles, ListsAreKeptAsWrittenAndTheirRecordsAsSpecs) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("odd.xlsx"));
    sheettest::writeZip(path, withStyles(oneSheet("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>45000</v></c>"
                                                  "<c r=\"B1\" s=\"2\"><v>123456789</v></c><c r=\"C1\" s=\"3\"><v>1</v></c></row></sheetData>"),
                                         kOddStyles));
    const QString saved = dir.file(QStringLiteral("saved.xlsx"));
    {
        Application app;
        Workbook* wb = app.Open(path);
        Worksheet* ws = wb->Sheets(1);
        const StyleTable& st = wb->styles();
        EXPECT_TRUE(st.isDateStyle(ws->styleAt(1, 1)));
        EXPECT_EQ(st.font(st.xf(1).fontId).name, QStringLiteral("黑体"));
        EXPECT_EQ(st.xf(1).hAlign, QStringLiteral("center"));
        EXPECT_EQ(ws->Cells(1, 2).NumberFormat(), QStringLiteral("[>=100000000]0.00,,\"亿\";0"));
        EXPECT_EQ(st.xfCount(), 3u);
        std::uint32_t rgb = 0;
        ASSERT_TRUE(st.dxfFillRgb(0, &rgb));
        EXPECT_EQ(rgb, 0x00FF00u);
        // additions of every kind
        ws->Cells(2, 1).setNumberFormat(QStringLiteral("0.000"));
        ws->Cells(2, 1).Font().setBold(true);
        ws->Cells(2, 1).Interior().setColor(0x0000FF);
        ws->Cells(2, 1).Borders(xlEdgeTop).setLineStyle(xlContinuous);
        ws->Cells(3, 1).setStyle(QStringLiteral("Comma"));
        const int dxf = wb->styles().addDxfFill(0x3366FF);
        EXPECT_EQ(dxf, 1);
        ASSERT_TRUE(wb->styles().dxfFillRgb(dxf, &rgb));
        EXPECT_EQ(rgb, 0x3366FFu);
        wb->SaveAs(saved);
    }
    const QByteArray before = sheettest::readZipEntry(path, QStringLiteral("xl/styles.xml"));
    const QByteArray after = sheettest::readZipEntry(saved, QStringLiteral("xl/styles.xml"));
    // every list's content as it was, in its place
    for (const char* list : {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs", "colors", "extLst"}) {
        const QByteArray open = QByteArray("<") + list, close = QByteArray("</") + list + ">";
        const qsizetype b = before.indexOf('>', before.indexOf(open + ' ') >= 0 ? before.indexOf(open + ' ') : before.indexOf(open + '>')) + 1;
        const QByteArray content = before.mid(b, before.indexOf(close, b) - b);
        EXPECT_TRUE(after.contains(content)) << list << ": " << content.toStdString();
    }
    // each list counts its records, the added ones with them
    struct List { int count = -1, children = 0; };
    QHash<QString, List> lists;
    QString current;        // the list of that name read first, when inside it
    int depth = 0;
    QXmlStreamReader xml(after);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) --depth;
        if (token != QXmlStreamReader::StartElement) continue;
        if (++depth == 2) {
            const QString name = xml.name().toString();
            current = lists.contains(name) ? QString() : name;
            if (!current.isEmpty()) lists[name].count = xml.attributes().value(QStringLiteral("count")).toInt();
        } else if (depth == 3 && !current.isEmpty()) {
            ++lists[current].children;
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    for (const char* list : {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs"})
        EXPECT_EQ(lists.value(QString::fromLatin1(list)).count, lists.value(QString::fromLatin1(list)).children) << list;
    EXPECT_EQ(lists.value(QStringLiteral("dxfs")).count, 2);
    Application app;
    Workbook* wb = app.Open(saved);
    Worksheet* ws = wb->Sheets(1);
    EXPECT_TRUE(wb->styles().isDateStyle(ws->styleAt(1, 1)));
    EXPECT_EQ(ws->Cells(1, 2).NumberFormat(), QStringLiteral("[>=100000000]0.00,,\"亿\";0"));
    EXPECT_EQ(ws->Cells(2, 1).NumberFormat(), QStringLiteral("0.000"));
    EXPECT_TRUE(ws->Cells(2, 1).Font().Bold());
    EXPECT_EQ(ws->Cells(2, 1).Interior().Color(), 0x0000FF);
    EXPECT_EQ(ws->Cells(2, 1).Borders(xlEdgeTop).LineStyle(), xlContinuous);
    // the cell style added is read back and taken again, not added twice
    ws->Cells(4, 1).setStyle(QStringLiteral("Comma"));
    EXPECT_EQ(ws->Cells(4, 1).Style(), ws->Cells(3, 1).Style());
    EXPECT_NE(ws->Cells(3, 1).Style(), QStringLiteral("Normal"));
    std::uint32_t rgb = 0;
    ASSERT_TRUE(wb->styles().dxfFillRgb(1, &rgb));
    EXPECT_EQ(rgb, 0x3366FFu);
}

// A styles part holding, as a list of the root, the very element this layer holds a list's
// content by while it is read: a save that adds to the part puts every list's content in its own
// list, the file's element where the file had it, and no element of ours in the written part.
TEST(HostileStyles, AnElementLikeOursInThePartIsKeptAsTheFileHasIt) {
    zt::test::ScratchDir dir;
    // what the text between a list's start tag and its end tag is
    auto contentOf = [](const QByteArray& part, const char* list) {
        const qsizetype open = part.indexOf(QByteArray("<") + list);
        const qsizetype b = part.indexOf('>', open) + 1;
        return open < 0 ? QByteArray() : part.mid(b, part.indexOf(QByteArray("</") + list + ">", b) - b);
    };
    QByteArray styles = kOddStyles;
    styles.insert(styles.indexOf("<numFmts"), "<zt-kept n=\"0\"/>");
    styles.insert(styles.indexOf("<fills"), "<zt-kept n=\"2\"/><zt-kept1 n=\"0\"/>");
    const QString path = dir.file(QStringLiteral("odd.xlsx"));
    sheettest::writeZip(path, withStyles(oneSheet("<sheetData><row r=\"1\"><c r=\"B1\" s=\"2\"><v>123456789</v></c></row></sheetData>"), styles));
    const QString saved = dir.file(QStringLiteral("saved.xlsx"));
    {
        Application app;
        Workbook* wb = app.Open(path);
        wb->Sheets(1)->Cells(2, 1).Font().setBold(true);
        wb->SaveAs(saved);
    }
    const QByteArray after = sheettest::readZipEntry(saved, QStringLiteral("xl/styles.xml"));
    for (const char* list : {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs", "colors", "extLst"})
        EXPECT_TRUE(contentOf(after, list).startsWith(contentOf(styles, list))) << list << ": " << contentOf(after, list).toStdString();
    EXPECT_EQ(after.count("<zt-kept"), 3) << after.toStdString();
    EXPECT_TRUE(after.contains("<zt-kept n=\"0\"/><numFmts")) << after.toStdString();
    EXPECT_TRUE(after.contains("<zt-kept n=\"2\"/><zt-kept1 n=\"0\"/><fills")) << after.toStdString();
    Application app;
    Workbook* wb = app.Open(saved);
    EXPECT_EQ(wb->Sheets(1)->Cells(1, 2).NumberFormat(), QStringLiteral("[>=100000000]0.00,,\"亿\";0"));
    EXPECT_TRUE(wb->Sheets(1)->Cells(2, 1).Font().Bold());
}

// A figure of this process's memory in /proc/self/status ("VmRSS:", "VmHWM:"), in KiB.
long statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray name(field);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name)) return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

long residentKb() { return statusKb("VmRSS:"); }

TEST(HostileStyles, ARecordCostsItsSpecNotADomOfThePart) {
    constexpr int kRecords = 400000;
    QByteArray xfs;
    xfs.reserve(kRecords * 60);
    for (int i = 0; i < kRecords; ++i) xfs += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("many.xlsx"));
    sheettest::writeZip(path, withStyles(oneSheet("<sheetData/>"), "<styleSheet xmlns=\"" + kMain + "\"><cellXfs>" + xfs + "</cellXfs></styleSheet>"));
    xfs = QByteArray();
    ::malloc_trim(0);
    const long before = residentKb();
    Application app;
    Workbook* wb = app.Open(path);
    ASSERT_EQ(wb->styles().xfCount(), std::size_t(kRecords));
    ::malloc_trim(0);
    // the record's spec and its text, about 150 bytes; a DOM of the part held three times that
    const double perRecord = double(residentKb() - before) * 1024.0 / kRecords;
    EXPECT_LT(perRecord, 250.0);
}

// How far this process's resident memory rose above what it held before, while f ran, in bytes.
qint64 peakGrowth(const std::function<void()>& f) {
    ::malloc_trim(0);
    QFile peak(QStringLiteral("/proc/self/clear_refs"));
    // the peak counts again from what is resident now
    if (!peak.open(QIODevice::WriteOnly) || peak.write("5") != 1) return -1;
    peak.close();
    const long before = statusKb("VmRSS:");
    f();
    return qint64(statusKb("VmHWM:") - before) * 1024;
}

// One cell's text far longer than a cell holds, a few dozen MiB in a small file, costs no more
// than its part to read: whether it is shared (plain or in runs), inline (plain or in runs), a
// formula's value, a number cell's text or a formula, and whether its part is read whole or
// in blocks (the text does not compress). The file is refused naming the cell and the text's
// whole length, counted through entities, escapes and characters of several bytes.
TEST(HostileTexts, AHugeCellTextCostsNoMoreThanItsPartToRead) {
    constexpr qsizetype kRepeats = 2'000'000;
    // a, b, &, 中, A (an escape) and a character of two UTF-16 units: 7 units in 21 bytes
    const QByteArray unit = "ab&amp;\xE4\xB8\xAD_x0041_\xF0\x9D\x84\x9E";
    QByteArray mixed;
    mixed.reserve(unit.size() * kRepeats);
    for (qsizetype i = 0; i < kRepeats; ++i) mixed += unit;
    const qsizetype mixedLength = 7 * kRepeats;
    const QByteArray loose = noise(24 << 20);
    const QByteArray sharedCell = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>";
    auto oneCell = [](const QByteArray& c) { return "<sheetData><row r=\"1\"><c r=\"A1\"" + c + "</c></row></sheetData>"; };
    struct Case { const char* what; QByteArray body, sst; qsizetype length; const char* says; };
    const Case cases[] = {
        {"shared", sharedCell, "<si><t>" + mixed + "</t></si>", mixedLength, "单元格 A1 有"},
        {"shared in runs", sharedCell, "<si><r><rPr><b/></rPr><t>" + mixed + "</t></r></si>", mixedLength, "单元格 A1 有"},
        {"inline", oneCell(" t=\"inlineStr\"><is><t>" + mixed + "</t></is>"), {}, mixedLength, "单元格 A1 有"},
        {"inline in runs", oneCell(" t=\"inlineStr\"><is><r><t>" + mixed + "</t></r></is>"), {}, mixedLength, "单元格 A1 有"},
        {"a formula's value", oneCell(" t=\"str\"><f>\"b\"</f><v>" + mixed + "</v>"), {}, mixedLength, "单元格 A1 有"},
        {"a number cell's text", oneCell("><v>" + mixed + "</v>"), {}, mixedLength, "单元格 A1 有"},
        {"a formula", oneCell("><f>" + mixed + "</f><v>1</v>"), {}, mixedLength, "单元格 A1的公式有"},
        {"inline, read in blocks", oneCell(" t=\"inlineStr\"><is><t>" + loose + "</t></is>"), {}, loose.size(), "单元格 A1 有"},
    };
    zt::test::ScratchDir dir;
    for (const Case& c : cases) {
        const QString path = dir.file(QStringLiteral("huge.xlsx"));
        sheettest::writeZip(path, oneSheet(c.body, c.sst));
        const qint64 part = c.body.size() + c.sst.size();
        QString refusal;
        const qint64 growth = peakGrowth([&] {
            Application app;
            try {
                app.Open(path);
            } catch (const SheetError& e) {
                refusal = e.message();
            }
        });
        ASSERT_GE(growth, 0) << "the peak of resident memory cannot be read again here";
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.says))) << c.what << ": " << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral(" %1 个字符").arg(c.length))) << c.what << ": " << refusal.toStdString();
        // the part inflated and its stored bytes, and a byte and a half a character for the
        // rest: decoded whole, the text took two bytes a character, and the string table as much
        EXPECT_LT(growth, part + QFileInfo(path).size() + 3 * c.length / 2) << c.what << ": " << growth / (1 << 20) << " MiB for a part of "
                                                                         << part / (1 << 20) << " MiB";
    }
}

} // namespace
