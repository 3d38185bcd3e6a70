// The live account hint in the sheet window, driven from the keyboard: it opens under a
// 科目代码 cell being typed, Down enters it, Enter writes the chosen code (and the workbook
// names it), Esc closes it, row 26 switches it off.

#include "fixture.h"

#include "platform/sheetwindow/sheetmodel.h"
#include "platform/sheetwindow/sheetview.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheetwindow/workbookmanager.h"
#include "workbook/vouchers/ui/accounthint.h"
#include "workbook/vouchers/ui/optionswindow.h"
#include "workbook/vouchers/entry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace vouchertest;

namespace {

// Typed characters, Chinese ones included (the test library's key clicks take ASCII only).
void typeText(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

class HintWindow : public ::testing::Test {
protected:
    void SetUp() override {
        manager = std::make_unique<sheetwindow::WorkbookManager>(book.app.get());
        manager->showWindows = false;
        vouchers::ui::installAccountHint(manager.get());
        window = manager->show(book.wb);
        window->resize(1000, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        window->view()->setFocus();
    }
    void goTo(int row, int col) {
        auto* view = window->view();
        view->setCurrentIndex(view->model()->index(row - 1, col - 1));
    }
    // The first key opens the cell's editor; the others go to the editor.
    QLineEdit* typeInto(const QString& text) {
        QTest::keyClick(window->view(), text.at(0).toLatin1());
        auto* editor = window->view()->findChild<QLineEdit*>();
        if (editor) typeText(editor, text.mid(1));
        return editor;
    }
    vouchers::ui::AccountHint* hint() { return window->findChild<vouchers::ui::AccountHint*>(); }
    VoucherBook book;
    std::unique_ptr<sheetwindow::WorkbookManager> manager;
    sheetwindow::SheetWindow* window = nullptr;
};

TEST_F(HintWindow, TypingPartOfANameAndChoosingWithTheKeyboard) {
    goTo(3, 4);
    auto* editor = typeInto(QStringLiteral("660"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("660"));
    auto* h = hint();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->codes(), (QStringList{QStringLiteral("660201"), QStringLiteral("660202"), QStringLiteral("6602")}));
    EXPECT_GE(h->list()->viewport()->height(), 3 * h->list()->sizeHintForRow(0));
    const int tallest = h->height();
    // more typing narrows the list: part of the supplier's name finds it under 应付账款
    editor->clear();
    typeText(editor, QStringLiteral("华东"));
    EXPECT_EQ(h->codes(), QStringList{QStringLiteral("220201")});
    // the list is as high as its lines need, every line shown
    EXPECT_LT(h->height(), tallest) << "one match, one line";
    EXPECT_GE(h->list()->viewport()->height(), h->list()->sizeHintForRow(0));
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(h->list()->currentRow(), 0);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(book.text(3, 4), QStringLiteral("220201"));
    EXPECT_EQ(book.text(3, 5), QStringLiteral("应付账款-上海华东机电设备有限公司"));
}

TEST_F(HintWindow, UpDownChooseAndEscClosesTheListOnly) {
    goTo(3, 4);
    auto* editor = typeInto(QStringLiteral("6602"));
    auto* h = hint();
    ASSERT_NE(h, nullptr);
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_EQ(h->list()->currentRow(), 1);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(h->isVisible());
    EXPECT_TRUE(editor->isVisible());   // still editing what was typed
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(book.text(3, 4), QStringLiteral("6602"));
    EXPECT_EQ(book.text(3, 5), QStringLiteral("管理费用"));
}

TEST_F(HintWindow, Row26SwitchesItOffAndOtherColumnsHaveNone) {
    goTo(3, 3);
    typeInto(QStringLiteral("66"));
    EXPECT_EQ(hint(), nullptr);
    QTest::keyClick(window->view()->findChild<QLineEdit*>(), Qt::Key_Escape);
    book.setting(26, QStringLiteral("1"));
    goTo(4, 4);
    typeInto(QStringLiteral("66"));
    EXPECT_EQ(hint(), nullptr);
}

TEST(VoucherOptions, ShowsAndWritesTheRows) {
    VoucherBook book;
    book.setting(16, QStringLiteral("1"));
    book.setting(27, QStringLiteral("55"));
    vouchers::ui::VoucherOptionsWindow w;
    w.load(book.wb);
    EXPECT_TRUE(w.numberOnDateChange->isChecked());
    EXPECT_FALSE(w.backupOff->isChecked());
    EXPECT_EQ(w.hintThreshold->value(), 55);
    w.numberOnDateChange->setChecked(false);
    w.backupOff->setChecked(true);
    w.continuousNumbers->setChecked(true);
    w.hintThreshold->setValue(80);
    ASSERT_TRUE(w.save());
    EXPECT_FALSE(vouchers::switchOn(*book.wb, 16));
    EXPECT_TRUE(vouchers::switchOn(*book.wb, 93));
    EXPECT_TRUE(vouchers::switchOn(*book.wb, 28));
    EXPECT_EQ(vouchers::hintThreshold(*book.wb), 80);
}

} // namespace

namespace {

// A line typed as a user does: every key goes to the widget holding the focus.
class HintKeyboardRun : public HintWindow {
protected:
    void SetUp() override {
        HintWindow::SetUp();
        book.type(3, 1, QStringLiteral("2025-07-01"));
        book.type(3, 3, QStringLiteral("上月"));
        book.type(3, 4, QStringLiteral("1001"));
        book.type(3, 6, QStringLiteral("10"));
    }
    void keys(const QString& text) {
        for (const QChar ch : text) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
            QApplication::processEvents();
        }
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
        QApplication::processEvents();
    }
    QString cursor() {
        const QModelIndex i = window->view()->currentIndex();
        return QStringLiteral("R%1C%2").arg(i.row() + 1).arg(i.column() + 1);
    }
};

// Enter in the list writes the code and moves on as Enter after typing: back to where the
// run of Tabs began, one line down; the keyboard stays in the grid, so the next keys start
// the next line. Tab takes the chosen entry too and moves on to the amounts.
TEST_F(HintKeyboardRun, ChoosingKeepsTheKeyboardInTheGridAndMovesOn) {
    goTo(4, 1);
    keys(QStringLiteral("16"));
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    keys(QStringLiteral("pay"));
    key(Qt::Key_Tab);
    keys(QStringLiteral("华东"));
    ASSERT_NE(hint(), nullptr);
    key(Qt::Key_Down);
    key(Qt::Key_Tab);
    EXPECT_EQ(book.text(4, 4), QStringLiteral("220201"));
    EXPECT_EQ(book.text(4, 5), QStringLiteral("应付账款-上海华东机电设备有限公司"));
    EXPECT_EQ(cursor(), QStringLiteral("R4C5"));
    key(Qt::Key_Tab);
    keys(QStringLiteral("100"));
    key(Qt::Key_Return);
    EXPECT_EQ(book.number(4, 6), 100.0);
    EXPECT_EQ(cursor(), QStringLiteral("R5C1"));

    // the second line: the amount first, back to the code, the list and Enter
    keys(QStringLiteral("16"));
    for (int i = 0; i < 6; ++i) key(Qt::Key_Tab);
    keys(QStringLiteral("100"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cursor(), QStringLiteral("R5C4"));
    keys(QStringLiteral("差旅"));
    ASSERT_NE(hint(), nullptr);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(book.text(5, 4), QStringLiteral("660201"));
    EXPECT_EQ(book.text(5, 5), QStringLiteral("管理费用-差旅费"));
    EXPECT_EQ(cursor(), QStringLiteral("R6C1"));
    EXPECT_EQ(QApplication::focusWidget(), window->view());
    EXPECT_TRUE(hint() == nullptr || !hint()->isVisible());
    keys(QStringLiteral("7"));
    key(Qt::Key_Return);
    EXPECT_EQ(book.date(6), QStringLiteral("2025-07-07"));
    EXPECT_EQ(book.text(5, 3), QStringLiteral(""));
    EXPECT_EQ(book.number(5, 7), 100.0);
}

// Near the foot of the window the list opens above the cell, never over it.
TEST_F(HintKeyboardRun, TheListNeverCoversTheCellBeingTyped) {
    auto* view = window->view();
    int row = 4;
    while (view->visualRect(view->model()->index(row, 3)).bottom() < view->viewport()->height() - 40) ++row;
    goTo(row, 4);
    keys(QStringLiteral("0"));   // many matches: a list too tall to fit below the cell
    auto* h = hint();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->isVisible());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    const QRect cell(editor->mapToGlobal(QPoint(0, 0)), editor->size());
    EXPECT_FALSE(h->geometry().intersects(cell)) << row;
    EXPECT_LE(h->geometry().bottom(), cell.top());
}

// The panel floats over the sheet window, kept on top; the list is a window of its own, so it
// is not buried under the panel, and it still opens right under the cell on the screen.
TEST_F(HintKeyboardRun, TheListIsAWindowOfItsOwnUnderTheCell) {
    QWidget panel(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    panel.setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    panel.show();
    window->activateWindow();
    goTo(4, 4);
    window->view()->setFocus();
    keys(QStringLiteral("66"));
    auto* h = hint();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->isVisible());
    EXPECT_TRUE(h->isWindow());
    EXPECT_FALSE(h->isActiveWindow());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    const QRect cell(editor->mapToGlobal(QPoint(0, 0)), editor->size());
    EXPECT_EQ(h->geometry().topLeft(), QPoint(cell.left(), cell.bottom() + 1));
    // the keyboard stays in the cell: Down and Enter still choose
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(book.text(4, 4), QStringLiteral("660201"));
}

} // namespace
