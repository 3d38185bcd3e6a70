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

// A test program hands its scope to the programs it runs through the environment, so a tool
// started by one test program does not see another program's stand-ins either.
constexpr char kScopeVariable[] = "ZT_OWN_PROCESSES_OF";
qint64 g_root = -1; // the scope's first program; 0 for every process, -1 not yet read

qint64 scopeRoot() {
    if (g_root < 0) g_root = qEnvironmentVariableIntValue(kScopeVariable);
    return g_root;
}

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

// Whether `pid` is one of `roots` or was started by one, directly or through a few programs
// between.
bool descendsFrom(qint64 pid, std::initializer_list<qint64> roots) {
    for (int depth = 0; depth < 16 && pid > 1; ++depth) {
        if (std::find(roots.begin(), roots.end(), pid) != roots.end()) return true;
        pid = parentOf(pid);
    }
    return false;
}

const QString kProc = QStringLiteral("/proc");

// The process ids under a /proc-like folder, in numeric order; *readable false when the
// folder cannot be listed. The test scope only applies to the system's own /proc.
std::vector<qint64> pids(const QString& folder = kProc, bool* readable = nullptr) {
    std::vector<qint64> out;
    const QDir dir(folder);
    if (readable) *readable = dir.exists() && dir.isReadable();
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const qint64 self = QCoreApplication::applicationPid();
    const qint64 root = folder == kProc ? scopeRoot() : 0;
    for (const QString& e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok) continue;
        if (root && !descendsFrom(pid, {root, self})) continue;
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

QStringList runningProcessNames(const QString& root, bool* ok) {
    const QString folder = root.isEmpty() ? kProc : root;
    QStringList out;
    for (qint64 pid : pids(folder, ok)) {
        // a process that ended between the listing and this read has no files left: skipped
        const QString n = processName(QStringLiteral("%1/%2").arg(folder).arg(pid));
        if (!n.isEmpty()) out << n;
    }
    return out;
}

void seeOwnProcessesOnly(bool on) {
    if (!on) {
        g_root = 0;
        qunsetenv(kScopeVariable);
        return;
    }
    // a test program run by another keeps the scope it was given
    const qint64 inherited = qEnvironmentVariableIntValue(kScopeVariable);
    g_root = inherited > 0 ? inherited : QCoreApplication::applicationPid();
    qputenv(kScopeVariable, QByteArray::number(g_root));
}

} // namespace sys
