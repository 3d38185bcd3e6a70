#pragma once
// Opening a workbook account set from the start window or after creating a new one: the
// file goes into the program's spreadsheet application, its macros are checked, and the
// sheet window and the main panel come up.

#include <QString>

namespace app {

enum class OpeningKind {
    StartWindow,   // an existing account set chosen in the start window
    NewSet,        // a set just made from its template
};

enum class OpeningOutcome {
    Opened,        // sheet window and main panel shown
    NotOpened,     // the file did not open; the start window is back
    NotAccountSet, // the workbook has no 凭证表; it was closed again
    CodeMissing,   // macros missing: upgrade window (start window) or advice (new set)
    MacrosNotRun,  // still on 首页
    VoucherSheetHidden,  // 凭证表 hidden: the user told how to show it, the workbook left open
};

// Opens the workbook at path, locked for this window (read-only or a copy, as the user
// chooses, when another window of the program has it), and hands over to the main panel.
OpeningOutcome openWorkbookAccountSet(const QString& path, OpeningKind kind);

// Asks, for every modified open workbook, whether to save it (是 save, 否 do not save,
// 取消 stop); a save asks what the sheet window's does (a set opened read-only, a file another
// window saved over). Returns false when the user cancelled or a save failed.
bool askToSaveOpenWorkbooks();

// Shows the main panel (and the sheet window with the attached workbook beside it), and
// from then on follows the attached workbook (followAccountSet, a few times a second).
void showMainPanel();

enum class FollowResult {
    Unchanged,      // no account set was attached, or it is still open
    Reattached,     // it was closed; another open account-set workbook is attached now
    StartWindow,    // it was closed and none is left: panel hidden, the windows opened for
                    // the set closed, start window shown
};
// What happens when the user closes the account-set workbook in the sheet window: the panel
// never stays attached to nothing.
FollowResult followAccountSet();

} // namespace app
