// The column reader every report reads its sheets through: read in place or copied, it must
// give the same values and date flags, and its working copy must never reach the sheet.

#include "book.h"

#include "app/core/appstate.h"
#include "sheetlayout/layout.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "sheetlayout/readers/sheets.h"

#include <gtest/gtest.h>

using namespace zt::test;
using namespace readers;
using sheet::CellValue;

namespace {

class SheetColumnsTest : public BalanceTest {};

QString shown(const CellValue& v, bool date) {
    switch (v.type()) {
    case CellValue::Type::Empty: return QStringLiteral("empty");
    case CellValue::Type::Number: return QStringLiteral("%1%2").arg(date ? QStringLiteral("date ") : QString()).arg(v.asNumber(), 0, 'g', 15);
    case CellValue::Type::Text: return QStringLiteral("text '%1'").arg(v.asText());
    case CellValue::Type::Boolean: return QStringLiteral("bool %1").arg(v.asBoolean());
    case CellValue::Type::Error: return QStringLiteral("error %1").arg(int(v.asError()));
    }
    return QString();
}

} // namespace

TEST_F(SheetColumnsTest, InPlaceReadsWhatTheCopyReads) {
    Book b;
    b.voucher(2024, 2, 29, "1001", 12.5, 0).voucher(2023, 12, 31, "100201", 0, 3);   // rows 3, 4
    sheet::Worksheet& ws = b.sheet(layout::kVoucherSheet);
    ws.Cells(3, 5).setValue(txt(QStringLiteral("摘要")));
    ws.Cells(4, 5).setValue(txt(QString()));
    ws.Cells(5, 6).setValue(CellValue::boolean(true));
    ws.Cells(5, 7).setValue(CellValue::error(sheet::ErrorCode::Div0));
    ws.Cells(6, 4).setValue(txt(QStringLiteral("0102")));     // a text code keeps its zero
    ws.Cells(6, 6).setFormula(QStringLiteral("=F3*2"));     // a formula reads as its value
    ws.Cells(6, 9).setValue(9.0);                          // a column not asked for
    const std::vector<int> columns = {1, 2, 4, 5, 6, 7};
    const SheetColumns copied(ws, columns, SheetColumns::Reading::Copied);
    const SheetColumns inPlace(ws, columns, SheetColumns::Reading::InPlace);
    ASSERT_EQ(inPlace.rows(), copied.rows());
    ASSERT_EQ(inPlace.rows(), 6);
    // the sheet's own rows and columns, one past them, and none before them
    for (int r = 0; r <= inPlace.rows() + 1; ++r)
        for (int c = 0; c <= 10; ++c) {
            bool copiedDate = true, inPlaceDate = true;
            const CellValue want = copied.at(r, c, &copiedDate), got = inPlace.at(r, c, &inPlaceDate);
            EXPECT_EQ(shown(got, inPlaceDate), shown(want, copiedDate)) << r << "," << c;
            EXPECT_EQ(inPlace.isDate(r, c), copied.isDate(r, c)) << r << "," << c;
            EXPECT_EQ(inPlace.has(c), copied.has(c)) << c;
        }
    bool date = false;
    const CellValue first = inPlace.at(3, 1, &date);
    EXPECT_EQ(shown(first, date), shown(CellValue::number(vb::DateSerial(2024, 2, 29)), true));
    EXPECT_EQ(shown(inPlace.at(6, 4), false), QStringLiteral("text '0102'"));
    EXPECT_EQ(shown(inPlace.at(6, 6), false), QStringLiteral("25"));
    EXPECT_EQ(shown(inPlace.at(6, 9), false), QStringLiteral("empty"));
}

// set() rewrites the reader's working copy of a column; the sheet, the other columns and a
// reader copied before keep what they read.
TEST_F(SheetColumnsTest, SetChangesTheWorkingCopyOnly) {
    for (const SheetColumns::Reading reading : {SheetColumns::Reading::Copied, SheetColumns::Reading::InPlace}) {
        resetAll();
        Book b;
        b.voucher(2024, 1, 2, "1001", 10, 0).voucher(2024, 1, 3, "1002", 0, 10);   // rows 3, 4
        sheet::Worksheet& ws = b.sheet(layout::kVoucherSheet);
        SheetColumns work(ws, {1, 6, 7}, reading);
        const SheetColumns before = work;
        EXPECT_TRUE(work.set(3, 6, txt(QStringLiteral(" 10"))));
        EXPECT_TRUE(work.set(4, 1, txt(QStringLiteral("x"))));
        EXPECT_FALSE(work.set(3, 5, txt(QStringLiteral("not asked for"))));
        EXPECT_FALSE(work.set(work.rows() + 1, 6, num(1)));
        EXPECT_EQ(work.at(3, 6).asText(), QStringLiteral(" 10"));
        EXPECT_EQ(work.at(4, 1).asText(), QStringLiteral("x"));
        EXPECT_TRUE(work.isDate(3, 1));          // the rest of a changed column as read
        EXPECT_EQ(work.at(4, 7).asNumber(), 10);
        EXPECT_EQ(before.at(3, 6).asNumber(), 10);
        EXPECT_TRUE(before.isDate(4, 1));
        EXPECT_EQ(ws.Cells(3, 6).Value().asNumber(), 10);
        EXPECT_TRUE(ws.Cells(3, 5).Value().isEmpty());
        EXPECT_EQ(ws.Cells(4, 1).Value().asNumber(), vb::DateSerial(2024, 1, 3));
    }
}

// Copied, the columns are what the sheet held at reading; in place, what it holds now.
TEST_F(SheetColumnsTest, ACopyIsASnapshotAndInPlaceFollowsTheSheet) {
    Book b;
    b.voucher(2024, 1, 2, "1001", 10, 0);   // row 3
    sheet::Worksheet& ws = b.sheet(layout::kVoucherSheet);
    const SheetColumns copied(ws, {6}, SheetColumns::Reading::Copied);
    const SheetColumns inPlace(ws, {6}, SheetColumns::Reading::InPlace);
    ws.Cells(3, 6).setValue(20.0);
    EXPECT_EQ(copied.at(3, 6).asNumber(), 10);
    EXPECT_EQ(inPlace.at(3, 6).asNumber(), 20);

    // A text read in place is kept by the reader; a cell given another text, or a number,
    // reads as it is now, and two cells of one text read alike.
    const SheetColumns texts(ws, {8, 9}, SheetColumns::Reading::InPlace);
    ws.Cells(3, 8).setValue(txt(QStringLiteral("甲")));
    ws.Cells(3, 9).setValue(txt(QStringLiteral("甲")));
    EXPECT_EQ(texts.at(3, 8).asText(), QStringLiteral("甲"));
    ws.Cells(3, 8).setValue(txt(QStringLiteral("乙")));
    EXPECT_EQ(texts.at(3, 8).asText(), QStringLiteral("乙"));
    EXPECT_EQ(texts.at(3, 9).asText(), QStringLiteral("甲"));
    ws.Cells(3, 9).setValue(5.0);
    EXPECT_EQ(texts.at(3, 9), num(5));
}
