// What the main panel's pages do to the workbook: settings rows and report headers, report
// sheet links, the voucher-sheet options macro, and the floating button's ledger request.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/panelcommands.h"
#include "app/core/repairtools.h"
#include "app/fixtures.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/dialogs.h"
#include "support/talklog.h"
#include "support/test_env.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zt::test;
namespace panel = app::panel;

namespace {

// Base for the panel tests. Messages are expected in told; answers only watches for a message that
// bypasses the talk, and TearDown fails the test if one did.
struct PanelCore : ::testing::Test {
    // the commands talk through the talk they are handed: the facade shows nothing
    ui::ScriptedAnswerer answers;
    // Must stay declared before talk, whose initialiser calls told.talk(): members are initialised
    // in the order of their declaration.
    TalkLog told;
    const ui::Talk talk = told.talk();
    void SetUp() override { resetSpreadsheet(); }
    void TearDown() override {
        EXPECT_TRUE(answers.shown().empty()) << answers.lastMessage().toStdString();
        resetSpreadsheet();
    }

    // Builds an account set with the extra sheets and makes it the application's current workbook.
    // The second step matters for commands such as showReportSheet, which take no workbook
    // argument and find it through the application state.
    sheet::Workbook* attached(const QStringList& extra = {}) {
        sheet::Workbook* wb = newAccountSet(extra);
        app::attachWorkbook(wb);
        return wb;
    }
    // Reads a cell without converting it. A cell that holds a number comes back as "<not text>",
    // so a comparison with "007" also fails when the value was stored as the number 7.
    static QString text(sheet::Workbook* wb, const QString& sheet, int r, int c) {
        const sheet::CellValue v = wb->Sheets(sheet)->Cells(r, c).Value();
        return v.isText() ? v.asText() : QStringLiteral("<not text>");
    }
};

} // namespace

TEST_F(PanelCore, SignatoriesGoIntoC3ToC6AsText) {
    sheet::Workbook* wb = attached();
    panel::writeSignatories(*wb, {QStringLiteral("甲公司"), QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("007")});
    EXPECT_EQ(text(wb, layout::kSettingsSheet, 3, 3), QStringLiteral("甲公司"));
    EXPECT_EQ(text(wb, layout::kSettingsSheet, 4, 3), QStringLiteral("张三"));
    EXPECT_EQ(text(wb, layout::kSettingsSheet, 5, 3), QStringLiteral("李四"));
    EXPECT_EQ(text(wb, layout::kSettingsSheet, 6, 3), QStringLiteral("007")) << "a digit string stays text";

    // A number in a cell is shown in its text form.
    layout::settings::setSetting(*wb, layout::settings::Head, 12.5);
    EXPECT_EQ(panel::readSignatories(*wb).head, QStringLiteral("12.5"));
}

TEST_F(PanelCore, SignatoriesWithoutTheSettingsSheetNameIt) {
    sheet::Workbook* wb = attached();
    // The sheet is deleted only after attaching, so the workbook is a normal account set that lost
    // its settings sheet later.
    wb->deleteSheet(wb->Sheets(layout::kSettingsSheet));
    try {
        panel::writeSignatories(*wb, {QStringLiteral("甲"), {}, {}, {}});
        // FAIL records the failure and returns from the test. It throws no SheetError, so the
        // handler below cannot hide a missing error.
        FAIL() << "no error";
    } catch (const sheet::SheetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("账套基础信息表"))) << e.message().toStdString();
    }
}

