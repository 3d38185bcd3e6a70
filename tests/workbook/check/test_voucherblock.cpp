// The voucher steps' reader of 凭证表: with a few columns asked for, those read as the whole
// width reads them (values and date flags, across the edges of its slices, walked down and
// back up) and every other column reads as empty; a slice read into the storage of one let
// go holds none of that one's cells.

#include "voucherbook.h"

#include "platform/sheet/model.h"
#include "workbook/check/voucherblock.h"

using namespace checktest;
using check::VoucherBlock;
using sheet::CellValue;

namespace {

class VoucherBlockTest : public CheckTest {};

} // namespace

TEST_F(VoucherBlockTest, ColumnsAskedForReadAsTheWholeWidth) {
    Book book;
    sheet::Worksheet& ws = book.vouchers();
    // beyond three slices of rows, so that a walk crosses their edges both ways and slices are
    // let go and read again
    constexpr int kLines = 13000;
    sheet::Block b(kLines, 7);
    for (int i = 1; i <= kLines; ++i) {
        b(i, 1) = i % 97 ? num(45721 + i / 200) : txt(QStringLiteral("2025.03.05"));
        b(i, 2) = txt(QStringLiteral("记-%1").arg((i + 1) / 2));
        b(i, 3) = txt(QStringLiteral("摘要"));
        b(i, 4) = num(i % 2 ? 1001 : 100201);
        if (i % 5) b(i, i % 2 ? 6 : 7) = num(i * 0.25);
    }
    ws.Cells(3, 1).Resize(kLines, 7).setValues(b);
    for (int i = 1; i <= kLines; i += 97) ws.Cells(i + 2, 1).setNumberFormat(QStringLiteral("yyyy-mm-dd"));

    struct Case {
        const char* name;
        std::vector<int> only;
        VoucherBlock::Read how;
    } const cases[] = {
        {"the balance check's columns", {1, 2, 6, 7}, VoucherBlock::Read::AsStored},
        {"as displayed", {1, 2, 6, 7}, VoucherBlock::Read::AsDisplayed},
        {"repeats and columns outside are passed over", {7, 0, 9, 2, 2, -1}, VoucherBlock::Read::AsStored},
        {"nothing inside", {0, 8}, VoucherBlock::Read::AsStored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VoucherBlock whole(ws, 7, c.how);
        const VoucherBlock part(ws, 7, c.how, c.only);
        ASSERT_EQ(part.rows(), whole.rows());
        auto asked = [&](int col) { return col >= 1 && col <= 7 && std::count(c.only.begin(), c.only.end(), col) > 0; };
        std::vector<int> walk;
        for (int r = 0; r <= kLines + 4; r += 7) walk.push_back(r);
        for (int r = kLines + 4; r >= 0; r -= 13) walk.push_back(r);
        for (int r : {4096, 4097, 4098, 8192, 8193, 1, 4096, 12289, 12288, 5, 13003}) walk.push_back(r);
        int differ = 0;
        for (int r : walk) {
            const VoucherBlock::Line line = part.line(r);
            for (int col = 0; col <= 9; ++col) {
                const CellValue want = asked(col) ? whole.at(r, col) : CellValue();
                const bool wantDate = asked(col) && whole.isDate(r, col);
                differ += !(part.at(r, col) == want) || !(line(col) == want);
                differ += part.isDate(r, col) != wantDate || line.isDate(col) != wantDate;
                if (c.how == VoucherBlock::Read::AsStored && col >= 1 && col <= 7 && r >= 1)
                    differ += !(whole.at(r, col) == ws.Cells(r, col).Value());
            }
        }
        EXPECT_EQ(differ, 0);
        // the reader is right about the sheet, not only about itself
        if (asked(1)) {
            EXPECT_TRUE(part.isDate(3, 1));
            EXPECT_FALSE(part.isDate(99, 1));   // a typed date is text
            EXPECT_EQ(part.at(3, 1), whole.at(3, 1));
        }
        if (asked(2)) {
            EXPECT_EQ(part.text(4100, 2), QStringLiteral("记-2049"));
        }
    }
}

// Read as stored, every kind of cell reads as the range's block of values holds it: dates of
// a 1904 book converted, errors, truth values, empty text, rows with gaps and rows with every
// cell from A on, and nothing past the used rows or the last column.
TEST_F(VoucherBlockTest, StoredReadsMatchTheValuesOfTheRange) {
    Book book;
    book.wb->setDate1904(true);
    sheet::Worksheet& ws = book.vouchers();
    ws.Cells(3, 1).setValue(num(45000));
    ws.Cells(3, 1).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    ws.Cells(3, 2).setValue(txt(QStringLiteral("记-1")));
    ws.Cells(3, 6).setValue(sheet::CellValue::error(sheet::ErrorCode::Value));
    ws.Cells(4, 3).setValue(sheet::CellValue::boolean(true));
    ws.Cells(4, 5).setValue(txt(QString()));
    for (int c = 1; c <= 9; ++c) ws.Cells(5, c).setValue(num(c * 1.5));   // every cell from A on
    ws.Cells(5, 4).setNumberFormat(QStringLiteral("yyyy/m/d"));
    ws.Cells(7, 2).setValue(num(12.25));
    ws.Cells(7, 2).Interior().setColor(255);   // a look only: the value stays
    ws.Cells(7, 1).Interior().setColor(255);   // a cell with a look and no value

    const int used = ws.UsedRange().RowsCount();
    const sheet::Block want = sheet::Range(&ws, sheet::Area{1, 1, used, 7}).Values();
    for (const std::vector<int>& only : {std::vector<int>{}, std::vector<int>{1, 4, 6}}) {
        SCOPED_TRACE(only.size());
        const VoucherBlock block(ws, 7, VoucherBlock::Read::AsStored, only);
        auto asked = [&](int c) { return only.empty() || std::count(only.begin(), only.end(), c) > 0; };
        int differ = 0;
        for (int r = 0; r <= used + 2; ++r) {
            const VoucherBlock::Line line = block.line(r);
            for (int c = 0; c <= 9; ++c) {
                const bool inside = r >= 1 && r <= used && c >= 1 && c <= 7 && asked(c);
                const CellValue v = inside ? want(r, c) : CellValue();
                const bool date = inside && want.isDate(r, c);
                differ += !(block.at(r, c) == v) || !(line(c) == v) || block.isDate(r, c) != date || line.isDate(c) != date;
            }
        }
        EXPECT_EQ(differ, 0);
    }
    // the 1904 serial read as the day it shows
    const VoucherBlock block(ws, 7);
    ASSERT_TRUE(block.isDate(3, 1));
    EXPECT_EQ(block.at(3, 1), want(3, 1));
    EXPECT_NE(block.at(3, 1), num(45000));
}
