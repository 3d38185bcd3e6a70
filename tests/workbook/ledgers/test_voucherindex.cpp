// The voucher lines by account, read once for many ledgers: each account gets exactly the
// lines the line filter gives it, and a ledger built from a shared index equals one built
// alone.

#include "fixture.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/ledgers/builder.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/vouchers.h"

namespace ledgertest {
namespace {

using sheet::CellValue;

// Codes as they are typed into 凭证表: numbers, text, a blank inside, a leading zero.
LedgerBook& mixedCodes(LedgerBook& b) {
    b.accounts({Account(QStringLiteral("1001"), QStringLiteral("库存现金")),
                Account(QStringLiteral("1002"), QStringLiteral("银行存款")),
                Account(QStringLiteral("100201"), QStringLiteral("工行")),
                Account(QStringLiteral("10020101"), QStringLiteral("活期")),
                Account(QStringLiteral("100202"), QStringLiteral("建行")),
                Account(QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"))});
    b.line({2024, 1, 2, QStringLiteral("1001"), 10.0, {}});        // row 3
    b.line({2024, 1, 3, QStringLiteral("100201"), 20.0, {}});      // row 4
    b.line({2024, 1, 4, QStringLiteral("10020101"), 30.0, {}});    // row 5
    b.line({2024, 2, 1, QStringLiteral("1002"), {}, 5.0});         // row 6
    b.line({2024, 2, 2, QStringLiteral("2202"), {}, 40.0});        // row 7
    b.line({2024, 2, 3, QStringLiteral("100202"), 50.0, {}});      // row 8
    b.line({2024, 3, 1, QStringLiteral("10021"), 1.0, {}});        // row 9: no account, still under 1002
    b.line({2024, 3, 2, QStringLiteral("100"), 2.0, {}});          // row 10: shorter than every account
    b.line({2024, 3, 3, QStringLiteral("01002"), 3.0, {}});        // row 11: "0100" is not 1002
    b.line({2024, 3, 4, QStringLiteral("100201"), 4.0, {}});       // row 12
    b.line({2024, 3, 5, QStringLiteral("100201"), 6.0, {}});       // row 13: blanks around it, a full-width one too
    // typed as text: the leading zero, the code of row 12, the blanks
    for (int r : {11, 12, 13}) {
        const QString code = QStringList{QStringLiteral("01002"), QStringLiteral("100201"), QStringLiteral("\u3000100201 ")}[r - 11];
        b.sheet(layout::kVoucherSheet).Cells(r, layout::vcCode).setValue(CellValue::text(code));
    }
    return b;
}

// The rows the plain filter gives `code`: the lines up to the last dated row whose code, read
// as the reports read it (blanks around it aside), begins with the code.
std::vector<int> filtered(const readers::SheetColumns& v, const QString& code) {
    std::vector<int> rows;
    for (int r = layout::kFirstDataRow; r <= readers::lastDatedRow(v); ++r) {
        if (v.at(r, layout::vcDate).isEmpty()) continue;
        const accounting::LineCode line = accounting::lineCode(readers::codeText(v.at(r, layout::vcCode)));
        if (ledgers::startsWithCode(line.code, code)) rows.push_back(r);
    }
    return rows;
}

TEST_F(LedgerTest, VoucherIndexGivesEachAccountItsLinesAndItsSubAccounts) {
    LedgerBook b;
    mixedCodes(b);
    const readers::SheetColumns v(b.sheet(layout::kVoucherSheet), ledgers::voucherColumns());
    const QStringList asked = {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("100201"),
                               QStringLiteral("10020101"), QStringLiteral("100202"), QStringLiteral("2202"),
                               QStringLiteral("1"), QStringLiteral("9999")};
    const ledgers::VoucherIndex index(v, asked);
    struct Case {
        const char* code;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"1001", {3}},
        {"1002", {4, 5, 6, 8, 9, 12, 13}},
        {"100201", {4, 5, 12, 13}},
        {"10020101", {5}},
        {"100202", {8}},
        {"2202", {7}},
        {"1", {3, 4, 5, 6, 8, 9, 10, 12, 13}},
        {"9999", {}},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(index.covers(code));
        EXPECT_EQ(index.rowsOf(code), c.rows);
        EXPECT_EQ(index.rowsOf(code), filtered(v, code));   // the line filter's rows, no more, no less
    }
    // A code not asked for is not covered and has no rows; the same value of another
    // length is another account.
    for (const char* other : {"2001", "01001", "10010"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(index.covers(QString::fromUtf8(other)));
        EXPECT_TRUE(index.rowsOf(QString::fromUtf8(other)).empty());
    }
}

// A code that names no account by the reports' rule (a blank inside, a letter, full-width digits,
// a number that is no whole code) stops the ledger naming its cell, as it stops the reports,
// rather than be left out of every ledger while they refuse it.
TEST_F(LedgerTest, VoucherIndexStopsOnACodeTheReportsRefuse) {
    const CellValue codes[] = {CellValue::text(QStringLiteral("10 01")), CellValue::text(QStringLiteral("1001a")),
                               CellValue::text(QStringLiteral("\uFF11\uFF10\uFF10\uFF11")), CellValue::number(1001.5)};
    for (const CellValue& code : codes) {
        SCOPED_TRACE(readers::codeText(code).toStdString());
        LedgerBook b;
        b.account(Account(QStringLiteral("1001"), QStringLiteral("库存现金")));
        b.line({2024, 1, 2, QStringLiteral("1001"), 10.0, {}});   // row 3
        b.line({2024, 1, 3, QStringLiteral("1001"), 20.0, {}});   // row 4
        sheet::Worksheet& ws = b.sheet(layout::kVoucherSheet);
        ws.Cells(4, layout::vcCode).setValue(code);
        QString stop;
        try {
            ledgers::VoucherIndex(readers::voucherColumns(ws, ledgers::voucherColumns()), {QStringLiteral("1001")});
        } catch (const ui::CommandStop& e) {
            stop = e.message();
        }
        EXPECT_TRUE(stop.contains(QStringLiteral("凭证表第 4 行 D4 单元格"))) << stop.toStdString();
        EXPECT_TRUE(stop.contains(QStringLiteral("不是有效的科目代码"))) << stop.toStdString();
    }
}

// A row without a date among the lines: an empty one is skipped, not an end; a line whose
// date is missing stops the build naming it; what stands below the last dated row is no line.
TEST_F(LedgerTest, VoucherIndexSkipsEmptyRowsAndStopsAtALineWithoutADate) {
    LedgerBook b;
    b.account(Account(QStringLiteral("1002"), QStringLiteral("银行存款")));
    for (int d = 2; d <= 5; ++d) b.line({2024, 1, d, QStringLiteral("1002"), 10.0 * d, {}});   // rows 3-6
    sheet::Worksheet& ws = b.sheet(layout::kVoucherSheet);
    ws.RangeA1(QStringLiteral("A4:U4")).ClearContents();
    ws.Cells(8, layout::vcSummary).setValue(CellValue::text(QStringLiteral("还没填完的一行")));
    ws.Cells(8, layout::vcDebit).setValue(5.0);
    auto rows = [&] {
        const readers::SheetColumns v = readers::voucherColumns(ws, ledgers::voucherColumns());
        return ledgers::VoucherIndex(v, {QStringLiteral("1002")}).rowsOf(QStringLiteral("1002"));
    };
    EXPECT_EQ(rows(), (std::vector<int>{3, 5, 6}));
    ws.Cells(5, layout::vcDate).ClearContents();
    try {
        rows();
        ADD_FAILURE() << "read past a line without a date";
    } catch (const ui::CommandStop& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("凭证表第 5 行有金额，但日期（A5）为空"))) << e.message().toStdString();
    }
}

// Every account's ledger from one index of all accounts equals the ledger it gets alone, in
// the three-column, quantity and multi-column forms and with an item filter.
TEST_F(LedgerTest, LinesFromASharedIndexEqualLinesBuiltAlone) {
    LedgerBook b;
    mixedCodes(b);
    b.line({2024, 4, 1, QStringLiteral("100201"), 7.0, {}, QStringLiteral("记-9"), QStringLiteral("项目"), {}, {}, 2.0, {}, {},
            QStringLiteral("101")});
    const readers::SheetColumns chart(b.sheet(layout::kChartSheet), ledgers::chartColumns());
    const readers::SheetColumns v(b.sheet(layout::kVoucherSheet), ledgers::voucherColumns());
    const readers::SheetColumns none;
    const QStringList codes = {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("100201"),
                               QStringLiteral("10020101"), QStringLiteral("100202"), QStringLiteral("2202")};
    const ledgers::VoucherIndex shared(v, codes);
    auto same = [](const std::vector<ledgers::LedgerLine>& a, const std::vector<ledgers::LedgerLine>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    };
    for (const QString& code : codes)
        for (int format : {ledgers::ThreeColumn, ledgers::QuantityAmount, ledgers::MultiColumn}) {
            for (const QString& item : {QString(), QStringLiteral("101")}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(code).arg(format).arg(item).toStdString());
                ledgers::LineInput in;
                in.account = ledgers::findAccount(chart, code, 4, format == ledgers::MultiColumn ? 1 : format);
                in.startYear = 2024;
                in.item.code = item;
                ledgers::MultiColumns columns;
                if (format == ledgers::MultiColumn) {
                    columns = ledgers::childColumns(chart, in.account, 2, 3, none, in.item);
                    in.multi = &columns;
                }
                const auto alone = ledgers::buildLines(chart, v, none, in);
                const auto fromShared = ledgers::buildLines(chart, v, none, in, &shared);
                EXPECT_TRUE(same(alone, fromShared));
                if (code == QStringLiteral("1002") && format == ledgers::ThreeColumn && item.isEmpty()) {
                    EXPECT_EQ(std::count_if(fromShared.begin(), fromShared.end(),
                                            [](const ledgers::LedgerLine& l) { return l.kind == ledgers::RowKind::Detail; }),
                              8);
                }
            }
        }
    // An index that does not cover the account is not trusted: the account's own lines are read.
    ledgers::LineInput in;
    in.account = ledgers::findAccount(chart, QStringLiteral("1002"), 4, 1);
    const ledgers::VoucherIndex other(v, {QStringLiteral("2202")});
    EXPECT_TRUE(same(ledgers::buildLines(chart, v, none, in, &other), ledgers::buildLines(chart, v, none, in)));
}

// A long table is grouped in parts side by side (140,000 rows make two, the second from row
// 70003 on): each code's rows are the scan's, in sheet order, across the border and the empty
// rows at it; the span is the whole table's; of two lines without a date the upper one is named.
TEST_F(LedgerTest, VoucherIndexOfALongTableReadInParts) {
    LedgerBook b;
    b.account(Account(QStringLiteral("1002"), QStringLiteral("银行存款")));
    constexpr int kRows = 140000;
    sheet::Block block(kRows, layout::vcCode);
    const CellValue codes[] = {CellValue::number(1002), CellValue::number(100201), CellValue::text(QStringLiteral("100201")),
                               CellValue::number(2202), CellValue::text(QStringLiteral(" 100201\u3000")), CellValue::number(-0.0)};
    for (int i = 1; i <= kRows; ++i) {
        block(i, layout::vcDate) = CellValue::number(vb::DateSerial(2024, 1, 1 + i % 300));
        block(i, layout::vcCode) = codes[(i * 7) % 6];
    }
    block(50, layout::vcDate) = CellValue::number(vb::DateSerial(2025, 12, 31));     // the latest, in the first part
    block(100000, layout::vcDate) = CellValue::number(vb::DateSerial(2023, 6, 1));   // the earliest, in the second
    for (int r : {70002, 70003})
        for (int c = 1; c <= layout::vcCode; ++c) block(r - 2, c) = CellValue();
    sheet::Worksheet& ws = b.sheet(layout::kVoucherSheet);
    ws.Cells(layout::kFirstDataRow, 1).Resize(kRows, layout::vcCode).setValues(block);
    const readers::SheetColumns v = readers::voucherColumns(ws, ledgers::voucherColumns());
    const QStringList asked = {QStringLiteral("1002"), QStringLiteral("100201"), QStringLiteral("2202"), QStringLiteral("10020"),
                               QStringLiteral("0")};
    const ledgers::VoucherIndex index(v, asked);
    for (const QString& code : asked) EXPECT_EQ(index.rowsOf(code), filtered(v, code)) << code.toStdString();
    EXPECT_EQ(index.span().first().date, vb::DateSerial(2023, 6, 1));
    EXPECT_EQ(index.span().last().date, vb::DateSerial(2025, 12, 31));
    auto stopped = [&] {
        try {
            ledgers::VoucherLines{readers::voucherColumns(ws, ledgers::voucherColumns())};
        } catch (const ui::CommandStop& e) {
            return e.message();
        }
        return QString();
    };
    ws.Cells(120000, layout::vcDate).ClearContents();
    EXPECT_TRUE(stopped().contains(QStringLiteral("A120000"))) << stopped().toStdString();
    ws.Cells(60000, layout::vcDate).ClearContents();
    EXPECT_TRUE(stopped().contains(QStringLiteral("A60000"))) << stopped().toStdString();
}

// An account's long ledger is read in parts side by side (20,000 lines make two): its detail
// rows come in date order, a date's lines as the sheet holds them, across the parts; of two
// amounts that do not read, the upper one is named.
TEST_F(LedgerTest, AnAccountsLongLedgerReadInParts) {
    LedgerBook b;
    b.account(Account(QStringLiteral("1002"), QStringLiteral("银行存款")));
    constexpr int kLines = 20000;
    auto monthOf = [](int i) { return 1 + (i * 7) % 12; };
    auto dayOf = [](int i) { return 1 + i % 28; };
    sheet::Block block(kLines, layout::vcDebit);
    for (int i = 0; i < kLines; ++i) {
        block(i + 1, layout::vcDate) = CellValue::number(vb::DateSerial(2024, monthOf(i), dayOf(i)));
        block(i + 1, layout::vcNumber) = CellValue::text(QStringLiteral("记-1"));
        block(i + 1, layout::vcCode) = CellValue::number(1002);
        block(i + 1, layout::vcDebit) = CellValue::number(i + 1);
    }
    sheet::Worksheet& ws = b.sheet(layout::kVoucherSheet);
    ws.Cells(layout::kFirstDataRow, 1).Resize(kLines, layout::vcDebit).setValues(block);
    const readers::SheetColumns chart(b.sheet(layout::kChartSheet), ledgers::chartColumns());
    const readers::SheetColumns none;
    ledgers::LineInput in;
    in.account = ledgers::findAccount(chart, QStringLiteral("1002"), 4, 1);
    in.startYear = 2024;
    auto build = [&] { return ledgers::buildLines(chart, readers::voucherColumns(ws, ledgers::voucherColumns()), none, in); };
    std::vector<int> expected(kLines);
    for (int i = 0; i < kLines; ++i) expected[std::size_t(i)] = i;
    std::stable_sort(expected.begin(), expected.end(), [&](int x, int y) {
        return std::pair(monthOf(x), dayOf(x)) < std::pair(monthOf(y), dayOf(y));
    });
    for (int& i : expected) ++i;   // the line's debit
    std::vector<int> shown;
    for (const ledgers::LedgerLine& l : build())
        if (l.kind == ledgers::RowKind::Detail) shown.push_back(int(l.field(5).asNumber()));
    EXPECT_EQ(shown, expected);
    auto stopped = [&] {
        try {
            build();
        } catch (const ui::CommandStop& e) {
            return e.message();
        }
        return QString();
    };
    ws.Cells(15000, layout::vcDebit).setValue(CellValue::text(QStringLiteral("一百")));
    EXPECT_TRUE(stopped().contains(QStringLiteral("F15000"))) << stopped().toStdString();
    ws.Cells(5000, layout::vcDebit).setValue(CellValue::text(QStringLiteral("一百")));
    EXPECT_TRUE(stopped().contains(QStringLiteral("F5000"))) << stopped().toStdString();
}

// The lines sorted by code once give every account the rows a scan for it gives, whatever the
// code's length or form; a line without a date stops them as it stops the scan.
TEST_F(LedgerTest, VoucherIndexFromSortedLinesEqualsTheScan) {
    LedgerBook b;
    mixedCodes(b);
    const readers::SheetColumns v(b.sheet(layout::kVoucherSheet), ledgers::voucherColumns());
    const ledgers::VoucherLines lines(v);
    ledgers::VoucherIndex index;
    for (const char* code : {"1001", "1002", "100201", "10020101", "100202", "2202", "1", "9999", "100", "10021", "01002", "0100"}) {
        SCOPED_TRACE(code);
        const QString c = QString::fromUtf8(code);
        index.cover(lines, c);
        index.cover(lines, c);   // twice: the rows are not doubled
        EXPECT_TRUE(index.covers(c));
        EXPECT_EQ(index.rowsOf(c), ledgers::VoucherIndex(v, {c}).rowsOf(c));
    }
    sheet::Worksheet& ws = b.sheet(layout::kVoucherSheet);
    ws.Cells(6, layout::vcDate).ClearContents();
    const readers::SheetColumns undated(ws, ledgers::voucherColumns());
    QString scanned, sorted;
    try {
        ledgers::VoucherIndex(undated, {QStringLiteral("2202")});
    } catch (const ui::CommandStop& e) {
        scanned = e.message();
    }
    try {
        ledgers::VoucherLines{undated};
    } catch (const ui::CommandStop& e) {
        sorted = e.message();
    }
    EXPECT_FALSE(scanned.isEmpty());
    EXPECT_EQ(sorted, scanned);
}

// 明细账 as written: every cell's value and formula over the used range.
QStringList writtenLedger(sheet::Workbook& wb) {
    QStringList out;
    sheet::Worksheet* ws = wb.findSheet(ledgers::kDetailSheet);
    if (!ws) return out;
    const sheet::Area used = ws->UsedRange().area();
    for (int r = 1; r <= used.r2; ++r)
        for (int c = 1; c <= used.c2; ++c) out << cell(ws->Cells(r, c).Value()) + QLatin1Char('|') + ws->Cells(r, c).Formula();
    return out;
}

// Ledgers built from the kept blocks equal ledgers read afresh, cell for cell; a change to
// 凭证表 or 科目设置表 between two builds is in the second.
TEST_F(LedgerTest, KeptBlocksGiveTheLedgerAFreshReadGives) {
    LedgerBook b;
    mixedCodes(b);
    ledgers::LedgerBuildRequest spec;
    spec.requested = true;
    spec.firstVoucherYear = spec.lastVoucherYear = 2024;
    spec.lastVoucherMonth = 4;
    spec.nextLevelDigits = {{4, 2}, {6, 2}};
    ledgers::LedgerBlockCache cache;
    auto both = [&](const QString& code, int format) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(code).arg(format).toStdString());
        ledgers::LedgerBuildRequest s = spec;
        s.account = code + QStringLiteral("          科目");
        s.format = format;
        EXPECT_TRUE(ledgers::buildLedger(*b.wb, s).written);
        const QStringList fresh = writtenLedger(*b.wb);
        EXPECT_TRUE(ledgers::buildLedger(*b.wb, s, cache.blocksFor(*b.wb, s.account)).written);
        const QStringList kept = writtenLedger(*b.wb);
        EXPECT_GT(fresh.size(), 0);
        EXPECT_EQ(kept, fresh);
        return kept;
    };
    for (const char* code : {"1001", "1002", "100201", "10020101", "100202", "2202"})
        for (int format : {ledgers::ThreeColumn, ledgers::QuantityAmount, ledgers::MultiColumn}) both(QString::fromUtf8(code), format);

    const QStringList before = both(QStringLiteral("1002"), ledgers::ThreeColumn);
    b.line({2024, 4, 2, QStringLiteral("100202"), 70.0, {}});
    const QStringList added = both(QStringLiteral("1002"), ledgers::ThreeColumn);
    EXPECT_NE(added, before);
    EXPECT_TRUE(added.join(QString()).contains(QStringLiteral("70")));
    b.sheet(layout::kVoucherSheet).Cells(3, layout::vcDebit).setValue(11.0);
    EXPECT_NE(both(QStringLiteral("1001"), ledgers::ThreeColumn).join(QString()).indexOf(QStringLiteral("11|")), -1);
    b.sheet(layout::kChartSheet).Cells(3, layout::ccName).setValue(sheet::CellValue::text(QStringLiteral("现金改名")));
    both(QStringLiteral("1001"), ledgers::ThreeColumn);

    // missing 凭证表: no blocks, the build reads on its own and stops with its message
    b.wb->findSheet(layout::kVoucherSheet)->setName(QStringLiteral("凭证表旧"));
    EXPECT_EQ(cache.blocksFor(*b.wb, QStringLiteral("1001")), nullptr);
}

} // namespace
} // namespace ledgertest
