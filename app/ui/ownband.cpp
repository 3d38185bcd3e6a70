#include "app/ui/ownband.h"

#include <QWidget>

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

bool keptAboveOwnWindows(const QWidget* window) {
    return window && window->windowType() == Qt::Tool && !(window->windowFlags() & Qt::WindowStaysOnTopHint);
}

} // namespace ui
