/*
 * Works out the average cost at which a quantity account's stock goes out. The path overload opens
 * a connection for the connection overload, which reads the debit opening and the voucher sums and
 * passes both to the arithmetic overload, where no database is touched.
 */
#include "database/vouchers/unitprice.h"

#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

namespace dbvouchers {

namespace {

// SUM over no matching lines gives NULL, and so may an empty opening; both count as 0.
double numberOr0(const db::Variant& v) { return v.isNumber() ? v.number() : 0; }

} // namespace

AccountSums accountSums(db::Connection& connection, const QString& code) {
    // amounts summed in whole cents, so that no sum drifts
    db::Recordset rs(connection,
                     QStringLiteral("SELECT SUM(数量借方), SUM(数量贷方), SUM(CAST(ROUND(本币借方*100) AS INTEGER)), "
                                    "SUM(CAST(ROUND(本币贷方*100) AS INTEGER)) FROM 凭证表 WHERE 科目代码=?"),
                     {db::Variant(code)});
    AccountSums s;
    if (rs.Eof()) return s;
    s.quantityDebit = numberOr0(rs.Field(0));
    s.quantityCredit = numberOr0(rs.Field(1));
    s.debit = common::Amount::fromCents(qint64(numberOr0(rs.Field(2))));
    s.credit = common::Amount::fromCents(qint64(numberOr0(rs.Field(3))));
    return s;
}

std::optional<DebitOpening> debitOpening(db::Connection& connection, const QString& code) {
    db::Recordset rs(connection,
                     QStringLiteral("SELECT 年初余额本币借方, 年初余额数量借方 FROM 科目设置表 WHERE 科目编码=?") + store::kSortCodeOrder,
                     {db::Variant(code)});
    if (rs.Eof()) return std::nullopt;
    return DebitOpening{numberOr0(rs.Field(0)), numberOr0(rs.Field(1))};
}

double outgoingUnitPrice(const DebitOpening& opening, const AccountSums& sums) {
    // Opening 10 for 100.00, in 10 for 120.00, out 5 for 50.00: 15 on hand worth 170.00, so 11.33.
    const double onHand = opening.quantity + sums.quantityDebit - sums.quantityCredit;
    // Catches negative stock as well as zero, and keeps the division below from a zero divisor.
    if (onHand < 0.0000001) return 0;
    const double value = opening.amount + (sums.debit - sums.credit).toDouble();
    return vb::Round(value / onHand, 2);
}

double outgoingUnitPrice(db::Connection& connection, const QString& code) {
    // An account absent from 科目设置表 is priced from zero openings.
    return outgoingUnitPrice(debitOpening(connection, code).value_or(DebitOpening{}), accountSums(connection, code));
}

double outgoingUnitPrice(const QString& mdbPath, const QString& code) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    return outgoingUnitPrice(conn, code);
}

} // namespace dbvouchers
