// The database statements of results against the workbook format's on the same books, through
// the two tools: the sample account set for January-March (the closing credits to 本年利润 as
// each month's net profit, the project statements adding up, the page's texts against its
// export), generated books of both tools with the same arguments, every month, and a
// non-profit book's releases from restriction of every shape in both formats against the
// balance sheet.
#include "platform/sheet/model.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Path of a file below the directory named by ZT_BIN_DIR, which has to be set for these tests; the
// sample books are taken from its templates folder.
QString bin(const QString& file) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(file); }

// The assertion leaves this helper only, not the test that called it, so after a failed tool the
// test goes on and fails again when it reads the output. The first message, with the command and
// the tool's output, is the one to look at.
void run(const QString& tool, const QStringList& args) {
    QString out;
    ASSERT_EQ(zt::test::runTool(tool, args, &out), 0) << tool.toStdString() << ' ' << args.join(' ').toStdString() << '\n' << out.toStdString();
}

struct Sheet {
    // Kept as a member because ws is a plain pointer into a workbook opened through it, so the
    // application has to live as long as the cells are read.
    sheet::Application xl;
    sheet::Worksheet* ws = nullptr;
    explicit Sheet(const QString& path) {
        sheet::Workbook* wb = xl.Open(path);
        // The totals in the files are recalculated before any cell is read, so the comparisons
        // cover the formulas and not just values stored with the file.
        wb->Calculate();
        ws = wb->Sheets(QStringLiteral("利润表"));
    }
    // A cell as an amount in cents: a number, or 0 for nothing.
    qint64 cents(int r, int c) const {
        // Rounding is needed because amounts are doubles: 0.29 * 100 is 28.999999999999996, which
        // a plain cast would turn into 28. An empty cell and a 0 both give 0, so a comparison in
        // cents does not notice whether a zero is shown or left blank.
        const sheet::CellValue v = ws->Cells(r, c).Value();
        return v.isNumber() ? qint64(std::llround(v.asNumber() * 100)) : 0;
    }
    QString text(int r, int c) const { return ws->Cells(r, c).Value().isText() ? ws->Cells(r, c).Value().asText() : QString(); }
};

// A page text as cents: "1,234.50" -> 123450, empty -> 0.
qint64 cents(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char(','));
    return t.isEmpty() ? 0 : qint64(std::llround(t.toDouble() * 100));
}

using Grid = std::vector<QStringList>;
Grid readTsv(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    Grid g;
    // Only lines without a single character are dropped, such as the one after the final line
    // break. A row of empty cells still has its tabs and is kept, and split keeps the empty cells,
    // so row and column numbers match the page.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) g.push_back(QString::fromUtf8(line).split(QLatin1Char('\t')));
    return g;
}

// 利润表 of booktool (C year to date, D month, E previous year) against dbtool's export (C the
// period, D the year to date, E the previous year), rows 5-36, every amount.
void expectSameIncome(const QString& workbookOut, const QString& databaseOut, const std::string& label) {
    const Sheet wb(workbookOut), db(databaseOut);
    ASSERT_TRUE(wb.ws && db.ws) << label;
    // Confirms that the database export starts with the month before the columns are crossed
    // below; with the other order, month and year would be compared wrongly.
    EXPECT_EQ(db.text(4, 3), QStringLiteral("本月金额")) << label;
    for (int r = 5; r <= 36; ++r) {
        EXPECT_EQ(db.cents(r, 3), wb.cents(r, 4)) << label << " row " << r << " month";
        EXPECT_EQ(db.cents(r, 4), wb.cents(r, 3)) << label << " row " << r << " year";
        EXPECT_EQ(db.cents(r, 5), wb.cents(r, 5)) << label << " row " << r << " previous year";
    }
}

} // namespace

