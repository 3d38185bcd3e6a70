#pragma once
// The equity papers: paid-in capital (or 股本), capital reserve and surplus reserve, one
// procedure over a table of their sheets and table constants, and retained profit. Each
// lists the account's sub-accounts of every level with their movements and closing balances
// and vouches the account's lines of the audit year when it moved in the year.

#include "audit/paperrun.h"

namespace audit {

void FillPapersPaidInCapital(PaperRun& run);
void FillPapersCapitalReserve(PaperRun& run);
void FillPapersSurplusReserve(PaperRun& run);
void FillPapersRetainedProfit(PaperRun& run);

} // namespace audit
