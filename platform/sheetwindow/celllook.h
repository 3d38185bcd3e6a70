#pragma once
// How a cell looks on screen and on paper: font, colours, alignment, borders and the
// displayed text, resolved from the workbook's style table. Computing code only (QtGui),
// shared by the grid and the printer.

#include "platform/sheet/condformat.h"
#include "platform/sheet/model.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace sheetwindow {

// One border side as drawn: width 0 means none.
struct BorderPen {
    int width = 0;                 // 1 thin/hair/dashed, 2 medium, 3 thick or double
    Qt::PenStyle style = Qt::SolidLine;
    bool doubled = false;
    QColor color = Qt::black;
    bool operator==(const BorderPen& o) const {
        return width == o.width && style == o.style && doubled == o.doubled && color == o.color;
    }
};

struct CellLook {
    QFont font;
    QColor text = Qt::black;
    QColor fill;                   // invalid = no fill
    int hAlign = sheet::xlHAlignGeneral;
    int vAlign = sheet::xlVAlignBottom;
    bool wrap = false;
    bool shrink = false;           // shrink to fit: a text too wide (wrapped: too tall) is drawn smaller
    int indent = 0;
    bool locked = true;
    BorderPen left, right, top, bottom;
    std::shared_ptr<QFontMetricsF> metrics;
};

// Cached looks of one workbook's cell formats; refreshes itself when formats are added.
class LookCache {
public:
    explicit LookCache(sheet::Workbook* wb) : wb_(wb) {}
    const CellLook& look(std::uint32_t xf);
    void clear() { looks_.clear(); }
private:
    sheet::Workbook* wb_;
    std::vector<std::unique_ptr<CellLook>> looks_;
};

// The font a style-table font entry is drawn with, CJK fallbacks included.
QFont fontOf(const sheet::FontSpec& f);

// The cell format index in force at a cell: the cell's own, else its row's, else its column's.
std::uint32_t styleAt(const sheet::Worksheet* ws, int row, int col);
// The text a cell shows (number formats applied), empty for an empty cell.
QString displayText(const sheet::Worksheet* ws, int row, int col);
// Whether the cell's value is a number, date or boolean (these align right or centre under General).
bool isNumericCell(const sheet::Worksheet* ws, int row, int col);
// Horizontal alignment actually used: General becomes left for text, right for numbers,
// centre for booleans and errors.
Qt::Alignment effectiveAlignment(const CellLook& look, const sheet::Worksheet* ws, int row, int col);

// Sizes. Column widths are in characters of the default font's digit, row heights in points;
// both become pixels at the given resolution (96 = the screen's logical DPI).
int columnPixels(double widthChars, double dpi = 96.0);
int rowPixels(double heightPoints, double dpi = 96.0);
double columnWidthChars(const sheet::Worksheet* ws, int col);       // default applied
double rowHeightPoints(const sheet::Worksheet* ws, int row);        // default applied
bool columnHidden(const sheet::Worksheet* ws, int col);

// Row heights in points for many rows at once: the font size of each cell format is looked
// up once, not per cell. Agrees with rowHeightPoints.
class RowHeights {
public:
    explicit RowHeights(const sheet::Worksheet* ws) : ws_(ws) {}
    double points(const sheet::Row* row);
private:
    const sheet::Worksheet* ws_;
    std::vector<double> fontSizes_;  // by cell format; 0 = not looked up yet
};
bool rowHidden(const sheet::Worksheet* ws, int row);

// The merged area a cell belongs to, or nullptr. Scans every merge: painting goes through
// SheetIndex instead.
const sheet::Area* mergeAt(const sheet::Worksheet* ws, int row, int col);

// Where a sheet's merged areas and comments lie, for lookups per painted cell that do not
// grow with their number. It follows the sheet by itself: when the sheet's change counter
// moved it compares its copy with the sheet and rebuilds when they differ.
class SheetIndex {
public:
    explicit SheetIndex(const sheet::Worksheet* ws) : ws_(ws) {}
    // The merged area holding the cell, or nullptr; valid until the sheet next changes.
    const sheet::Area* mergeAt(int row, int col);
    bool hasComment(int row, int col);
    // The fill the sheet's conditional formats give the cell, if any.
    bool conditionalFill(int row, int col, QColor* fill);
private:
    std::shared_ptr<sheet::ConditionalFills> conditions_;
    void sync();
    static constexpr int kBandShift = 4;              // 16 rows a band
    const sheet::Worksheet* ws_;
    std::uint64_t seen_ = ~std::uint64_t(0);
    std::vector<sheet::Area> merges_;
    std::vector<std::vector<std::uint32_t>> bands_;   // merges reaching into each band of rows
    std::vector<std::uint64_t> comments_;             // sorted keys of commented cells
};

bool sameAreas(const std::vector<sheet::Area>& a, const std::vector<sheet::Area>& b);


} // namespace sheetwindow
