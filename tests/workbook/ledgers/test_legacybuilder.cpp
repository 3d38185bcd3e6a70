// The older ledger builder List1Clickbeifen on the one builder: its seams (two-character
// sub-accounts, the J8 tip, the quick-jump column of month links), the stops it shares with
// List1_Click, and its identity with List1_Click on the sample account set.

#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/compare.h"
#include "workbook/ledgers/finish.h"
#include "workbook/ledgers/policy.h"
#include "workbook/ledgers/ui/handlers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace ledgertest {
namespace {

using ledgers::LedgerPolicy;
using zt::test::cellText;

// Both builders run through the same function and differ only in the policy handed to it, so a
// test compares them by changing this one argument.
const LedgerPolicy kCurrent = ledgers::currentPolicy();
const LedgerPolicy kBeifen = ledgers::beifenPolicy();

class LegacyBuilder : public LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        options(ledgers::ThreeColumn);
    }
    // Every option is written each time, so a case cannot inherit a format, type or year from the
    // one before. A startYear of 0 leaves the whole span of the book; any other value is both
    // first and last year, which chooses that year alone.
    static void options(int format, int type = 1, int startYear = 0) {
        app::LedgerRequest& o = app::state().ledger;
        o.g_auxMode = 1;
        // The format asked for and the format shown are kept as two values and set together here,
        // so they do not disagree when a build begins.
        o.g_ledgerFormat = o.g_shownLedgerFormat = format;
        o.g_multiColumnMode = 1;
        o.g_shownLedgerType = type;
        o.g_ledgerStartYear = o.g_ledgerEndYear = startYear;
        app::state().flags.g_exportingLedgers = 0;
    }
    static sheet::Worksheet& build(LedgerBook& b, const QString& code, const LedgerPolicy& policy) {
        // The list line is made up from the code and a fixed name, so callers pass the code only.
        // The chart's own name for the account need not be 科目.
        EXPECT_TRUE(ledgersui::buildLedger(app::state(), code + QStringLiteral("          科目"), nullptr, policy));
        const int f = app::state().ledger.g_ledgerFormat;
        // Formats 2 and 3 share the quantity sheet; the three-column and multi-column ledgers both
        // stand on the detail sheet.
        sheet::Worksheet* ws = b.wb->findSheet(f == 2 || f == 3 ? ledgers::kQuantitySheet : ledgers::kDetailSheet);
        EXPECT_TRUE(ws);
        return *ws;
    }
    // Column K from K4 down to the first empty cell, with each entry's link.
    static QStringList quickJumps(sheet::Worksheet& ws) {
        QStringList out;
        for (int r = 4; !cellText(ws, r, 11).isEmpty(); ++r) {
            QString link;
            // A link is matched by the first cell of its reference. An entry without one is listed
            // as bare text, as the heading in K4 is, so a missing link changes the result as well
            // as a wrong one.
            for (const sheet::Hyperlink& h : ws.Hyperlinks())
                if (h.ref.r1 == r && h.ref.c1 == 11) link = h.location;
            out << cellText(ws, r, 11) + (link.isEmpty() ? QString() : QStringLiteral("→") + link);
        }
        return out;
    }
    // True only if all four edges are continuous hairlines and the alignment and shading fit too.
    // A false result thus means that something is missing, not that the cell is bare.
    static bool ruled(sheet::Worksheet& ws, int r) {
        const sheet::Range k = ws.Cells(r, 11);
        for (int edge : {sheet::xlEdgeLeft, sheet::xlEdgeTop, sheet::xlEdgeBottom, sheet::xlEdgeRight})
            if (k.Borders(edge).LineStyle() != sheet::xlContinuous || k.Borders(edge).Weight() != sheet::xlHairline) return false;
        // The tint is a fraction held as a double, so it is compared within 1e-12 and not for
        // equality.
        sheet::Interior in = k.Interior();
        return k.HorizontalAlignment() == sheet::xlHAlignCenter && k.VerticalAlignment() == sheet::xlVAlignCenter &&
               in.ThemeColor() == 9 && std::abs(in.TintAndShade() - 0.799981688894314) < 1e-12 && in.PatternTintAndShade() == 0;
    }
};

