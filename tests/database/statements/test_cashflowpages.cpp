// Pages 46 and 47 on the sample account set and on generated non-profit books: the layout,
// the filler from the period dialog (month and quarter) and from 刷新 with its quarter rule,
// the export of the small-enterprise page, and a stop leaving the grid as it was.
#include "app/core/attach.h"
#include "database/statements/pagefixture.h"
#include "database/statements/ui/cashflowpage.h"
#include "database/store/schema.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8012.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"

#include <QListWidget>
#include <QPushButton>
#include <cmath>

using namespace dbwindowtest;
using dbstatements::CashFlowForm;
using dbstatementsui::CashFlowPage;

namespace {

// Extends the statement page fixture: the base SetUp runs first, then the cash-flow pages are
// registered, before a test opens one through visit().
struct CashFlowPageTest : dbstatementstest::StatementPageTest {
    void SetUp() override {
        StatementPageTest::SetUp();
        dbstatementsui::registerCashFlowPages();
    }
    // Opens the page of the given form and lets pending events run before the page is looked up.
    // The pointer is dereferenced unchecked, so the page must exist by then.
    CashFlowPage& visit(CashFlowForm form) {
        work().openPage(form == CashFlowForm::SmallEnterprise ? dbwindow::kCashFlowPage : dbwindow::kNonProfitCashFlowPage);
        QApplication::processEvents();
        return *dbstatementsui::cashFlowPage(form);
    }
    // Takes the whole column as text, heading row 0 included, so comparing two results compares
    // their headings too; mid(1) drops the heading where only figures matter.
    static QStringList column(const ui::FlexGrid& g, int c) {
        QStringList out;
        for (int r = 0; r < g.Rows(); ++r) out << g.TextMatrix(r, c);
        return out;
    }
};

} // namespace

TEST_F(CashFlowPageTest, LayoutOnTheFirstVisit) {
    open(sample());
    // rows counts the heading, so 26 rows end at index 25, which is also the number shown in
    // column 0. lastLine is the separate line number of column 2, here 22.
    struct Case {
        CashFlowForm form;
        int rows;
        int lastLine;
        const char* lastCaption;
        int bandRow;
    };
    for (const Case& c : {Case{CashFlowForm::SmallEnterprise, 26, 22, "五 期末现金余额", 15},
                          Case{CashFlowForm::NonProfit, 37, 61, "五、现金及现金等价物净增加额", 13}}) {
        CashFlowPage& p = visit(c.form);
        EXPECT_TRUE(p.laidOut());
        EXPECT_EQ(p.grid->Rows(), c.rows);
        EXPECT_EQ(p.grid->ColWidth(1), 5400);
        EXPECT_EQ(p.grid->TextMatrix(0, 3), QStringLiteral("本月金额"));
        EXPECT_EQ(p.grid->TextMatrix(0, 4), QStringLiteral("本年累计金额"));
        EXPECT_EQ(p.grid->TextMatrix(c.rows - 1, 0), QString::number(c.rows - 1));
        EXPECT_EQ(p.grid->TextMatrix(c.rows - 1, 1), QString::fromUtf8(c.lastCaption));
        EXPECT_EQ(p.grid->TextMatrix(c.rows - 1, 2), QString::number(c.lastLine));
        EXPECT_EQ(p.grid->TextMatrix(c.rows - 1, 3), QString());   // no figures before a computation
        EXPECT_EQ(p.periodCaption->text(), QStringLiteral("2025 年 03 月份"));   // the last voucher month
        EXPECT_EQ(p.unitLabel->text(), QStringLiteral("编制单位： 江城示例商贸有限公司"));
        // CellBackColor() reads the current cell, so the row and column have to be set first.
        p.grid->setRow(c.bandRow);
        p.grid->setCol(4);
        EXPECT_EQ(p.grid->CellBackColor(), 0xADDEFF);
        EXPECT_EQ(p.exportButton != nullptr, c.form == CashFlowForm::SmallEnterprise);
        EXPECT_EQ(p.taller != nullptr, c.form == CashFlowForm::NonProfit);
    }
    // 行高+ acts only below the designed height: the non-profit page's grid never changes
    CashFlowPage& np = visit(CashFlowForm::NonProfit);
    np.taller->click();
    EXPECT_EQ(np.grid->RowHeightMin(), 360);
}

