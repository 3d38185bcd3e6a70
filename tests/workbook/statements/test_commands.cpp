// The balance-sheet commands end to end on the sample account set: balanced sheets in every
// format, lines equal to the balance rows, the same sheet twice, and every stop keeping the
// previous 资产负债表.
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/balancerequest.h"
#include "app/core/codestructure.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tests/workbook/statements/fixture.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/statements/ui/balancesheetrun.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace statements;
using sheet::CellValue;
using sheet::Worksheet;

namespace {

using statementtest::cents;

// Test base that opens the sample book into the inherited wb and sets the program state to March
// 2025. A test that needs another month calls period() again before its run.
class SampleBalanceSheets : public statementtest::SampleBookTest {
protected:
    // The loops over stops and failed writes also call this by hand, so that each case starts from
    // a freshly opened book. The early return keeps the steps below from using a book that failed
    // to open.
    void SetUp() override {
        openSample();
        if (HasFatalFailure()) return;
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*wb);
        period(3);
    }
    // Start and end get the same month, so period(3) asks for March alone. The auxiliary-detail
    // flag is set to 1 here because the tests later check that a run has left it at 1.
    void period(int month) {
        app::state().period.g_reportYear = 2025;
        app::state().period.g_reportStartMonth = month;
        app::state().period.g_reportEndMonth = month;
        app::state().flags.g_showAuxDetail = 1;
    }
    // Looks the sheet up by name at each call and gives null when there is none. Call it again
    // after a run instead of keeping the old pointer, since the run may have put a new sheet in
    // place.
    Worksheet* output() { return wb->findSheet(kBalanceSheet); }
    // the row of 科目设置表 holding a code
    int chartRow(const QString& code) {
        // Codes are compared through codeText, so the caller passes the code as text. Rows 3 to
        // 399 are searched and 0 means not found, which no real row can be, so callers assert that
        // the result is above 0.
        Worksheet* c = wb->findSheet(layout::kChartSheet);
        for (int r = 3; r < 400; ++r)
            if (readers::codeText(c->Cells(r, 1).Value()) == code) return r;
        return 0;
    }
    // Every value and formula of the sheet's form area, to compare two runs.
    QStringList snapshot(Worksheet* ws) {
        // Reads Formula(), so a total that turned from a formula into a plain figure counts as a
        // difference. The area reaches column 10, which takes in the "previous" marker that two
        // tests write into J10.
        QStringList out;
        for (int r = 1; r <= 46; ++r)
            for (int c = 1; c <= 10; ++c) out << ws->Cells(r, c).Formula();
        return out;
    }
    // Stands in for the user at message boxes: a test queues its answers before the run and reads
    // the messages afterwards. Call clear() before a run when lastMessage() must come from that
    // run.
    ui::ScriptedAnswerer answers;
};

// One balance sheet command and what the tests need to know of its form. totalRow is the row of
// the grand totals, and closingFirst says that closing figures stand in column 3 rather than
// column 4.
struct Kind {
    Result (*run)();
    int totalRow;
    bool closingFirst;
    const QString* templateName;   // nullptr: the system's own
};
// The lambdas capture nothing, so they convert to plain function pointers and fetch the program
// state when called. Taking the address of a template name does not read the string, so the order
// in which these globals are set up does not matter.
const Kind kKinds[] = {{[] { return runBalanceSheet(app::state()); }, 38, false, nullptr},
                       {[] { return runBalanceSheetOldFormat(app::state()); }, 44, false, &kOldFormatTemplate},
                       {[] { return runBalanceSheetSmallEnterprise(app::state()); }, 36, true, &kSmallEnterpriseTemplate}};

