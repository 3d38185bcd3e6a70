// End to end on the sample account set: the account balance table of every month of its
// year balances, and every row closes at opening plus movements.

#include "book.h"
#include "tests/platform/sheet/fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "support/test_env.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/ui/tablecommands.h"
#include "workbook/balances/keys.h"
#include "workbook/balances/hooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

// Whole cents keep the sums and differences below exact. As binary fractions 0.1 and 0.2 do not
// add up to 0.3, and EXPECT_EQ would reject amounts that agree.
qint64 cents(sheet::Worksheet& ws, int r, int c) { return balances::toCents(cellNumber(ws, r, c)); }

} // namespace

// An amount of 凭证表 that another program stored in a number cell as no number is read as the
// text it is: the balance table stops naming the cell and keeps its old sheet, never counting
// the amount as 0.
TEST(SampleAccountSet, AnAmountStoredAsNoNumberStopsTheBalanceTableNamingIt) {
    // The first text is no number at all; the second is written like one but lies beyond the range
    // of a double, which ends near 1.8e308.
    for (const char* stored : {"abc", "1e400"}) {
        SCOPED_TRACE(stored);
        resetAll();
        ScratchDir dir;
        // The workbook file itself is altered here, so a copy is used; the other tests open the
        // original.
        const QString path = dir.file(QStringLiteral("示例账套.xlsx"));
        ASSERT_TRUE(QFile::copy(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx")), path));
        ASSERT_TRUE(sheettest::storeInNumberCell(path, QStringLiteral("凭证表"), QStringLiteral("F3"), stored));
        ui::ScriptedAnswerer answers;
        sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
        // Whether the file already holds a balance table is noted before the run, so the check
        // after it works in either case.
        const bool hadTable = wb->findSheet(balances::kBalanceSheet) != nullptr;
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*wb);
        // The period is taken from the link state, so the workbook has to be attached and its code
        // structure loaded first.
        app::state().period.g_reportYear = app::state().link.g_lastVoucherYear;
        app::state().period.g_reportEndMonth = 1;
        balances::runAccountBalanceTable(app::state());
        const QString said = answers.lastMessage();
        EXPECT_TRUE(said.contains(QStringLiteral("F3")) && said.contains(QString::fromLatin1(stored))) << said.toStdString();
        EXPECT_EQ(wb->findSheet(balances::kBalanceSheet) != nullptr, hadTable) << "the sheet as it was";
        // Closed inside the pass, while the folder object that the file belongs to still exists.
        wb->Close(false);
    }
}

TEST(SampleAccountSet, BalanceTablesBalanceAndCloseAtOpeningPlusMovements) {
    resetAll();
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // Messages pile up in this one object over all runs, so a message from an early month fails
    // the check of each later month too.
    ui::ScriptedAnswerer answers;
    sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    const int year = app::state().link.g_lastVoucherYear;
    for (int month = 1; month <= app::state().link.g_lastVoucherMonth; ++month) {
        app::state().period.g_reportYear = year;
        app::state().period.g_reportEndMonth = month;
        // Set again before each run, so that no month depends on what the run before it left in
        // the state.
        app::state().flags.g_showAuxDetail = 1;
        balances::runAccountBalanceTable(app::state());
        EXPECT_TRUE(answers.messages().isEmpty()) << month << ": " << answers.lastMessage().toStdString();
        // Looked up anew each month: a run puts a fresh copy of the template in place of the old
        // sheet, and a reference kept from the last month would point to the replaced one.
        sheet::Worksheet& ws = *wb->findSheet(balances::kBalanceSheet);
        int r = 6;
        for (; !cellText(ws, r, 1).isEmpty(); ++r) {
            // Debit less credit gives one signed figure whichever side the account is on. A credit
            // account opening at -0.5, moving by 5 and closing at 4.5 gives 50, -500 and -450
            // cents, and 50 - 500 = -450.
            const qint64 opening = cents(ws, r, 3) - cents(ws, r, 4);
            const qint64 closing = cents(ws, r, 9) - cents(ws, r, 10);
            // Movements since the start of the year, from columns 7 and 8, because the opening is
            // that of the year. Inside this loop the name hides the report year declared outside.
            const qint64 year = cents(ws, r, 7) - cents(ws, r, 8);
            EXPECT_EQ(closing, opening + year) << month << " " << cellText(ws, r, 1).toStdString();
        }
        // The loop above checks nothing when the table is empty. Account rows start at row 6, so
        // this asks for at least 15 of them.
        ASSERT_GT(r, 20);
        // r stopped at the blank row that ends the accounts; the total stands just below it.
        const int total = r + 1;
        EXPECT_EQ(cellText(ws, total, 2), balances::totalLabel());
        for (int c = 3; c <= 9; c += 2) EXPECT_EQ(cents(ws, total, c), cents(ws, total, c + 1)) << month << " col " << c;
        // Totals of 0 on both sides would balance as well, so a movement is required.
        EXPECT_GT(cents(ws, total, 5), 0) << month;
    }
    // These three run for the last month of the loop, which is still set in the state.
    balances::runMonthlyBalanceTable(app::state());
    balances::runQuantityBalanceTable(app::state());
    balances::runAccountSummaryTable(app::state());
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    sheet::Worksheet& summary = *wb->findSheet(balances::kSummarySheet);
    int r = 6;
    while (!cellText(summary, r, 1).isEmpty()) ++r;
    EXPECT_EQ(cents(summary, r + 1, 3), cents(summary, r + 1, 4));
    resetAll();
}

// E9 carries the template's waiting text in red, to the left: once the table's numbers stand
// there it looks as the cells around it (E8 and E10), in every table that writes over it.
TEST(SampleAccountSet, TheWaitingCellLooksAsItsNeighboursOnceWrittenOver) {
    resetAll();
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    ui::ScriptedAnswerer answers;
    sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    app::state().period.g_reportYear = app::state().link.g_lastVoucherYear;
    app::state().period.g_reportEndMonth = app::state().link.g_lastVoucherMonth;
    app::state().flags.g_showAuxDetail = 1;
    struct Table {
        bool (*run)(app::AppState&);
        const QString& sheet;
    } const tables[] = {{balances::runAccountBalanceTable, balances::kBalanceSheet},
                        {balances::runMonthlyBalanceTable, balances::kMonthlySheet},
                        {balances::runQuantityBalanceTable, balances::kQuantitySheet},
                        {balances::runAccountSummaryTable, balances::kSummarySheet}};
    for (const Table& t : tables) {
        SCOPED_TRACE(t.sheet.toStdString());
        t.run(app::state());
        sheet::Worksheet& ws = *wb->findSheet(t.sheet);
        // Lines start at row 6, so at least four are needed before E9 holds a figure of the table.
        ASSERT_FALSE(ws.Cells(9, 1).Value().isEmpty()) << "a line in row 9";
        // The look is compared with the rows above and below, not with fixed values, so the
        // template's styling can change without breaking the test.
        for (int r : {8, 10}) {
            EXPECT_EQ(ws.Cells(9, 5).Font().Color(), ws.Cells(r, 5).Font().Color()) << r;
            EXPECT_EQ(ws.Cells(9, 5).HorizontalAlignment(), ws.Cells(r, 5).HorizontalAlignment()) << r;
            EXPECT_EQ(ws.Cells(9, 5).NumberFormat(), ws.Cells(r, 5).NumberFormat()) << r;
        }
    }
    resetAll();
}
