#pragma once
// The error trap around every command: a failure shows one Chinese message and ends the
// command; the guards the command holds (spreadsheet switches, sheet protection) restore
// themselves as the stack unwinds. A bad cell never ends the program.

#include <QString>
#include <exception>
#include <functional>
#include <source_location>

namespace ui {

// Thrown by a command to stop with its own message (an empty message stops silently).
class CommandStop : public std::exception {
public:
    explicit CommandStop(QString message = QString(), int flags = 0x1000 /* system modal */)
        : message_(std::move(message)), flags_(flags), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    int flags() const { return flags_; }
    const char* what() const noexcept override { return utf8_.constData(); }
private:
    QString message_;
    int flags_;
    QByteArray utf8_;
};

// Runs a command handler. On CommandStop shows its message; on any other failure shows
// `failureText` (or a generic text naming the fault). Returns true when the body finished.
bool runCommand(const std::function<void()>& body, const QString& failureText = QString());

// Runs an optional step whose failure is ignored, as VB's "on error resume next" stretches
// do. Returns true when the step finished. The failure is still logged (qWarning) with the
// calling function, file and line, so a step that keeps failing can be found.
bool tryStep(const std::function<void()>& step,
             std::source_location where = std::source_location::current());

// The text shown for an unexpected failure.
QString failureMessage(const std::exception& e);

} // namespace ui
