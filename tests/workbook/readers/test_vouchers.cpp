// The voucher-line reader the balance passes share: which lines it reads, where it stops and
// which cell it names.

#include "book.h"

#include "app/core/appstate.h"
#include "workbook/layout/layout.h"
#include "platform/sheet/model.h"
#include "workbook/readers/vouchers.h"

#include <gtest/gtest.h>

using namespace zt::test;
using namespace readers;

namespace {

class VoucherReaderTest : public BalanceTest {};

} // namespace

// The four lines land in rows 3 to 6, dated 2024-3, 2023-12, 2024-4 and 2024-1, so the 2024-3
// filter leaves out row 5 alone. A case spoils at most one cell or has the callback refuse one
// line, then compares the cell returned and the rows the callback saw.
TEST_F(VoucherReaderTest, ReadsWantedLinesAndStopsAtTheFirstBadCell) {
    struct Case {
        const char* what;
        int row, column;          // a cell written over (0: none)
        sheet::CellValue value;
        int stopAt = 0;           // a row whose line `use` refuses (column 13)
        int badRow = 0, badColumn = 0;
        QList<int> used;
    };
    const Case cases[] = {
        {"every line read", 0, 0, {}, 0, 0, 0, {3, 4, 6}},
        // line 5 falls after the report month: its amounts and code are never read
        {"bad amount of a later line", 5, 7, txt(QStringLiteral("1..2")), 0, 0, 0, {3, 4, 6}},
        {"bad code of a later line", 5, 4, txt(QStringLiteral("10a1")), 0, 0, 0, {3, 4, 6}},
        // a date is read on every line, wanted or not
        {"bad date of a later line", 5, 1, txt(QStringLiteral("2024年13月")), 0, 5, 1, {3, 4}},
        {"bad code", 4, 4, txt(QStringLiteral("10a1")), 0, 4, 4, {3}},
        {"bad debit", 4, 6, txt(QStringLiteral("abc")), 0, 4, 6, {3}},
        {"bad credit", 6, 7, txt(QStringLiteral("1..2")), 0, 6, 7, {3, 4}},
        {"a blank date ends the lines", 4, 1, sheet::CellValue(), 0, 0, 0, {3}},
        {"use refuses a line", 0, 0, {}, 4, 4, 13, {3, 4}},
    };
    for (const Case& c : cases) {
        resetAll();
        Book b;
        b.voucher(2024, 3, 1, "1001", 10, 0).voucher(2023, 12, 1, "100201", 0, 5);
        b.voucher(2024, 4, 1, "1001", 1, 0).voucher(2024, 1, 9, "1002", 2, 3);
        if (c.row) b.voucherCell(c.row, c.column, c.value);
        const SheetColumns vouchers(b.sheet(layout::kVoucherSheet), {1, 4, 6, 7});
        Rollup rollup(app::state().params.g_dicLevelDigits);
        QList<int> used;
        QStringList seen;
        // The order of {6, 7} is the order of l.amounts: debit at 0, credit at 1. A nonzero return
        // from the callback ends the reading and comes back as the bad column, so stopAt 4 gives
        // row 4, column 13.
        const BadCell bad = forEachVoucherLine(vouchers, rollup, {6, 7}, UpToMonth{2024, 3}, [&](const VoucherLine& l) {
            // Noted before the refusal is returned, so the refused row 4 still appears in used as
            // {3, 4}.
            used << l.row;
            seen << QStringLiteral("%1-%2 %3 %4/%5").arg(l.year).arg(l.month).arg(l.code->own).arg(l.amounts[0]).arg(l.amounts[1]);
            return l.row == c.stopAt ? 13 : 0;
        });
        EXPECT_EQ(bad.row, c.badRow) << c.what;
        EXPECT_EQ(bad.column, c.badColumn) << c.what;
        EXPECT_EQ(bool(bad), c.badRow != 0) << c.what;
        EXPECT_EQ(used, c.used) << c.what;
        // The format puts one space before the code and the expected texts have two, so own is
        // expected to start with a space.
        if (c.used == QList<int>{3, 4, 6}) {
            EXPECT_EQ(seen, QStringList({QStringLiteral("2024-3  1001 10/0"), QStringLiteral("2023-12  100201 0/5"),
                                         QStringLiteral("2024-1  1002 2/3")}))
                << c.what;
        }
    }
}

// The month counts only within the year itself: 2023-12 passes although 12 is above 3, and 2025-1
// fails although 1 is below it.
TEST(VoucherReader, UpToMonthTakesEarlierYearsAndTheYearUpToTheMonth) {
    const UpToMonth upTo{2024, 3};
    const struct { int y, m; bool wanted; } cases[] = {
        {2023, 12, true}, {2024, 1, true}, {2024, 3, true}, {2024, 4, false}, {2025, 1, false}, {1999, 7, true}};
    for (const auto& c : cases) EXPECT_EQ(upTo(c.y, c.m), c.wanted) << c.y << "-" << c.m;
}
