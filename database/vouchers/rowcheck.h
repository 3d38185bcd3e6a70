#pragma once
// The one checked reading of 凭证表 rows. Every reader of stored voucher lines (the balance
// engine, the ledgers, the statements, the voucher list and viewer, the print) turns the
// columns of a row into typed values here. A value the program cannot take (a text or blob
// for an amount, an amount beyond what it computes with, a date that is none, a year or month
// out of range) is never read as empty and never leaves its row out: the reader refuses it,
// and the command stops with a message naming the file, the voucher (年 月 凭证号), the line
// and the column, before it writes anything.
//
// A reader fetches a row's values as StoredValue, asks a RowCheck for each typed value and,
// once the row is read, looks at refused(): the stop then names the row by its place.

#include "common/amount.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct sqlite3_value;

namespace dbvouchers {

// One value of a row as stored: nothing, a whole number, a real or a text (a blob counts as a
// text). A text's bytes may belong to the statement, valid until its next step.
struct StoredValue {
    enum class Kind { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray utf8;

    static StoredValue of(const vb::Variant& v);
    // A column of a stepped statement, read through one engine call: a scan of many rows
    // takes its cells this way (the text's bytes stay the statement's).
    static StoredValue of(sqlite3_value* v);
    // The value as its message shows it (a text cut at 20 characters).
    QString shown() const;
};

// A stored text field as a line holds it, and a 科目代码 as the one rule of a line's code reads
// it (accounting::lineCode): a text as it is, a number in a text column by its digits, nothing
// empty.
QString storedText(const StoredValue& v);

// Where a row is, as its stored 年, 月, 凭证号 and 凭证行号 show it.
struct RowPlace {
    QString year, month, voucherNo, line;
    static RowPlace of(const StoredValue& year, const StoredValue& month, const StoredValue& voucherNo,
                       const StoredValue& line);
};

// Whether a text is a valid date in the stored form "yyyy-mm-dd" (a time may follow), checked
// on its bytes; false for any other form, which storedDate then reads.
inline bool plainDate(const QByteArray& t) {
    if (t.size() != 10 && (t.size() != 19 || t[10] != ' ' || t[13] != ':' || t[16] != ':')) return false;
    const char* p = t.constData();
    auto d = [p](int i) { return unsigned(p[i] - '0'); };
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (d(i) > 9) return false;
    if (p[4] != '-' || p[7] != '-') return false;
    if (t.size() == 19) {
        for (int i : {11, 12, 14, 15, 17, 18})
            if (d(i) > 9) return false;
        if (d(11) * 10 + d(12) > 23 || d(14) > 5 || d(17) > 5) return false;
    }
    const unsigned y = d(0) * 1000 + d(1) * 100 + d(2) * 10 + d(3), m = d(5) * 10 + d(6), day = d(8) * 10 + d(9);
    if (y < 100 || m < 1 || m > 12 || day < 1) return false;
    static constexpr unsigned char kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return day <= kDays[m - 1] + (m == 2 && leap ? 1u : 0u);
}

// The typed values of one row's columns, remembering the first value it refused.
class RowCheck {
public:
    // `filePath`: the account set, named by the stop.
    explicit RowCheck(const QString& filePath);

