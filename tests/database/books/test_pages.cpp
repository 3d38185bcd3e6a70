// Pages 14 and 18 of the working window on the sample account set (2025 January-March; 1221
// keeps items 4001 张伟, 4002 李娜, 4003 王强 of category 4, with openings 3,000.00 and 2,000.00
// for the first two): the tree and its used mode, the search list, the item picker Form8044,
// the general view, the find, the double-click request, the balance table's request, the
// quantity ledger with Form8045, and the two mended faults.

#include "database/books/ui/form8044.h"
#include "database/books/ui/form8045.h"
#include "database/books/ui/ledgerpage.h"
#include "database/books/ui/pageutil.h"
#include "database/books/ui/quantitypage.h"
#include "database/window/ui/controls.h"
#include "database/window/fixture.h"
#include "database/window/pages.h"
#include "platform/db/db.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/treeview.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace dbwindowtest;
using dbbooksui::Form8044;
using dbbooksui::Form8045;
using dbbooksui::LedgerPage;
using dbbooksui::QuantityLedgerPage;

namespace {

struct LedgerPageTest : WindowTest {
    QString mdb;
    // Drives the item picker when it opens modally; it is closed afterwards as it came.
    std::function<void(Form8044&)> picker;
    int pickerOpened = 0;
    std::vector<app::VoucherViewRequest> viewed;

