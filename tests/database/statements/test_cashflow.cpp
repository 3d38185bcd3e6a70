// The database cash-flow statements: the identification of the cash lines' items over
// hand-made voucher lines (both forms), the statement tables from classified lines, and the
// sample account set through dbtool against booktool's statement of the same books.
#include "database/statements/cashflow.h"
#include "database/books/fixture.h"
#include "database/store/presets.h"
#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

using namespace dbstatements;
using common::Amount;

namespace {

// A voucher line: month, voucher number, code, name, debit, credit (-1: none), 摘要, item.
struct L {
    int month;
    const char* voucher;
    const char* code;
    const char* name;
    double debit = -1, credit = -1;
    const char* summary = "";
    const char* item = "";
};

std::vector<CashVoucherLine> lines(const std::vector<L>& in) {
    std::vector<CashVoucherLine> out;
    int n = 0;
    for (const L& l : in) {
        CashVoucherLine& c = out.emplace_back();
        c.month = l.month;
        c.date = QStringLiteral("2025-%1-05").arg(l.month, 2, 10, QLatin1Char('0'));
        c.voucher = QString::fromUtf8(l.voucher);
        c.lineNo = QString::number(++n);
        c.code = QString::fromUtf8(l.code);
        c.name = QString::fromUtf8(l.name);
        c.summary = QString::fromUtf8(l.summary);
        if (l.debit != -1) c.debit = Amount::of(l.debit);
        if (l.credit != -1) c.credit = Amount::of(l.credit);
        c.item = QString::fromUtf8(l.item);
    }
    return out;
}

// The item of every cash line in order: the stored text, the assigned number, or "-" for none;
// the lines are a set's of the form's own system unless another is named.
QStringList itemsOf(CashFlowForm form, const std::vector<L>& in, std::optional<common::AccountingSystem> system = std::nullopt) {
    using common::AccountingSystem;
    const std::vector<CashVoucherLine> ls = lines(in);
    const std::vector<CashItem> items = cashFlowItems(
        form, system.value_or(form == CashFlowForm::NonProfit ? AccountingSystem::NonProfit : AccountingSystem::SmallEnterprise), ls);
    QStringList out;
    for (std::size_t i = 0; i < ls.size(); ++i) {
        EXPECT_EQ(items[i].cash, isCashCode(system.value_or(AccountingSystem::SmallEnterprise), ls[i].code)) << i;
        if (!items[i].cash) continue;
        if (items[i].stored) out << QStringLiteral("s") + *items[i].stored;
        else out << (items[i].assigned ? QString::number(*items[i].assigned) : QStringLiteral("-"));
    }
    return out;
}

const L fee(int m, const char* v, double a) { return {m, v, "6602", "管理费用", a, -1}; }

} // namespace

