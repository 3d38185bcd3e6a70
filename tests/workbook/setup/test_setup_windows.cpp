// The initialisation, protection and name-refresh windows driven as the user does.
#include "book.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/form.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/hooks.h"
#include "workbook/setup/init.h"
#include "workbook/setup/voucherlock.h"
#include "workbook/setup/ui/form9500.h"
#include "workbook/setup/ui/form9510.h"
#include "workbook/setup/ui/form9904.h"
#include "workbook/setup/ui/form9906.h"
#include "workbook/setup/ui/form9914.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using setuptest::Book;
using namespace setupui;

namespace {

// Swaps the hooks through which the setup windows reach the rest of the program for lambdas that
// count calls, so a test can tell what a window asked for without a main window existing. The
// counters start at zero for each test because gtest builds a new fixture object. They record how
// often a hook ran, not in which order.
struct SetupWindows : ::testing::Test {
    int mainShown = 0, mainHidden = 0, floating = 0, reloaded = 0;
    void SetUp() override {
        app::resetState();
        app::hooks().showMainWindow = [this] { ++mainShown; };
        setup::hooks().hideMainWindow = [this] { ++mainHidden; };
        setup::hooks().showFloatingWindow = [this] { ++floating; };
        setup::hooks().reloadMainWindowSettings = [this] { ++reloaded; };
    }
    void TearDown() override {
        // Windows go first, while the hooks still lead to live counters. The hooks are then
        // replaced by default-built ones, since the lambdas hold a pointer to this fixture and
        // must not be called once it is destroyed.
        ui::unloadAll();
        app::hooks() = app::Hooks();
        setup::hooks() = setup::Hooks();
        app::resetState();
    }
    // Pictures of the windows for a look by eye (set ZT_SCREENSHOT_DIR).
    static void shot(QWidget& w, const char* name) {
        // Without the variable nothing is grabbed. The folder has to exist beforehand, because
        // saving a pixmap creates no directories, and the result of the save is ignored, so a
        // picture that cannot be written does not fail the test.
        const QString dir = qEnvironmentVariable("ZT_SCREENSHOT_DIR");
        if (!dir.isEmpty()) w.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
    }
};

// Two words are accepted, in different ways: 999999 proceeds by itself on its last digit, itbvw
// waits for the button. The form is hidden on success rather than unloaded, which is why the
// reference f can be shown again further down.
TEST_F(SetupWindows, ConfirmationTypedOrByButton) {
    ui::ScriptedAnswerer answers;
    showNewAccountSet();
    Form9500& f = ui::form<Form9500>();
    shot(f, "form9500");
    QTest::keyClicks(f.Text1, QStringLiteral("99999"));
    EXPECT_TRUE(f.isVisible());
    QTest::keyClicks(f.Text1, QStringLiteral("9"));   // the sixth digit proceeds
    EXPECT_FALSE(f.isVisible());
    // The box is emptied on success; otherwise the next Show would start with the old digits in
    // front of whatever is typed.
    EXPECT_TRUE(f.Text1->text().isEmpty());
    ASSERT_TRUE(ui::isLoaded<form9510>());
    EXPECT_TRUE(ui::form<form9510>().isVisible());
    EXPECT_TRUE(ui::form<form9510>().Option1->isChecked());
    shot(ui::form<form9510>(), "form9510");
    ui::form<form9510>().Command4_Click();             // 关闭退出 closes and brings the panel back
    EXPECT_FALSE(ui::isLoaded<form9510>());
    EXPECT_EQ(mainShown, 1);

    f.Show();
    QTest::keyClicks(f.Text1, QStringLiteral("itbvw"));
    EXPECT_TRUE(f.isVisible());                        // typing alone does not take it
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    // The second window is unloaded here so that the loop below starts with it absent; its
    // isLoaded checks would otherwise see this one.
    ui::form<form9510>().Unload();

    // Each text is an accepted word with one space too many, so the comparison must not trim. The
    // text is set in one go because typing "999999 " key by key would already proceed at the sixth
    // digit.
    for (const char* text : {" 999999", "itbvw ", "999999 "}) {
        f.Show();
        f.Text1->setText(QString::fromUtf8(text));
        f.Command1_Click();
        EXPECT_TRUE(f.isVisible()) << text;
        EXPECT_FALSE(ui::isLoaded<form9510>()) << text;
    }
    // Covers the whole test: neither a refused text nor an accepted one brings up a message box.
    EXPECT_TRUE(answers.shown().empty());
}

TEST_F(SetupWindows, SystemChoiceInitialisesAndLeavesTheFloatingButton) {
    Book b(0);
    app::attachWorkbook(b.wb);
    ui::ScriptedAnswerer answers;
    form9510& f = ui::form<form9510>();
    f.Show();
    EXPECT_TRUE(f.Option2->text().contains(QStringLiteral("民间非营利组织会计制度")));   // the official name
    // One choice and one click carry the whole initialisation: the parameter in the program state,
    // the heading in V2 of the chart sheet, the closing of the window, one call to each of the
    // four hooks, and the final message are all checked from here.
    f.Option2->setChecked(true);
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_EQ(app::state().params.g_accountingSystem, 10);
    EXPECT_EQ(b.str(layout::kChartSheet, 2, 22), QStringLiteral("归属报表项目行次"));
    EXPECT_FALSE(ui::isLoaded<form9510>());
    EXPECT_EQ(mainShown, 1);
    EXPECT_EQ(mainHidden, 1);
    EXPECT_EQ(floating, 1);
    EXPECT_EQ(reloaded, 1) << "the panel's boxes must not keep the old unit name";
    EXPECT_EQ(answers.lastMessage(), setup::kInitialisedMessage);

    // The window was unloaded by its own button above, so it is asked for anew instead of going on
    // with f.
    form9510& again = ui::form<form9510>();
    again.Command3_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral(".xls")));
}

