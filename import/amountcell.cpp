#include "import/amountcell.h"

#include "sheetlayout/readers/cells.h"

#include <QRegularExpression>

namespace import {

AmountCell readAmountCell(const sheet::CellValue& v, double* out) {
    if (v.isText() && v.asText().contains(QLatin1Char(','))) {
        // a sign, a currency sign or brackets around digits grouped by three before the point
        static const QRegularExpression grouped(QStringLiteral("^[^0-9,]*[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]*)?[^0-9,]*$"));
        if (!grouped.match(v.asText().trimmed()).hasMatch()) return AmountCell::StrayComma;
    }
    return readers::cellNumber(v, out) ? AmountCell::Number : AmountCell::NotANumber;
}

} // namespace import
