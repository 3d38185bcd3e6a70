/*
 * Checks the ledger preview of one account against small books written cell by cell. A test fills
 * a chart of accounts and voucher lines in a TreeBook, preview() hands both sets of columns to
 * buildPreview, and rowsOf() and numbers() turn the tab-separated result into lists that compare
 * easily. The two helpers complement each other: rowsOf() drops the row number and the blank rows,
 * numbers() keeps just the row number and so still counts the blanks. The viewerRequestOf test
 * needs no book, and the large-book test writes whole blocks instead of single cells.
 */
#include "treebook.h"

#include "platform/vb/vb.h"
#include "workbook/vouchers/ledgerpreview.h"

#include <gtest/gtest.h>

using treetest::TreeBook;

namespace {

// The chart every preview case uses: 1002 银行存款 (debit side) with two banks, 2202 on the
// credit side.
void chart(TreeBook& b, const QVariant& open1002 = QVariant(), const QVariant& openCredit1002 = QVariant()) {
    // The first argument is the sheet row, the third the account's level. An omitted opening
    // amount is an empty QVariant, which the preview treats differently from an explicit 0.
    b.account(3, 1001, 1, QStringLiteral("库存现金"));
    b.account(4, 1002, 1, QStringLiteral("银行存款"), QStringLiteral("借"), open1002, openCredit1002);
    b.account(5, 100201, 2, QStringLiteral("工商银行"));
    b.account(6, 100202, 2, QStringLiteral("建设银行"));
    b.account(7, 2202, 1, QStringLiteral("应付账款"), QStringLiteral("贷"));
}

// start and end are the years asked for, first and last the years the voucher lines span. The
// defaults make the two ranges equal, so the window cuts nothing off unless a test sets them
// apart.
vouchers::Preview preview(const TreeBook& b, const QString& code, bool general = false, int start = 2023, int end = 2024,
                          int first = 2023, int last = 2024) {
    // Filled by position: the four years are all int, so a changed order of the fields would still
    // compile and silently swap the window with the span.
    vouchers::PreviewRequest rq{code, general, start, end, first, last};
    return vouchers::buildPreview(b.chartColumns(vouchers::previewChartColumns()),
                                  b.voucherColumns(vouchers::previewVoucherColumns()), rq);
}

// Rows without the number column, the four empty rows left off: "ym|day|no|summary|dr|cr|dir|bal".
QStringList rowsOf(const vouchers::Preview& p) {
    // Eight cells remain after the number is removed, so a blank row joins to seven bars. The long
    // run of spaces that indents opening and total captions becomes "_" to keep the expected
    // strings readable. A blank row is dropped wherever it stands, not just at the end.
    QStringList out;
    for (const QString& r : p.rows) {
        QStringList cells = r.split(QLatin1Char('\t'));
        cells.removeFirst();
        QString joined = cells.join(QLatin1Char('|'));
        if (joined == QStringLiteral("|||||||")) continue;
        out << joined.replace(QStringLiteral("                    "), QStringLiteral("_"));
    }
    return out;
}

// Takes the first cell of each row, blank rows included. Comparing its size with that of rowsOf()
// shows how many blank rows the preview added.
QStringList numbers(const vouchers::Preview& p) {
    QStringList out;
    for (const QString& r : p.rows) out << r.section(QLatin1Char('\t'), 0, 0);
    return out;
}

} // namespace

