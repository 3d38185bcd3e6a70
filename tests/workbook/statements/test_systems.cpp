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
#include "workbook/statements/ui/balancesheetrun.h"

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

} // namespace