TEST_F(SampleBalanceSheets, EveryFormatBalancesEachMonthAndCashIsTheCashAccounts) {
    for (int month = 1; month <= 3; ++month) {
        for (const Kind& k : kKinds) {
            period(month);
            answers.clear();
            ASSERT_EQ(k.run(), Result::Completed);
            EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
            Worksheet* ws = output();
            ASSERT_NE(ws, nullptr);
            // The totals are formulas, so they are recalculated before they are read.
            ws->Calculate();
            // Columns 3 and 4 are checked against 7 and 8 of the same row, so with totalRow 38
            // that is C38 against G38 and D38 against H38. The check for more than 0 stops two
            // empty sides from passing as balanced.
            for (int c : {3, 4}) {
                EXPECT_EQ(cents(ws->Cells(k.totalRow, c).Value()), cents(ws->Cells(k.totalRow, c + 4).Value()))
                    << "month " << month << " row " << k.totalRow << " col " << c;
                EXPECT_GT(cents(ws->Cells(k.totalRow, c).Value()), 0);
            }
            EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
            // 货币资金 (line 1, row 6) against the engine's 1001 + 1002 + 1012
            balances::BalanceRequest request = app::balanceRequest(app::state());
            request.items = false;
            const balances::BalanceReport report = balances::computeAccountBalances(*wb, request);
            // The expected cash is summed in whole cents as closing debit less closing credit,
            // which avoids rounding differences. The key must match exactly, leading blank
            // included, so a row with a longer key under 1001 is not added a second time.
            qint64 cash = 0;
            for (const balances::BalanceRow& row : report.rows)
                for (const char* key : {" 1001", " 1002", " 1012"})
                    if (row.key == QLatin1String(key)) cash += (row.figures.closingDebit - row.figures.closingCredit).cents();
            EXPECT_EQ(ws->Cells(6, 2).Value().asNumber(), 1);
            EXPECT_EQ(cents(ws->Cells(6, k.closingFirst ? 3 : 4).Value()), cash) << month;
        }
    }
}

TEST_F(SampleBalanceSheets, ASecondRunGivesTheSameSheetAndHeaderTexts) {
    for (const Kind& k : kKinds) {
        k.run();
        // Taken after this format's own first run, because the sheet present before it may come
        // from the format tested just before.
        const QStringList first = snapshot(output());
        k.run();
        EXPECT_EQ(snapshot(output()), first);
        // "(2)" is the suffix a spreadsheet gives to a copied sheet whose name is taken, so
        // finding it would mean that the second run left a copy beside the old sheet.
        EXPECT_EQ(wb->findSheet(QStringLiteral("资产负债表 (2)")), nullptr);
        EXPECT_EQ(output()->Cells(3, 4).Value().asText(), QStringLiteral("        2025 年 3 月 31 日"));
    }
    EXPECT_TRUE(output()->Cells(3, 1).Value().asText().startsWith(QStringLiteral(" 编制单位： ")));
}

TEST_F(SampleBalanceSheets, SignersAndTaxpayerOfTheSmallEnterpriseForm) {
    // Settings 2 to 6 are emptied first so that the sample's own names cannot get into the
    // expected text.
    for (int n : {2, 3, 4, 5, 6}) layout::settings::setSetting(*wb, n, CellValue());
    runBalanceSheetSmallEnterprise(app::state());
    // Eleven blanks stand where a signer's name is missing. The signature line is therefore each
    // caption, these blanks, and then the fixed gap before the next caption.
    const QString e(11, QLatin1Char(' '));
    EXPECT_EQ(output()->Cells(37, 1).Value().asText(),
              QString(6, ' ') + QStringLiteral("单位负责人：") + e + QString(29, ' ') + QStringLiteral("财会负责人：") + e +
                  QString(27, ' ') + QStringLiteral("复核： ") + e + QString(32, ' ') + QStringLiteral("制表：") + e);
    EXPECT_TRUE(output()->Cells(2, 1).Value().asText().isEmpty());   // as the template has it
    layout::settings::setSetting(*wb, 5, QStringLiteral("91420100X"));
    layout::settings::setSetting(*wb, 2, QStringLiteral("张三"));
    runBalanceSheetSmallEnterprise(app::state());
    EXPECT_EQ(output()->Cells(2, 1).Value().asText(), QStringLiteral(" 纳税人识别号： 91420100X"));
    EXPECT_TRUE(output()->Cells(37, 1).Value().asText().contains(QStringLiteral("单位负责人：张三") + QString(29, ' ')));
    // The same setting 2 feeds the other two formats, under another caption. The signature row is
    // the one right below the totals: 39 after 38 and 45 after 44, as 37 follows 36 above.
    runBalanceSheet(app::state());
    EXPECT_EQ(output()->Cells(39, 1).Value().asText(), QStringLiteral("    企业负责人：张三"));
    runBalanceSheetOldFormat(app::state());
    EXPECT_EQ(output()->Cells(45, 1).Value().asText(), QStringLiteral("    企业负责人：张三"));
}

