// The developers' test databases and the copies of a workbook into them: the three layouts as
// created, the copies' row numbers, derived fields, closing marks, row bounds, notices and
// second runs, and the refusals, which leave the file byte for byte as it was.

#include "convert/testbench.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "support/test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using convert::TestBench;
using convert::TestBenchCopy;
using db::Variant;

namespace {

// Follows a test database from its creation through a copy of a workbook to reading it back. Book
// builds a small workbook in memory, Bench creates a database of a chosen layout in its own
// folder, and copyIntoTestBench fills the second from the first. After that, rows reads a table by
// field position and digest tells whether the file changed at all. A bad workbook is refused
// before anything is written or at the table at fault, depending on the fault, and a repeated copy
// must change nothing. The last tests go the other way, from the database to sheets 15 and 16.
const QString kVouchers = QStringLiteral("凭证表"), kChart = QStringLiteral("科目设置表"), kItems = QStringLiteral("项目核算表"),
              kOpenings = QStringLiteral("项目核算科目期初余额表"), kSettings = QStringLiteral("账套基础信息表");

// A missing file, a folder and an empty path all give an empty digest, so comparing before and
// after also works for paths that cannot be opened.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Opens its own connection for each call and closes it on return. Fields come back by position, so
// the indexes in the tests depend on the column order of the layout.
std::vector<std::vector<Variant>> rows(const QString& path, const QString& table) {
    db::Connection c(path);
    db::Recordset rs = db::Recordset::table(c, table);
    std::vector<std::vector<Variant>> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        std::vector<Variant> row;
        for (int f = 0; f < rs.FieldCount(); ++f) row.push_back(rs.Field(f));
        out.push_back(row);
    }
    return out;
}

// Makes a null visible, so that a field left null is not mistaken for one holding an empty string.
// The tables of expected values use the same "<null>".
QString text(const Variant& v) { return v.isNull() ? QStringLiteral("<null>") : vb::CStr(v); }

// A small account set: the five sheets with their headings.
struct Book {
    sheet::Application xl;
    sheet::Workbook* wb = xl.Add();
    // Members are initialised in the order they are declared, and addSheet uses wb. The workbook
    // must therefore stay above the sheets, and the application above the workbook.
    sheet::Worksheet* vouchers = addSheet(kVouchers);
    sheet::Worksheet* chart = addSheet(kChart);
    sheet::Worksheet* items = addSheet(kItems);
    sheet::Worksheet* openings = addSheet(kOpenings);
    sheet::Worksheet* settings = addSheet(kSettings);
    // Rows 1 and 2 are taken by the headings that addSheet writes; records start at row 3 on every
    // sheet.
    int nextVoucherRow = 3;

