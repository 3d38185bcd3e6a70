#pragma once
// The chart phase of ImportChartAndJournal, up to the hand-over to the chart's builder: the
// staged balance table 余额表导入用 recognised, and read in memory (only the columns the map
// names, wherever they stand), refused when no row holds a numeric code. The builder (codes,
// levels, structure, categories, sides, openings, the village system) and the write-out of
// 科目设置表 and the account list come in as one function: nothing is written before it.

#include "accounting/codestructure.h"
#include "import/columnmap.h"
#include "import/tablesteps.h"
#include "platform/sheet/formula/cellvalue.h"
#include "platform/ui/core/talk.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace import {

struct ImportRun;

// One row of 余额表导入用 from the first data row down, its cells as read (empty when the
// map names no such column).
struct StagedBalanceRow {
    int row = 0;
    sheet::CellValue code, name;
    sheet::CellValue debit, credit;   // the opening columns; with a side column `debit` is the balance
    sheet::CellValue direction;
    sheet::CellValue currency = {};   // the currency column's cell (currencyCol)
};

struct StagedBalance {
    ImportColumnMap columns;   // as the recogniser left them
    int firstDataRow = 0;
    int lastRow = 0;           // the last row with a code cell that is not empty
    std::vector<StagedBalanceRow> rows;
    int totalRows = 0;         // rows of sums (小计, 合计 …) without a code, from the first data row down
    // Rows without an account code of their own (客户：甲公司 under its account) down to the
    // table's total row: item detail, which the chart leaves out. Each row and its text.
    std::vector<std::pair<int, QString>> uncodedRows;
    int currencyCol = 0;       // a column headed 币种 or 币别; 0 when none
    // Whether the opening balance is one column beside a side (方向) column.
    bool oneBalanceColumn() const {
        return !(columns.balOpeningCreditCol > 0 && columns.balOpeningCreditCol != columns.balOpeningDebitCol) &&
               columns.balDirectionCol > 0 && columns.balOpeningDebitCol > 0;
    }
};

// Reads the staged table the recogniser described.
StagedBalance readStagedBalance(sheet::Worksheet& ws, const ImportColumnMap& columns);

// Whether a staged code, its blanks and points removed, is a number: the rows the chart takes.
bool isNumericStagedCode(const sheet::CellValue& code);

// What the chart's builder gets: the staged table and the account set's request values.
struct ChartPhaseRequest {
    sheet::Workbook* workbook = nullptr;
    const StagedBalance* staged = nullptr;
    int accountingSystem = 0;   // the set's system before the import (30: no village count)
    QString structure;          // the code renumbering's structure; empty: derived from the codes
    // How the tidying and the preparation moved the staged table's rows and columns: a stop
    // names a cell where the user's sheet has it. Null: nothing moved.
    const SheetMoves* stagedMoves = nullptr;
    ui::Talk talk;              // the run's: the write-out's captions, the format repair's notices
    // Called once the chart is built and checked, before anything is written, with its
    // three-digit widening and the code structure it will write; false holds the write back
    // (the caller showed why).
    std::function<bool(bool widen, const QString& structure)> beforeWrite;
};

// What the chart's builder and write-out did.
struct ChartWritten {
    QString stop;                               // a refusal or a fault: the run stops with it
    bool held = false;                          // beforeWrite held the write back
    int accounts = 0;                           // rows written into 科目设置表
    int accountingSystem = 0;                   // after the write (30 for a village collective)
    accounting::CodeStructure codeStructure;    // as written into C65 and read back
    QStringList accountLines;                   // each account written: code, Tab, name, Tab, level
    std::vector<std::pair<int, QString>> accountRows;   // each account written: its staged row and code
    // The three-digit widening the chart found, for the journal's codes to follow.
    bool threeDigitCode = false, fourDigitCode = false, widened = false;
};

// Builds the chart from the staged table in memory, checks it, and only then writes it.
using ChartPhase = std::function<ChartWritten(const ChartPhaseRequest&)>;

// The phase: recognition (its messages shown, the step flag set on a failure), the read, the
// refusal of a table without numeric codes, the builder; balTwoRowHeader is 0 afterwards.
void importChartPhase(ImportRun& run, const ChartPhase& chart,
                      std::function<bool(bool widen, const QString& structure)> beforeWrite = {});

} // namespace import
