// The copied columns of a report: values and dates read back by row, and changes stay in the
// reader (and out of a copy taken before them).

#include "platform/sheet/model.h"
#include "sheetlayout/readers/sheets.h"

#include <gtest/gtest.h>

using sheet::CellValue;

TEST(SheetColumns, ColumnsWithFewValuesReadAndChangeAsWholeOnes) {
    sheet::Application app;
    sheet::Worksheet* ws = app.Add()->Sheets(1);
    for (int r = 1; r <= 16; ++r) ws->Cells(r, 1).setValue(double(r));   // held whole
    ws->Cells(5, 1).setDate(45300);
    ws->Cells(5, 2).setValue(CellValue::text(QString()));     // an empty text is a value
    ws->Cells(5, 3).setNumberFormat(QStringLiteral("0.00"));   // a format only
    ws->Cells(16, 4).setValue(7.0);                            // one value far down
    ws->Cells(3, 7).setDate(45301);
    const readers::SheetColumns cols(*ws, {1, 2, 3, 4, 6, 7});
    ASSERT_EQ(cols.rows(), 16);
    struct { int column; int row; CellValue value; bool date; } const cases[] = {
        {1, 5, CellValue::number(45300), true}, {1, 6, CellValue::number(6), false},
        {2, 5, CellValue::text(QString()), false}, {2, 6, {}, false},
        {3, 5, {}, false}, {3, 16, {}, false},
        {4, 16, CellValue::number(7), false}, {4, 1, {}, false}, {4, 15, {}, false},
        {6, 2, {}, false},
        {7, 3, CellValue::number(45301), true}, {7, 4, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column * 100 + c.row);
        EXPECT_TRUE(cols.has(c.column));
        EXPECT_EQ(cols.at(c.row, c.column), c.value);
        EXPECT_EQ(cols.isDate(c.row, c.column), c.date);
    }
    EXPECT_FALSE(cols.has(5));
    EXPECT_TRUE(cols.at(17, 4).isEmpty());

    // values set into a column read back in their rows; the copy read first keeps its own
    readers::SheetColumns changed = cols;
    for (int r : {9, 2, 12}) EXPECT_TRUE(changed.set(r, 6, CellValue::number(r)));
    EXPECT_TRUE(changed.set(16, 4, CellValue::number(8)));
    EXPECT_TRUE(changed.set(3, 7, CellValue::number(1)));
    EXPECT_TRUE(changed.set(1, 1, CellValue::number(0)));
    for (int r = 1; r <= 16; ++r)
        EXPECT_EQ(changed.at(r, 6), r == 2 || r == 9 || r == 12 ? CellValue::number(r) : CellValue()) << r;
    EXPECT_EQ(changed.at(16, 4), CellValue::number(8));
    EXPECT_EQ(changed.at(3, 7), CellValue::number(1));
    EXPECT_TRUE(changed.isDate(3, 7));      // as a block keeps the flag of a changed cell
    EXPECT_EQ(changed.at(1, 1), CellValue::number(0));
    EXPECT_TRUE(cols.at(9, 6).isEmpty());
    EXPECT_FALSE(changed.set(17, 6, CellValue::number(1)));
    EXPECT_FALSE(changed.set(1, 5, CellValue::number(1)));
}
