#pragma once
// Page layout of a sheet for printing: the printed area, paper, margins, scale (zoom or
// fit-to-pages), manual and automatic page breaks and repeated title rows and columns. Computing code:
// no widgets, no printer; lengths are in 96-DPI pixels of the sheet unless named points.

#include "platform/sheet/model.h"

#include <QSizeF>
#include <vector>

namespace sheetwindow {

struct PageSpan { int first = 0, last = 0; };   // inclusive rows or columns

struct PageLayout {
    sheet::Area area;                 // what is printed
    QSizeF paperPoints;               // paper size after orientation
    double marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;   // points
    double headerMargin = 0, footerMargin = 0;                                  // points
    double scale = 1.0;               // sheet pixels -> printed size (1 = 100 %)
    std::vector<PageSpan> rowPages;   // down
    std::vector<PageSpan> colPages;   // across
    int titleFirst = 0, titleLast = 0; // repeated rows, 0 = none
    int titleColFirst = 0, titleColLast = 0;   // repeated columns, 0 = none
    int pageCount() const { return int(rowPages.size() * colPages.size()); }
};

// Paper size in points (portrait) for a paper code; A4 when unknown.
QSizeF paperSizePoints(int xlPaperSize);

// Lays out the sheet's print area (or the used range) or, when given, the area `only`
// (printing a selection) with the sheet's page setup.
PageLayout layoutPages(sheet::Worksheet* ws, const sheet::Area* only = nullptr);

// The rows before which a page begins, manual and automatic, in order (the sheet's
// horizontal page breaks as the spreadsheet reports them).
std::vector<int> horizontalPageBreaks(sheet::Worksheet* ws);

// Makes the application's sheets report these breaks through PageSetup::HPageBreaks, so
// that commands reading a sheet's page breaks see the automatic ones too. The program's
// workbook manager installs it; tools without windows may call it themselves.
void installPageBreakProvider(sheet::Application* app);

} // namespace sheetwindow
