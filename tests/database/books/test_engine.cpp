// The database balance engine on small books: carry-forward, the year and cross-year columns,
// roll-up and indentation, item rows, each stop, the result-account warning and the checks,
// and the edge that sets the program's flags.

#include "app/core/appstate.h"
#include "database/books/ledgerdb.h"
#include "database/books/ui/edge.h"
#include "fixture.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "support/test_env.h"
#include "workbook/balances/engine.h"

#include <gtest/gtest.h>
#include <limits>

using balances::BalanceFigures;
using balances::BalanceRow;
using balances::RowKind;
using bookstest::Book;
using bookstest::rowOf;
using common::Amount;
using dbbooks::DbBalanceStop;
using db::Variant;

namespace {

Amount yuan(double v) { return Amount::of(v); }

// Openings 1000 + 300 against 1300; a 2024 line; in 2025 a department expense, a receivable
// named by an item, by a single blank and by an item the account lacks, a payable for an
// item that is customer and supplier alike, cash that offsets in February, a line on a
// five-digit code and one with blanks around its code.
struct BaseBook : Book {
    // Writes 13 voucher lines, so the next line a test adds becomes voucher 记-14, a number the
    // stop messages are checked against. Debits equal credits within each month (February: 250 +
    // 60 + 5 + 8.125 against 250 + 65 + 8.125), as do the openings, so a run on the untouched book
    // raises no balance notice. Adding or moving a line here changes both.
    BaseBook() {
        account(QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), 1000);
        account(QStringLiteral("10011"), QStringLiteral("零钱"));
        account(QStringLiteral("1012"), QStringLiteral("其他货币资金"));
        // The leading digit names the item category; the tests write it with a name after a dash,
        // with a name directly after it, or alone, as the next account does.
        account(QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 300, 0, QStringLiteral("1-客户"));
        account(QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 0, QStringLiteral("2"));
        // The name together with a statement line number keeps the result-account warning away;
        // without the 25 a run would carry a notice and the tests that expect none would fail.
        account(QStringLiteral("3103"), QStringLiteral("本年利润"), QStringLiteral("贷"), 0, 0, QString(), Variant(25));
        account(QStringLiteral("4001"), QStringLiteral("实收资本"), QStringLiteral("贷"), 0, 1300);
        account(QStringLiteral("6602"), QStringLiteral("管理费用"));
        account(QStringLiteral("660201"), QStringLiteral("办公费"), QStringLiteral("借"), 0, 0, QStringLiteral("3"));
        item(QStringLiteral("1"), 1, QStringLiteral("客户"));
        item(QStringLiteral("1001"), 2, QStringLiteral("甲公司"));
        item(QStringLiteral("1002"), 2, QStringLiteral("乙公司"));
        item(QStringLiteral("2"), 1, QStringLiteral("供应商"));
        item(QStringLiteral("2001"), 2, QStringLiteral("丙公司"), true);
        // A category with no items beneath it, which the expense line of January names directly;
        // it must then behave as an item itself.
        item(QStringLiteral("3"), 1, QStringLiteral("部门"));
        opening(QStringLiteral("1122"), QStringLiteral("1001"), QStringLiteral("300"));
        line(2024, 11, Variant(QStringLiteral("1001")), 100, 0);
        line(2024, 11, Variant(QStringLiteral("4001")), 0, 100);
        line(2025, 1, Variant(QStringLiteral("660201")), 40, 0, Variant(QStringLiteral("3")));
        line(2025, 1, Variant(QStringLiteral("1001")), 0, 40);
        line(2025, 2, Variant(QStringLiteral("1122")), 250, 0, Variant(QStringLiteral("1001")));
        line(2025, 2, Variant(QStringLiteral("2202")), 0, 250, Variant(QStringLiteral("2001")));
        line(2025, 2, Variant(QStringLiteral("1122")), 60, 0, Variant(QStringLiteral(" ")));
        line(2025, 2, Variant(QStringLiteral("1122")), 5, 0, Variant(QStringLiteral("9009")));
        line(2025, 2, Variant(QStringLiteral("1001")), 0, 65);
        // Exactly halfway between two cents, and expected as 8.12 in the report, so the rounding
        // goes to the even cent. The matching credit leaves the account at zero with movement on
        // both sides.
        line(2025, 2, Variant(QStringLiteral("1012")), 8.125, 0);
        line(2025, 2, Variant(QStringLiteral("1012")), 0, 8.125);
        // Five digits fit no level of the 4222 structure. The amount is expected in the row of
        // 1001, while 10011 gets no row of its own unless empty rows are kept.
        line(2025, 3, Variant(QStringLiteral("10011")), 7, 0);
        line(2025, 3, Variant(QStringLiteral(" 4001 ")), 0, 7);
    }
};

// Pairs of debit and credit in the order opening, period, year to date, closing.
BalanceFigures figures(double oDr, double oCr, double pDr, double pCr, double yDr, double yCr, double cDr, double cCr) {
    return {yuan(oDr), yuan(oCr), yuan(pDr), yuan(pCr), yuan(yDr), yuan(yCr), yuan(cDr), yuan(cCr)};
}

