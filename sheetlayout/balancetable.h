#pragma once
// The sheet of a balance table as both formats write it: the block of 科目余额表's rows and
// the sheet steps every balance table takes once its rows are a block (the block from row 6
// on, the heading cells, the row formats below the template's pattern rows, the fills by
// level, the outline, the print area and the row heights). The workbook's balance commands
// and the database format's export of 科目余额表 write through these, so both formats give the
// same sheet. A step the sheet refuses throws: the callers write into a sheet that replaces
// the old table only once every step went through, so a refused write never leaves a half table.

#include "common/amount.h"
#include "platform/sheet/model.h"

#include <QString>

#include <array>
#include <vector>

namespace layout {

// What the balance tables' headings say: the unit and the report period.
struct TableHeading {
    QString unitName;
    int year = 0, month = 0;
};

// The fills and outline of a table: its last column, the last row the outline looks at, and
// whether parents of sub-rows are filled besides the level-1 rows.
struct TableLayout {
    int lastColumn = 10;
    int outlineBound = 5000;
    bool fillParents = true;
};

// The template's text in E9 while a table is being computed.
QString waitingText();
// "期间： 2024年1月 — 2024年5月"
QString periodText(int year, int month);
// "累计发生（跨年度）"
QString crossYearHeading();

// One account row of 科目余额表: its key, its name as shown (indented) and the eight amounts
// in column order (opening, period, year, closing; debit then credit).
struct BalanceTableLine {
    QString key;
    QString name;
    std::array<common::Amount, 8> amounts{};
};
// 科目余额表's block for A6:J (BalanceTableColumn): the account rows with an amount of 0 left
// empty, then one empty row and the total row under `totalText`, its zeros written.
sheet::Block balanceTableBlock(const std::vector<BalanceTableLine>& rows, const std::array<common::Amount, 8>& total,
                               const QString& totalText);

// Column A's text of a sheet row (from row 6) of a block of `count` account rows.
QString codeAt(const sheet::Block& rows, int sheetRow, int count);
// The formats of row `patternRow` (columns 1 to lastColumn) pasted onto rows first to last.
void pasteRowFormats(sheet::Worksheet& ws, int lastColumn, int firstRow, int lastRow, int patternRow);
// Level-1 rows (a key of five characters) in accent 5, parents of longer keys in accent 6.
void fillRows(sheet::Worksheet& ws, const sheet::Block& rows, int count, int lastSheetRow, const TableLayout& l);
// Every parent row heads one group of its whole subtree, summary rows above.
void outlineRows(sheet::Worksheet& ws, const sheet::Block& rows, int count, int bound);
// A3 "核算单位： " and the unit, the period text into its cell.
void writeHeader(sheet::Worksheet& ws, const QString& unitName, const QString& periodCell, const QString& period);
// E9's waiting text cleared when fewer than two rows were written over it; with a line of
// the table in row 9, E9 takes E8's look in place of the waiting text's.
void clearWaitingText(sheet::Worksheet& ws, int count);
// Rows 4 to lastRow 18 points high, and the texts of the table's rows (columns 1 to
// lastColumn) fitted in their columns: a row whose name is wider grows (fitTexts).
void rowHeights(sheet::Worksheet& ws, int lastRow, int lastColumn);
// A table wider than one page on paper: landscape, `pagesWide` pages across, every page
// repeating the heading rows and, right of them, the code and name columns (1 to
// `titleColumns`), so that its figures tie to their accounts, with the title and the unit line
// over those columns; numbered at the foot.
void printAcross(sheet::Worksheet& ws, int pagesWide, int titleColumns);
// The block (account rows, empty row, total row) from row 6 on, then the heading, the row
// formats, the fills and the outline.
void writeTableRows(sheet::Worksheet& ws, const sheet::Block& rows, const TableHeading& heading,
                    const QString& periodCell, int outlineBound);
// 科目余额表 from its block (columns A-J): G4 for cross-year totals, the rows as above, the
// print area to the total row and the row heights.
void writeBalanceTableSheet(sheet::Worksheet& ws, const sheet::Block& rows, const TableHeading& heading, bool crossYear);

} // namespace layout
