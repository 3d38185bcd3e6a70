// The builder on a workbook: the sheet it writes, the request, and the stops that keep the
// previous ledger.

#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/model.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/builder.h"

namespace ledgertest {
namespace {

using zt::test::cellText;

// The page as a test sees it: what the ledgers asked of it.
class StandInPage : public app::LedgerPage {
public:
    QStringList list;
    QString selected;
    // Each label keeps the last caption set for it, and the counters below count calls, so a test
    // can tell one call from two.
    QMap<OptionLabel, QString> captions;
    int shown = 0, hints = 0, minimised = 0, raised = 0;
    // Lines are added to those already there, so a second fill without clearList would show up as
    // a longer list.
    void fillList(const QStringList& l) override { list << l; }
    void clearList() override { list.clear(); }
    // The click handler takes its account line from here, so a test sets selected before it calls
    // listClick.
    QString selectedLine() const override { return selected; }
    void setOptionCaption(OptionLabel which, const QString& text) override { captions[which] = text; }
    void showPageControls() override { ++shown; }
    void showHint() override { ++hints; }
    void minimisePanel() override { ++minimised; }
    void raiseSheetWindow() override { ++raised; }
};

class LedgerFrame : public LedgerTest {
protected:
    // StopsKeepTheOldLedger also calls this by hand for each of its cases, so it has to give a
    // whole new book and reset the mode every time, not rely on the state of a fresh test object.
    void SetUp() override {
        LedgerTest::SetUp();
        book = std::make_unique<LedgerBook>();
        book->accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 1000),
                        Account(QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 0, 0, QStringLiteral("2"))});
        // All twelve lines fall in January 2024, so account 1002 gets a single month total, and
        // its balance runs from the opening 1000 to 1000 + 12 × 10 = 1120.
        for (int d = 1; d <= 12; ++d) book->line({2024, 1, d, QStringLiteral("1002"), 10.0, {}});
        // This line stretches the book's span to February. The ledger of 1002 therefore heads its
        // period "2024年1月 至 2024年2月" although its own lines end in January.
        book->line({2024, 2, 1, QStringLiteral("1122"), 5.0, {}});
        app::state().ledger.g_auxMode = 1;
    }
    // The name is looked up at every call, because a build may put a new sheet under the same name
    // and a pointer kept from before it would then be stale.
    sheet::Worksheet* sheetNamed(const QString& name) { return book->wb->findSheet(name); }
    std::unique_ptr<LedgerBook> book;
    StandInPage page;
};

