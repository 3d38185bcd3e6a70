// The one chart reader and the one item expansion the balance engines share: where each
// stops, and the explicit choice at an item code that is no number.

#include "book.h"

#include "sheetlayout/layout.h"
#include "platform/sheet/model.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/chart.h"

#include <gtest/gtest.h>

using namespace zt::test;
using namespace readers;
namespace L = ::layout;

namespace {
class ChartReaderTest : public BalanceTest {};

// Lists what the reader hands over before it stops, one "key debit/credit" string per account with
// the amounts in cents, and passes the reader's own end report out through result. The callback
// returns true each time, so an early stop is always the reader's doing.
QStringList keysOf(const SheetColumns& chart, ChartOpenings openings, ChartResult* result) {
    QStringList keys;
    *result = forEachChartAccount(chart, openings, [&](const ChartAccount& a) {
        keys << QStringLiteral("%1 %2/%3").arg(a.key).arg(a.openDebit.cents()).arg(a.openCredit.cents());
        return true;
    });
    return keys;
}
} // namespace

TEST_F(ChartReaderTest, ReadsAccountsUntilABlankRepeatedOrBadCell) {
    struct Case {
        const char* what;
        // The cell to overwrite before reading; row 0 leaves the book as built.
        int row, column;
        sheet::CellValue value;
        ChartOpenings openings;
        ChartEnd end;
        // Where the reader reports its stop; both are 0 when it ended normally, which includes
        // ending at a blank code.
        int endRow, endColumn;
        // Accounts handed over before the stop. The account in the faulty row is not among them: a
        // fault in row 4 leaves only the one from row 3.
        int accounts;
    };
    // A code that is no number ends with RepeatedCode too, so callers cannot tell the two apart by
    // the end value alone. The two limit rows enclose the bound: 999999999999.99 is read, 1E+15 is
    // refused.
    const Case cases[] = {
        {"every account", 0, 0, {}, ChartOpenings::Amounts, ChartEnd::Read, 0, 0, 3},
        {"a blank code ends the rows", 4, L::ccCode, sheet::CellValue(), ChartOpenings::Amounts, ChartEnd::Read, 0, 0, 1},
        {"a repeated code", 5, L::ccCode, txt(QStringLiteral("1001")), ChartOpenings::Amounts, ChartEnd::RepeatedCode, 5, 1, 2},
        {"a code that is no number", 4, L::ccCode, txt(QStringLiteral("10a1")), ChartOpenings::Amounts, ChartEnd::RepeatedCode, 4, 1, 1},
        {"a bad credit opening", 4, L::ccOpenCredit, txt(QStringLiteral("1..2")), ChartOpenings::Amounts, ChartEnd::BadOpening, 4,
         L::ccOpenCredit, 1},
        // an opening beyond the limit of a voucher amount, as the lines it stands for
        {"an opening of 1E+15", 4, L::ccOpenDebit, sheet::CellValue::number(1e15), ChartOpenings::Amounts, ChartEnd::BadOpening, 4,
         L::ccOpenDebit, 1},
        {"an opening just below the limit", 4, L::ccOpenDebit, sheet::CellValue::number(999999999999.99), ChartOpenings::Amounts,
         ChartEnd::Read, 0, 0, 3},
        {"a bad quantity opening", 5, L::ccOpenQuantityDebit, txt(QStringLiteral("x")), ChartOpenings::AmountsAndQuantities,
         ChartEnd::BadOpening, 5, L::ccOpenQuantityDebit, 2},
        // the quantity columns are not read for amounts, nor any opening for the summary
        {"quantities not asked for", 5, L::ccOpenQuantityDebit, txt(QStringLiteral("x")), ChartOpenings::Amounts, ChartEnd::Read, 0, 0,
         3},
        {"openings not asked for", 4, L::ccOpenDebit, txt(QStringLiteral("x")), ChartOpenings::None, ChartEnd::Read, 0, 0, 3},
    };
    for (const Case& c : cases) {
        resetAll();
        Book b;
        // The accounts fill rows 3 to 5, which is what the row numbers in the cases count on: 1002
        // stands in row 4 and 100201 in row 5.
        b.accounts({{"1001", QStringLiteral("库存现金"), QStringLiteral("借"), 10, 0},
                    {"1002", QStringLiteral("银行存款"), QStringLiteral("借"), 0, 5},
                    {"100201", QStringLiteral("工行"), QStringLiteral("借")}});
        if (c.row) b.chartCell(c.row, c.column, c.value);
        // The same openings value must choose the columns here and steer the reader below, since
        // the reader can only use columns that were asked for.
        const SheetColumns chart(b.sheet(L::kChartSheet), chartColumns(c.openings));
        ChartResult r;
        const QStringList keys = keysOf(chart, c.openings, &r);
        EXPECT_EQ(r.end, c.end) << c.what;
        EXPECT_EQ(r.row, c.endRow) << c.what;
        EXPECT_EQ(r.column, c.endColumn) << c.what;
        EXPECT_EQ(keys.size(), c.accounts) << c.what;
        // No case touches row 3, so the first account is the same throughout: key " 1001" with its
        // leading space, and 10 yuan as 1000 cents. Without openings there are no amounts to
        // compare.
        if (c.openings != ChartOpenings::None && !keys.isEmpty()) {
            EXPECT_EQ(keys.first(), QStringLiteral(" 1001 1000/0")) << c.what;
        }
    }
}

