/*
 * Keeps one small window with a single label current while a command holds the event loop. The
 * static calls reach the shared instance through ui::form, and both showStep and writeStep end in
 * setStep, which writes the text. Dragging is done in twips: a press stores its point within the
 * window, and a move shifts the window by the distance from that point.
 */
#include "platform/ui/form6036.h"

#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/ui/vbevents.h"
#include "platform/ui/window_helpers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

Form6036::Form6036() : ui::Form(QStringLiteral("Form6036")) {
    setCaption(QStringLiteral("运行提示："));
    // a step shown beside the work must not take the keyboard from the sheet
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Label1"), 240, 360, 6180, 300);
    setTwipsSize(6660, 1020);
}

void Form6036::Form_Load() {
    ui::SetTopmost(this, -1);
    const double left = (ui::screenWidthTwips() - twipsWidth()) * 0.9;
    const double top = (ui::screenHeightTwips() - twipsHeight()) * 0.08;
    move(ui::twips(left), ui::twips(top));
}

void Form6036::setStep(const QString& text) {
    Label1->setText(text);
    // A hidden window only stores the text; no events are taken in for it.
    if (!isVisible()) return;
    // the command runs on without returning to the loop: paint now, leave input queued
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Label1->repaint();
}

QString Form6036::step() const { return Label1->text(); }

void Form6036::showStep(const QString& text) {
    auto& f = ui::form<Form6036>();
    // Shown before the text is written, because setStep paints only a visible window.
    if (!f.isVisible()) f.Show(ui::vbModeless);
    f.setStep(text);
}

void Form6036::writeStep(const QString& text) { ui::form<Form6036>().setStep(text); }

void Form6036::hideStep() {
    // Asked first, since ui::form would otherwise create the window just to hide it.
    if (ui::isLoaded<Form6036>()) ui::form<Form6036>().Hide();
}

void Form6036::Form_MouseDown(int button, int shift, double x, double y) {
    Q_UNUSED(button);
    Q_UNUSED(shift);
    downX_ = x;
    downY_ = y;
}

void Form6036::Form_MouseMove(int button, int shift, double x, double y) {
    Q_UNUSED(shift);
    // This compares the whole mask, so left and right held together (1 | 2 = 3) do not drag.
    if (button != 1) return;
    move(ui::twips(Left() + x - downX_), ui::twips(Top() + y - downY_));
}

void Form6036::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    Form_MouseDown(ui::vbButton(e->button()), ui::vbShift(e->modifiers()), ui::toTwips(p.x()), ui::toTwips(p.y()));
    e->accept();
}

void Form6036::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    Form_MouseMove(ui::vbButton(e->buttons()), ui::vbShift(e->modifiers()), ui::toTwips(p.x()), ui::toTwips(p.y()));
    e->accept();
}
