// The distribution part of the village 收益及收益分配表: what opens the year undistributed, what
// each voucher distributes or brings in by the sub-account of 收益分配 it posts to, and the
// vouchers that stay out (closings, the year-end transfers among the undistributed accounts).
#include "accounting/income.h"

#include <gtest/gtest.h>

using namespace accounting;
using common::Amount;

namespace distributiontest {

using Row = VillageDistribution::ChartRow;

// The village chart's equity part, an asset and two income accounts, 本年收益 and 收益分配 on
// the balance sheet's line 52.
std::vector<Row> chart() {
    auto r = [](const char* code, const char* name, const char* category, std::optional<double> line = std::nullopt) {
        return Row{QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(category), line};
    };
    return {r("1002", "银行存款", "资产类", 1),
            r("3011", "公积公益金", "权益类", 51),
            r("301102", "公积金", "权益类"),
            r("3021", "本年收益", "权益类", 52),
            r("3022", "收益分配", "权益类", 52),
            r("302201", "提取公积金", "权益类"),
            r("302202", "提取公益金", "权益类"),
            r("302203", "提取应付福利费", "权益类"),
            r("302204", "外来投资分利", "权益类"),
            r("302205", "农户分配", "权益类"),
            r("30220501", "一组", "权益类"),
            r("302207", "干部报酬", "权益类"),
            r("302209", "损益调整", "权益类"),
            r("302210", "未分配收益（弥补亏损通过本明细科目核算）", "权益类"),
            r("5001", "经营收入", "损益类", 1),
            r("5002", "经营支出", "损益类", 6)};
}

// A voucher line: voucher, earlier year, month, code, debit, credit.
struct Line {
    const char* voucher;
    bool earlier;
    int month;
    const char* code;
    double debit = 0, credit = 0;
};

std::map<int, VillageDistribution::Amounts> run(const std::vector<Line>& lines, int start = 3, int end = 3,
                                                 std::vector<const char*> leftOut = {}) {
    VillageDistribution d(distributiontest::chart(), start, end);
    EXPECT_TRUE(d.applies());
    d.opening(QStringLiteral("3022"), -Amount::of(37000));   // a credit opening
    d.opening(QStringLiteral("1002"), Amount::of(99));
    for (const Line& l : lines) {
        d.add(QString::fromUtf8(l.voucher), l.earlier, l.month, QString::fromUtf8(l.code), Amount::of(l.debit) - Amount::of(l.credit));
        for (const char* v : leftOut)
            if (QString::fromUtf8(v) == QString::fromUtf8(l.voucher)) d.leaveOut(QString::fromUtf8(v));
    }
    return d.lines();
}

} // namespace distributiontest

using distributiontest::run;
using distributiontest::Row;

