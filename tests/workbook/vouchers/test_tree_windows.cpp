/*
 * Drives the two account tree windows by calling their handlers directly and reading back their
 * controls, the voucher sheet, the workbook's settings and the shared application state. The
 * fixture opens a small account set and attaches it before any window is loaded, because the
 * windows find their workbook through that state. On a normal window a double-clicked leaf account
 * goes into 凭证表; on a maximised one a click fills the grid with the account's ledger. Unloading a
 * window writes its column widths to the workbook, so windows have to go before the book does.
 * Messages to the user land in a scripted answerer, where the tests count and read them.
 */
#include "treebook.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/vouchers/entry.h"
#include "workbook/vouchers/ui/form9098.h"
#include "workbook/vouchers/ui/form9100.h"
#include "workbook/vouchers/ui/entryshow.h"

#include <gtest/gtest.h>

using vouchers::ui::Form9098;
using vouchers::ui::Form9100;
namespace S = layout::settings;

namespace {

// An account set open in the program's spreadsheet application with the voucher procedures
// registered; the windows see it as the attached workbook.
class TreeWindows : public ::testing::Test {
protected:
    void SetUp() override {
        app::resetState();
        book = std::make_unique<treetest::TreeBook>(&app::spreadsheetApplication());
        // With the procedures registered, a code that a window writes into 凭证表 sets off the
        // sheet's own change procedure, which fills in the account name.
        vouchers::registerProcedures(app::spreadsheetApplication(), {}, vouchers::ui::entryShow());
        treetest::TreeBook& b = *book;
        // The accounts differ on purpose-relevant points: 1001 has an opening but no lines, 1002
        // has lines only through its child 100201, and 100202 has neither. The expected trees of
        // the filter tests follow from this.
        b.account(3, 1001, 1, QStringLiteral("库存现金"), QStringLiteral("借"), 800);
        b.account(4, 1002, 1, QStringLiteral("银行存款"));
        b.account(5, 100201, 2, QStringLiteral("工商银行"));
        b.account(6, 100202, 2, QStringLiteral("建设银行"));
        b.account(7, 2202, 1, QStringLiteral("应付账款"), QStringLiteral("贷"));
        b.line(3, QStringLiteral("2023-11-02"), QStringLiteral("记-1"), 100201, 500);
        b.line(4, QStringLiteral("2023-12-01"), QStringLiteral("记-2"), 100201, QVariant(), 200);
        b.line(5, QStringLiteral("2024-01-03"), QStringLiteral("记-1"), 2202, QVariant(), 300);
        b.vouchers->Activate();
        // Row 6 is the first free row below the three lines, and column 4 is where the account
        // code goes.
        b.vouchers->Cells(6, 4).Select();
        app::attachWorkbook(b.wb);
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*b.wb);
        auto& h = app::hooks();
        // The hooks only count calls. They capture the fixture, so TearDown replaces them before
        // it goes away.
        h.showMainWindow = [this] { ++mainShown; };
        h.bringSpreadsheetToFront = [this] { ++fronts; };
    }
    // The order matters: unloading still uses the hooks and the workbook, so both outlive the
    // windows. isLoaded is asked first because form<T>() hands out a window even when none is
    // loaded.
    void TearDown() override {
        if (::ui::isLoaded<Form9098>()) ::ui::form<Form9098>().Unload();
        if (::ui::isLoaded<Form9100>()) ::ui::form<Form9100>().Unload();
        app::hooks() = app::Hooks();
        book.reset();
        app::resetState();
    }
    void setting(int n, const sheet::CellValue& v) { S::setSetting(*book->wb, n, v); }
    QStringList keys(const ::ui::TreeView* t) const {
        QStringList out;
        for (QTreeWidgetItem* i : t->allNodes()) out << ::ui::TreeNode(i).Key();
        return out;
    }
    // After an Unload this loads the window afresh from the workbook's settings, which is how
    // tests see what was saved.
    Form9098& picker() {
        Form9098& f = ::ui::form<Form9098>();
        f.Show();
        return f;
    }

