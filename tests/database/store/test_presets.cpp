/*
 * Checks the preset texts built into the program: four charts of accounts, an item list and a
 * settings list, each a single string with '|' between rows and ',' between fields. The expected
 * shape of the charts sits in one constant table, which one test uses to walk the raw text row by
 * row and another to parse the charts and compare chosen cells. The item and settings lists are
 * split directly, without the parser. The last test gives the parser tiny texts to fix what it
 * refuses and what it drops.
 */
#include "accounting/chart.h"
#include "database/store/presets.h"
#include "platform/db/db.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace store;

namespace {

// The three level counts must add up to rows, since a row has exactly one level: 71 + 91 + 15 =
// 177 for system 1. Adding an account to a preset means changing both rows and one level count
// here.
struct ChartCase {
    int system;
    QString (*text)();
    int rows;
    int level1, level2, level3;
};

const ChartCase kCharts[] = {
    {1, kemubiao01, 177, 71, 91, 15},
    {10, kemubiao02, 102, 48, 54, 0},
    {20, kemubiao03, 107, 103, 4, 0},
    {30, kemubiao04, 251, 40, 154, 57},
};

// Keys each parsed row by its first field. A repeated code would silently keep the later row; the
// strictly rising order checked in ShapeOrderAndLevels is what rules repeats out.
QMap<QString, QStringList> byCode(const QString& text, int rows) {
    QMap<QString, QStringList> m;
    for (const QStringList& r : parsePreset(text, rows, 29, QStringLiteral("t"))) m.insert(r[0], r);
    return m;
}

} // namespace

TEST(PresetCharts, ShapeOrderAndLevels) {
    for (const ChartCase& c : kCharts) {
        SCOPED_TRACE(c.system);
        const QStringList pieces = c.text().split(QLatin1Char('|'));
        // The text ends with a '|', so splitting gives one empty piece after the last row: 177
        // rows make 178 pieces. This has to be an ASSERT because the loop below indexes pieces up
        // to rows - 1.
        ASSERT_EQ(pieces.size(), c.rows + 1);
        EXPECT_TRUE(pieces.last().isEmpty());
        EXPECT_EQ(chartRowCount(c.system), c.rows);
        EXPECT_EQ(chartPreset(c.system), c.text());
        // Indexed by level directly, so slot 0 stays unused. The two ASSERTs on level keep the
        // index inside the array.
        int levels[4] = {0, 0, 0, 0};
        QString previousSort;
        QMap<QString, QString> seen;   // code -> category
        for (int i = 0; i < c.rows; ++i) {
            const QStringList f = pieces[i].split(QLatin1Char(','));
            // Stops the test on a wrong field count, because the checks below read fields up to
            // f[28].
            ASSERT_EQ(f.size(), 29) << pieces[i].toStdString();
            const QString& code = f[0];
            const int level = f[1].toInt();
            ASSERT_GE(level, 1);
            ASSERT_LE(level, 3);
            ++levels[level];
            // Four digits for level 1 and two more per level below it, giving lengths 4, 6 and 8.
            EXPECT_EQ(code.size(), 2 + 2 * level) << code.toStdString();
            EXPECT_TRUE(f[4] == QStringLiteral("借") || f[4] == QStringLiteral("贷")) << code.toStdString();
            const QString sort = accounting::sortCode(code);
            // Strictly less, so a repeated code fails as well as a misplaced one. The first row
            // passes because an empty string sorts before any text.
            EXPECT_LT(previousSort, sort) << code.toStdString();
            previousSort = sort;
            if (level > 1) {
                // Dropping the last two digits gives the parent: 22210101 belongs to 222101, which
                // belongs to 2221. As seen holds only rows already passed, a parent must stand
                // before its children in the text.
                const QString parent = code.left(code.size() - 2);
                ASSERT_TRUE(seen.contains(parent)) << code.toStdString();
                EXPECT_EQ(f[3], seen[parent]) << code.toStdString();   // category of the parent
            } else {
                EXPECT_FALSE(f[21].isEmpty()) << code.toStdString();   // every level-1 has line 1
            }
            seen.insert(code, f[3]);
            // The columns the presets leave empty.
            for (int p : {5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24, 28})
                EXPECT_TRUE(f[p].isEmpty()) << code.toStdString() << " field " << p;
        }
        // The row total alone would miss an account moved from one level to another; these counts
        // catch it.
        EXPECT_EQ(levels[1], c.level1);
        EXPECT_EQ(levels[2], c.level2);
        EXPECT_EQ(levels[3], c.level3);
    }
    EXPECT_THROW(chartPreset(2), db::Error);
}

