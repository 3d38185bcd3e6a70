#pragma once
// The workbook macros of an account set are native procedures registered by name with the
// spreadsheet application. Files carry no macro code, so "the workbook has macros" and
// "its macros ran" are answered by these registrations.

#include <QString>
#include <QStringList>
#include <functional>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
struct Area;
}

namespace layout {

// The procedure that runs when an account-set workbook opens: it leaves the template's
// welcome sheet 首页 for 凭证表.
inline const QString kWorkbookOpenMacro = QStringLiteral("Workbook_Open");

// Registers a workbook macro under its name (other areas register theirs the same way).
void registerWorkbookMacro(sheet::Application& app, const QString& name, std::function<void(sheet::Application&)> body);
// Registers the macros start-up needs (the opening macro); the other areas register theirs.
void registerStartupMacros(sheet::Application& app);
// Names registered with that application, in registration order.
QStringList workbookMacroNames(const sheet::Application& app);
// The stand-in for the line count of the workbook's macro project.
int workbookMacroLineCount(const sheet::Application& app);

// Runs the opening macro on a workbook just opened (as the spreadsheet does on opening).
void runWorkbookOpen(sheet::Application& app);

// The workbook's own event procedures, registered per kind of workbook and sheet name: the
// application's change event (user edits and code writes while EnableEvents is on) goes
// to the procedure of the written sheet, the before-save event to the workbook kind's one.
enum class WorkbookKind { AccountSet, Other };
// An account-set workbook holds 凭证表 and 账套基础信息表.
WorkbookKind workbookKind(const sheet::Workbook& wb);
using ChangeProcedure = std::function<void(sheet::Worksheet&, const sheet::Area&)>;
using BeforeSaveProcedure = std::function<void(sheet::Workbook&, const QString& path)>;
void registerChangeProcedure(sheet::Application& app, WorkbookKind kind, const QString& sheetName, ChangeProcedure p);
void registerBeforeSaveProcedure(sheet::Application& app, WorkbookKind kind, BeforeSaveProcedure p);
// The selection change event (the user's selection and code's Range::Select while EnableEvents
// is on) goes to the procedure of the selected sheet, given the new selection.
using SelectionProcedure = std::function<void(sheet::Worksheet&, const sheet::Area&)>;
void registerSelectionProcedure(sheet::Application& app, WorkbookKind kind, const QString& sheetName, SelectionProcedure p);
bool hasSelectionProcedure(const sheet::Application& app, WorkbookKind kind, const QString& sheetName);

} // namespace layout
