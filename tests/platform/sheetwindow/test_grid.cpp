// The sheet window shown (offscreen) and driven from the keyboard and mouse: frozen panes,
// Tab and Enter, Ctrl moves, the name box, inserting and deleting lines, tables that grow,
// and what the window shows after an edit.

#include "fixtures.h"
#include "platform/sheetwindow/sheetmodel.h"
#include "platform/sheetwindow/sheetview.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheetwindow/translations.h"
#include "platform/sheetwindow/workbookmanager.h"
#include "platform/ui/dialogs.h"
#include "support/test_env.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace sheet;
using namespace sheetwindow;
using namespace sheetwindowtest;

namespace {

// Qt warnings seen while a test runs (such as an editor committed through the wrong view).
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;
void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
    if (type != QtDebugMsg && type != QtInfoMsg) g_warnings << msg;
    if (g_previous) g_previous(type, context, msg);
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_warnings.clear();
        g_previous = qInstallMessageHandler(collectWarnings);
        wb = app.Add();
        vouchers = addVoucherSheet(wb, 300);
        balance = addBalanceSheet(wb);
        vouchers->Activate();
        wb->setSaved(true);
        manager = std::make_unique<WorkbookManager>(&app);
        manager->showWindows = false;
        window = manager->show(wb);
        window->resize(1000, 600);
    }
    void TearDown() override { qInstallMessageHandler(g_previous); }
    // Shows the window and gives it the keyboard.
    void showWindow() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QApplication::processEvents();
    }
    SheetView* view() const { return window->view(); }
    QModelIndex cell(int r, int c) { return view()->model()->index(r - 1, c - 1); }
    QAction* action(const QString& text) {
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == text) return a;
        return nullptr;
    }
    // The x of a column's left edge in the grid's coordinates, as one view shows it.
    static int columnX(QTableView* v, int col, QWidget* in) {
        return v->viewport()->mapTo(in, QPoint(v->columnViewportPosition(col), 0)).x();
    }
    // Types into the cell being edited (the editor has the keyboard) and leaves it with `key`.
    static void typeAndLeave(const QString& text, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr) << "no editor open";
        static_cast<QLineEdit*>(editor)->insert(text.mid(1));   // keyClicks takes ASCII only
        QTest::keyClick(editor, key, mods);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ui::ScriptedAnswerer answers;
    Application app;
    Workbook* wb = nullptr;
    Worksheet* vouchers = nullptr;
    Worksheet* balance = nullptr;
    std::unique_ptr<WorkbookManager> manager;
    SheetWindow* window = nullptr;
};

TEST_F(GridTest, FrozenRowsShowTheirRowsAlignedWithHeadersAndNeverFollowTheCurrentCell) {
    vouchers->freezePanes(2, 0);
    vouchers->Cells(280, 3).Select();   // far below, as a saved workbook reopens
    window->syncFromWorkbook(true);
    showWindow();
    SheetView* v = view();
    QTableView* top = v->frozenRowsPane();
    ASSERT_NE(top, nullptr);
    auto checkTop = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(top->rowAt(0), 0);
        EXPECT_EQ(top->rowAt(top->viewport()->height() - 1), 1);
        EXPECT_EQ(top->height(), v->rowHeight(0) + v->rowHeight(1));
        // row numbers as wide as the grid's, the columns over the grid's columns
        EXPECT_TRUE(top->verticalHeader()->isVisible());
        EXPECT_EQ(top->verticalHeader()->width(), v->verticalHeader()->width());
        EXPECT_EQ(top->mapTo(v, QPoint(0, 0)).y(), v->viewport()->mapTo(v, QPoint(0, 0)).y());
        for (int c : {0, 2, 5}) EXPECT_EQ(columnX(top, c, v), columnX(v, c, v)) << "column " << c;
    };
    checkTop("first display");
    EXPECT_EQ(v->currentIndex(), cell(280, 3));
    QTest::keyClick(v, Qt::Key_Down);
    checkTop("after a key");
    v->horizontalScrollBar()->setValue(3);
    QApplication::processEvents();
    checkTop("scrolled right");
    v->horizontalScrollBar()->setValue(0);
    // a click on the second frozen row lands there
    const QRect r2 = top->visualRect(top->model()->index(1, 2));
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, r2.center());
    EXPECT_EQ(v->currentIndex(), cell(2, 3));
    checkTop("after a click");
    // a cell below, typed into with the panes frozen: no editor is committed through a pane
    v->setCurrentIndex(cell(283, 3));
    QTest::keyClick(v, 'x');
    typeAndLeave(QStringLiteral("x备注"), Qt::Key_Return);
    EXPECT_EQ(vouchers->Cells(283, 3).Text(), QStringLiteral("x备注"));
    checkTop("after an edit");
    // a frozen cell is edited where it is shown, over the pane
    v->setCurrentIndex(cell(2, 4));
    QTest::keyClick(v, 'k');
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    EXPECT_TRUE(top->isAncestorOf(editor));
    typeAndLeave(QStringLiteral("k代码"), Qt::Key_Return);
    EXPECT_EQ(vouchers->Cells(2, 4).Text(), QStringLiteral("k代码"));
    for (const QString& w : g_warnings) EXPECT_FALSE(w.contains(QStringLiteral("does not belong"))) << w.toStdString();
}

