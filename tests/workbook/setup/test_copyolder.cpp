// The copy from an older workbook into the attached, freshly initialised one.
#include "tests/workbook/setup/fixture.h"

#include "platform/ui/core/dialogs.h"
#include "templates/generator.h"
#include "templates/tablepart.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/setup/copyolder.h"
#include "workbook/setup/sheetcopy.h"

#include <functional>

namespace {

using namespace sheet;
using setuptest::SetupTest;
namespace s = layout::settings;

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

    const setup::CopyOlderResult r = setup::copyFromOlderWorkbook(*current, *older, ui::facadeTalk());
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
    setup::CopyOlderResult r = setup::copyFromOlderWorkbook(*current, *older, ui::facadeTalk());
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示：发现当前文件凭证表中有数据，请初始化后重新操作。"));
    current->Sheets(layout::kVoucherSheet)->RangeA1(QStringLiteral("A3:U4")).ClearContents();
    addVouchers(*older, 20);
    answers.clear();
    r = setup::copyFromOlderWorkbook(*current, *older, ui::facadeTalk(), [](const QString& step) {
        if (step == QStringLiteral("复制账套基础信息表")) throw SheetError(QStringLiteral("模拟的失败"));
    });
    EXPECT_FALSE(r.completed);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("复制账套基础信息表：模拟的失败")));
    EXPECT_FALSE(answers.lastMessage().contains(QStringLiteral("数据复制完成")));
}

// Every line of the older 凭证表 arrives, down to its last date: neither a bound of rows nor a
// gap in column A ends the copy early with a completion over lines left behind.
TEST_F(CopyOlderTest, CopiesEveryLineDownToTheLastDate) {
    struct Case {
        const char* name;
        int lastRow;
        int gapRow;   // a row whose date is cleared (its amount stays), 0 for none
    } const cases[] = {
        {"past row 40,000", 40010, 0},
        {"a gap in column A", 30, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook* current = accountSet();
        Workbook* older = accountSet();
        addVouchers(*older, c.lastRow);
        if (c.gapRow) older->Sheets(layout::kVoucherSheet)->Cells(c.gapRow, 1).ClearContents();
        setup::CopyTotals held;
        setup::addSheetVoucherTotals(*older->Sheets(layout::kVoucherSheet), c.lastRow, held);
        const setup::CopyOlderResult r = setup::copyFromOlderWorkbook(*current, *older, ui::facadeTalk());
        ASSERT_TRUE(r.completed) << r.failures.join('\n').toStdString();
        EXPECT_EQ(r.voucherLines, c.lastRow - 2);
        Worksheet& v = *current->Sheets(layout::kVoucherSheet);
        // the last voucher whole: its debit and its credit line
        EXPECT_EQ(v.Cells(c.lastRow - 1, 3).Text(), QStringLiteral("摘要%1").arg(c.lastRow - 3));
        EXPECT_EQ(v.Cells(c.lastRow, 3).Text(), QStringLiteral("摘要%1").arg(c.lastRow - 2));
        EXPECT_EQ(v.ListObjects()[0].ref.r2, c.lastRow);
        setup::CopyTotals arrived;
        setup::addSheetVoucherTotals(v, c.lastRow + 5, arrived);
        EXPECT_TRUE(setup::compareTotals(held, arrived).isEmpty()) << setup::compareTotals(held, arrived).join('\n').toStdString();
        current->Close(false);
        older->Close(false);
    }
}

// A line with an amount below the last date (the last voucher's last line without its date,
// or one far below after empty rows) is no line any report reads and would leave its voucher
// unbalanced in the copy: the copy is refused, naming its row, and says nothing is done.
TEST_F(CopyOlderTest, RefusesALineWithAnAmountBelowTheLastDate) {
    struct Case {
        const char* name;
        int undatedRow;   // the row of the line without its date
        bool cleared;     // the last line's date cleared, else a line added below
    } const cases[] = {
        {"the last line's date missing", 22, true},
        {"after 100,000 empty rows", 100030, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook* current = accountSet();
        Workbook* older = accountSet();
        addVouchers(*older, 22);
        Worksheet& from = *older->Sheets(layout::kVoucherSheet);
        if (c.cleared) {
            from.Cells(c.undatedRow, 1).ClearContents();
        } else {
            from.Cells(c.undatedRow, 2).setValue(CellValue::text(QStringLiteral("记-99")));
            from.Cells(c.undatedRow, layout::vcCredit).setValue(0.01);
        }
        answers.clear();
        const setup::CopyOlderResult r = setup::copyFromOlderWorkbook(*current, *older, ui::facadeTalk());
        EXPECT_FALSE(r.completed);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("旧账套凭证表第 %1 行有金额但没有日期").arg(c.undatedRow)))
            << answers.lastMessage().toStdString();
        EXPECT_FALSE(answers.lastMessage().contains(QStringLiteral("数据复制完成")));
        current->Close(false);
        older->Close(false);
    }
}

