#pragma once
// Shared by the fuzz targets: a workbook file is opened, dumped, saved, opened again and dumped
// again; the two dumps must agree.

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace fuzz {

// A fresh folder for this process's files, removed at exit: under $ZT_FUZZ_TMP, else in
// memory when /dev/shm exists.
const QString& workDir();

void writeFile(const QString& path, const QByteArray& bytes);

// Opens path through the sheet layer. A refusal (SheetError) ends the round trip quietly.
// Otherwise saves the workbook (as .xlsm or .xlsx; every sheet rewritten when rewriteAll),
// opens the saved file and aborts with both dumps when they differ or the saved file is
// refused. Returns true when the first open succeeded.
bool roundTrip(const QString& path, bool saveAsXlsm, bool rewriteAll);

} // namespace fuzz
