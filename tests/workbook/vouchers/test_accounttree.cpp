/*
 * Checks the account tree built from the chart and the voucher lines: how codes nest, which rows
 * stop the build, and which accounts the use filters keep. The tree tests fill a fresh TreeBook,
 * pass its columns through tree(), and compare the outcome flattened by shape() or codes(). The
 * remaining tests call the year label, the stored column width and the voucher code lookup
 * directly.
 */
#include "treebook.h"

#include "platform/vb/vb.h"
#include "workbook/vouchers/accounttree.h"

#include <gtest/gtest.h>

using treetest::TreeBook;
using vouchers::UsedFilter;

namespace {

// The columns handed over are the ones the builder's own column lists name. The default lastRow of
// 1000 lies well below the rows these tests write; tests about voucher use pass the real last row
// instead.
vouchers::AccountTree tree(const TreeBook& b, UsedFilter filter, const QString& structure = QStringLiteral("422222"),
                           int lastRow = 1000) {
    return vouchers::buildAccountTree(b.chartColumns(vouchers::treeChartColumns()), b.voucherColumns(vouchers::treeVoucherColumns()),
                                      lastRow, filter, treetest::levelDigits(structure));
}

// "key<parent" for every node, in order.
QStringList shape(const vouchers::AccountTree& t) {
    // A node without a parent gives its key alone, as "A1002"; a child gives "A100201<A1002".
    QStringList out;
    for (const auto& r : t.rows) out << r.key + (r.parentKey.isEmpty() ? QString() : QStringLiteral("<") + r.parentKey);
    return out;
}

QStringList codes(const vouchers::AccountTree& t) {
    QStringList out;
    for (const auto& r : t.rows) out << r.code;
    return out;
}

} // namespace

