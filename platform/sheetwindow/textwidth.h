#pragma once
// The width of a cell's shown text in its font as the sheet window draws it, for fitting
// columns (Range::AutoFit). Computing code: QtGui fonts, no widgets.

#include "platform/sheet/model.h"

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

class QFontMetricsF;

namespace sheetwindow {

// Pixels at 96 DPI of the text the cell shows, plus its indent.
double shownTextWidth(sheet::Worksheet* ws, int row, int col);

// The same for the cells of one fit, given the text each shows: each style's font is looked up
// once and each distinct text shaped once per font, since a long list repeats its accounts,
// dates and summaries; numbers of one shape share a measure where the font allows it.
class ShownTextWidths {
public:
    double operator()(sheet::Worksheet* ws, int row, int col, const QString& shown);
private:
    struct Look { const QFontMetricsF* metrics = nullptr; int indent = 0; };
    struct FontWidths {
        const QFontMetricsF* metrics = nullptr;
        bool plainDigits = false;   // digits measured as 0s (see textwidth.cpp)
        QHash<QString, double> known;
    };
    const sheet::StyleTable* table_ = nullptr;
    std::vector<Look> byXf_;
    std::vector<FontWidths> widths_;
    QString zeros_;                 // the text with its digits as 0s, room kept between calls
};

// Makes AutoFit measure with the window's fonts. The program's workbook manager installs it;
// tools without windows may call it themselves (a QGuiApplication must exist).
void installTextWidthProvider(sheet::Application* app);

} // namespace sheetwindow
