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

// The earliest and the latest of the date cells seen (`see` each one), whatever order they
// come in. A blank cell or a date that does not read is passed over: the reader that needs
// the date names it.
class DateSpan {
public:
    // A date cell's value as read (a date as its serial).
    void see(const sheet::CellValue& date) {
        // most dates are numbers within the span so far: two comparisons, inline, as a span
        // of a long 凭证表 sees every row
        if (!found_ || !date.isNumber() || date.asNumber() < first_.date || date.asNumber() > last_.date) widen(date);
    }
    bool found() const { return found_; }
    struct Month {
        double date = 0;
        int year = 0, month = 0;
    };
    const Month& first() const { return first_; }
    const Month& last() const { return last_; }
private:
    void widen(const sheet::CellValue& date);
    bool found_ = false;
    Month first_, last_;
};

} // namespace layout
