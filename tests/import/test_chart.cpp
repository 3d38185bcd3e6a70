// The chart of an imported balance table in memory: codes, structure, levels, names,
// categories and sides, openings and the refusals, on rows the tests write out.

#include "import/chart.h"
#include "import/messages.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <tuple>

using import::BalanceMode;
using import::buildChart;
using import::ChartRequest;
using import::ChartResult;
using import::ChartRules;
using import::SourceRow;
using sheet::CellValue;

namespace {

CellValue cell(const QVariant& v) {
    if (v.isNull()) return CellValue();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s == QLatin1String("#N/A")) return CellValue::error(sheet::ErrorCode::NA);
        return CellValue::text(s);
    }
    return CellValue::number(v.toDouble());
}

// Rows from sheet row 2: code, name, then debit, credit, direction, currency as given.
ChartRequest request(const std::vector<std::vector<QVariant>>& rows, BalanceMode mode = BalanceMode::None) {
    ChartRequest rq;
    rq.columns = {QStringLiteral("余额表"), 1, 2, 3, 4, 5};
    rq.columns.currency = 6;
    rq.rules.balances = mode;
    int r = 2;
    for (const auto& row : rows) {
        SourceRow s;
        s.row = r++;
        auto at = [&](std::size_t i) { return i < row.size() ? cell(row[i]) : CellValue(); };
        s.code = at(0);
        s.name = at(1);
        s.debit = at(2);
        s.credit = at(3);
        s.direction = at(4);
        s.currency = at(5);
        rq.rows.push_back(s);
    }
    return rq;
}

QStringList codes(const ChartResult& r) {
    QStringList out;
    for (const auto& e : r.entries) out << e.code;
    return out;
}

QString levels(const ChartResult& r) {
    QString out;
    for (const auto& e : r.entries) out += QString::number(e.level);
    return out;
}

} // namespace

TEST(ImportChartCodes, StructureWideningAndDots) {
    struct Case {
        const char* what;
        std::vector<QVariant> codes;
        QString structure;
        QStringList expected;
        QString levels;
    };
    const std::vector<Case> cases = {
        {"two-digit levels", {1001, 100201, 10020101}, "422222", {"1001", "100201", "10020101"}, "123"},
        {"three-digit second level", {1001, 1002001}, "432222", {"1001", "1002001"}, "12"},
        {"three-digit first level widened", {101, 10101, 102}, "422222", {"1001", "100101", "1002"}, "121"},
        {"dots removed", {"1002", "1002.01", "1002.01.01"}, "422222", {"1002", "100201", "10020101"}, "123"},
        {"a single dot goes too", {"1002", "1002.01"}, "422222", {"1002", "100201"}, "12"},
        {"leading zeros dropped, then widened", {"0101", "0102"}, "422222", {"1001", "1002"}, "11"},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<QVariant>> rows;
        for (const QVariant& code : c.codes) rows.push_back({code, QStringLiteral("科目")});
        const ChartResult r = buildChart(request(rows));
        ASSERT_TRUE(r.ok()) << c.what << qPrintable(r.stop);
        EXPECT_EQ(r.structure, c.structure) << c.what;
        EXPECT_EQ(codes(r), c.expected) << c.what;
        EXPECT_EQ(levels(r), c.levels) << c.what;
    }
}

TEST(ImportChartCodes, SixteenDigitCodeStaysExactText) {
    const ChartResult r = buildChart(request({{1001, "a"}, {1001001, "b"}, {1001001001, "c"}, {1001001001001.0, "d"},
                                              {"1001001001001001", "e"}}));
    ASSERT_TRUE(r.ok()) << qPrintable(r.stop);
    EXPECT_EQ(r.structure, QStringLiteral("433332"));
    EXPECT_EQ(r.entries.back().code, QStringLiteral("1001001001001001"));
    EXPECT_EQ(r.entries.back().level, 5);
    EXPECT_TRUE(r.entries.back().codeCell().isText());
    EXPECT_TRUE(r.entries.front().codeCell().isNumber());
}

