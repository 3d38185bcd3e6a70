#include "workbook/statements/lines.h"

#include "sheetlayout/readers/cells.h"

namespace statements {

std::optional<double> templateLine(const sheet::CellValue& v) {
    if (v.isNumber()) return v.asNumber();
    if (!v.isText() || v.asText().trimmed().isEmpty()) return std::nullopt;
    double d = 0;
    if (readers::cellNumber(v, &d)) return d;
    return std::nullopt;
}

} // namespace statements
