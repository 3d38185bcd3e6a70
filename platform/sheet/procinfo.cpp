#include "platform/sheet/procinfo.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cerrno>
#include <limits>
#include <signal.h>
#include <unistd.h>

namespace sheet {

bool processAlive(qint64 pid) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
    // killed and not yet reaped by its parent: gone all the same
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype at = line.lastIndexOf(')') + 2;
    return at < 2 || at >= line.size() || (line[at] != 'Z' && line[at] != 'X');
}

qint64 processStart(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly)) return 0;
    // the fields after the program's name (which may hold spaces and parentheses); the start is
    // the 22nd field, in clock ticks since the boot
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    qint64 boot = 0;
    for (const QByteArray& l : system.readAll().split('\n'))
        if (l.startsWith("btime ")) boot = l.mid(6).trimmed().toLongLong();
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (fields.size() < 20 || boot <= 0 || ticks <= 0) return 0;
    return boot + fields[19].toLongLong() / ticks;
}

bool writerGone(qint64 pid, qint64 writtenAt) {
    // a few seconds' grace for clocks that disagree about the start
    return !(processAlive(pid) && processStart(pid) <= writtenAt + 5);
}

} // namespace sheet
