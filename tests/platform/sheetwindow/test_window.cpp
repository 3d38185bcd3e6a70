// The sheet window offscreen: the grid model, selection both ways, typed input through the
// editor, save and close prompts, the workbook manager, find, links and PDF printing.

#include "fixtures.h"
#include "platform/sheet/templatefiles.h"
#include "platform/sheetwindow/pagination.h"
#include "platform/sheetwindow/sheetdelegate.h"
#include "platform/sheetwindow/sheetmodel.h"
#include "platform/sheetwindow/sheetprint.h"
#include "platform/sheetwindow/sheetview.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheetwindow/workbookmanager.h"
#include "platform/sys/shell.h"
#include "platform/ui/dialogs.h"
#include "support/test_env.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace sheet;
using namespace sheetwindow;
using namespace sheetwindowtest;

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        wb = app.Add();
        vouchers = addVoucherSheet(wb);
        balance = addBalanceSheet(wb);
        vouchers->Activate();
        wb->setSaved(true);
        manager = std::make_unique<WorkbookManager>(&app);
        manager->showWindows = false;
        window = manager->show(wb);
    }
    QModelIndex cell(int r, int c) { return window->view()->model()->index(r - 1, c - 1); }
    QString shown(int r, int c) { return cell(r, c).data(Qt::DisplayRole).toString(); }

    ui::ScriptedAnswerer answers;
    Application app;
    Workbook* wb = nullptr;
    Worksheet* vouchers = nullptr;
    Worksheet* balance = nullptr;
    std::unique_ptr<WorkbookManager> manager;
    SheetWindow* window = nullptr;
};

TEST_F(WindowTest, ModelShowsFormattedTextsAndFormulas) {
    EXPECT_EQ(shown(1, 1), QStringLiteral("凭证录入表"));
    EXPECT_EQ(shown(2, 3), QStringLiteral("摘 要"));
    EXPECT_EQ(shown(3, 6), QStringLiteral("1,234.50"));
    EXPECT_EQ(cell(3, 6).data(Qt::EditRole).toString(), QStringLiteral("1234.5"));
    vouchers->Cells(3, 8).setFormula(QStringLiteral("=F3*2"));
    window->syncFromWorkbook();
    EXPECT_EQ(cell(3, 8).data(Qt::EditRole).toString(), QStringLiteral("=F3*2"));
    // the grid reaches past the used rows and spans the merged title
    EXPECT_GT(window->view()->model()->rowCount(), 8);
    EXPECT_EQ(window->view()->columnSpan(0, 0), 11);
    EXPECT_EQ(window->view()->columnWidth(2), columnPixels(24));
}

TEST_F(WindowTest, TitleTabsAndHiddenSheets) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("工作簿1 - 电子表格"));
    vouchers->Cells(3, 3).setValue(CellValue::text(QStringLiteral("改")));
    window->syncFromWorkbook();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("工作簿1 * - 电子表格"));

    Worksheet* hidden = wb->addSheet(QStringLiteral("账套基础信息表"));
    hidden->setVisible(xlSheetHidden);
    vouchers->Activate();
    window->syncFromWorkbook();
    ASSERT_EQ(window->tabs()->count(), 2);
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("凭证表"));
    EXPECT_EQ(window->tabs()->tabText(1), QStringLiteral("科目余额表"));

    window->unhideSheet(hidden);
    EXPECT_EQ(window->tabs()->count(), 3);
    EXPECT_EQ(window->shownSheet(), hidden);

    answers.pushInput(QStringLiteral("设置"));
    window->renameSheet(hidden);
    EXPECT_EQ(hidden->Name(), QStringLiteral("设置"));
    EXPECT_EQ(window->tabs()->tabText(2), QStringLiteral("设置"));
    // a bad name is refused with the layer's message
    answers.pushInput(QStringLiteral("a/b"));
    window->renameSheet(hidden);
    EXPECT_EQ(hidden->Name(), QStringLiteral("设置"));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("不允许的字符")));

    answers.pushMessage(ui::vbCancel);
    window->deleteSheet(hidden);
    EXPECT_EQ(wb->SheetCount(), 3);
    answers.pushMessage(ui::vbOK);
    window->deleteSheet(hidden);
    EXPECT_EQ(wb->SheetCount(), 2);
    EXPECT_EQ(window->tabs()->count(), 2);
}

TEST_F(WindowTest, ProgrammaticSelectMovesTheViewAndViewSelectionReachesTheLayer) {
    vouchers->RangeA1(QStringLiteral("B5:D7")).Select();
    window->syncFromWorkbook();
    SheetView* v = window->view();
    EXPECT_EQ(v->currentIndex(), cell(5, 2));
    EXPECT_TRUE(v->selectionModel()->isSelected(cell(7, 4)));
    EXPECT_EQ(window->nameBox()->text(), QStringLiteral("B5"));

    // the user selects rows 4-6 in column A; the layer reads first row, last row, column
    v->selectionModel()->setCurrentIndex(cell(4, 1), QItemSelectionModel::NoUpdate);
    v->selectionModel()->select(QItemSelection(cell(4, 1), cell(6, 1)), QItemSelectionModel::ClearAndSelect);
    Range sel = app.Selection();
    EXPECT_EQ(sel.Row(), 4);
    EXPECT_EQ(sel.Row() + sel.RowsCount() - 1, 6);
    EXPECT_EQ(sel.Column(), 1);
    EXPECT_EQ(app.ActiveSheet()->ActiveCell().Row(), 4);

    // activating another sheet and a cell far down shows that sheet and scrolls there
    vouchers->Cells(5000, 3).Activate();
    window->syncFromWorkbook();
    EXPECT_EQ(v->currentIndex().row(), 4999);
    balance->Activate();
    balance->Cells(6, 2).Select();
    window->syncFromWorkbook();
    EXPECT_EQ(window->shownSheet(), balance);
    EXPECT_EQ(window->tabs()->currentIndex(), 1);
    EXPECT_EQ(window->view()->currentIndex(), cell(6, 2));
}

TEST_F(WindowTest, TypedInputThroughTheEditor) {
    SheetView* v = window->view();
    auto typeAt = [&](int r, int c, const QString& text) {
        v->setCurrentIndex(cell(r, c));
        QTest::keyClick(v, text.at(0).toLatin1() ? text.at(0).toLatin1() : 'x');
        auto* editor = v->findChild<QLineEdit*>();
        if (!editor) return false;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    };
    struct Case { int r, c; const char* typed; const char* shownText; CellValue::Type type; };
    const Case cases[] = {
        {10, 6, "1234.5", "1,234.50", CellValue::Type::Number},
        {10, 1, "2024-3-5", "2024/3/5", CellValue::Type::Number},
        {10, 2, "'001", "001", CellValue::Type::Text},
        {10, 3, "预付房租", "预付房租", CellValue::Type::Text},
        {10, 8, "=F10*2", "", CellValue::Type::Empty},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(typeAt(c.r, c.c, QString::fromUtf8(c.typed))) << c.typed;
        if (c.c != 8) {
            EXPECT_EQ(vouchers->Cells(c.r, c.c).Value2().type(), c.type) << c.typed;
        }
        // the formula's value comes from the layer's recalculation, not from the window
        if (c.c != 8) {
            EXPECT_EQ(shown(c.r, c.c), QString::fromUtf8(c.shownText)) << c.typed;
        }
    }
    EXPECT_EQ(vouchers->Cells(10, 8).Formula(), QStringLiteral("=F10*2"));
    // Enter moved down after the last edit
    EXPECT_EQ(v->currentIndex(), cell(11, 8));
    // typing over a cell starts from an empty editor
    v->setCurrentIndex(cell(10, 3));
    QTest::keyClick(v, 'z');
    auto* editor = v->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("z"));
    QTest::keyClick(editor, Qt::Key_Escape);
}

