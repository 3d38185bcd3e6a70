/*
 * Keeps dated copies of a file in a subfolder named after it. backupBeforeSave copies to a
 * temporary name, renames that into place and only then prunes the oldest copies listed by
 * backupsOf.
 */
#include "workbook/vouchers/backup.h"

#include "platform/sys/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vouchers {

QString backupFolder() { return sys::joinPath(sys::programFolder(), QStringLiteral("备份")); }

namespace {
QString setFolder(const QString& file, const QString& folder) {
    return QDir(folder).filePath(QFileInfo(file).completeBaseName());
}
QString pattern(const QString& file) {
    const QFileInfo fi(file);
    return fi.completeBaseName() + QStringLiteral("_????????_??????.") + fi.suffix();
}
} // namespace

QStringList backupsOf(const QString& file, const QString& folder) {
    QDir dir(setFolder(file, folder));
    // the stamp in the name sorts by time
    return dir.entryList({pattern(file)}, QDir::Files, QDir::Name);
}

bool backupBeforeSave(const QString& file, const QString& folder, const QDateTime& now, int keep, QString* error) {
    const QFileInfo fi(file);
    if (!fi.exists()) return true;   // a first save has nothing to keep
    const QString dirPath = setFolder(file, folder);
    if (!QDir().mkpath(dirPath)) {
        *error = QStringLiteral("无法建立备份文件夹“%1”，本次保存前没有备份。").arg(QDir::toNativeSeparators(dirPath));
        return false;
    }
    QDir dir(dirPath);
    QString name = fi.completeBaseName() + now.toString(QStringLiteral("_yyyyMMdd_HHmmss.")) + fi.suffix();
    const QString target = dir.filePath(name);
    const QString temp = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover .part of the same name would make the copy
    // fail.
    QFile::remove(temp);
    if (!QFile::copy(file, temp)) {
        QFile::remove(temp);
        *error = QStringLiteral("无法把“%1”备份到“%2”，本次保存前没有备份。").arg(fi.fileName(), QDir::toNativeSeparators(dirPath));
        return false;
    }
    QFile::remove(target);   // a second save within the same second keeps the latest state
    // QFile::rename does not replace an existing file, so the target has to be gone by now.
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        *error = QStringLiteral("无法写入备份文件“%1”，本次保存前没有备份。").arg(QDir::toNativeSeparators(target));
        return false;
    }
    // Listed after the rename, so the new copy counts: with keep at 20 and 21 files, the oldest
    // one goes. A removal that fails does not fail the backup.
    QStringList all = backupsOf(file, folder);
    while (all.size() > keep) dir.remove(all.takeFirst());
    return true;
}

} // namespace vouchers
