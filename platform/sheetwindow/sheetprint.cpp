/*
 * Paints a worksheet page by page through QPainter, to the default printer or into a PDF file,
 * after the layout that layoutPages() gives. Cells are measured in pixels at 96 per inch and
 * margins in points at 72 per inch, and both are converted to device units while painting.
 * printedCell() walks the same pages with the same helpers to tell where a cell lands, so a change
 * to page order or offsets in printSheet() has to be made there too. Failures to print are thrown
 * as SheetError.
 */
#include "platform/sheetwindow/sheetprint.h"

#include "platform/sheetwindow/celllook.h"
#include "platform/sheetwindow/pagination.h"
#include "platform/sheetwindow/sheetdelegate.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>

namespace sheetwindow {

using namespace sheet;

namespace {

QString headerText(QString t, int page, int pages) {
    t.replace(QStringLiteral("&P"), QString::number(page));
    t.replace(QStringLiteral("&N"), QString::number(pages));
    // A doubled ampersand is parked as a control character, so the removal of codes below cannot
    // touch it: "A&&B" ends up as "A&B".
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    // other codes (fonts, sizes, file names) are dropped
    static const QRegularExpression codes(QStringLiteral("&(\"[^\"]*\"|\\d+|[A-Za-z])"));
    // Takes out quoted font names, numbers and single letters after an ampersand, so
    // &"Arial,Bold"&12Title leaves Title.
    t.remove(codes);
    t.replace(QChar(1), QChar('&'));
    return t;
}

// Row and column sizes in unscaled pixels. Hidden lines count as 0, so sums over a span need no
// special case for them.
struct Geometry {
    Worksheet* ws;
    // Mutable because rowH() is const and still has to ask this object for heights.
    mutable RowHeights heights{ws};
    double rowH(int r) const {
        const Row* row = ws->cells.row(r);
        return row && row->hidden ? 0 : rowPixels(heights.points(row));
    }
    double colW(int c) const { return columnHidden(ws, c) ? 0 : columnPixels(columnWidthChars(ws, c)); }
};

// Paints rows of one page: [rows] x [c1..c2] from origin (x0, y0); returns the height used.
double paintBlock(QPainter& p, Worksheet* ws, LookCache& looks, SheetIndex& index, const Geometry& g, int r1, int r2,
                  int c1, int c2, double x0, double y0, double fontScale) {
    CellPaintOptions o;
    o.index = &index;
    o.gridLines = false;
    o.fontScale = fontScale;
    o.firstCol = c1;
    o.lastCol = c2;
    double y = y0;
    for (int r = r1; r <= r2; ++r) {
        const double h = g.rowH(r);
        // A hidden row is neither painted nor given room on the page.
        if (h <= 0) continue;
        double x = x0;
        for (int c = c1; c <= c2; ++c) {
            const double w = g.colW(c);
            if (w <= 0) continue;
            const Area* m = index.mergeAt(r, c);
            if (m) {
                // A merged area is painted once, at its first cell inside this block, and only as
                // large as its part in the block. With A9:A12 merged and a page ending at row 10,
                // the next page draws it from row 11, two rows high.
                const int tr = std::max(m->r1, r1), tc = std::max(m->c1, c1);
                if (r == tr && c == tc) {
                    double mw = 0, mh = 0;
                    for (int k = tc; k <= std::min(m->c2, c2); ++k) mw += g.colW(k);
                    for (int k = tr; k <= std::min(m->r2, r2); ++k) mh += g.rowH(k);
                    // The merge's own top-left cell is passed even when it lies on an earlier
                    // page, because that cell holds the content.
                    paintCell(&p, QRect(int(x), int(y), int(mw), int(mh)), ws, looks, m->r1, m->c1, m, o);
                }
            } else {
                paintCell(&p, QRect(int(x), int(y), int(w), int(h)), ws, looks, r, c, nullptr, o);
            }
            // Also advances over the covered cells of a merge, so the columns after it keep their
            // place.
            x += w;
        }
        y += h;
    }
    return y - y0;
}

// The width of the columns a page repeats at its left when it lies right of them.
double titleColumnsWidth(const PageLayout& L, const Geometry& g, const PageSpan& cols) {
    double w = 0;
    // A page that starts at or before the last title column gets no repeat. With titles A:B, a
    // page of C:F gets the width of A and B, a page of A:H gets 0. A first column of 0 means no
    // titles.
    if (L.titleColFirst > 0 && cols.first > L.titleColLast)
        for (int c = L.titleColFirst; c <= L.titleColLast; ++c) w += g.colW(c);
    return w;
}

// The height of the rows a page repeats at its top when it lies below them.
double titleRowsHeight(const PageLayout& L, const Geometry& g, const PageSpan& rows) {
    double h = 0;
    // The same rule for rows: only pages starting below the last title row leave room for them.
    if (L.titleFirst > 0 && rows.first > L.titleLast)
        for (int r = L.titleFirst; r <= L.titleLast; ++r) h += g.rowH(r);
    return h;
}

// The left edge of a page's cells in points: the margin, or the centre of the room.
double pageLeft(const PageLayout& L, const Geometry& g, const PageSpan& cols, double titleW) {
    double left = L.marginLeft;
    if (g.ws->page_.centerHorizontally) {
        double width = titleW;
        for (int c = cols.first; c <= cols.last; ++c) width += g.colW(c);
        const double room = L.paperPoints.width() - L.marginLeft - L.marginRight;
        // Pixels become points by the scale and 72/96. With 523 points of room, 400 pixels at
        // scale 1 take 300, and the left edge moves by 111.5. Cells wider than the room stay at
        // the margin.
        left += std::max(0.0, (room - width * L.scale * 72.0 / 96.0) / 2);
    }
    return left;
}

} // namespace

// The page counts from 1 in printing order, and the rectangle is in points from the paper's
// top-left corner.
PrintedCell printedCell(Worksheet* ws, int row, int col) {
    const PageLayout L = layoutPages(ws);
    const Geometry g{ws, RowHeights(ws)};
    SheetIndex index(ws);
    const Area* m = index.mergeAt(row, col);
    const Area a = m ? *m : Area{row, col, row, col};
    int page = 0;
    for (const PageSpan& cols : L.colPages) {
        for (const PageSpan& rows : L.rowPages) {
            ++page;
            // A merge broken over pages is cut to the part on this page; the page is the one that
            // contains the row and column asked for.
            const int r1 = std::max(a.r1, rows.first), r2 = std::min(a.r2, rows.last);
            const int c1 = std::max(a.c1, cols.first), c2 = std::min(a.c2, cols.last);
            if (row < rows.first || row > rows.last || col < cols.first || col > cols.last) continue;
            const double titleW = titleColumnsWidth(L, g, cols);
            // Starts behind the repeated titles, then adds the lines of the page that come before
            // the cell.
            double x = titleW, y = titleRowsHeight(L, g, rows), w = 0, h = 0;
            for (int c = cols.first; c < c1; ++c) x += g.colW(c);
            for (int r = rows.first; r < r1; ++r) y += g.rowH(r);
            for (int c = c1; c <= c2; ++c) w += g.colW(c);
            for (int r = r1; r <= r2; ++r) h += g.rowH(r);
            const double k = L.scale * 72.0 / 96.0;
            return {page, QRectF(pageLeft(L, g, cols, titleW) + x * k, L.marginTop + y * k, w * k, h * k)};
        }
    }
    // The cell lies on none of the printed pages.
    return {};
}

int printSheet(QPrinter& printer, Worksheet* ws, const Area* area) {
    const PageLayout L = layoutPages(ws, area);
    // Puts the painter's origin at the corner of the paper. The sheet's own margins are added when
    // each page is moved into place, so the printer's are set to 0.
    printer.setFullPage(true);
    // The size is given upright and the orientation separately, so 842 x 595 points becomes 595 x
    // 842 with Landscape.
    printer.setPageSize(QPageSize(L.paperPoints.width() > L.paperPoints.height() ? L.paperPoints.transposed() : L.paperPoints,
                                  QPageSize::Point));
    printer.setPageOrientation(L.paperPoints.width() > L.paperPoints.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter p;
    // Output to a file has no printer name, so the message then names the file.
    if (!p.begin(&printer))
        throw SheetError(QStringLiteral("无法启动打印：打印机“%1”不可用").arg(printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName()));
    const double dpi = printer.logicalDpiY();
    const double ptToDev = dpi / 72.0;
    const double pxToDev = dpi / 96.0 * L.scale;
    // Point sizes are already resolved at the printer's dpi, and the painter's scaling would
    // enlarge them again. This factor cancels that: at 1200 dpi the scaling is 12.5 and the factor
    // 0.08.
    const double fontScale = 96.0 / dpi;
    LookCache looks(ws->Parent());
    SheetIndex index(ws);
    const Geometry g{ws, RowHeights(ws)};
    const int pages = L.pageCount();
    int page = 0;
    // pages go down first, then across, as spreadsheets print by default
    for (const PageSpan& cols : L.colPages) {
        for (const PageSpan& rows : L.rowPages) {
            // begin() has opened the first page already, so a new one is asked for only from the
            // second on.
            if (page > 0) printer.newPage();
            ++page;
            // Confines the shift and scaling to the cells; header and footer are drawn in plain
            // device units after restore().
            p.save();
            // a page right of the title columns repeats them at its left
            const bool titleCols = L.titleColFirst > 0 && cols.first > L.titleColLast;
            const double titleW = titleColumnsWidth(L, g, cols);
            p.translate(pageLeft(L, g, cols, titleW) * ptToDev, L.marginTop * ptToDev);
            p.scale(pxToDev, pxToDev);
            double y = 0;
            if (L.titleFirst > 0 && rows.first > L.titleLast) {
                // A page with both kinds of titles is built from four blocks: corner, title rows,
                // title columns and body. The height returned for the title rows moves the last
                // two down.
                if (titleCols) paintBlock(p, ws, looks, index, g, L.titleFirst, L.titleLast, L.titleColFirst, L.titleColLast, 0, 0, fontScale);
                y += paintBlock(p, ws, looks, index, g, L.titleFirst, L.titleLast, cols.first, cols.last, titleW, 0, fontScale);
            }
            if (titleCols) paintBlock(p, ws, looks, index, g, rows.first, rows.last, L.titleColFirst, L.titleColLast, 0, y, fontScale);
            paintBlock(p, ws, looks, index, g, rows.first, rows.last, cols.first, cols.last, titleW, y, fontScale);
            p.restore();
            const PageSetupData& pd = ws->page_;
            QFont hf(QStringLiteral("WenQuanYi Micro Hei"));
            hf.setPointSizeF(9);
            p.setFont(hf);
            p.setPen(Qt::black);
            // Header and footer are centred on the whole paper and not between the margins.
            const double pw = L.paperPoints.width() * ptToDev;
            if (!pd.centerHeader.isEmpty())
                p.drawText(QRectF(0, L.headerMargin * ptToDev, pw, 20 * ptToDev), Qt::AlignHCenter | Qt::AlignTop,
                           headerText(pd.centerHeader, page, pages));
            // The box is 20 points high and ends at the footer margin above the paper's lower
            // edge, with the text resting on its bottom.
            if (!pd.centerFooter.isEmpty())
                p.drawText(QRectF(0, (L.paperPoints.height() - L.footerMargin - 20) * ptToDev, pw, 20 * ptToDev),
                           Qt::AlignHCenter | Qt::AlignBottom, headerText(pd.centerFooter, page, pages));
        }
    }
    p.end();
    return page;
}

int printSheetToPdf(Worksheet* ws, const QString& pdfPath, const Area* area) {
    // Printing goes to a neighbouring file first, so a failed run leaves an existing PDF as it
    // was.
    const QString temp = pdfPath + QStringLiteral(".part");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temp);
    printer.setCreator(QStringLiteral("电子表格"));
    printer.setDocName(ws->Name());
    int pages = 0;
    try {
        pages = printSheet(printer, ws, area);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    if (!QFileInfo::exists(temp))
        throw SheetError(QStringLiteral("无法写入 PDF 文件“%1”").arg(pdfPath));
    // QFile::rename() does not replace an existing file, so the old PDF has to go first. This
    // happens only once the new one is on disk.
    QFile::remove(pdfPath);
    if (!QFile::rename(temp, pdfPath)) {
        QFile::remove(temp);
        throw SheetError(QStringLiteral("无法写入 PDF 文件“%1”").arg(pdfPath));
    }
    return pages;
}

int printOut(Worksheet* ws, int copies) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) throw SheetError(QStringLiteral("没有可用的打印机，无法打印工作表“%1”").arg(ws->Name()));
    QPrinter printer(info, QPrinter::HighResolution);
    // A count of 0 or less prints one copy. The number returned is the pages of a single copy.
    printer.setCopyCount(std::max(1, copies));
    printer.setDocName(ws->Name());
    return printSheet(printer, ws);
}

void installPrintProvider(Application* app) {
    // Lets the sheet layer print without depending on this code. The page count is dropped, and a
    // null application is ignored.
    if (app) app->printProvider = [](Worksheet* ws, int copies) { printOut(ws, copies); };
}

} // namespace sheetwindow
