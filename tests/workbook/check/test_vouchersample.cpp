// End to end on the sample account set: the one-click check reports only the template sheets
// the generator does not make yet and changes no value; the balance tables' block runs all five
// steps without a word. A line whose amounts are deleted is marked and brought into view, and
// an unbalanced voucher is reported by its row.

#include "voucherbook.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "workbook/check/frame.h"
#include "workbook/check/runners.h"
#include "workbook/check/voucher.h"
#include "sheetlayout/layout.h"

using namespace checktest;
using check::MessageKind;
using check::StepId;

namespace {

// Every value of every sheet, row by row.
QStringList values(sheet::Workbook& wb) {
    QStringList out;
    for (int i = 1; i <= wb.SheetCount(); ++i) {
        sheet::Worksheet* ws = wb.Sheets(i);
        const sheet::Block b = ws->UsedRange().Values();
        for (int r = 1; r <= b.rows(); ++r) {
            QString row = ws->Name() + QString::number(r) + QLatin1Char(':');
            bool any = false;
            for (int c = 1; c <= b.cols(); ++c) {
                if (b(r, c).isEmpty()) continue;
                any = true;
                row += QStringLiteral("%1=%2|").arg(c).arg(b(r, c).isNumber() ? QString::number(b(r, c).asNumber(), 'g', 17)
                                                                              : b(r, c).asText());
            }
            if (any) out << row;
        }
    }
    return out;
}

struct Sample : CheckTest {
    void SetUp() override {
        CheckTest::SetUp();
        registerBands();
    }
};

} // namespace

TEST_F(Sample, TheOneClickCheckFindsNothingAndChangesNoValue) {
    sheet::Workbook* wb = openSample();
    ASSERT_TRUE(wb);
    const QStringList before = values(*wb);
    EXPECT_TRUE(check::missingSheets(*wb, app::state().params.g_accountingSystem).isEmpty());
    chain(check::oneClickSteps());
    EXPECT_TRUE(rec.findings().isEmpty()) << rec.findings().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rec.count(MessageKind::Failure), 0);
    EXPECT_EQ(values(*wb), before);
    EXPECT_TRUE(answers.messages().isEmpty());   // the closing message is the handler's
}

TEST_F(Sample, TheBalanceTablesBlockRunsAllFiveStepsWithoutAWord) {
    sheet::Workbook* wb = openSample();
    ASSERT_TRUE(wb);
    QStringList progress;
    chain(check::balanceBlockSteps(), [&](const QString& text) { progress << text; });
    EXPECT_EQ(progress, QStringList({QStringLiteral("  正在进行科目设置表格式修复..."), QStringLiteral("  正在进科目设置表数据检查..."),
                                     QStringLiteral("  正在进行凭证表格式修复..."), QStringLiteral("  正在进行凭证表数据检查..."),
                                     QStringLiteral("  正在进行凭证表平衡检查...")}));
    EXPECT_TRUE(rec.all.empty()) << (rec.all.empty() ? std::string() : rec.all.front().text.toStdString());
}

TEST_F(Sample, ALineWithoutAmountsIsMarkedInViewAndAnUnbalancedVoucherIsReportedByRow) {
    sheet::Workbook* wb = openSample();
    ASSERT_TRUE(wb);
    sheet::Worksheet& v = *wb->Sheets(layout::kVoucherSheet);
    const int row = 120;
    v.Cells(row, 6).ClearContents();
    v.Cells(row, 7).ClearContents();
    step(StepId::VoucherCheck);
    ASSERT_FALSE(rec.findings().isEmpty());
    EXPECT_TRUE(rec.findings().front().startsWith(
        QStringLiteral("    发现 凭证表 中第 %1行 F、G列【本币借方】【本币贷方】均为空白").arg(row)));
    EXPECT_TRUE(yellow(v, row, 6) && yellow(v, row, 7));
    EXPECT_EQ(wb->ActiveSheet(), &v);
    EXPECT_EQ(app::spreadsheetApplication().Selection().Address(false, false), QStringLiteral("C%1").arg(row));

    rec.all.clear();
    step(StepId::BalanceCheck);
    ASSERT_EQ(rec.findings().size(), 1);
    // the voucher of that line starts at or above it
    int first = row;
    while (first > 3 && v.Cells(first - 1, 2).Value() == v.Cells(row, 2).Value()) --first;
    EXPECT_EQ(rec.findings().front(), QStringLiteral("     错误提示： 发现 凭证表 第 %1 行 所在的凭证组可能借贷不平，请检查确认。").arg(first));
    EXPECT_TRUE(yellow(v, first, 6));
}