    ::ui::ScriptedAnswerer answers;
    // Held by pointer so that a test can close the account set while a window is still open.
    std::unique_ptr<treetest::TreeBook> book;
    int mainShown = 0, fronts = 0;
};

} // namespace

TEST_F(TreeWindows, LoadStepBuildsTreeLabelGridAndGeometry) {
    setting(S::LedgerStartYear, sheet::CellValue::number(2024));
    // Settings 72 to 79 hold the widths of grid columns 1 to 8, so a column's setting is 71 plus
    // its number. Column 4 gets 1500 from setting 75, and the others get a value too small to be
    // used.
    for (int i = 1; i <= 8; ++i) setting(72 + i - 1, sheet::CellValue::number(i == 4 ? 1500 : 150));
    Form9098& f = picker();
    EXPECT_EQ(keys(f.TreeView1), (QStringList{"A1001", "A1002", "A100201", "A100202", "A2202"}));
    EXPECT_TRUE(f.nodesExpanded);
    EXPECT_TRUE(f.TreeView1->node(QStringLiteral("A1002")).Expanded());
    EXPECT_EQ(f.Label49->text(), QStringLiteral("年度： 2024"));   // C34 empty: the last voucher year
    EXPECT_EQ(app::state().ledger.g_ledgerStartYear, 2024);
    EXPECT_EQ(f.Caption(), vouchers::ui::kTreeWindowCaption);
    EXPECT_EQ(f.Command6->text(), QStringLiteral("////"));
    EXPECT_EQ(f.MSFlexGrid1->Cols(), 9);
    EXPECT_EQ(f.MSFlexGrid1->ColWidth(4), 1500);
    EXPECT_EQ(f.MSFlexGrid1->ColWidth(1), 1000);   // 150 is ignored
    // Sizes are in twips and windows sit on whole pixels. The tolerance of 15 is one pixel at 96
    // dpi.
    EXPECT_NEAR(f.windowWidth(), 6600, 15);
    EXPECT_NEAR(f.windowHeight(), 9000, 15);
    EXPECT_NEAR(f.Top(), 500, 15);
    // A window 6600 wide placed 7200 from the right edge leaves a margin of 600.
    EXPECT_NEAR(f.Left(), ::ui::screenWidthTwips() - 7200, 15);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(TreeWindows, LoadStepWithTheFilterOnAndABrokenChart) {
    setting(S::UsedAccountsOnly, sheet::CellValue::number(1));
    book->account(8, 22020101, 3, QStringLiteral("孤儿"));   // its parent 220201 is missing
    book->line(6, QStringLiteral("2024-01-04"), QStringLiteral("记-2"), 22020101, 1);
    // The line in row 6 came after SetUp had attached the book, so the state is brought up to date
    // before the window loads.
    app::AttachSpreadsheet();
    Form9098& f = picker();
    EXPECT_EQ(f.Command6->text(), QStringLiteral("//"));
    // used: 1002 and 100201 by lines, 2202 by its line and its orphan's; 1001's opening does not count here
    EXPECT_EQ(keys(f.TreeView1), (QStringList{"A1002", "A100201", "A2202"}));
    const QStringList shown = answers.messages();
    // One broken account gives three messages: the row, the code, and a sentence about both.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("8"));
    EXPECT_EQ(shown[1], QStringLiteral("22020101"));
    EXPECT_TRUE(f.isVisible());   // the window opens with the tree built so far
}

TEST_F(TreeWindows, FilterSwitchKeepsItsStateInC38) {
    Form9098& f = picker();
    f.Command6_Click();
    EXPECT_EQ(f.Command6->text(), QStringLiteral("//"));
    EXPECT_EQ(S::settingText(*book->wb, S::UsedAccountsOnly), QStringLiteral("1"));
    EXPECT_EQ(app::state().ledger.g_usedAccountsOnly, 1);
    // the switch counts openings: 1001 is listed
    EXPECT_EQ(keys(f.TreeView1), (QStringList{"A1001", "A1002", "A100201", "A2202"}));
    f.Command6_Click();
    EXPECT_EQ(f.Command6->text(), QStringLiteral("////"));
    // Switching off empties the setting instead of writing 0.
    EXPECT_TRUE(S::settingEmpty(*book->wb, S::UsedAccountsOnly));
    EXPECT_EQ(f.TreeView1->nodeCount(), 5);
    // the first 收/展 after a build collapses
    f.Command4_Click();
    EXPECT_FALSE(f.nodesExpanded);
    EXPECT_FALSE(f.TreeView1->node(QStringLiteral("A1002")).Expanded());
}

TEST_F(TreeWindows, DoubleClickWritesTheLeafCode) {
    struct Case {
        const char* name;
        QString node;
        QString select;        // on 凭证表, or "chart" for another sheet
        bool occupied = false;
        QString written;       // D6 afterwards
        QString active;        // the active cell afterwards
    };
    // A written code moves the active cell from D to F, past the name column that fills itself.
    // Where nothing is written the selection stays. The chart case leaves the active cell
    // unchecked because its selection is on the other sheet.
    const Case cases[] = {
        {"leaf into an empty D", QStringLiteral("A100202"), QStringLiteral("D6"), false, QStringLiteral("100202"), QStringLiteral("$F$6")},
        {"parent", QStringLiteral("A1002"), QStringLiteral("D6"), false, QString(), QStringLiteral("$D$6")},
        {"other column", QStringLiteral("A100202"), QStringLiteral("C6"), false, QString(), QStringLiteral("$C$6")},
        {"other sheet", QStringLiteral("A100202"), QStringLiteral("chart"), false, QString(), QString()},
        {"occupied cell", QStringLiteral("A100202"), QStringLiteral("D6"), true, QStringLiteral("1001"), QStringLiteral("$D$6")},
        {"several cells: the first row", QStringLiteral("A100202"), QStringLiteral("D6:E8"), false, QStringLiteral("100202"),
         QStringLiteral("$F$6")},
    };
    Form9098& f = picker();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one window and row 6, so the code and the name left by the case before
        // are cleared first.
        book->vouchers->Cells(6, 4).ClearContents();
        book->vouchers->Cells(6, 5).ClearContents();
        if (c.occupied) book->vouchers->Cells(6, 4).setValue(1001.0);
        book->vouchers->Activate();
        if (c.select == QStringLiteral("chart")) {
            // The same address, D6, is selected on the chart, so the sheet is the only thing that
            // differs from the case that writes.
            book->chart->Activate();
            book->chart->RangeA1(QStringLiteral("D6")).Select();
        } else {
            book->vouchers->RangeA1(c.select).Select();
        }
        fronts = 0;
        f.TreeView1->setSelectedItem(f.TreeView1->node(c.node));
        f.TreeView1_DblClick();
        EXPECT_EQ(fronts, 1);   // the spreadsheet comes to the front every time
        const sheet::CellValue d = book->vouchers->Cells(6, 4).Value();
        // The cell may hold the code as a number or as text. Both are brought to the same digits
        // so that the table needs one spelling.
        EXPECT_EQ(d.isEmpty() ? QString() : d.isNumber() ? QString::number(qint64(d.asNumber())) : d.asText(), c.written);
        if (!c.active.isEmpty()) {
            EXPECT_EQ(book->vouchers->ActiveCell().Address(), c.active);
        }
        if (c.written == QStringLiteral("100202")) {
            // 凭证表's own change procedure filled 科目名称
            EXPECT_EQ(book->vouchers->Cells(6, 5).Value().asText(), QStringLiteral("银行存款-建设银行"));
        }
    }
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(TreeWindows, DoubleClickOnAProtectedOrMaximisedWindow) {
    Form9098& f = picker();
    f.TreeView1->setSelectedItem(f.TreeView1->node(QStringLiteral("A100202")));
    // The failed write has to end in one message that names the cell, with the cell still empty.
    book->vouchers->Protect();
    f.TreeView1_DblClick();
    EXPECT_TRUE(book->vouchers->Cells(6, 4).Value().isEmpty());
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("凭证表 D6")));
    book->vouchers->Unprotect();
    // maximised: nothing at all, not even the attach
    f.Command2_Click();
    ASSERT_EQ(f.WindowState(), 2);
    book->vouchers->RangeA1(QStringLiteral("D7")).Select();
    fronts = 0;
    f.TreeView1_DblClick();
    EXPECT_EQ(fronts, 0);
    // Row 7 is selected by now. The state still says 6, which shows that the handler returned
    // before it read the selection.
    EXPECT_EQ(app::state().link.g_selFirstRow, 6);
    EXPECT_TRUE(book->vouchers->Cells(7, 4).Value().isEmpty());
}

