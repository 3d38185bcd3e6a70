// The ledger of one auxiliary item across all accounts: which lines it takes, its totals and
// balance, the chosen years, the sheet it writes with its shaded total rows, and the stops
// that keep the previous ledger.

#include "standin_page.h"
#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/condformat.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/pagination.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/auxledger.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/lines.h"

#include "common/amount.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace ledgertest {
namespace {

using sheet::CellValue;
using zt::test::cellText;

// The tests work on two levels. lines() and rows() compare the computed ledger as text, without a
// sheet being written; the handlers of ledgersui build the sheet from the app state, and the tests
// then read its cells, print area and shading.
class ItemLedger : public LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        book = std::make_unique<LedgerBook>();
        book->accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 0),
                        Account(QStringLiteral("1221"), QStringLiteral("其他应收款"), QStringLiteral("借"), 0, 0, QStringLiteral("3")),
                        Account(QStringLiteral("6602"), QStringLiteral("管理费用"), QStringLiteral("借"), 0, 0, QStringLiteral("3"))});
        // A request with start and end year 0 has no years of its own and falls back on these. The
        // last month also ends the period heading, as in 2024年1月 至 2024年3月.
        app::state().link.g_firstVoucherYear = 2024;
        app::state().link.g_lastVoucherYear = 2024;
        app::state().link.g_lastVoucherMonth = 3;
    }
    sheet::Worksheet& vouchers() { return book->sheet(layout::kVoucherSheet); }
    // Reads the voucher and opening sheets anew on each call, so a test may change a cell or add
    // an opening and simply call again.
    std::vector<ledgers::LedgerLine> lines(const QString& item) {
        const readers::SheetColumns v(vouchers(), ledgers::itemVoucherColumns());
        const readers::SheetColumns o(book->sheet(layout::kItemOpeningSheet), ledgers::itemOpeningColumns());
        return ledgers::itemLines(v, o, item, 2024);
    }
    // One line per table row: month key, 摘要 (trimmed), debit, credit, side, balance, account.
    static QStringList rows(const std::vector<ledgers::LedgerLine>& ls) {
        // A missing amount leaves nothing between two bars, while a total prints its 0. So
        // "2024-01|借款|100||借|100|1221" is a line with a debit of 100 and no credit, and
        // "2024-01|本月合计|140|0|借|140|" is a total. The last field is empty on opening and total
        // rows, which belong to no single account.
        QStringList out;
        for (const auto& l : ls)
            out << QStringList{f(l, 1), f(l, 4).trimmed(), f(l, 5), f(l, 6), f(l, 7), f(l, 8), f(l, 9)}.join(QLatin1Char('|'));
        return out;
    }
    std::unique_ptr<LedgerBook> book;
};

