// The voucher list, its find and filters, export, the viewer and the voucher-table search on
// a generated account set (2,000 accounts, 200,000 voucher lines). Goals: the list's load
// (read, tree, grid, bands) under 1.5 s; show-all, find, 筛选1 and 筛选2 each under 0.3 s;
// export of the full list under 1 s; a table search whose only hit is in the last row under
// 0.2 s; the viewer under 0.1 s. "Smoke" runs use a small book.
// The book is typed (凭证表 with the band formula of column U) and opened from its file;
// the ...FirstAfterOpen runs time a command's first run after opening.

#include "app/core/appstate.h"
#include "bench/memory.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "tools/bookgen/bigbook.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/ui/form9090.h"
#include "workbook/vouchers/ui/form9110.h"
#include "workbook/vouchers/voucherlist.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using vouchers::ui::Form9090;

bookgen::BigBookOptions typedBook() {
    bookgen::BigBookOptions o;
    o.system = 0;               // 凭证表 with the band formula of column U, as typed books have
    return o;
}

void attachBook(int accounts, int lines, bool reopen = false) {
    static int built[2] = {0, 0};
    if (!reopen && built[0] == accounts && built[1] == lines) return;
    ::ui::unloadAll();
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    sheet::Workbook* wb = bookgen::openBigBook(app, accounts, lines, 2025, typedBook());
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    built[0] = accounts;
    built[1] = lines;
}

// The 凭证号 of the last line, so that find and the filters have a late hit.
QString lastVoucherNumber() {
    sheet::Worksheet* ws = app::state().link.g_workbook->Sheets(layout::kVoucherSheet);
    const int last = ws->UsedRange().RowsCount();
    return ws->Cells(last, layout::vcNumber).Text();
}

void runLoad(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    ::ui::ScriptedAnswerer answers;
    for (auto _ : st) {
        Form9090& f = ::ui::form<Form9090>();
        benchmark::DoNotOptimize(f.MSFlexGrid1->Rows());
        st.PauseTiming();
        f.Unload();
        st.ResumeTiming();
    }
    if (!answers.messages().isEmpty()) st.SkipWithError(answers.lastMessage().toUtf8().constData());
}

// The list opened and closed four times (关 闭: the window unloaded and deleted), the program's
// resident memory after each close against before the first opening; on the first opening a
// voucher opened from the list (double-click on its last line), the peak it adds against what
// the list itself added. Goals: after each close within 10% of before, the fourth as the first;
// the voucher adding no more than the list did.
void runCycles(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    ::ui::ScriptedAnswerer answers;
    app::hooks().showVoucherViewer = [] { vouchers::ui::showVoucherViewer(); };
    auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    for (auto _ : st) {
        settle();
        const double before = benchmem::residentMb();
        st.counters["heap0_mb"] = double(mallinfo2().uordblks) / (1 << 20);
        double listAdded = 0, voucherAdded = 0;
        std::vector<double> closed, inUse;   // resident; taken from the heap and not given back
        for (int i = 0; i < 4; ++i) {
            benchmem::resetPeak();
            Form9090& f = ::ui::form<Form9090>();
            f.Show(::ui::vbModeless);
            listAdded = std::max(listAdded, benchmem::peakMb() - before);
            if (i == 0) {
                ::ui::FlexGrid* g = f.MSFlexGrid1;
                int r = g->Rows() - 1;
                while (r > 1 && g->TextMatrix(r, 3).isEmpty()) --r;
                g->setRow(r);
                const double shown = benchmem::residentMb();
                benchmem::resetPeak();
                f.MSFlexGrid1_DblClick();
                voucherAdded = benchmem::peakMb() - shown;
                if (::ui::isLoaded<vouchers::ui::Form9110>()) ::ui::form<vouchers::ui::Form9110>().Unload();
                settle();
            }
            f.Unload();
            settle();
            closed.push_back(benchmem::residentMb());
            inUse.push_back(double(mallinfo2().uordblks) / (1 << 20));
        }
        st.counters["before_mb"] = before;
        for (int i = 0; i < 4; ++i) {
            st.counters["closed" + std::to_string(i + 1) + "_mb"] = closed[std::size_t(i)];
            st.counters["heap" + std::to_string(i + 1) + "_mb"] = inUse[std::size_t(i)];
        }
        st.counters["list_added_mb"] = listAdded;
        st.counters["voucher_added_mb"] = voucherAdded;
    }
    app::hooks().showVoucherViewer = nullptr;
    if (!answers.messages().isEmpty()) st.SkipWithError(answers.lastMessage().toUtf8().constData());
}

enum class Command { ShowAll, Find, Filter1, Filter2, Export };

