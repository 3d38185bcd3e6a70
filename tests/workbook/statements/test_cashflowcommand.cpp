// 自动设置现金流量 on the sample account set: every cash line of the first quarter gets an
// item, a second run changes nothing, and a stop shows why with column Q as it was.
#include "tests/workbook/statements/fixture.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "sheetlayout/readers/vouchers.h"
#include "workbook/statements/cashflowitems.h"
#include "workbook/statements/ui/reportcommands.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace statements;
using sheet::CellValue;
using sheet::Worksheet;

namespace {

// Each test starts from a newly opened sample, so items written by one test are not there for the
// next. The scripted answerer stands in for the user and keeps the messages the command shows,
// which is how a test learns why a run stopped.
class SampleCashFlowItems : public statementtest::SampleBookTest {
protected:
    void SetUp() override {
        openSample();
        // A failed ASSERT inside openSample returns only from that function; without this check a
        // missing sample would leave wb null for the next line.
        if (HasFatalFailure()) return;
        vouchers = wb->findSheet(layout::kVoucherSheet);
        ASSERT_NE(vouchers, nullptr);
    }
    int lastRow() const { return readers::SheetColumns(*vouchers, {layout::vcCashFlow}).rows(); }
    // Takes formulas rather than values, so a formula overwritten by its own result would still
    // count as a change.
    QStringList columnQ() const {
        QStringList out;
        for (int r = layout::kFirstDataRow; r <= lastRow(); ++r) out << vouchers->Cells(r, layout::vcCashFlow).Formula();
        return out;
    }
    Worksheet* vouchers = nullptr;
    ui::ScriptedAnswerer answers;
};

TEST_F(SampleCashFlowItems, FillsTheFirstQuarterAndRepeatsNothing) {
    const QStringList before = columnQ();
    ASSERT_EQ(runCashFlowItems(wb), Result::Completed) << answers.lastMessage().toStdString();
    EXPECT_TRUE(answers.messages().isEmpty());
    int cashLines = 0;
    const readers::SheetColumns cols = readers::voucherColumns(*vouchers, {layout::vcCashFlow});
    for (int r = layout::kFirstDataRow; r <= readers::lastDatedRow(cols); ++r) {
        int year = 0, month = 0;
        const readers::LineDate date = readers::voucherDate(cols, r, &year, &month);
        ASSERT_EQ(date, readers::LineDate::Read) << "row " << r;
        if (year != 2025 || month > 3) continue;
        double prefix = 0;
        // The first four characters decide: 100201 gives 1002 and is checked, 1101 is above 1012
        // and is skipped, as is a code that does not parse.
        if (!vb::parseNumber(readers::codeText(cols.at(r, layout::vcCode)).left(4), &prefix) || prefix > 1012)
            continue;
        ++cashLines;
        const CellValue q = vouchers->Cells(r, layout::vcCashFlow).Value();
        // Stops here on an empty cell, so the range checks below read a real number.
        ASSERT_TRUE(q.isNumber()) << "row " << r;
        EXPECT_GE(q.asNumber(), 1) << "row " << r;
        EXPECT_LE(q.asNumber(), 18) << "row " << r;
    }
    // With no line counted, the loop would have passed without checking anything.
    EXPECT_GT(cashLines, 0);

    const QStringList first = columnQ();
    EXPECT_NE(first, before) << "the sample's cash lines start without items";
    // Calls the marking directly for its count: lines that already have an item are passed over,
    // so nothing is left to write.
    EXPECT_EQ(markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise).written, 0);
    ASSERT_EQ(runCashFlowItems(wb), Result::Completed);
    EXPECT_EQ(columnQ(), first);
}

TEST_F(SampleCashFlowItems, StopsShowTheirMessageAndKeepQ) {
    const QStringList before = columnQ();
    // a code that is no number, in a row the passes read
    const CellValue code = vouchers->Cells(3, layout::vcCode).Value();
    vouchers->Cells(3, layout::vcCode).setValue(CellValue::text(QStringLiteral("现金")));
    EXPECT_EQ(runCashFlowItems(wb), Result::Stopped);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("凭证表"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(columnQ(), before);
    // Put back before the sheet is protected, so the second stop can come only from the
    // protection.
    vouchers->Cells(3, layout::vcCode).setValue(code);

    // Drops the first stop's message, so the one read below belongs to the second run.
    answers.clear();
    vouchers->Protect();
    EXPECT_EQ(runCashFlowItems(wb), Result::Stopped);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("保护"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(columnQ(), before);
}

TEST(CashFlowItemsCommand, WithoutAWorkbook) {
    app::resetState();
    ui::ScriptedAnswerer answers;
    EXPECT_EQ(runCashFlowItems(nullptr), Result::Stopped);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示：没有打开账套文件，无法设置现金流量。"));
}

} // namespace
