#include "platform/ui/form9800.h"

#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

#include <QCoreApplication>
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
    if (isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
    p.Show(ui::vbModeless);
    // taking the events in once gets the new window mapped and drawn before the wait
    p.setBar(20);
}

ProgressSteps::~ProgressSteps() {
    if (ui::isLoaded<Form9800>()) ui::form<Form9800>().Unload();
}

void ProgressSteps::step(const QString& text, double done) {
    Form9800& p = ui::form<Form9800>();
    p.Label1->setText(text);
    p.drawBar(20 + 5800 * std::clamp(done, 0.0, 1.0));
}
