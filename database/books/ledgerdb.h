#pragma once
// What the ledger pages read from the account set: the inputs of the two ledger walks, the
// account tree in all and used mode, the account search, the item picker's list and the
// quantity accounts' picker list. Reads only; codes and typed texts go in as bound
// parameters (prefixes as substr, searches as LIKE with ESCAPE), in the tie-broken tree
// orders of the chart and the items.

#include "database/books/ledger.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace dbbooks {

// The account's row; `found` only when exactly one row has the code.
LedgerAccount readLedgerAccount(db::Connection& connection, const QString& code);
// The item openings of the account whose item code begins with `prefix`.
std::vector<ItemOpening> readItemOpenings(db::Connection& connection, const QString& code, const QString& prefix);
// The lines of the account and its sub-accounts (of the item and its sub-items when one is
// given) up to the end year, in ledger order.
std::vector<LedgerLine> readLedgerLines(db::Connection& connection, const QString& code, int endYear,
                                        const QString& itemPrefix, bool quantities);

// A built ledger: the account read and the rows of its walk.
struct ThreeColumnLedger {
    LedgerAccount account;
    std::vector<LedgerRow> rows;
};
struct QuantityLedger {
    LedgerAccount account;
    std::vector<QuantityRow> rows;
};
// None for a code that is not buildable (empty, not digits): nothing is read.
std::optional<ThreeColumnLedger> buildThreeColumnLedger(db::Connection& connection, const QString& code, YearSpan years,
                                                        const LedgerItem& item);
// The same for an account already read (its code buildable).
ThreeColumnLedger buildThreeColumnLedger(db::Connection& connection, const LedgerAccount& account, YearSpan years,
                                         const LedgerItem& item);
std::optional<QuantityLedger> buildQuantityLedger(db::Connection& connection, const QString& code, YearSpan years);

// ---- Tree, search and pickers ---------------------------------------------------------------

// One node of the account tree: key "A" and the code, text the code, two blanks and the
// name; parentKey empty at the root.
struct TreeEntry {
    QString parentKey, key, text;
    QString entry;   // 科目编码及全名称 (code, Tab, full name)
};
// The chart as tree nodes in chart order; `usedOnly` keeps the accounts with a non-zero
// opening or with voucher lines, and their ancestors. A node whose parent has no node goes in
// at the root; a repeated code keeps its first node. `levelDigits`: the code structure's
// digits per cumulative length (g_dicLevelDigits).
std::vector<TreeEntry> accountTree(db::Connection& connection, bool usedOnly, const QMap<int, int>& levelDigits);
// Whether code `code` is marked used given the marks of a chart (exposed for the tests).
QStringList usedAccountCodes(const std::vector<std::pair<QString, bool>>& chart, const QStringList& voucherCodes,
                             const QMap<int, int>& levelDigits);

// The search of the tree's box: the 科目编码及全名称 of every account containing the text,
// the typed code first.
QStringList accountSearch(db::Connection& connection, const QString& text);

// The item picker's lines: code, four blanks, full name, of the category's items containing
// the text.
QStringList itemPickerLines(db::Connection& connection, int category, const QString& text);
// The pick of line `index`: code, the caption text and the leaf flag (no sub-item follows).
LedgerItem itemOfLine(const QStringList& lines, int index);

// The quantity picker's lines: code, four blanks, full name, of the quantity accounts
// containing the text (line breaks removed).
QStringList quantityAccountLines(db::Connection& connection, const QString& text);
// The code of a picker line: the text before its first four blanks.
QString codeOfLine(const QString& line);

} // namespace dbbooks
