#pragma once
// The template workbooks of new account sets, one per accounting system, and the sample
// account sets, all written into one folder (the build's template folder).

#include <QString>
#include <QStringList>

namespace sheet { class Application; class Workbook; }

namespace tpl {

// File names of the account-set templates, as the new-account-set window fetches them.
QString templateFileName(int system);
// 示例账套.xlsx and the sample database under its download name.
inline const QString kSampleWorkbook = QStringLiteral("示例账套.xlsx");
inline const QString kSampleDatabase = QStringLiteral("shilizhangtao.mdb");
// The table over the voucher lines of 凭证表.
inline const QString kVoucherTableName = QStringLiteral("pingzhengbiao");
// The same table over A2:U4 of 凭证表模板, which a new blank 凭证表 is copied from.
inline const QString kVoucherTemplateTableName = QStringLiteral("pingzhengbiaomuban");
// Sheets of an account-set workbook in order, with whether they are visible.
struct SheetSpec {
    QString name;
    bool visible;
};
// The balance-sheet templates differ by system (0, 10, 20, 30).
std::vector<SheetSpec> accountSetSheets(int system);

// Builds the account-set workbook of a system in memory (all sheets, names, formats).
sheet::Workbook* buildAccountSet(sheet::Application& app, int system);
// Saves a workbook built here: the file, then the table of 凭证表 over A2:U<lastRow>.
void saveAccountSet(sheet::Workbook* wb, const QString& path, int lastVoucherRow = 4);

// Writes the four templates, the print workbooks and the audit templates into folder; returns
// the paths written.
QStringList writeTemplates(const QString& folder);
// Writes the sample workbook and database into folder from the sample tables in sampleDir,
// using the small-enterprise template already written there; returns the paths written.
QStringList writeSamples(const QString& folder, const QString& sampleDir);

} // namespace tpl
