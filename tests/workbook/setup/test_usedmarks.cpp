// The used marks of 科目设置表 column AA.
#include "book.h"

#include "app/core/appstate.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/hooks.h"
#include "workbook/setup/usedmarks.h"
#include "workbook/setup/ui/commands.h"

#include <gtest/gtest.h>

using setuptest::Book;

namespace {

const QString kChart = layout::kChartSheet;
// Column numbers count from A as 1, so AA, the first column after Z at 26, is 27.
constexpr int P = 16, Q = 17, AA = 27;

// Hooks and program state are global. The tests put lambdas into the hooks that capture their own
// locals by reference, so TearDown has to replace the hooks or a later call would reach variables
// that are gone.
struct UsedMarks : ::testing::Test {
    void SetUp() override { app::resetState(); }
    void TearDown() override {
        app::resetState();
        setup::hooks() = setup::Hooks();
    }
};

// Account rows: code, level, name, P, Q, AA before; expected AA after.
struct Row {
    // A variant, because the rows mix whole numbers, text codes and an empty one. 112201010101.0
    // is written as a double since it does not fit a 32-bit int.
    QVariant code;
    int level;
    const char* name;
    // A null variant leaves the cell untouched, while a typed 0 is not null and gets written. The
    // 220201 row depends on that difference.
    QVariant p, q, before;
    bool used;
};

// Entry i of the list lands in sheet row 3 + i. expectMarks uses the same offset, so both must
// change together.
void writeRows(Book& b, const std::vector<Row>& rows) {
    int r = 3;
    for (const Row& a : rows) {
        b.rows(kChart, r, {{a.code, a.level, QString::fromUtf8(a.name)}});
        sheet::Worksheet* ws = b.sheet(kChart);
        for (auto [c, v] : {std::pair{P, a.p}, {Q, a.q}, {AA, a.before}})
            if (!v.isNull()) ws->Cells(r, c).setValue(setuptest::cell(v));
        ++r;
    }
}

void expectMarks(Book& b, const std::vector<Row>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(b.str(kChart, 3 + int(i), AA), rows[i].used ? setup::kUsedMark : QString()) << rows[i].name;
}

// Marks should come from two sources, a voucher line with the code or an opening in P or Q, and
// then climb to all ancestors. Voucher code 10020101 marks itself, 100201 and 1002, but not its
// sibling 10020102.
TEST_F(UsedMarks, VouchersOpeningsAndEveryAncestor) {
    Book b;
    b.sheet(layout::kSettingsSheet);
    const QVariant none;
    const std::vector<Row> rows = {
        {1002, 1, "银行存款", none, none, none, true},
        {100201, 2, "工商银行", none, none, none, true},
        {10020101, 3, "基本户", none, none, none, true},                // used at level 3
        {10020102, 3, "一般户", none, none, "已使用", false},           // unused leaf: cleared
        {1122, 1, "应收账款", none, none, none, true},
        {112201, 2, "甲公司", none, none, none, true},
        {11220101, 3, "北京", none, none, none, true},
        {1122010101, 4, "海淀", none, none, "已使用", true},             // level-4 parent of a used level 5
        {112201010101.0, 5, "一部", none, none, none, true},            // used at level 5
        {112202, 2, "乙公司", none, none, "已使用", false},             // parent-less leaf, stale mark cleared
        {1221, 1, "其他应收款", none, none, none, true},
        {122101, 2, "押金", 500, none, none, true},                     // opening only
        {2202, 1, "应付账款", none, none, none, true},
        {220201, 2, "丙公司", none, 0, none, true},                     // 0 typed into Q counts
        {"01001", 1, "库存现金", none, none, none, true},               // text code, the voucher holds 1001
        {"10020101010101010101", 1, "长码一", none, none, none, true},   // over 15 digits: never one with the next
        {"10020101010101010102", 1, "长码二", none, none, none, false},
        {2241, 1, "其他应付款", none, none, "旧", false},
        {224101, 2, "丁", none, none, none, false},
        {QVariant(), 1, "空编码", none, none, "保留", false},           // empty code: AA kept
    };
    writeRows(b, rows);
    // The code is the fourth value of each line, and number and text forms are crossed on purpose:
    // text "112201010101" must match the numeric account, and the number 1001 must match the text
    // "01001". The 1001 line follows an empty code, so a scan that stopped at the gap would miss
    // it.
    b.rows(layout::kVoucherSheet, 3,
           {{45292, "记-1", "摘要", 10020101},
            {45292, "记-1", "摘要", "112201010101"},
            {45292, "记-2", "摘要", QVariant()},                       // an empty code in between
            {45292, "记-2", "摘要", 1001},
            {45292, "记-3", "摘要", "10020101010101010101"}});
    // Records the message boxes instead of showing them. It must exist before the call whose
    // messages are compared.
    ui::ScriptedAnswerer answers;
    int hidden = 0, floating = 0;
    setup::hooks().hideOptionsWindow = [&] { ++hidden; };
    setup::hooks().showFloatingWindow = [&] { ++floating; };
    ASSERT_TRUE(setup::markUsedAccounts(app::state()));
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(floating, 1);
    // The whole list is compared, so an extra message or a changed order fails too.
    EXPECT_EQ(answers.messages(), QStringList({setup::kUsedMarksNotice, QStringLiteral("更新完成!")}));
    // The last row expects its old text in AA, which the used flag cannot express. It is dropped
    // here and checked by itself at row 22, which is 3 + 19 for the twentieth entry.
    std::vector<Row> want = rows;
    want.pop_back();
    expectMarks(b, want);
    EXPECT_EQ(b.str(kChart, 22, AA), QStringLiteral("保留"));
    EXPECT_EQ(b.str(kChart, 2, AA), setup::kUsedMarksHeader);
    EXPECT_EQ(b.wb->ActiveSheet()->Name(), kChart);
}

// Without vouchers only openings mark; formulas elsewhere stay; a run again changes nothing.
TEST_F(UsedMarks, NoVouchersAndOnlyColumnAAWritten) {
    Book b;
    b.sheet(layout::kSettingsSheet);
    const QVariant none;
    const std::vector<Row> rows = {
        {1001, 1, "库存现金", none, none, none, false},
        {1002, 1, "银行存款", 100, none, none, true},
    };
    writeRows(b, rows);
    // Columns 26 and 28 are the direct neighbours of AA. Formulas there would be lost if the marks
    // were written back as a block of values wider than one column.
    b.sheet(kChart)->Cells(3, 26).setFormula(QStringLiteral("=A3"));
    b.sheet(kChart)->Cells(3, 28).setFormula(QStringLiteral("=B3"));
    ui::ScriptedAnswerer answers;
    // The second run starts from the marks the first one wrote, so it also shows that an existing
    // mark is not taken as a reason to mark.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(setup::markUsedAccounts(app::state()));
        expectMarks(b, rows);
        EXPECT_EQ(app::state().link.g_lastVoucherRow, 3);
        EXPECT_EQ(b.sheet(kChart)->Cells(3, 26).Formula(), QStringLiteral("=A3"));
        EXPECT_EQ(b.sheet(kChart)->Cells(3, 28).Formula(), QStringLiteral("=B3"));
    }
}

} // namespace
