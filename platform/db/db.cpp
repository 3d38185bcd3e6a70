#include "platform/db/db.h"
#include "platform/db/internal.h"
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

using namespace detail;

Q_LOGGING_CATEGORY(engineLog, "zt.db")

Error::Error(const QString& message, int engineCode, const QString& engineText)
    : std::runtime_error(message.toStdString()), message_(message), engineCode_(engineCode), engineText_(engineText) {}

LeftBehindError::LeftBehindError(const QString& cause, const QString& leftover, bool emptied)
    : Error(QStringLiteral("%1新建时的临时文件“%2”未能删除（所在文件夹已不能写入）%3；文件夹可以写入后，"
                           "下次在这个文件夹新建账套时会自动删除它，也可以手动删除。")
                .arg(cause, QDir::toNativeSeparators(leftover), emptied ? QStringLiteral("，已将其清空") : QString())),
      leftover_(leftover) {}

namespace {

constexpr int kDefaultTextSize = 255;
constexpr int kBusyTimeoutMs = 15000;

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

} // namespace

QString detail::engineText(sqlite3* db, int rc, const QString& context) {
    const QString detail = sqliteMessage(db);
    return context.isEmpty() ? QStringLiteral("SQLite (%1): %2").arg(rc).arg(detail)
                             : QStringLiteral("SQLite, %1 (%2): %3").arg(context).arg(rc).arg(detail);
}

namespace {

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

} // namespace

[[noreturn]] void detail::fail(sqlite3* db, int rc, const QString& what) {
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
        const QString damaged = QStringLiteral("账套文件“%1”已损坏（有读不出的数据页），无法继续。").arg(file.label) + restoreAdvice(file.label);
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
QString detail::quoteReservedFunctions(const QString& sql) {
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
bool detail::wholeDayText(vb::DateValue d, char (&out)[10]) {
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

namespace {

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

} // namespace

QString detail::typeName(ColumnType t) {
    switch (t) {
    case ColumnType::Date: return QStringLiteral("日期");
    case ColumnType::Text: return QStringLiteral("文本");
    case ColumnType::Double: return QStringLiteral("数值");
    case ColumnType::Long: return QStringLiteral("整数");
    }
    return QString();
}

namespace {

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

// ---- Connection ---------------------------------------------------------------------------

namespace {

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

} // namespace

// Whether the engine reads the file through a log: a WAL file, or any file with a -wal file
// beside it, which the engine reads whatever the header says (a damaged header may not say
// WAL; a log with nothing in it, read through a stale index, makes it retry for seconds).
bool detail::readsThroughLog(const QString& path) {
    return walHeader(path) || QFileInfo::exists(path + QStringLiteral("-wal"));
}

namespace {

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

} // namespace

// The engine keeps one log index per file and process, opened as the connection that first
// reads through it asks: read-only for the check of a file that may be refused (nothing may
// change beside it), writable for the others. While an index opened read-only lasts, every
// write of the process is turned away as if the file were read-only; so a connection's first
// read is made under this lock, which a check holds for as long as its connection lives.
std::recursive_mutex& detail::indexLock() {
    static std::recursive_mutex m;
    return m;
}

namespace {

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

} // namespace

void detail::makeSharedStatics() {
    openFilesMutex();
    openFiles();
    indexLock();
    missingObjectPattern();
    engineLog();
    MadeBeside::instance();
}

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
    startPageCheck(path, writable);
    if (pages == db::PageCheck::First) {
        const Verdict found = pageVerdict(path, writable);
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

} // namespace

// Makes an empty file under a fresh temporary name in the folder (temporaryPattern()), never
// through a link; with `fd`, left open for writing there. Empty when it cannot.
QString detail::newTemporary(const QString& folder, int* fd) {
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

namespace {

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
    const int err = errno;
    qCWarning(engineLog).noquote() << QStringLiteral("publish %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
    if (err == EACCES || err == EPERM || err == EROFS)
        throw Error(QStringLiteral("无法把新建的账套文件保存为“%1”：文件夹不能写入。").arg(label));
    throw Error(QStringLiteral("无法把新建的账套文件保存为“%1”。").arg(label));
}

// The temporary of a failed build goes with its companions; what the folder does not let go
// (made read-only meanwhile) is emptied instead, so that it holds no room. The temporary's
// path when any of them stays, else empty.
struct Discarded {
    QString left;   // empty when nothing stayed
    bool emptied = true;
};

Discarded discardTemporary(const QString& temporary) {
    removeFileAndCompanions(temporary);
    Discarded d;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QByteArray p = QFile::encodeName(temporary + QLatin1String(suffix));
        struct stat st {};
        if (::lstat(p.constData(), &st) != 0) continue;
        d.left = temporary;
        if (S_ISREG(st.st_mode) && ::truncate(p.constData(), 0) != 0) {
            d.emptied = false;
            qCWarning(engineLog).noquote() << QStringLiteral("empty %1: %2").arg(QFile::decodeName(p), QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    return d;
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
    } catch (const std::exception& e) {
        const Discarded d = discardTemporary(temporary);
        if (d.left.isEmpty()) throw;
        // never a failure that says it left nothing while the temporary stays
        const Error* error = dynamic_cast<const Error*>(&e);
        throw LeftBehindError(error ? error->message() : QString::fromUtf8(e.what()), d.left, d.emptied);
    } catch (...) {
        if (const Discarded d = discardTemporary(temporary); !d.left.isEmpty())
            qCWarning(engineLog).noquote() << QStringLiteral("build %1: left %2").arg(path, d.left);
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
    if (cache_->wrote) pagesWritten(path_);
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

QString indexStatement(const IndexDef& index) {
    QStringList columns;
    for (const QString& c : index.columns) columns << quoteIdentifier(c);
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(quoteIdentifier(index.name), quoteIdentifier(index.table), columns.join(QStringLiteral(", ")));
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
