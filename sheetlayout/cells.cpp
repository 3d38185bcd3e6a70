#include "sheetlayout/cells.h"

#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"

#include <QDate>

namespace layout {

namespace {
// Whether VB's calendar (100-01-01 to 9999-12-31) holds a serial: the spreadsheet gives a
// date-formatted cell's value as a date only then, and as the number it holds otherwise, which
// every reading can show (a date beyond the calendar has no text: showing one overflows).
bool inCalendar(double d) { return d > -657435.0 && d < 2958466.0; }
} // namespace

vb::Variant toVariant(const sheet::CellValue& v, bool isDate) {
    using T = sheet::CellValue::Type;
    switch (v.type()) {
    case T::Empty: return vb::Variant();
    case T::Number: return isDate && inCalendar(v.asNumber()) ? vb::Variant::date(v.asNumber()) : vb::Variant(v.asNumber());
    case T::Text: return vb::Variant(v.asText());
    case T::Boolean: return vb::Variant(v.asBoolean());
    case T::Error: return vb::Variant::error(2000 + static_cast<int>(v.asError()));
    }
    return vb::Variant();
}

QString cellText(const sheet::CellValue& v, bool isDate) {
    if (v.isError()) return sheet::errorText(v.asError());
    return vb::CStr(toVariant(v, isDate));
}

vb::Variant cellVariant(const sheet::Range& cell) { return toVariant(cell.Value(), cell.IsDate()); }

QString dateRangeText() { return QStringLiteral("超出了日期的范围（100 年 1 月 1 日至 9999 年 12 月 31 日）"); }

vb::DateValue cellDate(const sheet::CellValue& v, bool isDate, const QString& where) {
    if (v.isNumber()) {
        const double d = v.asNumber();
        // VB's Year() of a number takes it as a date; outside the calendar it fails, and such a
        // number has no text as a date either: it is shown as the number it is
        try {
            vb::Year(d);
            return d;
        } catch (const vb::VbError&) {
        }
        throw sheet::SheetError(QStringLiteral("%1的内容 %2 %3，请检查修改。").arg(where, vb::numberToString(d), dateRangeText()));
    }
    if (v.isText()) {
        vb::DateValue d = 0;
        if (vb::parseDate(v.asText().trimmed(), &d)) return d;
    }
    throw sheet::SheetError(QStringLiteral("%1的内容“%2”不是有效的日期，请检查修改。").arg(where, shortText(cellText(v, isDate))));
}

QString shortText(const QString& text) {
    constexpr qsizetype kShown = 40;
    if (text.size() <= kShown) return text;
    const qsizetype cut = text.at(kShown - 1).isHighSurrogate() ? kShown - 1 : kShown;
    return QStringLiteral("%1…（共 %2 个字符）").arg(text.left(cut)).arg(text.size());
}

bool isBlank(const sheet::CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

void DateSpan::widen(const sheet::CellValue& date) {
    if (isBlank(date)) return;
    double serial = 0;
    QDate day;
    try {
        serial = date.isNumber() ? date.asNumber() : cellDate(date, false, QString());
        day = vb::toQDate(serial);
    } catch (const std::exception&) {
        return;
    }
    if (!day.isValid()) return;
    const Month m{serial, day.year(), day.month()};
    if (!found_ || serial < first_.date) first_ = m;
    if (!found_ || serial > last_.date) last_ = m;
    found_ = true;
}

} // namespace layout
