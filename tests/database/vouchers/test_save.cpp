// Saving a voucher into 凭证表 (new and in place of a stored one), all or nothing; next
// numbers, default dates, unit prices; the indexes of 凭证表; the tools.

#include "database/vouchers/lines.h"
#include "database/vouchers/numbering.h"
#include "database/vouchers/save.h"
#include "database/vouchers/unitprice.h"
#include "fixture.h"
#include "support/redefine.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace dbvouchers;
using namespace dbvoucherstest;
using S = common::AccountingSystem;

namespace {

// The whole file as bytes, so two readings can be compared for a change anywhere in it. A file
// that cannot be opened gives an empty array instead of an error.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own scratch directory with a new account set in it. `dir` has to stay
// declared before `path`, because the initializer of `path` creates the file in that directory.
// The helpers read `path` at each call, so a test that assigns another file to it moves them all
// to that file.
struct SaveTest : ::testing::Test {
    zt::test::ScratchDir dir;
    QString path = newAccountSet(dir, 1);

    // The hook is set through a free function and not on the fixture, so without this reset a hook
    // that throws would go on firing in the tests that follow. TearDown also runs after an ASSERT
    // has ended a test early.
    void TearDown() override { setWriteStepHook({}); }

    // 管理费用 against 银行存款 for `amount`, on a day of March 2025.
    static VoucherDraft expense(const QString& number, const QString& amount = QStringLiteral("100.00"),
                                const QString& date = QStringLiteral("2025-03-31")) {
        // The amount is the debit of the first line and the credit of the second, so the draft
        // balances whatever is passed. Both codes are leaf accounts. A test that wants a refusal
        // therefore changes one thing and can put the refusal down to it.
        return draft(date, number,
                     {row(QStringLiteral("付房租"), QStringLiteral("560202"), QStringLiteral("管理费用-办公费"), amount),
                      row(QStringLiteral("付房租"), QStringLiteral("100201"), QStringLiteral("银行存款-工商银行"), QString(), amount)});
    }
    // A null `replacing` saves a new voucher, a key saves in place of the voucher stored under it.
    // This uses the overload that takes a path. Tests that need a particular connection, for its
    // timeout or its place in a sequence, call the overload that takes one.
    SaveOutcome save(const VoucherDraft& d, const VoucherKey* replacing = nullptr, S system = S::SmallEnterprise) {
        return saveVoucher(path, d, system, replacing);
    }
    // Reads on a connection of its own, so it sees what was committed to the file and nothing a
    // test's other connection may still have pending. `no` is the full stored text such as 记-5,
    // not the bare number, and a voucher that is not there gives an empty vector.
    std::vector<StoredLine> voucher(int year, int month, const QString& no) {
        db::Connection c(path, store::accountSetRequirements());
        return readVoucher(c, {year, month, no});
    }
    qint64 lines() {
        db::Connection c(path);
        return count(c);
    }
};

} // namespace

// Input is given in forms that the save has to bring into the stored one: the number 05 becomes
// 记-5, and 1,234.50 on one side balances 1234.5 on the other and is stored as the number 1234.5.
TEST_F(SaveTest, NewVoucherStoresEveryField) {
    // the item's line on an account that keeps items of its category
    db::Connection(path).execute(QStringLiteral("UPDATE 科目设置表 SET 辅助核算类别='1客户' WHERE 科目编码='1405'"));
    // The quantity and price agree with the amount: 10 × 123.45 = 1,234.50.
    DraftRow first = row(QStringLiteral("购入纸张"), QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("1,234.50"));
    first.cell(ecQuantityDebit) = QStringLiteral("10");
    first.cell(ecUnitPrice) = QStringLiteral("123.45");
    first.cell(ecItem) = QStringLiteral("1002");
    first.cell(ecRate) = QStringLiteral("6.5");
    DraftRow second = row(QStringLiteral("购入纸张"), QStringLiteral("100201"), QStringLiteral("银行存款"), QString(), QStringLiteral("1234.5"));
    // The rate stands on the first line and the foreign amount on this one. The save goes through
    // all the same, so neither cell requires the other on its line.
    second.cell(ecForeignCredit) = QStringLiteral("190");
    const SaveOutcome o = save(draft(QStringLiteral("2025-3-5"), QStringLiteral("05"), {first, second}));
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(o.key, (VoucherKey{2025, 3, QStringLiteral("记-5")}));
    EXPECT_EQ(o.lines, 2);
    EXPECT_EQ(o.rule, ClosingRule::Ordinary);

    db::Connection c(path);
    db::Recordset rs(c, QStringLiteral("SELECT * FROM 凭证表") + store::kVoucherOrder);
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(vb::CStr(rs.Field(store::vfDate)), QStringLiteral("2025-3-5"));
    EXPECT_EQ(rs.Field(store::vfVoucherNo), Variant(QStringLiteral("记-5")));
    EXPECT_EQ(rs.Field(store::vfSummary), Variant(QStringLiteral("购入纸张")));
    EXPECT_EQ(rs.Field(store::vfDebit).number(), 1234.5);
    // An empty cell is stored as Null and not as 0; the same holds for the foreign debit and the
    // second line's item below.
    EXPECT_TRUE(rs.Field(store::vfCredit).isNull());
    EXPECT_EQ(rs.Field(store::vfQuantityDebit).number(), 10);
    EXPECT_EQ(rs.Field(store::vfUnitPrice).number(), 123.45);
    EXPECT_EQ(rs.Field(store::vfItem), Variant(QStringLiteral("1002")));
    EXPECT_TRUE(rs.Field(store::vfForeignDebit).isNull());
    // Columns for which the draft gave nothing stay Null. The closing mark is among them because
    // the rule found for this voucher was Ordinary.
    for (int f : {store::vfItem2, store::vfCashFlow, store::vfProfitClosing, store::vfReserved12, store::vfReviewer})
        EXPECT_TRUE(rs.Field(f).isNull()) << f;
    EXPECT_EQ(rs.Field(store::vfYear).number(), 2025);
    EXPECT_EQ(rs.Field(store::vfMonth).number(), 3);
    // The voucher number is stored twice: whole as 记-5, and split into the word with its hyphen
    // and the numeric 5. Numbering works from the split columns.
    EXPECT_EQ(rs.Field(store::vfWord), Variant(QStringLiteral("记-")));
    EXPECT_EQ(rs.Field(store::vfNumber).number(), 5);
    EXPECT_EQ(rs.Field(store::vfLine).number(), 1);
    rs.MoveNext();
    EXPECT_EQ(rs.Field(store::vfCredit).number(), 1234.5);
    EXPECT_EQ(rs.Field(store::vfForeignCredit).number(), 190);
    EXPECT_TRUE(rs.Field(store::vfItem).isNull());
    EXPECT_EQ(rs.Field(store::vfLine).number(), 2);
}

