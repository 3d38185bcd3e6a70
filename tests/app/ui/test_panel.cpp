// The main panel offscreen: tab pages, hover states, the settings, report and fixed-asset
// pages on account sets, commands waiting for their areas, and the floating button.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "app/core/panelcommands.h"
#include "app/fixtures.h"
#include "app/ui/form9000.h"
#include "app/ui/form9001.h"
#include "app/ui/opening.h"
#include "app_fixture.h"
#include "platform/sheet/model.h"
#include "platform/sys/shell.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "support/test_env.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/macros.h"
#include "sheetlayout/settingsrows.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

using namespace zt::test;

namespace {

// Adds to the shared window environment what the panel would otherwise reach outside the test:
// ending the program does nothing, no installed programs are reported, the panel's command hooks
// start empty, and what would be opened through the shell is recorded in shellTarget.
struct Panel : AppWindowTest {
    QString shellTarget;

    void SetUp() override {
        // The base set-up has to run first, because it replaces app::hooks() with a fresh object;
        // the two hooks set below would be lost if they were assigned before it.
        AppWindowTest::SetUp();
        app::hooks().endProgram = [] {};
        app::hooks().installedPrograms = [] { return QList<sys::InstalledProgram>{}; };
        // Empty hooks are the state the tests build on: a command whose hook is unset is laid out
        // disabled, and a test fills in just the hooks it wants to see run.
        app::panelHooks() = app::PanelHooks{};
        sys::setShellRecorder(&shellTarget);
    }
    void TearDown() override {
        // The base unloads the windows and closes the workbooks while the panel hooks and the
        // shell recorder are still in place, so anything a closing window does still meets the
        // test's own environment. The recorder is taken away last, since it points at a member
        // that dies with the fixture.
        AppWindowTest::TearDown();
        app::panelHooks() = app::PanelHooks{};
        sys::setShellRecorder(nullptr);
    }

    // The sample account set opened as the start window opens it, the panel shown.
    sheet::Workbook* openSample() {
        // The account set is opened from a copy in the scratch folder, so the built template is
        // not changed. An existing copy is kept, which matters because QFile::copy does not
        // overwrite and would fail on a second call.
        const QString path = home.file(QStringLiteral("示例账套.xlsx"));
        if (!QFile::exists(path)) {
            EXPECT_TRUE(QFile::copy(templates() + QStringLiteral("/示例账套.xlsx"), path));
        }
        app::openWorkbookAccountSet(path, app::OpeningKind::StartWindow);
        // Messages raised while opening are dropped, so the counts a test makes later start from
        // zero.
        answers.clear();
        return app::state().link.g_workbook;
    }
    // A built account set attached, the panel loaded and shown.
    Form9000& panelWith(sheet::Workbook* wb) {
        // The workbook is attached before the panel is created, so the panel already finds it when
        // it loads. As in openSample, messages from getting this far are cleared before the test
        // begins.
        app::attachWorkbook(wb);
        Form9000& p = ui::form<Form9000>();
        p.Show();
        answers.clear();
        return p;
    }
    // Asks for the control's own hidden state. isVisible would also be false while the panel
    // itself is not shown, and several tests look at controls of a panel that they never show.
    static bool shown(QWidget* w) { return !w->isHidden(); }
    // Where a control stands, compared in pixels with a place given in twips.
    static QPoint at(double left, double top) { return {ui::twips(left), ui::twips(top)}; }
};

} // namespace

// Clicks through six tabs on one panel and checks two things for each: the page's own controls are
// shown, and the controls that belong to other pages are hidden. A control listed for two pages,
// such as Label60, has to appear on both of them.
TEST_F(Panel, TabsShowTheirOwnPageOnly) {
    Form9000& p = panelWith(newAccountSet({QStringLiteral("固定资产表")}));
    using Handler = void (Form9000::*)();
    // A control that is in none of these lists is not checked, so a control added to a page should
    // be added to its list here as well.
    struct Case {
        const char* tab;
        Handler click;
        std::vector<QWidget*> own;
    } cases[] = {
        {"帮助", &Form9000::Label3_Click, {p.Label43, p.Label40, p.Label60, p.Command27, p.Command29}},
        {"凭证", &Form9000::Label2_Click, {p.Label5, p.Label41, p.Label42, p.Label53, p.Label58, p.Label71, p.Label77,
                                           p.Label80, p.Label81, p.Label82, p.Label60, p.Label62, p.Label63, p.Label67,
                                           p.Label78, p.Text6, p.Text9, p.Image6}},
        {"设置", &Form9000::Label8_Click, {p.Label29, p.Label30, p.Label31, p.Label32, p.Text1, p.Text2, p.Text3, p.Text4,
                                           p.Text5, p.Command3, p.Command5, p.Command7, p.Label75}},
        {"固资", &Form9000::Label54_Click, {p.Label55, p.Label56, p.Label57}},
        {"报表", &Form9000::Label6_Click, {p.Label12, p.Label13, p.Label4, p.Label9, p.Label10, p.Label11, p.Command2,
                                           p.Command8, p.Command19, p.Command25, p.Image3, p.Command4, p.Command6,
                                           p.Command15, p.monthLabels[0], p.quarterLabels[3]}},
        {"账簿", &Form9000::Label7_Click, {p.List1, p.Label1}},
    };
    // The union of the lists is what has to be hidden, less the current page's own. Label60 gets
    // in twice, which merely repeats a check.
    std::vector<QWidget*> all;
    for (const Case& c : cases) all.insert(all.end(), c.own.begin(), c.own.end());
    // Each page is reached from the one before it in the table, without a reset in between, so a
    // control the previous page left showing is caught here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        (p.*c.click)();
        // Each tab click also restores the plain panel size of 9600 by 4850 twips.
        EXPECT_EQ(p.height(), ui::twips(4850));
        EXPECT_EQ(p.width(), ui::twips(9600));
        for (QWidget* w : c.own) EXPECT_TRUE(shown(w)) << w->objectName().toStdString();
        for (QWidget* w : all)
            if (std::find(c.own.begin(), c.own.end(), w) == c.own.end()) {
                EXPECT_FALSE(shown(w)) << w->objectName().toStdString();
            }
        ASSERT_NE(p.selectedTab(), nullptr);
        EXPECT_EQ(p.selectedTab()->text().trimmed(), QString::fromUtf8(c.tab));
        EXPECT_TRUE(shown(p.Image2)) << "the fold-up button stands on every page";
    }
}

// Label60 is one control shared by two pages, at a different place on each. Either tab handler has
// to move it, because it may come from the other page or from a page that had hidden it.
TEST_F(Panel, ServiceLinkMovesBetweenVoucherAndHelpPages) {
    Form9000& p = panelWith(newAccountSet());
    p.Label3_Click();
    EXPECT_EQ(p.Label60->pos(), at(720, 2900));
    p.Label2_Click();
    EXPECT_EQ(p.Label60->pos(), at(4620, 950));
    p.Label3_Click();
    // The detour over the settings page leaves Label60 hidden with its help-page position; the
    // voucher tab then has to both show it and move it back.
    p.Label8_Click();
    EXPECT_FALSE(shown(p.Label60));
    p.Label2_Click();
    EXPECT_EQ(p.Label60->pos(), at(4620, 950));
    EXPECT_EQ(p.Label5->pos(), at(720, 1000));
    EXPECT_EQ(p.Image6->pos(), at(4620, 2390));
}

// Hover and selection are two separate looks. A hovered tab gets back style 1 with colour
// 0xFFC0C0, the selected one back style 1 with 0x80C0FF, and the reset must take away the first
// without touching the second.
TEST_F(Panel, TabHoverAndBackgroundReset) {
    Form9000& p = panelWith(newAccountSet());
    p.Label2_Click();
    p.Label7->onEnter();
    p.Label8->onEnter();   // straight from one tab onto the next: both stay highlighted
    EXPECT_EQ(ui::backStyle(p.Label7), 1);
    EXPECT_EQ(ui::backColor(p.Label7), 0xFFC0C0);
    EXPECT_EQ(ui::backStyle(p.Label8), 1);
    p.Label2->onEnter();   // the selected tab keeps its look
    EXPECT_EQ(ui::backColor(p.Label2), 0x80C0FF);
    // The handler for the bare background clears both hovered tabs at once. Remembering just the
    // last tab entered would leave Label7 highlighted, since the pointer went from it to Label8
    // with no background between them.
    p.Form_MouseMove();
    EXPECT_EQ(ui::backStyle(p.Label7), 0);
    EXPECT_EQ(ui::backStyle(p.Label8), 0);
    EXPECT_EQ(ui::backStyle(p.Label2), 1);
    EXPECT_EQ(p.selectedTab(), p.Label2);

    // Content controls: bold items, coloured service links, all reset by the background.
    p.Label5->onEnter();
    p.Label60->onEnter();
    p.Label63->onEnter();
    EXPECT_TRUE(ui::isBold(p.Label5));
    EXPECT_EQ(ui::backColor(p.Label60), 0xFFC0C0);
    EXPECT_EQ(ui::backColor(p.Label63), 0xFFC0C0);
    p.Form_MouseMove();
    EXPECT_FALSE(ui::isBold(p.Label5));
    // The two service links go back to different resting colours, 0xFF00 and 0x80FF, so the reset
    // has to know the colour of each label and cannot use a common one.
    EXPECT_EQ(ui::backColor(p.Label60), 0xFF00);
    EXPECT_EQ(ui::backColor(p.Label63), 0x80FF);
}

TEST_F(Panel, TabSelectedByAnotherWindowLooksSelected) {
    Form9000& p = panelWith(newAccountSet());
    // Label6 begins without a fill, so no earlier hover can have prepared the change of selection
    // that follows.
    ASSERT_EQ(ui::backStyle(p.Label6), 0);
    p.Label6_Click();   // as the first-use guide calls it, without the pointer on the tab
    EXPECT_EQ(p.selectedTab(), p.Label6);
    // The tab selected before has to give up its fill in the same call, or two tabs would look
    // selected.
    EXPECT_EQ(ui::backStyle(p.Label2), 0);
}

