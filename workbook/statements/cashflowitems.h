#pragma once
// Cash-flow items of 凭证表: every cash line whose 现金流量 cell is empty gets the statement
// line of its counter-entry by the rules of accounting/cashflow.h; markCashFlowColumn reads
// 凭证表 into those rules' lines and writes the cells they set.

#include "accounting/cashflow.h"
#include "common/accountingsystem.h"
#include "platform/sheet/largememory.h"
#include "platform/sheet/model.h"
#include "workbook/statements/formats.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace statements {

// The lines, items and passes are the shared rules of accounting/cashflow.h.
using accounting::CashFlowItems;
using accounting::CashFlowKind;
using accounting::CashFlowLine;
using accounting::markCashFlowItems;
using accounting::markCashFlowItemsNonProfit;

// The voucher-column key of a cell: numbers and texts never equal each other.
QString voucherKey(const sheet::CellValue& v);

// The first four characters of a 科目代码 cell read as a number (whatever its stored type, as
// it shows); false when they are no number.
bool codePrefix(const sheet::CellValue& code, double* prefix);

// The system whose cash accounts a workbook's lines are read by: 账套基础信息表's setting 51,
// which also chooses the statement's form; a small enterprise's without the sheet or a code.
common::AccountingSystem cashAccountsSystem(const sheet::Workbook& wb);

struct CashFlowRun {
    bool ok = false;
    int written = 0;       // cells of column Q set
    bool refused = false;  // items were found but 凭证表 is protected: nothing written
    QString message;       // why it stopped, naming the sheet or the cell
};

// A 现金流量 cell as the statement's sum takes it: the item (1-18 or 30 on the small-enterprise
// form, 1-55 on the non-profit one), or why it is none.
inline constexpr std::int8_t kItemEmpty = -1, kItemNotNumeric = -2, kItemOutOfRange = -3;
std::int8_t cashFlowItemOf(const sheet::CellValue& q, CashFlowKind kind);

// The lines markCashFlowColumn read (the empty rows among the dated ones left out), each with
// its year and its 现金流量 item as it stands once the marking is done: the statement sums
// them instead of reading a million-line 凭证表 a second time.
struct CashFlowReadLines {
    std::vector<accounting::CashFlowRow, sheet::LargeAllocator<accounting::CashFlowRow>> lines;
    std::vector<int> rowOf;          // the sheet row of each line
    std::vector<std::int16_t> year;  // 0 for a line without a date
    std::vector<std::int8_t> item;   // cashFlowItemOf the line's cell, for the form `kind`
};

// Reads 凭证表 of the workbook, identifies, and writes only the Q cells it set, with the
// application's events off meanwhile. The cash lines are those of the set's own system. A bad cell or a protected sheet stops the run with
// column Q as it was. With `keep`, the lines read are given there unless a bad cell stopped
// the run.
CashFlowRun markCashFlowColumn(sheet::Workbook& wb, CashFlowKind kind, CashFlowReadLines* keep = nullptr);

} // namespace statements
