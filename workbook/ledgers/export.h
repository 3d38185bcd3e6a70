#pragma once
// The bulk export of the ledger tab (导出电子账本): the ledger of every listed account,
// built one after another with the ledger builder, moved into one print workbook made from
// the export template, with a table of contents on 总目录.

#include <QString>
#include <QtGlobal>
#include <functional>

namespace sheet { class Application; class Workbook; }
namespace app {
class LedgerPage;
struct AppState;
}

namespace ledgers {

inline const QString kExportTemplatePath = QStringLiteral("/03dayinyongmingxizhang.xlsm");
inline const QString kContentsSheet = QStringLiteral("总目录");

// The notice window the export shows while it builds (the program hangs its window in).
struct ExportNotice {
    std::function<void()> show;
    std::function<void(const QString& current, const QString& progress)> update;
    std::function<void()> hide;
};
ExportNotice& exportNotice();

// Exports the listed ledgers into a new file in `folder` (the program folder when empty): the
// accounts' (the used ones), or in the comprehensive auxiliary mode the listed items' that
// have openings or lines, named 明细账1, 明细账2 ... in list order.
// Returns the export file's path, or an empty text when nothing was exported (cancelled,
// or stopped with a message). Every way out shows the sheet windows again, restores the
// switches and the user's ledger format; a failure after the first ledger was built also
// removes the export's ledger sheets from the account set and the half-made export file.
QString exportLedgers(app::AppState& as, app::LedgerPage& page, const QString& folder = QString());

// Moves the named sheets of `from` after the last sheet of `target`, in order, all or
// nothing: on a failure both workbooks stay as they were. The copies keep values, formats,
// merges, comments, conditional formats, page set-up, frozen panes and sheet-scoped names.
void moveSheetsAfterLast(sheet::Workbook& from, const QStringList& names, sheet::Workbook& target);

// The export workbook's own procedures: "shanchudaima10" (fills 总目录 in the active
// workbook) and "guanbibeifen" (nothing to switch off here).
void registerExportMacros(sheet::Application& app);
// What "shanchudaima10" does to a workbook: one line of 总目录 per sheet after it.
void fillContents(sheet::Workbook& wb);

// The milliseconds of the last export's stages, for the command line.
struct ExportTimes {
    int ledgers = 0;
    qint64 building = 0, moving = 0, contents = 0, saving = 0;
};
ExportTimes& lastExportTimes();

// Tests force a failure: called with "move" before sheet i (0-based) moves, and with "save"
// before the export file is saved.
std::function<void(const QString& stage, int i)>& exportFault();

} // namespace ledgers
