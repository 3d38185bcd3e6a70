#pragma once
// The database layer of the account-set files: one SQLite 3 file per account set, opened for
// one operation and closed at its end. It offers what the system asked of ADO: statements with
// bound parameters, recordsets read forward with fields by name or position, add / update /
// delete of the current row through the hidden rowid, and creation of tables from a schema.
//
// Storage rules (documented here once, relied on everywhere):
// - Dates are stored as text "YYYY-MM-DD" (no time part) or "YYYY-MM-DD HH:MM:SS", so that text
//   order is date order; they cross the API as vb date values. An expression over a date
//   column (max(日期)) comes back as that text.
// - Column types are declared as DATETIME, TEXT(n), DOUBLE and LONG; values assigned through a
//   recordset are converted to the declared type the way the Jet engine did.
// - Every value coming from a user or a file goes in as a bound parameter.

#include "platform/vb/vb.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// The engine's own English texts and the layer's file-system failures, for whoever diagnoses
// a failure ("zt.db"); a program may leave them out of what its user sees.
Q_DECLARE_LOGGING_CATEGORY(engineLog)

using Variant = vb::Variant;
using Params = std::vector<vb::Variant>;

// A failure of the database layer; message() is a Chinese text fit for a message box.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, int engineCode = 0, const QString& engineText = QString());
    QString message() const { return message_; }
    // The engine's primary result code behind the failure, 0 when it is not the engine's.
    int engineCode() const { return engineCode_; }
    // The engine's own text of the failure, for the log only.
    QString engineText() const { return engineText_; }
private:
    QString message_;
    int engineCode_ = 0;
    QString engineText_;
};

// The failure of a build (Connection::build) that could not remove its temporary, as when the
// folder was made read-only while the file was built: the temporary is emptied, so that it
// holds no room, and the message names it after the cause; the next build in the folder, or
// the next start of a program over it, removes it once the folder can be written.
class LeftBehindError : public Error {
public:
    LeftBehindError(const QString& cause, const QString& leftover, bool emptied = true);
    QString leftover() const { return leftover_; }
private:
    QString leftover_;
};

// ---- Schema -------------------------------------------------------------------------------
enum class ColumnType { Date, Text, Double, Long };

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;            // Text only: maximum characters; 0 means the default of 255
    bool required = false;   // rejects Null
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
};

// An index on columns of one table, each ascending, as indexStatement() writes it.
struct IndexDef {
    QString name;
    QString table;
    QStringList columns;
};

// The statement that makes the index where it is missing.
QString indexStatement(const IndexDef& index);

// The declared SQL type of a column ("TEXT(200)", "LONG" ...), and back.
QString declaredType(const ColumnDef& column);
ColumnDef columnFromDeclared(const QString& name, const QString& declared, bool notNull);

// ---- Files --------------------------------------------------------------------------------
enum class FileKind { Missing, SQLite, Jet, Other };
// Looks at the header only; never writes.
FileKind fileKind(const QString& path);
// Empty when the file can be opened as an account-set database, else the Chinese reason: its
// kind, its header and its length (a whole number of pages, a last page cut short refused
// unless the log beside it holds that page whole).
QString checkDatabaseFile(const QString& path);

// ---- Connection ---------------------------------------------------------------------------
class Connection;

// When a connection has the verdict of the engine's check of every page of the file (its quick
// check, made once per file and process and again when the file changed).
enum class PageCheck {
    // Before the file is opened: a damaged file is refused, for reading as for writing, with
    // the message naming the file and the backup. Every command and page that shows figures.
    First,
    // The check runs beside the connection, which reads at once; its first write waits for the
    // verdict. For the loading of an account set's settings as a window opens it, which shows
    // no figures: the window opens without waiting for the check of a large file.
    Background,
};

