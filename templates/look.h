#pragma once
// Small drawing helpers shared by the statement template sheets.

#include "platform/sheet/model.h"

#include <QString>

namespace tpl::look {

inline sheet::Range area(sheet::Worksheet& ws, int r1, int c1, int r2, int c2) {
    return ws.RangeOf(ws.Cells(r1, c1), ws.Cells(r2, c2));
}

// Thin lines around and inside every cell of the range.
inline void grid(const sheet::Range& r) {
    for (int edge : {sheet::xlEdgeLeft, sheet::xlEdgeTop, sheet::xlEdgeBottom, sheet::xlEdgeRight, sheet::xlInsideVertical,
                     sheet::xlInsideHorizontal}) {
        r.Borders(edge).setLineStyle(sheet::xlContinuous);
        r.Borders(edge).setWeight(sheet::xlThin);
    }
}

// A statement prints on one A4 page with half-inch margins.
inline void onePageA4(sheet::Worksheet& ws, int orientation, const QString& printArea) {
    sheet::PageSetup ps = ws.PageSetup();
    ps.setOrientation(orientation);
    ps.setPaperSize(sheet::xlPaperA4);
    ps.setZoom(0);
    ps.setFitToPagesWide(1);
    ps.setFitToPagesTall(1);
    ps.setLeftMargin(36);
    ps.setRightMargin(36);
    ps.setTopMargin(36);
    ps.setBottomMargin(36);
    ps.setPrintArea(printArea);
}

} // namespace tpl::look
