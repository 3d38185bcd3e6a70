// The data-check steps on the book `booktool generate OUT 2000 200000 --system 0` makes,
// saved and opened again as a user opens it. Goals after the open: 格式修复1 and 数据检查1
// each under 0.1 s, 格式修复2 under 1 s, 数据检查2 without findings under 0.5 s, 平衡检查
// under 0.2 s, the one-click check and the balance tables' block each under 2 s. "Smoke"
// runs the same on a small book for the CI smoke run.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/bigbook.h"
#include "tools/bookgen/systembook.h"
#include "workbook/check/frame.h"
#include "workbook/check/runners.h"
#include "workbook/check/ui/run.h"
#include "workbook/vouchers/bands.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void openBook(int accounts, int lines) {
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book-%1-%2.xlsx").arg(accounts).arg(lines));
    // the goals are without findings: the item accounts' lines the book leaves without an
    // item get one
    bookgen::SystemBook book = bookgen::generateSystemBook(0, accounts, lines, 2025);
    for (bookgen::BookLine& l : book.lines)
        if (const QString& cls = book.chart[l.account].auxClass; !cls.isEmpty() && l.item.isEmpty())
            l.item = cls.left(1) + QStringLiteral("001");
    sheet::Workbook* made = bookgen::writeWorkbookBook(app, book);
    made->SaveAs(path);
    made->Close(false);
    sheet::Workbook* wb = app.Open(path);
    vouchers::registerBandMacro(app);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
}

// The request of the book just opened, read from the state the open left, as the handlers
// build it.
check::StepRequest request() { return check::stepRequest(app::state()); }

void oneClick() {
    check::runChain(request(), check::oneClickSteps(), {});
    ui::MsgBox(check::oneClickDoneText(), ui::vbOKOnly | ui::vbSystemModal);
}

void run(benchmark::State& st, check::StepId step, int accounts, int lines) {
    openBook(accounts, lines);
    ui::ScriptedAnswerer answers;
    int findings = 0;
    check::setMessageObserver([&](const check::StepMessage& m) {
        if (m.kind != check::MessageKind::Completion) ++findings;
    });
    check::StepRequest r = request();
    for (auto _ : st) check::carry(r, check::runStep(r, step));
    check::setMessageObserver({});
    if (findings) st.SkipWithError(answers.lastMessage().toUtf8().constData());
}

// The first run right after the open, the book opened afresh for each.
void runFirst(benchmark::State& st, check::StepId step) {
    ui::ScriptedAnswerer answers;
    for (auto _ : st) {
        st.PauseTiming();
        openBook(2000, 200000);
        st.ResumeTiming();
        check::runStep(request(), step);
    }
}

// A runner right after the open.
template <class Run> void runnerFirst(benchmark::State& st, int accounts, int lines, Run&& runner) {
    ui::ScriptedAnswerer answers;
    for (auto _ : st) {
        st.PauseTiming();
        openBook(accounts, lines);
        st.ResumeTiming();
        runner();
    }
}

void BM_ChartRepairFirstRun(benchmark::State& st) { runFirst(st, check::StepId::ChartRepair); }
void BM_VoucherRepairFirstRun(benchmark::State& st) { runFirst(st, check::StepId::VoucherRepair); }
void BM_VoucherCheckFirstRun(benchmark::State& st) { runFirst(st, check::StepId::VoucherCheck); }
void BM_BalanceCheckFirstRun(benchmark::State& st) { runFirst(st, check::StepId::BalanceCheck); }
void BM_VoucherRepair(benchmark::State& st) { run(st, check::StepId::VoucherRepair, 2000, 200000); }
void BM_VoucherCheck(benchmark::State& st) { run(st, check::StepId::VoucherCheck, 2000, 200000); }
void BM_BalanceCheck(benchmark::State& st) { run(st, check::StepId::BalanceCheck, 2000, 200000); }
void BM_OneClickFirstRun(benchmark::State& st) {
    runnerFirst(st, 2000, 200000, [] { oneClick(); });
}
void BM_BalanceBlockFirstRun(benchmark::State& st) {
    runnerFirst(st, 2000, 200000, [] { check::runBalanceBlock(request(), {}); });
}
void BM_Smoke_VoucherRepair(benchmark::State& st) { run(st, check::StepId::VoucherRepair, 100, 2000); }
void BM_Smoke_VoucherCheck(benchmark::State& st) { run(st, check::StepId::VoucherCheck, 100, 2000); }
void BM_Smoke_BalanceCheck(benchmark::State& st) { run(st, check::StepId::BalanceCheck, 100, 2000); }
void BM_Smoke_OneClick(benchmark::State& st) {
    runnerFirst(st, 100, 2000, [] { oneClick(); });
}
void BM_ChartCheckFirstRun(benchmark::State& st) { runFirst(st, check::StepId::ChartCheck); }
void BM_ChartRepair(benchmark::State& st) { run(st, check::StepId::ChartRepair, 2000, 200000); }
void BM_ChartCheck(benchmark::State& st) { run(st, check::StepId::ChartCheck, 2000, 200000); }
void BM_Smoke_ChartRepair(benchmark::State& st) { run(st, check::StepId::ChartRepair, 100, 2000); }
void BM_Smoke_ChartCheck(benchmark::State& st) { run(st, check::StepId::ChartCheck, 100, 2000); }

} // namespace

BENCHMARK(BM_ChartRepair)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChartCheck)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChartRepairFirstRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChartCheckFirstRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VoucherRepair)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VoucherCheck)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BalanceCheck)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VoucherRepairFirstRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VoucherCheckFirstRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BalanceCheckFirstRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneClickFirstRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BalanceBlockFirstRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Smoke_ChartRepair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_VoucherRepair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_VoucherCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_BalanceCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke_OneClick)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Smoke_ChartCheck)->Unit(benchmark::kMillisecond);
