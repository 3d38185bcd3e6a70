/*
 * Checks the values stored in the voucher table before they are used, and words the message that
 * stops the work when one is refused. A value from the database layer or straight from SQLite
 * becomes a StoredValue; RowCheck reads it as an amount, number, whole number, code or date and
 * keeps the first refusal, which stopMessage joins with the row's place. A reader's empty or zero
 * result does not tell a missing value from a refused one, so callers must ask refused().
 * voucherKeyStop looks at years and months alone, voucherRowsStop does that first and then scans
 * the rows; both return an empty string when nothing stops the work.
 */
#include "database/vouchers/rowcheck.h"

#include "accounting/chart.h"
#include "database/vouchers/entry.h"
#include "platform/db/db.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>
#include <cmath>
#include <sqlite3.h>

namespace dbvouchers {

using common::Amount;
using Kind = StoredValue::Kind;

// Empty and Null leave the new value's kind as it is. Types not named here, such as doubles and
// dates, go through the default branch as real numbers.
StoredValue StoredValue::of(const vb::Variant& v) {
    StoredValue s;
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null: break;
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Boolean:
        s.kind = Kind::Integer;
        s.integer = qint64(v.number());
        break;
    case vb::VarType::String:
        s.kind = Kind::Text;
        s.utf8 = v.string().toUtf8();
        break;
    default:
        s.kind = Kind::Real;
        s.real = v.number();
        break;
    }
    return s;
}

StoredValue StoredValue::of(sqlite3_value* v) {
    StoredValue s;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        s.kind = Kind::Integer;
        s.integer = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        s.kind = Kind::Real;
        s.real = sqlite3_value_double(v);
        break;
    case SQLITE_NULL: break;
    default: {
        s.kind = Kind::Text;
        // The text must be asked for before its byte count, since asking may convert the value to
        // UTF-8 and change its length. The default branch also takes blobs.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        // fromRawData makes no copy: the bytes belong to SQLite, so this StoredValue must not
        // outlive the sqlite3_value or a later conversion of it.
        if (p) s.utf8 = QByteArray::fromRawData(p, sqlite3_value_bytes(v));
        break;
    }
    }
    return s;
}

QString StoredValue::shown() const {
    switch (kind) {
    case Kind::Null: return QString();
    case Kind::Integer: return QString::number(integer);
    case Kind::Real:
        if (!std::isfinite(real)) return std::isnan(real) ? QStringLiteral("NaN") : real > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
        // From 1e15 on, whole numbers are written through qint64. The bound of 9.0e18 keeps that
        // cast below the type's maximum of about 9.22e18; larger or fractional values get 17
        // significant digits.
        if (std::fabs(real) < 1e15) return vb::numberToString(real);
        // a whole number as its digits (a year of 1e18 shows as stored), others in full
        return real == std::trunc(real) && std::fabs(real) < 9.0e18 ? QString::number(qint64(real)) : QString::number(real, 'g', 17);
    case Kind::Text: {
        // Cut to 20 characters to keep a message readable, which makes this text fit for display
        // only; storedText gives the whole text.
        const QString t = QString::fromUtf8(utf8);
        return t.size() > 20 ? t.left(20) + QStringLiteral("…") : t;
    }
    }
    return QString();
}

// Turns the values into strings of their own, so the place stays valid after the row's bytes are
// gone.
RowPlace RowPlace::of(const StoredValue& year, const StoredValue& month, const StoredValue& voucherNo, const StoredValue& line) {
    return {year.shown(), month.shown(), voucherNo.shown(), line.shown()};
}

// Keeps the bare file name, without its folders, for the messages.
RowCheck::RowCheck(const QString& filePath) : fileName_(QFileInfo(filePath).fileName()) {}

// Stores the shown text rather than the value, whose bytes may be borrowed from the current row.
void RowCheck::refuse(store::VoucherField field, const StoredValue& v, Reason why) {
    if (refused_) return;   // the first refusal of the row is the one named
    refused_ = true;
    field_ = field;
    shown_ = v.shown();
    reason_ = why;
}

