#pragma once
// Form9800, the progress window: a line of text and a bar. It has no code of its own; a long
// command shows it modeless, sets its caption, the text line and the bar's width, and
// unloads it when done.

#include "platform/ui/form.h"

class QLabel;

class Form9800 : public ui::Form {
    Q_OBJECT
public:
    Form9800();
    QLabel* Label1;   // the text line
    QLabel* Label2;   // the bar: its width grows as the work goes on

    // The bar's place in twips (width up to about 5820).
    void setBar(double width, double top = 460);
    // The same without taking the program's events in: the window repaints itself alone, for
    // a step whose other threads read what the events could reach.
    void drawBar(double width, double top = 460);
    double barWidth() const { return barWidth_; }
    double barTop() const { return barTop_; }

    // A command that can stop sets this before it shows the window: its close box and Alt+F4
    // then ask it to stop (heard where setBar takes the events in: the window is modal, so that
    // no other window takes input meanwhile, and the window system's close request, which
    // counts as input, comes through) rather than take the window away under it; the command
    // looks at stopAsked() and unloads the window when it has stopped.
    void setStoppable(bool on);
    bool stopAsked() const { return stopAsked_; }

protected:
    void Form_QueryUnload(int& cancel, int unloadMode) override;

private:
    void placeBar(double width, double top);
    double barWidth_ = 0, barTop_ = 460;
    bool stoppable_ = false, stopAsked_ = false;
};

// Form9800 over a few steps the program waits on without taking the events in (opening or
// saving a large workbook): shown and drawn at once (the events taken in once, input left),
// each later step's text and bar drawn as it starts, unloaded when this goes.
class ProgressSteps {
public:
    ProgressSteps(const QString& caption, const QString& text);
    ~ProgressSteps();
    ProgressSteps(const ProgressSteps&) = delete;
    ProgressSteps& operator=(const ProgressSteps&) = delete;
    // `done` of the whole, 0 … 1
    void step(const QString& text, double done);
};
