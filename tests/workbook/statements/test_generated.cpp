// The generated account sets of every system (booktool generate --system): each month's
// vouchers balance, every month ends with a closing voucher into the result account, and
// each balance sheet of the system balances in both columns.
#include "tests/workbook/statements/fixture.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "tools/bookgen/bigbook.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/statements/ui/balancesheetrun.h"

#include <gtest/gtest.h>

#include <map>

using namespace statements;
using sheet::CellValue;
using sheet::Worksheet;

namespace {

using statementtest::cents;

// Generates one account set per accounting system and checks it at two levels: the raw chart and
// voucher rows, then the balance sheets computed from them. Each case carries the system number,
// the code of its result account and the balance sheet commands that apply to it, each with the
// row of its totals. SetUp builds a new workbook for every test, so the test that spoils an
// opening balance does not affect the others. Tests that run commands must first attach the
// workbook, load its code structure and set the report period.
struct GeneratedCase {
    int system;
    QString resultAccount;
    std::vector<std::pair<Result (*)(), int>> commands;   // command and the row of its totals (0: 资产总计's)
};

// GoogleTest finds this by its name and uses it to print the parameter, which would otherwise
// appear as raw bytes.
void PrintTo(const GeneratedCase& c, std::ostream* os) { *os << "system " << c.system; }

class GeneratedBook : public ::testing::TestWithParam<GeneratedCase> {
protected:
    // Workbooks and state left by an earlier test are removed first, so the commands find nothing
    // but the set built here.
    void SetUp() override {
        sheet::Application& a = app::spreadsheetApplication();
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
        app::resetState();
        bookgen::BigBookOptions options;
        options.system = GetParam().system;
        // Asks for 300 accounts, about 3000 voucher lines and the year 2025. The first test checks
        // the chart size exactly and the line count within a tenth.
        wb = bookgen::buildBigBook(a, 300, 3000, 2025, options);
    }
    void TearDown() override {
        sheet::Application& a = app::spreadsheetApplication();
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
    }
    sheet::Workbook* wb = nullptr;
};

TEST_P(GeneratedBook, ChartOpeningAndVouchersBalance) {
    const GeneratedCase& c = GetParam();
    Worksheet* chart = wb->findSheet(layout::kChartSheet);
    ASSERT_NE(chart, nullptr);
    int accounts = 0;
    // Sums are kept in whole cents, so debit and credit can be compared exactly, without the
    // rounding errors of floating point.
    qint64 openDebit = 0, openCredit = 0;
    for (int r = 3; !readers::codeText(chart->Cells(r, 1).Value()).isEmpty(); ++r) {
        ++accounts;
        // Only level-1 rows are added up. Adding the sub-accounts as well would count the same
        // money again.
        if (chart->Cells(r, 2).Value().asNumber() != 1) continue;
        openDebit += cents(chart->Cells(r, layout::ccOpenDebit).Value());
        openCredit += cents(chart->Cells(r, layout::ccOpenCredit).Value());
    }
    EXPECT_EQ(accounts, 300) << "preset chart and sub-accounts";
    EXPECT_GT(openDebit, 0);
    EXPECT_EQ(openDebit, openCredit) << "level-1 openings";

    Worksheet* v = wb->findSheet(layout::kVoucherSheet);
    // The voucher rows are read in one block, which is larger than the 3300 lines accepted below.
    // Its indexes start at 1 at sheet row 3, so block row r is sheet row r + 2, as the failure
    // text says.
    const sheet::Block b = v->Cells(3, 1).Resize(4000, layout::vcColumnCount).Values();
    std::map<int, std::pair<qint64, qint64>> months;
    std::map<int, int> closings;   // month: lines on the result account in a 结转 voucher
    int lines = 0;
    for (int r = 1; r <= b.rows() && !b(r, 1).isEmpty(); ++r, ++lines) {
        const int month = vb::Month(b(r, 1).asNumber());
        months[month].first += cents(b(r, layout::vcDebit));
        months[month].second += cents(b(r, layout::vcCredit));
        EXPECT_TRUE(b(r, layout::vcCashFlow).isEmpty()) << "row " << r + 2;
        // The prefix match also takes sub-accounts of the result account.
        if (b(r, layout::vcSummary).asText().contains(QStringLiteral("结转")) &&
            readers::codeText(b(r, layout::vcCode)).startsWith(c.resultAccount))
            ++closings[month];
    }
    EXPECT_NEAR(lines, 3000, 300);
    // This has to stop the test on failure: the loop below visits only months that exist, so a
    // missing month would otherwise go unnoticed there.
    ASSERT_EQ(months.size(), 12u);
    for (const auto& [month, sums] : months) {
        EXPECT_EQ(sums.first, sums.second) << "month " << month;
        // A month without a closing line gets the value 0 from the map and fails here. Two such
        // lines fail as well.
        EXPECT_EQ(closings[month], 1) << "month " << month;
    }
}

TEST_P(GeneratedBook, EveryBalanceSheetOfTheSystemBalances) {
    const GeneratedCase& c = GetParam();
    ui::ScriptedAnswerer answers;
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    for (int month : {6, 12}) {
        app::state().period.g_reportYear = 2025;
        app::state().period.g_reportStartMonth = month;
        app::state().period.g_reportEndMonth = month;
        for (const auto& [run, totalRow] : c.commands) {
            answers.clear();
            ASSERT_EQ(run(), Result::Completed) << answers.lastMessage().toStdString();
            // no question: the row-36 check and the unbalanced warning stay silent
            EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
            // The sheet is looked up again after each run, since every command writes its form
            // under the same name.
            Worksheet* ws = wb->findSheet(kBalanceSheet);
            // Brings the formulas up to date before the totals are read.
            ws->Calculate();
            int row = totalRow;
            // Searches only when the case gives row 0. The first row from 5 to 50 whose column 1
            // contains the total's label is taken; a given row skips the loop.
            for (int i = 5; !row && i <= 50; ++i)
                if (ws->Cells(i, 1).Value().isText() && ws->Cells(i, 1).Value().asText().contains(QStringLiteral("资产总计"))) row = i;
            ASSERT_GT(row, 0);
            for (int col : {3, 4}) {
                // Without this, two empty totals would pass as balanced.
                EXPECT_GT(cents(ws->Cells(row, col).Value()), 0);
                // Assets stand in columns 3 and 4 and the other side four columns further right,
                // so column 3 is compared with 7 and column 4 with 8.
                EXPECT_EQ(cents(ws->Cells(row, col).Value()), cents(ws->Cells(row, col + 4).Value()))
                    << "system " << c.system << " month " << month << " row " << row << " col " << col;
            }
        }
    }
}

// Openings that do not balance (库存现金 raised by 1,000.00 and nothing against it): every form
// of the system says its totals differ, and the tools learn it for their exit status.
TEST_P(GeneratedBook, EveryBalanceSheetOfTheSystemSaysItDoesNotBalance) {
    const GeneratedCase& c = GetParam();
    Worksheet* chart = wb->findSheet(layout::kChartSheet);
    int cash = 0;
    for (int r = 3; !cash && !readers::codeText(chart->Cells(r, 1).Value()).isEmpty(); ++r)
        if (readers::codeText(chart->Cells(r, 1).Value()) == QStringLiteral("1001")) cash = r;
    ASSERT_GT(cash, 0);
    double opening = 0;
    readers::cellNumber(chart->Cells(cash, layout::ccOpenDebit).Value(), &opening);
    // Only the debit opening is raised, so the two sides end up 1,000.00 apart whatever the amount
    // was before.
    chart->Cells(cash, layout::ccOpenDebit).setValue(opening + 1000);
    ui::ScriptedAnswerer answers;
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    app::state().period.g_reportYear = 2025;
    app::state().period.g_reportStartMonth = 6;
    app::state().period.g_reportEndMonth = 6;
    for (std::size_t i = 0; i < c.commands.size(); ++i) {
        SCOPED_TRACE(i);
        answers.clear();
        // The unbalanced warning asks a question, so the answer No is queued before the command
        // starts. It goes after clear(), for each command separately. The command still has to
        // report Completed.
        answers.pushMessage(ui::vbNo);
        ASSERT_EQ(c.commands[i].first(), Result::Completed) << answers.lastMessage().toStdString();
        EXPECT_TRUE(statements::lastBalanceSheetUnbalanced());
        bool told = false;
        // All messages are searched, because the warning need not be the last one shown.
        for (const auto& m : answers.shown()) told = told || m.text.contains(QStringLiteral("借贷合计不平"));
        EXPECT_TRUE(told) << answers.lastMessage().toStdString();
    }
}

// The lambdas capture nothing, so they convert to plain function pointers and fetch the
// application state when they are called. System 20 gives row 0 because its total is found by
// label. The last argument names the tests by system number, such as System10, instead of by
// position.
INSTANTIATE_TEST_SUITE_P(Systems, GeneratedBook,
                         ::testing::Values(GeneratedCase{0, QStringLiteral("3103"), {{[] { return runBalanceSheet(app::state()); }, 38}, {[] { return runBalanceSheetOldFormat(app::state()); }, 44}, {[] { return runBalanceSheetSmallEnterprise(app::state()); }, 36}}},
                                           GeneratedCase{10, QStringLiteral("3101"), {{[] { return runBalanceSheet(app::state()); }, 35}, {[] { return runBalanceSheetSmallEnterprise(app::state()); }, 36}}},
                                           GeneratedCase{20, QStringLiteral("3301"), {{[] { return runBalanceSheet(app::state()); }, 0}}},
                                           GeneratedCase{30, QStringLiteral("3021"), {{[] { return runBalanceSheet(app::state()); }, 27}, {[] { return runBalanceSheetOldFormat(app::state()); }, 44}, {[] { return runBalanceSheetSmallEnterprise(app::state()); }, 36}}}),
                         [](const ::testing::TestParamInfo<GeneratedCase>& i) { return "System" + std::to_string(i.param.system); });

} // namespace
