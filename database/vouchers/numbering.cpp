#include "database/vouchers/numbering.h"

#include "database/store/schema.h"
#include "platform/db/db.h"

namespace dbvouchers {

qint64 nextVoucherNumber(db::Connection& connection, int year, int month, const QString& word) {
    // served by the key index: 年, 月, 凭证字 and the highest 凭证号码 under them
    const QString sql = QStringLiteral("SELECT max(凭证号码) FROM 凭证表 WHERE 年=? AND 月=? AND 凭证字=?");
    const db::Params key{db::Variant(year), db::Variant(month), db::Variant(voucherWordField(word))};
    db::Variant top = connection.scalar(sql, key);
    // a text in the column (a foreign writer's) sorts above every number: count numbers only
    if (top.isString()) top = connection.scalar(sql + QStringLiteral(" AND typeof(凭证号码) IN ('integer','real')"), key);
    return top.isNumber() ? qint64(vb::Int(top.number())) + 1 : 1;
}

qint64 nextVoucherNumber(const QString& mdbPath, int year, int month, const QString& word) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    return nextVoucherNumber(conn, year, month, word);
}

vb::DateValue defaultVoucherDate(db::Connection& connection, vb::DateValue today) {
    // The latest line lies in the latest month by 年 and 月, which every writer keeps in step
    // with 日期; the key index finds that month at once, where max(日期) would read every line.
    db::Recordset month(connection, QStringLiteral("SELECT 年, 月 FROM 凭证表 ORDER BY 年 DESC, 月 DESC LIMIT 1"));
    if (month.Eof()) return vb::Int(today);
    const db::Variant latest = connection.scalar(QStringLiteral("SELECT max(日期) FROM 凭证表 WHERE 年=? AND 月=?"),
                                                 {month.Field(0), month.Field(1)});
    vb::DateValue d = 0;
    if (latest.isString() && (db::textToDate(latest.string(), &d) || vb::parseDate(latest.string(), &d))) return vb::Int(d);
    return vb::Int(today);
}

vb::DateValue defaultVoucherDate(const QString& mdbPath, vb::DateValue today) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    return defaultVoucherDate(conn, today);
}

} // namespace dbvouchers
