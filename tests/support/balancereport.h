/*
 * Builds balance reports from short literals, so that a test can state rows, totals and line cells
 * as plain numbers and strings, and prints such reports as text. The builders nest: report turns
 * each Row into a BalanceRow through row, which in turn uses line and figures. The printers nest
 * the same way, from a report through its rows to cells and amounts. They stand in namespace
 * balances because gtest finds PrintTo by the namespace of the printed type.
 */
#pragma once
// Balance reports written in a test: the expected values the engine tests compare whole, and
// the inputs of the tests of the report's consumers (balance tables, balance sheets, cash flow,
// closing), which need no engine run. gtest prints a report row by row.

#include "accounting/report.h"

#include <QString>
#include <array>
#include <ostream>

namespace zt::test::rep {

// Amounts in the order of the balance table's columns C to J.
inline balances::BalanceFigures figures(const std::array<double, 8>& a) {
    // The pointer table fixes which amount goes to which field: a[0] becomes openingDebit and a[7]
    // closingCredit. PrintTo for BalanceFigures lists the fields in the same order, so a printed
    // row can be read against the literal in the test.
    balances::BalanceFigures f;
    common::Amount* all[] = {&f.openingDebit, &f.openingCredit, &f.periodDebit, &f.periodCredit,
                             &f.yearDebit,    &f.yearCredit,    &f.closingDebit, &f.closingCredit};
    for (std::size_t i = 0; i < 8; ++i) *all[i] = common::Amount::of(a[i]);
    return f;
}

// A report-line cell holding the number n (nothing for 0), or a text.
inline balances::ReportLine line(double n) {
    // Zero stands for an empty cell, so a cell that really holds the number 0 cannot be built
    // here. Fifteen significant digits keep binary rounding out of the text: 0.1 + 0.2 becomes
    // "0.3", and 12 becomes "12".
    balances::ReportLine l;
    if (n == 0) return l;
    l.given = true;
    l.number = n;
    l.text = QString::number(n, 'g', 15);
    return l;
}
inline balances::ReportLine textLine(const QString& text) {
    // The number stays unset even when the text looks like one, which is how the printer tells
    // "12" in quotes from the number 12. An empty text gives a cell that is not given.
    balances::ReportLine l;
    l.given = !text.isEmpty();
    l.text = text;
    return l;
}

// A row of the report with the key's account code; "借" is the debit side. An item row's key
// holds a blank after the account's code, " xxxx" making it the unclassified row.
struct Row {
    // The defaults describe a first-level debit account with zero amounts and no line number, so a
    // test names just what differs.
    Row(QString key_, QString name_, int level_ = 1, QString direction_ = QStringLiteral("借"),
        const std::array<double, 8>& amounts_ = {}, double line1_ = 0, QString category_ = QString())
        : key(std::move(key_)), name(std::move(name_)), level(level_), direction(std::move(direction_)), amounts(amounts_),
          line1(line1_), category(std::move(category_)) {}
    QString key;
    QString name;
    int level;
    QString direction;
    std::array<double, 8> amounts;
    double line1;
    QString category;
};

// Splits the key at its first inner blank. "1001" gives code 1001 and leaves the kind at its
// default, "1001 05" gives code 1001 with item 05, and "1001 xxxx" gives an unclassified row whose
// item stays empty.
inline balances::BalanceRow row(const Row& r) {
    balances::BalanceRow b;
    // The key is kept as written, outer blanks included; the trimmed copy serves the split alone.
    b.key = r.key;
    const QString t = r.key.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    b.code = blank < 0 ? t : t.left(blank);
    if (blank >= 0) {
        const QString item = t.mid(blank + 1).trimmed();
        b.kind = item == QStringLiteral("xxxx") ? balances::RowKind::Unclassified : balances::RowKind::Item;
        if (b.kind == balances::RowKind::Item) b.item = item;
    }
    b.level = r.level;
    b.name = r.name;
    b.category = r.category;
    b.direction = r.direction;
    b.debitSide = r.direction == QStringLiteral("借");
    // Just the first line cell is set from the Row; the others keep their default.
    b.lines[0] = line(r.line1);
    b.figures = figures(r.amounts);
    return b;
}

// The total is taken as given and not summed from the rows, so a test must state it itself.
// Result, notices and failure keep their defaults.
inline balances::BalanceReport report(std::initializer_list<Row> rows, const std::array<double, 8>& total) {
    balances::BalanceReport out;
    for (const Row& r : rows) out.rows.push_back(row(r));
    out.total = figures(total);
    return out;
}

} // namespace zt::test::rep

