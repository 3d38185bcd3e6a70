// The closing lines of a database account set from balance reports built here: the groups of
// pass 1 and, for non-profit sets, pass 2 (a group on every level-1 row), item rows, the voucher
// order, the stops and the warning.

#include "database/vouchers/closing.h"
#include "support/balancereport.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using balances::BalanceRow;
using dbvouchers::ClosingBuild;
using dbvouchers::ClosingLine;

// The category text decides which rows are closed and in which pass; the restricted category is a
// separate string, not a flag on the first.
const QString kPL = QStringLiteral("损益类");
const QString kRestricted = QStringLiteral("损益类（限定性）");

// Builds one report row with its balance in slot 6 for a debit direction and slot 7 otherwise.
// Keys start with a space, and a second space separates the account code from an item code, as in
// " 560201 1001". A negative balance stays on its stated side.
BalanceRow row(const char* key, const char* name, const QString& category, const char* direction, double balance) {
    const QString d = QString::fromUtf8(direction);
    std::array<double, 8> amounts{};
    (d == QStringLiteral("借") ? amounts[6] : amounts[7]) = balance;
    return zt::test::rep::row({QString::fromUtf8(key), QString::fromUtf8(name), 1, d, amounts, 0, category});
}

// Owns its report by value, so a copy can be altered without touching the input it came from.
// build() passes a pointer to that member, and dates the lines on the last day of the month in
// 2025.
struct Input {
    balances::BalanceReport report;
    int system = 1;
    int month = 3;
    ClosingBuild build() const {
        dbvouchers::ClosingInput in;
        in.report = &report;
        in.system = system;
        in.month = month;
        in.date = vb::LastDayOfMonth(2025, month);
        return dbvouchers::BuildClosingLines(in);
    }
};

// "summary|code|item|debit|credit", amounts in cents.
QStringList shown(const std::vector<ClosingLine>& lines) {
    // An absent amount prints as an empty field and a zero amount as "0". The difference matters,
    // because a group that nets to zero still has a line with an amount on one side.
    auto cents = [](const std::optional<common::Amount>& a) { return a ? QString::number(a->cents()) : QString(); };
    QStringList out;
    for (const ClosingLine& l : lines) out << QStringList{l.summary, l.code, l.item, cents(l.debit), cents(l.credit)}.join('|');
    return out;
}

// Each row here stands for one case of the first pass, and the asset row with a balance of 500
// must yield no line. Rows with sub-accounts or items carry a zero balance of their own, so the
// amounts come from the leaves.
Input smallEnterprise() {
    Input in;
    in.report.result.profitCode = QStringLiteral("3103");
    in.report.rows = {
        row(" 1001", "库存现金", QStringLiteral("资产类"), "借", 500),
        row(" 5001", "主营业务收入", kPL, "贷", 0),
        row(" 500101", "产品", kPL, "贷", 60),
        row(" 500102", "劳务", kPL, "贷", 40),
        row(" 5051", "其他业务收入", kPL, "贷", 700),          // level 1 without sub-accounts
        row(" 5602", "管理费用", kPL, "借", 0),
        row(" 560201", "差旅费", kPL, "借", 0),                // carries items: closed per item
        row(" 560201 1001", "一部", kPL, "借", 200),
        row(" 560201 1001002", "一部二组", kPL, "借", 50),    // a longer item code after: still a leaf
        row(" 560201 xxxx", "辅助核算未分类", kPL, "借", 30),
        row(" 560202", "办公费", kPL, "借", -20),              // on its opposite side
        row(" 5603", "财务费用", kPL, "借", 0),
        row(" 560301", "利息", kPL, "借", 0),                  // nothing to close: no group
        row(" 5711", "营业外支出", kPL, "借", 0),
        row(" 571101", "罚款", kPL, "借", 90),
        row(" 571102", "捐赠", kPL, "贷", 90),                // cancels out: credit 0 on the group
    };
    return in;
}

