#pragma once
// The account-name refresh of 凭证表 (根据凭证表科目代码自动刷新科目名称): column E of the
// voucher lines in a row range rewritten from column D and 科目设置表, each line taking its
// account's full name and, when column M names a known item, the item's full name in 【】.

#include "platform/ui/core/talk.h"
#include "workbook/setup/cellwrites.h"

#include <QHash>
#include <exception>
#include <QString>

namespace readers {
class SheetColumns;
}

namespace setup {

// Full names of 科目设置表 (read with A, B, C) keyed by readers::codeKey, from row 3 to the
// first empty code. Rows of a level other than 1-6 are left out. Two rows with one code
// stop with ui::CommandStop naming both rows.
QHash<QString, QString> accountFullNames(const readers::SheetColumns& chart);
// Full names of the items of 项目核算表 (A, B, C) of levels 2-4, counted from level 2. A code
// entered twice stops with ui::CommandStop naming its second row.
QHash<QString, QString> itemFullNames(const readers::SheetColumns& items);
// The item key of a 核算项目 cell: a number's code, or the digits a text starts with; empty
// when there are none.
QString itemKey(const sheet::CellValue& item);

// The refresh of the attached account set for the rows typed (start and end as numbers).
struct NameRefreshRequest {
    sheet::Workbook* workbook = nullptr;
    int lastVoucherRow = 0;                // the last voucher row as attached
    double start = 0, end = 0;
    // The unmatched codes' messages (OK only, system-modal); the handler passes the message
    // boxes. Empty: unsaid.
    ui::Talk talk;
};
struct NameRefreshResult {
    int lastVoucherRow = 0;                // raised to the first data row when below it
    QString stop;                          // what stopped the refresh, as shown; empty when written
    std::exception_ptr error;              // the stop itself, for the handler's command frame
};
// Clamps the range to rows 3 to the last voucher row, refuses a start below the end, protected
// rows and repeated codes, tells of unmatched codes (five at most, the sixth ends the refresh
// there) and writes the changed names. Never throws: a stop comes back in the result, with
// nothing written.
NameRefreshResult refreshNames(const NameRefreshRequest& request);

} // namespace setup