TEST(DbIncomeIdentity, SampleAccountSet) {
    zt::test::ScratchDir dir;
    qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
    const QString mdb = dir.file(QStringLiteral("示例账套.mdb")), xlsx = dir.file(QStringLiteral("示例账套.xlsx"));
    // The test works on copies in the scratch directory, so the templates stay as they are for
    // other runs. The two files hold the same books in the two formats, which is what makes the
    // comparison further down possible.
    ASSERT_TRUE(QFile::copy(bin(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    ASSERT_TRUE(QFile::copy(bin(QStringLiteral("templates/示例账套.xlsx")), xlsx));
    // the closing vouchers' credits to 本年利润 of January-March
    const qint64 closing[] = {1783177, 1465892, 1504482};
    // Sums the months as the loop advances, so February expects 17,831.77 + 14,658.92 = 32,490.69
    // to date. The months must therefore run in order from January.
    qint64 toDate = 0;
    for (int month = 1; month <= 3; ++month) {
        const QString m = QString::number(month), label = QStringLiteral("month %1").arg(month);
        const QString tsv = dir.file(QStringLiteral("d%1.tsv").arg(month)), d = dir.file(QStringLiteral("d%1.xlsx").arg(month));
        run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb, QStringLiteral("2025"), m, QStringLiteral("is-se"), tsv});
        // The same statement as the call before, differing only in the output file: the .tsv gives
        // the page's texts and the .xlsx the export, and the two are compared below.
        run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb, QStringLiteral("2025"), m, QStringLiteral("is-se"), d});
        const Grid g = readTsv(tsv);
        // Heading row and 32 lines; asserted because the rows are indexed from here on.
        ASSERT_EQ(g.size(), 33u);
        toDate += closing[month - 1];
        EXPECT_EQ(cents(g[32][3]), closing[month - 1]) << label.toStdString();
        EXPECT_EQ(cents(g[32][4]), toDate) << label.toStdString();
        for (int r = 1; r <= 32; ++r) {
            if (r == 21 || r == 30 || r == 32) continue;
            EXPECT_EQ(g[std::size_t(r)][5], QString()) << "previous year, row " << r;
        }
        // the page's texts and its export agree, totals recalculated
        const Sheet exported(d);
        ASSERT_TRUE(exported.ws);
        for (int r = 1; r <= 32; ++r)
            for (int c = 3; c <= 5; ++c) EXPECT_EQ(exported.cents(r + 4, c), cents(g[std::size_t(r)][c])) << "export row " << r << " column " << c;
        // The month is padded to two digits, so January has to appear as 01.
        EXPECT_TRUE(exported.text(2, 1).endsWith(QStringLiteral("2025 年 %1 月份").arg(month, 2, 10, QLatin1Char('0'))))
            << exported.text(2, 1).toStdString();
        // 业务招待费 carries an item on every line: the items' statements add up to it
        qint64 items = 0, itemsToDate = 0;
        // These four have to be all the items that occur on 业务招待费 in the sample, otherwise the
        // sums fall short of the full statement's row 16.
        for (const char* item : {"3001", "3002", "3003", "3004"}) {
            const QString p = dir.file(QStringLiteral("i%1-%2.tsv").arg(QString::fromLatin1(item)).arg(month));
            run(QStringLiteral("dbtool"),
                {QStringLiteral("statement"), mdb, QStringLiteral("2025"), m, QStringLiteral("is-se"), p, QStringLiteral("--item"), QString::fromLatin1(item)});
            const Grid ig = readTsv(p);
            items += cents(ig[16][3]);
            itemsToDate += cents(ig[16][4]);
        }
        EXPECT_EQ(items, cents(g[16][3])) << label.toStdString();
        EXPECT_EQ(itemsToDate, cents(g[16][4])) << label.toStdString();
        // Makes sure that the two equalities above compare real amounts; with no entertainment
        // expense at all they would hold as 0 = 0.
        EXPECT_NE(itemsToDate, 0) << label.toStdString();
        // against the workbook format's statement of the same books, plain and for one item
        const QString w = dir.file(QStringLiteral("w%1.xlsx").arg(month));
        // The workbook tool calls the statement is3, the database tool is-se; both are run for the
        // same year and month, and the helper takes care of their different column order.
        run(QStringLiteral("booktool"), {QStringLiteral("statement"), xlsx, QStringLiteral("2025"), m, QStringLiteral("is3"), w});
        expectSameIncome(w, d, label.toStdString());
        const QString wi = dir.file(QStringLiteral("wi%1.xlsx").arg(month)), di = dir.file(QStringLiteral("di%1.xlsx").arg(month));
        run(QStringLiteral("booktool"), {QStringLiteral("statement"), xlsx, QStringLiteral("2025"), m, QStringLiteral("is3"), wi, QStringLiteral("--item"), QStringLiteral("3003")});
        run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb, QStringLiteral("2025"), m, QStringLiteral("is-se"), di, QStringLiteral("--item"), QStringLiteral("3003")});
        // With the item on both sides the lines of every amount column have to agree again, which
        // tests the item match of the two formats against each other.
        expectSameIncome(wi, di, label.toStdString() + " item 3003");
        // Only the code 3003 was given on the command line, so the name in the brackets must have
        // been looked up in the books.
        EXPECT_TRUE(Sheet(di).text(3, 1).endsWith(QStringLiteral("【3003 销售部】"))) << Sheet(di).text(3, 1).toStdString();
    }
}

