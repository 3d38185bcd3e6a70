#pragma once
// The intangible-asset papers ZU to ZU5: the movement table ZU2 of the intangible-asset
// account and of its amortisation account, and the check table ZU5 sampled from the
// intangible-asset ledger alone.

#include "audit/paperrun.h"

namespace audit {

// The amortisation account: the first level-1 row after `assetRow` whose name contains 摊销,
// before the first code of class 2 or higher; 0 when none.
int amortisationRow(const BalanceSnapshot& s, int assetRow);

void fillPapersIntangibleAssets(PaperRun& run);

} // namespace audit