// Every refusal that needs the file leaves 凭证表 as it was.
TEST_F(SaveTest, RefusalsOfTheFileWriteNothing) {
    {
        // The rows go in through addRaw, past the checks of the save, because the save would bring
        // 05 and 007 into their plain forms. The block closes the connection before the first save
        // opens its own.
        db::Connection c(path);
        addRaw(c, {QStringLiteral("2025-03-02"), QStringLiteral("记-5"), QStringLiteral("记-"), Variant(5), 1, QStringLiteral("1001"),
                   QStringLiteral("库存现金"), 1});
        // The text says 05 while the number column says 6, so the two columns disagree in this
        // row.
        addRaw(c, {QStringLiteral("2025-03-02"), QStringLiteral("记-05"), QStringLiteral("记-"), Variant(6), 1, QStringLiteral("1001"),
                   QStringLiteral("库存现金"), 1});
        // an older writer's form beside the number it stands for
        addRaw(c, {QStringLiteral("2025-03-02"), QStringLiteral("记-007"), QStringLiteral("记-"), Variant(7), 1, QStringLiteral("1001"),
                   QStringLiteral("库存现金"), 1});
    }
    const qint64 before = lines();
    auto profit = [](const char* code, const char* name, const char* debit, const char* credit) {
        return row(QStringLiteral("结转"), QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(debit), QString::fromUtf8(credit));
    };
    // A null `message` means only the kind of refusal is compared, not its wording.
    struct Case {
        const char* name;
        VoucherDraft draft;
        Refusal refusal;
        const char* message;
    };
    const Case cases[] = {
        {"05 beside 记-5", expense(QStringLiteral("05")), Refusal::Duplicate, "异常提示：当前凭证号已经存在，请检查当前凭证是否已经保存过。"},
        {"5 beside 记-5", expense(QStringLiteral("5")), Refusal::Duplicate, nullptr},
        {"7 beside 记-007", expense(QStringLiteral("7")), Refusal::Duplicate, nullptr},
        {"unknown code",
         draft(QStringLiteral("2025-03-31"), QStringLiteral("9"),
               {row(QStringLiteral("a"), QStringLiteral("5602"), QString(), QStringLiteral("1")),
                row(QStringLiteral("b"), QStringLiteral("1002"), QString(), QString(), QStringLiteral("0.5")),
                row(QStringLiteral("c"), QStringLiteral("9999"), QString(), QString(), QStringLiteral("0.5"))}),
         Refusal::UnknownAccount, "异常提示：第3行【科目代码】9999不在科目设置表中，请修改后再保存。"},
        {"a parent account",
         draft(QStringLiteral("2025-03-31"), QStringLiteral("9"),
               {row(QStringLiteral("a"), QStringLiteral("560202"), QString(), QStringLiteral("1")),
                row(QStringLiteral("b"), QStringLiteral("1002"), QString(), QString(), QStringLiteral("1"))}),
         Refusal::ParentAccount, "异常提示：第2行【科目代码】1002已有下级科目，不是末级科目，凭证只能记在末级科目上，请改为其下级科目后再保存。"},
        {"本年利润 against 银行存款",
         draft(QStringLiteral("2025-03-31"), QStringLiteral("9"),
               {profit("3103", "本年利润", "10", ""), profit("100201", "银行存款", "", "10")}),
         Refusal::Rule, nullptr},
        {"本年利润, 损益类 and 应交税费",
         draft(QStringLiteral("2025-03-31"), QStringLiteral("9"),
               {profit("5001", "主营业务收入", "20", ""), profit("3103", "本年利润", "", "10"), profit("222102", "应交税费", "", "10")}),
         Refusal::Rule, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveOutcome o = save(c.draft);
        EXPECT_EQ(o.refusal, c.refusal) << o.message.toStdString();
        if (c.message) {
            EXPECT_EQ(o.message, QString::fromUtf8(c.message));
        }
        // Checked inside the loop, since the next case relies on finding the table as this one
        // found it.
        EXPECT_EQ(lines(), before);
    }
    // 8 is free both as text (5, 05 and 007 are taken) and in the number column (5, 6 and 7 are
    // taken). That it saves shows the refusals above came from the drafts and not from a file that
    // takes no voucher at all.
    EXPECT_EQ(save(expense(QStringLiteral("8"))).refusal, Refusal::None);
}

// A line of an account that keeps items names one of its items or none: an item code that is
// not in 项目核算表, one of another category (a customer on 应付账款) or a group would add to
// the account and to no item row of the balance table. Refused naming the row, the code and
// what it should be, with nothing written.
TEST_F(SaveTest, AnItemTheAccountDoesNotKeepIsRefused) {
    {
        // Sets up one account for each category, 11220110 for customers and 2202 for suppliers,
        // and marks item 1100 as both, which lets it stand on 2202 although its code starts with
        // 1.
        db::Connection c(path);
        c.execute(QStringLiteral("UPDATE 科目设置表 SET 辅助核算类别='1客户' WHERE 科目编码='11220110'"));
        c.execute(QStringLiteral("UPDATE 科目设置表 SET 辅助核算类别='2供应商' WHERE 科目编码='2202'"));
        c.execute(QStringLiteral("UPDATE 项目核算表 SET 是否既是客户又是供应商='是' WHERE 项目代码='1100'"));
    }
    // Each line carries an item of its own, so either side can be the wrong one while the other is
    // right, and the row reported shows which was found.
    auto sale = [](const char* customer, const char* supplier) {
        DraftRow debit = row(QStringLiteral("往来"), QStringLiteral("11220110"), QStringLiteral("应收账款"), QStringLiteral("700"));
        debit.cell(ecItem) = QString::fromUtf8(customer);
        DraftRow credit = row(QStringLiteral("往来"), QStringLiteral("2202"), QStringLiteral("应付账款"), QString(), QStringLiteral("700"));
        credit.cell(ecItem) = QString::fromUtf8(supplier);
        return draft(QStringLiteral("2025-03-31"), QStringLiteral("20"), {debit, credit});
    };
    // The start and the end of each message are compared separately, because the middle differs
    // with the account's category.
    const QString tail = QStringLiteral("的代码，或不填，请修改后再保存。");
    struct Case {
        const char* customer;
        const char* supplier;
        const char* message;   // nullptr: saved
        int row;
    };
    // Code 1001 on 2202 is wrong in two ways, absent from the table and of the wrong first digit,
    // and is reported as absent. Code 1002 exists, so there the category is what gets reported. In
    // the last case the spaces around 2001 do not stop it from being found, and an empty customer
    // is accepted.
    const Case cases[] = {
        {"1009", "2001", "异常提示：第1行【辅助核算代码】核算项目“1009”不在项目核算表中，科目 11220110 的核算项目应为项目核算表中以 1 开头的末级项目"
                         "（或标为既是客户又是供应商的项目）", 1},
        {"1002", "1001", "异常提示：第2行【辅助核算代码】核算项目“1001”不在项目核算表中，科目 2202 的核算项目应为项目核算表中以 2 开头的", 2},
        {"1002", "1002", "异常提示：第2行【辅助核算代码】核算项目“1002”是第 1 类的项目，科目 2202 的核算项目应为项目核算表中以 2 开头的", 2},
        {"1150", "2001", "异常提示：第1行【辅助核算代码】核算项目“1150”有下级项目，不是末级项目，科目 11220110", 1},
        {"甲公司", "2001", "异常提示：第1行【辅助核算代码】核算项目“甲公司”不是项目代码", 1},
        {"1150002", "1100", nullptr, 0},   // a leaf of its category; an item marked for both sides
        {"", " 2001 ", nullptr, 0},       // none: 辅助核算未分类
    };
    // Moves on only after a voucher was saved. A refused one leaves its number free for the next
    // case, while a second saved voucher under 20 would be refused as a duplicate before its items
    // told anything.
    int number = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + " / " + c.supplier);
        const qint64 before = lines();
        VoucherDraft d = sale(c.customer, c.supplier);
        // Takes the place of the fixed 20 that `sale` puts into the draft.
        d.number = QString::number(number);
        const SaveOutcome o = save(d);
        if (!c.message) {
            EXPECT_TRUE(o.saved()) << o.message.toStdString();
            EXPECT_EQ(lines(), before + 2);
            ++number;
            continue;
        }
        EXPECT_EQ(o.refusal, Refusal::Item);
        EXPECT_TRUE(o.message.startsWith(QString::fromUtf8(c.message))) << o.message.toStdString();
        EXPECT_TRUE(o.message.endsWith(tail)) << o.message.toStdString();
        EXPECT_EQ(o.row, c.row);
        // Row and column are returned beside the message, rows counted from 1 as in its text, so a
        // caller can find the cell without parsing the message.
        EXPECT_EQ(o.column, int(ecItem));
        EXPECT_EQ(lines(), before);
    }
    // an item on an account that keeps none: no item row of the account would hold its amount,
    // while the item's ledger counted it
    {
        const qint64 before = lines();
        DraftRow debit = row(QStringLiteral("往来"), QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("700"));
        debit.cell(ecItem) = QStringLiteral("1002");
        DraftRow credit = row(QStringLiteral("往来"), QStringLiteral("2202"), QStringLiteral("应付账款"), QString(), QStringLiteral("700"));
        credit.cell(ecItem) = QStringLiteral("2001");
        const SaveOutcome o = save(draft(QStringLiteral("2025-03-31"), QStringLiteral("30"), {debit, credit}));
        EXPECT_EQ(o.refusal, Refusal::Item);
        EXPECT_TRUE(o.message.startsWith(QStringLiteral("异常提示：第1行【辅助核算代码】核算项目“1002”所在的科目 1001 不核算项目")))
            << o.message.toStdString();
        EXPECT_EQ(o.row, 1);
        EXPECT_EQ(lines(), before);
    }
    // lines already stored with such an item (an older version saved them): the data check names them
    QString out;
    // Run before the raw rows go in: exit code 0 shows that the vouchers saved above pass the
    // check, so the 3 that follows is caused by the two rows added next.
    EXPECT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("check"), path}, &out), 0) << out.toStdString();
    {
        db::Connection c(path);
        // The two lines balance at 700, which leaves their items as the thing to report.
        addRaw(c, {QStringLiteral("2025-03-02"), QStringLiteral("记-40"), QStringLiteral("记-"), Variant(40), 1, QStringLiteral("11220110"),
                   QStringLiteral("应收账款"), 700});
        addRaw(c, {QStringLiteral("2025-03-02"), QStringLiteral("记-40"), QStringLiteral("记-"), Variant(40), 2, QStringLiteral("2202"),
                   QStringLiteral("应付账款"), 0, 700});
        c.execute(QStringLiteral("UPDATE 凭证表 SET 核算项目=CASE 凭证行号 WHEN 1 THEN '1009' ELSE '1002' END WHERE 凭证号='记-40'"));
    }
    // The tool ends with 3 when it has findings in the data. A table whose definition was changed
    // makes it end with 1, as the next test shows.
    EXPECT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("check"), path}, &out), 3);
    for (const char* part : {"凭证表中有 2 行的核算项目不是其科目的核算项目", "2025年3月 凭证 记-40 第 1 行：核算项目“1009”不在项目核算表中，科目 11220110",
                             "2025年3月 凭证 记-40 第 2 行：核算项目“1002”是第 1 类的项目，科目 2202"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(part))) << part << " in " << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("完好。")));
}

