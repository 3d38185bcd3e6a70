// Preparation of the staged balance table on small account-set workbooks built here: the table
// found again, the currency column, the two added columns, the auxiliary-detail marks with the
// pause question, and the levels.

#include "sheetrows.h"

#include "import/preparebalance.h"
#include "import/tablesteps.h"
#include "import/tidybalance.h"

#include <gtest/gtest.h>

using namespace zt::test;

namespace {

const QStringList kHeader = {"科目代码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"};

QStringList row(const QString& code, const QString& name, const QString& amount = QStringLiteral("#100")) {
    return {code, name, amount, "", "", "", amount, ""};
}

// A journal line: its account code and name.
struct JournalName {
    QString code, name;
};

std::vector<JournalName> under1122(const QStringList& names) {
    std::vector<JournalName> out;
    for (const QString& n : names) out.push_back({QStringLiteral("1122"), n});
    return out;
}

// An account set with both staging sheets; the journal only when lines are given (names alone
// are lines of 1122).
struct Staged : Book {
    sheet::Worksheet* journal = nullptr;
    Staged(const std::vector<QStringList>& balance, const QStringList& journalNames = {}) : Staged(balance, under1122(journalNames)) {}
    Staged(const std::vector<QStringList>& balance, const std::vector<JournalName>& lines) {
        ws->setName(import::kStagedBalanceSheet);
        putRows(*ws, 1, balance);
        if (lines.empty()) return;
        journal = wb->addSheet(import::kStagedJournalSheet);
        putRow(*journal, 1, {"日期", "科目代码", "科目名称", "借方"});
        for (std::size_t i = 0; i < lines.size(); ++i) putRow(*journal, int(i) + 2, {"2025-01-05", lines[i].code, lines[i].name, "#1"});
    }
    import::PrepareOutcome prepare(bool answer = true, int* asked = nullptr, const import::SheetMoves* tidied = nullptr) {
        import::PrepareRequest req;
        req.workbook = wb;
        req.tidied = tidied;
        req.talk.show = [=](const QString& text, int flags, const QString& title) {
            EXPECT_EQ(title, import::kPauseTitle);
            EXPECT_EQ(flags, ui::vbYesNo | ui::vbDefaultButton2);   // No is the default
            EXPECT_TRUE(text.startsWith(QStringLiteral("      发现当前余额表中")));
            if (asked) ++*asked;
            return answer ? int(ui::vbYes) : int(ui::vbNo);
        };
        return import::PrepareStagedBalanceTable(req);
    }
};

} // namespace

TEST(PrepareStagedBalanceTable, FindsTheTableAndAddsItsTwoColumns) {
    Staged s({{"科目余额表（期初、期末）"},
              kHeader,
              row("1001", "1001库存现金"),
              row("KH001", "客户甲公司"),
              row("1002", "银行存款\\工商\\基本户"),
              row("1003", "没有金额", ""),
              {"   "},
              row("总计", ""),
              row("合计", "")});
    const import::PrepareOutcome o = s.prepare();
    ASSERT_FALSE(o.stopped) << qPrintable(o.stop);
    const import::PrepareFields& f = o.fields;
    // the lowest row holding 科目, 初 and 末 is the header; 总计 closes even above a 合计
    EXPECT_EQ(f.balHeaderRow, 2);
    EXPECT_EQ(f.balLastRow, 6);   // two rows without amounts deleted (the row of blanks among them)
    EXPECT_EQ(f.balCodeCol, 1);
    EXPECT_EQ(f.balLevelCol, 2);
    EXPECT_EQ(f.balAuxFlagCol, 3);
    EXPECT_EQ(f.balNameCol, 4);
    EXPECT_EQ(f.balLastCol, 10);
    EXPECT_EQ(f.balDottedCodes, 0);
    EXPECT_FALSE(o.asked);
    EXPECT_EQ(rowOf(*s.ws, 2, 1, 5), QStringList({"科目代码", "级次", "是否辅助核算代码", "科目名称", "期初借方"}));
    EXPECT_EQ(column(*s.ws, 4, 3, 6), QStringList({"库存现金", "客户甲公司", "基本户", ""}));
    EXPECT_EQ(column(*s.ws, 2, 3, 6), QStringList({"1", "2", "1", ""}));
    EXPECT_EQ(s.ws->Cells(4, 4).IndentLevel(), 1);
    EXPECT_EQ(s.ws->Cells(3, 10).Interior().Color(), 65535);
    EXPECT_NE(s.ws->Cells(4, 1).Interior().Color(), 65535);
    EXPECT_NEAR(s.ws->Cells(3, 1).RowHeight(), 14.4, 1e-6);
    const QString amountFormat = s.ws->Cells(3, 5).NumberFormat();
    EXPECT_NE(amountFormat, QStringLiteral("General"));

    // a second run inserts nothing and styles nothing
    s.ws->Cells(3, 5).setNumberFormat(QStringLiteral("General"));
    const import::PrepareOutcome again = s.prepare();
    ASSERT_FALSE(again.stopped) << qPrintable(again.stop);
    EXPECT_EQ(again.fields.balLevelCol, 2);
    EXPECT_EQ(again.fields.balAuxFlagCol, 3);
    EXPECT_EQ(again.fields.balNameCol, 4);
    EXPECT_EQ(again.fields.balLastCol, 10);
    EXPECT_EQ(rowOf(*s.ws, 2, 1, 5), QStringList({"科目代码", "级次", "是否辅助核算代码", "科目名称", "期初借方"}));
    EXPECT_EQ(s.ws->Cells(3, 5).NumberFormat(), QStringLiteral("General"));
}