TEST_F(WindowTest, RecalculatedValuesShowAtOnceAfterAnEditInTheGrid) {
    vouchers->Cells(3, 8).setFormula(QStringLiteral("=F3*2"));
    vouchers->Cells(3, 9).setFormula(QStringLiteral("=H3+F5"));
    balance->Cells(4, 8).setFormula(QStringLiteral("='凭证表'!F3"));
    window->syncFromWorkbook();
    EXPECT_EQ(shown(3, 8), QStringLiteral("2469"));
    SheetView* v = window->view();
    QSignalSpy repaints(v->model(), &QAbstractItemModel::dataChanged);
    v->setCurrentIndex(cell(3, 6));
    QTest::keyClick(v, '5');
    auto* editor = v->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("500"));
    QTest::keyClick(editor, Qt::Key_Return);
    // no sync with the workbook in between: the grid shows the new results right away
    EXPECT_EQ(shown(3, 6), QStringLiteral("500.00"));
    EXPECT_EQ(shown(3, 8), QStringLiteral("1000"));
    EXPECT_EQ(shown(3, 9), QStringLiteral("4703.5"));   // 1000 + F5
    EXPECT_EQ(balance->Cells(4, 8).Text(), QStringLiteral("500.00"));
    // and the views were told to paint the cells holding them
    bool covered = false;
    for (const QList<QVariant>& args : repaints) {
        const QModelIndex tl = args.at(0).toModelIndex(), br = args.at(1).toModelIndex();
        covered = covered || (tl.row() <= 2 && br.row() >= 2 && tl.column() <= 8 && br.column() >= 8);
    }
    EXPECT_TRUE(covered);
}

TEST_F(WindowTest, RowSizesFollowGridEditsAndChangesFromOutside) {
    SheetView* v = window->view();
    const int def = rowPixels(vouchers->StandardHeight());
    EXPECT_EQ(v->rowHeight(4), def);
    // from outside: a height, a hidden row and a large font far below the used rows
    vouchers->Rows(5).setRowHeight(30);
    vouchers->Rows(6).setHidden(true);
    vouchers->Cells(4000, 3).setValue(CellValue::text(QStringLiteral("合计")));
    vouchers->Cells(4000, 3).Font().setSize(20);
    window->syncFromWorkbook();
    EXPECT_EQ(v->rowHeight(4), rowPixels(30));
    EXPECT_TRUE(v->isRowHidden(5));
    EXPECT_EQ(v->rowHeight(3999), rowPixels(rowHeightPoints(vouchers, 4000)));
    EXPECT_GT(v->rowHeight(3999), def);
    // back to the default from outside
    vouchers->Rows(6).setHidden(false);
    vouchers->Cells(4000, 3).Font().setSize(11);
    window->syncFromWorkbook();
    EXPECT_FALSE(v->isRowHidden(5));
    EXPECT_EQ(v->rowHeight(5), def);
    EXPECT_EQ(v->rowHeight(3999), def);
    EXPECT_EQ(v->rowHeight(4), rowPixels(30));

    // the grid's own edits: clearing a large-font cell lets its row shrink at once
    vouchers->Cells(12, 3).setValue(CellValue::text(QStringLiteral("大字")));
    vouchers->Cells(12, 3).Font().setSize(24);
    window->syncFromWorkbook();
    EXPECT_GT(v->rowHeight(11), def);
    SheetTableModel* m = v->sheetModel();
    ASSERT_TRUE(m->clearArea({12, 3, 12, 3}));
    EXPECT_EQ(v->rowHeight(11), def);
    ASSERT_TRUE(m->undo());
    EXPECT_GT(v->rowHeight(11), def);
    // a change from outside made before a grid edit is laid out too
    vouchers->Rows(7).setRowHeight(40);
    ASSERT_TRUE(m->typeInto(9, 3, QStringLiteral("备用金")));
    EXPECT_EQ(v->rowHeight(6), rowPixels(40));
}

TEST_F(WindowTest, LongSheetsReadRowsOutOfSightBetweenEvents) {
    SheetView* v = window->view();
    const int far = SheetView::kSyncRows + SheetView::kSweepSlice + 500;
    vouchers->Cells(far + 10, 1).setValue(1.0);
    window->syncFromWorkbook();
    ASSERT_GT(v->model()->rowCount(), SheetView::kSyncRows);
    while (v->layoutPending()) QCoreApplication::processEvents();

    vouchers->Rows(4).setRowHeight(33);
    vouchers->Rows(far).setRowHeight(40);
    vouchers->Rows(far + 1).setHidden(true);
    window->syncFromWorkbook();
    // the rows on screen at once, the rest after the slices have run
    EXPECT_EQ(v->rowHeight(3), rowPixels(33));
    EXPECT_TRUE(v->layoutPending());
    int rounds = 0;
    while (v->layoutPending() && rounds < 1000) { QCoreApplication::processEvents(); ++rounds; }
    EXPECT_FALSE(v->layoutPending());
    EXPECT_EQ(v->rowHeight(far - 1), rowPixels(40));
    EXPECT_TRUE(v->isRowHidden(far));

    // a grid edit while rows are pending is laid out at once; a new change starts over
    vouchers->Rows(far).setRowHeight(12);
    window->syncFromWorkbook();
    EXPECT_TRUE(v->layoutPending());
    ASSERT_TRUE(v->sheetModel()->typeInto(far, 3, QStringLiteral("尾行")));
    while (v->layoutPending()) QCoreApplication::processEvents();
    EXPECT_EQ(v->rowHeight(far - 1), rowPixels(12));
    EXPECT_EQ(v->rowHeight(3), rowPixels(33));
}

TEST_F(WindowTest, ActiveCellKeepsItsFrameWithoutTheFocus) {
    SheetView* v = window->view();
    window->resize(900, 600);
    vouchers->Cells(4, 3).Select();
    window->syncFromWorkbook();
    window->formulaBar()->setFocus();
    ASSERT_FALSE(v->hasFocus());
    const QImage shot = v->viewport()->grab().toImage();
    const QRect r = v->visualRect(cell(4, 3));
    ASSERT_TRUE(shot.rect().contains(r));
    const QColor frame = shot.pixelColor(r.left() + 1, r.center().y());
    EXPECT_EQ(frame, QColor(33, 115, 70)) << frame.name().toStdString();
    // a cell beside it has no frame
    const QRect n = v->visualRect(cell(6, 3));
    EXPECT_NE(shot.pixelColor(n.left() + 1, n.center().y()), QColor(33, 115, 70));
}

