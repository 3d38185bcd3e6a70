// The voucher-number tidy-up with its attachment folders.
#include "book.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "support/test_env.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/renumber.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using setuptest::Book;

namespace {

// Shifts voucher numbers over a range of rows and checks that the attachment folders named after
// them move along. Scene builds a workbook with the voucher word 记-, writes the lines, saves it to
// a scratch folder and attaches it to the application. Folders are made beside the saved workbook,
// each holding a file with the folder's first name, so a later look at the file tells which folder
// ended up where. Refused shifts must leave both numbers and folders as they were.
const QString kV = layout::kVoucherSheet;

// An account set saved in a scratch folder, so that its attachment folders have a place.
struct Scene {
    Book b;
    zt::test::ScratchDir dir;
    Scene() {
        b.sheet(layout::kSettingsSheet);
        b.setting(18, QStringLiteral("记-"));
    }
    // Lines from row 3: month (of 2024) and 凭证号.
    void lines(const std::vector<std::pair<int, QString>>& rows) {
        int r = 3;
        // The first pair goes to row 3, so pair i, counted from 0, is row 3 + i; the row numbers
        // in the tests rest on this.
        for (const auto& [month, no] : rows) b.rows(kV, r++, {{vb::DateSerial(2024, month, 10), no, "摘要", 1002}});
        b.wb->SaveAs(dir.file(QStringLiteral("账套.xlsx")));
        app::attachWorkbook(b.wb);
    }
    QString folder(const QString& name) const { return dir.file(QStringLiteral("附件扫描/") + name); }
    // A folder holding one file named after the voucher it was made for.
    void makeFolder(const QString& name) {
        // The name is month and number, such as "2024-03 记-5", and must match what the renumbering
        // derives from the date and 凭证号 of a line.
        QDir().mkpath(folder(name));
        QFile f(folder(name) + QStringLiteral("/") + name + QStringLiteral(".jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpg");
    }
    QString no(int r) { return b.str(kV, r, 2); }
};

// Inheriting Scene gives every test its own workbook and folder. The state is reset before the
// test body calls lines(), so the reset does not undo the attaching.
struct Renumber : ::testing::Test, Scene {
    void SetUp() override { app::resetState(); }
    void TearDown() override { app::resetState(); }
};

TEST_F(Renumber, ShiftUpAndDownWithFolders) {
    // March: 记-1 .. 记-3, 记-5 (two lines), 记-6, 记-7; a 转 voucher among them; April 记-8
    lines({{3, "记-1"}, {3, "记-2"}, {3, "记-3"}, {3, "记-5"}, {3, "记-5"}, {3, "转-3"}, {3, "记-6"}, {3, "记-7"}, {4, "记-8"}});
    for (const char* n : {"2024-03 记-5", "2024-03 记-6", "2024-03 记-7"}) makeFolder(QString::fromUtf8(n));
    ui::ScriptedAnswerer answers;
    // The range is given backwards, 10 to 6, and is still taken as rows 6 to 10. Targets overlap
    // sources: 记-5 moves to 记-6 while 记-6 moves to 记-7, so a plain rename in ascending order would
    // hit a folder that has not moved yet.
    ASSERT_TRUE(setup::renumberVouchers(b.wb, 10, 6, 1, true, {}, ui::facadeTalk()));
    // Row 8 keeps 转-3 because its word differs. Row 10 becomes 记-8 beside the 记-8 of row 11
    // without a clash, since that one belongs to April.
    EXPECT_EQ(QStringList({no(6), no(7), no(8), no(9), no(10), no(11)}),
              QStringList({"记-6", "记-6", "转-3", "记-7", "记-8", "记-8"}));
    for (auto [now, was] : {std::pair{"2024-03 记-6", "2024-03 记-5"}, {"2024-03 记-7", "2024-03 记-6"}, {"2024-03 记-8", "2024-03 记-7"}})
        EXPECT_TRUE(QFile::exists(folder(QString::fromUtf8(now)) + QStringLiteral("/") + QString::fromUtf8(was) + QStringLiteral(".jpg"))) << now;
    EXPECT_FALSE(QDir(folder(QStringLiteral("2024-03 记-5"))).exists());
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("完成。\r\n修改了 4 行凭证的凭证号（第 6 至 10 行），重命名了 3 个附件扫描文件夹。"));

