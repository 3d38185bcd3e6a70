#pragma once
// Spreadsheet formula engine: parsing (A1 and R1C1), notation conversion, reference rewriting for
// copy/fill, row/column insertion and deletion and sheet renames, evaluation and a recalculation
// order with cycle detection. Pure computing code: no widgets, no knowledge of the sheet model.
//
// Integrator's guide
// ------------------
// Positions are 1-based (row 1 = first row, column 1 = column A); a CellPos also names the sheet by
// the model's own index. A parsed Formula is position-independent: relative references are kept as
// offsets, so cells whose R1C1 text is equal can share one Formula (use FormulaCache).
//
//   auto f = Formula::parse("=SUM(A1:A3)", Notation::A1, row, col);   // check f.isValid()/error()
//   f.text()               the text exactly as written (kept for a formula that does not parse or
//                          that calls a function this engine lacks: such a formula evaluates to
//                          #NAME? but is written back unchanged)
//   f.toA1(row, col)       the `Formula` property of the cell at (row, col)
//   f.toR1C1(row, col)     the `FormulaR1C1` property
//   evaluate(f, CellPos{sheet,row,col}, ctx)   the value; ctx is your EvalContext
//
// Text transforms (the model keeps the text it shows; these keep spacing and spelling intact and
// rewrite only references; a text that does not lex comes back unchanged with *error set):
//   translateFormula      copy/fill by (dRow, dCol): relative parts move, absolute parts stay, a
//                         reference pushed off the sheet becomes #REF!
//   adjustFormulaForEdit  rows/columns inserted or deleted on a sheet (see StructuralEdit)
//   renameSheetInFormula  a sheet renamed
//   convertNotation       A1 <-> R1C1 for a cell position
//   Formula::references() the references a formula reads (precedents, unresolved);
//   resolveRef()          one of them as an absolute range.
//
// Sharing: FormulaCache::get(text, notation, row, col) returns one Formula per distinct R1C1 form;
// its text() is that R1C1 form, so keep the text the user typed yourself if you need it verbatim.
//
// Functions: SUM SUMIF COUNTIF COUNT COUNTA IF AND OR NOT ABS ROUND INT MOD MAX MIN AVERAGE YEAR MONTH
// DAY DATE TODAY LEFT RIGHT MID LEN TEXT VLOOKUP IFERROR TRUE FALSE. Any other name evaluates to
// #NAME?. VLOOKUP's approximate match (4th argument TRUE or left out) expects an ascending first
// column and gives the last row whose first cell, of the lookup value's type, is <= the lookup value.
// A formula that does not parse evaluates to #NAME? (the model may prefer to keep a cached value).
// Not supported: array constants {1,2}, the union/intersection operators, ranges built with ':'
// between anything but two plain references (A1:B2, Sheet!A1:B2, 3:5, A:C, R1C1 forms), 3-D refs.
//
// Recalculation: collect the formula cells of the workbook as FormulaCell records and call
// recalculate(); it orders the cells so that every cell comes after the formula cells it reads
// (iteratively, any chain length), gives cells on a reference cycle the value kCircularError and
// calls your store callback with each result in order. Your EvalContext::cell must return the
// stored value of a formula cell (not evaluate it again), which is what makes the order work.
//
// Ranges are read through EvalContext::forEachCell, so A:A or R2C1:R5000C15 costs only the cells
// the sheet stores there.

#include "platform/sheet/formula/cellvalue.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace sheet::formula {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

// The value given to cells that take part in a reference cycle.
constexpr ErrorCode kCircularError = ErrorCode::Value;

enum class Notation { A1, R1C1 };

// The longest formula a cell holds in spreadsheet programs, in characters of its A1 text (the
// text files hold and users type), the leading '=' not counted. Its R1C1 form, which the
// engine shares formulas by, may be longer: a reference grows at most tenfold ("A1" at XFD1048576
// is "R[-1048575]C[-16383]"), so parse() takes R1C1 texts up to ten times as long.
constexpr int kMaxFormulaLength = 8192;

struct CellPos {
    int sheet = 0;
    int row = 1;
    int col = 1;
};

// One coordinate of a reference: absolute ($ or R5) holds the 1-based index, relative holds the
// offset from the formula cell (R[-1] is -1; A1 parsed in cell B3 gives row offset -2).
struct RefCoord {
    int value = 0;
    bool absolute = false;
    bool operator==(const RefCoord&) const = default;
};

