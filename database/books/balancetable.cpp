/*
 * Turns a finished balance report into grid texts with shading and into a sheet block for export,
 * and turns a clicked grid row back into a ledger request. The grid and the export indent names by
 * the same rule, and ledgerRequestOfRow relies on the key and name texts that balanceGridRows
 * writes.
 */
#include "database/books/balancetable.h"

#include "database/books/engine.h"
#include "database/store/utilities.h"
#include "platform/vb/vb.h"
#include "accounting/chart.h"
#include "sheetlayout/balancetable.h"

namespace dbbooks {

using balances::BalanceRow;

BalanceGridRows balanceGridRows(const balances::BalanceReport& report) {
    const std::size_t n = report.rows.size();
    BalanceGridRows g;
    g.cells.resize(n + 2);
    g.shades.assign(n, RowShade::None);
    auto amounts = [](std::array<QString, 11>& cells, const balances::BalanceFigures& f) {
        const common::Amount all[] = {f.openingDebit, f.openingCredit, f.periodDebit, f.periodCredit,
                                      f.yearDebit,    f.yearCredit,    f.closingDebit, f.closingCredit};
        for (int c = 0; c < 8; ++c)
            if (!all[c].isZero()) cells[std::size_t(3 + c)] = all[c].standardText();
    };
    for (std::size_t i = 0; i < n; ++i) {
        const BalanceRow& row = report.rows[i];
        std::array<QString, 11>& cells = g.cells[i];
        cells[0] = QString::number(i + 1);
        cells[1] = row.key;
        cells[2] = accounting::fullWidthSpaces(row.level) + row.name;
        amounts(cells, row.figures);
        const qsizetype len = row.key.size();
        // The length test for five comes first, so a level-1 row with children is still Level1.
        // Key lengths 5, 7, 9, 9 give Level1, Parent, None, None; the last account row has no
        // successor and cannot be Parent.
        if (len == 5) g.shades[i] = RowShade::Level1;
        else if (i + 1 < n && len < report.rows[i + 1].key.size()) g.shades[i] = RowShade::Parent;
    }
    // With three account rows, the empty row is numbered 4 and the total row 5.
    g.cells[n][0] = QString::number(n + 1);
    std::array<QString, 11>& total = g.cells[n + 1];
    total[0] = QString::number(n + 2);
    total[2] = kTotalLabel;
    amounts(total, report.total);
    return g;
}

sheet::Block balanceSheetBlock(const balances::BalanceReport& report) {
    std::vector<layout::BalanceTableLine> lines;
    lines.reserve(report.rows.size());
    for (const BalanceRow& row : report.rows)
        lines.push_back({row.key, accounting::fullWidthSpaces(row.level) + row.name, row.figures.columns()});
    return layout::balanceTableBlock(lines, report.total.columns(), kTotalLabel);
}

std::optional<dbwindow::LedgerRequest> ledgerRequestOfRow(const QString& key, const QString& name,
                                                          const QString& nextKey) {
    const auto dropBlank = [](const QString& k) { return k.startsWith(QLatin1Char(' ')) ? k.mid(1) : k; };
    const QString s = dropBlank(key);
    // The empty row and the total row have no key and stop here.
    if (s.isEmpty()) return std::nullopt;
    dbwindow::LedgerRequest rq;
    // The first blank separates account and item: "11220 1003" gives account "11220", item "1003"
    // and category 1.
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        rq.account = s;
        return rq;
    }
    rq.account = s.left(blank);
    rq.itemCode = s.mid(blank + 1);
    // A key ending in the blank has no item code; the null character is no digit, so the category
    // becomes 0.
    const QChar first = rq.itemCode.isEmpty() ? QChar() : rq.itemCode[0];
    rq.category = first.isDigit() ? first.digitValue() : 0;
    rq.itemText = rq.itemCode + QLatin1Char(' ') + store::TrimLeadingSpaces(name);
    const QString next = dropBlank(nextKey);
    // After "11220 1003", the key "11220 100301" marks a parent item, while "11220 1004" or an
    // empty key leaves it a leaf.
    rq.itemIsLeaf = !(next.size() > s.size() && next.startsWith(s));
    return rq;
}

} // namespace dbbooks
