/*
 * Exercises the widening of one account-code level from two digits to three, first on bare strings
 * and then on account-set files. The string tests fix the arithmetic: a structure and a level give
 * a cumulative length, and codes at least that long gain one zero in front of that level's digits.
 * The file tests write rows first, call widenAccountCodeLevel with the path and the current
 * structure, then read the chart, vouchers, templates, item openings and stored structure back
 * through the same path. The structure handed in has to match the one stored in the file, so a
 * second widening starts from the result of the first.
 */
#include "accounting/chart.h"
#include "database/store/settings.h"
#include "database/store/widening.h"
#include "dbstore_test_util.h"

#include <gtest/gtest.h>

using namespace store;
using storetest::AccountSetFile;
using storetest::scalar;
using db::Variant;

// For 422222 at level 2 the cumulative length is 4 + 2 = 6, so 100101 becomes 1001 + 0 + 01 =
// 1001001. The zero goes in at the start of the level, which keeps the deeper digits behind it:
// 10010101 becomes 100100101. A code shorter than the cumulative length, such as 1001, has no
// digits at that level and comes back unchanged.
TEST(WideningRules, CodesStructuresAndCaptions) {
    struct Case {
        const char* structure;
        int level;
        const char* code;
        const char* widened;
        const char* newStructure;
    };
    const Case cases[] = {
        {"422222", 2, "100101", "1001001", "432222"},           {"422222", 2, "1001", "1001", "432222"},
        {"422222", 2, "10010101", "100100101", "432222"},       {"422222", 3, "10010101", "100101001", "423222"},
        {"422222", 4, "1001010101", "10010101001", "422322"},   {"422222", 5, "100101010101", "1001010101001", "422232"},
        {"422222", 6, "10010101010101", "100101010101001", "422223"},
        {"432222", 3, "1001001", "1001001", "433222"},          {"432222", 3, "100100101", "1001001001", "433222"},
        {"433332", 6, "100100100100100101", "1001001001001001001", "433333"},
    };
    for (const Case& c : cases) {
        const int length = cumulativeLength(c.structure, c.level);
        EXPECT_EQ(widenCode(c.code, length), QString(c.widened)) << c.code;
        EXPECT_EQ(widenedStructure(c.structure, c.level), QString(c.newStructure));
        EXPECT_TRUE(canWidenLevel(c.structure, c.level));
    }
    // 4 + 3 + 3 + 3 + 3 + 2 = 18, the longest code of this structure before its last level is
    // widened.
    EXPECT_EQ(cumulativeLength("433332", 6), 18);
    // Three refusals with different causes: level 2 already has three digits, level 1 cannot be
    // widened, and a structure of four levels is rejected although its second level has two
    // digits.
    EXPECT_FALSE(canWidenLevel("432222", 2));
    EXPECT_FALSE(canWidenLevel("422222", 1));
    EXPECT_FALSE(canWidenLevel("4222", 2));
    EXPECT_EQ(currentStructureCaption("432222"), QStringLiteral("当前科目代码结构:  4-3-2-2-2-2"));
    EXPECT_EQ(widenOptionCaption("432222", 2), QStringLiteral("增加二级科目代码位数到三位，增加后代码结构： 4-3-2-2-2-2"));
    EXPECT_EQ(widenOptionCaption("432222", 3), QStringLiteral("增加三级科目代码位数到三位，增加后代码结构： 4-3-3-2-2-2"));
    EXPECT_EQ(widenOptionCaption("422222", 6), QStringLiteral("增加六级科目代码位数到三位，增加后代码结构： 4-2-2-2-2-3"));
}

