// What printing adds to a statement page's computation, for each of the seven prints, on
// generated books (2,000 accounts, 200,000 voucher lines, systems 1 and 10). Goal: under
// 0.3 s per print on the PDF back end (a real printer's driver adds its own time). The
// balance sheets and cash-flow statements print their computed tables; the income and
// activity prints take full hand-made tables (every amount cell written, the longest texts),
// which cost the most to draw. The computations are timed beside them for scale.

#include "app/core/appstate.h"
#include "bench/dbbooks.h"
#include "database/statements/cashflow.h"
#include "database/statements/ui/sheetruns.h"
#include "database/statements/statementprint.h"
#include "database/statements/ui/resultcommands.h"
#include "database/store/ui/hooks.h"
#include "platform/print/painterprinter.h"
#include "platform/print/recording.h"
#include "platform/ui/core/dialogs.h"

#include <benchmark/benchmark.h>

namespace {

using dbstatements::CellTable;
using dbstatements::StatementPrint;

// Readies the shared application state for one kind of book, at month 12 of 2025. runCompute and
// runPdf call it before compute(), which passes that same state on to the statement code.
void openBook(int system, int accounts, int lines) {
    benchdb::openBook(benchdb::systemBook(system, accounts, lines), 2025, 12, 12);
    // Set after the book is opened, so this value stands whatever opening did to the flag, and
    // every run computes under the same setting.
    app::state().flags.g_showAuxDetail = 0;
}

// Decides which book a print needs: the callers turn true into system 10 and false into system 0.
// A kind not listed here, such as IncomeStatement, counts as small-enterprise, so a new non-profit
// print must be added.
bool nonProfit(StatementPrint k) {
    return k == StatementPrint::NonProfitBalanceSheet || k == StatementPrint::NonProfitCashFlow ||
           k == StatementPrint::ActivityFirstLayout || k == StatementPrint::ActivitySecondLayout;
}

// The table the page would hand to the print.
std::optional<CellTable> compute(StatementPrint k) {
    auto& as = app::state();
    switch (k) {
    case StatementPrint::SmallEnterpriseBalanceSheet:
    case StatementPrint::NonProfitBalanceSheet: {
        const auto form = k == StatementPrint::NonProfitBalanceSheet ? dbstatements::SheetForm::NonProfit
                                                                     : dbstatements::SheetForm::SmallEnterprise;
        const auto lines = dbstatementsui::computeSheetLines(form, as);
        // No lines means the computation stopped; the empty optional lets the caller report that
        // instead of timing an empty table.
        if (!lines) return std::nullopt;
        return dbstatements::sheetCells(form, *lines);
    }
    case StatementPrint::SmallEnterpriseCashFlow:
    case StatementPrint::NonProfitCashFlow:
        return dbstatementsui::runCashFlow(k == StatementPrint::NonProfitCashFlow ? dbstatements::CashFlowForm::NonProfit
                                                                                   : dbstatements::CashFlowForm::SmallEnterprise,
                                             as);
    // The income and activity kinds land here. The table has as many rows as the print's own
    // layout and 9 equally long texts in each; nothing is read from the book.
    default: {
        const int rows = dbstatements::statementPrintLayout(k).rows;
        return CellTable(std::size_t(rows), QStringList(9, QStringLiteral("-1,234,567,890.12")));
    }
    }
}

// Opening the book stays outside the loop, so only compute() is timed.
void runCompute(benchmark::State& st, StatementPrint k, int accounts, int lines) {
    openBook(nonProfit(k) ? 10 : 0, accounts, lines);
    ui::ScriptedAnswerer answers;
    for (auto _ : st) {
        const std::optional<CellTable> t = compute(k);
        if (!t) {
            st.SkipWithError("computation stopped");
            // After SkipWithError the loop must not go on, so the function leaves at once.
            return;
        }
        benchmark::DoNotOptimize(t->size());
    }
}

void runPdf(benchmark::State& st, StatementPrint k, int accounts, int lines) {
    openBook(nonProfit(k) ? 10 : 0, accounts, lines);
    ui::ScriptedAnswerer answers;
    // Computed once ahead of the loop: the timings hold printing alone, and each iteration prints
    // the same cells.
    const std::optional<CellTable> cells = compute(k);
    if (!cells) {
        st.SkipWithError("computation stopped");
        return;
    }
    // The kind's number keeps the prints' files apart; iterations of one kind reuse the same path.
    const QString path = benchdb::scratch().filePath(QStringLiteral("print-%1.pdf").arg(int(k)));
    for (auto _ : st) {
        // Built and destroyed within each iteration, so the printer's set-up and closing count
        // towards the print's time.
        print::PdfPrinter pdf(path);
        dbstatements::printStatement(pdf, k, *cells, QStringLiteral("2025 年 12 月份"), QStringLiteral("生成的账套"));
    }
}

// Prints to a recorder instead of a PDF, so beside runPdf it shows the share of the layout code.
// It needs no book: the table is always 40 rows of 9 cells, whatever the kind.
void runRecording(benchmark::State& st, StatementPrint k) {
    const CellTable cells(40, QStringList(9, QStringLiteral("-1,234,567,890.12")));
    for (auto _ : st) {
        print::RecordingPrinter p;
        dbstatements::printStatement(p, k, cells, QStringLiteral("2025 年 12 月份"), QStringLiteral("生成的账套"));
        benchmark::DoNotOptimize(p.ops().size());
    }
}

} // namespace

