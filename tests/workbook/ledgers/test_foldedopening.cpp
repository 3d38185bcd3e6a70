// The oldest ledger builder sanlanzhang on the one builder: the lines of years before the
// ledger's first year folded into an opening row in January of that year, the chosen item's
// opening whatever it is, and the comparison with List1_Click by the opening rule.

#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/balancerequest.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "workbook/balances/engine.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/compare.h"
#include "workbook/ledgers/policy.h"
#include "workbook/ledgers/ui/handlers.h"

#include <QDir>
#include <QFileInfo>

namespace ledgertest {
namespace {

using ledgers::LedgerPolicy;
using zt::test::cellText;

// Builds ledgers over small workbooks made by the tests and checks the sheet text, the computed
// balances or the differences found between two builder policies. The first tests run the whole
// path: options fills the global ledger request, a LedgerBook receives accounts, openings and
// voucher lines, build runs the builder under a policy, and rows reads the sheet back as joined
// strings. Later tests skip the sheet and compare computed ledgers with a balance report or with
// each other. Request and voucher years live in the shared app::state(), so a case has to set them
// before it builds, and fields that options overwrites are set after it.
const LedgerPolicy kCurrent = ledgers::currentPolicy();
const LedgerPolicy kSanlan = ledgers::sanlanzhangPolicy();

// The helpers are static and keep nothing of their own. What passes between them travels through
// app::state() and the workbook, so a build uses whatever request was left there last.
class FoldedOpening : public LedgerTest {
protected:
    // Besides the format and years this puts back the plain defaults: g_auxMode 1,
    // g_multiColumnMode 1 and g_shownLedgerType 1. A test that wants an item, another column mode
    // or another type must therefore assign it after this call, or the value is lost. Tests with
    // no year range of their own pass 0 for both years.
    static void options(int format, int startYear, int endYear) {
        app::LedgerRequest& o = app::state().ledger;
        o.g_auxMode = 1;
        // Both format fields take the same value, so the format asked for and the one recorded as
        // shown cannot disagree at the start of a build.
        o.g_ledgerFormat = o.g_shownLedgerFormat = format;
        o.g_multiColumnMode = 1;
        o.g_shownLedgerType = 1;
        o.g_ledgerStartYear = startYear;
        o.g_ledgerEndYear = endYear;
        app::state().flags.g_exportingLedgers = 0;
    }
    // Rows from 6 down to the first empty A, each as the cells asked for joined by "|".
    static QStringList rows(sheet::Worksheet& ws, const std::vector<int>& cols) {
        QStringList out;
        // An empty column A ends the reading, so anything below a gap goes unseen. A ledger
        // without rows gives an empty list; callers that take value(0) from it get an empty string
        // and a plain mismatch, not an access past the end.
        for (int r = 6; !cellText(ws, r, 1).isEmpty(); ++r) {
            QStringList cells;
            // An empty cell still takes its place between the bars, which is why a total row
            // without a day reads "2023-03||本月合计|借|1250".
            for (int c : cols) cells << cellText(ws, r, c).trimmed();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // The account is passed as a list line, the code followed by ten spaces and a name. A failed
    // build is recorded with the text of A1 on the active sheet, and the helper goes on: it
    // returns a reference, and GoogleTest's ASSERT macros can be used only in functions returning
    // void.
    static sheet::Worksheet& build(LedgerBook& b, const QString& code, const LedgerPolicy& policy) {
        EXPECT_TRUE(ledgersui::buildLedger(app::state(), code + QStringLiteral("          科目"), nullptr, policy))
            << zt::test::cellText(*b.wb->ActiveSheet(), 1, 1).toStdString();
        // Formats 2 and 3 are read from the quantity sheet, the others from the detail sheet. The
        // callers' column numbers depend on this choice: the balance is read from column 8 on the
        // detail sheet and from column 14 on the quantity sheet.
        const int f = app::state().ledger.g_ledgerFormat;
        return *b.wb->findSheet(f == 2 || f == 3 ? ledgers::kQuantitySheet : ledgers::kDetailSheet);
    }
};

// The fold on the three-column ledger of 2023-2024 over a book that starts in 2022.
TEST_F(FoldedOpening, EarlierYearsFoldIntoTheOpening) {
    struct Case {
        const char* what;
        std::function<void(LedgerBook&)> make;
        QString code;
        QStringList rows;   // A|B|D|G|H
    };
    const Case cases[] = {
        {"debit account: opening 1,000, 2022 debit 300 and credit 100", [](LedgerBook& b) {
             // 1000 + 300 - 100 = 1200 is the opening, and the 50 of 9 March makes it 1250. The
             // two lines of 2022 leave no rows and no month totals of their own.
             b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 1000)});
             b.line({2022, 5, 1, QStringLiteral("1002"), 300.0, {}});
             b.line({2022, 8, 1, QStringLiteral("1002"), {}, 100.0});
             b.line({2023, 3, 9, QStringLiteral("1002"), 50.0, {}});
         }, QStringLiteral("1002"),
         {QStringLiteral("2023-01|1|期初余额|借|1200"), QStringLiteral("2023-03|9|摘要|借|1250"),
          QStringLiteral("2023-03||本月合计|借|1250"), QStringLiteral("2023-03||本年累计|借|1250")}},
        {"credit account credited 50 in 2022", [](LedgerBook& b) {
             // The balance is counted in the account's own direction: 100 + 50 = 150 on the credit
             // side, then the debit of 10 brings it down to 140.
             b.accounts({Account(QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 100)});
             b.line({2022, 5, 1, QStringLiteral("2202"), {}, 50.0});
             b.line({2023, 1, 2, QStringLiteral("2202"), 10.0, {}});
         }, QStringLiteral("2202"),
         {QStringLiteral("2023-01|1|期初余额|贷|150"), QStringLiteral("2023-01|2|摘要|贷|140"),
          QStringLiteral("2023-01||本月合计|贷|140"), QStringLiteral("2023-01||本年累计|贷|140")}},
        {"a fold to 0 writes no opening row", [](LedgerBook& b) {
             // 100 - 100 = 0, so the ledger begins with the line of February 2023 and its balance
             // is just that line's 5.
             b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 100)});
             b.line({2022, 5, 1, QStringLiteral("1002"), {}, 100.0});
             b.line({2023, 2, 1, QStringLiteral("1002"), 5.0, {}});
         }, QStringLiteral("1002"),
         {QStringLiteral("2023-02|1|摘要|借|5"), QStringLiteral("2023-02||本月合计|借|5"), QStringLiteral("2023-02||本年累计|借|5")}},
        {"first line in 2024: the opening row before it", [](LedgerBook& b) {
             // The only line of 2022 is on another account, so the opening stays at 1000. Its row
             // is dated January 2023, the ledger's first year, although the account's first line
             // comes in 2024.
             b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 1000)});
             b.line({2022, 5, 1, QStringLiteral("1001"), 1.0, {}});
             b.line({2024, 2, 1, QStringLiteral("1002"), 5.0, {}});
         }, QStringLiteral("1002"),
         {QStringLiteral("2023-01|1|期初余额|借|1000"), QStringLiteral("2024-02|1|摘要|借|1005"),
          QStringLiteral("2024-02||本月合计|借|1005"), QStringLiteral("2024-02||本年累计|借|1005")}},
        {"no line after 2022: the opening row alone", [](LedgerBook& b) {
             // 400 + 100 = 500. The line of 2023 belongs to 1001, so 1002 has no movement within
             // the ledger's years, and no month or year total follows the opening row.
             b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 400)});
             b.line({2022, 5, 1, QStringLiteral("1002"), 100.0, {}});
             b.line({2023, 5, 1, QStringLiteral("1001"), 1.0, {}});
         }, QStringLiteral("1002"), {QStringLiteral("2023-01|1|期初余额|借|500")}},
        {"a sub-account's line folds, the parent's own does not reach it", [](LedgerBook& b) {
             // The 70 entered directly on 1002 stays out of 100201: the opening is 30 and not 100,
             // and the line of January 2023 makes it 31.
             b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款")), Account(QStringLiteral("100201"), QStringLiteral("工行"))});
             b.line({2022, 5, 1, QStringLiteral("1002"), 70.0, {}});
             b.line({2022, 6, 1, QStringLiteral("100201"), 30.0, {}});
             b.line({2023, 1, 5, QStringLiteral("100201"), 1.0, {}});
         }, QStringLiteral("100201"),
         {QStringLiteral("2023-01|1|期初余额|借|30"), QStringLiteral("2023-01|5|摘要|借|31"),
          QStringLiteral("2023-01||本月合计|借|31"), QStringLiteral("2023-01||本年累计|借|31")}},
        {"halves of a cent fold to the even cent", [](LedgerBook& b) {
             // 0.125 has an exact binary form, so this is a true tie: rounding to the even cent
             // gives 0.12, where rounding halves up would give 0.13.
             b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"))});
             b.line({2022, 5, 1, QStringLiteral("1002"), 0.125, {}});
             b.line({2023, 5, 1, QStringLiteral("1001"), 1.0, {}});
         }, QStringLiteral("1002"), {QStringLiteral("2023-01|1|期初余额|借|0.12")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest runs SetUp once for a test, not once for each pass of a loop, so every case
        // calls it by hand. options comes after it, so that the request of this case is the one in
        // force when the ledger is built.
        LedgerTest::SetUp();
        options(ledgers::ThreeColumn, 2023, 2024);
        LedgerBook b;
        c.make(b);
        // The voucher years are put in by hand to match the lines. The book begins in 2022 and the
        // ledger in 2023, which leaves one earlier year to fold.
        app::state().link.g_firstVoucherYear = 2022;
        app::state().link.g_lastVoucherYear = 2024;
        sheet::Worksheet& ws = build(b, c.code, kSanlan);
        EXPECT_EQ(rows(ws, {1, 2, 4, 7, 8}), c.rows);
    }
}

