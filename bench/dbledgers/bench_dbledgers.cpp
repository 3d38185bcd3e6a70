// The ledger pages on a generated book (2,000 accounts, 200,000 voucher lines, small
// enterprise, as dbtool generate writes it). Goals: the three-column ledger of the busiest
// account (银行存款: query, walk, grid fill) under 0.3 s; the quantity ledger of the busiest
// quantity account (银行存款 on books without one) likewise; the tree of the used accounts under 0.3 s; one keystroke of the
// account search under 50 ms; the 100201 ledger at a million lines, beside which `dbtool ledger`
// is timed. "Smoke" runs use a small book.

#include "bench/dbbooks.h"
#include "database/books/ui/ledgerpage.h"
#include "database/books/ui/quantitypage.h"
#include "database/store/schema.h"
#include "database/window/pages.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/mdiform7000.h"
#include "database/window/ui/window.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

QString book(int accounts, int lines) { return benchdb::book(accounts, lines, 1); }

// The account with the most lines among those the filter admits.
QString busiest(const QString& path, const QString& filter) {
    db::Connection c(path, store::accountSetRequirements());
    const db::Variant v = c.scalar(QStringLiteral("SELECT v.科目代码 FROM 凭证表 v JOIN 科目设置表 a ON a.科目编码=v.科目代码 "
                                                  "WHERE %1 GROUP BY v.科目代码 ORDER BY count(*) DESC LIMIT 1")
                                       .arg(filter));
    return v.isNull() ? QString() : vb::CStr(v);
}

// The database window on the book with the page of `tab` laid out.
void open(const QString& path, int tab) {
    app::state().params.g_mdbPath = path;
    app::state().ledger.g_ledgerStartYear = app::state().ledger.g_ledgerEndYear = 0;
    dbwindowui::showDatabaseWindow();
    QApplication::processEvents();
    ui::form<Form8001>().openPage(tab);
}

void close() {
    ui::form<MDIForm7000>().discard();
    QApplication::processEvents();
}

void runLedger(benchmark::State& st, int accounts, int lines, const QString& account = QString()) {
    const QString path = book(accounts, lines);
    // the bank account's leaf with the most lines, under 1002 银行存款
    const QString code = account.isEmpty() ? busiest(path, QStringLiteral("substr(v.科目代码,1,4)='1002'")).left(4) : account;
    ui::ScriptedAnswerer answers;
    dbbooksui::registerLedgerPages();
    open(path, dbwindow::kLedgerPage);
    dbbooksui::LedgerPage* p = dbbooksui::ledgerPage();
    dbwindow::LedgerRequest r;
    r.account = code;
    for (auto _ : st) p->buildLedger(r, dbbooksui::LedgerSource::Tree);
    st.counters["rows"] = double(p->rows().size());
    close();
    dbwindowui::unregisterPages();
}

void runQuantityLedger(benchmark::State& st, int accounts, int lines) {
    const QString path = book(accounts, lines);
    // the busiest quantity account; on books without one the bank account, whose lines the
    // builder walks the same way (it does not test the quantity flag)
    QString code = busiest(path, QStringLiteral("a.是否数量核算科目='是'"));
    if (code.isEmpty()) code = QStringLiteral("1002");
    ui::ScriptedAnswerer answers;
    dbbooksui::registerLedgerPages();
    open(path, dbwindow::kQuantityLedgerPage);
    dbbooksui::QuantityLedgerPage* p = dbbooksui::quantityLedgerPage();
    for (auto _ : st) p->BuildDbQuantityLedger(code);
    st.counters["rows"] = double(p->rows().size());
    close();
    dbwindowui::unregisterPages();
}

void runUsedTree(benchmark::State& st, int accounts, int lines) {
    const QString path = book(accounts, lines);
    ui::ScriptedAnswerer answers;
    dbbooksui::registerLedgerPages();
    open(path, dbwindow::kLedgerPage);
    dbbooksui::LedgerPage* p = dbbooksui::ledgerPage();
    for (auto _ : st) {
        st.PauseTiming();
        p->Command30->setText(QStringLiteral("////"));
        st.ResumeTiming();
        p->Command30_Click();
    }
    st.counters["nodes"] = p->TreeView3->nodeCount();
    close();
    dbwindowui::unregisterPages();
}

void runSearchKeystroke(benchmark::State& st, int accounts, int lines) {
    const QString path = book(accounts, lines);
    ui::ScriptedAnswerer answers;
    dbbooksui::registerLedgerPages();
    open(path, dbwindow::kLedgerPage);
    dbbooksui::LedgerPage* p = dbbooksui::ledgerPage();
    p->Text23->blockSignals(true);
    p->Text23->setText(QStringLiteral("银行"));
    p->Text23->blockSignals(false);
    for (auto _ : st) p->Text23_Change();
    close();
    dbwindowui::unregisterPages();
}

void BM_Ledger(benchmark::State& st) { runLedger(st, 2000, 200000); }
// The window's run of the ledger `dbtool ledger BOOK 100201 1 明细账 2025 OUT` makes, at a
// million lines: the tool's goal is within 1.5 times this.
void BM_LedgerMillion(benchmark::State& st) { runLedger(st, 2000, 1000000, QStringLiteral("100201")); }
void BM_QuantityLedger(benchmark::State& st) { runQuantityLedger(st, 2000, 200000); }
void BM_UsedTree(benchmark::State& st) { runUsedTree(st, 2000, 200000); }
void BM_SearchKeystroke(benchmark::State& st) { runSearchKeystroke(st, 2000, 200000); }
void BM_SmokeLedger(benchmark::State& st) { runLedger(st, 100, 2000); }
void BM_SmokeQuantityLedger(benchmark::State& st) { runQuantityLedger(st, 100, 2000); }
void BM_SmokeUsedTree(benchmark::State& st) { runUsedTree(st, 100, 2000); }
void BM_SmokeSearchKeystroke(benchmark::State& st) { runSearchKeystroke(st, 100, 2000); }

BENCHMARK(BM_Ledger)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LedgerMillion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QuantityLedger)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UsedTree)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SmokeLedger)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SmokeQuantityLedger)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SmokeUsedTree)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SmokeSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) { return benchdb::runBenchmarks(argc, argv); }