// The group line comes first and takes the net of its leaves: 60 + 40 gives 10000 cents credited
// to 3103, and 200 + 50 + 30 - 20 gives 26000 debited. An item row puts its item code in the item
// field, except xxxx, which leaves it empty. The -20 of 560202 remains a negative credit instead
// of turning into a debit. For 5711, 90 - 90 leaves a credit of 0, and both leaves are still
// closed.
TEST(DbClosingLines, GroupsItemsAndVoucherOrder) {
    const Input in = smallEnterprise();
    const ClosingBuild b = in.build();
    ASSERT_TRUE(b.stop.isEmpty()) << b.stop.toStdString();
    EXPECT_TRUE(b.warning.isEmpty());
    EXPECT_EQ(shown(b.lines), (QStringList{
        "结转3月份主营业务收入|3103|||10000",
        "3月份损益结转|500101||6000|",
        "3月份损益结转|500102||4000|",
        "结转3月份其他业务收入|3103|||70000",
        "3月份损益结转|5051||70000|",
        "结转3月份管理费用|3103||26000|",
        "3月份损益结转|560201|1001||20000",
        "3月份损益结转|560201|1001002||5000",
        "3月份损益结转|560201|||3000",
        "3月份损益结转|560202|||-2000",
        "结转3月份营业外支出|3103|||0",
        "3月份损益结转|571101|||9000",
        "3月份损益结转|571102||9000|",
    }));
    for (const ClosingLine& l : b.lines) EXPECT_EQ(l.date, vb::DateSerial(2025, 3, 31));
    // Voucher order: a revenue block's debit lines before its credit line; an expense block
    // keeps its debit group line first.
    EXPECT_EQ(shown(dbvouchers::OrderClosingLines(b.lines)), (QStringList{
        "3月份损益结转|500101||6000|",
        "3月份损益结转|500102||4000|",
        "结转3月份主营业务收入|3103|||10000",
        "3月份损益结转|5051||70000|",
        "结转3月份其他业务收入|3103|||70000",
        "结转3月份管理费用|3103||26000|",
        "3月份损益结转|560201|1001||20000",
        "3月份损益结转|560201|1001002||5000",
        "3月份损益结转|560201|||3000",
        "3月份损益结转|560202|||-2000",
        "结转3月份营业外支出|3103|||0",
        "3月份损益结转|571102||9000|",
        "3月份损益结转|571101|||9000",
    }));
}

// System 20 closes to the surplus account, 3301 here, and the summary of each leaf line follows
// the row's category: income and expense rows get different texts. Both rows are level 1 without
// sub-accounts, so each gives its own group line and leaf line.
TEST(DbClosingLines, CategoriesOfGovernmentAndTheirSummaries) {
    Input in;
    in.system = 20;
    in.month = 12;
    in.report.result.surplusCode = QStringLiteral("3301");
    in.report.rows = {
        row(" 4001", "财政拨款收入", QStringLiteral("收入类"), "贷", 1000),
        row(" 5001", "业务活动费用", QStringLiteral("费用类"), "借", 400),
    };
    EXPECT_EQ(shown(dbvouchers::OrderClosingLines(in.build().lines)), (QStringList{
        "12月份收入结转|4001||100000|",
        "结转12月份财政拨款收入|3301|||100000",
        "结转12月份业务活动费用|3301||40000|",
        "12月份费用结转|5001|||40000",
    }));
}

// In this system profitCode names the unrestricted account 3101, and restrictedCode names 3102.
// One level-1 account, 4101, has leaves of both categories, so it has to appear in both passes.
Input nonProfit() {
    Input in;
    in.system = 10;
    in.report.result.profitCode = QStringLiteral("3101");
    in.report.result.restrictedCode = QStringLiteral("3102");
    in.report.rows = {
        row(" 4101", "捐赠收入", kPL, "贷", 0),
        row(" 410101", "非限定性收入", kPL, "贷", 300),
        row(" 410102", "限定性收入", kRestricted, "贷", 0),
        row(" 410102 1001", "项目一", kRestricted, "贷", 120),
        row(" 4201", "净资产调整", QStringLiteral("净资产类"), "贷", 0),
        row(" 420101", "限定性调整", kRestricted, "贷", 50),    // under a level-1 row of another category
        row(" 5101", "业务活动成本", kPL, "借", 80),
    };
    return in;
}

// The first pass closes the 300 of 410101 and the 80 of 5101 to 3101. The second returns to 4101
// for the 120 of its restricted item and closes it to 3102 with a marked summary. 4201 gets a
// group there although its own category is net assets, because its leaf 420101 is restricted. 5101
// has no restricted leaf and adds no line to the second pass.
TEST(DbClosingLines, NonProfitSecondPassOpensAGroupOnEveryLevelOneRow) {
    const ClosingBuild b = nonProfit().build();
    ASSERT_TRUE(b.stop.isEmpty()) << b.stop.toStdString();
    EXPECT_EQ(shown(b.lines), (QStringList{
        "结转3月份捐赠收入|3101|||30000",
        "3月份损益结转|410101||30000|",
        "结转3月份业务活动成本|3101||8000|",
        "3月份损益结转|5101|||8000",
        "结转3月份捐赠收入（限定性）|3102|||12000",
        "3月份损益结转（限定性）|410102|1001|12000|",
        "结转3月份净资产调整（限定性）|3102|||5000",
        "3月份损益结转（限定性）|420101||5000|",
    }));
}

