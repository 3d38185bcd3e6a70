// Typing into the entry grid: the cell placement, the cell editor Text3 with its two timers,
// the account list List1 and the account dictionary. The rules themselves are pure
// (database/vouchers/entrycells.h, accountlist.h); this file runs them on the page's controls
// in the order the key, focus and timer events come.

#include "app/core/appstate.h"
#include "database/vouchers/ui/dberror.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/form8005.h"
#include "database/window/pages.h"
#include "database/window/ui/state.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/mdiform7000.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/textbox.h"
#include "platform/ui/twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>

using namespace dbvouchers;

namespace dbvouchersui {

namespace {

constexpr int kOk = ui::vbOKOnly | ui::vbSystemModal;
constexpr int kItemQuietMs = 500;

QString mdbPath() { return app::state().params.g_mdbPath; }


// The grid's cells as the entry rules read and write them.
class GridCells : public EntryCells {
public:
    explicit GridCells(ui::FlexGrid* g) : g_(g) {}
    int rows() const override { return g_->Rows(); }
    QString text(int row, int col) const override { return g_->TextMatrix(row, col); }
    void setText(int row, int col, const QString& text) override { g_->setTextMatrix(row, col, text); }

private:
    ui::FlexGrid* g_;
};

// A focus the grid takes from a mouse press is a mouse action in the grid: the press comes
// before the focus, as the grid's MouseDown came before its GotFocus.
// A focus that comes by Tab or Shift+Tab finds a line cell current, never the fixed ones.
class GridFocusFilter : public QObject {
public:
    GridFocusFilter(QObject* parent, std::function<void()> onMouseFocus, std::function<void()> onKeyFocus)
        : QObject(parent), onMouseFocus_(std::move(onMouseFocus)), onKeyFocus_(std::move(onKeyFocus)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why == Qt::MouseFocusReason) onMouseFocus_();
            else if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason) onKeyFocus_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onMouseFocus_;
    std::function<void()> onKeyFocus_;
};

// Any change of the grid's size or of its viewport's place (the fixed rows grown or shrunk).
class GridGeometryFilter : public QObject {
public:
    GridGeometryFilter(QObject* parent, std::function<void()> onChange) : QObject(parent), onChange_(std::move(onChange)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) onChange_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onChange_;
};

// The keys of the account list: Enter and Esc go to List1_KeyDown, the others move the
// selection as in any list.
class ListKeyFilter : public QObject {
public:
    ListKeyFilter(QObject* parent, std::function<void(int)> onKey) : QObject(parent), onKey_(std::move(onKey)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                onKey_(13);
                return true;
            }
            if (key == Qt::Key_Escape) {
                onKey_(27);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> onKey_;
};

// A mouse press on the editor's face: swallowed when `take` says that it only chooses the cell.
class EditorPressFilter : public QObject {
public:
    EditorPressFilter(QObject* parent, std::function<bool()> take) : QObject(parent), take_(std::move(take)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && take_())
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> take_;
};

// A button held down with the focus: a step that comes by timer leaves it the focus, or the
// button, losing it, lets go without its click.
bool buttonHeldDown() {
    const auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    return b && b->isDown();
}

} // namespace

void VoucherEntryPage::wireEditor() {
    // Tab from the editor gives the focus to the grid, which moves on (MSFlexGrid4_GotFocus);
    // the date box leads to the grid (its Tab opens the first line, enterGridByKey)
    QWidget::setTabOrder(Text4, Text3);
    QWidget::setTabOrder(Text3, MSFlexGrid4);
    Text3->onKeyDown = [this](int& code, int shift) { Text3_KeyDown(code, shift); };
    Text3->onKeyPress = [this](int& ascii) { Text3_KeyPress(ascii); };
    Text3->onChange = [this] { ui::runCommand([this] { Text3_Change(); }); };
    Text3->onLostFocus = [this] { ui::runCommand([this] { Text3_LostFocus(); }); };
    Text3->onGotFocus = [this] { Text3_GotFocus(); };
    MSFlexGrid4->onClick = [this] { ui::runCommand([this] { MSFlexGrid4_Click(); }); };
    MSFlexGrid4->onGotFocus = [this] { ui::runCommand([this] { MSFlexGrid4_GotFocus(); }); };
    // Enter on a cell opens it as a click does, so that the keyboard alone reaches the editor
    MSFlexGrid4->onKeyPress = [this](int& ascii) {
        if (ascii != 13) return;
        ascii = 0;
        ui::runCommand([this] { MSFlexGrid4_Click(); });
    };
    MSFlexGrid4->onKeyUp = [this](int&, int) { MSFlexGrid4_KeyUp(); };
    MSFlexGrid4->onMouseDown = [this](int, int, double, double) { MSFlexGrid4_MouseDown(); };
    MSFlexGrid4->onScroll = [this] { MSFlexGrid4_Scroll(); };
    MSFlexGrid4->installEventFilter(new GridFocusFilter(this, [this] { startQuietPeriod(); }, [this] {
        ui::FlexGrid* g = MSFlexGrid4;
        if (g->Rows() <= g->FixedRows() || g->Cols() <= g->FixedCols()) return;
        if (g->Row() >= g->FixedRows() && g->Col() >= g->FixedCols()) return;
        g->setRow(std::max(g->Row(), g->FixedRows()));
        g->setCol(std::max(g->Col(), g->FixedCols()));
        // a cell the editor never stood over: no advance from it
        hideEditor();
    }));
    const auto moved = [this] { editorCellMoved(); };
    connect(MSFlexGrid4->verticalHeader(), &QHeaderView::sectionResized, this, moved);
    connect(MSFlexGrid4->horizontalHeader(), &QHeaderView::sectionResized, this, moved);
    auto* geometry = new GridGeometryFilter(this, moved);
    MSFlexGrid4->installEventFilter(geometry);
    MSFlexGrid4->viewport()->installEventFilter(geometry);
    Text3->viewport()->installEventFilter(new EditorPressFilter(this, [this] { return clickChoosesCell(); }));
    List1->installEventFilter(new ListKeyFilter(this, [this](int key) { ui::runCommand([&] { List1_KeyDown(key); }); }));
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { ui::runCommand([this] { List1_DblClick(); }); });
}

