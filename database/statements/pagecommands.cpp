/*
 * Holds fixed rules for the statement pages: the commands a tab offers, the months a refresh
 * covers and the row height steps.
 */
#include "database/statements/pagecommands.h"

namespace dbstatements {

std::optional<StatementPageCommands> statementPageCommands(int tab) {
    switch (tab) {
    case 29: return StatementPageCommands{29, true, true, false, true, true, true};
    case 33: return StatementPageCommands{33, false, true, false, true, true, true};
    case 46: return StatementPageCommands{46, false, false, true, false, false, false};
    case 47: return StatementPageCommands{47, false, false, true, false, true, false};
    default: return std::nullopt;
    }
}

RefreshSpan refreshSpan(int month, int quarter) {
    // Quarter 2 with month 6 covers months 4 to 6; with month 5 it covers month 5 alone as quarter
    // 0.
    if (quarter >= 1 && quarter <= 4 && month == 3 * quarter) return {3 * quarter - 2, month, quarter};
    return {month, month, 0};
}

int rowHeightUp(int twips) { return twips < kDesignedRowHeight ? twips + 28 : twips; }
// The limit is tested before the step, so 310 becomes 282.
int rowHeightDown(int twips) { return twips > 300 ? twips - 28 : twips; }

} // namespace dbstatements
