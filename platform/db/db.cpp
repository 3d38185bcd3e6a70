#include "platform/db/db.h"
#include "platform/db/leftovers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <signal.h>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

Q_LOGGING_CATEGORY(engineLog, "zt.db")

Error::Error(const QString& message, int engineCode, const QString& engineText)
    : std::runtime_error(message.toStdString()), message_(message), engineCode_(engineCode), engineText_(engineText) {}

namespace {

constexpr int kDefaultTextSize = 255;
constexpr int kBusyTimeoutMs = 15000;
// Looks at a WAL file's -wal and -shm and opens it read-only this many times more when
// another program changed them in between.
constexpr int kOpenAttempts = 10;

QString fileLabel(const QString& path) { return QFileInfo(path).fileName(); }

// What each open connection stands for: the name of the account-set file (a check may read a
// private copy under another name) and, when it may only read, why. Failures are reported
// through the engine handle alone, so they are looked up here.
struct OpenFile {
    QString label;
    QString readOnlyReason;
    QString writeRefusal;       // why no write goes in: the page check found damage
};
std::mutex& openFilesMutex() {
    static std::mutex m;
    return m;
}
QHash<const sqlite3*, OpenFile>& openFiles() {
    static QHash<const sqlite3*, OpenFile> files;
    return files;
}
void registerOpenFile(const sqlite3* db, const OpenFile& file) {
    const std::lock_guard<std::mutex> lock(openFilesMutex());
    openFiles().insert(db, file);
}
void forgetOpenFile(const sqlite3* db) {
    const std::lock_guard<std::mutex> lock(openFilesMutex());
    openFiles().remove(db);
}
void refuseWrites(const sqlite3* db, const QString& why) {
    const std::lock_guard<std::mutex> lock(openFilesMutex());
    const auto it = openFiles().find(db);
    if (it != openFiles().end()) it->writeRefusal = why;
}
OpenFile openFileOf(const sqlite3* db) {
    const std::lock_guard<std::mutex> lock(openFilesMutex());
    return openFiles().value(db);
}

// While a caller will try again, a failure is not yet one: its engine text is kept in the
// Error and logged only when the caller gives up.
thread_local int quietFailures = 0;
struct QuietFailures {
    QuietFailures() { ++quietFailures; }
    ~QuietFailures() { --quietFailures; }
    QuietFailures(const QuietFailures&) = delete;
    QuietFailures& operator=(const QuietFailures&) = delete;
};

QString sqliteMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

// The Chinese text for an engine result code; `systemError`, the system's error number behind
// it when known: a read or write turned down for want of room is a full disk, whatever the
// engine calls it (it says "disk I/O error" when the shared-memory index cannot grow).
QString reasonText(int rc, int systemError = 0) {
    if ((rc & 0xff) == SQLITE_IOERR && (systemError == ENOSPC || systemError == EDQUOT)) rc = SQLITE_FULL;
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("账套文件正被其他操作占用，请稍后再试。");
    case SQLITE_READONLY: return QStringLiteral("账套文件是只读的，无法写入。");
    case SQLITE_FULL: return QStringLiteral("磁盘空间已满，无法写入账套文件。");
    case SQLITE_CANTOPEN: return QStringLiteral("无法打开账套文件。");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("没有访问账套文件的权限。");
    case SQLITE_IOERR: return QStringLiteral("读写账套文件时出错。");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return QStringLiteral("账套文件已损坏或不是数据库文件。");
    case SQLITE_CONSTRAINT: return QStringLiteral("数据不符合表的要求。");
    case SQLITE_INTERRUPT: return QStringLiteral("查询超过了时限，已中止。");
    default: return QStringLiteral("数据库操作失败。");
    }
}

QString engineText(sqlite3* db, int rc, const QString& context) {
    const QString detail = sqliteMessage(db);
    return context.isEmpty() ? QStringLiteral("SQLite (%1): %2").arg(rc).arg(detail)
                             : QStringLiteral("SQLite, %1 (%2): %3").arg(context).arg(rc).arg(detail);
}

// The engine's own English text goes to the log, for whoever has to diagnose a failure; the
// user sees the Chinese message only.
void logEngineText(sqlite3* db, int rc, const QString& context) {
    if (quietFailures == 0) qCWarning(engineLog).noquote() << engineText(db, rc, context);
}

// The engine's text for a missing table or column.
const QRegularExpression& missingObjectPattern() {
    static const QRegularExpression re(QStringLiteral("^no such (table|column): (?:main\\.)?(.+)$"));
    return re;
}

// Turns an engine failure into a Chinese message.
[[noreturn]] void fail(sqlite3* db, int rc, const QString& what = QString()) {
    const int primary = rc & 0xff;
    QString text = reasonText(rc, db ? sqlite3_system_errno(db) : 0);
    const QString detail = sqliteMessage(db);
    const QString logged = engineText(db, rc, what);
    logEngineText(db, rc, what);
    const OpenFile file = openFileOf(db);
    // A connection that may only read says why when asked to write.
    if (primary == SQLITE_READONLY && !file.readOnlyReason.isEmpty()) throw Error(file.readOnlyReason, primary, logged);
    if (primary == SQLITE_AUTH && !file.writeRefusal.isEmpty()) throw Error(file.writeRefusal, primary, logged);
    // A damaged page is met wherever it lies: the message names the file.
    if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && !file.label.isEmpty()) {
        const QString damaged = QStringLiteral("账套文件“%1”已损坏（有读不出的数据页），无法继续。请用备份的账套文件恢复。").arg(file.label);
        throw Error(what.isEmpty() ? damaged : what + QStringLiteral("：") + damaged, primary, logged);
    }
    // A file that is SQLite but not an account set misses tables or columns: name them.
    if (primary == SQLITE_ERROR) {
        const auto m = missingObjectPattern().match(detail);
        if (m.hasMatch())
            throw Error(m.captured(1) == QLatin1String("table")
                            ? QStringLiteral("账套文件中缺少数据表“%1”，它可能不是本程序的账套文件。").arg(m.captured(2))
                            : QStringLiteral("账套文件的数据表中缺少列“%1”。").arg(m.captured(2)));
    }
    if (!what.isEmpty()) text = what + QStringLiteral("：") + text;
    throw Error(text, primary, logged);
}

// LEFT and RIGHT are join keywords to SQLite, so Jet's Left(...) and Right(...) would not
// parse; outside literals and quoted names they are turned into quoted function names.
QString quoteReservedFunctions(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 8);
    const int n = static_cast<int>(sql.size());
    int i = 0;
    auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (isWord(c) && (i == 0 || !isWord(sql[i - 1]))) {
            int j = i;
            while (j < n && isWord(sql[j])) ++j;
            const QString word = sql.mid(i, j - i);
            int k = j;
            while (k < n && sql[k].isSpace()) ++k;
            if (k < n && sql[k] == QLatin1Char('(') &&
                (word.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0 ||
                 word.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0)) {
                out += QLatin1Char('"') + word + QLatin1Char('"');
            } else {
                out += word;
            }
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// "YYYY-MM-DD" of a whole day in years 1-9999 into `out`; false for any other value.
bool wholeDayText(vb::DateValue d, char (&out)[10]) {
    if (d != std::floor(d)) return false;
    const QDate day = vb::toQDate(d);
    if (!day.isValid() || day.year() < 1 || day.year() > 9999) return false;
    auto digits = [&](int at, int width, int value) {
        for (int i = width - 1; i >= 0; --i, value /= 10) out[at + i] = char('0' + value % 10);
    };
    digits(0, 4, day.year());
    out[4] = '-';
    digits(5, 2, day.month());
    out[7] = '-';
    digits(8, 2, day.day());
    return true;
}

// One prepared statement, finalized on scope exit.
class Stmt {
public:
    Stmt(sqlite3* db, const QString& sql) : db_(db) {
        const QByteArray utf8 = quoteReservedFunctions(sql).toUtf8();
        const int rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr);
        if (rc != SQLITE_OK) {
            rc_ = rc;
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Stmt() { sqlite3_finalize(stmt_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool ok() const { return stmt_ != nullptr; }
    void require(const QString& what) const {
        if (!stmt_) fail(db_, rc_, what);
    }
    sqlite3_stmt* get() const { return stmt_; }
    void bind(const Params& params) {
        const int n = sqlite3_bind_parameter_count(stmt_);
        if (static_cast<int>(params.size()) != n)
            throw Error(QStringLiteral("语句需要 %1 个参数，实际提供了 %2 个。").arg(n).arg(params.size()));
        for (int i = 0; i < n; ++i) bindOne(i + 1, params[static_cast<size_t>(i)]);
    }
    // `lasting`: the value outlives the statement's next step, so its text is not copied.
    void bindOne(int index, const Variant& v, bool lasting = false) {
        int rc = SQLITE_OK;
        switch (v.type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null: rc = sqlite3_bind_null(stmt_, index); break;
        case vb::VarType::Boolean: rc = sqlite3_bind_int64(stmt_, index, v.boolean() ? -1 : 0); break;
        case vb::VarType::Integer:
        case vb::VarType::Long: rc = sqlite3_bind_int64(stmt_, index, static_cast<sqlite3_int64>(v.number())); break;
        case vb::VarType::Double:
        case vb::VarType::Currency: rc = sqlite3_bind_double(stmt_, index, v.number()); break;
        case vb::VarType::Date: {
            char day[10];
            if (wholeDayText(v.number(), day)) {
                rc = sqlite3_bind_text(stmt_, index, day, 10, SQLITE_TRANSIENT);
                break;
            }
            const QByteArray t = dateToText(v.number()).toUtf8();
            rc = sqlite3_bind_text(stmt_, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case vb::VarType::String: {
            const QString& s = v.string();
            rc = sqlite3_bind_text16(stmt_, index, s.utf16(), static_cast<int>(s.size() * 2), lasting ? SQLITE_STATIC : SQLITE_TRANSIENT);
            break;
        }
        case vb::VarType::Error: throw Error(QStringLiteral("错误值不能写入数据库。"));
        }
        if (rc != SQLITE_OK) fail(db_, rc);
    }
    // Ready for the next binding of the same statement.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // SQLITE_ROW, SQLITE_DONE; anything else throws.
    int step(const QString& what = QString()) {
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(db_, rc, what);
        return rc;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

QString columnText(sqlite3_stmt* st, int i) {
    const void* p = sqlite3_column_text16(st, i);
    const int bytes = sqlite3_column_bytes16(st, i);
    return QString(reinterpret_cast<const QChar*>(p), bytes / 2);
}

Variant integerVariant(qint64 v) { return Variant(v); }

// Reads column i of the current row. A column of a known table converts by its declared
// type; an expression column gives what the engine holds (max(日期) gives the stored date
// text, which vb::CDate reads), so that a Format() result is never turned back into a date.
Variant readValue(sqlite3_stmt* st, int i, const ColumnDef* def) {
    const int kind = sqlite3_column_type(st, i);
    if (kind == SQLITE_NULL) return Variant::null();
    if (def) {
        switch (def->type) {
        case ColumnType::Text:
            return Variant(columnText(st, i));
        case ColumnType::Long:
            if (kind == SQLITE_INTEGER) return integerVariant(sqlite3_column_int64(st, i));
            if (kind == SQLITE_FLOAT) return Variant(sqlite3_column_double(st, i));
            return Variant(columnText(st, i));
        case ColumnType::Double:
            if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) return Variant(sqlite3_column_double(st, i));
            return Variant(columnText(st, i));
        case ColumnType::Date: {
            if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) return Variant::date(sqlite3_column_double(st, i));
            const QString t = columnText(st, i);
            vb::DateValue d = 0;
            if (textToDate(t, &d) || vb::parseDate(t, &d)) return Variant::date(d);
            return Variant(t);
        }
        }
    }
    switch (kind) {
    case SQLITE_INTEGER: return integerVariant(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return Variant(sqlite3_column_double(st, i));
    default: return Variant(columnText(st, i));
    }
}

QString typeName(ColumnType t) {
    switch (t) {
    case ColumnType::Date: return QStringLiteral("日期");
    case ColumnType::Text: return QStringLiteral("文本");
    case ColumnType::Double: return QStringLiteral("数值");
    case ColumnType::Long: return QStringLiteral("整数");
    }
    return QString();
}

QString shownValue(const Variant& v) {
    if (v.isString()) return v.string();
    try {
        return vb::CStr(v);
    } catch (const vb::VbError&) {
        return QString();
    }
}

[[noreturn]] void conversionFailure(const ColumnDef& c, const Variant& v) {
    throw Error(QStringLiteral("列“%1”需要%2，“%3”不能转换为%2。").arg(c.name, typeName(c.type), shownValue(v)));
}

} // namespace

// ---- Schema -------------------------------------------------------------------------------

QString declaredType(const ColumnDef& c) {
    switch (c.type) {
    case ColumnType::Date: return QStringLiteral("DATETIME");
    case ColumnType::Double: return QStringLiteral("DOUBLE");
    case ColumnType::Long: return QStringLiteral("LONG");
    case ColumnType::Text: return c.size > 0 ? QStringLiteral("TEXT(%1)").arg(c.size) : QStringLiteral("TEXT");
    }
    return QString();
}

ColumnDef columnFromDeclared(const QString& name, const QString& declared, bool notNull) {
    ColumnDef c;
    c.name = name;
    c.required = notNull;
    const QString t = declared.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("^[A-Z ]*\\(\\s*(\\d+)\\s*\\)$"));
    if (t == QLatin1String("DATETIME") || t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) {
        c.type = ColumnType::Date;
    } else if (t == QLatin1String("LONG") || t.contains(QLatin1String("INT"))) {
        c.type = ColumnType::Long;
    } else if (t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))) {
        c.type = ColumnType::Double;
    } else {
        c.type = ColumnType::Text;
        const auto m = sized.match(t);
        if (m.hasMatch()) c.size = m.captured(1).toInt();
    }
    return c;
}

void engineFailure(sqlite3* db, int rc, const QString& what) { fail(db, rc, what); }

QString quoteIdentifier(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// ---- Dates --------------------------------------------------------------------------------

QString dateToText(vb::DateValue d) {
    // a whole day, the usual case, without a QDateTime: making one looks up the time zone
    char day[10];
    if (wholeDayText(d, day)) return QString::fromLatin1(day, 10);
    const QDateTime dt = vb::toQDateTime(d);
    const QTime t = dt.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool textToDate(const QString& text, vb::DateValue* out) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2}):(\\d{2}))?$"));
    if (text.size() != 10 && text.size() != 19) return false;
    const auto m = form.match(text);
    if (!m.hasMatch()) return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return false;
    vb::DateValue d = vb::fromQDate(date);
    if (m.capturedLength(4) > 0) {
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid()) return false;
        d += time.msecsSinceStartOfDay() / 86400000.0;
    }
    *out = d;
    return true;
}

