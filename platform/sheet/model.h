#pragma once
// The in-process spreadsheet application: Application, Workbook, Worksheet and Range with the
// automation member names the system calls. Computing code drives workbooks through these
// classes; no widget code is involved.

#include "platform/sheet/address.h"
#include "platform/sheet/cellstore.h"
#include "platform/sheet/cellvalue.h"
#include "platform/sheet/filestamp.h"
#include "platform/sheet/largememory.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheet/stringpool.h"
#include "platform/sheet/styles.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pugi { class xml_document; }

namespace sheet {

class Application;
class FileLock;
class Workbook;
class Worksheet;

// How a workbook is opened from its file.
enum class OpenMode {
    Plain,      // for a command to read and write: no lock
    Locked,     // for the user to edit: locked against the program's other instances
    ReadOnly,   // to look at: never saved over its file
};
// What a save over a workbook's own file does when another program saved over it since.
enum class IfChanged {
    Refuse,     // FileChangedError, nothing written
    Overwrite,  // the user said so
};
class Package;

// ---- automation constants ----------------------------------------------------------------
enum XlDirection { xlUp = -4162, xlDown = -4121, xlToLeft = -4159, xlToRight = -4161 };
enum XlSheetVisibility { xlSheetVisible = -1, xlSheetHidden = 0, xlSheetVeryHidden = 2 };
enum XlFindLookIn { xlFormulas = -4123, xlValues = -4163 };
enum XlLookAt { xlWhole = 1, xlPart = 2 };
enum XlSearchOrder { xlByRows = 1, xlByColumns = 2 };
enum XlSearchDirection { xlNext = 1, xlPrevious = 2 };
enum XlCalculation { xlCalculationAutomatic = -4105, xlCalculationManual = -4135, xlCalculationSemiautomatic = 2 };
enum XlBordersIndex { xlDiagonalDown = 5, xlDiagonalUp = 6, xlEdgeLeft = 7, xlEdgeTop = 8, xlEdgeBottom = 9,
                      xlEdgeRight = 10, xlInsideVertical = 11, xlInsideHorizontal = 12 };
enum XlLineStyle { xlContinuous = 1, xlDash = -4115, xlDashDot = 4, xlDashDotDot = 5, xlDot = -4118,
                   xlDouble = -4119, xlSlantDashDot = 13, xlLineStyleNone = -4142 };
enum XlBorderWeight { xlHairline = 1, xlThin = 2, xlMedium = -4138, xlThick = 4 };
enum XlHAlign { xlHAlignGeneral = 1, xlHAlignLeft = -4131, xlHAlignCenter = -4108, xlHAlignRight = -4152,
                xlHAlignFill = 5, xlHAlignJustify = -4130, xlHAlignCenterAcrossSelection = 7, xlHAlignDistributed = -4117 };
enum XlVAlign { xlVAlignTop = -4160, xlVAlignCenter = -4108, xlVAlignBottom = -4107, xlVAlignJustify = -4130,
                xlVAlignDistributed = -4117 };
enum XlUnderline { xlUnderlineStyleNone = -4142, xlUnderlineStyleSingle = 2, xlUnderlineStyleDouble = -4119 };
enum XlPattern { xlPatternNone = -4142, xlPatternSolid = 1, xlPatternAutomatic = -4105 };
enum XlColorIndex { xlColorIndexNone = -4142, xlColorIndexAutomatic = -4105 };
enum XlOrientation { xlPortrait = 1, xlLandscape = 2 };
enum XlReadingOrder { xlContext = -5002, xlLTR = -5003, xlRTL = -5004 };
enum XlTextOrientation { xlHorizontal = -4128, xlVertical = -4166, xlUpward = -4171, xlDownward = -4170 };
enum XlPaperSize { xlPaperLetter = 1, xlPaperA3 = 8, xlPaperA4 = 9, xlPaperA5 = 11, xlPaperB5 = 13 };
enum XlInsertShiftDirection { xlShiftDown = -4121, xlShiftToRight = -4161 };
enum XlDeleteShiftDirection { xlShiftUp = -4162, xlShiftToLeft = -4159 };
enum XlInsertFormatOrigin { xlFormatFromLeftOrAbove = 0, xlFormatFromRightOrBelow = 1 };
enum XlPasteType { xlPasteAll = -4104, xlPasteValues = -4163, xlPasteFormats = -4122, xlPasteFormulas = -4123,
                   xlPasteFormulasAndNumberFormats = 11, xlPasteValuesAndNumberFormats = 12 };
enum XlPasteSpecialOperation { xlPasteSpecialOperationNone = -4142, xlPasteSpecialOperationAdd = 2,
                               xlPasteSpecialOperationSubtract = 3, xlPasteSpecialOperationMultiply = 4,
                               xlPasteSpecialOperationDivide = 5 };
enum XlCutCopyMode { xlCopy = 1, xlCut = 2 };
enum XlAutoFillType { xlFillDefault = 0, xlFillCopy = 1, xlFillSeries = 2, xlFillFormats = 3, xlFillValues = 4 };
enum XlCellType { xlCellTypeConstants = 2, xlCellTypeFormulas = -4123, xlCellTypeBlanks = 4, xlCellTypeLastCell = 11,
                  xlCellTypeVisible = 12 };
enum XlSpecialCellsValue { xlNumbers = 1, xlTextValues = 2, xlLogical = 4, xlErrors = 16 };
enum XlSortOrder { xlAscending = 1, xlDescending = 2 };
enum XlYesNoGuess { xlGuess = 0, xlYes = 1, xlNo = 2 };
enum XlSortDataOption { xlSortNormal = 0, xlSortTextAsNumbers = 1 };

// A 2-D block of values, 1-based (arr(r, c)), row-major.
class Block {
public:
    Block() = default;
    Block(int rows, int cols) : rows_(rows), cols_(cols), data_(std::size_t(rows) * cols) {}
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    CellValue& operator()(int r, int c) { return data_[std::size_t(r - 1) * cols_ + (c - 1)]; }
    const CellValue& operator()(int r, int c) const { return data_[std::size_t(r - 1) * cols_ + (c - 1)]; }
    bool isDate(int r, int c) const { return !dates_.empty() && dates_[std::size_t(r - 1) * cols_ + (c - 1)]; }
    void setDate(int r, int c, bool d) {
        if (dates_.empty()) dates_.assign(data_.size(), false);
        dates_[std::size_t(r - 1) * cols_ + (c - 1)] = d;
    }
    // Empty cells, rows × cols, in the memory the block already has where it is enough.
    void reset(int rows, int cols) {
        rows_ = rows;
        cols_ = cols;
        data_.assign(std::size_t(rows) * cols, CellValue());
        dates_.clear();
    }
private:
    int rows_ = 0, cols_ = 0;
    // a whole sheet's values: hundreds of megabytes for a large voucher table
    std::vector<CellValue, LargeAllocator<CellValue>> data_;
    std::vector<bool> dates_;
};

class Range;
class CalcEngine;
namespace xlsx::detail { struct Access; }
class Font;
class Interior;
class Border;
class BorderSet;

struct SortKey;

class Range {
public:
    Range() = default;
    Range(Worksheet* ws, const Area& a) : ws_(ws), a_(a) {}
    // A range of several areas (SpecialCells); the first is the range's own area.
    Range(Worksheet* ws, const std::vector<Area>& areas);
    Worksheet* Parent() const { return ws_; }
    const Area& area() const { return a_; }
    bool isNull() const { return ws_ == nullptr; }
    int Row() const { return a_.r1; }
    int Column() const { return a_.c1; }
    int RowsCount() const { return a_.r2 - a_.r1 + 1; }
    int ColumnsCount() const { return a_.c2 - a_.c1 + 1; }
    long long Count() const;
    int AreasCount() const { return 1 + int(more_.size()); }
    Range Areas(int i) const;              // 1-based
    QString Address(bool rowAbsolute = true, bool columnAbsolute = true) const;
    bool operator==(const Range& o) const { return ws_ == o.ws_ && a_.r1 == o.a_.r1 && a_.c1 == o.a_.c1 && a_.r2 == o.a_.r2 && a_.c2 == o.a_.c2 && more_.empty() && o.more_.empty(); }

