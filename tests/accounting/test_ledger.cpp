// The ledger walk both formats share: each case an opening and lines, and the rows it gives
// (kind, month, debit, credit, balance, side), with no workbook and no database.

#include "accounting/ledger.h"

#include <gtest/gtest.h>

#include <QStringList>

using accounting::BalanceSides;
using accounting::LedgerLineValue;
using accounting::LedgerRequest;
using accounting::LedgerRow;
using accounting::LedgerRowKind;
using common::Amount;

namespace {

// Gives accounting::ledgerRows a request and a few lines, turns the rows it returns into short
// texts and compares these with the expected list. The helpers build the requests and lines, so a
// case states only what differs from a plain debit or credit account. Later tests use the same
// helpers to check the index from a row back to its line, and the running sums a format keeps
// beside the walk.
Amount yuan(double v) { return Amount::of(v); }

// The year is read from the first four characters, so a period must start with it: "2024-03" gives
// 2024. Only the cases about unnumbered lines pass numbered as false.
LedgerLineValue line(const char* period, double debit, double credit, bool numbered = true) {
    const QString p = QString::fromLatin1(period);
    return {p, p.left(4).toInt(), yuan(debit), yuan(credit), numbered};
}

// QString::number keeps six significant digits here and drops trailing zeros, so 0.1 reads "0.1"
// and 100 reads "100". Amounts in the cases must stay short: 1234567 would read "1.23457e+06".
QString text(Amount a) { return QString::number(a.toDouble()); }

// "L 2024-01 100 0 100 借": kind, month, debit, credit, balance, side; a year total that ends
// its year is marked "Y|".
QString shown(const LedgerRow& r) {
    // Indexed by the value of LedgerRowKind, so the letters must stand in the order of the enum,
    // and a kind added there needs its letter here.
    static const char* kinds[] = {"O", "L", "M", "Y"};
    QString s = QString::fromLatin1(kinds[int(r.kind)]);
    if (r.yearEnds) s += QLatin1Char('|');
    return s + QStringLiteral(" %1 %2 %3 %4 %5")
                   .arg(r.period, text(r.debit), text(r.credit), text(r.balance), r.side);
}

// One text for each row in the order of the walk, so a missing, extra or misplaced row fails the
// comparison as well as a wrong figure.
QStringList shown(const std::vector<LedgerRow>& rows) {
    QStringList out;
    for (const LedgerRow& r : rows) out << shown(r);
    return out;
}

// The opening balance starts the running balance whether or not row is set; row only decides if an
// opening row is shown. With 50 and no row, a credit of 50 brings the first line to 0. The
// account's side names the lines and totals, the opening's own side only the opening row.
LedgerRequest debitAccount(double opening = 0, bool row = false) {
    LedgerRequest r;
    r.debitNormal = true;
    r.side = QStringLiteral("借");
    r.opening.row = row;
    r.opening.balance = yuan(opening);
    r.opening.side = QStringLiteral("借");
    r.opening.period = QStringLiteral("2024-01");
    return r;
}

// The opening's side stays 借 from debitAccount, which does not show because this request has no
// opening row and opens at 0.
LedgerRequest creditAccount() {
    LedgerRequest r = debitAccount();
    r.debitNormal = false;
    r.side = QStringLiteral("贷");
    return r;
}

struct Case {
    const char* name;
    LedgerRequest request;
    std::vector<LedgerLineValue> lines;
    QStringList rows;
};

} // namespace

