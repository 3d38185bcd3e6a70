// The cost of the voucher procedures where users feel it: the hint's matching per keystroke
// on a 2,000-account chart, 凭证表's change event after a 10,000-line paste into a
// 200,000-line sheet and for the first cell of a new line, and the whole-sheet band repaint.
// Smoke runs use small sizes.

#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/vouchers/accounts.h"
#include "workbook/vouchers/bands.h"
#include "workbook/vouchers/entry.h"

#include <benchmark/benchmark.h>

#include <QDate>

namespace {

using sheet::Block;
using sheet::CellValue;

std::vector<std::pair<QString, QString>> chartRows(int accounts) {
    std::vector<std::pair<QString, QString>> rows;
    const QStringList parents = {QStringLiteral("应付账款"), QStringLiteral("应收账款"), QStringLiteral("管理费用"),
                                 QStringLiteral("其他应付款"), QStringLiteral("银行存款")};
    const QStringList codes = {QStringLiteral("2202"), QStringLiteral("1122"), QStringLiteral("6602"),
                               QStringLiteral("2241"), QStringLiteral("1002")};
    for (int p = 0; p < parents.size(); ++p) rows.emplace_back(codes[p], parents[p]);
    for (int i = 0; rows.size() < std::size_t(accounts); ++i) {
        const int p = i % int(parents.size());
        rows.emplace_back(codes[p] + QStringLiteral("%1").arg(i / int(parents.size()) + 1, 4, 10, QLatin1Char('0')),
                          QStringLiteral("供应商华东%1机电设备有限公司").arg(i));
    }
    return rows;
}

void HintKeystroke(benchmark::State& state) {
    const vouchers::AccountList list = vouchers::AccountList::fromChart(chartRows(int(state.range(0))));
    const QString typed[] = {QStringLiteral("2"), QStringLiteral("22"), QStringLiteral("华东"), QStringLiteral("华东1"),
                             QStringLiteral("机电设"), QStringLiteral("管费")};
    std::size_t k = 0, found = 0;
    for (auto _ : state) {
        found += vouchers::matchAccounts(list, typed[k++ % std::size(typed)], 30).size();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(HintKeystroke)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(HintKeystroke)->Name("Smoke_HintKeystroke")->Arg(100);

struct BigBook {
    explicit BigBook(int lines) {
        wb = app.Add();
        ws = wb->Sheets(1);
        ws->setName(layout::kVoucherSheet);
        ws->Columns(1).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
        sheet::Worksheet* chart = wb->addSheet(layout::kChartSheet);
        const auto rows = chartRows(2000);
        Block c(int(rows.size()), 3);
        for (int i = 0; i < int(rows.size()); ++i) {
            c(i + 1, 1) = CellValue::text(rows[std::size_t(i)].first);
            c(i + 1, 3) = CellValue::text(rows[std::size_t(i)].second);
        }
        chart->RangeA1(QStringLiteral("A3")).Resize(c.rows(), 3).setValues(c);
        wb->addSheet(layout::kSettingsSheet);
        app.EnableEvents = false;
        Block v(lines, 21);
        const double start = QDate(1899, 12, 30).daysTo(QDate(2024, 1, 1));
        for (int i = 1; i <= lines; ++i) {
            v(i, 1) = CellValue::number(start + i / 600);
            v(i, 2) = CellValue::text(QStringLiteral("记-%1").arg(i / 2 + 1));
            v(i, 4) = CellValue::text(rows[std::size_t(5 + i % 1995)].first);
            v(i, i % 2 ? 6 : 7) = CellValue::number(100);
        }
        ws->RangeA1(QStringLiteral("A3")).Resize(lines, 21).setValues(v);
        app.EnableEvents = true;
        vouchers::registerProcedures(app);
    }
    sheet::Application app;
    sheet::Workbook* wb = nullptr;
    sheet::Worksheet* ws = nullptr;
};

// One change event for a pasted block of lines (dates, codes, amounts) at the end of the sheet.
void PasteEvent(benchmark::State& state) {
    const int lines = int(state.range(0)), pasted = int(state.range(1));
    BigBook book(lines);
    const int first = 3 + lines - pasted;
    for (auto _ : state) {
        state.PauseTiming();
        // the pasted lines come without names, as a paste brings them
        book.app.EnableEvents = false;
        sheet::Range(book.ws, {first, 5, first + pasted - 1, 5}).ClearContents();
        book.app.EnableEvents = true;
        state.ResumeTiming();
        vouchers::voucherSheetChanged(*book.ws, {first, 1, first + pasted - 1, 21}, vb::Today());
    }
}
BENCHMARK(PasteEvent)->Args({200000, 10000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PasteEvent)->Name("Smoke_PasteEvent")->Args({2000, 100})->Iterations(1);

// The first cell of a new line typed below the last one of a banded book: the change event
// with its bands, against the whole-sheet repaint the event once ran for every new line.
void NewLineEvent(benchmark::State& state) {
    const int lines = int(state.range(0));
    BigBook book(lines);
    vouchers::registerBandMacro(book.app);
    vouchers::paintBands(*book.ws);
    const int row = 3 + lines;
    for (auto _ : state) {
        state.PauseTiming();
        book.app.EnableEvents = false;
        sheet::Range(book.ws, {row, 1, row, 21}).ClearContents();
        book.app.EnableEvents = true;
        state.ResumeTiming();
        book.ws->Cells(row, 1).setFormula(QStringLiteral("2024-12-31"));
    }
}
BENCHMARK(NewLineEvent)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(NewLineEvent)->Name("Smoke_NewLineEvent")->Arg(2000)->Iterations(1);

void WholeSheetBands(benchmark::State& state) {
    BigBook book(int(state.range(0)));
    vouchers::paintBands(*book.ws);
    for (auto _ : state) vouchers::paintBands(*book.ws);
}
BENCHMARK(WholeSheetBands)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