    // navigation (1-based, relative to this range's top-left)
    Range Cells(int r, int c) const;
    Range Offset(int rows, int cols) const;
    Range Resize(int rows, int cols) const;
    Range EntireRow() const;
    Range EntireColumn() const;
    Range Rows(int i) const;
    Range Columns(int i) const;
    Range End(XlDirection dir) const;
    Range MergeArea() const;

    // values
    CellValue Value() const;               // top-left cell; dates as VB dates
    CellValue Value2() const;              // top-left cell; dates as serials
    bool IsDate() const;                   // the top-left cell holds a number under a date format
    Block Values() const;                  // the whole block; dates as VB dates, flagged
    void Values(Block& into) const;        // the same into a block read before, reusing its memory
    // The whole block as its cells show their numbers: a number under a format with decimal
    // places is rounded to them, half away from zero ("#,##0.00_ " to 2, a percent format
    // 2 more); General, text and date cells come as in Values(). A read only: stored values
    // and the workbook's PrecisionAsDisplayed stay as they are.
    Block ValuesAsDisplayed() const;
    void setValue(const CellValue& v) const;   // every cell of the range
    void setValue(const QString& typed) const; // as if typed into every cell
    void setValue(double v) const { setValue(CellValue::number(v)); }
    void setDate(double vbDate) const;          // a date value with a date format when General
    void setValues(const Block& b) const;       // top-left part of b; an empty element clears
    // The same, an empty element leaving its cell as it is: one write for scattered cells.
    enum class Empty { Clears, Leaves };
    void setValues(const Block& b, Empty empty) const;
    QString Text() const;
    QString Formula() const;               // "=..." or the value as typed text
    void setFormula(const QString& f) const;
    // setFormula of each cell, its text written by formulaOf(row, col, text) into a buffer
    // kept from cell to cell: a long column of one formula moved down row by row pays one
    // check, one change and one recalculation for the whole range.
    void setFormulas(const std::function<void(int row, int col, QString& text)>& formulaOf) const;
    QString FormulaR1C1() const;           // "=..." in R1C1 notation, or the value as typed text
    void setFormulaR1C1(const QString& f) const;
    bool HasFormula() const;
    void Calculate() const;                // recalculates the formulas of this range

    // structural edits (whole rows or whole columns)
    void Insert(int shift = xlShiftDown, int copyOrigin = xlFormatFromLeftOrAbove) const;
    void Delete(int shift = xlShiftUp) const;
    // copy and paste
    void Copy() const;                              // to the application's clipboard
    void Copy(const Range& destination) const;      // everything, straight to the destination
    void Cut() const;                               // a later Insert moves the cut cells there
    void PasteSpecial(int paste = xlPasteAll, int operation = xlPasteSpecialOperationNone,
                      bool skipBlanks = false, bool transpose = false) const;
    void AutoFill(const Range& destination, int type = xlFillDefault) const;
    void FillDown() const;
    void FillRight() const;
    // Sorts the rows of this range. header xlYes leaves the first row in place.
    void Sort(const std::vector<SortKey>& keys, int header = xlNo, bool matchCase = false) const;
    // Filter on the field-th column of the range (1-based): "" or "=" keeps blank cells, "<>"
    // keeps non-blank ones, anything else keeps cells whose text equals it (wildcards allowed).
    // With field 0 the filter is switched off.
    void AutoFilter(int field = 0, const QString& criteria1 = QString()) const;
    // The cells of a kind within this range; throws when there are none.
    Range SpecialCells(int type, int value = xlNumbers | xlTextValues | xlLogical | xlErrors) const;
    // Replace in values and formula text; a changed value is read again as typed input.
    // A single-cell range works on the whole sheet. Returns true.
    bool Replace(const QString& what, const QString& replacement, XlLookAt lookAt = xlPart,
                 XlSearchOrder order = xlByRows, bool matchCase = false) const;
    // Replace of each pair (what, replacement) in turn, with one walk over the cells for all.
    bool ReplaceEach(const std::vector<std::pair<QString, QString>>& pairs, XlLookAt lookAt = xlPart,
                     XlSearchOrder order = xlByRows, bool matchCase = false) const;
    // The next cell of the last Find, after the given cell.
    std::optional<Range> FindNext(std::optional<Range> after = std::nullopt) const;

