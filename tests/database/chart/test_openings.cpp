// Opening balances without windows: the roll-up, the stored form, the save by 科目编码 of the
// changed accounts only, the trial balance; the report-line lists, line numbers and the
// four-field write; the item-opening save and delete; dbtool's opening commands on the sample.

#include "database/chart/itemopenings.h"
#include "database/chart/openings.h"
#include "database/chart/reportlines.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace charttest;
using namespace dbchart;

namespace {

// Side texts as OpeningRow.side holds them; the cases below show that this text alone decides
// which column takes a parent's net and with which sign.
const QString kDebit = QStringLiteral("借");
const QString kCredit = QStringLiteral("贷");

// Fills the local-currency cells only. Currency, unit and the foreign and quantity cells keep
// their defaults, so a test that needs them sets them afterwards. Amounts are grid text, thousands
// commas included, not numbers.
OpeningRow row(const QString& code, int level, const QString& side, const QString& debit = {}, const QString& credit = {}) {
    OpeningRow r;
    r.code = code;
    r.level = level;
    r.side = side;
    r.amount(ocDebit) = debit;
    r.amount(ocCredit) = credit;
    return r;
}

// Spells a present value next to nullopt inside the nested initialisers of the expected stored
// forms.
std::optional<double> num(double v) { return v; }

} // namespace

// The net is taken on the parent's own side: debits less credits for a debit parent, credits less
// debits for a credit one. So children of 100 debit and 30 credit give 70.00 over the old 5.00,
// and a lone 20.00 debit under a credit parent gives -20.00 in its credit cell. A net of 0 clears
// both cells, while a non-zero net leaves the text in the opposite cell. Rows without children,
// like 3001, stay untouched.
TEST(OpeningRollUp, ParentsGetTheNetOfTheirChildren) {
    struct Case {
        const char* what;
        std::vector<OpeningRow> rows;
        std::vector<std::pair<QString, QString>> expected;   // per row: debit, credit after the roll-up
    } cases[] = {
        {"debit parent, debit 100 and credit 30 children",
         {row("1122", 1, kDebit, "5.00"), row("112201", 2, kDebit, "100.00"), row("112202", 2, kCredit, {}, "30.00")},
         {{"70.00", ""}, {"100.00", ""}, {"", "30.00"}}},
        {"credit parent, children net to a debit of 20",
         {row("2202", 1, kCredit), row("220201", 2, kDebit, "20.00")},
         {{"", "-20.00"}, {"20.00", ""}}},
        {"children netting to 0 empty the parent",
         {row("1002", 1, kDebit, "9.00", "1.00"), row("100201", 2, kDebit, "10.00"), row("100202", 2, kCredit, {}, "10.00")},
         {{"", ""}, {"10.00", ""}, {"", "10.00"}}},
        {"three levels in one call, the credit cell of a debit parent kept",
         {row("2221", 1, kCredit), row("222101", 2, kCredit, {}, "7.00"), row("22210110", 3, kCredit, {}, "1,234.50"),
          row("3001", 1, kCredit, {}, "100.00")},
         {{"", "1,234.50"}, {"", "1,234.50"}, {"", "1,234.50"}, {"", "100.00"}}},
        {"a parent with its credit text keeps it when the net goes to the debit side",
         {row("1001", 1, kDebit, {}, "3.00"), row("100101", 2, kDebit, "4.00")},
         {{"4.00", "3.00"}, {"4.00", ""}}},
    };
    // The reference is not const because rollUp writes the totals into the rows it is given. In
    // the three-level case 222101 must be replaced by its child's 1,234.50 before 2221 adds it up;
    // the other order would carry the old 7.00 upwards.
    for (Case& k : cases) {
        rollUp(k.rows);
        for (size_t i = 0; i < k.rows.size(); ++i) {
            EXPECT_EQ(k.rows[i].amount(ocDebit), k.expected[i].first) << k.what << " row " << i;
            EXPECT_EQ(k.rows[i].amount(ocCredit), k.expected[i].second) << k.what << " row " << i;
        }
    }
    // a net below 0.005 counts as none (sums in cents, never in binary fractions)
    std::vector<OpeningRow> tiny{row("1", 1, kDebit, "8.00"), row("11", 2, kDebit, "0.10"), row("12", 2, kDebit, "0.20"),
                                 row("13", 2, kCredit, {}, "0.30")};
    // In doubles 0.10 + 0.20 - 0.30 leaves about 5.6E-17, which is not 0. In cents it is 10 + 20 -
    // 30 = 0, so the parent's 8.00 is cleared.
    rollUp(tiny);
    EXPECT_EQ(tiny[0].amount(ocDebit), QString());
}

