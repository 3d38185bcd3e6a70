/*
 * Holds the arithmetic and storage of opening balances: rows are read as grid texts, parents are
 * totalled from their children, and changed rows are written back. Texts are the working form;
 * storedForm turns a row into the signed, rounded values used both for comparing and for saving.
 * saveOpenings writes the rows as given and does not total parents, so rollUp has to run first
 * when parents should follow their children. The list of saved forms is matched to the rows by
 * index, so both must keep the same order.
 */
#include "database/chart/openings.h"

#include "common/amount.h"
#include "database/chart/listrows.h"
#include "database/store/schema.h"
#include "database/vouchers/entry.h"
#include "platform/db/db.h"
#include "platform/vb/decimal.h"
#include "platform/vb/vb.h"

#include <cmath>
#include <unordered_map>

namespace dbchart {

namespace {

// Halves go to the even digit: 0.125 becomes 0.12.
double round2(double v) {
    const double r = vb::roundToDigits(v, 2, vb::Rounding::HalfEven);
    return r == 0 ? 0.0 : r;   // no "-0" in the file
}

// Text that is no number, or a figure outside Amount's range, counts as zero.
common::Amount localValue(const QString& text) { return common::Amount::fromDouble(openingValue(text)).value_or(common::Amount()); }

bool isDebitSide(const QString& side) { return side == QStringLiteral("借"); }

} // namespace

QString cleanOpeningText(const QString& text) { return dbvouchers::cleanCellText(text); }

QString standardAmount(double value) { return vb::Format(value, QStringLiteral("Standard")); }
QString standardAmount(common::Amount value) { return standardAmount(value.toDouble()); }

std::optional<double> typedOpening(const QString& text, int col) {
    const std::optional<double> v = dbvouchers::cellNumber(text);
    if (!v) return std::nullopt;
    // A local figure that Amount cannot hold would later count as zero in localValue, so it is
    // refused at entry. Foreign currency and quantities stay doubles and have no such limit.
    if ((col == ocDebit || col == ocCredit) && !common::Amount::fromDouble(*v)) return std::nullopt;
    return v;
}

double openingValue(const QString& text) { return dbvouchers::cellNumber(text).value_or(0.0); }

bool isOpeningLeaf(const std::vector<OpeningRow>& rows, size_t i) {
    return i + 1 >= rows.size() || rows[i + 1].level <= rows[i].level;
}

// The side tests exclude only the opposite side, so an account whose side is neither 借 nor 贷
// passes both.
bool openingEditable(int col, const QString& side, const QString& currency, const QString& unit, bool parent) {
    const bool debitColumn = col == ocDebit || col == ocForeignDebit || col == ocQuantityDebit;
    if (debitColumn && side == QStringLiteral("贷")) return false;
    if (!debitColumn && side == QStringLiteral("借")) return false;
    if ((col == ocForeignDebit || col == ocForeignCredit) && currency.isEmpty()) return false;
    if ((col == ocQuantityDebit || col == ocQuantityCredit) && unit.isEmpty()) return false;
    return !parent;
}

// Each pass walks the rows from the bottom, adding up debit minus credit of one level until it
// meets the parent directly above those rows. Children with 100.00 debit and 30.00 credit net to
// 70: a 借 parent shows 70.00 in debit, any other parent shows -70.00 in credit. Going from level 6
// to 2 means a parent is already totalled when the next pass adds it to its own parent.
void rollUp(std::vector<OpeningRow>& rows) {
    for (int level = 6; level >= 2; --level) {
        common::Amount sum;
        for (size_t k = rows.size(); k-- > 0;) {
            OpeningRow& r = rows[k];
            if (r.level == level) sum += localValue(r.amount(ocDebit)) - localValue(r.amount(ocCredit));
            if (r.level == level - 1 && k + 1 < rows.size() && rows[k + 1].level == level) {
                if (sum.isZero()) {
                    r.amount(ocDebit).clear();
                    r.amount(ocCredit).clear();
                } else if (isDebitSide(r.side)) {
                    r.amount(ocDebit) = standardAmount(sum);
                } else {
                    r.amount(ocCredit) = standardAmount(-sum);
                }
                // The next parent further up must not inherit this group's sum.
                sum = common::Amount();
            }
        }
    }
}

StoredOpening storedForm(const OpeningRow& row) {
    StoredOpening s;
    const bool debit = isDebitSide(row.side);
    const common::Amount local = localValue(row.amount(ocDebit)) - localValue(row.amount(ocCredit));
    // A credit-side row flips the sign: 50.00 in credit nets to -50 and is stored as 50 in credit.
    // A zero net leaves both fields empty.
    if (!local.isZero()) (debit ? s.debit : s.credit) = debit ? local : -local;
    // Relies on each credit column following its debit column in OpeningColumn, and on the same
    // pairing in others: 0 and 1 for foreign currency, 2 and 3 for quantities.
    auto other = [&](const QString& flag, int debitCol, size_t field) {
        if (flag.isEmpty()) return;
        const double net = openingValue(row.amount(debitCol)) - openingValue(row.amount(debitCol + 1));
        s.others[debit ? field : field + 1] = round2(debit ? net : -net);
    };
    other(row.currency, ocForeignDebit, 0);
    other(row.unit, ocQuantityDebit, 2);
    return s;
}

TrialBalance trialBalance(const std::vector<OpeningRow>& rows) {
    common::Amount d, c;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Parents repeat the totals of their children, so adding them would count the same money
        // twice.
        if (!isOpeningLeaf(rows, i)) continue;
        d += localValue(rows[i].amount(ocDebit));
        c += localValue(rows[i].amount(ocCredit));
    }
    return {d, c};
}

