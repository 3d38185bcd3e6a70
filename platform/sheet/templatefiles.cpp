/*
 * Keeps a process-wide list of file paths marked as templates and answers whether a path is on it.
 * Both calls reduce the path to one form and hold the same mutex while they touch the list.
 */
#include "platform/sheet/templatefiles.h"

#include <QFileInfo>
#include <QMutex>
#include <QStringList>

namespace sheet {
namespace {

QMutex& lock() {
    static QMutex m;
    return m;
}

QStringList& marked() {
    static QStringList paths;
    return paths;
}

// One form of a path, whichever way it was written or linked.
QString key(const QString& path) {
    const QFileInfo info(path);
    // Empty for a file that does not exist, so the absolute path stands in.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

void markTemplateFile(const QString& path) {
    if (path.isEmpty()) return;
    const QMutexLocker hold(&lock());
    const QString k = key(path);
    if (!marked().contains(k)) marked() << k;
}

bool isTemplateFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QMutexLocker hold(&lock());
    return marked().contains(key(path));
}

} // namespace sheet
