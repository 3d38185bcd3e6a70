// Page 23 (科目余额表) of the working window on the sample account set: the layout and the
// default period, 刷新 reading the period back from Label5 with its fallbacks, the grid filled
// and shaded by level, the period dialog's writer, row marks with 标 记, a stop that keeps the
// rows, and 导出 from the page.

#include "app/core/attach.h"
#include "database/books/ui/balancepage.h"
#include "database/books/ui/ledgerpage.h"
#include "database/window/fixture.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"
#include "database/store/schema.h"
#include "database/window/ui/form8012.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

using namespace dbwindowtest;
using dbbooksui::BalanceTablePage;

namespace {

constexpr qint64 kLevel1 = 15130800, kParent = 0xADDEFF, kYellow = 0x00FFFF;

struct PageTest : WindowTest {
    QString mdb;
    void SetUp() override {
        WindowTest::SetUp();
        dbbooksui::registerBalancePage();
        dbbooksui::registerLedgerPages();
        mdb = sample();
        open(mdb);
    }
    void TearDown() override {
        sheet::Application& xl = app::spreadsheetApplication();
        while (xl.WorkbooksCount() > 0) xl.closeWorkbook(xl.Workbooks(1));
        WindowTest::TearDown();
    }
    BalanceTablePage& page() {
        work().openPage(dbwindow::kBalanceTablePage);
        QApplication::processEvents();
        return *dbbooksui::balanceTablePage();
    }
    static int rowOf(const ui::FlexGrid& g, const QString& key) {
        for (int r = 2; r < g.Rows(); ++r)
            if (g.TextMatrix(r, 1) == key) return r;
        return 0;
    }
    static qint64 colour(ui::FlexGrid& g, int row, int col) {
        g.setRow(row);
        g.setCol(col);
        return g.CellBackColor();
    }
    // a click on a cell, as the grid reports it
    static void clickCell(BalanceTablePage& p, int row, int col) {
        p.MSFlexGrid6->setRow(row);
        p.MSFlexGrid6->setCol(col);
        p.MSFlexGrid6_Click();
    }
};

} // namespace