    // formats
    QString NumberFormat() const; void setNumberFormat(const QString& f) const;
    QString NumberFormatLocal() const; void setNumberFormatLocal(const QString& f) const;
    sheet::Font Font() const;
    sheet::Interior Interior() const;
    sheet::Border Borders(int index) const;
    sheet::BorderSet Borders() const;      // every edge and inside line at once
    int HorizontalAlignment() const; void setHorizontalAlignment(int v) const;
    int VerticalAlignment() const; void setVerticalAlignment(int v) const;
    bool WrapText() const; void setWrapText(bool v) const;
    int IndentLevel() const; void setIndentLevel(int v) const;
    void InsertIndent(int delta) const;
    bool Locked() const; void setLocked(bool v) const;
    QString Style() const; void setStyle(const QString& name) const;
    void Merge() const;
    void UnMerge() const;
    bool MergeCells() const;
    void setMergeCells(bool v) const;      // true merges, false unmerges
    // text direction: degrees -90..90, or xlVertical (stacked); 0 is horizontal
    int Orientation() const; void setOrientation(int v) const;
    bool ShrinkToFit() const; void setShrinkToFit(bool v) const;
    int ReadingOrder() const; void setReadingOrder(int xlReadingOrder) const;
    // Indent that follows vertical text; not kept in the file: only False is accepted.
    bool AddIndent() const; void setAddIndent(bool v) const;
    // Fits the widths of the columns of this range (every area) to the shown text of their
    // cells; merged cells are passed over. A column with nothing shown keeps its width.
    void AutoFit() const;
    double ColumnWidth() const; void setColumnWidth(double w) const;
    double RowHeight() const; void setRowHeight(double h) const;
    bool Hidden() const; void setHidden(bool h) const;
    void ClearContents() const;
    void ClearFormats() const;
    void Clear() const;
    void Select() const;
    void Activate() const;
    // Find within this range. what: text (with * and ? wildcards, ~ escapes); after: the search
    // starts after this cell (default: the last cell of the range, so the first cell comes first).
    std::optional<Range> Find(const QString& what, std::optional<Range> after = std::nullopt,
                              XlFindLookIn lookIn = xlFormulas, XlLookAt lookAt = xlPart,
                              XlSearchOrder order = xlByRows, XlSearchDirection dir = xlNext,
                              bool matchCase = false) const;
    // row outline
    void Group() const;
    void Ungroup() const;

