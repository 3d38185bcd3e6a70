#pragma once
// The first-use guide's links into the account-set workbook: each takes the user to the sheet
// and cell where a task is done. Everything is checked before anything changes.

#include <QString>

namespace sheet {
class Workbook;
}

namespace service {

enum class SheetLink {
    Vouchers,           // 凭证表
    Chart,              // 科目设置表
    Openings,           // 科目设置表 at P3, the first account's opening debit
    QuantityCurrency,   // 科目设置表 at K3, the quantity and currency columns widened
};

struct SheetLinkResult {
    QString stop;   // empty when the link was followed; else the message, nothing changed
};

// Follows a link in `workbook` (nullptr: no account set is attached).
SheetLinkResult followSheetLink(sheet::Workbook* workbook, SheetLink link);

} // namespace service
