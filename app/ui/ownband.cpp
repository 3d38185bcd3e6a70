#include "app/ui/ownband.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

bool programInFront() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

// In or out of the band without hiding the window: QWidget::setWindowFlags would unmap and
// map it again, and the window manager would hand the keyboard around on the way.
void setInBand(QWidget* window, bool on) {
    Qt::WindowFlags f = window->windowFlags();
    if (f.testFlag(Qt::WindowStaysOnTopHint) == on) return;
    f.setFlag(Qt::WindowStaysOnTopHint, on);
    window->overrideWindowFlags(f);
    if (QWindow* handle = window->windowHandle()) handle->setFlags(f);
}

} // namespace

void keepAboveOwnWindows(QWidget* window, bool on) {
    if (!window || keptAboveOwnWindows(window) == on) return;
    const bool wasVisible = window->isVisible();
    const QRect geom = window->geometry();
    Qt::WindowFlags f = window->windowFlags() & ~Qt::WindowType_Mask & ~Qt::WindowStaysOnTopHint;
    f |= on ? Qt::Tool : Qt::Window;
    if (on && programInFront()) f |= Qt::WindowStaysOnTopHint;
    window->setWindowFlags(f);
    // changing the flags hides a shown window; show it again where it was
    if (wasVisible) {
        window->setGeometry(geom);
        window->show();
    }
}

namespace {

bool isSheetWindow(const QWidget* w) { return w && w->isWindow() && w->inherits("sheetwindow::SheetWindow"); }

// Follows the program in front for its window, and raises the window after the window manager
// raised a sheet window: a click into one or its activation.
class SheetWindowWatch : public QObject {
public:
    explicit SheetWindowWatch(QWidget* window) : QObject(window), window_(window) {
        // Between two of the program's windows the keyboard is for a moment nowhere: the band
        // is left only when another program keeps it.
        leave_.setSingleShot(true);
        leave_.setInterval(400);
        connect(&leave_, &QTimer::timeout, this, [this] { followProgram(); });
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s == Qt::ApplicationActive) {
                leave_.stop();
                followProgram();
            } else {
                leave_.start();
            }
        });
    }

    void bringUp() {
        if (!window_ || !keptAboveOwnWindows(window_) || !window_->isVisible()) return;
        if (window_->windowState() & Qt::WindowMinimized) return;
        // not owned by the sheet window: minimising an owned window takes its owner along
        window_->raise();
        keepModalOnTop();
    }

    // A box waiting for its answer shares the band: whatever raised this window, the box
    // stays above it, else the program would look frozen.
    static void keepModalOnTop() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) modal->raise();
    }

    void followProgram() {
        if (window_ && keptAboveOwnWindows(window_)) setInBand(window_, programInFront());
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
    QTimer leave_;
};

} // namespace

void followSheetWindows(QWidget* window) {
    auto* watch = new SheetWindowWatch(window);
    qApp->installEventFilter(watch);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watch, [watch, window](QWindow* focus) {
        if (!focus) return;
        // clicked while a box waits: the window manager raised it over the box
        if (window->windowHandle() == focus) return SheetWindowWatch::keepModalOnTop();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == focus && isSheetWindow(w)) return watch->bringUp();
    });
    watch->followProgram();
}

bool keptAboveOwnWindows(const QWidget* window) { return window && window->windowType() == Qt::Tool; }

} // namespace ui
