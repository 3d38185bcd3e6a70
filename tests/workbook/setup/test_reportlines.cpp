// The report-line reset of 科目设置表.
#include "book.h"

#include "app/core/appstate.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/hooks.h"
#include "workbook/setup/reportlines.h"

#include <gtest/gtest.h>
#include <tuple>

using setuptest::Book;
using sheet::CellValue;

namespace {

const QString kChart = layout::kChartSheet;
constexpr int V = 22, X = 24, Z = 26, AB = 28;

// A row of 科目设置表: code, level, name, then V, X, Z, AB.
struct Account {
    QVariant code, level;
    const char* name;
    QVariant v, x, z, ab;
};

void writeChart(Book& b, const QString& sheet, const std::vector<Account>& rows) {
    int r = 3;
    for (const Account& a : rows) {
        b.rows(sheet, r, {{a.code, a.level, QString::fromUtf8(a.name)}});
        b.rows(sheet, r, {{QVariant(), QVariant(), QVariant()}});
        sheet::Worksheet* ws = b.sheet(sheet);
        for (auto [c, v] : {std::pair{V, a.v}, {X, a.x}, {Z, a.z}, {AB, a.ab}})
            if (!v.isNull()) ws->Cells(r, c).setValue(setuptest::cell(v));
        ++r;
    }
}

// The small-enterprise preset: names with their lines, one with an empty V, one with AB.
Book& preset(Book& b, int system = 0) {
    b.setting(51, system ? QVariant(system) : QVariant());
    const QString sheet = system == 30 ? QStringLiteral("科目设置表模板30") : QStringLiteral("科目设置表模板01");
    writeChart(b, sheet,
               {{1122, 1, "应收账款", 3, 5, 4, QVariant()},
                {1221, 1, "其他应收款", QVariant(), 8, 7, QVariant()},
                {5001, 1, "主营业务收入", 21, 22, 23, 1},
                {5603, 1, "财务费用", 31, 32, 33, QVariant()},
                {5602, 1, "管理费用", 34, 35, 36, QVariant()},
                {5403, 1, "税金及附加", 37, 38, 39, QVariant()},
                {560201, 2, "办公费", 99, 99, 99, 99}});
    return b;
}

QVariant n(int v) { return v; }
const QVariant E;   // empty

// The reset as the options window runs it on `b`, whose settings name `system`.
bool reset(Book& b, int system = 0, bool silent = false) {
    if (silent) return setup::resetReportLines(b.wb, system, {});
    return setup::resetReportLines(b.wb, system, ui::facadeTalk());
}

struct Expect {
    int row;
    QVariant v, x, z, ab;
};

void check(Book& b, const std::vector<Expect>& expected) {
    for (const Expect& e : expected) {
        int k = 0;
        for (auto [c, want] : {std::pair{V, e.v}, {X, e.x}, {Z, e.z}, {AB, e.ab}}) {
            EXPECT_EQ(b.at(kChart, e.row, c), setuptest::cell(want)) << "row " << e.row << " column " << k;
            ++k;
        }
    }
}

struct ReportLines : ::testing::Test {
    void SetUp() override { app::resetState(); }
    void TearDown() override {
        app::resetState();
        setup::hooks() = setup::Hooks();
    }
};

TEST_F(ReportLines, NameTableKeywordRulesAndDetails) {
    Book b;
    preset(b);
    writeChart(b, kChart,
               {{1122, 1, "应收账款", 0, 0, 0, 77},           // 3  name table; AB kept (preset AB empty)
                {1221, 1, "其他应收款", 5, 5, 5, 77},          // 4  name table with an empty V
                {5001, 1, "主营业务收入", 0, 0, 0, 77},        // 5  name table AB overwrites
                {1001, 1, "现金 ", 0, 0, 0, 77},               // 6  extra blank: rule 1
                {1002, 1, "银行存款", 0, 0, 0, 77},            // 7  rule 2 by code
                {1012, 1, "其他货币资金", 0, 0, 0, 77},        // 8  rule 1 before rule 2
                {"1010", 1, "衍生工具", 0, 0, 0, 77},          // 9  1010 passes rule 2: rule 3
                {1009, 1, "备用金", 0, 0, 0, 77},              // 10 1009 itself: rule 2
                {1811, 1, "递延所得税资产", 0, 0, 0, 77},      // 11 rule 10 before 40
                {1703, 1, "无形资产减值准备", 0, 0, 0, 77},    // 12 rule 16 before 17
                {1405, 1, "开发成本", 0, 0, 0, 77},            // 13 rule 5 before 34
                {6801, 1, "所得税费用", 0, 0, 0, 77},          // 14 rule 40
                {2241, 1, "其他往来", 0, 0, 0, 77},            // 15 rule 41
                {2999, 1, "神秘科目", 9, 9, 9, 77},            // 16 nothing holds
                {5603, 1, "财务费用", 0, 0, 0, 0},             // 17
                {560301, 2, "利息收入", 7, 7, 7, 7},           // 18 Table 2: V, X emptied, Z 19
                {560302, 2, "手续费", 7, 7, 7, 7},             // 19 no rule: unchanged
                {5602, 1, "管理费用", 0, 0, 0, 0},             // 20
                {560201, 2, "利息收入", 7, 7, 7, 7},           // 21 same name under 管理费用: unchanged
                {560202, 2, "业务招待费", 7, 7, 7, 7},         // 22 Z 16
                {5403, 1, "税金及附加", 0, 0, 0, 0},           // 23
                {540301, 2, "地方税", 7, 7, 7, 7},             // 24
                {54030101, 3, "城市维护建设税", 7, 7, 7, 7},   // 25 level 3 below: Z 5
                {9001, 0, "零级", 8, 8, 8, 8},                 // 26 level 0: left alone
                {560399, 2, "印花税", 7, 7, 7, 7},             // 27 unsorted: judged by 税金及附加 above
                {3001, "1", "实收资本", 0, 0, 0, 77}});        // 28 level as text, rule 30
    ui::ScriptedAnswerer answers;
    answers.pushMessage(ui::vbYes);
    int hidden = 0;
    setup::hooks().hideOptionsWindow = [&] { ++hidden; };
    ASSERT_TRUE(reset(b));
    EXPECT_EQ(hidden, 0);   // the options window is the handler's to hide
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].text, setup::kReportLinesQuestion);
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("操作提示!"));
    EXPECT_EQ(answers.shown()[0].flags & 7, ui::vbYesNo);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("更新完成！如果有部分一级科目无法自动设置默认报表行次值，请联系软件客服或手动设置。"));
    check(b, {{3, n(3), n(5), n(4), n(77)},     {4, E, n(8), n(7), n(77)},       {5, n(21), n(22), n(23), n(1)},
              {6, n(1), n(1), n(1), n(77)},     {7, n(1), n(1), n(1), n(77)},    {8, n(1), n(1), n(1), n(77)},
              {9, n(2), n(2), n(2), n(77)},     {10, n(1), n(1), n(1), n(77)},   {11, n(30), n(32), n(28), n(77)},
              {12, n(25), n(30), n(25), n(77)}, {13, n(9), n(10), n(9), n(77)},  {14, n(16), n(15), n(31), n(20)},
              {15, n(42), n(45), n(39), n(77)}, {16, E, E, E, n(77)},            {18, E, E, n(19), n(7)},
              {19, n(7), n(7), n(7), n(7)},     {21, n(7), n(7), n(7), n(7)},    {22, E, E, n(16), n(7)},
              {24, n(7), n(7), n(7), n(7)},     {25, E, E, n(5), n(7)},          {26, n(8), n(8), n(8), n(8)},
              {27, E, E, n(9), n(7)},          {28, n(59), n(62), n(48), n(77)}});
    EXPECT_EQ(b.wb->ActiveSheet()->Name(), kChart);
}

