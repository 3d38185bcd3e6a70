#pragma once
// The column map of the import: what one step finds in a staging sheet (where the header is,
// which column holds what, how the codes are written) for the later steps of the same run.
// Every field is 32-bit, so rows past 32,767 read like any others; 0 means not found. A step
// that recognises a sheet resets the fields of that sheet before it looks for them; nothing
// clears the map at the end of a run. What the tidying and the preparation find is their own
// typed result (TidyFields, PrepareFields), not part of the map.

#include <cstdint>

namespace import {

struct ImportColumnMap {
    // First data row of the sheet recognised last (the row below its one or two header rows).
    std::int32_t stagedFirstDataRow = 0;

    // 余额表导入用 as its recogniser found it.
    std::int32_t balCodeCol = 0;
    std::int32_t balAccountNameCol = 0;
    std::int32_t balOpeningDebitCol = 0;      // with a direction column: the one balance column
    std::int32_t balOpeningCreditCol = 0;     // with a direction column: the same column
    std::int32_t balDirectionCol = 0;
    std::int32_t balTwoRowHeader = 0;         // 1 when the header spans two rows

    // 序时账导入用 as its recogniser found it.
    std::int32_t jnlDateCol = 0;
    std::int32_t jnlVoucherNoCol = 0;
    std::int32_t jnlSummaryCol = 0;
    std::int32_t jnlAccountCodeCol = 0;
    std::int32_t jnlAccountNameCol = 0;       // the code column when code and name share one
    std::int32_t jnlDebitCol = 0;             // the single amount column when there is one
    std::int32_t jnlCreditCol = 0;
    std::int32_t jnlDirectionCol = 0;
    std::int32_t jnlVoucherTypeCol = 0;
    std::int32_t jnlVoucherNumberCol = 0;     // the column headed exactly 凭证号
    // A column below kYearValueFloor; a year read from the title rows at or above it.
    std::int32_t jnlYearCol = 0;
    std::int32_t jnlMonthCol = 0;
    std::int32_t jnlDayCol = 0;
};

// jnlYearCol at or above this holds a year, not a column.
constexpr std::int32_t kYearValueFloor = 2000;

} // namespace import
