/*
 * Puts one workbook on screen with a name box, formula bar, grid, sheet tabs and menus, and keeps
 * them in step with a workbook that other code can also change. Control goes one way: a command
 * changes the workbook or its selection first, then syncFromWorkbook compares the book with what
 * was last shown and updates the tabs, grid, formula bar and title. The sheet in the grid and the
 * view's model are set and cleared together, so a sheet's model must leave the view before that
 * model or sheet is destroyed. Errors thrown by the sheet layer are caught in the command that
 * caused them and shown as a message.
 */
#include "platform/sheetwindow/sheetwindow.h"

#include "platform/sheetwindow/saving.h"
#include "platform/sheetwindow/sheetmodel.h"
#include "platform/sheetwindow/sheetprint.h"
#include "platform/sheetwindow/sheetview.h"
#include "platform/sheetwindow/workbookmanager.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace sheetwindow {

using namespace sheet;

SheetWindow::SheetWindow(Workbook* wb, WorkbookManager* manager, QWidget* parent)
    : QMainWindow(parent), wb_(wb), manager_(manager), looks_(wb) {
    // Closing must not delete the window; closeEvent reports it to the manager instead.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* central = new QWidget(this);
    auto* lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    nameBox_ = new QLineEdit(central);
    nameBox_->setFixedWidth(90);
    nameBox_->setAlignment(Qt::AlignCenter);
    nameBox_->setToolTip(QStringLiteral("名称框：输入单元格地址或名称后按回车即可转到"));
    // reached by a click; the grid is where the keyboard starts
    nameBox_->setFocusPolicy(Qt::ClickFocus);
    auto* fx = new QLabel(QStringLiteral(" fx "), central);
    formula_ = new QLineEdit(central);
    bar->addWidget(nameBox_);
    bar->addWidget(fx);
    bar->addWidget(formula_, 1);
    lay->addLayout(bar);
    view_ = new SheetView(central);
    lay->addWidget(view_, 1);
    tabs_ = new QTabBar(central);
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(tabs_);
    setCentralWidget(central);
    status_ = new QLabel(this);
    statusBar()->addWidget(status_, 1);

    connect(formula_, &QLineEdit::returnPressed, this, &SheetWindow::commitFormulaBar);
    connect(nameBox_, &QLineEdit::returnPressed, this, [this] { goTo(nameBox_->text()); });
    connect(view_, &SheetView::activeCellChanged, this, &SheetWindow::updateFormulaBar);
    // An edit in the grid can change the active cell's content without moving to another cell, so
    // activeCellChanged alone would leave the formula bar stale.
    connect(view_, &SheetView::cellsEdited, this, [this] {
        if (shown_) updateFormulaBar(shown_->activeCell_.row, shown_->activeCell_.col);
    });
    connect(view_, &SheetView::internalLinkRequested, this, [this](const QString& name, const Area& a) {
        Worksheet* ws = wb_->findSheet(name);
        if (!ws || ws->Visible() != xlSheetVisible) {
            ui::MsgBox(QStringLiteral("引用无效：找不到工作表“%1”。").arg(name), ui::vbExclamation);
            return;
        }
        // The view is not moved directly. The target is selected in the sheet, and the forced sync
        // then brings the tab, model and selection over to it.
        ws->Activate();
        Range(ws, a).Select();
        syncFromWorkbook(true);
    });
    // The tab index counts visible sheets only: with the second of three sheets hidden, tab 1 is
    // the third sheet. A click beside the tabs gives -1. tabBarClicked comes only from the user,
    // so the setCurrentIndex call in rebuildTabs cannot activate a sheet from here.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int i) {
        const auto vis = visibleSheets();
        if (i >= 0 && i < int(vis.size())) activateSheet(vis[std::size_t(i)]);
    });
    connect(tabs_, &QWidget::customContextMenuRequested, this, &SheetWindow::tabMenu);
    buildMenus();
    resize(1100, 720);
    syncFromWorkbook(true);
    view_->setFocus();
}