namespace {

// An empty text counts as blank too. Just these four ASCII characters are skipped, so a full-width
// space makes a text non-blank and it goes on to be read as a number.
bool blank(const QByteArray& utf8) {
    for (char c : utf8)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// A text read as a number, as a typed cell is (digits, one point, a sign); none for any other.
std::optional<double> textNumber(const QByteArray& utf8) { return cellNumber(QString::fromUtf8(utf8)); }

// A whole number of yuan within the limit of a voucher amount, or none.
std::optional<Amount> wholeAmount(qint64 n) {
    // The limit is tested before the multiplication, because n * 100 would overflow for a stored
    // integer near the end of the qint64 range. 12 yuan become 1200 cents.
    if (!common::voucherAmountFits(double(n))) return std::nullopt;
    return Amount::fromCents(n * 100);
}

} // namespace

// No amount comes back for null, for blank text and for a refused value alike; the refusal is what
// tells the last from the others.
std::optional<Amount> RowCheck::amountSlow(store::VoucherField field, const StoredValue& v) {
    switch (v.kind) {
    case Kind::Null: return std::nullopt;
    case Kind::Integer:
        if (const std::optional<Amount> a = wholeAmount(v.integer)) return a;
        refuse(field, v, Reason::Range);
        return std::nullopt;
    case Kind::Real:
        if (const std::optional<Amount> a = common::voucherAmount(v.real)) return a;
        refuse(field, v, Reason::Range);
        return std::nullopt;
    case Kind::Text: break;
    }
    if (blank(v.utf8)) return std::nullopt;
    const std::optional<double> d = textNumber(v.utf8);
    // Text that is no number and a number beyond the limit are refused for different reasons, so
    // the message can say which it was.
    if (!d) {
        refuse(field, v, Reason::Amount);
        return std::nullopt;
    }
    if (const std::optional<Amount> a = common::voucherAmount(*d)) return a;
    refuse(field, v, Reason::Range);
    return std::nullopt;
}

// Unlike an amount, a plain number has no limit here beyond being finite: infinity and NaN are
// refused as out of range, and an integer is converted to double.
std::optional<double> RowCheck::number(store::VoucherField field, const StoredValue& v) {
    switch (v.kind) {
    case Kind::Null: return std::nullopt;
    case Kind::Integer: return double(v.integer);
    case Kind::Real:
        if (std::isfinite(v.real)) return v.real;
        refuse(field, v, Reason::Range);
        return std::nullopt;
    case Kind::Text: break;
    }
    if (blank(v.utf8)) return std::nullopt;
    if (const std::optional<double> d = textNumber(v.utf8)) return d;
    refuse(field, v, Reason::Number);
    return std::nullopt;
}

std::optional<qint64> RowCheck::whole(store::VoucherField field, const StoredValue& v) {
    switch (v.kind) {
    case Kind::Null: return std::nullopt;
    case Kind::Integer: return v.integer;
    case Kind::Real:
        // A real such as 3.0 passes as 3, while 3.5 is refused. The bound of 9.0e15 lies just
        // under 2^53, up to which a double holds whole numbers exactly.
        if (std::isfinite(v.real) && v.real == std::trunc(v.real) && std::fabs(v.real) < 9.0e15) return qint64(v.real);
        refuse(field, v, Reason::Whole);
        return std::nullopt;
    case Kind::Text: break;
    }
    if (blank(v.utf8)) return std::nullopt;
    bool ok = false;
    // Text has to be written as an integer: " 12 " gives 12, but "12.0" is refused although the
    // real 12.0 passes.
    const qint64 n = QString::fromUtf8(v.utf8).trimmed().toLongLong(&ok);
    if (ok) return n;
    refuse(field, v, Reason::Whole);
    return std::nullopt;
}

// Text is returned in full, unlike in shown(), because an account code cut at 20 characters would
// be another code.
QString storedText(const StoredValue& v) {
    switch (v.kind) {
    case Kind::Null: return QString();
    case Kind::Integer: return QString::number(v.integer);
    case Kind::Real: return v.shown();
    case Kind::Text: return QString::fromUtf8(v.utf8);
    }
    return QString();
}

// Whether a bad or missing code is refused depends on the line having an amount. The code is
// returned even when it was refused.
QString RowCheck::code(const StoredValue& v, bool hasAmount) {
    const accounting::LineCode c = accounting::lineCode(storedText(v));
    if (c.refused(hasAmount)) refuse(store::vfCode, v, c.kind == accounting::LineCode::Kind::Empty ? Reason::NoCode : Reason::Code);
    return c.code;
}

// Reads "2023-05-01" and "2023-05-01 18:00:00" by position and leaves other forms to
// vb::parseDate. Once year, month and day are digits, an impossible date such as 2023-02-30 or a
// bad time fails at once, without trying parseDate.
bool storedDate(const QByteArray& t, vb::DateValue* out) {
    // Gives -1 at the first character that is no digit, which cannot be mistaken for a number
    // read. It does not test the length, so callers must have done that.
    const auto digits = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char c = t[i];
            if (c < '0' || c > '9') return -1;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    // the stored forms, without a date object per line
    if ((t.size() == 10 || t.size() == 19) && t[4] == '-' && t[7] == '-') {
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0) {
            if (y < 100 || !QDate::isValid(y, m, d)) return false;
            vb::DateValue v = vb::fromQDate(QDate(y, m, d));
            if (t.size() == 19) {
                if (t[10] != ' ' || t[13] != ':' || t[16] != ':') return false;
                const int h = digits(11, 2), mi = digits(14, 2), s = digits(17, 2);
                if (h < 0 || mi < 0 || s < 0 || !QTime::isValid(h, mi, s)) return false;
                // The time is added as a fraction of a day: 18:00:00 is 64800 of 86400 seconds, or
                // 0.75.
                v += (h * 3600 + mi * 60 + s) / 86400.0;
            }
            *out = v;
            return true;
        }
    }
    return vb::parseDate(QString::fromUtf8(t).trimmed(), out);
}

