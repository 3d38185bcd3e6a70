#pragma once
// What the setup windows ask of other areas (beside setup::hooks()): the program fills these at start-up. An empty
// hook means the piece is not in this build; the windows then disable the control that
// needs it or say so plainly.

#include <functional>

namespace setup {

struct Links {
    // The data check window (Form9200), from the upgrade window's Command2.
    std::function<void()> showDataCheck;
    // Whether the database working window (Form8001) is loaded: a database account set is
    // open, and the paper style goes to its settings table. Unset: the workbook format.
    std::function<bool()> databaseFormLoaded;
    // The code replacement of 凭证表 (Form9915) of the import.
    std::function<void()> showCodeReplacement;
    // Tools of the options window built beside these: voucher-table protection (Form9906),
    // voucher-number tidy-up (Form9904), account-name refresh (Form9914), report-line reset
    // and used-account marks.
    std::function<void()> showVoucherProtection;
    std::function<void()> showNumberTidy;
    std::function<void()> showNameRefresh;
    std::function<void()> resetReportLines;
    std::function<void()> markUsedAccounts;
};

Links& links();

} // namespace setup
