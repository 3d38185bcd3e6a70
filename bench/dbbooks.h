#pragma once
// What the database benchmarks share: generated books, each size made once per run in a
// scratch folder (the program folder of the run as well), a book opened for a report period,
// fresh copies for benchmarks that write, and the main that runs them with the settings loader wired as the program wires it.

#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "database/store/ui/hooks.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <tuple>

namespace benchdb {

inline QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// The book of that workbook system (0 small enterprise, 10 non-profit) and size, its years
// ending in 2025, made on first use.
inline QString systemBook(int system, int accounts, int lines, int years = 1) {
    static std::map<std::tuple<int, int, int, int>, QString> made;
    QString& path = made[{system, accounts, lines, years}];
    if (path.isEmpty()) {
        path = scratch().filePath(QStringLiteral("book-%1-%2-%3-%4.mdb").arg(system).arg(accounts).arg(lines).arg(years));
        bookgen::writeDatabaseBook(bookgen::generateSystemBook(system, accounts, lines, 2025, years), path);
    }
    return path;
}

// The book at `path` as the open account set, its settings loaded, reporting the months
// startMonth to endMonth of `year` (quarter 0 for a month, else the quarter 1-4).
inline void openBook(const QString& path, int year, int startMonth, int endMonth, int quarter = 0) {
    auto& as = app::state();
    as.params.g_mdbPath = path;
    dbstoreui::loadSettings();
    as.period.g_reportYear = year;
    as.period.g_reportStartMonth = startMonth;
    as.period.g_reportEndMonth = endMonth;
    as.period.g_reportQuarter = std::int16_t(quarter);
}

// The small-enterprise book of that size.
inline QString book(int accounts, int lines, int years) { return systemBook(0, accounts, lines, years); }

inline QString copyOf(int accounts, int lines, int years) {
    static int n = 0;
    const QString path = scratch().filePath(QStringLiteral("copy%1.mdb").arg(++n));
    QFile::copy(book(accounts, lines, years), path);
    return path;
}

// The benchmarks' main: the scratch folder as the program folder of the working window, the
// settings loader reading and filling the program state.
inline int runBenchmarks(int argc, char** argv) {
    qputenv("ZHANGTAO_HOME", scratch().path().toUtf8());
    QApplication qapp(argc, argv);
    dbstoreui::hooks().accountSetPath = [] { return app::state().params.g_mdbPath; };
    dbstoreui::hooks().settingsLoaded = app::takeDatabaseSettings;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchdb
