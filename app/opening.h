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
};

// Opens the workbook at path and hands over to the main panel.
OpeningOutcome openWorkbookAccountSet(const QString& path, OpeningKind kind);

// Asks, for every modified open workbook, whether to save it (是 save, 否 do not save,
// 取消 stop). Returns false when the user cancelled or a save failed.
bool askToSaveOpenWorkbooks();

// Shows the main panel (and the sheet window with the attached workbook beside it).
void showMainPanel();

} // namespace app