// The seams: the direct sub-accounts are two characters longer whatever the code structure;
// the level-1 name of a family of three-character codes comes from the structure, as the
// current builder takes it.
TEST_F(LegacyBuilder, SubAccountsAndNames) {
    struct Case {
        const char* what;
        QString structure, parent, child1, child2;
        LedgerPolicy policy;
        QString i5;       // the first child column's caption; empty: no child column
        bool j8Tip;
    };
    // Under 432222 the children of 5602 have seven characters. The older builder looks for codes
    // of 4 + 2 = 6, finds none and writes the plain eight columns, which leaves J8 free for its
    // tip. Under 422222 the child 560201 has six, so the older builder gives it a column as well.
    const Case cases[] = {
        {"three-digit second level, current", QStringLiteral("432222"), QStringLiteral("5602"), QStringLiteral("5602001"), QStringLiteral("5602002"), kCurrent, QStringLiteral("甲"), false},
        {"three-digit second level, beifen", QStringLiteral("432222"), QStringLiteral("5602"), QStringLiteral("5602001"), QStringLiteral("5602002"), kBeifen, QString(), true},
        {"two-digit second level, beifen", QStringLiteral("422222"), QStringLiteral("5602"), QStringLiteral("560201"), QStringLiteral("560202"), kBeifen, QStringLiteral("甲"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework runs SetUp once for the test, so each case resets the shared state itself
        // before it sets its options and makes its book.
        LedgerTest::SetUp();
        options(ledgers::MultiColumn);
        LedgerBook b(c.structure);
        b.accounts({Account(c.parent, QStringLiteral("管理费用")), Account(c.child1, QStringLiteral("甲")), Account(c.child2, QStringLiteral("乙"))});
        b.line({2024, 1, 1, c.child1, 10.0, {}});
        b.line({2024, 1, 2, c.child2, 5.0, {}});
        sheet::Worksheet& ws = build(b, c.parent, c.policy);
        EXPECT_EQ(cellText(ws, 5, 9), c.i5);
        // The accounts have no opening balance, so there is no opening row and the first voucher
        // line already stands in row 6. The second one brings the balance in row 7 to 10 + 5 = 15.
        EXPECT_EQ(cellText(ws, 6, 5), QStringLiteral("10"));
        EXPECT_EQ(cellText(ws, 7, 8), QStringLiteral("15")) << "the balance stands in H";
        // Both sides are truth values, so the check fails if the tip is missing where it is due
        // and also if it appears where it is not.
        EXPECT_EQ(cellText(ws, 8, 10) == ledgers::legacyTipText(), c.j8Tip);
        EXPECT_EQ(cellText(ws, 7, 12), QString()) << "no five-line tip on a multi-column ledger";
        // The format in the state stays multi-column even where no child column was found, so the
        // next account is still asked for in the user's format.
        EXPECT_EQ(app::state().ledger.g_ledgerFormat, ledgers::MultiColumn);
    }
    // three-character level-1 codes: title and account line as the current builder writes them
    for (const LedgerPolicy& p : {kCurrent, kBeifen}) {
        SCOPED_TRACE(p.name.toStdString());
        LedgerTest::SetUp();
        LedgerBook b(QStringLiteral("322222"));
        b.accounts({Account(QStringLiteral("101"), QStringLiteral("现金")), Account(QStringLiteral("10101"), QStringLiteral("人民币"))});
        // Column 2 of the chart gets 1 for 101 and 2 for 10101, their depths under 322222: 3
        // characters, then 2 more.
        b.chartCell(3, 2, zt::test::num(1));
        b.chartCell(4, 2, zt::test::num(2));
        b.line({2024, 1, 1, QStringLiteral("10101"), 10.0, {}});
        sheet::Worksheet& ws = build(b, QStringLiteral("10101"), p);
        // The title takes the name of the level-1 account 101 although 10101 was asked for, while
        // the account line joins the names of both levels.
        EXPECT_EQ(cellText(ws, 1, 1), QStringLiteral("现金  明细账"));
        EXPECT_EQ(cellText(ws, 3, 1), QStringLiteral("科目名称：    10101  现金-人民币"));
    }
}

// The quick-jump column of a three-column detail ledger: one entry per month, linked to its
// first row, "最 后" linked to the first row below the ledger; K4 to the last entry ruled,
// centred and shaded. No counter-account caption, no five-line tip.
TEST_F(LegacyBuilder, QuickJumpColumn) {
    LedgerBook b;
    // The opening of 500 gives the ledger an opening row dated with the first month. That is why
    // the January link goes to A6 and not to the first voucher line in A7.
    b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 500)});
    b.line({2025, 1, 3, QStringLiteral("1002"), 10.0, {}});
    b.line({2025, 1, 9, QStringLiteral("1002"), 20.0, {}});
    b.line({2025, 2, 1, QStringLiteral("1002"), {}, 5.0});
    // March has no lines, so the column passes from February to April with no entry between.
    b.line({2025, 4, 1, QStringLiteral("1002"), 1.0, {}});
    sheet::Worksheet& ws = build(b, QStringLiteral("1002"), kBeifen);
    // rows: 6 opening, 7-8 January, 9-10 totals, 11 February, 12-13, 14 April, 15-16, 17 empty
    EXPECT_EQ(quickJumps(ws), (QStringList{QStringLiteral("快速直达"), QStringLiteral("2025-01→明细账!A6"),
                                           QStringLiteral("2025-02→明细账!A11"), QStringLiteral("2025-04→明细账!A14"),
                                           QStringLiteral("最 后→明细账!A17")}));
    EXPECT_TRUE(ws.Cells(5, 11).Value().isText()) << "the month stays a text";
    // Five entries fill K4 to K8: the heading, three months and the link to the end. K9 is the
    // first cell that must stay plain.
    for (int r = 4; r <= 8; ++r) EXPECT_TRUE(ruled(ws, r)) << "K" << r;
    EXPECT_FALSE(ruled(ws, 9));
    EXPECT_EQ(cellText(ws, 4, 9), QString()) << "no counter-account caption";
    EXPECT_TRUE(ws.Comments().empty());
    EXPECT_EQ(cellText(ws, 7, 12), QString());
    EXPECT_EQ(cellText(ws, 8, 10), ledgers::legacyTipText());

    // saved and opened again: the text with its link
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.xlsx"));
    b.wb->SaveAs(path);
    sheet::Workbook* again = app::spreadsheetApplication().Open(path);
    ASSERT_TRUE(again);
    sheet::Worksheet& k = *again->findSheet(ledgers::kDetailSheet);
    EXPECT_TRUE(k.Cells(5, 11).Value().isText());
    // value(1) is the entry after the heading. It gives an empty string if the list came back too
    // short, so a lost column fails the check and does not read out of range.
    EXPECT_EQ(quickJumps(k).value(1), QStringLiteral("2025-01→明细账!A6"));
}

