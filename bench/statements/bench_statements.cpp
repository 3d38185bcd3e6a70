// The three balance-sheet commands on a generated small-enterprise account set (the
// system's template and preset chart, 2,000 accounts, 200,000 voucher lines with monthly
// closings), each timed after the book is open (goal: under 0.4 s a command); the 新准则格式
// income statement on the same book and 收支明细表 on its village twin (goal: under 0.3 s).
// "Smoke" runs them on a small book for the CI smoke run.
//
// The cash-flow commands on the same book (and the non-profit one on a book of system 10):
// 自动设置现金流量 with column Q empty (goal 0.3 s), the small-enterprise statement for a month
// (0.6 s) and a quarter (0.9 s), the non-profit statement (0.6 s), the statements with the
// items already set.
//
// The 小企业准则 income statement and 利润表04, which also read the year before, on the same
// lines spread over 2024 and 2025 (goal: under 0.35 s).
//
// The report export of a whole year with every box (44 statements moved into a new workbook,
// goal: under 20 s) and the financial indicator table with the cash flow (goal: under 3 s) on
// the 2,000-account, 200,000-line small-enterprise book.
//
// The books are typed (凭证表 with the band formula of column U); the ...FirstAfterOpen runs
// time a command's first run after opening the book's file, as users meet it. Each statement
// reports its write phase (write_ms, from the template copy to the command's end) beside it.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/bigbook.h"
#include "sheetlayout/layout.h"
#include "workbook/statements/ui/balancesheetrun.h"
#include "workbook/statements/cashflow.h"
#include "workbook/statements/cashflowitems.h"
#include "workbook/statements/ui/reporttab.h"
#include "workbook/statements/export.h"
#include "workbook/statements/indicators.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/incomevariants.h"
#include "workbook/statements/ui/reportcommands.h"

#include <functional>
#include <benchmark/benchmark.h>

