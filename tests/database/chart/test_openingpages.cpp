// Pages 8 (账套期初余额), 9 (报表公式) and 11 (项目核算期初余额录入) on the sample account set:
// typing openings through the overlay editor with real keys, the roll-up and save at each
// activation, Enter, 保存 and a tab change, view mode writing nothing, the trial balance; the
// line list of an eligible cell and its double-click; Form8042 and the page's delete.

#include "database/chart/itemopenings.h"
#include "database/chart/openings.h"
#include "database/chart/reportlines.h"
#include "database/chart/ui/forms.h"
#include "database/chart/ui/openingpages.h"
#include "database/chart/ui/pages.h"
#include "database/window/fixture.h"
#include "database/window/pages.h"
#include "fixture.h"
#include "platform/ui/textbox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace dbwindowtest;
using namespace dbchartui;

namespace {

struct OpeningPagesTest : WindowTest {
    QString mdb;
    void SetUp() override {
        WindowTest::SetUp();
        registerChartPages();
        mdb = sample();
        open(mdb);
    }
    template <class Page>
    Page& visit(int number, Page* (*find)()) {
        work().openPage(number);
        QApplication::processEvents();
        return *find();
    }
    OpeningPage& openings() { return visit(dbwindow::kOpeningsPage, &openingPage); }
    ReportLinePage& lines() { return visit(dbwindow::kReportFormulaPage, &reportLinePage); }
    ItemOpeningPage& itemOpenings() { return visit(dbwindow::kItemOpeningsPage, &itemOpeningPage); }
    static int rowOf(const ui::FlexGrid& g, const QString& code) {
        for (int r = 1; r < g.Rows(); ++r)
            if (g.TextMatrix(r, 1) == code) return r;
        return 0;
    }
    db::Connection connect() { return db::Connection(mdb, store::accountSetRequirements()); }
    std::optional<QString> stored(const QString& code, const QString& field) {
        db::Connection c = connect();
        return charttest::account(c, code, field);
    }
    // A click on a cell of the opening grid.
    static void activate(OpeningPage& p, int row, int col) {
        p.MSFlexGrid10->setRow(row);
        p.MSFlexGrid10->setCol(col);
        p.MSFlexGrid10_Click();
    }
    static void enterMode(OpeningPage& p) {
        if (!p.entryMode()) p.Command57_Click();
    }
};

} // namespace

TEST_F(OpeningPagesTest, TypedLeafRollsUpAtTheNextActivation) {
    OpeningPage& p = openings();
    ui::FlexGrid& g = *p.MSFlexGrid10;
    const int bank = rowOf(g, QStringLiteral("1002")), cmb = rowOf(g, QStringLiteral("100203"));
    ASSERT_GT(cmb, 0);
    EXPECT_EQ(g.Rows(), rowOf(g, QStringLiteral("6803")) + 3);
    EXPECT_EQ(g.TextMatrix(bank, dbchart::ocDebit), QStringLiteral("730,320.50"));
    EXPECT_EQ(g.Row(), g.Rows() - 2);   // the first blank row is current

    // view mode: the hint, the editor stays hidden and nothing is written
    activate(p, cmb, dbchart::ocDebit);
    EXPECT_EQ(answers.lastMessage(), dbchart::kEntryModeHint);
    EXPECT_FALSE(p.Text14->isVisible());

    enterMode(p);
    EXPECT_EQ(p.Command57->text(), QStringLiteral("保存"));
    activate(p, cmb, dbchart::ocDebit);
    ASSERT_TRUE(p.Text14->isVisible());
    QTest::keyClicks(p.Text14, QStringLiteral("1,234.5"));
    EXPECT_EQ(p.Text14->Text(), QStringLiteral("1234.5"));
    EXPECT_EQ(g.TextMatrix(cmb, dbchart::ocDebit), QStringLiteral("1,234.50"));
    EXPECT_TRUE(p.dirty());
    // not yet written: the parent still shows and stores its old sum
    EXPECT_EQ(stored(QStringLiteral("100203"), QStringLiteral("年初余额本币借方")), std::nullopt);
    activate(p, bank, 3);
    EXPECT_EQ(g.TextMatrix(bank, dbchart::ocDebit), QStringLiteral("731,555.00"));
    EXPECT_EQ(stored(QStringLiteral("1002"), QStringLiteral("年初余额本币借方")), QStringLiteral("731555"));
    EXPECT_EQ(stored(QStringLiteral("100203"), QStringLiteral("年初余额本币借方")), QStringLiteral("1234.5"));
    EXPECT_FALSE(p.dirty());

    // 试算 over the grid's leaves
    answers.clear();
    p.Command58_Click();
    EXPECT_EQ(answers.lastMessage(),
              QStringLiteral("借方合计：   1,486,465.00\r\n贷方合计：   1,485,230.50\r\n借贷方差额： 1,234.50"));
}