// The quantity and foreign-currency openings fold too; the opening unit price is rounded to
// four places, the quantity is not.
TEST_F(FoldedOpening, QuantityAndForeignOpenings) {
    // The expected string is quantity or foreign amount, price, and balance, from columns 12 to
    // 14. The price is the amount divided by the unrounded quantity: 1 / 0.33335 = 2.99985, shown
    // as 2.9999. Dividing by the quantity rounded to 0.3334 would have given 2.9994, so this case
    // tells the two apart.
    struct Case { const char* what; int format; double qty, amount, fx; QString balance; };
    const Case cases[] = {
        {"quantity 10, amount 125", 2, 10, 125, 0, QStringLiteral("10|12.5|125")},
        {"quantity 3, amount 100", 2, 3, 100, 0, QStringLiteral("3|33.3333|100")},
        {"quantity 0.33335, amount 1", 2, 0.33335, 1, 0, QStringLiteral("0.33335|2.9999|1")},
        {"foreign 20 at 6.5", 3, 0, 130, 20, QStringLiteral("20|6.5|130")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LedgerTest::SetUp();
        options(c.format, 2023, 2023);
        LedgerBook b;
        // The account's own opening amounts are 0, so everything in the opening row comes from the
        // one line of 2022.
        b.accounts({Account(QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), 0, 0, QString(), 0, QStringLiteral("件"))});
        Line l{2022, 5, 1, QStringLiteral("1405"), c.amount, {}};
        // Quantity and foreign amount are set only when the case has one; otherwise the field
        // keeps its default, so the quantity cases carry no foreign figure and the foreign case no
        // quantity.
        if (c.qty) l.qDr = c.qty;
        if (c.fx) l.fxDr = c.fx;
        b.line(l);
        // The line of 2023 is on another account. It gives the ledger's year a voucher without
        // adding a movement to 1405, so row 6 shows the opening alone.
        b.line({2023, 5, 1, QStringLiteral("1001"), 1.0, {}});
        app::state().link.g_firstVoucherYear = 2022;
        app::state().link.g_lastVoucherYear = 2023;
        sheet::Worksheet& ws = build(b, QStringLiteral("1405"), kSanlan);
        EXPECT_EQ(cellText(ws, 6, 1), QStringLiteral("2023-01"));
        EXPECT_EQ(cellText(ws, 6, 4).trimmed(), QStringLiteral("期初余额"));
        EXPECT_EQ(QStringList({cellText(ws, 6, 12), cellText(ws, 6, 13), cellText(ws, 6, 14)}).join(QLatin1Char('|')), c.balance);
    }
}

