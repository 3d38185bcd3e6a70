// Linked into every test binary that links the sheet layer: each package a test saves is
// checked at once (a fault fails the running test) and copied, once per distinct content,
// into the collection folder that the final conformance pass reads.
#include "support/package_check.h"
#include "support/test_groups.h"

#include "platform/sheet/savedhook.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace {

QMutex mutex;

// ZT_SAVED_PACKAGES/<test group>, emptied on the group's first save (the program's name when
// it runs all its groups): the groups of one program run side by side.
QString collectionFolder() {
    static const QString folder = [] {
        const QString root = qEnvironmentVariable("ZT_SAVED_PACKAGES");
        if (root.isEmpty()) return QString();
        QString name = zt::test::currentGroup();
        if (name.isEmpty()) name = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
        QDir dir(QDir(root).filePath(name));
        dir.removeRecursively();
        QDir().mkpath(dir.path());
        return dir.path();
    }();
    return folder;
}

void onSaved(const QString& path) {
    const zt::test::CheckedFaults faults = zt::test::sortFaults(zt::test::checkPackage(path));
    QMutexLocker lock(&mutex);
    static QSet<QString> knownShown;
    for (const QString& k : faults.known)
        if (!knownShown.contains(k)) {
            knownShown.insert(k);
            std::fprintf(stderr, "[known package fault] %s\n", k.toUtf8().constData());
        }
    if (!faults.failing.isEmpty())
        ADD_FAILURE() << "saved package " << path.toStdString() << " is not valid:\n  "
                      << faults.failing.join(QStringLiteral("\n  ")).toStdString();
    const QString folder = collectionFolder();
    if (folder.isEmpty()) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&f);
    const QString copy = QDir(folder).filePath(QString::fromLatin1(hash.result().toHex().left(16)) + '.' + QFileInfo(path).suffix().toLower());
    if (!QFileInfo::exists(copy)) QFile::copy(path, copy);
}

[[maybe_unused]] const bool registered = [] {
    sheet::setSavedObserver(&onSaved);
    return true;
}();

} // namespace