// A6 empty gives "最 后" in K5 alone; column A filled to row 10000 gives no "最 后".
TEST_F(LegacyBuilder, QuickJumpColumnEnds) {
    LedgerBook b;
    b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款")), Account(QStringLiteral("1122"), QStringLiteral("应收账款"))});
    // The only line belongs to the other account. The ledger of 1002 has neither an opening nor
    // lines, so its first row stays empty and the link to the end goes to A6.
    b.line({2025, 1, 3, QStringLiteral("1122"), 10.0, {}});
    sheet::Worksheet& empty = build(b, QStringLiteral("1002"), kBeifen);
    EXPECT_EQ(quickJumps(empty), (QStringList{QStringLiteral("快速直达"), QStringLiteral("最 后→明细账!A6")}));
    EXPECT_TRUE(ruled(empty, 5));

    sheet::Worksheet* full = b.wb->addSheet(QStringLiteral("满"), nullptr, nullptr);
    full->Cells(5, 1).setValue(zt::test::txt(QStringLiteral("月")));
    // 9995 rows from row 6 on end exactly at row 10000.
    sheet::Block a(9995, 1);
    // The first 5000 rows fill 6 to 5005, so February begins at A5006, which is where its link has
    // to point.
    for (int r = 1; r <= 9995; ++r) a(r, 1) = zt::test::txt(r <= 5000 ? QStringLiteral("2025-01") : QStringLiteral("2025-02"));
    full->Cells(6, 1).Resize(9995, 1).setValues(a);
    // The function returns the last row it wrote in column K: the heading in 4 and the two months
    // in 5 and 6. The links name 明细账 even though this sheet is called 满, so the target is fixed
    // and not taken from the sheet.
    EXPECT_EQ(ledgers::quickJumpColumn(*full), 6);
    EXPECT_EQ(quickJumps(*full), (QStringList{QStringLiteral("快速直达"), QStringLiteral("2025-01→明细账!A6"),
                                              QStringLiteral("2025-02→明细账!A5006")}));
}

