#pragma once
// The inventory sheets of the current-asset papers (01digao.xlsx): the lead ZI, the provision
// test ZI1, the schedule ZI2, the letter ZI7, the cost tables ZI10 and ZI10-3, the check-table
// master ZI11 and the blank forms ZI6, ZI8 and ZI9.

#include "platform/sheet/model.h"
#include "templates/audit_papers.h"

#include <QList>
#include <QString>

namespace tpl::inventory {

// ZI2: item rows 10 to 49, 合计 in row 50.
constexpr int kScheduleFirstRow = 10, kScheduleRows = 40;

// The sheets in workbook order.
QList<tpl::PaperSheet> inventorySheets();

} // namespace tpl::inventory
