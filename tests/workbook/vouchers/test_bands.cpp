// The colour bands of 凭证表 ("fensexiufu"): the sign of each line from column U's rule, the
// fills painted from it, and the macro run by the change procedure when a line is typed.

#include "fixture.h"

#include "sheetlayout/layout.h"
#include "sheetlayout/macros.h"
#include "workbook/vouchers/bands.h"

#include "platform/vb/vb.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vouchertest;
using sheet::CellValue;

namespace {

CellValue t(const char* s) { return CellValue::text(QString::fromUtf8(s)); }

// Column U's formula, whole and into a reused buffer (the repair's form), at row numbers of
// every width.
TEST(Bands, TheFormulaOfColumnU) {
    struct Case { int row; const char* formula; } const cases[] = {
        {4, "=IF(OR(MONTH(A4)<>MONTH(A3),B4<>B3)=TRUE,U3*-1,U3)"},
        {10, "=IF(OR(MONTH(A10)<>MONTH(A9),B10<>B9)=TRUE,U9*-1,U9)"},
        {1048576, "=IF(OR(MONTH(A1048576)<>MONTH(A1048575),B1048576<>B1048575)=TRUE,U1048575*-1,U1048575)"},
    };
    QString buffer = QStringLiteral("an earlier formula, longer than any of these, left in the buffer");
    for (const Case& c : cases) {
        EXPECT_EQ(layout::voucherBandFormula(c.row), QString::fromUtf8(c.formula));
        layout::voucherBandFormula(c.row, buffer);
        EXPECT_EQ(buffer, QString::fromUtf8(c.formula));
    }
}

TEST(Bands, SignsFlipAtEachNewVoucher) {
    struct Line { CellValue date; bool isDate; CellValue number; int sign; } const lines[] = {
        {CellValue::number(45292), true, t("记-1"), 1},    // 2024-01-01
        {CellValue::number(45300), true, t("记-1"), 1},    // same month, same number
        {CellValue::number(45300), true, t("记-2"), -1},   // another number
        {CellValue::number(45323), true, t("记-2"), 1},    // 2024-02-01: another month
        {t("2024-2-9"), false, t("记-2"), 1},              // a date typed as text, same voucher
        {CellValue::number(45689), true, t("记-2"), 1},    // 2025-02-01: a year apart, same month
        {CellValue(), false, t("记-2"), -1},               // a dateless line starts one
        {CellValue(), false, t("记-2"), 1},                // and so does the next dateless one
        {t("abc"), false, t("记-2"), -1},                  // no date at all: a new voucher
        {t("abc"), false, t("记-2"), 1},                   // every such line is one of its own
        {CellValue::number(45300), true, CellValue::number(12), -1},
        {CellValue::number(45300), true, CellValue::number(12), -1},   // a number equal to the one above
        {CellValue::number(45300), true, t("12"), 1},                   // its text is another number
        {CellValue::number(45300), true, CellValue(), -1},
        {CellValue::number(45300), true, CellValue(), -1},              // two empty numbers are equal
    };
    sheet::Block b(int(std::size(lines)), 2);
    for (int i = 0; i < int(std::size(lines)); ++i) {
        b(i + 1, 1) = lines[i].date;
        b.setDate(i + 1, 1, lines[i].isDate);
        b(i + 1, 2) = lines[i].number;
    }
    const std::vector<signed char> signs = vouchers::bandSigns(b);
    ASSERT_EQ(signs.size(), std::size(lines));
    for (int i = 0; i < int(std::size(lines)); ++i) EXPECT_EQ(signs[std::size_t(i)], lines[i].sign) << "line " << i + 1;
    // the macro reads the same lines where the sheet keeps them and paints the same bands
    VoucherBook book;
    book.app->EnableEvents = false;
    for (int i = 0; i < int(std::size(lines)); ++i) {
        const int r = 3 + i;
        book.vouchers->Cells(r, 1).setValue(lines[i].date);
        if (lines[i].isDate) book.vouchers->Cells(r, 1).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
        book.vouchers->Cells(r, 2).setValue(lines[i].number);
        book.vouchers->Cells(r, 4).setValue(1001.0);
    }
    vouchers::paintBands(*book.vouchers);
    for (int i = 0; i < int(std::size(lines)); ++i)
        EXPECT_EQ(book.vouchers->Cells(3 + i, 1).Interior().ColorIndex() != sheet::xlColorIndexNone, lines[i].sign < 0)
            << "line " << i + 1;
}

TEST(Bands, EverySecondVoucherIsFilledFromTheRuleNotFromU) {
    VoucherBook b;
    b.app->EnableEvents = false;
    // vouchers of 2, 1, 3 and 1 lines; U holds nonsense that the macro must not follow
    const int numbers[] = {1, 1, 2, 3, 3, 3, 4};
    for (int i = 0; i < int(std::size(numbers)); ++i) {
        const int r = 3 + i;
        b.vouchers->Cells(r, 1).setValue(QStringLiteral("2025-03-05"));
        b.vouchers->Cells(r, 2).setValue(CellValue::text(QStringLiteral("记-%1").arg(numbers[i])));
        b.vouchers->Cells(r, 21).setValue(7.0);
    }
    b.vouchers->Cells(6, 6).Interior().setColor(65535);       // a finding mark elsewhere in a banded row
    b.vouchers->Cells(8, 1).Interior().setColor(65535);       // and one in A of a row to stay plain
    vouchers::registerBandMacro(*b.app);
    b.app->Run(vouchers::kBandMacro);
    auto band = [&](int r, int c) {
        const sheet::Interior in = b.vouchers->Cells(r, c).Interior();
        return in.ColorIndex() != sheet::xlColorIndexNone && in.Color() == vouchers::kBandFill;
    };
    const bool expected[] = {false, false, true, false, false, false, true};
    for (int i = 0; i < int(std::size(expected)); ++i)
        for (int c : {1, 11, 21}) {
            if (3 + i == 8 && c == 1) continue;
            EXPECT_EQ(band(3 + i, c), expected[i]) << "row " << 3 + i << " column " << c;
        }
    EXPECT_EQ(b.vouchers->Cells(8, 1).Interior().Color(), 65535);   // a mark in A is left
    EXPECT_FALSE(band(10, 1));                                       // nothing below the last line
    EXPECT_FALSE(band(5, 22));                                       // nothing right of U
    // a second run finds every row as it should be and writes nothing
    const std::uint64_t before = b.vouchers->changeCount;
    b.app->Run(vouchers::kBandMacro);
    EXPECT_EQ(b.vouchers->changeCount, before);
    // a voucher number changed: the rows below swap their bands
    b.vouchers->Cells(4, 2).setValue(CellValue::text(QStringLiteral("记-9")));
    b.app->Run(vouchers::kBandMacro);
    EXPECT_TRUE(band(4, 1));
    EXPECT_FALSE(band(5, 1));
    EXPECT_TRUE(band(6, 1));
}

TEST(Bands, ATypedLineRunsTheMacroWhenTheWorkbookHasIt) {
    VoucherBook b;
    vouchers::registerBandMacro(*b.app);
    EXPECT_TRUE(layout::workbookMacroNames(*b.app).contains(vouchers::kBandMacro));
    b.type(3, 1, QStringLiteral("2025-03-05"));
    b.type(3, 2, QStringLiteral("记-1"));
    b.type(4, 2, QStringLiteral("记-2"));
    b.type(4, 1, QStringLiteral("2025-03-06"));
    EXPECT_EQ(b.vouchers->Cells(4, 1).Interior().Color(), vouchers::kBandFill);
    EXPECT_EQ(b.vouchers->Cells(3, 1).Interior().ColorIndex(), sheet::xlColorIndexNone);
}

void setNumber(VoucherBook& b, int row, int number) {
    b.vouchers->Cells(row, 2).setValue(CellValue::text(QStringLiteral("记-%1").arg(number)));
}

// The vouchers around changed rows are painted again and the ones below only as far as their
// fills no longer alternate: the sheet ends as the whole-sheet repaint would leave it.
TEST(Bands, ChangedRowsRepaintTheVouchersAroundThem) {
    struct Case {
        const char* what;
        std::function<void(VoucherBook&)> change;
        int first, last;   // the rows changed
    } const cases[] = {
        {"a line's number splits its voucher: every voucher below swaps", [](VoucherBook& b) { setNumber(b, 6, 9); }, 6, 6},
        {"a voucher renumbered whole: nothing else moves", [](VoucherBook& b) { setNumber(b, 5, 9); setNumber(b, 6, 9); }, 5, 6},
        {"a line joins the last voucher", [](VoucherBook& b) {
             b.vouchers->Cells(14, 1).setDate(vb::DateSerial(2025, 3, 7));
             setNumber(b, 14, 6);
         }, 14, 14},
        {"a line starts a voucher after the last", [](VoucherBook& b) {
             b.vouchers->Cells(14, 1).setDate(vb::DateSerial(2025, 3, 8));
             setNumber(b, 14, 7);
         }, 14, 14},
        {"a date moves a line to another month", [](VoucherBook& b) { b.vouchers->Cells(8, 1).setDate(vb::DateSerial(2025, 4, 1)); }, 8, 8},
        {"a blank row inserted inside a voucher", [](VoucherBook& b) { b.vouchers->insertRows(6, 1); }, 6, 6},
        {"two rows deleted", [](VoucherBook& b) { b.vouchers->deleteRows(5, 2); }, 5, 6},
        {"the last voucher cleared", [](VoucherBook& b) { b.vouchers->RangeA1(QStringLiteral("A12:U13")).ClearContents(); }, 12, 13},
        {"a finding mark above the change", [](VoucherBook& b) {
             b.vouchers->Cells(5, 1).Interior().setColor(65535);
             b.vouchers->Cells(6, 1).Interior().setColor(65535);
             setNumber(b, 8, 9);
         }, 8, 8},
    };
    // vouchers of 1, 2, 3, 1, 2 and 2 lines (rows 3-13)
    const std::vector<int> numbers = {1, 2, 2, 3, 3, 3, 4, 5, 5, 6, 6};
    for (const Case& c : cases) {
        VoucherBook b;
        b.writeVouchers(numbers);
        b.app->EnableEvents = false;
        c.change(b);
        vouchers::paintBandsAround(*b.vouchers, c.first, c.last);
        EXPECT_TRUE(b.bandsRight()) << c.what;
        // below the last line no row keeps a band
        for (int r = vouchers::lastLineRow(*b.vouchers) + 1; r <= 16; ++r)
            EXPECT_EQ(b.vouchers->Cells(r, 1).Interior().ColorIndex(), sheet::xlColorIndexNone) << c.what << " row " << r;
    }
}

// Far below the change nothing is read or written: a wrong fill there stays for the
// whole-sheet repaint, both for a changed line and for a line typed at the end.
TEST(Bands, OnlyTheRowsNearTheChangeArePainted) {
    VoucherBook b;
    std::vector<int> numbers;
    for (int i = 0; i < 400; ++i) numbers.push_back(1 + i / 2);
    b.writeVouchers(numbers);
    b.app->EnableEvents = false;
    // wrong: row 300 is a line of voucher 149, which is plain
    b.vouchers->Cells(300, 1).Resize(1, 21).Interior().setColor(vouchers::kBandFill);
    setNumber(b, 9, 77);
    setNumber(b, 10, 77);
    vouchers::paintBandsAround(*b.vouchers, 9, 10);
    EXPECT_EQ(b.vouchers->Cells(300, 1).Interior().Color(), vouchers::kBandFill);
    b.app->EnableEvents = true;
    // a typed line at the end is painted, and still nothing far above it
    vouchers::registerBandMacro(*b.app);
    b.type(403, 1, QStringLiteral("2025-03-20"));
    b.type(403, 2, QStringLiteral("记-999"));
    EXPECT_EQ(b.vouchers->Cells(403, 1).Interior().ColorIndex() == sheet::xlColorIndexNone,
              b.vouchers->Cells(402, 1).Interior().ColorIndex() != sheet::xlColorIndexNone);
    EXPECT_EQ(b.vouchers->Cells(300, 1).Interior().Color(), vouchers::kBandFill);
}

// The bands follow a changed date or number of a line already there, not only new lines.
TEST(Bands, ATypedNumberOrDateOfALineRepaintsItsNeighbours) {
    VoucherBook b;
    vouchers::registerBandMacro(*b.app);
    b.writeVouchers({1, 1, 2, 2, 3, 3});
    b.type(5, 2, QStringLiteral("记-1"));   // joins voucher 1: rows 5 and 6 split
    EXPECT_TRUE(b.bandsRight());
    b.type(7, 1, QStringLiteral("2025-04-03"));   // another month
    EXPECT_TRUE(b.bandsRight());
}

} // namespace
