// Where a period-end voucher goes and how it goes in: the anchor and the number of a month
// (ordered and unordered months, other words, empty months), and the insertion whole or not at
// all (the table, the band formulas, the protected rows, a failure after the insertion, the
// names of column E).

#include "fixture.h"

#include "app/core/hooks.h"
#include "platform/sheet/dates.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/voucherprotection.h"
#include "workbook/vouchers/bands.h"
#include "workbook/vouchers/inserter.h"
#include "workbook/vouchers/numbering.h"

#include <gtest/gtest.h>

using namespace vouchertest;
using sheet::CellValue;
using vouchers::NewLine;
using vouchers::NewVoucher;
using vouchers::VoucherRows;

namespace {

struct L {
    const char* date;   // yyyy-mm-dd, or a text that is no date
    const char* number;
    int code;
    double debit, credit;
};

// Lines written as a block with events off, the band formula in U, the table over them.
void writeLines(VoucherBook& b, const std::vector<L>& lines) {
    b.app->EnableEvents = false;
    int r = layout::kFirstDataRow;
    for (const L& l : lines) {
        const QDate d = QDate::fromString(QString::fromUtf8(l.date), Qt::ISODate);
        if (d.isValid()) b.vouchers->Cells(r, 1).setDate(vb::fromQDate(d));
        else b.vouchers->Cells(r, 1).setValue(CellValue::text(QString::fromUtf8(l.date)));
        b.vouchers->Cells(r, 2).setValue(CellValue::text(QString::fromUtf8(l.number)));
        b.vouchers->Cells(r, 3).setValue(CellValue::text(QStringLiteral("摘要")));
        b.vouchers->Cells(r, 4).setValue(CellValue::number(l.code));
        if (l.debit) b.vouchers->Cells(r, 6).setValue(l.debit);
        if (l.credit) b.vouchers->Cells(r, 7).setValue(l.credit);
        if (r == layout::kFirstDataRow) b.vouchers->Cells(r, 21).setValue(1.0);
        else b.vouchers->Cells(r, 21).setFormula(layout::voucherBandFormula(r));
        ++r;
    }
    b.vouchers->resizeTable(0, b.vouchers->RangeA1(QStringLiteral("A2:U%1").arg(r - 1)));
    b.app->EnableEvents = true;
}

const std::vector<L> kBook = {
    {"2025-01-05", "记-1", 1001, 100, 0}, {"2025-01-05", "记-1", 1002, 0, 100},
    {"2025-03-02", "记-1", 1001, 50, 0},  {"2025-03-02", "记-1", 100201, 0, 50},
    {"2025-03-09", "记-4", 1001, 20, 0},  {"2025-03-09", "记-4", 100201, 0, 20},
    {"2025-03-20", "记-3", 1001, 10, 0},  {"2025-03-20", "记-3", 100201, 0, 10},
    {"2025-04-01", "记-1", 1001, 5, 0},   {"2025-04-01", "记-1", 100201, 0, 5},
    {"2026-03-01", "记-1", 1001, 7, 0},   {"2026-03-01", "记-1", 100201, 0, 7},
};
constexpr int kLast = 14;

TEST(VoucherPlacement, AnchorsOfTheClosingAndTheDepreciation) {
    VoucherBook b;
    writeLines(b, kBook);
    const VoucherRows rows = VoucherRows::read(*b.vouchers, kLast);
    struct Case {
        int year, month;
        bool exact;
        int anchor;
    } const cases[] = {
        {2025, 3, false, 10}, {2025, 3, true, 10},   // March's last line
        {2025, 2, false, 4},  {2025, 2, true, 0},    // February has none: January's last line, or no place
        {2025, 12, false, 12}, {2026, 3, true, 14},  // a later year's March is not 2025's
        {2024, 12, false, 0},                        // a year without lines
    };
    for (const Case& c : cases) EXPECT_EQ(rows.anchor(c.year, c.month, c.exact), c.anchor) << c.year << '-' << c.month;
    EXPECT_EQ(VoucherRows::firstGapRow(*b.vouchers), kLast);
}

TEST(VoucherPlacement, NumbersOfAMonth) {
    VoucherBook b;
    writeLines(b, kBook);
    const VoucherRows rows = VoucherRows::read(*b.vouchers, kLast);
    namespace nb = vouchers::numbering;
    struct Case {
        const char* word;
        int anchor, year, month;
        int next;
    } const cases[] = {
        {"记-", 10, 2025, 3, 5},   // last 记-3, but 记-4 stands earlier in the month: the highest + 1
        {"记-", 12, 2025, 4, 2},   // in order: last + 1
        {"转-", 10, 2025, 3, 1},   // another word on the last line
        {"记-", 4, 2025, 2, 1},    // an empty month after January's last line
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows.nextNumber(QString::fromUtf8(c.word), c.anchor, c.year, c.month), c.next) << c.word << c.anchor;
    // The configured word "转-" numbers as the second choice does.
    EXPECT_EQ(nb::chosenWord(false, QStringLiteral("转-")), nb::chosenWord(true, QStringLiteral("记-")));
    // A month whose last line + 1 is free keeps it, even with a higher number earlier.
    VoucherBook c;
    writeLines(c, {{"2025-03-01", "记-1", 1001, 1, 0}, {"2025-03-02", "记-9", 1001, 1, 0}, {"2025-03-03", "记-3", 1001, 1, 0}});
    EXPECT_EQ(VoucherRows::read(*c.vouchers, 5).nextNumber(QStringLiteral("记-"), 5, 2025, 3), 4);
}

TEST(VoucherPlacement, AnUnreadableDateIsNamed) {
    VoucherBook b;
    writeLines(b, {{"2025-03-01", "记-1", 1001, 1, 0}, {"三月一日", "记-1", 1001, 0, 1}});
    try {
        VoucherRows::read(*b.vouchers, 4);
        FAIL() << "read an unreadable date";
    } catch (const ui::CommandStop& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("凭证表 A4"))) << e.message().toStdString();
    }
}

