#pragma once
// The ledger builder behind a click on the ledger list (List1_Click) and the ledger request
// of other windows: reads 科目设置表 and 凭证表 once, builds and checks the whole ledger in
// memory, and only then replaces the output sheet of the pair, so a stopped build leaves the
// old ledger as it was.

#include "workbook/ledgers/output.h"

namespace app {
class LedgerPage;
struct AppState;
}

namespace ledgers {

// The account code of a list line or request: the text before its first blank.
QString accountCodeOf(const QString& line);

// What a ledger is built from: 科目设置表 and 凭证表 read once as blocks, and the voucher
// lines indexed by the accounts to build. A single ledger reads them for its account alone;
// the bulk export reads them once for every listed account.
struct LedgerBlocks {
    readers::SheetColumns chart, vouchers;
    VoucherIndex index;
};
// Reads the blocks of `wb` for the accounts of `accountLines` (list lines or codes). Stops
// with a message when 科目设置表 or 凭证表 is missing.
LedgerBlocks readLedgerBlocks(sheet::Workbook& wb, const QStringList& accountLines);

// Builds the ledger of `accountLine` (ignored while a request is pending: the request's
// account is used) with the ledger options of `as`, the page's program state. `page` may be
// null (the command line): no
// window effects then. True when the sheet was written.
bool buildLedger(app::AppState& as, const QString& accountLine, app::LedgerPage* page);
// The same from blocks read before (the bulk export): the caller has attached the account
// set, and 科目设置表 and 凭证表 have not changed since the blocks were read.
bool buildLedger(app::AppState& as, const QString& accountLine, app::LedgerPage* page, const LedgerBlocks& blocks);

// The list click of the ledger page: the selected line's ledger.
void listClick(app::AppState& as, app::LedgerPage& page);

// The milliseconds of the phases of one build, for the timing command.
struct PhaseTimes {
    qint64 reading = 0, engine = 0, writing = 0;
};
PhaseTimes& lastPhaseTimes();

} // namespace ledgers
