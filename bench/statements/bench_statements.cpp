// The three balance-sheet commands on a generated small-enterprise account set (the
// system's template and preset chart, 2,000 accounts, 200,000 voucher lines with monthly
// closings), each timed after the book is open (goal: under 0.4 s a command). The 小企业准则
// income statement and 利润表04, which also read the year before, on the same lines spread
// over 2024 and 2025 (goal: under 0.35 s). "Smoke" runs them on a small book for the CI
// smoke run.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/booktool/bigbook.h"
#include "workbook/balances/state.h"
#include "workbook/statements/balancesheet.h"
#include "workbook/statements/incomevariants.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

void attachBook(int accounts, int lines, int years) {
    // the same book for every command of one size
    static int built[3] = {0, 0, 0};
    if (built[0] == accounts && built[1] == lines && built[2] == years) return;
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    balances::resetState();
    booktool::BigBookOptions options;
    options.system = 0;
    options.years = years;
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
    built[2] = years;
}

void runCommand(benchmark::State& st, statements::Result (*command)(), int accounts, int lines, int years = 1) {
    attachBook(accounts, lines, years);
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
void BM_IncomeStatementSmallEnterprise(benchmark::State& st) {
    runCommand(st, statements::runIncomeStatementSmallEnterprise, 2000, 200000, 2);
}
void BM_IncomeStatement04(benchmark::State& st) { runCommand(st, statements::runIncomeStatement04, 2000, 200000, 2); }
void BM_Smoke_BalanceSheet(benchmark::State& st) { runCommand(st, statements::runBalanceSheet, 200, 2000); }
void BM_Smoke_BalanceSheetOldFormat(benchmark::State& st) { runCommand(st, statements::runBalanceSheetOldFormat, 200, 2000); }
void BM_Smoke_BalanceSheetSmallEnterprise(benchmark::State& st) {
    runCommand(st, statements::runBalanceSheetSmallEnterprise, 200, 2000);
}
void BM_Smoke_IncomeStatementSmallEnterprise(benchmark::State& st) {
    runCommand(st, statements::runIncomeStatementSmallEnterprise, 200, 2000, 2);
}
void BM_Smoke_IncomeStatement04(benchmark::State& st) { runCommand(st, statements::runIncomeStatement04, 200, 2000, 2); }

} // namespace

BENCHMARK(BM_BalanceSheet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BalanceSheetOldFormat)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BalanceSheetSmallEnterprise)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IncomeStatementSmallEnterprise)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IncomeStatement04)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Smoke_BalanceSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_BalanceSheetOldFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_BalanceSheetSmallEnterprise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_IncomeStatementSmallEnterprise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_IncomeStatement04)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
