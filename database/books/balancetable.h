#pragma once
// The account balance table of the database format as its page and its export show the
// engine's report: the grid's texts and shading, the sheet block, and the period read back
// from the page's caption. Pure functions of the report; no widgets.

#include "database/window/ledgeryears.h"
#include "platform/sheet/model.h"
#include "accounting/report.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace dbbooks {


enum class RowShade { None, Level1, Parent };

// The rows of the page's grid below its two header rows: the account rows, the empty row
// and the total row. Column 0 the number, 1 the key, 2 the name after as many ideographic
// spaces as the row's level, 3-10 the amounts in the
// "Standard" form (a zero left empty, on the total row too).
struct BalanceGridRows {
    std::vector<std::array<QString, 11>> cells;
    // Per account row: level-1 (a key of five characters), parent (a key shorter than the
    // next row's) or none; the empty and total rows have none.
    std::vector<RowShade> shades;
};
BalanceGridRows balanceGridRows(const balances::BalanceReport& report);

// The export's block for A6:J: the rows with the names above, the empty row and the total
// row (this format's label, its zeros written).
sheet::Block balanceSheetBlock(const balances::BalanceReport& report);

// The ledger 明细账 opens for a row of the page's grid, from its key (column 1), its name
// (column 2) and the next row's key: an account row asks for the account; an item row for the
// item, its category the item code's first digit (0 for the unclassified "xxxx", the whole
// account), its text the code and the name without the indentation, and the item with its
// sub-items when the next row is a longer item of the same account. None for the empty and
// the total row.
std::optional<dbwindow::LedgerRequest> ledgerRequestOfRow(const QString& key, const QString& name,
                                                          const QString& nextKey);

} // namespace dbbooks
