#pragma once
// The two lists support asks for: the running processes and the installed programs, each a
// text of one name per line (CR LF after every name, the last one too), in the order the
// system gives them; nothing is sorted or merged.

#include <QString>
#include <QStringList>

namespace service {

struct NameList {
    QStringList names;
    QString text;       // every name followed by CR LF
    QString message;    // why the list could not be read; empty when it was
    bool ok() const { return message.isEmpty(); }
};

// The executable names of the running processes, pid order, from a /proc-like folder
// (empty: the system's /proc).
NameList processList(const QString& procRoot = QString());

// The display names of the installed packages of a dpkg status file (empty: the system's),
// duplicates kept. A file that cannot be read, or lists no installed package, is a failure.
NameList installedProgramList(const QString& statusFile = QString());

} // namespace service
