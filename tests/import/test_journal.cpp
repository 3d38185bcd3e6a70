// The staged journal turned into voucher lines: the journal layouts of other programs, cells
// carried down, codes and names split, dates in their many forms, amounts by two columns or by
// direction; a cell that does not convert stops the whole journal naming the cell.

#include "import/journal.h"
#include "import/messages.h"
#include "import/recognise.h"
#include "stagedsheet.h"
#include "sheetlayout/cells.h"

#include <gtest/gtest.h>

#include <QDate>

using importtest::Row;

namespace {

// Puts rows of a journal on a staged sheet, has its columns recognised and its cells converted,
// and compares the voucher lines that come out. Most tests go through one helper that does this in
// a fresh application and returns the recognition, the conversion and the lines flattened to text.
// A layout that is not recognised and a cell that stops the conversion are separate outcomes, so
// the first is checked before the second is read. The last two tests carry the lines on into the
// compact store, which can reorder them and writes them to a voucher sheet.
QString amount(const std::optional<double>& a) { return a ? QString::number(*a) : QString(); }

QString shown(const import::JournalLine& l) {
    return QStringList{vb::toQDate(l.date).toString(QStringLiteral("yyyy-M-d")), l.number, l.summary, l.code, l.name,
                       amount(l.debit), amount(l.credit)}
        .join(QLatin1Char('|'));
}

// The application and its sheet end with the helper that fills this, so a test has nothing but
// these values to read afterwards.
struct Converted {
    import::StagingRecognition found;
    import::JournalResult result;
    QStringList lines;
};

// widen and structure go to the conversion as they are. more changes the sheet after the rows are
// in and before the columns are recognised, for a cell that the text of a Row cannot give, such as
// a date value with a time in it.
Converted convert(const std::vector<Row>& rows, bool widen = false, const std::function<void(sheet::Worksheet&)>& more = {},
                  const QString& structure = {}) {
    sheet::Application app;
    sheet::Worksheet& ws = importtest::stagedSheet(app, import::text::kStagedJournalSheet, rows);
    if (more) more(ws);
    Converted out;
    import::ImportColumnMap map;
    out.found = import::recogniseJournal(ws, map);
    // Conversion needs the column map that recognition fills. When recognition fails, result stays
    // as it was built and lines stays empty, which is why the tests look at found.failed first.
    if (out.found.failed) return out;
    out.result = import::convertJournal({&ws, map, widen, structure});
    for (const import::JournalLine& l : out.result.lines) out.lines << shown(l);
    return out;
}

// The heading takes row 1, so the first line of a case is row 2, and the columns run from A for
// the date to G for the credit. The cells named in the expected messages follow from this: D3 is
// the code of the second line, F2 the debit of the first. Changing the order of these columns
// changes those messages.
const Row kJ1{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"};

} // namespace

// A leading apostrophe in a cell makes it text, as in a spreadsheet, while digits without one
// become a number. The same characters can therefore test two different cells: 12345678901234567
// is accepted as a code when it is text, and refused in another test when it is a number.
TEST(JournalConversion, LayoutsAndCarriedDownCells) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        QStringList lines;
        // Passed on to the conversion; the one case that sets it has codes whose first level is
        // three digits long.
        bool widen = false;
    };
    // The heading is row 1 and the loop adds one row for each r, so r is also the row on the
    // sheet.
    std::vector<Row> gaps{kJ1};
    // rows without a code (blanks, day totals) anywhere, coded rows between them
    for (int r = 2; r <= 42; ++r) {
        // This test comes before the one for multiples of ten, so row 40 is a total and not a
        // coded row. Codes are left in rows 10, 20, 30 and 42, giving 1010, 1020, 1030 and 1042,
        // and the 9s of the totals must not appear as amounts.
        if (r == 15 || r == 25 || r == 40) gaps.push_back({"", "", "本日合计", "", "", "9", "9"});
        else if (r % 10 == 0 || r == 42) gaps.push_back({"'2023-1-5", "1", "摘要", QString::number(1000 + r), "", "1", ""});
        else gaps.push_back({});
    }
    // A blank date, number or summary takes the value above it; a blank code drops the row
    // instead. Points leave the code, so 1002.01 becomes 100201. In a single amount column the
    // sign picks the side: -3 becomes a credit of 3. Widening puts the new zero inside the first
    // level, not at its end: 101 becomes 1001, so 10101 gives 100101. A blank voucher word beside
    // a new number does not take the word above: after 转-4, a bare 5 is 记-5.
    const std::vector<Case> cases = {
        {"J1: date, number and summary only on each voucher's first line",
         {kJ1,
          {"'2023-01-05", "1", "付款", "1001", "库存现金", "", "500"},
          {"", "", "", "6602", "管理费用", "500", ""},
          {"'2023-01-06", "2", "收款", "1002", "银行存款", "300", "0"},
          {"", "", "", "1122", "应收账款", "0.00", "300"}},
         {"2023-1-5|记-1|付款|1001|库存现金||500", "2023-1-5|记-1|付款|6602|管理费用|500|",
          "2023-1-6|记-2|收款|1002|银行存款|300|", "2023-1-6|记-2|收款|1122|应收账款||300"}},
        {"voucher numbers: plain, with their word, with blanks",
         {kJ1,
          {"'2023/1/5", "1", "a", "1001", "x", "1", ""},
          {"'2023.01.05", "'转-3", "b", "1001", "x", "1", ""},
          {"'20230105", "'记 字 5", "c", "1001", "x", "", ""}},
         {"2023-1-5|记-1|a|1001|x|1|", "2023-1-5|转-3|b|1001|x|1|", "2023-1-5|记字5|c|1001|x||"}},
        {"dates written with 年, 月 and 日, the month and the day padded by zeros or blanks or not",
         {kJ1,
          {"'2024年1月1日", "1", "a", "1001", "x", "1", ""},
          {"'2024年01月05日", "2", "b", "1001", "x", "1", ""},
          {"'2024年1月 6日", "3", "c", "1001", "x", "1", ""},
          {"'2024年 1月 7日", "4", "d", "1001", "x", "1", ""},
          {"'2024年12月31日 10:30", "5", "e", "1001", "x", "1", ""}},
         {"2024-1-1|记-1|a|1001|x|1|", "2024-1-5|记-2|b|1001|x|1|", "2024-1-6|记-3|c|1001|x|1|", "2024-1-7|记-4|d|1001|x|1|",
          "2024-12-31|记-5|e|1001|x|1|"}},
        {"codes with their names in one column",
         {{"日期", "凭证号", "摘要", "科目", "借方", "贷方"},
          {"'2023-1-5", "1", "a", "'1001 库存现金", "1", ""},
          {"", "", "", "'1001库存现金", "1", ""},
          {"", "", "", "'1002.01", "1", ""},
          {"", "", "", "'12345678901234567", "1", ""},
          {"", "", "", "本日合计", "2", ""}},
         {"2023-1-5|记-1|a|1001|库存现金|1|", "2023-1-5|记-1|a|1001|库存现金|1|", "2023-1-5|记-1|a|100201||1|",
          "2023-1-5|记-1|a|12345678901234567||1|"}},
        // a dotted code the balance table writes plain: the name after it, glued or after any
        // blank, is no part of it, and the line stays on 100201, not its parent
        {"dotted codes with a name glued or after a tab or a full-width blank",
         {{"日期", "凭证号", "摘要", "科目", "借方", "贷方"},
          {"'2023-1-5", "1", "a", "1002.01工商银行", "1", ""},
          {"", "", "", "1002.01\t工商银行", "1", ""},
          {"", "", "", QStringLiteral("1002.01\u3000工商银行"), "1", ""},
          {"", "", "", "1002.01 工商银行", "1", ""}},
         {"2023-1-5|记-1|a|100201|工商银行|1|", "2023-1-5|记-1|a|100201|工商银行|1|", "2023-1-5|记-1|a|100201|工商银行|1|",
          "2023-1-5|记-1|a|100201|工商银行|1|"}},
        {"the same in a code column beside the names",
         {kJ1,
          {"'2023-1-5", "1", "a", "1002.01工商银行", "银行存款-工商银行", "1", ""},
          {"", "", "", "1002.01\t工商银行", "银行存款-工商银行", "1", ""},
          {"", "", "", QStringLiteral("1002.01\u3000工商银行"), "银行存款-工商银行", "1", ""}},
         {"2023-1-5|记-1|a|100201|银行存款-工商银行|1|", "2023-1-5|记-1|a|100201|银行存款-工商银行|1|",
          "2023-1-5|记-1|a|100201|银行存款-工商银行|1|"}},
        {"a name column repeating the code",
         {kJ1, {"'2023-1-5", "1", "a", "1001", "'1001\\库存现金", "1", ""}, {"", "", "", "1002", "' 1002银行存款 ", "1", ""}},
         {"2023-1-5|记-1|a|1001|库存现金|1|", "2023-1-5|记-1|a|1002|银行存款|1|"}},
        {"directions beside one amount column",
         {{"日期", "凭证号", "摘要", "科目编码", "方向", "金额"},
          {"'2023-1-5", "1", "a", "1001", "借", "1"},
          {"", "", "", "1001", "贷", "2"},
          {"", "", "", "1001", "'借 ", "3"},
          {"", "", "", "1001", "借方", "4"},
          {"", "", "", "1001", "平", "0"}},
         {"2023-1-5|记-1|a|1001||1|", "2023-1-5|记-1|a|1001|||2", "2023-1-5|记-1|a|1001||3|", "2023-1-5|记-1|a|1001||4|",
          "2023-1-5|记-1|a|1001|||0"}},
        // a direction beside a debit and a credit column is the balance's, not the lines'
        {"借方 and 贷方 beside a balance and its direction",
         {{"日期", "凭证号", "摘要", "科目编码", "借方", "贷方", "方向", "余额"},
          {"'2023-1-5", "1", "a", "1001", "5", "", "借", "5"},
          {"", "", "", "1002", "", "5", "借", "5"}},
         {"2023-1-5|记-1|a|1001||5|", "2023-1-5|记-1|a|1002|||5"}},
        {"one signed amount column",
         {{"日期", "凭证号", "摘要", "科目编码", "金额"},
          {"'2023-1-5", "1", "a", "1001", "5"},
          {"", "", "", "1002", "-3"},
          {"", "", "", "1003", "-2"}},
         {"2023-1-5|记-1|a|1001||5|", "2023-1-5|记-1|a|1002|||3", "2023-1-5|记-1|a|1003|||2"}},
        {"month and day with the title's year; a voucher word with its number",
         {{"2023年度"},
          {"月", "日", "凭证字", "凭证号", "摘要", "科目编码", "借方", "贷方"},
          {"1", "5", "记", "5", "a", "1001", "1", ""},
          {"2", "28", "", "", "", "1002", "", "1"}},
         {"2023-1-5|记-5|a|1001||1|", "2023-2-28|记-5|a|1002|||1"}},
        {"voucher words beside numbers counted per word: 收-3 and 付-3 stay two vouchers",
         {{"日期", "凭证字", "凭证号", "摘要", "科目编码", "借方", "贷方"},
          {"'2023-1-5", "收", "3", "a", "1001", "1", ""},
          {"", "", "", "", "1002", "", "1"},
          {"'2023-1-5", "付", "3", "b", "1001", "", "2"},
          {"", "付", "3", "", "1002", "2", ""},
          {"'2023-1-6", "转", "'转-4", "c", "1001", "3", ""},
          {"", "", "5", "d", "1002", "", "3"}},
         {"2023-1-5|收-3|a|1001||1|", "2023-1-5|收-3|a|1002|||1", "2023-1-5|付-3|b|1001|||2", "2023-1-5|付-3|b|1002||2|",
          "2023-1-6|转-4|c|1001||3|", "2023-1-6|记-5|d|1002|||3"}},
        // a blank word on a line whose number is blank or repeats the one above is that voucher's
        {"a voucher word only on a voucher's first line",
         {{"日期", "凭证字", "凭证号", "摘要", "科目编码", "借方", "贷方"},
          {"'2023-1-5", "收", "3", "a", "1001", "1", ""},
          {"", "", "3", "", "1002", "", "1"},
          {"", "", "", "", "1002", "", "0"},
          {"", "", "3", "", "1002", "", "0"},
          {"'2023-1-5", "付", "3", "b", "1001", "", "2"},
          {"", "", "'3 ", "", "1002", "2", ""},
          {"'2023-1-6", "", "4", "c", "1001", "3", ""},
          {"", "", "4", "", "1002", "", "3"}},
         {"2023-1-5|收-3|a|1001||1|", "2023-1-5|收-3|a|1002|||1", "2023-1-5|收-3|a|1002|||0", "2023-1-5|收-3|a|1002|||0",
          "2023-1-5|付-3|b|1001|||2", "2023-1-5|付-3|b|1002||2|", "2023-1-6|记-4|c|1001||3|", "2023-1-6|记-4|c|1002|||3"}},
        {"three-digit first levels widened", {kJ1, {"'2023-1-5", "1", "a", "100", "", "1", ""}, {"", "", "", "10101", "", "", "1"}},
         {"2023-1-5|记-1|a|1000||1|", "2023-1-5|记-1|a|100101|||1"}, true},
        {"empty codes at rows 15, 25 and 40", gaps,
         {"2023-1-5|记-1|摘要|1010||1|", "2023-1-5|记-1|摘要|1020||1|", "2023-1-5|记-1|摘要|1030||1|", "2023-1-5|记-1|摘要|1042||1|"}},
    };
    for (const Case& c : cases) {
        const Converted got = convert(c.rows, c.widen);
        // A failure here ends the whole test and not just the case, since without recognised
        // columns there are no lines worth comparing. The checks after it let the remaining cases
        // run.
        ASSERT_FALSE(got.found.failed) << c.what << qPrintable(got.found.messages.join(QLatin1Char('\n')));
        EXPECT_TRUE(got.result.ok()) << c.what << qPrintable(got.result.stop);
        EXPECT_EQ(got.lines, c.lines) << c.what;
    }
}

