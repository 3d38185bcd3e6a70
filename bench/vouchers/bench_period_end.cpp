// The period-end commands on a generated account set (2,000 accounts, 200,000 voucher lines,
// small-enterprise system, each month closed): the closing of December (inserted near the end;
// goal under 0.8 s) and of January (inserted near the top; goal under 1.5 s), each after that
// month's own closing voucher was deleted, and the depreciation of December from a register of
// 2,000 assets (goal under 0.5 s). The generated book carries column U's band formula in
// every line, as a typed book has it, and is opened from its file as a user meets it (the band
// column read as one shared formula). Each run's voucher is taken out again outside the timing;
// first_ms is the first run after opening.
// "Smoke" runs use a small book.

#include "bench/firstrun.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "tools/bookgen/bigbook.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "workbook/vouchers/closing.h"
#include "workbook/vouchers/ui/closingrun.h"
#include "workbook/vouchers/ui/closinghooks.h"
#include "workbook/vouchers/depreciation.h"
#include "workbook/vouchers/numbering.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

sheet::Workbook* book = nullptr;
int builtLines = 0;

sheet::Worksheet& vouchersSheet() { return *book->Sheets(layout::kVoucherSheet); }

void attachBook(int accounts, int lines) {
    if (builtLines == lines) return;
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    bookgen::BigBookOptions options;
    options.system = 0;
    book = bookgen::openBigBook(app, accounts, lines, 2025, options);
    app::attachWorkbook(book);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*book);
    vouchers::periodEndHooks().draw = [] { return 99; };
    builtLines = lines;
}

// Deletes the rows from `first` on that carry the 凭证号 of row `first` (one voucher).
void deleteVoucherAt(int first) {
    sheet::Worksheet& ws = vouchersSheet();
    const QString number = ws.Cells(first, layout::vcNumber).Text();
    int n = 0;
    while (ws.Cells(first + n, layout::vcNumber).Text() == number && !ws.Cells(first + n, 1).Text().isEmpty()) ++n;
    ws.deleteRows(first, n);
}

// Deletes the generated closing voucher of the month (its summary names the month).
void deleteMonthsClosing(int month) {
    sheet::Worksheet& ws = vouchersSheet();
    const QString summary = QStringLiteral("结转%1月损益").arg(month);
    const sheet::Block c = ws.Cells(1, layout::vcSummary).Resize(ws.UsedRange().RowsCount(), 1).Values();
    for (int r = layout::kFirstDataRow; r <= c.rows(); ++r)
        if (c(r, 1).isText() && c(r, 1).asText() == summary) {
            deleteVoucherAt(r);
            app::AttachSpreadsheet();
            return;
        }
}

using benchfirst::FirstRun;

void runClosing(benchmark::State& st, int accounts, int lines, int month) {
    attachBook(accounts, lines);
    ::ui::ScriptedAnswerer answers;
    deleteMonthsClosing(month);
    vouchers::closing::Request rq;
    rq.yearText = QStringLiteral("2025");
    rq.monthText = QString::number(month);
    rq.word = vouchers::numbering::configuredWord(*book);
    rq.draw = vouchers::periodEndHooks().draw;
    int written = 0;
    FirstRun first(st);
    for (auto _ : st) {
        const vouchers::closing::Outcome o = vouchers::closing::runClosing(app::state(), rq);
        st.PauseTiming();
        first.done();
        if (o.written) {
            ++written;
            deleteVoucherAt(o.firstRow);
            app::AttachSpreadsheet();
        }
        st.ResumeTiming();
    }
    if (written == 0) st.SkipWithError(answers.lastMessage().toUtf8().constData());
    builtLines = 0;   // the month's own closing is gone: the next benchmark builds afresh
}

// 固定资产表 with `assets` asset rows whose depreciation goes to the expense leaves.
void fillRegister(int assets) {
    sheet::Worksheet& ws = *book->Sheets(layout::kFixedAssetSheet);
    ws.Unprotect(layout::kFixedAssetPassword);
    QStringList leaves;
    const readers::SheetColumns chart(*book->Sheets(layout::kChartSheet), {layout::ccCode});
    for (int r = layout::kFirstDataRow; r < chart.rows(); ++r) {
        const QString code = readers::codeText(chart.at(r, layout::ccCode));
        const QString next = readers::codeText(chart.at(r + 1, layout::ccCode));
        if (code.startsWith(QStringLiteral("560")) && !next.startsWith(code)) leaves << code;
    }
    ws.insertRows(6, assets);
    sheet::Block b(assets, 21);
    for (int i = 0; i < assets; ++i) {
        b(i + 1, 2) = sheet::CellValue::text(QStringLiteral("资产%1").arg(i + 1));
        b(i + 1, 11) = sheet::CellValue::number(leaves[i % leaves.size()].toDouble());
        b(i + 1, 15) = sheet::CellValue::number(100 + i % 97 + 0.25);
    }
    ws.Cells(6, 1).Resize(assets, 21).setValues(b);
    ws.Cells(2, 12).setDate(vb::DateSerial(2025, 12, 31));
}

void runDepreciation(benchmark::State& st, int accounts, int lines, int assets) {
    attachBook(accounts, lines);
    fillRegister(assets);
    ::ui::ScriptedAnswerer answers;
    int booked = 0;
    FirstRun first(st);
    for (auto _ : st) {
        const vouchers::depreciation::Outcome o = vouchers::depreciation::bookDepreciation(*book, QStringLiteral("记-"));
        if (o.stop) {
            st.SkipWithError(o.stop->message.toUtf8().constData());
            break;
        }
        ++booked;
        st.PauseTiming();
        first.done();
        deleteVoucherAt(vouchersSheet().Selection().Row());
        st.ResumeTiming();
    }
    if (booked == 0 && !answers.messages().isEmpty()) st.SkipWithError(answers.lastMessage().toUtf8().constData());
    builtLines = 0;
}

void BM_ClosingLastMonth(benchmark::State& st) { runClosing(st, 2000, 200000, 12); }
void BM_ClosingFirstMonth(benchmark::State& st) { runClosing(st, 2000, 200000, 1); }
void BM_DepreciationTwoThousandAssets(benchmark::State& st) { runDepreciation(st, 2000, 200000, 2000); }
void BM_SmokeClosing(benchmark::State& st) { runClosing(st, 60, 600, 12); }
void BM_SmokeDepreciation(benchmark::State& st) { runDepreciation(st, 60, 600, 20); }

BENCHMARK(BM_ClosingLastMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosingFirstMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepreciationTwoThousandAssets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeClosing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeDepreciation)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
