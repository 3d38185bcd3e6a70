#pragma once
// The ledger tab's command handlers: each reads the program state once, builds the request
// of the computing code (the ledger, the item ledger, the bulk export, the account list),
// calls it, and does what its result says to the windows and the state: the panel minimised
// and the sheet window raised, the item picker asked, the ledger options written back.

#include "workbook/ledgers/builder.h"

#include <QString>
#include <functional>

namespace app {
class LedgerPage;
struct AppState;
struct LedgerRequest;
}

namespace ledgersui {

// Builds the ledger of `accountLine` (a pending request's account instead, when another
// window asked) with the ledger options of `as`; in the comprehensive auxiliary mode the
// item ledger of the line. `page` may be null (the command line): no window effects then.
// True when the sheet was written.
// The ledger request of `line` as the state asks for it (the pending request's account when
// another window asked), with List1_Click's policy.
ledgers::LedgerBuildRequest ledgerRequest(const app::AppState& as, const QString& line);
// `policy` names the builder: List1_Click's, or an older one's seams.
bool buildLedger(app::AppState& as, const QString& accountLine, app::LedgerPage* page,
                 const ledgers::LedgerPolicy& policy = ledgers::currentPolicy());
// An older builder (Form9000's public List1Clickbeifen, sanlanzhang) on the selected line: its policy by
// name; false without building for a name no builder has.
bool buildLegacyLedger(app::AppState& as, app::LedgerPage& page, const QString& builder);
// The list click of the ledger page: the selected line's ledger.
void listClick(app::AppState& as, app::LedgerPage& page);
// The item ledger of the list line `itemText` into 明细账; clears the single-item choice.
bool buildItemLedger(app::AppState& as, const QString& itemText, app::LedgerPage* page);

// The item picker the builder opens in mode 2 for an account with an auxiliary category: a
// modal window that sets g_auxItemCode and g_auxItemName (code 0: none chosen). Empty when no
// window is there (the command line): the ledger then covers the whole account.
std::function<void()>& itemPicker();

// The notice window the export shows while it builds (the program hangs its window in).
struct ExportNotice {
    std::function<void()> show;
    std::function<void(const QString& current, const QString& progress)> update;
    std::function<void()> hide;
};
ExportNotice& exportNotice();

// Exports the listed ledgers into a new file in `folder` (the program folder when empty): the
// accounts' (the used ones), or in the comprehensive auxiliary mode the listed items' that
// have openings or lines, named 明细账1, 明细账2 ... in list order.
// Returns the export file's path, or an empty text when nothing was exported (cancelled,
// or stopped with a message). Every way out shows the sheet windows again, restores the
// switches and the user's ledger format; a failure after the first ledger was built also
// removes the export's ledger sheets from the account set and the half-made export file.
QString exportLedgers(app::AppState& as, app::LedgerPage& page, const QString& folder = QString());

// The option captions (Label50, Label52, Label59) from the fields of the ledger request that
// keep them.
void showOptionCaptions(app::LedgerPage& page, const app::LedgerRequest& request);
// The all/used switch (Label64): flips the mode, keeps it in C38 and lists that mode's
// accounts. C38 is written first, so a set without 账套基础信息表 keeps its mode and marks.
void switchUsedAccounts(app::AppState& as, app::LedgerPage& page);
// The search box: lists the matching accounts (in the comprehensive auxiliary mode, items).
void searchAccounts(app::AppState& as, app::LedgerPage& page, const QString& text);
// The type label (Label52): 明细账 -> 总账 forces 三栏式 and no auxiliary accounting;
// 总账 -> 明细账 changes nothing else.
void switchLedgerType(app::AppState& as, app::LedgerPage& page);
// Leaving the auxiliary modes: g_auxMode 1, and a list of items becomes the full account list
// (of the workbook AppState is attached to).
void auxModeOff(app::LedgerPage& page, app::AppState& as);
// The 账簿 tab: fills the list, loads the ledger options of the account set, shows the page.
void openLedgerPage(app::AppState& as, app::LedgerPage& page);

} // namespace ledgersui
