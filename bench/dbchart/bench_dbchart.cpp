// The chart of accounts on a generated book (2,000 accounts, 200,000 voucher lines, small
// enterprise, as dbtool generate writes it). Goals: the chart page's first build (one query,
// the grid filled and coloured) under 0.2 s; a deletion with all its checks (sub-accounts,
// use in vouchers, openings, item openings) and the DELETE under 0.1 s; a modify save with
// the full-name rebuild of every account under 0.2 s. Each runs on its own connection, as
// the windows do. The opening page: its build under 0.2 s; an activation after one typed leaf
// (the roll-up, then the write of the leaf and its ancestors) under 30 ms; a save that
// touches every account under 0.2 s. "Smoke" runs use a small book.

#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "bench/dbbooks.h"
#include "database/chart/accounts.h"
#include "database/chart/openings.h"
#include "database/chart/ui/openingpages.h"
#include "database/chart/ui/pages.h"
#include "database/store/schema.h"
#include "database/store/ui/hooks.h"
#include "database/window/pages.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/mdiform7000.h"
#include "database/window/ui/window.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using benchdb::scratch;

// One year of vouchers, as dbtool generate writes it by default.
QString book(int accounts, int lines) { return benchdb::book(accounts, lines, 1); }
QString copyOf(int accounts, int lines) { return benchdb::copyOf(accounts, lines, 1); }

// A leaf no voucher line names (deletable) and the level-1 account with the most
// sub-accounts (whose rename rewrites the most full names).
struct Codes {
    QString unusedLeaf, busiestParent;
};
Codes codes(const QString& path) {
    db::Connection c(path, store::accountSetRequirements());
    Codes k;
    k.unusedLeaf = vb::CStr(c.scalar(QStringLiteral(
        "SELECT a.科目编码 FROM 科目设置表 a WHERE length(a.科目编码)>4 AND NOT EXISTS (SELECT 1 FROM 科目设置表 b WHERE "
        "length(b.科目编码)>length(a.科目编码) AND substr(b.科目编码,1,length(a.科目编码))=a.科目编码) AND NOT EXISTS "
        "(SELECT 1 FROM 凭证表 v WHERE v.科目代码=a.科目编码) ORDER BY a.排序代码 DESC LIMIT 1")));
    k.busiestParent = vb::CStr(c.scalar(QStringLiteral(
        "SELECT substr(科目编码,1,4) AS p FROM 科目设置表 GROUP BY p ORDER BY count(*) DESC LIMIT 1")));
    return k;
}

// The first visit of page 6: one query, the grid filled and coloured.
void runChartPage(benchmark::State& st, int accounts, int lines) {
    const QString path = book(accounts, lines);
    ui::ScriptedAnswerer answers;
    dbchartui::registerChartPages();
    int rows = 0;
    for (auto _ : st) {
        st.PauseTiming();
        app::state().params.g_mdbPath = path;
        dbwindowui::showDatabaseWindow();
        QApplication::processEvents();
        st.ResumeTiming();
        ui::form<Form8001>().openPage(dbwindow::kChartPage);
        st.PauseTiming();
        rows = dbchartui::chartPage()->MSFlexGrid3->Rows();
        ui::form<MDIForm7000>().discard();
        QApplication::processEvents();
        st.ResumeTiming();
    }
    st.counters["rows"] = rows;
    dbwindowui::unregisterPages();
}

// A deletion that passes every check, the account put back between rounds.
void runDelete(benchmark::State& st, int accounts, int lines) {
    const QString path = copyOf(accounts, lines);
    const QString code = codes(path).unusedLeaf;
    if (code.isEmpty()) {
        st.SkipWithError("no deletable account");
        return;
    }
    for (auto _ : st) {
        st.PauseTiming();
        {
            db::Connection c(path, store::accountSetRequirements());
            c.execute(QStringLiteral("INSERT OR IGNORE INTO 科目设置表 (科目编码, 科目级次, 科目名称, 科目类别, 余额方向, 排序代码) "
                                     "VALUES (?, 2, '待删', '资产类', '借', ?)"),
                      {db::Variant(code), db::Variant(code + QString(19 - code.size(), QLatin1Char('0')))});
        }
        st.ResumeTiming();
        db::Connection c(path, store::accountSetRequirements());
        if (!dbchart::deleteAccount(c, code).ok()) st.SkipWithError("deletion refused");
    }
}

// Renaming the level-1 account with the most sub-accounts: the row and every full name.
void runModify(benchmark::State& st, int accounts, int lines) {
    const QString path = copyOf(accounts, lines);
    const QString code = codes(path).busiestParent;
    store::AccountSetSettings settings;
    store::LoadAccountSetSettings(path, settings);
    int n = 0;
    for (auto _ : st) {
        db::Connection c(path, store::accountSetRequirements());
        dbchart::AccountFields f;
        if (!dbchart::loadAccount(c, code, settings.codeTables, &f)) st.SkipWithError("no account");
        f.name = QStringLiteral("改名%1").arg(++n);
        if (!dbchart::modifyAccount(c, f).ok()) st.SkipWithError("modification refused");
    }
}