// The chosen item's opening replaces the account's whatever it is; 0 or no row gives no
// opening row, where List1_Click shows "平". A driven call keeps its caller's item unasked.
TEST_F(FoldedOpening, ItemOpenings) {
    // The difference is signed by the account's direction: 500 - 200 gives 300 on a debit account,
    // while 200 - 500 gives -300 on a credit account, with the direction still shown as 贷. The
    // account's own 1000 must appear in none of the cases. In the last case row is false and no
    // item opening is written at all.
    struct Case { const char* what; QString side; double dr, cr; bool row; QString first; };
    const Case cases[] = {
        {"500/200 on a debit account", QStringLiteral("借"), 500, 200, true, QStringLiteral("期初余额|借|300")},
        {"500/200 on a credit account", QStringLiteral("贷"), 500, 200, true, QStringLiteral("期初余额|贷|-300")},
        {"no row for the item", QStringLiteral("借"), 0, 0, false, QStringLiteral("摘要|借|10")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const LedgerPolicy& p : {kCurrent, kSanlan}) {
            SCOPED_TRACE(p.name.toStdString());
            LedgerTest::SetUp();
            options(ledgers::ThreeColumn, 0, 0);
            LedgerBook b;
            b.accounts({Account(QStringLiteral("1122"), QStringLiteral("应收账款"), c.side, 1000, 0, QStringLiteral("4"))});
            b.item(QStringLiteral("4001"), 1, QStringLiteral("甲"));
            if (c.row) b.itemOpening(QStringLiteral("1122"), QStringLiteral("4001"), c.dr, c.cr);
            b.line({2024, 1, 1, QStringLiteral("1122"), 10.0, {}, QStringLiteral("记-1"), QStringLiteral("摘要"), {}, {}, {}, {}, {},
                    QStringLiteral("4001")});
            app::LedgerRequest& o = app::state().ledger;
            // The request is filled in as a caller would leave it, with account line and item
            // already chosen. It has to follow options, which sets g_auxMode back to 1.
            o.g_ledgerRequested = -1;
            o.g_ledgerRequestAccount = QStringLiteral("1122          应收账款");
            o.g_auxMode = 2;
            o.g_auxItemCode = 4001;
            o.g_auxItemName = QStringLiteral("4001 甲");
            ledgersui::itemPicker() = [] { app::state().ledger.g_auxItemCode = 0; ADD_FAILURE() << "the picker was asked"; };
            sheet::Worksheet& ws = build(b, QStringLiteral("1122"), p);
            ledgersui::itemPicker() = nullptr;
            const QString first = rows(ws, {4, 7, 8}).value(0);
            // Without an item opening the two policies part: the current one writes an opening row
            // marked 平 with an empty balance, the other starts at the voucher line, whose 10 is
            // then the whole balance.
            EXPECT_EQ(first, !c.row && p == kCurrent ? QStringLiteral("期初余额|平|") : c.first);
        }
    }
}

