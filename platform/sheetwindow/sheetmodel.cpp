/*
 * Serves one worksheet to a Qt table view and carries out the grid's edits on it, with undo and
 * redo. A cell edit checks protection, catches up with outside changes through refresh(), stores
 * the old cells, writes, and then repaints. Undo and redo pass steps between two bounded stacks,
 * and each step is turned into its counterpart on the way. The sheet's change counter, compared
 * with seen_, decides whether a repaint is due, so refresh() has to run before an edit for the
 * edit's own changes to be told apart.
 */
#include "platform/sheetwindow/sheetmodel.h"

#include "platform/ui/dialogs.h"

#include <QBrush>
#include <QScopedValueRollback>
#include <QStringList>

#include <algorithm>

namespace sheetwindow {

using namespace sheet;

namespace {
// Empty rows and columns offered beyond the data, so there is room to scroll and type.
constexpr int kSpareRows = 200;
constexpr int kSpareCols = 12;
// Lower bounds of the grid: data down to row 10 asks for 210 rows, and 500 are shown.
constexpr int kMinRows = 500;
constexpr int kMinCols = 26;
constexpr std::size_t kUndoDepth = 50;
// Counted as rows times columns. An area of exactly 200000 cells is still kept, because the tests
// use greater-than.
constexpr long long kUndoCellLimit = 200000;   // larger edits are done without undo
}

QString protectedCellMessage() {
    return QStringLiteral("您试图更改的单元格或图表位于受保护的工作表中。若要进行更改，请取消工作表保护。您可能需要输入密码。");
}

SheetTableModel::SheetTableModel(Worksheet* ws, LookCache* looks, QObject* parent)
    : QAbstractTableModel(parent), ws_(ws), looks_(looks), index_(std::make_unique<SheetIndex>(ws)) {
    extentFromSheet();
    // The extent above already reflects this state, so the first refresh() does nothing until the
    // sheet changes again.
    seen_ = ws_->changeCount;
}

// Takes the larger of the present size, the data plus its spare lines, and the minimum, so the
// grid does not shrink. Data to row 1000 and column 3 gives 1200 rows and, as 3 + 12 is below the
// minimum, 26 columns.
void SheetTableModel::extentFromSheet() {
    const Area used = ws_->UsedRange().area();
    int maxCol = std::max(used.c2, ws_->maxCol);
    // The map is ordered by column, so its last key is the furthest column with an entry of its
    // own. Such an entry counts only up to column 256, which keeps one at the sheet's far edge
    // from stretching the grid all the way.
    if (!ws_->cols.empty()) maxCol = std::max(maxCol, std::min(ws_->cols.rbegin()->first, 256));
    rows_ = std::max({rows_, std::min(kMaxRows, used.r2 + kSpareRows), kMinRows});
    cols_ = std::max({cols_, std::min(kMaxCols, maxCol + kSpareCols), kMinCols});
}

// A valid parent is a cell, and cells of a flat table have no children, hence 0 as Qt expects.
int SheetTableModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : rows_; }
int SheetTableModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : cols_; }

QVariant SheetTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int r = sheetRow(index), c = sheetCol(index);
    switch (role) {
    case Qt::DisplayRole: return displayText(ws_, r, c);
    // The editor opens on the formula rather than on the displayed result. setData() compares
    // against this same text.
    case Qt::EditRole: return Range(ws_, {r, c, r, c}).Formula();
    // Collects the cell's comments first, then each hyperlink whose range covers it. A link shows
    // its own tip, or else its address, or else its location within the document.
    case Qt::ToolTipRole: {
        QStringList parts;
        for (const Comment& cm : ws_->Comments())
            if (cm.row == r && cm.col == c) parts << (cm.author.isEmpty() ? cm.text : cm.author + QStringLiteral(":\n") + cm.text);
        for (const Hyperlink& h : ws_->Hyperlinks())
            if (r >= h.ref.r1 && r <= h.ref.r2 && c >= h.ref.c1 && c <= h.ref.c2)
                parts << (!h.tooltip.isEmpty() ? h.tooltip : !h.address.isEmpty() ? h.address : h.location);
        if (parts.isEmpty()) return {};
        return parts.join(QStringLiteral("\n"));
    }
    default: return {};
    }
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    // Qt counts sections from 0 and the sheet from 1, so section 0 is row 1 or the first column's
    // name.
    return o == Qt::Horizontal ? columnName(section + 1) : QString::number(section + 1);
}