// Returns 0 on refusal, which is itself a valid day in this numbering, so the result means nothing
// until refused() has been asked.
vb::DateValue RowCheck::date(const StoredValue& v) {
    // the years 100 to 9999, as a date of the program
    constexpr double kFirst = -657434.0, kEnd = 2958466.0;
    vb::DateValue d = 0;
    switch (v.kind) {
    case Kind::Null: refuse(store::vfDate, v, Reason::NoDate); return 0;
    case Kind::Integer: d = double(v.integer); break;
    case Kind::Real: d = v.real; break;
    case Kind::Text:
        if (blank(v.utf8)) {
            refuse(store::vfDate, v, Reason::NoDate);
            return 0;
        }
        if (storedDate(v.utf8, &d)) return d;
        refuse(store::vfDate, v, Reason::Date);
        return 0;
    }
    // The end is exclusive so that a time on the last day, such as 2958465.75, still passes. NaN
    // fails both comparisons and is refused.
    if (d >= kFirst && d < kEnd) return d;
    refuse(store::vfDate, v, Reason::Date);
    return 0;
}

// Makes sense only after a refusal, since field, value and reason are those refuse() kept.
QString RowCheck::stopMessage(const RowPlace& p) const {
    auto or_ = [](const QString& s) { return s.isEmpty() ? QStringLiteral("（空）") : s; };
    const QString place = QStringLiteral("%1年%2月 凭证 %3 第 %4 行").arg(or_(p.year), or_(p.month), or_(p.voucherNo), or_(p.line));
    QString what;
    switch (reason_) {
    case Reason::Year: what = QStringLiteral("不是有效的年度（1 到 9999 的整数）"); break;
    case Reason::Month: what = QStringLiteral("不是有效的月份（1 到 12 的整数）"); break;
    case Reason::Amount: what = QStringLiteral("不是有效的金额"); break;
    case Reason::Range: what = common::voucherAmountRangeText(); break;
    case Reason::Number: what = QStringLiteral("不是有效的数字"); break;
    case Reason::Whole: what = QStringLiteral("不是整数"); break;
    case Reason::Date: what = QStringLiteral("不是有效的日期"); break;
    case Reason::NoDate: what = QStringLiteral("为空"); break;
    case Reason::Code: what = QStringLiteral("不是科目代码（科目代码只能由数字 0-9 组成）"); break;
    case Reason::NoCode: what = QStringLiteral("为空，但这一行有金额"); break;
    }
    // The value is left out where the reason already says it is empty, and where there is nothing
    // to quote, as with a null year; otherwise the message would show an empty pair of quotes.
    const QString value = reason_ == Reason::NoDate || reason_ == Reason::NoCode || (shown_.isEmpty() && reason_ != Reason::Amount)
                              ? QString()
                              : QStringLiteral("“%1”").arg(shown_);
    // The five strings go in with one arg() call, which replaces them in a single pass, so a "%2"
    // within the file name stays as it is.
    return QStringLiteral("提示：账套文件“%1”的凭证表中 %2的【%3】%4%5，计算已停止，没有写出任何内容。请修改后重新运行。")
        .arg(fileName_, place, store::voucherFieldName(field_), value, what);
}