TEST(DbCashFlowItems, BothFormsByTheCounterLine) {
    struct Case {
        const char* what;
        std::vector<L> in;
        QStringList enterprise, nonProfit;
    };
    const std::vector<Case> cases = {
        {"an expense paid from two cash lines",
         {fee(1, "记-1", 300), {1, "记-1", "1001", "库存现金", -1, 100}, {1, "记-1", "1002", "银行存款", -1, 200}},
         {"6", "6"}, {"19", "19"}},
        {"a one-line outflow searches the voucher above",
         {{1, "记-1", "1403", "原材料", 50, -1}, {1, "记-1", "2202", "应付账款", -1, 50}, {1, "记-2", "1002", "银行存款", -1, 80},
          fee(1, "记-3", 10), {1, "记-3", "2241", "其他应付款", -1, 10}},
         {"3"}, {"16"}},
        {"a small line passed over while its voucher goes on",
         {{1, "记-1", "1002", "银行存款", 1000, -1}, {1, "记-1", "6001", "主营业务收入", -1, 100},
          {1, "记-1", "1221", "其他应收款", -1, 900}},
         {"2"}, {"8"}},
        {"a small line that ends its voucher is taken",
         {{1, "记-1", "1002", "银行存款", 1000, -1}, {1, "记-1", "6001", "主营业务收入", -1, 900},
          {1, "记-1", "1221", "其他应收款", -1, 100}},
         {"1"}, {"4"}},
        {"interest at and over the thresholds",
         {{1, "记-1", "6603", "财务费用-利息", 150, -1}, {1, "记-1", "1002", "银行存款", -1, 150},
          {1, "记-2", "6603", "财务费用-利息", 250, -1}, {1, "记-2", "1002", "银行存款", -1, 250},
          {1, "记-3", "6603", "财务费用-利息", 600, -1}, {1, "记-3", "1002", "银行存款", -1, 600}},
         {"6", "17", "17"}, {"19", "19", "52"}},
        {"revenue by the counter-line's 摘要",
         {{1, "记-1", "1002", "银行存款", 10, -1}, {1, "记-1", "6001", "主营业务收入", -1, 10, "收取会费"},
          {1, "记-2", "1002", "银行存款", 10, -1}, {1, "记-2", "6001", "主营业务收入", -1, 10, "培训服务"},
          {1, "记-3", "1002", "银行存款", 10, -1}, {1, "记-3", "6001", "主营业务收入", -1, 10, "货款"}},
         {"1", "1", "1"}, {"2", "3", "4"}},
        {"a transfer between cash accounts gets one item on both legs",
         {{1, "记-1", "1002", "银行存款", 500, -1}, {1, "记-1", "1001", "库存现金", -1, 500}},
         {"6", "6"}, {"19", "19"}},
        {"a stored item is kept and serves as counter-line",
         {{1, "记-1", "1002", "银行存款", 200, -1, "", "15"}, {1, "记-1", "1001", "库存现金", -1, 200}},
         {"s15", "6"}, {"s15", "19"}},
        {"a zero-amount cash line is classified",
         {fee(1, "记-1", 0), {1, "记-1", "1002", "银行存款", -1, 0}},
         {"6"}, {"19"}},
        {"an inflow scan off the end of the data ends the inflow pass",
         {{1, "记-1", "1002", "银行存款", 100, -1}, {1, "记-2", "1001", "库存现金", 50, -1}},
         {"2", "-"}, {"8", "-"}},
        {"a red-ink counter-line: any opposite sign, or exactly minus the amount",
         {{1, "记-1", "1002", "银行存款", -1, 100}, {1, "记-1", "2001", "短期借款", -1, -40}, {1, "记-1", "6602", "管理费用", -1, -100}},
         {"16"}, {"19"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(itemsOf(CashFlowForm::SmallEnterprise, c.in), c.enterprise) << c.what;
        EXPECT_EQ(itemsOf(CashFlowForm::NonProfit, c.in), c.nonProfit) << c.what;
    }
}

// Every preset chart's cash accounts are its money accounts, sub-accounts with them, and no
// other: the village chart's 1011 短期投资 and 1012 应收款 are none, the government chart's 1021
// 其他货币资金 is one. A code that reads as no number stays a cash line under every system, so
// that the statement names a line without a code.
TEST(DbCashFlowItems, EverySystemsCashAccountsAreItsMoneyAccounts) {
    using common::AccountingSystem;
    const QStringList money = {QStringLiteral("库存现金"), QStringLiteral("现金"), QStringLiteral("银行存款"), QStringLiteral("其他货币资金"),
                               QStringLiteral("零余额账户用款额度")};
    for (const AccountingSystem system :
         {AccountingSystem::SmallEnterprise, AccountingSystem::NonProfit, AccountingSystem::Government, AccountingSystem::VillageCollective}) {
        const int code = common::storeCode(system);
        const std::vector<QStringList> chart =
            store::parsePreset(store::chartPreset(code), store::chartRowCount(code), 3, QStringLiteral("chart"));
        QHash<QString, QString> top;
        for (const QStringList& r : chart)
            if (r[1] == QLatin1String("1")) top.insert(r[0], r[2]);
        int cash = 0;
        for (const QStringList& r : chart) {
            const bool expected = money.contains(top.value(r[0].left(4)));
            EXPECT_EQ(isCashCode(system, r[0]), expected) << code << ' ' << r[0].toStdString() << ' ' << r[2].toStdString();
            cash += expected;
        }
        EXPECT_GT(cash, 1) << code;
        for (const char* none : {"", "现金", " "}) EXPECT_TRUE(isCashCode(system, QString::fromUtf8(none))) << code << " '" << none << "'";
    }
    // the same lines, items by the set's own system: 应收款 and 短期投资 lines are cash only by the
    // small-enterprise chart's codes
    const std::vector<L> village = {
        {1, "记-1", "100201", "银行存款-基本户", 500, -1}, {1, "记-1", "101202", "应收款-应收承包款", -1, 500},
        {1, "记-2", "101101", "短期投资-有价证券", 300, -1}, {1, "记-2", "100201", "银行存款-基本户", -1, 300},
    };
    EXPECT_EQ(itemsOf(CashFlowForm::SmallEnterprise, village, AccountingSystem::VillageCollective), (QStringList{"2", "11"}));
    EXPECT_EQ(itemsOf(CashFlowForm::SmallEnterprise, village).size(), 4);
}

// A receivable collected in cash on the non-profit form goes by the income that raised it, as
// the workbook format's identification does: the 摘要 rule only where no such income is found,
// a membership fee by the 摘要 first. The small-enterprise form keeps its table.
TEST(DbCashFlowItems, ACollectedReceivableGoesByTheIncomeThatRaisedIt) {
    auto raised = [](const char* receivable, const char* income) {
        return std::vector<L>{{11, "记-801", "1122", receivable, 6000, -1, "确认补助"}, {11, "记-801", "4501", income, -1, 6000, "确认补助"}};
    };
    auto collected = [](const char* receivable, const char* summary) {
        return std::vector<L>{{12, "记-802", "1002", "银行存款", 6000, -1, summary}, {12, "记-802", "1122", receivable, -1, 6000, summary}};
    };
    auto join = [](std::vector<L> a, const std::vector<L>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<L> in;
        const char* enterprise;
        const char* nonProfit;
    };
    const std::vector<Case> cases = {
        {"a government grant", join(raised("应收账款", "政府补助收入"), collected("应收账款", "收到款项")), "1", "5"},
        {"a service", join(raised("应收账款", "提供服务收入"), collected("应收账款", "收到款项")), "1", "3"},
        {"a donation, through a note", join(raised("应收票据", "捐赠收入"), collected("应收票据", "收到款项")), "1", "1"},
        {"a sale", join(raised("应收账款", "商品销售收入"), collected("应收账款", "收到款项")), "1", "4"},
        {"the latest debit followed by income counts",
         join(join(raised("应收账款", "提供服务收入"), raised("应收账款", "政府补助收入")), collected("应收账款", "收到款项")), "1", "5"},
        {"a membership fee by the 摘要 first", join(raised("应收账款", "政府补助收入"), collected("应收账款", "收取会员费")), "1", "2"},
        {"another receivable's debit: the 摘要 decides", join(raised("应收票据", "政府补助收入"), collected("应收账款", "收到款项")), "1", "4"},
        {"income naming no item: the 摘要 decides", join(raised("应收账款", "其他收入"), collected("应收账款", "培训服务款")), "1", "3"},
        {"nothing raised it: the 摘要 decides", collected("应收账款", "收到款项"), "1", "4"},
        {"raised after the collection does not count", join(collected("应收账款", "收到款项"), raised("应收账款", "政府补助收入")), "1", "4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(itemsOf(CashFlowForm::SmallEnterprise, c.in), QStringList{QString::fromUtf8(c.enterprise)}) << c.what;
        EXPECT_EQ(itemsOf(CashFlowForm::NonProfit, c.in), QStringList{QString::fromUtf8(c.nonProfit)}) << c.what;
    }
}

// The look-back reaches the years before the report year, in the statement's streamed reading
// at every block size as in the held lines: a grant raised in December 2024 and collected in
// February 2025 after more lines than a block holds is a grant; a receivable of the opening
// balance, raised by nothing, goes by its 摘要.
TEST(DbCashFlowItems, AReceivableRaisedInAnEarlierYear) {
    bookstest::Book book(10);
    int no = 0;
    auto put = [&](int year, int month, int voucher, const char* code, const char* name, double debit, double credit, const char* summary) {
        book.c->execute(QStringLiteral("INSERT INTO 凭证表 (日期,凭证号,摘要,科目代码,科目名称,本币借方,本币贷方,年,月,凭证字,凭证号码,凭证行号) "
                                       "VALUES (?,?,?,?,?,?,?,?,?,'记-',?,?)"),
                        {db::Variant(QStringLiteral("%1-%2-05").arg(year).arg(month, 2, 10, QLatin1Char('0'))),
                         db::Variant(QStringLiteral("记-%1").arg(voucher)), db::Variant(QString::fromUtf8(summary)),
                         db::Variant(QString::fromUtf8(code)), db::Variant(QString::fromUtf8(name)), bookstest::money(debit),
                         bookstest::money(credit), db::Variant(year), db::Variant(month), db::Variant(voucher), db::Variant(++no)});
    };
    put(2024, 12, 801, "1122", "应收账款", 6000, 0, "确认补助");
    put(2024, 12, 801, "4501", "政府补助收入", 0, 6000, "确认补助");
    put(2024, 12, 802, "1002", "银行存款", 100, 0, "收款");   // an unrelated line of the year before
    put(2024, 12, 802, "4101", "捐赠收入", 0, 100, "收款");
    for (int v = 1; v <= 40; ++v) {
        put(2025, 1, v, "5301", "管理费用", 10, 0, "报销");
        put(2025, 1, v, "1002", "银行存款", 0, 10, "报销");
    }
    put(2025, 2, 1, "1002", "银行存款", 6000, 0, "收到款项");
    put(2025, 2, 1, "1122", "应收账款", 0, 6000, "收到款项");
    put(2025, 2, 2, "1002", "银行存款", 700, 0, "收到款项");
    put(2025, 2, 2, "1111", "应收票据", 0, 700, "收到款项");

    const std::vector<CashVoucherLine> lines = readCashVoucherLines(book.path, 2025, 2);
    const std::vector<CashItem> items =
        cashFlowItems(CashFlowForm::NonProfit, common::AccountingSystem::NonProfit, lines, readReceivablesBefore(book.path, 2025));
    ASSERT_EQ(items.size(), 84u);
    EXPECT_EQ(items[80].assigned, 5);
    EXPECT_EQ(items[82].assigned, 4);
    for (int block : {16, 203, kCashFlowBlock}) {
        const CashFlowSums sums = readCashFlowSums(CashFlowForm::NonProfit, book.path, 2025, {2, 2, 0}, block);
        ASSERT_FALSE(sums.stopped) << sums.message.toStdString();
        EXPECT_EQ(sums.year[5], Amount::of(6000)) << block;
        EXPECT_EQ(sums.year[4], Amount::of(700)) << block;
        EXPECT_EQ(sums.year[1], Amount()) << block;
        EXPECT_EQ(sums.year[19], Amount::of(-400)) << block;   // the payments, net debit
    }
}

namespace {

CashFlowCells statementOf(CashFlowForm form, const std::vector<L>& in, CashFlowPeriod period,
                          accounting::CashBalances cash = {}) {
    const std::vector<CashVoucherLine> ls = lines(in);
    return computeCashFlowCells(form, ls, cashFlowItems(form, common::AccountingSystem::SmallEnterprise, ls), period, cash);
}

// Rows of the small-enterprise form: the grid row of a 行次.
QString cell(const CashFlowCells& c, int row, int column) { return c.cells.at(std::size_t(row)).at(column); }

} // namespace

TEST(DbCashFlowStatement, SmallEnterpriseMonthAndQuarter) {
    const std::vector<L> in = {
        {1, "记-1", "1002", "银行存款", 1000, -1}, {1, "记-1", "6001", "主营业务收入", -1, 1000},
        {2, "记-1", "6602", "管理费用", 300, -1}, {2, "记-1", "1001", "库存现金", -1, 300},
        {3, "记-1", "2001", "短期借款", 200, -1}, {3, "记-1", "1002", "银行存款", -1, 200},
        {3, "记-2", "1002", "银行存款", 50, -1, "", "30"}, {3, "记-2", "1001", "库存现金", -1, 50, "", "30"},
    };
    accounting::CashBalances cash{Amount::of(5000), Amount::of(5300), Amount::of(5500)};
    const CashFlowCells march = statementOf(CashFlowForm::SmallEnterprise, in, {3, 3, 0}, cash);
    ASSERT_FALSE(march.stopped) << march.message.toStdString();
    EXPECT_EQ(cell(march, 0, 3), QStringLiteral("本月金额"));
    EXPECT_EQ(cell(march, 19, 3), QStringLiteral("200.00"));    // 偿还借款本金, an outflow shown positive
    EXPECT_EQ(cell(march, 2, 3), QString());                     // January's sale only in the year
    EXPECT_EQ(cell(march, 2, 4), QStringLiteral("1,000.00"));
    EXPECT_EQ(cell(march, 7, 4), QStringLiteral("300.00"));
    EXPECT_EQ(cell(march, 8, 3), QStringLiteral("0.00"));
    EXPECT_EQ(cell(march, 8, 4), QStringLiteral("700.00"));
    EXPECT_EQ(cell(march, 15, 3), QStringLiteral("0.00"));
    EXPECT_EQ(cell(march, 22, 3), QStringLiteral("-200.00"));
    EXPECT_EQ(cell(march, 23, 3), QStringLiteral("-200.00"));
    EXPECT_EQ(cell(march, 23, 4), QStringLiteral("500.00"));
    EXPECT_EQ(cell(march, 24, 3), QStringLiteral("5,300.00"));
    EXPECT_EQ(cell(march, 24, 4), QStringLiteral("5,000.00"));
    EXPECT_EQ(cell(march, 25, 3), QStringLiteral("5,500.00"));

    const CashFlowCells q1 = statementOf(CashFlowForm::SmallEnterprise, in, {1, 3, 1}, cash);
    EXPECT_EQ(cell(q1, 0, 3), QStringLiteral("本季金额"));
    EXPECT_EQ(cell(q1, 23, 3), QStringLiteral("500.00"));
    EXPECT_EQ(cell(q1, 2, 3), QStringLiteral("1,000.00"));

    // two runs in a row give the same table
    EXPECT_EQ(statementOf(CashFlowForm::SmallEnterprise, in, {3, 3, 0}, cash).cells, march.cells);

    // a period without cash lines: nets and totals 0.00, item rows empty
    const CashFlowCells april = statementOf(CashFlowForm::SmallEnterprise, in, {4, 4, 0}, cash);
    for (int row : {8, 15, 22, 23}) EXPECT_EQ(cell(april, row, 3), QStringLiteral("0.00")) << row;
    for (int row : {2, 4, 7, 19}) EXPECT_EQ(cell(april, row, 3), QString()) << row;
}

TEST(DbCashFlowStatement, StopsNameTheVoucherLine) {
    struct Case {
        const char* what;
        CashFlowForm form;
        std::vector<L> in;
        const char* message;   // the start of the stop message; empty: no stop
    };
    const std::vector<Case> cases = {
        {"item 30 not cancelling in the period", CashFlowForm::SmallEnterprise,
         {{3, "记-2", "1002", "银行存款", 50, -1, "", "30"}, {3, "记-2", "1001", "库存现金", -1, 50, "", "6"}},
         "你好，发现本期现金流量选项中"},
        {"item 30 cancelling", CashFlowForm::SmallEnterprise,
         {{3, "记-2", "1002", "银行存款", 50, -1, "", "30"}, {3, "记-2", "1001", "库存现金", -1, 50, "", "30"}}, ""},
        {"item 30 of an earlier month", CashFlowForm::SmallEnterprise,
         {{2, "记-2", "1002", "银行存款", 50, -1, "", "30"}, {2, "记-2", "1001", "库存现金", -1, 50, "", "6"}}, ""},
        {"no item and no counter-line", CashFlowForm::SmallEnterprise,
         {{3, "记-12", "1002", "银行存款", 10, 10}},
         "错误提示： 凭证 2025-03-05 记-12 第 1 行，科目为现金流量科目，但现金流量项目未指定，请输入正确的现金流量项目后重新运行本过程。"},
        {"an item out of range", CashFlowForm::SmallEnterprise,
         {{3, "记-1", "1002", "银行存款", 10, -1, "", "19"}}, "错误提示： 凭证 2025-03-05 记-1 第 1 行，  现金流量项目指定有误（指定所属现金流量表项目行次取值在1-18"},
        {"item 0 stored", CashFlowForm::NonProfit,
         {{3, "记-1", "1002", "银行存款", 10, -1, "", "0"}}, "错误提示： 凭证 2025-03-05 记-1 第 1 行，  现金流量项目指定有误（指定所属现金流量表项目行次取值在1-55"},
        {"item 7 belongs to no line", CashFlowForm::SmallEnterprise,
         {{3, "记-1", "1002", "银行存款", 10, -1, "", "7"}},
         "错误提示： 凭证 2025-03-05 记-1 第 1 行的现金流量项目 7 不是现金流量表明细项目的行次"},
        {"non-profit item 6 belongs to no line", CashFlowForm::NonProfit,
         {{3, "记-1", "1002", "银行存款", 10, -1, "", "6"}}, "错误提示： 凭证 2025-03-05 记-1 第 1 行的现金流量项目 6"},
        {"a non-numeric item", CashFlowForm::NonProfit,
         {{3, "记-1", "1002", "银行存款", 10, -1, "", "x"}}, "错误提示： 凭证 2025-03-05 记-1 第 1 行，  现金流量项目指定有误（非数字）"},
        {"a non-profit line without a code stops without a table", CashFlowForm::NonProfit,
         {{3, "记-1", "1002", "银行存款", 10, -1, "", "1"}, {3, "记-1", "", "", -1, 10, "", "1"}},
         "提示：    凭证 2025-03-05 记-1 第 2 行，科目代码 未录入，运行结束。"},
    };
    for (const Case& c : cases) {
        const CashFlowCells r = statementOf(c.form, c.in, {3, 3, 0});
        const QString expected = QString::fromUtf8(c.message);
        EXPECT_EQ(r.stopped, !expected.isEmpty()) << c.what;
        if (!expected.isEmpty()) {
            EXPECT_TRUE(r.message.startsWith(expected)) << c.what << ": " << r.message.toStdString();
        }
        if (r.stopped) {
            EXPECT_TRUE(r.cells.empty()) << c.what;
        }
    }
}

TEST(DbCashFlowStatement, NonProfitSubtotalsAndTotal) {
    const std::vector<L> in = {
        {3, "记-1", "1002", "银行存款", 800, -1}, {3, "记-1", "4101", "会费收入", -1, 800},
        {3, "记-2", "5301", "管理费用-工资", 300, -1}, {3, "记-2", "1002", "银行存款", -1, 300},
        {3, "记-3", "1002", "银行存款", 20, -1, "", "15"}, {3, "记-3", "5301", "管理费用-工资", -1, 20},
    };
    const CashFlowCells r = statementOf(CashFlowForm::NonProfit, in, {3, 3, 0});
    ASSERT_FALSE(r.stopped) << r.message.toStdString();
    ASSERT_EQ(r.cells.size(), 37u);
    EXPECT_EQ(cell(r, 3, 3), QStringLiteral("800.00"));     // 收取会费
    EXPECT_EQ(cell(r, 8, 3), QStringLiteral("800.00"));
    EXPECT_EQ(cell(r, 10, 3), QStringLiteral("280.00"));    // payments less the refund
    EXPECT_EQ(cell(r, 13, 3), QStringLiteral("280.00"));
    EXPECT_EQ(cell(r, 14, 3), QStringLiteral("520.00"));
    EXPECT_EQ(cell(r, 25, 3), QStringLiteral("0.00"));
    EXPECT_EQ(cell(r, 35, 3), QString());
    EXPECT_EQ(cell(r, 35, 2), QStringLiteral("60"));
    EXPECT_EQ(cell(r, 36, 3), QStringLiteral("520.00"));
    EXPECT_EQ(cell(r, 36, 4), QStringLiteral("520.00"));
}

namespace {

QString bin(const QString& file) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(file); }

void run(const QString& tool, const QStringList& args) {
    QString out;
    ASSERT_EQ(zt::test::runTool(tool, args, &out), 0) << tool.toStdString() << ' ' << args.join(' ').toStdString() << '\n' << out.toStdString();
}

std::vector<QStringList> readTsv(const QString& path) {
    QFile f(path);
    std::vector<QStringList> out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) out.push_back(QString::fromUtf8(line).split(QLatin1Char('\t')));
    return out;
}

double money(const QString& s) { return s.isEmpty() ? 0 : QString(s).remove(QLatin1Char(',')).toDouble(); }

// The workbook statement's amount of a 行次: column C the year to date, D the period.
double workbookAmount(sheet::Worksheet& ws, int line, int column) {
    for (int r = 5; r <= 45; ++r) {
        const sheet::CellValue v = ws.Cells(r, 2).Value();
        if (v.isNumber() && int(v.asNumber()) == line) {
            const sheet::CellValue a = ws.Cells(r, column).Value();
            return a.isNumber() ? std::round(a.asNumber() * 100) / 100 : 0;
        }
    }
    return 0;
}

// Every 行次 of dbtool's small-enterprise grid against booktool's statement in `xlsx`, the period
// and the year, to the cent.
void expectLinesAsWorkbook(const std::vector<QStringList>& t, const QString& xlsx, const std::string& label) {
    sheet::Application xl;
    sheet::Workbook* wb = xl.Open(xlsx);
    ASSERT_TRUE(wb) << label;
    wb->Calculate();
    sheet::Worksheet* ws = wb->Sheets(QStringLiteral("现金流量表"));
    ASSERT_TRUE(ws) << label;
    for (std::size_t r = 1; r < t.size(); ++r) {
        if (t[r][2].isEmpty()) continue;
        const int line = t[r][2].toInt();
        EXPECT_NEAR(money(t[r][3]), workbookAmount(*ws, line, 4), 0.001) << label << " 行次 " << line;
        EXPECT_NEAR(money(t[r][4]), workbookAmount(*ws, line, 3), 0.001) << label << " 行次 " << line;
    }
}

} // namespace

TEST(DbCashFlowIdentity, SampleAccountSet) {
    zt::test::ScratchDir dir;
    qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
    const QString mdb = dir.file(QStringLiteral("示例账套.mdb")), xlsx = dir.file(QStringLiteral("示例账套.xlsx"));
    ASSERT_TRUE(QFile::copy(bin(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    ASSERT_TRUE(QFile::copy(bin(QStringLiteral("templates/示例账套.xlsx")), xlsx));
    for (const QString& p : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Q1")}) {
        const QString out = dir.file(QStringLiteral("cf%1.tsv").arg(p));
        run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb, QStringLiteral("2025"), p, QStringLiteral("cf-se"), out});
        const std::vector<QStringList> t = readTsv(out);
        ASSERT_EQ(t.size(), 26u) << p.toStdString();
        for (int c : {3, 4})
            EXPECT_NEAR(money(t[23][c]), money(t[25][c]) - money(t[24][c]), 0.001) << p.toStdString() << " column " << c;
        EXPECT_NE(money(t[23][4]), 0) << p.toStdString();
        if (p.startsWith(QLatin1Char('Q'))) continue;
        // the workbook format's statement of the same books, by 行次
        const QString w = dir.file(QStringLiteral("w%1.xlsx").arg(p));
        run(QStringLiteral("booktool"), {QStringLiteral("statement"), xlsx, QStringLiteral("2025"), p, QStringLiteral("cf"), w});
        expectLinesAsWorkbook(t, w, p.toStdString());
    }
}

namespace {

// dbtool's small-enterprise statement against booktool's on books generated with the same
// arguments: every line to the cent, period and year. The items come from the counter-lines'
// account names, so both books must carry the same names (the full ones, as entry writes them).
void expectSameAsWorkbook(const QString& tsv, const QString& xlsx, const std::string& label) {
    const std::vector<QStringList> t = readTsv(tsv);
    ASSERT_EQ(t.size(), 26u) << label;
    expectLinesAsWorkbook(t, xlsx, label);
    EXPECT_NE(money(t[2][4]), 0) << label;   // 行次 1 has cash in the year
    EXPECT_NE(money(t[23][4]), 0) << label;
    for (int c : {3, 4}) EXPECT_NEAR(money(t[23][c]), money(t[25][c]) - money(t[24][c]), 0.001) << label;
}

} // namespace

TEST(DbCashFlowIdentity, GeneratedSmallEnterpriseBooks) {
    zt::test::ScratchDir dir;
    qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
    for (const QString& items : {QString(), QStringLiteral("--cash-items")}) {
        const QString xlsx = dir.file(QStringLiteral("g0%1.xlsx").arg(items)), mdb = dir.file(QStringLiteral("g1%1.mdb").arg(items));
        QStringList size{QStringLiteral("150"), QStringLiteral("3000"), QStringLiteral("--years"), QStringLiteral("2"), QStringLiteral("--system")};
        const QStringList extra = items.isEmpty() ? QStringList() : QStringList{items};
        run(QStringLiteral("booktool"), QStringList{QStringLiteral("generate"), xlsx} + size + QStringList{QStringLiteral("0")} + extra);
        run(QStringLiteral("dbtool"), QStringList{QStringLiteral("generate"), mdb} + size + QStringList{QStringLiteral("1")} + extra);
        for (const QString& p : {QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("Q2"), QStringLiteral("Q4")}) {
            const QString w = dir.file(QStringLiteral("w%1%2.xlsx").arg(items, p)), d = dir.file(QStringLiteral("d%1%2.tsv").arg(items, p));
            run(QStringLiteral("booktool"), {QStringLiteral("statement"), xlsx, QStringLiteral("2025"), p, QStringLiteral("cf"), w});
            run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb, QStringLiteral("2025"), p, QStringLiteral("cf-se"), d});
            expectSameAsWorkbook(d, w, (items + QLatin1Char(' ') + p).toStdString());
        }
    }
}

