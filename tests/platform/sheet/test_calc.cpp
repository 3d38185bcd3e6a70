// Formulas in the model: results, automatic and manual recalculation, R1C1 text.
#include "platform/sheet/calc.h"
#include "platform/sheet/model.h"
#include "tests/platform/sheet/fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace sheet;

namespace {

class CalcTest : public sheettest::SheetTest {
protected:
    void put(const char* a1, const QString& typed) { ws->RangeA1(QString::fromLatin1(a1)).setValue(typed); }
};

TEST_F(CalcTest, FormulaResultsAsASpreadsheetGivesThem) {
    put("A1", "10");
    put("A2", "-4");
    put("A3", QStringLiteral("文本"));
    put("A4", "0");
    put("B1", "2024-3-5");
    struct { const char* formula; CellValue expected; } cases[] = {
        {"=SUM(A1:A4)", CellValue::number(6)},
        {"=A1+\"5\"", CellValue::number(15)},
        {"=A1&A3", CellValue::text(QStringLiteral("10文本"))},
        {"=A9+1", CellValue::number(1)},
        {"=A9&\"x\"", CellValue::text("x")},
        {"=COUNTIF(A1:A4,\">0\")+COUNTIF(A1:A4,\"<0\")", CellValue::number(2)},
        {"=-ABS(A2)", CellValue::number(-4)},
        {"=IF(OR(MONTH(B1)<>3,A1<>10)=TRUE,1,-1)", CellValue::number(-1)},
        {"=TEXT(B1,\"yyyy年m月\")", CellValue::text(QStringLiteral("2024年3月"))},
        {"=A1/A4", CellValue::error(ErrorCode::Div0)},
        {"=NOSUCHFN(A1)", CellValue::error(ErrorCode::Name)},
        {"=A3*2", CellValue::error(ErrorCode::Value)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        ws->RangeA1("D1").setFormula(QString::fromUtf8(c.formula));
        EXPECT_EQ(v("D1"), c.expected);
        EXPECT_EQ(ws->RangeA1("D1").Formula(), QString::fromUtf8(c.formula));
    }
}

TEST_F(CalcTest, AutomaticRecalculationFollowsChains) {
    put("A1", "1");
    ws->RangeA1("A2").setFormula("=A1*2");
    ws->RangeA1("A3").setFormula("=A2+A1");
    ws->RangeA1("B1").setFormula("=SUM(A:A)");
    EXPECT_EQ(v("A3"), CellValue::number(3));
    EXPECT_EQ(v("B1"), CellValue::number(6));
    put("A1", "5");
    EXPECT_EQ(v("A2"), CellValue::number(10));
    EXPECT_EQ(v("A3"), CellValue::number(15));
    EXPECT_EQ(v("B1"), CellValue::number(30));
    // replacing a formula by a value takes it out of the chain
    put("A2", "1");
    EXPECT_EQ(v("A3"), CellValue::number(6));
    ws->RangeA1("A1").ClearContents();
    EXPECT_EQ(v("A3"), CellValue::number(1));
}

TEST_F(CalcTest, ManualModeWaitsForCalculate) {
    put("A1", "1");
    ws->RangeA1("A2").setFormula("=A1+1");
    app.Calculation = xlCalculationManual;
    put("A1", "7");
    EXPECT_EQ(v("A2"), CellValue::number(2));
    wb->Calculate();
    EXPECT_EQ(v("A2"), CellValue::number(8));
    // formulas written while calculation is manual are part of the next Calculate
    ws->RangeA1("A3").setFormula("=A2*10");
    ws->RangeA1("A2").setFormula("=A1+2");
    EXPECT_TRUE(v("A3").isEmpty());
    wb->Calculate();
    EXPECT_EQ(v("A3"), CellValue::number(90));
    ws->RangeA1("A2").ClearContents();
    wb->Calculate();
    EXPECT_EQ(v("A3"), CellValue::number(0));
}

TEST_F(CalcTest, CyclesGiveAnErrorAndDoNotHang) {
    ws->RangeA1("A1").setFormula("=B1+1");
    ws->RangeA1("B1").setFormula("=A1+1");
    ws->RangeA1("C1").setFormula("=C1");
    EXPECT_EQ(v("A1"), CellValue::error(formula::kCircularError));
    EXPECT_EQ(v("B1"), CellValue::error(formula::kCircularError));
    EXPECT_EQ(v("C1"), CellValue::error(formula::kCircularError));
    put("B1", "3");
    EXPECT_EQ(v("A1"), CellValue::number(4));
}

// Names that read each other in a circle give the circular error as cells in a circle do,
// whether the circle runs through two names, one name or a cell, and after a full
// recalculation as after a write; a name read twice without a circle is no circle. ("N1" is a
// cell, not a name: a name spelled so is never what a formula reads.)
TEST_F(CalcTest, NamesInACircleGiveTheCircularError) {
    wb->addName(QStringLiteral("LoopA"), QStringLiteral("=LoopB+1"));
    wb->addName(QStringLiteral("LoopB"), QStringLiteral("=LoopA+1"));
    wb->addName(QStringLiteral("自身"), QStringLiteral("=自身*2"));
    wb->addName(QStringLiteral("ViaCell"), QStringLiteral("=Sheet1!$D$1+1"));
    wb->addName(QStringLiteral("Twice"), QStringLiteral("=Base+Base"));
    wb->addName(QStringLiteral("Base"), QStringLiteral("=Sheet1!$E$1*10"));
    put("E1", "2");
    ws->RangeA1("A1").setFormula("=LoopA");
    ws->RangeA1("B1").setFormula(QStringLiteral("=自身+1"));
    ws->RangeA1("C1").setFormula("=SUM(LoopB,1)");
    ws->RangeA1("D1").setFormula("=ViaCell");
    ws->RangeA1("F1").setFormula("=Twice+Base");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "after a full recalculation" : "as written");
        if (pass) recalculateAll(*wb);
        for (const char* c : {"A1", "B1", "C1", "D1"}) EXPECT_EQ(v(c), CellValue::error(formula::kCircularError)) << c;
        EXPECT_EQ(v("F1"), CellValue::number(60));
    }
}

