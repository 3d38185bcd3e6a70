// Typing into the entry grid as pure rules: the editor's box, the placement's proposals, one
// change of the editor, the next cell, the columns an account shows and their fit, the list's
// lift; and the account dictionary, the account list and the item list on the sample.

#include "database/vouchers/accountlist.h"
#include "database/vouchers/entrycells.h"
#include "fixture.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace dbvouchers;
using namespace dbvoucherstest;

namespace {

// A grid of cell texts: row 0 the header, rows 1 … n, columns 0 … 12.
struct Cells : EntryCells {
    // Row 0 is stored too, so Cells(10) makes rows() return 11 and the last usable line is row 10.
    // The tests on the appended row and the last row count on this.
    explicit Cells(int lineRows = 10) : t(std::size_t(lineRows + 1)) {}
    std::vector<std::array<QString, ecColumnCount>> t;
    int rows() const override { return int(t.size()); }
    // at() throws outside the grid, so a rule that reaches for a row or column that is not there
    // fails the test instead of reading stray memory.
    QString text(int r, int c) const override { return t.at(std::size_t(r)).at(std::size_t(c)); }
    void setText(int r, int c, const QString& s) override { t.at(std::size_t(r)).at(std::size_t(c)) = s; }
    // Returns the grid itself so that a case can chain several cells in one expression. It goes
    // through setText, the same write path the rules under test use.
    Cells& set(int r, int c, const char* s) {
        setText(r, c, QString::fromUtf8(s));
        return *this;
    }
    // A line's account: code and name.
    Cells& account(int r, const char* code) { return set(r, ecCode, code).set(r, ecName, "科目"); }
};

// Plain 1001 and 560204 (auxiliary, category 3), quantity Q, foreign F, quantity and
// auxiliary QA.
AccountDictionary accounts() {
    // The lists are positional: 是 for auxiliary, the category text, the currency, the rate, 是 for
    // quantity, then two fields left empty here. An empty list, as for 1001, makes a plain
    // account. A value put one place off silently changes the account's kind and with it the
    // expected result of many cases.
    AccountDictionary d;
    d.add(QStringLiteral("1001"), {});
    d.add(QStringLiteral("560204"), {QStringLiteral("是"), QStringLiteral("3 部门核算"), {}, {}, {}, {}, {}});
    d.add(QStringLiteral("Q"), {{}, {}, {}, {}, QStringLiteral("是"), {}, {}});
    d.add(QStringLiteral("F"), {{}, {}, QStringLiteral("USD"), QStringLiteral("6.5"), {}, {}, {}});
    d.add(QStringLiteral("QA"), {QStringLiteral("是"), QStringLiteral("5 存货"), {}, {}, QStringLiteral("是"), {}, {}});
    return d;
}

// Width 0 means hidden: columns 4 to 10 start out hidden, and 0 to 3, 11 and 12 are shown.
// Returned by value, so a test can widen columns without touching another test's widths.
ColumnWidths designed() { return {600, 4200, 2200, 4000, 0, 0, 0, 0, 0, 0, 0, 2200, 2200}; }

} // namespace

