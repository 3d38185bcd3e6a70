// The voucher query without windows: the list's cells, bands and tree, the find, the voucher
// of a tree node, the loading table of a stored voucher, the delete and the viewer's content.

#include "database/vouchers/query.h"
#include "fixture.h"
#include "support/test_env.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace dbvouchers;
using namespace dbvoucherstest;

namespace {

// A stored line: date "yyyy-mm-dd", 凭证号, 凭证行号, amounts (negative: none).
StoredLine line(const char* date, const char* no, int lineNo, double debit = -1, double credit = -1,
                const char* summary = "摘要") {
    // Year and month are both read from the one date, so a line made here agrees with itself. The
    // line number is the caller's to set, and code and name are the same for every line.
    StoredLine l;
    const QDate d = QDate::fromString(QString::fromUtf8(date), QStringLiteral("yyyy-MM-dd"));
    l.date = vb::fromQDate(d);
    l.year = d.year();
    l.month = d.month();
    l.voucherNo = QString::fromUtf8(no);
    l.line = lineNo;
    l.summary = QString::fromUtf8(summary);
    l.code = QStringLiteral("1001");
    l.name = QStringLiteral("库存现金");
    // The sign decides whether an amount exists at all: -1 leaves the field unset, while 0 stores
    // a real amount of zero. A negative amount cannot be passed this way and has to be put in the
    // field afterwards.
    if (debit >= 0) l.debit = common::Amount::of(debit);
    if (credit >= 0) l.credit = common::Amount::of(credit);
    return l;
}

// n vouchers of two lines each in March 2024, 记-1 … 记-n.
std::vector<StoredLine> vouchersOfTwo(int n) {
    // Voucher i fills indexes 2i-2 and 2i-1, which are list rows 2i-1 and 2i. For 记-3 that is
    // indexes 4 and 5, rows 5 and 6, with 300 in debit and then 300 in credit.
    std::vector<StoredLine> out;
    for (int i = 1; i <= n; ++i) {
        // The byte array needs its own name because constData() points into it and both calls
        // below read it.
        const QByteArray no = QStringLiteral("记-%1").arg(i).toUtf8();
        out.push_back(line("2024-03-05", no.constData(), 1, 100 * i));
        out.push_back(line("2024-03-05", no.constData(), 2, -1, 100 * i));
    }
    return out;
}

// One value per row in list order, 1 or -1, so a whole list's banding compares as one vector.
std::vector<int> bands(const VoucherList& l) {
    std::vector<int> out;
    for (const ListRow& r : l.rows) out.push_back(r.band);
    return out;
}

// The keys keep the order of the nodes, so comparing them checks order and repeats together.
QStringList keys(const VoucherList& l) {
    QStringList out;
    for (const ListNode& n : l.nodes) out << n.key;
    return out;
}

} // namespace