    // Fills three account levels, an item class with one item, one opening balance and the
    // settings, but no vouchers: each test adds its own with line. The last settings row can be
    // chosen to reach the copy's row limit.
    Book(int lastSettingsRow = 60) {
        account(3, "1002", 1, "银行存款");
        account(4, "100201", 2, "工行");
        account(5, "10020101", 3, "基本户");
        // Rows divisible by 7 stay blank. The last row must not be one of them if it is to be the
        // last used row; 60 and 150 leave remainders of 4 and 3.
        for (int r = 3; r <= lastSettingsRow; ++r)
            if (r % 7) settings->Cells(r, 2).setValue(QStringLiteral("项目%1").arg(r));   // blank rows between
        item(3, "01", 1, "客户");
        item(4, "0101", 2, "甲公司");
        opening(3, "1122", "0101");
    }
    sheet::Worksheet* addSheet(const QString& name) {
        sheet::Worksheet* ws = wb->addSheet(name);
        ws->Cells(1, 1).setValue(name);
        ws->Cells(2, 1).setValue(QStringLiteral("代码"));
        return ws;
    }
    // Stores a text cell, so a code such as "01" keeps its leading zero.
    static void put(sheet::Worksheet* ws, int r, int c, const QString& v) { ws->Cells(r, c).setValue(sheet::CellValue::text(v)); }
    void account(int r, const char* code, int level, const char* name) {
        put(chart, r, 1, QString::fromUtf8(code));
        chart->Cells(r, 2).setValue(double(level));
        put(chart, r, 3, QString::fromUtf8(name));
        put(chart, r, 4, QStringLiteral("资产类"));
        put(chart, r, 5, QStringLiteral("借"));
    }
    void item(int r, const char* code, int level, const char* name) {
        put(items, r, 1, QString::fromUtf8(code));
        items->Cells(r, 2).setValue(double(level));
        put(items, r, 3, QString::fromUtf8(name));
    }
    // The amount in column 8 is written as text, unlike the numeric amount of a voucher line. A
    // later test expects "100.5" back.
    void opening(int r, const char* code, const char* itemCode) {
        put(openings, r, 1, QString::fromUtf8(code));
        openings->Cells(r, 2).setValue(1.0);
        put(openings, r, 3, QStringLiteral("应收账款"));
        put(openings, r, 4, QStringLiteral("资产类"));
        put(openings, r, 5, QStringLiteral("借"));
        put(openings, r, 6, QString::fromUtf8(itemCode));
        put(openings, r, 7, QStringLiteral("甲公司"));
        put(openings, r, 8, QStringLiteral("100.5"));
    }
    // Appends one voucher line dated the 10th of the month and returns its row. The account code
    // is 1002 whatever name is given, so a closing mark found later can only come from the name in
    // column 5.
    int line(int month, const QString& number, const QString& name) {
        const int r = nextVoucherRow++;
        vouchers->Cells(r, 1).setDate(vb::DateSerial(2025, month, 10));
        put(vouchers, r, 2, number);
        put(vouchers, r, 3, QStringLiteral("摘要"));
        put(vouchers, r, 4, QStringLiteral("1002"));
        put(vouchers, r, 5, name);
        vouchers->Cells(r, 6).setValue(5.0);
        return r;
    }
};

struct Bench {
    // Declared before path, which is built from it, and kept as a member so that the folder lasts
    // as long as the database is in use.
    zt::test::ScratchDir dir;
    QString path;
    Bench(TestBench kind) : path(dir.file(QStringLiteral("bench.mdb"))) { convert::createTestBench(path, kind); }
};

} // namespace

TEST(TestBenchSchemas, LayoutsAsCreated) {
    struct Case {
        TestBench kind;
        std::vector<std::pair<const char*, int>> tables;
        const char* first;   // the first column of each table but the sample's
    };
    // The numbers are column counts. A column added to or removed from a layout has to be followed
    // here.
    const Case cases[] = {
        {TestBench::Current, {{"凭证表", 32}, {"科目设置表", 34}, {"项目核算表", 9}, {"项目核算科目期初余额表", 10}, {"账套基础信息表", 4}}, nullptr},
        {TestBench::Older, {{"凭证表", 22}, {"科目设置表", 30}, {"项目核算表", 5}, {"项目核算科目期初余额表", 10}, {"账套基础信息表", 5}}, "序号"},
        {TestBench::Sample, {{"MyTable", 3}}, nullptr},
    };
    for (const Case& c : cases) {
        Bench b(c.kind);
        SCOPED_TRACE(int(c.kind));
        db::Connection con(b.path);
        // Comparing the number of tables as well catches an extra table, which the loop over the
        // expected names would miss.
        EXPECT_EQ(con.tableNames().size(), qsizetype(c.tables.size()));
        for (const auto& [name, count] : c.tables) {
            const QString table = QString::fromUtf8(name);
            ASSERT_TRUE(con.tableExists(table)) << name;
            EXPECT_EQ(int(con.tableColumns(table).size()), count) << name;
            // The openings table is left out because it begins with 排序代码 in both layouts, which is
            // checked further down.
            if (c.first && table != kOpenings) {
                EXPECT_EQ(con.tableColumns(table)[0].name, QString::fromUtf8(c.first)) << name;
            }
        }
        // Together with the next check: none of the layouts has an index or a primary key, so the
        // tables themselves do not keep row numbers unique.
        EXPECT_EQ(con.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index'")), Variant(0));
        EXPECT_EQ(con.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%PRIMARY%'")), Variant(0));
        // The kind is recognised from the file alone, which is how a copy can refuse a database of
        // another layout.
        EXPECT_EQ(convert::testBenchKindOf(b.path), c.kind);
        // The sample database has only MyTable, so there are no openings or vouchers to look at.
        if (c.kind != TestBench::Sample) {
            const db::ColumnDef sortCode = con.tableColumns(kOpenings)[0];
            EXPECT_EQ(sortCode.name, QStringLiteral("排序代码"));
            EXPECT_EQ(sortCode.type, db::ColumnType::Long);
            EXPECT_TRUE(sortCode.required);
            EXPECT_EQ(con.scalar(QStringLiteral("SELECT COUNT(*) FROM [凭证表]")), Variant(0));
        }
    }
}

TEST(TestBenchSchemas, RequiredRowNumbersAndTheSampleRow) {
    Bench older(TestBench::Older);
    db::Connection c(older.path);
    EXPECT_THROW(c.execute(QStringLiteral("INSERT INTO [凭证表] ([日期],[凭证号],[摘要],[科目代码],[科目名称]) VALUES ('2025-01-01','记-1','a','1001','b')")),
                 db::Error);
    // Differs from the accepted insert below only in leaving out 序号2, so the refusal must come
    // from that second number.
    EXPECT_THROW(c.execute(QStringLiteral("INSERT INTO [账套基础信息表] ([序号]) VALUES (1)")), db::Error);
    EXPECT_NO_THROW(c.execute(QStringLiteral("INSERT INTO [账套基础信息表] ([序号],[序号2]) VALUES (1,1)")));

    Bench sample(TestBench::Sample);
    // Unlike the other two layouts, the sample is created with a record already in it.
    const auto rs = rows(sample.path, QStringLiteral("MyTable"));
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0][0], Variant(9801));
}