// Every keyword of the level-1 rules alone as a name (code 9999, past the code rule): the lines
// of the first rule that holds for it, AB kept where the rule leaves it.
TEST_F(ReportLines, EveryKeywordOfTheLevelOneRules) {
    const QVariant kKeepAB = 77;
    const std::vector<std::tuple<const char*, QVariant, QVariant, QVariant, QVariant>> cases = {
        {"现金", n(1), n(1), n(1), kKeepAB},  // rule 1
        {"货币资金", n(1), n(1), n(1), kKeepAB},  // rule 1
        {"支付宝", n(1), n(1), n(1), kKeepAB},  // rule 1
        {"微信", n(1), n(1), n(1), kKeepAB},  // rule 1
        {"短期投资", n(2), n(2), n(2), kKeepAB},  // rule 3
        {"交易性金融资产", n(2), n(2), n(2), kKeepAB},  // rule 3
        {"可供出售金融资产", n(2), n(2), n(2), kKeepAB},  // rule 3
        {"衍生", n(2), n(2), n(2), kKeepAB},  // rule 3
        {"套期", n(2), n(2), n(2), kKeepAB},  // rule 3
        {"坏账准备", n(4), n(6), n(4), kKeepAB},  // rule 4
        {"坏帐准备", n(4), n(6), n(4), kKeepAB},  // rule 4
        {"发出商品", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"农产品", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"低值易耗品", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"开发成本", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"开发间接费", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"间接费用", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"物资采购", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"开发产品", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"在制品", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"委托加工材料", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"产成品", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"包装物", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"存货跌价准备", n(9), n(10), n(9), kKeepAB},  // rule 5
        {"持有至到期投资", n(15), n(16), n(17), kKeepAB},  // rule 6
        {"长期股权投资", n(17), n(16), n(17), kKeepAB},  // rule 7
        {"长期债券投资", n(15), n(17), n(16), kKeepAB},  // rule 8
        {"其他流动资产", n(12), n(13), n(14), kKeepAB},  // rule 9
        {"委托贷款", n(12), n(13), n(14), kKeepAB},  // rule 9
        {"拨付所属资金", n(12), n(13), n(14), kKeepAB},  // rule 9
        {"递延税", n(30), n(32), n(28), kKeepAB},  // rule 10
        {"递延所得税", n(30), n(32), n(28), kKeepAB},  // rule 10
        {"递延", n(29), n(34), n(28), kKeepAB},  // rule 11
        {"长期应收款", n(16), n(32), n(28), kKeepAB},  // rule 12
        {"商誉", n(27), n(32), n(28), kKeepAB},  // rule 13
        {"投资性房地产", n(18), n(19), n(18), kKeepAB},  // rule 14
        {"固定资产减值准备", n(19), n(22), n(18), kKeepAB},  // before rule 15: its own 原制度 line
        {"固定资产", n(19), n(19), n(18), kKeepAB},  // rule 15
        {"无形资产减值准备", n(25), n(30), n(25), kKeepAB},  // rule 16
        {"无形资产", n(25), n(30), n(25), kKeepAB},  // rule 17
        {"应付工资", n(38), n(40), n(35), kKeepAB},  // rule 18
        {"上级拨入", n(42), n(45), n(39), kKeepAB},  // rule 19
        {"应付福利费", n(38), n(41), n(35), kKeepAB},  // rule 20
        {"应交税金", n(39), n(43), n(36), kKeepAB},  // rule 21
        {"应缴税金", n(39), n(43), n(36), kKeepAB},  // rule 21
        {"其他应交款", n(39), n(44), n(36), kKeepAB},  // rule 22
        {"应付股利", n(41), n(42), n(38), kKeepAB},  // rule 23
        {"预提费用", n(44), n(46), n(40), kKeepAB},  // rule 24
        {"预计负债", n(44), n(46), n(40), kKeepAB},  // rule 24
        {"代理业务负债", n(44), n(49), n(40), kKeepAB},  // rule 25
        {"应付债券", n(47), n(52), n(45), kKeepAB},  // rule 26
        {"未确认融资费用", n(48), n(53), n(43), kKeepAB},  // rule 27
        {"未实现融资费用", n(48), n(53), n(43), kKeepAB},  // rule 27
        {"未实现融资收益", n(48), n(53), n(43), kKeepAB},  // rule 27
        {"专项应付款", n(49), n(54), n(45), kKeepAB},  // rule 28
        {"代管基金", n(52), n(55), n(45), kKeepAB},  // rule 29
        {"实收资本", n(59), n(62), n(48), kKeepAB},  // rule 30
        {"股本", n(59), n(62), n(48), kKeepAB},  // rule 30
        {"库存股", n(59), n(62), n(48), kKeepAB},  // rule 30
        {"本年利润", n(63), n(68), n(51), kKeepAB},  // rule 31
        {"税金及附加", n(3), n(3), n(3), n(3)},  // rule 32
        {"产品销售收入", n(1), n(1), n(1), n(1)},  // rule 33
        {"主营业务收入", n(1), n(1), n(1), n(1)},  // rule 33
        {"营业收入", n(1), n(1), n(1), n(1)},  // rule 33
        {"产品销售成本", n(2), n(2), n(2), n(2)},  // rule 34
        {"经营成本", n(2), n(2), n(2), n(2)},  // rule 34
        {"投资成本", n(2), n(2), n(2), n(2)},  // rule 34
        {"主营业务成本", n(2), n(2), n(2), n(2)},  // rule 34
        {"营业成本", n(2), n(2), n(2), n(2)},  // rule 34
        {"补贴收入", n(12), n(11), n(22), n(17)},  // rule 35
        {"其他收益", n(12), n(12), n(22), n(10)},  // rule 36
        {"其他业务支出", n(2), n(5), n(2), n(2)},  // rule 37
        {"其它业务支出", n(2), n(5), n(2), n(2)},  // rule 37
        {"营业费用", n(4), n(6), n(11), n(4)},  // rule 38
        {"资产减值损失", n(7), n(13), n(24), n(14)},  // rule 39
        {"所得税", n(16), n(15), n(31), n(20)},  // rule 40
        {"往来", n(42), n(45), n(39), kKeepAB},  // rule 41
    };
    Book b;   // a preset that knows none of these names
    b.sheet(layout::kSettingsSheet);
    writeChart(b, QStringLiteral("科目设置表模板01"), {{1122, 1, "应收账款", 3, 5, 4, QVariant()}});
    std::vector<Account> rows;
    for (const auto& c : cases) rows.push_back({9999, 1, std::get<0>(c), 0, 0, 0, 77});
    writeChart(b, kChart, rows);
    ui::ScriptedAnswerer answers;
    answers.pushMessage(ui::vbYes);
    ASSERT_TRUE(reset(b));
    std::vector<Expect> expected;
    int r = 3;
    for (const auto& [name, v, x, z, ab] : cases) expected.push_back({r++, v, x, z, ab});
    check(b, expected);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("重设所有一级或二级科目的报表行次完成。"));
}