// The one parting of a code cell the journal and the renumbering of dotted codes both read by.
TEST(JournalConversion, ACodeCellPartsAtItsFirstBlankOrItsFirstCharacterNeitherDigitNorPoint) {
    // The code comes back with a single point between its parts, whatever stood there in the cell:
    // "1002 - 01" gives 1002.01. The rest keeps the blank in front of it but loses those at the
    // end of the cell.
    struct Case {
        QString cell, code, rest;
    };
    // Punctuation and blanks join parts by different rules. After punctuation the digits belong to
    // the code even when a name is glued to them, so 1002_01工商银行 gives 1002.01. After blanks alone
    // they belong to it only if no name runs on from them: "1002 01" gives 1002.01, but "1122
    // 001甲公司" stays at 1122.
    const Case cases[] = {
        {QStringLiteral("1002.01工商银行"), QStringLiteral("1002.01"), QStringLiteral("工商银行")},
        {QStringLiteral("1002.01\t工商银行"), QStringLiteral("1002.01"), QStringLiteral("\t工商银行")},
        {QStringLiteral("1002.01\u3000工商银行"), QStringLiteral("1002.01"), QStringLiteral("\u3000工商银行")},
        {QStringLiteral(" 5602.99 管理费用-其他费用 "), QStringLiteral("5602.99"), QStringLiteral(" 管理费用-其他费用")},
        {QStringLiteral("1122.02甲公司 华东"), QStringLiteral("1122.02"), QStringLiteral("甲公司 华东")},
        {QStringLiteral("100201"), QStringLiteral("100201"), QString()},
        // parts after a hyphen or blanks are the code's as parts after a point
        {QStringLiteral("1002-01"), QStringLiteral("1002.01"), QString()},
        {QStringLiteral("1122-03-01 应收账款"), QStringLiteral("1122.03.01"), QStringLiteral(" 应收账款")},
        {QStringLiteral("1002 01"), QStringLiteral("1002.01"), QString()},
        {QStringLiteral("1002 - 01工商银行"), QStringLiteral("1002.01"), QStringLiteral("工商银行")},
        {QStringLiteral("1002－01　工商银行"), QStringLiteral("1002.01"), QStringLiteral("　工商银行")},
        {QStringLiteral("1002-01.02"), QStringLiteral("1002.01.02"), QString()},
        // and so are parts after any other punctuation of either width, or a mix
        {QStringLiteral("1002/01"), QStringLiteral("1002.01"), QString()},
        {QStringLiteral("1002_01_03"), QStringLiteral("1002.01.03"), QString()},
        {QStringLiteral("1002．01"), QStringLiteral("1002.01"), QString()},
        {QStringLiteral("1002·01"), QStringLiteral("1002.01"), QString()},
        {QStringLiteral("1002、01／02"), QStringLiteral("1002.01.02"), QString()},
        {QStringLiteral("1002 / 01.02-03"), QStringLiteral("1002.01.02.03"), QString()},
        {QStringLiteral("1002/01 银行存款/工商银行"), QStringLiteral("1002.01"), QStringLiteral(" 银行存款/工商银行")},
        {QStringLiteral("1002_01工商银行"), QStringLiteral("1002.01"), QStringLiteral("工商银行")},
        // a bracket or a quote opens a name or an item's code, not a part
        {QStringLiteral("1122[001]甲公司"), QStringLiteral("1122"), QStringLiteral("[001]甲公司")},
        {QStringLiteral("1122（001）"), QStringLiteral("1122"), QStringLiteral("（001）")},
        // blanks then digits running on into a name: the name's
        {QStringLiteral("1122 001甲公司"), QStringLiteral("1122"), QStringLiteral(" 001甲公司")},
        {QStringLiteral("1002-"), QStringLiteral("1002"), QStringLiteral("-")},
        // no code, refused whole rather than read as a shorter one
        {QStringLiteral("1e400"), QStringLiteral("1e400"), QString()},
        {QStringLiteral("1.23456789012346E+16"), QStringLiteral("1.23456789012346E+16"), QString()},
        {QStringLiteral("-1001"), QStringLiteral("-1001"), QString()},
        {QStringLiteral("abc"), QStringLiteral("abc"), QString()},
        {QStringLiteral("\u3000"), QString(), QString()},
    };
    for (const Case& c : cases) {
        const import::CodeCellParts got = import::splitCodeCell(c.cell);
        EXPECT_EQ(got.code, c.code) << qPrintable(c.cell);
        // The rest is compared with its leading blank or bracket, which shows exactly where the
        // cell was cut.
        EXPECT_EQ(got.rest, c.rest) << qPrintable(c.cell);
    }
}