TEST_F(PageTest, FirstVisitLaysOutTheGridAndTheDefaultPeriod) {
    BalanceTablePage& p = page();
    ui::FlexGrid& g = *p.MSFlexGrid6;
    EXPECT_TRUE(p.laidOut());
    EXPECT_EQ(p.Label5->text(), QStringLiteral("期间： 2025 年 01 月 - 2025 年 03 月"));
    EXPECT_EQ(p.Label6->text(), QStringLiteral("编制单位： 江城示例商贸有限公司"));
    EXPECT_TRUE(p.Check2->isChecked());
    EXPECT_TRUE(p.Label44->isVisibleTo(p.tab));
    EXPECT_EQ(g.Cols(), 11);
    EXPECT_EQ(g.FixedRows(), 2);
    const QStringList row0{"序号", "科目代码", "科目名称", "年初余额", "年初余额", "本期发生", "本期发生", "累计发生", "累计发生", "期末余额", "期末余额"};
    const QStringList row1{"序号", "科目代码", "科目名称", "借 方", "贷 方", "借 方", "贷 方", "借 方", "贷 方", "借 方", "贷 方"};
    for (int c = 0; c < 11; ++c) {
        EXPECT_EQ(g.TextMatrix(0, c), row0[c]) << c;
        EXPECT_EQ(g.TextMatrix(1, c), row1[c]) << c;
        EXPECT_EQ(g.ColWidth(c), c == 0 ? 500 : c == 2 ? 3000 : 1800) << c;
    }
    // merged: the three first columns over both rows, each group over its two columns
    EXPECT_EQ(g.MergedRange(0, 1), (ui::FlexCellRange{0, 1, 1, 1}));
    EXPECT_EQ(g.MergedRange(0, 7), (ui::FlexCellRange{0, 7, 0, 8}));
    EXPECT_EQ(g.ColAlignment(2), ui::flexAlignLeftCenter);
    EXPECT_EQ(g.ColAlignment(5), ui::flexAlignRightCenter);
    // nothing computed until 刷新 or a period
    EXPECT_TRUE(g.TextMatrix(2, 1).isEmpty());
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(PageTest, RefreshFillsAndShadesTheTable) {
    BalanceTablePage& p = page();
    p.Label5->setText(QStringLiteral("期间： 2025 年 01 月 - 2025 年 02 月"));
    app::state().flags.g_stepFailed = 1;   // left by an earlier command: the run neither reads nor clears it
    p.Command24_Click();
    QApplication::processEvents();
    ui::FlexGrid& g = *p.MSFlexGrid6;
    const auto& as = app::state();
    EXPECT_EQ(as.period.g_reportYear, 2025);
    EXPECT_EQ(as.period.g_reportEndMonth, 2);
    EXPECT_EQ(as.flags.g_showAuxDetail, 1);
    EXPECT_EQ(as.flags.g_stepFailed, 1);
    EXPECT_FALSE(p.Label44->isVisibleTo(p.tab));
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    // row 2 current, in column 3 unless its cell is empty
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), g.TextMatrix(2, 3).isEmpty() ? 3 : 4);
    // the account rows, then the empty row with its number only, then the total row
    const int n = g.Rows() - 4;
    ASSERT_GT(n, 30);
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("1"));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral(" 1001"));
    EXPECT_EQ(g.TextMatrix(n + 2, 0), QString::number(n + 1));
    for (int c = 1; c < 11; ++c) EXPECT_TRUE(g.TextMatrix(n + 2, c).isEmpty()) << c;
    EXPECT_EQ(g.TextMatrix(n + 3, 0), QString::number(n + 2));
    EXPECT_EQ(g.TextMatrix(n + 3, 2), QStringLiteral("           合  计"));
    EXPECT_EQ(g.TextMatrix(n + 3, 3), g.TextMatrix(n + 3, 4));   // the opening balances
    // item rows under 1221 and under the 部门核算 expense accounts, one step deeper
    const int r1221 = rowOf(g, QStringLiteral(" 1221"));
    ASSERT_GT(r1221, 0);
    EXPECT_TRUE(g.TextMatrix(r1221 + 1, 1).startsWith(QStringLiteral(" 1221 ")));
    EXPECT_TRUE(g.TextMatrix(r1221 + 1, 2).startsWith(QStringLiteral("\u3000"))) << g.TextMatrix(r1221 + 1, 2).toStdString();
    const int r560202 = rowOf(g, QStringLiteral(" 560202"));
    ASSERT_GT(r560202, 0);
    EXPECT_TRUE(g.TextMatrix(r560202 + 1, 1).startsWith(QStringLiteral(" 560202 ")));
    EXPECT_TRUE(g.TextMatrix(r560202 + 1, 2).startsWith(QStringLiteral("\u3000\u3000")));
    // level 1, parents of sub-accounts or item rows, leaves; the first column not shaded
    EXPECT_EQ(colour(g, 2, 1), kLevel1);
    EXPECT_EQ(colour(g, 2, 10), kLevel1);
    EXPECT_EQ(colour(g, 2, 0), 0);
    EXPECT_EQ(colour(g, r1221, 5), kLevel1);
    EXPECT_EQ(colour(g, r560202, 5), kParent);
    EXPECT_EQ(colour(g, r560202 + 1, 5), 0);
    EXPECT_EQ(colour(g, rowOf(g, QStringLiteral(" 100201")), 5), 0);
    EXPECT_EQ(colour(g, n + 1, 5) == kParent, false);   // the last account row
    // amounts as Standard texts, zeros empty
    for (int r = 2; r <= n + 1; ++r)
        for (int c = 3; c <= 10; ++c) {
            const QString t = g.TextMatrix(r, c);
            EXPECT_NE(t, QStringLiteral("0.00")) << r << ',' << c;
            if (!t.isEmpty()) {
                EXPECT_EQ(t.indexOf(QLatin1Char('.')), t.size() - 3) << t.toStdString();
            }
        }

    // a caption whose positions hold no number: the last voucher's period
    p.Label5->setText(QStringLiteral("期间："));
    p.Command24_Click();
    EXPECT_EQ(app::state().period.g_reportYear, 2025);
    EXPECT_EQ(app::state().period.g_reportEndMonth, 3);
}

TEST_F(PageTest, ThePeriodDialogWritesTheCaptionAndFills) {
    BalanceTablePage& p = page();
    Form8012& d = ui::form<Form8012>();
    d.List2->setCurrentItem(d.List2->findItems(QStringLiteral("01"), Qt::MatchExactly).first());
    d.Command1_Click();
    QApplication::processEvents();
    EXPECT_EQ(p.Label5->text(), QStringLiteral("期间： 2025 年 01 月 - 2025 年 01 月"));
    EXPECT_GT(p.MSFlexGrid6->Rows(), 30);
    EXPECT_EQ(p.MSFlexGrid6->TextMatrix(2, 1), QStringLiteral(" 1001"));
}