SheetWindow::~SheetWindow() {
    // The models are members and die before the child widgets, which the QObject base deletes
    // later. Without this the view would outlive the model it points to.
    view_->setSheetModel(nullptr);
}

void SheetWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(QStringLiteral("打开(&O)..."), QKeySequence::Open, this, [this] { if (manager_) manager_->openDialog(); });
    file->addAction(QStringLiteral("保存(&S)"), QKeySequence::Save, this, [this] { save(); });
    file->addAction(QStringLiteral("另存为(&A)..."), QKeySequence::SaveAs, this, [this] { saveAs(); });
    file->addSeparator();
    file->addAction(QStringLiteral("打印预览(&V)..."), this, [this] { printPreview(); });
    file->addAction(QStringLiteral("打印(&P)..."), QKeySequence::Print, this, [this] { printDialog(); });
    file->addAction(QStringLiteral("输出为 PDF..."), this, [this] {
        // The suggestion sits beside the workbook, or in the program folder when it has no full
        // name. Only the last suffix is replaced: "a.b.xlsx" gives "a.b.pdf".
        const QString base = wb_->FullName().isEmpty() ? sys::programFolder() + '/' + wb_->Name()
                                                       : wb_->FullName();
        const QString path = ui::GetSaveFileName(QStringLiteral("输出为 PDF"),
                                                 QFileInfo(base).path() + '/' + QFileInfo(base).completeBaseName() + QStringLiteral(".pdf"),
                                                 QStringLiteral("PDF 文件 (*.pdf)"));
        if (!path.isEmpty()) printToPdf(path);
    });
    file->addSeparator();
    file->addAction(QStringLiteral("关闭(&C)"), QKeySequence::Close, this, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    edit->addAction(QStringLiteral("撤销(&U)"), QKeySequence::Undo, this, [this] { view_->undoLast(); });
    QAction* redo = edit->addAction(QStringLiteral("重做(&R)"), this, [this] { view_->redoLast(); });
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    edit->addSeparator();
    edit->addAction(QStringLiteral("剪切(&T)"), QKeySequence::Cut, this, [this] { view_->cutSelection(); });
    edit->addAction(QStringLiteral("复制(&C)"), QKeySequence::Copy, this, [this] { view_->copySelection(); });
    edit->addAction(QStringLiteral("粘贴(&P)"), QKeySequence::Paste, this, [this] { view_->pasteAtCurrent(); });
    edit->addAction(QStringLiteral("清除内容(&N)"), this, [this] { view_->clearSelection(); });
    edit->addSeparator();
    edit->addSeparator();
    edit->addAction(QStringLiteral("插入行"), this, [this] { view_->insertRows(); });
    edit->addAction(QStringLiteral("删除行"), this, [this] { view_->deleteRows(); });
    edit->addAction(QStringLiteral("插入列"), this, [this] { view_->insertColumns(); });
    edit->addAction(QStringLiteral("删除列"), this, [this] { view_->deleteColumns(); });
    edit->addSeparator();
    // the grid and the line editors handle cut, copy, paste, undo and redo keys themselves
    for (QAction* a : edit->actions()) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // find works from anywhere in the window
    edit->addAction(QStringLiteral("查找(&F)..."), QKeySequence::Find, this, [this] { findDialog(); });

    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("视图(&V)"));
    // The 0-based row and column of the current cell equal the number of rows above it and columns
    // left of it. At C5 this freezes 4 rows and 2 columns; at A1 it passes (0, 0), which
    // unfreezes.
    viewMenu->addAction(QStringLiteral("冻结窗格（活动单元格的上方和左侧）"), this, [this] {
        const QModelIndex cur = view_->currentIndex();
        if (cur.isValid()) view_->setFrozen(cur.row(), cur.column());
    });
    viewMenu->addAction(QStringLiteral("冻结首行"), this, [this] { view_->setFrozen(1, 0); });
    viewMenu->addAction(QStringLiteral("取消冻结窗格"), this, [this] { view_->setFrozen(0, 0); });
}

