/*
 * Compares, as text, what the stored cells show after each of two calculation passes; the first
 * text is taken before the second pass starts, because both passes work on the same workbook.
 */
#include "fuzz/recalc.h"

#include "platform/sheet/calc.h"
#include "platform/sheet/model.h"

#include <cstdio>
#include <cstdlib>

using namespace sheet;

namespace fuzz {

QString readShownText(Workbook& wb) {
    QString out;
    for (int i = 1; i <= wb.SheetCount(); ++i) {
        Worksheet* ws = wb.Sheets(i);
        ws->cells.forEachRow([&](int r, const Row& row) {
            for (const Cell& c : row.cells) {
                Range cell = ws->Cells(r, c.col);
                out += QStringLiteral("%1!%2\t%3\t%4\n").arg(ws->Name(), cell.Address(false, false), cell.Text(), cell.Formula());
            }
        });
    }
    return out;
}

void recalculateTwice(Workbook& wb) {
    recalculateAll(wb);
    const QString first = readShownText(wb);
    recalculateAll(wb);
    const QString second = readShownText(wb);
    if (first == second) return;
    const QStringList a = first.split(u'\n'), b = second.split(u'\n');
    // The size checks keep i in range when one pass gives fewer lines than the other. Just the
    // first differing line is reported, since later differences may follow from it.
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    std::fprintf(stderr, "\n==== recalculation: a second pass changed a cell\n---- first: %s\n---- second: %s\n",
                 i < a.size() ? a[i].toUtf8().constData() : "(end)", i < b.size() ? b[i].toUtf8().constData() : "(end)");
    std::abort();
}

} // namespace fuzz
