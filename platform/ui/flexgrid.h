#pragma once
// A grid of text cells on QTableView, addressed as the system's windows address their grids:
// rows and columns by number (the fixed rows first, then the fixed columns, when there are
// any), a format string for the header and the column alignment, widths and heights in twips,
// rows appended as tab-separated text, a current cell with a selection range, and cell formats
// applied to that range. The texts live in one compact table (no object per cell), so hundreds
// of thousands of rows fill and scroll quickly. The fixed rows stand in the header and stay in
// place while the rows below them scroll.

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ui {

enum FlexAlignment {
    flexAlignLeftTop = 0, flexAlignLeftCenter = 1, flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3, flexAlignCenterCenter = 4, flexAlignCenterBottom = 5,
    flexAlignRightTop = 6, flexAlignRightCenter = 7, flexAlignRightBottom = 8, flexAlignGeneral = 9,
};
enum FlexFillStyle { flexFillSingle = 0, flexFillRepeat = 1 };
// Which neighbouring cells of equal text merge (MergeRow / MergeCol choose the rows and
// columns that may): freely, rows only where the cells to their left merge too, columns only
// where the cells above merge too, or both restrictions.
enum FlexMergeCells {
    flexMergeNever = 0, flexMergeFree = 1, flexMergeRestrictRows = 2, flexMergeRestrictColumns = 3,
    flexMergeRestrictAll = 4,
};
enum FlexAllowUserResizing { flexResizeNone = 0, flexResizeColumns = 1, flexResizeRows = 2, flexResizeBoth = 3 };

// A refused grid operation (the last non-fixed row removed, a cell outside the grid).
class GridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FlexGridModel;
class FlexHeader;

// Rows whose texts the grid reads from their owner instead of holding them: a list of a
// million lines kept in the owner's compact form costs no text per cell, and a text is made
// only when it is shown or asked for. Rows and columns are the grid's.
class FlexRowSource {
public:
    virtual ~FlexRowSource() = default;
    virtual QString text(int row, int col) const = 0;
    // The back colour of a cell no cell format colours (a band); invalid for none.
    virtual QColor back(int row, int col) const {
        (void)row;
        (void)col;
        return QColor();
    }
};

// A merged area of cells: rows row1..row2 and columns col1..col2.
struct FlexCellRange {
    int row1, col1, row2, col2;
    bool operator==(const FlexCellRange&) const = default;
};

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
    // The texts of the rows from `row` on, each list from column `col` on, taken over in one
    // change notice instead of one per cell (texts past the last column are dropped). The
    // rows must lie in the grid (GridError).
    void setTextRows(int row, int col, std::vector<QStringList> rows);
    // Rows first … first + count - 1 show the texts and bands of `source` instead of holding
    // texts of their own (what they held goes; rows past the last are added); a text set on
    // one of them afterwards is kept over the source's. The same source at the same first row
    // again takes in more rows (a list that grows as it is read). setRows keeps the rows that
    // stay in the grid; a row added or removed at or above the last of them, or Clear, makes
    // the grid hold its texts again. The rows start below the fixed rows and at most right
    // after the last row (GridError).
    void setRowSource(int first, int count, std::shared_ptr<const FlexRowSource> source);
    // The text of the current cell.
    QString Text() const;
    void setText(const QString& text);

    // Widths and heights in twips.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    // Widens the column, never narrows it, so that `text` shows whole in it.
    void widenToShow(int col, const QString& text);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // The least height of every row: rows lower than it are shown at it, and rows of the
    // default height follow it down again when it shrinks.
    int RowHeightMin() const { return rowHeightMin_; }
    void setRowHeightMin(int twips);
    // Whether the user may drag column widths (the grid starts with columns).
    int AllowUserResizing() const { return allowUserResizing_; }
    void setAllowUserResizing(int mode);

    // The current cell's rectangle in twips, relative to the grid's own top-left corner:
    // hidden columns take no room and rows above TopRow are scrolled away (CellTop is then
    // negative), so the grid's Left plus CellLeft is where the cell shows on its parent.
    int CellLeft() const;
    int CellTop() const;
    int CellWidth() const;
    int CellHeight() const;

    // Merging of equal neighbouring texts: the mode, and the rows and columns that take part.
    int MergeCells() const { return mergeCells_; }
    void setMergeCells(int mode);
    bool MergeRow(int row) const;
    void setMergeRow(int row, bool on);
    bool MergeCol(int col) const;
    void setMergeCol(int col, bool on);
    // The merged area a cell belongs to (the cell alone when it merges with none). Fixed and
    // scrolling cells never merge with each other; empty texts do not merge.
    FlexCellRange MergedRange(int row, int col) const;

    QString ToolTipText() const { return toolTip(); }
    void setToolTipText(const QString& text) { setToolTip(text); }
    // The font of the cells and the header.
    QString FontName() const { return font().family(); }
    void setFontName(const QString& family);
    double FontSize() const { return font().pointSizeF(); }
    void setFontSize(double points);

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

    // Events. Mouse positions are in twips from the grid's top-left corner; buttons and shift
    // are VB's (vbLeftButton 1, vbRightButton 2, vbMiddleButton 4; vbShiftMask 1, vbCtrlMask 2,
    // vbAltMask 4). KeyPress receives the character (Enter 13, Backspace 8, Esc 27) and drops
    // the key when it sets it to 0; KeyUp receives VB's key code. Scroll follows TopRow and
    // the left column, by the scroll bars, the keyboard or code.
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void(int& keyCode, int shift)> onKeyUp;
    std::function<void(int button, int shift, double x, double y)> onMouseDown;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;
    std::function<void()> onScroll;

    // The model row of a grid row (the grid's row 0 stands in the header while FixedRows >= 1).
    FlexGridModel* gridModel() const { return model_; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FlexHeader;
    void checkCell(int row, int col) const;
    void applyWidths();
    void syncSelection();
    void takeViewCell();
    void formatRange(const std::function<void(int, int)>& each);
    // The header holds the fixed rows: its height is theirs together.
    void updateHeaderHeight();
    int fixedRowPixels(int row) const;
    bool mergesHorizontally(int row, int col, int other) const;
    bool mergesVertically(int row, int other, int col) const;
    // Scrolling rows of merged areas become spans of the view; done when texts or merge
    // settings changed, after the current event.
    void mergesChanged();
    void applySpans();
    void reportMouse(QMouseEvent* e, QWidget* from, bool press);

    FlexGridModel* model_;
    FlexHeader* header_;
    int fixedRows_ = 1, fixedCols_ = 1;
    int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1;
    int fillStyle_ = flexFillSingle;
    bool redraw_ = true;
    bool wheelPaging_ = false;
    std::vector<int> colTwips_;
    int defaultRowTwips_ = 240;   // as set; rows show at least rowHeightMin_
    std::vector<int> fixedRowTwips_;   // heights set for the fixed rows; 0 the header's own
    int rowHeightMin_ = 0;
    int allowUserResizing_ = flexResizeColumns;
    int mergeCells_ = flexMergeNever;
    std::vector<bool> mergeRows_, mergeCols_;
    bool spansPending_ = false;
    bool spansApplied_ = false;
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
    // the grid's child: it goes with the grid, and with it the texts and the source it holds
    explicit FlexGridModel(FlexGrid* grid);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Grid coordinates.
    int rows() const { return int(cells_.size() / std::size_t(cols_ ? cols_ : 1)) + sourceCount_; }
    int cols() const { return cols_; }
    QString text(int r, int c) const;
    void setText(int r, int c, const QString& t);
    void setTexts(int r, int c, std::vector<QStringList>&& rows);
    void resize(int rows, int cols);
    void insertRow(int at, QStringView tabSeparated);
    void removeRow(int r);
    void clearTexts();
    void setFormat(int r, int c1, int c2, const QColor* back, int alignment);
    const Format* formatAt(int r, int c) const;
    // The back colour of a cell: its format's, else a source row's band; invalid for none.
    QColor backAt(int r, int c) const;
    void setSource(int first, int count, std::shared_ptr<const FlexRowSource> source);
    std::vector<int> alignments;
    int headerRows() const;      // grid rows shown in the header: the fixed rows
    bool wrap = false;
    void refresh() { beginResetModel(); endResetModel(); }

private:
    bool inSource(int r) const { return r >= sourceFirst_ && r < sourceFirst_ + sourceCount_; }
    // where row r (outside the source's rows) starts in cells_
    std::size_t at(int r) const { return std::size_t(r < sourceFirst_ ? r : r - sourceCount_) * std::size_t(cols_); }
    static qint64 cellKey(int r, int c) { return (qint64(r) << 16) | c; }
    // The source's rows held as texts again (before their places shift).
    void takeInSource();

    FlexGrid* grid_;
    int cols_ = 2;
    std::vector<QString> cells_;      // every row but the source's, in order
    std::shared_ptr<const FlexRowSource> source_;
    int sourceFirst_ = 0, sourceCount_ = 0;
    QHash<qint64, QString> sourceSet_;   // texts set on the source's rows
    QHash<int, std::vector<Format>> formats_;   // grid row -> column ranges
    friend class FlexGrid;
};

} // namespace ui