TEST_F(GridTest, FrozenColumnsAndCornerShowColumnLettersAndTheirCells) {
    vouchers->freezePanes(2, 1);
    vouchers->Cells(200, 15).Select();
    window->syncFromWorkbook(true);
    showWindow();
    SheetView* v = view();
    QTableView* left = v->frozenColumnsPane();
    QTableView* corner = v->frozenCornerPane();
    ASSERT_TRUE(left && corner);
    EXPECT_EQ(left->columnAt(0), 0);
    EXPECT_TRUE(left->horizontalHeader()->isVisible());
    EXPECT_EQ(left->horizontalHeader()->height(), v->horizontalHeader()->height());
    EXPECT_EQ(left->mapTo(v, QPoint(0, 0)).x(), v->viewport()->mapTo(v, QPoint(0, 0)).x());
    // the frozen column scrolls with the rows of the grid
    const int firstRow = v->rowAt(v->frozenRowsPane()->height());
    EXPECT_GT(firstRow, 100);
    EXPECT_EQ(left->rowAt(v->frozenRowsPane()->height()), firstRow);
    EXPECT_EQ(corner->rowAt(0), 0);
    EXPECT_EQ(corner->columnAt(0), 0);
    QTest::keyClick(v, Qt::Key_Up);
    EXPECT_EQ(corner->rowAt(0), 0);
    EXPECT_EQ(v->frozenRowsPane()->rowAt(0), 0);
}

