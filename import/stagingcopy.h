#pragma once
// The copy of another program's export into the account set as a staging sheet in one step:
// the export's sheet holding the table (the first, unless the import's recogniser finds the
// table's header only on a later one, behind a cover page) copied whole (merges and borders,
// which the tidying reads) in front of 凭证表, renamed 序时账导入用 or 余额表导入用, the title
// rows above its table deleted (what the import reads there kept in a name of the sheet: the
// period a balance table's title rows state, kStatedPeriodName, which the import compares at,
// and a journal's title, kJournalTitleName, whose year it may read), the export closed unsaved.
// The copy holds what the export's cells show, never its formulas. One message in every outcome; an export of several sheets
// none of which holds the table is refused naming them.
//
// The window's two copy buttons call chooseExport (the active workbook when it is not the
// account set, else the file the user picks) and then copyExportToStaging. A file opened for
// a copy is closed in every outcome: copied or refused, it never stays for another copy.

#include "platform/sheet/model.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace import {

enum class StagingKind { Journal, Balance };

QString stagingSheetName(StagingKind kind);

// The four messages of a copy: no export, the account set itself in front, the staging sheet
// already holding data, done.
enum class StagingMessage { NoExport, AccountSetInFront, StagingExists, Copied };
QString stagingMessage(StagingKind kind, StagingMessage which);

struct ExportChoice {
    sheet::Workbook* book = nullptr;   // null: none chosen (cancelled) or refused
    QString refusal;                   // why the chosen file could not be opened
    bool cancelled = false;            // the user picked no file: nothing to say
    bool opened = false;               // `book` was opened for this copy, not found open
};

// The export to copy: the application's active workbook when it is another one than the
// account set; otherwise the file `askPath` returns (empty: cancelled), opened. An .xls file
// is refused with the layer's message and how to convert it; it is never read.
ExportChoice chooseExport(sheet::Application& app, sheet::Workbook* accountSet, const std::function<QString()>& askPath);

struct StagingCopyRequest {
    sheet::Workbook* accountSet = nullptr;   // the attached account set
    sheet::Workbook* source = nullptr;       // the export; null gives the first message
    StagingKind kind = StagingKind::Balance;
    // The export was opened for this copy (ExportChoice::opened): a refusal closes it again,
    // so that it is not left in front for the next copy to take.
    bool sourceOpened = false;
};

struct StagingCopyOutcome {
    bool copied = false;
    QString message;          // the message to show, in every outcome
    int rowsDeleted = 0;      // title rows removed above the table
    QStringList notes;        // for the log: an empty staging sheet replaced, a later sheet copied, no table start found
};

StagingCopyOutcome copyExportToStaging(const StagingCopyRequest& request);

} // namespace import
