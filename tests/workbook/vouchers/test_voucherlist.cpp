/*
 * Checks the voucher list code against small workbooks built cell by cell: the tree of years,
 * months and vouchers, the list texts and grey bands, searching, export, the view of a single
 * voucher and the search of the raw table. fill or sampleBook writes rows into a TreeBook from
 * sheet row 3 down, table reads the columns back, and the functions under test work on that
 * reading, while loadList and loadLines take the workbook itself. Three numberings meet: the first
 * line is sheet row 3, grid row 1 and index 0 of a result. A search can write into the reading it
 * is given, so the tables of search cases read the sheet anew for each case.
 */
#include "treebook.h"

#include "platform/sys/paths.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/voucherlist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

using treetest::TreeBook;
using sheet::CellValue;

namespace {

// One sheet row to be written. An amount left out stays an invalid QVariant, which stands for an
// empty cell, and the default summary means that a row is blank only when the summary is given as
// "".
struct Line {
    const char* date;
    QVariant no;
    QVariant code;
    QVariant dr = QVariant(), cr = QVariant();
    const char* summary = "摘要";
};

// Puts the lines on consecutive rows, so the line at index i lands on row first + i. Expected rows
// such as failedRow 5 are counted from that: the third line of a case.
void fill(TreeBook& b, const std::vector<Line>& lines, int first = 3) {
    int r = first;
    for (const Line& l : lines) {
        b.line(r, QString::fromUtf8(l.date), QString(), l.code, l.dr, l.cr, QString::fromUtf8(l.summary));
        // The number is set on its own from the QVariant, so an int such as 5 is handed over as a
        // number and not as text made from it.
        b.set(b.vouchers, r, layout::vcNumber, l.no);
        ++r;
    }
}

// Reads the sheet as it is at the call, so it has to come after the cells a case changes; a case
// that changes a cell later calls it again.
readers::SheetColumns table(const TreeBook& b) { return b.voucherColumns(vouchers::listColumns()); }

// Flattens each node to key/text/parentKey, so one list comparison checks order, captions and
// parents together. A year has no parent and ends in a bare slash, as in "A2023/2023年度/".
QStringList keys(const vouchers::TreeResult& t) {
    QStringList out;
    for (const auto& n : t.nodes) out << n.key + QLatin1Char('/') + n.text + QLatin1Char('/') + n.parentKey;
    return out;
}

// Blank cells show up as neighbouring or trailing bars, so "1,234.50|" at the end means a debit
// followed by an empty credit.
QString rowText(const QStringList& cells) { return cells.join(QLatin1Char('|')); }

} // namespace