Qt::ItemFlags SheetTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Locked cells are reported as editable too. Protection is tested when the edit is made, which
    // lets the user see the message.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// checkWritable() refuses by throwing, and this turns the refusal into a result. With showMessage
// false it is a silent probe, as typeInto() uses it for a table's row.
bool SheetTableModel::checkEditable(const Area& a, bool showMessage) const {
    try {
        ws_->checkWritable(a, false);
        return true;
    } catch (const SheetError&) {
        if (showMessage) ui::MsgBox(protectedCellMessage(), ui::vbExclamation);
        return false;
    }
}

// Appends the area's cells row by row to three parallel lists, so the step passed in must have
// empty lists. restoreCells() reads them back in the same order. Nothing is stored when the area
// is too large.
bool SheetTableModel::snapshot(const Area& a, UndoStep* s) const {
    // 1LL makes the product 64 bits wide, as a whole sheet's cell count could overflow an int.
    if (1LL * (a.r2 - a.r1 + 1) * (a.c2 - a.c1 + 1) > kUndoCellLimit) return false;
    s->area = a;
    for (int r = a.r1; r <= a.r2; ++r)
        for (int c = a.c1; c <= a.c2; ++c) {
            Range one(ws_, {r, c, r, c});
            // An empty formula marks a constant or empty cell, which is restored from its value
            // instead.
            s->formulas.push_back(one.HasFormula() ? one.Formula() : QString());
            s->values.push_back(one.Value2());
            s->formats.push_back(one.NumberFormat());
        }
    return true;
}

void SheetTableModel::pushUndo(UndoStep s) {
    // The oldest steps fall off the front once the stack is full. A new edit makes the redo steps
    // outdated, but a step pushed by redoStep() is part of walking through them, so redoing_
    // spares the rest.
    undo_.push_back(std::move(s));
    while (undo_.size() > kUndoDepth) undo_.pop_front();
    if (!redoing_) redo_.clear();
}

// Has to run before the sheet is written. When the area is too large, both stacks are emptied,
// since the older steps would otherwise be undone across an edit that was not recorded.
bool SheetTableModel::remember(const Area& a) {
    UndoStep s;
    if (!snapshot(a, &s)) {
        undo_.clear();
        redo_.clear();
        return false;
    }
    pushUndo(std::move(s));
    return true;
}

SheetTableModel::UndoStep::Cell SheetTableModel::cellState(int row, int col) const {
    Range one(ws_, {row, col, row, col});
    // The same four facts as in snapshot(), with the position added because these cells are
    // scattered and not a full rectangle.
    return {row, col, one.HasFormula() ? one.Formula() : QString(), one.Value2(), one.NumberFormat()};
}

std::vector<SheetTableModel::UndoStep::Cell> SheetTableModel::rowsAround(const Area& edited) const {
    std::vector<UndoStep::Cell> cells;
    // Columns run from 1 to the used edge. For an edit of B5:C5 with data up to column F, this
    // keeps A5, D5, E5 and F5.
    const int last = std::max(edited.c2, ws_->UsedRange().area().c2);
    // An empty result only means that writes beside the edit go unnoticed; the edit itself still
    // has its own step.
    if (1LL * (edited.r2 - edited.r1 + 1) * last > kUndoCellLimit) return cells;
    for (int r = edited.r1; r <= edited.r2; ++r)
        for (int c = 1; c <= last; ++c)
            if (c < edited.c1 || c > edited.c2) cells.push_back(cellState(r, c));
    return cells;
}

// Call it after the write, once the change event has been raised, with the states taken before it.
// The former states go into the newest step. A formula cell beside the edit whose result changed
// counts as well, and undo then sets its formula again.
void SheetTableModel::noteProcedureWrites(const std::vector<UndoStep::Cell>& before) {
    if (undo_.empty()) return;
    for (const UndoStep::Cell& was : before) {
        const UndoStep::Cell now = cellState(was.row, was.col);
        if (now.formula != was.formula || !(now.value == was.value) || now.format != was.format)
            undo_.back().procedure.push_back(was);
    }
}