TEST(DbCashFlowIdentity, SampleJanuaryItems) {
    zt::test::ScratchDir dir;
    qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
    const QString mdb = dir.file(QStringLiteral("示例账套.mdb"));
    ASSERT_TRUE(QFile::copy(bin(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    QString out;
    ASSERT_EQ(zt::test::runTool(QStringLiteral("dbtool"),
                                {QStringLiteral("cashflow-items"), mdb, QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("cf-se")}, &out),
              0);
    // voucher → items of its cash lines in order
    std::map<QString, QStringList> items;
    int none = 0;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 7) continue;
        items[f[1]] << f[5];
        if (f[6] == QLatin1String("none")) ++none;
    }
    EXPECT_EQ(none, 0);
    EXPECT_EQ(items[QStringLiteral("记-1")], (QStringList{QStringLiteral("6"), QStringLiteral("6")}));   // cash to bank
    EXPECT_EQ(items[QStringLiteral("记-2")], QStringList{QStringLiteral("4")});
    EXPECT_EQ(items[QStringLiteral("记-4")], QStringList{QStringLiteral("5")});
    EXPECT_EQ(items[QStringLiteral("记-7")], QStringList{QStringLiteral("1")});
    EXPECT_EQ(items[QStringLiteral("记-8")], QStringList{QStringLiteral("3")});
}

// 会民非03表 against the workbook's on the same books: the books generated by both tools with the
// same arguments and the workbook's book converted by booktool, over two years, so that receivables
// raised in the year before are collected in January. The receipts of lines 1-5 (a receivable
// collected goes by the income that raised it in both formats) and the total (行次 61) compare;
// the other lines follow each format's own tables.
TEST(DbCashFlowIdentity, GeneratedNonProfitBooks) {
    zt::test::ScratchDir dir;
    qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
    const QString xlsx = dir.file(QStringLiteral("n0.xlsx")), mdb = dir.file(QStringLiteral("n1.mdb")), converted = dir.file(QStringLiteral("n2.mdb"));
    const QStringList size{QStringLiteral("150"), QStringLiteral("3000"), QStringLiteral("--years"), QStringLiteral("2"),
                           QStringLiteral("--system"), QStringLiteral("10")};
    run(QStringLiteral("booktool"), QStringList{QStringLiteral("generate"), xlsx} + size);
    run(QStringLiteral("dbtool"), QStringList{QStringLiteral("generate"), mdb} + size);
    run(QStringLiteral("booktool"), {QStringLiteral("to-database"), xlsx, converted});
    for (const QString& p : {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("12"), QStringLiteral("Q1"), QStringLiteral("Q4")}) {
        const QString w = dir.file(QStringLiteral("w%1.xlsx").arg(p));
        run(QStringLiteral("booktool"), {QStringLiteral("statement"), xlsx, QStringLiteral("2025"), p, QStringLiteral("cf-np"), w});
        sheet::Application xl;
        sheet::Workbook* wb = xl.Open(w);
        ASSERT_TRUE(wb);
        wb->Calculate();
        sheet::Worksheet* ws = wb->Sheets(QStringLiteral("现金流量表"));
        ASSERT_TRUE(ws);
        for (const QString& book : {mdb, converted}) {
            const std::string label = (QFileInfo(book).fileName() + QLatin1Char(' ') + p).toStdString();
            const QString d = dir.file(QStringLiteral("d%1-%2.tsv").arg(QFileInfo(book).baseName(), p));
            run(QStringLiteral("dbtool"), {QStringLiteral("statement"), book, QStringLiteral("2025"), p, QStringLiteral("cf-np"), d});
            const std::vector<QStringList> t = readTsv(d);
            ASSERT_EQ(t.size(), 37u) << label;
            // grid rows 2-6 hold 行次 1-5, row 36 行次 61
            for (int r : {2, 3, 4, 5, 6, 36}) {
                const int line = t[std::size_t(r)][2].toInt();
                EXPECT_NEAR(money(t[std::size_t(r)][3]), workbookAmount(*ws, line, 4), 0.001) << label << " 行次 " << line;
                EXPECT_NEAR(money(t[std::size_t(r)][4]), workbookAmount(*ws, line, 3), 0.001) << label << " 行次 " << line;
                EXPECT_NE(money(t[std::size_t(r)][4]), 0) << label << " 行次 " << line;
            }
            EXPECT_TRUE(t[35][3].isEmpty() && t[35][4].isEmpty());
        }
    }
}

// A village set's cash is its 1001 现金 and 1002 银行存款 alone: its 1011 短期投资 and 1012 应收款
// (cash accounts of the small-enterprise chart by their codes) are not, so the net increase of
// 会小企03表 is the change of 1001 + 1002, as the opening and closing cash are, and the lines of
// the other two get no item. The workbook copied by dbtool to-workbook gives every line alike.
TEST(DbCashFlowIdentity, VillageSetCashIsItsCashAndBankAlone) {
    zt::test::ScratchDir dir;
    qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
    const QString mdb = bookstest::newSetCopy(dir, 30), xlsm = dir.file(QStringLiteral("村.xlsm"));
    {
        db::Connection c(mdb, store::accountSetRequirements());
        c.execute(QStringLiteral("DELETE FROM 凭证表"));
        for (const auto& [code, dr, cr] : {std::tuple{"1001", 5000, 0}, std::tuple{"1002", 100000, 0}, std::tuple{"100201", 100000, 0},
                                            std::tuple{"3001", 0, 105000}})
            c.execute(QStringLiteral("UPDATE 科目设置表 SET 年初余额本币借方=?, 年初余额本币贷方=? WHERE 科目编码=?"),
                      {bookstest::money(dr), bookstest::money(cr), db::Variant(QString::fromUtf8(code))});
        struct Line { int month, voucher; const char *code, *name; double dr, cr; };
        const Line year[] = {
            {1, 1, "100201", "银行存款-基本户", 50000, 0},    {1, 1, "50110101", "发包及上交收入-承包金-土地承包金", 0, 50000},
            {1, 2, "101202", "应收款-应收承包款", 8000, 0},  {1, 2, "500101", "经营收入-销售收入", 0, 8000},
            {2, 1, "101101", "短期投资-有价证券", 20000, 0}, {2, 1, "100201", "银行存款-基本户", 0, 20000},
            {3, 1, "100201", "银行存款-基本户", 8000, 0},    {3, 1, "101202", "应收款-应收承包款", 0, 8000},
            {4, 1, "100201", "银行存款-基本户", 21000, 0},   {4, 1, "101101", "短期投资-有价证券", 0, 20000},
            {4, 1, "506103", "投资收益-其他投资收益", 0, 1000},
            {5, 1, "101203", "应收款-暂付款", 3000, 0},      {5, 1, "1001", "现金", 0, 3000},
            {6, 1, "504104", "管理费用-办公费", 2000, 0},    {6, 1, "1001", "现金", 0, 2000},
        };
        int no = 0;
        for (const Line& l : year)
            c.execute(QStringLiteral("INSERT INTO 凭证表 (日期,凭证号,摘要,科目代码,科目名称,本币借方,本币贷方,年,月,凭证字,凭证号码,凭证行号) "
                                     "VALUES (?,?,'摘要',?,?,?,?,2025,?,'记-',?,?)"),
                      {db::Variant(QStringLiteral("2025-%1-05").arg(l.month, 2, 10, QLatin1Char('0'))),
                       db::Variant(QStringLiteral("记-%1").arg(l.voucher)), db::Variant(QString::fromUtf8(l.code)),
                       db::Variant(QString::fromUtf8(l.name)), bookstest::money(l.dr), bookstest::money(l.cr), db::Variant(l.month),
                       db::Variant(l.voucher), db::Variant(++no)});
    }
    // only the cash and bank lines are cash lines, each with its item
    QString listed;
    ASSERT_EQ(zt::test::runTool(QStringLiteral("dbtool"),
                                {QStringLiteral("cashflow-items"), mdb, QStringLiteral("2025"), QStringLiteral("6"), QStringLiteral("cf-se")}, &listed),
              0)
        << listed.toStdString();
    QStringList items;
    for (const QString& line : listed.split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 7) items << f[3] + QLatin1Char(':') + f[5];
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("100201:2"), QStringLiteral("100201:11"), QStringLiteral("100201:2"),
                                  QStringLiteral("100201:8"), QStringLiteral("1001:6"), QStringLiteral("1001:6")}));

    run(QStringLiteral("dbtool"), {QStringLiteral("to-workbook"), mdb, xlsm});
    struct Case {
        const char* period;
        const char* net;       // 行次 20 of the period; the year's is 54,000.00 (1001 −5,000, 1002 +59,000)
        const char* opening;   // 行次 21 of the period; the year's is 105,000.00
    };
    for (const Case& k : {Case{"6", "-2,000.00", "161,000.00"}, Case{"Q2", "16,000.00", "143,000.00"}}) {
        const QString p = QString::fromUtf8(k.period);
        SCOPED_TRACE(k.period);
        const QString d = dir.file(QStringLiteral("d%1.tsv").arg(p)), w = dir.file(QStringLiteral("w%1.xlsx").arg(p));
        run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb, QStringLiteral("2025"), p, QStringLiteral("cf-se"), d});
        const std::vector<QStringList> t = readTsv(d);
        ASSERT_EQ(t.size(), 26u);
        EXPECT_EQ(t[23][3], QString::fromUtf8(k.net));
        EXPECT_EQ(t[23][4], QStringLiteral("54,000.00"));
        EXPECT_EQ(t[24][3], QString::fromUtf8(k.opening));
        EXPECT_EQ(t[24][4], QStringLiteral("105,000.00"));
        for (int c : {3, 4}) EXPECT_EQ(t[25][c], QStringLiteral("159,000.00"));
        // the year: 行次 2 the contract money and the receivable collected, 8 and 11 the
        // investment sold and bought, 6 the cash paid; 行次 1 nothing
        for (const auto& [row, year] : {std::pair{2, ""}, std::pair{3, "58,000.00"}, std::pair{7, "5,000.00"},
                                        std::pair{10, "21,000.00"}, std::pair{13, "20,000.00"}})
            EXPECT_EQ(t[std::size_t(row)][4], QString::fromUtf8(year)) << "行次 " << t[std::size_t(row)][2].toStdString();

        run(QStringLiteral("booktool"), {QStringLiteral("statement"), xlsm, QStringLiteral("2025"), p, QStringLiteral("cf"), w});
        expectLinesAsWorkbook(t, w, k.period);
    }
}