NewVoucher voucherAfter(int anchor, int lines = 3) {
    NewVoucher v;
    v.anchor = anchor;
    v.date = vb::DateSerial(2024, 2, 29);
    v.number = QStringLiteral("记-5");
    for (int i = 0; i < lines; ++i)
        v.lines.push_back({QStringLiteral("结转"), i == lines - 1 ? QStringLiteral("1002") : QStringLiteral("660201"),
                           i == lines - 1 ? std::nullopt : std::optional(common::Amount::fromCents(1050)),
                           i == lines - 1 ? std::optional(common::Amount::fromCents(1050 * (lines - 1))) : std::nullopt, QString(),
                           QStringLiteral("名称%1").arg(i)});
    return v;
}

// Every value and formula of 凭证表 rows 1..rows, columns A..U.
QStringList snapshot(sheet::Worksheet& ws, int rows) {
    QStringList out;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 21; ++c) out << ws.Cells(r, c).Formula();
    return out;
}

TEST(VoucherInserter, RowsTableAndBandFormulas) {
    for (const int anchor : {6, kLast}) {   // in the middle, and after the table's last row
        VoucherBook b;
        writeLines(b, kBook);
        const QString belowBefore = b.text(anchor + 1, 3) + b.text(anchor + 1, 4);
        vouchers::insertVoucher(*b.wb, voucherAfter(anchor));
        for (int r = anchor + 1; r <= anchor + 3; ++r) {
            EXPECT_EQ(b.date(r), QStringLiteral("2024-02-29"));
            EXPECT_TRUE(b.vouchers->Cells(r, 1).IsDate());
            EXPECT_EQ(b.text(r, 2), QStringLiteral("记-5"));
            EXPECT_EQ(b.text(r, 5), QStringLiteral("名称%1").arg(r - anchor - 1));
        }
        EXPECT_TRUE(b.vouchers->Cells(anchor + 1, 4).Value2().isNumber()) << "a plain code is written as a number";
        EXPECT_EQ(b.number(anchor + 1, 6), 10.5);
        EXPECT_TRUE(b.vouchers->Cells(anchor + 1, 7).Value2().isEmpty());
        EXPECT_EQ(b.number(anchor + 3, 7), 21.0);
        for (int r = anchor + 1; r <= anchor + 4; ++r)
            EXPECT_EQ(b.vouchers->Cells(r, 21).Formula(), layout::voucherBandFormula(r)) << r;
        EXPECT_EQ(b.text(anchor + 4, 3) + b.text(anchor + 4, 4), belowBefore) << "the row below moved down whole";
        EXPECT_EQ(b.vouchers->ListObjects()[0].ref.r2, kLast + 3);
        EXPECT_EQ(b.vouchers->Selection().Row(), anchor + 1);
        EXPECT_EQ(b.vouchers->Selection().Column(), 1);
        EXPECT_TRUE(b.app->EnableEvents);
        // the bands are calculated again after the write: each line's U flips at a new voucher
        EXPECT_EQ(int(b.app->Calculation), int(sheet::xlCalculationAutomatic));
        for (int r = layout::kFirstDataRow + 1; r <= kLast + 3; ++r) {
            const bool starts = b.date(r).mid(5, 2) != b.date(r - 1).mid(5, 2) || b.text(r, 2) != b.text(r - 1, 2);
            EXPECT_EQ(b.number(r, 21), starts ? -b.number(r - 1, 21) : b.number(r - 1, 21)) << anchor << " row " << r;
        }
    }
}

