// 打印 of the voucher query page on a generated book (2,000 accounts, 200,000 voucher lines
// over two years, as dbtool generate writes it). Goals: reading 200 lines by their vouchers'
// keys into the work array under 20 ms; a print of those lines until 凭证打印 is shown in the
// sheet window under 1 s when the print workbook is opened first, under 0.5 s when an earlier
// print left it open. "Smoke" runs use a small book. Linked into bench_dbvouchers, whose main
// runs them.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "bench/dbbooks.h"
#include "database/store/schema.h"
#include "database/vouchers/lines.h"
#include "database/vouchers/print.h"
#include "database/vouchers/query.h"
#include "database/window/printbook.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/workbookmanager.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/voucherprint.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace dbvouchers;

// The whole vouchers of the first rows of the last month's list, at most 200 lines.
std::vector<VoucherKey> twoHundredLines(const QString& path, int* lines) {
    db::Connection c(path, store::accountSetRequirements());
    const int year = int(c.scalar(QStringLiteral("SELECT max(年) FROM 凭证表")).number());
    const int month = int(c.scalar(QStringLiteral("SELECT max(月) FROM 凭证表 WHERE 年=?"), {db::Variant(year)}).number());
    const VoucherList list = buildVoucherList(readVoucherLines(c, year, month, LineFields::List));
    for (int last = std::min(200, int(list.rows.size()));; --last) {
        const PrintSelection s = printSelection(list, 1, last);
        if (s.refusal.isEmpty()) {
            *lines = s.last - s.first + 1;
            return s.keys;
        }
    }
}

void runPrepare(benchmark::State& st, int accounts, int lines) {
    const QString path = benchdb::book(accounts, lines, 2);
    int n = 0;
    const std::vector<VoucherKey> keys = twoHundredLines(path, &n);
    for (auto _ : st)
        if (preparePrintByKeys(path, keys).lines != n) st.SkipWithError("lines read differ from the list's");
    st.counters["lines"] = n;
}

// The print with the sheet window shown and raised, as the program wires it; `reuse` leaves
// the workbook of the previous print open.
void runPrint(benchmark::State& st, int accounts, int lines, bool reuse) {
    const QString path = benchdb::book(accounts, lines, 2);
    int n = 0;
    const std::vector<VoucherKey> keys = twoHundredLines(path, &n);
    ui::ScriptedAnswerer answers;
    sheet::Application& xl = app::spreadsheetApplication();
    sheetwindow::WorkbookManager manager(&xl);
    manager.showWindows = false;
    app::hooks().showWorkbookWindow = [&](sheet::Workbook* wb) { manager.bringToFront(wb); };
    app::hooks().raiseWorkbookWindow = [&](sheet::Workbook* wb) { manager.bringToFront(wb); };
    // the first fetch is not measured
    dbwindow::xiazaimuban01(ui::facadeTalk());
    for (auto _ : st) {
        st.PauseTiming();
        if (!reuse)
            while (xl.WorkbooksCount() > 0) xl.closeWorkbook(xl.Workbooks(1));
        manager.sync();
        st.ResumeTiming();
        const PrintOutcome printed = printVouchers(app::spreadsheetApplication(), path, keys, ui::facadeTalk());
        // as the query page shows it
        if (printed.opened) app::hooks().showWorkbookWindow(printed.opened);
        if (printed.made) app::hooks().raiseWorkbookWindow(printed.opened);
        sheet::Workbook* book = printed.book();
        QApplication::processEvents();
        if (!book || !manager.windowFor(book)) st.SkipWithError(qPrintable(answers.lastMessage()));
    }
    while (xl.WorkbooksCount() > 0) xl.closeWorkbook(xl.Workbooks(1));
    manager.sync();
    app::hooks().showWorkbookWindow = nullptr;
    app::hooks().raiseWorkbookWindow = nullptr;
    st.counters["lines"] = n;
}

void BM_PrintPrepare200Lines(benchmark::State& st) { runPrepare(st, 2000, 200000); }
void BM_PrintOpeningTheWorkbook(benchmark::State& st) { runPrint(st, 2000, 200000, false); }
void BM_PrintReusingTheWorkbook(benchmark::State& st) { runPrint(st, 2000, 200000, true); }
void BM_SmokePrintPrepare(benchmark::State& st) { runPrepare(st, 100, 2000); }
void BM_SmokePrintOpening(benchmark::State& st) { runPrint(st, 100, 2000, false); }
void BM_SmokePrintReusing(benchmark::State& st) { runPrint(st, 100, 2000, true); }

BENCHMARK(BM_PrintPrepare200Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintOpeningTheWorkbook)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PrintReusingTheWorkbook)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SmokePrintPrepare)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SmokePrintOpening)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SmokePrintReusing)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
