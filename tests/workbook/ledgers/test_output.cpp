// The rows that reach the sheet: chosen years, the 14-column form, the general ledger, and
// the heading texts.

#include "fixture.h"

#include <cmath>

namespace ledgertest {
namespace {

using ledgers::LedgerLine;
using ledgers::RowKind;
using sheet::CellValue;

// Builds a line with just the fields these tests read: period (1), label (4), direction (7) and
// balance (8), plus the voucher number (3) on detail rows. The day, the debit and the credit stay
// empty unless a test sets them. Any balance other than 0 is marked 借, a negative one too, and a
// year total gets the month label, so tests tell the totals apart by kind and not by text.
LedgerLine row(RowKind kind, const QString& period, double balance, const QString& number = QStringLiteral("记-1")) {
    LedgerLine l;
    l.kind = kind;
    l.set(1, CellValue::text(period));
    if (kind == RowKind::Detail) l.set(3, CellValue::text(number));
    l.set(4, CellValue::text(kind == RowKind::Detail ? QStringLiteral("摘要") : kind == RowKind::Opening ? ledgers::openingLabel() : ledgers::monthLabel()));
    l.set(7, CellValue::text(balance == 0 ? QStringLiteral("平") : QStringLiteral("借")));
    l.set(8, CellValue::number(balance));
    return l;
}

// Reduces the lines to keys that compare in order, such as "2024-03*" for an opening row. Only
// opening rows are marked: a detail row and a total of the same month give the same key.
QStringList periods(const std::vector<LedgerLine>& lines) {
    QStringList out;
    for (const LedgerLine& l : lines) out << l.period() + (l.kind == RowKind::Opening ? QStringLiteral("*") : QString());
    return out;
}

// A line keeps every field as it was set, whatever the value: numbers in the number fields
// (with 0 and -0 kept apart from empty), texts, truth values and errors in any field, and a
// field set again holds only its last value.
TEST(LedgerOutput, ALineKeepsEveryFieldAsSet) {
    // The list pairs values that are easily confused: an empty cell with an empty text, and 0 with
    // -0.0.
    const CellValue values[] = {CellValue(), CellValue::number(0), CellValue::number(-0.0), CellValue::number(1234.56),
                                CellValue::text(QStringLiteral("借")), CellValue::text(QString()), CellValue::boolean(true),
                                CellValue::error(sheet::ErrorCode::NA)};
    // Runs every ordered pair of the 8 values through each of the 18 fields, 1152 in all, so each
    // change of type (text to number, error to empty) is covered, as is setting the same value
    // twice.
    for (int n = 1; n <= 18; ++n)
        for (const CellValue& first : values)
            for (const CellValue& last : values) {
                SCOPED_TRACE(n);
                LedgerLine l;
                l.set(n, first);
                l.set(n, last);
                EXPECT_EQ(l.field(n).type(), last.type());
                EXPECT_EQ(l.field(n), last);
                // For doubles 0.0 == -0.0 holds, so a lost sign would not show in a plain
                // comparison of the numbers; the sign bit is compared on its own.
                EXPECT_EQ(std::signbit(l.field(n).asNumber()), std::signbit(last.asNumber()));
                // Setting one field must not spill into another, which matters if fields share
                // storage.
                for (int other = 1; other <= 18; ++other)
                    if (other != n) {
                        EXPECT_TRUE(l.field(other).isEmpty()) << other;
                    }
                // A line set twice must equal a line set once; anything left over from the first
                // value that takes part in == would show here.
                LedgerLine same;
                same.set(n, last);
                EXPECT_TRUE(l == same);
            }
}

TEST(LedgerOutput, ChosenYears) {
    struct Case {
        const char* name;
        std::vector<LedgerLine> lines;
        int start, end;
        QStringList want;   // period keys, * marks an opening row
    };
    // In the first case 2023-05 lies before 2024, so its balance of 500 becomes an opening row,
    // placed in 2024-03 where the postings begin. Without postings in the start year the opening
    // row stands in January, even when a later year has some (2023-01*, then 2024-03). A carried
    // balance of 0 gives no opening row, and a start before the first year keeps the book's own
    // opening row.
    const Case cases[] = {
        {"carried into the first posting month", {row(RowKind::Detail, "2023-05", 500), row(RowKind::Detail, "2024-03", 600)}, 2024, 2024,
         {"2024-03*", "2024-03"}},
        {"nothing in or after the start year", {row(RowKind::Detail, "2023-05", 500)}, 2024, 2024, {"2024-01*"}},
        {"carried balance 0", {row(RowKind::Detail, "2023-05", 0), row(RowKind::Detail, "2024-03", 600)}, 2024, 2024, {"2024-03"}},
        {"start year without postings", {row(RowKind::Detail, "2022-05", 500), row(RowKind::Detail, "2024-03", 600)}, 2023, 2024,
         {"2023-01*", "2024-03"}},
        {"start before the first year", {row(RowKind::Opening, "2022-01", 100), row(RowKind::Detail, "2022-05", 500)}, 2020, 2023,
         {"2022-01*", "2022-05"}},
        {"entries after the end year left out", {row(RowKind::Detail, "2024-05", 1), row(RowKind::Detail, "2025-01", 2)}, 2024, 2024,
         {"2024-05"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(periods(ledgers::chosenYears(c.lines, c.start, c.end)), c.want);
    }
    // The opening row carries the balance fields of the last earlier entry.
    const auto out = ledgers::chosenYears({row(RowKind::Detail, "2023-05", 500)}, 2024, 2024);
    // The only line given is from 2023, so out[0] is the opening row made for 2024. Its balance of
    // 500 comes from that line, while the 1 in field 2 must be made by chosenYears, as row()
    // leaves that field empty.
    EXPECT_EQ(cell(out[0].field(8)), QStringLiteral("500"));
    EXPECT_EQ(cell(out[0].field(2)), QStringLiteral("1"));
    EXPECT_EQ(cell(out[0].field(4)), ledgers::openingLabel());
}

// An end month cuts the end year after it, totals and all; the opening row stays whatever its
// month (it stands in the month of the book's first line), and the years before are whole.
TEST(LedgerOutput, ChosenYearsEndingAtAMonth) {
    struct Case {
        const char* name;
        std::vector<LedgerLine> lines;
        int start, end, endMonth;
        QStringList want;   // period keys, * marks an opening row
    };
    // The first case gives three equal keys because the detail, month total and year total of May
    // all stay, while both July rows go. In the fourth, 2023-08 stays although 8 is past the end
    // month 6, since the cut applies to the end year alone; 2024-08 goes.
    const Case cases[] = {
        {"months after the end month left out",
         {row(RowKind::Detail, "2024-05", 1), row(RowKind::MonthTotal, "2024-05", 1), row(RowKind::YearTotal, "2024-05", 1),
          row(RowKind::Detail, "2024-07", 2), row(RowKind::MonthTotal, "2024-07", 2)},
         2024, 2024, 6, {"2024-05", "2024-05", "2024-05"}},
        {"the end month itself kept", {row(RowKind::Detail, "2024-06", 1), row(RowKind::Detail, "2024-07", 2)}, 2024, 2024, 6, {"2024-06"}},
        {"an opening row in a later month stays", {row(RowKind::Opening, "2024-09", 100), row(RowKind::Detail, "2024-09", 150)}, 2024, 2024, 6,
         {"2024-09*"}},
        {"the earlier years whole", {row(RowKind::Detail, "2023-08", 1), row(RowKind::Detail, "2024-03", 2), row(RowKind::Detail, "2024-08", 3)},
         2023, 2024, 6, {"2023-08", "2024-03"}},
        {"December: the whole year", {row(RowKind::Detail, "2024-12", 1)}, 2024, 2024, 12, {"2024-12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(periods(ledgers::chosenYears(c.lines, c.start, c.end, c.endMonth)), c.want);
    }
}

// An empty 摘要 does not end the copy of the chosen years.
TEST(LedgerOutput, EmptySummaryIsCopied) {
    LedgerLine blank = row(RowKind::Detail, "2024-02", 5);
    // The line without a label stands in the middle, so a copy that stopped at it would also lose
    // the March line after it.
    blank.set(4, CellValue());
    const auto out = ledgers::chosenYears({row(RowKind::Detail, "2024-01", 1), blank, row(RowKind::Detail, "2024-03", 9)}, 2024, 2024);
    EXPECT_EQ(out.size(), 3u);
}

// Vouchers run from 2024 to March 2025 and the whole span is chosen. endMonth is left at its
// default, so the period heading ends at the last voucher month.
ledgers::OutputRequest request(int format, bool general = false) {
    ledgers::OutputRequest r;
    r.format = format;
    r.generalLedger = general;
    r.startYear = r.firstVoucherYear = 2024;
    r.endYear = r.lastVoucherYear = 2025;
    r.lastVoucherMonth = 3;
    r.unitName = QStringLiteral("测试单位");
    return r;
}

// The caption holds the code, two blanks and the name, and the headings repeat it as it stands.
// The currency shows up only in the measure text of format 3.
ledgers::LedgerAccount account() {
    ledgers::LedgerAccount a;
    a.code = QStringLiteral("1002");
    a.caption = QStringLiteral("1002  银行存款");
    a.levelOneName = QStringLiteral("银行存款");
    a.side = QStringLiteral("借");
    a.unitOrCurrency = QStringLiteral("美元");
    return a;
}

TEST(LedgerOutput, SheetsAndColumns) {
    // The second detail line has an empty voucher number on purpose: it tells a filter on the
    // number from a filter on the row kind.
    std::vector<LedgerLine> lines = {row(RowKind::Opening, "2024-01", 100), row(RowKind::Detail, "2024-01", 110),
                                     row(RowKind::Detail, "2024-01", 120, QString()), row(RowKind::MonthTotal, "2024-01", 120)};
    // The amount 680 over the foreign amount 100 gives the rate 6.8 checked below; the foreign
    // balance of 0 on the opening row tests the division that must not be done.
    lines[1].set(5, CellValue::number(680));
    lines[1].set(16, CellValue::number(100));
    lines[0].set(18, CellValue::number(0));
    const auto three = ledgers::layoutLedger(lines, account(), request(1));
    EXPECT_EQ(three.sheetName, ledgers::kDetailSheet);
    EXPECT_EQ(three.block.cols(), 8);
    EXPECT_EQ(three.block.rows(), 4);
    EXPECT_EQ(cell(three.block(4, 4)), ledgers::monthLabel(20));
    EXPECT_EQ(three.title, QStringLiteral("银行存款  明细账"));
    EXPECT_EQ(three.account, QStringLiteral("科目名称：    1002  银行存款"));
    EXPECT_EQ(three.period, QStringLiteral("期间： 2024年1月 至 2025年3月"));
    EXPECT_EQ(three.year, QStringLiteral("2024年"));

    // The general ledger: the rows without a voucher number, a detail line without one too.
    const auto general = ledgers::layoutLedger(lines, account(), request(1, true));
    // Of the four lines only the one numbered 记-1 drops out; the opening row, the unnumbered
    // detail and the month total remain.
    EXPECT_EQ(general.block.rows(), 3);
    EXPECT_EQ(general.title, QStringLiteral("银行存款  总分类账"));
    // Formats 2 and 3 are always detail ledgers, with 8-blank labels.
    const auto foreign = ledgers::layoutLedger(lines, account(), request(3, true));
    // The request asks for a general ledger, yet all four rows stay, the numbered one included.
    EXPECT_EQ(foreign.sheetName, ledgers::kQuantitySheet);
    EXPECT_EQ(foreign.block.rows(), 4);
    EXPECT_EQ(foreign.block.cols(), 14);
    EXPECT_EQ(cell(foreign.block(1, 4)), ledgers::openingLabel(8));
    EXPECT_EQ(cell(foreign.block(2, 5)), QStringLiteral("100"));
    EXPECT_EQ(cell(foreign.block(2, 6)), QStringLiteral("6.8"));      // rate
    EXPECT_EQ(cell(foreign.block(2, 7)), QStringLiteral("680"));
    EXPECT_EQ(cell(foreign.block(2, 9)), QString());                  // no foreign amount: no rate
    // The opening row has a balance of 100 against a foreign balance of 0, so the rate would be
    // 100 / 0; the cell is left empty instead.
    EXPECT_EQ(cell(foreign.block(1, 13)), QString());                 // foreign balance 0: no rate
    EXPECT_EQ(foreign.measure, QStringLiteral("外币币种： 美元               金额单位： 元   "));
    EXPECT_TRUE(foreign.foreignCaptions);
    EXPECT_EQ(foreign.periodCell, QStringLiteral("G3"));
}

TEST(LedgerOutput, ItemHeadingAndPeriods) {
    ledgers::OutputRequest r = request(1);
    r.auxCategory = 2;
    r.itemName = QStringLiteral("甲公司");
    // The item name goes into the heading of a detail ledger, with one blank after the colon
    // instead of four. The general ledger below drops the item though the request still carries
    // it. Both calls pass no lines: the headings do not depend on them.
    EXPECT_EQ(ledgers::layoutLedger({}, account(), r).account, QStringLiteral("科目名称： 1002  银行存款【甲公司】"));
    r.generalLedger = true;
    EXPECT_EQ(ledgers::layoutLedger({}, account(), r).account, QStringLiteral("科目名称：    1002  银行存款"));
    // endMonth comes last and defaults to 0, which means no end month was chosen, so cases without
    // one can leave it out.
    struct Case { int start, end, last, lastMonth; const char* want; int endMonth = 0; };
    // Without an end month, an end year before the last voucher year runs to December (2022
    // against 2024), and the last voucher year itself ends at its last voucher month, 3. A chosen
    // end month wins over both: 6 replaces December, and 2 replaces March.
    const Case cases[] = {{2021, 2022, 2024, 3, "期间： 2021年1月 至 2022年12月"}, {2023, 2024, 2024, 3, "期间： 2023年1月 至 2024年3月"},
                          {2021, 2022, 2024, 3, "期间： 2021年1月 至 2022年6月", 6}, {2020, 2024, 2024, 3, "期间： 2020年1月 至 2024年2月", 2}};
    for (const Case& c : cases) {
        ledgers::OutputRequest p = request(1);
        p.startYear = c.start;
        p.endYear = c.end;
        p.endMonth = c.endMonth;
        p.firstVoucherYear = 2020;
        p.lastVoucherYear = c.last;
        p.lastVoucherMonth = c.lastMonth;
        EXPECT_EQ(ledgers::periodText(p), QString::fromUtf8(c.want));
    }
}

} // namespace
} // namespace ledgertest