TEST(DbIncomeIdentity, GeneratedBooksEveryMonth) {
    zt::test::ScratchDir dir;
    qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
    // Ends with the option --system, whose value is appended by each call, so it has to stay the
    // last element.
    const QStringList size{QStringLiteral("150"), QStringLiteral("3000"), QStringLiteral("--system")};
    const QString xlsx0 = dir.file(QStringLiteral("g0.xlsx")), mdb1 = dir.file(QStringLiteral("g1.mdb"));
    const QString xlsx10 = dir.file(QStringLiteral("g10.xlsx")), mdb10 = dir.file(QStringLiteral("g10.mdb"));
    // The two tools number the system differently: 0 in booktool is compared with 1 in dbtool,
    // while 10 is the non-profit books in both. The size arguments are identical, since the
    // comparison needs the same generated postings on both sides.
    run(QStringLiteral("booktool"), QStringList{QStringLiteral("generate"), xlsx0} + size + QStringList{QStringLiteral("0")});
    run(QStringLiteral("dbtool"), QStringList{QStringLiteral("generate"), mdb1} + size + QStringList{QStringLiteral("1")});
    run(QStringLiteral("booktool"), QStringList{QStringLiteral("generate"), xlsx10} + size + QStringList{QStringLiteral("10")});
    run(QStringLiteral("dbtool"), QStringList{QStringLiteral("generate"), mdb10} + size + QStringList{QStringLiteral("10")});
    // Set as soon as one month shows a transfer and checked after the loop. Without it the
    // transfer checks would also pass on books in which that row is 0 all year.
    bool anyTransfer = false;
    for (int month = 1; month <= 12; ++month) {
        const QString m = QString::number(month);
        const std::string label = "month " + std::to_string(month);
        // Prefixes the month, as in 3-np1.tsv, so no month reads a file left by another one.
        auto out = [&](const char* name) { return dir.file(QStringLiteral("%1-%2").arg(month).arg(QString::fromLatin1(name))); };
        run(QStringLiteral("booktool"), {QStringLiteral("statement"), xlsx0, QStringLiteral("2025"), m, QStringLiteral("is3"), out("w3.xlsx")});
        run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb1, QStringLiteral("2025"), m, QStringLiteral("is-se"), out("se.xlsx")});
        // By December the loop has covered each month's column as well as year-to-date sums of
        // every length.
        expectSameIncome(out("w3.xlsx"), out("se.xlsx"), label);

        run(QStringLiteral("booktool"), {QStringLiteral("statement"), xlsx10, QStringLiteral("2025"), m, QStringLiteral("is2"), out("w2.xlsx")});
        run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb10, QStringLiteral("2025"), m, QStringLiteral("is-np1"), out("np1.xlsx")});
        run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb10, QStringLiteral("2025"), m, QStringLiteral("is-np1"), out("np1.tsv")});
        run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb10, QStringLiteral("2025"), m, QStringLiteral("is-np2"), out("np2.tsv")});
        {
            const Sheet wb(out("w2.xlsx")), db(out("np1.xlsx"));
            ASSERT_TRUE(wb.ws && db.ws) << label;
            // every line, the transfer's T, -T and 0 included
            for (int r = 6; r <= 26; ++r)
                for (int c = 3; c <= 8; ++c) EXPECT_EQ(db.cents(r, c), wb.cents(r, c)) << label << " row " << r << " column " << c;
            // Columns 3 and 6 begin the two groups of three, period and year. In each, what
            // unrestricted net assets gain on row 25 is what the restricted ones lose, so the
            // group's total is 0.
            for (int c : {3, 6}) {
                EXPECT_EQ(wb.cents(25, c + 1), -wb.cents(25, c)) << label << " transfer, column " << c + 1;
                EXPECT_EQ(wb.cents(25, c + 2), 0) << label;
                if (wb.cents(25, c)) anyTransfer = true;
            }
        }
        const Grid np1 = readTsv(out("np1.tsv")), np2 = readTsv(out("np2.tsv"));
        // The first layout has two heading rows and the second one, which is why the sizes differ
        // by one although both have 21 rows below.
        ASSERT_EQ(np1.size(), 23u);
        ASSERT_EQ(np2.size(), 22u);
        for (int r = 1; r <= 21; ++r) {
            // Row 20 is the transfer. The second layout writes the amount that moved, while the
            // first layout's total column nets it to nothing, so the two cannot be equal.
            if (r == 20) continue;
            // Row r of the second layout is row r + 1 of the first, and its single amounts are the
            // first layout's totals: column 3 against 5 for the month, column 4 against 8 for the
            // year.
            EXPECT_EQ(cents(np2[std::size_t(r)][3]), cents(np1[std::size_t(r + 1)][5])) << label << " row " << r;
            EXPECT_EQ(cents(np2[std::size_t(r)][4]), cents(np1[std::size_t(r + 1)][8])) << label << " row " << r;
        }
        // The last row is total income on row 9 less total expenses on row 19. The transfer on row
        // 20 is not part of it, since it only moves net assets from one kind to the other.
        for (int c : {3, 4}) EXPECT_EQ(cents(np2[21][std::size_t(c)]), cents(np2[9][std::size_t(c)]) - cents(np2[19][std::size_t(c)])) << label;
    }
    EXPECT_TRUE(anyTransfer) << "the generated books carry no transfer";
}

