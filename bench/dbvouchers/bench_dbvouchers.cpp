// Database vouchers on a generated book (2,000 accounts, 200,000 voucher lines over two
// years, as dbtool generate writes it). Goals: a 10-line save under 20 ms, a replacement
// under 30 ms, the next number, the default date and the unit price under 5 ms each (each
// on its own connection, as the page runs them; the unit price of an account with the
// median count of lines, and of the busiest one), building page 1 on its first visit under
// 50 ms. A save's time on the clock includes the file system's sync of the commit; its CPU
// time is the program's share. "Smoke" runs use a small book.
// Page 2, 凭证查询: the 本月 list (about 8,000 lines) built and shown under 0.2 s, a year of
// 100,000 lines read whole under 1.5 s, a year of 1,000,000 lines (a one-year book) with its
// first rows on screen within 1 s and the window's events served between steps of under 0.1 s, each 查找 under 50 ms, a tree click under 50 ms, 删除 with the
// rebuild of 本月 under 0.3 s, the viewer Form8110 and the loading of 修改 under 50 ms each.

#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "bench/dbbooks.h"
#include "bench/memory.h"
#include "database/store/ui/hooks.h"
#include "database/store/schema.h"
#include "database/vouchers/numbering.h"
#include "database/vouchers/save.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/form8110.h"
#include "database/vouchers/ui/querypage.h"
#include "database/vouchers/unitprice.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/mdiform7000.h"
#include "database/window/ui/page.h"
#include "database/window/ui/window.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

using namespace dbvouchers;

using benchdb::scratch;

// Two years of vouchers (dbtool generate … --years 2).
QString book(int accounts, int lines) { return benchdb::book(accounts, lines, 2); }
QString copyOf(int accounts, int lines) { return benchdb::copyOf(accounts, lines, 2); }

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

// The database window open on a book, page 2 built (本月).
struct QueryWindow {
    explicit QueryWindow(const QString& path) {
        dbvouchersui::registerVoucherPages();
        app::state().params.g_mdbPath = path;
        dbwindowui::showDatabaseWindow();
        QApplication::processEvents();
        ui::form<Form8001>().openPage(2);
    }
    ~QueryWindow() {
        ui::form<MDIForm7000>().discard();
        ui::unloadAll();
        QApplication::processEvents();
        dbwindowui::unregisterPages();
    }
    dbvouchersui::VoucherQueryPage& page() { return *dbvouchersui::voucherQueryPage(); }
    ui::ScriptedAnswerer answers;
};

void runQueryBuild(benchmark::State& st, int accounts, int lines, int range) {
    QueryWindow w(book(accounts, lines));
    w.page().fanwei = range;
    for (auto _ : st) {
        w.page().pingzhengchaxun();
        w.page().finishLoading();
        QApplication::processEvents();
    }
    st.counters["lines"] = double(w.page().list().rows.size());
}

// 本年 of a one-year book of a million lines, as the window meets it: the first rows on screen
// (the click's return, the first slice read and shown) and then the whole year read in the
// steps between events. Goals: first rows within 1 s, each later step within 0.1 s.
void runQueryYearInSteps(benchmark::State& st, int lines) {
    QueryWindow w(benchdb::book(2000, lines, 1));
    dbvouchersui::VoucherQueryPage& p = w.page();
    p.fanwei = dbvouchers::kRangeYear;
    double first = 0, longest = 0;
    int steps = 0;
    // the list's memory: the peak over what the window held before (goal: 400 MB at most)
    const double before = benchmem::residentMb();
    benchmem::resetPeak();
    for (auto _ : st) {
        QElapsedTimer clock;
        clock.start();
        p.pingzhengchaxun();
        QApplication::processEvents();
        first = std::max(first, double(clock.nsecsElapsed()) / 1e6);
        while (p.loading()) {
            QElapsedTimer step;
            step.start();
            QApplication::processEvents();
            longest = std::max(longest, double(step.nsecsElapsed()) / 1e6);
            ++steps;
        }
    }
    st.counters["first_rows_ms"] = first;
    st.counters["longest_step_ms"] = longest;
    st.counters["steps"] = double(steps) / double(st.iterations());
    st.counters["lines"] = double(p.list().rows.size());
    st.counters["rise_mb"] = benchmem::peakMb() - before;
}

// 查找 of a summary that many vouchers of the month hold, click after click.
void runFind(benchmark::State& st, int accounts, int lines) {
    QueryWindow w(book(accounts, lines));
    dbvouchersui::VoucherQueryPage& p = w.page();
    p.Text6->setText(p.list().cell(int(p.list().rows.size()) / 2, 3));
    for (auto _ : st) p.Command7_Click();
    if (!w.answers.messages().isEmpty()) st.SkipWithError("nothing found");
}

void runTreeClick(benchmark::State& st, int accounts, int lines) {
    QueryWindow w(book(accounts, lines));
    dbvouchersui::VoucherQueryPage& p = w.page();
    const std::vector<dbvouchers::ListNode>& nodes = p.list().nodes;
    std::size_t i = 0;
    for (auto _ : st) {
        p.TreeView1->setSelectedItem(p.TreeView1->node(nodes[i++ % nodes.size()].key));
        p.TreeView1_Click();
    }
}

