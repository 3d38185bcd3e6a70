// The settings loader runs before nearly every database page build and refresh; it must stay
// bounded however many voucher lines the account set holds. Seeding is measured for the
// largest preset chart. The checks of a file on the generated book (200 accounts, up to
// 1,000,000 voucher lines, as dbtool generate writes it): the one every connection waits for
// before it opens a file (the account-set check, then the engine's quick check of the pages)
// and the one a user asks for (dbtool check: the engine's full check, every index against its
// rows too).

#include "database/store/creation.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "platform/db/db.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

QString seededWithVouchers(const QTemporaryDir& dir, int lines) {
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    store::createAccountSet(path, 1);
    db::Connection c(path);
    db::Transaction tx(c);
    for (int i = 0; i < lines; ++i) {
        const int month = 1 + i % 12;
        c.execute(QStringLiteral("INSERT INTO 凭证表 (日期, 凭证号, 摘要, 科目代码, 科目名称, 本币借方, 年, 月, 凭证字, 凭证号码, 凭证行号) "
                                 "VALUES (?, ?, '摘要', '1001', '库存现金', 1.5, ?, ?, '记-', ?, 1)"),
                  {db::Variant(QStringLiteral("2024-%1-01").arg(month, 2, 10, QLatin1Char('0'))),
                   db::Variant(QStringLiteral("记-%1").arg(i)), db::Variant(2023 + i % 2), db::Variant(month), db::Variant(i)});
    }
    tx.commit();
    return path;
}

void loadSettings(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = seededWithVouchers(dir, static_cast<int>(state.range(0)));
    store::AccountSetSettings s;
    for (auto _ : state) {
        store::LoadAccountSetSettings(path, s);
        benchmark::DoNotOptimize(s.lastVoucherMonth);
    }
}

void seedVillageChart(benchmark::State& state) {
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        store::createAccountSet(dir.filePath(QStringLiteral("s%1.mdb").arg(n++)), 30);
    }
}

// The generated book of that many lines, made once per run.
QString generatedBook(int lines) {
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    QString& path = made[lines];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("book-%1.mdb").arg(lines));
        bookgen::writeDatabaseBook(bookgen::generateSystemBook(0, 200, lines, 2025), path);
    }
    return path;
}

// What every connection waits for before it opens the file.
void openingCheck(benchmark::State& state) {
    const QString path = generatedBook(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const QString problem = db::Connection::check(path, store::accountSetRequirements());
        if (!problem.isEmpty() || !db::Connection::checkPages(path).isEmpty()) state.SkipWithError("damaged");
    }
}

// What dbtool check runs.
void fullCheck(benchmark::State& state) {
    const QString path = generatedBook(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!store::checkAccountSetFile(path).isEmpty()) state.SkipWithError("damaged");
}

} // namespace

BENCHMARK(openingCheck)->Name("OpeningCheck_Smoke")->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(openingCheck)->Name("OpeningCheck")->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(fullCheck)->Name("FullCheck_Smoke")->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(fullCheck)->Name("FullCheck")->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(loadSettings)->Name("LoadSettings_Smoke")->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(loadSettings)->Name("LoadSettings")->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(seedVillageChart)->Name("SeedVillageChart_Smoke")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
