// The ledger of the largest level-1 account and the 账簿 list with the used-accounts rule on a
// generated account set (2,000 accounts, 200,000 voucher lines), timed after the book is
// open (goals: a ledger under 0.3 s, the list under 0.2 s; the multi-column ledger and the
// quantity ledger with the window's page breaks and text widths under 0.35 s). The bulk
// export of every used account's ledger into the print workbook, saved (goal: under 15 s on
// that book; about 2,000 ledgers). The three-column ledger again on the book with its first
// lines typed last. "Smoke" runs them on a small book for the CI smoke run.
// The book is typed (凭证表 with the band formula of column U) and opened from its file;
// the ...FirstAfterOpen runs time a command's first run after opening.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/pagination.h"
#include "platform/sheetwindow/textwidth.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/bigbook.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/export.h"
#include "workbook/ledgers/finish.h"
#include "workbook/ledgers/policy.h"
#include "sheetlayout/readers/cells.h"

#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

class NoPage : public app::LedgerPage {
public:
    int lines = 0;
    void fillList(const QStringList& l) override { lines += int(l.size()); }
    void clearList() override { lines = 0; }
    QString selectedLine() const override { return QString(); }
    void setOptionCaption(OptionLabel, const QString&) override {}
    void showPageControls() override {}
    void showHint() override {}
    void minimisePanel() override {}
    void raiseSheetWindow() override {}
};

// The page of the export: it keeps the lines it lists.
class ListPage : public NoPage {
public:
    QStringList list;
    void fillList(const QStringList& l) override { list << l; }
    void clearList() override { list.clear(); }
    QStringList listLines() const override { return list; }
};

bookgen::BigBookOptions typedBook(int years = 1) {
    bookgen::BigBookOptions o;
    o.system = 0;               // 凭证表 with the band formula of column U, as typed books have
    o.years = years;
    return o;
}

// The level-1 account with the most voucher lines of the book.
QString largest;

// The first lines of 凭证表 typed after the last ones, as receipts found late: the ledgers
// list them at their dates. Columns A to T move; U keeps its band formula.
void typedLate(sheet::Workbook& wb) {
    constexpr int kLate = 200, kColumns = 20;
    sheet::Worksheet& v = *wb.Sheets(layout::kVoucherSheet);
    const int last = v.UsedRange().area().r2;
    const sheet::Range all = v.RangeOf(v.Cells(layout::kFirstDataRow, 1), v.Cells(last, kColumns));
    const sheet::Block b = all.Values();
    sheet::Block moved(b.rows(), kColumns);
    for (int r = 1; r <= b.rows(); ++r)
        for (int c = 1; c <= kColumns; ++c) moved((r - 1 + b.rows() - kLate) % b.rows() + 1, c) = b(r, c);
    all.setValues(moved);
}

void attachBook(int accounts, int lines, bool reopen = false, int years = 1, bool late = false) {
    static int built[4] = {0, 0, 0, 0};
    if (!reopen && built[0] == accounts && built[1] == lines && built[2] == years && built[3] == int(late)) return;
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    // the sheets are finished as in the program: its page breaks, its text widths
    sheetwindow::installPageBreakProvider(&app);
    sheetwindow::installTextWidthProvider(&app);
    sheet::Workbook* wb = bookgen::openBigBook(app, accounts, lines, 2025, typedBook(years), late ? &typedLate : nullptr);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    const sheet::Block d = wb->Sheets(layout::kVoucherSheet)->UsedRange().Columns(layout::vcCode).Values();
    QHash<QString, int> count;
    for (int r = layout::kFirstDataRow; r <= d.rows(); ++r) ++count[readers::codeText(d(r, 1)).left(4)];
    int most = 0;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most && !it.key().isEmpty()) {
            most = it.value();
            largest = it.key();
        }
    built[0] = accounts;
    built[1] = lines;
    built[2] = years;
    built[3] = int(late);
}

