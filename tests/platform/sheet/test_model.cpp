// The object model: values, blocks, sheets, protection, search, names.
#include "platform/sheet/model.h"
#include "tests/platform/sheet/fixture.h"
#include "tests/support/test_env.h"

#include <QSet>
#include <gtest/gtest.h>
#include <functional>

using namespace sheet;

namespace {

using ModelTest = sheettest::SheetTest;

// The file layer's state (parts, DOMs, string table, what changed) is reached only by the
// sheet layer itself.
template <class T> concept ReachesSheetFileState = requires(T& t) { t.part; t.dom; t.dirty; t.outlineDirty; };
template <class T> concept ReachesBookFileState = requires(T& t) { t.package; t.strings_; t.richXml_; t.structureDirty; };
static_assert(!ReachesSheetFileState<Worksheet>);
static_assert(!ReachesBookFileState<Workbook>);

TEST_F(ModelTest, TypedWritesAndDates) {
    ws->RangeA1("A1").setValue(QStringLiteral("2024-3-5"));
    EXPECT_TRUE(ws->RangeA1("A1").IsDate());
    EXPECT_DOUBLE_EQ(ws->RangeA1("A1").Value().asNumber(), 45356);
    EXPECT_EQ(ws->RangeA1("A1").Text(), QStringLiteral("2024/3/5"));
    ws->RangeA1("B1").setNumberFormat("@");
    ws->RangeA1("B1").setValue(QStringLiteral("001"));
    EXPECT_EQ(ws->RangeA1("B1").Value(), CellValue::text("001"));
    ws->RangeA1("C1").setValue(QStringLiteral("1,234.5"));
    EXPECT_EQ(ws->RangeA1("C1").NumberFormat(), QStringLiteral("#,##0.00"));
    ws->RangeA1("D1").setValue(QStringLiteral("=SUM(A1:C1)"));
    EXPECT_TRUE(ws->RangeA1("D1").HasFormula());
    EXPECT_EQ(ws->RangeA1("D1").Formula(), QStringLiteral("=SUM(A1:C1)"));
    // a formatted cell keeps its format when a number is typed
    ws->RangeA1("E1").setNumberFormat("0.00");
    ws->RangeA1("E1").setValue(QStringLiteral("45%"));
    EXPECT_EQ(ws->RangeA1("E1").NumberFormat(), QStringLiteral("0.00"));
}

TEST_F(ModelTest, Date1904WorkbookReturnsVbDates) {
    wb->setDate1904(true);
    ws->RangeA1("A1").setDate(45356);                 // 2024-03-05 as a VB date
    EXPECT_DOUBLE_EQ(ws->RangeA1("A1").Value2().asNumber(), 43894);
    EXPECT_DOUBLE_EQ(ws->RangeA1("A1").Value().asNumber(), 45356);
    EXPECT_EQ(ws->RangeA1("A1").Text(), QStringLiteral("2024/3/5"));
}

TEST_F(ModelTest, BlockReadWriteShapes) {
    Block b(3, 4);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c) b(r, c) = CellValue::number(r * 10 + c);
    ws->RangeA1("B2:C3").setValues(b);                // larger array: top-left part only
    EXPECT_DOUBLE_EQ(ws->RangeA1("C3").Value().asNumber(), 22);
    EXPECT_TRUE(ws->RangeA1("D2").Value().isEmpty());
    EXPECT_TRUE(ws->RangeA1("B4").Value().isEmpty());
    Block clear(1, 2);
    clear(1, 1) = CellValue();                        // an empty element clears
    clear(1, 2) = CellValue::text("x");
    ws->RangeA1("B2:C2").setValues(clear);
    EXPECT_TRUE(ws->RangeA1("B2").Value().isEmpty());
    EXPECT_EQ(ws->RangeA1("C2").Value(), CellValue::text("x"));
    const Block got = ws->RangeA1("A1:C3").Values();
    EXPECT_EQ(got.rows(), 3);
    EXPECT_EQ(got.cols(), 3);
    EXPECT_DOUBLE_EQ(got(3, 2).asNumber(), 21);
    EXPECT_TRUE(got(1, 1).isEmpty());
}

// A block read again takes the new range's shape and values only: nothing of a larger read
// before it (texts, numbers, date flags) stays behind.
TEST_F(ModelTest, ABlockReadAgainHoldsOnlyTheNewRange) {
    ws->RangeA1("A1").setValue(CellValue::text("甲"));
    ws->RangeA1("B2").setDate(45356);
    ws->RangeA1("C3").setValue(CellValue::number(7));
    ws->RangeA1("A6").setValue(CellValue::number(1));
    Block b;
    ws->RangeA1("A1:C3").Values(b);
    ASSERT_TRUE(b.isDate(2, 2));
    struct Read {
        const char* range;
        int rows, cols;
    };
    for (const Read& r : {Read{"A4:B5", 2, 2}, Read{"A1:C3", 3, 3}, Read{"B5:D6", 2, 3}, Read{"A6:A6", 1, 1}}) {
        ws->RangeA1(r.range).Values(b);
        const Block fresh = ws->RangeA1(r.range).Values();
        ASSERT_EQ(b.rows(), r.rows) << r.range;
        ASSERT_EQ(b.cols(), r.cols) << r.range;
        for (int i = 1; i <= r.rows; ++i)
            for (int j = 1; j <= r.cols; ++j) {
                EXPECT_EQ(b(i, j), fresh(i, j)) << r.range << " " << i << "," << j;
                EXPECT_EQ(b.isDate(i, j), fresh.isDate(i, j)) << r.range << " " << i << "," << j;
            }
    }
    EXPECT_DOUBLE_EQ(b(1, 1).asNumber(), 1);
}

