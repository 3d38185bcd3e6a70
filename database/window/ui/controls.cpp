/*
 * Gives plain Qt widgets the pointer callbacks, colour values and twip placement that the main
 * window and its pages work with. The label and the panel accept the mouse events they handle, so
 * these do not go on to the parent widget. A colour is held twice: the raw value in a dynamic
 * property, and the converted one in the palette that paints.
 */
#include "database/window/ui/controls.h"

#include "platform/ui/twips.h"

#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QVariant>

namespace dbwindowui {

namespace {
const char* const kBack = "vbBackColor";
const char* const kFore = "vbForeColor";
} // namespace

// Without mouse tracking, Qt sends move events only while a button is held.
EventLabel::EventLabel(QWidget* parent) : QLabel(parent) { setMouseTracking(true); }

void EventLabel::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (onMouseMove) onMouseMove();
}

void EventLabel::mousePressEvent(QMouseEvent* e) {
    e->accept();
    // Another button pressed while the left one is down clears the flag, so the left release that
    // follows is no click.
    pressed_ = e->button() == Qt::LeftButton;
}

void EventLabel::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click && onClick) onClick();
}

EventPanel::EventPanel(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void EventPanel::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (onMouseMove) onMouseMove();
}

void setBackColor(QWidget* w, qint64 vbColour) {
    w->setProperty(kBack, vbColour);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ui::vbColor(vbColour));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setForeColor(QWidget* w, qint64 vbColour) {
    w->setProperty(kFore, vbColour);
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, ui::vbColor(vbColour));
    w->setPalette(p);
}

// Reads 0 for a widget whose colour was never set through these functions.
qint64 backColor(const QWidget* w) { return w->property(kBack).toLongLong(); }
qint64 foreColor(const QWidget* w) { return w->property(kFore).toLongLong(); }

void setTransparent(QLabel* label) { label->setAutoFillBackground(false); }

void passFocusOn(QWidget* frame, QWidget* box) {
    // The box is the timer's context, so the call is dropped if the box is destroyed first; the
    // frame has its own guard.
    QTimer::singleShot(0, box, [frame = QPointer<QWidget>(frame), box] {
        if (frame && frame->hasFocus()) box->setFocus();
    });
}

double leftOf(const QWidget* w) { return ui::toTwips(w->x()); }
double topOf(const QWidget* w) { return ui::toTwips(w->y()); }
double widthOf(const QWidget* w) { return ui::toTwips(w->width()); }
double heightOf(const QWidget* w) { return ui::toTwips(w->height()); }
// Widgets sit on whole pixels, so a twip value read back may differ slightly from the one set.
void setLeft(QWidget* w, double twips) { w->move(ui::twips(twips), w->y()); }
void setTop(QWidget* w, double twips) { w->move(w->x(), ui::twips(twips)); }
void setWidth(QWidget* w, double twips) { w->resize(ui::twips(twips), w->height()); }

} // namespace dbwindowui
