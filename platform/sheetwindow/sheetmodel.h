#pragma once
// The grid's model over one worksheet: texts, edits through the layer's typed-input rules,
// undo of the user's own edits, and change detection through the sheet's change counter.

#include "platform/sheet/model.h"
#include "platform/sheetwindow/celllook.h"

#include <functional>
#include <QAbstractTableModel>
#include <deque>
#include <memory>

namespace sheetwindow {

// The message a spreadsheet gives when a locked cell of a protected sheet is edited.
QString protectedCellMessage();

class SheetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SheetTableModel(sheet::Worksheet* ws, LookCache* looks, QObject* parent = nullptr);

    sheet::Worksheet* sheet() const { return ws_; }
    LookCache* looks() const { return looks_; }
    SheetIndex* sheetIndex() const { return index_.get(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Typed text goes in as if typed into the cell; a refusal (protection, bad input) is shown
    // through the dialogs facade and leaves the cell as it was.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Sheet rows and columns (1-based) of an index and back.
    static int sheetRow(const QModelIndex& i) { return i.row() + 1; }
    static int sheetCol(const QModelIndex& i) { return i.column() + 1; }

    // Whether the area may be changed; shows the protection message when not.
    bool checkEditable(const sheet::Area& a, bool showMessage = true) const;

    // User edits with undo: typed input into one cell, clearing an area, pasting a block of
    // tab-separated text at a cell. Return false (after a message) when refused.
    // A value typed into the row just below a table joins that row to the table, and the
    // table's calculated columns get the formula of the row above, as a spreadsheet does.
    bool typeInto(int row, int col, const QString& typed);
    // Whole rows (or columns) first..last inserted before first, or deleted, through the
    // layer's structural edits; undone like the other edits.
    bool insertLines(bool rows, int first, int last);
    bool deleteLines(bool rows, int first, int last);
    bool clearArea(const sheet::Area& a);
    bool pasteText(int row, int col, const QString& tsv);
    // The top row of the area copied into the rows below it (Ctrl+D).
    bool fillDown(const sheet::Area& a);
    // Cut and paste: the source cleared and the text pasted at the cell, one step to undo.
    bool moveText(const sheet::Area& from, int row, int col, const QString& tsv);
    bool canUndo() const { return !undo_.empty(); }
    bool undo();
    // What the last undo took back, done again; any new edit forgets it.
    bool canRedo() const { return !redo_.empty(); }
    bool redo();

    // Block of the area as tab-separated displayed texts, rows by new lines.
    QString copyText(const sheet::Area& a) const;

    // Grows the grid so that the row/column is inside it.
    void ensureVisibleExtent(int rows, int cols);
    // Repaints when the sheet changed since the last call; true when it did. Only the shown
    // part of the grid is painted again, whatever the size of the sheet.
    bool refresh();
    // After an edit of the area by the grid itself: repaints, and lays out only the area's
    // rows when the sheet had no other change since the last refresh.
    void refreshEdited(const sheet::Area& a, bool wasUpToDate = true);
    bool upToDate() const { return seen_ == ws_->changeCount; }
    std::uint64_t seenChangeCount() const { return seen_; }

signals:
    // Sizes, merges, hidden rows or columns anywhere may have changed (the sheet was changed
    // from outside the grid).
    void structureChanged();
    // The grid's own edit changed cells of these rows only (1-based); other rows kept their
    // sizes, though recalculated values may show anywhere.
    void rowsEdited(int firstRow, int lastRow);

private:
    struct UndoStep {
        sheet::Area area;
        std::vector<QString> formulas;     // "=..." of formula cells, row by row
        std::vector<sheet::CellValue> values;
        std::vector<QString> formats;
        // a table the edit grew, with its former range
        int table = -1;
        sheet::Area tableRef{0, 0, 0, 0};
        // lines inserted (undo deletes them) or deleted (undo inserts them and puts back
        // the cells above, their sizes and the sheet's formulas as they were)
        enum Kind { Cells, Inserted, Deleted } kind = Cells;
        bool rows = true;
        int first = 0, count = 0;
        std::vector<std::pair<double, bool>> sizes;   // custom size (0 = default), hidden
        std::vector<std::pair<sheet::CellRef, QString>> sheetFormulas;
        // undone and redone together with the step before it (a cut's paste with its clearing)
        bool joined = false;
        // cells of the edited rows outside `area` that the sheet's change procedure wrote
        // with the edit (a voucher number beside a typed date), as they were
        struct Cell {
            int row = 0, col = 0;
            QString formula;
            sheet::CellValue value;
            QString format;
        };
        std::vector<Cell> procedure;
    };
    // The edited rows as they are before an edit, to find afterwards what the change procedure
    // wrote beside the edited cells; empty when too large to keep.
    std::vector<UndoStep::Cell> rowsAround(const sheet::Area& edited) const;
    // The cells among `before` that changed, taken into the last step.
    void noteProcedureWrites(const std::vector<UndoStep::Cell>& before);
    UndoStep::Cell cellState(int row, int col) const;
    bool snapshot(const sheet::Area& a, UndoStep* s) const;
    // The cells of a step's area as they are now, with its table's present range.
    bool snapshotOf(const UndoStep& s, UndoStep* now) const;
    // False when the edit is too large to undo (the stacks are emptied).
    bool remember(const sheet::Area& a);
    void pushUndo(UndoStep s);
    // One step back (or forward), its counterpart pushed on the other stack; false when refused.
    bool undoStep(UndoStep s);
    bool redoStep(UndoStep s);
    bool writeArea(const sheet::Area& a, const std::function<void(sheet::Range&)>& write);
    void restoreCells(const UndoStep& s);
    void extentFromSheet();

    sheet::Worksheet* ws_;
    LookCache* looks_;
    std::unique_ptr<SheetIndex> index_;
    int rows_ = 0, cols_ = 0;
    std::uint64_t seen_ = 0;
    std::deque<UndoStep> undo_;
    std::deque<UndoStep> redo_;
    bool redoing_ = false;   // the steps a redo pushes keep the rest of the redo stack
};

} // namespace sheetwindow
