#pragma once
// Workbooks of this test program that LibreOffice turns into CSV, all in one LibreOffice run:
// its start-up costs several times what converting one more workbook does. Each case registers
// a writer for its file at start-up; the first case that asks for a CSV has every registered
// file written and converted, and the later ones read their own result.
#include <QString>
#include <QStringList>

#include <functional>

namespace sheettest {

// Registers `write`, which saves the workbook "<name>.xlsx" to the path it is given. Returns
// true so that it can initialise a static at namespace scope.
bool convertToCsvWithOthers(const QString& name, std::function<void(const QString& path)> write);

struct LibreOfficeCsv {
    QStringList lines;  // the first sheet's CSV, line by line; empty when LibreOffice made none
    QString error;      // why there is none (the run failed or made no CSV): the file and LibreOffice's log
};

// LibreOffice's CSV (comma, quote, UTF-8) of the registered workbook `name`.
LibreOfficeCsv libreOfficeCsvOf(const QString& name);

} // namespace sheettest
