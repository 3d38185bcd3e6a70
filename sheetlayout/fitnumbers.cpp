#include "sheetlayout/fitnumbers.h"

#include "platform/sheet/sheeterror.h"
#include "platform/sheet/styles.h"
#include "platform/sheet/textestimate.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace layout {

void shrinkToFit(const sheet::Range& cells) {
    cells.editXf([](sheet::XfSpec& x) {
        x.shrink = true;
        x.wrap = false;
    });
}

void fitNumbers(sheet::Worksheet& ws, const sheet::Area& area) {
    const sheet::Range r(&ws, area);
    for (int type : {sheet::xlCellTypeConstants, sheet::xlCellTypeFormulas}) {
        sheet::Range numbers;
        try {
            numbers = r.SpecialCells(type, sheet::xlNumbers);
        } catch (const sheet::SheetError&) {
            continue;   // none of the kind
        }
        shrinkToFit(numbers);
    }
}

void fitNumbers(sheet::Worksheet& ws) { fitNumbers(ws, ws.UsedRange().area()); }

void wrapToFit(const sheet::Range& cells) {
    cells.editXf([](sheet::XfSpec& x) {
        x.shrink = true;
        x.wrap = true;
    });
}

namespace {

// Pixels at 96 DPI of a text where no window measures it.
double estimatedPixels(const QString& t) { return sheet::estimatedWidth(t) * 7; }

bool overlaps(const sheet::Area& m, const sheet::Area& a) { return m.r1 <= a.r2 && m.r2 >= a.r1 && m.c1 <= a.c2 && m.c2 >= a.c1; }

// How the window measures a text; none where no window does.
sheet::Application::TextWidth measurer(sheet::Worksheet& ws) {
    sheet::Application* app = ws.application();
    return app && app->textWidthProvider ? app->textWidthProvider() : sheet::Application::TextWidth();
}

double pixels(const sheet::Application::TextWidth& measure, sheet::Worksheet& ws, int r, int c, const QString& t) {
    return measure ? measure(&ws, r, c, t) : estimatedPixels(t);
}

double fontSize(const sheet::Worksheet& ws, std::uint32_t xf) { return ws.styles().font(ws.styles().xf(xf).fontId).size; }

// The lines a text `width` pixels wide wraps into in `room`, up to `maxLines`: a wrapped line
// seldom ends at the column's edge, so a little more than the ratio.
int wrappedLines(double width, double room, int maxLines) { return std::min(maxLines, int(std::ceil(width * 1.1 / room))); }

// The points `lines` lines of a font of `size` points ask of their row.
double linesHeight(int lines, double size) { return lines * size * 1.35 + 3; }

// Row `row` at least `points` high.
void raiseRow(sheet::Worksheet& ws, int row, double points) {
    const sheet::Range r = ws.Rows(row);
    if (r.RowHeight() < points) r.setRowHeight(std::ceil(points * 4) / 4);
}

} // namespace

void fitTexts(sheet::Worksheet& ws, const sheet::Area& area, int maxLines) {
    sheet::Range texts;
    try {
        texts = sheet::Range(&ws, area).SpecialCells(sheet::xlCellTypeConstants, sheet::xlTextValues);
    } catch (const sheet::SheetError&) {
        return;   // no texts
    }
    const sheet::Application::TextWidth measure = measurer(ws);
    const sheet::Workbook& book = *ws.Parent();
    std::vector<double> sizes;        // by cell format: its font's size, 0 until looked up
    auto sizeOf = [&](std::uint32_t xf) {
        if (xf >= sizes.size()) sizes.resize(std::size_t(xf) + 1, 0);
        if (sizes[xf] <= 0) sizes[xf] = fontSize(ws, xf);
        return sizes[xf];
    };
    std::map<int, double> heights;   // row: the points its texts ask for
    std::vector<sheet::Area> fit;
    for (int i = 1; i <= texts.AreasCount(); ++i) {
        const sheet::Area a = texts.Areas(i).area();
        std::vector<sheet::Area> inside;   // the merges the area meets
        for (const sheet::Area& m : ws.merges)
            if (overlaps(m, a)) inside.push_back(m);
        if (inside.empty()) fit.push_back(a);
        auto isMerged = [&](int r, int c) {
            return std::any_of(inside.begin(), inside.end(), [&](const sheet::Area& m) { return overlaps(m, {r, c, r, c}); });
        };
        for (int c = a.c1; c <= a.c2; ++c) {
            // the room of the column less the cell's pads, as the window draws it
            const double room = sheet::Range(&ws, {1, c, 1, c}).ColumnWidth() * 7.0;
            for (int r = a.r1; r <= a.r2; ++r) {
                if (!inside.empty()) {
                    if (isMerged(r, c)) continue;
                    fit.push_back({r, c, r, c});
                }
                const sheet::Cell* cell = ws.cells.cell(r, c);
                if (!cell || cell->type != sheet::CellType::String || room <= 0) continue;
                const double size = sizeOf(cell->style);
                // no character is wider than the font's size: a text that short fits unmeasured
                if (book.stringView(cell->str).size() * size * 96.0 / 72.0 <= room) continue;
                const QString t = ws.textOf(*cell);
                const double w = pixels(measure, ws, r, c, t);
                if (w <= room) continue;
                double& h = heights[r];
                h = std::max(h, linesHeight(wrappedLines(w, room, maxLines), size));
            }
        }
    }
    if (!fit.empty()) wrapToFit(sheet::Range(&ws, fit));
    for (const auto& [r, h] : heights) raiseRow(ws, r, h);
}

