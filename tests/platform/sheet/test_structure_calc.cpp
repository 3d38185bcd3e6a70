// Structural edits and sheet renames keep references and values as a full recalculation has
// them, while only the formulas that name the edited sheet are visited.
#include "platform/sheet/calc.h"
#include "platform/sheet/model.h"
#include "tests/platform/sheet/fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

using namespace sheet;
using sheettest::Parts;

namespace {

// Builds a cell with a plain value and no formula. QByteArray::number writes a double with six
// significant digits by default, so test values must fit in that: the largest passed by the books
// below is 31, while 1234567 would come out as 1.23457e+06.
QByteArray num(const char* ref, double v) {
    return QByteArray("<c r=\"") + ref + "\"><v>" + QByteArray::number(v) + "</v></c>";
}
// Builds a formula cell without a v element, so it has no cached result. The text goes into the
// XML as it is, so the caller must escape it (Sheet3's C1 below spells & as &amp;), and attrs must
// begin with a space because it follows the tag name directly.
QByteArray fml(const QByteArray& ref, const QByteArray& text, const QByteArray& attrs = QByteArray()) {
    return "<c r=\"" + ref + "\"><f" + attrs + ">" + text + "</f></c>";
}

// Sheet1: numbers in A1:A12, a shared column B = A*2, totals in C1 and D1.
// Sheet2: formulas that read Sheet1 (cells, ranges, whole columns, a name, a shared column),
// and a local one. Sheet3: formulas that name no other sheet. Nothing carries a cached value,
// so opening calculates everything.
Parts fixtureBook() {
    // Row r of column A holds 3r-5, so A1 is -2, A3 is 4 and A12 is 31. That makes C1 174 (3*78 -
    // 12*5) and D1 12, and column B runs from -4 to 62.
    QByteArray s1 = "<sheetData>";
    for (int r = 1; r <= 12; ++r) {
        const QByteArray R = QByteArray::number(r);
        // The temporary "A" + R lives until the full expression ends, so the pointer stays valid
        // while num copies the text.
        s1 += "<row r=\"" + R + "\">" + num(("A" + R).constData(), r * 3 - 5);
        // B1 carries the shared formula's text and its range, while the cells below give just the
        // group number and take the text moved to their own row: B4 reads A4*2. Edits therefore
        // meet cells that have no text of their own.
        if (r == 1) s1 += fml("B1", "A1*2", " t=\"shared\" ref=\"B1:B12\" si=\"0\"");
        else s1 += fml("B" + R, "", " t=\"shared\" si=\"0\"");
        // The totals stand in row 1, so deleting rows further down changes what they read without
        // removing them.
        if (r == 1) s1 += fml("C1", "SUM(A1:A12)") + fml("D1", "COUNT(A:A)");
        s1 += "</row>";
    }
    s1 += "</sheetData>";
    // Each line is a different way of depending on Sheet1: one cell, a range, a defined name, a
    // shared group over another sheet, a whole column, and the totals, which are formulas
    // themselves. A9 reads just its own sheet, so it has to follow A1 and A2 through two steps.
    // The group number 0 is also used on Sheet1, which is no clash because these numbers belong to
    // one sheet.
    QByteArray s2 = "<sheetData>"
                    "<row r=\"1\">" + fml("A1", "Sheet1!A3+1") + "</row>"
                    "<row r=\"2\">" + fml("A2", "SUM(Sheet1!A2:A8)") + "</row>"
                    "<row r=\"3\">" + fml("A3", "SUM(合计)") + "</row>"
                    "<row r=\"4\">" + fml("A4", "Sheet1!B4*10", " t=\"shared\" ref=\"A4:A6\" si=\"0\"") + "</row>"
                    "<row r=\"5\">" + fml("A5", "", " t=\"shared\" si=\"0\"") + "</row>"
                    "<row r=\"6\">" + fml("A6", "", " t=\"shared\" si=\"0\"") + "</row>"
                    "<row r=\"7\">" + fml("A7", "COUNT(Sheet1!A:A)") + "</row>"
                    "<row r=\"8\">" + fml("A8", "Sheet1!C1+Sheet1!D1") + "</row>"
                    "<row r=\"9\">" + fml("A9", "A1+A2") + num("B9", 4) + "</row>"
                    "<row r=\"10\">" + fml("A10", "Sheet1!A12") + "</row>"
                    "</sheetData>";
    // C1 has Sheet1!A1 inside a string literal, so its text contains the sheet's name without
    // referring to the sheet. A rename or a search that matched bare text would go wrong here. B1
    // is 7*3 = 21, the value the later test replaces with a marker.
    QByteArray s3 = "<sheetData><row r=\"1\">" + num("A1", 7) + fml("B1", "A1*3") + fml("C1", "\"Sheet1!A1\"&amp;B1") + "</row></sheetData>";
    // The name covers the first six rows, so Sheet2's SUM(合计) is -2+1+4+7+10+13 = 33. Row edits
    // have to move the range in the name's definition, as the formula itself shows no cell
    // address.
    return sheettest::basicWorkbook({s1, s2, s3}, QByteArray(),
                                    "<definedNames><definedName name=\"合计\">Sheet1!$A$1:$A$6</definedName></definedNames>");
}

// The two vectors run in parallel: entry k of both is the same cell, in the order snapshot walks
// them.
struct Snapshot {
    std::vector<QString> formulas;
    std::vector<CellValue> values;
};

// Takes a fixed block of 16 rows by 6 columns from each sheet, 96 cells a sheet, so that an index
// alone identifies a cell. The block must stay larger than the data after the biggest edit (Sheet1
// grows to 14 rows, Sheet2 to 13); cells beyond it would go unchecked.
Snapshot snapshot(Workbook* wb) {
    Snapshot s;
    for (int i = 1; i <= wb->SheetCount(); ++i) {
        Worksheet* w = wb->Sheets(i);
        for (int r = 1; r <= 16; ++r)
            for (int c = 1; c <= 6; ++c) {
                s.formulas.push_back(w->Cells(r, c).Formula());
                s.values.push_back(w->Cells(r, c).Value2());
            }
    }
    return s;
}

// The values kept up to date after an edit must be those a full recalculation gives.
void expectAsFullRecalculation(Workbook* wb, const std::string& when) {
    // The first snapshot has to come before Calculate, which overwrites the values under test. The
    // call also leaves the book fully recalculated, so a second check in the same case starts from
    // correct values.
    const Snapshot before = snapshot(wb);
    wb->Calculate();
    const Snapshot after = snapshot(wb);
    // A failed ASSERT in a helper returns from the helper, not from the test, but it does keep the
    // loop from reading past the shorter vector.
    ASSERT_EQ(before.values.size(), after.values.size());
    // The message turns k back into a cell with the block's size: k = 100 is sheet 100/96+1 = 2,
    // row (100%96)/6+1 = 1, column 100%6+1 = 5.
    for (std::size_t k = 0; k < before.values.size(); ++k)
        EXPECT_EQ(before.values[k], after.values[k])
            << when << ": sheet " << k / 96 + 1 << " r" << (k % 96) / 6 + 1 << "c" << k % 6 + 1 << " "
            << before.formulas[k].toStdString();
}

class StructureCalcTest : public ::testing::Test {
protected:
    // Declared before app, so it is destroyed after it: the folder outlasts the workbooks opened
    // from it.
    QTemporaryDir dir;
    Application app;
    // Writes the book afresh at the same path for each call, so no case sees what another did to
    // it. The callers that open it in a loop close their workbook at the end of each round, before
    // the path is written again.
    Workbook* open() {
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        sheettest::writeZip(path, fixtureBook());
        Workbook* wb = app.Open(path);
        Worksheet* s1 = wb->Sheets(1);
        // The conditional format and the table sit on Sheet1 so that each row and column edit has
        // to carry them along too. The table lies over the empty cells E1:F6, apart from the
        // formulas.
        s1->addExpressionCondition(s1->RangeA1(QStringLiteral("A1:A12")), QStringLiteral("=A1>5"));
        s1->addTable(QStringLiteral("表一"), s1->RangeA1(QStringLiteral("E1:F6")));
        return wb;
    }
};

TEST_F(StructureCalcTest, EditsKeepReferencesAndValuesAsAFullRecalculation) {
    struct Case {
        const char* what;
        std::function<void(Workbook*)> edit;
        const char* sheet;          // where a formula is checked after the edit
        const char* cell;
        const char* formula;
    };
    // The expected texts follow from the edit's position. insertRows(3, 2) puts two rows before
    // row 3, inside A2:A8, so its end moves to A10; deleteRows(2, 2) takes rows 2 and 3 out of the
    // same range, which shrinks to A2:A6. A reference whose one cell is deleted turns into #REF!,
    // while A:A has no row to shift and keeps its text.
    const Case cases[] = {
        {"rows inserted inside the ranges", [](Workbook* wb) { wb->Sheets(1)->insertRows(3, 2); },
         "Sheet2", "A2", "=SUM(Sheet1!A2:A10)"},
        {"rows inserted above everything", [](Workbook* wb) { wb->Sheets(1)->insertRows(1, 1); },
         "Sheet2", "A1", "=Sheet1!A4+1"},
        {"rows deleted inside the ranges", [](Workbook* wb) { wb->Sheets(1)->deleteRows(2, 2); },
         "Sheet2", "A2", "=SUM(Sheet1!A2:A6)"},
        {"a read cell deleted", [](Workbook* wb) { wb->Sheets(1)->deleteRows(12, 1); },
         "Sheet2", "A10", "=Sheet1!#REF!"},
        {"rows deleted under a whole-column count", [](Workbook* wb) { wb->Sheets(1)->deleteRows(9, 2); },
         "Sheet2", "A7", "=COUNT(Sheet1!A:A)"},
        {"a column inserted before the data", [](Workbook* wb) { wb->Sheets(1)->insertColumns(1, 1); },
         "Sheet2", "A8", "=Sheet1!D1+Sheet1!E1"},
        {"the shared column deleted", [](Workbook* wb) { wb->Sheets(1)->deleteColumns(2, 1); },
         "Sheet2", "A5", "=Sheet1!#REF!*10"},
        {"rows inserted on the reading sheet", [](Workbook* wb) { wb->Sheets(2)->insertRows(2, 3); },
         "Sheet2", "A12", "=A1+A5"},
        {"a shared child's row deleted on the reading sheet", [](Workbook* wb) { wb->Sheets(2)->deleteRows(5, 1); },
         "Sheet2", "A5", "=Sheet1!B6*10"},
        {"the data sheet renamed", [](Workbook* wb) { wb->Sheets(1)->setName(QStringLiteral("数据 表")); },
         "Sheet2", "A4", "='数据 表'!B4*10"},
        {"the data sheet renamed, then rows deleted", [](Workbook* wb) {
             // Two edits in a row: the deletion has to find its readers under the new sheet name.
             // The checked formula keeps its text because the shift goes into the name's range, so
             // a mistake there would show up in the comparison of values.
             wb->Sheets(1)->setName(QStringLiteral("数据"));
             wb->Sheets(1)->deleteRows(1, 3);
         }, "Sheet2", "A3", "=SUM(合计)"},
        {"a sheet inserted before the others", [](Workbook* wb) { wb->addSheet(QStringLiteral("新"), wb->Sheets(1)); },
         "Sheet2", "A1", "=Sheet1!A3+1"},
        {"the data sheet copied and the copy edited", [](Workbook* wb) { wb->Sheets(1)->Copy()->deleteRows(2, 4); },
         "Sheet1 (2)", "C1", "=SUM(A1:A8)"},
        {"the data sheet deleted", [](Workbook* wb) { wb->Sheets(1)->Delete(); },
         "Sheet2", "A1", "=#REF!A3+1"},
        {"a row cut and inserted above the read cell", [](Workbook* wb) {
             // Row 10 goes in before row 2, which pushes rows 2 to 9 down by one. The cell that
             // was A3 is now A4, and the formula follows it.
             wb->Sheets(1)->Rows(10).Cut();
             wb->Sheets(1)->Rows(2).Insert();
         }, "Sheet2", "A1", "=Sheet1!A4+1"},
        {"a row cut and inserted below the read cells", [](Workbook* wb) {
             // Inserting before row 13 closes the gap left by row 3: rows 4 to 12 move up by one
             // and the cut row lands on row 12, not 13. The reference to A3 follows the moved cell
             // there.
             wb->Sheets(1)->Rows(3).Cut();
             wb->Sheets(1)->Rows(13).Insert();
         }, "Sheet2", "A1", "=Sheet1!A12+1"},
        {"the data column cut and inserted after the shared one", [](Workbook* wb) {
             // Column A goes in before column C, so B moves into A's place and A becomes B. The
             // reference to A12 becomes B12, and the shared column has to follow its source from
             // the left side to the right.
             wb->Sheets(1)->Columns(1).Cut();
             wb->Sheets(1)->Columns(3).Insert(xlShiftToRight);
         }, "Sheet2", "A10", "=Sheet1!B12"},
        {"the data rows sorted", [](Workbook* wb) {
             // Sorting moves contents between rows, and references from outside the sorted range
             // stay where they point. Sheet2's A1 still names A3, but has to be recalculated
             // because another row's number now stands there.
             wb->Sheets(1)->RangeA1(QStringLiteral("A1:B12")).Sort({SortKey(1, xlDescending)});
         }, "Sheet2", "A1", "=Sheet1!A3+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workbook* wb = open();
        c.edit(wb);
        // Compared as std::string, so a failure prints the formula as readable text.
        EXPECT_EQ(wb->Sheets(QString::fromUtf8(c.sheet))->RangeA1(QString::fromLatin1(c.cell)).Formula().toStdString(), c.formula);
        expectAsFullRecalculation(wb, std::string(c.what) + ", after the edit");
        // a later write must find its dependents through the graph the edit left
        for (int i = 1; i <= wb->SheetCount(); ++i)
            if (wb->Sheets(i)->Name() != QStringLiteral("Sheet3")) wb->Sheets(i)->RangeA1(QStringLiteral("A5")).setValue(1000.0);
        // The write reached Sheet1's A5, and on Sheet2 it replaced whatever stood in A5, which in
        // the unedited layout is a middle cell of the shared group. Its neighbours must keep their
        // own formulas.
        expectAsFullRecalculation(wb, std::string(c.what) + ", after a later write");
        wb->Close();
    }
}

// A cut and insert or a sort on Sheet1 recalculates what reads the moved cells, not the
// formulas of a sheet that names no other (a cached value made stale there stays until a full
// recalculation).
TEST_F(StructureCalcTest, MovesAndSortsLeaveSheetsThatDoNotNameTheSheetAlone) {
    const std::pair<const char*, std::function<void(Worksheet*)>> edits[] = {
        {"rows cut and inserted", [](Worksheet* s) { s->Rows(10).Cut(); s->Rows(2).Insert(); }},
        {"a column cut and inserted", [](Worksheet* s) { s->Columns(1).Cut(); s->Columns(4).Insert(xlShiftToRight); }},
        {"rows sorted", [](Worksheet* s) { s->RangeA1(QStringLiteral("A1:B12")).Sort({SortKey(1, xlDescending)}); }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        Workbook* wb = open();
        Worksheet* s3 = wb->Sheets(3);
        // Makes sure the value was right to begin with (7*3), since the marker below proves
        // something just if it differs from the calculated result.
        ASSERT_EQ(s3->RangeA1(QStringLiteral("B1")).Value2(), CellValue::number(21));
        // Writes the number straight into the cell store at row 1, column 2, past setValue, so the
        // engine is not told of a change. The 99 works as a marker: any recalculation of B1 would
        // turn it back into 21.
        s3->cells.cell(1, 2)->num = 99;
        edit(wb->Sheets(1));
        EXPECT_EQ(s3->RangeA1(QStringLiteral("B1")).Value2(), CellValue::number(99));
        // The full recalculation does visit B1, which shows that the marker survived because the
        // formula was left alone, not because it could no longer be calculated.
        wb->Calculate();
        EXPECT_EQ(s3->RangeA1(QStringLiteral("B1")).Value2(), CellValue::number(21));
        wb->Close();
    }
}

TEST_F(StructureCalcTest, AutomaticValuesFollowRowEditsWithoutACalculate) {
    Workbook* wb = open();
    Worksheet* s1 = wb->Sheets(1);
    Worksheet* s2 = wb->Sheets(2);
    // Both values are read before the edit, because afterwards A3 holds what used to be in A4.
    // Here they are 174 and 4, so C1 must come to 170.
    const double total = s1->RangeA1(QStringLiteral("C1")).Value2().asNumber();
    const double third = s1->RangeA1(QStringLiteral("A3")).Value2().asNumber();
    // No Calculate follows in this test: the values below have to be current as soon as deleteRows
    // returns. The count falls from 12 to 11 on this sheet and in Sheet2's A7, which counts the
    // whole column.
    s1->deleteRows(3, 1);
    EXPECT_EQ(s1->RangeA1(QStringLiteral("C1")).Value2(), CellValue::number(total - third));
    EXPECT_EQ(s1->RangeA1(QStringLiteral("D1")).Value2(), CellValue::number(11));
    EXPECT_EQ(s2->RangeA1(QStringLiteral("A7")).Value2(), CellValue::number(11));
    // the reference to the deleted cell shows the error at once
    EXPECT_TRUE(s2->RangeA1(QStringLiteral("A1")).Value2().isError());
    // the conditional format and the table moved with the rows
    EXPECT_EQ(s1->FormatConditions().front().sqref, QStringLiteral("A1:A11"));
    // The table covered rows 1 to 6, and row 3 was one of them.
    EXPECT_EQ(s1->ListObjects().front().ref.r2, 5);
}

TEST_F(StructureCalcTest, RenameRewritesOnlyTheFormulasThatNameTheSheet) {
    Workbook* wb = open();
    Worksheet* s3 = wb->Sheets(3);
    // formulas that look like they name the sheet but do not
    s3->RangeA1(QStringLiteral("D1")).setFormula(QStringLiteral("=Sheet10!A1"));
    // Names two sheets in one formula, one of them a longer name that begins with Sheet1, so a
    // rename has to rewrite the second reference and leave the first.
    s3->RangeA1(QStringLiteral("E1")).setFormula(QStringLiteral("=Sheet1x!A1+Sheet1!A2"));
    CalcEngine& calc = wb->calc();
    // The one match on Sheet3 is E1. C1 has the name inside a string and D1 names Sheet10, so
    // neither counts.
    EXPECT_TRUE(calc.formulasNaming(s3, QStringLiteral("Sheet1")).size() == 1);
    EXPECT_TRUE(calc.formulasNaming(wb->Sheets(1), QStringLiteral("Sheet2")).empty());
    // Taken before the rename, to compare with the texts afterwards.
    const QString b1 = s3->RangeA1(QStringLiteral("B1")).Formula(), c1 = s3->RangeA1(QStringLiteral("C1")).Formula();
    // The new name begins with the old one in other letter case, so a rewrite applied twice, or
    // one that matches beginnings regardless of case, would damage the result. It needs no quotes,
    // unlike a name with a space in it.
    wb->Sheets(1)->setName(QStringLiteral("SHEET1新"));
    // Sheet2's A6 is a shared cell without a text of its own, so its expected formula shows that
    // the group's text was rewritten and is still moved to the right row: B4 in the first cell, B6
    // here.
    struct { const char* sheet; const char* cell; QString formula; } cases[] = {
        {"Sheet3", "B1", b1},
        {"Sheet3", "C1", c1},
        {"Sheet3", "D1", QStringLiteral("=Sheet10!A1")},
        {"Sheet3", "E1", QStringLiteral("=Sheet1x!A1+SHEET1新!A2")},
        {"Sheet2", "A1", QStringLiteral("=SHEET1新!A3+1")},
        {"Sheet2", "A6", QStringLiteral("=SHEET1新!B6*10")},
        {"Sheet2", "A9", QStringLiteral("=A1+A2")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wb->Sheets(QString::fromLatin1(c.sheet))->RangeA1(QString::fromLatin1(c.cell)).Formula(), c.formula) << c.cell;
    EXPECT_EQ(wb->Names().front().refersTo, QStringLiteral("SHEET1新!$A$1:$A$6"));
    // the renamed sheet is still read: a write reaches the formulas on the other sheets
    wb->Sheets(1)->RangeA1(QStringLiteral("A3")).setValue(50.0);
    // The rename has to leave the dependency in place as well as the text: A3 is now 50, and the
    // formula adds 1.
    EXPECT_EQ(wb->Sheets(2)->RangeA1(QStringLiteral("A1")).Value2(), CellValue::number(51));
    expectAsFullRecalculation(wb, "after the rename");
}

TEST_F(StructureCalcTest, AFormulaNamingAMissingSheetReadsItOnceItExists) {
    Workbook* wb = open();
    Worksheet* s3 = wb->Sheets(3);
    // Both formulas name sheets that do not exist yet. Their references must be kept, not dropped
    // as errors for good, so that they can be tied to a sheet that gets the name later.
    s3->RangeA1(QStringLiteral("D2")).setFormula(QStringLiteral("=后来!A1*2"));
    s3->RangeA1(QStringLiteral("D3")).setFormula(QStringLiteral("=改名!B2+1"));
    // The first way for a name to come into being: a new sheet is added under it. D2 then follows
    // an ordinary write, 21*2 = 42.
    Worksheet* later = wb->addSheet(QStringLiteral("后来"));
    later->RangeA1(QStringLiteral("A1")).setValue(21.0);
    EXPECT_EQ(s3->RangeA1(QStringLiteral("D2")).Value2(), CellValue::number(42));
    later->RangeA1(QStringLiteral("B2")).setValue(5.0);
    // The second way: a sheet that already exists takes the name. B2 was filled before the rename,
    // so D3 has to be calculated by the rename itself, 5+1 = 6, with no write to set it off.
    later->setName(QStringLiteral("改名"));
    EXPECT_EQ(s3->RangeA1(QStringLiteral("D3")).Value2(), CellValue::number(6));
    // A write after the rename tests the lasting dependency, not just the one calculation made
    // when the name appeared.
    later->RangeA1(QStringLiteral("B2")).setValue(9.0);
    EXPECT_EQ(s3->RangeA1(QStringLiteral("D3")).Value2(), CellValue::number(10));
    expectAsFullRecalculation(wb, "after the sheets came");
}

// A sheet added first has every sheet's formula records looked at for the names they hold;
// formulas written after it still follow renames and deletions of the sheets they name.
TEST_F(StructureCalcTest, FormulasWrittenAfterASheetIsAddedFollowTheSheetsTheyName) {
    Workbook* wb = open();
    Worksheet* s3 = wb->Sheets(3);
    Worksheet* added = wb->addSheet(QStringLiteral("新表"));
    // Nothing on Sheet3 names Sheet2 yet. The two formulas below are therefore new to whatever was
    // recorded when the sheet was added, and have to be entered as they are written.
    EXPECT_TRUE(wb->calc().formulasNaming(s3, QStringLiteral("Sheet2")).empty());
    s3->RangeA1(QStringLiteral("D1")).setFormula(QStringLiteral("=Sheet2!B9*2"));
    s3->RangeA1(QStringLiteral("D2")).setFormula(QStringLiteral("=新表!A1+1"));
    // Renames one sheet that came with the file and one added since; D1 and D2 depend on one each.
    // B9 holds 4, so D1 stays at 8, while D2 becomes 5 through the write made after the rename.
    wb->Sheets(2)->setName(QStringLiteral("第二"));
    added->setName(QStringLiteral("又名"));
    added->RangeA1(QStringLiteral("A1")).setValue(4.0);
    struct { const char* cell; QString formula; CellValue value; } cases[] = {
        {"D1", QStringLiteral("=第二!B9*2"), CellValue::number(8)},
        {"D2", QStringLiteral("=又名!A1+1"), CellValue::number(5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s3->RangeA1(QString::fromLatin1(c.cell)).Formula(), c.formula) << c.cell;
        EXPECT_EQ(s3->RangeA1(QString::fromLatin1(c.cell)).Value2(), c.value) << c.cell;
    }
    expectAsFullRecalculation(wb, "after the renames");
    // D1 loses the sheet it reads, so both its text and its value must turn into an error. D2
    // reads the other sheet and is covered by the full comparison below.
    wb->deleteSheet(wb->Sheets(QStringLiteral("第二")));
    EXPECT_TRUE(s3->RangeA1(QStringLiteral("D1")).Formula().contains(QStringLiteral("#REF!")));
    EXPECT_TRUE(s3->RangeA1(QStringLiteral("D1")).Value2().isError());
    expectAsFullRecalculation(wb, "after the deletion");
}

} // namespace

namespace {

// 长: a long filled-down chain (B = B above + A) whose first cell reads C1, which reads
// Sheet2; E1 waits for a name that does not exist yet. Sheet2!B1 reads the chain's end. Every
// value is cached, as a saved book has them. With `relay`, Sheet2!A1 reads Sheet3!A1.
Parts longChainBook(int rows, bool relay = false) {
    // The cached values must agree with the formulas, or a test could not tell a stale value from
    // a wrong one. Sheet2!A1 is 3, so C1 is 6, B1 is 7 and each row adds 1: row r caches 6+r,
    // which makes 5006 at row 5000.
    QByteArray s1 = "<sheetData>";
    for (int r = 1; r <= rows; ++r) {
        const QByteArray R = QByteArray::number(r);
        s1 += "<row r=\"" + R + "\">" + num(("A" + R).constData(), 1);
        s1 += "<c r=\"B" + R + "\"><f>" + (r == 1 ? QByteArray("C1+A1") : "B" + QByteArray::number(r - 1) + "+A" + R) + "</f><v>" +
              QByteArray::number(6 + r) + "</v></c>";
        // IFERROR turns the missing name into 0, so E1 has a proper value both before and after
        // the name exists, and F1 shows whether a change to E1 is passed on.
        if (r == 1)
            s1 += "<c r=\"C1\"><f>Sheet2!A1*2</f><v>6</v></c><c r=\"E1\"><f>IFERROR(额外,0)</f><v>0</v></c>"
                  "<c r=\"F1\"><f>E1+1</f><v>1</v></c>";
        s1 += "</row>";
    }
    s1 += "</sheetData>";
    // The reader of the chain's end caches one more than the last row, 7+rows. With relay, A1 has
    // the same value 3 but gets it from a formula, so a change on Sheet3 has to pass through
    // Sheet2 before it reaches the chain.
    const QByteArray s2 = "<sheetData><row r=\"1\">" + (relay ? QByteArray("<c r=\"A1\"><f>Sheet3!A1</f><v>3</v></c>") : num("A1", 3)) +
                          "<c r=\"B1\"><f>Sheet1!B" + QByteArray::number(rows) + "+1</f><v>" + QByteArray::number(7 + rows) +
                          "</v></c></row></sheetData>";
    if (!relay) return sheettest::basicWorkbook({s1, s2});
    return sheettest::basicWorkbook({s1, s2, "<sheetData><row r=\"1\">" + num("A1", 3) + "</row></sheetData>"});
}

} // namespace

TEST_F(StructureCalcTest, ALongChainGetsItsNodesWhenAWriteReachesIt) {
    constexpr int kRows = 5000;   // long enough to be left without nodes until needed
    // Stands for "an error value" in the table below; no expected number there is negative, so -1
    // cannot be mistaken for a real result.
    constexpr double kError = -1;
    auto expect = [](const CellValue& v, double x) { return x == kError ? v.isError() : v == CellValue::number(x); };
    struct Case {
        const char* what;
        std::function<void(Workbook*)> edit;
        double chainEnd, reader, waiting;   // Sheet1!B<last>, Sheet2!B1, Sheet1!E1 (F1 reads it)
        bool relay = false;                 // Sheet2!A1 reads Sheet3!A1
    };
    // a write to a sheet the chain does not read, before the one it does
    auto elsewhere = [](Workbook* wb) { wb->addSheet(QStringLiteral("新"))->RangeA1(QStringLiteral("A1")).setValue(1.0); };
    // The expected numbers come from C1 = Sheet2!A1*2 and 5000 rows adding 1 each. Writing 10 to
    // Sheet2!A1 gives 20+5000 = 5020 at the end and 5021 in the reader; writing 4 gives 5008 and
    // 5009. Raising A100 from 1 to 5 adds 4 to everything after it.
    const Case cases[] = {
        {"a cell nothing reads", [](Workbook* wb) { wb->Sheets(2)->RangeA1(QStringLiteral("D4")).setValue(1.0); }, 5006, 5007, 0},
        {"the other sheet's cell the chain's start reads", [](Workbook* wb) { wb->Sheets(2)->RangeA1(QStringLiteral("A1")).setValue(10.0); },
         5020, 5021, 0},
        {"a cell in the chain", [](Workbook* wb) { wb->Sheets(1)->RangeA1(QStringLiteral("A100")).setValue(5.0); }, 5010, 5011, 0},
        {"the name the chain's sheet waited for", [](Workbook* wb) {
             // The name is added between two writes to cells nothing reads, so E1 can get its 3
             // from the new name alone and the writes around it must not disturb that.
             wb->Sheets(2)->RangeA1(QStringLiteral("D4")).setValue(1.0);
             wb->addName(QStringLiteral("额外"), QStringLiteral("Sheet2!$A$1"));
             wb->Sheets(2)->RangeA1(QStringLiteral("D5")).setValue(1.0);
         }, 5006, 5007, 3},
        // names or sheet names change: the chain's sheet reads its formulas that name them again
        {"a name nothing reads", [](Workbook* wb) { wb->addName(QStringLiteral("其他"), QStringLiteral("Sheet2!$A$1")); }, 5006, 5007, 0},
        {"the other sheet renamed", [](Workbook* wb) { wb->Sheets(2)->setName(QStringLiteral("另一")); }, 5006, 5007, 0},
        {"the name waited for, then its cell", [](Workbook* wb) {
             // Sheet2!A1 now feeds two paths: the chain through C1 and E1 through the name. One
             // write has to update both.
             wb->addName(QStringLiteral("额外"), QStringLiteral("Sheet2!$A$1"));
             wb->Sheets(2)->RangeA1(QStringLiteral("A1")).setValue(4.0);
         }, 5008, 5009, 4},
        {"rows inserted in the chain", [](Workbook* wb) { wb->Sheets(1)->insertRows(50, 2); }, 5006, 5007, 0},
        // a deleted link breaks the chain from there on
        {"rows deleted from the chain", [](Workbook* wb) { wb->Sheets(1)->deleteRows(50, 2); }, kError, kError, 0},
        {"a new sheet written, then the cell the chain's start reads", [&](Workbook* wb) {
             // The new sheet's write comes first and does not concern the chain. It must not leave
             // the engine believing that the chain's sheet has been dealt with, or the next write
             // would miss it.
             elsewhere(wb);
             wb->Sheets(2)->RangeA1(QStringLiteral("A1")).setValue(10.0);
         }, 5020, 5021, 0},
        {"the name waited for, a new sheet written, then its cell", [&](Workbook* wb) {
             wb->addName(QStringLiteral("额外"), QStringLiteral("Sheet2!$A$1"));
             elsewhere(wb);
             wb->Sheets(2)->RangeA1(QStringLiteral("A1")).setValue(4.0);
         }, 5008, 5009, 4},
        // the cell the chain reads changes only as the cell it reads does
        {"a cell two sheets away", [](Workbook* wb) { wb->Sheets(3)->RangeA1(QStringLiteral("A1")).setValue(10.0); }, 5020, 5021, 0, true},
        {"a new sheet written, then a cell two sheets away", [&](Workbook* wb) {
             elsewhere(wb);
             // Looked up by name, so the case does not depend on where the added sheet was placed.
             wb->Sheets(QStringLiteral("Sheet3"))->RangeA1(QStringLiteral("A1")).setValue(10.0);
         }, 5020, 5021, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("long.xlsx"));
        sheettest::writeZip(path, longChainBook(kRows, c.relay));
        Workbook* wb = app.Open(path);
        c.edit(wb);
        Worksheet* s1 = wb->Sheets(1);
        // Row edits change where the chain ends: row 5002 after the insertion, 4998 after the
        // deletion, otherwise 5000. The used range starts at row 1, so its row count is also its
        // last row.
        const int last = int(s1->UsedRange().RowsCount());
        EXPECT_TRUE(expect(s1->Cells(last, 2).Value2(), c.chainEnd));
        EXPECT_TRUE(expect(wb->Sheets(2)->RangeA1(QStringLiteral("B1")).Value2(), c.reader));
        EXPECT_EQ(s1->RangeA1(QStringLiteral("E1")).Value2(), CellValue::number(c.waiting));
        EXPECT_EQ(s1->RangeA1(QStringLiteral("F1")).Value2(), CellValue::number(c.waiting + 1));
        // The end value could be right by chance, so the whole column is kept and compared with a
        // full recalculation.
        std::vector<CellValue> kept;
        for (int r = 1; r <= last; ++r) kept.push_back(s1->Cells(r, 2).Value2());
        wb->Calculate();
        // ASSERT stops at the first difference, since one wrong link would otherwise report
        // thousands of rows after it. It also ends the test, so later cases do not run.
        for (int r = 1; r <= last; ++r) ASSERT_EQ(kept[std::size_t(r - 1)], s1->Cells(r, 2).Value2()) << "B" << r;
        EXPECT_EQ(s1->RangeA1(QStringLiteral("F1")).Value2(), CellValue::number(c.waiting + 1));
        wb->Close();
    }
}

namespace {

// 数据: A = row number, B a running total filled down (B1 = A1, then B above + A*2), C filled
// down with an absolute part and E:F one shared formula two columns wide (E = A*10+C, F = B*10+D);
// 汇总 reads the column's end and its sum. Values cached.
constexpr int kFilled = 60;
// The running total in row r comes to r(r+1)-1: 1, then 1+4 = 5, and 3659 in row 60. Column D
// stays empty, so F, which is B*10+D, caches ten times the total.
Parts filledColumnBook() {
    QByteArray s1 = "<sheetData>";
    double running = 0;
    for (int r = 1; r <= kFilled; ++r) {
        const QByteArray R = QByteArray::number(r), up = QByteArray::number(r - 1);
        running = r == 1 ? 1 : running + 2 * r;
        s1 += "<row r=\"" + R + "\">" + num(("A" + R).constData(), r);
        s1 += "<c r=\"B" + R + "\"><f>" + (r == 1 ? QByteArray("A1") : "B" + up + "+A" + R + "*2") + "</f><v>" +
              QByteArray::number(running) + "</v></c>";
        s1 += "<c r=\"C" + R + "\"><f>$A$1+A" + R + "</f><v>" + QByteArray::number(1 + r) + "</v></c>";
        // One group two columns wide: E1 holds the single text, and F takes it moved one column to
        // the right, so A1*10+C1 reads as B1*10+D1 there. Edits have to move it correctly across
        // columns as well as down rows.
        const QByteArray shared = r == 1 ? QByteArray(" t=\"shared\" ref=\"E1:F" + QByteArray::number(kFilled) + "\" si=\"0\"")
                                         : QByteArray(" t=\"shared\" si=\"0\"");
        s1 += "<c r=\"E" + R + "\"><f" + shared + ">" + (r == 1 ? "A1*10+C1" : "") + "</f><v>" + QByteArray::number(r * 10 + 1 + r) + "</v></c>";
        s1 += "<c r=\"F" + R + "\"><f" + shared + "/><v>" + QByteArray::number(running * 10) + "</v></c></row>";
    }
    s1 += "</sheetData>";
    // The second formula sums C1:C60, where each cell is 1+r, so its cached value is 60 + 60*61/2
    // = 1890.
    const QByteArray s2 = "<sheetData><row r=\"1\"><c r=\"A1\"><f>数据!B" + QByteArray::number(kFilled) + "</f><v>" +
                          QByteArray::number(running) + "</v></c></row><row r=\"2\"><c r=\"A2\"><f>SUM(数据!C1:C" +
                          QByteArray::number(kFilled) + ")</f><v>" + QByteArray::number(kFilled + kFilled * (kFilled + 1) / 2) +
                          "</v></c></row></sheetData>";
    Parts p = sheettest::basicWorkbook({s1, s2});
    // The sheets are renamed by replacing the name attribute in the parts' text. The formulas
    // above already use the new name, so they match once this is done.
    for (auto& part : p) {
        part.second.replace("name=\"Sheet1\"", "name=\"数据\"");
        part.second.replace("name=\"Sheet2\"", "name=\"汇总\"");
    }
    return p;
}

// Every value of both sheets as a full recalculation gives it.
void expectFilledAsFullRecalculation(Workbook* wb, const std::string& when) {
    // Both passes go through the same walk, so the running index k pairs each kept value with the
    // same cell after Calculate. The block is 66 rows by 8 columns, enough for the largest edits
    // below: five rows inserted, or two columns, which move F to H.
    std::vector<CellValue> kept;
    auto each = [&](const std::function<void(const CellValue&, int, int, int)>& f) {
        for (int i = 1; i <= wb->SheetCount(); ++i)
            for (int r = 1; r <= kFilled + 6; ++r)
                for (int c = 1; c <= 8; ++c) f(wb->Sheets(i)->Cells(r, c).Value2(), i, r, c);
    };
    each([&](const CellValue& v, int, int, int) { kept.push_back(v); });
    wb->Calculate();
    std::size_t k = 0;
    each([&](const CellValue& v, int i, int r, int c) {
        EXPECT_EQ(kept[k++], v) << when << ": sheet " << i << " r" << r << "c" << c;
    });
}

// How many cells of the sheet hold a formula text of their own (a shared group's first cell
// counts, its other cells do not).
int cellsWithTexts(const Worksheet* ws) {
    // Slots are numbered from 1, hence the -1 when indexing the sheet's formula records. A cell
    // that takes its formula from a shared group has a record with an empty text.
    int n = 0;
    ws->cells.forEachRow([&](int, const Row& row) {
        for (const RowFormulas::Entry& e : row.formulas) n += !ws->formulas[e.slot - 1].text.isEmpty();
    });
    return n;
}

// The saved file reads back with the formulas and values the book has.
void expectSavedAsHeld(Workbook* wb, const QString& path, const std::string& when) {
    // Read back through a second Application, so the comparison is with what is on disk and not
    // with the workbook still held open.
    wb->SaveAs(path);
    Application other;
    Workbook* back = other.Open(path);
    for (int i = 1; i <= wb->SheetCount(); ++i)
        for (int r = 1; r <= kFilled + 6; ++r)
            for (int c = 1; c <= 8; ++c) {
                const Range held = wb->Sheets(i)->Cells(r, c), read = back->Sheets(i)->Cells(r, c);
                EXPECT_EQ(read.Formula().toStdString(), held.Formula().toStdString()) << when << ": sheet " << i << " r" << r << "c" << c;
                EXPECT_EQ(read.Value2(), held.Value2()) << when << ": sheet " << i << " r" << r << "c" << c;
            }
    back->Close();
}

} // namespace

// The book starts with four texts: B1 alone, then the groups beginning at B2, C1 and E1. The
// limits in the table count from there. Three rows inserted at row 20 allow 8: the four, plus B23,
// which reads across the gap to B19, and new group starts at B24, C23 and E23.
TEST_F(StructureCalcTest, AFilledDownColumnIsOneTextAndEditsOverItAreAsAFullRecalculation) {
    struct Case {
        const char* what;
        std::function<void(Workbook*)> edit;
        const char* sheet;
        const char* cell;
        const char* formula;
        int texts = 0;      // at most this many cells of 数据 hold texts after the edit (0: not checked)
    };
    const Case cases[] = {
        {"nothing", [](Workbook*) {}, "数据", "B30", "=B29+A30*2", 4},
        {"a value the column reads", [](Workbook* wb) { wb->Sheets(1)->RangeA1(QStringLiteral("A10")).setValue(100.0); },
         "数据", "C10", "=$A$1+A10", 4},
        // row and column edits keep the groups shared: only the cells that read across the edit
        // point get texts of their own, the part after it one text per group
        {"rows inserted in the column", [](Workbook* wb) { wb->Sheets(1)->insertRows(20, 3); }, "数据", "B23", "=B19+A23*2", 8},
        {"rows inserted in the column, then a row under them", [](Workbook* wb) {
             // The second insertion cuts the parts the first one left, so the limit grows by four
             // again, to 12. The original row 36 ends up at row 40 after 3+1 new rows.
             wb->Sheets(1)->insertRows(20, 3);
             wb->Sheets(1)->insertRows(30, 1);
         }, "数据", "F40", "=B40*10+D40", 12},
        {"rows deleted from the column", [](Workbook* wb) { wb->Sheets(1)->deleteRows(20, 2); }, "数据", "B30", "=B29+A30*2", 8},
        {"rows inserted above everything", [](Workbook* wb) { wb->Sheets(1)->insertRows(1, 2); }, "数据", "E12", "=A12*10+C12", 4},
        {"a row inserted at the first shared cell", [](Workbook* wb) { wb->Sheets(1)->insertRows(2, 1); }, "数据", "B4", "=B3+A4*2", 7},
        {"rows inserted under the column", [](Workbook* wb) { wb->Sheets(1)->insertRows(kFilled + 1, 5); },
         "汇总", "A1", "=数据!B60", 5},
        {"the first rows deleted", [](Workbook* wb) { wb->Sheets(1)->deleteRows(1, 3); }, "数据", "B2", "=B1+A2*2", 4},
        {"the last rows deleted, past the end", [](Workbook* wb) { wb->Sheets(1)->deleteRows(kFilled - 2, 5); },
         "汇总", "A1", "=数据!#REF!", 5},
        {"a row that the next reads deleted", [](Workbook* wb) { wb->Sheets(1)->deleteRows(30, 1); }, "数据", "B30", "=#REF!+A30*2", 8},
        {"a column inserted before it", [](Workbook* wb) { wb->Sheets(1)->insertColumns(1, 1); }, "数据", "D30", "=$B$1+B30", 4},
        {"a column inserted between the columns", [](Workbook* wb) { wb->Sheets(1)->insertColumns(3, 1); }, "数据", "D30", "=$A$1+A30", 5},
        {"a column inserted inside the wide group", [](Workbook* wb) { wb->Sheets(1)->insertColumns(6, 2); }, "数据", "H9", "=B9*10+D9", 5},
        {"the column the wide group reads deleted", [](Workbook* wb) { wb->Sheets(1)->deleteColumns(3, 1); }, "数据", "D9", "=A9*10+#REF!"},
        {"the wide group's first column deleted", [](Workbook* wb) { wb->Sheets(1)->deleteColumns(5, 1); }, "数据", "E9", "=B9*10+D9", 4},
        {"the sheet renamed", [](Workbook* wb) { wb->Sheets(1)->setName(QStringLiteral("明细")); }, "汇总", "A1", "=明细!B60"},
        {"the first cell overwritten", [](Workbook* wb) { wb->Sheets(1)->RangeA1(QStringLiteral("B1")).setValue(5.0); },
         "数据", "B2", "=B1+A2*2"},
        {"a cell in the middle given a formula of its own", [](Workbook* wb) {
             // Gives a cell inside the group a text of its own. The cells below must go on taking
             // the shared formula, and B31 now reads the 7.
             wb->Sheets(1)->RangeA1(QStringLiteral("B30")).setFormula(QStringLiteral("=7"));
         }, "数据", "B31", "=B30+A31*2"},
        {"the sheet copied and the copy's rows deleted", [](Workbook* wb) { wb->Sheets(1)->Copy()->deleteRows(2, 4); },
         "数据 (2)", "B10", "=B9+A10*2"},
        {"the column sorted", [](Workbook* wb) {
             // xlNo says there is no header, so row 1 is sorted with the rest and A1 becomes 60.
             // In a moved formula the absolute part keeps pointing at A1 while the relative part
             // follows its new row, so C1 becomes 60+60 = 120.
             wb->Sheets(1)->RangeA1(QStringLiteral("A1:C60")).Sort({SortKey(wb->Sheets(1)->RangeA1(QStringLiteral("A1")), xlDescending)}, xlNo);
         }, "数据", "C1", "=$A$1+A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("filled.xlsx"));
        sheettest::writeZip(path, filledColumnBook());
        Workbook* wb = app.Open(path);
        // the two filled columns are read as two texts, not one per line
        EXPECT_EQ(cellsWithTexts(wb->Sheets(1)), 4);
        c.edit(wb);
        EXPECT_EQ(wb->Sheets(QString::fromUtf8(c.sheet))->RangeA1(QString::fromLatin1(c.cell)).Formula().toStdString(), c.formula);
        // Zero marks the cases whose number of texts is not limited. The check is an upper bound,
        // so keeping more cells shared would also pass.
        if (c.texts) { EXPECT_LE(cellsWithTexts(wb->Sheets(1)), c.texts); }
        expectFilledAsFullRecalculation(wb, std::string(c.what) + ", after the edit");
        // Saved after the comparison above, so the values in the file are fully recalculated ones.
        // The write that follows then tests the dependencies of a workbook that has been both
        // edited and saved.
        expectSavedAsHeld(wb, dir.filePath(QStringLiteral("edited.xlsx")), std::string(c.what) + ", saved");
        // A5 feeds the running total from its row down, both other groups and the two formulas on
        // the second sheet, so a link lost in the edit shows up as a difference.
        wb->Sheets(1)->RangeA1(QStringLiteral("A5")).setValue(1000.0);
        expectFilledAsFullRecalculation(wb, std::string(c.what) + ", after a later write");
        wb->Close();
    }
}
