// Errors, Variant and the conversion functions.

#include "platform/vb/vb_internal.h"

#include <cmath>
#include <limits>

namespace vb {

// Carries VB's run-time errors as a C++ exception, holds VB values in a Variant, and converts
// between Variants and plain C++ types. A Variant is a type tag with two stores: text lives in
// str_, while numbers, Booleans, dates and error codes share num_. The conversion functions switch
// on the tag and hand text to parseNumber or parseDate. Failures go through detail::raise with a
// VB number: 94 for Null, 13 for a mismatch, 6 for overflow. The switch cases that raise have no
// break, so they count on raise not returning.
QString errorDescription(int number) {
    switch (number) {
    case 5: return QStringLiteral("无效的过程调用或参数");
    case 6: return QStringLiteral("溢出");
    case 9: return QStringLiteral("下标越界");
    case 11: return QStringLiteral("除数为零");
    case 13: return QStringLiteral("类型不匹配");
    case 93: return QStringLiteral("无效的模式字符串");
    case 94: return QStringLiteral("无效使用 Null");
    case 457: return QStringLiteral("该关键字已经与该集合的一个元素相关联");
    case 32811: return QStringLiteral("元素未找到");
    default: return QStringLiteral("应用程序定义的或对象定义的错误");
    }
}

// The base class gets the text as UTF-8 for what(), while description_ keeps the QString.
VbError::VbError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

VbError::VbError(int number) : VbError(number, errorDescription(number)) {}

// ---- Variant ----------------------------------------------------------------------------

Variant::Variant(bool b) : type_(VarType::Boolean), num_(b ? -1 : 0) {}
Variant::Variant(int v) : type_(VarType::Long), num_(v) {}
// A value outside the 32-bit range becomes a Double, so 3000000000 is not cut down to a Long.
Variant::Variant(qint64 v)
    : type_(v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()
                ? VarType::Long
                : VarType::Double),
      num_(static_cast<double>(v)) {}
Variant::Variant(double v) : type_(VarType::Double), num_(v) {}
Variant::Variant(const QString& s) : type_(VarType::String), str_(s) {}
// Without this overload a C string would convert to bool and pick the Boolean constructor. The
// bytes must be UTF-8.
Variant::Variant(const char* s) : type_(VarType::String), str_(QString::fromUtf8(s)) {}

// Null is not Empty: CStr and CDbl raise 94 for Null but turn Empty into "" and 0.
Variant Variant::null() {
    Variant v;
    v.type_ = VarType::Null;
    return v;
}

// The serial is stored unchecked; one outside the date range raises 6 later, when splitDate takes
// it apart.
Variant Variant::date(DateValue d) {
    Variant v;
    v.type_ = VarType::Date;
    v.num_ = d;
    return v;
}

Variant Variant::currency(double value) {
    // Currency is a 64-bit integer of ten-thousandths.
    const double r = Round(value, 4);
    // The limit is 2^63 ten-thousandths. The negated test also catches NaN, for which every
    // comparison is false.
    if (!(std::fabs(r) < 922337203685477.5808))
        detail::raise(6);
    Variant v;
    v.type_ = VarType::Currency;
    v.num_ = r;
    return v;
}

Variant Variant::integer(qint16 value) {
    Variant v;
    v.type_ = VarType::Integer;
    v.num_ = value;
    return v;
}

Variant Variant::error(int code) {
    Variant v;
    v.type_ = VarType::Error;
    v.num_ = code;
    return v;
}

// Boolean and Date also keep a value in num_ but do not count as numbers here; numericKind adds
// them for comparisons.
bool Variant::isNumber() const {
    return type_ == VarType::Integer || type_ == VarType::Long || type_ == VarType::Double ||
           type_ == VarType::Currency;
}

// Strict equality: the types must match first, so Variant(1) and Variant(1.0) differ here although
// looseEquals calls them equal.
bool Variant::operator==(const Variant& o) const {
    if (type_ != o.type_)
        return false;
    if (type_ == VarType::String)
        return str_ == o.str_;
    return num_ == o.num_;
}

namespace {
bool numericKind(const Variant& v) {
    return v.isNumber() || v.type() == VarType::Boolean || v.type() == VarType::Date;
}
} // namespace

// The order of the tests matters: Null, Empty and Error are dealt with first, so the later lines
// see only strings and numeric kinds.
bool looseEquals(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull())
        return false;                                   // Null = x is Null, never True
    if (a.isEmpty() && b.isEmpty())
        return true;
    if (a.isError() || b.isError())
        return a.isError() && b.isError() && a.errorCode() == b.errorCode();
    // Empty equals both "" and 0, whichever of them the other side can be.
    if (a.isEmpty())
        return b.isString() ? b.string().isEmpty() : b.number() == 0;
    if (b.isEmpty())
        return a.isString() ? a.string().isEmpty() : a.number() == 0;
    if (a.isString() && b.isString())
        return a.string() == b.string();
    if (numericKind(a) && numericKind(b))
        return a.number() == b.number();
    // A numeric Variant is always less than a string Variant.
    return false;
}

