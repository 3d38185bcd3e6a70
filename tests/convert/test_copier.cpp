// The copy of a workbook account set into a new database: the records the copier builds from
// small books made here (derived voucher fields, closing marks, sort codes, full names,
// openings, settings, summaries, the system codes), and the refusals, which leave no file and
// the workbook as it was.

#include "convert/copier.h"
#include "database/store/creation.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <tuple>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using db::Variant;

namespace {

// The copier finds the sheets by these names, and its messages about a cell begin with them, so
// the expected texts in the refusal tests repeat them.
const QString kVouchers = QStringLiteral("凭证表"), kChart = QStringLiteral("科目设置表"), kItems = QStringLiteral("项目核算表"),
              kOpenings = QStringLiteral("项目核算科目期初余额表"), kSettings = QStringLiteral("账套基础信息表");

// A small account set: the five sheets with their headings, a chart of four accounts.
struct Book {
    // Members are set up in the order they are declared: the application, its workbook, the sheets
    // added to it, and only then the constructor's body that fills them. The sheet pointers lead
    // into xl, so they are of use only as long as the Book lives.
    sheet::Application xl;
    sheet::Workbook* wb = xl.Add();
    // The position in the list is the column: 本币借方 is sixth, so it is column F and is written with
    // column number 6 below. The fault messages give both the letter and the heading.
    sheet::Worksheet* vouchers = addSheet(kVouchers, {"日期", "凭证号", "摘要", "科目代码", "科目名称", "本币借方", "本币贷方", "外币借方", "外币贷方",
                                                   "数量借方", "数量贷方", "单价", "核算项目", "核算项目2", "核算项目3", "附件张数", "现金流量"});
    sheet::Worksheet* chart = addSheet(kChart, {"科目编码", "科目级次", "科目名称", "科目类别", "余额方向", "是否辅助核算科目", "辅助核算类别"});
    sheet::Worksheet* items = addSheet(kItems, {"项目代码", "级次", "项目名称"});
    sheet::Worksheet* openings = addSheet(kOpenings, {"科目编码", "科目级次", "科目名称", "科目类别", "余额方向", "辅助核算项目明细代码",
                                                   "辅助核算项目明细名称", "期初余额借", "期初余额贷"});
    sheet::Worksheet* settings = addSheet(kSettings, {"序号", "项目", "参数", "备注"});
    // Row 1 holds the sheet's title and row 2 its headings, so data begins at row 3. Record i of a
    // table filled without gaps therefore comes from row i + 3.
    int nextVoucherRow = 3;

    // Fills chart rows 3 to 6. Tests that need more accounts write them from row 7 on, or write
    // over one of these rows and put its account back elsewhere.
    Book() {
        account(3, "1001", 1, "库存现金", "资产类");
        account(4, "1002", 1, "银行存款", "资产类");
        account(5, "3103", 1, "本年利润", "权益类");
        account(6, "5601", 1, "管理费用", "损益类");
        // Names 58 settings, which makes the sheet's used range end at row 60.
        // SettingsAreAlways200Records counts on that row.
        for (int r = 3; r <= 60; ++r) settings->Cells(r, 2).setValue(QStringLiteral("项目%1").arg(r));
    }
    sheet::Worksheet* addSheet(const QString& name, std::initializer_list<const char*> headings) {
        sheet::Worksheet* ws = wb->addSheet(name);
        ws->Cells(1, 1).setValue(name);
        int c = 1;
        for (const char* h : headings) ws->Cells(2, c++).setValue(QString::fromUtf8(h));
        return ws;
    }
    // A null or empty value clears the cell, which is how the tests blank one. Text is stored
    // expressly as text, so the code "1001" stays a string, while any other value goes in as a
    // number. A test can thus give the same code in either form.
    static void put(sheet::Worksheet* ws, int r, int c, const Variant& v) {
        if (v.isNull() || v.isEmpty()) ws->Cells(r, c).setValue(sheet::CellValue());
        else if (v.isString()) ws->Cells(r, c).setValue(sheet::CellValue::text(v.string()));
        else ws->Cells(r, c).setValue(v.number());
    }
    // Writes columns A to E only, with each account on the debit side. What a test has put in F, G
    // or further right stays when the row is written again.
    void account(int r, const char* code, int level, const char* name, const char* category) {
        put(chart, r, 1, QString::fromUtf8(code));
        put(chart, r, 2, level);
        put(chart, r, 3, QString::fromUtf8(name));
        put(chart, r, 4, QString::fromUtf8(category));
        put(chart, r, 5, QStringLiteral("借"));
    }
    // One voucher line on the next row; returns its row.
    int line(int year, int month, const QString& number, const QString& code, const QString& name, double debit, double credit) {
        const int r = nextVoucherRow++;
        // The day is the 10th of the month throughout, which DerivedFields relies on when it
        // compares dates.
        vouchers->Cells(r, 1).setDate(vb::DateSerial(year, month, 10));
        put(vouchers, r, 2, number);
        put(vouchers, r, 3, QStringLiteral("摘要"));
        put(vouchers, r, 4, code);
        put(vouchers, r, 5, name);
        // A zero leaves the cell empty instead of holding 0, so the copied field is Null.
        // DerivedFields checks this on the credit side.
        if (debit) put(vouchers, r, 6, debit);
        if (credit) put(vouchers, r, 7, credit);
        return r;
    }
    // Reads and prepares the records without writing a database, so a test can look at the fields
    // and faults directly. The block size can be given, to show that the result does not depend on
    // where the rows are cut.
    convert::Prepared prepare(common::AccountingSystem system = common::AccountingSystem::SmallEnterprise,
                              int blockRows = convert::kVoucherBlockRows) {
        convert::SourceSheets sheets;
        EXPECT_TRUE(convert::readSheets(*wb, convert::workbookToDatabasePlan(), &sheets).isEmpty());
        return convert::prepareRecords(sheets, system, convert::workbookToDatabasePlan(), nullptr, blockRows);
    }
};

// Returns a reference into p, so the caller must keep p for as long as it uses the table. A
// missing table throws, which GoogleTest reports as a failure of that test.
const convert::TableRecords& table(const convert::Prepared& p, const QString& name) {
    for (const convert::TableRecords& t : p.tables)
        if (t.table == name) return t;
    throw std::logic_error("no such table");
}

// Writes Null as a visible word, so that a failed comparison can tell it from an empty text.
QString text(const Variant& v) { return v.isNull() ? QStringLiteral("<null>") : vb::CStr(v); }

// Gives one number for each voucher line in the order of the sheet, with Null counted as 0. The
// expected lists can then be read side by side with the line() calls.
std::vector<int> closingMarks(const convert::Prepared& p) {
    std::vector<int> marks;
    const convert::TableRecords& t = table(p, store::kVoucherTable);
    for (int i = 0; i < t.count(); ++i) marks.push_back(t.at(i, store::vfProfitClosing).isNull() ? 0 : int(t.at(i, store::vfProfitClosing).number()));
    return marks;
}

} // namespace

