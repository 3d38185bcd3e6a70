#pragma once
// A forward-only query straight on the account set's SQLite handle, for the statements over
// many rows (the balance engine's, the statements', the voucher lines read in order): every
// value bound, fields read by position without a recordset's copies, one row held at a time.

#include "database/vouchers/rowcheck.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct sqlite3_stmt;

namespace db {
class Connection;
}

namespace dbvouchers {

// One field of a row as stored: nothing, a whole number, a real or a text.
class Field {
public:
    enum class Type { Null, Integer, Real, Text };
    Field() = default;
    static Field integer(qint64 v) { Field f; f.type_ = Type::Integer; f.integer_ = v; return f; }
    static Field real(double v) { Field f; f.type_ = Type::Real; f.real_ = v; return f; }
    static Field text(const QString& v) { Field f; f.type_ = Type::Text; f.text_ = v; return f; }

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }
    // A number as a double, a text as 0.
    double number() const;
    // A number truncated to a whole one, a text as 0.
    qint64 integer() const;
    // The stored text, or the number's shortest decimal form; empty for nothing.
    QString text() const;

private:
    Type type_ = Type::Null;
    qint64 integer_ = 0;
    double real_ = 0;
    QString text_;
};

class Query {
public:
    // Prepares the statement; throws db::Error naming the failure.
    Query(db::Connection& connection, const QString& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Parameters by number (?1, ?2 ...).
    void bind(int n, qint64 value);
    void bind(int n, const Field& value);
    // Steps to the next row; false at the end.
    bool next();
    Field field(int column) const;
    // The current row's field without a copy: its type, number, and bytes as stored (valid
    // until the next step; empty for nothing).
    Field::Type type(int column) const;
    double real(int column) const;
    qint64 int64(int column) const;
    QByteArray raw(int column) const;
    // The same as the checked reading of voucher rows takes it.
    StoredValue value(int column) const;

private:
    db::Connection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace dbvouchers