// 凭证表 rebuilt by another program with one clause more (its rows copied back, our indexes
// made again) would rewrite or drop what is saved into it: a credit of 7.00 stored with a debit
// of 1,000.00 beside it, 记-1 deleted by the save of 记-2, the debit lines of a voucher dropped.
// No voucher goes in: the save (as 保存并新增 and dbtool save-voucher make it) is refused
// naming the table and the clause, the file as it was, and dbtool check says the same.
TEST_F(SaveTest, ARedefinedVoucherTableTakesNoVoucher) {
    // This voucher is what the "line replaced" clause would destroy, so it has to be in the file
    // before the table is redefined.
    ASSERT_TRUE(save(expense(QStringLiteral("1"), QStringLiteral("7.00"))).saved());
    const QString pristine = dir.file(QStringLiteral("原样.mdb"));
    // Copied while the test holds no connection to the file. Every case starts from this copy,
    // since a redefinition cannot be stacked on the one before it: `from` must be found in the
    // original definition.
    ASSERT_TRUE(QFile::copy(path, pristine));
    const struct {
        const char* name;
        const char* from;   // in 凭证表's definition as the program writes it
        const char* to;
        const char* needle;
    } cases[] = {
        {"debit replaced", "\"本币借方\" DOUBLE", "\"本币借方\" DOUBLE NOT NULL ON CONFLICT REPLACE DEFAULT 1000",
         "列“本币借方”的非空约束带有 ON CONFLICT REPLACE"},
        {"line replaced", "\"凭证行号\" LONG)", "\"凭证行号\" LONG, UNIQUE(\"年\",\"月\",\"凭证行号\") ON CONFLICT REPLACE)",
         "有唯一约束（年、月、凭证行号），带有 ON CONFLICT REPLACE"},
        {"debit lines ignored", "\"本币贷方\" DOUBLE", "\"本币贷方\" DOUBLE NOT NULL ON CONFLICT IGNORE",
         "列“本币贷方”的非空约束带有 ON CONFLICT IGNORE"},
    };
    const QString json = dir.file(QStringLiteral("记-2.json"));
    {
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The same voucher as expense("2", "7.00"), so the tool and the direct save are tried with
        // equal content.
        f.write(R"({"日期": "2025-03-31", "凭证号码": "2", "lines": [
            {"摘要": "付房租", "科目代码": "560202", "科目名称": "管理费用-办公费", "借方金额": "7.00"},
            {"摘要": "付房租", "科目代码": "100201", "科目名称": "银行存款-工商银行", "贷方金额": "7.00"}]})");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(path) && QFile::copy(pristine, path));
        // SQLite keeps recent writes in these side files and would take one left from the last
        // case as belonging to the file just copied in. Their results are not checked because the
        // files need not exist.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        ASSERT_EQ(zt::test::redefineTable(path, store::kVoucherTable, QString::fromUtf8(c.from), QString::fromUtf8(c.to)), QString());
        // Read after the redefinition, so the comparison at the end of the case covers the save,
        // the tool's save and the check, and nothing of the setup.
        const QByteArray before = readAll(path);
        const SaveOutcome o = save(expense(QStringLiteral("2"), QStringLiteral("7.00")));
        EXPECT_FALSE(o.saved());
        EXPECT_TRUE(o.message.contains(QStringLiteral("数据表“凭证表”"))) << o.message.toStdString();
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(c.needle))) << o.message.toStdString();
        QString out;
        EXPECT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("save-voucher"), path, json}, &out), 1);
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.needle))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("已保存"))) << out.toStdString();
        EXPECT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("check"), path}, &out), 1);
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.needle))) << out.toStdString();
        // Comparing bytes is stricter than counting lines: a rewritten row, an index made again or
        // a changed setting would show as well.
        EXPECT_EQ(readAll(path), before);
    }
}