TEST(QueryList, CellsBandsAndShading) {
    const VoucherList l = buildVoucherList({line("2024-03-05", "记-1", 1, 1234.5), line("2024-03-05", "记-1", 2, -1, 1234.5),
                                            line("2024-03-06", "记-2", 1, 0.5), line("2024-03-06", "记-2", 2, -1, 0.5),
                                            line("2024-03-07", "记-3", 1, 7), line("2024-03-07", "记-3", 2, -1, 7)});
    // The checks below index into the rows, so a wrong size has to end the test here.
    ASSERT_EQ(l.rows.size(), 6u);
    // cells() and cell() count rows from 1 and columns from 0, and column 0 is the row's own
    // number. The rows vector counts from 0, so rows[2] further down is list row 3, the first line
    // of 记-2.
    EXPECT_EQ(l.cells(1), (QStringList{"1", "2024-03-05", "记-1", "摘要", "1001", "库存现金", "1,234.50", ""}));
    // a missing amount stays an empty cell
    EXPECT_EQ(l.cell(2, 6), QString());
    EXPECT_EQ(l.cell(4, 7), QStringLiteral("0.50"));
    EXPECT_EQ(bands(l), (std::vector<int>{1, 1, -1, -1, 1, 1}));
    // Shaded rows are given as list rows counted from 1: the band is -1 at indexes 2 and 3, which
    // gives rows 3 and 4.
    EXPECT_EQ(shadedRows(l), (std::vector<int>{3, 4}));
    EXPECT_EQ(l.rows[2].key, (VoucherKey{2024, 3, QStringLiteral("记-2")}));
    EXPECT_EQ(l.rows[3].line, 2);
    // amounts as the "Standard" format writes them
    for (double v : {0.0, 0.05, -0.5, 12.3, 999.99, 1000.0, -1234567.89, 1e12 + 0.01}) {
        // The debit is set directly because line() would read -0.5 and -1234567.89 as no amount.
        StoredLine x = line("2024-03-05", "记-1", 1);
        x.debit = common::Amount::of(v);
        EXPECT_EQ(buildVoucherList({x}).cell(1, 6), vb::Format(v, QStringLiteral("Standard"))) << v;
    }

    struct Case { const char* name; std::vector<StoredLine> lines; std::vector<int> bands, shaded; };
    const Case cases[] = {
        // one 凭证号 in two neighbouring months is two vouchers
        {"same number, two months",
         {line("2024-03-31", "记-9", 1, 1), line("2024-03-31", "记-9", 2, -1, 1), line("2024-04-01", "记-9", 1, 1),
          line("2024-04-01", "记-9", 2, -1, 1)},
         {1, 1, -1, -1}, {3, 4}},
        // the walk starts at row 3: a second voucher beginning in row 2 is shaded from row 3
        {"one-line first voucher",
         {line("2024-03-01", "记-1", 1, 1), line("2024-03-02", "记-2", 1, 1), line("2024-03-02", "记-2", 2, -1, 1)},
         {1, -1, -1}, {3}},
        // 记-5 and 记-05 share 凭证号码 5: their lines interleave in the canonical order
        {"interleaved",
         {line("2024-03-01", "记-5", 1, 1), line("2024-03-01", "记-05", 1, 1), line("2024-03-01", "记-5", 2, -1, 1),
          line("2024-03-01", "记-05", 2, -1, 1)},
         {1, -1, 1, -1}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VoucherList v = buildVoucherList(c.lines);
        // Bands and shading are compared separately because they can differ. With bands 1, -1, 1,
        // -1 row 2 has the band -1 yet is not in the shaded list, since the walk begins at row 3;
        // row 4 alone remains.
        EXPECT_EQ(bands(v), c.bands);
        EXPECT_EQ(shadedRows(v), c.shaded);
    }
}

TEST(QueryList, TreeKeysOnceEach) {
    const VoucherList l = buildVoucherList({line("2022-12-31", "记-12", 1, 1), line("2022-12-31", "记-12", 2, -1, 1),
                                            line("2023-01-03", "记-1", 1, 1), line("2023-01-03", "记-1", 2, -1, 1),
                                            line("2023-01-04", "记-2", 1, 1), line("2023-01-04", "记-2", 2, -1, 1)});
    // Two years, two months and three vouchers make seven nodes. The loop runs to the list's own
    // size, so a longer list would read past the expected array if this did not stop it.
    ASSERT_EQ(l.nodes.size(), 7u);
    // Each parent stands before its children, and a parentKey repeats the key of an earlier node.
    // The empty parentKey marks a year at the top level.
    const ListNode expected[] = {{"A2022", "2022年度", ""},        {"A202212", "12月份", "A2022"},
                                 {"A202212记-12", "记-12", "A202212"}, {"A2023", "2023年度", ""},
                                 {"A202301", "01月份", "A2023"},    {"A202301记-1", "记-1", "A202301"},
                                 {"A202301记-2", "记-2", "A202301"}};
    for (std::size_t i = 0; i < l.nodes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l.nodes[i].key, expected[i].key);
        EXPECT_EQ(l.nodes[i].text, expected[i].text);
        EXPECT_EQ(l.nodes[i].parentKey, expected[i].parentKey);
    }
    EXPECT_EQ(voucherKey({2023, 5, QStringLiteral("记-12")}), QStringLiteral("A202305记-12"));
    // The month is padded to two digits, so May 2023 gives A202305, seven characters. A year key
    // is the letter and four digits, five characters.
    EXPECT_EQ(monthKey(2023, 5).size(), 7);
    EXPECT_EQ(yearKey(2023).size(), 5);

    // a key that would repeat is added once: interleaved 记-5 / 记-05, and a month that
    // comes back after another (年 and 日期 disagreeing on an imported line)
    const VoucherList again = buildVoucherList({line("2024-03-01", "记-5", 1, 1), line("2024-03-01", "记-05", 1, 1),
                                                line("2024-03-01", "记-5", 2, -1, 1), line("2024-04-01", "记-1", 1, 1),
                                                line("2024-03-20", "记-5", 3, -1, 1)});
    // Five lines give six keys. The third line repeats 记-5 and adds nothing; the fifth comes back
    // to March after April and finds its year, month and voucher keys already there.
    EXPECT_EQ(keys(again), (QStringList{"A2024", "A202403", "A202403记-5", "A202403记-05", "A202404", "A202404记-1"}));
}

