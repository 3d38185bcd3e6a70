/*
 * Draws both demonstrations by setting the printer's current position before each item and then
 * closing the document with endDoc. The table sets its own scale and font. The text demo sets
 * neither, so it runs on the printer's current settings, and its gap from demoGapTwips fits only a
 * scale in twips.
 */
#include "audit/printdemos.h"

#include "platform/print/printer.h"

#include <cmath>

namespace audit {

void drawTableDemo(print::Printer& p) {
    const float h = kDemoRowHeight, w = kDemoColumnWidth, x0 = kDemoLeft, y0 = kDemoTop;
    p.setScaleTwips();
    p.setFontName(QStringLiteral("Arial"));
    p.setFontSize(10);
    p.printText(QString());
    p.setCurrentX(x0);
    p.setCurrentY(y0);
    p.printText(QStringLiteral("Table Header"));
    for (int i = 0; i < 4; ++i) {
        const float rowBottom = y0 + float(i + 1) * h;
        // the column lines, drawn again down to this row's bottom
        for (int j = 0; j < 3; ++j) {
            p.setCurrentX(x0 + float(j) * w);
            p.setCurrentY(y0);
            p.line(p.currentX(), rowBottom);
        }
        p.setCurrentX(x0);
        p.setCurrentY(rowBottom);
        p.line(x0 + 3 * w, p.currentY());
        for (int j = 0; j < 3; ++j) {
            p.setCurrentX(x0 + float(j) * w);
            p.setCurrentY(rowBottom);
            // The number runs on across the rows: row i = 2, column j = 1 gives 3 * 2 + 1 + 1 =
            // "Data 8".
            p.printText(QStringLiteral("Data %1").arg(3 * i + j + 1));
        }
    }
    p.setCurrentX(x0);
    p.setCurrentY(y0 + 4 * h);
    p.line(x0 + 3 * w, p.currentY());
    p.endDoc();
}

// 22.68 points at 20 twips each are 453.6, which rounds to 454.
double demoGapTwips() { return std::nearbyint(kDemoGapPoints * print::kTwipsPerPoint); }

void drawTextDemo(print::Printer& p) {
    const double gap = demoGapTwips();
    p.setCurrentX(100);
    p.setCurrentY(100);
    p.printText(QStringLiteral("这是第一行文字"));
    // Relies on printText having moved the current Y down one line, so the gap is added to that.
    p.setCurrentY(p.currentY() + gap);
    p.printText(QStringLiteral("这是第二行文字"));
    p.setCurrentY(p.currentY() + gap);
    p.printText(QStringLiteral("这是第三行文字"));
    p.endDoc();
}

} // namespace audit