namespace {

// The book the commands run on: its size, system and span (0 lines: none yet).
int built[4] = {0, 0, -1, 0};

void attachOpened(sheet::Workbook* wb) {
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    app::state().period.g_reportYear = 2025;
    app::state().period.g_reportStartMonth = 12;
    app::state().period.g_reportEndMonth = 12;
    app::state().flags.g_showAuxDetail = 1;
}

void closeAll() {
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
}

void attachBook(int accounts, int lines, int system = 0, int years = 1) {
    // the same book for every command of one size, system and span
    if (built[0] == accounts && built[1] == lines && built[2] == system && built[3] == years) return;
    closeAll();
    bookgen::BigBookOptions options;
    options.system = system;
    options.years = years;
    attachOpened(bookgen::buildBigBook(app::spreadsheetApplication(), accounts, lines, 2025, options));
    built[0] = accounts;
    built[1] = lines;
    built[2] = system;
    built[3] = years;
}

// The same book as users meet it: opened anew from its file (made once, `prepare` run on it
// before it was saved), so that a command's first run after opening can be timed.
void openBook(int accounts, int lines, int system, const std::function<void(sheet::Workbook&)>& prepare = {}) {
    closeAll();
    bookgen::BigBookOptions options;
    options.system = system;
    attachOpened(bookgen::openBigBook(app::spreadsheetApplication(), accounts, lines, 2025, options, prepare));
    built[0] = 0;   // the next attachBook builds its own
}

void period(int start, int end, int quarter) {
    app::ReportPeriod& p = app::state().period;
    p.g_reportStartMonth = start;
    p.g_reportEndMonth = end;
    p.g_reportQuarter = std::int16_t(quarter);
}

void clearColumnQ() {
    sheet::Worksheet* v = app::state().link.g_workbook->findSheet(layout::kVoucherSheet);
    const int last = v->UsedRange().Row() + v->UsedRange().RowsCount() - 1;
    v->RangeOf(v->Cells(layout::kFirstDataRow, layout::vcCashFlow), v->Cells(std::max(last, 3), layout::vcCashFlow)).ClearContents();
}

// Writing costs what the statement writes, whatever the size of the book.
void countWriting(benchmark::State& st, qint64 writingMs) {
    st.counters["write_ms"] = benchmark::Counter(double(writingMs), benchmark::Counter::kAvgIterations);
}

// Every iteration starts from an empty column Q.
void runItems(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    ui::ScriptedAnswerer answers;
    for (auto _ : st) {
        st.PauseTiming();
        clearColumnQ();
        st.ResumeTiming();
        if (statements::runCashFlowItems(app::state().link.g_workbook) != statements::Result::Completed) {
            st.SkipWithError(answers.lastMessage().toUtf8().constData());
            break;
        }
    }
}

// Column Q as the user leaves it before a statement: every cash line's item set.
void setCashItems(sheet::Workbook& wb, int system) {
    statements::markCashFlowColumn(wb, system == 10 ? statements::CashFlowKind::NonProfit : statements::CashFlowKind::SmallEnterprise);
    if (system != 10) return;
    // receivables whose income the identification did not find keep 0, which the statement
    // refuses: the user's correction, 8 (其他), stands in for it
    sheet::Worksheet* v = wb.findSheet(layout::kVoucherSheet);
    const int last = v->UsedRange().Row() + v->UsedRange().RowsCount() - 1;
    for (int r = layout::kFirstDataRow; r <= last; ++r) {
        const sheet::CellValue q = v->Cells(r, layout::vcCashFlow).Value();
        if (q.isNumber() && q.asNumber() == 0) v->Cells(r, layout::vcCashFlow).setValue(8.0);
    }
}

// The statement of a month (12) or the fourth quarter, column Q set beforehand.
void runCashFlow(benchmark::State& st, statements::Result (*command)(), int system, int quarter, int accounts, int lines) {
    attachBook(accounts, lines, system);
    ui::ScriptedAnswerer answers;
    setCashItems(*app::state().link.g_workbook, system);
    if (quarter) period(3 * quarter - 2, 3 * quarter, quarter);
    else period(12, 12, 0);
    qint64 writing = 0;
    for (auto _ : st) {
        if (command() != statements::Result::Completed) {
            st.SkipWithError(answers.lastMessage().toUtf8().constData());
            break;
        }
        writing += statements::lastWriteMs();
    }
    countWriting(st, writing);
    period(12, 12, 0);
}

void runCommand(benchmark::State& st, statements::Result (*command)(), int accounts, int lines, int system = 0,
                int years = 1) {
    attachBook(accounts, lines, system, years);
    ui::ScriptedAnswerer answers;
    qint64 writing = 0;
    for (auto _ : st) {
        answers.pushMessage(ui::vbNo);
        if (command() != statements::Result::Completed) {
            st.SkipWithError(answers.lastMessage().toUtf8().constData());
            break;
        }
        writing += statements::lastWriteMs();
    }
    countWriting(st, writing);
    // a balanced sheet asks nothing
    if (!answers.messages().isEmpty()) st.SkipWithError(answers.lastMessage().toUtf8().constData());
}

// The first run after opening the book's file (opened anew, untimed, before each repetition),
// beside the later runs of the same commands.
void runFirst(benchmark::State& st, statements::Result (*command)(), const std::function<void(sheet::Workbook&)>& prepare = {}) {
    openBook(2000, 200000, 0, prepare);
    ui::ScriptedAnswerer answers;
    qint64 writing = 0;
    for (auto _ : st) {
        answers.pushMessage(ui::vbNo);
        if (command() != statements::Result::Completed) {
            st.SkipWithError(answers.lastMessage().toUtf8().constData());
            break;
        }
        writing += statements::lastWriteMs();
    }
    countWriting(st, writing);
}

void BM_BalanceSheet(benchmark::State& st) { runCommand(st, [] { return statements::runBalanceSheet(app::state()); }, 2000, 200000); }
void BM_BalanceSheetOldFormat(benchmark::State& st) { runCommand(st, [] { return statements::runBalanceSheetOldFormat(app::state()); }, 2000, 200000); }
void BM_BalanceSheetSmallEnterprise(benchmark::State& st) {
    runCommand(st, [] { return statements::runBalanceSheetSmallEnterprise(app::state()); }, 2000, 200000);
}
void BM_IncomeStatement(benchmark::State& st) { runCommand(st, [] { return statements::runIncomeStatement(app::state()); }, 2000, 200000); }
void BM_IncomeDetailVillage(benchmark::State& st) { runCommand(st, [] { return statements::runIncomeDetail(app::state()); }, 2000, 200000, 30); }
void BM_IncomeStatementSmallEnterprise(benchmark::State& st) {
    runCommand(st, [] { return statements::runIncomeStatementSmallEnterprise(app::state()); }, 2000, 200000, 0, 2);
}
void BM_IncomeStatement04(benchmark::State& st) { runCommand(st, [] { return statements::runIncomeStatement04(app::state()); }, 2000, 200000, 0, 2); }
void BM_Smoke_BalanceSheet(benchmark::State& st) { runCommand(st, [] { return statements::runBalanceSheet(app::state()); }, 200, 2000); }
void BM_Smoke_BalanceSheetOldFormat(benchmark::State& st) { runCommand(st, [] { return statements::runBalanceSheetOldFormat(app::state()); }, 200, 2000); }
void BM_Smoke_BalanceSheetSmallEnterprise(benchmark::State& st) {
    runCommand(st, [] { return statements::runBalanceSheetSmallEnterprise(app::state()); }, 200, 2000);
}
void BM_Smoke_IncomeStatement(benchmark::State& st) { runCommand(st, [] { return statements::runIncomeStatement(app::state()); }, 200, 2000); }
void BM_Smoke_IncomeDetailVillage(benchmark::State& st) { runCommand(st, [] { return statements::runIncomeDetail(app::state()); }, 200, 2000, 30); }

void BM_CashFlowItems(benchmark::State& st) { runItems(st, 2000, 200000); }
void BM_CashFlowMonth(benchmark::State& st) { runCashFlow(st, [] { return statements::runCashFlowStatement(app::state()); }, 0, 0, 2000, 200000); }
void BM_CashFlowQuarter(benchmark::State& st) { runCashFlow(st, [] { return statements::runCashFlowStatement(app::state()); }, 0, 4, 2000, 200000); }
void BM_NonProfitCashFlow(benchmark::State& st) {
    runCashFlow(st, [] { return statements::runNonProfitCashFlowStatement(app::state()); }, 10, 0, 2000, 200000);
}
void BM_BalanceSheetFirstAfterOpen(benchmark::State& st) { runFirst(st, [] { return statements::runBalanceSheet(app::state()); }); }
void BM_IncomeStatementFirstAfterOpen(benchmark::State& st) { runFirst(st, [] { return statements::runIncomeStatement(app::state()); }); }
void BM_CashFlowMonthFirstAfterOpen(benchmark::State& st) {
    runFirst(st, [] { return statements::runCashFlowStatement(app::state()); }, [](sheet::Workbook& wb) { setCashItems(wb, 0); });
}
void BM_Smoke_CashFlowItems(benchmark::State& st) { runItems(st, 200, 2000); }
void BM_Smoke_CashFlowQuarter(benchmark::State& st) { runCashFlow(st, [] { return statements::runCashFlowStatement(app::state()); }, 0, 4, 200, 2000); }
void BM_Smoke_NonProfitCashFlow(benchmark::State& st) {
    runCashFlow(st, [] { return statements::runNonProfitCashFlowStatement(app::state()); }, 10, 0, 200, 2000);
}
void BM_Smoke_IncomeStatementSmallEnterprise(benchmark::State& st) {
    runCommand(st, [] { return statements::runIncomeStatementSmallEnterprise(app::state()); }, 200, 2000, 0, 2);
}
void BM_Smoke_IncomeStatement04(benchmark::State& st) { runCommand(st, [] { return statements::runIncomeStatement04(app::state()); }, 200, 2000, 0, 2); }

} // namespace