// The message names 科目设置表, the row, the account and what is wrong with the cell.
TEST_F(ChartReaderTest, BadOpeningMessageNamesTheAccountAndTheFault) {
    Book b;
    b.accounts({{"1001", QStringLiteral("库存现金"), QStringLiteral("借"), 10, 0}, {"1002", QStringLiteral("银行存款"), QStringLiteral("借")}});
    // A number out of range and a text that is no number get different wording. The limit applies
    // to the absolute value, hence the negative amount.
    b.chartCell(4, L::ccOpenCredit, sheet::CellValue::number(-1e15));
    b.chartCell(3, L::ccOpenDebit, txt(QStringLiteral("十元")));
    const SheetColumns chart(b.sheet(L::kChartSheet), chartColumns(ChartOpenings::Amounts));
    // The message is asked for directly, without running the reader, which would stop at the bad
    // cell in row 3 and never reach row 4.
    EXPECT_EQ(badOpeningMessage(chart, 4, L::ccOpenCredit),
              QStringLiteral("科目设置表第 4 行（科目 1002） Q 列的年初数“-1E+15”超出可计算的范围（绝对值须小于 1 万亿），请改正后重新计算。"));
    EXPECT_EQ(badOpeningMessage(chart, 3, L::ccOpenDebit),
              QStringLiteral("科目设置表第 3 行（科目 1001） P 列的年初数“十元”不是有效的数字，请改正后重新计算。"));
}