// Runs one book at several report months. The opening column is the balance at the start of the
// year, not of the month: for 1001 in February 2025 it is 1000 + 100 = 1100, and 1100 - 105 for
// the year gives the closing 995. Cross-year runs widen only the year columns, to 100 and 105,
// while the opening stays 1100, so opening plus year columns no longer yields the closing there.
TEST(DbBalanceEngine, PeriodsCarryForwardOnceAndCrossYear) {
    BaseBook book;
    struct Case {
        const char* what;
        int year, month;
        bool crossYear;
        const char* key;
        BalanceFigures expected;
    };
    // The 2026 cases show that a year without lines still takes the earlier closing as its
    // opening: 1001 ends 2025 at 1100 + 7 - 105 = 1002. For 4001 the cross-year credit stays 100 +
    // 7 = 107 although 2026 itself has no movement.
    const Case cases[] = {
        {"first year: openings as stored", 2024, 11, false, " 1001", figures(1000, 0, 100, 0, 100, 0, 1100, 0)},
        {"first year, a month without lines", 2024, 12, false, " 4001", figures(0, 1300, 0, 0, 0, 100, 0, 1400)},
        {"the earlier year carried once", 2025, 2, false, " 1001", figures(1100, 0, 0, 65, 0, 105, 995, 0)},
        {"credit side carried", 2025, 2, false, " 4001", figures(0, 1400, 0, 0, 0, 0, 0, 1400)},
        {"cross-year: year columns since the first line", 2025, 2, true, " 1001", figures(1100, 0, 0, 65, 100, 105, 995, 0)},
        {"cross-year on the credit side", 2025, 3, true, " 4001", figures(0, 1400, 0, 7, 0, 107, 0, 1407)},
        {"a month of offsetting lines keeps its row", 2025, 2, false, " 1012", figures(0, 0, 8.12, 8.12, 8.12, 8.12, 0, 0)},
        {"a five-digit code reaches its ancestor", 2025, 3, false, " 1001", figures(1100, 0, 7, 0, 7, 105, 1002, 0)},
        {"a parent sums its sub-accounts", 2025, 2, false, " 6602", figures(0, 0, 0, 0, 40, 0, 40, 0)},
        {"a year without lines after earlier years", 2026, 5, false, " 1001", figures(1002, 0, 0, 0, 0, 0, 1002, 0)},
        {"... the same across years", 2026, 5, true, " 4001", figures(0, 1407, 0, 0, 0, 107, 0, 1407)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The request is built afresh for each case, so a cross-year flag set for one case cannot
        // carry over into the next.
        dbbooks::DbBalanceRequest rq = book.request(c.year, c.month);
        rq.balance.crossYear = c.crossYear;
        const dbbooks::DbBalanceResult r = book.run(rq);
        // The streamed message is evaluated only when the assertion fails, so the failure is not
        // dereferenced on a successful run, where it need not be set.
        ASSERT_EQ(r.stop, DbBalanceStop::None) << r.report.failure->message.toStdString();
        const BalanceRow* row = rowOf(r.report, QString::fromUtf8(c.key));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->figures, c.expected);
        // An extra check on the cases above: neither the result-account warning nor a balance
        // check may fire on this book.
        EXPECT_TRUE(r.report.notices.isEmpty()) << r.report.notices.join(QLatin1Char('|')).toStdString();
    }
}

// Checks which accounts earn a row, in what order, and that the totals do not count a sub-account
// twice. 660201 and its parent 6602 both show 40, yet 40 enters the closing total once: 1002 + 615
// + 40 = 1657.
TEST(DbBalanceEngine, RowsTotalsAndIndentation) {
    BaseBook book;
    const dbbooks::DbBalanceResult r = book.run(2025, 3);
    ASSERT_EQ(r.stop, DbBalanceStop::None);
    // Chart order; 10011 only moved through its ancestor, 3103 has no figure at all.
    EXPECT_EQ(bookstest::keysOf(r.report), (QStringList{" 1001", " 1012", " 1122", " 2202", " 4001", " 6602", " 660201"}));
    // Level-1 rows only: 1001 1002 + 1012 0 + 1122 615 + 6602 40 against 2202 250 + 4001 1407.
    EXPECT_EQ(r.report.total, figures(1400, 1400, 7, 7, 370.12, 370.12, 1657, 1657));
    // Indentation follows the code's length: (6 - 4) / 2 = 1 for six digits and 0 for four. The
    // level column of the table plays no part, since the fixture writes 1 there for both.
    EXPECT_EQ(rowOf(r.report, QStringLiteral(" 660201"))->level, 1);
    EXPECT_EQ(rowOf(r.report, QStringLiteral(" 1001"))->level, 0);
    EXPECT_EQ(rowOf(r.report, QStringLiteral(" 1001"))->name, QStringLiteral("库存现金"));

    // With empty rows kept, the nine accounts of the chart each get a row, including 10011 and
    // 3103. The total must not move, because the added rows are either zero or below level 1.
    dbbooks::DbBalanceRequest keep = book.request(2025, 3);
    keep.balance.keepEmpty = true;
    const dbbooks::DbBalanceResult all = book.run(keep);
    EXPECT_EQ(all.report.rows.size(), 9u);
    EXPECT_EQ(all.report.total, r.report.total);
    EXPECT_EQ(rowOf(all.report, QStringLiteral(" 3103"))->figures, BalanceFigures());
}

