// Whole booktool commands on generated small-enterprise books (`booktool generate BOOK 2000 N
// --system 0`), each run as users run it: its own process, the book opened from its file, the
// command, the save. Beside each run the floor, `unzip -p` of the book's sheet parts, run just
// before it, so that a busy machine weighs on both alike; the counter x_floor is the ratio.
// Goals on 1,000,000 lines: the 小企业准则 balance sheet (bs3) as fast as bs1; the voucher list
// with its export at most 2x the floor; the one-click check within 2 times `booktool balance`
// of the same book (December's account balance table, timed beside it in each iteration:
// balance_ms, and x_balance the ratio), on the generated book and again on the book it wrote.
// The 银行存款 ledger (100201, three columns, 2025) and the cash-flow statement of December, on
// the book as generated (column Q empty: the statement sets the items and the voucher sheet is
// written anew) and on the book whose items are set (nothing of the voucher sheet changes);
// goal: within 1.5 times the window's run of the same report, and the cash-flow statement
// within 1.5 times `booktool balance` (x_balance).
//
// BENCH_BOOKTOOL_BEFORE names another booktool (an earlier build): each iteration then runs it
// too, after the floor and before this build's, and before_ms reports it, so that before and
// after are pairs taken alternately in one sitting. user_cpu_ms and before_user_cpu_ms are the
// runs' user CPU, which a shared machine's load moves less than their wall time. BENCH_BOOKS names the folder the books are
// made in once and kept (default: the temporary folder); "Smoke" runs use a 2,000-line book.

#include "bench/commandrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

using benchrun::booksFolder;
using benchrun::runQuiet;
using benchrun::timedMs;

// The book named `name` in the books folder, made once by `make(part)` into a part file that
// then takes the name.
template <class Make>
QString madeOnce(const QString& name, Make&& make) {
    const QString path = booksFolder() + QLatin1Char('/') + name;
    if (QFileInfo::exists(path)) return path;
    const QString part = path + QStringLiteral(".part.xlsx");
    QFile::remove(part);   // a part an interrupted run left is no book
    if (!make(part)) return {};
    QFile::rename(part, path);
    return path;
}

// The book of `lines` voucher lines, made once.
QString book(int lines, QString* error) {
    return madeOnce(QStringLiteral("se-2000-%1.xlsx").arg(lines), [&](const QString& part) {
        return runQuiet(QStringLiteral(ZT_BOOKTOOL), {QStringLiteral("generate"), part, QStringLiteral("2000"), QString::number(lines),
                                                       QStringLiteral("--system"), QStringLiteral("0")}, error);
    });
}

// The book of `lines` voucher lines once checked by this build's booktool, made once: a second
// check finds nothing to repair.
QString checkedBook(int lines, QString* error) {
    const QString source = book(lines, error);
    if (source.isEmpty()) return {};
    return madeOnce(QStringLiteral("se-2000-%1-checked.xlsx").arg(lines), [&](const QString& part) {
        // the check exits with 3 when it has something to say; the book is written all the same
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral(ZT_BOOKTOOL), {QStringLiteral("check"), source, part});
        if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit
            || (p.exitCode() != 0 && p.exitCode() != 3) || !QFileInfo::exists(part)) {
            *error = QStringLiteral("未能检查 ") + source;
            return false;
        }
        return true;
    });
}

// The book of `lines` voucher lines with its cash-flow items set by this build's booktool, made
// once: a cash-flow statement then writes nothing into column Q.
QString itemsSetBook(int lines, QString* error) {
    const QString source = book(lines, error);
    if (source.isEmpty()) return {};
    return madeOnce(QStringLiteral("se-2000-%1-items.xlsx").arg(lines), [&](const QString& part) {
        return runQuiet(QStringLiteral(ZT_BOOKTOOL), {QStringLiteral("statement"), source, QStringLiteral("2025"), QStringLiteral("12"),
                                                       QStringLiteral("cf-items"), part}, error);
    });
}

enum class Book { Generated, Checked, ItemsSet };

