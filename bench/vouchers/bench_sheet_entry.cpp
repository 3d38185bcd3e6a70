// Typing into 凭证表 in the sheet window on a generated account set of 200,000 voucher lines
// (the band formula in column U, the bands painted): the first cell of a new line below the
// last one, as the grid writes it (the change procedure, its bands, the table grown), and the
// whole-sheet band repaint the procedure once ran for every new line. "Smoke" runs use a
// small book.

#include "platform/sheet/model.h"
#include "platform/sheetwindow/celllook.h"
#include "platform/sheetwindow/sheetmodel.h"
#include "tools/bookgen/bigbook.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/bands.h"
#include "workbook/vouchers/entry.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

struct Book {
    explicit Book(int lines) {
        bookgen::BigBookOptions o;
        o.system = 0;
        wb = bookgen::openBigBook(app, 200, lines, 2025, o);
        ws = wb->findSheet(layout::kVoucherSheet);
        vouchers::registerProcedures(app);
        vouchers::registerBandMacro(app);
        app.EnableEvents = false;
        vouchers::paintBands(*ws);
        app.EnableEvents = true;
        last = vouchers::lastLineRow(*ws);
    }
    sheet::Application app;
    sheet::Workbook* wb = nullptr;
    sheet::Worksheet* ws = nullptr;
    int last = 0;
};

void NewLineFirstCell(benchmark::State& state) {
    Book book(int(state.range(0)));
    sheetwindow::LookCache looks(book.wb);
    sheetwindow::SheetTableModel model(book.ws, &looks);
    const QString date = book.ws->Cells(book.last, layout::vcDate).Text();
    // the first write after opening builds the calculation graph: later lines cost less
    for (auto _ : state) {
        model.typeInto(book.last + 1, layout::vcDate, date);
        state.PauseTiming();
        model.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(NewLineFirstCell)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(NewLineFirstCell)->Name("Smoke_NewLineFirstCell")->Arg(2000)->Iterations(1);

void WholeSheetRepaint(benchmark::State& state) {
    Book book(int(state.range(0)));
    for (auto _ : state) book.app.Run(vouchers::kBandMacro);
}
BENCHMARK(WholeSheetRepaint)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
