#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "workbook/setup/categories.h"
#include "workbook/setup/ui/categories.h"
#include "app/fixtures.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"

#include <gtest/gtest.h>

using namespace zt::test;

namespace {

struct Categories : ::testing::Test {
    ui::ScriptedAnswerer answers;
    sheet::Workbook* wb = nullptr;
    void SetUp() override {
        resetSpreadsheet();
        wb = newAccountSet();
        app::state().link.g_workbook = wb;
    }
    void TearDown() override { resetSpreadsheet(); }
    // The chart rows from row 3 as "code name category direction".
    QStringList chart() {
        QStringList out;
        sheet::Worksheet* c = sheetOf(wb, layout::kChartSheet);
        for (int r = 3; !c->Cells(r, 1).Value().isEmpty(); ++r)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(c->Cells(r, 1).Text(), c->Cells(r, 2).Text(), c->Cells(r, 3).Text(), c->Cells(r, 4).Text(),
                            c->Cells(r, 5).Text());
        return out;
    }
};

} // namespace

TEST_F(Categories, AddsMissingAccountsWithAncestorsInCodeOrder) {
    putAccount(wb, 3, QStringLiteral("1001"), 1, QStringLiteral("库存现金"), QStringLiteral("资产类"), QStringLiteral("借"));
    putAccount(wb, 4, QStringLiteral("1122"), 1, QStringLiteral("应收账款"), QStringLiteral("资产类"), QStringLiteral("借"));
    putAccount(wb, 5, QStringLiteral("112201"), 2, QStringLiteral("甲公司"), QStringLiteral("资产类"), QStringLiteral("借"));
    putAccount(wb, 6, QStringLiteral("5602"), 1, QStringLiteral("管理费用"), QStringLiteral("损益类"), QStringLiteral("借"));
    putAccount(wb, 7, QStringLiteral("5603"), 1, QStringLiteral("财务费用"), QStringLiteral("损益类"), QStringLiteral("借"));
    putVoucher(wb, 3, 2024, 1, 2, QStringLiteral("100201"), QStringLiteral("银行存款-工商银行"));
    putVoucher(wb, 4, 2024, 1, 2, QStringLiteral("560301"), QStringLiteral("财务费用-利息收入"));
    putVoucher(wb, 5, 2024, 1, 2, QStringLiteral("6051"), QStringLiteral("其他业务收入"));
    putVoucher(wb, 6, 2024, 1, 2, QStringLiteral("1602"), QStringLiteral("累计折旧"));
    putVoucher(wb, 7, 2024, 1, 2, QStringLiteral("4001"), QStringLiteral("生产成本"));
    putVoucher(wb, 8, 2024, 1, 2, QStringLiteral("5601"), QStringLiteral("销售费用"));
    putVoucher(wb, 9, 2024, 1, 2, QStringLiteral("1001"), QStringLiteral("库存现金"));
    // Rows without a date end nothing: an empty one is passed over, a line without a date
    // brings its account and is named; a line below the last dated row is no line.
    sheet::Worksheet* v = sheetOf(wb, layout::kVoucherSheet);
    v->Cells(11, 2).setValue(sheet::CellValue::text(QStringLiteral("记-2")));
    v->Cells(11, 4).setValue(2202.0);
    v->Cells(11, 5).setValue(sheet::CellValue::text(QStringLiteral("应付账款")));
    putVoucher(wb, 12, 2024, 1, 2, QStringLiteral("2241"), QStringLiteral("其他应付款"));
    v->Cells(14, 4).setValue(2211.0);
    v->Cells(14, 5).setValue(sheet::CellValue::text(QStringLiteral("应付职工薪酬")));

    setup::RefreshAccountCategories(app::state());
    EXPECT_EQ(chart(), (QStringList{
                           QStringLiteral("1001 1 库存现金 资产类 借"),
                           QStringLiteral("1002 1 银行存款 资产类 借"),
                           QStringLiteral("100201 2 工商银行 资产类 借"),
                           QStringLiteral("1122 1 应收账款 资产类 借"),
                           QStringLiteral("112201 2 甲公司 资产类 借"),
                           QStringLiteral("1602 1 累计折旧 资产类 贷"),
                           QStringLiteral("2202 1 应付账款 负债类 贷"),
                           QStringLiteral("2241 1 其他应付款 负债类 贷"),
                           QStringLiteral("4001 1 生产成本 成本类 借"),
                           QStringLiteral("5601 1 销售费用 损益类 借"),
                           QStringLiteral("5602 1 管理费用 损益类 借"),
                           QStringLiteral("5603 1 财务费用 损益类 借"),
                           QStringLiteral("560301 2 利息收入 损益类 贷"),
                           QStringLiteral("6051 1 其他业务收入 损益类 贷"),
                       }));
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("更新完成!\r\n提示：凭证表第 11 行没有日期，已按其科目更新，请在凭证表中补充日期。"));
    EXPECT_TRUE(app::state().params.g_dicAccountName.isEmpty());
    EXPECT_TRUE(app::spreadsheetApplication().DisplayAlerts);
    EXPECT_TRUE(app::spreadsheetApplication().EnableEvents);
}