TEST(ConvertVouchers, DerivedFields) {
    Book b;
    struct Case {
        int year, month;
        const char* number;
        const char* word;
        const char* no;
        int line;
    };
    // The first row shows the split of a number: "记-12" becomes the word "记-" and the number "12".
    // "收-7" is copied without a fault, but its word and number are Null. The line number counts
    // how often a voucher number has occurred within one year and month, so 记-1 reaches 3 in
    // January 2025 and starts again at 1 in February, and again in February 2024.
    const Case cases[] = {
        {2025, 1, "记-12", "记-", "12", 1}, {2025, 1, "转-3", "转-", "3", 1}, {2025, 1, "收-7", "<null>", "<null>", 1},
        // one number three times in January, twice in February, again in another year
        {2025, 1, "记-1", "记-", "1", 1},   {2025, 1, "记-1", "记-", "1", 2}, {2025, 1, "记-1", "记-", "1", 3},
        {2025, 2, "记-1", "记-", "1", 1},   {2025, 2, "记-1", "记-", "1", 2}, {2024, 2, "记-1", "记-", "1", 1},
    };
    for (const Case& c : cases) b.line(c.year, c.month, QString::fromUtf8(c.number), QStringLiteral("1001"), QStringLiteral("库存现金"), 1, 0);
    const convert::Prepared p = b.prepare();
    ASSERT_TRUE(p.ok()) << convert::faultMessage(p).toStdString();
    const convert::TableRecords& t = table(p, store::kVoucherTable);
    ASSERT_EQ(t.count(), int(std::size(cases)));
    // Record i belongs to case i because the lines were written in the order of the table, from
    // row 3 on; the trace names that sheet row.
    for (int i = 0; i < t.count(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.number) + " row " + std::to_string(i + 3));
        EXPECT_EQ(t.at(i, store::vfDate), Variant::date(vb::DateSerial(c.year, c.month, 10)));
        EXPECT_EQ(t.at(i, store::vfYear), Variant(c.year));
        EXPECT_EQ(t.at(i, store::vfMonth), Variant(c.month));
        EXPECT_EQ(text(t.at(i, store::vfWord)), QString::fromUtf8(c.word));
        EXPECT_EQ(text(t.at(i, store::vfNumber)), QString::fromUtf8(c.no));
        EXPECT_EQ(t.at(i, store::vfLine), Variant(c.line));
        EXPECT_EQ(t.at(i, store::vfDebit), Variant(1.0));
        EXPECT_TRUE(t.at(i, store::vfCredit).isNull());
    }
}

TEST(ConvertVouchers, LinesPastRow100000AreCopied) {
    Book b;
    // Rows 3 to 100005 are 100003 lines. The block is filled in memory and written in one step
    // below, with each date given as its serial number.
    sheet::Block block(100005 - 2, 5);
    for (int i = 1; i <= block.rows(); ++i) {
        block(i, 1) = sheet::CellValue::number(vb::DateSerial(2025, 1, 1));
        block(i, 2) = sheet::CellValue::text(QStringLiteral("记-%1").arg(i));
        block(i, 3) = sheet::CellValue::text(QStringLiteral("摘要"));
        block(i, 4) = sheet::CellValue::text(QStringLiteral("1001"));
        block(i, 5) = sheet::CellValue::text(QStringLiteral("库存现金"));
    }
    b.vouchers->Cells(3, 1).Resize(block.rows(), block.cols()).setValues(block);
    const convert::Prepared p = b.prepare();
    ASSERT_TRUE(p.ok()) << convert::faultMessage(p).toStdString();
    const convert::TableRecords& t = table(p, store::kVoucherTable);
    ASSERT_EQ(t.count(), 100003);
    // Checks the sheet row kept for the last record, not only the count, so a copy that lost lines
    // in the middle would also be noticed. The last voucher is 记-100003, and so its number is
    // 100003.
    EXPECT_EQ(t.rows.back(), 100005);
    EXPECT_EQ(t.at(t.count() - 1, store::vfNumber), Variant(100003));
}

TEST(ConvertVouchers, ClosingMarksSmallEnterprise) {
    Book b;
    // five lines, 本年利润 on the third: the whole voucher
    b.line(2025, 1, QStringLiteral("记-5"), QStringLiteral("5601"), QStringLiteral("管理费用"), 0, 10);
    b.line(2025, 1, QStringLiteral("记-5"), QStringLiteral("5601"), QStringLiteral("管理费用"), 0, 10);
    // The marking line stands in the middle, so the mark has to reach both the two lines read
    // before it and the two after it.
    b.line(2025, 1, QStringLiteral("记-5"), QStringLiteral("3103"), QStringLiteral("本年利润"), 40, 0);
    b.line(2025, 1, QStringLiteral("记-5"), QStringLiteral("5601"), QStringLiteral("管理费用"), 0, 10);
    b.line(2025, 1, QStringLiteral("记-5"), QStringLiteral("5601"), QStringLiteral("管理费用"), 0, 10);
    // the next voucher nothing; a name that only begins with 本年利润 nothing
    b.line(2025, 1, QStringLiteral("记-6"), QStringLiteral("1001"), QStringLiteral("库存现金"), 1, 0);
    b.line(2025, 1, QStringLiteral("记-6"), QStringLiteral("1002"), QStringLiteral("银行存款"), 0, 1);
    // The code 3103 is that of 本年利润 in the chart, and still the voucher stays unmarked: the
    // small-enterprise rule goes by the whole account name on the line, not by its code.
    b.line(2025, 1, QStringLiteral("记-7"), QStringLiteral("3103"), QStringLiteral("本年利润-分配"), 1, 0);
    b.line(2025, 1, QStringLiteral("记-7"), QStringLiteral("1002"), QStringLiteral("银行存款"), 0, 1);
    const convert::Prepared p = b.prepare();
    ASSERT_TRUE(p.ok()) << convert::faultMessage(p).toStdString();
    // The five ones are 记-5; the four zeros are the two lines each of 记-6 and 记-7.
    EXPECT_EQ(closingMarks(p), (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0, 0}));
    // the non-profit rule does not look for 本年利润
    EXPECT_EQ(closingMarks(b.prepare(common::AccountingSystem::NonProfit)), std::vector<int>(9, 0));
}