TEST(AccountTree, NodesFollowTheCodeStructure) {
    // The digits of a structure are the lengths added at each level: 422222 ends levels at 4, 6
    // and 8 characters, 432222 at 4, 7 and 9. So 100200101 hangs under 1002001 in the second case,
    // and 1122 returns to the top level after the deepest node in both.
    struct Case { const char* structure; std::vector<const char*> codes; QStringList shape; };
    const Case cases[] = {
        {"422222", {"1002", "100201", "10020101", "1122"},
         {"A1002", "A100201<A1002", "A10020101<A100201", "A1122"}},
        {"432222", {"1002", "1002001", "100200101", "1122"},
         {"A1002", "A1002001<A1002", "A100200101<A1002001", "A1122"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.structure);
        TreeBook b;
        int r = 3;
        // The third argument is 1 whatever the length of the code, so the expected nesting has to
        // come from the code and the structure. Codes are numbers here and text in the next test.
        for (const char* code : c.codes) b.account(r++, QString::fromLatin1(code).toLongLong(), 1, QStringLiteral("名"));
        const auto t = tree(b, UsedFilter::All, QString::fromLatin1(c.structure));
        EXPECT_EQ(shape(t), c.shape);
        EXPECT_TRUE(t.messages.isEmpty());
    }
    TreeBook b;
    b.account(3, 1002, 1, QStringLiteral("银行存款"));
    b.account(4, 100201, 2, QStringLiteral("工商银行"));
    const auto t = tree(b, UsedFilter::All);
    // The label is the code, two spaces and the name. Depth counts from 0 at the top, so a
    // second-level account has 1.
    EXPECT_EQ(t.rows[1].text, QStringLiteral("100201  工商银行"));
    EXPECT_EQ(t.rows[1].depth, 1);
}

TEST(AccountTree, AnAccountWithoutItsParentStopsTheBuild) {
    // stopRow is the sheet row of the offending account, with the first code in row 3: 10021 is
    // third in its list, hence row 5. A stopRow of 0 means the build ran to the end. The kept
    // codes are the nodes added before the stop; in the second case 1122 is missing because it
    // comes after the row that stopped the build.
    struct Case { const char* name; std::vector<const char*> codes; int stopRow; const char* stopCode; QStringList kept; };
    const Case cases[] = {
        // five characters end no level of 422222: no parent code
        {"five characters", {"1001", "1002", "10021", "1122"}, 5, "10021", {"1001", "1002"}},
        {"child before its parent", {"1001", "112201", "1122"}, 4, "112201", {"1001"}},
        {"repeated level-1 code", {"1001", "1002", "1001"}, 5, "1001", {"1001", "1002"}},
        {"repeated child code", {"1002", "100201", "100201"}, 5, "100201", {"1002", "100201"}},
        // three characters: left out without a word
        {"three characters", {"1001", "100", "1002"}, 0, "", {"1001", "1002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeBook b;
        int r = 3;
        for (const char* code : c.codes) b.account(r++, QString::fromLatin1(code), 1, QStringLiteral("名"));
        const auto t = tree(b, UsedFilter::All);
        EXPECT_EQ(codes(t), c.kept);
        EXPECT_EQ(t.stopRow, c.stopRow);
        if (c.stopRow) {
            // The lines below index the list, so a wrong size must end the test here. The messages
            // are the row, the code and a sentence naming both.
            ASSERT_EQ(t.messages.size(), 3);
            EXPECT_EQ(t.messages[0], QString::number(c.stopRow));
            EXPECT_EQ(t.messages[1], QString::fromLatin1(c.stopCode));
            EXPECT_TRUE(t.messages[2].contains(QStringLiteral("第 %1 行第一列科目代码： %2").arg(c.stopRow).arg(c.stopCode)));
        } else {
            EXPECT_TRUE(t.messages.isEmpty());
        }
    }
}

TEST(AccountTree, UsedAccountsByVoucherLines) {
    struct Case {
        const char* name;
        std::vector<QVariant> voucherCodes;   // rows 3 on; an invalid QVariant leaves D blank
        // load is expected under VoucherUse, toggle under VoucherUseOrOpening. Both come in chart
        // order, whatever the order of the voucher lines.
        QStringList load, toggle;
    };
    const Case cases[] = {
        {"a sub-account marks its parent", {QVariant(100201)}, {"1002", "100201"}, {"1001", "1002", "100201"}},
        {"a parent does not mark its sub-account", {QVariant(1002)}, {"1002"}, {"1001", "1002"}},
        {"text and number codes match alike", {QVariant(QStringLiteral("1122"))}, {"1122"}, {"1001", "1122"}},
        // a blank code in row 3 or mid-table hides nothing below it
        {"blank code in row 3", {QVariant(), QVariant(100201)}, {"1002", "100201"}, {"1001", "1002", "100201"}},
        {"blank code mid-table", {QVariant(1122), QVariant(), QVariant(100201)}, {"1002", "100201", "1122"},
         {"1001", "1002", "100201", "1122"}},
        // 1001 has an opening balance only: the toggle lists it, the load step does not
        {"opening balance only", {}, {}, {"1001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeBook b;
        b.account(3, 1001, 1, QStringLiteral("库存现金"), QStringLiteral("借"), 500);
        b.account(4, 1002, 1, QStringLiteral("银行存款"));
        b.account(5, 100201, 2, QStringLiteral("工商银行"));
        // The two openings cancel out, 100 and -100, so 1122 is listed only when a voucher line
        // uses it, even under the toggle.
        b.account(6, 1122, 1, QStringLiteral("应收账款"), QStringLiteral("借"), 100, -100);   // openings add up to 0
        int r = 3;
        for (const QVariant& code : c.voucherCodes) b.line(r++, QStringLiteral("2024-01-05"), QStringLiteral("记-1"), code, 1);
        // r - 1 is the last line written. With no voucher lines it is 2, above the first line row,
        // so nothing is read.
        EXPECT_EQ(codes(tree(b, UsedFilter::VoucherUse, QStringLiteral("422222"), r - 1)), c.load);
        EXPECT_EQ(codes(tree(b, UsedFilter::VoucherUseOrOpening, QStringLiteral("422222"), r - 1)), c.toggle);
        EXPECT_EQ(tree(b, UsedFilter::All).rows.size(), 4u);
    }
}

TEST(AccountTree, LinesBelowTheLastDatedRowAreNotRead) {
    TreeBook b;
    b.account(3, 1001, 1, QStringLiteral("库存现金"));
    b.account(4, 1002, 1, QStringLiteral("银行存款"));
    b.line(3, QStringLiteral("2024-01-05"), QStringLiteral("记-1"), 1001, 1);
    // This line has a code but no date; if it were read, 1002 would join the result. The limit of
    // 3 passed below keeps it out.
    b.line(4, QString(), QString(), 1002, 1);
    EXPECT_EQ(codes(tree(b, UsedFilter::VoucherUse, QStringLiteral("422222"), 3)), QStringList{QStringLiteral("1001")});
}

TEST(AccountTree, YearLabel) {
    using sheet::CellValue;
    const CellValue empty;
    struct Case { const char* name; CellValue c33, c34; QString label; };
    const Case cases[] = {
        {"equal", CellValue::number(2020), CellValue::number(2020), QStringLiteral("年度： 2020")},
        {"different", CellValue::number(2019), CellValue::number(2020), QStringLiteral("年度： 2019-2020")},
        {"C33 empty", empty, CellValue::number(2020), QStringLiteral("年度： 2018-2024")},
        // C34 empty takes the last voucher year, not 0
        {"C34 empty", CellValue::number(2019), empty, QStringLiteral("年度： 2019-2024")},
        {"C33 text", CellValue::text(QStringLiteral("二〇二〇")), CellValue::number(2020), QStringLiteral("年度： 2018-2024")},
        {"C34 no whole number", CellValue::number(2019), CellValue::number(2020.5), QStringLiteral("年度： 2019-2024")},
        {"years as text", CellValue::text(QStringLiteral("2021")), CellValue::text(QStringLiteral("2021")), QStringLiteral("年度： 2021")},
    };
    // 2018 and 2024 stand in for a cell that holds no whole year, each for its own end: 2019 with
    // 2020.5 gives 2019-2024. Equal years shrink to one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vouchers::yearLabel(vouchers::ledgerYears(c.c33, c.c34, 2018, 2024)), c.label);
    }
}

TEST(AccountTree, StoredColumnWidths) {
    using sheet::CellValue;
    struct Case { const char* name; CellValue cell; int width; };
    // 1000 is the fallback width. A stored 200 is still refused, so the lower limit is exclusive,
    // and 12000 is too wide; 1500 is taken as a number or as text.
    const Case cases[] = {
        {"150", CellValue::number(150), 1000}, {"12000", CellValue::number(12000), 1000},
        {"empty", CellValue(), 1000},          {"text", CellValue::text(QStringLiteral("宽")), 1000},
        {"1500", CellValue::number(1500), 1500}, {"200 itself", CellValue::number(200), 1000},
        {"1500 as text", CellValue::text(QStringLiteral("1500")), 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vouchers::storedWidth(c.cell, 1000), c.width);
    }
}

// The voucher codes are read once into their leading parts; every account must come out as
// the scan of every line for that account would find it.
TEST(AccountTree, CodeUseMatchesTheScanOfEveryLine) {
    // The odd codes test how Val reads a cut-off piece: it skips blanks and stops at a letter, so
    // "10a1" counts as 10. For " 1122" the first four characters are " 112", which is 112, so
    // account 1122 is not used by it.
    const QStringList voucherCodes = {QStringLiteral("100201"), QStringLiteral("1002 01"), QStringLiteral("2202"),
                                      QStringLiteral("22020"),  QStringLiteral("01001"),   QStringLiteral("10a1"),
                                      QStringLiteral("660201"), QStringLiteral(" 1122"),   QStringLiteral("1e3")};
    // "0100" and "100" have the same value but different lengths, so they are compared with
    // different pieces: "0100" matches the start of "01001", "100" the start of "100201".
    const QStringList accounts = {QStringLiteral("1002"),   QStringLiteral("100201"), QStringLiteral("1001"), QStringLiteral("2202"),
                                  QStringLiteral("220201"), QStringLiteral("22020"),  QStringLiteral("10"),   QStringLiteral("1122"),
                                  QStringLiteral("6602"),   QStringLiteral("66020"),  QStringLiteral("1e3"),  QStringLiteral("100"),
                                  QStringLiteral("1000"),   QStringLiteral("0100")};
    TreeBook b;
    int r = 3;
    for (const QString& code : voucherCodes) b.line(r++, QStringLiteral("2024-01-05"), QStringLiteral("记-1"), code, 1);
    const vouchers::VoucherCodeUse use(b.voucherColumns(vouchers::treeVoucherColumns()), r - 1);
    for (const QString& account : accounts) {
        // The plain scan gives the expected answer: a voucher code at least as long as the account
        // is cut to the account's length and both are compared by value. The length test keeps
        // "1e3" from counting for account 1000.
        bool scanned = false;
        for (const QString& v : voucherCodes)
            if (v.size() >= account.size() && vb::Val(v.left(account.size())) == vb::Val(account)) scanned = true;
        EXPECT_EQ(use.uses(account), scanned) << account.toStdString();
    }
}