TEST(VillageDistribution, EachLineFromTheSubAccountItPostsTo) {
    const struct {
        const char* what;
        std::vector<distributiontest::Line> lines;
        int line;
        double period, year;
    } cases[] = {
        {"提取公积金 and 提取公益金 both on 25",
         {{"记-1", false, 3, "302201", 4000}, {"记-1", false, 3, "302202", 2000}, {"记-1", false, 3, "301102", 0, 6000}}, 25, 6000, 6000},
        {"提取应付福利费", {{"记-1", false, 3, "302203", 500}, {"记-1", false, 3, "2012", 0, 500}}, 26, 500, 500},
        {"外来投资分利", {{"记-1", false, 3, "302204", 300}, {"记-1", false, 3, "2002", 0, 300}}, 27, 300, 300},
        {"农户分配, a sub-account below it too", {{"记-1", false, 3, "30220501", 800}, {"记-1", false, 3, "1002", 0, 800}}, 28, 800, 800},
        {"any other distribution on 其他", {{"记-1", false, 3, "302207", 120}, {"记-1", false, 3, "1002", 0, 120}}, 29, 120, 120},
        {"a reversal of a distribution nets", {{"记-1", false, 3, "302202", 700}, {"记-1", false, 3, "3011", 0, 700},
                                               {"记-2", false, 3, "302202", -700}, {"记-2", false, 3, "3011", 0, -700}}, 25, 0, 0},
        {"公积公益金 making good a loss comes in on 其他转入",
         {{"记-1", false, 3, "3011", 900}, {"记-1", false, 3, "302210", 0, 900}}, 23, 900, 900},
        {"损益调整 comes in on 其他转入", {{"记-1", false, 3, "1002", 50}, {"记-1", false, 3, "302209", 0, 50}}, 23, 50, 50},
        {"an earlier month counts in the year alone", {{"记-1", false, 1, "302202", 30}, {"记-1", false, 1, "3011", 0, 30}}, 25, 0, 30},
        {"the year-end transfer of the distributions into 未分配收益 stays out",
         {{"记-1", false, 3, "302202", 6000}, {"记-1", false, 3, "3011", 0, 6000},
          {"记-9", false, 3, "302210", 6000}, {"记-9", false, 3, "302202", 0, 6000}}, 25, 6000, 6000},
        {"the transfer of 本年收益 into 未分配收益 stays out",
         {{"记-9", false, 3, "3021", 5000}, {"记-9", false, 3, "302210", 0, 5000}}, 23, 0, 0},
        {"a closing the statement left out stays out",
         {{"转-1", false, 3, "5001", 800}, {"转-1", false, 3, "3021", 0, 800}}, 23, 0, 0},
    };
    for (const auto& c : cases) {
        const auto lines = run(c.lines, 3, 3, {"转-1"});
        const auto it = lines.find(c.line);
        const Amount period = it == lines.end() ? Amount() : it->second.period, year = it == lines.end() ? Amount() : it->second.year;
        EXPECT_EQ(period, Amount::of(c.period)) << c.what;
        EXPECT_EQ(year, Amount::of(c.year)) << c.what;
        // every other line of the part is empty but the opening
        for (const auto& [n, a] : lines) {
            if (n == c.line || n == kOpeningUndistributedLine) continue;
            EXPECT_TRUE(a.period.isZero() && a.year.isZero()) << c.what << " line " << n;
        }
    }
}

TEST(VillageDistribution, TheOpeningIsTheUndistributedBalanceAtTheYearsStart) {
    // the stored opening of 收益分配, an earlier year's undistributed income (closed or not) and
    // its distributions; the asset's opening and the report year's lines are not in it
    const auto lines = run({{"记-1", true, 12, "5001", 0, 1000}, {"记-1", true, 12, "1002", 1000},
                            {"记-2", true, 12, "302202", 100}, {"记-2", true, 12, "3011", 0, 100},
                            {"转-1", true, 12, "5002", 0, 250}, {"转-1", true, 12, "3021", 250},
                            {"记-1", false, 3, "302210", 0, 5}, {"记-1", false, 3, "3011", 5}},
                           1, 3);
    EXPECT_EQ(lines.at(kOpeningUndistributedLine).year, Amount::of(37000 + 1000 - 100 - 250 + 250));
    EXPECT_EQ(lines.at(kOpeningUndistributedLine).period, lines.at(kOpeningUndistributedLine).year) << "a period from January";
    // a period after January shows it in the year column alone
    const auto march = run({}, 3, 3);
    EXPECT_EQ(march.at(kOpeningUndistributedLine).year, Amount::of(37000));
    EXPECT_TRUE(march.at(kOpeningUndistributedLine).period.isZero());
}

TEST(VillageDistribution, NothingWithoutTheResultAccount) {
    std::vector<Row> rows = distributiontest::chart();
    for (Row& r : rows)
        if (r.name == QStringLiteral("本年收益")) r.name = QStringLiteral("本年利润");
    VillageDistribution d(rows, 1, 12);
    EXPECT_FALSE(d.applies());
    d.opening(QStringLiteral("3022"), -Amount::of(100));
    d.add(QStringLiteral("记-1"), false, 3, QStringLiteral("302202"), Amount::of(10));
    EXPECT_TRUE(d.lines().empty());
}
