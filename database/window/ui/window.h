#pragma once
// What the rest of the program reaches of the database main window: opening it for the
// account set in g_mdbPath, the hover cleanup the working window's grids and trees call, the
// two period dialogs the report and ledger pages open, and the dialogs of other areas the
// navigation pages show (hung in by the program's wiring; an empty one says the function is
// not available).

#include <functional>

namespace dbwindowui {

// Shows MDIForm7000 with Form8001 for the account set of g_mdbPath. When the account set
// cannot be loaded (file gone, locked, no account set) the reason is shown, the window
// closes again and the start window comes back.
void showDatabaseWindow();

// Hides the seven navigation pages: the pointer moved onto the working window's grids or
// trees. Nothing happens while the main window is not loaded.
void hideNavigationPages();

// The ledger year dialog (Form8010) and the report period dialog (Form8012), modal, for the
// page selected in Form8001.
void showLedgerYearDialog();
void showReportPeriodDialog();

struct Hooks {
    std::function<void()> showPeriodEndClosing;   // Form8015 期末损益结转
    std::function<void()> showCopyToWorkbook;     // Form8022 复制账套到Excel文件
    std::function<void()> showPaperStyle;         // Form9040 凭证打印纸样式
    std::function<void()> showVoucherSettings;    // Form8054 凭证设置
};
Hooks& hooks();

} // namespace dbwindowui
