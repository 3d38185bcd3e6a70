// The sheet window over a generated voucher sheet of 21 columns (dates, amounts with
// "#,##0.00", texts), 2,000 and 200,000 lines, offscreen: opening the window, scrolling and
// repainting at the top, middle and end, and one cell edit followed by a repaint, typed into
// the grid and written through the sheet API. The figures for both sizes side by side show
// whether a cost grows with the sheet. "Smoke" runs a small sheet for the CI smoke run.

#include "platform/sheetwindow/sheetmodel.h"
#include "platform/sheetwindow/sheetview.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheet/model.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using namespace sheet;

const char* const kHeads[21] = {"年-月-日", "凭证号", "摘 要", "科目代码", "科目名称", "本币借方", "本币贷方",
                                "外币借方", "外币贷方", "数量借方", "数量贷方", "单价", "核算项目", "核算项目2",
                                "核算项目3", "附件张数", "现金流量", "附件图片", "结账标志", "列1", "格式标识"};

struct Book {
    Application app;
    Workbook* wb = nullptr;
    Worksheet* ws = nullptr;
    std::unique_ptr<sheetwindow::SheetWindow> window;
    int lines = 0;
};

void fill(Worksheet* ws, int lines) {
    ws->setName(QStringLiteral("凭证表"));
    ws->Cells(1, 1).setValue(CellValue::text(QStringLiteral("凭 证 表")));
    ws->RangeA1(QStringLiteral("A1:C1")).Merge();
    ws->Cells(1, 1).Font().setSize(16);
    ws->Cells(1, 1).Font().setBold(true);
    Block head(1, 21);
    for (int c = 1; c <= 21; ++c) head(1, c) = CellValue::text(QString::fromUtf8(kHeads[c - 1]));
    ws->Cells(2, 1).Resize(1, 21).setValues(head);
    Range h = ws->RangeA1(QStringLiteral("A2:U2"));
    h.Font().setBold(true);
    h.Interior().setColor(0xF2E6DA);
    for (int b : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical}) h.Borders(b).setLineStyle(xlContinuous);
    const double widths[21] = {13, 9, 36, 12, 30, 14, 14, 11, 11, 11, 11, 10, 12, 10, 10, 8, 8, 9, 10, 10, 6};
    for (int c = 1; c <= 21; ++c) ws->Columns(c).setColumnWidth(widths[c - 1]);
    ws->Columns(1).setNumberFormat(QStringLiteral("yyyy-m-d"));
    for (int c : {6, 7, 8, 9, 12}) ws->Columns(c).setNumberFormat(QStringLiteral("#,##0.00"));
    const char* const summaries[] = {"提取现金", "支付办公费", "收到货款", "支付工资", "购买材料", "销售商品"};
    const char* const names[] = {"库存现金", "银行存款-工商银行", "管理费用-办公费", "应付职工薪酬-工资"};
    constexpr int kBlock = 20000;
    for (int from = 0; from < lines; from += kBlock) {
        const int n = std::min(kBlock, lines - from);
        Block b(n, 21);
        for (int i = 0; i < n; ++i) {
            const int k = from + i, r = i + 1;
            b(r, 1) = CellValue::number(45292 + k / 600);   // 2024-1-1 on, 600 lines a day
            b(r, 2) = CellValue::text(QStringLiteral("记-%1").arg(1 + k / 2));
            b(r, 3) = CellValue::text(QString::fromUtf8(summaries[k % 6]));
            b(r, 4) = CellValue::number(k % 2 ? 1001 : 660201);
            b(r, 5) = CellValue::text(QString::fromUtf8(names[k % 4]));
            b(r, k % 2 ? 7 : 6) = CellValue::number(1234.5 + k % 977 * 10.25);
            b(r, 16) = CellValue::number(k % 3);
            b(r, 21) = CellValue::number(k / 2 % 2 ? -1 : 1);
        }
        ws->Cells(3 + from, 1).Resize(n, 21).setValues(b);
    }
    ws->setSelection({3, 1, 3, 1}, {3, 1});
}

// The books built so far; their windows go before the application object does.
std::map<std::pair<int, bool>, std::unique_ptr<Book>>& books() {
    static std::map<std::pair<int, bool>, std::unique_ptr<Book>> all;
    return all;
}

// ownHeights: every line has a height of its own, as files from spreadsheet programs often do.
Book& book(int lines, bool ownHeights = false) {
    auto& b = books()[{lines, ownHeights}];
    if (!b) {
        b = std::make_unique<Book>();
        b->lines = lines;
        b->wb = b->app.Add();
        b->ws = b->wb->Sheets(1);
        fill(b->ws, lines);
        if (ownHeights) b->ws->RowsRange(3, lines + 2).setRowHeight(15);
        b->wb->setSaved(true);
    }
    return *b;
}