TEST(ConvertVouchers, ClosingMarksNonProfit) {
    Book b;
    // The non-profit rule looks up each line's code in the chart and goes by the account's
    // category, so these accounts need a category of 损益类 or 权益类 for the vouchers below to tell the
    // cases apart.
    b.account(7, "4101", 1, "捐赠收入", "损益类");
    b.account(8, "3101", 1, "非限定性净资产", "权益类");
    b.account(9, "3102", 1, "限定性净资产", "权益类");
    // 捐赠收入 against 非限定性净资产: marked
    b.line(2025, 1, QStringLiteral("记-1"), QStringLiteral("4101"), QStringLiteral("捐赠收入"), 5, 0);
    b.line(2025, 1, QStringLiteral("记-1"), QStringLiteral("3101"), QStringLiteral("非限定性净资产"), 0, 5);
    // 限定性净资产 against a bank account: not
    b.line(2025, 1, QStringLiteral("记-2"), QStringLiteral("3102"), QStringLiteral("限定性净资产"), 5, 0);
    b.line(2025, 1, QStringLiteral("记-2"), QStringLiteral("1002"), QStringLiteral("银行存款"), 0, 5);
    // a code the chart lacks: not
    b.line(2025, 1, QStringLiteral("记-3"), QStringLiteral("4199"), QStringLiteral("其他收入"), 5, 0);
    b.line(2025, 1, QStringLiteral("记-3"), QStringLiteral("3101"), QStringLiteral("非限定性净资产"), 0, 5);
    // the transfer 限定性净资产 → 非限定性净资产 (权益类 lines alone): not
    b.line(2025, 3, QStringLiteral("记-4"), QStringLiteral("3102"), QStringLiteral("限定性净资产"), 316.07, 0);
    b.line(2025, 3, QStringLiteral("记-4"), QStringLiteral("3101"), QStringLiteral("非限定性净资产"), 0, 316.07);
    // restricted income closed into 限定性净资产: marked
    b.account(10, "4102", 1, "限定性捐赠收入", "损益类（限定性）");
    // The category reads 损益类（限定性） and not just 损益类, and the voucher is still marked; the rule must
    // accept the longer form too.
    b.line(2025, 3, QStringLiteral("记-5"), QStringLiteral("4102"), QStringLiteral("限定性捐赠收入"), 8, 0);
    b.line(2025, 3, QStringLiteral("记-5"), QStringLiteral("3102"), QStringLiteral("限定性净资产"), 0, 8);
    const convert::Prepared p = b.prepare(common::AccountingSystem::NonProfit);
    ASSERT_TRUE(p.ok()) << convert::faultMessage(p).toStdString();
    // Two lines to a voucher: only the first and the last are marked. 记-2 has no income account,
    // 记-3 has a code without a category, and 记-4 moves an amount between two net-asset accounts.
    EXPECT_EQ(closingMarks(p), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 1, 1}));
}

TEST(ConvertVouchers, LongClosingVoucherMarkedWhole) {
    Book b;
    for (int i = 0; i < 900; ++i)
        b.line(2025, 12, QStringLiteral("记-30"), i == 450 ? QStringLiteral("3103") : QStringLiteral("5601"),
               i == 450 ? QStringLiteral("本年利润") : QStringLiteral("管理费用"), 1, 0);
    b.line(2025, 12, QStringLiteral("记-31"), QStringLiteral("1001"), QStringLiteral("库存现金"), 1, 0);
    const convert::Prepared p = b.prepare();
    ASSERT_TRUE(p.ok()) << convert::faultMessage(p).toStdString();
    std::vector<int> expected(900, 1);
    expected.push_back(0);
    EXPECT_EQ(closingMarks(p), expected);
}

// The voucher lines go through a block of rows at a time: a voucher cut by a block's end is
// marked whole, its lines numbered on, and the faults named in the same order, whatever the
// block's size.
TEST(ConvertVouchers, TheBlockSizeChangesNothing) {
    // The 14 lines fill rows 3 to 16: four of 记-1, three of 记-2, two of 记-3, one each of 记-1a and
    // 记-4, two of 记-5 and one of 记-6. Three of them are faulty on purpose: the number 1a in row
    // 12, the empty code in row 13 and the text amount in row 16.
    Book b;
    b.account(7, "4101", 1, "捐赠收入", "损益类");
    b.account(8, "3101", 1, "非限定性净资产", "权益类");
    for (int i = 0; i < 4; ++i)
        b.line(2025, 1, QStringLiteral("记-1"), i == 2 ? QStringLiteral("3103") : QStringLiteral("5601"), i == 2 ? QStringLiteral("本年利润") : QStringLiteral("管理费用"), 1, 0);
    b.line(2025, 1, QStringLiteral("记-2"), QStringLiteral("4101"), QStringLiteral("捐赠收入"), 5, 0);
    // The cash line between the income and the net-asset line is what keeps this voucher unmarked.
    // 记-3 has the same two accounts without it and is marked under the non-profit system.
    b.line(2025, 1, QStringLiteral("记-2"), QStringLiteral("1001"), QStringLiteral("库存现金"), 0, 5);
    b.line(2025, 1, QStringLiteral("记-2"), QStringLiteral("3101"), QStringLiteral("非限定性净资产"), 0, 5);
    b.line(2025, 1, QStringLiteral("记-3"), QStringLiteral("4101"), QStringLiteral("捐赠收入"), 5, 0);
    b.line(2025, 1, QStringLiteral("记-3"), QStringLiteral("3101"), QStringLiteral("非限定性净资产"), 0, 5);
    b.line(2025, 2, QStringLiteral("记-1a"), QStringLiteral("1001"), QStringLiteral("库存现金"), 1, 0);
    // an empty code ends the net-asset scan: the voucher after it is not marked
    const int blank = b.line(2025, 2, QStringLiteral("记-4"), QStringLiteral("1001"), QStringLiteral("库存现金"), 1, 0);
    Book::put(b.vouchers, blank, 4, Variant());
    b.line(2025, 2, QStringLiteral("记-5"), QStringLiteral("4101"), QStringLiteral("捐赠收入"), 5, 0);
    b.line(2025, 2, QStringLiteral("记-5"), QStringLiteral("3101"), QStringLiteral("非限定性净资产"), 0, 5);
    const int wrong = b.line(2025, 2, QStringLiteral("记-6"), QStringLiteral("1001"), QStringLiteral("库存现金"), 1, 0);
    Book::put(b.vouchers, wrong, 6, QStringLiteral("五"));
    // Turns a whole result into lines of text that can be compared at once. Each field carries the
    // number of its type, so Null, an empty text and a number that prints the same are told apart.
    // The faults follow in their order, so a change in that order is a difference too.
    auto flat = [](const convert::Prepared& p) {
        QStringList out;
        for (const convert::TableRecords& t : p.tables)
            for (int i = 0; i < t.count(); ++i) {
                QStringList fields{t.table, QString::number(t.rows[std::size_t(i)])};
                for (int f = 0; f < t.width; ++f) fields << QString::number(int(t.at(i, f).type())) + QLatin1Char(':') + text(t.at(i, f));
                out << fields.join(u'|');
            }
        for (const convert::Fault& f : p.faults) out << convert::faultLine(f);
        return out;
    };
    for (const common::AccountingSystem system : {common::AccountingSystem::SmallEnterprise, common::AccountingSystem::NonProfit}) {
        // A block larger than the table puts all the lines into one, which gives the result that
        // the small blocks are measured against.
        const convert::Prepared whole = b.prepare(system, 1 << 30);
        EXPECT_EQ(whole.faults.size(), 3u);
        const std::vector<int> expected = system == common::AccountingSystem::SmallEnterprise
                                              ? std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
                                              : std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
        EXPECT_EQ(closingMarks(whole), expected);
        // At size 1 each line is a block of its own, so the mark found on the third line of 记-1
        // has to reach two blocks back and one forward.
        for (int rows : {1, 2, 3, 5}) {
            SCOPED_TRACE(rows);
            EXPECT_EQ(flat(b.prepare(system, rows)), flat(whole));
        }
    }
}