    // internal: style edits cell by cell
    void editXf(const std::function<void(XfSpec&)>& f, bool formatOnly = true) const;
    // The same for a function that holds its own data (captures nothing by reference but the
    // styles): a LookSeries open on the sheet may make it later, together with other edits.
    void editXfOwned(const std::function<void(XfSpec&)>& f) const;
    const XfSpec& firstXf() const;

private:
    Worksheet* ws_ = nullptr;
    Area a_;
    std::vector<Area> more_;    // further areas of a multi-area range
};

class Font {
public:
    explicit Font(const Range& r);
    QString Name() const; void setName(const QString& v);
    double Size() const; void setSize(double v);
    bool Bold() const; void setBold(bool v);
    bool Italic() const; void setItalic(bool v);
    int Underline() const; void setUnderline(int xlUnderline);
    std::int64_t Color() const; void setColor(std::int64_t bgr);
    int ColorIndex() const; void setColorIndex(int idx);
    int ThemeColor() const; void setThemeColor(int xlThemeColor);   // 0 when not a theme colour
private:
    Range r_;    // a copy: the accessor is often called on a temporary range
};

class Interior {
public:
    explicit Interior(const Range& r);
    std::int64_t Color() const; void setColor(std::int64_t bgr);
    int ColorIndex() const; void setColorIndex(int idx);       // xlColorIndexNone clears the fill
    int ThemeColor() const; void setThemeColor(int xlThemeColor);
    double TintAndShade() const; void setTintAndShade(double v);
    int Pattern() const; void setPattern(int xlPattern);
    // The pattern colour: automatic (the default) is kept; other colours are refused.
    int PatternColorIndex() const; void setPatternColorIndex(int idx);
    double PatternTintAndShade() const; void setPatternTintAndShade(double v);
private:
    Range r_;    // a copy: the accessor is often called on a temporary range
};

class Border {
public:
    Border(const Range& r, int index);
    int LineStyle() const; void setLineStyle(int v);
    int Weight() const; void setWeight(int v);
    std::int64_t Color() const; void setColor(std::int64_t bgr);
    // xlColorIndexAutomatic or 1-56; a colour given to no line draws a thin one, as setColor.
    int ColorIndex() const; void setColorIndex(int idx);
    // Lightens (> 0) or darkens (< 0) the line's colour; lines not drawn stay undrawn.
    double TintAndShade() const; void setTintAndShade(double v);
private:
    Range r_;    // a copy: the accessor is often called on a temporary range
    int index_;
};

// All the edge and inside lines of a range (Range.Borders without an index).
class BorderSet {
public:
    explicit BorderSet(const Range& r) : r_(r) {}
    int LineStyle() const; void setLineStyle(int v);        // xlLineStyleNone: as setLines
    int Weight() const; void setWeight(int v);
    int ColorIndex() const; void setColorIndex(int idx);     // xlColorIndexAutomatic or 1-56
    // Style, weight and colour of every line at once, in one pass over the cells (the six
    // Borders(i) calls per property each visit them); over whole columns a column format.
    void setLines(int lineStyle, int weight, std::int64_t bgr);
    double TintAndShade() const; void setTintAndShade(double v);
private:
    Range r_;
};

inline Font Range::Font() const { return sheet::Font(*this); }
inline Interior Range::Interior() const { return sheet::Interior(*this); }
inline Border Range::Borders(int index) const { return sheet::Border(*this, index); }
inline BorderSet Range::Borders() const { return sheet::BorderSet(*this); }

struct SortKey {
    int column = 1;             // sheet column of the key
    int order = xlAscending;
    int dataOption = xlSortNormal;
    SortKey() = default;
    SortKey(const Range& key, int o = xlAscending, int opt = xlSortNormal) : column(key.Column()), order(o), dataOption(opt) {}
    SortKey(int col, int o = xlAscending, int opt = xlSortNormal) : column(col), order(o), dataOption(opt) {}
};

struct AutoFilterState {
    bool on = false;
    Area range;
    std::map<int, QString> criteria;   // field (1-based) -> criterion
    std::vector<int> hiddenRows;       // rows the filter hid
};

struct ColProps {
    double width = -1;          // characters; -1 = default
    std::uint32_t style = 0;
    bool hidden = false, customWidth = false, bestFit = false, collapsed = false, phonetic = false;
    std::uint8_t outline = 0;
    bool operator==(const ColProps& o) const {
        return width == o.width && style == o.style && hidden == o.hidden && customWidth == o.customWidth
            && bestFit == o.bestFit && collapsed == o.collapsed && outline == o.outline && phonetic == o.phonetic;
    }
};

struct FormulaRec {
    enum Kind : std::uint8_t { Normal, Shared, Array, DataTable };
    QString text;               // A1 text without "=", empty for shared children
    Kind kind = Normal;
    // A shared group filled down here (not read as one): held once, written back one formula
    // per cell as each cell would have been alone, so the file is what it was before groups.
    bool spelled = false;
    int si = -1;                // shared index
    QString ref;                // master's ref (shared/array)
    std::string rawAttrs;       // other attributes of <f>, kept as read
};

// A column filled down with copies of one formula is held as one shared group from this many
// cells on; a shorter run gives each cell its own record.
constexpr int kMinSharedRun = 32;

struct Protection {
    bool on = false;
    QString legacyHash;         // 4 hex digits
    QString algorithm, hashValue, salt;
    int spinCount = 0;
    // options as the file's attributes (true = the action is allowed where the file says so)
    std::map<QString, bool> options;
};

struct PageSetupData {
    int orientation = 0;        // 0 default, xlPortrait, xlLandscape
    int paperSize = 0;
    int fitToWidth = -1, fitToHeight = -1;   // -1 = not set
    bool fitToPage = false;
    int zoom = 0;
    double left = 0.7, right = 0.7, top = 0.75, bottom = 0.75, header = 0.3, footer = 0.3;
    bool marginsSet = false;
    bool centerHorizontally = false;       // the printed area stands in the middle of the page's width
    QString centerFooter, centerHeader, leftHeader, rightHeader, leftFooter, rightFooter;
    std::vector<int> rowBreaks;            // manual breaks: the row after which a page ends
};

struct Hyperlink {
    Area ref;
    QString location;           // "Sheet!A1" inside the workbook
    QString address;            // web address (external)
    QString display, tooltip;
};

struct Comment {
    int row = 0, col = 0;
    QString text, author;
};

struct CondFormat {
    QString sqref;
    QString rawXml;             // conditionalFormatting element as read (kept for rules not modelled)
    QString formula;            // expression rules added here
    int dxfId = -1;
    std::uint32_t fillRgb = 0;
    bool hasFill = false;
    int priority = 1;
    int themeColor = -1;        // a theme fill (with tint) in place of fillRgb
    double tint = 0;
    bool expression = false;    // a rule of the expression type (added here or read)
};

struct TableInfo {
    QString name, displayName, part;
    Area ref;
    bool headerRow = true;
    QStringList columns;
    QString styleName = QStringLiteral("TableStyleMedium2");
    bool rowStripes = true;
    QByteArray xml;             // the table part as read; rewritten when the range changes
    bool dirty = false;         // part empty: added here, written on the next save
};

class PageSetup {
public:
    explicit PageSetup(Worksheet* ws) : ws_(ws) {}
    QString PrintArea() const; void setPrintArea(const QString& a1) const;
    // The rows and the columns repeated on every page share one name (_xlnm.Print_Titles, its
    // columns first); setting one keeps the other.
    QString PrintTitleRows() const; void setPrintTitleRows(const QString& a1) const;
    QString PrintTitleColumns() const; void setPrintTitleColumns(const QString& a1) const;
    int Orientation() const; void setOrientation(int v) const;
    int PaperSize() const; void setPaperSize(int v) const;
    double LeftMargin() const; void setLeftMargin(double points) const;
    double RightMargin() const; void setRightMargin(double points) const;
    double TopMargin() const; void setTopMargin(double points) const;
    double BottomMargin() const; void setBottomMargin(double points) const;
    double HeaderMargin() const; void setHeaderMargin(double points) const;
    double FooterMargin() const; void setFooterMargin(double points) const;
    int FitToPagesWide() const; void setFitToPagesWide(int v) const;    // 0 = automatic
    int FitToPagesTall() const; void setFitToPagesTall(int v) const;
    int Zoom() const; void setZoom(int v) const;                         // 0 = fit to pages
    bool CenterHorizontally() const; void setCenterHorizontally(bool v) const;
    QString CenterFooter() const; void setCenterFooter(const QString& v) const;
    QString CenterHeader() const; void setCenterHeader(const QString& v) const;
    void addHPageBreak(int beforeRow) const;
    void clearHPageBreaks() const;
    // Rows that start a page (HPageBreaks(i).Location.Row): the application's
    // pageBreakProvider's when one is installed (automatic and manual breaks as printed),
    // always including the manual ones; the manual ones alone otherwise.
    std::vector<int> HPageBreaks() const;
    std::vector<int> manualHPageBreaks() const;
private:
    Worksheet* ws_;
};

// Frozen panes of a sheet's window: the rows above and the columns left of the split stay in
// view; topLeft is the first cell shown in the scrolling pane.
struct FrozenPanes {
    int rows = 0, cols = 0;
    CellRef topLeft{0, 0};
    bool on() const { return rows > 0 || cols > 0; }
};

struct DefinedName {
    QString name;
    Worksheet* scope = nullptr;   // nullptr = workbook
    QString refersTo;             // A1 text without "="
    bool hidden = false;
    std::string rawAttrs;         // other attributes (comment, function ...)
};

// What the file layer keeps of a sheet: its part and what changed since the file was read
// or written. Reached by the model's own classes and, through xlsx::detail::Access, by the
// reader and writer only.
struct WorksheetFileState {
    std::unique_ptr<pugi::xml_document> dom;   // the sheet part without its cells
    QString part;                               // "xl/worksheets/sheet1.xml"; empty = new
    QString relId;                              // id in the workbook's relationships
    bool dirty = true;                          // cells or modelled elements changed
    bool colsDirty = false, mergesDirty = false, protDirty = false, pageDirty = false, viewDirty = false,
         linksDirty = false, condDirty = false, outlineDirty = false, tablesDirty = false, commentsDirty = false,
         shapesDirty = false;
    bool formulasChanged = false;
    bool filterDirty = false;                   // the automatic filter changed
    bool panesDirty = false;                    // frozen panes set or removed here
};

// The same for the workbook: the package it came from, its part, the string table.
struct WorkbookFileState {
    StringPool strings_;
    QHash<std::uint32_t, QByteArray> richXml_;    // <si> inner XML of rich-text entries
    std::size_t sstLoaded = 0;                    // pool entries that came from the file's string table
    // While a file is read: pool entries holding only the start of a text longer than a cell
    // holds, with the text's whole length (the file is refused when a cell shows one).
    QHash<std::uint32_t, qsizetype> overlong_;
    std::unique_ptr<Package> package;
    std::unique_ptr<pugi::xml_document> workbookDom;
    bool structureDirty = true;
    std::vector<Worksheet*> removedSheets;       // kept until the next save writes them out
    std::vector<std::unique_ptr<Worksheet>> graveyard_;
};

// A value no sheet has held as its changeCount before.
std::uint64_t nextChangeStamp();

class Worksheet : private WorksheetFileState {
public:
    Worksheet(Workbook* wb, const QString& name);
    ~Worksheet();

