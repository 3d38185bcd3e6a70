// Fuzz target: the input is a damaged account-set database (with its -wal file and -shm index
// when it holds them, see store.h). It is checked, opened and its settings loaded, each as the
// program does; a file refused by the check must leave its folder exactly as it was, every
// file's bytes included, but for the copy of a damaged log kept aside (its bytes those of the
// log), and a file the check passed must open.
#include "fuzz/roundtrip.h"
#include "fuzz/store.h"

#include "database/store/schema.h"
#include "database/store/settings.h"
#include "platform/db/db.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>

#include <sqlite3.h>

namespace {

// Every file of the folder with its bytes.
std::map<QString, QByteArray> folder(const QString& dir) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(QDir(dir).filePath(name));
        files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    return files;
}

void clear(const QString& dir) {
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) QFile::remove(QDir(dir).filePath(name));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString dir = [] {
        const QString d = fuzz::workDir() + QStringLiteral("/store");
        QDir().mkpath(d);
        return d;
    }();
    clear(dir);
    const fuzz::StoreInput input =
        fuzz::splitStoreInput(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QString path = dir + QStringLiteral("/账套.mdb");
    fuzz::writeFile(path, input.file);
    if (!input.wal.isEmpty()) fuzz::writeFile(path + QStringLiteral("-wal"), input.wal);
    if (input.hasShm) fuzz::writeFile(path + QStringLiteral("-shm"), input.shm);
    const std::map<QString, QByteArray> before = folder(dir);

    const QString problem = db::Connection::check(path, store::accountSetRequirements());
    QString opened;
    store::OpenAccountSetDatabase(dir, QStringLiteral("账套.mdb"), &opened);
    if (problem.isEmpty()) {
        // what the check passed opens for writing (a log or index left by a killed program
        // recovered), unless only its later pages are damaged
        try {
            db::Connection c(path, store::accountSetRequirements());
        } catch (const db::Error& e) {
            if (e.engineCode() == SQLITE_PROTOCOL) {
                std::fprintf(stderr, "\n==== store: a file the check passed cannot be opened\n---- %s\n", e.message().toUtf8().constData());
                std::abort();
            }
        }
    }
    try {
        store::AccountSetSettings s;
        store::LoadAccountSetSettings(path, s, QDate(2025, 6, 30));
    } catch (const db::Error&) {
        // refused or stopped with its message: what counts is that nothing else happened
    }
    if (!problem.isEmpty()) {
        std::map<QString, QByteArray> after = folder(dir);
        const auto log = before.find(QStringLiteral("账套.mdb-wal"));
        for (auto it = after.begin(); it != after.end();) {
            const bool keptLog = it->first.startsWith(QStringLiteral("账套.mdb-wal.damaged-")) && log != before.end() && it->second == log->second;
            it = keptLog ? after.erase(it) : std::next(it);
        }
        if (after != before) {
            std::fprintf(stderr, "\n==== store: a refused file's folder changed\n---- refusal: %s\n", problem.toUtf8().constData());
            for (const auto& [name, bytes] : after) {
                const auto was = before.find(name);
                if (was == before.end()) std::fprintf(stderr, "---- new: %s (%lld bytes)\n", name.toUtf8().constData(), qint64(bytes.size()));
                else if (was->second != bytes) std::fprintf(stderr, "---- changed: %s\n", name.toUtf8().constData());
            }
            for (const auto& [name, bytes] : before)
                if (!after.count(name)) std::fprintf(stderr, "---- gone: %s\n", name.toUtf8().constData());
            std::abort();
        }
    }
    clear(dir);
    return 0;
}