// 删除 of the voucher of the month's middle row, answered Yes, with the rebuild.
void runDelete(benchmark::State& st, int accounts, int lines) {
    QueryWindow w(copyOf(accounts, lines));
    dbvouchersui::VoucherQueryPage& p = w.page();
    for (auto _ : st) {
        p.MSFlexGrid1->setRow(int(p.list().rows.size()) / 2);
        w.answers.pushMessage(ui::vbYes);
        p.Command55_Click();
        if (w.answers.lastMessage() != QStringLiteral("凭证删除完成")) st.SkipWithError(w.answers.lastMessage().toStdString().c_str());
    }
}

void runViewer(benchmark::State& st, int accounts, int lines) {
    QueryWindow w(book(accounts, lines));
    const dbvouchers::ListRow& row = w.page().list().rows.at(w.page().list().rows.size() / 2);
    app::VoucherViewRequest& rq = app::state().viewer;
    rq.g_viewVoucherYear = std::int16_t(row.key.year);
    rq.g_viewVoucherMonth = std::int16_t(row.key.month);
    rq.g_viewVoucherNo = row.key.voucherNo;
    rq.g_viewVoucherDate = vb::DateSerial(row.key.year, row.key.month, 1);
    for (auto _ : st) {
        dbvouchersui::showVoucherView();
        QApplication::processEvents();
    }
}

void runModifyLoad(benchmark::State& st, int accounts, int lines) {
    QueryWindow w(book(accounts, lines));
    const dbvouchers::ListRow row = w.page().list().rows.at(w.page().list().rows.size() / 2);
    const QString date = w.page().list().dates[row.date];
    for (auto _ : st) dbvouchersui::loadStoredVoucher(row.key, date, true);
}

void BM_SaveTenLines(benchmark::State& st) { runSave(st, 2000, 200000); }
void BM_SaveTenLinesOnOpenFile(benchmark::State& st) { runSaveOnOpenFile(st, 2000, 200000); }
void BM_ReplaceTenLines(benchmark::State& st) { runReplace(st, 2000, 200000); }
void BM_NextNumber(benchmark::State& st) { runNextNumber(st, 2000, 200000); }
void BM_DefaultDate(benchmark::State& st) { runDefaultDate(st, 2000, 200000); }
void BM_UnitPrice(benchmark::State& st) { runUnitPrice(st, 2000, 200000, false); }
void BM_UnitPriceBusiestAccount(benchmark::State& st) { runUnitPrice(st, 2000, 200000, true); }
void BM_BuildPage1(benchmark::State& st) { runBuildPage(st, 2000, 200000); }
void BM_QueryMonth(benchmark::State& st) { runQueryBuild(st, 2000, 200000, dbvouchers::kRangeMonth); }
void BM_QueryYear(benchmark::State& st) { runQueryBuild(st, 2000, 200000, dbvouchers::kRangeYear); }
void BM_QueryYearInSteps(benchmark::State& st) { runQueryYearInSteps(st, int(st.range(0))); }
void BM_QueryFind(benchmark::State& st) { runFind(st, 2000, 200000); }
void BM_QueryTreeClick(benchmark::State& st) { runTreeClick(st, 2000, 200000); }
void BM_QueryDelete(benchmark::State& st) { runDelete(st, 2000, 200000); }
void BM_QueryViewer(benchmark::State& st) { runViewer(st, 2000, 200000); }
void BM_QueryModifyLoad(benchmark::State& st) { runModifyLoad(st, 2000, 200000); }
void BM_SmokeSave(benchmark::State& st) { runSave(st, 100, 2000); }
void BM_SmokeReplace(benchmark::State& st) { runReplace(st, 100, 2000); }
void BM_SmokeNextNumber(benchmark::State& st) { runNextNumber(st, 100, 2000); }
void BM_SmokeDefaultDate(benchmark::State& st) { runDefaultDate(st, 100, 2000); }
void BM_SmokeUnitPrice(benchmark::State& st) { runUnitPrice(st, 100, 2000, true); }
void BM_SmokeBuildPage(benchmark::State& st) { runBuildPage(st, 100, 2000); }
void BM_SmokeQueryYear(benchmark::State& st) { runQueryBuild(st, 100, 2000, dbvouchers::kRangeYear); }
void BM_SmokeQueryFind(benchmark::State& st) { runFind(st, 100, 2000); }
void BM_SmokeQueryTreeClick(benchmark::State& st) { runTreeClick(st, 100, 2000); }
void BM_SmokeQueryDelete(benchmark::State& st) { runDelete(st, 100, 2000); }
void BM_SmokeQueryViewer(benchmark::State& st) { runViewer(st, 100, 2000); }
void BM_SmokeQueryModifyLoad(benchmark::State& st) { runModifyLoad(st, 100, 2000); }

BENCHMARK(BM_SaveTenLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTenLinesOnOpenFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceTenLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnitPrice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnitPriceBusiestAccount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPage1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_QueryMonth)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_QueryYear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryYearInSteps)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->Arg(200000)->Arg(1000000);
BENCHMARK(BM_QueryFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryTreeClick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryDelete)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_QueryViewer)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_QueryModifyLoad)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SmokeSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeReplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeNextNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeDefaultDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeUnitPrice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeBuildPage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SmokeQueryYear)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SmokeQueryFind)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SmokeQueryTreeClick)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SmokeQueryDelete)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SmokeQueryViewer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SmokeQueryModifyLoad)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) { return benchdb::runBenchmarks(argc, argv); }
