#pragma once
// Shared by the formula and recalculation targets: what a user sees of every cell after a
// recalculation.

#include <QString>

namespace sheet {
class Workbook;
}

namespace fuzz {

// Every stored cell's shown text (its number format applied), one line per cell.
QString readShownText(sheet::Workbook& wb);

// Recalculates every formula twice and aborts when the second pass changes what any cell
// shows: each formula must have come after the cells it reads.
void recalculateTwice(sheet::Workbook& wb);

} // namespace fuzz
