#pragma once
// Small drawing helpers shared by the statement template sheets.

#include "platform/sheet/model.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <vector>

namespace tpl::look {

inline const QString kAmount = QStringLiteral("#,##0.00");
inline const QString kLineNumber = QStringLiteral("0_ ");
constexpr std::int64_t kHeadFill = 0xF2E6DD;   // light blue-grey (BGR), as the balance tables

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

// Row 1: the title merged over A to `lastColumn`, large and bold.
inline void title(sheet::Worksheet& ws, const QString& text, int lastColumn) {
    const sheet::Range t = area(ws, 1, 1, 1, lastColumn);
    t.Merge();
    ws.Cells(1, 1).setValue(sheet::CellValue::text(text));
    t.Font().setBold(true);
    t.Font().setSize(18);
    t.setHorizontalAlignment(sheet::xlHAlignCenter);
    t.setVerticalAlignment(sheet::xlVAlignCenter);
    t.setRowHeight(32);
}

// Rows 2-4 of a four-column statement: the form code in D2, the unit line in row 3 and the
// column heads in row 4.
inline void fourColumnHead(sheet::Worksheet& ws, const QString& formCode, const QStringList& heads) {
    using sheet::CellValue;
    ws.Cells(2, 4).setValue(CellValue::text(formCode));
    ws.Cells(2, 4).setHorizontalAlignment(sheet::xlHAlignRight);
    ws.Cells(3, 1).setValue(CellValue::text(QStringLiteral("编制单位：")));
    ws.Cells(3, 4).setValue(CellValue::text(QStringLiteral("单位：元")));
    ws.Cells(3, 4).setHorizontalAlignment(sheet::xlHAlignRight);
    for (int c = 1; c <= 4; ++c) ws.Cells(4, c).setValue(CellValue::text(heads.value(c - 1)));
    const sheet::Range head = area(ws, 4, 1, 4, 4);
    head.Font().setBold(true);
    head.setHorizontalAlignment(sheet::xlHAlignCenter);
    head.setVerticalAlignment(sheet::xlVAlignCenter);
    head.Interior().setColor(kHeadFill);
}

// "=C5-C6+C13": the rows of the lines a total names (negative: subtracted), in the order named.
inline QString totalFormula(const QHash<int, int>& rowOfLine, const std::vector<int>& terms, const QString& column) {
    QString f;
    for (int t : terms) {
        const QString sign = t < 0 ? QStringLiteral("-") : (f.isEmpty() ? QString() : QStringLiteral("+"));
        f += sign + column + QString::number(rowOfLine.value(std::abs(t)));
    }
    return QStringLiteral("=") + f;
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
