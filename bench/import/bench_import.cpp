// The balance-table import on a generated account set's January balance table (2,000
// accounts, 200,000 voucher lines, small-enterprise template) in layout B1, copied into a
// blank account set: from the request to the written, formatted chart with its account list
// and report lines (goal: under 1 s); and the chart phase of 开始导入 on the same table staged
// as 余额表导入用: recognition, the read of the staged table, the chart built and written with
// its account list (goal: under 0.5 s); and the whole 开始导入 on that table and the year's
// journal in layout J1, both staged, without the account set's tidy-up commands (goal: under
// 6 s). "Smoke" runs use a small book.

#include "bench/import/stagedbook.h"
#include "import/balancesheet.h"
#include "import/chartphase.h"
#include "import/fullimport.h"
#include "import/run.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "templates/generator.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

void runImport(benchmark::State& st, int accounts, int lines) {
    sheet::Application app;
    ui::ScriptedAnswerer answers;
    const sheet::Block table = benchimport::januaryTable(app, accounts, lines);
    for (auto _ : st) {
        st.PauseTiming();
        while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
        sheet::Workbook* wb = tpl::buildAccountSet(app, 0);
        sheet::Worksheet& ws = *wb->addSheet(QStringLiteral("余额表"), nullptr, wb->Sheets(wb->SheetCount()));
        ws.RangeOf(ws.Cells(1, 1), ws.Cells(table.rows(), table.cols())).setValues(table);
        import::BalanceSheetRequest rq;
        rq.workbook = wb;
        rq.choice.sheetName = QStringLiteral("余额表");
        rq.choice.codeColumn = 1;
        rq.choice.nameColumn = 2;
        rq.choice.mode = import::BalanceMode::TwoColumns;
        rq.choice.debitColumn = 3;
        rq.choice.creditColumn = 4;
        rq.choice.firstRow = 2;
        rq.choice.lastRow = table.rows();
        rq.talk.show = [](const QString&, int, const QString&) { return int(ui::vbYes); };
        st.ResumeTiming();
        const import::BalanceSheetResult r = import::importBalanceSheet(rq);
        if (r.outcome != import::BalanceSheetResult::Completed) {
            st.SkipWithError(r.message.toUtf8().constData());
            break;
        }
        st.counters["accounts"] = r.accounts;
    }
}

void BM_ImportBalanceSmoke(benchmark::State& st) { runImport(st, 50, 400); }
void BM_ImportBalance(benchmark::State& st) { runImport(st, 2000, 200000); }

BENCHMARK(BM_ImportBalanceSmoke)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportBalance)->Unit(benchmark::kMillisecond)->Iterations(3);

void runChartPhase(benchmark::State& st, int accounts, int lines) {
    sheet::Application app;
    ui::ScriptedAnswerer answers;
    const sheet::Block table = benchimport::januaryTable(app, accounts, lines);
    for (auto _ : st) {
        st.PauseTiming();
        while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
        sheet::Workbook* wb = tpl::buildAccountSet(app, 0);
        benchimport::stage(*wb, QStringLiteral("余额表导入用"), table);
        import::ImportColumnMap columns;
        import::ImportRun run(wb, columns, ui::facadeTalk());
        run.importWorkbook = wb;
        st.ResumeTiming();
        import::importChartPhase(run, import::importStagedChart);
        if (run.failed) {
            st.SkipWithError(run.chart.stop.toUtf8().constData());
            break;
        }
        st.counters["accounts"] = run.chart.accounts;
    }
}

void runFullImport(benchmark::State& st, int accounts, int lines) {
    sheet::Application app;
    ui::ScriptedAnswerer answers;
    const auto [table, journal] = benchimport::stagedTables(app, accounts, lines);
    for (auto _ : st) {
        st.PauseTiming();
        while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
        sheet::Workbook* wb = tpl::buildAccountSet(app, 0);
        benchimport::stage(*wb, QStringLiteral("余额表导入用"), table);
        benchimport::stage(*wb, QStringLiteral("序时账导入用"), journal);
        import::ImportColumnMap columns;
        import::ImportRun run(wb, columns, ui::facadeTalk());
        import::FullImportOptions options;
        options.random01 = [] { return 0.5; };
        st.ResumeTiming();
        const import::RunOutcome outcome = import::runImportSteps(import::importSteps(import::fullImportParts(options)), run);
        if (!outcome.completed) {
            st.SkipWithError(outcome.stoppedAt.toUtf8().constData());
            break;
        }
        st.counters["accounts"] = run.chart.accounts;
        st.counters["lines"] = run.journalLinesWritten;
    }
}

void BM_FullImportSmoke(benchmark::State& st) { runFullImport(st, 50, 400); }
void BM_FullImport(benchmark::State& st) { runFullImport(st, 2000, 200000); }

BENCHMARK(BM_FullImportSmoke)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FullImport)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportChartPhaseSmoke(benchmark::State& st) { runChartPhase(st, 50, 400); }
void BM_ImportChartPhase(benchmark::State& st) { runChartPhase(st, 2000, 200000); }

BENCHMARK(BM_ImportChartPhaseSmoke)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportChartPhase)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