// A refused row in a late block leaves no file, though earlier blocks were already written;
// a clean book makes the same file whatever the block's size.
TEST(ConvertVouchers, BlocksWrittenBeforeARefusedRowLeaveNoFile) {
    zt::test::ScratchDir dir;
    Book b;
    // Gives the numbers 1, 1, 2, 2, 3, 3, 4, 4 and 5 on rows 3 to 11. At two rows to a block, row
    // 11 is alone in the fifth and last one.
    for (int i = 0; i < 9; ++i) b.line(2025, 1, QStringLiteral("记-%1").arg(i / 2 + 1), QStringLiteral("1001"), QStringLiteral("库存现金"), 1, 0);
    // Reads every table of a file into text, each row led by its table's name, so that two files
    // can be compared by content and not by bytes. The connection is closed again when the
    // function returns.
    auto rows = [](const QString& file) {
        db::Connection c(file, store::accountSetRequirements());
        QStringList out;
        for (const QString& t : c.tableNames())
            db::forEachRow(c, QStringLiteral("SELECT * FROM ") + db::quoteIdentifier(t), {}, [&](const Variant* v, int n) {
                QStringList fields{t};
                for (int f = 0; f < n; ++f) fields << text(v[f]);
                out << fields.join(u'|');
            });
        return out;
    };
    const QString whole = dir.file(QStringLiteral("整块.mdb")), blocks = dir.file(QStringLiteral("分块.mdb"));
    ASSERT_TRUE(convert::convertWorkbook(*b.wb, 0, whole).ok);
    const convert::Outcome o = convert::convertWorkbook(*b.wb, 0, blocks, {}, 2);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(rows(blocks), rows(whole));
    EXPECT_EQ(o.counts.front(), std::make_pair(QString(store::kVoucherTable), 9));

    // Spoils the very last line, so the four blocks before it, with eight good lines, have already
    // been handled when the fault is met.
    Book::put(b.vouchers, 11, 6, QStringLiteral("五元"));
    const QString refused = dir.file(QStringLiteral("拒绝.mdb"));
    // The callback is called when a table is complete, so the list stays empty when the voucher
    // table, which comes first, is refused.
    std::vector<QString> written;
    const convert::Outcome r = convert::convertWorkbook(*b.wb, 0, refused, [&](const QString& t) { written.push_back(t); }, 2);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("凭证表第 11 行 F 列（本币借方）：不是数字"))) << r.message.toStdString();
    EXPECT_TRUE(written.empty()) << "no table is finished once a row is refused";
    EXPECT_FALSE(QFileInfo::exists(refused));
    // Only the two files made earlier may remain. Hidden files are listed too, so that a leftover
    // temporary whose name begins with a dot would be seen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("分块.mdb"), QStringLiteral("整块.mdb")}));
}

TEST(ConvertTables, ChartItemsOpeningsSettingsSummaries) {
    Book b;
    // 100201 below 1002 (full names follow the sheet's order); a level-7 account; the F/G
    // rule; AA never copied
    b.account(5, "100201", 2, "工商银行", "资产类");
    // Row 5, where the Book had put 3103, now holds 100201, so 3103 is entered again here. Record
    // numbers follow the rows: 1002 is record 1, 100201 is record 2 and the level-7 account in row
    // 8 is record 5.
    b.account(7, "3103", 1, "本年利润", "权益类");
    b.account(8, "10020101", 7, "某户", "资产类");
    Book::put(b.chart, 4, 6, QStringLiteral("是"));                     // F without G
    Book::put(b.chart, 5, 6, QStringLiteral("是"));
    Book::put(b.chart, 5, 7, QStringLiteral("部门核算"));               // F and G
    Book::put(b.chart, 8, 7, QStringLiteral("部门核算"));               // G without F
    // A field's index is its column less one: AA is column 27 and field 26, which must come out
    // Null in each record although the sheet fills it. AB and AC beside it, fields 27 and 28, are
    // copied.
    for (int r = 3; r <= 8; ++r) Book::put(b.chart, r, 27, QStringLiteral("是"));
    Book::put(b.chart, 3, 28, 12);                                     // AB, AC
    Book::put(b.chart, 3, 29, QStringLiteral("说明"));
    // items: a category without full name, an item with its own name
    Book::put(b.items, 3, 1, QStringLiteral("3"));
    Book::put(b.items, 3, 2, 1);
    Book::put(b.items, 3, 3, QStringLiteral("部门核算"));
    Book::put(b.items, 4, 1, QStringLiteral("3001"));
    Book::put(b.items, 4, 2, 2);
    Book::put(b.items, 4, 3, QStringLiteral("办公室"));
    // openings: rounding half to even, text read by its leading number, empty
    struct Opening {
        Variant debit, credit;
        const char *debitText, *creditText;
    };
    // Both amounts lie exactly between two cents. 0.125 goes down to 0.12 and 0.375 goes up to
    // 0.38, each to the even digit; rounding halves up would give 0.13 for the first. The text
    // "12abc" counts as 12, and an empty cell stays Null and does not become 0.
    const Opening openingCases[] = {{0.125, 0.375, "0.12", "0.38"}, {QStringLiteral("12abc"), Variant(), "12", "<null>"}};
    int r = 3;
    for (const Opening& o : openingCases) {
        int c = 1;
        for (const char* v : {"1122", "1", "应收账款", "资产类", "借", "3001", "办公室"}) Book::put(b.openings, r, c++, QString::fromUtf8(v));
        Book::put(b.openings, r, 8, o.debit);
        Book::put(b.openings, r, 9, o.credit);
        ++r;
    }
    const convert::Prepared p = b.prepare();
    ASSERT_TRUE(p.ok()) << convert::faultMessage(p).toStdString();

    const convert::TableRecords& chart = table(p, store::kAccountTable);
    ASSERT_EQ(chart.count(), 6);
    // The sort code of a four-digit code is the code followed by fifteen zeros, 19 characters in
    // all. An opening joins the account's and the item's, which gives the 38 characters checked
    // below.
    const QString zeros15(15, QLatin1Char('0'));
    EXPECT_EQ(chart.at(0, 29), Variant(QStringLiteral("1001") + zeros15));
    struct Names {
        int record;
        const char *full, *withCode, *aux, *category;
    };
    // A full name joins the names of the accounts above with "-", and the second form puts the
    // code and a tab before it. The auxiliary mark and its category are copied only when both
    // cells are filled: record 1 has only the first, record 5 only the second, and both fields are
    // Null in each. Record 5 also has no full name, being of level 7.
    for (const Names& n : {Names{1, "银行存款", "1002\t银行存款", "<null>", "<null>"}, Names{2, "银行存款-工商银行", "100201\t银行存款-工商银行", "是", "部门核算"},
                           Names{5, "<null>", "<null>", "<null>", "<null>"}}) {
        SCOPED_TRACE(n.record);
        EXPECT_EQ(text(chart.at(n.record, 30)), QString::fromUtf8(n.full));
        EXPECT_EQ(text(chart.at(n.record, 31)), QString::fromUtf8(n.withCode));
        EXPECT_EQ(text(chart.at(n.record, 5)), QString::fromUtf8(n.aux));
        EXPECT_EQ(text(chart.at(n.record, 6)), QString::fromUtf8(n.category));
    }
    for (int i = 0; i < chart.count(); ++i) EXPECT_TRUE(chart.at(i, 26).isNull()) << i;
    EXPECT_EQ(chart.at(0, 27), Variant(12));
    EXPECT_EQ(chart.at(0, 28), Variant(QStringLiteral("说明")));
    EXPECT_EQ(chart.at(5, 1), Variant(7));   // the level-7 account's other fields copied

    const convert::TableRecords& items = table(p, store::kItemTable);
    ASSERT_EQ(items.count(), 2);
    // The level-1 row is a category, so both of its full-name fields stay Null, while the level-2
    // item gets its own name without the category's in front.
    EXPECT_TRUE(items.at(0, 5).isNull());
    EXPECT_TRUE(items.at(0, 6).isNull());
    EXPECT_EQ(items.at(1, 4), Variant(QStringLiteral("3001") + zeros15));
    EXPECT_EQ(items.at(1, 5), Variant(QStringLiteral("办公室")));
    EXPECT_EQ(items.at(1, 6), Variant(QStringLiteral("3001\t办公室")));

    const convert::TableRecords& openings = table(p, store::kItemOpeningTable);
    ASSERT_EQ(openings.count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(text(openings.at(i, 7)), QString::fromUtf8(openingCases[i].debitText)) << i;
        EXPECT_EQ(text(openings.at(i, 8)), QString::fromUtf8(openingCases[i].creditText)) << i;
    }
    EXPECT_EQ(openings.at(0, 9), Variant(QStringLiteral("1122") + zeros15 + QStringLiteral("3001") + zeros15));
    EXPECT_EQ(openings.at(0, 9).string().size(), 38);

    const convert::TableRecords& summaries = table(p, store::kSummaryTable);
    std::vector<int> numbers;
    for (int i = 0; i < summaries.count(); ++i) numbers.push_back(int(summaries.at(i, 0).number()));
    // The numbers have gaps: there is no 7 and no 9. The record at position 7 is therefore number
    // 10, and a lookup must go by the number and not by the position.
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 10}));
    EXPECT_EQ(summaries.at(7, 1), Variant(QStringLiteral("付广告宣传费用")));
}

