/*
 * Creates account set files in scratch folders and reads them back through SQL to pin down their
 * schema, their seeded rows and how creation fails. Schema tests use createAccountSetFile, which
 * leaves empty tables; seeding tests use AccountSetFile, which runs createAccountSet for a given
 * system number. The remaining tests cover name checks, the full names derived from level and
 * name, the category list, small text helpers and quoting. Tests that write rows and then call a
 * function taking a path close their own connection first, by ending a block. Columns are often
 * addressed by zero-based position, so the layouts expected here also fix the numbers passed to
 * SetField.
 */
#include "accounting/chart.h"
#include "database/store/creation.h"
#include "database/store/presets.h"
#include "database/store/schema.h"
#include "database/store/utilities.h"
#include "dbstore_test_util.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace store;
using storetest::AccountSetFile;
using storetest::count;
using storetest::scalar;
using db::Variant;

namespace {

// Columns as "name type" with "!" for a required column, in schema order.
QString describe(const QString& path, const QString& table) {
    // Opens a connection of its own on the file. A table name that does not exist gives no rows
    // and therefore an empty text, which then fails the comparison in the caller.
    db::Connection c(path);
    QStringList parts;
    db::Recordset rs(c, QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?) ORDER BY cid"), {Variant(table)});
    // A required column gets "!" straight after its type: 年 declared LONG and required gives "年
    // LONG!", while the optional 凭证号码 gives "凭证号码 LONG".
    for (; !rs.Eof(); rs.MoveNext())
        parts << rs.Field(0).string() + QLatin1Char(' ') + rs.Field(1).string() + (vb::CDbl(rs.Field(2)) != 0 ? "!" : "");
    return parts.join(QStringLiteral(", "));
}

// The voucher and template tables share one 32-column layout and differ only at zero-based
// positions 19 and 22, which the two arguments fill with name and type. Counting the same way, 年
// is 27, 月 28 and 凭证行号 31, the positions used by the code that writes voucher lines.
QString voucherLayout(const char* col19, const char* col22) {
    return QStringLiteral(
               "日期 DATETIME!, 凭证号 TEXT(20)!, 摘要 TEXT(200)!, 科目代码 TEXT(100)!, 科目名称 TEXT(200)!, "
               "本币借方 DOUBLE, 本币贷方 DOUBLE, 外币借方 DOUBLE, 外币贷方 DOUBLE, 数量借方 DOUBLE, 数量贷方 DOUBLE, "
               "单价 DOUBLE, 核算项目 TEXT(200), 核算项目2 TEXT(200), 核算项目3 TEXT(200), 附件张数 LONG, 现金流量 LONG, "
               "附件图片 TEXT(200), 结账标志 TEXT(200), %1, 格式标识 TEXT(200), 损益结转 LONG, %2, "
               "备用列13 TEXT(200), 财务主管 TEXT(200), 记账人 TEXT(50), 审核人 TEXT(50), 年 LONG!, 月 LONG!, "
               "凭证字 TEXT(50), 凭证号码 LONG, 凭证行号 LONG")
        .arg(QString::fromUtf8(col19), QString::fromUtf8(col22));
}

} // namespace

