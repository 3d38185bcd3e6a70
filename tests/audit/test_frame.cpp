// The shared steps of the paper procedures: the audit year and its test, the copy of sampled
// lines into a check table, the growth of a template table, the schedule's depth column and
// the confirmation letter's lines.

#include "audit/frame.h"
#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"

#include <gtest/gtest.h>

namespace audittest {
namespace {

using sheet::CellValue;

// Text comes back unchanged and a number with up to 15 significant digits, so 2024 gives "2024".
// Anything else gives an empty string, which lets a blank cell be compared with QString().
QString text(const CellValue& v) {
    if (v.isText()) return v.asText();
    if (v.isNumber()) return QString::number(v.asNumber(), 'g', 15);
    return QString();
}

TEST(AuditYear, LeadingDigitsOfTheFirstFourCharacters) {
    // Reading stops at the first non-digit or after four characters. "23年12月" is cut to "23年1" and
    // gives 23, not 2312, while "20231231" gives 2023. With no leading digit, as in "年2023" or an
    // empty date, the result is 0.
    const std::pair<const char*, int> cases[] = {{"2023年12月31日", 2023}, {"2023-12-31", 2023}, {"23年12月", 23},
                                                 {"年2023", 0},           {"", 0},               {"20231231", 2023}};
    for (const auto& [date, year] : cases) EXPECT_EQ(audit::auditYearOf(QString::fromUtf8(date)), year) << date;
}

TEST(AuditYear, TheTestComparesWithTheLastVoucherYear) {
    // the last voucher year, whatever ledger years were asked before
    EXPECT_FALSE(audit::CheckAuditYear(2025, 2025));
    // An audit year equal to or before the last voucher year yields no message; only a later one
    // does.
    EXPECT_FALSE(audit::CheckAuditYear(2024, 2025));
    const std::optional<QString> after = audit::CheckAuditYear(2026, 2025);
    // The assertion has to stop the test here, because dereferencing an empty optional below would
    // be undefined behaviour.
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, QStringLiteral("异常提示：当前选择的审计截止日，大于当前账套最新年度日期，审计年度内账套中无凭证数据。"));
}

TEST(AuditLedger, TheRequestFieldsNameTheAccountWithTenBlanksAndTheAuditYear) {
    audit::AuditLedgerRequest r;
    r.code = QStringLiteral("1002");
    r.name = QStringLiteral("银行存款");
    r.auditYear = 2023;
    const audit::AuditLedgerFields f = audit::auditLedgerFields(r);
    EXPECT_EQ(f.account, QStringLiteral("1002          银行存款"));
    // Start and end are both the one audit year, so the request spans a single year. The fields
    // after them are expected at fixed values, although the request set only code, name and year.
    EXPECT_EQ(f.startYear, 2023);
    EXPECT_EQ(f.endYear, 2023);
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.auxMode, 1);
    EXPECT_EQ(f.auxCategory, 0);
    EXPECT_EQ(f.auxItemCode, 0);
    EXPECT_TRUE(f.auxItemName.isEmpty());
}

class CheckTable : public ::testing::Test {
protected:
    // Each call adds another workbook to the same application and repoints the three pointers, so
    // a test can call it again to get fresh sheets. The line area is rows 12 to 25, fourteen rows,
    // and the note in row 26 shows how far later insertions push the content below.
    void SetUp() override {
        wb = app.Add();
        sample = wb->Sheets(1);
        table = wb->addSheet(QStringLiteral("FD6"));
        // the template: a caption above the line area, a closing note below it
        table->Cells(11, 1).setValue(CellValue::text(QStringLiteral("月份")));
        table->Cells(26, 1).setValue(CellValue::text(QStringLiteral("结论")));
        for (int r = 12; r <= 25; ++r) table->Cells(r, 7).setValue(CellValue::text(QStringLiteral("模板")));
    }
    // Sample lines start in row 2. Voucher number and amount both derive from i, so a copied row
    // can be traced to its source: the third line carries 记-3 and 102.
    void lines(int n) {
        for (int i = 0; i < n; ++i) {
            sample->Cells(2 + i, 1).setValue(CellValue::text(QStringLiteral("2025-01")));
            sample->Cells(2 + i, 2).setValue(CellValue::text(QStringLiteral("记-%1").arg(i + 1)));
            sample->Cells(2 + i, 6).setValue(CellValue::number(100 + i));
        }
    }
    sheet::Application app;
    sheet::Workbook* wb = nullptr;
    sheet::Worksheet* sample = nullptr;
    sheet::Worksheet* table = nullptr;
};

