/*
 * Tests reading an account set's settings from its database file and writing the signatory values
 * back. The tests work on scratch files, alter numbered setting rows or voucher lines in them,
 * then load into a settings struct and compare its fields. Direct connections sit in inner blocks,
 * so they are closed before the loader opens the same file. Today's date is passed in, which makes
 * the fallback for files without enough vouchers repeatable. What the struct holds before a load
 * matters, because some fields keep their old value.
 */
#include "database/store/settings.h"
#include "database/store/signatories.h"
#include "dbstore_test_util.h"

#include <gtest/gtest.h>

using namespace store;
using storetest::AccountSetFile;
using storetest::setParameter;
using db::Variant;

namespace {
// Its year differs from the voucher years 2023 and 2024 used below, so a result of 2026 shows that
// the fallback was taken.
const QDate kToday(2026, 7, 15);
// Six spaces, the value a signer field gets when its row holds null.
const QString kSix(6, QLatin1Char(' '));
}

TEST(SettingsLoader, NewAccountSet) {
    for (int system : {1, 10}) {
        AccountSetFile f(system);
        AccountSetSettings s;
        // Set to a month other than July, so the check below can tell a kept value from one taken
        // from today's date.
        s.firstVoucherMonth = 9;
        LoadAccountSetSettings(f.path, s, kToday);
        EXPECT_EQ(s.unitName, QString());
        for (const QString& x : s.reportSigners) EXPECT_EQ(x, kSix);
        for (const QString& x : s.signatories) EXPECT_EQ(x, kSix);
        EXPECT_EQ(s.hideBrandMark, 0);
        EXPECT_EQ(s.voucherWord, QStringLiteral("记-"));
        EXPECT_EQ(s.voucherPaperStyle, 1);
        EXPECT_EQ(s.accountingSystem, system);
        EXPECT_EQ(s.codeStructure, QStringLiteral("422222"));
        // The keys are running totals of the structure digits: 422222 gives 4, 4 + 2 = 6, then 8,
        // 10, 12 and 14, the full code length at each level.
        EXPECT_EQ(s.codeTables.levelDigits.keys(), QList<int>({4, 6, 8, 10, 12, 14}));
        // Digits to add for the next level down; the deepest level has none below it, hence the
        // closing 0.
        EXPECT_EQ(s.codeTables.nextLevelDigits.values(), QList<int>({2, 2, 2, 2, 2, 0}));
        EXPECT_EQ(s.codeTables.levelNumber.values(), QList<int>({1, 2, 3, 4, 5, 6}));
        // An empty voucher table: today's year and month, the first month kept.
        EXPECT_EQ(s.lastVoucherRow, 0);
        EXPECT_EQ(s.firstVoucherYear, 2026);
        EXPECT_EQ(s.lastVoucherYear, 2026);
        EXPECT_EQ(s.lastVoucherMonth, 7);
        EXPECT_EQ(s.firstVoucherMonth, 9);
        EXPECT_TRUE(s.reportYearSet);
        EXPECT_EQ(s.reportYear, 2026);
    }
}

