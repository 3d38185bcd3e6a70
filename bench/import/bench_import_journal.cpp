// 开始导入 on a generated journal of 200,000 and 1,000,000 lines (2,000 accounts, small
// enterprise, a summary per voucher) in layout J1, staged beside the January balance table in
// layout B1 in a blank account set saved as a file: from opening that file to the journal
// written into 凭证表, the account set's tidy-up commands left out; the preparation (which reads
// the journal's names for item codes) and the check of the set written timed apart. Beside it the floor: the
// same file opened and every cell of 序时账导入用 read once. Goal at 1M: peak under 500 MB
// and within twice the floor's time. peak_mb is the process's resident high-water mark over
// the iteration; the staged file is made by a child process of this program, so that what the
// generator held is not counted. "Smoke" runs use a small book. Run the 1M cases alone:
// --benchmark_filter=1000000

#include "bench/import/stagedbook.h"
#include "import/fullimport.h"
#include "import/run.h"
#include "import/tidybalance.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "templates/generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr char kStageOption[] = "--stage-journal";

// Writes the staged account set: the blank small-enterprise template with both exports pasted.
int writeStagedSet(int accounts, int lines, const QString& path) {
    sheet::Application app;
    const auto [table, journal] = benchimport::stagedTables(app, accounts, lines, true);
    sheet::Workbook* wb = tpl::buildAccountSet(app, 0);
    benchimport::stage(*wb, import::kStagedBalanceSheet, table);
    benchimport::stage(*wb, import::kStagedJournalSheet, journal);
    wb->SaveAs(path);
    return 0;
}

// The staged file of that size, made once per run by a child process.
QString stagedSet(int accounts, int lines) {
    static QTemporaryDir folder;
    static std::map<std::pair<int, int>, QString> made;
    QString& path = made[{accounts, lines}];
    if (path.isEmpty()) {
        const QString file = folder.filePath(QStringLiteral("staged_%1_%2.xlsm").arg(accounts).arg(lines));
        const int rc = QProcess::execute(QCoreApplication::applicationFilePath(),
                                         {QString::fromLatin1(kStageOption), QString::number(accounts), QString::number(lines), file});
        if (rc == 0 && QFile::exists(file)) path = file;
    }
    return path;
}

// The resident high-water mark starts again from what is resident now.
void resetPeak() {
    if (QFile f(QStringLiteral("/proc/self/clear_refs")); f.open(QIODevice::WriteOnly)) f.write("5");
}

double peakMegabytes() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

template <class Step> void measure(benchmark::State& st, int accounts, int lines, Step&& step) {
    const QString path = stagedSet(accounts, lines);
    if (path.isEmpty()) {
        st.SkipWithError("the staged account set could not be made");
        return;
    }
    sheet::Application app;
    ui::ScriptedAnswerer answers;
    double peak = 0, openMs = 0;
    for (auto _ : st) {
        st.PauseTiming();
        while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
        resetPeak();
        st.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        sheet::Workbook* wb = app.Open(path);
        openMs = double(clock.elapsed());
        if (!step(st, *wb)) break;
        st.PauseTiming();
        peak = std::max(peak, peakMegabytes());
        st.ResumeTiming();
    }
    st.counters["peak_mb"] = peak;
    st.counters["open_ms"] = openMs;
}

void runImport(benchmark::State& st, int accounts, int lines) {
    measure(st, accounts, lines, [](benchmark::State& s, sheet::Workbook& wb) {
        import::ImportColumnMap columns;
        import::ImportRun run(&wb, columns, ui::facadeTalk());
        import::FullImportOptions options;
        options.random01 = [] { return 0.5; };
        import::ImportParts parts = import::fullImportParts(options);
        // the steps that read the whole journal or 凭证表 once more, timed apart
        double prepareMs = 0, setCheckMs = 0;
        auto timed = [](import::StepFn step, double* ms) {
            return [step, ms](import::ImportRun& r) {
                QElapsedTimer clock;
                clock.start();
                step(r);
                *ms = double(clock.elapsed());
            };
        };
        parts.prepareStagedBalanceTable = timed(parts.prepareStagedBalanceTable, &prepareMs);
        parts.checkImportedSet = timed(parts.checkImportedSet, &setCheckMs);
        const import::RunOutcome outcome = import::runImportSteps(import::importSteps(parts), run);
        s.counters["prepare_ms"] = prepareMs;
        s.counters["set_check_ms"] = setCheckMs;
        if (!outcome.completed) {
            s.SkipWithError(outcome.stoppedAt.toUtf8().constData());
            return false;
        }
        s.counters["lines"] = run.journalLinesWritten;
        return true;
    });
}

// Every cell of the staged journal read once, as the import's readers read a sheet.
void runFloor(benchmark::State& st, int accounts, int lines) {
    measure(st, accounts, lines, [](benchmark::State& s, sheet::Workbook& wb) {
        sheet::Worksheet& ws = *wb.Sheets(import::kStagedJournalSheet);
        const sheet::Area used = ws.UsedRange().area();
        std::vector<int> columns;
        for (int c = used.c1; c <= used.c2; ++c) columns.push_back(c);
        const readers::SheetColumns cols(ws, columns, readers::SheetColumns::Reading::InPlace);
        double sum = 0;
        for (int r = 1; r <= cols.rows(); ++r)
            for (int c : columns) {
                const sheet::CellValue v = cols.at(r, c);
                sum += v.isText() ? double(v.asText().size()) : v.asNumber();
            }
        benchmark::DoNotOptimize(sum);
        s.counters["cells_read"] = double(cols.rows()) * double(columns.size());
        return true;
    });
}

void BM_ImportJournalSmoke(benchmark::State& st) { runImport(st, 50, 400); }
void BM_ImportJournal(benchmark::State& st) { runImport(st, 2000, int(st.range(0))); }
void BM_ImportJournalFloor(benchmark::State& st) { runFloor(st, 2000, int(st.range(0))); }

BENCHMARK(BM_ImportJournalSmoke)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportJournalFloor)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_ImportJournal)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], kStageOption) == 0)
        return writeStagedSet(std::atoi(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