// One stored form holds the local debit, the local credit and then four optional numbers: foreign
// debit, foreign credit, quantity debit, quantity credit. The cells of both columns are netted
// onto the balance side, and the other side stays Null.
TEST(OpeningStoredForm, BalanceSideSignedNullAndZero) {
    struct Case {
        const char* what;
        OpeningRow row;
        StoredOpening expected;
    };
    // Adds what row() leaves out. The loop relies on the four columns from ocForeignDebit to
    // ocQuantityCredit being consecutive, since c - ocForeignDebit is the index into others.
    auto with = [](OpeningRow r, const QString& currency, const QString& unit, std::array<QString, 4> others) {
        r.currency = currency;
        r.unit = unit;
        for (int c = ocForeignDebit; c <= ocQuantityCredit; ++c) r.amount(c) = others[size_t(c - ocForeignDebit)];
        return r;
    };
    const std::nullopt_t no = std::nullopt;
    // Expected amounts are given in whole cents, so 1,234.50 is 123450 and no binary fraction
    // enters the comparison.
    const auto cents = [](qint64 c) { return std::optional<common::Amount>(common::Amount::fromCents(c)); };
    const Case cases[] = {
        {"debit", row("1", 1, kDebit, "1,234.50"), {cents(123450), no, {no, no, no, no}}},
        {"debit typed negative", row("1", 1, kDebit, "-100.00"), {cents(-10000), no, {no, no, no, no}}},
        {"credit side from a debit cell", row("1", 1, kCredit, "20.00"), {no, cents(-2000), {no, no, no, no}}},
        {"nothing is Null, never 0", row("1", 1, kDebit), {no, no, {no, no, no, no}}},
        {"currency and unit with empty cells: 0 on the balance side",
         with(row("1", 1, kDebit), QStringLiteral("美元"), QStringLiteral("吨"), {"", "", "", ""}),
         {no, no, {num(0), no, num(0), no}}},
        {"no currency or unit: Null whatever the cells show",
         with(row("1", 1, kCredit), {}, {}, {"5", "6", "7", "8"}), {no, no, {no, no, no, no}}},
        {"quantity 1.2345 at two decimals, foreign on the credit side",
         with(row("1", 1, kCredit), QStringLiteral("美元"), QStringLiteral("吨"), {"1", "3.125", "", "1.2345"}),
         {no, no, {no, num(2.12), no, num(1.23)}}},
    };
    // In the last case the foreign net on the credit side is 3.125 - 1 = 2.125, which becomes 2.12
    // because a half goes to the even digit. The quantity 1.2345 becomes 1.23.
    for (const Case& k : cases) EXPECT_EQ(storedForm(k.row), k.expected) << k.what;
}

TEST(OpeningTrialBalance, LeavesOnlyWithTheLastRowALeaf) {
    const std::vector<OpeningRow> rows{row("1002", 1, kDebit, "999.00"), row("100201", 2, kDebit, "100.00"),
                                       row("2202", 1, kCredit, {}, "40.50"), row("220201", 2, kCredit, "1.00", "60.00")};
    const TrialBalance t = trialBalance(rows);
    EXPECT_EQ(t.debit, common::Amount::fromCents(10100));
    EXPECT_EQ(t.credit, common::Amount::fromCents(6000));
    // The text uses CR LF line ends and pads after the colons, so the comparison covers the
    // spacing as well as the figures.
    EXPECT_EQ(trialBalanceText(t), QStringLiteral("借方合计：   101.00\r\n贷方合计：   60.00\r\n借贷方差额： 41.00"));
}

