#pragma once
// How a run talks to the user. Computing code shows nothing itself: its request carries a
// Talk, and the run's handler (a window's, the program's wiring, a tool) fills it, as a rule
// with the dialogs facade's message box (ui::facadeTalk(), platform/ui/core/dialogs.h), so a
// tool's console answerer and a test's scripted answerer answer it as before. The messages
// keep VB's MsgBox flags and titles: what the user sees does not change with the edge.

#include <QString>
#include <functional>

namespace ui {

// VB MsgBox flags (combine with |).
enum MsgFlags : int {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
    vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512,
    vbApplicationModal = 0, vbSystemModal = 4096,
};
// VB MsgBox results.
enum MsgResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

struct Talk {
    // A message box: its text, flags and title (empty: the program's); the button chosen.
    // Empty: nothing is shown and the answer is 0, which no question takes for a Yes.
    std::function<int(const QString& text, int flags, const QString& title)> show;
    // The caption of the step under way, for the progress window; empty: none is shown.
    std::function<void(const QString& caption)> progress;

    int message(const QString& text, int flags, const QString& title = QString()) const {
        return show ? show(text, flags, title) : 0;
    }
    void tell(const QString& text, int flags = vbOKOnly, const QString& title = QString()) const {
        message(text, flags, title);
    }
    // A question; true when the answer is Yes.
    bool ask(const QString& text, int flags = vbYesNo, const QString& title = QString()) const {
        return message(text, flags, title) == vbYes;
    }
    void step(const QString& caption) const {
        if (progress) progress(caption);
    }
};

} // namespace ui
