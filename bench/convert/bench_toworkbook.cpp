// The copy of a database account set into a new workbook account set on a generated book
// (dbtool generate OUT 2000 N --system 1, N = 200,000 and 1,000,000): from the click to the
// saved workbook (goal at 1M: under 4 s for the whole command, peak under 400 MB), with the
// query, block, formatting, verification and save parts as counters (milliseconds). The
// template is the installed one, and the peak resident size of the process as a counter. Beside
// it the floor: the written workbook's parts unzipped and gzipped again (unzip -p | gzip), the
// least a writer of those bytes does. "Smoke" runs use a small book. Run the 1M cases alone:
// --benchmark_filter=1000000

#include "convert/toworkbook.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The generated book in `folder`.
QString makeBook(const QTemporaryDir& folder, int accounts, int lines) {
    const QString mdb = folder.filePath(QStringLiteral("book.mdb"));
    bookgen::writeDatabaseBook(bookgen::generateSystemBook(0, accounts, lines, 2025), mdb);
    return mdb;
}

void runConversion(benchmark::State& st, int accounts, int lines) {
    QTemporaryDir folder;
    const QString mdb = makeBook(folder, accounts, lines);
    ui::ScriptedAnswerer answers;
    sheet::Application app;
    int n = 0;
    convert::ToWorkbookTimes sum;
    for (auto _ : st) {
        convert::ToWorkbookOptions o;
        o.mdbPath = mdb;
        o.programFolder = folder.path();
        o.saveAs = folder.filePath(QStringLiteral("out%1.xlsm").arg(++n));
        o.talk = ui::facadeTalk();
        const convert::ToWorkbookResult r = convert::convertDatabase(app, o);
        if (r.outcome != convert::ToWorkbookResult::Completed) {
            st.SkipWithError(r.message.toUtf8().constData());
            break;
        }
        sum.query += r.times.query;
        sum.block += r.times.block;
        sum.format += r.times.format;
        sum.verify += r.times.verify;
        sum.save += r.times.save;
    }
    const double runs = n ? n : 1;
    st.counters["query_ms"] = double(sum.query) / runs;
    st.counters["block_ms"] = double(sum.block) / runs;
    st.counters["format_ms"] = double(sum.format) / runs;
    st.counters["verify_ms"] = double(sum.verify) / runs;
    st.counters["save_ms"] = double(sum.save) / runs;
    st.counters["peak_mb"] = peakMegabytes();
}

// The floor: the same conversion's workbook, written once before the clock starts, unzipped
// and gzipped again.
void runFloor(benchmark::State& st, int accounts, int lines) {
    QTemporaryDir folder;
    ui::ScriptedAnswerer answers;
    sheet::Application app;
    convert::ToWorkbookOptions o;
    o.mdbPath = makeBook(folder, accounts, lines);
    o.programFolder = folder.path();
    o.saveAs = folder.filePath(QStringLiteral("out.xlsm"));
    o.talk = ui::facadeTalk();
    if (convert::convertDatabase(app, o).outcome != convert::ToWorkbookResult::Completed) {
        st.SkipWithError("the conversion stopped");
        return;
    }
    for (auto _ : st) {
        QProcess p;
        p.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("unzip -p \"$0\" | gzip > /dev/null"), o.saveAs});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) st.SkipWithError("unzip or gzip failed");
    }
}

void BM_ToWorkbookSmoke(benchmark::State& st) { runConversion(st, 50, 400); }
void BM_ToWorkbook(benchmark::State& st) { runConversion(st, 2000, int(st.range(0))); }
void BM_ToWorkbookFloor(benchmark::State& st) { runFloor(st, 2000, int(st.range(0))); }

BENCHMARK(BM_ToWorkbookSmoke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToWorkbook)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToWorkbookFloor)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