// Which rows of 项目核算科目期初余额表 make the item's opening: a leaf account's pair is sought
// down to the first empty 科目编码; an account with sub-accounts sums theirs, not its own.
TEST_F(FoldedOpening, ItemOpeningRows) {
    // The account's own opening is 1000 in every case, so a builder that fell back on it would
    // show a figure that none of the expected strings holds.
    struct Case {
        const char* what;
        bool children;
        std::function<void(LedgerBook&)> rows;
        QString first;   // D|G|H of the first row
    };
    const Case cases[] = {
        {"the pair below an empty 科目编码 is not found", false, [](LedgerBook& b) {
             // The row with an empty 科目编码 ends the search before the 500/200 pair is reached. The
             // item then counts as having no opening, and the first row is the voucher line with
             // 10.
             b.itemOpening(QStringLiteral("1001"), QStringLiteral("4001"), 7, 0);
             b.itemOpening(QString(), QStringLiteral("4001"), 0, 0);
             b.itemOpening(QStringLiteral("1122"), QStringLiteral("4001"), 500, 200);
         }, QStringLiteral("摘要|借|10")},
        {"the pair above it is", false, [](LedgerBook& b) {
             b.itemOpening(QStringLiteral("1122"), QStringLiteral("4001"), 500, 200);
             b.itemOpening(QString(), QStringLiteral("4001"), 0, 0);
         }, QStringLiteral("期初余额|借|300")},
        {"a leaf item of an account with sub-accounts: theirs summed, the account's own not", true, [](LedgerBook& b) {
             // 100 - 30 = 70 from the two sub-accounts. The 999 on 1122 itself is left out, and so
             // is the 55 that belongs to item 4002. The empty 科目编码 between the two does not end
             // this sum, unlike the search for a leaf account: stopping there would give 100.
             b.itemOpening(QStringLiteral("1122"), QStringLiteral("4001"), 999, 0);
             b.itemOpening(QStringLiteral("112201"), QStringLiteral("4001"), 100, 0);
             b.itemOpening(QString(), QStringLiteral("4001"), 0, 0);
             b.itemOpening(QStringLiteral("112202"), QStringLiteral("4001"), 0, 30);
             b.itemOpening(QStringLiteral("112202"), QStringLiteral("4002"), 55, 0);
         }, QStringLiteral("期初余额|借|70")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LedgerTest::SetUp();
        options(ledgers::ThreeColumn, 0, 0);
        LedgerBook b;
        b.account(Account(QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 1000, 0, QStringLiteral("4")));
        if (c.children)
            b.accounts({Account(QStringLiteral("112201"), QStringLiteral("甲"), QStringLiteral("借"), 0, 0, QStringLiteral("4")),
                        Account(QStringLiteral("112202"), QStringLiteral("乙"), QStringLiteral("借"), 0, 0, QStringLiteral("4"))});
        b.item(QStringLiteral("4001"), 1, QStringLiteral("甲")).item(QStringLiteral("4002"), 1, QStringLiteral("乙"));
        c.rows(b);
        // The line goes to a leaf: to 112201 when there are sub-accounts, otherwise to 1122. It
        // carries item 4001, so the ledger has a first row to compare even when no opening row is
        // written.
        b.line({2024, 1, 1, c.children ? QStringLiteral("112201") : QStringLiteral("1122"), 10.0, {}, QStringLiteral("记-1"),
                QStringLiteral("摘要"), {}, {}, {}, {}, {}, QStringLiteral("4001")});
        app::LedgerRequest& o = app::state().ledger;
        o.g_ledgerRequested = -1;
        o.g_ledgerRequestAccount = QStringLiteral("1122          应收账款");
        o.g_auxMode = 2;
        o.g_auxItemCode = 4001;
        o.g_auxItemName = QStringLiteral("4001 甲");
        sheet::Worksheet& ws = build(b, QStringLiteral("1122"), kSanlan);
        EXPECT_EQ(rows(ws, {4, 7, 8}).value(0), c.first);
    }
}

// sanlanzhang's multi-column ledger: one column per child two characters longer, the column
// openings by mode (the balance from the account's own opening), and with an item the balance
// from the item's column openings.
TEST_F(FoldedOpening, MultiColumn) {
    struct Case {
        const char* what;
        int children, mode;
        bool item;
        QString caption;     // the merged I4
        QString opening;     // D|H, the column openings of row 6 and the cell after them
    };
    const Case cases[] = {
        {"five children: two columns inserted at J", 5, 1, false, QStringLiteral("I4:M4"), QStringLiteral("期初余额|1000|-80|0|0|0|0|")},
        {"one child: two columns deleted", 1, 1, false, QStringLiteral("I4"), QStringLiteral("期初余额|1000|-80|")},
        {"debit 0, credit 80 in mode 2", 1, 2, false, QStringLiteral("I4"), QStringLiteral("期初余额|1000|80|")},
        {"an item: the balance from its column openings", 3, 1, true, QStringLiteral("I4:K4"), QStringLiteral("期初余额|25|30|-5||")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LedgerTest::SetUp();
        options(ledgers::MultiColumn, 0, 0);
        // This has to come after options, which sets the mode to 1.
        app::state().ledger.g_multiColumnMode = c.mode;
        LedgerBook b;
        b.account(Account(QStringLiteral("5602"), QStringLiteral("管理费用"), QStringLiteral("借"), 1000, 0, QStringLiteral("4")));
        for (int k = 1; k <= c.children; ++k) {
            const QString code = QStringLiteral("56020%1").arg(k);
            // Only the first child has an opening, a credit of 80. On these debit accounts mode 1
            // shows it as -80 and mode 2 as 80, while the balance stays at the parent's own 1000
            // in both.
            b.account(Account(code, QStringLiteral("费用%1").arg(k), QStringLiteral("借"), 0, k == 1 ? 80 : 0, QStringLiteral("4")));
            b.account(Account(code + QStringLiteral("01"), QStringLiteral("孙%1").arg(k)));   // no column of its own
        }
        b.item(QStringLiteral("4001"), 1, QStringLiteral("甲"));
        b.itemOpening(QStringLiteral("560201"), QStringLiteral("4001"), 30, 0).itemOpening(QStringLiteral("560202"), QStringLiteral("4001"), 0, 5);
        b.line({2024, 1, 1, QStringLiteral("56020201"), 10.0, {}, QStringLiteral("记-1"), QStringLiteral("摘要"), {}, {}, {}, {}, {},
                QStringLiteral("4001")});
        if (c.item) {
            app::LedgerRequest& o = app::state().ledger;
            o.g_ledgerRequested = -1;
            o.g_ledgerRequestAccount = QStringLiteral("5602          管理费用");
            o.g_auxMode = 2;
            o.g_auxItemCode = 4001;
            o.g_auxItemName = QStringLiteral("4001 甲");
        }
        sheet::Worksheet& ws = build(b, QStringLiteral("5602"), kSanlan);
        // For a cell that is not merged the area is the cell itself, so a single child gives plain
        // I4.
        EXPECT_EQ(ws.Cells(4, 9).MergeArea().Address(false, false), c.caption);
        for (int k = 1; k <= c.children; ++k) EXPECT_EQ(cellText(ws, 5, 8 + k), QStringLiteral("费用%1").arg(k));
        std::vector<int> cols = {4, 8};
        // One column past the last child is read as well. It must be empty, which shows that the
        // sheet has no column too many.
        for (int k = 1; k <= c.children + 1; ++k) cols.push_back(8 + k);
        EXPECT_EQ(rows(ws, cols).value(0), c.opening);
        // Row 7 is the first row after the opening, and J is the second child's column. The line
        // is on 56020201, below 560202, so its 10 lands there; with one child there is no such
        // column and J must be empty.
        EXPECT_EQ(cellText(ws, 7, 10), c.children > 1 ? QStringLiteral("10") : QString()) << "the grandchild's line in its child's column";
    }
}

// A multi-column ledger opening in a later year: the folded balance beside empty columns.
TEST_F(FoldedOpening, MultiColumnFoldHasEmptyColumns) {
    options(ledgers::MultiColumn, 2023, 2023);
    LedgerBook b;
    b.accounts({Account(QStringLiteral("5602"), QStringLiteral("管理费用")), Account(QStringLiteral("560201"), QStringLiteral("甲"), QStringLiteral("借"), 40),
                Account(QStringLiteral("560202"), QStringLiteral("乙"))});
    b.line({2022, 5, 1, QStringLiteral("560201"), 10.0, {}});
    b.line({2023, 2, 1, QStringLiteral("560202"), 5.0, {}});
    app::state().link.g_firstVoucherYear = 2022;
    app::state().link.g_lastVoucherYear = 2023;
    sheet::Worksheet& ws = build(b, QStringLiteral("5602"), kSanlan);
    EXPECT_EQ(rows(ws, {1, 4, 8, 9, 10}).value(0), QStringLiteral("2023-01|期初余额|10||"));
    EXPECT_EQ(rows(ws, {1, 4, 8, 9, 10}).value(1), QStringLiteral("2023-02|摘要|15||5"));
}

// An account whose level in 科目设置表 is outside 1-6 is still the account asked for, with its
// direction and opening; it only stands outside the level names, so its full name is its own.
TEST_F(FoldedOpening, AccountOfALevelOutsideOneToSix) {
    // The captions cannot be mistaken for one another by the contains check: in "100201  银行存款-工行"
    // the code is followed by the parent's name, so "100201  工行" is not part of it.
    struct Case { const char* what; sheet::CellValue level; QString caption; };
    const Case cases[] = {
        {"level 2", zt::test::num(2), QStringLiteral("100201  银行存款-工行")},
        {"level 7", zt::test::num(7), QStringLiteral("100201  工行")},
        {"level 0", zt::test::num(0), QStringLiteral("100201  工行")},
        {"no level", sheet::CellValue(), QStringLiteral("100201  工行")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const LedgerPolicy& p : {kCurrent, kSanlan}) {
            SCOPED_TRACE(p.name.toStdString());
            LedgerTest::SetUp();
            options(ledgers::ThreeColumn, 0, 0);
            LedgerBook b;
            b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款")),
                        Account(QStringLiteral("100201"), QStringLiteral("工行"), QStringLiteral("贷"), 0, 300)});
            b.chartCell(3, 2, zt::test::num(1));
            // The level under test is written over the one of 100201, the second account, after
            // the book has been filled; the parent keeps level 1. Direction and opening must come
            // through regardless: credit 300, then 290 after the debit of 10.
            b.chartCell(4, 2, c.level);
            b.line({2024, 1, 1, QStringLiteral("100201"), 10.0, {}});
            sheet::Worksheet& ws = build(b, QStringLiteral("100201"), p);
            EXPECT_TRUE(cellText(ws, 3, 1).contains(c.caption)) << cellText(ws, 3, 1).toStdString();
            EXPECT_EQ(rows(ws, {4, 7, 8}).value(0), QStringLiteral("期初余额|贷|300"));
            EXPECT_EQ(rows(ws, {4, 7, 8}).value(1), QStringLiteral("摘要|贷|290"));
        }
    }
}