TEST(VoucherListTree, KeysTextsAndLoadFailures) {
    // failedRow is a sheet row, with 0 for a tree that was read to its end; cell is the address
    // the failure message has to name.
    struct Case {
        const char* name;
        std::vector<Line> lines;
        QStringList nodes;
        int failedRow;
        const char* cell;
    };
    const QString j1 = QStringLiteral("记-1"), j2 = QStringLiteral("记-2");
    // A key may occur once. In the second case row 5 would make A202305记-1 again after 记-2 came
    // between, so the number in B5 is at fault; in the third, row 5 goes back to May after June,
    // so the date in A5 is. The nodes made before the failing row stay in the result. Adjacent
    // lines of one voucher, as in the first case, share a node.
    const Case cases[] = {
        {"two years",
         {{"2023-12-05", j1, 1001, 5}, {"2023-12-05", j1, 1002, QVariant(), 5}, {"2024-01-02", j1, 1001, 3}},
         {"A2023/2023年度/", "A202312/12月份/A2023", "A202312记-1/记-1/A202312", "A2024/2024年度/", "A202401/01月份/A2024",
          "A202401记-1/记-1/A202401"},
         0, ""},
        {"记-1 again in the month, not adjacent",
         {{"2023-05-01", j1, 1001, 5}, {"2023-05-02", j2, 1001, 5}, {"2023-05-03", j1, 1001, 5}},
         {"A2023/2023年度/", "A202305/05月份/A2023", "A202305记-1/记-1/A202305", "A202305记-2/记-2/A202305"},
         5, "B5"},
        {"May, June, May",
         {{"2023-05-01", j1, 1001, 5}, {"2023-06-01", j1, 1001, 5}, {"2023-05-20", j2, 1001, 5}},
         {"A2023/2023年度/", "A202305/05月份/A2023", "A202305记-1/记-1/A202305", "A202306/06月份/A2023",
          "A202306记-1/记-1/A202306"},
         5, "A5"},
        {"a line without a date is in no year or month, and ends nothing",
         {{"2023-05-01", j1, 1001, 5}, {"", j2, 1001, 5}, {"2023-05-01", j1, 1001, 5}},
         {"A2023/2023年度/", "A202305/05月份/A2023", "A202305记-1/记-1/A202305"},
         0, ""},
        {"a date that does not read",
         {{"2023-05-01", j1, 1001, 5}, {"五月", j2, 1001, 5}},
         {"A2023/2023年度/", "A202305/05月份/A2023", "A202305记-1/记-1/A202305"},
         4, "A4"},
        {"a number in B is its text", {{"2023-05-01", 5, 1001, 5}}, {"A2023/2023年度/", "A202305/05月份/A2023", "A2023055/5/A202305"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeBook b;
        fill(b, c.lines);
        const vouchers::TreeResult t = vouchers::buildTree(table(b));
        EXPECT_EQ(keys(t), c.nodes);
        EXPECT_EQ(t.failedRow, c.failedRow);
        if (c.failedRow) {
            EXPECT_TRUE(t.message.contains(QString::number(c.failedRow))) << t.message.toStdString();
            EXPECT_TRUE(t.message.contains(QString::fromUtf8(c.cell))) << t.message.toStdString();
        } else {
            EXPECT_TRUE(t.message.isEmpty());
        }
    }
}

// Rows without a date in the middle of 凭证表 end neither the tree nor the list: an empty row
// is passed over, a line without a date is listed and named, and the months below still come.
TEST(VoucherListTree, EveryLinePastARowWithoutADate) {
    TreeBook b;
    const QString j1 = QStringLiteral("记-1"), j2 = QStringLiteral("记-2");
    // These are rows 3 to 8: dated, empty, undated 记-2, dated, empty, undated 记-2. The empty rows
    // pass "" as summary because the default text would make them lines.
    fill(b, {{"2023-05-01", j1, 1001, 5}, {"", QVariant(), QVariant(), QVariant(), QVariant(), ""}, {"", j2, 1002, 7},
             {"2023-06-01", j1, 1001, 5}, {"", QVariant(), QVariant(), QVariant(), QVariant(), ""}, {"", j2, 1122, 9}});
    const readers::SheetColumns t = table(b);
    EXPECT_EQ(vouchers::lastLine(t), 6) << "the last dated row; the line without a date below it is no line";
    const vouchers::TreeResult tree = vouchers::buildTree(t);
    EXPECT_EQ(tree.failedRow, 0);
    EXPECT_EQ(keys(tree), (QStringList{"A2023/2023年度/", "A202305/05月份/A2023", "A202305记-1/记-1/A202305",
                                       "A202306/06月份/A2023", "A202306记-1/记-1/A202306"}));
    // Row 4 is empty and row 8 lies below the last dated row, so of the undated rows just row 5 is
    // reported.
    EXPECT_EQ(tree.undatedRows, std::vector<int>{5});
    const QString note = vouchers::undatedMessage(tree.undatedRows);
    EXPECT_TRUE(note.contains(QStringLiteral("第 5 行"))) << note.toStdString();
    const std::vector<QStringList> list = vouchers::fullList(t);
    // The list covers sheet rows 3 to 6 with the empty row 4 kept in its place, so index 2 is
    // sheet row 5 and index 3 is sheet row 6.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2].value(2), j2);
    EXPECT_EQ(list[2].value(1), QString());
    EXPECT_EQ(list[3].value(1), QStringLiteral("2023-06-01"));
    EXPECT_EQ(vouchers::listLines(t).size(), 4);
    const vouchers::LoadedList loaded = vouchers::loadList(*b.wb);
    EXPECT_EQ(loaded.rows.size(), 4u);
    EXPECT_EQ(loaded.tree.undatedRows, std::vector<int>{5});

    // Rows 3 to 19 make 17, the count the message has to give when there are many rows.
    std::vector<int> many;
    for (int r = 3; r < 20; ++r) many.push_back(r);
    EXPECT_TRUE(vouchers::undatedMessage(many).contains(QStringLiteral("共 17 行")));
    EXPECT_TRUE(vouchers::undatedMessage({}).isEmpty());
}

TEST(VoucherListTree, KeysReadBack) {
    struct Case { const char* key; int year, month; const char* no; };
    // After the A come four digits of year, then two of month, then the voucher number as it
    // stands: A202305记-12 splits into 2023, 5 and 记-12. Parts a shorter key lacks read as 0 or
    // empty, which is also what the variables start with.
    const Case cases[] = {{"A2023", 2023, 0, ""}, {"A202305", 2023, 5, ""}, {"A202305记-12", 2023, 5, "记-12"}};
    for (const Case& c : cases) {
        int y = 0, m = 0;
        QString no;
        vouchers::parseKey(QString::fromUtf8(c.key), &y, &m, &no);
        EXPECT_EQ(y, c.year) << c.key;
        EXPECT_EQ(m, c.month) << c.key;
        EXPECT_EQ(no, QString::fromUtf8(c.no)) << c.key;
    }
}

TEST(VoucherListLoad, SavedWidthsKeepOnlyPlausibleNumbers) {
    struct Case { CellValue cell; int width; };
    // 1300 is the fallback passed in. An empty cell, a text and the numbers 150, 200, 960 and
    // 12000 all give way to it, while 1500.6 is accepted and rounded to 1501. The text "1500" is
    // refused although it would read as a number: the cell's type counts.
    const Case cases[] = {{CellValue(), 1300},
                          {CellValue::number(960), 1300},
                          {CellValue::number(150), 1300},
                          {CellValue::number(200), 1300},
                          {CellValue::number(12000), 1300},
                          {CellValue::number(1500), 1500},
                          {CellValue::number(1500.6), 1501},
                          {CellValue::text(QStringLiteral("宽")), 1300},
                          {CellValue::text(QStringLiteral("1500")), 1300}};
    for (const Case& c : cases) EXPECT_EQ(vouchers::savedWidth(c.cell, 1300), c.width) << c.cell.asText().toStdString() << c.cell.asNumber();
}

namespace {

// Three vouchers of May (1, 3 and 2 lines) and one of June, with the U flags a format repair
// writes; the list has a row to spare below, as a used range often does.
void sampleBook(TreeBook& b) {
    const QString j1 = QStringLiteral("记-1"), j2 = QStringLiteral("记-2"), j3 = QStringLiteral("记-3");
    // Sheet rows 3 to 9. Later cases rely on the details: 付款 stands on rows 6 and 8, code 6602
    // twice within one voucher, 记-1 in both months, and one debit is negative.
    fill(b, {{"2023-05-01", j1, 1001, 1234.5, QVariant(), "提现"},
             {"2023-05-02", j2, 6602, 300, QVariant(), "管理费用 办公"},
             {"2023-05-02", j2, 6602, 200, QVariant(), "差旅"},
             {"2023-05-02", j2, 1001, QVariant(), 500, "付款"},
             {"2023-05-07", j3, 2202, 80, QVariant(), "Office"},
             {"2023-05-07", j3, 1002, QVariant(), 80, "付款"},
             {"2023-06-01", j1, 1001, -3, QVariant(), "冲销"}});
    // Column 21 is U. The -1 flags fall on sheet rows 4, 5, 6 and 9, and these are the rows that
    // come out grey.
    const int flags[] = {1, -1, -1, -1, 1, 1, -1};
    for (int i = 0; i < 7; ++i) b.set(b.vouchers, 3 + i, 21, flags[i]);
    // Row 3 alone gets an account name; on the other lines the name stays blank, which the search
    // cases need to show what a search does to blank cells.
    b.set(b.vouchers, 3, layout::vcName, QStringLiteral("库存现金"));
    // Row 11 has no date, so it adds no line to the list but raises the used rows to 11 and with
    // them the grid to 10.
    b.set(b.vouchers, 11, 8, QStringLiteral("x"));   // used range one row below the last line
}

} // namespace

TEST(VoucherListLoad, GridTextsBandsAndHighlights) {
    TreeBook b;
    sampleBook(b);
    const readers::SheetColumns t = table(b);
    const auto list = vouchers::fullList(t);
    ASSERT_EQ(list.size(), 7u);
    // The cells are running number, date, voucher number, summary, code, name, debit and credit.
    // Amounts get two decimals and thousands separators, and a blank amount stays blank instead of
    // turning into 0.00.
    EXPECT_EQ(rowText(list[0]), QStringLiteral("1|2023-05-01|记-1|提现|1001|库存现金|1,234.50|"));
    EXPECT_EQ(rowText(list[6]), QStringLiteral("7|2023-06-01|记-1|冲销|1001||-3.00|"));
    // Grid row count = used rows - 1 = 10: rows 2..7 are examined.
    const int rowCount = t.rows() - 1;
    // Sheet rows 4, 5, 6 and 9 carry the flag -1, and less 2 each they are grid rows 2, 3, 4 and
    // 7.
    EXPECT_EQ(vouchers::loadBands(t, rowCount), (std::vector<int>{2, 3, 4, 7}));
    EXPECT_EQ(vouchers::showAllBands(t, rowCount), vouchers::loadBands(t, rowCount));

    // row is the sheet row of the first line under the key, or 0 when no line has it; grid holds
    // the grid rows to be highlighted for the voucher that starts there.
    struct Case { const char* key; int row; std::vector<int> grid; };
    // A year or month key leads to its first line, so A2023 and A202305 both give row 3 and
    // highlight just the one line of 记-1. A202305记-2 starts at row 4 and takes rows 4 to 6, grid
    // rows 2 to 4. The 记-1 of June is a voucher of its own and does not bring in the one of May.
    const Case cases[] = {{"A2023", 3, {1}}, {"A202305", 3, {1}}, {"A202305记-2", 4, {2, 3, 4}}, {"A202306", 9, {7}},
                          {"A202306记-1", 9, {7}}, {"A202307", 0, {}}, {"A2024", 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int s = vouchers::findNodeRow(t, QString::fromUtf8(c.key));
        EXPECT_EQ(s, c.row);
        // Row 0 means that nothing was found, so there is no line to start a highlight from.
        if (s) {
            EXPECT_EQ(vouchers::voucherHighlight(t, s).gridRows, c.grid);
        }
    }
}

// The list the window opens with and the tool prints come from one load: the full list with
// the bands of U, or a filter with its own bands, over a grid of at least the used rows less
// one; a tree that fails at a row gives no rows.
TEST(VoucherListLoad, OneLoadForTheWindowAndTheTool) {
    struct Case {
        const char* name;
        vouchers::ListKind kind;
        const char* text;
        int rows, rowCount;
        std::vector<int> bands;
        const char* firstRow;
    };
    // 付款 hits two lines, but the vouchers around them have 3 and 2 lines, so the third case lists
    // 5 rows and greys 4 and 5, the second voucher. Its first row was tested to the end without a
    // hit, which turned the empty name into " 0" and the empty credit into 0.00. rowCount is 10 in
    // each case, as it follows the used rows and not the number of hits.
    const Case cases[] = {
        {"full", vouchers::ListKind::Full, "", 7, 10, {2, 3, 4, 7}, "1|2023-05-01|记-1|提现|1001|库存现金|1,234.50|"},
        {"lines", vouchers::ListKind::Lines, "付款", 2, 10, {}, "1|2023-05-02|记-2|付款|1001|||500.00"},
        {"vouchers", vouchers::ListKind::Vouchers, "付款", 5, 10, {4, 5}, "1|2023-05-02|记-2|管理费用 办公|6602| 0|300.00|0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeBook b;
        sampleBook(b);
        const vouchers::LoadedList list = vouchers::loadList(*b.wb, c.kind, QString::fromUtf8(c.text));
        EXPECT_EQ(list.tree.failedRow, 0);
        // The tree is built from the whole table whatever the filter: one year, two months and
        // four vouchers make 7 nodes.
        EXPECT_EQ(list.tree.nodes.size(), 7u);
        // An assertion, because the next check reads rows[0] and must not run on an empty list.
        ASSERT_EQ(int(list.rows.size()), c.rows);
        EXPECT_EQ(rowText(list.rows[0]), QString::fromUtf8(c.firstRow));
        EXPECT_EQ(list.rowCount, c.rowCount);
        EXPECT_EQ(list.bands, c.bands);
    }
    TreeBook b;
    // The second line's date is no date, so the tree fails at row 4. The good line on row 3 is not
    // listed either: the list comes whole or not at all.
    fill(b, {{"2023-05-01", QStringLiteral("记-1"), 1001, 5}, {"五月", QStringLiteral("记-2"), 1001, 5}});
    const vouchers::LoadedList failed = vouchers::loadList(*b.wb);
    EXPECT_EQ(failed.tree.failedRow, 4);
    EXPECT_TRUE(failed.rows.empty());
    EXPECT_TRUE(failed.bands.empty());
}

// The lines the tool keeps read as the window's full list, cell for cell: texts, numbers
// typed where texts belong and amounts that are text or blank included; a failed tree gives
// no lines.
TEST(VoucherListLoad, LinesReadAsTheFullList) {
    TreeBook b;
    sampleBook(b);
    // Each of these cells holds a type its column does not expect, the places where two ways of
    // turning cells into text could come to differ.
    b.set(b.vouchers, 4, layout::vcDebit, QStringLiteral("12.5"));      // a number typed as text
    b.set(b.vouchers, 5, layout::vcCredit, QStringLiteral("无"));
    b.set(b.vouchers, 7, layout::vcNumber, 7);                          // a number as 凭证号
    b.set(b.vouchers, 8, layout::vcCode, QStringLiteral("1002.01"));
    const vouchers::LoadedList list = vouchers::loadList(*b.wb);
    const vouchers::LoadedLines lines = vouchers::loadLines(*b.wb);
    EXPECT_EQ(keys(lines.tree), keys(list.tree));
    EXPECT_EQ(lines.rowCount, list.rowCount);
    EXPECT_EQ(lines.bands, list.bands);
    // The sizes have to agree before the loop, which uses one index for both.
    ASSERT_EQ(lines.lines.size(), int(list.rows.size()));
    QString joined;
    for (int i = 0; i < lines.lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines.lines.cells(i), list.rows[std::size_t(i)]);
        // The same string is passed in each round and compared with a single row, so joinTo has to
        // replace what it holds and not add to it.
        lines.lines.joinTo(i, QLatin1Char('|'), &joined);
        EXPECT_EQ(joined, rowText(list.rows[std::size_t(i)]));
    }
    // The text "12.5" reads as an amount and is shown as 12.50, while 无 on the next line does not
    // and is shown as it stands.
    EXPECT_EQ(rowText(lines.lines.cells(1)), QStringLiteral("2|2023-05-02|记-2|管理费用 办公|6602||12.50|"));
    EXPECT_EQ(rowText(lines.lines.cells(2)), QStringLiteral("3|2023-05-02|记-2|差旅|6602||200.00|无"));
    // The valid lines are 0 to 6; an index on either side of them gives an empty text.
    EXPECT_EQ(lines.lines.cell(-1, 1), QString());
    EXPECT_EQ(lines.lines.cell(7, 1), QString());

    TreeBook bad;
    fill(bad, {{"2023-05-01", QStringLiteral("记-1"), 1001, 5}, {"五月", QStringLiteral("记-2"), 1001, 5}});
    const vouchers::LoadedLines failed = vouchers::loadLines(*bad.wb);
    EXPECT_EQ(failed.tree.failedRow, 4);
    EXPECT_EQ(failed.lines.size(), 0);
    EXPECT_TRUE(failed.bands.empty());
}

// The load says how far it is on the calling thread, the share never going back, and ends at
// the whole; a tree that fails says no more than it read.
TEST(VoucherListLoad, ProgressOnTheCallingThread) {
    TreeBook b;
    sampleBook(b);
    std::vector<double> heard;
    // The callback compares the thread it runs on with this one and remembers a single call from
    // elsewhere, since elsewhere is never set back to false.
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    const vouchers::LoadedLines lines = vouchers::loadLines(*b.wb, [&](double done) {
        heard.push_back(done);
        elsewhere |= std::this_thread::get_id() != caller;
    });
    // front and back of an empty vector are undefined, so the case stops here if no progress was
    // reported.
    ASSERT_FALSE(heard.empty());
    EXPECT_FALSE(elsewhere);
    // Equal neighbours count as sorted, so the same share may be reported twice; a smaller one
    // after a larger one may not.
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_GE(heard.front(), 0.0);
    // The last report has to be exactly 1.0, not a sum of steps that comes close to it.
    EXPECT_EQ(heard.back(), 1.0);
    EXPECT_EQ(lines.lines.size(), 7);
}

// Lines made in parts, each part with a reader of its own, are the lines made in one pass:
// for every count of parts, the amounts' texts of each part found where its lines say.
TEST(VoucherListLoad, LinesInPartsAreTheLinesInOnePass) {
    TreeBook b;
    sampleBook(b);
    b.set(b.vouchers, 4, layout::vcDebit, QStringLiteral("12.5"));      // an amount typed as text
    b.set(b.vouchers, 6, layout::vcCredit, QString());                  // a line without amounts
    b.set(b.vouchers, 7, layout::vcNumber, 7);
    const readers::SheetColumns t = table(b);
    const int last = vouchers::lastLine(t);
    const vouchers::ListLines whole = vouchers::listLines(t);
    // The lines run from row 3 to row last, so there are last - 2 of them: 9 - 2 = 7.
    ASSERT_EQ(whole.size(), last - 2);
    // With 7 lines, the counts tried are 1, 2, 3, 7 and 10: a single part, uneven splits, one line
    // to a part, and more parts than there are lines, so that some have nothing to do.
    for (int parts : {1, 2, 3, last - 2, last + 1}) {
        SCOPED_TRACE(parts);
        // Each part gets its own copy of the reading; the size of this vector is what sets the
        // number of parts.
        std::vector<readers::SheetColumns> readers(std::size_t(parts), t);
        const vouchers::ListLines inParts = vouchers::listLines(readers, last);
        ASSERT_EQ(inParts.size(), whole.size());
        QString a, b2;
        for (int i = 0; i < whole.size(); ++i) {
            // Comparing cells and the joined text separately covers both ways of reading a line. A
            // text looked up in the wrong part would show here as an amount from another line.
            EXPECT_EQ(inParts.cells(i), whole.cells(i)) << i;
            inParts.joinTo(i, QLatin1Char('|'), &a);
            whole.joinTo(i, QLatin1Char('|'), &b2);
            EXPECT_EQ(a, b2) << i;
        }
    }
    // Without a reader there is nothing to divide, and the result is an empty list although last
    // still names a row.
    std::vector<readers::SheetColumns> none;
    EXPECT_EQ(vouchers::listLines(none, last).size(), 0);
}

TEST(VoucherListLoad, HighlightTopRow) {
    TreeBook b;
    // 43 vouchers of one line each, so a highlight is a single grid row and topRow is the value
    // that varies.
    for (int r = 3; r <= 45; ++r) b.line(r, QStringLiteral("2023-05-01"), QStringLiteral("记-%1").arg(r), 1001, 1);
    const readers::SheetColumns t = table(b);
    struct Case { int s, top, grid; };
    // Up to sheet row 25 the grid stays scrolled to its top. At row 26 the top becomes 26 - 10 =
    // 16, which leaves 8 grid rows above the highlighted row 24; row 40 gives 30 and 38 in the
    // same way.
    for (const Case& c : {Case{3, 1, 1}, Case{25, 1, 23}, Case{26, 16, 24}, Case{40, 30, 38}}) {
        const auto h = vouchers::voucherHighlight(t, c.s);
        EXPECT_EQ(h.topRow, c.top) << c.s;
        EXPECT_EQ(h.gridRows, std::vector<int>{c.grid}) << c.s;
    }
}

TEST(VoucherListFind, ContainmentReadsNumbersPlainAndCaseExactly) {
    struct Case { const char* name; const char* text; bool hit; };
    // A number is searched as plain digits with a blank in front, so " 1234.5" is found and the
    // displayed "1,234.50" is not. An empty cell reads as " 0".
    const Case cases[] = {
        {"plain amount", "1234.5", true},       {"display text", "1,234.50", false},
        {"leading blank", " 1234.5", true},     {"empty cell as 0", " 0", true},
        {"date", "2023-05-01", true},           {"code", "1001", true},
        {"case differs", "office", false},      {"case kept", "Office", true},
    };
    TreeBook b;
    sampleBook(b);
    for (const Case& c : cases) {
        readers::SheetColumns work = table(b);
        bool any = false;
        // Goes through the lines of sampleBook, rows 3 to 9, and after the first hit tests no
        // further line because of the short circuit.
        for (int s = 3; s <= 9; ++s) any = any || vouchers::lineContains(work, s, QString::fromUtf8(c.text));
        EXPECT_EQ(any, c.hit) << c.name;
    }
    readers::SheetColumns work = table(b);
    // The blank in front stands in the place of a sign: -3 starts with its minus, so "-3" is found
    // and " -3" is not.
    EXPECT_TRUE(vouchers::lineContains(work, 9, QStringLiteral("-3")));
    EXPECT_FALSE(vouchers::lineContains(work, 9, QStringLiteral(" -3")));
}

TEST(VoucherListFind, NumericTextsAndDatesReadAsTheTestReadsThem) {
    // A numeric text is searched as its plain number whatever the search text holds; a date
    // as yyyy-mm-dd; find leaves the working copy as read.
    struct Case { const char* name; const char* text; bool hit; };
    // The summary "1,000.00" is a numeric text and is searched as " 1000", so the "1,000" a user
    // sees in it is not found. 付款1,0元 is no number and keeps its comma. A letter in the search
    // text does not shorten it to its numeric part: "250a" finds nothing although 250 is there
    // twice.
    const Case cases[] = {
        {"numeric text, its display", "1,000", false}, {"numeric text, plain", " 1000", true},
        {"text holding a comma", "付款1,0", true},      {"date part", "-05-0", true},
        {"date with a letter", "2023-05-0x", false},     {"amount with a letter", "250a", false},
    };
    TreeBook b;
    fill(b, {{"2023-05-01", QStringLiteral("记-1"), 1001, 250, QVariant(), "1,000.00"},
             {"2023-05-02", QStringLiteral("记-2"), 1002, QVariant(), 250, "付款1,0元"}});
    for (const Case& c : cases) {
        readers::SheetColumns work = table(b);
        const auto rows = vouchers::filterLines(work, QString::fromUtf8(c.text));
        // Filter and find run on readings of their own and have to agree on whether there is a
        // hit.
        EXPECT_EQ(!rows.empty(), c.hit) << c.name;
        readers::SheetColumns found = table(b);
        EXPECT_EQ(vouchers::findLine(found, QString::fromUtf8(c.text), 0).row != 0, c.hit) << c.name;
        // Row 3 holds the debit 250. It has to be a number still after the search, not the text it
        // was compared as.
        EXPECT_TRUE(found.at(3, layout::vcDebit).isNumber()) << c.name;
    }
}

TEST(VoucherListFind, FiltersListLinesAndWholeVouchers) {
    TreeBook b;
    sampleBook(b);
    {
        readers::SheetColumns work = table(b);
        const auto rows = vouchers::filterLines(work, QStringLiteral("付款"));
        ASSERT_EQ(rows.size(), 2u);
        // The hit is in 摘要: the empty 借方 before it was never tested and stays empty.
        EXPECT_EQ(rowText(rows[0]), QStringLiteral("1|2023-05-02|记-2|付款|1001|||500.00"));
        // The running number counts the lines shown: this line is the sixth of the full list but
        // number 2 here.
        EXPECT_EQ(rowText(rows[1]), QStringLiteral("2|2023-05-07|记-3|付款|1002|||80.00"));
    }
    {
        // A hit in 贷方 comes after the empty 科目名称 and 借方 became " 0": the line shows
        // them so, the way the working copy holds them.
        readers::SheetColumns work = table(b);
        // The blank in front keeps the match at the start of the number, and 500 stands in the
        // credit of row 6 alone.
        const auto rows = vouchers::filterLines(work, QStringLiteral(" 500"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rowText(rows[0]), QStringLiteral("1|2023-05-02|记-2|付款|1001| 0|0.00|500.00"));
    }
    {
        readers::SheetColumns work = table(b);
        const auto rows = vouchers::filterVouchers(work, QStringLiteral("6602"));
        ASSERT_EQ(rows.size(), 3u) << "two hits in one voucher list it once";
        EXPECT_EQ(rows[0].value(0), QStringLiteral("1"));
        // The third line has code 1001 and is no hit itself; it is listed because it belongs to
        // the same voucher.
        EXPECT_EQ(rows[2].value(3), QStringLiteral("付款"));
    }
    {
        readers::SheetColumns work = table(b);
        const auto rows = vouchers::filterVouchers(work, QStringLiteral("差旅"));
        ASSERT_EQ(rows.size(), 3u) << "a hit on a middle line lists the whole voucher";
        // The hit is on row 5, yet the result starts at row 4: the filter goes back to the first
        // line of the voucher and does not list from the hit onward.
        EXPECT_EQ(rows[0].value(3), QStringLiteral("管理费用 办公"));
    }
    readers::SheetColumns work = table(b);
    EXPECT_TRUE(vouchers::filterLines(work, QStringLiteral("没有")).empty());
}

TEST(VoucherListFind, FilterBandsSkipTheFirstTwoRows) {
    // Builds rows with just a running number, a date and a voucher number, the cells that tell one
    // voucher from the next.
    auto row = [](const char* date, const char* no) { return QStringList{QString(), QString::fromUtf8(date), QString::fromUtf8(no)}; };
    // One line, two lines, then a third voucher: only the third is grey.
    const std::vector<QStringList> rows = {row("2023-05-01", "记-1"), row("2023-05-02", "记-2"), row("2023-05-02", "记-2"),
                                           row("2023-05-03", "记-3"), row("2023-05-03", "记-3")};
    // The change of voucher at grid row 2 colours nothing; the one at row 4 starts the first grey
    // band, which takes rows 4 and 5.
    EXPECT_EQ(vouchers::filterBands(rows, 20), (std::vector<int>{4, 5}));
    // With 7 grid rows the last one examined is 7 - 3 = 4, so row 5 drops out, the same margin as
    // rows 2 to 7 in a grid of 10.
    EXPECT_EQ(vouchers::filterBands(rows, 7), (std::vector<int>{4}));
}

TEST(VoucherListFind, FindWrapsOnce) {
    TreeBook b;
    sampleBook(b);
    struct Case { const char* text; int current; int row; bool wrapped; };
    // current is a grid row but the result is a sheet row. From grid row 4, sheet row 6, the next
    // 付款 is on row 8; from grid row 6, sheet row 8, the search wraps and comes to row 6. A text
    // found nowhere gives row 0 with wrapped false, and a current row past the list, 99, starts
    // from the top without counting as a wrap.
    const Case cases[] = {{"付款", 0, 6, false}, {"付款", 3, 6, false}, {"付款", 4, 8, false}, {"付款", 6, 6, true},
                          {"提现", 7, 3, true},  {"没有", 3, 0, false}, {"没有", 0, 0, false}, {"提现", 99, 3, false}};
    for (const Case& c : cases) {
        readers::SheetColumns work = table(b);
        const auto r = vouchers::findLine(work, QString::fromUtf8(c.text), c.current);
        EXPECT_EQ(r.row, c.row) << c.text << " from " << c.current;
        EXPECT_EQ(r.wrapped, c.wrapped) << c.text << " from " << c.current;
    }
}

TEST(VoucherListExport, WritesTheShownRowsAndUndoesAFailedWrite) {
    TreeBook b;
    // Row 0 holds the headings, so grid row r goes to sheet row r + 1. Rows 3 and 5 have nothing
    // but a running number and count as empty.
    const std::vector<QStringList> grid = {
        {"", "日期", "凭证号", "摘    要", "科目代码", "科目名称", "借   方", "贷   方"},
        {"1", "2023-05-02", "记-2", "管理费用", "6602", "管理费用", "300.00", ""},
        {"2", "2023-05-02", "记-2", "付款", "1001", "", "", "500.00"},
        {"3", "", "", "", "", "", "", ""},
        {"4", "2023-05-03", "记-3", "after the gap", "", "", "", ""},
        {"5", "", "", "", "", "", "", ""},
    };
    const int before = b.wb->SheetCount();
    QString error;
    ASSERT_TRUE(vouchers::exportRows(*b.wb, grid, &error)) << error.toStdString();
    ASSERT_EQ(b.wb->SheetCount(), before + 1);
    // The new sheet is taken to be the last one, so the export has to add it at the end.
    sheet::Worksheet* ws = b.wb->Sheets(b.wb->SheetCount());
    EXPECT_EQ(ws->UsedRange().RowsCount(), 5) << "the rows past an empty one go too, the empty grid rows below not";
    EXPECT_EQ(ws->Cells(5, 4).Text(), QStringLiteral("after the gap"));
    // Sheet row 4 is the gap: it stays as a blank row and the rows below do not move up.
    EXPECT_TRUE(ws->Cells(4, 4).Value().isEmpty());
    EXPECT_EQ(ws->Cells(1, 2).Text(), QStringLiteral("日期"));
    EXPECT_EQ(ws->Cells(1, 8).Text(), QStringLiteral("贷   方"));
    EXPECT_EQ(ws->Cells(3, 8).Text(), QStringLiteral("500.00"));
    EXPECT_EQ(ws->Cells(2, 4).Text(), QStringLiteral("管理费用"));
    // The running number is not exported, but its column is kept empty, so the other columns keep
    // their positions from the grid.
    for (int r = 1; r <= 3; ++r) EXPECT_TRUE(ws->Cells(r, 1).Value().isEmpty()) << r;
    EXPECT_TRUE(b.app->DisplayAlerts);
    EXPECT_TRUE(b.app->ScreenUpdating);

    // The failing export starts from a book that already holds the first one, so the count to
    // return to is taken here.
    const int now = b.wb->SheetCount();
    // The callback gets the new sheet, writes a cell and then throws. exportRows has to catch
    // that, hand the text over in error, take the half-written sheet away and put the application
    // settings back.
    const bool ok = vouchers::exportRows(*b.wb, grid, &error, [](sheet::Worksheet& w) {
        w.Cells(1, 1).setValue(CellValue::text(QStringLiteral("half")));
        throw std::runtime_error("disk full");
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains(QStringLiteral("disk full"))) << error.toStdString();
    EXPECT_EQ(b.wb->SheetCount(), now);
    EXPECT_TRUE(b.app->DisplayAlerts);
    EXPECT_TRUE(b.app->EnableEvents);
}

// The export read in place from a grid writes what the copy of its texts writes, a line
// without a date included.
TEST(VoucherListExport, ReadInPlaceEqualsTheCopy) {
    TreeBook b;
    // The last line has a number but no date. It is still written, as a row counts when it holds
    // any text beside its running number.
    const std::vector<QStringList> grid = {
        {"", "日期", "凭证号", "摘    要", "科目代码", "科目名称", "借   方", "贷   方"},
        {"1", "2023-05-02", "记-2", "管理费用", "6602", "管理费用", "300.00", ""},
        {"2", "2023-05-02", "记-2", "付款", "1001", "", "", "500.00"},
        {"3", "", "记-9", "after the gap", "", "", "", ""},
    };
    QString error;
    ASSERT_TRUE(vouchers::exportRows(*b.wb, grid, &error)) << error.toStdString();
    sheet::Worksheet* copied = b.wb->Sheets(b.wb->SheetCount());
    // Counted inside the reader, because a reader over a large grid is called for each cell and
    // repeated passes would show up here.
    int reads = 0;
    ASSERT_TRUE(vouchers::exportRows(
        *b.wb, int(grid.size()), [&](int r, int c) { ++reads; return grid[std::size_t(r)].value(c); }, &error))
        << error.toStdString();
    sheet::Worksheet* inPlace = b.wb->Sheets(b.wb->SheetCount());
    ASSERT_NE(copied, inPlace);
    EXPECT_EQ(inPlace->UsedRange().RowsCount(), 4);
    EXPECT_EQ(inPlace->Cells(4, 3).Text(), QStringLiteral("记-9"));
    // The cell by cell comparison includes column 1, which both exports have to leave blank.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 8; ++c) EXPECT_EQ(inPlace->Cells(r, c).Text(), copied->Cells(r, c).Text()) << r << "," << c;
    // Four rows of seven columns are 28 reads, and finding the last filled row may cost 7 more.
    // The bound of 35 leaves no room for a second full pass.
    EXPECT_LE(reads, 4 * 7 + 7) << "each cell read once for the write, the last row once more for its end";
}

// A list longer than one block of rows is written whole, block after block, past a gap.
TEST(VoucherListExport, ALongListIsWrittenWholeAcrossBlocks) {
    TreeBook b;
    constexpr int kLines = 40000;
    std::vector<QStringList> grid = {{"", "日期", "凭证号", "摘    要", "科目代码", "科目名称", "借   方", "贷   方"}};
    // The index in grid equals the line number, so line i belongs on sheet row i + 1. The debit is
    // filled on odd lines alone, which would reveal rows shifted by one.
    for (int i = 1; i <= kLines; ++i)
        grid.push_back({QString::number(i), QStringLiteral("2023-05-02"), QStringLiteral("记-%1").arg(i), QStringLiteral("摘要%1").arg(i),
                        QStringLiteral("1001"), QString(), i % 2 ? QStringLiteral("1.00") : QString(), QString()});
    grid.push_back({"x", "", "", "", "", "", "", ""});
    grid.push_back({"y", "2023-05-03", "记-0", "after the gap", "", "", "", ""});
    QString error;
    ASSERT_TRUE(vouchers::exportRows(*b.wb, grid, &error)) << error.toStdString();
    sheet::Worksheet* ws = b.wb->Sheets(b.wb->SheetCount());
    // The heading, 40000 lines, the empty row and the line after it: kLines + 3.
    EXPECT_EQ(ws->UsedRange().RowsCount(), kLines + 3);
    EXPECT_EQ(ws->Cells(kLines + 3, 4).Text(), QStringLiteral("after the gap"));
    // The first and last line, and those next to 16384 and twice that, where a block written at
    // the wrong offset would lose, repeat or shift rows.
    for (int line : {1, 16383, 16384, 16385, 32768, 32769, kLines}) {
        EXPECT_EQ(ws->Cells(line + 1, 3).Text(), QStringLiteral("记-%1").arg(line)) << line;
        EXPECT_EQ(ws->Cells(line + 1, 4).Text(), QStringLiteral("摘要%1").arg(line)) << line;
        EXPECT_EQ(ws->Cells(line + 1, 7).Text(), line % 2 ? QStringLiteral("1.00") : QString()) << line;
        EXPECT_TRUE(ws->Cells(line + 1, 1).Value().isEmpty()) << line;
    }
}

TEST(VoucherViewer, LinesTotalsAndDay) {
    struct Case { const char* name; int lines; int rows; const char* totalsNumber; };
    // The view has at least 8 line rows and then the totals, so 2 and 8 lines both give 9 rows.
    // Beyond that the rows follow the lines, and the totals row then carries the next running
    // number: 10 after 9 lines.
    const Case cases[] = {{"2 lines", 2, 9, ""}, {"8 lines", 8, 9, ""}, {"9 lines", 9, 10, "10"}, {"12 lines", 12, 13, "13"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeBook b;
        // The first line debits 1000 for each line that follows and the others credit 1000, so the
        // voucher balances at any length. The dates run on from the 5th, so the day checked below
        // can come from the first line alone.
        for (int i = 0; i < c.lines; ++i)
            b.line(3 + i, QStringLiteral("2024-03-%1").arg(5 + i, 2, 10, QLatin1Char('0')), QStringLiteral("记-5"), 1001,
                   i == 0 ? QVariant(1000.0 * (c.lines - 1)) : QVariant(), i == 0 ? QVariant() : QVariant(1000));
        const auto v = vouchers::buildViewer(table(b), 2024, 3, QStringLiteral("记-5"));
        ASSERT_EQ(int(v.rows.size()), c.rows);
        EXPECT_EQ(v.rows[0].value(0), QStringLiteral("1"));
        EXPECT_EQ(v.rows[std::size_t(c.rows - 1)].value(0), QString::fromUtf8(c.totalsNumber));
        EXPECT_EQ(v.rows[std::size_t(c.rows - 1)].value(1), vouchers::kTotalsText);
        const QString total = vb::Format(1000.0 * (c.lines - 1), QStringLiteral("Standard"));
        EXPECT_EQ(v.rows[std::size_t(c.rows - 1)].value(4), total);
        EXPECT_EQ(v.rows[std::size_t(c.rows - 1)].value(5), total);
        // Of these cases the one with 2 lines is the one with filler rows; they are blank in every
        // cell, the running number included.
        if (c.lines < 8) {
            EXPECT_EQ(v.rows[std::size_t(c.lines)].join(QString()), QString());
        }
        EXPECT_EQ(v.day, 5);
        EXPECT_EQ(v.dateLabel, QStringLiteral("2024  年  3  月  5 日"));
        EXPECT_TRUE(v.warning.isEmpty());
    }
}

TEST(VoucherViewer, MatchingRulesAndWarnings) {
    TreeBook b;
    // Rows 3 to 9. Rows 3 and 5 are the voucher looked for, with another between them. Row 6
    // differs in the year and row 7 in one character of the number, so neither may count. Rows 8
    // and 9 have the number 7 as a numeric cell.
    fill(b, {{"2024-03-09", QStringLiteral("记-5"), 1001, 100.004, QVariant()},
             {"2024-03-01", QStringLiteral("记-6"), 1001, 1, QVariant()},
             {"2024-03-02", QStringLiteral("记-5"), 1002, QVariant(), 100.001},
             {"2023-03-02", QStringLiteral("记-5"), 1002, 7, QVariant()},
             {"2024-03-02", QStringLiteral("記-5"), 1002, 7, QVariant()},
             {"2024-04-02", 7, 1002, 100, QVariant()},
             {"2024-04-02", 7, 1002, QVariant(), 100.01}});
    const readers::SheetColumns t = table(b);
    auto v = vouchers::buildViewer(t, 2024, 3, QStringLiteral("记-5"));
    EXPECT_EQ(v.lines, 2) << "scattered lines both count, other years and numbers not";
    EXPECT_EQ(v.day, 9) << "the day of the first line in table order";
    EXPECT_TRUE(v.warning.isEmpty()) << "100.004 and 100.001 are both 100.00";
    v = vouchers::buildViewer(t, 2024, 4, QStringLiteral("7"));
    EXPECT_EQ(v.lines, 2) << "a number in B matches by its text";
    // 100.00 against 100.01 differs by a whole cent, the smallest difference that gives the
    // warning.
    EXPECT_EQ(v.warning, QStringLiteral("借贷不平，请检查！"));
    // A voucher without lines is no error: the view comes back with 8 blank rows, totals of 0.00
    // and day 0, and zero against zero is balanced.
    v = vouchers::buildViewer(t, 2024, 5, QStringLiteral("记-5"));
    EXPECT_EQ(v.lines, 0);
    EXPECT_EQ(v.dateLabel, QStringLiteral("2024  年  5  月  0 日"));
    EXPECT_EQ(v.rows.size(), 9u);
    EXPECT_EQ(v.rows[8].value(4), QStringLiteral("0.00"));
    EXPECT_TRUE(v.warning.isEmpty());

    // Row 5 is the credit line of 记-5. An amount that does not read must stop the view with the
    // cell's address rather than count as zero in the totals.
    b.set(b.vouchers, 5, layout::vcCredit, QStringLiteral("一百"));
    // Caught by hand instead of with EXPECT_THROW because the message is checked too; ADD_FAILURE
    // reports the case in which nothing is thrown.
    try {
        vouchers::buildViewer(table(b), 2024, 3, QStringLiteral("记-5"));
        ADD_FAILURE() << "no error";
    } catch (const vouchers::VoucherListError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("G5"))) << e.message().toStdString();
    }
}

// The totals are sums of the lines in cents, each line as its cell shows it: fractions of a
// cent never add up to a cent the lines do not show.
TEST(VoucherViewer, TotalsAddTheLinesInCents) {
    struct Case { const char* name; QVariant dr1, dr2, cr; const char* debit; bool balanced; };
    // 0.1 and 0.2 are 10 and 20 cents and equal 30 exactly, which the doubles would not. 0.004
    // twice would sum to 0.008 and round to the 0.01 of the credit, but line by line it is 0.00
    // twice, so the voucher does not balance. 0.125 and 0.135 round to the even cents 0.12 and
    // 0.14, together 0.26.
    const Case cases[] = {
        {"float noise", 0.1, 0.2, 0.3, "0.30", true},
        {"fractions of a cent", 0.004, 0.004, 0.01, "0.00", false},
        {"halves to even per line", 0.125, 0.135, 0.26, "0.26", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeBook b;
        fill(b, {{"2024-03-09", QStringLiteral("记-5"), 1001, c.dr1, QVariant()},
                 {"2024-03-09", QStringLiteral("记-5"), 1001, c.dr2, QVariant()},
                 {"2024-03-09", QStringLiteral("记-5"), 1002, QVariant(), c.cr}});
        const auto v = vouchers::buildViewer(table(b), 2024, 3, QStringLiteral("记-5"));
        // Three lines are filled up to 8 rows, so index 8 is the totals row; cell 4 is its debit.
        EXPECT_EQ(v.rows[8].value(4), QString::fromUtf8(c.debit));
        EXPECT_EQ(v.warning.isEmpty(), c.balanced);
    }
    TreeBook b;
    // 1e20 is 1e22 in cents, beyond a 64-bit integer, so the sum cannot be held and the view has
    // to raise its error.
    fill(b, {{"2024-03-09", QStringLiteral("记-5"), 1001, 1e20, QVariant()}});
    EXPECT_THROW(vouchers::buildViewer(table(b), 2024, 3, QStringLiteral("记-5")), vouchers::VoucherListError);
}

TEST(VoucherViewer, EditRowScansTheWholeTable) {
    struct Case { const char* name; bool unsorted; int lastRow; int target; int expect; };
    // target 0 asks for 记-0, which no row has, and the answer is lastRow + 1. In the unsorted
    // table the dates fall from top to bottom, so a search that relied on ascending dates would
    // miss row 903.
    const Case cases[] = {
        {"found", false, 20, 12, 12},
        {"not found stops at the row below the last", false, 20, 0, 21},
        {"unsorted table", true, 1200, 3 + 900, 903},
        {"beyond row 80,002", false, 80010, 80005, 80005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeBook b;
        // Block indexes start at 1, so sheet row r is block row r - 2. The values go to the sheet
        // in one assignment, which matters for the case with 80010 rows.
        sheet::Block block(c.lastRow - 2, 2);
        for (int r = 3; r <= c.lastRow; ++r) {
            // Sorted: one day per 100 rows from 2023-01-01; unsorted: descending.
            const int day = c.unsorted ? (c.lastRow - r) / 100 : (r - 3) / 100;
            block(r - 2, 1) = CellValue::number(vb::DateSerial(2023, 1, 1) + day);
            block(r - 2, 2) = CellValue::text(QStringLiteral("记-%1").arg(r));
        }
        b.vouchers->RangeA1(QStringLiteral("A3")).Resize(block.rows(), 2).setValues(block);
        const readers::SheetColumns t = b.voucherColumns({1, 2});
        double date = vb::DateSerial(2023, 1, 1);
        QString no = QStringLiteral("记-0");
        if (c.target) {
            // The date is read back from the table, so the case needs no second copy of the rule
            // that made it.
            date = t.at(c.target, 1).asNumber();
            no = QStringLiteral("记-%1").arg(c.target);
        }
        EXPECT_EQ(vouchers::editRow(t, date, no), c.expect);
    }
    TreeBook b;
    // Row 4 has no date but does have a summary, so it is not blank. editRow stops there all the
    // same and never reaches 记-2 on row 5, unlike the tree and the list, which read on past such
    // rows.
    fill(b, {{"2023-05-01", QStringLiteral("记-1"), 1001, 1}, {"", QVariant(), QVariant()}, {"2023-05-01", QStringLiteral("记-2"), 1001, 1}});
    b.set(b.vouchers, 4, layout::vcSummary, QStringLiteral("x"));
    EXPECT_EQ(vouchers::editRow(b.voucherColumns({1, 2}), vb::DateSerial(2023, 5, 1), QStringLiteral("记-2")), 4)
        << "an empty A ends the scan";
}

TEST(VoucherViewer, AttachmentFolderAndPicture) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    QString folder, message;
    // The voucher number becomes part of a folder name, so one with a path separator, or one that
    // is just dots, is refused and named in the message.
    for (const char* bad : {"../x", "a\\b", "..", "."}) {
        EXPECT_FALSE(vouchers::attachmentFolder(base.path(), QStringLiteral("2024-03"), QString::fromUtf8(bad), &folder, &message)) << bad;
        EXPECT_TRUE(message.contains(QString::fromUtf8(bad))) << message.toStdString();
    }
    ASSERT_TRUE(vouchers::attachmentFolder(base.path(), QStringLiteral("2024-03"), QStringLiteral("记-5"), &folder, &message));
    EXPECT_EQ(folder, base.path() + QStringLiteral("/附件扫描/2024-03 记-5"));
    // attachmentFolder builds the path without creating the folder, and firstPicture takes a
    // missing folder as one without pictures.
    EXPECT_TRUE(vouchers::firstPicture(folder).isEmpty()) << "missing folder";

    struct Case { const char* name; QStringList files; const char* picture; };
    // The files are empty, so the choice rests on the names. In the third case b.bmp is created
    // first but a.jpeg is returned: the order is that of the names.
    const Case cases[] = {{"upper-case mask does not match", {"scan.JPG"}, ""},
                          {"text file skipped", {"a.txt", "b.png"}, "b.png"},
                          {"first in listing", {"b.bmp", "a.jpeg"}, "a.jpeg"},
                          {"empty folder", {}, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the files of the case before have to go first.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& f : c.files) {
            // Opening for writing is enough to create the file, and it is closed when the QFile
            // goes out of scope at the end of the round.
            QFile file(QDir(folder).filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const QString got = vouchers::firstPicture(folder);
        EXPECT_EQ(QFileInfo(got).fileName(), QString::fromUtf8(c.picture));
    }
}

namespace {

// A search block: rows 1..12, columns A..K, cells given as "B9=text" or "G5=#12" (a number)
// or "C3=_" (an empty text is never written; "_" leaves a cell empty among filled ones).
sheet::Block searchBlock(const QStringList& cells, int rows = 12) {
    sheet::Block b(rows, 11);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 11; ++c) b(r, c) = CellValue::text(QStringLiteral("-"));
    for (const QString& cell : cells) {
        const QString addr = cell.section(QLatin1Char('='), 0, 0), v = cell.section(QLatin1Char('='), 1);
        // A is column 1, so "B9" is column 2, row 9. A single letter is read, which is enough for
        // columns A to K.
        const int c = addr.at(0).unicode() - 'A' + 1, r = addr.mid(1).toInt();
        // The order decides: "_" empties the cell, a leading # makes a number, and the rest is
        // text. So "G8=1234.5" is a text and "G8=#1234.5" a number.
        if (v == QStringLiteral("_")) b(r, c) = CellValue();
        else if (v.startsWith(QLatin1Char('#'))) b(r, c) = CellValue::number(v.mid(1).toDouble());
        else b(r, c) = CellValue::text(v);
    }
    return b;
}

QString hitText(const vouchers::SearchHit& h) {
    // Row 0 marks a search without a hit, and its column is then not looked at.
    if (!h.row) return QStringLiteral("无查找结果");
    return QChar(QLatin1Char('A' + h.column - 1)) + QString::number(h.row);
}

} // namespace

TEST(VoucherTableSearch, OrderAndMatchRules) {
    // row and col are the selected cell from which the search starts; number switches from the
    // text rule to the number rule.
    struct Case { const char* name; QStringList cells; int row, col; const char* key; bool number; const char* hit; };
    // The search takes the cells right of the selection, the rows below it, then wraps to row 3,
    // so the headers in row 2 are met only when it starts above them. The wrap comes back as far
    // as the selection, which is how E6 finds itself. From K7 nothing is left in the row, and C12
    // comes before B7. In a key # stands for a digit, so 记-# finds 记-7 and not 记-X, and a[b] is a
    // class that matches ab.
    const Case cases[] = {
        {"after the selection in its row", {"G5=钥匙", "B9=钥匙"}, 5, 4, "钥匙", false, "G5"},
        {"then the rows below", {"G5=钥匙", "B9=钥匙"}, 5, 7, "钥匙", false, "B9"},
        {"wrap pass from row 3", {"G5=钥匙", "B9=钥匙"}, 9, 2, "钥匙", false, "G5"},
        {"K: not back in its row", {"K7=钥匙", "B7=钥匙", "C12=钥匙"}, 7, 11, "钥匙", false, "C12"},
        {"right of K: the whole row", {"B4=钥匙"}, 4, 13, "钥匙", false, "B4"},
        {"below the used range: from row 3", {"B4=钥匙", "B2=钥匙"}, 40, 1, "钥匙", false, "B4"},
        {"row 1 searches the headers", {"B2=凭证号", "B5=凭证号"}, 1, 1, "凭证号", false, "B2"},
        {"wrap never reaches the headers", {"B2=凭证号"}, 5, 1, "凭证号", false, "无查找结果"},
        {"only the selected cell", {"E6=钥匙"}, 6, 5, "钥匙", false, "E6"},
        {"number rule: the number only", {"B3=记-12", "F4=#112", "F5=#12", "F6=#1200"}, 3, 1, "12", true, "F5"},
        {"text rule: any text holding it", {"B3=记-12", "F4=#112", "F5=#12", "F6=#1200"}, 3, 1, "12", false, "B3"},
        {"text rule on numbers", {"F4=#112", "F5=#12"}, 3, 11, "12", false, "F4"},
        {"number rule on 1,234.5", {"G8=#1234.5"}, 3, 1, "1234.50", true, "G8"},
        {"number rule, a text never matches", {"G8=1234.5"}, 3, 1, "1234.5", true, "无查找结果"},
        {"key 0 finds an empty cell", {"D7=_"}, 3, 1, "0", true, "D7"},
        {"pattern kept", {"B6=记-7", "B5=记-X"}, 3, 1, "记-#", false, "B6"},
        {"case-sensitive", {"C5=Office"}, 3, 1, "office", false, "无查找结果"},
        {"unbalanced [ is literal", {"C5=a[b"}, 3, 1, "a[b", false, "C5"},
        {"valid class keeps its meaning", {"C5=ab", "C6=a[b]"}, 3, 1, "a[b]", false, "C5"},
        {"text rule, a key with a letter skips numbers", {"F4=#12", "C6=12a"}, 3, 1, "12a", false, "C6"},
        {"nowhere", {}, 5, 1, "钥匙", false, "无查找结果"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sheet::Block block = searchBlock(c.cells);
        EXPECT_EQ(hitText(vouchers::searchTable(block, c.row, c.col, QString::fromUtf8(c.key), c.number)), QString::fromUtf8(c.hit));
    }
}