// The insertion drives no window: its result names the first new row and asks the caller to
// raise the spreadsheet; a voucher without lines inserts nothing and asks for nothing.
TEST(VoucherInserter, TheResultAsksTheCallerToRaiseTheSpreadsheet) {
    int raised = 0;
    app::hooks().bringSpreadsheetToFront = [&raised] { ++raised; };
    VoucherBook b;
    writeLines(b, kBook);
    const vouchers::Inserted inserted = vouchers::insertVoucher(*b.wb, voucherAfter(6));
    EXPECT_EQ(inserted.firstRow, 7);
    EXPECT_TRUE(inserted.raiseSpreadsheet);
    NewVoucher empty = voucherAfter(6);
    empty.lines.clear();
    const vouchers::Inserted none = vouchers::insertVoucher(*b.wb, empty);
    EXPECT_EQ(none.firstRow, 0);
    EXPECT_FALSE(none.raiseSpreadsheet);
    EXPECT_EQ(raised, 0) << "the caller raises the window, not the insertion";
    app::hooks().bringSpreadsheetToFront = nullptr;
}

TEST(VoucherInserter, AManualCalculationModeStaysManual) {
    VoucherBook b;
    writeLines(b, kBook);
    b.app->Calculation = sheet::xlCalculationManual;
    vouchers::insertVoucher(*b.wb, voucherAfter(6));
    EXPECT_EQ(int(b.app->Calculation), int(sheet::xlCalculationManual));
    b.app->Calculation = sheet::xlCalculationAutomatic;
}

// The new voucher's rows get their bands, and the vouchers below it swap theirs when it
// changes which of them are every second one: the fills agree with U's sign on every line.
TEST(VoucherInserter, TheNewVoucherAndTheOnesBelowItGetTheirBands) {
    for (const int anchor : {6, kLast}) {
        VoucherBook b;
        writeLines(b, kBook);
        b.app->EnableEvents = false;
        vouchers::paintBands(*b.vouchers);
        b.app->EnableEvents = true;
        vouchers::insertVoucher(*b.wb, voucherAfter(anchor));
        for (int r = layout::kFirstDataRow; r <= kLast + 3; ++r) {
            const sheet::Interior fill = b.vouchers->Cells(r, 1).Interior();
            const bool banded = fill.ColorIndex() != sheet::xlColorIndexNone && fill.Color() == vouchers::kBandFill;
            EXPECT_EQ(banded, b.number(r, 21) < 0) << "after row " << anchor << ", row " << r;
        }
    }
}

TEST(VoucherInserter, BlankTableRowsBelowTheLinesStayInTheTable) {
    // the table reaches blank rows below the last line (the format repair leaves five, a user
    // may clear a voucher), fewer than the voucher's lines: it grows by the inserted rows and
    // keeps its blank rows
    for (const int blanks : {1, 2, 5}) {
        VoucherBook b;
        writeLines(b, kBook);
        b.vouchers->resizeTable(0, b.vouchers->RangeA1(QStringLiteral("A2:U%1").arg(kLast + blanks)));
        vouchers::insertVoucher(*b.wb, voucherAfter(kLast));
        EXPECT_EQ(b.vouchers->ListObjects()[0].ref.r2, kLast + blanks + 3) << blanks;
        EXPECT_EQ(b.text(kLast + 1, 2), QStringLiteral("记-5"));
    }
}

