// The 新准则格式 income statement end to end on the sample account set, which closes every
// month: each line is the credit minus debit (debit minus credit for debit-side accounts) of
// its accounts with the closing vouchers left out, computed here straight from 凭证表, and
// 净利润 is what the closing vouchers moved into 本年利润. Every stop keeps the previous sheet.
#include "tests/workbook/statements/fixture.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "sheetlayout/readers/vouchers.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/ui/reportcommands.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace statements;
using sheet::CellValue;
using sheet::Worksheet;
namespace L = ::layout;

namespace {

// Opens the sample workbook for each test, runs the statement on it and compares the sheet with
// sums taken by a second, independent route in expected(). The runs that go through
// runIncomeStatement take their period from the program state, so period() has to be called before
// them.
class SampleIncomeStatement : public statementtest::SampleBookTest {
protected:
    void SetUp() override {
        openSample();
        // A failed ASSERT inside openSample() returns only from that function. Without the check
        // the steps below would go on with a workbook that was not opened.
        if (HasFatalFailure()) return;
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*wb);
        period(3, 3, 0);
    }
    // Writes to the program state that all tests share, so the value stays until the next call.
    // Quarter 0 means a report by months. The year is fixed at 2025, the only year that expected()
    // counts.
    static void period(int start, int end, int quarter) {
        app::ReportPeriod& p = app::state().period;
        p.g_reportYear = 2025;
        p.g_reportStartMonth = start;
        p.g_reportEndMonth = end;
        p.g_reportQuarter = std::int16_t(quarter);
    }
    // Looked up by name on each call, so the tests hold no sheet pointer from one run to the next.
    // It gives null while there is no such sheet.
    Worksheet* output() { return wb->findSheet(kIncomeSheet); }
    double amount(int row, int column) {
        double d = 0;
        const CellValue v = output()->Cells(row, column).Value();
        // A line whose sum is zero is not written, so an empty cell has to compare as 0.
        if (v.isEmpty()) return 0;
        EXPECT_TRUE(readers::cellNumber(v, &d)) << row << "," << column;
        return d;
    }
    // Takes formulas and not values, so a formula replaced by its result would show as a
    // difference. The area of 24 rows by 8 columns also holds the mark that the stop test puts in
    // row 10, column 8.
    QStringList snapshot(Worksheet* ws) {
        QStringList out;
        for (int r = 1; r <= 24; ++r)
            for (int c = 1; c <= 8; ++c) out << ws->Cells(r, c).Formula();
        return out;
    }
    // the row of the first level-1 income or expense account
    int incomeRow() {
        Worksheet* c = wb->findSheet(L::kChartSheet);
        for (int r = 3; r < 400; ++r)
            if (readers::codeText(c->Cells(r, 1).Value()).size() == 4 && c->Cells(r, 4).Value().isText() &&
                c->Cells(r, 4).Value().asText().contains(QStringLiteral("损益类")))
                return r;
        // ADD_FAILURE is used because ASSERT cannot stand in a function that returns a value; the
        // test fails but still needs a row to go on with.
        ADD_FAILURE() << "no income account";
        return 3;
    }