// A block written over rows that do not exist yet, rows with a look but no cells and rows
// with cells: every cell holds its element with the look it showed before, texts that share
// one storage (or one address at two lengths) stay themselves, and a formula written over is
// gone.
TEST_F(ModelTest, ABlockOverNewEmptyAndFilledRowsGivesEachCellItsValue) {
    ws->Columns(3).setNumberFormat(QStringLiteral("0.000"));     // C: a column look
    ws->Rows(5).setNumberFormat(QStringLiteral("0.0%"));         // row 5: a look, no cells
    ws->RangeA1("B6").setValue(QStringLiteral("=1+1"));
    ws->RangeA1("E6").setValue(CellValue::number(7));            // outside the block, kept
    const QString shared = QStringLiteral("凭证-共用");
    static const QChar raw[] = {u'a', u'b', u'c', u'd', u'e'};
    constexpr int kRows = 300;                                    // enough for shared pages
    Block b(kRows, 3);
    for (int r = 1; r <= kRows; ++r) {
        b(r, 1) = CellValue::text(r % 3 ? shared : QString::number(r));
        b(r, 2) = r % 7 == 0 ? CellValue() : CellValue::number(r * 1.5);
        b(r, 3) = CellValue::text(QString::fromRawData(raw, r % 2 ? 3 : 5));
    }
    b(8, 2) = CellValue::boolean(true);
    b(9, 2) = CellValue::error(ErrorCode::NA);
    b(6, 1) = CellValue::number(45356);
    b.setDate(6, 1, true);
    ws->RangeA1("A1").Resize(kRows, 3).setValues(b);
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= 3; ++c) {
            SCOPED_TRACE(QStringLiteral("R%1C%2").arg(r).arg(c).toStdString());
            const CellValue want = c == 3 ? CellValue::text(QString(raw, r % 2 ? 3 : 5)) : b(r, c);
            EXPECT_EQ(ws->Cells(r, c).Value2(), want);
        }
    EXPECT_FALSE(ws->RangeA1("B6").HasFormula());
    EXPECT_EQ(ws->RangeA1("E6").Value2(), CellValue::number(7));
    EXPECT_EQ(ws->RangeA1("C10").NumberFormat(), QStringLiteral("0.000"));
    EXPECT_EQ(ws->RangeA1("B5").NumberFormat(), QStringLiteral("0.0%"));
    EXPECT_EQ(ws->RangeA1("C5").NumberFormat(), QStringLiteral("0.0%"));
    EXPECT_TRUE(ws->RangeA1("A6").IsDate());
    EXPECT_TRUE(ws->RangeA1("B7").Value2().isEmpty());
    EXPECT_EQ(ws->UsedRange().Address(false, false), QStringLiteral("A1:E300"));
}

// A block over many rows that already hold cells puts its cells among theirs: each new cell
// shows the look it showed while empty (its row's, else its column's), cells outside the
// block and in it where the block is empty stay as they were, and an empty element makes no
// cell unless the write clears.
TEST_F(ModelTest, ABlockOverFilledRowsPutsItsCellsAmongTheirs) {
    constexpr int kRows = 300;                                    // enough for shared pages
    for (const Range::Empty empty : {Range::Empty::Leaves, Range::Empty::Clears}) {
        SCOPED_TRACE(empty == Range::Empty::Leaves ? "leaves" : "clears");
        ws->AllCells().ClearContents();
        ws->Columns(3).setNumberFormat(QStringLiteral("0.000"));
        ws->Rows(10).setNumberFormat(QStringLiteral("0.0%"));
        for (int r = 1; r <= kRows; ++r) {
            ws->Cells(r, 1).setValue(CellValue::number(r));
            if (r % 5 == 0) ws->Cells(r, 3).setValue(CellValue::number(-r));
            ws->Cells(r, 4).setValue(CellValue::text(QStringLiteral("行%1").arg(r)));
        }
        Block b(kRows, 2);
        for (int r = 1; r <= kRows; ++r) {
            if (r % 3) b(r, 1) = CellValue::number(r * 2.5);
            if (r % 4 == 0) b(r, 2) = CellValue::text(QStringLiteral("新%1").arg(r));
        }
        b(12, 1) = CellValue::number(45356);
        b.setDate(12, 1, true);
        ws->RangeA1("B1").Resize(kRows, 2).setValues(b, empty);
        for (int r = 1; r <= kRows; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(ws->Cells(r, 1).Value2(), CellValue::number(r));
            EXPECT_EQ(ws->Cells(r, 2).Value2(), b(r, 1));
            const CellValue wantC = !b(r, 2).isEmpty() ? b(r, 2)
                                    : r % 5 == 0 && empty == Range::Empty::Leaves ? CellValue::number(-r)
                                                                                   : CellValue();
            EXPECT_EQ(ws->Cells(r, 3).Value2(), wantC);
            EXPECT_EQ(ws->Cells(r, 4).Value2(), CellValue::text(QStringLiteral("行%1").arg(r)));
            if (empty == Range::Empty::Leaves) { EXPECT_EQ(ws->cells.cell(r, 2) != nullptr, !b(r, 1).isEmpty()); }
        }
        EXPECT_EQ(ws->RangeA1("C8").NumberFormat(), QStringLiteral("0.000"));
        EXPECT_EQ(ws->RangeA1("C20").NumberFormat(), QStringLiteral("0.000"));
        EXPECT_EQ(ws->RangeA1("B10").NumberFormat(), QStringLiteral("0.0%"));
        EXPECT_EQ(ws->RangeA1("C10").NumberFormat(), QStringLiteral("0.0%"));
        EXPECT_TRUE(ws->RangeA1("B12").IsDate());
        EXPECT_FALSE(ws->RangeA1("B11").IsDate());
    }
}

