// Recalculating the voucher sheet's colour-band column: 200,000 rows of
// =IF(OR(MONTH(A4)<>MONTH(A3),B4<>B3)=TRUE,U3*-1,U3) filled down column U.

#include "platform/sheet/formula/formula.h"

#include <benchmark/benchmark.h>

using namespace sheet;
using namespace sheet::formula;

namespace {

constexpr int kRows = 200000;
// First sheet row with data. The vectors in VoucherSheet are indexed by sheet row, so this offset
// is added to their sizes and starts every loop.
constexpr int kFirst = 3;

class VoucherSheet : public EvalContext {
public:
    // Four lines share a voucher text: rows 3 to 6 hold 记-0 and row 7 starts 记-1, so the band is 1
    // down to U6 and turns to -1 at U7.
    VoucherSheet() : a(kRows + kFirst + 1), b(kRows + kFirst + 1), u(kRows + kFirst + 1) {
        for (int r = kFirst; r < kFirst + kRows; ++r) {
            const int line = r - kFirst;
            a[r] = CellValue::number(45292 + line / 300);                  // a new day every 300 lines
            b[r] = CellValue::text(QStringLiteral("记-%1").arg(line / 4)); // four lines a voucher
        }
        // The seed of the chain. Each formula takes its sign from the row above, and row 3 has no
        // formula of its own.
        u[kFirst] = CellValue::number(1);
    }
    // Rows and columns count from 1, and the sheet index is ignored because there is one sheet. A
    // row outside the vectors or a column other than A, B and U reads as an empty value.
    CellValue cell(int, int row, int col) override {
        if (row < 1 || row >= static_cast<int>(a.size())) return {};
        switch (col) {
        case 1: return a[row];
        case 2: return b[row];
        case 21: return u[row];
        default: return {};
        }
    }
    int findSheet(const QString& name) override { return name == QStringLiteral("凭证表") ? 0 : -1; }
    void usedExtent(int, int* lastRow, int* lastCol) override {
        *lastRow = kFirst + kRows - 1;
        *lastCol = 21;
    }

    std::vector<CellValue> a, b, u;
};

// The cells hold plain pointers to formulas kept by the cache, so the cache must outlive the
// returned vector. Index 0 is row 4.
std::vector<FormulaCell> fillDown(FormulaCache& cache) {
    std::vector<FormulaCell> cells;
    cells.reserve(kRows);
    for (int r = kFirst + 1; r < kFirst + kRows; ++r) {
        // the model reads each cell's A1 text; the cache shares the parsed tree
        const QString a1 = QStringLiteral("=IF(OR(MONTH(A%1)<>MONTH(A%2),B%1<>B%2)=TRUE,U%2*-1,U%2)").arg(r).arg(r - 1);
        // The position goes with the text because A1 references are relative to their cell: A4
        // seen from row 4 and A5 seen from row 5 are both RC[-20].
        cells.push_back({CellPos{0, r, 21}, cache.get(a1, Notation::A1, r, 21).get()});
    }
    return cells;
}

// Evaluation alone, in row order.
void BM_EvaluateBand(benchmark::State& state) {
    VoucherSheet sheet;
    const Formula f = Formula::parse(QStringLiteral("=IF(OR(MONTH(RC[-20])<>MONTH(R[-1]C[-20]),RC[-19]<>R[-1]C[-19])=TRUE,R[-1]C*-1,R[-1]C)"),
                                     Notation::R1C1);
    for (auto _ : state) {
        // Each result is stored at once, as the next row reads it through cell(); another order
        // would pick up old values.
        for (int r = kFirst + 1; r < kFirst + kRows; ++r) sheet.u[r] = evaluate(f, CellPos{0, r, 21}, sheet);
        benchmark::DoNotOptimize(sheet.u.back());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EvaluateBand)->Unit(benchmark::kMillisecond);

// The full recalculation: dependency order for every cell, then evaluation.
void BM_RecalculateBand(benchmark::State& state) {
    VoucherSheet sheet;
    FormulaCache cache;
    const std::vector<FormulaCell> cells = fillDown(cache);
    for (auto _ : state) {
        // The index i counts formulas, not rows, so the row comes from the cell's position: i = 0
        // writes U4.
        recalculate(cells, sheet, [&](int i, const CellValue& v) { sheet.u[cells[i].pos.row] = v; });
        benchmark::DoNotOptimize(sheet.u.back());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecalculateBand)->Unit(benchmark::kMillisecond);

// Reading the filled-down column's texts into shared formulas.
void BM_ParseFilledDown(benchmark::State& state) {
    for (auto _ : state) {
        // A new cache for each pass, so that no formula parsed in an earlier pass is reused.
        FormulaCache cache;
        benchmark::DoNotOptimize(fillDown(cache).size());
    }
}
BENCHMARK(BM_ParseFilledDown)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
