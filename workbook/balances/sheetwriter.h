#pragma once
// The sheet steps of the balance tables, in sheetlayout since the database format's export
// of 科目余额表 writes through them too; named here as the balance commands always have.

#include "sheetlayout/balancetable.h"

namespace balances {

using layout::TableHeading;
using layout::TableLayout;
using layout::codeAt;
using layout::pasteRowFormats;
using layout::fillRows;
using layout::outlineRows;
using layout::writeHeader;
using layout::clearWaitingText;
using layout::rowHeights;
using layout::writeTableRows;
using layout::writeBalanceTableSheet;

} // namespace balances
