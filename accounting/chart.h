#pragma once
// Rules of the chart of accounts that hold in either format: the sort code that orders
// accounts and items, and the full names built from the names of a code's ancestors.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace accounting {

// The code without surrounding blanks, right-padded with "0" to 19 characters (a code of 19
// or more characters is kept as it is).
QString sortCode(const QString& code);

// Full names of rows in sort order, given each row's level and name: levels 1-5 remember
// their name, level 6 uses the remembered names without remembering, any other level gets no
// full name. Names are joined with "-".
std::vector<std::optional<QString>> fullNames(const std::vector<std::pair<int, QString>>& levelAndName);
// Code, a Tab and the full name.
QString codeWithFullName(const QString& code, const QString& fullName);

// Whether a code is one or more of the digits 0-9 and nothing else.
bool allDigits(const QString& code);

// The indentation of a name in the balance tables: `n` full-width spaces (U+3000), none for 0
// or less.
QString fullWidthSpaces(int n);

} // namespace accounting
