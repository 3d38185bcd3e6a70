#include "platform/sheet/procinfo.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cerrno>
#include <limits>
#include <signal.h>
#include <time.h>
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

qint64 processStartMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    // the fields after the program's name (which may hold spaces and parentheses); the start is
    // the 22nd field, in clock ticks since the boot on the clock that counts suspended time too
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const long ticks = ::sysconf(_SC_CLK_TCK);
    timespec wall{}, sinceBoot{};
    if (fields.size() < 20 || ticks <= 0 || ::clock_gettime(CLOCK_REALTIME, &wall) != 0 ||
        ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return 0;
    const qint64 startTicks = fields[19].toLongLong();
    const qint64 nowMs = qint64(wall.tv_sec) * 1000 + wall.tv_nsec / 1000000;
    const qint64 upMs = qint64(sinceBoot.tv_sec) * 1000 + sinceBoot.tv_nsec / 1000000;
    const qint64 start = nowMs - upMs + startTicks * 1000 / ticks;
    return start > 0 ? start : 0;
}

qint64 processStart(qint64 pid) { return processStartMs(pid) / 1000; }

bool writtenBefore(const struct stat& st, qint64 startMs) {
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000 < startMs;
}

bool writerGone(qint64 pid, qint64 writtenAt) {
    // a few seconds' grace for clocks that disagree about the start
    return !(processAlive(pid) && processStart(pid) <= writtenAt + 5);
}

} // namespace sheet
