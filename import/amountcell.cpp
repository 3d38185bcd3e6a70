#include "import/amountcell.h"

#include "sheetlayout/readers/cells.h"

#include <QRegularExpression>

namespace import {

bool dashes(QStringView t) {
    if (t.isEmpty()) return false;
    for (const QChar c : t)
        if (c != QLatin1Char('-') && c != QChar(u'－') && c != QChar(u'—') && c != QChar(u'–') && c != QChar(u'―')) return false;
    return true;
}

AmountCell readAmountCell(const sheet::CellValue& given, double* out) {
    sheet::CellValue v = given;
    if (v.isText()) {
        const QString t = v.asText().trimmed();
        if (dashes(t)) {
            *out = 0;
            return AmountCell::Number;
        }
        // an amount followed by its unit, as printed (1,234.50元)
        if (t.endsWith(QChar(u'元')) && t.size() > 1) v = sheet::CellValue::text(t.chopped(1).trimmed());
    }
    if (v.isText() && v.asText().contains(QLatin1Char(','))) {
        // a sign, a currency sign or brackets around digits grouped by three before the point
        static const QRegularExpression grouped(QStringLiteral("^[^0-9,]*[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]*)?[^0-9,]*$"));
        if (!grouped.match(v.asText().trimmed()).hasMatch()) return AmountCell::StrayComma;
    }
    return readers::cellNumber(v, out) ? AmountCell::Number : AmountCell::NotANumber;
}

} // namespace import
