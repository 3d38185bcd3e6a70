/*
 * Reads the chart, opening and voucher tables and turns them into the inputs of the ledger walks,
 * the account tree and the picker lists. A ledger build takes the account's row, the item openings
 * when an item is chosen and the voucher lines, then hands them to threeColumnRows or
 * quantityRows, which make the rows. Openings and voucher rows are checked while they are read,
 * and a value out of range ends the whole read with db::Error instead of giving a partial ledger.
 * The tree and pickers work on codes and texts alone, so a code's length and its leading digits
 * decide what is a parent or a sub-item.
 */
#include "database/books/ledgerdb.h"

#include "accounting/auxitems.h"
#include "accounting/chart.h"
#include "database/books/query.h"
#include "database/store/schema.h"
#include "database/vouchers/accountlist.h"
#include "database/vouchers/rowcheck.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace dbbooks {

using common::Amount;

namespace {

// A text is taken as it is, Null and Empty become an empty string, and other values such as a code
// stored as a number go through vb::CStr.
QString text(const db::Variant& v) {
    if (v.isString()) return v.string();
    return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v);
}

// The numeric value of a field: a number as it is, a text by its leading number; 0 for Null.
double value(const db::Variant& v) {
    if (v.isNull() || v.isEmpty()) return 0;
    if (v.isNumber()) return v.number();
    return vb::Val(vb::CStr(v));
}

// An opening within the limit of a voucher amount, as the lines it stands for are; the stop
// names the table and the account.
Amount amountOf(double d, const QString& where) {
    // voucherAmount gives no value outside its limit; the throw then ends the read, so no opening
    // is cut or rounded into range.
    const std::optional<Amount> a = common::voucherAmount(d);
    if (!a) throw db::Error(QStringLiteral("%1的期初余额%2，请修改后重新运行。").arg(where, common::voucherAmountRangeText()));
    return *a;
}

// Quantities are kept as whole ten-thousandths, so 1.5 becomes 15000 and adding them up brings no
// binary fractions.
qint64 quantityOf(double d) { return qint64(vb::Round(d * 10000.0, 0)); }

// The code's ancestors' lengths under the code structure, nearest last.
QList<int> ancestorLengths(int length, const QMap<int, int>& levelDigits) {
    // QMap iterates by ascending key, which gives the shortest ancestor first. With keys 4, 6 and
    // 8 a length of 8 gives 4 and 6; lengths under 4 are no account level here, and the code's own
    // length is left out.
    QList<int> out;
    for (auto it = levelDigits.constBegin(); it != levelDigits.constEnd(); ++it)
        if (it.key() >= 4 && it.key() < length) out << it.key();
    return out;
}

// A list entry (code, Tab, full name) as a picker line (code, four blanks, full name).
QString lineOf(const QString& entry) {
    // Only the first Tab is replaced; an entry without one passes through unchanged.
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    return tab < 0 ? entry : entry.left(tab) + QStringLiteral("    ") + entry.mid(tab + 1);
}

} // namespace

LedgerAccount readLedgerAccount(db::Connection& c, const QString& code) {
    LedgerAccount a;
    a.code = code;
    db::Recordset rs(c,
                     QStringLiteral("SELECT 科目编码, 余额方向, 年初余额本币借方, 年初余额本币贷方, 科目全名称, 是否辅助核算科目, "
                                    "辅助核算类别, 计量单位, 年初余额数量借方, 年初余额数量贷方 FROM 科目设置表 WHERE 科目编码=?") +
                         store::kAccountOrder,
                     {db::Variant(code)});
    // No row and a repeated code end alike: `found` stays unset and only the code is filled, so
    // callers must test `found` before trusting the other fields.
    if (rs.RecordCount() != 1) return a;
    a.found = true;
    a.direction = text(rs.Field(1));
    const QString where = QStringLiteral("科目设置表中科目 %1 ").arg(code);
    // value() turns Null into 0 before the range check, so an account without an opening passes as
    // zero.
    a.openingDebit = amountOf(value(rs.Field(2)), where);
    a.openingCredit = amountOf(value(rs.Field(3)), where);
    a.fullName = text(rs.Field(4));
    a.auxiliary = text(rs.Field(5)) == QStringLiteral("是");
    a.auxCategory = text(rs.Field(6));
    a.unit = text(rs.Field(7));
    a.openingQuantityDebit = quantityOf(value(rs.Field(8)));
    a.openingQuantityCredit = quantityOf(value(rs.Field(9)));
    return a;
}