// Works without refuse(): it judges the given code by its length alone. A limit of 0 or less means
// no limit, and a code exactly as long as the limit passes.
QString RowCheck::codeStop(const RowPlace& p, const QString& code, qsizetype longest) const {
    if (longest <= 0 || code.size() <= longest) return QString();
    auto or_ = [](const QString& s) { return s.isEmpty() ? QStringLiteral("（空）") : s; };
    const QString place = QStringLiteral("%1年%2月 凭证 %3 第 %4 行").arg(or_(p.year), or_(p.month), or_(p.voucherNo), or_(p.line));
    const QString shown = code.size() > 20 ? code.left(20) + QStringLiteral("…") : code;
    return QStringLiteral("提示：账套文件“%1”的凭证表中 %2的【科目代码】“%3”有 %4 位，超过了科目代码结构允许的 %5 位，"
                          "计算已停止，没有写出任何内容。请修改后重新运行。")
        .arg(fileName_, place, shown)
        .arg(code.size())
        .arg(longest);
}

// ---- the keys -----------------------------------------------------------------------------

namespace {

// The query merely finds a candidate row; RowCheck decides whether it is refused. The condition
// goes into the SQL as it stands, so it must be fixed text with its values passed in params.
QString keyStop(db::Connection& c, const QString& where, const db::Params& params) {
    db::Recordset rs(c, QStringLiteral("SELECT 年,月,凭证号,凭证行号 FROM 凭证表 WHERE ") + where + QStringLiteral(" LIMIT 1"), params);
    if (rs.Eof()) return QString();
    const StoredValue year = StoredValue::of(rs.Field(0)), month = StoredValue::of(rs.Field(1));
    RowCheck check(c.path());
    if (check.year(year) != 0) check.month(month);
    if (!check.refused()) return QString();   // a real year such as 2025.5 read back as a whole number
    return check.stopMessage(RowPlace::of(year, month, StoredValue::of(rs.Field(2)), StoredValue::of(rs.Field(3))));
}

} // namespace

