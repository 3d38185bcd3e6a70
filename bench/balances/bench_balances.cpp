// The account balance table command on a generated account set: 2,000 accounts and
// 200,000 voucher lines (goal: under 0.3 s for engine and sheet writing together), and the
// engine alone. "Smoke" runs the same on a small book for the CI smoke run.
// The book is typed (凭证表 with the band formula of column U) and opened from its file;
// the ...FirstAfterOpen runs time a command's first run after opening.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/balancerequest.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/bigbook.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/ui/tablecommands.h"
#include "workbook/balances/engine.h"

#include <benchmark/benchmark.h>

namespace {

bookgen::BigBookOptions typedBook() {
    bookgen::BigBookOptions o;
    o.system = 0;               // 凭证表 with the band formula of column U, as typed books have
    return o;
}

// Opened anew from the book's file on every call.
void attachBook(int accounts, int lines) {
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    sheet::Workbook* wb = bookgen::openBigBook(app, accounts, lines, 2025, typedBook());
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    app::state().period.g_reportYear = 2025;
    app::state().period.g_reportEndMonth = 12;
    app::state().flags.g_showAuxDetail = 1;
}

void runCommand(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    ui::ScriptedAnswerer answers;
    for (auto _ : st) {
        answers.pushMessage(ui::vbNo);
        balances::runAccountBalanceTable(app::state());
    }
    if (!answers.messages().isEmpty()) st.SkipWithError(answers.lastMessage().toUtf8().constData());
}

void runEngine(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    ui::ScriptedAnswerer answers;
    // as the commands run it: attached afresh, the code structure read again, the report made
    for (auto _ : st) {
        app::AppState& as = app::state();
        sheet::Workbook& wb = app::attachWithCodeStructure(as, true);
        benchmark::DoNotOptimize(balances::computeAccountBalances(wb, app::balanceRequest(as)));
    }
}

void BM_AccountBalanceTable(benchmark::State& st) { runCommand(st, 2000, 200000); }
void BM_AccountBalanceEngine(benchmark::State& st) { runEngine(st, 2000, 200000); }
// The first run after opening the book's file, as users meet it (the book is opened anew,
// untimed, before each repetition), beside the later runs.
void BM_AccountBalanceTableFirstAfterOpen(benchmark::State& st) { runCommand(st, 2000, 200000); }
void BM_Smoke_AccountBalanceTable(benchmark::State& st) { runCommand(st, 100, 2000); }

} // namespace

BENCHMARK(BM_AccountBalanceTable)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AccountBalanceEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AccountBalanceTableFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Smoke_AccountBalanceTable)->Unit(benchmark::kMillisecond);