// The pointer leaving the panel (the sheet window becoming active) or moving over its bare
// background resets the hover states; the period labels must not come back on other pages.
TEST_F(Panel, PeriodLabelsStayOnTheReportPage) {
    sheet::Workbook* wb = newAccountSet();
    // One voucher dated 9 March 2024 gives the report page a period to show. The last checks look
    // for that month and its quarter.
    putVoucher(wb, 3, 2024, 3, 9, QStringLiteral("1001"));
    Form9000& p = panelWith(wb);
    p.Label6_Click();
    ASSERT_TRUE(shown(p.monthLabels[0]));
    using Handler = void (Form9000::*)();
    const std::pair<const char*, Handler> others[] = {{"设置", &Form9000::Label8_Click}, {"凭证", &Form9000::Label2_Click},
                                                      {"固资", &Form9000::Label54_Click}, {"帮助", &Form9000::Label3_Click},
                                                      {"账簿", &Form9000::Label7_Click}};
    for (const auto& [tab, click] : others) {
        SCOPED_TRACE(tab);
        // Going back to the report page first makes the period labels visible again, so each
        // switch to another tab really has something to hide.
        p.Label6_Click();
        (p.*click)();
        // Both ways of resetting the hover states are tried on the new page: the event Qt sends
        // when the pointer leaves the panel, and the background handler called directly. Neither
        // may show a period label there.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&p, &leave);
        p.Form_MouseMove();
        std::vector<QWidget*> period{p.Label65, p.Label66, p.Label83};
        period.insert(period.end(), p.monthLabels.begin(), p.monthLabels.end());
        period.insert(period.end(), p.quarterLabels.begin(), p.quarterLabels.end());
        period.insert(period.end(), p.yearLabels.begin(), p.yearLabels.end());
        for (QWidget* w : period) EXPECT_FALSE(shown(w)) << w->objectName().toStdString();
    }
    // Back on the report page the labels show again, as the period has them.
    p.Label6_Click();
    p.Form_MouseMove();
    // The arrays count from 0, so index 2 is March and index 0 the first quarter.
    EXPECT_TRUE(shown(p.monthLabels[2]));
    EXPECT_TRUE(shown(p.quarterLabels[0]));
}

// The panel is taken straight from ui::form here, with no workbook attached and none open. The tab
// has to say so in one message, still lay its page out, and put back the state set just below.
TEST_F(Panel, VoucherTabWithoutWorkbookSaysSoOnce) {
    Form9000& p = ui::form<Form9000>();
    // Set to a value the voucher tab must reset to 0, so the check further down cannot pass on a
    // leftover default.
    app::state().flags.g_showAuxDetail = 1;
    app::spreadsheetApplication().ScreenUpdating = false;   // left off by an interrupted command
    p.Label2_Click();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("提示： 你好，发现在打开本财务软件前")));
    EXPECT_TRUE(shown(p.Label5));
    // Screen updating comes back on even though there is no workbook to go on with; the early way
    // out must not skip it, or the sheet windows would stay frozen.
    EXPECT_TRUE(app::spreadsheetApplication().ScreenUpdating);
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 0);

    answers.clear();
    p.Label3_Click();
    p.Label54_Click();
    EXPECT_TRUE(answers.messages().isEmpty()) << "help and fixed-asset pages say nothing";
}

TEST_F(Panel, VoucherTabBringsTheVoucherSheetToTheFront) {
    sheet::Workbook* wb = newAccountSet();
    Form9000& p = panelWith(wb);
    // Another sheet is put in front first, so the voucher sheet being active afterwards is the
    // work of the tab click.
    wb->Sheets(layout::kChartSheet)->Activate();
    p.Label2_Click();
    EXPECT_EQ(wb->ActiveSheet()->Name(), layout::kVoucherSheet);
    EXPECT_TRUE(answers.messages().isEmpty());
}

// Follows the unit name from the box to each place it has to reach: the settings row, the voucher
// heading, the balance sheet's A3 and the program's own state. It also checks that selecting the
// page again reloads the boxes from the workbook.
TEST_F(Panel, SettingsPageSavesUnitNameIntoHeaders) {
    sheet::Workbook* wb = newAccountSet({QStringLiteral("科目余额表"), QStringLiteral("资产负债表")});
    layout::settings::setSetting(*wb, layout::settings::UnitName, QStringLiteral("旧名称"));
    // A preparer stored as a number must show as "123" in the box, with no decimals added.
    layout::settings::setSetting(*wb, layout::settings::Preparer, 123.0);
    // The settings tab brings the chart sheet to the front, and a hidden sheet has to be made
    // visible before that.
    wb->Sheets(layout::kChartSheet)->setVisible(sheet::xlSheetHidden);
    Form9000& p = panelWith(wb);

    p.Label8_Click();
    EXPECT_EQ(p.Text1->text(), QStringLiteral("旧名称"));
    EXPECT_EQ(p.Text4->text(), QStringLiteral("123"));
    EXPECT_FALSE(shown(p.Label33));
    EXPECT_EQ(wb->Sheets(layout::kChartSheet)->Visible(), sheet::xlSheetVisible);
    EXPECT_EQ(wb->ActiveSheet()->Name(), layout::kChartSheet);

    p.Text1->setText(QStringLiteral("新单位有限公司"));
    p.Text2->setText(QStringLiteral("张三"));
    // The handler runs with all the boxes filled from the workbook, two of them retyped. The
    // confirmation, Label33, was hidden by the tab click and appears only once the save has gone
    // through.
    p.Command3_Click();
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_TRUE(shown(p.Label33));
    EXPECT_EQ(layout::settings::settingText(*wb, layout::settings::UnitName), QStringLiteral("新单位有限公司"));
    EXPECT_EQ(layout::settings::settingText(*wb, layout::settings::Head), QStringLiteral("张三"));
    // The heading cell receives a formula and not the name as text, so what it shows is worked out
    // from the workbook when it is calculated.
    EXPECT_EQ(wb->Sheets(layout::kVoucherSheet)->Cells(1, layout::kVoucherUnitColumn).Formula(),
              layout::voucherUnitFormula());
    EXPECT_EQ(p.Label33->text(), QStringLiteral("以上信息已写入账套，保存工作簿后生效。"));
    EXPECT_FALSE(wb->Saved()) << "written, not saved: the message says so";
    EXPECT_EQ(wb->Sheets(QStringLiteral("资产负债表"))->Cells(3, 1).Value().asText(), QStringLiteral("编制单位： 新单位有限公司"));
    // The name held in memory has to change together with the cells, because other code can read
    // it from there without looking at the sheet.
    EXPECT_EQ(app::state().params.g_unitName, QStringLiteral("新单位有限公司"));

    // Unsaved edits are lost when the page is selected again.
    p.Text1->setText(QStringLiteral("未保存"));
    p.Label8_Click();
    EXPECT_EQ(p.Text1->text(), QStringLiteral("新单位有限公司"));
    EXPECT_FALSE(shown(p.Label33));

    // Settings cleared under the panel (an initialisation): the boxes follow, so 保存修改
    // cannot write the old names back.
    layout::settings::setSetting(*wb, layout::settings::UnitName, sheet::CellValue());
    // An empty CellValue clears the row, so the boxes must come out empty and not show a zero or
    // the old text.
    layout::settings::setSetting(*wb, layout::settings::Head, sheet::CellValue());
    p.reloadSettingsBoxes();
    EXPECT_TRUE(p.Text1->text().isEmpty());
    EXPECT_TRUE(p.Text2->text().isEmpty());
}

// Workbooks made from each template keep the voucher title in A1 and one unit line (D1)
// after 保存修改; the unit line shows the new name.
TEST_F(Panel, SettingsSaveKeepsTheVoucherTitleOfEveryTemplate) {
    const char* files[] = {"01reruzirizedudo2010.xlsm", "11moshushujubiao2010.xlsm", "21moshushujubiao2010.xlsm",
                           "31moshushujubiao2010.xlsm", "示例账套.xlsx"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // Closes the workbook the last round opened, so the panel cannot attach or follow a
        // different template's book.
        resetSpreadsheet();
        // a copy: closing the panel offers to save what changed
        const QString copy = home.file(QString::fromUtf8(file));
        // QFile::copy refuses to overwrite, so a file already standing at that path has to be
        // removed first.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(templates() + QLatin1Char('/') + QString::fromUtf8(file), copy));
        sheet::Workbook* wb = app::spreadsheetApplication().Open(copy);
        ASSERT_NE(wb, nullptr);
        Form9000& p = panelWith(wb);
        p.Label8_Click();
        p.Text1->setText(QStringLiteral("新单位有限公司"));
        p.Command3_Click();
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
        sheet::Worksheet* v = wb->Sheets(layout::kVoucherSheet);
        // The unit line is a formula, so its value has to be worked out before the text is
        // compared with the new name.
        app::spreadsheetApplication().Calculate();
        EXPECT_EQ(v->Cells(1, 1).Value().asText(), layout::kVoucherTitle);
        EXPECT_EQ(v->Cells(1, layout::kVoucherUnitColumn).Value().asText(), QStringLiteral("单位名称：新单位有限公司"));
        // Counts the text cells in row 1 that mention 单位. If a save wrote its line in D1 while the
        // template's own line stood in another column, the count would be 2.
        int unitLines = 0;
        for (int c = 1; c <= layout::vcColumnCount; ++c) {
            const sheet::CellValue cell = v->Cells(1, c).Value();
            if (cell.isText() && cell.asText().contains(QStringLiteral("单位"))) ++unitLines;
        }
        EXPECT_EQ(unitLines, 1);
        // The workbook is closed without saving before the panel is unloaded, so the panel has no
        // changed book left for which it could ask about saving.
        resetSpreadsheet();
        ui::unloadAll();
        QApplication::processEvents();
    }
}

TEST_F(Panel, SettingsSaveRefusedBySheetSaysWhere) {
    sheet::Workbook* wb = newAccountSet();
    Form9000& p = panelWith(wb);
    p.Label8_Click();
    // The sheet is protected after the tab click, so the page loads as usual and it is the save
    // that meets the refusal.
    wb->Sheets(layout::kSettingsSheet)->Protect(QStringLiteral("pw"));
    p.Text1->setText(QStringLiteral("甲"));
    p.Command3_Click();
    ASSERT_EQ(answers.messages().size(), 1);
    // The message has to name the sheet that refused the write, so the user knows where to look.
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("账套基础信息表"))) << answers.lastMessage().toStdString();
    EXPECT_FALSE(shown(p.Label33));
    // After a refused save the program must not hold the new name in memory, or it would disagree
    // with the workbook.
    EXPECT_NE(app::state().params.g_unitName, QStringLiteral("甲"));
}