TEST_F(OpeningPagesTest, EditorKeystrokesAndRefusals) {
    OpeningPage& p = openings();
    ui::FlexGrid& g = *p.MSFlexGrid10;
    enterMode(p);
    const int leaf = rowOf(g, QStringLiteral("100204"));
    g.setTextMatrix(leaf, dbchart::ocCredit, QStringLiteral("5.00"));
    activate(p, leaf, dbchart::ocDebit);
    QTest::keyClicks(p.Text14, QStringLiteral("7"));
    // a letter, an exponent and brackets are refused; the cell keeps the last number
    for (const QString& bad : {QStringLiteral("7a"), QStringLiteral("7E3"), QStringLiteral("(7)")}) {
        activate(p, leaf, dbchart::ocDebit);
        answers.clear();
        p.Text14->selectAll();
        QTest::keyClicks(p.Text14, bad);
        EXPECT_EQ(answers.lastMessage(), dbchart::kOpeningNotANumber) << bad.toStdString();
        EXPECT_EQ(g.TextMatrix(leaf, dbchart::ocDebit), QStringLiteral("7.00")) << bad.toStdString();
    }
    // the other side was emptied by the first number; emptying the editor empties the cell
    EXPECT_EQ(g.TextMatrix(leaf, dbchart::ocCredit), QString());
    p.Text14->selectAll();
    QTest::keyClick(p.Text14, Qt::Key_Delete);
    EXPECT_EQ(g.TextMatrix(leaf, dbchart::ocDebit), QString());

    // no editor and no message on the wrong side, without currency or unit, or on a parent
    answers.clear();
    const struct {
        QString code;
        int col;
    } closed[] = {{QStringLiteral("100204"), dbchart::ocCredit},
                  {QStringLiteral("100204"), dbchart::ocForeignDebit},
                  {QStringLiteral("100204"), dbchart::ocQuantityDebit},
                  {QStringLiteral("1002"), dbchart::ocDebit}};
    for (const auto& k : closed) {
        activate(p, rowOf(g, k.code), k.col);
        EXPECT_FALSE(p.Text14->isVisible()) << k.code.toStdString() << " " << k.col;
    }
    EXPECT_TRUE(answers.messages().isEmpty());

    // keys on the grid: the hint of columns 0-7 and of parents
    const struct {
        QString code;
        int col;
        QString hint;
    } hints[] = {{QStringLiteral("100204"), 3, dbchart::kOtherColumnsHint},
                 {QStringLiteral("1002"), dbchart::ocDebit, dbchart::kParentRowHint}};
    for (const auto& k : hints) {
        answers.clear();
        g.setRow(rowOf(g, k.code));
        g.setCol(k.col);
        int key = 'x';
        p.MSFlexGrid10_KeyPress(key);
        EXPECT_EQ(answers.lastMessage(), k.hint);
    }
}

// Enter on a leaf whose next row is a parent opens no editor there: the grid keeps the keys,
// and a letter typed next is answered with the parent hint, not taken by another control.
TEST_F(OpeningPagesTest, KeysAfterEnterOntoAParentRowGetItsHint) {
    OpeningPage& p = openings();
    ui::FlexGrid& g = *p.MSFlexGrid10;
    enterMode(p);
    const auto parent = [&](int r) { return g.TextMatrix(r + 1, dbchart::ocLevel).toInt() > g.TextMatrix(r, dbchart::ocLevel).toInt(); };
    int leaf = 0;
    for (int r = 1; r + 2 < g.Rows() - 2 && !leaf; ++r)
        if (g.TextMatrix(r, dbchart::ocSide) == QStringLiteral("借") && !parent(r) && parent(r + 1)) leaf = r;
    ASSERT_GT(leaf, 0);
    activate(p, leaf, dbchart::ocDebit);
    ASSERT_TRUE(p.Text14->isVisible());
    QTest::keyClick(p.Text14, Qt::Key_Return);
    EXPECT_EQ(g.Row(), leaf + 1);
    EXPECT_FALSE(p.Text14->isVisible());
    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys, &g);
    answers.clear();
    QTest::keyClicks(keys, QStringLiteral("a"));
    EXPECT_EQ(answers.messages(), QStringList{dbchart::kParentRowHint});
}

