#include "platform/sys/process.h"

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

std::vector<qint64> pids() {
    std::vector<qint64> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (ok) out.push_back(pid);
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

} // namespace sys
