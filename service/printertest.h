#pragma once
// The printer test's two ruled tables, drawn on any printer object in twips: a table of four
// rows and three columns, and one of twenty rows and eight columns. One call draws one
// one-page document and ends it.

#include "platform/print/printer.h"

#include <vector>

namespace service {

inline constexpr double kTwipsPerCm = 566.93;

enum class TestTable { FourRows = 1, TwentyRows = 2 };

struct TestTableGeometry {
    double left = 0, top = 0;            // margins, twips
    double rowHeight = 0;                // twips
    int rows = 0;
    std::vector<double> boundaries;      // column boundaries from the left margin, twips
    double textOffset = 0;               // cell texts below a row's top line, twips
};
TestTableGeometry geometry(TestTable table);

// The table's document: "Table Header", the lines and the cell texts, then the end of document.
void drawTestTable(print::Printer& printer, TestTable table);

} // namespace service
