/*
 * Cuts one fuzz input into the database file, its -wal and its -shm, and joins such parts back
 * into one input.
 */
#include "fuzz/store.h"

namespace fuzz {

namespace {

constexpr qsizetype separatorSize(const char (&separator)[17]) { return qsizetype(sizeof(separator)) - 1; }

} // namespace

StoreInput splitStoreInput(const QByteArray& input) {
    StoreInput parts;
    QByteArray head = input;
    // The shm part is cut off first, so a wal separator inside the shm bytes stays data; the first
    // shm separator found wins.
    const qsizetype shmAt = head.indexOf(kShmSeparator);
    if (shmAt >= 0) {
        parts.hasShm = true;
        parts.shm = head.mid(shmAt + separatorSize(kShmSeparator));
        head.truncate(shmAt);
    }
    const qsizetype walAt = head.indexOf(kWalSeparator);
    if (walAt < 0) {
        parts.file = head;
        return parts;
    }
    parts.file = head.left(walAt);
    parts.wal = head.mid(walAt + separatorSize(kWalSeparator));
    return parts;
}

QByteArray joinStoreInput(const StoreInput& parts) {
    QByteArray input = parts.file;
    if (!parts.wal.isEmpty()) input += kWalSeparator + parts.wal;
    if (parts.hasShm) input += kShmSeparator + parts.shm;
    return input;
}

} // namespace fuzz
