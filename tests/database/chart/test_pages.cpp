// Pages 6 (会计科目) and 10 (项目核算) of the working window on the sample account set, with
// their windows driven through the modal hook and the scripted answerer: the grids as built
// and kept, the find, adding, changing and deleting accounts and items.

#include "app/core/appstate.h"
#include "database/chart/listrows.h"
#include "database/chart/ui/forms.h"
#include "database/chart/ui/pages.h"
#include "database/window/pages.h"
#include "database/window/fixture.h"
#include "fixture.h"
#include "platform/ui/core/errortrap.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace dbwindowtest;
using namespace dbchartui;

namespace {

struct ChartPagesTest : WindowTest {
    QString mdb;
    std::function<void(ui::Form*)> drive;
    void SetUp() override {
        WindowTest::SetUp();
        registerChartPages();
        ui::setModalHook([this](ui::Form* f) {
            if (drive) drive(f);
            if (ui::findForm(f->Name())) f->Unload();
        });
        mdb = sample();
        open(mdb);
    }
    void TearDown() override {
        ui::setModalHook(nullptr);
        WindowTest::TearDown();
    }
    ChartPage& chart() {
        work().openPage(dbwindow::kChartPage);
        QApplication::processEvents();
        return *chartPage();
    }
    ItemPage& items() {
        work().openPage(dbwindow::kItemsPage);
        QApplication::processEvents();
        return *itemPage();
    }
    // The grid row whose column 1 holds the code, 0 when none does.
    static int rowOf(const ui::FlexGrid& g, const QString& code) {
        for (int r = 1; r < g.Rows(); ++r)
            if (g.TextMatrix(r, 1) == code) return r;
        return 0;
    }
    static qint64 colour(ui::FlexGrid& g, int row, int col) {
        g.setRow(row);
        g.setCol(col);
        return g.CellBackColor();
    }
    db::Connection connect() { return db::Connection(mdb, store::accountSetRequirements()); }
};

} // namespace

TEST_F(ChartPagesTest, ChartGridIndentedColouredAndKept) {
    ChartPage& p = chart();
    ui::FlexGrid& g = *p.MSFlexGrid3;
    db::Connection c = connect();
    const std::vector<dbchart::ListRow> rows = dbchart::chartRows(c);
    ASSERT_EQ(g.Rows(), int(rows.size()) + 3);
    EXPECT_EQ(g.Cols(), 12);
    EXPECT_EQ(g.TextMatrix(0, 3), QStringLiteral("科目名称"));
    EXPECT_EQ(g.ColWidth(3), 4500);
    // after a build the first empty row is current, and nothing is selected for 修改 / 删除
    EXPECT_EQ(g.Row(), int(rows.size()) + 1);
    EXPECT_TRUE(p.Text1->isVisible());
    const int bank = rowOf(g, QStringLiteral("1002")), icbc = rowOf(g, QStringLiteral("100201"));
    ASSERT_GT(bank, 0);
    EXPECT_EQ(g.TextMatrix(bank, 0), QString::number(bank));
    EXPECT_EQ(g.TextMatrix(icbc, 3), QStringLiteral("  工商银行"));
    EXPECT_EQ(colour(g, bank, 1), kLevel1Colour);
    EXPECT_EQ(colour(g, icbc, 11), 0);
    // 222101 增值税 has level-3 sub-accounts
    const int vat = rowOf(g, QStringLiteral("222101"));
    ASSERT_GT(vat, 0);
    EXPECT_EQ(colour(g, vat, 5), kParentColour);
    EXPECT_EQ(g.TextMatrix(vat + 1, 2), QStringLiteral("3"));
    EXPECT_TRUE(g.TextMatrix(vat + 1, 3).startsWith(QStringLiteral("    ")));
    EXPECT_NE(g.TextMatrix(vat + 1, 3).at(4), QLatin1Char(' '));
    EXPECT_EQ(colour(g, vat + 1, 5), 0);

    // a second visit keeps the grid (a marker stays); a refresh rebuilds it
    g.setTextMatrix(1, 11, QStringLiteral("记号"));
    work().openPage(dbwindow::kItemsPage);
    chart();
    EXPECT_EQ(g.TextMatrix(1, 11), QStringLiteral("记号"));
    p.refresh();
    EXPECT_EQ(g.TextMatrix(1, 11), QString());
    EXPECT_EQ(app::state().flags.g_refreshingGrid, 0);

    // 修改 and 删除 on the empty row below the chart
    p.Command21_Click();
    p.Command9_Click();
    EXPECT_EQ(answers.messages(), (QStringList{QStringLiteral("请先选中要修改的科目行。"), QStringLiteral("请先选中要删除的科目行。")}));
}

