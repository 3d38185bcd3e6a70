/*
 * Tells why something cannot be written, from permission bits, free space or an error number, as
 * text ready to show.
 */
#include "platform/sys/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace sys {

bool writable(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // The bit test is needed besides access(), which lets the superuser write even at mode 0444. A
    // path that stat() cannot reach counts as not writable.
    return ::stat(native.constData(), &st) == 0 && (st.st_mode & 0222) != 0 && ::access(native.constData(), W_OK) == 0;
}

QString writeErrorText(int err) {
    switch (err) {
    case ENOSPC: return QStringLiteral("磁盘空间已满");
    case EDQUOT: return QStringLiteral("磁盘配额已用完");
    case EFBIG: return QStringLiteral("文件超过了这个磁盘允许的大小");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case EACCES:
    case EPERM: return QStringLiteral("没有写入的权限");
    case EIO: return QStringLiteral("读写磁盘时出错");
    default: return QString::fromLocal8Bit(std::strerror(err));
    }
}

QString folderWriteProblem(const QString& folder, qint64 needed) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
    if (!QFileInfo(folder).isDir()) return QStringLiteral("文件夹“%1”不存在").arg(shown);
    if (!writable(folder)) return QStringLiteral("文件夹“%1”不能写入（没有写入的权限，或设为只读）").arg(shown);
    struct statvfs fs {};
    // f_bavail leaves out the blocks reserved for the superuser and counts in f_frsize units: 10
    // blocks of 4096 give 40960 bytes. When statvfs() fails, the space is not judged and the
    // folder passes.
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0) {
        const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
        if (free < needed)
            return QStringLiteral("文件夹“%1”所在的磁盘空间已满（只剩 %2）").arg(shown, QLocale::c().formattedDataSize(free, 0, QLocale::DataSizeTraditionalFormat));
    }
    return QString();
}

} // namespace sys
