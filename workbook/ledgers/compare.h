#pragma once
// Two ledger builders side by side: every listed account's ledger computed by the current
// builder and by another builder's policy from one reading of the account set, and compared
// on the heading cells and blocks before any sheet is written. A stopped build counts as its
// message. The support command behind it checks the builders against each other.

#include "workbook/ledgers/builder.h"

#include <vector>

namespace ledgers {

// The first difference of one account's two ledgers.
struct BuilderDifference {
    QString account;    // the list line
    QString cell;       // "A3", "D12" (the block from A6), or what differs ("停止", "行数")
    QString current, other;
};

struct BuilderComparison {
    std::optional<ui::Stop> stop;   // the account set could not be read
    int accounts = 0;           // the accounts compared
    std::vector<BuilderDifference> differences;
};

// `base` holds the request as the tab would make it but for the account; each of
// `accountLines` is built with base's policy and with `other`. Where the two open their
// ledgers by different rules, they are compared by the opening rule (firstDifference).
BuilderComparison compareBuilders(sheet::Workbook& wb, const LedgerBuildRequest& base, const QStringList& accountLines,
                                  const LedgerPolicy& other);

// The first difference of two computed ledgers; none when they agree. By the opening rule,
// rows other than 期初余额 rows agree row for row (numbers to 4 places); where both open with
// a 期初余额 row, direction and balance agree and the period may differ; a 期初余额 row of one
// alone carries 0 or the balance the other carries into its first row.
std::optional<BuilderDifference> firstDifference(const ComputedLedger& a, const ComputedLedger& b, bool byOpeningRule = false);

} // namespace ledgers