namespace {
// Whole rows (or columns) first..last.
Area linesArea(bool rows, int first, int last) {
    // An Area is first row, first column, last row, last column, so rows 3 to 5 become {3, 1, 5,
    // kMaxCols}.
    return rows ? Area{first, 1, last, kMaxCols} : Area{1, first, kMaxRows, last};
}

// The table whose range ends just above (row, col), or -1.
int tableEndingAbove(Worksheet* ws, int row, int col) {
    const auto& tables = ws->ListObjects();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const Area& t = tables[i].ref;
        // For a table in B2:D10, a cell in C11 matches and one in E11 does not. A table of a
        // single row is passed over.
        if (t.r2 + 1 == row && col >= t.c1 && col <= t.c2 && t.r2 > t.r1) return int(i);
    }
    return -1;
}
}

bool SheetTableModel::typeInto(int row, int col, const QString& typed) {
    const Area a{row, col, row, col};
    if (!checkEditable(a)) return false;
    refresh();   // changes made meanwhile outside the grid are laid out first
    // a merged area takes the input in its top-left cell
    Area target = a;
    // With B2:C3 merged, text typed at C3 goes into B2.
    if (const Area* m = index_->mergeAt(row, col)) target = {m->r1, m->c1, m->r1, m->c1};
    // Clearing a cell does not make a table grow, so empty input skips the search.
    int table = typed.isEmpty() || row > kMaxRows ? -1 : tableEndingAbove(ws_, target.r1, target.c1);
    Area tableRef{0, 0, 0, 0}, touched = target;
    if (table >= 0) {
        tableRef = ws_->ListObjects()[std::size_t(table)].ref;
        // Filling calculated columns may write across the table's whole new row, so that row is
        // the area to check, remember and repaint.
        touched = {target.r1, tableRef.c1, target.r1, tableRef.c2};
        // locked cells of a protected sheet keep the table as it is
        if (!checkEditable(touched, false)) { table = -1; touched = target; }
    }
    // The old cells must be read before the change scope opens and the text is written.
    const bool kept = remember(touched);
    const std::vector<UndoStep::Cell> around = kept ? rowsAround(touched) : std::vector<UndoStep::Cell>{};
    try {
        // one change event for the whole action, raised when the scope ends
        ChangeScope change(ws_, touched);
        Range(ws_, target).setFormula(typed);
        if (table >= 0) {
            // The new range keeps the table's top and columns and ends at the typed row, so B2:D10
            // becomes B2:D11.
            ws_->resizeTable(table, Range(ws_, {tableRef.r1, tableRef.c1, target.r1, tableRef.c2}));
            for (int c = tableRef.c1; c <= tableRef.c2; ++c) {
                Range here(ws_, {target.r1, c, target.r1, c});
                // The typed cell and cells that already hold something keep their content. Of the
                // others, only those with a formula directly above are filled: with a formula in
                // D10, typing in B11 fills D11.
                if (c == target.c1 || here.HasFormula() || !here.Value2().isEmpty()) continue;
                if (Range(ws_, {target.r1 - 1, c, target.r1 - 1, c}).HasFormula())
                    Range(ws_, {target.r1 - 1, c, target.r1, c}).FillDown();
            }
            // The former range lets restoreCells() shrink the table again. The stack is empty here
            // when the edit was too large to remember.
            if (!undo_.empty()) { undo_.back().table = table; undo_.back().tableRef = tableRef; }
        }
    } catch (const SheetError& e) {
        // Part of the action may be done already, for example the text written but the table not
        // resized. The step is taken off and used at once to put the cells back, and redo gets
        // nothing.
        if (!undo_.empty()) {
            UndoStep s = std::move(undo_.back());
            undo_.pop_back();
            restoreCells(s);
        }
        ui::MsgBox(e.message(), ui::vbExclamation);
        return false;
    }
    // Stands after the try block because the change event is raised when the scope inside it ends.
    if (kept) noteProcedureWrites(around);
    // Keeps a row and a column free beyond the edit: typing into row 500 of a 500-row grid makes
    // it 501.
    ensureVisibleExtent(touched.r1 + 1, touched.c2 + 1);
    refreshEdited(touched);
    return true;
}

