// The account-name refresh of 凭证表 column E.
#include "book.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/namerefresh.h"
#include "workbook/setup/ui/commands.h"

#include <gtest/gtest.h>

using setuptest::Book;

namespace {

const QString kV = layout::kVoucherSheet;

// Chart and items are rebuilt for each test on a cleared application state. SetUp fills whatever
// workbook b.wb points to, so a test may swap the book and call it again.
struct NameRefresh : ::testing::Test {
    Book b;
    void SetUp() override {
        app::resetState();
        b.sheet(layout::kSettingsSheet);
        // Numeric and text codes are mixed on purpose: a voucher code must match either form. The
        // full name joins the levels, so 10020101 gives 银行存款-工商银行-基本户.
        b.chart({{1002, 1, "银行存款"},
                 {100201, 2, "工商银行"},
                 {10020101, 3, "基本户"},
                 {"1122", 1, "应收账款"},                        // a code kept as text
                 {"10020101010101010101", 1, "长码一"},          // 20 digits: never one with the next
                 {"10020101010101010102", 1, "长码二"}});
        // These codes nest by prefix, 1001 within 1001001 within 100100101. The level 1 heading 客户
        // does not appear in the expected names.
        b.rows(layout::kItemSheet, 3, {{1, 1, "客户"}, {1001, 2, "甲公司"}, {1001001, 3, "北京分部"}, {100100101, 4, "海淀"}});
    }
    // Keeps a flag set by one test, such as g_importRunning, from reaching the next.
    void TearDown() override { app::resetState(); }
    // Voucher lines from row 3: code (D), item (M), old name (E).
    void lines(const std::vector<std::vector<QVariant>>& rows) {
        int r = 3;
        for (const auto& row : rows) {
            b.rows(kV, r, {{45292, "记-1", "摘要", row[0], row.size() > 2 ? row[2] : QVariant(QStringLiteral("旧"))}});
            // Twelve null values pad the row so that the item lands in column 13 (M). The tests
            // rely on them leaving the cells written just above untouched.
            if (row.size() > 1 && !row[1].isNull()) b.rows(kV, r, {{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                                                    QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                                                    QVariant(), QVariant(), row[1]}});
            ++r;
        }
    }
    QString name(int r) { return b.str(kV, r, 5); }
};

TEST_F(NameRefresh, FullNamesWithItemsAndCodesAsTextOrNumbers) {
    // Rows 3 to 12, matched by position with the names wanted below. An unknown item (9999) yields
    // the bare account name, a blank code keeps the old name, spaces around a code are ignored,
    // and an item cell may carry its name after the code.
    lines({{10020101},
           {1002},
           {1122, 1001001},
           {1122},
           {1122, 9999},
           {QStringLiteral(" 1002 ")},
           {QVariant(), QVariant(), QStringLiteral("空代码保留")},
           {1122, QStringLiteral("100100101 海淀")},
           {QStringLiteral("10020101010101010102")},
           {1122, 1001}});
    // A formula in the neighbouring column F shows whether the refresh writes back more than the
    // names.
    b.sheet(kV)->Cells(3, 6).setFormula(QStringLiteral("=1+1"));
    ui::ScriptedAnswerer answers;
    ASSERT_TRUE(setup::refreshAccountNames(app::state(), 1, 100));
    const QStringList want = {"银行存款-工商银行-基本户", "银行存款", "应收账款【甲公司-北京分部】", "应收账款", "应收账款", "银行存款",
                              "空代码保留", "应收账款【甲公司-北京分部-海淀】", "长码二", "应收账款【甲公司】"};
    for (int i = 0; i < want.size(); ++i) EXPECT_EQ(name(3 + i), want[i]) << i;
    EXPECT_EQ(answers.messages(), QStringList({QStringLiteral("更新完成!")}));
    EXPECT_EQ(b.sheet(kV)->Cells(3, 6).Formula(), QStringLiteral("=1+1"));
    // Row 8 holds " 1002 " as text; matching it must not turn the cell into a number.
    EXPECT_TRUE(b.at(kV, 8, 4).isText());
}

// The sixth unmatched code ends the refresh at its row; the rows before are written.
TEST_F(NameRefresh, SixthUnmatchedCodeEndsTheRun) {
    // The unknown codes stand in rows 4 to 8 and in row 10. The first five are each reported and
    // passed over, so row 9 is still named; the one in row 10 ends the run before row 11.
    lines({{1002}, {9001}, {9002}, {9003}, {9004}, {9005}, {1002}, {9006}, {1002}});
    ui::ScriptedAnswerer answers;
    ASSERT_TRUE(setup::refreshAccountNames(app::state(), 3, 11));
    QStringList want;
    for (int r : {4, 5, 6, 7, 8})
        want << QStringLiteral("提示：发现凭证表中，第 %1 行的科目代码可能有误，在科目设置表中未找到此代码，请检查后重新开始。").arg(r);
    // The sixth unknown code gets this general notice instead of its row number, and the run still
    // finishes with the completion message and returns true.
    want << QStringLiteral("无法自动补全的科目太多，暂时不再提示。") << QStringLiteral("更新完成!");
    EXPECT_EQ(answers.messages(), want);
    EXPECT_EQ(name(3), QStringLiteral("银行存款"));
    EXPECT_EQ(name(9), QStringLiteral("银行存款"));
    EXPECT_EQ(name(11), QStringLiteral("旧"));
}

TEST_F(NameRefresh, RangeClampedAndImportSilent) {
    lines({{1002}, {1002}, {1002}});
    // With this flag set even the completion message is held back.
    app::state().flags.g_importRunning = -1;
    ui::ScriptedAnswerer answers;
    ASSERT_TRUE(setup::refreshAccountNames(app::state(), 4, 9999));
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_EQ(name(3), QStringLiteral("旧"));
    EXPECT_EQ(name(5), QStringLiteral("银行存款"));
}

// Refusals write nothing: start after end, duplicate chart or item codes, protected rows.
TEST_F(NameRefresh, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(Book&)> spoil;
        double start, end;
        QString message;
    };
    // In the second case the end is cut to the last voucher row, 5, before the comparison, hence
    // "50 after 5" and not 60. Item 01001 counts as a repeat of 1001 despite its leading zero. The
    // protected rows 1 to 4 overlap only part of 3 to 5, yet row 5 stays unwritten too.
    const std::vector<Case> cases = {
        {"start after end", [](Book&) {}, 5, 4, QStringLiteral("开始行 5 在结束行 4 之后")},
        {"beyond the last line", [](Book&) {}, 50, 60, QStringLiteral("开始行 50 在结束行 5 之后")},
        {"chart code twice", [](Book& b) { b.chart({{1002, 1, "银行存款"}, {1002, 1, "重复"}}); }, 3, 5,
         QStringLiteral("科目设置表第 3 行和第 4 行的科目编码“1002”相同")},
        {"item code twice", [](Book& b) { b.rows(layout::kItemSheet, 7, {{"01001", 3, "又一个"}}); }, 3, 5,
         QStringLiteral("错误提示：  程序在运行过程中发现以下错误，请检查确认后处理： 项目核算表中第  7  行，核算项目代码 01001有重复，请检查修改。")},
        {"protected", [](Book& b) { b.setting(22, 1); b.setting(24, 4); }, 3, 5, QStringLiteral("凭证表第 1 至 4 行设置了数据保护")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book fresh;
        std::swap(b.wb, fresh.wb);   // a fresh book per case, the fixture's own closes with `fresh`
        SetUp();
        lines({{1002}, {1002}, {1002}});
        // Runs after the base data is in place, since it overwrites or adds to it.
        c.spoil(b);
        {
            // the refresh itself hands the stop back with its message and shows nothing of it
            ui::ScriptedAnswerer quiet;
            // Attaching first sets g_lastVoucherRow, which the next line passes on as the limit of
            // the range.
            app::AttachSpreadsheet();
            const setup::NameRefreshResult res = setup::refreshNames({b.wb, app::state().link.g_lastVoucherRow, c.start, c.end, ui::facadeTalk()});
            EXPECT_TRUE(res.stop.contains(c.message)) << res.stop.toStdString();
            EXPECT_TRUE(res.error);
            EXPECT_TRUE(quiet.shown().empty());
        }
        // A new answerer, so the single dialog counted below comes from the command alone.
        ui::ScriptedAnswerer answers;
        EXPECT_FALSE(setup::refreshAccountNames(app::state(), c.start, c.end));
        EXPECT_EQ(answers.shown().size(), 1u);
        EXPECT_TRUE(answers.lastMessage().contains(c.message)) << answers.lastMessage().toStdString();
        // Checked after both calls, so neither may have written a name.
        for (int r = 3; r <= 5; ++r) EXPECT_EQ(name(r), QStringLiteral("旧"));
    }
}

} // namespace