// Any added, dropped, reordered or retyped column fails here. Code that writes by position depends
// on this order, so a schema change must be carried through to the SetField calls as well.
TEST(AccountSetSchema, CreatedExactly) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("空.mdb"));
    createAccountSetFile(path);
    {
        // The block ends this connection before describe opens others on the same file.
        db::Connection c(path);
        // QStringList equality is ordered, so the sequence of the tables is checked along with
        // their names.
        EXPECT_EQ(c.tableNames(), QStringList({"凭证表", "科目设置表", "项目核算表", "项目核算科目期初余额表", "账套基础信息表",
                                               "凭证模板表", "常用摘要表"}));
        for (const QString& t : c.tableNames()) EXPECT_EQ(c.scalar("SELECT count(*) FROM " + db::quoteIdentifier(t)).number(), 0);
    }
    EXPECT_EQ(describe(path, kVoucherTable), voucherLayout("备用列1 TEXT(200)", "备用列12 TEXT(200)"));
    EXPECT_EQ(describe(path, kTemplateTable), voucherLayout("模板序号 LONG", "模板名称 TEXT(200)"));
    // Later tests rely on three positions in this table: 排序代码 at 29, 科目全名称 at 30 and 科目编码及全名称 at
    // 31. The 100 in 科目全名称 TEXT(100) is the limit that the oversized-name test runs into.
    EXPECT_EQ(describe(path, kAccountTable),
              "科目编码 TEXT(40)!, 科目级次 LONG!, 科目名称 TEXT(200)!, 科目类别 TEXT!, 余额方向 TEXT!, "
              "是否辅助核算科目 TEXT(10), 辅助核算类别 TEXT(30), 辅助核算类别2 TEXT(30), 外币币种 TEXT(20), 外币汇率 DOUBLE, "
              "是否数量核算科目 TEXT(10), 计量单位 TEXT(30), 账页格式 TEXT(50), 是否末级科目 TEXT(10), 是否已使用 TEXT(50), "
              "年初余额本币借方 DOUBLE, 年初余额本币贷方 DOUBLE, 年初余额外币借方 DOUBLE, 年初余额外币贷方 DOUBLE, "
              "年初余额数量借方 DOUBLE, 年初余额数量贷方 DOUBLE, 归属报表项目1 LONG, 负值重分类到的报表项目1 LONG, "
              "归属报表项目2 LONG, 负值重分类到的报表项目2 LONG, 归属报表项目3 LONG, 当前科目是否已使用 TEXT(10), "
              "归属报表项目4 LONG, 科目说明 TEXT(30), 排序代码 TEXT(50)!, 科目全名称 TEXT(100), 科目编码及全名称 TEXT(150), "
              "备用1 TEXT(100), 备用2 TEXT(150)");
    EXPECT_EQ(describe(path, kItemTable),
              "项目代码 TEXT(40)!, 级次 LONG!, 项目名称 TEXT(200)!, 是否既是客户又是供应商 TEXT, 排序代码 TEXT!, "
              "项目全名称 TEXT, 项目代码及全名称 TEXT, 备用1 TEXT, 备用2 TEXT");
    // 排序代码 allows 50 characters here because it joins two sort codes, one for the account and one
    // for the item; RowRules stores such a value.
    EXPECT_EQ(describe(path, kItemOpeningTable),
              "科目编码 TEXT(40)!, 科目级次 LONG!, 科目名称 TEXT(200)!, 科目类别 TEXT!, 余额方向 TEXT!, "
              "辅助核算项目明细代码 TEXT!, 辅助核算项目明细名称 TEXT!, 期初余额借 TEXT, 期初余额贷 TEXT, 排序代码 TEXT(50)!");
    EXPECT_EQ(describe(path, kSettingsTable), "序号 LONG, 项目 TEXT(200), 参数 TEXT(200), 备注 TEXT(200)");
    EXPECT_EQ(describe(path, kSummaryTable), "序号 LONG, 摘要 TEXT(200)!, 使用次数 DOUBLE, 备用列12 TEXT(200), 备用列13 TEXT(200)");
}

TEST(AccountSetSchema, RowRules) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("空.mdb"));
    createAccountSetFile(path);
    db::Connection c(path);
    // A voucher line without 年 fails; without 凭证字 / 凭证号码 / 凭证行号 it is accepted.
    {
        db::Recordset rs = db::Recordset::table(c, kVoucherTable);
        rs.AddNew();
        // Positions 0 to 4 are the required columns at the start of the row. With 月 set next, 年 at
        // position 27 is the one required column still missing, so the failure can be put down to
        // it.
        for (int p : {0, 1, 2, 3, 4}) rs.SetField(p, Variant(p == 0 ? "2024-1-1" : "x"));
        rs.SetField(28, Variant(1));
        EXPECT_THROW(rs.Update(), db::Error);
        // The new row stays pending after the failed Update. Supplying the missing 年 and calling
        // Update again is enough, with no second AddNew.
        rs.SetField(27, Variant(2024));
        EXPECT_NO_THROW(rs.Update());
    }
    // Empty 参数 and Null 参数 stay apart; a 38-character sort code fits 项目核算科目期初余额表.
    c.execute("INSERT INTO 账套基础信息表 (序号, 参数) VALUES (1, ''), (2, NULL)");
    // Two rows were inserted and one is counted: the empty text must not be turned into Null on
    // the way in, nor the Null into empty text.
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 账套基础信息表 WHERE 参数 IS NULL").number(), 1);
    db::Recordset rs = db::Recordset::table(c, kItemOpeningTable);
    rs.AddNew();
    const QStringList values = {"112201", "2", "河北客户", "资产类", "借", "1002", "广州某公司", "100", "", ""};
    // Stops at position 8, because position 9 takes the joined sort code set next.
    for (int p = 0; p < 9; ++p) rs.SetField(p, Variant(values[p]));
    // Each code is padded with zeros to 19 characters, so "112201" gets 13 zeros, "1002" gets 15,
    // and the two together make 38.
    rs.SetField(9, Variant(accounting::sortCode("112201") + accounting::sortCode("1002")));
    EXPECT_NO_THROW(rs.Update());
    EXPECT_EQ(rs.Field(9).string().size(), 38);
}