TEST(PrepareStagedBalanceTable, DropsACurrencyColumnThatOnlySays人民币) {
    struct Case {
        const char* what;
        QStringList currencies;
        bool twoRows;
        bool dropped;
    };
    const Case cases[] = {
        {"all 人民币", {"人民币", "人民币", "人民币"}, false, true},
        {"one blank", {"人民币", "", "人民币"}, false, false},
        {"one 美元", {"人民币", "美元", "人民币"}, false, false},
        {"a two-row header", {"人民币", "人民币", "人民币"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QStringList> rows{{"科目代码", "科目名称", "币别", "期初借方", "期初贷方", "期末借方", "期末贷方"}};
        if (c.twoRows) rows.push_back({"", "", "", "借方", "贷方", "借方", "贷方"});
        for (int i = 0; i < 3; ++i) rows.push_back({QString::number(1001 + i), "科目", c.currencies[i], "#1", "", "#1", ""});
        rows.push_back({"合计", "", "", "#3", "", "#3", ""});
        Staged s(rows);
        const import::PrepareOutcome o = s.prepare();
        ASSERT_FALSE(o.stopped) << qPrintable(o.stop);
        const bool stays = import::rowText(*s.ws, 1, 1, 12).contains(QStringLiteral("币别"));
        EXPECT_EQ(!stays, c.dropped);
    }
}

// A row is item detail where the journal brackets its code as an item's, beside an account of
// another code and beside the row's name, and posts no line to it: the journal's own codes in
// brackets, and an item code an account of the table shares, mark nothing.
TEST(PrepareStagedBalanceTable, MarksTheRowsTheJournalNamesAsAuxiliaryDetail) {
    struct Case {
        const char* what;
        std::vector<JournalName> journal;
        std::vector<int> marked;
    };
    const Case cases[] = {
        {"[code] in a name", under1122({"应收账款-[0101]甲公司", "应收账款-[0101]甲公司"}), {4}},
        {"【code】 in a name", under1122({"应收账款【0101】甲公司"}), {4}},
        {"an apostrophe before the staged code and a blank after it", under1122({"应收账款-[0102]乙公司"}), {5}},
        {"two codes, the names shortened", under1122({"应收账款-[0101]甲", "应收账款-[0102]乙"}), {4, 5}},
        {"the code after the name", under1122({"应收账款-甲公司[0101]"}), {4}},
        {"parentheses name nothing", under1122({"应收账款-(0101)甲公司"}), {}},
        {"no journal names", {}, {}},
        {"the journal's own codes", {{"1001", "[1001]库存现金"}, {"1122", "[1122]应收账款"}}, {}},
        {"a parent's code and the line's own", {{"112201", "[1122]应收账款/[112201]甲公司"}}, {}},
        {"an item sharing an account's code", under1122({"应收账款-[1001]华北区"}), {}},
        {"an item code the journal also posts to", {{"1122", "应收账款-[0101]甲公司"}, {"0101", "甲公司"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Staged s({kHeader, row("1001", "库存现金"), row("1122", "应收账款"), row("0101", "甲公司"), row("'0102 ", "乙公司"), row("合计", "")}, c.journal);
        int asked = 0;
        const import::PrepareOutcome o = s.prepare(true, &asked);
        ASSERT_FALSE(o.stopped) << qPrintable(o.stop);
        EXPECT_EQ(o.markedRows, c.marked);
        EXPECT_EQ(asked, c.marked.empty() ? 0 : 1);
        for (int r = 2; r <= 6; ++r) {
            const bool isMarked = std::find(c.marked.begin(), c.marked.end(), r) != c.marked.end();
            EXPECT_EQ(import::cellText(*s.ws, r, 3), isMarked ? QStringLiteral("是") : QString()) << "row " << r;
        }
    }
}

TEST(PrepareStagedBalanceTable, PauseStopsOnNoAndTheUsersMarksSurviveTheNextRun) {
    Staged s({kHeader, row("1122", "应收账款"), row("112201", "甲公司"), row("112202", "乙公司"), row("合计", "")}, {"应收账款-[112201]甲公司"});
    int asked = 0;
    const import::PrepareOutcome no = s.prepare(false, &asked);
    EXPECT_TRUE(no.stopped);
    EXPECT_TRUE(no.stop.isEmpty());
    EXPECT_EQ(asked, 1);
    // the sheet keeps what was done: columns inserted, the mark written, no levels yet
    EXPECT_EQ(rowOf(*s.ws, 1, 1, 4), QStringList({"科目代码", "级次", "是否辅助核算代码", "科目名称"}));
    EXPECT_EQ(column(*s.ws, 3, 2, 4), QStringList({"", "是", ""}));
    EXPECT_EQ(column(*s.ws, 2, 2, 4), QStringList({"", "", ""}));

    s.ws->Cells(4, 3).setValue(sheet::CellValue::text(QStringLiteral("是")));   // the user's own mark
    const import::PrepareOutcome yes = s.prepare(true, &asked);
    ASSERT_FALSE(yes.stopped) << qPrintable(yes.stop);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(yes.fields.balLevelCol, 2);
    EXPECT_EQ(yes.fields.balAuxFlagCol, 3);
    EXPECT_EQ(yes.markedRows, std::vector<int>({3}));
    EXPECT_EQ(column(*s.ws, 3, 2, 4), QStringList({"", "是", "是"}));
    EXPECT_EQ(column(*s.ws, 2, 2, 4), QStringList({"1", "2", "2"}));
}

TEST(PrepareStagedBalanceTable, LevelsByDotsOrByCodeLength) {
    struct Case {
        const char* what;
        QStringList codes;   // the last one is the closing row's
        QStringList levels;
        int dotted;
        // codes of rows without amounts, before the closing row ("#" a number cell): deleted here
        QStringList withoutAmounts = {};
        QStringList tidiedAway = {};   // codes of the rows the tidying deleted
    };
    const Case cases[] = {
        {"dotted codes", {"1002", "1002.01", "1002.01.01", "合计"}, {"1", "2", "3", "1"}, 1},
        {"a dot only in the row under the header is not seen", {"1002.01", "1002", "100201", "合计"}, {"3", "1", "2", ""}, 0},
        {"four, six and eight digits", {"1001", "100101", "10010101", "合计"}, {"1", "2", "3", ""}, 0},
        {"eight lengths", {"1", "12", "123", "1234", "12345", "123456", "1234567", "12345678", "合计"}, {"1", "2", "3", "4", "5", "6", "7", "", ""}, 0},
        // the journal may use a deleted row's account: its code means what the table's would
        {"the one dotted code on a row without amounts", {"1001", "5601", "合计"}, {"1", "1", "1"}, 1, {"#5601.2"}},
        {"the one dotted code on a row the tidying deleted", {"1001", "5601", "合计"}, {"1", "1", "1"}, 1, {}, {"5601.20"}},
        {"no dot on the rows without amounts either", {"1001", "5601", "合计"}, {"1", "1", ""}, 0, {"#560102"}, {"560120"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QStringList> rows{kHeader};
        for (const QString& code : c.codes) rows.push_back(row(code, code == QStringLiteral("合计") ? QString() : QStringLiteral("　名称")));
        for (const QString& code : c.withoutAmounts) rows.insert(rows.end() - 1, row(code, QStringLiteral("　名称"), QString()));
        import::SheetMoves tidied;
        for (const QString& code : c.tidiedAway) tidied.codeDropped(sheet::CellValue::text(code));
        Staged s(rows);
        const import::PrepareOutcome o = s.prepare(true, nullptr, &tidied);
        ASSERT_FALSE(o.stopped) << qPrintable(o.stop);
        EXPECT_EQ(o.fields.balDottedCodes, c.dotted);
        EXPECT_EQ(column(*s.ws, 2, 2, int(c.codes.size()) + 1), c.levels);
        for (int r = 2; r <= int(c.codes.size()); ++r) {
            EXPECT_EQ(s.ws->Cells(r, 4).IndentLevel(), 0) << "a name beginning with a full-width blank is not indented, row " << r;
            EXPECT_EQ(s.ws->Cells(r, 1).Interior().Color() == 65535, import::cellText(*s.ws, r, 2) == QStringLiteral("1")) << "row " << r;
        }
    }
}

TEST(PrepareStagedBalanceTable, Stops) {
    {
        SCOPED_TRACE("no header row");
        Staged s({{"代码", "名称", "金额"}, {"1001", "现金", "#1"}});
        const import::PrepareOutcome o = s.prepare();
        EXPECT_TRUE(o.stopped);
        EXPECT_EQ(o.stop, QStringLiteral("未找到标题行"));
    }
    {
        SCOPED_TRACE("no staging sheet");
        Book b;
        import::PrepareRequest req;
        req.workbook = b.wb;
        const import::PrepareOutcome o = import::PrepareStagedBalanceTable(req);
        EXPECT_TRUE(o.stopped);
        EXPECT_TRUE(o.stop.contains(import::kStagedBalanceSheet));
    }
    {
        SCOPED_TRACE("a protected sheet");
        Staged s({kHeader, row("1001", "1001现金"), row("合计", "")});
        s.ws->Protect();
        const import::PrepareOutcome o = s.prepare();
        EXPECT_TRUE(o.stopped);
        EXPECT_TRUE(o.stop.contains(import::kStagedBalanceSheet)) << qPrintable(o.stop);
        EXPECT_EQ(import::cellText(*s.ws, 2, 2), QStringLiteral("1001现金"));
    }
}

// The thousands style the amounts get would show ###### in a column of the default width: the
// amount columns grow to their figures, also when the pause stops the run, and a wider column
// keeps its width.
TEST(PrepareStagedBalanceTable, AmountColumnsFitTheirFigures) {
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "是" : "否");
        Staged s({kHeader, row("1002", "银行存款", "#491000.5"), row("1122", "应收账款", "#12345678.9"), row("0101", "甲公司", "#1"),
                  row("合计", "", "#12836680.4")},
                 {"应收账款-[0101]甲公司"});
        s.ws->Cells(1, 8).setColumnWidth(30);
        const import::PrepareOutcome o = s.prepare(goOn);
        EXPECT_EQ(o.stopped, !goOn);
        EXPECT_EQ(o.fields.balLastCol, 10);
        // 期初借方 .. 期末贷方 are columns 5 to 10 after 级次 and 是否辅助核算代码
        for (int c = 5; c <= 10; ++c) {
            int widest = 0;
            for (int r = 2; r <= o.fields.balLastRow; ++r) widest = std::max(widest, int(s.ws->Cells(r, c).Text().size()));
            EXPECT_GE(s.ws->Cells(1, c).ColumnWidth(), widest) << c;
        }
        EXPECT_TRUE(s.ws->Cells(2, 5).Text().contains(QStringLiteral("491,000.50"))) << qPrintable(s.ws->Cells(2, 5).Text());
        EXPECT_EQ(s.ws->Cells(1, 10).ColumnWidth(), 30);
    }
}
