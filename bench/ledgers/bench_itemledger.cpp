// The comprehensive item ledger on a generated account set (2,000 accounts, 200,000 voucher
// lines) whose every tenth line carries one of 50 items in two categories (3001-3025 and
// 4001-4025), timed after the book is open (goals: one item under 0.3 s, the whole category
// 3, about 10,000 lines, under 0.5 s). "Smoke" runs them on a small book for the CI run.
// The book is typed (凭证表 with the band formula of column U) and opened from its file;
// the ...FirstAfterOpen runs time a command's first run after opening.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/pagination.h"
#include "platform/sheetwindow/textwidth.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/bigbook.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/auxledger.h"

#include <benchmark/benchmark.h>

namespace {

bookgen::BigBookOptions typedBook() {
    bookgen::BigBookOptions o;
    o.system = 0;               // 凭证表 with the band formula of column U, as typed books have
    return o;
}

// the items: every tenth line, 25 items of category 3 and 25 of category 4 in turn
void addItems(sheet::Workbook& wb) {
    sheet::Worksheet& v = *wb.Sheets(layout::kVoucherSheet);
    const int last = v.UsedRange().area().r2;
    sheet::Block items(last - layout::kFirstDataRow + 1, 1);
    for (int r = layout::kFirstDataRow, k = 0; r <= last; r += 10, ++k)
        items(r - layout::kFirstDataRow + 1, 1) = sheet::CellValue::number(double((k % 2 ? 4001 : 3001) + (k / 2) % 25));
    v.Cells(layout::kFirstDataRow, layout::vcItem).Resize(items.rows(), 1).setValues(items);
}

void attachBook(int accounts, int lines, bool reopen = false) {
    static int built[2] = {0, 0};
    if (!reopen && built[0] == accounts && built[1] == lines) return;
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    sheetwindow::installPageBreakProvider(&app);
    sheetwindow::installTextWidthProvider(&app);
    sheet::Workbook* wb = bookgen::openBigBook(app, accounts, lines, 2025, typedBook(), &addItems);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    built[0] = accounts;
    built[1] = lines;
}

void runItem(benchmark::State& st, const QString& item, int accounts, int lines, bool reopen = false) {
    attachBook(accounts, lines, reopen);
    ui::ScriptedAnswerer answers;
    auto& o = app::state().ledger;
    o.g_auxMode = o.g_shownAuxMode = 3;
    o.g_ledgerStartYear = o.g_ledgerEndYear = 0;
    for (auto _ : st)
        if (!ledgersui::buildItemLedger(app::state(), item, nullptr)) {
            st.SkipWithError(answers.lastMessage().toUtf8().constData());
            return;
        }
    st.counters["rows"] = double(app::state().link.g_workbook->Sheets(QStringLiteral("明细账"))->UsedRange().area().r2);
}

void BM_OneItem(benchmark::State& st) { runItem(st, QStringLiteral("3001          甲"), 2000, 200000); }
void BM_Category(benchmark::State& st) { runItem(st, QStringLiteral("3          部门"), 2000, 200000); }
// The first run after opening the book's file, as users meet it (the book is opened anew,
// untimed, before each repetition), beside the later runs above.
void BM_OneItemFirstAfterOpen(benchmark::State& st) { runItem(st, QStringLiteral("3001          甲"), 2000, 200000, true); }
void BM_SmokeItem(benchmark::State& st) { runItem(st, QStringLiteral("3          部门"), 50, 2000); }

} // namespace

BENCHMARK(BM_OneItem)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Category)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OneItemFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SmokeItem)->Unit(benchmark::kMillisecond);