// Command7 first stores the boxes in the settings rows, then hides the panel and hands over to the
// confirmation window. The test looks at the button without that window's hook and then with it.
TEST_F(Panel, NewAccountSetWritesCellsButNoHeaders) {
    sheet::Workbook* wb = newAccountSet();
    Form9000& p = panelWith(wb);
    p.Label8_Click();
    EXPECT_FALSE(p.Command7->isEnabled()) << "the confirmation window is not part of the program yet";
    EXPECT_EQ(p.Command7->toolTip(), app::kNotAvailableTip);
    int shownConfirmation = 0;
    app::panelHooks().newAccountSetConfirmation = [&] { ++shownConfirmation; };
    // Whether the button is enabled is worked out when the page is laid out, so a hook assigned
    // later takes effect at the next tab click.
    p.Label8_Click();
    // A disabled button ignores click(), so this has to hold before the click below can mean
    // anything.
    ASSERT_TRUE(p.Command7->isEnabled());
    p.Text1->setText(QStringLiteral("丙"));
    p.Command7->click();
    EXPECT_EQ(shownConfirmation, 1);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(layout::settings::settingText(*wb, layout::settings::UnitName), QStringLiteral("丙"));
    // The voucher title that newAccountSet put in A1 is still there, although the new unit name is
    // already in the settings sheet.
    EXPECT_TRUE(wb->Sheets(layout::kVoucherSheet)->Cells(1, 1).Value().asText().startsWith(QStringLiteral("记账")));
}

// A command without its hook is shown disabled, with a tip saying it is not available. Filling the
// hook and laying the page out again enables it and clears the tip.
TEST_F(Panel, CommandsOfOtherAreasWaitDisabledUntilWired) {
    Form9000& p = panelWith(newAccountSet());
    p.Label6_Click();
    for (QPushButton* b : {p.Command2, p.Command8, p.Command19, p.Command25, p.Command4, p.Command15, p.Command20}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        // Looks for the tip as a part of the text, which leaves room for a button's own
        // description next to it.
        EXPECT_TRUE(b->toolTip().contains(app::kNotAvailableTip));
    }
    EXPECT_TRUE(p.Command13->toolTip().startsWith(QStringLiteral("适用执行2013年")));
    std::vector<QString> ran;
    auto& h = app::panelHooks();
    h.balanceTable = [&] { ran.push_back(QStringLiteral("科目余额表")); };
    h.summaryTable = [&] { ran.push_back(QStringLiteral("科目汇总表")); };
    h.monthlyBalanceTable = [&] { ran.push_back(QStringLiteral("科目余额表02")); };
    h.quantityBalanceTable = [&] { ran.push_back(QStringLiteral("科目余额表03")); };
    h.balanceTableOptions = [&] { ran.push_back(QStringLiteral("Form9026")); };
    h.cashFlowItems = [&] { ran.push_back(QStringLiteral("现金流量识别")); };
    // The hooks were filled while the page was already up; laying it out again is what turns the
    // buttons on.
    p.Label6_Click();
    p.Command2->click();
    p.Command8->click();
    p.Command19->click();
    p.Command25->click();
    p.Image3->click();
    p.Command20->click();
    // Comparing the whole list proves that each button reaches its own hook, once, in the order
    // clicked. Two swapped hooks would change the order.
    EXPECT_EQ(ran, (std::vector<QString>{QStringLiteral("科目余额表"), QStringLiteral("科目汇总表"), QStringLiteral("科目余额表02"),
                                         QStringLiteral("科目余额表03"), QStringLiteral("Form9026"), QStringLiteral("现金流量识别")}));
    EXPECT_EQ(p.Command2->toolTip(), QString());
    // No hook for this button was filled, so it stays off: commands are enabled one by one and not
    // as a page.
    EXPECT_FALSE(p.Command4->isEnabled());
}

// Selecting the report tab reads the vouchers and presets the period to the month of the last one.
// The test then changes the period through the labels and checks which marks move with it.
TEST_F(Panel, ReportPagePresetsThePeriodFromTheVouchers) {
    sheet::Workbook* wb = newAccountSet();
    putVoucher(wb, 3, 2019, 5, 1, QStringLiteral("1001"));
    putVoucher(wb, 4, 2024, 3, 9, QStringLiteral("1001"));
    // A lone remark in row 9 extends the used rows to 9 but is no voucher line. The last voucher
    // row must stay 4, otherwise the period would be read from a row without a date.
    wb->Sheets(layout::kVoucherSheet)->Cells(9, 3).setValue(sheet::CellValue::text(QStringLiteral("备注")));
    Form9000& p = panelWith(wb);
    auto& period = app::state().period;
    // Leftovers of an earlier visit: the quarter has to fall back to 0, the flag has to become 1
    // and Label84 has to get its standard caption again.
    period.g_reportQuarter = 2;
    app::state().flags.g_showAuxDetail = 0;
    p.Label84->setText(QStringLiteral("项目甲"));
    p.Label6_Click();
    EXPECT_EQ(app::state().link.g_voucherUsedRows, 9);
    EXPECT_EQ(app::state().link.g_lastVoucherRow, 4);
    EXPECT_EQ(period.g_reportYear, 2024);
    EXPECT_EQ(period.g_reportStartMonth, 3);
    EXPECT_EQ(period.g_reportQuarter, 0);
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
    EXPECT_EQ(p.Label84->text(), QStringLiteral("辅助核算利润表"));
    // The year labels run upwards and end with the latest voucher year, so index 3 reads 2024 and
    // index 0 reads 2021.
    EXPECT_EQ(p.yearLabels[3]->text(), QStringLiteral("   2024"));
    EXPECT_EQ(ui::backColor(p.yearLabels[3]), 0x80C0FF);
    EXPECT_EQ(ui::backColor(p.monthLabels[2]), 0x80C0FF);
    // Months stand 360 twips apart and quarters 1080, which is three months. The fourth quarter
    // starts at 2000 + 3 * 1080 = 5240, exactly below October at 2000 + 9 * 360 = 5240.
    EXPECT_EQ(p.monthLabels[11]->pos(), at(2000 + 360 * 11, 1447));
    EXPECT_EQ(p.quarterLabels[3]->pos(), at(2000 + 1080 * 3, 1725));

    // Clicks on the labels choose the period every report reads.
    p.Label44_Click(2);
    // The last voucher is of March 2024, and the second quarter of that year is refused with one
    // message. The same click is accepted below once the year is 2021.
    EXPECT_EQ(answers.messages(), QStringList{app::period::kRefusedQuarterMessage});
    p.Label26_Click(1);   // 2021
    p.Label44_Click(2);
    EXPECT_EQ(period.g_reportYear, 2021);
    EXPECT_EQ(period.g_reportQuarter, 2);
    // Quarter 2 ends in month 2 * 3 = 6. Choosing a quarter also takes the mark off the month, so
    // March goes back to the resting colour 0xE0E0E0.
    EXPECT_EQ(period.g_reportEndMonth, 6);
    EXPECT_EQ(ui::backColor(p.quarterLabels[1]), 0x80C0FF);
    EXPECT_EQ(ui::backColor(p.monthLabels[2]), 0xE0E0E0);
    p.Label65_Click();
    // One step back puts the labels at 2017 to 2020 and selects 2020. The first voucher is of
    // 2019, so indices 0 and 1 are hidden and index 2 is the first year shown.
    EXPECT_EQ(period.g_reportYear, 2020);
    EXPECT_FALSE(shown(p.yearLabels[0])) << "2017 and 2018 lie before the first voucher year";
    EXPECT_FALSE(shown(p.yearLabels[1]));
    EXPECT_EQ(p.yearLabels[2]->text(), QStringLiteral("   2019"));

    // Hover mirrors into the labels; the background takes it back.
    p.monthLabels[6]->onEnter();
    EXPECT_EQ(ui::backColor(p.monthLabels[6]), 0xFFC0C0);
    p.Label66->onEnter();
    // The arrow text exists only during the hover; the background handler empties the label again.
    EXPECT_EQ(p.Label66->text(), QStringLiteral(" >"));
    p.Form_MouseMove();
    EXPECT_EQ(ui::backColor(p.monthLabels[6]), 0xE0E0E0);
    EXPECT_EQ(p.Label66->text(), QString());

    // Another tab keeps the period.
    p.Label54_Click();
    EXPECT_EQ(period.g_reportYear, 2020);
    EXPECT_EQ(period.g_reportQuarter, 2);
    EXPECT_FALSE(shown(p.monthLabels[0]));
}

// With no voucher to read a period from, the page falls back to today's year and month, hides the
// year labels and shows Label83 instead.
TEST_F(Panel, ReportPageWithoutVouchersShowsTheHint) {
    Form9000& p = panelWith(newAccountSet());
    p.Label6_Click();
    const QDate today = QDate::currentDate();
    EXPECT_TRUE(shown(p.Label83));
    // 4320 twips is 12 * 360, the width of the row of twelve month labels.
    EXPECT_EQ(p.Label83->width(), ui::twips(4320));
    for (auto* y : p.yearLabels) EXPECT_FALSE(shown(y));
    EXPECT_EQ(app::state().period.g_reportYear, today.year());
    // month() counts from 1 and the labels from 0, so January is index 0.
    EXPECT_EQ(ui::backColor(p.monthLabels[today.month() - 1]), 0x80C0FF);
}