// ---- Coercion -----------------------------------------------------------------------------

Variant coerce(const ColumnDef& c, const Variant& v) {
    if (v.isEmpty() || v.isNull()) return Variant::null();
    if (v.isError()) conversionFailure(c, v);
    try {
        switch (c.type) {
        case ColumnType::Text: {
            const QString s = v.isString() ? v.string() : vb::CStr(v);
            const int limit = c.size > 0 ? c.size : kDefaultTextSize;
            if (s.size() > limit)
                throw Error(QStringLiteral("列“%1”最多容纳 %2 个字符，“%3”有 %4 个字符。")
                                .arg(c.name).arg(limit).arg(s).arg(s.size()));
            return Variant(s);
        }
        case ColumnType::Long: {
            if (v.isString()) {
                if (v.string().trimmed().isEmpty()) return Variant::null();
                double d = 0;
                if (!vb::parseNumber(v.string(), &d)) conversionFailure(c, v);
                return Variant(static_cast<int>(vb::CLng(Variant(d))));
            }
            return Variant(static_cast<int>(vb::CLng(v)));
        }
        case ColumnType::Double: {
            if (v.isString()) {
                if (v.string().trimmed().isEmpty()) return Variant::null();
                double d = 0;
                if (!vb::parseNumber(v.string(), &d)) conversionFailure(c, v);
                return Variant(d);
            }
            return Variant(vb::CDbl(v));
        }
        case ColumnType::Date: {
            if (v.type() == vb::VarType::Date) return v;
            if (v.isString()) {
                if (v.string().trimmed().isEmpty()) return Variant::null();
                vb::DateValue d = 0;
                if (textToDate(v.string(), &d) || vb::parseDate(v.string().trimmed(), &d)) return Variant::date(d);
                conversionFailure(c, v);
            }
            if (v.isNumber()) return Variant::date(v.number());
            conversionFailure(c, v);
        }
        }
    } catch (const vb::VbError&) {
        conversionFailure(c, v);
    }
    return v;
}

// ---- Files --------------------------------------------------------------------------------

namespace {

// A database file read through the engine's own file layer, never through a descriptor of
// ours: closing any descriptor of a file drops every lock the process holds on it, the
// engine's too. Without its lock on the file, another program's engine closing the file takes
// itself for the last user and moves the log away under this process's connections, whose
// later saves then go into a log nobody else reads. The engine keeps the descriptor open
// until its locks go.
class EngineFile {
public:
    // `forLocking`: opened for reading and writing, as a lock that keeps writers out needs.
    explicit EngineFile(const QString& path, bool forLocking = false) : vfs_(sqlite3_vfs_find(nullptr)) {
        const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
        name_ = sqlite3_create_filename(native.constData(), (native + "-journal").constData(), (native + "-wal").constData(), 0, nullptr);
        file_ = static_cast<sqlite3_file*>(sqlite3_malloc(vfs_->szOsFile));
        if (!name_ || !file_) return;
        std::memset(file_, 0, std::size_t(vfs_->szOsFile));
        int flags = 0;
        const int mode = forLocking ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (vfs_->xOpen(vfs_, name_, file_, SQLITE_OPEN_MAIN_DB | mode, &flags) != SQLITE_OK) file_->pMethods = nullptr;
    }
    ~EngineFile() {
        if (locked_) file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
        if (file_ && file_->pMethods) file_->pMethods->xClose(file_);
        sqlite3_free(file_);
        sqlite3_free_filename(name_);
    }
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;