// The date cell is left empty in the row and then set as a date value of 2023-01-05 plus 10:30,
// that is the day's number plus 0.4375. Written as text in the row, it would test the reading of
// date texts instead.
TEST(JournalConversion, ADateCellWithATimeGivesItsDay) {
    const Converted got = convert({kJ1, {"", "1", "a", "1001", "x", "1", ""}}, false, [](sheet::Worksheet& ws) {
        ws.Cells(2, 1).setDate(vb::DateSerial(2023, 1, 5) + vb::TimeSerial(10, 30, 0));
    });
    ASSERT_TRUE(got.result.ok()) << qPrintable(got.result.stop);
    EXPECT_EQ(got.lines, QStringList{"2023-1-5|记-1|a|1001|x|1|"});
    // The flattened text prints only the day and would look the same with the time still in the
    // value, so the number itself is compared too.
    EXPECT_EQ(got.result.lines[0].date, vb::DateSerial(2023, 1, 5));
}

// A cell that does not convert stops the journal: no line is kept, the message names the cell.
TEST(JournalConversion, BadCellsStopNamingTheCell) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        // A part of the message is enough. Some cases give it from the sheet's name to its end,
        // others only the cell and what is wrong with it.
        const char* says;
    };
    std::vector<Row> monthMissing{{"月", "日", "年", "凭证号", "摘要", "科目编码", "借方", "贷方"}};
    // Row 12 is the only one without a month, while its day and year are filled. A date spread
    // over three columns with one part blank is reported, not completed from the row above.
    for (int r = 2; r <= 13; ++r) monthMissing.push_back({r == 12 ? "" : "1", "5", "2023", "1", "a", "1001", "1", ""});
    // a line of 1001, then one whose code cell holds `code`
    auto secondCode = [](const QString& code) {
        // The code under test lands in D3 below a good line, so the check for empty lines also
        // shows that the good line is not kept. The caller chooses between text and number by
        // adding the apostrophe or leaving it out.
        return std::vector<Row>{kJ1, {"'2023-1-5", "1", "a", "1001", "x", "1", ""}, {"", "", "", code, "x", "", "1"}};
    };
    // Where two cells are bad, the message names the upper one: F2 and not G3 for the two amounts
    // of 2000000000000, D2 and not D3 for the two codes abc. The number cell of 17 digits is
    // quoted as 1.23456789012346E+16 because a number cell shows no more than 15 digits, so its
    // code can no longer be told. In 1,234,56 the last group has two digits, so its commas cannot
    // be separators of thousands.
    const std::vector<Case> cases = {
        {"text in an amount", {kJ1, {"'2023-1-5", "1", "a", "1001", "x", "abc", ""}}, "序时账导入用 工作表 F2 单元格“abc”不是金额"},
        {"an error value in an amount", {kJ1, {"'2023-1-5", "1", "a", "1001", "x", "", "#N/A"}}, "G2 单元格“#N/A”是错误值"},
        {"an amount no sum of the book holds", {kJ1, {"'2023-1-5", "1", "a", "1001", "x", "1", ""}, {"", "", "", "1002", "y", "", "1e300"}},
         "序时账导入用 工作表 G3 单元格“1E+300”超出金额的范围，导入已停止"},
        // within what a sum holds, but beyond a voucher line: every report would stop on it
        {"an amount beyond a voucher line's", {kJ1, {"'2023-1-5", "1", "a", "1001", "x", "2000000000000", ""}, {"", "", "", "1002", "y", "", "2000000000000"}},
         "序时账导入用 工作表 F2 单元格“2000000000000”超出金额的范围，导入已停止"},
        {"an error value in a code", {kJ1, {"'2023-1-5", "1", "a", "1001", "x", "1", ""}, {"", "", "", "#N/A", "x", "1", ""}},
         "D3 单元格“#N/A”是错误值"},
        // a code cell that is no code would take its line out of its voucher unsaid
        {"letters in a code", secondCode("'abc"),
         "序时账导入用 工作表 D3 单元格“abc”不是科目代码（科目代码由数字组成，各级之间可用小数点分隔；科目代码为空的行不导入），导入已停止"},
        {"a negative code", secondCode("-1001"), "D3 单元格“-1001”不是科目代码"},
        {"a code beyond any number", secondCode("'1e400"), "D3 单元格“1e400”不是科目代码"},
        {"a number cell of 17 digits", secondCode("12345678901234567"), "D3 单元格“1.23456789012346E+16”不是科目代码"},
        {"a voucher none of whose codes is a code",
         {kJ1, {"'2023-1-5", "1", "a", "'abc", "x", "10000", ""}, {"", "", "", "'abc", "y", "", "10000"}, {"'2023-1-6", "2", "b", "1001", "x", "1", ""}},
         "D2 单元格“abc”不是科目代码"},
        // a comma in an amount only groups the digits before the point by three
        {"a decimal comma", {kJ1, {"'2023-1-5", "1", "a", "1001", "x", "'10000,50", ""}},
         "序时账导入用 工作表 F2 单元格“10000,50”中的逗号不是千位分隔符（千位分隔符只用在小数点前，每三位数字一组，如 1,234.50；小数点须写作“.”），导入已停止"},
        {"a comma after one digit", {kJ1, {"'2023-1-5", "1", "a", "1001", "x", "", "'1,5"}}, "G2 单元格“1,5”中的逗号不是千位分隔符"},
        {"a group of two digits", {kJ1, {"'2023-1-5", "1", "a", "1001", "x", "'1,234,56", ""}}, "F2 单元格“1,234,56”中的逗号不是千位分隔符"},
        {"a comma after the point", {kJ1, {"'2023-1-5", "1", "a", "1001", "x", "'1,234.5,0", ""}}, "F2 单元格“1,234.5,0”中的逗号不是千位分隔符"},
        {"a month that does not exist", {kJ1, {"'2023-13-05", "1", "a", "1001", "x", "1", ""}}, "A2 单元格“2023-13-05”不是有效的日期"},
        {"a day the month has not, written with 年月日", {kJ1, {"'2024年2月30日", "1", "a", "1001", "x", "1", ""}},
         "序时账导入用 工作表 A2 单元格“2024年2月30日”不是有效的日期"},
        {"a month without its day", {kJ1, {"'2024年1月", "1", "a", "1001", "x", "1", ""}}, "A2 单元格“2024年1月”不是有效的日期"},
        {"a time without a day", {kJ1, {"'10:30", "1", "a", "1001", "x", "1", ""}}, "A2 单元格“10:30”不是有效的日期"},
        {"a first line without a date", {kJ1, {"", "1", "a", "1001", "x", "1", ""}}, "第 2 行是第一条凭证行，但日期（A2）为空"},
        // an amount on no side named would be a credit unsaid
        {"a direction neither 借 nor 贷", {{"日期", "凭证号", "摘要", "科目编码", "方向", "金额"}, {"'2023-1-5", "1", "a", "1001", "D", "5"}},
         "序时账导入用 工作表 E2 单元格“D”不是借贷方向（应为“借”或“贷”），同一行的金额 5 无法确定记入借方还是贷方"},
        {"an empty direction", {{"日期", "凭证号", "摘要", "科目编码", "借/贷", "金额"}, {"'2023-1-5", "1", "a", "1001", "借", "5"}, {"", "", "", "1002", "", "5"}},
         "E3 单元格“”不是借贷方向"},
        {"the month missing at row 12", monthMissing, "错误提示： 发现 序时账导入用 工作表中第 12 行，年月日列有填写不完整情况"},
    };
    for (const Case& c : cases) {
        const Converted got = convert(c.rows);
        // The headings in these cases are good and only a cell is bad, so recognition must pass
        // and the refusal must come from the conversion.
        ASSERT_FALSE(got.found.failed) << c.what << qPrintable(got.found.messages.join(QLatin1Char('\n')));
        EXPECT_TRUE(got.result.stop.contains(QString::fromUtf8(c.says))) << c.what << ": " << qPrintable(got.result.stop);
        EXPECT_TRUE(got.result.lines.empty()) << c.what;
    }
}