    void SetUp() override {
        WindowTest::SetUp();
        dbbooksui::registerLedgerPages();
        dbbooksui::hooks().showVoucherView = [this] { viewed.push_back(app::state().viewer); };
        ui::setModalHook([this](ui::Form* f) {
            auto* form = dynamic_cast<Form8044*>(f);
            if (!form) return;
            ++pickerOpened;
            if (picker) picker(*form);
            if (ui::isLoaded<Form8044>()) form->Unload();
        });
    }
    void TearDown() override {
        ui::setModalHook(nullptr);
        dbbooksui::hooks() = dbbooksui::Hooks{};
        WindowTest::TearDown();
    }
    void openOn(const QString& path, int tab = dbwindow::kLedgerPage) {
        mdb = path;
        open(mdb);
        work().openPage(tab);
        QApplication::processEvents();
    }
    void sql(const QString& statement) {
        db::Connection c(mdb.isEmpty() ? sample() : mdb);
        c.execute(statement);
    }
    LedgerPage& page() { return *dbbooksui::ledgerPage(); }
    ui::FlexGrid& grid() { return *page().MSFlexGrid5; }
    void clickNode(const QString& code) {
        const ui::TreeNode n = page().TreeView3->node(QStringLiteral("A") + code);
        ASSERT_FALSE(n.isNull()) << code.toStdString();
        page().TreeView3->setSelectedItem(n);
        page().TreeView3_Click();
    }
    QString cell(int r, int c) { return grid().TextMatrix(r, c); }
    QString label(int r) { return cell(r, 4).trimmed(); }
    // The last numbered row of the grid.
    int numbered() {
        int last = 0;
        for (int r = 1; r < grid().Rows(); ++r)
            if (!cell(r, 0).isEmpty()) last = r;
        return last;
    }
};

TEST_F(LedgerPageTest, TreeClickBuildsTheYearWithMonthAndYearTotals) {
    openOn(sample());
    EXPECT_EQ(page().Label49->text(), QStringLiteral("年度： 2025-2025"));
    EXPECT_EQ(page().Command30->text(), QStringLiteral("////"));
    clickNode(QStringLiteral("1122"));
    EXPECT_EQ(page().Label4->text(), QStringLiteral("科目名称： 1122  应收账款"));
    EXPECT_EQ(grid().Rows(), 30);
    EXPECT_EQ(label(1), QStringLiteral("期初余额"));
    EXPECT_EQ(cell(1, 8), QStringLiteral("154,810.00"));
    // three months, each closed by its two total rows; the row after is numbered only
    EXPECT_EQ(label(22), QStringLiteral("本月合计"));
    EXPECT_EQ(label(23), QStringLiteral("本年累计"));
    EXPECT_EQ(cell(23, 5), QStringLiteral("627,150.00"));
    EXPECT_EQ(cell(23, 6), QStringLiteral("459,910.00"));
    EXPECT_EQ(cell(23, 8), QStringLiteral("322,050.00"));
    EXPECT_EQ(numbered(), 24);
    grid().setRow(23);
    grid().setCol(4);
    EXPECT_EQ(grid().CellBackColor(), dbbooksui::kTotalColour);
    grid().setRow(2);
    EXPECT_NE(grid().CellBackColor(), dbbooksui::kTotalColour);
    // the current cell went to row 1, column 5 (the opening row has no debit)

    // the general view shows the opening and total rows only, at the next build
    page().Command34_Click();
    EXPECT_EQ(page().Command34->text(), QStringLiteral("总账"));
    EXPECT_EQ(numbered(), 24);
    clickNode(QStringLiteral("1122"));
    EXPECT_EQ(numbered(), 8);
    EXPECT_EQ(label(7), QStringLiteral("本年累计"));
    EXPECT_EQ(cell(7, 8), QStringLiteral("322,050.00"));
    EXPECT_EQ(cell(8, 1), QString());
}

TEST_F(LedgerPageTest, ItemPickerPicksAndRebuildsBehindIt) {
    openOn(sample());
    page().Check1->setChecked(true);
    std::vector<QString> captions;
    picker = [&](Form8044& f) {
        // opening picks the first line
        captions.push_back(page().Label4->text());
        ASSERT_EQ(f.List1->count(), 3);
        EXPECT_EQ(f.List1->item(0)->text(), QStringLiteral("4001    张伟"));
        f.List1->setCurrentRow(1);
        captions.push_back(page().Label4->text());
        // a search that finds nothing leaves the pick; Enter with an empty list does nothing
        f.Text2->setText(QStringLiteral("没有这个"));
        EXPECT_EQ(f.List1->count(), 0);
        f.Text2_KeyDown(13);
        EXPECT_TRUE(ui::isLoaded<Form8044>());
        f.Text2->setText(QStringLiteral("李"));
        // Enter picks the first line and closes
        f.Text2_KeyDown(13);
        EXPECT_FALSE(ui::isLoaded<Form8044>());
    };
    clickNode(QStringLiteral("1221"));
    EXPECT_EQ(pickerOpened, 1);
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0], QStringLiteral("科目名称： 1221  其他应收款【4001 张伟】"));
    EXPECT_EQ(captions[1], QStringLiteral("科目名称： 1221  其他应收款【4002 李娜】"));
    EXPECT_EQ(page().Label4->text(), QStringLiteral("科目名称： 1221  其他应收款【4002 李娜】"));
    EXPECT_EQ(cell(1, 8), QStringLiteral("2,000.00"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("记-20"));

    // without 项 目 no picker opens and the whole account is shown
    page().Check1->setChecked(false);
    clickNode(QStringLiteral("1221"));
    EXPECT_EQ(pickerOpened, 1);
    EXPECT_EQ(page().Label4->text(), QStringLiteral("科目名称： 1221  其他应收款"));
    EXPECT_EQ(cell(1, 8), QStringLiteral("5,000.00"));
}

TEST_F(LedgerPageTest, PickerLeafFlagAndDoubleClick) {
    sql(QStringLiteral("INSERT INTO 项目核算表 (项目代码, 级次, 项目名称, 排序代码, 项目代码及全名称) "
                       "VALUES ('4001001', 2, '差旅', '4001001000000000000', '4001001\t张伟-差旅')"));
    openOn(sample());
    page().Check1->setChecked(true);
    std::vector<bool> leaves;
    picker = [&](Form8044& f) {
        ASSERT_EQ(f.List1->count(), 4);
        leaves.push_back(page().item().leaf);   // 4001, followed by 4001001
        f.List1->setCurrentRow(1);
        leaves.push_back(page().item().leaf);
        // the last line is a leaf; a double-click takes it without a build and closes
        f.List1->setCurrentRow(3);
        f.List1_DblClick();
    };
    clickNode(QStringLiteral("1221"));
    EXPECT_EQ(leaves, (std::vector<bool>{false, true}));
    EXPECT_EQ(page().item().code, QStringLiteral("4003"));
    EXPECT_TRUE(page().item().leaf);
    EXPECT_EQ(page().Label4->text(), QStringLiteral("科目名称： 1221  其他应收款【4003 王强】"));
}

