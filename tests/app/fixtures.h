#pragma once
// Account-set workbooks built with the sheet API for the start-up tests.

#include <QString>
#include <QStringList>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace zt::test {

// Closes every workbook of the program's spreadsheet application and empties AppState.
void resetSpreadsheet();

// A new workbook in the program's application with 凭证表, 科目设置表 and 账套基础信息表
// (titles and headers only); `extraSheets` are added after them.
sheet::Workbook* newAccountSet(const QStringList& extraSheets = {});
// One voucher line in row r of 凭证表: date, number, code, name.
void putVoucher(sheet::Workbook* wb, int row, int year, int month, int day, const QString& code,
                const QString& name = QString());
// One chart row: code (as a number), level, name, category, direction.
void putAccount(sheet::Workbook* wb, int row, const QString& code, int level, const QString& name,
                const QString& category = QString(), const QString& direction = QString());
sheet::Worksheet* sheetOf(sheet::Workbook* wb, const QString& name);

} // namespace zt::test
