#pragma once
// The grid of one sheet: a table view over SheetTableModel with the sheet's column widths,
// row heights, hidden rows and columns, merges and frozen panes; keyboard editing, copy and
// paste, the selection written into the sheet, links followed on click.

#include "platform/sheet/model.h"
#include "platform/sheetwindow/celllook.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <array>

class QMenu;
class QTimer;

namespace sheetwindow {

class SheetTableModel;
class SheetDelegate;
class FrozenPane;

class SheetView : public QTableView {
    Q_OBJECT
public:
    explicit SheetView(QWidget* parent = nullptr);
    ~SheetView() override;

    void setSheetModel(SheetTableModel* m);
    SheetTableModel* sheetModel() const { return model_; }
    sheet::Worksheet* sheet() const;

    // Re-reads sizes, hidden rows and columns and merges from the sheet. On a long sheet the
    // rows on screen are read at once and the others a slice at a time between events, so
    // that a change never holds the window for a time that grows with the sheet.
    void applySheetLayout();
    // Re-reads the sizes and hidden state of these rows only (1-based).
    void applyRowLayout(int firstRow, int lastRow);
    // Rows out of sight are still being read after a change.
    bool layoutPending() const { return sweepNext_ > 0; }
    static constexpr int kSyncRows = 20000;     // grids up to this many rows are read at once
    static constexpr int kSweepSlice = 16384;   // rows read per slice on longer ones
    // Moves the view's selection to the sheet's selection and shows its active cell.
    void showSheetSelection();
    // Whether the sheet's selection differs from what the view last wrote.
    bool sheetSelectionMoved() const;

    // Freezes the rows above and the columns left of the split in the sheet (so that saving
    // keeps them) and shows them; (0, 0) unfreezes.
    void setFrozen(int rows, int cols);
    // Shows the sheet's frozen panes when they changed (a command froze them).
    void followSheetPanes();
    sheet::FrozenPanes frozen() const { return frozen_; }
    // The panes over the grid that show the frozen rows, the frozen columns and both;
    // nullptr when there is no such pane.
    QTableView* frozenRowsPane() const;
    QTableView* frozenColumnsPane() const;
    QTableView* frozenCornerPane() const;

    // The selected block (bounding the first selected range), 1-based.
    sheet::Area selectedArea() const;

    // Commands (also bound to keys).
    void copySelection();
    // Copies the selection and marks it cut: the next paste of that text moves it (the cells
    // cut are cleared, in one step to undo).
    void cutSelection();
    void pasteAtCurrent();
    void clearSelection();
    void undoLast();
    void redoLast();
    void followLinkAt(int row, int col);
    // Whole rows or columns of the selection inserted or deleted through the layer, with undo.
    void insertRows();
    void deleteRows();
    void insertColumns();
    void deleteColumns();
    // Moves to the cell (1-based) and shows it, as a go-to would.
    void goTo(const sheet::Area& a);

signals:
    void activeCellChanged(int row, int col);
    // The grid's own edit changed cells (the formula bar reads the active cell again).
    void cellsEdited();
    void internalLinkRequested(const QString& sheetName, const sheet::Area& target);
    // A cell editor opened (row and column 1-based); filters installed on it see its keys
    // before the grid does.
    void editorStarted(QLineEdit* editor, int row, int col);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void updateGeometries() override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString&) override {}   // typed letters edit the cell instead

private:
    friend class FrozenPane;
    // The block last cut, on the sheet of its model, and the text it put on the clipboard.
    struct Cut {
        QPointer<SheetTableModel> from;
        sheet::Area area{0, 0, 0, 0};
        QString text;
    };
    Cut cut_;
    bool freshSheet_ = false;   // the sheet was just shown: its first view starts at column A
    void showFromTheLeft();
    void writeSelectionToSheet();
    // One step of Enter, Shift+Enter, Tab or Shift+Tab; Enter after Tabs goes back to the
    // column where the Tabs began.
    void step(int dRow, int dCol);
    // Where Ctrl+arrow goes from the current cell: the edge of the data.
    QModelIndex dataEdge(int dRow, int dCol) const;
    void headerMenu(Qt::Orientation o, const QPoint& pos);
    void structuralEdit(bool rows, bool insert);
    int frozenHeight() const;
    int frozenWidth() const;
    FrozenPane* paneFor(const QModelIndex& i) const;
    std::array<QTableView*, 4> allViews();   // the grid and its panes (null when absent)
    void layoutOverlays();
    void applyColumnsTo(QTableView* v);
    void applySpans(bool force);
    void layoutRows(int first, int last);
    void setRowShape(int row, int shape);          // pixels, -1 when hidden
    void sweepStep();
    void onSectionResized(Qt::Orientation o, int logical, int newSize);
    void outlineMenu(QMenu* into, int row);

    SheetTableModel* model_ = nullptr;
    SheetDelegate* delegate_ = nullptr;
    void showPanes(int rows, int cols);
    sheet::FrozenPanes frozen_;
    FrozenPane* top_ = nullptr;     // frozen rows
    FrozenPane* left_ = nullptr;    // frozen columns
    FrozenPane* corner_ = nullptr;  // both
    bool applying_ = false;
    bool writingSelection_ = false;
    bool pendingScroll_ = false;
    bool stepping_ = false;          // the current cell moves by Tab or Enter
    int tabStartCol_ = -1;           // column where a run of Tabs began (0-based), -1 = none
    QTimer* sweep_ = nullptr;
    int sweepNext_ = 0;              // next row the slices read; 0 = none pending
    std::vector<sheet::Area> spans_; // merges as the views show them
    int spanRows_ = 0, spanCols_ = 0;
    sheet::Area lastSel_{0, 0, 0, 0};
    sheet::CellRef lastActive_{0, 0};
};

} // namespace sheetwindow
