/*
 * Runs Google Test cases against the application core: attaching to a spreadsheet, reading
 * account-set settings, loading the code structure, producing report sheets from templates, and
 * listing or cleaning up files in a folder. The cases build workbooks in an in-process spreadsheet
 * application, call one entry point, and then read the result from cells, from app::state() or
 * from a scratch folder. The attachment results sit in shared global state, so the fixture resets
 * the spreadsheet around each test, and loops that build a new workbook per case reset it again.
 * Within a test the order matters, because later steps often rely on what an earlier attachment
 * left behind.
 */
#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/fixtures.h"
#include "platform/sheet/model.h"
#include "platform/sheet/xlsx.h"
#include "platform/vb/vb.h"
#include "support/test_env.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/newset.h"
#include "sheetlayout/settingsrows.h"

#include <QDate>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace zt::test;
namespace st = layout::settings;

namespace {

// The reset runs before and after a test: before, so that workbooks left by other code cannot
// become the active one, and after, so that pointers such as g_workbook are not left for the next
// test to find. link() returns a reference into the global state, so each call sees the latest
// attachment.
struct Core : ::testing::Test {
    void SetUp() override { resetSpreadsheet(); }
    void TearDown() override { resetSpreadsheet(); }
    app::SpreadsheetLink& link() { return app::state().link; }
};

} // namespace

TEST_F(Core, SettingRowNLivesInColumnCRowNPlusTwo) {
    sheet::Workbook* wb = newAccountSet();
    st::setSetting(*wb, st::UnitName, QStringLiteral("甲公司"));
    // UnitName is setting 1, so it is expected in row 1 + 2 = 3. The raw cell is read here instead
    // of using the getter, as a shifted row in both setter and getter would otherwise go
    // unnoticed.
    EXPECT_EQ(sheetOf(wb, layout::kSettingsSheet)->Cells(3, 3).Value().asText(), QStringLiteral("甲公司"));
    // The reverse direction: the cell is written directly and read through the settings functions.
    // Row 102 is setting 100, and the number 4321.0 comes back as text without a decimal part.
    sheetOf(wb, layout::kSettingsSheet)->Cells(102, 3).setValue(4321.0);
    EXPECT_EQ(st::settingText(*wb, st::FloatingLeft), QStringLiteral("4321"));
    EXPECT_TRUE(st::settingEmpty(*wb, st::CustomCaption));
    // A missing settings sheet must raise an error and not read as an empty setting, since callers
    // treat empty as a valid state with a default.
    sheetOf(wb, layout::kSettingsSheet)->Delete();
    EXPECT_THROW(st::setting(*wb, st::UnitName), sheet::SheetError);
}

TEST_F(Core, StartupWithoutAccountSetShowsStartWindow) {
    // Start-up reports a missing account set through its return value, while AttachSpreadsheet
    // throws in that situation.
    EXPECT_EQ(app::startupAttach(), app::StartupResult::NoWorkbook);
    app::spreadsheetApplication().Add();   // a workbook without 凭证表
    EXPECT_EQ(app::startupAttach(), app::StartupResult::NoWorkbook);
    EXPECT_EQ(link().g_workbook, nullptr);
}

TEST_F(Core, StartupTakesActiveAccountSetElseFirstAndActivatesIt) {
    sheet::Workbook* first = newAccountSet();
    sheet::Workbook* second = newAccountSet();
    sheet::Workbook* other = app::spreadsheetApplication().Add();
    // Adding a workbook makes it the active one. This precondition is asserted because the
    // fallback to the first account set is only exercised while a workbook that is not an account
    // set is in front.
    ASSERT_EQ(app::spreadsheetApplication().ActiveWorkbook(), other);
    EXPECT_EQ(app::startupAttach(), app::StartupResult::Attached);
    EXPECT_EQ(link().g_workbook, first);
    // Attaching also brings the chosen workbook to the front, so the active workbook and
    // g_workbook agree afterwards.
    EXPECT_EQ(app::spreadsheetApplication().ActiveWorkbook(), first);

    // With an account set in front, its position no longer counts: the second is taken although
    // the first is still open.
    second->Activate();
    EXPECT_EQ(app::startupAttach(), app::StartupResult::Attached);
    EXPECT_EQ(link().g_workbook, second);
}

