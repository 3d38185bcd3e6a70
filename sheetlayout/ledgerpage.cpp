/*
 * Applies a fixed paper size, margins and page-number footer to one worksheet, leaving only the
 * orientation and the repeated heading rows to the caller.
 */
#include "sheetlayout/ledgerpage.h"

namespace layout {

void ledgerPageSetup(sheet::Worksheet& ws, int orientation, const QString& titleRows) {
    sheet::PageSetup ps = ws.PageSetup();
    ps.setOrientation(orientation);
    ps.setPaperSize(sheet::xlPaperA4);
    ps.setZoom(0);
    ps.setFitToPagesWide(1);
    // Zero leaves the page count downwards open.
    ps.setFitToPagesTall(0);
    ps.setLeftMargin(36);
    ps.setRightMargin(36);
    ps.setTopMargin(42);
    ps.setBottomMargin(42);
    ps.setPrintTitleRows(titleRows);
    ps.setCenterFooter(QStringLiteral("第 &P 页，共 &N 页"));
}

} // namespace layout