TEST(AccountSetCreation, SeededCountsPerSystem) {
    struct Case {
        int system;
        int accounts;
        int templateLines;
        int templates;
    };
    // Fields are system number, accounts, template lines, templates. Systems 20 and 30 are
    // expected to have no voucher templates at all.
    for (const Case& k : {Case{1, 177, 12, 6}, Case{10, 102, 6, 3}, Case{20, 107, 0, 0}, Case{30, 251, 0, 0}}) {
        SCOPED_TRACE(k.system);
        // Every round builds a fresh file in its own scratch folder, so counts cannot carry over
        // from the previous system.
        AccountSetFile f(k.system);
        const QString& p = f.path;
        EXPECT_EQ(count(p, "SELECT count(*) FROM 科目设置表"), k.accounts);
        EXPECT_EQ(count(p, "SELECT count(*) FROM 项目核算表"), 40);
        EXPECT_EQ(count(p, "SELECT count(*) FROM 账套基础信息表"), 200);
        EXPECT_EQ(count(p, "SELECT count(*) FROM 常用摘要表"), 9);
        EXPECT_EQ(count(p, "SELECT count(*) FROM 凭证表"), 0);
        EXPECT_EQ(count(p, "SELECT count(*) FROM 项目核算科目期初余额表"), 0);
        EXPECT_EQ(count(p, "SELECT count(*) FROM 凭证模板表"), k.templateLines);
        // 模板序号 is filled on the first line of a template and Null on its other lines. Null >= 1 is
        // not true in SQL, so this counts templates rather than lines: 6 templates over 12 lines
        // for system 1.
        EXPECT_EQ(count(p, "SELECT count(*) FROM 凭证模板表 WHERE 模板序号 >= 1"), k.templates);
        // Row 52 records which system the set was created for. 参数 is a text column, so the number
        // is expected as text.
        EXPECT_EQ(scalar(p, "SELECT 参数 FROM 账套基础信息表 WHERE 序号=52"), Variant(QString::number(k.system)));
        // Derived columns.
        EXPECT_EQ(count(p, "SELECT count(*) FROM 科目设置表 WHERE length(排序代码) <> 19"), 0);
        // The sort code must begin with the account code itself; together with the length check of
        // 19, this leaves only the padding free to differ.
        EXPECT_EQ(count(p, "SELECT count(*) FROM 科目设置表 WHERE substr(排序代码, 1, length(科目编码)) <> 科目编码"), 0);
        EXPECT_EQ(count(p, "SELECT count(*) FROM 科目设置表 WHERE 是否末级科目 IS NOT NULL"), 0);
        // A Null needs this check of its own, since the <> comparison of 科目编码及全名称 below is not
        // true for a Null full name and would not count it.
        EXPECT_EQ(count(p, "SELECT count(*) FROM 科目设置表 WHERE 科目全名称 IS NULL"), 0);
        // SQLite types each stored value rather than the column, so a level written in another
        // form would show only through typeof.
        EXPECT_EQ(count(p, "SELECT count(*) FROM 科目设置表 WHERE typeof(科目级次) <> 'integer'"), 0);
        // The combined column is code, tab, full name; char(9) is the tab.
        EXPECT_EQ(count(p, "SELECT count(*) FROM 科目设置表 WHERE 科目编码及全名称 <> 科目编码 || char(9) || 科目全名称"), 0);
        // Settings rows 1-100 keep Null for empty preset fields; 101-200 hold empty text.
        EXPECT_EQ(count(p, "SELECT count(*) FROM 账套基础信息表 WHERE 序号 > 100 AND 项目 = '' AND 参数 = '' AND 备注 = ''"), 100);
        EXPECT_EQ(count(p, "SELECT count(*) FROM 账套基础信息表 WHERE 序号 <= 100 AND 参数 IS NOT NULL"), 5);
        EXPECT_TRUE(scalar(p, "SELECT 项目 FROM 账套基础信息表 WHERE 序号=7").isNull());
        // Summaries: no 序号 9, no use counts.
        EXPECT_EQ(count(p, "SELECT count(*) FROM 常用摘要表 WHERE 序号=9"), 0);
        EXPECT_EQ(count(p, "SELECT count(*) FROM 常用摘要表 WHERE 使用次数 IS NOT NULL"), 0);
        // Items: categories carry no full name, level-2 items their own name.
        EXPECT_EQ(count(p, "SELECT count(*) FROM 项目核算表 WHERE 级次=1 AND 项目全名称 IS NULL AND 项目代码及全名称 IS NULL"), 9);
        EXPECT_EQ(count(p, "SELECT count(*) FROM 项目核算表 WHERE 级次=2 AND 项目全名称 <> 项目名称"), 0);
        EXPECT_EQ(scalar(p, "SELECT 项目全名称 FROM 项目核算表 WHERE 项目代码='9001001080'"),
                  Variant("长期家园一期-1号楼-1-3-2501 xxx"));
    }
}

