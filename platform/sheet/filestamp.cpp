#include "platform/sheet/filestamp.h"

#include <QByteArray>
#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sheet {

namespace {
// The zip's list of parts and its end record lie in the last bytes; 64 KiB hold them for any
// account set and cost one read.
constexpr qint64 kTailBytes = 64 * 1024;
} // namespace

FileStamp FileStamp::ofOpenFile(int fd) {
    FileStamp s;
    struct stat st;
    if (::fstat(fd, &st) != 0) return s;
    s.dev = quint64(st.st_dev);
    s.ino = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (!S_ISREG(st.st_mode) || s.size == 0) return s;
    const qint64 n = std::min(s.size, kTailBytes);
    QByteArray tail(n, Qt::Uninitialized);
    const ssize_t got = ::pread(fd, tail.data(), size_t(n), off_t(s.size - n));
    if (got > 0) s.tail = quint32(::crc32(0L, reinterpret_cast<const Bytef*>(tail.constData()), uInt(got)));
    return s;
}

FileStamp FileStamp::of(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // never waits on a pipe planted at the name
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        const FileStamp s = ofOpenFile(fd);
        ::close(fd);
        return s;
    }
    // a file we may not read still has its place, size and time
    FileStamp s;
    struct stat st;
    if (::stat(native.constData(), &st) != 0) return s;
    s.dev = quint64(st.st_dev);
    s.ino = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

} // namespace sheet
