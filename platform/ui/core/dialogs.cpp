/*
 * Routes the program's dialogs to one replaceable Answerer. The free functions fill in a title or
 * starting folder, ask current() and hand back the answer. An answerer set by setAnswerer or a
 * live ScriptedAnswerer comes first, then the default one, then a LogAnswerer. File and folder
 * choices pass through remembered(), and the next startAt() begins from the folder it kept. A
 * ScriptedAnswerer replies from queues and records each dialog it was asked to show.
 */
#include "platform/ui/core/dialogs.h"

#include "platform/sys/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace ui {
namespace {

QString g_title = QStringLiteral("账套管理");
Answerer* g_answerer = nullptr;
Answerer* g_defaultAnswerer = nullptr;

// Without the widget dialogs (a tool or test built on computing code only) nobody can answer:
// the text goes to the log and the dialog is taken as closed without a choice.
class LogAnswerer : public Answerer {
public:
    int message(const QString& text, int flags, const QString& title) override {
        qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(text));
        // The low three bits hold the button set, so flags of 36 count as 4 and higher bits do not
        // matter here. The answer is the one that declines: Cancel where offered, else No or
        // Abort.
        switch (flags & 0x7) {
        case vbOKCancel:
        case vbYesNoCancel:
        case vbRetryCancel: return vbCancel;
        case vbYesNo: return vbNo;
        case vbAbortRetryIgnore: return vbAbort;
        default: return vbOK;
        }
    }
    bool input(const QString& prompt, const QString& title, const QString&, QString*) override {
        qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(prompt));
        return false;
    }
    QString openFile(const QString&, const QString&, const QString&) override { return QString(); }
    QString saveFile(const QString&, const QString&, const QString&) override { return QString(); }
    QString folder(const QString&, const QString&) override { return QString(); }
};

// Looked up anew for each dialog, so a change of answerer takes effect with the next one.
Answerer& current() {
    static LogAnswerer log;
    if (g_answerer) return *g_answerer;
    return g_defaultAnswerer ? *g_defaultAnswerer : log;
}

QString titleOr(const QString& title) { return title.isEmpty() ? g_title : title; }

QString g_chosenFolder;   // where the user last chose a file or folder

// A dir or path as the dialog opens it: one the caller gives stays, anything else lies in
// the folder last chosen, while it is there, else in the program folder.
QString startAt(const QString& given) {
    if (!given.isEmpty() && !QDir::isRelativePath(given)) return given;
    // With /data/a chosen last, "b.xls" becomes /data/a/b.xls. Once that folder is gone, the
    // program folder takes its place.
    const QString base = !g_chosenFolder.isEmpty() && QFileInfo(g_chosenFolder).isDir() ? g_chosenFolder : sys::programFolder();
    return given.isEmpty() ? base : QDir(base).filePath(given);
}

QString remembered(const QString& chosen, bool isFolder) {
    // An empty answer leaves the remembered folder as it was. A chosen folder is kept itself,
    // since absolutePath() would give the one above it.
    if (!chosen.isEmpty()) g_chosenFolder = isFolder ? QDir::cleanPath(chosen) : QFileInfo(chosen).absolutePath();
    return chosen;
}

} // namespace

QString programTitle() { return g_title; }
void setProgramTitle(const QString& title) { g_title = title; }

void setDefaultAnswerer(Answerer* answerer) { g_defaultAnswerer = answerer; }

int MsgBox(const QString& text, int flags, const QString& title) {
    return current().message(text, flags, titleOr(title));
}

Talk facadeTalk() {
    Talk talk;
    // Goes through MsgBox, so a Talk made early still reaches whichever answerer is set when it
    // shows something.
    talk.show = [](const QString& text, int flags, const QString& title) { return MsgBox(text, flags, title); };
    return talk;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    QString out;
    // Cancelling and confirming an empty text look the same to the caller here; InputBoxEx tells
    // them apart.
    if (!InputBoxEx(prompt, title, defaultText, &out)) return QString();
    return out;
}

bool InputBoxEx(const QString& prompt, const QString& title, const QString& defaultText, QString* out) {
    return current().input(prompt, titleOr(title), defaultText, out);
}