// The 原制度 form of 2001: 减：固定资产减值准备 on its own line (22) under 固定资产净值, which
// shows its credit balance positive and is taken off in 固定资产净额, and the sheet still
// balances. The sample's 累计折旧 routed to line 22 stands in for an impairment account.
TEST_F(SampleBalanceSheets, TheOldFormatTakesTheImpairmentOffOnItsOwnLine) {
    ASSERT_EQ(runBalanceSheetOldFormat(app::state()), Result::Completed);
    Worksheet* ws = output();
    ws->Calculate();
    // Finds a line by its trimmed caption, so indentation in the form does not matter. The result
    // is 0 when the caption is absent, which lets the assertion below test all five rows at once.
    auto rowOf = [&](const QString& caption) {
        for (int r = 5; r <= 44; ++r)
            if (ws->Cells(r, 1).Value().asText().trimmed() == caption) return r;
        return 0;
    };
    const int cost = rowOf(QStringLiteral("固定资产原价")), depreciation = rowOf(QStringLiteral("减：累计折旧"));
    const int net = rowOf(QStringLiteral("固定资产净值")), impairment = rowOf(QStringLiteral("减：固定资产减值准备"));
    const int netAmount = rowOf(QStringLiteral("固定资产净额"));
    ASSERT_TRUE(cost && depreciation && net && impairment && netAmount);
    EXPECT_TRUE(cost < depreciation && depreciation < net && net < impairment && impairment < netAmount);
    // Column 4 holds the closing figure in this format. The amount is kept from the unchanged
    // chart so that the second run can be compared with it.
    const qint64 depreciated = cents(ws->Cells(depreciation, 4).Value());
    ASSERT_GT(depreciated, 0);

    const int row1602 = chartRow(QStringLiteral("1602"));
    ASSERT_GT(row1602, 0);
    wb->findSheet(layout::kChartSheet)->Cells(row1602, layout::ccReportLine2).setValue(22.0);
    ASSERT_EQ(runBalanceSheetOldFormat(app::state()), Result::Completed);
    // The second run may have replaced the sheet, so the pointer is fetched again. The row numbers
    // found earlier still hold because the form is the same.
    ws = output();
    ws->Calculate();
    EXPECT_EQ(cents(ws->Cells(impairment, 4).Value()), depreciated) << "a credit balance, shown positive";
    EXPECT_EQ(cents(ws->Cells(depreciation, 4).Value()), 0);
    // The amount has moved from the depreciation line to the impairment line, so it must still be
    // taken off cost exactly once. With cost 1000 and depreciation 300, the net amount stays 700.
    EXPECT_EQ(cents(ws->Cells(netAmount, 4).Value()), cents(ws->Cells(cost, 4).Value()) - depreciated);
    for (int c : {3, 4}) EXPECT_EQ(cents(ws->Cells(44, c).Value()), cents(ws->Cells(44, c + 4).Value())) << c;
}

// Each stop leaves the previous 资产负债表 as it was and the auxiliary detail on.
TEST_F(SampleBalanceSheets, EveryStopKeepsThePreviousSheet) {
    // A way to make the command stop: spoil damages the open book, and says is a piece of text
    // that the last message must contain.
    struct Stop {
        const char* name;
        std::function<void(sheet::Workbook*)> spoil;
        const char* says;
    };
    // Looked up once for all cases, since SetUp() reopens the same sample each time and the row
    // stays the same. The lambdas that use it take the workbook as a parameter, because wb is
    // reopened between cases.
    const int cashRow = chartRow(QStringLiteral("1001"));
    ASSERT_GT(cashRow, 0);
    const Stop stops[] = {
        {"empty line", [&](sheet::Workbook* w) { w->findSheet(layout::kChartSheet)->Cells(cashRow, 22).setValue(CellValue()); },
         "V 列 归属的报表项目行次 未填"},
        {"junk line", [&](sheet::Workbook* w) { w->findSheet(layout::kChartSheet)->Cells(cashRow, 22).setValue(CellValue::text(QStringLiteral("一"))); },
         "不是数字"},
        {"template", [](sheet::Workbook* w) { w->findSheet(QStringLiteral("资产负债表模板01"))->Delete(); }, "升级"},
        {"voucher sheet", [](sheet::Workbook* w) { w->findSheet(layout::kVoucherSheet)->setName(QStringLiteral("凭证")); }, "凭证表"},
        {"bad voucher", [](sheet::Workbook* w) { w->findSheet(layout::kVoucherSheet)->Cells(5, 6).setValue(CellValue::text(QStringLiteral("abc"))); }, "凭证表"},
    };
    for (const Stop& s : stops) {
        SetUp();
        ASSERT_EQ(runBalanceSheet(app::state()), Result::Completed);
        // J10 marks this very sheet. A newly generated sheet with equal figures would lack the
        // text, so the snapshot also catches a sheet that was rebuilt instead of kept.
        output()->Cells(10, 10).setValue(CellValue::text(QStringLiteral("previous")));
        const QStringList before = snapshot(output());
        s.spoil(wb);
        answers.clear();
        EXPECT_EQ(runBalanceSheet(app::state()), Result::Stopped) << s.name;
        EXPECT_TRUE(answers.lastMessage().contains(QString::fromUtf8(s.says))) << s.name << ": " << answers.lastMessage().toStdString();
        ASSERT_NE(output(), nullptr) << s.name;
        EXPECT_EQ(snapshot(output()), before) << s.name;
        EXPECT_EQ(app::state().flags.g_showAuxDetail, 1) << s.name;
    }
}

