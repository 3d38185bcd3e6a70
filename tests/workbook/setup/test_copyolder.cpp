// The copy from an older workbook into the attached, freshly initialised one.
#include "tests/workbook/setup/fixture.h"

#include "app/core/settingsrows.h"
#include "templates/tablepart.h"
#include "templates/generator.h"
#include "workbook/layout/layout.h"
#include "workbook/setup/copyolder.h"

namespace {

using namespace sheet;
using setuptest::SetupTest;
namespace s = app::settings;

using CopyOlderTest = SetupTest;

TEST_F(CopyOlderTest, TheOlderWorkbookIsTheFirstOtherOneWithVouchers) {
    Workbook* current = accountSet();
    EXPECT_EQ(setup::olderWorkbook(*current), nullptr);
    Workbook* plain = app.Add();
    EXPECT_EQ(setup::olderWorkbook(*current), nullptr);
    Workbook* older = accountSet();
    EXPECT_EQ(setup::olderWorkbook(*current), older);
    // opened second, the current workbook is not taken as its own source
    EXPECT_EQ(setup::olderWorkbook(*older), current);
    (void)plain;
}

TEST_F(CopyOlderTest, CopiesVouchersChartSettingsAndSheets) {
    Workbook* current = accountSet();
    tpl::setVoucherTable(current->Sheets(layout::kVoucherSheet), tpl::kVoucherTableName, QStringLiteral("A2:U101"));
    setChart(*current, 180);
    Workbook* older = accountSet();
    addVouchers(*older, 502);
    setChart(*older, 150);
    s::setSetting(*older, s::UnitName, QStringLiteral("旧单位"));
    s::setSetting(*older, 68, QStringLiteral("第68行"));
    s::setSetting(*older, 69, QStringLiteral("第69行"));
    older->Sheets(layout::kFixedAssetSheet)->setVisible(xlSheetHidden);
    older->Sheets(layout::kItemSheet)->Cells(3, 3).setValue(CellValue::text(QStringLiteral("旧项目")));
    older->Calculate();
    const Block olderVouchers = older->Sheets(layout::kVoucherSheet)->RangeA1(QStringLiteral("A1:U600")).Values();

    const setup::CopyOlderResult r = setup::copyFromOlderWorkbook(*current, *older);
    ASSERT_TRUE(r.completed) << r.failures.join('\n').toStdString();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("数据复制完成，现在可以关闭旧数据表，直接在新数据表中操作了。"));
    EXPECT_EQ(r.voucherLines, 500);
    Worksheet& v = *current->Sheets(layout::kVoucherSheet);
    EXPECT_EQ(v.Cells(502, 3).Text(), QStringLiteral("摘要500"));
    EXPECT_EQ(v.ListObjects()[0].ref.r2, 502);
    Worksheet& c = *current->Sheets(layout::kChartSheet);
    EXPECT_EQ(c.Cells(152, 3).Text(), QStringLiteral("科目150"));
    EXPECT_TRUE(c.Cells(153, 1).Text().isEmpty());
    EXPECT_TRUE(c.Cells(182, 3).Text().isEmpty());
    EXPECT_EQ(s::settingText(*current, 68), QStringLiteral("第68行"));
    EXPECT_TRUE(s::settingText(*current, 69).isEmpty());
    Worksheet* assets = current->findSheet(layout::kFixedAssetSheet);
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(assets->Visible(), xlSheetVisible);
    EXPECT_TRUE(assets->ProtectContents());
    current->Calculate();
    EXPECT_EQ(assets->Cells(2, 1).Text(), QStringLiteral("  单位名称： 旧单位"));
    EXPECT_EQ(current->Sheets(layout::kItemSheet)->Cells(3, 3).Text(), QStringLiteral("旧项目"));
    // the older workbook is only read
    EXPECT_EQ(older->Sheets(layout::kFixedAssetSheet)->Visible(), xlSheetHidden);
    EXPECT_FALSE(older->PrecisionAsDisplayed());
    const Block after = older->Sheets(layout::kVoucherSheet)->RangeA1(QStringLiteral("A1:U600")).Values();
    for (int row = 1; row <= after.rows(); ++row)
        for (int col = 1; col <= after.cols(); ++col) ASSERT_EQ(after(row, col), olderVouchers(row, col));
    EXPECT_TRUE(app.DisplayAlerts && app.ScreenUpdating && app.EnableEvents);
}

TEST_F(CopyOlderTest, StopsAndFailures) {
    Workbook* current = accountSet();
    Workbook* older = accountSet();
    addVouchers(*current, 4);
    setup::CopyOlderResult r = setup::copyFromOlderWorkbook(*current, *older);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示：发现当前文件凭证表中有数据，请初始化后重新操作。"));
    current->Sheets(layout::kVoucherSheet)->RangeA1(QStringLiteral("A3:U4")).ClearContents();
    addVouchers(*older, 20);
    answers.clear();
    r = setup::copyFromOlderWorkbook(*current, *older, [](const QString& step) {
        if (step == QStringLiteral("复制账套基础信息表")) throw SheetError(QStringLiteral("模拟的失败"));
    });
    EXPECT_FALSE(r.completed);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("复制账套基础信息表：模拟的失败")));
    EXPECT_FALSE(answers.lastMessage().contains(QStringLiteral("数据复制完成")));
}

} // namespace
