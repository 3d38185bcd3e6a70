// The equity papers on runs built in the test: the movement schedule and detail list of paid-in
// capital, capital reserve and surplus reserve at and beyond their tables' capacity, every level
// listed and counted once in the totals, the voucher test only for an account that moved in the
// year, and the retained-profit list and opening, tied to the balance sheet's line.
#include "papersfixture.h"

#include "audit/papers_equity.h"

#include <gtest/gtest.h>

using namespace zt::test::audit;
namespace rep = zt::test::rep;

namespace {

using Procedure = void (*)(audit::PaperRun&);

// A level-1 equity account with `n` sub-accounts k = 1 … n of closing balance k × 100 (opening
// k × 10, year's credit k, debit 1 for the first); the account row holds the sums.
balances::BalanceReport equity(const QString& code, const QString& name, int n, bool moved = true) {
    // The tested account sits between two other level-1 rows, 1001 before and 4001 after, so a
    // list that starts too early or runs on past the sub-accounts picks up a foreign name.
    balances::BalanceReport r;
    r.rows.push_back(rep::row({QStringLiteral(" 1001"), QStringLiteral("库存现金"), 1, QStringLiteral("借"), {5, 0, 0, 0, 0, 0, 5, 0}}));
    double opening = 0, credit = 0, closing = 0;
    // The account's sums are built from the sub-accounts: n = 2 gives opening 30, credit 3 and
    // closing 300. Opening plus movement does not give closing, which does not matter here, as the
    // tests compare column by column and the differing sizes show up a figure taken from the wrong
    // column.
    for (int k = 1; k <= n; ++k) opening += k * 10, credit += k, closing += k * 100;
    // Without sub-accounts the loop leaves the sums at 0, so the account gets its own figures. The
    // n = 0 branches of the tests expect exactly these: 70, 3 and 900.
    if (n == 0) opening = 70, credit = 3, closing = 900;
    const double debit = moved ? 1 : 0;
    if (!moved) credit = 0;
    // The eight figures are debit and credit pairs: opening, period, year to date, closing. The
    // period's debit stays 0 while the year's is 1, so a schedule that read the period's pair
    // would miss the expected 1 in its debit column.
    r.rows.push_back(rep::row({QStringLiteral(" ") + code, name, 1, QStringLiteral("贷"), {0, opening, 0, credit, debit, credit, 0, closing}}));
    // Sub-account codes are the account's code and a two-digit number, so k = 7 under 3001 is
    // 300107. The first one carries the whole debit, which keeps the children's debits equal to
    // the account's.
    for (int k = 1; k <= n; ++k)
        r.rows.push_back(rep::row({QStringLiteral(" %1%2").arg(code).arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("投资者%1").arg(k), 2,
                                   QStringLiteral("贷"), {0, k * 10.0, 0, double(k), k == 1 ? debit : 0, moved ? double(k) : 0, 0, k * 100.0}}));
    r.rows.push_back(rep::row({QStringLiteral(" 4001"), QStringLiteral("主营业务收入"), 1, QStringLiteral("贷")}));
    return r;
}

// What sets one paper apart from the next: the account, the procedure that fills it, its four
// sheets and the rows of its tables in the template. The row numbers hold before any insertion; a
// test adds the inserted rows itself.
struct Member {
    const char* key;
    const char* code;
    Procedure fill;
    const char *x, *x1, *x2, *x3;
    // A table's capacity is its total row less its first row. The detail list starts at row 11 in
    // all three papers, so it has no field of its own.
    int movementFirstRow, movementTotalRow, detailTotalRow;
};

// Both tables hold 18 rows: 28 − 10 for the movement and 29 − 11 for the detail list. They
// therefore begin to grow together, at the 19th sub-account.
const Member kPaid{"实收资本", "3001", audit::FillPapersPaidInCapital, "QA", "QA1", "QA2", "QA3", 10, 28, 29};
// The movement schedule holds 21 − 17 = 4 rows and the detail list 21 − 11 = 10, so five
// sub-accounts insert a row in the first and none in the second.
const Member kCapital{"资本公积", "3002", audit::FillPapersCapitalReserve, "QB", "QB1", "QB2", "QB3", 17, 21, 21};
// Here the detail list is the smaller table, 10 rows against 11 in the movement schedule. Eleven
// sub-accounts make only the detail list grow; twelve insert one row in the movement and two in
// the detail.
const Member kSurplus{"盈余公积", "3101", audit::FillPapersSurplusReserve, "QC", "QC1", "QC2", "QC3", 10, 21, 21};

QString q(const char* s) { return QString::fromUtf8(s); }

// Each case fills one paper and reads back both tables, their totals and the lead. The expected
// positions are the template's rows shifted by the insertions the case names.
TEST(EquityPapers, ListsGrowNumberAndTotalAtAndBeyondCapacity) {
    struct Case {
        const Member* m;
        int n;
        int movementInserted, detailInserted;
        std::vector<std::pair<int, int>> numbers;   // X2 row → the number in A (0: empty)
    };
    // The cases stand at a table's capacity and just past it. Number k belongs in the first row +
    // k − 1: with 19 paid-in sub-accounts, row 28 holds 19 and the total has moved to row 29. The
    // rows around the insertion are checked so that a gap or a repeated number shows. Capital
    // reserve expects column A empty.
    const Case cases[] = {
        {&kPaid, 0, 0, 0, {{10, 1}}},
        {&kPaid, 18, 0, 0, {{25, 16}, {27, 18}}},
        {&kPaid, 19, 1, 1, {{25, 16}, {26, 17}, {27, 18}, {28, 19}}},
        {&kCapital, 4, 0, 0, {{17, 0}, {20, 0}}},
        {&kCapital, 5, 1, 0, {{17, 0}, {18, 0}, {21, 0}}},
        {&kSurplus, 11, 0, 1, {{10, 1}, {20, 11}}},
        {&kSurplus, 12, 1, 2, {{18, 9}, {19, 10}, {20, 11}, {21, 12}}},
    };
    for (const Case& c : cases) {
        const Member& m = *c.m;
        SCOPED_TRACE(std::string(m.key) + " n=" + std::to_string(c.n));
        // A new set of papers for each case: a run inserts rows, and the next case's row numbers
        // count from the untouched template.
        PapersRun fx(tpl::auditequity::equityPapers());
        fx.balances(equity(q(m.code), q(m.key), c.n), q(m.key), q(m.code));
        m.fill(fx.run);
        const QString x = q(m.x), x1 = q(m.x1), x2 = q(m.x2);
        for (const char* name : {m.x, m.x1, m.x2, m.x3}) EXPECT_EQ(fx.sheet(q(name)).Visible(), sheet::xlSheetVisible) << name;
        // the tables' 合计 rows moved by the rows inserted, nothing more
        const int movementTotal = m.movementTotalRow + c.movementInserted, detailTotal = m.detailTotalRow + c.detailInserted;
        EXPECT_EQ(fx.text(x2, movementTotal, 1), QStringLiteral("合计"));
        EXPECT_EQ(fx.text(x1, detailTotal, 1), QStringLiteral("合计"));
        for (const auto& [row, number] : c.numbers) EXPECT_EQ(fx.text(x2, row, 1), number ? QString::number(number) : QString()) << row;
        // An account without sub-accounts is listed itself, so one row is expected even for n = 0.
        const int listed = std::max(c.n, 1);
        for (int i = 1; i <= listed; ++i) {
            // Item i stands in different rows of the two sheets. For capital reserve the first
            // item is in row 17 of the movement schedule but in row 11 of the detail list.
            const int r2 = m.movementFirstRow + i - 1, r1 = 10 + i;
            if (c.n == 0) {
                EXPECT_EQ(fx.text(x2, r2, 2).trimmed(), q(m.key));
                EXPECT_EQ(fx.text(x2, r2, 3), QStringLiteral("70"));
                EXPECT_EQ(fx.text(x2, r2, 4), QStringLiteral("3"));
                EXPECT_EQ(fx.text(x2, r2, 5), QStringLiteral("1"));
                EXPECT_EQ(fx.text(x2, r2, 6), QStringLiteral("900"));
                EXPECT_EQ(fx.text(x1, r1, 1).trimmed(), q(m.key));
                EXPECT_EQ(fx.text(x1, r1, 2), QStringLiteral("900"));
                continue;
            }
            EXPECT_EQ(fx.text(x2, r2, 2).trimmed(), QStringLiteral("投资者%1").arg(i)) << r2;
            EXPECT_EQ(fx.text(x2, r2, 3), QString::number(i * 10));
            EXPECT_EQ(fx.text(x2, r2, 4), QString::number(i));
            // A debit of 0 is expected as an empty cell, not as the text 0; only the first
            // sub-account has a debit.
            EXPECT_EQ(fx.text(x2, r2, 5), i == 1 ? QStringLiteral("1") : QString());
            EXPECT_EQ(fx.text(x2, r2, 6), QString::number(i * 100));
            EXPECT_EQ(fx.text(x1, r1, 1).trimmed(), QStringLiteral("投资者%1").arg(i));
            EXPECT_EQ(fx.text(x1, r1, 2), QString::number(i * 100));
        }
        // the audited figure carried over every item row, inserted ones too
        for (int r = 11; r < detailTotal; ++r) EXPECT_EQ(fx.sheet(x1).Cells(r, 7).Formula(), QStringLiteral("=B%1+E%1+F%1").arg(r)) << r;
        // the lead's unaudited figure is the account's closing balance
        const double closing = c.n == 0 ? 900 : 100.0 * c.n * (c.n + 1) / 2;
        // The closing balances 100, 200 … n × 100 add up to 100 × n(n + 1) / 2, which is 19,000
        // for n = 19.
        EXPECT_DOUBLE_EQ(fx.sheet(x).Cells(10, 2).Value().asNumber(), closing);
        // This shows that the total takes in the inserted rows: for 19 sub-accounts a sum that
        // missed the last one would give 17,100 instead of 19,000.
        EXPECT_DOUBLE_EQ(fx.sheet(x2).Cells(movementTotal, 6).Value().asNumber(), closing);
    }
}

TEST(EquityPapers, EveryLevelListedParentFirstAndCountedOnce) {
    PapersRun fx(tpl::auditequity::equityPapers());
    balances::BalanceReport r;
    // The account is called 股本 while the paper is asked for under 实收资本, so the row's own name need
    // not match the paper's. Its 3,500 is 3,000 + 500 at level 2, and that 3,000 is 1,000 + 2,000
    // at level 3.
    r.rows.push_back(rep::row({QStringLiteral(" 3001"), QStringLiteral("股本"), 1, QStringLiteral("贷"), {0, 3500, 0, 0, 0, 0, 0, 3500}}));
    r.rows.push_back(rep::row({QStringLiteral(" 300101"), QStringLiteral("法人股"), 2, QStringLiteral("贷"), {0, 3000, 0, 0, 0, 0, 0, 3000}}));
    r.rows.push_back(rep::row({QStringLiteral(" 30010101"), QStringLiteral("甲公司"), 3, QStringLiteral("贷"), {0, 1000, 0, 0, 0, 0, 0, 1000}}));
    r.rows.push_back(rep::row({QStringLiteral(" 30010102"), QStringLiteral("乙公司"), 3, QStringLiteral("贷"), {0, 2000, 0, 0, 0, 0, 0, 2000}}));
    r.rows.push_back(rep::row({QStringLiteral(" 300102"), QStringLiteral("个人股"), 2, QStringLiteral("贷"), {0, 500, 0, 0, 0, 0, 0, 500}}));
    fx.balances(r, QStringLiteral("实收资本"), QStringLiteral("3001"));
    audit::FillPapersPaidInCapital(fx.run);
    QStringList names;
    for (int row = 11; row <= 14; ++row) names << fx.text(QStringLiteral("QA1"), row, 1).trimmed();
    EXPECT_EQ(names, (QStringList{QStringLiteral("法人股"), QStringLiteral("甲公司"), QStringLiteral("乙公司"), QStringLiteral("个人股")}));
    // The schedule starts at row 10 with 法人股, so its first child follows directly in row 11, in
    // the same order as the detail list.
    EXPECT_EQ(fx.text(QStringLiteral("QA2"), 11, 2).trimmed(), QStringLiteral("甲公司"));
    // parent and children once: 3,500, not 6,500
    for (const auto& [sheet, cell] : {std::pair{"QA1", "B29"}, {"QA2", "F28"}, {"QA2", "C28"}, {"QA", "B10"}})
        EXPECT_DOUBLE_EQ(fx.sheet(q(sheet)).RangeA1(q(cell)).Value().asNumber(), 3500) << sheet << cell;
    // no movement in the year: no ledger, the check table as the template holds it
    EXPECT_TRUE(fx.ledgers.empty());
    EXPECT_EQ(fx.book->findSheet(ledgers::kDetailSheet), nullptr);
    EXPECT_EQ(fx.text(QStringLiteral("QA3"), 12, 1), QString());
    EXPECT_EQ(fx.said, QStringList{QStringLiteral("正在生成实收资本底稿")});
}

TEST(EquityPapers, AnAccountThatMovedIsVouchedIntoItsCheckTable) {
    PapersRun fx(tpl::auditequity::equityPapers());
    // With two sub-accounts the account has a year's debit of 1 and credit of 3, which is the
    // movement that calls for the voucher test.
    fx.balances(equity(QStringLiteral("3101"), QStringLiteral("盈余公积"), 2), QStringLiteral("盈余公积"), QStringLiteral("3101"));
    // The second line is a month's total: it has a summary and an amount but no voucher number.
    // The voucher expected in the check table is the first line's.
    fx.ledgerFor = [](const ledgers::LedgerBuildRequest&) {
        return std::pair{QStringList{}, std::vector<LedgerLine>{{QStringLiteral("2025-03"), QStringLiteral("记-5"), QStringLiteral("提取盈余公积"), 0, 3000, {}},
                                                                {QStringLiteral("2025-03"), QString(), QStringLiteral("   本月合计"), 0, 3000, {}}}};
    };
    // Switched off beforehand so that the last check means something: the run must leave events on
    // whatever state it found them in.
    fx.app.EnableEvents = false;
    audit::FillPapersSurplusReserve(fx.run);
    // An assertion that ends the test, because front() on an empty list of requests would be
    // undefined.
    ASSERT_EQ(fx.ledgers.size(), 1u);
    const ledgers::LedgerBuildRequest& asked = fx.ledgers.front();
    EXPECT_EQ(asked.account, QStringLiteral("3101          盈余公积"));
    EXPECT_EQ(asked.format, ledgers::ThreeColumn);
    EXPECT_EQ(asked.startYear, 2025);
    EXPECT_EQ(asked.endYear, 2025);
    EXPECT_FALSE(asked.generalLedger);
    // These papers leave the sampling threshold at 0, where the expense papers set 150.
    EXPECT_EQ(fx.run.sampling.g_sampleThreshold, 0);
    EXPECT_EQ(fx.text(QStringLiteral("QC3"), 12, 2), QStringLiteral("记-5"));
    EXPECT_EQ(fx.text(QStringLiteral("QC3"), 12, 6), QStringLiteral("3000"));
    EXPECT_TRUE(fx.app.EnableEvents && fx.app.DisplayAlerts && fx.app.ScreenUpdating);
}

TEST(RetainedProfitPapers, TheListHoldsUpToTenRowsAndTheOpening) {
    struct Case {
        const char* name;
        int n;
        int listed;         // rows of QD1 12-21 written
        bool opening;       // B10 written
    };
    // Ten sub-accounts just fill the list. With eleven nothing is listed, not even the first ten,
    // but the opening of 660 is still written. In the last case the account's name differs from
    // the paper's, and its own two sub-accounts are listed.
    const Case cases[] = {{"未分配利润", 0, 1, true}, {"未分配利润", 10, 10, true}, {"未分配利润", 11, 0, true}, {"限定性净资产", 2, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " n=" + std::to_string(c.n));
        PapersRun fx(tpl::auditequity::equityPapers());
        fx.balances(equity(QStringLiteral("3104"), q(c.name), c.n), QStringLiteral("未分配利润"), QStringLiteral("3104"));
        int vouched = 0;
        // The ledger comes back without lines, since only the number of requests matters here.
        fx.ledgerFor = [&](const ledgers::LedgerBuildRequest&) {
            ++vouched;
            return std::pair{QStringList{}, std::vector<LedgerLine>{}};
        };
        audit::FillPapersRetainedProfit(fx.run);
        for (const char* name : {"QD", "QD1", "QD2", "QD3"}) EXPECT_EQ(fx.sheet(q(name)).Visible(), sheet::xlSheetVisible);
        for (int i = 1; i <= 10; ++i) {
            // Rows past the listed count must be empty; a listed row holds the account's own name
            // when it has no sub-accounts, and otherwise the i-th sub-account's.
            const QString expected = i > c.listed ? QString() : c.n == 0 ? q(c.name) : QStringLiteral("投资者%1").arg(i);
            EXPECT_EQ(fx.text(QStringLiteral("QD1"), 11 + i, 1).trimmed(), expected) << i;
        }
        EXPECT_EQ(fx.text(QStringLiteral("QD1"), 22, 1), QStringLiteral("合计"));   // never grows
        double opening = 0;
        for (int k = 1; k <= c.n; ++k) opening += k * 10;
        // The openings are 10 × (1 + … + n): 550 for ten sub-accounts and 30 for two, with the
        // account's own 70 for none.
        EXPECT_EQ(fx.text(QStringLiteral("QD1"), QStringLiteral("B10")), c.opening ? QString::number(c.n ? opening : 70) : QString());
        // the voucher test runs either way: the account moved in the year
        EXPECT_EQ(vouched, 1);
        EXPECT_EQ(fx.said, QStringList{QStringLiteral("正在生成未分配利润底稿")});
    }
}

// QD1 lists what the balance sheet's 未分配利润 line holds, credit − debit: the entered
// account's rows, under 利润分配 its other sub-accounts with a balance, and 本年利润 with one;
// its B10 the line's opening; so that QD's unaudited figure is the line's.
TEST(RetainedProfitPapers, TheListAndOpeningTieToTheBalanceSheetsLine) {
    // code, name, level, opening credit, closing debit, closing credit
    struct Row {
        const char* code;
        const char* name;
        int level;
        double opening, closingDebit, closingCredit;
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;
        const char* entered;
        std::vector<std::pair<const char*, double>> listed;
        double opening, line;
    };
    // In the first case the line is 300 − 40 + 120 = 380. The parent 3104 is left out because its
    // 260 is already 300 − 40, and 310403 because its balance is 0. The opening is 90 + 30 = 120,
    // with the parent's 90 not added to its child's. A debit balance is listed as a negative
    // amount.
    const Case cases[] = {
        {"利润分配—未分配利润, a distribution not carried over and the year's profit",
         {{"3103", "本年利润", 1, 30, 0, 120}, {"3104", "利润分配", 1, 90, 0, 260}, {"310401", "未分配利润", 2, 90, 0, 300},
          {"310402", "应付利润", 2, 0, 40, 0}, {"310403", "提取盈余公积", 2, 0, 0, 0}},
         "310401", {{"未分配利润", 300}, {"应付利润", -40}, {"本年利润", 120}}, 120, 380},
        {"a level-1 未分配利润 and a loss in 本年利润", {{"3103", "本年利润", 1, 0, 50, 0}, {"3104", "未分配利润", 1, 70, 0, 900}},
         "3104", {{"未分配利润", 900}, {"本年利润", -50}}, 70, 850},
        {"本年利润 standing in", {{"3001", "实收资本", 1, 100, 0, 100}, {"3103", "本年利润", 1, 0, 200, 0}}, "3103", {{"本年利润", -200}}, 0, -200},
        // a non-profit set's restricted net assets: the lead is their balance, not an empty list's 0
        {"限定性净资产", {{"3101", "非限定性净资产", 1, 120000, 0, 170000}, {"3102", "限定性净资产", 1, 500000, 0, 549567.90}}, "3102",
         {{"限定性净资产", 549567.90}}, 500000, 549567.90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        balances::BalanceReport r;
        // All rows are marked 贷, a loss included, so the sign of a listed amount has to come from
        // the closing debit and credit, not from the direction.
        for (const Row& row : c.rows)
            r.rows.push_back(rep::row({QStringLiteral(" ") + q(row.code), q(row.name), row.level, QStringLiteral("贷"),
                                       {0, row.opening, 0, 0, 0, 0, row.closingDebit, row.closingCredit}}));
        PapersRun fx(tpl::auditequity::equityPapers());
        fx.balances(r, QStringLiteral("未分配利润"), q(c.entered));
        audit::FillPapersRetainedProfit(fx.run);
        // All ten rows are compared, so a row listed beyond the expected ones fails as well as a
        // missing one.
        for (std::size_t i = 0; i < 10; ++i) {
            const QString name = i < c.listed.size() ? q(c.listed[i].first) : QString();
            EXPECT_EQ(fx.text(QStringLiteral("QD1"), 12 + int(i), 1).trimmed(), name) << i;
            if (i < c.listed.size()) {
                EXPECT_EQ(fx.sheet(QStringLiteral("QD1")).Cells(12 + int(i), 2).Value().asNumber(), c.listed[i].second) << i;
            }
        }
        EXPECT_EQ(fx.sheet(QStringLiteral("QD1")).RangeA1(QStringLiteral("B10")).Value().asNumber(), c.opening);
        // The lead's figure follows from what was written to QD1, so the papers are recalculated
        // before it is read.
        fx.papers->Calculate();
        EXPECT_EQ(fx.sheet(QStringLiteral("QD")).RangeA1(QStringLiteral("B10")).Value().asNumber(), c.line);
    }
}

// A sheet needed by the procedure is removed before the run. The error must name it, and events
// must be on again although the run ended by an exception.
TEST(EquityPapers, AMissingSheetEndsTheRunNamingIt) {
    PapersRun fx(tpl::auditequity::equityPapers());
    fx.papers->deleteSheetIfExists(QStringLiteral("QA2"));
    fx.balances(equity(QStringLiteral("3001"), QStringLiteral("实收资本"), 2), QStringLiteral("实收资本"), QStringLiteral("3001"));
    fx.app.EnableEvents = false;
    try {
        audit::FillPapersPaidInCapital(fx.run);
        FAIL() << "no failure";
    } catch (const sheet::SheetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("QA2"))) << e.message().toStdString();
    }
    EXPECT_TRUE(fx.app.EnableEvents);
}

} // namespace
