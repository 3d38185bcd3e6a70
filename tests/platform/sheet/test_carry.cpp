// Copying and moving sheets into a new workbook: what travels with a sheet, what stays behind,
// and the lists that must change nothing.
#include "tests/platform/sheet/fixture.h"

#include "platform/sheet/sheeterror.h"

#include <functional>

using namespace sheet;

namespace {

// Two sheets to carry (甲 with a merge, formats and print set-up; 乙 hidden) and one that stays.
class CarryTest : public sheettest::SheetTest {
protected:
    // Both pointers are set again by each build(). After a move, the sheets have left wb, so a
    // test may read them only where they stayed.
    Worksheet* a = nullptr;
    Worksheet* b = nullptr;
    Worksheet* stay = nullptr;
    void SetUp() override { build(); }
    // A fresh account book in place of every open one.
    void fresh() {
        while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
        // wb and ws must point at the new book before build() runs, because build() renames ws and
        // adds its sheets to wb.
        wb = app.Add();
        ws = wb->Sheets(1);
        build();
    }
    // Leaves 留下, 甲, 乙 in that order, with three formulas on 甲 that differ in what they read: B4
    // its own sheet (1.5+2.5=4), C4 the sheet that stays (40*2=80), D4 the other carried sheet
    // (5+1=6).
    void build() {
        stay = ws;
        // Named before the formulas are set, since C4 refers to this sheet by name.
        stay->setName(QStringLiteral("留下"));
        stay->RangeA1(QStringLiteral("A1")).setValue(40.0);
        a = wb->addSheet(QStringLiteral("甲"), nullptr, stay);
        b = wb->addSheet(QStringLiteral("乙"), nullptr, a);
        a->RangeA1(QStringLiteral("A1:C1")).Merge();
        a->RangeA1(QStringLiteral("A1")).setValue(CellValue::text(QStringLiteral("标题")));
        a->RangeA1(QStringLiteral("A1")).Font().setBold(true);
        a->RangeA1(QStringLiteral("B2")).setValue(1.5);
        a->RangeA1(QStringLiteral("B3")).setValue(2.5);
        a->RangeA1(QStringLiteral("B2:B4")).setNumberFormat(QStringLiteral("0.00%"));
        a->RangeA1(QStringLiteral("B4")).setFormula(QStringLiteral("=B2+B3"));
        a->RangeA1(QStringLiteral("C4")).setFormula(QStringLiteral("=留下!A1*2"));
        a->RangeA1(QStringLiteral("D4")).setFormula(QStringLiteral("=乙!A1+1"));
        a->RangeA1(QStringLiteral("A1")).setColumnWidth(31);
        a->RangeA1(QStringLiteral("A2")).setRowHeight(27);
        a->PageSetup().setOrientation(xlLandscape);
        a->PageSetup().setPrintArea(QStringLiteral("A1:D4"));
        b->RangeA1(QStringLiteral("A1")).setValue(5.0);
        // With 乙 hidden, the visible sheets are 留下 and 甲. The refused lists in
        // ListsThatChangeNothing depend on this split.
        b->setVisible(xlSheetHidden);
        // D4 was entered before 乙!A1 had its value, so the results are worked out here, and C4
        // holds 80 before anything is carried.
        wb->Calculate();
    }
};

// Runs the same checks for copy and move. The two differ in what is left in the account book,
// which the last lines compare.
TEST_F(CarryTest, WhatTravelsWithTheSheets) {
    struct Case {
        const char* what;
        bool move;
    };
    // A move takes two sheets out of wb, so each round starts from a newly built book and not from
    // what the round before left.
    for (const Case& k : {Case{"copy", false}, Case{"move", true}}) {
        SCOPED_TRACE(k.what);
        fresh();
        Workbook* out = k.move ? wb->MoveSheetsNamed(QStringList{QStringLiteral("甲"), QStringLiteral("乙")})
                               : wb->CopySheetsNamed(QStringList{QStringLiteral("甲"), QStringLiteral("乙")});
        // These two stop the test on failure, because the lines below index sheets 1 and 2 of the
        // new book.
        ASSERT_NE(out, wb);
        ASSERT_EQ(out->SheetCount(), 2);
        EXPECT_EQ(out->Sheets(1)->Name(), QStringLiteral("甲"));
        EXPECT_EQ(out->Sheets(2)->Name(), QStringLiteral("乙"));
        // Carried by name, a hidden sheet stays hidden. CopyTo differs: there the copy arrives
        // visible.
        EXPECT_EQ(out->Sheets(2)->Visible(), xlSheetHidden);
        Worksheet* c = out->Sheets(1);
        // B1 lies inside A1:C1 but is not its first cell, so this shows that the merged area came
        // along and not just the text of A1.
        EXPECT_TRUE(c->RangeA1(QStringLiteral("B1")).MergeCells());
        EXPECT_TRUE(c->RangeA1(QStringLiteral("A1")).Font().Bold());
        EXPECT_EQ(c->RangeA1(QStringLiteral("B3")).NumberFormat(), QStringLiteral("0.00%"));
        EXPECT_DOUBLE_EQ(c->RangeA1(QStringLiteral("A1")).ColumnWidth(), 31);
        EXPECT_DOUBLE_EQ(c->RangeA1(QStringLiteral("A2")).RowHeight(), 27);
        EXPECT_EQ(c->PageSetup().Orientation(), xlLandscape);
        // Dollar signs are dropped before comparing, so $A$1:$D$4 and A1:D4 both pass.
        EXPECT_EQ(c->PageSetup().PrintArea().remove('$'), QStringLiteral("A1:D4"));
        // a formula inside the carried sheets stays a formula
        EXPECT_TRUE(c->RangeA1(QStringLiteral("B4")).HasFormula());
        // D4 reads 乙, which travels in the same list, so its reference can still be met inside the
        // new book.
        EXPECT_TRUE(c->RangeA1(QStringLiteral("D4")).HasFormula());
        // one that reads the sheet left behind keeps its value only
        EXPECT_FALSE(c->RangeA1(QStringLiteral("C4")).HasFormula());
        // Read before Calculate(): 80 is the result 40*2 that C4 had in the account book, now a
        // plain number.
        EXPECT_DOUBLE_EQ(c->RangeA1(QStringLiteral("C4")).Value().asNumber(), 80);
        // Recalculating shows that the kept formulas work on the new book's own cells: 1.5+2.5=4
        // and 5+1=6.
        out->Calculate();
        EXPECT_DOUBLE_EQ(c->RangeA1(QStringLiteral("B4")).Value().asNumber(), 4);
        EXPECT_DOUBLE_EQ(c->RangeA1(QStringLiteral("D4")).Value().asNumber(), 6);
        EXPECT_EQ(app.ActiveWorkbook(), out);
        // the account book: a copy leaves the sheets, a move takes them
        EXPECT_EQ(wb->findSheet(QStringLiteral("甲")) != nullptr, !k.move);
        // Three sheets less the two moved leaves 留下 alone.
        EXPECT_EQ(wb->SheetCount(), k.move ? 1 : 3);
        // Turning C4 into a value must happen in the copy, not in the source. After a move, a is
        // no longer a sheet of wb and is not read.
        if (!k.move) { EXPECT_TRUE(a->RangeA1(QStringLiteral("C4")).HasFormula()); }
    }
}

// The cases share one workbook with no fresh() between them, so a case that changed something
// would also upset the ones after it.
TEST_F(CarryTest, ListsThatChangeNothing) {
    struct Case {
        const char* what;
        // Held as a function so that the call runs inside EXPECT_THROW and not while the table is
        // being filled.
        std::function<Workbook*()> run;
    };
    // 丙 names no sheet. 乙 alone would give a book with nothing visible, and moving 甲 with 留下 would
    // leave just the hidden 乙 behind.
    const std::vector<Case> cases = {
        {"copy with a missing name", [&] { return wb->CopySheetsNamed(QStringList{QStringLiteral("甲"), QStringLiteral("丙")}); }},
        {"move with a missing name", [&] { return wb->MoveSheetsNamed(QStringList{QStringLiteral("甲"), QStringLiteral("丙")}); }},
        {"copy of hidden sheets only", [&] { return wb->CopySheetsNamed(QStringList{QStringLiteral("乙")}); }},
        {"move of every visible sheet", [&] { return wb->MoveSheetsNamed(QStringList{QStringLiteral("甲"), QStringLiteral("留下")}); }},
        {"copy of nothing", [&] { return wb->CopySheetsNamed(QStringList{}); }},
        {"the same sheet twice", [&] { return wb->CopySheetsNamed(QStringList{QStringLiteral("甲"), QStringLiteral("甲")}); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_THROW(k.run(), SheetError);
        // A refused list must not leave a new, half-filled workbook open.
        EXPECT_EQ(app.WorkbooksCount(), 1);
        EXPECT_EQ(wb->SheetCount(), 3);
        // C4 is the formula that carrying turns into a value, so it shows whether a refused call
        // had already begun its work.
        EXPECT_TRUE(a->RangeA1(QStringLiteral("C4")).HasFormula());
    }
}

TEST_F(CarryTest, NamedMissingSheetInTheMessage) {
    // Caught by hand because the text of the error is checked, which EXPECT_THROW does not give
    // access to.
    try {
        wb->CopySheetsNamed(QStringList{QStringLiteral("丙")});
        // Reached when nothing was thrown; FAIL() records the failure and returns from the test.
        FAIL() << "no error";
    } catch (const SheetError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("丙"))) << e.what();
    }
}

// One sheet copied into another workbook before or after a given sheet: formats land in the
// target's style table, the sheet's names and page set-up come along, a hidden source
// arrives visible, and the source workbook is not changed.
TEST_F(CarryTest, CopyIntoAnotherWorkbookAtAPlace) {
    struct Case {
        const char* what;
        int before, after;     // 1-based sheet of the target, 0 = none
        int expectedIndex;
        const char* source;
    };
    // The target holds 一 and 二. Before 一 gives index 1, after 一 gives 2, no place gives 3 (the
    // end), and before 二 gives 2.
    const Case cases[] = {
        {"before the first", 1, 0, 1, "甲"},
        {"after the first", 0, 1, 2, "甲"},
        {"at the end", 0, 0, 3, "甲"},
        {"hidden source, before the second", 2, 0, 2, "乙"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Workbook* target = app.Add();
        target->Sheets(1)->setName(QStringLiteral("一"));
        target->addSheet(QStringLiteral("二"), nullptr, target->Sheets(1));
        Worksheet* src = wb->Sheets(QString::fromUtf8(k.source));
        // Taken before the copy, so the later check can tell whether the source's own visibility
        // was touched.
        const XlSheetVisibility wasVisible = src->Visible();
        // Sheets() counts from 1, which leaves 0 free to mean no sheet and become a null pointer.
        Worksheet* copy = src->CopyTo(target, k.before ? target->Sheets(k.before) : nullptr,
                                      k.after ? target->Sheets(k.after) : nullptr);
        EXPECT_EQ(copy->Parent(), target);
        EXPECT_EQ(copy->Index(), k.expectedIndex);
        EXPECT_EQ(copy->Name(), src->Name());
        EXPECT_EQ(copy->Visible(), xlSheetVisible);
        EXPECT_EQ(src->Visible(), wasVisible);
        EXPECT_EQ(wb->SheetCount(), 3);
        // The formats, merge and print set-up were given to 甲 only, so the 乙 case skips them.
        if (src == a) {
            EXPECT_TRUE(copy->RangeA1(QStringLiteral("A1")).Font().Bold());
            EXPECT_EQ(copy->RangeA1(QStringLiteral("B2")).NumberFormat(), QStringLiteral("0.00%"));
            EXPECT_TRUE(copy->RangeA1(QStringLiteral("A1")).MergeCells());
            EXPECT_EQ(copy->PageSetup().Orientation(), int(xlLandscape));
            EXPECT_EQ(copy->PageSetup().PrintArea(), QStringLiteral("$A$1:$D$4"));
            EXPECT_EQ(copy->RangeA1(QStringLiteral("B4")).Formula(), QStringLiteral("=B2+B3"));
        }
        target->Close(false);
    }
}

TEST_F(CarryTest, CopyIntoAnotherWorkbookRefusesAPlaceOutsideIt) {
    // stay belongs to wb, so it cannot mark a place in target. The call must throw and leave both
    // sheet counts as they were.
    Workbook* target = app.Add();
    EXPECT_THROW(a->CopyTo(target, stay), SheetError);
    EXPECT_EQ(target->SheetCount(), 1);
    EXPECT_EQ(wb->SheetCount(), 3);
}

// A block with formulas and formats pasted whole from one workbook into another (the
// allocation sheet of an upgrade): values, formulas and number formats arrive.
TEST_F(CarryTest, PasteAllIntoAnotherWorkbook) {
    a->RangeA1(QStringLiteral("E5")).setValue(1200.0);
    a->RangeA1(QStringLiteral("F5")).setValue(12.0);
    a->RangeA1(QStringLiteral("G5")).setFormula(QStringLiteral("=ROUND(E5/F5,2)"));
    // Covers blank cells too, up to R6, so the paste can be checked for cells that hold a format
    // and no value.
    a->RangeA1(QStringLiteral("A5:R6")).setNumberFormat(QStringLiteral("#,##0.00"));
    a->RangeA1(QStringLiteral("C5")).setValue(CellValue::text(QStringLiteral("6602")));
    Workbook* target = app.Add();
    Worksheet* t = target->Sheets(1);
    // Outside the pasted area A4:R5, so it must survive the paste.
    t->RangeA1(QStringLiteral("A20")).setValue(CellValue::text(QStringLiteral("合计")));
    a->RangeA1(QStringLiteral("A5:R6")).Copy();
    t->Activate();
    // The block starts at A5 and lands at A4, one row higher: G5 goes to G4, R6 to R5, and E5/F5
    // in the formula becomes E4/F4.
    t->RangeA1(QStringLiteral("A4")).PasteSpecial(xlPasteAll);
    target->Calculate();
    EXPECT_EQ(t->RangeA1(QStringLiteral("E4")).Value().asNumber(), 1200.0);
    EXPECT_EQ(t->RangeA1(QStringLiteral("G4")).Formula(), QStringLiteral("=ROUND(E4/F4,2)"));
    // 1200/12 = 100, worked out from the pasted cells.
    EXPECT_EQ(t->RangeA1(QStringLiteral("G4")).Value().asNumber(), 100.0);
    EXPECT_EQ(t->RangeA1(QStringLiteral("R5")).NumberFormat(), QStringLiteral("#,##0.00"));
    // The account code is text, so the number format leaves it as 6602 and not 6,602.00.
    EXPECT_EQ(t->RangeA1(QStringLiteral("C4")).Text(), QStringLiteral("6602"));
    EXPECT_EQ(t->RangeA1(QStringLiteral("A20")).Text(), QStringLiteral("合计"));
    // The shift by one row applies to the pasted formula; the source keeps its own references.
    EXPECT_EQ(a->RangeA1(QStringLiteral("G5")).Formula(), QStringLiteral("=ROUND(E5/F5,2)"));
}

} // namespace