TEST_F(Panel, ReportCommandsByAccountingSystem) {
    sheet::Workbook* wb = newAccountSet();
    Form9000& p = panelWith(wb);
    struct Case {
        // System 0 stands for an empty setting: the loop writes an empty string for it and the
        // number as text for the others. The vectors list the buttons that must show and those
        // that must be hidden for that system.
        int system;
        std::vector<QPushButton*> shownButtons, hiddenButtons;
        QString command4, label10;
        int command15Left;
    } cases[] = {
        {0, {p.Command9, p.Command13, p.Command10, p.Command14, p.Command22, p.Command1, p.Command20, p.Command17}, {p.Command12},
         QStringLiteral("新准则格式"), QStringLiteral("利  润  表"), 3360},
        {10, {p.Command13, p.Command10, p.Command14, p.Command12}, {p.Command9, p.Command22, p.Command1, p.Command20, p.Command17},
         QStringLiteral("民非格式"), QStringLiteral("利  润  表"), 3360},
        {30, {p.Command9, p.Command13, p.Command10, p.Command14, p.Command1, p.Command20}, {p.Command12, p.Command22, p.Command17},
         QStringLiteral("村集体制度"), QStringLiteral("利  润  表"), 3360},
        {20, {}, {p.Command9, p.Command13, p.Command10, p.Command14, p.Command1, p.Command20, p.Command12, p.Command22, p.Command17},
         QStringLiteral("行政事业单位制度"), QStringLiteral("业务收支表"), 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        layout::settings::setSetting(*wb, layout::settings::AccountingSystem, c.system == 0 ? QString() : QString::number(c.system));
        p.Label2_Click();   // attaches afresh, reading the system
        p.Label6_Click();
        for (QPushButton* b : c.shownButtons) EXPECT_TRUE(shown(b)) << b->objectName().toStdString();
        for (QPushButton* b : c.hiddenButtons) EXPECT_FALSE(shown(b)) << b->objectName().toStdString();
        EXPECT_FALSE(shown(p.Command16)) << "收支明细表 is never shown";
        EXPECT_EQ(p.Command4->text(), c.command4);
        EXPECT_EQ(p.Label10->text(), c.label10);
        // The export button keeps its place at 3360 twips except for system 20, where the buttons
        // to its left are gone and it moves to 2000.
        EXPECT_EQ(p.Command15->x(), ui::twips(c.command15Left));
    }
    // The loop ends with system 20, so the width and the spaced caption checked here belong to
    // that layout. For system 0 the same button is 1200 wide with a caption without spaces, as
    // ReportPageOfEachSystemWhateverWasOpenBefore checks.
    EXPECT_EQ(p.Command15->width(), ui::twips(2580));
    EXPECT_EQ(p.Command15->text(), QStringLiteral("报    表    导   出"));
    EXPECT_EQ(p.Command20->text(), QStringLiteral("自动设置现金流量"));
    EXPECT_EQ(p.Command20->pos(), QPoint(ui::twips(6080), ui::twips(3540)));
    // the hidden button's handler still reaches its command
    int detailRuns = 0;
    app::panelHooks().incomeDetail = [&detailRuns] { ++detailRuns; };
    // The handler is called directly because the button is hidden for each of the systems tried
    // above.
    p.Command16_Click();
    EXPECT_EQ(detailRuns, 1);
    EXPECT_EQ(p.Command16->text(), QStringLiteral("收支明细表"));
    // The hook refers to detailRuns, a local variable. It is emptied before the variable goes,
    // because the hooks themselves last until the fixture is taken down.
    app::panelHooks().incomeDetail = nullptr;
}

// Two account sets of different systems open; the user brings the other one to the front
// while the report page is up: the page is laid out again for it and the commands attach it.
TEST_F(Panel, ReportPageFollowsTheAccountSetBroughtToTheFront) {
    sheet::Workbook* government = newAccountSet();
    sheet::Workbook* nonProfit = newAccountSet();
    layout::settings::setSetting(*government, layout::settings::AccountingSystem, QStringLiteral("20"));
    layout::settings::setSetting(*nonProfit, layout::settings::AccountingSystem, QStringLiteral("10"));
    nonProfit->Activate();
    Form9000& p = panelWith(nonProfit);
    // Attaches the workbook in front, so the non-profit system is read into the program's state
    // before the page is laid out by it.
    app::AttachSpreadsheet();
    p.Label6_Click();
    EXPECT_EQ(p.Command4->text(), QStringLiteral("民非格式"));

    government->Activate();
    // The follow step is called by hand, so the test does not wait for the panel to notice the
    // change. It has to attach the new book first and lay the page out second, since the captions
    // depend on the attached book's system.
    p.followActiveAccountSet();
    EXPECT_EQ(app::attachedWorkbook(), government);
    EXPECT_EQ(p.Command4->text(), QStringLiteral("行政事业单位制度"));
    EXPECT_EQ(p.Label10->text(), QStringLiteral("业务收支表"));

    // another page holds nothing of the book and is left alone
    p.Label2_Click();
    nonProfit->Activate();
    p.followActiveAccountSet();
    // The follow step on the voucher page attaches nothing, so the government set is still the
    // attached one although the other is in front.
    EXPECT_EQ(app::attachedWorkbook(), government);
}

// Account sets of different systems opened one after another in one session, the report
// page selected while it is already up (as the panel comes back after the start window):
// each time the page is exactly what a fresh panel lays out for that system.
TEST_F(Panel, ReportPageOfEachSystemWhateverWasOpenBefore) {
    sheet::Workbook* wb = newAccountSet();
    Form9000& p = panelWith(wb);
    // What is compared for a control: whether it is shown, where it stands and what it says. A
    // layout that sets one of these for one system and forgets to put it back for another shows up
    // as a difference.
    struct Look {
        bool shown;
        QRect geometry;
        QString caption;
        bool operator==(const Look&) const = default;
    };
    const char* names[] = {"Label4", "Label9", "Label10", "Label11", "Label12", "Label13", "Label84", "Image3",
                           "Command1", "Command2", "Command4", "Command6", "Command8", "Command9", "Command10",
                           "Command12", "Command13", "Command14", "Command15", "Command16", "Command17", "Command19",
                           "Command20", "Command22", "Command25", "Label36", "Label37"};
    auto lookOf = [&names](const Form9000& f) {
        std::map<std::string, Look> out;
        for (const char* n : names) {
            // Controls are fetched by name, so one list serves labels, buttons and images. The
            // caption is read as a Qt property for the same reason; a control without that
            // property gives an empty string.
            QWidget* w = f.control(QString::fromLatin1(n));
            out[n] = {!w->isHidden(), w->geometry(), w->property("text").toString()};
        }
        return out;
    };
    auto setSystem = [&](int system) {
        layout::settings::setSetting(*wb, layout::settings::AccountingSystem, system == 0 ? QString() : QString::number(system));
        // Writing the setting does not change the program's state by itself. Attaching again reads
        // the system, and the panel is left alone until its tab is clicked.
        app::AttachSpreadsheet();
    };
    std::map<int, std::map<std::string, Look>> fresh;
    for (int system : {0, 10, 20, 30}) {
        setSystem(system);
        // This panel is built afresh for each system and has never shown another one's page, so
        // what it lays out is the reference the long-lived panel is measured against.
        Form9000 clean;
        clean.Label6_Click();
        fresh[system] = lookOf(clean);
    }
    // every system after every other, the tab clicked again without leaving the page
    for (int system : {0, 10, 0, 20, 0, 30, 10, 20, 30, 10, 30, 20, 10, 0}) {
        SCOPED_TRACE(system);
        setSystem(system);
        p.Label6_Click();
        // The whole set is read before comparing, and names are reported one by one, so a failure
        // tells which control kept something from the system before.
        const auto now = lookOf(p);
        for (const auto& [name, look] : fresh[system]) {
            const Look& got = now.at(name);
            EXPECT_EQ(got.shown, look.shown) << name;
            EXPECT_EQ(got.geometry, look.geometry) << name;
            EXPECT_EQ(got.caption, look.caption) << name;
        }
    }
    // what the issue saw: the sample's page after a non-profit and a government set
    EXPECT_EQ(p.Command10->text(), QStringLiteral("原制度格式"));
    // These fixed values are for system 0, on which the walk ends. They also guard against a
    // mistake that the fresh panel and the used one share, which the comparison above could not
    // see.
    EXPECT_EQ(p.Command13->x(), ui::twips(4720));
    EXPECT_EQ(p.Label10->text(), QStringLiteral("利  润  表"));
    EXPECT_EQ(p.Label11->text(), QStringLiteral("现金流量表"));
    EXPECT_EQ(p.Command15->text(), QStringLiteral("报表导出"));
    EXPECT_EQ(p.Command15->geometry(), QRect(ui::twips(3360), ui::twips(3540), ui::twips(1200), ui::twips(300)));
}

// Two account sets open, a tab clicked while one is in front, then the other brought to the
// front in its sheet window: every command of the panel acts on the set in front when it
// runs, not on the one in front when the tab was clicked.
TEST_F(Panel, EveryCommandActsOnTheAccountSetInFrontWhenItRuns) {
    sheet::Workbook* tabBook = newAccountSet();
    sheet::Workbook* front = newAccountSet();
    // Receives the workbook that is attached at the moment a hook runs. It is put back to null
    // before each command, so a hook that does not run cannot pass on the result of the one
    // before.
    sheet::Workbook* ran = nullptr;
    auto& h = app::panelHooks();
    auto record = [&ran] { ran = app::state().link.g_workbook; };
    // Pointers to members let one loop put the same recorder into the hooks that take no argument.
    // The hooks that receive the ledger page have another signature and get a recorder of their
    // own in the loop below. A new hook needs an entry here to be covered.
    for (std::function<void()> app::PanelHooks::* hook :
         {&app::PanelHooks::balanceTable, &app::PanelHooks::summaryTable, &app::PanelHooks::monthlyBalanceTable,
          &app::PanelHooks::quantityBalanceTable, &app::PanelHooks::balanceTableOptions, &app::PanelHooks::balanceSheet,
          &app::PanelHooks::balanceSheetOldFormat, &app::PanelHooks::balanceSheetSmallEnterprise,
          &app::PanelHooks::incomeStatement, &app::PanelHooks::incomeStatementSecondFormat,
          &app::PanelHooks::incomeStatementSmallEnterprise, &app::PanelHooks::incomeStatement04,
          &app::PanelHooks::incomeDetail, &app::PanelHooks::auxiliaryItemChoice, &app::PanelHooks::cashFlowStatement,
          &app::PanelHooks::nonProfitCashFlowStatement, &app::PanelHooks::cashFlowItems, &app::PanelHooks::reportExport,
          &app::PanelHooks::financialIndicators, &app::PanelHooks::optionsWindow, &app::PanelHooks::printPreviewVouchers,
          &app::PanelHooks::accountTree, &app::PanelHooks::periodEndClosing, &app::PanelHooks::dataCheck,
          &app::PanelHooks::printVouchers, &app::PanelHooks::importFromOtherSoftware,
          &app::PanelHooks::cloudAccountingPage, &app::PanelHooks::cloudAccountingPage2, &app::PanelHooks::voucherList,
          &app::PanelHooks::serviceWindow, &app::PanelHooks::controlDownload, &app::PanelHooks::switchLedgerView,
          &app::PanelHooks::newAccountSetConfirmation, &app::PanelHooks::depreciationVoucher,
          &app::PanelHooks::auditPapers, &app::PanelHooks::convertToDatabase, &app::PanelHooks::databaseTestBench,
          &app::PanelHooks::diagnostics, &app::PanelHooks::printerTest})
        h.*hook = record;
    auto recordPage = [&ran](app::LedgerPage&) { ran = app::state().link.g_workbook; };
    for (std::function<void(app::LedgerPage&)> app::PanelHooks::* hook :
         {&app::PanelHooks::buildLedger, &app::PanelHooks::switchUsedAccounts, &app::PanelHooks::switchLedgerType,
          &app::PanelHooks::yearDialog, &app::PanelHooks::formatDialog, &app::PanelHooks::auxModeDialog,
          &app::PanelHooks::exportLedgers})
        h.*hook = recordPage;
    // Stands in for the ledger area: it attaches the workbook in front, as the check on List1
    // further down needs, and puts one line in the list so that there is something to click.
    h.ledgerPage = [](app::LedgerPage& page) {
        app::AttachSpreadsheet();
        page.clearList();
        page.fillList({QStringLiteral("1001  库存现金")});
        page.showPageControls();
    };
    h.searchVoucherTable = [&ran](const QString&, bool) { ran = app::state().link.g_workbook; };
    app::hooks().showDatabaseWindow = record;
    app::hooks().showFirstUseGuide = record;

    Form9000& p = panelWith(tabBook);
    using Tab = void (Form9000::*)();
    // A command is a tab to open and the name of a control on it. Names are resolved in the loop,
    // so labels, buttons and the list share one table.
    struct Command {
        Tab tab;
        const char* control;
    } const commands[] = {
        {&Form9000::Label2_Click, "Label5"},    {&Form9000::Label2_Click, "Label41"},
        {&Form9000::Label2_Click, "Label42"},   {&Form9000::Label2_Click, "Label53"},
        {&Form9000::Label2_Click, "Label58"},   {&Form9000::Label2_Click, "Label71"},
        {&Form9000::Label2_Click, "Label77"},   {&Form9000::Label2_Click, "Label81"},
        {&Form9000::Label2_Click, "Image6"},    {&Form9000::Label2_Click, "Label82"},
        {&Form9000::Label2_Click, "Label78"},   {&Form9000::Label7_Click, "Label1"},
        {&Form9000::Label7_Click, "Label70"},   {&Form9000::Label7_Click, "Label64"},
        {&Form9000::Label7_Click, "Label49"},   {&Form9000::Label7_Click, "Label50"},
        {&Form9000::Label7_Click, "Label52"},   {&Form9000::Label7_Click, "Label59"},
        {&Form9000::Label7_Click, "Label69"},   {&Form9000::Label6_Click, "Command2"},
        {&Form9000::Label6_Click, "Command8"},  {&Form9000::Label6_Click, "Command19"},
        {&Form9000::Label6_Click, "Command25"}, {&Form9000::Label6_Click, "Image3"},
        {&Form9000::Label6_Click, "Command4"},  {&Form9000::Label6_Click, "Command9"},
        {&Form9000::Label6_Click, "Command13"}, {&Form9000::Label6_Click, "Command6"},
        {&Form9000::Label6_Click, "Command10"}, {&Form9000::Label6_Click, "Command14"},
        {&Form9000::Label6_Click, "Command22"}, {&Form9000::Label6_Click, "Label84"},
        {&Form9000::Label6_Click, "Command1"},  {&Form9000::Label6_Click, "Command20"},
        {&Form9000::Label6_Click, "Command15"}, {&Form9000::Label6_Click, "Command17"},
        {&Form9000::Label8_Click, "Command5"},  {&Form9000::Label8_Click, "Command7"},
        {&Form9000::Label8_Click, "Label75"},   {&Form9000::Label54_Click, "Label57"},
        {&Form9000::Label3_Click, "Label60"},   {&Form9000::Label3_Click, "Command27"},
        {&Form9000::Label3_Click, "Command29"}, {&Form9000::Label3_Click, "Command28"},
        {&Form9000::Label3_Click, "Command23"}, {&Form9000::Label3_Click, "Command26"},
        {&Form9000::Label3_Click, "Command30"}, {&Form9000::Label7_Click, "List1"},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.control);
        // Some commands hide the panel, so it is shown again before each round.
        p.Show();
        tabBook->Activate();
        app::AttachSpreadsheet();
        (p.*c.tab)();
        // Confirms the starting point: the tab click has attached the first book. Without this the
        // later check could pass because the panel had been on the other book all along.
        ASSERT_EQ(app::state().link.g_workbook, tabBook);
        // The other book comes to the front without the panel being told, just as when the user
        // clicks its sheet window. The command itself has to notice.
        front->Activate();
        ran = nullptr;
        p.Text6->setText(QStringLiteral("现金"));
        QWidget* w = p.control(QString::fromLatin1(c.control));
        ASSERT_NE(w, nullptr);
        if (w == p.List1) {
            // the other set's list was laid out for the tab's book: the line clicked belongs
            // to it, so the click only lays the list out again for the book in front
            p.List1->setCurrentRow(0);
            p.List1_Click();
            EXPECT_EQ(ran, nullptr);
            EXPECT_EQ(app::state().link.g_workbook, front);
            // The list now belongs to the book in front, so this second click reaches buildLedger
            // and the recorder sees that book.
            p.List1_Click();
        } else if (auto* l = qobject_cast<ui::LinkLabel*>(w)) {
            l->click();
        } else {
            // click() on a disabled button does nothing. Checking first tells a command that was
            // never enabled apart from one that ran on the wrong book.
            ASSERT_TRUE(w->isEnabled());
            qobject_cast<QPushButton*>(w)->click();
        }
        EXPECT_EQ(ran, front);
        EXPECT_EQ(app::state().link.g_workbook, front);
    }
}