// Before 录入 the page says how amounts are typed: the side rule stands above the grid, and a
// key on an amount is answered with the 录入 hint rather than lost without a word.
TEST_F(OpeningPagesTest, BeforeEntryModeTheRuleShowsAndTypingIsAnswered) {
    OpeningPage& p = openings();
    ui::FlexGrid& g = *p.MSFlexGrid10;
    ASSERT_TRUE(p.creditRule->isVisible());
    EXPECT_TRUE(p.creditRule->text().contains(QStringLiteral("如为贷方余额，请按借方负数录入")));
    EXPECT_LE(p.creditRule->geometry().bottom(), g.geometry().top());
    const int leaf = rowOf(g, QStringLiteral("100204"));
    g.setRow(leaf);
    g.setCol(dbchart::ocDebit);
    const QString before = g.TextMatrix(leaf, dbchart::ocDebit);
    answers.clear();
    QTest::keyClicks(&g, QStringLiteral("5"));
    EXPECT_EQ(answers.messages(), QStringList{dbchart::kEntryModeHint});
    EXPECT_EQ(g.TextMatrix(leaf, dbchart::ocDebit), before);
    EXPECT_FALSE(p.Text14->isVisible());
}

// Enter moves the view only as far as the next row needs: a row that shows stays where the
// user sees it (the view once jumped ten rows once the row was twenty below the top, and the
// next click went to another account), and a row below the view is scrolled just into it.
TEST_F(OpeningPagesTest, EnterKeepsTheViewWhereTheUserAims) {
    OpeningPage& p = openings();
    ui::FlexGrid& g = *p.MSFlexGrid10;
    enterMode(p);
    const auto sideColumn = [&](int r) {
        return g.TextMatrix(r, dbchart::ocSide) == QStringLiteral("贷") ? int(dbchart::ocCredit) : int(dbchart::ocDebit);
    };
    // a leaf with a leaf after it, from the twenty-first row on
    int leaf = 0;
    for (int r = 21; r < g.Rows() - 4 && !leaf; ++r) {
        activate(p, r, sideColumn(r));
        const bool editable = p.Text14->isVisible();
        activate(p, r + 1, sideColumn(r + 1));
        if (editable && p.Text14->isVisible()) leaf = r;
    }
    ASSERT_GT(leaf, 0);
    const double rowTwips = g.RowHeight(leaf);
    const auto viewportBottom = [&] { return ui::toTwips(g.viewport()->geometry().bottom() + 1); };
    struct Case {
        const char* name;
        int rowsShown;   // the grid's height in rows
        int rowsAbove;   // rows between the top row and the leaf
    } const cases[] = {
        {"twenty rows below the top of a tall grid", 40, 20},
        {"the last row a short grid shows", 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // wide enough for every column: no horizontal scroll bar takes a row's room
        g.resize(ui::twips(20000), ui::twips(rowTwips * (c.rowsShown + 1.5)));
        g.setTopRow(leaf - c.rowsAbove);
        activate(p, leaf, sideColumn(leaf));
        ASSERT_TRUE(p.Text14->isVisible());
        const int top = g.TopRow();
        const bool nextShows = g.CellTop() + 2 * g.CellHeight() <= viewportBottom();
        ASSERT_EQ(nextShows, c.rowsAbove + 1 < c.rowsShown);
        QTest::keyClick(p.Text14, Qt::Key_Return);
        EXPECT_EQ(g.Row(), leaf + 1);
        // the new row shows whole, with the editor on it
        EXPECT_LE(g.CellTop() + g.CellHeight(), viewportBottom());
        ASSERT_TRUE(p.Text14->isVisible());
        const int middle = p.Text14->geometry().center().y();
        EXPECT_TRUE(middle > g.geometry().top() && middle < g.geometry().bottom()) << middle;
        if (nextShows) {
            EXPECT_EQ(g.TopRow(), top);   // nothing moved
        } else {
            // moved no further than needed: one row less and the new row would not show whole
            ASSERT_GT(g.TopRow(), top);
            g.setTopRow(g.TopRow() - 1);
            EXPECT_GT(g.CellTop() + g.CellHeight(), viewportBottom());
        }
    }
}

TEST_F(OpeningPagesTest, EnterOnTheLastRowsSaveAndLeavingTheTab) {
    OpeningPage& p = openings();
    ui::FlexGrid& g = *p.MSFlexGrid10;
    enterMode(p);
    const int last = g.Rows() - 3;
    const int side = g.TextMatrix(last, dbchart::ocSide) == QStringLiteral("借") ? dbchart::ocDebit : dbchart::ocCredit;
    // Enter on the last account row moves to the first blank row and opens the editor there
    activate(p, last, side);
    ASSERT_TRUE(p.Text14->isVisible());
    QTest::keyClick(p.Text14, Qt::Key_Return);
    EXPECT_EQ(g.Row(), last + 1);
    EXPECT_TRUE(p.Text14->isVisible());
    QTest::keyClicks(p.Text14, QStringLiteral("9"));
    QTest::keyClick(p.Text14, Qt::Key_Return);
    EXPECT_EQ(g.Row(), last + 2);
    QTest::keyClick(p.Text14, Qt::Key_Return);
    EXPECT_EQ(g.Row(), last + 2);
    EXPECT_FALSE(p.Text14->isVisible());
    EXPECT_FALSE(p.dirty());   // blank rows are never saved

    // a typed amount followed by 保存: the parents are rolled up before the write
    const int cash = rowOf(g, QStringLiteral("112204"));
    activate(p, cash, dbchart::ocDebit);
    QTest::keyClicks(p.Text14, QStringLiteral("190"));
    p.Command57_Click();
    EXPECT_EQ(p.Command57->text(), QStringLiteral("录入"));
    EXPECT_EQ(stored(QStringLiteral("1122"), QStringLiteral("年初余额本币借方")), QStringLiteral("155000"));

    // typed, then another tab: saved with its roll-up, and still there on coming back
    enterMode(p);
    activate(p, cash, dbchart::ocDebit);
    p.Text14->selectAll();
    QTest::keyClicks(p.Text14, QStringLiteral("-10"));
    work().openPage(dbwindow::kChartPage);
    EXPECT_EQ(stored(QStringLiteral("112204"), QStringLiteral("年初余额本币借方")), QStringLiteral("-10"));
    EXPECT_EQ(stored(QStringLiteral("1122"), QStringLiteral("年初余额本币借方")), QStringLiteral("154800"));
    OpeningPage& again = openings();
    EXPECT_EQ(again.MSFlexGrid10->TextMatrix(rowOf(g, QStringLiteral("112204")), dbchart::ocDebit), QStringLiteral("-10.00"));

    // closing the main window asks; 否 keeps the file as it was, 是 rolls up and saves
    activate(again, cash, dbchart::ocDebit);
    again.Text14->selectAll();
    QTest::keyClicks(again.Text14, QStringLiteral("20"));
    answers.pushMessage(ui::vbNo);
    EXPECT_TRUE(again.askUnsavedWork());
    EXPECT_EQ(stored(QStringLiteral("112204"), QStringLiteral("年初余额本币借方")), QStringLiteral("-10"));
    answers.pushMessage(ui::vbCancel);
    EXPECT_FALSE(again.askUnsavedWork());
    answers.pushMessage(ui::vbYes);
    EXPECT_TRUE(again.askUnsavedWork());
    EXPECT_EQ(stored(QStringLiteral("1122"), QStringLiteral("年初余额本币借方")), QStringLiteral("154830"));
}

// 50,000 typed on the leaf 100201, then its first sub-account added through Form8007: the
// question about 100201's voucher lines (否 adds nothing), then the sub-account holds the
// 50,000 with the lines, 试算 is as before, and a click in entry mode keeps the file's amounts.
TEST_F(OpeningPagesTest, FirstSubAccountKeepsItsParentsOpening) {
    OpeningPage& p = openings();
    ui::FlexGrid& g = *p.MSFlexGrid10;
    const QString parent = QStringLiteral("100201"), child = QStringLiteral("10020101");
    enterMode(p);
    activate(p, rowOf(g, parent), dbchart::ocDebit);
    p.Text14->selectAll();
    QTest::keyClicks(p.Text14, QStringLiteral("50000"));
    p.Command57_Click();
    ASSERT_EQ(stored(parent, QStringLiteral("年初余额本币借方")), QStringLiteral("50000"));
    answers.clear();
    p.Command58_Click();
    const QString trial = answers.lastMessage();
    qint64 parentLines = 0;
    {
        db::Connection c = connect();
        parentLines = charttest::rows(c, QStringLiteral("凭证表"), QStringLiteral("科目代码=?"), {db::Variant(parent)});
    }
    ASSERT_GT(parentLines, 0);

    ui::setModalHook([&](ui::Form* f) {
        if (auto* w = dynamic_cast<Form8007*>(f)) {
            w->Text14->setText(child);
            w->Text14_LostFocus();
            w->Text15->setText(QStringLiteral("基本户"));
            w->Command5_Click();
        }
        if (ui::findForm(f->Name())) f->Unload();
    });
    work().openPage(dbwindow::kChartPage);
    answers.clear();
    answers.pushMessage(ui::vbNo);
    chartPage()->Command22_Click();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].contains(QStringLiteral("已在凭证中使用"))) << answers.messages()[0].toStdString();
    EXPECT_EQ(answers.shown()[0].flags & ui::vbYesNo, ui::vbYesNo);
    EXPECT_EQ(stored(child, QStringLiteral("科目编码")), std::nullopt);

    answers.clear();
    answers.pushMessage(ui::vbYes);
    chartPage()->Command22_Click();
    ui::setModalHook(nullptr);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("保存成功\r\n上级科目 100201 的期初余额已转入新科目 10020101。\r\n上级科目 100201 的 %1 "
                                                   "行凭证已转入新科目 10020101。")
                                         .arg(parentLines));
    EXPECT_EQ(stored(child, QStringLiteral("年初余额本币借方")), QStringLiteral("50000"));

    OpeningPage& again = openings();
    ui::FlexGrid& h = *again.MSFlexGrid10;
    ASSERT_GT(rowOf(h, child), 0);
    EXPECT_EQ(h.TextMatrix(rowOf(h, child), dbchart::ocDebit), QStringLiteral("50,000.00"));
    answers.clear();
    again.Command58_Click();
    EXPECT_EQ(answers.messages(), QStringList{trial});
    enterMode(again);
    answers.clear();
    activate(again, rowOf(h, child), dbchart::ocDebit);
    activate(again, rowOf(h, QStringLiteral("1001")), dbchart::ocDebit);
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('|').toStdString();
    for (const QString& code : {parent, child})
        EXPECT_EQ(stored(code, QStringLiteral("年初余额本币借方")), QStringLiteral("50000")) << code.toStdString();
    db::Connection c = connect();
    EXPECT_EQ(charttest::rows(c, QStringLiteral("凭证表"), QStringLiteral("科目代码=?"), {db::Variant(child)}), parentLines);
}

