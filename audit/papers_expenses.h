#pragma once
// The expense papers: selling and administrative expenses, one procedure over a table of
// their sheets and cut-off cells. The direct sub-accounts of the expense account are analysed
// month by month from its multi-column ledger of the audit year, summed into the summary,
// vouched into the check table, and the cut-off test gets its heading texts.

#include "audit/paperrun.h"

#include <QHash>
#include <QString>
#include <vector>

namespace sheet {
class Worksheet;
}

namespace audit {

void FillPapersSellingExpenses(PaperRun& run);
void FillPapersAdminExpenses(PaperRun& run);

// The rows of the expense account `row`'s direct sub-accounts: codes of the account's
// length plus the next level's digits that extend it, up to the next level-1 account or an
// empty code; deeper accounts and item rows are passed over.
std::vector<int> directSubAccountRows(const BalanceSnapshot& s, int row, int nextLevelDigits);

// The month totals of a multi-column ledger in 明细账: heading of the analysis column (row 5
// from I) followed by the two-digit month → the amount (in cents) of that month's 本月合计 line, for the
// cells neither empty nor 0. Reading ends at the first line with an empty summary; two columns
// of one heading add up.
QHash<QString, common::Amount> monthlyAmounts(sheet::Worksheet& ledger);
// The same of the ledger's values from A1 (its rows and columns standing for the used range).
QHash<QString, common::Amount> monthlyAmounts(const sheet::Block& ledger);

} // namespace audit