void runLedger(benchmark::State& st, int format, int type, int accounts, int lines, int mode = 1, bool reopen = false,
               const ledgers::LedgerPolicy& policy = ledgers::currentPolicy(), int years = 1, bool late = false) {
    attachBook(accounts, lines, reopen, years, late);
    ui::ScriptedAnswerer answers;
    auto& o = app::state().ledger;
    o.g_auxMode = 1;
    o.g_ledgerFormat = o.g_shownLedgerFormat = format;
    o.g_multiColumnMode = mode;
    o.g_shownLedgerType = type;
    for (auto _ : st)
        if (!ledgersui::buildLedger(app::state(), largest, nullptr, policy)) {
            st.SkipWithError(answers.lastMessage().toUtf8().constData());
            return;
        }
    // what was built: the ledger's rows and, on 明细账, its child columns
    sheet::Workbook& wb = *app::state().link.g_workbook;
    const bool quantity = format == 2 || format == 3;
    if (sheet::Worksheet* ws = wb.findSheet(quantity ? QStringLiteral("数量金额明细账") : QStringLiteral("明细账"))) {
        int rows = 0, columns = 0;
        while (!ws->Cells(6 + rows, 1).Value().isEmpty()) ++rows;
        while (format == 4 && !ws->Cells(5, 9 + columns).Value().isEmpty()) ++columns;
        st.counters["rows"] = rows;
        st.counters["columns"] = columns;
    }
}

void runList(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    ui::ScriptedAnswerer answers;
    NoPage page;
    for (auto _ : st) {
        ledgersui::openLedgerPage(app::state(), page);
        sheet::Workbook& wb = *app::state().link.g_workbook;
        const QStringList used = ledgers::accountLines(
            readers::SheetColumns(*wb.Sheets(layout::kChartSheet), ledgers::listChartColumns()),
            readers::SheetColumns(*wb.Sheets(layout::kVoucherSheet), {layout::vcCode}), app::state().link.g_lastVoucherRow, true);
        benchmark::DoNotOptimize(used.size());
    }
    if (!answers.messages().isEmpty()) st.SkipWithError(answers.lastMessage().toUtf8().constData());
}

// The export of the used accounts' detail ledgers over the whole span, into a folder of its
// own each time (the file is named by the second); the export file is closed untimed.
void runExport(benchmark::State& st, int accounts, int lines, bool reopen = false) {
    attachBook(accounts, lines, reopen);
    sheet::Application& xl = app::spreadsheetApplication();
    ledgers::registerExportMacros(xl);
    ui::ScriptedAnswerer answers;
    ListPage page;
    ledgersui::openLedgerPage(app::state(), page);
    auto& o = app::state().ledger;
    o.g_auxMode = 1;
    o.g_ledgerFormat = o.g_shownLedgerFormat = 1;
    o.g_shownLedgerType = 1;
    sheet::Workbook* book = app::state().link.g_workbook;
    for (auto _ : st) {
        QTemporaryDir dir;
        if (ledgersui::exportLedgers(app::state(), page, dir.path()).isEmpty()) {
            st.SkipWithError(answers.lastMessage().toUtf8().constData());
            return;
        }
        st.PauseTiming();
        st.counters["ledgers"] = ledgers::lastExportTimes().ledgers;
        for (int i = xl.WorkbooksCount(); i >= 1; --i)
            if (xl.Workbooks(i) != book) xl.Workbooks(i)->Close(false);
        xl.setActiveWorkbook(book);
        st.ResumeTiming();
    }
}