TEST_F(GridTest, TabMovesBetweenCellsAndEnterReturnsToWhereTheTabsBegan) {
    showWindow();
    SheetView* v = view();
    v->setFocus();
    v->setCurrentIndex(cell(4, 6));   // F4, not being edited
    QTest::keyClick(v, Qt::Key_Tab);
    EXPECT_EQ(v->currentIndex(), cell(4, 7));
    EXPECT_TRUE(v->hasFocus());
    QTest::keyClick(v, '1');
    typeAndLeave(QStringLiteral("123"), Qt::Key_Tab);
    EXPECT_EQ(v->currentIndex(), cell(4, 8));
    QTest::keyClick(v, '4');
    typeAndLeave(QStringLiteral("45"), Qt::Key_Return);
    EXPECT_EQ(vouchers->Cells(4, 7).Value2(), CellValue::number(123));
    EXPECT_EQ(vouchers->Cells(4, 8).Value2(), CellValue::number(45));
    // the next line, in the column where the Tabs began
    EXPECT_EQ(v->currentIndex(), cell(5, 6));
    EXPECT_TRUE(v->hasFocus());

    // Shift+Tab goes back, editing or not; an arrow ends the run
    QTest::keyClick(v, Qt::Key_Tab);
    QTest::keyClick(v, Qt::Key_Tab);
    QTest::keyClick(v, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(v->currentIndex(), cell(5, 7));
    EXPECT_TRUE(v->hasFocus());
    QTest::keyClick(v, Qt::Key_Right);
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(v->currentIndex(), cell(6, 8));
}

TEST_F(GridTest, TheGridHasTheKeyboardWhenTheWindowOpens) {
    showWindow();
    EXPECT_EQ(QApplication::focusWidget(), view());
    EXPECT_NE(window->nameBox()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

TEST_F(GridTest, CtrlMovesFollowTheData) {
    showWindow();
    SheetView* v = view();
    vouchers->Cells(310, 2).setValue(1.0);     // one value below a gap
    vouchers->Cells(3, 21).setValue(5.0);      // U3: the widest used column
    window->syncFromWorkbook();
    struct Case { int r, c; Qt::Key key; int toR, toC; };
    const Case cases[] = {
        {3, 2, Qt::Key_Down, 302, 2},      // filled: the last filled before a blank
        {302, 2, Qt::Key_Down, 310, 2},    // next to a blank: the next filled
        {305, 2, Qt::Key_Up, 302, 2},      // blank: up to the next filled
        {4, 1, Qt::Key_Right, 4, 5},       // A..E filled, F of an odd line blank
        {4, 5, Qt::Key_Right, 4, 7},       // to the amount after the blank
        {4, 7, Qt::Key_Left, 4, 5},
        {100, 3, Qt::Key_Up, 2, 3},        // up to the heading
    };
    for (const Case& c : cases) {
        v->setCurrentIndex(cell(c.r, c.c));
        QTest::keyClick(v, c.key, Qt::ControlModifier);
        EXPECT_EQ(v->currentIndex(), cell(c.toR, c.toC)) << c.r << "," << c.c << " key " << c.key;
    }
    // Ctrl+End: the last used row and column, not the end of the grid
    QTest::keyClick(v, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v->currentIndex(), cell(310, 21));
    EXPECT_GT(v->verticalScrollBar()->value(), 0);
    // Ctrl+Home: back to A1 and scrolled there
    QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(v->currentIndex(), cell(1, 1));
    EXPECT_EQ(v->verticalScrollBar()->value(), 0);
    EXPECT_EQ(v->horizontalScrollBar()->value(), 0);
    // with frozen panes: the first cell after them, from the top
    v->setFrozen(2, 0);
    v->setCurrentIndex(cell(250, 4));
    QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(v->currentIndex(), cell(3, 1));
    EXPECT_EQ(v->verticalScrollBar()->value(), 0);
}

TEST_F(GridTest, CtrlFFindsWhileTheGridHasTheKeyboard) {
    showWindow();
    view()->setFocus();
    vouchers->Cells(1, 1).Select();
    window->syncFromWorkbook();
    answers.pushInput(QStringLiteral("收到货款"));
    QTest::keyClick(view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(vouchers->ActiveCell().Address(), QStringLiteral("$C$5"));
}

TEST_F(GridTest, NameBoxGoesToAnAddressOrAName) {
    showWindow();
    wb->addName(QStringLiteral("余额区"), QStringLiteral("'科目余额表'!$C$4:$D$6"));
    QLineEdit* box = window->nameBox();
    EXPECT_FALSE(box->isReadOnly());
    auto enter = [&](const QString& text) {
        box->setFocus();
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    };
    enter(QStringLiteral("c250"));
    EXPECT_EQ(vouchers->ActiveCell().Address(), QStringLiteral("$C$250"));
    EXPECT_EQ(view()->currentIndex(), cell(250, 3));
    EXPECT_TRUE(view()->viewport()->rect().contains(view()->visualRect(cell(250, 3))));
    EXPECT_TRUE(view()->hasFocus());
    enter(QStringLiteral("B5:D7"));
    EXPECT_EQ(vouchers->Selection().Address(), QStringLiteral("$B$5:$D$7"));
    enter(QStringLiteral("'科目余额表'!B6"));
    EXPECT_EQ(window->shownSheet(), balance);
    EXPECT_EQ(balance->ActiveCell().Address(), QStringLiteral("$B$6"));
    vouchers->Activate();
    window->syncFromWorkbook(true);
    enter(QStringLiteral("余额区"));
    EXPECT_EQ(window->shownSheet(), balance);
    EXPECT_EQ(balance->Selection().Address(), QStringLiteral("$C$4:$D$6"));
    // nonsense and missing sheets are refused in Chinese; the selection stays
    answers.clear();
    for (const char* bad : {"甲乙", "A0", "'没有'!A1"}) {
        enter(QString::fromUtf8(bad));
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("引用无效"))) << bad;
    }
    EXPECT_EQ(balance->Selection().Address(), QStringLiteral("$C$4:$D$6"));
    EXPECT_EQ(box->text(), QStringLiteral("C4"));
}

TEST_F(GridTest, RowsAndColumnsInsertedAndDeletedWithUndo) {
    vouchers->Cells(3, 12).setFormula(QStringLiteral("=F5+G5"));   // L3 refers to line 5
    window->syncFromWorkbook();
    SheetView* v = view();
    SheetTableModel* m = v->sheetModel();
    struct Case { const char* action; bool rows; int at; int r, c; int fr, fc; const char* formula; };
    const Case cases[] = {
        // where C5 went, and where L3's formula went and what it became
        {"插入行", true, 5, 6, 3, 3, 12, "=F6+G6"},
        {"删除行", true, 4, 4, 3, 3, 12, "=F4+G4"},
        {"插入列", false, 3, 5, 4, 3, 13, "=G5+H5"},
        {"删除列", false, 2, 5, 2, 3, 11, "=E5+F5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QAction* a = action(QString::fromUtf8(c.action));
        ASSERT_NE(a, nullptr);
        if (c.rows) v->selectRow(c.at - 1);
        else v->selectColumn(c.at - 1);
        a->trigger();
        EXPECT_EQ(vouchers->Cells(c.r, c.c).Text(), QStringLiteral("收到货款"));
        EXPECT_EQ(vouchers->Cells(c.fr, c.fc).Formula(), QString::fromUtf8(c.formula));
        EXPECT_EQ(m->data(cell(c.r, c.c)).toString(), QStringLiteral("收到货款"));
        ASSERT_TRUE(m->undo());
        EXPECT_EQ(vouchers->Cells(5, 3).Text(), QStringLiteral("收到货款"));
        EXPECT_EQ(vouchers->Cells(4, 3).Text(), QStringLiteral("支付办公费"));
        EXPECT_EQ(vouchers->Cells(3, 12).Formula(), QStringLiteral("=F5+G5"));
    }
    // a deleted line comes back with its values and the formulas that pointed into it
    v->selectRow(4);
    action(QStringLiteral("删除行"))->trigger();
    EXPECT_TRUE(vouchers->Cells(3, 12).Formula().contains(QStringLiteral("#REF!")));
    ASSERT_TRUE(m->undo());
    EXPECT_EQ(vouchers->Cells(5, 6).Value2(), CellValue::number(1234.5 * 3));
    EXPECT_EQ(vouchers->Cells(3, 12).Formula(), QStringLiteral("=F5+G5"));
    // rows asked for while a whole column is selected: the current cell's row only
    v->selectColumn(2);
    v->selectionModel()->setCurrentIndex(cell(5, 3), QItemSelectionModel::NoUpdate);
    action(QStringLiteral("插入行"))->trigger();
    EXPECT_EQ(vouchers->Cells(6, 3).Text(), QStringLiteral("收到货款"));
    EXPECT_EQ(vouchers->Cells(7, 3).Text(), QStringLiteral("支付工资"));
    ASSERT_TRUE(m->undo());
    // a protected sheet refuses with the layer's message and keeps its lines
    vouchers->Protect();
    window->syncFromWorkbook();
    v->selectRow(4);
    answers.clear();
    action(QStringLiteral("插入行"))->trigger();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("受保护"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(vouchers->Cells(5, 3).Text(), QStringLiteral("收到货款"));
}

// Lines inserted or deleted from the menu leave the selection at its address, as in every
// spreadsheet: on the new blank lines after an insertion, so what is typed next goes there,
// and on the lines that moved up after a deletion; far down the sheet too, still in sight.
TEST_F(GridTest, TheSelectionKeepsItsAddressWhenLinesAreInsertedOrDeleted) {
    showWindow();
    SheetView* v = view();
    struct Case {
        const char* select;
        const char* action;
        const char* summary;   // C of the selection's first row afterwards
        int moved;             // where the old first row's line went ("收到货款" of row 5, 0 = gone)
    } const cases[] = {
        {"A5", "插入行", "", 6},
        {"A5:C7", "插入行", "", 8},
        {"A5", "删除行", "支付工资", 0},
        {"A5:C6", "删除行", "购买材料", 0},
        {"A250", "插入行", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.select) + " " + c.action);
        QLineEdit* box = window->nameBox();
        box->setFocus();
        box->setText(QString::fromUtf8(c.select));
        QTest::keyClick(box, Qt::Key_Return);
        const QString address = vouchers->Selection().Address();
        const int row = vouchers->Selection().Row();
        action(QString::fromUtf8(c.action))->trigger();
        window->syncFromWorkbook();
        QApplication::processEvents();
        EXPECT_EQ(vouchers->Selection().Address(), address);
        EXPECT_EQ(box->text(), QStringLiteral("A%1").arg(row));
        EXPECT_EQ(v->currentIndex(), cell(row, 1));
        EXPECT_TRUE(v->viewport()->rect().contains(v->visualRect(cell(row, 1))));
        EXPECT_EQ(vouchers->Cells(row, 3).Text(), QString::fromUtf8(c.summary));
        if (c.moved) {
            EXPECT_EQ(vouchers->Cells(c.moved, 3).Text(), QStringLiteral("收到货款"));
        }
        // what is typed next goes into the selected row
        v->setFocus();
        QTest::keyClick(v, '9');
        typeAndLeave(QStringLiteral("9"), Qt::Key_Return);
        EXPECT_EQ(vouchers->Cells(row, 1).Value2(), CellValue::number(9));
        ASSERT_TRUE(v->sheetModel()->undo());
        ASSERT_TRUE(v->sheetModel()->undo());
        EXPECT_EQ(vouchers->Cells(5, 3).Text(), QStringLiteral("收到货款"));
    }
}

// A summary longer than its cell runs over the empty cells to its right. While it is edited
// the editor covers as much of it as the grid shows, so the text is not drawn twice (in the
// editor and running out from under it), also for a summary copied into the next line and
// while typing lengthens it; a short text keeps an editor of the cell's width.
TEST_F(GridTest, TheEditorCoversTheWholeTextItEdits) {
    showWindow();
    SheetView* v = view();
    const QString summary = QStringLiteral("支付上海华东机电设备有限公司三月份设备维修费及配件款");
    vouchers->Cells(400, 3).setValue(CellValue::text(summary));
    vouchers->Cells(400, 3).Select();
    window->syncFromWorkbook();
    v->setFocus();
    QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(v, Qt::Key_Down);
    QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(vouchers->Cells(401, 3).Text(), summary);
    const int cellWidth = v->columnWidth(2);
    auto editorFor = [&](int row, int col) {
        v->setCurrentIndex(cell(row, col));
        QTest::keyClick(v, Qt::Key_F2);
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    };
    QLineEdit* editor = editorFor(401, 3);
    ASSERT_NE(editor, nullptr);
    const int textWidth = editor->fontMetrics().horizontalAdvance(summary);
    ASSERT_GT(textWidth, cellWidth);
    const QRect shown = v->visualRect(cell(401, 3));
    EXPECT_EQ(editor->x(), shown.x());
    EXPECT_GE(editor->width(), textWidth);
    EXPECT_LE(editor->geometry().right(), v->viewport()->width());
    // typing on lengthens the editor with the text
    const int before = editor->width();
    editor->insert(QStringLiteral("，附发票三张"));
    EXPECT_GT(editor->width(), before);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // a text that fits: the cell's width
    editor = editorFor(5, 3);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->width(), std::max(cellWidth - 1, 80));
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(GridTest, HeaderMenusOfferInsertAndDelete) {
    showWindow();
    SheetView* v = view();
    QStringList seen;
    // the menu is read while it is open, then closed
    auto readMenu = [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) seen << a->text();
            menu->close();
        }
    };
    for (QHeaderView* h : {v->verticalHeader(), v->horizontalHeader()}) {
        QTimer::singleShot(0, readMenu);
        emit h->customContextMenuRequested(QPoint(h->sectionViewportPosition(3) + 2, h->sectionViewportPosition(3) + 2));
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("插入行(&I)"))) << seen.join(',').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("删除行(&D)")));
    EXPECT_TRUE(seen.contains(QStringLiteral("插入列(&I)")));
    EXPECT_TRUE(seen.contains(QStringLiteral("删除列(&D)")));
}

