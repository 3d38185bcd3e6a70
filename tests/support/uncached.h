#pragma once
// A copy of a workbook package as a writer that leaves calculation to the reader stores it:
// every formula cell keeps its formula and loses its value. QtCore and libzip only, so that
// the copy owes nothing to the sheet layer it is read back with.
#include <QString>

namespace zt::test {

// Writes `out` as `in` with the value (and value type) of every formula cell of every
// worksheet removed; the number of formula cells stripped, -1 when a package does not open
// or write.
int copyWithoutFormulaValues(const QString& in, const QString& out);
// The formula cells of the package's worksheets that carry no value; -1 when it does not open.
int formulasWithoutValues(const QString& path);

} // namespace zt::test
