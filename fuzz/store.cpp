#include "fuzz/store.h"

namespace fuzz {

std::pair<QByteArray, QByteArray> splitStoreInput(const QByteArray& input) {
    const qsizetype at = input.indexOf(kWalSeparator);
    if (at < 0) return {input, QByteArray()};
    return {input.left(at), input.mid(at + qsizetype(sizeof(kWalSeparator)) - 1)};
}

QByteArray joinStoreInput(const QByteArray& file, const QByteArray& wal) {
    return wal.isEmpty() ? file : file + kWalSeparator + wal;
}

} // namespace fuzz
