#pragma once
// Builds small workbook packages part by part, the way other programs write them.

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace sheettest {

using Parts = std::vector<std::pair<QString, QByteArray>>;

// Writes a zip with the parts in order.
void writeZip(const QString& path, const Parts& parts);
// The minimal parts of a workbook with the given sheet XML bodies (sheetData and what
// follows), named Sheet1, Sheet2 ...; extra parts are appended.
Parts basicWorkbook(const std::vector<QByteArray>& sheetBodies, const QByteArray& sharedStrings = QByteArray(),
                    const QByteArray& workbookExtra = QByteArray());
QByteArray readZipEntry(const QString& path, const QString& name);

} // namespace sheettest
