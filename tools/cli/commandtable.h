#pragma once
// A command-line tool's commands as one table: the tool runs only what the table lists and
// prints its usage from the same lines, so the two cannot drift apart.
#include <QString>
#include <QStringList>

#include <span>

namespace cli {

// What a user does with a command; the usage lists the groups in this order.
enum class Group { KeepBooks, Reports, Ledgers, PeriodEnd, Conversion, Import, Audit, Service, Timing, Generation };

struct Command {
    const char* name;
    Group group;
    const char* synopsis;   // the arguments after the name
    const char* summary;    // what it does, one line
    int (*run)(const QStringList& args);   // args[0] is the name; returns the exit status
};

// The group's heading in the usage text.
QString groupTitle(Group group);

// Every command under its group's heading: "  TOOL NAME SYNOPSIS", its summary below.
QString usageText(const QString& tool, std::span<const Command> commands);

// One command's lines of the usage text.
QString commandUsage(const QString& tool, const Command& command);

// Runs args[0]'s command with args. No command, an unknown one, or a command given nothing
// after its name (every command takes arguments) prints the usage (that command's own lines
// for the last) on stderr and returns 2. Asked for it ("--help" or "-h" alone, or after a
// command's name), the same usage goes to stdout and the status is 0.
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