TEST(ImportChartCodes, Refusals) {
    struct Case {
        const char* what;
        std::vector<std::vector<QVariant>> rows;
        QStringList words;   // the stop names these
    };
    const std::vector<Case> cases = {
        {"a stray code among four-digit ones", {{1001, "a"}, {1002, "b"}, {10010, "c"}}, {"4-2-2-2-2-2", "1 个", "第 4 行 10010"}},
        {"101 beside 1001: not widened, so of no level", {{101, "a"}, {1001, "b"}}, {"第 2 行 101"}},
        {"a code twice, not adjacent", {{1001, "a"}, {1002, "b"}, {1001, "c"}}, {"1001", "第 2 行", "第 4 行"}},
        {"no entry", {{"合计", ""}, {QVariant(), "x"}}, {"没有找到任何科目代码"}},
        {"a code that is no number", {{1001, "a"}, {"abc", "b"}}, {"A3", "abc"}},
        {"an error value as code", {{1001, "a"}, {"#N/A", "b"}}, {"A3", "#N/A"}},
        {"an error value as name", {{1001, "#N/A"}}, {"B2", "#N/A"}},
        // a repeat names the cells as written where they differ from the code they became
        {"two cells that read as one code", {{"1002", "a"}, {"1002.01", "b"}, {"100201", "c"}}, {"100201", "第 3 行", "第 4 行", "1002.01 和 100201"}},
        // an account on a row of each currency, the rows side by side
        {"a code on rows of two currencies", {{1001, "a", 5, "", "", "本位币"}, {1002, "b", 7, "", "", "美元"}, {1002, "b", 50, "", "", "本位币"}},
         {"1002", "第 3 行", "第 4 行", "F 列的币种：美元、本位币", "按本位币"}},
    };
    for (const Case& c : cases) {
        const ChartResult r = buildChart(request(c.rows));
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_TRUE(r.entries.empty()) << c.what;
        for (const QString& w : c.words) EXPECT_TRUE(r.stop.contains(w)) << c.what << ": " << qPrintable(r.stop);
    }
}

TEST(ImportChartCodes, TooManyAccounts) {
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 7999; ++i) rows.push_back({1000 + i, "x"});   // 1000 .. 8998: four digits each
    ChartResult r = buildChart(request(rows));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.stop.contains(QStringLiteral("7999"))) << qPrintable(r.stop);
    rows.pop_back();
    r = buildChart(request(rows));
    EXPECT_TRUE(r.ok()) << qPrintable(r.stop);
}

TEST(ImportChartRows, TotalsRepeatsAndBlanks) {
    // 合计 and 本期合计 rows, a repeat of the row directly above, a code of blanks only
    const ChartResult r = buildChart(request({{1001, "库存现金"}, {1001, "库存现金"}, {"   ", "空"}, {1002, "银行存款"},
                                              {"合计", ""}, {"本期合计", ""}, {1122, "应收账款"}}));
    ASSERT_TRUE(r.ok()) << qPrintable(r.stop);
    EXPECT_EQ(codes(r), (QStringList{"1001", "1002", "1122"}));
}

TEST(ImportChartRows, FullImportSkipsHeadingsAndRemovesBlanks) {
    ChartRequest rq = request({{"资产类", ""}, {"1001", " 1001 现金 "}, {"1122", "应收 账款"}, {"1002.01", "x"}});
    rq.rules.blanks = ChartRules::Blanks::RemoveAll;
    rq.rules.rows = ChartRules::Rows::NumericCodes;
    const ChartResult r = buildChart(rq);
    ASSERT_TRUE(r.ok()) << qPrintable(r.stop);
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_EQ(r.entries[0].name, QStringLiteral("现金"));
    EXPECT_EQ(r.entries[1].name, QStringLiteral("应收账款"));
    EXPECT_EQ(r.entries[2].code, QStringLiteral("100201"));
}