QString GetOpenFileName(const QString& title, const QString& dir, const QString& filter) {
    return remembered(current().openFile(title, startAt(dir), filter), false);
}
QString GetSaveFileName(const QString& title, const QString& path, const QString& filter) {
    return remembered(current().saveFile(title, startAt(path), filter), false);
}
QString BrowseForFolder(const QString& title, const QString& dir) { return remembered(current().folder(title, startAt(dir)), true); }
bool ShowPrinter(PrintChoice* choice, const QString& title) { return current().print(titleOr(title), choice); }

// The pointer is stored, not owned: it must stay valid until replaced. Null brings back the
// default answerer.
void setAnswerer(Answerer* answerer) { g_answerer = answerer; }

// ---- ScriptedAnswerer ----------------------------------------------------------------------

ScriptedAnswerer::ScriptedAnswerer() : previous_(g_answerer) { g_answerer = this; }
// Nested ones must end in reverse order of creation: if the outer went first, the inner would
// later restore a pointer to the destroyed outer one.
ScriptedAnswerer::~ScriptedAnswerer() { g_answerer = previous_; }

QStringList ScriptedAnswerer::messages() const {
    QStringList out;
    for (const auto& d : shown_)
        if (d.kind == ShownDialog::Message) out << d.text;
    return out;
}

QString ScriptedAnswerer::lastMessage() const {
    const QStringList all = messages();
    return all.isEmpty() ? QString() : all.last();
}

int firstButton(int flags) {
    // Where LogAnswerer declines, this goes ahead: Yes for a Yes/No box and, through default, OK
    // for an OK/Cancel box.
    switch (flags & 0x7) {
    case vbAbortRetryIgnore: return vbAbort;
    case vbYesNoCancel:
    case vbYesNo: return vbYes;
    case vbRetryCancel: return vbRetry;
    default: return vbOK;
    }
}

int ScriptedAnswerer::message(const QString& text, int flags, const QString& title) {
    int result = firstButton(flags);
    // A queued reply wins over the first button and is not checked against the buttons in flags.
    if (!messages_.empty()) {
        result = messages_.front();
        messages_.pop_front();
    }
    shown_.push_back({ShownDialog::Message, text, title, flags, QString::number(result), QString()});
    return result;
}

bool ScriptedAnswerer::input(const QString& prompt, const QString& title, const QString& defaultText, QString* out) {
    // With nothing queued the input counts as cancelled. The default text is never handed back, so
    // a script that wants it must queue it.
    bool ok = false;
    QString text;
    if (!inputs_.empty()) {
        ok = inputs_.front().first;
        text = inputs_.front().second;
        inputs_.pop_front();
    }
    Q_UNUSED(defaultText);
    shown_.push_back({ShownDialog::Input, prompt, title, 0, ok ? text : QString(), QString()});
    if (ok && out) *out = text;
    return ok;
}

QString ScriptedAnswerer::openFile(const QString& title, const QString& dir, const QString& filter) {
    QString path;
    // openFile, saveFile and folder draw on this same queue, so paths must be queued in the order
    // the dialogs come up. An empty queue gives an empty path, as on cancel.
    if (!files_.empty()) { path = files_.front(); files_.pop_front(); }
    shown_.push_back({ShownDialog::OpenFile, filter, title, 0, path, dir});
    Q_UNUSED(dir);
    return path;
}

QString ScriptedAnswerer::saveFile(const QString& title, const QString& suggested, const QString& filter) {
    QString path;
    if (!files_.empty()) { path = files_.front(); files_.pop_front(); }
    shown_.push_back({ShownDialog::SaveFile, suggested, title, 0, path, suggested});
    Q_UNUSED(filter);
    return path;
}

bool ScriptedAnswerer::print(const QString& title, PrintChoice* choice) {
    const bool chosen = !prints_.empty();
    if (chosen) {
        // The queued choice is used up even when the caller passes no place for it.
        if (choice) *choice = prints_.front();
        prints_.pop_front();
    }
    shown_.push_back({ShownDialog::Print, QString(), title, 0, chosen ? QStringLiteral("1") : QString(), QString()});
    return chosen;
}

QString ScriptedAnswerer::folder(const QString& title, const QString& dir) {
    QString path;
    if (!files_.empty()) { path = files_.front(); files_.pop_front(); }
    shown_.push_back({ShownDialog::Folder, dir, title, 0, path, dir});
    return path;
}

} // namespace ui
