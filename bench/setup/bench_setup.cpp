// The account-set setup commands on a generated account set (2,000 accounts, 200,000 voucher
// lines, small-enterprise system, as `booktool generate OUT 2000 200000 --system 0` makes it):
// the initialisation (goal under 0.5 s), the report-line reset (under 0.1 s), the used marks
// (under 0.3 s), the name refresh of every line (under 0.5 s), the protection by period
// (under 0.3 s) and the tidy-up of 10,000 rows without folders (under 0.3 s). What a run
// changed is put back outside the timing. "Smoke" runs use a small book. The book is opened
// from its file anew for each benchmark; first_ms is the first run after opening.

#include "bench/firstrun.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/bigbook.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/init.h"
#include "workbook/setup/namerefresh.h"
#include "workbook/setup/renumber.h"
#include "workbook/setup/reportlines.h"
#include "workbook/setup/usedmarks.h"
#include "workbook/setup/voucherlock.h"
#include "workbook/setup/ui/commands.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Points into the shared application's open workbooks. Each reopening in attachBook closes the old
// book, so sheets and ranges taken from it must not be kept across that call.
sheet::Workbook* book = nullptr;
// The line count of the attached book, or 0 when it must not be reused. The runners set it to 0
// after changing the book; that closes nothing, it only makes the next attachBook close and
// reopen.
int builtLines = 0;

// Reuses the open book if the line count matches, else opens a new one. Accounts are not compared,
// so each book size needs a line count of its own.
void attachBook(int accounts, int lines) {
    if (builtLines == lines) {
        app::AttachSpreadsheet();
        return;
    }
    // Closing shrinks the collection, so the loop takes workbook 1 until none is left. The state
    // is reset after that and before the new book is attached, so nothing from the old book
    // carries over.
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    bookgen::BigBookOptions options;
    options.system = 0;
    book = bookgen::openBigBook(app, accounts, lines, 2025, options);
    app::attachWorkbook(book);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*book);
    // Noted last, when the book is attached and its code structure loaded.
    builtLines = lines;
}

sheet::Worksheet& sheetNamed(const QString& name) { return *book->Sheets(name); }

// The one message a command that stops shows, as the benchmark's error.
void failed(benchmark::State& st, const ::ui::ScriptedAnswerer& answers) {
    // SkipWithError only marks the run as failed and does not leave the loop, so callers break or
    // return themselves. The temporary UTF-8 bytes live to the end of the statement, long enough
    // for the library to copy the text.
    st.SkipWithError(answers.lastMessage().toUtf8().constData());
}

// Unlike the other runners it opens the book inside the loop, with the timer paused, since no run
// can use the book the previous one emptied.
void runInit(benchmark::State& st, int accounts, int lines) {
    ::ui::ScriptedAnswerer answers;
    for (auto _ : st) {
        st.PauseTiming();
        builtLines = 0;   // the initialisation empties the book: each run starts from a full one
        attachBook(accounts, lines);
        st.ResumeTiming();
        if (!setup::runInitialisation(app::state(), 0)) {
            failed(st, answers);
            break;
        }
    }
    // The last run leaves an emptied book, which the next benchmark must not take for a full one.
    builtLines = 0;
}

void runReportLines(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    ::ui::ScriptedAnswerer answers;
    const int system = app::state().params.g_accountingSystem;
    benchfirst::FirstRun first(st);
    for (auto _ : st) {
        // Nothing is put back between runs here: from the second run on, the reset meets lines
        // that the run before has already reset.
        if (!setup::resetReportLines(app::state().link.g_workbook, system, {})) {
            failed(st, answers);
            break;
        }
        first.done();
    }
    builtLines = 0;
}

void runUsedMarks(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    ::ui::ScriptedAnswerer answers;
    benchfirst::FirstRun first(st);
    for (auto _ : st) {
        st.PauseTiming();
        // every mark written afresh in each run
        sheet::Worksheet& chart = sheetNamed(layout::kChartSheet);
        // Cleared while the timer is paused, so only the marking itself is measured.
        chart.Columns(layout::ccUsedNote).ClearContents();
        st.ResumeTiming();
        if (!setup::markUsedAccounts(app::state())) {
            failed(st, answers);
            break;
        }
        first.done();
    }
    builtLines = 0;
}