// Where the legacy finishing writes: the quick-jump column on the three-column detail ledger
// outside the export only (a leaf asked as multi-column included); the J8 tip on a whole-span
// ledger of eight columns beside a chart of fewer than 200 rows.
TEST_F(LegacyBuilder, WhereTheFinishingWrites) {
    // links and tip are kept apart because their conditions differ: an export drops the links but
    // keeps the tip, and a chosen year does the reverse.
    struct Case { const char* what; int format; int type; int startYear; bool exporting; int chartRows; QString code; bool links, tip; };
    const Case cases[] = {
        {"detail ledger", 1, 1, 0, false, 0, QStringLiteral("1002"), true, true},
        {"chart of 199 rows", 1, 1, 0, false, 199, QStringLiteral("1002"), true, true},
        {"chart of 200 rows", 1, 1, 0, false, 200, QStringLiteral("1002"), true, false},
        {"chosen years", 1, 1, 2025, false, 0, QStringLiteral("1002"), true, false},
        {"general ledger", 1, 2, 0, false, 0, QStringLiteral("1002"), false, false},
        {"数量金额明细账", 2, 1, 0, false, 0, QStringLiteral("1002"), false, false},
        {"外币金额明细账", 3, 1, 0, false, 0, QStringLiteral("1002"), false, false},
        {"multi-column with children", 4, 1, 0, false, 0, QStringLiteral("1002"), false, false},
        {"leaf asked as multi-column", 4, 1, 0, false, 0, QStringLiteral("100201"), true, true},
        {"while exporting", 1, 1, 0, true, 0, QStringLiteral("1002"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LedgerTest::SetUp();
        options(c.format, c.type, c.startYear);
        // The flag counts as set when it is -1, and options() has just put it to 0, so it has to
        // be written after that call.
        app::state().flags.g_exportingLedgers = c.exporting ? -1 : 0;
        LedgerBook b;
        b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 500),
                    Account(QStringLiteral("100201"), QStringLiteral("工商银行")), Account(QStringLiteral("100202"), QStringLiteral("建设银行"))});
        // The comparison adds 0 or 1 to the year: months 1 to 6 fall in 2024 and 7 to 12 in 2025.
        // The case that chooses 2025 therefore shows only a part of the span.
        for (int m = 1; m <= 12; ++m) b.line({2024 + (m > 6), m, 1, QStringLiteral("100201"), 10.0 + m, {}});
        // A single remark in column 3 stretches the chart to the row given. Row 199 still leaves
        // room for the tip, row 200 does not.
        if (c.chartRows) b.chartCell(c.chartRows, 3, zt::test::txt(QStringLiteral("备注")));
        // 100201 has no sub-accounts, so asking for it as multi-column gives an eight-column
        // ledger, with the links and the tip that go with it.
        sheet::Worksheet& ws = build(b, c.code, kBeifen);
        EXPECT_EQ(cellText(ws, 4, 11) == ledgers::quickJumpLabel(), c.links);
        EXPECT_EQ(!ws.Hyperlinks().empty(), c.links);
        EXPECT_EQ(cellText(ws, 8, 10) == ledgers::legacyTipText(), c.tip);
        EXPECT_NE(cellText(ws, 4, 9), ledgers::counterCaption());
        // Only for this format is L7 checked here; on the wider quantity ledgers column L belongs
        // to the ledger itself and may hold amounts.
        if (c.format == 1) {
            EXPECT_EQ(cellText(ws, 7, 12), QString()) << "no five-line tip";
        }
    }
}