// What a file must hold before a connection may write to it. The checks run on a read-only
// connection whose statements are bounded in time, so a refused file is never written to.
struct Requirements {
    // Tables that must exist as plain tables (not views) holding at least these columns, each
    // of its type (Date, Text, Double, Long as read from the declared type).
    std::vector<TableDef> tables;
    // Further checks by the owner of the schema; throws Error to refuse the file.
    std::function<void(Connection& readOnly)> check;
    // How long the whole check may take before the file is refused as unreadable.
    int timeLimitMs = 5000;
    // Indexes the owner of the schema makes; a file may lack them (they only make reading
    // faster, and the owner adds them in `prepare`).
    std::vector<IndexDef> indexes;
    // The file holds nothing beyond `tables` and `indexes`, the engine's own tables aside, and
    // each of them is defined as createTables() and indexStatement() write it: the columns in
    // their order, each of its declared type, NOT NULL where required, and nothing more (no
    // default, collation, key, UNIQUE or CHECK constraint, conflict clause, foreign key or
    // generated column). A definition's rules decide how a row is stored: one of another
    // program's could change or drop what is saved without a word. The comparison is the
    // engine's reading of each definition, so spacing, case and quoting do not count.
    // Triggers, views and virtual tables refuse any file: an account set is data, and they
    // would run as code in it.
    bool onlyDefined = false;
    // Run on the writing connection once the file passed, unless the file can only be read:
    // the owner of the schema adds what later versions keep beside the tables (indexes).
    std::function<void(Connection& writable)> prepare;
};