TEST(TestBenchSchemas, ExistingFileUntouchedAndNameKeptAsGiven) {
    zt::test::ScratchDir dir;
    const QString existing = dir.file(QStringLiteral("old.mdb"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // Each layout is tried on the same file. Its content is no database, so the refusal cannot
    // depend on what the file holds, and it is read back after every try.
    for (TestBench kind : {TestBench::Current, TestBench::Older, TestBench::Sample}) {
        try {
            convert::createTestBench(existing, kind);
            // Reached only when nothing was thrown; without it a silent success would pass.
            ADD_FAILURE() << "an existing file was accepted";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(existing)) << e.message().toStdString();
        }
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    }
    // The name is used exactly as given: no extension is added, and no second file appears beside
    // it.
    const QString bare = dir.file(QStringLiteral("无扩展名"));
    convert::createTestBench(bare, TestBench::Current);
    EXPECT_TRUE(QFileInfo::exists(bare));
    EXPECT_FALSE(QFileInfo::exists(bare + QStringLiteral(".mdb")));
}

TEST(TestBenchCopies, CurrentLayoutDerivedFields) {
    Book book;
    // a five-line voucher with 本年利润 on its third line, then another voucher of the month
    for (int i = 0; i < 5; ++i) book.line(12, QStringLiteral("转-7"), i == 2 ? QStringLiteral("本年利润") : QStringLiteral("银行存款"));
    // Shares month and digit with the voucher before it, but the different word makes it a voucher
    // of its own, with its lines counted from 1 again.
    book.line(12, QStringLiteral("收-7"), QStringLiteral("银行存款"));
    book.line(1, QStringLiteral("记-3"), QStringLiteral("银行存款"));
    // The same number as in January. The month is part of what identifies a voucher, so these two
    // lines count 1 and 2 instead of 2 and 3.
    book.line(2, QStringLiteral("记-3"), QStringLiteral("银行存款"));
    book.line(2, QStringLiteral("记-3"), QStringLiteral("银行存款"));
    book.account(6, "1002010101010101", 7, "七级");

    struct Expect {
        const char* word;
        const char* number;
        int line;
        int mark;
    };
    // One entry for each voucher line in sheet order. 收-7 expects null for both word and number,
    // while the words 转- and 记- are split off with their hyphen.
    const Expect expected[] = {{"转-", "7", 1, 1},      {"转-", "7", 2, 1},      {"转-", "7", 3, 1}, {"转-", "7", 4, 1},
                               {"转-", "7", 5, 1},      {"<null>", "<null>", 1, 0}, {"记-", "3", 1, 0}, {"记-", "3", 1, 0},
                               {"记-", "3", 2, 0}};
    for (int system : {0, 10}) {
        SCOPED_TRACE(system);
        Bench b(TestBench::Current);
        const convert::TestBenchOutcome o = convert::copyIntoTestBench(*book.wb, system, b.path, TestBenchCopy::Current);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        const auto v = rows(b.path, kVouchers);
        ASSERT_EQ(v.size(), std::size(expected));
        for (std::size_t i = 0; i < v.size(); ++i) {
            // Names the sheet row in a failure: record 0 comes from row 3.
            SCOPED_TRACE(i + 3);
            EXPECT_EQ(text(v[i][store::vfWord]), QString::fromUtf8(expected[i].word));
            EXPECT_EQ(text(v[i][store::vfNumber]), QString::fromUtf8(expected[i].number));
            EXPECT_EQ(v[i][store::vfLine], Variant(expected[i].line));
            EXPECT_EQ(v[i][store::vfYear], Variant(2025));
            // Closing marks are made only for systems below 10. With system 10 the same vouchers
            // must leave the field null, not 0.
            const int mark = system < 10 ? expected[i].mark : 0;
            EXPECT_EQ(text(v[i][store::vfProfitClosing]), mark ? QStringLiteral("1") : QStringLiteral("<null>"));
        }
        const auto accounts = rows(b.path, kChart);
        ASSERT_EQ(accounts.size(), 4u);
        // Row 5 of the chart holds 10020101. Its full name joins the names found under 1002,
        // 100201 and 10020101 with hyphens, and the next field puts the code and a tab in front.
        EXPECT_EQ(text(accounts[2][30]), QStringLiteral("银行存款-工行-基本户"));
        EXPECT_EQ(text(accounts[2][31]), QStringLiteral("10020101\t银行存款-工行-基本户"));
        // The sort code is the account code filled with zeros on the right to 19 digits: 8 digits
        // of code and 11 zeros.
        EXPECT_EQ(text(accounts[2][29]), QStringLiteral("1002010100000000000"));
        EXPECT_EQ(text(accounts[3][30]), QStringLiteral("<null>"));   // level 7: no full name
        // A code of 16 digits must come back digit for digit. The missing full name at level 7
        // costs the row neither its code nor its sort code.
        EXPECT_EQ(text(accounts[3][0]), QStringLiteral("1002010101010101"));
        EXPECT_FALSE(accounts[3][29].isNull());
        const auto items = rows(b.path, kItems);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(text(items[0][5]), QStringLiteral("<null>"));   // the class row
        EXPECT_EQ(text(items[1][5]), QStringLiteral("甲公司"));
        const auto openings = rows(b.path, kOpenings);
        ASSERT_EQ(openings.size(), 1u);
        // Openings are numbered from 1 by the copy; the sheet has no such column.
        EXPECT_EQ(openings[0][0], Variant(1));
        EXPECT_EQ(text(openings[0][8]), QStringLiteral("100.5"));   // as read
    }
}

TEST(TestBenchCopies, NoticesRowNumbersAndSecondRuns) {
    // The copy into the current layout says nothing about the vouchers or the chart, so the list
    // starts with the items.
    const QStringList currentEmpty = {QStringLiteral("项目核算表没有记录，可以添加"), QStringLiteral("导入 项目核算表数据完成"),
                                      QStringLiteral("项目核算科目期初余额表  没有记录，可以添加"),
                                      QStringLiteral("账套基础信息表  没有记录，可以添加"), QStringLiteral("全部数据导入完成")};
    // On a second run the notices that a table is empty disappear, while those that report
    // completion still come, although nothing is written.
    const QStringList currentAgain = {QStringLiteral("导入 项目核算表数据完成"), QStringLiteral("全部数据导入完成")};
    const QStringList olderEmpty = {QStringLiteral("凭证表没有记录，可以添加"), QStringLiteral("导入凭证表数据完成"),
                                    QStringLiteral("科目设置表没有记录，可以添加"), QStringLiteral("项目核算表没有记录，可以添加"),
                                    QStringLiteral("导入 项目核算表数据完成"), QStringLiteral("项目核算科目期初余额表  没有记录，可以添加"),
                                    QStringLiteral("账套基础信息表  没有记录，可以添加")};
    const QStringList olderAgain = {QStringLiteral("导入凭证表数据完成"), QStringLiteral("导入 项目核算表数据完成")};
    struct Case {
        TestBench kind;
        TestBenchCopy copy;
        int settingsRows;      // last used settings row
        int vouchers;          // voucher lines; 0: A3 empty
        QStringList first, second;
        int settingsRecords;
    };
    // Settings rows 3 to 60 give 58 records, blank rows included. Rows up to 150 would give 148,
    // but 116 are expected, so the copy ends at row 118. The vouchers-only copy announces its 3
    // lines as a number and leaves the settings empty.
    const Case cases[] = {
        {TestBench::Current, TestBenchCopy::Current, 60, 0, currentEmpty, currentAgain, 58},
        {TestBench::Current, TestBenchCopy::Current, 150, 3, currentEmpty, currentAgain, 116},
        {TestBench::Older, TestBenchCopy::Older, 60, 3, olderEmpty, olderAgain, 58},
        {TestBench::Older, TestBenchCopy::Vouchers, 60, 3, {QStringLiteral("3"), QStringLiteral("导入凭证表数据完成")},
         {QStringLiteral("3"), QStringLiteral("导入凭证表数据完成")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.copy) * 1000 + c.settingsRows);
        Book book(c.settingsRows);
        for (int i = 0; i < c.vouchers; ++i) book.line(3, QStringLiteral("记-1"), QStringLiteral("银行存款"));   // fills the used range
        Bench b(c.kind);
        convert::TestBenchOutcome o = convert::copyIntoTestBench(*book.wb, 0, b.path, c.copy);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_EQ(o.notices, c.first);
        const auto v = rows(b.path, kVouchers);
        ASSERT_EQ(int(v.size()), c.vouchers);
        if (c.kind == TestBench::Older) {
            // The row number is not on the sheet; the copy counts the records from 1.
            for (int i = 0; i < c.vouchers; ++i) EXPECT_EQ(v[std::size_t(i)][0], Variant(i + 1));
        }
        const auto s = rows(b.path, kSettings);
        ASSERT_EQ(int(s.size()), c.settingsRecords);
        for (int i = 0; i < c.settingsRecords; ++i) {
            // The numbers run on without gaps, so a blank settings row keeps its place and the
            // records after it do not move up.
            EXPECT_EQ(s[std::size_t(i)][0], Variant(i + 1));
            if (c.kind == TestBench::Older) {
                EXPECT_EQ(s[std::size_t(i)][1], Variant(i + 1));
            }
        }
        // Taken after the first copy, so that the comparison below shows the second run did not
        // alter one byte of the file.
        const QByteArray before = digest(b.path);
        o = convert::copyIntoTestBench(*book.wb, 0, b.path, c.copy);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_EQ(o.notices, c.second);
        EXPECT_EQ(digest(b.path), before);
    }
}

TEST(TestBenchCopies, RefusalsLeaveTheFileAsItWas) {
    struct Case {
        const char* what;
        TestBench kind;
        TestBenchCopy copy;
        std::function<void(Book&)> spoil;
        const char* message;   // a part of the message
    };
    // The vouchers stand in rows 3 to 5, so each spoiled cell lies in a line that would otherwise
    // be copied, and the message must give that row and column.
    const Case cases[] = {
        {"database of the other kind", TestBench::Current, TestBenchCopy::Older, [](Book&) {}, "没有打开测试数据库01"},
        {"the sample database", TestBench::Sample, TestBenchCopy::Current, [](Book&) {}, "没有打开测试数据库03"},
        {"missing sheet", TestBench::Current, TestBenchCopy::Current,
         [](Book& b) { b.openings->setName(QStringLiteral("其他")); }, "项目核算科目期初余额表"},
        {"empty 摘要", TestBench::Current, TestBenchCopy::Current,
         [](Book& b) { b.vouchers->Cells(4, 3).setValue(sheet::CellValue()); }, "凭证表第 4 行 C 列"},
        {"凭证号码 no number", TestBench::Current, TestBenchCopy::Current,
         [](Book& b) { b.vouchers->Cells(3, 2).setValue(sheet::CellValue::text(QStringLiteral("记-x"))); }, "凭证表第 3 行 B 列"},
        {"empty 科目名称 in the older layout", TestBench::Older, TestBenchCopy::Vouchers,
         [](Book& b) { b.vouchers->Cells(5, 5).setValue(sheet::CellValue()); }, "凭证表第 5 行 E 列"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book book;
        for (int i = 0; i < 3; ++i) book.line(1, QStringLiteral("记-1"), QStringLiteral("银行存款"));
        // Has to come after the voucher lines are written, or they would overwrite the spoiled
        // cells.
        c.spoil(book);
        Bench b(c.kind);
        const QByteArray before = digest(b.path);
        const convert::TestBenchOutcome o = convert::copyIntoTestBench(*book.wb, 0, b.path, c.copy);
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(c.message))) << o.message.toStdString();
        // Holds for the faulty cells too, even those in row 4 or 5: no earlier line may have been
        // written.
        EXPECT_EQ(digest(b.path), before);
    }
}