TEST_F(Core, StartupLedgerYearsAndVoucherTableFlag) {
    sheet::Workbook* wb = newAccountSet();
    app::startupAttach();
    EXPECT_EQ(app::state().ledger.g_ledgerStartYear, 0);   // C33 empty: the span is not read yet
    EXPECT_EQ(app::state().ledger.g_ledgerEndYear, 0);
    // With only titles and headers in the voucher table the flag stays empty; the second start-up
    // below finds vouchers and sets it to 1.
    EXPECT_TRUE(st::settingEmpty(*wb, st::VoucherTableUsed));

    // Years may be stored as a fraction or as text. 2022.6 is rounded to 2023, not cut to 2022,
    // and the text 2024 is read as a number.
    st::setSetting(*wb, st::LedgerStartYear, 2022.6);
    st::setSetting(*wb, st::LedgerEndYear, QStringLiteral("2024"));
    putVoucher(wb, 3, 2024, 1, 5, QStringLiteral("1001"));
    putVoucher(wb, 4, 2024, 1, 5, QStringLiteral("1002"));
    sheetOf(wb, layout::kVoucherSheet)->Cells(4, 3).setValue(sheet::CellValue::text(QStringLiteral("提现")));
    // The edits above have marked the workbook modified. Clearing the mark here means the final
    // check measures only what start-up itself does, which includes writing the VoucherTableUsed
    // setting.
    wb->setSaved(true);
    app::startupAttach();
    EXPECT_EQ(app::state().ledger.g_ledgerStartYear, 2023);
    EXPECT_EQ(app::state().ledger.g_ledgerEndYear, 2024);
    EXPECT_EQ(st::setting(*wb, st::VoucherTableUsed).asNumber(), 1);
    EXPECT_TRUE(wb->Saved()) << "start-up housekeeping alone does not mark the user's workbook modified";
}

TEST_F(Core, AttachReadsVoucherSpanUnitAndSystem) {
    sheet::Workbook* wb = newAccountSet();
    sheet::Worksheet* v = sheetOf(wb, layout::kVoucherSheet);
    const QDate today = QDate::currentDate();

    // Titles and headers only.
    app::AttachSpreadsheet();
    EXPECT_EQ(link().g_workbook, wb);
    // Row 0 stands for no voucher at all. The year and month then fall back to the current date,
    // so callers get a usable span even from an empty set.
    EXPECT_EQ(link().g_lastVoucherRow, 0);
    EXPECT_EQ(link().g_firstVoucherYear, today.year());
    EXPECT_EQ(link().g_lastVoucherYear, today.year());
    EXPECT_EQ(link().g_lastVoucherMonth, today.month());
    // The two used rows are the title and the header; data starts in row 3.
    EXPECT_EQ(link().g_voucherUsedRows, 2);
    EXPECT_EQ(app::state().params.g_accountingSystem, 0);

    // Vouchers in rows 3-5, then formatted rows with formulas further down.
    putVoucher(wb, 3, 2023, 12, 1, QStringLiteral("1001"));
    putVoucher(wb, 4, 2024, 2, 3, QStringLiteral("1001"));
    putVoucher(wb, 5, 2024, 3, 31, QStringLiteral("1002"));
    // These formulas stretch the used range to row 20 without adding a date in column A. The two
    // row numbers must therefore differ: 20 used rows, but 5 as the last voucher row.
    for (int r = 6; r <= 20; ++r) v->Cells(r, 21).setFormula(QStringLiteral("=1"));
    st::setSetting(*wb, st::UnitName, QStringLiteral("墨枢测试单位"));
    st::setSetting(*wb, st::AccountingSystem, 10.0);
    // The selection is read during the attachment, so it has to be made first.
    v->Cells(4, 2).Select();
    app::AttachSpreadsheet();
    EXPECT_EQ(link().g_voucherUsedRows, 20);
    EXPECT_EQ(link().g_lastVoucherRow, 5);
    EXPECT_EQ(link().g_lastVoucherYear, 2024);
    EXPECT_EQ(link().g_lastVoucherMonth, 3);
    EXPECT_EQ(link().g_firstVoucherYear, 2023);
    EXPECT_EQ(link().g_selFirstRow, 4);
    EXPECT_EQ(link().g_selColumn, 2);
    EXPECT_EQ(app::state().params.g_unitName, QStringLiteral("墨枢测试单位"));
    EXPECT_EQ(app::state().params.g_accountingSystem, 10);

    // A system code that is not a number is the caller's error; what came before stays.
    st::setSetting(*wb, st::AccountingSystem, QStringLiteral("小企业"));
    EXPECT_THROW(app::AttachSpreadsheet(), sheet::SheetError);
    EXPECT_EQ(app::state().params.g_accountingSystem, 10);
    // So is a voucher date that is not a date.
    st::setSetting(*wb, st::AccountingSystem, sheet::CellValue());
    // The accounting system was emptied just before, so the bad date is the only thing left that
    // can make this attachment throw.
    v->Cells(5, 1).setValue(sheet::CellValue::text(QStringLiteral("三月底")));
    EXPECT_THROW(app::AttachSpreadsheet(), sheet::SheetError);
    // and one past the calendar, which the message names as such, by its cell
    v->Cells(5, 1).setDate(vb::DateSerial(2024, 3, 31));
    // Row 5 has a valid date again, which leaves row 3 as the single offender and lets the message
    // be compared with its exact row number.
    v->Cells(3, 1).setDate(1e9);
    try {
        app::AttachSpreadsheet();
        // Without this line a normal return would skip the catch block and the test would pass
        // without having checked any message.
        ADD_FAILURE() << "attached";
    } catch (const sheet::SheetError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("凭证表第 3 行 A 列（日期）的内容 1000000000 超出了日期的范围（100 年 1 月 1 日至 9999 年 12 月 31 日），请检查修改。"));
    }
}