TEST_F(CheckTable, CopiesUpTo199LinesInsertingTheSurplusAtRow16) {
    struct Case {
        int lines, copied, inserted;
    };
    // Fourteen lines fit the template, so insertions are the copied count less 14, never below 0.
    // Of 250 lines only 199 are copied, giving 199 - 14 = 185 new rows and moving the closing note
    // from row 26 to row 211.
    const Case cases[] = {{0, 0, 0}, {14, 14, 0}, {15, 15, 1}, {199, 199, 185}, {250, 199, 185}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Without a new workbook, the rows inserted and filled by the previous case would still be
        // there and shift every position checked below.
        TearDown();
        SetUp();
        lines(c.lines);
        EXPECT_EQ(audit::CopySampledLines(*sample, *table, false), c.copied);
        EXPECT_EQ(text(table->Cells(26 + c.inserted, 1).Value()), QStringLiteral("结论"));
        EXPECT_EQ(text(table->Cells(11, 1).Value()), QStringLiteral("月份"));
        for (int i = 0; i < c.copied; ++i) {
            EXPECT_EQ(text(table->Cells(12 + i, 2).Value()), QStringLiteral("记-%1").arg(i + 1));
            EXPECT_EQ(table->Cells(12 + i, 6).Value().asNumber(), 100 + i);
        }
        // With fewer than fourteen lines, the row after the last copied one must be blank in
        // column 1. At fourteen or more, that row is the closing note, so the check does not
        // apply.
        if (c.copied < 14) {
            EXPECT_EQ(text(table->Cells(12 + c.copied, 1).Value()), QString());
        }
    }
}

TEST_F(CheckTable, TheRowFormatComesBeforeTheInsertions) {
    lines(16);
    // Height and width are read before the copy, as the reference for the call that passes false
    // and must leave both alone.
    const double height = table->Cells(20, 1).RowHeight(), width = table->Cells(1, 4).ColumnWidth();
    audit::CopySampledLines(*sample, *table, false);
    EXPECT_EQ(table->Cells(20, 1).RowHeight(), height);
    EXPECT_EQ(table->Cells(1, 4).ColumnWidth(), width);
    TearDown();
    SetUp();
    lines(16);
    audit::CopySampledLines(*sample, *table, true);
    // Sixteen lines need two insertions, so the area runs from row 12 to row 27. The inserted rows
    // must have the set height too, not just the template ones.
    for (int r = 12; r <= 27; ++r) EXPECT_NEAR(table->Cells(r, 1).RowHeight(), 26.4, 1e-4) << r;
    EXPECT_NEAR(table->Cells(1, 4).ColumnWidth(), 4.11, 1e-4);
}

TEST(TableGrowth, InsertsNumbersAndFillsTheFormulasDown) {
    struct Case {
        int items, inserted;
    };
    // The template holds 18 items in rows 7 to 24: 18 items insert nothing, 19 insert one row and
    // 25 insert seven, which moves the total from row 25 to row 32.
    for (const Case& c : {Case{18, 0}, Case{19, 1}, Case{25, 7}}) {
        SCOPED_TRACE(c.items);
        sheet::Application app;
        sheet::Worksheet* ws = app.Add()->Sheets(1);
        for (int r = 7; r <= 24; ++r) ws->Cells(r, 6).setValue(CellValue::number(r));
        ws->Cells(24, 8).setFormula(QStringLiteral("=F24*2"));
        ws->Cells(25, 1).setValue(CellValue::text(QStringLiteral("合计")));
        audit::TableGrowth t;
        t.templateRows = 18;
        t.insertRow = 25;
        t.numbered = true;
        t.firstNumber = 1;
        // Item k sits in row k + offset, so number 1 lands in row 7 and number 18 in row 24, the
        // last template row.
        t.offset = 6;
        t.formulaColumns = {8};
        EXPECT_EQ(audit::GrowTable(*ws, t, c.items), c.inserted);
        EXPECT_EQ(text(ws->Cells(25 + c.inserted, 1).Value()), QStringLiteral("合计"));
        // Column 1 starts empty in the template rows, so this also proves that they are numbered,
        // not just the inserted ones.
        for (int k = 1; k <= c.items; ++k) EXPECT_EQ(ws->Cells(k + 6, 1).Value().asNumber(), k) << k;
        // the formula of row 24 relative in every inserted row, and no further
        for (int r = 25; r < 25 + c.inserted; ++r) EXPECT_EQ(ws->Cells(r, 8).Formula(), QStringLiteral("=F%1*2").arg(r));
        EXPECT_FALSE(ws->Cells(25 + c.inserted, 8).HasFormula());
    }
}