TEST(AccountSetCreation, SeededValuesOfSmallEnterprise) {
    AccountSetFile f(1);
    db::Connection c(f.path);
    // The code 11220205 sits at level 3, below 1122 and 112202, so its full name has three parts
    // joined by hyphens. Its 8 digits take 11 zeros to reach the 19 of the sort code.
    db::Recordset acc(c, "SELECT * FROM 科目设置表 WHERE 科目编码='11220205'");
    ASSERT_EQ(acc.RecordCount(), 1);
    EXPECT_EQ(acc.Field("科目级次"), Variant(3));
    EXPECT_EQ(acc.Field("科目全名称"), Variant("应收账款-山东客户-乙公司"));
    EXPECT_EQ(acc.Field("科目编码及全名称"), Variant("11220205\t应收账款-山东客户-乙公司"));
    EXPECT_EQ(acc.Field("排序代码"), Variant("1122020500000000000"));
    // The columns are selected in the order 3, 4, 2, so Field(0) is 归属报表项目3, Field(1) is 归属报表项目4
    // and Field(2) is 归属报表项目2.
    db::Recordset line(c, "SELECT 归属报表项目3, 归属报表项目4, 归属报表项目2 FROM 科目设置表 WHERE 科目编码='560303'");
    EXPECT_EQ(line.Field(0), Variant(19));
    EXPECT_EQ(line.Field(1), Variant(8));
    EXPECT_TRUE(line.Field(2).isNull());

    // kVoucherOrder is appended as SQL text. The checks below read the first two rows by position,
    // so they hold only while this order puts voucher 5 first.
    db::Recordset t(c, "SELECT * FROM 凭证模板表" + kVoucherOrder);
    ASSERT_EQ(t.RecordCount(), 12);
    EXPECT_EQ(t.Field("日期"), Variant::date(vb::DateSerial(2024, 3, 3)));
    EXPECT_EQ(t.Field("凭证号"), Variant("记-5"));
    EXPECT_EQ(t.Field("凭证字"), Variant("记"));
    EXPECT_EQ(t.Field("本币借方"), Variant(200000.0));
    // The side of a line that has no amount is Null, not 0.
    EXPECT_TRUE(t.Field("本币贷方").isNull());
    EXPECT_EQ(t.Field("模板序号"), Variant(5));
    EXPECT_EQ(t.Field("模板名称"), Variant("股东实缴注册资金"));
    t.MoveNext();
    // The second line of the same voucher: the template's number and name are not repeated, and
    // its credit of 200000 balances the debit above.
    EXPECT_TRUE(t.Field("模板序号").isNull());
    EXPECT_TRUE(t.Field("模板名称").isNull());
    EXPECT_EQ(t.Field("凭证号码"), Variant(5));
    EXPECT_EQ(t.Field("凭证行号"), Variant(2));
    EXPECT_EQ(t.Field("本币贷方"), Variant(200000.0));
    // Names stay as written, not looked up.
    EXPECT_EQ(c.scalar("SELECT 科目名称 FROM 凭证模板表 WHERE 凭证号码=15 AND 凭证行号=2"), Variant("现金"));
    EXPECT_EQ(c.scalar("SELECT 科目名称 FROM 凭证模板表 WHERE 凭证号码=10 AND 凭证行号=1"), Variant("库存现金"));
}