// The mark needs both sides: lines of income or expense accounts and a line of the account that
// takes the result. 本年利润 moved on to 利润分配 has only the second, and 经营收入 against 现金 only the first,
// so neither is marked. The account that takes the result differs by system, such as 3103 for
// system 1 and 3301 for system 20.
TEST_F(SaveTest, ClosingVouchersAreMarked) {
    // `system` is the code an account set stores, turned into the enum value when the draft is
    // saved. `marked` says whether the voucher must be recognised as a closing.
    struct Case { int system; std::vector<DraftRow> rows; bool marked; };
    auto r = [](const char* code, const char* name, const char* debit, const char* credit) {
        return row(QStringLiteral("结转损益"), QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(debit), QString::fromUtf8(credit));
    };
    const Case cases[] = {
        {1, {r("5001", "主营业务收入", "500", ""), r("560202", "管理费用", "", "200"), r("3103", "本年利润", "", "300")}, true},
        {1, {r("3103", "本年利润", "300", ""), r("310401", "利润分配", "", "300")}, false},
        {10, {r("4101", "捐赠收入", "500", ""), r("520102", "管理费用", "", "200"), r("3101", "非限定性净资产", "", "300")}, true},
        {10, {r("3101", "非限定性净资产", "300", ""), r("3102", "限定性净资产", "", "300")}, false},
        {20, {r("4101", "事业收入", "500", ""), r("5001", "业务活动费用", "", "200"), r("3301", "本期盈余", "", "300")}, true},
        {30, {r("500101", "经营收入", "500", ""), r("3021", "本年收益", "", "500")}, true},
        {30, {r("1001", "现金", "500", ""), r("500101", "经营收入", "", "500")}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        zt::test::ScratchDir own;
        // The account codes of a case exist only in a set of its system, so the fixture's own file
        // will not do. `path` is changed so that save() and voucher() follow. `own` is destroyed
        // at the end of the round, and the next round sets `path` again before using it.
        path = newAccountSet(own, c.system);
        // The number is raised while the draft is built, so the vouchers are numbered from 1 while
        // the trace counts cases from 0. The system passed must be that of the file, or the codes
        // would be judged by another system's rules.
        const SaveOutcome o = save(draft(QStringLiteral("2025-12-31"), QString::number(++n), c.rows), nullptr,
                                   *common::systemOfStoreCode(c.system));
        ASSERT_TRUE(o.saved()) << o.message.toStdString();
        EXPECT_EQ(o.rule, c.marked ? ClosingRule::Closing : ClosingRule::Ordinary);
        // The mark is looked for on each line of the voucher, the one on the result account
        // included; an ordinary voucher has Null there and not 0.
        for (const StoredLine& l : voucher(2025, 12, o.key.voucherNo))
            EXPECT_EQ(l.profitClosing, c.marked ? std::optional<qint32>(1) : std::nullopt);
    }
}

// Two closings at once: a closing computed on one connection (the closings stored read before
// its balances) refuses to save once another closing has been saved on a second connection
// since, naming it, when that one closes its month or a month before; a later month's closing
// refuses it too (it would close again what that one moved), naming it; a closing stored before
// the computation or a voucher typed by hand lets it save.
TEST_F(SaveTest, AComputedClosingRefusesWhenAnotherClosedItsMonthSince) {
    // The same two lines for every closing of the test, so that cases differ only in date, number
    // and basis.
    const auto closing = [](const QString& date, const QString& number) {
        return draft(date, number,
                     {row(QStringLiteral("结转损益"), QStringLiteral("5001"), QStringLiteral("主营业务收入"), QStringLiteral("500.00")),
                      row(QStringLiteral("结转损益"), QStringLiteral("3103"), QStringLiteral("本年利润"), QString(), QStringLiteral("500.00"))});
    };
    // An empty `before` or `since` leaves that step out. The numbers 90, 7 and 1 used for the
    // three vouchers differ, so none is refused as a duplicate when two fall in one month.
    struct Case {
        const char* name;
        QString before;    // the date of a closing stored before the computation, empty for none
        QString since;     // the date of the closing saved meanwhile on the other connection
        bool computed;     // the voucher carries its computation's basis
        Refusal refusal;
    } const cases[] = {
        {"the same month closed meanwhile", {}, QStringLiteral("2025-12-31"), true, Refusal::ClosedSince},
        {"a month before closed meanwhile", {}, QStringLiteral("2025-11-30"), true, Refusal::ClosedSince},
        {"the year before closed meanwhile", {}, QStringLiteral("2024-12-31"), true, Refusal::ClosedSince},
        {"the month closed before the computation", QStringLiteral("2025-12-31"), {}, true, Refusal::None},
        {"a later month closed meanwhile", {}, QStringLiteral("2026-01-31"), true, Refusal::LaterClosing},
        {"a closing typed by hand", {}, QStringLiteral("2025-12-31"), false, Refusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::ScratchDir own;
        path = newAccountSet(own, 1);
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(save(closing(c.before, QStringLiteral("90"))).saved());
        }
        // Both connections stay open together through the case, as with two windows on one account
        // set.
        db::Connection mine(path, store::accountSetRequirements()), theirs(path, store::accountSetRequirements());
        VoucherDraft computed = closing(QStringLiteral("2025-12-31"), QStringLiteral("1"));
        // The basis is the month computed plus the closings stored at this moment. It has to be
        // read before the other closing is saved below; read after it, that closing would count as
        // known and the save would go through. A draft without a basis stands for one typed by
        // hand.
        if (c.computed) computed.closingBasis = ClosingBasis{2025, 12, storedClosings(mine, 2025, 12)};
        if (!c.since.isEmpty()) {
            VoucherDraft other = closing(c.since, QStringLiteral("7"));
            const vb::DateValue d = checkVoucherDate(c.since).date;
            // The other closing carries a basis for its own month, read on its own connection just
            // before its save, so nothing has come in between and it is stored.
            other.closingBasis = ClosingBasis{vb::Year(d), vb::Month(d), storedClosings(theirs, vb::Year(d), vb::Month(d))};
            ASSERT_TRUE(saveVoucher(theirs, other, S::SmallEnterprise).saved());
        }
        const qint64 before = count(mine);
        const SaveOutcome o = saveVoucher(mine, computed, S::SmallEnterprise);
        if (c.refusal == Refusal::None) {
            EXPECT_TRUE(o.saved()) << o.message.toStdString();
            // Leaves before the message is looked at: where `since` is empty there is no date to
            // parse and no other closing to be named.
            continue;
        }
        EXPECT_EQ(o.refusal, c.refusal);
        const vb::DateValue d = checkVoucherDate(c.since).date;
        // The two refusals word the month differently. For 2024-12-31 the first gives 2024年12月份记-7
        // 号凭证, for 2026-01-31 the second gives 2026 年 1 月已有损益结转凭证 记-7.
        const QString named = c.refusal == Refusal::ClosedSince ? QStringLiteral("%1年%2月份记-7 号凭证") : QStringLiteral("%1 年 %2 月已有损益结转凭证 记-7");
        EXPECT_TRUE(o.message.contains(named.arg(vb::Year(d)).arg(vb::Month(d)))) << o.message.toStdString();
        EXPECT_TRUE(o.message.contains(c.refusal == Refusal::ClosedSince ? QStringLiteral("没有保存") : QStringLiteral("没有生成结转凭证")))
            << o.message.toStdString();
        EXPECT_EQ(count(mine), before);
        EXPECT_TRUE(voucher(2025, 12, QStringLiteral("记-1")).empty());
    }
}

// A failure anywhere in the writing takes back what was written before it.
TEST_F(SaveTest, FailureInTheMiddleWritesNothing) {
    ASSERT_TRUE(save(expense(QStringLiteral("1"))).saved());
    const qint64 before = lines();
    setWriteStepHook([](WriteStep s, int line) {
        if (s == WriteStep::LineWritten && line == 2) throw db::Error(QStringLiteral("磁盘空间已满，无法写入账套文件。"));
    });
    VoucherDraft d = expense(QStringLiteral("2"));
    d.rows[2] = row(QStringLiteral("付房租"), QStringLiteral("1001"), QStringLiteral("库存现金"), QString(), QStringLiteral("0.00"));
    const SaveOutcome o = save(d);
    EXPECT_EQ(o.refusal, Refusal::Database);
    // The save puts its own prefix with the file's name before the text of the error that was
    // thrown.
    EXPECT_EQ(o.message, QStringLiteral("凭证未保存（账套文件“测试账套.mdb”）：磁盘空间已满，无法写入账套文件。"));
    EXPECT_EQ(lines(), before);
    EXPECT_TRUE(voucher(2025, 3, QStringLiteral("记-2")).empty());
}

// Another program holding the file: the layer's message with the file's name, nothing written.
TEST_F(SaveTest, LockedFile) {
    db::Connection holder(path);
    db::Transaction lock(holder);
    // The condition matches no row, so nothing changes, but a DELETE makes SQLite take the write
    // lock, which the open transaction then holds until the end of the test.
    holder.execute(QStringLiteral("DELETE FROM 常用摘要表 WHERE 0"));
    db::Connection mine(path);
    // Waits 50 milliseconds for the lock and then gives up. The setting belongs to this
    // connection, which is why the save below is given the connection and not the path.
    mine.execute(QStringLiteral("PRAGMA busy_timeout=50"));
    const SaveOutcome o = saveVoucher(mine, expense(QStringLiteral("1")), S::SmallEnterprise);
    EXPECT_EQ(o.refusal, Refusal::Database);
    EXPECT_EQ(o.message, QStringLiteral("凭证未保存（账套文件“测试账套.mdb”）：账套文件正被其他操作占用，请稍后再试。"));
    EXPECT_EQ(count(mine), 0);
}

// The steps build on one another: each line count below follows from the saves before it, so a
// step cannot be moved or dropped without counting again. It starts with three vouchers of two
// lines, 6 in all.
TEST_F(SaveTest, Replacement) {
    ASSERT_TRUE(save(expense(QStringLiteral("1"), QStringLiteral("100.00"), QStringLiteral("2025-03-10"))).saved());
    ASSERT_TRUE(save(expense(QStringLiteral("2"), QStringLiteral("200.00"), QStringLiteral("2025-03-11"))).saved());
    ASSERT_TRUE(save(expense(QStringLiteral("1"), QStringLiteral("50.00"), QStringLiteral("2025-04-01"))).saved());
    const VoucherKey march1{2025, 3, QStringLiteral("记-1")};

    // the same key, another day and a third line: lines 1 … n again
    VoucherDraft d = expense(QStringLiteral("1"), QStringLiteral("150.00"), QStringLiteral("2025-03-20"));
    // 150.00 of debit against 100.00 here and 50.00 on the added line.
    d.rows[1].cell(ecCredit) = QStringLiteral("100.00");
    d.rows[2] = row(QStringLiteral("付房租"), QStringLiteral("1001"), QStringLiteral("库存现金"), QString(), QStringLiteral("50.00"));
    SaveOutcome o = save(d, &march1);
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    std::vector<StoredLine> now = voucher(2025, 3, QStringLiteral("记-1"));
    ASSERT_EQ(now.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(now[std::size_t(i)].line, i + 1);
    EXPECT_EQ(vb::toQDate(now[0].date), QDate(2025, 3, 20));
    EXPECT_EQ(now[0].debit, common::Amount::fromCents(15000));
    // 6 lines, less the 2 of the old voucher, plus the 3 of the new one.
    EXPECT_EQ(lines(), 7);

    // into a month where its number is taken: refused, nothing changed
    o = save(expense(QStringLiteral("1"), QStringLiteral("150.00"), QStringLiteral("2025-04-02")), &march1);
    EXPECT_EQ(o.refusal, Refusal::Duplicate);
    // The wording differs from the duplicate of a new voucher, since here the user changed the
    // date or number of a stored one.
    EXPECT_EQ(o.message, QStringLiteral("异常提示：当前月份的凭证号已经存在，请检查修改后的日期和凭证号是否已经存在，再重新保存。"));
    EXPECT_EQ(voucher(2025, 3, QStringLiteral("记-1")).size(), 3u);
    // onto another voucher's number of its own month
    EXPECT_EQ(save(expense(QStringLiteral("2")), &march1).refusal, Refusal::Duplicate);
    // a refusal of the checks keeps the old voucher too
    EXPECT_EQ(save(expense(QStringLiteral("1"), QStringLiteral("abc")), &march1).refusal, Refusal::NotANumber);
    EXPECT_EQ(voucher(2025, 3, QStringLiteral("记-1")).size(), 3u);

    // a failure after the old lines went: they are back
    setWriteStepHook([](WriteStep s, int) {
        if (s == WriteStep::OldVoucherDeleted) throw db::Error(QStringLiteral("读写账套文件时出错。"));
    });
    o = save(expense(QStringLiteral("1"), QStringLiteral("999.00"), QStringLiteral("2025-05-01")), &march1);
    EXPECT_EQ(o.refusal, Refusal::Database);
    // Taken off here and not left to TearDown, because the next replacement has to get past the
    // same step.
    setWriteStepHook({});
    EXPECT_EQ(voucher(2025, 3, QStringLiteral("记-1")).size(), 3u);
    EXPECT_TRUE(voucher(2025, 5, QStringLiteral("记-1")).empty());

    // into a free month: the old lines go, the new carry the new 年 and 月 and the page's number
    o = save(expense(QStringLiteral("1"), QStringLiteral("80.00"), QStringLiteral("2025-05-06")), &march1);
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_TRUE(voucher(2025, 3, QStringLiteral("记-1")).empty());
    now = voucher(2025, 5, QStringLiteral("记-1"));
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].year, 2025);
    EXPECT_EQ(now[0].month, 5);
    // 7 lines, less the 3 in March, plus the 2 now in May.
    EXPECT_EQ(lines(), 6);

    // the voucher under modification deleted meanwhile: not written back, under its own key or
    // another
    const VoucherKey may1{2025, 5, QStringLiteral("记-1")};
    // The key 记-1 had in March until the step above moved it to May, so it stands for a voucher
    // that someone else removed.
    const VoucherKey gone{2025, 3, QStringLiteral("记-1")};
    // The first date gives the draft the missing voucher's own key, the second a free one in June.
    // Neither may turn the replacement into a new voucher.
    for (const QString& date : {QStringLiteral("2025-03-12"), QStringLiteral("2025-06-01")}) {
        SCOPED_TRACE(date.toStdString());
        o = save(expense(QStringLiteral("1"), QStringLiteral("90.00"), date), &gone);
        EXPECT_EQ(o.refusal, Refusal::Gone);
        EXPECT_EQ(o.message, voucherGoneMessage(gone));
        EXPECT_EQ(lines(), 6);
    }
    EXPECT_TRUE(voucher(2025, 3, QStringLiteral("记-1")).empty());
    EXPECT_EQ(voucher(may1.year, may1.month, may1.voucherNo).size(), 2u);
}

