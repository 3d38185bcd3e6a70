// The cash-flow statement's streamed reading: lines classified a block at a time, with the
// lines a counter-line scan reaches on either side, sum to what the year's lines held whole
// give, at every block size, on voucher lines made to cross the blocks' edges (vouchers longer
// than a scan's reach, counter-lines far from their cash line, stored items, odd codes) and on
// generated books; a stop names the same line and the same place.
#include "database/books/fixture.h"
#include "database/statements/cashflow.h"
#include "support/test_env.h"

#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

using namespace dbstatements;
using bookstest::Book;
using db::Variant;

namespace {

// Held whole: the lines read, classified and summed as the statement read them before.
CashFlowSums heldSums(CashFlowForm form, const QString& path, const CashFlowPeriod& period) {
    const std::vector<CashVoucherLine> lines = readCashVoucherLines(path, 2025, period.endMonth);
    return sumCashFlow(form, lines, cashFlowItems(form, cashAccountsSystem(path), lines), period);
}

void expectSameSums(const CashFlowSums& held, const CashFlowSums& streamed, const std::string& label) {
    EXPECT_EQ(streamed.stopped, held.stopped) << label;
    EXPECT_EQ(streamed.message, held.message) << label;
    EXPECT_EQ(streamed.anyLine, held.anyLine) << label;
    if (held.stopped) return;   // the figures of a stopped statement are not shown
    for (std::size_t i = 0; i < CashFlowSums::kSize; ++i) {
        EXPECT_EQ(streamed.period[i], held.period[i]) << label << " item " << i;
        EXPECT_EQ(streamed.year[i], held.year[i]) << label << " item " << i;
    }
}

const int kBlocks[] = {16, 203, 450, kCashFlowBlock};

struct Account {
    const char* code;
    const char* name;
};

// Cash accounts (odd codes among them read as cash too) and counter-accounts whose names pick
// different items on both forms (a receivable collected on the non-profit form looking back,
// across the blocks, for the income that raised it).
const Account kCash[] = {{"1001", "库存现金"}, {"1002", "银行存款"}, {"100201", "银行存款-工行"}, {"1012", "其他货币资金"},
                         {" 1002", "银行存款"}, {"10", "现金"}};
const Account kOther[] = {{"6602", "管理费用-办公费"}, {"2211", "应付职工薪酬-工资"}, {"2221", "应交税费-增值税-销项税额"},
                          {"2001", "短期借款"}, {"6001", "主营业务收入"}, {"1221", "其他应收款"}, {"660301", "财务费用-利息"},
                          {"4301", "捐赠收入"}, {"4101", "会费收入"}, {"1601", "固定资产"}, {"1511", "长期股权投资"}, {"1999", "杂项"},
                          {"1122", "应收账款"}, {"4501", "政府补助收入"}};
const char* const kSummaries[] = {"收会费", "提供服务", "销售商品", "付款", ""};

// A book of `vouchers` vouchers from January to December with a seeded mix: mostly short
// vouchers, some longer than a scan's reach (up to 900 lines), runs of up to 193 cash lines on
// one side closed by their counter-line, cash lines on either side among counter-lines of both
// sides and red-ink amounts; `stored` in a hundred cash lines keep
// an item of their own. The vouchers are written out of their order.
struct MixedBook : Book {
    explicit MixedBook(quint32 seed, int vouchers, int system, const char* stored = nullptr) : Book(system) {
        QRandomGenerator rng(seed);
        struct Row {
            int month, no, line;
            QString code, name, summary;
            Variant debit, credit, item;
        };
        std::vector<std::vector<Row>> all;
        for (int v = 1; v <= vouchers; ++v) {
            const int month = 1 + (v - 1) * 12 / vouchers;
            const int r = int(rng.bounded(100));
            const int size = r < 72 ? 2 + int(rng.bounded(6)) : r < 80 ? 30 + int(rng.bounded(165)) : r < 95 ? 20 + int(rng.bounded(200))
                                                                                                           : 300 + int(rng.bounded(600));
            // a run of cash lines on one side whose counter-line closes the voucher, far ahead
            const bool run = r >= 72 && r < 80;
            const bool runDebit = rng.bounded(2);
            std::vector<Row>& rows = all.emplace_back();
            for (int k = 1; k <= size; ++k) {
                Row row{month, v, k, {}, {}, {}, {}, {}, {}};
                const bool cash = run ? k < size : rng.bounded(100) < 35;
                const Account& a = cash ? kCash[rng.bounded(int(std::size(kCash)))] : kOther[rng.bounded(int(std::size(kOther)))];
                row.code = QString::fromUtf8(a.code);
                row.name = QString::fromUtf8(a.name);
                row.summary = QString::fromUtf8(kSummaries[rng.bounded(int(std::size(kSummaries)))]);
                const double amount = double(1 + rng.bounded(500000)) / 100 * (rng.bounded(20) == 0 ? -1 : 1);
                const bool debit = run ? (k < size) == runDebit : rng.bounded(2);
                (debit ? row.debit : row.credit) = Variant(amount);
                if (cash && stored && rng.bounded(100) < 3) row.item = Variant(QString::fromUtf8(stored));
                rows.push_back(row);
            }
        }
        // written in a shuffled voucher order: the reading's ORDER BY puts them back
        std::vector<int> order(all.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng.bounded(int(i))]);
        db::Transaction t(*c);
        for (int i : order)
            for (const Row& r : all[std::size_t(i)])
                c->execute(QStringLiteral("INSERT INTO 凭证表 (日期,凭证号,摘要,科目代码,科目名称,本币借方,本币贷方,现金流量,年,月,凭证字,"
                                          "凭证号码,凭证行号) VALUES (?,?,?,?,?,?,?,?,2025,?,'记-',?,?)"),
                           {Variant(QStringLiteral("2025-%1-05").arg(r.month, 2, 10, QLatin1Char('0'))),
                            Variant(QStringLiteral("记-%1").arg(r.no)), Variant(r.summary), Variant(r.code), Variant(r.name), r.debit,
                            r.credit, r.item, Variant(r.month), Variant(r.no), Variant(r.line)});
        t.commit();
    }
};

} // namespace