namespace {

// A voucher for dbtool save-voucher: date, number and lines of code, debit, credit (0 none).
struct Entry {
    const char* code;
    // Negative amounts are allowed and stand for red ink; only 0 means that the side is absent.
    double debit, credit;
};
// Writes the voucher as JSON and has dbtool save it. The same JSON file is overwritten by each
// call, which works because the tool has finished with it before the next voucher is written.
void saveVoucher(const QString& mdb, const QString& json, const char* date, int number, std::initializer_list<Entry> lines) {
    QJsonArray rows;
    for (const Entry& e : lines) {
        QJsonObject row{{QStringLiteral("摘要"), QStringLiteral("解除限制")}, {QStringLiteral("科目代码"), QString::fromLatin1(e.code)}};
        // A side of 0 is left out of the object altogether. The test is for non-zero and not for
        // positive, so that the -700 of the reversal is written.
        if (e.debit) row.insert(QStringLiteral("借方金额"), e.debit);
        if (e.credit) row.insert(QStringLiteral("贷方金额"), e.credit);
        rows.append(row);
    }
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("日期"), QString::fromLatin1(date)}, {QStringLiteral("凭证号码"), QString::number(number)},
                                      {QStringLiteral("lines"), rows}})
                .toJson());
    // The text has to be on disk before the tool opens the file by name; until the file is closed
    // it may sit in the buffer.
    f.close();
    run(QStringLiteral("dbtool"), {QStringLiteral("save-voucher"), mdb, json});
}

