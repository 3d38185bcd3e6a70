#pragma once
// The period-end profit-and-loss closing of a database account set, as lines: out of the
// balance rows of the closing month (with item rows) one voucher that clears every
// profit-and-loss leaf and item and moves the sums into the result accounts of the accounting
// system. The closing window writes the lines into the entry grid for the user to check and
// save; nothing here reads a table or shows anything.
//
// The passes, groups, messages and write order are the workbook closing's
// (workbook/vouchers/closinglines.h). What differs on this side:
// - the system codes are the file's (1, 10, 20, 30); another code makes no pass-1 line and
//   asks for 本年利润;
// - pass 2 (non-profit) opens a group on every level-1 row whatever its category; only
//   "损益类（限定性）" rows make lines there, so only those accounts keep a group;
// - every line carries the closing date.

#include "common/amount.h"
#include "platform/vb/vb.h"
#include "workbook/balances/report.h"

#include <QString>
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

} // namespace dbvouchers
