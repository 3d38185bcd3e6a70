/*
 * Lists, adds and deletes the opening amounts that an account holds per auxiliary item, and
 * supplies the choices for entering one. Choosing an account yields its balance side and the items
 * of its category as joined texts; choosing one of these splits it back into code and name. An add
 * then checks the fields, refuses a pair of account and item that already has a row, and writes
 * the amount to the debit or the credit column.
 */
#include "database/chart/itemopenings.h"

#include "accounting/chart.h"
#include "database/chart/openings.h"
#include "database/store/schema.h"
#include "database/vouchers/entry.h"
#include "platform/db/db.h"
#include "platform/vb/decimal.h"
#include "platform/vb/vb.h"

namespace dbchart {

namespace {
// chooseItem splits an entry at the first occurrence of the separator that chooseAuxAccount put
// in, so both must use the same one.
const QString kItemSeparator = QStringLiteral("    ");
} // namespace

std::vector<ListRow> itemOpeningRows(db::Connection& conn) {
    std::vector<QStringList> fields =
        fetchTexts(conn, QStringLiteral("SELECT 科目编码,科目名称,余额方向,辅助核算项目明细代码,辅助核算项目明细名称,期初余额借,"
                                        "期初余额贷 FROM 项目核算科目期初余额表") +
                             store::kItemOpeningOrder);
    // Columns 5 and 6 are the debit and credit amounts, by their place in the SELECT. Text that
    // cellNumber cannot read is shown as stored.
    for (QStringList& f : fields)
        for (int c : {5, 6})
            if (const std::optional<double> v = dbvouchers::cellNumber(f[c])) f[c] = standardAmount(*v);
    return listRows(fields, {});
}

QStringList auxAccountEntries(db::Connection& conn) {
    QStringList out;
    for (const QStringList& f : fetchTexts(conn,
                                           QStringLiteral("SELECT 科目编码及全名称 FROM 科目设置表 WHERE 是否辅助核算科目=?") +
                                               store::kAccountOrder,
                                           {db::Variant(QStringLiteral("是"))}))
        out << f[0];
    return out;
}

AuxAccountChoice chooseAuxAccount(db::Connection& conn, const QString& code) {
    AuxAccountChoice out;
    const std::vector<QStringList> rows =
        fetchTexts(conn, QStringLiteral("SELECT 辅助核算类别,余额方向 FROM 科目设置表 WHERE 科目编码=?"), {db::Variant(code)});
    // A code without a row and a code with several are both refused, since neither gives one
    // definite category.
    if (rows.size() != 1) return {kAccountLookupFailed, {}, {}};
    // The first character alone selects the category. The empty test has to come before
    // category[0], and 0 is not accepted as a category.
    const QString category = rows[0][0].left(1);
    if (category.isEmpty() || category[0] < QLatin1Char('1') || category[0] > QLatin1Char('9')) return {kNoAuxCategory, {}, {}};
    out.side = rows[0][1];
    // the category digit is bound and matched as a prefix, not as a pattern
    for (const QStringList& f : fetchTexts(conn,
                                           QStringLiteral("SELECT 项目代码,项目名称 FROM 项目核算表 WHERE substr(项目代码,1,1)=?") +
                                               store::kItemOrder,
                                           {db::Variant(category)}))
        out.items << f[0] + kItemSeparator + f[1];
    return out;
}

ItemChoice chooseItem(const QStringList& entries, int index) {
    if (index < 0 || index >= entries.size()) return {};
    const QString& e = entries[index];
    const qsizetype cut = e.indexOf(kItemSeparator);
    if (cut < 0) return {};   // the prompt entry before an account is chosen: nothing changes
    const QString code = e.left(cut), name = e.mid(cut + kItemSeparator.size());
    if (code.size() < 2) return {kCategoryChosen, {}, {}};
    // Looking at one following entry is enough only while the list places sub-items directly after
    // their parent: 1001 followed by 1001001 is refused, 1001 followed by 1002 is taken, and so is
    // the last entry.
    if (index + 1 < entries.size()) {
        const QString next = entries[index + 1].section(kItemSeparator, 0, 0);
        if (next.size() > code.size() && next.startsWith(code)) return {kItemNotLeaf, {}, {}};
    }
    return {{}, code, name};
}

TypedItemAmount typedItemAmount(const QString& text) {
    QString t = dbvouchers::cleanCellText(text);
    t.remove(QLatin1Char(' '));
    // A lone "-" counts as no amount, not as a malformed number.
    if (t.isEmpty() || t == QLatin1String("-")) return {kNoAmount, 0};
    const std::optional<double> v = dbvouchers::cellNumber(t);
    if (!v) return {kAmountNotANumber, 0};
    return {{}, *v};
}

QString itemOpeningSortCode(const QString& account, const QString& item) {
    return accounting::sortCode(account) + accounting::sortCode(item);
}

Outcome addItemOpening(db::Connection& conn, const ItemOpeningFields& f, const store::CodeStructureTables& tables) {
    if (f.account.isEmpty()) return {kNoAccountCode};
    if (f.item.isEmpty()) return {kNoItemCode};
    // Every side other than 借 is handled as credit.
    const bool debit = f.side == QStringLiteral("借");
    if (f.amount.isEmpty()) return {debit ? kNoDebitAmount : kNoAmount};
    const TypedItemAmount amount = typedItemAmount(f.amount);
    if (!amount.refusal.isEmpty()) return {amount.refusal};
    // The duplicate test and the insert share one transaction; a refusal in between returns before
    // anything is written.
    db::Transaction t(conn);
    if (conn.scalar(QStringLiteral("SELECT count(*) FROM 项目核算科目期初余额表 WHERE 科目编码=? AND 辅助核算项目明细代码=?"),
                    {db::Variant(f.account), db::Variant(f.item)})
            .number() > 0)
        return {kDuplicateItemOpening};
    const db::Variant category =
        conn.scalar(QStringLiteral("SELECT 科目类别 FROM 科目设置表 WHERE 科目编码=?"), {db::Variant(f.account)});
    // Exact halves go to the even digit, so 0.125 becomes 0.12.
    const double rounded = vb::roundToDigits(amount.value, 2, vb::Rounding::HalfEven);
    // The amount is bound as text. A small negative such as -0.004 rounds to negative zero, which
    // is replaced so that no sign reaches the text.
    const db::Variant value(vb::CStr(db::Variant(rounded == 0 ? 0.0 : rounded)));
    const auto level = tables.levelNumber.find(int(f.account.size()));
    // The amount fills one of the two columns and the other stays NULL. The level is NULL too when
    // the structure does not know the account's length.
    conn.execute(QStringLiteral("INSERT INTO 项目核算科目期初余额表 (科目编码,科目级次,科目名称,科目类别,余额方向,"
                                "辅助核算项目明细代码,辅助核算项目明细名称,期初余额借,期初余额贷,排序代码) "
                                "VALUES (?,?,?,?,?,?,?,?,?,?)"),
                 {db::Variant(f.account), level == tables.levelNumber.end() ? db::Variant() : db::Variant(*level),
                  db::Variant(f.accountName), db::Variant(category.isNull() ? QString() : vb::CStr(category)),
                  db::Variant(f.side), db::Variant(f.item), db::Variant(f.itemName), debit ? value : db::Variant(),
                  debit ? db::Variant() : value, db::Variant(itemOpeningSortCode(f.account, f.item))});
    t.commit();
    return {};
}

// Both codes must match, so the account's openings for other items stay. A pair without a row
// deletes nothing, and the caller is not told.
void deleteItemOpening(db::Connection& conn, const QString& account, const QString& item) {
    conn.execute(QStringLiteral("DELETE FROM 项目核算科目期初余额表 WHERE 科目编码=? AND 辅助核算项目明细代码=?"),
                 {db::Variant(account), db::Variant(item)});
}

} // namespace dbchart
