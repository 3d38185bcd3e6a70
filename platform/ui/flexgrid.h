#pragma once
// A grid of text cells on QTableView, addressed as the system's windows address their grids:
// rows and columns by number (row 0 and column 0 the fixed ones when there are any), a format
// string for the header and the column alignment, widths and heights in twips, rows appended
// as tab-separated text, a current cell with a selection range, and cell formats applied to
// that range. The texts live in one compact table (no object per cell), so hundreds of
// thousands of rows fill and scroll quickly.

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QString>
#include <QTableView>
#include <functional>
#include <stdexcept>
#include <vector>

namespace ui {

enum FlexAlignment {
    flexAlignLeftTop = 0, flexAlignLeftCenter = 1, flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3, flexAlignCenterCenter = 4, flexAlignCenterBottom = 5,
    flexAlignRightTop = 6, flexAlignRightCenter = 7, flexAlignRightBottom = 8, flexAlignGeneral = 9,
};
enum FlexFillStyle { flexFillSingle = 0, flexFillRepeat = 1 };

// A refused grid operation (the last non-fixed row removed, a cell outside the grid).
class GridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FlexGridModel;

class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // "|" separates columns; a leading ^ centres, < left-aligns, > right-aligns the column.
    // Sets Cols, the texts of row 0 and the alignment of every column.
    void setFormatString(const QString& format);

    int Rows() const;
    void setRows(int n);
    int Cols() const;
    void setCols(int n);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int n);

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    // Widths and heights in twips.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);

    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);

    // Appends a row whose cells are the tab-separated parts of `text`, or inserts it at `index`.
    void AddItem(const QString& text, int index = -1);
    // Removes a row. The last non-fixed row cannot be removed (GridError).
    void RemoveItem(int row);
    // Empties every cell's text; rows, columns and formats stay.
    void Clear();

    int TopRow() const;
    void setTopRow(int row);

    // The current cell and the far corner of the selection.
    int Row() const { return row_; }
    void setRow(int r);
    int Col() const { return col_; }
    void setCol(int c);
    int RowSel() const { return rowSel_; }
    void setRowSel(int r);
    int ColSel() const { return colSel_; }
    void setColSel(int c);

    // Cell formats apply to the current cell (flexFillSingle) or to the whole range between the
    // current cell and the selection corner (flexFillRepeat). Colours are VB colours (&HBBGGRR).
    int FillStyle() const { return fillStyle_; }
    void setFillStyle(int s) { fillStyle_ = s; }
    void setCellBackColor(qint64 vbColour);
    qint64 CellBackColor() const;          // of the current cell; 0 when none is set
    void setCellAlignment(int alignment);
    int CellAlignment() const;

    // Repainting off while many cells change.
    bool Redraw() const { return redraw_; }
    void setRedraw(bool on);
    bool WordWrap() const;
    void setWordWrap(bool on);
    // A wheel notch pages the grid instead of scrolling three lines.
    void setWheelPaging(bool on) { wheelPaging_ = on; }

    // Events.
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;

    // The model row of a grid row (the grid's row 0 stands in the header while FixedRows >= 1).
    FlexGridModel* gridModel() const { return model_; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void checkCell(int row, int col) const;
    void applyWidths();
    void syncSelection();
    void takeViewCell();
    void formatRange(const std::function<void(int, int)>& each);

    FlexGridModel* model_;
    int fixedRows_ = 1, fixedCols_ = 1;
    int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1;
    int fillStyle_ = flexFillSingle;
    bool redraw_ = true;
    bool wheelPaging_ = false;
    std::vector<int> colTwips_;
    int defaultRowTwips_ = 240;
};

// The table behind the grid: texts row by row, formats per row as column ranges.
class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Format {
        int c1, c2;
        QColor back;
        int alignment = -1;
    };
    explicit FlexGridModel(FlexGrid* grid) : grid_(grid), cells_(4) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Grid coordinates.
    int rows() const { return int(cells_.size() / std::size_t(cols_ ? cols_ : 1)); }
    int cols() const { return cols_; }
    const QString& text(int r, int c) const { return cells_[std::size_t(r) * cols_ + c]; }
    void setText(int r, int c, const QString& t);
    void resize(int rows, int cols);
    void insertRow(int at, QStringView tabSeparated);
    void removeRow(int r);
    void clearTexts();
    void setFormat(int r, int c1, int c2, const QColor* back, int alignment);
    const Format* formatAt(int r, int c) const;
    std::vector<int> alignments;
    int headerRows() const;      // grid rows shown in the header (0 or 1)
    bool wrap = false;
    void refresh() { beginResetModel(); endResetModel(); }

private:
    FlexGrid* grid_;
    int cols_ = 2;
    std::vector<QString> cells_;
    QHash<int, std::vector<Format>> formats_;   // grid row -> column ranges
    friend class FlexGrid;
};

} // namespace ui
