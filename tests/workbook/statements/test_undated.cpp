// A row of 凭证表 without a date, on the sample account set, in every balance table and
// statement: an empty row among the lines changes no figure (the lines after it count), and
// a line whose date is missing stops each command with the message naming it, every sheet
// of the workbook as it was.
#include "tests/workbook/statements/fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/celldump.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/ui/tablecommands.h"
#include "sheetlayout/layout.h"
#include "workbook/statements/ui/balancesheetrun.h"
#include "workbook/statements/cashflow.h"
#include "workbook/statements/cashflowitems.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/incomevariants.h"
#include "workbook/statements/ui/reportcommands.h"

#include <QCryptographicHash>
#include <functional>
#include <gtest/gtest.h>

using namespace statements;
using sheet::Worksheet;

namespace {

struct Command {
    const char* name;
    std::function<void()> run;
    QString sheet;   // the sheet it writes
};

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"科目余额表", [] { return balances::runAccountBalanceTable(app::state()); }, balances::kBalanceSheet},
        {"科目余额表02", [] { return balances::runMonthlyBalanceTable(app::state()); }, balances::kMonthlySheet},
        {"科目余额表03", [] { return balances::runQuantityBalanceTable(app::state()); }, balances::kQuantitySheet},
        {"科目汇总表", [] { return balances::runAccountSummaryTable(app::state()); }, balances::kSummarySheet},
        {"资产负债表", [] { runBalanceSheet(app::state()); }, kBalanceSheet},
        {"资产负债表（原格式）", [] { runBalanceSheetOldFormat(app::state()); }, kBalanceSheet},
        {"资产负债表（小企业）", [] { runBalanceSheetSmallEnterprise(app::state()); }, kBalanceSheet},
        {"利润表", [] { runIncomeStatement(app::state()); }, kIncomeSheet},
        {"利润表（原格式）", [] { runIncomeStatementOldFormat(app::state()); }, kIncomeSheet},
        {"利润表（小企业）", [] { runIncomeStatementSmallEnterprise(app::state()); }, kIncomeSheet},
        {"利润表04", [] { runIncomeStatement04(app::state()); }, kIncomeSheet},
        {"现金流量表", [] { runCashFlowStatement(app::state()); }, kCashFlowSheet},
        {"现金流量项目", [] { runCashFlowItems(app::state().link.g_workbook); }, layout::kVoucherSheet},
    };
    return list;
}

QString noEscape(const QString& s) { return s; }

class SampleUndated : public statementtest::SampleBookTest {
protected:
    void SetUp() override {
        openSample();
        if (HasFatalFailure()) return;
        vouchers = wb->findSheet(layout::kVoucherSheet);
        ASSERT_NE(vouchers, nullptr);
    }
    void run(const Command& c) {
        answers.clear();
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*wb);
        app::state().period.g_reportYear = 2025;
        app::state().period.g_reportStartMonth = 3;
        app::state().period.g_reportEndMonth = 3;
        app::state().flags.g_showAuxDetail = 1;
        c.run();
    }
    QString contents(const QString& sheet) {
        Worksheet* ws = wb->findSheet(sheet);
        return ws ? cellLines(*ws, noEscape) : QString();
    }
    // Every sheet of the workbook, names and cells.
    QByteArray everything() {
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (int i = 1; i <= wb->SheetCount(); ++i) {
            h.addData(wb->Sheets(i)->Name().toUtf8());
            h.addData(cellLines(*wb->Sheets(i), noEscape).toUtf8());
        }
        return h.result();
    }
    Worksheet* vouchers = nullptr;
    ui::ScriptedAnswerer answers;
};

// The case: A5 emptied, its line (发放工资, 46,800.00) still there. Before, every
// command went on silently with the lines above row 5 only.
TEST_F(SampleUndated, ALineWithoutADateStopsEveryCommandAndKeepsTheWorkbook) {
    vouchers->Cells(5, layout::vcDate).ClearContents();
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.name);
        const QByteArray before = everything();
        run(c);
        ASSERT_FALSE(answers.messages().isEmpty());
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("凭证表第 5 行有金额，但日期（A5）为空")))
            << answers.lastMessage().toStdString();
        EXPECT_EQ(everything(), before);
    }
}

// An empty row inside the lines: each command's sheet reads as without it.
TEST_F(SampleUndated, AnEmptyRowAmongTheLinesChangesNoFigure) {
    std::vector<QString> expected;
    for (const Command& c : commands()) {
        run(c);
        expected.push_back(c.sheet == layout::kVoucherSheet ? QString() : contents(c.sheet));
    }
    openSample();
    vouchers = wb->findSheet(layout::kVoucherSheet);
    vouchers->Rows(5).Insert(sheet::xlShiftDown);
    ASSERT_TRUE(vouchers->Cells(5, layout::vcDate).Value2().isEmpty());
    for (std::size_t i = 0; i < commands().size(); ++i) {
        const Command& c = commands()[i];
        SCOPED_TRACE(c.name);
        run(c);
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
        if (c.sheet != layout::kVoucherSheet) {
            EXPECT_EQ(contents(c.sheet), expected[i]);
        }
    }
}

} // namespace
