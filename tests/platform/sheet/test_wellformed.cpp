// Well-formed XML from other writers that leaves the markup the fast readers of cells and
// strings read in place: each part must read as an XML parser reads it, or be refused naming
// the part and the cause, never be read into other figures or text.
#include "fixture.h"

#include "platform/sheet/calc.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheet/xlsx.h"
#include "tests/support/test_env.h"

#include <unicode/ucnv.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace sheet;
using sheettest::Parts;

namespace wellformedtest {

// `count` namespace declarations, as a writer may put before r, s or t.
QByteArray declarations(int count) {
    // The index goes into both prefix and address, because XML forbids one element to carry the
    // same attribute twice. Each piece starts with a blank, so the result can stand directly after
    // an element name: for a count of 2 it declares p0 as urn:x0 and p1 as urn:x1.
    QByteArray x;
    for (int i = 0; i < count; ++i) x += " xmlns:p" + QByteArray::number(i) + "=\"urn:x" + QByteArray::number(i) + "\"";
    return x;
}

// `count` attributes no reader knows.
QByteArray unknownAttributes(int count) {
    // Names run a0, a1 and so on, each with its own index as value, so none repeats within an
    // element and none equals the r, s, t, ref or si that the readers look for.
    QByteArray x;
    for (int i = 0; i < count; ++i) x += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return x;
}

// With empty rows the end tag is still written, and book() depends on that: it looks for the end
// tag to find where the filler goes.
QByteArray cells(const QByteArray& rows) { return "<sheetData>" + rows + "</sheetData>"; }

// Rows from 100 on, enough to make the sheet part large enough to be read in blocks as it inflates.
QByteArray filler() {
    // Column A of each row holds the row's own number, so the last cell can be checked without a
    // table: A120099 holds 120099. The cases stay in rows 1 to 9, hence starting at 100 keeps the
    // rows in ascending order with no row given twice. The 120,000 rows come to about 6 MB of XML.
    QByteArray x;
    for (int r = 100; r < 120100; ++r)
        x += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) + "</v></c></row>";
    return x;
}

// A case sets either refused or check. The test calls check without looking whether it is set, and
// an empty std::function throws when called, so a case with refused left null needs a check.
struct Case {
    const char* name;
    QByteArray sheet;                               // the sheet's body: sheetData and what follows
    // Only the si elements, in index order; a cell of type s refers to them by position from 0.
    QByteArray sst = {};
    const char* refused = nullptr;                  // part of the message when it must be refused
    std::function<void(Worksheet&)> check = {};     // what must hold when it opens
};

// The literals are UTF-8 and become UTF-16 in the QString, so the comparison is of decoded
// characters and not of bytes.
CellValue text(const char* s) { return CellValue::text(QString::fromUtf8(s)); }

