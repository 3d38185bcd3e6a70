#pragma once
// An amount cell of a staged balance table or journal read as a number. Other programs export
// amounts as text too ("1,234.50"); a comma there counts only as a thousands separator, between
// groups of three digits before the point, so that a decimal comma ("10000,50") stops the
// import instead of being read as 1,000,050. Print-style exports write a zero as a dash (-, －,
// —) and may follow an amount with its unit (1,234.50元): both read so, in either file.

#include "platform/sheet/model.h"

namespace import {

enum class AmountCell { Number, NotANumber, StrayComma };

// A print-style zero: dashes alone (-, －, —).
bool dashes(QStringView text);

// The cell's number into `out` (an empty cell, or blank text, gives 0).
AmountCell readAmountCell(const sheet::CellValue& v, double* out);

} // namespace import
