/*
 * Turns the dpkg status text into a program list in one pass: parseDpkgStatus gathers fields into
 * a Stanza, and finish() adds it to the list at each blank line and at the end of the text.
 */
#include "platform/sys/installed.h"

#include <QFile>

namespace sys {

namespace {

// One stanza's fields we need; continuation lines (starting with a blank) belong to the
// field before them and never start a field of their own.
struct Stanza {
    QString package, status, description;
    void clear() { *this = Stanza{}; }
};

void finish(const Stanza& s, QList<InstalledProgram>& out) {
    if (s.package.isEmpty()) return;
    // Only the last word decides, compared whole: "install ok installed" passes, while "deinstall
    // ok config-files" and "install ok half-installed" drop out.
    const QStringList words = s.status.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words.last() != QLatin1String("installed")) return;
    out.push_back({s.package, s.description.isEmpty() ? s.package : s.description});
}

} // namespace

QList<InstalledProgram> parseDpkgStatus(const QByteArray& text) {
    QList<InstalledProgram> out;
    Stanza s;
    for (const QByteArray& raw : text.split('\n')) {
        QByteArray line = raw;
        if (line.endsWith('\r')) line.chop(1);
        // Tested before the continuation check, so a line of blanks alone also ends the stanza.
        if (line.trimmed().isEmpty()) {
            finish(s, out);
            s.clear();
            continue;
        }
        if (line.startsWith(' ') || line.startsWith('\t')) continue;
        const int colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray field = line.left(colon);
        const QString value = QString::fromUtf8(line.mid(colon + 1)).trimmed();
        if (field == "Package") s.package = value;
        else if (field == "Status") s.status = value;
        else if (field == "Description") s.description = value;
    }
    // The last stanza may have no blank line after it. If it had one, s is already empty and
    // finish() adds nothing.
    finish(s, out);
    return out;
}

QList<InstalledProgram> installedPrograms(const QString& statusFile, bool* ok) {
    QFile f(statusFile.isEmpty() ? QStringLiteral("/var/lib/dpkg/status") : statusFile);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    return parseDpkgStatus(f.readAll());
}

} // namespace sys
