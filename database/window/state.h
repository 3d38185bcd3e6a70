#pragma once
// The database windows' own program-wide fields, beside AppState as the balance tables keep
// theirs: what one page of the working window leaves for another. AppState keeps what both
// formats share (report period, ledger range, g_stepFailed, g_showAuxDetail).

#include <cstdint>

namespace dbwindow {

struct WindowState {
    // -1 after the entry page saved a voucher: the query page is laid out again on its next
    // visit, which sets it back to 0.
    std::int32_t g_voucherSaved = 0;
};

WindowState& state();
// Back to a fresh record (tests, and opening an account set).
void resetState();

} // namespace dbwindow