// The statement on a request: the balance runs take the request's year and options and the
// file's own settings, and what they and the statement say comes back in order with nothing
// shown and nothing written to the program state; an unreadable file is one stop.
TEST(DbCashFlowRequest, RunsOnTheRequestAndReturnsItsMessages) {
    zt::test::ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("示例账套.mdb"));
    ASSERT_TRUE(QFile::copy(bin(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    app::state().params.g_mdbPath = QStringLiteral("elsewhere.mdb");
    app::state().params.g_codeStructure = QStringLiteral("untouched");
    CashFlowRequest rq;
    rq.mdbPath = mdb;
    rq.year = 2025;
    rq.period = {1, 3, 1};
    rq.checks = false;
    const CashFlowResult q1 = computeCashFlow(CashFlowForm::SmallEnterprise, rq);
    ASSERT_TRUE(q1.cells) << (q1.messages.empty() ? std::string() : q1.messages.back().text.toStdString());
    EXPECT_EQ((*q1.cells)[0][3], QStringLiteral("本季金额"));
    EXPECT_TRUE(q1.balancesRun);
    ASSERT_TRUE(q1.settings);
    EXPECT_FALSE(q1.settings->codeStructure.isEmpty());
    EXPECT_FALSE(q1.balanceDataFailed);
    EXPECT_EQ(app::state().params.g_codeStructure, QStringLiteral("untouched"));

    // a year without vouchers: the notice first, the run goes on
    rq.year = 2030;
    rq.period = {1, 1, 0};
    const CashFlowResult empty = computeCashFlow(CashFlowForm::NonProfit, rq);
    ASSERT_FALSE(empty.messages.empty());
    EXPECT_TRUE(empty.messages.front().text.startsWith(QStringLiteral("提示，当前账套尚未录入凭证")));
    EXPECT_TRUE(empty.cells);
    EXPECT_FALSE(empty.balancesRun);   // the non-profit form shows no cash balances

    rq.mdbPath = dir.file(QStringLiteral("none.mdb"));
    const CashFlowResult none = computeCashFlow(CashFlowForm::SmallEnterprise, rq);
    EXPECT_FALSE(none.cells);
    EXPECT_EQ(none.messages.size(), 1u);
    EXPECT_FALSE(none.balancesRun);
    app::resetState();
}