// ---- Geometry ---------------------------------------------------------------------------

CellRect VoucherEntryPage::currentCell() const {
    const ui::FlexGrid* g = MSFlexGrid4;
    return {double(g->CellLeft()), double(g->CellTop()), double(g->CellWidth()), double(g->CellHeight())};
}

GridPlace VoucherEntryPage::gridPlace() const { return {dbwindowui::leftOf(MSFlexGrid4), dbwindowui::topOf(MSFlexGrid4)}; }

ColumnWidths VoucherEntryPage::columnWidths() const {
    ColumnWidths w{};
    for (int c = 0; c < ecColumnCount && c < MSFlexGrid4->Cols(); ++c) w[std::size_t(c)] = MSFlexGrid4->ColWidth(c);
    return w;
}

void VoucherEntryPage::applyEditorBox(const EditorBox& box) {
    ui::placeTwips(Text3, box.left, box.top, box.width, box.height);
    const CellRect cell = currentCell();
    placed_ = {MSFlexGrid4->Row(), MSFlexGrid4->Col(), box.flush, cell, cellShown(cell)};
}

bool VoucherEntryPage::cellShown(const CellRect& cell) const {
    return ui::twips(cell.top + cell.height) <= MSFlexGrid4->viewport()->geometry().bottom() + 2;
}

// The editor follows its cell when a row or column is resized (by code or by the user) or the
// fixed rows change, placed afresh for the text it holds; it goes, as on a scroll, once the
// grid no longer shows the cell whole.
void VoucherEntryPage::editorCellMoved() {
    const ui::FlexGrid* g = MSFlexGrid4;
    if (Text3->isHidden() || placed_.row != g->Row() || placed_.col != g->Col()) return;
    const CellRect now = currentCell(), was = placed_.cell;
    if (placed_.shown && !cellShown(now)) {
        hideEditor();
        return;
    }
    if (now.left == was.left && now.top == was.top && now.width == was.width && now.height == was.height) return;
    applyEditorBox(placeEditor(g->Col(), int(Text3->Text().size()), now, gridPlace()));
}

// ---- Cell placement ---------------------------------------------------------------------

