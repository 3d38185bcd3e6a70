// Formula slots kept beside the cells, formats of new cells, tables added by code, the
// calculation switch, frozen panes and the page-break hook.
#include "platform/sheet/model.h"
#include "platform/sheet/calc.h"
#include "tests/platform/sheet/fixture.h"
#include "tests/support/test_env.h"

#include <QRegularExpression>
#include <functional>

#include <gtest/gtest.h>

using namespace sheet;

namespace {

// Exercises workbook behaviour that depends on several parts agreeing: formulas against moved
// cells, formats against new cells, tables and panes against the saved file, and results against
// the calculation mode. Most tests run a table of cases through the same steps, often with a new
// workbook for each case so that one edit can't colour the next. File tests save, look into the
// zip parts as text, and open the file in a second application. The address helpers read through
// the current sheet pointer, so a test that repoints it redirects them too.
class FollowupTest : public ::testing::Test {
public:
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    Range at(const char* a1) { return ws->RangeA1(QString::fromLatin1(a1)); }
    CellValue v(const char* a1) { return at(a1).Value2(); }
    // "F" for a formula cell, "v" for a value, "." for nothing, over a row of cells
    std::string shape(int row, int lastCol) {
        std::string s;
        for (int c = 1; c <= lastCol; ++c) {
            Range r = ws->Cells(row, c);
            // The formula test comes first, so a formula whose result is empty still counts as a
            // formula.
            s += r.HasFormula() ? 'F' : (r.Value2().isEmpty() ? '.' : 'v');
        }
        return s;
    }
};

// ---- formula slots follow their cells --------------------------------------------------

TEST_F(FollowupTest, FormulasStayWithTheirCellsThroughColumnEdits) {
    enum Op { InsCols, DelCols, CutInsert };
    // Row 2 starts as "vFvFv". Inserting one column at 2 gives "v.FvFv": B2 moves to C2 and still
    // reads A1, which did not move. In the cut case D2's "=C1+1" lands in C2, while the old column
    // C shifts to D, so the formula becomes "=D1+1". That case uses neither position nor count.
    struct { Op op; int at, count; const char* shape; const char* formulaCell; const char* formula; } cases[] = {
        {InsCols, 2, 1, "v.FvFv", "C2", "=A1*2"},
        {InsCols, 1, 3, "...vFvFv", "E2", "=D1*2"},
        {InsCols, 7, 2, "vFvFv", "D2", "=C1+1"},
        {DelCols, 2, 1, "vvFv", "C2", "=B1+1"},       // the formula column goes, the next one moves left
        {DelCols, 3, 1, "vFFv", "C2", "=#REF!+1"},    // what D2 read is gone
        {DelCols, 1, 2, "vFv", "B2", "=A1+1"},
        {CutInsert, 4, 0, "vFFvv", "C2", "=D1+1"},    // D cut and inserted before C
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        // A new workbook for each case, since column edits change the layout the next case would
        // start from. The sheet pointer follows it because the shape helper reads through that
        // pointer.
        Workbook* book = app.Add();
        ws = book->Sheets(1);
        for (int col = 1; col <= 5; ++col) ws->Cells(1, col).setValue(double(col));
        ws->RangeA1("A2").setValue(7.0);
        ws->RangeA1("B2").setFormula("=A1*2");
        ws->RangeA1("C2").setValue(8.0);
        ws->RangeA1("D2").setFormula("=C1+1");
        ws->RangeA1("E2").setValue(9.0);
        switch (c.op) {
        case InsCols: ws->insertColumns(c.at, c.count); break;
        case DelCols: ws->deleteColumns(c.at, c.count); break;
        // The cut has to come first: it marks column D as what the insert then moves, instead of
        // an empty column being inserted.
        case CutInsert: ws->Columns(4).Cut(); ws->Columns(3).Insert(); break;
        }
        // The expected text is padded with dots and cut to eight, so stray cells to the right of
        // the data fail as well.
        EXPECT_EQ(shape(2, 8), (std::string(c.shape) + "........").substr(0, 8));
        EXPECT_EQ(ws->RangeA1(c.formulaCell).Formula().toStdString(), c.formula);
        book->Close();
    }
}

TEST_F(FollowupTest, SortMovesFormulasWithTheirRows) {
    // Row 2 holds a constant between two formula rows, so the sort has to move a plain value and
    // formulas past each other.
    const double keys[] = {3, 1, 2};
    for (int r = 1; r <= 3; ++r) {
        ws->Cells(r, 1).setValue(keys[r - 1]);
        if (r != 2) ws->Cells(r, 2).setFormula(QStringLiteral("=A%1*10").arg(r));
        else ws->Cells(r, 2).setValue(QStringLiteral("常量"));
    }
    at("A1:B3").Sort({SortKey(1)});
    EXPECT_EQ(shape(1, 2), "vv");
    EXPECT_EQ(shape(2, 2), "vF");
    EXPECT_EQ(shape(3, 2), "vF");
    // Key 2 started in row 3 with "=A3*10". Sorted into row 2 its reference follows to A2, giving
    // 20, and key 3 from row 1 gives 30 in row 3.
    EXPECT_EQ(at("B2").Formula(), "=A2*10");
    EXPECT_EQ(v("B2"), CellValue::number(20));
    EXPECT_EQ(v("B3"), CellValue::number(30));
    EXPECT_EQ(v("B1"), CellValue::text("常量"));
}

TEST_F(FollowupTest, ClearingAndMergingDropFormulasButKeepFormats) {
    at("A1").setValue(2.0);
    // The absolute reference puts the same formula in all three cells, so D1 can still prove
    // recalculation after C1 and B1 have lost theirs.
    at("B1:D1").setFormula("=$A$1*3");
    at("B1:D1").setNumberFormat("0.0");
    at("C1").ClearContents();
    EXPECT_EQ(shape(1, 4), "vF.F");
    EXPECT_EQ(at("C1").NumberFormat(), "0.0");
    at("A1:B1").Merge();
    EXPECT_FALSE(at("B1").HasFormula());
    at("A1").setValue(5.0);
    // D1 reads A1, now the top left of the merged area: 5 times 3 is 15.
    EXPECT_EQ(v("D1"), CellValue::number(15));
    // a value typed over a formula removes it
    at("D1").setValue(1.0);
    EXPECT_FALSE(at("D1").HasFormula());
}

TEST_F(FollowupTest, TextResultsOfFormulasSurviveSaveAndLoad) {
    zt::test::ScratchDir dir;
    at("A1").setValue(5.0);
    // One formula for each kind of result, text, boolean and error, since each must come back from
    // the file with its type and not as a number or plain text.
    at("B1").setFormula("=\"第\"&A1&\"期\"");
    at("C1").setFormula("=A1>3");
    at("D1").setFormula("=1/0");
    EXPECT_EQ(v("B1"), CellValue::text("第5期"));
    const QString path = dir.path() + "/t.xlsx";
    wb->SaveAs(path);
    Application other;
    Worksheet* back = other.Open(path)->Sheets(1);
    EXPECT_EQ(back->RangeA1("B1").Value2(), CellValue::text("第5期"));
    EXPECT_EQ(back->RangeA1("B1").Formula(), "=\"第\"&A1&\"期\"");
    EXPECT_EQ(back->RangeA1("C1").Value2(), CellValue::boolean(true));
    EXPECT_EQ(back->RangeA1("D1").Value2(), CellValue::error(ErrorCode::Div0));
    // Points the helpers at the loaded sheet, so the shape check reads the file's cells and not
    // the original ones.
    ws = back;
    EXPECT_EQ(shape(1, 4), "vFFF");
}

// ---- new cells take their row's or column's format --------------------------------------

TEST_F(FollowupTest, NewCellsShowTheFormatOfTheirRowOrColumn) {
    enum How { Typed, Number, Formula };
    struct { const char* cell; How how; const char* input; const char* text; const char* format; } cases[] = {
        {"B5", Typed, "1234.5", "1,234.50", "#,##0.00"},      // column B formatted
        {"B6", Number, "1234.5", "1,234.50", "#,##0.00"},
        {"B7", Formula, "=1000+234.5", "1,234.50", "#,##0.00"},
        {"B3", Typed, "0.25", "25.0%", "0.0%"},               // row 3 formatted: the row wins
        {"D3", Number, "0.5", "50.0%", "0.0%"},
        {"D5", Typed, "1234.5", "1234.5", "General"},         // neither
        {"B8", Typed, "2024-3-5", "45,356.00", "#,##0.00"},    // the column's format stays
        {"D8", Typed, "2024-3-5", "2024/3/5", "yyyy/m/d"},    // General: the typed date suggests one
        {"B9", Typed, "1234.5", "1234.5", "General"},         // an existing General cell keeps its format
    };
    // The formats go on before any cell in the cases exists, because the test is about cells
    // created afterwards. B3 lies in both the formatted column and the formatted row, which
    // settles which of them wins.
    ws->Columns(2).setNumberFormat("#,##0.00");
    ws->Rows(3).setNumberFormat("0.0%");
    at("B9").setValue(1.0);
    // Leaves B9 as a cell that exists with the General format, so column B's format must not reach
    // it on the next write.
    at("B9").ClearFormats();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        Range r = ws->RangeA1(c.cell);
        const QString input = QString::fromLatin1(c.input);
        switch (c.how) {
        // Passing a string takes the typing route, where "2024-3-5" becomes the date serial 45356.
        // Under column B's format that number shows as "45,356.00".
        case Typed: r.setValue(input); break;
        case Number: r.setValue(input.toDouble()); break;
        case Formula: r.setFormula(input); break;
        }
        EXPECT_EQ(r.Text().toStdString(), c.text);
        EXPECT_EQ(r.NumberFormat().toStdString(), c.format);
    }
}

