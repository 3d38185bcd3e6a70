#pragma once
// Builds small workbook packages part by part, the way other programs write them.

#include "platform/sheet/model.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace sheettest {

using Parts = std::vector<std::pair<QString, QByteArray>>;

// Writes a zip with the parts in order.
void writeZip(const QString& path, const Parts& parts);
// The minimal parts of a workbook with the given sheet XML bodies (sheetData and what
// follows), named Sheet1, Sheet2 ...; extra parts are appended.
Parts basicWorkbook(const std::vector<QByteArray>& sheetBodies, const QByteArray& sharedStrings = QByteArray(),
                    const QByteArray& workbookExtra = QByteArray());
// With `stored`, the entry's bytes as stored in the zip (compressed).
QByteArray readZipEntry(const QString& path, const QString& name, bool stored = false);
// The entry names of a zip in stored order; empty when it does not open.
QStringList zipNames(const QString& path);
// The package at `from` again at `to` as another program's zip writer stores it: the same
// parts, compressed otherwise, so that a part a later save writes anew shows in its stored
// bytes.
void repack(const QString& from, const QString& to);
// Rewrites cell `ref` of sheet `sheetName` in the saved file at `path` as a number cell holding
// `stored` as its value, as another program's writer may store one ("abc", "1e400"); its style
// stays. False when the sheet or the cell is not in the file.
bool storeInNumberCell(const QString& path, const QString& sheetName, const QString& ref, const QByteArray& stored);

// A compound file (the container of old .xls workbooks and of encrypted ones) whose root holds
// streams of these names (at most three), empty: enough for what reads its directory.
QByteArray compoundFile(const QStringList& streams);

// The number of a process that has ended and been reaped (0 when none could be started).
int deadPid();

// One new workbook with its first sheet, for tests that work on cells in memory.
class SheetTest : public ::testing::Test {
public:
    sheet::Application app;
    sheet::Workbook* wb = app.Add();
    sheet::Worksheet* ws = wb->Sheets(1);
    sheet::Range at(const char* a1) { return ws->RangeA1(QString::fromLatin1(a1)); }
    sheet::CellValue v(const char* a1) { return at(a1).Value2(); }
};

} // namespace sheettest
