// The cash-flow statements of the database format on generated books (2,000 accounts, 200,000
// voucher lines over two years, as dbtool generate writes them with --system 1 --years 2 and
// --system 10), December and the fourth quarter of the later year. Goal: the page's fill (the
// year's lines read, classified and summed, the balances, the grid) under 0.5 s for a month and
// under 0.8 s for a quarter. The classification alone is measured too, and the statement's sums
// as the command reads them (streamed: the lines classified and summed as they are read).
// The small-enterprise statement as dbtool statement … cf-se runs it (the sums and the balance
// runs for the cash, all from one read of the lines) on one-year books of 200,000 and 1,000,000
// lines (dbtool generate OUT 2000 N --system 1), the first run after the book is made
// included, with its floor beside it: one plain scan of 凭证表 summing by code, item, year and
// month (goal: within 1.5 times the scan). Run the 1M cases alone: --benchmark_filter=1000000.
// "Smoke" runs use a small book.

#include "app/core/appstate.h"
#include "database/books/scan.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "bench/dbbooks.h"
#include "database/statements/cashflow.h"
#include "database/statements/ui/cashflowpage.h"
#include "platform/ui/core/dialogs.h"

#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

using dbstatements::CashFlowForm;

// the generator ends its years at the year it is given
constexpr int kReportYear = 2025, kYears = 2;

QString book(int system, int accounts, int lines) { return benchdb::systemBook(system, accounts, lines, kYears); }

CashFlowForm formOf(int system) { return system == 10 ? CashFlowForm::NonProfit : CashFlowForm::SmallEnterprise; }

// December (quarter 0) or the fourth quarter of the later year.
void openBook(const QString& path, int quarter) { benchdb::openBook(path, kReportYear, quarter ? 10 : 12, 12, quarter); }

// The filler on a laid-out page, as the period dialog's confirmation runs it.
void runFill(benchmark::State& st, int system, int quarter, int accounts, int lines) {
    openBook(book(system, accounts, lines), quarter);
    ui::ScriptedAnswerer answers;
    QWidget tab;
    tab.resize(1600, 900);
    dbstatementsui::CashFlowPage page(&tab, formOf(system));
    page.build();
    app::state().period.g_reportQuarter = std::int16_t(quarter);
    for (auto _ : st) {
        page.writeReport();
        benchmark::DoNotOptimize(page.grid->TextMatrix(page.grid->Rows() - 1, 4));
    }
    if (page.grid->TextMatrix(page.grid->Rows() - 1, 4).isEmpty()) st.SkipWithError("the statement stopped");
}

// The year's lines read and every cash line's item found, without the statement.
void runItems(benchmark::State& st, int system, int accounts, int lines) {
    const QString path = book(system, accounts, lines);
    for (auto _ : st) {
        const auto read = dbstatements::readCashVoucherLines(path, kReportYear, 12);
        benchmark::DoNotOptimize(dbstatements::cashFlowItems(formOf(system), dbstatements::cashAccountsSystem(path), read));
    }
}

// The statement's sums as the command reads them, December.
void runSums(benchmark::State& st, int system, int accounts, int lines) {
    const QString path = book(system, accounts, lines);
    for (auto _ : st) {
        const dbstatements::CashFlowSums sums = dbstatements::readCashFlowSums(formOf(system), path, kReportYear, {12, 12, 0});
        if (sums.stopped) st.SkipWithError("the statement stopped");
        benchmark::DoNotOptimize(sums.year[1]);
    }
}

// The statement as the tool asks for it (no item rows, no balance checks), December.
void runStatement(benchmark::State& st, int lines) {
    const QString path = benchdb::systemBook(0, 2000, lines);
    dbstatements::CashFlowRequest request;
    request.mdbPath = path;
    request.year = kReportYear;
    request.period = {12, 12, 0};
    request.checks = false;
    for (auto _ : st) {
        const dbstatements::CashFlowResult r = dbstatements::computeCashFlow(CashFlowForm::SmallEnterprise, request);
        if (!r.cells) st.SkipWithError("the statement stopped");
        benchmark::DoNotOptimize(r.cells);
    }
}

// The floor: one plain scan of the same book grouping by code, item, year and month.
void runScanFloor(benchmark::State& st, int lines) {
    const QString path = benchdb::systemBook(0, 2000, lines);
    for (auto _ : st) {
        db::Connection c(path, store::accountSetRequirements());
        benchmark::DoNotOptimize(dbbooks::referenceScan(c));
    }
}

} // namespace

BENCHMARK_CAPTURE(runStatement, SmallEnterprise200000, 200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(runScanFloor, Floor200000, 200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(runStatement, SmallEnterprise1000000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(runScanFloor, Floor1000000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(runStatement, SmokeStatement, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runFill, SmallEnterpriseMonth, 0, 0, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runFill, SmallEnterpriseQuarter, 0, 4, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runFill, NonProfitMonth, 10, 0, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runFill, NonProfitQuarter, 10, 4, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runItems, SmallEnterprise, 0, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runItems, NonProfit, 10, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runSums, SmallEnterprise, 0, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runSums, NonProfit, 10, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runFill, SmokeQuarter, 0, 4, 60, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runFill, SmokeNonProfit, 10, 0, 60, 2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return benchdb::runBenchmarks(argc, argv); }
