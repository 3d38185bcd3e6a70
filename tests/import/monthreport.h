#pragma once
// The balance table of a month of 2025 of an imported account set, every account kept, by the
// set's own code structure: what the import tests compare.

#include "accounting/codestructure.h"
#include "workbook/balances/engine.h"
#include "sheetlayout/codestructure.h"

namespace zt::test {

inline balances::BalanceReport monthReport(sheet::Workbook& wb, int month) {
    accounting::CodeStructure cs;
    layout::readCodeStructure(wb, cs);
    balances::BalanceRequest rq;
    rq.year = 2025;
    rq.month = month;
    rq.keepEmpty = true;
    rq.levelDigits = cs.levelDigits;
    rq.levelNumber = cs.levelNumber;
    return balances::computeAccountBalances(wb, rq);
}

} // namespace zt::test
