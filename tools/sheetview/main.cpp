// sheetview FILE... : opens workbooks in the sheet window.
// sheetview --shot OUT.png FILE... : opens them, waits a moment and saves a picture of each
// window (OUT-1.png, OUT-2.png ...), then quits.
// sheetview --pdf OUT.pdf FILE : prints the active sheet of FILE to a PDF and quits.

#include "platform/sheetwindow/sheetprint.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheetwindow/workbookmanager.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QStringList args = qapp.arguments().mid(1);
    QString shot, pdf;
    if (args.size() >= 2 && args[0] == QLatin1String("--shot")) { shot = args[1]; args = args.mid(2); }
    else if (args.size() >= 2 && args[0] == QLatin1String("--pdf")) { pdf = args[1]; args = args.mid(2); }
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
        manager.openFile(f);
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
