// The renumbering of dotted account codes: the worked examples, the widths and the structure,
// the stops, and the run on the two staging sheets.

#include "sheetrows.h"

#include "import/normalisecodes.h"
#include "import/tidybalance.h"

#include <gtest/gtest.h>

using namespace zt::test;
using import::StagedCode;

namespace {

// Rows from "level code" pairs.
std::vector<StagedCode> staged(const QStringList& pairs) {
    // Only the first blank divides level from code, so later blanks stay in the code: "1 1 002" is
    // code "1 002" at level 1. " " gives a row with neither, and " 1001.01" a code without a
    // level.
    std::vector<StagedCode> out;
    for (const QString& p : pairs) {
        const qsizetype sp = p.indexOf(QLatin1Char(' '));
        out.push_back({p.mid(sp + 1), p.left(sp)});
    }
    return out;
}

// Stands for the random source. Passing the value through a double parameter also lets a lambda
// written with fixed(0) return a double rather than an int.
double fixed(double v) { return v; }

QStringList newCodes(const import::CodeRenumbering& r) {
    QStringList out;
    for (const QString& c : r.newCodes) out << c;
    return out;
}

// A parent with `count` children numbered in segments of `digits` characters.
std::vector<StagedCode> family(const QString& parent, int count, int digits) {
    // The parent is at index 0 and child i at index i. The digits are a least width only: with 2
    // digits the hundredth child is written 100.
    std::vector<StagedCode> out{{parent, QStringLiteral("1")}};
    for (int i = 1; i <= count; ++i) out.push_back({parent + QLatin1Char('.') + QStringLiteral("%1").arg(i, digits, 10, QLatin1Char('0')), QStringLiteral("2")});
    return out;
}

} // namespace

TEST(RenumberDottedCodes, WorkedExampleOne) {
    // Level 2 holds segments of three characters, so the whole level is numbered afresh in row
    // order under each parent. That is why 101.3 becomes 100102 and not 100103, and 1122.010
    // becomes 112203. Level 1 only widens 101 to 1001.
    const auto rows = staged({"1 101", "2 101.1", "2 101.3", "1 1122", "2 1122.001", "2 1122.002", "3 1122.002.01", "3 1122.002.02", "2 1122.010"});
    const std::vector<QString> journal = {"科目代码", "1122.002.01", "1122.002.05", "2241.05", "1122.002.05", "1001", ""};
    const import::CodeRenumbering r = import::renumberDottedCodes(rows, 2, journal, [] { return fixed(0.35); });
    ASSERT_TRUE(r.stop.isEmpty()) << qPrintable(r.stop);
    EXPECT_EQ(newCodes(r), QStringList({"1001", "100101", "100102", "1122", "112201", "112202", "11220201", "11220202", "112203"}));
    EXPECT_EQ(r.structure, QStringLiteral("422222"));
    ASSERT_EQ(r.journal.size(), journal.size());
    EXPECT_FALSE(r.journal[0]);
    EXPECT_EQ(r.journal[1], QStringLiteral("11220201"));
    // The draw 0.35 picks the fourth of the ten numbers, 83, and it follows the parent's new code
    // 112202.
    EXPECT_EQ(r.journal[2], QStringLiteral("11220283"));   // level 3 has two digits: 80-89
    EXPECT_FALSE(r.journal[3]);                            // its parent 2241 is not in the table
    // The second mention of the same account takes the code already drawn for it.
    EXPECT_EQ(r.journal[4], r.journal[2]);
    // 1001 is what 101 becomes, not a code the table came with, so the journal cell is left alone.
    EXPECT_FALSE(r.journal[5]);                            // no incoming code of the table
    // Accounts made for the journal are added to the mapping after those of the table.
    EXPECT_EQ(r.mapped.back(), std::make_pair(QStringLiteral("1122.002.05"), QStringLiteral("11220283")));
}