namespace balances {

inline std::string printText(const QString& s) { return s.toStdString(); }

// The overloads call one another from plain functions, so each must be declared before the one
// that uses it: figures and cells before rows, rows before reports.
inline void PrintTo(const BalanceFigures& f, std::ostream* os) {
    const common::Amount all[] = {f.openingDebit, f.openingCredit, f.periodDebit, f.periodCredit,
                                  f.yearDebit,    f.yearCredit,    f.closingDebit, f.closingCredit};
    for (const common::Amount& a : all) *os << ' ' << a.toDouble();
}

// A number is printed bare and a text in quotes, so a cell that differs just in its type shows up
// in a failed comparison.
inline void PrintTo(const ReportLine& l, std::ostream* os) {
    if (!l.given) *os << '-';
    else if (l.number) *os << *l.number;
    else *os << '"' << printText(l.text) << '"';
}

inline void PrintTo(const BalanceRow& r, std::ostream* os) {
    *os << '[' << printText(r.key) << "] code " << printText(r.code) << " item " << printText(r.item) << " kind " << int(r.kind) << " level " << r.level
        << " name " << printText(r.name) << " category " << printText(r.category) << " direction " << printText(r.direction) << (r.debitSide ? " (dr)" : " (cr)")
        << " lines";
    for (const ReportLine& l : r.lines) {
        *os << ' ';
        PrintTo(l, os);
    }
    *os << " |";
    PrintTo(r.figures, os);
}

inline void PrintTo(const RunMessages& m, std::ostream* os) {
    for (const QString& n : m.notices) *os << "\n  notice: " << printText(n);
    // The failure's fields are read after the test that there is one.
    if (m.failure)
        *os << "\n  failure: " << printText(m.failure->message) << " (title " << printText(m.failure->title) << ", item row " << m.failure->itemRow
            << (m.failure->endsCommand ? ", ends the command)" : ")");
}

inline void PrintTo(const BalanceReport& r, std::ostream* os) {
    for (const BalanceRow& row : r.rows) {
        *os << "\n  ";
        PrintTo(row, os);
    }
    *os << "\n  total:";
    PrintTo(r.total, os);
    *os << "\n  result: profit " << printText(r.result.profitCode) << " surplus " << printText(r.result.surplusCode) << " restricted "
        << printText(r.result.restrictedCode) << " lines " << r.result.unrestrictedLines[0] << ',' << r.result.unrestrictedLines[1] << ','
        << r.result.unrestrictedLines[2] << ',' << r.result.unrestrictedLines[3] << " restricted line " << r.result.restrictedLine
        << (r.result.restrictedHasChildren ? " (with children)" : "");
    // The cast selects the overload for the shared message part. Without it the call would pick
    // this same function again and recurse without end.
    PrintTo(static_cast<const RunMessages&>(r), os);
}

inline void PrintTo(const MonthlyRow& r, std::ostream* os) {
    *os << '[' << printText(r.key) << "] " << printText(r.name) << (r.debitSide ? " (dr)" : " (cr)") << " opening "
        << r.openingDebit.toDouble() << ' ' << r.openingCredit.toDouble();
    for (const MonthFigures& m : r.months)
        *os << " | " << m.debit.toDouble() << ' ' << m.credit.toDouble() << ' ' << m.closingDebit.toDouble() << ' '
            << m.closingCredit.toDouble();
}

inline void PrintTo(const MonthlyReport& r, std::ostream* os) {
    *os << "\n  months " << r.months;
    for (const MonthlyRow& row : r.rows) {
        *os << "\n  ";
        PrintTo(row, os);
    }
    *os << "\n  total: ";
    PrintTo(r.total, os);
    PrintTo(static_cast<const RunMessages&>(r), os);
}

// Prints quantity/price/amount. A missing price leaves its place empty, so quantity 5 and amount
// 100 print as 5//100, distinct from a price of 0.
inline void PrintTo(const QuantityFigures& f, std::ostream* os) {
    *os << f.quantity.toDouble() << '/';
    if (f.price) *os << f.price->toDouble();
    *os << '/' << f.amount.toDouble();
}

inline void PrintTo(const QuantityReport& r, std::ostream* os) {
    for (const QuantityRow& row : r.rows) {
        *os << "\n  [" << printText(row.key) << "] " << printText(row.name) << " unit " << printText(row.unit.text)
            << (row.debitSide ? " (dr)" : " (cr)");
        // Pointers let one loop visit the eight figures without copying them.
        for (const QuantityFigures* f : {&row.openingDebit, &row.openingCredit, &row.periodDebit, &row.periodCredit,
                                         &row.yearDebit, &row.yearCredit, &row.closingDebit, &row.closingCredit}) {
            *os << ' ';
            PrintTo(*f, os);
        }
    }
    *os << "\n  totals:";
    for (const common::Amount& a : r.totals) *os << ' ' << a.toDouble();
    PrintTo(static_cast<const RunMessages&>(r), os);
}

} // namespace balances