TEST_F(GridTest, ValueTypedBelowATableJoinsItAndGetsItsCalculatedColumns) {
    Worksheet* ws = wb->addSheet(QStringLiteral("表"));
    const QStringList heads = {QStringLiteral("日期"), QStringLiteral("摘要"), QStringLiteral("金额"), QStringLiteral("标识")};
    for (int c = 0; c < heads.size(); ++c) ws->Cells(1, c + 1).setValue(CellValue::text(heads[c]));
    for (int r = 2; r <= 4; ++r) {
        ws->Cells(r, 2).setValue(CellValue::text(QStringLiteral("行%1").arg(r)));
        ws->Cells(r, 3).setValue(double(r * 10));
        ws->Cells(r, 4).setFormula(QStringLiteral("=IF(C%1>20,\"大\",\"小\")").arg(r));
    }
    const int t = ws->addTable(QStringLiteral("凭证"), ws->RangeA1(QStringLiteral("A1:D4")));
    ws->Activate();
    window->syncFromWorkbook(true);
    SheetTableModel* m = view()->sheetModel();
    ASSERT_TRUE(m->typeInto(5, 3, QStringLiteral("5")));
    EXPECT_EQ(ws->ListObjects()[std::size_t(t)].ref.r2, 5);
    EXPECT_EQ(ws->Cells(5, 4).Formula(), QStringLiteral("=IF(C5>20,\"大\",\"小\")"));
    EXPECT_EQ(ws->Cells(5, 4).Text(), QStringLiteral("小"));
    EXPECT_TRUE(ws->Cells(5, 1).Value2().isEmpty());   // no formula above: nothing filled
    // undo takes the value, the formula and the table's growth back
    ASSERT_TRUE(m->undo());
    EXPECT_EQ(ws->ListObjects()[std::size_t(t)].ref.r2, 4);
    EXPECT_FALSE(ws->Cells(5, 4).HasFormula());
    // two rows below, or outside its columns, is no part of the table
    ASSERT_TRUE(m->typeInto(6, 2, QStringLiteral("远")));
    ASSERT_TRUE(m->typeInto(5, 5, QStringLiteral("旁")));
    EXPECT_EQ(ws->ListObjects()[std::size_t(t)].ref.r2, 4);
    EXPECT_FALSE(ws->Cells(6, 4).HasFormula());
    // the grown table is saved and read back so
    ASSERT_TRUE(m->typeInto(5, 2, QStringLiteral("新行")));
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("表.xlsx"));
    wb->SaveAs(path);
    Application other;
    Worksheet* again = other.Open(path)->Sheets(QStringLiteral("表"));
    ASSERT_EQ(again->ListObjects().size(), 1u);
    EXPECT_EQ(again->ListObjects()[0].ref.r2, 5);
    EXPECT_EQ(again->Cells(5, 4).Formula(), QStringLiteral("=IF(C5>20,\"大\",\"小\")"));
}

