#pragma once
// What tells one state of a file from another: the file itself (device and inode), its size,
// its modification time and a checksum of its last bytes, where a zip package lists its parts
// with their checksums. A save that replaces the file and one that rewrites it in place both
// change it.

#include <QString>
#include <QtGlobal>

namespace sheet {

struct FileStamp {
    quint64 dev = 0, ino = 0;
    qint64 size = 0, mtimeNs = 0;
    quint32 tail = 0;

    // A stamp without a file is that of a path where none is.
    bool exists() const { return ino != 0; }
    // The file at path (links followed); a stamp without a file when there is none.
    static FileStamp of(const QString& path);
    // The file open on fd.
    static FileStamp ofOpenFile(int fd);
    bool operator==(const FileStamp&) const = default;
};

} // namespace sheet