namespace {

// A small-enterprise account set with vouchers, item openings and the seeded templates.
struct WidenFixture : ::testing::Test {
    AccountSetFile f{1};
    void SetUp() override {
        db::Connection c(f.path);
        db::Transaction tx(c);
        // Two of the four voucher lines carry codes below level 1 (100201 and 11220205), and the
        // other two have four-digit codes that must survive as they are. The expected count of
        // rewritten voucher lines rests on this mix.
        storetest::addVoucherLine(c, kVoucherTable, "2024-1-5", 1, "提现", "1001", "库存现金", 500, 0, 2024, 1, 1);
        storetest::addVoucherLine(c, kVoucherTable, "2024-1-5", 1, "提现", "100201", "银行存款-工商银行", 0, 500, 2024, 1, 2);
        storetest::addVoucherLine(c, kVoucherTable, "2024-2-1", 2, "销售", "11220205", "应收账款-山东客户-乙公司", 800, 0, 2024, 2, 1);
        storetest::addVoucherLine(c, kVoucherTable, "2024-2-1", 2, "销售", "5001", "主营业务收入", 0, 800, 2024, 2, 2);
        db::Recordset rs = db::Recordset::table(c, kItemOpeningTable);
        rs.AddNew();
        const QStringList values = {"112201", "2", "河北客户", "资产类", "借", "1002", "广州某公司", "300", ""};
        // Values go in by column position, and an empty string leaves its field unset instead of
        // storing empty text.
        for (int p = 0; p < 9; ++p)
            if (!values[p].isEmpty()) rs.SetField(p, Variant(values[p]));
        // The sort code of an item opening is two sort codes joined, the account's followed by the
        // item's. Widening has to rebuild the first half and leave the second alone.
        rs.SetField(9, Variant(accounting::sortCode("112201") + accounting::sortCode("1002")));
        rs.Update();
        tx.commit();
    }
    QString one(const QString& sql, const db::Params& p = {}) { return vb::CStr(scalar(f.path, sql, p)); }
    qint64 n(const QString& sql, const db::Params& p = {}) { return storetest::count(f.path, sql, p); }
};

} // namespace

TEST_F(WidenFixture, LevelTwoRewritesEveryStoredCode) {
    const WideningResult r = widenAccountCodeLevel(f.path, "422222", 2);
    EXPECT_EQ(r.newStructure, QStringLiteral("432222"));
    // The result counts rewritten rows, not rows looked at: 71 of the 177 accounts have codes too
    // short to change, which leaves 106.
    EXPECT_EQ(r.accounts, 177 - 71);
    EXPECT_EQ(r.voucherLines, 2);
    EXPECT_EQ(r.itemOpenings, 1);
    EXPECT_EQ(r.templateLines, 6);

    EXPECT_EQ(n("SELECT count(*) FROM 科目设置表"), 177);
    EXPECT_EQ(n("SELECT count(*) FROM 科目设置表 WHERE 科目编码='1001'"), 1);
    // Sort codes are the account code filled up with zeros to 19 digits, so 1002001 is followed by
    // twelve zeros.
    EXPECT_EQ(one("SELECT 排序代码 FROM 科目设置表 WHERE 科目编码='1002001'"), QStringLiteral("1002001000000000000"));
    EXPECT_EQ(one("SELECT 科目编码及全名称 FROM 科目设置表 WHERE 科目编码='1002001'"), QStringLiteral("1002001\t银行存款-工商银行"));
    EXPECT_EQ(one("SELECT 科目编码及全名称 FROM 科目设置表 WHERE 科目编码='112200205'"),
              QStringLiteral("112200205\t应收账款-山东客户-乙公司"));
    // No code of the old structure is left anywhere, and every stored code still names an account.
    EXPECT_EQ(n("SELECT count(*) FROM 科目设置表 WHERE length(科目编码) IN (6, 8)"), 0);
    // This column repeats the account code before a tab (char(9)). A row whose code was rewritten
    // but whose combined text was not would be counted here.
    EXPECT_EQ(n("SELECT count(*) FROM 科目设置表 WHERE 科目编码及全名称 NOT LIKE 科目编码 || char(9) || '%'"), 0);
    for (const char* table : {"凭证表", "凭证模板表"})
        EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM %1 WHERE 科目代码 NOT IN (SELECT 科目编码 FROM 科目设置表)").arg(table)), 0)
            << table;
    EXPECT_EQ(one("SELECT 科目代码 FROM 凭证表 WHERE 凭证号码=1 AND 凭证行号=2"), QStringLiteral("1002001"));
    EXPECT_EQ(one("SELECT 科目代码 FROM 凭证表 WHERE 凭证号码=2 AND 凭证行号=1"), QStringLiteral("112200205"));
    EXPECT_EQ(one("SELECT 科目代码 FROM 凭证模板表 WHERE 凭证号码=15 AND 凭证行号=1"), QStringLiteral("5602002"));
    EXPECT_EQ(one("SELECT 科目编码 FROM 项目核算科目期初余额表"), QStringLiteral("1122001"));
    // The item code 1002 looks like an account code but is not one, so its half of the sort code
    // stays the same.
    EXPECT_EQ(one("SELECT 排序代码 FROM 项目核算科目期初余额表"), accounting::sortCode("1122001") + accounting::sortCode("1002"));
    EXPECT_EQ(one("SELECT 参数 FROM 账套基础信息表 WHERE 序号=63"), QStringLiteral("432222"));

    AccountSetSettings s;
    LoadAccountSetSettings(f.path, s);
    EXPECT_EQ(s.codeStructure, QStringLiteral("432222"));
    // The keys are cumulative code lengths: 4, 4 + 3 = 7, then two more for each further level up
    // to 15.
    EXPECT_EQ(s.codeTables.levelDigits.keys(), QList<int>({4, 7, 9, 11, 13, 15}));

    // Level 3 next: C = 9.
    widenAccountCodeLevel(f.path, s.codeStructure, 3);
    // 112200205 has nine digits, so it splits as 1122002 + 0 + 05. The seven-digit 1002001 checked
    // next is shorter than nine and stays.
    EXPECT_EQ(one("SELECT 科目代码 FROM 凭证表 WHERE 凭证号码=2 AND 凭证行号=1"), QStringLiteral("1122002005"));
    EXPECT_EQ(n("SELECT count(*) FROM 科目设置表 WHERE 科目编码='1002001'"), 1);
    EXPECT_EQ(one("SELECT 参数 FROM 账套基础信息表 WHERE 序号=63"), QStringLiteral("433222"));
    // A level already widened is refused.
    EXPECT_THROW(widenAccountCodeLevel(f.path, "433222", 2), db::Error);
}