// The table is built on the first call and then shared by the small and the large run, so a check
// must not change anything outside the worksheet it is given.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        // any number of attributes before the ones read
        {"declarations before r s and t",
         cells("<row" + declarations(20) + " r=\"5\"><c" + declarations(20) + " r=\"B5\" t=\"s\"><v>0</v></c></row>"), "<si><t>库存现金</t></si>", nullptr,
         [](Worksheet& ws) {
             // The stored value is 0, an index. Only a reader that gets past the 20 declarations
             // to t="s" turns it into the shared string; without the type it would be the number
             // 0.
             EXPECT_EQ(ws.Cells(5, 2).Value2(), text("库存现金"));
             // The cell has one place, row 5 by the r of its row and of itself, so the same column
             // higher up stays empty.
             EXPECT_TRUE(ws.Cells(2, 2).Value2().isEmpty());
         }},
        {"unknown attributes before r s and t",
         cells("<row" + unknownAttributes(20) + " r=\"5\"><c" + unknownAttributes(20) + " r=\"B5\" s=\"0\" t=\"s\"><v>0</v></c>"
               "<c r=\"C5\"" + unknownAttributes(17) + "><f" + unknownAttributes(9) + " t=\"shared\" ref=\"C5:C6\" si=\"0\">B5</f><v>1</v></c></row>"
               "<row r=\"6\"><c r=\"C6\"><f t=\"shared\" si=\"0\"/><v>1</v></c></row>"),
         "<si><t>库存现金</t></si>", nullptr,
         [](Worksheet& ws) {
             EXPECT_EQ(ws.Cells(5, 2).Value2(), text("库存现金"));
             // C5 is the master of the shared group C5:C6 and C6 carries only the group's index.
             // One row below the master, the relative B5 becomes B6. This needs t, ref and si to
             // be found behind the nine unknown attributes of the f element.
             EXPECT_EQ(ws.Cells(6, 3).Formula(), QStringLiteral("=B6"));
         }},
        // processing instructions and comments are no content, wherever they stand
        {"a processing instruction holding a row",
         cells("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><?foo <row r=\"9\"><c r=\"A9\"><v>999</v></c></row> ?>"), {}, nullptr,
         [](Worksheet& ws) {
             // An instruction ends at the first question mark followed by a closing angle bracket,
             // so the complete row 9 in it is part of the instruction. A search for row start tags
             // alone would put 999 into A9.
             EXPECT_TRUE(ws.Cells(9, 1).Value2().isEmpty());
             EXPECT_EQ(ws.Cells(1, 1).Value2(), CellValue::number(1));
         }},
        {"a processing instruction or comment inside a value",
         cells("<row r=\"1\"><c r=\"A1\"><v>1<?x?>0</v></c><c r=\"B1\"><v>2<!-- 9 -->0</v></c>"
               "<c r=\"C1\"><?x <c r=\"D1\"><v>7</v></c> ?><v>3</v></c></row>"), {}, nullptr,
         [](Worksheet& ws) {
             // The pieces on both sides of the instruction are one text: 1 and 0 give 10, not 1.
             EXPECT_EQ(ws.Cells(1, 1).Value2(), CellValue::number(10));
             // The 9 belongs to the comment, so the pieces 2 and 0 give 20 and not 290.
             EXPECT_EQ(ws.Cells(1, 2).Value2(), CellValue::number(20));
             // Here the instruction stands between the start of the cell and its value, and holds
             // a whole cell D1. C1 must still find its own 3, and D1 must stay empty.
             EXPECT_EQ(ws.Cells(1, 3).Value2(), CellValue::number(3));
             EXPECT_TRUE(ws.Cells(1, 4).Value2().isEmpty());
         }},
        {"a processing instruction among shared strings",
         cells("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c></row>"),
         "<?note <si><t>幻影</t></si> ?><si><t>库存现金</t></si><si><t>银<?x?>行</t><!-- </si><si><t>幻</t></si> --></si>"
         "<si><t>存</t><!-- </si> --><t>款</t></si>", nullptr,
         [](Worksheet& ws) {
             // The item inside the instruction takes no index. If it were counted, each later
             // string would move up by one and A1 would show the phantom text.
             EXPECT_EQ(ws.Cells(1, 1).Value2(), text("库存现金"));
             // Two things are tried on item 1: its text is split by an instruction, and a comment
             // holding an end tag and a new item follows the text. Ending the item at that tag
             // would add an item and shift index 2.
             EXPECT_EQ(ws.Cells(1, 2).Value2(), text("银行"));
             // The comment with an end tag stands between two t elements of the same item; both
             // texts belong to it and join in order.
             EXPECT_EQ(ws.Cells(1, 3).Value2(), text("存款"));
         }},
        // text as XML reads it
        {"phonetic runs of an inline string",
         cells("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>库存</t><rPh sb=\"0\" eb=\"2\"><t>kucun</t></rPh></is></c>"
               "<c r=\"B1\" t=\"inlineStr\"><is><r><t>现</t></r><rPh sb=\"0\" eb=\"1\"><t>xian</t></rPh><r><t>金</t></r></is></c></row>"), {}, nullptr,
         [](Worksheet& ws) {
             // An rPh element holds the reading of the text, not text of its own, so kucun must
             // not be appended to the value.
             EXPECT_EQ(ws.Cells(1, 1).Value2(), text("库存"));
             // The phonetic run stands between two ordinary runs; leaving it out must not end the
             // string, so the run after it is still joined.
             EXPECT_EQ(ws.Cells(1, 2).Value2(), text("现金"));
         }},
        {"references in values that are not texts",
         cells("<row r=\"1\"><c r=\"A1\"><v>&#49;0000</v></c><c r=\"B1\" t=\"s\"><v>&#x30;</v></c><c r=\"C1\" t=\"b\"><v>&#49;</v></c>"
               "<c r=\"D1\"><v>a&amp;lt;b</v></c></row>"), "<si><t>库存现金</t></si>", nullptr,
         [](Worksheet& ws) {
             // Character 49 is the digit 1, so the value is 10000. Taking the digits without
             // resolving the reference would give another number or none.
             EXPECT_EQ(ws.Cells(1, 1).Value2(), CellValue::number(10000));
             // Character 30 in hexadecimal is the digit 0, which makes the value the index of the
             // first shared string.
             EXPECT_EQ(ws.Cells(1, 2).Value2(), text("库存现金"));
             EXPECT_EQ(ws.Cells(1, 3).Value2(), CellValue::boolean(true));
             // References are resolved once: the ampersand reference becomes an ampersand and the
             // letters after it stay as they are. A second pass would turn them into a less-than
             // sign. The cell has no type, and since its content is no number it reads as text.
             EXPECT_EQ(ws.Cells(1, 4).Value2(), text("a&lt;b"));
         }},
        {"CDATA in cells and shared strings",
         cells("<row r=\"1\"><c r=\"A1\" t=\"str\"><v><![CDATA[a<b&c]]></v></c><c r=\"B1\"><v><![CDATA[12]]>3</v></c>"
               "<c r=\"C1\" t=\"inlineStr\"><is><t><![CDATA[</is></c>]]></t></is></c><c r=\"D1\" t=\"s\"><v>0</v></c>"
               "<c r=\"E1\"><f><![CDATA[1<2]]></f><v>1</v></c></row>"),
         "<si><t><![CDATA[x<y</si>]]></t></si>", nullptr,
         [](Worksheet& ws) {
             // Within CDATA the less-than sign and the ampersand are plain characters, and neither
             // starts markup or a reference.
             EXPECT_EQ(ws.Cells(1, 1).Value2(), text("a<b&c"));
             // A CDATA section and the characters after it form one value: 12 followed by 3 is
             // 123.
             EXPECT_EQ(ws.Cells(1, 2).Value2(), CellValue::number(123));
             // The end tags of the string and of the cell are text here, so the cell must run on
             // to the real end tags behind the section.
             EXPECT_EQ(ws.Cells(1, 3).Value2(), text("</is></c>"));
             EXPECT_EQ(ws.Cells(1, 4).Value2(), text("x<y</si>"));
             // The file stores formulas without the leading equals sign and Formula() gives them
             // with it; the comparison sign in the CDATA arrives unescaped.
             EXPECT_EQ(ws.Cells(1, 5).Formula(), QStringLiteral("=1<2"));
         }},
        {"references XML forbids, as text in comments and CDATA",
         cells("<row r=\"1\"><!-- &#0; &#1; --><c r=\"A1\" t=\"str\"><v><![CDATA[&#0;]]></v></c></row>"),
         "<si><t>a</t><!-- &#xFFFF; &e; --></si>", nullptr,
         [](Worksheet& ws) { EXPECT_EQ(ws.Cells(1, 1).Value2(), text("&#0;")); }},
        // what XML forbids
        {"a control character's reference", cells("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>库&#1;存</t></is></c></row>"), {}, "字符引用"},
        {"an entity no document type defines", cells("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&e;现金</t></is></c></row>"), {}, "未定义的实体"},
        {"an entity no document type defines in a shared string", cells("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
         "<si><t>&nbsp;</t></si>", "未定义的实体"},
        {"a reference to U+FFFE", cells("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&#xFFFE;</v></c></row>"), {}, "字符引用"},
        {"a reference to U+FFFF in a shared string", cells("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"), "<si><t>&#xffff;</t></si>", "字符引用"},
        {"U+FFFF itself", cells("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xEF\xBF\xBF</v></c></row>"), {}, "U+FFFF"},
        {"cells under a prefix bound nowhere",
         cells("<row r=\"1\"><c r=\"A1\"><v>1</v></c><x:c r=\"B1\"><x:v>2</x:v></x:c></row>"), {}, "前缀“x”没有声明"},
        {"rows under a prefix bound nowhere", cells("<x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row>"), {}, "前缀“x”没有声明"},
        {"shared strings under a prefix bound nowhere", cells("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
         "<x:si><x:t>幻影</x:t></x:si><si><t>库存现金</t></si>", "前缀“x”没有声明"},
        {"a processing instruction that does not end", cells("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><?foo <row r=\"2\">"), {}, "没有结束"},
        // an element of another namespace bound at the root is no data
        {"an element of another namespace among the cells",
         cells("<row r=\"1\"><c r=\"A1\"><v>1</v><o:x>9</o:x></c><o:c r=\"B1\"><o:v>2</o:v></o:c></row>"), {}, nullptr,
         [](Worksheet& ws) {
             // The element of the other namespace inside the cell contributes nothing, so the 9
             // neither replaces nor extends the 1.
             EXPECT_EQ(ws.Cells(1, 1).Value2(), CellValue::number(1));
             // The prefix o is bound by book(), which makes this well-formed. The element shares
             // only its local name with a cell, and B1 stays empty; under the unbound prefix x a
             // similar element is refused.
             EXPECT_TRUE(ws.Cells(1, 2).Value2().isEmpty());
         }},
    };
    return all;
}