// A file that already lost the link (a sub-account added without taking its parent's amount):
// 试算 names the parent, a save asks before rolling it up (否 saves nothing), and once the amount
// is typed on the sub-account the save asks no more.
TEST_F(OpeningPagesTest, ParentThatDiffersFromItsChildrenIsNamedAndAskedAbout) {
    const QString parent = QStringLiteral("100201"), child = QStringLiteral("10020101");
    {
        db::Connection c = connect();
        // 1002 agrees with its children before the sub-account comes
        c.execute(QStringLiteral("UPDATE 科目设置表 SET 年初余额本币借方=年初余额本币借方+50000-(SELECT coalesce(年初余额本币借方, 0) "
                                 "FROM 科目设置表 WHERE 科目编码=?) WHERE 科目编码='1002'"),
                  {db::Variant(parent)});
        c.execute(QStringLiteral("UPDATE 科目设置表 SET 年初余额本币借方=50000 WHERE 科目编码=?"), {db::Variant(parent)});
        charttest::addAccountRow(c, child, 3, QStringLiteral("基本户"));
    }
    OpeningPage& p = openings();
    ui::FlexGrid& g = *p.MSFlexGrid10;
    // 100201 and, through it, 1002
    const std::vector<dbchart::OpeningMismatch> both = p.staleParents();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].code, QStringLiteral("1002"));
    EXPECT_EQ(both[1].code, parent);
    EXPECT_EQ(both[1].stored, QStringLiteral("50,000.00/-"));
    EXPECT_EQ(both[1].rolledUp, QStringLiteral("-/-"));
    answers.clear();
    p.Command58_Click();
    EXPECT_TRUE(answers.lastMessage().endsWith(QStringLiteral("\r\n\r\n") + dbchart::parentMismatchText(both)))
        << answers.lastMessage().toStdString();

    enterMode(p);
    answers.clear();
    answers.pushMessage(ui::vbNo);
    activate(p, rowOf(g, child), dbchart::ocDebit);
    EXPECT_EQ(answers.messages().value(0), dbchart::parentRollUpQuestion(both));
    EXPECT_EQ(g.TextMatrix(rowOf(g, parent), dbchart::ocDebit), QStringLiteral("50,000.00"));
    EXPECT_EQ(stored(parent, QStringLiteral("年初余额本币借方")), QStringLiteral("50000"));
    ASSERT_TRUE(p.Text14->isVisible());
    QTest::keyClicks(p.Text14, QStringLiteral("50000"));
    answers.clear();
    QTest::keyClick(p.Text14, Qt::Key_Return);
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('|').toStdString();
    EXPECT_EQ(stored(child, QStringLiteral("年初余额本币借方")), QStringLiteral("50000"));
    EXPECT_EQ(stored(parent, QStringLiteral("年初余额本币借方")), QStringLiteral("50000"));
    EXPECT_TRUE(p.staleParents().empty());
}