    // Line amounts and the result account's movement, straight from the sheets.
    struct Expected {
        std::map<int, std::pair<double, double>> lines;   // line -> period, year
        double profitPeriod = 0, profitYear = 0;           // credit minus debit of 3103
        double netPeriod = 0, netYear = 0;                  // credit minus debit of every summed account
    };
    // Works in two passes over the 2025 rows: the first finds the vouchers that touch 3103, the
    // second adds up the others. It uses none of the statement's own summing code, so an error
    // there cannot hide in the expected figures.
    Expected expected(int start, int end) {
        struct Account { int line; bool debit; };
        QHash<QString, Account> accounts;
        Worksheet* chart = wb->findSheet(L::kChartSheet);
        for (int r = 3; r < 400; ++r) {
            const QString code = readers::codeText(chart->Cells(r, 1).Value());
            const QString category = chart->Cells(r, 4).Value().isText() ? chart->Cells(r, 4).Value().asText() : QString();
            const CellValue line = chart->Cells(r, 22).Value();
            // Only level-1 accounts with a numeric line are kept; postings to their sub-accounts
            // join them later through the first four digits of the code.
            if (code.size() != 4 || !line.isNumber()) continue;
            if (!category.contains(QStringLiteral("损益类")) && category != QStringLiteral("收入类") && category != QStringLiteral("费用类"))
                continue;
            // Only the exact text 借 makes an account debit-sided; any other content, an empty cell
            // included, counts as credit. A code that appears twice keeps its last row, since
            // insert replaces.
            accounts.insert(code, {int(line.asNumber()), chart->Cells(r, 5).Value().isText() &&
                                                             chart->Cells(r, 5).Value().asText() == QStringLiteral("借")});
        }
        Worksheet* v = wb->findSheet(L::kVoucherSheet);
        const readers::SheetColumns cols(*v, {L::vcDate, L::vcNumber, L::vcCode, L::vcName, L::vcDebit, L::vcCredit});
        struct Row { int month; QString key; QString code; double net; bool closing = false; };
        std::vector<Row> rows;
        for (int r = 3; r <= cols.rows(); ++r) {
            int y = 0, m = 0;
            // The list ends at the first row whose date cannot be read. A readable date of another
            // year is merely skipped further down.
            if (readers::voucherDate(cols, r, &y, &m) != readers::LineDate::Read) break;
            double d = 0, c = 0;
            readers::cellNumber(cols.at(r, L::vcDebit), &d);
            readers::cellNumber(cols.at(r, L::vcCredit), &c);
            if (y != 2025) continue;
            // The month is part of the key, as in "3/12", so that equal voucher numbers in
            // different months stay separate vouchers. The net is credit minus debit.
            rows.push_back({m, QString::number(m) + QLatin1Char('/') + readers::codeText(cols.at(r, L::vcNumber)),
                            readers::codeText(cols.at(r, L::vcCode)), c - d});
        }
        // Has to be complete before anything is summed: the 3103 row may stand below the income
        // rows of its voucher, which would otherwise be counted already.
        QHash<QString, bool> closingVoucher;
        for (const Row& r : rows)
            if (r.code.startsWith(QStringLiteral("3103"))) closingVoucher[r.key] = true;
        Expected e;
        for (const Row& r : rows) {
            if (r.month > end) continue;
            const bool inPeriod = r.month >= start;
            // Taken before the closing vouchers are skipped, because every 3103 row belongs to one
            // of them and would be lost after that test.
            if (r.code.startsWith(QStringLiteral("3103"))) {
                if (inPeriod) e.profitPeriod += r.net;
                e.profitYear += r.net;
            }
            if (closingVoucher.value(r.key)) continue;
            const auto it = accounts.constFind(r.code.left(4));
            if (it == accounts.cend()) continue;
            // A cost with a debit of 30 has a net of -30 and shows as 30 on its line. The net sums
            // keep the original sign, so costs lower them and the total is the profit.
            const double signedAmount = it->debit ? -r.net : r.net;
            // The entry is created even when the row lies before the period, so a line with
            // movement only in earlier months is still checked, with a period amount of 0.
            auto& l = e.lines[it->line];
            if (inPeriod) l.first += signedAmount, e.netPeriod += r.net;
            l.second += signedAmount;
            e.netYear += r.net;
        }
        return e;
    }
    // Collects the messages a run shows, so tests can read them or demand that there are none. It
    // is cleared before a run whose messages matter.
    ui::ScriptedAnswerer answers;
};

// The header is expected in row 2, column 2, and c4 is the caption over the period column, in row
// 4, column 3.
struct PeriodCase {
    int start, end, quarter;
    const char* header;
    const char* c4;
};

