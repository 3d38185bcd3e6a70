/*
 * Runs the program's own voucher print routines from the command line. Both commands parse their
 * arguments into a Request, open the workbook with the requested rows selected, then call a
 * vouchers routine that gets only the shared app state, so attaching and selecting must come
 * first. The preview command then exports the sheet it finds in the workbook, while the immediate
 * one receives its sheet through a print callback. Exit codes are 0 for success, 1 for a failed
 * run and 2 for bad usage.
 */
#include "tools/booktool/print.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheetwindow/pagination.h"
#include "platform/sheetwindow/sheetprint.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/voucherprint.h"
#include "workbook/vouchers/print.h"
#include "workbook/vouchers/ui/printrun.h"
#include "tools/cli/outputs.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <ctime>

namespace booktool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：\n"
                         "  booktool print-vouchers 账套文件 首行 末行 输出文件(.pdf|.xlsx|.xlsm) [--style 1-7]\n"
                         "  booktool print-now 账套文件 首行 末行 输出文件.pdf [--style 1-7]\n");
    return 2;
}

struct Request {
    QString file, out;
    int first = 0, last = 0;
    QString style;
};

// Accepts 5 arguments, or 7 with --style, counting the command name. Rows are 1-based and may be
// equal: 5 5 is one row, while 0 5 and 9 5 are refused. The style value is not checked here, and a
// false return can leave the request partly filled.
bool parse(const QStringList& args, Request* r) {
    if (args.size() != 5 && args.size() != 7) return false;
    bool ok1 = false, ok2 = false;
    r->file = args[1];
    r->first = args[2].toInt(&ok1);
    r->last = args[3].toInt(&ok2);
    r->out = args[4];
    if (!ok1 || !ok2 || r->first < 1 || r->last < r->first) return false;
    if (args.size() == 7) {
        if (args[5] != QLatin1String("--style")) return false;
        r->style = args[6];
    }
    return true;
}

// Opens the account set as the program attaches it, with rows first..last of 凭证表 selected.
sheet::Workbook* open(const Request& r) {
    sheet::Application& xl = app::spreadsheetApplication();
    sheetwindow::installPageBreakProvider(&xl);
    if (!QFileInfo::exists(r.file)) throw sheet::SheetError(QStringLiteral("找不到账套文件“%1”。").arg(r.file));
    sheet::Workbook* wb = xl.Open(r.file);
    app::attachWorkbook(wb);
    if (!r.style.isEmpty()) {
        bool isNumber = false;
        const double n = r.style.toDouble(&isNumber);
        layout::settings::setSetting(*wb, layout::settings::PaperStyle,
                                  isNumber ? sheet::CellValue::number(n) : sheet::CellValue::text(r.style));
    }
    sheet::Worksheet* vs = wb->Sheets(layout::kVoucherSheet);
    vs->Activate();
    // Rows 5 to 9 become the range {5, 1, 9, 1} in column 1, with {5, 1} as the active cell.
    vs->setSelection({r.first, 1, r.last, 1}, {r.first, 1});
    return wb;
}

// Being set is enough; even an empty value turns the timings on.
bool timing() { return qEnvironmentVariableIsSet("BOOKTOOL_TIMING"); }

// Processor time of this thread in milliseconds: steadier than the clock on a busy machine.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int printVouchersCommand(const QStringList& args) {
    Request r;
    if (!parse(args, &r)) return usage();
    const QString suffix = QFileInfo(r.out).suffix().toLower();
    // Checked before the workbook is opened, so a wrong output type costs no load. Lowercasing
    // lets OUT.PDF through.
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("xlsx") && suffix != QLatin1String("xlsm")) return usage();
    try {
        sheet::Workbook* wb = open(r);
        // Started after opening, so load time stays out of the figures.
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        if (!vouchers::runPrintPreview(app::state())) return 1;
        if (timing()) std::fprintf(stderr, "凭证打印：%lld ms（处理器 %.1f ms）\n", timer.elapsed(), threadCpuMs() - cpu);
        sheet::Worksheet* out = wb->findSheet(layout::kPrintSheet);
        if (!out) {
            std::fprintf(stderr, "没有生成工作表“凭证打印”。\n");
            return 1;
        }
        timer.restart();
        if (suffix == QLatin1String("pdf")) {
            const int pages = sheetwindow::printSheetToPdf(out, r.out);
            std::printf("%d 页\n", pages);
            if (timing()) std::fprintf(stderr, "PDF：%lld ms\n", timer.elapsed());
        } else {
            cli::saveAs(*wb, r.out);
        }
        // Reports the rows held in the app state after the run, not the ones typed on the command
        // line.
        const app::AppState& as = app::state();
        std::printf("凭证表第 %d 行至第 %d 行\n", as.link.g_selFirstRow, as.link.g_selLastRow);
        return 0;
    } catch (const sheet::SheetError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

int printNowCommand(const QStringList& args) {
    Request r;
    if (!parse(args, &r) || QFileInfo(r.out).suffix().toLower() != QLatin1String("pdf")) return usage();
    try {
        sheet::Workbook* wb = open(r);
        int printed = 0;
        wb->Parent()->printProvider = [&](sheet::Worksheet* ws, int copies) {
            const int pages = sheetwindow::printSheetToPdf(ws, r.out);
            std::printf("打印“%s”%d 份，%d 页\n", qPrintable(ws->Name()), copies, pages);
            ++printed;
        };
        const bool ran = vouchers::runPrintNow(app::state());
        wb->Parent()->printProvider = nullptr;
        // Success needs exactly one callback: none means no PDF was written, and a second would
        // have targeted the same output path.
        return ran && printed == 1 ? 0 : 1;
    } catch (const sheet::SheetError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

} // namespace booktool