// One command: its arguments with BOOK and OUT standing for the book (as generated, once
// checked, or with its cash-flow items set) and a fresh output file, DIR for a fresh output
// folder, emptied after each run.
void command(benchmark::State& st, int lines, const QStringList& pattern, Book which = Book::Generated, bool besideBalance = false) {
    QString error;
    const QString path = which == Book::Checked    ? checkedBook(lines, &error)
                         : which == Book::ItemsSet ? itemsSetBook(lines, &error)
                                                   : book(lines, &error);
    if (path.isEmpty()) {
        st.SkipWithError(error.toUtf8().constData());
        return;
    }
    const QString out = booksFolder() + QStringLiteral("/out-%1.xlsx").arg(lines);
    const QString outDir = booksFolder() + QStringLiteral("/out-%1").arg(lines);
    QStringList args;
    for (const QString& a : pattern)
        args << (a == QLatin1String("BOOK") ? path : a == QLatin1String("OUT") ? out : a == QLatin1String("DIR") ? outDir : a);
    const QString before = qEnvironmentVariable("BENCH_BOOKTOOL_BEFORE");
    double floorSum = 0, beforeSum = 0, nowSum = 0, beforeCpuSum = 0, nowCpuSum = 0, balanceSum = 0;
    const QStringList balanceArgs{QStringLiteral("balance"), path, QStringLiteral("2025"), QStringLiteral("12"),
                                  booksFolder() + QStringLiteral("/balance-%1.xlsx").arg(lines)};
    // the ranges: a shared machine's load moves single runs a long way
    double nowMin = 1e300, nowMax = 0, beforeMin = 1e300, beforeMax = 0;
    int n = 0;
    for (auto _ : st) {
        const double floor = timedMs(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/*.xml")}, &error);
        double wasCpu = 0, nowCpu = 0;
        // the account balance table of the same book, which the goals are set against
        const double balance = besideBalance ? timedMs(QStringLiteral(ZT_BOOKTOOL), balanceArgs, &error) : 0;
        const double was = before.isEmpty() ? 0 : timedMs(before, args, &error, &wasCpu);
        QDir(outDir).removeRecursively();
        const double now = floor < 0 || was < 0 || balance < 0 ? -1 : timedMs(QStringLiteral(ZT_BOOKTOOL), args, &error, &nowCpu);
        QDir(outDir).removeRecursively();
        if (now < 0) {
            st.SkipWithError(error.toUtf8().constData());
            break;
        }
        st.SetIterationTime(now / 1e3);
        floorSum += floor;
        balanceSum += balance;
        beforeSum += was;
        nowSum += now;
        beforeCpuSum += wasCpu;
        nowCpuSum += nowCpu;
        nowMin = std::min(nowMin, now);
        nowMax = std::max(nowMax, now);
        beforeMin = std::min(beforeMin, was);
        beforeMax = std::max(beforeMax, was);
        ++n;
    }
    QFile::remove(out);
    QFile::remove(balanceArgs.last());
    if (!n) return;
    if (besideBalance) {
        st.counters["balance_ms"] = balanceSum / n;
        st.counters["x_balance"] = nowSum / balanceSum;
    }
    st.counters["floor_ms"] = floorSum / n;
    st.counters["x_floor"] = nowSum / floorSum;
    st.counters["min_ms"] = nowMin;
    st.counters["max_ms"] = nowMax;
    st.counters["user_cpu_ms"] = nowCpuSum / n;
    if (before.isEmpty()) return;
    st.counters["before_ms"] = beforeSum / n;
    st.counters["before_user_cpu_ms"] = beforeCpuSum / n;
    st.counters["before_min_ms"] = beforeMin;
    st.counters["before_max_ms"] = beforeMax;
}

void statement(benchmark::State& st, const char* kind, int lines, Book which = Book::Generated) {
    command(st, lines, {QStringLiteral("statement"), QStringLiteral("BOOK"), QStringLiteral("2025"), QStringLiteral("12"),
                        QString::fromLatin1(kind), QStringLiteral("OUT")}, which, QLatin1String(kind) == QLatin1String("cf"));
}
void ledger(benchmark::State& st, int lines) {
    command(st, lines, {QStringLiteral("ledger"), QStringLiteral("BOOK"), QStringLiteral("100201"), QStringLiteral("1"),
                        QStringLiteral("明细账"), QStringLiteral("2025"), QStringLiteral("OUT")});
}
void vouchersExport(benchmark::State& st, int lines) {
    command(st, lines, {QStringLiteral("vouchers"), QStringLiteral("BOOK"), QStringLiteral("--export"), QStringLiteral("OUT")});
}
void check(benchmark::State& st, int lines, bool checked = false) {
    command(st, lines, {QStringLiteral("check"), QStringLiteral("BOOK"), QStringLiteral("OUT")}, checked ? Book::Checked : Book::Generated, true);
}

void exportLedgers(benchmark::State& st, int lines) {
    command(st, lines, {QStringLiteral("export-ledgers"), QStringLiteral("BOOK"), QStringLiteral("明细账"), QStringLiteral("all"),
                        QStringLiteral("DIR")});
}

void BM_BalanceSheet(benchmark::State& st) { statement(st, "bs1", int(st.range(0))); }
void BM_BalanceSheetOldFormat(benchmark::State& st) { statement(st, "bs2", int(st.range(0))); }
void BM_BalanceSheetSmallEnterprise(benchmark::State& st) { statement(st, "bs3", int(st.range(0))); }
void BM_VouchersExport(benchmark::State& st) { vouchersExport(st, int(st.range(0))); }
void BM_CheckOneClick(benchmark::State& st) { check(st, int(st.range(0))); }
// the same on the book the check above wrote: nothing left to repair, nothing to write anew
void BM_CheckOneClickAgain(benchmark::State& st) { check(st, int(st.range(0)), true); }
void BM_Ledger(benchmark::State& st) { ledger(st, int(st.range(0))); }
void BM_CashFlow(benchmark::State& st) { statement(st, "cf", int(st.range(0))); }
void BM_CashFlowItemsSet(benchmark::State& st) { statement(st, "cf", int(st.range(0)), Book::ItemsSet); }
// every used account's ledger into one print workbook (about 2,000 ledgers); goal: under 10 s
// on 200,000 lines, the fitting of its texts taking no more than a tenth of that
void BM_ExportLedgers(benchmark::State& st) { exportLedgers(st, int(st.range(0))); }
void BM_Smoke_BalanceSheetSmallEnterprise(benchmark::State& st) { statement(st, "bs3", 2000); }
void BM_Smoke_VouchersExport(benchmark::State& st) { vouchersExport(st, 2000); }
void BM_Smoke_CheckOneClick(benchmark::State& st) { check(st, 2000); }
void BM_Smoke_Ledger(benchmark::State& st) { ledger(st, 2000); }
void BM_Smoke_ExportLedgers(benchmark::State& st) { exportLedgers(st, 2000); }
void BM_Smoke_CashFlowItemsSet(benchmark::State& st) { statement(st, "cf", 2000, Book::ItemsSet); }

} // namespace

#define ZT_COMMAND(name) BENCHMARK(name)->Arg(200000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
ZT_COMMAND(BM_BalanceSheet);
ZT_COMMAND(BM_BalanceSheetOldFormat);
ZT_COMMAND(BM_BalanceSheetSmallEnterprise);
ZT_COMMAND(BM_VouchersExport);
ZT_COMMAND(BM_CheckOneClick);
ZT_COMMAND(BM_CheckOneClickAgain);
ZT_COMMAND(BM_Ledger);
ZT_COMMAND(BM_CashFlow);
ZT_COMMAND(BM_CashFlowItemsSet);
BENCHMARK(BM_ExportLedgers)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Smoke_ExportLedgers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Smoke_BalanceSheetSmallEnterprise)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Smoke_VouchersExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Smoke_CheckOneClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Smoke_Ledger)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Smoke_CashFlowItemsSet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
