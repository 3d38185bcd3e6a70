// The bands of 凭证表 in the sheet window follow every change of the lines, whatever the way:
// typed, cut and pasted, copied, lines inserted and deleted from the menu, and each of them
// taken back with Ctrl+Z.

#include "fixture.h"

#include "platform/sheetwindow/sheetmodel.h"
#include "platform/sheetwindow/sheetview.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheetwindow/workbookmanager.h"
#include "workbook/vouchers/bands.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace vouchertest;

namespace {

class BandsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        vouchers::registerBandMacro(*book.app);
        // vouchers of 2, 3, 1, 2 and 2 lines, rows 3-12
        book.writeVouchers({1, 1, 2, 2, 2, 3, 4, 4, 5, 5});
        manager = std::make_unique<sheetwindow::WorkbookManager>(book.app.get());
        manager->showWindows = false;
        window = manager->show(book.wb);
        window->resize(1000, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        window->view()->setFocus();
    }
    void select(const QString& address) {
        book.vouchers->RangeA1(address).Select();
        window->syncFromWorkbook();
        window->view()->setFocus();
    }
    void keys(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) { QTest::keyClick(window->view(), key, mods); }
    void menu(const QString& text) {
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == text) return a->trigger();
        FAIL() << "no menu item " << text.toStdString();
    }
    VoucherBook book;
    std::unique_ptr<sheetwindow::WorkbookManager> manager;
    sheetwindow::SheetWindow* window = nullptr;
};

TEST_F(BandsWindow, FollowEveryChangeOfTheLines) {
    ASSERT_TRUE(book.bandsRight());
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"a voucher cut", [&] { select(QStringLiteral("A5:U7")); keys(Qt::Key_X); }},
        {"and pasted below the last line", [&] { select(QStringLiteral("A20")); keys(Qt::Key_V); }},
        {"the move taken back", [&] { keys(Qt::Key_Z); }},
        {"a number copied onto another voucher's line", [&] {
             select(QStringLiteral("B3"));
             keys(Qt::Key_C);
             select(QStringLiteral("B6"));
             keys(Qt::Key_V);
         }},
        {"the paste taken back", [&] { keys(Qt::Key_Z); }},
        {"a blank line inserted inside a voucher", [&] { select(QStringLiteral("A7")); menu(QStringLiteral("插入行")); }},
        {"the insertion taken back", [&] { keys(Qt::Key_Z); }},
        {"a voucher's first line deleted", [&] { select(QStringLiteral("A8")); menu(QStringLiteral("删除行")); }},
        {"the deletion taken back", [&] { keys(Qt::Key_Z); }},
        {"a line's cells cleared", [&] { select(QStringLiteral("A4:B4")); keys(Qt::Key_Delete, Qt::NoModifier); }},
    };
    for (const Step& s : steps) {
        s.act();
        QApplication::processEvents();
        // below the last line no row keeps a band it had while lines stood there
        for (int r = vouchers::lastLineRow(*book.vouchers) + 1; r <= 25; ++r)
            EXPECT_EQ(book.vouchers->Cells(r, 1).Interior().ColorIndex(), sheet::xlColorIndexNone) << s.what << ", row " << r;
        EXPECT_TRUE(book.bandsRight()) << s.what;
    }
}

// Lines that move up into the place of deleted ones keep what they hold: the change event of
// whole lines repaints the bands, and runs no rule of typed cells over them.
TEST_F(BandsWindow, LinesMovedByADeletionKeepTheirCells) {
    book.app->EnableEvents = false;
    book.vouchers->Cells(9, 5).setValue(sheet::CellValue::text(QStringLiteral("自定名称")));
    book.vouchers->Cells(9, 1).setValue(sheet::CellValue::text(QStringLiteral("0230")));   // a refused date, to correct
    book.app->EnableEvents = true;
    book.refusals.clear();
    select(QStringLiteral("A8"));
    menu(QStringLiteral("删除行"));
    EXPECT_EQ(book.text(8, 5), QStringLiteral("自定名称"));
    EXPECT_EQ(book.text(8, 1), QStringLiteral("0230"));
    EXPECT_TRUE(book.refusals.isEmpty());
    EXPECT_TRUE(book.bandsRight());
}

} // namespace
