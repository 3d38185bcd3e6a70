// Recognition and tidying of an exported balance table on small sheets built here: where the
// header and the columns are found, which message stops, and what the tidied sheet holds.

#include "sheetrows.h"

#include "import/tablesteps.h"
#include "import/tidybalance.h"

#include <gtest/gtest.h>

using namespace zt::test;
using import::TidyFields;

namespace {

// The order matters to the expected column numbers: code and name in 1 and 2, opening in 3 and 4,
// year to date in 7 and 8, closing in 9 and 10.
const QStringList kTenColumns = {"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "本年累计借方", "本年累计贷方", "期末借方", "期末贷方"};
// Without the year-to-date pair the closing columns move up to 7 and 8.
const QStringList kEightColumns = {"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"};

// Fits kEightColumns: the amount goes into columns 3 and 7, opening debit and closing debit. A row
// without amounts would be deleted by the tidying, so test rows carry one by default.
QStringList dataRow(const QString& code, const QString& name, const QString& amount = QStringLiteral("#100")) {
    return {code, name, amount, "", "", "", amount, ""};
}

// Top left and bottom right cell of an area to merge, counted from 1.
struct Merge {
    int r1, c1, r2, c2;
};

// The message number a stop names ("错误提示25：" gives 25), 0 for none.
int messageNumber(const QString& stop) {
    if (stop.isEmpty()) return 0;
    // Worked on 错误提示25： the words start at 0 and are 4 characters long, the full-width colon is at
    // 6, so 6 - 0 - 4 = 2 characters from position 4 give 25. A stop without these words gives -1,
    // which no case expects.
    const qsizetype at = stop.indexOf(QStringLiteral("错误提示"));
    if (at < 0) return -1;
    return stop.mid(at + 4, stop.indexOf(QChar(0xFF1A)) - at - 4).toInt();
}

} // namespace

// Each case builds one small sheet and compares every field the recogniser reports, with 0 for a
// column not found. The columns are compared after a stop as well: the fields hold what was found,
// and the stop tells what is lacking.
TEST(RecogniseBalanceTable, FindsHeaderAndColumnsOfTheCommonLayouts) {
    struct Case {
        const char* what;
        std::vector<QStringList> rows;
        std::vector<Merge> merges;
        // The first data row is header + twoRows + 1 in each case: a header in rows 2 and 3 gives
        // 2 + 1 + 1 = 4, a single one in row 3 gives 3 + 0 + 1 = 4.
        int header, twoRows, firstData, code, name;
        // A balance comes before its direction here whatever their order on the sheet: 方向 in
        // column 3 and 期初余额 in column 4 are written 4, 3. An opening is found either as a debit
        // and credit pair or as a balance with its direction, so the other pair stays 0. The
        // columns of 本期 are not among the ten.
        std::array<int, 10> amounts;   // opening d/c, year d/c, closing d/c, opening balance/dir, closing balance/dir
        int message;
    };
    // The cases pin down which column wins when several fit. 年初 goes before 期初 whether it stands
    // left or right of it, so 期初 in columns 3 and 4 gives way to 年初 in 5 and 6. A bare 编码 is a
    // code heading in the first eight columns, while in column 9 it leaves the code at 0 with
    // message 15. A caption merged over two columns counts when the cells below read 借方 and 贷方;
    // over 金额 and 方向 the opening stays 0 and message 25 follows.
    const Case cases[] = {
        {"title, unit and period above a ten-column header",
         {{"科目余额表"}, {"单位：甲公司", "", "", "", "", "", "", "", "", "期间：2025年1月-2025年3月"}, kTenColumns, dataRow("1001", "库存现金")},
         {},
         3, 0, 4, 1, 2, {3, 4, 7, 8, 9, 10, 0, 0, 0, 0}, 0},
        {"方向 beside 期初余额 and 期末余额",
         {{"科目代码", "科目名称", "方向", "期初余额", "本期借方", "本期贷方", "方向", "期末余额"}, {"1001", "库存现金", "借", "#1", "", "", "借", "#1"}},
         {},
         1, 0, 2, 1, 2, {0, 0, 0, 0, 0, 0, 4, 3, 8, 7}, 0},
        {"余额方向 with 借 and 贷 in the first data row",
         {{"科目代码", "科目名称", "余额方向", "期初余额", "本期借方", "本期贷方", "余额方向", "期末余额"}, {"1001", "库存现金", "借", "#1", "", "", "贷", "#1"}},
         {},
         1, 0, 2, 1, 2, {0, 0, 0, 0, 0, 0, 4, 3, 8, 7}, 0},
        // the heading tells a direction as the staged table's recogniser reads it; a column
        // headed otherwise is one only by its first data cell
        {"余额方向 with its first data cell empty",
         {{"科目代码", "科目名称", "余额方向", "期初余额", "本期借方", "本期贷方", "余额方向", "期末余额"}, {"1001", "库存现金", "", "#1", "", "", "借", "#1"}},
         {},
         1, 0, 2, 1, 2, {0, 0, 0, 0, 0, 0, 4, 3, 8, 7}, 0},
        {"期初方向 and 期末方向, the first data cells empty",
         {{"科目代码", "科目名称", "期初方向", "期初余额", "本期借方", "本期贷方", "期末方向", "期末余额"}, {"1001", "库存现金", "", "#1", "", "", "", "#1"}},
         {},
         1, 0, 2, 1, 2, {0, 0, 0, 0, 0, 0, 4, 3, 8, 7}, 0},
        {"a column of another heading with its first data cell empty",
         {{"科目代码", "科目名称", "币别", "期初余额", "本期借方", "本期贷方", "余额方向", "期末余额"}, {"1001", "库存现金", "", "#1", "", "", "借", "#1"}},
         {},
         1, 0, 2, 1, 2, {0, 0, 0, 0, 0, 0, 4, 0, 8, 7}, 25},
        // exports that write the side after its balance keep that way for both balances
        {"方向 after 期初余额 and after 期末余额",
         {{"科目代码", "科目名称", "期初余额", "方向", "本期借方", "本期贷方", "期末余额", "方向"}, {"1001", "库存现金", "#1", "借", "", "", "#1", "借"}},
         {},
         1, 0, 2, 1, 2, {0, 0, 0, 0, 0, 0, 3, 4, 7, 8}, 0},
        {"方向 after each balance, the closing next to the opening's side",
         {{"科目代码", "科目名称", "期初余额", "方向", "期末余额", "方向"}, {"1001", "库存现金", "#1", "借", "#1", "贷"}},
         {},
         1, 0, 2, 1, 2, {0, 0, 0, 0, 0, 0, 3, 4, 5, 6}, 0},
        {"期末方向 beside the opening is the closing's",
         {{"科目代码", "科目名称", "期末方向", "期初余额", "本期借方", "本期贷方", "方向", "期末余额"}, {"1001", "库存现金", "借", "#1", "", "", "借", "#1"}},
         {},
         1, 0, 2, 1, 2, {0, 0, 0, 0, 0, 0, 4, 0, 8, 7}, 25},
        // a table of December: the year's opening is the import's, wherever it stands
        {"年初 left of 期初 in one header row",
         {{"科目编码", "科目名称", "年初借方", "年初贷方", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"}, {"1001", "库存现金", "#1", "", "#1", "", "", "", "#1", ""}},
         {},
         1, 0, 2, 1, 2, {3, 4, 0, 0, 9, 10, 0, 0, 0, 0}, 0},
        {"年初余额 and 期初余额 single columns",
         {{"科目代码", "科目名称", "方向", "年初余额", "方向", "期初余额", "本期借方", "本期贷方", "方向", "期末余额"}, {"1001", "库存现金", "借", "#1", "借", "#1", "", "", "借", "#1"}},
         {},
         1, 0, 2, 1, 2, {0, 0, 0, 0, 0, 0, 4, 3, 10, 9}, 0},
        {"two-row header, 期初余额 left of 年初余额",
         {{"科目编码", "科目名称", "期初余额", "期初余额", "年初余额", "年初余额", "期末余额", "期末余额"}, {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方"},
          dataRow("1001", "库存现金")},
         {{1, 1, 2, 1}, {1, 2, 2, 2}},
         1, 1, 3, 1, 2, {5, 6, 0, 0, 7, 8, 0, 0, 0, 0}, 0},
        {"two-row header, group captions repeated over their columns",
         {{"科目编码", "科目名称", "期初余额", "期初余额", "本年累计", "本年累计", "期末余额", "期末余额"}, {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方"},
          dataRow("1001", "库存现金")},
         {{1, 1, 2, 1}, {1, 2, 2, 2}},
         1, 1, 3, 1, 2, {3, 4, 5, 6, 7, 8, 0, 0, 0, 0}, 0},
        {"two-row header, group captions merged over their columns",
         {{"科目编码", "科目名称", "期初余额", "", "本年累计", "", "期末余额", ""}, {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方"}, dataRow("1001", "库存现金")},
         {{1, 1, 2, 1}, {1, 2, 2, 2}, {1, 3, 1, 4}, {1, 5, 1, 6}, {1, 7, 1, 8}},
         1, 1, 3, 1, 2, {3, 4, 5, 6, 7, 8, 0, 0, 0, 0}, 0},
        {"merged group captions under a title, 本期发生额 between them",
         {{"科目余额表"}, {"科目编码", "科目名称", "期初余额", "", "本期发生额", "", "期末余额", ""}, {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方"},
          dataRow("1001", "库存现金")},
         {{1, 1, 1, 8}, {2, 1, 3, 1}, {2, 2, 3, 2}, {2, 3, 2, 4}, {2, 5, 2, 6}, {2, 7, 2, 8}},
         2, 1, 4, 1, 2, {3, 4, 0, 0, 7, 8, 0, 0, 0, 0}, 0},
        {"a merged caption over two columns whose lower cells are not 借方 and 贷方",
         {{"科目编码", "科目名称", "期初余额", "", "本年累计", "", "期末余额", ""}, {"", "", "金额", "方向", "借方", "贷方", "借方", "贷方"}, dataRow("1001", "库存现金")},
         {{1, 1, 2, 1}, {1, 2, 2, 2}, {1, 3, 1, 4}, {1, 5, 1, 6}, {1, 7, 1, 8}},
         1, 1, 3, 1, 2, {0, 0, 5, 6, 7, 8, 0, 0, 0, 0}, 25},
        {"编码 in the first eight columns",
         {{"编码", "科目名称", "期初借方", "期初贷方", "期末借方", "期末贷方"}, {"1001", "库存现金", "#1", "", "#1", ""}},
         {},
         1, 0, 2, 1, 2, {3, 4, 0, 0, 5, 6, 0, 0, 0, 0}, 0},
        {"编码 in column 9",
         {{"科目名称", "期初借方", "期初贷方", "本年累计借方", "本年累计贷方", "期末借方", "期末贷方", "备注", "编码"}, {"库存现金", "#1", "", "", "", "#1", "", "", "1001"}},
         {},
         1, 0, 2, 0, 1, {2, 3, 4, 5, 6, 7, 0, 0, 0, 0}, 15},
        {"two columns with 借 and 初: the right-hand one",
         {{"科目编码", "科目名称", "期初借方", "期初贷方", "期末借方", "期末贷方", "年初借方"}, {"1001", "库存现金", "#1", "", "#1", "", "#1"}},
         {},
         1, 0, 2, 1, 2, {7, 4, 0, 0, 5, 6, 0, 0, 0, 0}, 0},
        {"no header words: a full row under a sparse one",
         {{"说明"}, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
         {},
         2, 0, 3, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book b;
        putRows(*b.ws, 1, c.rows);
        // Merged after the cells are filled. The caption sits in the first cell of its area and
        // the rows give the others as empty, so the recogniser has to spread it over the columns
        // itself.
        for (const Merge& m : c.merges) b.ws->RangeOf(b.ws->Cells(m.r1, m.c1), b.ws->Cells(m.r2, m.c2)).Merge();
        const import::Recognition r = import::RecogniseBalanceTableColumns(*b.ws);
        const TidyFields& f = r.fields;
        EXPECT_EQ(f.balHeaderRow, c.header);
        EXPECT_EQ(f.balTwoRowHeader, c.twoRows);
        EXPECT_EQ(f.stagedFirstDataRow, c.firstData);
        EXPECT_EQ(f.balCodeCol, c.code);
        EXPECT_EQ(f.balNameCol, c.name);
        // Has to list the fields in the same order as amounts, since the two arrays are compared
        // place by place.
        const std::array<int, 10> found = {f.balTidyOpeningDebitCol, f.balTidyOpeningCreditCol, f.balTidyYearDebitCol, f.balTidyYearCreditCol,
                                           f.balTidyClosingDebitCol, f.balTidyClosingCreditCol, f.balTidyOpeningBalanceCol, f.balTidyOpeningDirCol,
                                           f.balTidyClosingBalanceCol, f.balTidyClosingDirCol};
        EXPECT_EQ(found, c.amounts);
        EXPECT_EQ(messageNumber(r.stop), c.message) << qPrintable(r.stop);
    }
}

TEST(RecogniseBalanceTable, ChecksRunInOrderAndNameTheFirstMissingColumn) {
    struct Case {
        QStringList header;
        int message;
    };
    // What each number stands for can be read off the column its header lacks: 20 the name, 25 the
    // opening debit, 30 the opening credit, 26 the closing debit and 332 the closing credit. The
    // second header shows that 初借 is enough for an opening debit.
    const Case cases[] = {
        {{"科目编码", "科目", "期初借方", "期初贷方", "期末借方", "期末贷方", "方向"}, 20},
        {{"科目编码", "科目名称", "初借", "期初贷方", "期末借方", "期末贷方", "累计"}, 0},
        {{"科目编码", "科目名称", "期初贷方", "期末借方", "期末贷方", "累计", "方向"}, 25},
        {{"科目编码", "科目名称", "期初借方", "期末借方", "期末贷方", "累计", "方向"}, 30},
        {{"科目编码", "科目名称", "期初借方", "期初贷方", "期末贷方", "累计", "方向"}, 26},
        {{"科目编码", "科目名称", "期初借方", "期初贷方", "期末借方", "累计", "方向"}, 332},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.header.join(QLatin1Char(' '))));
        Book b;
        // The same data row goes under each header, so the result depends on the headings.
        putRows(*b.ws, 1, {c.header, {"1001", "库存现金", "#1", "#1", "#1", "#1"}});
        EXPECT_EQ(messageNumber(import::RecogniseBalanceTableColumns(*b.ws).stop), c.message);
    }
}

// One balance column without a side (a signed 期初余额 or 期末余额) has no debit column to rename:
// the stop says what the table needs, a side column or the two columns; where the side column
// stands, or a debit and a credit column, nothing more is said.
TEST(RecogniseBalanceTable, ASignedBalanceColumnIsToldWhatItLacks) {
    struct Case {
        QStringList header;
        int message;
        QString says;   // empty: the numbered message alone
    };
    const QString opening = QStringLiteral("（“期初余额”列是一列期初余额，旁边没有余额方向列");
    const QString closing = QStringLiteral("（“期末余额”列是一列期末余额，旁边没有余额方向列");
    // arg puts the same word in at all three places of %1, so one template serves the opening and
    // the closing.
    const QString needs = QStringLiteral("请在该列旁保留余额方向列（借、贷、平），或把它分为 %1借方、%1贷方 两列后重试，不必把它改名为 %1借方。）");
    // A message is checked in two parts by two cases with the same header, first the column it
    // names and then what it asks for. The first header has two signed columns and gets 25 and not
    // 26: the opening is checked before the closing.
    const Case cases[] = {
        {{"科目编码", "科目名称", "期初余额", "本期借方", "本期贷方", "期末余额"}, 25, opening + QStringLiteral("（列标题为 ")},
        {{"科目编码", "科目名称", "期初余额", "本期借方", "本期贷方", "期末余额"}, 25, needs.arg(QStringLiteral("期初"))},
        {{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末余额"}, 26, closing},
        {{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末余额"}, 26, needs.arg(QStringLiteral("期末"))},
        {{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方"}, 332, QString()},
        {{"科目编码", "科目名称", "期初贷方", "期末借方", "期末贷方"}, 25, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.header.join(QLatin1Char(' '))));
        Book b;
        putRows(*b.ws, 1, {c.header, {"1001", "库存现金", "-5", "", "", "-5", ""}});
        const QString stop = import::RecogniseBalanceTableColumns(*b.ws).stop;
        EXPECT_EQ(messageNumber(stop), c.message);
        // Ending in this standard sentence shows that no advice in brackets was added after it.
        if (c.says.isEmpty()) EXPECT_TRUE(stop.endsWith(QStringLiteral("仍有问题可以联系客服解决。"))) << qPrintable(stop);
        else EXPECT_TRUE(stop.contains(c.says)) << qPrintable(stop);
    }
}

TEST(BalanceTableParts, ClosingRowIsTheLowest总计ElseTheLowest合计ElseTheLowestFilledRow) {
    struct Case {
        const char* what;
        std::vector<QStringList> rows;
        int closing;
    };
    // Rows count from the header as 1. In the first case 总计 in row 4 wins over 合计 in row 3 and
    // over the filled row 5; in the third the lower 合计, row 4, wins over the one in row 2. A blank
    // inside 总 计 does not hide it. 合本币计 reads 合计 once 本币 is out, yet a cell holding just 本币 or
    // blanks still makes its row a filled one.
    const Case cases[] = {
        {"合计 above 总计", {kEightColumns, dataRow("1001", "现金"), dataRow("合计", ""), dataRow("总计", ""), dataRow("1002", "备注")}, 4},
        {"总计 above 合计 stays", {kEightColumns, dataRow("总 计", ""), dataRow("合计", "")}, 2},
        {"only 合计", {kEightColumns, dataRow("合计", ""), dataRow("1001", "现金"), dataRow("合计", ""), dataRow("1002", "x")}, 4},
        {"本币 taken out before the words are looked for", {kEightColumns, dataRow("合本币计", ""), dataRow("1002", "x")}, 2},
        {"neither", {kEightColumns, dataRow("1001", "现金"), dataRow("1002", "银行")}, 3},
        {"a row of only 本币 is filled", {kEightColumns, dataRow("1001", "现金"), {"本币"}}, 3},
        {"a row of blanks is filled", {kEightColumns, dataRow("1001", "现金"), {"  "}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book b;
        putRows(*b.ws, 1, c.rows);
        EXPECT_EQ(import::closingRow(*b.ws, 30, 10), c.closing);
    }
}

TEST(BalanceTableParts, LastColumnCountsColumnsOneToEightAndStopsAtTheFirstEmptyOne) {
    Book b;
    putRows(*b.ws, 1, {{"科目编码", "科目名称", "期初借方", "期初贷方", "期末借方", "期末贷方"}, dataRow("1001", "现金")});
    // Six columns are filled and the answer is 8, as columns 1 to 8 count without being looked at.
    EXPECT_EQ(import::lastColumnByContent(*b.ws, 1, 6), 8);
    // Row 11 is 1 + 10. Columns 9 and 10 are filled there and column 11 is empty, so the count
    // ends at 10.
    putRow(*b.ws, 11, {"", "", "", "", "", "", "", "", "备注", "附注"});   // ten rows below the header still count
    EXPECT_EQ(import::lastColumnByContent(*b.ws, 1, 6), 10);
    // Row 12 is 1 + 11, so its entry in column 11 is not seen and the answer stays 10.
    putRow(*b.ws, 12, {"", "", "", "", "", "", "", "", "", "", "远处"});   // eleven rows below do not
    EXPECT_EQ(import::lastColumnByContent(*b.ws, 1, 6), 10);
}

TEST(BalanceTableParts, NamesLoseTheirOwnCodeAndPathPrefixesOnly) {
    Book b;
    // A name loses a prefix when it equals the code of its own row: 1001库存现金 is cut, 客户甲公司 under
    // KH001 is not. Of a path the part after the last backslash stays, so a\b\建设银行 becomes 建设银行. A
    // name that is nothing but its code ends up empty.
    putRows(*b.ws, 1,
            {kEightColumns, dataRow("1001", "1001库存现金"), dataRow("KH001", "客户甲公司"), dataRow("1002", "银行存款\\工商银行"),
             dataRow("100201", "a\\b\\建设银行"), dataRow("1003", "1003")});
    // Its name begins with its own code, so it would be cut if the closing row were included.
    putRow(*b.ws, 7, dataRow("1004", "1004合计"));   // the closing row is not touched
    import::cutNamePrefixes(*b.ws, 1, 7, 1, 2);
    EXPECT_EQ(column(*b.ws, 2, 2, 7), QStringList({"库存现金", "客户甲公司", "工商银行", "建设银行", "", "1004合计"}));
}

TEST(BalanceTableParts, NameCleaningKeepsWhatTheLegacyCodePageWrites) {
    struct Case {
        QString raw, clean;
    };
    // Plain blanks are trimmed at the ends, and line breaks go even from inside a name. The
    // full-width blank before 农业银行 is kept, and the tidying relies on it when it indents. Of seven
    // emoji six go and the seventh stays.
    const Case cases[] = {
        {"工商银行\r\n", "工商银行"},
        {"  交通银行  ", "交通银行"},
        {"建设\a银行", "建设银行"},
        {QString::fromUtf16(u"\u00a0华夏\u00e9银行"), "华夏银行"},
        {"?中信?银行", "中信银行"},
        {QString::fromUtf16(u"\U0001F600招商银行"), "招商银行"},
        {QString::fromUtf16(u"\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605\U0001F606民生"), QString::fromUtf16(u"\U0001F606民生")},   // six at most
        {"　农业银行", "　农业银行"},
        {"银行\r存款\n", "银行存款"},
    };
    for (const Case& c : cases) EXPECT_EQ(import::cleanName(c.raw), c.clean) << qPrintable(c.raw);
    EXPECT_TRUE(import::gbkWritable(U'中'));
    EXPECT_TRUE(import::gbkWritable(U'a'));
    // The question is put for a whole code point; in a QString this character takes two units.
    EXPECT_FALSE(import::gbkWritable(0x1F600));
}

// Follows one sheet through the whole tidying: blank rows out, columns recognised, 级次 inserted,
// names cleaned, rows without amounts deleted, formats set. The row and column numbers checked
// below are those of the finished sheet.
TEST(TidyBalanceTable, TidiesATableWithTitleRowsSumsAndBlankRows) {
    Book b;
    sheet::Worksheet& ws = *b.ws;
    // As built, the header is row 6 and 合计 is row 14. Account 100202 has a zero and 1003 has no
    // amount at all: the zero counts as an amount and keeps its row, the empty one is deleted.
    putRows(ws, 1,
            {{"科目余额表"}, {}, {}, {}, {"", "", "", "", "", "", "", "", "", "2023年3月-2023年12月"}, kTenColumns,
             {"1001", "1001库存现金", "#100", "", "", "", "", "", "#100", ""},
             {"1002", "银行存款", "#50", "", "", "", "", "", "#50", ""},
             {"100201", "银行存款\\工商银行\r\n", "#50", "", "", "", "", "", "#50", ""},
             {"100202", "　农业银行", "#0", "", "", "", "", "", "", ""},
             {"", "", "", "", "", "", "", "", "", ""},
             {"10020201", "二级户", "#1", "", "", "", "", "", "", ""},
             {"1003", "空行", "", "", "", "", "", "", "", ""},
             {"合计", "", "#150", "", "", "", "", "", "#150", ""}});
    const import::TidyOutcome o = import::TidyBalanceTable(ws);
    ASSERT_TRUE(o.stop.isEmpty()) << qPrintable(o.stop);
    const TidyFields& f = o.fields;
    // three blank title rows and the blank data row went in the top rows' sweep, so the header
    // is row 3; the row without amounts went too
    EXPECT_EQ(f.balHeaderRow, 3);
    // Fourteen rows less four blank ones and the row of 1003 leave nine. rowsDeleted counts just
    // the last of these, not the blank rows swept out before.
    EXPECT_EQ(f.balLastRow, 9);
    EXPECT_EQ(o.rowsDeleted, 1);
    // Ten columns and the inserted 级次 make 11. The columns right of the code move by one: the name
    // from 2 to 3, the opening debit from 3 to 4, the closing credit from 10 to 11.
    EXPECT_EQ(f.balLastCol, 11);
    EXPECT_EQ(f.balNameCol, 3);
    EXPECT_EQ(f.balTidyOpeningDebitCol, 4);
    EXPECT_EQ(f.balTidyClosingCreditCol, 11);
    EXPECT_EQ(rowOf(ws, 3, 1, 4), QStringList({"科目编码", "级次", "科目名称", "期初借方"}));
    EXPECT_EQ(column(ws, 1, 4, 9), QStringList({"1001", "1002", "100201", "100202", "10020201", "合计"}));
    // The codes are 4, 6 and 8 digits long, and each longer length is one level deeper. The
    // closing row has no code and so no level.
    EXPECT_EQ(column(ws, 2, 4, 9), QStringList({"1", "1", "2", "2", "3", ""}));
    EXPECT_EQ(column(ws, 3, 4, 9), QStringList({"库存现金", "银行存款", "工商银行", "　农业银行", "二级户", ""}));
    // The indent is the level less one, so level 3 gives 2. The exception is 农业银行: level 2 would
    // give 1, but its name already starts with a full-width blank and gets no indent on top.
    const int indents[] = {0, 0, 1, 0, 2, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ws.Cells(4 + i, 3).IndentLevel(), indents[i]) << "row " << 4 + i;
    // First-level accounts are painted from the first column to the last, rows 4 and 5 here; row 6
    // is second level and stays as it is.
    EXPECT_EQ(ws.Cells(4, 11).Interior().Color(), 65535);
    EXPECT_EQ(ws.Cells(5, 1).Interior().Color(), 65535);
    EXPECT_NE(ws.Cells(6, 1).Interior().Color(), 65535);
    EXPECT_NE(ws.Cells(9, 1).Interior().Color(), 65535);   // the closing row is not painted
    EXPECT_EQ(ws.Cells(4, 2).HorizontalAlignment(), sheet::xlHAlignCenter);
    EXPECT_DOUBLE_EQ(ws.Cells(5, 1).RowHeight(), 16);
    // The text format keeps a code as it was typed and prevents its being turned into a number.
    EXPECT_EQ(ws.Cells(5, 1).NumberFormatLocal(), QStringLiteral("@"));
    // The period in the title starts in March. That is worth a warning but does not stop the
    // tidying, which has finished by then.
    EXPECT_EQ(o.warnings, QStringList({"提示：当前余额表开始期间不是1月份，请注意确定余额表的【期初金额】及【本年累计金额】是否为1-12月份全部期间。"}));

    // tidying again finds the 级次 column and changes nothing more
    const import::TidyOutcome again = import::TidyBalanceTable(ws);
    ASSERT_TRUE(again.stop.isEmpty()) << qPrintable(again.stop);
    // A second insertion would put the name in column 4 and the last column at 12.
    EXPECT_EQ(again.fields.balNameCol, 3);
    EXPECT_EQ(again.fields.balLastCol, 11);
    EXPECT_EQ(rowOf(ws, 3, 1, 3), QStringList({"科目编码", "级次", "科目名称"}));
    EXPECT_EQ(column(ws, 3, 4, 9), QStringList({"库存现金", "银行存款", "工商银行", "　农业银行", "二级户", ""}));
    // The indent is set and not added to, so it is still 2 after the second pass.
    EXPECT_EQ(ws.Cells(8, 3).IndentLevel(), 2);
}

TEST(TidyBalanceTable, LevelsByCodeLengthOrByDots) {
    struct Case {
        const char* what;
        QStringList codes;
        QStringList levels;
    };
    // Without dots a code's level is the place of its length among the lengths that occur: lengths
    // 4 and 6 give 1 and 2. With dots it is their number plus one, so 1002.01.001 is level 3.
    // Levels end at 7, which leaves the eighth length empty. Rows of 合计 and 小计 get no level and do
    // not disturb the accounts around them.
    const Case cases[] = {
        {"four and six digits", {"1001", "100101"}, {"1", "2"}},
        {"dotted", {"1002", "1002.01", "1002.01.001"}, {"1", "2", "3"}},
        {"eight lengths", {"1", "12", "123", "1234", "12345", "123456", "1234567", "12345678"}, {"1", "2", "3", "4", "5", "6", "7", ""}},
        {"a 合计 row among the accounts", {"1001", "合计", "100101"}, {"1", "", "2"}},
        {"a 小计 row and a code with blanks", {"1001", "小计", "1001 01"}, {"1", "", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book b;
        putRow(*b.ws, 1, kEightColumns);
        int r = 2;
        for (const QString& code : c.codes) putRow(*b.ws, r++, dataRow(code, QStringLiteral("名称")));
        // This row has to be there: without a total the lowest filled row, the last account, would
        // be the closing row and get no level. 总计 also outranks the 合计 that one case has among its
        // accounts.
        putRow(*b.ws, r, dataRow(QStringLiteral("总计"), QString()));
        const import::TidyOutcome o = import::TidyBalanceTable(*b.ws);
        ASSERT_TRUE(o.stop.isEmpty()) << qPrintable(o.stop);
        EXPECT_EQ(column(*b.ws, 2, 2, r - 1), c.levels);
        EXPECT_EQ(import::cellText(*b.ws, r, 2), QString());   // the closing row gets no level
    }
}

TEST(TidyBalanceTable, WarnsWhenThePeriodDoesNotStartInJanuary) {
    struct Case {
        const char* title;
        bool warns;
    };
    // The start month decides, with or without a leading zero and in either notation. In
    // 2023.3-2023.12 the 1 of the closing month is not taken for January, and a title without a
    // period gives no warning.
    const Case cases[] = {
        {"2023年3月-2023年12月", true}, {"期间：2023年1月至2023年12月", false}, {"2023.03-2023.12", true}, {"2023.3-2023.12", true},
        {"2023.01-2023.12", false},      {"科目余额表", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Book b;
        // The title takes row 1, where the period is looked for above the header in row 2.
        putRows(*b.ws, 1, {{QString::fromUtf8(c.title)}, kEightColumns, dataRow("1001", "现金")});
        const import::TidyOutcome o = import::TidyBalanceTable(*b.ws);
        ASSERT_TRUE(o.stop.isEmpty()) << qPrintable(o.stop);
        EXPECT_EQ(!o.warnings.isEmpty(), c.warns);
    }
}

TEST(TidyBalanceTable, ColumnsAroundTheInsertedLevelColumn) {
    {
        SCOPED_TRACE("six columns are taken as eight");
        Book b;
        putRows(*b.ws, 1, {{"科目编码", "科目名称", "期初借方", "期初贷方", "期末借方", "期末贷方"}, dataRow("1001", "现金")});
        const import::TidyOutcome o = import::TidyBalanceTable(*b.ws);
        ASSERT_TRUE(o.stop.isEmpty()) << qPrintable(o.stop);
        // Columns 1 to 8 count even when the last two are empty, and the inserted column makes it
        // 8 + 1 = 9.
        EXPECT_EQ(o.fields.balLastCol, 9);
    }
    {
        SCOPED_TRACE("级次 already there: nothing inserted");
        Book b;
        putRows(*b.ws, 1, {{"科目编码", "级次", "科目名称", "期初借方", "期初贷方", "期末借方", "期末贷方"}, {"1001", "", "现金", "#1", "", "#1", ""},
                           {"合计", "", "", "#1", "", "#1", ""}});
        const import::TidyOutcome o = import::TidyBalanceTable(*b.ws);
        ASSERT_TRUE(o.stop.isEmpty()) << qPrintable(o.stop);
        EXPECT_EQ(o.fields.balNameCol, 3);
        // The column that was there is used as it stands, so the name keeps its place at 3.
        EXPECT_EQ(o.fields.balTidyLevelCol, 2);
        EXPECT_EQ(rowOf(*b.ws, 1, 1, 4), QStringList({"科目编码", "级次", "科目名称", "期初借方"}));
        // The cell was empty before: a 级次 column that was already there is still filled with
        // levels.
        EXPECT_EQ(import::cellText(*b.ws, 2, 2), QStringLiteral("1"));
    }
    {
        SCOPED_TRACE("a name left of the code stays found");
        Book b;
        putRows(*b.ws, 1,
                {{"科目名称", "科目编码", "期初借方", "期初贷方", "期末借方", "期末贷方"}, {"现金", "1001", "#1", "", "#1", ""}, {"零用\n", "100101", "#1", "", "#1", ""},
                 {"合计", "", "#2", "", "#2", ""}});
        const import::TidyOutcome o = import::TidyBalanceTable(*b.ws);
        ASSERT_TRUE(o.stop.isEmpty()) << qPrintable(o.stop);
        // 级次 goes in right after the code, not after the first column. A name to the left of the
        // code therefore keeps column 1, while the opening debit moves from 3 to 4.
        EXPECT_EQ(o.fields.balNameCol, 1);
        EXPECT_EQ(o.fields.balTidyOpeningDebitCol, 4);
        EXPECT_EQ(rowOf(*b.ws, 1, 1, 4), QStringList({"科目名称", "科目编码", "级次", "期初借方"}));
        EXPECT_EQ(column(*b.ws, 1, 2, 3), QStringList({"现金", "零用"}));
        // The indent follows the name to column 1: 100101 is level 2, so it is 1.
        EXPECT_EQ(b.ws->Cells(3, 1).IndentLevel(), 1);
    }
    {
        SCOPED_TRACE("a two-row header merges the new header cell over both rows");
        Book b;
        putRows(*b.ws, 1,
                {{"科目编码", "科目名称", "期初余额", "期初余额", "本年累计", "本年累计", "期末余额", "期末余额"},
                 {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方"},
                 dataRow("1001", "现金"), dataRow("合计", "")});
        // Code and name span both header rows, as exports write them; the inserted column between
        // them has to be merged in the same way.
        b.ws->RangeA1(QStringLiteral("A1:A2")).Merge();
        b.ws->RangeA1(QStringLiteral("B1:B2")).Merge();
        const import::TidyOutcome o = import::TidyBalanceTable(*b.ws);
        ASSERT_TRUE(o.stop.isEmpty()) << qPrintable(o.stop);
        EXPECT_TRUE(b.ws->Cells(2, 2).MergeCells());
        // Asked of the lower cell, so the area shows that the new header cell reaches over both
        // rows.
        EXPECT_EQ(b.ws->Cells(2, 2).MergeArea().Address(false, false), QStringLiteral("B1:B2"));
        EXPECT_EQ(import::cellText(*b.ws, 1, 2), QStringLiteral("级次"));
        EXPECT_EQ(import::cellText(*b.ws, 3, 2), QStringLiteral("1"));
        // After the insertion column 3 is the lower half of the name's header and therefore empty,
        // with 借方 and 贷方 following it.
        EXPECT_EQ(rowOf(*b.ws, 2, 3, 5), QStringList({"", "借方", "贷方"}));   // the lower header row is kept
    }
}

TEST(TidyBalanceTable, Stops) {
    {
        // The last column is looked for twice, first by content and then by borders, and both
        // searches have to come up empty for this stop.
        SCOPED_TRACE("no last column, by content or by borders");
        Book b;
        putRow(*b.ws, 1, kEightColumns);
        QStringList wide = dataRow("1001", "现金");
        // With the eight cells of dataRow this fills row 2 without a gap up to column 40, so the
        // search by content meets no empty column in its reach.
        for (int c = 9; c <= 40; ++c) wide << QStringLiteral("x");
        putRow(*b.ws, 2, wide);
        for (int r = 3; r <= 20; ++r) putRow(*b.ws, r, dataRow(QString::number(1000 + r), QStringLiteral("科目")));   // row 15 is no blank top row
        // Right-hand borders run on to column 30, so the borders show no end of the table either.
        for (int c = 5; c <= 30; ++c) b.ws->Cells(15, c).Borders(sheet::xlEdgeRight).setLineStyle(sheet::xlContinuous);
        const import::TidyOutcome o = import::TidyBalanceTable(*b.ws);
        EXPECT_EQ(o.stop, QStringLiteral("未找到结束列"));
        // The stop comes before the level column goes in: column 2 still holds the name's heading.
        EXPECT_EQ(import::cellText(*b.ws, 1, 2), QStringLiteral("科目名称"));   // nothing inserted
    }
    {
        SCOPED_TRACE("a required column missing: only the blank top rows went");
        Book b;
        // Starts in row 2, leaving row 1 blank. The sweep of the top rows comes before the check,
        // so the header is in row 1 when the stop is given. Both closing columns are lacking, and
        // the debit is the one named.
        putRows(*b.ws, 2, {{"科目编码", "科目名称", "期初借方", "期初贷方"}, dataRow("1001", "现金")});
        const import::TidyOutcome o = import::TidyBalanceTable(*b.ws);
        EXPECT_EQ(messageNumber(o.stop), 26);
        EXPECT_EQ(rowOf(*b.ws, 1, 1, 3), QStringList({"科目编码", "科目名称", "期初借方"}));
    }
    {
        SCOPED_TRACE("a protected sheet: the layer's message naming the sheet");
        Book b;
        b.ws->setName(QStringLiteral("余额表导入用"));
        putRows(*b.ws, 1, {kEightColumns, dataRow("1001", "1001现金")});
        // Protected after the cells are filled, so that the tidying is the first to be refused.
        b.ws->Protect();
        const import::TidyOutcome o = import::TidyBalanceTable(*b.ws);
        // The refusal comes back as an ordinary stop and not as an exception, so a caller handles
        // it like the others.
        EXPECT_TRUE(o.stop.contains(QStringLiteral("余额表导入用"))) << qPrintable(o.stop);
        // The code prefix is still there, so the names were not touched.
        EXPECT_EQ(import::cellText(*b.ws, 2, 2), QStringLiteral("1001现金"));
    }
}