// Formulas of other columns, and of line cells the reset leaves as they are, are kept; a
// second run changes nothing; an empty name ends the walk; the import asks and tells nothing.
TEST_F(ReportLines, WritesOnlyChangedLineCellsAndStopsAtAnEmptyName) {
    Book b;
    preset(b);
    writeChart(b, kChart,
               {{1122, 1, "应收账款", 3, 5, 4, QVariant()},
                {112201, 2, "甲公司", QVariant(), QVariant(), QVariant(), QVariant()},
                {1221, 1, "", 1, 1, 1, 1},                     // empty name: the walk ends here
                {1002, 1, "银行存款", 0, 0, 0, 0}});
    sheet::Worksheet* chart = b.sheet(kChart);
    chart->Cells(4, V).setFormula(QStringLiteral("=\"\""));   // an unchanged line cell holding a formula
    chart->Cells(3, 23).setFormula(QStringLiteral("=V3*2"));  // W
    chart->Cells(4, 27).setFormula(QStringLiteral("=C4"));    // AA
    chart->Cells(3, V).setFormula(QStringLiteral("=1+2"));    // equal to the preset's 3: kept
    ui::ScriptedAnswerer answers;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(reset(b, 0, true));
        EXPECT_TRUE(answers.shown().empty());
        EXPECT_EQ(chart->Cells(3, V).Formula(), QStringLiteral("=1+2"));
        EXPECT_EQ(chart->Cells(3, 23).Formula(), QStringLiteral("=V3*2"));
        EXPECT_EQ(chart->Cells(4, 27).Formula(), QStringLiteral("=C4"));
        EXPECT_EQ(chart->Cells(4, V).Formula(), QStringLiteral("=\"\""));
        check(b, {{5, n(1), n(1), n(1), n(1)}, {6, n(0), n(0), n(0), n(0)}});
    }
}