void VoucherEntryPage::MSFlexGrid4_Click() {
    ui::FlexGrid* g = MSFlexGrid4;
    const int r = g->Row(), c = g->Col();
    if (r < g->FixedRows() || c < g->FixedCols()) return;
    xieru = 0;
    typedInQuiet_ = false;
    MonthView1->hide();
    // the quiet period before the editor goes: the focus it leaves to the grid is the
    // program's, not a user's
    startQuietPeriod();
    Text3->hide();
    Text3->setTextAlignment(c > ecUnitPrice ? Qt::AlignHCenter : Qt::AlignLeft);
    Text3->setText(QString());

    applyEditorBox(placeEditor(c, int(g->Text().size()), currentCell(), gridPlace()));

    GridCells cells(g);
    const bool summaryCopied = proposeForCell(cells, r, c, dic, [this](const QString& code) {
        xzdaima = code;
        chukudanjia();
        return ckdj;
    });
    startQuietPeriod();
    Text3->setText(QString());
    if (summaryCopied) {
        // placed for the summary it now shows, or the cell's own lines show around it
        applyEditorBox(placeEditor(c, int(g->Text().size()), currentCell(), gridPlace()));
        Text3->show();
        Text3->setFocus();
    }

    Text3->show();
    Text3->raise();
    startQuietPeriod();
    QString t = withoutLineBreaks(g->Text());
    if (c > ecUnitPrice) t.remove(QLatin1Char(','));
    Text3->setText(t);
    // what is typed into a chosen cell takes the place of its text, as in a spreadsheet (the
    // step after a move by Enter places the caret as it needs)
    Text3->selectAll();
    selectedAsPlaced_ = true;
    Text3->setFocus();

    if (c != ecCode || !Text3->Text().isEmpty()) List1->hide();
    else openAccountList();

    if (c == ecItem) {
        startQuietPeriod();
        Timer2->setInterval(kItemQuietMs);
        Text3->show();
        Text3->setText(g->Text());
        const QString k2 = g->TextMatrix(r, ecCode);
        if (g->Text().isEmpty() && !k2.isEmpty() && dic.isAuxiliary(k2)) showItemPicker(dic.auxCategoryDigit(k2));
    }
    tab->update();
}

void VoucherEntryPage::openAccountList() {
    const ui::FlexGrid* g = MSFlexGrid4;
    List1->show();
    List1->raise();
    const double mainHeight =
        ui::isLoaded<MDIForm7000>() ? ui::form<MDIForm7000>().twipsHeight() : dbwindowui::heightOf(tab->window());
    const double top = accountListTop(gridPlace(), currentCell(), listHeight_, mainHeight);
    ui::placeTwips(List1, gridPlace().left + g->CellLeft() + g->CellWidth() + kListGap, top, kListWidth, kListHeight);
    listHeight_ = kListHeight;
    liebiaogengxin();
    startQuietPeriod();
    Text3->setFocus();
}

void VoucherEntryPage::hideAccountList() {
    if (ui::isLoaded<Form8001>())
        if (dbwindowui::WorkingPage* chart = ui::form<Form8001>().page(dbwindow::kChartPage)) chart->hideSearchHint();
    List1->hide();
}

void VoucherEntryPage::showItemPicker(int category) {
    dbwindow::state().g_voucherAuxCategory = std::int16_t(category);
    // loaded afresh at every opening, with an empty search
    if (ui::isLoaded<Form8005>()) ui::form<Form8005>().Unload();
    ui::form<Form8005>().Show(ui::vbModal);
}

// ---- Focus and the grid's other events --------------------------------------------------

void VoucherEntryPage::MSFlexGrid4_GotFocus() {
    xieru = 0;
    typedInQuiet_ = false;
    const Placed was = placed_;
    Text3->hide();
    Text3->setText(QString());
    if (inQuietPeriod()) return;
    ui::FlexGrid* g = MSFlexGrid4;
    // only after an editor standing over the current cell, centred in it
    if (was.row != g->Row() || was.col != g->Col() || was.flush) return;
    const CellPos next = nextCell(columnWidths(), g->Rows(), g->Row(), g->Col());
    g->setRow(next.row);
    g->setCol(next.col);
    MSFlexGrid4_Click();
}