TEST(SettingsLoader, ValuesByRule) {
    AccountSetFile f(1);
    // One setting row, the value to store in it and a check of the field it feeds. The cases share
    // one file, so values stored by earlier cases stay in place; a check should look only at its
    // own row's field.
    struct Case {
        int row;
        Variant value;
        std::function<void(const AccountSetSettings&)> check;
    };
    // Empty text and null follow different rules. For row 52 empty text gives 0 but null gives 1;
    // for signer rows empty text stays empty while null becomes six blanks. Row 20 reads the
    // leading number of its text and rounds it, so " 2.5页" gives 2 and "3.5" gives 4.
    const Case cases[] = {
        {1, Variant("O'Brien \"公司\""), [](auto& s) { EXPECT_EQ(s.unitName, QStringLiteral("O'Brien \"公司\"")); }},
        {2, Variant(""), [](auto& s) { EXPECT_EQ(s.reportSigners[0], QString()); }},
        {6, Variant("赵复核"), [](auto& s) { EXPECT_EQ(s.reportReviewer, QStringLiteral("赵复核")); }},
        {6, Variant::null(), [](auto& s) { EXPECT_EQ(s.reportReviewer, kSix); }},
        {13, Variant("张三"), [](auto& s) { EXPECT_EQ(s.signatories[4], QStringLiteral("张三")); }},
        {15, Variant("1"), [](auto& s) { EXPECT_EQ(s.hideBrandMark, 1); }},
        {15, Variant(""), [](auto& s) { EXPECT_EQ(s.hideBrandMark, 0); }},
        {18, Variant("转-"), [](auto& s) { EXPECT_EQ(s.voucherWord, QStringLiteral("转-")); }},
        {18, Variant::null(), [](auto& s) { EXPECT_EQ(s.voucherWord, QStringLiteral("记-")); }},
        {20, Variant(" 2.5页"), [](auto& s) { EXPECT_EQ(s.voucherPaperStyle, 2); }},   // half to even
        {20, Variant("3.5"), [](auto& s) { EXPECT_EQ(s.voucherPaperStyle, 4); }},
        {52, Variant("10"), [](auto& s) { EXPECT_EQ(s.accountingSystem, 10); }},
        {52, Variant(""), [](auto& s) { EXPECT_EQ(s.accountingSystem, 0); }},
        {52, Variant::null(), [](auto& s) { EXPECT_EQ(s.accountingSystem, 1); }},
        {63, Variant("4332"), [](auto& s) {
             // Keys add up the digits of 4332: 4, 7, 10, 12. The values of levelDigits are the
             // single digits themselves, and nextLevelDigits is the same list moved up by one with
             // 0 at the end.
             EXPECT_EQ(s.codeTables.levelDigits.keys(), QList<int>({4, 7, 10, 12}));
             EXPECT_EQ(s.codeTables.levelDigits.values(), QList<int>({4, 3, 3, 2}));
             EXPECT_EQ(s.codeTables.nextLevelDigits.values(), QList<int>({3, 3, 2, 0}));
             EXPECT_EQ(s.codeTables.levelNumber.values(), QList<int>({1, 2, 3, 4}));
         }},
        {63, Variant(""), [](auto& s) {
             EXPECT_TRUE(s.codeTables.levelDigits.isEmpty());
             EXPECT_TRUE(s.codeTables.levelNumber.isEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        setParameter(f.path, c.row, c.value);
        // A fresh struct for each case, so a value left by the previous load cannot make a check
        // pass.
        AccountSetSettings s;
        LoadAccountSetSettings(f.path, s, kToday);
        c.check(s);
    }
}

TEST(SettingsLoader, ReadsByNumberNotByStoredOrder) {
    zt::test::ScratchDir dir;
    const QString path = dir.file("rev.mdb");
    createAccountSetFile(path);
    {
        db::Connection c(path);
        db::Transaction tx(c);
        // Inserts from 100 down to 1, so a loader that went by position would take row 100 for the
        // unit name.
        for (int n = 100; n >= 1; --n) {
            const QString value = n == 1 ? "倒序公司" : n == 52 ? "10" : n == 18 ? "收-" : QString();
            c.execute("INSERT INTO 账套基础信息表 (序号, 参数) VALUES (?, ?)",
                      {Variant(n), value.isEmpty() ? Variant::null() : Variant(value)});
        }
        // A repeated number: the first stored row counts.
        c.execute("INSERT INTO 账套基础信息表 (序号, 参数) VALUES (1, '重复')");
        // numbers no setting has, far beyond any whole number the loader counts in
        for (const double n : {-5e18, 5e18, 1e300, -1e300, 4294967297.0, 1.5})
            c.execute("INSERT INTO 账套基础信息表 (序号, 参数) VALUES (?, '别处')", {Variant(n)});
        tx.commit();
    }
    AccountSetSettings s;
    LoadAccountSetSettings(path, s, kToday);
    // The repeated row 1 comes later in the table and so loses to this value. The rows with
    // outsized or broken numbers must neither stop the load nor displace a real setting.
    EXPECT_EQ(s.unitName, QStringLiteral("倒序公司"));
    EXPECT_EQ(s.accountingSystem, 10);
    EXPECT_EQ(s.voucherWord, QStringLiteral("收-"));
    // Row 2 was stored as null, which gives the six blanks.
    EXPECT_EQ(s.reportSigners[0], kSix);
}

TEST(SettingsLoader, TooFewRowsKeepFieldsButRebuildTables) {
    zt::test::ScratchDir dir;
    const QString path = dir.file("one.mdb");
    createAccountSetFile(path);
    {
        db::Connection c(path);
        c.execute("INSERT INTO 账套基础信息表 (序号, 参数) VALUES (1, '只有一行')");
    }
    AccountSetSettings s;
    s.unitName = "原值";
    // The single row is too few for the settings to be read, so even the name in row 1 is ignored.
    // The tables are still rebuilt from the structure already in the struct: 43 gives lengths 4
    // and 4 + 3 = 7.
    s.codeStructure = "43";
    LoadAccountSetSettings(path, s, kToday);
    EXPECT_EQ(s.unitName, QStringLiteral("原值"));
    EXPECT_EQ(s.codeTables.levelDigits.keys(), QList<int>({4, 7}));
}

TEST(SettingsLoader, VoucherSpan) {
    AccountSetFile f(1);
    {
        db::Connection c(f.path);
        storetest::addVoucherLine(c, store::kVoucherTable, "2023-3-1", 1, "唯一", "1001", "库存现金", 1, 0, 2023, 3, 1);
    }
    AccountSetSettings s;
    s.firstVoucherMonth = 5;
    LoadAccountSetSettings(f.path, s, kToday);
    // One line counts as none.
    EXPECT_EQ(s.lastVoucherRow, 1);
    // The stored line is of 2023, yet the year comes from today's date, and the first month keeps
    // the caller's 5.
    EXPECT_EQ(s.firstVoucherYear, 2026);
    EXPECT_EQ(s.lastVoucherMonth, 7);
    EXPECT_EQ(s.firstVoucherMonth, 5);
    {
        db::Connection c(f.path);
        db::Transaction tx(c);
        // Continues after voucher 1 of the first block.
        int n = 2;
        for (int m = 4; m <= 12; ++m)
            storetest::addVoucherLine(c, store::kVoucherTable, QStringLiteral("2023-%1-1").arg(m), n++, "x", "1001", "现金", 1, 0,
                                      2023, m, 1);
        // Out of order on purpose: the last inserted month is 2, but the expected last month is 4.
        for (int m : {4, 1, 3, 2})
            storetest::addVoucherLine(c, store::kVoucherTable, QStringLiteral("2024-%1-1").arg(m), n++, "x", "1001", "现金", 1, 0,
                                      2024, m, 1);
        tx.commit();
    }
    AccountSetSettings t;
    LoadAccountSetSettings(f.path, t, kToday);
    // One line from the first block, nine for April to December 2023 and four for 2024 make 14.
    EXPECT_EQ(t.lastVoucherRow, 14);
    EXPECT_EQ(t.firstVoucherYear, 2023);
    EXPECT_EQ(t.firstVoucherMonth, 3);
    EXPECT_EQ(t.lastVoucherYear, 2024);
    EXPECT_EQ(t.lastVoucherMonth, 4);
    // With vouchers present the report year stays unset, unlike the new account set above, where
    // it became 2026.
    EXPECT_FALSE(t.reportYearSet);
    EXPECT_EQ(t.reportYear, 0);
}

// The last year's last month is the largest by Val, whatever the months' stored types: a text
// month stands above every number in the voucher index yet may read as less.
TEST(SettingsLoader, LastMonthIsTheLargestByValue) {
    // The months are spliced into SQL as they stand, so the quotes decide whether a cell receives
    // text or a number. Text that is no number does not beat 9, and 11.6 rounds to 12.
    const struct {
        const char* months;   // stored as written: a quoted one as text
        int last;
    } cases[] = {
        {"4, 1, 3, 2", 4},
        {"5, '11'", 11},
        {"9, 'x'", 9},
        {"'2', '10', 3", 10},
        {"7, 11.6", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.months);
        AccountSetFile f(1);
        {
            db::Connection conn(f.path);
            // a line of an earlier year, so the file counts as having vouchers
            storetest::addVoucherLine(conn, store::kVoucherTable, "2023-12-1", 1, "x", "1001", "现金", 1, 0, 2023, 12, 1);
            // Starts at 2 because voucher 1 is the 2023 line; reusing its number would let the
            // UPDATE below change that line too.
            int n = 2;
            for (const QString& m : QString::fromUtf8(c.months).split(QStringLiteral(", "))) {
                // Stored with month 1 first, then overwritten through the voucher number, since
                // the helper is given a plain number and the case may need text.
                storetest::addVoucherLine(conn, store::kVoucherTable, "2024-1-1", n, "x", "1001", "现金", 1, 0, 2024, 1, 1);
                conn.execute(QStringLiteral("UPDATE 凭证表 SET 月=%1 WHERE 凭证号='记-%2'").arg(m).arg(n));
                ++n;
            }
        }
        AccountSetSettings s;
        LoadAccountSetSettings(f.path, s, kToday);
        EXPECT_EQ(s.lastVoucherYear, 2024);
        EXPECT_EQ(s.lastVoucherMonth, c.last);
    }
}

// A year or month of 凭证表 that is no whole number stops the load with the file's message
// instead of an error the callers never expect.
TEST(SettingsLoader, VoucherYearsThatAreNoNumbersStopTheLoad) {
    const struct {
        const char* sql;
        const char* shown;
    } cases[] = {
        {"UPDATE 凭证表 SET 年='二〇二五' WHERE 凭证行号=1", "年“二〇二五”"},
        {"UPDATE 凭证表 SET 年=1e300 WHERE 凭证行号=1", "年“1E+300”"},
        {"UPDATE 凭证表 SET 月='三月'", "月“三月”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        AccountSetFile f(1);
        {
            db::Connection conn(f.path);
            // Two lines are needed, because a single one counts as no vouchers and today's date
            // would be used instead.
            for (int line = 1; line <= 2; ++line)
                storetest::addVoucherLine(conn, store::kVoucherTable, "2023-3-1", line, "x", "1001", "库存现金", 1, 0, 2023, 3, line);
            conn.execute(QString::fromUtf8(c.sql));
        }
        AccountSetSettings s;
        try {
            LoadAccountSetSettings(f.path, s, kToday);
            // Reached only when the load did not throw, which would otherwise let the test pass
            // without a check.
            ADD_FAILURE() << "loaded";
        } catch (const db::Error& e) {
            // The message has to quote the offending value as well as name the file, so that a
            // user can find the cell. The number 1e300 is shown as 1E+300.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.shown))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("测试账套.mdb"))) << e.message().toStdString();
        }
    }
}

TEST(SettingsLoader, Failures) {
    AccountSetFile f(1);
    setParameter(f.path, 20, Variant("40000"));
    AccountSetSettings s;
    EXPECT_THROW(LoadAccountSetSettings(f.path, s, kToday), db::Error);
    // Clears the bad paper style again; left in place, it could cause the next throw and hide
    // whether row 63 is refused by itself.
    setParameter(f.path, 20, Variant::null());
    // The second digit is 0, a level that would add no digits to the code.
    setParameter(f.path, 63, Variant("4022"));
    EXPECT_THROW(LoadAccountSetSettings(f.path, s, kToday), db::Error);

    // A file that cannot be opened must leave the caller's struct as it was.
    AccountSetSettings untouched;
    untouched.unitName = "旧";
    EXPECT_THROW(LoadAccountSetSettings(f.dir.file("没有.mdb"), untouched, kToday), db::Error);
    EXPECT_EQ(untouched.unitName, QStringLiteral("旧"));

    QString problem;
    // Success returns the full path and leaves the problem text empty; failure returns an empty
    // path and puts the reason in the text.
    EXPECT_EQ(OpenAccountSetDatabase(f.dir.path(), "测试账套.mdb", &problem), f.path);
    EXPECT_TRUE(problem.isEmpty());
    EXPECT_TRUE(OpenAccountSetDatabase(f.dir.path(), "没有.mdb", &problem).isEmpty());
    EXPECT_TRUE(problem.contains(QStringLiteral("不存在")));
}

TEST(Signatories, SaveWritesExistingRowsOnly) {
    AccountSetFile f(1);
    AccountSetSettings s;
    LoadAccountSetSettings(f.path, s, kToday);
    // Takes the values from loaded settings, so the load must come first. They fill ten rows: the
    // unit name, three report signers, five signatories and the brand mark flag.
    SignatoryValues v = signatoryValues(s);
    EXPECT_EQ(v.signatories[0], kSix);
    // Saving untouched values stores the six blanks.
    EXPECT_EQ(saveSignatories(f.path, v), 10);
    // Row 9 is the first signatory and row 13 the fifth, as the row 13 case in ValuesByRule shows.
    EXPECT_EQ(storetest::scalar(f.path, "SELECT 参数 FROM 账套基础信息表 WHERE 序号=9"), Variant(kSix));
    EXPECT_EQ(storetest::scalar(f.path, "SELECT 参数 FROM 账套基础信息表 WHERE 序号=15"), Variant("0"));

    // Both kinds of quote must come back unchanged, which fails if the text is pasted into the SQL
    // unescaped.
    v.unitName = "甲'乙\"丙";
    v.reportSigners = {"企", "会", "表"};
    v.signatories = {"主管", "记账", "复核", "出纳", "制单"};
    v.hideBrandMark = 1;
    saveSignatories(f.path, v);
    AccountSetSettings t;
    LoadAccountSetSettings(f.path, t, kToday);
    EXPECT_EQ(t.unitName, QStringLiteral("甲'乙\"丙"));
    EXPECT_EQ(t.reportSigners[2], QStringLiteral("表"));
    EXPECT_EQ(t.signatories[3], QStringLiteral("出纳"));
    EXPECT_EQ(t.hideBrandMark, 1);
    EXPECT_EQ(storetest::scalar(f.path, "SELECT 参数 FROM 账套基础信息表 WHERE 序号=15"), Variant("1"));

    // Without row 15 the others are still saved and no row is added.
    {
        db::Connection c(f.path);
        c.execute("DELETE FROM 账套基础信息表 WHERE 序号=15");
    }
    v.unitName = "新名";
    // The result counts rows actually updated: ten less the deleted one.
    EXPECT_EQ(saveSignatories(f.path, v), 9);
    // A save that inserted the missing row 15 would bring the count back to 200.
    EXPECT_EQ(storetest::count(f.path, "SELECT count(*) FROM 账套基础信息表"), 199);
    EXPECT_EQ(storetest::scalar(f.path, "SELECT 参数 FROM 账套基础信息表 WHERE 序号=1"), Variant("新名"));
}
