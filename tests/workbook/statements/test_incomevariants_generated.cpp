// A generated small-enterprise book over two years (booktool generate --years 2): every month
// of both years balances and is closed once, the balance sheet of the second year still
// balances with the first year brought forward, and the previous year's column of the
// 小企业准则 statement and of 利润表04 is the year column of the first year's statement.
#include "tests/workbook/statements/fixture.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "tools/bookgen/bigbook.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/statements/ui/balancesheetrun.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/incomevariants.h"
#include "workbook/statements/ui/reportcommands.h"

#include <gtest/gtest.h>

#include <map>

using namespace statements;
using sheet::Worksheet;
using statementtest::cents;

namespace {

// Each test gets a freshly generated book, made the attached workbook with its code structure
// loaded, because the statement runs take app::state() and are given no workbook.
class TwoYearBook : public ::testing::Test {
protected:
    sheet::Workbook* wb = nullptr;
    ui::ScriptedAnswerer answers;

    void SetUp() override {
        sheet::Application& a = app::spreadsheetApplication();
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
        // The state is reset only once the earlier books are closed, and before the new book is
        // built and attached.
        app::resetState();
        bookgen::BigBookOptions options;
        options.system = 0;
        options.years = 2;
        // 2025 is the last year of the book: with years = 2 the vouchers run from January 2024 to
        // December 2025. 3000 is the approximate number of voucher lines, which the first test
        // checks to within 300.
        wb = bookgen::buildBigBook(a, 300, 3000, 2025, options);
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*wb);
    }
    void TearDown() override {
        sheet::Application& a = app::spreadsheetApplication();
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
        app::resetState();
    }
    // Sets single-month mode: start and end are the same month and the quarter is 0.
    static void month(int year, int m) {
        app::ReportPeriod& p = app::state().period;
        p.g_reportYear = year;
        p.g_reportStartMonth = m;
        p.g_reportEndMonth = m;
        p.g_reportQuarter = 0;
    }
    // Looks the sheet up again on each call, so no pointer is kept from one run to the next.
    Worksheet* output() { return wb->findSheet(kIncomeSheet); }
};

TEST_F(TwoYearBook, EveryMonthOfBothYearsBalancesAndCloses) {
    Worksheet* v = wb->findSheet(layout::kVoucherSheet);
    // The block starts at sheet row 3 and is indexed from 1, so block row r is sheet row r + 2.
    // Its 4000 rows leave room above the 3300 lines the test accepts at most.
    const sheet::Block b = v->Cells(3, 1).Resize(4000, layout::vcColumnCount).Values();
    std::map<std::pair<int, int>, std::pair<qint64, qint64>> months;
    std::map<std::pair<int, int>, int> closings;
    double previous = 0;
    int lines = 0;
    for (int r = 1; r <= b.rows() && !b(r, 1).isEmpty(); ++r, ++lines) {
        const double date = b(r, 1).asNumber();
        EXPECT_GE(date, previous) << "row " << r + 2 << " out of date order";
        previous = date;
        const std::pair<int, int> key{vb::Year(date), vb::Month(date)};
        // Sums are kept in whole cents, so debit and credit can be compared for exact equality.
        months[key].first += cents(b(r, layout::vcDebit));
        months[key].second += cents(b(r, layout::vcCredit));
        // A closing is counted by its 3103 line with 结转 in the summary; a second such line in a
        // month would make the count 2 and fail.
        if (b(r, layout::vcSummary).asText().contains(QStringLiteral("结转")) &&
            readers::codeText(b(r, layout::vcCode)).startsWith(QStringLiteral("3103")))
            ++closings[key];
    }
    EXPECT_NEAR(lines, 3000, 300);
    ASSERT_EQ(months.size(), 24u);
    EXPECT_EQ(months.begin()->first, std::make_pair(2024, 1));
    EXPECT_EQ(months.rbegin()->first, std::make_pair(2025, 12));
    for (const auto& [key, sums] : months) {
        EXPECT_EQ(sums.first, sums.second) << key.first << "-" << key.second;
        // A month without a closing has no entry in the map; operator[] then yields 0, which fails
        // against 1.
        EXPECT_EQ(closings[key], 1) << key.first << "-" << key.second;
    }

    // the first year's lines carried into the second year's openings
    month(2025, 6);
    answers.clear();
    ASSERT_EQ(runBalanceSheet(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    Worksheet* ws = wb->findSheet(kBalanceSheet);
    ws->Calculate();
    for (int col : {3, 4}) EXPECT_EQ(cents(ws->Cells(38, col).Value()), cents(ws->Cells(38, col + 4).Value())) << col;
}

TEST_F(TwoYearBook, PreviousYearColumnIsTheFirstYearsStatement) {
    // December's year column covers the whole of 2024. Its figures are copied into numbers because
    // the later forms are read from the same sheet name.
    month(2024, 12);
    ASSERT_EQ(runIncomeStatement(app::state()), Result::Completed);
    output()->Calculate();
    const qint64 netProfit2024 = cents(output()->Cells(21, 4).Value());
    const qint64 revenue2024 = cents(output()->Cells(5, 4).Value());
    // An empty previous year column would match a zero profit, so the comparison needs a non-zero
    // one.
    ASSERT_NE(netProfit2024, 0);
    ASSERT_GT(revenue2024, 0);

    struct Form { const char* name; Result (*run)(app::AppState&); int netRow; };
    const Form forms[] = {{"小企业准则", runIncomeStatementSmallEnterprise, 36}, {"利润表04", runIncomeStatement04, 25}};
    for (const Form& f : forms) {
        month(2025, 12);
        answers.clear();
        ASSERT_EQ(f.run(app::state()), Result::Completed) << f.name << ": " << answers.lastMessage().toStdString();
        output()->Calculate();
        EXPECT_EQ(cents(output()->Cells(f.netRow, 5).Value()), netProfit2024) << f.name;
        // Column 3 holds a figure of 2025 on both forms; were it equal to the 2024 profit, the
        // check on column 5 could not tell the years apart.
        EXPECT_NE(cents(output()->Cells(f.netRow, 3).Value()), netProfit2024) << f.name;
    }
    // 利润表04's line 1 is the 新准则 line 1 (the 小企业准则 form also puts 公允价值变动损益 there)
    EXPECT_EQ(cents(output()->Cells(5, 5).Value()), revenue2024);
}

} // namespace
