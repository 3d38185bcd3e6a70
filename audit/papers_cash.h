#pragma once
// The cash papers of the current-asset run: ZA1's balances, the bank list ZA3-1, the bank
// confirmation letter ZA3-5 and the check tables of cash on hand (ZA3-6) and bank deposits
// (ZA3-62, a copy of ZA3-6).

#include "audit/paperrun.h"

namespace audit {

void fillPapersCash(PaperRun& run);
// The same with the year of the letter's date lines given.
void fillPapersCash(PaperRun& run, int currentYear);

// The bank list's ready rows: more sub-accounts insert rows at row 16.
constexpr int kBankListRows = 12;

} // namespace audit
