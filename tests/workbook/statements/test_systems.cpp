// A small account set of every system, made from its template with the preset chart:
// balanced openings, unclosed income and expenses, a 累计折旧 credit, a restricted income
// leaf (非营利) and budget accounts (政府). Each balance sheet of the system balances in both
// columns.
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "templates/generator.h"
#include "tests/workbook/statements/fixture.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/ui/balancesheetrun.h"
#include "workbook/statements/ui/reportcommands.h"

#include <gtest/gtest.h>

using namespace statements;
using sheet::CellValue;
using sheet::Worksheet;

namespace {

using statementtest::cents;

struct Line {
    const char* code;
    double dr, cr;
};

struct SystemCase {
    int system;
    std::vector<Line> openings;            // 科目设置表 P and Q
    std::vector<Line> vouchers;            // one voucher in February
    std::vector<std::pair<Result (*)(), int>> sheets;   // command and the row of its totals
    const char* restrictedLeafOf = nullptr; // a 损益类（限定性） sub-account added under it
    std::vector<Result (*)()> notOffered = {};   // formats the system's report tab does not offer
    const char* name = "";
};

void setChartLine(Worksheet* chart, const QString& code, double dr, double cr) {
    for (int r = 3; r < 400; ++r)
        if (readers::codeText(chart->Cells(r, 1).Value()) == code) {
            chart->Cells(r, 16).setValue(dr);
            chart->Cells(r, 17).setValue(cr);
            return;
        }
    FAIL() << "no account " << code.toStdString();
}

class EachSystemBalances : public ::testing::TestWithParam<int> {};

TEST_P(EachSystemBalances, EveryFormatOfTheSystemBalancesInBothColumns) {
    const std::vector<SystemCase> cases = {
        {0, {{"1001", 5000, 0}, {"1601", 20000, 0}, {"1602", 0, 5000}, {"3001", 0, 20000}},
         {{"1002", 3000, 0}, {"5001", 0, 3000}, {"5602", 800, 0}, {"1001", 0, 800}, {"1403", 1000, 0}, {"2202", 0, 1000}},
         {{[] { return runBalanceSheet(app::state()); }, 38}, {[] { return runBalanceSheetOldFormat(app::state()); }, 44}, {[] { return runBalanceSheetSmallEnterprise(app::state()); }, 36}}},
        {10, {{"1001", 5000, 0}, {"1501", 8000, 0}, {"1502", 0, 2000}, {"3101", 0, 11000}},
         {{"1002", 3000, 0}, {"4101", 0, 3000}, {"5201", 500, 0}, {"1001", 0, 500}},
         {{[] { return runBalanceSheet(app::state()); }, 35}, {[] { return runBalanceSheetSmallEnterprise(app::state()); }, 36}}, "4101", {[] { return runBalanceSheetOldFormat(app::state()); }}, "民间非营利组织会计制度"},
        {20, {{"1001", 5000, 0}, {"1601", 8000, 0}, {"1602", 0, 2000}, {"3001", 0, 11000}},
         {{"1002", 3000, 0}, {"4001", 0, 3000}, {"5001", 500, 0}, {"1001", 0, 500}, {"8001", 3000, 0}, {"6001", 0, 3000}},
         {{[] { return runBalanceSheet(app::state()); }, 0}}, nullptr, {[] { return runBalanceSheetOldFormat(app::state()); }, [] { return runBalanceSheetSmallEnterprise(app::state()); }}, "政府会计制度"},
        {30, {{"1001", 5000, 0}, {"1051", 8000, 0}, {"1052", 0, 2000}, {"3001", 0, 11000}},
         {{"1002", 3000, 0}, {"5001", 0, 3000}, {"5041", 500, 0}, {"1001", 0, 500}},
         {{[] { return runBalanceSheet(app::state()); }, 27}, {[] { return runBalanceSheetOldFormat(app::state()); }, 44}, {[] { return runBalanceSheetSmallEnterprise(app::state()); }, 36}}},
    };
    const SystemCase& c = cases[std::size_t(GetParam())];
    sheet::Application& a = app::spreadsheetApplication();
    while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
    app::resetState();
    ui::ScriptedAnswerer answers;
    sheet::Workbook* wb = tpl::buildAccountSet(a, c.system);
    Worksheet* chart = wb->findSheet(layout::kChartSheet);
    for (const Line& l : c.openings) setChartLine(chart, QString::fromLatin1(l.code), l.dr, l.cr);
    QString restricted;
    if (c.restrictedLeafOf) {
        // a sub-account of category 损益类（限定性） right below its level-1 account
        for (int r = 3; r < 400; ++r)
            if (readers::codeText(chart->Cells(r, 1).Value()) == QString::fromLatin1(c.restrictedLeafOf)) {
                chart->Rows(r + 1).Insert();
                restricted = QString::fromLatin1(c.restrictedLeafOf) + QStringLiteral("01");
                chart->Cells(r + 1, 1).setValue(CellValue::text(restricted));
                chart->Cells(r + 1, 2).setValue(2.0);
                chart->Cells(r + 1, 3).setValue(CellValue::text(QStringLiteral("限定性捐赠")));
                chart->Cells(r + 1, 4).setValue(CellValue::text(QStringLiteral("损益类（限定性）")));
                chart->Cells(r + 1, 5).setValue(CellValue::text(QStringLiteral("贷")));
                break;
            }
    }
    Worksheet* v = wb->findSheet(layout::kVoucherSheet);
    int r = 3;
    auto line = [&](const QString& code, double dr, double cr) {
        v->Cells(r, 1).setDate(vb::DateSerial(2025, 2, 10));
        v->Cells(r, 2).setValue(CellValue::text(QStringLiteral("记-1")));
        v->Cells(r, 4).setValue(CellValue::text(code));
        if (dr) v->Cells(r, 6).setValue(dr);
        if (cr) v->Cells(r, 7).setValue(cr);
        ++r;
    };
    for (const Line& l : c.vouchers) line(QString::fromLatin1(l.code), l.dr, l.cr);
    if (!restricted.isEmpty()) {
        line(QStringLiteral("1002"), 700, 0);
        line(restricted, 0, 700);
    }
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    app::state().period.g_reportYear = 2025;
    app::state().period.g_reportEndMonth = 2;
    for (const auto& [run, totalRow] : c.sheets) {
        answers.clear();
        ASSERT_EQ(run(), Result::Completed) << answers.lastMessage().toStdString();
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
        Worksheet* ws = wb->findSheet(kBalanceSheet);
        ws->Calculate();
        // the grand totals: the last row whose left caption has 总计 or 资产合计
        int row = totalRow;
        if (!row)
            for (int i = 5; i <= 50; ++i)
                if (ws->Cells(i, 1).Value().isText() && ws->Cells(i, 1).Value().asText().contains(QStringLiteral("资产总计"))) row = i;
        ASSERT_GT(row, 0);
        for (int col : {3, 4}) {
            EXPECT_EQ(cents(ws->Cells(row, col).Value()), cents(ws->Cells(row, col + 4).Value()))
                << "system " << c.system << " row " << row << " col " << col;
            EXPECT_GT(cents(ws->Cells(row, col).Value()), 0);
        }
        if (!restricted.isEmpty() && run == [] { return runBalanceSheet(app::state()); }) {
            // 限定性净资产 (row 30) holds the restricted leaf, 非限定性净资产 the rest
            EXPECT_EQ(cents(ws->Cells(30, 8).Value()), 70000);
            EXPECT_EQ(cents(ws->Cells(29, 8).Value()), 1100000 + 300000 - 50000);
        }
    }
    // A format the system has no template for by design says so, and names no upgrade; the
    // last balance sheet stays.
    for (Result (*run)() : c.notOffered) {
        answers.clear();
        const QString before = wb->findSheet(kBalanceSheet)->Cells(5, 1).Text();
        EXPECT_EQ(run(), Result::Stopped);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("不适用于%1的账套").arg(QString::fromUtf8(c.name))))
            << answers.lastMessage().toStdString();
        EXPECT_FALSE(answers.lastMessage().contains(QStringLiteral("升级")));
        EXPECT_EQ(wb->findSheet(kBalanceSheet)->Cells(5, 1).Text(), before);
    }
    while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
}

