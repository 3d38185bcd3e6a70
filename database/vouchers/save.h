#pragma once
// Saving a voucher of the entry page into 凭证表: every check first, then all its lines in
// one transaction, so that a refusal or a failure at any point leaves 凭证表 exactly as it
// was. A modification replaces the stored voucher in that same transaction.
//
// The checks, in this order (the first that fails refuses, with a Chinese message naming
// the row and the column where there is one):
//   1. the date box holds a date of the years 1980-2101;
//   2. the number box holds a whole number of at least 1;
//   3. nothing but a summary below the first incomplete row, and no amount in that row;
//   4. at least two lines;
//   5. texts within their fields' lengths, numbers in the number cells, 本币 amounts with at
//      most two decimals;
//   6. debits equal credits, to the cent;
//   7. every 科目代码 in 科目设置表, and none with sub-accounts (its lines would vanish under
//      the roll-up of its sub-accounts: a voucher is kept on leaves); on an account that keeps
//      items, a 核算项目 that is one of them or none (accounting/auxitems.h);
//   8. the voucher rule (closingrule.h), and for a closing the program computed (its draft's
//      closingBasis) no closing stored since its balances were read;
//   9. the voucher's number free in its month: neither its 凭证号 nor its 凭证字 and 凭证号码
//      are stored (a voucher under modification does not count against itself);
//  10. a voucher under modification still stored: one deleted meanwhile is not written back.
// 1-6 need no file; 7-9 and the writing run in one transaction.

#include "common/accountingsystem.h"
#include "common/amount.h"
#include "database/vouchers/closingrule.h"
#include "database/vouchers/entry.h"
#include "platform/vb/vb.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace dbvouchers {

// Which check refused.
enum class Refusal {
    None,
    NotADate,        // the date box is not a date
    DateRange,       // a date before 1980 or after 2101
    Number,          // the number box is not a whole number of at least 1
    ContentBelow,    // a row below the first incomplete row holds more than a summary
    IncompleteAmount,// the first incomplete row holds an amount
    LineCount,       // fewer than two lines
    TextLength,      // a text longer than its field
    NotANumber,      // a number cell that holds no number
    Decimals,        // a 本币 amount with more than two decimals, or beyond the amounts' range
    Balance,         // debits and credits differ
    UnknownAccount,  // a 科目代码 not in 科目设置表
    ParentAccount,   // a 科目代码 that has sub-accounts
    Item,            // a 核算项目 that is no item of the line's account
    Rule,            // the voucher rule refused (2 or 3)
    ClosedSince,     // a closing stored since the draft's closing was computed
    LaterClosing,    // a closing of a later month stands
    Duplicate,       // the voucher's number is taken in its month
    Gone,            // the voucher under modification is no longer stored
    Database,        // the file could not be read or written
};

// The date box: a date (yyyy-mm-dd and the other forms of vb::parseDate, read the same
// everywhere) whose year lies in 1980-2101.
struct DateCheck {
    Refusal refusal = Refusal::None;   // None, NotADate or DateRange
    vb::DateValue date = 0;            // the day, when accepted
    bool ok() const { return refusal == Refusal::None; }
};
DateCheck checkVoucherDate(const QString& text);
// The messages of the date box.
QString dateMessage(Refusal refusal);

// The number box: blanks around digits only, worth 1 to 2,147,483,647 ("05" is 5).
std::optional<qint32> voucherNumber(const QString& text);

// One line as it is written.
struct VoucherLine {
    QString summary, code, name, item;
    std::optional<common::Amount> debit, credit;
    std::optional<double> foreignDebit, foreignCredit, quantityDebit, quantityCredit, unitPrice;
};

// The voucher once checks 1-6 passed.
struct CheckedVoucher {
    vb::DateValue date = 0;
    qint32 number = 0;
    VoucherKey key;                 // 年, 月 and the plain 凭证号 ("记-5" for "05")
    std::vector<VoucherLine> lines;
};

struct SaveOutcome {
    Refusal refusal = Refusal::None;
    QString message;                // the refusal's text; empty when saved
    int row = 0, column = 0;        // the cell a refusal names, 0 where none
    VoucherKey key;                 // the stored (or refused) voucher's key, once known
    qint32 number = 0;              // its 凭证号码
    int lines = 0;                  // lines written
    // The voucher rule, once the check reached it (g_voucherCheckResult).
    std::optional<ClosingRule> rule;
    bool saved() const { return refusal == Refusal::None; }
};

// The refusal of a save that would write back a voucher deleted while it was being modified
// (and of the delete of the voucher page 1 is modifying).
QString voucherGoneMessage(const VoucherKey& key);
QString voucherUnderModificationMessage(const VoucherKey& key);

// The closing vouchers stored (lines with 损益结转 = 1) dated up to the end of year/month,
// in date order.
std::vector<VoucherKey> storedClosings(db::Connection& connection, int year, int month);
// The refusal of a closing of year/month while a closing of a later month is stored
// (accounting/closing.h); empty when none is.
QString laterClosingMessage(db::Connection& connection, int year, int month);
// The refusal of a computed closing whose month, or a month before it, was closed since by
// the vouchers `since`.
QString closedSinceMessage(const std::vector<VoucherKey>& since);

// The refusal of a save that the account set's file turned down, `reason` the database
// layer's message ("凭证未保存（账套文件“…”）：…"); also for what a save reads first.
QString notSavedMessage(const QString& mdbPath, const QString& reason);

// Checks 1-6 on the draft; fills *out when they pass.
SaveOutcome checkDraft(const VoucherDraft& draft, CheckedVoucher* out);

// The voucher on the page, new or (with `replacing`) in place of the stored voucher of that
// key. Never throws for a refusal or a database failure: both come back in the outcome, with
// nothing written.
SaveOutcome saveVoucher(db::Connection& connection, const VoucherDraft& draft, common::AccountingSystem system,
                        const VoucherKey* replacing = nullptr);
// The same on its own connection to the account set at mdbPath.
SaveOutcome saveVoucher(const QString& mdbPath, const VoucherDraft& draft, common::AccountingSystem system,
                        const VoucherKey* replacing = nullptr);

// Tests only: called at each step of the writing inside the transaction; throwing from it
// is a failure at that point.
enum class WriteStep { OldVoucherDeleted, LineWritten };
void setWriteStepHook(std::function<void(WriteStep step, int line)> hook);

} // namespace dbvouchers
