/*
 * Supplies voucher entry with account properties and with the lists offered while typing. The
 * dictionary is loaded once from the chart and then answers by code from memory. The lists query
 * the file for entries containing the typed text, with wildcards escaped, and return them in
 * sort-code order, except that the account list then has the typed code put first. An entry is a
 * code, a tab and a full name, which the last helpers take apart. The path overloads open a
 * connection for a single call.
 */
#include "database/vouchers/accountlist.h"

#include "accounting/chart.h"
#include "database/store/schema.h"
#include "database/vouchers/entrycells.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

namespace dbvouchers {

namespace {

QString fieldText(const db::Variant& v) { return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v); }

QStringList column0(db::Connection& connection, const QString& sql, const db::Params& params) {
    db::Recordset rs(connection, sql, params);
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) out << fieldText(rs.Field(0));
    return out;
}

} // namespace

void AccountDictionary::add(const QString& code, const AccountKinds& kinds) {
    // The first row of a repeated code wins, which with the loader's ordering is the one that
    // sorts first.
    if (!map_.contains(code)) map_.insert(code, kinds);
}

const AccountKinds& AccountDictionary::of(const QString& code) const {
    // Static, so the reference returned for an unknown code stays valid; all its fields keep their
    // defaults.
    static const AccountKinds none;
    const auto it = map_.constFind(code);
    return it == map_.constEnd() ? none : *it;
}

// Only the exact text 是 counts as yes; an empty or different value means no.
bool AccountDictionary::isAuxiliary(const QString& code) const { return dic81(code) == QStringLiteral("是"); }
// There is no yes/no column for this: any currency text makes the account a foreign-currency one.
bool AccountDictionary::isForeign(const QString& code) const { return !dic83(code).isEmpty(); }
bool AccountDictionary::isQuantity(const QString& code) const { return dic85(code) == QStringLiteral("是"); }

int AccountDictionary::auxCategoryDigit(const QString& code) const {
    // Only the first character counts, so a category text starting with "3" gives 3. Empty text
    // gives 0, which itemListEntries answers with an empty list.
    return int(vb::Val(dic82(code).left(1)));
}

AccountDictionary loadAccountDictionary(db::Connection& connection) {
    db::Recordset rs(connection,
                     QStringLiteral("SELECT 科目编码,是否辅助核算科目,辅助核算类别,外币币种,外币汇率,是否数量核算科目,"
                                    "年初余额本币借方,年初余额数量借方 FROM 科目设置表") +
                         store::kSortCodeOrder);
    AccountDictionary d;
    for (; !rs.Eof(); rs.MoveNext()) {
        // The field numbers below follow the column order of the SELECT, so a column added or
        // moved there must be matched here.
        AccountKinds k;
        k.auxiliary = fieldText(rs.Field(1));
        k.auxCategory = fieldText(rs.Field(2));
        k.currency = fieldText(rs.Field(3));
        k.rate = fieldText(rs.Field(4));
        k.quantity = fieldText(rs.Field(5));
        k.openingDebit = fieldText(rs.Field(6));
        k.openingQuantity = fieldText(rs.Field(7));
        d.add(fieldText(rs.Field(0)), k);
    }
    return d;
}

AccountDictionary loadAccountDictionary(const QString& mdbPath) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    return loadAccountDictionary(conn);
}

QString containsPattern(const QString& text) {
    QString p;
    p.reserve(text.size() + 2);
    p += QLatin1Char('%');
    for (const QChar c : text) {
        // Typed wildcards must match literally: "5%_a" becomes "%5\%\_a%". The queries name the
        // backslash in their ESCAPE clause, so the two must change together.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) p += QLatin1Char('\\');
        p += c;
    }
    p += QLatin1Char('%');
    return p;
}

QStringList accountListEntries(db::Connection& connection, const QString& typed) {
    // Empty text turns into the pattern "%%", which matches every entry that is not null.
    const QString text = withoutLineBreaks(typed);
    QStringList entries =
        column0(connection,
                QStringLiteral("SELECT 科目编码及全名称 FROM 科目设置表 WHERE 科目编码及全名称 LIKE ? ESCAPE '\\'") +
                    store::kSortCodeOrder,
                {db::Variant(containsPattern(text))});
    // The typed text can match inside names or longer codes, so the entry with exactly that code
    // might otherwise sit far down the list.
    accounting::putTypedCodeFirst(entries, text, entryCode);
    return entries;
}

QStringList accountListEntries(const QString& mdbPath, const QString& typed) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    return accountListEntries(conn, typed);
}

QStringList itemListEntries(db::Connection& connection, int category, const QString& typed) {
    // A category is a single digit from 1 to 9, so anything else gives an empty list without a
    // query.
    if (category < 1 || category > 9) return {};
    const QStringList all =
        column0(connection,
                QStringLiteral("SELECT 项目代码及全名称 FROM 项目核算表 WHERE 项目代码及全名称 LIKE ? ESCAPE '\\'") +
                    store::kSortCodeOrder,
                {db::Variant(containsPattern(withoutLineBreaks(typed)))});
    QStringList out;
    for (const QString& e : all)
        if (int(vb::Val(e.left(1))) == category) out << e;
    return out;
}

QStringList itemListEntries(const QString& mdbPath, int category, const QString& typed) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    return itemListEntries(conn, category, typed);
}

QString entryCode(const QString& entry) {
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    // Text without a tab counts as a bare code, and entryFullName then returns an empty name.
    return tab < 0 ? entry : entry.left(tab);
}

QString entryFullName(const QString& entry) {
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : entry.mid(tab + 1);
}

bool followedBySubEntry(const QStringList& entries, int index) {
    if (index < 0 || index + 1 >= entries.size()) return false;
    const QString s = entryCode(entries[index]), n = entryCode(entries[index + 1]);
    // "1002" followed by "100201" is true; "1002" followed by "1003", or by "1002" again, is
    // false. Only the next entry is looked at, so the result relies on subaccounts coming directly
    // after their parent.
    return s.size() < n.size() && n.startsWith(s);
}

} // namespace dbvouchers