// The span runs from the earliest date of column A to the latest, whatever the order the
// vouchers were typed in; the last row with a date stays the row the commands append after.
// A date that does not read stops the attachment in the first or the last row, as it always
// did, and is passed over between them.
TEST_F(Core, AttachTakesTheSpanFromTheEarliestAndLatestDates) {
    using sheet::CellValue;
    // Builds a numeric cell value from a calendar date. The number matters: the loop below writes
    // numbers as dates and leaves texts and blanks as they are.
    auto day = [](int y, int m, int d) { return CellValue::number(vb::DateSerial(y, m, d)); };
    const CellValue blank;
    // One column A layout with its expected span. When stop is set, the four expected numbers are
    // not compared and are only filled with zeros.
    struct Case {
        const char* name;
        std::vector<CellValue> dates;   // column A from row 3; a number is written as a date
        bool date1904;
        int firstYear, lastYear, lastMonth, lastRow;
        const char* stop;               // the message when the attachment stops
    };
    // The first and last dated rows are strict, the rows between are lenient. In the case with
    // empty rows the six entries fill rows 3 to 8: the text and the oversized number in rows 5 and
    // 6 are skipped, row 8 has no date, so the last voucher row is 7.
    const Case cases[] = {
        {"in date order", {day(2023, 12, 1), day(2024, 2, 3), day(2024, 3, 31)}, false, 2023, 2024, 3, 5, nullptr},
        {"last year's December typed below this year's lines", {day(2025, 1, 5), day(2025, 2, 10), day(2024, 12, 28)}, false, 2024, 2025, 2, 5, nullptr},
        {"a January voucher typed below March's", {day(2025, 1, 5), day(2025, 3, 3), day(2025, 1, 18)}, false, 2025, 2025, 3, 5, nullptr},
        {"the earliest and the latest between the ends, one a text",
         {day(2025, 2, 1), CellValue::text(QStringLiteral("2024-11-30")), day(2025, 4, 2), day(2025, 3, 1)}, false, 2024, 2025, 4, 6, nullptr},
        {"a workbook of the 1904 date system", {day(2025, 2, 1), day(2024, 12, 28), day(2025, 3, 1)}, true, 2024, 2025, 3, 5, nullptr},
        {"empty rows and a bad date between are passed over",
         {day(2025, 1, 5), blank, CellValue::text(QStringLiteral("三月底")), CellValue::number(1e9), day(2025, 2, 10), blank}, false, 2025, 2025, 2, 7, nullptr},
        {"a bad date in the last row", {day(2025, 1, 5), day(2025, 3, 3), CellValue::text(QStringLiteral("三月底"))}, false, 0, 0, 0, 0,
         "凭证表第 5 行 A 列（日期）的内容“三月底”不是有效的日期，请检查修改。"},
        {"a bad date in the first row", {CellValue::number(1e9), day(2025, 3, 3)}, false, 0, 0, 0, 0,
         "凭证表第 3 行 A 列（日期）的内容 1000000000 超出了日期的范围（100 年 1 月 1 日至 9999 年 12 月 31 日），请检查修改。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSpreadsheet();
        sheet::Workbook* wb = newAccountSet();
        // The 1904 system counts days from a different starting date, so the same calendar day has
        // a different serial number. It is chosen before any date is written, and the years and
        // months must come out the same.
        wb->setDate1904(c.date1904);
        sheet::Worksheet* v = sheetOf(wb, layout::kVoucherSheet);
        for (std::size_t k = 0; k < c.dates.size(); ++k) {
            const int r = layout::kFirstDataRow + int(k);
            // An account code goes into each row, including those with a blank date, so that the
            // used range reaches the last entry even when column A is empty there.
            v->Cells(r, 4).setValue(1001.0);
            if (c.dates[k].isNumber()) v->Cells(r, 1).setDate(c.dates[k].asNumber());
            else v->Cells(r, 1).setValue(c.dates[k]);
        }
        if (c.stop) {
            try {
                app::AttachSpreadsheet();
                ADD_FAILURE() << "attached";
            } catch (const sheet::SheetError& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.stop));
            }
            // A stopped attachment has no span to compare, so the checks below are left to the
            // successful cases.
            continue;
        }
        app::AttachSpreadsheet();
        EXPECT_EQ(link().g_firstVoucherYear, c.firstYear);
        EXPECT_EQ(link().g_lastVoucherYear, c.lastYear);
        EXPECT_EQ(link().g_lastVoucherMonth, c.lastMonth);
        EXPECT_EQ(link().g_lastVoucherRow, c.lastRow);
        // Six entries give 3 + 6 - 1 = 8 used rows, even where the last dated row is 7.
        EXPECT_EQ(link().g_voucherUsedRows, layout::kFirstDataRow + int(c.dates.size()) - 1);
    }
}