// The sheet part with its root binding "o" to another namespace, as the cases that use it need.
Parts book(const Case& c, bool large) {
    // A copy, because replace() changes the array in place and the table is used again by the
    // other run.
    QByteArray body = c.sheet;
    // The filler goes in before the end tag, behind the rows of the case. The unfinished
    // instruction stays unfinished in the large sheet too, since no filler row contains the
    // characters that end one.
    if (large) body.replace("</sheetData>", filler() + "</sheetData>");
    Parts p = sheettest::basicWorkbook({body}, c.sst);
    // The pairs are taken by reference, so the change reaches the parts to be zipped. The binding
    // of o is added for each case, whether or not it uses the prefix.
    for (auto& [n, b] : p)
        if (n == QLatin1String("xl/worksheets/sheet1.xml")) b.replace("<worksheet ", "<worksheet xmlns:o=\"urn:other\" ");
    return p;
}

// The parameter chooses the size of the sheet part: false leaves the case as it is, true adds the
// filler.
class WellFormed : public ::testing::TestWithParam<bool> {};

// Each case, with a sheet part read whole and one read in blocks as it inflates.
TEST_P(WellFormed, ReadsAsAnXmlParserReadsOrIsRefusedNamingThePart) {
    const bool large = GetParam();
    zt::test::ScratchDir dir;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QStringLiteral("book.xlsx"));
        sheettest::writeZip(path, book(c, large));
        // A new Application for each case, so that no workbook of the case before is open when the
        // same file name is written with other content.
        Application app;
        Workbook* wb = nullptr;
        try {
            wb = app.Open(path);
        } catch (const SheetError& e) {
            if (!c.refused) {
                ADD_FAILURE() << "refused: " << e.message().toStdString();
            } else {
                // A refusal must give the expected cause; any other SheetError would mean that the
                // case failed for a reason it was not written for.
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.refused))) << e.message().toStdString();
            }
            // Applies to expected and unexpected refusals alike. The name of the book ends in
            // .xlsx, which does not contain .xml, so only the name of a part can satisfy this.
            EXPECT_TRUE(e.message().contains(QStringLiteral(".xml"))) << e.message().toStdString();
            continue;
        }
        // Cases that must be refused have no check to call, hence the jump to the next case.
        if (c.refused) { ADD_FAILURE() << "opened; expected a refusal with " << c.refused; continue; }
        c.check(*wb->Sheets(1));
        if (large) {
            // The last filler row shows that the reading went on to the end of the large part and
            // did not stop after an earlier block.
            EXPECT_EQ(wb->Sheets(1)->Cells(120099, 1).Value2(), CellValue::number(120099));
        }
    }
}