TEST_F(WindowTest, ProtectedSheetRefusesLockedCells) {
    vouchers->Cells(3, 11).setLocked(false);
    vouchers->Protect();
    window->syncFromWorkbook();
    SheetView* v = window->view();
    v->setCurrentIndex(cell(3, 3));
    QTest::keyClick(v, 'a');
    EXPECT_EQ(v->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(answers.lastMessage(), protectedCellMessage());
    EXPECT_EQ(vouchers->Cells(3, 3).Text(), QStringLiteral("提取现金"));
    // Delete is refused the same way; an unlocked cell takes input
    answers.clear();
    v->selectionModel()->select(cell(3, 3), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(v, Qt::Key_Delete);
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(window->view()->sheetModel()->typeInto(3, 11, QStringLiteral("ok")));
    EXPECT_EQ(vouchers->Cells(3, 11).Text(), QStringLiteral("ok"));
}

TEST_F(WindowTest, UndoCopyPasteAndDelete) {
    SheetTableModel* m = window->view()->sheetModel();
    vouchers->Cells(12, 2).setNumberFormat(QStringLiteral("@"));
    vouchers->Cells(12, 2).setValue(QStringLiteral("001"));
    ASSERT_TRUE(m->typeInto(12, 2, QStringLiteral("2024-5-1")));
    ASSERT_TRUE(m->undo());
    EXPECT_EQ(vouchers->Cells(12, 2).Value2(), CellValue::text(QStringLiteral("001")));
    EXPECT_EQ(vouchers->Cells(12, 2).NumberFormat(), QStringLiteral("@"));
    // a date typed into a General cell gets a date format; undo takes both back
    ASSERT_TRUE(m->typeInto(13, 1, QStringLiteral("2024-5-1")));
    EXPECT_TRUE(vouchers->Cells(13, 1).IsDate());
    m->undo();
    EXPECT_TRUE(vouchers->Cells(13, 1).Value2().isEmpty());
    EXPECT_FALSE(vouchers->Cells(13, 1).IsDate());
    EXPECT_FALSE(m->undo() && m->undo() && m->undo());

    EXPECT_EQ(m->copyText({3, 2, 4, 3}), QStringLiteral("记-1\t提取现金\n记-1\t支付办公费\n"));
    ASSERT_TRUE(m->pasteText(20, 2, QStringLiteral("记-9\t付利息\r\n记-9\t100\r\n")));
    EXPECT_EQ(vouchers->Cells(20, 3).Text(), QStringLiteral("付利息"));
    EXPECT_EQ(vouchers->Cells(21, 3).Value2(), CellValue::number(100));
    m->undo();
    EXPECT_TRUE(vouchers->Cells(20, 3).Value2().isEmpty());

    // clipboard round trip through the view
    vouchers->RangeA1(QStringLiteral("C3:D3")).Select();
    window->syncFromWorkbook();
    window->view()->copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("提取现金\t6602\n"));
    vouchers->Cells(30, 3).Select();
    window->syncFromWorkbook();
    window->view()->pasteAtCurrent();
    EXPECT_EQ(vouchers->Cells(30, 4).Text(), QStringLiteral("6602"));

    vouchers->RangeA1(QStringLiteral("C30:D30")).Select();
    window->syncFromWorkbook();
    QTest::keyClick(window->view(), Qt::Key_Delete);
    EXPECT_TRUE(vouchers->Cells(30, 3).Value2().isEmpty());
    EXPECT_TRUE(vouchers->Cells(30, 4).Value2().isEmpty());
}

// What the sheet's change procedure writes beside an edit (a voucher number beside a typed
// date) is taken back by the undo of the edit and done again by its redo, for typed input and
// for a paste; cells the procedure did not touch keep what they hold.
TEST_F(WindowTest, UndoTakesBackWhatTheChangeProcedureWroteWithTheEdit) {
    SheetTableModel* m = window->view()->sheetModel();
    app.onSheetChange = [&](Worksheet& ws, const Area& a) {
        if (a.c1 > 1) return;
        const bool events = app.EnableEvents;
        app.EnableEvents = false;
        for (int r = a.r1; r <= a.r2; ++r)
            if (!ws.Cells(r, 1).Value2().isEmpty() && ws.Cells(r, 2).Value2().isEmpty())
                ws.Cells(r, 2).setValue(CellValue::text(QStringLiteral("记-30")));
        app.EnableEvents = events;
    };
    struct Case {
        const char* name;
        std::function<bool()> edit;
        int row;
    };
    const Case cases[] = {
        {"typed", [&] { return m->typeInto(40, 1, QStringLiteral("2025-3-31")); }, 40},
        {"pasted", [&] { return m->pasteText(41, 1, QStringLiteral("2025-3-31")); }, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vouchers->Cells(c.row, 3).setValue(CellValue::text(QStringLiteral("摘要")));
        ASSERT_TRUE(c.edit());
        ASSERT_EQ(vouchers->Cells(c.row, 2).Text(), QStringLiteral("记-30"));
        ASSERT_TRUE(m->undo());
        EXPECT_TRUE(vouchers->Cells(c.row, 1).Value2().isEmpty());
        EXPECT_TRUE(vouchers->Cells(c.row, 2).Value2().isEmpty()) << vouchers->Cells(c.row, 2).Text().toStdString();
        EXPECT_EQ(vouchers->Cells(c.row, 3).Text(), QStringLiteral("摘要"));
        ASSERT_TRUE(m->redo());
        EXPECT_TRUE(vouchers->Cells(c.row, 1).IsDate());
        EXPECT_EQ(vouchers->Cells(c.row, 2).Text(), QStringLiteral("记-30"));
    }
    app.onSheetChange = nullptr;
}

// F2 and a double click edit the cell's text in place, the cursor after its end: what is typed
// is added to the text, not put in its place.
TEST_F(WindowTest, F2AndDoubleClickEditInPlaceWithTheCursorAtTheEnd) {
    SheetView* v = window->view();
    window->show();   // a double click needs the cell on screen
    QApplication::processEvents();
    for (const bool doubleClick : {false, true}) {
        SCOPED_TRACE(doubleClick ? "double click" : "F2");
        v->setCurrentIndex(cell(3, 3));
        if (doubleClick) {
            const QPoint at = v->visualRect(cell(3, 3)).center();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mousePress(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        } else {
            QTest::keyClick(v, Qt::Key_F2);
        }
        auto* editor = v->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), vouchers->Cells(3, 3).Text());
        EXPECT_FALSE(editor->hasSelectedText());
        EXPECT_EQ(editor->cursorPosition(), editor->text().size());
        QTest::keyClicks(editor, QStringLiteral("1"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(vouchers->Cells(3, 3).Value2(), CellValue::text(QStringLiteral("提取现金11")));
    window->hide();
}

// 剪切 (Ctrl+X) then a paste moves the block: the text lands and the cut cells are cleared, one
// step for Ctrl+Z; 重做 (Ctrl+Y) does again what Ctrl+Z took back, and a new edit ends it.
TEST_F(WindowTest, CutMovesTheBlockAndRedoDoesAgainWhatUndoTookBack) {
    SheetView* v = window->view();
    SheetTableModel* m = v->sheetModel();
    v->setFocus();
    vouchers->RangeA1(QStringLiteral("C3:D3")).Select();
    window->syncFromWorkbook();
    QTest::keyClick(v, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("提取现金\t6602\n"));
    EXPECT_EQ(vouchers->Cells(3, 3).Text(), QStringLiteral("提取现金")) << "cut cells stay until the paste";
    vouchers->Cells(30, 3).Select();
    window->syncFromWorkbook();
    QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(vouchers->Cells(30, 3).Text(), QStringLiteral("提取现金"));
    EXPECT_EQ(vouchers->Cells(30, 4).Text(), QStringLiteral("6602"));
    EXPECT_TRUE(vouchers->Cells(3, 3).Value2().isEmpty());
    EXPECT_TRUE(vouchers->Cells(3, 4).Value2().isEmpty());
    // a second paste is a copy: the cut is used up
    vouchers->Cells(40, 3).Select();
    window->syncFromWorkbook();
    QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(vouchers->Cells(40, 3).Text(), QStringLiteral("提取现金"));
    EXPECT_EQ(vouchers->Cells(30, 3).Text(), QStringLiteral("提取现金"));

    QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);   // the copy
    EXPECT_TRUE(vouchers->Cells(40, 3).Value2().isEmpty());
    QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);   // the move, both halves at once
    EXPECT_EQ(vouchers->Cells(3, 3).Text(), QStringLiteral("提取现金"));
    EXPECT_EQ(vouchers->Cells(3, 4).Text(), QStringLiteral("6602"));
    EXPECT_TRUE(vouchers->Cells(30, 3).Value2().isEmpty());
    QTest::keyClick(v, Qt::Key_Y, Qt::ControlModifier);   // the move again
    EXPECT_TRUE(vouchers->Cells(3, 3).Value2().isEmpty());
    EXPECT_EQ(vouchers->Cells(30, 4).Text(), QStringLiteral("6602"));
    EXPECT_TRUE(m->canRedo());
    QTest::keyClick(v, Qt::Key_Y, Qt::ControlModifier);   // the copy again
    EXPECT_EQ(vouchers->Cells(40, 3).Text(), QStringLiteral("提取现金"));
    EXPECT_FALSE(m->canRedo());

    // typed input, inserted rows: undone and redone; a new edit forgets what could be redone
    ASSERT_TRUE(m->typeInto(50, 2, QStringLiteral("记-7")));
    ASSERT_TRUE(m->insertLines(true, 45, 46));
    EXPECT_EQ(vouchers->Cells(52, 2).Text(), QStringLiteral("记-7"));
    ASSERT_TRUE(m->undo());
    ASSERT_TRUE(m->undo());
    EXPECT_TRUE(vouchers->Cells(50, 2).Value2().isEmpty());
    ASSERT_TRUE(m->redo());
    EXPECT_EQ(vouchers->Cells(50, 2).Text(), QStringLiteral("记-7"));
    ASSERT_TRUE(m->redo());
    EXPECT_EQ(vouchers->Cells(52, 2).Text(), QStringLiteral("记-7"));
    ASSERT_TRUE(m->undo());
    ASSERT_TRUE(m->typeInto(60, 2, QStringLiteral("x")));
    EXPECT_FALSE(m->canRedo());
    // the menu has both, with their keys
    QStringList items;
    for (QAction* a : window->findChildren<QAction*>()) items << a->text() + QLatin1Char(' ') + a->shortcut().toString();
    EXPECT_TRUE(items.contains(QStringLiteral("剪切(&T) Ctrl+X")));
    EXPECT_TRUE(items.contains(QStringLiteral("重做(&R) Ctrl+Y")));
}

// Input a picker chose goes in as typed in the window: Ctrl+Z takes it back like typed input.
TEST_F(WindowTest, APickersInputIsUndoneLikeTypedInput) {
    ASSERT_TRUE(app.userInputProvider);
    EXPECT_TRUE(sheet::enterAsUser(*vouchers, 12, 4, QStringLiteral("1001")));
    EXPECT_EQ(vouchers->Cells(12, 4).Text(), QStringLiteral("1001"));
    window->view()->setFocus();
    QTest::keyClick(window->view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(vouchers->Cells(12, 4).Value2().isEmpty());
    QTest::keyClick(window->view(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(vouchers->Cells(12, 4).Text(), QStringLiteral("1001"));
    // a locked cell refuses it, with the window's message, and nothing is written
    vouchers->Protect(QString());
    answers.clear();
    EXPECT_FALSE(sheet::enterAsUser(*vouchers, 13, 4, QStringLiteral("1002")));
    EXPECT_TRUE(vouchers->Cells(13, 4).Value2().isEmpty());
    EXPECT_EQ(answers.lastMessage(), protectedCellMessage());
}

TEST_F(WindowTest, CloseAsksToSaveAndSaveAsWritesTheFile) {
    zt::test::ScratchDir dir;
    vouchers->Cells(9, 3).setValue(CellValue::text(QStringLiteral("新凭证")));
    window->syncFromWorkbook();

    answers.pushMessage(ui::vbCancel);
    EXPECT_FALSE(window->queryClose());
    ASSERT_FALSE(answers.shown().empty());
    EXPECT_EQ(answers.shown().back().flags & 7, int(ui::vbYesNoCancel));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("工作簿1")));

    // 保存 on a workbook without a file asks where; an empty answer keeps the window open
    answers.pushMessage(ui::vbYes);
    answers.pushFile(QString());
    EXPECT_FALSE(window->queryClose());

    const QString path = dir.file(QStringLiteral("账套.xlsx"));
    answers.pushMessage(ui::vbYes);
    answers.pushFile(path);
    EXPECT_TRUE(window->queryClose());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(wb->Saved());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("账套.xlsx - 电子表格"));

    Application other;
    Workbook* again = other.Open(path);
    EXPECT_EQ(again->Sheets(QStringLiteral("凭证表"))->Cells(9, 3).Text(), QStringLiteral("新凭证"));

    // 不保存 closes without writing; closing the window takes the workbook out of the application
    vouchers->Cells(9, 3).setValue(CellValue::text(QStringLiteral("不要")));
    answers.pushMessage(ui::vbNo);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(app.WorkbooksCount(), 0);
    EXPECT_EQ(manager->windowFor(wb), nullptr);
    Application third;
    EXPECT_EQ(third.Open(path)->Sheets(QStringLiteral("凭证表"))->Cells(9, 3).Text(), QStringLiteral("新凭证"));
}

// A book opened from a file the program keeps as a template is a new book: 保存 (Ctrl+S) asks
// for a place and never writes the template, nor does 另存为 onto it; saved elsewhere it is an
// ordinary book of that file.
TEST_F(WindowTest, ABookFromAProgramTemplateIsSavedElsewhere) {
    zt::test::ScratchDir dir;
    const QString templ = dir.file(QStringLiteral("pingzhengdayin.xlsm"));
    {
        Application maker;
        Workbook* t = maker.Add();
        t->Sheets(1)->Cells(1, 1).setValue(CellValue::text(QStringLiteral("模板")));
        t->SaveAs(templ);
    }
    const QDateTime written = QFileInfo(templ).lastModified();
    sheet::markTemplateFile(templ);
    Workbook* print = app.Open(templ);
    SheetWindow* w = manager->show(print);
    print->Sheets(1)->Cells(1, 1).setValue(CellValue::text(QStringLiteral("打印的凭证")));
    w->syncFromWorkbook();

    // Ctrl+S asks for a place, offered in a folder that exists (a home without Documents)
    // and not the template's; no answer writes nothing
    const auto placeAskedFor = [&]() -> std::optional<QString> {
        for (const ui::ShownDialog& d : answers.shown())
            if (d.kind == ui::ShownDialog::SaveFile) return d.text;
        return std::nullopt;
    };
    const auto askedForAPlace = [&] { return placeAskedFor().has_value(); };
    zt::test::ScratchDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    answers.pushFile(QString());
    w->activateWindow();
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    if (!askedForAPlace()) {
        EXPECT_FALSE(w->save());   // offscreen, the shortcut may not reach the menu
    }
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig);
    ASSERT_TRUE(askedForAPlace());
    const QFileInfo offered(*placeAskedFor());
    EXPECT_TRUE(offered.absoluteDir().exists()) << offered.absoluteFilePath().toStdString();
    EXPECT_NE(offered.absolutePath(), QFileInfo(templ).absolutePath());
    EXPECT_EQ(QFileInfo(templ).lastModified(), written);
    // the template itself chosen: refused with a message naming it
    answers.clear();
    answers.pushFile(templ);
    EXPECT_FALSE(w->save());
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("模板"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(QFileInfo(templ).lastModified(), written);
    EXPECT_THROW(print->Save(), SheetError);
    EXPECT_EQ(QFileInfo(templ).lastModified(), written);

    const QString mine = dir.file(QStringLiteral("凭证打印.xlsm"));
    answers.pushFile(mine);
    EXPECT_TRUE(w->save());
    EXPECT_EQ(QFileInfo(print->FullName()).fileName(), QStringLiteral("凭证打印.xlsm"));
    print->Sheets(1)->Cells(2, 1).setValue(1.0);
    answers.clear();
    EXPECT_TRUE(w->save());
    EXPECT_FALSE(askedForAPlace());
    Application other;
    EXPECT_EQ(other.Open(templ)->Sheets(1)->Cells(1, 1).Text(), QStringLiteral("模板"));
    EXPECT_EQ(other.Open(mine)->Sheets(1)->Cells(1, 1).Text(), QStringLiteral("打印的凭证"));
}

TEST_F(WindowTest, ManagerFollowsWorkbooksThatCommandsCreateAndClose) {
    Workbook* created = app.Add();
    created->Sheets(1)->Cells(1, 1).setValue(1.0);
    manager->sync();
    SheetWindow* w = manager->windowFor(created);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("*")));
    EXPECT_TRUE(manager->bringToFront(created));
    wb->Activate();
    EXPECT_TRUE(manager->bringToFront());

    // closeAll asks for the unsaved one; cancel keeps everything open
    answers.pushMessage(ui::vbCancel);
    EXPECT_FALSE(manager->closeAll());
    EXPECT_EQ(app.WorkbooksCount(), 2);

    created->Close(false);
    manager->sync();
    QApplication::processEvents();
    EXPECT_EQ(manager->windowFor(created), nullptr);
    EXPECT_NE(manager->windowFor(wb), nullptr);
}