// A line of an earlier year typed after later ones is folded into the opening at its date, as
// the earlier year's other lines are.
TEST_F(FoldedOpening, EarlierYearLinesTypedLateFoldIntoTheOpening) {
    options(ledgers::ThreeColumn, 2023, 2024);
    LedgerBook b;
    b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 1000)});
    b.line({2022, 5, 1, QStringLiteral("1002"), 300.0, {}});
    b.line({2023, 3, 9, QStringLiteral("1002"), 50.0, {}});
    // 1000 + 300 + 7 = 1307 is the opening. If folding stopped at the first line of 2023, the 7
    // would be missing from it and every later balance would be 7 too low.
    b.line({2022, 7, 1, QStringLiteral("1002"), 7.0, {}});   // typed late
    b.line({2023, 4, 2, QStringLiteral("1002"), 1.0, {}});
    app::state().link.g_firstVoucherYear = 2022;
    app::state().link.g_lastVoucherYear = 2024;
    sheet::Worksheet& ws = build(b, QStringLiteral("1002"), kSanlan);
    EXPECT_EQ(rows(ws, {1, 2, 4, 7, 8}),
              QStringList({QStringLiteral("2023-01|1|期初余额|借|1307"), QStringLiteral("2023-03|9|摘要|借|1357"),
                           QStringLiteral("2023-03||本月合计|借|1357"), QStringLiteral("2023-03||本年累计|借|1357"),
                           QStringLiteral("2023-04|2|摘要|借|1358"), QStringLiteral("2023-04||本月合计|借|1358"),
                           QStringLiteral("2023-04||本年累计|借|1358")}));
}

