#pragma once
// Small routines of the database format: the auxiliary category list, the full-name rebuild
// of the chart of accounts and a few text helpers.

#include <QString>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Connection;
}

namespace store {

// g_auxCategoryList: slot i holds the i-th category (a row of 项目核算表 whose code is worth
// less than 10) as code, two blanks and name; later categories are empty. With more than 10
// categories the first 10 are filled and db::Error is thrown.
using AuxCategoryList = std::array<QString, 10>;
void LoadAuxCategoryList(const QString& mdbPath, AuxCategoryList& categories);

// Rewrites 科目全名称 and 科目编码及全名称 of every account from the names in sort order, in
// one transaction. Refuses a chart of more than 18,000 accounts before writing anything.
void RebuildAccountFullNames(const QString& mdbPath);
void RebuildAccountFullNames(db::Connection& connection);
inline constexpr int kMaxAccounts = 18000;

// The text from its first character that is neither " " nor "　".
QString TrimLeadingSpaces(const QString& text);
// Spreadsheet column letters to a number, A = 1; 16-bit, vb::VbError 6 beyond it.
qint16 ColumnLettersToNumber(const QString& letters);
// Non-overlapping, case-insensitive occurrences; an empty sought text is an invalid call.
qint16 CountOccurrences(const QString& text, const QString& sought);

} // namespace store