// The stops of the shared builder keep the old ledger under the older builder too and put the
// switches, the request flag and the multi-column format back; the mended outcomes stand.
TEST_F(LegacyBuilder, StopsKeepTheOldLedger) {
    struct Case { const char* what; std::function<void(LedgerBook&)> spoil; QString line; QString message; };
    // The damage goes into row 4 of the vouchers, the first line: column 6 holds its amount and
    // column 1 its date. Each message has to quote the text that could not be read, so the user
    // can find the cell.
    const Case cases[] = {
        {"account not in the chart", [](LedgerBook&) {}, QStringLiteral("9999 无此科目"), QStringLiteral("“9999”")},
        {"template missing", [](LedgerBook& b) { b.wb->Sheets(ledgers::kDetailTemplate)->Delete(); }, QStringLiteral("1002 银行存款"), ledgers::kDetailTemplate},
        {"text amount", [](LedgerBook& b) { b.voucherCell(4, 6, zt::test::txt(QStringLiteral("拾元"))); }, QStringLiteral("1002 银行存款"), QStringLiteral("拾元")},
        {"date that does not read", [](LedgerBook& b) { b.voucherCell(4, 1, zt::test::txt(QStringLiteral("某日"))); }, QStringLiteral("1002 银行存款"), QStringLiteral("某日")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LedgerTest::SetUp();
        // Account 1002 has no sub-accounts, so it is written in three columns although
        // multi-column is asked. A stop on the way must still leave the asked format in the state,
        // which is checked at the end.
        options(ledgers::MultiColumn);
        LedgerBook b;
        b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 1000)});
        b.line({2024, 1, 1, QStringLiteral("1002"), 10.0, {}});
        b.line({2024, 1, 2, QStringLiteral("1002"), 10.0, {}});
        // The mark goes on a ledger that was built without fault. It is found again below only if
        // the stop came before that sheet was given up.
        build(b, QStringLiteral("1002"), kBeifen).Cells(50, 1).setValue(zt::test::txt(QStringLiteral("旧账")));
        c.spoil(b);
        app::LedgerRequest& o = app::state().ledger;
        o.g_ledgerRequested = -1;
        o.g_ledgerRequestAccount = c.line;
        answers.clear();
        // The empty line makes the builder read the account from the request set just above.
        EXPECT_FALSE(ledgersui::buildLedger(app::state(), QString(), nullptr, kBeifen));
        ASSERT_FALSE(answers.messages().isEmpty());
        EXPECT_TRUE(answers.messages().last().contains(c.message)) << answers.messages().last().toStdString();
        EXPECT_EQ(cellText(*b.wb->findSheet(ledgers::kDetailSheet), 50, 1), QStringLiteral("旧账"));
        EXPECT_EQ(o.g_ledgerRequested, 0);
        EXPECT_EQ(o.g_ledgerFormat, ledgers::MultiColumn);
        const sheet::Application& a = app::spreadsheetApplication();
        EXPECT_TRUE(a.EnableEvents && a.ScreenUpdating && a.DisplayAlerts);
    }
}