TEST_F(SampleIncomeStatement, EachLineIsItsAccountsWithoutClosingAndNetProfitIsTheClosing) {
    const PeriodCase cases[] = {{1, 1, 0, " 2025 年 1 月份 ", "本月数"},
                                {2, 2, 0, " 2025 年 2 月份 ", "本月数"},
                                {3, 3, 0, " 2025 年 3 月份 ", "本月数"},
                                {1, 3, 1, " 2025 年 1 季度 ", "本季数"}};
    for (const PeriodCase& pc : cases) {
        SCOPED_TRACE(pc.header);
        period(pc.start, pc.end, pc.quarter);
        answers.clear();
        ASSERT_EQ(runIncomeStatement(app::state()), Result::Completed);
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join(QStringLiteral("|")).toStdString();
        ASSERT_NE(output(), nullptr);
        EXPECT_EQ(output()->Cells(2, 2).Value().asText(), QString::fromUtf8(pc.header));
        EXPECT_EQ(output()->Cells(4, 3).Value().asText(), QString::fromUtf8(pc.c4));
        EXPECT_TRUE(output()->Cells(3, 1).Value().asText().contains(QStringLiteral("江城示例商贸有限公司")));
        EXPECT_EQ(wb->findSheet(QStringLiteral("利润表模板01"))->Visible(), sheet::xlSheetHidden);
        const Expected e = expected(pc.start, pc.end);
        // Guards the loop below, which would pass without checking anything if expected() found no
        // accounts.
        ASSERT_GT(e.lines.size(), 3u);
        for (const auto& [line, sums] : e.lines) {
            const int row = line + 4;
            EXPECT_NEAR(amount(row, 3), sums.first, 0.001) << "line " << line;
            EXPECT_NEAR(amount(row, 4), sums.second, 0.001) << "line " << line;
        }
        // Recalculates the sheet before the net profit in row 21 is read, so that it reflects the
        // amounts just written.
        output()->Calculate();
        // Without real movement on 3103 the comparisons below could pass with zeros on both sides.
        EXPECT_GT(std::fabs(e.profitPeriod), 1.0);
        EXPECT_NEAR(amount(21, 3), e.profitPeriod, 0.005);
        EXPECT_NEAR(amount(21, 4), e.profitYear, 0.005);
        // The same cell is held against two sources: what the closing vouchers moved, and the sum
        // of the accounts without those vouchers. They agree only if exactly the closings were
        // left out.
        EXPECT_NEAR(amount(21, 3), e.netPeriod, 0.005);
        EXPECT_NEAR(amount(21, 4), e.netYear, 0.005);
        // The first quarter starts in January, so its period and its year to date cover the same
        // months.
        if (pc.quarter) {
            EXPECT_NEAR(amount(21, 3), amount(21, 4), 0.005);
        }
    }
}

TEST_F(SampleIncomeStatement, ASecondRunGivesTheSameSheet) {
    ASSERT_EQ(runIncomeStatement(app::state()), Result::Completed);
    const QStringList first = snapshot(output());
    ASSERT_EQ(runIncomeStatement(app::state()), Result::Completed);
    EXPECT_EQ(snapshot(output()), first);
    // Counts the statement sheets but not the templates, whose names begin with 利润表模板. A second
    // run must replace the sheet and not add another next to it.
    int copies = 0;
    for (int i = 1; i <= wb->SheetCount(); ++i)
        if (wb->Sheets(i)->Name().startsWith(kIncomeSheet) && !wb->Sheets(i)->Name().startsWith(QStringLiteral("利润表模板"))) ++copies;
    EXPECT_EQ(copies, 1);
}