INSTANTIATE_TEST_SUITE_P(Systems, EachSystemBalances, ::testing::Values(0, 1, 2, 3));

// A set of one system with its openings and vouchers, attached, for the statements of a period.
class SystemYear : public ::testing::Test {
public:
    void TearDown() override { close(); }
    void close() {
        sheet::Application& a = app::spreadsheetApplication();
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
        app::resetState();
    }
    void make(int system, const std::vector<Line>& openings) {
        close();
        wb = tpl::buildAccountSet(app::spreadsheetApplication(), system);
        for (const Line& l : openings) setChartLine(wb->findSheet(layout::kChartSheet), QString::fromLatin1(l.code), l.dr, l.cr);
        vouchers = wb->findSheet(layout::kVoucherSheet);
    }
    void line(int year, int month, const char* number, const char* summary, const char* code, const char* name, double dr, double cr) {
        vouchers->Cells(row, 1).setDate(vb::DateSerial(year, month, 28));
        vouchers->Cells(row, 2).setValue(CellValue::text(QString::fromUtf8(number)));
        vouchers->Cells(row, 3).setValue(CellValue::text(QString::fromUtf8(summary)));
        vouchers->Cells(row, 4).setValue(CellValue::text(QString::fromLatin1(code)));
        vouchers->Cells(row, 5).setValue(CellValue::text(QString::fromUtf8(name)));
        if (dr) vouchers->Cells(row, 6).setValue(dr);
        if (cr) vouchers->Cells(row, 7).setValue(cr);
        ++row;
    }
    void attachFor(int year, int startMonth, int endMonth) {
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*wb);
        app::AppState& as = app::state();
        as.period.g_reportYear = year;
        as.period.g_reportStartMonth = startMonth;
        as.period.g_reportEndMonth = endMonth;
        as.period.g_reportQuarter = 0;
    }
    // The sheet's row whose line-number cell (column `lineColumn`) holds `line`; 0 for none.
    static int rowOfLine(Worksheet* ws, int lineColumn, int line) {
        for (int r = 5; r <= 60; ++r)
            if (ws->Cells(r, lineColumn).Value().isNumber() && ws->Cells(r, lineColumn).Value().asNumber() == line) return r;
        return 0;
    }
    // The balance sheet made now: its 未分配收益 (line 52) in `column`, in cents; -1 for none.
    qint64 undistributedOnBalanceSheet(int column) {
        EXPECT_EQ(runBalanceSheet(app::state()), Result::Completed) << answers.lastMessage().toStdString();
        Worksheet* bs = wb->findSheet(kBalanceSheet);
        if (!bs) return -1;
        bs->Calculate();
        const int undistributed = rowOfLine(bs, 6, 52);
        EXPECT_GT(undistributed, 0);
        return undistributed > 0 ? cents(bs->Cells(undistributed, column).Value()) : -1;
    }
    sheet::Workbook* wb = nullptr;
    Worksheet* vouchers = nullptr;
    int row = 3;
    ui::ScriptedAnswerer answers;
};