TEST_F(ChartPagesTest, FindWrapsScrollsAndColours) {
    ChartPage& p = chart();
    ui::FlexGrid& g = *p.MSFlexGrid3;
    p.Text1->setText(QStringLiteral("银行"));
    p.Command23_Click();
    const int first = g.Row();
    EXPECT_EQ(g.TextMatrix(first, 3), QStringLiteral("银行存款"));
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.TopRow(), 1);
    EXPECT_EQ(colour(g, first, 11), kFoundColour);
    g.setRow(first);
    p.Command23_Click();
    EXPECT_EQ(g.Row(), first + 1);   // 工商银行
    // a hit below row 25 scrolls it ten rows below the top
    p.Text1->setText(g.TextMatrix(40, 3));
    p.Command23_Click();
    EXPECT_EQ(g.Row(), 40);
    EXPECT_EQ(g.TopRow(), 30);
    p.Text1->setText(QStringLiteral("没有这个科目"));
    p.Command23_Click();
    EXPECT_EQ(answers.lastMessage(), dbchart::kNotFound);
    answers.clear();
    p.Text1->clear();
    p.Command23_Click();
    EXPECT_TRUE(answers.messages().isEmpty());
}

// Form8007 adds 100206 through its boxes and lists; the grid shows it under 银行存款 with the
// first visible row kept.
TEST_F(ChartPagesTest, AddWindowSavesAndTheGridKeepsItsPlace) {
    ChartPage& p = chart();
    ui::FlexGrid& g = *p.MSFlexGrid3;
    g.setTopRow(20);
    const int topBefore = g.TopRow();
    drive = [](ui::Form* f) {
        auto* w = dynamic_cast<Form8007*>(f);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Caption(), QStringLiteral("会计科目增加"));
        EXPECT_TRUE(w->Label1->text().endsWith(QStringLiteral("4 - 2 - 2 - 2 - 2 - 2")));
        EXPECT_EQ(w->Text16->text(), QStringLiteral("不填，自动显示。"));
        EXPECT_FALSE(w->Text19->isEnabled());
        w->Text14->setText(QStringLiteral("1002-06"));
        w->Text14_LostFocus();
        EXPECT_EQ(w->Text14->text(), QStringLiteral("100206"));
        EXPECT_EQ(w->Text16->text(), QStringLiteral("2"));
        EXPECT_EQ(w->Text17->text(), QStringLiteral("1002"));
        EXPECT_EQ(w->Text18->text(), QStringLiteral("银行存款"));
        EXPECT_EQ(w->Text19->text(), QStringLiteral("资产类"));
        EXPECT_EQ(w->Text21->text(), QString());
        // below level 1 a small-enterprise set takes the parent's category
        EXPECT_TRUE(w->Combo1->isHidden());
        EXPECT_FALSE(w->Combo3->isHidden());
        w->Text15->setText(QStringLiteral("农业银行"));
        w->Combo5->setCurrentIndex(1);   // 否
        w->Combo5_Click();
        EXPECT_TRUE(w->Text26->isEnabled());
        w->Command5_Click();
        EXPECT_EQ(w->Text14->text(), QString());
    };
    p.Command22_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("保存成功"));
    const int row = rowOf(g, QStringLiteral("100206"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(g.TextMatrix(row, 3), QStringLiteral("  农业银行"));
    EXPECT_EQ(g.TextMatrix(row - 1, 1), QStringLiteral("100205"));
    EXPECT_EQ(g.TopRow(), topBefore);
    db::Connection c = connect();
    EXPECT_EQ(charttest::account(c, QStringLiteral("100206"), QStringLiteral("科目全名称")), QStringLiteral("银行存款-农业银行"));
    EXPECT_EQ(charttest::account(c, QStringLiteral("100206"), QStringLiteral("是否数量核算科目")), std::nullopt);

    // a wrong code is refused when the box is left, with the box holding the cleaned code
    answers.clear();
    drive = [](ui::Form* f) {
        auto* w = dynamic_cast<Form8007*>(f);
        w->Text14->setText(QStringLiteral("10 .1"));
        w->Text14_LostFocus();
        EXPECT_EQ(w->Text14->text(), QStringLiteral("10.1"));
        EXPECT_EQ(w->Text17->text(), QStringLiteral("不填，非一级科目时自动显示。"));
    };
    p.Command22_Click();
    EXPECT_EQ(answers.messages(), QStringList{dbchart::kNotDigits});
}

// The lists of the account window open wide enough for their longest entry: an auxiliary
// category such as "9  开发产品（收入来源）" shows whole, not cut in its middle.
TEST_F(ChartPagesTest, AccountWindowListsShowWholeEntries) {
    ChartPage& p = chart();
    int checked = 0;
    drive = [&](ui::Form* f) {
        auto* w = dynamic_cast<Form8007*>(f);
        ASSERT_NE(w, nullptr);
        for (QComboBox* c : {w->Combo1, w->Combo4}) {
            SCOPED_TRACE(c->objectName().toStdString());
            ASSERT_GT(c->count(), 0);
            QString longest;
            int advance = 0;
            for (int i = 0; i < c->count(); ++i) {
                const int a = c->view()->fontMetrics().horizontalAdvance(c->itemText(i));
                if (a > advance) advance = a, longest = c->itemText(i);
            }
            // whether a popup widens itself for its entries differs between window systems:
            // the list asks for the room its longest entry needs
            EXPECT_GE(c->view()->minimumWidth(), advance + 6) << longest.toStdString();
            ++checked;
        }
    };
    p.Command22_Click();
    EXPECT_EQ(checked, 2);
}

TEST_F(ChartPagesTest, ModifyAndDeleteFromTheGrid) {
    ChartPage& p = chart();
    ui::FlexGrid& g = *p.MSFlexGrid3;
    // 修改 on 1002 opens the modeless window with the stored row
    g.setRow(rowOf(g, QStringLiteral("1002")));
    p.Command21_Click();
    ASSERT_TRUE(ui::isLoaded<Form8008>());
    Form8008& w = ui::form<Form8008>();
    EXPECT_EQ(w.Text14->text(), QStringLiteral("1002"));
    EXPECT_FALSE(w.Text14->isEnabled());
    EXPECT_EQ(w.Text15->text(), QStringLiteral("银行存款"));
    EXPECT_EQ(w.Text17->text(), QString());
    w.Text15->clear();
    w.Command5_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("异常提示： 科目名称未录入。"));
    w.Text15->setText(QStringLiteral("银行账户"));
    w.Command5_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("科目修改成功"));
    EXPECT_EQ(w.Text14->text(), QString());
    // saved again, the emptied boxes find no account
    w.Text15->setText(QStringLiteral("又一次"));
    w.Command5_Click();
    EXPECT_EQ(answers.lastMessage(), dbchart::kModifyFailed);
    w.Unload();
    {
        db::Connection c = connect();
        EXPECT_EQ(charttest::account(c, QStringLiteral("100201"), QStringLiteral("科目全名称")), QStringLiteral("银行账户-工商银行"));
    }
    EXPECT_EQ(g.TextMatrix(rowOf(g, QStringLiteral("1002")), 3), QStringLiteral("银行账户"));

    // 删除: refused for sub-accounts and use in vouchers, No changes nothing, Yes deletes
    const int before = g.Rows();
    answers.clear();
    g.setRow(rowOf(g, QStringLiteral("1122")));
    p.Command9_Click();
    g.setRow(rowOf(g, QStringLiteral("100201")));
    p.Command9_Click();
    EXPECT_EQ(answers.messages(), (QStringList{QStringLiteral("确定要删除会计科目 1122  应收账款 ?"), dbchart::kHasSubAccounts,
                                               QStringLiteral("确定要删除会计科目 100201    工商银行 ?"), dbchart::kAccountUsed}));
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("会计科目删除"));
    answers.clear();
    const int spare = rowOf(g, QStringLiteral("100205"));
    g.setRow(spare);
    answers.pushMessage(ui::vbNo);
    p.Command9_Click();
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(g.Rows(), before);
    g.setRow(spare);
    p.Command9_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("科目删除完成"));
    EXPECT_EQ(g.Rows(), before - 1);
    EXPECT_EQ(rowOf(g, QStringLiteral("100205")), 0);
}

