// The database main window on a generated book (2,000 accounts, 200,000 voucher lines over
// two years, as dbtool generate writes it): the generation itself (goal under 10 s), the main
// window from its opening to page 0 of the working window (goal under 0.5 s) and the
// selection of a page already laid out (goal under 20 ms; a stand-in page holding a grid
// of 2,000 rows, as a balance table has). "Smoke" runs use a small book.

#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "database/store/ui/hooks.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/mdiform7000.h"
#include "database/window/ui/page.h"
#include "database/window/ui/window.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// One generated book per size, kept for the run.
QString book(int accounts, int lines, int years) {
    static std::map<std::tuple<int, int, int>, QString> made;
    auto& path = made[{accounts, lines, years}];
    if (path.isEmpty()) {
        path = scratch().filePath(QStringLiteral("book-%1-%2-%3.mdb").arg(accounts).arg(lines).arg(years));
        bookgen::writeDatabaseBook(bookgen::generateSystemBook(0, accounts, lines, 2025, years), path);
    }
    return path;
}

void closeWindow() {
    if (ui::isLoaded<MDIForm7000>()) ui::form<MDIForm7000>().discard();
    QApplication::processEvents();
}

void openWindow(const QString& path) {
    app::state().params.g_mdbPath = path;
    dbwindowui::showDatabaseWindow();
    QApplication::processEvents();
}

void runGenerate(benchmark::State& st, int accounts, int lines, int years) {
    int n = 0;
    for (auto _ : st) {
        const QString path = scratch().filePath(QStringLiteral("gen%1.mdb").arg(n++));
        bookgen::writeDatabaseBook(bookgen::generateSystemBook(0, accounts, lines, 2025, years), path);
        st.PauseTiming();
        QFile::remove(path);
        st.ResumeTiming();
    }
}

void runOpen(benchmark::State& st, int accounts, int lines, int years) {
    const QString path = book(accounts, lines, years);
    ui::ScriptedAnswerer answers;
    for (auto _ : st) {
        openWindow(path);
        benchmark::DoNotOptimize(ui::form<Form8001>().Tab());
        st.PauseTiming();
        closeWindow();
        st.ResumeTiming();
    }
}

// A report page as the later issues build one: a grid of `rows` rows, laid out once.
struct GridPage : dbwindowui::WorkingPage {
    explicit GridPage(QWidget* tab, int rows) : grid(new ui::FlexGrid(tab)), rows(rows) {}
    void build() override {
        grid->setRedraw(false);
        grid->setFormatString(QStringLiteral("^序号|<科目代码|<科目名称|>借 方|>贷 方|>借 方|>贷 方|>借 方|>贷 方|>借 方|>贷 方"));
        for (int r = 0; r < rows; ++r)
            grid->AddItem(QStringLiteral("%1\t1002%2\t银行存款-明细%2\t1,000.00\t\t2,000.00\t\t3,000.00\t\t4,000.00\t").arg(r + 1).arg(r));
        grid->setRedraw(true);
        grid->setGeometry(ui::twips(1000), ui::twips(400), ui::twips(14000), ui::twips(8000));
        laid = true;
    }
    bool laidOut() const override { return laid; }
    ui::FlexGrid* panelGrid() override { return grid; }
    QWidget* focusTarget() override { return grid; }
    ui::FlexGrid* grid;
    int rows;
    bool laid = false;
};

void runSelect(benchmark::State& st, int accounts, int lines, int years) {
    const QString path = book(accounts, lines, years);
    ui::ScriptedAnswerer answers;
    dbwindowui::registerPage(23, [](QWidget* tab) { return std::make_unique<GridPage>(tab, 2000); });
    openWindow(path);
    Form8001& work = ui::form<Form8001>();
    work.openPage(23);
    QApplication::processEvents();
    for (auto _ : st) {
        st.PauseTiming();
        work.openPage(0);
        QApplication::processEvents();
        st.ResumeTiming();
        work.openPage(23);
        QApplication::processEvents();
    }
    closeWindow();
    dbwindowui::unregisterPages();
}

void BM_Generate(benchmark::State& st) { runGenerate(st, 2000, 200000, 2); }
void BM_OpenMainWindow(benchmark::State& st) { runOpen(st, 2000, 200000, 2); }
void BM_SelectLaidOutPage(benchmark::State& st) { runSelect(st, 2000, 200000, 2); }
void BM_SmokeGenerate(benchmark::State& st) { runGenerate(st, 100, 2000, 2); }
void BM_SmokeOpen(benchmark::State& st) { runOpen(st, 100, 2000, 2); }
void BM_SmokeSelect(benchmark::State& st) { runSelect(st, 100, 2000, 2); }

BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenMainWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectLaidOutPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeGenerate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeSelect)->Unit(benchmark::kMillisecond);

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