// A block's dates on rows without cells take the serial, and the look, that setDate gives each
// cell: under a date column's look and a General one, under a row's own date or number format,
// with a time of day, in a 1904 book, in short blocks and in long ones (shared pages).
TEST_F(ModelTest, ABlocksDatesGoInAsSetDatePutsThem) {
    for (const bool d1904 : {false, true}) {
        for (const int rows : {12, 300}) {
            SCOPED_TRACE(QStringLiteral("1904 %1, %2 rows").arg(d1904).arg(rows).toStdString());
            Workbook* book = app.Add();
            book->setDate1904(d1904);
            Worksheet* byBlock = book->Sheets(1);
            Worksheet* byCell = book->addSheet();
            for (Worksheet* s : {byBlock, byCell}) {
                s->Columns(1).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
                s->Rows(5).setNumberFormat(QStringLiteral("yyyy/m/d h:mm"));
                s->Rows(7).setNumberFormat(QStringLiteral("0.00"));
            }
            Block b(rows, 3);
            for (int r = 1; r <= rows; ++r) {
                const double day = 45000 + r + (r % 4 == 0 ? 0.75 : 0);
                for (int c : {1, 2}) {
                    if (r % 9 == 8 && c == 2) continue;   // an empty date cell
                    b(r, c) = CellValue::number(day);
                    b.setDate(r, c, true);
                }
                b(r, 3) = CellValue::number(r);
            }
            byBlock->Cells(1, 1).Resize(rows, 3).setValues(b);
            for (int r = 1; r <= rows; ++r) {
                for (int c : {1, 2})
                    if (!b(r, c).isEmpty()) byCell->Cells(r, c).setDate(b(r, c).asNumber());
                byCell->Cells(r, 3).setValue(b(r, 3));
            }
            for (int r = 1; r <= rows; ++r)
                for (int c = 1; c <= 3; ++c) {
                    const Cell* got = byBlock->cells.cell(r, c);
                    const Cell* want = byCell->cells.cell(r, c);
                    ASSERT_EQ(got != nullptr, want != nullptr) << r << "," << c;
                    if (!got) continue;
                    EXPECT_EQ(got->type, want->type) << r << "," << c;
                    EXPECT_EQ(got->num, want->num) << r << "," << c;
                    EXPECT_EQ(byBlock->Cells(r, c).NumberFormat(), byCell->Cells(r, c).NumberFormat()) << r << "," << c;
                    EXPECT_EQ(byBlock->Cells(r, c).IsDate(), b.isDate(r, c) || (r == 5 && c == 3)) << r << "," << c;
                }
            book->Close(false);
        }
    }
}

// No spreadsheet program opens a cell of more than 32,767 characters: such a text is refused
// naming its cell, by a single write, a typed write and a block (on new rows and on filled
// ones), and the cell keeps what it held; the longest text a cell holds goes in.
TEST_F(ModelTest, ATextLongerThanACellHoldsIsRefusedNamingTheCell) {
    const QString longest(32767, QLatin1Char('x')), tooLong(32768, QChar(u'摘'));
    ws->RangeA1("B2").setValue(CellValue::text(QStringLiteral("旧")));
    const auto refused = [&](const std::function<void()>& write, const char* cell) {
        try {
            write();
        } catch (const SheetError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(cell))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("32768"))) << e.message().toStdString();
            return;
        }
        ADD_FAILURE() << "written: " << cell;
    };
    refused([&] { ws->RangeA1("B2").setValue(CellValue::text(tooLong)); }, "B2");
    refused([&] { ws->RangeA1("B2").setValue(tooLong); }, "B2");
    EXPECT_EQ(ws->RangeA1("B2").Value2(), CellValue::text(QStringLiteral("旧")));
    for (int top : {2, 400}) {   // filled rows, then rows without cells (the one-pass path)
        SCOPED_TRACE(top);
        Block b(300, 2);
        for (int r = 1; r <= 300; ++r) b(r, 1) = CellValue::text(QStringLiteral("行%1").arg(r));
        b(3, 2) = CellValue::text(tooLong);
        if (top == 2) ws->Cells(top + 2, 5).setValue(CellValue::number(1));
        refused([&] { ws->Cells(top, 4).Resize(300, 2).setValues(b); },
                QStringLiteral("E%1").arg(top + 2).toUtf8().constData());
        EXPECT_EQ(ws->Cells(top + 2, 5).Value2(), top == 2 ? CellValue::number(1) : CellValue());
    }
    EXPECT_EQ(ws->RangeA1("B2").Value2(), CellValue::text(QStringLiteral("旧")));
    ws->RangeA1("C1").setValue(CellValue::text(longest));
    EXPECT_EQ(ws->RangeA1("C1").Value2().asText().size(), 32767);
}

