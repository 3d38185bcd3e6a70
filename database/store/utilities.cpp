/*
 * Reads the auxiliary categories, rebuilds the derived full names of the accounts and offers small
 * text helpers. The rebuild reads the whole chart first, works out the names in memory and then
 * walks the same rows again to store them. Its connection overload lets a caller include the
 * rebuild in its own work; the path overload opens the file itself. The text helpers keep 16-bit
 * results and raise VB error numbers instead of wrapping.
 */
#include "database/store/utilities.h"

#include "accounting/chart.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

namespace store {

void LoadAuxCategoryList(const QString& mdbPath, AuxCategoryList& categories) {
    db::Connection conn(mdbPath, accountSetRequirements());
    db::Recordset rs(conn, QStringLiteral("SELECT 项目代码, 项目名称 FROM 项目核算表 WHERE Val([项目代码]) < 10 ORDER BY _rowid_"));
    // Cleared only once the query has opened, so a failure to open leaves the old list as it was.
    for (QString& s : categories) s.clear();
    int i = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++i) {
        if (i >= static_cast<int>(categories.size()))
            throw db::Error(QStringLiteral("辅助核算类别超过 %1 个，只能列出前 %1 个。").arg(categories.size()));
        categories[static_cast<size_t>(i)] =
            vb::CStr(rs.Field(0)) + QStringLiteral("  ") + (rs.Field(1).isNull() ? QString() : vb::CStr(rs.Field(1)));
    }
}

void RebuildAccountFullNames(db::Connection& conn) {
    db::Transaction tx(conn);
    db::Recordset rs(conn, QStringLiteral("SELECT 科目编码, 科目级次, 科目名称, 科目全名称, 科目编码及全名称 FROM 科目设置表") +
                               kAccountOrder);
    if (rs.RecordCount() > kMaxAccounts)
        throw db::Error(QStringLiteral("科目设置表有 %1 个科目，超过了 %2 个的上限，科目全名称未更新。")
                            .arg(rs.RecordCount())
                            .arg(kMaxAccounts));
    std::vector<std::pair<int, QString>> rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        const db::Variant level = rs.Field(1);
        const db::Variant name = rs.Field(2);
        // A level that is not a number counts as 0, and a missing name as empty text, so each row
        // still yields one entry and the positions stay aligned.
        rows.emplace_back(level.isNumber() ? static_cast<int>(level.number()) : 0,
                          name.isNull() ? QString() : vb::CStr(name));
    }
    const auto names = accounting::fullNames(rows);
    rs.MoveFirst();
    for (size_t i = 0; !rs.Eof(); rs.MoveNext(), ++i) {
        // `i` matches the record because both passes use the same recordset in the same order. An
        // account without a computed name keeps its stored texts.
        if (!names[i]) continue;
        const QString code = vb::CStr(rs.Field(0));
        const db::Variant full(*names[i]);
        const db::Variant withCode(accounting::codeWithFullName(code, *names[i]));
        if (rs.Field(3) != full) rs.SetField(3, full);
        if (rs.Field(4) != withCode) rs.SetField(4, withCode);
        rs.Update();
    }
    tx.commit();
}

void RebuildAccountFullNames(const QString& mdbPath) {
    db::Connection conn(mdbPath, accountSetRequirements());
    RebuildAccountFullNames(conn);
}

QString TrimLeadingSpaces(const QString& text) {
    // U+3000 is the full-width space. Text made only of blanks falls through to the empty result.
    for (int i = 0; i < text.size(); ++i)
        if (text[i] != QLatin1Char(' ') && text[i] != QChar(0x3000)) return text.mid(i);
    return QString();
}

qint16 ColumnLettersToNumber(const QString& letters) {
    qint32 n = 0;
    for (const QChar c : letters) {
        // "A" is code 65, so it counts as 1. "AB" gives 1 * 26 + 2 = 28. Checking after every
        // letter keeps the 32-bit sum from overflowing on long input; empty input gives 0.
        n = n * 26 + (c.toUpper().unicode() - 64);
        if (n > 32767 || n < -32768) throw vb::VbError(6, QStringLiteral("列字母“%1”换算的列号溢出。").arg(letters));
    }
    return static_cast<qint16>(n);
}

qint16 CountOccurrences(const QString& text, const QString& sought) {
    // An empty text would never move `start` forward, so the loop could not end.
    if (sought.isEmpty()) throw vb::VbError(5, QStringLiteral("要统计的文本不能为空。"));
    qint32 count = 0;
    int start = 1;
    while (start <= text.size()) {
        const int found = vb::InStr(start, text, sought, true);
        if (found == 0) break;
        if (++count > 32767) throw vb::VbError(6, QStringLiteral("出现次数溢出。"));
        // Positions count from 1 and the search resumes after the whole match: "aa" in "aaaa" is
        // found at 1 and 3, giving 2.
        start = found + static_cast<int>(sought.size());
    }
    return static_cast<qint16>(count);
}

} // namespace store