TEST_F(SetupWindows, ProtectionWindowGuardsAndStateLine) {
    Book b;
    b.sheet(layout::kSettingsSheet);
    std::vector<std::vector<QVariant>> rows;
    // The rows land in 3 to 22. i / 10 is 0 for the first ten and 1 for the rest, so row 12, the
    // limit typed below, is the last row of the first day.
    for (int i = 0; i < 20; ++i) rows.push_back({45627 + i / 10, "记-1", "摘要", 1002});   // 2024-12-01, 2024-12-02
    b.rows(layout::kVoucherSheet, 3, rows);
    app::attachWorkbook(b.wb);
    ui::ScriptedAnswerer answers;
    setup::hooks().hideMainWindow = [this] { ++mainHidden; };
    showVoucherProtection();
    Form9906& f = ui::form<Form9906>();
    EXPECT_EQ(mainHidden, 1);
    EXPECT_TRUE(f.Option1->isChecked());
    EXPECT_EQ(f.Combo1->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(f.Combo2->currentText(), QStringLiteral("12"));
    // On first opening an unprotected book the line is empty; after a removal, at the end of this
    // test, it carries kNotProtectedLine instead.
    EXPECT_TRUE(f.Label10->text().isEmpty());
    // setChecked runs the same handler as a click. A refused choice is put back, so the radio
    // buttons go on showing the real state of the sheet: Option1 while unprotected, Option3 while
    // protected.
    f.Option3->setChecked(true);                        // nothing to remove
    EXPECT_EQ(answers.lastMessage(), setup::kNotProtected);
    EXPECT_TRUE(f.Option1->isChecked());

    // Qt delivers focus events just to the active window, which a test run cannot count on, so the
    // event is also sent by hand. Entering the row box is what selects Option2.
    f.Text2->setFocus();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(f.Text2, &in);
    EXPECT_TRUE(f.Option2->isChecked());
    // Text2 takes the last row to protect and Text1 the password, which is typed again for the
    // removal below. Row 12 holds 45627, a day in December 2024, and the state line names that
    // month beside the row number.
    f.Text2->setText(QStringLiteral("12"));
    f.Text1->setText(QStringLiteral("1234"));
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("设置凭证表保护完成"));
    EXPECT_TRUE(f.Option3->isChecked());
    EXPECT_EQ(f.Label10->text(), QStringLiteral("提示：当前保护区域至 12 行。 （至2024年12月份）"));
    // after 确定 the window stays open in the panel's place, above the sheet window
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.standsInForPanel());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    shot(f, "form9906");
    f.Option1->setChecked(true);                        // already protected
    EXPECT_EQ(answers.lastMessage(), setup::kAlreadyProtected);
    EXPECT_TRUE(f.Option3->isChecked());

    f.Unload();
    EXPECT_EQ(mainShown, 1);
    Form9906& reopened = ui::form<Form9906>();          // the state comes from the workbook
    EXPECT_TRUE(reopened.Option3->isChecked());
    EXPECT_EQ(reopened.Label10->text(), QStringLiteral("提示：当前保护区域至 12 行。 （至2024年12月份）"));
    reopened.Text1->setText(QStringLiteral("1234"));
    reopened.Command1_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("解除凭证表保护完成"));
    EXPECT_TRUE(reopened.Option1->isChecked());
    EXPECT_EQ(reopened.Label10->text(), setup::kNotProtectedLine);
}