// The window of the book, shown at a fixed size with the two heading rows frozen.
sheetwindow::SheetWindow* window(Book& b) {
    if (!b.window) {
        b.window = std::make_unique<sheetwindow::SheetWindow>(b.wb, nullptr);
        b.window->resize(1280, 800);
        b.window->show();
        b.window->view()->setFrozen(2, 0);
        QApplication::processEvents();
    }
    return b.window.get();
}

// The sheet row shown at the top for a place: 0 top, 1 middle, 2 end.
int rowAt(const Book& b, int where) {
    switch (where) {
    case 1: return 3 + b.lines / 2;
    case 2: return std::max(3, b.lines + 2 - 30);
    default: return 3;
    }
}

void scrollTo(sheetwindow::SheetWindow* w, int row) {
    QAbstractItemView* v = w->view();
    v->scrollTo(v->model()->index(row - 1, 0), QAbstractItemView::PositionAtTop);
}

QPixmap repaint(sheetwindow::SheetWindow* w) {
    QApplication::processEvents();
    return w->view()->viewport()->grab();
}

// Until the window is on screen and painted; on a long sheet the rows out of sight are read
// afterwards, between events (the second figure: until they all are).
void openWindow(benchmark::State& st, bool ownHeights, bool untilAllRead) {
    Book& b = book(int(st.range(0)), ownHeights);
    for (auto _ : st) {
        auto w = std::make_unique<sheetwindow::SheetWindow>(b.wb, nullptr);
        w->resize(1280, 800);
        w->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->view()->viewport()->grab());
        while (untilAllRead && w->view()->layoutPending()) QApplication::processEvents();
    }
}

void BM_OpenWindow(benchmark::State& st) { openWindow(st, false, false); }
void BM_OpenWindowAllRowsRead(benchmark::State& st) { openWindow(st, false, true); }
void BM_OpenWindowOwnRowHeights(benchmark::State& st) { openWindow(st, true, false); }
void BM_OpenWindowOwnRowHeightsAllRead(benchmark::State& st) { openWindow(st, true, true); }

void BM_ScrollAndRepaint(benchmark::State& st) {
    Book& b = book(int(st.range(0)));
    sheetwindow::SheetWindow* w = window(b);
    const int row = rowAt(b, int(st.range(1)));
    bool flip = false;
    for (auto _ : st) {
        // alternate between two places a screen apart so every round really scrolls
        scrollTo(w, flip ? row - 40 : row);
        flip = !flip;
        benchmark::DoNotOptimize(repaint(w));
    }
}

void BM_Repaint(benchmark::State& st) {
    Book& b = book(int(st.range(0)));
    sheetwindow::SheetWindow* w = window(b);
    scrollTo(w, rowAt(b, int(st.range(1))));
    for (auto _ : st) benchmark::DoNotOptimize(repaint(w));
}

void BM_TypeIntoGridAndRepaint(benchmark::State& st) {
    Book& b = book(int(st.range(0)));
    sheetwindow::SheetWindow* w = window(b);
    const int row = rowAt(b, 2) + 10;
    scrollTo(w, rowAt(b, 2));
    sheetwindow::SheetTableModel* m = w->view()->sheetModel();
    int k = 0;
    for (auto _ : st) {
        m->typeInto(row, 6, QString::number(100 + (k++ % 50)));
        benchmark::DoNotOptimize(repaint(w));
    }
}

void BM_SheetApiEditAndRepaint(benchmark::State& st) {
    Book& b = book(int(st.range(0)));
    sheetwindow::SheetWindow* w = window(b);
    const int row = rowAt(b, 2) + 12;
    scrollTo(w, rowAt(b, 2));
    int k = 0;
    for (auto _ : st) {
        b.ws->Cells(row, 6).setValue(200.0 + (k++ % 50));
        w->syncFromWorkbook();
        benchmark::DoNotOptimize(repaint(w));
    }
}

void BM_Smoke(benchmark::State& st) {
    Book& b = book(500);
    sheetwindow::SheetWindow* w = window(b);
    for (auto _ : st) {
        scrollTo(w, rowAt(b, 2));
        w->view()->sheetModel()->typeInto(rowAt(b, 2) + 3, 6, QStringLiteral("1"));
        benchmark::DoNotOptimize(repaint(w));
    }
}

} // namespace

BENCHMARK(BM_OpenWindow)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindowAllRowsRead)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindowOwnRowHeights)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindowOwnRowHeightsAllRead)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollAndRepaint)->ArgsProduct({{2000, 200000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint)->ArgsProduct({{2000, 200000}, {0, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeIntoGridAndRepaint)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetApiEditAndRepaint)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoke)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    books().clear();
    return 0;
}