TEST_F(ReportLines, VillageRuleAndUnmatchedNamesOfSystem30) {
    Book b;
    preset(b, 30);
    writeChart(b, kChart,
               {{1122, 1, "应收账款", 0, 0, 0, 5},
                {5001, 1, "劳务成本", 0, 0, 0, 5},
                {5002, 1, "生产成本", 0, 0, 0, 5},
                {1001, 1, "现金", 0, 0, 0, 5},                 // no keyword rules in this system
                {5603, 1, "财务费用", 0, 0, 0, 5},
                {560301, 2, "利息收入", 7, 7, 7, 7}});
    ui::ScriptedAnswerer answers;
    answers.pushMessage(ui::vbYes);
    ASSERT_TRUE(reset(b, 30));
    check(b, {{3, n(3), n(5), n(4), n(5)}, {4, n(6), n(2), n(2), n(5)}, {5, E, E, E, n(5)}, {6, E, E, E, n(5)},
              {8, E, E, n(19), n(7)}});
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("更新完成！如果有部分一级科目无法自动设置默认报表行次值，请联系软件客服或手动设置。"));
}

// No at the question, a missing preset, a preset name twice and an unknown system change nothing.
TEST_F(ReportLines, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(Book&)> spoil;
        int answer;
        const char* message;
        int system = 0;
    };
    const std::vector<Case> cases = {
        {"no", [](Book&) {}, ui::vbNo, nullptr},
        {"missing", [](Book& b) { b.wb->Sheets(QStringLiteral("科目设置表模板01"))->Delete(); }, ui::vbYes, "【科目设置表模板01】"},
        {"twice", [](Book& b) { b.rows(QStringLiteral("科目设置表模板01"), 10, {{1123, 1, "应收账款"}}); }, ui::vbYes, "“应收账款”出现了两次（第 3 行和第 10 行）"},
        {"system", [](Book& b) { b.setting(51, 40); }, ui::vbYes, "代码 40 无效", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book b;
        preset(b);
        writeChart(b, kChart, {{1122, 1, "应收账款", 0, 0, 0, 0}});
        c.spoil(b);
        ui::ScriptedAnswerer answers;
        answers.pushMessage(c.answer);
        EXPECT_FALSE(reset(b, c.system));
        if (c.message) EXPECT_TRUE(answers.lastMessage().contains(QString::fromUtf8(c.message))) << answers.lastMessage().toStdString();
        else EXPECT_EQ(answers.shown().size(), 1u);
        check(b, {{3, n(0), n(0), n(0), n(0)}});
    }
}

} // namespace

TEST(ReportLinesCommand, WithoutAnAccountSet) {
    ui::ScriptedAnswerer answers;
    EXPECT_FALSE(setup::resetReportLines(nullptr, 0, {}));
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示：没有打开的账套文件。"));
}
