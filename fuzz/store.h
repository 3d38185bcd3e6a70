#pragma once
// The input of the database fuzz target: an account-set file, and after kWalSeparator the
// -wal file beside it when the input holds one.

#include <QByteArray>
#include <utility>

namespace fuzz {

inline constexpr const char kWalSeparator[] = "\n@@@@ -wal @@@@\n";

// The file and its log (empty when the input has none).
std::pair<QByteArray, QByteArray> splitStoreInput(const QByteArray& input);
QByteArray joinStoreInput(const QByteArray& file, const QByteArray& wal);

} // namespace fuzz
