#include "platform/ui/window_helpers.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QKeyEvent>
#include <QPointer>
#include <QHash>
#include <QWheelEvent>
#include <QWidget>

namespace ui {

namespace {
// Guards alive per window.
QHash<const QWidget*, int>& pauseCounts() {
    static QHash<const QWidget*, int> counts;
    return counts;
}
} // namespace

UpdatesPaused::UpdatesPaused(QWidget* window) : window_(window) {
    if (!window) return;
    if (pauseCounts()[window]++ == 0) window->setUpdatesEnabled(false);
}

UpdatesPaused::~UpdatesPaused() {
    if (!window_) return;
    auto& counts = pauseCounts();
    auto it = counts.find(window_.data());
    if (it == counts.end()) return;
    if (--it.value() == 0) {
        counts.erase(it);
        window_->setUpdatesEnabled(true);
    }
}

bool UpdatesPaused::paused(const QWidget* window) { return pauseCounts().value(window, 0) > 0; }

int SetTopmost(QWidget* window, int on) {
    if (!window) return 0;
    const bool top = (on == -1);
    const bool wasVisible = window->isVisible();
    const QRect geom = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, top);
    // Changing window flags hides a shown window; show it again where it was.
    if (wasVisible) {
        window->setGeometry(geom);
        window->show();
    }
    return top ? 1 : 0;
}

void keepOnScreen(QWidget* window) {
    if (!window || !window->isWindow()) return;
    QRect frame = window->frameGeometry();
    // Before the window manager framed it, allow for a title bar above the client area.
    if (frame == window->geometry() && !(window->windowFlags() & Qt::FramelessWindowHint)) frame.adjust(0, 0, 8, 32);
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) {
        qint64 best = -1;
        for (QScreen* s : QGuiApplication::screens()) {
            const QPoint d = s->availableGeometry().center() - frame.center();
            const qint64 dist = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
            if (best < 0 || dist < best) { best = dist; screen = s; }
        }
    }
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QPoint to = frame.topLeft();
    to.setX(std::max(area.left(), std::min(to.x(), area.right() + 1 - frame.width())));
    to.setY(std::max(area.top(), std::min(to.y(), area.bottom() + 1 - frame.height())));
    if (to != frame.topLeft()) window->move(to);
}

namespace {
// The one slot the hook keeps, like a single saved window procedure.
QPointer<QWidget> g_hookedForm;
GridWheelHook* g_hook = nullptr;

GridWheelHook* hook() {
    if (!g_hook) g_hook = new GridWheelHook();
    return g_hook;
}

void watch(QWidget* form, bool on) {
    QList<QObject*> targets{form};
    for (auto* area : form->findChildren<QAbstractScrollArea*>()) targets << area->viewport();
    for (QObject* t : targets) {
        if (on) t->installEventFilter(hook());
        else t->removeEventFilter(hook());
    }
}
} // namespace

void GridWheelHook::install(QWidget* formWindow) {
    if (!formWindow) return;
    if (g_hookedForm && g_hookedForm != formWindow) watch(g_hookedForm, false);
    g_hookedForm = formWindow;
    watch(formWindow, true);
}

void GridWheelHook::remove(QWidget* formWindow) {
    if (!formWindow) return;
    watch(formWindow, false);
    if (g_hookedForm == formWindow) g_hookedForm = nullptr;
}

bool GridWheelHook::installedOn(QWidget* formWindow) { return formWindow && g_hookedForm == formWindow; }

bool GridWheelHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() != Qt::NoModifier || wheel->buttons() != Qt::NoButton)
        return QObject::eventFilter(watched, event);
    const int delta = wheel->angleDelta().y();
    int key = 0;
    if (delta == -120) key = Qt::Key_PageDown;
    else if (delta == 120) key = Qt::Key_PageUp;
    if (!key) return QObject::eventFilter(watched, event);
    QWidget* target = QApplication::focusWidget();
    if (!target) return QObject::eventFilter(watched, event);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    // The grid must not scroll a second time by its own wheel handling.
    return true;
}

} // namespace ui