TEST(DbClosingLines, StopsAndTheWarning) {
    const QString profit = QStringLiteral("错误提示： 发现科目设置表中没有损益结转必需的科目： 本年利润 科目，请在科目设置表中添加此科目后再运行本过程。");
    const QString restricted = QStringLiteral("错误提示： 发现科目设置表中没有损益结转可能用到的科目： 限定性净资产 科目，建议保留或增加此科目。");
    const QString nothing = QStringLiteral("提示： 未找到需要结转的损益科目余额，可能已经结转过或损益科目在结转前无余额。");
    struct Case {
        const char* name;
        Input in;
        QString stop, warning;
        int lines;
    };
    // The input is taken by value and the field is chosen by a member pointer, so one result
    // account can be cleared without changing the caller's copy.
    auto without = [](Input in, QString balances::ResultAccount::*code) {
        in.report.result.*code = QString();
        return in;
    };
    Input onlyUnrestricted = nonProfit();
    // Removes rows 2 to 5, the restricted rows and 4201, which leaves 4101, 410101 and 5101. Those
    // still make two groups of two lines, hence the expected count of 4 beside the warning.
    onlyUnrestricted.report.rows.erase(onlyUnrestricted.report.rows.begin() + 2, onlyUnrestricted.report.rows.begin() + 6);
    onlyUnrestricted.report.result.restrictedCode.clear();
    Input village = smallEnterprise();
    village.system = 30;
    // The report still has profitCode set but no surplusCode, so the stop shows that system 20
    // looks at the surplus account and does not fall back to the other one.
    Input government = smallEnterprise();
    government.system = 20;
    Input otherCode = smallEnterprise();
    otherCode.system = 7;
    Input empty = smallEnterprise();
    // Keeps just the asset row: a report with a balance but nothing to close.
    empty.report.rows.resize(1);
    // The text about the missing restricted account is a stop when restricted rows need it and a
    // mere warning when there are none. For an unlisted system code nothing is closed even with
    // balances present, and a missing profit account is reported ahead of that. Each stop comes
    // with no lines.
    const Case cases[] = {
        {"小企业无本年利润，有余额也停", without(smallEnterprise(), &balances::ResultAccount::profitCode), profit, {}, 0},
        {"非营利无非限定性净资产", without(nonProfit(), &balances::ResultAccount::profitCode),
         QStringLiteral("错误提示： 发现科目设置表中没有损益结转必需的科目： 非限定性净资产 科目，请在科目设置表中添加此科目后再重新运行本过程。"), {}, 0},
        {"非营利无限定性净资产但有限定性行", without(nonProfit(), &balances::ResultAccount::restrictedCode), restricted, {}, 0},
        {"非营利无限定性净资产也无限定性行", onlyUnrestricted, {}, restricted, 4},
        {"政府无本期盈余", government,
         QStringLiteral("错误提示： 发现科目设置表中没有损益结转必需的科目： 本期盈余 科目，请在科目设置表中添加此科目后再运行本过程。"), {}, 0},
        {"村集体无本年收益", without(village, &balances::ResultAccount::profitCode),
         QStringLiteral("错误提示： 发现科目设置表中没有损益结转必需的科目： 本年收益 科目，请在科目设置表中添加此科目后再运行本过程。"), {}, 0},
        {"其他制度代码不结转", otherCode, nothing, {}, 0},
        {"其他制度代码无本年利润", without(otherCode, &balances::ResultAccount::profitCode), profit, {}, 0},
        {"无可结转", empty, nothing, {}, 0},
    };
    for (const Case& c : cases) {
        const ClosingBuild b = c.in.build();
        EXPECT_EQ(b.stop, c.stop) << c.name;
        EXPECT_EQ(b.warning, c.warning) << c.name;
        EXPECT_EQ(int(b.lines.size()), c.lines) << c.name;
    }
}

} // namespace