// The opening page on a loaded working window (the window made once per run).
dbchartui::OpeningPage& openingPageOf(const QString& path) {
    dbchartui::registerChartPages();
    app::state().params.g_mdbPath = path;
    dbwindowui::showDatabaseWindow();
    QApplication::processEvents();
    ui::form<Form8001>().openPage(dbwindow::kOpeningsPage);
    return *dbchartui::openingPage();
}

void closeWindow() {
    ui::form<MDIForm7000>().discard();
    QApplication::processEvents();
    dbwindowui::unregisterPages();
}

// A visit of page 8: one query, the grid filled and coloured (every visit rebuilds it).
void runOpeningPage(benchmark::State& st, int accounts, int lines) {
    ui::ScriptedAnswerer answers;
    dbchartui::OpeningPage& p = openingPageOf(book(accounts, lines));
    for (auto _ : st) p.zhangtaoqichuyue();
    st.counters["rows"] = p.MSFlexGrid10->Rows();
    closeWindow();
}

// The deepest leaf with a debit side, typed in entry mode; the activation of another cell
// rolls up and writes the leaf and its ancestors.
void runActivation(benchmark::State& st, int accounts, int lines) {
    ui::ScriptedAnswerer answers;
    dbchartui::OpeningPage& p = openingPageOf(copyOf(accounts, lines));
    p.Command57_Click();
    ui::FlexGrid& g = *p.MSFlexGrid10;
    const std::vector<dbchart::OpeningRow> rows = p.gridRows();
    int leaf = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (dbchart::isOpeningLeaf(rows, i) && rows[i].side == QStringLiteral("借") && rows[i].level >= rows[size_t(leaf)].level)
            leaf = int(i);
    int n = 0, written = 0;
    for (auto _ : st) {
        st.PauseTiming();
        g.setTextMatrix(leaf + 1, dbchart::ocDebit, dbchart::standardAmount(100 + ++n));
        g.setRow(leaf + 1);
        g.setCol(dbchart::ocCode);
        st.ResumeTiming();
        p.MSFlexGrid10_Click();
        st.PauseTiming();
        db::Connection c(app::state().params.g_mdbPath, store::accountSetRequirements());
        written = int(c.scalar(QStringLiteral("SELECT count(*) FROM 科目设置表 WHERE 年初余额本币借方 IS NOT NULL")).number());
        st.ResumeTiming();
    }
    st.counters["level"] = rows[size_t(leaf)].level;
    st.counters["stored"] = written;
    closeWindow();
}

// Every leaf given a new amount, then 保存: the roll-up and one transaction writing every
// account.
void runSaveAll(benchmark::State& st, int accounts, int lines) {
    ui::ScriptedAnswerer answers;
    dbchartui::OpeningPage& p = openingPageOf(copyOf(accounts, lines));
    ui::FlexGrid& g = *p.MSFlexGrid10;
    int n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        p.Command57_Click();   // entry mode on
        const std::vector<dbchart::OpeningRow> rows = p.gridRows();
        ++n;
        for (size_t i = 0; i < rows.size(); ++i) {
            const int col = rows[i].side == QStringLiteral("借") ? dbchart::ocDebit : dbchart::ocCredit;
            if (dbchart::isOpeningLeaf(rows, i)) g.setTextMatrix(int(i) + 1, col, dbchart::standardAmount(double(n + int(i))));
        }
        st.ResumeTiming();
        p.Command57_Click();   // 保存
    }
    st.counters["rows"] = g.Rows() - 3;
    closeWindow();
}

void BM_OpeningPage(benchmark::State& st) { runOpeningPage(st, 2000, 200000); }
void BM_OpeningActivation(benchmark::State& st) { runActivation(st, 2000, 200000); }
void BM_OpeningSaveAll(benchmark::State& st) { runSaveAll(st, 2000, 200000); }
void BM_SmokeOpeningPage(benchmark::State& st) { runOpeningPage(st, 100, 2000); }
void BM_SmokeOpeningActivation(benchmark::State& st) { runActivation(st, 100, 2000); }
void BM_SmokeOpeningSaveAll(benchmark::State& st) { runSaveAll(st, 100, 2000); }

void BM_ChartPage(benchmark::State& st) { runChartPage(st, 2000, 200000); }
void BM_DeleteAccount(benchmark::State& st) { runDelete(st, 2000, 200000); }
void BM_ModifyWithRebuild(benchmark::State& st) { runModify(st, 2000, 200000); }
void BM_SmokeChartPage(benchmark::State& st) { runChartPage(st, 100, 2000); }
void BM_SmokeDeleteAccount(benchmark::State& st) { runDelete(st, 100, 2000); }
void BM_SmokeModifyWithRebuild(benchmark::State& st) { runModify(st, 100, 2000); }

BENCHMARK(BM_ChartPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DeleteAccount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModifyWithRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeChartPage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SmokeDeleteAccount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeModifyWithRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpeningPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpeningActivation)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpeningSaveAll)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SmokeOpeningPage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SmokeOpeningActivation)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SmokeOpeningSaveAll)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) { return benchdb::runBenchmarks(argc, argv); }
