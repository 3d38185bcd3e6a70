// The protection of 凭证表 from its first row down to a period's last line or a row.
#include "book.h"

#include "app/core/appstate.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/voucherprotection.h"
#include "workbook/setup/voucherlock.h"

#include <gtest/gtest.h>

using setuptest::Book;
using setup::ProtectChoice;
using sheet::CellValue;

namespace {

const QString kV = layout::kVoucherSheet;
const QString kS = layout::kSettingsSheet;

// Gives the serial number as a double, so the date goes into the cell as a number and not as text.
double date(int y, int m, int d) { return vb::DateSerial(y, m, d); }

// Each test gets a fresh Book filled with the same voucher lines. The row numbers expected in the
// tests follow from the order of the lines pushed in SetUp, so a line added there shifts them.
struct VoucherLock : ::testing::Test {
    Book b;
    void SetUp() override {
        app::resetState();
        b.sheet(kS);
        // lines of 2024-11 (rows 3-11), 2024-12 (rows 12-14), a note line, 2025-01 (rows 16-17)
        std::vector<std::vector<QVariant>> rows;
        for (int i = 0; i < 9; ++i) rows.push_back({date(2024, 11, 5), "记-1", "摘要", 1002});
        for (int i = 0; i < 3; ++i) rows.push_back({date(2024, 12, 5), "记-1", "摘要", 1002});
        // Text in column A where a date is expected, in row 15, directly below the last line of
        // 2024-12. It checks that a search by period passes over a row without a date.
        rows.push_back({QStringLiteral("备注"), "", "非日期"});
        rows.push_back({date(2025, 1, 5), "记-1", "摘要", 1002});
        rows.push_back({date(2025, 1, 6), "记-2", "摘要", 1002});
        b.rows(kV, 3, rows);
        // Text in column C far below the last line, with nothing in column A of that row. It must
        // not count as a voucher line.
        b.sheet(kV)->Cells(30, 3).setValue(CellValue::text(QStringLiteral("表下方的说明")));
    }
    void TearDown() override { app::resetState(); }
    sheet::Worksheet* vouchers() { return b.sheet(kV); }
    // Builds a request as the window would, with the row still as typed text. A choice that needs
    // no period leaves year and month at 0, and the workbook is named explicitly, unlike in
    // WithoutAnAccountSet.
    setup::ProtectResult run(ProtectChoice choice, const QString& password, const QString& row = QString(), int year = 0, int month = 0) {
        setup::ProtectRequest q;
        q.choice = choice;
        q.password = password;
        q.rowText = row;
        q.year = year;
        q.month = month;
        q.workbook = b.wb;
        q.talk = ui::facadeTalk();
        return setup::applyProtection(q);
    }
};

TEST(ProtectionDefaults, DefaultPeriodRules) {
    // Worked cases: in a single year, June with a first line in January gives May, 6 - 1. Over
    // several years the last month plays no part, so 2023 to 2025 gives December 2024 although the
    // last month is 3.
    struct { int first, last, lastMonth, a3Month, year, month; } cases[] = {
        {2024, 2024, 6, 6, 2024, 6},    // one year, first line in the last month
        {2024, 2024, 6, 1, 2024, 5},    // one year, first line earlier: the month before
        {2023, 2025, 3, 1, 2024, 12},   // several years: December of the year before
    };
    for (const auto& c : cases) {
        const setup::ProtectionPeriod p = setup::defaultPeriod(c.first, c.last, c.lastMonth, c.a3Month);
        EXPECT_EQ(p.year, c.year);
        EXPECT_EQ(p.month, c.month);
        // The list of years includes both ends, so 2023 to 2025 has three entries.
        EXPECT_EQ(p.years.size(), c.last - c.first + 1);
    }
}

// Without an open account set the checks still answer first; a good request stops with its
// message and the book the test holds stays unprotected.
TEST_F(VoucherLock, WithoutAnAccountSet) {
    // The period and the row are both acceptable and q.workbook stays unset, so the missing
    // account set is the only reason left for refusing.
    for (ProtectChoice choice : {ProtectChoice::Period, ProtectChoice::Row, ProtectChoice::Remove}) {
        SCOPED_TRACE(int(choice));
        ui::ScriptedAnswerer answers;
        setup::ProtectRequest q;
        q.choice = choice;
        q.year = 2025;
        q.month = 1;
        q.rowText = QStringLiteral("20");
        q.talk = ui::facadeTalk();
        EXPECT_FALSE(setup::applyProtection(q).done);
        EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示：没有打开的账套文件。"));
        EXPECT_FALSE(vouchers()->ProtectContents());
        EXPECT_TRUE(b.at(kS, 24, 3).isEmpty());
    }
    // Row 9 is out of range and there is no account set either. Getting the range message shows
    // that the input is checked before the workbook is looked for.
    ui::ScriptedAnswerer answers;
    setup::ProtectRequest q;
    q.choice = ProtectChoice::Row;
    q.rowText = QStringLiteral("9");
    q.talk = ui::facadeTalk();
    EXPECT_FALSE(setup::applyProtection(q).done);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("行数输入值超限,太大或太小（数值范围要求10-60000之间。"));
    EXPECT_EQ(answers.shown().back().flags, ui::vbOKOnly | ui::vbSystemModal);
}