// A journal code cell holding the account's name after its code, with a blank between or
// without, is that code: no account is drawn for it, and the name goes back beside the new
// code. A blank after a code, in either table, is no part of it.
TEST(RenumberDottedCodes, ANameOrABlankAfterACodeIsNoPartOfIt) {
    // Both levels below the first have two-character segments, so nothing is renumbered. The
    // table's "1122.02 " with its blank must still be the parent of 1122.02.01.
    const auto rows = staged({"1 1122", "2 1122.02 ", "3 1122.02.01", "1 5602", "2 5602.99"});
    const std::vector<QString> journal = {"科目编码", "5602.99 管理费用-其他费用", "1122.02.01 ", " 1122.02", "1122.02甲公司",
                                          "5602.98 管理费用-差旅费", "5602.99 "};
    const import::CodeRenumbering r = import::renumberDottedCodes(rows, 2, journal, [] { return fixed(0.35); });
    ASSERT_TRUE(r.stop.isEmpty()) << qPrintable(r.stop);
    EXPECT_EQ(newCodes(r), QStringList({"1122", "112202", "11220201", "5602", "560299"}));
    ASSERT_EQ(r.journal.size(), journal.size());
    EXPECT_FALSE(r.journal[0]);
    EXPECT_EQ(r.journal[1], QStringLiteral("560299 管理费用-其他费用"));
    EXPECT_EQ(r.journal[2], QStringLiteral("11220201"));
    EXPECT_EQ(r.journal[3], QStringLiteral("112202"));
    EXPECT_EQ(r.journal[4], QStringLiteral("112202甲公司"));
    // an account the table lacks is still made under its parent, its name kept beside it
    EXPECT_EQ(r.journal[5], QStringLiteral("560298 管理费用-差旅费"));
    EXPECT_EQ(r.journal[6], QStringLiteral("560299"));
    // Five table rows and the one new account 5602.98. Had a name or a blank been read as part of
    // a code, the journal would have added more entries.
    ASSERT_EQ(r.mapped.size(), 6u);
    EXPECT_EQ(r.mapped.back(), std::make_pair(QStringLiteral("5602.98"), QStringLiteral("560298")));
}

TEST(RenumberDottedCodes, WorkedExampleTwo) {
    // 120 children need three digits, so the four-character segments are renumbered 001 to 120.
    // The extra row at index 121 checks that a level-3 code follows its parent's new code: 2202120
    // and then 05.
    std::vector<StagedCode> rows = family(QStringLiteral("2202"), 120, 4);
    rows.push_back({QStringLiteral("2202.0120.05"), QStringLiteral("3")});
    const import::CodeRenumbering r = import::renumberDottedCodes(rows, 2, {"2202.0150", "2202.0120.05"}, [] { return fixed(0.5); });
    ASSERT_TRUE(r.stop.isEmpty()) << qPrintable(r.stop);
    // One digit for each of six levels gives its width; here only level 2 grows from 2 to 3.
    EXPECT_EQ(r.structure, QStringLiteral("432222"));
    EXPECT_EQ(r.newCodes[1], QStringLiteral("2202001"));
    EXPECT_EQ(r.newCodes[120], QStringLiteral("2202120"));
    EXPECT_EQ(r.newCodes[121], QStringLiteral("220212005"));
    // 0.5 falls in the middle of the hundred numbers 900 to 999, which gives 950.
    EXPECT_EQ(r.journal[0], QStringLiteral("2202950"));   // level 2 has three digits: 900-999
    EXPECT_EQ(r.journal[1], QStringLiteral("220212005"));
}