// An older voucher stored as 记-05 is replaced by its plain form 记-5 without counting
// against itself.
TEST_F(SaveTest, ReplacingAnOlderNumberForm) {
    {
        db::Connection c(path);
        addRaw(c, {QStringLiteral("2025-03-02"), QStringLiteral("记-05"), QStringLiteral("记-"), Variant(5), 1, QStringLiteral("5602"),
                   QStringLiteral("管理费用"), 10});
        addRaw(c, {QStringLiteral("2025-03-02"), QStringLiteral("记-05"), QStringLiteral("记-"), Variant(5), 2, QStringLiteral("1002"),
                   QStringLiteral("银行存款"), 0, 10});
    }
    // The key is the text as stored, 记-05, since that is what the old lines are found by. Saved
    // without it, number 5 would be refused as a duplicate of the older form.
    const VoucherKey old{2025, 3, QStringLiteral("记-05")};
    const SaveOutcome o = save(expense(QStringLiteral("5"), QStringLiteral("10.00"), QStringLiteral("2025-03-02")), &old);
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_TRUE(voucher(2025, 3, QStringLiteral("记-05")).empty());
    EXPECT_EQ(voucher(2025, 3, QStringLiteral("记-5")).size(), 2u);
}

TEST_F(SaveTest, NextNumberAndDefaultDate) {
    // A fixed day instead of the clock's, so the result does not depend on when the test runs.
    const vb::DateValue today = vb::DateSerial(2026, 6, 15);
    {
        db::Connection c(path);
        EXPECT_EQ(nextVoucherNumber(c, 2025, 3), 1);
        // With no voucher stored, the proposal is the day passed in.
        EXPECT_EQ(vb::toQDate(defaultVoucherDate(c, today)), QDate(2026, 6, 15));
        // The pattern makes the days 11, 12 and 15 of March for the numbers 1, 2 and 5.
        for (int n : {1, 2, 5})
            addRaw(c, {QStringLiteral("2025-03-1%1").arg(n), QStringLiteral("记-%1").arg(n), QStringLiteral("记-"), Variant(n), 1,
                       QStringLiteral("1001"), QString(), 1});
        addRaw(c, {QStringLiteral("2025-02-28"), QStringLiteral("转-9"), QStringLiteral("转-"), Variant(9), 1, QStringLiteral("1001"), QString(), 1});
        addRaw(c, {QStringLiteral("2025-02-27"), QStringLiteral("记-2"), QStringLiteral("记-"), Variant(2), 1, QStringLiteral("1001"), QString(), 1});
        // a foreign writer's text in the number column does not count
        addRaw(c, {QStringLiteral("2025-02-26"), QStringLiteral("记-x"), QStringLiteral("记-"), Variant(QStringLiteral("x")), 1,
                   QStringLiteral("1001"), QString(), 1});
        EXPECT_EQ(nextVoucherNumber(c, 2025, 3), 6);   // the gap of 3 and 4 stays
        EXPECT_EQ(nextVoucherNumber(c, 2025, 2), 3);   // 转-9 is another word
        // The word is passed without the hyphen that its column holds.
        EXPECT_EQ(nextVoucherNumber(c, 2025, 2, QStringLiteral("转")), 10);
        EXPECT_EQ(nextVoucherNumber(c, 2025, 4), 1);
        EXPECT_EQ(nextVoucherNumber(c, 2024, 3), 1);
        // The latest voucher date in the file, neither `today` nor the date of the row added last,
        // which is in February.
        EXPECT_EQ(vb::toQDate(defaultVoucherDate(c, today)), QDate(2025, 3, 15));
    }
}