TEST(QueryFind, RowsAfterTheCurrentThenFromTheTop) {
    // 记-1 … 记-4 of two lines; 记-2 holds the amount 1,234.50, 记-1's first line and 记-4's
    // second line the text 差旅
    std::vector<StoredLine> lines = vouchersOfTwo(4);
    // Indexes 0, 7 and 2 are list rows 1, 8 and 3. The amount replaces the debit of 记-2 alone; its
    // credit in row 4 stays 200.
    lines[0].summary = QStringLiteral("报销差旅费");
    lines[7].summary = QStringLiteral("差旅补助");
    lines[2].debit = common::Amount::of(1234.5);
    const VoucherList l = buildVoucherList(lines);
    // Four vouchers of two lines fill rows 1 to 8, so 9 is the first row below them.
    const int afterBuild = 9;   // row n + 1
    struct Case { const char* text; int current, row, last; };
    const Case cases[] = {
        {"1234.5", afterBuild, 3, 4},        // commas taken out of amounts
        {"1,234", afterBuild, 0, 0},         // the amount's commas are not searched
        {"差旅", afterBuild, 8, 8},          // rows 2 … n first: the last voucher, to the list's end
        {"差旅", 8, 1, 2},                   // then from row 1
        {"差旅", 2, 8, 8},                   // and round again
        {"记-3", 0, 5, 6},
        {"记-3", 6, 5, 6},                   // the only match: found again from the top
        {"", afterBuild, 0, 0},
        {"没有", afterBuild, 0, 0},
        {"2024-03-05", 4, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.current));
        // The hit gives the first matching row and the last row of its voucher, or 0 and 0 for no
        // match. From row 2, 差旅 is looked for in rows 3 to 8 and met in row 8; from row 8 nothing
        // is left below, so the search starts over and stops in row 1.
        const FindHit h = findInList(l, QString::fromUtf8(c.text), c.current);
        EXPECT_EQ(h.row, c.row);
        EXPECT_EQ(h.last, c.last);
    }
    // a list of two lines: the match in row 1 is reached by the wrap
    std::vector<StoredLine> twoLines = vouchersOfTwo(1);
    twoLines[0].summary = QStringLiteral("首行");
    // Row 3 is one past the two lines, so row 2 is tried first and row 1 after it.
    const FindHit two = findInList(buildVoucherList(twoLines), QStringLiteral("首行"), 3);
    EXPECT_EQ(two.row, 1);
    EXPECT_EQ(two.last, 2);
    struct Top { int row, top; };
    // Up to row 25 the list stays at its top. From row 26 the top row is ten less than the match:
    // 26 gives 16 and 100 gives 90.
    for (const Top t : {Top{1, 1}, Top{25, 1}, Top{26, 16}, Top{100, 90}}) EXPECT_EQ(findTopRow(t.row), t.top) << t.row;
}

