#pragma once
// The generated book as a database account set: one file, built under a temporary name in
// one transaction, with the system's settings and templates seeded as a new account set gets
// them, the book's chart (科目全名称 and 科目编码及全名称 filled) and its voucher lines with
// 年, 月, 凭证字, 凭证号码 and 凭证行号, 科目名称 the account's full name and 损益结转 = 1 on
// the closing vouchers' lines. An existing file is refused by name.

#include <QString>

namespace bookgen {

struct SystemBook;

void writeDatabaseBook(const SystemBook& book, const QString& path);

} // namespace bookgen
