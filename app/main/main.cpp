#include "app/appstate.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    // The windows rely on always-on-top and absolute placement, which Wayland does not give
    // to clients: run through X11 (XWayland) unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zhangtao"));
    QApplication::setApplicationDisplayName(ui::programTitle());

    app::state().params.g_workDrive = sys::workDrive();

    QWidget window;
    window.setWindowTitle(ui::programTitle());
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("账套文件夹：%1").arg(sys::programFolder()), &window);
    layout->addWidget(label);
    window.resize(480, 160);
    window.show();
    return application.exec();
}