// A cell is open on the account's balance side only. Foreign cells also need a currency and
// quantity cells a unit, and having the wrong one of the two does not help. Parents are closed
// because the next roll-up would overwrite what was typed.
TEST(OpeningEditable, SideCurrencyUnitAndParent) {
    const QString usd = QStringLiteral("美元"), ton = QStringLiteral("吨");
    const struct {
        int col;
        QString side, currency, unit;
        bool parent, editable;
    } cases[] = {
        {ocDebit, kDebit, {}, {}, false, true},        {ocCredit, kDebit, {}, {}, false, false},
        {ocDebit, kCredit, {}, {}, false, false},      {ocCredit, kCredit, {}, {}, false, true},
        {ocForeignDebit, kDebit, {}, ton, false, false}, {ocForeignDebit, kDebit, usd, {}, false, true},
        {ocQuantityCredit, kCredit, usd, {}, false, false}, {ocQuantityCredit, kCredit, {}, ton, false, true},
        {ocDebit, kDebit, {}, {}, true, false},        {ocDebit, {}, {}, {}, false, true},   // a blank row
    };
    // The column and the parent flag go into the failure message, as these cases have no name of
    // their own.
    for (const auto& k : cases)
        EXPECT_EQ(openingEditable(k.col, k.side, k.currency, k.unit, k.parent), k.editable) << k.col << " " << k.parent;
}

// Thousands commas, a leading minus and a bare decimal point are accepted. Exponents, brackets,
// hex prefixes and currency signs give no value, nor does an empty text, so the caller can tell
// "not a number" from 0. In an amount column a number beyond the amount range gives no value
// either.
TEST(OpeningTyped, StrictNumbersOnly) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"1,234.5", 1234.5}, {"-100", -100}, {".5", 0.5}, {"12a", std::nullopt}, {"1E3", std::nullopt},
                 {"(12)", std::nullopt}, {"&H10", std::nullopt}, {"¥12", std::nullopt}, {"", std::nullopt},
                 {"99999999999999999999", std::nullopt}};
    for (const auto& k : cases) EXPECT_EQ(typedOpening(QString::fromUtf8(k.text), ocDebit), k.value) << k.text;
    // quantities are no amounts: beyond the amount range they still read
    EXPECT_TRUE(typedOpening(QStringLiteral("99999999999999999999"), ocQuantityDebit));
}

