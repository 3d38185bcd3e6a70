/*
 * Wraps one SQLite statement from preparation to finalising. A caller constructs a Query, binds
 * its parameters, then calls next() until it gives false; between two calls the column readers
 * look at the current row. Field carries a single value out of a row or into a parameter. Errors
 * in preparing and stepping end in fail(), which does not return.
 */
#include "database/vouchers/forwardquery.h"

#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <sqlite3.h>

namespace dbvouchers {

double Field::number() const {
    switch (type_) {
    case Type::Integer: return double(integer_);
    case Type::Real: return real_;
    // A text is not parsed: "12" gives 0 here, not 12.
    default: return 0;
    }
}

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

// The engine's text goes to the log; the user reads which step failed and why in Chinese.
[[noreturn]] void fail(db::Connection& c, int rc, const QString& what) {
    db::engineFailure(c.handle(), rc, QStringLiteral("读取账套数据时出错（%1）").arg(what));
}

} // namespace

Query::Query(db::Connection& connection, const QString& sql) : connection_(connection) {
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement of the text is compiled. On failure SQLite leaves stmt_ null, so
    // nothing needs finalising although a throwing constructor skips the destructor.
    if (const int rc = sqlite3_prepare_v2(connection.handle(), utf8.constData(), int(utf8.size()), &stmt_, nullptr); rc != SQLITE_OK)
        fail(connection, rc, QStringLiteral("准备查询"));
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
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is gone before the statement
        // is stepped.
        sqlite3_bind_text(stmt_, n, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

bool Query::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(connection_, rc, QStringLiteral("读取记录"));
}

Field::Type Query::type(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return Field::Type::Integer;
    case SQLITE_FLOAT: return Field::Type::Real;
    case SQLITE_NULL: return Field::Type::Null;
    // A blob counts as text too, as in field().
    default: return Field::Type::Text;
    }
}

double Query::real(int column) const { return sqlite3_column_double(stmt_, column); }

qint64 Query::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

QByteArray Query::raw(int column) const {
    // The text is fetched before the byte count, so the count is that of the UTF-8 form, even for
    // a number. The result points into SQLite's buffer, so bytes kept past the next step need a
    // deep copy.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? QByteArray::fromRawData(p, sqlite3_column_bytes(stmt_, column)) : QByteArray();
}

StoredValue Query::value(int column) const { return StoredValue::of(sqlite3_column_value(stmt_, column)); }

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

} // namespace dbvouchers
