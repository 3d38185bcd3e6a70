/*
 * Builds small sheets in memory, runs the column recognisers for journals and account balances
 * over them, and compares the resulting column map and messages with expected values. A case gives
 * rows and sometimes merged ranges; stagedSheet or fillRows writes them, a recogniser fills an
 * ImportColumnMap, and the test reads the map's fields and the returned StagingRecognition.
 * Columns and rows are counted from 1, and 0 stands for a column not found. The two recognisers
 * share one map, so the tests also plant values in the other sheet's fields and check that they
 * survive.
 */
#include "import/headerfinder.h"
#include "import/messages.h"
#include "import/recognise.h"
#include "import/wordtables.h"
#include "stagedsheet.h"

#include <gtest/gtest.h>

using import::ImportColumnMap;
using importtest::Row;

namespace {

// The recognisers find their sheets by these names: AMissingSheetIsNamed stages a sheet under
// another name and gets noStagedJournalSheet(). The expected text in ALineIsNeverWithoutItsAmount
// quotes this name too, so a change here has to be made there as well.
const QString J = QStringLiteral("序时账导入用");
const QString B = QStringLiteral("余额表导入用");

// A data row of a journal with n columns.
Row journalData(int n) {
    Row r;
    // The values run 100, 101, 102 and so on, so no two neighbours are equal. distinctCellCount
    // takes a run of equal cells as one, so a row of n such cells counts as n, as full as a header
    // of n different headings.
    for (int c = 0; c < n; ++c) r << QString::number(100 + c);
    return r;
}

// The cases are filled by position, so a member added or moved here shifts the values in the whole
// table below.
struct JournalCase {
    const char* name;
    std::vector<Row> rows;
    // Ranges to merge, in A1 notation. The cells a merge covers are still written in the rows, as
    // empty strings, so that later headings keep their column numbers.
    QStringList merges;
    // Sheet row just below the header, counted from 1: one title row and one header row give 3.
    int firstDataRow;
    // date, voucherNo, summary, code, name, debit, credit, voucherNumber, year, month, day
    std::array<int, 11> cols;
    // Expected messages in the order they are reported. An empty list also means that the
    // recognition must succeed.
    QStringList messages;
};

} // namespace