// Sheets in workbook order, which is also tab order; Sheets() counts from 1. Any state other than
// xlSheetVisible is left out.
std::vector<Worksheet*> SheetWindow::visibleSheets() const {
    std::vector<Worksheet*> out;
    for (int i = 1; i <= wb_->SheetCount(); ++i)
        if (wb_->Sheets(i)->Visible() == xlSheetVisible) out.push_back(wb_->Sheets(i));
    return out;
}

// A model is made the first time its sheet is shown and then kept, so returning to a tab reuses
// it. models_ owns it; the returned pointer is good until that entry is erased.
SheetTableModel* SheetWindow::modelFor(Worksheet* ws) {
    auto it = models_.find(ws);
    if (it != models_.end()) return it->second.get();
    auto m = std::make_unique<SheetTableModel>(ws, &looks_);
    SheetTableModel* raw = m.get();
    models_[ws] = std::move(m);
    return raw;
}

// A read-only book with unsaved changes reads "name [只读] * - 电子表格".
QString SheetWindow::expectedTitle() const {
    return wb_->Name() + (wb_->ReadOnly() ? QStringLiteral(" [只读]") : QString()) + (wb_->Saved() ? QString() : QStringLiteral(" *")) +
           QStringLiteral(" - 电子表格");
}

void SheetWindow::rebuildTabs() {
    std::vector<std::pair<Worksheet*, QString>> now;
    for (Worksheet* ws : visibleSheets()) now.emplace_back(ws, ws->Name());
    // The snapshot holds sheet pointers with their names, so adding, removing, renaming,
    // reordering, hiding or unhiding a sheet makes it differ. When it is equal, the tabs stay and
    // only the current one is set below.
    if (now != tabState_) {
        const QSignalBlocker block(tabs_);
        while (tabs_->count()) tabs_->removeTab(0);
        for (const auto& [ws, name] : now) tabs_->addTab(name);
        tabState_ = now;
        // models of deleted sheets go away
        for (auto it = models_.begin(); it != models_.end();) {
            // The map key may point to a sheet that is already destroyed, so it is only compared
            // with the live pointers and never dereferenced.
            bool alive = false;
            for (int i = 1; i <= wb_->SheetCount(); ++i) if (wb_->Sheets(i) == it->first) alive = true;
            if (!alive) {
                // The view lets go of the model before the erase below destroys it. Clearing
                // shown_ also makes the next sync see the active sheet as a new one.
                if (shown_ == it->first) { view_->setSheetModel(nullptr); shown_ = nullptr; }
                it = models_.erase(it);
            } else {
                ++it;
            }
        }
    }
    const QSignalBlocker block(tabs_);
    // If the active sheet has no tab, nothing matches and the current tab is left as it is.
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].first == wb_->ActiveSheet()) tabs_->setCurrentIndex(int(i));
}

void SheetWindow::showSheet(Worksheet* ws) {
    if (ws == shown_) return;
    shown_ = ws;
    view_->setSheetModel(ws ? modelFor(ws) : nullptr);
}

// Brings the window up to date with the book and is cheap when nothing changed. Without force it
// does nothing while ScreenUpdating is off, so a running command can make many changes before the
// window follows; user commands pass force to see their result at once.
void SheetWindow::syncFromWorkbook(bool force) {
    Application* app = wb_->Parent();
    if (!force && app && !app->ScreenUpdating) return;
    // Looks are cached by the style table, so a changed number of formats empties the cache. This
    // comes before the model refresh below, which would otherwise draw with old looks.
    if (wb_->styles().xfCount() != seenXfs_) { looks_.clear(); seenXfs_ = wb_->styles().xfCount(); }
    if (force || wb_->changeCount != seenBook_) {
        seenBook_ = wb_->changeCount;
        // Runs before the active sheet is compared with shown_, because it may drop the model of a
        // deleted sheet and reset shown_.
        rebuildTabs();
    }
    Worksheet* active = wb_->ActiveSheet();
    // A hidden active sheet counts as none, which leaves the grid empty.
    if (active && active->Visible() != xlSheetVisible) active = nullptr;
    if (active != shown_) {
        showSheet(active);
        // Activating a sheet need not have changed the book's counter, so the current tab is set
        // again here.
        rebuildTabs();
    }
    if (SheetTableModel* m = view_->sheetModel()) {
        view_->followSheetPanes();
        const bool changed = m->refresh();
        // A moved selection goes to the view. If only cell contents changed, no cell move will
        // refresh the formula bar, so it is read again here.
        if (view_->sheetSelectionMoved()) view_->showSheetSelection();
        else if (changed) updateFormulaBar(shown_->activeCell_.row, shown_->activeCell_.col);
    }
    const QString t = expectedTitle();
    if (windowTitle() != t) setWindowTitle(t);
}

