/*
 * Splits table keys at their inner blank, and turns key lengths into indentations and quantities
 * into whole units.
 */
#include "workbook/balances/keys.h"

#include "platform/vb/vb.h"

#include <cmath>

namespace balances {

bool isAuxKey(const QString& key) { return key.trimmed().contains(QLatin1Char(' ')); }

QString keyAccountCode(const QString& key) {
    const QString t = key.trimmed();
    const int blank = t.indexOf(QLatin1Char(' '));
    return blank < 0 ? t : t.left(blank);
}

int levelIndent(const QString& key, const QMap<int, int>& levelNumber) {
    if (key.size() <= 4) return 0;
    const int level = levelNumber.value(int(keyAccountCode(key).size()), 0);
    return level >= 1 && level <= 6 ? level : 0;
}

int lengthIndent(const QString& key) {
    const int k = int(key.size());
    return k >= 6 ? (k - 6) / 2 + 1 : 0;
}

// A code of 8 characters gives 4 / 2 = 2 and an item row under it 4 / 2 + 1 = 3; a result outside
// 1 to 6 gives no indentation.
int quantityIndent(const QString& key) {
    if (key.size() <= 4) return 0;
    const QString t = key.trimmed();
    const int blank = t.indexOf(QLatin1Char(' '));
    const double n = blank >= 0 ? (blank - 4) / 2.0 + 1 : (t.size() - 4) / 2.0;
    const int r = int(vb::Round(n, 0));
    return r >= 1 && r <= 6 ? r : 0;
}

// llround takes the nearest whole number, since the product may fall just under it and a plain
// cast would then lose one unit.
qint64 toUnits(double quantity) { return std::llround(vb::RoundQuantity(quantity) * 10000.0); }

} // namespace balances