// Text in GBK, through the ICU converters.
QByteArray gbk(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("GBK", &status);
    // GBK needs at most two bytes for a UTF-16 unit, so four per unit and 16 more leave room: 10
    // units get 56 bytes. The array is not initialised, which is why it is cut to the converted
    // length before it is returned.
    QByteArray out(text.size() * 4 + 16, Qt::Uninitialized);
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()), reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    ucnv_close(conv);
    out.truncate(n);
    return out;
}

// What stands before the root decides how the rest reads: the declaration at the very start, of
// any length, names the encoding, nothing else does; a document type would define what the
// part's entities say.
TEST(WellFormedProlog, TheDeclarationAtTheStartNamesTheEncodingAndADocumentTypeIsRefused) {
    // The changes below search for exactly this text. QByteArray::replace leaves the array alone
    // when it finds nothing, so a fixture that began its parts differently would make these cases
    // test an unchanged book.
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const struct {
        const char* what;
        const char* part;
        // Takes the bytes of the part and gives back the bytes to store. The lambdas hold decl by
        // reference, which works because the table and decl live in the same test body.
        std::function<QByteArray(QByteArray)> change;
        const char* refused;            // else 库存现金 is read
    } cases[] = {
        {"GBK declared past byte 256", "xl/worksheets/sheet1.xml",
         [&](QByteArray b) { return gbk(QString::fromUtf8(b.replace(decl, "<?xml version=\"1.0\"" + QByteArray(300, ' ') + "encoding=\"GBK\"?>"))); }, nullptr},
        {"GBK declared past byte 256 in shared strings", "xl/sharedStrings.xml",
         [&](QByteArray b) { return gbk(QString::fromUtf8(b.replace(decl, "<?xml version=\"1.0\"\n" + QByteArray(300, '\t') + "encoding = 'GB2312' ?>"))); }, nullptr},
        {"a stylesheet instruction naming an encoding", "xl/worksheets/sheet1.xml",
         [&](QByteArray b) { return b.replace(decl, "<?xml-stylesheet type=\"text/xsl\" href=\"a.xsl\" encoding=\"GBK\"?>"); }, nullptr},
        {"an instruction named like the declaration", "xl/sharedStrings.xml",
         [&](QByteArray b) { return b.replace(decl, "<?xmlfoo encoding=\"GBK\"?>"); }, nullptr},
        {"an encoding name of 10,000 letters", "xl/worksheets/sheet1.xml",
         [&](QByteArray b) { return b.replace(decl, "<?xml version=\"1.0\" encoding=\"x" + QByteArray(10000, 'a') + "\"?>"); }, "编码"},
        {"an encoding name that is none", "xl/sharedStrings.xml",
         [&](QByteArray b) { return b.replace(decl, "<?xml version=\"1.0\" encoding=\"GBK;x\"?>"); }, "编码"},
        {"a document type defining an entity", "xl/worksheets/sheet1.xml",
         [&](QByteArray b) {
             // The declaration stays first, as XML requires, and the document type follows it.
             // With the entity expanded the cell would again read as the usual text, yet the part
             // must be refused for its document type.
             return b.replace(decl, decl + "<!DOCTYPE worksheet [<!ENTITY e \"库存\">]>").replace("<t>库存现金</t>", "<t>&e;现金</t>");
         }, "DOCTYPE"},
        {"a document type in shared strings", "xl/sharedStrings.xml",
         [&](QByteArray b) { return b.replace(decl, decl + "<!-- x --><!DOCTYPE sst>"); }, "DOCTYPE"},
    };
    zt::test::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same text reaches A1 from the sheet part and B1 from the shared strings, so
        // whichever part is stored in another way, one of the two cells shows how it was decoded
        // and the other stays a control.
        Parts p = sheettest::basicWorkbook({cells("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>库存现金</t></is></c>"
                                                  "<c r=\"B1\" t=\"s\"><v>0</v></c></row>")},
                                           "<si><t>库存现金</t></si>");
        for (auto& [n, b] : p)
            if (n == QLatin1String(c.part)) b = c.change(b);
        const QString path = dir.file(QStringLiteral("prolog.xlsx"));
        sheettest::writeZip(path, p);
        Application app;
        try {
            Worksheet* ws = app.Open(path)->Sheets(1);
            if (c.refused) {
                ADD_FAILURE() << "opened; expected a refusal with " << c.refused;
                continue;
            }
            EXPECT_EQ(ws->Cells(1, 1).Value2(), text("库存现金"));
            EXPECT_EQ(ws->Cells(1, 2).Value2(), text("库存现金"));
        } catch (const SheetError& e) {
            if (!c.refused) {
                ADD_FAILURE() << "refused: " << e.message().toStdString();
                continue;
            }
            // The refusal must give both the cause and the full path of the changed part, since a
            // book has several parts.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.refused))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.part))) << e.message().toStdString();
            // Keeps the message readable for the encoding name of 10,000 letters, which therefore
            // cannot be quoted whole.
            EXPECT_LT(e.message().size(), 300);
        }
    }
}

