#pragma once
// The bulk export of the ledger tab (导出电子账本): the ledger of every listed account,
// built one after another with the ledger builder, each moved into one print workbook made
// from the export template as it is built, with a table of contents on 总目录.

#include "workbook/ledgers/auxledger.h"

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace sheet { class Application; class Workbook; class WorkFolder; }

namespace ledgers {

inline const QString kExportTemplatePath = QStringLiteral("/03dayinyongmingxizhang.xlsm");
inline const QString kContentsSheet = QStringLiteral("总目录");

// What the export is asked for. The handler asks the notice first, decides items or accounts
// and lists the accounts; the export goes in steps so the handler can hide and show the
// windows between them.
struct LedgerExportRequest {
    QStringList lines;              // the listed ledgers, in list order
    bool items = false;             // the lines are items (the comprehensive auxiliary mode)
    bool detail = true;             // 明细账: quantity and currency accounts in their formats; 总账: three-column
    LedgerBuildRequest ledger;              // what every account's ledger shares (its account and format set per line)
    ItemLedgerRequest itemLedger;      // what every item's ledger shares
    QString folder;                 // where the export file goes (the program folder when empty)
    double now = 0;                 // the clock (a VB date) that names the file
};

// The item lines the export builds: a category (a one-digit code) is left out when an item of
// it is listed too, since its ledger would repeat every line of its items' ledgers.
QStringList exportedItemLines(const QStringList& lines);

// Step one: the account set can be exported (账套基础信息表, its year cells C33 and C34,
// 科目设置表 and 凭证表).
std::optional<ui::Stop> checkExport(sheet::Workbook& wb);

// Step two: the list is not empty, no sheet is in the way, the export file is named and its
// template fetched.
struct ExportPlan {
    std::optional<ui::Stop> stop;
    QString path;                   // the export file, written by the last step
    // the template as fetched, in a work folder beside the export file until the plan goes
    QString fetched;
    std::shared_ptr<const sheet::WorkFolder> work;
    QHash<double, int> formats;     // the format of every account by code value
    sheet::Application* application = nullptr;   // the request's spreadsheet (null: the workbook's)
};
ExportPlan planExport(sheet::Workbook& wb, const LedgerExportRequest& spec);

// Step three: the export file, opened from the fetched template (it takes its name only when
// saved); the account set's workbook is the active one again.
struct ExportFile {
    std::optional<ui::Stop> stop;
    sheet::Workbook* exportBook = nullptr;   // also after a stop, for the undo
};
ExportFile openExport(sheet::Workbook& wb, const ExportPlan& plan);

// Step four: the ledgers, one after another, renamed 明细账1, 明细账2 ... and copied after the
// last sheet of `exportBook` as each is built. A ledger leaves the account set once the next
// one is built: the set holds at most two, and each is placed, and the set's active sheet left,
// as when every ledger stayed in the set until the end.
// `progress` is told each line before its ledger is built; `pickItem` may set the item of an
// account with items in the single-item mode (category given), as the list click asks.
struct ExportBuild {
    std::optional<ui::Stop> stop;
    QStringList built;
    std::vector<ui::Stop> skipped;      // the stops of ledgers left out, in order, to be told
};
ExportBuild buildExportSheets(sheet::Workbook& wb, const LedgerExportRequest& spec, const ExportPlan& plan,
                              sheet::Workbook& exportBook, const std::function<void(int i, const QString& line)>& progress,
                              const std::function<void(int category, LedgerBuildRequest& ledger)>& pickItem = {});

// Step five: 总目录 is filled and the export file saved.
std::optional<ui::Stop> finishExport(const ExportPlan& plan, sheet::Workbook& exportBook);

// The closing message: an export file beside the account set is said to be there, one
// elsewhere (a folder given to the export, or the program folder away from the account set)
// is named by its path.
QString exportDoneMessage(const QString& exportPath, const QString& accountSetPath);

// After a stop past step two: the ledger sheets built come out of the account set, the export
// file is closed and removed.
void undoExport(sheet::Workbook& wb, const QStringList& built, sheet::Workbook* exportBook, const QString& path);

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

// Tests force a failure: called with "move" before sheet i (0-based) moves into the export
// file, and with "save" before the export file is saved.
std::function<void(const QString& stage, int i)>& exportFault();

} // namespace ledgers