TEST_F(CalcTest, OtherSheetsAndNames) {
    Worksheet* info = wb->addSheet(QStringLiteral("账套基础信息表"));
    info->RangeA1("C2").setValue(QStringLiteral("某某公司"));
    ws->RangeA1("A1").setFormulaR1C1(QStringLiteral("=\"  单位名称： \"&账套基础信息表!R[1]C[2]"));
    EXPECT_EQ(ws->RangeA1("A1").Formula(), QStringLiteral("=\"  单位名称： \"&账套基础信息表!C2"));
    EXPECT_EQ(v("A1"), CellValue::text(QStringLiteral("  单位名称： 某某公司")));
    info->RangeA1("C2").setValue(QStringLiteral("新公司"));
    EXPECT_EQ(v("A1"), CellValue::text(QStringLiteral("  单位名称： 新公司")));
    wb->addName(QStringLiteral("区域"), QStringLiteral("='账套基础信息表'!$D$1:$D$3"));
    info->RangeA1("D1").setValue(2.0);
    info->RangeA1("D3").setValue(3.0);
    ws->RangeA1("B1").setFormula(QStringLiteral("=SUM(区域)"));
    EXPECT_EQ(v("B1"), CellValue::number(5));
    info->RangeA1("D2").setValue(10.0);
    EXPECT_EQ(v("B1"), CellValue::number(15));
    // a renamed sheet stays referenced
    info->setName(QStringLiteral("信息"));
    EXPECT_EQ(ws->RangeA1("A1").Formula(), QStringLiteral("=\"  单位名称： \"&信息!C2"));
}

