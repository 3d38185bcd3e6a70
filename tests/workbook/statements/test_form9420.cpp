// The auxiliary-item choice window on a generated account set: the list offers the items of
// the categories that income and expense accounts use, a click takes the item, a category row
// is refused on 确  定 and again on closing, and closing sizes and restores the panel.
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "templates/generator.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/statements/incomevariants.h"
#include "workbook/statements/ui/form9420.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace statements;
using sheet::CellValue;
namespace L = ::layout;

namespace {

// Fills a generated account set with two item categories, loads Form9420 on it and checks what a
// click, a confirm, a clear and a close do to the panel and to the chosen item. make() prepares
// the data and replaces the panel's hooks with fields of the fixture, so it has to run before the
// window is loaded. The choice is kept in two places: the caption, reached through the hooks, and
// the item code and name in the ledger state. The tests follow both, because clearing resets only
// the caption.
const QString kCategoryMessage = QStringLiteral("辅助核算项目只能选择最末级明细科目，不可以选择上级明细，请重新选择。");

// Stands in for the income panel: the hooks read and write caption, store the width in width and
// count the calls in restored. The workbook belongs to the spreadsheet application and is closed
// there.
class ItemWindow : public ::testing::Test {
protected:
    sheet::Workbook* wb = nullptr;
    ui::ScriptedAnswerer answers;
    QString caption = kNoItemCaption;
    int width = 0, restored = 0;

    // `auxClass` on 5602 管理费用 (empty: no income account kept by items)
    void make(const QString& auxClass) {
        wb = tpl::buildAccountSet(app::spreadsheetApplication(), 0);
        sheet::Worksheet* chart = wb->Sheets(L::kChartSheet);
        // The account is searched by its code from row 3 on, so the row it has in the generated
        // chart does not matter. With an empty auxClass nothing is written.
        for (int r = 3; r < 300; ++r)
            if (readers::codeText(chart->Cells(r, 1).Value()) == QStringLiteral("5602") && !auxClass.isEmpty()) {
                chart->Cells(r, L::ccAuxFlag).setValue(CellValue::text(QStringLiteral("是")));
                chart->Cells(r, L::ccAuxClass).setValue(CellValue::text(auxClass));
            }
        sheet::Worksheet* items = wb->Sheets(L::kItemSheet);
        // Each category row is followed by one item whose code begins with the category's code:
        // 3003 belongs to 3. Codes go to column 1 and names to column 3.
        const char* rows[][2] = {{"1", "客户"}, {"1001", "客户甲"}, {"3", "部门"}, {"3003", "销售部"}};
        int r = 3;
        for (auto& row : rows) {
            items->Cells(r, 1).setValue(CellValue::text(QString::fromUtf8(row[0])));
            items->Cells(r, 3).setValue(CellValue::text(QString::fromUtf8(row[1])));
            ++r;
        }
        app::attachWorkbook(wb);
        IncomePanelHooks& h = incomePanelHooks();
        h.itemCaption = [this] { return caption; };
        h.setItemCaption = [this](const QString& c) { caption = c; };
        h.restorePanel = [this] { ++restored; };
        h.setPanelWidth = [this](int w) { width = w; };
    }
    void TearDown() override {
        // Unloading sets the panel's width through the hooks, so it comes first, while they still
        // reach this fixture. The hooks are cleared last.
        if (ui::isLoaded<Form9420>()) ui::form<Form9420>().Unload();
        sheet::Application& a = app::spreadsheetApplication();
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
        app::resetState();
        incomePanelHooks() = IncomePanelHooks();
    }
    // Reading the list loads the window if it is not loaded yet, so in the tests that start with
    // this call it also triggers the messages given on loading.
    QStringList entries() {
        QStringList out;
        QListWidget* list = ui::form<Form9420>().List1;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
};

TEST_F(ItemWindow, ListsTheItemsOfUsedCategoriesOnly) {
    // The class is written here as code and name together, while other tests write just the code
    // 3. Both forms lead to the same category.
    make(QStringLiteral("3部门"));
    const QStringList e = entries();
    ASSERT_GE(e.size(), 2);
    EXPECT_EQ(e.mid(0, 2), (QStringList{QStringLiteral("3    部门"), QStringLiteral("3003    销售部")}));
    // Rows after the first two are allowed, but only from category 3: the customers of category 1
    // are not used by the account and must not be listed.
    for (const QString& entry : e) EXPECT_TRUE(entry.startsWith(QLatin1Char('3'))) << entry.toStdString();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
}

TEST_F(ItemWindow, NoItemCategoryGivesTheMessageAndAnEmptyList) {
    make(QString());
    EXPECT_TRUE(entries().isEmpty());
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("损益科目暂未使用辅助核算")));
}

