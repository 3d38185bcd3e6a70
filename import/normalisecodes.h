#pragma once
// Dotted account codes (1122.002.01) of the staged balance table turned into the account
// set's digit codes, level by level: level 1 widened from 3 to 4 characters, a level whose
// segments are longer than 2 or whose parents have more than 99 children renumbered with 2 or
// 3 digits in row order within each parent, a kept level zero-filled to 2 digits; under a
// two-row header (the block's first row holds no code) a level whose segments all have 3
// characters is kept as a three-digit level; rows whose code holds no digit (小计, 合计) passed
// over; the code structure derived from the widths; the journal's codes rewritten through the
// same map, a journal account the balance table lacks getting a new code under its parent: its
// own segment where no level of its code was renumbered, else a drawn one. The codes of rows
// deleted for holding no amounts are the table's too: no other account is given them, and a
// deleted row is the parent of the codes under it as a kept one is.
//
// A dotted code written as a number keeps no zero at the end of its last segment (1002.10 is
// the number 1002.1): it is read as the balance table writes that code, else at the width the
// table writes its level with, and named as ambiguous where neither tells.
//
// Nothing of the account set is written here: the structure is returned for the chart phase,
// which stores it after its own checks. The staging sheets are rewritten only when the whole
// renumbering succeeded.

#include "import/tablesteps.h"
#include "platform/sheet/model.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace import {

inline const QString kNormaliseCaption = QStringLiteral("正在进行余额表中代码处理...");

// One code cell of a staging sheet: its code as text (readers::codeText), its 级次 (balance
// table rows), and whether the cell holds a number.
struct StagedCode {
    QString code;
    QString level;
    bool number = false;
    QString readFrom = {};   // a number cell's own text where it was read as another code (1002.1 as 1002.10)
};

// Number cells read as codes, in place: each of `table` (sheet rows firstRow, firstRow + 1, …),
// then of `held` (rows deleted for holding no amounts) by the table's text cells, then each of
// `journal` (column `journalColumn` from row 1) by the whole table; `number` is cleared. A
// number without a point is its own code. Returns the stop naming a cell that cannot be told,
// or empty.
QString readNumberCodes(std::vector<StagedCode>& table, int firstRow, std::vector<StagedCode>& held, std::vector<StagedCode>& journal,
                        int journalColumn, const SheetMoves* moves = nullptr);

struct CodeRenumbering {
    QString stop;                        // why nothing can be renumbered, naming row and code
    std::vector<QString> newCodes;       // per block row; empty for a row without a code
    QString structure;                   // "4" and the widths of levels 2-6, e.g. "422222"
    std::vector<std::pair<QString, QString>> mapped;   // incoming -> new: block rows, then new journal codes
    std::vector<std::optional<QString>> journal;       // per journal cell: its new code, or unchanged
    std::vector<std::pair<QString, QString>> held;     // rows deleted for holding no amounts: code -> new, where it has one
};

// The renumbering of the block rows (sheet rows firstRow, firstRow + 1, …, for messages, named
// before `moves` when given) and of the journal's code column (as texts). `random01` gives
// numbers in [0, 1) for the codes of journal accounts the balance table lacks. `held`: the
// codes of the table's rows deleted for holding no amounts, in sheet order.
CodeRenumbering renumberDottedCodes(const std::vector<StagedCode>& rows, int firstRow, const std::vector<QString>& journalCodes,
                                    const std::function<double()>& random01, const SheetMoves* moves = nullptr,
                                    const std::vector<QString>& held = {});

struct NormaliseRequest {
    sheet::Workbook* workbook = nullptr;   // with 余额表导入用 and 序时账导入用
    // the preparation's fields
    int balHeaderRow = 0;
    int balLastRow = 0;
    int balCodeCol = 0;
    int balDottedCodes = 0;
    // Numbers in [0, 1) for the draws; empty: a generator seeded once from the clock.
    std::function<double()> random01;
    // The rows the earlier steps deleted: a stop names a row where the user's sheet has it.
    const SheetMoves* moves = nullptr;
};

struct NormaliseOutcome {
    bool ran = false;          // false: the codes have no dots, nothing done
    QString stop;              // the run stops with this message; no sheet changed
    QString structure;         // the structure for the chart phase (when ran)
    std::vector<std::pair<QString, QString>> mapped;
    int journalRewritten = 0;  // journal cells given a new code
    std::vector<std::pair<QString, QString>> held;   // the codes of rows deleted for holding no amounts, as their cells write them -> new
};

NormaliseOutcome NormaliseStagedCodes(const NormaliseRequest& request);

// The account-code column of the staged journal: the first of row 1, columns 1-30, reading
// 科目编码, 科目编号, 科目代码 or 代码, or holding 科目 and 码; 0 when none.
int journalCodeColumn(const sheet::Worksheet& journal);

} // namespace import
