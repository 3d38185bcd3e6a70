#pragma once
// The depreciation voucher: the period's depreciation of every asset row of 固定资产表
// (column O) summed by debit account (K) and, when 累计折旧 has sub-accounts, by credit
// account (U), booked as one voucher after the last voucher of the month of the report date
// (固定资产表 L2).

#include "platform/ui/core/stop.h"
#include "workbook/vouchers/inserter.h"

#include <QString>
#include <optional>
#include <vector>

namespace sheet {
class Workbook;
}

namespace vouchers::depreciation {

// The report date of 固定资产表 L2 (a date, or a text that reads as one); throws
// ui::CommandStop naming the cell otherwise, or when the sheet is missing.
double reportDate(sheet::Workbook& wb);

// The voucher's lines of the month: debit lines by K in order of first appearance, then the
// credit lines (by U, or one on 累计折旧). Each asset's O counts in whole cents (VB's Round),
// so the sums are exact, the zero tests are on cents and the lines balance to the cent.
// Throws ui::CommandStop with the refusal (no 累计折旧, a 小计 or a misplaced 合计 row, an
// asset without K or U, a total of 0, an O that is no amount).
struct Sums {
    double date = 0;             // L2
    QString accumulatedCode;     // 累计折旧
    bool subAccounts = false;    // 累计折旧 has sub-accounts: U names the credit account
    std::vector<NewLine> lines;  // summary "计提折旧  M月份"
};
Sums sumDepreciation(sheet::Workbook& wb);

// The whole command (Command1_Click after the window shrank): the sums, the voucher after the
// month's last line of 凭证表 under `word`, inserted whole; D is written with events
// on so that 凭证表's change procedure names the accounts. Shows nothing: the result is the
// completion message and the used rows and last voucher row of 凭证表 as the run found them,
// for the caller's spreadsheet link, and whether the caller raises the spreadsheet window; or
// the stop with its refusal (or the failure's message), 凭证表 then as it was.
struct Outcome {
    QString number;              // 记-29
    QString booked;              // the month's depreciation voucher found, when the stop is for it
    QString message;             // the completion message
    int usedRows = 0;            // 凭证表's used rows before the insertion
    int lastVoucherRow = 0;      // its last voucher row before the insertion
    bool raiseSpreadsheet = false;
    std::optional<::ui::Stop> stop;
};
// A month that holds its depreciation voucher already (a credit to 累计折旧 or a sub-account of
// it whose summary holds 计提 and 折旧) is refused naming that voucher, since a second would
// depreciate the month twice; `again` books one all the same (the window asks first).
Outcome bookDepreciation(sheet::Workbook& wb, const QString& word, bool again = false);

// The first voucher of year/month in 凭证表 that depreciates onto `accumulatedCode`, by the
// rule above; empty when none does.
QString bookedVoucher(sheet::Workbook& wb, int year, int month, const QString& accumulatedCode);
// The refusal naming it, and the window's question.
QString bookedMessage(int year, int month, const QString& number);
QString bookAgainQuestion(int year, int month, const QString& number);

// The configured word (账套基础信息表 C20) as the window loads it into g_voucherWord.
QString loadWord(sheet::Workbook& wb);

} // namespace vouchers::depreciation
