// The balance sheets of the database format on generated books (2,000 accounts, 200,000
// voucher lines, as dbtool generate writes them with --system 1 and --system 10). Goals: a
// fill of the page (the balance engine, the line tables, the grid) under 0.5 s; the export
// (engine or page grid, the template copied out of the print workbook, filled and
// recalculated) under 0.7 s. "Smoke" runs use a small book.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "bench/dbbooks.h"
#include "database/statements/ui/sheetruns.h"
#include "database/statements/ui/balancesheetpage.h"
#include "database/store/ui/hooks.h"
#include "database/window/ui/controls.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"

#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

using dbstatements::SheetForm;

void openBook(const QString& path) {
    auto& as = app::state();
    as.params.g_mdbPath = path;
    dbstoreui::loadSettings();
    as.period.g_reportYear = 2025;
    as.period.g_reportEndMonth = 12;
}

SheetForm formOf(int system) { return system == 10 ? SheetForm::NonProfit : SheetForm::SmallEnterprise; }

// 刷新 on a laid-out page: engine, line tables, grid.
void runFill(benchmark::State& st, int system, int accounts, int lines) {
    openBook(benchdb::systemBook(system, accounts, lines));
    ui::ScriptedAnswerer answers;
    QWidget tab;
    tab.resize(1600, 900);
    dbstatementsui::BalanceSheetPage page(&tab, formOf(system));
    page.build();
    for (auto _ : st) {
        page.writeReport();
        benchmark::DoNotOptimize(page.grid->TextMatrix(page.grid->Rows() - 1, 8));
    }
}

// 导出: the small-enterprise one computes afresh, the non-profit one copies the page's grid.
void runExport(benchmark::State& st, int system, int accounts, int lines) {
    openBook(benchdb::systemBook(system, accounts, lines));
    ui::ScriptedAnswerer answers;
    sheet::Application& xl = app::spreadsheetApplication();
    QWidget tab;
    tab.resize(1600, 900);
    dbstatementsui::BalanceSheetPage page(&tab, formOf(system));
    page.build();
    page.writeReport();
    page.dateLabel->setText(QStringLiteral("2025 年 12 月 31 日"));
    const dbstatements::CellTable grid = page.cellTexts();
    for (auto _ : st) {
        sheet::Workbook* wb = system == 10 ? dbstatementsui::exportNonProfit(app::state(), xl, grid, page.dateLabel->text())
                                           : dbstatementsui::exportSmallEnterprise(app::state(), xl);
        if (!wb) {
            st.SkipWithError("export stopped");
            return;
        }
        st.PauseTiming();
        wb->Close(false);
        st.ResumeTiming();
    }
}

} // namespace

BENCHMARK_CAPTURE(runFill, SmallEnterprise, 0, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runFill, NonProfit, 10, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runExport, SmallEnterprise, 0, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runExport, NonProfit, 10, 2000, 200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(runFill, Smoke, 0, 60, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runExport, SmokeNonProfit, 10, 60, 2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return benchdb::runBenchmarks(argc, argv); }