    // 年: a whole number of 1 to 9999; 0 when refused.
    int year(const StoredValue& v) {
        if (v.kind == StoredValue::Kind::Integer && v.integer >= 1 && v.integer <= 9999) return int(v.integer);
        return refuse(store::vfYear, v, Reason::Year), 0;
    }
    // 月: a whole number of 1 to 12; 0 when refused.
    int month(const StoredValue& v) {
        if (v.kind == StoredValue::Kind::Integer && v.integer >= 1 && v.integer <= 12) return int(v.integer);
        return refuse(store::vfMonth, v, Reason::Month), 0;
    }
    // An amount column (本币借方 …): nothing or a blank text is none; a number within the
    // limit of a voucher amount is rounded to cents; a text must read as one. A refusal gives
    // none.
    std::optional<common::Amount> amount(store::VoucherField field, const StoredValue& v) {
        if (v.kind == StoredValue::Kind::Null) return std::nullopt;
        if (v.kind == StoredValue::Kind::Real)
            if (const std::optional<common::Amount> a = common::voucherAmount(v.real)) return a;
        return amountSlow(field, v);
    }
    // The same in whole cents, 0 for none.
    qint64 cents(store::VoucherField field, const StoredValue& v) {
        const std::optional<common::Amount> a = amount(field, v);
        return a ? a->cents() : 0;
    }
    // A number column that is not an amount (数量, 单价, 外币): as stored, a text read as a
    // number; none for nothing.
    std::optional<double> number(store::VoucherField field, const StoredValue& v);
    // A whole-number column (凭证行号, 凭证号码, 损益结转, 现金流量): none for nothing.
    std::optional<qint64> whole(store::VoucherField field, const StoredValue& v);
    // 日期: a date of the years 100 to 9999, stored as its text or as a date number; 0 when
    // refused.
    vb::DateValue date(const StoredValue& v);
    // The same check where the date itself is not needed: the stored text form is looked at
    // without a date being made.
    void checkDate(const StoredValue& v) {
        if (v.kind == StoredValue::Kind::Text && plainDate(v.utf8)) return;
        date(v);
    }

    // 科目代码 by the rule every report reads a line's code with (accounting::lineCode): the
    // digits without the blanks around them; empty for a line without a code. A code that is
    // not digits is refused, and so is none on a line with an amount (`hasAmount`).
    QString code(const StoredValue& v, bool hasAmount);
    // The same check where the code itself is not needed: plain digits pass as bytes.
    void checkCode(const StoredValue& v, bool hasAmount) {
        if (v.kind == StoredValue::Kind::Text && !v.utf8.isEmpty()) {
            bool digits = true;
            for (char c : v.utf8) digits = digits && c >= '0' && c <= '9';
            if (digits) return;
        }
        code(v, hasAmount);
    }

    // Whether a value of the row was refused; cleared by nextRow().
    bool refused() const { return refused_; }
    void nextRow() { refused_ = false; }
    // The stop for the refused value, naming the row.
    QString stopMessage(const RowPlace& place) const;
    // 科目代码 of digits no longer than the code structure allows (`longest`, the end of its
    // last level; 0: no bound): empty, else the stop naming the row and the code.
    QString codeStop(const RowPlace& place, const QString& code, qsizetype longest) const;

private:
    enum class Reason { Year, Month, Amount, Range, Number, Whole, Date, NoDate, Code, NoCode };
    void refuse(store::VoucherField field, const StoredValue& v, Reason why);
    std::optional<common::Amount> amountSlow(store::VoucherField field, const StoredValue& v);

    QString fileName_;
    bool refused_ = false;
    store::VoucherField field_ = store::vfDate;
    QString shown_;
    Reason reason_ = Reason::Year;
};

// A text that is a date as stored ("yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", or a form vb::parseDate
// reads); false for any other text.
bool storedDate(const QByteArray& utf8, vb::DateValue* out);

// The rows whose 年 or 月 cannot be taken would fall out of every period a reader selects:
// the first of them, found on the key index, stops the command. Empty when there is none,
// else the stop naming the row.
QString voucherKeyStop(db::Connection& connection);
// The same, thrown as db::Error.
void checkVoucherKeys(db::Connection& connection);

// Every typed value of the rows matched by `where` (all rows when empty), for a command that
// takes the rows as stored (a copy, a sum in SQL) and still may not take a bad one: empty
// when all can be taken, else the stop naming the first row refused, after the keys' stop.
QString voucherRowsStop(db::Connection& connection, const QString& where = QString(), const db::Params& params = {});

} // namespace dbvouchers
