// Recalculating the voucher sheet through the model: 200,000 lines with the colour-band
// formula of column U filled down.

#include "platform/sheet/calc.h"
#include "platform/sheet/model.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace sheet;

namespace {

constexpr int kLines = 200000;
constexpr int kFirst = 3;
constexpr int kLast = kFirst + kLines - 1;

// A voucher sheet: A dates (a new day every 300 lines), B voucher numbers (four lines each),
// U3 = 1 and U4 filled down with the band formula.
Worksheet* buildVouchers(Application& app) {
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    ws->setName(QStringLiteral("凭证表"));
    Block block(kLines, 2);
    for (int i = 0; i < kLines; ++i) {
        block(i + 1, 1) = CellValue::number(45292 + i / 300);
        block(i + 1, 2) = CellValue::text(QStringLiteral("记-%1").arg(i / 4));
    }
    ws->Cells(kFirst, 1).Resize(kLines, 2).setValues(block);
    ws->RangeA1(QStringLiteral("U3")).setValue(1.0);
    ws->RangeA1(QStringLiteral("U4")).setFormula(QStringLiteral("=IF(OR(MONTH(A4)<>MONTH(A3),B4<>B3)=TRUE,U3*-1,U3)"));
    ws->RangeA1(QStringLiteral("U4")).AutoFill(ws->RangeA1(QStringLiteral("U4:U%1").arg(kLast)));
    return ws;
}

// Calculate: every formula, in dependency order.
void BM_CalculateVoucherBand(benchmark::State& state) {
    Application app;
    Worksheet* ws = buildVouchers(app);
    for (auto _ : state) {
        ws->Parent()->Calculate();
        benchmark::DoNotOptimize(ws->Cells(kLast, 21).Value2());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CalculateVoucherBand)->Unit(benchmark::kMillisecond);

// A workbook read from a file: the formulas are parsed on the first Calculate.
void BM_FirstCalculateAfterOpen(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vouchers.xlsx"));
    {
        Application app;
        buildVouchers(app)->Parent()->SaveAs(path);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Application app;
        Workbook* wb = app.Open(path);
        state.ResumeTiming();
        wb->Calculate();
        benchmark::DoNotOptimize(wb->Sheets(1)->Cells(kLast, 21).Value2());
        state.PauseTiming();
        wb->Close(false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FirstCalculateAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// One voucher number changed near the end: only the band below it is recalculated.
void BM_AutomaticAfterOneWrite(benchmark::State& state) {
    Application app;
    Worksheet* ws = buildVouchers(app);
    ws->Parent()->Calculate();
    int flip = 0;
    for (auto _ : state) {
        ws->Cells(kLast - 1000, 2).setValue(CellValue::text(QStringLiteral("记-x%1").arg(flip++)));
        benchmark::DoNotOptimize(ws->Cells(kLast, 21).Value2());
    }
}
BENCHMARK(BM_AutomaticAfterOneWrite)->Unit(benchmark::kMillisecond);

// The fill itself: 200,000 formula texts written through AutoFill.
void BM_AutoFillBand(benchmark::State& state) {
    Application app;
    Worksheet* ws = buildVouchers(app);
    app.Calculation = xlCalculationManual;
    for (auto _ : state) {
        ws->RangeA1(QStringLiteral("U4")).AutoFill(ws->RangeA1(QStringLiteral("U4:U%1").arg(kLast)));
        benchmark::DoNotOptimize(ws->Cells(kLast, 21).HasFormula());
    }
}
BENCHMARK(BM_AutoFillBand)->Unit(benchmark::kMillisecond)->Iterations(3);

// A block write of 200,000 lines in automatic mode: the dirty cells are collected and the

// 200,000 voucher lines of date, number, summary and one amount, as a command writes them.
Block voucherBlock() {
    Block block(kLines, 7);
    for (int i = 0; i < kLines; ++i) {
        block(i + 1, 1) = CellValue::number(45292 + i / 250);
        block(i + 1, 2) = CellValue::text(QStringLiteral("记-%1").arg(i / 3));
        block(i + 1, 3) = CellValue::text(QStringLiteral("摘要"));
        block(i + 1, i % 2 ? 6 : 7) = CellValue::number(i * 1.25);
    }
    return block;
}

// band recalculated once at the end, not once per cell.
void BM_SetValuesUnderTheBand(benchmark::State& state) {
    Application app;
    Worksheet* ws = buildVouchers(app);
    ws->Parent()->Calculate();
    const Block block = voucherBlock();
    for (auto _ : state) {
        ws->Cells(kFirst, 1).Resize(kLines, 7).setValues(block);
        benchmark::DoNotOptimize(ws->Cells(kLast, 21).Value2());
    }
}
BENCHMARK(BM_SetValuesUnderTheBand)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same block write into a sheet without formulas.
void BM_SetValuesNoFormulas(benchmark::State& state) {
    Application app;
    Worksheet* ws = app.Add()->Sheets(1);
    const Block block = voucherBlock();
    for (auto _ : state) {
        ws->Cells(kFirst, 1).Resize(kLines, 7).setValues(block);
        benchmark::DoNotOptimize(ws->Cells(kLast, 1).Value2());
    }
}
BENCHMARK(BM_SetValuesNoFormulas)->Unit(benchmark::kMillisecond)->Iterations(3);

// Two rows inserted near the top of the voucher sheet: every band formula below is rewritten.
void BM_InsertRowsAboveTheBand(benchmark::State& state) {
    Application app;
    Worksheet* ws = buildVouchers(app);
    ws->Parent()->Calculate();
    for (auto _ : state) {
        ws->RowsRange(10, 11).Insert(xlShiftDown);
        benchmark::DoNotOptimize(ws->Cells(kLast + 2, 21).Value2());
    }
}
BENCHMARK(BM_InsertRowsAboveTheBand)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