TEST(ConvertTables, SettingsAreAlways200Records) {
    for (int lastRow : {60, 101, 150}) {
        SCOPED_TRACE(lastRow);
        Book b;
        // A single cell in column D is enough to stretch the used range down to lastRow. Column B
        // is still filled only to row 60, which leaves rows with an empty B inside the range.
        b.settings->Cells(lastRow, 4).setValue(QStringLiteral("末行"));
        const convert::Prepared p = b.prepare();
        ASSERT_TRUE(p.ok()) << convert::faultMessage(p).toStdString();
        const convert::TableRecords& s = table(p, store::kSettingsTable);
        ASSERT_EQ(s.count(), 200);
        for (int i = 0; i < 200; ++i) {
            // The 200 records stand for rows 3 to 202. With lastRow 101, rows 3 to 60 give their
            // text, rows 61 to 101 give Null and rows 102 to 202 give the empty text; with lastRow
            // 60 there are no Null rows at all.
            const int row = i + 3;
            EXPECT_EQ(s.at(i, 0), Variant(i + 1));
            // inside the used range a cell as it stands (empty: Null), below it the empty text
            const Variant expected = row <= 60 ? Variant(QStringLiteral("项目%1").arg(row)) : row <= lastRow ? Variant::null() : Variant(QString());
            EXPECT_EQ(s.at(i, 1), expected) << row;
        }
        EXPECT_EQ(s.at(lastRow - 3, 3), Variant(QStringLiteral("末行")));
    }
}

// The database has no table for the fixed-asset register, the memo or the allocation sheet:
// what they hold is named, with its count, and what is only the sheets' own frame (formulas,
// row numbers, 合计 rows) is not.
TEST(ConvertTables, WhatTheDatabaseHasNoPlaceForIsNamed) {
    // The flags can be combined, but the other four need Frames with them, because that branch
    // adds the sheets they write to.
    enum Fill { Frames = 1, Assets = 2, AssetDate = 4, Memo = 8, Allocation = 16 };
    struct Case {
        const char* name;
        int fill;
        const char* said;   // "" for nothing
    } const cases[] = {
        {"no such sheets", 0, ""},
        {"the frames only", Frames, ""},
        {"assets and their date", Frames | Assets | AssetDate,
         "注意：数据库格式的账套没有固定资产表（2 项资产、折旧计提日期 2025-03-31），这些内容没有复制到新账套文件，仍保留在原Excel账套文件中。"},
        {"a date alone", Frames | AssetDate, "固定资产表（折旧计提日期 2025-03-31）"},
        {"memo and allocation", Frames | Memo | Allocation, "没有备忘录（2 条记录）、费用分摊表（1 项），"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book b;
        if (c.fill & Frames) {
            sheet::Worksheet* assets = b.addSheet(QStringLiteral("固定资产表"), {});
            Book::put(assets, 2, 11, QStringLiteral("折旧计提日期："));
            assets->Cells(2, 12).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
            // Each row from 4 to 14 has a formula in column N even when it holds no asset, so a
            // row must not count as an asset just because one of its cells has a formula.
            for (int r = 4; r < 15; ++r) assets->Cells(r, 14).setFormula(QStringLiteral("=IF($J%1=\"\",0,1)").arg(r));
            Book::put(assets, 15, 2, QStringLiteral("合计"));
            assets->Cells(15, 10).setFormula(QStringLiteral("=SUM(J4:J14)"));
            if (c.fill & Assets) {
                // The register gives 2 assets: row 5 counts once although two of its cells are
                // filled, and row 9 counts although it has nothing but a remark in column 20. The
                // text in row 16 is below the 合计 row and does not count.
                Book::put(assets, 5, 1, QStringLiteral("GD-001"));
                Book::put(assets, 5, 10, 120000);
                Book::put(assets, 9, 20, QStringLiteral("只有备注"));
                Book::put(assets, 16, 2, QStringLiteral("合计下方不算"));
            }
            if (c.fill & AssetDate) assets->Cells(2, 12).setDate(vb::DateSerial(2025, 3, 31));
            b.addSheet(QStringLiteral("备忘录"), {"序号", "日期", "事项", "处理情况", "备注"});
            sheet::Worksheet* allocation = b.addSheet(QStringLiteral("费用分摊表"), {});
            // The sheet comes with the numbers 1 to 16 in column A, so a number alone is not an
            // entry. Only row 6, where a test fills column B, counts as one.
            for (int r = 4; r <= 19; ++r) Book::put(allocation, r, 1, r - 3);
            Book::put(allocation, 20, 2, QStringLiteral("合计"));
            allocation->Cells(20, 5).setFormula(QStringLiteral("=SUM(E4:E19)"));
        }
        if (c.fill & Memo) {
            // Rows 3 and 5 are filled and row 4 is empty: the count of 2 shows that an empty row
            // neither counts nor ends the list.
            Book::put(b.wb->Sheets(QStringLiteral("备忘录")), 3, 3, QStringLiteral("续签租约"));
            Book::put(b.wb->Sheets(QStringLiteral("备忘录")), 5, 5, QStringLiteral("另一条"));
        }
        if (c.fill & Allocation) Book::put(b.wb->Sheets(QStringLiteral("费用分摊表")), 6, 2, QStringLiteral("房租"));
        const QString said = convert::leftBehind(*b.wb);
        // An empty expectation is compared exactly, since contains() would accept any message for
        // an empty text.
        if (!*c.said) {
            EXPECT_EQ(said, QString());
        } else {
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
        }
    }
}

// 序号 51 is C53 as it stands; 序号 52, which the database reads its system by, follows C53.
TEST(ConvertTables, SystemCodes) {
    struct Case {
        Variant c53, c54;
        common::AccountingSystem system;
        const char* record52;
    };
    // Where C53 is filled, record 52 takes its value, whatever C54 holds. Where C53 is empty, a 0
    // in C54 gives Null but a 1 is kept as "1", so 0 and empty come out the same.
    const Case cases[] = {
        {Variant(), Variant(), common::AccountingSystem::SmallEnterprise, "<null>"},
        {10.0, Variant(), common::AccountingSystem::NonProfit, "10"},
        {10.0, 10.0, common::AccountingSystem::NonProfit, "10"},
        {Variant(), 0.0, common::AccountingSystem::SmallEnterprise, "<null>"},
        {Variant(), 1.0, common::AccountingSystem::SmallEnterprise, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.c53).toStdString() + " / " + text(c.c54).toStdString());
        Book b;
        Book::put(b.settings, 53, 3, c.c53);
        Book::put(b.settings, 54, 3, c.c54);
        const convert::Prepared p = b.prepare(c.system);
        // Record 51 is at position 50 and comes from row 53, record 52 is at 51 and comes from row
        // 54; field 2 is column C, the setting's value.
        const convert::TableRecords& s = table(p, store::kSettingsTable);
        EXPECT_EQ(text(s.at(50, 2)), text(c.c53.isEmpty() ? Variant::null() : Variant(vb::CStr(c.c53))));
        EXPECT_EQ(text(s.at(51, 2)), QString::fromUtf8(c.record52));
    }
}

