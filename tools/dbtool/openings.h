#pragma once
// dbtool's opening-balance commands:
//   dbtool openings FILE [--rollup]     the trial balance over the stored leaves and the
//                                       parents whose stored opening differs from the roll-up
//                                       of their children; --rollup rolls up and saves them
//   dbtool add-item-opening FILE ACCOUNT ITEM AMOUNT
//   dbtool delete-item-opening FILE ACCOUNT ITEM
//   dbtool set-report-line FILE CODE FORMAT LINE      (FORMAT 1-4, LINE 0 clears)
// A refusal prints the message, exits 1 and changes nothing.

#include <QStringList>

namespace dbtool {

// The exit code, or -1 when the arguments name none of these commands.
int openingsCommand(const QStringList& args);

} // namespace dbtool
