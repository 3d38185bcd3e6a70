// The period-end closing and the voucher templates on a generated book (2,000 accounts,
// 200,000 voucher lines over two years, as dbtool generate writes it) whose last month's
// closing voucher is deleted. Goals: the closing run, balance engine included, under 1 s; the
// closing lines and their order alone under 20 ms; the template list, a template's preview and
// its write into entry rows under 20 ms each. "Smoke" runs use a small book. Linked into
// bench_dbvouchers, whose main runs them.

#include "bench/dbbooks.h"
#include "database/books/engine.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "database/vouchers/closing.h"
#include "database/vouchers/query.h"
#include "database/vouchers/templates.h"
#include "platform/db/db.h"

#include <benchmark/benchmark.h>
#include <map>

namespace {

using namespace dbvouchers;

// What the runs need from one prepared book. The store's own system code stays in system for
// closeMonth, while request.system holds the enumeration value mapped from it for the balance
// engine; an empty path marks an entry not yet prepared.
struct ClosingBook {
    QString path;
    int year = 0, month = 0, system = 1;
    dbbooks::DbBalanceRequest request;
};

// The book of that size without its last month's closing voucher, made once per size.
const ClosingBook& closingBook(int accounts, int lines) {
    // Lives as long as the process, and std::map keeps references to its elements valid when other
    // sizes are added, so a caller may hold the returned reference.
    static std::map<std::pair<int, int>, ClosingBook> made;
    ClosingBook& b = made[{accounts, lines}];
    if (!b.path.isEmpty()) return b;
    b.path = benchdb::copyOf(accounts, lines, 2);
    QString closing;
    {
        // The inner scope closes this connection before deleteVoucher gets the same path.
        db::Connection c(b.path, store::accountSetRequirements());
        // Year and month come from one row, sorted by year first. With periods 2024-12 and 2025-03
        // this gives 2025-03, where separate maxima would give 2025-12.
        db::Recordset last(c, QStringLiteral("SELECT 年, 月 FROM 凭证表 ORDER BY 年 DESC, 月 DESC LIMIT 1"));
        b.year = int(last.Field(0).number());
        b.month = int(last.Field(1).number());
        closing = vb::CStr(c.scalar(QStringLiteral("SELECT 凭证号 FROM 凭证表 WHERE 年=? AND 月=? AND 损益结转=1 LIMIT 1"),
                                    {db::Variant(b.year), db::Variant(b.month)}));
    }
    // With that voucher still in the book, the income and expense accounts would already be
    // cleared and the run would have little to close. An empty number skips the deletion.
    if (!closing.isEmpty()) deleteVoucher(b.path, {b.year, b.month, closing});
    store::AccountSetSettings settings;
    store::LoadAccountSetSettings(b.path, settings);
    b.system = settings.accountingSystem;
    b.request.balance.year = b.year;
    b.request.balance.month = b.month;
    b.request.balance.items = true;
    b.request.balance.levelDigits = settings.codeTables.levelDigits;
    b.request.balance.levelNumber = settings.codeTables.levelNumber;
    // A store code without a mapping falls back to SmallEnterprise for the engine only; b.system
    // keeps the code as loaded.
    b.request.system = common::systemOfStoreCode(b.system).value_or(common::AccountingSystem::SmallEnterprise);
    return b;
}

void runClosing(benchmark::State& st, int accounts, int lines) {
    // Fetched before the loop, so copying the book and deleting its voucher stay out of the
    // measured time.
    const ClosingBook& b = closingBook(accounts, lines);
    std::size_t made = 0;
    for (auto _ : st) {
        const dbbooks::DbBalanceResult r = dbbooks::computeDbAccountBalances(b.path, b.request);
        const ClosingBuild build = closeMonth(r.report, b.system, b.year, b.month);
        made = build.lines.size();
        benchmark::DoNotOptimize(made);
    }
    st.counters["lines"] = double(made);
}

void runLines(benchmark::State& st, int accounts, int lines) {
    const ClosingBook& b = closingBook(accounts, lines);
    // Computed once outside the loop, so only closeMonth is timed; the gap to runClosing is the
    // balance engine's share.
    const dbbooks::DbBalanceResult r = dbbooks::computeDbAccountBalances(b.path, b.request);
    st.counters["rows"] = double(r.report.rows.size());
    for (auto _ : st) {
        const ClosingBuild build = closeMonth(r.report, b.system, b.year, b.month);
        benchmark::DoNotOptimize(build.lines.data());
    }
}

// Gives 0 when the book lists no template. Callers look the number up before their loops, so the
// listing is not timed.
qint64 firstTemplate(const QString& path) {
    const std::vector<TemplateEntry> t = listTemplates(path);
    return t.empty() ? 0 : t.front().number;
}

void runTemplateList(benchmark::State& st, int accounts, int lines) {
    const QString path = closingBook(accounts, lines).path;
    for (auto _ : st) benchmark::DoNotOptimize(listTemplates(path).size());
}

void runTemplatePreview(benchmark::State& st, int accounts, int lines) {
    const QString path = closingBook(accounts, lines).path;
    const qint64 n = firstTemplate(path);
    for (auto _ : st) benchmark::DoNotOptimize(templateLines(path, n).size());
}

void runTemplateWrite(benchmark::State& st, int accounts, int lines) {
    const QString path = closingBook(accounts, lines).path;
    const qint64 n = firstTemplate(path);
    // Each pass reads the template again before making the rows, so the conversion's own cost is
    // this time less that of runTemplatePreview.
    for (auto _ : st) benchmark::DoNotOptimize(templateEntryRows(templateLines(path, n), QStringLiteral("2026-03-31")).size());
}

// The five full-size runs share one book through the key {2000, 200000}; whichever runs first
// prepares it.
void BM_ClosingRunWithEngine(benchmark::State& st) { runClosing(st, 2000, 200000); }
void BM_ClosingLinesAndOrder(benchmark::State& st) { runLines(st, 2000, 200000); }
void BM_TemplateList(benchmark::State& st) { runTemplateList(st, 2000, 200000); }
void BM_TemplatePreview(benchmark::State& st) { runTemplatePreview(st, 2000, 200000); }
void BM_TemplateWrite(benchmark::State& st) { runTemplateWrite(st, 2000, 200000); }
void BM_SmokeClosingRun(benchmark::State& st) { runClosing(st, 100, 2000); }
void BM_SmokeTemplateWrite(benchmark::State& st) { runTemplateWrite(st, 100, 2000); }

} // namespace

// A fixed count makes the library call the function once with five passes. Without one, as for
// BM_ClosingLinesAndOrder, it may call the function again with larger counts, repeating the
// untimed setup each time.
BENCHMARK(BM_ClosingRunWithEngine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ClosingLinesAndOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplatePreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeClosingRun)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SmokeTemplateWrite)->Unit(benchmark::kMillisecond)->Iterations(2);
