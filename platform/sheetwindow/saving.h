#pragma once
// Opening and saving a workbook for the user, with the questions a spreadsheet program asks
// when another window of the program has the same file: open it read-only or as a copy, and,
// when the file changed on disk since it was opened, overwrite it, save as another file or
// not save. Every question goes through the dialogs facade.

#include <QString>

namespace sheet {
class Application;
class Workbook;
struct LockOwner;
}

namespace sheetwindow {

// A file at least this large (a year of some 100,000 voucher lines) shows the progress window
// while it is opened or saved: either takes a few seconds.
inline qint64 progressFileBytes = qint64(8) << 20;
// Whether opening or saving the file at `path` shows the progress window.
bool showsProgress(const QString& path);

struct SaveResult {
    enum Outcome { Saved, Cancelled, Failed };
    Outcome outcome = Cancelled;
    QString error;      // Failed: the cause, for the caller's message
};

// Saves the workbook over its own file (without one: as another file). Opened read-only, or
// over a file or into a folder that is read-only, it is offered a save as another file and
// nothing is written; a file another program saved over since it was opened is
// replaced only when the user says so.
SaveResult saveWorkbook(sheet::Workbook& wb);
// Asks for a file (starting at the workbook's own) and saves there, with the same questions.
SaveResult saveWorkbookAs(sheet::Workbook& wb);

// The file a copy of `path` is opened as: "NAME - 副本.EXT", then "NAME - 副本 (2).EXT" …,
// a name no file, no lock and no open workbook of `app` has.
QString copyPathFor(const sheet::Application& app, const QString& path);

enum class HeldChoice { ReadOnly, Copy, Cancel };
// The question when the file the user opens is held by another window of the program.
HeldChoice askAboutHeldFile(const QString& path, const sheet::LockOwner& owner, const QString& copyPath);

// Opens a file for the user to edit: locked against the program's other windows; when one of
// them holds it, asks and opens it read-only or as a copy. A file that no save could replace
// (the file or its folder kept read-only by their permissions) opens read-only, with a message
// that says so (viewOnlyText). nullptr when the user cancelled; a file that does not open
// throws SheetError.
sheet::Workbook* openForEditing(sheet::Application& app, const QString& path);
// What the user is told of such a file: `folder` names the folder that cannot be written,
// empty when it is the file itself.
QString viewOnlyText(const QString& path, const QString& folder);

} // namespace sheetwindow