    bool isOpen() const { return file_ && file_->pMethods; }
    qint64 size() const {
        sqlite3_int64 n = 0;
        return isOpen() && file_->pMethods->xFileSize(file_, &n) == SQLITE_OK ? qint64(n) : -1;
    }
    // Up to `n` bytes from `offset`, fewer at the end of the file; false when it cannot be read.
    bool read(qint64 offset, int n, QByteArray* out) const {
        if (!isOpen()) return false;
        out->resize(n);
        const int rc = file_->pMethods->xRead(file_, out->data(), n, offset);
        if (rc == SQLITE_IOERR_SHORT_READ) {
            out->resize(int(std::clamp<qint64>(size() - offset, 0, n)));
            return true;
        }
        return rc == SQLITE_OK;
    }
    // Takes the engine's exclusive lock on the file, held until this object goes: granted only
    // while no connection of any program has the file open (one in WAL mode keeps a shared
    // lock for its whole life), and keeping every program out meanwhile, as the engine's own
    // last connection closing a file keeps them out while it removes the log and its index.
    bool lockAlone() {
        if (!isOpen() || file_->pMethods->xLock(file_, SQLITE_LOCK_SHARED) != SQLITE_OK) return false;
        locked_ = true;
        return file_->pMethods->xLock(file_, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK;
    }

private:
    sqlite3_vfs* vfs_;
    sqlite3_filename name_ = nullptr;
    sqlite3_file* file_ = nullptr;
    bool locked_ = false;
};

// The first bytes of a database file (fewer when it is shorter; empty when it cannot be read).
QByteArray fileHead(const QString& path, int n) {
    QByteArray head;
    return EngineFile(path).read(0, n, &head) ? head : QByteArray();
}

// A copy of a database file under `to`, read as fileHead reads.
bool copyDatabaseFile(const QString& from, const QString& to) {
    const EngineFile in(from);
    const qint64 size = in.size();
    QFile out(to);
    if (size < 0 || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    constexpr int kChunk = 1 << 20;
    QByteArray chunk;
    for (qint64 at = 0; at < size; at += kChunk) {
        if (!in.read(at, int(std::min<qint64>(kChunk, size - at)), &chunk) || out.write(chunk) != chunk.size()) return false;
    }
    return out.flush();
}

quint32 bigEndian32(const char* p) {
    return quint32(quint8(p[0])) << 24 | quint32(quint8(p[1])) << 16 | quint32(quint8(p[2])) << 8 | quint32(quint8(p[3]));
}

// A page size the engine takes, of a file or of its log: a power of two from 512 to 65536.
bool isPageSize(quint32 size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The page size a database header gives (1 stands for 65536), 0 when it gives none.
int headerPageSize(const QByteArray& head) {
    if (head.size() < 18) return 0;
    const int v = quint8(head[16]) << 8 | quint8(head[17]);
    const int size = v == 1 ? 65536 : v;
    return isPageSize(quint32(size)) ? size : 0;
}

// What is wrong with the fields of a database header that the engine reads before anything
// else, empty when they are as it writes them. The engine itself takes a write version above 2
// for a file it may only read, and a schema format above 4 for a failure without a name.
QString headerFault(const QByteArray& head) {
    if (head.size() < 100) return QStringLiteral("文件头不完整");
    if (headerPageSize(head) == 0) return QStringLiteral("文件头中的页大小不是数据库的页大小");
    // the engine takes 0 for 1; above 2 it reads as a version it does not know
    if (const int v = quint8(head[18]); v > 2) return QStringLiteral("文件头中的写入版本号是 %1，应为 1 或 2").arg(v);
    if (const int v = quint8(head[19]); v > 2) return QStringLiteral("文件头中的读取版本号是 %1，应为 1 或 2").arg(v);
    if (head.mid(21, 3) != QByteArray("\x40\x20\x20", 3)) return QStringLiteral("文件头中的页内空间比例不是数据库写的值");
    if (const quint32 v = bigEndian32(head.constData() + 44); v > 4)
        return QStringLiteral("文件头中的数据库格式号是 %1，应为 1 到 4").arg(v);
    return QString();
}

// ---- The log beside a file ----
//
// The engine reads a -wal file from its header on and takes its frames as long as each one's
// salts and running checksum verify, up to the last frame that commits; a header that does not
// verify makes it take nothing. What lies after goes when the next writer starts the log
// afresh: saved vouchers lost without a word. So the log is verified here before the engine
// ever opens the file, and a log that would lose what was saved into it is damage.
//
// What a killed or crashed writer leaves is no damage: a log of no bytes or of its header only
// (the header is one write within the file's first memory page, whole or not there); after
// the frames the engine takes, the frames of a saving that did not commit, ended by at most one
// frame torn where the write stopped, and beyond it only frames of an earlier use of the log
// (other salts: once the log is copied into the file the engine writes it again from its start,
// over the old frames) or, after two kills in a row, the uncommitted frames of the first
// killed saving that the second wrote over only in part. A write stops at the end of a frame
// header (the engine writes the header and the page apart) or at a memory page of the file
// (where the system stops the write of a process it kills).
//
// Damage is what loses a saving that committed: a header that does not verify with a whole
// frame after it; after the first frame that does not verify, a commit frame of this use of the
// log that verifies from the frame before it (as stored, or as the pages stand); a file that
// ends inside the frame after those the engine takes anywhere but where a kill stops a write
// (cut); a page size other than the file's. A commit frame that does not verify with no saving
// committed after it looks the same as a frame torn over an earlier use of the log and is taken
// so: refusing a file that a kill left so would send the user to an older backup. Only damage
// to the last saving's own last frame goes unseen.
constexpr int kWalHeader = 32;
constexpr int kFrameHeader = 24;
constexpr quint32 kWalVersion = 3007000;

struct WalChecksum {
    bool big;
    quint32 s1 = 0, s2 = 0;
    quint32 word(const char* p) const {
        const quint32 b = bigEndian32(p);
        return big ? b : (b >> 24) | ((b >> 8) & 0xff00u) | ((b << 8) & 0xff0000u) | (b << 24);
    }
    void add(const char* p, qsizetype n) {
        for (qsizetype i = 0; i + 8 <= n; i += 8) {
            s1 += word(p + i) + s2;
            s2 += word(p + i + 4) + s1;
        }
    }
};

// Whether the engine takes the header of a log (its first kWalHeader bytes) and so the frames
// after it: its magic, its page size and its checksum, over its words in the byte order the
// magic names. (One that verifies with a version other than kWalVersion it refuses to open.)
bool walHeaderTaken(const char* h) {
    const quint32 magic = bigEndian32(h);
    if ((magic & 0xFFFFFFFEu) != 0x377f0682u || !isPageSize(bigEndian32(h + 8))) return false;
    WalChecksum sum{(magic & 1) != 0};
    sum.add(h, 24);
    return sum.s1 == bigEndian32(h + 24) && sum.s2 == bigEndian32(h + 28);
}

// What a look at a log found: `fault` empty when the engine takes all that was saved into it;
// else what is wrong, and how many savings the engine takes before it (whole, every one of them
// in the log and in a copy of it).
struct LogFault {
    QString fault;
    int wholeSavings = 0;
    bool isEmpty() const { return fault.isEmpty(); }
    bool operator==(const LogFault&) const = default;
};

// One look at the log `wal` of a file whose pages are `dbPage` bytes (0: unknown); with
// `committed`, the numbers of the pages whose frames the engine takes up to its last saving.
LogFault logFault(const QString& wal, int dbPage, QSet<quint32>* committed = nullptr) {
    QFile f(wal);
    if (!f.open(QIODevice::ReadOnly)) return {};   // the engine says what is wrong
    const qint64 size = f.size();
    const QByteArray h = f.read(kWalHeader);
    if (h.size() < kWalHeader) return {};
    const quint32 magic = bigEndian32(h.constData());
    const quint32 page = bigEndian32(h.constData() + 8);
    const bool pageOk = isPageSize(page);
    const bool whole = walHeaderTaken(h.constData()) && bigEndian32(h.constData() + 4) == kWalVersion;
    if (!whole) {
        const qint64 frame = kFrameHeader + qint64(pageOk ? page : dbPage);
        return {dbPage > 0 && size >= kWalHeader + frame ? QStringLiteral("日志的文件头校验不符") : QString()};
    }
    const qint64 frameSize = kFrameHeader + qint64(page);
    if (dbPage > 0 && int(page) != dbPage)
        return {size > kWalHeader ? QStringLiteral("日志的页大小 %1 与账套文件的 %2 不符").arg(page).arg(dbPage) : QString()};
    const QByteArray salts = h.mid(16, 8);
    const qint64 memoryPage = std::max<long>(::sysconf(_SC_PAGESIZE), 512);
    const bool big = (magic & 1) != 0;
    auto verifies = [&](const QByteArray& frame, quint32 s1, quint32 s2, WalChecksum* out) {
        WalChecksum sum{big, s1, s2};
        sum.add(frame.constData(), 8);
        sum.add(frame.constData() + kFrameHeader, page);
        if (out) *out = sum;
        return sum.s1 == bigEndian32(frame.constData() + 16) && sum.s2 == bigEndian32(frame.constData() + 20);
    };
    // the running checksum the engine computes; after the first frame it does not take, the same
    // computed over every frame's page as it stands, and the frame before as stored
    WalChecksum running{big, bigEndian32(h.constData() + 24), bigEndian32(h.constData() + 28)};
    QByteArray previous;
    qint64 broken = -1;    // the first frame the engine does not take
    int savings = 0;       // the savings it takes
    QList<quint32> saving; // the pages of the saving under way
    for (qint64 i = 0;; ++i) {
        const qint64 at = kWalHeader + i * frameSize;
        if (at >= size) return {};
        const qint64 want = std::min(frameSize, size - at);
        const QByteArray frame = f.read(want);
        if (frame.size() < want) return {};   // changed under us: looked at again
        const bool ours = frame.size() >= 16 && frame.mid(8, 8) == salts;
        if (frame.size() < frameSize) {
            // the file ends inside this frame: torn by a kill right after the frames the engine
            // takes (or after the frames of a saving that never committed), or a frame of an
            // earlier use of the log
            if (broken >= 0 || (frame.size() >= 16 && !ours)) return {};
            if (frame.size() == kFrameHeader || size % memoryPage == 0) return {};
            return {QStringLiteral("在第 %1 帧中间结束").arg(i + 1), savings};
        }
        if (broken >= 0) {
            // a saving that committed after the damage: its commit frame verifies from the frame
            // before it, as stored or as its page stands
            const bool commits = ours && bigEndian32(frame.constData() + 4) != 0;
            if (commits && (verifies(frame, bigEndian32(previous.constData() + 16), bigEndian32(previous.constData() + 20), nullptr) ||
                            verifies(frame, running.s1, running.s2, nullptr)))
                return {QStringLiteral("第 %1 帧校验不符，其后还有保存的内容").arg(broken + 1), savings};
            verifies(frame, running.s1, running.s2, &running);
            previous = frame;
            continue;
        }
        WalChecksum sum{big};
        const bool taken = ours && bigEndian32(frame.constData()) != 0 && verifies(frame, running.s1, running.s2, &sum);
        if (!taken) {
            broken = i;
            verifies(frame, running.s1, running.s2, &sum);
        } else {
            saving << bigEndian32(frame.constData());
            if (bigEndian32(frame.constData() + 4) != 0) {
                ++savings;
                if (committed) committed->unite(QSet<quint32>(saving.begin(), saving.end()));
                saving.clear();
            }
        }
        running = sum;
        previous = frame;
    }
}

struct LogStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    qint64 changedNs = 0;
    bool operator==(const LogStamp&) const = default;
};

LogStamp logStamp(const QString& wal) {
    struct stat st {};
    if (::stat(QFile::encodeName(wal).constData(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_size,
            (qint64(st.st_mtim.tv_sec) + qint64(st.st_ctim.tv_sec)) * 1'000'000'000 + st.st_mtim.tv_nsec + st.st_ctim.tv_nsec};
}

// What is wrong with the log beside the database file `path`, empty when it is whole or there
// is none. Another program writing the log over an earlier use of it can make one moment look
// damaged: damage is what looks the same on two looks a moment apart, the log unchanged.
LogFault logDamage(const QString& path) {
    const QString wal = path + QStringLiteral("-wal");
    if (!QFileInfo(wal).isFile()) return {};
    const int dbPage = headerPageSize(fileHead(path, 100));
    LogFault fault;
    for (int attempt = 0; attempt <= kOpenAttempts; ++attempt) {
        const LogStamp before = logStamp(wal);
        fault = logFault(wal, dbPage);
        if (fault.isEmpty()) return fault;
        QThread::msleep(30);
        if (logStamp(wal) == before && logFault(wal, dbPage) == fault && logStamp(wal) == before) return fault;
    }
    // a log that changes under every look and looks damaged on each is refused too: the refusal
    // loses nothing and the next opening looks again, where reading it could drop what it holds
    return fault;
}

// What is wrong with the length of a database file whose pages are `page` bytes, empty when it
// ends where a page ends. The engine reads the missing bytes of a last page cut short as zeros:
// the quick check passes such a file, its rows read and saves go into it. A checkpoint killed
// while it wrote a page past the end leaves one cut short too, but the log beside the file
// holds that page whole: the engine reads it from there, and the next checkpoint writes it
// again. As for the log, another program's checkpoint can make one moment look so: damage is
// what looks the same on two looks a moment apart.
QString lengthFault(const QString& path, int page) {
    if (page <= 0) return QString();
    const QString wal = path + QStringLiteral("-wal");
    for (int attempt = 0;; ++attempt) {
        const LogStamp file = logStamp(path), log = logStamp(wal);
        if (file.size < 0 || file.size % page == 0) return QString();
        QSet<quint32> inLog;
        if (log.size > kWalHeader) logFault(wal, page, &inLog);
        if (inLog.contains(quint32(file.size / page + 1))) return QString();
        QThread::msleep(30);
        if (attempt >= kOpenAttempts || (logStamp(path) == file && logStamp(wal) == log))
            return QStringLiteral("文件长度 %1 字节不是页大小 %2 字节的整数倍，最后一页不完整").arg(file.size).arg(page);
    }
}

// The refusal of a file whose log is damaged; `keptAs` names the copy kept aside, if one was.
// A backup put back beside the log would take its frames for its own, so the log goes out of
// the way; the savings the engine takes before the damage are in the log (and its copy) alone,
// so nothing tells the user to delete it.
QString logRefusal(const QString& path, const LogFault& found, const QString& keptAs) {
    const QString label = fileLabel(path);
    const int n = found.wholeSavings;
    QString text = QStringLiteral("账套文件“%1”的日志文件“%1-wal”已损坏（%2），").arg(label, found.fault) +
                   (n > 0 ? QStringLiteral("其中前 %1 次保存完整，之后的内容读不出来").arg(n) : QStringLiteral("其中保存的内容读不出来")) +
                   QStringLiteral("，本程序不打开这个账套。");
    const QString holds = n == 1 ? QStringLiteral("这次保存在其中") : QStringLiteral("这 %1 次保存都在其中").arg(n);
    if (!keptAs.isEmpty())
        text += QStringLiteral("日志文件已另存为“%1”").arg(keptAs) + (n > 0 ? QStringLiteral("，%1，请保留这个副本。").arg(holds) : QStringLiteral("。"));
    else if (n > 0)
        text += QStringLiteral("请不要删除日志文件“%1-wal”，%2。").arg(label, holds);
    return text + QStringLiteral("请用备份的账套文件恢复，恢复时把日志文件“%1-wal”移到别的文件夹。").arg(label);
}

QString newTemporary(const QString& folder, int* fd);

// Keeps a copy of a damaged log beside its file, once for each content: whatever opens the file
// next (another program, an older version), the engine starting the log afresh, what the user
// saved stays on disk. The name of the copy, empty when none could be made.
QString keepLogAside(const QString& path) {
    // one at a time in this process: the second of two refusals at once finds the first's copy
    static std::mutex keeping;
    const std::lock_guard<std::mutex> lock(keeping);
    const QString wal = path + QStringLiteral("-wal");
    const QFileInfo info(wal);
    const QDir folder = info.dir();
    QFile in(wal);
    if (!in.open(QIODevice::ReadOnly)) return QString();
    const QByteArray bytes = in.readAll();
    auto holds = [&](const QString& name) {
        QFile kept(folder.filePath(name));
        return kept.size() == bytes.size() && kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes;
    };
    const QString prefix = info.fileName() + QStringLiteral(".damaged-");
    for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        if (holds(name)) return name;
    }
    // written whole under a temporary of this process's own first: a kill leaves no half copy
    // under the final name, and the clean-up of build temporaries removes what it leaves
    int fd = -1;
    const QString temporary = newTemporary(folder.path(), &fd);
    if (temporary.isEmpty()) return QString();
    QFile out;
    const bool written = out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) && out.write(bytes) == bytes.size() &&
                         out.flush() && ::fsync(fd) == 0;
    if (out.isOpen()) out.close();
    else ::close(fd);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; written && n < 100; ++n) {
        const QString name = prefix + stamp + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        if (::link(QFile::encodeName(temporary).constData(), QFile::encodeName(folder.filePath(name)).constData()) == 0) {
            QFile::remove(temporary);
            return name;
        }
        if (errno != EEXIST) break;
        // another process kept the same log in the same second
        if (holds(name)) {
            QFile::remove(temporary);
            return name;
        }
    }
    QFile::remove(temporary);
    return QString();
}

} // namespace

FileKind fileKind(const QString& path) {
    QFileInfo info(path);
    if (!info.exists()) return FileKind::Missing;
    // a folder, a device or a pipe under the name is there, but is no account set (and a pipe
    // must not be opened: reading it would wait for ever)
    if (!info.isFile()) return FileKind::Other;
    QByteArray head;
    if (!EngineFile(path).read(0, 32, &head)) return FileKind::Other;
    if (head.startsWith(QByteArray("SQLite format 3\0", 16))) return FileKind::SQLite;
    const QByteArray sig = head.mid(4, 15);
    if (sig == "Standard Jet DB" || sig == "Standard ACE DB") return FileKind::Jet;
    return FileKind::Other;
}

QString checkDatabaseFile(const QString& path) {
    switch (fileKind(path)) {
    case FileKind::SQLite: {
        const QByteArray head = fileHead(path, 100);
        QString fault = headerFault(head);
        if (fault.isEmpty()) fault = lengthFault(path, headerPageSize(head));
        if (!fault.isEmpty())
            return QStringLiteral("账套文件“%1”已损坏（%2），本程序不能打开它。请用备份的账套文件恢复。").arg(fileLabel(path), fault);
        return QString();
    }
    case FileKind::Missing: return QStringLiteral("账套文件“%1”不存在。").arg(fileLabel(path));
    case FileKind::Jet:
        return QStringLiteral("文件“%1”是 Access（Jet）格式的数据库，本程序不能打开这种格式。请使用本程序新建或转换得到的数据库账套文件。")
            .arg(fileLabel(path));
    case FileKind::Other: break;
    }
    return QStringLiteral("文件“%1”不是本程序的数据库账套文件，无法打开。").arg(fileLabel(path));
}

// ---- Connection ---------------------------------------------------------------------------

struct Connection::Cache {
    // The page check's verdict, asked before the file opens or at the first write
    // (judgePages); whether a write went through.
    bool pagesJudged = false;
    bool writeRefused = false;
    bool wrote = false;
    // The log is left as it was when the connection closes, unless it wrote: the log held frames
    // when the connection opened the file (for a check: the log was there at all).
    bool leaveLog = false;
    // The file made ready for writes (startWriting), and while it is made so.
    bool writing = false;
    bool startingWrites = false;
    std::function<void(Connection&)> prepare;
    // The private copy a read-only check reads instead of the file (see the constructor).
    std::unique_ptr<QTemporaryDir> copy;
    // The connection has the file itself open, counted by MadeBeside.
    bool counted = false;
    QHash<QString, std::vector<ColumnDef>> columns;
    int savepoints = 0;
    // Bound on the statements of a read-only check (0: none).
    QElapsedTimer clock;
    int limitMs = 0;
    bool timedOut = false;
};

namespace {

// A file name for SQLite's URI form: every byte outside the plain set percent-encoded.
QByteArray uriOf(const QString& path, const char* query) {
    QByteArray uri = "file:";
    for (const char ch : QFile::encodeName(QFileInfo(path).absoluteFilePath())) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '.' || c == '_' || c == '~')
            uri += static_cast<char>(c);
        else
            uri += '%' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
    }
    return uri + query;
}

// Whether SQLite reads the file through a log: its read version (header byte 19) is 2,
// whatever the write version says.
bool walHeader(const QString& path) {
    const QByteArray head = fileHead(path, 20);
    return head.size() == 20 && head[19] == 2;
}

// Whether the engine reads the file through a log: a WAL file, or any file with a -wal file
// beside it, which the engine reads whatever the header says (a damaged header may not say
// WAL; a log with nothing in it, read through a stale index, makes it retry for seconds).
bool readsThroughLog(const QString& path) {
    return walHeader(path) || QFileInfo::exists(path + QStringLiteral("-wal"));
}

// Whether a -wal file may hold something the engine reads: a header it takes (magic, page size,
// checksum) and more than the header. A log with nothing in it, as a write killed right after
// starting the log leaves it, is the main file alone: read through an index that this
// connection may not rebuild, the engine would look for the log's content for ever and give
// up with its locking protocol error, so such a file is read as immutable instead.
bool walHoldsFrames(const QString& walPath) {
    QFile f(walPath);
    if (!f.open(QIODevice::ReadOnly)) return true;   // the engine says what is wrong
    if (f.size() <= kWalHeader) return false;
    const QByteArray h = f.read(kWalHeader);
    return h.size() == kWalHeader && walHeaderTaken(h.constData());
}

// Why a file can only be read where it lies, empty when it can be written: its folder (where
// the log goes) or the file itself the user may not write, or their permission bits give
// writing to nobody, as for an archived or shared account set; the superuser keeps to those
// too.
QString readOnlyReason(const QString& path) {
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    auto unwritable = [](const QString& p) {
        const QByteArray native = QFile::encodeName(p);
        struct stat st {};
        return ::access(native.constData(), W_OK) != 0 || (::stat(native.constData(), &st) == 0 && (st.st_mode & 0222) == 0);
    };
    const QString folder = QFileInfo(real).absolutePath();
    if (unwritable(folder))
        return QStringLiteral("账套文件“%1”所在的文件夹“%2”不能写入：这个账套只能查看，不能修改。要修改，请把它复制到可以写入的文件夹。")
            .arg(fileLabel(path), QDir::toNativeSeparators(folder));
    if (unwritable(real)) return QStringLiteral("账套文件“%1”是只读文件：这个账套只能查看，不能修改。").arg(fileLabel(path));
    return QString();
}

// An account set is data: nothing stored in a file runs as code beyond what its schema needs
// (no triggers; functions in the schema only those without side effects), and the schema
// itself is not written through statements.
void harden(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
}

QString timeLimitText(int ms) {
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
}

} // namespace

