#pragma once
// The print-format vouchers of a database account set, made in the print workbook
// pingzhengdayin.xlsm (Form8036.Command1_Click) from the voucher lines read by their keys,
// and what a caller prepares for it (the line counts from the line numbers, the brand-mark
// setting). The lines are read and the workbook opened in database/vouchers/print.h.

#include "common/amount.h"
#include "platform/vb/vb.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace sheet {
class Workbook;
}

namespace dbvouchers {

// One stored line of a voucher as the print shows it.
struct PrintVoucherLine {
    QString summary, accountCode, accountName;
    std::optional<common::Amount> debit, credit;   // none: the field is empty
    std::optional<double> foreignDebit, foreignCredit, quantityDebit, quantityCredit, unitPrice;
};

struct PrintVoucherLines {
    vb::DateValue date = 0;
    QString number;
    QString attachments;           // 附件张数 as VB joins it into a text ("" when empty)
    std::vector<PrintVoucherLine> lines;
};

// What a database print is made from: the vouchers in list order and the account set's
// paper style, unit, signers and path.
struct DatabasePrintRequest {
    std::vector<PrintVoucherLines> vouchers;
    int paperStyle = 0;
    QString unitName;
    std::array<QString, 5> signatories;
    QString mdbPath;   // the units of quantity lines are read from it
};

// Form8036.Command1_Click: the vouchers become the sheet 凭证打印 of `printBook`, in the
// paper style with the unit and signers. The print workbook never becomes the attached
// account set and is not saved. Nothing to print (no voucher, a voucher without lines) stops
// with a message before anything changes. Returns true when 凭证打印 was made; the caller
// then brings the workbook to the front.
bool generateDatabasePrint(sheet::Workbook& printBook, const DatabasePrintRequest& request);

// The line counts of the vouchers from the voucher line numbers (凭证行号) of rows in list
// order: walked from the last row up, a row whose number is not below the one after it
// starts a voucher seen from its last line, whose number is the count of all its lines.
std::vector<int> lineCountsFromLineNumbers(const std::vector<int>& lineNumbers);

// The hide-brand-mark setting (序号 15) of the account set at mdbPath written into the print
// workbook's 账套基础信息表 C17, as callers do before the generation.
void copyBrandMarkSetting(const QString& mdbPath, sheet::Workbook& printBook);

} // namespace dbvouchers