TEST_F(TreeWindows, PickerLayoutCommands) {
    Form9098& f = picker();
    // 高/低 switches between 9000 and 5000
    f.Command1_Click();
    EXPECT_NEAR(f.windowHeight(), 5000, 15);
    // The tree is 945 lower than the window: 5000 - 945 = 4055 here and 9000 - 945 = 8055 below.
    EXPECT_EQ(f.heightOf(f.TreeView1), 4055);
    f.Command1_Click();
    EXPECT_NEAR(f.windowHeight(), 9000, 15);
    EXPECT_EQ(f.heightOf(f.TreeView1), 8055);
    // /// on the normal window: narrower, full height; twice: the picker again
    const double width = f.windowWidth();
    f.Command5_Click();
    EXPECT_EQ(f.Command5->text(), QStringLiteral("\\\\\\"));
    EXPECT_NEAR(f.windowWidth(), width - 1200, 15);
    EXPECT_NEAR(f.Top(), 0, 15);
    EXPECT_NEAR(f.windowHeight(), ::ui::screenHeightTwips() - 480, 15);
    // The button moves left by the 1200 that the window lost: 5360 - 1200 = 4160.
    EXPECT_EQ(f.leftOf(f.Command6), 4160);
    // 高/低 on a window neither 9000 nor 5000 high: home layout, 9000
    f.Command1_Click();
    EXPECT_NEAR(f.windowHeight(), 9000, 15);
    EXPECT_NEAR(f.windowWidth(), 6600, 15);
    // Going home also takes back the shift, so the caption, the button's place and the tree's
    // width all return together with the size.
    EXPECT_EQ(f.Command5->text(), QStringLiteral("///"));
    EXPECT_EQ(f.leftOf(f.Command6), 5360);
    EXPECT_EQ(f.widthOf(f.TreeView1), 5015);
    // From the home layout two clicks must cancel out completely, position included.
    f.Command5_Click();
    f.Command5_Click();
    EXPECT_NEAR(f.windowWidth(), 6600, 15);
    EXPECT_NEAR(f.windowHeight(), 9000, 15);
    EXPECT_NEAR(f.Top(), 500, 15);
    EXPECT_NEAR(f.Left(), ::ui::screenWidthTwips() - 7200, 15);
    EXPECT_EQ(f.heightOf(f.TreeView1), 8055);
}