TEST(DbCashFlowStream, SumsAsTheHeldLinesAtEveryBlockSize) {
    const CashFlowPeriod periods[] = {{12, 12, 0}, {4, 6, 2}};
    struct Case {
        const char* label;
        int system;
        CashFlowForm form;
        const char* stored;
    };
    // stored items the forms take (none stop), so the figures themselves are compared
    // a village set's own cash accounts: its 1012 lines are none
    const Case cases[] = {{"small enterprise", 1, CashFlowForm::SmallEnterprise, "3"},
                          {"non-profit", 10, CashFlowForm::NonProfit, "14"},
                          {"village", 30, CashFlowForm::SmallEnterprise, "3"}};
    for (const Case& k : cases) {
        MixedBook b(74, 200, k.system, k.stored);
        for (const CashFlowPeriod& p : periods) {
            const CashFlowSums held = heldSums(k.form, b.path, p);
            const std::string at = std::string(k.label) + " months " + std::to_string(p.startMonth) + "-" + std::to_string(p.endMonth);
            // the mix classifies every cash line: the comparison is of figures, not of a stop
            if (k.form == CashFlowForm::SmallEnterprise) {
                EXPECT_FALSE(held.stopped) << at << ' ' << held.message.toStdString();
            }
            for (int block : kBlocks) expectSameSums(held, readCashFlowSums(k.form, b.path, 2025, p, block), at + " block " + std::to_string(block));
        }
    }
}