// A printed journal: its heading repeated at the top of each page, page lines (第 2 页 共 3 页)
// in the code column or elsewhere, zeros printed as dashes and amounts followed by 元: every
// line comes in as the plain journal's would.
TEST(JournalConversion, APrintedJournalReadsAsThePlainOne) {
    // Data stands in rows 2, 3, 6 and 9; the heading returns in rows 5 and 8, and page lines are
    // in rows 4, 7 and 10. Rows 7 and 10 are the hard ones: their text is in the code column,
    // where other text that is no code, such as abc, stops the journal. The three forms of dash
    // each have to read as no amount.
    const std::vector<Row> rows{kJ1,
                                {"'2023-1-5", "1", "a", "1001", "x", "1,200.00元", "-"},
                                {"'2023-1-5", "1", "a", "1002", "y", "－", "1,200.00元"},
                                {"第 1 页 共 3 页"},
                                kJ1,
                                {"'2023-1-6", "2", "b", "1001", "x", "5", "—"},
                                {"", "", "", "第 2 页 共 3 页"},
                                {"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"},
                                {"'2023-1-6", "2", "b", "1002", "y", "", "5"},
                                {"", "", "", "共3页"}};
    const Converted got = convert(rows);
    ASSERT_TRUE(got.result.ok()) << qPrintable(got.result.stop);
    // Line 记-2 is split by a page line and a repeated heading, yet both its lines come out with
    // the same number and date.
    EXPECT_EQ(got.lines, QStringList({"2023-1-5|记-1|a|1001|x|1200|", "2023-1-5|记-1|a|1002|y||1200", "2023-1-6|记-2|b|1001|x|5|",
                                      "2023-1-6|记-2|b|1002|y||5"}));
}