// Accounts below a gap in the older chart's column A arrive too.
TEST_F(CopyOlderTest, CopiesEveryAccountDownToTheLastCode) {
    Workbook* current = accountSet();
    setChart(*current, 20);
    Workbook* older = accountSet();
    addVouchers(*older, 4);
    setChart(*older, 40);
    older->Sheets(layout::kChartSheet)->RowsRange(13, 13).ClearContents();
    const setup::CopyOlderResult r = setup::copyFromOlderWorkbook(*current, *older, ui::facadeTalk());
    ASSERT_TRUE(r.completed) << r.failures.join('\n').toStdString();
    EXPECT_EQ(r.accounts, 39);
    EXPECT_EQ(current->Sheets(layout::kChartSheet)->Cells(42, 3).Text(), QStringLiteral("科目40"));
}

// A current 凭证表 without its table: the copy gives it one over the copied lines.
TEST_F(CopyOlderTest, VoucherSheetWithoutTableGetsOne) {
    Workbook* current = accountSet();
    current->Sheets(layout::kVoucherSheet)->ListObjects().clear();
    Workbook* older = accountSet();
    addVouchers(*older, 40);
    ASSERT_TRUE(setup::copyFromOlderWorkbook(*current, *older, ui::facadeTalk()).completed);
    const auto& tables = current->Sheets(layout::kVoucherSheet)->ListObjects();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].ref.r1, 2);
    EXPECT_EQ(tables[0].ref.r2, 40);
    EXPECT_EQ(tables[0].ref.c2, 21);
}

// Amounts are read as displayed: a stored 0.125 shown with two decimals arrives as 0.13, and
// the older workbook keeps its stored value and its precision setting.
TEST_F(CopyOlderTest, AmountsArriveAsDisplayed) {
    Workbook* current = accountSet();
    Workbook* older = accountSet();
    addVouchers(*older, 4);
    Worksheet& v = *older->Sheets(layout::kVoucherSheet);
    v.Cells(3, 6).setValue(10.125);
    v.Cells(4, 7).setValue(10.125);
    v.RangeA1(QStringLiteral("F3:G4")).setNumberFormat(QStringLiteral("#,##0.00"));
    ASSERT_TRUE(setup::copyFromOlderWorkbook(*current, *older, ui::facadeTalk()).completed);
    EXPECT_EQ(current->Sheets(layout::kVoucherSheet)->Cells(3, 6).Value(), CellValue::number(10.13));
    EXPECT_EQ(v.Cells(3, 6).Value(), CellValue::number(10.125));
    EXPECT_FALSE(older->PrecisionAsDisplayed());
}

} // namespace

// The check both copies end with: what arrived against what was read, one failure per
// difference, none for a faithful copy.
namespace {

TEST_F(CopyOlderTest, TheFinalCheckNamesWhatDiffers) {
    struct Case {
        const char* name;
        std::function<void(Workbook&)> change;   // made after the reading
        QStringList failures;
    } const cases[] = {
        {"faithful", [](Workbook&) {}, {}},
        {"a debit changed", [](Workbook& wb) { wb.Sheets(layout::kVoucherSheet)->Cells(3, 6).setValue(100.26); },
         {QStringLiteral("凭证表借方合计：原文件 2506.25，新文件 2506.26")}},
        {"a line lost", [](Workbook& wb) { wb.Sheets(layout::kVoucherSheet)->RowsRange(12, 12).ClearContents(); },
         {QStringLiteral("凭证表行数：原文件 10 行，新文件 9 行"), QStringLiteral("凭证表贷方合计：原文件 2506.25，新文件 1604.00")}},
        {"an account lost", [](Workbook& wb) { wb.Sheets(layout::kChartSheet)->RowsRange(7, 7).ClearContents(); },
         {QStringLiteral("科目设置表科目数：原文件 5 个，新文件 4 个"), QStringLiteral("科目设置表年初借方合计：原文件 157.50，新文件 105.00")}},
        {"a setting changed", [](Workbook& wb) { s::setSetting(wb, s::UnitName, QStringLiteral("别的单位")); },
         {QStringLiteral("账套基础信息表 C3 与原文件不同")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook* wb = accountSet();
        addVouchers(*wb, 12);
        setChart(*wb, 5);
        s::setSetting(*wb, s::UnitName, QStringLiteral("旧单位"));
        setup::CopyRead read;
        setup::addSheetVoucherTotals(*wb->Sheets(layout::kVoucherSheet), 12, read.totals);
        setup::addChartTotals(wb->Sheets(layout::kChartSheet)->RangeA1(QStringLiteral("A3:Q7")).Values(), 3, 7, read.totals);
        const Block settings = wb->Sheets(layout::kSettingsSheet)->RangeA1(QStringLiteral("C3:C70")).Values();
        read.settings = &settings;
        read.settingsLast = 70;
        c.change(*wb);
        setup::StepLog log;
        setup::CopyTotals arrived;
        setup::checkCopy(log, *wb, 12, 7, read, arrived);
        EXPECT_EQ(log.failures(), c.failures);
        wb->Close(false);
    }
}

} // namespace