// ---- Conversions ------------------------------------------------------------------------

QString CStr(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty: return QString();
    case VarType::Null: detail::raise(94);
    case VarType::Boolean: return v.boolean() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer:
    // Going through qint64 prints a plain integer, with no decimal point or exponent.
    case VarType::Long: return QString::number(static_cast<qint64>(v.number()));
    case VarType::Double:
    case VarType::Currency: return numberToString(v.number());
    case VarType::Date: return detail::dateToString(v.number());
    case VarType::String: return v.string();
    case VarType::Error: return QStringLiteral("Error ") + QString::number(v.errorCode());
    }
    return QString();
}

double CDbl(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty: return 0.0;
    case VarType::Null: detail::raise(94);
    case VarType::String: {
        double d = 0;
        if (!parseNumber(v.string(), &d))
            detail::raise(13);
        return d;
    }
    case VarType::Error: detail::raise(13);
    // Boolean True gives -1 here and a Date gives its serial.
    default: return v.number();
    }
}

namespace {
// Banker's rounding on the binary value, as VB's CInt/CLng do (CInt(2.5) = 2).
double roundToInteger(const Variant& v, double lo, double hi) {
    const double d = CDbl(v);
    const double r = std::nearbyint(d);
    // The range is checked after rounding: for CInt, 32767.4 becomes 32767 and passes, while
    // 32767.5 becomes 32768 and raises 6. NaN fails the test too.
    if (!(r >= lo && r <= hi))
        detail::raise(6);
    return r;
}
} // namespace

// Both limits are exact as doubles, so the cast cannot overflow once the check has passed.
qint32 CLng(const Variant& v) {
    return static_cast<qint32>(roundToInteger(v, std::numeric_limits<qint32>::min(),
                                              std::numeric_limits<qint32>::max()));
}

qint16 CInt(const Variant& v) {
    return static_cast<qint16>(roundToInteger(v, std::numeric_limits<qint16>::min(),
                                              std::numeric_limits<qint16>::max()));
}

bool CBool(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty: return false;
    case VarType::Null: detail::raise(94);
    case VarType::String: {
        // The words are matched without outer blanks and in any case; other text must read as a
        // number, so "0" is False and "2" is True.
        const QString t = v.string().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        double d = 0;
        if (!parseNumber(v.string(), &d))
            detail::raise(13);
        return d != 0;
    }
    case VarType::Error: detail::raise(13);
    default: return v.number() != 0;
    }
}

namespace {
// VB's date range: 100-01-01 .. 9999-12-31 23:59:59.
constexpr double kMinDate = -657434.0;
// An exclusive limit, one day past the last date, so that any time on 9999-12-31 still fits.
constexpr double kMaxDate = 2958466.0;
} // namespace

DateValue CDate(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty: return 0.0;
    case VarType::Null: detail::raise(94);
    case VarType::String: {
        DateValue d = 0;
        if (!parseDate(v.string(), &d))
            detail::raise(13);
        return d;
    }
    case VarType::Error: detail::raise(13);
    default: {
        const double d = v.number();
        // Negative serials carry the time away from zero: -657434.75 is 18:00 on the first day.
        // That is why the lower limit lies a whole day further down.
        if (!(d > kMinDate - 1 && d < kMaxDate))
            detail::raise(6);
        return d;
    }
    }
}

bool IsNumeric(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty: return true;
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Boolean: return true;
    // The null pointer asks only whether the text reads as a number.
    case VarType::String: return parseNumber(v.string(), nullptr);
    default: return false;       // Null, Error, and Date as VB answers for a Date Variant
    }
}

// A plain number is not a date here, even though CDate would take it as a serial.
bool IsDate(const Variant& v) {
    if (v.type() == VarType::Date)
        return true;
    if (v.isString())
        return parseDate(v.string(), nullptr);
    return false;
}

bool IsEmpty(const Variant& v) { return v.isEmpty(); }
bool IsNull(const Variant& v) { return v.isNull(); }

} // namespace vb
