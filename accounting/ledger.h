#pragma once
// The ledger walk both account-set formats share: from the lines of one account (its readers
// took them in, in ledger order) and an opening, the rows of the ledger with the running
// balance and its side, and after every month a month total (本月合计) and a year-to-date
// total (本年累计), the year sums starting again with a new year. A format keeps what it reads
// and how it writes the rows, and the figures only it has (quantities, foreign amounts, the
// child columns), which follow the rows here through PeriodSums.

#include "common/amount.h"

#include <QString>

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace accounting {

enum class LedgerRowKind { Opening, Line, MonthTotal, YearTotal };

// The label of an opening or total row: blanks, then 期初余额, 本月合计 or 本年累计 (empty for
// a line). Ledgers put twenty blanks before the words; 数量金额明细账 eight.
QString ledgerLabel(LedgerRowKind kind, int blanks = 20);

// How a balance's side is named: the account's normal side (平 at 0), or the side the
// balance falls on (an item that spans accounts: 借 above 0, 贷 below, 平 at 0).
enum class BalanceSides { Normal, Sign };

// The opening of a ledger: the running balance starts from `balance` whether or not a row
// shows it.
struct LedgerOpening {
    bool row = false;            // an opening row stands first
    common::Amount balance;      // on the normal side
    QString side;                // what the opening row's side reads
    QString period;              // the opening row's yyyy-mm
};

struct LedgerRequest {
    bool debitNormal = true;     // the balance is debits less credits; else credits less debits
    QString side;                // the side a balance not 0 reads under BalanceSides::Normal
    BalanceSides sides = BalanceSides::Normal;
    LedgerOpening opening;
    // The database format's rule: a first line without a voucher number stands as the
    // opening row would, closing no month against the next line and, alone, getting no totals.
    bool unnumberedFirstLineOpens = false;
};

// What the walk needs of a line: when it falls and its two amounts (0 when empty). The
// period is the format's text of the line's month; months break where it changes, years
// where `year` does.
struct LedgerLineValue {
    QString period;
    int year = 0;
    common::Amount debit, credit;
    bool numbered = true;        // it has a voucher number
};

struct LedgerRow {
    LedgerRowKind kind = LedgerRowKind::Line;
    QString period;
    int line = -1;               // the line's index in the walk's lines (line rows)
    common::Amount debit, credit;   // a line's amounts, a total's sums
    common::Amount balance;      // the running balance after the row, on the normal side
    QString side;
    bool yearEnds = false;       // a year total after which the year sums start again
    bool operator==(const LedgerRow&) const = default;
};

// The ledger order of lines read in the order they were entered: by day (any key that grows
// with the date, such as yyyymmdd), the lines of one day in the order they came, so that a
// voucher's lines, which share its date, stay together. The positions of the lines in that
// order; empty when they stand in it already.
std::vector<std::size_t> ledgerOrder(const std::vector<int>& days);
// The day key of a date: yyyymmdd.
constexpr int dayKey(int year, int month, int day) { return (year * 100 + month) * 100 + day; }

// Puts lists that run parallel to `days` (the lines as read and what the walk takes of them)
// into ledger order; nothing moves when they stand in it already.
template <class... Lists>
void putInLedgerOrder(const std::vector<int>& days, Lists&... lists) {
    const std::vector<std::size_t> order = ledgerOrder(days);
    if (order.empty()) return;
    auto reorder = [&](auto& list) {
        std::remove_reference_t<decltype(list)> sorted;
        sorted.reserve(list.size());
        for (std::size_t i : order) sorted.push_back(std::move(list[i]));
        list = std::move(sorted);
    };
    (reorder(lists), ...);
}

// The rows: the opening row when asked for, one row per line, and at every change of month
// and after the last line the month total and the year total. No line, no totals.
std::vector<LedgerRow> ledgerRows(const LedgerRequest& request, const std::vector<LedgerLineValue>& lines);

// The month and year sums of one pair of debit and credit figures, kept along the rows of
// the walk: a format adds its own figures at the line rows and reads them at the total rows.
template <class T>
struct PeriodSums {
    T monthDebit{}, monthCredit{}, yearDebit{}, yearCredit{};
    void add(const T& debit, const T& credit) {
        monthDebit += debit;
        monthCredit += credit;
        yearDebit += debit;
        yearCredit += credit;
    }
    // The sums a total row shows (month or year, by its kind), restarting what it closes.
    std::pair<T, T> close(const LedgerRow& total) {
        if (total.kind == LedgerRowKind::MonthTotal) {
            std::pair<T, T> s{monthDebit, monthCredit};
            monthDebit = monthCredit = T{};
            return s;
        }
        std::pair<T, T> s{yearDebit, yearCredit};
        if (total.yearEnds) yearDebit = yearCredit = T{};
        return s;
    }
};

} // namespace accounting
