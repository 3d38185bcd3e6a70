#include "app/ui/ownband.h"

#include <QApplication>
#include <QEvent>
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

namespace {

bool isSheetWindow(const QWidget* w) { return w && w->isWindow() && w->inherits("sheetwindow::SheetWindow"); }

// Raises its window after the window manager raised a sheet window: a click into one (the
// window manager raises it whether or not it had the keyboard) or its activation.
class SheetWindowWatch : public QObject {
public:
    explicit SheetWindowWatch(QWidget* window) : QObject(window), window_(window) {}

    void bringUp() {
        if (!window_ || !keptAboveOwnWindows(window_) || !window_->isVisible()) return;
        if (window_->windowState() & Qt::WindowMinimized) return;
        // not owned by the sheet window: minimising an owned window takes its owner along
        window_->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType()
            && isSheetWindow(static_cast<QWidget*>(watched)->window()))
            bringUp();
        return false;
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

void followSheetWindows(QWidget* window) {
    auto* watch = new SheetWindowWatch(window);
    qApp->installEventFilter(watch);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watch, [watch](QWindow* focus) {
        if (!focus) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == focus && isSheetWindow(w)) return watch->bringUp();
    });
}

bool keptAboveOwnWindows(const QWidget* window) {
    return window && window->windowType() == Qt::Tool && !(window->windowFlags() & Qt::WindowStaysOnTopHint);
}

} // namespace ui