// The span is read again whenever 凭证表 changed since, and is each account set's own when
// several are open in turn.
TEST_F(Core, AttachReadsTheSpanAgainAfterAChange) {
    sheet::Workbook* a = newAccountSet();
    putVoucher(a, 3, 2024, 1, 5, QStringLiteral("1001"));
    putVoucher(a, 4, 2024, 2, 3, QStringLiteral("1002"));
    app::AttachSpreadsheet();
    EXPECT_EQ(link().g_lastVoucherMonth, 2);
    // A voucher is appended between two attachments. A span remembered from the first would still
    // say February.
    putVoucher(a, 5, 2024, 4, 30, QStringLiteral("1001"));
    app::AttachSpreadsheet();
    EXPECT_EQ(link().g_lastVoucherMonth, 4);
    EXPECT_EQ(link().g_lastVoucherRow, 5);
    // This change edits an existing row, so neither the number of rows nor the last row moves. The
    // new first year shows that an in-place edit is noticed as well.
    sheetOf(a, layout::kVoucherSheet)->Cells(3, 1).setDate(vb::DateSerial(2023, 11, 1));
    app::AttachSpreadsheet();
    EXPECT_EQ(link().g_firstVoucherYear, 2023);

    sheet::Workbook* b = newAccountSet();
    putVoucher(b, 3, 2025, 6, 1, QStringLiteral("1001"));
    b->Activate();
    app::AttachSpreadsheet();
    EXPECT_EQ(link().g_workbook, b);
    EXPECT_EQ(link().g_lastVoucherYear, 2025);
    EXPECT_EQ(link().g_lastVoucherRow, 3);
    // Back to the first set, which has not changed since it was last read. Its own values must
    // return: 2023 to 2024, month 4, row 5, and not the 2025 and row 3 of the other set.
    a->Activate();
    app::AttachSpreadsheet();
    EXPECT_EQ(link().g_workbook, a);
    EXPECT_EQ(link().g_firstVoucherYear, 2023);
    EXPECT_EQ(link().g_lastVoucherYear, 2024);
    EXPECT_EQ(link().g_lastVoucherMonth, 4);
    EXPECT_EQ(link().g_lastVoucherRow, 5);
}

TEST_F(Core, AttachKeepsTheAccountSetWhenAnotherWorkbookIsInFront) {
    sheet::Workbook* books = newAccountSet();
    app::AttachSpreadsheet();
    sheet::Workbook* exported = app::spreadsheetApplication().Add();   // an export the system made
    ASSERT_EQ(app::spreadsheetApplication().ActiveWorkbook(), exported);
    // The active workbook is not an account set, so the one attached before is kept. Commands can
    // therefore go on working after an export has opened in front.
    app::AttachSpreadsheet();
    EXPECT_EQ(link().g_workbook, books);
    // The active sheet is taken from the kept account set, not from the workbook in front;
    // otherwise g_workbook and g_activeSheet would belong to different workbooks.
    EXPECT_EQ(link().g_activeSheet, books->ActiveSheet());

    sheet::Workbook* otherSet = newAccountSet();   // the user switched account sets
    app::AttachSpreadsheet();
    EXPECT_EQ(link().g_workbook, otherSet);

    otherSet->Close(false);
    books->Close(false);
    // Both account sets are closed, so there is neither an active one nor an earlier one to keep,
    // and the attachment has to throw.
    exported->Activate();
    EXPECT_THROW(app::AttachSpreadsheet(), sheet::SheetError);
}

TEST_F(Core, AttachClosesPersonalMacroWorkbookOnlyWhenFirst) {
    sheet::Workbook* personal = app::spreadsheetApplication().Add();
    // Only the name is set and no file is written; the workbook is recognised without being on
    // disk.
    personal->setFullName(QStringLiteral("/tmp/PERSONAL.XLSB"));
    newAccountSet();
    app::AttachSpreadsheet();
    // The macro workbook was opened first and is closed, which takes the count from two to one.
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 1);

    newAccountSet();
    sheet::Workbook* second = app::spreadsheetApplication().Add();
    second->setFullName(QStringLiteral("/tmp/PERSONAL.XLS"));
    newAccountSet();
    app::AttachSpreadsheet();
    // This time the macro workbook is third in the list, behind two account sets, so all four
    // workbooks stay open.
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 4);
}

TEST_F(Core, CaptionFromSettings) {
    sheet::Workbook* wb = newAccountSet();
    // An empty CustomCaption gives the built-in caption, and so does a null workbook further down.
    EXPECT_EQ(app::mainCaption(wb), QStringLiteral("墨枢小灵雀财务软件/2024.01"));
    st::setSetting(*wb, st::CustomCaption, QStringLiteral("甲乙丙有限公司"));
    EXPECT_EQ(app::mainCaption(wb), QStringLiteral("甲乙丙有限公司"));
    EXPECT_EQ(app::mainCaption(nullptr), QStringLiteral("墨枢小灵雀财务软件/2024.01"));
    // a set opened read-only says so after its caption, as its sheet window does
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("只读.xlsx"));
    wb->SaveAs(path);
    // A second application opens the saved file, so the original can stay open in the first. The
    // custom caption was saved with the file, and the read-only mark is appended to it.
    sheet::Application other;
    EXPECT_EQ(app::mainCaption(other.Open(path, sheet::OpenMode::ReadOnly)), QStringLiteral("甲乙丙有限公司 [只读]"));
}