TEST(AccountSetCreation, FailedCreationLeavesNoFile) {
    zt::test::ScratchDir dir;
    for (const QString& stopAt : {kAccountTable, kItemTable, kSettingsTable, kTemplateTable}) {
        SCOPED_TRACE(stopAt.toStdString());
        // The path is the same in every round. A file left over from one round would also make the
        // next creation throw, so the existence checks after it are what prove the cleanup.
        const QString path = accountSetFilePath(dir.path(), QStringLiteral("中断"));
        EXPECT_THROW(createAccountSet(path, 1,
                                      [&](const QString& table) {
                                          // The callback is given the name of a table during
                                          // seeding, and an exception thrown from it ends the
                                          // creation. Stopping at four different tables covers
                                          // early and late failures.
                                          if (table == stopAt) throw db::Error(QStringLiteral("中断"));
                                      }),
                     db::Error);
        EXPECT_FALSE(QFileInfo::exists(path));
        // SQLite keeps its write-ahead log and the index of that log beside the database under
        // these suffixes; a leftover pair could be taken up by a later file of the same name.
        EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
    }
    // An interrupted seeding on its own leaves the tables empty.
    const QString path = accountSetFilePath(dir.path(), QStringLiteral("半途"));
    createAccountSetFile(path);
    // Here the file was made in a separate step and stays. Accounts and settings both being empty
    // shows that the seeding is kept as a whole or not at all.
    EXPECT_THROW(seedAccountSet(path, 10,
                                [](const QString& table) {
                                    if (table == kSummaryTable) throw db::Error(QStringLiteral("中断"));
                                }),
                 db::Error);
    EXPECT_EQ(count(path, "SELECT count(*) FROM 科目设置表"), 0);
    EXPECT_EQ(count(path, "SELECT count(*) FROM 账套基础信息表"), 0);
    // An unknown system is refused before anything is made.
    const QString other = accountSetFilePath(dir.path(), QStringLiteral("未知"));
    // 2 is not one of the systems seeded above (1, 10, 20, 30).
    EXPECT_THROW(createAccountSet(other, 2), db::Error);
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST(AccountSetCreation, ExistingFileIsNeverChanged) {
    AccountSetFile f(10);
    // Marks the file with a value no preset would write. The second creation asks for system 1,
    // whose 177 accounts would also show against the 102 of system 10 if anything were replaced.
    storetest::setParameter(f.path, 1, Variant("原单位"));
    EXPECT_THROW(createAccountSet(f.path, 1), db::Error);
    EXPECT_THROW(createAccountSetFile(f.path), db::Error);
    EXPECT_TRUE(QFileInfo::exists(f.path));
    EXPECT_EQ(count(f.path, "SELECT count(*) FROM 科目设置表"), 102);
    EXPECT_EQ(scalar(f.path, "SELECT 参数 FROM 账套基础信息表 WHERE 序号=1"), Variant("原单位"));
}

TEST(AccountSetCreation, NameChecks) {
    struct Case {
        QString name;
        bool ok;
    };
    // A name is refused for path separators and reserved characters, for ".." even in the middle,
    // for control characters such as a tab, when blank, and when 200 characters long. Quotes
    // differ: the apostrophe is allowed, the double quote is not.
    const Case cases[] = {
        {"2024账套", true},         {"2024账套.mdb", true},   {"甲公司 (总部)", true}, {"O'Brien", true},
        {"", false},                {"   ", false},           {"../账套", false},      {"a/b", false},
        {"a\\b", false},            {"a:b", false},           {"a*b", false},          {"a?b", false},
        {"a\"b", false},            {"a<b>", false},          {"a|b", false},          {"a..b", false},
        {"..", false},              {QString("a\tb"), false}, {QString(200, QChar(0x8d26)), false},
        // Characters that did not decode, and a pair of surrogates that did.
        {QString("坏") + QChar::ReplacementCharacter, false}, {QString("半") + QChar(0xD800), false},
        {QString(QChar(0xDC00)) + "账", false},              {QString::fromUcs4(U"\U00020000账"), true},
    };
    for (const Case& c : cases) {
        // An empty result means the name is accepted; otherwise the result is the message for the
        // user.
        const QString problem = checkAccountSetName(c.name);
        EXPECT_EQ(problem.isEmpty(), c.ok) << c.name.toStdString() << ": " << problem.toStdString();
    }
    EXPECT_EQ(checkAccountSetName(""), QStringLiteral("提示： 请先输入要新建的账套文件的名称。"));
    EXPECT_TRUE(checkAccountSetName("a/b").contains("a/b"));
    // The extension is added without looking at the name, so a typed ".mdb" ends up doubled.
    EXPECT_EQ(QFileInfo(accountSetFilePath("/x", "2024账套.mdb")).fileName(), QStringLiteral("2024账套.mdb.mdb"));
}

TEST(Utilities, FullNamesFollowTheRowsBefore) {
    // Accounts in sort order: level and name give the full name.
    const std::vector<std::pair<int, QString>> rows = {
        {1, "现金"}, {1, "银行存款"}, {2, "工商银行"}, {3, "北京分行"}, {1, "应收账款"}, {3, "孤儿"},
        {0, "零级"}, {7, "七级"}, {6, "六级"}, {2, "O'Brien \"甲\""}};
    // The last name seen at each of levels 1 to 6 is remembered and not cleared when a higher
    // level changes. So 孤儿 at level 3 directly under 应收账款 still picks up 工商银行 from the earlier
    // bank. 六级 finds levels 4 and 5 empty, which leaves three hyphens in a row. Levels 0 and 7
    // give no name and leave the remembered ones alone.
    const auto names = accounting::fullNames(rows);
    const std::optional<QString> expected[] = {
        QString("现金"), QString("银行存款"), QString("银行存款-工商银行"), QString("银行存款-工商银行-北京分行"),
        QString("应收账款"), QString("应收账款-工商银行-孤儿"), std::nullopt, std::nullopt,
        QString("应收账款-工商银行-孤儿---六级"), QString("应收账款-O'Brien \"甲\"")};
    // Must stop the test on a mismatch, because the loop below indexes expected by the size of
    // names.
    ASSERT_EQ(names.size(), std::size(expected));
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], expected[i]) << i;
}

