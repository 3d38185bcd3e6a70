// The VB helpers in the shapes the voucher loops use them: 200,000 lines keyed by account,
// amounts formatted for display, text parsed as numbers.

#include <benchmark/benchmark.h>
#include "platform/vb/dictionary.h"
#include "platform/vb/vb.h"

#include <vector>

namespace {

constexpr int kLines = 200000;
constexpr int kAccounts = 5000;

// Codes run from 10010000 to 10014999: the index is zero-padded to four digits, so all 5,000 have
// the same length and none repeats.
std::vector<QString> accountCodes() {
    std::vector<QString> codes;
    codes.reserve(kAccounts);
    for (int i = 0; i < kAccounts; ++i)
        codes.push_back(QStringLiteral("1001%1").arg(i, 4, 10, QLatin1Char('0')));
    return codes;
}

// Sums 200,000 voucher lines into per-account totals.
void BM_DictionaryAccumulate(benchmark::State& state) {
    const std::vector<QString> codes = accountCodes();
    for (auto _ : state) {
        // A new dictionary each iteration, so inserting the 5,000 keys and freeing them are timed
        // along with the adding.
        vb::Dictionary<vb::AmountSum> totals;
        // 7919 shares no factor with 5,000, so each block of 5,000 lines hits every account once
        // in scattered order (0, 2919, 838, ...), 40 lines per account in all. The largest
        // product, 199,999 * 7919, still fits a 32-bit int; a much larger kLines would overflow
        // it.
        for (int i = 0; i < kLines; ++i)
            totals.Item(codes[(i * 7919) % kAccounts]).add(12.34);
        benchmark::DoNotOptimize(totals.Count());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DictionaryAccumulate)->Unit(benchmark::kMillisecond);

void BM_DictionaryAddRemove100k(benchmark::State& state) {
    for (auto _ : state) {
        vb::Dictionary<int> d;
        for (int i = 0; i < 100000; ++i)
            d.Add(i, i);
        // Removes the even keys, leaving 50,000 odd ones.
        for (int i = 0; i < 100000; i += 2)
            d.Remove(i);
        benchmark::DoNotOptimize(d.Count());
    }
}
BENCHMARK(BM_DictionaryAddRemove100k)->Unit(benchmark::kMillisecond);

void BM_FormatStandard(benchmark::State& state) {
    double v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vb::Format(v, QStringLiteral("#,##0.00")));
        // Changes the input each time: 0, 1234.56, 2469.12, so the thousands separator soon comes
        // into play.
        v += 1234.56;
    }
}
BENCHMARK(BM_FormatStandard);

void BM_FormatDate(benchmark::State& state) {
    const vb::Variant d = vb::Variant::date(vb::DateSerial(2024, 3, 5));
    for (auto _ : state)
        benchmark::DoNotOptimize(vb::Format(d, QStringLiteral("yyyy-mm-dd")));
}
BENCHMARK(BM_FormatDate);

void BM_CStrDouble(benchmark::State& state) {
    double v = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vb::numberToString(v));
        v += 0.37;
    }
}
BENCHMARK(BM_CStrDouble);

void BM_ParseNumber(benchmark::State& state) {
    const QString text = QStringLiteral("1,234,567.89");
    double out = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(vb::parseNumber(text, &out));
}
BENCHMARK(BM_ParseNumber);

void BM_RoundAmount(benchmark::State& state) {
    // The step of 0.013 keeps the third decimal moving: 0.005, 0.018, 0.031.
    double v = 0.005;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vb::RoundAmount(v));
        v += 0.013;
    }
}
BENCHMARK(BM_RoundAmount);

void BM_Like(benchmark::State& state) {
    const QString text = QStringLiteral("100101 银行存款-工商银行");
    // 银行 occurs twice in the text, so the first * can end at either one.
    const QString pattern = QStringLiteral("1001*银行*");
    for (auto _ : state)
        benchmark::DoNotOptimize(vb::Like(text, pattern));
}
BENCHMARK(BM_Like);

} // namespace

BENCHMARK_MAIN();