TEST(LedgerWalk, RowsOfOpeningsLinesAndTotals) {
    LedgerRequest itemSide = debitAccount();
    // With Sign the side follows the balance: -30 reads 贷 and 15 reads 借. Without it the account's
    // own side stays, as the credit account's -30 still reads 贷.
    itemSide.sides = BalanceSides::Sign;
    LedgerRequest unnumbered = debitAccount();
    // The first line, if it has no number, is then treated like an opening and gets no totals of
    // its own, but its amount stays in the sums. With 1 in January and 2 in February, the February
    // month total shows 3, where without the rule it shows 2.
    unnumbered.unnumberedFirstLineOpens = true;
    // Totals leave the opening balance out of their debit and credit but keep it in the balance.
    // Opening at 200, a debit of 100 in January and a credit of 300 in February give a year total
    // of 100 and 300 with balance 0. A computed balance of 0 reads 平. Each month ends with a month
    // and a year total, and the year total is marked as ending its year only before a new year or
    // at the end of the lines.
    const std::vector<Case> cases = {
        {"nothing at all", debitAccount(), {}, {}},
        {"an opening alone has no totals", debitAccount(500, true), {}, {"O 2024-01 0 0 500 借"}},
        {"one month: the line, its month and year totals",
         debitAccount(),
         {line("2024-03", 100, 0), line("2024-03", 0, 40)},
         {"L 2024-03 100 0 100 借", "L 2024-03 0 40 60 借", "M 2024-03 100 40 60 借", "Y| 2024-03 100 40 60 借"}},
        {"a new month closes the last; the year runs on",
         debitAccount(200, true),
         {line("2024-01", 100, 0), line("2024-02", 0, 300)},
         {"O 2024-01 0 0 200 借", "L 2024-01 100 0 300 借", "M 2024-01 100 0 300 借", "Y 2024-01 100 0 300 借",
          "L 2024-02 0 300 0 平", "M 2024-02 0 300 0 平", "Y| 2024-02 100 300 0 平"}},
        {"a new year starts the year sums again, not the balance",
         debitAccount(),
         {line("2024-12", 10, 0), line("2025-01", 5, 0)},
         {"L 2024-12 10 0 10 借", "M 2024-12 10 0 10 借", "Y| 2024-12 10 0 10 借", "L 2025-01 5 0 15 借",
          "M 2025-01 5 0 15 借", "Y| 2025-01 5 0 15 借"}},
        {"a credit account runs credits less debits; below 0 it still reads its side",
         creditAccount(),
         {line("2024-05", 0, 70), line("2024-05", 100, 0)},
         {"L 2024-05 0 70 70 贷", "L 2024-05 100 0 -30 贷", "M 2024-05 100 70 -30 贷", "Y| 2024-05 100 70 -30 贷"}},
        {"an opening row keeps the side it is given, 平 included",
         [] {
             LedgerRequest r = debitAccount(0, true);
             // The opening row takes its side from the request and does not work it out from the
             // balance, so the caller must give 平 itself for an opening of 0.
             r.opening.side = QStringLiteral("平");
             return r;
         }(),
         {line("2024-01", 1, 0)},
         {"O 2024-01 0 0 0 平", "L 2024-01 1 0 1 借", "M 2024-01 1 0 1 借", "Y| 2024-01 1 0 1 借"}},
        {"an opening without a row still starts the balance",
         debitAccount(50, false),
         {line("2024-02", 0, 50)},
         {"L 2024-02 0 50 0 平", "M 2024-02 0 50 0 平", "Y| 2024-02 0 50 0 平"}},
        {"the side the balance falls on",
         itemSide,
         {line("2024-01", 0, 30), line("2024-01", 45, 0)},
         {"L 2024-01 0 30 -30 贷", "L 2024-01 45 0 15 借", "M 2024-01 45 30 15 借", "Y| 2024-01 45 30 15 借"}},
        {"cents add exactly",
         debitAccount(),
         {line("2024-01", 0.1, 0), line("2024-01", 0.2, 0)},
         {"L 2024-01 0.1 0 0.1 借", "L 2024-01 0.2 0 0.3 借", "M 2024-01 0.3 0 0.3 借", "Y| 2024-01 0.3 0 0.3 借"}},
        {"without the rule an unnumbered first line is a line",
         debitAccount(),
         {line("2024-01", 1, 0, false), line("2024-02", 2, 0)},
         {"L 2024-01 1 0 1 借", "M 2024-01 1 0 1 借", "Y 2024-01 1 0 1 借", "L 2024-02 2 0 3 借", "M 2024-02 2 0 3 借",
          "Y| 2024-02 3 0 3 借"}},
        {"with it the first unnumbered line closes no month",
         unnumbered,
         {line("2024-01", 1, 0, false), line("2024-02", 2, 0)},
         {"L 2024-01 1 0 1 借", "L 2024-02 2 0 3 借", "M 2024-02 3 0 3 借", "Y| 2024-02 3 0 3 借"}},
        {"and alone gets no totals", unnumbered, {line("2024-01", 1, 0, false)}, {"L 2024-01 1 0 1 借"}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(accounting::ledgerRows(c.request, c.lines)), c.rows) << c.name;
}

TEST(LedgerWalk, LineRowsPointAtTheirLines) {
    const std::vector<LedgerLineValue> lines = {line("2024-01", 1, 0), line("2024-02", 2, 0)};
    std::vector<int> seen;
    for (const LedgerRow& r : accounting::ledgerRows(debitAccount(5, true), lines))
        seen.push_back(r.kind == LedgerRowKind::Line ? r.line : -1);
    EXPECT_EQ(seen, (std::vector<int>{-1, 0, -1, -1, 1, -1, -1}));
}

// A format's own figures follow the walk's rows: month sums restart every month, year sums
// only at a year total that ends its year.
TEST(LedgerWalk, PeriodSumsFollowTheRows) {
    // The amounts are 0 because only the quantities matter here; the walk still gives its totals
    // for the three months over two years.
    const std::vector<LedgerLineValue> lines = {line("2024-11", 0, 0), line("2024-12", 0, 0), line("2025-01", 0, 0)};
    const double quantities[] = {1.5, 2, 4};
    accounting::PeriodSums<double> sums;
    QStringList totals;
    for (const LedgerRow& r : accounting::ledgerRows(debitAccount(), lines)) {
        // Quantities must be added in the order of the rows, since close adds up whatever came
        // before it.
        if (r.kind == LedgerRowKind::Line) sums.add(quantities[r.line], 0);
        else totals << QString::number(sums.close(r).first);
    }
    EXPECT_EQ(totals, (QStringList{"1.5", "1.5", "2", "3.5", "4", "4"}));
}

TEST(LedgerWalk, Labels) {
    // Without a width the label is indented by 20 blanks; a given width replaces that, and 0 gives
    // the bare text.
    EXPECT_EQ(accounting::ledgerLabel(LedgerRowKind::Opening), QString(20, QLatin1Char(' ')) + QStringLiteral("期初余额"));
    EXPECT_EQ(accounting::ledgerLabel(LedgerRowKind::MonthTotal, 8), QString(8, QLatin1Char(' ')) + QStringLiteral("本月合计"));
    EXPECT_EQ(accounting::ledgerLabel(LedgerRowKind::YearTotal, 0), QStringLiteral("本年累计"));
    // A line shows its own text, so its kind has no label.
    EXPECT_TRUE(accounting::ledgerLabel(LedgerRowKind::Line).isEmpty());
}