TEST(Utilities, RebuildAccountFullNames) {
    zt::test::ScratchDir dir;
    const QString path = dir.file("a.mdb");
    createAccountSetFile(path);
    {
        db::Connection c(path);
        struct Row {
            const char* code;
            int level;
            const char* name;
            const char* old;
        };
        // The old full names tell two cases apart: 旧 at a valid level has to be overwritten, while
        // 保留 at levels 0 and 7 has to survive.
        const Row rows[] = {{"1001", 1, "现金", "旧"}, {"1002", 1, "银行存款", nullptr}, {"100201", 2, "工商'银行\"", nullptr},
                            {"10020101", 3, "朝阳", nullptr}, {"1122", 1, "应收账款", nullptr}, {"11220101", 3, "跳级", nullptr},
                            {"1123", 0, "零级", "保留"}, {"1124", 7, "七级", "保留"}};
        db::Recordset rs = db::Recordset::table(c, kAccountTable);
        for (const Row& r : rows) {
            rs.AddNew();
            rs.SetField(0, Variant(r.code));
            rs.SetField(1, Variant(r.level));
            rs.SetField(2, Variant(r.name));
            rs.SetField(3, Variant("资产类"));
            rs.SetField(4, Variant("借"));
            // The rebuild depends on the rows before each account, and the sort code is what
            // places 100201 after 1002 and 11220101 after 1122.
            rs.SetField(29, Variant(accounting::sortCode(r.code)));
            if (r.old) rs.SetField(30, Variant(r.old));
            rs.Update();
        }
    }
    // Takes the path and not a connection, so the block above has closed its own by now.
    RebuildAccountFullNames(path);
    auto full = [&](const char* code) { return scalar(path, "SELECT 科目全名称 FROM 科目设置表 WHERE 科目编码=?", {Variant(code)}); };
    EXPECT_EQ(full("1001"), Variant("现金"));
    EXPECT_EQ(full("100201"), Variant("银行存款-工商'银行\""));
    EXPECT_EQ(full("10020101"), Variant("银行存款-工商'银行\"-朝阳"));
    // No level 2 account stands under 1122, so the name remembered from 100201 fills the gap, as
    // in the fullNames test.
    EXPECT_EQ(full("11220101"), Variant("应收账款-工商'银行\"-跳级"));
    EXPECT_EQ(full("1123"), Variant("保留"));
    EXPECT_EQ(full("1124"), Variant("保留"));
    EXPECT_EQ(scalar(path, "SELECT 科目编码及全名称 FROM 科目设置表 WHERE 科目编码='100201'"),
              Variant("100201\t银行存款-工商'银行\""));
    // An account outside levels 1 to 6 is skipped for both derived columns: its old full name
    // stays, and the combined one remains Null.
    EXPECT_TRUE(scalar(path, "SELECT 科目编码及全名称 FROM 科目设置表 WHERE 科目编码='1124'").isNull());
}