TEST_F(SaveTest, OutgoingUnitPrice) {
    {
        db::Connection c(path);
        c.execute(QStringLiteral("UPDATE 科目设置表 SET 年初余额本币借方=1000, 年初余额数量借方=100 WHERE 科目编码='1405'"));
        // Only the opening balance so far: 1000 / 100.
        EXPECT_EQ(outgoingUnitPrice(c, QStringLiteral("1405")), 10.00);
        addRaw(c, {QStringLiteral("2025-01-05"), QStringLiteral("记-1"), QStringLiteral("记-"), Variant(1), 1, QStringLiteral("1405"),
                   QString(), 600, 0, 50});
        EXPECT_EQ(outgoingUnitPrice(c, QStringLiteral("1405")), 10.67);   // 1600 / 150
        addRaw(c, {QStringLiteral("2025-02-05"), QStringLiteral("记-1"), QStringLiteral("记-"), Variant(1), 1, QStringLiteral("1405"),
                   QString(), 0, 0, 0, 30});
        EXPECT_EQ(outgoingUnitPrice(c, QStringLiteral("1405")), 13.33);   // 1600 / 120, the 30 out without its amount
        // Finds the row just added by its quantity, the only one with 30 going out, and gives it
        // the amount it lacked.
        c.execute(QStringLiteral("UPDATE 凭证表 SET 本币贷方=400 WHERE 数量贷方=30"));
        EXPECT_EQ(outgoingUnitPrice(c, QStringLiteral("1405")), 10.00);   // (1000 + 600 - 400) / (100 + 50 - 30)
        // nothing on hand, or no account at all
        EXPECT_EQ(outgoingUnitPrice(c, QStringLiteral("1403")), 0);
        // The quotation mark is part of the code looked for. It has to end as a code that matches
        // nothing and not as an SQL error.
        EXPECT_EQ(outgoingUnitPrice(c, QStringLiteral("无此\"科目")), 0);
        addRaw(c, {QStringLiteral("2025-02-05"), QStringLiteral("记-2"), QStringLiteral("记-"), Variant(2), 1, QStringLiteral("1403"),
                   QString(), 50, 0, 5});
        addRaw(c, {QStringLiteral("2025-02-06"), QStringLiteral("记-3"), QStringLiteral("记-"), Variant(3), 1, QStringLiteral("1403"),
                   QString(), 0, 50, 0, 5});
        // 5 in and 5 out leave a quantity of 0. The price is then 0 and no division takes place.
        EXPECT_EQ(outgoingUnitPrice(c, QStringLiteral("1403")), 0);
    }
    // halves to the even neighbour: 0.125 per unit
    EXPECT_EQ(outgoingUnitPrice(DebitOpening{1, 8}, AccountSums{}), 0.12);
    EXPECT_EQ(outgoingUnitPrice(DebitOpening{3, 8}, AccountSums{}), 0.38);
}