// The prefix test takes in the item and its sub-items: prefix "01" matches "01" and "0102". substr
// compares the characters literally, so a % or _ in a code is no wildcard, as it would be with
// LIKE.
std::vector<ItemOpening> readItemOpenings(db::Connection& c, const QString& code, const QString& prefix) {
    db::Recordset rs(c,
                     QStringLiteral("SELECT 辅助核算项目明细代码, 期初余额借, 期初余额贷 FROM 项目核算科目期初余额表 "
                                    "WHERE 科目编码=? AND substr(辅助核算项目明细代码,1,?)=?"),
                     {db::Variant(code), db::Variant(int(prefix.size())), db::Variant(prefix)});
    std::vector<ItemOpening> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        ItemOpening o;
        o.itemCode = text(rs.Field(0));
        const QString where = QStringLiteral("项目核算科目期初余额表中科目 %1 项目 %2 ").arg(code, o.itemCode);
        o.debit = amountOf(value(rs.Field(1)), where);
        o.credit = amountOf(value(rs.Field(2)), where);
        out.push_back(o);
    }
    return out;
}

namespace {

// About how many lines the account has, counted on the code index alone (a few milliseconds
// where the lines take a scan of the table), so that room for them is made once. Only a guess:
// codes stored as numbers are not counted, and without the index nothing is.
qint64 lineEstimate(db::Connection& c, const QString& code) {
    if (code.isEmpty()) return 0;
    // The upper bound is the code with its last character raised by one: "1001" gives the range
    // from "1001" up to but not including "1002", which holds "100101" too. A final 9 becomes a
    // colon, the character after 9, so the range still closes correctly.
    QString next = code;
    next[next.size() - 1] = QChar(char16_t(next.back().unicode() + 1));
    try {
        Query q(c, QStringLiteral("SELECT count(*) FROM 凭证表 INDEXED BY zt_voucher_code WHERE 科目代码>=?1 AND 科目代码<?2"));
        q.bind(1, Field::text(code));
        q.bind(2, Field::text(next));
        // The clamp bounds the memory reserved ahead; an account with more lines only makes the
        // vector grow later.
        return q.next() ? std::clamp<qint64>(q.int64(0), 0, 1000000) : 0;
    } catch (const db::Error&) {
        // INDEXED BY makes SQLite refuse the statement when the index is absent; that error is
        // dropped here because a missing estimate costs only speed.
        return 0;
    }
}

} // namespace

