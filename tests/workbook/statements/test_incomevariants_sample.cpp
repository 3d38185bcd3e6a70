// The 原制度格式, 小企业准则 and 利润表04 income statements end to end on the sample account
// set, for a month and a quarter: each gives the 净利润 of the 新准则格式 statement, which is
// what the closing vouchers moved into 本年利润 as the account balance engine sums it; C55
// swaps the 小企业准则 columns; the statement of one department holds that department's
// 管理费用 lines, counted here straight from 凭证表.
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/balancerequest.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tests/workbook/statements/fixture.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "sheetlayout/readers/vouchers.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/incomevariants.h"
#include "workbook/statements/ui/reportcommands.h"

#include <QHash>
#include <functional>
#include <gtest/gtest.h>

using namespace statements;
using sheet::CellValue;
using sheet::Worksheet;
using statementtest::cents;
namespace L = ::layout;
namespace S = layout::settings;

namespace {

struct PeriodCase {
    int start, end, quarter;
};
// March alone in month mode, then the first quarter. Quarter 0 means month mode, and both cases
// end in March, so their year-to-date figures cover the same months.
constexpr PeriodCase kPeriods[] = {{3, 3, 0}, {1, 3, 1}};

// Runs the statements on the sample book with the panel's item label replaced by the itemCaption
// member: a test chooses a department, or the whole set, by assigning that string before a run.
class SampleIncomeVariants : public statementtest::SampleBookTest {
protected:
    ui::ScriptedAnswerer answers;
    QString itemCaption = kNoItemCaption;

    void SetUp() override {
        openSample();
        // A fatal assertion inside openSample only returns from openSample itself, so SetUp has to
        // check for it before it uses the workbook.
        if (HasFatalFailure()) return;
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*wb);
        period({3, 3, 0});
        // Both hooks capture this fixture, so they must not outlive it; TearDown puts empty hooks
        // back before the object is destroyed.
        incomePanelHooks().itemCaption = [this] { return itemCaption; };
        incomePanelHooks().setItemCaption = [this](const QString& c) { itemCaption = c; };
    }
    void TearDown() override {
        incomePanelHooks() = IncomePanelHooks();
        SampleBookTest::TearDown();
    }
    static void period(const PeriodCase& p) {
        app::ReportPeriod& rp = app::state().period;
        rp.g_reportYear = 2025;
        rp.g_reportStartMonth = p.start;
        rp.g_reportEndMonth = p.end;
        rp.g_reportQuarter = std::int16_t(p.quarter);
    }
    Worksheet* output() { return wb->findSheet(kIncomeSheet); }
    qint64 at(int row, int column) { return cents(output()->Cells(row, column).Value()); }
    // Gives an empty string for a cell that holds a number or nothing, so a heading check fails on
    // such a cell instead of converting it.
    QString text(int row, int column) {
        const CellValue v = output()->Cells(row, column).Value();
        return v.isText() ? v.asText() : QString();
    }

    // 本年利润's credit minus debit in the account balance rows: the report month, the year.
    std::pair<qint64, qint64> profitMovement() {
        // The request is built from the current report period, so period() has to be called first.
        balances::BalanceRequest request = app::balanceRequest(app::state());
        request.items = false;
        const balances::BalanceReport report = balances::computeAccountBalances(*wb, request);
        std::pair<qint64, qint64> m{0, 0};
        bool found = false;
        for (const balances::BalanceRow& row : report.rows)
            if (row.key == QLatin1String(" 3103")) {
                const balances::BalanceFigures& f = row.figures;
                // Credit less debit makes a profit positive: credits of 500.00 against debits of
                // 380.00 give 12000 cents.
                m = {(f.periodCredit - f.periodDebit).cents(), (f.yearCredit - f.yearDebit).cents()};
                found = true;
            }
        // A missing row is reported here without ending the test, and the caller goes on with
        // zeros.
        EXPECT_TRUE(found) << "no 3103 in the balance rows";
        return m;
    }
};

// Each statement's 净利润: its row, and the columns of the period and of the year.
struct NetProfit {
    const char* name;
    std::function<Result()> run;
    int row, periodColumn, yearColumn;
};