TEST(RenumberDottedCodes, WidthsAndKeptLevels) {
    struct Case {
        const char* what;
        std::vector<StagedCode> rows;
        QStringList codes;   // empty: not compared
        QString structure;
    };
    // Three-character segments for 99 children: the level is renumbered, but the width follows the
    // count of children, so 001 becomes 01.
    std::vector<StagedCode> ninetyNine = family(QStringLiteral("1001"), 99, 3);
    QStringList ninetyNineCodes{"1001"};
    for (int i = 1; i <= 99; ++i) ninetyNineCodes << QStringLiteral("1001%1").arg(i, 2, 10, QLatin1Char('0'));
    // A level keeps its segments, zero-filled, unless one of them is too long for its width; then
    // all of the level is numbered in row order under each parent. A first row of " " acts as a
    // second header row and lets a level of only three-character segments stay at three digits.
    // Mixed lengths, as in 05 and 002, are renumbered even there. Rows passed over give an empty
    // new code but keep their place, so results still line up with the rows.
    const Case cases[] = {
        {"a kept level is zero-filled to two digits", staged({"1 2202", "2 2202.5", "2 2202.01", "3 2202.01.1"}), {"2202", "220205", "220201", "22020101"}, "422222"},
        {"one 3-character segment renumbers its level in row order", staged({"1 1122", "2 1122.05", "2 1122.002", "2 1122.09"}), {"1122", "112201", "112202", "112203"}, "422222"},
        {"99 children keep two digits", ninetyNine, ninetyNineCodes, "422222"},
        {"100 children take three", family(QStringLiteral("1001"), 100, 2), {}, "432222"},
        {"three-character level-1 codes widened, five-character ones kept", staged({"1 101", "1 10010", "2 10010.01"}), {"1001", "10010", "1001001"}, "422222"},
        {"blanks go from segment 1 only", staged({"1 1 002", "2 1 002.01", "2 1 002. 2"}), {"1002", "100201", "1002 2"}, "422222"},
        {"rows out of tree order join their own parent", staged({"1 1001", "1 1002", "2 1001.001", "2 1002.001", "2 1001.002", "3 1001.002.1"}),
         {"1001", "1002", "100101", "100201", "100102", "10010201"}, "422222"},
        {"rows without a code are passed over", staged({"1 1001", " ", "1 ", "2 1001.001"}), {"1001", "", "", "100101"}, "422222"},
        {"under a two-row header a level of three-character segments is kept",
         staged({" ", "1 1122", "2 1122.001", "3 1122.001.010", "3 1122.001.020", "2 1122.002"}), {"", "1122", "1122001", "1122001010", "1122001020", "1122002"}, "433222"},
        {"under a one-row header the same level is renumbered",
         staged({"1 1122", "2 1122.001", "3 1122.001.010", "3 1122.001.020", "2 1122.002"}), {"1122", "112201", "11220101", "11220102", "112202"}, "422222"},
        {"under a two-row header, segments of two and three characters are renumbered",
         staged({" ", "1 1122", "2 1122.05", "2 1122.002", "3 1122.002.01"}), {"", "1122", "112201", "112202", "11220201"}, "422222"},
        {"rows of sums and headings are passed over wherever they stand",
         staged({"1 资产类", "1 1122", "2 1122.001", "1 小计", "1 2202", "2 2202.001", "1 小计", "1 合 计"}),
         {"", "1122", "112201", "", "2202", "220201", "", ""}, "422222"},
        {"levels beyond six keep their segments", staged({"1 1", "2 1.1", "3 1.1.1", "4 1.1.1.1", "5 1.1.1.1.1", "6 1.1.1.1.1.1", "7 1.1.1.1.1.1.7"}),
         {"1", "101", "10101", "1010101", "101010101", "10101010101", "101010101017"}, "422222"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // There are no journal codes here, so the value of the draw has no effect on the result.
        const import::CodeRenumbering r = import::renumberDottedCodes(c.rows, 2, {}, [] { return fixed(0); });
        ASSERT_TRUE(r.stop.isEmpty()) << qPrintable(r.stop);
        if (!c.codes.isEmpty()) {
            EXPECT_EQ(newCodes(r), c.codes);
        }
        EXPECT_EQ(r.structure, c.structure);
    }
}

TEST(RenumberDottedCodes, StopsNamingTheRows) {
    struct Case {
        const char* what;
        // The first row is sheet row 2, so the entry at index 1 is named as row 3 and the
        // thousandth child, at index 1000, as row 1002.
        std::vector<StagedCode> rows;
        QStringList named;
    };
    // Besides codes repeated as written, two kinds of clash arise only from the rewriting: 101
    // widens to 1001, which another row already has, and 2202.5 is zero-filled to 220205, the code
    // of 2202.05. Each stop must name both rows, so the user can find the pair.
    const Case cases[] = {
        {"an orphan", staged({"1 1001", "2 1002.001"}), {"第 3 行", "1002.001", "1002"}},
        {"a repeated code", staged({"1 1001", "2 1001.01", "1 1001"}), {"第 2 行", "第 4 行", "1001"}},
        {"two codes that become one", staged({"1 101", "1 1001"}), {"第 2 行", "第 3 行", "101", "1001"}},
        {"an empty level beside a code", staged({"1 1001", " 1001.01"}), {"第 3 行", "1001.01", "级次为空"}},
        {"a level that does not fit the code", staged({"1 1001", "3 1001.01"}), {"第 3 行", "1001.01"}},
        {"a 1000th child", family(QStringLiteral("1001"), 1000, 4), {"第 1002 行", "1001.1000", "1000"}},
        {"two codes a zero fills into one", staged({"1 2202", "2 2202.05", "2 2202.5"}), {"第 3 行的科目代码 2202.05", "第 4 行的科目代码 2202.5", "都是 220205", "补 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const import::CodeRenumbering r = import::renumberDottedCodes(c.rows, 2, {}, [] { return fixed(0); });
        for (const QString& word : c.named) EXPECT_TRUE(r.stop.contains(word)) << qPrintable(r.stop) << " lacks " << qPrintable(word);
        // A stop gives no new codes at all, not even for the rows before the one at fault.
        EXPECT_TRUE(r.newCodes.empty());
    }
}

// The table's 1122.80 keeps its segment and holds 112280. A draw of 0.0 gives 80 each time, so
// 1122.099 collides ten times and is given up without stopping the run.
TEST(RenumberDottedCodes, TenCollidingDrawsLeaveAJournalCodeAsItIs) {
    int draws = 0;
    const import::CodeRenumbering r =
        // three-character segments cannot be kept at a two-digit level, so both draw
        import::renumberDottedCodes(staged({"1 1122", "2 1122.80"}), 2, {"1122.099", "1122.098"}, [&] {
            // Counts the calls: the first ten return the colliding 0.0, and from the eleventh on
            // 0.15 gives 81.
            ++draws;
            return draws <= 10 ? 0.0 : 0.15;
        });
    ASSERT_TRUE(r.stop.isEmpty()) << qPrintable(r.stop);
    // Ten for the first code and one for the second, so the limit on draws holds for each code and
    // not for the whole run.
    EXPECT_EQ(draws, 11);
    EXPECT_FALSE(r.journal[0]);                           // 112280 taken ten times over
    EXPECT_EQ(r.journal[1], QStringLiteral("112281"));   // the next code draws again
}

// A trimmed balance table drops accounts without amounts that the journal still names; where
// no level of such a code was renumbered it keeps its own segment, as its siblings in the table
// do, and draws only where that code is taken or cannot be kept.
TEST(RenumberDottedCodes, AJournalAccountTheTableLacksKeepsItsSegmentWhereNothingWasRenumbered) {
    struct Case {
        const char* what;
        QStringList table;
        std::vector<QString> journal;
        // One entry for each journal code, in order; an empty optional means the cell keeps what
        // it holds.
        std::vector<std::optional<QString>> rewritten;
    };
    using O = std::optional<QString>;
    // Clashes are judged on the rewritten code: the table's 2202.5 already takes 220205, so the
    // journal's 2202.05, another account, has to draw. Renumbering at the account's own level or
    // at its parent's also forces a draw, since its old segment no longer says anything about its
    // place among the new ones. The account 2221.07, known from the journal alone, can itself be
    // the parent of 2221.07.02.
    const Case cases[] = {
        {"a level-2 account", {"1 2202", "2 2202.01"}, {"2202.03", "2202.01", "2202.03"}, {O("220203"), O("220201"), O("220203")}},
        {"a level-3 account under a level-2 one of the table", {"1 2221", "2 2221.01", "3 2221.01.01"}, {"2221.01.07"}, {O("22210107")}},
        {"a one-character segment zero-filled", {"1 2202", "2 2202.01"}, {"2202.5"}, {O("220205")}},
        {"under a parent the journal brought", {"1 2221", "2 2221.01"}, {"2221.07", "2221.07.02"}, {O("222107"), O("22210702")}},
        {"a widened level 1 keeps the rest", {"1 101", "2 101.01"}, {"101.02"}, {O("100102")}},
        {"taken by a table code: drawn", {"1 2202", "2 2202.5"}, {"2202.05"}, {O("220280")}},
        {"a three-character segment: drawn", {"1 2202", "2 2202.01"}, {"2202.003"}, {O("220280")}},
        {"its parent's level renumbered: drawn", {"1 1122", "2 1122.001", "3 1122.001.01"}, {"1122.001.05"}, {O("11220180")}},
        {"its own level renumbered: drawn", {"1 1122", "2 1122.001"}, {"1122.02"}, {O("112280")}},
        {"no parent in the table: unchanged", {"1 1122", "2 1122.01"}, {"2241.05"}, {O()}},
        {"under a two-row header, a kept three-digit level keeps its segment",
         {" ", "1 1122", "2 1122.001", "3 1122.001.010"}, {"1122.001.030", "1122.004", "1122.5"}, {O("1122001030"), O("1122004"), O("1122005")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A draw of 0 gives 80, the lowest number of the range. None of the journal segments is
        // 80, so an expected code ending in 80 shows that it was drawn rather than kept.
        const import::CodeRenumbering r = import::renumberDottedCodes(staged(c.table), 2, c.journal, [] { return fixed(0); });
        ASSERT_TRUE(r.stop.isEmpty()) << qPrintable(r.stop);
        EXPECT_EQ(r.journal, c.rewritten);
    }
}

// A dotted code typed as a number keeps no zero at its end (1002.10 is the number 1002.1): it is
// read as the table writes that code, else at the width the table writes its level with, and
// named where nothing tells. "#" marks a number cell.
TEST(ReadNumberCodes, ANumberIsReadAsTheTableWritesTheCode) {
    struct Case {
        const char* what;
        // held lists the codes of rows deleted from the table; they still tell how a code is
        // written.
        QStringList table, held, journal;   // journal from row 2, under a header in row 1
        QStringList tableRead, journalRead;
        QStringList stopNames;              // empty: no stop
    };
    // A code written out as text in the table or in held decides first. Failing that, the width of
    // the level decides: with 1002.01 beside it, the number 1002.2 is read as 1002.20. Where
    // 2202.5 and 2202.01 give two widths, 2202.3 could be either 2202.3 or 2202.30, and the run
    // stops instead of choosing. A text cell is taken as it stands, which is why the journal's
    // text "1002.1" stays unchanged beside a number read as 1002.10.
    const Case cases[] = {
        {"the table's 1002.10 for the journal's 1002.1", {"1002", "1002.01", "1002.10"}, {}, {"#1002.1", "#1002.01", "#1001", "1002.1"},
         {"1002", "1002.01", "1002.10"}, {"1002.10", "1002.01", "1001", "1002.1"}, {}},
        {"a code the table lacks at its level's two digits", {"1002", "1002.01"}, {}, {"#1002.2"}, {"1002", "1002.01"}, {"1002.20"}, {}},
        {"a segment as long as the level's longest is itself", {"1002", "1002.01"}, {}, {"#1002.12"}, {"1002", "1002.01"}, {"1002.12"}, {}},
        {"one digit where the table writes it so", {"2202", "2202.5", "2202.01"}, {}, {"#2202.5"}, {"2202", "2202.5", "2202.01"}, {"2202.5"}, {}},
        {"numbers in the table too: the longest segment tells the width", {"#1002", "#1002.01", "#1002.1"}, {}, {"#1002.1"},
         {"1002", "1002.01", "1002.10"}, {"1002.10"}, {}},
        {"a row deleted for holding no amounts is the table's", {"2202", "2202.5", "2202.01"}, {"2202.30"}, {"#2202.3"},
         {"2202", "2202.5", "2202.01"}, {"2202.30"}, {}},
        {"both written in the table", {"1002", "1002.1", "1002.10"}, {}, {"#1002.1"}, {}, {}, {"【序时账导入用】B2 单元格", "数字 1002.1", "1002.1、1002.10 都有"}},
        {"widths that differ and neither written", {"2202", "2202.5", "2202.01"}, {}, {"#2202.3"}, {}, {},
         {"【序时账导入用】B2 单元格", "2202.3、2202.30", "1 位、2 位", "文本格式"}},
        {"a number of the table itself", {"2202", "2202.5", "2202.01", "#2202.3"}, {}, {}, {}, {}, {"【余额表导入用】第 5 行", "数字 2202.3"}},
    };
    // Strips the "#" and sets the number flag from it. The level stays empty, as the reading goes
    // by the codes alone.
    auto cells = [](const QStringList& texts) {
        std::vector<StagedCode> out;
        for (const QString& t : texts) out.push_back({t.startsWith(QLatin1Char('#')) ? t.mid(1) : t, QString(), t.startsWith(QLatin1Char('#'))});
        return out;
    };
    // from = 1 leaves out the journal's header, which the expected lists do not have.
    auto codes = [](const std::vector<StagedCode>& cells, std::size_t from = 0) {
        QStringList out;
        for (std::size_t i = from; i < cells.size(); ++i) out << cells[i].code;
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The header is put at index 0 so that index 1 is sheet row 2, the row the stops name.
        std::vector<StagedCode> table = cells(c.table), held = cells(c.held), journal = cells(QStringList{"科目代码"} + c.journal);
        // table and journal are corrected in place and the stop is returned. The first 2 is the
        // table's first sheet row, so its fourth entry is named as row 5; the last 2 is the
        // journal's code column, named as B in B2.
        const QString stop = import::readNumberCodes(table, 2, held, journal, 2);
        if (!c.stopNames.isEmpty()) {
            for (const QString& word : c.stopNames) EXPECT_TRUE(stop.contains(word)) << qPrintable(stop) << " lacks " << qPrintable(word);
            // After a stop only its wording is checked; what the lists then hold is left open.
            continue;
        }
        ASSERT_TRUE(stop.isEmpty()) << qPrintable(stop);
        EXPECT_EQ(codes(table), c.tableRead);
        EXPECT_EQ(codes(journal, 1), c.journalRead);
    }
}

// The rows the tidying deleted for holding no amounts keep their codes: a journal account the
// table lacks is not given one of them, the deleted row's own account is.
TEST(RenumberDottedCodes, ARowDeletedForHoldingNoAmountsKeepsItsCode) {
    struct Case {
        const char* what;
        QStringList table, held;
        std::vector<QString> journal;
        // Returned one after another; the last value repeats once the list is used up.
        std::vector<double> draws;
        std::vector<std::optional<QString>> rewritten;
    };
    using O = std::optional<QString>;
    // In the first case 1002.1 would be zero-filled to 100201, which belongs to the deleted
    // 1002.01, so it draws 80. In the third the table has 80 and the deleted row 81; the draw 0.1
    // gives 81 and is refused, and 0.2 gives 82. In the last, 5601 is written the same before and
    // after and so needs no rewriting, while 6601.01 has no parent in either list.
    const Case cases[] = {
        {"a zero fill onto a deleted row's code draws", {"1 1002", "2 1002.10"}, {"1002.01"}, {"1002.1"}, {0.0}, {O("100280")}},
        {"the deleted row's own account takes it", {"1 1002", "2 1002.10"}, {"1002.01"}, {"1002.01", "1002.1"}, {0.0}, {O("100201"), O("100280")}},
        {"a draw passes over a deleted row's code", {"1 1122", "2 1122.80"}, {"1122.81"}, {"1122.005"}, {0.1, 0.2}, {O("112282")}},
        {"a deleted parent is the parent of the codes under it", {"1 1001", "1 3001"}, {"5601", "5601.2"}, {"5601.2", "5601.05", "5601", "6601.01"},
         {0.0}, {O("560102"), O("560105"), O(), O()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t next = 0;
        const auto held = std::vector<QString>(c.held.begin(), c.held.end());
        // min keeps the index on the last draw, so further draws cannot run past the end of the
        // list.
        const import::CodeRenumbering r =
            import::renumberDottedCodes(staged(c.table), 2, c.journal, [&] { return c.draws[std::min(next++, c.draws.size() - 1)]; }, nullptr, held);
        ASSERT_TRUE(r.stop.isEmpty()) << qPrintable(r.stop);
        EXPECT_EQ(r.journal, c.rewritten);
        ASSERT_FALSE(r.held.empty());
        // Each entry starts with the deleted row's code as it came, in the order the codes were
        // handed in.
        EXPECT_EQ(r.held.front().first, c.held.front());
    }
}

namespace {

// A workbook with the two staging sheets: the book's own sheet becomes the balance table and a
// second one the journal. Both have their header in row 1 and data from row 2, and a text starting
// with "#" stands for a number cell.
struct StagedBook : Book {
    sheet::Worksheet* journal;
    explicit StagedBook(const std::vector<QStringList>& balance, const QStringList& journalHeader = {"日期", "科目代码", "科目名称"},
                        const std::vector<QStringList>& journalRows = {}) {
        ws->setName(import::kStagedBalanceSheet);
        putRow(*ws, 1, {"科目代码", "级次", "是否辅助核算代码", "科目名称", "期初借方"});
        putRows(*ws, 2, balance);
        journal = wb->addSheet(import::kStagedJournalSheet);
        putRow(*journal, 1, journalHeader);
        putRows(*journal, 2, journalRows);
    }
    import::NormaliseOutcome run(int dotted = 1, const import::SheetMoves* moves = nullptr) {
        import::NormaliseRequest req;
        // The moves are passed as a pointer, so the caller's object must last until the run is
        // over. Null means that no deleted rows are reported.
        req.moves = moves;
        req.workbook = wb;
        req.balHeaderRow = 1;
        // Taken from the used range at the time of the run, so it covers whatever rows the
        // constructor was given, a closing 合计 row included.
        req.balLastRow = ws->UsedRange().area().r2;
        req.balCodeCol = 1;
        req.balDottedCodes = dotted;
        // The lowest draw each time, so a drawn account at a two-digit level ends in 80 unless
        // that is taken.
        req.random01 = [] { return 0.0; };
        return import::NormaliseStagedCodes(req);
    }
};

} // namespace

TEST(NormaliseStagedCodes, RewritesBothStagingSheets) {
    // 1122.001 has a three-character segment, so level 2 is renumbered and the journal's 1122.002,
    // which the table lacks, has to draw. 6602 has no counterpart in the table, and the 合计 row is
    // no account.
    StagedBook b({{"101", "#1", "", "现金"}, {"101.1", "#2", "", "零用"}, {"1122", "#1", "", "应收"}, {"1122.001", "#2", "", "甲"}, {"合计", "#1"}}, {"日期", "科目代码", "科目名称"},
                 {{"2025-01-05", "101.1", "零用"}, {"2025-01-05", "#101", "现金"}, {"2025-01-05", "1122.002", "乙"}, {"2025-01-05", "6602", "费用"}});
    const import::NormaliseOutcome o = b.run();
    ASSERT_TRUE(o.ran);
    ASSERT_TRUE(o.stop.isEmpty()) << qPrintable(o.stop);
    EXPECT_EQ(o.structure, QStringLiteral("422222"));
    // The 合计 cell keeps its text, although the row has a level: a row passed over is not emptied
    // on the sheet.
    EXPECT_EQ(column(*b.ws, 1, 2, 6), QStringList({"1001", "100101", "1122", "112201", "合计"}));
    // a number cell matches the same code as text; a new account gets 80 under its parent
    EXPECT_EQ(column(*b.journal, 2, 1, 5), QStringList({"科目代码", "100101", "1001", "112280", "6602"}));
    // The four data rows less 6602, which stays as it was.
    EXPECT_EQ(o.journalRewritten, 3);
}

// Numbers in both sheets, 1002.10 typed as 1002.1 in each: the accounts stay apart.
TEST(NormaliseStagedCodes, ReadsNumberCellsAsTheirCodes) {
    // The number 1002.1 has to be read as 1002.10 before the renumbering. Taken as it stands, its
    // segment would be zero-filled to 01 and fall on the code of 1002.01.
    StagedBook b({{"1002", "#1", "", "银行存款"}, {"#1002.01", "#2", "", "工行"}, {"#1002.1", "#2", "", "建行"}}, {"日期", "科目代码", "科目名称"},
                 {{"2025-01-05", "#1002.1", "建行"}, {"2025-01-05", "#1002.01", "工行"}});
    const import::NormaliseOutcome o = b.run();
    ASSERT_TRUE(o.stop.isEmpty()) << qPrintable(o.stop);
    EXPECT_EQ(column(*b.ws, 1, 2, 4), QStringList({"1002", "100201", "100210"}));
    EXPECT_EQ(column(*b.journal, 2, 2, 3), QStringList({"100210", "100201"}));
}

// A deleted row's number cell read as another code (1002.2 as 1002.20) is reported as its cell
// writes it: the accounts the journal uses are told from those the table lacks by their cells.
TEST(NormaliseStagedCodes, ReportsADeletedRowsCodeAsItsCellWritesIt) {
    // The table's only level-2 code has two digits, so the journal's number 1002.2 is read as
    // 1002.20 and becomes 100220.
    StagedBook b({{"1002", "#1", "", "银行存款"}, {"#1002.01", "#2", "", "工行"}}, {"日期", "科目代码", "科目名称"}, {{"2025-01-05", "#1002.2", "建行"}});
    import::SheetMoves moves;
    // Records the deleted row's code as the number cell it was, so it goes through the same
    // reading as the journal's cell.
    moves.codeDropped(sheet::CellValue::number(1002.2));
    const import::NormaliseOutcome o = b.run(1, &moves);
    ASSERT_TRUE(o.stop.isEmpty()) << qPrintable(o.stop);
    EXPECT_EQ(column(*b.journal, 2, 2, 2), QStringList({"100220"}));
    // The first half of the pair is 1002.2, not the 1002.20 used in between; otherwise a caller
    // comparing it with the cells would find no match.
    EXPECT_EQ(o.held, (std::vector<std::pair<QString, QString>>{{QStringLiteral("1002.2"), QStringLiteral("100220")}}));
}

TEST(NormaliseStagedCodes, ChangesNothingWhenItCannotOrNeedNot) {
    const std::vector<QStringList> balance = {{"1001", "#1", "", "现金"}, {"1001.01", "#2", "", "零用"}};
    // The blanks put the code in column 30, whatever column the case gives the header.
    const std::vector<QStringList> journal = {{"2025-01-05", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "1001.01"}};
    struct Case {
        const char* what;
        int dotted;
        int codeColumn;    // where the journal's 科目代码 header stands
        bool ran;
        bool stops;
    };
    // Codes without dots end the run quietly: ran is false and there is no stop. A header in
    // column 31 does start the run but ends in a stop, because the search does not reach that far;
    // the block after the loop shows that column 30 is still found.
    const Case cases[] = {
        {"codes without dots", 0, 2, false, false},
        {"the journal's code header in column 31", 1, 31, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList header(c.codeColumn, QString());
        // 日期 goes in first, and the code header then goes to its own place, counted from 1.
        header[0] = QStringLiteral("日期");
        header[c.codeColumn - 1] = QStringLiteral("科目代码");
        StagedBook b(balance, header, journal);
        const import::NormaliseOutcome o = b.run(c.dotted);
        EXPECT_EQ(o.ran, c.ran);
        EXPECT_EQ(!o.stop.isEmpty(), c.stops);
        if (c.stops) {
            EXPECT_EQ(o.stop, QStringLiteral("未找到【序时账导入用】工作表中的科目代码列，建议修改科目标题名称为 科目代码 后再试。"));
        }
        // In both cases each sheet keeps its dotted code, so a missing journal column also holds
        // back the balance sheet.
        EXPECT_EQ(column(*b.ws, 1, 2, 3), QStringList({"1001", "1001.01"}));
        EXPECT_EQ(import::cellText(*b.journal, 2, 30), QStringLiteral("1001.01"));
    }
    {
        SCOPED_TRACE("the journal's code header in column 30");
        QStringList header(30, QString());
        header[29] = QStringLiteral("科目代码");
        StagedBook b(balance, header, journal);
        const import::NormaliseOutcome o = b.run();
        ASSERT_TRUE(o.stop.isEmpty()) << qPrintable(o.stop);
        EXPECT_EQ(import::cellText(*b.journal, 2, 30), QStringLiteral("100101"));
    }
    {
        SCOPED_TRACE("the journal's header under a title: the stop names where its code header stands");
        // The title takes row 1, which moves the real header to row 3 and the data to row 4. Only
        // row 1 is searched for the code column, but the stop still points to D3 so the user knows
        // which rows to delete.
        StagedBook b(balance, {"序时账"}, {{"2025年1月"}, {"日期", "凭证号", "摘要", "科目编码"}, {"2025-01-05", "1", "a", "1001.01"}});
        const import::NormaliseOutcome o = b.run();
        EXPECT_EQ(o.stop, QStringLiteral("未找到【序时账导入用】工作表中的科目代码列，建议修改科目标题名称为 科目代码 后再试。"
                                         "（科目代码列的标题只在第 1 行中查找；D3 单元格是科目代码列的标题，请删除它上方的行，使它位于第 1 行，再重新操作。）"));
        EXPECT_EQ(import::cellText(*b.journal, 4, 4), QStringLiteral("1001.01"));
    }
    {
        SCOPED_TRACE("an orphan row: no sheet changed");
        // 1002.01 has no 1002 above it. The row for 1001 is sound, yet it must stay unwritten
        // along with the rest.
        StagedBook b({{"1001", "#1"}, {"1002.01", "#2"}}, {"科目代码"}, {{"1001"}, {"1002.01"}});
        const import::NormaliseOutcome o = b.run();
        EXPECT_FALSE(o.stop.isEmpty());
        EXPECT_EQ(column(*b.ws, 1, 2, 3), QStringList({"1001", "1002.01"}));
        EXPECT_EQ(column(*b.journal, 1, 2, 3), QStringList({"1001", "1002.01"}));
    }
    {
        SCOPED_TRACE("a protected journal: no sheet changed");
        StagedBook b({{"101", "#1"}, {"101.01", "#2"}}, {"科目代码"}, {{"101"}});
        // Only the journal is protected, while the balance sheet could be written.
        b.journal->Protect();
        const import::NormaliseOutcome o = b.run();
        EXPECT_TRUE(o.stop.contains(import::kStagedJournalSheet)) << qPrintable(o.stop);
        // The balance codes are still dotted, so the protected journal is noticed before the first
        // sheet is written. Otherwise the two sheets would be left with codes that no longer
        // match.
        EXPECT_EQ(column(*b.ws, 1, 2, 3), QStringList({"101", "101.01"}));
    }
}