    Workbook* Parent() const { return wb_; }
    Application* application() const;
    QString Name() const { return name_; }
    void setName(const QString& name);              // rename with the spreadsheet's rules
    int Index() const;                              // 1-based position
    XlSheetVisibility Visible() const { return visible_; }
    void setVisible(XlSheetVisibility v);
    void setVisible(bool v) { setVisible(v ? xlSheetVisible : xlSheetHidden); }

    Range Cells(int r, int c);
    Range RangeA1(const QString& a1);               // Range("A1:B5")
    Range RangeOf(const Range& c1, const Range& c2);
    Range Rows(int r);
    Range Columns(int c);
    Range RowsRange(int r1, int r2);
    Range ColumnsRange(int c1, int c2);
    Range UsedRange() const;                        // anchored at A1
    // UsedRange().RowsCount(), found from the last row up without reading every row's cells.
    int usedRowCount() const {
        int last = 1;
        cells.forEachRowBackwardWhile([&](int r, const Row& row) {
            if (row.cells.empty() && !row.customFormat && !row.customHeight && !row.hidden) return true;
            last = r;
            return false;
        });
        return last;
    }
    Range AllCells();

    void Activate();
    void Select();
    void Delete();                                  // see Workbook::deleteSheet
    // Copies into the same workbook (before or after a sheet, or at the end when both are
    // null); the copy becomes active and is returned.
    Worksheet* Copy(Worksheet* before = nullptr, Worksheet* after = nullptr);
    // Copies into another workbook, before or after one of its sheets, or at the end when
    // both are null; styles, sheet-scoped names and page set-up come along, and the copy is
    // visible even when this sheet is hidden.
    Worksheet* CopyTo(Workbook* target, Worksheet* before = nullptr, Worksheet* after = nullptr);

    void Protect(const QString& password = QString(), const std::map<QString, bool>& options = {});
    void Unprotect(const QString& password = QString());
    bool ProtectContents() const { return protection_.on; }
    // Whether the protection carries a password, and whether `password` would lift it.
    bool protectedWithPassword() const;
    bool opensProtection(const QString& password) const;
    const Protection& protection() const { return protection_; }
    // Puts back a protection read earlier through protection(): hash and options as they were.
    void restoreProtection(const Protection& p);

    sheet::PageSetup PageSetup() { return sheet::PageSetup(this); }
    // Prints the sheet through the application's printProvider; throws SheetError when the
    // application has none or printing failed.
    void PrintOut(int copies = 1);
    bool OutlineSummaryRowBelow() const { return summaryBelow_; }
    void setOutlineSummaryRowBelow(bool below) { summaryBelow_ = below; touch(); outlineDirty = true; }
    void ClearOutline();
    // Rows' outline state (hidden, collapsed) was changed in the cells directly.
    void markOutlineChanged() { outlineDirty = true; touch(); }

    // hyperlinks, comments, conditional formats, shapes, tables
    void addHyperlink(const Range& anchor, const QString& address, const QString& subAddress,
                      const QString& textToDisplay = QString());
    const std::vector<Hyperlink>& Hyperlinks() const { return hyperlinks_; }
    void deleteHyperlinks();
    void AddComment(int row, int col, const QString& text, const QString& author = QString());
    const std::vector<Comment>& Comments() const { return comments_; }
    void ClearComments();
    void addFormatCondition(const Range& where, const QString& formula, std::int64_t fillBgr);
    int FormatConditionsCount() const { return int(condFormats_.size()); }
    void deleteFormatConditions();
    // FormatConditions.Add of the expression type over `where` (the formula taken relative to
    // its top-left cell); returns the rule's index. SetFirstPriority moves it before the others.
    int addExpressionCondition(const Range& where, const QString& formula);
    void setConditionFirstPriority(int i);
    void setConditionThemeFill(int i, int themeColor, double tint);
    const std::vector<CondFormat>& FormatConditions() const { return condFormats_; }
    QStringList Shapes() const { return shapes_; }
    void deleteShapes();
    std::vector<TableInfo>& ListObjects() { return tables_; }
    // ListObjects().Add: a table over the range, its columns named by the header row (blank or
    // repeated headers become 列N and are written into the header cells). Returns its index.
    int addTable(const QString& name, const Range& range, bool hasHeaders = true);
    void resizeTable(int index, const Range& r);
    int tableRowCount(int index) const;

    // names scoped to this sheet
    void addName(const QString& name, const QString& refersTo, bool r1c1 = false);

    // automatic filter
    bool AutoFilterMode() const;                    // a filter is set (also one read from the file)
    void setAutoFilterMode(bool on);                // false removes the filter and shows all rows
    bool FilterMode();                              // the filter hides rows
    void ShowAllData();                             // shows the filtered rows, keeps the filter
    void Calculate();

    // rows/columns inserted or deleted with everything that refers to them
    void insertRows(int at, int count, int copyOrigin = xlFormatFromLeftOrAbove);
    void deleteRows(int at, int count);
    void insertColumns(int at, int count, int copyOrigin = xlFormatFromLeftOrAbove);
    void deleteColumns(int at, int count);