// The village 收益及收益分配表 over a year with an opening undistributed balance, an earlier
// year's unclosed income, a distribution, the closing and the year-end transfers: its
// 年末未分配收益 is the balance sheet's 未分配收益 at every month end, before the closing and after.
TEST_F(SystemYear, VillageUndistributedIncomeReachesTheBalanceSheet) {
    make(30, {{"1002", 37000, 0}, {"3022", 0, 37000}, {"302210", 0, 37000}});
    line(2024, 6, "记-1", "承包费", "1002", "银行存款", 500, 0);
    line(2024, 6, "记-1", "承包费", "5011", "发包及上交收入", 0, 500);
    line(2025, 3, "记-1", "经营收入", "1002", "银行存款", 10000, 0);
    line(2025, 3, "记-1", "经营收入", "5001", "经营收入", 0, 10000);
    line(2025, 3, "记-2", "管理费用", "5041", "管理费用", 1500, 0);
    line(2025, 3, "记-2", "管理费用", "1002", "银行存款", 0, 1500);
    line(2025, 6, "记-1", "提取公益金", "302202", "收益分配-提取公益金", 6000, 0);
    line(2025, 6, "记-1", "提取公益金", "301103", "公积公益金-公益金", 0, 6000);
    line(2025, 6, "记-2", "农户分配", "302205", "收益分配-农户分配", 2000, 0);
    line(2025, 6, "记-2", "农户分配", "1002", "银行存款", 0, 2000);
    line(2025, 12, "转-1", "结转本年收益", "5001", "经营收入", 10000, 0);
    line(2025, 12, "转-1", "结转本年收益", "5041", "管理费用", 0, 1500);
    line(2025, 12, "转-1", "结转本年收益", "3021", "本年收益", 0, 8500);
    // the year-end transfers into 未分配收益 stay among the undistributed accounts
    line(2025, 12, "转-2", "结转本年收益", "3021", "本年收益", 8500, 0);
    line(2025, 12, "转-2", "结转本年收益", "302210", "收益分配-未分配收益", 0, 8500);
    line(2025, 12, "转-3", "结转收益分配", "302210", "收益分配-未分配收益", 8000, 0);
    line(2025, 12, "转-3", "结转收益分配", "302202", "收益分配-提取公益金", 0, 6000);
    line(2025, 12, "转-3", "结转收益分配", "302205", "收益分配-农户分配", 0, 2000);
    const struct {
        int month;
        double opening, reserve, households, end;
    } cases[] = {
        {3, 37500, 0, 0, 37500 + 8500},
        {6, 37500, 6000, 2000, 37500 + 8500 - 8000},
        {12, 37500, 6000, 2000, 37500 + 8500 - 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        attachFor(2025, c.month, c.month);
        answers.clear();
        ASSERT_EQ(runIncomeStatement(app::state()), Result::Completed) << answers.lastMessage().toStdString();
        Worksheet* is = wb->findSheet(kIncomeSheet);
        is->Calculate();
        auto year = [&](int line) { return cents(is->Cells(rowOfLine(is, 2, line), 4).Value()); };
        EXPECT_EQ(year(20), 850000);
        EXPECT_EQ(year(22), qint64(c.opening * 100));
        EXPECT_EQ(year(25), qint64(c.reserve * 100));
        EXPECT_EQ(year(28), qint64(c.households * 100));
        EXPECT_EQ(year(30), qint64(c.end * 100));
        // the month alone: no opening after January
        EXPECT_EQ(cents(is->Cells(rowOfLine(is, 2, 22), 3).Value()), 0);

        EXPECT_EQ(undistributedOnBalanceSheet(8), year(30)) << "未分配收益 at the month's end";
        EXPECT_EQ(undistributedOnBalanceSheet(7), year(22)) << "未分配收益 at the year's start";
    }
}

// Blanks around a line's code are none of it, for the distribution part as for the balance
// sheet: a distribution typed " 302202 " is still 提取公积公益金, and 年末未分配收益 still meets
// the balance sheet's 未分配收益.
TEST_F(SystemYear, VillageDistributionReadsACodeWithBlanksAroundIt) {
    make(30, {{"1002", 37000, 0}, {"3022", 0, 37000}, {"302210", 0, 37000}});
    line(2025, 3, "记-1", "经营收入", "1002", "银行存款", 10000, 0);
    line(2025, 3, "记-1", "经营收入", " 5001", "经营收入", 0, 10000);
    line(2025, 6, "记-1", "提取公益金", " 302202 ", "收益分配-提取公益金", 6000, 0);
    line(2025, 6, "记-1", "提取公益金", "301103 ", "公积公益金-公益金", 0, 6000);
    attachFor(2025, 6, 6);
    ASSERT_EQ(runIncomeStatement(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    Worksheet* is = wb->findSheet(kIncomeSheet);
    is->Calculate();
    auto year = [&](int line) { return cents(is->Cells(rowOfLine(is, 2, line), 4).Value()); };
    EXPECT_EQ(year(20), 1000000);
    EXPECT_EQ(year(25), 600000);
    EXPECT_EQ(year(30), (37000 + 10000 - 6000) * 100);
    EXPECT_EQ(undistributedOnBalanceSheet(8), year(30));
}

// The 小企业准则 income statement of a village set after its closing: the closing voucher, known
// by 本年收益, moves nothing, and the year's income stays in the year column.
TEST_F(SystemYear, VillageSmallEnterpriseStatementLeavesTheClosingOut) {
    make(30, {});
    line(2025, 3, "记-1", "经营收入", "1002", "银行存款", 10000, 0);
    line(2025, 3, "记-1", "经营收入", "5001", "经营收入", 0, 10000);
    line(2025, 12, "记-1", "经营收入", "1002", "银行存款", 700, 0);
    line(2025, 12, "记-1", "经营收入", "5001", "经营收入", 0, 700);
    line(2025, 12, "转-1", "结转本年收益", "5001", "经营收入", 10700, 0);
    line(2025, 12, "转-1", "结转本年收益", "3021", "本年收益", 0, 10700);
    attachFor(2025, 12, 12);
    ASSERT_EQ(runWholeSetIncomeStatementSmallEnterprise(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    Worksheet* is = wb->findSheet(kIncomeSheet);
    const int revenue = rowOfLine(is, 2, 1);
    ASSERT_GT(revenue, 0);
    EXPECT_EQ(cents(is->Cells(revenue, 3).Value()), 1070000) << "本年累计";
    EXPECT_EQ(cents(is->Cells(revenue, 4).Value()), 70000) << "本月";
}

// The cash-flow forms a system's sets carry no template for say so, and name no upgrade: a
// government unit has neither form, a village collective the small-enterprise one alone.
TEST_F(SystemYear, CashFlowFormsTheSystemHasNot) {
    const struct {
        int system;
        Result (*command)(app::AppState&);
        const char* says;
    } cases[] = {
        {20, runCashFlowStatement, "小企业准则格式（会小企03表）的现金流量表不适用于政府会计制度的账套"},
        {20, runNonProfitCashFlowStatement, "民非格式（会民非03表）的现金流量表不适用于政府会计制度的账套"},
        {30, runNonProfitCashFlowStatement, "民非格式（会民非03表）的现金流量表不适用于村集体经济组织会计制度的账套"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        make(c.system, {});
        line(2025, 2, "记-1", "收入", "1001", "现金", 100, 0);
        line(2025, 2, "记-1", "收入", c.system == 20 ? "4609" : "5031", "其他收入", 0, 100);
        attachFor(2025, 2, 2);
        answers.clear();
        EXPECT_EQ(c.command(app::state()), Result::Stopped);
        EXPECT_TRUE(answers.messages().join(QString()).contains(QString::fromUtf8(c.says))) << answers.lastMessage().toStdString();
        EXPECT_FALSE(answers.messages().join(QString()).contains(QStringLiteral("升级")));
        EXPECT_EQ(wb->findSheet(QStringLiteral("现金流量表")), nullptr);
    }
}

// 会政财01表: both deductions shown positive and subtracted alike, and a unit's signers.
TEST_F(SystemYear, GovernmentBalanceSheetDeductionsAndSigners) {
    make(20, {{"1002", 200000, 0}, {"1601", 300000, 0}, {"1602", 0, 65200.03}, {"1701", 100000, 0}, {"1702", 0, 24000}, {"3001", 0, 510799.97}});
    line(2025, 2, "记-1", "摊销", "5001", "业务活动费用", 2000, 0);
    line(2025, 2, "记-1", "摊销", "1702", "无形资产累计摊销", 0, 2000);
    layout::settings::setSetting(*wb, layout::settings::Head, QStringLiteral("张三"));
    attachFor(2025, 2, 2);
    ASSERT_EQ(runBalanceSheet(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    Worksheet* bs = wb->findSheet(kBalanceSheet);
    bs->Calculate();
    // closing in C, opening in D
    auto at = [&](int line, int column) { return cents(bs->Cells(rowOfLine(bs, 2, line), column).Value()); };
    EXPECT_EQ(at(20, 3), 6520003);
    EXPECT_EQ(at(25, 3), 2600000);
    EXPECT_EQ(at(25, 4), 2400000);
    EXPECT_EQ(at(26, 3), 7400000) << "无形资产净值";
    EXPECT_EQ(at(21, 3), 23479997) << "固定资产净值";
    EXPECT_TRUE(bs->Cells(rowOfLine(bs, 2, 25), 1).Text().contains(QStringLiteral("减：")));
    const int total = rowOfLine(bs, 2, 41), claims = rowOfLine(bs, 6, 82);
    for (int c : {3, 4}) EXPECT_EQ(cents(bs->Cells(total, c).Value()), cents(bs->Cells(claims, c + 4).Value())) << c;
    EXPECT_EQ(bs->Cells(39, 1).Text(), QStringLiteral("    单位负责人：张三"));
    for (int c = 1; c <= 8; ++c) EXPECT_FALSE(bs->Cells(39, c).Text().contains(QStringLiteral("企业"))) << c;
}

} // namespace