// A 4322 structure gives codes of 4, 7 and 9 digits, so the indent (length - 4) / 2 lands on
// halves: 1.5 for seven digits and 2.5 for nine. Both become 2 when halves go to the even number;
// rounding halves up would give 3 for the nine-digit code. An item row adds one before rounding,
// so 1.5 + 1 = 2.5 is again 2, level with its account.
TEST(DbBalanceEngine, SevenDigitCodesIndentByTwo) {
    Book book(1, QStringLiteral("4322"));
    book.account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 10);
    // Has an item category and a sub-account at once, so both item rows and a child account row
    // hang under the same code.
    book.account(QStringLiteral("1002001"), QStringLiteral("工行"), QStringLiteral("借"), 10, 0, QStringLiteral("1"));
    book.account(QStringLiteral("100200101"), QStringLiteral("基本户"), QStringLiteral("借"), 10);
    book.account(QStringLiteral("3001"), QStringLiteral("本年利润"), QStringLiteral("贷"), 0, 10, QString(), Variant(1));
    book.item(QStringLiteral("1001"), 2, QStringLiteral("甲"));
    // A 19-digit item code keeps every digit; blanks and leading zeros of a line's do not count.
    book.item(QStringLiteral("1002000000000000001"), 2, QStringLiteral("乙"));
    // The lines are posted to the middle level. Their 3 + 4 = 7 must show on 1002001 and on its
    // parent 1002, and split into 3 and 4 on the two item rows.
    book.line(2025, 1, Variant(QStringLiteral("1002001")), 3, 0, Variant(QStringLiteral("1001")));
    book.line(2025, 1, Variant(QStringLiteral("1002001")), 4, 0, Variant(QStringLiteral(" 01002000000000000001 ")));
    book.line(2025, 1, Variant(QStringLiteral("3001")), 0, 7);
    const dbbooks::DbBalanceResult r = book.run(2025, 1, true);
    ASSERT_EQ(r.stop, DbBalanceStop::None);
    EXPECT_EQ(rowOf(r.report, QStringLiteral(" 1002001"))->level, 2);             // 1.5 to even
    EXPECT_EQ(rowOf(r.report, QStringLiteral(" 1002001 1001"))->level, 2);        // 2.5 to even
    EXPECT_EQ(rowOf(r.report, QStringLiteral(" 100200101"))->level, 2);           // 2.5 to even
    EXPECT_EQ(rowOf(r.report, QStringLiteral(" 1002"))->figures.periodDebit, yuan(7));
    EXPECT_EQ(rowOf(r.report, QStringLiteral(" 1002001"))->figures.periodDebit, yuan(7));
    EXPECT_EQ(rowOf(r.report, QStringLiteral(" 1002001 1001"))->figures.periodDebit, yuan(3));
    // The code is beyond the whole numbers a double holds exactly, so passing it through one would
    // lose the final 1 and the row would be filed under another code.
    const balances::BalanceRow* long19 = rowOf(r.report, QStringLiteral(" 1002001 1002000000000000001"));
    ASSERT_TRUE(long19);
    EXPECT_EQ(long19->figures.periodDebit, yuan(4));
    EXPECT_EQ(long19->item, QStringLiteral("1002000000000000001"));
}

// Item rows follow their account's row, with the unclassified row last under the suffix xxxx.
// Where no empty rows are kept, an account such as 2202, whose only line names an item, shows no
// unclassified row.
TEST(DbBalanceEngine, ItemRows) {
    BaseBook book;
    const dbbooks::DbBalanceResult r = book.run(2025, 2, true);
    ASSERT_EQ(r.stop, DbBalanceStop::None);
    EXPECT_EQ(bookstest::keysOf(r.report),
              (QStringList{" 1001", " 1012", " 1122", " 1122 1001", " 1122 xxxx", " 2202", " 2202 2001", " 4001", " 6602",
                           " 660201", " 660201 3"}));
    // The 300 comes from the item opening table and the 250 from the February line. These
    // references point into r.report, which has to stay alive and unchanged while they are used.
    const BalanceRow& item = *rowOf(r.report, QStringLiteral(" 1122 1001"));
    EXPECT_EQ(item.kind, RowKind::Item);
    EXPECT_EQ(item.code, QStringLiteral("1122"));
    EXPECT_EQ(item.item, QStringLiteral("1001"));
    EXPECT_EQ(item.name, QStringLiteral("甲公司"));
    EXPECT_EQ(item.level, 1);
    EXPECT_EQ(item.figures, figures(300, 0, 250, 0, 250, 0, 550, 0));
    // The single blank counts as no item; the line of an item the account lacks has no row
    // but stays in the account's own.
    const BalanceRow& unclassified = *rowOf(r.report, QStringLiteral(" 1122 xxxx"));
    EXPECT_EQ(unclassified.kind, RowKind::Unclassified);
    EXPECT_EQ(unclassified.name, QStringLiteral("辅助核算未分类"));
    EXPECT_EQ(unclassified.figures, figures(0, 0, 60, 0, 60, 0, 60, 0));
    // The account's period debit is 250 + 60 + 5 = 315, while its two item rows come to 310. The
    // difference is the 5 posted to item 9009, which has no row, so the item rows need not add up
    // to their account.
    EXPECT_EQ(rowOf(r.report, QStringLiteral(" 1122"))->figures, figures(300, 0, 315, 0, 315, 0, 615, 0));
    // Customer and supplier alike under another category; a category row without items as a
    // leaf; item rows take their account's side and stay out of the totals.
    EXPECT_EQ(rowOf(r.report, QStringLiteral(" 2202 2001"))->figures, figures(0, 0, 0, 250, 0, 250, 0, 250));
    // One deeper than its account, which is itself at level 1.
    EXPECT_EQ(rowOf(r.report, QStringLiteral(" 660201 3"))->level, 2);
    // Running the same month with and without items must give equal totals, or the item rows would
    // count amounts their account already holds.
    EXPECT_EQ(r.report.total, book.run(2025, 2).report.total);

    // Keeping empty rows reveals the full set of items an account accepts. 2001 is marked as
    // customer and supplier alike, so it appears even under 660201, whose category is 3, whereas
    // 1002 appears under 1122 through its own category.
    dbbooks::DbBalanceRequest keep = book.request(2025, 2, true);
    keep.balance.keepEmpty = true;
    const QStringList all = bookstest::keysOf(book.run(keep).report);
    for (const char* key : {" 1122 1002", " 1122 2001", " 2202 2001", " 2202 xxxx", " 660201 2001", " 660201 3", " 660201 xxxx"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(key))) << key;
    EXPECT_FALSE(all.contains(QStringLiteral(" 1122 1")));     // a category with items is a group
    EXPECT_FALSE(all.contains(QStringLiteral(" 4001 xxxx")));  // not auxiliary
}