// A code longer than the chart's longest (after the widening of a three-digit first level) is
// an account no level of the structure holds: the journal stops naming its cell and the rule.
TEST(JournalConversion, ACodeLongerThanTheStructureHoldsStops) {
    struct Case {
        const char* what;
        // Each digit is the length of one level, and the lengths of codes are their running sums:
        // 422222 allows 4, 6, 8, 10, 12 and 14 digits, 432 allows 4, 7 and 9. An empty structure
        // turns the check off.
        QString structure;
        bool widen;
        // The code as it stands in the cell, before any widening.
        QString code;
        QString says;   // empty: converted
    };
    // The length is judged after widening. 1020101010101 has 13 digits, becomes 14 and fits;
    // 10201010101010 has 14, becomes 100201010101010 with 15 and is refused. The message then
    // quotes both the cell as typed and the widened code. Being shorter than the longest is not
    // enough: 11 digits fall between the levels of 10 and 12 and are refused with a message of
    // their own.
    const std::vector<Case> cases = {
        {"as long as the longest", QStringLiteral("422222"), false, QStringLiteral("10020101010101"), {}},
        {"one digit more",
         QStringLiteral("422222"),
         false,
         QStringLiteral("100201010101010"),
         QStringLiteral("序时账导入用 工作表 D3 单元格“100201010101010”的科目代码 100201010101010 有 15 位，"
                        "长于科目代码结构 4-2-2-2-2-2 中最长的科目代码（14 位），导入已停止，账套未作任何改动。")},
        {"widened to the longest", QStringLiteral("422222"), true, QStringLiteral("1020101010101"), {}},
        {"widened past the longest",
         QStringLiteral("422222"),
         true,
         QStringLiteral("10201010101010"),
         QStringLiteral("序时账导入用 工作表 D3 单元格“10201010101010”的科目代码 100201010101010 有 15 位，"
                        "长于科目代码结构 4-2-2-2-2-2 中最长的科目代码（14 位），导入已停止，账套未作任何改动。")},
        {"a shorter structure", QStringLiteral("432"), false, QStringLiteral("1002001010"),
         QStringLiteral("序时账导入用 工作表 D3 单元格“1002001010”的科目代码 1002001010 有 10 位，"
                        "长于科目代码结构 4-3-2 中最长的科目代码（9 位）")},
        {"no structure given", QString(), false, QStringLiteral("100201010101010"), {}},
        // no account of the chart can have a length between two levels'
        {"eleven digits, between two levels",
         QStringLiteral("422222"),
         false,
         QStringLiteral("10010101011"),
         QStringLiteral("序时账导入用 工作表 D3 单元格“10010101011”的科目代码 10010101011 有 11 位，"
                        "不是科目代码结构 4-2-2-2-2-2 中任何一级科目代码的位数（4、6、8、10、12、14 位），导入已停止，账套未作任何改动。")},
        {"three digits the chart did not widen", QStringLiteral("432"), false, QStringLiteral("100"),
         QStringLiteral("序时账导入用 工作表 D3 单元格“100”的科目代码 100 有 3 位，不是科目代码结构 4-3-2 中任何一级科目代码的位数（4、7、9 位）")},
    };
    for (const Case& c : cases) {
        // the first line's account as the chart has it: 1001, or 100 where the chart widened its codes
        const QString first = c.widen ? QStringLiteral("100") : QStringLiteral("1001");
        // The apostrophe keeps the code as text. As a number, one of 15 digits or more could come
        // back in another form, and the message quotes the cell. The code stands in the second
        // line, hence D3 in the expected texts.
        const Converted got = convert({kJ1, {"'2023-1-5", "1", "a", first, "x", "1", ""}, {"", "", "", QLatin1Char('\'') + c.code, "y", "", "1"}}, c.widen,
                                      {}, c.structure);
        ASSERT_FALSE(got.found.failed) << c.what;
        if (c.says.isEmpty()) {
            EXPECT_TRUE(got.result.ok()) << c.what << ": " << qPrintable(got.result.stop);
            EXPECT_EQ(got.lines.size(), 2) << c.what;
        } else {
            // Only the beginning is fixed, as two of the cases leave out the message's ending.
            EXPECT_TRUE(got.result.stop.startsWith(c.says)) << c.what << ": " << qPrintable(got.result.stop);
            EXPECT_TRUE(got.result.lines.empty()) << c.what;
        }
    }
}