TEST_F(PageTest, MarksOnlyWithCheck2AndNotOnShadedRows) {
    BalanceTablePage& p = page();
    p.Command24_Click();
    ui::FlexGrid& g = *p.MSFlexGrid6;
    const int leaf = rowOf(g, QStringLiteral(" 100201")), parent = rowOf(g, QStringLiteral(" 560202"));
    ASSERT_GT(leaf, 0);
    clickCell(p, leaf, 6);
    EXPECT_EQ(colour(g, leaf, 1), 0);
    for (int c = 2; c <= 10; ++c) EXPECT_EQ(colour(g, leaf, c), kYellow) << c;
    clickCell(p, parent, 6);
    EXPECT_EQ(colour(g, parent, 2), kParent);
    clickCell(p, 2, 4);
    EXPECT_EQ(colour(g, 2, 2), kLevel1);
    p.Check2->setChecked(false);
    clickCell(p, leaf + 1, 4);
    EXPECT_EQ(colour(g, leaf + 1, 4), 0);
    // a new fill takes the marks away
    p.Command24_Click();
    EXPECT_EQ(colour(g, leaf, 5), 0);
}

TEST_F(PageTest, TheLedgerOfTheCurrentRow) {
    BalanceTablePage& p = page();
    p.Label5->setText(QStringLiteral("期间： 2025 年 01 月 - 2025 年 03 月"));
    p.Command24_Click();
    ui::FlexGrid& g = *p.MSFlexGrid6;
    // an item row opens the ledger of that item on page 14
    const int r1221 = rowOf(g, QStringLiteral(" 1221"));
    ASSERT_GT(r1221, 0);
    ASSERT_EQ(g.TextMatrix(r1221 + 1, 1), QStringLiteral(" 1221 4001"));
    g.setRow(r1221 + 1);
    p.Command33_Click();
    QApplication::processEvents();
    ASSERT_NE(dbbooksui::ledgerPage(), nullptr);
    EXPECT_EQ(dbbooksui::ledgerPage()->Label4->text(), QStringLiteral("科目名称： 1221  其他应收款【4001 张伟】"));
    // an account row, the account alone
    work().openPage(dbwindow::kBalanceTablePage);
    g.setRow(rowOf(g, QStringLiteral(" 1122")));
    p.Command33_Click();
    EXPECT_EQ(dbbooksui::ledgerPage()->Label4->text(), QStringLiteral("科目名称： 1122  应收账款"));
    // the total row: the message, no ledger
    work().openPage(dbwindow::kBalanceTablePage);
    g.setRow(g.Rows() - 1);
    p.Command33_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示，请先选中科目余额表中有数据的要查看明细账数据的行"));
    EXPECT_EQ(dbbooksui::ledgerPage()->Label4->text(), QStringLiteral("科目名称： 1122  应收账款"));
}

TEST_F(PageTest, AStopKeepsTheRows) {
    BalanceTablePage& p = page();
    p.Command24_Click();
    const int rows = p.MSFlexGrid6->Rows();
    const QString total = p.MSFlexGrid6->TextMatrix(rows - 1, 3);
    {
        db::Connection c(mdb, store::accountSetRequirements());
        c.execute(QStringLiteral("UPDATE 科目设置表 SET 科目编码='10O1' WHERE 科目编码='1001'"));
    }
    p.Command24_Click();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("10O1"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(app::state().flags.g_balanceEngineFailed, 0);   // the stop is the run's result, no flag
    EXPECT_EQ(p.MSFlexGrid6->Rows(), rows);
    EXPECT_EQ(p.MSFlexGrid6->TextMatrix(rows - 1, 3), total);
    EXPECT_EQ(p.MSFlexGrid6->TextMatrix(2, 1), QStringLiteral(" 1001"));
}

TEST_F(PageTest, ExportFromThePage) {
    std::vector<sheet::Workbook*> shown;
    app::hooks().showWorkbookWindow = [&](sheet::Workbook* wb) { shown.push_back(wb); };
    BalanceTablePage& p = page();
    // no period chosen yet: the last voucher's month
    app::state().period.g_reportYear = 0;
    app::state().flags.g_crossYearTotals = -1;
    app::state().flags.g_keepEmptyRows = -1;
    p.Command35_Click();
    ASSERT_EQ(shown.size(), 1u) << answers.lastMessage().toStdString();
    sheet::Worksheet& ws = *shown[0]->Sheets(QStringLiteral("科目余额表"));
    EXPECT_EQ(ws.Cells(3, 5).Text(), QStringLiteral("期间： 2025年1月 — 2025年3月"));
    EXPECT_EQ(ws.Cells(4, 7).Text(), QStringLiteral("累计发生（跨年度）"));
    EXPECT_EQ(ws.Cells(3, 1).Text(), QStringLiteral("核算单位： 江城示例商贸有限公司"));
    const auto& f = app::state().flags;
    EXPECT_EQ(f.g_statementRun, 0);
    EXPECT_EQ(f.g_crossYearTotals, 0);
    EXPECT_EQ(f.g_keepEmptyRows, 0);
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    // the page's grid is not touched
    EXPECT_TRUE(p.MSFlexGrid6->TextMatrix(2, 1).isEmpty());
    shown[0]->SaveAs(home.file(QStringLiteral("export.xlsx")));
}