TEST_F(TreeWindows, LedgerLayoutAndPreview) {
    Form9098& f = picker();
    // a click on the narrow window builds nothing
    app::state().ledger.g_ledgerFormat = 3;
    f.TreeView1->setSelectedItem(f.TreeView1->node(QStringLiteral("A1002")));
    f.TreeView1_Click();
    EXPECT_EQ(app::state().ledger.g_ledgerFormat, 3);
    EXPECT_EQ(f.MSFlexGrid1->Rows(), 2);
    f.Command2_Click();
    ASSERT_EQ(f.WindowState(), 2);
    // the account chosen on the narrow window shows as soon as the ledger pane opens
    EXPECT_EQ(f.MSFlexGrid1->Rows(), 1 + 6 + 4);
    EXPECT_EQ(f.Label4->text(), QStringLiteral("科目名称：    1002  银行存款"));
    EXPECT_NEAR(f.heightOf(f.TreeView1), f.windowHeight() - 1000, 1);
    EXPECT_EQ(f.widthOf(f.MSFlexGrid1), ::ui::screenWidthTwips() - 6460);
    // two shifts bring every control back
    const QList<QWidget*> watched{f.Label4, f.Label3, f.Label49, f.Command1, f.Command6, f.MSFlexGrid1, f.TreeView1};
    QList<QRectF> before;
    for (QWidget* w : watched) before << QRectF(f.leftOf(w), f.topOf(w), f.widthOf(w), f.heightOf(w));
    f.Command5_Click();
    EXPECT_EQ(f.leftOf(f.Label4), 5300);
    // The shift is the same 1200 as on the normal window: 13200 becomes 12000.
    EXPECT_EQ(f.leftOf(f.Label49), 12000);
    f.Command5_Click();
    for (int i = 0; i < watched.size(); ++i)
        EXPECT_EQ(QRectF(f.leftOf(watched[i]), f.topOf(watched[i]), f.widthOf(watched[i]), f.heightOf(watched[i])), before[i]) << i;
    // the preview: stale row gone, totals shaded, captions
    f.TreeView1_Click();
    EXPECT_EQ(app::state().ledger.g_ledgerFormat, 1);
    ::ui::FlexGrid* g = f.MSFlexGrid1;
    EXPECT_EQ(g->TextMatrix(1, 3), QStringLiteral("记-1"));
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("1"));
    // The same count as when the pane opened, so a second preview replaces the first one and does
    // not add to it.
    EXPECT_EQ(g->Rows(), 1 + 6 + 4);   // two months of one line and two totals each
    EXPECT_EQ(f.Label3->text(), QStringLiteral("银行存款  明细账"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("科目名称：    1002  银行存款"));
    // CellBackColor reads the grid's current cell, so row and column are set first. Row 2 is the
    // month total below November's single line.
    g->setRow(2);
    g->setCol(4);
    EXPECT_EQ(g->CellBackColor(), 0xE6E0B0);   // 本月合计
    g->setRow(1);
    EXPECT_EQ(g->CellBackColor(), 0);
    EXPECT_EQ(g->RowHeight(3), 330);
    // 明细账 again: the picker at the right edge, every control at home
    f.Command5_Click();
    f.Command2_Click();
    EXPECT_EQ(f.WindowState(), 0);
    EXPECT_NEAR(f.windowWidth(), 6600, 15);
    EXPECT_NEAR(f.windowHeight(), 9000, 15);
    EXPECT_EQ(f.leftOf(f.Command6), 5360);
    EXPECT_EQ(f.leftOf(f.Label49), 13200);
    EXPECT_EQ(f.widthOf(f.TreeView1), 5015);
    EXPECT_EQ(f.Command5->text(), QStringLiteral("///"));
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(TreeWindows, GridDoubleClickFillsTheViewerRequest) {
    int viewers = 0;
    app::hooks().showVoucherViewer = [&] { ++viewers; };
    Form9098& f = picker();
    // The window must be maximised first, as a click on the normal window builds no ledger rows to
    // double-click.
    f.Command2_Click();
    f.TreeView1->setSelectedItem(f.TreeView1->node(QStringLiteral("A100201")));
    f.TreeView1_Click();
    ::ui::FlexGrid* g = f.MSFlexGrid1;
    // A total row carries no voucher number, so there is nothing to show.
    g->setRow(2);   // 本月合计: nothing
    f.MSFlexGrid1_DblClick();
    EXPECT_EQ(viewers, 0);
    g->setRow(1);
    f.MSFlexGrid1_DblClick();
    EXPECT_EQ(viewers, 1);
    // The request is filled from the grid row alone: the line of 2023-11-02 gives the month as
    // text, year and month as numbers, the voucher number and the full date.
    const app::VoucherViewRequest& v = app::state().viewer;
    EXPECT_EQ(v.g_viewVoucherYearMonth, QStringLiteral("2023-11"));
    EXPECT_EQ(v.g_viewVoucherYear, 2023);
    EXPECT_EQ(v.g_viewVoucherMonth, 11);
    EXPECT_EQ(v.g_viewVoucherNo, QStringLiteral("记-1"));
    EXPECT_EQ(v.g_viewVoucherDate, vb::DateSerial(2023, 11, 2));
    // without a viewer the user is told so
    app::hooks().showVoucherViewer = nullptr;
    f.MSFlexGrid1_DblClick();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("暂未提供")));
}

