// The three balance-sheet commands on a generated small-enterprise account set (the
// system's template and preset chart, 2,000 accounts, 200,000 voucher lines with monthly
// closings), each timed after the book is open (goal: under 0.4 s a command); the 新准则格式
// income statement on the same book and 收支明细表 on its village twin (goal: under 0.3 s).
// "Smoke" runs them on a small book for the CI smoke run.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/booktool/bigbook.h"
#include "workbook/balances/state.h"
#include "workbook/statements/balancesheet.h"
#include "workbook/statements/incomestatement.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

void attachBook(int accounts, int lines, int system) {
    // the same book for every command of one size and system
    static int built[3] = {0, 0, -1};
    if (built[0] == accounts && built[1] == lines && built[2] == system) return;
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    balances::resetState();
    booktool::BigBookOptions options;
    options.system = system;
    sheet::Workbook* wb = booktool::buildBigBook(app, accounts, lines, 2025, options);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    app::state().period.g_reportYear = 2025;
    app::state().period.g_reportStartMonth = 12;
    app::state().period.g_reportEndMonth = 12;
    app::state().flags.g_showAuxDetail = 1;
    built[0] = accounts;
    built[1] = lines;
    built[2] = system;
}

void runCommand(benchmark::State& st, statements::Result (*command)(), int accounts, int lines, int system = 0) {
    attachBook(accounts, lines, system);
    ui::ScriptedAnswerer answers;
    for (auto _ : st) {
        answers.pushMessage(ui::vbNo);
        if (command() != statements::Result::Completed) {
            st.SkipWithError(answers.lastMessage().toUtf8().constData());
            break;
        }
    }
    // a balanced sheet asks nothing
    if (!answers.messages().isEmpty()) st.SkipWithError(answers.lastMessage().toUtf8().constData());
}

void BM_BalanceSheet(benchmark::State& st) { runCommand(st, statements::runBalanceSheet, 2000, 200000); }
void BM_BalanceSheetOldFormat(benchmark::State& st) { runCommand(st, statements::runBalanceSheetOldFormat, 2000, 200000); }
void BM_BalanceSheetSmallEnterprise(benchmark::State& st) {
    runCommand(st, statements::runBalanceSheetSmallEnterprise, 2000, 200000);
}
void BM_IncomeStatement(benchmark::State& st) { runCommand(st, statements::runIncomeStatement, 2000, 200000); }
void BM_IncomeDetailVillage(benchmark::State& st) { runCommand(st, statements::runIncomeDetail, 2000, 200000, 30); }
void BM_Smoke_BalanceSheet(benchmark::State& st) { runCommand(st, statements::runBalanceSheet, 200, 2000); }
void BM_Smoke_BalanceSheetOldFormat(benchmark::State& st) { runCommand(st, statements::runBalanceSheetOldFormat, 200, 2000); }
void BM_Smoke_BalanceSheetSmallEnterprise(benchmark::State& st) {
    runCommand(st, statements::runBalanceSheetSmallEnterprise, 200, 2000);
}
void BM_Smoke_IncomeStatement(benchmark::State& st) { runCommand(st, statements::runIncomeStatement, 200, 2000); }
void BM_Smoke_IncomeDetailVillage(benchmark::State& st) { runCommand(st, statements::runIncomeDetail, 200, 2000, 30); }

} // namespace

BENCHMARK(BM_BalanceSheet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BalanceSheetOldFormat)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BalanceSheetSmallEnterprise)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IncomeStatement)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IncomeDetailVillage)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Smoke_BalanceSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_BalanceSheetOldFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_BalanceSheetSmallEnterprise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_IncomeStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_IncomeDetailVillage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
