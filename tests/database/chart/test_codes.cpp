// Codes of accounts and items as the add windows check them, the rows of the list pages with
// their level classes (under the 排序代码 tie of a code and its child ending in zeros), and
// the find of the list pages.

#include "database/chart/accounts.h"
#include "database/chart/codes.h"
#include "database/chart/items.h"
#include "database/chart/listrows.h"
#include "database/store/presets.h"
#include "database/store/utilities.h"
#include "fixture.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace charttest;
using namespace dbchart;

namespace {

struct CodeCase {
    const char* structure;
    const char* typed;
    const char* cleaned;
    const QString* refusal;   // null: accepted
    int level;
    const char* parent;
};

} // namespace

// Every case against a new small-enterprise chart (1002 银行存款 with 100201 … 100205) under
// two structures; 990101 stands there without its parent 9901.
TEST(AccountCodes, CleanedAndCheckedInOrder) {
    const CodeCase cases[] = {
        {"422222", "1002-01", "100201", &kCodeExists, 0, ""},
        {"422222", " 1002 06\r\n", "100206", nullptr, 2, "1002"},
        {"422222", "1002,0601", "10020601", &kNoParent, 3, ""},
        {"422222", "10020", "10020", &kWrongAccountLength, 0, ""},
        {"422222", "1002061", "1002061", &kWrongAccountLength, 0, ""},
        // texts that read as numbers are no codes
        {"422222", "10.1", "10.1", &kNotDigits, 0, ""},
        {"422222", "1E30", "1E30", &kNotDigits, 0, ""},
        {"422222", "+100", "+100", &kNotDigits, 0, ""},
        {"422222", "&H10", "&H10", &kNotDigits, 0, ""},
        {"422222", "1001a", "1001a", &kNotDigits, 0, ""},
        {"422222", "１００２", "１００２", &kNotDigits, 0, ""},
        {"422222", "   ", "", &kNotDigits, 0, ""},
        // a duplicate is reported before its missing parent
        {"422222", "990101", "990101", &kCodeExists, 0, ""},
        {"422222", "990102", "990102", &kNoParent, 2, ""},
        {"422222", "1999", "1999", nullptr, 1, ""},
        {"432222", "1002001", "1002001", nullptr, 2, "1002"},
        {"432222", "100206", "100206", &kWrongAccountLength, 0, ""},
        {"432222", "1002001-01", "100200101", &kNoParent, 3, ""},
    };
    std::map<QString, ChartSet> sets;
    for (const CodeCase& c : cases) {
        const QString structure = QString::fromLatin1(c.structure);
        auto [it, made] = sets.try_emplace(structure, 1, structure);
        db::Connection conn = it->second.connect();
        if (made) addAccountRow(conn, QStringLiteral("990101"), 2, QStringLiteral("孤儿"));
        const AccountCodeCheck got = checkAccountCode(conn, QString::fromUtf8(c.typed), it->second.tables());
        SCOPED_TRACE(std::string(c.structure) + " " + c.typed);
        EXPECT_EQ(got.code, QString::fromUtf8(c.cleaned));
        EXPECT_EQ(got.refusal, c.refusal ? *c.refusal : QString());
        EXPECT_EQ(got.level, c.level);
        if (got.ok()) {
            EXPECT_EQ(got.parentCode, QString::fromLatin1(c.parent));
            if (got.level > 1) {
                EXPECT_EQ(got.parent.fullName, QStringLiteral("银行存款"));
            }
        }
    }
}

TEST(AccountCodes, SortCodeAndFullNameOfAnAdd) {
    ChartSet set;
    db::Connection c = set.connect();
    AccountFields f;
    f.code = QStringLiteral("1002-06");
    f.name = QStringLiteral("农业银行");
    f.category = QStringLiteral("资产类");
    f.side = QStringLiteral("借");
    ASSERT_TRUE(addAccount(c, f, set.tables()).ok());
    EXPECT_EQ(account(c, QStringLiteral("100206"), QStringLiteral("排序代码")), QStringLiteral("1002060000000000000"));
    EXPECT_EQ(account(c, QStringLiteral("100206"), QStringLiteral("科目级次")), QStringLiteral("2"));
    EXPECT_EQ(account(c, QStringLiteral("100206"), QStringLiteral("科目全名称")), QStringLiteral("银行存款-农业银行"));
    EXPECT_EQ(account(c, QStringLiteral("100206"), QStringLiteral("科目编码及全名称")), QStringLiteral("100206\t银行存款-农业银行"));
    // a new level-1 account: its own name, no parent
    f = AccountFields{};
    f.code = QStringLiteral("1999");
    f.name = QStringLiteral("新资产");
    f.category = QStringLiteral("资产类");
    f.side = QStringLiteral("借");
    ASSERT_TRUE(addAccount(c, f, set.tables()).ok());
    EXPECT_EQ(account(c, QStringLiteral("1999"), QStringLiteral("科目全名称")), QStringLiteral("新资产"));
    EXPECT_EQ(account(c, QStringLiteral("1999"), QStringLiteral("科目编码及全名称")), QStringLiteral("1999\t新资产"));
    EXPECT_EQ(account(c, QStringLiteral("1999"), QStringLiteral("科目级次")), QStringLiteral("1"));
}

