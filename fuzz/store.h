#pragma once
// The input of the database fuzz target: an account-set file, after kWalSeparator the -wal file
// beside it when the input holds one, and after kShmSeparator the -shm index beside them when
// the input holds one (an empty index too: a killed program leaves one).

#include <QByteArray>

namespace fuzz {

inline constexpr const char kWalSeparator[] = "\n@@@@ -wal @@@@\n";
inline constexpr const char kShmSeparator[] = "\n@@@@ -shm @@@@\n";

struct StoreInput {
    QByteArray file;
    QByteArray wal;       // no -wal file when empty
    bool hasShm = false;  // a -shm file with the bytes of `shm`
    QByteArray shm;
};

StoreInput splitStoreInput(const QByteArray& input);
QByteArray joinStoreInput(const StoreInput& parts);

} // namespace fuzz