namespace {

// The engine keeps one log index per file and process, opened as the connection that first
// reads through it asks: read-only for the check of a file that may be refused (nothing may
// change beside it), writable for the others. While an index opened read-only lasts, every
// write of the process is turned away as if the file were read-only; so a connection's first
// read is made under this lock, which a check holds for as long as its connection lives.
std::recursive_mutex& indexLock() {
    static std::recursive_mutex m;
    return m;
}

// What lies beside a database file: its log and the log's index.
struct Beside {
    bool log = false;
    bool index = false;
};
Beside besideOf(const QString& path) {
    return {QFileInfo::exists(path + QStringLiteral("-wal")), QFileInfo::exists(path + QStringLiteral("-shm"))};
}

// The log or index the connections of this process made beside a file (the engine makes them
// as a connection first reads a WAL file), while they have it open, by the file's path. The
// engine's last connection to close the file removes them, unless it could not (a full disk) or
// was told to leave the log as it found it: they then go as the last connection of this process
// closes, when no program has the file open: the index always (the engine builds it anew from
// the log), the log when it holds no saving. Otherwise they are the program's that has the file
// open, whose last connection removes them. An index found beside the file that no program had
// open (a killed program's), which the engine, as the first to open it, builds anew in place
// (or removes as the last to close it), is put back as found once the process's connections
// have only read and no program has the file open: its content then counts for nothing, as the
// next to open the file builds it anew.
class MadeBeside {
public:
    static MadeBeside& instance() {
        static MadeBeside made;
        return made;
    }
    // What lies beside `path` that this process did not make: as it was found. Called under
    // indexLock() before a connection opens the file: while no connection of this process has
    // it open, the index's bytes are kept (reading them through a descriptor of ours drops the
    // locks the process holds on it, which then are none).
    Beside found(const QString& path) {
        Beside now = besideOf(path);
        const std::lock_guard<std::mutex> lock(m_);
        Entry& e = files_[keyOf(path)];
        if (e.open == 0) {
            e.index = now.index ? smallFile(path + QStringLiteral("-shm"), true) : std::nullopt;
            e.logFound = now.log;
        }
        now.log = now.log && !e.made.log;
        now.index = now.index && !e.made.index;
        return now;
    }
    // A connection of `path` after its first read, `before` what lay beside the file before it.
    void opened(const QString& path, Beside before) {
        const Beside now = besideOf(path);
        const std::lock_guard<std::mutex> lock(m_);
        Entry& e = files_[keyOf(path)];
        ++e.open;
        e.made.log = e.made.log || (!before.log && now.log);
        e.made.index = e.made.index || (!before.index && now.index);
    }
    // A connection counted by opened() has closed; `wrote`: it wrote into the file.
    void closed(const QString& path, bool wrote) {
        Entry e;
        {
            const std::lock_guard<std::mutex> lock(m_);
            const auto it = files_.find(keyOf(path));
            if (it == files_.end()) return;
            it->wrote = it->wrote || wrote;
            if (--it->open > 0) return;
            e = *it;
            files_.erase(it);
        }
        // as a rule the engine's last connection removed what it made
        const Beside now = besideOf(path);
        // an index gone with the log it was found beside went with a checkpoint: none is put back
        const bool putBack = !e.wrote && !e.made.index && e.index.has_value() && (now.index || !e.logFound || now.log);
        if (!(e.made.log && now.log) && !(e.made.index && now.index) && !putBack) return;
        // no connection of the process opens the file meanwhile (see found())
        const std::lock_guard<std::recursive_mutex> guard(indexLock());
        EngineFile file(path, true);
        if (!file.lockAlone()) return;
        const QString wal = path + QStringLiteral("-wal");
        const QString index = path + QStringLiteral("-shm");
        if (e.made.index) ::unlink(QFile::encodeName(index).constData());
        if (e.made.log && QFileInfo(wal).size() <= kWalHeader) ::unlink(QFile::encodeName(wal).constData());
        if (putBack && smallFile(index) != e.index) {
            QFile f(index);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(*e.index);
        }
    }

private:
    // An index is 32 KiB for every 4,096 frames of its log; a larger one is not kept.
    static constexpr qint64 kKeptIndex = 4 * 1024 * 1024;
    // One file by one key whatever path names it: a descriptor of ours on its index, opened
    // while the process's connections reach it by another path, would drop their locks.
    static QString keyOf(const QString& path) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    }
    static std::optional<QByteArray> smallFile(const QString& path, bool unlessOpen = false) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() > kKeptIndex) return std::nullopt;
        if (unlessOpen) {
            // every connection that has the index open holds a shared lock on its byte 128
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 128;
            lock.l_len = 1;
            if (::fcntl(f.handle(), F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK) return std::nullopt;
        }
        return f.readAll();
    }
    struct Entry {
        Beside made;
        int open = 0;
        bool wrote = false;
        std::optional<QByteArray> index;   // the index as found, when kept
        bool logFound = false;
    };
    std::mutex m_;
    QHash<QString, Entry> files_;
};

// What the engine's own check of every page and index (its quick check) made of a file.
struct Verdict {
    enum State { Whole, Damaged, Unchecked } state = Unchecked;
    QString reason;         // names the file; empty when whole
    QString damage;         // what was found, for the refusal of a write
};

// The table an index belongs to and the columns it holds ("年、月"), as the file names them.
std::pair<QString, QString> indexOf(Connection& c, const QString& index) {
    try {
        const Variant table = c.scalar(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type='index' AND name=?"), {Variant(index)});
        QStringList columns;
        Recordset rs(c, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {Variant(index)});
        for (; !rs.Eof(); rs.MoveNext()) columns << vb::CStr(rs.Field(0));
        return {table.isString() ? table.string() : QString(), columns.join(QStringLiteral("、"))};
    } catch (const Error&) {
        return {};
    }
}

// One finding of the engine's integrity check in Chinese; `rowFound` is set when it finds a
// row that disagrees with an index (the row's content, or the index, no longer what was saved).
QString describeFinding(Connection& c, const QString& finding, const Connection::RowNamer& nameRow, bool* rowFound) {
    static const QRegularExpression missing(QStringLiteral("^row (\\d+) missing from index (.+)$"));
    static const QRegularExpression count(QStringLiteral("^wrong # of entries in index (.+)$"));
    static const QRegularExpression unique(QStringLiteral("^non-unique entry in index (.+)$"));
    static const QRegularExpression value(QStringLiteral("^(NULL|non-\\w+|NUMERIC|TEXT|INTEGER|REAL|BLOB) value in ([^.]+)\\.(.+)$"));
    static const QRegularExpression page(QStringLiteral("[Pp]age (\\d+)"));
    auto named = [&](const QString& index) {
        const auto [table, columns] = indexOf(c, index);
        return std::pair{table, columns.isEmpty() ? QStringLiteral("索引“%1”").arg(index) : QStringLiteral("%1的索引").arg(columns)};
    };
    if (const auto m = missing.match(finding); m.hasMatch()) {
        *rowFound = true;
        const auto [table, index] = named(m.captured(2));
        QString row = nameRow ? nameRow(c, table, m.captured(1).toLongLong()) : QString();
        if (row.isEmpty()) row = QStringLiteral("数据表“%1”中行号为 %2 的行").arg(table, m.captured(1));
        return QStringLiteral("%1与%2不符").arg(row, index);
    }
    if (const auto m = count.match(finding); m.hasMatch()) {
        *rowFound = true;
        const auto [table, index] = named(m.captured(1));
        return QStringLiteral("%1的条目数与数据表“%2”的行数不符").arg(index, table);
    }
    if (const auto m = unique.match(finding); m.hasMatch()) {
        *rowFound = true;
        return QStringLiteral("%1中有重复的条目").arg(named(m.captured(1)).second);
    }
    if (const auto m = value.match(finding); m.hasMatch())
        return QStringLiteral("数据表“%1”的列“%2”中有%3").arg(m.captured(2), m.captured(3),
                                                          m.captured(1) == QLatin1String("NULL") ? QStringLiteral("不应为空的空值")
                                                                                                  : QStringLiteral("类型不符的值"));
    if (const auto m = page.match(finding); m.hasMatch()) return QStringLiteral("第 %1 页的数据结构有误").arg(m.captured(1));
    return QStringLiteral("数据页结构有误");
}

// `besideWriters`: connections of this process may write the file, whose log index the check
// shares; else the check changes nothing beside the file (a file that may only be read), and
// holds indexLock() while it lasts. `logVerified`: the caller has just verified the log.
// `full`: the engine's integrity check, every index against its table's rows too, and its
// findings named (rows by `full`); else its quick check, which a connection waits for.
Verdict checkFilePages(const QString& path, const std::atomic<bool>* stop, bool besideWriters = true, bool logVerified = false,
                       const Connection::RowNamer* full = nullptr) {
    const QString problem = checkDatabaseFile(path);
    if (!problem.isEmpty()) return {Verdict::Unchecked, problem, {}};
    if (const LogFault fault = logVerified ? LogFault{} : logDamage(path); !fault.isEmpty())
        return {Verdict::Damaged, logRefusal(path, fault, {}), fault.fault};
    try {
        std::unique_lock<std::recursive_mutex> lock(indexLock());
        std::unique_ptr<Connection> probe = Connection::openReadOnly(path, besideWriters);
        if (besideWriters) lock.unlock();
        if (stop)
            sqlite3_progress_handler(probe->handle(), 10000, [](void* s) { return static_cast<const std::atomic<bool>*>(s)->load() ? 1 : 0; },
                                     const_cast<std::atomic<bool>*>(stop));
        const QString pragma = full ? QStringLiteral("integrity_check") : QStringLiteral("quick_check");
        QStringList findings;
        {
            // one statement, one state of the file
            Stmt st(probe->handle(), QStringLiteral("PRAGMA %1(20)").arg(pragma));
            st.require(QString());
            while (st.step() == SQLITE_ROW) findings << columnText(st.get(), 0);
        }
        if (findings == QStringList{QStringLiteral("ok")}) return {Verdict::Whole, {}, {}};
        for (const QString& f : findings) qCWarning(engineLog).noquote() << QStringLiteral("%1 %2: %3").arg(pragma, path, f);
        if (!full) {
            const QString found = QStringLiteral("检查发现%1处数据页或索引有误")
                                      .arg(findings.size() >= 20 ? QStringLiteral(" 20 多 ") : QStringLiteral(" %1 ").arg(findings.size()));
            return {Verdict::Damaged, QStringLiteral("账套文件“%1”已损坏：%2。请用备份的账套文件恢复。").arg(fileLabel(path), found), found};
        }
        // the engine names a damaged tree once, then each of its faults on a line
        QStringList named;
        bool rowFound = false;
        int faults = 0;
        for (const QString& f : findings)
            for (const QString& line : f.split(u'\n', Qt::SkipEmptyParts)) {
                if (line.startsWith(QLatin1String("*** "))) continue;
                const QString text = describeFinding(*probe, line, *full, &rowFound);
                ++faults;
                if (named.size() < 3 && !named.contains(text)) named << text;
            }
        const QString found = QStringLiteral("完整检查发现%1处错误：%2%3")
                                  .arg(findings.size() >= 20 ? QStringLiteral(" 20 多 ") : QStringLiteral(" %1 ").arg(faults),
                                       named.join(QStringLiteral("；")), faults > named.size() ? QStringLiteral(" 等") : QString());
        const QString advice = rowFound ? QStringLiteral("数据行与它的索引不符，说明这些行的内容（或索引）已不是保存时的样子。") : QString();
        return {Verdict::Damaged,
                QStringLiteral("账套文件“%1”已损坏：%2。%3请用备份的账套文件恢复，恢复之前不要再修改这个账套。").arg(fileLabel(path), found, advice),
                found};
    } catch (const Error& e) {
        const int primary = e.engineCode() & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
            return {Verdict::Damaged, e.message(), QStringLiteral("有读不出的数据页")};
        return {Verdict::Unchecked, e.message(), {}};
    }
}

// A file as this process last saw it: which file, and its size and time of change.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp&) const = default;
    std::pair<dev_t, ino_t> key() const { return {dev, ino}; }
};