TEST_F(PanelCore, UnitHeadersSkipMissingSheets) {
    // 凭证表 is not in this list because newAccountSet already brings it; it still comes first in the
    // list of written sheets.
    sheet::Workbook* wb = attached({QStringLiteral("科目余额表"), QStringLiteral("资产负债表"), QStringLiteral("利润表")});
    const QStringList written = panel::writeUnitHeaders(*wb, QStringLiteral("乙单位"));
    EXPECT_EQ(written, (QStringList{QStringLiteral("凭证表"), QStringLiteral("科目余额表"), QStringLiteral("资产负债表"),
                                    QStringLiteral("利润表")}));
    // 凭证表 keeps its title; its unit line is the layout's formula on the settings sheet
    const QString title = text(wb, QStringLiteral("凭证表"), 1, 1);
    EXPECT_FALSE(title.contains(QStringLiteral("单位"))) << title.toStdString();
    // The unit on the voucher sheet is a formula, so the check compares the formula and not a
    // value with 乙单位 in it.
    EXPECT_EQ(wb->Sheets(QStringLiteral("凭证表"))->Cells(1, layout::kVoucherUnitColumn).Formula(),
              layout::voucherUnitFormula());
    EXPECT_EQ(text(wb, QStringLiteral("科目余额表"), 3, 1), QStringLiteral("核算单位： 乙单位"));
    EXPECT_EQ(text(wb, QStringLiteral("资产负债表"), 3, 1), QStringLiteral("编制单位： 乙单位"));
    // The prefixes differ by sheet: 科目余额表 says 核算单位, the two statements say 编制单位, and 利润表 alone
    // has a space in front. The comparison is exact, so these spaces must be kept.
    EXPECT_EQ(text(wb, QStringLiteral("利润表"), 3, 1), QStringLiteral(" 编制单位： 乙单位"));

    // An empty name leaves the prefixes alone; a protected sheet is skipped silently.
    wb->Sheets(QStringLiteral("利润表"))->Protect(QStringLiteral("x"));
    panel::writeUnitHeaders(*wb, QString());
    EXPECT_EQ(text(wb, QStringLiteral("凭证表"), 1, 1), title);
    // The old name still standing here shows that the second call, made with an empty name, did
    // not touch the protected sheet.
    EXPECT_EQ(text(wb, QStringLiteral("利润表"), 3, 1), QStringLiteral(" 编制单位： 乙单位"));
}

