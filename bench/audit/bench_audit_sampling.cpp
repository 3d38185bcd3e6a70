// The voucher sampling of the audit papers on a generated account set (2,000 accounts,
// 200,000 voucher lines, system 0), audit year its last, on its largest ledger (银行存款):
// the sample once the ledger is built (goal under 0.1 s) and the counter-account fill of the
// ledger (goal under 0.3 s); the same on 1,000,000 lines beside. The ledger is rebuilt,
// untimed, before each sample.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "audit/frame.h"
#include "audit/sampling.h"
#include "platform/sheet/model.h"
#include "tools/bookgen/bigbook.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/output.h"

#include <benchmark/benchmark.h>

namespace {

// Keeps one generated book open between benchmarks and opens another only when the line count
// differs from the last one built. Runs of 200,000, 200,000 and 1,000,000 lines thus open two
// books. Only the latest size is kept, so going back to an earlier size builds it again.
sheet::Workbook* book(int lines) {
    static int built = 0;
    sheet::Application& app = app::spreadsheetApplication();
    if (built != lines) {
        while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
        // The state is reset before the new book is attached, since attaching and reading the code
        // structure fill it again, and buildLedger takes its years and level digits from there.
        app::resetState();
        bookgen::BigBookOptions o;
        o.system = 0;
        sheet::Workbook* wb = bookgen::openBigBook(app, 2000, lines, 2025, o);
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*wb);
        built = lines;
    }
    return app::state().link.g_workbook;
}

// Fills the request from the application state that book() left, so book() must have run first.
// Returns false when no ledger was written, and both runners then skip.
bool buildLedger(sheet::Workbook& wb) {
    const app::AppState& as = app::state();
    audit::AuditLedgerRequest r;
    r.code = QStringLiteral("1002");
    r.name = QStringLiteral("银行存款");
    r.auditYear = as.link.g_lastVoucherYear;
    r.selectCounterCell = false;
    // firstKey needs a non-empty map, so without level digits the first level counts as 4 long.
    r.firstLevelLength = as.params.g_dicLevelDigits.isEmpty() ? 4 : as.params.g_dicLevelDigits.firstKey();
    r.nextLevelDigits = as.params.g_dicNextLevelDigits;
    r.unitName = as.params.g_unitName;
    r.firstVoucherYear = as.link.g_firstVoucherYear;
    r.lastVoucherYear = as.link.g_lastVoucherYear;
    r.lastVoucherMonth = as.link.g_lastVoucherMonth;
    r.application = &app::spreadsheetApplication();
    return audit::RequestAuditLedger(wb, r).written;
}

void runSample(benchmark::State& st, int lines) {
    sheet::Workbook& wb = *book(lines);
    int ledgerRows = 0, sampled = 0;
    for (auto _ : st) {
        st.PauseTiming();
        if (!buildLedger(wb)) {
            st.SkipWithError("ledger not built");
            return;
        }
        // Done while the clock is stopped, or the sample would be charged for the ledger's pending
        // formulas.
        app::spreadsheetApplication().Calculate();   // what the build left to calculate
        ledgerRows = wb.findSheet(ledgers::kDetailSheet)->UsedRange().area().r2;
        // Seeded alike in each iteration, so every sample starts from the same random sequence.
        audit::RandomSource random(7);
        st.ResumeTiming();
        const audit::SampleResult r = audit::SampleVouchers(wb, {}, random);
        sampled = r.lines;
    }
    st.counters["ledger rows"] = ledgerRows;
    st.counters["sampled"] = sampled;
}

// The ledger is built once, outside the timed loop; iterations after the first fill a ledger that
// has already been filled.
void runCounter(benchmark::State& st, int lines) {
    sheet::Workbook& wb = *book(lines);
    if (!buildLedger(wb)) {
        st.SkipWithError("ledger not built");
        return;
    }
    sheet::Worksheet& ledger = *wb.findSheet(ledgers::kDetailSheet);
    int filled = 0;
    for (auto _ : st) filled = ledgers::fillCounterAccounts(wb, ledger).lines;
    st.counters["lines"] = filled;
}

void BM_Sample200k(benchmark::State& st) { runSample(st, 200000); }
void BM_CounterAccounts200k(benchmark::State& st) { runCounter(st, 200000); }
void BM_Sample1M(benchmark::State& st) { runSample(st, 1000000); }
void BM_CounterAccounts1M(benchmark::State& st) { runCounter(st, 1000000); }
void BM_SmokeSample(benchmark::State& st) { runSample(st, 2000); }

} // namespace

// Benchmarks run in the order registered by default, so keeping equal sizes adjacent lets them
// share one book.
BENCHMARK(BM_Sample200k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CounterAccounts200k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sample1M)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CounterAccounts1M)->Unit(benchmark::kMillisecond)->Iterations(1);
// Without a fixed count the library may call the function repeatedly to settle the iterations;
// book() then reuses the open book.
BENCHMARK(BM_SmokeSample)->Unit(benchmark::kMillisecond);