// ---- tables added by code ---------------------------------------------------------------

TEST_F(FollowupTest, AddedTablesAreWrittenReadBackAndResized) {
    zt::test::ScratchDir dir;
    const QString path = dir.file("tables.xlsx");
    at("A2").setValue(QStringLiteral("日期"));
    at("B2").setValue(QStringLiteral("核算项目2\r\n（暂不用）"));
    at("C2").setValue(QStringLiteral("日期"));          // repeated: gets a number behind it
    at("E2").setValue(2024.0);                          // a number: becomes its text
    at("A3").setValue(1.0);
    // Row 2 is the header row. D2 is blank and takes a name from its position, the fourth column,
    // while the second date column gets a 2 behind it. The return value is the table's index on
    // the sheet.
    EXPECT_EQ(ws->addTable(QStringLiteral("凭证"), at("A2:E4")), 0);
    Worksheet* second = wb->addSheet(QStringLiteral("第二"));
    // Without headers the whole of B2:C3 is data, which the file must record as a header row count
    // of zero.
    second->addTable(QStringLiteral("无表头"), second->RangeA1("B2:C3"), false);
    wb->SaveAs(path);

    // parts, ids, relationships and content types
    const QByteArray t1 = sheettest::readZipEntry(path, "xl/tables/table1.xml");
    const QByteArray t2 = sheettest::readZipEntry(path, "xl/tables/table2.xml");
    ASSERT_FALSE(t1.isEmpty());
    ASSERT_FALSE(t2.isEmpty());
    const QRegularExpression id(QStringLiteral("<table[^>]* id=\"(\\d+)\""));
    // Table ids have to differ across the workbook, not just within a sheet, so tables on two
    // sheets are compared.
    EXPECT_NE(id.match(QString::fromUtf8(t1)).captured(1), id.match(QString::fromUtf8(t2)).captured(1));
    // The line break in the header is written as escapes, because an XML parser would turn a raw
    // carriage return and line feed into other white space and the column name would no longer
    // match its cell.
    EXPECT_TRUE(t1.contains("_x000D__x000A_"));
    EXPECT_TRUE(t2.contains("headerRowCount=\"0\""));
    EXPECT_TRUE(sheettest::readZipEntry(path, "[Content_Types].xml").contains("/xl/tables/table2.xml"));
    EXPECT_TRUE(sheettest::readZipEntry(path, "xl/worksheets/_rels/sheet1.xml.rels").contains("../tables/table1.xml"));
    EXPECT_TRUE(sheettest::readZipEntry(path, "xl/worksheets/sheet1.xml").contains("<tableParts count=\"1\"><tablePart r:id="));

    {
        Application other;
        Workbook* back = other.Open(path);
        Worksheet* s1 = back->Sheets(1);
        ASSERT_EQ(s1->ListObjects().size(), 1u);
        const TableInfo& t = s1->ListObjects()[0];
        EXPECT_EQ(t.name, QStringLiteral("凭证"));
        EXPECT_EQ(formatArea(t.ref, false, false), "A2:E4");
        EXPECT_EQ(t.columns, QStringList({"日期", "核算项目2\r\n（暂不用）", "日期2", "列4", "2024"}));
        EXPECT_EQ(s1->RangeA1("C2").Value2(), CellValue::text("日期2"));
        EXPECT_EQ(s1->RangeA1("D2").Value2(), CellValue::text("列4"));
        EXPECT_EQ(s1->RangeA1("E2").Value2(), CellValue::text("2024"));
        EXPECT_FALSE(back->Sheets(2)->ListObjects().at(0).headerRow);
        // a table added to a read workbook takes a fresh id and part
        s1->addTable(QStringLiteral("另一个"), s1->RangeA1("H1:I5"));
        // Widening from A2:E4 to A2:F9 adds a sixth column, which must get an entry in the column
        // list too.
        s1->resizeTable(0, s1->RangeA1("A2:F9"));
        back->Save();
    }
    Application third;
    Worksheet* s1 = third.Open(path)->Sheets(1);
    ASSERT_EQ(s1->ListObjects().size(), 2u);
    EXPECT_EQ(formatArea(s1->ListObjects()[0].ref, false, false), "A2:F9");
    EXPECT_EQ(s1->ListObjects()[0].columns.size(), 6);
    EXPECT_EQ(s1->ListObjects()[1].name, QStringLiteral("另一个"));
    // H1:I5 has five rows and the first is the header, which leaves four.
    EXPECT_EQ(s1->tableRowCount(1), 4);
    QStringList ids;
    for (const char* part : {"xl/tables/table1.xml", "xl/tables/table2.xml", "xl/tables/table3.xml"})
        ids << id.match(QString::fromUtf8(sheettest::readZipEntry(path, part))).captured(1);
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);
}

