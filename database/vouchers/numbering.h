#pragma once
// The key a fresh entry page proposes: the default date (the latest stored voucher date, or
// today) and the next voucher number of a month (the highest number of the month and word,
// plus one; a gap left by a deleted voucher is not filled).

#include "database/vouchers/entry.h"
#include "platform/vb/vb.h"

#include <QString>

namespace db {
class Connection;
}

namespace dbvouchers {

// The highest 凭证号码 of the month's vouchers of that word, plus 1; 1 for a month without.
qint64 nextVoucherNumber(db::Connection& connection, int year, int month, const QString& word = kVoucherWord);
qint64 nextVoucherNumber(const QString& mdbPath, int year, int month, const QString& word = kVoucherWord);

// The latest 日期 of 凭证表 (its day), or `today` when it holds no line. It is looked for in
// the latest month by 年 and 月.
vb::DateValue defaultVoucherDate(db::Connection& connection, vb::DateValue today);
vb::DateValue defaultVoucherDate(const QString& mdbPath, vb::DateValue today);

} // namespace dbvouchers