TEST_F(TreeWindows, LedgerViewWindowOpensMaximised) {
    Form9100& f = ::ui::form<Form9100>();
    f.open();
    // Window states follow Visual Basic: 0 is normal, 1 minimised and 2 maximised.
    EXPECT_EQ(f.WindowState(), 2);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(f.Label1->isVisible());
    EXPECT_FALSE(f.Label2->isVisible());
    EXPECT_FALSE(f.Command7->isVisible());
    EXPECT_FALSE(f.Command1->isEnabled());
    EXPECT_EQ(f.Command1->text(), QStringLiteral("缩 /放"));
    // The handler is called although its button is disabled, and it still must not change the
    // window state.
    f.Command1_Click();
    EXPECT_EQ(f.WindowState(), 2);
    EXPECT_EQ(f.widthOf(f.MSFlexGrid1), ::ui::screenWidthTwips() - 6460);
    EXPECT_NEAR(f.heightOf(f.MSFlexGrid1), f.windowHeight() - 1640, 1);
    // a double-click writes nothing while maximised
    f.TreeView1->setSelectedItem(f.TreeView1->node(QStringLiteral("A100202")));
    f.TreeView1_DblClick();
    EXPECT_TRUE(book->vouchers->Cells(6, 4).Value().isEmpty());
    // restored through the title bar it is a picker: the double-click writes, a click builds nothing
    f.setVbWindowState(0);
    book->vouchers->Cells(6, 4).Select();
    f.TreeView1_DblClick();
    EXPECT_EQ(book->vouchers->Cells(6, 4).Value().asNumber(), 100202);
    book->vouchers->Cells(6, 4).Resize(1, 2).ClearContents();   // an undated line would stop the preview
    f.TreeView1_Click();
    EXPECT_EQ(f.MSFlexGrid1->Rows(), 2);
    EXPECT_FALSE(f.Label2->isVisible());
    // 明细账 on the normal window maximises it again, caption unchanged
    f.Command2_Click();
    EXPECT_EQ(f.WindowState(), 2);
    EXPECT_EQ(f.Command2->text(), QStringLiteral("明细账"));
    // 明细账 switches the caption only; the next click shows the general ledger
    f.TreeView1->setSelectedItem(f.TreeView1->node(QStringLiteral("A1002")));
    f.TreeView1_Click();
    // A finished build shows Label2 and hides Label1. A build that stops shows neither.
    EXPECT_TRUE(f.Label2->isVisible());
    EXPECT_FALSE(f.Label1->isVisible());
    // Kept to show that changing the caption does not rebuild the grid; only the next click on the
    // tree does.
    const int detailRows = f.MSFlexGrid1->Rows();
    f.Command2_Click();
    EXPECT_EQ(f.Command2->text(), QStringLiteral("总账"));
    EXPECT_FALSE(f.Label2->isVisible());
    EXPECT_EQ(f.MSFlexGrid1->Rows(), detailRows);
    f.TreeView1_Click();
    EXPECT_TRUE(f.Label3->text().endsWith(QStringLiteral("总分类账")));
    EXPECT_EQ(f.MSFlexGrid1->TextMatrix(1, 0), QStringLiteral("1"));
    // The general ledger has no single vouchers, so the voucher number column is empty where the
    // detail ledger showed one.
    EXPECT_TRUE(f.MSFlexGrid1->TextMatrix(1, 3).isEmpty());
    f.Command2_Click();
    EXPECT_EQ(f.Command2->text(), QStringLiteral("明细账"));
    // the shift moves the window's own controls too, and back
    f.Command5_Click();
    // Each of these controls moves by the same 1200: 5500 to 4300, 5400 to 4200 and 5360 to 4160.
    EXPECT_EQ(f.leftOf(f.Label1), 4300);
    EXPECT_EQ(f.leftOf(f.Image2), 4200);
    EXPECT_EQ(f.leftOf(f.Command7), 4160);
    f.Command5_Click();
    EXPECT_EQ(f.leftOf(f.Label2), 5500);
    EXPECT_EQ(f.leftOf(f.Image2), 5400);
    // the picture: minimised, the main window back, everything kept
    const QString shown = f.MSFlexGrid1->TextMatrix(1, 4);
    mainShown = 0;
    f.Image2_Click();
    EXPECT_EQ(f.WindowState(), 1);
    EXPECT_EQ(mainShown, 1);
    f.open();
    EXPECT_EQ(f.WindowState(), 2);
    EXPECT_EQ(f.MSFlexGrid1->TextMatrix(1, 4), shown);
    EXPECT_FALSE(f.Label2->isVisible());
}

