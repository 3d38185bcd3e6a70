// The income statement (会小企02表) and the activity statement (会民非02表, first layout) of the
// database format on generated books of two years (2,000 accounts, 200,000 voucher lines, as
// dbtool generate writes them with --system 1 --years 2 and --system 10 --years 2), December
// of the later year. Goal: a fill of the page (the two queries, the sums, the grid) under
// 0.5 s each. "Smoke" runs use a small book.

#include "bench/dbbooks.h"
#include "database/statements/ui/incomepage.h"
#include "platform/ui/core/dialogs.h"

#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

using dbstatementsui::ResultPage;

// 刷新 on a laid-out page for December 2025.
void runFill(benchmark::State& st, ResultPage kind, int accounts, int lines) {
    benchdb::openBook(benchdb::systemBook(kind == ResultPage::Income ? 0 : 10, accounts, lines, 2), 2025, 12, 12);
    ui::ScriptedAnswerer answers;
    QWidget tab;
    tab.resize(1600, 900);
    dbstatementsui::IncomeStatementPage page(&tab, kind);
    page.build();
    for (auto _ : st) {
        page.writeReport();
        benchmark::DoNotOptimize(page.grid->TextMatrix(page.grid->Rows() - 1, 4));
    }
    if (page.grid->TextMatrix(page.grid->Rows() - 1, 4).isEmpty() || !answers.messages().isEmpty())
        st.SkipWithError("the statement stayed empty");
}

} // namespace

BENCHMARK_CAPTURE(runFill, Income, ResultPage::Income, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runFill, Activity, ResultPage::Activity, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runFill, SmokeIncome, ResultPage::Income, 60, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runFill, SmokeActivity, ResultPage::Activity, 60, 2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return benchdb::runBenchmarks(argc, argv); }