// A refused table ends the copy: the tables before it stay, the refused one keeps nothing, and
// the tables after it are neither copied nor announced (their notices, and the closing one,
// would claim what did not happen). A table that already holds records is skipped unread, so
// a fault in it stops nothing.
TEST(TestBenchCopies, ARefusedTableEndsTheCopy) {
    // Spoils the second item and leaves the class row above it sound, which shows whether a sound
    // row survives the refusal of its table.
    const auto longItemName = [](Book& b) { b.items->Cells(4, 3).setValue(QString(300, QLatin1Char('x'))); };
    struct Case {
        const char* what;
        TestBench kind;
        TestBenchCopy copy;
        std::function<void(Book&)> spoil;
        const char* place;
        QStringList notices;
        QString table;   // where the copy stopped
        std::size_t accounts;
    };
    // Unlike the faults in the test before, these come to light only when the copy reaches the
    // table. In the first and third cases vouchers and accounts stay; in the second only the
    // voucher does, as row 3 of the chart is undone with the faulty row 4.
    const Case cases[] = {
        {"项目名称 too long", TestBench::Current, TestBenchCopy::Current, longItemName, "项目核算表第 4 行 C 列",
         {QStringLiteral("项目核算表没有记录，可以添加")}, kItems, 3},
        {"account code with no number form", TestBench::Current, TestBenchCopy::Current,
         [](Book& b) { b.chart->Cells(4, 1).setValue(sheet::CellValue::text(QStringLiteral("10A2"))); }, "科目设置表第 4 行 A 列", {}, kChart, 0},
        {"项目名称 too long in the older layout", TestBench::Older, TestBenchCopy::Older, longItemName, "项目核算表第 4 行 C 列",
         {QStringLiteral("凭证表没有记录，可以添加"), QStringLiteral("导入凭证表数据完成"), QStringLiteral("科目设置表没有记录，可以添加"),
          QStringLiteral("项目核算表没有记录，可以添加")},
         kItems, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book book;
        book.line(1, QStringLiteral("记-1"), QStringLiteral("银行存款"));
        c.spoil(book);
        Bench b(c.kind);
        const convert::TestBenchOutcome o = convert::copyIntoTestBench(*book.wb, 0, b.path, c.copy);
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(c.place))) << o.message.toStdString();
        EXPECT_EQ(o.notices, c.notices);
        EXPECT_EQ(o.table, c.table);
        EXPECT_EQ(rows(b.path, kVouchers).size(), 1u);
        EXPECT_EQ(rows(b.path, kChart).size(), c.accounts);
        EXPECT_TRUE(rows(b.path, kItems).empty());
        EXPECT_TRUE(rows(b.path, kOpenings).empty());
        EXPECT_TRUE(rows(b.path, kSettings).empty());
    }

    Book book;
    book.line(1, QStringLiteral("记-1"), QStringLiteral("银行存款"));
    Bench b(TestBench::Current);
    ASSERT_TRUE(convert::copyIntoTestBench(*book.wb, 0, b.path, TestBenchCopy::Current).ok);
    // Both faults would stop a first copy, as the cases above show. Here they sit in tables that
    // the copy before has already filled.
    book.chart->Cells(4, 1).setValue(sheet::CellValue::text(QStringLiteral("10A2")));
    longItemName(book);
    const QByteArray before = digest(b.path);
    const convert::TestBenchOutcome again = convert::copyIntoTestBench(*book.wb, 0, b.path, TestBenchCopy::Current);
    EXPECT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(again.notices, (QStringList{QStringLiteral("导入 项目核算表数据完成"), QStringLiteral("全部数据导入完成")}));
    // On success the field names the last table of the copy, even when that table was skipped.
    EXPECT_EQ(again.table, kSettings);
    EXPECT_EQ(digest(b.path), before);
}

