#pragma once
// VB semantics used throughout the system: conversions, string functions, dates, rounding,
// formatting. Everything that converts or formats like VB goes through here; nothing
// re-implements these rules inline.

#include <QString>
#include <QStringList>
#include <QDate>
#include <QDateTime>
#include <stdexcept>
#include <cstdint>

namespace vb {

// A run-time error with VB's error number (13 type mismatch, 6 overflow, 5 invalid call,
// 457 duplicate key, 9 subscript out of range) and a Chinese description.
class VbError : public std::runtime_error {
public:
    VbError(int number, const QString& description);
    explicit VbError(int number);                       // with the standard description
    int number() const { return number_; }
    QString description() const { return description_; }
private:
    int number_;
    QString description_;
};

// The standard Chinese description of a VB error number.
QString errorDescription(int number);

// ---- Dates -----------------------------------------------------------------------------
// A VB date is a double: whole days since 1899-12-30, the fraction is the time of day.
using DateValue = double;

// Month/day overflow rolls over as VB does (DateSerial(2024, 13, 1) = 2025-1-1,
// DateSerial(2024, 3, 0) = 2024-2-29); years 0-29 mean 2000-2029 and 30-99 mean 1930-1999.
// VbError 5 outside 100-01-01 .. 9999-12-31. Year/Month/Day/Weekday and anything that shows
// a date raise VbError 6 for a serial outside that range.
DateValue DateSerial(int year, int month, int day);
DateValue TimeSerial(int hour, int minute, int second);
int Year(DateValue d);
int Month(DateValue d);
int Day(DateValue d);
int Weekday(DateValue d);                              // 1 = Sunday
DateValue LastDayOfMonth(int year, int month);
int DaysInMonth(int year, int month);
DateValue Now();
DateValue Today();                                     // VB's Date function
QDate toQDate(DateValue d);
DateValue fromQDate(const QDate& d);                   // VbError 5 for an invalid QDate
QDateTime toQDateTime(DateValue d);
DateValue fromQDateTime(const QDateTime& dt);

// ---- Variant ----------------------------------------------------------------------------
enum class VarType { Empty, Null, Integer, Long, Double, Currency, Date, String, Boolean, Error };

class Variant {
public:
    Variant() = default;                                // Empty
    Variant(bool b);
    Variant(int v);                                     // Long
    Variant(qint64 v);                                  // Long when it fits, else Double
    Variant(double v);
    Variant(const QString& s);
    Variant(const char* s);
    static Variant null();
    static Variant date(DateValue d);
    static Variant currency(double v);                  // stored to 4 decimals as VB's Currency
    static Variant integer(qint16 v);
    static Variant error(int code);                     // CVErr

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isNumber() const;                              // Integer, Long, Double or Currency (not Boolean or Date)
    bool isString() const { return type_ == VarType::String; }
    bool isError() const { return type_ == VarType::Error; }

    // Raw access without conversion (caller checked the type).
    double number() const { return num_; }
    const QString& string() const { return str_; }
    bool boolean() const { return num_ != 0; }
    int errorCode() const { return static_cast<int>(num_); }