// A long block's new texts are numbered in the order of its cells, row by row, as the string
// table is saved; a text shared by many cells is one entry. A text refused far down leaves
// the rows above it written and none from its row on.
TEST_F(ModelTest, ALongBlockNumbersItsTextsInCellOrder) {
    const int rows = 1500;
    const QString shared = QStringLiteral("科目");
    Block b(rows, 3);
    for (int r = 1; r <= rows; ++r) {
        b(r, 1) = CellValue::text(QStringLiteral("日%1").arg(r / 4));        // equal texts, apart
        b(r, 2) = CellValue::text(QStringLiteral("额%1").arg(rows - r));
        b(r, 3) = CellValue::text(shared);
    }
    const std::uint32_t base = wb->intern(u"前") + 1;
    ws->Cells(700, 2).setValue(CellValue::number(1));   // a row with a cell amid new ones
    ws->Cells(1, 1).Resize(rows, 3).setValues(b);
    std::uint32_t next = base;
    QSet<QString> seen;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 3; ++c) {
            const Cell* cell = ws->cells.cell(r, c);
            ASSERT_TRUE(cell && cell->type == CellType::String) << r << "," << c;
            ASSERT_EQ(wb->stringView(cell->str), b(r, c).asText()) << r << "," << c;
            if (seen.contains(b(r, c).asText())) continue;
            seen.insert(b(r, c).asText());
            ASSERT_EQ(cell->str, next++) << r << "," << c;
        }
    // the same texts on a sheet without cells take the same entries, and add none
    Worksheet* fresh = wb->addSheet();
    fresh->Cells(1, 1).Resize(rows, 3).setValues(b);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 3; ++c) ASSERT_EQ(fresh->cells.cell(r, c)->str, ws->cells.cell(r, c)->str) << r << "," << c;
    EXPECT_EQ(wb->intern(u"后"), next);
    Worksheet* refused = wb->addSheet();
    b(1100, 2) = CellValue::text(QString(32768, QLatin1Char('x')));
    EXPECT_THROW(refused->Cells(1, 1).Resize(rows, 3).setValues(b), SheetError);
    EXPECT_EQ(refused->Cells(1099, 3).Value2(), CellValue::text(shared));
    for (int r : {1100, 1101, rows}) EXPECT_TRUE(refused->Cells(r, 1).Value2().isEmpty()) << r;
}

TEST_F(ModelTest, BlockAsDisplayed) {
    struct { double stored; const char* format; double shown; } cases[] = {
        {100.004, "#,##0.00_ ", 100},
        {100.005, "#,##0.00_ ", 100.01},                     // half away from zero
        {-2.675, "#,##0.00_ ", -2.68},
        {1.23456, "_ * #,##0.0000_ ;_ * -#,##0.0000_ ;_ * \"-\"??_ ;_ @_ ", 1.2346},
        {-1.23456, "_ * #,##0.0000_ ;_ * -#,##0.0000_ ;_ * \"-\"??_ ;_ @_ ", -1.2346},
        {0.123456, "0.00%", 0.1235},                          // percent: two more places
        {0.5, "0%", 0.5},
        {7.6, "0", 8},
        {-7.25, "0.0;[Red](0.0)", -7.3},                      // the negative section's places
        {1234.5678, "General", 1234.5678},
        {1234.5678, "0.00E+00", 1234.5678},                   // scientific: as stored
        {1.3, "# ?/?", 1.3},                                  // fraction: as stored
    };
    int r = 1;
    for (const auto& c : cases) {
        ws->Cells(r, 1).setValue(c.stored);
        ws->Cells(r, 1).setNumberFormat(QString::fromUtf8(c.format));
        ++r;
    }
    ws->Cells(r, 1).setNumberFormat(QStringLiteral("0.00"));
    ws->Cells(r, 1).setValue(CellValue::text("1.23456"));     // text stays text
    ws->Cells(r + 1, 1).setDate(45356.4375);                   // a date-time stays whole
    ws->Cells(r + 2, 1).setFormula(QStringLiteral("=1/3"));    // a formula's result is shown too
    ws->Cells(r + 2, 1).setNumberFormat(QStringLiteral("0.00"));
    const Block b = Range(ws, Area{1, 1, r + 3, 1}).ValuesAsDisplayed();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].format);
        EXPECT_DOUBLE_EQ(b(i + 1, 1).asNumber(), cases[i].shown);
        EXPECT_DOUBLE_EQ(ws->Cells(i + 1, 1).Value2().asNumber(), cases[i].stored);   // stored as it was
    }
    EXPECT_EQ(b(r, 1), CellValue::text("1.23456"));
    EXPECT_TRUE(b.isDate(r + 1, 1));
    EXPECT_DOUBLE_EQ(b(r + 1, 1).asNumber(), 45356.4375);
    EXPECT_DOUBLE_EQ(b(r + 2, 1).asNumber(), 0.33);
    EXPECT_TRUE(b(r + 3, 1).isEmpty());
    EXPECT_FALSE(wb->PrecisionAsDisplayed());
}

TEST_F(ModelTest, NavigationAndAddress) {
    EXPECT_EQ(ws->RangeA1("A1:J20").Address(), QStringLiteral("$A$1:$J$20"));
    EXPECT_EQ(ws->Cells(3, 2).Offset(1, 1).Resize(2, 3).Address(), QStringLiteral("$C$4:$E$5"));
    EXPECT_EQ(ws->RangeA1("C4").EntireRow().Address(), QStringLiteral("$4:$4"));
    EXPECT_EQ(ws->RangeA1("C4").EntireColumn().Address(), QStringLiteral("$C:$C"));
    EXPECT_THROW(ws->Cells(1, 1).Offset(-1, 0), SheetError);
    for (int r = 1; r <= 5; ++r) ws->Cells(r, 1).setValue(double(r));
    ws->Cells(9, 1).setValue(9.0);
    EXPECT_EQ(ws->Cells(kMaxRows, 1).End(xlUp).Row(), 9);
    EXPECT_EQ(ws->Cells(1, 1).End(xlDown).Row(), 5);
    EXPECT_EQ(ws->Cells(5, 1).End(xlDown).Row(), 9);
    EXPECT_EQ(ws->Cells(9, 1).End(xlDown).Row(), kMaxRows);
    EXPECT_EQ(ws->Cells(kMaxRows, 2).End(xlUp).Row(), 1);
    EXPECT_EQ(ws->Cells(1, 1).End(xlToRight).Column(), kMaxCols);
}