// Combo1 offers what each system's own chart uses; a government set no longer offers
// categories its closing and result never see.
TEST(AccountCodes, CategoriesFollowEachSystemsChart) {
    for (const int system : {1, 10, 20, 30}) {
        SCOPED_TRACE(system);
        std::set<QString> used;
        for (const QStringList& row : store::parsePreset(store::chartPreset(system), store::chartRowCount(system), 4, QStringLiteral("chart")))
            used.insert(row[3]);
        const QStringList offered = accountCategories(system);
        for (const QString& u : used) EXPECT_TRUE(offered.contains(u)) << u.toStdString();
        if (system == 20) {
            EXPECT_EQ(std::set<QString>(offered.begin(), offered.end()), used);
        }
    }
    EXPECT_TRUE(accountCategories(10).contains(QStringLiteral("损益类（限定性）")));
    EXPECT_TRUE(accountCategories(99).isEmpty());
}

TEST(ItemCodes, CleanedAndCheckedInOrder) {
    struct Case {
        const char* typed;
        const char* cleaned;
        const QString* refusal;
        int level;
        const char* parent;
        const char* parentName;   // null: the parent's stored name (category) or full name
    };
    const Case cases[] = {
        {"1,001", "1001", nullptr, 2, "1", nullptr},
        {"1-001", "1001", nullptr, 2, "1", nullptr},
        {"   ", "", &kNotDigits, 0, "", ""},
        {"1E3", "1E3", &kNotDigits, 0, "", ""},
        {"10", "10", &kWrongItemLength, 0, "", ""},
        {"1002", "1002", &kCodeExists, 0, "", ""},
        {"1002001", "1002001", nullptr, 3, "1002", nullptr},
        {"1150002001", "1150002001", nullptr, 4, "1150002", "红X集团-卷烟厂"},
        {"1999001", "1999001", &kNoParent, 3, "", ""},
        {"0", "0", nullptr, 1, "", ""},
        {"9001001001001", "9001001001001", nullptr, 5, "9001001001", "长期家园一期-1号楼-1-1-101 业主甲"},
    };
    ChartSet set;
    db::Connection c = set.connect();
    // 1150002 has no stored full name: the parent box shows the one the rebuild gives it
    c.execute(QStringLiteral("UPDATE 项目核算表 SET 项目全名称=NULL WHERE 项目代码='1150002'"));
    RebuildItemFullNames(c);
    c.execute(QStringLiteral("UPDATE 项目核算表 SET 项目全名称=NULL WHERE 项目代码='1150002'"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        const ItemCodeCheck got = checkItemCode(c, QString::fromUtf8(k.typed));
        EXPECT_EQ(got.code, QString::fromUtf8(k.cleaned));
        EXPECT_EQ(got.refusal, k.refusal ? *k.refusal : QString());
        EXPECT_EQ(got.level, k.level);
        if (got.ok() && got.level > 1) {
            EXPECT_EQ(got.parentCode, QString::fromUtf8(k.parent));
            const QString parent = QString::fromUtf8(k.parent);
            const QString stored =
                item(c, parent, parent.size() == 1 ? QStringLiteral("项目名称") : QStringLiteral("项目全名称")).value_or(QString());
            EXPECT_EQ(got.parentName, k.parentName ? QString::fromUtf8(k.parentName) : stored);
        }
    }
}

// 1001 and 100100 share the sort code 1001000…; whatever order the file returns them in,
// the parent comes first, so the leaf rule, the colours and the full names hold.
TEST(ListRows, SortCodeTieKeepsParentFirst) {
    ChartSet set;
    db::Connection c = set.connect();
    // the child stored before its parent
    c.execute(QStringLiteral("DELETE FROM 科目设置表 WHERE 科目编码 IN ('1001', '1002') OR 科目编码 LIKE '1002%'"));
    addAccountRow(c, QStringLiteral("100100"), 2, QStringLiteral("备用金"));
    addAccountRow(c, QStringLiteral("1001"), 1, QStringLiteral("库存现金"));
    store::RebuildAccountFullNames(c);
    const std::vector<ListRow> rows = chartRows(c);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].cells[0], QStringLiteral("1001"));
    EXPECT_EQ(rows[0].rowClass, RowClass::Level1);
    EXPECT_EQ(rows[1].cells[0], QStringLiteral("100100"));
    EXPECT_EQ(rows[1].cells[2], QStringLiteral("  备用金"));
    EXPECT_EQ(rows[1].rowClass, RowClass::Leaf);
    EXPECT_EQ(account(c, QStringLiteral("100100"), QStringLiteral("科目全名称")), QStringLiteral("库存现金-备用金"));
}