// A workbook a command closes takes its window with it at once: a window left shown until the
// manager's next pass would paint the freed workbook whenever events ran meanwhile.
TEST_F(WindowTest, AWorkbookClosedByACommandTakesItsWindowAtOnce) {
    manager->showWindows = true;
    Workbook* created = app.Add();
    created->Sheets(1)->Cells(1, 1).setValue(1.0);
    manager->sync();
    QPointer<SheetWindow> w = manager->windowFor(created);
    ASSERT_TRUE(w);
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    created->Close(false);
    EXPECT_EQ(manager->windowFor(created), nullptr);
    EXPECT_TRUE(!w || !w->isVisible());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_NE(manager->windowFor(wb), nullptr);
}

// A workbook a command makes (an export, the indicator table) opens its window inside the
// screen's available area, its status bar in view, and in front of the account set's window;
// hidden and shown again (the ledger export hides the windows while it works) a window keeps
// its place.
TEST_F(WindowTest, NewWindowsOpenOnTheScreenAndInFront) {
    manager->showWindows = true;
    SheetWindow* first = manager->show(wb);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    Workbook* made = app.Add();
    made->Sheets(1)->Cells(1, 1).setValue(1.0);
    manager->sync();
    SheetWindow* second = manager->windowFor(made);
    ASSERT_NE(second, nullptr);
    QApplication::processEvents();
    for (SheetWindow* w : {first, second}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << w->x() << "," << w->y() << " " << w->width() << "x" << w->height() << " in " << area.width() << "x" << area.height();
    }
    EXPECT_NE(second->pos(), first->pos()) << "a step away from the window it opens over";
    EXPECT_EQ(QApplication::activeWindow(), second);
    const QPoint at = first->pos();
    first->hide();
    first->show();
    EXPECT_EQ(first->pos(), at);
    manager->showWindows = false;
}

