#include "platform/ui/controls.h"

#include "platform/ui/twips.h"

#include <QMouseEvent>

namespace ui {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void LinkLabel::mouseMoveEvent(QMouseEvent* e) {
    QLabel::mouseMoveEvent(e);
    if (onEnter && isEnabled()) onEnter();
    e->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click();
}

void LinkLabel::enterEvent(QEnterEvent* e) {
    QLabel::enterEvent(e);
    // A disabled link does not light up: it would look live.
    if (onEnter && isEnabled()) onEnter();
}

void LinkLabel::leaveEvent(QEvent* e) {
    QLabel::leaveEvent(e);
    if (onLeave) onLeave();
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption, double left, double top, double width,
                  double height) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    placeTwips(l, left, top, width, height);
    return l;
}

LinkLabel* makeLink(QWidget* parent, const QString& name, const QString& caption, double left, double top, double width,
                    double height) {
    auto* l = new LinkLabel(caption, parent);
    l->setObjectName(name);
    placeTwips(l, left, top, width, height);
    return l;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, double left, double top,
                        double width, double height) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    placeTwips(b, left, top, width, height);
    return b;
}

void setForeColor(QWidget* w, qint64 vbColor) {
    QPalette p = w->palette();
    // The disabled group keeps the style's grey, so a disabled link looks disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::WindowText, ui::vbColor(vbColor));
        p.setColor(g, QPalette::ButtonText, ui::vbColor(vbColor));
    }
    w->setPalette(p);
}

void setBackColor(QWidget* w, qint64 vbColor) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ui::vbColor(vbColor));
    p.setColor(QPalette::Button, ui::vbColor(vbColor));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

int backStyle(const QWidget* w) { return w->autoFillBackground() ? 1 : 0; }

void setBackStyle(QWidget* w, int style) { w->setAutoFillBackground(style != 0); }

qint64 backColor(const QWidget* w) { return toVbColor(w->palette().color(QPalette::Window)); }

void setBackColorOnly(QWidget* w, qint64 vbColor) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ui::vbColor(vbColor));
    p.setColor(QPalette::Button, ui::vbColor(vbColor));
    w->setPalette(p);
}

qint64 foreColor(const QWidget* w) { return toVbColor(w->palette().color(QPalette::Active, QPalette::WindowText)); }

bool isBold(const QWidget* w) { return w->font().bold(); }

void setBold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

} // namespace ui
