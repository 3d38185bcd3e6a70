// The voucher-sampling paper on a generated account set (2,000 accounts, 200,000 voucher
// lines, system 0), audit year its last, on its largest ledger (银行存款): the paper once the
// ledger is built, the save excepted (goal under 0.3 s); the same on 1,000,000 lines beside.
// The paper of the previous round is deleted, untimed, before each.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "audit/frame.h"
#include "audit/samplingpaper.h"
#include "platform/sheet/model.h"
#include "tools/bookgen/bigbook.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/output.h"

#include <benchmark/benchmark.h>

namespace {

// Keeps one generated account set for the whole process and rebuilds it only when the line count
// changes, so repeated calls with the same size cost nothing. Returns null when the ledger cannot
// be written.
sheet::Workbook* book(int lines) {
    static int built = 0;
    sheet::Application& app = app::spreadsheetApplication();
    if (built != lines) {
        while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
        // The old state has to go before the new workbook is attached, and attaching and loading
        // the code structure must precede the ledger request, which reads its years and code
        // lengths from that state.
        app::resetState();
        bookgen::BigBookOptions o;
        o.system = 0;
        sheet::Workbook* wb = bookgen::openBigBook(app, 2000, lines, 2025, o);
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*wb);
        ledgers::registerCounterAccountProcedure(app);
        built = lines;
        const app::AppState& as = app::state();
        audit::AuditLedgerRequest r;
        r.code = QStringLiteral("1002");
        r.name = QStringLiteral("银行存款");
        r.auditYear = as.link.g_lastVoucherYear;
        r.firstLevelLength = as.params.g_dicLevelDigits.isEmpty() ? 4 : as.params.g_dicLevelDigits.firstKey();
        r.nextLevelDigits = as.params.g_dicNextLevelDigits;
        r.unitName = as.params.g_unitName;
        r.firstVoucherYear = as.link.g_firstVoucherYear;
        r.lastVoucherYear = as.link.g_lastVoucherYear;
        r.lastVoucherMonth = as.link.g_lastVoucherMonth;
        r.application = &app;
        if (!audit::RequestAuditLedger(*wb, r).written) return nullptr;
        // Recalculating here keeps the work out of the timed loop.
        app.Calculate();
    }
    return app::state().link.g_workbook;
}

void runPaper(benchmark::State& st, int lines) {
    sheet::Workbook* wb = book(lines);
    if (!wb || !wb->findSheet(audit::kSamplingPaperTemplate)) {
        st.SkipWithError("no ledger or no template");
        return;
    }
    audit::SamplingPaperRequest q;
    q.save = [](sheet::Workbook&) {};   // the save is not timed
    audit::SamplingPaperResult r;
    for (auto _ : st) {
        // A new source with the same seed in each round makes every round draw alike, so the
        // timings compare equal work.
        audit::RandomSource random(3);
        r = audit::writeSamplingPaper(*wb, q, random);
        st.PauseTiming();
        if (r.paper) {
            // Alerts are off so that no confirmation can interrupt the deletion. Without the
            // deletion, each round would leave one more sheet in the workbook.
            wb->Parent()->DisplayAlerts = false;
            wb->deleteSheet(r.paper);
        }
        st.ResumeTiming();
    }
    // The counters are read after the loop and describe the last round, which the fixed seed makes
    // representative of the others.
    st.counters["ledger rows"] = wb->findSheet(ledgers::kDetailSheet)->UsedRange().area().r2;
    st.counters["debit lines"] = r.debit.lines;
    st.counters["credit lines"] = r.credit.lines;
    st.counters["listed"] = double(r.debit.listed.size() + r.credit.listed.size());
}

void BM_Paper200k(benchmark::State& st) { runPaper(st, 200000); }
void BM_Paper1M(benchmark::State& st) { runPaper(st, 1000000); }
// Only the voucher lines shrink here; the book still has 2,000 accounts.
void BM_SmokePaper(benchmark::State& st) { runPaper(st, 2000); }

} // namespace

// Three different line counts mean three book builds, one per benchmark. The fixed iteration
// counts bound the two large runs, while the smoke run leaves the number to the library, which may
// call its function several times; the cached book spares those calls a rebuild.
BENCHMARK(BM_Paper200k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Paper1M)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SmokePaper)->Unit(benchmark::kMillisecond);