// The window the user clicks to the front makes its workbook the active one: the next
// command must work on the book in front, not on the one used last.
TEST_F(WindowTest, ABookBroughtToTheFrontBecomesTheActiveWorkbook) {
    manager->showWindows = true;
    SheetWindow* first = manager->show(wb);
    Workbook* other = app.Add();
    other->Sheets(1)->Cells(1, 1).setValue(1.0);
    manager->sync();
    SheetWindow* second = manager->windowFor(other);
    ASSERT_NE(second, nullptr);
    QSignalSpy activated(manager.get(), &WorkbookManager::workbookActivated);
    for (auto [w, book] : {std::pair{first, wb}, std::pair{second, other}, std::pair{first, wb}}) {
        activated.clear();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QApplication::processEvents();
        EXPECT_EQ(app.ActiveWorkbook(), book) << w->windowTitle().toStdString();
        ASSERT_FALSE(activated.isEmpty());
        EXPECT_EQ(activated.last().at(0).value<Workbook*>(), book);
    }
    manager->showWindows = false;
}

TEST_F(WindowTest, ScreenUpdatingOffDefersRepainting) {
    SheetTableModel* m = window->view()->sheetModel();
    app.ScreenUpdating = false;
    vouchers->Cells(3, 3).setValue(CellValue::text(QStringLiteral("批量")));
    vouchers->RangeA1(QStringLiteral("A6")).Select();
    manager->sync();
    EXPECT_NE(m->seenChangeCount(), vouchers->changeCount);
    EXPECT_NE(window->view()->currentIndex(), cell(6, 1));
    // a workbook a command opens meanwhile gets its window only when the screen updates again
    Workbook* opened = app.Add();
    manager->sync();
    EXPECT_EQ(manager->windowFor(opened), nullptr);
    app.ScreenUpdating = true;
    manager->sync();
    EXPECT_EQ(m->seenChangeCount(), vouchers->changeCount);
    EXPECT_EQ(window->view()->currentIndex(), cell(6, 1));
    EXPECT_EQ(shown(3, 3), QStringLiteral("批量"));
    EXPECT_NE(manager->windowFor(opened), nullptr);
}

TEST_F(WindowTest, FindMovesToTheNextMatchAndSaysWhenThereIsNone) {
    vouchers->Cells(1, 1).Select();
    window->find(QStringLiteral("支付"));
    EXPECT_EQ(vouchers->ActiveCell().Address(), QStringLiteral("$C$4"));
    window->find(QStringLiteral("支付"));
    EXPECT_EQ(vouchers->ActiveCell().Address(), QStringLiteral("$C$6"));
    window->find(QStringLiteral("支付"));
    EXPECT_EQ(vouchers->ActiveCell().Address(), QStringLiteral("$C$4"));
    EXPECT_EQ(window->view()->currentIndex(), cell(4, 3));
    // values, not formulas: a displayed amount is found by its text
    window->find(QStringLiteral("2,469"));
    EXPECT_EQ(vouchers->ActiveCell().Address(), QStringLiteral("$G$4"));
    window->find(QStringLiteral("没有这个"));
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("找不到正在搜索的数据。"));
    EXPECT_EQ(vouchers->ActiveCell().Address(), QStringLiteral("$G$4"));
}

TEST_F(WindowTest, LinksFollowInsideAndOutside) {
    vouchers->addHyperlink(vouchers->Cells(3, 11), QString(), QStringLiteral("'科目余额表'!B6"), QStringLiteral("余额"));
    vouchers->addHyperlink(vouchers->Cells(4, 11), QStringLiteral("https://example.com/help"), QString(), QStringLiteral("帮助"));
    vouchers->AddComment(5, 11, QStringLiteral("请核对"), QStringLiteral("会计"));
    window->syncFromWorkbook();
    EXPECT_TRUE(cell(5, 11).data(Qt::ToolTipRole).toString().contains(QStringLiteral("请核对")));
    EXPECT_TRUE(cell(4, 11).data(Qt::ToolTipRole).toString().contains(QStringLiteral("example.com")));

    window->view()->followLinkAt(3, 11);
    EXPECT_EQ(wb->ActiveSheet(), balance);
    EXPECT_EQ(balance->ActiveCell().Address(), QStringLiteral("$B$6"));
    EXPECT_EQ(window->shownSheet(), balance);

    QString opened;
    sys::setShellRecorder(&opened);
    vouchers->Activate();
    window->syncFromWorkbook();
    window->view()->followLinkAt(4, 11);
    sys::setShellRecorder(nullptr);
    EXPECT_EQ(opened, QStringLiteral("https://example.com/help"));
}

// A click follows a link only on the link's text, or anywhere in its cell with Ctrl; a web
// address opens at once, another target once the user agrees, a program never. A workbook
// with one link over the whole sheet to a program (every plain click used to hand it to the
// desktop) opens nothing.
TEST_F(WindowTest, LinksFollowOnTheirTextOrWithCtrlAndNeverRunAProgram) {
    zt::test::ScratchDir dir;
    const QString program = dir.file(QStringLiteral("说明.txt"));   // a program under a harmless name
    const QString invoice = dir.file(QStringLiteral("发票.pdf"));
    for (const auto& [path, bytes] : {std::pair{program, QByteArray("\x7f" "ELF\x02\x01\x01")}, std::pair{invoice, QByteArray("%PDF-1.4\n")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString web = QStringLiteral("https://example.com/help");
    const QString file = QUrl::fromLocalFile(invoice).toString();
    vouchers->addHyperlink(vouchers->Cells(4, 3), web, QString(), QStringLiteral("帮助"));
    vouchers->addHyperlink(vouchers->Cells(5, 3), file, QString(), QStringLiteral("发票"));
    window->resize(1200, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->syncFromWorkbook();
    SheetView* v = window->view();
    auto* model = qobject_cast<SheetTableModel*>(v->model());
    ASSERT_NE(model, nullptr);
    QString opened;
    sys::setShellRecorder(&opened);
    auto click = [&](int r, int c, bool onText, Qt::KeyboardModifiers mods = {}) {
        opened.clear();
        answers.clear();
        const QRect box = v->visualRect(cell(r, c));
        const QRect text = cellTextRect(box, vouchers, *model->looks(), r, c, v->viewport());
        const QPoint at = onText ? text.center() : QPoint(box.right() - 4, box.center().y());
        EXPECT_EQ(text.contains(at), onText) << r << "," << c;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, at);
    };

    click(4, 3, false);
    EXPECT_TRUE(opened.isEmpty());   // beside the text: the cell is only selected
    EXPECT_EQ(v->currentIndex(), cell(4, 3));
    click(4, 3, true);
    EXPECT_EQ(opened, web);
    EXPECT_TRUE(answers.messages().isEmpty());
    click(4, 3, false, Qt::ControlModifier);
    EXPECT_EQ(opened, web);

    answers.pushMessage(ui::vbNo);
    click(5, 3, true);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(invoice)) << answers.lastMessage().toStdString();   // named by its path
    answers.pushMessage(ui::vbYes);
    click(5, 3, true);
    EXPECT_EQ(opened, file);

    vouchers->deleteHyperlinks();
    vouchers->addHyperlink(vouchers->RangeA1(QStringLiteral("A1:XFD1048576")), QUrl::fromLocalFile(program).toString(), QString(),
                           QString());
    window->syncFromWorkbook();
    click(20, 5, false);                            // an empty cell
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(answers.messages().isEmpty());
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        click(6, 3, true, mods);                     // text, or Ctrl: refused, never run
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("不会打开"))) << answers.lastMessage().toStdString();
    }
    EXPECT_FALSE(sys::openInDefaultProgram(program));
    EXPECT_TRUE(opened.isEmpty());
    sys::setShellRecorder(nullptr);
}

