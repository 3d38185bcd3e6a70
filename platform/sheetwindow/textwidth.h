#pragma once
// The width of a cell's shown text in its font as the sheet window draws it, for fitting
// columns (Range::AutoFit). Computing code: QtGui fonts, no widgets.

#include "platform/sheet/model.h"

namespace sheetwindow {

// Pixels at 96 DPI of the text the cell shows, plus its indent.
double shownTextWidth(sheet::Worksheet* ws, int row, int col);

// Makes AutoFit measure with the window's fonts. The program's workbook manager installs it;
// tools without windows may call it themselves (a QGuiApplication must exist).
void installTextWidthProvider(sheet::Application* app);

} // namespace sheetwindow