// ---- refusals ------------------------------------------------------------------------------

namespace {

// Two lines, a complete item row and opening row, so that one cell spoils them.
void fillRefusalBook(Book& b) {
    b.line(2025, 1, QStringLiteral("记-1"), QStringLiteral("1001"), QStringLiteral("库存现金"), 5, 0);
    b.line(2025, 1, QStringLiteral("记-1"), QStringLiteral("1002"), QStringLiteral("银行存款"), 0, 5);
    // The level in column B has to be a number, while the code and the name may both be the text
    // "3". With this row complete, a case that spoils one cell gets a message about that cell and
    // not about its neighbours.
    for (int col = 1; col <= 3; ++col) Book::put(b.items, 3, col, col == 2 ? Variant(1) : Variant(QStringLiteral("3")));
    int col = 1;
    for (const char* v : {"1122", "1", "应收账款", "资产类", "借", "3001", "办公室"}) Book::put(b.openings, 3, col++, QString::fromUtf8(v));
}

// Each test gets its own folder and a path where no file exists yet. The folder is declared before
// the path because the path is made from it.
struct Refusal : ::testing::Test {
    zt::test::ScratchDir dir;
    QString path = dir.file(QStringLiteral("新账套.mdb"));
    Book b;
    void SetUp() override { fillRefusalBook(b); }
    // Converts, expecting a refusal that contains `words`, no file and the sheets as they were.
    void expectRefused(Book& book, int system, const QStringList& words, const convert::TableWritten& written = {}) {
        const std::vector<sheet::Worksheet*> sheets{book.vouchers, book.chart, book.items, book.openings, book.settings};
        // Taken before the conversion, so that the comparison at the end shows that a refused copy
        // has changed no cell.
        std::vector<sheet::Block> before;
        for (sheet::Worksheet* ws : sheets) before.push_back(ws->UsedRange().Values());
        const convert::Outcome o = convert::convertWorkbook(*book.wb, system, path, written);
        EXPECT_FALSE(o.ok);
        for (const QString& w : words) EXPECT_TRUE(o.message.contains(w)) << w.toStdString() << "\n" << o.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        // The folder has to be empty, hidden files included. That also lets one test call this
        // function repeatedly on the same path, as a file left by one refusal would make the next
        // one fail for another reason.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no file, no temporary";
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const sheet::Block after = sheets[i]->UsedRange().Values();
            // The sizes must agree before the cells are compared, because the loops index both
            // blocks by the new one's rows and columns.
            ASSERT_EQ(after.rows(), before[i].rows());
            ASSERT_EQ(after.cols(), before[i].cols());
            for (int r = 1; r <= after.rows(); ++r)
                for (int c = 1; c <= after.cols(); ++c) EXPECT_EQ(after(r, c), before[i](r, c));
        }
    }
    void expectRefused(int system, const QStringList& words, const convert::TableWritten& written = {}) {
        expectRefused(b, system, words, written);
    }
};

} // namespace

TEST_F(Refusal, Systems20And30) {
    // Both systems get the same general message, which names no cell. The other tests here convert
    // with 0 and 10.
    for (int system : {20, 30}) expectRefused(system, {convert::systemRefusal()});
}

TEST_F(Refusal, ExistingFileKeepsItsBytes) {
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("已有的文件");
    }
    // Calls the conversion directly, since expectRefused() would demand that no file is there, and
    // here the one already there has to survive with its bytes unchanged.
    const convert::Outcome o = convert::convertWorkbook(*b.wb, 0, path);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, convert::existingFileMessage(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("已有的文件"));
}

TEST_F(Refusal, MissingSheet) {
    b.wb->Sheets(kItems)->Delete();
    expectRefused(0, {QStringLiteral("找不到工作表“项目核算表”")});
}