TEST_F(VoucherLock, RowAndPasswordChecks) {
    // The first four cases fail on the row with an empty password, which is allowed. The others
    // keep the good row 20 and break one password rule each: a leading zero, three digits, five
    // digits, a letter.
    struct { const char* row; const char* password; const char* message; } cases[] = {
        {"9", "", "行数输入值超限,太大或太小（数值范围要求10-60000之间。"},
        {"60001", "", "行数输入值超限,太大或太小（数值范围要求10-60000之间。"},
        {"十", "", "行数输入值应为数值"},
        {"", "", "行数输入值应为数值"},
        {"20", "0123", "密码输入要求为：四位数字，首位非0."},
        {"20", "123", "密码输入要求为：四位数字，首位非0."},
        {"20", "12345", "密码输入要求为：四位数字，首位非0."},
        {"20", "12a4", "密码输入要求为：四位数字，首位非0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row + std::string("/") + c.password);
        ui::ScriptedAnswerer answers;
        EXPECT_FALSE(run(ProtectChoice::Row, QString::fromUtf8(c.password), QString::fromUtf8(c.row)).done);
        // Exactly one message is expected, so the first failed check has to end the request.
        EXPECT_EQ(answers.messages(), QStringList({QString::fromUtf8(c.message)}));
        EXPECT_FALSE(vouchers()->ProtectContents());
        EXPECT_TRUE(b.at(kS, 24, 3).isEmpty());
    }
    // Both limits are inclusive, and typed text with spaces and a fraction such as " 10.4 " still
    // passes.
    for (const char* row : {"10", "60000", " 10.4 "}) {
        SCOPED_TRACE(row);
        ui::ScriptedAnswerer answers;
        const setup::ProtectResult r = run(ProtectChoice::Row, QString(), QString::fromUtf8(row));
        EXPECT_TRUE(r.done);
        EXPECT_EQ(answers.lastMessage(), QStringLiteral("设置凭证表保护完成"));
        EXPECT_TRUE(b.at(kS, 25, 3).isEmpty());   // no password: C25 empty
        // Lifted after each pass, so that the next row starts from an unprotected sheet. The empty
        // password fits because none was set.
        ASSERT_TRUE(setup::unprotectVoucherSheet(*b.wb, QString()));
    }
}

// A period's last line from row 10 down; then protected rows refuse, rows below take input;
// removal with a wrong password changes nothing, with the right one it lifts.
TEST_F(VoucherLock, ProtectByPeriodThenRemove) {
    ui::ScriptedAnswerer answers;
    const setup::ProtectResult r = run(ProtectChoice::Period, QStringLiteral("1234"), QString(), 2024, 12);
    ASSERT_TRUE(r.done);
    // The lines of 2024-12 fill rows 12 to 14. Row 15 has no date and row 16 already belongs to
    // 2025-01, so the area ends at 14.
    EXPECT_EQ(r.endRow, 14);
    // The state is kept in the settings sheet: C24 holds the flag, C25 the encoded password and
    // C26 the end row. The later checks in this test read the same three cells.
    EXPECT_EQ(b.at(kS, 24, 3), CellValue::number(1));
    EXPECT_EQ(b.at(kS, 25, 3), CellValue::number(layout::protection::encodePassword(1234)));
    EXPECT_EQ(b.at(kS, 26, 3), CellValue::number(14));
    EXPECT_TRUE(vouchers()->ProtectContents());
    // Row 14 is the last protected row and row 15 the first free one. Row 1 is refused as well, so
    // the area also covers the heading rows above the voucher lines.
    EXPECT_THROW(vouchers()->Cells(14, 3).setValue(CellValue::text(QStringLiteral("改"))), sheet::SheetError);
    EXPECT_THROW(vouchers()->Cells(1, 1).setValue(CellValue::text(QStringLiteral("改"))), sheet::SheetError);
    EXPECT_NO_THROW(vouchers()->Cells(15, 3).setValue(CellValue::text(QStringLiteral("下方可改"))));
    EXPECT_NO_THROW(vouchers()->Cells(500, 30).setValue(CellValue::text(QStringLiteral("远处可改"))));
    // The period in brackets comes from the date in column A of the given row. Row 14 holds
    // 2024-12-05, while row 40 is empty and gives the row number alone.
    EXPECT_EQ(setup::stateLine(*vouchers(), 14), QStringLiteral("提示：当前保护区域至 14 行。 （至2024年12月份）"));
    EXPECT_EQ(setup::stateLine(*vouchers(), 40), QStringLiteral("提示：当前保护区域至 40 行。"));
    EXPECT_EQ(setup::stateLine(*vouchers(), 15), QStringLiteral("提示：当前保护区域至 15 行。"));   // no date in A

    // Without clearing, the completion message of the first run would still be in the record.
    answers.clear();
    EXPECT_FALSE(run(ProtectChoice::Remove, QStringLiteral("4321")).done);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示： 密码输入不正确。"));
    EXPECT_TRUE(vouchers()->ProtectContents());
    EXPECT_EQ(b.at(kS, 24, 3), CellValue::number(1));
    // An empty password does not pass for a missing one: once a password was set, leaving the box
    // empty is refused too.
    EXPECT_FALSE(run(ProtectChoice::Remove, QString()).done);

    EXPECT_TRUE(run(ProtectChoice::Remove, QStringLiteral("1234")).done);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("解除凭证表保护完成"));
    EXPECT_FALSE(vouchers()->ProtectContents());
    EXPECT_TRUE(b.at(kS, 24, 3).isEmpty());
    EXPECT_TRUE(b.at(kS, 25, 3).isEmpty());
    EXPECT_EQ(b.at(kS, 26, 3), CellValue::number(14));   // the last end row stays
}