TEST_F(SampleIncomeStatement, EveryStopKeepsThePreviousSheet) {
    struct Stop {
        const char* name;
        std::function<void(sheet::Workbook*)> spoil;
        const char* says;
    };
    // The functions run later, inside the loop, so incomeRow() searches the workbook opened for
    // its own case.
    const Stop stops[] = {
        {"template", [](sheet::Workbook* w) { w->findSheet(QStringLiteral("利润表模板01"))->Delete(); }, "利润表模板01"},
        {"chart sheet", [](sheet::Workbook* w) { w->findSheet(L::kChartSheet)->setName(QStringLiteral("科目")); }, "科目设置表"},
        {"voucher sheet", [](sheet::Workbook* w) { w->findSheet(L::kVoucherSheet)->setName(QStringLiteral("凭证")); }, "凭证表"},
        {"level-1 category", [this](sheet::Workbook* w) { w->findSheet(L::kChartSheet)->Cells(incomeRow(), 4).setValue(CellValue()); },
         "科目类别"},
        {"bad amount", [](sheet::Workbook* w) { w->findSheet(L::kVoucherSheet)->Cells(5, 6).setValue(CellValue::text(QStringLiteral("abc"))); }, "凭证表"},
        {"empty code", [](sheet::Workbook* w) { w->findSheet(L::kVoucherSheet)->Cells(5, 4).setValue(CellValue()); }, "科目代码 未录入"},
    };
    for (const Stop& s : stops) {
        // gtest has already called SetUp once; calling it again gives each case a fresh sample,
        // since a deleted template or a renamed sheet would spoil the next one.
        SetUp();
        period(2, 2, 0);
        ASSERT_EQ(runIncomeStatement(app::state()), Result::Completed) << s.name;
        // A mark that no run writes. It disappears if the sheet is rebuilt, even with the same
        // amounts.
        output()->Cells(10, 8).setValue(CellValue::text(QStringLiteral("previous")));
        const QStringList before = snapshot(output());
        s.spoil(wb);
        // The previous sheet is for February, so a run that wrote anything before it stopped would
        // also show in the header or the amounts.
        period(3, 3, 0);
        answers.clear();
        EXPECT_EQ(runIncomeStatement(app::state()), Result::Stopped) << s.name;
        EXPECT_TRUE(answers.messages().join(QStringLiteral("|")).contains(QString::fromUtf8(s.says)))
            << s.name << ": " << answers.messages().join(QStringLiteral("|")).toStdString();
        ASSERT_NE(output(), nullptr) << s.name;
        EXPECT_EQ(snapshot(output()), before) << s.name;
    }
}

// The command on a request: the period, the unit and the code structure come of the request,
// not of the program state, and a stop comes back as the outcome's message with nothing
// shown and nothing written; the handler shows it.
TEST_F(SampleIncomeStatement, TheCommandRunsOnItsRequestAndReturnsItsStop) {
    IncomeRequest rq;
    rq.application = &app::spreadsheetApplication();
    rq.workbook = wb;
    rq.system = app::state().params.g_accountingSystem;
    rq.period = {2025, 3, 3, 0};
    rq.unitName = QStringLiteral("请求单位");
    rq.levelDigits = app::state().params.g_dicLevelDigits;
    // the program state names another period and unit: the request wins
    period(1, 1, 0);
    // Set apart from the request's unit name, so the text in A3 shows which of the two was used.
    app::state().params.g_unitName = QStringLiteral("状态单位");
    answers.clear();
    const StatementOutcome done = incomeStatement(rq);
    EXPECT_EQ(done.result, Result::Completed);
    EXPECT_FALSE(done.stop);
    EXPECT_TRUE(done.showWorkbook);
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join(QStringLiteral("|")).toStdString();
    ASSERT_NE(output(), nullptr);
    EXPECT_EQ(output()->RangeA1(QStringLiteral("A3")).Value().asText(), QStringLiteral("编制单位： 请求单位"));
    EXPECT_TRUE(output()->RangeA1(QStringLiteral("B2")).Value().asText().contains(QStringLiteral("3 月"))) << output()->RangeA1(QStringLiteral("B2")).Value().asText().toStdString();

    const QStringList before = snapshot(output());
    // The first call on the same request succeeded, so the renamed sheet is the only cause of the
    // stop that follows.
    wb->findSheet(L::kVoucherSheet)->setName(QStringLiteral("凭证"));
    const StatementOutcome stopped = incomeStatement(rq);
    EXPECT_EQ(stopped.result, Result::Stopped);
    ASSERT_TRUE(stopped.stop);
    EXPECT_EQ(*stopped.stop, incomeMissingSheetMessage(L::kVoucherSheet, false));
    EXPECT_FALSE(stopped.showWorkbook);
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(snapshot(output()), before);
}

