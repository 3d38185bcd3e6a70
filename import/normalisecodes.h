#pragma once
// Dotted account codes (1122.002.01) of the staged balance table turned into the account
// set's digit codes, level by level: level 1 widened from 3 to 4 characters, a level whose
// segments are longer than 2 or whose parents have more than 99 children renumbered with 2 or
// 3 digits in row order within each parent, a kept level zero-filled to 2 digits; under a
// two-row header (the block's first row holds no code) a level whose segments all have 3
// characters is kept as a three-digit level; rows whose code holds no digit (小计, 合计) passed
// over; the code structure derived from the widths; the journal's codes rewritten through the
// same map, a journal account the balance table lacks getting a new code under its parent: its
// own segment where no level of its code was renumbered, else a drawn one.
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

// One block row of the staged balance table: its code as text (readers::codeText) and its 级次.
struct StagedCode {
    QString code;
    QString level;
};

struct CodeRenumbering {
    QString stop;                        // why nothing can be renumbered, naming row and code
    std::vector<QString> newCodes;       // per block row; empty for a row without a code
    QString structure;                   // "4" and the widths of levels 2-6, e.g. "422222"
    std::vector<std::pair<QString, QString>> mapped;   // incoming -> new: block rows, then new journal codes
    std::vector<std::optional<QString>> journal;       // per journal cell: its new code, or unchanged
};

// The renumbering of the block rows (sheet rows firstRow, firstRow + 1, …, for messages, named
// before `moves` when given) and of the journal's code column (as texts). `random01` gives
// numbers in [0, 1) for the codes of journal accounts the balance table lacks.
CodeRenumbering renumberDottedCodes(const std::vector<StagedCode>& rows, int firstRow, const std::vector<QString>& journalCodes,
                                    const std::function<double()>& random01, const SheetMoves* moves = nullptr);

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
};

NormaliseOutcome NormaliseStagedCodes(const NormaliseRequest& request);

// The account-code column of the staged journal: the first of row 1, columns 1-30, reading
// 科目编码, 科目编号, 科目代码 or 代码, or holding 科目 and 码; 0 when none.
int journalCodeColumn(const sheet::Worksheet& journal);

} // namespace import