TEST(DbCashFlowStream, StopsOnTheSameLineAtEveryBlockSize) {
    struct Case {
        const char* label;
        int system;
        CashFlowForm form;
        const char* stored;   // a faulty item in some cash lines
        const char* said;
    };
    const Case cases[] = {
        {"not a number", 1, CashFlowForm::SmallEnterprise, "x", "非数字"},
        {"out of range", 1, CashFlowForm::SmallEnterprise, "19", "1-18"},
        {"not a detail line", 10, CashFlowForm::NonProfit, "13", "不是现金流量表明细项目的行次"},
        {"no effect left over", 1, CashFlowForm::SmallEnterprise, "30", "对现金流量无影响"},
    };
    for (const Case& k : cases) {
        MixedBook b(7, 120, k.system, k.stored);
        const CashFlowPeriod p{1, 12, 0};
        const CashFlowSums held = heldSums(k.form, b.path, p);
        ASSERT_TRUE(held.stopped) << k.label;
        EXPECT_TRUE(held.message.contains(QString::fromUtf8(k.said))) << k.label << ' ' << held.message.toStdString();
        for (int block : kBlocks)
            expectSameSums(held, readCashFlowSums(k.form, b.path, 2025, p, block), std::string(k.label) + " block " + std::to_string(block));
    }
}

// A cash line without a code stops the non-profit form naming the line, read again by its row.
TEST(DbCashFlowStream, AStopNamesTheLineAsStored) {
    MixedBook b(11, 80, 10, "14");
    b.c->execute(QStringLiteral("UPDATE 凭证表 SET 科目代码='', 凭证号='记-特', 日期='2025-11-05 10:30:00' "
                                "WHERE 月=11 AND 凭证行号=2 AND 凭证号码=(SELECT min(凭证号码) FROM 凭证表 WHERE 月=11)"));
    const CashFlowPeriod p{11, 11, 0};
    const CashFlowSums held = heldSums(CashFlowForm::NonProfit, b.path, p);
    ASSERT_TRUE(held.stopped);
    EXPECT_TRUE(held.message.contains(QStringLiteral("凭证 2025-11-05 记-特 第 2 行"))) << held.message.toStdString();
    for (int block : kBlocks)
        expectSameSums(held, readCashFlowSums(CashFlowForm::NonProfit, b.path, 2025, p, block), "block " + std::to_string(block));
}

namespace {

// Openings, auxiliary accounts with items, lines of the year before and of every quarter,
// an item the account lacks, a blank item and a code with blanks around it.
struct PostedBook : Book {
    PostedBook() {
        account(QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), 1000, 0, QString(), Variant(1));
        account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 500, 0, QString(), Variant(1));
        account(QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("借"), 300, 0, QStringLiteral("1-客户"));
        account(QStringLiteral("4001"), QStringLiteral("实收资本"), QStringLiteral("贷"), 0, 1800);
        account(QStringLiteral("6602"), QStringLiteral("管理费用"));
        item(QStringLiteral("1"), 1, QStringLiteral("客户"));
        item(QStringLiteral("1001"), 2, QStringLiteral("甲公司"));
        opening(QStringLiteral("1122"), QStringLiteral("1001"), QStringLiteral("300"));
        line(2023, 5, Variant(QStringLiteral("1001")), 70, 0);
        line(2024, 11, Variant(QStringLiteral("1002")), 100, 0);
        line(2024, 11, Variant(QStringLiteral("4001")), 0, 170);
        for (int month : {1, 2, 3, 5, 9, 12}) {
            line(2025, month, Variant(QStringLiteral("6602")), 10 * month, 0);
            line(2025, month, Variant(QStringLiteral("1001")), 0, 10 * month);
            line(2025, month, Variant(QStringLiteral("1122")), 3.5 * month, 0, Variant(QStringLiteral("1001")));
            line(2025, month, Variant(QStringLiteral("1122")), month, 0, Variant(QStringLiteral(" ")));
            line(2025, month, Variant(QStringLiteral("1122")), 2, 0, Variant(QStringLiteral("9009")));
            line(2025, month, Variant(QStringLiteral(" 1002 ")), 0, 4.5 * month + 3);
        }
    }
    // A line whose amount is stored as it comes.
    void rawLine(int year, int month, const QString& code, const Variant& debit) {
        const int no = nextVoucher++;
        c->execute(QStringLiteral("INSERT INTO 凭证表 (日期,凭证号,摘要,科目名称,科目代码,本币借方,年,月,凭证字,凭证号码,凭证行号) "
                                  "VALUES (?,?,'摘要','名称',?,?,?,?,'记-',?,1)"),
                   {Variant(QStringLiteral("%1-%2-05").arg(year).arg(month, 2, 10, QLatin1Char('0'))),
                    Variant(QStringLiteral("记-%1").arg(no)), Variant(code), debit, Variant(year), Variant(month), Variant(no)});
    }
};

} // namespace

