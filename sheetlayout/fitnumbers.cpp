#include "sheetlayout/fitnumbers.h"

#include "platform/sheet/sheeterror.h"
#include "platform/sheet/styles.h"

namespace layout {

void shrinkToFit(const sheet::Range& cells) {
    cells.editXf([](sheet::XfSpec& x) {
        x.shrink = true;
        x.wrap = false;
    });
}

void fitNumbers(sheet::Worksheet& ws, const sheet::Area& area) {
    const sheet::Range r(&ws, area);
    for (int type : {sheet::xlCellTypeConstants, sheet::xlCellTypeFormulas}) {
        sheet::Range numbers;
        try {
            numbers = r.SpecialCells(type, sheet::xlNumbers);
        } catch (const sheet::SheetError&) {
            continue;   // none of the kind
        }
        shrinkToFit(numbers);
    }
}

void fitNumbers(sheet::Worksheet& ws) { fitNumbers(ws, ws.UsedRange().area()); }

} // namespace layout
