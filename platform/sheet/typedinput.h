#pragma once
// What a string becomes when it is typed into a cell, as a spreadsheet program decides it.

#include "platform/sheet/cellvalue.h"

#include <QString>

namespace sheet {

struct TypedInput {
    CellValue value;            // Empty for "" and for formulas
    QString formula;            // "=..." when the input is a formula
    QString suggestedFormat;    // format the cell takes when it is General; empty = keep
    bool isDate = false;        // value is a date serial
};

// numberFormat is the cell's current format ("@" keeps the text as it is); date1904 picks the
// serial system for date input.
TypedInput parseTypedInput(const QString& input, const QString& numberFormat, bool date1904 = false);

} // namespace sheet
