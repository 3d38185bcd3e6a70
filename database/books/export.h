#pragma once
// 导出 of the account balance table: the print workbook's hidden 科目余额表模板 copied into a
// new workbook of the program's spreadsheet application as 科目余额表, filled with the rows
// of one engine run by the workbook command's sheet writer, recalculated and shown unsaved
// with A4 selected. The print workbook itself never changes.

#include "accounting/report.h"
#include "platform/ui/core/talk.h"

#include <QString>
#include <functional>
#include <optional>

namespace sheet {
class Application;
class Workbook;
}

namespace dbbooks {

struct BalanceExportRequest {
    QString unitName;
    int year = 0, month = 0;
    bool crossYear = false;    // G4 says the cumulative columns run across years
    ui::Talk talk;             // the export's stops and failures
};

// The export. `compute` runs the engine once the new workbook holds its sheet; none (a stop,
// its message shown by `compute`) closes the new workbook unseen. Returns the new workbook, or nullptr
// after "excel模板下载失败，导出终止。" (no print workbook after the fetch), a message naming a
// print workbook that will not open or lacks the template, a stop, or a write the sheet
// refused (the new workbook closed, the failure shown), each told to the request's talk. Showing the workbook's window is
// the caller's (database/books/ui/balanceexport.h).
sheet::Workbook* exportBalanceTable(sheet::Application& xl, const BalanceExportRequest& rq,
                                    const std::function<std::optional<balances::BalanceReport>()>& compute);

// The new workbook's sheet name and the template's.
inline const QString kBalanceExportSheet = QStringLiteral("科目余额表");
inline const QString kBalanceExportTemplate = QStringLiteral("科目余额表模板");

} // namespace dbbooks