TEST_F(ChartPagesTest, ItemPageAddRenameDelete) {
    ItemPage& p = items();
    ui::FlexGrid& g = *p.MSFlexGrid12;
    EXPECT_EQ(g.Cols(), 4);
    const int department = rowOf(g, QStringLiteral("3"));
    ASSERT_GT(department, 0);
    EXPECT_EQ(colour(g, department, 2), kLevel1Colour);
    drive = [](ui::Form* f) {
        auto* w = dynamic_cast<Form8032*>(f);
        ASSERT_NE(w, nullptr);
        w->Text14->setText(QStringLiteral("3005"));
        w->Text14_LostFocus();
        EXPECT_EQ(w->Text16->text(), QStringLiteral("2"));
        EXPECT_EQ(w->Text17->text(), QStringLiteral("3"));
        EXPECT_EQ(w->Text18->text(), QStringLiteral("部门核算"));
        w->Text15->setText(QStringLiteral("财务部"));
        w->Command5_Click();
    };
    p.Command65_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("保存成功"));
    const int row = rowOf(g, QStringLiteral("3005"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(g.TextMatrix(row, 3), QStringLiteral("  财务部"));

    g.setRow(row);
    drive = [](ui::Form* f) {
        auto* w = dynamic_cast<Form8034*>(f);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Text15->text(), QStringLiteral("财务部"));
        EXPECT_EQ(w->Text18->text(), QStringLiteral("部门核算"));
        w->Text15->setText(QStringLiteral("财务中心"));
        w->Command5_Click();
    };
    p.Command66_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("修改成功"));
    EXPECT_EQ(g.TextMatrix(rowOf(g, QStringLiteral("3005")), 3), QStringLiteral("  财务中心"));

    // the find leaves column 3 current
    p.Text15->setText(QStringLiteral("财务中心"));
    p.Command64_Click();
    EXPECT_EQ(g.Row(), rowOf(g, QStringLiteral("3005")));
    EXPECT_EQ(g.Col(), 3);

    answers.clear();
    g.setRow(department);
    p.Command67_Click();
    g.setRow(rowOf(g, QStringLiteral("4001")));
    p.Command67_Click();
    g.setRow(rowOf(g, QStringLiteral("3005")));
    p.Command67_Click();
    const QStringList shown = answers.messages();
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0], QStringLiteral("请先选中要删除的项目明细行。"));
    EXPECT_EQ(shown[2], dbchart::kItemUsed);
    EXPECT_EQ(shown[3], QStringLiteral("确定要删除项目核算科目 3005    财务中心 ?"));
    EXPECT_EQ(shown[4], QStringLiteral("科目删除完成"));
    EXPECT_EQ(rowOf(g, QStringLiteral("3005")), 0);
}

