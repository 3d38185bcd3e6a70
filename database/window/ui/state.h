#pragma once
// The database windows' own program-wide fields, beside the program state as the balance tables keep
// theirs: what one page of the working window leaves for another. The program state keeps what both
// formats share (report period, ledger range, g_stepFailed, g_showAuxDetail).

#include "database/window/periods.h"

#include <QString>
#include <cstdint>

namespace app {
struct ReportPeriod;
struct SpreadsheetLink;
} // namespace app

namespace dbwindow {

struct WindowState {
    // -1 after the entry page saved a voucher: the query page is laid out again on its next
    // visit, which sets it back to 0.
    std::int32_t g_voucherSaved = 0;
    // -1 while the entry page holds a stored voucher loaded for modification, 0 otherwise;
    // the date (as text) and the 凭证号 of that voucher, which its 保存修改 replaces.
    std::int32_t g_voucherModifyMode = 0;
    QString g_modifyVoucherDate;
    QString g_modifyVoucherNo;
    // The voucher rule of the last save that reached it: 0 ordinary, 1 profit-and-loss
    // closing, 2 and 3 refused.
    std::int32_t g_voucherCheckResult = 0;
    // The expand/collapse state the query page's and the detail ledger's 收 /展 share: -1
    // after the last expand-all, 0 after the last collapse-all.
    std::int32_t ex = 0;
    // The category digit (1-9) of the entry line whose auxiliary item is being picked; 0
    // until the first pick. Set by the entry page, read by the item picker Form8005.
    std::int16_t g_voucherAuxCategory = 0;
};

WindowState& state();

// The span the settings loader left in the program state.
VoucherSpan voucherSpan(const app::SpreadsheetLink& link);
// The state's report period given the working window's defaults (withReportDefaults).
void applyReportDefaults(app::ReportPeriod& period, const VoucherSpan& span, bool statement);
// Back to a fresh record (tests, and opening an account set).
void resetState();

} // namespace dbwindow