TEST(ImportChartNames, CodePrefixAndSeparator) {
    ChartResult r = buildChart(request({{1001, "1001库存现金"}, {1002, "1002 银行存款"}}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.entries[0].name, QStringLiteral("库存现金"));
    EXPECT_EQ(r.entries[1].name, QStringLiteral("银行存款"));

    // five parent-child pairs whose child names continue their parents' set "-"; four do not
    std::vector<std::vector<QVariant>> rows;
    const QStringList parents{"银行存款", "应收账款", "其他应收款", "应付账款", "管理费用"};
    const QList<int> codesOf{1002, 1122, 1221, 2202, 6602};
    for (int i = 0; i < 5; ++i) {
        rows.push_back({codesOf[i], parents[i]});
        rows.push_back({codesOf[i] * 100 + 1, parents[i] + "-甲"});
    }
    r = buildChart(request(rows));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.separator, QStringLiteral("-"));
    EXPECT_EQ(r.entries[1].name, QStringLiteral("甲"));
    rows.resize(8);
    r = buildChart(request(rows));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.separator.isEmpty());
    EXPECT_EQ(r.entries[1].name, QStringLiteral("银行存款-甲"));
}

// Children named on from their parents without a mark (库存现金明细1, as many charts keep them)
// bear names of their own: no letter or digit is taken for the separator, and no name loses a
// character. A mark or a blank of either width still parts full names.
TEST(ImportChartNames, OnlyAMarkOrABlankPartsFullNames) {
    const QStringList parents{"库存现金", "银行存款", "应收账款", "其他应收款", "应付账款", "管理费用"};
    const QList<int> codesOf{1001, 1002, 1122, 1221, 2202, 6602};
    auto pairs = [&](const QString& joiner, std::vector<std::vector<QVariant>>& rows) {
        for (int i = 0; i < parents.size(); ++i) {
            rows.push_back({codesOf[i], parents[i]});
            rows.push_back({codesOf[i] * 100 + 1, parents[i] + joiner + "1"});
        }
    };
    struct Case {
        const char* joiner;
        const char* separator;
        const char* child;   // the first child's name imported
    };
    for (const Case& c : {Case{"明细", "", "库存现金明细1"}, Case{"", "", "库存现金1"}, Case{"0", "", "库存现金01"},
                          Case{"-", "-", "1"}, Case{"－", "－", "1"}, Case{"_", "_", "1"}, Case{"/", "/", "1"},
                          Case{"\\", "\\", "1"}, Case{"：", "：", "1"}, Case{"·", "·", "1"}, Case{" ", " ", "1"},
                          Case{"　", "　", "1"}}) {
        SCOPED_TRACE(c.joiner);
        std::vector<std::vector<QVariant>> rows;
        pairs(QString::fromUtf8(c.joiner), rows);
        const ChartResult r = buildChart(request(rows));
        ASSERT_TRUE(r.ok()) << qPrintable(r.stop);
        EXPECT_EQ(r.separator.toStdString(), std::string(c.separator));
        EXPECT_EQ(r.entries[1].name.toStdString(), std::string(c.child));
        EXPECT_EQ(r.entries[0].name, parents[0]);
    }
    // names run on and full names in one chart: the marks decide, the run-on names stay whole
    std::vector<std::vector<QVariant>> rows;
    pairs(QStringLiteral("明细"), rows);
    for (int i = 0; i < 5; ++i) {
        rows.push_back({6603 + i, QStringLiteral("费用%1").arg(i)});
        rows.push_back({(6603 + i) * 100 + 1, QStringLiteral("费用%1-甲").arg(i)});
    }
    const ChartResult r = buildChart(request(rows));
    ASSERT_TRUE(r.ok()) << qPrintable(r.stop);
    EXPECT_EQ(r.separator, QStringLiteral("-"));
    EXPECT_EQ(r.entries[1].name, QStringLiteral("库存现金明细1"));
    EXPECT_EQ(r.entries[13].name, QStringLiteral("甲"));
}

