#include "sheetlayout/cells.h"

#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"

namespace layout {

vb::Variant toVariant(const sheet::CellValue& v, bool isDate) {
    using T = sheet::CellValue::Type;
    switch (v.type()) {
    case T::Empty: return vb::Variant();
    case T::Number: return isDate ? vb::Variant::date(v.asNumber()) : vb::Variant(v.asNumber());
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

vb::DateValue cellDate(const sheet::CellValue& v, bool isDate, const QString& where) {
    if (v.isNumber()) {
        const double d = v.asNumber();
        // VB's Year() of a number takes it as a date; outside the calendar it fails.
        try {
            vb::Year(d);
            return d;
        } catch (const vb::VbError&) {
        }
    } else if (v.isText()) {
        vb::DateValue d = 0;
        if (vb::parseDate(v.asText().trimmed(), &d)) return d;
    }
    Q_UNUSED(isDate);
    throw sheet::SheetError(QStringLiteral("%1的内容“%2”不是有效的日期，请检查修改。").arg(where, cellText(v, isDate)));
}

bool isBlank(const sheet::CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

} // namespace layout
