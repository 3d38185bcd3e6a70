#pragma once
// Cell readings every workbook report shares: the account key of a code cell, the code as
// the cell holds it, numbers of amount and quantity cells, and the roll-up of a code to
// every level of the account-code structure.

#include "accounting/chart.h"
#include "platform/sheet/model.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace readers {

// The account key of a code cell: the code read as a number and printed with one leading
// blank (a minus sign for a negative number), "1001" -> " 1001". An empty cell reads as 0.
// False when the cell holds something that is no number.
bool keyText(const sheet::CellValue& v, QString* out);
bool keyText(const QString& digits, QString* out);
// The code as text: a number cell gives its digits, a text cell itself.
QString codeText(const sheet::CellValue& v);
// Whether the text is one or more of the digits 0-9 and nothing else (no sign, blank or point):
// the chart's digit rule.
using accounting::allDigits;
// Whether a code of digits survives as a number cell: all digits, no leading zero (0 itself
// apart) and at most 15 of them; longer codes would lose digits.
bool numberCode(const QString& code);

// The one key of an account code in maps and comparisons. A code that is all digits once
// trimmed (text, or a whole-number cell) keys as its digits without leading zeros, so
// "01001", " 1001 " and 1001 are one code at any length (a 20-digit text stays exact); any
// other code keys as its trimmed text. An empty cell keys as "".
QString codeKey(const QString& code);
QString codeKey(const sheet::CellValue& v);

// A number from an amount or quantity cell: empty and blank text read as 0, numeric text
// (also "1,000.00") as its number. False for any other text and for error values.
bool cellNumber(const sheet::CellValue& v, double* out);

// The keys of every level a voucher code adds to: j runs from the code's length down in
// steps of 2 while j >= 4; a j that is no cumulative code length is lowered by 1 first.
// False when a prefix is no number.
bool rollupKeys(const QString& code, const QMap<int, int>& levelDigits, QStringList* keys);

} // namespace readers