class Connection {
public:
    // Opens an existing database file; refuses a missing file, a Jet file, a file whose header,
    // length or log (-wal) is damaged or any other file with a clear message, writing nothing to it
    // (a damaged log is only kept aside as a copy, NAME-wal.damaged-TIME, before anything
    // could open the file for writing). The file is first read on a read-only connection (its
    // schema, then `required`) and its pages checked as `pages` says; only a file that passes
    // is opened for writing. A connection that only reads leaves the file's bytes as they
    // were: a rollback-journal file is switched to WAL, and `required.prepare` run, at its
    // first write; and its folder as it found it: a log without its index stays as it was,
    // and what the engine made beside the file goes when the process's last connection to it
    // closes and no program has it open. A file in a folder that may not be written (or itself read-only) is opened
    // for reading only, nothing written beside it; a write then fails with a message naming
    // the folder (or the file).
    explicit Connection(const QString& path, const Requirements& required = {}, PageCheck pages = PageCheck::First);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Empty when the file passes the checks of the constructor before its pages (its kind and
    // header, its log, its schema and `required`), else the Chinese reason. Reads only.
    static QString check(const QString& path, const Requirements& required = {});

    // The engine's own check of every page and index of the file (its quick check), read-only
    // and without a time limit: empty when the file is whole, else the Chinese reason naming
    // the file (the engine's findings go to the log). A connection that writes runs it once per
    // file and process (and again when the file changed under it): a file found damaged takes
    // no write, each refused with the message naming the file and the backup.
    static QString checkPages(const QString& path);

    // Names a row of a table (by its rowid) for a user, empty to leave it to the layer.
    using RowNamer = std::function<QString(Connection& readOnly, const QString& table, qint64 rowid)>;
    // The engine's full check of the file (its integrity check: every page, and every index
    // against its table's rows, which the quick check leaves out), as checkPages() and on one
    // state of the file: empty when the file is whole, else the Chinese reason naming the file,
    // what was found (a row that disagrees with an index by `nameRow`) and what to do. Several
    // times as slow as the quick check: for a check the user asks for.
    static QString checkIntegrity(const QString& path, const RowNamer& nameRow = {});

    // Creates a new, empty database file (through build()) and opens it; refuses when the path
    // already exists.
    static std::unique_ptr<Connection> create(const QString& path);

    // Builds a new database file all or nothing: `fill` works on a file under a temporary
    // name in the same folder, which gets its name only after fill has returned and the
    // connection is closed. A failure, or a crash at any point, leaves nothing under the
    // name. Refuses a name that exists (a symbolic link too, dangling or not) and a name the
    // file system would not hold as typed. Temporaries left by dead processes in that folder
    // are removed first. A failure whose temporary the folder no longer lets go throws
    // LeftBehindError.
    static void build(const QString& path, const std::function<void(Connection&)>& fill);

    // Opens a database file for reading only, with no time limit: nothing is written to the
    // file or beside it (its journal mode stays as it is). Throws Error with the reason.
    // `besideWriters`: connections of this process write the file meanwhile; the reader shares
    // their log index (and may update it as any reader of the file does).
    static std::unique_ptr<Connection> openReadOnly(const QString& path, bool besideWriters = false);

    // Whether `fileName` is the temporary name build() gives a file while filling it (a
    // damaged log's copy is written under one too).
    static bool isBuildTemporary(const QString& fileName);

    // Why a connection to the file could only read it where it lies (the folder or the file
    // kept read-only by its permissions, whoever runs the program), as a refused write says it:
    // empty when it can be written.
    static QString viewOnlyReason(const QString& path);

    const QString& path() const { return path_; }
    sqlite3* handle() const { return db_; }
    bool readOnly() const { return readOnly_; }

    // Runs one statement with bound parameters (? placeholders); returns the changed rows.
    int execute(const QString& sql, const Params& params = {});
    // First column of the first row, or Null when the query returns no row.
    Variant scalar(const QString& sql, const Params& params = {});

    bool inTransaction() const;

    // Column definitions of a table in schema order (cached per connection).
    const std::vector<ColumnDef>& tableColumns(const QString& table);
    bool tableExists(const QString& table);
    QStringList tableNames();

    // Creates the tables in order, inside one transaction.
    void createTables(const std::vector<TableDef>& tables);

private:
    struct CreateTag {};
    struct ReadOnlyTag {};
    Connection(const QString& path, CreateTag);
    Connection(const QString& path, ReadOnlyTag, int timeLimitMs, bool besideWriters = false);
    void configure();
    // Opens path_ read-only, writing nothing beside it (see the read-only constructor).
    void openForReading(int timeLimitMs, bool besideWriters = false);
    // Makes the filled file of build() the WAL file every opening expects.
    void finishBuild();
    // Opens the file with the SQLite flags and configures the connection; on failure closes
    // it and throws `failure` (with %1 file).
    void open(int flags, const QString& failure);
    void checkRequirements(const Requirements& required);
    // The checks of check() after the file's kind, header and log: the file read on a read-only
    // connection (its schema, then `required`).
    static QString checkReading(const QString& path, const Requirements& required);
    void checkSchemaObjects(const Requirements& required);
    static int onProgress(void* self);
    // Makes the file ready for the connection's first write: the verdict of the page check, the
    // WAL journal, what the owner of the schema adds. Throws the refusal of a damaged file.
    void startWriting();
    // The page check's verdict, asked once per connection: a file found damaged takes no write.
    void judgePages();
    // Refuses every write into a file whose page check found damage.
    static int onAuthorize(void* self, int action, const char*, const char*, const char*, const char*);

    friend class Transaction;
    friend class Appender;
    QString path_;
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    bool building_ = false;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// BEGIN IMMEDIATE on construction; rolled back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
private:
    Connection& connection_;
    bool open_ = false;
    int nested_ = 0;          // savepoint number inside an outer transaction
};

// ---- Recordset ----------------------------------------------------------------------------
// All rows are read when the recordset opens (as a client-side cursor did), so RecordCount is
// exact. A recordset on one table (opened by name, or a plain query over one table) can add,
// update and delete rows; the changes go to the file at once (inside the caller's transaction
// when there is one).
class Recordset {
public:
    // A query; ? placeholders take params in order.
    Recordset(Connection& connection, const QString& sql, const Params& params = {});
    // The whole table by name, rows in insertion order.
    static Recordset table(Connection& connection, const QString& tableName);