namespace {

TEST(DbClosingWindowPeriod, MonthsAndDatesHandedOver) {
    // The span reads as a count, first year, last year, first month and last month. The opening
    // range belongs to the last year: it starts at month 1 if vouchers began in an earlier year,
    // and at the first month if both years are the same. A year strictly between the two gets all
    // twelve months.
    const dbvouchers::VoucherSpan span{120, 2023, 2024, 5, 3};
    using dbvouchers::MonthRange;
    EXPECT_EQ(dbvouchers::openingMonths(span), (MonthRange{1, 3}));
    EXPECT_EQ(dbvouchers::monthsOfYear(span, 2023), (MonthRange{5, 12}));
    EXPECT_EQ(dbvouchers::monthsOfYear(span, 2024), (MonthRange{1, 3}));
    EXPECT_EQ(dbvouchers::monthsOfYear({120, 2022, 2024, 5, 3}, 2023), (MonthRange{1, 12}));
    EXPECT_EQ(dbvouchers::openingMonths({120, 2024, 2024, 5, 9}), (MonthRange{5, 9}));
    EXPECT_EQ(dbvouchers::openingMonths({0, 2026, 2026, 0, 12}), (MonthRange{1, 12}));   // no voucher: from 1
    // The flag pads month and day to two digits. The day is the real month end, so February gives
    // 29 in 2024 and 28 in 2023.
    EXPECT_EQ(dbvouchers::closingDateText(2024, 3, false), QStringLiteral("2024-3-31"));
    EXPECT_EQ(dbvouchers::closingDateText(2023, 3, true), QStringLiteral("2023-03-31"));
    EXPECT_EQ(dbvouchers::closingDateText(2024, 2, true), QStringLiteral("2024-02-29"));
    EXPECT_EQ(dbvouchers::closingDateText(2023, 2, false), QStringLiteral("2023-2-28"));
    // Surrounding blanks are accepted, but text with anything besides the number has no value at
    // all, and neither does an empty string. No leading digits are salvaged from "3月".
    EXPECT_EQ(dbvouchers::wholeNumber(QStringLiteral(" 12 ")), 12);
    EXPECT_EQ(dbvouchers::wholeNumber(QStringLiteral("3月")), std::nullopt);
    EXPECT_EQ(dbvouchers::wholeNumber(QString()), std::nullopt);
}

// The period as the boxes hold it: the range's ends hold, a bad year is named before the month.
TEST(DbClosingWindowPeriod, TypedPeriodReadOrRefused) {
    using Wrong = dbvouchers::ClosingPeriod::Wrong;
    // When either box is refused, both numbers are expected to be 0, even if the year was good, as
    // with 2025 and 13. Callers therefore have to test ok() before using them. The problem text
    // quotes what was typed, so an empty month shows as an empty pair of quotes.
    struct Case {
        const char *year, *month;
        Wrong wrong;
        int y, m;
        const char* problem;
    } cases[] = {
        {" 2025 ", "12", Wrong::None, 2025, 12, ""},
        {"1980", "1", Wrong::None, 1980, 1, ""},
        {"2101", "12", Wrong::None, 2101, 12, ""},
        {"1979", "12", Wrong::Year, 0, 0, "“1979”不是有效的年度：应为 1980 至 2101 之间的整数"},
        {"2102", "1", Wrong::Year, 0, 0, "“2102”不是有效的年度：应为 1980 至 2101 之间的整数"},
        {"二〇二五", "13", Wrong::Year, 0, 0, "“二〇二五”不是有效的年度：应为 1980 至 2101 之间的整数"},
        {"2025", "13", Wrong::Month, 0, 0, "“13”不是有效的月份：应为 1 至 12 之间的整数"},
        {"2025", "0", Wrong::Month, 0, 0, "“0”不是有效的月份：应为 1 至 12 之间的整数"},
        {"2025", "12月", Wrong::Month, 0, 0, "“12月”不是有效的月份：应为 1 至 12 之间的整数"},
        {"2025", "", Wrong::Month, 0, 0, "“”不是有效的月份：应为 1 至 12 之间的整数"},
    };
    for (const Case& c : cases) {
        // Names the typed pair in a failure message, since the checks below are the same for each
        // case.
        SCOPED_TRACE(std::string(c.year) + "/" + c.month);
        const auto p = dbvouchers::readClosingPeriod(QString::fromUtf8(c.year), QString::fromUtf8(c.month));
        EXPECT_EQ(p.wrong, c.wrong);
        EXPECT_EQ(p.ok(), c.wrong == Wrong::None);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.m);
        EXPECT_EQ(p.problem, QString::fromUtf8(c.problem));
    }
}

} // namespace