// Amounts as text with thousands separators in groups of three before the point.
TEST(JournalConversion, ThousandsSeparatorsGroupThreeDigitsBeforeThePoint) {
    // Brackets mean a negative amount, as a minus does, and a currency sign in front is passed
    // over. With a credit column beside it, a negative debit stays a negative debit; it is not
    // moved to the other side as in a journal with one signed column.
    const std::vector<std::pair<const char*, double>> cases = {
        {"1,234.50", 1234.5}, {"12,345,678", 12345678}, {"-1,234", -1234}, {"(1,234.50)", -1234.5}, {"¥1,234.50", 1234.5},
    };
    for (const auto& [cell, value] : cases) {
        const Converted got = convert({kJ1, {"'2023-1-5", "1", "a", "1001", "x", QLatin1Char('\'') + QString::fromUtf8(cell), ""}});
        ASSERT_TRUE(got.result.ok()) << cell << ": " << qPrintable(got.result.stop);
        ASSERT_EQ(got.result.lines.size(), 1u) << cell;
        // The number is compared and not its flattened text, which at six digits would show
        // 12345678 as 1.23457e+07.
        EXPECT_EQ(got.result.lines[0].debit, value) << cell;
    }
}

// The heading has 凭证字 but no 凭证号. That is a fault of the layout, so it is recognition that refuses
// it, with this one message, and no cell is converted.
TEST(JournalConversion, AVoucherWordWithoutItsNumberIsRefused) {
    const Converted got = convert({{"日期", "凭证字", "摘要", "科目编码", "借方", "贷方"}, {"'2023-1-5", "记", "a", "1001", "1", ""}});
    EXPECT_TRUE(got.found.failed);
    EXPECT_EQ(got.found.messages, QStringList{import::text::journalNoVoucherNo()});
}

// 凭证表 holds one side a line: a row of both a debit and a credit becomes two lines of its
// voucher, the debit first, each keeping the row's date, number, summary, code and name.
TEST(JournalConversion, ARowOfBothADebitAndACreditBecomesTwoLines) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        QStringList lines;
        // Rows of the sheet that gave two lines, counted with the heading as row 1: {2, 4} means
        // the first and the third line of data.
        std::vector<int> split;
    };
    // A row is split only when both sides hold an amount other than zero, and a negative one
    // counts: -5 and 4 give two lines. With 0 and 7 only the credit is left, and a row of two
    // zeros still gives one line, a credit of 0, so that no coded row is lost.
    const std::vector<Case> cases = {
        {"both sides on one row",
         {kJ1,
          {"'2024-01-09", "记-29", "结转", "560204", "办公费", "2892.31", "632.15"},
          {"", "", "", "1002", "银行存款", "", "2260.16"}},
         {"2024-1-9|记-29|结转|560204|办公费|2892.31|", "2024-1-9|记-29|结转|560204|办公费||632.15",
          "2024-1-9|记-29|结转|1002|银行存款||2260.16"},
         {2}},
        {"rows split wherever they stand, the carried cells following the line above",
         {kJ1,
          {"'2024-01-09", "1", "a", "1001", "x", "1", "2"},
          {"", "", "", "1002", "y", "3", ""},
          {"'2024-01-10", "2", "b", "1001", "x", "-5", "4"}},
         {"2024-1-9|记-1|a|1001|x|1|", "2024-1-9|记-1|a|1001|x||2", "2024-1-9|记-1|a|1002|y|3|", "2024-1-10|记-2|b|1001|x|-5|",
          "2024-1-10|记-2|b|1001|x||4"},
         {2, 4}},
        {"a zero on either side is no amount",
         {kJ1, {"'2024-01-09", "1", "a", "1001", "x", "0", "7"}, {"", "", "", "1001", "x", "8", "0"}, {"", "", "", "1001", "x", "0", "0"}},
         {"2024-1-9|记-1|a|1001|x||7", "2024-1-9|记-1|a|1001|x|8|", "2024-1-9|记-1|a|1001|x||0"},
         {}},
    };
    for (const Case& c : cases) {
        const Converted got = convert(c.rows);
        ASSERT_FALSE(got.found.failed) << c.what << qPrintable(got.found.messages.join(QLatin1Char('\n')));
        ASSERT_TRUE(got.result.ok()) << c.what << qPrintable(got.result.stop);
        EXPECT_EQ(got.lines, c.lines) << c.what;
        EXPECT_EQ(got.result.splitRows, c.split) << c.what;
        // Starting at 1 lets each line be compared with the one before it, and an empty result
        // passes through without a step.
        for (std::size_t i = 1; i < got.result.lines.size(); ++i) {
            if (got.result.lines[i].row == got.result.lines[i - 1].row) {
                // The optionals are tested for being set, not for their value: of two lines from
                // one row, the upper must carry the debit and the lower the credit.
                EXPECT_TRUE(got.result.lines[i - 1].debit && got.result.lines[i].credit) << c.what;
            }
        }
    }
}

