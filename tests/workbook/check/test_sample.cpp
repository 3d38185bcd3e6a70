// End to end on the sample account set: 格式修复1 then 数据检查1 report nothing and leave
// every value of 科目设置表 and 项目核算表 as it was; so does the balance-table block.

#include "book.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "workbook/check/frame.h"
#include "workbook/check/runners.h"
#include "sheetlayout/layout.h"

using namespace checktest;
using check::MessageKind;
using check::StepId;

namespace {

// The same values, a block grown by formatted empty cells counting as the same.
bool sameValues(const sheet::Block& a, const sheet::Block& b) {
    static const sheet::CellValue empty;
    auto at = [](const sheet::Block& x, int r, int c) -> const sheet::CellValue& {
        return r <= x.rows() && c <= x.cols() ? x(r, c) : empty;
    };
    bool same = true;
    for (int r = 1; r <= std::max(a.rows(), b.rows()); ++r)
        for (int c = 1; c <= std::max(a.cols(), b.cols()); ++c)
            if (!(at(a, r, c) == at(b, r, c))) {
                ADD_FAILURE() << "row " << r << " column " << c;
                same = false;
            }
    return same;
}

} // namespace

TEST_F(CheckTest, TheSampleAccountSetPassesRepairAndCheckUnchanged) {
    sheet::Workbook* wb = openSample();
    ASSERT_TRUE(wb);
    sheet::Worksheet& chart = *wb->Sheets(layout::kChartSheet);
    sheet::Worksheet& items = *wb->Sheets(layout::kItemSheet);
    const sheet::Block chartBefore = chart.UsedRange().Values(), itemsBefore = items.UsedRange().Values();

    step(StepId::ChartRepair);
    step(StepId::ChartCheck);
    EXPECT_TRUE(rec.findings().isEmpty()) << rec.findings().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(rec.count(MessageKind::Failure), 0);
    EXPECT_EQ(rec.texts(MessageKind::Completion),
              QStringList({check::stepInfo(StepId::ChartRepair).completion, check::stepInfo(StepId::ChartCheck).completion}));
    EXPECT_TRUE(sameValues(chart.UsedRange().Values(), chartBefore));
    EXPECT_TRUE(sameValues(items.UsedRange().Values(), itemsBefore));

    // the block of the balance tables says nothing at all
    answers.clear();
    rec.all.clear();
    chain(check::balanceBlockSteps(), {});
    EXPECT_TRUE(rec.all.empty()) << (rec.all.empty() ? std::string() : rec.all.front().text.toStdString());
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_TRUE(sameValues(chart.UsedRange().Values(), chartBefore));
}
