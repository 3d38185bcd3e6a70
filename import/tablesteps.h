#pragma once
// The pieces the tidying and the preparation of an exported balance table share: how a row
// reads, where the table ends (closing row, last column by content or by borders), the name
// prefixes cut, the rows without amounts deleted, the level column and the levels, the names
// cleaned and indented and the level-1 rows painted. Where the two steps differ the difference
// is a parameter. Every function works on one sheet and touches nothing else.
//
// Failures: a value that cannot be written (a protected sheet) throws the sheet layer's
// SheetError, which names the sheet and cell; a formatting operation that fails is skipped and
// its message appended to `notes`.

#include "platform/sheet/model.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace import {

// The rows and columns the import deleted and inserted on a sheet, in the order it did, so
// that a cell of the sheet as it is now can be named where the user's sheet has it.
class SheetMoves {
public:
    void rowsDeleted(int row, int count) { moves_.push_back({Move::RowsDeleted, row, count}); }
    void columnsDeleted(int column, int count) { moves_.push_back({Move::ColumnsDeleted, column, count}); }
    void columnInserted(int column) { moves_.push_back({Move::ColumnInserted, column, 1}); }
    // The code cells of account rows deleted for holding no amounts: their codes stay the
    // table's, and no other account may be given them.
    void codeDropped(const sheet::CellValue& code) { dropped_.push_back(code); }
    const std::vector<sheet::CellValue>& droppedCodes() const { return dropped_; }
    // The moves of a later step, after these.
    void append(const SheetMoves& later) {
        moves_.insert(moves_.end(), later.moves_.begin(), later.moves_.end());
        dropped_.insert(dropped_.end(), later.dropped_.begin(), later.dropped_.end());
    }
    // Where row `row` stood before the moves.
    int originalRow(int row) const;
    // Where column `column` stood before the moves; 0 for a column the import inserted.
    int originalColumn(int column) const;
    // Whether the user goes on to see the sheet as moved (the window's run keeps what its steps
    // changed after a stop): a message then names a cell or row both ways. Not so by default
    // (booktool saves nothing on a stop: the user's file is as it was).
    void setKeptAfterStop(bool kept) { kept_ = kept; }
    bool keptAfterStop() const { return kept_; }

private:
    struct Move {
        enum Kind { RowsDeleted, ColumnsDeleted, ColumnInserted } kind;
        int at, count;
    };
    std::vector<Move> moves_;
    std::vector<sheet::CellValue> dropped_;
    bool kept_ = false;
};

// A cell of the sheet as it is now, named where the user's sheet has it ("C10"), and where it
// stands now too when the moves are kept and the two differ ("C10（整理后为 E10）"); a column
// the import inserted is named as it stands. Null `moves`: the sheet is the user's.
QString shownCell(const SheetMoves* moves, int column, int row);
// A row the same way: "第 10 行", "第 10 行（整理后为第 9 行）".
QString shownRow(const SheetMoves* moves, int row);

// The text of a cell as the steps compare it: its value as VB prints it ("" for an empty cell).
QString cellText(const sheet::Worksheet& ws, int row, int col);
// The texts of columns c1..c2 of a row, joined without separator.
QString rowText(const sheet::Worksheet& ws, int row, int c1, int c2);
// Every ASCII blank removed; the full-width blank stays.
QString noSpaces(QString text);

// The currency column of a balance table: the first of columns 1 to `lastCol` whose header
// cell in rows top..bottom holds 币种 or 币别; 0 when none.
int currencyColumn(const sheet::Worksheet& ws, int top, int bottom, int lastCol);

// The closing row, scanned upwards from `usedRows` over columns 1..usedCols: the lowest row
// holding 总计, else the lowest holding 合计, else the lowest non-empty row (0 when none);
// "本币" and blanks are removed before the words are looked for. With `findHeader`, *header
// gets the lowest row holding 科目, 初 and 末 (0 when none).
int closingRow(const sheet::Worksheet& ws, int usedRows, int usedCols, bool findHeader = false, int* header = nullptr);

// The last column by content: the first column from 9 to usedCols + 20 whose cells in rows
// header..header+10 are all blank, less one; columns 1-8 always count. 0 when none is blank.
int lastColumnByContent(const sheet::Worksheet& ws, int headerRow, int usedCols);
// The last column by borders: the first column from 5 to 30 whose cell in row 15 has no right
// border, less one; 0 when every one has.
int lastColumnByBorders(const sheet::Worksheet& ws);
// Header and closing row from the ruling of column 6, when either is 0 and the cell F20 has a
// bottom border: the header is the row under the first cell without a top and with a bottom
// border, the closing row the row above the lowest cell with a top and without a bottom one.
void rowsByBorders(const sheet::Worksheet& ws, int usedRows, int* headerRow, int* lastRow);

// Row heights of rows first..last (a formatting step).
void setRowHeights(sheet::Worksheet& ws, int first, int last, double height, QStringList* notes);

// Code and path prefixes cut from the names of rows last-1 down to header+1: a name beginning
// with its row's code loses it, a name holding "\" keeps what follows the last one.
void cutNamePrefixes(sheet::Worksheet& ws, int headerRow, int lastRow, int codeCol, int nameCol);

// Deletes the rows from *lastRow down to header+1 whose cells from `firstCol` (1 when 0) to
// `lastCol` are all empty or a printed zero (-), lowering *lastRow for each, and notes them in `moves` (with their
// cells of `codeCol` that hold a digit, in sheet order); returns how many went.
int deleteRowsWithoutAmounts(sheet::Worksheet& ws, int headerRow, int* lastRow, int firstCol, int lastCol, SheetMoves& moves,
                             int codeCol = 0);

// A column inserted at `at`, formatted from its left, and noted in `moves`; a width of 6 when
// it lands in B-F. Column fields at or right of `at` move one right; fields left of it and 0 stay.
void insertColumnAt(sheet::Worksheet& ws, int at, std::initializer_list<int*> fields, QStringList* notes, SheetMoves& moves);

// Levels of the rows first..last, written as numbers into `levelCol`.
enum class LevelRule {
    // The tidying: dots count only when the first code longer than level 1's (from row
    // header+2) holds one, and only rows longer than level 1's get a dotted level.
    Tidy,
    // The preparation: `dotted` decides; every row gets 1 + its dots, an empty code 1.
    Prepare,
};
void writeLevels(sheet::Worksheet& ws, int headerRow, int first, int last, int codeCol, int levelCol, LevelRule rule, bool dotted);

// The name cleaning of the tidying: blanks trimmed, line breaks, bell, no-break space, é and
// "?" removed, and up to six leading characters the Chinese legacy code page (GBK) cannot
// write.
QString cleanName(const QString& name);
// Whether GBK can write the code point.
bool gbkWritable(char32_t cp);

// Names of rows first..last: indent 0, then, for rows of level 2 and more, cleaned (with
// `clean`) and indented by level − 1 unless they begin with a blank; level-1 rows painted
// yellow over columns 1..lastCol.
void indentAndPaint(sheet::Worksheet& ws, int first, int last, int levelCol, int nameCol, int lastCol, bool clean, QStringList* notes);

// A formatting operation: run, or skipped with its failure noted.
template <typename F>
void formatting(QStringList* notes, F&& f) {
    try {
        f();
    } catch (const sheet::SheetError& e) {
        if (notes) notes->append(e.message());
    }
}

} // namespace import
