// The closing line list from balance reports built here: groups per level-1 account with
// their header on the result account, the write order that puts a credit header after its
// lines, the result accounts of each accounting system, and the refusals.

#include "support/balancereport.h"
#include "workbook/vouchers/closing.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using balances::BalanceRow;
using vouchers::NewLine;
using vouchers::closing::LineList;
using vouchers::closing::LineListInput;

const QString kPL = QStringLiteral("损益类");
const QString kRestricted = QStringLiteral("损益类（限定性）");

// A row with its closing balance on its direction's side.
BalanceRow row(const char* key, const char* name, const QString& category, const char* direction, double balance) {
    const QString d = QString::fromUtf8(direction);
    std::array<double, 8> amounts{};
    (d == QStringLiteral("借") ? amounts[6] : amounts[7]) = balance;
    return zt::test::rep::row({QString::fromUtf8(key), QString::fromUtf8(name), 1, d, amounts, 0, category});
}

// The closing's input: the balance report of the month and what the command adds to it.
struct Input {
    balances::BalanceReport report;
    int systemCode = 0;
    int month = 1;
    bool items = false;
    LineList build() const {
        LineListInput in;
        in.report = &report;
        in.systemCode = systemCode;
        in.month = month;
        in.items = items;
        return vouchers::closing::buildLineList(in);
    }
};

// A line as "summary|code|item|debit|credit" with amounts in cents, for readable comparisons.
QString show(const NewLine& l) {
    auto cents = [](const std::optional<common::Amount>& v) { return v ? QString::number(v->cents()) : QString(); };
    return QStringList{l.summary, l.code, l.item, cents(l.debit), cents(l.credit)}.join(QLatin1Char('|'));
}

QStringList shown(const LineList& list) {
    QStringList out;
    for (const NewLine& l : list.lines) out << show(l);
    return out;
}

Input smallEnterprise(int month = 3) {
    Input in;
    in.systemCode = 0;
    in.month = month;
    in.report.result.profitCode = QStringLiteral("3103");
    in.report.rows = {
        row(" 1001", "库存现金", QStringLiteral("资产类"), "借", 500),
        row(" 5001", "主营业务收入", kPL, "贷", 1000),        // level 1 without sub-accounts
        row(" 5401", "主营业务成本", kPL, "借", 600),
        row(" 5602", "管理费用", kPL, "借", 300),
        row(" 560201", "差旅费", kPL, "借", 200),
        row(" 560202", "办公费", kPL, "借", 100),
        row(" 560203", "招待费", kPL, "借", 0),               // no balance: no line
        row(" 5603", "财务费用", kPL, "借", 0),
        row(" 560301", "利息", kPL, "借", 0),                 // children without balances: no group
    };
    return in;
}

TEST(ClosingLines, GroupsInWriteOrder) {
    const LineList list = smallEnterprise().build();
    EXPECT_TRUE(list.refusal.isEmpty()) << list.refusal.toStdString();
    EXPECT_TRUE(list.warnings.isEmpty());
    const QStringList expected = {
        // an income group: its line first, the credit header after it
        QStringLiteral("3月份损益结转|5001||100000|"),
        QStringLiteral("结转3月份主营业务收入|3103|||100000"),
        // expense groups: the debit header first
        QStringLiteral("结转3月份主营业务成本|3103||60000|"),
        QStringLiteral("3月份损益结转|5401|||60000"),
        QStringLiteral("结转3月份管理费用|3103||30000|"),
        QStringLiteral("3月份损益结转|560201|||20000"),
        QStringLiteral("3月份损益结转|560202|||10000"),
    };
    EXPECT_EQ(shown(list), expected);
}

TEST(ClosingLines, NegativeBalancesAndDecember) {
    Input in = smallEnterprise(12);
    in.report.rows = {row(" 5001", "主营业务收入", kPL, "贷", -50),   // an income account on the debit side
               row(" 5051", "其他业务收入", kPL, "贷", 80)};
    const LineList list = in.build();
    const QStringList expected = {
        QStringLiteral("结转12月份主营业务收入|3103||5000|"),   // the net amount on the header
        QStringLiteral("12月份损益结转|5001||-5000|"),
        QStringLiteral("12月份损益结转|5051||8000|"),
        QStringLiteral("结转12月份其他业务收入|3103|||8000"),
    };
    EXPECT_EQ(shown(list), expected);
}

TEST(ClosingLines, ResultAccountsBySystem) {
    struct Case {
        int system;
        QString category;
        const char* direction;
        const char* profit;
        const char* surplus;
        QStringList expected;
    } const cases[] = {
        {0, kPL, "贷", "3103", "", {"3月份损益结转|4001||1000|", "结转3月份收入|3103|||1000"}},
        {10, kPL, "贷", "3101", "", {"3月份损益结转|4001||1000|", "结转3月份收入|3101|||1000"}},
        {20, QStringLiteral("收入类"), "贷", "", "3301", {"3月份收入结转|4001||1000|", "结转3月份收入|3301|||1000"}},
        {20, QStringLiteral("费用类"), "借", "", "3301", {"结转3月份收入|3301||1000|", "3月份费用结转|4001|||1000"}},
        {30, kPL, "贷", "321", "", {"3月份损益结转|4001||1000|", "结转3月份收入|321|||1000"}},
    };
    for (const Case& c : cases) {
        Input in;
        in.systemCode = c.system;
        in.month = 3;
        in.report.result.profitCode = QString::fromUtf8(c.profit);
        in.report.result.surplusCode = QString::fromUtf8(c.surplus);
        in.report.result.restrictedCode = QStringLiteral("3102");
        in.report.rows = {row(" 4001", "收入", c.category, c.direction, 10)};
        const LineList list = in.build();
        EXPECT_TRUE(list.refusal.isEmpty()) << c.system << list.refusal.toStdString();
        EXPECT_EQ(shown(list), c.expected) << c.system;
    }
}

