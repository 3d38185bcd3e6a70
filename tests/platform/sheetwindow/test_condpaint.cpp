// Conditional fills as the grid and the printer paint them: a cell whose rule holds gets the
// rule's fill, the others keep their own; an edit changes what is painted.

#include "platform/sheetwindow/celllook.h"
#include "platform/sheetwindow/sheetdelegate.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace sheet;
using namespace sheetwindow;

QColor painted(Worksheet* ws, LookCache& looks, SheetIndex& index, int r, int c) {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    CellPaintOptions o;
    o.gridLines = false;
    o.index = &index;
    paintCell(&p, QRect(0, 0, 40, 20), ws, looks, r, c, nullptr, o);
    p.end();
    return img.pixelColor(3, 3);
}

TEST(ConditionalPaint, RuleRowsAreFilled) {
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    for (int r = 1; r <= 4; ++r) ws->Cells(r, 4).setValue(CellValue::text(r == 3 ? QStringLiteral("合计") : QStringLiteral("行")));
    const int i = ws->addExpressionCondition(ws->RangeA1(QStringLiteral("A1:E4")), QStringLiteral("=$D1=\"合计\""));
    ws->setConditionThemeFill(i, 9, 0.799981688894314);
    LookCache looks(wb);
    SheetIndex index(ws);
    struct Case { int r, c; bool filled; };
    const Case cases[] = {{3, 1, true}, {3, 5, true}, {2, 1, false}, {3, 6, false}};
    for (const Case& k : cases) EXPECT_EQ(painted(ws, looks, index, k.r, k.c) != QColor(Qt::white), k.filled) << k.r << "," << k.c;
    ws->Cells(2, 4).setValue(CellValue::text(QStringLiteral("合计")));
    EXPECT_NE(painted(ws, looks, index, 2, 1), QColor(Qt::white));
}

} // namespace