TEST_F(CalcTest, FormulaR1C1ReadsAndWrites) {
    struct { const char* cell; const char* r1c1; const char* a1; } cases[] = {
        {"D6", "=SUM(R[-5]C:R[-1]C)", "=SUM(D1:D5)"},
        {"G3", "=-ABS(RC[-6])", "=-ABS(A3)"},
        {"B2", "=R1C1+R[1]C[1]", "=$A$1+C3"},
        {"E12", "=COUNTIF(R[-10]C:R[-2]C,\">0\")", "=COUNTIF(E2:E10,\">0\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r1c1);
        Range r = ws->RangeA1(QString::fromLatin1(c.cell));
        r.setFormulaR1C1(QString::fromUtf8(c.r1c1));
        EXPECT_EQ(r.Formula(), QString::fromUtf8(c.a1));
        EXPECT_EQ(r.FormulaR1C1(), QString::fromUtf8(c.r1c1));
    }
    put("A5", "12");
    EXPECT_EQ(ws->RangeA1("A5").FormulaR1C1(), QStringLiteral("12"));
}

// A formula is as long as spreadsheet programs hold (8,192 characters of its A1 text): one
// that long calculates, however much longer its R1C1 form is; a longer one is refused as it is
// entered, naming the cell, whichever way it comes; one a file brings is kept as it is,
// calculated, and saved as it was.
TEST_F(CalcTest, FormulasAsLongAsACellHoldsAndLonger) {
    // sums of eight A1 (a chain of 1,000 '+' is as deep as the evaluator goes), whose R1C1 text
    // from the sheet's last cell is six times as long
    const QString longest = QStringList(282, QStringLiteral("SUM(A1,A1,A1,A1,A1,A1,A1,A1)")).join(u'+');
    ASSERT_GT(longest.size(), formula::kMaxFormulaLength - 28);
    put("A1", "2");
    Range corner = ws->Cells(kMaxRows, kMaxCols);
    corner.setFormula(u'=' + longest);
    EXPECT_EQ(corner.Value2(), CellValue::number(2 * 8 * 282));
    EXPECT_EQ(corner.Formula(), u'=' + longest);

    const QString over = u'=' + longest + u'+' + QString(formula::kMaxFormulaLength - longest.size(), u'1');
    ASSERT_GT(over.size() - 1, formula::kMaxFormulaLength);
    const std::function<void(Range)> ways[] = {
        [&](Range r) { r.setFormula(over); },
        [&](Range r) { r.setValue(over); },
        // R1C1 text whose A1 form ($A$1+$A$1...) is too long
        [&](Range r) { r.setFormulaR1C1(u'=' + QStringList(1700, QStringLiteral("R1C1")).join(u'+')); },
        [&](Range r) { r.setFormulas([&](int, int, QString& text) { text = over; }); },
    };
    for (const auto& write : ways) {
        try {
            write(ws->RangeA1("C5"));
            ADD_FAILURE() << "written";
        } catch (const SheetError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("单元格 C5"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("8192"))) << e.message().toStdString();
        }
        EXPECT_FALSE(ws->RangeA1("C5").HasFormula());
    }

    // from a file: kept, calculated, saved as it was
    const QString fromFile = QStringList(400, QStringLiteral("SUM(1,1,1,1,1,1,1,1,1,1)")).join(u'+');
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("long.xlsx")), saved = dir.file(QStringLiteral("saved.xlsx"));
    sheettest::writeZip(path, sheettest::basicWorkbook({"<sheetData><row r=\"1\"><c r=\"A1\"><f>" + fromFile.toLatin1() + "</f></c></row></sheetData>"}));
    {
        Application other;
        Workbook* wb2 = other.Open(path);
        EXPECT_EQ(wb2->Sheets(1)->Cells(1, 1).Formula(), u'=' + fromFile);
        EXPECT_EQ(wb2->Sheets(1)->Cells(1, 1).Value2(), CellValue::number(4000));
        wb2->Sheets(1)->Cells(2, 1).setValue(1.0);
        wb2->SaveAs(saved);
    }
    Application other;
    EXPECT_EQ(other.Open(saved)->Sheets(1)->Cells(1, 1).Formula(), u'=' + fromFile);
}