// Items match by prefix, and the direction matters: the line's code has to start with the item
// asked for. So 3001 takes 300101 and 3 takes even 30, but 3002 does not take 30. An item without
// lines or openings gives no rows at all, not a pair of zero totals.
TEST_F(ItemLedger, TakesTheItemAndItsSubItemsAcrossAccounts) {
    struct Case {
        const char* item;
        QStringList want;
    };
    // The fifth and sixth values are debit and credit, the last one is the line's 核算项目. For item 3
    // the running balance is 100 + 40 - 60 + 9 = 89, whatever accounts the lines are posted to.
    book->line({2024, 1, 5, QStringLiteral("1221"), 100.0, {}, QStringLiteral("记-1"), QStringLiteral("借款"), {}, {}, {}, {}, {}, QStringLiteral("3001")})
        .line({2024, 1, 6, QStringLiteral("6602"), 40.0, {}, QStringLiteral("记-2"), QStringLiteral("费用"), {}, {}, {}, {}, {}, QStringLiteral("300101")})
        .line({2024, 1, 7, QStringLiteral("1002"), {}, 60.0, QStringLiteral("记-3"), QStringLiteral("还款"), {}, {}, {}, {}, {}, QStringLiteral("3002")})
        .line({2024, 1, 8, QStringLiteral("1002"), 7.0, {}, QStringLiteral("记-4"), QStringLiteral("无项目")})
        .line({2024, 1, 9, QStringLiteral("1002"), 9.0, {}, QStringLiteral("记-5"), QStringLiteral("短"), {}, {}, {}, {}, {}, QStringLiteral("30")});
    const Case cases[] = {
        // the item and its sub-item, interleaved accounts
        {"3001", {"2024-01|借款|100||借|100|1221", "2024-01|费用|40||借|140|6602", "2024-01|本月合计|140|0|借|140|",
                  "2024-01|本年累计|140|0|借|140|"}},
        // a one-digit category takes every item of it, also a 核算项目 of two characters
        {"3", {"2024-01|借款|100||借|100|1221", "2024-01|费用|40||借|140|6602", "2024-01|还款||60|借|80|1002",
               "2024-01|短|9||借|89|1002", "2024-01|本月合计|149|60|借|89|", "2024-01|本年累计|149|60|借|89|"}},
        // 30 is shorter than 3002: left out; 3002 takes only its line, a balance on the credit side
        {"3002", {"2024-01|还款||60|贷|60|1002", "2024-01|本月合计|0|60|贷|60|", "2024-01|本年累计|0|60|贷|60|"}},
        {"4", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(rows(lines(QString::fromUtf8(c.item))), c.want);
    }
}

// The item's openings of 项目核算科目期初余额表, over every account and its sub-items, open the
// ledger; the balance stands on the side it falls on.
// An item code as the balance tables read it: blanks around it (full-width ones too) are none of
// it, so the item ledger takes the lines they count under the item; "30 01" is no item's code.
// A line's account code with blanks around it is its account's.
TEST_F(ItemLedger, ReadsAnItemByTheItemsRule) {
    // Each amount is twice the one before, so the total tells which lines were taken: 100 + 200 +
    // 400 = 700. Had "30 01" been read as 3001, its 800 would make it 1500.
    book->line({2024, 1, 5, QStringLiteral("1221"), 100.0, {}, QStringLiteral("记-1"), QStringLiteral("甲"), {}, {}, {}, {}, {}, QStringLiteral("3001")})
        .line({2024, 1, 6, QStringLiteral("1221"), 200.0, {}, QStringLiteral("记-2"), QStringLiteral("乙"), {}, {}, {}, {}, {}, QStringLiteral(" 3001")})
        .line({2024, 1, 7, QStringLiteral("1221"), 400.0, {}, QStringLiteral("记-3"), QStringLiteral("丙"), {}, {}, {}, {}, {}, QStringLiteral("3001\u3000")})
        .line({2024, 1, 8, QStringLiteral("1221"), 800.0, {}, QStringLiteral("记-4"), QStringLiteral("丁"), {}, {}, {}, {}, {}, QStringLiteral("30 01")});
    // Voucher lines start in row 3, so row 5 is the third of them, the one of 400. A total that
    // still holds the 400 shows that blanks around an account code neither stop the ledger nor
    // drop the line.
    vouchers().Cells(5, layout::vcCode).setValue(CellValue::text(QStringLiteral(" 1221 ")));
    const QStringList shown = rows(lines(QStringLiteral("3001")));
    EXPECT_EQ(shown.mid(shown.size() - 2), (QStringList{"2024-01|本月合计|700|0|借|700|", "2024-01|本年累计|700|0|借|700|"}));
}

TEST_F(ItemLedger, OpeningsOpenTheLedger) {
    // Debit openings add and credit openings subtract, over accounts and sub-items: 3000 + 200 -
    // 50 = 3150 for item 4001. The 900 of item 4002 must not leak into that sum; it is used on its
    // own further down.
    book->itemOpening(QStringLiteral("1221"), QStringLiteral("4001"), 3000, 0)
        .itemOpening(QStringLiteral("1221"), QStringLiteral("400101"), 200, 0)
        .itemOpening(QStringLiteral("6602"), QStringLiteral("4001"), 0, 50)
        .itemOpening(QStringLiteral("1221"), QStringLiteral("4002"), 900, 0);    // another item
    // The lines take the balance through zero: 3150 - 140 = 3010, then 3010 - 3010 = 0 with the
    // side 平, then 200 on the credit side. The year's credit runs on across the months, 140 + 3010
    // + 200 = 3350, and the opening is part of neither total.
    book->line({2024, 2, 5, QStringLiteral("1221"), {}, 140.0, QStringLiteral("记-1"), QStringLiteral("还款"), {}, {}, {}, {}, {}, QStringLiteral("4001")})
        .line({2024, 3, 6, QStringLiteral("1002"), {}, 3010.0, QStringLiteral("记-2"), QStringLiteral("还清"), {}, {}, {}, {}, {}, QStringLiteral("400101")})
        .line({2024, 3, 7, QStringLiteral("1002"), {}, 200.0, QStringLiteral("记-3"), QStringLiteral("多还"), {}, {}, {}, {}, {}, QStringLiteral("4001")});
    // 凭证表's first line is February's: the opening row stands there and closes no month
    EXPECT_EQ(rows(lines(QStringLiteral("4001"))), (QStringList{
        "2024-02|期初余额|||借|3150|", "2024-02|还款||140|借|3010|1221", "2024-02|本月合计|0|140|借|3010|",
        "2024-02|本年累计|0|140|借|3010|", "2024-03|还清||3010|平|0|1002", "2024-03|多还||200|贷|200|1002",
        "2024-03|本月合计|0|3210|贷|200|", "2024-03|本年累计|0|3350|贷|200|"}));
    // openings alone: the opening row without totals; openings that net to 0: no row
    EXPECT_EQ(rows(lines(QStringLiteral("4002"))), (QStringList{"2024-02|期初余额|||借|900|"}));
    // A credit of 900 in another account meets the debit of 900 already there. The openings net to
    // 0, and as the item has no lines either, the ledger is empty.
    book->itemOpening(QStringLiteral("6602"), QStringLiteral("4002"), 0, 900);
    EXPECT_EQ(rows(lines(QStringLiteral("4002"))), QStringList());
    // an opening that does not read stops naming its cell
    book->sheet(layout::kItemOpeningSheet).Cells(3, 8).setValue(CellValue::text(QStringLiteral("三千")));
    // ADD_FAILURE is reached only if no stop was thrown. Column 8 is H, and the message has to
    // give both row and column, so that the user can find the cell among the openings.
    try {
        lines(QStringLiteral("4001"));
        ADD_FAILURE() << "no stop";
    } catch (const ui::CommandStop& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("第 3 行 H 列"))) << e.message().toStdString();
    }
}

TEST_F(ItemLedger, MonthsYearsAndZeroBalances) {
    // months typed out of order stand in date order; the year sums restart only with another year
    const QString it = QStringLiteral("3001");
    // The sheet holds February before January. In date order the January credit comes first and
    // leaves 贷 50, and February's debit then brings the balance to 平 0. In 2025 the year totals
    // start again from nothing, while the balance would carry on.
    book->line({2024, 2, 1, QStringLiteral("1221"), 50.0, {}, QStringLiteral("记-1"), QStringLiteral("a"), {}, {}, {}, {}, {}, it})
        .line({2024, 1, 3, QStringLiteral("1221"), {}, 50.0, QStringLiteral("记-2"), QStringLiteral("b"), {}, {}, {}, {}, {}, it})
        .line({2025, 1, 3, QStringLiteral("1221"), 10.0, {}, QStringLiteral("记-3"), QStringLiteral("c"), {}, {}, {}, {}, {}, it});
    EXPECT_EQ(rows(lines(it)), (QStringList{
        "2024-01|b||50|贷|50|1221", "2024-01|本月合计|0|50|贷|50|", "2024-01|本年累计|0|50|贷|50|",
        "2024-02|a|50||平|0|1221", "2024-02|本月合计|50|0|平|0|", "2024-02|本年累计|50|50|平|0|",
        "2025-01|c|10||借|10|1221", "2025-01|本月合计|10|0|借|10|", "2025-01|本年累计|10|0|借|10|"}));
}