// The balance runs of the small-enterprise statement take the lines the statement read,
// summed as they passed: for every month and with item rows or not, the run on them gives what
// its own scan gives, a stop included; a line that would stop a run leaves the gathering
// unclean and the run scans for itself (so that its stop names the line as ever).
TEST(DbCashFlowPostedLines, BalanceRunsOnTheStatementsLinesMatchTheirOwnScan) {
    struct Case {
        const char* what;
        std::function<void(PostedBook&)> change;
        bool clean;
    };
    const Case cases[] = {
        {"plain", [](PostedBook&) {}, true},
        {"an empty code without amounts", [](PostedBook& b) { b.line(2025, 2, Variant(QStringLiteral("")), 0, 0); }, true},
        {"an empty code with an amount", [](PostedBook& b) { b.line(2024, 3, Variant(QStringLiteral("")), 0, 2); }, false},
        {"a refused amount of an earlier year", [](PostedBook& b) { b.rawLine(2024, 6, QStringLiteral("6602"), Variant(QStringLiteral("十元"))); },
         false},
        // gathered cleanly; the run still scans, its stop naming the first line of the code
        {"a code longer than the structure", [](PostedBook& b) { b.line(2025, 4, Variant(QStringLiteral("100200300400500")), 1, 0); }, true},
        {"a non-digit item", [](PostedBook& b) { b.line(2025, 5, Variant(QStringLiteral("1122")), 1, 0, Variant(QStringLiteral("甲"))); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PostedBook book;
        c.change(book);
        for (const bool items : {false, true}) {
            dbbooks::PostedLines posted(2025, items);
            const CashFlowSums alone = readCashFlowSums(CashFlowForm::SmallEnterprise, book.path, 2025, {12, 12, 0});
            const CashFlowSums with = readCashFlowSums(CashFlowForm::SmallEnterprise, book.path, 2025, {12, 12, 0}, 16, &posted);
            expectSameSums(alone, with, c.what);
            EXPECT_EQ(posted.clean(), c.clean);
            for (int month = 1; month <= 12; ++month) {
                SCOPED_TRACE(month);
                const dbbooks::DbBalanceRequest rq = book.request(2025, month, items);
                const dbbooks::DbBalanceResult scanned = dbbooks::computeDbAccountBalances(book.path, rq);
                const dbbooks::DbBalanceResult given = dbbooks::computeDbAccountBalances(book.path, rq, &posted);
                EXPECT_EQ(given.stop, scanned.stop);
                EXPECT_EQ(given.report, scanned.report);
            }
        }
    }
    // A code that is not digits stops the statement itself, naming the line, as it stops the
    // balance run: nothing is gathered for a run to take.
    {
        PostedBook book;
        book.line(2025, 3, Variant(QStringLiteral("10O1")), 1, 0);
        dbbooks::PostedLines posted(2025, false);
        for (int block : {16, kCashFlowBlock}) {
            try {
                readCashFlowSums(CashFlowForm::SmallEnterprise, book.path, 2025, {12, 12, 0}, block, &posted);
                ADD_FAILURE() << "read on past 10O1";
            } catch (const db::Error& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("【科目代码】“10O1”不是科目代码"))) << e.message().toStdString();
            }
        }
        EXPECT_EQ(dbbooks::computeDbAccountBalances(book.path, book.request(2025, 3)).stop, dbbooks::DbBalanceStop::DataError);
    }
    // Gathered for another year, the sums are not taken.
    PostedBook book;
    dbbooks::PostedLines posted(2024, false);
    readCashFlowSums(CashFlowForm::SmallEnterprise, book.path, 2024, {12, 12, 0}, kCashFlowBlock, &posted);
    const dbbooks::DbBalanceRequest rq = book.request(2025, 6);
    EXPECT_EQ(dbbooks::computeDbAccountBalances(book.path, rq, &posted).report, dbbooks::computeDbAccountBalances(book.path, rq).report);
}