// Registers two benchmarks per kind, the PDF run at 10 iterations and the recording run at a count
// the library picks. The last semicolon is inside the macro, so its uses go without one.
#define ZT_PRINT_BENCH(name, kind)                                                                               \
    BENCHMARK_CAPTURE(runPdf, name, kind, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(10);         \
    BENCHMARK_CAPTURE(runRecording, name, kind)->Unit(benchmark::kMillisecond);
// the computations the prints follow, where they exist here
#define ZT_COMPUTE_BENCH(name, kind) \
    BENCHMARK_CAPTURE(runCompute, name, kind, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Only the four kinds that compute() really calculates are listed; for the others it would time
// the filling of a constant table.
ZT_COMPUTE_BENCH(BalanceSheetSmallEnterprise, StatementPrint::SmallEnterpriseBalanceSheet)
ZT_COMPUTE_BENCH(BalanceSheetNonProfit, StatementPrint::NonProfitBalanceSheet)
ZT_COMPUTE_BENCH(CashFlowSmallEnterprise, StatementPrint::SmallEnterpriseCashFlow)
ZT_COMPUTE_BENCH(CashFlowNonProfit, StatementPrint::NonProfitCashFlow)
ZT_PRINT_BENCH(BalanceSheetSmallEnterprise, StatementPrint::SmallEnterpriseBalanceSheet)
ZT_PRINT_BENCH(BalanceSheetNonProfit, StatementPrint::NonProfitBalanceSheet)
ZT_PRINT_BENCH(CashFlowSmallEnterprise, StatementPrint::SmallEnterpriseCashFlow)
ZT_PRINT_BENCH(CashFlowNonProfit, StatementPrint::NonProfitCashFlow)
ZT_PRINT_BENCH(IncomeStatement, StatementPrint::IncomeStatement)
ZT_PRINT_BENCH(ActivityFirstLayout, StatementPrint::ActivityFirstLayout)
ZT_PRINT_BENCH(ActivitySecondLayout, StatementPrint::ActivitySecondLayout)

BENCHMARK_CAPTURE(runPdf, Smoke, StatementPrint::SmallEnterpriseCashFlow, 60, 2000)->Unit(benchmark::kMillisecond);

// The registrations above are static initialisers, so they are in place before main starts.
int main(int argc, char** argv) { return benchdb::runBenchmarks(argc, argv); }