QString voucherKeyStop(db::Connection& c) {
    const bool indexed =
        !c.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name='zt_voucher_key'")).isNull();
    // The typeof tests matter for null: they make the condition plainly false instead of null, so
    // NOT turns it true and the row is found.
    if (!indexed)
        // one scan of a file made before the key index
        return keyStop(c,
                       QStringLiteral("NOT (typeof(年)='integer' AND 年 BETWEEN 1 AND 9999 AND typeof(月)='integer' AND 月 BETWEEN 1 AND 12)"),
                       {});
    // a few seeks on the key index: the years out of range (texts sort after numbers), then
    // the months out of range of each year
    QString stop;
    for (const char* years : {"年 IS NULL", "年<1", "年>9999"}) {   // one seek each; joined by OR they would scan
        stop = keyStop(c, QString::fromUtf8(years), {});
        if (!stop.isEmpty()) return stop;
    }
    // Years below 1 were ruled out above, so 0 lies before the first one. Each turn seeks the next
    // larger year: with 2022 and 2024 stored it finds 2022, then 2024, then null and ends. An
    // empty table ends on the first turn.
    qint64 year = 0;
    for (;;) {
        const vb::Variant next = c.scalar(QStringLiteral("SELECT min(年) FROM 凭证表 WHERE 年>?"), {db::Variant(year)});
        if (next.isNull() || !next.isNumber()) return QString();
        const double y = next.number();
        // a year between two whole ones is named through its row
        if (y != std::trunc(y)) return keyStop(c, QStringLiteral("年=?"), {db::Variant(y)});
        // Moves the loop on: the month seeks below and the next min() both use this year, and
        // without it the same year would be found again.
        year = qint64(y);
        for (const char* months : {"月 IS NULL", "月<1", "月>12"}) {
            stop = keyStop(c, QStringLiteral("年=? AND ") + QString::fromUtf8(months), {db::Variant(year)});
            if (!stop.isEmpty()) return stop;
        }
    }
}

// The key check covers the whole table, whatever `where` says, so a bad year outside the asked
// rows stops the work too. An empty `where` scans all rows.
QString voucherRowsStop(db::Connection& c, const QString& where, const db::Params& params) {
    if (QString stop = voucherKeyStop(c); !stop.isEmpty()) return stop;
    using store::VoucherField;
    // The order here is the column order of the SELECT, and the callback reads v[i] by these
    // positions: 5-6 are amounts, 7-11 plain numbers, 12 onwards whole numbers. A field put in
    // between shifts those ranges.
    static const std::vector<VoucherField> fields{store::vfYear,          store::vfMonth,          store::vfVoucherNo,     store::vfLine,
                                                  store::vfDate,          store::vfDebit,          store::vfCredit,        store::vfForeignDebit,
                                                  store::vfForeignCredit, store::vfQuantityDebit,  store::vfQuantityCredit, store::vfUnitPrice,
                                                  store::vfNumber,        store::vfCashFlow,       store::vfProfitClosing};
    QStringList names;
    for (VoucherField f : fields) names << db::quoteIdentifier(store::voucherFieldName(f));
    QString stop;
    struct Stopped {};   // ends the scan at the first refused row
    RowCheck check(c.path());
    // Throwing is how the callback leaves forEachRow early; the catch below swallows it, and the
    // message is already in `stop` by then.
    try {
    db::forEachRow(c,
                   QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM 凭证表") +
                       (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                   params, [&](const db::Variant* v, int) {
                       check.nextRow();
                       check.year(StoredValue::of(v[0]));
                       check.month(StoredValue::of(v[1]));
                       check.whole(store::vfLine, StoredValue::of(v[3]));
                       check.date(StoredValue::of(v[4]));
                       for (std::size_t i = 5; i <= 6; ++i) check.amount(fields[i], StoredValue::of(v[i]));
                       for (std::size_t i = 7; i <= 11; ++i) check.number(fields[i], StoredValue::of(v[i]));
                       for (std::size_t i = 12; i < fields.size(); ++i) check.whole(fields[i], StoredValue::of(v[i]));
                       // Asked once after all columns. As the first refusal is kept, the message
                       // names the first bad field in the order of the checks above.
                       if (check.refused()) {
                           stop = check.stopMessage(RowPlace::of(StoredValue::of(v[0]), StoredValue::of(v[1]), StoredValue::of(v[2]),
                                                                 StoredValue::of(v[3])));
                           throw Stopped{};
                       }
                   });
    } catch (const Stopped&) {
    }
    return stop;
}

// The same check for callers that work with exceptions: the stop message becomes the text of a
// db::Error, and a plain return means no key was refused.
void checkVoucherKeys(db::Connection& c) {
    const QString stop = voucherKeyStop(c);
    if (!stop.isEmpty()) throw db::Error(stop);
}

} // namespace dbvouchers