TEST_F(VoucherLock, PeriodWithoutLinesAndForeignProtectionChangeNothing) {
    ui::ScriptedAnswerer answers;
    // the lines of 2024-11 stand in rows 3-11: only rows 10 and 11 are searched
    EXPECT_EQ(run(ProtectChoice::Period, QString(), QString(), 2024, 11).endRow, 11);
    // The sheet must be open again, or the next request would meet the protection just set instead
    // of the missing period.
    ASSERT_TRUE(setup::unprotectVoucherSheet(*b.wb, QString()));
    answers.clear();
    EXPECT_FALSE(run(ProtectChoice::Period, QString(), QString(), 2024, 10).done);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("没有 2024年10月 的凭证行"))) << answers.lastMessage().toStdString();
    EXPECT_FALSE(vouchers()->ProtectContents());

    // Protects the sheet directly, without going through applyProtection, so the settings sheet
    // has no flag for it. The request must then refuse and leave C24 empty, not take over a
    // protection whose password it does not know.
    vouchers()->Protect(QStringLiteral("别人"));
    b.setting(22, QVariant());
    answers.clear();
    EXPECT_FALSE(run(ProtectChoice::Row, QString(), QStringLiteral("20")).done);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("不是在本窗口设置的"))) << answers.lastMessage().toStdString();
    EXPECT_TRUE(b.at(kS, 24, 3).isEmpty());
}

// The lift the data check holds opens what this window protected and restores the same.
TEST_F(VoucherLock, LiftRestoresWhatTheWindowSet) {
    ui::ScriptedAnswerer answers;
    ASSERT_TRUE(run(ProtectChoice::Row, QStringLiteral("2580"), QStringLiteral("12")).done);
    // A copy taken while the protection is on. The lift removes that protection, so the comparison
    // further down needs the values from before.
    const sheet::Protection before = vouchers()->protection();
    {
        // The lift works by scope: construction opens the sheet and the closing brace protects it
        // again. It is handed only the workbook and no password. Row 5 lies inside the protected
        // 12 rows, so the write below would throw without it.
        layout::protection::VoucherSheetLift lift(b.wb);
        EXPECT_TRUE(lift.lifted());
        EXPECT_FALSE(vouchers()->ProtectContents());
        vouchers()->Cells(5, 3).setValue(CellValue::text(QStringLiteral("检查修复")));
    }
    EXPECT_TRUE(vouchers()->ProtectContents());
    // The hash and the options are compared separately, and then the original password must still
    // open the sheet. A lift that restored protection with another password would lock the user
    // out.
    EXPECT_EQ(vouchers()->protection().legacyHash, before.legacyHash);
    EXPECT_EQ(vouchers()->protection().options, before.options);
    EXPECT_TRUE(setup::unprotectVoucherSheet(*b.wb, QStringLiteral("2580")));
}

} // namespace