// An empty opening cell and an opening of 0 differ: the first gives no opening line, the second
// gives one with its side and a blank balance. The balance is debit less credit on a debit
// account, and a negative result stays on that side: 100 - 350.50 shows as 借 -250.50.
TEST(LedgerPreview, OpeningLinesAndNoLines) {
    struct Case { const char* name; QVariant dr, cr; QStringList rows; };
    const Case cases[] = {
        {"nothing", QVariant(), QVariant(), {}},
        {"opening only", 1500, QVariant(), {"2023-03|1||_期初余额|||借|1,500.00"}},
        {"zero opening keeps its side", 0, QVariant(), {"2023-03|1||_期初余额|||借|"}},
        {"credit larger", 100, 350.5, {"2023-03|1||_期初余额|||借|-250.50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeBook b;
        chart(b, c.dr, c.cr);
        // The line belongs to 1001, outside the previewed account, yet its month is the one the
        // opening line of 1002 shows.
        b.line(3, QStringLiteral("2023-03-02"), QStringLiteral("记-1"), 1001, 10);   // dates the opening line
        const auto p = preview(b, QStringLiteral("1002"));
        EXPECT_EQ(rowsOf(p), c.rows);
        EXPECT_EQ(numbers(p).size(), std::size_t(c.rows.size() + 4));
        // The numbering runs on through the blank rows: with one opening line the last number is
        // 5, with none it is 4.
        EXPECT_EQ(numbers(p).last(), QString::number(c.rows.size() + 4));
    }
}

// Follows the balance of 1002 through both sub-accounts: 1,000 + 500 - 1,500 = 0, shown as 平 with
// a blank amount, then -300, -200 and, in January, 0 again. Year totals add the months, 500 + 100
// = 600 debit and 1,500 + 300 = 1,800 credit; the opening balance is no part of them.
TEST(LedgerPreview, LinesTotalsAndBalances) {
    TreeBook b;
    chart(b, 1000);
    b.line(3, QStringLiteral("2023-11-02"), QStringLiteral("记-1"), 100201, 500);
    b.line(4, QStringLiteral("2023-11-03"), QStringLiteral("记-2"), 1001, 7);          // another account
    // The code is text here and a number on the other lines; both kinds of cell must count under
    // 1002.
    b.line(5, QStringLiteral("2023-11-09"), QStringLiteral("记-3"), QStringLiteral("100202"), QVariant(), 1500);
    b.line(6, QStringLiteral("2023-12-01"), QStringLiteral("记-4"), 100201, QVariant(), 300);
    b.line(7, QStringLiteral("2024-01-04"), QStringLiteral("记-1"), 100202, 200);
    b.line(8, QStringLiteral("2023-12-20"), QStringLiteral("记-5"), 100201, 100);      // out of date order
    const QStringList expected = {
        "2023-11|1||_期初余额|||借|1,000.00",
        "2023-11|2|记-1|摘要|500.00||借|1,500.00",
        "2023-11|9|记-3|摘要||1,500.00|平|",
        "2023-11|||_本月合计|500.00|1,500.00|平|",
        "2023-11|||_本年累计|500.00|1,500.00|平|",
        "2023-12|1|记-4|摘要||300.00|借|-300.00",
        "2023-12|20|记-5|摘要|100.00||借|-200.00",         // typed last, listed at its date
        "2023-12|||_本月合计|100.00|300.00|借|-200.00",
        "2023-12|||_本年累计|600.00|1,800.00|借|-200.00",
        "2024-01|4|记-1|摘要|200.00||平|",
        "2024-01|||_本月合计|200.00||平|",
        "2024-01|||_本年累计|200.00||平|",   // a new year starts its own totals
    };
    const auto p = preview(b, QStringLiteral("1002"));
    EXPECT_EQ(rowsOf(p), expected);
    EXPECT_EQ(p.title, QStringLiteral("银行存款  明细账"));
    // 100201 has no opening amount of its own and does not inherit the 1,000 of 1002, so its first
    // row is a voucher line and its balance starts from zero.
    EXPECT_EQ(p.caption, QStringLiteral("科目名称：    1002  银行存款"));
    // a sub-account: its own lines, the full name, the level-1 title
    const auto sub = preview(b, QStringLiteral("100201"));
    EXPECT_EQ(sub.caption, QStringLiteral("科目名称：    100201  银行存款-工商银行"));
    EXPECT_EQ(sub.title, QStringLiteral("银行存款  明细账"));
    EXPECT_EQ(rowsOf(sub).first(), QStringLiteral("2023-11|2|记-1|摘要|500.00||借|500.00"));
    // the credit side counts the other way
    TreeBook c;
    chart(c);
    c.line(3, QStringLiteral("2023-11-02"), QStringLiteral("记-1"), 2202, 100, 250);
    // For an account on the 贷 side the balance is credit less debit: 250 - 100 = 150.
    EXPECT_EQ(rowsOf(preview(c, QStringLiteral("2202"))).first(), QStringLiteral("2023-11|2|记-1|摘要|100.00|250.00|贷|150.00"));
}

// General mode leaves the voucher lines out and keeps the opening line plus two totals for each of
// the two months, five rows. With the four blank rows the numbers run 1 to 9 without gaps, so
// numbering has to follow the filtering.
TEST(LedgerPreview, GeneralModeNumbersItsOwnRows) {
    TreeBook b;
    chart(b, 1000);
    b.line(3, QStringLiteral("2023-11-02"), QStringLiteral("记-1"), 100201, 500);
    b.line(4, QStringLiteral("2023-12-02"), QStringLiteral("记-2"), 100201, 500);
    const auto p = preview(b, QStringLiteral("1002"), true);
    EXPECT_EQ(p.title, QStringLiteral("银行存款  总分类账"));
    EXPECT_EQ(numbers(p), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // Cell 3, counted from 0 with the row number first, holds the voucher number, which opening
    // and total rows leave empty.
    for (const QString& r : p.rows) EXPECT_TRUE(r.section(QLatin1Char('\t'), 3, 3).isEmpty()) << qPrintable(r);
    EXPECT_EQ(rowsOf(p).size(), 5);
}

// Every month with lines gives three rows here: the line and two totals. The full span is
// therefore 1 + 3 × 3 = 10 rows, and from 2023 it is 1 + 2 × 3 = 7. Lines before the window still
// move the opening balance: 100 + 50 = 150, then 160, then 165. Past the last line there is no
// month to borrow, so the opening line takes January of the start year.
TEST(LedgerPreview, YearWindows) {
    // lines in 2022, 2023 (none in 2024), 2025
    TreeBook b;
    chart(b, 100);
    b.line(3, QStringLiteral("2022-06-01"), QStringLiteral("记-1"), 1002, 50);
    b.line(4, QStringLiteral("2023-02-01"), QStringLiteral("记-1"), 1002, 10);
    b.line(5, QStringLiteral("2025-03-01"), QStringLiteral("记-1"), 1002, 5);
    struct Case { const char* name; int start, end; QStringList first; int count; };
    const Case cases[] = {
        {"the voucher span: everything", 2022, 2025, {"2022-06|1||_期初余额|||借|100.00"}, 10},
        {"from 2023: an opening line with 2022's balance", 2023, 2025, {"2023-02|1||_期初余额|||借|150.00"}, 7},
        // the start year has no lines: the opening line still leads the first line of the range
        {"from 2024", 2024, 2025, {"2025-03|1||_期初余额|||借|160.00"}, 4},
        {"after the last line", 2026, 2026, {"2026-01|1||_期初余额|||借|165.00"}, 1},
        {"before the first line", 2020, 2021, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList rows = rowsOf(preview(b, QStringLiteral("1002"), false, c.start, c.end, 2022, 2025));
        EXPECT_EQ(rows.size(), c.count);
        // EXPECT_EQ does not end the test, so a wrong row count still reaches this point; first()
        // on an empty list must be avoided.
        if (!c.first.isEmpty() && !rows.isEmpty()) {
            EXPECT_EQ(rows.first(), c.first.first());
        }
    }
    // a zero balance carried into the range gives no opening line
    TreeBook z;
    chart(z);
    // Debit and credit of 50 cancel out, which leaves a carried balance of exactly zero.
    z.line(3, QStringLiteral("2022-06-01"), QStringLiteral("记-1"), 1002, 50, 50);
    z.line(4, QStringLiteral("2023-02-01"), QStringLiteral("记-1"), 1002, 10);
    EXPECT_EQ(rowsOf(preview(z, QStringLiteral("1002"), false, 2023, 2023, 2022, 2023)).first(),
              QStringLiteral("2023-02|1|记-1|摘要|10.00||借|10.00"));
}

// An empty voucher number must not make the line look like a total or end its month: November
// still gets its own two totals before December's line, two months of three rows each.
TEST(LedgerPreview, FirstLineWithoutVoucherNumberStillGetsItsTotals) {
    TreeBook b;
    chart(b);
    b.line(3, QStringLiteral("2023-11-02"), QString(), 1002, 500);
    b.line(4, QStringLiteral("2023-12-02"), QStringLiteral("记-2"), 1002, 100);
    const QStringList rows = rowsOf(preview(b, QStringLiteral("1002")));
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[1], QStringLiteral("2023-11|||_本月合计|500.00||借|500.00"));
}

// The faulty line stands in row 4 below a good one, so the message has to name the cell that
// failed and not the first line. Dates and amounts are checked just for lines of the previewed
// account; codes are stricter, as ReadsACodeAsTheReportsDo shows.
TEST(LedgerPreview, UnreadableCellsOfMatchingLinesStop) {
    struct Case { const char* name; QString date; QVariant debit, credit; QString cell; };
    const Case cases[] = {
        {"date text", QStringLiteral("十一月"), 10, QVariant(), QStringLiteral("A4")},
        {"empty date", QString(), 10, QVariant(), QStringLiteral("A4")},
        {"debit text", QStringLiteral("2023-11-05"), QStringLiteral("十元"), QVariant(), QStringLiteral("F4")},
        {"credit text", QStringLiteral("2023-11-05"), QVariant(), QStringLiteral("x"), QStringLiteral("G4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeBook b;
        chart(b);
        b.line(3, QStringLiteral("2023-11-02"), QStringLiteral("记-1"), 1002, 500);
        b.line(4, c.date, QStringLiteral("记-2"), 1002, c.debit, c.credit);
        try {
            preview(b, QStringLiteral("1002"));
            ADD_FAILURE() << "no stop";
        } catch (const vouchers::PreviewError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("凭证表 ") + c.cell)) << qPrintable(e.message());
        }
        // the same faults on another account's line do not matter
        EXPECT_NO_THROW(preview(b, QStringLiteral("1001")));
    }
    // empty amounts are 0, numeric text is read
    TreeBook b;
    chart(b);
    b.line(3, QStringLiteral("2023-11-02"), QStringLiteral("记-1"), 1002, QVariant(), QVariant());
    b.line(4, QStringLiteral("2023-11-03"), QStringLiteral("记-2"), 1002, QStringLiteral("1,000.50"));
    // Index 1 because the line without amounts keeps its own row at index 0. The thousands
    // separator in the text is accepted.
    EXPECT_EQ(rowsOf(preview(b, QStringLiteral("1002")))[1], QStringLiteral("2023-11|3|记-2|摘要|1,000.50||借|1,000.50"));
}

// A line's code as the reports read it: blanks around it (full-width ones too) are none of it,
// so " 100201 " counts under 1002; a code that names no account (a blank inside, a letter,
// full-width digits) stops the preview naming its cell, as it stops them, whichever account is
// previewed.
TEST(LedgerPreview, ReadsACodeAsTheReportsDo) {
    TreeBook b;
    chart(b);
    b.line(3, QStringLiteral("2023-11-02"), QStringLiteral("记-1"), 1002, 500);
    b.line(4, QStringLiteral("2023-11-03"), QStringLiteral("记-2"), QStringLiteral(" 100201 "), 20);
    b.line(5, QStringLiteral("2023-11-04"), QStringLiteral("记-3"), QStringLiteral("\u30001002"), 3);
    // All three spellings add up: 500 + 20 + 3 = 523.
    EXPECT_EQ(rowsOf(preview(b, QStringLiteral("1002"))).last(), QStringLiteral("2023-11|||_本年累计|523.00||借|523.00"));
    for (const char* wrong : {"10 02", "1002a", "\uFF11\uFF10\uFF10\uFF12"}) {
        SCOPED_TRACE(wrong);
        TreeBook w;
        chart(w);
        w.line(3, QStringLiteral("2023-11-02"), QStringLiteral("记-1"), 1002, 500);
        w.line(4, QStringLiteral("2023-11-03"), QStringLiteral("记-2"), QString::fromUtf8(wrong), 20);
        // 1001 has no lines in this book, so its stop proves that codes are checked before lines
        // are picked by account.
        for (const char* account : {"1002", "1001"}) {
            try {
                preview(w, QString::fromUtf8(account));
                ADD_FAILURE() << "no stop: " << account;
            } catch (const vouchers::PreviewError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("凭证表 D4 单元格的科目代码"))) << qPrintable(e.message());
            }
        }
    }
}

// Lines, totals and the running balance are amounts: each line in cents as its cell shows it,
// so float noise never leaves a "0.00" where the lines net to nothing.
TEST(LedgerPreview, LinesAndBalancesInCents) {
    TreeBook b;
    chart(b);
    b.line(3, QStringLiteral("2023-11-02"), QStringLiteral("记-1"), 1002, 0.1);
    b.line(4, QStringLiteral("2023-11-03"), QStringLiteral("记-2"), 1002, 0.2);
    b.line(5, QStringLiteral("2023-11-04"), QStringLiteral("记-3"), 1002, QVariant(), 0.3);
    b.line(6, QStringLiteral("2023-11-05"), QStringLiteral("记-4"), 1002, 0.004);
    b.line(7, QStringLiteral("2023-11-06"), QStringLiteral("记-5"), 1002, QVariant(), -0.1);
    const QStringList rows = rowsOf(preview(b, QStringLiteral("1002")));
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[2], QStringLiteral("2023-11|4|记-3|摘要||0.30|平|"));
    EXPECT_EQ(rows[3], QStringLiteral("2023-11|5|记-4|摘要|||平|"));   // 0.004 is no cent
    EXPECT_EQ(rows[5], QStringLiteral("2023-11|||_本月合计|0.30|0.20|借|0.10"));
    // an amount beyond the amounts the system computes with stops the preview, naming its cell
    b.line(8, QStringLiteral("2023-11-07"), QStringLiteral("记-6"), 1002, 1e20);
    try {
        preview(b, QStringLiteral("1002"));
        ADD_FAILURE() << "no stop";
    } catch (const vouchers::PreviewError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("凭证表 F8"))) << qPrintable(e.message());
    }
}