// The message of the book at `path`, empty when it opens.
QString refusal(const QString& path) {
    // Only SheetError is turned into text; another exception leaves the function and fails the
    // calling test. The Application is gone on return, so the next file can be written to the same
    // path.
    try {
        Application app;
        app.Open(path);
    } catch (const SheetError& e) {
        return e.message();
    }
    return QString();
}

// The byte a message places its fault at ("第 N 字节处"), 0 when it names none.
long long placeOf(const QString& message) {
    // In a message with "第 57 字节处" the first mark stands at 0 and the second at 4, so the two
    // characters from 2 on are read as 57. A missing mark gives -1, and either one missing leads
    // to 0.
    const qsizetype at = message.indexOf(QStringLiteral("第 "));
    const qsizetype end = message.indexOf(QStringLiteral(" 字节处"));
    return at < 0 || end < at ? 0 : message.mid(at + 2, end - at - 2).toLongLong();
}

// A fault in a part another writer stored in another encoding is told in words, at its byte of
// the file, not of the text it was decoded to.
TEST(WellFormedMessages, AFaultIsToldInWordsAtItsByteOfTheFile) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("fault.xlsx"));
    // Replaces xl/workbook.xml and returns the bytes as stored, so that a test can look up the
    // place of the fault in the file itself instead of repeating how the part was built.
    auto withWorkbook = [&](const std::function<QByteArray(QByteArray)>& change) {
        Parts p = sheettest::basicWorkbook({cells("")});
        QByteArray stored;
        for (auto& [n, b] : p)
            if (n == QLatin1String("xl/workbook.xml")) stored = b = change(b);
        sheettest::writeZip(path, p);
        return stored;
    };
    // Little-endian UTF-16 behind its byte order mark: the low byte of each unit comes first, so
    // the letter A becomes 41 00.
    auto utf16 = [](const QByteArray& utf8) {
        QByteArray out("\xFF\xFE", 2);
        const QString t = QString::fromUtf8(utf8);
        for (QChar c : t) out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return out;
    };
    // The two Chinese characters before U+0001 take six bytes in UTF-8 but four in UTF-16 and in
    // GBK. A place counted in re-encoded text would therefore differ from the byte in the file.
    const QByteArray control = "name=\"凭证\x01表\"";
    {
        SCOPED_TRACE("a control character in UTF-16");
        const QByteArray stored = withWorkbook([&](QByteArray b) { return utf16(b.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"").replace("name=\"Sheet1\"", control)); });
        const QString m = refusal(path);
        // U+0001 is stored as 01 00. The length 2 is given because the pattern ends in a zero
        // byte, which a plain C string would lose. indexOf counts from 0 and the message from 1,
        // hence the added one.
        EXPECT_EQ(placeOf(m), stored.indexOf(QByteArray("\x01\0", 2)) + 1) << m.toStdString();
    }
    {
        SCOPED_TRACE("a control character in GBK");
        const QByteArray stored = withWorkbook([&](QByteArray b) { return gbk(QString::fromUtf8(b.replace("encoding=\"UTF-8\"", "encoding=\"GBK\"").replace("name=\"Sheet1\"", control))); });
        const QString m = refusal(path);
        // In GBK both bytes of a double-byte character are 0x40 or higher, so the first byte 01
        // found is the control character itself.
        EXPECT_EQ(placeOf(m), stored.indexOf('\x01') + 1) << m.toStdString();
    }
    {
        SCOPED_TRACE("an end tag of another element, in UTF-8 and in UTF-16");
        // The sheets element is still open when the end tag of sheet arrives, so the two names do
        // not match.
        auto broken = [](QByteArray b) { return b.replace("</sheets>", "</sheet>"); };
        withWorkbook(broken);
        const QString inUtf8 = refusal(path);
        EXPECT_TRUE(inUtf8.contains(QStringLiteral("结束标记与开始标记不对应"))) << inUtf8.toStdString();
        const long long at = placeOf(inUtf8);
        // The place expected for UTF-16 is worked out from this one, so the test stops here if the
        // message gives none.
        ASSERT_GT(at, 0) << inUtf8.toStdString();
        withWorkbook([&](QByteArray b) { return utf16(broken(b.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\""))); });
        // If the UTF-8 fault is at byte 200, 199 characters stand before it. Naming UTF-16 instead
        // of UTF-8 adds one, so 200 characters take 400 bytes behind the 2 of the mark, and the
        // fault is at byte 403. This holds while the text before the fault is ASCII.
        const QString inUtf16 = refusal(path);
        // two bytes a character after the mark of two; the declaration is one character shorter
        EXPECT_EQ(placeOf(inUtf16), 2 + 2 * (at - 1 + 1) + 1) << inUtf16.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WellFormed, ::testing::Values(false, true), [](const auto& info) { return info.param ? "Large" : "Small"; });

} // namespace wellformedtest

