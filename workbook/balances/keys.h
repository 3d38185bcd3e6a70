#pragma once
// Keys of the balance tables: auxiliary keys, the name indentations, quantities in
// ten-thousandths. Cell readings are in sheetlayout/readers.

#include "accounting/chart.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "sheetlayout/readers/cells.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <vector>

namespace balances {

// The cell readings of every report, used here unqualified.
using readers::keyText;
using readers::codeText;
using readers::cellNumber;
using readers::rollupKeys;

// Whether the key belongs to an auxiliary or unclassified row (an inner blank remains after
// the outer blanks are removed), and the account code before that blank.
bool isAuxKey(const QString& key);
QString keyAccountCode(const QString& key);

// Full-width spaces (U+3000).
using accounting::fullWidthSpaces;
// Indentation of the account balance table: the level of the key's account code
// (levelNumber keyed by code length), 1 to 6; none for keys of up to 4 characters.
int levelIndent(const QString& key, const QMap<int, int>& levelNumber);
// Indentation of the month-by-month and summary tables: one space for each of K, K-2, ...
// that is at least 6 (K = key length).
int lengthIndent(const QString& key);
// Indentation of the quantity table (item rows one deeper than their account).
int quantityIndent(const QString& key);

// Cents of an amount rounded to 2 decimals, half to even (common::Amount's rule).
inline qint64 toCents(double amount) { return common::Amount::of(amount).cents(); }
// Ten-thousandths of a quantity rounded to 4 decimals; and back.
qint64 toUnits(double quantity);
inline double fromUnits(qint64 units) { return double(units) / 10000.0; }

} // namespace balances