// The SQL filter is deliberately wider than the result: it lets through every code holding a
// non-digit and every item containing the prefix anywhere. The loop then checks each row, reads
// its code and narrows by prefix. Both stages have to stay in step, since a row the SQL leaves out
// can't be recovered later.
std::vector<LedgerLine> readLedgerLines(db::Connection& c, const QString& code, int endYear, const QString& itemPrefix,
                                        bool quantities) {
    // every line through the checked reading of voucher rows; a forward-only statement, the
    // fields read by position
    dbvouchers::checkVoucherKeys(c);
    // the account's lines by the reports' reading of a code: a code that is not plain digits
    // (" 1001 ", "10 01", "1001a") is read too, then taken by its digits or stopped on as the
    // reports stop; an item by the items' rule, blanks around it aside
    QString sql = QStringLiteral("SELECT 日期, 凭证号, 摘要, 科目代码, 本币借方, 本币贷方, 核算项目, "
                                 "年, 月, 凭证行号%1 FROM 凭证表 WHERE 年<=?1 AND (substr(科目代码,1,?2)=?3 OR 科目代码 GLOB '*[^0-9]*')")
                      .arg(quantities ? QStringLiteral(", 数量借方, 数量贷方, 单价") : QString());
    // Parameter 5 exists in the statement only when this clause is added, so its bind below stands
    // under the same condition.
    if (!itemPrefix.isEmpty()) sql += QStringLiteral(" AND instr(核算项目,?5)>0");
    // The walks get their lines in this order: date, voucher word, voucher number, then line
    // number, which settles ties within one voucher.
    sql += QStringLiteral(" ORDER BY [日期] ASC,[凭证字] ASC,[凭证号码] ASC,[凭证行号] ASC");
    Query q(c, sql);
    q.bind(1, endYear);
    q.bind(2, code.size());
    q.bind(3, Field::text(code));
    if (!itemPrefix.isEmpty()) q.bind(5, Field::text(itemPrefix));
    // fields read in place: a text is decoded once, a number never goes through a text
    auto textAt = [&](int col) {
        return q.type(col) == Field::Type::Text ? QString::fromUtf8(q.raw(col)) : q.field(col).text();
    };
    // a few codes and items repeat over thousands of lines: they share one text each
    QHash<QByteArray, QString> shared;
    // The lookup uses the raw UTF-8 bytes, so a repeated value is neither decoded nor allocated
    // again. The key stored on insert gets its own copy of the bytes, because SQLite's column
    // memory lasts only until the next step.
    auto sharedText = [&](int col) {
        if (q.type(col) != Field::Type::Text) return q.field(col).text();
        const QByteArray raw = q.raw(col);
        auto it = shared.constFind(raw);
        if (it == shared.constEnd()) it = shared.insert(QByteArray(raw.constData(), raw.size()), QString::fromUtf8(raw));
        return *it;
    };
    dbvouchers::RowCheck check(c.path());
    std::vector<LedgerLine> out;
    out.reserve(std::size_t(lineEstimate(c, code)));
    while (q.next()) {
        LedgerLine l;
        // Starts the checks for this row; the date, year, month, amounts and code below all report
        // into the same `check`, and refused() is asked once after them.
        check.nextRow();
        l.day = vb::Day(check.date(q.value(0)));
        l.year = check.year(q.value(7));
        l.month = check.month(q.value(8));
        l.debit = check.amount(store::vfDebit, q.value(4));
        l.credit = check.amount(store::vfCredit, q.value(5));
        if (quantities) {
            // Without a value the line keeps its default quantity, while the unit price keeps the
            // optional itself, so a missing price stays distinct from a price of 0.
            if (const auto v = check.number(store::vfQuantityDebit, q.value(10))) l.quantityDebit = quantityOf(*v);
            if (const auto v = check.number(store::vfQuantityCredit, q.value(11))) l.quantityCredit = quantityOf(*v);
            l.unitPrice = check.number(store::vfUnitPrice, q.value(12));
        }
        // The columns are read by position in the SELECT: 0 to 9 are fixed, and 10 to 12 exist
        // only with `quantities`. A column added in the middle would shift all of these numbers.
        const dbvouchers::StoredValue storedCode = q.value(3);
        // plain digits came by the prefix; any other code is read by the one rule
        const bool plain = storedCode.kind == dbvouchers::StoredValue::Kind::Text && !storedCode.utf8.isEmpty() &&
                           std::all_of(storedCode.utf8.cbegin(), storedCode.utf8.cend(), [](char c) { return c >= '0' && c <= '9'; });
        // A code stored as a number is not plain either and goes through check.code. The refusal
        // is tested before the two filters below, so a refused row stops the read even if they
        // would have dropped it.
        const QString digits = plain ? sharedText(3) : check.code(storedCode, false);
        if (check.refused())
            throw db::Error(check.stopMessage(dbvouchers::RowPlace::of(q.value(7), q.value(8), q.value(1), q.value(9))));
        // Needed for the rows that came in by the non-digit branch of the SQL, which may belong to
        // other accounts.
        if (!digits.startsWith(code)) continue;
        // the code and the item as read: the rows' own filter compares them as they are
        l.item = accounting::lineItemCode(sharedText(6));
        // instr finds the prefix at any position: for "01" both "0102" and "2201" come from the
        // SQL, and only the first is kept here.
        if (!itemPrefix.isEmpty() && !l.item.startsWith(itemPrefix)) continue;
        l.voucherNo = textAt(1);
        l.summary = textAt(2);
        l.code = digits;
        out.push_back(std::move(l));
    }
    return out;
}

