/*
 * Divides a sheet's printed area into row and column pages. layoutPages settles the area, paper
 * and margins first, then the scale, and then splits rows and columns separately, so the printed
 * pages are the grid of both lists. Row and column sizes stay at 100 % throughout; a smaller scale
 * is expressed as more room on the page. Fitting to a page count starts from an estimate and, if
 * whole rows or columns do not fit, searches for a smaller scale.
 */
#include "platform/sheetwindow/pagination.h"

#include "platform/sheetwindow/celllook.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sheetwindow {

using namespace sheet;

QSizeF paperSizePoints(int code) {
    switch (code) {
    case xlPaperLetter: return {612, 792};
    case xlPaperA3: return {842, 1191};
    case xlPaperA5: return {420, 595};
    case xlPaperB5: return {516, 729};   // JIS B5, as Chinese printers use it
    default: return {595, 842};
    }
}

namespace {

// Only the part before the first comma is used: "$A$1:$C$9,$E$1:$F$4" becomes "A1:C9". Empty text
// returns false, which callers take as not set.
bool parseFirstArea(const QString& text, Area* out) {
    const QString first = text.section(',', 0, 0).remove('$');
    return !first.isEmpty() && parseArea(first, out);
}

// Splits first..last into pages of at most `room` pixels, forced breaks before `forced`.
std::vector<PageSpan> split(int first, int last, double room, const std::vector<int>& forced,
                            const std::function<double(int)>& size) {
    std::vector<PageSpan> pages;
    if (last < first) return pages;
    PageSpan cur{first, first};
    double used = 0;
    bool empty = true;
    for (int i = first; i <= last; ++i) {
        const double s = size(i);
        // The binary search needs the forced breaks in ascending order. A break before the very
        // first item is ignored, since it would make an empty page.
        const bool force = !empty && std::binary_search(forced.begin(), forced.end(), i);
        // An item larger than the room still gets a page of its own, so the loop always advances.
        // With room 100 and sizes 60, 50, 120 and 10, each item lands on its own page. The 0.01
        // absorbs rounding in the sums.
        if (force || (!empty && used + s > room + 0.01)) {
            pages.push_back(cur);
            cur = {i, i};
            used = 0;
        }
        cur.last = i;
        used += s;
        empty = false;
    }
    pages.push_back(cur);
    return pages;
}

} // namespace