// Row and column are 1-based: row 12, column 3 puts C12 in the name box. While the formula bar has
// the focus its text is left alone, so a refresh does not wipe out what the user is typing.
void SheetWindow::updateFormulaBar(int row, int col) {
    if (!shown_) return;
    nameBox_->setText(columnName(col) + QString::number(row));
    if (!formula_->hasFocus()) formula_->setText(Range(shown_, {row, col, row, col}).Formula());
    status_->setText(QString());
}

// Resolves the text in stages: a defined name becomes its reference, the part before "!" picks the
// sheet, and the rest is parsed as an area. For a name that refers to ='收支'!$B$2, the "=" is
// dropped, the last "!" is at position 4, the sheet is 收支 and the area B2.
bool SheetWindow::goTo(const QString& reference) {
    const QString text = reference.trimmed();
    // Each refusal before the selection is attempted goes through here, so the name box returns to
    // the active cell's address instead of keeping the rejected text.
    auto refuse = [&] {
        ui::MsgBox(QStringLiteral("引用无效：“%1”不是单元格地址（如 A1、A1:C5、'凭证表'!A1）或已定义的名称。").arg(text),
                   ui::vbExclamation);
        if (shown_) updateFormulaBar(shown_->activeCell_.row, shown_->activeCell_.col);
        return false;
    };
    if (text.isEmpty() || !shown_) return refuse();
    // a defined name (of the sheet, else of the workbook) stands for what it refers to
    QString target = text;
    // The sheet's own name wins over a workbook name spelled the same. Text that is neither is
    // taken as an address.
    if (const DefinedName* n = wb_->findName(text, shown_)) target = n->refersTo;
    else if (const DefinedName* g = wb_->findName(text)) target = g->refersTo;
    if (target.startsWith('=')) target = target.mid(1);
    Worksheet* ws = shown_;
    const int bang = target.lastIndexOf('!');
    if (bang >= 0) {
        QString name = target.left(bang);
        // Quotes around a sheet name are removed and a doubled quote inside stands for one: 'a''b'
        // means the sheet a'b.
        if (name.size() >= 2 && name.startsWith('\'') && name.endsWith('\''))
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        ws = wb_->findSheet(name);
        if (!ws || ws->Visible() != xlSheetVisible) return refuse();
    }
    Area a;
    // With no "!", bang is -1 and mid(0) keeps the whole text. Removing "$" and raising the case
    // lets $b$2 pass as B2.
    if (!parseArea(target.mid(bang + 1).remove('$').toUpper(), &a)) return refuse();
    try {
        if (ws != shown_) ws->Activate();
        Range(ws, a).Select();
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
        return false;
    }
    syncFromWorkbook(true);
    view_->setFocus();
    return true;
}

void SheetWindow::commitFormulaBar() {
    if (!shown_) return;
    // Copied by value, so the refresh at the end reads the cell typed into even if the edit moves
    // the active cell.
    const CellRef a = shown_->activeCell_;
    if (SheetTableModel* m = view_->sheetModel()) m->typeInto(a.row, a.col, formula_->text());
    // The focus must leave the formula bar before the update, which skips the bar while it has
    // focus. The bar then shows the formula as stored, not the text as typed.
    view_->setFocus();
    updateFormulaBar(a.row, a.col);
}

