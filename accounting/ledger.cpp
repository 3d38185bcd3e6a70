/*
 * Walks one account's lines once, carrying a running balance from row to row and writing month and
 * year totals where the period changes. The balance starts at the opening's figure, and PeriodSums
 * collects debits and credits beside it; the total rows read those sums and restart what has
 * ended. The walk compares neighbouring rows only, so the lines must already stand in date order,
 * which ledgerOrder can work out.
 */
#include "accounting/ledger.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace accounting {

using common::Amount;

QString ledgerLabel(LedgerRowKind kind, int blanks) {
    const QString pad(blanks, QLatin1Char(' '));
    switch (kind) {
    case LedgerRowKind::Opening: return pad + QStringLiteral("期初余额");
    case LedgerRowKind::MonthTotal: return pad + QStringLiteral("本月合计");
    case LedgerRowKind::YearTotal: return pad + QStringLiteral("本年累计");
    case LedgerRowKind::Line: break;
    }
    return QString();
}

std::vector<std::size_t> ledgerOrder(const std::vector<int>& days) {
    // An empty result means nothing has to move, for an empty list as well; days 5, 3, 5 give
    // positions 1, 0, 2, the stable sort keeping equal days as entered.
    if (std::is_sorted(days.begin(), days.end())) return {};
    std::vector<std::size_t> order(days.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return days[a] < days[b]; });
    return order;
}

std::vector<LedgerRow> ledgerRows(const LedgerRequest& request, const std::vector<LedgerLineValue>& lines) {
    std::vector<LedgerRow> rows;
    rows.reserve(lines.size() + lines.size() / 4 + 4);
    Amount balance = request.opening.balance;
    auto sideOf = [&](Amount b) {
        if (b.isZero()) return QStringLiteral("平");
        if (request.sides == BalanceSides::Sign) return b < Amount() ? QStringLiteral("贷") : QStringLiteral("借");
        return request.side;
    };
    if (request.opening.row) {
        LedgerRow o;
        o.kind = LedgerRowKind::Opening;
        o.period = request.opening.period;
        o.balance = balance;
        o.side = request.opening.side;
        rows.push_back(std::move(o));
    }
    PeriodSums<Amount> sums;
    auto total = [&](LedgerRowKind kind, bool yearEnds) {
        LedgerRow t;
        t.kind = kind;
        t.period = rows.back().period;
        t.balance = balance;
        t.side = sideOf(balance);
        t.yearEnds = yearEnds;
        // The kind and yearEnds must be set before this call, as close picks the sums and decides
        // on the restart by them.
        std::tie(t.debit, t.credit) = sums.close(t);
        rows.push_back(std::move(t));
    };
    // the totals of the month just ended; the year's when the next line is of another year
    // (or there is none)
    auto close = [&](const LedgerLineValue* next, int year) {
        total(LedgerRowKind::MonthTotal, false);
        total(LedgerRowKind::YearTotal, !next || next->year != year);
    };
    // whether nothing but the opening row (or what stands as it) has been written
    auto onlyOpening = [&] {
        if (rows.empty()) return true;
        if (rows.size() > 1) return false;
        const LedgerRow& first = rows.front();
        // The kind is tested first because an opening row's line is -1 and must not index the
        // lines.
        return first.kind == LedgerRowKind::Opening ||
               (request.unnumberedFirstLineOpens && !lines[std::size_t(first.line)].numbered);
    };
    int lastYear = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LedgerLineValue& l = lines[i];
        // The last row still carries the old month here, so its totals go in before this line
        // touches the balance or the sums.
        if (!onlyOpening() && l.period != rows.back().period) close(&l, lastYear);
        LedgerRow r;
        r.kind = LedgerRowKind::Line;
        r.period = l.period;
        r.line = int(i);
        r.debit = l.debit;
        r.credit = l.credit;
        // From 100, a line of debit 30 and credit 10 gives 120 on a debit-normal account and 80
        // otherwise.
        balance += request.debitNormal ? l.debit - l.credit : l.credit - l.debit;
        r.balance = balance;
        r.side = sideOf(balance);
        sums.add(l.debit, l.credit);
        rows.push_back(std::move(r));
        lastYear = l.year;
    }
    if (!onlyOpening()) close(nullptr, lastYear);
    return rows;
}

} // namespace accounting
