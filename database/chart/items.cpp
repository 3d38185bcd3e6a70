/*
 * Adds, loads, renames and deletes items of 项目核算表 and keeps their stored full names in step with
 * the tree. ItemFields carries one item between the functions: loadItem fills it from a code,
 * renameItem writes it back, and addItem replaces its code and parent parts with what
 * checkItemCode returns. A failed check comes back as refusal text in the Outcome before anything
 * is written. Since a full name contains the names of its ancestors, a rename ends with
 * RebuildItemFullNames over the whole table, while an add computes only its own row.
 */
#include "database/chart/items.h"

#include "accounting/auxitems.h"
#include "accounting/chart.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <array>

namespace dbchart {

namespace {
// A Null field becomes an empty string here, before CStr is reached.
QString text(const db::Variant& v) { return v.isNull() ? QString() : vb::CStr(v); }
} // namespace

// The code's length decides the form: one character or none is a category and gives no full name,
// up to four characters gives the own name. A longer code under parent "A-B" with name "C" gives
// "A-B-C"; if the parent name is empty, the own name stands alone.
QString itemFullName(const ItemFields& f) {
    if (f.code.size() <= 1) return QString();
    if (f.code.size() <= 4 || f.parentName.isEmpty()) return f.name;
    return f.parentName + QLatin1Char('-') + f.name;
}

// The fields come by value because the checked code and parent overwrite the typed ones before the
// row is built.
Outcome addItem(db::Connection& conn, ItemFields f) {
    if (f.code.isEmpty()) return {QStringLiteral("异常提示： 科目代码未录入。")};
    if (f.name.isEmpty()) return {QStringLiteral("异常提示： 科目名称未录入。")};
    if (const QString refusal = nameWidthRefusal(QStringLiteral("项目名称"), f.name); !refusal.isEmpty()) return {refusal};
    const ItemCodeCheck check = checkItemCode(conn, f.code);
    if (!check.ok()) return {check.refusal};
    // itemFullName and the sort code must work from the checked code and parent, so these
    // assignments come before both.
    f.code = check.code;
    f.parentCode = check.parentCode;
    f.parentName = check.parentName;
    const bool category = check.level == 1;
    const QString fullName = itemFullName(f);
    // A category stores Null, not an empty text, in both full-name columns.
    conn.execute(QStringLiteral("INSERT INTO 项目核算表 (项目代码, 级次, 项目名称, 排序代码, 项目全名称, 项目代码及全名称) "
                                "VALUES (?,?,?,?,?,?)"),
                 {db::Variant(f.code), db::Variant(check.level), db::Variant(f.name), db::Variant(accounting::sortCode(f.code)),
                  category ? db::Variant::null() : db::Variant(fullName),
                  category ? db::Variant::null() : db::Variant(accounting::codeWithFullName(f.code, fullName))});
    return {};
}

bool loadItem(db::Connection& conn, const QString& code, ItemFields* f) {
    db::Recordset rs(conn, QStringLiteral("SELECT 级次, 项目名称 FROM 项目核算表 WHERE 项目代码=?") + store::kItemOrder,
                     {db::Variant(code)});
    // On a missing row the caller's fields are left as they were.
    if (rs.Eof()) return false;
    *f = ItemFields{};
    f->code = code;
    f->level = text(rs.Field(0));
    f->name = text(rs.Field(1));
    // Codes shorter than four characters keep the empty parent boxes from the reset above.
    if (code.size() >= 4) {
        f->parentCode = itemParent(code);
        f->parentName = itemParentName(conn, f->parentCode);
    }
    return true;
}

Outcome renameItem(db::Connection& conn, const ItemFields& f) {
    if (f.name.isEmpty()) return {QStringLiteral("异常提示： 科目名称未录入。")};
    if (const QString refusal = nameWidthRefusal(QStringLiteral("项目名称"), f.name); !refusal.isEmpty()) return {refusal};
    db::Transaction tx(conn);
    // Zero rows means the item is gone, and several would all take the same name from the UPDATE,
    // so both cases are refused.
    if (conn.scalar(QStringLiteral("SELECT count(*) FROM 项目核算表 WHERE 项目代码=?"), {db::Variant(f.code)}).number() != 1)
        return {kModifyFailed};
    if (f.code.size() <= 1) {
        conn.execute(QStringLiteral("UPDATE 项目核算表 SET 级次=?, 项目名称=? WHERE 项目代码=?"),
                     {db::Variant(f.level), db::Variant(f.name), db::Variant(f.code)});
    } else {
        const QString fullName = itemFullName(f);
        conn.execute(QStringLiteral("UPDATE 项目核算表 SET 级次=?, 项目名称=?, 项目全名称=?, 项目代码及全名称=? WHERE 项目代码=?"),
                     {db::Variant(f.level), db::Variant(f.name), db::Variant(fullName),
                      db::Variant(accounting::codeWithFullName(f.code, fullName)), db::Variant(f.code)});
    }
    // Descendants hold the old name inside their full names, so all are recomputed before the
    // commit. The call opens its own Transaction within this one, so db::Transaction has to allow
    // nesting. If it throws, the commit below is not reached.
    RebuildItemFullNames(conn);
    tx.commit();
    return {};
}

// Walks the table once, remembering the latest name at each level, so a row's ancestors are the
// names last seen above it. Rows "A" (level 2), "B" (level 3) and "C" (level 4) give "A", "A-B"
// and "A-B-C". This works only while the query order puts parents before their children.
void RebuildItemFullNames(db::Connection& conn) {
    db::Transaction tx(conn);
    db::Recordset rs(conn, QStringLiteral("SELECT 项目代码, 级次, 项目名称, 项目全名称, 项目代码及全名称 FROM 项目核算表") +
                               store::kItemOrder);
    if (rs.RecordCount() > kMaxItems)
        throw db::Error(QStringLiteral("项目核算表有 %1 个项目，超过了 %2 个的上限，项目全名称未更新。")
                            .arg(rs.RecordCount())
                            .arg(kMaxItems));
    std::array<QString, 7> latest;   // own names of levels 2 … 6 (index = level)
    for (; !rs.Eof(); rs.MoveNext()) {
        const db::Variant levelValue = rs.Field(1);
        const int level = levelValue.isNumber() ? int(levelValue.number()) : 0;
        // Categories, and rows whose level is not a number (read as 0), keep their full-name
        // columns unchanged.
        if (level < 2 || level > 7) continue;
        const QString name = text(rs.Field(2));
        QStringList parts;
        for (int k = 2; k < level; ++k) parts << latest[size_t(k)];
        parts << name;
        // Level 7 is the deepest handled, so its name is no one's prefix; the array ends at index
        // 6.
        if (level <= 6) latest[size_t(level)] = name;
        const QString full = parts.join(QLatin1Char('-'));
        const db::Variant fullValue(full);
        const db::Variant withCode(accounting::codeWithFullName(text(rs.Field(0)), full));
        // Only rows whose texts really differ are written, so a rename touches little beyond its
        // own subtree.
        if (rs.Field(3) != fullValue || rs.Field(4) != withCode) {
            rs.SetField(3, fullValue);
            rs.SetField(4, withCode);
            rs.Update();
        }
    }
    tx.commit();
}

QString itemDeletionRefusal(db::Connection& conn, const QString& code) {
    const db::Variant key(code);
    // Children are found by prefix: for "1001", the code "100101" matches on its first four
    // characters and is longer, while "1001" itself fails the length test.
    if (!conn.scalar(QStringLiteral("SELECT 1 FROM 项目核算表 WHERE substr(项目代码, 1, ?)=? AND length(项目代码)>? LIMIT 1"),
                     {db::Variant(int(code.size())), key, db::Variant(int(code.size()))})
             .isNull())
        return kHasSubAccounts;
    // a line holds the item by the items' rule ("1002 " is 1002), whatever its blanks
    {
        // instr only narrows the rows: looking for "1002" also fetches a line holding "100201".
        // The comparison with lineItemCode below makes the decision.
        db::Recordset used(conn,
                           QStringLiteral("SELECT 核算项目, 核算项目2, 核算项目3 FROM 凭证表 "
                                          "WHERE instr(核算项目,?1)>0 OR instr(核算项目2,?1)>0 OR instr(核算项目3,?1)>0"),
                           {key});
        for (; !used.Eof(); used.MoveNext())
            for (int f = 0; f < 3; ++f)
                if (accounting::lineItemCode(text(used.Field(f))) == code.trimmed()) return kItemUsed;
    }
    db::Recordset rs(conn,
                     QStringLiteral("SELECT 期初余额借, 期初余额贷 FROM 项目核算科目期初余额表 WHERE 辅助核算项目明细代码=?") +
                         store::kItemOpeningOrder,
                     {key});
    for (; !rs.Eof(); rs.MoveNext()) {
        // A Null amount reads as empty text and so as 0; a negative amount blocks the deletion
        // just like a positive one.
        if (vb::Val(text(rs.Field(0))) != 0)
            return QStringLiteral("提示： 当前项目代码在【项目核算科目期初余额表】的期初余额列中，【期初余额借方】有数据，不可以删除。");
        if (vb::Val(text(rs.Field(1))) != 0)
            return QStringLiteral("提示： 当前项目代码在【项目核算科目期初余额表】的期初余额列中，【期初余额贷方】有数据，不可以删除。");
    }
    return QString();
}

// The checks run inside the same transaction as the two deletes, so the item and its openings go
// together or not at all.
Outcome deleteItem(db::Connection& conn, const QString& code) {
    db::Transaction tx(conn);
    if (const QString refusal = itemDeletionRefusal(conn, code); !refusal.isEmpty()) return {refusal};
    const db::Params key{db::Variant(code)};
    conn.execute(QStringLiteral("DELETE FROM 项目核算表 WHERE 项目代码=?"), key);
    // the item's openings left hold only zeros
    conn.execute(QStringLiteral("DELETE FROM 项目核算科目期初余额表 WHERE 辅助核算项目明细代码=?"), key);
    tx.commit();
    return {};
}

} // namespace dbchart