TEST_F(TreeWindows, YearDialogWritesTheLedgerViewLabel) {
    app::YearLabelLink got;
    // The hook plays the year dialog: it keeps a copy of the link for later checks and answers at
    // once with a caption. What the caption changes is up to the window that made the link.
    app::hooks().showLedgerYears = [&](const app::YearLabelLink& link) {
        got = link;
        link.setCaption(QStringLiteral("年度： 2023-2024"));
    };
    Form9098& picked = picker();
    const QString pickerLabel = picked.Label49->text();
    picked.Label49_Click();
    EXPECT_EQ(picked.Label49->text(), pickerLabel);   // the picker's label keeps its load text
    // The link tells where the label stands, 13200 being Label49's home position, and it is read
    // while the window is still open.
    EXPECT_EQ(got.left(), 13200);
    Form9100& f = ::ui::form<Form9100>();
    f.open();
    f.Label49_Click();
    // The same answer reaches the label here, unlike on the picker.
    EXPECT_EQ(f.Label49->text(), QStringLiteral("年度： 2023-2024"));
    app::hooks().showLedgerYears = nullptr;
    f.Label49_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("暂未提供")));
}

TEST_F(TreeWindows, TheWindowClosedLastLeavesItsWidths) {
    Form9098& a = picker();
    Form9100& b = ::ui::form<Form9100>();
    b.open();
    // Both windows save column 3 to the same setting, 71 + 3 = 74. Each Unload overwrites it, so
    // 1111 gives way to 2222.
    a.MSFlexGrid1->setColWidth(3, 1111);
    b.MSFlexGrid1->setColWidth(3, 2222);
    mainShown = 0;
    a.Unload();
    EXPECT_EQ(S::setting(*book->wb, 74).asNumber(), 1111);
    b.Unload();
    EXPECT_EQ(S::setting(*book->wb, 74).asNumber(), 2222);
    EXPECT_EQ(S::setting(*book->wb, 72).asNumber(), 1000);
    // Each closing window brings the main window back once.
    EXPECT_EQ(mainShown, 2);
    EXPECT_EQ(picker().MSFlexGrid1->ColWidth(3), 2222);
    // closed after its account set: no widths, the main window all the same
    ::ui::form<Form9098>().MSFlexGrid1->setColWidth(3, 3333);
    // The account set goes while the window is open. The Unload that follows has no workbook to
    // save 3333 to, and it must still bring back the main window.
    book.reset();
    ::ui::form<Form9098>().Unload();
    EXPECT_EQ(mainShown, 3);
}