TEST_F(SetupWindows, NameRefreshBoxesAndSelectAll) {
    Book b;
    b.sheet(layout::kSettingsSheet);
    b.chart({{1002, 1, "银行存款"}});
    std::vector<std::vector<QVariant>> rows;
    // Six lines fill rows 3 to 8, all with the outdated name 旧 in column 5 while the chart calls
    // account 1002 银行存款. A refresh that works must replace that text.
    for (int i = 0; i < 6; ++i) rows.push_back({45627, "记-1", "摘要", 1002, "旧"});
    b.rows(layout::kVoucherSheet, 3, rows);
    app::attachWorkbook(b.wb);
    ui::ScriptedAnswerer answers;
    showNameRefresh();
    Form9914& f = ui::form<Form9914>();
    EXPECT_TRUE(f.Command3->isEnabled());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Two pixels of tolerance absorb the rounding that whole-number coordinates bring when a width
    // or height is even.
    EXPECT_NEAR(f.geometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(f.geometry().center().y(), screen.center().y(), 2);
    shot(f, "form9914");
    // The two bad inputs end differently. Empty boxes leave the window open for another try; a
    // start row that is not a number clears its box and hides the window. The floating count of 1
    // below shows that the first of them did not call the hook.
    f.Command1_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("请先填写完整  开始行和结束行"));
    EXPECT_TRUE(f.isVisible());
    f.Text1->setText(QStringLiteral("三"));
    f.Text2->setText(QStringLiteral("5"));
    f.Command1_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("错误提示：请在指定开始行位置输入数字，不可输入非数字内容。"));
    EXPECT_TRUE(f.Text1->text().isEmpty());
    EXPECT_FALSE(f.isVisible());
    // hidden with the panel: the floating button is the way back, after a stop as after a run
    EXPECT_EQ(floating, 1);
    // The window is hidden but still loaded, so the test goes on with the same object. Six lines
    // from row 3 give 3 + 6 - 1 = 8 as the end row.
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    EXPECT_EQ(f.Text1->text(), QStringLiteral("3"));
    EXPECT_EQ(f.Text2->text(), QStringLiteral("8"));
    f.Command1_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("更新完成!"));
    // Row 8 is the last row of the range, so this also proves that the end row is included.
    EXPECT_EQ(b.str(layout::kVoucherSheet, 8, 5), QStringLiteral("银行存款"));
    EXPECT_EQ(floating, 2);
    f.Unload();
    EXPECT_EQ(mainShown, 1);
}