// The mended outcomes under the older builder, each as List1_Click gives it.
TEST_F(LegacyBuilder, MendedOutcomes) {
    // make fills an empty book. A case with an item is asked for as a request on 1122; the others
    // are a plain build of 1002.
    struct Case {
        const char* what;
        std::function<void(LedgerBook&)> make;
        int startYear;
        QString item;
        QStringList rowsD;   // column D (summary) from row 6 on, then column H of those rows
        QStringList rowsH;
    };
    const QString open = ledgers::openingLabel(), month = ledgers::monthLabel(), year = ledgers::yearLabel();
    const Case cases[] = {
        {"a code twice in the chart: the first row", [](LedgerBook& b) {
             // With two rows for one code the opening is 100, from the first: neither 900 nor
             // their sum 1000. The line of 10 then gives 110.
             b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 100),
                         Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 900)});
             b.line({2024, 1, 1, QStringLiteral("1002"), 10.0, {}});
         }, 0, QString(), {open, QStringLiteral("摘要"), month, year}, {QStringLiteral("100"), QStringLiteral("110"), QStringLiteral("110"), QStringLiteral("110")}},
        {"lines end at the first empty date", [](LedgerBook& b) {
             b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"))});
             b.line({2024, 1, 1, QStringLiteral("1002"), 10.0, {}});
             // Row 5 gets an account and an amount of 99 but no date, so reading ends before it.
             // The balance stays at 10 and not 109.
             b.voucherCell(5, 4, zt::test::txt(QStringLiteral("1002")));
             b.voucherCell(5, 6, zt::test::num(99));
         }, 0, QString(), {QStringLiteral("摘要"), month, year}, {QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10")}},
        {"an item missing from 项目核算表 is a leaf: its own opening counts", [](LedgerBook& b) {
             b.accounts({Account(QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 0, 0, QStringLiteral("2"))});
             // The account's own opening is 0 and the 70 belongs to item 201, so a ledger that
             // starts at 70 and reaches 80 shows that the item's opening was used.
             b.itemOpening(QStringLiteral("1122"), QStringLiteral("201"), 70, 0);
             b.line({2024, 1, 1, QStringLiteral("1122"), 10.0, {}, QStringLiteral("记-1"), QStringLiteral("摘要"), {}, {}, {}, {}, {}, QStringLiteral("201")});
         }, 0, QStringLiteral("201"), {open, QStringLiteral("摘要"), month, year}, {QStringLiteral("70"), QStringLiteral("80"), QStringLiteral("80"), QStringLiteral("80")}},
        {"a start year without lines keeps the carried balance", [](LedgerBook& b) {
             b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 100)});
             // The 2023 line falls before the chosen year 2024 and goes into the opening, 100 + 10
             // = 110. The 2025 line comes after it and must not count. With no lines in 2024 there
             // are no totals either, just the opening row.
             b.line({2023, 5, 1, QStringLiteral("1002"), 10.0, {}});
             b.line({2025, 2, 1, QStringLiteral("1002"), 1.0, {}});
         }, 2024, QString(), {open}, {QStringLiteral("110")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const LedgerPolicy& p : {kCurrent, kBeifen}) {
            SCOPED_TRACE(p.name.toStdString());
            LedgerTest::SetUp();
            options(ledgers::ThreeColumn, 1, c.startYear);
            LedgerBook b;
            c.make(b);
            app::LedgerRequest& o = app::state().ledger;
            // An item can be asked for only through the request, since a plain list click sets the
            // item code back to 0.
            if (!c.item.isEmpty()) {
                o.g_ledgerRequested = -1;
                o.g_ledgerRequestAccount = QStringLiteral("1122          应收账款");
                o.g_auxMode = 2;
                o.g_auxItemCode = c.item.toDouble();
                o.g_auxItemName = c.item;
            }
            sheet::Worksheet& ws = build(b, c.item.isEmpty() ? QStringLiteral("1002") : QStringLiteral("1122"), p);
            QStringList d, h;
            // One row more than expected is read, and it has to be empty. A ledger with extra rows
            // at its end would otherwise pass.
            for (int r = 6; r < 6 + c.rowsD.size() + 1; ++r) {
                d << cellText(ws, r, 4);
                h << cellText(ws, r, 8);
            }
            EXPECT_EQ(d, c.rowsD + QStringList{QString()});
            EXPECT_EQ(h, c.rowsH + QStringList{QString()});
        }
    }
}