// The sample and a non-profit set: the fixed-asset rows are inserted into and deleted from the
// register of the set in front, its own selection asked about; the report page shows the
// buttons of the set in front without the panel being touched.
TEST_F(Panel, RowCommandsAndReportButtonsFollowTheAccountSetInFront) {
    sheet::Workbook* sample = openSample();
    ASSERT_NE(sample, nullptr);
    const QString otherPath = home.file(QStringLiteral("民非账套.xlsx"));
    // Both sets come from the same template and so begin alike; the system written below and the
    // row counts are what tells them apart.
    ASSERT_TRUE(QFile::copy(templates() + QStringLiteral("/示例账套.xlsx"), otherPath));
    app::openWorkbookAccountSet(otherPath, app::OpeningKind::StartWindow);
    sheet::Workbook* nonProfit = app::state().link.g_workbook;
    ASSERT_NE(nonProfit, sample);
    layout::settings::setSetting(*nonProfit, layout::settings::AccountingSystem, QStringLiteral("10"));
    answers.clear();
    Form9000& p = ui::form<Form9000>();
    p.Show();

    sheet::Worksheet* front = sample->Sheets(layout::kFixedAssetSheet);
    sheet::Worksheet* behind = nonProfit->Sheets(layout::kFixedAssetSheet);
    // The totals row moves with each row inserted or deleted above it, so its position serves as a
    // row count for the register.
    const int frontTotal = app::panel::assetTotalRow(*sample);
    const int behindTotal = app::panel::assetTotalRow(*nonProfit);
    nonProfit->Activate();
    p.Label54_Click();
    // The two registers get different selections on purpose: two rows, 8 and 9, in the book behind
    // and one row, 7, in the book in front. A command that used the wrong selection would move a
    // totals row by 2 instead of 1. Column 16384 as the right edge makes them whole rows.
    behind->setSelection({8, 1, 9, 16384}, {8, 1});
    sample->Activate();
    front->Activate();
    front->setSelection({7, 1, 7, 16384}, {7, 1});
    p.Label55->click();
    EXPECT_EQ(app::panel::assetTotalRow(*sample), frontTotal + 1);
    EXPECT_EQ(app::panel::assetTotalRow(*nonProfit), behindTotal);

    nonProfit->Activate();
    p.Label54_Click();
    sample->Activate();
    // Selected anew because a successful insert leaves the selection on D1, which is no row to
    // delete.
    front->setSelection({7, 1, 7, 16384}, {7, 1});
    answers.clear();
    // The answer is queued before the click, because the question is asked and answered inside it.
    answers.pushMessage(ui::vbYes);
    p.Label56->click();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(answers.shown()[0].text.contains(QStringLiteral("第 7-7 行"))) << answers.shown()[0].text.toStdString();
    EXPECT_EQ(app::panel::assetTotalRow(*sample), frontTotal);
    EXPECT_EQ(app::panel::assetTotalRow(*nonProfit), behindTotal);

    // the report page laid out for the non-profit set; the sample comes to the front in its
    // sheet window and the page's buttons follow within the moment the panel looks again
    nonProfit->Activate();
    p.Label6_Click();
    EXPECT_EQ(p.Command4->text(), QStringLiteral("民非格式"));
    sample->Activate();
    // Lets the event loop run for 700 ms. No handler is called here: the panel has to find out by
    // itself that another book is in front.
    QTest::qWait(700);
    EXPECT_EQ(p.Command4->text(), QStringLiteral("新准则格式"));
    EXPECT_TRUE(shown(p.Command9));
    // a button of the page laid out for the other set runs nothing for the set in front
    int runs = 0;
    // Set before the tab click so that the page is laid out with Command12 enabled; otherwise the
    // click below would do nothing for the wrong reason.
    app::panelHooks().nonProfitCashFlowStatement = [&runs] { ++runs; };
    nonProfit->Activate();
    p.Label6_Click();
    ASSERT_TRUE(shown(p.Command12));
    sample->Activate();
    answers.clear();
    // Command12 belongs to the non-profit page and has no place on the sample's. The click has to
    // lay the page out for the book in front and stop there, instead of running a command that
    // this book does not offer.
    p.Command12->click();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(shown(p.Command12));
    EXPECT_EQ(app::state().link.g_workbook, sample);
    // said plainly: the page changed under the click, which ran nothing
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(sample->Name())) << answers.lastMessage().toStdString();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("重新点击")));
}

