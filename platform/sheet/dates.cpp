#include "platform/sheet/dates.h"

#include <cmath>

namespace sheet {

namespace {
const QDate kVbEpoch(1899, 12, 30);
const QDate k1904Epoch(1904, 1, 1);
}

double serialFromDate(const QDate& d, bool date1904) {
    if (date1904) return static_cast<double>(k1904Epoch.daysTo(d));
    const qint64 vb = kVbEpoch.daysTo(d);
    // Before 1900-03-01 the 1900 system is one day behind the true count.
    return static_cast<double>(vb < 61 ? vb - 1 : vb);
}

QDate dateFromSerial(double serial, bool date1904, bool* phantom) {
    if (phantom) *phantom = false;
    const qint64 day = static_cast<qint64>(std::floor(serial + 1e-9));
    if (date1904) return k1904Epoch.addDays(day);
    if (day == 60) {
        if (phantom) *phantom = true;
        return QDate();
    }
    return kVbEpoch.addDays(day < 60 ? day + 1 : day);
}

QTime timeFromSerial(double serial) {
    double frac = serial - std::floor(serial);
    qint64 ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000) ms = 0;
    return QTime(0, 0).addMSecs(static_cast<int>(ms));
}

double serialToVbDate(double serial, bool date1904) {
    if (date1904) return serial + 1462;
    if (serial < 60 && serial >= 0) return serial + 1;   // 60 stays: the phantom day has no VB date
    return serial;
}

double vbDateToSerial(double vbDate, bool date1904) {
    if (date1904) return vbDate - 1462;
    if (vbDate < 61 && vbDate >= 1) return vbDate - 1;
    return vbDate;
}

} // namespace sheet