TEST_F(CalcTest, FilledDownBandColumn) {
    // the colour band of the voucher sheet: flips when the month or the voucher changes
    const char* dates[] = {"2024-1-5", "2024-1-5", "2024-1-9", "2024-2-1", "2024-2-1"};
    const char* nos[] = {"记-1", "记-1", "记-2", "记-2", "记-2"};
    for (int i = 0; i < 5; ++i) {
        ws->Cells(3 + i, 1).setValue(QString::fromLatin1(dates[i]));
        ws->Cells(3 + i, 2).setValue(QString::fromUtf8(nos[i]));
    }
    ws->RangeA1("U3").setValue(1.0);
    ws->RangeA1("U4").setFormula(QStringLiteral("=IF(OR(MONTH(A4)<>MONTH(A3),B4<>B3)=TRUE,U3*-1,U3)"));
    ws->RangeA1("U4").AutoFill(ws->RangeA1("U4:U7"));
    const double expected[] = {1, 1, -1, 1, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ws->Cells(3 + i, 21).Value2(), CellValue::number(expected[i])) << i;
    EXPECT_EQ(ws->RangeA1("U7").Formula(), QStringLiteral("=IF(OR(MONTH(A7)<>MONTH(A6),B7<>B6)=TRUE,U6*-1,U6)"));
    ws->RangeA1("B4").setValue(QStringLiteral("记-9"));
    const double after[] = {1, -1, 1, -1, -1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ws->Cells(3 + i, 21).Value2(), CellValue::number(after[i])) << i;
}

// A range's formulas written at once give each cell what setFormula gives it: formulas with
// their values, the date format of a date formula however it is spelled, and a text that is
// no formula as a typed value; a protected sheet takes none of them.
TEST_F(CalcTest, SetFormulasGivesEachCellWhatSetFormulaGives) {
    const char* texts[][2] = {
        {"=IF(OR(MONTH(A2)<>MONTH(A1),B2<>B1)=TRUE,C1*-1,C1)", "=A2*2"},
        {"=  date(2024,14,1)", "=Today()-TODAY()"},
        {"=datevalue(\"2024-1-2\")", "12.5"},
        {"=", "text"},
    };
    Worksheet* twin = wb->addSheet(QStringLiteral("twin"));
    for (Worksheet* s : {ws, twin}) {
        s->RangeA1("A1:A4").setValue(45300.0);
        s->RangeA1("B1").setValue(QStringLiteral("记-1"));
        s->RangeA1("C1").setValue(1.0);
    }
    ws->RangeA1("C2:D5").setFormulas([&](int r, int c, QString& text) { text = QString::fromUtf8(texts[r - 2][c - 3]); });
    for (int r = 2; r <= 5; ++r)
        for (int c = 3; c <= 4; ++c) twin->Cells(r, c).setFormula(QString::fromUtf8(texts[r - 2][c - 3]));
    for (int r = 2; r <= 5; ++r)
        for (int c = 3; c <= 4; ++c) {
            SCOPED_TRACE(texts[r - 2][c - 3]);
            EXPECT_EQ(ws->Cells(r, c).Formula(), twin->Cells(r, c).Formula());
            EXPECT_EQ(ws->Cells(r, c).Value2(), twin->Cells(r, c).Value2());
            EXPECT_EQ(ws->Cells(r, c).Text(), twin->Cells(r, c).Text());
        }
    EXPECT_EQ(ws->RangeA1("C3").Text(), QStringLiteral("2025/2/1"));
    EXPECT_EQ(ws->RangeA1("C2").Value2(), CellValue::number(-1));   // B2 differs from B1

    twin->Protect();
    EXPECT_THROW(twin->RangeA1("F1:F3").setFormulas([](int, int, QString& text) { text = QStringLiteral("=1"); }), SheetError);
    EXPECT_FALSE(twin->RangeA1("F1").HasFormula());
}