PageLayout layoutPages(Worksheet* ws, const Area* only) {
    PageLayout L;
    sheet::PageSetup ps = ws->PageSetup();
    const PageSetupData& pd = ws->page_;
    Area area;
    if (only) area = *only;
    else if (!parseFirstArea(ps.PrintArea(), &area)) area = ws->UsedRange().area();
    // Stops at the last stored row, so a print area of whole columns does not run to the bottom of
    // the sheet. At least the first row is kept.
    area.r2 = std::min(area.r2, std::max(area.r1, std::max(ws->cells.maxRow(), area.r1)));
    // An area reaching the last column is cut back to the used columns in the same way.
    if (area.c2 >= kMaxCols) area.c2 = std::max(area.c1, ws->UsedRange().area().c2);
    L.area = area;

    QSizeF paper = paperSizePoints(pd.paperSize);
    if (pd.orientation == xlLandscape) paper.transpose();
    L.paperPoints = paper;
    // Margins are held in inches, and 72 converts them to points: 0.75 becomes 54.
    L.marginLeft = pd.left * 72; L.marginRight = pd.right * 72;
    L.marginTop = pd.top * 72; L.marginBottom = pd.bottom * 72;
    L.headerMargin = pd.header * 72; L.footerMargin = pd.footer * 72;

    Area titles;
    if (parseFirstArea(ps.PrintTitleRows(), &titles)) { L.titleFirst = titles.r1; L.titleLast = titles.r2; }
    if (parseFirstArea(ps.PrintTitleColumns(), &titles)) { L.titleColFirst = titles.c1; L.titleColLast = titles.c2; }

    // One instance serves all the passes over the rows below, so each format's font size is looked
    // up once.
    RowHeights heights(ws);
    auto rowPx = [&](int r) -> double {
        const Row* row = ws->cells.row(r);
        return row && row->hidden ? 0.0 : rowPixels(heights.points(row));
    };
    auto colPx = [&](int c) -> double { return columnHidden(ws, c) ? 0.0 : columnPixels(columnWidthChars(ws, c)); };

    const double toPx = 96.0 / 72.0;
    // At least 36 points are left however wide the margins are, which keeps the room positive for
    // the divisions below. The result is in 96-DPI pixels, like the row and column sizes.
    const double roomW = std::max(36.0, paper.width() - L.marginLeft - L.marginRight) * toPx;
    const double roomH = std::max(36.0, paper.height() - L.marginTop - L.marginBottom) * toPx;
    double titleH = 0;
    if (L.titleFirst > 0)
        for (int r = L.titleFirst; r <= L.titleLast; ++r) titleH += rowPx(r);
    double titleW = 0;
    if (L.titleColFirst > 0)
        for (int c = L.titleColFirst; c <= L.titleColLast; ++c) titleW += colPx(c);

    if (pd.fitToPage) {
        double totalW = 0, totalH = 0;
        for (int c = area.c1; c <= area.c2; ++c) totalW += colPx(c);
        for (int r = area.r1; r <= area.r2; ++r) totalH += rowPx(r);
        double s = 1.0;
        // A negative count is read as one page, and 0 leaves that direction unlimited.
        const int wide = pd.fitToWidth < 0 ? 1 : pd.fitToWidth;
        const int tall = pd.fitToHeight < 0 ? 1 : pd.fitToHeight;
        if (wide > 0 && totalW > 0) s = std::min(s, roomW * wide / totalW);
        // Titles add height on the pages after the first, hence tall - 1 times. The scale starts
        // at 1, so fitting only shrinks; content twice as wide as its room gives 0.5.
        if (tall > 0 && totalH > 0) s = std::min(s, (roomH * tall) / (totalH + titleH * std::max(0, tall - 1)));
        L.scale = std::max(0.1, s);
    } else {
        // A zoom outside 10 to 400 is treated as 100 %.
        L.scale = (pd.zoom >= 10 && pd.zoom <= 400) ? pd.zoom / 100.0 : 1.0;
    }

    std::vector<int> manual;
    // A stored break names the row above it, while split wants the row that starts the new page: a
    // break after row 20 becomes 21.
    for (int after : pd.rowBreaks) manual.push_back(after + 1);
    std::sort(manual.begin(), manual.end());
    auto rowPagesAt = [&](double scale) {
        // Sizes are unscaled, so a scale of 0.5 doubles the room. Title rows take their height
        // from each page, but only if they need less than half of it; otherwise nothing is
        // reserved.
        const double rowRoom = roomH / scale - (titleH > 0 && titleH < roomH / scale / 2 ? titleH : 0);
        return split(area.r1, area.r2, rowRoom, manual, rowPx);
    };
    // the title columns are printed again left of every page that does not hold them
    auto colPagesAt = [&](double scale) {
        const double room = roomW / scale;
        if (titleW <= 0 || titleW >= room / 2) return split(area.c1, area.c2, room, {}, colPx);
        std::vector<PageSpan> pages = split(area.c1, area.c2, room, {}, colPx);
        if (pages.size() < 2 || pages.front().last < L.titleColLast) return pages;
        // The first page already holds the title columns and keeps the full room; only the rest is
        // split again with less. With room 600, titles 100 wide and 14 columns of 100, the pages
        // are 1 to 6, 7 to 11 and 12 to 14.
        std::vector<PageSpan> rest = split(pages[1].first, area.c2, room - titleW, {}, colPx);
        pages.resize(1);
        pages.insert(pages.end(), rest.begin(), rest.end());
        return pages;
    };
    L.rowPages = rowPagesAt(L.scale);
    L.colPages = colPagesAt(L.scale);
    // Whole columns and rows go on a page: fitted to n pages, the scale comes down as far as
    // needed for them to split into n pages, as a spreadsheet fits them (the page count only
    // falls as the scale does).
    if (pd.fitToPage) {
        const int wide = pd.fitToWidth < 0 ? 1 : pd.fitToWidth, tall = pd.fitToHeight < 0 ? 1 : pd.fitToHeight;
        auto fits = [&](double scale) {
            return (wide <= 0 || int(colPagesAt(scale).size()) <= wide) && (tall <= 0 || int(rowPagesAt(scale).size()) <= tall);
        };
        if (!fits(L.scale)) {
            double lo = 0.1, hi = L.scale;
            // Halves the interval, moving lo up to scales that fit and hi down to ones that do
            // not, until they are within 0.0001. If nothing above 0.1 fits, the scale settles at
            // 0.1 and the page count may exceed the request, since manual row breaks apply at any
            // scale.
            for (int i = 0; i < 40 && hi - lo > 1e-4; ++i) (fits((lo + hi) / 2) ? lo : hi) = (lo + hi) / 2;
            L.scale = lo;
            // The last scale tried may have been one that did not fit, so the pages are split
            // again at the chosen one.
            L.rowPages = rowPagesAt(L.scale);
            L.colPages = colPagesAt(L.scale);
        }
    }
    return L;
}

std::vector<int> horizontalPageBreaks(Worksheet* ws) {
    const PageLayout L = layoutPages(ws);
    std::vector<int> out;
    // Starts at the second page, because the first page's start is not a break.
    for (std::size_t i = 1; i < L.rowPages.size(); ++i) out.push_back(L.rowPages[i].first);
    // manual breaks below the printed area still count as the sheet's breaks
    for (int after : ws->page_.rowBreaks)
        if (after + 1 > L.area.r2) out.push_back(after + 1);
    std::sort(out.begin(), out.end());
    // Removing duplicates works only on neighbours, so the sort has to come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void installPageBreakProvider(Application* app) {
    // A null application is ignored. Installing again simply sets the same function.
    if (app) app->pageBreakProvider = &horizontalPageBreaks;
}

} // namespace sheetwindow
