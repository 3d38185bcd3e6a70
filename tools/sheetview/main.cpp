// sheetview FILE... : opens workbooks in the sheet window.
// sheetview --shot OUT.png FILE... : opens them, waits a moment and saves a picture of each
// window (the first as OUT.png, the next as OUT-2.png, OUT-3.png ...), then quits.
// sheetview --pdf OUT.pdf FILE : prints the active sheet of FILE to a PDF and quits.
// --sheet NAME shows (or prints) that sheet of each workbook; --end moves to the first empty
// row below its data, where the next line would be typed. Options go before or after the files.
// With --shot or --pdf no one is there to answer: every message goes to stderr (a question is
// answered Yes: a file another program holds opens read-only), and a file that is refused
// makes the exit status 1; without a display they draw off screen. --help (or -h) prints the
// usage; a window asked for where there is no display is refused with it (exit status 2).

#include "platform/sheetwindow/sheetprint.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheetwindow/translations.h"
#include "platform/sheetwindow/workbookmanager.h"
#include "tools/booktool/answerer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* const kUsage = "用法：sheetview [--sheet 工作表] [--end] 文件...\n"
                           "      sheetview --shot 输出.png [--sheet 工作表] [--end] 文件...\n"
                           "        每个窗口存一张图：第一张即 输出.png，其后为 输出-2.png、输出-3.png……\n"
                           "      sheetview --pdf 输出.pdf [--sheet 工作表] 文件\n"
                           "选项写在文件前后均可；--shot、--pdf 完成后自行退出，不需要显示器。\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

struct Options {
    QStringList files;
    QString shot, pdf, sheetName;
    bool toEnd = false;
};

// False, having said why, where an option is unknown or lacks its value.
bool parseOptions(const QStringList& all, Options& o) {
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString& opt = all[i];
        if (!opt.startsWith(QLatin1String("--"))) { o.files << opt; continue; }
        if (opt == QLatin1String("--end")) { o.toEnd = true; continue; }
        if (opt != QLatin1String("--shot") && opt != QLatin1String("--pdf") && opt != QLatin1String("--sheet")) {
            std::fprintf(stderr, "没有选项“%s”。\n", qPrintable(opt));
            return false;
        }
        if (++i == all.size()) {
            std::fprintf(stderr, "选项 %s 后面缺少值。\n", qPrintable(opt));
            return false;
        }
        (opt == QLatin1String("--shot") ? o.shot : opt == QLatin1String("--pdf") ? o.pdf : o.sheetName) = all[i];
    }
    return true;
}

// A run that only writes a file needs no screen: without one it draws off screen, where the
// fonts and the pictures are the same. False where a window is asked for and there is no
// screen to show it on.
bool drawOffScreenWithoutDisplay(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--shot") == 0 || std::strcmp(argv[i], "--pdf") == 0) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return true;
        }
    return false;
}

// The picture of the n-th window (from 1): the named file, then NAME-2.png, NAME-3.png ...
QString shotFile(const QString& shot, int n) {
    if (n == 1) return shot;
    const QFileInfo named(shot);
    const QString suffix = named.suffix().isEmpty() ? QString() : QLatin1Char('.') + named.suffix();
    return named.dir().filePath(named.completeBaseName() + QStringLiteral("-%1").arg(n) + suffix);
}

} // namespace

int main(int argc, char** argv) {
    // asked for the usage: no window and no screen
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // a mistyped option is answered before a screen is looked for
    {
        QStringList raw;
        for (int i = 1; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
        Options checked;
        if (!parseOptions(raw, checked)) return usage();
    }
    if (!drawOffScreenWithoutDisplay(argc, argv)) {
        std::fputs("没有显示器，不能打开窗口；不要窗口时用 --pdf 或 --shot 写成文件。\n", stderr);
        return usage();
    }
    QApplication qapp(argc, argv);
    sheetwindow::installQtTranslations(&qapp);
    // again without the options Qt took for itself
    Options o;
    if (!parseOptions(qapp.arguments().mid(1), o)) return usage();
    const QStringList& args = o.files;
    const QString &shot = o.shot, &pdf = o.pdf, &sheetName = o.sheetName;
    const bool toEnd = o.toEnd;
    // nobody to answer a message box when the tool quits by itself
    std::unique_ptr<booktool::ConsoleAnswerer> console;
    if (!shot.isEmpty() || !pdf.isEmpty()) console = std::make_unique<booktool::ConsoleAnswerer>(ui::vbYes);
    int status = 0;
    sheet::Application app;
    sheetwindow::WorkbookManager manager(&app);
    if (args.isEmpty()) app.Add();
    for (const QString& f : args) {
        if (!pdf.isEmpty()) {
            try {
                sheet::Workbook* wb = app.Open(f);
                const int pages = sheetwindow::printSheetToPdf(sheetName.isEmpty() ? wb->ActiveSheet() : wb->Sheets(sheetName), pdf);
                std::printf("%d pages\n", pages);
                return 0;
            } catch (const sheet::SheetError& e) {
                std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
                return 1;
            }
        }
        sheet::Workbook* wb = manager.openFile(f);
        if (!wb) {
            // the message above may name only a part of the file
            if (console) std::fprintf(stderr, "未打开“%s”。\n", qPrintable(f));
            status = 1;
            continue;
        }
        try {
            sheet::Worksheet* ws = sheetName.isEmpty() ? wb->ActiveSheet() : wb->Sheets(sheetName);
            ws->Activate();
            if (toEnd) {
                int last = 0;
                ws->cells.forEachRow([&](int r, const sheet::Row& row) {
                    for (const sheet::Cell& c : row.cells)
                        if (c.type != sheet::CellType::Empty) { last = r; break; }
                });
                const int row = last + 1;
                ws->Cells(row, 1).Select();
            }
        } catch (const sheet::SheetError& e) {
            std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
            return 1;
        }
    }
    // nothing opened: no window to show or picture to take
    if (!shot.isEmpty() && app.WorkbooksCount() == 0) return status;
    manager.sync();
    manager.start();
    if (!shot.isEmpty()) {
        QTimer::singleShot(1500, [&] {
            int n = 0;
            for (int i = 1; i <= app.WorkbooksCount(); ++i)
                if (auto* w = manager.windowFor(app.Workbooks(i))) {
                    const QString out = shotFile(shot, ++n);
                    // a name without a suffix names no format: PNG then
                    if (!w->grab().save(out, QFileInfo(out).suffix().isEmpty() ? "PNG" : nullptr)) {
                        std::fprintf(stderr, "无法写入图片“%s”。\n", qPrintable(out));
                        status = 1;
                    }
                }
            qapp.quit();
        });
    }
    const int code = qapp.exec();
    return status ? status : code;
}