TEST(RecogniseJournal, HeadersInAnyOrderUnderTitlesAndTwoRows) {
    // The year entry holds the year itself, 2023, while month and day hold column numbers. A lone
    // 科目代码 or 会计科目 column fills both code and name, hence pairs such as 4, 4. 凭证号 gives the
    // voucher number column as well as the voucher column, whereas 凭证字号 and 凭证编号 leave it 0.
    // Without a date the recognition reports that alone, though the 月, 凭证号, 科目编码 case has no
    // summary either; with a date, the summary and code messages come together. With 借方 in F:G and
    // 贷方 in H:I, each over 原币 and 本位币, columns 7 and 9 are taken.
    const std::vector<JournalCase> cases = {
        {"one header row of seven columns",
         {{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"}, journalData(7), journalData(7)},
         {}, 2, {1, 2, 3, 4, 5, 6, 7, 2, 0, 0, 0}, {}},
        {"a combined 会计科目 column serves code and name",
         {{"凭证日期", "凭证字号", "摘要", "会计科目", "借方金额", "贷方金额"}, journalData(6)},
         {}, 2, {1, 2, 3, 4, 4, 5, 6, 0, 0, 0, 0}, {}},
        {"a year in an unmerged title above 月 and 日",
         {{"2023年度"}, {"月", "日", "凭证字", "凭证编号", "摘要", "科目代码", "借方", "贷方"}, journalData(8)},
         {}, 3, {0, 4, 5, 6, 6, 7, 8, 0, 2023, 1, 2}, {}},
        {"the largest year of the title wins",
         {{"2021年1月至2023年12月"}, {"月", "日", "凭证字", "凭证编号", "摘要", "科目代码", "借方", "贷方"}, journalData(8)},
         {}, 3, {0, 4, 5, 6, 6, 7, 8, 0, 2023, 1, 2}, {}},
        {"月 and 日 without a title: no year",
         {{"月", "日", "凭证字", "凭证编号", "摘要", "科目代码", "借方", "贷方"}, journalData(8)},
         {}, 2, {0, 4, 5, 6, 6, 7, 8, 0, 0, 1, 2}, {import::text::journalNoYear()}},
        {"two header rows, 日期 merged over both, spaced words",
         {{"日期", "凭 证 号", "摘 要", "科目", "", "金额", ""}, {"", "", "", "科目编码", "科目名称", "借方", "贷方"},
          journalData(7)},
         {"A1:A2", "D1:E1", "F1:G1"}, 3, {1, 2, 3, 4, 5, 6, 7, 2, 0, 0, 0}, {}},
        // the voucher's own date before the day it was posted or typed, wherever it stands
        {"凭证日期 right of 记账日期",
         {{"记账日期", "凭证日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"}, journalData(8)},
         {}, 2, {2, 3, 4, 5, 6, 7, 8, 3, 0, 0, 0}, {}},
        {"业务日期 right of 制单日期",
         {{"制单日期", "凭证号", "摘要", "科目编码", "借方", "贷方", "业务日期"}, journalData(7)},
         {}, 2, {7, 2, 3, 4, 4, 5, 6, 2, 0, 0, 0}, {}},
        {"日期 right of 记账时间",
         {{"记账时间", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方", "日期"}, journalData(8)},
         {}, 2, {8, 2, 3, 4, 5, 6, 7, 2, 0, 0, 0}, {}},
        {"a posting date alone serves",
         {{"凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方", "记账日期"}, journalData(7)},
         {}, 2, {7, 1, 2, 3, 4, 5, 6, 1, 0, 0, 0}, {}},
        // the book's currency's amounts where a foreign one's stand beside them
        {"借方 and 贷方 each over 原币 | 本位币",
         {{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "", "贷方", ""}, {"", "", "", "", "", "原币", "本位币", "原币", "本位币"},
          journalData(9)},
         {"A1:A2", "B1:B2", "C1:C2", "D1:D2", "E1:E2", "F1:G1", "H1:I1"}, 3, {1, 2, 3, 4, 5, 7, 9, 2, 0, 0, 0}, {}},
        {"借方原币 before 借方本位币 in one row",
         {{"日期", "凭证号", "摘要", "科目编码", "借方原币", "借方本位币", "贷方原币", "贷方本位币"}, journalData(8)},
         {}, 2, {1, 2, 3, 4, 4, 6, 8, 2, 0, 0, 0}, {}},
        {"neither summary nor code: two messages in one call",
         {{"日期", "凭证号", "借方", "贷方"}, journalData(4)},
         {}, 2, {1, 2, 0, 0, 0, 3, 4, 2, 0, 0, 0},
         {import::text::journalNoSummary(), import::text::journalNoAccountCode()}},
        {"no date and no day column: 1016 alone",
         {{"月", "凭证号", "科目编码"}, journalData(3)},
         {}, 2, {0, 2, 0, 3, 3, 0, 0, 2, 0, 1, 0}, {import::text::journalNoDate(1, 1, {})}},
        {"an error value in the header matches nothing",
         {{"#N/A", "凭证号", "摘要", "科目编码", "借方", "贷方"}, journalData(6)},
         {}, 2, {0, 2, 3, 4, 4, 5, 6, 2, 0, 0, 0}, {import::text::journalNoDate(1, 1, {})}},
    };
    for (const JournalCase& t : cases) {
        SCOPED_TRACE(t.name);
        // A new Application for each case, so that Workbooks(1) below is the workbook staged for
        // this case and not one left by the case before.
        sheet::Application app;
        importtest::stagedSheet(app, J, t.rows, t.merges);
        ImportColumnMap m;
        m.balCodeCol = 9;   // another sheet's field stays
        const import::StagingRecognition r = import::RecogniseJournalColumns(*app.Workbooks(1), m);
        EXPECT_EQ(m.stagedFirstDataRow, t.firstDataRow);
        // Same order as the cols member of JournalCase. Comparing the whole array at once prints
        // all eleven values when one is wrong, which shows whether the columns shifted together.
        const std::array<int, 11> got{m.jnlDateCol, m.jnlVoucherNoCol, m.jnlSummaryCol, m.jnlAccountCodeCol,
                                      m.jnlAccountNameCol, m.jnlDebitCol, m.jnlCreditCol, m.jnlVoucherNumberCol,
                                      m.jnlYearCol, m.jnlMonthCol, m.jnlDayCol};
        EXPECT_EQ(got, t.cols);
        EXPECT_EQ(r.messages, t.messages);
        // A message and a failure go together: in these cases nothing is reported for a
        // recognition that succeeds.
        EXPECT_EQ(r.failed, !t.messages.isEmpty());
        EXPECT_EQ(m.balCodeCol, 9);
    }
}

// The date column the vouchers' dates come from is named where it is a posting or entry date.
TEST(RecogniseJournal, APostingDateColumnIsNamedOnlyWhereItServes) {
    struct Case {
        Row header;
        // Column letter and heading as the user is to read them, or empty where the dates come
        // from a voucher date or a plain 日期 column.
        QString named;
    };
    const Case cases[] = {
        {{"记账日期", "凭证号", "摘要", "科目编码", "借方", "贷方"}, QStringLiteral("A 列“记账日期”")},
        {{"凭证号", "摘要", "科目编码", "借方", "贷方", "制单日期"}, QStringLiteral("F 列“制单日期”")},
        {{"记账日期", "凭证日期", "凭证号", "摘要", "科目编码", "借方", "贷方"}, QString()},
        {{"日期", "凭证号", "摘要", "科目编码", "借方", "贷方"}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.header.join(QLatin1Char(' '))));
        sheet::Application app;
        importtest::stagedSheet(app, J, {c.header, journalData(int(c.header.size()))});
        ImportColumnMap m;
        // Asserted rather than expected, because postingDateColumn works on the map filled here
        // and its answer would mean nothing after a failed recognition.
        ASSERT_FALSE(import::RecogniseJournalColumns(*app.Workbooks(1), m).failed);
        // Needs both the sheet and the map: the map says which column was chosen, and the sheet
        // holds the heading that is quoted. A 记账日期 column that lost to 凭证日期 therefore gives an
        // empty string, even though it stands in column A.
        EXPECT_EQ(import::postingDateColumn(*app.Workbooks(1)->findSheet(J), m), c.named);
    }
}

TEST(RecogniseJournal, ASparseRowAboveAFullOneIsTakenForATitle) {
    // The count rule stops at the lowest qualifying row within the first 30: a subtotal row
    // of two cells above a full data row makes that data row the header.
    std::vector<Row> rows = {{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方", "数量", "单价"}};
    // These fill rows 2 to 5 under the header in row 1. The subtotal then stands in row 6 with 2
    // filled cells and the full data row in row 7 with 9.
    for (int i = 0; i < 4; ++i) rows.push_back(journalData(9));
    rows.push_back({"合计", "", "", "", "", "500"});
    rows.push_back(journalData(9));
    sheet::Application app;
    importtest::stagedSheet(app, J, rows);
    ImportColumnMap m;
    const import::StagingRecognition r = import::RecogniseJournalColumns(*app.Workbooks(1), m);
    // Row 7 was taken for the header, so data is expected from row 8. Row 7 holds only numbers, so
    // no date heading is found there and the recognition fails.
    EXPECT_EQ(m.stagedFirstDataRow, 8);
    EXPECT_TRUE(r.failed);
}

// 1016 says which rows were taken for the header, and where a date heading stands that the
// search of the first 30 rows did not reach.
TEST(RecogniseJournal, NoDateColumnSaysWhereTheHeaderWasLookedFor) {
    const Row header{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方", "数量", "单价"};
    // The header stands in row notes + 1, so any count of 30 or more puts it beyond the 30 rows
    // that are searched.
    struct Case {
        const char* name;
        int notes;          // note rows above the header
        bool withTitle;     // a merged title over the header: the header spans two rows
        QString message;
    };
    const Case cases[] = {
        {"header in row 33 under notes", 32, false, import::text::journalNoDate(1, 1, QStringLiteral("A33"))},
        // a merged title holds no heading: it is no header row
        {"header in row 31 under a merged title", 30, true, import::text::journalNoDate(1, 1, QStringLiteral("A31"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Row> rows;
        // Each note fills one cell only, so none of these rows looks like a header by its number
        // of filled cells. The expected messages name row 1 as the row taken.
        for (int i = 1; i <= c.notes; ++i) rows.push_back({QStringLiteral("说明 %1").arg(i)});
        rows.push_back(header);
        for (int i = 0; i < 3; ++i) rows.push_back(journalData(9));
        sheet::Application app;
        // arg() replaces both occurrences of %1, so 30 notes give A30:I30. The merge covers the
        // last note row, directly above the header in row 31.
        importtest::stagedSheet(app, J, rows, c.withTitle ? QStringList{QStringLiteral("A%1:I%1").arg(c.notes)} : QStringList{});
        ImportColumnMap m;
        const import::StagingRecognition r = import::RecogniseJournalColumns(*app.Workbooks(1), m);
        EXPECT_TRUE(r.failed);
        // Asserted because the lines below index messages[0], which must exist.
        ASSERT_EQ(r.messages.size(), 1);
        EXPECT_EQ(r.messages[0], c.message);
        // The form without arguments is the common beginning of the message; the rows taken and
        // the cell of the date heading come after it.
        EXPECT_TRUE(r.messages[0].startsWith(import::text::journalNoDate()));
    }
    {
        // The block ends this trace, so the two direct checks of the message text further down are
        // not reported under its name.
        SCOPED_TRACE("a sparse row of sums above a full one below the header");
        std::vector<Row> rows{header};
        for (int i = 0; i < 4; ++i) rows.push_back(journalData(9));
        rows.push_back({"合计", "", "", "", "", "500"});
        rows.push_back(journalData(9));
        sheet::Application app;
        importtest::stagedSheet(app, J, rows);
        ImportColumnMap m;
        const import::StagingRecognition r = import::RecogniseJournalColumns(*app.Workbooks(1), m);
        ASSERT_EQ(r.messages.size(), 1);
        // The header is in row 1, data in rows 2 to 5, the sums in row 6 and a full row in row 7.
        // Row 7 is taken for the header, so the message gives 7 to 7 as the rows taken and A1 as
        // the place of the real date heading.
        EXPECT_EQ(r.messages[0], import::text::journalNoDate(7, 7, QStringLiteral("A1")));
        // the heading above the rows taken: what was taken below it, not a title above it
        EXPECT_TRUE(r.messages[0].contains(QStringLiteral("A1 单元格是日期列的标题，但它下方的第 7 行被当作了标题行"))) << qPrintable(r.messages[0]);
        // That advice suits a heading that stands too far down, below the rows taken. Here the
        // heading is above them, and deleting what stands over A1 would change nothing.
        EXPECT_FALSE(r.messages[0].contains(QStringLiteral("请删除它上方的标题"))) << qPrintable(r.messages[0]);
    }
    // Checks the wording without a sheet: two different row numbers are written as a range, and a
    // heading below the rows taken is still named by its cell.
    EXPECT_TRUE(import::text::journalNoDate(29, 30, QStringLiteral("A31")).contains(QStringLiteral("第 29 至 30 行")));
    EXPECT_TRUE(import::text::journalNoDate(1, 1, QStringLiteral("A33")).contains(QStringLiteral("A33 单元格是日期列的标题")));
}

TEST(RecogniseJournal, AMissingSheetIsNamed) {
    sheet::Application app;
    // The workbook does have a sheet with a date heading, but under another name, so the
    // recogniser must go by the name and not by the contents.
    importtest::stagedSheet(app, QStringLiteral("凭证表"), {{"日期"}});
    ImportColumnMap m;
    // A leftover from an earlier run. The check for 0 at the end shows that the journal fields are
    // cleared even when there is no sheet to read, so no caller goes on with an old column number.
    m.jnlDateCol = 4;
    const import::StagingRecognition r = import::RecogniseJournalColumns(*app.Workbooks(1), m);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.messages, QStringList{import::text::noStagedJournalSheet()});
    EXPECT_EQ(m.jnlDateCol, 0);
}

// The side of an amount stands under the headings exports give it ("借 / 贷" once its blanks
// are gone); the amount of the book's currency is the one amount column wherever the foreign
// one stands.
TEST(RecogniseJournal, DirectionAndAmountUnderTheHeadingsExportsUse) {
    struct Case {
        Row header;
        // Column numbers counted from 1. The amount is expected in jnlDebitCol, with jnlCreditCol
        // left at 0: that is how the map shows one amount column whose side comes from the
        // direction.
        int direction, amount;
    };
    // Takes columns 1 to 4, so the headings added in a case begin at column 5. With 原币金额, 借或贷,
    // 本币金额 these are 5, 6 and 7, and the expected pair is 6 and 7.
    const Row lead{"日期", "凭证号", "摘要", "科目编码"};
    const Case cases[] = {
        {lead + Row{"方向", "金额"}, 5, 6},
        {lead + Row{"借贷方向", "金额"}, 5, 6},
        {lead + Row{"借 / 贷", "本币金额"}, 5, 6},
        {lead + Row{"借／贷", "金额"}, 5, 6},
        {lead + Row{"借贷", "金额"}, 5, 6},
        {lead + Row{"借贷标志", "发生额"}, 5, 6},
        {lead + Row{"原币金额", "借或贷", "本币金额"}, 6, 7},
        {lead + Row{"原币金额", "方向"}, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.header.join(QLatin1Char(' '))));
        sheet::Application app;
        Row data{"'2025-01-05", "1", "a", "1001"};
        while (data.size() < c.header.size()) data << QStringLiteral("借");
        // The loop above filled the columns after the lead with 借; this puts a number in the
        // expected amount column. The column counts from 1 and the list from 0, hence the - 1.
        data[c.amount - 1] = QStringLiteral("10");
        importtest::stagedSheet(app, J, {c.header, data});
        ImportColumnMap m;
        const import::StagingRecognition r = import::RecogniseJournalColumns(*app.Workbooks(1), m);
        EXPECT_EQ(r.messages, QStringList());
        EXPECT_EQ(m.jnlDirectionCol, c.direction);
        EXPECT_EQ(m.jnlDebitCol, c.amount);
        EXPECT_EQ(m.jnlCreditCol, 0);
    }
}

// A journal whose amounts the columns found cannot give stops in the recognition, naming the
// column found and the headings looked for (测试 says so too). One amount column without a
// direction is read signed only where that is certain: it holds a negative amount and every
// voucher balances read so.
TEST(RecogniseJournal, ALineIsNeverWithoutItsAmount) {
    // Four columns again, so the first heading a case adds is column E and the second column F,
    // the letters quoted in the expected messages.
    const Row lead{"日期", "凭证号", "摘要", "科目编码"};
    struct Case {
        const char* what;
        Row header;
        std::vector<Row> lines;   // after the four lead cells
        // A part of the message, not the whole, held as UTF-8 bytes and converted before it is
        // compared.
        const char* says;         // empty: recognised
    };
    const Case cases[] = {
        {"a signed amount column, every voucher balanced", lead + Row{"金额"}, {{"100"}, {"-60"}, {"-40"}, {"5"}, {"-5"}}, ""},
        {"one amount column without a negative", lead + Row{"金额"}, {{"100"}, {"60"}, {"40"}},
         "E 列“金额”是唯一的金额列，未识别到借贷方向列（列标题为 方向、借贷方向、借/贷"},
        {"a signed column whose voucher does not balance", lead + Row{"本币金额"}, {{"100"}, {"-60"}, {"-30"}, {"5"}, {"-5"}},
         "有 1 张凭证借贷不平，如 2025-01-05 记-1（序时账导入用第 2 行起）：借方 100.00，贷方 90.00"},
        {"a debit column without its credit", lead + Row{"借方金额", "贷方(元)"}, {{"100", ""}, {"", "100"}},
         "E 列“借方金额”是借方金额列，但未识别到贷方金额列（列标题为 本币贷方、贷方发生额、贷方、贷方金额）"},
        {"a credit column without its debit", lead + Row{"借方(元)", "贷方"}, {{"100", ""}, {"", "100"}},
         "F 列“贷方”是贷方金额列，但未识别到借方金额列"},
        {"a direction without an amount", lead + Row{"借/贷", "数额"}, {{"借", "100"}, {"贷", "100"}},
         "E 列“借/贷”是借贷方向列，但未识别到金额列（列标题为 本币金额、本位币金额、金额、发生额、发生金额、原币金额）"},
        {"no amount column at all", lead + Row{"科目名称"}, {{"现金"}}, "未识别到金额列"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> rows{c.header};
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            rows.push_back(Row{i == 0 ? "'2025-01-05" : i == 3 ? "'2025-01-06" : "", i == 0 ? "1" : i == 3 ? "2" : "", "a", "1001"} + c.lines[i]);
        sheet::Application app;
        importtest::stagedSheet(app, J, rows);
        ImportColumnMap m;
        const import::StagingRecognition r = import::RecogniseJournalColumns(*app.Workbooks(1), m);
        const QString says = QString::fromUtf8(c.says);
        EXPECT_EQ(r.failed, !says.isEmpty()) << qPrintable(r.messages.join(QLatin1Char('\n')));
        // A recognised case ends here: the checks below expect exactly one message, and a search
        // for an empty text would succeed in any string.
        if (says.isEmpty()) continue;
        // One cause must give one message; a column that lacks its counterpart is not reported a
        // second time as a journal without amounts.
        EXPECT_EQ(r.messages.size(), 1);
        EXPECT_TRUE(r.messages.join(QLatin1Char('\n')).contains(says)) << qPrintable(r.messages.join(QLatin1Char('\n')));
    }
}

namespace {

// Filled by position like JournalCase, with its own order of columns and one more number for the
// kind of header.
struct BalanceCase {
    const char* name;
    std::vector<Row> rows;
    QStringList merges;
    // twoRow is 1 where the header was read from two rows and 0 where it was read from one.
    // firstDataRow is the row under the lower of them.
    int firstDataRow, twoRow;
    // code, name, opening debit, opening credit, direction
    std::array<int, 5> cols;
    QStringList messages;
};

Row balanceData(int n) {
    // Starts with an account code and a name. The equal 10s after them form one run, so
    // distinctCellCount sees 3 cells in such a row however wide it is, fewer than in most headers
    // above it.
    Row r{"1001", "库存现金"};
    while (r.size() < n) r << QStringLiteral("10");
    return r;
}

} // namespace

// One balance column that has its direction beside it is written to both opening fields, so 4, 4,
// 3 means balance in 4 and side in 3. Without a direction, the column to its right may serve as
// the credit if its heading is blank or names 贷方, but not if it is 本期借方: that heading belongs to
// the period's movements, and reading them as an opening credit would give wrong balances without
// a word.
TEST(RecogniseStagedBalance, OpeningColumnsByTheirHeadings) {
    // Where 年初 and 期初 columns are both present, 年初 is taken on either side: 7 and 8 when it stands
    // right of 3 and 4, and 3 and 4 when it stands left of 5 and 6. A merged cell marks a header
    // row only if the row has more than 7 distinct cells. The 借方, 贷方 row with 备注说明 has 9, so it is
    // the lower of two rows; 科目编码, 科目名称 and three merged groups make 5, which leaves the choice to
    // the count rule.
    const std::vector<BalanceCase> cases = {
        {"期初借方 in 3 and 年初借方 in 7: the rightmost wins",
         {{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "年初借方", "年初贷方"}, balanceData(8)},
         {}, 2, 0, {1, 2, 7, 8, 0}, {}},
        {"one 期初余额 column beside 方向",
         {{"科目代码", "科目名称", "方向", "期初余额", "本期借方", "本期贷方", "方向", "期末余额"}, balanceData(8)},
         {}, 2, 0, {1, 2, 4, 4, 3}, {}},
        // the book's currency where a foreign one stands beside it, in either order
        {"期初借方原币 before 期初借方本位币",
         {{"科目编码", "科目名称", "币别", "期初借方原币", "期初借方本位币", "期初贷方原币", "期初贷方本位币", "期末借方原币", "期末借方本位币"}, balanceData(9)},
         {}, 2, 0, {1, 2, 5, 7, 0}, {}},
        {"期初借方(人民币) before 期初借方(外币)",
         {{"科目编码", "科目名称", "期初借方(人民币)", "期初借方(外币)", "期初贷方(人民币)", "期初贷方(外币)"}, balanceData(6)},
         {}, 2, 0, {1, 2, 3, 5, 0}, {}},
        {"期初余额本位币 and its 方向, after 期初余额原币",
         {{"科目代码", "科目名称", "期初余额原币", "期初余额本位币", "方向", "本期借方"}, balanceData(6)},
         {}, 2, 0, {1, 2, 4, 4, 5}, {}},
        {"a foreign currency's columns alone serve",
         {{"科目编码", "科目名称", "期初借方原币", "期初贷方原币"}, balanceData(4)},
         {}, 2, 0, {1, 2, 3, 4, 0}, {}},
        {"one 期初余额 column with 方向 after it",
         {{"科目代码", "科目名称", "期初余额", "方向", "本期借方", "本期贷方", "期末余额", "方向"}, balanceData(8)},
         {}, 2, 0, {1, 2, 3, 3, 4}, {}},
        {"期初余额 without 方向: credit is the next column",
         {{"科目编码", "科目名称", "期初余额", "", "本期发生额"}, balanceData(6)},
         {}, 2, 0, {1, 2, 3, 4, 0}, {}},
        {"merged title and unit rows are not header rows",
         {{"科目余额表"}, {"单位：某某公司"},
          {"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"}, balanceData(8)},
         {"A1:H1", "A2:H2"}, 4, 0, {1, 2, 3, 4, 0}, {}},
        {"a merged heading row of 7 or fewer distinct cells goes to the count rule",
         {{"科目编码", "科目名称", "期初余额", "", "本期发生额", "", "期末余额", ""},
          {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方"}, balanceData(8)},
         {"A1:A2", "B1:B2", "C1:D1", "E1:F1", "G1:H1"}, 2, 0, {1, 2, 3, 4, 0}, {}},
        {"an accepted merged cell makes its row the lower of two",
         {{"科目编码", "科目名称", "期初余额", "期初余额", "本期发生额", "本期发生额", "本年累计", "本年累计", "期末余额", "期末余额"},
          {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方", "借方", "贷方", "备注说明"}, balanceData(10)},
         {"K2:L2"}, 3, 1, {1, 2, 3, 4, 0}, {}},
        {"a merged cell accepted in row 1 gives one header row",
         {{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方", "备注说明"},
          balanceData(8)},
         {"I1:J1"}, 2, 0, {1, 2, 3, 4, 0}, {}},
        {"a row of zeros above a full row is data, the header stays in row 1",
         {{"科目编码", "级次", "是否辅助核算代码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "本年累计借方", "本年累计贷方", "期末借方", "期末贷方"},
          {"'1001", "1", "", "库存现金", "0", "0", "0", "0", "0", "0", "0", "0"},
          {"'1002", "1", "", "银行存款", "11", "12", "13", "14", "15", "16", "17", "18"}},
         {}, 2, 0, {1, 4, 5, 6, 0}, {}},
        {"an unmerged title above the header is still passed over",
         {{"科目余额表"},
          {"科目编码", "级次", "是否辅助核算代码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "本年累计借方", "本年累计贷方", "期末借方", "期末贷方"},
          {"'1002", "1", "", "银行存款", "11", "12", "13", "14", "15", "16", "17", "18"}},
         {}, 3, 0, {1, 4, 5, 6, 0}, {}},
        {"no code column: 15 alone",
         {{"编号", "科目名称", "方向", "期初余额"}, balanceData(4)}, {}, 2, 0, {0, 2, 0, 0, 3},
         {import::text::balanceNoCode()}},
        {"no name column: 20 alone",
         {{"科目编码", "名称", "期初借方", "期初贷方"}, balanceData(4)}, {}, 2, 0, {1, 0, 3, 4, 0},
         {import::text::balanceNoName()}},
        {"a direction without an opening balance: 35",
         {{"科目编码", "科目名称", "方向", "期末余额"}, balanceData(4)}, {}, 2, 0, {1, 2, 0, 0, 3},
         {import::text::balanceNoOpening()}},
        {"no opening debit: 25",
         {{"科目编码", "科目名称", "本期借方", "本期贷方"}, balanceData(4)}, {}, 2, 0, {1, 2, 0, 0, 0},
         {import::text::balanceNoOpeningDebit()}},
        {"an opening debit without its credit: 30",
         {{"科目编码", "科目名称", "期初借方", "本期贷方"}, balanceData(4)}, {}, 2, 0, {1, 2, 3, 0, 0},
         {import::text::balanceNoOpeningCredit()}},
        // the side of one balance column is the direction column beside it, under the headings
        // exports give it; the closing's never serves the opening
        {"余额方向 before 期初余额 and again before 期末余额",
         {{"科目编码", "科目名称", "余额方向", "期初余额", "本期借方", "本期贷方", "余额方向", "期末余额"}, balanceData(8)},
         {}, 2, 0, {1, 2, 4, 4, 3}, {}},
        {"期初方向 and 期末方向",
         {{"科目编码", "科目名称", "期初方向", "期初余额", "本期借方", "本期贷方", "期末方向", "期末余额"}, balanceData(8)},
         {}, 2, 0, {1, 2, 4, 4, 3}, {}},
        {"借/贷 written with blanks",
         {{"科目编码", "科目名称", "借 / 贷", "期初余额", "本期借方", "本期贷方", "借 / 贷", "期末余额"}, balanceData(8)},
         {}, 2, 0, {1, 2, 4, 4, 3}, {}},
        {"a 方向 only beside the closing: the movements are no opening credit",
         {{"科目编码", "科目名称", "期初余额", "本期借方", "本期贷方", "方向", "期末余额"}, balanceData(7)},
         {}, 2, 0, {1, 2, 3, 0, 6},
         {import::text::balanceNoOpeningCredit() + import::text::openingSideUnknown("期初余额", "本期借方", import::directionWordList())}},
        {"期初余额 without a direction, 本期借方 right of it",
         {{"科目编码", "科目名称", "期初余额", "本期借方", "本期贷方", "期末余额"}, balanceData(6)},
         {}, 2, 0, {1, 2, 3, 0, 0},
         {import::text::balanceNoOpeningCredit() + import::text::openingSideUnknown("期初余额", "本期借方", import::directionWordList())}},
        {"期初余额 with 贷方 in the heading right of it",
         {{"科目编码", "科目名称", "期初余额", "贷方余额", "本期借方"}, balanceData(5)},
         {}, 2, 0, {1, 2, 3, 4, 0}, {}},
        // a table of December shows the year's opening and the month's: the year's is taken
        {"年初借方 and 年初贷方 left of 期初借方 and 期初贷方",
         {{"科目编码", "科目名称", "年初借方", "年初贷方", "期初借方", "期初贷方", "本期借方", "本期贷方"}, balanceData(8)},
         {}, 2, 0, {1, 2, 3, 4, 0}, {}},
        {"年初余额 right of 期初余额, each beside its 方向",
         {{"科目代码", "科目名称", "方向", "期初余额", "方向", "年初余额", "本期借方", "本期贷方"}, balanceData(8)},
         {}, 2, 0, {1, 2, 6, 6, 5}, {}},
        {"two header rows: the 年初余额 group right of the 期初余额 group",
         {{"科目编码", "科目名称", "期初余额", "期初余额", "年初余额", "年初余额", "本期发生额", "本期发生额", "期末余额", "期末余额"},
          {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方", "借方", "贷方", "备注说明"}, balanceData(10)},
         {"K2:L2"}, 3, 1, {1, 2, 5, 6, 0}, {}},
        {"one header row, 期初余额 and 年初余额 each over two columns",
         {{"科目编码", "科目名称", "期初余额", "期初余额", "年初余额", "年初余额", "期末余额"}, balanceData(7)},
         {}, 2, 0, {1, 2, 5, 6, 0}, {}},
    };
    for (const BalanceCase& t : cases) {
        SCOPED_TRACE(t.name);
        sheet::Application app;
        importtest::stagedSheet(app, B, t.rows, t.merges);
        ImportColumnMap m;
        // Belongs to the journal recogniser; checked again at the end of the loop to show that the
        // balance recogniser leaves it alone.
        m.jnlSummaryCol = 5;
        const import::StagingRecognition r = import::RecogniseStagedBalanceColumns(*app.Workbooks(1), m);
        // Both recognisers write this one field, so it describes the sheet recognised last.
        // Anything that reads rows by it must do so before the other recogniser runs.
        EXPECT_EQ(m.stagedFirstDataRow, t.firstDataRow);
        EXPECT_EQ(m.balTwoRowHeader, t.twoRow);
        const std::array<int, 5> got{m.balCodeCol, m.balAccountNameCol, m.balOpeningDebitCol, m.balOpeningCreditCol,
                                     m.balDirectionCol};
        EXPECT_EQ(got, t.cols);
        // Compares the number of messages as well as their text. Where the table joins
        // balanceNoOpeningCredit() and openingSideUnknown() with +, the result is one message with
        // the explanation appended, not two entries.
        EXPECT_EQ(r.messages, t.messages);
        EXPECT_EQ(r.failed, !t.messages.isEmpty());
        EXPECT_EQ(m.jnlSummaryCol, 5);
    }
}

// Runs both recognisers on one workbook and one map, journal first, since the order decides which
// fields hold old values at each check.
TEST(ImportColumnMap, EachRecogniserResetsOnlyItsOwnFields) {
    sheet::Application app;
    sheet::Workbook* wb = app.Add();
    // The empty first cell moves the headings one column to the right, so 日期 is column 2 and 贷方
    // column 8. No data row is written: the first data row is still 2, the row after the header.
    importtest::fillRows(*wb->addSheet(J), {{"", "日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"}});
    importtest::fillRows(*wb->addSheet(B), {{"科目编码", "余额方向", "期初借方"}});
    ImportColumnMap m;
    // Old balance values: they must outlive the journal run and be cleared by the balance run,
    // even though that run stops early.
    m.balTwoRowHeader = 1;
    m.balOpeningCreditCol = 6;

    // 测试: the journal fields and the first data row describe 序时账导入用
    ASSERT_FALSE(import::RecogniseJournalColumns(*wb, m).failed);
    EXPECT_EQ(m.stagedFirstDataRow, 2);
    EXPECT_EQ(m.jnlDateCol, 2);
    EXPECT_EQ(m.balOpeningCreditCol, 6);

    // a stop in the balance recogniser keeps what it found so far and the journal's fields
    const import::StagingRecognition r = import::RecogniseStagedBalanceColumns(*wb, m);
    // The sheet has neither a name column nor an opening credit, yet only the name is reported:
    // the recogniser stops at the first of them.
    EXPECT_EQ(r.messages, QStringList{import::text::balanceNoName()});
    EXPECT_EQ(m.balCodeCol, 1);
    // Reset from 1, as the credit column below is reset from 6. Had they kept their old values,
    // the map would mix columns of two different sheets.
    EXPECT_EQ(m.balTwoRowHeader, 0);
    EXPECT_EQ(m.balOpeningCreditCol, 0);
    // Already found when the recogniser stopped for want of a name, so a caller must look at
    // failed and not take a filled column for success.
    EXPECT_EQ(m.balOpeningDebitCol, 3);
    EXPECT_EQ(m.jnlDateCol, 2);
    EXPECT_EQ(m.jnlCreditCol, 8);
}

TEST(HeaderFinder, DistinctCellsCountRunsOnceAndMergedBlanksNot) {
    sheet::Application app;
    sheet::Worksheet& ws = importtest::stagedSheet(
        app, B, {{"a", "a", "b", "", "b", "1", "'1", "c"}, {"x", "", "", "y"}}, {"A2:C2"});
    // a a b _ b 1 "1" c: a, b, b (after the gap), 1, "1" (text differs from the number), c
    EXPECT_EQ(import::distinctCellCount(ws, 1), 6);
    // The merged A2:C2 counts once through its x and its two blank cells add nothing; with y that
    // makes 2. So a title merged across a wide table stays as sparse as a title in one cell.
    EXPECT_EQ(import::distinctCellCount(ws, 2), 2);
    // Ordinary blanks are removed inside the text as well as at its ends, so 凭 证 号 matches 凭证号.
    // The full-width space between 证 and 号 is kept, so a heading spaced that way stays a different
    // text.
    EXPECT_EQ(import::headerText(sheet::CellValue::text(QStringLiteral(" 凭 证　号 "))), QStringLiteral("凭证　号"));
}
