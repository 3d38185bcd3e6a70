/*
 * Builds a whole xlsx package around one fuzz input. Two constant tables hold the XML: fedParts()
 * the parts an input may replace, in the order its pieces are read, and fixedParts() what ties
 * them into a package. writePackage() cuts the input with splitInput(), then puts in the fixed
 * parts and, for each fed part, its piece or the default text; joinParts() goes the other way and
 * makes an input from a list of parts. The tables refer to each other by part name, relationship
 * id, sheet name and index, so an edit to one can need a matching edit to the other.
 */
#include "fuzz/parts.h"

#include "platform/sheet/package.h"

namespace fuzz {

// The position in this list is the input format: piece 0 is the sheet, 1 the shared strings, 2 the
// styles, 3 the workbook part, 4 the comments. Reordering the list, or inserting before its end,
// makes inputs already stored feed other parts.
const QList<DefaultPart>& fedParts() {
    // The defaults fit together: the sheet's t="s" cells index the three shared strings (0 to 2)
    // and its s values the three cellXfs entries. Stored results match the formulas too: C2 is
    // 1234.5*2 = 2469, and E3, which takes the shared formula B2+1 one row down, is -0.1+1 = 0.9.
    static const QList<DefaultPart> parts = {
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheetPr><outlinePr summaryBelow="0"/></sheetPr><dimension ref="A1:E4"/>
<sheetViews><sheetView workbookViewId="0"><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/><selection pane="bottomLeft" activeCell="B2" sqref="B2"/></sheetView></sheetViews>
<sheetFormatPr defaultRowHeight="14.25"/>
<cols><col min="1" max="2" width="12.5" customWidth="1"/><col min="4" max="4" hidden="1" width="3"/></cols>
<sheetData>
<row r="1" spans="1:5"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>内联</t></is></c><c r="D1" t="b"><v>1</v></c><c r="E1" t="e"><v>#N/A</v></c></row>
<row r="2" ht="20" customHeight="1"><c r="A2" s="1"><v>43831</v></c><c r="B2" s="2"><v>1234.5</v></c><c r="C2"><f>B2*2</f><v>2469</v></c><c r="D2" t="str"><f>A1&amp;"x"</f><v>名称x</v></c><c r="E2"><f t="shared" ref="E2:E4" si="0">B2+1</f><v>1235.5</v></c></row>
<row r="3" outlineLevel="1"><c r="B3"><v>-0.1</v></c><c r="E3"><f t="shared" si="0"/><v>0.9</v></c></row>
<row r="4"><c r="A4" t="s"><v>2</v></c><c r="B4"><v>1E+300</v></c><c r="C4"><f>SUM(B2:B4)</f><v>1E+300</v></c><c r="E4"><f t="shared" si="0"/><v>1E+300</v></c></row>
</sheetData>
<mergeCells count="1"><mergeCell ref="A3:A4"/></mergeCells>
<hyperlinks><hyperlink ref="A1" r:id="rId2" tooltip="提示"/><hyperlink ref="B1" location="'第二 表'!A1" display="跳转"/></hyperlinks>
<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>
<pageSetup paperSize="9" orientation="landscape"/>
<legacyDrawing r:id="rId3"/>
</worksheet>)"},
        {"xl/sharedStrings.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">
<si><t>名称</t></si><si><r><rPr><b/></rPr><t xml:space="preserve">金额 </t></r><r><t>(元)</t></r></si><si><t>a&lt;b&amp;c_x000D_</t><rPh sb="0" eb="1"><t>ア</t></rPh></si>
</sst>)"},
        {"xl/styles.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="165" formatCode="#,##0.00;[Red]\-#,##0.00"/></numFmts>
<fonts count="2"><font><sz val="11"/><name val="等线"/><family val="2"/><charset val="134"/><scheme val="minor"/></font><font><b/><sz val="12"/><color theme="1" tint="-0.25"/><name val="宋体"/></font></fonts>
<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/><bgColor indexed="64"/></patternFill></fill></fills>
<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border><border><left style="thin"><color indexed="64"/></left><right style="medium"/><top/><bottom style="double"/><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="164" fontId="1" fillId="2" borderId="1" xfId="0" applyNumberFormat="1"><alignment horizontal="center" wrapText="1"/></xf><xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"><protection locked="0"/></xf></cellXfs>
<cellStyles count="1"><cellStyle name="常规" xfId="0" builtinId="0"/></cellStyles>
<dxfs count="1"><dxf><fill><patternFill><bgColor rgb="FFFF0000"/></patternFill></fill></dxf></dxfs>
</styleSheet>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<workbookPr date1904="0"/>
<bookViews><workbookView activeTab="1"/></bookViews>
<sheets><sheet name="数据" sheetId="1" r:id="rId1"/><sheet name="第二 表" sheetId="2" state="hidden" r:id="rId4"/></sheets>
<definedNames><definedName name="合计">数据!$C$4</definedName><definedName name="_xlnm.Print_Area" localSheetId="0">数据!$A$1:$E$4</definedName><definedName name="区域" localSheetId="1" hidden="1">'第二 表'!$A$1:$B$2</definedName></definedNames>
<calcPr calcId="191029" fullPrecision="1"/>
</workbook>)"},
        {"xl/comments1.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><authors><author>会计</author><author>出纳</author></authors>
<commentList><comment ref="B2" authorId="0"><text><r><rPr><b/></rPr><t>会计:</t></r><r><t xml:space="preserve">
核对金额</t></r></text></comment><comment ref="A4" authorId="1"><text><t>备注</t></text></comment></commentList></comments>)"},
    };
    return parts;
}