bool SheetTableModel::insertLines(bool rows, int first, int last) {
    if (first < 1 || last < first) return false;
    refresh();
    const int n = last - first + 1;
    try {
        // the lines are a change of the sheet, as in a spreadsheet: its change event sees them
        ChangeScope change(ws_, linesArea(rows, first, last));
        if (rows) ws_->RowsRange(first, last).Insert(xlShiftDown);
        else ws_->ColumnsRange(first, last).Insert(xlShiftToRight);
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
        return false;
    }
    // Pushed only after the insertion succeeded. Position and count are enough, because undoing it
    // just deletes the lines.
    UndoStep s;
    s.kind = UndoStep::Inserted;
    s.rows = rows;
    s.first = first;
    s.count = n;
    pushUndo(std::move(s));
    // Lines below or to the right have moved, so the views need the full structureChanged() and
    // not only the edited rows.
    refresh();
    return true;
}

// Everything needed for undo is gathered before the deletion, as the cells, sizes and intact
// references are gone afterwards.
bool SheetTableModel::deleteLines(bool rows, int first, int last) {
    if (first < 1 || last < first) return false;
    refresh();
    const Area used = ws_->UsedRange().area();
    UndoStep s;
    s.kind = UndoStep::Deleted;
    s.rows = rows;
    s.first = first;
    s.count = last - first + 1;
    // the cells of the deleted lines within the used range, their sizes, and the sheet's
    // formulas (those referring into the lines turn into #REF!)
    bool keep = true;
    // Only the part inside the used range is stored: deleting rows 5 to 900 with data up to D20
    // keeps A5:D20. Lines wholly beyond the data store no cells and stay undoable.
    if (rows && first <= used.r2) keep = snapshot({first, 1, std::min(last, used.r2), std::max(1, used.c2)}, &s);
    if (!rows && first <= used.c2) keep = snapshot({1, first, std::max(1, used.r2), std::min(last, used.c2)}, &s);
    long long cells = 0;
    // Formulas anywhere on the sheet may refer to the deleted lines, so all are stored and their
    // number counts against the limit too.
    ws_->cells.forEachRow([&](int, const Row& row) { cells += static_cast<long long>(row.formulas.size()); });
    keep = keep && cells <= kUndoCellLimit && s.count <= kUndoCellLimit;
    if (keep) {
        ws_->cells.forEachRow([&](int r, const Row& row) {
            // Positions are those before the deletion. They fit again once undo has put the lines
            // back.
            for (const RowFormulas::Entry& e : row.formulas)
                s.sheetFormulas.emplace_back(CellRef{r, int(e.col)}, Range(ws_, {r, int(e.col), r, int(e.col)}).Formula());
        });
        for (int i = first; i <= last; ++i) {
            if (rows) {
                const Row* row = ws_->cells.row(i);
                // A size of 0 stands for the default, which undo leaves alone instead of fixing it
                // as a custom size.
                s.sizes.emplace_back(row && row->customHeight ? double(row->height) : 0.0, row && row->hidden);
            } else {
                auto it = ws_->cols.find(i);
                s.sizes.emplace_back(it != ws_->cols.end() ? columnWidthChars(ws_, i) : 0.0, columnHidden(ws_, i));
            }
        }
    }
    try {
        // the change event sees the lines that moved into place
        ChangeScope change(ws_, linesArea(rows, first, last));
        if (rows) ws_->RowsRange(first, last).Delete(xlShiftUp);
        else ws_->ColumnsRange(first, last).Delete(xlShiftToLeft);
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
        return false;
    }
    if (keep) {
        pushUndo(std::move(s));
    } else {
        // The deletion went ahead without a record, so older steps would act on lines that have
        // since moved.
        undo_.clear();
        redo_.clear();
    }
    refresh();
    return true;
}

bool SheetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // Closing an editor without a change counts as success but adds no undo step and raises no
    // change event.
    if (value.toString() == data(index, Qt::EditRole).toString()) return true;
    return typeInto(sheetRow(index), sheetCol(index), value.toString());
}

