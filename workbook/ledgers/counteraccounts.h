#pragma once
// The counter-account column of the three-column detail ledger: a selection of I4 (its
// caption 对方科目) fills column I with the level-1 names of the other side of each line's
// voucher, as the ledger's I4 comment promises.

#include <QString>
#include <QStringList>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
struct Area;
} // namespace sheet

namespace ledgers {

// What a fill did: the lines written (lines with a 凭证号), or why nothing was written.
struct CounterFill {
    int lines = 0;
    QString stop;   // empty: filled (or nothing to fill)
};

// Fills column I of `ledger` (明细账 of the account-set workbook `wb`) from row 6: for each line
// with a 凭证号 the distinct level-1 names, in voucher order joined by "、", of the voucher's
// lines on the other side that are not of the ledger's account (its code or a sub-account);
// without such lines those of the same side; without either the account's own level-1 name.
// The voucher is the year-month of A and the 凭证号 of C; a voucher not found leaves the cell
// empty. Reads 科目设置表 and 凭证表 once; writes column I only, with events off.
CounterFill fillCounterAccounts(sheet::Workbook& wb, sheet::Worksheet& ledger);

// The selection procedure of 明细账 in account-set workbooks: the single cell I4 reading
// 对方科目 fills the column.
void registerCounterAccountProcedure(sheet::Application& app);

} // namespace ledgers