bool stampOf(const QString& path, FileStamp* out) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    *out = {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    return true;
}

// What the page check found of each file this process writes to, for the file as it was when
// checked: no write goes into a file found damaged, since the engine would spread the damage
// over what is still whole. A file changed since (a backup put in its place) is checked again;
// our own writes leave a whole file whole. The check runs on a thread of its own from the
// file's first opening for writing, so that opening waits for nothing (the check of a
// million-line book takes about a second, three times the opening); the first write waits for
// the verdict. The log beside the file is not verified again here: every connection verifies it
// as it opens, before it asks for the verdict.
class PageVerdicts {
public:
    static PageVerdicts& instance() {
        static PageVerdicts verdicts;
        return verdicts;
    }
    PageVerdicts() {
        // A check still under way as the program ends fails through what these hold: made
        // first, they are destroyed after the verdicts have waited for it.
        openFilesMutex();
        openFiles();
        indexLock();
        missingObjectPattern();
        engineLog();
        MadeBeside::instance();
    }
    ~PageVerdicts() {
        // a check still under way at the program's end is given up, not waited for
        stop_ = true;
        const std::lock_guard<std::mutex> lock(m_);
        for (auto& [key, e] : entries_)
            if (e.result.valid() && e.result.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) e.result.wait();
    }

    // `besideWriters` as for checkFilePages().
    void start(const QString& path, bool besideWriters) {
        // with one processor the check waits for the first write, on the writer's thread
        if (std::thread::hardware_concurrency() < 2) return;
        FileStamp now;
        if (!stampOf(path, &now)) return;
        const std::lock_guard<std::mutex> lock(m_);
        Entry& e = entries_[now.key()];
        if (e.result.valid() && e.stamp == now) return;
        e.stamp = now;
        e.result = std::async(std::launch::async, [this, path, besideWriters] { return checkFilePages(path, &stop_, besideWriters, true); }).share();
    }

    // The verdict on the file as it is now: waits for a check under way, checks a file not yet
    // checked or changed since. A check that could not be made is made again next time.
    Verdict verdict(const QString& path, bool besideWriters) {
        FileStamp now;
        if (!stampOf(path, &now)) return {};
        std::shared_future<Verdict> result;
        {
            const std::lock_guard<std::mutex> lock(m_);
            Entry& e = entries_[now.key()];
            if (!e.result.valid() || !(e.stamp == now)) {
                e.stamp = now;
                e.result = std::async(std::launch::deferred, [this, path, besideWriters] { return checkFilePages(path, &stop_, besideWriters, true); }).share();
            }
            result = e.result;
        }
        const Verdict found = result.get();
        if (found.state == Verdict::Unchecked) {
            const std::lock_guard<std::mutex> lock(m_);
            const auto it = entries_.find(now.key());
            if (it != entries_.end() && it->second.stamp == now) entries_.erase(it);
        }
        return found;
    }

    // The file as a connection of ours that wrote into it left it: still whole.
    void wrote(const QString& path) {
        FileStamp now;
        if (!stampOf(path, &now)) return;
        const std::lock_guard<std::mutex> lock(m_);
        const auto it = entries_.find(now.key());
        if (it == entries_.end() || !it->second.result.valid()) return;
        const auto& result = it->second.result;
        if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready && result.get().state == Verdict::Whole)
            it->second.stamp = now;
    }

private:
    struct Entry {
        FileStamp stamp;
        std::shared_future<Verdict> result;
    };
    std::mutex m_;
    std::map<std::pair<dev_t, ino_t>, Entry> entries_;
    std::atomic<bool> stop_{false};
};

} // namespace

Connection::Connection(const QString& path, const Requirements& required, db::PageCheck pages)
    : path_(path), cache_(std::make_unique<Cache>()) {
    if (const QString problem = checkDatabaseFile(path); !problem.isEmpty()) throw Error(problem);
    // A file that may not be written where it lies is still read: without the log or index the
    // engine would create beside it, and a write says why it cannot be done.
    const QString readOnly = readOnlyReason(path);
    // a damaged log is kept aside before anything could open the file for writing; the log is
    // read through once here, not again by the checks below
    if (const LogFault fault = logDamage(path); !fault.isEmpty())
        throw Error(logRefusal(path, fault, readOnly.isEmpty() ? keepLogAside(path) : QString()));
    const QString problem = checkReading(path, required);
    if (!problem.isEmpty()) throw Error(problem);
    const bool writable = readOnly.isEmpty();
    PageVerdicts::instance().start(path, writable);
    if (pages == db::PageCheck::First) {
        const Verdict found = PageVerdicts::instance().verdict(path, writable);
        if (found.state == Verdict::Damaged) throw Error(found.reason);
        cache_->pagesJudged = found.state == Verdict::Whole;
    }
    if (!writable) {
        readOnly_ = true;
        openForReading(0);
        registerOpenFile(db_, {fileLabel(path), readOnly, QString()});
        return;
    }
    // a connection is used by one thread at a time: no lock around every call of a scan
    {
        const std::lock_guard<std::recursive_mutex> lock(indexLock());
        // A log with saves in it, or one without its index (which no program has open), is left
        // as it was found by a connection that only reads; one that holds nothing beside its
        // index is a program's that has the file open, removed by the last to close it.
        const Beside before = MadeBeside::instance().found(path);
        const QString log = path + QStringLiteral("-wal");
        cache_->leaveLog = before.log && (!before.index || walHoldsFrames(log));
        open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, QStringLiteral("无法打开账套文件“%1”：%2"));
        // the first read opens the log index, writable
        try {
            const struct Opened {
                const QString& path;
                Beside before;
                ~Opened() { MadeBeside::instance().opened(path, before); }
            } opened{path, before};
            scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (...) {
            if (cache_->leaveLog) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            forgetOpenFile(db_);
            sqlite3_close(db_);
            db_ = nullptr;
            MadeBeside::instance().closed(path, false);
            throw;
        }
        cache_->counted = true;
    }
    // every write of every caller passes the verdict of the page check
    sqlite3_set_authorizer(db_, &Connection::onAuthorize, this);
    cache_->prepare = required.prepare;
}

QString Connection::check(const QString& path, const Requirements& required) {
    const QString problem = checkDatabaseFile(path);
    if (!problem.isEmpty()) return problem;
    if (const LogFault fault = logDamage(path); !fault.isEmpty()) return logRefusal(path, fault, {});
    return checkReading(path, required);
}

QString Connection::checkReading(const QString& path, const Requirements& required) {
    // Another program opening or closing a WAL file makes its -wal and -shm files come and go
    // under the probe, which then cannot open or read them: it looks again a few times. A
    // failure it looks past is none; only the last one is logged.
    for (int attempt = 0;; ++attempt) {
        try {
            const QuietFailures quiet;
            const std::lock_guard<std::recursive_mutex> lock(indexLock());
            Connection probe(path, ReadOnlyTag{}, required.timeLimitMs);
            probe.checkRequirements(required);
            return QString();
        } catch (const Error& e) {
            if (e.engineCode() != SQLITE_CANTOPEN || attempt >= kOpenAttempts || !readsThroughLog(path)) {
                if (!e.engineText().isEmpty()) qCWarning(engineLog).noquote() << e.engineText();
                return e.message();
            }
        }
        QThread::msleep(20);
    }
}

QString Connection::checkPages(const QString& path) { return checkFilePages(path, nullptr).reason; }

QString Connection::checkIntegrity(const QString& path, const RowNamer& nameRow) {
    return checkFilePages(path, nullptr, true, false, &nameRow).reason;
}

int Connection::onAuthorize(void* self, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        break;
    default:
        return SQLITE_OK;
    }
    Connection& c = *static_cast<Connection*>(self);
    c.judgePages();
    if (c.cache_->writeRefused) return SQLITE_DENY;
    c.cache_->wrote = true;
    return SQLITE_OK;
}

void Connection::judgePages() {
    Cache& cache = *cache_;
    if (cache.pagesJudged) return;
    const Verdict found = PageVerdicts::instance().verdict(path_, !readOnly_);
    cache.pagesJudged = true;
    if (found.state != Verdict::Damaged) return;
    cache.writeRefused = true;
    refuseWrites(db_, QStringLiteral("账套文件“%1”已损坏（%2），为免损坏扩大，本程序不再向它写入，这次的改动没有保存。请用备份的账套文件恢复。")
                          .arg(fileLabel(path_), found.damage));
}

