// The print-format vouchers on a generated account set (2,000 accounts, 200,000 voucher lines,
// two-line vouchers): the preview of 200 selected lines (goal under 0.3 s), of 1,000 vouchers
// past the template's blocks (goal under 1 s), and the PDF of those 1,000 vouchers as the
// sheet window prints it (goal 50 pages a second or more). "Smoke" runs use a small book.
// The book is typed (凭证表 with the band formula of column U) and opened from its file;
// the ...FirstAfterOpen runs time a command's first run after opening.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/sheetprint.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/bigbook.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/voucherprint.h"
#include "workbook/vouchers/print.h"
#include "workbook/vouchers/ui/printrun.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

bookgen::BigBookOptions typedBook() {
    bookgen::BigBookOptions o;
    o.system = 0;               // 凭证表 with the band formula of column U, as typed books have
    return o;
}

void attachBook(int accounts, int lines, bool reopen = false) {
    static int built[2] = {0, 0};
    if (!reopen && built[0] == accounts && built[1] == lines) return;
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    sheet::Workbook* wb = bookgen::openBigBook(app, accounts, lines, 2025, typedBook());
    app::attachWorkbook(wb);
    built[0] = accounts;
    built[1] = lines;
}

// Selects `rows` rows of 凭证表 from the middle of the book and runs the preview once.
bool preview(int rows) {
    sheet::Workbook* wb = app::state().link.g_workbook;
    sheet::Worksheet* ws = wb->Sheets(layout::kVoucherSheet);
    const int first = std::max(3, ws->UsedRange().RowsCount() / 2 / 2 * 2 + 1);
    ws->Activate();
    ws->setSelection({first, 1, first + rows - 1, 1}, {first, 1});
    return vouchers::runPrintPreview(app::state());
}

void runPreview(benchmark::State& st, int accounts, int lines, int rows, bool reopen = false) {
    attachBook(accounts, lines, reopen);
    ::ui::ScriptedAnswerer answers;   // the 200-row advice is answered OK
    int blocks = 0;
    for (auto _ : st) {
        if (!preview(rows)) st.SkipWithError(answers.lastMessage().toUtf8().constData());
        st.PauseTiming();
        const app::AppState& as = app::state();
        blocks = (as.link.g_selLastRow - as.link.g_selFirstRow + 1) / 2;
        st.ResumeTiming();
    }
    st.counters["vouchers"] = blocks;
}

void runPdf(benchmark::State& st, int accounts, int lines, int rows) {
    attachBook(accounts, lines);
    ::ui::ScriptedAnswerer answers;
    if (!preview(rows)) {
        st.SkipWithError(answers.lastMessage().toUtf8().constData());
        return;
    }
    sheet::Worksheet* out = app::state().link.g_workbook->Sheets(layout::kPrintSheet);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : st) pages += sheetwindow::printSheetToPdf(out, QDir(dir.path()).filePath(QStringLiteral("凭证打印.pdf")));
    st.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}

void BM_Preview200Lines(benchmark::State& st) { runPreview(st, 2000, 200000, 200); }
void BM_Preview1000Vouchers(benchmark::State& st) { runPreview(st, 2000, 200000, 2000); }
void BM_PdfOf1000Vouchers(benchmark::State& st) { runPdf(st, 2000, 200000, 2000); }

// The first run after opening the book's file, as users meet it (the book is opened anew,
// untimed, before each repetition), beside the later runs above.
void BM_Preview200LinesFirstAfterOpen(benchmark::State& st) { runPreview(st, 2000, 200000, 200, true); }

void BM_SmokePreview(benchmark::State& st) { runPreview(st, 40, 400, 20); }
void BM_SmokePdf(benchmark::State& st) { runPdf(st, 40, 400, 20); }

BENCHMARK(BM_Preview200Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview1000Vouchers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfOf1000Vouchers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview200LinesFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SmokePreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokePdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