TEST(QueryTree, NodeFindsItsFirstVoucher) {
    // The list built here has 记-1 of December 2023 in rows 1 and 2, March's 记-1 to 记-3 in rows 3
    // to 8, and the three lines of 记-4 in rows 9 to 11. The number 记-1 stands in both years, so a
    // node must be matched on its year and month too.
    std::vector<StoredLine> lines{line("2023-12-01", "记-1", 1, 1), line("2023-12-01", "记-1", 2, -1, 1)};
    for (const StoredLine& l : vouchersOfTwo(3)) lines.push_back(l);
    lines.push_back(line("2024-03-09", "记-4", 1, 1));
    lines.push_back(line("2024-03-09", "记-4", 2, 1));
    lines.push_back(line("2024-03-09", "记-4", 3, -1, 2));
    const VoucherList l = buildVoucherList(lines);
    struct Case { const char* key; int first, count; };
    const Case cases[] = {
        {"A2024", 3, 2},          // a year: its first voucher only
        {"A2023", 1, 2},
        {"A202403", 3, 2},
        {"A202403记-2", 5, 2},
        {"A202403记-4", 9, 3},    // the last voucher runs to the end of the list
        {"A202402", 0, 0},        // matches no row
        {"A202403记-9", 0, 0},
        {"A2025", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The run is a first row counted from 1 and a number of rows. For a year or month key the
        // count is that of one voucher: A202403 gives row 3 and 2 rows, though March fills nine.
        const NodeRun r = locateNode(l, QString::fromUtf8(c.key));
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.count, c.count);
    }
    struct Top { int first, top; };
    // The tree scrolls by another rule than the find: row 23 still shows from the top, and from
    // row 24 the top row is eight less, so 24 gives 16 and 30 gives 22.
    for (const Top t : {Top{1, 1}, Top{23, 1}, Top{24, 16}, Top{30, 22}}) EXPECT_EQ(nodeTopRow(t.first), t.top) << t.first;
}

TEST(QueryLoad, EntryRowsAndOpenedColumns) {
    struct Case { int lines, gridRows; };
    // The grid has at least 10 rows, and otherwise two more than the voucher has lines: 8 lines
    // still give 10, 9 give 11 and 11 give 13.
    for (const Case c : {Case{1, 10}, Case{5, 10}, Case{8, 10}, Case{9, 11}, Case{11, 13}}) {
        std::vector<StoredLine> v;
        for (int i = 1; i <= c.lines; ++i) v.push_back(line("2024-03-05", "记-1", i, 1));
        const EntryLoad load = entryLoad(v);
        EXPECT_EQ(load.gridRows, c.gridRows) << c.lines;
        EXPECT_EQ(int(load.rows.size()), c.lines);
        // Plain lines in local currency must leave the item, foreign currency and quantity columns
        // closed.
        EXPECT_FALSE(load.openItem || load.openForeign || load.openQuantity);
    }
    StoredLine foreign = line("2024-03-05", "记-1", 1, -1, 1234.5, "付外币");
    foreign.foreignCredit = 100;
    StoredLine quantity = line("2024-03-05", "记-1", 2, 1234.5);
    quantity.quantityDebit = 2.5;
    quantity.unitPrice = 493.8;
    const EntryLoad a = entryLoad({foreign});
    EXPECT_TRUE(a.openForeign);
    EXPECT_FALSE(a.openQuantity || a.openItem);
    const DraftRow& r = a.rows[0];
    EXPECT_EQ(r.cell(ecSummary), QStringLiteral("付外币"));
    // Foreign amounts, quantities and unit prices are written as plain numbers, while the local
    // amount gets commas and two decimals: 100 here against 1,234.50 below.
    EXPECT_EQ(r.cell(ecForeignCredit), QStringLiteral("100"));
    EXPECT_EQ(r.cell(ecForeignDebit), QString());
    EXPECT_EQ(r.cell(ecRate), QString());
    EXPECT_EQ(r.cell(ecDebit), QString());
    EXPECT_EQ(r.cell(ecCredit), QStringLiteral("1,234.50"));
    const EntryLoad b = entryLoad({quantity});
    EXPECT_TRUE(b.openQuantity);
    EXPECT_FALSE(b.openForeign);
    EXPECT_EQ(b.rows[0].cell(ecQuantityDebit), QStringLiteral("2.5"));
    EXPECT_EQ(b.rows[0].cell(ecUnitPrice), QStringLiteral("493.8"));
    StoredLine item = line("2024-03-05", "记-1", 1, 1);
    item.item = QStringLiteral("1001");
    EXPECT_TRUE(entryLoad({item}).openItem);

    struct Number { const char* no; const char* box; };
    // The box keeps the number without its word or leading zeros. 记-5 and 记-05 both show 5, so the
    // box text alone does not tell which voucher is meant.
    for (const Number n : {Number{"记-5", "5"}, Number{"记-05", "5"}, Number{"转-3", "3"}, Number{"记-12", "12"}})
        EXPECT_EQ(numberBoxText(QString::fromUtf8(n.no)), QString::fromUtf8(n.box)) << n.no;
    VoucherKey k;
    // The key takes the year and month from the date text and drops the day. A text that is no
    // date, such as 合计, gives false.
    EXPECT_TRUE(voucherOfRow(QStringLiteral("2024-03-05"), QStringLiteral("记-5"), &k));
    EXPECT_EQ(k, (VoucherKey{2024, 3, QStringLiteral("记-5")}));
    EXPECT_FALSE(voucherOfRow(QStringLiteral("合计"), QStringLiteral("记-5"), &k));
    EXPECT_EQ(deleteQuestion({2024, 3, QStringLiteral("记-5")}), QStringLiteral("确定要删除  2024年3月份记-5 号凭证?"));
}

