// Load and save of a voucher workbook: 200,000 lines over 21 columns, about 1.4 million cells.
#include "platform/sheet/model.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
