// The copy of a workbook account set into a new database account set on a generated book
// (2,000 accounts, 200,000 voucher lines, small enterprise), opened as a user opens it: the
// whole conversion, goal under 2 s, with its read, derive, check and write parts as
// counters (milliseconds). "Smoke" runs use a small book.

#include "convert/copier.h"
#include "platform/sheet/model.h"
#include "tools/bookgen/bigbook.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void runConversion(benchmark::State& st, int accounts, int lines) {
    sheet::Application app;
    bookgen::BigBookOptions options;
    options.system = 0;
    sheet::Workbook* book = bookgen::openBigBook(app, accounts, lines, 2025, options);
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

void BM_ConvertSmoke(benchmark::State& st) { runConversion(st, 50, 400); }
void BM_Convert(benchmark::State& st) { runConversion(st, 2000, 200000); }

BENCHMARK(BM_ConvertSmoke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
