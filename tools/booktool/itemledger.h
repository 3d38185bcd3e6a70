#pragma once
// booktool item-ledger: the comprehensive ledger of one auxiliary item across all accounts,
// built as a click on the item's line in the ledger list's item mode.

#include <QStringList>

namespace booktool {

// args[0] is the command name: item-ledger FILE ITEM TYPE YEARS OUT. Returns the exit code.
int itemLedgerCommand(const QStringList& args);

} // namespace booktool
