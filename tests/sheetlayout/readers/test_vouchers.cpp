// The voucher-line reader the balance passes share: which lines it reads, where it stops and
// which cell it names.

#include "book.h"

#include "app/core/appstate.h"
#include "sheetlayout/layout.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "sheetlayout/readers/vouchers.h"

#include <gtest/gtest.h>

using namespace zt::test;
using namespace readers;

namespace {

class VoucherReaderTest : public BalanceTest {};

} // namespace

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
        // a row without a date is a line whose date is missing, wanted or not
        {"a line without a date", 4, 1, sheet::CellValue(), 0, 4, 1, {3}},
        {"a later line without a date", 5, 1, sheet::CellValue(), 0, 5, 1, {3, 4}},
        {"an empty text date", 4, 1, txt(QString()), 0, 4, 1, {3}},
        {"use refuses a line", 0, 0, {}, 4, 4, 13, {3, 4}},
    };
    for (const Case& c : cases) {
        resetAll();
        Book b;
        b.voucher(2024, 3, 1, "1001", 10, 0).voucher(2023, 12, 1, "100201", 0, 5);
        b.voucher(2024, 4, 1, "1001", 1, 0).voucher(2024, 1, 9, "1002", 2, 3);
        if (c.row) b.voucherCell(c.row, c.column, c.value);
        const SheetColumns vouchers = voucherColumns(b.sheet(layout::kVoucherSheet), {4, 6, 7});
        Rollup rollup(app::state().params.g_dicLevelDigits);
        QList<int> used;
        QStringList seen;
        const BadCell bad = forEachVoucherLine(vouchers, rollup, LineAmounts::Money, UpToMonth{2024, 3}, [&](const VoucherLine& l) {
            used << l.row;
            seen << QStringLiteral("%1-%2 %3 %4/%5").arg(l.year).arg(l.month).arg(l.code->own).arg(l.debit.toDouble()).arg(l.credit.toDouble());
            return l.row == c.stopAt ? 13 : 0;
        });
        EXPECT_EQ(bad.row, c.badRow) << c.what;
        EXPECT_EQ(bad.column, c.badColumn) << c.what;
        EXPECT_EQ(bool(bad), c.badRow != 0) << c.what;
        EXPECT_EQ(used, c.used) << c.what;
        if (c.used == QList<int>{3, 4, 6}) {
            EXPECT_EQ(seen, QStringList({QStringLiteral("2024-3  1001 10/0"), QStringLiteral("2023-12  100201 0/5"),
                                         QStringLiteral("2024-1  1002 2/3")}))
                << c.what;
        }
    }
}

// Money comes to the cent once, in the reader; quantities as the cells hold them, read only
// when asked; a line without a code passes only when its money cells hold nothing at all.
TEST_F(VoucherReaderTest, MoneyToTheCentQuantitiesAsRead) {
    using common::Amount;
    resetAll();
    Book b;
    b.voucher(2024, 3, 1, "1001", 10.004, 0).voucher(2024, 3, 2, "1002", 0, 10.006);
    b.voucherCell(3, layout::vcQuantityDebit, sheet::CellValue::number(2.5));
    b.voucherCell(4, layout::vcQuantityCredit, sheet::CellValue::number(0.0001));
    struct Seen {
        Amount debit, credit;
        double quantityDebit, quantityCredit;
        bool noMoney;
        bool operator==(const Seen&) const = default;
    };
    auto walk = [&](LineAmounts amounts, std::vector<Seen>* seen) {
        const SheetColumns vouchers = voucherColumns(b.sheet(layout::kVoucherSheet),
                                                     {4, 6, 7, layout::vcQuantityDebit, layout::vcQuantityCredit});
        Rollup rollup(app::state().params.g_dicLevelDigits);
        return forEachVoucherLine(vouchers, rollup, amounts, UpToMonth{2024, 3}, [&](const VoucherLine& l) {
            seen->push_back({l.debit, l.credit, l.quantityDebit, l.quantityCredit, l.noMoney});
            return 0;
        });
    };
    std::vector<Seen> seen;
    EXPECT_FALSE(walk(LineAmounts::MoneyAndQuantity, &seen));
    EXPECT_EQ(seen, (std::vector<Seen>{{Amount::fromCents(1000), Amount(), 2.5, 0, false},
                                       {Amount(), Amount::fromCents(1001), 0, 0.0001, false}}));
    seen.clear();
    EXPECT_FALSE(walk(LineAmounts::None, &seen));
    EXPECT_EQ(seen, (std::vector<Seen>{{Amount(), Amount(), 0, 0, true}, {Amount(), Amount(), 0, 0, true}}));

    // a quantity that does not read stops only a walk that reads quantities
    b.voucherCell(4, layout::vcQuantityDebit, txt(QStringLiteral("两箱")));
    seen.clear();
    EXPECT_FALSE(walk(LineAmounts::Money, &seen));
    const BadCell bad = walk(LineAmounts::MoneyAndQuantity, &seen);
    EXPECT_EQ(bad.row, 4);
    EXPECT_EQ(bad.column, int(layout::vcQuantityDebit));

    // without a code: 0.004 is no cent, yet it is money on the line; 0 is none
    const struct {
        double credit;
        bool known;
    } lines[] = {{0.004, false}, {0, true}};
    for (const auto& c : lines) {
        b.voucherCell(4, layout::vcQuantityDebit, sheet::CellValue());
        b.voucherCell(4, layout::vcCode, sheet::CellValue());
        b.voucherCell(4, layout::vcCredit, sheet::CellValue::number(c.credit));
        const SheetColumns vouchers = voucherColumns(b.sheet(layout::kVoucherSheet), {4, 6, 7});
        Rollup rollup(app::state().params.g_dicLevelDigits);
        QList<bool> known;
        forEachVoucherLine(vouchers, rollup, LineAmounts::Money, UpToMonth{2024, 3}, [&](const VoucherLine& l) {
            known << lineAccountKnown(l, [](const QString&) { return true; });
            return 0;
        });
        EXPECT_EQ(known, QList<bool>({true, c.known})) << c.credit;
    }
}

