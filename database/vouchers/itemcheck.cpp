/*
 * Reads the item and account tables into lookup structures, then walks the voucher lines against
 * them and words a message for each line that fails. The two line checks divide the work:
 * itemFaultLines judges items on lines whose account exists, while unknownAccountLines names lines
 * whose account code is missing, malformed or not in the chart. Both load their lookups before the
 * walk, so a line costs hash lookups rather than further queries. Both keep counting after the
 * message limit is reached.
 */
#include "database/vouchers/itemcheck.h"

#include "accounting/balance.h"
#include "accounting/chart.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <QSet>
#include <optional>

namespace dbvouchers {

namespace {

// Brings a column to text whatever type it was stored with, so a code held as the number 1001 and
// one held as "1001" compare equal. Null and empty values give an empty string; blanks in a text
// stay, and callers trim where they matter.
QString storedText(const db::Variant& v) {
    if (v.isNull() || v.isEmpty()) return QString();
    if (v.isString()) return v.string();
    return v.isNumber() ? vb::numberToString(v.number()) : vb::CStr(v);
}

} // namespace

accounting::AuxItems readAuxItems(db::Connection& c) {
    std::vector<accounting::AuxItem> rows;
    db::forEachRow(c, QStringLiteral("SELECT 项目代码,级次,是否既是客户又是供应商 FROM 项目核算表") + store::kItemOrder, {},
                   [&](const db::Variant* v, int) {
                       accounting::AuxItem item;
                       item.code = storedText(v[0]);
                       // The level may be stored as a number or as text; a text is read by its
                       // leading number.
                       item.level = v[1].isNumber() ? v[1].number() : vb::Val(storedText(v[1]));
                       item.everywhere = storedText(v[2]).trimmed() == QStringLiteral("是");
                       rows.push_back(std::move(item));
                   });
    return accounting::AuxItems(rows);
}

QHash<QString, QChar> readAuxAccounts(db::Connection& c) {
    QHash<QString, QChar> out;
    db::forEachRow(c, QStringLiteral("SELECT 科目编码,辅助核算类别 FROM 科目设置表 WHERE 辅助核算类别 IS NOT NULL"), {},
                   [&](const db::Variant* v, int) {
                       const QString code = storedText(v[0]).trimmed();
                       // Accounts whose category text is not recognised are left out, just like
                       // those without one. If two rows trim to the same code, the later row
                       // replaces the earlier.
                       if (const std::optional<QChar> category = accounting::auxCategory(storedText(v[1])); category && !code.isEmpty())
                           out.insert(code, *category);
                   });
    return out;
}

namespace {

QString linePlace(const db::Variant* v) {
    // Expects year, month, voucher number and line number as the first four columns, so both
    // voucher queries must begin with them. The single arg() call fills all places in one pass, so
    // a "%1" inside a voucher number is not taken for a marker.
    return QStringLiteral("%1年%2月 凭证 %3 第 %4 行").arg(storedText(v[0]), storedText(v[1]), storedText(v[2]), storedText(v[3]));
}

// The accounts of 科目设置表 by the key a line's code is looked up with (leading zeros aside, as
// the balance engine keys them).
QSet<QString> readAccountKeys(db::Connection& c) {
    QSet<QString> out;
    db::forEachRow(c, QStringLiteral("SELECT 科目编码 FROM 科目设置表"), {}, [&](const db::Variant* v, int) {
        const QString code = storedText(v[0]).trimmed();
        // Codes with anything but digits get no key, so a line can never match them.
        if (accounting::allDigits(code)) out.insert(accounting::numberKey(code));
    });
    return out;
}

} // namespace

QStringList itemFaultLines(db::Connection& c, int limit, int* total) {
    *total = 0;
    QStringList out;
    const QHash<QString, QChar> accounts = readAuxAccounts(c);
    const QSet<QString> chart = readAccountKeys(c);
    std::optional<accounting::AuxItems> items;
    if (!accounts.isEmpty()) items.emplace(readAuxItems(c));
    db::forEachRow(c,
                   QStringLiteral("SELECT 年,月,凭证号,凭证行号,科目代码,核算项目 FROM 凭证表 WHERE 核算项目 IS NOT NULL") +
                       store::kVoucherOrder,
                   {}, [&](const db::Variant* v, int) {
                       const accounting::LineCode line = accounting::lineCode(storedText(v[4]));
                       // Lines without a usable code are left to unknownAccountLines, which also
                       // looks at their amounts.
                       if (line.kind != accounting::LineCode::Kind::Code) return;
                       const QString item = storedText(v[5]);
                       QString what;
                       // Being found here means the account keeps items, and its category digit
                       // decides which items it may hold.
                       if (const auto account = accounts.constFind(line.code); account != accounts.cend()) {
                           const accounting::ItemFault fault = items->judge(*account, item);
                           if (fault == accounting::ItemFault::None) return;
                           what = accounting::itemFaultText(fault, item, line.code, *account);
                       } else {
                           // a code of no account is named by unknownAccountLines
                           if (!chart.contains(accounting::numberKey(line.code))) return;
                           const accounting::ItemFault fault = items->judge(std::nullopt, item);
                           if (fault == accounting::ItemFault::None) return;
                           what = accounting::itemFaultText(fault, item, line.code, std::nullopt);
                       }
                       // Counts first, then compares: with a limit of 3 and 5 faults, three
                       // messages are returned and *total is 5. The return only skips this row;
                       // the walk goes on to finish the count.
                       if (++*total > limit) return;
                       out << linePlace(v) + QStringLiteral("：") + what;
                   });
    return out;
}

QStringList unknownAccountLines(db::Connection& c, int limit, int* total) {
    *total = 0;
    QStringList out;
    const QSet<QString> chart = readAccountKeys(c);
    auto inChart = [&](const accounting::LineCode& line) {
        return line.kind == accounting::LineCode::Kind::Code && chart.contains(accounting::numberKey(line.code));
    };
    // The codes the lines hold, each once, read off the index on 科目代码: when each is one of
    // the chart's, no line is named and the lines need not be read.
    bool doubtful = false;
    db::forEachRow(c, QStringLiteral("SELECT DISTINCT 科目代码 FROM 凭证表"), {}, [&](const db::Variant* v, int) {
        // A null code makes the lines doubtful without being parsed. Doubt only calls for the full
        // walk below and is no fault in itself, since a line without a code may still be accepted
        // there.
        if (v[0].isNull() || !inChart(accounting::lineCode(storedText(v[0])))) doubtful = true;
    });
    if (!doubtful) return out;
    db::forEachRow(c, QStringLiteral("SELECT 年,月,凭证号,凭证行号,科目代码,本币借方,本币贷方 FROM 凭证表") + store::kVoucherOrder, {},
                   [&](const db::Variant* v, int) {
                       const QString stored = storedText(v[4]);
                       const accounting::LineCode line = accounting::lineCode(stored);
                       if (inChart(line)) return;
                       QString what;
                       // A well-formed code outside the chart is named whatever its amounts are.
                       if (line.kind == accounting::LineCode::Kind::Code) {
                           what = QStringLiteral("科目代码“%1”在科目设置表中不存在，其金额不属于任何科目").arg(line.code);
                       } else {
                           const auto amount = [](const db::Variant& a) {
                               // Null, a numeric zero and a blank text are no amount; any other
                               // value is.
                               return !a.isNull() && !(a.isNumber() && a.number() == 0) && !storedText(a).trimmed().isEmpty();
                           };
                           // An amount on either side is enough to count, and refused() decides
                           // from that whether a line without a proper code is reported or passed
                           // over.
                           if (!line.refused(amount(v[5]) || amount(v[6]))) return;
                           // An empty code gets its own wording; otherwise the code is quoted as
                           // stored, cut to 30 characters to keep the message short.
                           what = line.kind == accounting::LineCode::Kind::Empty ? QStringLiteral("有金额，但没有科目代码")
                                                                                : QStringLiteral("科目代码“%1”不是有效的科目代码").arg(stored.left(30));
                       }
                       if (++*total > limit) return;
                       out << linePlace(v) + QStringLiteral("：") + what;
                   });
    return out;
}

} // namespace dbvouchers