TEST_F(WidenFixture, LongCodesKeepEveryDigit) {
    // Level 6 on 433332: an 18-digit code becomes 19 digits and is its own sort code.
    const QString code18 = QStringLiteral("100200100100100101");
    {
        db::Connection c(f.path);
        // A code this long has more digits than a double holds exactly, so it is bound and
        // compared as text. A detour through a number could change its last digits.
        c.execute("INSERT INTO 科目设置表 (科目编码, 科目级次, 科目名称, 科目类别, 余额方向, 排序代码) VALUES (?, 6, '深', '资产类', '借', ?)",
                  {Variant(code18), Variant(accounting::sortCode(code18))});
        c.execute("UPDATE 账套基础信息表 SET 参数='433332' WHERE 序号=63");
    }
    widenAccountCodeLevel(f.path, "433332", 6);
    const QString wide = QStringLiteral("1002001001001001001");
    EXPECT_EQ(n("SELECT count(*) FROM 科目设置表 WHERE 科目编码=? AND 排序代码=?", {Variant(wide), Variant(wide)}), 1);
    EXPECT_EQ(one("SELECT 参数 FROM 账套基础信息表 WHERE 序号=63"), QStringLiteral("433333"));
}

// The structure row is the one thing missing, so the call must fail as a whole. The old codes are
// then looked up in the chart, the vouchers and the item openings, because a partial rewrite would
// leave the tables disagreeing with each other.
TEST_F(WidenFixture, MissingStructureRowChangesNothing) {
    {
        db::Connection c(f.path);
        c.execute("DELETE FROM 账套基础信息表 WHERE 序号=63");
    }
    try {
        widenAccountCodeLevel(f.path, "422222", 2);
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("异常错误，修改失败。"));
    }
    EXPECT_EQ(n("SELECT count(*) FROM 科目设置表 WHERE 科目编码='100201'"), 1);
    EXPECT_EQ(n("SELECT count(*) FROM 凭证表 WHERE 科目代码='100201'"), 1);
    EXPECT_EQ(n("SELECT count(*) FROM 项目核算科目期初余额表 WHERE 科目编码='112201'"), 1);
}

// An account set without vouchers is a valid input: the voucher count is zero and the chart is
// still rewritten.
TEST(Widening, EmptyVoucherTable) {
    AccountSetFile f(10);
    const WideningResult r = widenAccountCodeLevel(f.path, "422222", 2);
    EXPECT_EQ(r.voucherLines, 0);
    EXPECT_EQ(r.accounts, 54);
    EXPECT_EQ(storetest::count(f.path, "SELECT count(*) FROM 科目设置表 WHERE 科目编码='100201'"), 0);
    EXPECT_EQ(storetest::count(f.path, "SELECT count(*) FROM 科目设置表 WHERE 科目编码='1002001'"), 1);
}
