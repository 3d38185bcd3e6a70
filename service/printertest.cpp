/*
 * Draws a ruled table on a printer: geometry supplies the measures, drawTestTable sets the scale
 * and font, prints the header and hands over to the routine for the chosen table. The drawing
 * position is state of the printer, so it is set before each line and each cell text.
 */
#include "service/printertest.h"

namespace service {
namespace {

double cm(double v) { return v * kTwipsPerCm; }

// Row 0 is the header's band, so table rows count from 1. With a top of 2 cm and rows of 0.6 cm,
// row 1 starts at 2.6 cm, and the closing line of four rows, at r = 5, lies at 5 cm.
double rowTop(const TestTableGeometry& g, int r) { return g.top + r * g.rowHeight; }

void horizontal(print::Printer& p, const TestTableGeometry& g, int r) {
    p.setCurrentX(g.left);
    p.setCurrentY(rowTop(g, r));
    p.line(g.left + g.boundaries.back(), rowTop(g, r));
}

void text(print::Printer& p, double x, double y, int number) {
    p.setCurrentX(x);
    p.setCurrentY(y);
    p.printText(QStringLiteral("Data %1").arg(number));
}

void fourRows(print::Printer& p, const TestTableGeometry& g) {
    for (int r = 1; r <= g.rows; ++r) {
        for (double b : g.boundaries) {
            p.setCurrentX(g.left + b);
            p.setCurrentY(rowTop(g, r));
            p.line(g.left + b, rowTop(g, r + 1));
        }
        horizontal(p, g, r);
        // Numbers run across and then down: row 2 starts with 3 * 1 + 0 + 1 = 4, and row 4 ends
        // with 12.
        for (int i = 0; i < 3; ++i) text(p, g.left + g.boundaries[size_t(i)], rowTop(g, r), 3 * (r - 1) + i + 1);
    }
    horizontal(p, g, g.rows + 1);
}

void twentyRows(print::Printer& p, const TestTableGeometry& g) {
    for (double b : g.boundaries) {
        p.setCurrentX(g.left + b);
        p.setCurrentY(rowTop(g, 1));
        p.line(g.left + b, rowTop(g, g.rows + 1));
    }
    // Only columns of 2 cm or more take a text: "Data 120" is wider than the 0.8 cm ones.
    std::vector<double> textColumns;
    // The last boundary only closes the table, so it starts no column. Two of the eight columns
    // are 0.8 cm wide and drop out, which leaves six texts a row and 120 in all. The one twip
    // taken off is slack for rounding.
    for (size_t i = 0; i + 1 < g.boundaries.size(); ++i)
        if (g.boundaries[i + 1] - g.boundaries[i] >= cm(2) - 1) textColumns.push_back(g.boundaries[i]);
    int number = 0;
    for (int r = 1; r <= g.rows; ++r) {
        horizontal(p, g, r);
        for (double b : textColumns) text(p, g.left + b, rowTop(g, r) + g.textOffset, ++number);
    }
    horizontal(p, g, g.rows + 1);
}

} // namespace

TestTableGeometry geometry(TestTable table) {
    TestTableGeometry g;
    g.top = cm(2);
    g.rowHeight = cm(0.6);
    if (table == TestTable::FourRows) {
        g.left = cm(2);
        g.rows = 4;
        for (double b : {0.0, 3.0, 6.0, 9.0}) g.boundaries.push_back(cm(b));
    } else {
        g.left = cm(1.6);
        g.rows = 20;
        for (double b : {0.0, 3.6, 4.4, 6.6, 8.8, 12.4, 13.2, 15.4, 17.6}) g.boundaries.push_back(cm(b));
        g.textOffset = cm(0.12);
    }
    return g;
}

void drawTestTable(print::Printer& p, TestTable table) {
    const TestTableGeometry g = geometry(table);
    p.setScaleTwips();
    p.setFontName(QStringLiteral("Arial"));
    p.setFontSize(10);
    p.printText(QString());
    p.setCurrentX(g.left);
    p.setCurrentY(g.top);
    p.printText(QStringLiteral("Table Header"));
    if (table == TestTable::FourRows) fourRows(p, g);
    else twentyRows(p, g);
    p.endDoc();
}

} // namespace service
