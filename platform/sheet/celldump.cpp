/*
 * Builds the listing in one string: the stored rows supply each cell's type and whether it has a
 * formula, a Range supplies its value, formula, address and number format, and the caller's escape
 * function runs over the last two fields.
 */
#include "platform/sheet/celldump.h"

#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"

#include <QTextStream>

namespace sheet {

namespace {

const char* typeName(CellType t) {
    switch (t) {
    case CellType::Number: return "number";
    case CellType::String: return "text";
    case CellType::Boolean: return "boolean";
    case CellType::Error: return "error";
    default: return "empty";
    }
}

} // namespace

QString cellLines(Worksheet& ws, FieldEscape escape) {
    QString text;
    QTextStream out(&text);
    ws.cells.forEachRow([&](int r, const Row& row) {
        for (const Cell& c : row.cells) {
            const bool hasFormula = row.formulaOf(c.col) != 0;
            // An empty-typed cell with a formula is still listed, so formulas without a stored
            // value show up too.
            if (c.type == CellType::Empty && !hasFormula) continue;
            Range cell = ws.Cells(r, c.col);
            const CellValue v = cell.Value2();
            QString value;
            // Seventeen significant digits let a double be read back exactly; 0.1 prints as
            // 0.10000000000000001.
            if (v.isNumber()) value = QString::number(v.asNumber(), 'g', 17);
            else if (v.isText()) value = v.asText();
            else if (v.isBoolean()) value = v.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            else if (v.isError()) value = errorText(v.asError());
            if (hasFormula) value += QStringLiteral("\t") + cell.Formula();
            out << cell.Address(false, false) << '\t' << typeName(c.type) << '\t' << escape(value) << '\t'
                << escape(cell.NumberFormat()) << '\n';
        }
    });
    out.flush();
    return text;
}

} // namespace sheet
