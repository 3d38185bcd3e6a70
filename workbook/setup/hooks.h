#pragma once
// What the account-set tools ask of windows they do not own, filled by the program's wiring.
// An empty hook does nothing (tests, the command-line tool).

#include <functional>

namespace setup {

struct Hooks {
    // Hides the options window (Form9900), creating it first when there is none, as the
    // report-line reset does before it asks its question.
    std::function<void()> hideOptionsWindow;
    // The main panel (Form9000) hidden, and the floating button (Form9001) shown, after an
    // initialisation.
    std::function<void()> hideMainWindow;
    std::function<void()> showFloatingWindow;
    // The panel's unit-name and signatory boxes read the blank settings again after an
    // initialisation, so a later 保存修改 does not write the old names back.
    std::function<void()> reloadMainWindowSettings;

    // What the upgrade, options and paper-style windows ask of other areas; an empty hook
    // disables the control that needs it.
    // The data check window (Form9200), from the upgrade window's Command2.
    std::function<void()> showDataCheck;
    // Whether the database working window (Form8001) is loaded: a database account set is
    // open, and the paper style goes to its settings table. Unset: the workbook format.
    std::function<bool()> databaseFormLoaded;
    // The open database account set's paper style (序号 20 of its settings table): read, which
    // throws as the settings loader does, and stored, false with nothing written. Unset: the
    // style is neither read nor stored, and storing tells of the failure.
    std::function<int()> databasePaperStyle;
    std::function<bool(int)> saveDatabasePaperStyle;
    // The code replacement of 凭证表 (Form9915) of the import.
    std::function<void()> showCodeReplacement;
    // The options window's tools built beside these: voucher-table protection (Form9906),
    // voucher-number tidy-up (Form9904), account-name refresh (Form9914), report-line reset
    // and used-account marks.
    std::function<void()> showVoucherProtection;
    std::function<void()> showNumberTidy;
    std::function<void()> showNameRefresh;
    std::function<void()> resetReportLines;
    std::function<void()> markUsedAccounts;
};

Hooks& hooks();

} // namespace setup
