#pragma once
// The notes-receivable papers of the current-asset run: the balance on ZC1 and the check
// table ZC4 of the account's sampled ledger lines.

#include "audit/paperrun.h"

namespace audit {

void fillPapersNotesReceivable(PaperRun& run);

} // namespace audit