TEST_F(Panel, FixedAssetPageOnTheSampleAccountSet) {
    sheet::Workbook* wb = openSample();
    ASSERT_NE(wb, nullptr);
    Form9000& p = ui::form<Form9000>();
    sheet::Worksheet* assets = wb->Sheets(layout::kFixedAssetSheet);
    ASSERT_TRUE(assets->ProtectContents());
    // If the sample has this sheet it is hidden first, because the fixed-asset tab is expected to
    // make it visible again.
    if (sheet::Worksheet* balance = wb->findSheet(QStringLiteral("科目余额表"))) balance->setVisible(sheet::xlSheetHidden);
    // A copy of the period taken before the click; opening the register must not move the report
    // year.
    const auto period = app::state().period;
    p.Label54_Click();
    EXPECT_EQ(wb->ActiveSheet(), assets);
    if (sheet::Worksheet* balance = wb->findSheet(QStringLiteral("科目余额表"))) {
        EXPECT_EQ(balance->Visible(), sheet::xlSheetVisible);
    }
    EXPECT_EQ(app::state().period.g_reportYear, period.g_reportYear);
    EXPECT_TRUE(answers.messages().isEmpty());

    const int total = app::panel::assetTotalRow(*wb);
    ASSERT_GT(total, 6);
    const QString nameAt6 = assets->Cells(6, 2).Text();
    const QString sumBefore = assets->Cells(total, 10).Formula();
    // The braces give first row, first column, last row and last column, then the active cell.
    // This is rows 6 and 7 across the full width.
    assets->setSelection({6, 1, 7, 16384}, {6, 1});
    p.Label55_Click();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_TRUE(assets->ProtectContents()) << "protection put back";
    // As many rows go in as were selected, above the selection: two rows push the totals down by 2
    // and the old row 6 to row 8, leaving row 6 empty except for its formulas.
    EXPECT_EQ(app::panel::assetTotalRow(*wb), total + 2);
    EXPECT_EQ(assets->Cells(8, 2).Text(), nameAt6);
    EXPECT_TRUE(assets->Cells(6, 2).Value().isEmpty());
    EXPECT_TRUE(assets->Cells(6, 14).HasFormula()) << "the new rows compute like the others";
    // The sum must stretch to the row just above the totals. With totals in row 20 before the
    // insert, they stand in row 22 after it and add up J4 to J21.
    EXPECT_EQ(assets->Cells(total + 2, 10).Formula(), QStringLiteral("=SUM(J4:J%1)").arg(total + 1));
    EXPECT_NE(sumBefore, assets->Cells(total + 2, 10).Formula());

    EXPECT_EQ(assets->Selection().Row(), 1);
    EXPECT_EQ(assets->Selection().Column(), 4) << "D1 selected after";
    // The sheet's selection has moved to D1, but the rows the command worked on remain in the
    // program's state.
    EXPECT_EQ(app::state().link.g_selFirstRow, 6);
    EXPECT_EQ(app::state().link.g_selLastRow, 7);

    // Deleting asks first, No the default; "No" leaves the rows.
    assets->setSelection({6, 1, 7, 16384}, {6, 1});
    answers.pushMessage(ui::vbNo);
    p.Label56_Click();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("      警告提示："));
    // Just this pair of flags is expected: the two buttons, with the second, No, as the default,
    // so that pressing Enter by habit deletes nothing.
    EXPECT_EQ(answers.shown()[0].flags, ui::vbYesNo | ui::vbDefaultButton2);
    EXPECT_EQ(answers.shown()[0].text,
              QStringLiteral("      删除数据提示：\r\n\r\n    即将删除当前excel数据文件中的固定资产表中： 第 6-7 行，\r\n"
                             "    并且删除后不可撤销。如果确认要删除请点击是，否则选否退出执行。"));
    // Still two rows longer than at the start, so the "No" removed nothing. It left the selection
    // alone as well: the next click works on the same two rows.
    EXPECT_EQ(app::panel::assetTotalRow(*wb), total + 2);
    answers.pushMessage(ui::vbYes);
    p.Label56_Click();
    EXPECT_EQ(app::panel::assetTotalRow(*wb), total);
    EXPECT_EQ(assets->Cells(6, 2).Text(), nameAt6);
    EXPECT_TRUE(assets->ProtectContents());
    // After the delete the sum ends above the totals row again, so it has shrunk with the register
    // and holds no broken reference.
    EXPECT_EQ(assets->Cells(total, 10).Formula(), QStringLiteral("=SUM(J4:J%1)").arg(total - 1));
    EXPECT_EQ(assets->Selection().Row(), 1);

    // Rows outside the asset rows are refused with the message naming the rows to pick.
    struct Refusal {
        // A selected range of rows, the command to try on it and the one message expected. The
        // range from 4 to 5 shows that one row outside is enough to refuse the whole selection.
        int first, last;
        bool insert;
        QString message;
    } const refusals[] = {
        {2, 2, true, QStringLiteral("插入行时请选择第5行以后的行")},
        {4, 5, false, QStringLiteral("删除行时请选择第5行及以下的行")},
        {4, 4, true, QStringLiteral("插入行时请选择第5行以后的行")},   // row 4 carries the formulas
        {total, total, false, QStringLiteral("删除行时请选择合计行以上的行")},
        {total + 1, total + 1, true, QStringLiteral("提示：请先在固定资产表中选中要插入位置的整行（第 5 行至“合计”所在的第 %1 行之间）。").arg(total)},
    };
    for (const Refusal& r : refusals) {
        answers.clear();
        assets->setSelection({r.first, 1, r.last, 16384}, {r.first, 1});
        if (r.insert) p.Label55_Click();
        else p.Label56_Click();
        // Exactly one message is expected, which for a delete also means that the question was
        // never asked.
        EXPECT_EQ(answers.messages(), QStringList{r.message}) << r.first;
        EXPECT_EQ(app::panel::assetTotalRow(*wb), total);
        EXPECT_TRUE(assets->ProtectContents());
    }

    // 200 rows go in at once without a word; of 250 the first 200, after the message. (A
    // selection stays above the totals row: the register grows first.)
    answers.clear();
    // Selecting rows 5 to the totals row inserts rows - 4 rows, nearly doubling the register.
    // Totals in row 14 would move to 24, 44, 84, 164 and 324, where the loop ends. No step may
    // insert more than 200 rows, or the limit tested below would cut it short and the assertion
    // would fail.
    int rows = total;
    while (rows < 300) {
        assets->setSelection({5, 1, rows, 16384}, {5, 1});
        p.Label55_Click();
        rows += rows - 4;
        ASSERT_EQ(app::panel::assetTotalRow(*wb), rows);
    }
    // Rows 6 to 205 are exactly 200, the largest number that goes in without a message.
    assets->setSelection({6, 1, 205, 16384}, {6, 1});
    p.Label55_Click();
    EXPECT_TRUE(answers.messages().isEmpty());
    ASSERT_EQ(app::panel::assetTotalRow(*wb), rows + 200);
    // Rows 20 to 269 are 250, so 50 are left out and the totals row moves by 200 as before, from
    // rows + 200 to rows + 400.
    assets->setSelection({20, 1, 269, 16384}, {20, 1});
    p.Label55_Click();
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("固定资产表一次插入空行不可超过200行，如有更多行需要插入，可分开多次操作。")});
    EXPECT_EQ(app::panel::assetTotalRow(*wb), rows + 400);
    // Row 219 is the last one inserted, 20 + 200 - 1, and the formulas have to reach down to it.
    EXPECT_TRUE(assets->Cells(219, 14).HasFormula());
    EXPECT_EQ(assets->Cells(rows + 400, 15).Formula(), QStringLiteral("=SUM(O4:O%1)").arg(rows + 399));
    rows += 400;

    // A protection the commands cannot lift: the change fails, the register stays protected
    // and unchanged.
    assets->Unprotect(QStringLiteral("plivorad"));
    assets->Protect(QStringLiteral("another"));
    answers.clear();
    assets->setSelection({6, 1, 6, 16384}, {6, 1});
    // The delete asks before it tries, so a "Yes" is needed to reach the protected sheet at all.
    answers.pushMessage(ui::vbYes);
    p.Label56_Click();
    EXPECT_TRUE(answers.lastMessage().startsWith(app::panel::kAssetSheetMissing)) << answers.lastMessage().toStdString();
    p.Label55_Click();
    EXPECT_EQ(app::panel::assetTotalRow(*wb), rows);
    EXPECT_TRUE(assets->ProtectContents());
    // The developers' button lifts the register's own protection only.
    p.Command18_Click();
    EXPECT_TRUE(assets->ProtectContents());
    assets->Unprotect(QStringLiteral("another"));
    assets->Protect(QStringLiteral("plivorad"));
    // The sheet was protected once more with the password the program knows, so this time the same
    // button succeeds. The first click had to leave the foreign protection in place.
    p.Command18_Click();
    EXPECT_FALSE(assets->ProtectContents());
    // At 13320 twips the button lies beyond the panel's normal width of 9600.
    EXPECT_EQ(p.Command18->pos(), at(13320, 2400));
    EXPECT_EQ(p.Command18->text(), QStringLiteral("调试专用 解除固定资产表保护"));
}

