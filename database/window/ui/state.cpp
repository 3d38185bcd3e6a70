/*
 * Keeps the one record the database windows share, and lets the period rules, which work on plain
 * values, read and update the program state.
 */
#include "database/window/ui/state.h"

#include "app/core/appstate.h"

namespace dbwindow {

WindowState& state() {
    static WindowState s;
    return s;
}

// Assigns into the same object, so references taken from state() stay valid.
void resetState() { state() = WindowState{}; }

VoucherSpan voucherSpan(const app::SpreadsheetLink& link) {
    return {link.g_firstVoucherYear, link.g_firstVoucherMonth, link.g_lastVoucherYear, link.g_lastVoucherMonth,
            link.g_lastVoucherRow};
}

void applyReportDefaults(app::ReportPeriod& period, const VoucherSpan& span, bool statement) {
    const accounting::ReportPeriod p = withReportDefaults(
        {period.g_reportYear, period.g_reportStartMonth, period.g_reportEndMonth, period.g_reportQuarter}, span, statement);
    // The quarter is only an input: g_reportQuarter is not written back.
    period.g_reportYear = p.year;
    period.g_reportStartMonth = p.startMonth;
    period.g_reportEndMonth = p.endMonth;
}

} // namespace dbwindow