TEST(Utilities, RebuildRefusesOversizedNamesWithoutPartialWrites) {
    zt::test::ScratchDir dir;
    const QString path = dir.file("a.mdb");
    createAccountSetFile(path);
    {
        db::Connection c(path);
        // Each 60-character name fits its own column of 200. Joined with a hyphen for 100201 they
        // come to 60 + 1 + 60, over the 100 of 科目全名称.
        c.execute("INSERT INTO 科目设置表 (科目编码, 科目级次, 科目名称, 科目类别, 余额方向, 排序代码) VALUES "
                  "('1001', 1, '现金', '资产类', '借', '1001000000000000000'),"
                  "('1002', 1, ?, '资产类', '借', '1002000000000000000'),"
                  "('100201', 2, ?, '资产类', '借', '1002010000000000000')",
                  {Variant(QString(60, QChar(0x540d))), Variant(QString(60, QChar(0x540d)))});
    }
    EXPECT_THROW(RebuildAccountFullNames(path), db::Error);   // 121 characters > 100
    // 1001 comes first and has a perfectly valid full name, yet it is still Null: the refusal
    // leaves no account updated.
    EXPECT_TRUE(scalar(path, "SELECT 科目全名称 FROM 科目设置表 WHERE 科目编码='1001'").isNull());
}

TEST(Utilities, AuxCategoryList) {
    AccountSetFile f(1);
    AuxCategoryList list;
    // Old text in every slot shows that loading also clears the slots it does not use; with nine
    // categories, the tenth must come back empty.
    list.fill("旧");
    LoadAuxCategoryList(f.path, list);
    EXPECT_EQ(list[0], QStringLiteral("1  客户核算  "));
    EXPECT_EQ(list[1], QStringLiteral("2  供应商核算"));
    EXPECT_EQ(list[8], QStringLiteral("9  开发产品（收入来源）"));
    EXPECT_TRUE(list[9].isEmpty());
    // A code worth 0 counts as a category; an eleventh category is refused after ten slots.
    {
        db::Connection c(f.path);
        c.execute("INSERT INTO 项目核算表 (项目代码, 级次, 项目名称, 排序代码) VALUES ('A1', 1, '字母', 'A1')");
    }
    LoadAuxCategoryList(f.path, list);
    EXPECT_EQ(list[9], QStringLiteral("A1  字母"));
    {
        db::Connection c(f.path);
        c.execute("INSERT INTO 项目核算表 (项目代码, 级次, 项目名称, 排序代码) VALUES ('0', 1, '零', '0')");
    }
    EXPECT_THROW(LoadAuxCategoryList(f.path, list), db::Error);
    // After the refusal the slot still holds what the previous successful load put there.
    EXPECT_EQ(list[9], QStringLiteral("A1  字母"));
}