// A long journal whose rows repeat the cells of rows far above them, as a real one does: more
// distinct codes than the conversion remembers at once, the same code as a number and as a
// text with a leading zero, a name that begins with its own code or with another one, dates
// as texts and as plain numbers, cells carried down. Each line is what its own row says, and
// the compact lines write into 凭证表's columns what the lines hold.
TEST(JournalConversion, ALongJournalRepeatingItsCellsGivesEachRowItsOwnLine) {
    // 7919 has no factor in common with 12000, so the codes run through all 12000 values, from
    // 10000 to 21999, before one returns. A code therefore comes back only 12000 rows later, and
    // the 30000 rows go through the whole set two and a half times.
    constexpr int kRows = 30000, kCodes = 12000;
    std::vector<Row> rows{kJ1};
    QStringList want;
    // These live outside the loop because they stand for the cells carried down: a carried row
    // leaves them alone, and its expected line uses the values of the row above. The first carried
    // row is i = 3, so they are filled by then.
    QString date, number, summary;
    for (int i = 0; i < kRows; ++i) {
        const int code = 10000 + int((std::int64_t(i) * 7919) % kCodes);
        // At i = 0 the remainder is negative and this is no code of the set, but the value is read
        // only where i % 3 is 1, which row 0 is not.
        const int codeAbove = 10000 + int((std::int64_t(i - 1) * 7919) % kCodes);
        const bool carried = i % 7 == 3;
        Row row;
        if (carried) {
            row << "" << "";
        } else if (i % 5 == 0) {
            // The cell gets a plain number with no date format: 45300 stands for 2024-01-09, and
            // the conversion has to read it as that day.
            const int day = 45300 + i % 50;
            date = vb::toQDate(day).toString(QStringLiteral("yyyy-M-d"));
            row << QString::number(day);
        } else {
            // Days stop at 28 so that each month has them, and nothing is padded, which matches
            // the form the lines are printed in.
            date = QStringLiteral("2024-%1-%2").arg(1 + i % 12).arg(1 + i % 28);
            row << QLatin1Char('\'') + date;
        }
        if (!carried) {
            // Even rows give a bare number, which takes the word 记, and odd rows a text with its
            // own word. Rows 4 and 5 both have n = 1 and yield 记-1 and 转-1, so the same number
            // must not be mistaken for the same voucher.
            const int n = i / 3;
            number = i % 2 ? QStringLiteral("转-%1").arg(n) : QStringLiteral("记-%1").arg(n);
            row << (i % 2 ? QLatin1Char('\'') + number : QString::number(n));
            summary = QStringLiteral("摘要%1").arg(i / 3);
        }
        row << (carried ? QString() : summary);
        // Every fourth row writes its code as text with a zero in front, such as 017919 for 17919
        // at i = 1. The expected line has the code without the zero in both forms.
        row << (i % 4 == 1 ? QStringLiteral("'0%1").arg(code) : QString::number(code));
        QString name;
        if (i % 3 == 0) {
            row << QStringLiteral("%1名称").arg(code);
            // The row's own code is cut from the front of its name, leaving only the name.
            name = QStringLiteral("名称");
        } else if (i % 3 == 1) {
            // the name of the row above, which began with that row's code
            row << QStringLiteral("%1名称").arg(codeAbove);
            // Another row's code is part of the name and stays: at i = 1 the code is 17919 and the
            // name remains 10000名称. A conversion that reused the cut made for the row above would
            // fail here.
            name = row.last();
        } else {
            row << QStringLiteral("名称%1").arg(i % 11);
            name = row.last();
        }
        // A quarter is exact in binary and the largest amount, 999.25, has five digits, so the
        // text is the same before and after the conversion. No amount is zero, so each row has
        // exactly one side.
        const QString amount = QString::number(i % 1000 + 0.25);
        row << (i % 2 ? QString() : amount) << (i % 2 ? amount : QString());
        rows.push_back(row);
        want << QStringList{date, number, summary, QString::number(code), name, i % 2 ? QString() : amount, i % 2 ? amount : QString()}
                    .join(QLatin1Char('|'));
    }
    // The steps of convert are repeated here because the workbook has to stay alive: the voucher
    // sheet is added to it further down.
    sheet::Application app;
    sheet::Worksheet& ws = importtest::stagedSheet(app, import::text::kStagedJournalSheet, rows);
    import::ImportColumnMap map;
    ASSERT_FALSE(import::recogniseJournal(ws, map).failed);
    const import::JournalResult got = import::convertJournal({&ws, map, false, QString()});
    ASSERT_TRUE(got.ok()) << qPrintable(got.stop);
    ASSERT_EQ(int(got.lines.size()), kRows);
    import::JournalLines compact;
    for (int i = 0; i < kRows; ++i) {
        // The first wrong row ends the test, which avoids thousands of failures from one cause.
        // The printed number is the row on the staged sheet, two more than i because of the
        // heading and of counting from 1.
        ASSERT_EQ(shown(got.lines[std::size_t(i)]), want[i]) << "row " << i + 2;
        compact.add(got.lines[std::size_t(i)]);
    }
    sheet::Worksheet& vouchers = *ws.Parent()->addSheet(QStringLiteral("凭证表"));
    compact.write(vouchers);
    // Writing empties the store, so whatever else is to be read from it must be read before.
    EXPECT_TRUE(compact.empty());
    for (int i = 0; i < kRows; ++i) {
        // Voucher lines begin in row 3 of the sheet.
        const int r = 3 + i;
        QStringList cells;
        for (int c = 1; c <= 7; ++c) {
            bool isDate = false;
            // valueAt also tells whether the cell is a date. Dates that came in as plain numbers
            // must be dates on the voucher sheet, and one that is not shows up as "not a date" in
            // the comparison.
            const sheet::CellValue v = vouchers.valueAt(r, c, &isDate);
            cells << (c == 1 ? (isDate ? vb::toQDate(v.asNumber()).toString(QStringLiteral("yyyy-M-d")) : QStringLiteral("not a date"))
                             : layout::cellText(v));
        }
        ASSERT_EQ(cells.join(QLatin1Char('|')), want[i]) << "凭证表 row " << r;
    }
}

