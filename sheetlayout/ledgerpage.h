#pragma once
// A ledger on paper, the same in both formats: A4 one page wide, its heading rows again at the
// top of every page and "第 k 页，共 n 页" at the foot.

#include "platform/sheet/model.h"

#include <QString>

namespace layout {

// `titleRows` as the spreadsheet writes them ("$4:$5"); `orientation` xlPortrait or xlLandscape.
void ledgerPageSetup(sheet::Worksheet& ws, int orientation, const QString& titleRows);

} // namespace layout