TEST_F(WindowTest, CodeSelectionsScrollInTurnAsTheSpreadsheetDoes) {
    // a finding is brought into view by selecting row + 50, row - 15, then the row: the row
    // ends about fifteen rows below the top, not at the bottom edge
    window->resize(900, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    SheetView* v = window->view();
    vouchers->Cells(1, 1).Select();
    window->syncFromWorkbook();
    const int r = 400;
    vouchers->Cells(r + 50, 3).Select();
    vouchers->Cells(r - 15, 3).Select();
    vouchers->Cells(r, 3).Select();
    window->syncFromWorkbook();
    EXPECT_EQ(v->currentIndex(), cell(r, 3));
    EXPECT_EQ(v->rowAt(0) + 1, r - 15);
    // a single jump still only brings the cell into view
    vouchers->Cells(2000, 3).Select();
    window->syncFromWorkbook();
    EXPECT_TRUE(v->viewport()->rect().contains(v->visualRect(cell(2000, 3))));
    window->hide();
}

// A sheet a command shows starts at its first column and its title even when the command
// leaves the active cell far to the right (a statement's J3, a new 凭证表's W1); one whose
// active cell lies far down (a finding) still comes in at that row.
TEST_F(WindowTest, ASheetACommandShowsStartsAtItsFirstColumnAndTitle) {
    window->resize(900, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    SheetView* v = window->view();
    Worksheet* statement = wb->addSheet(QStringLiteral("资产负债表"), nullptr, vouchers);
    for (int c = 1; c <= 8; ++c) statement->Columns(c).setColumnWidth(c == 1 || c == 5 ? 36 : 16);
    statement->Cells(1, 1).setValue(QStringLiteral("资 产 负 债 表"));
    for (const auto& [row, col] : {std::pair{3, 10}, std::pair{1, 23}, std::pair{300, 10}}) {
        SCOPED_TRACE(row * 100 + col);
        vouchers->Activate();
        window->syncFromWorkbook();
        statement->Activate();
        statement->Cells(row, col).Select();
        window->syncFromWorkbook();
        QApplication::processEvents();
        EXPECT_EQ(v->sheet(), statement);
        EXPECT_EQ(v->currentIndex(), v->model()->index(row - 1, col - 1));
        EXPECT_EQ(v->horizontalScrollBar()->value(), 0) << "column A in view";
        if (row < 20) {
            EXPECT_EQ(v->rowAt(0), 0) << "the title in view";
        } else {
            EXPECT_TRUE(v->viewport()->rect().contains(v->visualRect(v->model()->index(row - 1, 0))));
        }
    }
    window->hide();
}

TEST_F(WindowTest, FrozenPanesKeepTheirRowsInView) {
    SheetView* v = window->view();
    v->setFrozen(2, 0);
    EXPECT_EQ(v->frozen().rows, 2);
    vouchers->Cells(3000, 1).Select();
    window->syncFromWorkbook();
    // the active cell is below the frozen rows, not hidden under them
    const QRect r = v->visualRect(cell(3000, 1));
    EXPECT_GE(r.top(), v->rowHeight(0) + v->rowHeight(1));
    v->setFrozen(0, 0);
    EXPECT_EQ(v->frozen().rows, 0);
}

TEST_F(WindowTest, PanesFrozenFromTheViewMenuAreSavedAndCommandsFreezeTheView) {
    auto menuAction = [&](const QString& text) {
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == text) return a;
        return static_cast<QAction*>(nullptr);
    };
    SheetView* v = window->view();
    QAction* firstRow = menuAction(QStringLiteral("冻结首行"));
    QAction* atCell = menuAction(QStringLiteral("冻结窗格（活动单元格的上方和左侧）"));
    QAction* off = menuAction(QStringLiteral("取消冻结窗格"));
    ASSERT_TRUE(firstRow && atCell && off);

    firstRow->trigger();
    EXPECT_EQ(vouchers->frozenRows(), 1);
    EXPECT_EQ(v->frozen().rows, 1);
    vouchers->Cells(3, 2).Select();
    window->syncFromWorkbook();
    atCell->trigger();
    EXPECT_EQ(vouchers->frozenRows(), 2);
    EXPECT_EQ(vouchers->frozenColumns(), 1);
    EXPECT_FALSE(wb->Saved());

    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("冻结.xlsx"));
    wb->SaveAs(path);
    {
        Application other;
        Workbook* again = other.Open(path);
        Worksheet* ws = again->Sheets(QStringLiteral("凭证表"));
        EXPECT_EQ(ws->frozenRows(), 2);
        EXPECT_EQ(ws->frozenColumns(), 1);
        // a window opened on the file shows them
        WorkbookManager m2(&other);
        m2.showWindows = false;
        ws->Activate();
        EXPECT_EQ(m2.show(again)->view()->frozen().rows, 2);
        EXPECT_EQ(m2.show(again)->view()->frozen().cols, 1);
    }

    // a command freezing or unfreezing the sheet is followed by the view
    balance->freezePanes(3, 0);
    balance->Activate();
    window->syncFromWorkbook();
    EXPECT_EQ(v->frozen().rows, 3);
    balance->unfreezePanes();
    window->syncFromWorkbook();
    EXPECT_EQ(v->frozen().rows, 0);
    vouchers->Activate();
    window->syncFromWorkbook();
    off->trigger();
    EXPECT_EQ(vouchers->frozenRows(), 0);
    EXPECT_EQ(v->frozen().cols, 0);
}

TEST_F(WindowTest, SheetsReportTheirAutomaticPageBreaks) {
    // the manager installed the provider: the layer's HPageBreaks has the printed breaks
    Worksheet* ws = wb->addSheet(QStringLiteral("明细账"));
    for (int r = 1; r <= 300; ++r) ws->Cells(r, 1).setValue(double(r));
    ws->PageSetup().addHPageBreak(20);
    const std::vector<int> breaks = ws->PageSetup().HPageBreaks();
    EXPECT_EQ(breaks, horizontalPageBreaks(ws));
    ASSERT_GE(breaks.size(), 3u);
    EXPECT_EQ(breaks.front(), 20);
    // taller rows: more pages, read again on each call
    ws->RowsRange(1, 300).setRowHeight(30);
    EXPECT_GT(ws->PageSetup().HPageBreaks().size(), breaks.size());
    // a sheet that fits one page has only its manual breaks
    Worksheet* small = wb->addSheet(QStringLiteral("小表"));
    small->Cells(5, 1).setValue(1.0);
    EXPECT_TRUE(small->PageSetup().HPageBreaks().empty());
}