// The comparison reports the account where the builders part and its first differing cell,
// and a stop as its message; nothing where they agree.
TEST_F(LegacyBuilder, ComparisonNamesTheFirstDifference) {
    options(ledgers::MultiColumn);
    LedgerBook b(QStringLiteral("432222"));
    b.accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款")), Account(QStringLiteral("5602"), QStringLiteral("管理费用")),
                Account(QStringLiteral("5602001"), QStringLiteral("甲")), Account(QStringLiteral("5602002"), QStringLiteral("乙"))});
    b.line({2024, 1, 1, QStringLiteral("5602001"), 10.0, {}});
    b.line({2024, 1, 2, QStringLiteral("1002"), 10.0, {}});
    // The three lines stand for three outcomes: 1002 agrees, 5602 differs because only one builder
    // finds its three-digit children, and 9999 stops under both.
    const ledgers::BuilderComparison c = ledgers::compareBuilders(
        *b.wb, ledgersui::ledgerRequest(app::state(), QString()),
        {QStringLiteral("1002          银行存款"), QStringLiteral("5602          管理费用"), QStringLiteral("9999          无")}, kBeifen);
    // This stop belongs to the comparison as a whole; the missing account 9999 does not set it and
    // still counts among the three accounts.
    EXPECT_FALSE(c.stop);
    EXPECT_EQ(c.accounts, 3);
    ASSERT_EQ(c.differences.size(), 1u) << "a stop on both sides is no difference";
    EXPECT_EQ(c.differences[0].account, QStringLiteral("5602          管理费用"));
    // The widths are compared before single cells can be: eight columns plus one for each of the
    // two children make 10, against the plain 8.
    EXPECT_EQ(c.differences[0].cell, QStringLiteral("列数"));
    EXPECT_EQ(c.differences[0].current, QStringLiteral("10"));
    EXPECT_EQ(c.differences[0].other, QStringLiteral("8"));

    // Ledgers made by hand reach the two cases the book above does not show: a stop on one side
    // only, and equal sizes with one differing cell.
    ledgers::ComputedLedger stopped, built;
    stopped.stop = ui::Stop{QStringLiteral("停了"), 0};
    const std::optional<ledgers::BuilderDifference> d = ledgers::firstDifference(built, stopped);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->cell, QStringLiteral("停止"));
    EXPECT_EQ(d->other, QStringLiteral("停了"));
    built.sheet.block = sheet::Block(2, 8);
    ledgers::ComputedLedger other = built;
    // The block begins at sheet row 6, so its row 2 is row 7, and column 4 is D: the difference is
    // reported as D7, in the sheet's own terms.
    other.sheet.block(2, 4) = zt::test::txt(QStringLiteral("摘要"));
    EXPECT_EQ(ledgers::firstDifference(built, other)->cell, QStringLiteral("D7"));
}

// Mode 3 is the item ledger, whichever builder is asked.
TEST_F(LegacyBuilder, ComprehensiveModeIsTheItemLedger) {
    LedgerBook b;
    b.accounts({Account(QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 0, 0, QStringLiteral("4"))});
    b.item(QStringLiteral("4001"), 1, QStringLiteral("甲公司"));
    b.line({2024, 1, 1, QStringLiteral("1122"), 10.0, {}, QStringLiteral("记-1"), QStringLiteral("摘要"), {}, {}, {}, {}, {}, QStringLiteral("4001")});
    QStringList titles;
    for (const LedgerPolicy& p : {kCurrent, kBeifen, ledgers::sanlanzhangPolicy()}) {
        // The mode is set anew before each build, so every policy starts from the same request.
        app::state().ledger.g_auxMode = 3;
        // In this mode the code names an item and not an account: 4001 is not in the chart, and
        // its line is posted to 1122.
        sheet::Worksheet& ws = build(b, QStringLiteral("4001"), p);
        // The heading and the first debit are joined into one string, so a single comparison
        // covers both which item was built and what was found for it.
        titles << cellText(ws, 3, 1) + QLatin1Char('|') + cellText(ws, 6, 5);
    }
    EXPECT_EQ(titles[0], titles[1]);
    EXPECT_EQ(titles[0], titles[2]);
    // The name after 4001 is 科目, the text of the line that build() makes up, and not 甲公司 from the
    // item table.
    EXPECT_EQ(titles[0], QStringLiteral("辅助核算项目名称：    4001  科目|10"));
}

} // namespace
} // namespace ledgertest