// 凭证表 tells a voucher by its lines standing together and wants no month before the one
// above. A journal ordered another way has each voucher (its date and number) gathered, its
// lines in the journal's order, the vouchers by date and number; one that already lists each
// voucher together, its months never going back, keeps its order whatever its numbers do.
TEST(JournalOrder, EachVoucherTogetherTheVouchersByDateAndNumber) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        QStringList lines;
        // What arrange must return: true when it moved the lines, false when it kept the journal's
        // order.
        bool changed;
    };
    // Going back in time matters by month and not by day. In the fourth case 2024-1-2 follows
    // 2024-1-4 and the order is kept; in the third, December 2023 follows January 2024 and the
    // vouchers are sorted although each was already together. Numbers sort by value within their
    // word, so 记-2 comes before 记-10, and 转-2 after both. The same number on another date is
    // another voucher, as 记-1 of January and of February in the first case.
    const std::vector<Case> cases = {
        {"sorted by account, then date; the numbers restart each month",
         {kJ1,
          {"'2024-1-5", "1", "付款", "1001", "现金", "", "500"},
          {"'2024-1-6", "2", "收款", "1001", "现金", "300", ""},
          {"'2024-2-1", "1", "取现", "1001", "现金", "100", ""},
          {"'2024-2-1", "1", "取现", "1002", "银行", "", "100"},
          {"'2024-1-6", "2", "收款", "1122", "应收", "", "300"},
          {"'2024-1-5", "1", "付款", "6602", "费用", "500", ""}},
         {"2024-1-5|记-1|付款|1001|现金||500", "2024-1-5|记-1|付款|6602|费用|500|", "2024-1-6|记-2|收款|1001|现金|300|",
          "2024-1-6|记-2|收款|1122|应收||300", "2024-2-1|记-1|取现|1001|现金|100|", "2024-2-1|记-1|取现|1002|银行||100"},
         true},
        {"sorted by date alone, a day's vouchers interleaved: 记-2 before 记-10, words apart",
         {kJ1,
          {"'2024-1-5", "10", "a", "1001", "x", "1", ""},
          {"'2024-1-5", "2", "b", "1001", "x", "2", ""},
          {"'2024-1-5", "'转-2", "c", "1001", "x", "4", ""},
          {"'2024-1-5", "10", "a", "1002", "y", "", "1"},
          {"'2024-1-5", "2", "b", "1002", "y", "", "2"},
          {"'2024-1-5", "'转-2", "c", "1002", "y", "", "4"},
          {"'2024-1-6", "1", "d", "1001", "x", "3", ""},
          {"'2024-1-6", "1", "d", "1002", "y", "", "3"}},
         {"2024-1-5|记-2|b|1001|x|2|", "2024-1-5|记-2|b|1002|y||2", "2024-1-5|记-10|a|1001|x|1|", "2024-1-5|记-10|a|1002|y||1",
          "2024-1-5|转-2|c|1001|x|4|", "2024-1-5|转-2|c|1002|y||4", "2024-1-6|记-1|d|1001|x|3|", "2024-1-6|记-1|d|1002|y||3"},
         true},
        {"a voucher of the previous December after January's",
         {kJ1,
          {"'2024-1-5", "1", "a", "1001", "x", "1", ""},
          {"", "", "", "1002", "y", "", "1"},
          {"'2023-12-31", "30", "b", "1001", "x", "2", ""},
          {"", "", "", "1002", "y", "", "2"}},
         {"2023-12-31|记-30|b|1001|x|2|", "2023-12-31|记-30|b|1002|y||2", "2024-1-5|记-1|a|1001|x|1|", "2024-1-5|记-1|a|1002|y||1"},
         true},
        {"each voucher together, its number not in date order: kept",
         {kJ1,
          {"'2024-1-3", "5", "a", "1001", "x", "1", ""},
          {"", "", "", "1002", "y", "", "1"},
          {"'2024-1-4", "4", "b", "1001", "x", "2", ""},
          {"", "", "", "1002", "y", "", "2"},
          {"'2024-1-2", "6", "c", "1001", "x", "3", ""},
          {"", "", "", "1002", "y", "", "3"}},
         {"2024-1-3|记-5|a|1001|x|1|", "2024-1-3|记-5|a|1002|y||1", "2024-1-4|记-4|b|1001|x|2|", "2024-1-4|记-4|b|1002|y||2",
          "2024-1-2|记-6|c|1001|x|3|", "2024-1-2|记-6|c|1002|y||3"},
         false},
        {"numbers restarting each day: kept",
         {kJ1,
          {"'2024-1-5", "1", "a", "1001", "x", "1", ""},
          {"", "", "", "1002", "y", "", "1"},
          {"'2024-1-5", "2", "b", "1001", "x", "2", ""},
          {"", "", "", "1002", "y", "", "2"},
          {"'2024-1-6", "1", "c", "1001", "x", "3", ""},
          {"", "", "", "1002", "y", "", "3"}},
         {"2024-1-5|记-1|a|1001|x|1|", "2024-1-5|记-1|a|1002|y||1", "2024-1-5|记-2|b|1001|x|2|", "2024-1-5|记-2|b|1002|y||2",
          "2024-1-6|记-1|c|1001|x|3|", "2024-1-6|记-1|c|1002|y||3"},
         false},
        {"a voucher whose lines carry two days, its lines together: kept",
         {kJ1, {"'2024-1-5", "1", "a", "1001", "x", "1", ""}, {"'2024-1-6", "1", "a", "1002", "y", "", "1"}},
         {"2024-1-5|记-1|a|1001|x|1|", "2024-1-6|记-1|a|1002|y||1"},
         false},
    };
    for (const Case& c : cases) {
        const Converted got = convert(c.rows);
        ASSERT_TRUE(got.result.ok()) << c.what << qPrintable(got.result.stop);
        import::JournalLines lines;
        for (const import::JournalLine& l : got.result.lines) lines.add(l);
        // The lines go in as the sheet had them, and the reordering happens in this call alone;
        // without it they would be written in the journal's order.
        EXPECT_EQ(lines.arrange(), c.changed) << c.what;
        QStringList arranged;
        // Read out before the write below, which leaves the store empty.
        lines.forEach([&](const import::JournalLine& l) { arranged << shown(l); });
        EXPECT_EQ(arranged, c.lines) << c.what;
        // and 凭证表 takes them so
        sheet::Application app;
        // A new workbook for each case, its first sheet standing in for the voucher sheet, so no
        // row of an earlier case can be read.
        sheet::Worksheet& vouchers = *app.Add()->Sheets(1);
        lines.write(vouchers);
        QStringList written;
        for (int r = 3; r < 3 + int(c.lines.size()); ++r)
            written << QStringLiteral("%1|%2").arg(vb::toQDate(vouchers.valueAt(r, 1).asNumber()).toString(QStringLiteral("yyyy-M-d")),
                                                  layout::cellText(vouchers.valueAt(r, 4)));
        QStringList wanted;
        // The expected text is cut down to its fields 0 and 3, the date and the code, which are
        // columns 1 and 4 of the sheet. The two together are enough to tell the order of the lines
        // in these cases.
        for (const QString& l : c.lines) wanted << l.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + l.section(QLatin1Char('|'), 3, 3);
        EXPECT_EQ(written, wanted) << c.what;
    }
}
