#pragma once
// booktool's ledger commands: a ledger built as a click on the ledger list (or as a ledger
// request with an item), the list lines, and the timing of one build.

#include <QStringList>

namespace booktool {

// Each returns the exit code; args[0] is the command name.
int ledgerCommand(const QStringList& args);
int accountsCommand(const QStringList& args);
int ledgerTimeCommand(const QStringList& args);
// Every listed account's ledger by the current builder and an older one (--builder), compared
// before any sheet is written: prints each differing account with its first differing cell;
// exit 1 when any differs.
int ledgerCompareCommand(const QStringList& args);
int exportLedgersCommand(const QStringList& args);

// The years argument: "all" (both 0), "2024" or "2024-2025"; false when it is none of them.
bool readYears(const QString& years, int* start, int* end);

} // namespace booktool
