// The statement pages of the working window on a government unit's and a village collective's
// set: a page whose form the set does not have refuses at 刷新, 导出 and 打印 alike with the
// reason, its grid without figures, no workbook shown and no file asked for; a village set's
// small-enterprise balance sheet still fills.
#include "database/statements/pagefixture.h"
#include "database/statements/ui/balancesheetpage.h"
#include "database/statements/ui/cashflowpage.h"
#include "database/statements/ui/incomepage.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"

#include <QPushButton>

using namespace dbwindowtest;

namespace {

struct SystemPageTest : dbstatementstest::StatementPageTest {
    void SetUp() override {
        StatementPageTest::SetUp();
        dbstatementsui::registerBalanceSheetPages();
        dbstatementsui::registerCashFlowPages();
        dbstatementsui::registerIncomeStatementPages();
    }
};

// A page's buttons and its grid's texts, whichever page class it is.
struct Page {
    QPushButton *refresh, *exportButton, *print;
    std::function<dbstatements::CellTable()> cells;
};

Page pageOf(int tab) {
    using namespace dbstatementsui;
    if (tab == dbwindow::kNonProfitBalanceSheetPage || tab == dbwindow::kBalanceSheetPage) {
        BalanceSheetPage& p = *balanceSheetPage(tab == dbwindow::kBalanceSheetPage ? dbstatements::SheetForm::SmallEnterprise
                                                                                   : dbstatements::SheetForm::NonProfit);
        return {p.refreshButton, p.exportButton, p.printButton, [&p] { return p.cellTexts(); }};
    }
    if (tab == dbwindow::kCashFlowPage || tab == dbwindow::kNonProfitCashFlowPage) {
        CashFlowPage& p = *cashFlowPage(tab == dbwindow::kCashFlowPage ? dbstatements::CashFlowForm::SmallEnterprise
                                                                       : dbstatements::CashFlowForm::NonProfit);
        return {p.refreshButton, p.exportButton, p.printButton, [&p] { return p.cellTexts(); }};
    }
    IncomeStatementPage& p = *incomeStatementPage(tab == dbwindow::kIncomeStatementPage ? ResultPage::Income : ResultPage::Activity);
    return {p.refreshButton, p.exportButton, p.printButton, [&p] { return p.cellTexts(); }};
}

// Whether any cell right of the captions holds a figure.
bool anyFigure(const dbstatements::CellTable& t) {
    for (std::size_t r = 1; r < t.size(); ++r)
        for (int c = 3; c < t[r].size(); ++c)
            if (!t[r][c].isEmpty() && t[r][c].at(0).isDigit() && t[r][c] != t[r].value(2) && t[r][c] != t[r].value(6)) return true;
    return false;
}

} // namespace

TEST_F(SystemPageTest, RefusedPagesSayWhyAtEveryButton) {
    const struct {
        int system;
        std::vector<int> tabs;
        const char* says;
    } cases[] = {
        {20, {dbwindow::kBalanceSheetPage, dbwindow::kNonProfitBalanceSheetPage, dbwindow::kIncomeStatementPage,
              dbwindow::kActivityStatementPage, dbwindow::kCashFlowPage, dbwindow::kNonProfitCashFlowPage},
         "不适用于政府会计制度的账套"},
        {30, {dbwindow::kNonProfitBalanceSheetPage, dbwindow::kActivityStatementPage, dbwindow::kNonProfitCashFlowPage},
         "不适用于村集体经济组织会计制度的账套"},
    };
    for (const auto& c : cases) {
        ui::unloadAll();
        QApplication::processEvents();
        open(generated(c.system, QStringLiteral("s%1.mdb").arg(c.system)));
        for (int tab : c.tabs) {
            SCOPED_TRACE(std::to_string(c.system) + " tab " + std::to_string(tab));
            work().openPage(tab);
            QApplication::processEvents();
            Page p = pageOf(tab);
            for (QPushButton* b : {p.refresh, p.exportButton, p.print}) {
                if (!b) continue;
                answers.clear();
                b->click();
                QApplication::processEvents();
                ASSERT_EQ(answers.shown().size(), 1u) << b->objectName().toStdString() << " " << answers.lastMessage().toStdString();
                EXPECT_TRUE(answers.lastMessage().contains(QString::fromUtf8(c.says))) << answers.lastMessage().toStdString();
                EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("复制账套到Excel文件")));
            }
            EXPECT_FALSE(anyFigure(p.cells()));
            EXPECT_TRUE(shownBooks.empty());
        }
    }
    // the village set's 会小企01表 fills and balances
    work().openPage(dbwindow::kBalanceSheetPage);
    QApplication::processEvents();
    Page p = pageOf(dbwindow::kBalanceSheetPage);
    answers.clear();
    p.refresh->click();
    const dbstatements::CellTable t = p.cells();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_FALSE(t.back()[3].isEmpty());
    EXPECT_EQ(t.back()[3], t.back()[7]);
}
