/*
 * Turns a typed account or item code into a checked one: the text is cleaned, tested for digits
 * and length, looked up as a duplicate, then split into its level and a parent that must exist.
 * Account lengths and levels come from the caller's structure tables, item ones from fixed
 * arithmetic on the length. Both checks stop at the first refusal, which leaves the later result
 * fields at their defaults. The database is only read here.
 */
#include "database/chart/codes.h"

#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <QStringList>

namespace dbchart {

namespace {
// NULL and empty text become the same empty string, so callers cannot tell them apart.
QString text(const db::Variant& v) { return v.isNull() ? QString() : vb::CStr(v); }
} // namespace

QString cleanCode(const QString& typed) {
    QString c = typed;
    c.remove(QStringLiteral("\r\n"));
    // Anything else, such as a tab or a letter, stays in the code and is refused later by
    // isDigitCode.
    for (const QChar drop : {QChar(u'\r'), QChar(u'\n'), QChar(u','), QChar(u'-'), QChar(u' ')}) c.remove(drop);
    return c;
}

bool isDigitCode(const QString& code) {
    if (code.isEmpty()) return false;
    for (const QChar ch : code)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    return true;
}

bool isNumber(const QString& text) { return !text.isEmpty() && vb::IsNumeric(vb::Variant(text)); }

std::optional<AccountFound> lookupAccount(db::Connection& conn, const QString& code) {
    db::Recordset rs(conn,
                     QStringLiteral("SELECT 科目类别, 余额方向, 科目全名称 FROM 科目设置表 WHERE 科目编码=?") +
                         store::kAccountOrder,
                     {db::Variant(code)});
    // Only the first row in kAccountOrder is read; several rows with one code go unnoticed here.
    if (rs.Eof()) return std::nullopt;
    return AccountFound{text(rs.Field(0)), text(rs.Field(1)), text(rs.Field(2))};
}

QString accountParent(const QString& code, const store::CodeStructureTables& tables) {
    const int length = int(code.size());
    // The level is tested before the cut. With 2 digits for length 6, 100201 gives 1002.
    if (!tables.levelNumber.contains(length) || tables.levelNumber.value(length) <= 1) return QString();
    return code.left(length - tables.levelDigits.value(length));
}

AccountCodeCheck checkAccountCode(db::Connection& conn, const QString& typed, const store::CodeStructureTables& tables) {
    AccountCodeCheck c;
    c.code = cleanCode(typed);
    if (!isDigitCode(c.code)) {
        c.refusal = kNotDigits;
        return c;
    }
    const int length = int(c.code.size());
    if (!tables.levelDigits.contains(length)) {
        c.refusal = kWrongAccountLength;
        return c;
    }
    if (lookupAccount(conn, c.code)) {
        c.refusal = kCodeExists;
        return c;
    }
    // Both tables must have the same lengths as keys: one missing from levelNumber would read as
    // level 0 and skip the parent check.
    c.level = tables.levelNumber.value(length);
    if (c.level > 1) {
        c.parentCode = accountParent(c.code, tables);
        const std::optional<AccountFound> parent = lookupAccount(conn, c.parentCode);
        if (!parent) {
            c.refusal = kNoParent;
            return c;
        }
        c.parent = *parent;
    }
    return c;
}

bool isItemCodeLength(int length) { return length >= 1 && length <= kItemCodeMax && (length - 1) % 3 == 0; }

// Holds only for lengths isItemCodeLength accepts: 1001002 has 7 digits, so 6 / 3 + 1 = 3.
int itemLevel(const QString& code) { return (int(code.size()) - 1) / 3 + 1; }

QString itemParent(const QString& code) { return code.size() > 3 ? code.left(code.size() - 3) : QString(); }

std::optional<ItemFound> lookupItem(db::Connection& conn, const QString& code) {
    db::Recordset rs(conn, QStringLiteral("SELECT 项目名称, 项目全名称, 级次 FROM 项目核算表 WHERE 项目代码=?") + store::kItemOrder,
                     {db::Variant(code)});
    if (rs.Eof()) return std::nullopt;
    const db::Variant level = rs.Field(2);
    return ItemFound{text(rs.Field(0)), text(rs.Field(1)), level.isNumber() ? int(level.number()) : 0};
}

QString itemParentName(db::Connection& conn, const QString& parentCode) {
    const std::optional<ItemFound> parent = lookupItem(conn, parentCode);
    if (!parent) return QString();
    if (parentCode.size() == 1) return parent->name;
    if (!parent->fullName.isEmpty()) return parent->fullName;
    // the rebuild's rule: the own names from level 2 down to the parent
    QStringList names;
    // Starting at 4 leaves the one-digit category out. For parent 1001002 the names of 1001 and
    // 1001002 are joined; an ancestor without a row is skipped.
    for (qsizetype length = 4; length <= parentCode.size(); length += 3) {
        const std::optional<ItemFound> ancestor = lookupItem(conn, parentCode.left(length));
        if (ancestor) names << ancestor->name;
    }
    return names.join(QLatin1Char('-'));
}

ItemCodeCheck checkItemCode(db::Connection& conn, const QString& typed) {
    ItemCodeCheck c;
    c.code = cleanCode(typed);
    if (!isDigitCode(c.code)) {
        c.refusal = kNotDigits;
        return c;
    }
    if (!isItemCodeLength(int(c.code.size()))) {
        c.refusal = kWrongItemLength;
        return c;
    }
    if (lookupItem(conn, c.code)) {
        c.refusal = kCodeExists;
        return c;
    }
    c.level = itemLevel(c.code);
    if (c.level > 1) {
        c.parentCode = itemParent(c.code);
        // Existence is tested separately because itemParentName also returns empty text for a
        // parent that has no names.
        if (!lookupItem(conn, c.parentCode)) {
            c.refusal = kNoParent;
            return c;
        }
        c.parentName = itemParentName(conn, c.parentCode);
    }
    return c;
}

} // namespace dbchart