// The save works against a baseline: saved holds the stored forms as last read or written, and
// rows whose form differs from it are updated by account code. The codes written come back as the
// result, and saved moves on only when the whole save succeeds.
TEST(OpeningSave, ByCodeOnlyWhatChangedAllOrNothing) {
    ChartSet set;
    db::Connection c = set.connect();
    // The stored form rounds quantities to two decimals, so writing this row back would turn
    // 1.2345 into 1.23. It stands for data that a save must leave alone unless the user changed
    // it.
    c.execute(QStringLiteral("UPDATE 科目设置表 SET 计量单位='吨', 年初余额数量借方=1.2345, 年初余额本币借方=3 WHERE 科目编码='1403'"));
    std::vector<OpeningRow> rows = readOpenings(c);
    // Taken from the same rows right after reading, so the rounding is equal on both sides of the
    // later comparison and does not look like a change.
    std::vector<StoredOpening> saved = storedForms(rows);
    // Returns a reference into rows, so assignments through it edit the grid that is saved. A
    // missing code throws, which ends the test instead of editing a wrong row.
    auto at = [&](const QString& code) -> OpeningRow& {
        for (OpeningRow& r : rows)
            if (r.code == code) return r;
        throw std::runtime_error("no row");
    };
    // an unchanged grid writes nothing, not even the four-decimal quantity
    EXPECT_TRUE(saveOpenings(c, rows, saved).empty());
    EXPECT_EQ(account(c, QStringLiteral("1403"), QStringLiteral("年初余额数量借方")), QStringLiteral("1.2345"));

    at(QStringLiteral("100201")).amount(ocDebit) = QStringLiteral("500.00");
    // an account added after the rows were read, and one that left the table
    addAccountRow(c, QStringLiteral("100299"), 2, QStringLiteral("新增"));
    // The row stays in rows with a changed amount, but its UPDATE finds no account. The code must
    // then be absent from the result and the account must not be created again.
    c.execute(QStringLiteral("DELETE FROM 科目设置表 WHERE 科目编码='1012'"));
    at(QStringLiteral("1012")).amount(ocDebit) = QStringLiteral("7.00");
    rollUp(rows);
    // 1002 is listed although nobody typed into it: the roll-up carried the 500.00 of 100201 into
    // it, which makes its stored form differ too.
    EXPECT_EQ(saveOpenings(c, rows, saved), (std::vector<QString>{QStringLiteral("1002"), QStringLiteral("100201")}));
    EXPECT_EQ(account(c, QStringLiteral("1002"), QStringLiteral("年初余额本币借方")), QStringLiteral("500"));
    // The side without a balance is stored as Null, not as 0.
    EXPECT_EQ(account(c, QStringLiteral("100201"), QStringLiteral("年初余额本币贷方")), std::nullopt);
    // The account added in between keeps its empty opening. A save by row position would have
    // shifted amounts onto neighbouring accounts.
    EXPECT_EQ(account(c, QStringLiteral("100299"), QStringLiteral("年初余额本币借方")), std::nullopt);
    // The namespace is needed because the local vector rows hides the fixture function of the same
    // name.
    EXPECT_EQ(charttest::rows(c, QStringLiteral("科目设置表"), QStringLiteral("科目编码='1012'")), 0);

    // a failure in the middle leaves every row as it was, and the next save tries again
    charttest::injectFailure(c, QStringLiteral("BEFORE UPDATE ON 科目设置表 WHEN NEW.科目编码='100202'"));
    at(QStringLiteral("100201")).amount(ocDebit) = QStringLiteral("600.00");
    at(QStringLiteral("100202")).amount(ocDebit) = QStringLiteral("1.00");
    rollUp(rows);
    // A copy to compare with after the throw. If saved had moved on for the rows before the
    // failure, the next save would take them as unchanged and skip them.
    const std::vector<StoredOpening> before = saved;
    EXPECT_THROW(saveOpenings(c, rows, saved), db::Error);
    EXPECT_EQ(saved, before);
    EXPECT_EQ(account(c, QStringLiteral("100201")
                      , QStringLiteral("年初余额本币借方")), QStringLiteral("500"));
    EXPECT_EQ(account(c, QStringLiteral("1002"), QStringLiteral("年初余额本币借方")), QStringLiteral("500"));
    c.execute(QStringLiteral("DROP TRIGGER temp.injected"));
    // With the trigger gone the same edits go through: 100201 with 600.00, 100202 with 1.00 and
    // their parent 1002 with 601.00, which makes three codes.
    EXPECT_EQ(saveOpenings(c, rows, saved).size(), 3u);
    EXPECT_EQ(account(c, QStringLiteral("1002"), QStringLiteral("年初余额本币借方")), QStringLiteral("601"));
}