QString trialBalanceText(const TrialBalance& t) {
    return QStringLiteral("借方合计：   ") + standardAmount(t.debit) + QStringLiteral("\r\n贷方合计：   ") +
           standardAmount(t.credit) + QStringLiteral("\r\n借贷方差额： ") + standardAmount(t.difference());
}

std::vector<OpeningRow> readOpenings(db::Connection& conn) {
    const std::vector<QStringList> fields = fetchTexts(
        conn, QStringLiteral("SELECT 科目编码,科目级次,科目名称,科目类别,余额方向,外币币种,计量单位,年初余额本币借方,"
                             "年初余额本币贷方,年初余额外币借方,年初余额外币贷方,年初余额数量借方,年初余额数量贷方 "
                             "FROM 科目设置表") +
                  store::kAccountOrder);
    std::vector<OpeningRow> rows;
    rows.reserve(fields.size());
    for (const QStringList& f : fields) {
        OpeningRow r;
        r.code = f[0];
        r.level = int(vb::Val(f[1]));
        r.name = f[2];
        r.category = f[3];
        r.side = f[4];
        r.currency = f[5];
        r.unit = f[6];
        for (int c = ocDebit; c <= ocQuantityCredit; ++c) {
            // Seven descriptive fields come first in the SELECT, so column 8 (ocDebit) reads field
            // 7 and column 13 reads field 12.
            const QString& t = f[c - ocDebit + 7];
            // Only the two local-currency columns get the Standard format; an empty one stays
            // empty instead of showing 0.00.
            r.amount(c) = (c <= ocCredit && !t.isEmpty()) ? standardAmount(vb::Val(t)) : t;
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<StoredOpening> storedForms(const std::vector<OpeningRow>& rows) {
    std::vector<StoredOpening> out;
    out.reserve(rows.size());
    for (const OpeningRow& r : rows) out.push_back(storedForm(r));
    return out;
}

std::vector<QString> saveOpenings(db::Connection& conn, const std::vector<OpeningRow>& rows, std::vector<StoredOpening>& saved) {
    std::vector<StoredOpening> now = storedForms(rows);
    std::vector<QString> written;
    // The placeholders follow kOpeningFields, so the parameters below must be pushed in that
    // order, with the rowid last.
    QString sql = QStringLiteral("UPDATE 科目设置表 SET ");
    for (size_t f = 0; f < kOpeningFields.size(); ++f)
        sql += (f ? QStringLiteral(",") : QString()) + db::quoteIdentifier(kOpeningFields[f]) + QStringLiteral("=?");
    sql += QStringLiteral(" WHERE rowid=?");
    std::vector<size_t> changed;
    // A row without a saved counterpart counts as changed.
    for (size_t i = 0; i < rows.size(); ++i)
        if (i >= saved.size() || !(now[i] == saved[i])) changed.push_back(i);
    // a look at the page, or a roll-up that changed nothing, does not touch the file
    if (changed.empty()) {
        saved = std::move(now);
        return written;
    }
    db::Transaction t(conn);
    // the rows of each code, read inside the transaction (科目编码 has no index: one pass
    // instead of a scan per account)
    std::unordered_map<QString, std::vector<qint64>> rowids;
    // One code may own several rowids, and each of those rows receives the same values; rows with
    // a Null code are left out.
    for (db::Recordset rs(conn, QStringLiteral("SELECT rowid, 科目编码 FROM 科目设置表")); !rs.Eof(); rs.MoveNext())
        if (!rs.Field(1).isNull()) rowids[vb::CStr(rs.Field(1))].push_back(qint64(rs.Field(0).number()));
    for (size_t i : changed) {
        const auto found = rowids.find(rows[i].code);
        if (found == rowids.end()) continue;   // the account has left the table
        db::Params p;
        for (const std::optional<common::Amount>& v : {now[i].debit, now[i].credit})
            p.push_back(v ? db::Variant(v->toDouble()) : db::Variant());
        for (const std::optional<double>& v : now[i].others) p.push_back(v ? db::Variant(*v) : db::Variant());
        // The last slot is reserved for the rowid and refilled for each row, so the amounts are
        // set up once per account.
        p.push_back(db::Variant());
        for (qint64 id : found->second) {
            p.back() = db::Variant(id);
            conn.execute(sql, p);
        }
        written.push_back(rows[i].code);
    }
    t.commit();
    // The baseline moves only after the commit. If an UPDATE throws, the old forms remain and the
    // next save finds the same rows changed.
    saved = std::move(now);
    return written;
}

std::vector<OpeningMismatch> parentMismatches(const std::vector<OpeningRow>& rows) {
    // The roll-up runs on a copy, so asking for mismatches leaves the caller's rows alone.
    std::vector<OpeningRow> rolled = rows;
    rollUp(rolled);
    std::vector<OpeningMismatch> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (isOpeningLeaf(rows, i)) continue;
        // Comparing stored forms rather than cell texts keeps a mere difference in formatting,
        // such as 1,234.50 against 1234.5, from being reported.
        const StoredOpening a = storedForm(rows[i]), b = storedForm(rolled[i]);
        if (a.debit == b.debit && a.credit == b.credit) continue;
        // Shows debit and credit as a pair, for example "100.00/-" when credit is empty.
        auto text = [](const OpeningRow& r) {
            const QString d = r.amount(ocDebit), c = r.amount(ocCredit);
            return (d.isEmpty() ? QStringLiteral("-") : d) + QStringLiteral("/") + (c.isEmpty() ? QStringLiteral("-") : c);
        };
        out.push_back({rows[i].code, text(rows[i]), text(rolled[i])});
    }
    return out;
}

QString parentMismatchText(const std::vector<OpeningMismatch>& mismatches) {
    if (mismatches.empty()) return QString();
    constexpr size_t kNamed = 20;
    QString t = QStringLiteral("提示：以下上级科目的期初余额与其下级科目的合计不一致（借方/贷方，“-”为空）：");
    for (size_t i = 0; i < mismatches.size() && i < kNamed; ++i)
        t += QStringLiteral("\r\n%1  上级科目：%2  下级科目合计：%3").arg(mismatches[i].code, mismatches[i].stored, mismatches[i].rolledUp);
    // With 25 mismatches, 20 are listed and this line gives the full count of 25.
    if (mismatches.size() > kNamed) t += QStringLiteral("\r\n……共 %1 个科目").arg(mismatches.size());
    return t;
}

// An empty list would leave the question with no accounts named, so it is meant for a list with
// entries.
QString parentRollUpQuestion(const std::vector<OpeningMismatch>& mismatches) {
    return parentMismatchText(mismatches) +
           QStringLiteral("\r\n\r\n保存时上级科目将按下级科目的合计重新汇总。是否汇总并保存？\r\n"
                          "选择 否：本次不保存，可先在下级科目中录入上级科目的金额。");
}

} // namespace dbchart