TEST_F(GridTest, FormulaBarFollowsDeleteAndAnotherSheetOpensAtItsTop) {
    showWindow();
    SheetView* v = view();
    vouchers->Cells(4, 3).Select();
    window->syncFromWorkbook();
    EXPECT_EQ(window->formulaBar()->text(), QStringLiteral("支付办公费"));
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Delete);
    EXPECT_EQ(window->formulaBar()->text(), QString());
    QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->formulaBar()->text(), QStringLiteral("支付办公费"));

    // the grid scrolled far down; a command shows the report sheet with A1 selected
    vouchers->Cells(290, 3).Select();
    window->syncFromWorkbook();
    ASSERT_GT(v->verticalScrollBar()->value(), 0);
    balance->freezePanes(3, 0);
    balance->Activate();
    balance->Cells(1, 1).Select();
    window->syncFromWorkbook();
    QApplication::processEvents();
    EXPECT_EQ(window->shownSheet(), balance);
    EXPECT_EQ(v->verticalScrollBar()->value(), 0);
    EXPECT_EQ(v->rowAt(v->frozenRowsPane()->height()), 3);
}

TEST_F(GridTest, RightAlignedTextRunsIntoTheEmptyCellOnItsLeft) {
    Worksheet* ws = wb->addSheet(QStringLiteral("固定资产表"));
    ws->Cells(2, 11).setValue(CellValue::text(QStringLiteral("折旧计提日期：折旧计提日期：")));
    ws->Cells(2, 11).setHorizontalAlignment(xlHAlignRight);
    ws->Activate();
    window->syncFromWorkbook(true);
    showWindow();
    SheetView* v = view();
    static_cast<QTableView*>(v)->scrollTo(cell(2, 10));
    const QImage shot = v->viewport()->grab().toImage();
    const QRect j2 = v->visualRect(cell(2, 10));
    ASSERT_TRUE(shot.rect().contains(j2));
    int dark = 0;
    for (int x = j2.left(); x < j2.right(); ++x)
        for (int y = j2.top(); y < j2.bottom(); ++y)
            if (qGray(shot.pixel(x, y)) < 128) ++dark;
    EXPECT_GT(dark, 10) << "J2 shows none of K2's text";
    // a cell with a value of its own stops the text
    ws->Cells(2, 10).setValue(CellValue::text(QStringLiteral(" ")));
    window->syncFromWorkbook();
    const QImage after = v->viewport()->grab().toImage();
    int darkAfter = 0;
    for (int x = j2.left(); x < j2.right(); ++x)
        for (int y = j2.top(); y < j2.bottom(); ++y)
            if (qGray(after.pixel(x, y)) < 128) ++darkAfter;
    EXPECT_EQ(darkAfter, 0);
}

