#pragma once
// The grid's model over one worksheet: texts, edits through the layer's typed-input rules,
// undo of the user's own edits, and change detection through the sheet's change counter.

#include "platform/sheet/model.h"
#include "platform/sheetwindow/celllook.h"

#include <QAbstractTableModel>
#include <deque>

namespace sheetwindow {

// The message a spreadsheet gives when a locked cell of a protected sheet is edited.
QString protectedCellMessage();

class SheetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SheetTableModel(sheet::Worksheet* ws, LookCache* looks, QObject* parent = nullptr);

    sheet::Worksheet* sheet() const { return ws_; }
    LookCache* looks() const { return looks_; }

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
    bool typeInto(int row, int col, const QString& typed);
    bool clearArea(const sheet::Area& a);
    bool pasteText(int row, int col, const QString& tsv);
    bool canUndo() const { return !undo_.empty(); }
    bool undo();

    // Block of the area as tab-separated displayed texts, rows by new lines.
    QString copyText(const sheet::Area& a) const;

    // Grows the grid so that the row/column is inside it.
    void ensureVisibleExtent(int rows, int cols);
    // Repaints when the sheet changed since the last call; true when it did.
    bool refresh();
    std::uint64_t seenChangeCount() const { return seen_; }

signals:
    void structureChanged();     // sizes, merges, hidden rows or columns may have changed

private:
    struct UndoStep {
        sheet::Area area;
        std::vector<QString> formulas;     // "=..." of formula cells, row by row
        std::vector<sheet::CellValue> values;
        std::vector<QString> formats;
    };
    void remember(const sheet::Area& a);
    void extentFromSheet();

    sheet::Worksheet* ws_;
    LookCache* looks_;
    int rows_ = 0, cols_ = 0;
    std::uint64_t seen_ = 0;
    std::deque<UndoStep> undo_;
};

} // namespace sheetwindow