// Pins single cells that look like slips beside their neighbours, so tidying a preset fails here.
// In system 1, for example, 5603 is a debit account while its child 560301 is a credit one.
TEST(PresetCharts, DeliberateOddities) {
    struct Cell {
        int system;
        const char* code;
        int field;
        const char* value;
    };
    const Cell cells[] = {
        // Directions that differ from a neighbour or parent.
        {1, "1125", 4, "借"}, {1, "1622", 4, "借"}, {1, "1602", 4, "贷"}, {1, "1702", 4, "贷"},
        {1, "22210101", 4, "借"}, {1, "222101", 4, "贷"}, {1, "560301", 4, "贷"}, {1, "5603", 4, "借"},
        {10, "1102", 4, "借"}, {10, "1131", 4, "贷"}, {10, "1202", 4, "贷"}, {10, "1421", 4, "贷"}, {10, "1502", 4, "贷"},
        {20, "1602", 4, "借"}, {20, "1702", 4, "借"}, {20, "1802", 4, "借"}, {20, "1832", 4, "借"}, {20, "1219", 4, "借"},
        {20, "7101", 4, "贷"}, {20, "7201", 4, "借"},
        {30, "1052", 4, "借"}, {30, "1062", 4, "借"}, {30, "106201", 4, "借"}, {30, "505108", 4, "贷"}, {30, "5051", 4, "借"},
        // Categories.
        {1, "6803", 3, "权益类"}, {1, "6801", 3, "损益类"}, {1, "4001", 3, "成本类"}, {20, "3001", 3, "净资产类"},
        {20, "6001", 3, "预算收入类"}, {20, "7101", 3, "预算支出类"}, {20, "8001", 3, "预算结余类"}, {10, "4101", 3, "损益类"},
        // Exact names.
        {30, "1031", 2, "牲畜(禽)资产"}, {30, "4001", 2, "生产(劳务)成本"},
        {1, "112201", 2, "河北客户（用户可根据需要编辑或插入）"}, {1, "560106", 2, "展览费……"},
        {1, "560302", 2, "汇总损益"}, {10, "530104", 2, "汇总损失"}, {1, "1501", 2, "长期债权投资"},
        // Line numbers on sub-accounts and the fourth report column.
        {1, "540303", 25, "10"}, {1, "560209", 25, "16"}, {1, "560301", 27, "9"}, {1, "560301", 25, "19"}, {1, "560303", 25, "19"},
        {1, "560303", 27, "8"}, {1, "5001", 27, "1"}, {1, "6803", 27, ""}, {1, "100201", 21, ""},
        {1, "5301", 21, "12"}, {1, "5301", 23, "12"}, {1, "5301", 25, "22"}, {1, "5301", 27, "17"},
        {10, "3102", 21, "105"}, {20, "8701", 21, "80"}, {20, "8701", 23, ""}, {30, "1063", 21, "8"},
        // The two extra cells of the government chart.
        {20, "1501", 10, "否"}, {20, "3301", 26, "不可删除"}, {20, "1502", 10, ""},
    };
    QMap<int, QMap<QString, QStringList>> charts;
    for (const ChartCase& c : kCharts) charts.insert(c.system, byCode(c.text(), c.rows));
    for (const Cell& cell : cells) {
        const auto& chart = charts[cell.system];
        const QString code = QString::fromUtf8(cell.code);
        // Without this stop, a missing code would give an empty row from the const map, and
        // indexing a field of it would run out of range.
        ASSERT_TRUE(chart.contains(code)) << cell.system << " " << cell.code;
        EXPECT_EQ(chart[code][cell.field], QString::fromUtf8(cell.value))
            << cell.system << " " << cell.code << " field " << cell.field;
    }
    // The result accounts other parts look up by name.
    auto hasName = [&](int system, const char* name) {
        // Compares the whole name field, so a longer name that merely contains the text does not
        // count.
        for (const QStringList& r : charts[system])
            if (r[2] == QString::fromUtf8(name)) return true;
        return false;
    };
    EXPECT_TRUE(hasName(1, "本年利润"));
    EXPECT_TRUE(hasName(10, "非限定性净资产"));
    EXPECT_TRUE(hasName(10, "限定性净资产"));
    EXPECT_TRUE(hasName(20, "本期盈余"));
    EXPECT_TRUE(hasName(30, "本年收益"));
}

