#pragma once
// Cell values as the system's procedures read them: as VB variants, as text, as numbers
// and as dates, with a Chinese message naming the cell when a value does not convert.

#include "platform/sheet/formula/cellvalue.h"
#include "platform/vb/vb.h"

#include <QString>

namespace sheet {
class Range;
}

namespace layout {

// The value of a cell as a VB variant; numbers under a date format become dates when the
// calendar holds them, as the spreadsheet gives them.
vb::Variant toVariant(const sheet::CellValue& v, bool isDate = false);
// The value as text, as VB's CStr prints it ("" for an empty cell).
QString cellText(const sheet::CellValue& v, bool isDate = false);
// The value of one cell.
vb::Variant cellVariant(const sheet::Range& cell);

// A date from a cell: a date value, a number taken as a serial, or a text that reads as a
// date. Throws sheet::SheetError naming `where` otherwise, saying when a number lies beyond
// the calendar (100-01-01 to 9999-12-31).
vb::DateValue cellDate(const sheet::CellValue& v, bool isDate, const QString& where);
// What is said of a number that no day of the calendar stands for.
QString dateRangeText();

// A cell's text as a message quotes it: a long one (a code of thousands of digits) cut to its
// first characters with its length, so that a message stays a message.
QString shortText(const QString& text);

// Whether a cell is empty or holds the empty text (blanks are not trimmed).
bool isBlank(const sheet::CellValue& v);

} // namespace layout