// A first-level account the system's preset chart holds under the same name takes the preset's
// category and side (4403 机械作业 costs, 6803 以前年度损益调整 stands in equity on the debit
// side, the government's 4001 is income); under a name of its own it goes by the name lists. A
// lower level added beneath takes its first level's kind.
TEST_F(Categories, AnAddedPresetAccountTakesThePresetsKind) {
    struct Case {
        int system;
        const char* code;
        const char* name;
        const char* added;
    };
    const Case cases[] = {
        {0, "4403", "机械作业", "4403 1 机械作业 成本类 借"},
        {0, "6803", "以前年度损益调整", "6803 1 以前年度损益调整 权益类 借"},
        {0, "4001", "实收资本", "4001 1 实收资本 权益类 贷"},   // the preset's 4001 is 生产成本
        {20, "4001", "财政拨款收入", "4001 1 财政拨款收入 收入类 贷"},
        {20, "3001", "累计盈余", "3001 1 累计盈余 净资产类 贷"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        resetSpreadsheet();
        wb = newAccountSet();
        putVoucher(wb, 3, 2024, 1, 2, QString::fromUtf8(c.code), QString::fromUtf8(c.name));
        std::optional<accounting::CodeStructure> structure;
        const setup::CategoryRefresh r = setup::refreshCategories(*wb, structure, c.system);
        ASSERT_FALSE(r.stop.has_value()) << qPrintable(*r.stop);
        EXPECT_EQ(chart().join(QLatin1Char('|')).toStdString(), std::string(c.added));
    }
    // the handler goes by the attached set's system
    resetSpreadsheet();
    wb = newAccountSet();
    app::state().link.g_workbook = wb;
    app::state().params.g_accountingSystem = 0;
    putVoucher(wb, 3, 2024, 1, 2, QStringLiteral("440301"), QStringLiteral("机械作业-挖掘机"));
    setup::RefreshAccountCategories(app::state());
    EXPECT_EQ(chart().join(QLatin1Char('|')).toStdString(), "4403 1 机械作业 成本类 借|440301 2 挖掘机 成本类 借");
}

// A lower level takes its first level's category and side by the rule the import follows, not
// a sibling's above it: 22210111 comes in below 进项税额 (借) on 应交税费's credit side; an
// allowance under an asset (减值准备) and interest income under an expense stand on the credit side.
TEST_F(Categories, ALowerLevelTakesItsFirstLevelsKind) {
    putAccount(wb, 3, QStringLiteral("1601"), 1, QStringLiteral("固定资产"), QStringLiteral("资产类"), QStringLiteral("借"));
    putAccount(wb, 4, QStringLiteral("2221"), 1, QStringLiteral("应交税费"), QStringLiteral("负债类"), QStringLiteral("贷"));
    putAccount(wb, 5, QStringLiteral("222101"), 2, QStringLiteral("增值税"), QStringLiteral("负债类"), QStringLiteral("贷"));
    putAccount(wb, 6, QStringLiteral("22210101"), 3, QStringLiteral("进项税额"), QStringLiteral("负债类"), QStringLiteral("借"));
    putAccount(wb, 7, QStringLiteral("5603"), 1, QStringLiteral("财务费用"), QStringLiteral("损益类"), QStringLiteral("借"));
    putVoucher(wb, 3, 2024, 1, 2, QStringLiteral("160101"), QStringLiteral("固定资产-房屋"));
    putVoucher(wb, 4, 2024, 1, 2, QStringLiteral("160199"), QStringLiteral("固定资产-减值准备"));
    putVoucher(wb, 5, 2024, 1, 2, QStringLiteral("22210111"), QStringLiteral("应交税费-增值税-销项税额"));
    putVoucher(wb, 6, 2024, 1, 2, QStringLiteral("560301"), QStringLiteral("财务费用-利息收入"));
    std::optional<accounting::CodeStructure> structure;
    const setup::CategoryRefresh r = setup::refreshCategories(*wb, structure, 0);
    ASSERT_FALSE(r.stop.has_value()) << qPrintable(*r.stop);
    EXPECT_EQ(chart().join(QLatin1Char('|')).toStdString(), (QStringList{
                           QStringLiteral("1601 1 固定资产 资产类 借"),
                           QStringLiteral("160101 2 房屋 资产类 借"),
                           QStringLiteral("160199 2 减值准备 资产类 贷"),
                           QStringLiteral("2221 1 应交税费 负债类 贷"),
                           QStringLiteral("222101 2 增值税 负债类 贷"),
                           QStringLiteral("22210101 3 进项税额 负债类 借"),
                           QStringLiteral("22210111 3 销项税额 负债类 贷"),
                           QStringLiteral("5603 1 财务费用 损益类 借"),
                           QStringLiteral("560301 2 利息收入 损益类 贷"),
                       }).join(QLatin1Char('|')).toStdString());
}

TEST_F(Categories, AncestorAddedBelowTheHeaderTakesItsOwnCategory) {
    // Into an empty chart the first account lands right below the header row.
    putVoucher(wb, 3, 2024, 1, 2, QStringLiteral("220201"), QStringLiteral("应付账款/乙公司"));
    putVoucher(wb, 4, 2024, 1, 2, QStringLiteral("10010101"), QStringLiteral("库存现金\\人民币\\总部"));
    app::state().flags.g_importRunning = -1;
    // silent while the import runs, and a success: the import goes on
    EXPECT_TRUE(setup::RefreshAccountCategories(app::state()));
    EXPECT_EQ(chart(), (QStringList{
                           QStringLiteral("1001 1 库存现金 资产类 借"),
                           QStringLiteral("100101 2 人民币 资产类 借"),
                           QStringLiteral("10010101 3 总部 资产类 借"),
                           QStringLiteral("2202 1 应付账款 负债类 贷"),
                           QStringLiteral("220201 2 乙公司 负债类 贷"),
                       }));
    EXPECT_TRUE(answers.messages().isEmpty()) << "the import reports itself";
}

TEST_F(Categories, DuplicateChartCodeStopsBeforeAnyWrite) {
    putAccount(wb, 3, QStringLiteral("1001"), 1, QStringLiteral("库存现金"));
    putAccount(wb, 4, QStringLiteral("1002"), 1, QStringLiteral("银行存款"));
    putAccount(wb, 5, QStringLiteral("1001"), 1, QStringLiteral("现金"));
    putVoucher(wb, 3, 2024, 1, 2, QStringLiteral("1122"), QStringLiteral("应收账款"));
    // a fault reported: the import that called it ends
    EXPECT_FALSE(setup::RefreshAccountCategories(app::state()));
    EXPECT_EQ(answers.lastMessage(),
              QStringLiteral("错误提示：  程序在运行过程中发现以下错误，请检查确认后处理： 科目设置表中第  5  行，科目代码 1001有重复，请检查修改。"));
    EXPECT_EQ(chart().size(), 3);
    EXPECT_TRUE(app::spreadsheetApplication().DisplayAlerts);
}

TEST_F(Categories, NameTextWithTooFewLevelsIsAnError) {
    putVoucher(wb, 3, 2024, 1, 2, QStringLiteral("10020101"), QStringLiteral("银行存款-工商银行"));
    EXPECT_THROW(setup::RefreshAccountCategories(app::state()), sheet::SheetError);
    EXPECT_EQ(chart().size(), 2) << "rows added before the failure stay";
}

TEST_F(Categories, RefreshReturnsItsStopAndMessageAndTheStructureItRead) {
    // the computing step shows nothing and touches no state: the stop, the closing message
    // and the structure come back to the handler
    app::state().params.g_dicLevelDigits.clear();
    putAccount(wb, 3, QStringLiteral("1001"), 1, QStringLiteral("库存现金"));
    putAccount(wb, 4, QStringLiteral("1001"), 1, QStringLiteral("现金"));
    std::optional<accounting::CodeStructure> structure;
    const setup::CategoryRefresh dup = setup::refreshCategories(*wb, structure, 0);
    ASSERT_TRUE(dup.stop.has_value());
    EXPECT_TRUE(dup.stop->contains(QStringLiteral("第  4  行，科目代码 1001有重复")));
    EXPECT_FALSE(structure.has_value()) << "stopped before the structure was read";

    sheetOf(wb, layout::kChartSheet)->Cells(4, 1).setValue(sheet::CellValue());
    putVoucher(wb, 3, 2024, 1, 2, QStringLiteral("100201"), QStringLiteral("银行存款-工商银行"));
    const setup::CategoryRefresh done = setup::refreshCategories(*wb, structure, 0);
    EXPECT_FALSE(done.stop.has_value());
    EXPECT_EQ(done.done, QStringLiteral("更新完成!"));
    ASSERT_TRUE(structure.has_value());
    EXPECT_EQ(structure->text, QStringLiteral("422222"));
    EXPECT_EQ(structure->levelNumber.value(6), 2);
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_TRUE(app::state().params.g_dicLevelDigits.isEmpty());
    EXPECT_EQ(chart().size(), 3);
}

// A code longer than the structure's longest is no account code: the refresh stops before it
// writes anything, naming the row and the rule, however long the code (a number of 32,767
// digits is beyond every conversion).
TEST_F(Categories, ACodeLongerThanTheStructureStopsNamingTheRowAndTheRule) {
    putAccount(wb, 3, QStringLiteral("1001"), 1, QStringLiteral("库存现金"));
    struct Case { const char* what; QString code; const char* said; };
    const Case cases[] = {
        {"one digit too many", QStringLiteral("100101010101011"), "科目代码 100101010101011 有 15 位"},
        {"32,767 digits", QStringLiteral("1") + QString(32766, QLatin1Char('0')), "有 32767 位"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putVoucher(wb, 3, 2024, 1, 2, QStringLiteral("1001"), QStringLiteral("库存现金"));
        putVoucher(wb, 4, 2024, 1, 2, QStringLiteral("1122"), QStringLiteral("应收账款"));
        putVoucher(wb, 5, 2024, 1, 2, QString(), QStringLiteral("长代码"));
        sheetOf(wb, layout::kVoucherSheet)->Cells(5, 4).setValue(sheet::CellValue::text(c.code));
        std::optional<accounting::CodeStructure> structure;
        const setup::CategoryRefresh r = setup::refreshCategories(*wb, structure, 0);
        ASSERT_TRUE(r.stop.has_value());
        EXPECT_TRUE(r.stop->contains(QStringLiteral("凭证表中第  5  行 D 列"))) << qPrintable(*r.stop);
        EXPECT_TRUE(r.stop->contains(QString::fromUtf8(c.said))) << qPrintable(r.stop->left(300));
        EXPECT_TRUE(r.stop->contains(QStringLiteral("科目代码结构 422222 的科目代码最长 14 位"))) << qPrintable(r.stop->left(300));
        EXPECT_LT(r.stop->size(), 200);
        EXPECT_EQ(chart(), QStringList{QStringLiteral("1001 1 库存现金  ")}) << "nothing written";
    }
}

// Codes of a structure longer than a number holds exactly (4-2-2-3-3-3 gives 17 digits) are
// added with every digit.
TEST_F(Categories, CodesLongerThanANumberHoldsKeepTheirDigits) {
    layout::settings::setSetting(*wb, layout::settings::CodeStructure, QStringLiteral("422333"));
    putAccount(wb, 3, QStringLiteral("1001"), 1, QStringLiteral("库存现金"), QStringLiteral("资产类"), QStringLiteral("借"));
    putVoucher(wb, 3, 2024, 1, 2, QString(), QStringLiteral("库存现金-人民币-总部-甲-乙-丙"));
    sheetOf(wb, layout::kVoucherSheet)->Cells(3, 4).setValue(sheet::CellValue::text(QStringLiteral("10010101001001001")));
    std::optional<accounting::CodeStructure> structure;
    const setup::CategoryRefresh r = setup::refreshCategories(*wb, structure, 0);
    ASSERT_FALSE(r.stop.has_value()) << qPrintable(*r.stop);
    // the codes as stored: numbers up to 15 digits, the longer one its text
    QStringList codes;
    sheet::Worksheet* c = sheetOf(wb, layout::kChartSheet);
    for (int row = 3; !c->Cells(row, 1).Value().isEmpty(); ++row) {
        const sheet::CellValue v = c->Cells(row, 1).Value2();
        codes << (v.isNumber() ? QString::number(v.asNumber(), 'f', 0) : QStringLiteral("'") + v.asText()) + QLatin1Char(' ') +
                     c->Cells(row, 3).Text();
    }
    EXPECT_EQ(codes, (QStringList{"1001 库存现金", "100101 人民币", "10010101 总部", "10010101001 甲", "10010101001001 乙",
                                  "'10010101001001001 丙"}));
}