TEST_F(FollowupTest, TableNamesAndRangesAreChecked) {
    // Occupies A1:B3, so the case on B3:C5 collides in the single cell B3, and its name serves the
    // duplicate case.
    ws->addTable(QStringLiteral("已有"), at("A1:B3"));
    wb->addName(QStringLiteral("名称"), QStringLiteral("Sheet1!$A$1"));
    struct { const char* name; const char* range; bool headers; const char* message; } cases[] = {
        {"", "D1:E3", true, "无效"},
        {"1表", "D1:E3", true, "无效"},
        {"有 空格", "D1:E3", true, "无效"},
        {"AB12", "D1:E3", true, "无效"},           // a cell address
        {"R1C1", "D1:E3", true, "无效"},
        {"已有", "D1:E3", true, "已有名为“已有”的表"},
        {"名称", "D1:E3", true, "已有名为“名称”的名称"},
        {"新表", "B3:C5", true, "重叠"},
        {"新表", "D1:E1", true, "至少要有一行数据"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ws->addTable(QString::fromUtf8(c.name), at(c.range), c.headers);
            // Reached only when the table was accepted, so a missing error fails the case instead
            // of passing unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const SheetError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
    // Still one table: a refused call must leave nothing behind.
    EXPECT_EQ(ws->ListObjects().size(), 1u);
    // D1:E1 was refused with headers because no data row remained. Without headers that one row is
    // data, so the range is accepted and the table gets index 1.
    EXPECT_EQ(ws->addTable(QStringLiteral("_ok.表1"), at("D1:E1"), false), 1);
}

// ---- the calculation switch -------------------------------------------------------------

TEST_F(FollowupTest, LeavingManualCalculationCatchesUpWithEverythingChanged) {
    // Before each edit A1 is 1, B1 is 2, C1 is 3 and E1 is 1. Typing 4 into A1 makes B1 8 and C1
    // 9. With two rows inserted above, the chain sits in row 3, so A3 set to 3 gives 6 and then 7
    // in C3. A cleared A1 counts as 0, which leaves C1 at 1.
    struct { const char* what; std::function<void(FollowupTest&)> edit; const char* cell; double expected; } cases[] = {
        {"value", [](FollowupTest& t) { t.at("A1").setValue(10.0); }, "B1", 20},
        {"typed", [](FollowupTest& t) { t.at("A1").setValue(QStringLiteral("4")); }, "C1", 9},
        {"new formula", [](FollowupTest& t) { t.at("D1").setFormula("=B1+C1"); }, "D1", 5},
        {"formula changed", [](FollowupTest& t) { t.at("B1").setFormula("=A1*100"); }, "C1", 101},
        {"formula removed", [](FollowupTest& t) { t.at("B1").setValue(50.0); }, "C1", 51},
        {"rows inserted", [](FollowupTest& t) { t.ws->insertRows(1, 2); t.at("A3").setValue(3.0); }, "C3", 7},
        {"cleared", [](FollowupTest& t) { t.at("A1").ClearContents(); }, "C1", 1},
        {"other sheet", [](FollowupTest& t) { t.wb->Sheets(2)->RangeA1("A1").setValue(5.0); }, "E1", 6},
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
        // Switched only after the formulas are in place, so just the edit under test is left
        // waiting. Assignment is used here and the setter below, which covers both ways of
        // changing the mode.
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

TEST_F(FollowupTest, SemiAutomaticCalculatesAndBadModesAreRefused) {
    at("A1").setValue(1.0);
    at("B1").setFormula("=A1*2");
    app.Calculation = xlCalculationSemiautomatic;
    at("A1").setValue(4.0);
    EXPECT_EQ(v("B1"), CellValue::number(8));
    // An unknown mode must throw before anything is stored, so the mode set earlier is still in
    // force afterwards.
    EXPECT_THROW(app.setCalculation(7), SheetError);
    EXPECT_EQ(int(app.Calculation), int(xlCalculationSemiautomatic));
    // switching between manual and manual changes nothing
    app.Calculation = xlCalculationManual;
    at("A1").setValue(5.0);
    app.Calculation = xlCalculationManual;
    // A1 is already 5, but B1 keeps the 8 worked out from 4. Setting manual again must not count
    // as leaving it, and only the change to automatic brings 10.
    EXPECT_EQ(v("B1"), CellValue::number(8));
    app.Calculation = xlCalculationAutomatic;
    EXPECT_EQ(v("B1"), CellValue::number(10));
}

// ---- frozen panes ------------------------------------------------------------------------

TEST_F(FollowupTest, FrozenPanesAreWrittenAndReadBack) {
    // A top left of {0, 0} leaves the choice to the sheet, which takes the first cell past the
    // frozen part: two frozen rows give A3, read back as {3, 1}. The third case is scrolled, so
    // row 50 must be kept instead of row 2. With nothing frozen no pane is written, and zeros come
    // back.
    struct { int rows, cols; CellRef topLeft; const char* pane; CellRef readTopLeft; } cases[] = {
        {2, 0, {0, 0}, "<pane ySplit=\"2\" topLeftCell=\"A3\" activePane=\"bottomLeft\" state=\"frozen\"/>", {3, 1}},
        {0, 3, {0, 0}, "<pane xSplit=\"3\" topLeftCell=\"D1\" activePane=\"topRight\" state=\"frozen\"/>", {1, 4}},
        {1, 1, {50, 2}, "<pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B50\" activePane=\"bottomRight\" state=\"frozen\"/>", {50, 2}},
        {0, 0, {0, 0}, nullptr, {0, 0}},
    };
    zt::test::ScratchDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const QString path = dir.file(QStringLiteral("p%1.xlsx").arg(++n));
        Workbook* book = app.Add();
        Worksheet* s = book->Sheets(1);
        // The selection E5:F6 has to survive freezing, with exactly one selection element written
        // when there is a pane.
        s->setSelection({5, 5, 6, 6}, {5, 5});
        s->freezePanes(3, 3);              // replaced below
        s->freezePanes(c.rows, c.cols, c.topLeft);
        book->SaveAs(path);
        const QByteArray xml = sheettest::readZipEntry(path, "xl/worksheets/sheet1.xml");
        if (c.pane) {
            EXPECT_TRUE(xml.contains(c.pane)) << xml.toStdString();
            EXPECT_EQ(xml.count("<selection"), 1);
        } else {
            EXPECT_FALSE(xml.contains("<pane"));
        }
        EXPECT_TRUE(xml.contains("sqref=\"E5:F6\""));
        Application other;
        Worksheet* back = other.Open(path)->Sheets(1);
        EXPECT_EQ(back->frozenRows(), c.rows);
        EXPECT_EQ(back->frozenColumns(), c.cols);
        EXPECT_EQ(back->frozenPanes().topLeft.row, c.readTopLeft.row);
        EXPECT_EQ(back->frozenPanes().topLeft.col, c.readTopLeft.col);
        // a copy keeps them; unfreezing a read sheet removes the pane from the file
        EXPECT_EQ(back->Copy()->frozenRows(), c.rows);
        back->unfreezePanes();
        // Saved over the same path, so the check reads a file written from a sheet that had been
        // loaded with a pane.
        back->Parent()->SaveAs(path);
        EXPECT_FALSE(sheettest::readZipEntry(path, "xl/worksheets/sheet1.xml").contains("<pane"));
        book->Close();
    }
    EXPECT_THROW(ws->freezePanes(-1, 0), SheetError);
    EXPECT_THROW(ws->freezePanes(2, 0, {2, 1}), SheetError);   // the scrolling part starts inside the frozen rows
}

// ---- the page-break hook ------------------------------------------------------------------

TEST_F(FollowupTest, PageBreaksComeFromTheProviderWithTheManualOnes) {
    ws->PageSetup().addHPageBreak(5);
    ws->PageSetup().addHPageBreak(30);
    EXPECT_EQ(ws->PageSetup().HPageBreaks(), (std::vector<int>{5, 30}));
    // The provider's rows and the manual ones, 5 and 30, are merged into one ascending list
    // without repeats. In the third case 0, 1 and -3 are dropped and the second 60 falls away,
    // which leaves 12 and 60 to join 5 and 30.
    struct { const char* what; std::vector<int> provided; std::vector<int> expected; } cases[] = {
        {"automatic breaks added", {21, 41}, {5, 21, 30, 41}},
        {"provider already counts the manual ones", {5, 25, 30, 50}, {5, 25, 30, 50}},
        {"nonsense dropped and order restored", {60, 0, 1, -3, 60, 12}, {5, 12, 30, 60}},
        {"nothing automatic", {}, {5, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> seenInside;
        // Called from within the page-break getter, and asks that getter again as a layout routine
        // might. The inner call must return the manual breaks alone or the two would call each
        // other without end. The lambda refers to variables of this pass, so it must not be called
        // once the pass is over.
        app.pageBreakProvider = [&](Worksheet* s) {
            EXPECT_EQ(s, ws);
            seenInside = s->PageSetup().HPageBreaks();     // no recursion: the manual breaks
            return c.provided;
        };
        EXPECT_EQ(ws->PageSetup().HPageBreaks(), c.expected);
        // The list starts empty, so this also proves that the provider was called.
        EXPECT_EQ(seenInside, (std::vector<int>{5, 30}));
        EXPECT_EQ(ws->PageSetup().manualHPageBreaks(), (std::vector<int>{5, 30}));
    }
    // With no provider the getter falls back to the manual breaks, which shows that none of the
    // provided rows were stored.
    app.pageBreakProvider = nullptr;
    EXPECT_EQ(ws->PageSetup().HPageBreaks(), (std::vector<int>{5, 30}));
}

} // namespace
