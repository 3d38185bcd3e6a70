// The account tree windows on a generated account set (2,000 accounts, 200,000 voucher
// lines): the picker's load step with only used accounts listed (goal under 0.3 s) and a
// preview click on the level-1 account with the most lines (goal under 0.2 s), both timed on
// the window itself after the book is open; the computing parts alone; and the two controls
// at their sizes (a 100,000-node tree, a 200,000-row grid). "Smoke" runs use a small book.
// The book is typed (凭证表 with the band formula of column U) and opened from its file;
// the ...FirstAfterOpen runs time a command's first run after opening.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/bigbook.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/vouchers/accounttree.h"
#include "workbook/vouchers/ledgerpreview.h"
#include "workbook/vouchers/ui/form9098.h"

#include <QApplication>
#include <QHash>
#include <benchmark/benchmark.h>

namespace {

bookgen::BigBookOptions typedBook() {
    bookgen::BigBookOptions o;
    o.system = 0;               // 凭证表 with the band formula of column U, as typed books have
    return o;
}

QString largest;   // the level-1 account with the most voucher lines

void attachBook(int accounts, int lines, bool reopen = false) {
    static int built[2] = {0, 0};
    if (!reopen && built[0] == accounts && built[1] == lines) return;
    if (::ui::isLoaded<vouchers::ui::Form9098>()) ::ui::form<vouchers::ui::Form9098>().Unload();
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    sheet::Workbook* wb = bookgen::openBigBook(app, accounts, lines, 2025, typedBook());
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    layout::settings::setSetting(*wb, layout::settings::UsedAccountsOnly, 1.0);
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
}

void runPickerLoad(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    ::ui::ScriptedAnswerer answers;
    for (auto _ : st) {
        vouchers::ui::Form9098& f = ::ui::form<vouchers::ui::Form9098>();
        benchmark::DoNotOptimize(f.TreeView1->nodeCount());
        st.PauseTiming();
        f.Unload();
        st.ResumeTiming();
    }
    if (!answers.messages().isEmpty()) st.SkipWithError(answers.lastMessage().toUtf8().constData());
}

void runPreviewClick(benchmark::State& st, int accounts, int lines, bool general, bool reopen = false) {
    attachBook(accounts, lines, reopen);
    ::ui::ScriptedAnswerer answers;
    vouchers::ui::Form9098& f = ::ui::form<vouchers::ui::Form9098>();
    f.Show();
    f.Command2_Click();
    if (general) f.Command2->setText(QStringLiteral("总账"));
    f.TreeView1->setSelectedItem(f.TreeView1->node(QStringLiteral("A") + largest));
    for (auto _ : st) {
        f.TreeView1_Click();
        benchmark::DoNotOptimize(f.MSFlexGrid1->Rows());
    }
    st.counters["rows"] = f.MSFlexGrid1->Rows();
    f.Unload();
    if (!answers.messages().isEmpty()) st.SkipWithError(answers.lastMessage().toUtf8().constData());
}

void runTreeRows(benchmark::State& st, int accounts, int lines) {
    attachBook(accounts, lines);
    sheet::Workbook& wb = *app::state().link.g_workbook;
    for (auto _ : st) {
        const auto tree = vouchers::buildAccountTree(
            readers::SheetColumns(*wb.Sheets(layout::kChartSheet), vouchers::treeChartColumns()),
            readers::SheetColumns(*wb.Sheets(layout::kVoucherSheet), vouchers::treeVoucherColumns()),
            app::state().link.g_lastVoucherRow, vouchers::UsedFilter::VoucherUse, app::state().params.g_dicLevelDigits);
        benchmark::DoNotOptimize(tree.rows.size());
    }
}

void BM_PickerLoadUsedOnly(benchmark::State& st) { runPickerLoad(st, 2000, 200000); }
void BM_PreviewClickLargest(benchmark::State& st) { runPreviewClick(st, 2000, 200000, false); }
void BM_GeneralPreviewClickLargest(benchmark::State& st) { runPreviewClick(st, 2000, 200000, true); }
// The first run after opening the book's file, as users meet it (the book is opened anew,
// untimed, before each repetition), beside the later runs above.
void BM_PreviewClickLargestFirstAfterOpen(benchmark::State& st) { runPreviewClick(st, 2000, 200000, false, true); }
void BM_TreeRowsUsedOnly(benchmark::State& st) { runTreeRows(st, 2000, 200000); }

void BM_TreeViewHundredThousandNodes(benchmark::State& st) {
    for (auto _ : st) {
        ::ui::TreeView t;
        for (int i = 0; i < 1000; ++i) {
            const QString root = QStringLiteral("A%1").arg(1000 + i);
            t.addNode(QString(), ::ui::tvwLast, root, root);
            for (int j = 0; j < 99; ++j) t.addNode(root, ::ui::tvwChild, root + QString::number(10 + j), root);
        }
        t.setAllExpanded(true);
        benchmark::DoNotOptimize(t.nodeCount());
    }
}

void BM_FlexGridFillAndScroll(benchmark::State& st) {
    for (auto _ : st) {
        ::ui::FlexGrid g;
        g.resize(1200, 800);
        g.setFormatString(QStringLiteral("^ |^年 月|^日|^凭证号|<摘    要|>借   方|>贷   方|^方向"));
        g.setRedraw(false);
        for (int i = 0; i < 200000; ++i) g.AddItem(QStringLiteral("%1\t2025-01\t5\t记-1\t摘要\t1,000.00\t\t借").arg(i + 1));
        g.setRedraw(true);
        for (int top = 1; top < 200000; top += 20000) g.setTopRow(top);
        benchmark::DoNotOptimize(g.Rows());
    }
}

void BM_SmokePickerLoad(benchmark::State& st) { runPickerLoad(st, 40, 400); }
void BM_SmokePreviewClick(benchmark::State& st) { runPreviewClick(st, 40, 400, false); }

BENCHMARK(BM_PickerLoadUsedOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewClickLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralPreviewClickLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewClickLargestFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_TreeRowsUsedOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeViewHundredThousandNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexGridFillAndScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokePickerLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmokePreviewClick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