struct Ref {
    enum class Kind : std::uint8_t { Cell, Area, Rows, Cols };
    Kind kind = Kind::Cell;
    RefCoord row1, col1, row2, col2; // Cell uses the first pair; Rows only rows; Cols only columns
    bool hasSheet = false;
    QString sheet; // unquoted name as written
};

// A reference resolved to absolute cells. sheet < 0 or row1 == 0 means it does not resolve.
struct Range {
    int sheet = -1;
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool isValid() const { return sheet >= 0 && row1 >= 1 && col1 >= 1 && row2 >= row1 && col2 >= col1; }
    bool contains(int s, int r, int c) const {
        return s == sheet && r >= row1 && r <= row2 && c >= col1 && c <= col2;
    }
};

class Formula;

// What the evaluator asks of the workbook.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    // The value of a cell; for a formula cell its current (already calculated) value.
    virtual CellValue cell(int sheet, int row, int col) = 0;
    // The sheet index for a name (case-insensitive, as spreadsheets match sheet names); -1 if none.
    virtual int findSheet(const QString& name) = 0;
    // Last row and column that hold anything on the sheet (0, 0 for an empty sheet).
    virtual void usedExtent(int sheet, int* lastRow, int* lastCol) = 0;
    // Calls f(row, col, value) for the cells of `r` row by row, left to right, until f returns
    // false. Every cell that holds a value must be visited; empty cells may be left out, and a
    // context that keeps its cells in order should leave them out, so that a range costs only
    // its stored cells (SUM(A2:XFD1048576) over a nearly empty sheet). The default visits every
    // position up to the used extent.
    virtual void forEachCell(const Range& r, const std::function<bool(int row, int col, const CellValue& v)>& f);
    // A defined name: the sheet-scoped name of `sheet` first, then the workbook name. The returned
    // formula (e.g. =科目设置表!R2C1:R5000C15) must stay alive during the evaluation, and be
    // the same object each time the name is asked for: a name met again while it is being
    // read is a circle (kCircularError).
    virtual const Formula* definedName(const QString& name, int sheet) { return nullptr; }
    // Today's date as a serial number of the workbook's date system.
    virtual double today();
    virtual bool date1904() const { return false; }
};

struct Program; // parsed form, see program.h

class Formula {
public:
    Formula();
    // `text` may start with '=' (it normally does). row/col: the formula cell, needed to read A1
    // references as offsets; ignored for R1C1.
    static Formula parse(const QString& text, Notation notation, int row = 1, int col = 1);

    bool isValid() const;
    QString error() const;            // Chinese message naming what is wrong and where
    const QString& text() const;      // as written
    Notation notation() const;

    QString toA1(int row, int col) const;
    QString toR1C1(int row, int col) const;

    // Every reference the formula reads, in order of appearance (names are not expanded).
    const std::vector<Ref>& references() const;
    // Defined names the formula reads (with their sheet qualifier if written, "Sheet!name").
    std::vector<QString> names() const;
    // True when the formula calls a function this engine does not evaluate.
    bool hasUnknownFunction() const;

    const Program* program() const { return prog_.get(); }

private:
    std::shared_ptr<const Program> prog_;
};

// Shares one parsed Formula between cells whose R1C1 text is the same (a filled-down column).
class FormulaCache {
public:
    std::shared_ptr<const Formula> get(const QString& text, Notation notation, int row, int col);
    int size() const { return static_cast<int>(map_.size()); }
    void clear() { map_.clear(); }

private:
    QHash<QString, std::shared_ptr<const Formula>> map_;
};

CellValue evaluate(const Formula& f, const CellPos& at, EvalContext& ctx);

Range resolveRef(const Ref& ref, const CellPos& at, EvalContext& ctx);

// ---- text transforms ----

QString convertNotation(const QString& text, Notation from, Notation to, int row, int col,
                        QString* error = nullptr);

QString translateFormula(const QString& text, Notation notation, int row, int col, int dRow, int dCol,
                         QString* error = nullptr);

// translateFormula for the cells (row + k*dRow, col + k*dCol), k = 1..count, reading the text once
// (a fill over many rows). Empty with *error set when the text does not lex.
std::vector<QString> translateFormulaSeries(const QString& text, Notation notation, int row, int col, int dRow,
                                            int dCol, int count, QString* error = nullptr);

// True when `cur` is `prev` with every relative row number moved by dr and everything else the
// same, so that both have one R1C1 form (a column filled down). False when unsure.
bool isRowShiftedCopy(const QString& prev, const QString& cur, int dr);