TEST_F(Core, HidesSettingsSheetsOnlyWhenVisible) {
    sheet::Workbook* wb = newAccountSet({layout::kChartTemplate01, layout::kChartTemplate10});
    // In Excel a very hidden sheet cannot be shown again from the normal menu, while a hidden one
    // can. Setting it to plain hidden would weaken its state, so only visible sheets may be
    // changed.
    sheetOf(wb, layout::kChartTemplate10)->setVisible(sheet::xlSheetVeryHidden);
    app::hideSettingsSheets(*wb);
    EXPECT_EQ(sheetOf(wb, layout::kSettingsSheet)->Visible(), sheet::xlSheetHidden);
    EXPECT_EQ(sheetOf(wb, layout::kChartTemplate01)->Visible(), sheet::xlSheetHidden);
    EXPECT_EQ(sheetOf(wb, layout::kChartTemplate10)->Visible(), sheet::xlSheetVeryHidden);
}

TEST_F(Core, CodeStructureTables) {
    // A structure string and the tables it should load. Each character gives the number of digits
    // of one level.
    struct Case {
        const char* c65;
        // All three maps are keyed by the full code length at a level. For 432222 the lengths are
        // 4, 4 + 3 = 7, 9, 11, 13 and 15; at key 7 the level has 3 digits, the next has 2, and it
        // is level number 2. The last level has 0 as its next digits.
        QMap<int, int> digits, next, number;
        const char* header;   // A2 afterwards; nullptr = unchanged
        bool fails;
    };
    // The empty string stands for an unset structure and loads the tables of 422222. In 420222
    // loading stops at the third character, so only lengths 4 and 6 remain, and length 6 gets 0
    // next digits as if it were the last level.
    const Case cases[] = {
        {"", {{4, 4}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}}, {{4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 0}},
         {{4, 1}, {6, 2}, {8, 3}, {10, 4}, {12, 5}, {14, 6}}, nullptr, false},
        {"432222", {{4, 4}, {7, 3}, {9, 2}, {11, 2}, {13, 2}, {15, 2}}, {{4, 3}, {7, 2}, {9, 2}, {11, 2}, {13, 2}, {15, 0}},
         {{4, 1}, {7, 2}, {9, 3}, {11, 4}, {13, 5}, {15, 6}}, "科目编码\n4-3-2-2", false},
        {"422333", {{4, 4}, {6, 2}, {8, 2}, {11, 3}, {14, 3}, {17, 3}}, {{4, 2}, {6, 2}, {8, 3}, {11, 3}, {14, 3}, {17, 0}},
         {{4, 1}, {6, 2}, {8, 3}, {11, 4}, {14, 5}, {17, 6}}, "科目编码\n4-2-2-3-3-3", false},
        {"4222", {{4, 4}, {6, 2}, {8, 2}, {10, 2}}, {{4, 2}, {6, 2}, {8, 2}, {10, 0}}, {{4, 1}, {6, 2}, {8, 3}, {10, 4}},
         nullptr, false},
        // A level of no digits ends the structure; the levels before it stay loaded.
        {"420222", {{4, 4}, {6, 2}}, {{4, 2}, {6, 0}}, {{4, 1}, {6, 2}}, nullptr, true},
        {"42a222", {{4, 4}, {6, 2}}, {{4, 2}, {6, 0}}, {{4, 1}, {6, 2}}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c65);
        resetSpreadsheet();
        sheet::Workbook* wb = newAccountSet();
        // For the empty case the setting is left untouched, so the default is tested on a cell
        // that was never written.
        if (*c.c65) st::setSetting(*wb, st::CodeStructure, QString::fromUtf8(c.c65));
        // The call without an argument gets its workbook from the link, so the link is set by hand
        // here instead of running a whole attachment. The overload used at the end takes the
        // workbook directly.
        app::state().link.g_workbook = wb;
        if (c.fails) EXPECT_THROW(app::LoadCodeStructure(), sheet::SheetError);
        else EXPECT_NO_THROW(app::LoadCodeStructure());
        const auto& p = app::state().params;
        // The structure text is stored even when loading fails: after 420222 it holds the whole
        // string, although the tables cover just two levels.
        EXPECT_EQ(p.g_codeStructure, *c.c65 ? QString::fromUtf8(c.c65) : QStringLiteral("422222"));
        EXPECT_EQ(p.g_dicLevelDigits, c.digits);
        EXPECT_EQ(p.g_dicNextLevelDigits, c.next);
        EXPECT_EQ(p.g_dicLevelNumber, c.number);
        EXPECT_EQ(sheetOf(wb, layout::kChartSheet)->Cells(2, 1).Value().asText(),
                  c.header ? QString::fromUtf8(c.header) : QStringLiteral("科目编码"));
    }
    // A structure stored as a number reads the same as its digits.
    resetSpreadsheet();
    sheet::Workbook* wb = newAccountSet();
    st::setSetting(*wb, st::CodeStructure, 432222.0);
    app::LoadCodeStructure(*wb);
    EXPECT_EQ(app::state().params.g_codeStructure, QStringLiteral("432222"));
    // With 432222, the seven digits of 1002001 are level 2, and dropping its 3 digits gives the
    // parent 1002. Nine digits are level 3, and a child of the four-digit 1002 has 4 + 3 = 7
    // digits.
    EXPECT_EQ(app::parentCode(QStringLiteral("1002001")), QStringLiteral("1002"));
    EXPECT_EQ(app::codeLevel(QStringLiteral("100200101")), 3);
    EXPECT_EQ(app::childCodeLength(QStringLiteral("1002")), 7);
}