// The code is tested before any read. A code missing from the chart is not stopped here: the
// account goes on with `found` unset and its lines are still read.
std::optional<ThreeColumnLedger> buildThreeColumnLedger(db::Connection& c, const QString& code, YearSpan years,
                                                        const LedgerItem& item) {
    if (!buildableCode(code)) return std::nullopt;
    return buildThreeColumnLedger(c, readLedgerAccount(c, code), years, item);
}

// The same item code serves as prefix for openings and lines, so both cover the same sub-items.
// Without an item the openings list stays empty and the opening comes from the account alone.
ThreeColumnLedger buildThreeColumnLedger(db::Connection& c, const LedgerAccount& account, YearSpan years, const LedgerItem& item) {
    ThreeColumnLedger l;
    l.account = account;
    const std::vector<ItemOpening> openings =
        item.any() ? readItemOpenings(c, account.code, item.code) : std::vector<ItemOpening>();
    const std::vector<LedgerLine> lines = readLedgerLines(c, account.code, years.end, item.code, false);
    l.rows = threeColumnRows(l.account, openings, lines, years, item);
    return l;
}

// Quantity ledgers have no item filter, hence the empty prefix; `true` adds the quantity and price
// columns that quantityRows works from.
std::optional<QuantityLedger> buildQuantityLedger(db::Connection& c, const QString& code, YearSpan years) {
    if (!buildableCode(code)) return std::nullopt;
    QuantityLedger l;
    l.account = readLedgerAccount(c, code);
    l.rows = quantityRows(l.account, readLedgerLines(c, code, years.end, QString(), true), years);
    return l;
}

// ---- Tree, search and pickers -----------------------------------------------------------------

QStringList usedAccountCodes(const std::vector<std::pair<QString, bool>>& chart, const QStringList& voucherCodes,
                             const QMap<int, int>& levelDigits) {
    QSet<QString> marked;
    // With levels 4, 6 and 8, code "10010203" marks itself, "1001" and "100102", whether or not
    // the chart has them.
    auto markWithAncestors = [&](const QString& code) {
        marked.insert(code);
        for (int n : ancestorLengths(int(code.size()), levelDigits)) marked.insert(code.left(n));
    };
    for (const QString& code : voucherCodes) markWithAncestors(code.trimmed());
    for (const auto& [code, opening] : chart)
        if (opening) markWithAncestors(code.trimmed());
    QStringList out;
    // Going through the chart again keeps its order and its codes as stored; marks without a chart
    // row, such as a voucher code missing from the chart, drop out here.
    for (const auto& [code, opening] : chart)
        if (marked.contains(code.trimmed())) out << code;
    return out;
}