struct StructuralEdit {
    enum class Axis { Rows, Cols };
    QString sheet;      // the sheet whose rows/columns change
    Axis axis = Axis::Rows;
    int at = 1;         // first row/column inserted or deleted (1-based)
    int count = 1;      // how many
    bool insert = true; // false: delete
};

// `formulaSheet` is the name of the sheet holding the formula, (row, col) its position before the
// edit. The result is the text for the cell's position after the edit (the cell itself moves when
// it sits on the edited sheet at or after `at`). References into deleted cells become #REF!.
// *sameR1C1, when given, tells whether the formula's R1C1 form is unchanged (its parsed form can
// be kept).
QString adjustFormulaForEdit(const QString& text, Notation notation, const QString& formulaSheet,
                             int row, int col, const StructuralEdit& edit, QString* error = nullptr,
                             bool* sameR1C1 = nullptr);

// Where a cell at (row, col) of the edited sheet lands; false if it was deleted.
bool movedPosition(const StructuralEdit& edit, int* row, int* col);

// Cut and paste: the cells r1..r2 x c1..c2 of `sheet` moved by (dRow, dCol). References that lie
// wholly inside that block follow the cells; the formula itself moved from (row, col) to
// (newRow, newCol) and keeps reading the same cells otherwise.
QString moveReferences(const QString& text, Notation notation, const QString& formulaSheet, int row, int col,
                       int newRow, int newCol, const QString& sheet, int r1, int c1, int r2, int c2, int dRow,
                       int dCol, QString* error = nullptr);

QString renameSheetInFormula(const QString& text, Notation notation, const QString& oldName,
                             const QString& newName, QString* error = nullptr);

// The sheet names written in the references of a formula (unquoted, as written, repeats kept),
// so that a rename or a deletion finds the formulas that name a sheet without reading them all.
// False when the text does not lex.
bool sheetsNamedIn(const QString& text, Notation notation, std::vector<QString>* out);

// Spreadsheet quoting of a sheet name inside a reference ('My sheet'!A1).
QString quoteSheetName(const QString& name);

// ---- recalculation ----

struct FormulaCell {
    CellPos pos;
    const Formula* formula = nullptr;
};

struct RecalcPlan {
    std::vector<int> order;        // indexes into the cells, precedents first
    std::vector<char> inCycle;     // per cell: 1 when it lies on a reference cycle
};

RecalcPlan planRecalc(const std::vector<FormulaCell>& cells, EvalContext& ctx);

void recalculate(const std::vector<FormulaCell>& cells, EvalContext& ctx,
                 const std::function<void(int index, const CellValue& value)>& store);

// ---- helpers shared with the sheet model ----

// The column letters of a 1-based column (1 -> "A", 28 -> "AB").
QString columnLetters(int col);
// Spreadsheet text of a number in the General format (15 significant digits).
QString formatGeneral(double v);
// Numeric text as a spreadsheet reads it in arithmetic (" 12 ", "1,234.5", "50%", "1E3", "2024-1-5").
bool parseNumberText(const QString& text, double* out, bool date1904 = false);
// TEXT()-style formatting of a value with a number format code.
QString formatValue(const CellValue& v, const QString& format, bool date1904 = false);
// The text a cell shows for its value under a format code (Range.Text): text is shown as it is,
// General takes at most 11 characters, a date format on a negative number shows ####.
QString formatCellText(const CellValue& v, const QString& format, bool date1904 = false);
// General format as a cell shows it: up to 11 characters ("1.23457E+11").
QString formatGeneralCell(double v);
// True when the first section of a format code shows a date or a time.
bool isDateFormatCode(const QString& code);
// The decimal places a number shows under a format code: those of the section the number
// takes, two more for each percent sign. False when that section shows the number as stored
// or not as a decimal (General, text, dates and times, scientific, fractions, no digits).
bool displayedDecimals(const QString& code, double v, int* decimals);
// ROUND as spreadsheets do it: half away from zero, on the value's 15-digit decimal form.
double roundHalfAway(double v, int digits);

// Date serial numbers (1900 system with serial 60 = 1900-02-29, or the 1904 system).
bool serialToDate(double serial, bool date1904, int* y, int* m, int* d);
// DATE(y, m, d) with month/day overflow carried; false if out of range.
bool dateToSerial(int y, int m, int d, bool date1904, double* serial);

} // namespace sheet::formula
