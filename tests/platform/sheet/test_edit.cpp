// Structural edits, copy and paste, fills, sort, filter, SpecialCells and Replace.
#include "platform/sheet/model.h"
#include "tests/platform/sheet/fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace sheet;

namespace {

class EditTest : public sheettest::SheetTest {
protected:
    // "F" for a formula cell, "v" for a value, "." for nothing, over a row of cells
    std::string shape(int row, int lastCol) {
        std::string s;
        for (int c = 1; c <= lastCol; ++c) {
            Range r = ws->Cells(row, c);
            s += r.HasFormula() ? 'F' : (r.Value2().isEmpty() ? '.' : 'v');
        }
        return s;
    }
};

TEST_F(EditTest, ReferencesFollowInsertedAndDeletedRowsAndColumns) {
    enum Op { InsRows, DelRows, InsCols, DelCols };
    struct { Op op; int first, count; const char* cell; const char* formula; } cases[] = {
        {InsRows, 2, 2, "Z102", "=SUM(B5:B8)+B4+B10"},      // before everything
        {InsRows, 3, 1, "Z101", "=SUM(B4:B7)+B2+B9"},       // at the first row of the range
        {InsRows, 4, 1, "Z101", "=SUM(B3:B7)+B2+B9"},       // inside: the range grows
        {InsRows, 7, 1, "Z101", "=SUM(B3:B6)+B2+B9"},       // right after the range
        {InsRows, 200, 5, "Z100", "=SUM(B3:B6)+B2+B8"},     // after the formula
        {DelRows, 4, 2, "Z98", "=SUM(B3:B4)+B2+B6"},        // inside: the range shrinks
        {DelRows, 2, 1, "Z99", "=SUM(B2:B5)+#REF!+B7"},     // a single referenced cell goes
        {DelRows, 3, 4, "Z96", "=SUM(#REF!)+B2+B4"},        // the whole range goes
        {InsCols, 1, 1, "AA100", "=SUM(C3:C6)+C2+C8"},
        {InsCols, 3, 2, "AB100", "=SUM(B3:B6)+B2+B8"},
        {DelCols, 1, 1, "Y100", "=SUM(A3:A6)+A2+A8"},
        {DelCols, 2, 1, "Y100", "=SUM(#REF!)+#REF!+#REF!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        Workbook* book = app.Add();
        Worksheet* s = book->Sheets(1);
        Worksheet* other = book->addSheet(QStringLiteral("其他"));
        for (int r = 2; r <= 8; ++r) s->Cells(r, 2).setValue(double(r));
        s->RangeA1("Z100").setFormula("=SUM(B3:B6)+B2+B8");
        other->RangeA1("A1").setFormula("=SUM(Sheet1!B3:B6)+Sheet1!B2+Sheet1!B8");
        EXPECT_EQ(s->RangeA1("Z100").Value2(), CellValue::number(28));
        switch (c.op) {
        case InsRows: s->RowsRange(c.first, c.first + c.count - 1).Insert(xlShiftDown); break;
        case DelRows: s->RowsRange(c.first, c.first + c.count - 1).Delete(xlShiftUp); break;
        case InsCols: s->ColumnsRange(c.first, c.first + c.count - 1).Insert(xlShiftToRight); break;
        case DelCols: s->ColumnsRange(c.first, c.first + c.count - 1).Delete(xlShiftToLeft); break;
        }
        const Range moved = s->RangeA1(QString::fromLatin1(c.cell));
        EXPECT_EQ(moved.Formula(), QString::fromLatin1(c.formula));
        // the other sheet's formula names the same cells
        QString expectedOther = QString::fromLatin1(c.formula);
        expectedOther.replace(QRegularExpression(QStringLiteral("(#REF!|[A-Z]+[0-9]+(:[A-Z]+[0-9]+)?)")), QStringLiteral("Sheet1!\\1"));
        EXPECT_EQ(other->RangeA1("A1").Formula(), expectedOther);
        if (QString::fromLatin1(c.formula).contains(QLatin1String("#REF!"))) {
            EXPECT_EQ(moved.Value2(), CellValue::error(ErrorCode::Ref));
        } else {
            EXPECT_TRUE(moved.Value2().isNumber());
        }
        book->Close(false);
    }
}

TEST_F(EditTest, ValuesAfterRandomEditsMatchAFreshBookWithTheSameFormulas) {
    // after each insert or delete, the kept parsed formulas must agree with their new text:
    // a fresh workbook built from the texts gives the same values
    std::mt19937 rng(777);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int r = 1; r <= 12; ++r)
        for (int c = 1; c <= 4; ++c) ws->Cells(r, c).setValue(double(r * 10 + c));
    for (int r = 1; r <= 12; ++r) {
        ws->Cells(r, 5).setFormula(QStringLiteral("=A%1+$B$3+SUM(C$1:C%1)").arg(r));
        ws->Cells(r, 6).setFormula(QStringLiteral("=E%1*2-D%2").arg(r).arg(1 + (r * 7) % 12));
    }
    for (int step = 0; step < 30; ++step) {
        const int at = 1 + pick(10), n = 1 + pick(2);
        switch (pick(4)) {
        case 0: ws->RowsRange(at, at + n - 1).Insert(); break;
        case 1: ws->RowsRange(at, at + n - 1).Delete(); break;
        case 2: ws->ColumnsRange(at, at + n - 1).Insert(); break;
        case 3: if (at > 1) ws->ColumnsRange(at, at).Delete(); break;
        }
        Workbook* fresh = app.Add();
        Worksheet* f = fresh->Sheets(1);
        const Area used = ws->UsedRange().area();
        for (int r = 1; r <= used.r2; ++r)
            for (int c = 1; c <= used.c2; ++c) {
                const Range src = ws->Cells(r, c);
                if (src.HasFormula()) f->Cells(r, c).setFormula(src.Formula());
                else if (!src.Value2().isEmpty()) f->Cells(r, c).setValue(src.Value2());
            }
        for (int r = 1; r <= used.r2; ++r)
            for (int c = 1; c <= used.c2; ++c)
                ASSERT_EQ(ws->Cells(r, c).Value2(), f->Cells(r, c).Value2())
                    << "step " << step << " r" << r << " c" << c << " " << ws->Cells(r, c).Formula().toStdString();
        fresh->Close(false);
    }
}

TEST_F(EditTest, EverythingElseMovesWithTheRows) {
    at("A1").setValue(QStringLiteral("标题"));
    at("A5").setValue(1.0);
    at("A4").setNumberFormat("0.00");
    ws->RowsRange(4, 4).setRowHeight(30);
    at("B10:C11").Merge();
    ws->addHyperlink(at("D12"), QString(), QStringLiteral("Sheet1!A1"), QStringLiteral("回到顶部"));
    ws->AddComment(12, 5, QStringLiteral("批注"));
    wb->addName(QStringLiteral("数据"), QStringLiteral("=Sheet1!$A$3:$A$20"));
    ws->PageSetup().setPrintArea(QStringLiteral("$A$1:$F$30"));
    ws->RowsRange(5, 6).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
    EXPECT_EQ(v("A7"), CellValue::number(1));
    EXPECT_TRUE(v("A5").isEmpty());
    EXPECT_EQ(at("A5").NumberFormat(), QStringLiteral("0.00"));   // the format of the row above
    EXPECT_DOUBLE_EQ(at("A5").RowHeight(), 30);
    EXPECT_TRUE(at("B12").MergeCells());
    EXPECT_FALSE(at("B10").MergeCells());
    ASSERT_EQ(ws->Hyperlinks().size(), 1u);
    EXPECT_EQ(ws->Hyperlinks()[0].ref.r1, 14);
    EXPECT_EQ(ws->Comments()[0].row, 14);
    EXPECT_EQ(wb->findName(QStringLiteral("数据"))->refersTo, QStringLiteral("Sheet1!$A$3:$A$22"));
    EXPECT_EQ(ws->PageSetup().PrintArea(), QStringLiteral("$A$1:$F$32"));
    // deleting the merged rows takes the merge away
    ws->RowsRange(12, 13).Delete();
    EXPECT_TRUE(ws->merges.empty());
}

TEST_F(EditTest, TableGrowsWithRowsInsertedInside) {
    TableInfo t;
    t.name = t.displayName = QStringLiteral("凭证");
    t.ref = {2, 1, 10, 5};
    ws->ListObjects().push_back(t);
    ws->RowsRange(5, 7).Insert();
    EXPECT_EQ(ws->tableRowCount(0), 11);
    ws->RowsRange(1, 1).Insert();
    EXPECT_EQ(ws->ListObjects()[0].ref.r1, 3);
    ws->RowsRange(4, 20).Delete();
    EXPECT_EQ(ws->tableRowCount(0), 1);      // a table keeps one data row
}

// Rows deleted from the bottom of a long sheet leave no empty storage behind them, so that
// what later scans the sheet costs the rows that are left; a row of its own (a height, a
// <row> element) is kept.
TEST_F(EditTest, DeletedRowsLeaveNoEmptyStorageBehind) {
    Worksheet* small = wb->addSheet(QStringLiteral("小"));
    for (int r = 1; r <= 10; ++r) small->Cells(r, 1).setValue(double(r));
    for (int r = 1; r <= 3000; ++r) ws->Cells(r, 1).setValue(double(r));
    ws->deleteRows(11, 2990);
    EXPECT_EQ(ws->cells.maxRow(), 10);
    // one chunk of rows as the ten-row sheet has (the 2990 rows left twelve behind)
    EXPECT_LT(ws->cells.memoryBytes(), 2 * small->cells.memoryBytes());
    EXPECT_EQ(ws->UsedRange().Address(false, false), QStringLiteral("A1:A10"));
    ws->Rows(900).setRowHeight(30);
    ws->deleteRows(1, 5);
    EXPECT_EQ(ws->cells.maxRow(), 895);
    EXPECT_EQ(ws->Rows(895).RowHeight(), 30);
    EXPECT_EQ(v("A5"), CellValue::number(10));
}

TEST_F(EditTest, CutColumnInsertedElsewhere) {
    const char* heads[] = {"A", "B", "C", "D", "E", "F(对方)", "G"};
    for (int c = 1; c <= 7; ++c) ws->Cells(1, c).setValue(QString::fromUtf8(heads[c - 1]));
    ws->Cells(2, 6).setValue(5.0);
    at("H2").setFormula("=F2*2");
    ws->Columns(6).Cut();
    ws->Columns(4).Insert(xlShiftToRight);
    EXPECT_EQ(at("D1").Value2(), CellValue::text(QStringLiteral("F(对方)")));
    EXPECT_EQ(at("E1").Value2(), CellValue::text("D"));
    EXPECT_EQ(at("F1").Value2(), CellValue::text("E"));
    EXPECT_EQ(at("G1").Value2(), CellValue::text("G"));
    EXPECT_EQ(at("H2").Formula(), QStringLiteral("=D2*2"));
    EXPECT_EQ(v("H2"), CellValue::number(10));
    EXPECT_EQ(app.CutCopyMode, 0);
}

TEST_F(EditTest, PasteSpecialKinds) {
    at("A1").setValue(2.0);
    at("A2").setValue(QStringLiteral("文本"));
    at("A3").setFormula("=A1*10");
    at("A1:A3").Interior().setColor(0x00FFFF);
    struct { int paste, op; const char* cell; CellValue expected; bool coloured; const char* formula; } cases[] = {
        {xlPasteAll, xlPasteSpecialOperationNone, "C3", CellValue::number(20), true, "=C1*10"},
        {xlPasteValues, xlPasteSpecialOperationNone, "C3", CellValue::number(20), false, "20"},
        {xlPasteFormats, xlPasteSpecialOperationNone, "C3", CellValue::number(7), true, "7"},
        {xlPasteFormulas, xlPasteSpecialOperationNone, "C3", CellValue::number(20), false, "=C1*10"},
        {xlPasteValues, xlPasteSpecialOperationMultiply, "C1", CellValue::number(14), false, "14"},
        {xlPasteValues, xlPasteSpecialOperationMultiply, "C2", CellValue::number(7), false, "7"},     // text source: unchanged
        {xlPasteValues, xlPasteSpecialOperationAdd, "C3", CellValue::number(27), false, "27"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        at("C1:C3").Clear();
        at("C1:C3").setValue(7.0);
        at("A1:A3").Copy();
        at("C1").PasteSpecial(c.paste, c.op);
        EXPECT_EQ(v(c.cell), c.expected);
        EXPECT_EQ(at(c.cell).Interior().Color() == 0x00FFFF, c.coloured);
        EXPECT_EQ(at(c.cell).Formula(), QString::fromUtf8(c.formula));
    }
    // a formula multiplied keeps being a formula
    at("C3").setFormula("=A1");
    at("A1").Copy();
    at("C3").PasteSpecial(xlPasteValues, xlPasteSpecialOperationMultiply);
    EXPECT_EQ(at("C3").Formula(), QStringLiteral("=(A1)*2"));
    EXPECT_EQ(v("C3"), CellValue::number(4));
    // text holding a number becomes a number when multiplied by 1
    at("E1").setValue(CellValue::text("123"));
    at("F1").setValue(1.0);
    at("F1").Copy();
    at("E1").PasteSpecial(xlPasteValues, xlPasteSpecialOperationMultiply);
    EXPECT_EQ(v("E1"), CellValue::number(123));
    app.CutCopyMode = 0;
    EXPECT_THROW(at("E1").PasteSpecial(xlPasteValues), SheetError);
}

TEST_F(EditTest, FormatsOfAColumnPastedOnTwoColumns) {
    ws->Columns(27).setNumberFormat("#,##0.00");
    at("AB5").setValue(3.0);
    ws->Columns(27).Copy();
    ws->ColumnsRange(28, 29).PasteSpecial(xlPasteFormats, xlPasteSpecialOperationNone, false, false);
    EXPECT_EQ(at("AB5").NumberFormat(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(at("AC9").NumberFormat(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(v("AB5"), CellValue::number(3));
}

TEST_F(EditTest, CopyToADestinationShiftsRelativeReferences) {
    at("A1").setValue(1.0);
    at("B1").setFormula("=A1+$A$1");
    at("A1:B1").Copy(at("A3"));
    EXPECT_EQ(at("B3").Formula(), QStringLiteral("=A3+$A$1"));
    at("B1").Copy(at("B1").Offset(-0, 0));
    at("B1").Copy(at("A1").Offset(0, 0).Cells(1, 1).Offset(0, 0).Resize(1, 1).Offset(0, 0));
    EXPECT_EQ(at("A1").Formula(), QStringLiteral("=#REF!+$A$1"));  // pushed off the sheet
}

// Whole rows copied carry their heights, row formats and merged areas; merges that stood
// in the destination rows go, those of other rows stay.
TEST_F(EditTest, WholeRowsCopyHeightsAndMerges) {
    ws->RowsRange(1, 3).setRowHeight(30);
    ws->Rows(2).setRowHeight(12);
    at("A1:F1").Merge();
    at("A1").setValue(QStringLiteral("标题"));
    at("B2:D2").Merge();
    at("E2").setFormula("=E1*2");
    at("A3:F3").Merge();
    at("B5:C5").Merge();                 // a destination merge that goes
    at("A9:B10").Merge();                // partly below the destination: goes too
    at("H20:I20").Merge();               // elsewhere: stays
    ws->RowsRange(1, 3).Copy(ws->RowsRange(4, 4));   // one row names the destination's start
    EXPECT_EQ(at("A4").Text(), QStringLiteral("标题"));
    EXPECT_EQ(at("A4").MergeArea().Address(false, false), QStringLiteral("A4:F4"));
    EXPECT_EQ(at("C5").MergeArea().Address(false, false), QStringLiteral("B5:D5"));
    EXPECT_EQ(at("A6").MergeArea().Address(false, false), QStringLiteral("A6:F6"));
    EXPECT_EQ(at("E5").Formula(), QStringLiteral("=E4*2"));
    EXPECT_EQ(at("A4").RowHeight(), 30);
    EXPECT_EQ(at("A5").RowHeight(), 12);
    EXPECT_EQ(at("H20").MergeArea().Address(false, false), QStringLiteral("H20:I20"));
    // a destination of several copies: heights and merges repeat
    ws->RowsRange(1, 3).Copy(ws->RowsRange(7, 12));
    EXPECT_EQ(at("A10").MergeArea().Address(false, false), QStringLiteral("A10:F10"));
    EXPECT_EQ(at("B11").MergeArea().Address(false, false), QStringLiteral("B11:D11"));
    EXPECT_EQ(at("A11").RowHeight(), 12);
    EXPECT_EQ(at("B9").MergeArea().Address(false, false), QStringLiteral("A9:F9")) << "the old merge over A9:B10 went";
    // a block of cells (not whole rows) carries no heights or merges
    at("A1:F3").Copy(at("A30"));
    EXPECT_FALSE(at("A30").MergeCells());
    EXPECT_EQ(at("A30").RowHeight(), ws->StandardHeight());
}

TEST_F(EditTest, PrintOutGoesToTheApplicationsProvider) {
    EXPECT_THROW(ws->PrintOut(), SheetError);
    std::vector<std::pair<QString, int>> printed;
    app.printProvider = [&](Worksheet* w, int copies) { printed.emplace_back(w->Name(), copies); };
    ws->PrintOut();
    ws->PrintOut(3);
    ws->PrintOut(0);
    EXPECT_EQ(printed, (std::vector<std::pair<QString, int>>{{ws->Name(), 1}, {ws->Name(), 3}, {ws->Name(), 1}}));
    app.printProvider = [](Worksheet*, int) { throw SheetError(QStringLiteral("没有可用的打印机")); };
    try {
        ws->PrintOut();
        FAIL();
    } catch (const SheetError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("没有可用的打印机"));
    }
}

TEST_F(EditTest, FillsOfFormulasAndValues) {
    struct { const char* source; const char* typed; const char* target; const char* expected; } cases[] = {
        {"A1", "=B1*2", "A4", "=B4*2"},
        {"A1", "5", "A4", "5"},                        // a single number is copied
        {"A1", "第1期", "A4", "第4期"},                  // text with a number counts on
        {"A1", "2024-3-5", "A3", "2024/3/7"},          // a date counts days
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        at("A1:A10").Clear();
        at(c.source).setValue(QString::fromUtf8(c.typed));
        at(c.source).AutoFill(at("A1:A6"));
        EXPECT_EQ(at(c.target).Formula(), QString::fromUtf8(c.expected));
    }
    at("C1").setValue(1.0);
    at("C2").setValue(3.0);
    at("C1:C2").AutoFill(at("C1:C5"));
    EXPECT_EQ(v("C5"), CellValue::number(9));
    at("D1").setFormula("=C1+1");
    at("D1:D5").FillDown();
    EXPECT_EQ(at("D5").Formula(), QStringLiteral("=C5+1"));
    EXPECT_EQ(v("D5"), CellValue::number(10));
    EXPECT_THROW(at("D2").AutoFill(at("D1:D5")), SheetError);
}

TEST_F(EditTest, SortIsStableAndOrdersAsASpreadsheet) {
    // key, original order tag
    const char* keys[] = {"张三", "10", "", "阿里", "2", "TRUE", "北京", "10", "张三"};
    for (int i = 0; i < 9; ++i) {
        if (QString::fromUtf8(keys[i]) == QLatin1String("TRUE")) at("A1").Offset(i, 0).setValue(CellValue::boolean(true));
        else if (*keys[i]) ws->Cells(i + 1, 1).setValue(QString::fromUtf8(keys[i]));
        ws->Cells(i + 1, 2).setValue(double(i + 1));
        ws->Cells(i + 1, 3).setFormula(QStringLiteral("=B%1*10").arg(i + 1));
    }
    at("A1:C9").Sort({SortKey(at("A1"), xlAscending)}, xlNo);
    // numbers, then text in pinyin order (阿 a, 北 b, 张 z), then booleans, blanks last;
    // equal keys keep their order
    const double order[] = {5, 2, 8, 4, 7, 1, 9, 6, 3};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(ws->Cells(i + 1, 2).Value2(), CellValue::number(order[i])) << i;
        // formulas moved with their rows still read their own row
        EXPECT_EQ(ws->Cells(i + 1, 3).Value2(), CellValue::number(order[i] * 10)) << i;
    }
    // descending keeps blanks last too
    at("A1:C9").Sort({SortKey(1, xlDescending)}, xlNo);
    EXPECT_EQ(ws->Cells(9, 2).Value2(), CellValue::number(3));
    EXPECT_EQ(ws->Cells(1, 2).Value2(), CellValue::number(6));
}

TEST_F(EditTest, SortWithHeaderTwoKeysAndTextAsNumbers) {
    const char* rows[][2] = {{"编码", "金额"}, {"10", "3"}, {"9", "1"}, {"10", "1"}, {"100", "2"}};
    for (int r = 0; r < 5; ++r) {
        ws->Cells(r + 1, 1).setValue(CellValue::text(QString::fromUtf8(rows[r][0])));
        ws->Cells(r + 1, 2).setValue(QString::fromUtf8(rows[r][1]));
    }
    at("A1:B5").Sort({SortKey(1, xlAscending, xlSortTextAsNumbers), SortKey(2, xlAscending)}, xlYes);
    EXPECT_EQ(v("A1"), CellValue::text(QStringLiteral("编码")));
    const char* codes[] = {"9", "10", "10", "100"};
    const double amounts[] = {1, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ws->Cells(i + 2, 1).Value2(), CellValue::text(codes[i])) << i;
        EXPECT_EQ(ws->Cells(i + 2, 2).Value2(), CellValue::number(amounts[i])) << i;
    }
}

TEST_F(EditTest, FilterDeleteVisibleRowsAndShowAll) {
    const char* b[] = {"凭证号", "记-1", "", "记-2", "", "记-3"};
    for (int r = 1; r <= 6; ++r) {
        ws->Cells(r, 1).setValue(double(r));
        if (*b[r - 1]) ws->Cells(r, 2).setValue(QString::fromUtf8(b[r - 1]));
    }
    at("A1:F6").AutoFilter(2, QStringLiteral(""));
    EXPECT_TRUE(ws->FilterMode());
    const Range visible = at("A2:F6").SpecialCells(xlCellTypeVisible);
    EXPECT_EQ(visible.AreasCount(), 2);
    EXPECT_EQ(visible.Address(false, false), QStringLiteral("A3:F3,A5:F5"));
    visible.EntireRow().Delete();
    ws->ShowAllData();
    EXPECT_FALSE(ws->FilterMode());
    const double left[] = {1, 2, 4, 6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ws->Cells(i + 1, 1).Value2(), CellValue::number(left[i]));
        EXPECT_FALSE(ws->Rows(i + 1).Hidden());
    }
    // "=" keeps empty cells too; "<>" the others; a value the equal ones
    struct { const char* crit; int visibleRows; } crits[] = {{"=", 0}, {"<>", 3}, {"记-2", 1}, {"记*", 3}};
    for (const auto& c : crits) {
        at("A1:B4").AutoFilter(2, QString::fromUtf8(c.crit));
        int shown = 0;
        for (int r = 2; r <= 4; ++r) shown += ws->Rows(r).Hidden() ? 0 : 1;
        EXPECT_EQ(shown, c.visibleRows) << c.crit;
    }
    ws->setAutoFilterMode(false);
    EXPECT_FALSE(ws->AutoFilterMode());
    EXPECT_FALSE(ws->Rows(3).Hidden());
}

TEST_F(EditTest, SpecialCellsKinds) {
    at("A1").setValue(1.0);
    at("B1").setValue(QStringLiteral("文本"));
    at("A2").setFormula("=A1+1");
    at("C3").setValue(2.0);
    EXPECT_EQ(ws->UsedRange().SpecialCells(xlCellTypeConstants).Address(false, false), QStringLiteral("A1:B1,C3"));
    EXPECT_EQ(ws->UsedRange().SpecialCells(xlCellTypeConstants, xlNumbers).Address(false, false), QStringLiteral("A1,C3"));
    EXPECT_EQ(ws->UsedRange().SpecialCells(xlCellTypeFormulas).Address(false, false), QStringLiteral("A2"));
    EXPECT_EQ(ws->UsedRange().SpecialCells(xlCellTypeBlanks).Address(false, false), QStringLiteral("C1,B2:C2,A3:B3"));
    EXPECT_EQ(ws->UsedRange().SpecialCells(xlCellTypeLastCell).Address(false, false), QStringLiteral("C3"));
    EXPECT_THROW(at("E1:E5").SpecialCells(xlCellTypeConstants), SheetError);
}

TEST_F(EditTest, ReplaceWithWildcards) {
    struct { const char* before; const char* what; const char* with; XlLookAt look; bool matchCase; const char* after; } cases[] = {
        {"1 234 5", " ", "", xlPart, false, "12345"},
        {"银行存款-工行-基本户", "*-", "", xlPart, false, "基本户"},      // greedy up to the last dash
        {"a?b", "~?", "-", xlPart, false, "a-b"},
        {"a*b", "~*", "", xlPart, false, "ab"},
        {"ABC abc", "abc", "x", xlPart, true, "ABC x"},
        {"ABC abc", "abc", "x", xlPart, false, "x x"},
        {"abc", "b", "x", xlWhole, false, "abc"},
        {"abc", "a?c", "x", xlWhole, false, "x"},
        {"2024.3.5", ".", "-", xlPart, false, "2024/3/5"},           // read again: a date
        {"x#Ref!y", "#REF!", "", xlPart, false, "xy"},               // caseless around the punctuation
        {"=#REF!+B3", "#ref!", "", xlPart, false, "=+B3"},
        {"#REF", "#REF!", "", xlPart, false, "#REF"},                 // the punctuation alone is no match
        {"a-B-c", "b-C", "x", xlPart, false, "a-x"},
        {"a-B-c", "b-C", "x", xlPart, true, "a-B-c"},
        {"=#REF!+B3", "#REF!", "", xlPart, false, "=+B3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        at("A1:A2").Clear();
        at("A2").setValue(QString::fromUtf8(c.before));
        at("A1:A2").Replace(QString::fromUtf8(c.what), QString::fromUtf8(c.with), c.look, xlByRows, c.matchCase);
        EXPECT_EQ(at("A2").Formula(), QString::fromUtf8(c.after));
    }
    EXPECT_TRUE(at("A2").HasFormula());
    at("B5").setValue(QStringLiteral("1,234"));
    at("A1").Replace(QStringLiteral(","), QString());      // one cell: the whole sheet
    EXPECT_EQ(v("B5"), CellValue::number(1234));
}

// Cells passed over before their text is made must be those that cannot match: numbers for a
// text no number shows, texts without the pattern's literal part.
TEST_F(EditTest, ReplaceStillFindsEveryKindOfCell) {
    at("A1").setValue(12.5);
    at("A2").setValue(-3.0);
    at("A3").setValue(QStringLiteral("=1+2"));
    at("A4").setValue(CellValue::text(QStringLiteral("12.5元")));
    at("A5").setValue(CellValue::boolean(true));
    at("A6").setValue(1.5e20);
    at("A1:A6").Replace(QStringLiteral("."), QStringLiteral(","));
    EXPECT_EQ(at("A1").Formula(), QStringLiteral("12,5"));    // as typed again: text
    EXPECT_EQ(at("A4").Formula(), QStringLiteral("12,5元"));
    EXPECT_EQ(at("A6").Formula(), QStringLiteral("1,5E+20"));
    at("A1:A6").Replace(QStringLiteral("-"), QString());
    EXPECT_EQ(v("A2"), CellValue::number(3));
    at("A1:A6").Replace(QStringLiteral("1+"), QStringLiteral("4+"));
    EXPECT_EQ(v("A3"), CellValue::number(6));
    at("A1:A6").Replace(QStringLiteral("tr?e"), QStringLiteral("FALSE"));
    EXPECT_EQ(v("A5"), CellValue::boolean(false));
    at("A1:A6").Replace(QStringLiteral("e+20"), QStringLiteral("E+21"));
    EXPECT_EQ(at("A6").Formula(), QStringLiteral("1,5E+21"));
    at("A1:A6").Replace(QStringLiteral("*元"), QStringLiteral("x"));
    EXPECT_EQ(v("A4"), CellValue::text("x"));
}

// Only the cells of the area change, though a text there is one entry of the strings with the
// same text left and right of it and below it; an error value and a formula are found by their
// text, a number whose text cannot hold the pattern is not touched.
TEST_F(EditTest, ReplaceChangesTheAreasCellsOnly) {
    for (const char* a : {"A1", "B1", "C1", "A2", "C2", "B4"}) at(a).setValue(CellValue::text(QStringLiteral("x#REF!y")));
    at("B2").setValue(QStringLiteral("#REF!"));
    at("B3").setFormula(QStringLiteral("=SUM(#REF!)+1"));
    at("C3").setValue(5.0);
    at("B1:B3").Replace(QStringLiteral("#REF!"), QString());
    for (const char* a : {"A1", "C1", "A2", "C2", "B4"}) EXPECT_EQ(v(a), CellValue::text(QStringLiteral("x#REF!y"))) << a;
    EXPECT_EQ(v("B1"), CellValue::text(QStringLiteral("xy")));
    EXPECT_TRUE(v("B2").isEmpty());
    EXPECT_EQ(at("B3").Formula(), QStringLiteral("=SUM()+1"));
    EXPECT_EQ(v("C3"), CellValue::number(5));
}

// Several replacements with one walk make what each made in turn: a cell the first one writes
// is what the second one sees, as typed again ("#NU#REF!M!" becomes the error #NUM!, which the
// second clears), in a text, a formula and beside cells neither touches.
TEST(ReplaceEach, MakesWhatEachReplaceInTurnMakes) {
    const std::vector<std::pair<QString, QString>> pairs = {{QStringLiteral("#REF!"), QString()}, {QStringLiteral("#NUM!"), QString()},
                                                            {QStringLiteral("."), QStringLiteral("-")}};
    const char* const cells[][2] = {{"A1", "#NU#REF!M!"}, {"A2", "=1+#REF!"}, {"A3", "x#NUM!y"}, {"A4", "2024.3.5"},
                                    {"B1", "#REF!.5"}, {"B2", "#NUM!"}, {"B3", "keep"}, {"C1", "=SUM(#NUM!)"}};
    Application app;
    Worksheet* one = app.Add()->Sheets(1);
    Worksheet* each = app.Add()->Sheets(1);
    for (Worksheet* ws : {one, each})
        for (const auto& c : cells) ws->RangeA1(QString::fromLatin1(c[0])).setValue(QString::fromUtf8(c[1]));
    one->RangeA1("A1").ReplaceEach(pairs);
    for (const auto& [what, with] : pairs) each->RangeA1("A1").Replace(what, with);
    for (const auto& c : cells) {
        const QString at = QString::fromLatin1(c[0]);
        EXPECT_EQ(one->RangeA1(at).Formula(), each->RangeA1(at).Formula()) << c[0];
        EXPECT_EQ(one->RangeA1(at).Value(), each->RangeA1(at).Value()) << c[0];
    }
    EXPECT_TRUE(one->RangeA1("A1").Value().isEmpty());
    EXPECT_EQ(one->RangeA1("B1").Value(), CellValue::text(QStringLiteral("0-5")));   // 0.5 as typed, then its point
}

// A shared group's children are passed over only when none of them can hold the text: the
// children of B run off the foot of the sheet and read "#REF!", those of C carry their master's
// "#NUM!", those of D hold neither. Each search changes what it changes in the same formulas
// spelled out cell by cell.
TEST(ReplaceShared, GroupsChangeAsTheirCellsSpelledOut) {
    QByteArray rows;
    for (int r = 1048560; r <= 1048576; ++r) {
        const QByteArray n = QByteArray::number(r);
        auto shared = [&](const char* col, const char* text) -> QByteArray {
            const QByteArray c = QByteArray(col) + n;
            if (r > 1048560) return "<c r=\"" + c + "\"><f t=\"shared\" si=\"" + QByteArray::number(col[0] - 'B') + "\"/><v>0</v></c>";
            return "<c r=\"" + c + "\"><f t=\"shared\" ref=\"" + col + "1048560:" + col + "1048576\" si=\"" +
                   QByteArray::number(col[0] - 'B') + "\">" + text + "</f><v>0</v></c>";
        };
        rows += "<row r=\"" + n + "\">" + shared("B", "A1048572+1") + shared("C", "IF(A1048560&gt;0,#NUM!,A1048559)") +
                shared("D", "A1048560*2.5") + "</row>";
    }
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("shared.xlsx"));
    sheettest::writeZip(path, sheettest::basicWorkbook({"<sheetData>" + rows + "</sheetData>"}));
    for (const char* what : {"#REF!", "#NUM!", "!", ".", "A"}) {
        SCOPED_TRACE(what);
        Application app, other;
        Worksheet* grouped = app.Open(path)->Sheets(1);
        Worksheet* spelled = other.Open(path)->Sheets(1);
        ASSERT_NE(grouped->sharedMasterOf(1048570, 2), nullptr);
        spelled->unshareFormulas();
        ASSERT_EQ(spelled->sharedMasterOf(1048570, 2), nullptr);
        EXPECT_EQ(grouped->Cells(1048576, 2).Formula(), QStringLiteral("=#REF!+1"));
        for (Worksheet* ws : {grouped, spelled}) ws->Cells(1, 1).Replace(QString::fromLatin1(what), QStringLiteral("x"));
        for (int r = 1048560; r <= 1048576; ++r)
            for (int c = 2; c <= 4; ++c) ASSERT_EQ(grouped->Cells(r, c).Formula().toStdString(), spelled->Cells(r, c).Formula().toStdString()) << r << ',' << c;
    }
}

TEST_F(EditTest, ReplaceLeavesDateCellsAlone) {
    // a date-time shown with dots: its text holds "." but the value is no text to edit
    at("A3").setDate(45356.438);                           // 2024-03-05 10:30:43, shown without seconds
    at("A3").setNumberFormat(QStringLiteral("yyyy.m.d h:mm"));
    at("A4").setValue(QStringLiteral("2024.3.6 星期三"));   // typed text: repaired
    at("A3:A4").Replace(QStringLiteral("."), QStringLiteral("-"));
    EXPECT_TRUE(at("A3").IsDate());
    EXPECT_DOUBLE_EQ(at("A3").Value().asNumber(), 45356.438);
    EXPECT_EQ(at("A3").NumberFormat(), QStringLiteral("yyyy.m.d h:mm"));
    EXPECT_EQ(at("A4").Value(), CellValue::text("2024-3-6 星期三"));
    at("A3:A4").Replace(QStringLiteral(" 星期*"), QString());
    EXPECT_TRUE(at("A4").IsDate());
    EXPECT_EQ(at("A4").Text(), QStringLiteral("2024/3/6"));
    EXPECT_DOUBLE_EQ(at("A3").Value().asNumber(), 45356.438);
}

TEST_F(EditTest, FindNextContinuesTheLastFind) {
    at("A1").setValue(QStringLiteral("甲"));
    at("A3").setValue(QStringLiteral("甲乙"));
    at("C2").setValue(QStringLiteral("乙甲"));
    auto r = ws->UsedRange().Find(QStringLiteral("甲"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Address(false, false), QStringLiteral("A1"));
    r = ws->UsedRange().FindNext(r);
    EXPECT_EQ(r->Address(false, false), QStringLiteral("C2"));
    r = ws->UsedRange().FindNext(r);
    EXPECT_EQ(r->Address(false, false), QStringLiteral("A3"));
    r = ws->UsedRange().FindNext(r);
    EXPECT_EQ(r->Address(false, false), QStringLiteral("A1"));
}

// ---- formula slots follow their cells --------------------------------------------------

TEST_F(EditTest, FormulasStayWithTheirCellsThroughColumnEdits) {
    enum Op { InsCols, DelCols, CutInsert };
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
        case CutInsert: ws->Columns(4).Cut(); ws->Columns(3).Insert(); break;
        }
        EXPECT_EQ(shape(2, 8), (std::string(c.shape) + "........").substr(0, 8));
        EXPECT_EQ(ws->RangeA1(c.formulaCell).Formula().toStdString(), c.formula);
        book->Close();
    }
}

TEST_F(EditTest, SortMovesFormulasWithTheirRows) {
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
    EXPECT_EQ(at("B2").Formula(), "=A2*10");
    EXPECT_EQ(v("B2"), CellValue::number(20));
    EXPECT_EQ(v("B3"), CellValue::number(30));
    EXPECT_EQ(v("B1"), CellValue::text("常量"));
}

TEST_F(EditTest, ClearingAndMergingDropFormulasButKeepFormats) {
    at("A1").setValue(2.0);
    at("B1:D1").setFormula("=$A$1*3");
    at("B1:D1").setNumberFormat("0.0");
    at("C1").ClearContents();
    EXPECT_EQ(shape(1, 4), "vF.F");
    EXPECT_EQ(at("C1").NumberFormat(), "0.0");
    at("A1:B1").Merge();
    EXPECT_FALSE(at("B1").HasFormula());
    at("A1").setValue(5.0);
    EXPECT_EQ(v("D1"), CellValue::number(15));
    // a value typed over a formula removes it
    at("D1").setValue(1.0);
    EXPECT_FALSE(at("D1").HasFormula());
}

TEST_F(EditTest, TextResultsOfFormulasSurviveSaveAndLoad) {
    zt::test::ScratchDir dir;
    at("A1").setValue(5.0);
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
    ws = back;
    EXPECT_EQ(shape(1, 4), "vFFF");
}

} // namespace
