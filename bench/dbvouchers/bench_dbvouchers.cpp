// Database vouchers on a generated book (2,000 accounts, 200,000 voucher lines over two
// years, as dbtool generate writes it). Goals: a 10-line save under 20 ms, a replacement
// under 30 ms, the next number, the default date and the unit price under 5 ms each (each
// on its own connection, as the page runs them; the unit price of an account with the
// median count of lines, and of the busiest one), building page 1 on its first visit under
// 50 ms. A save's time on the clock includes the file system's sync of the commit; its CPU
// time is the program's share. "Smoke" runs use a small book.

#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "database/store/ui/hooks.h"
#include "database/store/schema.h"
#include "database/vouchers/numbering.h"
#include "database/vouchers/save.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/unitprice.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/mdiform7000.h"
#include "database/window/ui/page.h"
#include "database/window/ui/window.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

using namespace dbvouchers;

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// One generated book per size, and a fresh copy of it for each benchmark that writes.
QString book(int accounts, int lines) {
    static std::map<std::pair<int, int>, QString> made;
    QString& path = made[{accounts, lines}];
    if (path.isEmpty()) {
        path = scratch().filePath(QStringLiteral("book-%1-%2.mdb").arg(accounts).arg(lines));
        bookgen::writeDatabaseBook(bookgen::generateSystemBook(0, accounts, lines, 2025, 2), path);
    }
    return path;
}
QString copyOf(int accounts, int lines) {
    static int n = 0;
    const QString path = scratch().filePath(QStringLiteral("copy%1.mdb").arg(++n));
    QFile::copy(book(accounts, lines), path);
    return path;
}

// Two asset accounts of the book, the account with the most lines and one with the median
// count of lines.
struct Codes {
    QString debit, credit, busy, median;
};
Codes codes(const QString& path) {
    db::Connection c(path);
    Codes k;
    db::Recordset rs(c, QStringLiteral("SELECT 科目编码 FROM 科目设置表 WHERE 科目类别='资产类'") +
                            store::kSortCodeOrder);
    k.debit = vb::CStr(rs.Field(0));
    rs.MoveNext();
    k.credit = vb::CStr(rs.Field(0));
    k.busy = vb::CStr(c.scalar(QStringLiteral("SELECT 科目代码 FROM 凭证表 GROUP BY 科目代码 ORDER BY count(*) DESC LIMIT 1")));
    const db::Variant used = c.scalar(QStringLiteral("SELECT count(DISTINCT 科目代码) FROM 凭证表"));
    k.median = vb::CStr(c.scalar(QStringLiteral("SELECT 科目代码 FROM 凭证表 GROUP BY 科目代码 ORDER BY count(*) LIMIT 1 OFFSET ?"),
                                 {db::Variant(qint64(used.number()) / 2)}));
    return k;
}

VoucherDraft tenLines(const Codes& k, int number, const QString& amount) {
    VoucherDraft d;
    d.date = QStringLiteral("2025-12-31");
    d.number = QString::number(number);
    for (int i = 0; i < 10; ++i) {
        DraftRow r;
        r.cell(ecSummary) = QStringLiteral("基准凭证第%1行").arg(i + 1);
        r.cell(ecCode) = i % 2 ? k.credit : k.debit;
        r.cell(ecName) = QStringLiteral("科目");
        r.cell(i % 2 ? ecCredit : ecDebit) = amount;
        d.rows.push_back(r);
    }
    return d;
}

void runSave(benchmark::State& st, int accounts, int lines) {
    const QString path = copyOf(accounts, lines);
    const Codes k = codes(path);
    int number = int(nextVoucherNumber(path, 2025, 12));
    for (auto _ : st) {
        const SaveOutcome o = saveVoucher(path, tenLines(k, ++number, QStringLiteral("1,234.56")), common::AccountingSystem::SmallEnterprise);
        if (!o.saved()) st.SkipWithError(o.message.toStdString().c_str());
    }
}

// The same on one open connection: the checks and the writing without opening the file (its
// check) and closing it (the checkpoint of the WAL into the file).
void runSaveOnOpenFile(benchmark::State& st, int accounts, int lines) {
    const QString path = copyOf(accounts, lines);
    const Codes k = codes(path);
    int number = int(nextVoucherNumber(path, 2025, 12));
    db::Connection conn(path, store::accountSetRequirements());
    for (auto _ : st) {
        const SaveOutcome o = saveVoucher(conn, tenLines(k, ++number, QStringLiteral("1,234.56")), common::AccountingSystem::SmallEnterprise);
        if (!o.saved()) st.SkipWithError(o.message.toStdString().c_str());
    }
}