// The row of a grid whose cell `column` begins with `caption`.
QStringList gridRow(const Grid& g, const QString& caption, int column = 1) {
    // The caption is matched from its beginning because 非限定性净资产 contains 限定性净资产, and a search
    // anywhere in the cell would return the wrong row. Trimming removes the indent first, and rows
    // too short to have the column are passed over.
    for (const QStringList& r : g)
        if (r.size() > column && r[column].trimmed().startsWith(caption)) return r;
    // The failure is recorded and an empty list returned, so callers have to assert the size
    // before they index the row.
    ADD_FAILURE() << "no row " << caption.toStdString();
    return {};
}

} // namespace

// Releases of two, three and four lines, in either order, between sub-accounts of both net
// assets, an opposite transfer and a red-ink reversal, with donations and a cost beside them:
// the transfer line shows what moved, and each net asset's 净资产变动额 of the year is the
// balance sheet's movement of it, in the database set, in its workbook and in the database set
// made again from that workbook.
TEST(DbIncomeIdentity, ReleasesOfEveryShapeMoveTheBalanceSheetsNetAssets) {
    zt::test::ScratchDir dir;
    qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
    const QString mdb = dir.file(QStringLiteral("np.mdb")), xlsm = dir.file(QStringLiteral("np.xlsm")), again = dir.file(QStringLiteral("again.mdb"));
    run(QStringLiteral("dbtool"), {QStringLiteral("new"), mdb, QStringLiteral("10")});
    // 410101 is the restricted donation account by its category, 410102 the unrestricted one. The
    // sub-accounts of 3101 and 3102 are there so that the releases are posted below the two net
    // asset accounts and not on them.
    for (const auto& [code, name, category] : {std::tuple{"410101", "限定性捐赠", "损益类（限定性）"}, {"410102", "非限定性捐赠", "损益类"},
                                               {"310101", "一般", "权益类"}, {"310201", "甲项目", "权益类"}, {"310202", "乙项目", "权益类"}})
        run(QStringLiteral("dbtool"), {QStringLiteral("add-account"), mdb, QString::fromLatin1(code), QString::fromUtf8(name), QStringLiteral("--category"),
                                       QString::fromUtf8(category), QStringLiteral("--side"), QStringLiteral("贷")});
    const QString json = dir.file(QStringLiteral("v.json"));
    saveVoucher(mdb, json, "2026-01-05", 1, {{"100201", 10000, 0}, {"410101", 0, 10000}});
    saveVoucher(mdb, json, "2026-01-06", 2, {{"100201", 6000, 0}, {"410102", 0, 6000}});
    saveVoucher(mdb, json, "2026-01-10", 3, {{"520116", 2000, 0}, {"100201", 0, 2000}});
    // One release in three lines: 3,000 and 2,000 leave two restricted projects and arrive as a
    // single 5,000.
    saveVoucher(mdb, json, "2026-01-25", 4, {{"310201", 3000, 0}, {"310202", 2000, 0}, {"310101", 0, 5000}});
    // The credit comes before the debit here, so a match that expects the restricted line first
    // would miss these 700.
    saveVoucher(mdb, json, "2026-01-26", 5, {{"310101", 0, 700}, {"310201", 700, 0}});
    saveVoucher(mdb, json, "2026-02-03", 1, {{"100201", 4000, 0}, {"410101", 0, 4000}});
    // Two releases in one voucher, 1,000 and 250, each followed by its own counterpart.
    saveVoucher(mdb, json, "2026-02-10", 2, {{"310201", 1000, 0}, {"310101", 0, 1000}, {"310202", 250, 0}, {"310101", 0, 250}});
    // The red-ink reversal takes back the 700 of January, but in February, so it lowers February's
    // transfer and leaves January's alone.
    saveVoucher(mdb, json, "2026-02-15", 3, {{"310201", -700, 0}, {"310101", 0, -700}});
    // Runs the opposite way, from unrestricted back to restricted, and so counts as -300.
    saveVoucher(mdb, json, "2026-02-20", 4, {{"310101", 300, 0}, {"310202", 0, 300}});
    saveVoucher(mdb, json, "2026-03-05", 1, {{"310101", 0, 1500}, {"310202", 600, 0}, {"310201", 900, 0}});
    // Both conversions come after the last voucher, so the workbook and the database made from it
    // contain the same postings as the first set.
    run(QStringLiteral("dbtool"), {QStringLiteral("to-workbook"), mdb, xlsm});
    run(QStringLiteral("booktool"), {QStringLiteral("to-database"), xlsm, again});

    // the month's transfer: 5,000 + 700; 1,250 - 700 - 300; 1,500
    const qint64 transfer[] = {570000, 25000, 150000};
    qint64 toDate = 0;
    for (int month = 1; month <= 3; ++month) {
        const QString m = QString::number(month);
        const std::string label = "month " + std::to_string(month);
        // In cents; to date the transfers are 5,700, then 5,950, then 7,450.
        toDate += transfer[month - 1];
        auto out = [&](const char* name) { return dir.file(QStringLiteral("%1-%2").arg(month).arg(QString::fromLatin1(name))); };
        run(QStringLiteral("dbtool"), {QStringLiteral("statement"), mdb, QStringLiteral("2026"), m, QStringLiteral("bs-np"), out("bs.tsv")});
        // unrestricted and restricted: closing less the year's opening, on the claims' side
        const Grid bs = readTsv(out("bs.tsv"));
        // The claims side of the balance sheet has its captions in column 5, with the opening
        // amount in column 7 and the closing amount in column 8.
        const QStringList u = gridRow(bs, QStringLiteral("非限定性净资产"), 5), r = gridRow(bs, QStringLiteral("限定性净资产"), 5);
        ASSERT_EQ(u.size(), 9);
        ASSERT_EQ(r.size(), 9);
        // For January this comes to 6,000 - 2,000 + 5,700 = 9,700 unrestricted and 10,000 - 5,700
        // = 4,300 restricted, the same sums that the activity statement reaches from income, cost
        // and transfer.
        const qint64 moved[] = {cents(u[8]) - cents(u[7]), cents(r[8]) - cents(r[7])};
        // The balance sheet was taken from the first set only, so the set that went through the
        // workbook is measured against the original and a loss on the way there or back shows up.
        // Both passes write np1.tsv, which is read before the next pass replaces it.
        for (const QString& set : {mdb, again}) {
            run(QStringLiteral("dbtool"), {QStringLiteral("statement"), set, QStringLiteral("2026"), m, QStringLiteral("is-np1"), out("np1.tsv")});
            const Grid np1 = readTsv(out("np1.tsv"));
            const QStringList t = gridRow(np1, QStringLiteral("三、限定性净资产转为非限定性净资产"));
            const QStringList net = gridRow(np1, QStringLiteral("四、净资产变动额"));
            ASSERT_EQ(t.size(), 9) << label;
            ASSERT_EQ(net.size(), 9) << label;
            EXPECT_EQ(cents(t[3]), transfer[month - 1]) << label;
            EXPECT_EQ(cents(t[4]), -transfer[month - 1]) << label;
            EXPECT_EQ(cents(t[6]), toDate) << label;
            // The balance sheet's movement starts from the year's opening, so it is compared with
            // the year-to-date columns 6 and 7 and not with the month's.
            EXPECT_EQ(cents(net[6]), moved[0]) << label << " unrestricted";
            EXPECT_EQ(cents(net[7]), moved[1]) << label << " restricted";
        }
        run(QStringLiteral("booktool"), {QStringLiteral("statement"), xlsm, QStringLiteral("2026"), m, QStringLiteral("is2"), out("w2.xlsx")});
        const Sheet wb(out("w2.xlsx"));
        ASSERT_TRUE(wb.ws) << label;
        // In the workbook's sheet the transfer is on row 25 and the change in net assets on row
        // 26, four below their rows in the database grid; columns 3 and 6 are the unrestricted
        // parts of month and year.
        EXPECT_EQ(wb.cents(25, 3), transfer[month - 1]) << label;
        EXPECT_EQ(wb.cents(25, 6), toDate) << label;
        EXPECT_EQ(wb.cents(26, 6), moved[0]) << label << " unrestricted";
        EXPECT_EQ(wb.cents(26, 7), moved[1]) << label << " restricted";
    }
}