void runCommand(benchmark::State& st, int accounts, int lines, Command c, bool reopen = false) {
    attachBook(accounts, lines, reopen);
    ::ui::ScriptedAnswerer answers;
    Form9090& f = ::ui::form<Form9090>();
    const QString text = lastVoucherNumber();
    f.Text6->setText(text);
    sheet::Workbook* wb = app::state().link.g_workbook;
    for (auto _ : st) {
        st.PauseTiming();
        if (c == Command::ShowAll) f.Command6_Click();
        f.MSFlexGrid1->setRow(1);
        st.ResumeTiming();
        switch (c) {
        case Command::ShowAll: f.Command10_Click(); break;
        case Command::Find: f.Command7_Click(); break;
        case Command::Filter1: f.Command6_Click(); break;
        case Command::Filter2: f.Command8_Click(); break;
        case Command::Export: f.Command11_Click(); break;
        }
        st.PauseTiming();
        if (c == Command::Export) wb->deleteSheet(wb->Sheets(wb->SheetCount()));
        st.ResumeTiming();
    }
    f.Unload();
    for (const QString& m : answers.messages())
        if (!m.startsWith(QStringLiteral("导出excel文件完成"))) st.SkipWithError(m.toUtf8().constData());
}

void runSearch(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    sheet::Workbook* wb = app::state().link.g_workbook;
    sheet::Worksheet* ws = wb->Sheets(layout::kVoucherSheet);
    const int last = ws->UsedRange().RowsCount();
    ws->Cells(last, layout::vcSummary).setValue(sheet::CellValue::text(QStringLiteral("唯一的查找目标")));
    for (auto _ : st) {
        ws->Cells(3, 1).Select();
        vouchers::SearchHit hit;
        vouchers::searchVoucherSheet(*wb, QStringLiteral("唯一的查找目标"), false, &hit);
        if (hit.row != last) st.SkipWithError("missed");
    }
}

void runViewer(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    ::ui::ScriptedAnswerer answers;
    sheet::Worksheet* ws = app::state().link.g_workbook->Sheets(layout::kVoucherSheet);
    const int last = ws->UsedRange().RowsCount();
    const double d = ws->Cells(last, 1).Value().asNumber();
    app::VoucherViewRequest& rq = app::state().viewer;
    rq.g_viewVoucherYear = std::int16_t(vb::Year(d));
    rq.g_viewVoucherMonth = std::int16_t(vb::Month(d));
    rq.g_viewVoucherNo = ws->Cells(last, 2).Text();
    for (auto _ : st) vouchers::ui::showVoucherViewer();
    ::ui::unloadAll();
    if (!answers.messages().isEmpty()) st.SkipWithError(answers.lastMessage().toUtf8().constData());
}

void BM_ListLoad(benchmark::State& st) { runLoad(st, 2000, 200000); }
// A million lines, the book opened anew before each repetition (the first load after opening,
// as users meet it). Goal: the list within 5 s, the progress window drawn and moving.
void BM_ListLoadMillionFirstAfterOpen(benchmark::State& st) {
    attachBook(2000, 1000000, true);
    // the open set's memory, and the list's peak over it (goal: within twice the open set's)
    const double open = benchmem::residentMb();
    benchmem::resetPeak();
    runLoad(st, 2000, 1000000);
    st.counters["open_mb"] = open;
    st.counters["peak_mb"] = benchmem::peakMb();
}
void BM_ListCycles(benchmark::State& st) { runCycles(st, 2000, int(st.range(0))); }
void BM_ShowAll(benchmark::State& st) { runCommand(st, 2000, 200000, Command::ShowAll); }
void BM_Find(benchmark::State& st) { runCommand(st, 2000, 200000, Command::Find); }
void BM_Filter1(benchmark::State& st) { runCommand(st, 2000, 200000, Command::Filter1); }
void BM_Filter2(benchmark::State& st) { runCommand(st, 2000, 200000, Command::Filter2); }
void BM_ExportFullList(benchmark::State& st) { runCommand(st, 2000, 200000, Command::Export); }
void BM_TableSearchLastRow(benchmark::State& st) { runSearch(st, 2000, 200000); }
void BM_Viewer(benchmark::State& st) { runViewer(st, 2000, 200000); }

// The first run after opening the book's file, as users meet it (the book is opened anew,
// untimed, before each repetition), beside the later runs above.
void BM_ExportFullListFirstAfterOpen(benchmark::State& st) { runCommand(st, 2000, 200000, Command::Export, true); }

void BM_SmokeListLoad(benchmark::State& st) { runLoad(st, 40, 400); }
void BM_SmokeFilter2(benchmark::State& st) { runCommand(st, 40, 400, Command::Filter2); }
void BM_SmokeSearch(benchmark::State& st) { runSearch(st, 40, 400); }
void BM_SmokeViewer(benchmark::State& st) { runViewer(st, 40, 400); }

BENCHMARK(BM_ListLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoadMillionFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ListCycles)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShowAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFullList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSearchLastRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Viewer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFullListFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SmokeListLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeFilter2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeViewer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