void VoucherEntryPage::MSFlexGrid4_KeyUp() { startQuietPeriod(); }
void VoucherEntryPage::MSFlexGrid4_MouseDown() { startQuietPeriod(); }
void VoucherEntryPage::MSFlexGrid4_Scroll() { hideEditor(); }

// ---- The editor -------------------------------------------------------------------------

// A click on an editor whose text stands selected as placed chooses the cell, as on the grid:
// what is typed next takes the text's place rather than going in where the click fell.
bool VoucherEntryPage::clickChoosesCell() {
    const bool choose = selectedAsPlaced_ && !Text3->Text().isEmpty() && Text3->textCursor().selectedText() == Text3->Text();
    selectedAsPlaced_ = false;
    if (!choose) return false;
    Text3->setFocus(Qt::MouseFocusReason);
    return true;
}

void VoucherEntryPage::Text3_KeyDown(int& keyCode, int) {
    // Escape and the modifier keys alone change neither the text nor its selection
    if (keyCode != 27 && keyCode != 16 && keyCode != 17 && keyCode != 18) selectedAsPlaced_ = false;
    // Enter and the arrows act on what was typed: the keys of a quiet period count first
    if (keyCode == 13 || keyCode == 38 || keyCode == 40) takeKeysTypedInQuiet();
    ui::FlexGrid* g = MSFlexGrid4;
    if (g->Col() != ecCode) return;
    switch (keyCode) {
    case 13:
        if (List1->isVisible()) {
            kc = -1;
            ui::tryStep([this] { List1_DblClick(); });
            kc = 0;
        } else {
            keyCode = 0;
            // on to 辅助核算代码 even while it is hidden; the key press of this Enter goes on
            // from there
            ui::tryStep([&] {
                g->setCol(g->Col() + 2);
                MSFlexGrid4_Click();
            });
        }
        break;
    case 27:
        hideAccountList();
        break;
    case 38:
        if (List1->count() < 28) {
            keyCode = 0;
            List1->setFocus();
            List1->setCurrentRow(List1->count() - 1);
        }
        break;
    case 40:
        keyCode = 0;
        List1->setFocus();
        if (List1->count() > 1 && List1->currentRow() == 0) List1->setCurrentRow(1);
        break;
    default:
        break;
    }
}

void VoucherEntryPage::Text3_KeyPress(int& keyAscii) {
    xieru = -1;
    // the change this key makes comes while the period runs: its end takes it
    if (keyAscii != 13 && inQuietPeriod()) typedInQuiet_ = true;
    ui::FlexGrid* g = MSFlexGrid4;
    if (keyAscii != 13 || g->Col() == ecCode) return;
    ui::tryStep([&] {
        startQuietPeriod();
        Text3->setText(QString());
        const CellPos next = nextCell(columnWidths(), g->Rows(), g->Row(), g->Col());
        g->setRow(next.row);
        g->setCol(next.col);
        MSFlexGrid4_Click();
    });
    Timer1->start();
}

void VoucherEntryPage::setEditorKeepingCaret(const QString& text) {
    const QString old = Text3->Text();
    const int caret = Text3->SelStart();
    // the caret stays after what was typed before it, less what the step took out there
    const int taken = int(old.size() - text.size());
    Text3->setText(text);
    Text3->setSelStart(std::max(0, caret - std::max(0, taken)));
}

void VoucherEntryPage::Text3_Change() {
    // the step's own edits of the editor are no typing
    if (changing_ || xieru != -1 || inQuietPeriod()) return;
    ui::FlexGrid* g = MSFlexGrid4;
    const int r = g->Row(), c = g->Col();
    if (r < g->FixedRows() || c < g->FixedCols()) return;
    changing_ = true;
    const struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{changing_};
    GridCells cells(g);
    const ChangeEffects fx = changeStep(cells, r, c, Text3->Text(), List1->isVisible(), dic);
    if (!fx.message.isEmpty()) ui::MsgBox(fx.message, kOk);
    if (fx.editorText) setEditorKeepingCaret(*fx.editorText);
    if (fx.growFrom)
        if (const auto box = grownEditor(*fx.growFrom, currentCell(), gridPlace())) applyEditorBox(*box);
    if (fx.list == ChangeEffects::List::Refilter) liebiaogengxin();
    if (fx.list == ChangeEffects::List::Open) openAccountList();
    if (fx.pickerCategory >= 0) showItemPicker(fx.pickerCategory);
    if (fx.appendRow) {
        const int old = g->Rows();
        g->AddItem(QString::number(old));
        fitNumberColumn();
    }
}