TEST_F(ChartPagesTest, EmptyTablesShowTheHeaderAndTwoRows) {
    {
        db::Connection c = connect();
        c.execute(QStringLiteral("DELETE FROM 项目核算表"));
    }
    ItemPage& p = items();
    EXPECT_EQ(p.MSFlexGrid12->Rows(), 3);
    EXPECT_EQ(p.MSFlexGrid12->Row(), 1);
}

// The account-set file gone or replaced by a stranger's file: every command names the file
// and the step, and the grid keeps the rows it shows.
TEST_F(ChartPagesTest, AMissingOrForeignFileLeavesTheGrid) {
    ChartPage& p = chart();
    ui::FlexGrid& g = *p.MSFlexGrid3;
    const int rows = g.Rows();
    const QString shown = g.TextMatrix(3, 3);
    QFile::rename(mdb, mdb + QStringLiteral(".away"));
    g.setRow(rowOf(g, QStringLiteral("100205")));
    ui::runCommand([&] { p.Command9_Click(); });   // answered Yes
    ui::runCommand([&] { p.refresh(); });
    {
        QFile stranger(mdb);
        ASSERT_TRUE(stranger.open(QIODevice::WriteOnly));
        stranger.write("not an account set");
    }
    ui::runCommand([&] { p.refresh(); });
    const QStringList shownMessages = answers.messages();
    ASSERT_EQ(shownMessages.size(), 4);
    for (int i : {1, 2, 3}) {
        EXPECT_TRUE(shownMessages[i].contains(QStringLiteral("示例账套.mdb"))) << shownMessages[i].toStdString();
    }
    EXPECT_TRUE(shownMessages[1].contains(QStringLiteral("删除会计科目（100205）失败")));
    EXPECT_EQ(g.Rows(), rows);
    EXPECT_EQ(g.TextMatrix(3, 3), shown);
    EXPECT_EQ(app::state().flags.g_refreshingGrid, 0);
}