// Items 101 to 103 stand in rows 3 to 5. A bad code in row 4 ends the expansion, so 103 is lost as
// well as the bad row; the rule decides only whether the unclassified row is still wanted.
TEST_F(ChartReaderTest, ItemExpansionEndsAtBadCodesAsEachEngineAsks) {
    struct Case {
        const char* what;
        int row;                   // 项目核算表 row written over in column A (0: none)
        sheet::CellValue code;
        BadItemCode rule;
        QStringList keys;
        // Whether the engine should add a row for amounts without an item. It is true after a
        // complete run and false after a repeated item, even under KeepUnclassified.
        bool unclassified;
        // The sheet row where an item code appears for the second time; 0 when none does.
        int duplicateRow;
    };
    // An item key is the account key, a space and the item code.
    const QString k1 = QStringLiteral(" 1122 101"), k2 = QStringLiteral(" 1122 102"), k3 = QStringLiteral(" 1122 103");
    const Case cases[] = {
        {"every item", 0, {}, BadItemCode::DropUnclassified, {k1, k2, k3}, true, 0},
        {"same for the other rule", 0, {}, BadItemCode::KeepUnclassified, {k1, k2, k3}, true, 0},
        // the drift kept: the account engine drops the unclassified row, the quantity one keeps it
        {"bad code, account engine", 4, txt(QStringLiteral("1x")), BadItemCode::DropUnclassified, {k1}, false, 0},
        {"bad code, quantity engine", 4, txt(QStringLiteral("1x")), BadItemCode::KeepUnclassified, {k1}, true, 0},
        {"a repeated item", 5, txt(QStringLiteral("101")), BadItemCode::KeepUnclassified, {k1, k2}, false, 5},
    };
    for (const Case& c : cases) {
        resetAll();
        Book b;
        b.item(QStringLiteral("101"), 1, QStringLiteral("甲")).item(QStringLiteral("102"), 1, QStringLiteral("乙"));
        b.item(QStringLiteral("103"), 1, QStringLiteral("丙"));
        // Only 102 has an opening; 101 and 103 must be listed all the same.
        b.itemOpening(QStringLiteral("1122"), QStringLiteral("102"), 7, 0);
        if (c.row) {
            sheet::Worksheet& ws = b.sheet(L::kItemSheet);
            ws.Cells(c.row, icCode).setValue(c.code);
        }
        const SheetColumns items(b.sheet(L::kItemSheet), itemColumns());
        const SheetColumns openings(b.sheet(L::kItemOpeningSheet), itemOpeningColumns());
        const ItemExpansion e = expandItems(items, openings, QStringLiteral(" 1122"), sheet::CellValue::number(1122), QChar(u'1'), c.rule);
        QStringList keys;
        for (const AccountItem& it : e.items) keys << it.key;
        EXPECT_EQ(keys, c.keys) << c.what;
        EXPECT_EQ(e.unclassified, c.unclassified) << c.what;
        EXPECT_EQ(e.duplicateRow, c.duplicateRow) << c.what;
        // The bad-code cases yield a single item, so the index needs this guard. Wherever there
        // are two or more, the second is 102 with its 7 yuan, 700 cents.
        if (e.items.size() >= 2) {
            EXPECT_EQ(e.items[1].openDebit, common::Amount::fromCents(700)) << c.what;
        }
    }
}

// A second opening row for the same account and item ends the expansion at that item: 101 is still
// returned, 102 is not. openingRead is how a caller learns of it.
TEST_F(ChartReaderTest, ItemExpansionStopsAfterAnItemWhoseOpeningStandsTwice) {
    Book b;
    b.item(QStringLiteral("101"), 1, QStringLiteral("甲")).item(QStringLiteral("102"), 1, QStringLiteral("乙"));
    b.itemOpening(QStringLiteral("1122"), QStringLiteral("101"), 3, 0).itemOpening(QStringLiteral("1122"), QStringLiteral("101"), 4, 0);
    const SheetColumns items(b.sheet(L::kItemSheet), itemColumns());
    const SheetColumns openings(b.sheet(L::kItemOpeningSheet), itemOpeningColumns());
    const ItemExpansion e = expandItems(items, openings, QStringLiteral(" 1122"), sheet::CellValue::number(1122), QChar(u'1'),
                                        BadItemCode::KeepUnclassified);
    // A fatal check, because the lines below index the first item.
    ASSERT_EQ(e.items.size(), 1u);
    EXPECT_FALSE(e.items[0].openingRead);
    // Neither the second row's 400 nor the sum of 700 may appear.
    EXPECT_EQ(e.items[0].openDebit, common::Amount::fromCents(300));   // the first row's amounts are kept
    // KeepUnclassified covers bad item codes only; a repeated opening drops the unclassified row
    // under that rule too.
    EXPECT_FALSE(e.unclassified);
}