BENCHMARK(BM_BalanceSheet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BalanceSheetOldFormat)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BalanceSheetSmallEnterprise)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IncomeStatement)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IncomeDetailVillage)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BalanceSheetFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_IncomeStatementFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Smoke_BalanceSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_BalanceSheetOldFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_BalanceSheetSmallEnterprise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashFlowItems)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CashFlowMonth)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CashFlowQuarter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NonProfitCashFlow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CashFlowMonthFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Smoke_CashFlowItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_CashFlowQuarter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_NonProfitCashFlow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_IncomeStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_IncomeDetailVillage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncomeStatementSmallEnterprise)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IncomeStatement04)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Smoke_IncomeStatementSmallEnterprise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_IncomeStatement04)->Unit(benchmark::kMillisecond);

namespace {

// The new workbook goes again after each iteration, so the next run starts from the same book.
void closeNewBook(sheet::Workbook* book) {
    if (book && book != app::state().link.g_workbook) book->Close(false);
}

void runYearExport(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    app::readVoucherSpan(*app::state().link.g_workbook);
    ui::ScriptedAnswerer answers;
    for (auto _ : st) {
        const statements::ExportOutcome o = statements::exportYearReports(
            *app::state().link.g_workbook, {QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("12"), {true, true, true, true, true}},
            statements::reportContext(app::state()), statements::reportTabProcedures(app::state()));
        st.PauseTiming();
        if (!o.book || o.book->SheetCount() != 44) st.SkipWithError(qPrintable(o.message));
        closeNewBook(o.book);
        st.ResumeTiming();
    }
}

void runIndicators(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    app::readVoucherSpan(*app::state().link.g_workbook);
    ui::ScriptedAnswerer answers;
    for (auto _ : st) {
        const statements::IndicatorOutcome o = statements::runFinancialIndicators(*app::state().link.g_workbook, QStringLiteral("2025"), true, statements::reportContext(app::state()),
                                                                                   statements::reportTabProcedures(app::state()));
        st.PauseTiming();
        if (!o.book) st.SkipWithError(qPrintable(o.message));
        closeNewBook(o.book);
        st.ResumeTiming();
    }
}

void BM_YearExport(benchmark::State& st) { runYearExport(st, 2000, 200000); }
void BM_Indicators(benchmark::State& st) { runIndicators(st, 2000, 200000); }
void BM_Smoke_YearExport(benchmark::State& st) { runYearExport(st, 200, 2000); }
void BM_Smoke_Indicators(benchmark::State& st) { runIndicators(st, 200, 2000); }

} // namespace

BENCHMARK(BM_YearExport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Indicators)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Smoke_YearExport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Smoke_Indicators)->Unit(benchmark::kMillisecond)->Iterations(1);