void runReplace(benchmark::State& st, int accounts, int lines) {
    const QString path = copyOf(accounts, lines);
    const Codes k = codes(path);
    const int number = int(nextVoucherNumber(path, 2025, 12));
    saveVoucher(path, tenLines(k, number, QStringLiteral("1.00")), common::AccountingSystem::SmallEnterprise);
    const VoucherKey key{2025, 12, voucherNoText(number)};
    int n = 0;
    for (auto _ : st) {
        const SaveOutcome o = saveVoucher(path, tenLines(k, number, QString::number(++n)), common::AccountingSystem::SmallEnterprise, &key);
        if (!o.saved()) st.SkipWithError(o.message.toStdString().c_str());
    }
}

void runNextNumber(benchmark::State& st, int accounts, int lines) {
    const QString path = book(accounts, lines);
    for (auto _ : st) benchmark::DoNotOptimize(nextVoucherNumber(path, 2026, 6));
}

void runDefaultDate(benchmark::State& st, int accounts, int lines) {
    const QString path = book(accounts, lines);
    for (auto _ : st) benchmark::DoNotOptimize(defaultVoucherDate(path, vb::Today()));
}

void runUnitPrice(benchmark::State& st, int accounts, int lines, bool busiest) {
    const QString path = book(accounts, lines);
    const Codes k = codes(path);
    const QString code = busiest ? k.busy : k.median;
    for (auto _ : st) benchmark::DoNotOptimize(outgoingUnitPrice(path, code));
}

// The first visit of page 1: the builder with its default date and next number.
void runBuildPage(benchmark::State& st, int accounts, int lines) {
    const QString path = book(accounts, lines);
    ui::ScriptedAnswerer answers;
    dbvouchersui::registerVoucherPages();
    for (auto _ : st) {
        st.PauseTiming();
        app::state().params.g_mdbPath = path;
        dbwindowui::showDatabaseWindow();
        QApplication::processEvents();
        st.ResumeTiming();
        ui::form<Form8001>().openPage(1);
        st.PauseTiming();
        if (!dbvouchersui::voucherEntryPage()->built()) st.SkipWithError("page 1 not built");
        ui::form<MDIForm7000>().discard();
        QApplication::processEvents();
        st.ResumeTiming();
    }
    dbwindowui::unregisterPages();
}

void BM_SaveTenLines(benchmark::State& st) { runSave(st, 2000, 200000); }
void BM_SaveTenLinesOnOpenFile(benchmark::State& st) { runSaveOnOpenFile(st, 2000, 200000); }
void BM_ReplaceTenLines(benchmark::State& st) { runReplace(st, 2000, 200000); }
void BM_NextNumber(benchmark::State& st) { runNextNumber(st, 2000, 200000); }
void BM_DefaultDate(benchmark::State& st) { runDefaultDate(st, 2000, 200000); }
void BM_UnitPrice(benchmark::State& st) { runUnitPrice(st, 2000, 200000, false); }
void BM_UnitPriceBusiestAccount(benchmark::State& st) { runUnitPrice(st, 2000, 200000, true); }
void BM_BuildPage1(benchmark::State& st) { runBuildPage(st, 2000, 200000); }
void BM_SmokeSave(benchmark::State& st) { runSave(st, 100, 2000); }
void BM_SmokeReplace(benchmark::State& st) { runReplace(st, 100, 2000); }
void BM_SmokeNextNumber(benchmark::State& st) { runNextNumber(st, 100, 2000); }
void BM_SmokeDefaultDate(benchmark::State& st) { runDefaultDate(st, 100, 2000); }
void BM_SmokeUnitPrice(benchmark::State& st) { runUnitPrice(st, 100, 2000, true); }
void BM_SmokeBuildPage(benchmark::State& st) { runBuildPage(st, 100, 2000); }

BENCHMARK(BM_SaveTenLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTenLinesOnOpenFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceTenLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnitPrice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnitPriceBusiestAccount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPage1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SmokeSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeReplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeNextNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeDefaultDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeUnitPrice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeBuildPage)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    // the program folder of the working window: a scratch one
    qputenv("ZHANGTAO_HOME", scratch().path().toUtf8());
    QApplication qapp(argc, argv);
    // the settings loader reads and fills the program state, as the program wires it
    dbstoreui::hooks().accountSetPath = [] { return app::state().params.g_mdbPath; };
    dbstoreui::hooks().settingsLoaded = app::takeDatabaseSettings;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
