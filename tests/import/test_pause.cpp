// 开始导入 as the window runs it (the program's pause question and tidy-up) on a blank account
// set whose staged balance table lists a customer's detail under 应收账款 as rows of its own:
// 否 at the pause stops the run with the set unchanged and the marks kept; the marks are for the
// user's review and decide nothing: 是 at the next run takes the detail rows as the accounts
// their codes say, which fit no level, and refuses naming them; with the rows deleted the chart
// imports.

#include "monthreport.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "import/fullimport.h"
#include "import/messages.h"
#include "import/preparebalance.h"
#include "import/state.h"
#include "import/ui/runcommands.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/form.h"
#include "stagedsheet.h"
#include "import/tidyup.h"
#include "workbook/balances/engine.h"
#include "sheetlayout/layout.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Answers the pause question as told and every other question 是.
struct PauseAnswerer : ui::ScriptedAnswerer {
    int pauseAnswer = ui::vbNo;
    int pauses = 0;
    int message(const QString& text, int flags, const QString& title) override {
        if (title == import::kPauseTitle) {
            ++pauses;
            pushMessage(pauseAnswer);
        }
        return ScriptedAnswerer::message(text, flags, title);
    }
};

// Every value of a sheet's used range, row by row.
QStringList cells(const sheet::Worksheet& ws) {
    QStringList out;
    const sheet::Range used = ws.UsedRange();
    for (int r = 1; r <= used.Row() + used.RowsCount(); ++r)
        for (int c = 1; c <= used.Column() + used.ColumnsCount(); ++c)
            if (!ws.valueAt(r, c).isEmpty()) out << QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(ws.valueAt(r, c).asText());
    return out;
}

// The January net opening of every account, in cents.
std::map<QString, qint64> openings(sheet::Workbook& wb) {
    const balances::BalanceReport r = zt::test::monthReport(wb, 1);
    EXPECT_TRUE(r.ok());
    std::map<QString, qint64> out;
    for (const balances::BalanceRow& row : r.rows)
        if (row.kind == balances::RowKind::Account) out[row.code] = row.figures.openingDebit.cents() - row.figures.openingCredit.cents();
    return out;
}

int rowOfCode(const sheet::Worksheet& ws, const QString& code) {
    for (int r = 2; r <= 20; ++r)
        if (ws.valueAt(r, 1).asText() == code) return r;
    return 0;
}

int columnOf(const sheet::Worksheet& ws, const QString& header) {
    for (int c = 1; c <= 20; ++c)
        if (ws.valueAt(1, c).asText() == header) return c;
    return 0;
}

} // namespace

TEST(AuxiliaryPause, NoStopsTheRunAndTheMarksDecideNothing) {
    sheet::Application& xl = app::spreadsheetApplication();
    while (xl.WorkbooksCount() > 0) xl.closeWorkbook(xl.Workbooks(1));
    app::resetState();
    import::resetState();
    sheet::Workbook* wb =
        xl.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/01reruzirizedudo2010.xlsm")));
    sheet::Worksheet& balance = *wb->Sheets(QStringLiteral("余额表导入用"));
    // 甲公司 and 乙公司 are 应收账款's customers, listed as rows with item codes
    importtest::fillRows(balance, {{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"},
                                   {"1001", "库存现金", "100", "", "300", "", "400", ""},
                                   {"1122", "应收账款", "500", "", "", "300", "200", ""},
                                   {"'0101", "甲公司", "300", "", "", "300", "", ""},
                                   {"'0102", "乙公司", "200", "", "", "", "200", ""},
                                   {"2202", "应付账款", "", "600", "", "", "", "600"}});
    importtest::fillRows(*wb->Sheets(QStringLiteral("序时账导入用")),
                         {{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"},
                          {"45662", "记-1", "收回货款", "1001", "库存现金", "300", ""},
                          {"45662", "记-1", "收回货款", "1122", "应收账款-[0101]甲公司", "", "300"}});
    app::attachWorkbook(wb);
    const import::ImportParts parts = import::fullImportParts({[] { return 0.5; }, import::importTidyUp()});
    const QStringList chartBefore = cells(*wb->Sheets(layout::kChartSheet));
    const QStringList vouchersBefore = cells(*wb->Sheets(layout::kVoucherSheet));

    {
        SCOPED_TRACE("否");
        PauseAnswerer answers;
        const import::RunOutcome out = importui::startImport(parts);
        EXPECT_EQ(answers.pauses, 1);
        EXPECT_FALSE(out.completed);
        EXPECT_EQ(app::state().flags.g_stepFailed, 1);
        EXPECT_EQ(app::state().flags.g_importRunning, 0);
        EXPECT_FALSE(answers.messages().contains(import::text::kImportDone));
        EXPECT_EQ(cells(*wb->Sheets(layout::kChartSheet)), chartBefore);
        EXPECT_EQ(cells(*wb->Sheets(layout::kVoucherSheet)), vouchersBefore);
        // the prepared table stays for the user: the detail the journal names is marked
        const int flag = columnOf(balance, QStringLiteral("是否辅助核算代码"));
        ASSERT_GT(flag, 0);
        EXPECT_EQ(balance.valueAt(rowOfCode(balance, QStringLiteral("0101")), flag).asText(), QStringLiteral("是"));
        EXPECT_TRUE(balance.valueAt(rowOfCode(balance, QStringLiteral("0102")), flag).isEmpty());
        // the user marks the other customer
        balance.Cells(rowOfCode(balance, QStringLiteral("0102")), flag).setValue(sheet::CellValue::text(QStringLiteral("是")));
    }
    {
        SCOPED_TRACE("是");
        PauseAnswerer answers;
        answers.pauseAnswer = ui::vbYes;
        const import::RunOutcome out = importui::startImport(parts);
        EXPECT_EQ(answers.pauses, 1);
        EXPECT_FALSE(out.completed);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("第 4 行 101，第 5 行 102"))) << qPrintable(answers.lastMessage());
        EXPECT_EQ(cells(*wb->Sheets(layout::kChartSheet)), chartBefore);
        EXPECT_EQ(cells(*wb->Sheets(layout::kVoucherSheet)), vouchersBefore);
    }
    {
        SCOPED_TRACE("the detail rows deleted");
        balance.deleteRows(rowOfCode(balance, QStringLiteral("0101")), 2);
        PauseAnswerer answers;
        const import::RunOutcome out = importui::startImport(parts);
        EXPECT_EQ(answers.pauses, 0);
        ASSERT_TRUE(out.completed) << qPrintable(out.stoppedAt) << qPrintable(answers.messages().join(QLatin1Char('\n')));
        EXPECT_EQ(answers.lastMessage(), import::text::kImportDone);
        // the customers' openings are in 应收账款's once, not again as accounts of their own
        EXPECT_EQ(openings(*wb), (std::map<QString, qint64>{{"1001", 10000}, {"1122", 50000}, {"2202", -60000}}));
        EXPECT_EQ(wb->Sheets(layout::kVoucherSheet)->valueAt(4, 5).asText(), QStringLiteral("应收账款"));
    }
    ui::unloadAll();
    while (xl.WorkbooksCount() > 0) xl.closeWorkbook(xl.Workbooks(1));
}
