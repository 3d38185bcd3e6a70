#pragma once
// Number format codes: the built-in table, date detection and the displayed text of a value.

#include "platform/sheet/cellvalue.h"

#include <QString>

namespace sheet {

// Code of a built-in format id as a Chinese-locale spreadsheet program shows it; empty when
// the id is not built in.
QString builtinFormatCode(int id);
// The built-in id of a code, or -1.
int builtinFormatId(const QString& code);
bool isDateFormat(const QString& code);
bool isTextFormat(const QString& code);                // "@"
// The text a cell shows for its value under the format (Range.Text), without column-width
// effects (no "####").
QString formatValue(const CellValue& v, const QString& code, bool date1904);
// General format of a number: up to 11 significant characters as a spreadsheet shows it.
QString formatGeneral(double v);
// NumberFormatLocal <-> NumberFormat: the Chinese local name of General.
QString toLocalFormat(const QString& code);
QString fromLocalFormat(const QString& local);

} // namespace sheet