TEST_F(Refusal, RowFaults) {
    struct Case {
        QString sheet;
        int row, column;
        Variant value;
        QString words;
    };
    // One character over the limit of 100. The message names the full name and gives no column,
    // because that field is built from the names and is not a cell of the sheet.
    const QString long101(101, QChar(0x540D));
    // Row 4 is the second voucher line, and the second account in the chart. The limit on an
    // amount holds for both signs and excludes the limit itself: -1e12 is refused, while
    // 999999999999.99 is still copied. A number written as text is judged like a number, so "2.5"
    // is refused as not whole, and forty nines are out of range and not "not a number".
    const Case cases[] = {
        {kVouchers, 4, 2, Variant(), QStringLiteral("凭证表第 4 行 B 列（凭证号）：为空")},
        {kVouchers, 4, 3, Variant(), QStringLiteral("凭证表第 4 行 C 列（摘要）：为空")},
        {kVouchers, 4, 4, Variant(), QStringLiteral("凭证表第 4 行 D 列（科目代码）：为空")},
        {kVouchers, 4, 5, Variant(), QStringLiteral("凭证表第 4 行 E 列（科目名称）：为空")},
        {kVouchers, 4, 1, QStringLiteral("二月"), QStringLiteral("凭证表第 4 行 A 列（日期）：不是日期")},
        // a number no day of the calendar stands for (the conversion once ended with a bare 溢出)
        {kVouchers, 4, 1, 1e9, QStringLiteral("凭证表第 4 行 A 列（日期）：超出了日期的范围（100 年 1 月 1 日至 9999 年 12 月 31 日）")},
        {kVouchers, 4, 6, QStringLiteral("五元"), QStringLiteral("凭证表第 4 行 F 列（本币借方）：不是数字")},
        // beyond the one limit of a voucher amount, which every reader of the new file keeps to
        {kVouchers, 4, 6, 1e20, QStringLiteral("凭证表第 4 行 F 列（本币借方）：超出可计算的范围（绝对值须小于 1 万亿）")},
        {kVouchers, 4, 6, 1e300, QStringLiteral("凭证表第 4 行 F 列（本币借方）：超出可计算的范围")},
        {kVouchers, 4, 7, 1.797e308, QStringLiteral("凭证表第 4 行 G 列（本币贷方）：超出可计算的范围")},
        {kVouchers, 4, 7, QString(40, QLatin1Char('9')), QStringLiteral("凭证表第 4 行 G 列（本币贷方）：超出可计算的范围")},
        {kVouchers, 4, 7, -1e12, QStringLiteral("凭证表第 4 行 G 列（本币贷方）：超出可计算的范围")},
        {kVouchers, 4, 10, QStringLiteral("x"), QStringLiteral("凭证表第 4 行 J 列（数量借方）：不是数字")},
        {kVouchers, 4, 12, QStringLiteral("x"), QStringLiteral("凭证表第 4 行 L 列（单价）：不是数字")},
        {kVouchers, 4, 16, 1.5, QStringLiteral("凭证表第 4 行 P 列（附件张数）：不是整数")},
        {kVouchers, 4, 17, QStringLiteral("2.5"), QStringLiteral("凭证表第 4 行 Q 列（现金流量）：不是整数")},
        {kVouchers, 4, 2, QStringLiteral("记-1a"), QStringLiteral("凭证号“记-1a”的号码不是整数")},
        {kVouchers, 4, 3, QString(201, QChar(0x6458)), QStringLiteral("凭证表第 4 行 C 列（摘要）：超过 200 个字符")},
        {kChart, 4, 2, Variant(), QStringLiteral("科目设置表第 4 行 B 列（科目级次）：为空")},
        {kChart, 4, 2, 1.5, QStringLiteral("科目设置表第 4 行 B 列（科目级次）：不是整数")},
        {kChart, 4, 4, Variant(), QStringLiteral("科目设置表第 4 行 D 列（科目类别）：为空")},
        {kChart, 4, 5, Variant(), QStringLiteral("科目设置表第 4 行 E 列（余额方向）：为空")},
        {kChart, 4, 3, long101, QStringLiteral("科目设置表第 4 行（科目全名称）：超过 100 个字符")},
        {kItems, 3, 2, QStringLiteral("一"), QStringLiteral("项目核算表第 3 行 B 列（级次）：不是数字")},
        {kOpenings, 3, 7, Variant(), QStringLiteral("项目核算科目期初余额表第 3 行 G 列（辅助核算项目明细名称）：为空")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        // A new book for each case, so that the faults do not pile up from one case to the next.
        Book book;
        fillRefusalBook(book);
        Book::put(book.wb->Sheets(c.sheet), c.row, c.column, c.value);
        expectRefused(book, 0, {c.words, convert::checkAdvice()});
    }
}

// Amounts just inside the limit of a voucher amount are copied as they are.
// A line of an account that keeps items names one of its items or none: an item code not in
// 项目核算表 or of another category is refused naming the cell, and no file is made.
TEST_F(Refusal, AnItemTheAccountDoesNotKeep) {
    b.account(7, "1122", 1, "应收账款", "资产类");
    // The leading digit of the category binds the account to items whose code begins with 1.
    // Column F stays empty here, and the items are checked all the same.
    Book::put(b.chart, 7, 7, QStringLiteral("1客户"));
    int r = 4;
    // Two categories with one item each, on rows 4 to 7 below the row that fillRefusalBook()
    // wrote. Item 2001 exists but lies in the second category, so it brings up another message
    // than 1009, which is in no row.
    for (auto [code, level] : {std::pair{"1", 1}, std::pair{"1001", 2}, std::pair{"2", 1}, std::pair{"2001", 2}}) {
        Book::put(b.items, r, 1, QString::fromUtf8(code));
        Book::put(b.items, r, 2, level);
        Book::put(b.items, r++, 3, QStringLiteral("项目"));
    }
    const int good = b.line(2025, 2, QStringLiteral("记-2"), QStringLiteral("1122"), QStringLiteral("应收账款"), 10, 0);
    const int unknown = b.line(2025, 2, QStringLiteral("记-2"), QStringLiteral("1122"), QStringLiteral("应收账款"), 5, 0);
    const int other = b.line(2025, 2, QStringLiteral("记-2"), QStringLiteral("1122"), QStringLiteral("应收账款"), 3, 0);
    const int plain = b.line(2025, 2, QStringLiteral("记-2"), QStringLiteral("1001"), QStringLiteral("库存现金"), 0, 18);
    Book::put(b.vouchers, good, 13, QStringLiteral("1001"));
    Book::put(b.vouchers, unknown, 13, QStringLiteral("1009"));
    // Stored as a number and not as text, yet the message names it as 2001, so the code is read
    // alike from either kind of cell.
    Book::put(b.vouchers, other, 13, 2001.0);
    Book::put(b.vouchers, plain, 13, QStringLiteral("9999"));   // an account that keeps no items: as it is
    expectRefused(0, {QStringLiteral("凭证表第 %1 行 M 列（核算项目）：核算项目“1009”不在项目核算表中，科目 1122 的核算项目应为项目核算表中以 1 开头的").arg(unknown),
                      QStringLiteral("凭证表第 %1 行 M 列（核算项目）：核算项目“2001”是第 2 类的项目").arg(other)});
    const convert::Prepared p = b.prepare();
    // Exactly two faults: neither the line with the fitting item 1001 nor the cash line with 9999
    // is reported.
    EXPECT_EQ(p.faults.size(), 2u) << convert::faultMessage(p).toStdString();
}

TEST_F(Refusal, AmountsJustInsideTheLimitConvert) {
    Book::put(b.vouchers, 3, 6, 999999999999.99);
    // The credit is given as text and the debit as a number. Their sums cancel out to exactly 0 in
    // the new file, so the text was stored with the same value as the number.
    Book::put(b.vouchers, 4, 7, QStringLiteral("999999999999.99"));
    const convert::Outcome o = convert::convertWorkbook(*b.wb, 0, path);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    db::Connection c(path, store::accountSetRequirements());
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT sum(本币借方) - sum(本币贷方) FROM 凭证表")).number(), 0);
}

// Lines below a row without a date are not dropped: the copy stops naming that row, as the
// workbook's own computations do. Rows without a date after the last dated one end the table.
TEST_F(Refusal, ARowWithoutADateBeforeLaterLines) {
    struct Case {
        const char* name;
        std::vector<int> cleared;   // columns of row 4 emptied
        QString words;
    };
    // Row 4 has its amount in column G. Clearing the date alone leaves the amount, clearing F and
    // G too leaves only the texts, and clearing all seven leaves a blank row: each gets its own
    // wording, and the later line in row 5 makes all three a refusal.
    const Case cases[] = {
        {"amount", {1}, QStringLiteral("提示：凭证表第 4 行有金额，但日期（A4）为空，计算已停止，没有新建账套文件。其后第 5 行还有凭证")},
        {"content", {1, 6, 7}, QStringLiteral("凭证表第 4 行填有凭证内容，但日期（A4）为空，计算已停止")},
        {"empty", {1, 2, 3, 4, 5, 6, 7}, QStringLiteral("凭证表第 4 行是空行，但日期（A4）为空，计算已停止")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        fillRefusalBook(book);
        book.line(2025, 1, QStringLiteral("记-2"), QStringLiteral("1001"), QStringLiteral("库存现金"), 1, 0);
        for (int column : c.cleared) Book::put(book.vouchers, 4, column, Variant());
        expectRefused(book, 0, {c.words});
    }
    // after the last dated line an undated row is not a line
    Book::put(b.vouchers, 6, 3, QStringLiteral("备注"));
    const convert::Outcome o = convert::convertWorkbook(*b.wb, 0, path);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    // Only rows 3 and 4 are counted. The remark in row 6 has no date and no dated line below it,
    // so it is neither copied nor a fault.
    EXPECT_EQ(o.counts.front(), std::make_pair(QString(store::kVoucherTable), 2));
}

TEST_F(Refusal, ManyFaultsListedTwentyWithTheirCount) {
    // Fills rows 5 to 34 with lines that lack the account name, one fault each. The list stops
    // after twenty, so row 24 is the last one named and row 25 must not appear.
    for (int i = 0; i < 30; ++i) b.line(2025, 2, QStringLiteral("记-9"), QStringLiteral("1001"), QString(), 1, 0);
    expectRefused(0, {QStringLiteral("账套中有 30 处数据不能转换"), QStringLiteral("只列出前 20 处"), QStringLiteral("凭证表第 24 行"),
                      convert::checkAdvice()});
    // Converts once more to get the message itself, which expectRefused() does not return.
    const convert::Outcome o = convert::convertWorkbook(*b.wb, 0, path);
    EXPECT_FALSE(o.message.contains(QStringLiteral("凭证表第 25 行"))) << o.message.toStdString();
}

TEST_F(Refusal, RepeatedAndNonNumericAccountCodes) {
    // Row 7 repeats the code of row 3 and row 8 has a letter in its code. Both are named in one
    // refusal, so the check does not stop at the first bad code.
    b.account(7, "1001", 1, "现金二", "资产类");
    b.account(8, "10a1", 1, "字母", "资产类");
    expectRefused(0, {QStringLiteral("科目设置表中第  7  行，科目代码 1001有重复（与第 3 行相同），请检查修改。"),
                      QStringLiteral("科目设置表中第  8  行，科目代码 10a1不是数字，请检查修改。")});
}

TEST_F(Refusal, FailureAfterTheThirdTableLeavesNothing) {
    int written = 0;
    expectRefused(0, {QStringLiteral("没有留下文件"), QStringLiteral("写入中断")}, [&](const QString&) {
        // Thrown from the callback after the third table, when data has already been written. The
        // refusal must carry this text and still clear everything away. The count of 3 at the end
        // shows that no further table was reported afterwards.
        if (++written == 3) throw db::Error(QStringLiteral("写入中断"));
    });
    EXPECT_EQ(written, 3);
}

// The folder made read-only while the copy is written: the failure never says that no file
// was left while the copy's temporary stays beside it; it names the temporary, emptied.
TEST_F(Refusal, AFolderMadeReadOnlyOnTheWayNamesTheTemporaryItKeeps) {
    const QString folder = zt::test::unprivilegedFolder(dir, QStringLiteral("只读"));
    ASSERT_FALSE(folder.isEmpty());
    const QString out = folder + QStringLiteral("/新账套.mdb");
    // Runs the conversion as a user whom the folder's permissions bind, since an administrator
    // could delete the file in spite of them. An empty result means that there is no such user,
    // and the test is skipped.
    const std::optional<QByteArray> said = zt::test::asUnprivileged([&] {
        int written = 0;
        const convert::Outcome o = convert::convertWorkbook(*b.wb, 0, out, [&](const QString&) {
            // Takes away the right to write in the folder, so the temporary can be neither removed
            // nor renamed. Its contents can still be cut to nothing, which is why a file of 0
            // bytes is expected.
            if (++written == 3) ::chmod(QFile::encodeName(folder).constData(), 0555);
        });
        return o.message.toUtf8();
    });
    // Gives the rights back before the skip, so that the scratch folder can be cleared away in
    // either case.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!said) GTEST_SKIP() << "no user the folder's permissions bind";
    const QString message = QString::fromUtf8(*said);
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Must stop the test on a wrong count, because left[0] is read in the lines below.
    ASSERT_EQ(left.size(), 1) << message.toStdString();
    EXPECT_TRUE(db::Connection::isBuildTemporary(left[0])) << left[0].toStdString();
    EXPECT_EQ(QFileInfo(folder + QLatin1Char('/') + left[0]).size(), 0);
    EXPECT_FALSE(message.contains(QStringLiteral("没有留下文件"))) << message.toStdString();
    for (const QString& w : {QStringLiteral("没有写出这个文件"), left[0], QStringLiteral("未能删除")})
        EXPECT_TRUE(message.contains(w)) << w.toStdString() << "\n" << message.toStdString();
}

TEST_F(Refusal, ACompleteCopyOpensAsAnAccountSet) {
    const convert::Outcome o = convert::convertWorkbook(*b.wb, 0, path);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.counts.front(), std::make_pair(store::kVoucherTable, 2));
    db::Connection c(path, store::accountSetRequirements());
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM 凭证表")).number(), 2);
    // The Book names only 58 settings, but the table is filled up to its fixed 200 records.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM 账套基础信息表")).number(), 200);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM 凭证模板表")).number(), 12) << "the preset templates";
    // The five tables copied from the sheets, the summaries and the voucher templates.
    EXPECT_EQ(c.tableNames().size(), 7);
}

// The workbook has no place for voucher templates: the new account set gets those a new
// account set of its system is made with, record for record.
TEST_F(Refusal, TheNewAccountSetHasThePresetTemplates) {
    auto rows = [](const QString& file) {
        db::Connection c(file, store::accountSetRequirements());
        QStringList out;
        // Sorted by voucher and line number, so that the two files compare equal whatever order
        // their records were written in.
        db::forEachRow(c, QStringLiteral("SELECT * FROM 凭证模板表 ORDER BY 凭证号码, 凭证行号"), {}, [&](const Variant* v, int n) {
            QStringList fields;
            for (int f = 0; f < n; ++f) fields << text(v[f]);
            out << fields.join(u'|');
        });
        return out;
    };
    // A workbook and a database number the systems differently: 0 in the workbook is 1 in the
    // database, while 10 is 10 in both. The third value is the number of template records, 12 or
    // 6.
    for (const auto& [workbookCode, storeCode, count] : {std::tuple{0, 1, 12}, std::tuple{10, 10, 6}}) {
        SCOPED_TRACE(workbookCode);
        const QString converted = dir.file(QStringLiteral("转换%1.mdb").arg(workbookCode));
        const QString fresh = dir.file(QStringLiteral("新建%1.mdb").arg(workbookCode));
        const convert::Outcome o = convert::convertWorkbook(*b.wb, workbookCode, converted);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        store::createAccountSet(fresh, storeCode);
        const QStringList got = rows(converted);
        // Checked against a fixed number as well, because two files without any templates would
        // also be equal to each other.
        EXPECT_EQ(got.size(), count);
        EXPECT_EQ(got, rows(fresh));
        // Searched for by name and count, so the test does not depend on where the templates stand
        // among the counts.
        EXPECT_NE(std::find(o.counts.begin(), o.counts.end(), std::make_pair(store::kTemplateTable, count)), o.counts.end());
    }
}