// A long formula column (the voucher table's band) is left without nodes by a write to a
// column none of the sheet's formulas reads; a formula that reads it, on the sheet or on
// another, by name or by whole rows, gets the new value all the same.
TEST(CalcDetached, WriteToAColumnNoFormulaReadsBuildsNoGraph) {
    const struct {
        const char* name;
        const char* sheet;      // where the reading formula goes ("" for none)
        const char* formula;
        bool ownNodes;          // the long column's sheet needs its nodes
    } cases[] = {
        {"nothing reads Q", "", "", false},
        {"same sheet", "L", "=SUM(Q4:Q6)*1", true},
        {"same sheet by its name", "L", "=凭证表!Q5*1", true},
        {"whole rows", "L", "=SUM(5:5)-A5-U5", true},
        {"whole columns", "L", "=SUM(P:R)", true},
        {"a name", "L", "=qcell*1", true},
        {"another sheet", "O", "=凭证表!Q5*1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Application app;
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        ws->setName(QStringLiteral("凭证表"));
        Worksheet* other = wb->addSheet(QStringLiteral("表二"));
        wb->addName(QStringLiteral("qcell"), QStringLiteral("凭证表!$Q$5"));
        const int rows = 5000;
        Block a(rows, 1);
        for (int r = 1; r <= rows; ++r) a(r, 1) = CellValue::number(r);
        ws->RangeA1("A1").Resize(rows, 1).setValues(a);
        ws->RangeA1("U1").setFormula(QStringLiteral("=A1*2"));
        ws->RangeA1("U1").AutoFill(ws->RangeA1("U1").Resize(rows, 1));
        const QString formula = QString::fromUtf8(c.formula);
        Range reader = std::string(c.sheet) == "L" ? ws->RangeA1("L1") : other->RangeA1("A1");
        if (*c.sheet) reader.setFormula(formula);
        wb->calc().invalidate();        // as opened: the graph is built when first needed
        Block q(3, 1);
        q(1, 1) = CellValue::number(1);
        q(3, 1) = CellValue::number(3);
        ws->RangeA1("Q4").Resize(3, 1).setValues(q, Range::Empty::Leaves);
        ws->RangeA1("Q5").setValue(2.0);
        EXPECT_EQ(ws->RangeA1("Q4").Value2(), CellValue::number(1));
        if (*c.sheet) {
            const bool sum = std::string(c.name) == "same sheet" || std::string(c.name) == "whole columns";
            EXPECT_EQ(reader.Value2(), CellValue::number(sum ? 6 : 2));
        }
        if (c.ownNodes) {
            EXPECT_GE(wb->calc().nodeCount(), std::size_t(rows));
        } else {
            EXPECT_LE(wb->calc().nodeCount(), std::size_t(1));
        }
        // a column the long one reads still reaches it
        ws->RangeA1("A7").setValue(100.0);
        EXPECT_EQ(ws->RangeA1("U7").Value2(), CellValue::number(200));
    }
}

// A long band column written at once is calculated row by row without graph nodes when each
// formula reads only plain cells and the rows above it; its values are what a full
// recalculation gives, a formula on another sheet that reads it follows it, and a later write
// to a cell it reads (or to a reader on its own sheet) recalculates what depends on it. A
// column that reads below itself, or is read on its own sheet, is calculated as ever.
TEST(CalcInOrder, ALongColumnWrittenAtOnceNeedsNoNodesAndStillFollowsItsCells) {
    const struct {
        const char* name;
        const char* column;     // the formula of row r, %1 = r, %2 = r - 1, %3 = r + 1
        const char* onSheet;    // a formula in L1 of the same sheet ("" for none)
        bool withoutNodes;
    } cases[] = {
        {"the band", "=IF(OR(MONTH(A%1)<>MONTH(A%2),B%1<>B%2)=TRUE,U%2*-1,U%2)", "", true},
        {"a running sum", "=U%2+C%1", "", true},
        {"reads below", "=U%3+C%1", "", false},
        {"read on its sheet", "=U%2+C%1", "=U40*1", false},
    };
    const int rows = 5000, first = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Application app;
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        Worksheet* other = wb->addSheet(QStringLiteral("表二"));
        Block a(rows, 3);
        for (int r = 1; r <= rows; ++r) {
            a(r, 1) = CellValue::number(45658 + r / 700);
            a(r, 2) = CellValue::text(QStringLiteral("记-%1").arg(r / 3));
            a(r, 3) = CellValue::number(r % 7);
        }
        ws->RangeA1("A1").Resize(rows, 3).setValues(a);
        ws->Cells(first - 1, 21).setValue(1.0);
        if (*c.onSheet) ws->RangeA1("L1").setFormula(QString::fromUtf8(c.onSheet));
        other->RangeA1("A1").setFormula(QStringLiteral("=") + ws->Name() + QStringLiteral("!U20*10"));
        const QString pattern = QString::fromUtf8(c.column);
        auto text = [&](int r) {
            QString t = pattern;
            return t.replace(QLatin1String("%1"), QString::number(r)).replace(QLatin1String("%2"), QString::number(r - 1)).replace(QLatin1String("%3"), QString::number(r + 1));
        };
        ws->Cells(first, 21).Resize(rows - first + 1, 1).setFormulas([&](int r, int, QString& t) { t = text(r); });
        if (c.withoutNodes) {
            EXPECT_LE(wb->calc().nodeCount(), std::size_t(1));
        }
        EXPECT_EQ(ws->Cells(first + 9, 21).Formula(), text(first + 9));

        auto values = [&] {
            std::vector<CellValue> v;
            for (int r = first - 1; r <= rows; ++r) v.push_back(ws->Cells(r, 21).Value2());
            v.push_back(other->RangeA1("A1").Value2());
            v.push_back(ws->RangeA1("L1").Value2());
            return v;
        };
        auto check = [&](const char* step) {
            SCOPED_TRACE(step);
            const std::vector<CellValue> kept = values();
            wb->Calculate();
            EXPECT_EQ(kept, values());
        };
        check("written");
        EXPECT_EQ(other->RangeA1("A1").Value2(), CellValue::number(ws->Cells(20, 21).Value2().asNumber() * 10));
        // a cell the column reads, high up: every row below follows
        ws->Cells(10, 2).setValue(QStringLiteral("记-新"));
        ws->Cells(12, 3).setValue(100.0);
        check("a cell it reads changed");
        ws->Cells(first - 1, 21).setValue(-1.0);
        check("the first value changed");
    }
}

