#pragma once
// The audit window's two print demonstrations, drawn on any printer object: a ruled table of
// three columns and four rows, and three lines of text. Each is one whole document.

namespace print {
class Printer;
}

namespace audit {

// The table's measures in twips (single precision, each a whole number of millimetres): row
// height 4 mm, column width 30 mm, left edge 100 mm, top 5 mm.
inline constexpr float kDemoRowHeight = 226.772f;
inline constexpr float kDemoColumnWidth = 1700.787f;
inline constexpr float kDemoLeft = 5669.29f;
inline constexpr float kDemoTop = 283.465f;
// The text lines start at (100, 100) and lie one text line plus this gap (in points) apart.
inline constexpr double kDemoGapPoints = 22.68;

// "Table Header" at the table's corner, "Data 1" … "Data 12" row by row, three vertical lines
// and four horizontal ones; Arial 10 pt.
void drawTableDemo(print::Printer& p);
// "这是第一行文字", "这是第二行文字", "这是第三行文字" in the printer's own font.
void drawTextDemo(print::Printer& p);
// The gap between the text lines in twips: 22.68 points, to the nearest whole twip (half to even).
double demoGapTwips();

} // namespace audit