TEST_F(ItemWindow, ClickTakesTheItemAndClosingWidensThePanel) {
    make(QStringLiteral("3"));
    Form9420& f = ui::form<Form9420>();
    // Row 0 is the category and row 1 its item. The caption takes the list entry as it stands,
    // with four spaces, while the stored name has a single space.
    f.List1_Click(1);
    EXPECT_EQ(caption, QStringLiteral("3003    销售部"));
    EXPECT_DOUBLE_EQ(app::state().ledger.g_auxItemCode, 3003);
    EXPECT_EQ(app::state().ledger.g_auxItemName, QStringLiteral("3003 销售部"));
    f.Command1_Click();
    EXPECT_TRUE(answers.messages().isEmpty());
    // With an item in the caption the panel gets 11000. Without one it gets 9600, as the tests
    // below show.
    EXPECT_EQ(width, 11000);
    EXPECT_EQ(restored, 1);
}

TEST_F(ItemWindow, CategoryRowIsRefusedTwiceOnConfirm) {
    make(QStringLiteral("3"));
    Form9420& f = ui::form<Form9420>();
    f.List1_Click(0);
    f.Command1_Click();
    // One click gives two messages: the first from the confirm button, the second from the closing
    // that follows it. The caption never changes, so the panel stays narrow.
    EXPECT_EQ(answers.messages(), (QStringList{kCategoryMessage, kCategoryMessage}));
    EXPECT_EQ(caption, kNoItemCaption);
    EXPECT_EQ(width, 9600);
}

TEST_F(ItemWindow, ClearingKeepsTheValuesAndNarrowsThePanel) {
    make(QStringLiteral("3"));
    Form9420& f = ui::form<Form9420>();
    f.List1_Click(1);
    f.Command2_Click();
    EXPECT_EQ(caption, kNoItemCaption);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("已清除"));
    // The code of the cleared item remains in the ledger state, yet the panel is narrowed below.
    // The width therefore follows the caption and not the stored code.
    EXPECT_DOUBLE_EQ(app::state().ledger.g_auxItemCode, 3003);
    answers.clear();
    f.Unload();
    EXPECT_TRUE(answers.messages().isEmpty());   // the last click was an item
    EXPECT_EQ(width, 9600);
}

// The two notes show their whole text inside the window, whatever the font makes of them.
TEST_F(ItemWindow, NotesAreNotClipped) {
    make(QStringLiteral("3"));
    Form9420& f = ui::form<Form9420>();
    for (QLabel* l : {f.Label1, f.Label2}) {
        // sizeHint is the width the text needs in the current font, so the check holds for any
        // font that is installed.
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        EXPECT_LE(l->geometry().right(), f.width()) << l->text().toStdString();
    }
    EXPECT_LE(f.List1->geometry().right(), f.width());
    EXPECT_LE(f.Command2->geometry().right(), f.width());
}

// The window opens in the middle of the screen, not wherever the window manager puts it.
TEST_F(ItemWindow, OpensCentredOnTheScreen) {
    make(QStringLiteral("3"));
    Form9420& f = ui::form<Form9420>();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect g = screen->availableGeometry();
    // QRect::center rounds to whole pixels, so the two centres may differ by one when a width or
    // height is even and the other is odd.
    EXPECT_LE(std::abs(f.geometry().center().x() - g.center().x()), 1);
    EXPECT_LE(std::abs(f.geometry().center().y() - g.center().y()), 1);
}

} // namespace
