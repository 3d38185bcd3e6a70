#pragma once
// Form9050: the diagnostics window for support. Loading shows the running processes in one
// message box; Command1 lists the installed programs down the window, into Text1 and onto
// the clipboard, for the user to paste into a message to support.

#include "platform/ui/form.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace serviceui {

class Form9050 : public ui::Form {
    Q_OBJECT
public:
    Form9050();
    QLabel* Label1;
    QPushButton* Command1;
    QPlainTextEdit* Text1;

    void Command1_Click();

    // The names drawn on the window surface by the last click.
    const QStringList& drawnLines() const { return drawn_; }

    // Where the lists are read (tests give a folder and a file of their own; empty: the system's).
    static void setSources(const QString& procRoot, const QString& statusFile);

protected:
    void Form_Load() override;
    void paintEvent(QPaintEvent* e) override;

private:
    QStringList drawn_;
};

} // namespace serviceui
