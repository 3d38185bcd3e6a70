#pragma once
// The print-format vouchers of a database account set, made in the print workbook
// pingzhengdayin.xlsm: the generation from the voucher work array (Form8036.Command1_Click),
// and what a caller prepares for it (the line counts of column 22, the brand-mark setting).
// The database print reads the lines and opens the workbook (database/vouchers/print.h).

#include "platform/vb/vb.h"

#include <QString>
#include <array>
#include <vector>

namespace app {
struct AppState;
}
namespace sheet {
class Workbook;
}

namespace vouchers {

// What a database print is made from: the work array (each voucher's line count in column
// 22), the rows of it to print, and the account set's paper style, unit, signers and path.
struct DatabasePrintRequest {
    std::vector<std::array<vb::Variant, 32>> work;
    int firstRow = 0, lastRow = 0;
    int paperStyle = 0;
    QString unitName;
    std::array<QString, 5> signatories;
    QString mdbPath;   // the units of quantity lines are read from it
};

// The request as the print's preparation left it in the program state; the work array is
// taken out of the state, so it is empty afterwards whatever the print does.
DatabasePrintRequest takeDatabasePrintRequest(app::AppState& as);

// Form8036.Command1_Click: rows firstRow .. lastRow of the work array become the sheet
// 凭证打印 of `printBook`, in the paper style with the unit and signers. The print workbook
// never becomes the attached account set and is not saved. A range that cannot be printed
// (empty, a line count below 1, a voucher running past the range) stops with a message
// before anything changes. Returns true when 凭证打印 was made.
bool generateDatabasePrint(sheet::Workbook& printBook, const DatabasePrintRequest& request);

// The line counts of column 22 from the voucher line numbers (凭证行号) of rows in list
// order: walked from the last row up, a row whose number is not below the one after it
// starts a voucher seen from its last line, whose number is the count of all its lines.
std::vector<int> lineCountsFromLineNumbers(const std::vector<int>& lineNumbers);

// The hide-brand-mark setting (序号 15) of the account set at mdbPath written into the print
// workbook's 账套基础信息表 C17, as callers do before the generation.
void copyBrandMarkSetting(const QString& mdbPath, sheet::Workbook& printBook);

} // namespace vouchers