TEST_F(Core, CopyTemplateSheet) {
    sheet::Workbook* wb = newAccountSet({QStringLiteral("科目余额表模板"), QStringLiteral("科目余额表")});
    sheet::Worksheet* tmpl = sheetOf(wb, QStringLiteral("科目余额表模板"));
    tmpl->Cells(1, 1).setValue(sheet::CellValue::text(QStringLiteral("科目余额表")));
    tmpl->setVisible(sheet::xlSheetHidden);
    // This value marks the old sheet. Finding the cell empty later shows that the output was
    // replaced by a fresh copy and not written over.
    sheetOf(wb, QStringLiteral("科目余额表"))->Cells(9, 9).setValue(1.0);   // an old output
    // The copy is placed right after the active sheet, so this activation decides the index
    // checked below.
    sheetOf(wb, layout::kChartSheet)->Activate();

    sheet::Worksheet* out = layout::CopyTemplateSheet(*wb, QStringLiteral("科目余额表模板"), QStringLiteral("科目余额表"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Name(), QStringLiteral("科目余额表"));
    EXPECT_EQ(wb->ActiveSheet(), out);
    EXPECT_EQ(out->Index(), sheetOf(wb, layout::kChartSheet)->Index() + 1);
    EXPECT_EQ(out->Cells(1, 1).Value().asText(), QStringLiteral("科目余额表"));
    EXPECT_TRUE(out->Cells(9, 9).Value().isEmpty());
    // The template stays hidden although its copy has become the active sheet.
    EXPECT_EQ(tmpl->Visible(), sheet::xlSheetHidden);
    EXPECT_FALSE(app::spreadsheetApplication().ScreenUpdating);   // the command switches it on at its end

    // A missing template is reported by a null pointer and not by an exception, so callers have to
    // check the result.
    EXPECT_EQ(layout::CopyTemplateSheet(*wb, QStringLiteral("利润表模板01"), QStringLiteral("利润表")), nullptr);
}

// A staged report: while it is written the old output and the copy stand side by side; without
// a commit the copy goes and sheets, active sheet and template are as before; a commit puts the
// copy where CopyTemplateSheet would, under the output name.
TEST_F(Core, StagedOutputReplacesTheOldOutputOnlyOnCommit) {
    const QString tmplName = QStringLiteral("科目余额表模板"), outName = QStringLiteral("科目余额表");
    // Both outcomes start from the same workbook, so any difference between them comes from the
    // commit alone.
    for (bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "abandoned");
        resetSpreadsheet();
        sheet::Workbook* wb = newAccountSet({tmplName, outName});
        sheet::Worksheet* tmpl = sheetOf(wb, tmplName);
        tmpl->Cells(1, 1).setValue(sheet::CellValue::text(QStringLiteral("新")));
        tmpl->setVisible(sheet::xlSheetHidden);
        sheet::Worksheet* old = sheetOf(wb, outName);
        old->Cells(9, 9).setValue(1.0);
        old->Activate();   // the last sheet, after the hidden template: the settings sheet is active once it goes
        QStringList namesBefore;
        for (int i = 1; i <= wb->SheetCount(); ++i) namesBefore << wb->Sheets(i)->Name();
        sheet::Worksheet* out = nullptr;
        {
            // The enclosing braces matter: an uncommitted copy is removed when this object is
            // destroyed, so the checks after the block see the final state. After an abandoned
            // run, out must not be used any more.
            layout::StagedOutput staged(*wb, tmplName, outName);
            out = staged.sheet();
            ASSERT_NE(out, nullptr);
            // The output name still belongs to the old sheet, so the copy carries another name
            // until the commit.
            EXPECT_NE(out->Name(), outName);
            EXPECT_EQ(wb->findSheet(outName), old);
            out->Cells(2, 2).setValue(5.0);
            if (commit) {
                ASSERT_TRUE(staged.commit());
                // A repeated commit changes nothing and returns false.
                EXPECT_FALSE(staged.commit());   // once
            }
        }
        EXPECT_EQ(tmpl->Visible(), sheet::xlSheetHidden);
        if (!commit) {
            QStringList names;
            for (int i = 1; i <= wb->SheetCount(); ++i) names << wb->Sheets(i)->Name();
            EXPECT_EQ(names, namesBefore);
            // Making the copy must not leave the user on another sheet, so the previously active
            // sheet is expected in front again.
            EXPECT_EQ(wb->ActiveSheet(), old);
            EXPECT_EQ(old->Cells(9, 9).Value().asNumber(), 1.0);
            continue;
        }
        EXPECT_EQ(wb->findSheet(outName), out);
        EXPECT_EQ(wb->ActiveSheet(), out);
        EXPECT_EQ(out->Index(), sheetOf(wb, layout::kSettingsSheet)->Index() + 1);
        EXPECT_EQ(out->Cells(1, 1).Value().asText(), QStringLiteral("新"));
        // What was written before the commit is kept, as the staged sheet itself becomes the
        // output: findSheet returns the same pointer.
        EXPECT_EQ(out->Cells(2, 2).Value().asNumber(), 5.0);
        EXPECT_TRUE(out->Cells(9, 9).Value().isEmpty());
    }
    // no template: nothing to write into, nothing changes
    sheet::Workbook* wb = newAccountSet({});
    const int count = wb->SheetCount();
    layout::StagedOutput none(*wb, QStringLiteral("利润表模板01"), QStringLiteral("利润表"));
    EXPECT_EQ(none.sheet(), nullptr);
    // Without a template there is no copy to commit. The caller sees null from sheet() and false
    // from commit(), and the sheet count is unchanged.
    EXPECT_FALSE(none.commit());
    EXPECT_EQ(wb->SheetCount(), count);
}