TEST(QueryViewer, RowsTotalsWarningAndDate) {
    struct Case { int lines; std::size_t rows; };
    // There are at least eight line rows, and the total follows them: 8 lines give 9 rows, 9 give
    // 10, and no lines still give 9.
    for (const Case c : {Case{8, 9}, Case{9, 10}, Case{0, 9}}) {
        std::vector<StoredLine> v;
        for (int i = 1; i <= c.lines; ++i) v.push_back(line("2024-03-05", "记-12", i, i % 2 ? 10 : -1, i % 2 ? -1 : 10));
        // The date label is made from the year, month and day passed in, so it is filled even when
        // there are no lines to take a date from.
        const vouchers::ViewerContent view = viewerContent(v, 2024, 3, 5);
        SCOPED_TRACE(c.lines);
        ASSERT_EQ(view.rows.size(), c.rows);
        // the total in the last row, 0.00 and 0.00 for a voucher not found
        EXPECT_EQ(view.rows.back().value(1), vouchers::kTotalsText);
        EXPECT_EQ(view.rows.back().value(0), QString());
        EXPECT_EQ(view.dateLabel, QStringLiteral("2024  年  3  月  5 日"));
    }
    struct Balance { double debit, credit; bool warned; };
    // 100.004 and 100.001 are both 100.00 to the cent and raise no warning; a difference of one
    // cent does.
    for (const Balance b : {Balance{100.004, 100.001, false}, Balance{100.00, 99.99, true}, Balance{0, 0, false}}) {
        const vouchers::ViewerContent v =
            viewerContent({line("2024-03-05", "记-1", 1, b.debit), line("2024-03-05", "记-1", 2, -1, b.credit)}, 2024, 3, 5);
        EXPECT_EQ(v.warning, b.warned ? QStringLiteral("借贷不平，请检查！") : QString()) << b.debit << " " << b.credit;
    }
    const vouchers::ViewerContent v =
        viewerContent({line("2024-03-05", "记-1", 1, 2860), line("2024-03-05", "记-1", 2, -1, 2860)}, 2024, 3, 5);
    EXPECT_EQ(v.rows[0], (QStringList{"1", "摘要", "1001", "库存现金", "2,860.00", ""}));
    // Index 8 is the ninth row: two lines, six blank rows, then the total.
    EXPECT_EQ(v.rows[8], (QStringList{"", vouchers::kTotalsText, "", "", "2,860.00", "2,860.00"}));
}

TEST(QueryStore, RangesAndDelete) {
    zt::test::ScratchDir dir;
    const QString mdb = newAccountSet(dir, 1);
    {
        // The writing connection closes with this block, before the one that reads the ranges is
        // opened.
        db::Connection c(mdb, store::accountSetRequirements());
        const RawLine raw[] = {{"2023-12-31", "记-1", "记-", Variant(1), 1, "1001", "库存现金", 5, 0},
                               {"2023-12-31", "记-1", "记-", Variant(1), 2, "1001", "库存现金", 0, 5},
                               {"2024-02-01", "记-1", "记-", Variant(1), 1, "1001", "库存现金", 6, 0},
                               {"2024-02-01", "记-1", "记-", Variant(1), 2, "1001", "库存现金", 0, 6},
                               {"2024-03-05", "记-5", "记-", Variant(5), 1, "1001", "库存现金", 7, 0},
                               {"2024-03-05", "记-5", "记-", Variant(5), 2, "1001", "库存现金", 0, 7}};
        for (const RawLine& l : raw) addRaw(c, l);
    }
    db::Connection c(mdb, store::accountSetRequirements());
    struct Case { int range; std::size_t lines; };
    // A range is one of the named constants or a year as a plain number. With March 2024 as the
    // current month, the month holds 2 lines, the year 4 and the whole set 6; a year without
    // vouchers gives an empty result.
    for (const Case r : {Case{kRangeMonth, 2}, Case{kRangeYear, 4}, Case{kRangeAll, 6}, Case{2023, 2}, Case{2022, 0}})
        EXPECT_EQ(readRange(c, r.range, 2024, 3).size(), r.lines) << r.range;
    // The return value is the number of lines removed, so deleting the same voucher again gives 0
    // rather than an error.
    EXPECT_EQ(deleteVoucher(mdb, {2024, 3, QStringLiteral("记-5")}), 2);
    EXPECT_EQ(deleteVoucher(mdb, {2024, 3, QStringLiteral("记-5")}), 0);
    // the same number in another month stays
    EXPECT_EQ(count(c, QStringLiteral("凭证号='记-1'")), 4);
}