void BM_LedgerThreeColumn(benchmark::State& st) { runLedger(st, 1, 1, 2000, 200000); }
void BM_LedgerQuantity(benchmark::State& st) { runLedger(st, 2, 1, 2000, 200000); }
void BM_GeneralLedger(benchmark::State& st) { runLedger(st, 1, 2, 2000, 200000); }
void BM_LedgerMultiColumn(benchmark::State& st) { runLedger(st, 4, 1, 2000, 200000, 3); }
void BM_UsedAccountList(benchmark::State& st) { runList(st, 2000, 200000); }
// The builders side by side on the two-year book: List1_Click's (0) and the older
// List1Clickbeifen's (1) and sanlanzhang's (2), whose goals are the current builder's within
// 10%; Second: the second year only (sanlanzhang folds the first into the opening).
template <int Format, int Type, int Mode, int Builder, bool Second = false>
void BM_Builder(benchmark::State& st) {
    const ledgers::LedgerPolicy p = Builder == 2 ? ledgers::sanlanzhangPolicy() : Builder == 1 ? ledgers::beifenPolicy() : ledgers::currentPolicy();
    if (Second) {
        attachBook(2000, 200000, false, 2);
        app::state().ledger.g_ledgerStartYear = app::state().ledger.g_ledgerEndYear = app::state().link.g_lastVoucherYear;
    }
    runLedger(st, Format, Type, 2000, 200000, Mode, false, p, 2);
    if (Second) app::state().ledger.g_ledgerStartYear = app::state().ledger.g_ledgerEndYear = 0;
}
// The older builders' quick-jump column on the beifen ledger just built (goal: under 20 ms).
void BM_QuickJumpColumn(benchmark::State& st) {
    attachBook(2000, 200000, false, 2);
    ui::ScriptedAnswerer answers;
    auto& o = app::state().ledger;
    o.g_auxMode = 1;
    o.g_ledgerFormat = o.g_shownLedgerFormat = 1;
    o.g_shownLedgerType = 1;
    if (!ledgersui::buildLedger(app::state(), largest, nullptr, ledgers::beifenPolicy())) {
        st.SkipWithError(answers.lastMessage().toUtf8().constData());
        return;
    }
    sheet::Worksheet& ws = *app::state().link.g_workbook->findSheet(QStringLiteral("明细账"));
    for (auto _ : st) {
        st.PauseTiming();
        ws.deleteHyperlinks();
        st.ResumeTiming();
        st.counters["entries"] = ledgers::quickJumpColumn(ws) - 4;
    }
}
// The first run after opening the book's file, as users meet it (the book is opened anew,
// untimed, before each repetition), beside the later runs above.
void BM_LedgerThreeColumnFirstAfterOpen(benchmark::State& st) { runLedger(st, 1, 1, 2000, 200000, 1, true); }
// The book with its first 200 lines typed after the last: the ledger puts them at their dates
// (goal: within 10% of BM_LedgerThreeColumn).
void BM_LedgerThreeColumnLate(benchmark::State& st) {
    runLedger(st, 1, 1, 2000, 200000, 1, false, ledgers::currentPolicy(), 1, true);
}
void BM_LedgerThreeColumnLateFirstAfterOpen(benchmark::State& st) {
    runLedger(st, 1, 1, 2000, 200000, 1, true, ledgers::currentPolicy(), 1, true);
}
void BM_SmokeLedger(benchmark::State& st) { runLedger(st, 1, 1, 40, 400); }
void BM_SmokeList(benchmark::State& st) { runList(st, 40, 400); }
void BM_SmokeMultiColumn(benchmark::State& st) { runLedger(st, 4, 1, 40, 400, 3); }
void BM_ExportLedgers(benchmark::State& st) { runExport(st, 2000, 200000); }
void BM_SmokeExport(benchmark::State& st) { runExport(st, 40, 400); }
void BM_ExportLedgersFirstAfterOpen(benchmark::State& st) { runExport(st, 2000, 200000, true); }

BENCHMARK(BM_LedgerThreeColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LedgerQuantity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralLedger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LedgerMultiColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UsedAccountList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<1, 1, 1, 0>)->Name("BM_TwoYearsThreeColumn/current")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<1, 1, 1, 1>)->Name("BM_TwoYearsThreeColumn/beifen")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<2, 1, 1, 0>)->Name("BM_TwoYearsQuantity/current")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<2, 1, 1, 1>)->Name("BM_TwoYearsQuantity/beifen")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<4, 1, 1, 0>)->Name("BM_TwoYearsMultiColumn/current")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<4, 1, 1, 1>)->Name("BM_TwoYearsMultiColumn/beifen")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<1, 2, 1, 0>)->Name("BM_TwoYearsGeneral/current")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<1, 2, 1, 1>)->Name("BM_TwoYearsGeneral/beifen")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<1, 1, 1, 2>)->Name("BM_TwoYearsThreeColumn/sanlanzhang")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<2, 1, 1, 2>)->Name("BM_TwoYearsQuantity/sanlanzhang")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<4, 1, 1, 2>)->Name("BM_TwoYearsMultiColumn/sanlanzhang")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<1, 2, 1, 2>)->Name("BM_TwoYearsGeneral/sanlanzhang")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<1, 1, 1, 0, true>)->Name("BM_SecondYearThreeColumn/current")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Builder<1, 1, 1, 2, true>)->Name("BM_SecondYearThreeColumn/sanlanzhang")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickJumpColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LedgerThreeColumnFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_LedgerThreeColumnLate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LedgerThreeColumnLateFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SmokeLedger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokeMultiColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportLedgers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SmokeExport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportLedgersFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