TEST(TestBenchGetRows, BlockAndTransposedBlock) {
    Book book;
    for (int i = 1; i <= 5; ++i) book.line(1, QStringLiteral("记-%1").arg(i), QStringLiteral("银行存款"));
    Bench b(TestBench::Older);
    ASSERT_TRUE(convert::copyIntoTestBench(*book.wb, 0, b.path, TestBenchCopy::Vouchers).ok);
    sheet::Worksheet* s15 = book.wb->addSheet(QStringLiteral("15"));
    sheet::Worksheet* s16 = book.wb->addSheet(QStringLiteral("16"));
    // Old content far out on the sheet and just beyond the five records must be gone afterwards,
    // which shows that the sheet is cleared before the new block is written.
    s15->Cells(24, 14000).setValue(QStringLiteral("旧"));
    s15->Cells(2, 7).setValue(QStringLiteral("旧"));
    const QByteArray before = digest(b.path);

    const QStringList notices = convert::getRowsTest(*book.wb, b.path);
    // 21 and 4 are the upper bounds of the block counted from 0: 22 fields and 5 records.
    EXPECT_EQ(notices, (QStringList{b.path, QStringLiteral("66"), QStringLiteral("21"), QStringLiteral("4"), QStringLiteral("ok！")}));
    EXPECT_EQ(digest(b.path), before);
    // fields down, records across
    for (int r = 1; r <= 5; ++r) {
        // Sheet row 1 is field 0, the row number, and row 3 is field 2, the voucher number; the
        // column is the record.
        EXPECT_EQ(s15->Cells(1, r).Value().asNumber(), r);
        EXPECT_EQ(s15->Cells(3, r).Value().asText(), QStringLiteral("记-%1").arg(r));
        EXPECT_EQ(s15->Cells(22, r).Value().isEmpty(), true);   // 格式标识 empty
    }
    EXPECT_TRUE(s15->Cells(2, 7).Value().isEmpty());
    EXPECT_TRUE(s15->Cells(24, 14000).Value().isEmpty());
    // every record, a row each from A6, field positions 1-21
    for (int r = 0; r < 5; ++r) {
        // Field 0 is left out here, so a column has the same number as its field: column 2 is the
        // voucher number and column 4 the account code.
        EXPECT_EQ(s16->Cells(6 + r, 2).Value().asText(), QStringLiteral("记-%1").arg(r + 1));
        EXPECT_EQ(s16->Cells(6 + r, 4).Value().asText(), QStringLiteral("1002"));
    }
    // Five records from row 6 end at row 10, and fields 1 to 21 end at column 21; the cells just
    // outside must be empty.
    EXPECT_TRUE(s16->Cells(11, 2).Value().isEmpty());
    EXPECT_TRUE(s16->Cells(6, 22).Value().isEmpty());
}

