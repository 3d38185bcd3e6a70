#pragma once
// The process's resident memory for the benchmarks' memory counters (Linux /proc): as it stands,
// and the highest since the peak was last reset, in megabytes.

#include <QFile>
#include <QString>

namespace benchmem {

// "VmRSS" now, or "VmHWM" the peak.
inline double residentMb(const char* field = "VmRSS") {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name)) return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

inline double peakMb() { return residentMb("VmHWM"); }

// The peak starts again from what the process holds now.
inline void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

} // namespace benchmem
