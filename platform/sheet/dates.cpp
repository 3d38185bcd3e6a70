#include "platform/sheet/dates.h"

#include "platform/sheet/formula/formula.h"

#include <cmath>

namespace sheet {

// Serial arithmetic lives in the formula engine; these wrap it in Qt's date types.

double serialFromDate(const QDate& d, bool date1904) {
    double serial = 0;
    if (d.isValid() && formula::dateToSerial(d.year(), d.month(), d.day(), date1904, &serial)) return serial;
    // outside the spreadsheet's range: count the days all the same
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 31);
    const qint64 days = epoch.daysTo(d);
    return static_cast<double>(date1904 || days < 60 ? days : days + 1);
}

QDate dateFromSerial(double serial, bool date1904, bool* phantom) {
    if (phantom) *phantom = false;
    int y = 0, m = 0, d = 0;
    const double day = std::floor(serial + 1e-9);
    if (!formula::serialToDate(day, date1904, &y, &m, &d)) {
        // before the epoch (1904 system) or past 9999: plain day counting
        if (!date1904 || !std::isfinite(day) || std::fabs(day) > 4e6) return QDate();
        return QDate(1904, 1, 1).addDays(static_cast<qint64>(day));
    }
    if (!date1904 && y == 1900 && m == 2 && d == 29) {
        if (phantom) *phantom = true;
        return QDate();
    }
    if (d == 0) return QDate(1899, 12, 31);
    return QDate(y, m, d);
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