// A long column's formulas that hold a defined name, with digits in it or without, found
// among many records that differ only in their row numbers: the name's cell still reaches them.
TEST(CalcDetached, ANameHeldByOneRecordOfALongColumnIsFound) {
    for (const char* name : {"rate", "rate2024"}) {
        SCOPED_TRACE(name);
        Application app;
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        Worksheet* other = wb->addSheet(QStringLiteral("表二"));
        other->RangeA1("A1").setValue(2.0);
        wb->addName(QString::fromLatin1(name), QStringLiteral("表二!$A$1"));
        const int rows = 5000;
        Block a(rows, 1);
        for (int r = 1; r <= rows; ++r) a(r, 1) = CellValue::number(r);
        ws->RangeA1("A1").Resize(rows, 1).setValues(a);
        ws->RangeA1("U1").Resize(rows, 1).setFormulas([&](int r, int, QString& t) {
            t = r == 4000 ? QStringLiteral("=A%1*%2").arg(r).arg(QString::fromLatin1(name)) : QStringLiteral("=A%1*2").arg(r);
        });
        wb->calc().invalidate();        // as opened: the long column has no nodes
        EXPECT_EQ(ws->RangeA1("U4000").Value2(), CellValue::number(8000));
        other->RangeA1("A1").setValue(3.0);
        EXPECT_EQ(ws->RangeA1("U4000").Value2(), CellValue::number(12000));
        EXPECT_EQ(ws->RangeA1("U3999").Value2(), CellValue::number(7998));
    }
}

