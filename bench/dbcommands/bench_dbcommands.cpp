// Whole dbtool commands on generated small-enterprise database books (`dbtool generate BOOK 2000
// N --system 1`), each run as users run it: its own process, the book opened from its file.
// Beside each run the balance table of December (`dbtool balance BOOK 2025 12 OUT`), run just
// before it, so that a busy machine weighs on both alike; the counter x_balance is the ratio.
// Goals on 1,000,000 lines: the check (opening checks, the engine's full check of every page
// and index, the lines whose account or item is not in the chart) at most 2 times the balance
// table; the 小企业会计准则 cash-flow statement of December (cf-se) at most 1.5 times it.
//
// BENCH_DBTOOL_BEFORE names another dbtool (an earlier build): each iteration then runs it too,
// after the balance and before this build's, and before_ms reports it, so that before and after
// are pairs taken alternately in one sitting. user_cpu_ms is the run's user CPU, which a shared
// machine's load moves less than its wall time. BENCH_BOOKS names the folder the books are made
// in once and kept (default: the temporary folder); "Smoke" runs use a 2,000-line book.

#include "bench/commandrun.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

using benchrun::booksFolder;
using benchrun::timedMs;

// The book of `lines` voucher lines, made once into a part file that then takes the name.
QString book(int lines, QString* error) {
    const QString path = booksFolder() + QStringLiteral("/se-2000-%1.mdb").arg(lines);
    if (QFileInfo::exists(path)) return path;
    const QString part = path + QStringLiteral(".part.mdb");
    QFile::remove(part);   // a part an interrupted run left is no book
    if (!benchrun::runQuiet(QStringLiteral(ZT_DBTOOL), {QStringLiteral("generate"), part, QStringLiteral("2000"), QString::number(lines),
                                               QStringLiteral("--system"), QStringLiteral("1")}, error))
        return {};
    QFile::rename(part, path);
    return path;
}

// One command: its arguments with BOOK and OUT standing for the book and a fresh output file.
void command(benchmark::State& st, int lines, const QStringList& pattern) {
    QString error;
    const QString path = book(lines, &error);
    if (path.isEmpty()) {
        st.SkipWithError(error.toUtf8().constData());
        return;
    }
    const QString out = booksFolder() + QStringLiteral("/db-out-%1.xlsx").arg(lines);
    const QString balanceOut = booksFolder() + QStringLiteral("/db-balance-%1.xlsx").arg(lines);
    QStringList args;
    for (const QString& a : pattern) args << (a == QLatin1String("BOOK") ? path : a == QLatin1String("OUT") ? out : a);
    const QStringList balance{QStringLiteral("balance"), path, QStringLiteral("2025"), QStringLiteral("12"), balanceOut};
    const QString before = qEnvironmentVariable("BENCH_DBTOOL_BEFORE");
    // a shared machine's load moves single runs a long way: the ranges are kept too
    struct Runs {
        double sum = 0, cpu = 0, low = 1e300, high = 0;
        void add(double ms, double cpuMs) {
            sum += ms;
            cpu += cpuMs;
            low = std::min(low, ms);
            high = std::max(high, ms);
        }
    } balanceRuns, beforeRuns, nowRuns;
    int n = 0;
    for (auto _ : st) {
        double cpu = 0;
        const double floor = timedMs(QStringLiteral(ZT_DBTOOL), balance, &error, &cpu);
        if (floor >= 0) balanceRuns.add(floor, cpu);
        const double was = before.isEmpty() || floor < 0 ? 0 : timedMs(before, args, &error, &cpu);
        if (!before.isEmpty() && was >= 0) beforeRuns.add(was, cpu);
        const double now = floor < 0 || was < 0 ? -1 : timedMs(QStringLiteral(ZT_DBTOOL), args, &error, &cpu);
        if (now < 0) {
            st.SkipWithError(error.toUtf8().constData());
            break;
        }
        nowRuns.add(now, cpu);
        st.SetIterationTime(now / 1e3);
        ++n;
    }
    QFile::remove(out);
    QFile::remove(balanceOut);
    if (!n) return;
    st.counters["balance_ms"] = balanceRuns.sum / n;
    st.counters["x_balance"] = nowRuns.sum / balanceRuns.sum;
    st.counters["min_ms"] = nowRuns.low;
    st.counters["max_ms"] = nowRuns.high;
    st.counters["user_cpu_ms"] = nowRuns.cpu / n;
    if (before.isEmpty()) return;
    st.counters["before_ms"] = beforeRuns.sum / n;
    st.counters["before_user_cpu_ms"] = beforeRuns.cpu / n;
    st.counters["before_min_ms"] = beforeRuns.low;
    st.counters["before_max_ms"] = beforeRuns.high;
}

void check(benchmark::State& st, int lines) { command(st, lines, {QStringLiteral("check"), QStringLiteral("BOOK")}); }
void balance(benchmark::State& st, int lines) {
    command(st, lines, {QStringLiteral("balance"), QStringLiteral("BOOK"), QStringLiteral("2025"), QStringLiteral("12"), QStringLiteral("OUT")});
}
void cashFlow(benchmark::State& st, int lines) {
    command(st, lines, {QStringLiteral("statement"), QStringLiteral("BOOK"), QStringLiteral("2025"), QStringLiteral("12"),
                        QStringLiteral("cf-se"), QStringLiteral("OUT")});
}

void BM_Check(benchmark::State& st) { check(st, int(st.range(0))); }
// the balance table against itself: how far two runs of the same command lie apart
void BM_Balance(benchmark::State& st) { balance(st, int(st.range(0))); }
void BM_CashFlow(benchmark::State& st) { cashFlow(st, int(st.range(0))); }
void BM_Smoke_Check(benchmark::State& st) { check(st, 2000); }
void BM_Smoke_CashFlow(benchmark::State& st) { cashFlow(st, 2000); }

} // namespace

#define ZT_COMMAND(name) BENCHMARK(name)->Arg(200000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
ZT_COMMAND(BM_Check);
ZT_COMMAND(BM_Balance);
ZT_COMMAND(BM_CashFlow);
BENCHMARK(BM_Smoke_Check)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Smoke_CashFlow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
