#pragma once
// Adds a spreadsheet table (a list object) to one sheet of a saved workbook file. The sheet
// layer reads, keeps and resizes tables but does not create them, so the generator writes the
// table part into the package itself after saving.

#include <QString>
#include <QStringList>

namespace tpl {

// Adds the table `name` over `ref` (such as "A2:U4") with the given column names to the
// sheet `sheetName` of the .xlsx/.xlsm file at path; rewrites the file atomically. Throws
// std::runtime_error with a Chinese message when the file or the sheet is not as expected.
void addTablePart(const QString& path, const QString& sheetName, const QString& tableName, const QString& ref,
                  const QStringList& columns);

} // namespace tpl