// Each case damages a fresh BaseBook in one way and expects the run to stop with a message that
// names the culprit and with no rows. Most cases write bad data through the Book's own writers,
// which store codes as given, without checks.
TEST(DbBalanceEngine, Stops) {
    struct Case {
        const char* what;
        std::function<void(Book&)> change;
        // True for faults in item data. Such a case is run a second time without items and must
        // then succeed, so an item fault may not block a plain account table.
        bool items;
        DbBalanceStop stop;
        const char* message;   // a part of it
    };
    // Duplicates are judged after normalising: " 1012" meets 1012 once its blank is gone, and
    // "01122" meets 1122 as a number. "10O1" holds a capital letter O, not a zero. Lines added by
    // a case carry 记-14, as the base book used 1 to 13.
    const Case cases[] = {
        {"fewer than two lines", [](Book& b) { b.c->execute(QStringLiteral("DELETE FROM 凭证表 WHERE 凭证号码>1")); }, false,
         DbBalanceStop::NoVouchers, "当前账套尚未录入过凭证"},
        {"a repeated code, named as stored", [](Book& b) { b.account(QStringLiteral(" 1012"), QStringLiteral("重复")); }, false,
         DbBalanceStop::DataError, "有重复：     1012"},
        {"the same number", [](Book& b) { b.account(QStringLiteral("01122"), QStringLiteral("重复")); }, false,
         DbBalanceStop::DataError, "有重复：    "},
        {"a non-digit code", [](Book& b) { b.account(QStringLiteral("10A1"), QStringLiteral("错")); }, false,
         DbBalanceStop::DataError, "科目代码 10A1 含有非数字字符"},
        {"two opening rows of one item",
         [](Book& b) { b.opening(QStringLiteral("1122"), QStringLiteral("1001"), QStringLiteral("1")); }, true,
         DbBalanceStop::DataError, "科目 1122 的项目 1001 有两行期初余额"},
        {"a non-digit item of a line",
         [](Book& b) { b.line(2025, 2, Variant(QStringLiteral("1122")), 1, 0, Variant(QStringLiteral("甲"))); }, true,
         DbBalanceStop::DataError, "凭证号 记-14 第 1 行的核算项目“甲”"},
        {"a non-digit voucher code",
         [](Book& b) { b.line(2025, 1, Variant(QStringLiteral("10O1")), 1, 0); }, false, DbBalanceStop::DataError,
         "2025年1月 凭证 记-14 第 1 行的【科目代码】“10O1”不是科目代码"},
        {"a voucher code with a blank inside",
         [](Book& b) { b.line(2025, 1, Variant(QStringLiteral("1122 01")), 1, 0); }, false, DbBalanceStop::DataError,
         "2025年1月 凭证 记-14 第 1 行的【科目代码】“1122 01”不是科目代码"},
        {"a voucher code of full-width digits",
         [](Book& b) { b.line(2025, 1, Variant(QStringLiteral("１１２２")), 1, 0); }, false, DbBalanceStop::DataError,
         "2025年1月 凭证 记-14 第 1 行的【科目代码】“１１２２”不是科目代码"},
        {"an empty voucher code with an amount", [](Book& b) { b.line(2025, 1, Variant(QStringLiteral("")), 0, 2); }, false,
         DbBalanceStop::DataError, "2025年1月 凭证 记-14 第 1 行的【科目代码】为空，但这一行有金额"},
        {"an opening beyond the limit of a voucher amount",
         [](Book& b) { b.account(QStringLiteral("1013"), QStringLiteral("大"), QStringLiteral("借"), 1e15); }, false,
         DbBalanceStop::DataError, "科目设置表中科目 1013 的年初余额“1000000000000000”超出可计算的范围（绝对值须小于 1 万亿）"},
        {"an infinite opening, named in 科目设置表",
         [](Book& b) { b.account(QStringLiteral("1013"), QStringLiteral("大"), QStringLiteral("贷"), 0, std::numeric_limits<double>::infinity()); },
         false, DbBalanceStop::DataError, "科目设置表中科目 1013 的年初余额“∞”超出可计算的范围"},
        {"an item opening beyond the limit",
         [](Book& b) {
             // Changes the existing opening row in place. A second row for the same account and
             // item would stop the run earlier or with a different message, the one for two
             // opening rows.
             b.c->execute(QStringLiteral("UPDATE 项目核算科目期初余额表 SET 期初余额借='1000000000000000' WHERE 科目编码='1122' AND 辅助核算项目明细代码='1001'"));
         },
         true, DbBalanceStop::DataError, "科目 1122 的项目 1001 的期初余额“1000000000000000”超出可计算的范围"},
        {"a non-digit item code", [](Book& b) { b.item(QStringLiteral("1A01"), 2, QStringLiteral("错")); }, true,
         DbBalanceStop::DataError, "项目代码 1A01 含有非数字字符"},
        {"a repeated item code", [](Book& b) { b.item(QStringLiteral("01001"), 2, QStringLiteral("重"), true); }, true,
         DbBalanceStop::DataError, "辅助核算项目代码 第 "},
        // rolled up into its parent the line would leave the parent above its children's sum
        {"a voucher code the chart lacks", [](Book& b) { b.line(2025, 1, Variant(QStringLiteral("100199")), 1, 0); }, false,
         DbBalanceStop::DataError, "凭证号 记-14 第 1 行的科目代码“100199”在科目设置表中不存在，计算已停止"},
        {"an account deleted after its lines", [](Book& b) { b.c->execute(QStringLiteral("DELETE FROM 科目设置表 WHERE 科目编码='1012'")); },
         false, DbBalanceStop::DataError, "的科目代码“1012”在科目设置表中不存在"},
        {"a line without amounts on a code the chart lacks", [](Book& b) { b.line(2024, 5, Variant(QStringLiteral(" 2241 ")), 0, 0); },
         false, DbBalanceStop::DataError, "的科目代码“2241”在科目设置表中不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new book for each case, since the changes are written to the file and would otherwise
        // pile up, letting an earlier fault hide a later one.
        BaseBook book;
        c.change(book);
        const dbbooks::DbBalanceResult r = book.run(2025, 2, c.items);
        EXPECT_EQ(r.stop, c.stop);
        // Asserted, not just expected, because the next check dereferences the failure.
        ASSERT_TRUE(r.report.failure);
        EXPECT_TRUE(r.report.failure->message.contains(QString::fromUtf8(c.message))) << r.report.failure->message.toStdString();
        EXPECT_TRUE(r.report.rows.empty());
        if (c.items) {
            EXPECT_EQ(book.run(2025, 2, false).stop, DbBalanceStop::None) << "only where items are formed";
        }
    }
    // Lines after the report month are never read; an empty code without amounts is none.
    BaseBook later;
    // The same kinds of code that stop a run when dated within the report range; in April they lie
    // past the March report and must not matter.
    later.line(2025, 4, Variant(QStringLiteral("1X")), 1, 0);
    later.line(2025, 4, Variant(QStringLiteral("9999")), 1, 0);
    later.line(2025, 1, Variant(QStringLiteral("")), 0, 0);
    // A non-digit item stops a run when it is on 1122 with an amount. Here the account has no item
    // category and the line has no amounts, and the run goes through.
    later.line(2025, 1, Variant(QStringLiteral("4001")), 0, 0, Variant(QStringLiteral("甲")));
    EXPECT_EQ(later.run(2025, 3, true).stop, DbBalanceStop::None);
}

// Tests both sides of the row limit. The base chart has nine accounts, so kMaxAccountRows - 9 more
// fill it exactly, and one further account must stop the run. Empty rows are kept because the
// added accounts have no figures and would otherwise not be counted.
TEST(DbBalanceEngine, RowLimit) {
    BaseBook book;
    dbbooks::DbBalanceRequest rq = book.request(2025, 2);
    rq.balance.keepEmpty = true;
    {
        // The thousands of inserts share one transaction. It has to be committed before the run,
        // which is given the file's path rather than this connection.
        db::Transaction t(*book.c);
        for (int i = 0; i < balances::kMaxAccountRows - 9; ++i)
            book.account(QString::number(50000000 + i), QStringLiteral("填充"));
        t.commit();
    }
    const dbbooks::DbBalanceResult full = book.run(rq);
    ASSERT_EQ(full.stop, DbBalanceStop::None);
    EXPECT_EQ(full.report.rows.size(), std::size_t(balances::kMaxAccountRows));
    // One account past the limit. The message is expected to state 7999 rows, so this case is tied
    // to a limit of 7998 and must be adapted if the constant changes.
    book.account(QStringLiteral("9999"), QStringLiteral("多一行"));
    const dbbooks::DbBalanceResult over = book.run(rq);
    EXPECT_EQ(over.stop, DbBalanceStop::DataError);
    EXPECT_TRUE(over.report.failure->message.endsWith(QStringLiteral("请精简科目设置表或辅助核算项目后重新计算。")));
    EXPECT_TRUE(over.report.failure->message.contains(QStringLiteral("本次计算共有 7999 行")));
}

// A voucher code of a million digits rolls up to its accounts in time proportional to its
// length: level keys longer than any account's are never built.
// A code longer than the code structure allows names no account: even a million digits stop
// the run at once, naming the voucher and the code (its first 20 digits and its length).
TEST(DbBalanceEngine, AMillionDigitCodeStopsTheRunNamingIt) {
    Book book;
    book.account(QStringLiteral("1001"), QStringLiteral("库存现金"));
    // Both this code and 1001 are prefixes of the long code below. Rolling it up to either would
    // produce a plausible table, so the test insists on a stop with no rows.
    book.account(QStringLiteral("100100"), QStringLiteral("备用金"));
    book.account(QStringLiteral("4001"), QStringLiteral("实收资本"), QStringLiteral("贷"));
    // Four digits and 999,996 zeros make the 1,000,000 digits the message has to report.
    book.line(2025, 1, Variant(QStringLiteral("1001") + QString(999'996, QLatin1Char('0'))), 9, 0);
    book.line(2025, 1, Variant(QStringLiteral("4001")), 0, 9);
    const dbbooks::DbBalanceResult r = book.run(2025, 1);
    ASSERT_EQ(r.stop, DbBalanceStop::DataError);
    ASSERT_TRUE(r.report.failure);
    const QString& m = r.report.failure->message;
    // The quoted part is 1001 and 16 zeros, 20 digits, followed by an ellipsis, so the message
    // stays short however long the code is.
    for (const QString& part : {QStringLiteral("【科目代码】“1001") + QString(16, QLatin1Char('0')) + QStringLiteral("…”"),
                                QStringLiteral("有 1000000 位，超过了科目代码结构允许的")})
        EXPECT_TRUE(m.contains(part)) << part.toStdString() << " in " << m.toStdString();
    EXPECT_TRUE(r.report.rows.empty());
}

// Covers the notices, which inform without stopping the run. The first part varies the accounting
// system, the result account's name and its statement line; the rest checks that a later stop
// keeps the notice, and that unequal columns are reported unless checks are off.
TEST(DbBalanceEngine, ResultAccountWarningsAndChecks) {
    using common::AccountingSystem;
    struct Case {
        AccountingSystem system;
        const char* name;
        // Zero leaves the column null, which must draw the warning even when the name is right.
        int line;
        const char* warning;   // empty: none
    };
    // The expected name depends on the system: 本年利润 for small enterprises, 非限定性净资产 for
    // non-profits, 本期盈余 for government and 本年收益 for village collectives. A name that is right for
    // one system draws the warning in another, which then quotes the name it wanted.
    const Case cases[] = {
        {AccountingSystem::SmallEnterprise, "本年利润", 25, ""},
        {AccountingSystem::SmallEnterprise, "本年利润", 0, "【本年利润】"},
        {AccountingSystem::SmallEnterprise, "利润", 25, "【本年利润】"},
        {AccountingSystem::NonProfit, "非限定性净资产", 7, ""},
        {AccountingSystem::NonProfit, "本年利润", 25, "【非限定性净资产】"},
        {AccountingSystem::Government, "本期盈余", 3, ""},
        {AccountingSystem::VillageCollective, "本年利润", 3, "【本年收益】"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        // Openings of 5 against 5 and lines of 1 against 1 keep the balance checks quiet, so the
        // count of notices reflects the result account alone.
        book.account(QStringLiteral("1001"), QStringLiteral("现金"), QStringLiteral("借"), 5);
        book.account(QStringLiteral("3103"), QString::fromUtf8(c.name), QStringLiteral("贷"), 0, 5, QString(),
                     c.line ? Variant(c.line) : Variant());
        book.line(2025, 1, Variant(QStringLiteral("1001")), 1, 0);
        book.line(2025, 1, Variant(QStringLiteral("3103")), 0, 1);
        dbbooks::DbBalanceRequest rq = book.request(2025, 1);
        // Overrides what request() read from the file, so one kind of account set serves for
        // testing the names of several systems.
        rq.system = c.system;
        const dbbooks::DbBalanceResult r = book.run(rq);
        ASSERT_EQ(r.stop, DbBalanceStop::None);
        if (*c.warning) {
            ASSERT_EQ(r.report.notices.size(), 1);
            EXPECT_TRUE(r.report.notices[0].contains(QString::fromUtf8(c.warning)));
            EXPECT_TRUE(dbbooks::isResultAccountWarning(r.report.notices[0]));
        } else {
            EXPECT_TRUE(r.report.notices.isEmpty());
        }
    }
    // A stop after the chart pass keeps the warning, shown before its message.
    {
        Book book;
        // This chart has no result account, hence the notice; the voucher code 10x below then
        // stops the run. The notice must survive in the result beside the failure.
        book.account(QStringLiteral("1001"), QStringLiteral("现金"));
        book.line(2025, 1, Variant(QStringLiteral("1001")), 1, 0);
        book.line(2025, 1, Variant(QStringLiteral("10x")), 0, 1);
        const dbbooks::DbBalanceResult r = book.run(2025, 1);
        EXPECT_EQ(r.stop, DbBalanceStop::DataError);
        ASSERT_EQ(r.report.notices.size(), 1);
        EXPECT_TRUE(dbbooks::isResultAccountWarning(r.report.notices[0]));
    }
    // Openings that differ and a month that does not balance; silent while a statement runs.
    Book book;
    // Chosen so that each pair of columns differs: openings 5 against 4, period and year 1 against
    // 3, closing 5 + 1 = 6 against 4 + 3 = 7. The statement line on 3103 keeps the result-account
    // warning out of the list.
    book.account(QStringLiteral("1001"), QStringLiteral("现金"), QStringLiteral("借"), 5);
    book.account(QStringLiteral("3103"), QStringLiteral("本年利润"), QStringLiteral("贷"), 0, 4, QString(), Variant(1));
    book.line(2025, 1, Variant(QStringLiteral("1001")), 1, 0);
    book.line(2025, 1, Variant(QStringLiteral("3103")), 0, 3);
    dbbooks::DbBalanceRequest rq = book.request(2025, 1);
    // Compares the whole list, so the order of the notices and their wording are fixed as well:
    // opening, period, year to date, closing.
    EXPECT_EQ(book.run(rq).report.notices,
              (QStringList{QStringLiteral("异常提示：  发现科目余额表 期初余额 借贷不平，请检查原因。"),
                           QStringLiteral("异常提示：  发现科目余额表 本期发生额 借贷不平，请检查原因。"),
                           QStringLiteral("异常提示：  发现科目余额表 累计发生额 借贷不平，请检查原因。"),
                           QStringLiteral("异常提示：  发现科目余额表 期末余额 借贷不平，请检查原因。")}));
    rq.checks = false;
    EXPECT_TRUE(book.run(rq).report.notices.isEmpty());
}

// Drives the engine through the program's global state instead of a request. The answerer collects
// the messages that would be shown, and the state is put back at the end because other tests in
// the process share it.
TEST(DbBalanceEngine, EdgeReturnsTheStopAndShowsMessages) {
    ui::ScriptedAnswerer answers;
    app::AppState& as = app::state();
    BaseBook book;
    as.params.g_mdbPath = book.path;
    as.period.g_reportYear = 2025;
    as.period.g_reportEndMonth = 2;
    as.flags.g_showAuxDetail = 1;
    as.flags.g_statementRun = 0;
    dbbooks::DbBalanceResult r = dbbooks::runDbAccountBalances();
    EXPECT_EQ(r.stop, dbbooks::DbBalanceStop::None);
    EXPECT_TRUE(rowOf(r.report, QStringLiteral(" 1122 1001")));
    EXPECT_TRUE(answers.messages().isEmpty());
    // The structure 4222 starts with a four-digit level. The test does not fill this table itself,
    // so a 4 here comes from the run.
    EXPECT_EQ(as.params.g_dicLevelDigits.firstKey(), 4);
    // The options a statement or export sets read as named fields of the request.
    as.flags.g_statementRun = -1;
    as.flags.g_crossYearTotals = -1;
    as.flags.g_keepEmptyRows = 1;
    const dbbooks::DbBalanceRequest rq = dbbooks::dbBalanceRequest(as);
    EXPECT_FALSE(rq.checks);
    EXPECT_TRUE(rq.balance.crossYear && rq.balance.keepEmpty && rq.balance.items);
    EXPECT_EQ(rq.balance.month, 2);
    // The second kind of request is built from the same state and must agree with the first; it
    // also carries the path.
    const dbbooks::DbRunRequest run = dbbooks::dbRunRequest(as);
    EXPECT_FALSE(run.checks);
    EXPECT_TRUE(run.crossYear && run.keepEmpty && run.items);
    EXPECT_EQ(run.mdbPath, book.path);
    EXPECT_EQ(run.year * 100 + run.month, 202502);
    // Clears the options set above so the runs below are ordinary ones again. Item detail is part
    // of the same flags and has to be switched on anew.
    as.flags = app::RunFlags();
    as.flags.g_showAuxDetail = 1;

    // A stop is the result's, with its message shown; the program's flags stay as they were.
    book.account(QStringLiteral("1A"), QStringLiteral("错"));
    r = dbbooks::runDbAccountBalances();
    EXPECT_EQ(r.stop, dbbooks::DbBalanceStop::DataError);
    EXPECT_TRUE(r.report.rows.empty());
    // The whole list is compared, so the message must be shown exactly once and with its prefix.
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("提示：科目设置表中的科目代码 1A 含有非数字字符，请修改后重新运行本计算过程。")});

    answers.clear();
    // The faulty account 1A is still in the chart, yet the run is expected to report the absence
    // of vouchers, so that stop takes precedence over the chart's data errors.
    book.c->execute(QStringLiteral("DELETE FROM 凭证表"));
    r = dbbooks::runDbAccountBalances();
    EXPECT_EQ(r.stop, dbbooks::DbBalanceStop::NoVouchers);
    EXPECT_EQ(answers.messages(), QStringList{dbbooks::kNoVouchersMessage});

    answers.clear();
    // No file exists at this path. The failure to open it must arrive as an ordinary stop with one
    // message, not as an exception leaving the call.
    as.params.g_mdbPath = book.dir.file(QStringLiteral("没有.mdb"));
    r = dbbooks::runDbAccountBalances();
    EXPECT_EQ(r.stop, dbbooks::DbBalanceStop::DataError);
    EXPECT_EQ(answers.messages().size(), 1);
    // The stop is reported through the result alone; callers that look at these flags must not see
    // a failure here.
    EXPECT_EQ(as.flags.g_stepFailed, 0);
    EXPECT_EQ(as.flags.g_balanceEngineFailed, 0);
    as.params.g_mdbPath.clear();
    as.flags = app::RunFlags();
    as.period = app::ReportPeriod();
}

// A run on a file is a request and a result: the settings of the file come back with it, an
// unreadable file is a stop with its message, and nothing is shown.
TEST(DbBalanceEngine, RunOnAFileShowsNothing) {
    // Nothing is scripted or expected to be shown: the answerer is there so that the last check
    // can prove no message appeared, in the successful runs or in the failed one.
    ui::ScriptedAnswerer answers;
    BaseBook book;
    dbbooks::DbRunRequest rq;
    rq.mdbPath = book.path;
    rq.year = 2025;
    rq.month = 2;
    rq.items = true;
    dbbooks::DbRun run = dbbooks::runDbBalances(rq);
    EXPECT_EQ(run.result.stop, dbbooks::DbBalanceStop::None);
    EXPECT_TRUE(rowOf(run.result.report, QStringLiteral(" 1122 1001")));
    // Asserted before it is dereferenced, as settings are absent when the file cannot be read,
    // which the second half of the test checks.
    ASSERT_TRUE(run.settings);
    EXPECT_EQ(run.settings->codeTables.levelDigits.firstKey(), 4);
    rq.items = false;
    // The same file and month without items must drop the item row, so the choice comes from the
    // request and not from state left by the first run.
    EXPECT_FALSE(rowOf(dbbooks::runDbBalances(rq).result.report, QStringLiteral(" 1122 1001")));

    rq.mdbPath = book.dir.file(QStringLiteral("没有.mdb"));
    run = dbbooks::runDbBalances(rq);
    EXPECT_EQ(run.result.stop, dbbooks::DbBalanceStop::DataError);
    ASSERT_TRUE(run.result.report.failure);
    EXPECT_FALSE(run.result.report.failure->message.isEmpty());
    EXPECT_FALSE(run.settings);
    EXPECT_TRUE(answers.messages().isEmpty());
}

// The ledger page's search and the quantity-ledger picker list the typed code first, as the
// voucher entry's account list does, then the accounts whose code merely holds it.
TEST(LedgerLists, TheTypedCodeComesFirst) {
    Book b;
    for (const char* code : {"1122", "112202", "1405", "2202", "220201"}) b.account(QString::fromUtf8(code), QStringLiteral("科目"));
    // Fills two columns that account() leaves blank: the entry text, code and name parted by a
    // tab, and the quantity mark, set for every code but 1405. It must follow the inserts, as it
    // touches only rows already there.
    b.c->execute(QStringLiteral("UPDATE 科目设置表 SET 科目编码及全名称 = 科目编码||char(9)||科目名称, "
                                "是否数量核算科目 = CASE WHEN 科目编码 <> '1405' THEN '是' END"));
    const auto codes = [](const QStringList& lines, QString (*codeOf)(const QString&)) {
        QStringList out;
        for (const QString& l : lines) out << codeOf(l).trimmed();
        return out;
    };
    // Captures nothing, so it converts to the plain function pointer the helper above takes, just
    // as dbbooks::codeOfLine does.
    const auto entryCodeOf = [](const QString& e) { return e.section(QLatin1Char('\t'), 0, 0); };
    // The exact code comes first, then 220201, which starts with it, then 112202, which holds it
    // further in. Plain code order would put 112202 at the top, so the test fails if the ranking
    // is lost.
    EXPECT_EQ(codes(dbbooks::accountSearch(*b.c, QStringLiteral("2202")), entryCodeOf), (QStringList{"2202", "220201", "112202"}));
    EXPECT_EQ(codes(dbbooks::quantityAccountLines(*b.c, QStringLiteral("2202")), dbbooks::codeOfLine), (QStringList{"2202", "220201", "112202"}));
    EXPECT_TRUE(dbbooks::quantityAccountLines(*b.c, QStringLiteral("1405")).isEmpty());   // not a quantity account
}

} // namespace

namespace {

// The ledger's lines of an account (an item) read as the balance engine reads them: blanks
// around a code or an item (full-width ones too) are none of it, so the ledger adds up to the
// account's row; a code that names no account stops the ledger naming the line, as it stops the
// engine, rather than be left out of the one and refused by the other.
TEST(DbLedgerLines, ReadACodeAndAnItemAsTheBalanceEngineDoes) {
    Book b;
    b.account(QStringLiteral("1001"), QStringLiteral("库存现金"));
    b.account(QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 0, 0, QStringLiteral("1客户"));
    b.item(QStringLiteral("1001"), 2, QStringLiteral("甲公司"));
    // The amounts double from line to line, so a wrong sum tells which spelling was dropped: 1100
    // instead of 1500 would mean the 400 line with the full-width blank.
    for (const auto& [code, debit] : {std::pair{"1001", 100.0}, {" 1001", 200.0}, {"\u30001001 ", 400.0}, {"1001 ", 800.0}})
        b.line(2025, 1, Variant(QString::fromUtf8(code)), debit, 0);
    // The same scheme for the item column: 10 + 20 + 40 = 70, with the account code itself written
    // plainly.
    for (const auto& [item, debit] : {std::pair{"1001", 10.0}, {" 1001", 20.0}, {"1001\u3000", 40.0}})
        b.line(2025, 1, Variant(QStringLiteral("1122")), debit, 0, Variant(QString::fromUtf8(item)));
    // Adds up the debits of the lines the ledger reads; a line without a debit counts as zero.
    auto ledgerDebit = [&](const QString& code, const QString& item) {
        Amount sum;
        for (const dbbooks::LedgerLine& l : dbbooks::readLedgerLines(*b.c, code, 2025, item, false)) sum += l.debit.value_or(Amount());
        return sum;
    };
    const dbbooks::DbBalanceResult balances = b.run(2025, 1, true);
    ASSERT_EQ(balances.stop, DbBalanceStop::None);
    ASSERT_NE(rowOf(balances.report, QStringLiteral(" 1001")), nullptr);
    // Checked against a fixed amount as well as against the engine's row. Comparing the two
    // readers alone would pass if both left out the same line.
    EXPECT_EQ(ledgerDebit(QStringLiteral("1001"), QString()), Amount::of(1500));
    EXPECT_EQ(ledgerDebit(QStringLiteral("1001"), QString()), rowOf(balances.report, QStringLiteral(" 1001"))->figures.periodDebit);
    ASSERT_NE(rowOf(balances.report, QStringLiteral(" 1122 1001")), nullptr);
    EXPECT_EQ(ledgerDebit(QStringLiteral("1122"), QStringLiteral("1001")), Amount::of(70));
    EXPECT_EQ(ledgerDebit(QStringLiteral("1122"), QStringLiteral("1001")), rowOf(balances.report, QStringLiteral(" 1122 1001"))->figures.periodDebit);
    // A blank inside the code, a trailing letter and full-width digits. Unlike blanks at the ends,
    // these are not stripped or converted, so the code names no account.
    for (const char* wrong : {"10 01", "1001a", "\uFF11\uFF10\uFF10\uFF11"}) {
        SCOPED_TRACE(wrong);
        Book w;
        w.account(QStringLiteral("1001"), QStringLiteral("库存现金"));
        w.line(2025, 1, Variant(QStringLiteral("1001")), 100, 0);
        // The second line of a new book, hence 记-2 in the message. The first line is sound and
        // shows that one bad line is enough to stop the ledger.
        w.line(2025, 1, Variant(QString::fromUtf8(wrong)), 100, 0);
        // Stays empty if no exception comes, so the check for the voucher number also fails when
        // the ledger silently skips the line.
        QString stop;
        try {
            dbbooks::readLedgerLines(*w.c, QStringLiteral("1001"), 2025, QString(), false);
        } catch (const db::Error& e) {
            stop = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(stop.contains(QStringLiteral("记-2"))) << stop.toStdString();
        EXPECT_NE(w.run(2025, 1).stop, DbBalanceStop::None) << "the engine stops on it too";
    }
}

} // namespace

namespace {

// An item marked 是否既是客户又是供应商 is kept by every account with items, so the balance
// table lists it under a supplier account as under a customer one: dbtool ledger --item takes
// it there too; an item of another category, unmarked, stays refused.
TEST(DbLedgerTool, TakesAnItemMarkedForBothSides) {
    // Account 1122 takes items of category 1. Items 4003 and 4004 both belong to category 4 and
    // differ in the mark alone, so the different outcomes below can come from nothing else.
    Book b;
    b.account(QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 0, 0, QStringLiteral("1客户"));
    b.item(QStringLiteral("1001"), 2, QStringLiteral("甲公司"));
    b.item(QStringLiteral("4"), 1, QStringLiteral("往来单位"));
    b.item(QStringLiteral("4003"), 2, QStringLiteral("乙公司"), true);
    b.item(QStringLiteral("4004"), 2, QStringLiteral("丙公司"));
    // Sets the auxiliary mark, which account() does not write, on 1122 only.
    b.c->execute(QStringLiteral("UPDATE 科目设置表 SET 是否辅助核算科目='是' WHERE 科目编码='1122'"));
    // Fills the code-and-name text of the items, parted by a tab. It has to come after the last
    // item is inserted, since later ones would be left without it.
    b.c->execute(QStringLiteral("UPDATE 项目核算表 SET 项目代码及全名称=项目代码||char(9)||项目名称"));
    b.account(QStringLiteral("1001"), QStringLiteral("库存现金"));
    b.line(2025, 1, Variant(QStringLiteral("1122")), 600, 0, Variant(QStringLiteral("4003")));
    b.line(2025, 1, Variant(QStringLiteral("1001")), 0, 600);
    const dbbooks::DbBalanceResult balances = b.run(2025, 1, true);
    // Establishes the premise first: the balance table has a row for 4003 under 1122, so the
    // tool's acceptance below is compared with a row that exists.
    ASSERT_NE(rowOf(balances.report, QStringLiteral(" 1122 4003")), nullptr) << "the table lists it";
    const QString out = b.dir.file(QStringLiteral("ledger.xlsx"));
    // Runs the command-line tool on the book's file and returns its exit code; what it prints goes
    // to text. The rows were written through the Book's connection outside a transaction, so the
    // separate run sees them.
    auto ledger = [&](const char* item, QString* text) {
        return zt::test::runTool(QStringLiteral("dbtool"),
                                 {QStringLiteral("ledger"), b.path, QStringLiteral("1122"), QStringLiteral("1"), QStringLiteral("明细账"),
                                  QStringLiteral("all"), out, QStringLiteral("--item"), QString::fromUtf8(item)},
                                 text);
    };
    QString text;
    EXPECT_EQ(ledger("4003", &text), 0) << text.toStdString();
    // The refusal is expected as exit code 1 with a message naming both the item and the account,
    // so a failure for some other reason does not pass.
    EXPECT_EQ(ledger("4004", &text), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("项目 4004 不在科目 1122 的辅助核算项目中"))) << text.toStdString();
}

} // namespace
