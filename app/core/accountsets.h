#pragma once
// Account-set files of the program folder: the start window's list, the opening of a
// workbook account set into the spreadsheet application, and the template files from which
// new workbook account sets are made.

#include <QString>
#include <QStringList>
#include <functional>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
}
namespace store {
struct AccountSetSettings;
}

namespace app {

// Files of the folder matching "*.x*" (workbooks) whose sheets include 凭证表, then "*.mdb",
// names only, each group in name order. A workbook is judged by its workbook part alone.
QStringList listAccountSetFiles(const QString& folder);
// The start window takes a name holding ".mdb" anywhere as a database account set.
bool isDatabaseChoice(const QString& fileName);
// The path of a database account set of the program folder chosen in the start window, after
// the storage has checked that it opens as an account set (nothing is written). Returns the
// path, or an empty text and the message in *problem.
QString checkedDatabasePath(const QString& fileName, QString* problem);
// Takes what a load of a database account set's settings shares with the whole program into
// the program state: unit name, system, code structure, voucher word, the voucher span, and
// the report year when the load set one. main/ hands it to the storage's windows.
void takeDatabaseSettings(const store::AccountSetSettings& s);

// The sample account set and where the download server keeps it.
inline const QString kSampleFileName = QStringLiteral("示例账套.mdb");
inline const QString kSampleServerPath = QStringLiteral("/shilizhangtao.mdb");
// The sample also comes as a workbook account set, fetched with the database one.
inline const QString kSampleWorkbookName = QStringLiteral("示例账套.xlsx");
inline const QString kSampleWorkbookServerPath = QStringLiteral("/示例账套.xlsx");

// What saves, commands and conversions killed half way left in `folder`, once their process
// is gone: the sheet layer's temporaries, work folders and locks, and the database files a
// conversion or a new account set was building. The program runs it for its folder at start,
// the tools (removeLeftoversBeside) for the folders of the files they are given.
void removeLeftovers(const QString& folder);
void removeLeftoversBeside(const QStringList& files);

// Opens a workbook file into the program's spreadsheet application and runs its opening
// macro. Returns the workbook, or nullptr with the reason in *problem (empty when `open`
// returned none: the user chose not to open it). `open` opens the file into the application
// (the windows' opening for editing, with its questions); without one it is opened as a
// command opens a file.
using WorkbookOpener = std::function<sheet::Workbook*(sheet::Application&)>;
sheet::Workbook* openWorkbookFile(const QString& path, QString* problem, const WorkbookOpener& open = {});

// Steps after opening: g_workbook, its precision, the active sheet, the used rows of 凭证表,
// its code structure, the unit name and the accounting system (0 when C53 is empty or
// unreadable). Failures of single steps are skipped.
void recordOpenedWorkbook(sheet::Workbook* wb);

enum class MacroCheck { Healthy, CodeMissing, NotRun };
// The two macro tests: the macro project has code, and the opening macro moved the
// workbook off 首页 (activeSheet is the sheet taken after opening).
MacroCheck checkWorkbookMacros(const sheet::Application& app, const sheet::Worksheet* activeSheet);
// Whether the application is the WPS spreadsheet (its caption says so).
bool isWpsSpreadsheet(const sheet::Application& app);

} // namespace app