// View mode writes nothing, even where the stored form would differ (a four-decimal quantity,
// a parent that disagrees with its children); an account added after the build is left alone.
TEST_F(OpeningPagesTest, ViewModeAndLateAccountsWriteNothing) {
    {
        db::Connection c = connect();
        c.execute(QStringLiteral("UPDATE 科目设置表 SET 计量单位='吨', 年初余额数量借方=1.2345 WHERE 科目编码='140501'"));
        c.execute(QStringLiteral("UPDATE 科目设置表 SET 年初余额本币借方=1 WHERE 科目编码='1405'"));
    }
    OpeningPage& p = openings();
    ui::FlexGrid& g = *p.MSFlexGrid10;
    for (int col : {int(dbchart::ocCode), int(dbchart::ocDebit), int(dbchart::ocQuantityDebit)}) activate(p, rowOf(g, QStringLiteral("140501")), col);
    EXPECT_EQ(stored(QStringLiteral("140501"), QStringLiteral("年初余额数量借方")), QStringLiteral("1.2345"));
    EXPECT_EQ(stored(QStringLiteral("1405"), QStringLiteral("年初余额本币借方")), QStringLiteral("1"));
    {
        db::Connection c = connect();
        charttest::addAccountRow(c, QStringLiteral("100206"), 2, QStringLiteral("后加"));
        c.execute(QStringLiteral("UPDATE 科目设置表 SET 年初余额本币借方=77 WHERE 科目编码='100206'"));
    }
    enterMode(p);
    answers.clear();
    activate(p, rowOf(g, QStringLiteral("140501")), dbchart::ocDebit);
    // the roll-up over the disagreeing parent was asked first (the answerer says 是)
    EXPECT_TRUE(answers.messages().value(0).contains(QStringLiteral("\r\n1405  上级科目：1.00/-"))) << answers.messages().join('|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("1405"), QStringLiteral("年初余额本币借方")), QStringLiteral("282700"));
    EXPECT_EQ(stored(QStringLiteral("140501"), QStringLiteral("年初余额数量借方")), QStringLiteral("1.2345"));
    EXPECT_EQ(stored(QStringLiteral("100206"), QStringLiteral("年初余额本币借方")), QStringLiteral("77"));
}

TEST_F(OpeningPagesTest, ReportLineListAndAssignment) {
    ReportLinePage& p = lines();
    ui::FlexGrid& g = *p.MSFlexGrid11;
    const int cash = rowOf(g, QStringLiteral("1001")), hospitality = rowOf(g, QStringLiteral("560209"));
    auto click = [&](int row, int col) {
        g.setRow(row);
        g.setCol(col);
        p.MSFlexGrid11_Click();
    };
    click(cash, 8);
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("操作提示：如需要设置或修改报表公式")));
    EXPECT_FALSE(p.List2->isVisible());
    p.Command61_Click();
    EXPECT_EQ(p.Command61->text(), QStringLiteral("编辑中"));
    click(cash, 9);   // a balance-sheet account has no fourth line
    EXPECT_FALSE(p.List2->isVisible());
    click(cash, 8);
    ASSERT_TRUE(p.List2->isVisible());
    EXPECT_EQ(p.List2->count(), 45 + 2);
    EXPECT_EQ(p.List2->item(1)->text(), QStringLiteral("流动资产："));
    // a heading is refused and the list stays; "9   存货" stores 9 with the other three fields
    answers.clear();
    p.List2->setCurrentRow(1);
    p.List2_DblClick();
    EXPECT_EQ(answers.lastMessage(), dbchart::kHeadingRefused);
    EXPECT_TRUE(p.List2->isVisible());
    p.List2->setCurrentRow(p.List2->count() - 1 - 36);
    ASSERT_EQ(p.List2->currentItem()->text(), QStringLiteral("9   存货"));
    p.List2_DblClick();
    EXPECT_FALSE(p.List2->isVisible());
    EXPECT_EQ(g.TextMatrix(cash, 8), QStringLiteral("9"));
    EXPECT_EQ(stored(QStringLiteral("1001"), QStringLiteral("归属报表项目3")), QStringLiteral("9"));
    EXPECT_EQ(stored(QStringLiteral("1001"), QStringLiteral("归属报表项目1")), QStringLiteral("1"));

    click(hospitality, 8);
    ASSERT_TRUE(p.List2->isVisible());
    EXPECT_TRUE(p.List2->item(0)->text().contains(QStringLiteral("利润表")));
    p.List2->setCurrentRow(p.List2->count() - 1);   // the clear entry
    p.List2_DblClick();
    EXPECT_EQ(stored(QStringLiteral("560209"), QStringLiteral("归属报表项目3")), std::nullopt);
    EXPECT_EQ(g.TextMatrix(hospitality, 8), QString());
}