// dbtool show-voucher and delete-voucher on the sample: January's 记-9 as the viewer shows
// it, deleted once, then gone; arguments that name no voucher.
TEST(QueryTool, ShowAndDelete) {
    zt::test::ScratchDir dir;
    const QString mdb = sampleCopy(dir);
    const QString tool = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("dbtool"));
    auto run = [&](QStringList args, QString* out, QString* err = nullptr) {
        // The file goes in behind the command word, so callers pass the command first and leave
        // the path out: show-voucher, path, 2025, 1, 记-9.
        args.insert(1, mdb);
        QProcess p;
        p.start(tool, args);
        p.waitForFinished(zt::test::kProcessWaitMs);
        *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err) *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString out, err;
    ASSERT_EQ(run({"show-voucher", "2025", "1", "记-9"}, &out), 0);
    const QStringList shown = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One date line, eight line rows and the total make ten. Blank rows survive the split because
    // their tabs keep them from being empty.
    ASSERT_EQ(shown.size(), 10);
    EXPECT_EQ(shown[0], QStringLiteral("2025  年  1  月  15 日"));
    EXPECT_EQ(shown[1], QStringLiteral("1\t张伟报销广州出差差旅费\t560204\t管理费用-差旅费\t2,860.00\t"));
    EXPECT_EQ(shown[9], QStringLiteral("\t") + vouchers::kTotalsText + QStringLiteral("\t\t\t2,860.00\t2,860.00"));
    EXPECT_FALSE(out.contains(vouchers::kUnbalancedWarning));

    ASSERT_EQ(run({"delete-voucher", "2025", "1", "记-9"}, &out), 0);
    // The delete prints each line it removed, with date and number in front and amounts without
    // commas, 2860.00 where the viewer's text has 2,860.00.
    EXPECT_EQ(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"2025-01-15\t记-9\t1\t张伟报销广州出差差旅费\t560204\t管理费用-差旅费\t2860.00\t\t3003\t",
                           "2025-01-15\t记-9\t2\t张伟报销广州出差差旅费\t1221\t其他应收款\t\t2860.00\t4001\t"}));
    // Exit code 1 means the arguments were good but the voucher is not there; the reason goes to
    // the error output and the standard output stays empty.
    EXPECT_EQ(run({"delete-voucher", "2025", "1", "记-9"}, &out, &err), 1);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(err.contains(QStringLiteral("凭证 2025年1月 记-9 不存在，没有删除任何凭证行。"))) << err.toStdString();
    // a voucher not there is named, not shown as an empty one
    EXPECT_EQ(run({"show-voucher", "2025", "1", "记-9"}, &out, &err), 1);
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("没有找到凭证：2025年1月 记-9。"))) << err.toStdString();
    struct Bad { QStringList args; };
    // Exit code 2 is for arguments that cannot name a voucher: month 13, a missing number, a year
    // not in digits, and an empty number.
    for (const Bad& b : {Bad{{"show-voucher", "2025", "13", "记-9"}}, Bad{{"delete-voucher", "2025", "1"}},
                         Bad{{"delete-voucher", "二零二五", "1", "记-1"}}, Bad{{"show-voucher", "2025", "1", ""}}})
        EXPECT_EQ(run(b.args, &out), 2) << b.args.join(QLatin1Char(' ')).toStdString();
    // the other vouchers of January stay
    db::Connection c(mdb, store::accountSetRequirements());
    EXPECT_EQ(count(c, QStringLiteral("月=1 AND 凭证号='记-8'")), 2);
}
