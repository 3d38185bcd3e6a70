#include "platform/ui/form9800.h"

#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>
#include <QLabel>
#include <algorithm>

Form9800::Form9800() : ui::Form(QStringLiteral("Form9800")) {
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), QString(), 360, 120, 6600, 300);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAutoFillBackground(true);
    QPalette p = Label2->palette();
    p.setColor(QPalette::Window, ui::vbColor(0xFF8080));
    Label2->setPalette(p);
    setBar(20);
    setTwipsSize(7305, 1050);
}

void Form9800::placeBar(double width, double top) {
    barWidth_ = width;
    barTop_ = top;
    ui::placeTwips(Label2, 360, top, width, 300);
}

void Form9800::setBar(double width, double top) {
    placeBar(width, top);
    // The window shows each step of a long command, which runs without a return to the loop.
    if (isVisible()) QCoreApplication::processEvents(stoppable_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void Form9800::setStoppable(bool on) {
    stoppable_ = on;
    setWindowModality(on ? Qt::ApplicationModal : Qt::NonModal);
}

void Form9800::drawBar(double width, double top) {
    placeBar(width, top);
    if (isVisible()) repaint();
}

void Form9800::Form_QueryUnload(int& cancel, int unloadMode) {
    if (!stoppable_ || unloadMode != ui::vbFormControlMenu) return;
    stopAsked_ = true;
    cancel = 1;
    Label1->setText(QStringLiteral("  正在停止..."));
}

ProgressSteps::ProgressSteps(const QString& caption, const QString& text) {
    Form9800& p = ui::form<Form9800>();
    p.setCaption(caption);
    p.Label1->setText(text);
    // above the panel, which stays on top of the sheet windows
    ui::SetTopmost(&p, -1);
    p.Show(ui::vbModeless);
    // the events taken in until the new window is on screen (a window system maps it a moment
    // later), so that it is drawn before the wait and not a dark frame
    QElapsedTimer clock;
    clock.start();
    while (p.windowHandle() && !p.windowHandle()->isExposed() && clock.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    // and a moment more: a window manager that frames it shows what was drawn only after that
    while (clock.elapsed() < 150) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(5);
    }
    p.setBar(20);
    p.repaint();
}

ProgressSteps::~ProgressSteps() {
    if (ui::isLoaded<Form9800>()) ui::form<Form9800>().Unload();
}

void ProgressSteps::step(const QString& text, double done) {
    Form9800& p = ui::form<Form9800>();
    p.Label1->setText(text);
    p.drawBar(20 + 5800 * std::clamp(done, 0.0, 1.0));
}