// Fault: an item picked for one account stayed in force for the next one whose picker had
// nothing to offer, filtering and titling its ledger with the old item.
TEST_F(LedgerPageTest, ATreeClickStartsWithoutTheEarlierItem) {
    sql(QStringLiteral("DELETE FROM 项目核算表 WHERE substr(项目代码,1,1)='3'"));
    openOn(sample());
    page().Check1->setChecked(true);
    clickNode(QStringLiteral("1221"));
    EXPECT_EQ(page().item().code, QStringLiteral("4001"));
    int listed = -1;
    picker = [&](Form8044& f) { listed = f.List1->count(); };
    clickNode(QStringLiteral("560204"));
    EXPECT_EQ(listed, 0);
    EXPECT_FALSE(page().item().any());
    EXPECT_EQ(page().Label4->text(), QStringLiteral("科目名称： 560204  管理费用-差旅费"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("记-9"));
    EXPECT_EQ(cell(1, 5), QStringLiteral("2,860.00"));
}

// Fault: an empty request built a ledger of every voucher line under an empty title.
TEST_F(LedgerPageTest, AnEmptyOrNonDigitCodeLeavesTheLedger) {
    openOn(sample());
    clickNode(QStringLiteral("1122"));
    const QString caption = page().Label4->text();
    const int rows = grid().Rows();
    for (const char* code : {"", "科目", "11 22"}) {
        dbwindow::LedgerRequest r;
        r.account = QString::fromUtf8(code);
        page().buildLedger(r, dbbooksui::LedgerSource::Tree);
        EXPECT_EQ(page().Label4->text(), caption) << code;
        EXPECT_EQ(grid().Rows(), rows) << code;
        EXPECT_EQ(cell(2, 3), QStringLiteral("记-5")) << code;
    }
    // the search list with nothing selected asks for nothing
    page().Text23_Click();
    ASSERT_TRUE(page().List3->isVisible());
    page().List3->setCurrentRow(-1);
    page().List3_Click();
    EXPECT_EQ(page().Label4->text(), caption);
}

TEST_F(LedgerPageTest, SearchListUsedTreeAndWidth) {
    openOn(sample());
    // used mode: 100203-100205, 1012 and 1121 have neither lines nor openings
    page().Command30_Click();
    EXPECT_EQ(page().Command30->text(), QStringLiteral("//"));
    EXPECT_EQ(app::state().ledger.g_usedAccountsOnly, 1);
    for (const char* used : {"1001", "1002", "100201", "1122", "112201", "1221"})
        EXPECT_FALSE(page().TreeView3->node(QStringLiteral("A") + QString::fromUtf8(used)).isNull()) << used;
    for (const char* unused : {"100203", "1012", "1121"})
        EXPECT_TRUE(page().TreeView3->node(QStringLiteral("A") + QString::fromUtf8(unused)).isNull()) << unused;
    EXPECT_EQ(page().TreeView3->node(QStringLiteral("A100201")).Parent().Key(), QStringLiteral("A1002"));
    page().Command30_Click();
    EXPECT_FALSE(page().TreeView3->node(QStringLiteral("A1012")).isNull());

    // the search list takes the tree's place; texts are matched literally
    page().Text23_Click();
    EXPECT_TRUE(page().List3->isVisible());
    EXPECT_FALSE(page().TreeView3->isVisible());
    struct Case {
        const char* text;
        int count;
        const char* first;
    };
    for (const Case& c : {Case{"银行", 6, "1002\t银行存款"}, Case{"%", 0, ""}, Case{"_", 0, ""}, Case{"'", 0, ""},
                          Case{"10020", 5, "100201\t银行存款-工商银行"}}) {
        page().Text23->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(page().List3->count(), c.count) << c.text;
        if (c.count) {
            EXPECT_EQ(page().List3->item(0)->text(), QString::fromUtf8(c.first)) << c.text;
        }
    }
    page().List3->setCurrentRow(0);
    page().List3_Click();
    EXPECT_EQ(page().Label4->text(), QStringLiteral("科目名称： 100201  银行存款-工商银行"));

    // 收 /展 twice and /// twice come back to where they began
    const QRect tree = page().TreeView3->geometry(), gridAt = grid().geometry(), label4 = page().Label4->geometry();
    page().Command31_Click();
    EXPECT_EQ(page().Command31->text(), QStringLiteral("\\\\\\"));
    EXPECT_LT(page().TreeView3->width(), tree.width());
    page().Command31_Click();
    EXPECT_EQ(page().Command31->text(), QStringLiteral("///"));
    EXPECT_EQ(page().TreeView3->geometry(), tree);
    EXPECT_EQ(grid().geometry(), gridAt);
    EXPECT_EQ(page().Label4->geometry(), label4);
}

// The keyboard leaves the ledger grid: Tab goes on to the page's buttons and search boxes, the
// current cell stays, and Shift+Tab comes back to the grid.
TEST_F(LedgerPageTest, TabFromTheGridReachesTheButtonsBesideIt) {
    openOn(sample());
    clickNode(QStringLiteral("1122"));
    QWidget* w = grid().window();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    grid().setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &grid());
    const int row = grid().Row(), col = grid().Col();
    QTest::keyClick(&grid(), Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, &grid());
    EXPECT_EQ(grid().Row(), row);
    EXPECT_EQ(grid().Col(), col);
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &grid());
    // round the window from the grid: the page's own controls are all on the way
    QSet<QString> reached;
    QTest::keyClick(&grid(), Qt::Key_Tab);
    for (int i = 0; i < 400 && QApplication::focusWidget() && QApplication::focusWidget() != &grid(); ++i) {
        reached << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), &grid());
    for (const char* name : {"Command30", "Command31", "Command32", "Command34", "Command98"})
        EXPECT_TRUE(reached.contains(QString::fromUtf8(name))) << name;

    // down the column beside the grid, as it stands, and back up again; the boxes' frames
    // are not in the way
    const QStringList column = {QStringLiteral("Command32"), QStringLiteral("Command34"), QStringLiteral("Command30"),
                                QStringLiteral("Text23"),    QStringLiteral("Command31"), QStringLiteral("Text19"),
                                QStringLiteral("Command98")};
    grid().setFocus();
    QStringList down, up;
    for (int i = 0; i < column.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        down << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(down, column);
    for (int i = 0; i < column.size(); ++i) {
        up.prepend(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    }
    EXPECT_EQ(up, column);
    EXPECT_EQ(QApplication::focusWidget(), &grid());
}

TEST_F(LedgerPageTest, FindDoubleClickAndBalanceTableRequest) {
    openOn(sample());
    clickNode(QStringLiteral("1122"));
    // commas are removed from column 5 on: 113000 finds 113,000.00 in row 2; with its comma nothing
    page().Text19->setText(QStringLiteral("113000"));
    grid().setRow(1);
    page().Command98_Click();
    EXPECT_EQ(grid().Row(), 2);
    grid().setRow(2);
    grid().setCol(4);
    EXPECT_EQ(grid().CellBackColor(), dbbooksui::kFoundColour);
    page().Text19->setText(QStringLiteral("113,000.00"));
    page().Command98_Click();
    EXPECT_EQ(answers.messages().back(), QStringLiteral("未找到内容"));

    // a total row opens nothing; a line asks for its voucher
    grid().setRow(7);
    page().MSFlexGrid5_DblClick();
    EXPECT_TRUE(viewed.empty());
    grid().setRow(2);
    page().MSFlexGrid5_DblClick();
    ASSERT_EQ(viewed.size(), 1u);
    EXPECT_EQ(viewed[0].g_viewVoucherYear, 2025);
    EXPECT_EQ(viewed[0].g_viewVoucherMonth, 1);
    EXPECT_EQ(viewed[0].g_viewVoucherNo, QStringLiteral("记-5"));
    EXPECT_EQ(viewed[0].g_viewVoucherYearMonth, QStringLiteral("2025-01"));
    EXPECT_EQ(viewed[0].g_viewVoucherDate, vb::DateSerial(2025, 1, 9));

    // the balance table's request: from another tab, an item row and an unclassified row
    work().openPage(dbwindow::kVoucherQueryPage);
    dbwindow::LedgerRequest r{QStringLiteral("1221"), QStringLiteral("4001"), QStringLiteral("4001 张伟"), 4};
    ASSERT_TRUE(dbbooksui::openLedger(r));
    EXPECT_EQ(work().Tab(), dbwindow::kLedgerPage);
    EXPECT_EQ(pickerOpened, 0);
    EXPECT_EQ(page().Label4->text(), QStringLiteral("科目名称： 1221  其他应收款【4001 张伟】"));
    EXPECT_EQ(cell(1, 8), QStringLiteral("3,000.00"));
    ASSERT_TRUE(dbbooksui::openLedger({QStringLiteral("1221"), QStringLiteral("xxxx"), QStringLiteral("xxxx 辅助核算未分类"), 0}));
    EXPECT_EQ(page().Label4->text(), QStringLiteral("科目名称： 1221  其他应收款"));
    EXPECT_EQ(cell(1, 8), QStringLiteral("5,000.00"));
}

// 140501 办公用纸 made a quantity account (opening 1,800 boxes worth 180,000.00), its lines given
// quantities of one box per 100.00.
TEST_F(LedgerPageTest, QuantityLedgerThroughItsPicker) {
    sql(QStringLiteral("UPDATE 科目设置表 SET 是否数量核算科目='是', 计量单位='箱', 年初余额数量借方=1800 WHERE 科目编码='140501'"));
    sql(QStringLiteral("UPDATE 凭证表 SET 数量借方=本币借方/100 WHERE 科目代码='140501' AND 本币借方 IS NOT NULL"));
    sql(QStringLiteral("UPDATE 凭证表 SET 数量贷方=本币贷方/100 WHERE 科目代码='140501' AND 本币贷方 IS NOT NULL"));
    openOn(sample(), dbwindow::kQuantityLedgerPage);
    QuantityLedgerPage& q = *dbbooksui::quantityLedgerPage();
    EXPECT_EQ(q.Label42->text(), QStringLiteral("年度： 2025-2025"));
    q.Label43_Click();
    ASSERT_TRUE(ui::isLoaded<Form8045>());
    Form8045& f = ui::form<Form8045>();
    ASSERT_EQ(f.List1->count(), 1);
    EXPECT_EQ(f.List1->item(0)->text(), QStringLiteral("140501    库存商品-办公用纸"));
    // 确  定 without a selection asks for one
    f.Command1_Click();
    EXPECT_EQ(answers.messages().back(), QStringLiteral("请先选择左侧会计科目"));
    // taking the focus chooses no account; a click builds and leaves the picker open
    f.List1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(q.Label43->text(), QStringLiteral("点击选择会计科目"));
    f.List1->setCurrentRow(0);
    f.List1_Click();
    EXPECT_TRUE(ui::isLoaded<Form8045>());
    EXPECT_EQ(q.Label43->text(), QStringLiteral("科目名称： 140501  库存商品-办公用纸"));
    EXPECT_EQ(q.Label46->text(), QStringLiteral("数量单位： 箱"));
    ui::FlexGrid& g = *q.MSFlexGrid18;
    auto row = [&](int r) {
        QStringList cells;
        for (int c = 1; c < 15; ++c) cells << g.TextMatrix(r, c).trimmed();
        return cells.join(QLatin1Char('|'));
    };
    EXPECT_EQ(row(1), QStringLiteral("2025-01|1||期初余额|||||||借|1800|100|180,000.00"));
    EXPECT_EQ(row(2), QStringLiteral("2025-01|10|记-6|%1|600|100|60,000.00||||借|2400|100|240,000.00").arg(g.TextMatrix(2, 4)));
    EXPECT_EQ(row(4), QStringLiteral("2025-01|||本月合计|600|100|60,000.00|600|100|60,000.00|借|1800|100|180,000.00"));
    // Enter with no match does nothing; with one it builds and closes
    f.Text2->setText(QStringLiteral("没有"));
    f.Text2_KeyDown(13);
    EXPECT_TRUE(ui::isLoaded<Form8045>());
    f.Text2->setText(QStringLiteral("办公"));
    f.Text2_KeyDown(13);
    EXPECT_FALSE(ui::isLoaded<Form8045>());

    // an empty request leaves the ledger and its captions
    q.BuildDbQuantityLedger(QStringLiteral("科目"));
    EXPECT_EQ(q.Label43->text(), QStringLiteral("科目名称： 140501  库存商品-办公用纸"));
}

} // namespace