namespace wellformedtest {

// Names a file stores without "=", in a circle, give the circular error as cells in a circle
// do, read as they are and after a full recalculation.
TEST(WellFormedNames, NamesStoredWithoutEqualsInACircleGiveTheCircularError) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("names.xlsx"));
    // LoopA and LoopB read each other and Self reads itself. Twice reads Base two times, which is
    // no circle, so a check that merely noted the names already met would refuse it wrongly. None
    // of the cells has a stored value.
    sheettest::writeZip(path, sheettest::basicWorkbook({cells("<row r=\"1\"><c r=\"A1\"><f>LoopA</f></c><c r=\"B1\"><f>Self+1</f></c>"
                                                              "<c r=\"C1\"><f>Twice</f></c></row>")},
                                                       {}, "<definedNames><definedName name=\"LoopA\">LoopB+1</definedName>"
                                                           "<definedName name=\"LoopB\">LoopA+1</definedName><definedName name=\"Self\">Self*2</definedName>"
                                                           "<definedName name=\"Twice\">Base+Base</definedName><definedName name=\"Base\">Sheet1!$E$1+3</definedName>"
                                                           "</definedNames>"));
    Application app;
    Workbook* wb = app.Open(path);
    Worksheet* ws = wb->Sheets(1);
    // The passes build on each other in the same workbook: the first looks at the values right
    // after opening, the second after Calculate(), the third after recalculateAll(). The results
    // must not change between them.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass == 2 ? "after a full recalculation" : pass ? "after a calculation" : "as read");
        if (pass == 1) wb->Calculate();
        if (pass == 2) recalculateAll(*wb);
        EXPECT_EQ(ws->Cells(1, 1).Value2(), CellValue::error(formula::kCircularError));
        EXPECT_EQ(ws->Cells(1, 2).Value2(), CellValue::error(formula::kCircularError));
        // E1 is empty and counts as 0, so Base is 3 and Twice is 3 + 3.
        EXPECT_EQ(ws->Cells(1, 3).Value2(), CellValue::number(6));
    }
}

} // namespace wellformedtest