// The relationship ids must match those the default fed parts use: rId1 and rId4 for the
// workbook's two sheets, rId2 and rId3 for sheet1's hyperlink and drawing. A new fed part also
// needs its content type and a relationship here to be found by a reader.
const QList<DefaultPart>& fixedParts() {
    // sheet2 is fixed but computes from fed parts: with the defaults its A1 is 1234.5 + 1E+300,
    // which a double rounds to 1E+300, and its A2 divides that by zero. Both are stored as 0, so a
    // recalculation has to replace them. The note shape's row 1 and column 1 count from zero and
    // mean B2, the cell of the first comment.
    static const QList<DefaultPart> parts = {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
<Override PartName="/xl/comments1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml"/>
</Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/></Relationships>)"},
        {"xl/worksheets/_rels/sheet1.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="../comments1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.com/a?b=1&amp;c=2" TargetMode="External"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing" Target="../drawings/vmlDrawing1.vml"/></Relationships>)"},
        {"xl/drawings/vmlDrawing1.vml",
         R"(<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:x="urn:schemas-microsoft-com:office:excel"><v:shape type="#_x0000_t202"><x:ClientData ObjectType="Note"><x:Row>1</x:Row><x:Column>1</x:Column></x:ClientData></v:shape></xml>)"},
        {"xl/worksheets/sheet2.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1"><f>数据!B2+合计</f><v>0</v></c><c r="B1" t="s"><v>1</v></c></row><row r="2"><c r="A2"><f>'第二 表'!A1/0</f><v>0</v></c></row></sheetData></worksheet>)"},
    };
    return parts;
}

// Gives one to five pieces, and an empty piece still counts. Empty input therefore yields a single
// empty piece, which blanks the sheet instead of leaving its default. Pieces can be left out only
// from the end: to feed just the styles, an input must also spell out the sheet and the shared
// strings.
QList<QByteArray> splitInput(const QByteArray& input) {
    QList<QByteArray> out;
    const QByteArray sep(kSeparator);
    qsizetype from = 0;
    while (out.size() < fedParts().size()) {
        const qsizetype at = input.indexOf(sep, from);
        // The last part takes all that remains, separators included: with six separators the first
        // four cut and the other two stay inside the fifth piece. Input without a separator ends
        // here on the first pass, as the sheet alone.
        if (at < 0 || out.size() + 1 == fedParts().size()) {
            out << input.mid(from);
            break;
        }
        out << input.mid(from, at - from);
        // After a separator at the very end, from equals the input's length; the next search finds
        // nothing and mid() adds an empty last piece.
        from = at + sep.size();
    }
    return out;
}

// Undoes splitInput() for one to five parts, provided the first four bring no separator of their
// own. A sixth part would come back as the tail of the fifth, and an empty list comes back as one
// empty piece.
QByteArray joinParts(const QList<QByteArray>& parts) {
    QByteArray out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i) out += kSeparator;
        out += parts[i];
    }
    return out;
}

void writePackage(const QByteArray& input, const QString& path) {
    const QList<QByteArray> fed = splitInput(input);
    sheet::Package pkg;
    for (const DefaultPart& p : fixedParts()) pkg.put(QString::fromLatin1(p.name), QByteArray(p.xml));
    for (qsizetype i = 0; i < fedParts().size(); ++i) {
        const DefaultPart& p = fedParts()[i];
        // Goes by the number of pieces, not by whether one is empty. An input with one separator
        // has two pieces, so i = 0 and 1 take the sheet and the shared strings from it, and i = 2
        // to 4 keep the default styles, workbook part and comments.
        pkg.put(QString::fromLatin1(p.name), i < fed.size() ? fed[i] : QByteArray(p.xml));
    }
    pkg.write(path);
    // Naming a file in this variable writes the same package there as well, so the package behind
    // an input can be looked at. Unset and empty count the same. A run over several inputs writes
    // each of them to that one name.
    const QString keep = qEnvironmentVariable("ZT_FUZZ_PACKAGE_OUT");
    if (!keep.isEmpty()) pkg.write(keep);
}

} // namespace fuzz