namespace ledgertest {
namespace {

// What a sheet holds, cell by cell with its style, without the cells where the builders'
// finishing differs: I4 and its comment, L7:L11, J8 and column K.
QStringList snapshot(sheet::Worksheet& ws) {
    QStringList out;
    const sheet::Area used = ws.UsedRange().area();
    for (int r = 1; r <= used.r2; ++r)
        for (int c = 1; c <= std::max(used.c2, 12); ++c) {
            if (c == 11 || (r == 4 && c == 9) || (r == 8 && c == 10) || (c == 12 && r >= 7 && r <= 11)) continue;
            out << QStringLiteral("%1,%2 %3 s%4").arg(r).arg(c).arg(cellText(ws, r, c)).arg(ws.styleAt(r, c));
        }
    // The widths are taken for all twelve columns, K included: its cells may differ between the
    // builders, but its width may not.
    for (int c = 1; c <= 12; ++c) out << QStringLiteral("w%1 %2").arg(c).arg(ws.Cells(6, c).ColumnWidth());
    out << ws.PageSetup().PrintArea();
    return out;
}

// On the sample account set the older builder writes List1_Click's sheet but for the
// finishing, for every account's three-column detail and general ledger and for the
// multi-column ledgers of 5602 and 2221 in each mode; the comparison finds nothing.
TEST(LegacyBuilderSample, SameSheetsAsTheCurrentBuilder) {
    // This is a plain TEST without the fixture, so it resets the shared state itself before it
    // opens the sample.
    zt::test::resetAll();
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    ui::ScriptedAnswerer answers;
    sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    app::LedgerRequest& o = app::state().ledger;
    o.g_auxMode = 1;
    // The years are read once the workbook is attached, so the ledgers cover the whole span of the
    // sample's own vouchers.
    o.g_ledgerStartYear = app::state().link.g_firstVoucherYear;
    o.g_ledgerEndYear = app::state().link.g_lastVoucherYear;
    const QStringList accounts = ledgers::allAccountLines(
        readers::SheetColumns(*wb->findSheet(layout::kChartSheet), ledgers::listChartColumns()));
    // A short or empty list would let the loops below pass with hardly anything compared.
    ASSERT_GT(accounts.size(), 100);
    struct Run { int format, mode, type; QStringList lines; };
    // Format 1 runs over every account as detail and as general ledger. Format 4 is run for two
    // accounts only, once in each of the modes 1 to 3.
    const std::vector<Run> runs = {{1, 1, 1, accounts}, {1, 1, 2, accounts},
                                   {4, 1, 1, {QStringLiteral("5602"), QStringLiteral("2221")}},
                                   {4, 2, 1, {QStringLiteral("5602"), QStringLiteral("2221")}},
                                   {4, 3, 1, {QStringLiteral("5602"), QStringLiteral("2221")}}};
    int openingsApart = 0;
    for (const Run& run : runs) {
        o.g_ledgerFormat = o.g_shownLedgerFormat = run.format;
        o.g_multiColumnMode = run.mode;
        o.g_shownLedgerType = run.type;
        // the computed ledgers of every account agree
        const ledgers::BuilderComparison c =
            ledgers::compareBuilders(*wb, ledgersui::ledgerRequest(app::state(), QString()), run.lines, kBeifen);
        EXPECT_FALSE(c.stop);
        EXPECT_EQ(c.accounts, run.lines.size());
        for (const ledgers::BuilderDifference& d : c.differences)
            ADD_FAILURE() << d.account.toStdString() << " " << d.cell.toStdString();
        // and so do the written sheets
        for (qsizetype k = 0; k < run.lines.size(); ++k) {
            SCOPED_TRACE(run.lines[k].toStdString() + " format " + std::to_string(run.format));
            QStringList sheets[3];
            const LedgerPolicy policies[3] = {kCurrent, kBeifen, ledgers::sanlanzhangPolicy()};
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(ledgersui::buildLedger(app::state(), run.lines[k], nullptr, policies[i]));
                // Each build writes to the same sheet, so its content is taken as text before the
                // next one replaces it.
                sheets[i] = snapshot(*wb->findSheet(ledgers::kDetailSheet));
            }
            // Two nearly empty sheets would also be equal, so the snapshot must show that a ledger
            // was really written.
            EXPECT_GT(sheets[0].size(), 40);
            EXPECT_EQ(sheets[0], sheets[1]);
            // sanlanzhang writes beifen's sheet wherever their opening rows agree (one year
            // from January: the fold has nothing to fold)
            auto openingRow = [](const QStringList& cells) { return cells.filter(QRegularExpression(QStringLiteral("^6,"))); };
            // Where the opening rows differ the sheets cannot match, so that case is counted and
            // not compared. The count has to be 0 at the end, so such a case still fails the test,
            // but only after all the runs are through.
            if (openingRow(sheets[1]) == openingRow(sheets[2])) {
                EXPECT_EQ(sheets[1], sheets[2]);
            } else {
                ++openingsApart;
            }
        }
    }
    EXPECT_EQ(openingsApart, 0) << "on the sample every opening row agrees";
}

} // namespace
} // namespace ledgertest