// A closing voucher without 结转 in its summary draws a warning and the run goes on: the
// command leaves the warning in its outcome and shows nothing; the handler shows the warnings
// first and the stop after them, as the run met them.
TEST_F(SampleIncomeStatement, WarningsComeBackBeforeTheStopAndTheHandlerShowsThemInOrder) {
    Worksheet* v = wb->findSheet(L::kVoucherSheet);
    int closingRow = 0, marchRow = 0;
    // Finds the first January row on 本年利润 and the first row of March, and ends once it has both.
    // Rows whose date cell holds no number are passed over.
    for (int r = 3; r < 2000 && (!closingRow || !marchRow); ++r) {
        const CellValue d = v->Cells(r, L::vcDate).Value();
        if (!d.isNumber()) continue;
        const int month = vb::Month(d.asNumber());
        const CellValue name = v->Cells(r, L::vcName).Value();
        if (!closingRow && month == 1 && name.isText() && name.asText().startsWith(QStringLiteral("本年利润"))) closingRow = r;
        if (!marchRow && month == 3) marchRow = r;
    }
    ASSERT_GT(closingRow, 0);
    // The warning's row must come before the row that will cause the stop; otherwise the run could
    // stop before it met the closing voucher.
    ASSERT_GT(marchRow, closingRow);
    // Only the row on 本年利润 loses its 结转, and that is the row whose summary is judged.
    v->Cells(closingRow, L::vcSummary).setValue(CellValue::text(QStringLiteral("调整")));
    const QString warning = closingWarningText(ClosingWarning::ThreeRule, closingRow, true);

    IncomeRequest rq;
    rq.application = &app::spreadsheetApplication();
    rq.workbook = wb;
    rq.system = app::state().params.g_accountingSystem;
    rq.period = {2025, 3, 3, 0};
    rq.levelDigits = app::state().params.g_dicLevelDigits;
    answers.clear();
    const StatementOutcome done = incomeStatement(rq);
    EXPECT_EQ(done.result, Result::Completed);
    // The voucher is of January and the report of March: the year-to-date sum reads it too, so it
    // is warned about all the same.
    EXPECT_EQ(done.notices, (std::vector<Notice>{{warning, 0, runTitle()}}));
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join(QStringLiteral("|")).toStdString();

    // Text in an amount cell turns the warned run into one that stops, in a row that the run
    // reaches after the closing voucher.
    v->Cells(marchRow, L::vcDebit).setValue(CellValue::text(QStringLiteral("一百")));
    const StatementOutcome stopped = incomeStatement(rq);
    EXPECT_EQ(stopped.result, Result::Stopped);
    // A stop does not discard the notices gathered before it.
    EXPECT_EQ(stopped.notices.size(), 1u);
    ASSERT_TRUE(stopped.stop);
    EXPECT_TRUE(answers.messages().isEmpty());

    // The handler reads the program state, which SetUp left at March, so it meets the same warning
    // and the same stop as the request did.
    EXPECT_EQ(runIncomeStatement(app::state()), Result::Stopped);
    EXPECT_EQ(answers.messages(), (QStringList{warning, *stopped.stop}));
}

} // namespace