// Opening the fixed-asset page rewrites the unit line in A2 from the settings. Four states are
// tried on it: an old name, a line that is already right, the register's own protection and a
// protection with another password.
TEST_F(Panel, FixedAssetUnitLine) {
    sheet::Workbook* wb = newAccountSet({layout::kFixedAssetSheet});
    layout::settings::setSetting(*wb, layout::settings::UnitName, QStringLiteral("丁公司"));
    Form9000& p = panelWith(wb);
    sheet::Worksheet* assets = wb->Sheets(layout::kFixedAssetSheet);
    assets->Cells(2, 1).setValue(sheet::CellValue::text(QStringLiteral(" 核算单位： 旧公司")));
    p.Label54_Click();
    EXPECT_EQ(assets->Cells(2, 1).Value().asText(), QStringLiteral(" 核算单位： 丁公司"));
    // With the saved mark set by hand, any write to the workbook would clear it again. That is how
    // the second click shows whether it touched the cell.
    wb->setSaved(true);
    p.Label54_Click();
    EXPECT_TRUE(wb->Saved()) << "an A2 that already reads right is not written";
    // The register's own protection is lifted for the write and put back as it was.
    assets->Cells(2, 1).setValue(sheet::CellValue::text(QStringLiteral("旧")));
    assets->Protect(QStringLiteral("plivorad"), {{QStringLiteral("AllowFormattingCells"), true}});
    // One permitted action is switched on and the options are copied, because lifting and
    // restoring a protection could easily bring it back with default options.
    const auto options = assets->protection().options;
    p.Label54_Click();
    EXPECT_EQ(assets->Cells(2, 1).Value().asText(), QStringLiteral(" 核算单位： 丁公司"));
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_TRUE(assets->ProtectContents());
    // The sheet must answer to the same password as before, and not merely be protected somehow.
    EXPECT_TRUE(assets->opensProtection(QStringLiteral("plivorad")));
    EXPECT_EQ(assets->protection().options, options);
    // A protection the program did not set: the user is told what stayed unwritten.
    assets->Unprotect(QStringLiteral("plivorad"));
    assets->Cells(2, 1).setValue(sheet::CellValue::text(QStringLiteral("旧")));
    assets->Protect(QStringLiteral("别人的密码"));
    p.Label54_Click();
    EXPECT_EQ(assets->Cells(2, 1).Value().asText(), QStringLiteral("旧"));
    ASSERT_EQ(answers.messages().size(), 1);
    // The message names both the cell and the text that should have gone there, so the user can
    // enter it by hand.
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("A2")) && answers.lastMessage().contains(QStringLiteral("核算单位： 丁公司")))
        << answers.lastMessage().toStdString();
    EXPECT_TRUE(assets->opensProtection(QStringLiteral("别人的密码")));
    const sheet::Application& a = app::spreadsheetApplication();
    // The three application switches have to be on again after the failed write too, not just on
    // the path that succeeds.
    EXPECT_TRUE(a.DisplayAlerts && a.ScreenUpdating && a.EnableEvents);
}

TEST_F(Panel, LinksWithoutAddressesSaySo) {
    Form9000& p = panelWith(newAccountSet());
    p.Label2_Click();
    // Without an address the link ends in a message and nothing is passed to the shell.
    p.Label67_Click();
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("提示：尚未设置网站地址")));
    EXPECT_TRUE(shellTarget.isEmpty());
    p.Label63_Click();
    // This link makes way for the small floating window: the panel hides and Form9001 appears.
    EXPECT_FALSE(p.isVisible());
    EXPECT_TRUE(ui::form<Form9001>().isVisible());

    // The variable is set after the panel was built, so the address has to be read at the click.
    // It is removed again at once to keep it from the clicks that follow.
    qputenv("ZHANGTAO_HELP_SITE", "https://help.example.org/");
    p.Label63_Click();
    qunsetenv("ZHANGTAO_HELP_SITE");
    EXPECT_EQ(shellTarget, QStringLiteral("https://help.example.org/jc.rar"));

    answers.clear();
    p.Label62_Click();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("公众号")));
}

// The development commands stand beyond the panel's 9600 twips: the grip at its corner,
// dragged by the user, widens it to show every one of them and never more; the width stays
// until a tab puts it back. Nothing else widens it (LedgerTab.PanelKeepsItsWidth).
TEST_F(Panel, WidenedByHandThePanelShowsItsDevelopmentCommands) {
    Form9000& p = panelWith(newAccountSet());
    p.Label3_Click();
    ASSERT_EQ(p.width(), ui::twips(9600));
    QWidget* grip = p.findChild<QWidget*>(QStringLiteral("widthGrip"));
    ASSERT_NE(grip, nullptr);
    EXPECT_TRUE(grip->isVisible());
    EXPECT_EQ(grip->geometry().bottomRight(), p.rect().bottomRight());
    // Plays a user's drag as press, move and release sent straight to the grip. Local and global
    // positions are shifted by the same dx, in pixels, so the result does not depend on which of
    // them the grip reads.
    auto drag = [grip](int dx) {
        const QPointF from = grip->rect().center();
        const QPointF globalFrom = grip->mapToGlobal(from);
        QMouseEvent press(QEvent::MouseButtonPress, from, globalFrom, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grip, &press);
        QMouseEvent move(QEvent::MouseMove, from + QPointF(dx, 0), globalFrom + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, from + QPointF(dx, 0), globalFrom + QPointF(dx, 0), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grip, &release);
    };
    // Pulls much further than needed, so the panel has to stop by itself at its last command.
    drag(2000);
    // Collects the rightmost edge of the commands while checking that each lies fully inside the
    // panel. The width may exceed that edge by less than 600 twips.
    int right = 0;
    for (QWidget* w : {static_cast<QWidget*>(p.Command21), static_cast<QWidget*>(p.Command24), static_cast<QWidget*>(p.Command28),
                       static_cast<QWidget*>(p.Command23), static_cast<QWidget*>(p.Command30), static_cast<QWidget*>(p.Command26),
                       static_cast<QWidget*>(p.Command18)}) {
        EXPECT_TRUE(p.rect().contains(w->geometry())) << w->objectName().toStdString();
        right = std::max(right, w->geometry().right());
    }
    EXPECT_LT(p.width(), right + ui::twips(600)) << "no wider than its last command";
    EXPECT_EQ(grip->geometry().bottomRight(), p.rect().bottomRight()) << "the grip follows the corner";
    const int widened = p.width();
    // A resize from code cannot undo a width set by hand; the panel keeps the widened size until a
    // tab resets it.
    p.resize(ui::twips(9600), p.height());
    EXPECT_EQ(p.width(), widened) << "the width the user chose stays";
    drag(-4000);
    EXPECT_EQ(p.width(), ui::twips(9600)) << "never narrower than its pages";
    drag(300);
    p.Label2_Click();
    EXPECT_EQ(p.width(), ui::twips(9600));
    // After the tab click the panel is back under the normal rule and refuses a resize to 11000
    // twips.
    p.resize(ui::twips(11000), p.height());
    EXPECT_EQ(p.width(), ui::twips(9600));
}

TEST_F(Panel, VoucherSheetOptionsMinimisesThePanel) {
    Form9000& p = panelWith(newAccountSet());
    // Not part of the program: said plainly, and the panel stays in view.
    p.Label80_Click();
    EXPECT_FALSE(p.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("提示：“凭证表选项”在当前版本中暂未提供。")});
    int ran = 0;
    // Registers a macro under the name the command runs. The panel is already open, so the lookup
    // has to happen at the click. The counter shows that it ran once, and the empty value is
    // returned because a macro must return something.
    app::spreadsheetApplication().registerProcedure(QStringLiteral("gengduoxuanxiang"),
                                                    [&ran](sheet::Application&, const std::vector<sheet::CellValue>&) {
                                                        ++ran;
                                                        return sheet::CellValue();
                                                    });
    answers.clear();
    p.Label80_Click();
    EXPECT_EQ(ran, 1);
    // The panel minimises itself only when the macro is there; in the first half, where it was
    // missing, the window stayed as it was.
    EXPECT_TRUE(p.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(answers.messages().isEmpty());
}

