/*
 * Wraps a prepared SQLite statement as a forward-only reader and adds an SQL function that turns
 * amounts into whole cents. A Query is prepared on construction, bound, stepped with next() and
 * read with field() while next() returns true; its destructor frees the statement. Failures in
 * preparing, stepping or registering are thrown as db::Error with SQLite's own message.
 */
#include "database/books/query.h"

#include "common/amount.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <sqlite3.h>

namespace dbbooks {

// A text is not parsed: like Null it counts as 0.
double Field::number() const {
    switch (type_) {
    case Type::Integer: return double(integer_);
    case Type::Real: return real_;
    default: return 0;
    }
}

// A real is cut towards zero, so 3.9 gives 3 and -3.9 gives -3.
qint64 Field::integer() const {
    switch (type_) {
    case Type::Integer: return integer_;
    case Type::Real: return qint64(real_);
    default: return 0;
    }
}

QString Field::text() const {
    switch (type_) {
    case Type::Null: return QString();
    case Type::Integer: return QString::number(integer_);
    case Type::Real: return vb::numberToString(real_);
    case Type::Text: return text_;
    }
    return QString();
}

namespace {

// sqlite3_errmsg tells of the connection's latest call, so this must run before any other call on
// it.
[[noreturn]] void fail(db::Connection& c, const QString& what) {
    throw db::Error(QStringLiteral("读取账套数据时出错（%1）：%2").arg(what, QString::fromUtf8(sqlite3_errmsg(c.handle()))));
}

// Integer 12 gives 1200 and real 12.34 gives 1234; Null and text give 0, not Null, so a sum over
// them stays a number.
void centsOf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) * 100);
        return;
    }
    if (t != SQLITE_FLOAT) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    sqlite3_result_int64(ctx, common::Amount::of(sqlite3_value_double(argv[0])).cents());
}

} // namespace

Query::Query(db::Connection& connection, const QString& sql) : connection_(connection) {
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(connection.handle(), utf8.constData(), int(utf8.size()), &stmt_, nullptr) != SQLITE_OK)
        fail(connection, QStringLiteral("准备查询"));
}

Query::~Query() { sqlite3_finalize(stmt_); }

void Query::bind(int n, qint64 value) { sqlite3_bind_int64(stmt_, n, value); }

void Query::bind(int n, const Field& value) {
    switch (value.type()) {
    case Field::Type::Null: sqlite3_bind_null(stmt_, n); break;
    case Field::Type::Integer: sqlite3_bind_int64(stmt_, n, value.integer()); break;
    case Field::Type::Real: sqlite3_bind_double(stmt_, n, value.number()); break;
    case Field::Type::Text: {
        const QByteArray utf8 = value.text().toUtf8();
        // The UTF-8 buffer dies with this block; SQLITE_TRANSIENT makes SQLite take its own copy.
        sqlite3_bind_text(stmt_, n, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

bool Query::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(connection_, QStringLiteral("读取记录"));
}

// Columns count from 0, while bind parameters count from 1. The text pointer is fetched before the
// byte count, so the count belongs to the UTF-8 form.
Field Query::field(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return Field::integer(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT: return Field::real(sqlite3_column_double(stmt_, column));
    case SQLITE_NULL: return Field();
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return Field::text(QString::fromUtf8(p, sqlite3_column_bytes(stmt_, column)));
    }
    }
}

// SQLite keeps functions per connection, so this must run on each one before a statement using
// zt_cents is prepared.
void registerCents(db::Connection& connection) {
    if (sqlite3_create_function_v2(connection.handle(), "zt_cents", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, centsOf,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(connection, QStringLiteral("注册函数"));
}

} // namespace dbbooks