// Covers the three steps of choosing a report line: which list a grid column offers for an
// account, what the list contains, and which line number an entry stands for.
TEST(ReportLines, EntriesListsAndEligibility) {
    const struct {
        LineList list;
        int entries, headings;
    } sizes[] = {{LineList::B1, 55, 4}, {LineList::B2, 56, 7}, {LineList::B3, 45, 5}, {LineList::P1, 14, 0},
                 {LineList::P2, 12, 0}, {LineList::P3, 29, 0}, {LineList::P4, 18, 0}};
    for (const auto& s : sizes) {
        const QStringList e = lineEntries(s.list);
        EXPECT_EQ(e.size(), s.entries) << int(s.list);
        // A full-width colon marks a heading in the balance-sheet lists. In the P lists it also
        // occurs inside ordinary entries such as 其中：消费税, so there the count is subtracted from
        // itself and gives 0.
        EXPECT_EQ(e.filter(QStringLiteral("：")).size() - (isBalanceSheetList(s.list) ? 0 : e.filter(QStringLiteral("：")).size()),
                  s.headings)
            << int(s.list);
    }
    // This heading has a space before its colon, so code matching it by text must keep that space.
    EXPECT_TRUE(lineEntries(LineList::B3).contains(QStringLiteral("非流动资产 ：")));
    // The line number is read from the digits at the start of the entry. Headings give no value,
    // while the 清空不填 entry gives 0, so "clear the line" and "not a line" stay distinct. A colon in
    // a P entry does not make it a heading: 其中：消费税 gives 4.
    const struct {
        const char* entry;
        bool balanceSheet;
        std::optional<int> line;
    } lines[] = {{"9   存货", true, 9},
                 {"11  一年内到期的非流动资产", true, 11},
                 {"4      其中：消费税", false, 4},
                 {"流动资产：", true, std::nullopt},
                 {"非流动资产 ：", true, std::nullopt},
                 {"-----------清空不填------------", true, 0},
                 {"16    所得税费用", false, 16}};
    for (const auto& k : lines) EXPECT_EQ(entryLine(QString::fromUtf8(k.entry), k.balanceSheet), k.line) << k.entry;
    // Columns 6 to 9 stand for the first to fourth list. The balance-sheet group has three lists,
    // so 资产类 gets nothing in column 9, and 负债类 at level 2 gets nothing either. The P lists are
    // also offered below level 1, as for 损益类 at level 3.
    const struct {
        const char* category;
        int level, column;
        std::optional<LineList> list;
    } offers[] = {{"资产类", 1, 8, LineList::B3}, {"资产类", 1, 9, std::nullopt}, {"负债类", 2, 6, std::nullopt},
                  {"成本类", 1, 6, LineList::B1}, {"损益类", 3, 9, LineList::P4}, {"净资产类", 1, 7, LineList::P2},
                  {"收入类", 2, 6, LineList::P1}, {"资产类", 1, 5, std::nullopt}};
    for (const auto& k : offers) EXPECT_EQ(offeredList(QString::fromUtf8(k.category), k.level, k.column), k.list) << k.category;
}

TEST(ReportLines, AssignmentWritesAllFourOrNothing) {
    ChartSet set;
    db::Connection c = set.connect();
    // The four texts go to 归属报表项目1 to 4 in order, and an empty one is stored as Null, which clears
    // the line set before.
    ASSERT_TRUE(assignReportLines(c, QStringLiteral("1001"), {QStringLiteral("1"), QString(), QStringLiteral("1"), QStringLiteral("7")}).ok());
    EXPECT_EQ(account(c, QStringLiteral("1001"), QStringLiteral("归属报表项目1")), QStringLiteral("1"));
    EXPECT_EQ(account(c, QStringLiteral("1001"), QStringLiteral("归属报表项目2")), std::nullopt);
    EXPECT_EQ(account(c, QStringLiteral("1001"), QStringLiteral("归属报表项目4")), QStringLiteral("7"));
    EXPECT_EQ(assignReportLines(c, QStringLiteral("9999"), {}).refusal, kAssignFailed);
    addAccountRow(c, QStringLiteral("1001"), 1, QStringLiteral("重复"));
    EXPECT_EQ(assignReportLines(c, QStringLiteral("1001"), {}).refusal, kAssignFailed);
    EXPECT_EQ(rows(c, QStringLiteral("科目设置表"), QStringLiteral("科目编码='1001' AND 归属报表项目1=1")), 1);
}