TEST_F(PanelCore, ReportSheetLinks) {
    sheet::Workbook* wb = attached({QStringLiteral("利润表"), QStringLiteral("资产负债表")});
    sheet::Worksheet* income = wb->Sheets(QStringLiteral("利润表"));
    income->setVisible(sheet::xlSheetHidden);
    // Selects B5:C6 with B5 active, so that the later $A$1 can only come from showReportSheet
    // moving the selection.
    income->setSelection({5, 2, 6, 3}, {5, 2});
    panel::showReportSheet(QStringLiteral("利润表"));
    EXPECT_EQ(income->Visible(), sheet::xlSheetVisible);
    EXPECT_EQ(wb->ActiveSheet(), income);
    EXPECT_EQ(income->Selection().Address(), QStringLiteral("$A$1"));

    // A merely hidden sheet is shown and activated, but a very hidden one is left as it is, and
    // the sheet opened before stays active.
    sheet::Worksheet* balance = wb->Sheets(QStringLiteral("资产负债表"));
    balance->setVisible(sheet::xlSheetVeryHidden);
    panel::showReportSheet(QStringLiteral("资产负债表"));
    EXPECT_EQ(balance->Visible(), sheet::xlSheetVeryHidden);
    EXPECT_EQ(wb->ActiveSheet(), income);

    panel::showReportSheet(QStringLiteral("现金流量表"));   // missing: nothing
    EXPECT_EQ(wb->ActiveSheet(), income);
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(PanelCore, AssetRowCommandsAskAndTellThroughTheirTalk) {
    sheet::Workbook* wb = attached({layout::kFixedAssetSheet});
    sheet::Worksheet* ws = wb->Sheets(layout::kFixedAssetSheet);
    // Assets stand in rows 5 to 7 and the total label in row 300. assetTotalRow then shows how
    // many rows were deleted or inserted, since every change above the label moves it.
    for (int r = 5; r <= 7; ++r) ws->Cells(r, 2).setValue(sheet::CellValue::text(QStringLiteral("资产%1").arg(r)));
    ws->Cells(300, 2).setValue(sheet::CellValue::text(QStringLiteral("合计")));
    // Selects whole rows: 16384 is the full column count of a worksheet.
    const auto select = [&](int first, int last) { ws->setSelection({first, 1, last, 16384}, {first, 1}); };

    // the deletion's question, No its default: No keeps the rows, Yes deletes them
    for (const int answer : {int(ui::vbNo), int(ui::vbYes)}) {
        SCOPED_TRACE(answer);
        told.clear();
        // The answer is queued before the call because the question is put inside deleteAssetRows.
        // No comes first in the loop: it leaves rows 5-6 in place, so the Yes round works on the
        // same rows.
        told.push(answer);
        select(5, 6);
        EXPECT_EQ(panel::deleteAssetRows(*wb, talk), answer == ui::vbYes);
        ASSERT_EQ(told.shown().size(), 1u);
        EXPECT_TRUE(told.shown()[0].text.contains(QStringLiteral("第 5-6 行"))) << told.shown()[0].text.toStdString();
        // With the second button as default, pressing Enter alone means No and deletes nothing.
        EXPECT_EQ(told.shown()[0].flags, ui::vbYesNo | ui::vbDefaultButton2);
        EXPECT_EQ(told.shown()[0].title, QStringLiteral("      警告提示："));
    }
    // Two rows went, so the total moved from 300 to 298 and the asset of row 7 now stands in row
    // 5.
    EXPECT_EQ(panel::assetTotalRow(*wb), 298);
    EXPECT_EQ(text(wb, layout::kFixedAssetSheet, 5, 2), QStringLiteral("资产7"));

    // more rows than one insertion takes: told, and the first 200 inserted
    told.clear();
    // Rows 5 to 254 are 250 rows, 50 above the limit. The command does not refuse: it tells the
    // user and inserts 200, which moves the total from 298 to 498 and 资产7 from row 5 to row 205.
    select(5, 254);
    panel::insertAssetRows(*wb, talk);
    EXPECT_EQ(told.messages(), QStringList{QStringLiteral("固定资产表一次插入空行不可超过200行，如有更多行需要插入，可分开多次操作。")});
    // This is a plain notice with one button, so no answer had to be queued for it.
    EXPECT_EQ(told.shown()[0].flags, ui::vbOKOnly | ui::vbSystemModal);
    EXPECT_EQ(panel::assetTotalRow(*wb), 498);
    EXPECT_EQ(text(wb, layout::kFixedAssetSheet, 205, 2), QStringLiteral("资产7"));
}

// The repair panel's two buttons say what they say through the talk they are handed.
TEST_F(PanelCore, RepairToolButtonsTellThroughTheirTalk) {
    app::fetchRepairTools(talk);
    ASSERT_EQ(told.shown().size(), 1u);
    EXPECT_TRUE(told.lastMessage().contains(QStringLiteral("无需下载修复工具"))) << told.lastMessage().toStdString();
    EXPECT_EQ(told.shown()[0].flags, ui::vbOKOnly | ui::vbSystemModal);
    // The second half needs the folder to be absent. GTEST_SKIP returns at once, so the check
    // stands after the download button has been tested and before the open button is pressed.
    if (QDir(app::repairFolder()).exists()) GTEST_SKIP() << "the program folder holds the repair folder";
    told.clear();
    app::openRepairFolder(talk);
    EXPECT_EQ(told.messages(), QStringList{QStringLiteral("文件夹不存在")});
}

TEST_F(PanelCore, VoucherSheetOptionsMacro) {
    attached();
    sheet::Application& a = app::spreadsheetApplication();
    // The caption belongs to the shared application object, so it is kept here and put back on the
    // last line. The checks between are EXPECTs, which let the test run on to that line after a
    // failure.
    const QString caption = a.Caption();
    // Our spreadsheet never calls itself WPS, so the short wording is the one shown.
    a.setCaption(QStringLiteral("WPS 表格"));
    // Macro code never runs here: no advice to enable macros, just the plain truth.
    EXPECT_FALSE(panel::runVoucherSheetOptions(talk));
    EXPECT_EQ(told.messages(), QStringList{QStringLiteral("提示：“凭证表选项”在当前版本中暂未提供。")});
    int ran = 0;
    // Once a procedure is registered under this name, the same call runs it exactly once, returns
    // true and says nothing. The counter proves that it really ran.
    a.registerProcedure(QStringLiteral("gengduoxuanxiang"), [&ran](sheet::Application&, const std::vector<sheet::CellValue>&) {
        ++ran;
        return sheet::CellValue();
    });
    told.clear();
    EXPECT_TRUE(panel::runVoucherSheetOptions(talk));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(told.messages().isEmpty());
    a.setCaption(caption);
}

namespace {

// Adds an active 科目余额表 and a chart of three accounts to the base. The tests put a choice into the
// sheet's first row with pick, call prepareLedgerRequest, and read the request back from
// app::state().ledger.
struct Hotkeys : PanelCore {
    sheet::Workbook* wb = nullptr;
    sheet::Worksheet* table = nullptr;
    void SetUp() override {
        PanelCore::SetUp();
        wb = attached({QStringLiteral("科目余额表")});
        // The three accounts stand in chart rows 3 to 5, and each leads to another ledger format:
        // 1001 has neither mark and gives 1, 1403 has quantity and currency and gives 2, 1002 has
        // only a currency and gives 3.
        putAccount(wb, 3, QStringLiteral("1001"), 1, QStringLiteral("库存现金"));
        putAccount(wb, 4, QStringLiteral("1403"), 1, QStringLiteral("原材料"));
        putAccount(wb, 5, QStringLiteral("1002"), 1, QStringLiteral("银行存款"));
        sheet::Worksheet* chart = wb->Sheets(layout::kChartSheet);
        chart->Cells(4, layout::ccQuantityFlag).setValue(sheet::CellValue::text(QStringLiteral("是")));
        chart->Cells(4, layout::ccCurrency).setValue(sheet::CellValue::text(QStringLiteral("美元")));
        chart->Cells(5, layout::ccCurrency).setValue(sheet::CellValue::text(QStringLiteral("美元")));
        table = wb->Sheets(QStringLiteral("科目余额表"));
        // prepareLedgerRequest looks at the active sheet, so without this the tests would end in
        // NotBalanceSheet.
        table->Activate();
        auto& link = app::state().link;
        // This span is what the request falls back on while the settings sheet names no ledger
        // years.
        link.g_firstVoucherYear = 2021;
        link.g_lastVoucherYear = 2024;
    }
    // Writes the choice into K1:M1: the account code with its name, the code of the auxiliary item
    // and the item's name.
    void pick(const QString& k1, const QString& l1 = QString(), const QString& m1 = QString()) {
        table->Cells(1, 11).setValue(sheet::CellValue::text(k1));
        // Without an auxiliary item L1 is really emptied, which also removes the code left by an
        // earlier pick.
        if (l1.isEmpty()) table->Cells(1, 12).ClearContents();
        else table->Cells(1, 12).setValue(l1);
        table->Cells(1, 13).setValue(sheet::CellValue::text(m1));
    }
};

} // namespace

TEST_F(Hotkeys, KeysAndSheets) {
    pick(QStringLiteral("1001          库存现金"));
    // A key that opens no ledger is turned away without a message, and the request flag stays 0
    // although a valid account is picked.
    EXPECT_EQ(panel::prepareLedgerRequest(65, true, talk), panel::HotkeyResult::OtherKey);
    EXPECT_EQ(app::state().ledger.g_ledgerRequested, 0);
    for (int key : {121, 118, 77}) {
        // The flag is cleared before each key, so the -1 below comes from this call and not from
        // the key before.
        app::state().ledger.g_ledgerRequested = 0;
        EXPECT_EQ(panel::prepareLedgerRequest(key, true, talk), panel::HotkeyResult::Requested) << key;
        EXPECT_EQ(app::state().ledger.g_ledgerRequested, -1);
    }
    // Any sheet whose name holds 科目余额表 counts; another sheet is ignored silently.
    table->setName(QStringLiteral("科目余额表 (2)"));
    EXPECT_EQ(panel::prepareLedgerRequest(118, true, talk), panel::HotkeyResult::Requested);
    wb->Sheets(layout::kVoucherSheet)->Activate();
    EXPECT_EQ(panel::prepareLedgerRequest(118, true, talk), panel::HotkeyResult::NotBalanceSheet);
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(Hotkeys, RequestFields) {
    // K1 alone asks for a plain account: mode 1, category 0, no item. With L1 and M1 filled the
    // mode is 2, the category 20, and the item code arrives as a number.
    struct Case {
        const char* what;
        QString k1, l1, m1;
        int auxMode, category;
        double item;
        QString itemName;
        int format;
    } cases[] = {
        {"plain account", QStringLiteral("1001          库存现金"), {}, {}, 1, 0, 0, {}, 1},
        {"auxiliary item", QStringLiteral("1001          库存现金"), QStringLiteral("1001"), QStringLiteral("项目甲"), 2, 20, 1001,
         QStringLiteral("项目甲"), 1},
        {"quantity wins over currency", QStringLiteral("1403          原材料"), {}, {}, 1, 0, 0, {}, 2},
        {"foreign currency", QStringLiteral("1002          银行存款"), {}, {}, 1, 0, 0, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& ledger = app::state().ledger;
        // Leftovers of an earlier request, 99 and 旧, are planted so that a plain account passes
        // only if the call resets both fields.
        ledger.g_auxCategory = 99;
        ledger.g_auxItemName = QStringLiteral("旧");
        pick(c.k1, c.l1, c.m1);
        ASSERT_EQ(panel::prepareLedgerRequest(121, true, talk), panel::HotkeyResult::Requested);
        // The request carries the whole text of K1, with the spaces and the account name, not just
        // the code.
        EXPECT_EQ(ledger.g_ledgerRequestAccount, c.k1);
        EXPECT_EQ(ledger.g_auxMode, c.auxMode);
        EXPECT_EQ(ledger.g_auxCategory, c.category);
        EXPECT_EQ(ledger.g_auxItemCode, c.item);
        EXPECT_EQ(ledger.g_auxItemName, c.itemName);
        EXPECT_EQ(ledger.g_ledgerFormat, c.format);
    }
    // An account the chart does not hold keeps the format it had.
    pick(QStringLiteral("9999          无此科目"));
    ASSERT_EQ(panel::prepareLedgerRequest(121, true, talk), panel::HotkeyResult::Requested);
    // The 3 was left by the last case above, foreign currency. Reordering the cases or adding one
    // after it changes the number expected here.
    EXPECT_EQ(app::state().ledger.g_ledgerFormat, 3);
}

TEST_F(Hotkeys, LedgerYears) {
    pick(QStringLiteral("1001          库存现金"));
    auto& ledger = app::state().ledger;
    ASSERT_EQ(panel::prepareLedgerRequest(121, true, talk), panel::HotkeyResult::Requested);
    EXPECT_EQ(ledger.g_ledgerStartYear, 2021);
    EXPECT_EQ(ledger.g_ledgerEndYear, 2024);

    // Years on the settings sheet come before the voucher span: 2022 to 2023 replaces 2021 to
    // 2024.
    layout::settings::setSetting(*wb, layout::settings::LedgerStartYear, 2022.0);
    layout::settings::setSetting(*wb, layout::settings::LedgerEndYear, 2023.0);
    ASSERT_EQ(panel::prepareLedgerRequest(121, true, talk), panel::HotkeyResult::Requested);
    EXPECT_EQ(ledger.g_ledgerStartYear, 2022);
    EXPECT_EQ(ledger.g_ledgerEndYear, 2023);

    // With accounts listed on the panel the years stay as the user chose them there.
    ledger.g_ledgerStartYear = ledger.g_ledgerEndYear = 2019;
    // The settings still say 2022 and 2023, so the 2019 that survives shows that neither source is
    // read when the second argument is false.
    ASSERT_EQ(panel::prepareLedgerRequest(121, false, talk), panel::HotkeyResult::Requested);
    EXPECT_EQ(ledger.g_ledgerStartYear, 2019);
    EXPECT_EQ(ledger.g_ledgerEndYear, 2019);
}

TEST_F(Hotkeys, NoAccountPickedMakesNoRequest) {
    // An empty K1 and a name without a code in front are refused alike, with one message and no
    // request.
    for (const QString& k1 : {QString(), QStringLiteral("库存现金")}) {
        told.clear();
        pick(k1);
        EXPECT_EQ(panel::prepareLedgerRequest(118, true, talk), panel::HotkeyResult::NoAccount);
        EXPECT_EQ(told.messages(), QStringList{panel::kNoAccountPicked});
        EXPECT_EQ(app::state().ledger.g_ledgerRequested, 0);
    }
}

TEST_F(Hotkeys, WorkbookGoneEndsTheRequestWithAnError) {
    pick(QStringLiteral("1001          库存现金"));
    // Only the application's pointer is cleared; the workbook itself still exists. The call must
    // throw before it raises the request flag, or a request without a workbook would be left
    // behind.
    app::state().link.g_workbook = nullptr;
    EXPECT_THROW(panel::prepareLedgerRequest(118, true, talk), sheet::SheetError);
    EXPECT_EQ(app::state().ledger.g_ledgerRequested, 0);
}

TEST_F(Hotkeys, SecuritySuiteRefusesEveryKey) {
    // A process running under the suite's executable name.
    const zt::test::FakeProcess tray(QStringLiteral("360tray.exe"));
    ASSERT_TRUE(tray.running());
    pick(QStringLiteral("1001          库存现金"));
    // Key 65 is ignored as OtherKey in KeysAndSheets but is Blocked here, so the check for the
    // suite comes before the check of the key.
    for (int key : {65, 118}) {
        told.clear();
        EXPECT_EQ(panel::prepareLedgerRequest(key, true, talk), panel::HotkeyResult::Blocked);
        EXPECT_EQ(told.messages(), QStringList{panel::kBlockedBy360});
    }
}
