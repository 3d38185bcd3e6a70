// Load and save of a voucher workbook: 200,000 lines over 21 columns, about 1.4 million cells.
// Then the generated account set of booktool with a summary of its own on every voucher, as
// real books have: plain (凭证表 and the chart) and inside the account-set template, with the
// process growth per cell holding a value (goal: under 40 bytes, load under 0.5 s, save
// under 1 s). "Smoke" runs the same on a small book for the CI smoke run. Last, the save of a
// sheet with many web links, new and opened from a file (goal: 80,000 under 1 s). The typed
// book with its band column saved as one shared formula is loaded as well. The generated book
// as other programs store it (each part one deflate stream) is opened beside ours, each open in
// a process of its own for its peak memory.
#include "platform/sheet/model.h"
#include "tools/bookgen/bigbook.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>
#include <zip.h>

using namespace sheet;

namespace {

QString benchFile() {
    static QString path;
    if (!path.isEmpty()) return path;
    path = QDir::tempPath() + QStringLiteral("/zt_bench_vouchers.xlsx");
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    ws->setName(QStringLiteral("凭证表"));
    const int lines = 200000;
    const QString accounts[] = {QStringLiteral("库存现金"), QStringLiteral("银行存款"), QStringLiteral("应收账款"),
                                QStringLiteral("主营业务收入"), QStringLiteral("管理费用")};
    Block b(lines, 21);
    for (int i = 1; i <= lines; ++i) {
        const int voucher = (i - 1) / 4 + 1;
        b(i, 1) = CellValue::number(45292 + (voucher % 360));
        b(i, 2) = CellValue::text(QStringLiteral("记-%1").arg(voucher % 3000 + 1));
        b(i, 3) = CellValue::text(QStringLiteral("摘要%1 收到货款").arg(voucher));
        b(i, 4) = CellValue::number(1001 + i % 5);
        b(i, 5) = CellValue::text(accounts[i % 5]);
        // one side of the line carries the amount; the other columns stay empty
        b(i, i % 2 ? 6 : 7) = CellValue::number((i % 9973) * 1.25);
        b(i, 21) = CellValue::number(voucher % 2 ? 1 : -1);
    }
    ws->RangeA1("A3").Resize(lines, 21).setValues(b);
    ws->RangeA1("A3").Resize(lines, 1).setNumberFormat("yyyy-mm-dd");
    ws->RangeA1("F3").Resize(lines, 4).setNumberFormat("#,##0.00_ ");
    wb->SaveAs(path);
    return path;
}

void BM_LoadVoucherWorkbook(benchmark::State& state) {
    const QString path = benchFile();
    double perValueCell = 0;
    for (auto _ : state) {
        Application app;
        Workbook* wb = app.Open(path);
        benchmark::DoNotOptimize(wb->Sheets(1)->cells.cellCount());
        state.PauseTiming();
        // the cell store per cell holding a value (the others carry only a format)
        const CellStore& cs = wb->Sheets(1)->cells;
        std::size_t values = 0;
        cs.forEachRow([&](int, const Row& row) {
            for (const Cell& c : row.cells) values += c.type != CellType::Empty ? 1 : 0;
        });
        perValueCell = values ? double(cs.memoryBytes()) / double(values) : 0;
        state.ResumeTiming();
    }
    state.counters["store_bytes_per_value_cell"] = perValueCell;
}
BENCHMARK(BM_LoadVoucherWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveVoucherWorkbook(benchmark::State& state) {
    const QString path = benchFile();
    Application app;
    Workbook* wb = app.Open(path);
    const QString out = QDir::tempPath() + QStringLiteral("/zt_bench_vouchers_out.xlsx");
    for (auto _ : state) {
        wb->Sheets(1)->touch();
        wb->SaveAs(out);
    }
    QFile::remove(out);
}
BENCHMARK(BM_SaveVoucherWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

long residentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

QString generatedBook(int lines, bool plain) {
    static std::map<std::pair<int, bool>, QString> made;
    QString& path = made[{lines, plain}];
    if (!path.isEmpty()) return path;
    path = QDir::tempPath() + QStringLiteral("/zt_bench_distinct_%1_%2.xlsx").arg(lines).arg(plain ? "plain" : "template");
    Application app;
    bookgen::BigBookOptions options;
    options.distinctSummaries = true;
    options.plain = plain;
    bookgen::buildBigBook(app, 2000, lines, 2025, options)->SaveAs(path);
    return path;
}

std::size_t valueCells(const Workbook& wb) {
    std::size_t n = 0;
    for (int i = 1; i <= wb.SheetCount(); ++i) {
        wb.Sheets(i)->cells.forEachRow([&](int, const Row& row) {
            for (const Cell& c : row.cells) n += c.type != CellType::Empty || row.formulaOf(c.col) ? 1 : 0;
        });
    }
    return n;
}

// Opens the book once per iteration; reports the resident growth per stored cell, and lets
// `measured` look at the opened book outside the timing.
void loadMeasured(benchmark::State& state, const QString& path, const std::function<void(Workbook&)>& measured = {}) {
    double perValueCell = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        const long before = residentKb();
        state.ResumeTiming();
        Application app;
        Workbook* wb = app.Open(path);
        state.PauseTiming();
        const long after = residentKb();
        const std::size_t values = valueCells(*wb);
        // the most over the iterations: the first open in a process is the one a user meets
        if (values) perValueCell = std::max(perValueCell, double(after - before) * 1024.0 / double(values));
        if (std::getenv("ZT_BENCH_VERBOSE")) std::fprintf(stderr, "  growth %ld KiB, %zu cells\n", after - before, values);
        if (measured) measured(*wb);
        state.ResumeTiming();
    }
    state.counters["rss_growth_bytes_per_value_cell"] = perValueCell;
}

void loadDistinct(benchmark::State& state, int lines, bool plain) { loadMeasured(state, generatedBook(lines, plain)); }

void saveDistinct(benchmark::State& state, int lines, bool plain) {
    const QString path = generatedBook(lines, plain);
    Application app;
    Workbook* wb = app.Open(path);
    const QString out = QDir::tempPath() + QStringLiteral("/zt_bench_distinct_out.xlsx");
    for (auto _ : state) {
        for (int i = 1; i <= wb->SheetCount(); ++i) wb->Sheets(i)->touch();
        wb->SaveAs(out);
    }
    QFile::remove(out);
}

// The typed book (band formula in column U of every line) as a spreadsheet program saves it:
// the band column one <f t="shared"> group. Reading it costs no formula record per line.
QString sharedBandBook(int lines) {
    static std::map<int, QString> made;
    QString& path = made[lines];
    if (!path.isEmpty()) return path;
    const QString typed = QDir::tempPath() + QStringLiteral("/zt_bench_typed_%1.xlsx").arg(lines);
    path = QDir::tempPath() + QStringLiteral("/zt_bench_shared_band_%1.xlsx").arg(lines);
    {
        Application app;
        bookgen::BigBookOptions options;
        options.distinctSummaries = true;
        options.system = 0;
        bookgen::buildBigBook(app, 2000, lines, 2025, options)->SaveAs(typed);
    }
    Application app;
    Workbook* wb = app.Open(typed);
    wb->Sheets(QStringLiteral("凭证表"))->touch();     // written again, the band as one group
    wb->SaveAs(path);
    QFile::remove(typed);
    return path;
}

void BM_LoadSharedBandColumn(benchmark::State& state) {
    double records = 0;
    loadMeasured(state, sharedBandBook(int(state.range(0))),
                 [&](Workbook& wb) { records = double(wb.Sheets(QStringLiteral("凭证表"))->formulas.size()); });
    state.counters["formula_records"] = records;
}
BENCHMARK(BM_LoadSharedBandColumn)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(200000);

// The account set as `booktool generate OUT 2000 LINES --system 0` writes it: the template's
// sheets, the lines with their band formulas (goal: under 32 bytes per stored cell at every size,
// the first open included).
// With `longTail`, pairs of cells of 凭证表 beside its lines are merged until the text after the
// cells reaches some 150 KB past the seam of 4 MiB pieces that follows them: another writer's
// sheet, gone through in such pieces, then ends with a piece of that text alone.
QString systemBook(int lines, bool longTail = false) {
    static std::map<std::pair<int, bool>, QString> made;
    QString& path = made[{lines, longTail}];
    if (!path.isEmpty()) return path;
    path = QDir::tempPath() + QString::fromLatin1(longTail ? "/zt_bench_system0_%1_tail.xlsx" : "/zt_bench_system0_%1.xlsx").arg(lines);
    // made in a child process: made here, the memory the making let go would be taken again
    // by the first open, whose growth would then come out below nothing and go uncounted
    const pid_t child = ::fork();
    if (child == 0) {
        int rc = 0;
        try {
            Application app;
            bookgen::BigBookOptions options;
            options.system = 0;
            Workbook* wb = bookgen::buildBigBook(app, 2000, lines, 2025, options);
            wb->SaveAs(path);
            if (longTail) {
                // the largest part is the lines' sheet, its cells' end tag near its end; each
                // merged pair from row 100,000 on adds 36 bytes after it
                zip_uint64_t size = 0;
                int err = 0;
                zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
                for (zip_int64_t i = 0; za && i < zip_get_num_entries(za, 0); ++i) {
                    zip_stat_t st;
                    if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0) size = std::max(size, st.size);
                }
                if (za) zip_discard(za);
                constexpr zip_uint64_t kPiece = 4 << 20;
                const zip_uint64_t seam = (size / kPiece + 1) * kPiece;
                const int merges = int((seam - size + 150000) / 36);
                Worksheet* ws = wb->Sheets(QStringLiteral("凭证表"));
                for (int r = 100000; r < 100000 + merges; ++r) ws->RangeA1(QStringLiteral("AA%1:AB%1").arg(r)).setMergeCells(true);
                wb->SaveAs(path);
            }
        } catch (...) {
            rc = 1;
        }
        std::_Exit(rc);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the generated book %s could not be made\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

void BM_LoadGeneratedBook(benchmark::State& state) { loadMeasured(state, systemBook(int(state.range(0)))); }
BENCHMARK(BM_LoadGeneratedBook)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(200000)->Arg(1000000);

// The floor beside the open: the sheet parts and the shared strings of the same book inflated
// on one thread and thrown away, as `unzip -p BOOK 'xl/worksheets/*' xl/sharedStrings.xml`
// does (goal: the open within twice this, whatever the machine's load).
void BM_UnzipFloorGeneratedBook(benchmark::State& state) {
    const QString path = systemBook(int(state.range(0)));
    std::vector<char> buf(1 << 20);
    for (auto _ : state) {
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        if (!za) { state.SkipWithError("the book does not open as a zip"); return; }
        std::size_t bytes = 0;
        const zip_int64_t n = zip_get_num_entries(za, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            const std::string name = zip_get_name(za, zip_uint64_t(i), 0);
            if (name.rfind("xl/worksheets/sheet", 0) != 0 && name != "xl/sharedStrings.xml") continue;
            zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
            for (zip_int64_t got; f && (got = zip_fread(f, buf.data(), buf.size())) > 0;) bytes += std::size_t(got);
            if (f) zip_fclose(f);
        }
        zip_discard(za);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_UnzipFloorGeneratedBook)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(200000)->Arg(1000000);

// The generated book again with every part deflated anew by libzip as one stream, at libzip's
// default level (0) or at 9 (as `zip -9` stores it): how other programs store a book they
// saved, without the blocks this layer writes a large sheet in.
QString otherWritersBook(int lines, int level, bool longTail = false) {
    static std::map<std::tuple<int, int, bool>, QString> made;
    QString& path = made[{lines, level, longTail}];
    if (!path.isEmpty()) return path;
    const QString own = systemBook(lines, longTail);
    path = QDir::tempPath() + QString::fromLatin1(longTail ? "/zt_bench_system0_%1_tail_level%2.xlsx" : "/zt_bench_system0_%1_level%2.xlsx").arg(lines).arg(level);
    QFile::remove(path);
    int err = 0;
    zip_t* in = zip_open(QFile::encodeName(own).constData(), ZIP_RDONLY, &err);
    zip_t* out = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!in || !out) {
        std::fprintf(stderr, "the recompressed book %s could not be made\n", qPrintable(path));
        std::exit(1);
    }
    std::vector<std::vector<char>> parts;      // held until the archive is written
    const zip_int64_t n = zip_get_num_entries(in, 0);
    parts.reserve(std::size_t(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(in, zip_uint64_t(i), 0, &st);
        std::vector<char>& bytes = parts.emplace_back(std::size_t(st.size));
        zip_file_t* f = zip_fopen_index(in, zip_uint64_t(i), 0);
        if (st.size) zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        zip_source_t* src = zip_source_buffer(out, bytes.data(), bytes.size(), 0);
        const zip_int64_t at = zip_file_add(out, zip_get_name(in, zip_uint64_t(i), 0), src, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(out, zip_uint64_t(at), ZIP_CM_DEFLATE, zip_uint32_t(level));
    }
    if (zip_close(out) != 0) {
        std::fprintf(stderr, "the recompressed book %s could not be written\n", qPrintable(path));
        std::exit(1);
    }
    zip_discard(in);
    return path;
}

long statusKb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(f, line))
        if (line.compare(0, n, field) == 0) return std::stol(line.substr(n));
    return 0;
}

// One open of the book in a process of its own: its time, and its peak resident memory as a
// user meets it (the process's peak) and over what the process held before it opened.
struct OpenCost { double seconds = 0; long peakKb = 0, growthKb = 0; };
OpenCost openInChild(const QString& path) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        OpenCost c;
        const long before = statusKb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        Application app;
        app.Open(path);
        c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        c.peakKb = statusKb("VmHWM:");
        c.growthKb = c.peakKb - before;
        const bool sent = ::write(fds[1], &c, sizeof c) == ssize_t(sizeof c);
        std::_Exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    OpenCost c;
    const bool got = child > 0 && ::read(fds[0], &c, sizeof c) == ssize_t(sizeof c);
    ::close(fds[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    if (!got) {
        std::fprintf(stderr, "opening %s failed\n", qPrintable(path));
        std::exit(1);
    }
    return c;
}

// The generated book as this layer saves it (level -1) and as other programs store it: time and
// memory of the open in a fresh process (goal: the other writer's within 1.25 times ours). The
// third argument, 1, gives the lines' sheet a long text after its cells (see systemBook()).
void BM_OpenBookOfOtherWriters(benchmark::State& state) {
    const int lines = int(state.range(0)), level = int(state.range(1));
    const bool longTail = state.range(2) != 0;
    const QString path = level < 0 ? systemBook(lines, longTail) : otherWritersBook(lines, level, longTail);
    ::malloc_trim(0);
    long peak = 0, growth = 0;
    for (auto _ : state) {
        const OpenCost c = openInChild(path);
        state.SetIterationTime(c.seconds);
        peak = std::max(peak, c.peakKb);
        growth = std::max(growth, c.growthKb);
    }
    state.counters["peak_mb"] = double(peak) / 1024.0;
    state.counters["growth_mb"] = double(growth) / 1024.0;
}
BENCHMARK(BM_OpenBookOfOtherWriters)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)
    ->Args({1000000, -1, 0})->Args({1000000, 0, 0})->Args({1000000, 9, 0})->Args({200000, -1, 0})->Args({200000, 0, 0})
    ->Args({1000000, -1, 1})->Args({1000000, 0, 1});
void BM_Smoke_OpenBookOfOtherWriters(benchmark::State& s) { BM_OpenBookOfOtherWriters(s); }
BENCHMARK(BM_Smoke_OpenBookOfOtherWriters)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Args({2000, -1, 0})->Args({2000, 0, 0})
    ->Args({2000, 0, 1});

void BM_LoadDistinctSummaries(benchmark::State& s) { loadDistinct(s, 200000, true); }
void BM_LoadDistinctSummariesInTemplate(benchmark::State& s) { loadDistinct(s, 200000, false); }
void BM_SaveDistinctSummariesInTemplate(benchmark::State& s) { saveDistinct(s, 200000, false); }
void BM_Smoke_LoadDistinctSummariesInTemplate(benchmark::State& s) { loadDistinct(s, 2000, false); }
void BM_Smoke_SaveDistinctSummariesInTemplate(benchmark::State& s) { saveDistinct(s, 2000, false); }
BENCHMARK(BM_LoadDistinctSummaries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadDistinctSummariesInTemplate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveDistinctSummariesInTemplate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Smoke_LoadDistinctSummariesInTemplate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Smoke_SaveDistinctSummariesInTemplate)->Unit(benchmark::kMillisecond)->Iterations(1);

// A sheet with `links` web links, one per row of column A.
void addLinks(Worksheet* ws, int links, int from = 1) {
    for (int r = from; r < from + links; ++r)
        ws->addHyperlink(ws->Cells(r, 1), QStringLiteral("https://example.com/%1").arg(r), QString(), QStringLiteral("链接%1").arg(r));
}

void BM_SaveHyperlinks(benchmark::State& state) {
    const QString out = QDir::tempPath() + QStringLiteral("/zt_bench_links.xlsx");
    for (auto _ : state) {
        state.PauseTiming();
        Application app;
        Workbook* wb = app.Add();
        addLinks(wb->Sheets(1), int(state.range(0)));
        state.ResumeTiming();
        wb->SaveAs(out);
    }
    QFile::remove(out);
}

// The links of an opened file written anew: the old relationships go, new ones come.
void BM_ResaveHyperlinks(benchmark::State& state) {
    const QString in = QDir::tempPath() + QStringLiteral("/zt_bench_links_in.xlsx");
    const QString out = QDir::tempPath() + QStringLiteral("/zt_bench_links_out.xlsx");
    {
        Application app;
        Workbook* wb = app.Add();
        addLinks(wb->Sheets(1), int(state.range(0)));
        wb->SaveAs(in);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Application app;
        Workbook* wb = app.Open(in);
        addLinks(wb->Sheets(1), 1, int(state.range(0)) + 1);
        state.ResumeTiming();
        wb->SaveAs(out);
    }
    QFile::remove(in);
    QFile::remove(out);
}
BENCHMARK(BM_SaveHyperlinks)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(20000)->Arg(40000)->Arg(80000);
BENCHMARK(BM_ResaveHyperlinks)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(20000)->Arg(40000)->Arg(80000);
void BM_Smoke_SaveHyperlinks(benchmark::State& s) { BM_SaveHyperlinks(s); }
BENCHMARK(BM_Smoke_SaveHyperlinks)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(2000);

} // namespace

BENCHMARK_MAIN();
