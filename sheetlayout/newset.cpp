/*
 * Chooses the server template for a new account set and composes its time-stamped local file name,
 * and also derives the numeric system code.
 */
#include "sheetlayout/newset.h"

namespace layout {

NewSetTemplate newSetTemplate(NewSetFormat format, NewSetSystem system, const QDateTime& now) {
    static const char* const xlsm[] = {"01reruzirizedudo2010.xlsm", "11moshushujubiao2010.xlsm",
                                       "21moshushujubiao2010.xlsm", "31moshushujubiao2010.xlsm"};
    static const char* const xls[] = {"02moshushujubiao2003.xls", "12moshushujubiao2003.xls",
                                      "22moshushujubiao2003.xls", "32moshushujubiao2003.xls"};
    // The enum value is the index into both arrays, so their order must follow the enum.
    const int s = static_cast<int>(system);
    const bool isXlsm = format == NewSetFormat::Xlsm;
    const QString server = QLatin1Char('/') + QLatin1String(isXlsm ? xlsm[s] : xls[s]);
    // Government gives "21" as xlsm and "22" as xls.
    const QString prefix = QString::number(s) + (isXlsm ? QLatin1Char('1') : QLatin1Char('2'));
    const QString stamp = now.toString(QStringLiteral("yyyyMMddhhmmss"));
    return {server, prefix + QStringLiteral("墨枢财务基础数据表") + stamp + (isXlsm ? QStringLiteral(".xlsm") : QStringLiteral(".xls"))};
}

// VillageCollective, 3, becomes 30.
int accountingSystemCode(NewSetSystem system) { return static_cast<int>(system) * 10; }

} // namespace layout
