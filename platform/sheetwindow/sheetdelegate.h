#pragma once
// Paints a sheet cell as the spreadsheet shows it (fill, borders, font, alignment, wrap,
// indent, number-format text, text running over empty neighbours, comment marks) and edits
// it with a line editor holding the cell's formula or typed text.

#include "platform/sheet/model.h"
#include "platform/sheetwindow/celllook.h"

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

class QPainter;

namespace sheetwindow {

class SheetTableModel;

// Paints one cell of a sheet into rect; shared by the grid and the printer. `gridLines`
// draws the light cell grid where no border is set.
struct CellPaintOptions {
    bool gridLines = true;
    bool selected = false;
    bool current = false;
    double fontScale = 1.0;          // printer: font sizes relative to the device
    SheetIndex* index = nullptr;     // merges and comments; without it they are scanned
    // Printing: the columns of the block painted in one pass, left to right. A text running
    // over empty cells is then drawn once, by its own cell across the neighbours it covers,
    // so a PDF holds it once. 0 on screen, where each cell draws its own part of it (a cell
    // may be repainted alone).
    int firstCol = 0, lastCol = 0;
};
void paintCell(QPainter* p, const QRect& rect, sheet::Worksheet* ws, LookCache& looks, int row, int col,
               const sheet::Area* merge, const CellPaintOptions& o);
// Where in `rect` the cell's own text stands as paintCell draws it on `device` (alignment,
// indent, wrap); empty when the cell shows no text of its own.
QRect cellTextRect(const QRect& rect, sheet::Worksheet* ws, LookCache& looks, int row, int col, const QPaintDevice* device);

class SheetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SheetDelegate(QObject* parent = nullptr);

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;

    // The next editor starts empty (the user began typing over the cell).
    void setStartEmpty(bool on) { startEmpty_ = on; }
    // After the view opened the editor the cell's text is edited in place, the cursor after
    // its end, as F2 and a double click do in spreadsheets (the view selects it all, so the
    // first key typed would replace it).
    void cursorToEnd() const;
    bool showGridLines = true;

signals:
    // The editor was left with Enter (down), Shift+Enter (up), Tab (right) or Shift+Tab (left).
    void moveAfterEdit(int dRow, int dCol);
    // A line editor was made for the cell (others may listen to its keys and text).
    void editorCreated(QLineEdit* editor, int row, int col) const;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    mutable bool startEmpty_ = false;
    mutable QPointer<QLineEdit> lastEditor_;
};

} // namespace sheetwindow
