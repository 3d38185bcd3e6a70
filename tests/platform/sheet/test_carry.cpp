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
    Worksheet* a = nullptr;
    Worksheet* b = nullptr;
    Worksheet* stay = nullptr;
    void SetUp() override { build(); }
    // A fresh account book in place of every open one.
    void fresh() {
        while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
        wb = app.Add();
        ws = wb->Sheets(1);
        build();
    }
    void build() {
        stay = ws;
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
        b->setVisible(xlSheetHidden);
        wb->Calculate();
    }
};

TEST_F(CarryTest, WhatTravelsWithTheSheets) {
    struct Case {
        const char* what;
        bool move;
    };
    for (const Case& k : {Case{"copy", false}, Case{"move", true}}) {
        SCOPED_TRACE(k.what);
        fresh();
        Workbook* out = k.move ? wb->MoveSheetsNamed(QStringList{QStringLiteral("甲"), QStringLiteral("乙")})
                               : wb->CopySheetsNamed(QStringList{QStringLiteral("甲"), QStringLiteral("乙")});
        ASSERT_NE(out, wb);
        ASSERT_EQ(out->SheetCount(), 2);
        EXPECT_EQ(out->Sheets(1)->Name(), QStringLiteral("甲"));
        EXPECT_EQ(out->Sheets(2)->Name(), QStringLiteral("乙"));
        EXPECT_EQ(out->Sheets(2)->Visible(), xlSheetHidden);
        Worksheet* c = out->Sheets(1);
        EXPECT_TRUE(c->RangeA1(QStringLiteral("B1")).MergeCells());
        EXPECT_TRUE(c->RangeA1(QStringLiteral("A1")).Font().Bold());
        EXPECT_EQ(c->RangeA1(QStringLiteral("B3")).NumberFormat(), QStringLiteral("0.00%"));
        EXPECT_DOUBLE_EQ(c->RangeA1(QStringLiteral("A1")).ColumnWidth(), 31);
        EXPECT_DOUBLE_EQ(c->RangeA1(QStringLiteral("A2")).RowHeight(), 27);
        EXPECT_EQ(c->PageSetup().Orientation(), xlLandscape);
        EXPECT_EQ(c->PageSetup().PrintArea().remove('$'), QStringLiteral("A1:D4"));
        // a formula inside the carried sheets stays a formula
        EXPECT_TRUE(c->RangeA1(QStringLiteral("B4")).HasFormula());
        EXPECT_TRUE(c->RangeA1(QStringLiteral("D4")).HasFormula());
        // one that reads the sheet left behind keeps its value only
        EXPECT_FALSE(c->RangeA1(QStringLiteral("C4")).HasFormula());
        EXPECT_DOUBLE_EQ(c->RangeA1(QStringLiteral("C4")).Value().asNumber(), 80);
        out->Calculate();
        EXPECT_DOUBLE_EQ(c->RangeA1(QStringLiteral("B4")).Value().asNumber(), 4);
        EXPECT_DOUBLE_EQ(c->RangeA1(QStringLiteral("D4")).Value().asNumber(), 6);
        EXPECT_EQ(app.ActiveWorkbook(), out);
        // the account book: a copy leaves the sheets, a move takes them
        EXPECT_EQ(wb->findSheet(QStringLiteral("甲")) != nullptr, !k.move);
        EXPECT_EQ(wb->SheetCount(), k.move ? 1 : 3);
        if (!k.move) { EXPECT_TRUE(a->RangeA1(QStringLiteral("C4")).HasFormula()); }
    }
}

TEST_F(CarryTest, ListsThatChangeNothing) {
    struct Case {
        const char* what;
        std::function<Workbook*()> run;
    };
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
        EXPECT_EQ(app.WorkbooksCount(), 1);
        EXPECT_EQ(wb->SheetCount(), 3);
        EXPECT_TRUE(a->RangeA1(QStringLiteral("C4")).HasFormula());
    }
}

TEST_F(CarryTest, NamedMissingSheetInTheMessage) {
    try {
        wb->CopySheetsNamed(QStringList{QStringLiteral("丙")});
        FAIL() << "no error";
    } catch (const SheetError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("丙"))) << e.what();
    }
}

} // namespace
