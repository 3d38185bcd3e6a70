// 凭证表's change procedure: short dates, account names, voucher numbers, new lines joining
// the table, and the events switch that commands rely on.

#include "fixture.h"

#include "sheetlayout/layout.h"
#include "workbook/vouchers/accounts.h"
#include "workbook/vouchers/entry.h"
#include "platform/vb/vb.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace vouchertest;
using sheet::CellValue;

namespace {

// One or two digits count as a day in the month of the reference date; three or four count as
// month and day, the last two digits being the day. Below 2016-09-20, 5 becomes 2016-09-05 and 315
// becomes 2016-03-15. Digits that form no real date (0230, 1301, 32, 0) are refused instead of
// rolling over into a neighbouring month.
TEST(ShortDates, CompleteFromTheRowAboveOrAreRefused) {
    struct Case {
        const char* typed;
        bool above;          // a dated row above (2016-09-20); else the first line (today 2025-07-15)
        const char* expected;  // "" = refused
    } const cases[] = {
        {"5", true, "2016-09-05"},     {"05", true, "2016-09-05"},  {"1021", true, "2016-10-21"},
        {"315", true, "2016-03-15"},   {"1231", true, "2016-12-31"}, {"0230", true, ""},
        {"1301", true, ""},            {"32", true, ""},             {"0", true, ""},
        {"5", false, "2025-07-05"},    {"1021", false, "2025-10-21"},
    };
    for (const Case& c : cases) {
        VoucherBook b;
        int row = 3;
        // With a dated row above, the short date goes to row 4 so that row 3 supplies its year and
        // month. Otherwise it goes to row 3, where only today's date can supply them, so those
        // cases depend on the fixed today.
        if (c.above) {
            b.type(3, 1, QStringLiteral("2016-09-20"));
            row = 4;
        }
        b.type(row, 1, QString::fromUtf8(c.typed));
        if (*c.expected) {
            EXPECT_EQ(b.date(row), QString::fromUtf8(c.expected)) << c.typed;
            EXPECT_TRUE(b.refusals.isEmpty()) << c.typed;
        } else {
            // ASSERT stops the case here because the next lines index refusals[0], which an empty
            // list does not have.
            ASSERT_EQ(b.refusals.size(), 1) << c.typed;
            EXPECT_TRUE(b.refusals[0].contains(QStringLiteral("A%1").arg(row))) << b.refusals[0].toStdString();
            // the cell is emptied, not left holding digits that read as a date
            EXPECT_TRUE(b.vouchers->Cells(row, 1).Value2().isEmpty()) << c.typed;
            EXPECT_TRUE(b.refusals[0].contains(QStringLiteral("已清除，请重新录入"))) << b.refusals[0].toStdString();
        }
    }
}

// One assignment to A4:A6 changes three rows at once. 230 reads as February 30 and is refused, and
// the row after it must still be completed, so a bad line may not end the pass over the block.
TEST(ShortDates, APastedBlockCompletesLineByLineWithOneMessage) {
    VoucherBook b;
    b.type(3, 1, QStringLiteral("2025-02-10"));
    // Block indices start at 1, so block(1, 1) lands in A4 and block(3, 1) in A6.
    sheet::Block block(3, 1);
    block(1, 1) = CellValue::number(12);
    block(2, 1) = CellValue::number(230);
    block(3, 1) = CellValue::number(301);
    b.vouchers->RangeA1(QStringLiteral("A4:A6")).setValues(block);
    EXPECT_EQ(b.date(4), QStringLiteral("2025-02-12"));
    EXPECT_EQ(b.date(5), QString());
    EXPECT_EQ(b.date(6), QStringLiteral("2025-03-01"));
    EXPECT_EQ(b.refusals.size(), 1);
}

// The name is the parent's and the leaf's joined by a hyphen, with the item appended in 【】. Codes
// must match a whole account: 66020 is the beginning of 660201 but names nothing.
TEST(AccountNames, FollowCodeAndItem) {
    struct Case {
        const char* code;
        const char* item;
        const char* name;
    } const cases[] = {
        {"660201", "", "管理费用-差旅费"},
        {"6602", "", "管理费用"},                       // a parent: its own name
        {"1001", "", "库存现金"},
        {"660201", "10101", "管理费用-差旅费【销售部-华东组】"},
        {"660201", "999", "管理费用-差旅费【999】"},     // an item 项目核算表 lacks keeps its code
        {"9999", "", ""},                               // unknown: left empty
        {"66020", "", ""},
    };
    for (const Case& c : cases) {
        VoucherBook b;
        // The old name is there for the unknown codes. On a cell that began empty, their expected
        // empty name would also hold if the procedure had written nothing.
        b.vouchers->Cells(3, 5).setValue(CellValue::text(QStringLiteral("旧名称")));
        // The item is entered before the code, so the code's own change has to read column 13. The
        // next test enters them the other way round.
        if (*c.item) b.type(3, 13, QString::fromUtf8(c.item));
        b.type(3, 4, QString::fromUtf8(c.code));
        EXPECT_EQ(b.text(3, 5), QString::fromUtf8(c.name)) << c.code << " " << c.item;
    }
}

// The item arrives after the code here, so a change in column 13 alone must rebuild the name.
// Clearing the code must then empty the name even though the item is still in its cell.
TEST(AccountNames, ClearingTheCodeClearsTheNameAndAnItemChangeRenames) {
    VoucherBook b;
    b.type(3, 4, QStringLiteral("660201"));
    b.type(3, 13, QStringLiteral("102"));
    EXPECT_EQ(b.text(3, 5), QStringLiteral("管理费用-差旅费【行政部】"));
    b.vouchers->Cells(3, 4).ClearContents();
    EXPECT_EQ(b.text(3, 5), QString());
}

TEST(AccountNames, NoNameWhileEventsAreOffAndOneForAWriteWithEventsOn) {
    VoucherBook b;
    // a command's own writes with events off
    b.app->EnableEvents = false;
    b.vouchers->Cells(3, 4).setValue(CellValue::number(1001));
    b.app->EnableEvents = true;
    // Switching events back on does not replay the writes made meanwhile, so row 3 stays without a
    // name. A command that writes codes with events off has to write the names itself.
    EXPECT_EQ(b.text(3, 5), QString());
    // the account picker writes the code with events on so that the workbook names it
    b.vouchers->Cells(4, 4).setValue(CellValue::number(100201));
    EXPECT_EQ(b.text(4, 5), QStringLiteral("银行存款-工商银行"));
}

// The leaf comes before its parent in the list, so the parent's name cannot depend on having been
// read first.
TEST(AccountNames, ChartOrderDoesNotMatterAndTheLookupListServesAnEmptyChart) {
    const vouchers::AccountList list = vouchers::AccountList::fromChart(
        {{QStringLiteral("660201"), QStringLiteral("差旅费")}, {QStringLiteral("6602"), QStringLiteral("管理费用")}});
    EXPECT_EQ(list.fullName(QStringLiteral("660201")), QStringLiteral("管理费用-差旅费"));
    VoucherBook b;
    b.chart->RangeA1(QStringLiteral("A3:C20")).ClearContents();
    sheet::Worksheet* lookup = b.wb->addSheet(layout::kLookupSheet);
    lookup->Cells(2, 1).setValue(CellValue::number(1122));
    lookup->Cells(2, 2).setValue(CellValue::text(QStringLiteral("应收账款")));
    lookup->Cells(2, 3).setValue(CellValue::text(QStringLiteral("应收账款")));
    b.vouchers->Activate();
    b.type(3, 4, QStringLiteral("1122"));
    EXPECT_EQ(b.text(3, 5), QStringLiteral("应收账款"));
}

// A nonzero row16, row21 or row28 writes "1" to that settings row; zero leaves the row as the
// fixture has it.
struct NumberCase {
    const char* what;
    int row16, row21, row28;
    const char* secondDate;   // date of line 5 (lines 3 and 4 are one balanced voucher of 2025-03-10)
    const char* expected;     // 凭证号 of line 5
};

// Row 16 starts a new voucher when the date changes, row 21 when the voucher above balances, and
// row 28 carries the numbers on across months. The last case has rows 16 and 21 off and still goes
// from 记-1 to 记-2, so a new month starts a new voucher by itself.
TEST(VoucherNumbers, FollowTheSettings) {
    const NumberCase cases[] = {
        {"same day, nothing set: the voucher goes on", 0, 0, 0, "2025-03-10", "记-1"},
        {"new day, row 16 off", 0, 0, 0, "2025-03-11", "记-1"},
        {"new day, row 16 on", 1, 0, 0, "2025-03-11", "记-2"},
        {"same day, row 16 on", 1, 0, 0, "2025-03-10", "记-1"},
        {"balanced above, row 21 on", 0, 1, 0, "2025-03-10", "记-2"},
        {"new month starts at 1", 1, 1, 0, "2025-04-01", "记-1"},
        {"new month, row 28 continuous", 0, 0, 1, "2025-04-01", "记-2"},
    };
    for (const NumberCase& c : cases) {
        VoucherBook b;
        if (c.row16) b.setting(16, QStringLiteral("1"));
        if (c.row21) b.setting(21, QStringLiteral("1"));
        if (c.row28) b.setting(28, QStringLiteral("1"));
        b.type(3, 1, QStringLiteral("2025-03-10"));
        b.type(3, 6, QStringLiteral("100"));
        b.type(4, 1, QStringLiteral("10"));
        b.type(4, 7, QStringLiteral("100"));
        ASSERT_EQ(b.text(3, 2), QStringLiteral("记-1")) << c.what;
        ASSERT_EQ(b.text(4, 2), QStringLiteral("记-1")) << c.what;
        b.type(5, 1, QString::fromUtf8(c.secondDate));
        EXPECT_EQ(b.text(5, 2), QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST(VoucherNumbers, UnbalancedVoucherKeepsItsNumberAndABareNumberGetsTheWord) {
    VoucherBook b;
    b.setting(21, QStringLiteral("1"));
    b.setting(18, QStringLiteral("转-"));
    b.type(3, 1, QStringLiteral("2025-03-10"));
    b.type(3, 6, QStringLiteral("100"));
    b.type(4, 1, QStringLiteral("10"));
    EXPECT_EQ(b.text(4, 2), QStringLiteral("转-1"));
    b.type(6, 2, QStringLiteral("7"));
    EXPECT_EQ(b.text(6, 2), QStringLiteral("转-7"));
    // after a line without a date the numbering starts again
    b.type(7, 1, QStringLiteral("2025-03-12"));
    EXPECT_EQ(b.text(7, 2), QStringLiteral("转-1"));
}

// A blank row ends the voucher above it, not the month's numbering: a line dated below it
// takes the month's next number (never one the month holds), and a new month its first one.
TEST(VoucherNumbers, BelowABlankRowTheMonthsNextNumber) {
    struct Line { int row; const char* date; const char* number; };
    struct Case {
        const char* what;
        std::vector<Line> lines;   // written with events off
        bool row28;
        int typedRow;
        const char* typedDate;
        const char* expected;
    } const cases[] = {
        {"one blank row", {{3, "2025-03-10", "记-1"}, {4, "2025-03-10", "记-1"}}, false, 6, "12", "记-2"},
        {"several blank rows", {{3, "2025-03-10", "记-1"}, {4, "2025-03-11", "记-2"}}, false, 9, "15", "记-3"},
        {"numbers out of order: past the highest", {{3, "2025-03-10", "记-2"}, {4, "2025-03-11", "记-1"}}, false, 6, "12", "记-3"},
        {"the month's lines only", {{3, "2025-02-10", "记-7"}, {4, "2025-03-01", "记-1"}}, false, 6, "12", "记-2"},
        {"another month below the blank row", {{3, "2025-03-10", "记-4"}}, false, 5, "2025-04-02", "记-1"},
        {"another month, continuous numbers", {{3, "2025-03-10", "记-4"}}, true, 5, "2025-04-02", "记-5"},
        {"blank rows above the first line", {}, false, 6, "2025-03-10", "记-1"},
    };
    // The number is one more than the highest the month holds, not than the nearest one above: 记-2
    // followed by 记-1 gives 记-3. February's 记-7 does not count for March, whereas with row 28 on
    // March's 记-4 leads to 记-5 in April.
    for (const Case& c : cases) {
        VoucherBook b;
        if (c.row28) b.setting(28, QStringLiteral("1"));
        // Events are off so that the dates and numbers stay exactly as listed; the change
        // procedure would otherwise number these lines itself and the out-of-order case could not
        // be set up.
        b.app->EnableEvents = false;
        for (const Line& l : c.lines) {
            b.vouchers->Cells(l.row, 1).setDate(vb::fromQDate(QDate::fromString(QString::fromUtf8(l.date), Qt::ISODate)));
            b.vouchers->Cells(l.row, 2).setValue(CellValue::text(QString::fromUtf8(l.number)));
            b.vouchers->Cells(l.row, 4).setValue(1001.0);
        }
        b.app->EnableEvents = true;
        // A bare 12 must take its month from the last dated line above the blank rows. If it fell
        // back to today's month, the line would be the first of July and get 记-1 instead of 记-2.
        b.type(c.typedRow, 1, QString::fromUtf8(c.typedDate));
        EXPECT_EQ(b.text(c.typedRow, 2), QString::fromUtf8(c.expected)) << c.what;
    }
}

// Rows 3 and 4 join through a date and row 5 through an account code alone, so a line need not
// begin with its date to extend the table.
TEST(NewLines, JoinTheTableWithTheBandFormula) {
    VoucherBook b;
    b.type(3, 1, QStringLiteral("2025-03-10"));
    b.type(4, 1, QStringLiteral("10"));
    b.type(5, 4, QStringLiteral("1001"));
    EXPECT_EQ(b.number(3, 21), 1.0);
    EXPECT_EQ(b.vouchers->Cells(4, 21).Formula(), layout::voucherBandFormula(4));
    EXPECT_EQ(b.vouchers->Cells(5, 21).Formula(), layout::voucherBandFormula(5));
    // r2 is the table's last row, so the range itself must have grown to row 5, not just the
    // formulas in column 21.
    EXPECT_EQ(b.vouchers->ListObjects()[0].ref.r2, 5);
}

TEST(ScanHint, ShownWhenAVoucherBalancesAndRow19IsOn) {
    for (const bool on : {false, true}) {
        VoucherBook b;
        if (on) b.setting(19, QStringLiteral("1"));
        b.type(3, 1, QStringLiteral("2025-03-10"));
        b.type(3, 6, QStringLiteral("100"));
        b.type(4, 1, QStringLiteral("10"));
        // Two dated lines with only a debit must not raise the hint. Checking before the credit is
        // typed ties the single hint to the entry that balances the voucher.
        EXPECT_EQ(b.scanHints, 0);
        b.type(4, 7, QStringLiteral("100"));
        EXPECT_EQ(b.scanHints, on ? 1 : 0);
    }
}

} // namespace