TEST_F(CashFlowPageTest, MonthsQuarterAndRefreshKeepNetIncreaseEqualToTheCashChange) {
    open(sample());
    CashFlowPage& p = visit(CashFlowForm::SmallEnterprise);
    // Row 23 is the net increase, row 24 the opening cash and row 25 the closing cash; 23 must
    // equal 25 less 24 in both amount columns. The check for text in row 25 keeps a grid without
    // figures from passing on the subtraction alone.
    auto expectIdentity = [&](const std::string& label) {
        for (int c : {3, 4}) {
            EXPECT_NEAR(amount(*p.grid, 23, c), amount(*p.grid, 25, c) - amount(*p.grid, 24, c), 0.001) << label << " col " << c;
            EXPECT_FALSE(p.grid->TextMatrix(25, c).isEmpty()) << label;
        }
    };
    for (int month : {1, 2, 3}) {
        choose(month);
        EXPECT_EQ(p.periodCaption->text(), QStringLiteral("2025 年 %1 月份").arg(month, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(p.grid->TextMatrix(0, 3), QStringLiteral("本月金额"));
        expectIdentity("month " + std::to_string(month));
    }
    // Kept before the quarter overwrites the grid; the refreshes at the end are measured against
    // it.
    const QStringList march = column(*p.grid, 3);
    // A negative choice is a quarter: -1 covers January to March, and the caption then names the
    // last month, 03.
    choose(-1);
    EXPECT_EQ(p.periodCaption->text(), QStringLiteral("2025 年 03 月份"));
    EXPECT_EQ(p.grid->TextMatrix(0, 3), QStringLiteral("本季金额"));
    expectIdentity("Q1");
    // the quarter's opening cash is that of January, the year's too
    EXPECT_EQ(p.grid->TextMatrix(24, 3), p.grid->TextMatrix(24, 4));
    // In the first quarter the period and the year to date cover the same months, so all figures
    // agree; only the headings differ, hence mid(1).
    EXPECT_EQ(column(*p.grid, 3).mid(1), column(*p.grid, 4).mid(1));
    const QStringList quarter = column(*p.grid, 3);
    // 刷新 with the label on the quarter's last month keeps the quarter …
    p.refreshButton->click();
    EXPECT_EQ(column(*p.grid, 3), quarter);
    // The start month tells a kept quarter from March alone, since the caption reads 03 in both
    // cases.
    EXPECT_EQ(app::state().period.g_reportStartMonth, 1);
    // … and on another month computes that month alone
    p.periodCaption->setText(QStringLiteral("2025 年 02 月份"));
    p.refreshButton->click();
    EXPECT_EQ(p.grid->TextMatrix(0, 3), QStringLiteral("本月金额"));
    EXPECT_EQ(app::state().period.g_reportQuarter, 0);
    EXPECT_EQ(app::state().period.g_reportStartMonth, 2);
    expectIdentity("refresh February");
    // the label's own month after that, twice in a row: the same figures
    p.periodCaption->setText(QStringLiteral("2025 年 03 月份"));
    p.refreshButton->click();
    // The same caption gave the quarter earlier. Now the February refresh has set the quarter to
    // 0, so 03 means March alone, and the heading in row 0 must match as well.
    EXPECT_EQ(column(*p.grid, 3), march);
    p.refreshButton->click();
    EXPECT_EQ(column(*p.grid, 3), march);
}

TEST_F(CashFlowPageTest, ExportShowsTheQuarterWithTheTemplatesNets) {
    open(sample());
    CashFlowPage& p = visit(CashFlowForm::SmallEnterprise);
    choose(-1);
    p.exportButton->click();
    // An assertion, because back() on the next line needs a book in the list.
    ASSERT_EQ(shownBooks.size(), 1u);
    sheet::Workbook& wb = *shownBooks.back();
    EXPECT_FALSE(wb.FullName().endsWith(QStringLiteral("pingzhengdayin.xlsm")));   // a new, unsaved workbook
    sheet::Worksheet& ws = *wb.ActiveSheet();
    EXPECT_EQ(ws.Name(), QStringLiteral("现金流量表"));
    EXPECT_EQ(ws.Cells(4, 3).Value().asText(), QStringLiteral("本季金额"));
    EXPECT_EQ(ws.Cells(3, 1).Value().asText(), p.unitLabel->text());
    EXPECT_TRUE(ws.Cells(2, 1).Value().asText().startsWith(QStringLiteral("2025 年 03 月份  ")));
    // Formula cells need a calculation before their values are read below.
    wb.Calculate();
    // Grid row r lies on sheet row r + 4: row 2 on 6, row 25 on 29, as the heading row 0 lies on
    // 4. The amount columns keep their numbers.
    for (int r = 2; r <= 25; ++r)
        for (int c : {3, 4}) {
            const sheet::CellValue v = ws.Cells(r + 4, c).Value();
            // A cell without a number counts as 0, and the rest is rounded to the cent, so 12.3456
            // becomes 12.35 before the comparison.
            const double got = v.isNumber() ? std::round(v.asNumber() * 100) / 100 : 0;
            EXPECT_NEAR(got, amount(*p.grid, r, c), 0.001) << "row " << r << " col " << c;
        }
    EXPECT_EQ(app::state().flags.g_statementRun, 0);
}

TEST_F(CashFlowPageTest, AFaultyCashLineStopsTheRefreshLeavingTheGrid) {
    open(sample());
    for (CashFlowForm form : {CashFlowForm::SmallEnterprise, CashFlowForm::NonProfit}) {
        CashFlowPage& p = visit(form);
        // Computes once on sound data, so that there are figures to preserve; the assertion below
        // rules out comparing one empty grid with another.
        p.refreshButton->click();
        const QStringList before = column(*p.grid, 4);
        ASSERT_FALSE(before.last().isEmpty());
        // the sample's first cash line (记-1 of January) gets a text for an item
        execute(QStringLiteral("UPDATE 凭证表 SET 现金流量='甲' WHERE 月=1 AND 凭证号='记-1' AND 科目代码 LIKE '100%'"));
        // Emptied so that the count below covers the failing refresh alone.
        answers.clear();
        p.refreshButton->click();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("错误提示： 凭证 2025-01-")));
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("（非数字）")));
        EXPECT_EQ(column(*p.grid, 4), before);
        // Both forms share one book, so the faulty item is removed before the next form's first
        // refresh. It is set to NULL, not to a saved earlier value.
        execute(QStringLiteral("UPDATE 凭证表 SET 现金流量=NULL WHERE 现金流量='甲'"));
    }
}

