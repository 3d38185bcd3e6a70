#include "app/ui/ownband.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace ui {

void keepAboveOwnWindows(QWidget* window, bool on) {
    if (!window || keptAboveOwnWindows(window) == on) return;
    const bool wasVisible = window->isVisible();
    const QRect geom = window->geometry();
    // on X11 a tool window without a parent is transient for the program's whole group of
    // windows: above them all, below every other program's
    Qt::WindowFlags f = window->windowFlags() & ~Qt::WindowType_Mask & ~Qt::WindowStaysOnTopHint;
    window->setWindowFlags(f | (on ? Qt::Tool : Qt::Window));
    // changing the flags hides a shown window; show it again where it was
    if (wasVisible) {
        window->setGeometry(geom);
        window->show();
    }
}

void followSheetWindows(QWidget* window) {
    QPointer<QWidget> guarded(window);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, window, [guarded](QWindow* focus) {
        if (!guarded || !focus || !keptAboveOwnWindows(guarded)) return;
        QWidget* owner = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == focus && w->inherits("sheetwindow::SheetWindow")) owner = w;
        QWindow* own = guarded->windowHandle();
        if (!owner || !own || own->transientParent() == focus) return;
        own->setTransientParent(focus);
        // the window manager reads the owner when the window is mapped
        if (guarded->isVisible()) {
            const QRect geom = guarded->geometry();
            const bool quiet = guarded->testAttribute(Qt::WA_ShowWithoutActivating);
            guarded->setAttribute(Qt::WA_ShowWithoutActivating, true);
            guarded->hide();
            guarded->setGeometry(geom);
            guarded->show();
            guarded->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
        }
    });
}

bool keptAboveOwnWindows(const QWidget* window) {
    return window && window->windowType() == Qt::Tool && !(window->windowFlags() & Qt::WindowStaysOnTopHint);
}

} // namespace ui