bool havePdfToText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(zt::test::kProcessWaitMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A text running over empty neighbours is drawn once on paper: the PDF holds it once, as
// the spreadsheet prints it (on screen each cell draws its own part). A filled neighbour on
// the right draws its part itself, so its fill cannot cover the text.
TEST(SheetPrint, OverflowingTextIsPrintedOnce) {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    ws->ColumnsRange(1, 6).setColumnWidth(8);
    const QString right = QStringLiteral("凭证号： 记-1 - 1/1");
    const QString left = QStringLiteral("核算单位：江城示例商贸有限公司");
    const QString filled = QStringLiteral("填色之上的长文字说明");
    ws->Cells(2, 6).setValue(CellValue::text(right));
    ws->Cells(2, 6).setHorizontalAlignment(xlHAlignRight);
    ws->Cells(4, 1).setValue(CellValue::text(left));
    ws->Cells(6, 1).setValue(CellValue::text(filled));
    ws->Cells(6, 2).Interior().setColor(0xCCFFFF);
    zt::test::ScratchDir dir;
    const QString pdf = dir.file(QStringLiteral("overflow.pdf"));
    auto rawText = [&pdf] {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        p.waitForFinished(zt::test::kProcessWaitMs);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    ASSERT_EQ(printSheetToPdf(ws, pdf), 1);
    const QString text = rawText();
    EXPECT_EQ(text.count(right), 1) << text.toStdString();
    EXPECT_EQ(text.count(left), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(filled)) << text.toStdString();
    // across two pages (the columns too wide for one): each page draws what falls on it
    ws->Columns(5).setColumnWidth(80);
    ASSERT_EQ(printSheetToPdf(ws, pdf), 2);
    EXPECT_EQ(rawText().count(right), 1);
}

// Shrink to fit on paper, as spreadsheets print it: a number or a text too wide for its cell
// (or merged cells) is drawn whole in a smaller font, not as #### or cut at the edge; without
// shrink a number too wide still prints ####.
TEST(SheetPrint, ShrinkToFitPrintsTheWholeText) {
    const QString signature = QStringLiteral("  财务主管：司马相如     记账：欧阳明月     复核：诸葛孔明     出纳：东方不败     制单：上官婉儿");
    const struct { const char* what; double number; QString text; bool merged, shrink; QString printed; } cases[] = {
        {"a million", 1000000.01, QString(), false, true, QStringLiteral("1,000,000.01")},
        {"ten thousand million", 9999999999.99, QString(), false, true, QStringLiteral("9,999,999,999.99")},
        {"a number in merged cells", 9999999999.99, QString(), true, true, QStringLiteral("9,999,999,999.99")},
        {"a text in merged cells", 0, signature, true, true, QStringLiteral("制单：上官婉儿")},
        {"no shrink", 1000000.01, QString(), false, false, QStringLiteral("#")},
    };
    zt::test::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Application app;
        Workbook* wb = app.Add();
        Worksheet* ws = wb->Sheets(1);
        ws->ColumnsRange(1, 3).setColumnWidth(8);
        const Range cell = ws->Cells(2, 1);
        if (c.text.isEmpty()) {
            cell.setValue(c.number);
            cell.setNumberFormat(QStringLiteral("#,##0.00"));
        } else {
            cell.setValue(CellValue::text(c.text));
        }
        if (c.merged) ws->RangeA1(c.text.isEmpty() ? QStringLiteral("A2:B2") : QStringLiteral("A2:C2")).Merge();
        cell.setShrinkToFit(c.shrink);
        ws->Cells(2, 4).setValue(CellValue::text(QStringLiteral("右邻")));
        const QString pdf = dir.file(QStringLiteral("shrink.pdf"));
        ASSERT_EQ(printSheetToPdf(ws, pdf), 1);
        const std::optional<QString> text = zt::test::pdfText(pdf, false);
        if (!text) GTEST_SKIP() << "pdftotext is not installed";
        EXPECT_TRUE(text->contains(c.printed)) << text->toStdString();
        if (c.shrink) {
            EXPECT_FALSE(text->contains(QLatin1Char('#'))) << text->toStdString();
            // and it ends before the neighbour starts: not drawn past the cell and clipped
            const std::vector<zt::test::PdfWord> words = *zt::test::pdfWords(pdf);
            double end = -1, neighbour = -1;
            for (const zt::test::PdfWord& w : words) {
                if (w.text.contains(c.printed)) end = w.xMax;
                if (w.text == QStringLiteral("右邻")) neighbour = w.xMin;
            }
            EXPECT_GT(end, 0);
            EXPECT_LT(end, neighbour);
        }
    }
}

// Wrapping and shrink to fit together on paper: a text whose wrapped lines are more than the
// row holds is drawn smaller, every line inside its cell (a clipped line keeps its words in the
// PDF, outside the cell); a text that fits keeps its size; wrapping alone keeps what the row
// holds, as spreadsheets print it. The cell's place on paper is printedCell's.
TEST(SheetPrint, WrappedTextsShrinkToFitTheirCells) {
    const QString summary = QStringLiteral("计提本月职工薪酬并结转至管理费用、销售费用及制造费用科目，附工资分配表与社保公积金计算明细共三页经财务主管审核签字后入账");
    const QString account = QStringLiteral("营业外支出-自然灾害及不可抗力因素造成的财产损失-北京市朝阳区第三仓库洪水损毁存货专项核算");
    const QString word = QStringLiteral("INV2025070012345678901234567890ABCDEFGHIJ");
    const struct { const char* what; QString text; bool merged, shrink; int row; bool whole; } cases[] = {
        {"a long summary", summary, false, true, 3, true},
        {"a long name in merged cells", account, true, true, 3, true},
        {"one word longer than the column", word, false, true, 3, true},
        {"a long summary on the second page", summary, false, true, 60, true},
        {"wrapping alone", summary, false, false, 3, false},
    };
    zt::test::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Application app;
        Worksheet* ws = app.Add()->Sheets(1);
        ws->Columns(1).setColumnWidth(24);
        ws->ColumnsRange(2, 4).setColumnWidth(8);
        ws->Rows(c.row).setRowHeight(33);
        const Range cell = ws->Cells(c.row, c.merged ? 2 : 1);
        cell.setValue(CellValue::text(c.text));
        if (c.merged) ws->RangeOf(cell, ws->Cells(c.row, 4)).Merge();
        cell.setWrapText(true);
        cell.setShrinkToFit(c.shrink);
        cell.setVerticalAlignment(xlVAlignCenter);
        // beside it a short text in the same font, wrapped and shrinking too: it keeps its size
        ws->Cells(c.row, 5).setValue(CellValue::text(QStringLiteral("摘要")));
        ws->Cells(c.row, 5).setWrapText(true);
        ws->Cells(c.row, 5).setShrinkToFit(true);
        ws->Cells(c.row, 6).setValue(CellValue::text(QStringLiteral("摘要")));
        if (c.row > 40) ws->PageSetup().addHPageBreak(40);
        const QString pdf = dir.file(QStringLiteral("wrapped.pdf"));
        ASSERT_GE(printSheetToPdf(ws, pdf), c.row > 40 ? 2 : 1);
        const std::optional<std::vector<zt::test::PdfWord>> words = zt::test::pdfWords(pdf);
        if (!words) GTEST_SKIP() << "pdftotext is not installed";
        const PrintedCell at = printedCell(ws, c.row, cell.Column());
        EXPECT_EQ(at.page, c.row > 40 ? 2 : 1);
        const QRectF& b = at.points;
        const QString inside = zt::test::pdfTextInside(*words, at.page, b.left(), b.top(), b.right(), b.bottom());
        if (c.whole) EXPECT_EQ(inside.toStdString(), c.text.toStdString()) << "drawn inside " << b.x() << "," << b.y() << " " << b.width() << "x" << b.height();
        else EXPECT_NE(inside, c.text) << "wrapping alone shows what the row holds";
        // the short texts: the same size with shrink to fit as without
        std::vector<double> heights;
        for (const zt::test::PdfWord& w : *words)
            if (w.text == QStringLiteral("摘要")) heights.push_back(w.yMax - w.yMin);
        ASSERT_EQ(heights.size(), 2u);
        EXPECT_NEAR(heights[0], heights[1], 0.01);
    }
}