// Items of every length 1 to 19 in a chain, a code ending in 000 (which ties with its parent),
// a converted 1E30 under category 1; levels read from 级次.
TEST(ListRows, ItemLevelsClassesAndIndentation) {
    ChartSet set;
    db::Connection c = set.connect();
    c.execute(QStringLiteral("DELETE FROM 项目核算表"));
    QString code = QStringLiteral("1");
    addItemRow(c, code, 1, QStringLiteral("L1"));
    for (int level = 2; level <= 7; ++level) {
        code += QStringLiteral("001");
        addItemRow(c, code, level, QStringLiteral("L%1").arg(level));
    }
    addItemRow(c, QStringLiteral("1001000"), 3, QStringLiteral("零尾"));
    addItemRow(c, QStringLiteral("1E30"), 2, QStringLiteral("换算"));
    addItemRow(c, QStringLiteral("2"), 1, QStringLiteral("空类"));
    const std::vector<ListRow> rows = itemRows(c);
    QStringList codes, names, classes;
    for (const ListRow& r : rows) {
        codes << r.cells[0];
        names << r.cells[2];
        classes << rowClassName(r.rowClass);
    }
    EXPECT_EQ(codes, (QStringList{"1", "1001", "1001000", "1001001", "1001001001", "1001001001001", "1001001001001001",
                                  "1001001001001001001", "1E30", "2"}));
    EXPECT_EQ(classes, (QStringList{"level-1", "parent", "leaf", "parent", "parent", "parent", "parent", "leaf", "leaf",
                                    "level-1"}));
    EXPECT_EQ(names[2], QStringLiteral("    零尾"));
    EXPECT_EQ(names[7], QString(12, QLatin1Char(' ')) + QStringLiteral("L7"));
    EXPECT_EQ(names[8], QStringLiteral("  换算"));
}

// The grid's find on a small table: row r, columns 1-3.
TEST(ListFind, WrapsOnceFromTheRowAfterTheCurrentOne) {
    const std::vector<QStringList> grid = {
        {},
        {"", "1001", "1", "库存现金"},
        {"", "1002", "1", "银行存款"},
        {"", "100201", "2", "  O'Brien \"银行\""},
        {"", "2001", "1", "短期借款"},
    };
    auto cell = [&](int r, int c) { return grid[size_t(r)][c]; };
    struct Case {
        int current;
        const char* text;
        int hit;
    };
    const Case cases[] = {
        {5, "", 0},            // empty box: nothing
        {5, "1001", 1},        // below the list: rows 2 … 4, then 1 … 4
        {1, "1001", 1},        // only the current row matches: found again on the wrap
        {1, "银行", 2},
        {2, "银行", 3},        // the next hit after the current row
        {3, "银行", 2},        // wraps round to the first
        {0, "短期", 4},
        {1, "O'Brien \"", 3},  // quotes and apostrophes are plain text
        {1, "  O", 3},         // the indentation is part of the name
        {1, "库存现金x", 0},
        {1, "obrien", 0},      // case-sensitive
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(findRow(cell, k.current, 4, 1, 3, QString::fromUtf8(k.text)), k.hit);
    }
    // the scroll rule
    EXPECT_EQ(findTopRow(1), 1);
    EXPECT_EQ(findTopRow(25), 1);
    EXPECT_EQ(findTopRow(26), 16);
    EXPECT_EQ(findTopRow(30), 20);
}