TEST_F(SampleIncomeVariants, EveryFormGivesTheNetProfitOfTheClosing) {
    // The 小企业准则 form has the year in column 3 and the period in column 4, the reverse of the other
    // two.
    const NetProfit forms[] = {
        {"原制度格式", [] { return runIncomeStatementOldFormat(app::state()); }, 20, 3, 4},
        {"小企业准则", [] { return runIncomeStatementSmallEnterprise(app::state()); }, 36, 4, 3},
        {"利润表04", [] { return runIncomeStatement04(app::state()); }, 25, 3, 4},
    };
    for (const PeriodCase& p : kPeriods) {
        SCOPED_TRACE(p.quarter ? "Q1" : "March");
        period(p);
        ASSERT_EQ(runIncomeStatement(app::state()), Result::Completed);
        output()->Calculate();
        // The 新准则 figures are read out now, because the forms run below are read from the same
        // sheet.
        const qint64 newPeriod = at(21, 3), newYear = at(21, 4);
        // The period is set again before each step that depends on it, so no step relies on what
        // the run before left in the state.
        period(p);
        const auto [profitMonth, profitYear] = profitMovement();
        // the quarter's 本年利润 movement is the year's: the sample starts in January
        const qint64 profitPeriod = p.quarter ? profitYear : profitMonth;
        // Forms that all came out empty would agree with each other at zero; a non-zero movement
        // rules that out.
        EXPECT_NE(profitPeriod, 0);
        EXPECT_EQ(newPeriod, profitPeriod);
        EXPECT_EQ(newYear, profitYear);
        for (const NetProfit& f : forms) {
            SCOPED_TRACE(f.name);
            period(p);
            answers.clear();
            ASSERT_EQ(f.run(), Result::Completed) << answers.lastMessage().toStdString();
            // The run has to finish without showing a message, not merely report completion.
            EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join(QStringLiteral("|")).toStdString();
            output()->Calculate();
            EXPECT_EQ(at(f.row, f.periodColumn), profitPeriod);
            EXPECT_EQ(at(f.row, f.yearColumn), profitYear);
            EXPECT_EQ(text(4, f.periodColumn).isEmpty(), false);
            if (p.quarter) {
                EXPECT_EQ(text(4, f.periodColumn), QStringLiteral("本季金额"));
            }
            EXPECT_TRUE(text(3, 1).contains(QStringLiteral("江城示例商贸有限公司")));
        }
    }
}

TEST_F(SampleIncomeVariants, C55OfOneSwapsTheSmallEnterpriseColumns) {
    for (const PeriodCase& p : kPeriods) {
        SCOPED_TRACE(p.quarter ? "Q1" : "March");
        period(p);
        // An empty C55 gives the unswapped layout. It has to be cleared in each pass, since the
        // March pass leaves 1 in the cell for the quarter's.
        S::setSetting(*wb, S::SwapIncomeColumns, CellValue());
        ASSERT_EQ(runIncomeStatementSmallEnterprise(app::state()), Result::Completed);
        output()->Calculate();
        std::vector<std::pair<qint64, qint64>> plain;
        // Rows 5 to 36 go to indexes 0 to 31, so row 18 is found at index 13. Each pair is column
        // 3, then column 4: the year first, then the period.
        for (int r = 5; r <= 36; ++r) plain.push_back({at(r, 3), at(r, 4)});
        const QString yearHead = text(4, 3), periodHead = text(4, 4);
        EXPECT_EQ(yearHead, QStringLiteral("本年累计金额"));

        S::setSetting(*wb, S::SwapIncomeColumns, 1.0);
        period(p);
        ASSERT_EQ(runIncomeStatementSmallEnterprise(app::state()), Result::Completed);
        output()->Calculate();
        // The headings have to move together with the figures, otherwise the amounts would stand
        // under the wrong title.
        EXPECT_EQ(text(4, 3), periodHead);
        EXPECT_EQ(text(4, 4), yearHead);
        int differing = 0;
        for (int r = 5; r <= 36; ++r) {
            const auto [year, month] = plain[std::size_t(r - 5)];
            EXPECT_EQ(at(r, 3), month) << "row " << r;
            EXPECT_EQ(at(r, 4), year) << "row " << r;
            if (month != year) ++differing;
        }
        // in March the month and the year differ, so the swap shows; in Q1 they are one
        if (!p.quarter) {
            EXPECT_GT(differing, 3);
        }
    }
}

