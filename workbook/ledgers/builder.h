#pragma once
// The ledger builder behind a click on the ledger list (List1_Click) and the ledger request
// of other windows: reads 科目设置表 and 凭证表 once, builds and checks the whole ledger in
// memory, and only then replaces the output sheet of the pair, so a stopped build leaves the
// old ledger as it was.

#include "workbook/ledgers/output.h"

namespace app { class LedgerPage; }

namespace ledgers {

// The account code of a list line or request: the text before its first blank.
QString accountCodeOf(const QString& line);

// Builds the ledger of `accountLine` (ignored while a request is pending: the request's
// account is used) with the options of AppState. `page` may be null (the command line): no
// window effects then. True when the sheet was written.
bool buildLedger(const QString& accountLine, app::LedgerPage* page);

// The list click of the ledger page: the selected line's ledger.
void listClick(app::LedgerPage& page);

// The milliseconds of the phases of one build, for the timing command.
struct PhaseTimes {
    qint64 reading = 0, engine = 0, writing = 0;
};
PhaseTimes& lastPhaseTimes();

} // namespace ledgers
