#pragma once
// What the statement tests read back from a filled sheet.

#include "common/amount.h"
#include "platform/sheet/model.h"
#include "workbook/readers/cells.h"

namespace statementtest {

// A cell's amount in whole cents, as the statements sum it (blank and text read as 0).
inline qint64 cents(const sheet::CellValue& v) {
    double d = 0;
    readers::cellNumber(v, &d);
    return common::Amount::of(d).cents();
}

} // namespace statementtest
