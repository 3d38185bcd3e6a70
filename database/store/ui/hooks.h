#pragma once
// What the account-set windows need from windows of other areas, which hang themselves in
// here when they exist: the start window, the workbook wizard, the chart-of-accounts grid of
// the database working window; and the program state, which main/ ties in, so that the
// storage and its windows stay below the core. The program-wide settings record of the open
// database account set lives here too, so the program state needs no storage type.

#include "database/store/settings.h"

#include <functional>

namespace dbstoreui {

struct Hooks {
    // Shows the start window (Form9002) again and re-reads its file list.
    std::function<void()> showStartWindow;
    // Shows the workbook account-set wizard (Form9003) modeless.
    std::function<void()> showWorkbookWizard;
    // Whether Form9003 is loaded.
    std::function<bool()> workbookWizardLoaded;
    // kuaijikemu of Form8001: rebuilds the chart-of-accounts grid.
    std::function<void()> rebuildChartGrid;
    // The settings record the loader fills; the one kept here unless a caller (a test) points
    // this at its own.
    store::AccountSetSettings* settings = nullptr;

    // The program state's side (AppState, tied in by main/). The account set in use
    // (g_mdbPath); without it the windows have no file to work on.
    std::function<QString()> accountSetPath;
    // Takes the shared fields of freshly loaded settings into the program state (unit name,
    // system, code structure, voucher word, voucher span, report year).
    std::function<void(const store::AccountSetSettings&)> settingsLoaded;
    // Form8028: the system a new account set is made for (g_accountingSystem).
    std::function<void(int system)> systemChosen;
    // Form8056: the code structure a widening left (g_codeStructure), before the reload.
    std::function<void(const QString& structure)> structureChanged;
    // Form8056: every grid of the working window rebuilds at its next build (g_refreshingGrid
    // set to -1 and left so).
    std::function<void()> gridsOutdated;
};

Hooks& hooks();
store::AccountSetSettings& settingsRecord();

// The open account set's file, as the program state holds it (empty without the hook).
QString accountSetPath();

// LoadAccountSetSettings on the open account set into the settings record, handing the shared
// fields to the program state through settingsLoaded. The check of the file's pages runs
// beside it: what reads figures next waits for its verdict.
void loadSettings();

} // namespace dbstoreui
