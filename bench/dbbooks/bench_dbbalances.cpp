// The balance engine of the database format on the book dbtool generate OUT 2000 200000
// --system 1 --years 2 writes, December of the later year, as the balance page runs it (the
// settings loaded, item rows on). Goal: the engine (and the page fill, measured where the page
// is) within twice one plain scan of 凭证表 summing by code, item, year and month, and under
// 0.5 s; 导出 of the table into a new workbook (the engine run included) under 0.6 s. "Smoke"
// runs use a small book.

#include "app/core/appstate.h"
#include "bench/dbbooks.h"
#include "app/core/attach.h"
#include "database/books/balancetable.h"
#include "database/books/ui/edge.h"
#include "database/books/ui/balanceexport.h"
#include "database/books/ui/balancepage.h"
#include "database/books/scan.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/flexgrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// The book as dbtool writes it from those arguments, made once per size; the bench's own
// writer when dbtool is not there.
QString generated(int accounts, int lines) {
    static std::map<std::pair<int, int>, QString> made;
    QString& path = made[{accounts, lines}];
    if (!path.isEmpty()) return path;
    const QString dbtool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dbtool"));
    const QString out = benchdb::scratch().filePath(QStringLiteral("system1-%1-%2.mdb").arg(accounts).arg(lines));
    if (QFileInfo::exists(dbtool)) {
        QProcess p;
        p.start(dbtool, {QStringLiteral("generate"), out, QString::number(accounts), QString::number(lines),
                         QStringLiteral("--system"), QStringLiteral("1"), QStringLiteral("--years"), QStringLiteral("2")});
        p.waitForFinished(-1);
        if (p.exitCode() == 0) return path = out;
    }
    return path = benchdb::book(accounts, lines, 2);
}

void runScan(benchmark::State& st, int accounts, int lines) {
    const QString path = generated(accounts, lines);
    for (auto _ : st) {
        db::Connection c(path, store::accountSetRequirements());
        benchmark::DoNotOptimize(dbbooks::referenceScan(c));
    }
}

// The program state as a run on that book for December 2025 leaves it.
app::AppState& stateFor(int accounts, int lines, bool items, bool statementRun) {
    app::AppState& as = app::state();
    as.params.g_mdbPath = generated(accounts, lines);
    as.period.g_reportYear = 2025;
    as.period.g_reportEndMonth = 12;
    as.flags.g_showAuxDetail = items ? 1 : 0;
    as.flags.g_statementRun = statementRun ? -1 : 0;
    return as;
}

void runEngine(benchmark::State& st, int accounts, int lines, bool items) {
    ui::ScriptedAnswerer quiet;
    app::AppState& as = stateFor(accounts, lines, items, true);
    std::size_t rows = 0;
    for (auto _ : st) {
        const dbbooks::DbBalanceResult r = dbbooks::runDbAccountBalances(as);
        if (!r.report.ok()) st.SkipWithError(r.report.failure->message.toStdString().c_str());
        rows = r.report.rows.size();
    }
    st.counters["rows"] = double(rows);
}

// The page's 刷新 after the settings: the engine, then its grid filled and shaded.
void runPageFill(benchmark::State& st, int accounts, int lines) {
    ui::ScriptedAnswerer quiet;
    app::AppState& as = stateFor(accounts, lines, true, false);
    std::unique_ptr<ui::FlexGrid> grid(dbbooksui::makeBalanceGrid(nullptr));
    for (auto _ : st) {
        const dbbooks::DbBalanceResult r = dbbooks::runDbAccountBalances(as);
        if (!r.report.ok()) st.SkipWithError(r.report.failure->message.toStdString().c_str());
        dbbooksui::fillBalanceGrid(grid.get(), dbbooks::balanceGridRows(r.report));
    }
    st.counters["rows"] = double(grid->Rows());
}

// 导出: the template copied out of the print workbook, the engine, the sheet written and
// recalculated; the new workbook closed after each run.
void runExport(benchmark::State& st, int accounts, int lines) {
    ui::ScriptedAnswerer quiet;
    app::AppState& as = stateFor(accounts, lines, true, true);
    sheet::Application& xl = app::spreadsheetApplication();
    for (auto _ : st) {
        sheet::Workbook* wb = dbbooks::exportBalanceTableOfState(as);
        if (!wb) {
            st.SkipWithError(quiet.lastMessage().toStdString().c_str());
            break;
        }
        st.PauseTiming();
        xl.closeWorkbook(wb);
        st.ResumeTiming();
    }
}

void BM_ReferenceScan(benchmark::State& st) { runScan(st, 2000, 200000); }
void BM_Engine(benchmark::State& st) { runEngine(st, 2000, 200000, true); }
void BM_EngineNoItems(benchmark::State& st) { runEngine(st, 2000, 200000, false); }
void BM_EnginePageFill(benchmark::State& st) { runPageFill(st, 2000, 200000); }
void BM_Export(benchmark::State& st) { runExport(st, 2000, 200000); }
void BM_SmokeScan(benchmark::State& st) { runScan(st, 60, 600); }
void BM_SmokePageFill(benchmark::State& st) { runPageFill(st, 60, 600); }
void BM_SmokeExport(benchmark::State& st) { runExport(st, 60, 600); }
void BM_SmokeEngine(benchmark::State& st) { runEngine(st, 60, 600, true); }

BENCHMARK(BM_ReferenceScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineNoItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnginePageFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokePageFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeEngine)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchdb::runBenchmarks(argc, argv); }