// One undoable write over the area, one change event; a refused write leaves no undo step.
bool SheetTableModel::writeArea(const Area& a, const std::function<void(Range&)>& write) {
    if (!checkEditable(a)) return false;
    // Brings seen_ up to date, so that refreshEdited() below finds only this edit's changes.
    refresh();
    const bool kept = remember(a);
    const std::vector<UndoStep::Cell> around = kept ? rowsAround(a) : std::vector<UndoStep::Cell>{};
    try {
        Range range(ws_, a);
        write(range);
    } catch (const SheetError& e) {
        if (kept && !undo_.empty()) undo_.pop_back();
        ui::MsgBox(e.message(), ui::vbExclamation);
        return false;
    }
    if (kept) noteProcedureWrites(around);
    refreshEdited(a);
    return true;
}

bool SheetTableModel::clearArea(const Area& a) {
    return writeArea(a, [](Range& r) { r.ClearContents(); });
}

bool SheetTableModel::pasteText(int row, int col, const QString& tsv) {
    QString text = tsv;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // copyText() ends its text with a line break; left in, it would add an empty line that clears
    // one more row.
    if (text.endsWith('\n')) text.chop(1);
    const QStringList lines = text.split('\n');
    int width = 0;
    std::vector<QStringList> cells;
    for (const QString& l : lines) { cells.push_back(l.split('\t')); width = std::max(width, int(cells.back().size())); }
    // The area is as wide as the longest line and cut off at the sheet's edge. Two lines of 2 and
    // 1 fields pasted at B2 give B2:C3. C3 is remembered but not written, since each line fills
    // only its own fields.
    const Area a{row, col, std::min(kMaxRows, row + int(cells.size()) - 1), std::min(kMaxCols, col + width - 1)};
    if (!checkEditable(a)) return false;
    refresh();
    const bool kept = remember(a);
    const std::vector<UndoStep::Cell> around = kept ? rowsAround(a) : std::vector<UndoStep::Cell>{};
    try {
        ChangeScope change(ws_, a);
        for (int i = 0; i < int(cells.size()) && row + i <= kMaxRows; ++i)
            for (int j = 0; j < int(cells[i].size()) && col + j <= kMaxCols; ++j)
                Range(ws_, {row + i, col + j, row + i, col + j}).setFormula(cells[i][j]);
    } catch (const SheetError& e) {
        // A refused cell ends the paste. The undo step stays, so the cells written before it can
        // be taken back.
        ui::MsgBox(e.message(), ui::vbExclamation);
    }
    if (kept) noteProcedureWrites(around);
    ensureVisibleExtent(a.r2 + 1, a.c2 + 1);
    refreshEdited(a);
    return true;
}

bool SheetTableModel::fillDown(const Area& a) {
    // With a single row there is nothing below to copy into.
    if (a.r2 <= a.r1) return false;
    return writeArea(a, [](Range& r) { r.FillDown(); });
}

void SheetTableModel::restoreCells(const UndoStep& s) {
    const auto put = [this](int r, int c, const QString& formula, const CellValue& value, const QString& format) {
        Range one(ws_, {r, c, r, c});
        // Written only when it differs, which spares a change to cells whose format stayed the
        // same.
        if (one.NumberFormat() != format) one.setNumberFormat(format);
        // values go back as values, so a text such as "001" stays text
        if (!formula.isEmpty()) one.setFormula(formula);
        else if (value.isEmpty()) one.ClearContents();
        else one.setValue(value);
    };
    // k runs through the lists in the order snapshot() filled them. A step without stored cells
    // has empty lists, and the loop ends at once.
    std::size_t k = 0;
    for (int r = s.area.r1; r <= s.area.r2 && k < s.formats.size(); ++r)
        for (int c = s.area.c1; c <= s.area.c2; ++c, ++k) put(r, c, s.formulas[k], s.values[k], s.formats[k]);
    for (const UndoStep::Cell& cell : s.procedure) put(cell.row, cell.col, cell.formula, cell.value, cell.format);
    // Comes last, after the cells. The table is known by its position in the list, so the index is
    // checked against the tables present now.
    if (s.table >= 0 && std::size_t(s.table) < ws_->ListObjects().size())
        ws_->resizeTable(s.table, Range(ws_, s.tableRef));
}

