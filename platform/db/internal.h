#pragma once
// What the connection (db.cpp) and the checks a file passes before it is opened
// (openingchecks.cpp) share. For this folder only.

#include "platform/db/db.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace db {

// What a connection keeps beside its handle.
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

namespace detail {

// Looks at a WAL file's -wal and -shm and opens it read-only this many times more when
// another program changed them in between.
constexpr int kOpenAttempts = 10;

inline QString fileLabel(const QString& path) { return QFileInfo(path).fileName(); }

// What each open connection stands for: the name of the account-set file (a check may read a
// private copy under another name) and, when it may only read, why. Failures are reported
// through the engine handle alone, so they are looked up here.
struct OpenFile {
    QString label;
    QString readOnlyReason;
    QString writeRefusal;       // why no write goes in: the page check found damage
};
inline std::mutex& openFilesMutex() {
    static std::mutex m;
    return m;
}
inline QHash<const sqlite3*, OpenFile>& openFiles() {
    static QHash<const sqlite3*, OpenFile> files;
    return files;
}
inline void registerOpenFile(const sqlite3* db, const OpenFile& file) {
    const std::lock_guard<std::mutex> lock(openFilesMutex());
    openFiles().insert(db, file);
}
inline void forgetOpenFile(const sqlite3* db) {
    const std::lock_guard<std::mutex> lock(openFilesMutex());
    openFiles().remove(db);
}
inline void refuseWrites(const sqlite3* db, const QString& why) {
    const std::lock_guard<std::mutex> lock(openFilesMutex());
    const auto it = openFiles().find(db);
    if (it != openFiles().end()) it->writeRefusal = why;
}
inline OpenFile openFileOf(const sqlite3* db) {
    const std::lock_guard<std::mutex> lock(openFilesMutex());
    return openFiles().value(db);
}

// While a caller will try again, a failure is not yet one: its engine text is kept in the
// Error and logged only when the caller gives up.
inline thread_local int quietFailures = 0;
struct QuietFailures {
    QuietFailures() { ++quietFailures; }
    ~QuietFailures() { --quietFailures; }
    QuietFailures(const QuietFailures&) = delete;
    QuietFailures& operator=(const QuietFailures&) = delete;
};

QString engineText(sqlite3* db, int rc, const QString& context);
// Turns an engine failure into a Chinese message.
[[noreturn]] void fail(sqlite3* db, int rc, const QString& what = QString());

// LEFT and RIGHT are join keywords to SQLite, so Jet's Left(...) and Right(...) would not
// parse; outside literals and quoted names they are turned into quoted function names.
QString quoteReservedFunctions(const QString& sql);
// "YYYY-MM-DD" of a whole day in years 1-9999 into `out`; false for any other value.
bool wholeDayText(vb::DateValue d, char (&out)[10]);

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

inline QString columnText(sqlite3_stmt* st, int i) {
    const void* p = sqlite3_column_text16(st, i);
    const int bytes = sqlite3_column_bytes16(st, i);
    return QString(reinterpret_cast<const QChar*>(p), bytes / 2);
}

QString typeName(ColumnType t);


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

// The engine keeps one log index per file and process (see db.cpp).
std::recursive_mutex& indexLock();
// Makes the statics the page checks fail through before the checks' own, so that they outlive a
// check still under way as the program ends.
void makeSharedStatics();

// Whether the engine reads the file through a log (see db.cpp).
bool readsThroughLog(const QString& path);
// Makes an empty file under a fresh temporary name in the folder (see db.cpp).
QString newTemporary(const QString& folder, int* fd);

// ---- What the opening checks offer the connection (openingchecks.cpp) ----------------------

// What a user does about a damaged file named `label`: restore the backup they made (the
// program makes none of a database set) and, without one, what is left.
QString restoreAdvice(const QString& label);
// The second half alone, for a refusal that says how to restore.
QString withoutBackup(const QString& label);

// The first bytes of a database file (fewer when it is shorter; empty when it cannot be read).
QByteArray fileHead(const QString& path, int n);

constexpr int kWalHeader = 32;
// Whether the engine takes the header of a log (its first kWalHeader bytes) and so the frames
// after it.
bool walHeaderTaken(const char* h);

// What a look at a log found: `fault` empty when the engine takes all that was saved into it;
// else what is wrong, and how many savings the engine takes before it (whole, every one of them
// in the log and in a copy of it).
struct LogFault {
    QString fault;
    int wholeSavings = 0;
    bool isEmpty() const { return fault.isEmpty(); }
    bool operator==(const LogFault&) const = default;
};

struct LogStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    qint64 changedNs = 0;
    bool operator==(const LogStamp&) const = default;
};

inline LogStamp logStamp(const QString& wal) {
    struct stat st {};
    if (::stat(QFile::encodeName(wal).constData(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_size,
            (qint64(st.st_mtim.tv_sec) + qint64(st.st_ctim.tv_sec)) * 1'000'000'000 + st.st_mtim.tv_nsec + st.st_ctim.tv_nsec};
}

// What is wrong with the log beside the database file `path`, empty when it is whole or there
// is none.
LogFault logDamage(const QString& path);
// The refusal of a file whose log is damaged; `keptAs` names the copy kept aside, if one was.
QString logRefusal(const QString& path, const LogFault& found, const QString& keptAs);
// Keeps a copy of a damaged log beside its file; the name of the copy, empty when none could
// be made.
QString keepLogAside(const QString& path);

// What the engine's own check of every page and index (its quick check) made of a file.
struct Verdict {
    enum State { Whole, Damaged, Unchecked } state = Unchecked;
    QString reason;         // names the file; empty when whole
    QString damage;         // what was found, for the refusal of a write
};

// The page check of a file a connection opens, on a thread of its own from the first opening
// (`besideWriters` as for the checks of the connection: the file may be written).
void startPageCheck(const QString& path, bool besideWriters);
// The verdict on the file as it is now: waits for a check under way, checks a file not yet
// checked or changed since.
Verdict pageVerdict(const QString& path, bool besideWriters);
// The file as a connection of ours that wrote into it left it: still whole.
void pagesWritten(const QString& path);

} // namespace detail
} // namespace db