TEST_F(ModelTest, FindLastCellIgnoresFormattedEmptyRows) {
    ws->Cells(1, 1).setValue(CellValue::text("标题"));
    ws->Cells(7, 3).setValue(5.0);
    ws->RangeA1("A20:E20").Interior().setColor(0x00FFFF);
    ws->RangeA1("A25").setNumberFormat("0.00");
    const auto last = ws->AllCells().Find("*", ws->Cells(1, 1), xlValues, xlPart, xlByRows, xlPrevious);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->Row(), 7);
    EXPECT_EQ(ws->UsedRange().Address(), QStringLiteral("$A$1:$E$25"));
    const auto lastCol = ws->AllCells().Find("*", ws->Cells(1, 1), xlValues, xlPart, xlByColumns, xlPrevious);
    ASSERT_TRUE(lastCol.has_value());
    EXPECT_EQ(lastCol->Column(), 3);
}

TEST_F(ModelTest, FindOptions) {
    ws->RangeA1("A1").setValue(CellValue::text("Apple pie"));
    ws->RangeA1("B2").setValue(CellValue::text("apple"));
    ws->RangeA1("C3").setValue(QStringLiteral("=A1"));
    auto r = ws->AllCells().Find("apple", std::nullopt, xlValues, xlWhole);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Address(), QStringLiteral("$B$2"));
    r = ws->AllCells().Find("apple", std::nullopt, xlValues, xlPart, xlByRows, xlNext, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Address(), QStringLiteral("$B$2"));
    r = ws->AllCells().Find("app*", std::nullopt, xlValues, xlWhole);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Address(), QStringLiteral("$A$1"));
    r = ws->AllCells().Find("=A1", std::nullopt, xlFormulas, xlWhole);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Address(), QStringLiteral("$C$3"));
    EXPECT_FALSE(ws->AllCells().Find("pear"));
    // C3 shows the value of A1 once calculated, so it is the next hit after B2
    r = ws->AllCells().Find("apple", ws->RangeA1("B2"), xlValues, xlPart);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Address(), QStringLiteral("$C$3"));
    // wrap-around: the search after the last hit starts again at the top
    r = ws->AllCells().Find("apple", ws->RangeA1("C3"), xlValues, xlPart);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Address(), QStringLiteral("$A$1"));
}

TEST_F(ModelTest, CopyNamingActivationAndPlacement) {
    Worksheet* tpl = wb->addSheet(QStringLiteral("科目余额表模板"));
    Worksheet* other = wb->addSheet(QStringLiteral("凭证表"));
    tpl->Cells(1, 1).setValue(CellValue::text("余额"));
    tpl->setVisible(xlSheetHidden);
    other->Activate();
    tpl->setVisible(xlSheetVisible);
    Worksheet* c1 = tpl->Copy(nullptr, wb->ActiveSheet());
    EXPECT_EQ(c1->Name(), QStringLiteral("科目余额表模板 (2)"));
    EXPECT_EQ(wb->ActiveSheet(), c1);
    EXPECT_EQ(c1->Index(), other->Index() + 1);
    EXPECT_EQ(c1->Cells(1, 1).Value(), CellValue::text("余额"));
    Worksheet* c2 = tpl->Copy(nullptr, wb->ActiveSheet());
    EXPECT_EQ(c2->Name(), QStringLiteral("科目余额表模板 (3)"));
    Worksheet* c3 = c1->Copy();
    EXPECT_EQ(c3->Name(), QStringLiteral("科目余额表模板 (4)"));
    c1->setName(QStringLiteral("科目余额表"));
    tpl->setVisible(xlSheetHidden);
    EXPECT_EQ(tpl->Visible(), xlSheetHidden);
    // a long name still yields a copy name within 31 characters
    Worksheet* longOne = wb->addSheet(QString(31, QChar(u'长')));
    EXPECT_LE(longOne->Copy()->Name().size(), 31);
}

TEST_F(ModelTest, CopyIntoAnotherWorkbookKeepsFormats) {
    ws->RangeA1("A1").setValue(12.5);
    ws->RangeA1("A1").setNumberFormat("#,##0.00_ ");
    ws->RangeA1("A1").Font().setBold(true);
    Workbook* other = app.Add();
    Worksheet* c = ws->CopyTo(other);
    EXPECT_EQ(c->Parent(), other);
    EXPECT_EQ(c->Name(), QStringLiteral("Sheet1 (2)"));
    EXPECT_EQ(c->RangeA1("A1").Text(), QStringLiteral("12.50 "));
    EXPECT_TRUE(c->RangeA1("A1").Font().Bold());
}

TEST_F(ModelTest, RenameRules) {
    wb->addSheet(QStringLiteral("凭证表"));
    const QString bad[] = {QStringLiteral("凭证表"), QStringLiteral("凭证表").toUpper(), QString(32, 'a'),
                           "a[b", "a]b", "a:b", "a*b", "a?b", "a/b", "a\\b", "", "'ab"};
    for (const QString& name : bad) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(ws->setName(name), SheetError);
    }
    EXPECT_EQ(ws->Name(), QStringLiteral("Sheet1"));
    ws->setName(QString(31, 'a'));
    EXPECT_EQ(ws->Name().size(), 31);
}

