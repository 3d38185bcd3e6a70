#pragma once
// Spreadsheet date serials. The 1900 system counts 1900-01-01 as 1 and keeps the old
// phantom day 1900-02-29 (serial 60); the 1904 system counts 1904-01-01 as 0. Outside this
// file dates travel as VB dates (days since 1899-12-30), which equal 1900 serials from
// 1900-03-01 on.

#include <QDate>
#include <QTime>

namespace sheet {

double serialFromDate(const QDate& d, bool date1904);
// The date part of a serial; serial 60 of the 1900 system gives an invalid QDate (the
// phantom day) and sets *phantom.
QDate dateFromSerial(double serial, bool date1904, bool* phantom = nullptr);
QTime timeFromSerial(double serial);                 // the fraction as a time, rounded to ms

double serialToVbDate(double serial, bool date1904);
double vbDateToSerial(double vbDate, bool date1904);

} // namespace sheet
