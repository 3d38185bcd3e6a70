#pragma once
// The fixed-asset papers ZO to ZO9: the movement table ZO2 of cost and accumulated
// depreciation, the additions (debit lines only) in ZO4, the disposals (credit lines only) in
// ZO5, and the depreciation check table ZO9 sampled from both ledgers taken together.

#include "audit/paperrun.h"

namespace audit {

// The depreciation account: the first level-1 row after `costRow` whose code begins with 1
// and whose name contains 折旧, before the first code of class 2 or higher; 0 when none.
int depreciationRow(const BalanceSnapshot& s, int costRow);

void fillPapersFixedAssets(PaperRun& run);

} // namespace audit
