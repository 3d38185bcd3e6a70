/*
 * Builds a ReportLine from the parts of a cell and rounds its number to a whole line number.
 */
#include "accounting/reportline.h"

#include "platform/vb/vb.h"

namespace accounting {

balances::ReportLine reportLine(bool given, const QString& text, std::optional<double> number) {
    balances::ReportLine line;
    line.given = given;
    line.text = text;
    if (given) line.number = number;
    return line;
}

std::int32_t lineNumber(const balances::ReportLine& line) {
    if (!line.number) return 0;
    try {
        // CLng rounds halves to even (2.5 gives 2, 3.5 gives 4) and throws on overflow.
        return vb::CLng(vb::Variant(*line.number));
    } catch (const vb::VbError&) {
        return 0;
    }
}

} // namespace accounting