TEST(Schedule, DepthBelowTheFamilyOverLevelsAndItemRows) {
    // the snapshot: code, name; rows from 1 as on 科目余额表
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"1122", "应收账款"},          // 1: the family
        {"1122 3001", "甲公司"},        // 2: an item row of the family account
        {"112201", "货款"},            // 3
        {"11220101", "华东"},          // 4
        {"11220101 3002", "乙公司"},    // 5: an item of the third level
        {"112202", "其他"},            // 6
        {"1123", "预付账款"},          // 7: the next level-1 account ends the run
        {"112301", "不算"},
    };
    sheet::Block snapshot(int(rows.size()), layout::btColumnCount);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        snapshot(int(i) + 1, layout::btKey) = CellValue::text(QString::fromUtf8(rows[i].first));
        snapshot(int(i) + 1, layout::btName) = CellValue::text(QString::fromUtf8(rows[i].second));
        // The amount is the zero-based index, one less than the snapshot row, so a written value
        // tells which row it came from.
        snapshot(int(i) + 1, layout::btClosingDebit) = CellValue::number(double(i));
    }
    const std::vector<audit::ScheduleRow> got = audit::scheduleRows(snapshot, 1, int(rows.size()));
    std::vector<std::pair<int, int>> seen;
    for (const audit::ScheduleRow& r : got) seen.push_back({r.snapshotRow, r.depth});
    // The family row itself is left out. An item row lies one level below its account: 11220101
    // has depth 2, so its item has 3, while the item directly under 1122 has 1. 112301 is missing
    // because the run already ended at 1123.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {4, 2}, {5, 3}, {6, 1}}));

    sheet::Application app;
    sheet::Worksheet* ws = app.Add()->Sheets(1);
    // Output starts in row 5. Each pair gives the sheet column first and the snapshot column
    // second, and the depth goes to column 20. The fourth result, snapshot row 5, therefore lands
    // in sheet row 8 with amount 4.
    audit::WriteSchedule(*ws, snapshot, got, 5, {{1, layout::btName}, {3, layout::btClosingDebit}}, 20);
    EXPECT_EQ(text(ws->Cells(5, 1).Value()), QStringLiteral("甲公司"));
    EXPECT_EQ(text(ws->Cells(8, 1).Value()), QStringLiteral("乙公司"));
    EXPECT_EQ(ws->Cells(8, 3).Value().asNumber(), 4);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ws->Cells(5 + i, 20).Value().asNumber(), seen[std::size_t(i)].second) << i;
}

TEST(Letter, LinesAsTheFirmAndTheRecordGiveThem) {
    audit::LetterRecord r;
    r.firmName = QStringLiteral("江城会计师事务所");
    r.cutOffDate = QStringLiteral("2023年12月31日");
    r.replyAddress = QStringLiteral("江城市中山路1号");
    r.contactName = QStringLiteral("李明");
    r.contactPhone = QStringLiteral("027-1234567");
    // The 2024 passed here is the year of the letter's date line, whereas the 2023 in the opening
    // comes from the cut-off date in the record.
    const audit::LetterLines l =
        audit::composeLetter(r, QStringLiteral("请核对……回函请直接寄至"), 2024, QStringLiteral("，本公司欠贵公司款项如下。"));
    // The firm's name is inserted twice, once as the auditor and once after the passed request
    // text, which therefore has to end just before the name.
    EXPECT_EQ(l.opening, QStringLiteral("　　本公司聘请的江城会计师事务所正在对本公司2023年度账务报表进行审计，请核对……回函请直接寄至江城会计师事务所。"));
    EXPECT_EQ(l.address, QStringLiteral("　　回函地址：江城市中山路1号"));
    EXPECT_EQ(l.telephone, QStringLiteral("　　电话：027-1234567"));
    // two full-width blanks, thirteen blanks, a full-width blank either side of 项目负责人 and one blank
    EXPECT_EQ(l.contact, QStringLiteral("　　联系人：审计部             项目组　项目负责人　 李明  收"));
    // This line is indented with four ordinary blanks, unlike the full-width ones above, so the
    // two must not be unified.
    EXPECT_EQ(l.cutOff, QStringLiteral("    截至2023年12月31日，本公司欠贵公司款项如下。"));
    EXPECT_EQ(l.date, QStringLiteral("2024年   月   日"));
    // Without the fourth argument there is no cut-off line at all, even though the record still
    // holds a cut-off date.
    EXPECT_TRUE(audit::composeLetter(r, QString(), 2024).cutOff.isEmpty());
}

} // namespace
} // namespace audittest