TEST_F(OpeningPagesTest, ItemOpeningAddedThroughForm8042AndDeleted) {
    ItemOpeningPage& p = itemOpenings();
    ui::FlexGrid& g = *p.MSFlexGrid13;
    const int before = g.Rows();
    // right after a build no data row is chosen
    p.Command71_Click();
    EXPECT_EQ(answers.lastMessage(), dbchart::kChooseItemOpeningRow);

    p.Command70_Click();
    ASSERT_TRUE(ui::isLoaded<Form8042>());
    Form8042& f = ui::form<Form8042>();
    // the prompt entry before an account changes nothing
    f.Combo2->setCurrentIndex(0);
    f.Combo2_Click();
    EXPECT_EQ(f.Text17->text(), QString());
    f.Combo1->setCurrentIndex(f.Combo1->findText(QStringLiteral("1221"), Qt::MatchStartsWith));
    f.Combo1_Click();
    EXPECT_EQ(f.Text16->text(), QStringLiteral("借"));
    EXPECT_TRUE(f.Text19->isEnabled());
    EXPECT_FALSE(f.Text20->isEnabled());
    f.Combo2->setCurrentIndex(0);
    answers.clear();
    f.Combo2_Click();
    EXPECT_EQ(answers.lastMessage(), dbchart::kCategoryChosen);
    f.Combo2->setCurrentIndex(f.Combo2->findText(QStringLiteral("4003"), Qt::MatchStartsWith));
    f.Combo2_Click();
    EXPECT_EQ(f.Text17->text(), QStringLiteral("4003"));
    f.Text19->setText(QStringLiteral("-1,234.50"));
    f.Command5_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("保存成功"));
    EXPECT_EQ(f.Text14->text(), QString());
    ASSERT_EQ(g.Rows(), before + 1);
    const int row = rowOf(g, QStringLiteral("1221")) + 2;
    EXPECT_EQ(g.TextMatrix(row, 4), QStringLiteral("4003"));
    EXPECT_EQ(g.TextMatrix(row, 6), QStringLiteral("-1,234.50"));
    f.Unload();

    // No keeps the row and its colour; Yes deletes it
    g.setRow(row);
    answers.pushMessage(ui::vbNo);
    p.Command71_Click();
    g.setRow(row);
    g.setCol(3);
    EXPECT_EQ(g.CellBackColor(), kFoundColour);
    EXPECT_EQ(g.Rows(), before + 1);
    g.setRow(row);
    answers.pushMessage(ui::vbYes);
    p.Command71_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("删除完成"));
    EXPECT_EQ(g.Rows(), before);
}
