#pragma once
// The numbers and texts of a sheet the program writes, printed whole. Numbers: shrink to fit on
// every cell that holds one (a value or a formula's), so that an amount wider than its column
// shows in a smaller font instead of ####, on screen, on paper and in other spreadsheet
// programs. Texts of a table: wrapped inside their column in a taller row, and smaller where
// the row still does not hold them, instead of running over the next column or being cut.

#include "platform/sheet/model.h"

namespace layout {

// Shrink to fit on every cell of the range, wrapping off (a wrapped cell does not shrink, and a
// number never wraps).
void shrinkToFit(const sheet::Range& cells);
// The same on the number cells of `area`; the other cells keep their looks.
void fitNumbers(sheet::Worksheet& ws, const sheet::Area& area);
// The same over the sheet's used range.
void fitNumbers(sheet::Worksheet& ws);

// Wrapping and shrink to fit together on every cell of the range: the sheet window draws a
// text wrapped within its cell, in a smaller font where its lines would not fit the cell's
// height (spreadsheets that let wrapping win show what the height holds).
void wrapToFit(const sheet::Range& cells);
// wrapToFit on the text cells of `area` (a table's body: captions beside it that run on over
// empty cells stay as they are), and each row grown to hold up to `maxLines` lines of its
// longest text where that text is wider than its column; merged cells keep their looks.
void fitTexts(sheet::Worksheet& ws, const sheet::Area& area, int maxLines = 3);

// A caption of a heading line (the unit, the account) that runs on over the empty cells to its
// right up to `lastCol`, where the next caption (the period) begins: merged with them, and one
// wider than they are wraps in its row grown to up to `maxLines` lines and shrinks, so that a
// long one stays whole before the next caption instead of under it. A caption already merged
// keeps its merge.
void fitCaption(sheet::Worksheet& ws, int row, int col, int lastCol, int maxLines = 2);
// fitCaption up to where the row's next text (a statement's date, its 单位：元) begins on
// paper, by that text's alignment and width: a right-aligned or centred text that runs on to
// its left takes those columns from the caption. Without a next text, up to `lastCol`.
void fitCaptionBefore(sheet::Worksheet& ws, int row, int col, int lastCol, int maxLines = 2);

// The width in pixels at 96 DPI of a text in the font of cell (row, col), as the window
// measures it or, without one, by its characters.
double textPixels(sheet::Worksheet& ws, int row, int col, const QString& text);
// The points of row height that the text of cell (row, col) asks for, wrapped within `room`
// pixels (its columns less the pads) in type of `points`: the measure a row grown for a long
// text is given, so that its type need not go below what one can read.
double wrappedTextHeight(sheet::Worksheet& ws, int row, int col, double room, double points);
// The same for a text not yet written, in the font of cell (row, col).
double wrappedTextHeight(sheet::Worksheet& ws, int row, int col, const QString& text, double room, double points);

} // namespace layout