// Rows without a date: an empty row among the lines is skipped, not an end; a row with
// anything in B to G is a line whose date is missing, named in the manner of the empty-code
// message; below the last dated row nothing is a line.
TEST_F(VoucherReaderTest, EmptyRowsAreSkippedAndUndatedLinesStop) {
    struct Case {
        const char* what;
        int column;                // the cell of row 5 left filled, 0 for an empty row
        int badRow;
        const char* message;       // part of the message
    };
    const Case cases[] = {
        {"an empty row", 0, 0, nullptr},
        {"a number only", layout::vcNumber, 5, "凭证表第 5 行填有凭证内容，但日期（A5）为空"},
        {"a summary only", layout::vcSummary, 5, "凭证表第 5 行填有凭证内容，但日期（A5）为空"},
        {"a code only", layout::vcCode, 5, "凭证表第 5 行填有凭证内容，但日期（A5）为空"},
        {"a name only", layout::vcName, 5, "凭证表第 5 行填有凭证内容，但日期（A5）为空"},
        {"a debit only", layout::vcDebit, 5, "凭证表第 5 行有金额，但日期（A5）为空"},
        {"a credit only", layout::vcCredit, 5, "凭证表第 5 行有金额，但日期（A5）为空"},
        // columns past G do not make a line
        {"a quantity only", layout::vcQuantityDebit, 0, nullptr},
    };
    for (const Case& c : cases) {
        resetAll();
        Book b;
        b.voucher(2024, 1, 1, "1001", 10, 0).voucher(2024, 1, 2, "1002", 0, 10);
        b.voucher(2024, 1, 3, "1001", 1, 0).voucher(2024, 1, 4, "1002", 0, 1);    // rows 3-6
        sheet::Worksheet& ws = b.sheet(layout::kVoucherSheet);
        ws.RangeA1(QStringLiteral("A5:U5")).ClearContents();
        if (c.column) ws.Cells(5, c.column).setValue(c.column == layout::vcSummary || c.column == layout::vcNumber
                                                         ? txt(QStringLiteral("x"))
                                                         : sheet::CellValue::number(3));
        // what stands below the last dated row is no line
        ws.Cells(9, layout::vcSummary).setValue(txt(QStringLiteral("还没填完")));
        ws.Cells(9, layout::vcDebit).setValue(7.0);
        const SheetColumns vouchers = voucherColumns(ws, {4, 6, 7});
        EXPECT_EQ(lastDatedRow(vouchers), 6) << c.what;
        Rollup rollup(app::state().params.g_dicLevelDigits);
        QList<int> used;
        const BadCell bad = forEachVoucherLine(vouchers, rollup, LineAmounts::Money, UpToMonth{2024, 12}, [&](const VoucherLine& l) {
            used << l.row;
            return 0;
        });
        EXPECT_EQ(bad.row, c.badRow) << c.what;
        if (c.badRow) {
            EXPECT_EQ(bad.column, layout::vcDate) << c.what;
            EXPECT_EQ(used, QList<int>({3, 4})) << c.what;
            const QString m = badCellMessage(vouchers, bad);
            EXPECT_TRUE(m.contains(QString::fromUtf8(c.message))) << c.what << ": " << m.toStdString();
            EXPECT_TRUE(m.contains(QStringLiteral("原有的表格保持不变"))) << m.toStdString();
        } else {
            EXPECT_EQ(used, QList<int>({3, 4, 6})) << c.what;
        }
    }
}