TEST_F(ModelTest, VisibilityStates) {
    Worksheet* b = wb->addSheet(QStringLiteral("b"));
    b->setVisible(xlSheetVeryHidden);
    EXPECT_EQ(b->Visible(), xlSheetVeryHidden);
    EXPECT_THROW(ws->setVisible(xlSheetHidden), SheetError);   // the last visible sheet
    EXPECT_THROW(b->Activate(), SheetError);
    b->setVisible(true);
    b->Activate();
    ws->setVisible(false);
    EXPECT_EQ(ws->Visible(), xlSheetHidden);
    EXPECT_EQ(wb->ActiveSheet(), b);
    // hiding the active sheet activates the next visible one, else the one before it
    Worksheet* c = wb->addSheet(QStringLiteral("c"));
    Worksheet* d = wb->addSheet(QStringLiteral("d"));
    ws->setVisible(true);
    b->Activate();
    b->setVisible(false);
    EXPECT_EQ(wb->ActiveSheet(), c);
    d->Activate();
    d->setVisible(false);
    EXPECT_EQ(wb->ActiveSheet(), c);
}

// Which sheet is active once a sheet goes, said before it goes (a staged report needs it to
// place its copy) and then done by the deletion itself: the active sheet stays active; a
// deleted active sheet hands over to the visible sheet at its place or before it, else to the
// first visible one; the last visible sheet cannot go.
TEST_F(ModelTest, TheActiveSheetAfterADeletionIsKnownBeforehand) {
    struct Case {
        const char* name;
        const char* hidden;     // letters of the hidden sheets of a b c d
        char active, deleted;
        char after;             // '-' when the sheet cannot go
    };
    const Case cases[] = {
        {"another sheet goes", "", 'b', 'c', 'b'},
        {"the active one, a sheet takes its place", "", 'b', 'b', 'c'},
        {"the last one active", "", 'd', 'd', 'c'},
        {"a hidden one at its place: the one before it", "c", 'b', 'b', 'a'},
        {"none at its place or before it: the first visible one", "ac", 'b', 'b', 'd'},
        {"the last visible sheet stays", "acd", 'b', 'b', '-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application app2;
        Workbook* book = app2.Add();
        book->Sheets(1)->setName(QStringLiteral("a"));
        for (const char* n : {"b", "c", "d"}) book->addSheet(QString::fromLatin1(n));
        auto sheet = [&](char n) { return book->findSheet(QString(QChar(n))); };
        sheet(c.active)->Activate();
        for (const char* h = c.hidden; *h; ++h) sheet(*h)->setVisible(xlSheetHidden);
        Worksheet* gone = sheet(c.deleted);
        if (c.after == '-') {
            EXPECT_FALSE(book->canDeleteSheet(gone));
            EXPECT_THROW(gone->Delete(), SheetError);
            continue;
        }
        EXPECT_TRUE(book->canDeleteSheet(gone));
        Worksheet* predicted = book->activeSheetAfterDeleting(gone);
        EXPECT_EQ(predicted, sheet(c.after));
        gone->Delete();
        EXPECT_EQ(book->ActiveSheet(), predicted);
    }
}

TEST_F(ModelTest, ProtectionRefusesLockedCells) {
    ws->RangeA1("B2:B5").setLocked(false);
    ws->Protect(QStringLiteral("plivorad"), {{QStringLiteral("AllowFormattingColumns"), true}});
    EXPECT_TRUE(ws->ProtectContents());
    EXPECT_THROW(ws->RangeA1("A1").setValue(1.0), SheetError);
    EXPECT_THROW(ws->RangeA1("A1:B2").ClearContents(), SheetError);
    EXPECT_THROW(ws->RangeA1("A1").Font().setBold(true), SheetError);
    EXPECT_NO_THROW(ws->RangeA1("B3").setValue(3.0));
    EXPECT_NO_THROW(ws->Columns(2).setColumnWidth(20));
    EXPECT_THROW(ws->Rows(2).setRowHeight(30), SheetError);
    EXPECT_THROW(ws->Unprotect(QStringLiteral("1234")), SheetError);
    EXPECT_TRUE(ws->ProtectContents());
    ws->Unprotect(QStringLiteral("plivorad"));
    EXPECT_FALSE(ws->ProtectContents());
    EXPECT_NO_THROW(ws->RangeA1("A1").setValue(1.0));
    EXPECT_EQ(legacyPasswordHash(QStringLiteral("plivorad")).size(), 4);
    EXPECT_NE(legacyPasswordHash(QStringLiteral("1234")), legacyPasswordHash(QStringLiteral("1235")));
}

// Every cell unlocked, then whole rows locked, as a protection up to a row sets it: the
// formats go to columns and rows (no cell is made across the sheet's width), each cell shows
// its column's number format, and a second run over fewer rows unlocks the rows in between.
TEST_F(ModelTest, LockedFlagsByColumnsAndRows) {
    ws->Columns(1).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    ws->Columns(6).setNumberFormat(QStringLiteral("#,##0.00"));
    ws->Rows(9).Font().setBold(true);                      // a formatted row before
    for (int r = 1; r <= 12; ++r) ws->Cells(r, 2).setValue(double(r));
    for (const int end : {10, 4}) {
        SCOPED_TRACE(end);
        ws->AllCells().setLocked(false);
        ws->RowsRange(1, end).setLocked(true);
        struct { int r, c; } cells[] = {{1, 1}, {3, 2}, {4, 6}, {5, 1}, {9, 3}, {10, 100}, {11, 1}, {12, 2}, {5000, 16384}};
        for (const auto& c : cells) EXPECT_EQ(ws->Cells(c.r, c.c).Locked(), c.r <= end) << c.r << "," << c.c;
        EXPECT_EQ(ws->Cells(3, 1).NumberFormat(), QStringLiteral("yyyy-mm-dd"));
        EXPECT_EQ(ws->Cells(3, 6).NumberFormat(), QStringLiteral("#,##0.00"));
        EXPECT_EQ(ws->Cells(11, 6).NumberFormat(), QStringLiteral("#,##0.00"));
        EXPECT_TRUE(ws->Cells(9, 3).Font().Bold());
        for (int r = 1; r <= 12; ++r) EXPECT_LE(ws->cells.row(r)->cells.size(), 3u) << r;
    }
    zt::test::ScratchDir dir;
    wb->SaveAs(dir.file("locked.xlsx"));
    Application other;
    Worksheet* back = other.Open(dir.file("locked.xlsx"))->Sheets(1);
    EXPECT_TRUE(back->Cells(4, 3).Locked());
    EXPECT_FALSE(back->Cells(5, 3).Locked());
    EXPECT_FALSE(back->Cells(10, 2).Locked());
    EXPECT_EQ(back->Cells(3, 6).NumberFormat(), QStringLiteral("#,##0.00"));
}

TEST_F(ModelTest, NamesWithR1C1AndAfterCopy) {
    Worksheet* km = wb->addSheet(QStringLiteral("科目设置表"));
    km->addName(QStringLiteral("kemushezhibiao"), QStringLiteral("=科目设置表!R2C1:R5000C15"), true);
    const DefinedName* n = wb->findName(QStringLiteral("kemushezhibiao"), km);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->refersTo, QStringLiteral("科目设置表!$A$2:$O$5000"));
    EXPECT_EQ(km->RangeA1(QStringLiteral("kemushezhibiao")).Address(), QStringLiteral("$A$2:$O$5000"));
    Worksheet* copy = km->Copy();
    const DefinedName* cn = wb->findName(QStringLiteral("kemushezhibiao"), copy);
    ASSERT_TRUE(cn);
    EXPECT_EQ(cn->scope, copy);
    EXPECT_EQ(cn->refersTo, QStringLiteral("'科目设置表 (2)'!$A$2:$O$5000"));
    km->setName(QStringLiteral("科目表"));
    EXPECT_EQ(wb->findName(QStringLiteral("kemushezhibiao"), km)->refersTo, QStringLiteral("科目表!$A$2:$O$5000"));
    wb->addName(QStringLiteral("g"), QStringLiteral("=科目表!$A$1"));
    km->Delete();
    EXPECT_EQ(wb->findName(QStringLiteral("g"))->refersTo, QStringLiteral("#REF!$A$1"));
}

