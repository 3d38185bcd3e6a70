#pragma once
// The balance sheets of a database account set, computed on a request: the fillers'
// computation behind the pages and the tool, and the two exports into a new workbook made
// from the print workbook. What the program state gives and keeps is the handlers' part
// (database/statements/ui/sheetruns.h).

#include "accounting/period.h"
#include "database/books/engine.h"
#include "database/statements/balancesheet.h"
#include "database/statements/sheetexport.h"
#include "platform/ui/core/talk.h"

#include <optional>

namespace dbstatements {

// The form of a page tab (29, 33); none for another tab.
std::optional<SheetForm> sheetFormOfTab(int tab);

// What a balance-sheet run is asked: the account-set file, the year and end month, the
// balance options, and whether the balance checks run (not while an export runs). Item rows
// are never asked for: a balance sheet sums accounts.
struct SheetRunRequest {
    QString mdbPath;
    int year = 0;
    int month = 12;
    bool crossYear = false;
    bool keepEmpty = false;
    bool checks = true;
};

// A run: the balance run (the file's settings for the program to keep, its messages, how it
// stopped), then the line tables, or the stop of a level-1 account without a line.
struct SheetRun {
    dbbooks::DbRun balances;
    std::optional<accounting::LineMap> lines;
    QString lineStop;   // shown under accounting::runTitle(), OK only
    bool unbalanced = false;   // the lines' totals differ (sheetBalances): a warning after the messages
};

// zcbiao01xieru / zcbiao11xieru without the grid: the balance engine for the request, then
// the line tables. Shows nothing.
SheetRun computeSheetLines(SheetForm form, const SheetRunRequest& rq);
// Tells what a run left to say, in order: the balance run's messages, then the line stop.
void showSheetRunMessages(const SheetRun& run, const ui::Talk& talk);

// The page's cell texts of a computation: the laid-out table with the amounts written.
CellTable sheetCells(SheetForm form, const accounting::LineMap& lines);

// The header of an export: unit, signatories (settings rows 2, 3, 6, 4) and the accounting
// system read from the account set, the period given.
SheetHeader exportHeader(const QString& mdbPath, accounting::YearMonth period);

// Command39's sheet: 资产负债表 in a new workbook from 资产负债表模板03 with the lines of a
// run. nullptr when the workbook could not be made (its message told).
sheet::Workbook* writeSmallEnterpriseExport(sheet::Application& xl, const accounting::LineMap& lines, const SheetHeader& header,
                                            const ui::Talk& talk);
// The period of Command88's export: the date the page's label shows when it reads as one,
// else `current`.
accounting::YearMonth nonProfitExportPeriod(const QString& dateCaption, accounting::YearMonth current);
// Command88's sheet: 资产负债表 from 资产负债表模板10 with the texts of the page's grid.
sheet::Workbook* writeNonProfitExport(sheet::Application& xl, const CellTable& grid, const SheetHeader& header,
                                      const ui::Talk& talk);

// The opening and closing every export shares. printWorkbookThere fetches the print workbook
// when missing; false with its message told when it still is. openExportWorkbook makes a new
// workbook holding a copy of its template sheet as `outputName`; nullptr when it stopped (its
// message told). finishExport puts alerts, screen updating and automatic calculation back on
// and fits the numbers of the sheet written to their columns (an amount wider than its column
// prints whole, smaller).
bool printWorkbookThere(const ui::Talk& talk);
sheet::Workbook* openExportWorkbook(sheet::Application& xl, const QString& templateName, const QString& outputName,
                                    const ui::Talk& talk);
void finishExport(sheet::Application& xl, sheet::Worksheet& written);

} // namespace dbstatements