// Follows the window's order: list the auxiliary accounts, choose one, choose an item of its
// category, then add. The add checks its fields again by itself, so the refusals below do not
// depend on the choices made before.
TEST(ItemOpenings, ChecksSignAndDuplicate) {
    ChartSet set;
    db::Connection c = set.connect();
    // The number at the start of the category selects the items: with 7 the list holds 7, 7001,
    // 7002 and 7002001, while 1001 stays out. 2202 is included to have an account on the credit
    // side.
    c.execute(QStringLiteral("UPDATE 科目设置表 SET 是否辅助核算科目='是', 辅助核算类别='7  工程核算' WHERE 科目编码 IN ('1122','2202')"));
    // An auxiliary account without a category has no items to offer, so choosing it is refused.
    c.execute(QStringLiteral("UPDATE 科目设置表 SET 是否辅助核算科目='是', 辅助核算类别=NULL WHERE 科目编码='1221'"));
    c.execute(QStringLiteral("DELETE FROM 项目核算表"));
    addItemRow(c, QStringLiteral("7"), 1, QStringLiteral("工程"));
    addItemRow(c, QStringLiteral("7001"), 2, QStringLiteral("甲"));
    addItemRow(c, QStringLiteral("7002"), 2, QStringLiteral("乙"));
    addItemRow(c, QStringLiteral("7002001"), 3, QStringLiteral("乙一"));
    addItemRow(c, QStringLiteral("1001"), 2, QStringLiteral("客户"));
    EXPECT_TRUE(auxAccountEntries(c).contains(QStringLiteral("1122\t应收账款")));
    EXPECT_EQ(chooseAuxAccount(c, QStringLiteral("1221")).refusal, kNoAuxCategory);
    const AuxAccountChoice choice = chooseAuxAccount(c, QStringLiteral("1122"));
    EXPECT_EQ(choice.side, kDebit);
    ASSERT_EQ(choice.items, (QStringList{QStringLiteral("7    工程"), QStringLiteral("7001    甲"), QStringLiteral("7002    乙"),
                                         QStringLiteral("7002001    乙一")}));
    EXPECT_EQ(chooseItem(choice.items, 0).refusal, kCategoryChosen);
    // Entry 0 is the category itself and entry 2 has 7002001 below it; both are refused because
    // openings belong to the lowest items.
    EXPECT_EQ(chooseItem(choice.items, 2).refusal, kItemNotLeaf);
    EXPECT_EQ(chooseItem(choice.items, 3).code, QStringLiteral("7002001"));   // the last entry passes
    // The list may hold nothing but the prompt to choose an account first; picking that must not
    // yield an item code.
    EXPECT_EQ(chooseItem({kChooseAccountFirst}, 0).code, QString());

    const store::CodeStructureTables tables = set.tables();
    // Each row breaks one rule. An empty debit box has its own message, while an empty credit box,
    // blanks and a lone minus share kNoAmount. Text that is there but does not read as a number
    // gives kAmountNotANumber.
    const struct {
        const char* what;
        ItemOpeningFields f;
        QString refusal;
    } refusals[] = {
        {"no account", {{}, {}, kDebit, "7001", "甲", "1"}, kNoAccountCode},
        {"no item", {"1122", "应收账款", kDebit, {}, {}, "1"}, kNoItemCode},
        {"empty debit box", {"1122", "应收账款", kDebit, "7001", "甲", {}}, kNoDebitAmount},
        {"empty credit box", {"2202", "应付账款", kCredit, "7001", "甲", {}}, kNoAmount},
        {"blanks", {"1122", "应收账款", kDebit, "7001", "甲", "  "}, kNoAmount},
        {"a lone minus", {"1122", "应收账款", kDebit, "7001", "甲", "-"}, kNoAmount},
        {"12a", {"1122", "应收账款", kDebit, "7001", "甲", "12a"}, kAmountNotANumber},
        {"1E3", {"1122", "应收账款", kDebit, "7001", "甲", "1E3"}, kAmountNotANumber},
    };
    for (const auto& k : refusals) EXPECT_EQ(addItemOpening(c, k.f, tables).refusal, k.refusal) << k.what;
    // None of the refused adds may leave a row behind, or the first valid add below could meet a
    // duplicate.
    EXPECT_EQ(rows(c, QStringLiteral("项目核算科目期初余额表")), 0);

    ASSERT_TRUE(addItemOpening(c, {"1122", "应收账款", kDebit, "7001", "甲", "-1,234.50"}, tables).ok());
    ASSERT_TRUE(addItemOpening(c, {"2202", "应付账款", kCredit, "7001", "甲", "88.125"}, tables).ok());
    // A duplicate is the same pair of account and item. 7001 was accepted under both 1122 and 2202
    // just before, and the differing amount here makes no difference.
    EXPECT_EQ(addItemOpening(c, {"1122", "应收账款", kDebit, "7001", "甲", "5"}, tables).refusal, kDuplicateItemOpening);
    const std::vector<ListRow> page = itemOpeningRows(c);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].cells, (QStringList{"1122", "应收账款", kDebit, "7001", "甲", "-1,234.50", ""}));
    // Cells 5 and 6 are debit and credit. 88.125 shows as 88.12, since the half goes to the even
    // digit.
    EXPECT_EQ(page[1].cells.mid(5), (QStringList{"", "88.12"}));
    // Each four-digit code is followed by 15 zeros, so the account takes 19 characters and the
    // item another 19. Sorting this text orders by account first and by item within it.
    EXPECT_EQ(itemOpeningSortCode(QStringLiteral("1122"), QStringLiteral("2001")),
              QStringLiteral("1122") + QString(15, '0') + QStringLiteral("2001") + QString(15, '0'));
    const QString key = QStringLiteral("SELECT 排序代码 FROM 项目核算科目期初余额表 WHERE 科目编码='1122'");
    EXPECT_EQ(vb::CStr(c.scalar(key)), QStringLiteral("1122") + QString(15, '0') + QStringLiteral("7001") + QString(15, '0'));
    EXPECT_EQ(vb::CStr(c.scalar(QStringLiteral("SELECT 期初余额借 FROM 项目核算科目期初余额表 WHERE 科目编码='1122'"))), QStringLiteral("-1234.5"));
    EXPECT_TRUE(c.scalar(QStringLiteral("SELECT 期初余额贷 FROM 项目核算科目期初余额表 WHERE 科目编码='1122'")).isNull());

    // The delete needs both codes; the row of 2202 with the same item 7001 has to survive, hence
    // the count of 1.
    deleteItemOpening(c, QStringLiteral("1122"), QStringLiteral("7001"));
    EXPECT_EQ(rows(c, QStringLiteral("项目核算科目期初余额表")), 1);
}