TEST(TestBenchGetRows, FailingStepsAreNamedAndTheTestGoesOn) {
    zt::test::ScratchDir dir;
    const QString foreign = dir.file(QStringLiteral("foreign.db"));
    // A proper database without the voucher table, so the failure comes from looking up the table
    // and not from opening the file.
    db::Connection::build(foreign, [](db::Connection& c) { c.execute(QStringLiteral("CREATE TABLE other (a INTEGER)")); });
    // a file in rollback-journal mode, which a writing connection would switch to WAL
    db::Connection(foreign).scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
    const QString text = dir.file(QStringLiteral("notes.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    Book withVouchers;
    withVouchers.line(1, QStringLiteral("记-1"), QStringLiteral("银行存款"));
    Bench bench(TestBench::Current);
    ASSERT_TRUE(convert::copyIntoTestBench(*withVouchers.wb, 0, bench.path, TestBenchCopy::Current).ok);
    struct Case {
        QString path;
        int extra;   // notices between "66" and "ok！"
        const char* reason;
    };
    // Three notices always come, and extra counts those between. A source that cannot be read adds
    // one reason; the last case adds one for each missing sheet and the two bounds, making seven.
    const Case cases[] = {
        {QString(), 1, "没有选择文件"},
        {dir.file(QStringLiteral("missing.mdb")), 1, "不存在"},
        {dir.path(), 1, "不存在"},   // a folder
        {text, 1, "notes.txt"},
        {foreign, 1, "没有数据表“凭证表”"},
        {bench.path, 4, "“15”"},   // no sheets 15 and 16: both named, the bounds still shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A new workbook for each case, so sheets 15 and 16 do not exist, and no case sees what
        // another may have written.
        Book book;
        const QByteArray before = digest(c.path);
        const QStringList notices = convert::getRowsTest(*book.wb, c.path);
        ASSERT_EQ(notices.size(), 3 + c.extra) << notices.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(notices[1], QStringLiteral("66"));
        EXPECT_TRUE(notices[2].contains(QString::fromUtf8(c.reason))) << notices[2].toStdString();
        EXPECT_EQ(notices.last(), QStringLiteral("ok！"));
        EXPECT_EQ(digest(c.path), before);
        // A connection in WAL mode would put these two files beside the database; a test that only
        // reads must leave neither.
        EXPECT_FALSE(QFile::exists(c.path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(c.path + QStringLiteral("-shm")));
    }
}

TEST(TestBenchTool, ImportAndGetRows) {
    zt::test::ScratchDir dir;
    const QString book = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    struct Case {
        const char* kind;
        int exit;
        const char* lastLine;
    };
    // The last lines follow the notices of the three copies: 01 takes only the vouchers and 02 all
    // tables of the older layout, 03 the current one. An unknown kind ends with 2, while a refused
    // file ends with 1.
    const Case cases[] = {{"01", 0, "导入凭证表数据完成"}, {"02", 0, "账套基础信息表  没有记录，可以添加"}, {"03", 0, "全部数据导入完成"}, {"04", 2, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString out = dir.file(QStringLiteral("t%1.mdb").arg(QString::fromUtf8(c.kind)));
        QString printed;
        EXPECT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("test-bench-import"), book, QString::fromUtf8(c.kind), out}, &printed, false), c.exit)
            << printed.toStdString();
        if (c.exit == 0) {
            EXPECT_EQ(printed.trimmed().split(QLatin1Char('\n')).last(), QString::fromUtf8(c.lastLine));
        }
    }
    // an existing file: refused, untouched
    const QString t03 = dir.file(QStringLiteral("t03.mdb"));
    const QByteArray before = digest(t03);
    QString printed;
    EXPECT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("test-bench-import"), book, QStringLiteral("03"), t03}, &printed), 1);
    EXPECT_TRUE(printed.contains(QStringLiteral("已经存在"))) << printed.toStdString();
    EXPECT_EQ(digest(t03), before);

    const QString xlsx = dir.file(QStringLiteral("rows.xlsx"));
    // Reads the database that the loop made for 01. It has the older layout with 22 voucher
    // fields, hence the bound of 21 in the third line.
    EXPECT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("test-bench-getrows"), book, dir.file(QStringLiteral("t01.mdb")), xlsx}, &printed, false), 0);
    const QStringList lines = printed.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5) << printed.toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("21"));
    EXPECT_EQ(lines[4], QStringLiteral("ok！"));
    sheet::Application xl;
    sheet::Workbook* wb = xl.Open(xlsx);
    ASSERT_TRUE(wb);
    // Stops the test if the sheet is missing, because the result of findSheet is used below
    // without another check.
    ASSERT_TRUE(wb->findSheet(QStringLiteral("16")));
    EXPECT_EQ(wb->findSheet(QStringLiteral("15"))->Cells(1, 1).Value().asNumber(), 1);
    EXPECT_FALSE(wb->findSheet(QStringLiteral("16"))->Cells(6, 2).Value().isEmpty());
}