TEST(Utilities, TextHelpers) {
    // Strips the full-width space as well as the ordinary one, at the front only; the trailing
    // space stays.
    EXPECT_EQ(TrimLeadingSpaces(QStringLiteral("　 现金 ")), QStringLiteral("现金 "));
    EXPECT_EQ(TrimLeadingSpaces(QStringLiteral("   ")), QString());
    EXPECT_EQ(TrimLeadingSpaces(QString()), QString());
    EXPECT_EQ(TrimLeadingSpaces(QStringLiteral("a b")), QStringLiteral("a b"));

    // Letters are digits in base 26 with A as 1: IV is 9*26 + 22 = 256, and AAAA is 17576 + 676 +
    // 26 + 1 = 18279. Empty text gives 0.
    const std::pair<const char*, int> columns[] = {{"A", 1}, {"a", 1}, {"Z", 26}, {"AA", 27}, {"AZ", 52},
                                                   {"BA", 53}, {"IV", 256}, {"", 0}, {"AAAA", 18279}};
    for (const auto& [letters, n] : columns) EXPECT_EQ(ColumnLettersToNumber(letters), n) << letters;
    // By the same sum this would be 35855, beyond the 32767 that a VB Integer holds.
    EXPECT_THROW(ColumnLettersToNumber("BAAA"), vb::VbError);

    EXPECT_EQ(CountOccurrences("1.2.3", "."), 2);
    // Fixes two rules at once: case is ignored, or the count would be 0, and matches do not
    // overlap, or it would be 2.
    EXPECT_EQ(CountOccurrences("aAa", "aa"), 1);
    EXPECT_EQ(CountOccurrences("abc", "x"), 0);
    EXPECT_EQ(CountOccurrences("", "x"), 0);
    // An empty search text is an error, whereas an empty text to search in simply counts 0.
    EXPECT_THROW(CountOccurrences("abc", ""), vb::VbError);

    EXPECT_EQ(accounting::sortCode(" 1001 "), QStringLiteral("1001000000000000000"));
    // A code already longer than 19 characters is returned whole, neither padded nor cut.
    EXPECT_EQ(accounting::sortCode("12345678901234567890"), QStringLiteral("12345678901234567890"));
}

TEST(Quoting, ApostrophesAndQuotesAreStoredAndFound) {
    // checkAccountSetName would refuse this name for its double quotes, but it is not called on
    // this path, so the quotes reach the file name and the database open.
    AccountSetFile f(1, QStringLiteral("O'Brien \"公司\""));
    EXPECT_TRUE(QFileInfo::exists(f.path));
    db::Connection c(f.path);
    const QString summary = QStringLiteral("付 O'Brien \"咨询\" 费; DROP TABLE 凭证表;--");
    db::Recordset rs = db::Recordset::table(c, kSummaryTable);
    rs.AddNew();
    rs.SetField(0, Variant(11));
    rs.SetField(1, Variant(summary));
    rs.Update();
    storetest::addVoucherLine(c, kVoucherTable, "2024-5-1", 1, summary, "1001", "库存'现金\"", 10, 0, 2024, 5, 1);
    EXPECT_EQ(c.scalar("SELECT 序号 FROM 常用摘要表 WHERE 摘要=?", {Variant(summary)}), Variant(11));
    // The pattern is bound as well: its % signs still work as wildcards while the quotes in it
    // remain plain characters.
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 凭证表 WHERE 摘要 LIKE ?", {Variant("%O'Brien \"咨询\"%")}).number(), 1);
    EXPECT_EQ(c.scalar("SELECT 科目名称 FROM 凭证表 WHERE 摘要=?", {Variant(summary)}), Variant("库存'现金\""));
    // The summary contains a DROP TABLE for this very table; finding the table still there shows
    // the text was stored and never run.
    EXPECT_TRUE(c.tableExists(kVoucherTable));
}