TEST_F(TreeWindows, SwitchAndPreviewNameWhatIsWrong) {
    // The orphan has no lines. Its opening of 10 makes it a used account, so the filter switch
    // keeps it and meets the missing parent as the load step did.
    book->account(8, 22020101, 3, QStringLiteral("孤儿"), QStringLiteral("贷"), QVariant(), 10);
    Form9098& f = picker();
    ASSERT_EQ(answers.messages().size(), 3);   // the load step stops at the orphan
    // Cleared so that the next count covers the switch alone.
    answers.clear();
    // the switch stops there too, with the same three messages
    f.Command6_Click();
    ASSERT_EQ(answers.messages().size(), 3);
    EXPECT_TRUE(answers.messages()[2].contains(QStringLiteral("第 8 行第一列科目代码： 22020101")));
    answers.clear();
    // an unreadable amount of a matching line stops the preview and keeps the grid
    f.Command2_Click();
    f.TreeView1->setSelectedItem(f.TreeView1->node(QStringLiteral("A1002")));
    f.TreeView1_Click();
    const int shown = f.MSFlexGrid1->Rows();
    // Row 4 belongs to 100201, so it is a matching line for 1002. The message has to name the very
    // cell, G4.
    book->vouchers->Cells(4, layout::vcCredit).setValue(sheet::CellValue::text(QStringLiteral("二百")));
    f.TreeView1_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("凭证表 G4"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(f.MSFlexGrid1->Rows(), shown);
}

TEST_F(TreeWindows, AStoppedBuildDoesNotSayDone) {
    Form9100& f = ::ui::form<Form9100>();
    f.open();
    // Text that is no date in a matching line stops the build halfway, after the window has begun
    // its work.
    book->vouchers->Cells(4, layout::vcDate).setValue(sheet::CellValue::text(QStringLiteral("十二月")));
    f.TreeView1->setSelectedItem(f.TreeView1->node(QStringLiteral("A1002")));
    f.TreeView1_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("凭证表 A4")));
    // The label of a running build must be taken down as well, not just the finished one withheld.
    EXPECT_FALSE(f.Label1->isVisible());
    EXPECT_FALSE(f.Label2->isVisible());
}