namespace wellformedtest {

// The text of an element in a part read as a DOM is all its pieces: a comment or a processing
// instruction between them, or CDATA, leaves none out.
TEST(WellFormedTexts, AnElementsTextIsEveryPieceOfIt) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("texts.xlsx"));
    // The reference is stored in three pieces: the cell, the plus sign and the CDATA 3, parted by
    // a comment and an instruction.
    sheettest::writeZip(path, sheettest::basicWorkbook({cells("<row r=\"1\"><c r=\"A1\"><f>Base</f></c><c r=\"E1\"><v>2</v></c></row>")}, {},
                                                       "<definedNames><definedName name=\"Base\">Sheet1!$E$1<!-- x -->+<?y?><![CDATA[3]]></definedName>"
                                                       "</definedNames>"));
    Application app;
    Workbook* wb = app.Open(path);
    // An ASSERT, because the next line reads the first name and would go past the end of an empty
    // list.
    ASSERT_EQ(wb->Names().size(), 1u);
    EXPECT_EQ(wb->Names()[0].refersTo, QStringLiteral("Sheet1!$E$1+3"));
    // E1 holds 2, so the complete reference gives 2 + 3. With a piece lost, the result could not
    // be 5.
    EXPECT_EQ(wb->Sheets(1)->Cells(1, 1).Value2(), CellValue::number(5));
}

} // namespace wellformedtest