// A format proxy kept in a variable outlives the temporary range it came from.
TEST_F(ModelTest, FormatProxiesOutliveTheirRange) {
    Interior in = ws->RangeOf(ws->Cells(2, 1), ws->Cells(2, 3)).Interior();
    Font f = ws->RangeA1("B5:C5").Font();
    Border b = ws->RangeA1("A7:B7").Borders(xlEdgeTop);
    ws->RangeA1("Z100").setValue(1.0);           // the stack slot of the temporaries gets reused
    in.setThemeColor(9);
    in.setTintAndShade(0.5);
    f.setBold(true);
    b.setLineStyle(xlContinuous);
    EXPECT_EQ(ws->RangeA1("C2").Interior().ThemeColor(), 9);
    EXPECT_DOUBLE_EQ(ws->RangeA1("A2").Interior().TintAndShade(), 0.5);
    EXPECT_EQ(ws->RangeA1("D2").Interior().ThemeColor(), 0);
    EXPECT_TRUE(ws->RangeA1("C5").Font().Bold());
    EXPECT_EQ(ws->RangeA1("B7").Borders(xlEdgeTop).LineStyle(), xlContinuous);
    EXPECT_EQ(in.ThemeColor(), 9);
}

TEST_F(ModelTest, FormatsThroughProxies) {
    Range r = ws->RangeA1("B2:D4");
    r.Interior().setColor(0x0000FF);                  // red as BGR
    EXPECT_EQ(ws->RangeA1("C3").Interior().Color(), 0x0000FF);
    EXPECT_EQ(ws->RangeA1("C3").Interior().ColorIndex(), 3);
    r.Interior().setThemeColor(5);
    r.Interior().setTintAndShade(0.4);
    EXPECT_EQ(ws->RangeA1("B2").Interior().ThemeColor(), 5);
    EXPECT_DOUBLE_EQ(ws->RangeA1("B2").Interior().TintAndShade(), 0.4);
    r.Interior().setColorIndex(xlColorIndexNone);
    EXPECT_EQ(ws->RangeA1("B2").Interior().ColorIndex(), xlColorIndexNone);
    r.Borders(xlEdgeBottom).setLineStyle(xlContinuous);
    r.Borders(xlEdgeBottom).setWeight(xlMedium);
    EXPECT_EQ(ws->RangeA1("C4").Borders(xlEdgeBottom).Weight(), xlMedium);
    EXPECT_EQ(ws->RangeA1("C3").Borders(xlEdgeBottom).LineStyle(), xlLineStyleNone);
    r.Borders(xlInsideHorizontal).setLineStyle(xlContinuous);
    EXPECT_EQ(ws->RangeA1("C3").Borders(xlEdgeBottom).LineStyle(), xlContinuous);
    EXPECT_EQ(ws->RangeA1("C4").Borders(xlEdgeBottom).Weight(), xlMedium);
    r.Font().setName(QStringLiteral("宋体"));
    r.Font().setSize(9);
    r.Font().setColor(0xFF0000);
    EXPECT_EQ(ws->RangeA1("D4").Font().Name(), QStringLiteral("宋体"));
    EXPECT_EQ(ws->RangeA1("D4").Font().Color(), 0xFF0000);
    r.setHorizontalAlignment(xlHAlignCenter);
    r.setWrapText(true);
    r.InsertIndent(2);
    EXPECT_EQ(ws->RangeA1("B2").HorizontalAlignment(), xlHAlignCenter);
    EXPECT_EQ(ws->RangeA1("B2").IndentLevel(), 2);
    EXPECT_TRUE(ws->RangeA1("B2").WrapText());
    ws->RangeA1("J:K").setStyle(QStringLiteral("Comma"));
    EXPECT_EQ(ws->RangeA1("J5").NumberFormat(), QStringLiteral("_ * #,##0.00_ ;_ * -#,##0.00_ ;_ * \"-\"??_ ;_ @_ "));
    // the number style changes the number format alone
    ws->RangeA1("M3").Borders(xlEdgeBottom).setLineStyle(xlContinuous);
    ws->RangeA1("M3").Font().setBold(true);
    ws->RangeA1("M3").setStyle(QStringLiteral("Comma"));
    EXPECT_EQ(ws->RangeA1("M3").Borders(xlEdgeBottom).LineStyle(), xlContinuous);
    EXPECT_TRUE(ws->RangeA1("M3").Font().Bold());
    EXPECT_EQ(ws->RangeA1("M3").NumberFormat(), ws->RangeA1("J5").NumberFormat());
    ws->RangeA1("A1:C1").Merge();
    EXPECT_TRUE(ws->RangeA1("B1").MergeCells());
    EXPECT_EQ(ws->RangeA1("B1").MergeArea().Address(), QStringLiteral("$A$1:$C$1"));
    ws->RangeA1("A1:C1").UnMerge();
    EXPECT_FALSE(ws->RangeA1("B1").MergeCells());
    ws->Columns(3).setColumnWidth(0);
    EXPECT_DOUBLE_EQ(ws->RangeA1("C1").ColumnWidth(), 0);
    EXPECT_TRUE(ws->Columns(3).Hidden());
}