void VoucherEntryPage::Text3_LostFocus() {
    if (takeKeysTypedInQuiet()) return;
    if (MSFlexGrid4->Col() != ecCode) Text3_Change();
}

bool VoucherEntryPage::takeKeysTypedInQuiet() {
    if (!typedInQuiet_) return false;
    typedInQuiet_ = false;
    if (xieru != -1 || Text3->isHidden()) return false;
    Timer2->stop();
    Text3_Change();
    return true;
}

void VoucherEntryPage::Text3_GotFocus() { MonthView1->hide(); }

void VoucherEntryPage::Timer1_Timer() {
    ui::FlexGrid* g = MSFlexGrid4;
    startQuietPeriod();
    const int r = g->Row(), c = g->Col();
    if (c == ecSummary && r > 1 && g->Text().isEmpty() && !g->TextMatrix(r - 1, ecSummary).isEmpty()) {
        Text3->setText(QString());
        g->setText(g->TextMatrix(r - 1, ecSummary));
        applyEditorBox(placeEditor(c, int(g->Text().size()), currentCell(), gridPlace()));
        Text3->setText(g->Text());
        Text3->show();
        if (!buttonHeldDown()) Text3->setFocus();
        Timer1->stop();
    }
    if (c == ecSummary) Timer1->stop();
    const QString t = withoutLineBreaks(Text3->Text());
    Text3->setText(t);
    Text3->setSelStart(int(t.size()));
    Text3->setSelLength(int(t.size()) + 1);
    selectedAsPlaced_ = false;
    Text3->show();
    if ((c == ecSummary && r > 1 && g->Text() == g->TextMatrix(r - 1, ecSummary)) || (c > ecUnitPrice && r > 1)) {
        if (!buttonHeldDown()) Text3->setFocus();
        Text3->selectAll();
        selectedAsPlaced_ = true;
    }
    Text3->update();
    Timer1->stop();
}

// ---- The account list -------------------------------------------------------------------

void VoucherEntryPage::kemuzidian() {
    dic = stopOnDatabaseError([] { return loadAccountDictionary(mdbPath()); });
}

void VoucherEntryPage::liebiaogengxin() {
    if (MSFlexGrid4->Col() != ecCode) return;
    List1->clear();
    const QStringList entries = stopOnDatabaseError([this] { return accountListEntries(mdbPath(), Text3->Text()); });
    List1->addItems(entries);
    if (List1->count() > 0) List1->setCurrentRow(0);
}

void VoucherEntryPage::List1_DblClick() {
    QStringList entries;
    for (int i = 0; i < List1->count(); ++i) entries << List1->item(i)->text();
    const int selected = List1->currentRow();
    if (!entries.isEmpty() && followedBySubEntry(entries, selected)) {
        ui::MsgBox(kNotLeafMessage, kOk);
        return;
    }
    List1->hide();
    startQuietPeriod();
    Timer1->start();
    if (entries.isEmpty() || selected < 0) return;
    ui::FlexGrid* g = MSFlexGrid4;
    const QString code = entryCode(entries[selected]);
    g->setText(code);
    g->setTextMatrix(g->Row(), g->Col() + 1, entryFullName(entries[selected]));

    const TakenColumns taken = takenColumns(dic, code);
    for (int col : taken.shown) g->setColWidth(col, kShownExtraWidth);
    if (taken.quantity) {
        xzdaima = code;
        chukudanjia();
    }
    ColumnWidths widths = columnWidths();
    fitColumnWidths(widths, dbwindowui::widthOf(g));
    for (int col = 0; col < ecColumnCount; ++col)
        if (widths[std::size_t(col)] != g->ColWidth(col)) g->setColWidth(col, widths[std::size_t(col)]);

    g->setCol(columnAfterTake(taken.target, kc == -1));
    MSFlexGrid4_Click();
}

void VoucherEntryPage::List1_KeyDown(int keyCode) {
    if (keyCode == 13) {
        kc = 0;
        List1_DblClick();
    } else if (keyCode == 27) {
        hideAccountList();
    }
}

} // namespace dbvouchersui