// A write that fails (here: a protected template, so its copy refuses the figures) ends the
// command with the failure's message, not as done: the previous 资产负债表, the sheet that was
// active and the template stay as they were, and no half-written copy is left behind.
TEST_F(SampleBalanceSheets, AFailedWriteKeepsThePreviousSheetAndTheActiveSheet) {
    for (const Kind& k : kKinds) {
        SetUp();
        ASSERT_EQ(k.run(), Result::Completed);
        output()->Cells(10, 10).setValue(CellValue::text(QStringLiteral("previous")));
        const QStringList before = snapshot(output());
        // Another sheet than the report is made active, so that a command which activates its
        // output and then fails would be noticed.
        wb->findSheet(layout::kChartSheet)->Activate();
        const int sheets = wb->SheetCount();
        // A null templateName means that the template depends on the book's accounting system, so
        // it is looked up the way that setting decides.
        Worksheet* tmpl = wb->findSheet(k.templateName ? *k.templateName : balanceSheetTemplate(app::state().params.g_accountingSystem));
        ASSERT_NE(tmpl, nullptr);
        tmpl->Protect();
        answers.clear();
        EXPECT_EQ(k.run(), Result::Stopped);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("受保护"))) << answers.lastMessage().toStdString();
        ASSERT_NE(output(), nullptr);
        EXPECT_EQ(snapshot(output()), before);
        EXPECT_EQ(wb->ActiveSheet(), wb->findSheet(layout::kChartSheet));
        // A leftover copy of the template would raise the count by one, whatever name it had.
        EXPECT_EQ(wb->SheetCount(), sheets);
        EXPECT_EQ(tmpl->Visible(), sheet::xlSheetHidden);
        EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
    }
}

TEST_F(SampleBalanceSheets, AnUnbalancedSmallEnterpriseSheetOffersTheDataChecks) {
    int checks = 0, batch = 0;
    // The hook takes the place of the real data checks. It counts the calls and notes the batch
    // flag as it stands during the call, which cannot be seen once the command has returned.
    balanceSheetHooks().runDataChecks = [&] {
        ++checks;
        batch = app::state().flags.g_batchCheck;
    };
    // an error value in the totals row counts as unbalanced
    wb->findSheet(kSmallEnterpriseTemplate)->Cells(36, 8).setFormula(QStringLiteral("=1/0"));
    answers.pushMessage(ui::vbNo);
    EXPECT_EQ(runBalanceSheetSmallEnterprise(app::state()), Result::Completed);
    EXPECT_EQ(answers.lastMessage(), unbalancedQuestion());
    EXPECT_EQ(checks, 0);
    answers.pushMessage(ui::vbYes);
    runBalanceSheetSmallEnterprise(app::state());
    EXPECT_EQ(checks, 1);
    // The flag is -1 while the checks run and back at 0 once the command ends, so both moments are
    // tested.
    EXPECT_EQ(batch, -1);
    EXPECT_EQ(app::state().flags.g_batchCheck, 0);
}

TEST_F(SampleBalanceSheets, ClearingLeavesNumberedLinesWithoutAccountsBlank) {
    // the template's own figure on 短期投资 (no account) goes; the totals keep their formulas
    Worksheet* t = wb->findSheet(kSmallEnterpriseTemplate);
    // C7 is filled in the template so that the figure reaches the new sheet unless the run clears
    // it. The cell must end up empty, not merely zero.
    t->Cells(7, 3).setValue(123.0);
    runBalanceSheetSmallEnterprise(app::state());
    EXPECT_TRUE(output()->Cells(7, 3).Value().isEmpty());
    EXPECT_TRUE(output()->Cells(26, 3).HasFormula());   // 固定资产账面价值
    EXPECT_TRUE(output()->Cells(36, 3).HasFormula());
}

} // namespace
