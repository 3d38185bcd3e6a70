#pragma once
// What a compound file (the container of old .xls workbooks, and of workbooks a spreadsheet
// program encrypted with a password) holds, read from its directory alone.

#include <QString>
#include <QStringList>

namespace sheet {

// The names of the streams and storages in a compound file's directory; empty when the file
// is none or its directory cannot be followed (damaged, cut short, a chain that loops).
QStringList compoundFileNames(const QString& path);

// A workbook encrypted with a password: a compound file holding the EncryptionInfo and
// EncryptedPackage streams, in which spreadsheet programs keep an .xlsx they encrypted.
bool isEncryptedWorkbook(const QString& path);

} // namespace sheet
