#pragma once
// How the entry grid is typed into, as pure rules on cell texts and twip rectangles: where the
// cell editor goes over a cell and how it grows with long texts, what a placement proposes
// (balancing amount, quantity × price, foreign amount × rate, rate, outgoing unit price, the
// summary of the row above), what one change of the editor writes, which cell Enter and the
// focus advance move to, and how the columns shown for an account are fitted into the grid.
// The entry page (database/vouchers/ui) runs them on its grid; no widgets here.

#include "common/amount.h"
#include "database/vouchers/entry.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace dbvouchers {

class AccountDictionary;

// The cells of the entry grid as the rules read and write them: rows 0 (header) to rows() − 1,
// columns 0 to 12.
class EntryCells {
public:
    virtual ~EntryCells() = default;
    virtual int rows() const = 0;
    virtual QString text(int row, int col) const = 0;
    virtual void setText(int row, int col, const QString& text) = 0;
};

// ---- Text forms -------------------------------------------------------------------------

// The number of a cell text: its cleaned text (no line breaks, no ",") read by its leading
// number, 0 for none. So "1,234.50" is 1234.5 and " 12.35" (a price text) 12.35.
double cellValue(const QString& text);
// A proposed amount: a product of quantity or foreign currency and a price or rate, rounded to
// cents half to even, then "1,234.50"; and a balancing amount.
QString proposedAmountText(double value);
QString proposedAmountText(common::Amount value);
// A typed amount in the "Standard" form ("1,234.50").
QString typedAmountText(double value);
// The outgoing unit price as the cell shows it: its shortest decimal text, a blank before it
// when it is not negative (" 12.35").
QString priceText(double value);
// Text without its CR LF, CR and LF.
QString withoutLineBreaks(const QString& text);

// ---- The editor's box -------------------------------------------------------------------

inline constexpr double kCharTwips = 229;         // one character of 宋体 11.25 pt, 8000 / 35
inline constexpr double kOneLine = 248, kTwoLines = 496, kThreeLines = 744;
inline constexpr double kEditorInset = 45;        // from the cell's left edge
inline constexpr double kCentredDrop = 20;        // added to a vertically centred top

// A cell's rectangle relative to the grid's top-left corner (CellLeft, CellTop, CellWidth,
// CellHeight), and the grid's own place on the page.
struct CellRect {
    double left = 0, top = 0, width = 0, height = 0;
};
struct GridPlace {
    double left = 0, top = 0;
};
// Where the editor goes, in page twips; flush when it covers the cell from its top edge down
// (the focus advance does not follow such an editor).
struct EditorBox {
    double left = 0, top = 0, width = 0, height = 0;
    bool flush = false;
    bool operator==(const EditorBox&) const = default;
};

// The placement of the editor over a cell holding `textLength` characters: one line centred
// in the cell, or for 摘要 and 科目名称 two or three lines centred in a tall row or the whole
// cell, by the text's estimated width against one, two and three cell widths. A width that
// would be negative (a hidden column) is 0.
EditorBox placeEditor(int column, int textLength, const CellRect& cell, const GridPlace& grid);
// Box growth while 摘要 or 科目名称 is typed, from the length of the cell's text before the
// change: the new box, or none while the text fits one cell width.
std::optional<EditorBox> grownEditor(int oldTextLength, const CellRect& cell, const GridPlace& grid);

// ---- Placement proposals ----------------------------------------------------------------

// The proposals of one placement on cell (row, col), in their order: the balancing amount
// (plain accounts), the outgoing unit price (always over 单价 once 数量贷方 is filled), the
// amounts from quantity × price and foreign amount × rate and the rate (on empty cells only),
// and the summary of the row above on an empty 摘要. `unitPrice` gives an account's outgoing
// unit price; it runs only when that proposal applies. Returns whether the summary was copied.
bool proposeForCell(EntryCells& cells, int row, int col, const AccountDictionary& accounts,
                    const std::function<double(const QString& code)>& unitPrice);

// ---- One change of the editor -----------------------------------------------------------

// What the page does after the rules wrote the cells of one change, in this order.
struct ChangeEffects {
    QString message;                      // shown first, system-modal
    std::optional<QString> editorText;    // the editor's new text
    std::optional<int> growFrom;          // box growth from this old cell length
    enum class List { Keep, Refilter, Open } list = List::Keep;
    int pickerCategory = -1;              // ≥ 0: the item picker opens for this category
    bool appendRow = false;               // a line row is appended (its number: the old Rows)
};

// The change step on cell (row, col) for the editor's text; `listOpen` is whether the account
// list shows. Writes the cells it writes (never 科目代码 or 辅助核算代码).
ChangeEffects changeStep(EntryCells& cells, int row, int col, const QString& editorText, bool listOpen,
                         const AccountDictionary& accounts);

// The message of a column whose account is of another kind (4, 5-7, 8-10).
QString wrongKindMessage(int col);
inline const QString kNotANumberMessage = QStringLiteral("只能录入数字，请修改录入的非数值内容。");

// ---- Moving on --------------------------------------------------------------------------

using ColumnWidths = std::array<int, ecColumnCount>;

// The next shown column after col: col + i for the least i in 1..8 whose width is above 0,
// col + 9 when none is (kept within the grid).
int nextShownColumn(const ColumnWidths& widths, int col);
// Where Enter or the focus advance goes from (row, col): from 贷方金额 to 摘要 of the next
// row, staying on the last row; else the next shown column.
struct CellPos {
    int row = 0, col = 0;
    bool operator==(const CellPos&) const = default;
};
CellPos nextCell(const ColumnWidths& widths, int rows, int row, int col);

// ---- Taking an account ------------------------------------------------------------------

inline constexpr int kShownExtraWidth = 1600;

// The columns an account shows (4; 5-7; 8-10 by its kinds) and the column the entry goes to:
// 4, 5, 8 or 11.
struct TakenColumns {
    std::vector<int> shown;
    int target = ecDebit;
    bool quantity = false;
};
TakenColumns takenColumns(const AccountDictionary& accounts, const QString& code);
// The column after a take: the target, one before it when the take came from Enter in the
// editor (whose key press then moves on one shown column) and the target is before 借方金额.
int columnAfterTake(int target, bool byEditorEnter);
// Narrows columns when they take more than the grid's width less 160 twips: columns over 500
// twips give 100 each from 摘要 on, the rest comes from 摘要 and 科目名称 in steps of 200.
void fitColumnWidths(ColumnWidths& widths, double gridWidth);

// ---- The account list -------------------------------------------------------------------

inline constexpr double kListWidth = 9000, kListHeight = 6000, kListDesignedHeight = 870;
inline constexpr double kListBottomRoom = 1100, kListGap = 30;
// The list's top: beside the code cell, or lifted so that 1100 twips stay free above the main
// window's bottom; `heightBefore` is the list's height before this opening.
double accountListTop(const GridPlace& grid, const CellRect& cell, double heightBefore, double mainWindowHeight);

// ---- The item picker --------------------------------------------------------------------

// 科目名称 with the chosen item: an earlier 【…】 cut off, then 【full name】.
QString nameWithItem(const QString& accountName, const QString& itemFullName);
// The column the entry goes to after an item: the first shown of 外币借方 … 借方金额, else
// 贷方金额.
int columnAfterItem(const ColumnWidths& widths);

} // namespace dbvouchers
