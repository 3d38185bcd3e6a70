#pragma once
// What the whole-command benchmarks share: the folder their books are made in once and kept
// (BENCH_BOOKS, default the temporary folder), and a program run to its end in its own process,
// timed by the wall clock and by its user CPU (which a shared machine's load moves less).

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <sys/resource.h>

namespace benchrun {

inline QString booksFolder() {
    const QString dir = qEnvironmentVariableIsSet("BENCH_BOOKS") ? qEnvironmentVariable("BENCH_BOOKS")
                                                                  : QDir::tempPath() + QStringLiteral("/zt-bench-books");
    QDir().mkpath(dir);
    return dir;
}

// Runs the program to its end, its output thrown away; false with the reason when it failed.
inline bool runQuiet(const QString& program, const QStringList& args, QString* error) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1)) {
        *error = program + QStringLiteral(" 未能运行");
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(" 失败，退出码 ") + QString::number(p.exitCode());
        return false;
    }
    return true;
}

// User CPU of the children waited for so far, in ms.
inline double childrenUserMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec) / 1e3;
}

// The wall time of a run, and its user CPU into `cpuMs`; -1 when it failed.
inline double timedMs(const QString& program, const QStringList& args, QString* error, double* cpuMs = nullptr) {
    QElapsedTimer clock;
    clock.start();
    const double cpu = childrenUserMs();
    if (!runQuiet(program, args, error)) return -1;
    if (cpuMs) *cpuMs = childrenUserMs() - cpu;
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace benchrun
