#pragma once
// The automatic backup of an account set: before the workbook is saved over its file, the
// file as it was is kept as a dated copy in the backup folder of the program folder, the
// last kBackupsKept per account set.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vouchers {

constexpr int kBackupsKept = 20;

// <program folder>/备份
QString backupFolder();

// Copies `file` (when it exists) to <folder>/<base name>/<base name>_yyyyMMdd_HHmmss.<suffix>
// through a temporary file renamed into place, so no partial copy ever carries a backup's
// name, and removes the oldest copies beyond `keep`. False with *error (in Chinese, naming
// the file) when the copy could not be made; the file itself is never touched.
bool backupBeforeSave(const QString& file, const QString& folder, const QDateTime& now, int keep, QString* error);

// The backups of the account set `file`, oldest first.
QStringList backupsOf(const QString& file, const QString& folder);

} // namespace vouchers
