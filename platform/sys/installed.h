#pragma once
// The programs installed on this computer, read from the Debian package list (dpkg status).
// Each entry has a key (the package name) and a display name (the one-line description),
// in the order the list holds them.

#include <QByteArray>
#include <QList>
#include <QString>

namespace sys {

struct InstalledProgram {
    QString key;           // package name
    QString displayName;   // the description's first line; the package name when it has none
};

// Installed packages of a dpkg status text (entries whose status says "installed").
QList<InstalledProgram> parseDpkgStatus(const QByteArray& statusText);
// Reads the status file (default: the system's); an unreadable file gives an empty list
// and *ok = false.
QList<InstalledProgram> installedPrograms(const QString& statusFile = QString(), bool* ok = nullptr);

} // namespace sys
