// The copy of a workbook account set into a new database account set on a generated book
// (2,000 accounts, small enterprise), opened as a user opens it: the whole conversion at
// 200,000 and 1,000,000 voucher lines (goal at 1M: under 4 s for the whole command, peak
// under 400 MB), with its read, derive, check and write parts as counters (milliseconds).
// Beside it the floor: the same records, prepared beforehand, only written (the file's own
// cost through the same appender, one transaction, the index). "Smoke" runs use a small book.
// Run the 1M cases alone: --benchmark_filter=1000000

#include "convert/copier.h"
#include "platform/sheet/model.h"
#include "tools/bookgen/bigbook.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

sheet::Workbook* openBook(sheet::Application& app, int accounts, int lines) {
    bookgen::BigBookOptions options;
    options.system = 0;
    return bookgen::openBigBook(app, accounts, lines, 2025, options);
}

void runConversion(benchmark::State& st, int accounts, int lines) {
    sheet::Application app;
    sheet::Workbook* book = openBook(app, accounts, lines);
    QTemporaryDir folder;
    int n = 0;
    convert::Times sum;
    for (auto _ : st) {
        const convert::Outcome o = convert::convertWorkbook(*book, 0, folder.filePath(QStringLiteral("转换%1.mdb").arg(++n)));
        if (!o.ok) {
            st.SkipWithError(o.message.toUtf8().constData());
            break;
        }
        sum.read += o.times.read;
        sum.derive += o.times.derive;
        sum.check += o.times.check;
        sum.write += o.times.write;
    }
    const double runs = n ? n : 1;
    st.counters["read_ms"] = double(sum.read) / runs;
    st.counters["derive_ms"] = double(sum.derive) / runs;
    st.counters["check_ms"] = double(sum.check) / runs;
    st.counters["write_ms"] = double(sum.write) / runs;
}

// The write alone: the records built and checked before the clock starts.
void runWriteFloor(benchmark::State& st, int accounts, int lines) {
    sheet::Application app;
    sheet::Workbook* book = openBook(app, accounts, lines);
    convert::SourceSheets sheets;
    convert::readSheets(*book, convert::workbookToDatabasePlan(), &sheets);
    const convert::Prepared prepared = convert::prepareRecords(sheets, common::AccountingSystem::SmallEnterprise, convert::workbookToDatabasePlan());
    sheets.blocks.clear();
    QTemporaryDir folder;
    int n = 0;
    for (auto _ : st) convert::writeAccountSet(folder.filePath(QStringLiteral("写入%1.mdb").arg(++n)), prepared);
}

void BM_ConvertSmoke(benchmark::State& st) { runConversion(st, 50, 400); }
void BM_Convert(benchmark::State& st) { runConversion(st, 2000, int(st.range(0))); }
void BM_ConvertWriteFloor(benchmark::State& st) { runWriteFloor(st, 2000, int(st.range(0))); }

BENCHMARK(BM_ConvertSmoke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertWriteFloor)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