TEST(VoucherReader, UpToMonthTakesEarlierYearsAndTheYearUpToTheMonth) {
    const UpToMonth upTo{2024, 3};
    const struct { int y, m; bool wanted; } cases[] = {
        {2023, 12, true}, {2024, 1, true}, {2024, 3, true}, {2024, 4, false}, {2025, 1, false}, {1999, 7, true}};
    for (const auto& c : cases) EXPECT_EQ(upTo(c.y, c.m), c.wanted) << c.y << "-" << c.m;
}

// The date cell as every voucher pass reads it: numbers (plain or date-formatted) and texts
// give the year and month of the day they stand for, a time late enough rounds into the next
// day, and what the calendar does not hold is a bad date.
TEST_F(VoucherReaderTest, DateCellsGiveTheirYearAndMonth) {
    struct Case {
        const char* what;
        sheet::CellValue value;
        bool dateFormat;
        LineDate date;
        int year = 0, month = 0;
    };
    const Case cases[] = {
        {"a date", sheet::CellValue::number(vb::DateSerial(2025, 1, 31)), true, LineDate::Read, 2025, 1},
        {"a plain number", sheet::CellValue::number(45658), false, LineDate::Read, 2025, 1},
        {"the last second of January", sheet::CellValue::number(vb::DateSerial(2025, 1, 31) + 0.99999), true, LineDate::Read, 2025, 1},
        {"a time rounding into February", sheet::CellValue::number(vb::DateSerial(2025, 1, 31) + 0.999999999), false, LineDate::Read, 2025, 2},
        {"before 1900", sheet::CellValue::number(-5), false, LineDate::Read, 1899, 12},
        {"a text date", txt(QStringLiteral("2024-3-4")), false, LineDate::Read, 2024, 3},
        {"past the calendar", sheet::CellValue::number(3e6), false, LineDate::Bad},
        {"before the calendar", sheet::CellValue::number(-7e5), false, LineDate::Bad},
        {"a text that is no date", txt(QStringLiteral("三月")), false, LineDate::Bad},
        {"nothing", sheet::CellValue(), false, LineDate::Empty},
    };
    for (const Case& c : cases) {
        resetAll();
        Book b;
        b.voucher(2024, 1, 1, "1001", 10, 0);
        sheet::Worksheet& ws = b.sheet(layout::kVoucherSheet);
        if (c.date == LineDate::Empty) ws.RangeA1(QStringLiteral("A3:U3")).ClearContents();
        else if (c.dateFormat) ws.Cells(3, layout::vcDate).setDate(c.value.asNumber());
        else {
            ws.Cells(3, layout::vcDate).setNumberFormat(QStringLiteral("General"));
            ws.Cells(3, layout::vcDate).setValue(c.value);
        }
        const SheetColumns vouchers = voucherColumns(ws, {});
        int year = 0, month = 0;
        EXPECT_EQ(voucherDate(vouchers, 3, &year, &month), c.date) << c.what;
        if (c.date == LineDate::Read) {
            EXPECT_EQ(std::pair(year, month), std::pair(c.year, c.month)) << c.what;
        }
    }
}

