#pragma once
// The outgoing unit price of a quantity account: the average cost of what is on hand after
// every stored line of the account (all periods), from its debit openings.

#include "common/amount.h"

#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace dbvouchers {

// What 凭证表 holds for one account: its quantities and 本币 amounts, summed.
struct AccountSums {
    double quantityDebit = 0, quantityCredit = 0;
    common::Amount debit, credit;
};
AccountSums accountSums(db::Connection& connection, const QString& code);

// The debit openings of an account (年初余额本币借方, 年初余额数量借方) from the first row
// of its code in 科目设置表; none when the code is not there. An empty opening is 0.
struct DebitOpening {
    double amount = 0;
    double quantity = 0;
};
std::optional<DebitOpening> debitOpening(db::Connection& connection, const QString& code);

// (opening amount + debits − credits) / (opening quantity + quantity in − quantity out),
// rounded to cents half to even; 0 when less than 0.0000001 is on hand.
double outgoingUnitPrice(const DebitOpening& opening, const AccountSums& sums);
// The same for an account of the file, its opening from 科目设置表.
double outgoingUnitPrice(db::Connection& connection, const QString& code);
double outgoingUnitPrice(const QString& mdbPath, const QString& code);

} // namespace dbvouchers