TEST_F(LedgerFrame, WritesTheThreeColumnLedger) {
    page.selected = QStringLiteral("1002          银行存款");
    ledgersui::listClick(app::state(), page);
    sheet::Worksheet* ws = sheetNamed(ledgers::kDetailSheet);
    ASSERT_TRUE(ws);
    EXPECT_EQ(cellText(*ws, 1, 1), QStringLiteral("银行存款  明细账"));
    EXPECT_EQ(cellText(*ws, 3, 1), QStringLiteral("科目名称：    1002  银行存款"));
    EXPECT_EQ(cellText(*ws, 3, 5), QStringLiteral("期间： 2024年1月 至 2024年2月"));
    EXPECT_EQ(cellText(*ws, 4, 1), QStringLiteral("2024年"));
    EXPECT_EQ(cellText(*ws, 6, 4), ledgers::openingLabel());
    // The opening stands in row 6 and the twelve lines in rows 7 to 18, so H18 holds the balance
    // after the last line, and the month total follows in row 19.
    EXPECT_EQ(cellText(*ws, 18, 8), QStringLiteral("1120"));
    EXPECT_EQ(cellText(*ws, 19, 4), ledgers::monthLabel());
    // 15 rows (opening, 12 lines, 2 totals): the last row is 20; formats and print area end there.
    EXPECT_EQ(ws->PageSetup().PrintArea(), QStringLiteral("$A$1:$H$20"));
    EXPECT_EQ(ws->Cells(20, 5).NumberFormat(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(ws->Cells(16, 5).NumberFormat(), QStringLiteral("#,##0.00"));
    // Row 21 is the first one below the ledger. Its untouched format shows that the number format
    // stops with the last row and does not run on down the column.
    EXPECT_EQ(ws->Cells(21, 5).NumberFormat(), QStringLiteral("General"));
    // the counter-account columns beside the ledger, which it does not fill, carry no rules
    for (int c : {9, 10, 11})
        for (int r : {5, 10, 15}) {
            EXPECT_NE(ws->Cells(r, c).Borders(sheet::xlEdgeBottom).LineStyle(), sheet::xlContinuous) << r << "," << c;
            if (c > 9) {
                EXPECT_NE(ws->Cells(r, c).Borders(sheet::xlEdgeLeft).LineStyle(), sheet::xlContinuous) << r << "," << c;
            }
        }
    EXPECT_EQ(page.minimised, 1);
    EXPECT_EQ(page.raised, 1);
    // The three application switches have to be on again once the click is done, or the workbook
    // would stay without events, redrawing or alerts.
    const sheet::Application& a = app::spreadsheetApplication();
    EXPECT_TRUE(a.EnableEvents && a.ScreenUpdating && a.DisplayAlerts);
}

TEST_F(LedgerFrame, OnlyThePairsSheetIsReplaced) {
    // The page is optional: with nullptr the build writes the sheet and touches no panel. One
    // space between code and name does as well here as the ten spaces of the list line in the test
    // above.
    ASSERT_TRUE(ledgersui::buildLedger(app::state(), QStringLiteral("1002 银行存款"), nullptr));
    sheet::Worksheet* detail = sheetNamed(ledgers::kDetailSheet);
    // The mark stands in A50, far below the ledger's last row 20, so no ledger row can write over
    // it. It can vanish only if the sheet itself is cleared or replaced.
    detail->Cells(50, 1).setValue(zt::test::txt(QStringLiteral("留着")));
    // Format 3 goes to the quantity sheet, so the second build has to leave the detail sheet and
    // its mark alone.
    app::state().ledger.g_ledgerFormat = 3;
    ASSERT_TRUE(ledgersui::buildLedger(app::state(), QStringLiteral("1002 银行存款"), nullptr));
    EXPECT_EQ(cellText(*sheetNamed(ledgers::kDetailSheet), 50, 1), QStringLiteral("留着"));
    sheet::Worksheet* q = sheetNamed(ledgers::kQuantitySheet);
    ASSERT_TRUE(q);
    EXPECT_EQ(cellText(*q, 5, 6), QStringLiteral("汇率"));
    // The opening label depends on the layout: this sheet takes the variant for 8, not the default
    // one checked on the three-column ledger. The row count stays at 15, so the print area still
    // ends at row 20 but reaches column N.
    EXPECT_EQ(cellText(*q, 6, 4), ledgers::openingLabel(8));
    EXPECT_EQ(q->PageSetup().PrintArea(), QStringLiteral("$A$1:$N$20"));
}

TEST_F(LedgerFrame, StopsKeepTheOldLedger) {
    // spoil damages a book that has already produced a good ledger, line is the account then asked
    // for, and message is a piece of text that the last message must contain, so the rest of its
    // wording is free to change.
    struct Case {
        const char* name;
        std::function<void(LedgerBook&)> spoil;
        QString line;
        QString message;
    };
    // Voucher lines start in row 4 and chart rows in row 3. The text amount thus lands in the
    // second line of account 1002, and the bad opening in the row of 1002 itself, which is the row
    // its message names.
    const Case cases[] = {
        {"unknown account", [](LedgerBook&) {}, QStringLiteral("9999 无此科目"), QStringLiteral("9999")},
        {"text amount", [](LedgerBook& b) { b.voucherCell(5, 6, zt::test::txt(QStringLiteral("拾元"))); }, QStringLiteral("1002 银行存款"), QStringLiteral("拾元")},
        {"bad opening", [](LedgerBook& b) { b.chartCell(3, 17, zt::test::txt(QStringLiteral("x"))); }, QStringLiteral("1002 银行存款"), QStringLiteral("科目设置表第 3 行")},
        {"template missing", [](LedgerBook& b) { b.wb->Sheets(ledgers::kDetailTemplate)->Delete(); }, QStringLiteral("1002 银行存款"), ledgers::kDetailTemplate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a new book, because the damage of the one before, such as a
        // deleted template, would make the first build below fail.
        SetUp();
        ASSERT_TRUE(ledgersui::buildLedger(app::state(), QStringLiteral("1002 银行存款"), nullptr));
        // The stopped request mostly asks for the account already shown, so a rewritten ledger
        // could look just like the old one. Only this mark tells a kept sheet from a new one.
        sheetNamed(ledgers::kDetailSheet)->Cells(50, 1).setValue(zt::test::txt(QStringLiteral("旧账")));
        c.spoil(*book);
        // The second build gets an empty line, so it has to take its account from the request: the
        // flag is raised with -1 and the account line set beside it.
        app::state().ledger.g_ledgerRequested = -1;
        app::state().ledger.g_ledgerRequestAccount = c.line;
        // Messages of the first build are dropped, so that the last one read below can only come
        // from the stop.
        answers.clear();
        EXPECT_FALSE(ledgersui::buildLedger(app::state(), QString(), nullptr));
        // This has to be an ASSERT, since last() on an empty list is undefined. It ends the whole
        // test, so the later cases do not run after it fails.
        ASSERT_FALSE(answers.messages().isEmpty());
        EXPECT_TRUE(answers.messages().last().contains(c.message)) << answers.messages().last().toStdString();
        EXPECT_EQ(cellText(*sheetNamed(ledgers::kDetailSheet), 50, 1), QStringLiteral("旧账"));
        // A stopped build must also take the request flag down. If it stayed up, the next list
        // click would find a request still waiting.
        EXPECT_EQ(app::state().ledger.g_ledgerRequested, 0);
        const sheet::Application& a = app::spreadsheetApplication();
        EXPECT_TRUE(a.EnableEvents && a.ScreenUpdating && a.DisplayAlerts);
    }
}

TEST_F(LedgerFrame, RequestKeepsItsItemAndClearsTheBalanceTableCells) {
    sheet::Worksheet* balance = book->wb->addSheet(QStringLiteral("科目余额表"), nullptr, nullptr);
    // Row 1, column 11 is K1, where the balance table holds the account line of a request.
    balance->Cells(1, 11).setValue(zt::test::txt(QStringLiteral("1122          应收账款")));
    // A list click leaves K1:M1 alone and clears the item.
    app::state().ledger.g_auxItemCode = 7;
    ASSERT_TRUE(ledgersui::buildLedger(app::state(), QStringLiteral("1122 应收账款"), nullptr));
    EXPECT_EQ(app::state().ledger.g_auxItemCode, 0);
    EXPECT_FALSE(cellText(*balance, 1, 11).isEmpty());
    // This is a reference to the live state, so the checks after the build read what the builder
    // left there and not the values set here.
    auto& o = app::state().ledger;
    o.g_ledgerRequested = -1;
    o.g_ledgerRequestAccount = QStringLiteral("1122          应收账款");
    o.g_auxMode = 2;
    // The item code and name belong to the request. The name comes back in the heading as 【甲】
    // after the account, while the plain list click above had to set the code to 0.
    o.g_auxItemCode = 101;
    o.g_auxItemName = QStringLiteral("甲");
    ASSERT_TRUE(ledgersui::buildLedger(app::state(), QString(), nullptr));
    EXPECT_TRUE(cellText(*balance, 1, 11).isEmpty());
    EXPECT_EQ(o.g_ledgerRequested, 0);
    EXPECT_EQ(o.g_auxCategory, 2);
    EXPECT_EQ(cellText(*sheetNamed(ledgers::kDetailSheet), 3, 1), QStringLiteral("科目名称： 1122  应收账款【甲】"));
}

TEST_F(LedgerFrame, GeneralLedgerAndChosenYears) {
    auto& o = app::state().ledger;
    o.g_shownLedgerType = 2;
    ASSERT_TRUE(ledgersui::buildLedger(app::state(), QStringLiteral("1002 银行存款"), nullptr));
    // The general ledger shares the sheet of the detail ledger; only its title and its rows tell
    // the two apart.
    sheet::Worksheet* ws = sheetNamed(ledgers::kDetailSheet);
    EXPECT_EQ(cellText(*ws, 1, 1), QStringLiteral("银行存款  总分类账"));
    // No voucher lines are listed here, so the January total follows the opening row directly.
    EXPECT_EQ(cellText(*ws, 7, 4), ledgers::monthLabel());
    EXPECT_EQ(cellText(*ws, 9, 4), QString());
    // the general ledger's rows, no more: the template's empty ruled rows below them are neither
    // shown ruled nor printed
    int last = 6;
    while (!cellText(*ws, last + 1, 4).isEmpty()) ++last;
    // The last row is found from the summary column and not written as a number. Row 9 was just
    // seen to be empty, so the walk ends at row 8 at the latest, and the print area has to end at
    // the same row.
    EXPECT_EQ(ws->PageSetup().PrintArea(), QStringLiteral("$A$1:$H$%1").arg(last));
    for (int r = last + 1; r <= 15; ++r) {
        // One cell at each side of the ledger, A and H, stands for the whole row: a leftover rule
        // of the template would show on its outer edges.
        EXPECT_NE(ws->Cells(r, 1).Borders(sheet::xlEdgeLeft).LineStyle(), sheet::xlContinuous) << r;
        EXPECT_NE(ws->Cells(r, 8).Borders(sheet::xlEdgeBottom).LineStyle(), sheet::xlContinuous) << r;
    }
    o.g_shownLedgerType = 1;
    // This line opens a second year. With 2025 alone chosen, the opening row has to carry all of
    // 2024, 1000 + 120 = 1120, and the new line brings H7 to 1121. The opening row is dated
    // 2025-03, the month of that first line.
    book->line({2025, 3, 1, QStringLiteral("1002"), 1.0, {}});
    o.g_ledgerStartYear = o.g_ledgerEndYear = 2025;
    ASSERT_TRUE(ledgersui::buildLedger(app::state(), QStringLiteral("1002 银行存款"), nullptr));
    // The sheet is fetched again, because the pointer from the general ledger may not outlive the
    // build that replaced it.
    ws = sheetNamed(ledgers::kDetailSheet);
    EXPECT_EQ(cellText(*ws, 6, 1), QStringLiteral("2025-03"));
    EXPECT_EQ(cellText(*ws, 6, 8), QStringLiteral("1120"));
    EXPECT_EQ(cellText(*ws, 7, 8), QStringLiteral("1121"));
}


// A year asked to end at a month (a cut-off before December) gets the ledger of its months up
// to it: the rows of the whole year's ledger up to that month's totals, nothing after, the
// heading's period ending there. So in a book of one year too, whose year is its whole span,
// and in the multi-column and quantity formats; December is the whole year.
TEST_F(LedgerTest, AnEndMonthCutsTheYearAtThatMonth) {
    struct Case {
        // firstYear is the first year of the book's span. With 2024 the chosen year is the whole
        // span, with 2023 it is only the later part of it.
        const char* what;
        int firstYear, format;
    };
    const Case cases[] = {{"one year", 2024, ledgers::ThreeColumn},
                          {"one year, multi-column", 2024, ledgers::MultiColumn},
                          {"one year, quantities", 2024, ledgers::QuantityAmount},
                          {"the later of two years", 2023, ledgers::ThreeColumn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LedgerBook b;
        b.accounts({Account(QStringLiteral("5602"), QStringLiteral("管理费用")), Account(QStringLiteral("560201"), QStringLiteral("办公费")),
                    Account(QStringLiteral("560202"), QStringLiteral("差旅费"))});
        // One line in November 2023 gives the two-year case something to carry into 2024.
        if (c.firstYear == 2023) b.line({2023, 11, 3, QStringLiteral("560201"), 7.0, {}});
        // Odd months post to 560201 and even ones to 560202, each with its own amount, so June is
        // 60 on 560202. A row taken from the wrong month or put in the wrong child column cannot
        // match by chance.
        for (int m = 1; m <= 12; ++m) b.line({2024, m, 5, m % 2 ? QStringLiteral("560201") : QStringLiteral("560202"), 10.0 * m, {}});
        // The request is filled by hand and given straight to ledgers::buildLedger, so no
        // application state takes part. An endMonth of 0 sets no cut-off.
        auto build = [&](int endMonth) {
            ledgers::LedgerBuildRequest q;
            q.account = QStringLiteral("5602          管理费用");
            q.requested = true;
            q.format = c.format;
            q.startYear = q.endYear = 2024;
            q.endMonth = endMonth;
            q.firstVoucherYear = c.firstYear;
            q.lastVoucherYear = 2024;
            q.lastVoucherMonth = 12;
            // A code of 4 characters has children 2 longer, and so has one of 6: 5602 leads to
            // 560201 and 560202.
            q.nextLevelDigits = {{4, 2}, {6, 2}};
            // EXPECT is used because the lambda returns a block, and a failing ASSERT would need a
            // plain return.
            EXPECT_TRUE(ledgers::buildLedger(*b.wb, q).written);
            sheet::Worksheet& ws = *b.wb->findSheet(c.format == ledgers::QuantityAmount ? ledgers::kQuantitySheet : ledgers::kDetailSheet);
            const sheet::Area used = ws.UsedRange().area();
            // The block is read from A1 whatever the used area's first cell, so its row and column
            // numbers are those of the sheet.
            return ws.RangeOf(ws.Cells(1, 1), ws.Cells(used.r2, used.c2)).Values();
        };
        auto period = [](const sheet::Block& v) {
            // The column of the period differs between the formats, so row 3 is searched for the
            // cell that starts with the label.
            for (int k = 1; k <= v.cols(); ++k)
                if (cell(v(3, k)).startsWith(QStringLiteral("期间："))) return cell(v(3, k));
            return QString();
        };
        const sheet::Block whole = build(0), june = build(6);
        int last = 6;
        while (last < whole.rows() && cell(whole(last + 1, 1)) <= QStringLiteral("2024-06") && !cell(whole(last + 1, 1)).isEmpty()) ++last;
        // Months written as year and month sort as text, so the loop above can compare them
        // directly; an empty cell would sort before all of them and needs its own test. These two
        // checks prove that it stopped exactly between June and July.
        ASSERT_EQ(cell(whole(last, 1)), QStringLiteral("2024-06"));
        ASSERT_EQ(cell(whole(last + 1, 1)), QStringLiteral("2024-07"));
        // the ledger's columns (the whole span's small three-column ledger has its tip beside them)
        const int columns = c.format == ledgers::ThreeColumn ? 8 : std::min(june.cols(), whole.cols());
        ASSERT_GE(june.cols(), columns);
        // The comparison starts at row 6 because the heading above is meant to differ in its
        // period.
        for (int r = 6; r <= last; ++r)
            for (int k = 1; k <= columns; ++k) EXPECT_EQ(cell(june(r, k)), cell(whole(r, k))) << r << "," << k;
        // The row count is tested first, so the cell below June is read only if the block has such
        // a row.
        EXPECT_TRUE(june.rows() <= last || cell(june(last + 1, 1)).isEmpty());
        EXPECT_EQ(period(june), QStringLiteral("期间： 2024年1月 至 2024年6月"));
        EXPECT_EQ(period(whole), QStringLiteral("期间： 2024年1月 至 2024年12月"));
        const sheet::Block december = build(12);
        // Equal widths are required before the loop, which uses the columns of one block to read
        // the other.
        ASSERT_EQ(december.cols(), whole.cols());
        // Here the heading is compared too, since a cut at December must give the same period as
        // no cut at all.
        for (int r = 1; r <= whole.rows(); ++r)
            for (int k = 1; k <= whole.cols(); ++k) EXPECT_EQ(cell(december(r, k)), cell(whole(r, k))) << r << "," << k;
    }
}

} // namespace
} // namespace ledgertest