TEST(ImportChartCategories, RulesAndCarriedValues) {
    struct Case {
        QVariant code;
        const char* name;
        const char* category;
        const char* direction;
    };
    const std::vector<Case> cases = {
        {660101, "未到的子目", "", ""},   // before any level-1 account of its kind
        {660102, "利息收入", "", "贷"},
        {1602, "累计折旧", "资产类", "贷"},
        {1231, "坏账准备", "资产类", "贷"},
        {1702, "累计摊销", "资产类", "贷"},
        {1001, "库存现金", "资产类", "借"},
        {2202, "应付账款", "负债类", "贷"},
        {4001, "实收资本", "权益类", "贷"},
        {5001, "生产成本", "成本类", "借"},
        {6001, "主营业务收入", "损益类", "贷"},
        {6602, "管理费用", "损益类", "借"},
        {660201, "办公费", "损益类", "借"},
        {6603, "财务费用", "损益类", "借"},
        {660301, "利息收入", "损益类", "贷"},
        {220201, "甲公司", "负债类", "贷"},
        {660302, "手续费", "损益类", "借"},
    };
    std::vector<std::vector<QVariant>> rows;
    for (const Case& c : cases) rows.push_back({c.code, QString::fromUtf8(c.name)});
    for (ChartRules::FirstLevel rule : {ChartRules::FirstLevel::Derived, ChartRules::FirstLevel::Provisional}) {
        ChartRequest rq = request(rows);
        rq.rules.firstLevel = rule;
        const ChartResult r = buildChart(rq);
        ASSERT_TRUE(r.ok()) << qPrintable(r.stop);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(r.entries[i].category, QString::fromUtf8(cases[i].category)) << cases[i].name;
            EXPECT_EQ(r.entries[i].direction, QString::fromUtf8(cases[i].direction)) << cases[i].name;
        }
    }
}

TEST(ImportChartBalances, TwoColumns) {
    const ChartResult r = buildChart(request({{1001, "a", 100, QVariant()}, {1002, "b", 0, 50.125}, {1003, "c", "1,000.50", ""}},
                                             BalanceMode::TwoColumns));
    ASSERT_TRUE(r.ok()) << qPrintable(r.stop);
    EXPECT_EQ(r.entries[0].openDebit, 100.0);
    EXPECT_FALSE(r.entries[0].openCredit);
    EXPECT_FALSE(r.entries[1].openDebit);   // a zero debit stays empty
    EXPECT_EQ(r.entries[1].openCredit, 50.125);   // unrounded
    EXPECT_EQ(r.entries[2].openDebit, 1000.5);
    EXPECT_FALSE(r.entries[2].openCredit);
}

// An amount no sum of the book can hold is refused naming its cell, as text would be.
TEST(ImportChartBalances, AnAmountOutOfRangeStopsNamingTheCell) {
    const ChartResult r = buildChart(request({{1001, "a", 100, QVariant()}, {1002, "b", QVariant(), 1e300}}, BalanceMode::TwoColumns));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.stop.contains(QStringLiteral("工作表“余额表”的 D3 单元格的金额“1E+300”超出金额的范围"))) << qPrintable(r.stop);
    // within what a sum holds, but beyond what a voucher line of the book may hold
    const ChartResult beyond = buildChart(request({{1001, "a", -2e12, QVariant()}}, BalanceMode::TwoColumns));
    EXPECT_FALSE(beyond.ok());
    EXPECT_TRUE(beyond.stop.contains(QStringLiteral("C2 单元格的金额“-2000000000000”超出金额的范围"))) << qPrintable(beyond.stop);
}

// A comma in an opening only groups the digits before the point by three: a decimal comma
// stops the import naming its cell, in either balance mode.
TEST(ImportChartBalances, ACommaThatGroupsNoThousandsStopsNamingTheCell) {
    const std::vector<std::tuple<BalanceMode, std::vector<std::vector<QVariant>>, const char*>> cases = {
        {BalanceMode::TwoColumns, {{1001, "a", "12,345,678", QVariant()}, {1002, "b", QVariant(), "10000,50"}}, "D3 单元格的内容“10000,50”中的逗号不是千位分隔符"},
        {BalanceMode::TwoColumns, {{1001, "a", "1,5", QVariant()}}, "C2 单元格的内容“1,5”中的逗号不是千位分隔符"},
        {BalanceMode::DirectionColumn, {{1001, "a", "1,234,56", QVariant(), "借"}}, "C2 单元格的内容“1,234,56”中的逗号不是千位分隔符"},
    };
    for (const auto& [mode, rows, says] : cases) {
        const ChartResult r = buildChart(request(rows, mode));
        EXPECT_FALSE(r.ok()) << says;
        EXPECT_TRUE(r.stop.contains(QString::fromUtf8(says))) << qPrintable(r.stop);
    }
}