void runNameRefresh(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    ::ui::ScriptedAnswerer answers;
    benchfirst::FirstRun first(st);
    for (auto _ : st) {
        st.PauseTiming();
        // every name written afresh in each run
        sheet::Worksheet& vouchers = sheetNamed(layout::kVoucherSheet);
        // A placeholder over the name column, from row 3 to the last voucher row, the same span
        // the refresh is then given. Names left by the previous run are thus gone before each
        // timed refresh.
        vouchers.RangeOf(vouchers.Cells(3, layout::vcName), vouchers.Cells(app::state().link.g_lastVoucherRow, layout::vcName))
            .setValue(sheet::CellValue::text(QStringLiteral("旧名称")));
        st.ResumeTiming();
        if (!setup::refreshAccountNames(app::state(), 3, app::state().link.g_lastVoucherRow)) {
            failed(st, answers);
            break;
        }
        first.done();
    }
    builtLines = 0;
}

void runProtection(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    ::ui::ScriptedAnswerer answers;
    setup::ProtectRequest q;
    q.choice = setup::ProtectChoice::Period;
    q.year = 2025;
    q.month = 11;
    q.password = QStringLiteral("1234");
    q.workbook = app::state().link.g_workbook;
    q.talk = ::ui::facadeTalk();
    benchfirst::FirstRun first(st);
    for (auto _ : st) {
        if (!setup::applyProtection(q).done) {
            failed(st, answers);
            break;
        }
        st.PauseTiming();
        first.done();
        // Takes the same password that applyProtection was given, so the next run starts from an
        // unprotected sheet.
        setup::unprotectVoucherSheet(*book, q.password);
        st.ResumeTiming();
    }
    builtLines = 0;
}

// Renumbers the last rows of the voucher sheet and restores their numbers after each run from a
// copy taken once before the loop.
void runRenumber(benchmark::State& st, int accounts, int lines, int rows) {
    attachBook(accounts, lines);
    ::ui::ScriptedAnswerer answers;
    sheet::Worksheet& vouchers = sheetNamed(layout::kVoucherSheet);
    const int last = app::state().link.g_lastVoucherRow;
    // Both ends are included, hence the + 1: with last = 1000 and rows = 40, first is 961, and
    // rows 961 to 1000 are 40 rows.
    const int first = last - rows + 1;
    const sheet::Range numbers = vouchers.RangeOf(vouchers.Cells(first, layout::vcNumber), vouchers.Cells(last, layout::vcNumber));
    const sheet::Block before = numbers.Values();
    benchfirst::FirstRun firstRun(st);
    for (auto _ : st) {
        if (!setup::renumberVouchers(book, first, last, 1, false)) {
            failed(st, answers);
            break;
        }
        st.PauseTiming();
        firstRun.done();
        // Without this, the second run would renumber rows that are already in sequence. Only the
        // number column is in the copy.
        numbers.setValues(before);
        st.ResumeTiming();
    }
    builtLines = 0;
}

void BM_Initialisation(benchmark::State& st) { runInit(st, 2000, 200000); }
void BM_ReportLines(benchmark::State& st) { runReportLines(st, 2000, 200000); }
void BM_UsedMarks(benchmark::State& st) { runUsedMarks(st, 2000, 200000); }
void BM_NameRefreshAllLines(benchmark::State& st) { runNameRefresh(st, 2000, 200000); }
void BM_ProtectionByPeriod(benchmark::State& st) { runProtection(st, 2000, 200000); }
void BM_RenumberTenThousandRows(benchmark::State& st) { runRenumber(st, 2000, 200000, 10000); }
void BM_SmokeInitialisation(benchmark::State& st) { runInit(st, 60, 600); }
// With 601 lines against the 600 of BM_SmokeInitialisation, attachBook's comparison tells the two
// small books apart.
void BM_SmokeReportLines(benchmark::State& st) { runReportLines(st, 60, 601); }
void BM_SmokeUsedMarks(benchmark::State& st) { runUsedMarks(st, 60, 601); }
void BM_SmokeNameRefresh(benchmark::State& st) { runNameRefresh(st, 60, 601); }
void BM_SmokeProtection(benchmark::State& st) { runProtection(st, 60, 601); }
void BM_SmokeRenumber(benchmark::State& st) { runRenumber(st, 60, 601, 40); }

// A fixed count, because the library otherwise picks the number of runs from the timed part alone,
// and each run here also opens a whole book untimed.
BENCHMARK(BM_Initialisation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UsedMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameRefreshAllLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtectionByPeriod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenumberTenThousandRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeInitialisation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SmokeReportLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeUsedMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeNameRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeProtection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeRenumber)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Constructed before any benchmark runs and alive until main returns, so the Qt code under
    // test has its application object throughout.
    QCoreApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