// A walk down 凭证表 reads dates one after another, most of them the same as the row before:
// each row still gives its own date, whatever the row before it held (the same day, a time
// into the next month, a bad date, a text date).
TEST_F(VoucherReaderTest, EachRowOfAWalkGivesItsOwnDate) {
    const double jan31 = vb::DateSerial(2025, 1, 31);
    struct Row {
        sheet::CellValue value;
        LineDate date;
        int year = 0, month = 0;
    };
    const Row rows[] = {
        {sheet::CellValue::number(jan31), LineDate::Read, 2025, 1},
        {sheet::CellValue::number(jan31), LineDate::Read, 2025, 1},
        {sheet::CellValue::number(jan31 + 0.999999999), LineDate::Read, 2025, 2},
        {sheet::CellValue::number(3e6), LineDate::Bad},
        {sheet::CellValue::number(jan31), LineDate::Read, 2025, 1},
        {txt(QStringLiteral("2024-3-4")), LineDate::Read, 2024, 3},
        {sheet::CellValue::number(jan31), LineDate::Read, 2025, 1},
        {sheet::CellValue::number(45658), LineDate::Read, 2025, 1},
        {sheet::CellValue::number(-5), LineDate::Read, 1899, 12},
        {sheet::CellValue::number(jan31 + 1), LineDate::Read, 2025, 2},
    };
    Book b;
    for (std::size_t i = 0; i < std::size(rows); ++i) b.voucher(2024, 1, 1, "1001", 10, 0);
    sheet::Worksheet& ws = b.sheet(layout::kVoucherSheet);
    const int first = layout::kFirstDataRow;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        ws.Cells(first + int(i), layout::vcDate).setNumberFormat(QStringLiteral("General"));
        ws.Cells(first + int(i), layout::vcDate).setValue(rows[i].value);
    }
    const SheetColumns vouchers = voucherColumns(ws, {});
    // down the column, then up it: every row meets another row before it
    for (const bool down : {true, false}) {
        for (std::size_t k = 0; k < std::size(rows); ++k) {
            const std::size_t i = down ? k : std::size(rows) - 1 - k;
            int year = 0, month = 0;
            const int r = first + int(i);
            EXPECT_EQ(voucherDate(vouchers, r, &year, &month), rows[i].date) << "row " << r << (down ? " down" : " up");
            if (rows[i].date == LineDate::Read) {
                EXPECT_EQ(std::pair(year, month), std::pair(rows[i].year, rows[i].month)) << "row " << r << (down ? " down" : " up");
            }
        }
    }
}

// What a stop says of the cell it names: a date beyond the calendar is out of range (its
// number shown, never an overflow of showing it as a date); a value as long as a cell holds is
// quoted once, by its start and its length.
TEST_F(VoucherReaderTest, MessagesSayWhyAndQuoteLongValuesShortened) {
    const QString longCode = QString(32767, u'1');
    struct Case {
        const char* what;
        int column;
        sheet::CellValue value;
        bool dateFormat;
        const char* says;
    };
    const Case cases[] = {
        {"a date past the calendar", 1, sheet::CellValue::number(1e9), true, "的内容“1000000000”超出了日期的范围（100 年 1 月 1 日至 9999 年 12 月 31 日）"},
        {"a plain number past the calendar", 1, sheet::CellValue::number(-1e9), false, "的内容“-1000000000”超出了日期的范围"},
        {"a text that is no date", 1, txt(QStringLiteral("三月")), false, "的内容“三月”不是有效的日期"},
        {"a code as long as a cell holds", 4, txt(longCode), false, "的内容“1111111111111111111111111111111111111111…（共 32767 个字符）”不是有效的科目代码"},
    };
    for (const Case& c : cases) {
        resetAll();
        Book b;
        b.voucher(2024, 1, 1, "1001", 10, 0);
        sheet::Worksheet& ws = b.sheet(layout::kVoucherSheet);
        if (c.dateFormat) ws.Cells(3, c.column).setDate(c.value.asNumber());
        else {
            ws.Cells(3, c.column).setNumberFormat(QStringLiteral("General"));
            ws.Cells(3, c.column).setValue(c.value);
        }
        const SheetColumns vouchers = voucherColumns(ws, {4, 6, 7});
        Rollup rollup(app::state().params.g_dicLevelDigits);
        const BadCell bad = forEachVoucherLine(vouchers, rollup, LineAmounts::Money, UpToMonth{2024, 12}, [](const VoucherLine&) { return 0; });
        ASSERT_EQ(std::pair(bad.row, bad.column), std::pair(3, c.column)) << c.what;
        const QString m = badCellMessage(vouchers, bad);
        EXPECT_TRUE(m.contains(QStringLiteral("凭证表第 3 行 %1%2 单元格").arg(sheet::columnName(c.column)).arg(3))) << c.what << ": " << m.toStdString();
        EXPECT_TRUE(m.contains(QString::fromUtf8(c.says))) << c.what << ": " << m.toStdString();
        EXPECT_LT(m.size(), 200) << c.what;
    }
    // a code no account has, as long as a cell holds
    resetAll();
    Book b;
    b.voucher(2024, 1, 1, "1001", 10, 0);
    b.voucherCell(3, 4, txt(longCode));
    const QString m = unknownAccountMessage(voucherColumns(b.sheet(layout::kVoucherSheet), {4}), 3);
    EXPECT_TRUE(m.contains(QStringLiteral("科目代码“1111111111111111111111111111111111111111…（共 32767 个字符）”（D3 单元格）"))) << m.toStdString();
    EXPECT_LT(m.size(), 200);
}