// Over the whole voucher span and over the second year (the first folded in) each sanlanzhang
// ledger ends where the current builder's does and where the balance report of the last
// voucher month closes the account.
TEST_F(FoldedOpening, LastBalanceIsTheReportsClosing) {
    // One book serves every combination here, because the ledgers are computed and never written
    // through build. Some balances are made to cross zero: 100201 ends at 1000 + 100 - 1240 =
    // -140, and 2202 goes from a credit of 350 to 0 and then to a debit of 0.5.
    LedgerBook b;
    b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 1000),
                Account(QStringLiteral("100201"), QStringLiteral("工行"), QStringLiteral("借"), 1000),
                Account(QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 300),
                Account(QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), 0, 0, QString(), 0, QStringLiteral("件")),
                Account(QStringLiteral("6602"), QStringLiteral("管理费用")), Account(QStringLiteral("660201"), QStringLiteral("工资")),
                Account(QStringLiteral("660202"), QStringLiteral("房租"), QStringLiteral("借"), 20)});
    b.line({2023, 3, 1, QStringLiteral("100201"), 100.0, {}});
    b.line({2023, 7, 1, QStringLiteral("2202"), {}, 50.0});
    b.line({2023, 9, 1, QStringLiteral("1405"), 100.0, {}, QStringLiteral("记-2"), QStringLiteral("购入"), {}, {}, 3.0});
    b.line({2023, 9, 2, QStringLiteral("660201"), 80.0, 0.0});
    b.line({2024, 2, 1, QStringLiteral("100201"), {}, 1240.0});
    b.line({2024, 3, 1, QStringLiteral("2202"), 350.0, {}});
    b.line({2024, 3, 5, QStringLiteral("2202"), 0.5, {}});
    b.line({2024, 4, 1, QStringLiteral("1405"), {}, 20.0, QStringLiteral("记-3"), QStringLiteral("领用"), {}, {}, {}, 1.0});
    b.line({2024, 4, 2, QStringLiteral("660202"), {}, 20.0});
    app::state().link.g_firstVoucherYear = 2023;
    app::state().link.g_lastVoucherYear = 2024;
    app::state().link.g_lastVoucherMonth = 4;
    balances::BalanceRequest rq = app::balanceRequest(app::state());
    // The report is asked for the month of the last voucher, so its closing takes in the same
    // lines as the ledgers that run to the end of 2024.
    rq.year = 2024;
    rq.month = 4;
    const balances::BalanceReport report = balances::computeAccountBalances(*b.wb, rq);
    ASSERT_TRUE(report.ok());
    // the signed balance of a ledger's last row; debit positive
    auto last = [](const ledgers::ComputedLedger& l) {
        const sheet::Block& k = l.sheet.block;
        const int dir = l.sheet.columns == 14 ? 11 : 7, bal = l.sheet.columns == 14 ? 14 : 8;
        const sheet::CellValue& v = k(k.rows(), bal);
        const double d = v.isNumber() ? v.asNumber() : 0;
        return k(k.rows(), dir).asText() == QStringLiteral("贷") ? -d : d;
    };
    for (const QString& code : {QStringLiteral("1002"), QStringLiteral("100201"), QStringLiteral("2202"), QStringLiteral("1405"),
                                QStringLiteral("6602"), QStringLiteral("660201"), QStringLiteral("660202")}) {
        // The report can hold further rows for the same account, one per item. The row with an
        // empty item is the account's total, which is the one to compare.
        const auto row = std::find_if(report.rows.begin(), report.rows.end(),
                                      [&](const balances::BalanceRow& r) { return r.code == code && r.item.isEmpty(); });
        ASSERT_NE(row, report.rows.end()) << code.toStdString();
        const double closing = (row->figures.closingDebit - row->figures.closingCredit).toDouble();
        for (int format : {1, 2, 4})
            for (int type : {1, 2})
            for (int start : {2023, 2024}) {
                SCOPED_TRACE(QStringLiteral("%1 format %2 type %3 from %4").arg(code).arg(format).arg(type).arg(start).toStdString());
                // The type is assigned after options, which would otherwise set it back to 1.
                options(format, start, 2024);
                app::state().ledger.g_shownLedgerType = type;
                double balance[2] = {};
                int k = 0;
                for (const LedgerPolicy& p : {kCurrent, kSanlan}) {
                    ledgers::LedgerBuildRequest rq = ledgersui::ledgerRequest(app::state(), code + QStringLiteral("          科目"));
                    rq.policy = p;
                    // startLedger comes first because computeLedger takes its result, and either
                    // may stop. The assertion on each keeps the last row from being read out of a
                    // ledger that was not built.
                    const ledgers::LedgerStart start = ledgers::startLedger(*b.wb, rq);
                    ASSERT_FALSE(start.stop);
                    const ledgers::ComputedLedger l = ledgers::computeLedger(*b.wb, rq, start);
                    ASSERT_FALSE(l.stop) << l.stop->message.toStdString();
                    // The slots follow the order of the policies in the loop: 0 for the current
                    // builder, 1 for sanlanzhang. From 2024, the second reaches the same end
                    // through the fold: for 100201 the opening is 1100, and 1100 - 1240 = -140.
                    balance[k++] = last(l);
                }
                EXPECT_EQ(balance[1], balance[0]);
                EXPECT_DOUBLE_EQ(balance[1], closing);
            }
    }
}