void Connection::startWriting() {
    Cache& cache = *cache_;
    if (readOnly_ || building_ || cache.writing || cache.startingWrites) return;
    cache.startingWrites = true;
    const struct Done {
        Cache& cache;
        ~Done() { cache.startingWrites = false; }
    } done{cache};
    judgePages();
    if (cache.writeRefused) throw Error(openFileOf(db_).writeRefusal, SQLITE_AUTH);
    // The journal mode is a property of the file; only switch when it is not WAL yet, so that
    // a reader never needs a write lock.
    const Variant mode = scalar(QStringLiteral("PRAGMA journal_mode"));
    if (!mode.isString() || mode.string().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (cache.prepare && sqlite3_db_readonly(db_, "main") == 0) cache.prepare(*this);
    cache.writing = true;
}

Connection::Connection(const QString& path, ReadOnlyTag, int timeLimitMs, bool besideWriters)
    : path_(path), readOnly_(true), cache_(std::make_unique<Cache>()) {
    openForReading(timeLimitMs, besideWriters);
}

void Connection::openForReading(int timeLimitMs, bool besideWriters) {
    const QString& path = path_;
    // A file that reads through a log is read as the engine reads it for every program: through
    // the log and its index, under the engine's locks, so that the whole check sees one state of
    // the file. Read past the engine (the main file alone, or a copy of the file and its log made
    // while another program writes them), it meets pages another program's save, or its copying
    // of the log into the file, is writing, and takes them for damage.
    // Nothing may appear or change beside a file that may be refused, though:
    // - a log with saved frames and its -shm index is read through the index, which the engine
    //   does not change for a connection that only reads (`besideWriters`: the page check of a
    //   file this process writes shares the writers' index and may update it as any reader does,
    //   see indexLock());
    // - a log with saved frames without its index is one no program has open (or one a program
    //   opening or closing the file is caught between): the file and its log are read from a
    //   private copy, made while neither changes and no index appears, with an index of its own;
    // - no log, or one that holds nothing (as a save killed right after it started the log
    //   leaves it, or a log the engine starts afresh), in a file that others may write (its
    //   folder and itself may be written): the engine reads it for a connection that may write,
    //   which makes the log and index where missing; the connection writes nothing (query_only)
    //   and leaves a log that was there when it opened, and what it made goes as the engine's
    //   last connection, or this process's (MadeBeside), closes the file. Read through an index
    //   that it may not rebuild, the engine would look for an empty log's content for ever;
    // - a file that may only be read changes under no program of this user: without a log, or
    //   with one that holds nothing, it is read as immutable.
    // Another program opening or closing the file makes its -wal and -shm files come and go
    // between the look and the open: the choice is made again a few times before giving up.
    int rc = SQLITE_OK;
    cache_->limitMs = timeLimitMs;
    cache_->clock.start();
    bool privateCopy = false;
    const bool othersMayWrite = readOnlyReason(path).isEmpty();
    const char* const shared = besideWriters ? "?mode=ro" : "?mode=ro&readonly_shm=1";
    const QString log = path + QStringLiteral("-wal");
    const QString index = path + QStringLiteral("-shm");
    const std::lock_guard<std::recursive_mutex> lock(indexLock());
    for (int attempt = 0;; ++attempt) {
        // what lies beside the file that this process did not make, as it was found
        const Beside before = MadeBeside::instance().found(path);
        QString file = path;
        const char* query = shared;
        int flags = SQLITE_OPEN_READONLY;
        const bool wal = readsThroughLog(path);
        const bool logThere = QFileInfo::exists(log);
        const bool frames = logThere && walHoldsFrames(log);
        const bool indexThere = QFileInfo::exists(index);
        cache_->leaveLog = false;
        if (wal && !frames && othersMayWrite) {
            query = "";
            flags = SQLITE_OPEN_READWRITE;
            cache_->leaveLog = before.log;
        } else if (wal && !frames && !othersMayWrite) {
            query = "?immutable=1";
        } else if (wal && (privateCopy || !indexThere)) {
            const auto looked = [&] { return std::array{logStamp(path), logStamp(log), logStamp(index)}; };
            const auto before = looked();
            cache_->copy = std::make_unique<QTemporaryDir>();
            file = cache_->copy->filePath(QStringLiteral("check.db"));
            if (!cache_->copy->isValid() || !copyDatabaseFile(path, file) || (frames && !QFile::copy(log, file + QStringLiteral("-wal"))) ||
                looked() != before) {
                cache_->copy.reset();
                if (attempt < kOpenAttempts) {
                    QThread::msleep(20);
                    continue;
                }
                throw Error(QStringLiteral("无法读取账套文件“%1”：复制到临时文件夹失败。").arg(fileLabel(path)));
            }
            query = frames ? "?mode=ro" : "?immutable=1";
        }
        const QByteArray uri = uriOf(file, query);
        rc = sqlite3_open_v2(uri.constData(), &db_, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        // A program that opens the file as its only reader sets up the log's index; meanwhile
        // the index reads as not set up, which this connection may not do itself (the engine
        // says read-only): the first read shows it, and the file is looked at again. An index
        // that the engine cannot make agree with the log (its locking protocol error) is left
        // aside: the file and its log are read from a private copy, with an index of its own.
        if (rc == SQLITE_OK) {
            harden(db_);
            if (flags & SQLITE_OPEN_READWRITE) sqlite3_exec(db_, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
            if (timeLimitMs > 0) {
                sqlite3_busy_timeout(db_, std::min(timeLimitMs, kBusyTimeoutMs));
                sqlite3_progress_handler(db_, 1000, &Connection::onProgress, this);
            } else {
                sqlite3_busy_timeout(db_, kBusyTimeoutMs);
            }
            const int first = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            if (!cache_->copy) MadeBeside::instance().opened(path, before);
            cache_->counted = !cache_->copy;
            const bool retry = wal && attempt < kOpenAttempts &&
                               ((first & 0xff) == SQLITE_READONLY || ((first & 0xff) == SQLITE_PROTOCOL && !privateCopy));
            if (!retry) break;
            if ((first & 0xff) == SQLITE_PROTOCOL) privateCopy = true;
            rc = first;
        }
        const QString text = engineText(db_, rc, QStringLiteral("open read-only %1").arg(path));
        if (db_ && cache_->leaveLog) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
        if (cache_->counted) MadeBeside::instance().closed(path, false);
        cache_->counted = false;
        cache_->copy.reset();
        if (!wal || attempt >= kOpenAttempts) {
            if (quietFailures == 0) qCWarning(engineLog).noquote() << text;
            throw Error(QStringLiteral("无法打开账套文件“%1”：%2").arg(fileLabel(path), reasonText(rc)), rc & 0xff, text);
        }
        // longer each time: a busy machine may keep the other program a while
        QThread::msleep(std::min(20 * (attempt + 1), 100));
    }
    registerOpenFile(db_, {fileLabel(path), QString(), QString()});
    registerJetFunctions(db_);
}

std::unique_ptr<Connection> Connection::openReadOnly(const QString& path, bool besideWriters) {
    const QString problem = checkDatabaseFile(path);
    if (!problem.isEmpty()) throw Error(problem);
    return std::unique_ptr<Connection>(new Connection(path, ReadOnlyTag{}, 0, besideWriters));
}

int Connection::onProgress(void* self) {
    Cache& c = *static_cast<Connection*>(self)->cache_;
    if (c.limitMs > 0 && c.clock.hasExpired(c.limitMs)) {
        c.timedOut = true;
        return 1;
    }
    return 0;
}

void Connection::checkRequirements(const Requirements& required) {
    const QString label = fileLabel(path_);
    try {
        // Reading the schema parses every definition in it.
        {
            Stmt st(db_, QStringLiteral("SELECT count(*) FROM sqlite_master"));
            st.require(QStringLiteral("读取账套文件“%1”").arg(label));
            st.step(QStringLiteral("读取账套文件“%1”").arg(label));
        }
        for (const TableDef& t : required.tables) {
            const Variant type = scalar(QStringLiteral("SELECT type FROM sqlite_master WHERE name=? COLLATE NOCASE "
                                                       "AND type IN ('table','view') ORDER BY type LIMIT 1"),
                                        {Variant(t.name)});
            if (type.isNull())
                throw Error(QStringLiteral("文件“%1”中缺少数据表“%2”，它不是本程序的账套文件。").arg(label, t.name));
            const Variant sql =
                scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name=? COLLATE NOCASE AND type=?"), {Variant(t.name), type});
            const bool isVirtual = sql.isString() && sql.string().simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive);
            if (type.string() != QLatin1String("table") || isVirtual)
                throw Error(QStringLiteral("文件“%1”中的“%2”不是普通的数据表（而是视图或虚拟表），它不是本程序的账套文件。")
                                .arg(label, t.name));
            const auto& have = tableColumns(t.name);
            for (const ColumnDef& want : t.columns) {
                const ColumnDef* found = nullptr;
                for (const ColumnDef& c : have)
                    if (c.name.compare(want.name, Qt::CaseInsensitive) == 0) found = &c;
                if (!found)
                    throw Error(QStringLiteral("文件“%1”的数据表“%2”中缺少列“%3”，它不是本程序的账套文件。").arg(label, t.name, want.name));
                if (found->type != want.type)
                    throw Error(QStringLiteral("文件“%1”的数据表“%2”中列“%3”的类型是%4，应为%5，它不是本程序的账套文件。")
                                    .arg(label, t.name, want.name, typeName(found->type), typeName(want.type)));
            }
        }
        checkSchemaObjects(required);
        if (required.check) required.check(*this);
    } catch (const Error& e) {
        if (cache_->timedOut)
            throw Error(QStringLiteral("检查文件“%1”超过 %2 秒仍未完成，已停止；它可能已损坏或不是本程序的账套文件。")
                            .arg(label, timeLimitText(cache_->limitMs)));
        throw;
    }
    cache_->columns.clear();
}

void Connection::checkSchemaObjects(const Requirements& required) {
    auto isTable = [&](const QString& name) {
        for (const TableDef& t : required.tables)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    auto isIndex = [&](const QString& name) {
        for (const QString& n : required.indexes)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    QStringList found;
    int count = 0;
    Stmt st(db_, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY rowid"));
    st.require(QString());
    while (st.step() == SQLITE_ROW) {
        const QString type = columnText(st.get(), 0);
        const QString name = columnText(st.get(), 1);
        const bool noSql = sqlite3_column_type(st.get(), 2) == SQLITE_NULL;
        const QString sql = columnText(st.get(), 2).simplified();
        // the engine's own tables, and the indexes it makes for a table's constraints
        const bool engines = name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) &&
                             (type == QLatin1String("table") || (type == QLatin1String("index") && noSql));
        QString kind;
        if (type == QLatin1String("trigger")) kind = QStringLiteral("触发器");
        else if (type == QLatin1String("view")) kind = QStringLiteral("视图");
        else if (type == QLatin1String("table") && sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            kind = QStringLiteral("虚拟表");
        else if (engines || !required.onlyDefined) continue;
        else if (type == QLatin1String("table") && !isTable(name)) kind = QStringLiteral("数据表");
        else if (type == QLatin1String("index") && !isIndex(name)) kind = QStringLiteral("索引");
        else if (type != QLatin1String("table") && type != QLatin1String("index")) kind = type;
        if (kind.isEmpty()) continue;
        if (++count <= 5) found << QStringLiteral("%1“%2”").arg(kind, name.left(40));
    }
    if (count == 0) return;
    QString names = found.join(QStringLiteral("、"));
    if (count > found.size()) names += QStringLiteral(" 等 %1 个").arg(count);
    throw Error(QStringLiteral("文件“%1”中有账套不应有的数据库对象：%2。账套文件只存放数据，为防止文件中的代码改动账套，"
                               "本程序不打开这个文件。")
                    .arg(fileLabel(path_), names));
}

Connection::Connection(const QString& path, CreateTag) : path_(path), building_(true), cache_(std::make_unique<Cache>()) {
    // only the builder's thread ever uses the connection: no lock around every call
    open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, QStringLiteral("无法新建账套文件“%1”：%2"));
}

void Connection::open(int flags, const QString& failure) {
    const int rc = sqlite3_open_v2(QFile::encodeName(path_).constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        logEngineText(db_, rc, QStringLiteral("open %1").arg(path_));
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(failure.arg(fileLabel(path_), reasonText(rc)));
    }
    harden(db_);
    registerOpenFile(db_, {fileLabel(path_), QString(), QString()});
    try {
        configure();
    } catch (...) {
        forgetOpenFile(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

namespace {

// Temporaries of build() and of the copies of damaged logs (keepLogAside()): hidden, never
// ending in .mdb, carrying the maker's process id.
const QRegularExpression& temporaryPattern() {
    static const QRegularExpression re(QStringLiteral("^\\.zt-new-(\\d+)-[0-9a-f]{16}\\.tmp(-wal|-shm|-journal)?$"));
    return re;
}

void removeFileAndCompanions(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink(QFile::encodeName(path + QLatin1String(suffix)).constData());
}

// Refuses a name that exists in any form, a symbolic link above all (dangling or not: the
// engine would follow it out of the folder), and a name the file system would not store as
// typed.
void checkNewName(const QString& path) {
    const QString label = fileLabel(path);
    const QByteArray native = QFile::encodeName(path);
    if (path.contains(QChar::ReplacementCharacter) || QFile::decodeName(native) != path || native.contains('\0'))
        throw Error(QStringLiteral("文件名“%1”中有无法识别的字符（不是有效的 UTF-8 文字），不能用这个名称新建账套。").arg(label));
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            throw Error(QStringLiteral("“%1”是一个符号链接，不能通过它新建账套：新建的账套文件只写在选定的文件夹中。").arg(label));
        throw Error(QStringLiteral("文件“%1”已经存在，不能用这个名称新建账套。").arg(label));
    }
}

// Makes an empty file under a fresh temporary name in the folder (temporaryPattern()), never
// through a link; with `fd`, left open for writing there. Empty when it cannot.
QString newTemporary(const QString& folder, int* fd) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral(".zt-new-%1-%2.tmp")
                                 .arg(::getpid())
                                 .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const QString path = QDir(folder).filePath(name);
        const int made = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (made >= 0) {
            if (fd) *fd = made;
            else ::close(made);
            return path;
        }
        if (errno != EEXIST) break;
    }
    qCWarning(engineLog).noquote() << QStringLiteral("temporary in %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

QString makeTemporary(const QString& folder, const QString& label) {
    const QString path = newTemporary(folder, nullptr);
    if (path.isEmpty()) throw Error(QStringLiteral("无法在所选文件夹中新建账套文件“%1”：文件夹不存在或不能写入。").arg(label));
    return path;
}

// The file was filled without syncs: everything reaches the disk before it is named. A
// folder is synced so that the name stays.
bool syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

[[noreturn]] void existsFailure(const QString& label) {
    throw Error(QStringLiteral("文件“%1”已经存在，不能用这个名称新建账套。").arg(label));
}

// Gives the finished temporary its name without ever replacing a file: a hard link fails on an
// existing name (a link too), and so does a rename with RENAME_NOREPLACE where hard links are
// not supported; where neither is, the name is checked and the file renamed under a lock that
// every builder in the folder takes.
void publish(const QString& temporary, const QString& path) {
    const QString label = fileLabel(path);
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(path);
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return;
    }
    if (errno == EEXIST) existsFailure(label);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return;
    if (errno == EEXIST) existsFailure(label);
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        const QByteArray lockPath = QFile::encodeName(QFileInfo(path).dir().filePath(QStringLiteral(".zt-new.lock")));
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) {
            struct stat st {};
            const bool taken = ::lstat(to.constData(), &st) == 0 || errno != ENOENT;
            const bool moved = !taken && ::rename(from.constData(), to.constData()) == 0;
            ::close(fd);
            if (taken) existsFailure(label);
            if (moved) return;
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    qCWarning(engineLog).noquote() << QStringLiteral("publish %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    throw Error(QStringLiteral("无法把新建的账套文件保存为“%1”。").arg(label));
}

} // namespace

bool Connection::isBuildTemporary(const QString& fileName) { return temporaryPattern().match(fileName).hasMatch(); }

QString Connection::viewOnlyReason(const QString& path) { return readOnlyReason(path); }

// Temporaries whose process is gone were left by a crash.
void removeStaleBuildTemporaries(const QString& folder) {
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const auto m = temporaryPattern().match(name);
        if (!m.hasMatch()) continue;
        bool ok = false;
        const qint64 pid = m.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlink(QFile::encodeName(dir.filePath(name)).constData());
    }
}

void Connection::build(const QString& path, const std::function<void(Connection&)>& fill) {
    const QString label = fileLabel(path);
    checkNewName(path);
    const QString folder = QFileInfo(path).absolutePath();
    removeStaleBuildTemporaries(folder);
    const QString temporary = makeTemporary(folder, label);
    try {
        {
            Connection c(temporary, CreateTag{});
            if (fill) fill(c);
            c.finishBuild();
        }
        // Closing the last connection moves the WAL into the file; what stays in a -wal file
        // would not travel with the new name.
        if (QFileInfo(temporary + QStringLiteral("-wal")).size() > 0 || !syncFile(temporary))
            throw Error(QStringLiteral("新建账套文件“%1”时未能写完数据，请检查磁盘空间后再试。").arg(label));
        publish(temporary, path);
        syncFile(folder);
    } catch (...) {
        removeFileAndCompanions(temporary);
        throw;
    }
    removeFileAndCompanions(temporary);
}

std::unique_ptr<Connection> Connection::create(const QString& path) {
    build(path, {});
    return std::make_unique<Connection>(path);
}

Connection::~Connection() {
    if (!db_) return;
    // A connection that only read leaves a log that held saved frames as it found it: closing
    // the file's last connection would copy the log into the file and delete it.
    if (cache_->leaveLog && !cache_->writing && !cache_->wrote) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    forgetOpenFile(db_);
    sqlite3_close_v2(db_);
    if (cache_->counted) MadeBeside::instance().closed(path_, cache_->wrote);
    if (cache_->wrote) PageVerdicts::instance().wrote(path_);
}

void Connection::configure() {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (building_) {
        // A file being built has no name yet and a crash leaves only a temporary that is
        // removed: no journal on disk, no syncs, and room for the whole file in the cache.
        // The journal stays in memory so that a rollback still works. finishBuild() makes it
        // a WAL file before it is synced and named.
        scalar(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        execute(QStringLiteral("PRAGMA synchronous=OFF"));
        execute(QStringLiteral("PRAGMA cache_size=-65536"));
    }
    // a setting of the connection, not of the file (the journal mode waits for the first write)
    const int rc = sqlite3_exec(db_, "PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc);
    registerJetFunctions(db_);
}

void Connection::finishBuild() {
    if (inTransaction()) throw Error(QStringLiteral("新建账套文件“%1”时有未完成的事务。").arg(fileLabel(path_)));
    scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
}

int Connection::execute(const QString& sql, const Params& params) {
    Stmt st(db_, sql);
    st.require(QString());
    if (!sqlite3_stmt_readonly(st.get()) && !inTransaction()) startWriting();
    st.bind(params);
    while (st.step() == SQLITE_ROW) {
    }
    return sqlite3_changes(db_);
}

Variant Connection::scalar(const QString& sql, const Params& params) {
    Stmt st(db_, sql);
    st.require(QString());
    if (!sqlite3_stmt_readonly(st.get()) && !inTransaction()) startWriting();
    st.bind(params);
    if (st.step() != SQLITE_ROW || sqlite3_column_count(st.get()) == 0) return Variant::null();
    Variant v = readValue(st.get(), 0, nullptr);
    while (st.step() == SQLITE_ROW) {
    }
    return v;
}

bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool Connection::tableExists(const QString& table) {
    const Variant v = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"),
                             {Variant(table)});
    return v.isNumber() && v.number() > 0;
}

QStringList Connection::tableNames() {
    QStringList names;
    Stmt st(db_, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    st.require(QString());
    while (st.step() == SQLITE_ROW) names << columnText(st.get(), 0);
    return names;
}

const std::vector<ColumnDef>& Connection::tableColumns(const QString& table) {
    auto it = cache_->columns.find(table);
    if (it != cache_->columns.end()) return it.value();
    std::vector<ColumnDef> cols;
    Stmt st(db_, QStringLiteral("PRAGMA table_info(") + quoteIdentifier(table) + QLatin1Char(')'));
    st.require(QString());
    while (st.step() == SQLITE_ROW)
        cols.push_back(columnFromDeclared(columnText(st.get(), 1), columnText(st.get(), 2),
                                          sqlite3_column_int(st.get(), 3) != 0));
    if (cols.empty()) throw Error(QStringLiteral("账套文件中缺少数据表“%1”。").arg(table));
    return cache_->columns.insert(table, std::move(cols)).value();
}

void Connection::createTables(const std::vector<TableDef>& tables) {
    Transaction tx(*this);
    for (const TableDef& t : tables) {
        QStringList cols;
        for (const ColumnDef& c : t.columns) {
            QString def = quoteIdentifier(c.name) + QLatin1Char(' ') + declaredType(c);
            if (c.required) def += QLatin1String(" NOT NULL");
            cols << def;
        }
        execute(QStringLiteral("CREATE TABLE ") + quoteIdentifier(t.name) + QStringLiteral(" (") +
                cols.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    tx.commit();
    cache_->columns.clear();
}

// ---- Transaction --------------------------------------------------------------------------

Transaction::Transaction(Connection& connection) : connection_(connection) {
    if (connection_.inTransaction()) {
        ++connection_.cache_->savepoints;
        connection_.execute(QStringLiteral("SAVEPOINT zt_%1").arg(connection_.cache_->savepoints));
        nested_ = connection_.cache_->savepoints;
    } else {
        connection_.startWriting();
        connection_.execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
    open_ = true;
}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        if (nested_) {
            connection_.execute(QStringLiteral("ROLLBACK TO zt_%1").arg(nested_));
            connection_.execute(QStringLiteral("RELEASE zt_%1").arg(nested_));
            --connection_.cache_->savepoints;
        } else if (connection_.inTransaction()) {
            connection_.execute(QStringLiteral("ROLLBACK"));
        }
    } catch (...) {
        // A failed rollback leaves the engine to roll back when the connection closes.
    }
}

void Transaction::commit() {
    if (!open_) return;
    if (nested_) {
        connection_.execute(QStringLiteral("RELEASE zt_%1").arg(nested_));
        --connection_.cache_->savepoints;
    } else {
        connection_.execute(QStringLiteral("COMMIT"));
    }
    open_ = false;
}

// ---- Recordset ----------------------------------------------------------------------------

namespace {

// A plain SELECT over one table can be written back through its rowid; anything that groups,
// joins or merges rows cannot.
bool looksSingleTable(const QString& sql) {
    const QString u = sql.toUpper();
    static const QRegularExpression blocked(QStringLiteral("\\b(DISTINCT|GROUP\\s+BY|JOIN|UNION|INTERSECT|EXCEPT)\\b"));
    return !blocked.match(u).hasMatch();
}

QString withRowid(const QString& sql) {
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s"), QRegularExpression::CaseInsensitiveOption);
    const auto m = select.match(sql);
    if (!m.hasMatch()) return QString();
    return QStringLiteral("SELECT _rowid_, ") + sql.mid(m.capturedEnd());
}

} // namespace

Recordset::Recordset(Connection& connection, const QString& sql, const Params& params) {
    load(connection, sql, params, false);
}

Recordset Recordset::table(Connection& connection, const QString& tableName) {
    connection.tableColumns(tableName);   // a clear message when the table is missing
    Recordset rs;
    rs.load(connection,
            QStringLiteral("SELECT _rowid_, * FROM ") + quoteIdentifier(tableName) + QStringLiteral(" ORDER BY _rowid_"),
            {}, true);
    return rs;
}

void Recordset::load(Connection& connection, const QString& sql, const Params& params, bool withRowidColumn) {
    conn_ = &connection;
    sqlite3* db = connection.handle();
    QString effective = sql;
    bool hasRowid = withRowidColumn;
    if (!hasRowid && looksSingleTable(sql)) {
        // Find out whether every field comes straight from one table.
        Stmt probe(db, sql);
        probe.require(QString());
        const int n = sqlite3_column_count(probe.get());
        QString base;
        bool single = n > 0;
        for (int i = 0; i < n && single; ++i) {
            const char* t = sqlite3_column_table_name(probe.get(), i);
            const char* o = sqlite3_column_origin_name(probe.get(), i);
            if (!t || !o) {
                single = false;
                break;
            }
            const QString tn = QString::fromUtf8(t);
            if (base.isEmpty()) base = tn;
            else if (base != tn) single = false;
        }
        if (single) {
            const QString candidate = withRowid(sql);
            if (!candidate.isEmpty()) {
                Stmt check(db, candidate);
                if (check.ok()) {
                    effective = candidate;
                    hasRowid = true;
                }
            }
        }
    }

    Stmt st(db, effective);
    st.require(QString());
    st.bind(params);
    const int n = sqlite3_column_count(st.get());
    const int first = hasRowid ? 1 : 0;

    std::vector<const ColumnDef*> defs;
    QString base;
    for (int i = first; i < n; ++i) {
        names_ << QString::fromUtf8(sqlite3_column_name(st.get(), i));
        const char* t = sqlite3_column_table_name(st.get(), i);
        if (t && base.isEmpty()) base = QString::fromUtf8(t);
    }
    if (hasRowid && !base.isEmpty()) {
        table_ = base;
        const auto& cols = connection.tableColumns(base);
        for (int i = first; i < n; ++i) {
            const QString origin = QString::fromUtf8(sqlite3_column_origin_name(st.get(), i));
            int idx = -1;
            for (size_t k = 0; k < cols.size(); ++k)
                if (cols[k].name.compare(origin, Qt::CaseInsensitive) == 0) idx = static_cast<int>(k);
            columnOf_.push_back(idx);
            defs.push_back(idx >= 0 ? &cols[static_cast<size_t>(idx)] : nullptr);
        }
    } else {
        // Read-only: still convert table columns by their declared types.
        for (int i = first; i < n; ++i) {
            const char* t = sqlite3_column_table_name(st.get(), i);
            const char* o = sqlite3_column_origin_name(st.get(), i);
            const ColumnDef* def = nullptr;
            if (t && o) {
                const auto& cols = connection.tableColumns(QString::fromUtf8(t));
                const QString origin = QString::fromUtf8(o);
                for (const ColumnDef& c : cols)
                    if (c.name.compare(origin, Qt::CaseInsensitive) == 0) def = &c;
            }
            defs.push_back(def);
        }
    }

    while (st.step() == SQLITE_ROW) {
        std::vector<Variant> row;
        row.reserve(static_cast<size_t>(n - first));
        for (int i = first; i < n; ++i) row.push_back(readValue(st.get(), i, defs[static_cast<size_t>(i - first)]));
        rows_.push_back(std::move(row));
        rowids_.push_back(hasRowid ? sqlite3_column_int64(st.get(), 0) : 0);
    }
    deleted_.assign(rows_.size(), false);
    pos_ = 0;
}

int Recordset::RecordCount() const {
    int n = 0;
    for (bool d : deleted_)
        if (!d) ++n;
    return n;
}

void Recordset::settleEdit() {
    if (adding_ || editing_) Update();
}

void Recordset::MoveFirst() {
    settleEdit();
    pos_ = 0;
    while (pos_ < static_cast<int>(rows_.size()) && deleted_[static_cast<size_t>(pos_)]) ++pos_;
}

void Recordset::MoveNext() {
    settleEdit();
    if (Eof()) throw Error(QStringLiteral("已经到了记录集的末尾，不能再向后移动。"));
    ++pos_;
    while (pos_ < static_cast<int>(rows_.size()) && deleted_[static_cast<size_t>(pos_)]) ++pos_;
}

void Recordset::MoveLast() {
    settleEdit();
    pos_ = static_cast<int>(rows_.size()) - 1;
    while (pos_ >= 0 && deleted_[static_cast<size_t>(pos_)]) --pos_;
    if (pos_ < 0) pos_ = static_cast<int>(rows_.size());
}

QString Recordset::FieldName(int index) const {
    if (index < 0 || index >= names_.size()) throw Error(QStringLiteral("字段序号 %1 超出范围。").arg(index));
    return names_[index];
}

int Recordset::fieldIndex(const QString& name) const {
    QString key = name;
    if (key.startsWith(QLatin1Char('[')) && key.endsWith(QLatin1Char(']'))) key = key.mid(1, key.size() - 2);
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(key, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int Recordset::checkedIndex(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw Error(QStringLiteral("记录集中没有字段“%1”。").arg(name));
    return i;
}

void Recordset::requireRow() const {
    if (adding_) return;
    if (Eof() || pos_ < 0) throw Error(QStringLiteral("当前没有记录（已到记录集的末尾或开头）。"));
    if (deleted_[static_cast<size_t>(pos_)]) throw Error(QStringLiteral("当前记录已被删除。"));
}

Variant Recordset::Field(int index) const {
    if (index < 0 || index >= names_.size()) throw Error(QStringLiteral("字段序号 %1 超出范围。").arg(index));
    requireRow();
    if (adding_ || editing_) return pending_[static_cast<size_t>(index)];
    return rows_[static_cast<size_t>(pos_)][static_cast<size_t>(index)];
}

Variant Recordset::Field(const QString& name) const { return Field(checkedIndex(name)); }

void Recordset::SetField(const QString& name, const Variant& value) { SetField(checkedIndex(name), value); }

void Recordset::SetField(int index, const Variant& value) {
    if (!updatable()) throw Error(QStringLiteral("这个记录集是只读的，不能修改。"));
    if (index < 0 || index >= names_.size()) throw Error(QStringLiteral("字段序号 %1 超出范围。").arg(index));
    const int col = columnOf_[static_cast<size_t>(index)];
    if (col < 0) throw Error(QStringLiteral("字段“%1”不能修改。").arg(names_[index]));
    requireRow();
    const ColumnDef& def = conn_->tableColumns(table_)[static_cast<size_t>(col)];
    const Variant converted = coerce(def, value);
    if (!adding_ && !editing_) {
        pending_ = rows_[static_cast<size_t>(pos_)];
        dirty_.assign(pending_.size(), false);
        editing_ = true;
    }
    pending_[static_cast<size_t>(index)] = converted;
    dirty_[static_cast<size_t>(index)] = true;
}

void Recordset::AddNew() {
    if (!updatable()) throw Error(QStringLiteral("这个记录集是只读的，不能添加记录。"));
    settleEdit();
    adding_ = true;
    pending_.assign(static_cast<size_t>(names_.size()), Variant::null());
    dirty_.assign(pending_.size(), false);
}

void Recordset::CancelUpdate() {
    adding_ = false;
    editing_ = false;
    pending_.clear();
    dirty_.clear();
}

void Recordset::Update() {
    if (!adding_ && !editing_) return;
    const auto& cols = conn_->tableColumns(table_);
    // Required columns: those in the recordset must hold a value; those outside it get Null
    // on a new row, which the table refuses as well.
    for (size_t k = 0; k < cols.size(); ++k) {
        if (!cols[k].required) continue;
        int field = -1;
        for (size_t i = 0; i < columnOf_.size(); ++i)
            if (columnOf_[i] == static_cast<int>(k)) field = static_cast<int>(i);
        const bool missing = field < 0 ? adding_ : pending_[static_cast<size_t>(field)].isNull();
        if (missing)
            throw Error(QStringLiteral("表“%1”的列“%2”不能为空。").arg(table_, cols[k].name));
    }
    if (adding_) {
        QStringList names, marks;
        Params values;
        for (size_t i = 0; i < columnOf_.size(); ++i) {
            if (columnOf_[i] < 0 || pending_[i].isNull()) continue;
            names << quoteIdentifier(cols[static_cast<size_t>(columnOf_[i])].name);
            marks << QStringLiteral("?");
            values.push_back(pending_[i]);
        }
        const QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO ") + quoteIdentifier(table_) + QStringLiteral(" DEFAULT VALUES")
            : QStringLiteral("INSERT INTO ") + quoteIdentifier(table_) + QStringLiteral(" (") + names.join(QLatin1Char(',')) +
                  QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        conn_->execute(sql, values);
        rows_.push_back(pending_);
        rowids_.push_back(sqlite3_last_insert_rowid(conn_->handle()));
        deleted_.push_back(false);
        pos_ = static_cast<int>(rows_.size()) - 1;
    } else {
        QStringList sets;
        Params values;
        for (size_t i = 0; i < columnOf_.size(); ++i) {
            if (!dirty_[i] || columnOf_[i] < 0) continue;
            sets << quoteIdentifier(cols[static_cast<size_t>(columnOf_[i])].name) + QStringLiteral("=?");
            values.push_back(pending_[i]);
        }
        if (!sets.isEmpty()) {
            values.push_back(Variant(static_cast<qint64>(rowids_[static_cast<size_t>(pos_)])));
            conn_->execute(QStringLiteral("UPDATE ") + quoteIdentifier(table_) + QStringLiteral(" SET ") +
                               sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE _rowid_=?"),
                           values);
        }
        rows_[static_cast<size_t>(pos_)] = pending_;
    }
    CancelUpdate();
}

void Recordset::Delete() {
    if (!updatable()) throw Error(QStringLiteral("这个记录集是只读的，不能删除记录。"));
    if (adding_) {
        CancelUpdate();
        return;
    }
    requireRow();
    CancelUpdate();
    conn_->execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(table_) + QStringLiteral(" WHERE _rowid_=?"),
                   {Variant(static_cast<qint64>(rowids_[static_cast<size_t>(pos_)]))});
    deleted_[static_cast<size_t>(pos_)] = true;
}

// ---- Appender -----------------------------------------------------------------------------

namespace {

// A value that coerce() would give back unchanged: bound as it is, without a copy.
bool storedAsIs(const ColumnDef& column, const Variant& v) {
    switch (column.type) {
    case ColumnType::Text: return v.isString() && v.string().size() <= (column.size > 0 ? column.size : kDefaultTextSize);
    case ColumnType::Long: return v.type() == vb::VarType::Long;
    case ColumnType::Double: return v.type() == vb::VarType::Double;
    case ColumnType::Date: return v.type() == vb::VarType::Date;
    }
    return false;
}

// The UTF-8 of a text into `out` (its length returned), as SQLite would make it of the text's
// UTF-16; -1 for what its own conversion treats apart (a leading byte-order mark, surrogates),
// which is left to it.
int plainUtf8(const QString& s, std::string& out) {
    const auto* p = reinterpret_cast<const char16_t*>(s.utf16());
    const qsizetype n = s.size();
    if (n > 0 && (p[0] == 0xFEFF || p[0] == 0xFFFE)) return -1;
    if (out.size() < std::size_t(n) * 3) out.resize(std::size_t(n) * 3);
    char* o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return -1;
        } else {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    return int(o - out.data());
}

} // namespace

struct Appender::Impl {
    Impl(sqlite3* db, const QString& sql, std::size_t columns) : texts(columns), nulls(columns, true), stmt(db, sql) {}
    // texts and dates go in as UTF-8, each column's kept until the row is stepped: the engine
    // would otherwise convert or copy every one through a fresh allocation
    std::vector<std::string> texts;
    // the parameters holding Null: a binding stays across rows, and most columns stay empty
    std::vector<bool> nulls;
    Stmt stmt;
    void bind(int k, const Variant& v, bool lasting) {
        const std::size_t i = std::size_t(k);
        if (v.isNull() || v.isEmpty()) {
            if (nulls[i]) return;
        } else if (v.type() == vb::VarType::String || v.type() == vb::VarType::Date) {
            std::string& buffer = texts[i];
            int size = -1;
            if (v.type() == vb::VarType::String) {
                size = plainUtf8(v.string(), buffer);
            } else {
                char day[10];
                if (wholeDayText(v.number(), day)) {
                    buffer.assign(day, sizeof day);
                    size = int(sizeof day);
                }
            }
            if (size >= 0) {
                const int rc = sqlite3_bind_text(stmt.get(), k + 1, buffer.data(), size, SQLITE_STATIC);
                if (rc != SQLITE_OK) fail(sqlite3_db_handle(stmt.get()), rc);
                nulls[i] = false;
                return;
            }
        }
        nulls[i] = false;   // should the binding fail, the next row binds the column again
        stmt.bindOne(k + 1, v, lasting);
        nulls[i] = v.isNull() || v.isEmpty();
    }
};

Appender::Appender(Connection& connection, const QString& table) : table_(table), columns_(connection.tableColumns(table)) {
    if (columns_.empty()) throw Error(QStringLiteral("数据库中没有表“%1”。").arg(table));
    connection.startWriting();
    QStringList names;
    for (const ColumnDef& c : columns_) names << quoteIdentifier(c.name);
    const QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + QStringLiteral(" (") + names.join(QLatin1Char(',')) +
                        QStringLiteral(") VALUES (") + QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    impl_ = std::make_unique<Impl>(connection.handle(), sql, columns_.size());
    impl_->stmt.require(QString());
}

Appender::~Appender() = default;

void Appender::add(const Variant* values, size_t count) {
    if (count > columns_.size())
        throw Error(QStringLiteral("表“%1”只有 %2 列，一行给了 %3 个值。").arg(table_).arg(columns_.size()).arg(count));
    Stmt& st = impl_->stmt;
    // every parameter is bound again below, so the old bindings need no clearing
    sqlite3_reset(st.get());
    static const Variant none = Variant::null();
    for (size_t k = 0; k < columns_.size(); ++k) {
        const ColumnDef& column = columns_[k];
        const Variant& given = k < count ? values[k] : none;   // no copy of the value
        if (storedAsIs(column, given)) {
            impl_->bind(static_cast<int>(k), given, true);
            continue;
        }
        const Variant v = coerce(column, given);
        if (v.isNull() && column.required) throw Error(QStringLiteral("表“%1”的列“%2”不能为空。").arg(table_, column.name));
        impl_->bind(static_cast<int>(k), v, false);
    }
    st.step();
    ++count_;
}

void forEachRow(Connection& connection, const QString& sql, const Params& params,
                const std::function<void(const Variant* values, int count)>& row) {
    Stmt st(connection.handle(), sql);
    st.require(QString());
    st.bind(params);
    const int n = sqlite3_column_count(st.get());
    // each column converted by its declared type, as a read-only recordset converts it
    std::vector<const ColumnDef*> defs;
    for (int i = 0; i < n; ++i) {
        const char* t = sqlite3_column_table_name(st.get(), i);
        const char* o = sqlite3_column_origin_name(st.get(), i);
        const ColumnDef* def = nullptr;
        if (t && o) {
            const QString origin = QString::fromUtf8(o);
            for (const ColumnDef& c : connection.tableColumns(QString::fromUtf8(t)))
                if (c.name.compare(origin, Qt::CaseInsensitive) == 0) def = &c;
        }
        defs.push_back(def);
    }
    std::vector<Variant> values(static_cast<size_t>(n));
    while (st.step() == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = readValue(st.get(), i, defs[static_cast<size_t>(i)]);
        row(values.data(), n);
    }
}

} // namespace db
