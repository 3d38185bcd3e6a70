// sheetview FILE... : opens workbooks in the sheet window.
// sheetview --shot OUT.png FILE... : opens them, waits a moment and saves a picture of each
// window (OUT-1.png, OUT-2.png ...), then quits.
// sheetview --pdf OUT.pdf FILE : prints the active sheet of FILE to a PDF and quits.
// Before the files: --sheet NAME shows that sheet of each workbook; --end moves to the first
// empty row below its data, where the next line would be typed.

#include "platform/sheetwindow/sheetprint.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheetwindow/translations.h"
#include "platform/sheetwindow/workbookmanager.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    sheetwindow::installQtTranslations(&qapp);
    QStringList args = qapp.arguments().mid(1);
    QString shot, pdf, sheetName;
    bool toEnd = false;
    while (!args.isEmpty() && args[0].startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--end")) { toEnd = true; continue; }
        if (args.isEmpty()) { std::fprintf(stderr, "%s needs a value\n", opt.toLocal8Bit().constData()); return 2; }
        const QString value = args.takeFirst();
        if (opt == QLatin1String("--shot")) shot = value;
        else if (opt == QLatin1String("--pdf")) pdf = value;
        else if (opt == QLatin1String("--sheet")) sheetName = value;
        else { std::fprintf(stderr, "unknown option %s\n", opt.toLocal8Bit().constData()); return 2; }
    }
    sheet::Application app;
    sheetwindow::WorkbookManager manager(&app);
    if (args.isEmpty()) app.Add();
    for (const QString& f : args) {
        if (!pdf.isEmpty()) {
            try {
                sheet::Workbook* wb = app.Open(f);
                const int pages = sheetwindow::printSheetToPdf(wb->ActiveSheet(), pdf);
                std::printf("%d pages\n", pages);
                return 0;
            } catch (const sheet::SheetError& e) {
                std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
                return 1;
            }
        }
        sheet::Workbook* wb = manager.openFile(f);
        if (!wb) continue;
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
    manager.sync();
    manager.start();
    if (!shot.isEmpty()) {
        QTimer::singleShot(1500, [&] {
            int n = 0;
            for (int i = 1; i <= app.WorkbooksCount(); ++i)
                if (auto* w = manager.windowFor(app.Workbooks(i))) {
                    const QString out = QFileInfo(shot).path() + '/' + QFileInfo(shot).completeBaseName()
                                        + QStringLiteral("-%1.png").arg(++n);
                    w->grab().save(out);
                }
            qapp.quit();
        });
    }
    return qapp.exec();
}