TEST(ClosingLines, RestrictedPassOfNonProfit) {
    Input in;
    in.systemCode = 10;
    in.month = 6;
    in.report.result.profitCode = QStringLiteral("3101");
    in.report.result.restrictedCode = QStringLiteral("3102");
    in.report.rows = {row(" 4101", "捐赠收入", kPL, "贷", 0),
               row(" 410101", "非限定性收入", kPL, "贷", 70),
               row(" 410102", "限定性收入", kRestricted, "贷", 30),
               row(" 5101", "业务活动成本", kPL, "借", 40)};
    LineList list = in.build();
    const QStringList expected = {
        QStringLiteral("6月份损益结转|410101||7000|"),
        QStringLiteral("结转6月份捐赠收入|3101|||7000"),
        QStringLiteral("结转6月份业务活动成本|3101||4000|"),
        QStringLiteral("6月份损益结转|5101|||4000"),
        QStringLiteral("6月份损益结转（限定性）|410102||3000|"),
        QStringLiteral("结转6月份捐赠收入（限定性）|3102|||3000"),
    };
    EXPECT_EQ(shown(list), expected);
    EXPECT_TRUE(list.restrictedLines);

    // Without 限定性净资产 the restricted lines would close into a header without a code: refused
    // with the Part's message. Without restricted lines the message is a warning only.
    in.report.result.restrictedCode.clear();
    list = in.build();
    EXPECT_TRUE(list.lines.empty());
    EXPECT_TRUE(list.refusal.contains(QStringLiteral("限定性净资产"))) << list.refusal.toStdString();
    in.report.rows.erase(in.report.rows.begin() + 2);
    list = in.build();
    EXPECT_TRUE(list.refusal.isEmpty());
    ASSERT_EQ(list.warnings.size(), 1);
    EXPECT_TRUE(list.warnings[0].contains(QStringLiteral("建议保留或增加此科目")));
    EXPECT_EQ(list.lines.size(), 4u);
}

TEST(ClosingLines, Refusals) {
    struct Case {
        int system;
        bool profit, surplus;
        bool rows;
        const char* contains;
    } const cases[] = {
        {0, false, true, true, "本年利润 科目"},
        {10, false, true, true, "非限定性净资产 科目"},
        {20, true, false, true, "本期盈余 科目"},
        {30, false, true, true, "本年收益 科目"},
        {0, true, true, false, "未找到需要结转的损益科目余额"},
        {40, true, true, true, "“40”"},                       // an unknown system names C53's value
        {0, true, false, true, "本期盈余 科目"},                // 收入类 in a chart without 本期盈余
    };
    for (const Case& c : cases) {
        Input in;
        in.systemCode = c.system;
        in.month = 1;
        if (c.profit) in.report.result.profitCode = QStringLiteral("3103");
        if (c.surplus) in.report.result.surplusCode = QStringLiteral("3301");
        in.report.result.restrictedCode = QStringLiteral("3102");
        // a 收入类 account where the chart has no 本期盈余 (system 20, and the last case)
        const bool income = c.system == 20 || (c.system == 0 && !c.surplus);
        if (c.rows) in.report.rows = {row(" 4001", "收入", income ? QStringLiteral("收入类") : kPL, "贷", 10)};
        const LineList list = in.build();
        EXPECT_TRUE(list.lines.empty()) << c.system << ' ' << c.contains;
        EXPECT_TRUE(list.refusal.contains(QString::fromUtf8(c.contains))) << list.refusal.toStdString();
    }
}

TEST(ClosingLines, ItemRows) {
    Input in = smallEnterprise();
    in.items = true;
    in.report.rows = {row(" 5602", "管理费用", kPL, "借", 300),
               row(" 560202", "办公费", kPL, "借", 300),          // has item rows: no leaf
               row(" 560202 3002", "财务部", kPL, "借", 120),
               row(" 560202 3003", "销售部", kPL, "借", 0),       // no balance
               row(" 560202 xxxx", "辅助核算未分类", kPL, "借", 180)};
    const LineList list = in.build();
    const QStringList expected = {
        QStringLiteral("结转3月份管理费用|3103||30000|"),
        QStringLiteral("3月份损益结转|560202|3002||12000"),
        QStringLiteral("3月份损益结转|560202|||18000"),
    };
    EXPECT_EQ(shown(list), expected);
}

// Item rows are the leaves of their account whatever the lengths of the item codes: a short
// code before a longer one, a level-1 account with items, the unassigned row last.
TEST(ClosingLines, ItemRowsOfAnyCodeLength) {
    Input in = smallEnterprise(5);
    in.items = true;
    in.report.rows = {row(" 5001", "主营业务收入", kPL, "贷", 350),
               row(" 5001 1122", "丙公司", kPL, "贷", 100),
               row(" 5001 1150002", "卷烟厂", kPL, "贷", 200),
               row(" 5001 1150003", "物流公司", kPL, "贷", 0),
               row(" 5001 21", "乙", kPL, "贷", 30),
               row(" 5001 xxxx", "辅助核算未分类", kPL, "贷", 20)};
    const LineList list = in.build();
    const QStringList expected = {
        QStringLiteral("5月份损益结转|5001|1122|10000|"),
        QStringLiteral("5月份损益结转|5001|1150002|20000|"),
        QStringLiteral("5月份损益结转|5001|21|3000|"),
        QStringLiteral("5月份损益结转|5001||2000|"),
        QStringLiteral("结转5月份主营业务收入|3103|||35000"),
    };
    EXPECT_EQ(shown(list), expected);
}

} // namespace
