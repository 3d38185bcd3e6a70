#pragma once
// Keys and cell readings shared by the balance engines: the account key (the code printed
// as a number with its sign position), the name indentations, amounts read from cells,
// and the roll-up of a voucher code to every level of the account-code structure.

#include "platform/sheet/model.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <vector>

namespace balances {

// The account key of a code cell: the code read as a number and printed with one leading
// blank (a minus sign for a negative number), "1001" -> " 1001". An empty cell reads as 0.
// False when the cell holds something that is no number.
bool keyText(const sheet::CellValue& v, QString* out);
bool keyText(const QString& digits, QString* out);
// The code as text: a number cell gives its digits, a text cell itself.
QString codeText(const sheet::CellValue& v);

// A number from an amount or quantity cell: empty and blank text read as 0, numeric text
// (also "1,000.00") as its number. False for any other text and for error values.
bool cellNumber(const sheet::CellValue& v, double* out);

// Whether the key belongs to an auxiliary or unclassified row (an inner blank remains after
// the outer blanks are removed), and the account code before that blank.
bool isAuxKey(const QString& key);
QString keyAccountCode(const QString& key);

// Full-width spaces (U+3000).
QString fullWidthSpaces(int n);
// Indentation of the account balance table: the level of the key's account code
// (levelNumber keyed by code length), 1 to 6; none for keys of up to 4 characters.
int levelIndent(const QString& key, const QMap<int, int>& levelNumber);
// Indentation of the month-by-month and summary tables: one space for each of K, K-2, ...
// that is at least 6 (K = key length).
int lengthIndent(const QString& key);
// Indentation of the quantity table (item rows one deeper than their account).
int quantityIndent(const QString& key);

// Cents of an amount rounded to 2 decimals, half to even; and back.
qint64 toCents(double amount);
inline double fromCents(qint64 cents) { return double(cents) / 100.0; }
// Ten-thousandths of a quantity rounded to 4 decimals; and back.
qint64 toUnits(double quantity);
inline double fromUnits(qint64 units) { return double(units) / 10000.0; }

// The keys of every level a voucher code adds to: j runs from the code's length down in
// steps of 2 while j >= 4; a j that is no cumulative code length is lowered by 1 first.
// False when a prefix is no number.
bool rollupKeys(const QString& code, const QMap<int, int>& levelDigits, QStringList* keys);

// The chart-pass failure text, followed by the code as the cell holds it.
QString duplicateCodeMessage(const sheet::CellValue& code);
// The voucher-line failure text of sheet row `row`.
QString voucherLineMessage(int row);
// The same, naming the cell as well (column letter and header).
QString voucherCellMessage(int row, int column);

} // namespace balances