// dbtool on the sample: the trial balance, parents emptied and rolled up again to what the
// sample stores, an item opening added and deleted, a report line set and refused.
TEST(OpeningTool, IdentityOfTheSampleAndRefusals) {
    zt::test::ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("示例账套.mdb"));
    // The tool changes the file it is given, so the test works on a copy in the scratch directory
    // and leaves the template as it is.
    QFile::copy(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/shilizhangtao.mdb")), mdb);
    const auto run = [](const QStringList& args, QString* out) { return zt::test::runTool(QStringLiteral("dbtool"), args, out); };
    // A snapshot of the six opening columns of every account. quote() keeps Null, 0 and text
    // apart, so a Null that came back as 0 would show up as a difference. The connection is local
    // and closes on return, before the tool opens the file again.
    auto openings = [&] {
        db::Connection c(mdb, store::accountSetRequirements());
        std::vector<QStringList> all;
        db::Recordset rs(c, QStringLiteral("SELECT 科目编码,quote(年初余额本币借方),quote(年初余额本币贷方),quote(年初余额外币借方),"
                                           "quote(年初余额外币贷方),quote(年初余额数量借方),quote(年初余额数量贷方) FROM 科目设置表 "
                                           "ORDER BY 科目编码"));
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList r;
            for (int j = 0; j < 7; ++j) r << vb::CStr(rs.Field(j));
            all.push_back(r);
        }
        return all;
    };
    const auto source = openings();
    QString out;
    ASSERT_EQ(run({QStringLiteral("openings"), mdb}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("借贷方差额： 0.00"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("与下级汇总不符")));
    {
        // The inner block closes this connection before the tool runs on the same file.
        db::Connection c(mdb, store::accountSetRequirements());
        // Empties eight parents on two levels: 222101 is itself a child of 2221, so the roll-up
        // has to fill it before 2221 can get its total.
        c.execute(QStringLiteral("UPDATE 科目设置表 SET 年初余额本币借方=NULL, 年初余额本币贷方=NULL WHERE 科目编码 IN "
                                 "('1002','1122','1405','2202','2211','2221','222101','3104')"));
    }
    // Without --rollup the command only reports parents that differ from their children, and it
    // still exits with 0.
    ASSERT_EQ(run({QStringLiteral("openings"), mdb}, &out), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("与下级汇总不符：222101"))) << out.toStdString();
    ASSERT_EQ(run({QStringLiteral("openings"), mdb, QStringLiteral("--rollup")}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("改写 8 个科目"))) << out.toStdString();
    // The roll-up must restore the stored values exactly, Nulls included, and not merely equal
    // totals.
    EXPECT_EQ(openings(), source);

    // This opening stays in place for the refusals below: the next add for the same pair is a
    // duplicate, even with another amount.
    EXPECT_EQ(run({QStringLiteral("add-item-opening"), mdb, QStringLiteral("1221"), QStringLiteral("4003"), QStringLiteral("-1,234.50")}, &out), 0)
        << out.toStdString();
    const struct {
        QStringList args;
        QString message;
    } refusals[] = {
        {{QStringLiteral("add-item-opening"), mdb, QStringLiteral("1221"), QStringLiteral("4003"), QStringLiteral("1")}, kDuplicateItemOpening},
        {{QStringLiteral("add-item-opening"), mdb, QStringLiteral("1221"), QStringLiteral("4003"), QStringLiteral("12a")}, kAmountNotANumber},
        {{QStringLiteral("set-report-line"), mdb, QStringLiteral("1001"), QStringLiteral("4"), QStringLiteral("1")}, QStringLiteral("不能设置报表公式4")},
        {{QStringLiteral("set-report-line"), mdb, QStringLiteral("1001"), QStringLiteral("3"), QStringLiteral("10")}, QStringLiteral("没有行次 10")},
        {{QStringLiteral("delete-item-opening"), mdb, QStringLiteral("1221"), QStringLiteral("4999")}, QStringLiteral("没有")},
    };
    const auto before = openings();
    for (const auto& k : refusals) {
        // A refusal shows in two ways: exit code 1 and the reason in the output.
        EXPECT_EQ(run(k.args, &out), 1) << k.args.join(' ').toStdString();
        EXPECT_TRUE(out.contains(k.message)) << out.toStdString();
    }
    db::Connection c(mdb, store::accountSetRequirements());
    // The amount of the accepted add is still there, so neither the duplicate nor the unreadable
    // amount overwrote it.
    EXPECT_EQ(vb::CStr(c.scalar(QStringLiteral("SELECT 期初余额借 FROM 项目核算科目期初余额表 WHERE 科目编码='1221' AND 辅助核算项目明细代码='4003'"))),
              QStringLiteral("-1234.5"));
    EXPECT_EQ(run({QStringLiteral("set-report-line"), mdb, QStringLiteral("560209"), QStringLiteral("3"), QStringLiteral("16")}, &out), 0) << out.toStdString();
    // The connection opened before the tool ran sees the tool's write, as each query reads the
    // file's current state.
    EXPECT_EQ(account(c, QStringLiteral("560209"), QStringLiteral("归属报表项目3")), QStringLiteral("16"));
    EXPECT_EQ(run({QStringLiteral("delete-item-opening"), mdb, QStringLiteral("1221"), QStringLiteral("4003")}, &out), 0);
    EXPECT_EQ(rows(c, QStringLiteral("项目核算科目期初余额表"), QStringLiteral("科目编码='1221' AND 辅助核算项目明细代码='4003'")), 0);
}
