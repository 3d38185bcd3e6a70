#pragma once
// What an import brought in that the user should look at, though it imported: rows of the
// journal that held both a debit and a credit (split in two), vouchers whose sides differ, and
// the accounts the journal used that the balance table lacked or held on a row without amounts
// (added to 科目设置表 by the category refresh), and where the export showed auxiliary-item
// detail, which is not imported (rows marked 是, rows without a code of their own, item columns). The completion message counts each list and shows its first
// entries; a longer list goes whole into a sheet of the account set the user may keep.

#include "common/amount.h"
#include "import/journal.h"
#include "import/tablesteps.h"
#include "platform/vb/vb.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace import {

struct UnbalancedVoucher {
    vb::DateValue date = 0;
    QString number;
    int firstRow = 0;                 // its first row of 序时账导入用
    common::Amount debit, credit;
};

struct AddedAccount {
    QString code, name;
};

struct ImportNotes {
    std::vector<int> splitRows;                // rows of 序时账导入用
    std::vector<UnbalancedVoucher> unbalanced;
    std::vector<AddedAccount> added;
    // Added the same way, though the balance table holds them: their rows had no amounts.
    std::vector<AddedAccount> addedWithoutFigures;
    // The journal's posting or entry date column its dates were read from, when it has no
    // column of the vouchers' own date ("B 列“记账日期”"); empty otherwise.
    QString postingDate;
    // Rows of sums (小计, 合计, 本月合计 …) left out of each staging sheet: counted only.
    int balanceTotalRows = 0, journalTotalRows = 0;
    // Where the export shows auxiliary-item detail, which the import does not bring in: the
    // balance-table rows the preparation marked 是, and the staged sheets' item columns
    // ("序时账导入用 F 列“辅助项”").
    int itemRows = 0;
    QStringList itemColumns;
    // The balance-table rows without an account code of their own (客户：甲公司 under its
    // account), left out of the chart: "第 12 行 客户：甲公司".
    QStringList uncodedRows;
    bool empty() const { return splitRows.empty() && unbalanced.empty() && added.empty() && addedWithoutFigures.empty(); }
};

// The vouchers of the lines whose debits and credits differ, in order. A voucher is the run
// of lines of one month and one number, as 凭证表 tells them apart.
std::vector<UnbalancedVoucher> unbalancedVouchers(const std::vector<JournalLine>& lines);
// The same of lines kept for 凭证表, in the order it is written in.
std::vector<UnbalancedVoucher> unbalancedVouchers(const JournalLines& lines);

// One voucher whose sides differ, as the messages name it: "2025-01-12 记-4（序时账导入用第 8 行起）：
// 借方 100.00，贷方 99.99，差额 0.01（借方大于贷方）".
QString unbalancedVoucherText(const UnbalancedVoucher& voucher);

// The header cells of a staged sheet that name auxiliary items (辅助项, 核算项目, 项目, 客户,
// 供应商, 部门, 职员 …), as
// "序时账导入用 F 列“辅助项”"; the header rows as the recognisers find them, a column named
// where the user's sheet has it before `moves`.
QStringList itemColumns(const sheet::Worksheet& ws, bool balanceTable, const SheetMoves* moves = nullptr);

// Entries of each list the message shows; a list longer than this goes into the notes sheet.
constexpr int kNotesShown = 5;
inline const QString kNotesSheet = QStringLiteral("导入提示");

bool needsNotesSheet(const ImportNotes& notes);

// "导入完成", the rows of sums left out, then each list that is not empty: its count and first entries, and where the
// whole lists are when `sheetWritten`.
QString completionMessage(const ImportNotes& notes, bool sheetWritten);

// The lists whole, in a sheet kNotesSheet at the end of `wb` (an older one of that name
// replaced); the sheet is left visible and not active.
void writeNotesSheet(sheet::Workbook& wb, const ImportNotes& notes);

} // namespace import