    // the selection and active cell of this sheet
    Range Selection() { return Range(this, selection_); }
    Range ActiveCell() { return Range(this, {activeCell_.row, activeCell_.col, activeCell_.row, activeCell_.col}); }
    void setSelection(const Area& sel, CellRef active);

    // frozen panes (ActiveWindow.FreezePanes with the split at row rows + 1, column cols + 1);
    // topLeft defaults to the first cell after the split, freezePanes(0, 0) unfreezes
    void freezePanes(int rows, int cols, CellRef topLeft = {0, 0});
    void unfreezePanes() { freezePanes(0, 0); }
    int frozenRows() const { return panes_.rows; }
    int frozenColumns() const { return panes_.cols; }
    const FrozenPanes& frozenPanes() const { return panes_; }

    double StandardWidth() const { return defaultColWidth_; }
    double StandardHeight() const { return defaultRowHeight_; }

    // ---- internal state used by Range and the file layer ----
    CellStore cells;
    std::vector<FormulaRec> formulas;
    QHash<quint64, std::string> cellExtras;     // raw attributes of cells, by key(row, col)
    std::vector<std::string> rowExtras;         // raw attributes of rows
    std::map<int, ColProps> cols;
    std::vector<Area> merges;
    std::vector<Hyperlink> hyperlinks_;
    std::vector<Comment> comments_;
    std::vector<CondFormat> condFormats_;
    QStringList shapes_;
    std::vector<TableInfo> tables_;
    AutoFilterState autoFilter_;
    FrozenPanes panes_;
    Protection protection_;
    PageSetupData page_;
    bool summaryBelow_ = true;
    double defaultColWidth_ = 8.38;
    double defaultRowHeight_ = 14.25;
    Area selection_{1, 1, 1, 1};
    CellRef activeCell_{1, 1};
    // The cells code selected since the window last showed the selection, oldest first: the
    // window scrolls through them in turn, so a jump down and back up leaves the last cell
    // where the spreadsheet program would show it.
    std::vector<CellRef> selectTrail_;
    XlSheetVisibility visible_ = xlSheetVisible;
    int maxCol = 0;                             // widest column with a value or format
    // Shared formula masters by si for formulaText, rebuilt when the table changes size.
    mutable QHash<int, std::uint32_t> sharedMasters;
    mutable std::size_t sharedMastersFor = std::size_t(-1);
    static quint64 key(int r, int c) { return (quint64(r) << 16) | quint64(c); }
    // Changes at every change of cells or formats, so that a view can tell it must repaint. Its
    // values are drawn from one count of the whole program, so that a sheet and its value name
    // one state even where a later sheet takes the place of a closed one in memory.
    std::uint64_t changeCount = nextChangeStamp();
    void touch();
    void checkWritable(const Area& a, bool formatOnly) const;
    StyleTable& styles() const;
    QString textOf(const Cell& c) const;
    CellValue valueOf(const Cell& c) const;
    // The value of cell (r, c) read where it is stored, dates as VB dates (as Range::Value
    // gives them) and *isDate telling a date: a reader of a few columns of a long sheet pays
    // a lookup per cell instead of a copy of the range.
    CellValue valueAt(int r, int c, bool* isDate = nullptr) const;
    // The same, a text cell's string kept in `texts` by its place in the workbook's strings:
    // a reader that meets a text again shares it instead of copying it once more.
    CellValue valueAt(int r, int c, bool* isDate, std::vector<QString>& texts) const;
    bool isDateAt(int r, int c) const;
    // valueAt of a cell already found in this sheet's rows (none: empty).
    CellValue valueOfStored(const Cell* cell, bool* isDate = nullptr) const;
    QString formulaText(int r, int c) const;    // without "=", shared children translated when possible
    // A shared formula's child: its group's master record, *group the group's area (the master
    // at its top left). nullptr for any other cell, and for a child whose master is gone.
    const FormulaRec* sharedMasterOf(int r, int c, Area* group = nullptr) const;
    // The cell, created with its row's format (else its column's) when it does not exist yet.
    Cell& obtainCellWithLook(int r, int c);
    void setCell(int r, int c, const CellValue& v, bool keepFormula = false);
    // setCell() of a text already in the book's strings, as entry `entry`.
    void setPooledText(int r, int c, std::uint32_t entry);
    // The cell a value is written to, its formula dropped unless kept.
    Cell& cellToSet(int r, int c, bool keepFormula);
    // A formula into the cell; with `record` the cell takes that shared child record (the
    // formula is then its group's master moved to the cell) instead of one of its own.
    void setFormulaCell(int r, int c, const QString& formula, std::uint32_t record = 0);
    void clearCell(int r, int c);
    // Shared formula groups (all, or the one with index si) become one formula per cell.
    void unshareFormulas(int si = -1);
    // Before a shared group's master cell is overwritten: its children keep their formulas.
    void releaseSharedMaster(int r, int c);
    // The style a cell shows: its own, else its row's, else its column's.
    std::uint32_t styleAt(int r, int c) const;
    // Writes a formula's own text (A1, without "=") into the cell's formula record.
    void setFormulaText(int r, int c, const QString& formula);
    // Takes over a filter the file brought, so that it can be changed or switched off.
    void adoptFileFilter();

private:
    Workbook* wb_;
    QString name_;
    friend class Workbook;
    friend class Range;
    friend class PageSetup;
    friend class CalcEngine;
    friend struct xlsx::detail::Access;
};

class Workbook : private WorkbookFileState {
public:
    explicit Workbook(Application* app);
    ~Workbook();

    Application* Parent() const { return app_; }
    QString Name() const;
    QString FullName() const { return fullName_; }
    // Opened read-only: a save over its own file throws ReadOnlyError; a save as another file
    // makes it that file's ordinary workbook.
    bool ReadOnly() const { return readOnly_; }
    // Whether the file at FullName is no longer the one this workbook read or last saved:
    // another program saved over it, it was moved or deleted, or (for a workbook opened as a
    // new file) a file has appeared there. Then a save over it asks (IfChanged).
    bool changedOnDisk() const;
    // Whether it holds the lock of its file (opened Locked, or saved so since).
    bool holdsLock() const { return lock_ != nullptr; }
    QString Path() const;
    bool Saved() const { return saved_; }
    void setSaved(bool s) { saved_ = s; }
    bool PrecisionAsDisplayed() const { return precisionAsDisplayed_; }
    void setPrecisionAsDisplayed(bool v) { precisionAsDisplayed_ = v; saved_ = false; }
    bool Date1904() const { return date1904_; }
    void setDate1904(bool v) { date1904_ = v; saved_ = false; }

