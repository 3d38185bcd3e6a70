#pragma once
// Where the header of a staged sheet stands, for every recogniser of the import: the merged
// search from row 30 up, then the count rule, then row 1. Also the distinct-cell count of a
// row and the header text of a cell, which the recognisers share.

#include "platform/sheet/formula/cellvalue.h"

#include <QString>

namespace sheet {
class Worksheet;
}

namespace import {

// Rows and columns the header search looks at.
constexpr int kHeaderSearchRows = 30;
constexpr int kHeaderSearchCols = 20;

// A cell's text as a header: its value as text with every ASCII blank removed (a full-width
// blank stays); an error value reads as its error text (#N/A), which matches no header word.
QString headerText(const sheet::CellValue& v);
QString headerText(const sheet::Worksheet& ws, int row, int col);

// Whether a caption names the account-code column: 科目编码, 科目编号, 科目代码, 代码, or one
// holding 科目 and 码.
bool accountCodeHeading(const QString& caption);

// The cells of columns 1 to 20 of the row that are not empty and, from column 2 on, differ
// from the cell on their left: a run of equal neighbours counts once, the empty cells of a
// merged range not at all.
int distinctCellCount(const sheet::Worksheet& ws, int row);

// Whether the caption of a header cell stands over the next column too: the next cell repeats
// its value, or one merged range holds both (期初余额 merged over its 借方 and 贷方).
bool captionSpansNext(const sheet::Worksheet& ws, int row, int col);

// The caption of a header row standing over `col`: its own, or one written or merged over it
// from the left (期初余额 over its 借方 and 贷方, 借方 over 原币 and 本位币).
QString captionOver(const sheet::Worksheet& ws, int row, int col);

// Which merged cells the merged search accepts.
enum class MergedRule {
    AnyMerged,        // the journal: a cell of a merged range that holds a journal heading, or
                      // whose row holds two (a voucher's cells merged down its lines are none)
    BalanceHeading,   // the balance tables: not empty, none of 余额表, 单位, 期间 in it, and more
                      // than 7 distinct cells in its row
};

struct HeaderPlace {
    int firstDataRow = 2;   // the row below the header
    int twoRowHeader = 0;   // 1 when the header is the two rows above firstDataRow
    // The header rows, top to bottom.
    int topRow() const { return firstDataRow - 1 - twoRowHeader; }
    int bottomRow() const { return firstDataRow - 1; }
};

// The column that tells the side of the single balance column `col` (期初余额, 期末余额): a
// neighbour, when a header row names it a direction for that side (方向, 余额方向, 借/贷,
// 期初方向 …, never 期末方向 for the opening) or its first data cell reads 借, 贷 or 平; else 0.
// Exports put it before (方向 期初余额) or after (期初余额 方向) its balance; `at` < 0 looks
// only before, > 0 only after, 0 before and then after. A table keeps one way for both of its
// balances, so the closing's is looked for on the side the opening's was found.
// Both recognisers of a balance table take it so.
int directionColumnOf(const sheet::Worksheet& ws, const HeaderPlace& place, int col, bool opening, int at = 0);

// The merged search: rows 30 up to 1, columns 1 to `mergedColumns` (the balance tidy-up looks
// at 30); the first accepted merged cell is the lower of two header rows. A cell accepted in
// row 1 gives a one-row header, as there is no row above it. Then the count rule: the lowest
// row (29 up to 1) with at most 6 distinct cells whose row below has more than 6 more is a
// title above the header; for the balance tables the row below must hold no number, as a row
// of figures is data. Else the header is row 1.
HeaderPlace findHeader(const sheet::Worksheet& ws, MergedRule rule, int mergedColumns = kHeaderSearchCols);

} // namespace import
