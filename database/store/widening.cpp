/*
 * Rewrites stored account codes when one level of the structure grows from two digits to three.
 * The small functions work on strings alone: they give the length of a code down to a level,
 * insert the extra digit and build the window's captions. The main function uses them on the
 * chart, vouchers, templates and item openings, then stores the new structure and rebuilds the
 * full names. All of it shares one connection and one transaction, so codes and structure cannot
 * drift apart.
 */
#include "database/store/widening.h"

#include "accounting/chart.h"
#include "database/store/schema.h"
#include "database/store/utilities.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <QStringList>

namespace store {

int cumulativeLength(const QString& structure, int level) {
    int sum = 0;
    // For "422222" and level 3 this is 4 + 2 + 2 = 8. A level past the end just adds up all the
    // digits.
    for (int i = 0; i < level && i < structure.size(); ++i) sum += structure[i].digitValue();
    return sum;
}

QString widenCode(const QString& code, int length) {
    // Shorter codes belong to accounts above the widened level and have nothing to widen.
    if (code.size() < length) return code;
    // With length 8, "10020105" becomes "100201" + "0" + "05" = "100201005". Deeper digits follow
    // along: "1002010503" becomes "10020100503".
    return code.left(length - 2) + QLatin1Char('0') + code.mid(length - 2);
}

QString widenedStructure(const QString& structure, int level) {
    QString s = structure;
    if (level >= 1 && level <= s.size()) s[level - 1] = QLatin1Char('3');
    return s;
}

QString dashedStructure(const QString& structure) {
    QStringList digits;
    for (const QChar c : structure) digits << QString(c);
    return digits.join(QLatin1Char('-'));
}

bool canWidenLevel(const QString& structure, int level) {
    return structure.size() == 6 && level >= 2 && level <= 6 && structure[level - 1] == QLatin1Char('2');
}

QString currentStructureCaption(const QString& structure) {
    return QStringLiteral("当前科目代码结构:  ") + dashedStructure(structure);
}

QString widenOptionCaption(const QString& structure, int level) {
    static const char* const prefixes[] = {
        "增加二级科目代码位数到三位，增加后代码结构： ", "增加三级科目代码位数到三位，增加后代码结构： ",
        "增加四级科目代码位数到三位，增加后代码结构： ", "增加五级科目代码位数到三位，增加后代码结构： ",
        "增加六级科目代码位数到三位，增加后代码结构： "};
    const QString prefix = QString::fromUtf8(prefixes[level - 2]);
    // A level that can't grow shows the structure unchanged, and an empty structure shows only the
    // prefix. `level` must be 2 to 6, as it indexes the prefixes unchecked.
    const bool digitIsTwo = level - 1 < structure.size() && structure[level - 1].digitValue() == 2;
    return prefix + dashedStructure(digitIsTwo ? widenedStructure(structure, level) : structure);
}

namespace {

using db::Variant;

QString textOf(const Variant& v) { return v.isNull() ? QString() : vb::CStr(v); }

} // namespace

WideningResult widenAccountCodeLevel(const QString& mdbPath, const QString& structure, int level) {
    // Checked before the file is opened, because `length` and the insertion point assume that the
    // level still has two digits.
    if (!canWidenLevel(structure, level))
        throw db::Error(QStringLiteral("科目代码结构 %1 的第 %2 级不是两位，不能增加到三位。").arg(dashedStructure(structure)).arg(level));
    // Taken from the old structure, since the stored codes still follow it; the new structure
    // would put the zero in the wrong place.
    const int length = cumulativeLength(structure, level);
    WideningResult result;
    result.newStructure = widenedStructure(structure, level);

    db::Connection conn(mdbPath, accountSetRequirements());
    db::Transaction tx(conn);

    {
        db::Recordset rs(conn, QStringLiteral("SELECT 科目编码, 排序代码 FROM 科目设置表 ORDER BY [排序代码] DESC"));
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString code = textOf(rs.Field(0));
            if (code.size() < length) continue;
            const QString wide = widenCode(code, length);
            rs.SetField(0, Variant(wide));
            // The sort code is derived from the account code, so both change together or the chart
            // order would no longer fit.
            rs.SetField(1, Variant(accounting::sortCode(wide)));
            rs.Update();
            ++result.accounts;
        }
    }
    auto rewriteCodes = [&](const QString& sql) {
        int changed = 0;
        db::Recordset rs(conn, sql);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString code = textOf(rs.Field(0));
            // A null code reads as empty text and is skipped here too.
            if (code.size() < length) continue;
            rs.SetField(0, Variant(widenCode(code, length)));
            rs.Update();
            ++changed;
        }
        return changed;
    };
    result.voucherLines = rewriteCodes(QStringLiteral("SELECT 科目代码 FROM 凭证表") + kVoucherOrder);
    result.templateLines = rewriteCodes(QStringLiteral("SELECT 科目代码 FROM 凭证模板表") + kVoucherOrder);
    {
        // The opening balances per item carry the account code twice: as 科目编码 and as the
        // first half of their 排序代码.
        db::Recordset rs(conn, QStringLiteral("SELECT 科目编码, 辅助核算项目明细代码, 排序代码 FROM 项目核算科目期初余额表") +
                                   kSortCodeOrder);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString code = textOf(rs.Field(0));
            if (code.size() < length) continue;
            const QString wide = widenCode(code, length);
            rs.SetField(0, Variant(wide));
            // Only the account half changes in value; the item half is built again from the item's
            // own code.
            rs.SetField(2, Variant(accounting::sortCode(wide) + accounting::sortCode(textOf(rs.Field(1)))));
            rs.Update();
            ++result.itemOpenings;
        }
    }
    {
        db::Recordset rs(conn, QStringLiteral("SELECT 序号, 参数 FROM 账套基础信息表 WHERE 序号=63"));
        // Throwing before the commit also takes back the codes rewritten above.
        if (rs.RecordCount() != 1) throw db::Error(QStringLiteral("异常错误，修改失败。"));
        rs.SetField(1, Variant(result.newStructure));
        rs.Update();
    }
    // Must follow the chart rewrite, because 科目编码及全名称 includes the code. Using the same connection
    // lets it see the uncommitted new codes, and an error in it, such as too many accounts, also
    // stops the commit below.
    RebuildAccountFullNames(conn);
    tx.commit();
    return result;
}

} // namespace store