TEST(VoucherInserter, AFailureAfterTheInsertionLeavesTheSheetAsItWas) {
    for (const bool protectedSheet : {false, true}) {
        VoucherBook b;
        writeLines(b, kBook);
        if (protectedSheet) {   // protected down to row 4: lifted for the insertion below it
            b.setting(layout::settings::VoucherProtected, QStringLiteral("1"));
            b.setting(layout::settings::VoucherProtectedRow, QStringLiteral("4"));
            layout::protection::protectSheet(*b.vouchers, QString());
        }
        const QStringList before = snapshot(*b.vouchers, kLast + 5);
        const sheet::Area table = b.vouchers->ListObjects()[0].ref;
        try {
            vouchers::insertVoucher(*b.wb, voucherAfter(6, 4), [] { throw sheet::SheetError(QStringLiteral("磁盘已满")); });
            ADD_FAILURE() << "no failure";
        } catch (const ui::CommandStop& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("磁盘已满"))) << e.message().toStdString();
        }
        EXPECT_EQ(snapshot(*b.vouchers, kLast + 5), before);
        EXPECT_EQ(b.vouchers->ListObjects()[0].ref.r2, table.r2);
        EXPECT_EQ(b.vouchers->ProtectContents(), protectedSheet);
        EXPECT_TRUE(b.app->EnableEvents);
    }
}

TEST(VoucherInserter, ProtectedRows) {
    for (const bool below : {false, true}) {
        VoucherBook b;
        writeLines(b, kBook);
        b.setting(layout::settings::VoucherProtected, QStringLiteral("1"));
        b.setting(layout::settings::VoucherPassword, QString::number(layout::protection::encodePassword(1234), 'f', 0));
        b.setting(layout::settings::VoucherProtectedRow, QStringLiteral("8"));
        layout::protection::protectSheet(*b.vouchers, QStringLiteral("1234"));
        const sheet::Protection protectionBefore = b.vouchers->protection();
        const QStringList before = snapshot(*b.vouchers, kLast + 5);
        const int anchor = below ? 10 : 8;   // the last protected row is still inside
        bool refused = false;
        try {
            vouchers::insertVoucher(*b.wb, voucherAfter(anchor));
        } catch (const ui::CommandStop& e) {
            refused = true;
            EXPECT_EQ(e.message(), vouchers::protectedRowsMessage(8, 8));
        }
        EXPECT_EQ(refused, !below);
        if (!below) EXPECT_EQ(snapshot(*b.vouchers, kLast + 5), before);
        else EXPECT_EQ(b.text(11, 2), QStringLiteral("记-5"));
        EXPECT_TRUE(b.vouchers->ProtectContents()) << "protection put back";
        EXPECT_EQ(b.vouchers->protection().options, protectionBefore.options);
    }
}

TEST(VoucherInserter, NamesByTheChangeProcedure) {
    VoucherBook b;
    writeLines(b, kBook);
    NewVoucher v = voucherAfter(kLast);
    v.namesGiven = false;
    vouchers::insertVoucher(*b.wb, v);
    EXPECT_EQ(b.text(kLast + 1, 5), QStringLiteral("管理费用-差旅费"));
    EXPECT_EQ(b.text(kLast + 3, 5), QStringLiteral("银行存款"));
    EXPECT_TRUE(b.vouchers->Cells(kLast + 1, 4).Value2().isNumber());
}

TEST(VoucherInserter, NamesFromTheListAndFromTheChart) {
    VoucherBook b;
    sheet::Worksheet* lookup = b.wb->addSheet(layout::kLookupSheet);
    lookup->Cells(2, 1).setValue(CellValue::text(QStringLiteral("660201")));
    lookup->Cells(2, 3).setValue(CellValue::text(QStringLiteral("管理费用-差旅费（列表）")));
    const vouchers::AccountNames names = vouchers::AccountNames::read(*b.wb);
    EXPECT_EQ(names.of(QStringLiteral("660201")), QStringLiteral("管理费用-差旅费（列表）"));
    EXPECT_EQ(names.of(QStringLiteral(" 220201")), QStringLiteral("应付账款-上海华东机电设备有限公司")) << "a code the list lacks";
    EXPECT_EQ(names.of(QStringLiteral("9999")), QString());
}

} // namespace