// The grid hands over its cells as text, and the result is filled through the pointer when the
// function returns true. Rows without a voucher number are refused, and so is 30 February, which
// must not roll over into March.
TEST(LedgerPreview, ViewerRequestOfAGridRow) {
    vouchers::ViewerRequest rq;
    ASSERT_TRUE(vouchers::viewerRequestOf(QStringLiteral("2023-05"), QStringLiteral("7"), QStringLiteral("记-12"), &rq));
    EXPECT_EQ(rq.yearMonth, QStringLiteral("2023-05"));
    EXPECT_EQ(rq.year, 2023);
    EXPECT_EQ(rq.month, 5);
    EXPECT_EQ(rq.voucherNo, QStringLiteral("记-12"));
    EXPECT_EQ(rq.date, vb::DateSerial(2023, 5, 7));
    struct Case { const char* name; QString ym, day, no; };
    const Case none[] = {
        {"no voucher number", QStringLiteral("2023-05"), QStringLiteral("7"), QString()},
        {"a total row", QStringLiteral("2023-05"), QString(), QString()},
        {"no date", QStringLiteral("2023-02"), QStringLiteral("30"), QStringLiteral("记-1")},
    };
    for (const Case& c : none) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(vouchers::viewerRequestOf(c.ym, c.day, c.no, &rq));
    }
}

