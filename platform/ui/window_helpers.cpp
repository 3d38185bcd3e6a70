/*
 * Helpers that act on a window from outside: pausing its repaints, keeping it on top, placing it
 * on a screen, and turning wheel notches into page keys. placeCentred ends in keepOnScreen, which
 * picks a screen and leaves the arithmetic to placeWithin. The pause counts and the one hooked
 * form are shared by the whole program, and as with other widget work the calls belong on the GUI
 * thread.
 */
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
    // Only the first guard switches updates off. With two nested guards the count goes 1, 2, 1, 0,
    // and updates return at 0.
    if (pauseCounts()[window]++ == 0) window->setUpdatesEnabled(false);
}

UpdatesPaused::~UpdatesPaused() {
    if (!window_) return;
    auto& counts = pauseCounts();
    auto it = counts.find(window_.data());
    if (it == counts.end()) return;
    if (--it.value() == 0) {
        // The entry goes before updates return, so paused() already answers false to code that
        // runs because of it.
        counts.erase(it);
        window_->setUpdatesEnabled(true);
    }
}

bool UpdatesPaused::paused(const QWidget* window) { return pauseCounts().value(window, 0) > 0; }

int SetTopmost(QWidget* window, int on) {
    if (!window) return 0;
    // Only -1 sets the flag; another value, 1 included, clears it.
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

QRect placeWithin(const QRect& frame, const QRect& area, bool resizable) {
    QRect r = frame;
    // The size is settled first because the limits below depend on it.
    if (resizable) r.setSize(r.size().boundedTo(area.size()));
    // QRect's right() is left + width - 1, hence the + 1. In an area from 0 to 1919, a frame 300
    // wide at 1800 moves to 1920 - 300 = 1620. The outer max wins when the frame is wider than the
    // area, so the left edge stays visible.
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    return r;
}

namespace {

// The frame of a window; before the window manager framed it, with room for a title bar.
QRect frameOf(const QWidget* window) {
    QRect frame = window->frameGeometry();
    // Equal rectangles mean no frame has been added yet. The allowance goes to the right and
    // bottom, so 400 x 300 counts as 408 x 332 and the top-left corner stays.
    if (frame == window->geometry() && !(window->windowFlags() & Qt::FramelessWindowHint)) frame.adjust(0, 0, 8, 32);
    return frame;
}

QScreen* screenFor(const QRect& frame) {
    // A centre that lies on no screen falls through to the screen whose centre is nearest, by
    // squared distance; the result is null only when there are no screens.
    if (QScreen* s = QGuiApplication::screenAt(frame.center())) return s;
    QScreen* screen = nullptr;
    qint64 best = -1;
    for (QScreen* s : QGuiApplication::screens()) {
        const QPoint d = s->availableGeometry().center() - frame.center();
        const qint64 dist = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (best < 0 || dist < best) { best = dist; screen = s; }
    }
    return screen;
}

} // namespace

void keepOnScreen(QWidget* window) {
    if (!window || !window->isWindow()) return;
    const QRect frame = frameOf(window);
    QScreen* screen = screenFor(frame);
    if (!screen) return;
    // A range in either direction counts as resizable; a window of fixed size is only moved.
    const bool resizable = window->minimumWidth() < window->maximumWidth() || window->minimumHeight() < window->maximumHeight();
    const QRect to = placeWithin(frame, screen->availableGeometry(), resizable);
    // resize() takes the size without the frame, so the excess is subtracted: a frame of 800 that
    // may be 700 high takes 100 off the window's height.
    if (to.size() != frame.size()) window->resize(window->size() - (frame.size() - to.size()));
    if (to.topLeft() != frame.topLeft()) window->move(to.topLeft());
}

void placeCentred(QWidget* window, QWidget* near) {
    if (!window || !window->isWindow()) return;
    QScreen* screen = near ? near->screen() : QGuiApplication::primaryScreen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QRect frame = frameOf(window);
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
    // Centring a frame larger than the area puts its corner outside; this brings it back and
    // shrinks it if it can be resized.
    keepOnScreen(window);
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
    // Wheel events over a scroll area reach its viewport, not the form. The list is taken at this
    // moment, so an area added later is covered only after another install.
    for (auto* area : form->findChildren<QAbstractScrollArea*>()) targets << area->viewport();
    for (QObject* t : targets) {
        if (on) t->installEventFilter(hook());
        else t->removeEventFilter(hook());
    }
}
} // namespace

void GridWheelHook::install(QWidget* formWindow) {
    if (!formWindow) return;
    // There is one slot, so hooking a second form releases the first.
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
    // A wheel turn with a modifier or a button held, such as Ctrl+wheel, keeps its usual meaning.
    if (wheel->modifiers() != Qt::NoModifier || wheel->buttons() != Qt::NoButton)
        return QObject::eventFilter(watched, event);
    const int delta = wheel->angleDelta().y();
    int key = 0;
    // Only a single full notch matches. Finer touchpad steps and several notches in one event
    // (such as 240) go on as ordinary scrolling.
    if (delta == -120) key = Qt::Key_PageDown;
    else if (delta == 120) key = Qt::Key_PageUp;
    if (!key) return QObject::eventFilter(watched, event);
    // The keys go to the widget with the focus, which need not be the one under the pointer; with
    // no focus the wheel event passes on.
    QWidget* target = QApplication::focusWidget();
    if (!target) return QObject::eventFilter(watched, event);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    // sendEvent delivers before it returns, so the events can live on the stack.
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    // The grid must not scroll a second time by its own wheel handling.
    return true;
}

} // namespace ui