    int SheetCount() const { return int(sheets_.size()); }
    Worksheet* Sheets(int index) const;             // 1-based; throws when out of range
    Worksheet* Sheets(const QString& name) const;   // throws when missing
    Worksheet* findSheet(const QString& name) const; // nullptr when missing
    int indexOf(const Worksheet* ws) const;         // 0-based, -1 if not here
    Worksheet* ActiveSheet() const { return active_; }
    void setActiveSheet(Worksheet* ws);
    Worksheet* addSheet(const QString& name = QString(), Worksheet* before = nullptr, Worksheet* after = nullptr);
    void deleteSheet(Worksheet* ws);
    // Whether deleteSheet(ws) would delete it (another visible sheet stays), and the sheet
    // that is active afterwards.
    bool canDeleteSheet(const Worksheet* ws) const;
    Worksheet* activeSheetAfterDeleting(const Worksheet* ws) const;
    // Deletes the sheet when it exists; with DisplayAlerts off a missing sheet is no error.
    // Returns true when a sheet was deleted.
    bool deleteSheetIfExists(const QString& name);
    void Calculate();                               // every formula of the workbook
    CalcEngine& calc();
    // Moves the sheets into a new workbook, all or nothing; returns the new workbook.
    Workbook* MoveSheets(const std::vector<Worksheet*>& sheets);
    // Copies the sheets, in the list's order, into a new workbook; all or nothing, and the
    // sheets stay here. Values, formulas, formats, merges, widths, heights and page set-up come
    // along; drawings and controls stay behind. In both, a formula that reads a sheet left
    // behind becomes the value it shows.
    Workbook* CopySheets(const std::vector<Worksheet*>& sheets);
    // The same by sheet names; a name that is not a sheet here throws before anything happens.
    Workbook* MoveSheetsNamed(const QStringList& names);
    Workbook* CopySheetsNamed(const QStringList& names);
    QString uniqueCopyName(const QString& base) const;

    std::vector<DefinedName>& Names() { return names_; }
    void addName(const QString& name, const QString& refersTo, Worksheet* scope = nullptr, bool r1c1 = false);
    const DefinedName* findName(const QString& name, const Worksheet* scope = nullptr) const;
    void deleteName(const QString& name, const Worksheet* scope = nullptr);

    // Saves over its own file only while that is still the file read or last saved (unless
    // told to overwrite); checked before anything is written and again right before the new
    // file takes the name.
    void Save(IfChanged ifChanged = IfChanged::Refuse);
    // Another file: a workbook opened for editing takes that file's lock first
    // (FileInUseError when another program holds it) and lets go of its old one after.
    void SaveAs(const QString& path, IfChanged ifChanged = IfChanged::Refuse);
    void Close(bool saveChanges = false);
    void Activate();
    // Leaves out the macro project the file carried: the VBA project with its signatures, the
    // macro sheets and the names of their procedures, the ribbon additions (customUI) and the
    // sheets' controls that call it, with every part only these reach. The worksheets and their
    // cells stay. In memory, written by the next save; false when there was nothing to leave out.
    bool dropMacroProject();

    StyleTable& styles() { return *styles_; }
    // string pool
    std::uint32_t intern(QStringView s) { return strings_.intern(s); }
    void internAll(const QStringView* texts, std::size_t n, std::uint32_t* ids) { strings_.internAll(texts, n, ids); }
    QString string(std::uint32_t i) const { return strings_.at(i); }
    QStringView stringView(std::uint32_t i) const { return strings_.view(i); }   // until the pool grows
    bool isRich(std::uint32_t i) const { return richXml_.contains(i); }
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    // The file it now belongs to, taken as it is on disk now.
    void setFullName(const QString& f);
    // Counts changes of the workbook and its sheets, so that a view can tell it must repaint.
    std::uint64_t changeCount = 0;
    void touch() { saved_ = false; ++changeCount; }
    // True when a name's reference changed.
    bool renameInNames(const QString& oldName, const QString& newName);

private:
    Workbook* carryOut(const std::vector<Worksheet*>& list, bool move);
    std::vector<Worksheet*> sheetsNamed(const QStringList& names) const;
    bool ownFile(const QString& absolutePath) const;
    FileStamp readStamp() const;        // the file the package was read from or written to
    Application* app_;
    QString fullName_;
    QString newName_;
    bool saved_ = true;
    bool readOnly_ = false;
    bool forEditing_ = false;           // opened Locked or ReadOnly: its files are locked
    FileStamp onDisk_;                  // the file at fullName_ when read or last saved
    std::unique_ptr<FileLock> lock_;
    bool precisionAsDisplayed_ = false;
    bool date1904_ = false;
    Worksheet* active_ = nullptr;
    std::vector<DefinedName> names_;
    std::unique_ptr<StyleTable> styles_;
    std::unique_ptr<CalcEngine> calc_;
    friend class Application;
    friend class Worksheet;
    friend class Range;
    friend struct xlsx::detail::Access;
};

class Application {
public:
    Application();
    ~Application();

    // Workbooks
    int WorkbooksCount() const { return int(books_.size()); }
    Workbook* Workbooks(int index) const;           // 1-based
    Workbook* Workbooks(const QString& name) const; // by Name ("a.xlsx"); nullptr when missing
    // Opens a file (the workbook already open from it, when one is). Locked throws
    // FileInUseError when another program of ours holds the file.
    Workbook* Open(const QString& path, OpenMode mode = OpenMode::Plain);
    // Opens the file `source` as the workbook of the file `target`, which is written only when
    // the workbook is saved: a template fetched under a work name, a copy of a file another
    // program holds. `source` is only read; Locked locks `target`.
    Workbook* OpenAs(const QString& source, const QString& target, OpenMode mode = OpenMode::Plain);
    Workbook* Add();
    void closeWorkbook(Workbook* wb);
    Workbook* ActiveWorkbook() const { return active_; }
    void setActiveWorkbook(Workbook* wb) { active_ = wb; }
    Worksheet* ActiveSheet() const { return active_ ? active_->ActiveSheet() : nullptr; }
    Range Selection() const;