TEST_F(ModelTest, ClearKindsAndUsedRange) {
    ws->RangeA1("A1:C3").setValue(1.0);
    ws->RangeA1("A1:C3").setNumberFormat("0.00");
    ws->RangeA1("A1:C3").ClearContents();
    EXPECT_EQ(ws->RangeA1("B2").NumberFormat(), QStringLiteral("0.00"));
    EXPECT_EQ(ws->UsedRange().Address(), QStringLiteral("$A$1:$C$3"));
    ws->RangeA1("A1:C3").Clear();
    EXPECT_EQ(ws->UsedRange().Address(), QStringLiteral("$A$1"));
}

// usedRowCount is UsedRange's row count found from the last row up: rows kept by a format, a
// height or hiding count as UsedRange counts them, a row with only a default look does not.
TEST_F(ModelTest, UsedRowCountIsTheUsedRangesRowCount) {
    struct Case {
        const char* name;
        std::function<void(Worksheet&)> make;
        int rows;
    };
    const std::vector<Case> cases = {
        {"empty", [](Worksheet&) {}, 1},
        {"a value far down", [](Worksheet& w) { w.Cells(70000, 2).setValue(1.0); }, 70000},
        {"a formatted row below the values", [](Worksheet& w) { w.Cells(5, 1).setValue(1.0); w.Rows(900).setNumberFormat("0.00"); }, 900},
        {"a taller row", [](Worksheet& w) { w.Cells(5, 1).setValue(1.0); w.Rows(600).setRowHeight(30); }, 600},
        {"a hidden row", [](Worksheet& w) { w.Cells(5, 1).setValue(1.0); w.Rows(700).setHidden(true); }, 700},
        {"values cleared below", [](Worksheet& w) { w.Cells(5, 1).setValue(1.0); w.Cells(800, 1).setValue(2.0); w.Cells(800, 1).Clear(); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Worksheet* w = wb->addSheet();
        c.make(*w);
        EXPECT_EQ(w->usedRowCount(), w->UsedRange().RowsCount());
        EXPECT_EQ(w->usedRowCount(), c.rows);
    }
}

TEST_F(ModelTest, SheetsDeleteMoveAndRun) {
    Worksheet* a = wb->addSheet(QStringLiteral("a"));
    Worksheet* b = wb->addSheet(QStringLiteral("b"));
    b->Cells(1, 1).setValue(7.0);
    EXPECT_THROW(wb->MoveSheets({ws, a, b}), SheetError);   // nothing would be left
    EXPECT_EQ(wb->SheetCount(), 3);
    Workbook* moved = wb->MoveSheets({a, b});
    EXPECT_EQ(wb->SheetCount(), 1);
    ASSERT_EQ(moved->SheetCount(), 2);
    EXPECT_EQ(moved->Sheets(1)->Name(), QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(moved->Sheets(QStringLiteral("b"))->Cells(1, 1).Value().asNumber(), 7);
    EXPECT_EQ(app.ActiveWorkbook(), moved);
    EXPECT_THROW(ws->Delete(), SheetError);                  // the last visible sheet
    int calls = 0;
    app.registerProcedure(QStringLiteral("fensexiufu"), [&](Application&, const std::vector<CellValue>&) { ++calls; return CellValue(); });
    app.Run(QStringLiteral("'账套.xlsm'!fensexiufu"));
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(app.Run(QStringLiteral("shengji")), SheetError);
    app.setCaption(QStringLiteral("WPS 表格 - 账套"));
    EXPECT_FALSE(app.Caption().contains(QStringLiteral("WPS")));
    EXPECT_EQ(app.Version(), QStringLiteral("16.0"));
}

} // namespace