TEST_F(ItemLedger, AFirstLineWithoutVoucherNumberStillClosesItsMonth) {
    const QString it = QStringLiteral("3001");
    // The first line has an empty voucher number. It must not pass for an opening row on that
    // account: an opening row closes no month, whereas this line needs January's two totals of 5
    // after it.
    book->line({2024, 1, 3, QStringLiteral("1221"), 5.0, {}, QString(), QStringLiteral("a"), {}, {}, {}, {}, {}, it})
        .line({2024, 2, 3, QStringLiteral("1221"), 7.0, {}, QStringLiteral("记-2"), QStringLiteral("b"), {}, {}, {}, {}, {}, it});
    EXPECT_EQ(rows(lines(it)), (QStringList{
        "2024-01|a|5||借|5|1221", "2024-01|本月合计|5|0|借|5|", "2024-01|本年累计|5|0|借|5|",
        "2024-02|b|7||借|12|1221", "2024-02|本月合计|7|0|借|12|", "2024-02|本年累计|12|0|借|12|"}));
}

TEST_F(ItemLedger, ABadCellStopsNamingIt) {
    struct Case {
        int column;
        CellValue value;
    };
    // the account code too, by the reports' rule: a blank inside or a letter names no account
    const Case cases[] = {{6, CellValue::text(QStringLiteral("一百"))}, {1, CellValue::text(QStringLiteral("某日"))},
                          {4, CellValue::text(QStringLiteral("12 21"))}, {4, CellValue::text(QStringLiteral("1221a"))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // A new book for each case, since a cell spoiled in one case would stop the following ones
        // as well.
        book = std::make_unique<LedgerBook>();
        book->line({2024, 1, 3, QStringLiteral("1221"), 5.0, {}, QStringLiteral("记-1"), QStringLiteral("a"), {}, {}, {}, {}, {}, QStringLiteral("3001")});
        // Row 3 is the first voucher line. The columns tried are the debit amount (6), the date
        // (1) and the account code (4). The line still carries item 3001, so it is one the ledger
        // has to take and read.
        vouchers().Cells(3, c.column).setValue(c.value);
        try {
            lines(QStringLiteral("3001"));
            ADD_FAILURE() << "no stop";
        } catch (const ui::CommandStop& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("第 3 行"))) << e.message().toStdString();
        }
    }
}