// Neighbouring formulas of a column share one parse when the lower is the upper filled down;
// anything else, row numbers too long to be rows among them, is parsed on its own.
TEST_F(CalcTest, NeighbouringFormulasShareAParseOnlyWhenFilledDown) {
    for (int r = 1; r <= 4; ++r) ws->Cells(r, 2).setValue(10.0 * r);
    const struct {
        const char* upper;
        const char* lower;
        CellValue upperValue, lowerValue;
    } cases[] = {
        {"=B1*2", "=B2*2", CellValue::number(20), CellValue::number(40)},
        {"=B1*2", "=B4*2", CellValue::number(20), CellValue::number(80)},
        {"=$B$3+B1", "=$B$3+B2", CellValue::number(40), CellValue::number(50)},
        {"=$B$3", "=$B$4", CellValue::number(30), CellValue::number(40)},
        // digits far past any row: names, not references, and never summed into a row
        {"=O77777777777777777777", "=O77777777777777777778", CellValue::error(ErrorCode::Name), CellValue::error(ErrorCode::Name)},
        {"=B99999999", "=B100000000", CellValue::error(ErrorCode::Name), CellValue::error(ErrorCode::Name)},
    };
    for (const auto& c : cases) {
        ws->Cells(1, 4).setFormula(QString::fromLatin1(c.upper));
        ws->Cells(2, 4).setFormula(QString::fromLatin1(c.lower));
        wb->Calculate();
        EXPECT_EQ(ws->Cells(1, 4).Value2(), c.upperValue) << c.upper;
        EXPECT_EQ(ws->Cells(2, 4).Value2(), c.lowerValue) << c.lower;
    }
}

TEST_F(CalcTest, DateFormulasGiveTheCellADateFormat) {
    ws->RangeA1("A1").setFormula(QStringLiteral("=DATE(2024,14,1)"));
    EXPECT_EQ(ws->RangeA1("A1").Text(), QStringLiteral("2025/2/1"));
    ws->RangeA1("A2").setNumberFormat("0.00");
    ws->RangeA1("A2").setFormula(QStringLiteral("=DATE(2024,1,1)"));
    EXPECT_EQ(ws->RangeA1("A2").Text(), QStringLiteral("45292.00"));
    ws->RangeA1("A3").setFormula(QStringLiteral("=YEAR(A1)"));
    EXPECT_EQ(ws->RangeA1("A3").Text(), QStringLiteral("2025"));
}

TEST_F(CalcTest, DeletingASheetLeavesReferenceErrors) {
    Worksheet* gone = wb->addSheet(QStringLiteral("临时"));
    gone->RangeA1("A1").setValue(5.0);
    ws->RangeA1("A1").setFormula(QStringLiteral("=临时!A1*2"));
    EXPECT_EQ(v("A1"), CellValue::number(10));
    gone->Delete();
    EXPECT_EQ(ws->RangeA1("A1").Formula(), QStringLiteral("=#REF!A1*2"));
    wb->Calculate();
    EXPECT_TRUE(v("A1").isError());
}

TEST_F(CalcTest, AutomaticUpdatesAgreeWithAFullRecalculation) {
    // random writes of values and formulas; after each one the values kept up to date by the
    // dirty-cell pass must equal what a full recalculation gives
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto ref = [&]() { return QStringLiteral("%1%2").arg(QChar('A' + pick(5))).arg(1 + pick(20)); };
    Worksheet* second = wb->addSheet(QStringLiteral("另一表"));
    for (int step = 0; step < 400; ++step) {
        Worksheet* target = pick(5) == 0 ? second : ws;
        const QString cell = ref();
        switch (pick(6)) {
        case 0: target->RangeA1(cell).setValue(double(pick(100) - 50)); break;
        case 1: target->RangeA1(cell).setFormula(QStringLiteral("=%1+%2").arg(ref(), ref())); break;
        case 2: target->RangeA1(cell).setFormula(QStringLiteral("=SUM(%1:%2)*2").arg(ref(), ref())); break;
        case 3: target->RangeA1(cell).setFormula(QStringLiteral("=IF(%1>0,另一表!%2,Sheet1!%3)").arg(ref(), ref(), ref())); break;
        case 4: target->RangeA1(cell).ClearContents(); break;
        case 5: target->RangeA1(cell).setFormula(QStringLiteral("=COUNTIF(A1:E20,\">0\")")); break;
        }
        std::vector<CellValue> before;
        for (Worksheet* s : {ws, second})
            for (int r = 1; r <= 20; ++r)
                for (int c = 1; c <= 5; ++c) before.push_back(s->Cells(r, c).Value2());
        wb->Calculate();
        std::size_t k = 0;
        for (Worksheet* s : {ws, second})
            for (int r = 1; r <= 20; ++r)
                for (int c = 1; c <= 5; ++c, ++k)
                    ASSERT_EQ(before[k], s->Cells(r, c).Value2()) << "step " << step << " " << s->Name().toStdString() << " r" << r << "c" << c;
    }
}