std::vector<TreeEntry> accountTree(db::Connection& c, bool usedOnly, const QMap<int, int>& levelDigits) {
    db::Recordset rs(c,
                     QStringLiteral("SELECT 科目编码, 科目名称, 科目编码及全名称, 年初余额本币借方, 年初余额本币贷方 FROM 科目设置表") +
                         store::kAccountOrder);
    struct Row {
        QString code, name, entry;
        bool opening;
    };
    std::vector<Row> rows;
    rows.reserve(std::size_t(rs.RecordCount()));
    // The openings are only compared with 0 and skip the range check of amountOf, so an oversized
    // opening doesn't keep the tree from showing.
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back({text(rs.Field(0)), text(rs.Field(1)), text(rs.Field(2)),
                        value(rs.Field(3)) != 0 || value(rs.Field(4)) != 0});
    QSet<QString> keep;
    if (usedOnly) {
        QStringList voucherCodes;
        db::Recordset v(c, QStringLiteral("SELECT DISTINCT 科目代码 FROM 凭证表"));
        for (; !v.Eof(); v.MoveNext()) voucherCodes << text(v.Field(0));
        std::vector<std::pair<QString, bool>> chart;
        chart.reserve(rows.size());
        for (const Row& r : rows) chart.emplace_back(r.code, r.opening);
        for (const QString& code : usedAccountCodes(chart, voucherCodes, levelDigits)) keep.insert(code);
    }
    std::vector<TreeEntry> out;
    QSet<QString> placed;
    for (const Row& r : rows) {
        // Codes under four characters have no place in the tree. `placed` also drops repeats,
        // since keys must be unique.
        if (r.code.size() < 4 || (usedOnly && !keep.contains(r.code)) || placed.contains(r.code)) continue;
        TreeEntry e;
        e.key = QStringLiteral("A") + r.code;
        e.text = r.code + QStringLiteral("  ") + r.name;
        e.entry = r.entry;
        if (r.code.size() > 4) {
            // The digits of the code's own level are cut off: "100101" with 2 digits at length 6
            // gives "1001". An unknown length cuts nothing, so the parent equals the code and the
            // size test below sends the node to the root.
            const QString parent = r.code.left(r.code.size() - levelDigits.value(int(r.code.size()), 0));
            // A parent counts only if it was placed earlier, so the chart order must bring parents
            // before their children.
            if (parent.size() < r.code.size() && placed.contains(parent)) e.parentKey = QStringLiteral("A") + parent;
        }
        placed.insert(r.code);
        out.push_back(e);
    }
    return out;
}

QStringList accountSearch(db::Connection& c, const QString& t) {
    db::Recordset rs(c,
                     QStringLiteral("SELECT 科目编码及全名称 FROM 科目设置表 WHERE 科目编码及全名称 LIKE ? ESCAPE '\\'") +
                         store::kAccountOrder,
                     {db::Variant(dbvouchers::containsPattern(t))});
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) out << text(rs.Field(0));
    // The entries still have the Tab form here, so entryCode takes the code; quantityAccountLines
    // has already converted its lines and passes codeOfLine.
    accounting::putTypedCodeFirst(out, t, dbvouchers::entryCode);
    return out;
}

QStringList itemPickerLines(db::Connection& c, int category, const QString& t) {
    QStringList out;
    for (const QString& e : dbvouchers::itemListEntries(c, category, t)) out << lineOf(e);
    return out;
}

// Inverse of lineOf for the code part; a line without four blanks is returned whole.
QString codeOfLine(const QString& line) {
    const int p = line.indexOf(QStringLiteral("    "));
    return p < 0 ? line : line.left(p);
}

// An index outside the list, such as -1 for no selection, gives an item with its default values.
LedgerItem itemOfLine(const QStringList& lines, int index) {
    LedgerItem item;
    if (index < 0 || index >= lines.size()) return item;
    const QString& line = lines[index];
    const int p = line.indexOf(QStringLiteral("    "));
    item.code = codeOfLine(line);
    item.text = item.code + QLatin1Char(' ') + (p < 0 ? QString() : line.mid(p + 4));
    item.leaf = true;
    // Looking one line ahead is enough as long as the list is sorted by code: "01" followed by
    // "0101" is no leaf, followed by "02" it is one.
    if (index + 1 < lines.size()) {
        const QString next = codeOfLine(lines[index + 1]);
        if (next.size() > item.code.size() && next.startsWith(item.code)) item.leaf = false;
    }
    return item;
}

QStringList quantityAccountLines(db::Connection& c, const QString& typed) {
    QString t = typed;
    // Breaks go before both the search and the reordering, so "1001" pasted with a line end still
    // matches and still comes first.
    t.remove(QStringLiteral("\r\n"));
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    db::Recordset rs(c,
                     QStringLiteral("SELECT 科目编码及全名称 FROM 科目设置表 WHERE 是否数量核算科目='是' AND 科目编码及全名称 LIKE ? "
                                    "ESCAPE '\\'") +
                         store::kAccountOrder,
                     {db::Variant(dbvouchers::containsPattern(t))});
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) out << lineOf(text(rs.Field(0)));
    accounting::putTypedCodeFirst(out, t, codeOfLine);
    return out;
}

} // namespace dbbooks