void SheetWindow::activateSheet(Worksheet* ws) {
    try {
        ws->Activate();
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
    }
    syncFromWorkbook(true);
}

bool SheetWindow::save() { return finishSave(saveWorkbook(*wb_)); }

bool SheetWindow::saveAs() { return finishSave(saveWorkbookAs(*wb_)); }

// True only when the book was really saved. A cancelled save gives false without a message, and
// queryClose relies on that to keep the window open.
bool SheetWindow::finishSave(const SaveResult& r) {
    if (r.outcome == SaveResult::Failed) ui::MsgBox(r.error, ui::vbCritical);
    syncFromWorkbook(true);
    return r.outcome == SaveResult::Saved;
}

// The before-close hook runs first, so its changes or its own save count when Saved() is asked.
// Answering No returns true and leaves the changes unsaved; Yes allows closing only if the save
// succeeds.
bool SheetWindow::queryClose() {
    if (Application* app = wb_->Parent(); app && app->onBeforeClose) app->onBeforeClose(*wb_);
    if (wb_->Saved()) return true;
    const int answer = ui::MsgBox(QStringLiteral("是否保存对“%1”的更改？").arg(wb_->Name()),
                                  ui::vbYesNoCancel | ui::vbExclamation);
    if (answer == ui::vbCancel) return false;
    if (answer == ui::vbYes) return save();
    return true;
}

void SheetWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // A window the user brings to the front makes its workbook the active one, so the next
    // command works on the book in front and not on the one used last.
    if (e->type() != QEvent::ActivationChange || !isActiveWindow() || !wb_) return;
    if (!manager_) {
        wb_->Activate();
    } else if (manager_->windowFor(wb_) == this) {
        wb_->Activate();
        emit manager_->workbookActivated(wb_);
    }
}

void SheetWindow::closeEvent(QCloseEvent* e) {
    // Once a close is agreed, later close events pass without a second question. The flag is set
    // before windowClosed is called, so a close sent from there is covered too.
    if (closing_) { e->accept(); return; }
    if (!queryClose()) { e->ignore(); return; }
    closing_ = true;
    e->accept();
    if (manager_) manager_->windowClosed(this);
}

void SheetWindow::find(const QString& what) {
    if (!shown_ || what.isEmpty()) return;
    lastFind_ = what;
    Range used = shown_->UsedRange();
    const CellRef a = shown_->activeCell_;
    std::optional<Range> after;
    // The search continues after the active cell unless that lies below or right of the used
    // range. With data in A1:D20 and F3 active, column 6 is past 4, so no starting cell is given.
    if (a.row <= used.area().r2 && a.col <= used.area().c2) after = Range(shown_, {a.row, a.col, a.row, a.col});
    std::optional<Range> hit;
    try {
        hit = used.Find(what, after, xlValues, xlPart, xlByRows, xlNext, false);
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
        return;
    }
    if (!hit) {
        ui::MsgBox(QStringLiteral("找不到正在搜索的数据。"), ui::vbInformation);
        return;
    }
    hit->Select();
    syncFromWorkbook(true);
}

void SheetWindow::findDialog() {
    QString what;
    if (!ui::InputBoxEx(QStringLiteral("查找内容："), QStringLiteral("查找"), lastFind_, &what)) return;
    find(what);
}

bool SheetWindow::printToPdf(const QString& path, bool selectionOnly) {
    if (!shown_) return false;
    try {
        // A local copy whose address is passed on; a null pointer stands for no selection, so the
        // whole sheet is asked for.
        const Area sel = shown_->selection_;
        printSheetToPdf(shown_, path, selectionOnly ? &sel : nullptr);
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbCritical);
        return false;
    }
    return true;
}

