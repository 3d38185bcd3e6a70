#pragma once
// Every message box, input box and file dialog of the system goes through here, so that
// tests can answer them without a real modal window. Handlers, tools and the facade's own
// users ask here; computing code takes a ui::Talk (talk.h) in its request instead. The real
// dialogs (platform/ui/dialogs.h) register themselves as the default answerer; without them a
// dialog is logged and taken as closed without a choice.

#include "platform/ui/core/talk.h"

#include <QString>
#include <QtGlobal>
#include <QStringList>
#include <functional>
#include <deque>
#include <vector>

namespace ui {

// One shown dialog, as recorded for tests.
struct ShownDialog {
    enum Kind { Message, Input, OpenFile, SaveFile, Folder, Print } kind = Message;
    QString text;        // prompt or message
    QString title;
    int flags = 0;
    QString answer;      // what the answerer returned (result number as text for messages)
    QString start;       // a file or folder dialog's folder or suggested path, as it opened
};

// What the print dialog returns: the page range (0 for all pages), copies and orientation.
struct PrintChoice {
    int fromPage = 0, toPage = 0;
    int copies = 1;
    bool landscape = false;
};

// The answerer behind the facade. The real one shows Qt dialogs; tests install a scripted one.
class Answerer {
public:
    virtual ~Answerer() = default;
    virtual int message(const QString& text, int flags, const QString& title) = 0;
    // Returns false when cancelled (VB then sees an empty string).
    virtual bool input(const QString& prompt, const QString& title, const QString& defaultText, QString* out) = 0;
    virtual QString openFile(const QString& title, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& path, const QString& filter) = 0;
    virtual QString folder(const QString& title, const QString& dir) = 0;
    // The print dialog; false when cancelled. Answerers without one cancel.
    virtual bool print(const QString& title, PrintChoice* choice) {
        Q_UNUSED(title);
        Q_UNUSED(choice);
        return false;
    }
};

// The program's default title for message boxes.
QString programTitle();
void setProgramTitle(const QString& title);

// VB MsgBox: returns vbOK, vbYes, vbNo ...; an empty title means the program's title.
int MsgBox(const QString& text, int flags = vbOKOnly, const QString& title = QString());
// VB InputBox: the typed text, or an empty string when cancelled.
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());
// InputBox that tells a cancel apart from an empty answer.
bool InputBoxEx(const QString& prompt, const QString& title, const QString& defaultText, QString* out);
// The file and folder dialogs. A caller that names no folder (an empty or a relative dir or
// path) opens in the folder of the last file or folder chosen in one of them, else in the
// program folder: never where the program happened to be started.
QString GetOpenFileName(const QString& title, const QString& dir, const QString& filter);
QString GetSaveFileName(const QString& title, const QString& path, const QString& filter);
QString BrowseForFolder(const QString& title, const QString& dir);
// The print dialog (pages, copies, orientation); false when cancelled.
bool ShowPrinter(PrintChoice* choice, const QString& title = QString());

// The message box of the facade as a run's Talk (no progress): what handlers, tools and tests
// pass to computing code, so that the installed answerer answers it.
Talk facadeTalk();

// Installs an answerer (not owned); nullptr restores the default one.
void setAnswerer(Answerer* answerer);
// The answerer used when none is installed: the real dialogs register themselves here.
void setDefaultAnswerer(Answerer* answerer);

// A scripted answerer for tests: queued answers are taken in order; when the queue is empty
// a message gets its first button (OK/Yes/Abort/Retry), an input is cancelled and file
// dialogs return an empty path. Everything shown is recorded.
// The answer of a message box's first button for its flags (Yes, Abort, Retry or OK): how a
// scripted answer is given when none was queued.
int firstButton(int flags);

class ScriptedAnswerer : public Answerer {
public:
    ScriptedAnswerer();                   // installs itself
    ~ScriptedAnswerer() override;         // uninstalls itself
    void pushMessage(int result) { messages_.push_back(result); }
    void pushInput(const QString& text) { inputs_.push_back({true, text}); }
    void pushInputCancel() { inputs_.push_back({false, QString()}); }
    void pushFile(const QString& path) { files_.push_back(path); }
    // The next print dialog's answer; without one it is cancelled.
    void pushPrint(const PrintChoice& choice) { prints_.push_back(choice); }

    const std::vector<ShownDialog>& shown() const { return shown_; }
    QStringList messages() const;        // texts of the message boxes shown, in order
    QString lastMessage() const;
    void clear() { shown_.clear(); }

    int message(const QString& text, int flags, const QString& title) override;
    bool input(const QString& prompt, const QString& title, const QString& defaultText, QString* out) override;
    QString openFile(const QString& title, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& title, const QString& path, const QString& filter) override;
    QString folder(const QString& title, const QString& dir) override;
    bool print(const QString& title, PrintChoice* choice) override;

private:
    std::deque<PrintChoice> prints_;
    std::deque<int> messages_;
    std::deque<std::pair<bool, QString>> inputs_;
    std::deque<QString> files_;
    std::vector<ShownDialog> shown_;
    Answerer* previous_ = nullptr;
};

} // namespace ui