    ASSERT_TRUE(setup::renumberVouchers(b.wb, 6, 10, -2, true, {}, ui::facadeTalk()));   // back down past the deleted 记-4
    // With -2, 记-6, 记-7 and 记-8 become 记-4, 记-5 and 记-6. The last takes a number that is in use
    // until the same run frees it.
    EXPECT_EQ(QStringList({no(6), no(7), no(9), no(10)}), QStringList({"记-4", "记-4", "记-5", "记-6"}));
    for (auto [now, was] : {std::pair{"2024-03 记-4", "2024-03 记-5"}, {"2024-03 记-5", "2024-03 记-6"}, {"2024-03 记-6", "2024-03 记-7"}})
        EXPECT_TRUE(QFile::exists(folder(QString::fromUtf8(now)) + QStringLiteral("/") + QString::fromUtf8(was) + QStringLiteral(".jpg"))) << now;
    EXPECT_EQ(no(11), QStringLiteral("记-8"));
}

TEST_F(Renumber, PlainNumbersTypedAmountsAndNoFolders) {
    lines({{3, "记-05"}, {3, "记-9"}});
    makeFolder(QStringLiteral("2024-03 记-05"));
    EXPECT_EQ(setup::shiftAmount(QStringLiteral("10")), 10);
    EXPECT_EQ(setup::shiftAmount(QStringLiteral("2.5")), 2);
    // Fractions are not simply cut off: -1.5 gives -2, not -1. Text that is no number gives 0.
    EXPECT_EQ(setup::shiftAmount(QStringLiteral("-1.5")), -2);
    EXPECT_EQ(setup::shiftAmount(QStringLiteral("加一")), 0);
    ui::ScriptedAnswerer answers;
    ASSERT_TRUE(setup::renumberVouchers(b.wb, 3, 3, 1, false, {}, ui::facadeTalk()));
    // The number is read as 5 and written back without its leading zero, so 记-05 plus 1 is 记-6.
    EXPECT_EQ(no(3), QStringLiteral("记-6"));
    // The fifth argument was false here, so the folder keeps its old name although the number
    // changed.
    EXPECT_TRUE(QDir(folder(QStringLiteral("2024-03 记-05"))).exists());
    ASSERT_TRUE(setup::renumberVouchers(b.wb, 4, 4, 0, true, {}, ui::facadeTalk()));   // 0 rewrites nothing that is plain already
    EXPECT_EQ(no(4), QStringLiteral("记-9"));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("没有需要修改的凭证号")));
}

// Each refusal names rows and numbers and changes neither numbers nor folders.
TEST_F(Renumber, Refusals) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> spoil;
        int first, last, shift;
        QString message;
    };
    const std::vector<Case> cases = {
        {"repeats a number outside", [](Scene&) {}, 5, 6, 1, QStringLiteral("第 6 行 记-3 改为 记-4 后与未选中的第 7 行（2024-03）重号")},
        {"below one", [](Scene&) {}, 3, 4, -1, QStringLiteral("第 3 行 记-1")},
        {"folder in the way", [](Scene& t) { t.makeFolder(QStringLiteral("2024-03 记-5")); }, 7, 7, 1,
         QStringLiteral("第 7 行 记-5 的文件夹“2024-03 记-5”已存在")},
        {"word with a separator", [](Scene& t) { t.b.setting(18, QStringLiteral("记/")); }, 3, 7, 1, QStringLiteral("含有“/”")},
        {"protected rows", [](Scene& t) { t.b.setting(22, 1); t.b.setting(24, 5); }, 5, 7, 5,
         QStringLiteral("凭证表第 1 至 5 行设置了数据保护，整理凭证号要修改的第 5 至 5 行")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::resetState();
        Scene t;
        t.lines({{3, "记-1"}, {3, "记-2"}, {3, "记-3"}, {3, "记-3"}, {3, "记-4"}, {4, "记-1"}});
        t.makeFolder(QStringLiteral("2024-03 记-4"));
        // The spoiling comes after the lines are saved and attached, so each case starts from the
        // same sound account set and differs in one thing.
        c.spoil(t);
        ui::ScriptedAnswerer answers;
        EXPECT_FALSE(setup::renumberVouchers(t.b.wb, c.first, c.last, c.shift, true, {}, ui::facadeTalk()));
        EXPECT_TRUE(answers.lastMessage().contains(c.message)) << answers.lastMessage().toStdString();
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("凭证号和附件扫描文件夹都未作修改")) || QString::fromUtf8(c.what) == "protected rows");
        EXPECT_EQ(QStringList({t.no(3), t.no(4), t.no(5), t.no(6), t.no(7), t.no(8)}),
                  QStringList({"记-1", "记-2", "记-3", "记-3", "记-4", "记-1"}));
        EXPECT_TRUE(QDir(t.folder(QStringLiteral("2024-03 记-4"))).exists());
    }
}

} // namespace
