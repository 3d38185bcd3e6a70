#pragma once
// The error trap around every command: a failure shows one Chinese message and ends the
// command; the guards the command holds (spreadsheet switches, sheet protection) restore
// themselves as the stack unwinds. A bad cell never ends the program.

#include "platform/ui/core/stop.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <source_location>

namespace ui {

// Thrown by a command to stop with its own message (an empty message stops silently).
class CommandStop : public std::exception {
public:
    explicit CommandStop(QString message = QString(), int flags = 0x1000 /* system modal */)
        : CommandStop(Stop{std::move(message), flags}) {}
    explicit CommandStop(Stop stop) : stop_(std::move(stop)), utf8_(stop_.message.toUtf8()) {}
    const Stop& stop() const { return stop_; }
    const QString& message() const { return stop_.message; }
    int flags() const { return stop_.flags; }
    const char* what() const noexcept override { return utf8_.constData(); }
private:
    Stop stop_;
    QByteArray utf8_;
};

// Runs a command handler. On CommandStop shows its message; on any other failure shows
// `failureText` (or a generic text naming the fault). Returns true when the body finished.
bool runCommand(const std::function<void()>& body, const QString& failureText = QString());

// Runs an optional step whose failure is ignored, as VB's "on error resume next" stretches
// do. Returns true when the step finished. The failure is still logged (qWarning, a line a
// tool's user may read, naming no function or source file); the calling function, file and
// line follow as a debug message of the category "zt.skipped", off unless QT_LOGGING_RULES
// turns it on, so a step that keeps failing can be found.
bool tryStep(const std::function<void()>& step,
             std::source_location where = std::source_location::current());

// The text shown for an unexpected failure.
QString failureMessage(const std::exception& e);

// The stop a command ends with for the exception being handled, as runCommand would show it:
// a CommandStop's own, any other failure's text, system modal. Call it inside a catch block
// only, for a result that carries the stop in place of the exception.
Stop caughtStop();

// Runs `body`; a stop or failure comes back as the Stop the command ends with (caughtStop),
// nothing when the body finished.
std::optional<Stop> stopOf(const std::function<void()>& body);

} // namespace ui