// The text must be taken from the source before the call. Clearing comes first, so where source
// and target overlap the pasted cells remain.
bool SheetTableModel::moveText(const Area& from, int row, int col, const QString& tsv) {
    if (!checkEditable(from)) return false;
    if (!clearArea(from)) return false;
    const std::size_t before = undo_.size();
    if (!pasteText(row, col, tsv)) {
        undo();   // the clearing goes back: a refused paste leaves the cut cells where they were
        return false;
    }
    if (undo_.size() > before) undo_.back().joined = true;
    return true;
}

bool SheetTableModel::undo() {
    if (undo_.empty()) return false;
    bool more = true;
    bool done = false;
    // A joined step pulls the one before it along: undoing a cut and paste takes back the paste,
    // which is joined, then the clearing, which is not, and stops.
    while (more && !undo_.empty()) {
        UndoStep s = std::move(undo_.back());
        undo_.pop_back();
        more = s.joined;
        if (!undoStep(std::move(s))) break;
        done = true;
    }
    return done;
}

bool SheetTableModel::redo() {
    if (redo_.empty()) return false;
    bool done = false;
    do {
        UndoStep s = std::move(redo_.back());
        redo_.pop_back();
        if (!redoStep(std::move(s))) break;
        // Undo reversed the order, so the clearing lies on top and the paste under it. Here the
        // flag of the next step decides whether to go on.
        done = true;
    } while (!redo_.empty() && redo_.back().joined);
    return done;
}

// Reads exactly the cells that restoring s will overwrite, so the result can reverse it. It must
// be called before restoreCells().
bool SheetTableModel::snapshotOf(const UndoStep& s, UndoStep* now) const {
    if (!snapshot(s.area, now)) return false;
    for (const UndoStep::Cell& cell : s.procedure) now->procedure.push_back(cellState(cell.row, cell.col));
    now->table = s.table;
    if (s.table >= 0 && std::size_t(s.table) < ws_->ListObjects().size()) now->tableRef = ws_->ListObjects()[std::size_t(s.table)].ref;
    return true;
}

bool SheetTableModel::redoStep(UndoStep s) {
    // Put back on each way out, including an exception, so that later edits clear the redo stack
    // again.
    const QScopedValueRollback<bool> keep(redoing_, true);
    switch (s.kind) {
    case UndoStep::Inserted:
        if (!insertLines(s.rows, s.first, s.first + s.count - 1)) return false;
        break;
    case UndoStep::Deleted:
        if (!deleteLines(s.rows, s.first, s.first + s.count - 1)) return false;
        break;
    case UndoStep::Cells: {
        if (!checkEditable(s.area)) return false;
        refresh();
        // s holds the cells as the edit left them, while back takes them as they are now, for the
        // next undo.
        UndoStep back;
        if (!snapshotOf(s, &back)) return false;
        try {
            ChangeScope change(ws_, s.area);
            restoreCells(s);
        } catch (const SheetError& e) {
            ui::MsgBox(e.message(), ui::vbExclamation);
        }
        back.joined = s.joined;
        pushUndo(std::move(back));
        refreshEdited(s.area);
        return true;
    }
    }
    // The step pushed by insertLines() or deleteLines() starts unjoined, so the link is carried
    // over here.
    if (!undo_.empty()) undo_.back().joined = s.joined;
    return true;
}