    int RecordCount() const;  // rows not deleted through this recordset
    bool Eof() const { return pos_ >= static_cast<int>(rows_.size()); }
    bool Bof() const { return pos_ < 0 || rows_.empty(); }
    void MoveFirst();
    void MoveNext();
    void MoveLast();
    int position() const { return pos_; }

    int FieldCount() const { return static_cast<int>(names_.size()); }
    QString FieldName(int index) const;
    int fieldIndex(const QString& name) const;          // -1 when absent (case-insensitive)

    // Value of the current row (or of the pending new row after AddNew).
    Variant Field(int index) const;
    Variant Field(const QString& name) const;
    // Assigns with the column's type conversion; throws Error on an impossible value.
    void SetField(int index, const Variant& value);
    void SetField(const QString& name, const Variant& value);

    bool updatable() const { return !table_.isEmpty(); }
    QString tableName() const { return table_; }
    void AddNew();
    void Update();             // stores the pending new row or the changed fields of the row
    void CancelUpdate();
    // Deletes the current row; as in ADO it stays current (unreadable) until the next move.
    void Delete();

private:
    Recordset() = default;
    void load(Connection& connection, const QString& sql, const Params& params, bool withRowid);
    void requireRow() const;
    void settleEdit();        // moving away from an edited row stores it, as ADO did
    int checkedIndex(const QString& name) const;

    Connection* conn_ = nullptr;
    QString table_;                          // base table when updatable
    std::vector<int> columnOf_;              // result field -> column index in the table
    QStringList names_;
    std::vector<std::vector<Variant>> rows_;
    std::vector<qint64> rowids_;
    std::vector<bool> deleted_;
    int pos_ = 0;
    bool adding_ = false;
    bool editing_ = false;
    std::vector<Variant> pending_;
    std::vector<bool> dirty_;
};

// Adds rows to one table through one prepared statement: values by position in the table's
// column order (missing trailing values are Null), each converted and checked as a
// recordset's AddNew and Update do. For bulk writes, where a statement per row is too slow.
class Appender {
public:
    Appender(Connection& connection, const QString& table);
    ~Appender();
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;
    // Throws Error on a value its column cannot take or a required column left Null.
    void add(const std::vector<Variant>& values) { add(values.data(), values.size()); }
    void add(const Variant* values, size_t count);
    int count() const { return count_; }
    const std::vector<ColumnDef>& columns() const { return columns_; }
private:
    struct Impl;
    QString table_;
    std::vector<ColumnDef> columns_;
    std::unique_ptr<Impl> impl_;
    int count_ = 0;
};

// Converts a value to what a column of that definition stores, as Jet did ("12" into Long,
// "2024-3-3" into Date, numbers into text); throws Error naming the column on failure.
Variant coerce(const ColumnDef& column, const Variant& value);

// Date storage form and back.
QString dateToText(vb::DateValue d);
bool textToDate(const QString& text, vb::DateValue* out);   // only the stored form

// Registers the Jet functions (Val, Left, Right, Mid, Len, InStr, Trim, LTrim, RTrim, IIf,
// Format, Year, Month, Day, UCase, LCase) on a connection; done by every Connection.
void registerJetFunctions(sqlite3* db);

// Throws the Chinese Error for an engine failure `rc` on an open connection's handle, as the
// layer's own statements do; the engine's English text goes to the log only.
[[noreturn]] void engineFailure(sqlite3* db, int rc, const QString& what = QString());

// SQL text for a quoted identifier ("科目设置表").
QString quoteIdentifier(const QString& name);

// Reads a query's rows one at a time, each value converted by its column's declared type as a
// recordset converts it, and keeps none of them: for reading a large table once.
void forEachRow(Connection& connection, const QString& sql, const Params& params,
                const std::function<void(const Variant* values, int count)>& row);

} // namespace db
