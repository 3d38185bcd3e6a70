#include "database/statements/pagecommands.h"

namespace dbstatements {

namespace {

// The value of the leading digits after any blanks; 0 when there are none.
int leadingNumber(const QString& part) {
    int i = 0;
    while (i < part.size() && part[i] == QLatin1Char(' ')) ++i;
    int v = 0;
    for (; i < part.size() && part[i] >= QLatin1Char('0') && part[i] <= QLatin1Char('9'); ++i) v = v * 10 + (part[i].unicode() - '0');
    return v;
}

} // namespace

std::optional<StatementPageCommands> statementPageCommands(int tab) {
    switch (tab) {
    case 29: return StatementPageCommands{29, true, true, false, true, true, true};
    case 33: return StatementPageCommands{33, false, true, false, true, true, true};
    case 46: return StatementPageCommands{46, false, false, true, false, false, false};
    case 47: return StatementPageCommands{47, false, false, true, false, true, false};
    default: return std::nullopt;
    }
}

ReportMonth refreshPeriod(const QString& caption, int lastVoucherYear, int lastVoucherMonth) {
    ReportMonth m{leadingNumber(caption.mid(0, 4)), leadingNumber(caption.mid(7, 2))};
    if (m.year == 0) m.year = lastVoucherYear;
    if (m.month == 0) m.month = lastVoucherMonth;
    return m;
}

RefreshSpan refreshSpan(int month, int quarter) {
    if (quarter >= 1 && quarter <= 4 && month == 3 * quarter) return {3 * quarter - 2, month, quarter};
    return {month, month, 0};
}

int rowHeightUp(int twips) { return twips < kDesignedRowHeight ? twips + 28 : twips; }
int rowHeightDown(int twips) { return twips > 300 ? twips - 28 : twips; }

} // namespace dbstatements