    bool operator==(const Variant& o) const;            // same type and value (not VB '=')
    bool operator!=(const Variant& o) const { return !(*this == o); }

private:
    VarType type_ = VarType::Empty;
    double num_ = 0;
    QString str_;
};

// VB comparison with '=' semantics (numbers numerically, strings binary, Empty as 0/"").
bool looseEquals(const Variant& a, const Variant& b);

// ---- Conversions ------------------------------------------------------------------------
// Null -> VbError 94; Empty -> ""; numbers as VB prints them; booleans "True"/"False";
// dates in the short form "2024-3-5", "2024-3-5 10:20:30", a pure time as "10:20:30".
QString CStr(const Variant& v);
double CDbl(const Variant& v);                         // numeric text accepted ("1,000.5", " 12 "); else VbError 13
qint32 CLng(const Variant& v);                         // banker's rounding; VbError 6 on overflow
qint16 CInt(const Variant& v);                         // banker's rounding; VbError 6 on overflow
bool CBool(const Variant& v);
DateValue CDate(const Variant& v);                     // VbError 13 when not a date
double Val(const QString& s);                          // leading-number rule: blanks skipped, "1,000.00" -> 1, "&H10" -> 16
bool IsNumeric(const Variant& v);                      // Empty is numeric; Null, dates and errors are not
bool IsDate(const Variant& v);
bool IsEmpty(const Variant& v);
bool IsNull(const Variant& v);
QString Str(double v);                                 // leading blank for non-negative numbers
QString numberToString(double v);                      // VB's CStr of a Double (15 significant digits, no exponent below 1E15)
// VB's numeric-text rule under the Chinese locale: blanks around, a sign, thousands
// separators in the integer part (not checked for grouping), E or D exponent, &H/&O, "¥"
// or "￥" before the digits and "(12)" as -12. "$12" is not a number here (the currency
// symbol is "¥"), nor are "-", "." or "12-". out may be null.
bool parseNumber(const QString& s, double* out);
// "2024-3-5", "2024/03/05", "2024.3.5", "2024年3月5日" (four-digit year, same separator
// twice; blanks may pad the month and the day after 年 and 月: "2024年 3月 5日"), each
// optionally followed by a blank and "10:20[:30]" with AM/PM or 上午/下午; a time alone is a
// time of day. "20240305" and numbers in text are not dates.
bool parseDate(const QString& s, DateValue* out);

// ---- Rounding and amounts ---------------------------------------------------------------
// Round half to even, as VB's Round does, on the value's 15-significant-digit decimal form,
// so that Round(2.675, 2) gives 2.68 and Round(0.125, 2) gives 0.12.
double Round(double x, int digits = 0);
double RoundAmount(double x);                          // 2 decimals
double RoundQuantity(double x);                        // 4 decimals
double Fix(double x);
double Int(double x);

// Sums amounts in whole cents so that no sum drifts: each added value is first rounded
// to 2 decimals half to even.
class AmountSum {
public:
    void add(double amount);
    void subtract(double amount);
    double value() const;
    qint64 cents() const { return cents_; }
    void reset() { cents_ = 0; }
private:
    qint64 cents_ = 0;
};

// ---- Format -----------------------------------------------------------------------------
// VB Format for the formats the system uses: "0", "0.00", "0.0000", "#,##0.00", "#,##0",
// "Standard", "Fixed", "Percent", "00", "000", "yyyy-mm-dd", "yyyy-m-d", "yyyy年mm月dd日",
// "yyyy年m月", "yyyymmdd", "hh:mm:ss", "General Number", "Short Date", "Long Date" and
// sections separated by ';' (positive;negative;zero;Null), literal text in quotes or after '\',
// 'E+00', '%', ',' scaling, '@'/'&' text placeholders and the named formats "Currency",
// "Scientific", "Long Time", "Short Time", "General Date", "Yes/No", "True/False", "On/Off".
// Numbers round half away from zero for display, as VB's Format does (Format(2.5, "0") is
// "3", Format(0.125, "0.00") is "0.13"); only Round rounds half to even. A value that shows
// as zero takes the zero section and never shows as "-0.00". Numbers take date formats as
// serials; text is formatted when it reads as a number or date the format expects, else it
// comes back unchanged. An empty fmt gives CStr; Empty and Null give "".
// In date formats 'm' after an hour or before a second is the minute, and '/' is shown as
// written (not replaced by the system's date separator).
QString Format(const Variant& v, const QString& fmt = QString());
QString Format(double v, const QString& fmt);
// Format(v, "Standard") without reading a format: long lists show an amount per line.
QString FormatStandard(double v);

// ---- Strings (UTF-16 code units, 1-based positions as in VB) ----------------------------
QString Trim(const QString& s);                        // ASCII spaces only, as VB
QString LTrim(const QString& s);
QString RTrim(const QString& s);
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
QString Mid(const QString& s, int start, int length = -1);
int Len(const QString& s);
int InStr(const QString& s, const QString& find);                     // 0 when absent
// VbError 5 for start < 1; an empty find gives start when start <= Len(s), else 0.
int InStr(int start, const QString& s, const QString& find, bool textCompare = false);
int InStrRev(const QString& s, const QString& find, int start = -1);
QString Replace(const QString& s, const QString& find, const QString& with);
QStringList Split(const QString& s, const QString& delimiter = QStringLiteral(" "));  // "" -> no elements
QString Join(const QStringList& parts, const QString& delimiter = QStringLiteral(" "));
QString UCase(const QString& s);
QString LCase(const QString& s);
QString Space(int n);
QString String(int n, QChar c);
QString StrReverse(const QString& s);
QString Chr(int code);                                 // code points; Chr(13) & Chr(10) etc.
int Asc(const QString& s);                             // first code unit; VbError 5 on empty text
QString vbCrLf();

// VB's Like operator: ? one character, * any run, # one digit, [abc] [!a-z] character lists.
// Binary compare; '[[]' is a literal '['; a bad list ("[a", "[z-a]") raises VbError 93.
bool Like(const QString& text, const QString& pattern);
// Escapes text so that it matches itself literally inside a Like pattern.
QString LikeEscape(const QString& text);

} // namespace vb