void SheetWindow::printDialog() {
    if (!shown_) return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, true);
    if (dlg.exec() != QDialog::Accepted) return;
    try {
        const Area sel = shown_->selection_;
        printSheet(printer, shown_, dlg.printRange() == QAbstractPrintDialog::Selection ? &sel : nullptr);
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbCritical);
    }
}

void SheetWindow::printPreview() {
    if (!shown_) return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("打印预览 - %1").arg(shown_->Name()));
    // The preview asks for painting again whenever its page settings change, so this may run many
    // times. Errors are caught inside the slot because an exception must not pass through Qt's
    // event loop.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        try { printSheet(*p, shown_); } catch (const SheetError& e) { ui::MsgBox(e.message(), ui::vbCritical); }
    });
    dlg.resize(900, 700);
    dlg.exec();
}

void SheetWindow::tabMenu(const QPoint& pos) {
    const int i = tabs_->tabAt(pos);
    const auto vis = visibleSheets();
    // A right click beside the tabs gives no sheet, and the menu then offers only the unhide list.
    Worksheet* ws = (i >= 0 && i < int(vis.size())) ? vis[std::size_t(i)] : nullptr;
    QMenu menu(this);
    if (ws) {
        menu.addAction(QStringLiteral("重命名(&R)..."), this, [this, ws] { renameSheet(ws); });
        menu.addAction(QStringLiteral("删除(&D)"), this, [this, ws] { deleteSheet(ws); });
        menu.addAction(QStringLiteral("隐藏(&H)"), this, [this, ws] { hideSheet(ws); });
        menu.addAction(QStringLiteral("移动或复制工作表(&M)…"), this, [this, ws] { moveOrCopySheetDialog(ws); });
    }
    QMenu* unhide = menu.addMenu(QStringLiteral("取消隐藏(&U)"));
    for (int k = 1; k <= wb_->SheetCount(); ++k) {
        Worksheet* s = wb_->Sheets(k);
        // Only xlSheetHidden is listed; a sheet in another non-visible state is not offered to the
        // user.
        if (s->Visible() == xlSheetHidden) unhide->addAction(s->Name(), this, [this, s] { unhideSheet(s); });
    }
    unhide->setEnabled(!unhide->isEmpty());
    menu.exec(tabs_->mapToGlobal(pos));
}

void SheetWindow::renameSheet(Worksheet* ws) {
    QString name;
    if (!ui::InputBoxEx(QStringLiteral("新的工作表名称："), QStringLiteral("重命名工作表"), ws->Name(), &name)) return;
    name = name.trimmed();
    try {
        ws->setName(name);
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
    }
    // Runs after a refused name too, so the tabs and title show what the book actually holds.
    syncFromWorkbook(true);
}

void SheetWindow::hideSheet(Worksheet* ws) {
    try {
        ws->setVisible(xlSheetHidden);
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
    }
    syncFromWorkbook(true);
}

void SheetWindow::unhideSheet(Worksheet* ws) {
    try {
        ws->setVisible(xlSheetVisible);
        ws->Activate();
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
    }
    syncFromWorkbook(true);
}

void SheetWindow::deleteSheet(Worksheet* ws) {
    if (ui::MsgBox(QStringLiteral("确定要删除工作表“%1”吗？删除后不能恢复。").arg(ws->Name()),
                   ui::vbOKCancel | ui::vbExclamation) != ui::vbOK)
        return;
    // The view, then the model, let go of the sheet before it is deleted. If the workbook refuses,
    // nothing is lost: the sync finds the active sheet differs from the null shown_ and builds a
    // new model.
    if (ws == shown_) { view_->setSheetModel(nullptr); shown_ = nullptr; }
    models_.erase(ws);
    try {
        wb_->deleteSheet(ws);
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
    }
    syncFromWorkbook(true);
}