// Works out the department's expense from the voucher lines without the statement code, then
// compares it with the statement run for that department and with that of the whole set.
TEST_F(SampleIncomeVariants, DepartmentStatementHoldsItsOwnAdministrativeExpenses) {
    // the sample's 5602 lines of 3003 销售部 outside the closing vouchers, from 凭证表
    auto expected = [this](const PeriodCase& p) {
        Worksheet* v = wb->findSheet(L::kVoucherSheet);
        const readers::SheetColumns cols(*v, {L::vcDate, L::vcNumber, L::vcCode, L::vcDebit, L::vcCredit, L::vcItem});
        QHash<QString, bool> closing;
        struct Row { QString voucher; int month; qint64 net; };
        std::vector<Row> rows;
        for (int r = L::kFirstDataRow; r <= cols.rows(); ++r) {
            int y = 0, m = 0;
            // The first row whose date cannot be read ends the voucher lines.
            if (readers::voucherDate(cols, r, &y, &m) != readers::LineDate::Read) break;
            // Months before the start of the period stay in, because they belong to the
            // year-to-date sum.
            if (y != 2025 || m > p.end) continue;
            // The month is part of the key, so voucher 12 of January and voucher 12 of March stay
            // apart, as "1/12" and "3/12".
            const QString voucher = QString::number(m) + QLatin1Char('/') + readers::codeText(cols.at(r, L::vcNumber));
            const QString code = readers::codeText(cols.at(r, L::vcCode));
            // Any 3103 line marks its whole voucher as a closing one. This comes before the 5602
            // filter below, which would skip the 3103 line itself.
            if (code.startsWith(QStringLiteral("3103"))) closing[voucher] = true;
            double item = 0;
            if (!code.startsWith(QStringLiteral("5602")) || !readers::cellNumber(cols.at(r, L::vcItem), &item) || item != 3003) continue;
            // Debit less credit, so a credit line reduces the expense.
            rows.push_back({voucher, m, cents(cols.at(r, L::vcDebit)) - cents(cols.at(r, L::vcCredit))});
        }
        struct Sums { qint64 period = 0, year = 0; int lines = 0; };
        Sums s;
        // Closing vouchers are left out in a second pass, because a voucher's 3103 line may stand
        // below its 5602 lines. Counting the transfer to 3103 would cancel the expense it closes.
        for (const Row& r : rows) {
            if (closing.value(r.voucher)) continue;
            ++s.lines;
            s.year += r.net;
            // For March the year sums January to March and the period March alone; for the quarter
            // the start is 1 and both sums are equal.
            if (r.month >= p.start) s.period += r.net;
        }
        return s;
    };
    for (const PeriodCase& p : kPeriods) {
        SCOPED_TRACE(p.quarter ? "Q1" : "March");
        period(p);
        // The label holds the code, four spaces and the name; the statement's heading below shows
        // the two with a single space.
        itemCaption = QStringLiteral("3003    销售部");
        answers.clear();
        ASSERT_EQ(runIncomeStatementSmallEnterprise(app::state()), Result::Completed) << answers.lastMessage().toStdString();
        const auto e = expected(p);
        // With more than one line the figure has to be a sum; a statement that took just the first
        // line found would not pass unnoticed so easily.
        ASSERT_GT(e.lines, 1);
        EXPECT_NE(e.period, 0);
        EXPECT_EQ(at(18, 4), e.period);   // line 14 管理费用: 本月金额 (本季金额)
        EXPECT_EQ(at(18, 3), e.year);     // 本年累计金额
        EXPECT_EQ(text(3, 1), QStringLiteral(" 编制单位： 3003 销售部"));
        // a department of the sample books no income: every line but the expenses stays empty
        EXPECT_EQ(at(5, 3), 0);
        EXPECT_EQ(at(5, 4), 0);
        // After the run the ledger state still holds the item's code, while its name is empty.
        EXPECT_TRUE(app::state().ledger.g_auxItemName.isEmpty());
        EXPECT_EQ(app::state().ledger.g_auxItemCode, 3003);

        // the whole set's statement books more 管理费用 than the one department
        itemCaption = kNoItemCaption;
        period(p);
        ASSERT_EQ(runIncomeStatementSmallEnterprise(app::state()), Result::Completed);
        // Had the department's restriction outlasted its run, this figure would equal e.year and
        // not exceed it.
        EXPECT_GT(at(18, 3), e.year);
        EXPECT_TRUE(text(3, 1).contains(QStringLiteral("江城示例商贸有限公司")));
    }
}

} // namespace