    bool ScreenUpdating = true;
    bool DisplayAlerts = true;
    bool EnableEvents = true;
    // The calculation mode (XlCalculation), read and written like a field: `app.Calculation =
    // xlCalculationManual`, `if (app.Calculation == ...)`. Leaving manual mode recalculates
    // what changed meanwhile; semi-automatic calculates like automatic (data tables are
    // never recalculated here).
    class CalculationProperty {
    public:
        explicit CalculationProperty(Application* app) : app_(app) {}
        CalculationProperty(const CalculationProperty&) = delete;
        operator int() const { return mode_; }
        CalculationProperty& operator=(int mode);
        CalculationProperty& operator=(const CalculationProperty& o) { return *this = int(o); }
    private:
        Application* app_;
        int mode_ = xlCalculationAutomatic;
    };
    CalculationProperty Calculation{this};
    void setCalculation(int mode) { Calculation = mode; }
    int CutCopyMode = 0;
    QString Caption() const { return caption_; }
    void setCaption(const QString& c);
    QString Version() const { return QStringLiteral("16.0"); }

    using Procedure = std::function<CellValue(Application&, const std::vector<CellValue>&)>;
    void registerProcedure(const QString& name, Procedure p);
    CellValue Run(const QString& name, const std::vector<CellValue>& args = {});
    bool hasProcedure(const QString& name) const { return procs_.contains(name.toLower()); }

    void Calculate();                               // every open workbook
    void CalculateFull() { Calculate(); }

    // The copied or cut range (CutCopyMode set to 0 forgets it).
    struct Clipboard { Worksheet* ws = nullptr; Area area; bool cut = false; };
    Clipboard clipboard;
    bool holdsSheet(const Worksheet* ws) const;     // the sheet belongs to an open workbook
    // The parameters of the last Find, for FindNext.
    struct FindParams { QString what; XlFindLookIn lookIn = xlFormulas; XlLookAt lookAt = xlPart;
                        XlSearchOrder order = xlByRows; XlSearchDirection dir = xlNext; bool matchCase = false; bool set = false; };
    FindParams lastFind;

    std::size_t nextBookNumber() { return ++bookCounter_; }

    // Worksheet change event: raised with the written block once per outermost write to cells
    // (a code write through Range, or a user action of the sheet window, which wraps itself
    // in a ChangeScope), and only while EnableEvents is on when the write ends. A handler
    // that writes cells switches EnableEvents off around its writes, as workbook code does.
    using ChangeHandler = std::function<void(Worksheet&, const Area&)>;
    ChangeHandler onSheetChange;
    // Selection change event: raised with the new selection when code selects a range
    // (Range::Select) or the user selects cells in the sheet window, once per change and only
    // while EnableEvents is on. A handler that writes cells switches EnableEvents off.
    using SelectionHandler = std::function<void(Worksheet&, const Area&)>;
    SelectionHandler onSelectionChange;
    // Raises the selection change event for `selection` of `ws` (the sheet window calls it).
    void raiseSelectionChange(Worksheet& ws, const Area& selection);
    // Before a workbook is saved under its own name or another (while EnableEvents is on).
    std::function<void(Workbook&, const QString& path)> onBeforeSave;
    // Before a workbook closes: the sheet window calls it before it asks to save, and
    // closeWorkbook before the workbook is gone (so it may run twice).
    std::function<void(Workbook&)> onBeforeClose;
    // internal: the writes of the open ChangeScope
    struct PendingChange { Worksheet* ws; Area area; };
    int changeDepth = 0;
    std::vector<PendingChange> pendingChanges;

    // Lays a sheet out in pages (from row heights and paper) and returns the rows that start a
    // page, automatic breaks and manual ones; installed by the window layer. While it runs,
    // HPageBreaks of the sheet gives the manual breaks, so the provider may call it.
    std::function<std::vector<int>(Worksheet*)> pageBreakProvider;
    // Prints a sheet (`copies` copies) without a dialog (Worksheet::PrintOut); installed by
    // the window layer on the default printer, by a tool to write a file. Throws SheetError
    // with the cause when nothing could be printed.
    std::function<void(Worksheet*, int copies)> printProvider;
    // The width in 96-DPI pixels of a cell's shown text (given) in its font, for AutoFit.
    using TextWidth = std::function<double(Worksheet*, int row, int col, const QString& shown)>;
    // Makes the measure of one AutoFit, which may keep what it measured until the fit ends;
    // installed by the window layer. Without it AutoFit estimates from the characters.
    std::function<TextWidth()> textWidthProvider;
    // Takes input the user gave through a window of the program instead of typing it (see
    // enterAsUser); installed by the window layer, which undoes it like typed input. Returns
    // false when the cell refused it, after the window said why.
    std::function<bool(Worksheet*, int row, int col, const QString& text)> userInputProvider;
    // Takes the window of a workbook that is closing, while the workbook still stands: a
    // window left shown would paint the workbook once it is gone. Installed by the window layer.
    std::function<void(Workbook&)> windowCloser;

private:
    std::vector<std::unique_ptr<Workbook>> books_;
    Workbook* active_ = nullptr;
    QString caption_ = QStringLiteral("电子表格");
    QHash<QString, Procedure> procs_;
    std::size_t bookCounter_ = 0;
};

// One write to cells: nested scopes join the outermost one, which raises the change event
// for each written sheet when it ends (not when the write failed with an exception).
class ChangeScope {
public:
    ChangeScope(Worksheet* ws, const Area& area);
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;
private:
    Application* app_ = nullptr;
    int uncaught_ = 0;
};

// Input the user chose in a window of the program (a picker's account code) goes into the cell
// as if typed there: through the application's userInputProvider when installed (the sheet
// window, where Ctrl+Z takes it back), else as typed text (Range::setValue, which throws
// SheetError when the cell refuses it). False when the provider's cell refused it.
bool enterAsUser(Worksheet& ws, int row, int col, const QString& text);

// The pattern of a Find/Replace text: * and ? wildcards, ~ escapes; *anything is set when the
// pattern matches any text.
QRegularExpression wildcardRegex(const QString& what, bool whole, bool matchCase, bool* anything = nullptr);

// Legacy 16-bit password hash of sheet protection, as 4 upper-case hex digits.
QString legacyPasswordHash(const QString& password);

} // namespace sheet