// Moves or copies a sheet and returns the one now in place. A real move is a copy followed by
// deleting the original, even within one workbook, so the caller must drop all use of ws and
// continue with the returned pointer.
Worksheet* moveOrCopySheet(Worksheet* ws, Workbook* target, Worksheet* before, bool copy) {
    Workbook* source = ws->Parent();
    if (before == ws) {
        if (copy) before = nullptr;
        else return ws;   // already there
    }
    // Checked before anything is copied, so a refusal leaves both books untouched. A hidden sheet
    // may still be moved when only one other is visible, since the source keeps that one.
    if (!copy) {
        int visible = 0;
        for (int k = 1; k <= source->SheetCount(); ++k) visible += source->Sheets(k)->Visible() == xlSheetVisible ? 1 : 0;
        if (visible <= 1 && ws->Visible() == xlSheetVisible)
            throw SheetError(QStringLiteral("工作表“%1”是工作簿“%2”中唯一可见的工作表，不能移走；可以勾选“建立副本”复制它。")
                                 .arg(ws->Name(), source->Name()));
    }
    const QString name = ws->Name();
    Worksheet* placed = target == source ? ws->Copy(before, nullptr) : ws->CopyTo(target, before, nullptr);
    if (!copy) {
        source->deleteSheet(ws);
        // moved within its workbook, or into one that had no sheet of its name: the name stays
        if (!target->findSheet(name)) placed->setName(name);
    }
    placed->Activate();
    return placed;
}

void SheetWindow::moveOrCopySheetDialog(Worksheet* ws) {
    Application* app = wb_->Parent();
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("移动或复制工作表"));
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(QStringLiteral("将选定工作表移至工作簿(&T)："), &dlg));
    auto* books = new QComboBox(&dlg);
    books->setObjectName(QStringLiteral("books"));
    // Filled in Workbooks order, so the combo index plus 1 is the workbook's number both in fill
    // and after the dialog closes.
    for (int k = 1; k <= app->WorkbooksCount(); ++k) books->addItem(app->Workbooks(k)->Name());
    books->setCurrentIndex(books->findText(wb_->Name()));
    layout->addWidget(books);
    layout->addWidget(new QLabel(QStringLiteral("下列选定工作表之前(&B)："), &dlg));
    auto* places = new QListWidget(&dlg);
    places->setObjectName(QStringLiteral("places"));
    layout->addWidget(places);
    auto* copy = new QCheckBox(QStringLiteral("建立副本(&C)"), &dlg);
    layout->addWidget(copy);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto fill = [app, books, places] {
        places->clear();
        Workbook* book = app->Workbooks(books->currentIndex() + 1);
        if (!book) return;
        for (int k = 1; k <= book->SheetCount(); ++k)
            if (book->Sheets(k)->Visible() == xlSheetVisible) places->addItem(book->Sheets(k)->Name());
        places->addItem(QStringLiteral("(移至最后)"));
        places->setCurrentRow(0);
    };
    // Connected after the combo is filled, so building it does not trigger the slot; the direct
    // call below fills the list for the first time.
    connect(books, &QComboBox::currentIndexChanged, &dlg, fill);
    fill();
    if (dlg.exec() != QDialog::Accepted) return;
    Workbook* target = app->Workbooks(books->currentIndex() + 1);
    if (!target) return;
    const int row = places->currentRow();
    // The last row means "at the end" and gives null. With three visible sheets the list has four
    // rows: rows 0 to 2 name a sheet, and row 3 fails the test against 3.
    Worksheet* before = row >= 0 && row < places->count() - 1 ? target->findSheet(places->item(row)->text()) : nullptr;
    const bool moving = !copy->isChecked();
    try {
        // A move deletes ws, so its model goes first, and the view releases it before that. A copy
        // leaves ws alive and its model can stay. If the move is refused, the final sync makes the
        // model again when the sheet is shown.
        if (moving && ws == shown_) { view_->setSheetModel(nullptr); shown_ = nullptr; }
        if (moving) models_.erase(ws);
        moveOrCopySheet(ws, target, before, copy->isChecked());
        // This window's sync covers only its own book, so a sheet sent to another one needs that
        // book's window brought up by the manager.
        if (target != wb_ && manager_) manager_->show(target);
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
    }
    syncFromWorkbook(true);
}

} // namespace sheetwindow