TEST_F(TreeWindows, MissingSheetsAreNamed) {
    struct Case { const char* name; QString sheet; };
    const Case cases[] = {{"chart", layout::kChartSheet}, {"vouchers", layout::kVoucherSheet}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answerer is shared by both cases, so the last message must not come from the case
        // before.
        answers.clear();
        // Renaming makes the sheet impossible to find by name without losing it. The end of the
        // loop gives the name back, so the second case misses only its own sheet.
        book->wb->findSheet(c.sheet)->setName(QStringLiteral("改名") + c.sheet);
        Form9098& f = picker();
        EXPECT_EQ(f.TreeView1->nodeCount(), 0);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("【%1】").arg(c.sheet))) << answers.lastMessage().toStdString();
        EXPECT_TRUE(f.isVisible());
        // Unloaded so that the next picker() runs the load step again.
        f.Unload();
        book->wb->findSheet(QStringLiteral("改名") + c.sheet)->setName(c.sheet);
    }
}

// A maximised window is neither 9000 nor 5000 high. Going by that height would give the home
// height of 9000, while going by the normal height of 9000 gives 5000.
TEST_F(TreeWindows, HeightSwitchOnAMaximisedWindowGoesByItsNormalHeight) {
    Form9098& f = picker();
    f.Command2_Click();
    ASSERT_EQ(f.WindowState(), 2);
    f.Command1_Click();   // 9000 high before the maximise: back at 5000
    EXPECT_EQ(f.WindowState(), 0);
    EXPECT_NEAR(f.windowHeight(), 5000, 15);
    EXPECT_NEAR(f.windowWidth(), 6600, 15);
    EXPECT_EQ(f.heightOf(f.TreeView1), 4055);
    EXPECT_EQ(f.Command2->text(), QStringLiteral("明细账"));
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(TreeWindows, OneGridHoldsTheWheelHookAtATime) {
    Form9098& a = picker();
    Form9100& b = ::ui::form<Form9100>();
    b.open();
    // The focus handlers are called directly, so the hook is tested without depending on real
    // keyboard focus.
    a.MSFlexGrid1_GotFocus();
    EXPECT_TRUE(::ui::GridWheelHook::installedOn(&a));
    a.MSFlexGrid1_LostFocus();
    b.MSFlexGrid1_GotFocus();
    EXPECT_FALSE(::ui::GridWheelHook::installedOn(&a));
    EXPECT_TRUE(::ui::GridWheelHook::installedOn(&b));
    // the focus event of the grid itself installs it
    a.MSFlexGrid1->onGotFocus();
    EXPECT_TRUE(::ui::GridWheelHook::installedOn(&a));
    EXPECT_FALSE(::ui::GridWheelHook::installedOn(&b));
    a.Unload();   // a closing window takes its hook with it
    EXPECT_FALSE(::ui::GridWheelHook::installedOn(&a));
}