// New account sets carry the indexes of 凭证表; an older file gets them at the first write of a
// connection (a connection that only reads leaves the file as it was), and a file refused by
// the check is not touched.
TEST(VoucherIndexes, NewAndOlderFiles) {
    zt::test::ScratchDir dir;
    const QString path = newAccountSet(dir, 1);
    // Opened without the requirements and only read from, so looking at the indexes does not
    // itself bring them back.
    auto indexes = [](const QString& p) {
        db::Connection c(p);
        db::Recordset rs(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='凭证表' ORDER BY name"));
        QStringList names;
        for (; !rs.Eof(); rs.MoveNext()) names << vb::CStr(rs.Field(0));
        return names;
    };
    const QStringList ours{QStringLiteral("zt_voucher_code"), QStringLiteral("zt_voucher_key")};
    EXPECT_EQ(indexes(path), ours);
    {
        db::Connection c(path);
        // Dropping both makes the new file look like an older one.
        c.execute(QStringLiteral("DROP INDEX zt_voucher_key"));
        c.execute(QStringLiteral("DROP INDEX zt_voucher_code"));
    }
    EXPECT_TRUE(indexes(path).isEmpty());
    {
        // Opened with the requirements, which alone does not make the indexes: they wait for a
        // write.
        db::Connection c(path, store::accountSetRequirements());
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM 凭证表")).number(), 0);
    }
    EXPECT_TRUE(indexes(path).isEmpty());
    {
        db::Connection c(path, store::accountSetRequirements());
        // Sets a value to itself. The data stays as it is, yet the statement is a write and so
        // sets off the making of the indexes.
        c.execute(QStringLiteral("UPDATE 账套基础信息表 SET 参数=参数 WHERE 序号=1"));
    }
    EXPECT_EQ(indexes(path), ours);
    {
        db::Connection c(path);
        // Column 3 of SQLite's query plan is its description. Rows already delivered in voucher
        // order by the index need no sorting step, which SQLite would list as TEMP B-TREE. A
        // change to the index or to the order clause that parts the two shows up here.
        db::Recordset plan(c, QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM 凭证表 WHERE 年=2025 AND 月=3") + store::kVoucherOrder);
        QString detail;
        for (; !plan.Eof(); plan.MoveNext()) detail += vb::CStr(plan.Field(3)) + QLatin1Char(';');
        EXPECT_TRUE(detail.contains(QStringLiteral("zt_voucher_key"))) << detail.toStdString();
        EXPECT_FALSE(detail.contains(QStringLiteral("TEMP B-TREE"))) << detail.toStdString();
    }
    // the field positions name the schema's columns
    const auto& columns = store::accountSetTable(store::kVoucherTable).columns;
    // The vf positions are plain numbers that must keep step with the table's columns. The count
    // catches a column added or removed, the three names a shift among those in between.
    ASSERT_EQ(int(columns.size()), store::vfFieldCount);
    EXPECT_EQ(store::voucherFieldName(store::vfProfitClosing), QStringLiteral("损益结转"));
    EXPECT_EQ(store::voucherFieldName(store::vfNumber), QStringLiteral("凭证号码"));
    EXPECT_EQ(store::voucherFieldName(store::vfReviewer), QStringLiteral("审核人"));
}

// dbtool's voucher commands on the sample: a good voucher stored, a bad one refused in
// Chinese, the month's lines in canonical order.
TEST(VoucherTool, SaveListAndProposals) {
    zt::test::ScratchDir dir;
    const QString mdb = sampleCopy(dir);
    const auto run = [](const QStringList& args, QString* out) { return zt::test::runTool(QStringLiteral("dbtool"), args, out); };
    auto write = [&](const QString& name, const QByteArray& json) {
        QFile f(dir.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(json);
        return dir.file(name);
    };
    QString out;
    ASSERT_EQ(run({QStringLiteral("next-number"), mdb, QStringLiteral("2025-03-10")}, &out), 0) << out.toStdString();
    // Only the start of the output is compared, up to the line break, so 29 cannot be mistaken for
    // the beginning of a longer number.
    EXPECT_TRUE(out.startsWith(QStringLiteral("29\n")));
    ASSERT_EQ(run({QStringLiteral("default-date"), mdb}, &out), 0);
    EXPECT_TRUE(out.startsWith(QStringLiteral("2025-03-31\n")));
    ASSERT_EQ(run({QStringLiteral("unit-price"), mdb, QStringLiteral("1001")}, &out), 0);
    EXPECT_TRUE(out.startsWith(QStringLiteral("0.00\n")));

    // One amount is a text with a thousands separator and the other a JSON number; both forms are
    // read as 2000.
    const QString good = write(QStringLiteral("good.json"), R"({"日期": "2025-03-31", "凭证号码": "29", "lines": [
        {"摘要": "报销差旅费", "科目代码": "560204", "科目名称": "管理费用-差旅费", "辅助核算代码": "3003", "借方金额": "2,000.00"},
        {"摘要": "报销差旅费", "科目代码": "1001", "科目名称": "库存现金", "贷方金额": 2000}]})");
    ASSERT_EQ(run({QStringLiteral("save-voucher"), mdb, good}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("已保存：2025年3月 记-29，2 行"))) << out.toStdString();
    ASSERT_EQ(run({QStringLiteral("vouchers"), mdb, QStringLiteral("2025"), QStringLiteral("--month"), QStringLiteral("3")}, &out), 0);
    // Keeps the lines that hold a tab, which are the voucher lines, and drops whatever else the
    // tool prints.
    const QStringList listed = out.split(QLatin1Char('\n')).filter(QStringLiteral("\t"));
    ASSERT_GE(listed.size(), 2);
    // The new voucher comes last because it has the latest date and the highest number of the
    // month. An empty amount is printed as an empty field, so the tabs still separate the same
    // columns.
    EXPECT_EQ(listed[listed.size() - 2],
              QStringLiteral("2025-03-31\t记-29\t1\t报销差旅费\t560204\t管理费用-差旅费\t2000.00\t\t3003\t"));
    EXPECT_EQ(listed.last(), QStringLiteral("2025-03-31\t记-29\t2\t报销差旅费\t1001\t库存现金\t\t2000.00\t\t"));
    EXPECT_TRUE(listed.first().startsWith(QStringLiteral("2025-03-04\t记-1\t1\t")));

    // the same again: its number is taken
    EXPECT_EQ(run({QStringLiteral("save-voucher"), mdb, good}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("异常提示：当前凭证号已经存在"))) << out.toStdString();
    const QString bad = write(QStringLiteral("bad.json"), R"({"日期": "2025-03-31", "凭证号码": "30", "lines": [
        {"摘要": "a", "科目代码": "1001", "数量借方": "三", "借方金额": "1"},
        {"摘要": "b", "科目代码": "1002", "贷方金额": "1"}]})");
    EXPECT_EQ(run({QStringLiteral("save-voucher"), mdb, bad}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("异常提示：第1行【数量借方】“三”不是数字，请修改后再保存。"))) << out.toStdString();
    // The key has a space inside 摘要. An unknown key is refused by name instead of being passed
    // over, which would have lost the cell's content without a word.
    const QString typo = write(QStringLiteral("typo.json"), R"({"日期": "2025-03-31", "凭证号码": "30", "lines": [{"摘 要": "a"}]})");
    EXPECT_EQ(run({QStringLiteral("save-voucher"), mdb, typo}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("lines 的第 1 项中有未知的项“摘 要”"))) << out.toStdString();
    // a replacement of the stored voucher, and of one that is not there
    ASSERT_EQ(run({QStringLiteral("save-voucher"), mdb, good, QStringLiteral("--replace"), QStringLiteral("2025"), QStringLiteral("3"),
                   QStringLiteral("记-29")},
                  &out),
              0)
        << out.toStdString();
    // The draft is the one just accepted, so the refusal comes from the key to be replaced: a
    // missing voucher is not quietly saved as a new one.
    EXPECT_EQ(run({QStringLiteral("save-voucher"), mdb, good, QStringLiteral("--replace"), QStringLiteral("2025"), QStringLiteral("3"),
                   QStringLiteral("记-99")},
                  &out),
              1);
    EXPECT_TRUE(out.contains(QStringLiteral("要替换的凭证 2025年3月 记-99 不存在。"))) << out.toStdString();
    ASSERT_EQ(run({QStringLiteral("next-number"), mdb, QStringLiteral("2025-03-10")}, &out), 0);
    // Went up by one from the 29 at the start. The replacement kept its number, and the refused
    // drafts numbered 30 used none.
    EXPECT_TRUE(out.startsWith(QStringLiteral("30\n")));
}