bool SheetTableModel::undoStep(UndoStep s) {
    if (s.kind == UndoStep::Cells && !checkEditable(s.area)) return false;
    // Outside changes are laid out first, so the repaint at the end covers only the undo itself.
    refresh();
    // what redo needs to do the step again: the cells as they are now, or the same lines
    UndoStep again;
    again.kind = s.kind;
    again.rows = s.rows;
    again.first = s.first;
    again.count = s.count;
    again.joined = s.joined;
    if (s.kind == UndoStep::Cells) snapshotOf(s, &again);
    try {
        ChangeScope change(ws_, s.kind == UndoStep::Cells ? s.area : linesArea(s.rows, s.first, s.first + s.count - 1));
        if (s.kind == UndoStep::Inserted) {
            if (s.rows) ws_->deleteRows(s.first, s.count);
            else ws_->deleteColumns(s.first, s.count);
        } else if (s.kind == UndoStep::Deleted) {
            if (s.rows) ws_->insertRows(s.first, s.count);
            else ws_->insertColumns(s.first, s.count);
            // Lines must exist again before sizes, cells and formulas can be put back. The sizes
            // were stored from the first line on, so entry i belongs to line first + i.
            for (int i = 0; i < int(s.sizes.size()); ++i) {
                Range line = s.rows ? ws_->Rows(s.first + i) : ws_->Columns(s.first + i);
                if (s.sizes[std::size_t(i)].first > 0) {
                    if (s.rows) line.setRowHeight(s.sizes[std::size_t(i)].first);
                    else line.setColumnWidth(s.sizes[std::size_t(i)].first);
                }
                if (s.sizes[std::size_t(i)].second) line.setHidden(true);
            }
            restoreCells(s);
            // References that became #REF! get their former text back. Formulas that already read
            // the same are not written again.
            for (const auto& [at, f] : s.sheetFormulas) {
                Range one(ws_, {at.row, at.col, at.row, at.col});
                if (one.Formula() != f) one.setFormula(f);
            }
        } else {
            restoreCells(s);
        }
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
    }
    redo_.push_back(std::move(again));
    while (redo_.size() > kUndoDepth) redo_.pop_front();
    // Restored cells touch known rows, while inserted or deleted lines shift everything after them
    // and need the full refresh.
    if (s.kind == UndoStep::Cells) refreshEdited(s.area);
    else refresh();
    return true;
}

QString SheetTableModel::copyText(const Area& a) const {
    QStringList rows;
    for (int r = a.r1; r <= a.r2; ++r) {
        QStringList cols;
        // Takes the text as displayed, so a formula is copied as its formatted result.
        for (int c = a.c1; c <= a.c2; ++c) cols << displayText(ws_, r, c);
        rows << cols.join('\t');
    }
    return rows.join('\n') + '\n';
}

void SheetTableModel::ensureVisibleExtent(int rows, int cols) {
    rows = std::min(kMaxRows, rows);
    cols = std::min(kMaxCols, cols);
    // The arguments are counts, and Qt wants the first and last new index from 0: growing from 500
    // to 700 rows announces 500 to 699. The size must change between the begin and end calls.
    // Smaller arguments change nothing.
    if (rows > rows_) { beginInsertRows({}, rows_, rows - 1); rows_ = rows; endInsertRows(); }
    if (cols > cols_) { beginInsertColumns({}, cols_, cols - 1); cols_ = cols; endInsertColumns(); }
}

bool SheetTableModel::refresh() {
    if (ws_->changeCount == seen_) return false;
    // Set before the signals, so a slot that calls refresh() again finds nothing to do.
    seen_ = ws_->changeCount;
    // the last row in the store and the widest column, without a walk over the rows
    ensureVisibleExtent(std::max(rows_, ws_->cells.maxRow() + kSpareRows), std::max(cols_, ws_->maxCol + kSpareCols));
    // the views paint again what they show; nothing is read for the rows out of sight
    emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
    emit structureChanged();
    return true;
}

void SheetTableModel::refreshEdited(const Area& a, bool wasUpToDate) {
    // A caller that did not refresh before its edit passes false, since other changes may be mixed
    // in.
    if (!wasUpToDate) { refresh(); return; }
    if (ws_->changeCount == seen_) return;
    seen_ = ws_->changeCount;
    ensureVisibleExtent(std::max(rows_, ws_->cells.maxRow() + kSpareRows), std::max(cols_, ws_->maxCol + kSpareCols));
    // recalculation may have changed values anywhere: the shown part is painted again
    emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
    // Sent in place of structureChanged(), so listeners can limit their layout work to these rows.
    // The end is clipped to the rows the grid shows.
    emit rowsEdited(a.r1, std::min(a.r2, rows_));
}

} // namespace sheetwindow