TEST_F(CalcTest, DeletingAMissingSheetWithoutAlerts) {
    app.DisplayAlerts = false;
    EXPECT_FALSE(wb->deleteSheetIfExists(QStringLiteral("凭证打印")));
    wb->addSheet(QStringLiteral("凭证打印"));
    EXPECT_TRUE(wb->deleteSheetIfExists(QStringLiteral("凭证打印")));
    app.DisplayAlerts = true;
    EXPECT_THROW(wb->deleteSheetIfExists(QStringLiteral("凭证打印")), SheetError);
}

// ---- the calculation switch -------------------------------------------------------------

TEST_F(CalcTest, LeavingManualCalculationCatchesUpWithEverythingChanged) {
    struct { const char* what; std::function<void(CalcTest&)> edit; const char* cell; double expected; } cases[] = {
        {"value", [](CalcTest& t) { t.at("A1").setValue(10.0); }, "B1", 20},
        {"typed", [](CalcTest& t) { t.at("A1").setValue(QStringLiteral("4")); }, "C1", 9},
        {"new formula", [](CalcTest& t) { t.at("D1").setFormula("=B1+C1"); }, "D1", 5},
        {"formula changed", [](CalcTest& t) { t.at("B1").setFormula("=A1*100"); }, "C1", 101},
        {"formula removed", [](CalcTest& t) { t.at("B1").setValue(50.0); }, "C1", 51},
        {"rows inserted", [](CalcTest& t) { t.ws->insertRows(1, 2); t.at("A3").setValue(3.0); }, "C3", 7},
        {"cleared", [](CalcTest& t) { t.at("A1").ClearContents(); }, "C1", 1},
        {"other sheet", [](CalcTest& t) { t.wb->Sheets(2)->RangeA1("A1").setValue(5.0); }, "E1", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wb = app.Add();
        ws = wb->Sheets(1);
        wb->addSheet(QStringLiteral("另表"));
        at("A1").setValue(1.0);
        at("B1").setFormula("=A1*2");
        at("C1").setFormula("=B1+1");
        at("E1").setFormula("=另表!A1+1");
        app.Calculation = xlCalculationManual;
        EXPECT_TRUE(app.Calculation == xlCalculationManual);
        c.edit(*this);
        app.setCalculation(xlCalculationAutomatic);
        EXPECT_EQ(v(c.cell), CellValue::number(c.expected));
        // nothing is left over for the next edit to pick up
        EXPECT_FALSE(wb->calc().hasDirty());
        wb->Close();
    }
}

TEST_F(CalcTest, SemiAutomaticCalculatesAndBadModesAreRefused) {
    at("A1").setValue(1.0);
    at("B1").setFormula("=A1*2");
    app.Calculation = xlCalculationSemiautomatic;
    at("A1").setValue(4.0);
    EXPECT_EQ(v("B1"), CellValue::number(8));
    EXPECT_THROW(app.setCalculation(7), SheetError);
    EXPECT_EQ(int(app.Calculation), int(xlCalculationSemiautomatic));
    // switching between manual and manual changes nothing
    app.Calculation = xlCalculationManual;
    at("A1").setValue(5.0);
    app.Calculation = xlCalculationManual;
    EXPECT_EQ(v("B1"), CellValue::number(8));
    app.Calculation = xlCalculationAutomatic;
    EXPECT_EQ(v("B1"), CellValue::number(10));
}

} // namespace
