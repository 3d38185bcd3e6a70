/*
 * Creates private work folders and clears away those that ended processes left behind. A
 * WorkFolder makes its directory on construction, with the process id in the name, and deletes it
 * on destruction. The cleanup reads that id back from the name to judge whether the folder may go,
 * and leaves saves and locks to their own cleaners. Lists of files are first reduced to their
 * distinct folders.
 */
#include "platform/sheet/leftovers.h"

#include "platform/sheet/filelock.h"
#include "platform/sheet/package.h"
#include "platform/sheet/procinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace sheet {

namespace {

// Must stay in step with the name the WorkFolder constructor builds: process id, then twelve
// characters of 0-9 and a-z.
const QRegularExpression& workFolderPattern() {
    static const QRegularExpression re(QStringLiteral("^\\.~work\\.(\\d+)\\.([0-9a-z]{12})$"));
    return re;
}

void removeStaleWorkFolders(const QString& folder, qint64 notAfter) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = workFolderPattern().match(name);
        if (!m.hasMatch()) continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid == ::getpid()) continue;
        const QString path = dir.filePath(name);
        struct stat st;
        // lstat does not follow links, so a symbolic link with a matching name is passed over, as
        // is another user's folder.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        if (!writtenBefore(st, notAfter) || !writerGone(pid, qint64(st.st_mtime))) continue;
        QDir(path).removeRecursively();
    }
}

} // namespace

WorkFolder::WorkFolder(const QString& parent) {
    const QString base = QFileInfo(parent).absoluteFilePath();
    for (int attempt = 0; attempt < 16; ++attempt) {
        QString random;
        for (int i = 0; i < 12; ++i) random += QChar::fromLatin1("0123456789abcdefghijklmnopqrstuvwxyz"[QRandomGenerator::system()->bounded(36)]);
        const QString path = base + QStringLiteral("/.~work.%1.").arg(::getpid()) + random;
        // mkdir fails on an existing name, so success means this object made the folder and may
        // delete it later.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) {
            path_ = path;
            return;
        }
        // Only a name already taken is worth another try; after other errors path_ stays empty and
        // isValid() is false.
        if (errno != EEXIST) return;
    }
}

WorkFolder::~WorkFolder() {
    if (!path_.isEmpty()) QDir(path_).removeRecursively();
}

QString WorkFolder::filePath(const QString& name) const { return path_ + QLatin1Char('/') + name; }

void removeLeftovers(const QString& folder) {
    // older than this process: what began since is another instance's, at work
    const qint64 started = processStartMs(::getpid());
    // Without a start time there is no cutoff to compare with, so nothing is removed.
    if (started <= 0 || folder.isEmpty()) return;
    const QString dir = QFileInfo(folder).absoluteFilePath();
    if (!QFileInfo(dir).isDir()) return;
    removeLeftoverSaves(dir);
    removeStaleWorkFolders(dir, started);
    removeStaleLocks(dir);
}

QStringList foldersOfFiles(const QStringList& files) {
    QStringList folders;
    for (const QString& f : files) {
        const QFileInfo fi(f);
        // a file's name has a suffix; a year or an account code is no file
        if (fi.suffix().isEmpty() || !fi.absoluteDir().exists()) continue;
        // The canonical path resolves links, so one folder reached by two routes is listed once.
        const QString folder = fi.absoluteDir().canonicalPath();
        if (!folders.contains(folder)) folders << folder;
    }
    return folders;
}

void removeLeftoversBeside(const QStringList& files) {
    for (const QString& folder : foldersOfFiles(files)) removeLeftovers(folder);
}

} // namespace sheet
