#pragma once
// The table (list object) over the voucher sheet's lines, and adding a table to one sheet of
// a saved workbook file.

#include <QString>
#include <QStringList>

namespace sheet { class Worksheet; }

namespace tpl {

// Gives the sheet the table `name` over `ref` (such as "A2:U4"), in the plain look of the
// templates; a table of that name already there is resized to it.
void setVoucherTable(sheet::Worksheet* ws, const QString& name, const QString& ref);

// Adds the table `name` over `ref` with the given column names (written into the header row)
// to the sheet `sheetName` of the .xlsx/.xlsm file at path; rewrites the file atomically.
// Throws std::runtime_error with a Chinese message when the file or the sheet is not as
// expected, leaving the file as it was.
void addTablePart(const QString& path, const QString& sheetName, const QString& tableName, const QString& ref,
                  const QStringList& columns);

} // namespace tpl
