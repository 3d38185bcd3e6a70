#pragma once
// The period-end profit-and-loss closing of a database account set, as lines: out of the
// balance rows of the closing month (with item rows) one voucher that clears every
// profit-and-loss leaf and item and moves the sums into the result accounts of the accounting
// system. The closing window writes the lines into the entry grid for the user to check and
// save; nothing here reads a table or shows anything.
//
// The passes, groups, messages and write order are the workbook closing's
// (accounting/closing.h). What differs on this side:
// - the system codes are the file's (1, 10, 20, 30); another code makes no pass-1 line and
//   asks for 本年利润;
// - pass 2 (non-profit) opens a group on every level-1 row whatever its category; only
//   "损益类（限定性）" rows make lines there, so only those accounts keep a group;
// - every line carries the closing date.

#include "common/amount.h"
#include "platform/vb/vb.h"
#include "accounting/report.h"
#include "database/vouchers/entry.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace dbvouchers {

struct ClosingLine {
    vb::DateValue date = 0;
    QString summary;
    QString code;                            // the account's code, without blanks
    std::optional<common::Amount> debit, credit;
    QString item;                            // the item's code, empty without one
    bool operator==(const ClosingLine&) const = default;
};

struct ClosingInput {
    // The balance rows of the closing month with their item rows, and the result accounts
    // the engine found.
    const balances::BalanceReport* report = nullptr;
    int system = 1;             // g_accountingSystem
    int month = 1;              // the closing month
    vb::DateValue date = 0;     // its last day
};

struct ClosingBuild {
    std::vector<ClosingLine> lines;   // in build order; OrderClosingLines gives the voucher's
    QString warning;                  // shown before the lines are written; the run goes on
    QString stop;                     // shown; no line
};

ClosingBuild BuildClosingLines(const ClosingInput& input);
// The lines in voucher order: a block that opens on the credit side after its debit lines.
std::vector<ClosingLine> OrderClosingLines(const std::vector<ClosingLine>& lines);

// ---- The closing run ---------------------------------------------------------------------

// The closing of a month from its balance report (with item rows): the lines in voucher
// order, or the stop, and the warning.
ClosingBuild closeMonth(const balances::BalanceReport& report, int system, int year, int month);
// The balance computation the closing runs (the database engine's edge, wired by the program):
// the report of the program state's period with item rows.
using BalanceRun = std::function<balances::BalanceReport()>;
// 科目编码 to 科目全名称 of 科目设置表; of a code twice the first row's name.
QHash<QString, QString> accountFullNames(const QString& mdbPath);
// The basis of a closing of year/month (entry.h), read before its balances are.
ClosingBasis readClosingBasis(const QString& mdbPath, int year, int month);
// The refusal of closing year/month while a later month's closing is stored; empty when none
// is. The save refuses it again inside its transaction.
QString laterClosingRefusal(const QString& mdbPath, int year, int month);
// The lines as the entry grid holds them once written: 摘要, 科目代码, 科目名称 (the full name
// of `fullNames`), 项目, the amounts in the Standard format (a zero amount as an empty cell).
std::vector<DraftRow> closingRows(const std::vector<ClosingLine>& lines, const QHash<QString, QString>& fullNames);

// ---- The closing window's period ------------------------------------------------------

// The voucher span of the account set as the settings loader reads it.
struct VoucherSpan {
    int lines = 0;                  // g_lastVoucherRow
    int firstYear = 0, lastYear = 0;
    int firstMonth = 0, lastMonth = 0;
};
struct MonthRange {
    int first = 1, last = 12;
    bool operator==(const MonthRange&) const = default;
};
// The months offered at opening (the last voucher year).
MonthRange openingMonths(const VoucherSpan& span);
// The months offered for a chosen year.
MonthRange monthsOfYear(const VoucherSpan& span, int year);
// The date handed to the entry page: the month's last day, "2024-3-31", or with two-digit
// month and day "2024-03-31".
QString closingDateText(int year, int month, bool twoDigits);
// A year or month box as a whole number; none for text that is no whole number.
std::optional<int> wholeNumber(const QString& text);

// A closing period as typed or chosen: the year 1980-2101 and the month 1-12 of their texts.
// Where one does not hold, `wrong` says which and `problem` what ("“13”不是有效的月份：…"),
// for the caller to name its box or argument in front.
struct ClosingPeriod {
    enum class Wrong { None, Year, Month };
    int year = 0, month = 0;
    Wrong wrong = Wrong::None;
    QString problem;
    bool ok() const { return wrong == Wrong::None; }
};
ClosingPeriod readClosingPeriod(const QString& yearText, const QString& monthText);

} // namespace dbvouchers
