#pragma once
// The current-liability papers (03digao.xlsx): short-term loans with the year's borrowing
// interest, notes, accounts and other payables, advances received, payroll, taxes by kind,
// interest and profit payable. Each fills its family's sheets from the run's snapshot of
// 科目余额表, then has the account's ledger of the audit year built and sampled into its check
// table.

#include "audit/paperrun.h"
#include "common/amount.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace audit {

void fillPapersShortTermLoans(PaperRun& run);
void fillPapersNotesPayable(PaperRun& run);
void fillPapersAccountsPayable(PaperRun& run);
void fillPapersAdvancesReceived(PaperRun& run);
void fillPapersPayrollPayable(PaperRun& run);
void fillPapersTaxesPayable(PaperRun& run);
void fillPapersInterestPayable(PaperRun& run);
void fillPapersProfitPayable(PaperRun& run);
void fillPapersOtherPayables(PaperRun& run);

// The row of 应交税费明细表 (FG2) a level-2 tax sub-account's name goes to: 12 to 24 for the
// thirteen kinds in the rules' order, 25 for every other tax.
int taxKindRow(const QString& name);

// One line of the loans list, as the ledger of an account without sub-accounts gives it: the
// opening line, or a voucher line with its date ("2023-03-5": the day as the ledger holds it).
struct LoanLine {
    bool opening = false;
    QString summary;
    QString date;
    bool credit = false;        // an increase (a credit amount present)
    sheet::CellValue amount;    // the balance of the opening line, else the credit or the debit
};
// The lines of 明细账 rows 6 to the last row with a year-month, the month and year totals left
// out.
std::vector<LoanLine> loanLines(const sheet::Worksheet& ledger);
// The same of the ledger's values from A1 (its rows standing for the used range).
std::vector<LoanLine> loanLines(const sheet::Block& ledger);

// The borrowing interest of an interest-expense ledger: the debits above 0 of voucher lines
// whose summary does not contain 结转, from row 6 to the first row without a year-month.
common::Amount borrowingInterest(sheet::Worksheet& ledger);
common::Amount borrowingInterest(const sheet::Block& ledger);

} // namespace audit
