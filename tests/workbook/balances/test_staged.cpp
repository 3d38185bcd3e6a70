// The balance tables are written into a copy of their template that replaces the old table
// only once every write went through: a refused write or a template that cannot be copied
// ends the command with a message and leaves the previous table, the active sheet and the
// sheets of the workbook as they were.

#include "book.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/ui/tablecommands.h"
#include "sheetlayout/layout.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

class StagedTableTest : public BalanceTest {};

struct Command {
    const char* what;
    std::function<void()> run;
    const QString* sheet;
    const QString* templateName;
};

const Command kCommands[] = {
    {"account balance table", [] { balances::runAccountBalanceTable(app::state()); }, &balances::kBalanceSheet,
     &balances::kBalanceTemplate},
    {"monthly table", [] { balances::runMonthlyBalanceTable(app::state()); }, &balances::kMonthlySheet,
     &balances::kMonthlyTemplate},
    {"quantity table", [] { balances::runQuantityBalanceTable(app::state()); }, &balances::kQuantitySheet,
     &balances::kQuantityTemplate},
    {"summary table", [] { balances::runAccountSummaryTable(app::state()); }, &balances::kSummarySheet,
     &balances::kSummaryTemplate},
};

// Two balanced vouchers in the report month, one of them on a quantity account.
void fill(Book& b) {
    b.accounts({{QStringLiteral("1403"), QStringLiteral("原材料"), QStringLiteral("借"), 100, 0, QString(), 0, QStringLiteral("千克"), 10},
                {QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), 0, 100}});
    b.profitAccount();
    b.voucher(2024, 3, 1, "1403", 5, 0, QString(), 1).voucher(2024, 3, 1, "2202", 0, 5);
}

QStringList sheetNames(sheet::Workbook& wb) {
    QStringList names;
    for (int i = 1; i <= wb.SheetCount(); ++i) names << wb.Sheets(i)->Name();
    return names;
}

} // namespace

// Here the template is protected, so its copy refuses the first write. Whichever sheet was
// active (another sheet, or the old table itself), it is active again and the old table keeps
// its name, its place and its contents.
TEST_F(StagedTableTest, ARefusedWriteKeepsThePreviousTableAndTheActiveSheet) {
    for (const Command& c : kCommands)
        for (bool tableActive : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (tableActive ? ", the old table active" : ", another sheet active"));
            resetAll();
            ui::ScriptedAnswerer local;
            Book b;
            fill(b);
            c.run();
            ASSERT_TRUE(local.messages().isEmpty()) << local.lastMessage().toStdString();
            sheet::Worksheet* old = b.wb->findSheet(*c.sheet);
            ASSERT_NE(old, nullptr);
            old->Cells(1, 1).setValue(txt(QStringLiteral("旧表")));
            sheet::Worksheet* active = tableActive ? old : &b.sheet(layout::kChartSheet);
            active->Activate();
            const QStringList names = sheetNames(*b.wb);
            sheet::Worksheet* tmpl = b.wb->findSheet(*c.templateName);
            ASSERT_NE(tmpl, nullptr);
            tmpl->Protect();
            app::state().flags.g_crossYearTotals = -1;

            c.run();
            ASSERT_EQ(local.messages().size(), 1) << local.messages().join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(local.lastMessage().contains(QStringLiteral("受保护"))) << local.lastMessage().toStdString();
            EXPECT_EQ(b.wb->findSheet(*c.sheet), old);
            EXPECT_EQ(cellText(*old, 1, 1), QStringLiteral("旧表"));
            EXPECT_EQ(b.wb->ActiveSheet(), active);
            EXPECT_EQ(sheetNames(*b.wb), names);
            EXPECT_EQ(tmpl->Visible(), sheet::xlSheetHidden);
            EXPECT_TRUE(app::spreadsheetApplication().ScreenUpdating);
            EXPECT_TRUE(app::spreadsheetApplication().DisplayAlerts);
            if (c.sheet == &balances::kBalanceSheet) {
                // the one-run option is used up even though the table was not written
                EXPECT_EQ(app::state().flags.g_crossYearTotals, 0);
            }

            // once the template is writable again the table is replaced; the summary, written
            // beside its parked old sheet, takes that one's place
            tmpl->Unprotect();
            c.run();
            EXPECT_EQ(local.messages().size(), 1) << local.lastMessage().toStdString();
            sheet::Worksheet* fresh = b.wb->findSheet(*c.sheet);
            ASSERT_NE(fresh, nullptr);
            EXPECT_NE(cellText(*fresh, 1, 1), QStringLiteral("旧表"));
            EXPECT_EQ(b.wb->SheetCount(), names.size());
            if (tableActive && c.sheet == &balances::kSummarySheet) {
                EXPECT_EQ(sheetNames(*b.wb), names);
            }
        }
}

// A template that is gone is said, instead of writing into the old table or into nothing.
TEST_F(StagedTableTest, AMissingTemplateIsSaidAndTheOldTableStays) {
    ui::ScriptedAnswerer local;
    Book b;
    fill(b);
    balances::runAccountBalanceTable(app::state());
    ASSERT_TRUE(local.messages().isEmpty()) << local.lastMessage().toStdString();
    sheet::Worksheet* old = b.wb->findSheet(balances::kBalanceSheet);
    ASSERT_NE(old, nullptr);
    const sheet::Block before = old->UsedRange().Values();
    b.wb->findSheet(balances::kBalanceTemplate)->Delete();
    b.voucher(2024, 3, 2, "1403", 7, 0).voucher(2024, 3, 2, "2202", 0, 7);

    balances::runAccountBalanceTable(app::state());
    ASSERT_EQ(local.messages().size(), 1);
    EXPECT_EQ(local.lastMessage(), QStringLiteral("    提示：模板工作表【科目余额表模板】未能复制，科目余额表没有生成。"));
    EXPECT_EQ(b.wb->findSheet(balances::kBalanceSheet), old);
    const sheet::Block after = old->UsedRange().Values();
    ASSERT_EQ(after.rows(), before.rows());
    for (int r = 1; r <= before.rows(); ++r)
        for (int col = 1; col <= before.cols(); ++col) EXPECT_TRUE(after(r, col) == before(r, col)) << r << "," << col;
}
