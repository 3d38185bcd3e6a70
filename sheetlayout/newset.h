#pragma once
// The templates new workbook account sets are made from, one per accounting system and file
// format: the start window's new set and the conversion of a database set to a workbook.

#include <QDateTime>
#include <QString>

namespace layout {

// Templates of new workbook account sets, one per accounting system and file format.
enum class NewSetFormat { Xlsm, Xls };
enum class NewSetSystem { SmallEnterprise = 0, NonProfit = 1, Government = 2, VillageCollective = 3 };
struct NewSetTemplate {
    QString serverPath;    // "/01reruzirizedudo2010.xlsm"
    QString localName;     // "01墨枢财务基础数据表" + time stamp + extension
};
NewSetTemplate newSetTemplate(NewSetFormat format, NewSetSystem system, const QDateTime& now);
// The accounting-system code of a system (0, 10, 20, 30).
int accountingSystemCode(NewSetSystem system);


} // namespace layout
