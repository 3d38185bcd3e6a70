/*
 * Turns two system listings into NameList values. A listing that succeeds goes through joined,
 * while a failure returns only a message, which is what makes ok() false.
 */
#include "service/diagnostics.h"

#include "platform/sys/installed.h"
#include "platform/sys/process.h"

#include <QDir>

namespace service {
namespace {

NameList joined(const QStringList& names) {
    NameList l;
    l.names = names;
    for (const QString& n : names) l.text += n + QStringLiteral("\r\n");
    return l;
}

} // namespace

NameList processList(const QString& procRoot) {
    bool readable = false;
    const QStringList names = sys::runningProcessNames(procRoot, &readable);
    // The flag tells a folder that cannot be opened from one that lists nothing; the latter gives
    // an empty list that is still ok().
    if (!readable) {
        NameList l;
        l.message = QStringLiteral("无法读取进程列表：文件夹“%1”不能打开。")
                        .arg(QDir::toNativeSeparators(procRoot.isEmpty() ? QStringLiteral("/proc") : procRoot));
        return l;
    }
    return joined(names);
}

NameList installedProgramList(const QString& statusFile) {
    // Resolved before the read, so that both messages name the file really used.
    const QString file = statusFile.isEmpty() ? QStringLiteral("/var/lib/dpkg/status") : statusFile;
    bool readable = false;
    const QList<sys::InstalledProgram> programs = sys::installedPrograms(file, &readable);
    NameList l;
    if (!readable) {
        l.message = QStringLiteral("无法读取已安装程序列表：文件“%1”不能打开。").arg(QDir::toNativeSeparators(file));
        return l;
    }
    // Unlike in processList, an empty list is a failure here and gets its own message.
    if (programs.isEmpty()) {
        l.message = QStringLiteral("已安装程序列表“%1”中没有已安装的程序。").arg(QDir::toNativeSeparators(file));
        return l;
    }
    QStringList names;
    for (const sys::InstalledProgram& p : programs) names << p.displayName;
    return joined(names);
}

} // namespace service