TEST(PresetItemsAndSettings, ShapeAndExactTexts) {
    const QStringList items = fzhsbiao().split(QLatin1Char('|'));
    // Unlike the charts, this list has no closing '|': the 40 pieces are 40 real rows, and the
    // last one is checked as such below.
    ASSERT_EQ(items.size(), 40);
    for (const QString& r : items) EXPECT_EQ(r.split(QLatin1Char(',')).size(), 3) << r.toStdString();
    EXPECT_EQ(items.first(), QStringLiteral("1,1,客户核算  "));
    EXPECT_TRUE(items.contains(QStringLiteral("9001001080,4,1-3-2501 xxx")));
    EXPECT_EQ(items.last(), QStringLiteral("9002001,3,11号楼"));

    const QStringList rows = jichuxinxibiao().split(QLatin1Char('|'));
    ASSERT_EQ(rows.size(), 100);
    for (const QString& r : rows) {
        EXPECT_FALSE(r.isEmpty());
        EXPECT_EQ(r.split(QLatin1Char(',')).size(), 3) << r.toStdString();
    }
    // Takes the row number counted from 1, so row(52) reads rows[51].
    auto row = [&](int n) { return rows[n - 1].split(QLatin1Char(',')); };
    EXPECT_EQ(row(52)[0], QStringLiteral("选择的科目设置表类别 会计制度"));
    EXPECT_EQ(row(52)[2], QStringLiteral("1或空 为通用…  10为民非单位预设科目  20为行政事业单位制度科目"));
    EXPECT_EQ(row(63)[0], QStringLiteral("科目代码结构"));
    EXPECT_EQ(row(63)[1], QString());
    EXPECT_EQ(row(18)[1], QStringLiteral("记-"));
    EXPECT_EQ(row(25)[1], QStringLiteral("-1"));
    EXPECT_EQ(row(99)[1], QStringLiteral("6025"));
    EXPECT_EQ(row(100)[1], QStringLiteral("19832"));
    EXPECT_EQ(row(96)[0], QStringLiteral("2019/8/8"));
    // The commas inside this text are full-width ones, which the split on ',' leaves alone. An
    // ASCII comma here would break the three-field rule.
    EXPECT_EQ(row(23)[2], QStringLiteral("四位数字 ，非0开头（大于0），可以这空值。"));
    EXPECT_EQ(row(36)[0], QStringLiteral("是否只显示使用过和科目"));
    EXPECT_TRUE(row(20)[2].contains(QStringLiteral("24x12 坚向进纸")));
    EXPECT_TRUE(row(72)[2].startsWith(QStringLiteral("年 月   此值")));
    // Unused numbers still hold a row of two bare commas. Removing one would shift the numbers of
    // the rows after it.
    for (int n : {7, 29, 39, 49, 56, 62, 64, 68, 87, 90, 94, 95, 97}) EXPECT_EQ(rows[n - 1], QStringLiteral(",,")) << n;
    int withValue = 0;
    for (int n = 1; n <= 100; ++n)
        if (!row(n)[1].isEmpty()) ++withValue;
    // The four are rows 18, 25, 99 and 100, whose values are compared above, so this also proves
    // the other 96 value fields empty.
    EXPECT_EQ(withValue, 4);
}

TEST(PresetParsing, RefusesShortPresets) {
    // Two rows where three are asked for; the next line has enough rows, but its second has one
    // field instead of two.
    EXPECT_THROW(parsePreset(QStringLiteral("a,b|c,d"), 3, 2, QStringLiteral("x")), db::Error);
    EXPECT_THROW(parsePreset(QStringLiteral("a,b|c"), 2, 2, QStringLiteral("x")), db::Error);
    // Surplus is dropped, not refused: the third field of each row goes, and so does the row "g",
    // whose single field is no error because only two rows are asked for.
    const auto rows = parsePreset(QStringLiteral("a,b,c|d,e,f|g"), 2, 2, QStringLiteral("x"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], QStringList({"d", "e"}));
}
