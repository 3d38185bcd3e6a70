#include "platform/sys/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace sys {
namespace {

// The executable's file name: argv[0]'s base name, else the kernel's short name.
QString processName(const QString& pidDir) {
    QFile cmd(pidDir + QStringLiteral("/cmdline"));
    if (cmd.open(QIODevice::ReadOnly)) {
        const QByteArray raw = cmd.read(4096);
        const int nul = raw.indexOf('\0');
        const QString argv0 = QString::fromLocal8Bit(nul >= 0 ? raw.left(nul) : raw);
        if (!argv0.isEmpty()) return QFileInfo(argv0).fileName();
    }
    QFile comm(pidDir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly)) return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return QString();
}

bool g_ownOnly = false;

// The parent's id from /proc/<pid>/stat: the field after the state, behind the name in
// parentheses (which may itself hold spaces and parentheses).
qint64 parentOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.read(1024);
    const int close = line.lastIndexOf(')');
    if (close < 0) return 0;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() : 0;
}

std::vector<qint64> pids() {
    std::vector<qint64> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString& e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok) continue;
        if (g_ownOnly && pid != self && parentOf(pid) != self) continue;
        out.push_back(pid);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

qint64 FindProcessId(const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return 0;
    const QString wanted = name.toLower();
    for (qint64 pid : pids()) {
        if (processName(QStringLiteral("/proc/%1").arg(pid)).toLower() == wanted) return pid;
    }
    return 0;
}

QStringList runningProcessNames() {
    QStringList out;
    for (qint64 pid : pids()) {
        const QString n = processName(QStringLiteral("/proc/%1").arg(pid));
        if (!n.isEmpty()) out << n;
    }
    return out;
}

void seeOwnProcessesOnly(bool on) { g_ownOnly = on; }

} // namespace sys
