#pragma once
// What the account-set windows need from windows of other areas, which hang themselves in
// here when they exist: the start window, the workbook wizard, the chart-of-accounts grid of
// the database working window. The program-wide settings record of the open database account
// set lives here too, so the program state needs no storage type.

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
};

Hooks& hooks();
store::AccountSetSettings& settingsRecord();

// LoadAccountSetSettings on the open account set (app state g_mdbPath) into the settings
// record, copying the shared fields into the app state.
void loadSettings();

} // namespace dbstoreui
