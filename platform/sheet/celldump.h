#pragma once
// A text listing of a sheet's cells, one line per cell that holds a value or a formula:
// address, type, value (a formula follows it after a tab) and number format, tab-separated.
// The tools that compare workbooks (sheettool dump, the fuzz round trip) share it.

#include <QString>

namespace sheet {

class Worksheet;

// How a field is made safe for a tab-separated line.
using FieldEscape = QString (*)(const QString&);

QString cellLines(Worksheet& ws, FieldEscape escape);

} // namespace sheet
