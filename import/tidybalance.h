#pragma once
// Tidying of a balance table exported by another accounting program, the first step of the
// import run over the staging sheet 余额表导入用: the table found by its header words (or a
// merged caption, or how full its rows are), its blank top rows and rows without amounts
// deleted, a 级次 column inserted right of the codes and filled, names without code and path
// prefixes, cleaned and indented, level-1 rows yellow, and a warning when it does not start in
// January.
//
// The run calls TidyBalanceTable on the sheet it selected and copies the returned fields into
// its column map (same names); a stop ends the run with its message.

#include "import/tablesteps.h"
#include "platform/sheet/model.h"

#include <QString>
#include <QStringList>

namespace import {

// The sheet names the import stages its inputs in.
inline const QString kStagedBalanceSheet = QStringLiteral("余额表导入用");
inline const QString kStagedJournalSheet = QStringLiteral("序时账导入用");

// What the recognition and the tidying find: the column map's fields of the table being
// tidied. Rows and columns are 1-based; 0 is not found.
struct TidyFields {
    int balHeaderRow = 0;
    int balTwoRowHeader = 0;
    int stagedFirstDataRow = 0;
    int balUsedRows = 0;
    int balUsedCols = 0;
    int balCodeCol = 0;
    int balNameCol = 0;
    int balTidyLevelCol = 0;
    int balTidyOpeningDebitCol = 0;
    int balTidyOpeningCreditCol = 0;
    int balTidyYearDebitCol = 0;
    int balTidyYearCreditCol = 0;
    int balTidyClosingDebitCol = 0;
    int balTidyClosingCreditCol = 0;
    int balTidyOpeningBalanceCol = 0;
    int balTidyOpeningDirCol = 0;
    int balTidyClosingBalanceCol = 0;
    int balTidyClosingDirCol = 0;
    int balLastRow = 0;
    int balLastCol = 0;
};

struct Recognition {
    TidyFields fields;
    QString stop;       // the numbered message of the first required column missing; empty when all found
};

// Finds header and columns of the balance table on `ws`; reads only.
Recognition RecogniseBalanceTableColumns(const sheet::Worksheet& ws);

struct TidyOutcome {
    TidyFields fields;
    // Set when the run must stop: the message to show (the recognition's numbered message,
    // "未找到结束列", "未找到标题行", or the sheet layer's for a cell that could not be written).
    QString stop;
    QStringList warnings;   // shown and gone on from: the start-period warning
    QStringList notes;      // formatting operations skipped, for the log
    int rowsDeleted = 0;    // rows without amounts deleted
    SheetMoves moves;       // every row and column deleted or inserted, blank top rows too
};

// Tidies the balance table on `ws` in place. The sheet keeps the changes made before a stop.
TidyOutcome TidyBalanceTable(sheet::Worksheet& ws);

// The start-period warning of the rows above the header, or empty: a period like
// 2023年3月-2023年12月 or 2023.03-2023.12 that does not start in January.
QString startPeriodWarning(const sheet::Worksheet& ws, int headerRow, int lastCol);

} // namespace import
