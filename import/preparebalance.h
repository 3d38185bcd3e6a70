#pragma once
// Preparation of the staged balance table 余额表导入用 after its tidying: the table found
// again by its own rules, a currency column that only says 人民币 dropped, names without code
// and path prefixes, rows without amounts deleted, the columns 级次 and 是否辅助核算代码 found
// or inserted, the rows the journal names as auxiliary detail marked 是 (a code it brackets
// as an item's beside another account, "应收账款-[001]甲公司", with the row's name, and posts
// no line to) with a pause for the user's own marks, whether the codes are dotted (the deleted rows' codes
// count: a table whose one dotted code is on a row without amounts still means its codes so),
// and the levels, indents and yellow level-1 rows written.
//
// The run calls PrepareStagedBalanceTable with the import workbook after the tidying and
// copies the returned fields into its column map; a stop ends the run (its message shown
// when not empty). The sheet keeps its changes in every outcome: the user marks rows and
// runs again.

#include "import/tablesteps.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/talk.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace import {

// The column map's fields the preparation leaves. Rows and columns are 1-based; 0 not found.
struct PrepareFields {
    int balHeaderRow = 0;
    int balLastRow = 0;
    int balLastCol = 0;
    int balUsedRows = 0;
    int balUsedCols = 0;
    int balCodeCol = 0;
    int balNameCol = 0;
    int balLevelCol = 0;
    int balAuxFlagCol = 0;
    int balDottedCodes = 0;
};

// The pause question: its title and text, asked when rows were marked.
inline const QString kPauseTitle = QStringLiteral("      暂停以进行辅助核算明细标记提示：");
QString pauseQuestion();

struct PrepareRequest {
    sheet::Workbook* workbook = nullptr;    // the import workbook: 余额表导入用 and 序时账导入用
    // The pause question, Yes/No with No the default: only Yes goes on; unanswered it stops.
    ui::Talk talk;
    // The tidying's moves: the codes of the rows it deleted for holding no amounts are the
    // table's when whether its codes are dotted is decided.
    const SheetMoves* tidied = nullptr;
};

struct PrepareOutcome {
    PrepareFields fields;
    bool stopped = false;   // the run stops (g_stepFailed 1)
    QString stop;           // its message; empty when the user answered No at the pause
    std::vector<int> markedRows;   // rows this run marked 是
    bool asked = false;            // the pause question was asked
    QStringList notes;             // formatting operations skipped, for the log
    SheetMoves moves;              // the currency column, the rows and the columns it moved
};

PrepareOutcome PrepareStagedBalanceTable(const PrepareRequest& request);

} // namespace import