// The text of each page of a PDF, by ghostscript's text device; empty when it is missing.
QStringList pdfPagesText(const QString& pdf) {
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty()) return {};
    zt::test::ScratchDir out;
    QProcess p;
    p.start(gs, {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"), QStringLiteral("-sDEVICE=txtwrite"),
                 QStringLiteral("-sOutputFile=") + out.file(QStringLiteral("p%03d.txt")), pdf});
    p.waitForFinished(zt::test::kProcessWaitMs);
    QStringList pages;
    for (int page = 1;; ++page) {
        QFile f(out.file(QStringLiteral("p%1.txt").arg(page, 3, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::ReadOnly)) break;
        pages << QString::fromUtf8(f.readAll());
    }
    return pages;
}

// Title columns, as title rows, are printed again on every page right of them, and take
// their room from each such page.
TEST(SheetPrint, TitleColumnsRepeatOnThePagesAcross) {
    Application app;
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    ws->ColumnsRange(1, 2).setColumnWidth(10);
    ws->ColumnsRange(3, 12).setColumnWidth(30);
    ws->Cells(1, 1).setValue(CellValue::text(QStringLiteral("Heading")));
    for (int r = 2; r <= 4; ++r) {
        ws->Cells(r, 1).setValue(CellValue::text(QStringLiteral("Summary%1").arg(r)));
        for (int c = 3; c <= 12; ++c) ws->Cells(r, c).setValue(CellValue::text(QStringLiteral("C%1R%2").arg(c).arg(r)));
    }
    const PageLayout plain = layoutPages(ws);
    ws->PageSetup().setPrintTitleColumns(QStringLiteral("$A:$B"));
    ws->PageSetup().setPrintTitleRows(QStringLiteral("$1:$1"));
    const PageLayout L = layoutPages(ws);
    EXPECT_EQ(L.titleColFirst, 1);
    EXPECT_EQ(L.titleColLast, 2);
    EXPECT_EQ(L.titleFirst, 1);
    ASSERT_GT(L.colPages.size(), 1u);
    EXPECT_GE(L.colPages.size(), plain.colPages.size());
    EXPECT_EQ(L.colPages.back().last, 12);
    zt::test::ScratchDir dir;
    const QString pdf = dir.file(QStringLiteral("titles.pdf"));
    ASSERT_EQ(printSheetToPdf(ws, pdf), L.pageCount());
    const QStringList pages = pdfPagesText(pdf);
    if (pages.isEmpty()) GTEST_SKIP() << "gs is not installed";
    ASSERT_EQ(pages.size(), L.pageCount());
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Summary3"))) << i << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Heading"))) << i << pages[i].toStdString();
    }
}

TEST_F(WindowTest, PrintsASheetToPdf) {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    zt::test::ScratchDir dir;
    const QString pdf = dir.file(QStringLiteral("凭证.pdf"));
    ASSERT_TRUE(window->printToPdf(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("凭证录入表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1,234.50")));
    EXPECT_TRUE(text.contains(QStringLiteral("支付办公费")));
    EXPECT_FALSE(QFileInfo::exists(pdf + QStringLiteral(".part")));

    // the selection only, and a sheet split by manual breaks into pages
    vouchers->RangeA1(QStringLiteral("C5:C6")).Select();
    ASSERT_TRUE(window->printToPdf(pdf, true));
    const QString part = pdfText(pdf);
    EXPECT_TRUE(part.contains(QStringLiteral("收到货款")));
    EXPECT_FALSE(part.contains(QStringLiteral("提取现金")));

    vouchers->PageSetup().setPrintArea(QStringLiteral("$A$1:$E$8"));
    vouchers->PageSetup().addHPageBreak(5);
    vouchers->PageSetup().setPrintTitleRows(QStringLiteral("$1:$2"));
    vouchers->PageSetup().setCenterFooter(QStringLiteral("第 &P 页，共 &N 页"));
    EXPECT_EQ(printSheetToPdf(vouchers, pdf), 2);
    const QString two = pdfText(pdf);
    EXPECT_EQ(two.count(QStringLiteral("凭证号")), 2);    // headings repeated on page 2
    EXPECT_TRUE(two.contains(QStringLiteral("第 2 页，共 2 页")));
}

TEST_F(WindowTest, PdfToAFolderThatDoesNotExistIsReported) {
    EXPECT_FALSE(window->printToPdf(QStringLiteral("/nonexistent-folder/x.pdf")));
    EXPECT_FALSE(answers.messages().isEmpty());
}

} // namespace

namespace {
// Writes the fixture workbooks for a look at the window (sheetview under Xvfb) when
// ZT_SHEETWINDOW_FIXTURES names a folder.
TEST(Fixtures, WriteForScreenshots) {
    const QString dir = qEnvironmentVariable("ZT_SHEETWINDOW_FIXTURES");
    if (dir.isEmpty()) GTEST_SKIP() << "ZT_SHEETWINDOW_FIXTURES not set";
    Application app;
    Workbook* wb = app.Add();
    Worksheet* v = addVoucherSheet(wb, 60);
    addBalanceSheet(wb);
    v->AddComment(4, 3, QStringLiteral("附发票两张"), QStringLiteral("会计"));
    v->Activate();
    v->Cells(5, 3).Select();
    wb->SaveAs(dir + QStringLiteral("/voucher.xlsx"));
    Workbook* b2 = app.Add();
    addBalanceSheet(b2);
    b2->deleteSheet(b2->Sheets(1));
    b2->SaveAs(dir + QStringLiteral("/balance.xlsx"));
}
} // namespace

// A sheet just brought to the front starts from its left edge; asked to, the window then
// shows its active cell far to the right.
TEST_F(WindowTest, ShowActiveCellScrollsAFreshSheetToItsCell) {
    manager->showWindows = true;
    for (int c = 1; c <= 15; ++c) balance->Columns(c).setColumnWidth(40);
    manager->bringToFront(wb);
    QApplication::processEvents();
    balance->Activate();
    balance->Cells(3, 16).Select();
    ASSERT_TRUE(manager->bringToFront(wb));
    QApplication::processEvents();
    SheetView* v = window->view();
    ASSERT_EQ(v->currentIndex(), cell(3, 16));
    EXPECT_FALSE(v->viewport()->rect().contains(v->visualRect(cell(3, 16)))) << "fresh sheets start from the left";
    manager->showActiveCell(wb);
    QApplication::processEvents();
    EXPECT_TRUE(v->viewport()->rect().contains(v->visualRect(cell(3, 16))));
    manager->showWindows = false;
}

// A command that leaves a new workbook in front and then tells the user it is done: the
// message comes over that workbook's window even before the window system has made it active,
// so that closing the message hands the focus to it and not back to the larger window that was
// active when the command started.
TEST_F(WindowTest, AMessageAfterARaiseComesOverTheRaisedWindow) {
    manager->showWindows = true;
    window->resize(900, 700);
    manager->bringToFront(wb);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window);
    Workbook* papers = app.Add();
    manager->sync();
    SheetWindow* front = manager->windowFor(papers);
    ASSERT_NE(front, nullptr);
    front->resize(500, 400);
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window);

    ui::setAnswerer(nullptr);
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&owner] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            owner = d->parentWidget();
            d->accept();
        }
    });
    ASSERT_TRUE(manager->bringToFront(papers));
    ui::MsgBox(QStringLiteral("生成底稿完成"), ui::vbOKOnly);
    ui::setAnswerer(&answers);
    QApplication::processEvents();
    EXPECT_EQ(owner, front) << "the window manager gives the focus back to the message's owner";
    // once active, the raise is over: the next message follows the active window again
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window);
    EXPECT_EQ(ui::dialogOwner(), window);
    manager->showWindows = false;
}
