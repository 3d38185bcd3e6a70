#pragma once
// Form6036, the small "运行提示：" popup: one line telling which step a long command is in.
// It stays above every window, can be dragged with the left button, and has no logic of its
// own. A command shows it with its first step, writes each later step, and hides it on every
// way out; the window stays loaded and keeps its place (also where the user dragged it).

#include "platform/ui/form.h"

class QLabel;
class QMouseEvent;

class Form6036 : public ui::Form {
    Q_OBJECT
public:
    Form6036();
    QLabel* Label1;

    // Writes the step text; the label repaints at once, without letting input run.
    void setStep(const QString& text);
    QString step() const;

    // The program-wide popup: shown (modeless, not taking the keyboard) with its first text;
    // a later text (creating the window hidden when it is not loaded yet); hidden if loaded.
    static void showStep(const QString& text);
    static void writeStep(const QString& text);
    static void hideStep();

    // Button mask (vbLeftButton 1 ...), shift mask, position in twips within the window.
    void Form_MouseDown(int button, int shift, double x, double y);
    void Form_MouseMove(int button, int shift, double x, double y);

protected:
    void Form_Load() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    double downX_ = 0, downY_ = 0;
};