// 选择全部 fills the boxes from the attachment it refreshes: the last voucher row, 3 for an
// empty 凭证表; without an account set it says so and leaves the boxes as typed, rather than
// filling them from the set attached before.
TEST_F(SetupWindows, NameRefreshSelectAllTakesTheAttachedSetsLastRow) {
    // text1 and text2 are what the boxes must hold after the click; an empty message means that no
    // box may appear at all.
    struct Case {
        const char* what;
        int lastVoucherRow;   // 0: 凭证表 empty; -1: no account set open
        QString text1, text2, message;
    };
    const std::vector<Case> cases = {
        {"vouchers to row 120", 120, "3", "120", ""},
        {"an empty 凭证表", 0, "3", "3", ""},
        {"no account set", -1, "7", "9", QStringLiteral("没有打开的账套文件，请先打开账套。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            Book b;
            b.sheet(layout::kSettingsSheet);
            std::vector<std::vector<QVariant>> rows;
            // Row 120 takes 118 lines, rows 3 to 120. For 0 and -1 the loop does not run and the
            // sheet stays without vouchers.
            for (int r = 3; r <= c.lastVoucherRow; ++r) rows.push_back({45627, "记-1", "摘要", 1002});
            b.rows(layout::kVoucherSheet, 3, rows);
            b.sheet(layout::kVoucherSheet);
            app::attachWorkbook(b.wb);
            app::AttachSpreadsheet();
            // 500 plays the last row remembered from the earlier set. Were the boxes filled from
            // that memory, Text2 would show 500 instead of the typed 9.
            if (c.lastVoucherRow < 0) app::state().link.g_lastVoucherRow = 500;   // the set closed below
            ui::ScriptedAnswerer answers;
            showNameRefresh();
            Form9914& f = ui::form<Form9914>();
            // 7 and 9 match none of the values a fill would give here, so boxes left alone can be
            // told from boxes filled.
            f.Text1->setText(QStringLiteral("7"));
            f.Text2->setText(QStringLiteral("9"));
            // The closing comes after the window is open, as when a user closes the set behind it.
            // Item 1 is taken repeatedly because the list shrinks with each closing, and b.wb is
            // cleared since its workbook is gone.
            if (c.lastVoucherRow < 0) {   // every workbook closed, also those earlier tests left
                while (b.app->WorkbooksCount() > 0) b.app->Workbooks(1)->Close(false);
                b.wb = nullptr;
            }
            f.Command2->click();
            if (c.message.isEmpty()) {
                EXPECT_TRUE(answers.messages().isEmpty()) << qPrintable(answers.messages().join(QLatin1Char('|')));
            } else {
                ASSERT_EQ(answers.messages().size(), 1);
                EXPECT_TRUE(answers.lastMessage().contains(c.message)) << qPrintable(answers.lastMessage());
            }
            EXPECT_EQ(f.Text1->text(), c.text1);
            EXPECT_EQ(f.Text2->text(), c.text2);
            // Unloaded while the book and the answerer still exist, so the next case begins with a
            // new window.
            f.Unload();
        }
        // Runs after the inner block has destroyed the book, so the next case does not start from
        // state that refers to it.
        app::resetState();
    }
}

// 开发专用 adds to 科目设置表 the accounts 凭证表 uses and says so; closing the window from its
// title bar brings the panel back.
TEST_F(SetupWindows, NameRefreshCompletesTheChart) {
    Book b;
    b.sheet(layout::kSettingsSheet);
    b.chart({{1002, 1, "银行存款", "资产类", "借"}});
    // Neither account is in the chart, which ends at row 3, so they are added in rows 4 and 5. The
    // voucher's full name 银行存款-工商银行 is cut to its last part, 工商银行, for the chart.
    b.rows(layout::kVoucherSheet, 3, {{45627, "记-1", "摘要", 100201, "银行存款-工商银行"}, {45627, "记-1", "摘要", 2202, "应付账款"}});
    app::attachWorkbook(b.wb);
    ui::ScriptedAnswerer answers;
    showNameRefresh();
    Form9914& f = ui::form<Form9914>();
    QTest::mouseClick(f.Command3, Qt::LeftButton);
    EXPECT_EQ(answers.messages(), QStringList({QStringLiteral("更新完成!")}));
    const QString chart = layout::kChartSheet;
    EXPECT_EQ(b.str(chart, 4, 1), QStringLiteral("100201"));
    EXPECT_EQ(b.str(chart, 4, 3), QStringLiteral("工商银行"));
    EXPECT_EQ(b.str(chart, 5, 1), QStringLiteral("2202"));
    EXPECT_EQ(b.str(chart, 5, 3), QStringLiteral("应付账款"));
    f.close();
    EXPECT_EQ(mainShown, 1);
}

// The tidy-up takes the rows of the selection, whichever columns it covers.
TEST_F(SetupWindows, NumberTidyUsesTheSelectedRows) {
    Book b;
    b.sheet(layout::kSettingsSheet);
    b.setting(18, QStringLiteral("记-"));
    std::vector<std::vector<QVariant>> rows;
    // Row r holds 记-(r - 2), so the selected rows 7 and 8 carry numbers 5 and 6. Shifted by 10
    // they become 15 and 16, while rows 3 to 6 must keep theirs. The selection lies in columns D
    // and E, away from the numbers in column B.
    for (int i = 1; i <= 6; ++i) rows.push_back({45352, QStringLiteral("记-%1").arg(i), "摘要", 1002});
    b.rows(layout::kVoucherSheet, 3, rows);
    sheet::Worksheet* vouchers = b.sheet(layout::kVoucherSheet);
    vouchers->Activate();
    vouchers->setSelection({7, 4, 8, 5}, {7, 4});                // D7:E8: rows 7 and 8
    app::attachWorkbook(b.wb);
    ui::ScriptedAnswerer answers;
    showNumberTidy();
    Form9904& f = ui::form<Form9904>();
    ASSERT_EQ(f.Combo1->count(), 10);
    EXPECT_EQ(f.Combo1->itemText(0), QStringLiteral("-5"));
    EXPECT_EQ(f.Combo1->itemText(9), QStringLiteral("5"));
    EXPECT_EQ(f.Combo1->currentText(), QStringLiteral("1"));
    shot(f, "form9904");
    // 10 is not among the listed values. setCurrentText accepts such a text just when the combo
    // box is editable, so the result below also depends on the box staying editable.
    f.Combo1->setCurrentText(QStringLiteral("10"));
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("完成。"))) << answers.lastMessage().toStdString();
    QStringList numbers;
    for (int r = 3; r <= 8; ++r) numbers << b.str(layout::kVoucherSheet, r, 2);
    EXPECT_EQ(numbers, QStringList({"记-1", "记-2", "记-3", "记-4", "记-15", "记-16"}));
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    EXPECT_FALSE(ui::isLoaded<Form9904>());
    EXPECT_EQ(mainShown, 1);
}

} // namespace