TEST_F(ItemLedger, ChosenYears) {
    const QString it = QStringLiteral("3001");
    // One line a year, with a debit of 30, a debit of 10 and a credit of 25. The balance after
    // each is 30, 40 and 15, so an opening row for 2025 has to show 40.
    book->line({2023, 5, 1, QStringLiteral("1221"), 30.0, {}, QStringLiteral("记-1"), QStringLiteral("a"), {}, {}, {}, {}, {}, it})
        .line({2024, 3, 2, QStringLiteral("1221"), 10.0, {}, QStringLiteral("记-2"), QString(), {}, {}, {}, {}, {}, it})
        .line({2025, 4, 2, QStringLiteral("1221"), {}, 25.0, QStringLiteral("记-3"), QStringLiteral("c"), {}, {}, {}, {}, {}, it});
    // The lines are computed once for the whole period and the years are chosen afterwards in the
    // layout. That is how the balance from before the start year is at hand for the opening row.
    const auto all = lines(it);
    struct Case {
        int start, end;
        QStringList want;   // month key and 摘要 of each shown row
        QString period;
    };
    const Case cases[] = {
        // the opening keyed with the start year's first month; an empty 摘要 does not end the walk
        {2024, 2025, {"2024-03|期初余额", "2024-03|", "2024-03|本月合计", "2024-03|本年累计", "2025-04|c", "2025-04|本月合计",
                      "2025-04|本年累计"}, "期间： 2024年1月 至 2025年4月"},
        // no line in the start year, a later one has: the opening keyed start-01
        {2024, 2024, {"2024-03|期初余额", "2024-03|", "2024-03|本月合计", "2024-03|本年累计"}, "期间： 2024年1月 至 2024年12月"},
        // wholly after the last voucher year: the opening alone, the heading ends in 12月
        {2027, 2028, {"2027-01|期初余额"}, "期间： 2027年1月 至 2028年12月"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ledgers::OutputRequest r;
        r.firstVoucherYear = 2023;
        r.lastVoucherYear = 2025;
        // This month ends the period heading only when the end year is the last voucher year: an
        // end in 2025 gives 4月, while 2024 and 2028 give 12月. The heading starts at 1月 of the
        // start year even where the opening row is keyed to a later month.
        r.lastVoucherMonth = 4;
        r.startYear = c.start;
        r.endYear = c.end;
        r.generalLedger = true;   // the type plays no part: always the detail ledger
        const auto s = ledgers::layoutItemLedger(all, it + QStringLiteral("          张三"), r);
        QStringList got;
        // The block counts rows and columns from 1. Its length comes from entries, because one of
        // the expected rows has a blank 摘要.
        for (int i = 0; i < s.entries; ++i) got << cell(s.block(i + 1, 1)) + QLatin1Char('|') + cell(s.block(i + 1, 4)).trimmed();
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(s.period, c.period);
        EXPECT_FALSE(s.accountColumns);
        EXPECT_EQ(s.item, QStringLiteral("辅助核算项目名称：    3001  张三"));
    }
    // the opening of 2025 carries 40, the balance before it
    ledgers::OutputRequest r;
    // With 2025 alone, the 30 of 2023 and the 10 of 2024 become an opening of 40 on the debit
    // side. Its key is 2025-04, the first month of that year with a line, and not 2025-01.
    r.firstVoucherYear = 2023;
    r.lastVoucherYear = 2025;
    r.startYear = r.endYear = 2025;
    const auto s = ledgers::layoutItemLedger(all, it, r);
    EXPECT_EQ(cell(s.block(1, 1)), QStringLiteral("2025-04"));
    EXPECT_EQ(cell(s.block(1, 8)), QStringLiteral("40"));
    EXPECT_EQ(cell(s.block(1, 7)), QStringLiteral("借"));
}

TEST(ItemHeading, TenBlankRunsBecomeTwo) {
    // Each full run of ten blanks shrinks to two and a shorter rest is kept. In 25 blanks there
    // are two runs and five left over, so 2 + 2 + 5 = 9 remain; the four blanks of the last case
    // are too few to change.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("3001          张三"), QStringLiteral("3001  张三")},
        {QString(25, QLatin1Char(' ')), QString(4, QLatin1Char(' ')) + QString(5, QLatin1Char(' '))},
        {QStringLiteral("3001    张三"), QStringLiteral("3001    张三")},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(ledgers::itemHeading(in), want);
}

// The page as the item ledger sees it.
using Page = StandInPage;

TEST_F(ItemLedger, WritesTheSheetWithAccountColumnsAndShadedTotals) {
    // (d - 1) / 4 is 0, 1 and 2 for the days 1 to 4, 5 to 8 and 9 to 12, which puts four lines
    // into each month from January to March. Odd days post to 1221 and even days to 6602, so the
    // ledger mixes two accounts.
    for (int d = 1; d <= 12; ++d)
        book->line({2024, 1 + (d - 1) / 4, d, d % 2 ? QStringLiteral("1221") : QStringLiteral("6602"), 10.0, {}, QStringLiteral("记-1"),
                    QStringLiteral("行"), {}, {}, {}, {}, {}, QStringLiteral("3001")});
    auto& o = app::state().ledger;
    o.g_auxMode = 3;
    o.g_auxCategory = 3;
    // Category and name stand for leftovers of an earlier picker choice. A click in the list has
    // to clear both, or they would stay in the request next to an item they do not belong to.
    o.g_auxItemName = QStringLiteral("x");
    o.g_ledgerStartYear = o.g_ledgerEndYear = 0;
    // the template's I4:K4 is unmerged, so that I4:I5 and J4:J5 merge cleanly after K goes
    for (const char* a : {"I4", "J4", "K4", "I5", "J5"})
        EXPECT_FALSE(book->wb->findSheet(ledgers::kDetailTemplate)->RangeA1(QString::fromLatin1(a)).MergeCells()) << a;
    Page page;
    page.selected = QStringLiteral("3001          张三");
    // In mode 3 the click leads to the item ledger, and the code at the start of the selected row
    // is the item.
    ledgersui::listClick(app::state(), page);
    sheet::Worksheet* ws = book->wb->findSheet(ledgers::kDetailSheet);
    ASSERT_TRUE(ws);
    EXPECT_EQ(o.g_auxCategory, 0);
    EXPECT_TRUE(o.g_auxItemName.isEmpty());
    EXPECT_EQ(cellText(*ws, 1, 1), ledgers::kItemLedgerTitle);
    EXPECT_EQ(cellText(*ws, 3, 1), QStringLiteral("辅助核算项目名称：    3001  张三"));
    EXPECT_EQ(cellText(*ws, 3, 5), QStringLiteral("期间： 2024年1月 至 2024年3月"));
    EXPECT_EQ(cellText(*ws, 4, 1), QStringLiteral("2024年"));
    EXPECT_EQ(cellText(*ws, 4, 9), QStringLiteral("所属科目代码"));
    EXPECT_EQ(cellText(*ws, 4, 10), QStringLiteral("所属科目名称"));
    EXPECT_TRUE(ws->RangeA1(QStringLiteral("I4")).MergeCells());
    EXPECT_EQ(ws->RangeA1(QStringLiteral("I4")).MergeArea().Address(false, false), QStringLiteral("I4:I5"));
    EXPECT_EQ(ws->RangeA1(QStringLiteral("J4")).MergeArea().Address(false, false), QStringLiteral("J4:J5"));
    EXPECT_DOUBLE_EQ(ws->Cells(1, 9).ColumnWidth(), 14);
    EXPECT_DOUBLE_EQ(ws->Cells(1, 10).ColumnWidth(), 32.78);
    EXPECT_EQ(ws->Cells(6, 9).NumberFormat(), QStringLiteral("0_ "));
    // 12 lines, 3 months of two totals: L = 18 + 5
    const int last = 23;
    // Entries start in row 6, so 12 lines and 6 totals fill the rows 6 to 23, two more than the
    // template's 21. The checks that follow are therefore about a table that had to grow, with the
    // year total in its last row and nothing below it.
    EXPECT_EQ(cellText(*ws, last, 4).trimmed(), QStringLiteral("本年累计"));
    EXPECT_TRUE(cellText(*ws, last + 1, 4).isEmpty());
    EXPECT_EQ(ws->PageSetup().PrintArea(), QStringLiteral("$A$1:$J$23"));
    // the pages print the whole area, not the template's 21 rows
    const sheetwindow::PageLayout pages = sheetwindow::layoutPages(ws);
    EXPECT_EQ(pages.area.r2, last);
    ASSERT_FALSE(pages.rowPages.empty());
    EXPECT_EQ(pages.rowPages.back().last, last);
    // Row 10 is January's month total and row 18 the first line of March, yet the cells' own fills
    // are equal. The shading of totals comes from the conditional format and must not be written
    // into the cells.
    EXPECT_EQ(ws->Cells(18, 1).Interior().Color(), ws->Cells(10, 1).Interior().Color());
    // One rule covers the whole table instead of one for each total row. A rule kept by mistake
    // from the template would show up here as a second entry.
    ASSERT_EQ(ws->FormatConditions().size(), 1u);
    const sheet::CondFormat& cf = ws->FormatConditions()[0];
    EXPECT_EQ(cf.sqref, QStringLiteral("A6:J23"));
    EXPECT_EQ(cf.priority, 1);
    EXPECT_EQ(cf.themeColor, 9);
    // drawn: exactly the total rows are shaded
    sheet::ConditionalFills fills(ws);
    // The loop goes one row past the table on purpose: row 24 has an empty label, so it must come
    // out unshaded. Column 3 stands for its row, and fillAt answers with the fill the rule yields
    // there, where the range A6:J23 alone would not tell total rows from others.
    for (int r = 6; r <= last + 1; ++r) {
        std::uint32_t rgb = 0;
        const QString label = cellText(*ws, r, 4).trimmed();
        const bool total = label == QStringLiteral("本月合计") || label == QStringLiteral("本年累计");
        EXPECT_EQ(fills.fillAt(r, 3, &rgb), total) << r;
    }
    EXPECT_EQ(page.raised, 1);
}

TEST_F(ItemLedger, AnEmptyItemLedgerPrintsToRow21) {
    auto& o = app::state().ledger;
    o.g_auxMode = 3;
    o.g_ledgerStartYear = o.g_ledgerEndYear = 0;
    // Nothing in the book carries item 9, and still the build returns true: an empty result is a
    // ledger without entries, not a stop. The print area then keeps the template's length, down to
    // row 21, instead of shrinking to the headings.
    ASSERT_TRUE(ledgersui::buildItemLedger(app::state(), QStringLiteral("9          无"), nullptr));
    sheet::Worksheet* ws = book->wb->findSheet(ledgers::kDetailSheet);
    ASSERT_TRUE(ws);
    EXPECT_TRUE(cellText(*ws, 6, 1).isEmpty());
    EXPECT_EQ(ws->PageSetup().PrintArea(), QStringLiteral("$A$1:$J$21"));
}

TEST_F(ItemLedger, StopsKeepThePreviousLedger) {
    struct Case {
        const char* what;
        // Damages the fresh book in one way that has to stop the build: the template gone, the
        // vouchers gone, or an amount that does not read as a number.
        std::function<void(LedgerBook&)> spoil;
    };
    const Case cases[] = {
        {"no template", [](LedgerBook& b) { b.wb->findSheet(ledgers::kDetailTemplate)->Delete(); }},
        {"no vouchers", [](LedgerBook& b) { b.wb->findSheet(layout::kVoucherSheet)->Delete(); }},
        {"bad amount", [](LedgerBook& b) { b.sheet(layout::kVoucherSheet).Cells(3, 6).setValue(CellValue::text(QStringLiteral("x"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book = std::make_unique<LedgerBook>();
        book->line({2024, 1, 3, QStringLiteral("1221"), 5.0, {}, QStringLiteral("记-1"), QStringLiteral("a"), {}, {}, {}, {}, {}, QStringLiteral("3001")});
        // The previous ledger is just a sheet with the output's name and 旧账 in A1. A build that
        // deleted or overwrote it before running into the stop would lose that text.
        sheet::Worksheet* old = book->wb->addSheet(ledgers::kDetailSheet);
        old->Cells(1, 1).setValue(CellValue::text(QStringLiteral("旧账")));
        // Deleting a sheet with alerts on would ask for confirmation. They are on again before the
        // build, whose message is to be counted.
        app::spreadsheetApplication().DisplayAlerts = false;
        c.spoil(*book);
        app::spreadsheetApplication().DisplayAlerts = true;
        // Created only after the damage is done, so the single message counted below is the
        // build's own.
        ui::ScriptedAnswerer answers;
        EXPECT_FALSE(ledgersui::buildItemLedger(app::state(), QStringLiteral("3001          张三"), nullptr));
        sheet::Worksheet* ws = book->wb->findSheet(ledgers::kDetailSheet);
        ASSERT_TRUE(ws);
        EXPECT_EQ(cellText(*ws, 1, 1), QStringLiteral("旧账"));
        ASSERT_EQ(answers.shown().size(), 1u);
    }
}

// A write that fails halfway (here on a protected template, whose copy is protected too)
// stops the command with its message; the previous ledger, the active sheet and the sheet
// count are as they were, and no half-filled copy is left.
TEST_F(ItemLedger, AFailedWriteKeepsThePreviousLedgerAndTheActiveSheet) {
    // The cases cover buildLedger in both of its formats and buildItemLedger. Each names the
    // template that its output is copied from, because that is the sheet to protect.
    struct Case {
        const char* what;
        int auxMode, format;
        const QString* templateName;
        bool itemLedger;
    };
    const Case cases[] = {
        {"three-column ledger", 1, ledgers::ThreeColumn, &ledgers::kDetailTemplate, false},
        {"quantity ledger", 1, ledgers::QuantityAmount, &ledgers::kQuantityTemplate, false},
        {"item ledger", 3, ledgers::ThreeColumn, &ledgers::kDetailTemplate, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book = std::make_unique<LedgerBook>();
        book->accounts({Account(QStringLiteral("1221"), QStringLiteral("其他应收款"), QStringLiteral("借"), 0, 0, QStringLiteral("3"))});
        book->line({2024, 1, 5, QStringLiteral("1221"), 100.0, {}, QStringLiteral("记-1"), QStringLiteral("借款"), {}, {}, {}, {}, {}, QStringLiteral("3001")});
        auto& o = app::state().ledger;
        o.g_auxMode = c.auxMode;
        o.g_ledgerRequested = 0;
        o.g_ledgerFormat = c.format;
        o.g_ledgerStartYear = o.g_ledgerEndYear = 0;
        // The same build runs twice, first to leave a real ledger and then to fail on the
        // protected template. Keeping it in one lambda makes sure that both runs ask for the same
        // thing.
        auto run = [&] {
            return c.itemLedger ? ledgersui::buildItemLedger(app::state(), QStringLiteral("3001          张三"), nullptr)
                                : ledgersui::buildLedger(app::state(), QStringLiteral("1221          其他应收款"), nullptr);
        };
        ASSERT_TRUE(run());
        // A finished build leaves its output active, so this finds the sheet for either format
        // without knowing its name.
        sheet::Worksheet* out = book->wb->ActiveSheet();
        ASSERT_TRUE(out);
        const QString name = out->Name();
        out->Cells(1, 1).setValue(CellValue::text(QStringLiteral("旧账")));
        sheet::Worksheet& chart = book->sheet(layout::kChartSheet);
        // Without this the output sheet would be active before and after the second run, and the
        // check could not tell whether the user's own active sheet was given back.
        chart.Activate();
        // Taken after the first build, so the output is already counted. A half-filled copy left
        // by the failing run would make it one more.
        const int sheets = book->wb->SheetCount();
        sheet::Worksheet* tmpl = book->wb->findSheet(*c.templateName);
        ASSERT_TRUE(tmpl);
        tmpl->Protect();
        ui::ScriptedAnswerer answers;
        EXPECT_FALSE(run());
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("受保护"))) << answers.lastMessage().toStdString();
        // This compares sheet pointers: a new sheet that had merely taken over the old name would
        // not pass.
        EXPECT_EQ(book->wb->findSheet(name), out);
        EXPECT_EQ(cellText(*out, 1, 1), QStringLiteral("旧账"));
        EXPECT_EQ(book->wb->ActiveSheet(), &chart);
        EXPECT_EQ(book->wb->SheetCount(), sheets);
        // The template has to end up hidden after a failure too. A build that shows it for copying
        // must hide it again on the way out.
        EXPECT_EQ(tmpl->Visible(), sheet::xlSheetHidden);
        // The request is app-wide state and outlasts the case, so mode and format are put back.
        o.g_auxMode = 0;
        o.g_ledgerFormat = ledgers::ThreeColumn;
    }
}

} // namespace
} // namespace ledgertest

namespace ledgertest {
namespace {

TEST_F(ItemLedger, TheBuilderAsksThePickerForAnItem) {
    struct Case {
        const char* name;
        double code;          // what the picker answers; 0: closed without a choice
        const char* itemName;
        const char* a3;
        const char* lastBalance;
    };
    // The account holds 100 for item 3001 and 30 for 3002. Picking 3001 leaves a closing balance
    // of 100. Closing the picker is no cancel: the ledger is built for the whole account, 130,
    // with nothing between the brackets of its heading.
    const Case cases[] = {
        {"an item", 3001, "3001 张三", "科目名称： 1221  其他应收款【3001 张三】", "100"},
        {"closed without a choice", 0, "", "科目名称： 1221  其他应收款【】", "130"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        book = std::make_unique<LedgerBook>();
        book->accounts({Account(QStringLiteral("1221"), QStringLiteral("其他应收款"), QStringLiteral("借"), 0, 0, QStringLiteral("3"))});
        book->item(QStringLiteral("3001"), 1, QStringLiteral("张三"));
        book->line({2024, 1, 5, QStringLiteral("1221"), 100.0, {}, QStringLiteral("记-1"), QStringLiteral("借款"), {}, {}, {}, {}, {}, QStringLiteral("3001")})
            .line({2024, 1, 6, QStringLiteral("1221"), 30.0, {}, QStringLiteral("记-2"), QStringLiteral("别人"), {}, {}, {}, {}, {}, QStringLiteral("3002")});
        auto& o = app::state().ledger;
        // The picker is asked for when mode 2 meets an account that has an auxiliary category and
        // the request was not made from elsewhere (0 in g_ledgerRequested).
        o.g_auxMode = 2;
        o.g_ledgerRequested = 0;
        o.g_ledgerFormat = 1;
        o.g_ledgerStartYear = o.g_ledgerEndYear = 0;
        int asked = 0, category = 0;
        // itemPicker() is a replaceable hook. The lambda takes the dialog's place and answers the
        // way it does, through g_auxItemCode and g_auxItemName. It notes the category during the
        // call, because the picker chooses its items by it and so needs it set beforehand.
        ledgersui::itemPicker() = [&] {
            ++asked;
            category = o.g_auxCategory;
            // answered before anything is written
            EXPECT_FALSE(book->wb->findSheet(ledgers::kDetailSheet));
            o.g_auxItemCode = c.code;
            o.g_auxItemName = QString::fromUtf8(c.itemName);
        };
        EXPECT_TRUE(ledgersui::buildLedger(app::state(), QStringLiteral("1221          其他应收款"), nullptr));
        // The lambda refers to locals of this loop body, so it must not stay installed once the
        // case is over.
        ledgersui::itemPicker() = nullptr;
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(category, 3);
        sheet::Worksheet* ws = book->wb->findSheet(ledgers::kDetailSheet);
        ASSERT_TRUE(ws);
        EXPECT_EQ(cellText(*ws, 3, 1), QString::fromUtf8(c.a3));
        // Walks down from the first entry while the next row has a 摘要 and so ends on the last
        // 本年累计, whose column 8 is the closing balance. This works because none of these rows has a
        // blank 摘要.
        int last = 6;
        while (!cellText(*ws, last + 1, 4).isEmpty()) ++last;
        EXPECT_EQ(cellText(*ws, last, 8), QString::fromUtf8(c.lastBalance));
    }
    // a driven request never asks
    int asked = 0;
    ledgersui::itemPicker() = [&] { ++asked; };
    auto& o = app::state().ledger;
    // With -1 the request counts as driven: the account comes from g_ledgerRequestAccount, and the
    // list text passed in is empty. No item is given either, and even so the picker must not be
    // called, since nobody may be there to answer it.
    o.g_ledgerRequested = -1;
    o.g_ledgerRequestAccount = QStringLiteral("1221          其他应收款");
    o.g_auxItemCode = 0;
    ledgersui::buildLedger(app::state(), QString(), nullptr);
    ledgersui::itemPicker() = nullptr;
    EXPECT_EQ(asked, 0);
}

TEST_F(ItemLedger, TheGeneralLedgerTypeStillBuildsTheChosenYears) {
    const QString it = QStringLiteral("3001");
    // One line in each of two years. With 2025 chosen, the 100 of 2024 turns into the opening in
    // row 6 and the line of 7 follows in row 7.
    book->line({2024, 1, 5, QStringLiteral("1221"), 100.0, {}, QStringLiteral("记-1"), QStringLiteral("借款"), {}, {}, {}, {}, {}, it})
        .line({2025, 2, 6, QStringLiteral("1221"), 7.0, {}, QStringLiteral("记-2"), QStringLiteral("再借"), {}, {}, {}, {}, {}, it});
    auto& o = app::state().ledger;
    o.g_auxMode = 3;
    // Type 2 is the general ledger. The item ledger pays no attention to it, so the title, the
    // single lines and the one shading rule are the same as for the detail type.
    o.g_shownLedgerType = 2;
    o.g_ledgerStartYear = o.g_ledgerEndYear = 2025;
    ASSERT_TRUE(ledgersui::buildItemLedger(app::state(), it + QStringLiteral("          张三"), nullptr));
    sheet::Worksheet* ws = book->wb->findSheet(ledgers::kDetailSheet);
    ASSERT_TRUE(ws);
    EXPECT_EQ(cellText(*ws, 1, 1), ledgers::kItemLedgerTitle);
    EXPECT_EQ(cellText(*ws, 4, 1), QStringLiteral("2025年"));
    EXPECT_EQ(cellText(*ws, 6, 4).trimmed(), QStringLiteral("期初余额"));
    EXPECT_EQ(cellText(*ws, 6, 8), QStringLiteral("100"));
    EXPECT_EQ(cellText(*ws, 7, 4), QStringLiteral("再借"));
    EXPECT_EQ(ws->FormatConditions().size(), 1u);
    // The type is app-wide state, so it goes back to 1 for whatever runs next.
    o.g_shownLedgerType = 1;
}

TEST_F(ItemLedger, ModeThreeOverTheAccountListTakesTheAccountCodeAsItem) {
    // mode 3 picked but the dialog closed by its close box: the list still shows accounts
    book->line({2024, 1, 5, QStringLiteral("1221"), 100.0, {}, QStringLiteral("记-1"), QStringLiteral("借款"), {}, {}, {}, {}, {}, QStringLiteral("1221")})
        .line({2024, 1, 6, QStringLiteral("1221"), 7.0, {}, QStringLiteral("记-2"), QStringLiteral("别的"), {}, {}, {}, {}, {}, QStringLiteral("3001")});
    auto& o = app::state().ledger;
    // The picked mode decides here, not the shown one: buildLedger turns to the item ledger
    // because g_auxMode is 3, although g_shownAuxMode still says 1.
    o.g_auxMode = 3;
    o.g_shownAuxMode = 1;
    o.g_ledgerRequested = 0;
    o.g_ledgerStartYear = o.g_ledgerEndYear = 0;
    ASSERT_TRUE(ledgersui::buildLedger(app::state(), QStringLiteral("1221          其他应收款"), nullptr));
    sheet::Worksheet* ws = book->wb->findSheet(ledgers::kDetailSheet);
    ASSERT_TRUE(ws);
    EXPECT_EQ(cellText(*ws, 1, 1), ledgers::kItemLedgerTitle);
    EXPECT_EQ(cellText(*ws, 6, 4), QStringLiteral("借款"));
    EXPECT_EQ(cellText(*ws, 7, 4).trimmed(), QStringLiteral("本月合计"));
}

TEST(ItemLedgerSample, DepartmentsAndTheLoanOfZhangWei) {
    // There is no fixture behind this test, so it resets the shared state itself. The sample
    // workbook is looked up below the directory that ZT_BIN_DIR names.
    zt::test::resetAll();
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    ui::ScriptedAnswerer answers;
    sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    auto& o = app::state().ledger;
    o.g_ledgerStartYear = o.g_ledgerEndYear = 0;

    // the comprehensive ledger of 3: every line whose 核算项目 starts with 3
    sheet::Worksheet& v = *wb->Sheets(layout::kVoucherSheet);
    // The first pass works out the expected number of lines and both sums straight from the
    // vouchers. The second pass, over the written sheet, is compared with them, so the ledger is
    // not measured by its own figures.
    int count = 0;
    qint64 dr = 0, cr = 0;
    // Amounts are added as whole cents, so equality cannot fail on the rounding remainders of
    // summed doubles. A cell without a number, such as the unused side of a line, counts as 0.
    auto cents = [](const CellValue& x) { return x.isNumber() ? common::Amount::of(x.asNumber()).cents() : 0; };
    // The vouchers end at the first row with an empty first column; 5000 is only an upper bound
    // for the loop.
    for (int r = 3; r <= 5000; ++r) {
        if (cellText(v, r, 1).isEmpty()) break;
        if (!cellText(v, r, 13).startsWith(QLatin1Char('3'))) continue;
        ++count;
        dr += cents(v.Cells(r, 6).Value());
        cr += cents(v.Cells(r, 7).Value());
    }
    o.g_auxMode = 3;
    ASSERT_TRUE(ledgersui::buildItemLedger(app::state(), QStringLiteral("3          部门核算"), nullptr));
    sheet::Worksheet& ws = *wb->findSheet(ledgers::kDetailSheet);
    int lines = 0;
    qint64 ldr = 0, lcr = 0, balance = 0;
    // A total row has to repeat the balance of the line above it. Its debit and credit are not
    // added, since they already contain the lines and would count them again.
    for (int r = 6; !cellText(ws, r, 1).isEmpty(); ++r) {
        const QString label = cellText(ws, r, 4).trimmed();
        if (label == QStringLiteral("本月合计") || label == QStringLiteral("本年累计")) {
            EXPECT_EQ(cents(ws.Cells(r, 8).Value()), balance) << r;
            continue;
        }
        ++lines;
        ldr += cents(ws.Cells(r, 5).Value());
        lcr += cents(ws.Cells(r, 6).Value());
        balance += cents(ws.Cells(r, 5).Value()) - cents(ws.Cells(r, 6).Value());
        // Column 8 shows the balance without a sign, as its side stands in column 7. Comparing it
        // with a signed sum works as long as the balance stays on the debit side, as it does in
        // this ledger.
        EXPECT_EQ(cents(ws.Cells(r, 8).Value()), balance) << r;
        EXPECT_FALSE(cellText(ws, r, 9).isEmpty()) << r;
    }
    // The fixed 16 keeps the test from passing when both passes find nothing. An opening row would
    // raise lines but not count, so the next check also says that these items start without a
    // balance.
    EXPECT_EQ(count, 16);
    EXPECT_EQ(lines, count);
    EXPECT_EQ(ldr, dr);
    EXPECT_EQ(lcr, cr);

    // 1221 with item 4001 picked: opens at 3000, closes at 0
    o.g_auxMode = 2;
    o.g_ledgerRequested = 0;
    o.g_ledgerFormat = 1;
    ledgersui::itemPicker() = [&] {
        o.g_auxItemCode = 4001;
        o.g_auxItemName = QStringLiteral("4001 张伟");
    };
    // The result is kept so that the hook can be cleared first: ASSERT_TRUE returns from the test
    // on failure and would leave the lambda installed with references to dead locals.
    const bool built = ledgersui::buildLedger(app::state(), QStringLiteral("1221          其他应收款"), nullptr);
    ledgersui::itemPicker() = nullptr;
    ASSERT_TRUE(built);
    sheet::Worksheet& one = *wb->findSheet(ledgers::kDetailSheet);
    EXPECT_TRUE(cellText(one, 3, 1).contains(QStringLiteral("【4001 张伟】"))) << cellText(one, 3, 1).toStdString();
    EXPECT_EQ(cellText(one, 6, 4).trimmed(), QStringLiteral("期初余额"));
    EXPECT_EQ(cellText(one, 6, 8), QStringLiteral("3000"));
    int last = 6;
    while (!cellText(one, last + 1, 4).isEmpty()) ++last;
    // The loan opens at 3000 and its lines settle it in full. A balance of 0 belongs to neither
    // side and is marked 平.
    EXPECT_EQ(cellText(one, last, 8), QStringLiteral("0"));
    EXPECT_EQ(cellText(one, last, 7), QStringLiteral("平"));
    app::spreadsheetApplication().closeWorkbook(wb);
}

// The build as two calls on values: startLedger stops at the item question without writing,
// finishLedger builds with the item the request then carries; a stop is a field of the result.
TEST_F(ItemLedger, TheBuildAsksItsQuestionAsAResult) {
    book = std::make_unique<LedgerBook>();
    book->accounts({Account(QStringLiteral("1221"), QStringLiteral("其他应收款"), QStringLiteral("借"), 0, 0, QStringLiteral("3"))});
    book->item(QStringLiteral("3001"), 1, QStringLiteral("张三"));
    book->line({2024, 1, 5, QStringLiteral("1221"), 100.0, {}, QStringLiteral("记-1"), QStringLiteral("借款"), {}, {}, {}, {}, {}, QStringLiteral("3001")})
        .line({2024, 1, 6, QStringLiteral("1221"), 30.0, {}, QStringLiteral("记-2"), QStringLiteral("别人"), {}, {}, {}, {}, {}, QStringLiteral("3002")});
    // The request is made of plain values. Account, mode and voucher years are filled in here
    // instead of being taken from the app state, and the workbook is passed along with them.
    ledgers::LedgerBuildRequest spec;
    spec.account = QStringLiteral("1221          其他应收款");
    spec.auxMode = 2;
    spec.firstVoucherYear = spec.lastVoucherYear = 2024;
    spec.lastVoucherMonth = 1;

    struct Case {
        const char* name;
        int auxMode;
        bool requested;
        bool asks;
        int category;
    };
    const Case cases[] = {
        {"one account's items: asks, naming the category", 2, false, true, 3},
        {"no auxiliary accounting", 1, false, false, 0},
        {"asked for by another window", 2, true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on a copy and changes only the mode and the origin of the request, so
        // spec keeps mode 2 for the calls after the loop.
        ledgers::LedgerBuildRequest s = spec;
        s.auxMode = c.auxMode;
        s.requested = c.requested;
        // The result says whether an item is needed and from which category. A request from
        // another window still learns category 3 but is not told to ask, and mode 1 has no
        // category at all. The caller does the asking, so no dialog is opened in here.
        const ledgers::LedgerStart start = ledgers::startLedger(*book->wb, s);
        EXPECT_FALSE(start.stop);
        EXPECT_EQ(start.askItem, c.asks);
        EXPECT_EQ(start.auxCategory, c.category);
        EXPECT_FALSE(book->wb->findSheet(ledgers::kDetailSheet));
    }

    const ledgers::LedgerStart start = ledgers::startLedger(*book->wb, spec);
    // The order is start, answer, finish: the chosen item goes into the request between the two
    // calls, and finishLedger gets the result of startLedger as well. The code selects the lines,
    // while the name is what stands between the brackets in A3.
    spec.item = ledgers::ItemCode::ofNumber(3001);
    spec.itemName = QStringLiteral("3001 张三");
    const ledgers::LedgerBuild built = ledgers::finishLedger(*book->wb, spec, start);
    EXPECT_FALSE(built.stop);
    EXPECT_TRUE(built.written);
    sheet::Worksheet* ws = book->wb->findSheet(ledgers::kDetailSheet);
    ASSERT_TRUE(ws);
    EXPECT_EQ(cellText(*ws, 3, 1), QStringLiteral("科目名称： 1221  其他应收款【3001 张三】"));

    // This buildLedger makes both steps in one call. The account is not in the book, so the stop
    // comes back as a field with its message instead of being thrown, and written stays false. The
    // message may be read only once stop is known to be set.
    ledgers::LedgerBuildRequest unknown = spec;
    unknown.account = QStringLiteral("9999");
    const ledgers::LedgerBuild stopped = ledgers::buildLedger(*book->wb, unknown);
    ASSERT_TRUE(stopped.stop);
    EXPECT_TRUE(stopped.stop->message.contains(QStringLiteral("找不到科目代码“9999”")));
    EXPECT_FALSE(stopped.written);

    // The picker gives a code as a number and the sheets hold it as text, and both have to name
    // the same item. The number 0, which the picker leaves when nothing was chosen, is no item and
    // not an item called "0".
    EXPECT_EQ(ledgers::ItemCode::ofNumber(3001), ledgers::ItemCode(QStringLiteral("3001")));
    EXPECT_TRUE(ledgers::ItemCode::ofNumber(0).isNone());
}

} // namespace
} // namespace ledgertest