// By the opening rule, sanlanzhang agrees with List1_Click over every year choice of a
// two-year book; a changed row is reported.
TEST_F(FoldedOpening, ComparisonByTheOpeningRule) {
    // The two years allow three spans: both, the first alone, and the second alone with the first
    // folded in. With six pairs of format and mode and two types that makes 36 comparisons over
    // the same four accounts.
    LedgerBook b;
    b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 1000),
                Account(QStringLiteral("100201"), QStringLiteral("工行"), QStringLiteral("借"), 1000),
                Account(QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 300),
                Account(QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), 0, 0, QString(), 0, QStringLiteral("件"))});
    b.line({2023, 3, 1, QStringLiteral("100201"), 100.0, {}});
    b.line({2023, 7, 1, QStringLiteral("2202"), {}, 50.0});
    b.line({2023, 9, 1, QStringLiteral("1405"), 100.0, {}, QStringLiteral("记-2"), QStringLiteral("购入"), {}, {}, 3.0});
    b.line({2024, 2, 1, QStringLiteral("100201"), {}, 40.0});
    b.line({2024, 4, 1, QStringLiteral("1405"), {}, 20.0, QStringLiteral("记-3"), QStringLiteral("领用"), {}, {}, {}, 1.0});
    app::state().link.g_firstVoucherYear = 2023;
    app::state().link.g_lastVoucherYear = 2024;
    app::state().link.g_lastVoucherMonth = 4;
    const QStringList lines = {QStringLiteral("1002"), QStringLiteral("100201"), QStringLiteral("2202"), QStringLiteral("1405")};
    // formats 1-3, and 4 in its three modes
    for (auto [format, mode] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 1}, std::pair{4, 1}, std::pair{4, 2}, std::pair{4, 3}})
        for (int type : {1, 2})
            for (auto [start, end] : {std::pair{2023, 2024}, std::pair{2023, 2023}, std::pair{2024, 2024}}) {
                SCOPED_TRACE(QStringLiteral("format %1:%5 type %2 %3-%4").arg(format).arg(type).arg(start).arg(end).arg(mode).toStdString());
                options(format, start, end);
                app::state().ledger.g_multiColumnMode = mode;
                app::state().ledger.g_shownLedgerType = type;
                const ledgers::BuilderComparison c =
                    ledgers::compareBuilders(*b.wb, ledgersui::ledgerRequest(app::state(), QString()), lines, kSanlan);
                // The count guards against a comparison that reports no difference because it
                // skipped accounts.
                EXPECT_EQ(c.accounts, 4);
                for (const ledgers::BuilderDifference& d : c.differences)
                    ADD_FAILURE() << d.account.toStdString() << " " << d.cell.toStdString() << " " << d.current.toStdString()
                                  << " / " << d.other.toStdString();
            }
    // an opening row of one builder alone that carries another balance is a difference
    ledgers::ComputedLedger a, z;
    // Two one-row ledgers made by hand. Row 1 of a block stands for row 6 of the sheet, so the
    // cells in the results are named from there.
    a.sheet.block = sheet::Block(1, 8);
    a.sheet.block(1, 4) = zt::test::txt(ledgers::openingLabel());
    a.sheet.block(1, 7) = zt::test::txt(QStringLiteral("借"));
    a.sheet.block(1, 8) = zt::test::num(500);
    z.sheet.block = sheet::Block(1, 8);
    z.sheet.block(1, 4) = zt::test::txt(QStringLiteral("摘要"));
    z.sheet.block(1, 5) = zt::test::num(10);
    z.sheet.block(1, 7) = zt::test::txt(QStringLiteral("借"));
    z.sheet.block(1, 8) = zt::test::num(510);
    // 510 - 10 = 500 is the balance before the second ledger's line, the same as the first one's
    // opening row carries. That row is accepted as extra, and the first difference comes one row
    // later, where the line has no counterpart.
    EXPECT_EQ(ledgers::firstDifference(a, z, true)->cell, QStringLiteral("D7")) << "500 carried: the rows then differ";
    z.sheet.block(1, 8) = zt::test::num(520);
    // Now 520 - 10 = 510 does not match the 500 carried, so the opening row itself is reported, at
    // its balance cell H6.
    EXPECT_EQ(ledgers::firstDifference(a, z, true)->cell, QStringLiteral("H6"));
}

