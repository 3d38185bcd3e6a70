#pragma once
// A command-line tool's commands as one table: the tool runs only what the table lists and
// prints its usage from the same lines, so the two cannot drift apart.
#include <QString>
#include <QStringList>

#include <span>

namespace cli {

// What a user does with a command; the usage lists the groups in this order.
enum class Group { KeepBooks, Reports, Ledgers, PeriodEnd, Conversion, Import, Audit, Service, Timing, Generation };

// Where a command's OUT stands among its arguments, so that every command's output gets the
// same checks before the command works: a folder that is not there, a file held or read-only,
// and, for a command that writes another file than the account set (args[1]), the set itself.
struct Output {
    static constexpr int kLast = -1;
    int at = 0;                    // args[at] is OUT; kLast: the last argument, given after FILE and more; 0: none
    bool apart = false;            // OUT is another file than the set: naming the set is refused
    const char* after = nullptr;   // or OUT follows this option, wherever it stands
};

struct Command {
    const char* name;
    Group group;
    const char* synopsis;   // the arguments after the name
    const char* summary;    // what it does, one line
    int (*run)(const QStringList& args);   // args[0] is the name; returns the exit status
    Output out{};
};

// The OUT a command's arguments name, as its Output places it; empty when they name none.
QString outputArgument(const Command& command, const QStringList& args);

// The group's heading in the usage text.
QString groupTitle(Group group);

// Every command under its group's heading: "  TOOL NAME SYNOPSIS", its summary below.
QString usageText(const QString& tool, std::span<const Command> commands);

// One command's lines of the usage text.
QString commandUsage(const QString& tool, const Command& command);

// Runs args[0]'s command with args. No command, an unknown one, or a command given nothing
// after its name (every command takes arguments) prints the usage (that command's own lines
// for the last) on stderr and returns 2. Asked for it ("--help" or "-h" alone, or after a
// command's name), the same usage goes to stdout and the status is 0. Before the command
// runs, its OUT is checked: the set itself where the command writes another file is refused
// (status 2), and so is an OUT no save could write (refuseUnwritable's SheetError).
int dispatch(const QString& tool, std::span<const Command> commands, const QStringList& args);

// Whether an argument asks for the usage: "--help" or "-h".
bool asksForHelp(const QString& arg);

// Set before a tool's commands run: its user reads the Chinese messages, the database engine's
// own English texts (the "zt.db" log) only when asked for (QT_LOGGING_RULES="zt.db.warning=true").
void leaveEngineTextsOut();

// Set first thing in a tool's main: memory the tool's threads free stays with the process for
// what they take next, rather than going back to the system to be faulted in afresh.
void keepFreedMemory();

} // namespace cli
