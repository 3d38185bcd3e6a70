#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "app/ui/form9000.h"
#include "main/wiring.h"
#include "platform/sheetwindow/translations.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"
#include "templates/firstrun.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The windows rely on always-on-top and absolute placement, which Wayland does not give
    // to clients: run through X11 (XWayland) unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zhangtao"));
    sheetwindow::installQtTranslations(&application);   // Qt's own dialogs in Chinese
    app::wireProgram();
    // Windows hide and show one another; the program ends when the main window or the start
    // window says so, not when the last window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    // A newcomer's empty program folder gets the sample account set, so the start window
    // has something to open.
    tpl::installSampleOnFirstRun(sys::programFolder());
    // what saves, commands and open account sets of an earlier run, killed half way, left
    // beside the account sets
    app::removeLeftovers(sys::programFolder());
    Form9000::Form_Initialize();
    return application.exec();
}