// No fixed bounds: more than 50,000 lines of one account, and an account below row 5000 of
// the chart.
TEST(LedgerPreview, LargeBooksHaveNoFixedBounds) {
    // The filler codes run from 5000 to 9999, so none is a prefix of 1002 or 100201. Block row 1
    // lands on sheet row 3, which puts the two real accounts in rows 5003 and 5004.
    TreeBook b;
    const int lines = 50010, filler = 5000;
    sheet::Block chart(filler + 2, 5);
    for (int i = 0; i < filler; ++i) {
        chart(i + 1, 1) = sheet::CellValue::number(5000 + i);
        chart(i + 1, 2) = sheet::CellValue::number(1);
        chart(i + 1, 3) = sheet::CellValue::text(QStringLiteral("填充"));
    }
    chart(filler + 1, 1) = sheet::CellValue::number(1002);
    chart(filler + 1, 2) = sheet::CellValue::number(1);
    chart(filler + 1, 3) = sheet::CellValue::text(QStringLiteral("银行存款"));
    chart(filler + 1, 5) = sheet::CellValue::text(QStringLiteral("借"));
    chart(filler + 2, 1) = sheet::CellValue::number(100201);
    chart(filler + 2, 2) = sheet::CellValue::number(2);
    chart(filler + 2, 3) = sheet::CellValue::text(QStringLiteral("工商银行"));
    chart(filler + 2, 5) = sheet::CellValue::text(QStringLiteral("借"));
    b.chart->Cells(3, 1).Resize(filler + 2, 5).setValues(chart);
    // One block write replaces 50,010 single ones. Every line is a debit of 1 on the same date, so
    // the final balance equals the number of lines.
    sheet::Block rows(lines, 7);
    const double date = vb::DateSerial(2024, 3, 5);
    for (int i = 1; i <= lines; ++i) {
        rows(i, 1) = sheet::CellValue::number(date);
        rows(i, 2) = sheet::CellValue::text(QStringLiteral("记-1"));
        rows(i, 4) = sheet::CellValue::number(100201);
        rows(i, 6) = sheet::CellValue::number(1);
    }
    b.vouchers->Cells(3, 1).Resize(lines, 7).setValues(rows);
    const auto p = preview(b, QStringLiteral("100201"), false, 2024, 2024, 2024, 2024);
    EXPECT_EQ(p.rows.size(), lines + 2 + 4);
    EXPECT_EQ(p.caption, QStringLiteral("科目名称：    100201  银行存款-工商银行"));
    // Rows 0 to lines - 1 are the voucher lines, then come the month total and, at lines + 1, the
    // year total. Cell 8 is the balance.
    EXPECT_EQ(p.rows[lines + 1].section(QLatin1Char('\t'), 8, 8), QStringLiteral("50,010.00"));
}