// On the sample account set (one year, first voucher in January) sanlanzhang agrees with
// List1_Click by the opening rule for every account.
TEST(FoldedOpeningSample, AgreesWithTheCurrentBuilder) {
    // This is a plain TEST without the fixture, so the shared state is reset by hand before the
    // sample book is opened.
    zt::test::resetAll();
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    // Leaves the test before Open is tried on a missing file and prints the path that was looked
    // for.
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // The name is not used again; as a local variable it stays alive until the test ends, over the
    // opening, the attaching and all comparisons.
    ui::ScriptedAnswerer answers;
    sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    app::LedgerRequest& o = app::state().ledger;
    o.g_auxMode = 1;
    // The years are read only after the attach calls, since this test does not set them itself.
    // The ledger then covers the whole voucher span, so no earlier year is left to fold.
    o.g_ledgerStartYear = app::state().link.g_firstVoucherYear;
    o.g_ledgerEndYear = app::state().link.g_lastVoucherYear;
    const QStringList accounts = ledgers::allAccountLines(
        readers::SheetColumns(*wb->findSheet(layout::kChartSheet), ledgers::listChartColumns()));
    for (int format : {1, 2, 3, 4})
        for (int type : {1, 2}) {
            SCOPED_TRACE(QStringLiteral("format %1 type %2").arg(format).arg(type).toStdString());
            o.g_ledgerFormat = o.g_shownLedgerFormat = format;
            o.g_shownLedgerType = type;
            const ledgers::BuilderComparison c =
                ledgers::compareBuilders(*wb, ledgersui::ledgerRequest(app::state(), QString()), accounts, kSanlan);
            // The expected count comes from the chart itself, so a sample with more or fewer
            // accounts needs no change here, while an account left out of the comparison fails the
            // test.
            EXPECT_EQ(c.accounts, accounts.size());
            for (const ledgers::BuilderDifference& d : c.differences)
                ADD_FAILURE() << d.account.toStdString() << " " << d.cell.toStdString() << " " << d.current.toStdString()
                              << " / " << d.other.toStdString();
        }
}

} // namespace
} // namespace ledgertest