// Only a code made up wholly of the digits 0 to 9 loses its leading zeros, and a code of zeros
// keeps one. Any other text is just trimmed at the ends, so the inner space of "1001 A" stays.
// Numbers are written out in full, without an exponent, so that number 1001 and text "01001" give
// one key.
TEST(CodeKey, DigitsKeyWithoutLeadingZerosAndTextKeysTrimmed) {
    using sheet::CellValue;
    struct Case { CellValue value; const char* key; } cases[] = {
        {CellValue::text(QStringLiteral("01001")), "1001"},
        {CellValue::text(QStringLiteral(" 1001 ")), "1001"},
        {CellValue::number(1001), "1001"},
        {CellValue::number(100101010101), "100101010101"},
        {CellValue::text(QStringLiteral("1001010101010101")), "1001010101010101"},
        {CellValue::text(QStringLiteral("10010101010101010101")), "10010101010101010101"},
        {CellValue::text(QStringLiteral("1001A")), "1001A"},
        {CellValue::text(QStringLiteral(" 1001 A ")), "1001 A"},
        {CellValue::text(QStringLiteral("0")), "0"},
        {CellValue::text(QStringLiteral("000")), "0"},
        {CellValue(), ""},
        {CellValue::number(1001.5), "1001.5"},
        {CellValue::text(QStringLiteral("-01")), "-01"},                // a sign is no digit
        {CellValue::text(QStringLiteral("０１００１")), "０１００１"},  // nor are full-width digits
    };
    for (const Case& c : cases) EXPECT_EQ(codeKey(c.value), QString::fromUtf8(c.key)) << c.key;
    // 16- and 20-digit codes stay distinct where doubles would merge them
    EXPECT_NE(codeKey(QStringLiteral("1001010101010101")), codeKey(QStringLiteral("1001010101010102")));
    // Near 1E+19 neighbouring doubles lie 2048 apart, so these two codes would become equal as
    // numbers. They are also too large for a signed 64-bit integer, so the key has to be built
    // from the text.
    EXPECT_NE(codeKey(QStringLiteral("10010101010101010101")), codeKey(QStringLiteral("10010101010101010102")));
}

// Openings are amounts from the reading on: a cell's fractions of a cent are rounded there, by
// the one rounding rule (half to even), for the chart and for the items alike.
TEST_F(ChartReaderTest, OpeningsAreReadAsCents) {
    Book b;
    // 1.005 is 100.5 cents and goes to the even 100; 0.125 is 12.5 cents and goes to 12, where
    // rounding half up would give 13. 2.0051 is 200.51 cents, no tie, and goes to 201.
    b.accounts({{"1001", QStringLiteral("库存现金"), QStringLiteral("借"), 1.005, 0.125},
                {"1122", QStringLiteral("应收账款"), QStringLiteral("借"), 2.0051, 0}});
    b.item(QStringLiteral("101"), 1, QStringLiteral("甲"));
    // 0.015 is 1.5 cents and must become 2. The nearest double lies slightly below 0.015, so the
    // tie has to be judged on the decimal value; rounding the exact binary value would give 1.
    b.itemOpening(QStringLiteral("1122"), QStringLiteral("101"), 0.015, 33.333333);
    const SheetColumns chart(b.sheet(L::kChartSheet), chartColumns(ChartOpenings::Amounts));
    ChartResult r;
    EXPECT_EQ(keysOf(chart, ChartOpenings::Amounts, &r), (QStringList{QStringLiteral(" 1001 100/12"), QStringLiteral(" 1122 201/0")}));
    const SheetColumns items(b.sheet(L::kItemSheet), itemColumns());
    const SheetColumns openings(b.sheet(L::kItemOpeningSheet), itemOpeningColumns());
    const ItemExpansion e = expandItems(items, openings, QStringLiteral(" 1122"), sheet::CellValue::number(1122), QChar(u'1'),
                                        BadItemCode::KeepUnclassified);
    ASSERT_EQ(e.items.size(), 1u);
    EXPECT_EQ(e.items[0].openDebit, common::Amount::fromCents(2));
    EXPECT_EQ(e.items[0].openCredit, common::Amount::fromCents(3333));
}
