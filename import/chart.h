#pragma once
// The chart of accounts of another program's balance table, worked out in memory: the rows
// taken, codes cleaned (blanks, dots, the three-digit first level widened), names freed of
// their code and of full-name prefixes, the code structure derived from the codes, levels,
// categories and balance sides, the opening balances and the village-collective names. Both
// imports build their chart here (the balance-table window and the full import), differing
// only in the rules of ChartRules; nothing here reads or writes a workbook.

#include "accounting/chart.h"
#include "import/tablesteps.h"
#include "platform/sheet/formula/cellvalue.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace import {

// How the opening balance of a source row is given.
enum class BalanceMode {
    None,              // no balance is taken
    TwoColumns,        // a debit and a credit column; a zero or empty cell gives nothing
    DirectionColumn,   // a side column (借/贷) beside one balance column
};

// The cells of one row of the balance table, as read. Columns 0 name no column.
struct SourceRow {
    int row = 0;                        // sheet row, for the messages
    sheet::CellValue code, name;
    sheet::CellValue debit, credit;     // TwoColumns; DirectionColumn: `debit` is the balance
    sheet::CellValue direction;         // DirectionColumn
    sheet::CellValue currency = {};     // the currency column's cell, when the table has one
};

// Where the cells came from, for the messages that name one.
struct SourceColumns {
    QString sheet;
    int code = 0, name = 0, debit = 0, credit = 0, direction = 0;
    // The rows and columns the import moved on the sheet before it was read: a message names
    // the cell where the user's sheet has it. Null: the sheet as read is the user's.
    const SheetMoves* moves = nullptr;
    // A cell ("C10") and a row ("第 10 行") as the user's sheet has them (import::shownCell).
    QString shownCell(int column, int row) const { return import::shownCell(moves, column, row); }
    QString shownRow(int row) const { return import::shownRow(moves, row); }
    int currency = 0;   // a currency column (币种, 币别): a code on two rows of two currencies is told so
};

struct ChartRules {
    // Blanks of codes and names: trimmed at both ends (the balance-table window), or every
    // blank removed (the full import: 应收 账款 is 应收账款).
    enum class Blanks { TrimEnds, RemoveAll } blanks = Blanks::TrimEnds;
    // Rows taken: every row with a code but totals (a code with 计) and repeats of the row
    // above, a code that is no number being refused (the window: the user chose the rows);
    // or only rows whose code without dots is a number (the full import: its staging sheet
    // still holds headings between the accounts).
    enum class Rows { BalanceTable, NumericCodes } rows = Rows::BalanceTable;
    // Which accounts the name rules of a first level (权益, 成本, 损益) serve: those the
    // derived structure puts on level 1, or those whose source code has 3 or 4 characters
    // (the full import decides categories before its structure).
    enum class FirstLevel { Derived, Provisional } firstLevel = FirstLevel::Derived;
    BalanceMode balances = BalanceMode::None;
    // The accounts in code order, each under its parent, whatever order the table lists them in
    // (the full import: a table sorted as numbers in a spreadsheet lists every level 1 first);
    // the window keeps the order of the rows the user chose.
    bool codeOrder = false;
    // Every account's parents must have rows of their own (the full import: a table of leaf
    // accounts only is refused naming them); the window takes the rows the user chose.
    bool parentsRequired = false;
    bool examineVillage = true;         // false: the set is already a village collective's
    int maxAccounts = 7998;             // the account list holds 科目设置表 rows 3 to 8000
};

struct ChartRequest {
    std::vector<SourceRow> rows;        // in sheet order, consecutive rows
    SourceColumns columns;
    ChartRules rules;
    // The set's system (workbook code): a first-level account its preset chart holds under
    // the same name keeps the preset's category and side. A chart found to be a village
    // collective's goes by that system's preset.
    int accountingSystem = 0;
};

// One account, the columns of 科目设置表 it fills.
struct ChartEntry {
    int sourceRow = 0;
    QString code;                       // digits, without leading zeros
    int level = 0;
    QString name;
    QString category, direction;        // 科目类别, 余额方向
    // 年初余额借方 and 贷方, the source's values unrounded and not netted.
    std::optional<double> openDebit, openCredit;
    // The code as 科目设置表 holds it: a number, or its exact text beyond 15 digits.
    sheet::CellValue codeCell() const;
};

struct ChartResult {
    std::vector<ChartEntry> entries;
    QString structure;                  // "4" and the digits of levels 2 to 6
    QString separator;                  // of full names; empty when the names are no full names
    bool threeDigitCode = false;        // some code had 3 characters (after its dots went)
    bool fourDigitCode = false;         // some code had 4
    bool widened = false;               // 101 became 1001: the journal's codes follow
    bool village = false;               // more than six village-collective names
    QString stop;                       // why nothing can be imported, naming rows and cells
    bool ok() const { return stop.isEmpty(); }
};

ChartResult buildChart(const ChartRequest& request);

// The pieces, for the imports that build a table of their own.

// The structure the codes give: level 1 has 4 digits; level k has 3 when every code longer
// than the levels above exceeds them by 3 or more, else 2.
QString deriveCodeStructure(const QStringList& codes);
// The display of a structure, every level: "4-2-2-2-2-2".
QString structureText(const QString& structure);
// Category and side of an account: a first-level one by accounting::firstLevelKind (the
// preset chart's, else its first digit and the words of its name), kept in `carried`; a lower
// level under the first level in `carried` by accounting::lowerLevelKind, as the category
// refresh gives it; one with no first level above it in the table by its digit, else as the
// last first level.
struct CarriedFirstLevel {
    QString code;
    accounting::AccountKind kind;
};
void categorise(ChartEntry& e, bool firstLevel, const accounting::PresetChart& preset, CarriedFirstLevel& carried);
// Whether a character may part the names of a full name (银行存款-工商银行): a punctuation mark
// or a blank, never a letter or a digit (库存现金明细1 is a name of its own).
bool isNameSeparator(QChar c);
// The village-collective names.
const QStringList& villageNames();

// A side cell: trimmed 借 or 借方 is the debit, 贷 or 贷方 the credit.
enum class Side { Debit, Credit, Other };
Side readSide(const sheet::CellValue& v);

// The opening balance of a row by the mode; `fault` names the cell that holds no number, an
// error value, or a side that is neither beside a balance that is not zero.
struct Opening {
    std::optional<double> debit, credit;
    QString fault;
};
Opening readOpening(const SourceRow& row, BalanceMode mode, const SourceColumns& columns);

} // namespace import