// A long text runs over the empty cells to its right in one piece: no gap or shift where a
// cell edge crosses it, and a text ending just inside a third cell still shows its end there.
TEST_F(GridTest, LeftAlignedTextRunsOnWithoutSeams) {
    Worksheet* ws = wb->addSheet(QStringLiteral("溢出"));
    ws->Cells(2, 1).Font().setUnderline(xlUnderlineStyleSingle);   // a continuous line to follow
    ws->Activate();
    window->syncFromWorkbook(true);
    showWindow();
    SheetView* v = view();
    const QRect a2 = v->visualRect(cell(2, 1)), c2 = v->visualRect(cell(2, 3));
    // lengthen the text until it ends a few pixels into C2
    QString text = QStringLiteral("纳税人识别号");
    QImage shot;
    int end = 0;   // rightmost underline pixel
    int underline = 0;
    for (int i = 0; i < 200 && end <= c2.left() + 1; ++i) {
        text += i % 2 ? QStringLiteral("年") : QStringLiteral("1");
        ws->Cells(2, 1).setValue(CellValue::text(text));
        window->syncFromWorkbook();
        shot = v->viewport()->grab().toImage();
        // the underline: the lowest row inside A2 with a long dark run
        underline = 0;
        for (int y = a2.bottom() - 1; y > a2.top() && !underline; --y) {
            int run = 0;
            for (int x = a2.left() + 2; x < a2.left() + 40; ++x) run += qGray(shot.pixel(x, y)) < 160;
            if (run > 30) underline = y;
        }
        ASSERT_GT(underline, 0);
        end = 0;
        for (int x = a2.left(); x < shot.width(); ++x)
            if (qGray(shot.pixel(x, underline)) < 160) end = x;
    }
    ASSERT_GT(end, c2.left()) << "the text reaches C2";
    ASSERT_LT(end, c2.left() + 12);
    // every pixel of the underline from the text's start to its end is drawn
    int firstDark = 0;
    for (int x = a2.left(); x <= end && !firstDark; ++x)
        if (qGray(shot.pixel(x, underline)) < 160) firstDark = x;
    for (int x = firstDark; x <= end; ++x)
        EXPECT_LT(qGray(shot.pixel(x, underline)), 160) << "gap at x " << x << " (B2 " << v->visualRect(cell(2, 2)).left()
                                                        << ", C2 " << c2.left() << ")";
}

TEST(QtTranslations, StandardDialogsSpeakChinese) {
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(dir + QStringLiteral("/qtbase_zh_CN.qm"))) GTEST_SKIP() << "qt6-translations-l10n is not installed";
    ASSERT_TRUE(installQtTranslations(qApp));
    EXPECT_NE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
    EXPECT_NE(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), QStringLiteral("Print Preview"));
}

} // namespace