TEST(ImportChartBalances, DirectionColumn) {
    struct Case {
        QVariant direction, balance;
        std::optional<double> debit, credit;
        bool stops = false;
    };
    const std::vector<Case> cases = {
        {"借", 100, 100, {}},
        {"贷", 100, {}, 100},
        {"借方", 100, 100, {}},
        {" 借", 100, 100, {}},
        {"贷方", 0, {}, 0},
        {"借", 0, 0, {}},
        {"平", 0, {}, {}},
        {QVariant(), 0, {}, {}},
        {"平", 100, {}, {}, true},
        {QVariant(), 100, {}, {}, true},
        {"借", "abc", {}, {}, true},
        {"借", "#N/A", {}, {}, true},
        {"借", 1e300, {}, {}, true},
    };
    for (const Case& c : cases) {
        // balance in column C, side in column E
        const ChartResult r = buildChart(request({{1001, "现金", c.balance, QVariant(), c.direction}}, BalanceMode::DirectionColumn));
        const QString what = c.direction.toString() + "/" + c.balance.toString();
        if (c.stops) {
            EXPECT_FALSE(r.ok()) << qPrintable(what);
            EXPECT_TRUE(r.stop.contains(QStringLiteral("余额表")) && (r.stop.contains("E2") || r.stop.contains("C2")))
                << qPrintable(what + r.stop);
            continue;
        }
        ASSERT_TRUE(r.ok()) << qPrintable(what + r.stop);
        EXPECT_EQ(r.entries[0].openDebit, c.debit) << qPrintable(what);
        EXPECT_EQ(r.entries[0].openCredit, c.credit) << qPrintable(what);
    }
}

TEST(ImportChartBalances, NoOptionTakesNone) {
    const ChartResult r = buildChart(request({{1001, "a", 100, 200, "借"}}));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.entries[0].openDebit);
    EXPECT_FALSE(r.entries[0].openCredit);
}

TEST(ImportChartVillage, MoreThanSixNames) {
    const QStringList names = import::villageNames();
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 7; ++i) rows.push_back({1001 + i, names[i]});
    ChartRequest rq = request(rows);
    EXPECT_TRUE(buildChart(rq).village);
    rq.rules.examineVillage = false;   // already a village collective's set
    EXPECT_FALSE(buildChart(rq).village);
    rows.pop_back();
    EXPECT_FALSE(buildChart(request(rows)).village);
}

// The full import's rules: the accounts in code order whatever the table's order (every level 1
// first, as a spreadsheet's sort leaves it), and a parent no row gives refused naming it with a
// child under it; the window keeps the rows the user chose as they are.
TEST(ImportChartRows, TheFullImportPutsCodesInOrderAndWantsEveryParent) {
    const std::vector<std::vector<QVariant>> sorted{{1001, "库存现金"}, {1002, "银行存款"}, {4001, "实收资本"}, {100201, "工行"}, {10020101, "基本户"}};
    ChartRequest rq = request(sorted);
    ChartResult r = buildChart(rq);
    ASSERT_TRUE(r.ok()) << qPrintable(r.stop);
    EXPECT_EQ(codes(r), (QStringList{"1001", "1002", "4001", "100201", "10020101"}));
    rq.rules.codeOrder = rq.rules.parentsRequired = true;
    r = buildChart(rq);
    ASSERT_TRUE(r.ok()) << qPrintable(r.stop);
    EXPECT_EQ(codes(r), (QStringList{"1001", "1002", "100201", "10020101", "4001"}));
    // under its parent, the child takes the parent's category and side
    EXPECT_EQ(r.entries[2].category, r.entries[1].category);

    const std::vector<std::vector<QVariant>> leaves{{1001, "库存现金"}, {100201, "工行"}, {11220301, "甲公司"}, {4001, "实收资本"}};
    rq = request(leaves);
    EXPECT_TRUE(buildChart(rq).ok());
    rq.rules.codeOrder = rq.rules.parentsRequired = true;
    r = buildChart(rq);
    EXPECT_EQ(r.stop, import::text::parentsMissing(3, QStringLiteral("1002（其下级有 100201 工行）、1122（其下级有 11220301 甲公司）、112203（其下级有 11220301 甲公司）")));
    EXPECT_TRUE(r.entries.empty());
}