// Disabled links look disabled: drawn in the disabled colour, never highlighted on hover; a
// link without an address names what it leads to, never a file of the server.
TEST_F(Panel, DisabledLinksLookDisabledAndLinkMessagesNameNoFiles) {
    Form9000& p = panelWith(newAccountSet());
    p.Label8_Click();
    ASSERT_FALSE(p.Label75->isEnabled()) << "the first-use guide is not part of the program";
    const QColor drawn = p.Label75->palette().color(QPalette::Disabled, QPalette::WindowText);
    EXPECT_NE(drawn, p.Label75->palette().color(QPalette::Active, QPalette::WindowText));
    // The colour is compared with the application's own disabled text colour, so a link with a
    // fixed colour for all states would fail.
    EXPECT_EQ(drawn, QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    // A real enter event is sent instead of calling onEnter, because it is the event handling that
    // has to hold back the highlight for a disabled link.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(p.Label75, &enter);
    EXPECT_FALSE(ui::isBold(p.Label75));
    p.Label2_Click();
    ASSERT_FALSE(p.Label5->isEnabled());
    QApplication::sendEvent(p.Label5, &enter);
    EXPECT_FALSE(ui::isBold(p.Label5));

    answers.clear();
    // the manual has a local page that stands in for the site; the others say no site is set
    p.Label63_Click();
    EXPECT_TRUE(shellTarget.endsWith(QStringLiteral("/help/index.html"))) << shellTarget.toStdString();
    EXPECT_TRUE(answers.messages().isEmpty());
    p.Label74_Click();
    p.Label67_Click();
    ASSERT_EQ(answers.messages().size(), 2);
    for (const QString& m : answers.messages()) {
        // A slash or a dot would betray a path or a file name in the text, so neither may occur.
        EXPECT_FALSE(m.contains(QLatin1Char('/')) || m.contains(QLatin1Char('.'))) << m.toStdString();
        EXPECT_TRUE(m.startsWith(QStringLiteral("提示：尚未设置网站地址"))) << m.toStdString();
    }
}

// The button chooses by the state it finds the panel in: hidden is shown, shown is minimised,
// minimised is restored. Three clicks in a row go through these states once.
TEST_F(Panel, FoldUpAndRestoreThroughTheFloatingButton) {
    Form9000& p = panelWith(newAccountSet());
    p.Label8_Click();
    p.Image2_Click();
    EXPECT_FALSE(p.isVisible());
    Form9001& button = ui::form<Form9001>();
    EXPECT_TRUE(button.isVisible());
    button.Form_Click();   // hidden: shown normal
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(p.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(p.selectedTab(), p.Label8) << "showing again keeps the page";
    EXPECT_TRUE(shown(p.Text1));
    button.Form_Click();   // shown: minimised
    EXPECT_TRUE(p.windowState() & Qt::WindowMinimized);
    button.Form_Click();   // minimised: restored
    EXPECT_FALSE(p.windowState() & Qt::WindowMinimized);
}

// A window the panel made way for (the data check, the protection window) stays above the
// sheet windows while open, and the floating button brings it back, minimised or not;
// once it is closed the button brings the panel again.
TEST_F(Panel, FloatingButtonBringsBackTheWindowStandingInForThePanel) {
    Form9000& p = panelWith(newAccountSet());
    struct StandIn : ui::Form {
        StandIn() : ui::Form(QStringLiteral("StandIn")) { setStandsInForPanel(true); }
    };
    auto* standIn = new StandIn;
    // The window is made with new and not through ui::form, so it has to be registered by hand to
    // be known as the instance of its type.
    ui::detail::registerInstance(typeid(StandIn), standIn);
    standIn->load();
    EXPECT_TRUE(standIn->windowFlags() & Qt::WindowStaysOnTopHint);
    p.Hide();
    standIn->Show();
    Form9001& button = ui::form<Form9001>();
    button.Show();
    // Minimised is the harder case: the button has to restore the window without losing its
    // stay-on-top flag and without showing the panel.
    standIn->setWindowState(Qt::WindowMinimized);
    button.Form_Click();
    EXPECT_FALSE(standIn->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(standIn->isVisible());
    EXPECT_FALSE(p.isVisible()) << "the window in the panel's place comes back, not the panel";
    EXPECT_TRUE(standIn->windowFlags() & Qt::WindowStaysOnTopHint) << "still above the sheet windows";
    standIn->Unload();
    button.Form_Click();
    EXPECT_TRUE(p.isVisible());
}

TEST_F(Panel, FloatingButtonPlacedFromTheSettingsRows) {
    sheet::Workbook* wb = newAccountSet();
    app::attachWorkbook(wb);
    Form9001& button = ui::form<Form9001>();
    // Screen size and button width are read at run time, since the expected places are worked out
    // from them and differ between machines.
    const double sw = ui::screenWidthTwips(), sh = ui::screenHeightTwips(), w = ui::toTwips(button.width());
    // A usable position is kept, and one too far out is pulled back to a limit, as -5000 becomes
    // -1200. A value that cannot be used sends both coordinates to the default: with "abc" as top,
    // the left value 100 is ignored too.
    struct Case {
        const char* what;
        QString top, left;    // empty: cell left empty
        double wantTop, wantLeft;
    } cases[] = {
        {"far above", QStringLiteral("-5000"), QStringLiteral("3"), -1200, 10},
        {"zero and empty", QStringLiteral("0"), QString(), 3000, sw - w},
        {"inside", QStringLiteral("2000"), QStringLiteral("4000"), 2000, 4000},
        {"beyond the screen", QString::number(sh + 100), QString::number(sw + 100), sh - 1500, sw - 380},
        {"not a number", QStringLiteral("abc"), QStringLiteral("100"), 3000, sw - w},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto [row, v] : {std::pair{layout::settings::FloatingTop, c.top}, std::pair{layout::settings::FloatingLeft, c.left}}) {
            // An empty value clears the cell, since writing an empty string would leave a text
            // cell, which is a different case.
            if (v.isEmpty()) layout::settings::settingsSheet(*wb).Cells(layout::settings::sheetRow(row), 3).ClearContents();
            else layout::settings::settingsSheet(*wb).Cells(layout::settings::sheetRow(row), 3).setValue(v);
        }
        button.placeFromSettings();
        // 15 twips are one pixel at 96 dpi, which allows for the rounding between the two units.
        EXPECT_NEAR(button.Top(), c.wantTop, 15);
        EXPECT_NEAR(button.Left(), c.wantLeft, 15);
    }
    // Without an attached workbook there are no rows to read, and the button goes to the default
    // place.
    app::state().link.g_workbook = nullptr;
    button.placeFromSettings();
    EXPECT_NEAR(button.Top(), 3000, 15);
    EXPECT_NEAR(button.Left(), sw - w, 15);
}

TEST_F(Panel, FloatingButtonHotKeyRunsTheLedgerBuilder) {
    sheet::Workbook* wb = newAccountSet({QStringLiteral("科目余额表")});
    Form9000& p = panelWith(wb);
    Q_UNUSED(p);
    sheet::Worksheet* table = wb->Sheets(QStringLiteral("科目余额表"));
    table->Activate();
    // K1 of the balance table carries the account line in the same form as the ledger list, with
    // the table as the active sheet when the keys are pressed.
    table->Cells(1, 11).setValue(sheet::CellValue::text(QStringLiteral("1001          库存现金")));
    int built = 0;
    app::panelHooks().buildLedger = [&](app::LedgerPage&) { ++built; };
    Form9001& button = ui::form<Form9001>();
    button.Form_KeyDown(Form9001::vbKeyCode(Qt::Key_F7));
    // The hot key is a sequence, F7 and then A. After both, the builder must have run exactly
    // once.
    button.Form_KeyDown(Form9001::vbKeyCode(Qt::Key_A));
    EXPECT_EQ(built, 1);
    EXPECT_EQ(app::state().ledger.g_ledgerRequested, -1);
    // The helper turns Qt key codes into VB ones, where F1 is 112, so F10 is 112 + 9 = 121.
    // Letters keep their character code, which is 77 for M.
    EXPECT_EQ(Form9001::vbKeyCode(Qt::Key_F10), 121);
    EXPECT_EQ(Form9001::vbKeyCode(Qt::Key_M), 77);
}

TEST_F(Panel, ScreenshotsOfEachTab) {
    // The pictures are for people to look at and take time, so the test is skipped unless a folder
    // is named.
    const QString shots = qEnvironmentVariable("ZT_SCREENSHOT_DIR");
    if (shots.isEmpty()) GTEST_SKIP() << "set ZT_SCREENSHOT_DIR for pictures of the pages";
    sheet::Workbook* wb = openSample();
    ASSERT_NE(wb, nullptr);
    Form9000& p = ui::form<Form9000>();
    using Handler = void (Form9000::*)();
    const std::pair<const char*, Handler> tabs[] = {
        {"voucher", &Form9000::Label2_Click}, {"ledger", &Form9000::Label7_Click}, {"report", &Form9000::Label6_Click},
        {"settings", &Form9000::Label8_Click}, {"assets", &Form9000::Label54_Click}, {"help", &Form9000::Label3_Click},
    };
    for (const auto& [name, click] : tabs) {
        (p.*click)();
        QApplication::processEvents();
        p.grab().save(shots + QStringLiteral("/panel-%1.png").arg(QString::fromLatin1(name)));
    }
    p.Label6_Click();
    // Both hover looks are set by calling the handlers, since no pointer moves over the panel
    // here.
    p.Label7->onEnter();
    p.monthLabels[4]->onEnter();
    QApplication::processEvents();
    p.grab().save(shots + QStringLiteral("/panel-report-hover.png"));
    ui::form<Form9001>().grab().save(shots + QStringLiteral("/form9001.png"));
}

// The development command access测试 lies beyond the panel's visible width: a developer reaches
// it from the keyboard, Tab from the help page's last command, then Space.
TEST_F(Panel, TestBenchCommandReachedFromTheKeyboard) {
    int opened = 0;
    app::panelHooks().databaseTestBench = [&] { ++opened; };
    Form9000& p = panelWith(openSample());
    p.Label3_Click();
    // Key presses follow the focus, and a window has to be active before one of its controls can
    // hold it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    p.Command29->setFocus(Qt::TabFocusReason);
    QStringList visited;
    // The limit of 20 ends the loop if the tab order never reaches the command; the names
    // collected on the way are then printed with the failure.
    for (int i = 0; i < 20 && QApplication::focusWidget() != p.Command23; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_GE(p.Command23->x(), p.width());   // out of sight, and stays so
    ASSERT_EQ(QApplication::focusWidget(), p.Command23) << visited.join(QLatin1Char(' ')).toStdString();
    QTest::keyClick(p.Command23, Qt::Key_Space);
    EXPECT_EQ(opened, 1);
    // The panel makes way once the test bench has been opened.
    EXPECT_TRUE(p.isHidden());
}

// A launcher whose window fails to open shows that failure's own message: no word of missing
// controls, no control download page, and the panel stays up.
TEST_F(Panel, AFailedLaunchShowsItsOwnFailure) {
    auto& h = app::panelHooks();
    int controlPages = 0;
    // Counts calls to the control download page, which has to stay at 0 for both kinds of failure.
    h.controlDownload = [&] { ++controlPages; };
    // Two ways to fail: CommandStop already carries the text for the user, while an ordinary
    // exception goes through ui::failureMessage. The expected text is made with the same function,
    // so the test does not fix its wording.
    const struct Case {
        const char* name;
        std::function<void()> open;
        QString message;
    } cases[] = {
        {"a stop", [] { throw ui::CommandStop(QStringLiteral("提示：支持页面无法打开。")); }, QStringLiteral("提示：支持页面无法打开。")},
        {"a failure", [] { throw std::runtime_error("no window"); }, ui::failureMessage(std::runtime_error("no window"))},
    };
    Form9000& p = panelWith(newAccountSet());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.serviceWindow = c.open;
        p.Show();
        // Laying the page out again after the hook is set makes sure that the link is enabled for
        // the click.
        p.Label3_Click();
        answers.clear();
        p.Label60->click();
        EXPECT_EQ(answers.messages(), QStringList{c.message});
        EXPECT_EQ(controlPages, 0);
        // The panel may hide only after the window has opened, or a failed launch would leave the
        // user with nothing on the screen.
        EXPECT_TRUE(p.isVisible());
    }
    // The counterpart to the failures: a launch that returns normally does hide the panel.
    h.serviceWindow = [] {};
    p.Label3_Click();
    p.Label60->click();
    EXPECT_TRUE(p.isHidden());
}
