#pragma once
// A table of a database file rebuilt by another program under a definition of its own, as a
// tool that "only adds a rule" does it: the table renamed, made again from its definition with
// `from` replaced by `to`, its rows copied back, the old one dropped and its indexes made again.
// For the tests of programs that link the database layer (and with it the engine).

#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace zt::test {

// Empty when done, else what went wrong (the definition lacks `from`, or the engine's text).
inline QString redefineTable(const QString& path, const QString& table, const QString& from, const QString& to) {
    sqlite3* h = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &h) != SQLITE_OK) {
        sqlite3_close(h);
        return QStringLiteral("cannot open");
    }
    QString definition;
    QStringList indexes;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT type, sql FROM sqlite_master WHERE tbl_name=?1 AND sql IS NOT NULL", -1, &st, nullptr);
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        if (QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == QLatin1String("table")) definition = sql;
        else indexes << sql;
    }
    sqlite3_finalize(st);
    QString result;
    if (!definition.contains(from)) {
        result = QStringLiteral("the definition lacks %1: %2").arg(from, definition);
    } else {
        definition.replace(from, to);
        const QString quoted = QLatin1Char('"') + table + QLatin1Char('"');
        const QByteArray sql = (QStringLiteral("PRAGMA journal_mode=DELETE; BEGIN; ALTER TABLE %1 RENAME TO \"旧表\"; %2; "
                                               "INSERT INTO %1 SELECT * FROM \"旧表\"; DROP TABLE \"旧表\"; %3; COMMIT;")
                                    .arg(quoted, definition, indexes.join(QStringLiteral("; "))))
                                   .toUtf8();
        char* error = nullptr;
        if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) result = QString::fromUtf8(error ? error : "failed");
        sqlite3_free(error);
    }
    sqlite3_close(h);
    return result;
}

} // namespace zt::test