void fitCaption(sheet::Worksheet& ws, int row, int col, int lastCol, int maxLines) {
    const sheet::Range caption = ws.Cells(row, col);
    if (!caption.MergeCells()) {
        int last = col;
        while (last < lastCol && ws.Cells(row, last + 1).Value().isEmpty() && !ws.Cells(row, last + 1).MergeCells()) ++last;
        if (last > col) ws.RangeOf(caption, ws.Cells(row, last)).Merge();
    }
    const sheet::Area merged = caption.MergeArea().area();
    double room = 0;   // the merged columns less the cell's pads
    for (int c = merged.c1; c <= merged.c2; ++c) room += sheet::Range(&ws, {1, c, 1, c}).ColumnWidth() * 7.0 + 5;
    room -= 5;
    const sheet::Cell* cell = ws.cells.cell(row, col);
    const QString t = cell ? ws.textOf(*cell) : QString();
    const int lines = room > 0 ? wrappedLines(pixels(measurer(ws), ws, row, col, t), room, maxLines) : 1;
    if (lines <= 1) {
        shrinkToFit(caption);
        return;
    }
    wrapToFit(caption);
    raiseRow(ws, row, linesHeight(lines, cell ? fontSize(ws, cell->style) : 11));
}

double textPixels(sheet::Worksheet& ws, int row, int col, const QString& text) { return pixels(measurer(ws), ws, row, col, text); }

double wrappedTextHeight(sheet::Worksheet& ws, int row, int col, double room, double points) {
    const sheet::Cell* cell = ws.cells.cell(row, col);
    if (!cell || cell->type != sheet::CellType::String || room <= 0) return 0;
    return wrappedTextHeight(ws, row, col, ws.textOf(*cell), room, points);
}

double wrappedTextHeight(sheet::Worksheet& ws, int row, int col, const QString& t, double room, double points) {
    if (t.isEmpty() || room <= 0) return 0;
    // no character is wider than the type's size: a text that short takes one line unmeasured
    if (t.size() * points * 96.0 / 72.0 <= room) return linesHeight(1, points);
    const sheet::Cell* cell = ws.cells.cell(row, col);
    const double own = cell ? fontSize(ws, cell->style) : 11;
    const double width = pixels(measurer(ws), ws, row, col, t) * points / (own > 0 ? own : 11);
    return linesHeight(wrappedLines(width, room, 1000), points);
}

void fitCaptionBefore(sheet::Worksheet& ws, int row, int col, int lastCol, int maxLines) {
    auto columnPixels = [&](int c) { return sheet::Range(&ws, {1, c, 1, c}).ColumnWidth() * 7.0 + 5; };
    const sheet::Area first = ws.Cells(row, col).MergeArea().area();
    int last = lastCol;
    double left = 0;   // the left edge of column c, from the caption's
    for (int c = first.c1; c < first.c2 + 1; ++c) left += columnPixels(c);
    for (int c = first.c2 + 1; c <= lastCol; ++c) {
        const sheet::Range cell = ws.Cells(row, c);
        const sheet::Area a = cell.MergeArea().area();
        const QString t = a.c1 == c ? cell.Text() : QString();
        if (t.trimmed().isEmpty()) {
            left += columnPixels(c);
            continue;
        }
        double width = 0;
        for (int k = a.c1; k <= a.c2; ++k) width += columnPixels(k);
        const double text = pixels(measurer(ws), ws, row, c, t) + 5;
        double start = left;
        const int align = cell.HorizontalAlignment();
        if (align == sheet::xlHAlignRight) start = left + width - text;
        else if (align == sheet::xlHAlignCenter || align == sheet::xlHAlignCenterAcrossSelection) start = left + (width - text) / 2;
        start = std::min(start, left);
        // the columns that end where that text begins
        last = c - 1;
        double edge = left;
        while (last > first.c2 && edge > start + 0.5) edge -= columnPixels(last--);
        break;
    }
    fitCaption(ws, row, col, std::max(last, first.c2), maxLines);
}

} // namespace layout