TEST(EditorBox, PlacementByTextLengthColumnAndRowHeight) {
    // The grid's left and top are added to each cell's own position. A cell at 600, 700 gives an
    // editor left of 1000 + 600 + 45 = 1645, and its row top lies at 1400 + 700 = 2100.
    const GridPlace grid{1000, 1400};
    const QString thirty(30, QChar(0x6458));   // 6870 twips: at least one 4200 cell, under two
    // column matters as well as length: the summary in column 1 and the name in column 3 wrap to
    // several lines, while the code in column 2 and the amount in column 11 stay on one line at
    // whatever length is tried here.
    struct Case {
        const char* name;
        int column, length;
        CellRect cell;
        EditorBox box;
    };
    // One line is 248 high and is centred with 20 added: 2100 + (700 - 248) / 2 + 20 = 2346. Two
    // lines give 2100 + (700 - 496) / 2 + 20 = 2222. When the lines do not fit the row, such as
    // 496 in a 400 row or 744 in a 700 row, the box takes the row's own top and height and its
    // last field turns true. A hidden column gives width 0, not 0 - 70.
    const Case cases[] = {
        {"short summary", 1, 4, {600, 700, 4200, 700}, {1645, 2346, 4130, 248, false}},
        {"two lines in a tall row: 496 centred", 1, 30, {600, 700, 4200, 700}, {1645, 2222, 4130, 496, false}},
        {"two lines in a low row: flush, 60 narrower", 1, 30, {600, 700, 4200, 400}, {1645, 2100, 4140, 400, true}},
        {"the same text in 科目代码: one line", 2, 30, {4800, 700, 4200, 700}, {5845, 2346, 4130, 248, false}},
        {"three lines in a taller row: 744", 3, 50, {7000, 0, 4200, 900}, {8045, 1498, 4130, 744, false}},
        {"three lines in a 700 row: flush", 3, 50, {7000, 0, 4200, 700}, {8045, 1400, 4140, 700, true}},
        {"beyond three widths: flush, 70 narrower", 1, 60, {600, 0, 4200, 900}, {1645, 1400, 4130, 900, true}},
        {"long amount stays one line", 11, 60, {0, 0, 2200, 900}, {1045, 1746, 2130, 248, false}},
        {"hidden column: width 0", 4, 0, {0, 0, 0, 700}, {1045, 1646, 0, 248, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeEditor(c.column, c.length, c.cell, grid), c.box);
    }
    // Ties the lengths in the table to the constant: 30 characters at 229 twips each. If
    // kCharTwips changes, this line fails as well and shows that the line counts above have to be
    // worked out again.
    EXPECT_EQ(int(thirty.size()) * kCharTwips, 6870);
}

TEST(EditorBox, GrowthFromTheOldCellText) {
    const GridPlace grid{1000, 1400};
    // Growth begins once the text is wider than the cell: 18 × 229 = 4122 still fits in 4200, so
    // no new box comes back and the editor keeps its place.
    EXPECT_EQ(grownEditor(18, {600, 700, 4200, 700}, grid), std::nullopt);   // 4122 < 4200
    // 19 × 229 = 4351 needs a second line. The box is centred as in the placement, but it is 4140
    // wide where the placement gives 4130 for two centred lines, so the two functions cannot share
    // one width rule.
    EXPECT_EQ(grownEditor(19, {600, 700, 4200, 700}, grid), (EditorBox{1645, 2222, 4140, 496, false}));
    EXPECT_EQ(grownEditor(30, {600, 700, 4200, 400}, grid), (EditorBox{1645, 2100, 4140, 400, true}));
    EXPECT_EQ(grownEditor(50, {600, 700, 4200, 900}, grid), (EditorBox{1645, 2198, 4140, 744, false}));
    // 60 × 229 = 13740 passes three cell widths, 12600, so the editor fills the row. The width
    // stays 4140 here, whereas placeEditor gives 4130 for the same length.
    EXPECT_EQ(grownEditor(60, {600, 700, 4200, 900}, grid), (EditorBox{1645, 2100, 4140, 900, true}));
}

TEST(Proposals, OnlyOnEmptyCellsAsListed) {
    const AccountDictionary d = accounts();
    // Counts the calls of the price callback over the whole table, so that a needless computation
    // shows up even where the cell's text comes out right.
    int priced = 0;
    // Only Q has a price. The negative result for other codes stands for no price, and the counter
    // goes up before the code is looked at, so a call for a wrong account is counted too.
    const auto unitPrice = [&](const QString& code) {
        ++priced;
        return code == QLatin1String("Q") ? 12.35 : -1.0;
    };
    struct Case {
        const char* name;
        // Fills an empty grid before the click. Each case builds its own state this way and does
        // not depend on the cases before it.
        std::function<void(Cells&)> fill;
        int row, col;
        const char* expected;   // the clicked cell afterwards
        // 0 means there is no second cell to check, which works because column 0 is not a cell
        // these cases look at.
        int otherCol = 0;
        const char* other = "";  // another cell afterwards
    };
    // Balancing takes the difference of the rows above: 1,000.00 + 200.00 debit against no credit
    // proposes 1,200.00 on the credit side, and 500.00 credit against 200.00 debit proposes 300.00
    // on the debit. In the balanced case 0.10 + 0.20 is not exactly 0.30 in binary, so the tiny
    // remainder must not come out as a proposal. Quantity and foreign accounts take their amount
    // from their own columns instead: 3 × 2.5 = 7.50 and 100 × 6.5 = 650.00.
    const Case cases[] = {
        {"debits above: credit proposed", [](Cells& g) { g.set(1, 11, "1,000.00").set(2, 11, "200.00").account(3, "1001"); }, 3, 12,
         "1,200.00"},
        {"debits above: nothing on the debit", [](Cells& g) { g.set(1, 11, "1,000.00").set(2, 11, "200.00").account(3, "1001"); }, 3, 11,
         ""},
        {"credit above exceeds: debit proposed", [](Cells& g) { g.set(1, 12, "500.00").set(2, 11, "200.00").account(3, "1001"); }, 3, 11,
         "300.00"},
        {"row 1: nothing", [](Cells& g) { g.account(1, "1001"); }, 1, 11, ""},
        {"row 1 credit: nothing", [](Cells& g) { g.account(1, "1001"); }, 1, 12, ""},
        {"balanced above: nothing", [](Cells& g) { g.set(1, 11, "0.10").set(2, 11, "0.20").set(3, 12, "0.30").account(4, "1001"); }, 4, 12,
         ""},
        {"no name: nothing", [](Cells& g) { g.set(1, 11, "5.00").set(2, ecCode, "1001"); }, 2, 12, ""},
        {"a code not in the chart is plain", [](Cells& g) { g.set(1, 11, "5.00").account(2, "9999"); }, 2, 12, "5.00"},
        {"quantity account: no balancing", [](Cells& g) { g.set(1, 11, "5.00").account(2, "Q"); }, 2, 12, ""},
        {"foreign account: no balancing", [](Cells& g) { g.set(1, 11, "5.00").account(2, "F"); }, 2, 12, ""},
        {"3 × 2.5", [](Cells& g) { g.account(1, "Q").set(1, 8, "3").set(1, 10, "2.5"); }, 1, 11, "7.50"},
        {"3 × 2.5 with 贷方 filled: nothing", [](Cells& g) { g.account(1, "Q").set(1, 8, "3").set(1, 10, "2.5").set(1, 12, "1.00"); }, 1, 11,
         "", 12, "1.00"},
        {"quantity credit × price", [](Cells& g) { g.account(1, "Q").set(1, 9, "4").set(1, 10, "1,000.5"); }, 1, 12, "4,002.00"},
        {"a tie rounds to even", [](Cells& g) { g.account(1, "Q").set(1, 8, "1").set(1, 10, "2.345"); }, 1, 11, "2.34"},
        {"the rate", [](Cells& g) { g.account(1, "F"); }, 1, 7, "6.5"},
        {"a typed rate stays", [](Cells& g) { g.account(1, "F").set(1, 7, "7.1"); }, 1, 7, "7.1"},
        {"100 × 6.5", [](Cells& g) { g.account(1, "F").set(1, 5, "100").set(1, 7, "6.5"); }, 1, 11, "650.00"},
        {"foreign credit × rate", [](Cells& g) { g.account(1, "F").set(1, 6, "10").set(1, 7, "6.5"); }, 1, 12, "65.00"},
        {"the unit price over a typed one", [](Cells& g) { g.account(1, "Q").set(1, 9, "2").set(1, 10, "9.99"); }, 1, 10, " 12.35"},
        {"no unit price without 数量贷方", [](Cells& g) { g.account(1, "Q").set(1, 10, "9.99"); }, 1, 10, "9.99"},
        {"summary of the row above", [](Cells& g) { g.set(3, 1, "报销差旅费"); }, 4, 1, "报销差旅费"},
        {"a typed summary stays", [](Cells& g) { g.set(3, 1, "报销差旅费").set(4, 1, "购书"); }, 4, 1, "购书"},
        {"row 1 summary: nothing", [](Cells&) {}, 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cells g;
        c.fill(g);
        // Writes straight into the grid, so a proposal and an untouched cell are told apart only
        // by the text found afterwards.
        proposeForCell(g, c.row, c.col, d, unitPrice);
        EXPECT_EQ(g.text(c.row, c.col), QString::fromUtf8(c.expected));
        if (c.otherCol) {
            EXPECT_EQ(g.text(c.row, c.otherCol), QString::fromUtf8(c.other));
        }
    }
    // the unit price is computed only where it is proposed
    EXPECT_EQ(priced, 1);
}

TEST(ChangeStep, WritesChecksAndEffects) {
    const AccountDictionary d = accounts();
    using List = ChangeEffects::List;
    // cells names just the columns worth checking, so an empty list checks none. For editor,
    // nullopt means the editor's text is left as typed, while an empty string means it is to be
    // emptied. A picker of -1 means that no item picker opens.
    struct Case {
        const char* name;
        std::function<void(Cells&)> fill;
        int row, col;
        const char* typed;
        bool listOpen;
        std::vector<std::pair<int, const char*>> cells;   // the row's cells afterwards
        QString message;
        std::optional<QString> editor;
        List list = List::Keep;
        int picker = -1;
    };
    // One column stands for each group of columns: the quantity case types into column 10 and
    // still expects the message asked for with column 8.
    const QString foreign = wrongKindMessage(5), quantity = wrongKindMessage(8), auxiliary = wrongKindMessage(4);
    // The amount cell and the editor part ways: typing 1,234.5 stores 1,234.50 in the cell but
    // puts 1234.5 back into the editor, so typing can go on without commas. Code columns 2 and 4
    // keep their old cell text while something is typed, since they are filled by a choice from
    // the list or the picker. The wrong kind of account empties both the cell and the editor.
    const Case cases[] = {
        {"12a: the number message, the cell as it was", [](Cells& g) { g.set(1, 11, "5.00"); }, 1, 11, "12a", false, {{11, "5.00"}},
         kNotANumberMessage, std::nullopt},
        {"1,234.5 in 借方: Standard, 贷方 cleared", [](Cells& g) { g.set(1, 12, "9.00"); }, 1, 11, "1,234.5", false,
         {{11, "1,234.50"}, {12, ""}}, {}, QStringLiteral("1234.5")},
        {"贷方 emptied", [](Cells& g) { g.set(1, 12, "9.00"); }, 1, 12, "", false, {{12, ""}}, {}, std::nullopt},
        {"数量借方 clears 数量贷方", [](Cells& g) { g.account(1, "Q").set(1, 9, "2"); }, 1, 8, "3", false, {{8, "3"}, {9, ""}}, {},
         std::nullopt},
        {"数量贷方 clears 数量借方", [](Cells& g) { g.account(1, "Q").set(1, 8, "2"); }, 1, 9, "3", false, {{8, ""}, {9, "3"}}, {},
         std::nullopt},
        {"quantity keeps its grouping", [](Cells& g) { g.account(1, "Q"); }, 1, 8, "1,000", false, {{8, "1,000"}}, {}, std::nullopt},
        {"外币 on a plain account", [](Cells& g) { g.account(1, "1001").set(1, 5, "1"); }, 1, 5, "12", false, {{5, ""}}, foreign,
         QString()},
        {"数量 on a plain account", [](Cells& g) { g.account(1, "1001"); }, 1, 10, "12", false, {{10, ""}}, quantity, QString()},
        {"辅助核算 on a plain account", [](Cells& g) { g.account(1, "1001"); }, 1, 4, "3003", false, {{4, ""}}, auxiliary, QString()},
        {"no kind test without an account", [](Cells&) {}, 1, 5, "100", false, {{5, "100"}}, {}, std::nullopt},
        {"辅助核算代码 never written", [](Cells& g) { g.account(1, "560204").set(1, 4, "3001"); }, 1, 4, "30", false, {{4, "3001"}}, {},
         std::nullopt},
        {"辅助核算代码 emptied: the picker", [](Cells& g) { g.account(1, "560204"); }, 1, 4, "", false, {}, {}, std::nullopt, List::Keep, 3},
        {"辅助核算代码 emptied without account: nothing", [](Cells&) {}, 1, 4, "", false, {}, {}, std::nullopt},
        {"科目代码 never written, list refiltered", [](Cells&) {}, 1, 2, "11", true, {{2, ""}}, {}, std::nullopt, List::Refilter},
        {"科目代码 emptied: the list opens", [](Cells& g) { g.set(1, 2, "1001"); }, 1, 2, "", false, {{2, "1001"}}, {}, std::nullopt,
         List::Open},
        {"科目代码 typed with the list closed", [](Cells&) {}, 1, 2, "1", false, {}, {}, std::nullopt},
        {"Text3 empties the editor", [](Cells& g) { g.set(1, 1, "abc"); }, 1, 1, "Text3", false, {{1, ""}}, {}, QString()},
        {"line breaks held out", [](Cells&) {}, 1, 1, "a\r\nb\nc", false, {{1, "abc"}}, {}, QStringLiteral("abc")},
        {"commas leave 单价", [](Cells& g) { g.account(1, "Q"); }, 1, 10, "1,000.5", false, {{10, "1000.5"}}, {}, QStringLiteral("1000.5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cells g;
        c.fill(g);
        // The step writes the cells itself but only reports the rest, namely message, editor text,
        // list, picker and row, in its result. That is why these rules can be tested without a
        // window.
        const ChangeEffects fx = changeStep(g, c.row, c.col, QString::fromUtf8(c.typed), c.listOpen, d);
        for (const auto& [col, text] : c.cells) EXPECT_EQ(g.text(c.row, col), QString::fromUtf8(text)) << "column " << col;
        EXPECT_EQ(fx.message, c.message);
        EXPECT_EQ(fx.editorText, c.editor);
        EXPECT_EQ(fx.list, c.list);
        EXPECT_EQ(fx.pickerCategory, c.picker);
        // The cases all type into row 1 of an 11-row grid, far from the last line but one, so none
        // may ask for another row.
        EXPECT_FALSE(fx.appendRow);
    }
}

TEST(ChangeStep, GrowthAndTheAppendedRow) {
    const AccountDictionary d = accounts();
    // changeStep reports that a row is wanted but does not add it. The grid therefore keeps its 11
    // rows, and the later calls on it still find row 9 to be the last line but one.
    Cells g(10);   // Rows 11: row 9 is the last line but one
    g.set(9, 1, "十二个字的摘要十二个字的");
    // The cell holds 12 characters and the typed text 13. The step has to read the old length
    // before it overwrites the cell, or growFrom would come out as 13.
    ChangeEffects fx = changeStep(g, 9, 1, QStringLiteral("十二个字的摘要十二个字的摘"), false, d);
    EXPECT_TRUE(fx.appendRow);
    EXPECT_EQ(fx.growFrom, 12);   // the cell's length before this change
    EXPECT_EQ(g.text(9, 1), QStringLiteral("十二个字的摘要十二个字的摘"));
    // Neither the row before nor the very last row asks for a new one; only an exact match with
    // the last line but one does.
    for (int row : {8, 10}) EXPECT_FALSE(changeStep(g, row, 1, QStringLiteral("x"), false, d).appendRow) << row;
    // The row alone is not enough: in row 9, typing into 科目名称 adds nothing, while typing into 摘要
    // does.
    EXPECT_FALSE(changeStep(g, 9, 3, QStringLiteral("x"), false, d).appendRow);
    // An amount stays on one line, so there is no growth to start from, not even a length of 0.
    EXPECT_EQ(changeStep(g, 9, 11, QStringLiteral("1"), false, d).growFrom, std::nullopt);
}

TEST(MovingOn, NextCellSkipsHiddenColumns) {
    // A copy that is widened further down, so the cases in the table must run before the foreign
    // columns are shown.
    ColumnWidths w = designed();
    struct Case {
        const char* name;
        int row, col;
        CellPos to;
    };
    const Case plain[] = {
        {"摘要 → 科目代码", 1, 1, {1, 2}}, {"科目名称 → 借方金额", 1, 3, {1, 11}}, {"借方 → 贷方", 2, 11, {2, 12}},
        {"贷方 → next row's 摘要", 3, 12, {4, 1}}, {"last row stays", 10, 12, {10, 12}},
        {"from the hidden 辅助核算代码", 1, 4, {1, 11}},
    };
    for (const Case& c : plain) {
        SCOPED_TRACE(c.name);
        // The second argument is the row count with the header, so 11 makes row 10 the last. From
        // 贷方金额 the step wraps to 摘要 of the next row, except in row 10, where it stays put because
        // there is no row 11.
        EXPECT_EQ(nextCell(w, 11, c.row, c.col), c.to);
    }
    // foreign columns shown, quantity hidden: 汇率 → 借方金额; from 科目名称 to 外币借方
    for (int col : {5, 6, 7}) w[std::size_t(col)] = 1600;
    // Columns 8 to 10 are still hidden and are passed over, which takes 汇率 straight to 借方金额.
    EXPECT_EQ(nextCell(w, 11, 1, 7), (CellPos{1, 11}));
    EXPECT_EQ(nextCell(w, 11, 1, 3), (CellPos{1, 5}));
    // nothing shown within eight: col + 9, kept in the grid
    ColumnWidths none{};
    // The search looks at columns 3 to 10, finds nothing and settles on 2 + 9 = 11, although that
    // column is hidden as well.
    EXPECT_EQ(nextShownColumn(none, 2), 11);
    // 10 + 9 = 19 would lie outside the grid, so the result is held to the last column, 12.
    EXPECT_EQ(nextShownColumn(none, 10), 12);
}

TEST(TakingAnAccount, ColumnsTargetAndFit) {
    const AccountDictionary d = accounts();
    // shown lists the optional columns the account's kind needs, and target is the first of them,
    // or 借方金额 when there are none.
    struct Case {
        const char* code;
        std::vector<int> shown;
        int target;
        bool quantity;
    };
    // QA joins two kinds: it shows the auxiliary column and the three quantity columns, and the
    // auxiliary one is the target because it comes first. The quantity flag is set for Q and QA
    // and not for F, although F also shows three extra columns.
    const Case cases[] = {{"1001", {}, 11, false},
                          {"560204", {4}, 4, false},
                          {"F", {5, 6, 7}, 5, false},
                          {"Q", {8, 9, 10}, 8, true},
                          {"QA", {4, 8, 9, 10}, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const TakenColumns t = takenColumns(d, QString::fromUtf8(c.code));
        EXPECT_EQ(t.shown, c.shown);
        EXPECT_EQ(t.target, c.target);
        EXPECT_EQ(t.quantity, c.quantity);
    }
    // Enter in the editor stops one before, its key press moves on one
    EXPECT_EQ(columnAfterTake(4, true), 3);
    // Without Enter no key press follows to move on, so the target itself is the answer.
    EXPECT_EQ(columnAfterTake(4, false), 4);
    // 借方金额 is exempt from the step back: it stays 11 even with Enter.
    EXPECT_EQ(columnAfterTake(11, true), 11);

    // gridWidth is the whole width available. The columns may use it up to 160 short: the first
    // case adds up to 17000 and just fits in 17160.
    struct Fit {
        const char* name;
        ColumnWidths widths;
        double gridWidth;
        ColumnWidths fitted;
    };
    // In the third case 16500 leaves 16340 for columns adding up to 17000, so 660 must go: 100
    // from each of the six columns after the first, and the last 60 from 贷方金额, giving 2040. In the
    // fourth, 10300 must come down to 8840: 100 each from the two wide columns, then 600 more from
    // each, then the remaining 60 from 摘要, giving 3440 and 3300. Column 0 keeps its 600
    // throughout.
    const Fit fits[] = {
        {"room enough", {600, 4200, 2200, 4000, 1600, 0, 0, 0, 0, 0, 0, 2200, 2200}, 17160,
         {600, 4200, 2200, 4000, 1600, 0, 0, 0, 0, 0, 0, 2200, 2200}},
        {"160 short: all from 摘要", {600, 4200, 2200, 4000, 1600, 0, 0, 0, 0, 0, 0, 2200, 2200}, 17000,
         {600, 4040, 2200, 4000, 1600, 0, 0, 0, 0, 0, 0, 2200, 2200}},
        {"100 from each column over 500, the rest from the last", {600, 4200, 2200, 4000, 1600, 0, 0, 0, 0, 0, 0, 2200, 2200}, 16500,
         {600, 4100, 2100, 3900, 1500, 0, 0, 0, 0, 0, 0, 2100, 2040}},
        {"then 200 at a time from 摘要 and 科目名称", {600, 4200, 500, 4000, 0, 0, 0, 0, 0, 0, 0, 500, 500}, 9000,
         {600, 3440, 500, 3300, 0, 0, 0, 0, 0, 0, 0, 500, 500}},
    };
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.name);
        // The fitting changes the widths in place, so it works on a copy and the table stays as
        // written.
        ColumnWidths w = f.widths;
        fitColumnWidths(w, f.gridWidth);
        EXPECT_EQ(w, f.fitted);
    }
}

TEST(AccountListAndPicker, LiftNameAndTarget) {
    const GridPlace grid{1000, 1400};
    const CellRect cell{4800, 4000, 2200, 700};
    // the first opening reckons with the designed 870, later ones with 6000
    EXPECT_EQ(accountListTop(grid, cell, kListDesignedHeight, 9000), 5400);
    // The row's top is 1400 + 4000 = 5400, and a list of 6000 from there would run past 9000. It
    // is lifted to 1900, which puts its lower edge at 7900 and leaves 1100 below it.
    EXPECT_EQ(accountListTop(grid, cell, kListHeight, 9000), 1900);
    // 2100 + 6000 + 1100 is exactly 9200, so the list just fits and stays at the row's top.
    EXPECT_EQ(accountListTop(grid, {4800, 700, 2200, 700}, kListHeight, 9200), 2100);

    EXPECT_EQ(nameWithItem(QStringLiteral("管理费用-差旅费"), QStringLiteral("销售部")), QStringLiteral("管理费用-差旅费【销售部】"));
    // A second choice replaces the item in the brackets. Appending it would leave 【办公室】 in the
    // name together with the new item.
    EXPECT_EQ(nameWithItem(QStringLiteral("管理费用-差旅费【办公室】"), QStringLiteral("销售部")),
              QStringLiteral("管理费用-差旅费【销售部】"));
    ColumnWidths w = designed();
    // With the optional columns hidden, the move after choosing an item ends on 借方金额. The widths
    // are changed step by step from here on, so the order of the following checks matters.
    EXPECT_EQ(columnAfterItem(w), 11);
    w[8] = w[9] = w[10] = 1600;
    EXPECT_EQ(columnAfterItem(w), 8);
    w[5] = w[6] = w[7] = 1600;
    EXPECT_EQ(columnAfterItem(w), 5);
    w[11] = 0;
    for (int c = 5; c <= 10; ++c) w[std::size_t(c)] = 0;
    // With 借方金额 and the optional columns all hidden, 贷方金额 is what remains.
    EXPECT_EQ(columnAfterItem(w), 12);
}

TEST(TextForms, AmountsAndPrices) {
    // The same value is put through both forms, because a proposed amount and a typed one round
    // differently.
    struct Case {
        double value;
        const char* proposed;
        const char* typed;
    };
    // Only ties tell the two apart. 0.125 is exact in binary and lies midway: the proposed form
    // goes to the even digit, 0.12, and the typed form goes up to 0.13. Using one function for
    // both would change cents.
    const Case cases[] = {{1234.5, "1,234.50", "1,234.50"}, {2.345, "2.34", "2.35"}, {0.125, "0.12", "0.13"},
                          {-1000, "-1,000.00", "-1,000.00"}, {0, "0.00", "0.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(proposedAmountText(c.value), QString::fromUtf8(c.proposed));
        EXPECT_EQ(typedAmountText(c.value), QString::fromUtf8(c.typed));
    }
    // A price that is not negative carries a leading space where the minus sign would stand. Text
    // compared with it must include that space.
    EXPECT_EQ(priceText(12.35), QStringLiteral(" 12.35"));
    EXPECT_EQ(priceText(-3), QStringLiteral("-3"));
    EXPECT_EQ(cellValue(QStringLiteral("1,234.50")), 1234.5);
    // The space put there by priceText has to be read back without loss, as a proposed price later
    // goes into a multiplication.
    EXPECT_EQ(cellValue(QStringLiteral(" 12.35")), 12.35);
    // An empty cell counts as 0, so sums over rows need no test for blank cells.
    EXPECT_EQ(cellValue(QString()), 0);
}

// ---- On the sample account set -------------------------------------------------------------

struct SampleLists : ::testing::Test {
    // Must stay declared before mdb, since members are initialised in the order of declaration and
    // the copy is made inside this directory. googletest builds a new fixture for each test, so a
    // change to the data in one does not reach the next.
    zt::test::ScratchDir dir;
    QString mdb = sampleCopy(dir);
    // Opens a connection of its own for one statement. The functions under test are given only the
    // path, so they see the change through the file.
    void exec(const QString& sql, const db::Params& p = {}) {
        db::Connection c(mdb, store::accountSetRequirements());
        c.execute(sql, p);
    }
    // Cuts the entries down to their codes, so a check on selection and order does not depend on
    // the names.
    QStringList codes(const QStringList& entries) {
        QStringList out;
        for (const QString& e : entries) out << entryCode(e);
        return out;
    }
};

TEST_F(SampleLists, AccountListFiltersTheChart) {
    // An empty text filters nothing and gives the whole chart. An entry is code, tab and full
    // name, and entryCode and entryFullName take it apart again.
    const QStringList all = accountListEntries(mdb, QString());
    EXPECT_EQ(all.size(), 185);
    EXPECT_EQ(all.first(), QStringLiteral("1001\t库存现金"));
    const QStringList ar = accountListEntries(mdb, QStringLiteral("1122"));
    EXPECT_EQ(codes(ar), (QStringList{"1122", "112201", "112202", "112203", "112204"}));
    EXPECT_EQ(entryFullName(ar[1]), QStringLiteral("应收账款-江城百货有限公司"));
    EXPECT_TRUE(followedBySubEntry(ar, 0));     // 1122 has 112201 after it
    EXPECT_FALSE(followedBySubEntry(ar, 1));
    EXPECT_FALSE(followedBySubEntry(ar, 4));    // the last entry passes
    // a text found only in a sub-account's name lists it alone, its parent passes then
    const QStringList travel = accountListEntries(mdb, QStringLiteral("差旅"));
    EXPECT_EQ(codes(travel), QStringList{"560204"});
    EXPECT_EQ(codes(accountListEntries(mdb, QStringLiteral("\r\n1122"))).size(), 5);
    // a parent that ends the filtered list: no sub-entry follows
    EXPECT_FALSE(followedBySubEntry(accountListEntries(mdb, QStringLiteral("应收账款\t")), 0));
}

// Typing a code lists that account first, the one Enter takes, then its sub-accounts, and
// only then the accounts whose code merely holds it (112202 holds 2202 and comes before it in
// 排序代码 order).
TEST_F(SampleLists, TheTypedCodeComesFirst) {
    const QStringList payable = accountListEntries(mdb, QStringLiteral("2202"));
    // 112202 ends in 2202 and so matches as well, but it must come last: placed between 2202 and
    // 220201 it would make the parent look like a leaf, because the leaf test looks at the next
    // entry.
    EXPECT_EQ(codes(payable), (QStringList{"2202", "220201", "220202", "220203", "112202"}));
    // the leaf test still sees the parent's sub-account right after it
    EXPECT_TRUE(followedBySubEntry(payable, 0));
    EXPECT_FALSE(followedBySubEntry(payable, 1));
    // a leaf typed: first
    EXPECT_EQ(codes(accountListEntries(mdb, QStringLiteral("2203"))), (QStringList{"2203", "112203"}));
}

TEST_F(SampleLists, QuotesAndWildcardsMatchThemselves) {
    // The sample holds none of these characters in its accounts or its category 3 items, so the
    // right answer is an empty list. A % or _ taken as a wildcard would return rows instead, and a
    // bare quote would break a statement pasted together from text.
    for (const char* text : {"'", "%", "_", "[", "\\", "\"", "%'; DROP TABLE 科目设置表; --"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(accountListEntries(mdb, QString::fromUtf8(text)).isEmpty());
        EXPECT_TRUE(itemListEntries(mdb, 3, QString::fromUtf8(text)).isEmpty());
    }
    // Puts the special characters into one account, so the next loop can show that they are found
    // as well as harmless. The doubled quote is SQL's way of writing one, and char(9) is the tab
    // between code and name.
    exec(QStringLiteral("UPDATE 科目设置表 SET 科目编码及全名称='112201'||char(9)||'应收账款-O''Brien 50%_[A]' WHERE 科目编码='112201'"));
    for (const char* text : {"'", "%", "_", "[A]", "50%_", "O'B"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(codes(accountListEntries(mdb, QString::fromUtf8(text))), QStringList{"112201"});
    }
    EXPECT_EQ(containsPattern(QStringLiteral("5%_\\")), QStringLiteral("%5\\%\\_\\\\%"));
}

TEST_F(SampleLists, ItemsOfOneCategory) {
    // An empty text lists the whole category. Here the category is also the first digit of the
    // item codes.
    EXPECT_EQ(codes(itemListEntries(mdb, 3, QString())), (QStringList{"3001", "3002", "3003", "3004"}));
    EXPECT_EQ(codes(itemListEntries(mdb, 4, QStringLiteral("张"))), QStringList{"4001"});
    EXPECT_EQ(codes(itemListEntries(mdb, 3, QStringLiteral("300"))).size(), 4);   // digits match inside codes
    // Category 0 is no category and gives an empty list, not the items of all categories.
    EXPECT_TRUE(itemListEntries(mdb, 0, QString()).isEmpty());
    EXPECT_TRUE(itemListEntries(mdb, 5, QString()).isEmpty());
    // a second-level name lists its subtree, whose first line is then refused
    exec(QStringLiteral("INSERT INTO 项目核算表 (项目代码, 级次, 项目名称, 排序代码, 项目全名称, 项目代码及全名称) VALUES "
                        "('3003001', 3, '华东组', '3003001000000000000', '销售部-华东组', '3003001'||char(9)||'销售部-华东组')"));
    const QStringList sales = itemListEntries(mdb, 3, QStringLiteral("销售部"));
    // 3003001 is found through its full name, 销售部-华东组, which contains the name of its parent.
    EXPECT_EQ(codes(sales), (QStringList{"3003", "3003001"}));
    EXPECT_TRUE(followedBySubEntry(sales, 0));
    // The same entry passes when it stands alone, so the test judges the list it is given and not
    // the table behind it.
    EXPECT_FALSE(followedBySubEntry(QStringList{sales[0]}, 0));
}

TEST_F(SampleLists, DictionaryKindsDuplicatesAndAnEmptyChart) {
    AccountDictionary d = loadAccountDictionary(mdb);
    EXPECT_EQ(d.size(), 185);
    EXPECT_TRUE(d.isAuxiliary(QStringLiteral("560204")));
    EXPECT_EQ(d.auxCategoryDigit(QStringLiteral("560204")), 3);
    EXPECT_EQ(d.auxCategoryDigit(QStringLiteral("1221")), 4);
    EXPECT_TRUE(d.isPlain(QStringLiteral("1001")));
    // An unknown code counts as plain, which is what lets the balancing proposal work for a code
    // that is not in the chart.
    EXPECT_TRUE(d.isPlain(QStringLiteral("没有的科目")));
    EXPECT_EQ(d.dic84(QStringLiteral("没有的科目")), QString());
    // a repeated code keeps its first row in sort order
    exec(QStringLiteral("UPDATE 科目设置表 SET 外币币种='USD', 外币汇率=7.1 WHERE 科目编码='1002'"));
    // The second 1002 sorts last and differs in kind: it is a quantity account without a currency.
    // Whichever row wins can therefore be told from the fields read below.
    exec(QStringLiteral("INSERT INTO 科目设置表 (科目编码, 科目级次, 科目名称, 科目类别, 余额方向, 排序代码, 是否数量核算科目) "
                        "VALUES ('1002', '1', '重复', '资产类', '借', '9999999999999999999', '是')"));
    // The dictionary is a snapshot in memory, so it has to be loaded again after the table has
    // changed.
    d = loadAccountDictionary(mdb);
    EXPECT_EQ(d.dic83(QStringLiteral("1002")), QStringLiteral("USD"));
    EXPECT_EQ(d.dic84(QStringLiteral("1002")), QStringLiteral("7.1"));
    // The later row's 是 must not leak in either: the first row is kept whole and not merged with
    // the second.
    EXPECT_FALSE(d.isQuantity(QStringLiteral("1002")));
    exec(QStringLiteral("DELETE FROM 科目设置表"));
    // An empty chart is a valid state and yields an empty dictionary, not an error.
    EXPECT_EQ(loadAccountDictionary(mdb).size(), 0);
    EXPECT_TRUE(accountListEntries(mdb, QString()).isEmpty());
}

// dbtool accounts and items: what the account list and the picker show, with leaf marks and
// kinds; a quote is plain text; a category that is no digit is refused.
TEST_F(SampleLists, LookupTool) {
    // Returns the tool's exit code and puts its output into out.
    const auto run = [](const QStringList& args, QString* out) {
        return zt::test::runTool(QStringLiteral("dbtool"), args, out, false);
    };
    QString out;
    // ASSERT ends the test when the tool fails, as comparing its output would then say nothing
    // useful.
    ASSERT_EQ(run({QStringLiteral("accounts"), mdb, QStringLiteral("1122")}, &out), 0);
    // A line has four fields parted by tabs: code, full name, leaf mark and kind. A plain account
    // leaves the kind empty, so its line ends in a tab.
    EXPECT_TRUE(out.startsWith(QStringLiteral("1122\t应收账款\t非末级\t\n112201\t应收账款-江城百货有限公司\t末级\t\n"))) << out.toStdString();
    ASSERT_EQ(run({QStringLiteral("accounts"), mdb, QStringLiteral("差旅")}, &out), 0);
    EXPECT_EQ(out, QStringLiteral("560204\t管理费用-差旅费\t末级\t辅助核算:3 部门核算\n"));
    ASSERT_EQ(run({QStringLiteral("accounts"), mdb, QStringLiteral("'")}, &out), 0);
    // Finding nothing is a success with empty output, so a caller must not take the exit code for
    // a sign of a match.
    EXPECT_EQ(out, QString());
    ASSERT_EQ(run({QStringLiteral("items"), mdb, QStringLiteral("3"), QStringLiteral("销售")}, &out), 0);
    EXPECT_EQ(out, QStringLiteral("3003\t销售部\t末级\n"));
    // Exit code 2 marks the bad argument and keeps it apart from a search that merely finds
    // nothing, which ends with 0.
    EXPECT_EQ(run({QStringLiteral("items"), mdb, QStringLiteral("x"), QString()}, &out), 2);
}