TEST_F(CashFlowPageTest, NonProfitPageOnGeneratedBooks) {
    open(generated(10, QStringLiteral("民非.mdb")));
    CashFlowPage& p = visit(CashFlowForm::NonProfit);
    EXPECT_EQ(p.periodCaption->text(), QStringLiteral("2025 年 12 月份"));
    choose(-4);
    EXPECT_EQ(p.grid->TextMatrix(0, 3), QStringLiteral("本季金额"));
    EXPECT_EQ(p.grid->TextMatrix(35, 3), QString());   // 汇率变动 always empty
    for (int c : {3, 4}) {
        EXPECT_FALSE(p.grid->TextMatrix(36, c).isEmpty());
        // The net increase in row 36 is the sum of rows 14, 25 and 34; the exchange line in row 35
        // is empty and adds nothing.
        EXPECT_NEAR(amount(*p.grid, 36, c), amount(*p.grid, 14, c) + amount(*p.grid, 25, c) + amount(*p.grid, 34, c), 0.001);
    }
    // The last quarter and the whole year must differ here, which would expose one period's
    // figures filling both columns.
    EXPECT_NE(amount(*p.grid, 36, 4), amount(*p.grid, 36, 3));
}

// A generated village book, whose vouchers post to 1011 短期投资 and 1012 应收款 as to other
// assets: the small-enterprise page's net increase is the change of 1001 现金 and 1002 银行存款
// alone, as its opening and closing cash are.
TEST_F(CashFlowPageTest, VillagePageNetIncreaseIsTheChangeOfCashAndBank) {
    const QString path = generated(30, QStringLiteral("村集体.mdb"));
    open(path);
    // Works out the expected change straight from the vouchers, on its own connection, as debits
    // less credits. The first four digits decide, so 100201 counts under 1002. total() gives 0
    // where no line matches, while sum() would give NULL. The code list goes into the SQL text
    // because one placeholder binds only one value.
    auto change = [&](int from, int to, const char* codes) {
        db::Connection c(path, store::accountSetRequirements());
        return c.scalar(QStringLiteral("SELECT round(total(本币借方) - total(本币贷方), 2) FROM 凭证表 WHERE 年=2025 AND 月 BETWEEN ? AND ? "
                                       "AND substr(科目代码,1,4) IN (%1)").arg(QString::fromLatin1(codes)),
                        {db::Variant(from), db::Variant(to)})
            .number();
    };
    // With no net movement on 1011 and 1012, a page that wrongly counted them as cash would pass
    // unnoticed.
    ASSERT_NE(change(1, 12, "'1011','1012'"), 0) << "the book posts to 短期投资 and 应收款";
    CashFlowPage& p = visit(CashFlowForm::SmallEnterprise);
    struct Case { int choice, from, to; };
    for (const Case& k : {Case{7, 7, 7}, Case{12, 12, 12}, Case{-3, 7, 9}}) {
        choose(k.choice);
        // Stops with the page's last message if no figure was computed.
        ASSERT_FALSE(p.grid->TextMatrix(23, 4).isEmpty()) << k.choice << ' ' << answers.lastMessage().toStdString();
        EXPECT_NEAR(amount(*p.grid, 23, 3), change(k.from, k.to, "'1001','1002'"), 0.001) << k.choice;
        // The year column runs from January to the period's last month: for choice -3 the period
        // is months 7 to 9 and the year months 1 to 9.
        EXPECT_NEAR(amount(*p.grid, 23, 4), change(1, k.to, "'1001','1002'"), 0.001) << k.choice;
        for (int c : {3, 4}) EXPECT_NEAR(amount(*p.grid, 23, c), amount(*p.grid, 25, c) - amount(*p.grid, 24, c), 0.001) << k.choice;
    }
}
