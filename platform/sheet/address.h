#pragma once
// Cell addresses: column letters, A1 and R1C1 references.

#include <QString>
#include <string>

namespace sheet {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

struct CellRef { int row = 0; int col = 0; };          // 1-based
struct Area { int r1 = 0, c1 = 0, r2 = 0, c2 = 0; };   // 1-based, inclusive, normalised
inline bool wholeColumns(const Area& a) { return a.r1 == 1 && a.r2 == kMaxRows; }
inline bool wholeRows(const Area& a) { return a.c1 == 1 && a.c2 == kMaxCols; }

QString columnName(int col);                            // 1 -> "A", 27 -> "AA"
QString cellAddress(int row, int col);                  // 3, 2 -> "B3"
void appendColumnName(std::string& out, int col);       // fast path for the writer
char* putColumnName(char* out, int col);                // the same into a buffer; past its end
int columnNumber(const QString& letters);               // "AA" -> 27, 0 when not letters
// "B3", "$B$3", "A1:C4", "A:C", "3:5"; false on anything else (no sheet prefix)
bool parseArea(const QString& text, Area* out);
// "$A$1", "$A$1:$J$20"; a single cell when the area is one cell
QString formatArea(const Area& a, bool rowAbs = true, bool colAbs = true);
// Quotes a sheet name for a reference when it needs it ('My sheet'!A1)
QString quoteSheetName(const QString& name);
// Converts an R1C1 reference text (with optional sheet prefix, optional leading "=",
// relative parts measured from baseRow/baseCol) into A1 form; false when it is not one.
bool r1c1ToA1(const QString& r1c1, int baseRow, int baseCol, QString* a1);

} // namespace sheet