// The start window lists workbooks that hold 凭证表 (judged by their sheet names alone) and
// database files; an exported print ledger, a damaged or old binary file and an unfinished save
// are no account sets.
TEST_F(Core, AccountSetFileList) {
    ScratchDir dir;
    // Saves a workbook with the given sheet names in that order, using an application of its own
    // so that nothing stays open in the shared one. The first name goes to the sheet a new
    // workbook already has. Sheet numbers start at 1 and list indexes at 0, so name i is added
    // after sheet i.
    auto workbook = [&](const char* name, const QStringList& sheets) {
        sheet::Application app;
        sheet::Workbook* wb = app.Add();
        wb->Sheets(1)->setName(sheets.first());
        for (int i = 1; i < sheets.size(); ++i) wb->addSheet(sheets[i], nullptr, wb->Sheets(i));
        wb->SaveAs(dir.file(QString::fromUtf8(name)));
    };
    workbook("b账套.xlsm", {QStringLiteral("首页"), layout::kVoucherSheet, layout::kChartSheet});
    workbook("a账套.xlsx", {layout::kVoucherSheet});
    workbook("x.mdb.xlsx", {layout::kVoucherSheet});
    workbook("03打印用明细账20250301.xlsm", {QStringLiteral("目录"), QStringLiteral("明细账")});
    workbook("半成品.xlsm", {layout::kVoucherSheet});
    // The content is a complete account set, so only the .part ending can keep it off the list.
    ASSERT_TRUE(QFile::rename(dir.file(QStringLiteral("半成品.xlsm")), dir.file(QStringLiteral("半成品.xlsm.part"))));
    // None of these holds readable content. The .mdb file is still expected in the list, so
    // database files are accepted by name, while an .xlsx file has to be readable.
    for (const char* n : {"老账套.xls", "坏的.xlsx", "示例账套.mdb", "说明.txt"}) {
        QFile f(dir.file(QString::fromUtf8(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    const QStringList files = app::listAccountSetFiles(dir.path());
    EXPECT_EQ(files, (QStringList{QStringLiteral("a账套.xlsx"), QStringLiteral("b账套.xlsm"), QStringLiteral("x.mdb.xlsx"),
                                  QStringLiteral("示例账套.mdb")}));
    // The ending here is .xlsx, yet the name counts as a database choice, so the last extension
    // alone does not decide.
    EXPECT_TRUE(app::isDatabaseChoice(QStringLiteral("x.mdb.xlsx")));
    EXPECT_FALSE(app::isDatabaseChoice(QStringLiteral("a账套.xlsx")));
    EXPECT_EQ(sheet::xlsx::sheetNames(dir.file(QStringLiteral("b账套.xlsm"))),
              (QStringList{QStringLiteral("首页"), layout::kVoucherSheet, layout::kChartSheet}));
    ScratchDir empty;
    EXPECT_TRUE(app::listAccountSetFiles(empty.path()).isEmpty());
}

// A conversion or a new database account set killed while it builds leaves its unnamed file
// (and journal) beside the target: the program's start and every tool started on a file of
// that folder remove it once its process is gone, as they do the workbooks' leftovers. A
// living builder's file and other hidden files stay.
TEST_F(Core, TheNextStartRemovesTheFilesOfKilledDatabaseBuilds) {
    // A short real process supplies an id that belonged to a program which has ended. The id is
    // read before waiting for the end, because QProcess returns 0 once the program is no longer
    // running.
    QProcess briefly;
    briefly.start(QStringLiteral("sleep"), {QStringLiteral("0.01")});
    ASSERT_TRUE(briefly.waitForStarted());
    const qint64 dead = briefly.processId();
    ASSERT_TRUE(briefly.waitForFinished());
    // The process id is part of the file name, and that is how a cleanup can tell a dead builder
    // from a living one.
    const QString deadFile = QStringLiteral(".zt-new-%1-0123456789abcdef.tmp").arg(dead);
    const QStringList gone{deadFile, deadFile + QStringLiteral("-journal")};
    // Three reasons to stay: the first name carries the id of this running test process, the
    // second has no process id in it, and the third is an ordinary database file.
    const QStringList kept{QStringLiteral(".zt-new-%1-0123456789abcdef.tmp").arg(QCoreApplication::applicationPid()),
                           QStringLiteral(".zt-new-x.tmp"), QStringLiteral("账套.mdb")};
    struct Case { const char* start; std::function<void(const QString&)> run; };
    // The two tools are pointed at files that do not exist and their results are ignored. The
    // cleanup of the folder has to happen even when the command itself cannot find its target.
    const Case cases[] = {
        {"program", [](const QString& folder) { app::removeLeftovers(folder); }},
        {"booktool", [](const QString& folder) {
             QString out;
             runTool(QStringLiteral("booktool"), {QStringLiteral("accounts"), QDir(folder).filePath(QStringLiteral("无.xlsm")), QStringLiteral("all")}, &out);
         }},
        {"dbtool", [](const QString& folder) {
             QString out;
             runTool(QStringLiteral("dbtool"), {QStringLiteral("settings"), QDir(folder).filePath(QStringLiteral("无.mdb"))}, &out);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Each way of starting gets a new folder with a full set of files, so one cleanup cannot
        // hide that another does nothing.
        ScratchDir dir;
        for (const QString& n : gone + kept) {
            QFile f(dir.file(n));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        c.run(dir.path());
        for (const QString& n : gone) EXPECT_FALSE(QFileInfo::exists(dir.file(n))) << n.toStdString();
        for (const QString& n : kept) EXPECT_TRUE(QFileInfo::exists(dir.file(n))) << n.toStdString();
    }
}

TEST_F(Core, NewSetTemplates) {
    // A fixed time with single-digit parts shows the zero padding: 5 March 2024, 9:08:07 becomes
    // 20240305090807 in the local name.
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 8, 7));
    struct Case { layout::NewSetFormat f; layout::NewSetSystem s; const char* server; const char* local; };
    // In the two-digit prefix the first digit follows the accounting system and the second the
    // format, 1 for Xlsm and 2 for Xls. VillageCollective as Xls therefore gives 32. Server and
    // local names share the prefix, but only the local one carries the time.
    const Case cases[] = {
        {layout::NewSetFormat::Xlsm, layout::NewSetSystem::SmallEnterprise, "/01reruzirizedudo2010.xlsm", "01墨枢财务基础数据表20240305090807.xlsm"},
        {layout::NewSetFormat::Xlsm, layout::NewSetSystem::NonProfit, "/11moshushujubiao2010.xlsm", "11墨枢财务基础数据表20240305090807.xlsm"},
        {layout::NewSetFormat::Xlsm, layout::NewSetSystem::Government, "/21moshushujubiao2010.xlsm", "21墨枢财务基础数据表20240305090807.xlsm"},
        {layout::NewSetFormat::Xlsm, layout::NewSetSystem::VillageCollective, "/31moshushujubiao2010.xlsm", "31墨枢财务基础数据表20240305090807.xlsm"},
        {layout::NewSetFormat::Xls, layout::NewSetSystem::SmallEnterprise, "/02moshushujubiao2003.xls", "02墨枢财务基础数据表20240305090807.xls"},
        {layout::NewSetFormat::Xls, layout::NewSetSystem::VillageCollective, "/32moshushujubiao2003.xls", "32墨枢财务基础数据表20240305090807.xls"},
    };
    for (const Case& c : cases) {
        const layout::NewSetTemplate t = layout::newSetTemplate(c.f, c.s, now);
        EXPECT_EQ(t.serverPath, QString::fromUtf8(c.server));
        EXPECT_EQ(t.localName, QString::fromUtf8(c.local));
    }
    // The accounting system code is separate from the file prefix: Government is 20 here, while
    // its Xlsm template starts with 21.
    EXPECT_EQ(layout::accountingSystemCode(layout::NewSetSystem::Government), 20);
}
