#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "app/fixtures.h"
#include "app/ui/form9000.h"
#include "app/ui/form9001.h"
#include "app/ui/form9002.h"
#include "app/ui/form9003.h"
#include "app/ui/form9004.h"
#include "app/ui/form9006.h"
#include "app/ui/opening.h"
#include "app/ui/ownband.h"
#include "app_fixture.h"
#include "fakesheetwindow.h"
#include "platform/net/net.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/saving.h"
#include "platform/ui/controls.h"
#include "platform/ui/form9800.h"
#include "platform/ui/dialogs.h"
#include "support/test_env.h"
#include "support/windowtexts.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/macros.h"
#include "sheetlayout/settingsrows.h"

#include <QApplication>
#include <QWindow>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zt::test;

namespace {

struct Windows : AppWindowTest {
    int ended = 0;
    std::vector<sheet::Workbook*> shownInSheetWindow;
    QList<sys::InstalledProgram> installed;

    void SetUp() override {
        AppWindowTest::SetUp();
        auto& h = app::hooks();
        h.endProgram = [this] { ++ended; };
        h.showWorkbookWindow = [this](sheet::Workbook* wb) { shownInSheetWindow.push_back(wb); };
        h.installedPrograms = [this] { return installed; };
    }
    void TearDown() override {
        AppWindowTest::TearDown();
        Form9003::clock = {};
    }
    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Saves a fixture workbook into the program folder and closes it again.
    void saveIntoHome(sheet::Workbook* wb, const QString& name) {
        wb->SaveAs(home.file(name));
        wb->Close(false);
        app::resetState();
    }
};

} // namespace

TEST_F(Windows, StartupWithoutWorkbookShowsStartWindowAndLoadsPanelHidden) {
    Form9000::Form_Initialize();
    EXPECT_TRUE(ui::form<Form9002>().isVisible());
    ASSERT_TRUE(ui::isLoaded<Form9000>());
    EXPECT_FALSE(ui::form<Form9000>().isVisible());
    EXPECT_EQ(ui::form<Form9000>().Caption(), QStringLiteral("墨枢小灵雀财务软件/2024.01"));
}

TEST_F(Windows, StartupWithAccountSetShowsPanelAndFloatingButton) {
    sheet::Workbook* wb = newAccountSet({layout::kChartTemplate01});
    layout::settings::setSetting(*wb, layout::settings::CustomCaption, QStringLiteral("甲乙丙有限公司"));
    layout::settings::setSetting(*wb, layout::settings::CodeStructure, QStringLiteral("432222"));
    Form9000::Form_Initialize();
    Form9000& panel = ui::form<Form9000>();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(ui::form<Form9001>().isVisible());
    EXPECT_EQ(panel.Caption(), QStringLiteral("甲乙丙有限公司"));
    EXPECT_EQ(app::state().params.g_dicLevelDigits.value(7), 3);
    EXPECT_EQ(sheetOf(wb, layout::kSettingsSheet)->Visible(), sheet::xlSheetHidden);
    EXPECT_EQ(sheetOf(wb, layout::kChartTemplate01)->Visible(), sheet::xlSheetHidden);
    // above the program's own windows, a tool window; on top only while the program is in
    // front, never over a second program's windows (tried under a window manager in
    // ProgramWindows.PanelStaysAboveTheProgramsWindowsOnlyWhileItIsInFront)
    const bool inFront = QGuiApplication::applicationState() == Qt::ApplicationActive;
    EXPECT_TRUE(ui::keptAboveOwnWindows(&panel));
    EXPECT_EQ(bool(panel.windowFlags() & Qt::WindowStaysOnTopHint), inFront);
    EXPECT_TRUE(ui::keptAboveOwnWindows(&ui::form<Form9001>()));
    EXPECT_EQ(bool(ui::form<Form9001>().windowFlags() & Qt::WindowStaysOnTopHint), inFront);
    // a ledger dialog beside it takes it out for a while, and gives it back
    panel.setPanelTopmost(false);
    EXPECT_FALSE(ui::keptAboveOwnWindows(&panel));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.windowType(), Qt::Window);
    panel.setPanelTopmost(true);
    EXPECT_TRUE(ui::keptAboveOwnWindows(&panel));
    EXPECT_TRUE(panel.isVisible());
}

// A sheet window brought forward (activated, or clicked while it has the keyboard) brings the
// panel and the button up above it; neither is owned by it, since the window manager takes an
// owner along when its owned window is minimised.
TEST_F(Windows, PanelAndButtonComeUpWithTheSheetWindowsButAreNotOwned) {
    sheet::Workbook* wb = newAccountSet();
    app::attachWorkbook(wb);
    Form9000& panel = ui::form<Form9000>();
    panel.Show();
    Form9001& button = ui::form<Form9001>();
    button.Show();
    QApplication::processEvents();
    sheetwindow::SheetWindow first, second;
    QWidget other;   // a window of the program that is no sheet window
    for (QWidget* w : {static_cast<QWidget*>(&first), static_cast<QWidget*>(&second), &other}) {
        w->show();
        // what the platform reports when the user brings the window forward
        Q_EMIT qApp->focusWindowChanged(w->windowHandle());
        QTest::mouseClick(w, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(panel.windowHandle()->transientParent(), nullptr);
        EXPECT_EQ(button.windowHandle()->transientParent(), nullptr);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_TRUE(button.isVisible());
        EXPECT_TRUE(ui::keptAboveOwnWindows(&panel));
    }
    panel.setWindowState(panel.windowState() | Qt::WindowMinimized);
    Q_EMIT qApp->focusWindowChanged(first.windowHandle());
    EXPECT_TRUE(panel.windowState() & Qt::WindowMinimized) << "a minimised panel stays down";
}

TEST_F(Windows, StartWindowListsFilesAndSampleDownload) {
    ASSERT_TRUE(QFile::copy(templates() + QStringLiteral("/01reruzirizedudo2010.xlsm"), home.file(QStringLiteral("甲.xlsm"))));
    for (const char* n : {"乙.mdb", "03打印用明细账.xlsm"}) {   // the second holds no 凭证表
        QFile f(home.file(QString::fromUtf8(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Form9002& start = ui::form<Form9002>();
    EXPECT_EQ(start.List1->count(), 2);
    start.Command1_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示，请先选择要打开的账套文件。"));

    // nothing is downloaded: the sample comes from the template folder, and the message says
    // what landed in which folder
    net::setServerAddress(QString());
    start.Command5_Click();
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("  示例账套已从本机模板文件夹复制到程序文件夹“%1”：示例账套.mdb、示例账套.xlsx。")
                                                     .arg(QDir::toNativeSeparators(home.path()))))
        << answers.lastMessage().toStdString();
    EXPECT_FALSE(answers.lastMessage().contains(QStringLiteral("下载完成")));
    EXPECT_EQ(start.List1->count(), 4);
    EXPECT_TRUE(start.selectFile(QStringLiteral("示例账套.xlsx")));
    EXPECT_TRUE(start.selectFile(QStringLiteral("示例账套.mdb")));
    EXPECT_EQ(start.Command5->text(), QStringLiteral("示例账套下载"));
    start.Command5_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示，当前文件夹中已有示例账套，不需要再下载，本过程将结束。"));
}

// With neither the template file nor a download server the sample cannot come: the message
// says that, not that the network failed, and the list stays as it was.
TEST_F(Windows, StartWindowSampleWithoutTemplateOrServerSaysWhy) {
    ScratchDir noTemplates;
    qputenv("ZHANGTAO_TEMPLATES", noTemplates.path().toUtf8());
    net::setServerAddress(QString());
    Form9002& start = ui::form<Form9002>();
    start.Command5_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("也没有设置下载服务器"))) << answers.lastMessage().toStdString();
    EXPECT_FALSE(answers.lastMessage().contains(QStringLiteral("网络存在问题")));
    EXPECT_EQ(start.List1->count(), 0);
    EXPECT_EQ(start.Command5->text(), QStringLiteral("示例账套下载"));
}

// The start window takes the keyboard in its file list, on the first file; Tab goes round the
// list and the three buttons under it, then the two beyond the window's edge that the mouse
// cannot reach: Enter there presses 打开卸载程序窗口, which names the system's own tool.
TEST_F(Windows, StartWindowFocusStartsInTheListAndTabReachesTheButtonsBeyondTheEdge) {
    ASSERT_TRUE(QFile::copy(templates() + QStringLiteral("/示例账套.xlsx"), home.file(QStringLiteral("示例账套.xlsx"))));
    Form9002& start = ui::form<Form9002>();
    start.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&start));
    EXPECT_EQ(QApplication::focusWidget(), start.List1);
    ASSERT_NE(start.List1->currentItem(), nullptr);
    EXPECT_EQ(start.List1->currentItem()->text(), QStringLiteral("示例账套.xlsx"));
    QStringList visited;
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("Command5"),
                                    QStringLiteral("Command4"), QStringLiteral("Command3"), QStringLiteral("List1"),
                                    QStringLiteral("Command1")}));
    // out of the mouse's reach: beyond the right edge of the fixed-size window
    EXPECT_GE(start.Command4->geometry().left(), start.width());
    EXPECT_GE(start.Command3->geometry().left(), start.width());
    for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), start.Command4);
    QTest::keyClick(start.Command4, Qt::Key_Return);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示：本机安装或卸载程序请使用系统自带的软件管理工具。"));
    start.Hide();
}

TEST_F(Windows, OpeningTheSampleWorkbookShowsSheetWindowAndPanel) {
    ASSERT_TRUE(QFile::copy(templates() + QStringLiteral("/示例账套.xlsx"), home.file(QStringLiteral("示例账套.xlsx"))));
    Form9000::Form_Initialize();
    Form9002& start = ui::form<Form9002>();
    ASSERT_TRUE(start.selectFile(QStringLiteral("示例账套.xlsx")));
    // Enter in the file list opens the file the keyboard is on, even when Tab only made it
    // current without selecting it.
    start.List1->clearSelection();
    start.List1->setCurrentItem(nullptr);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(start.List1, &focusIn);
    QTest::keyClick(start.List1, Qt::Key_Return);
    const auto& link = app::state().link;
    ASSERT_NE(link.g_workbook, nullptr);
    EXPECT_EQ(link.g_workbook->Name(), QStringLiteral("示例账套.xlsx"));
    EXPECT_EQ(link.g_activeSheet->Name(), layout::kVoucherSheet);
    EXPECT_GT(link.g_voucherUsedRows, 3);
    EXPECT_FALSE(app::state().params.g_unitName.isEmpty());
    EXPECT_FALSE(start.isVisible());
    EXPECT_TRUE(ui::form<Form9000>().isVisible());
    ASSERT_EQ(shownInSheetWindow.size(), 1u);
    EXPECT_EQ(shownInSheetWindow[0], link.g_workbook);
    EXPECT_TRUE(link.g_workbook->Saved()) << "opening alone changes nothing the user must save";
    // Pictures of the windows for a look by eye (set ZT_SCREENSHOT_DIR).
    const QString shots = qEnvironmentVariable("ZT_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        ui::form<Form9000>().grab().save(shots + QStringLiteral("/form9000.png"));
        ui::form<Form9003>().grab().save(shots + QStringLiteral("/form9003.png"));
        app::state().params.g_openFilePath = home.file(QStringLiteral("01墨枢财务基础数据表20240506070800.xlsm"));
        ui::form<Form9004>().grab().save(shots + QStringLiteral("/form9004.png"));
        ui::form<Form9006>().grab().save(shots + QStringLiteral("/form9006.png"));
    }
}

// The pages of a new workbook set say what holds for this program: it opens and computes the
// file itself, needs no office suite and runs no macros. The page after the new set numbers
// its points once each and names the folder the file went to; the 帮助 tab's support line
// names no web site.
TEST_F(Windows, NewWorkbookSetPagesSayWhatHoldsHere) {
    EXPECT_EQ(zt::test::foreignAdvice(&ui::form<Form9003>()), QStringList());
    app::state().params.g_openFilePath = home.file(QStringLiteral("01墨枢财务基础数据表20240506070800.xlsm"));
    Form9004& page = ui::form<Form9004>();
    EXPECT_EQ(zt::test::foreignAdvice(&page), QStringList());
    QList<int> numbers;
    const QRegularExpression point(QStringLiteral("^(\\d+)、"));
    for (const QString& text : zt::test::shownTexts(&page))
        if (const QRegularExpressionMatch m = point.match(text); m.hasMatch()) numbers << m.captured(1).toInt();
    EXPECT_EQ(numbers, (QList<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(page.Label18->text(), QStringLiteral("   保存位置为：") + QDir::toNativeSeparators(QDir(home.path()).absolutePath()));
    EXPECT_EQ(ui::form<Form9000>().Label40->text(), QStringLiteral("   售后服务联系方式：本机尚未设置"));
    // closing them brings the start window back, listed now rather than at the tear-down
    page.Unload();
    ui::form<Form9003>().Unload();
    QApplication::processEvents();
}

// Closing the account-set workbook in the sheet window (文件 › 关闭) leaves no panel attached
// to nothing: another open account set is taken, else the start window comes back.
TEST_F(Windows, ClosingTheAccountSetReturnsToTheStartWindow) {
    ASSERT_TRUE(QFile::copy(templates() + QStringLiteral("/示例账套.xlsx"), home.file(QStringLiteral("示例账套.xlsx"))));
    Form9000::Form_Initialize();
    Form9002& start = ui::form<Form9002>();
    ASSERT_TRUE(start.selectFile(QStringLiteral("示例账套.xlsx")));
    start.Command1_Click();
    auto& link = app::state().link;
    ASSERT_NE(link.g_workbook, nullptr);
    ASSERT_TRUE(ui::form<Form9000>().isVisible());
    EXPECT_EQ(app::followAccountSet(), app::FollowResult::Unchanged);

    // A second account set open: closing the first attaches the second.
    sheet::Workbook* second = newAccountSet();
    sheet::Workbook* first = link.g_workbook;
    first->Close(false);
    EXPECT_EQ(app::followAccountSet(), app::FollowResult::Reattached);
    EXPECT_EQ(link.g_workbook, second);
    EXPECT_TRUE(ui::form<Form9000>().isVisible());

    // The last one closed: back to the start window, as at program start.
    ui::form<Form9001>().Show();
    second->Close(false);
    EXPECT_EQ(app::followAccountSet(), app::FollowResult::StartWindow);
    EXPECT_EQ(link.g_workbook, nullptr);
    EXPECT_FALSE(ui::form<Form9000>().isVisible());
    EXPECT_FALSE(ui::form<Form9001>().isVisible());
    EXPECT_TRUE(start.isVisible());
    EXPECT_TRUE(start.selectFile(QStringLiteral("示例账套.xlsx")));
    EXPECT_EQ(app::followAccountSet(), app::FollowResult::Unchanged);

    // And the start window opens an account set again.
    start.Command1_Click();
    ASSERT_NE(link.g_workbook, nullptr);
    EXPECT_TRUE(ui::form<Form9000>().isVisible());
    EXPECT_FALSE(start.isVisible());
}

// The last set closed, the program is as at its start: the windows opened for the set go
// with it (the new-set page kept open, a window in the panel's place, a dialog of the set),
// and what closing them brings back (the panel, its floating button) stays hidden. While a
// modal box of a command is open they wait until it has closed.
TEST_F(Windows, ClosingTheLastSetClosesTheWindowsOpenedForIt) {
    struct SetWindow : ui::Form {
        SetWindow() : ui::Form(QStringLiteral("SetWindow")) { setStandsInForPanel(true); }
        void Form_Unload(int&) override { ui::form<Form9000>().Show(); }   // the panel back
    };
    net::setServerAddress(QString());
    for (const bool boxOpen : {false, true}) {
        SCOPED_TRACE(boxOpen ? "a command's box open" : "nothing else open");
        Form9003::clock = [boxOpen] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, boxOpen ? 1 : 0)); };
        ui::form<Form9003>().Command1_Click();
        QApplication::processEvents();
        Form9004& page = ui::form<Form9004>();
        page.Check1->setChecked(true);   // 6、打开文件后保留此页面
        page.Command1_Click();
        sheet::Workbook* wb = app::state().link.g_workbook;
        ASSERT_NE(wb, nullptr);
        ASSERT_TRUE(page.isVisible());
        ui::Form& other = ui::form<SetWindow>();
        other.Show();
        ui::form<Form9006>().Show();   // closing it shows the floating button
        QDialog options;
        options.show();
        QDialog box;
        if (boxOpen) {
            box.setModal(true);
            box.show();
        }

        wb->Close(false);
        EXPECT_EQ(app::followAccountSet(), app::FollowResult::StartWindow);
        if (boxOpen) {
            QApplication::processEvents();
            EXPECT_TRUE(ui::isLoaded<SetWindow>()) << "a command still runs";
            box.hide();
            QTest::qWait(700);   // the follow's next turns
        }
        QApplication::processEvents();
        EXPECT_FALSE(ui::isLoaded<Form9004>());
        EXPECT_FALSE(ui::isLoaded<SetWindow>());
        EXPECT_FALSE(ui::isLoaded<Form9006>());
        EXPECT_FALSE(options.isVisible());
        EXPECT_FALSE(ui::form<Form9000>().isVisible());
        EXPECT_FALSE(ui::isLoaded<Form9001>() && ui::form<Form9001>().isVisible());
        EXPECT_TRUE(ui::form<Form9002>().isVisible());
        ui::form<Form9002>().Hide();
    }
}

// The new set opened from the page that made it, the page not kept: closing the workbook
// brings back the start window, listing the new file, and the program goes on.
TEST_F(Windows, ClosingASetOpenedFromTheNewSetPageReturnsToTheStartWindow) {
    net::setServerAddress(QString());
    Form9003::clock = [] { return QDateTime(QDate(2024, 5, 6), QTime(7, 9, 0)); };
    ui::form<Form9002>().Hide();   // the start window gives way to the wizard
    ui::form<Form9003>().Command1_Click();
    QApplication::processEvents();
    Form9004& page = ui::form<Form9004>();
    const QString name = app::state().params.g_openFilePath.section(QLatin1Char('/'), -1);
    ASSERT_FALSE(page.Check1->isChecked());
    page.Command1_Click();
    sheet::Workbook* wb = app::state().link.g_workbook;
    ASSERT_NE(wb, nullptr);
    ASSERT_FALSE(page.isVisible());

    wb->Close(false);
    EXPECT_EQ(app::followAccountSet(), app::FollowResult::StartWindow);
    QApplication::processEvents();
    EXPECT_EQ(ended, 0) << "the program goes on";
    EXPECT_FALSE(ui::isLoaded<Form9004>());
    EXPECT_FALSE(ui::form<Form9000>().isVisible());
    Form9002& start = ui::form<Form9002>();
    EXPECT_TRUE(start.isVisible());
    EXPECT_TRUE(start.selectFile(name)) << name.toStdString();
}

TEST_F(Windows, OpeningFailuresReturnToTheStartWindow) {
    {
        QFile f(home.file(QStringLiteral("坏文件.xlsx")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    saveIntoHome(app::spreadsheetApplication().Add(), QStringLiteral("别的表.xlsx"));
    Form9002& start = ui::form<Form9002>();
    start.Form_Load();
    // neither is listed as an account set; opened all the same (as a stored path would be),
    // each failure says why and comes back to the start window
    EXPECT_FALSE(start.selectFile(QStringLiteral("坏文件.xlsx")));
    EXPECT_FALSE(start.selectFile(QStringLiteral("别的表.xlsx")));
    start.Hide();
    app::openWorkbookAccountSet(home.file(QStringLiteral("坏文件.xlsx")), app::OpeningKind::StartWindow);
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("文件未能正确打开")));
    EXPECT_TRUE(start.isVisible());
    EXPECT_EQ(ended, 0);

    start.Hide();
    app::openWorkbookAccountSet(home.file(QStringLiteral("别的表.xlsx")), app::OpeningKind::StartWindow);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("没有工作表“凭证表”")));
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 0);
    EXPECT_TRUE(start.isVisible());
}

TEST_F(Windows, WorkbookLeftOnHomeSheetAsksToEnableMacros) {
    sheet::Workbook* wb = newAccountSet({layout::kHomeSheet});
    sheetOf(wb, layout::kHomeSheet)->Activate();
    saveIntoHome(wb, QStringLiteral("停在首页.xlsx"));
    // macros off: the opening macro does not run and leaves the set on 首页
    sheet::Application& xl = app::spreadsheetApplication();
    xl.EnableEvents = false;
    const app::OpeningOutcome outcome = app::openWorkbookAccountSet(home.file(QStringLiteral("停在首页.xlsx")), app::OpeningKind::StartWindow);
    xl.EnableEvents = true;
    EXPECT_EQ(outcome, app::OpeningOutcome::MacrosNotRun);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("  提示：发现当前excel账套文件可能尚未启用宏，请按提示启用宏。"));
    EXPECT_FALSE(ui::isLoaded<Form9000>() && ui::form<Form9000>().isVisible());
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 1) << "the workbook stays open for the user";
}

// A hidden 凭证表 keeps the set on 首页 too: the user is told it is hidden and how to show it,
// by 取消隐藏 or, very hidden, in the VBA editor's properties, never to enable macros.
TEST_F(Windows, AHiddenVoucherSheetIsToldAsHiddenWithTheWayToShowIt) {
    const struct { sheet::XlSheetVisibility visibility; const char* way; } cases[] = {
        {sheet::xlSheetHidden, "取消隐藏"},
        {sheet::xlSheetVeryHidden, "xlSheetVisible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        answers.clear();
        sheet::Workbook* wb = newAccountSet({layout::kHomeSheet});
        sheetOf(wb, layout::kHomeSheet)->Activate();
        sheetOf(wb, layout::kVoucherSheet)->setVisible(c.visibility);
        saveIntoHome(wb, QStringLiteral("隐藏凭证表.xlsx"));
        EXPECT_EQ(app::openWorkbookAccountSet(home.file(QStringLiteral("隐藏凭证表.xlsx")), app::OpeningKind::StartWindow),
                  app::OpeningOutcome::VoucherSheetHidden);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("“凭证表”"))) << answers.lastMessage().toStdString();
        EXPECT_TRUE(answers.lastMessage().contains(QString::fromUtf8(c.way))) << answers.lastMessage().toStdString();
        EXPECT_FALSE(answers.lastMessage().contains(QStringLiteral("宏"))) << answers.lastMessage().toStdString();
        EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 1) << "the workbook stays open for the user";
        while (app::spreadsheetApplication().WorkbooksCount()) app::spreadsheetApplication().Workbooks(1)->Close(false);
    }
}

// Each system's set is made from the template folder with no download server, so the wizard
// asks for no connection.
TEST_F(Windows, NewAccountSetForEachSystem) {
    net::setServerAddress(QString());
    QRadioButton* Form9003::*options[] = {&Form9003::Option3, &Form9003::Option4, &Form9003::Option5, &Form9003::Option6};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        Form9003::clock = [s] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, s)); };
        Form9003& wizard = ui::form<Form9003>();
        for (const char* asked : {"服务器", "在网"}) EXPECT_FALSE(wizard.Label1->text().contains(QString::fromUtf8(asked))) << asked;
        EXPECT_TRUE(wizard.Option1->isChecked());
        EXPECT_TRUE(wizard.Option3->isChecked());
        (wizard.*options[s])->setChecked(true);
        wizard.Command1_Click();
        QApplication::processEvents();
        const QString name = QStringLiteral("%1墨枢财务基础数据表2024050607080%2.xlsm").arg(s * 10 + 1, 2, 10, QLatin1Char('0')).arg(s);
        EXPECT_EQ(app::state().params.g_openFilePath, home.file(name));
        ASSERT_TRUE(QFileInfo::exists(home.file(name)));

        Form9004& open = ui::form<Form9004>();
        EXPECT_TRUE(open.isVisible());
        EXPECT_EQ(open.Label17->text(), QStringLiteral("   文件名称为：") + name);
        open.Command1_Click();
        EXPECT_EQ(open.Command1->text(), QStringLiteral("文件已打开"));
        EXPECT_FALSE(open.isVisible());
        ASSERT_NE(app::state().link.g_workbook, nullptr);
        EXPECT_EQ(app::state().link.g_workbook->Name(), name);
        EXPECT_EQ(app::state().link.g_activeSheet->Name(), layout::kVoucherSheet);
        EXPECT_EQ(layout::settings::settingText(*app::state().link.g_workbook, layout::settings::AccountingSystem),
                  s == 0 ? QString() : QString::number(s * 10));
        EXPECT_TRUE(ui::form<Form9000>().isVisible());
        open.Command1_Click();   // a second click does nothing
        EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), s + 1);
        open.Unload();
        QApplication::processEvents();
        EXPECT_TRUE(ui::form<Form9002>().selectFile(name)) << "the start window lists the new file";
        ui::form<Form9002>().Hide();
    }
}

// The format the wizard recommends to one who does not know is one it makes.
TEST_F(Windows, NewAccountSetTheRecommendedFormatIsMade) {
    net::setServerAddress(QString());
    Form9003& wizard = ui::form<Form9003>();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("选择第(.)项")).match(wizard.Frame1->title());
    ASSERT_TRUE(m.hasMatch()) << wizard.Frame1->title().toStdString();
    const int n = int(QStringLiteral("一二").indexOf(m.captured(1)));
    ASSERT_GE(n, 0) << "the frame holds two choices";
    (n == 0 ? wizard.Option1 : wizard.Option2)->setChecked(true);
    wizard.Command1_Click();
    QApplication::processEvents();
    EXPECT_EQ(QDir(home.path()).entryList({QStringLiteral("01*.xlsm")}, QDir::Files).size(), 1) << answers.lastMessage().toStdString();
    EXPECT_TRUE(ui::form<Form9004>().isVisible());
}

TEST_F(Windows, NewAccountSetXlsIsRefusedPlainly) {
    Form9003& wizard = ui::form<Form9003>();
    wizard.Option2->setChecked(true);
    wizard.Option6->setChecked(true);
    wizard.Command1_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral(".xlsm")));
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(wizard.closingFlag, 0);
    wizard.close();   // the close box goes back to the start window
    QApplication::processEvents();
    EXPECT_TRUE(ui::form<Form9002>().isVisible());
}

// A set that cannot be made for a cause on this computer says which, not the network, and the
// wizard goes back to the start window with nothing made.
TEST_F(Windows, NewAccountSetNamesALocalCauseNotTheNetwork) {
    net::setServerAddress(QString());
    ScratchDir elsewhere;
    const QByteArray savedTemplates = qgetenv("ZHANGTAO_TEMPLATES");
    auto restore = [&] {
        ::chmod(QFile::encodeName(home.path()).constData(), 0755);
        if (savedTemplates.isEmpty()) qunsetenv("ZHANGTAO_TEMPLATES");
        else qputenv("ZHANGTAO_TEMPLATES", savedTemplates);
    };
    const QString gone = elsewhere.file(QStringLiteral("没有的模板文件夹"));
    const struct {
        const char* what;
        std::function<void()> setUp;
        QString says;
    } cases[] = {
        {"no template folder", [&] { qputenv("ZHANGTAO_TEMPLATES", gone.toUtf8()); },
         QStringLiteral("模板文件夹“%1”不存在").arg(QDir::toNativeSeparators(gone))},
        {"a program folder it cannot write", [&] { ::chmod(QFile::encodeName(home.path()).constData(), 0555); },
         QStringLiteral("文件夹“%1”不能写入").arg(QDir::toNativeSeparators(home.path()))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        ui::form<Form9003>().Command1_Click();
        QApplication::processEvents();
        restore();
        const QString said = answers.lastMessage();
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("新建excel账套数据文件未成功，程序将返回到上一步。"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("网络"))) << said.toStdString();
        EXPECT_TRUE(ui::form<Form9002>().isVisible());
        EXPECT_FALSE(ui::isLoaded<Form9004>() && ui::form<Form9004>().isVisible());
        EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("*.xls*")}, QDir::Files).isEmpty());
        ui::form<Form9002>().Hide();
    }
}

TEST_F(Windows, OpeningGivesTheKeyboardToTheSheetBehindThePanel) {
    sheet::Workbook* wb = newAccountSet();
    saveIntoHome(wb, QStringLiteral("账套.xlsx"));
    int raised = 0;
    bool panelUp = false;
    app::hooks().bringSpreadsheetToFront = [&] { ++raised; panelUp = ui::form<Form9000>().isVisible(); };
    app::openWorkbookAccountSet(home.file(QStringLiteral("账套.xlsx")), app::OpeningKind::StartWindow);
    app::hooks().bringSpreadsheetToFront = nullptr;
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(panelUp);   // raised after the panel, so the sheet window is the active one
}

// A large set is opened and saved behind the progress window, its step on screen; a small one
// without it; the messages of a failed opening come after it has gone.
TEST_F(Windows, ALargeSetOpensAndSavesBehindTheProgressWindow) {
    saveIntoHome(newAccountSet(), QStringLiteral("账套.xlsx"));
    {
        QFile f(home.file(QStringLiteral("坏文件.xlsx")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    const qint64 large = sheetwindow::progressFileBytes;
    QString shown;   // the progress window's step when the sheet comes forward, or when saving
    auto step = [] { return ui::isLoaded<Form9800>() ? ui::form<Form9800>().Label1->text() : QStringLiteral("none"); };
    app::hooks().bringSpreadsheetToFront = [&] { shown = step(); };
    for (const bool isLarge : {false, true}) {
        SCOPED_TRACE(isLarge);
        sheetwindow::progressFileBytes = isLarge ? 10 : large;
        shown.clear();
        app::openWorkbookAccountSet(home.file(QStringLiteral("账套.xlsx")), app::OpeningKind::StartWindow);
        EXPECT_EQ(shown, isLarge ? QStringLiteral("  正在打开主界面...") : QStringLiteral("none"));
        EXPECT_FALSE(ui::isLoaded<Form9800>());
        sheet::Workbook* wb = app::state().link.g_workbook;
        ASSERT_TRUE(wb);
        shown.clear();
        app::spreadsheetApplication().onBeforeSave = [&](sheet::Workbook&, const QString&) { shown = step(); };
        EXPECT_EQ(sheetwindow::saveWorkbook(*wb).outcome, sheetwindow::SaveResult::Saved);
        app::spreadsheetApplication().onBeforeSave = nullptr;
        EXPECT_EQ(shown, isLarge ? QStringLiteral("  正在保存“账套.xlsx”...") : QStringLiteral("none"));
        EXPECT_FALSE(ui::isLoaded<Form9800>());
        while (app::spreadsheetApplication().WorkbooksCount()) app::spreadsheetApplication().Workbooks(1)->Close(false);
        app::resetState();
    }
    app::hooks().bringSpreadsheetToFront = nullptr;
    answers.clear();
    app::openWorkbookAccountSet(home.file(QStringLiteral("坏文件.xlsx")), app::OpeningKind::StartWindow);
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("文件未能正确打开")));
    EXPECT_FALSE(ui::isLoaded<Form9800>());
    sheetwindow::progressFileBytes = large;
}

TEST_F(Windows, OpeningANewSetTakesItsAccountingSystem) {
    // a set fresh from the non-profit template: the data checks that read the system without
    // attaching (template sheets, file slimming) must not take it for another system's set
    ui::form<Form9000>();                          // loaded at start-up, as in the program
    app::state().params.g_accountingSystem = 30;   // left by a set opened before
    sheet::Workbook* wb = newAccountSet();
    layout::settings::setSetting(*wb, layout::settings::AccountingSystem, QStringLiteral("10"));
    saveIntoHome(wb, QStringLiteral("新账套.xlsx"));
    app::openWorkbookAccountSet(home.file(QStringLiteral("新账套.xlsx")), app::OpeningKind::NewSet);
    EXPECT_EQ(app::state().params.g_accountingSystem, 10);
}

TEST_F(Windows, OpeningLoadsTheCodeStructureOfTheOpenedAccountSet) {
    // the panel loaded before any account set was open; the opened one's structure counts
    ui::form<Form9000>();
    app::state().params.g_dicLevelDigits.clear();
    sheet::Workbook* wb = newAccountSet();
    layout::settings::setSetting(*wb, layout::settings::CodeStructure, QStringLiteral("4333"));
    saveIntoHome(wb, QStringLiteral("账套.xlsx"));
    app::openWorkbookAccountSet(home.file(QStringLiteral("账套.xlsx")), app::OpeningKind::StartWindow);
    const auto& digits = app::state().params.g_dicLevelDigits;
    EXPECT_EQ(digits.value(4), 4);
    EXPECT_EQ(digits.value(7), 3);
    EXPECT_EQ(digits.value(10), 3);
    EXPECT_FALSE(digits.contains(6));
}

TEST_F(Windows, ClosingThePanelAsksToSaveModifiedWorkbooks) {
    sheet::Workbook* wb = newAccountSet();
    saveIntoHome(wb, QStringLiteral("账套.xlsx"));
    app::openWorkbookAccountSet(home.file(QStringLiteral("账套.xlsx")), app::OpeningKind::StartWindow);
    ui::form<Form9001>().move(100, 200);
    sheet::Workbook* books = app::state().link.g_workbook;
    ASSERT_NE(books, nullptr);
    Form9000& panel = ui::form<Form9000>();

    // Unchanged: the button's position is saved with the file, no question, the program ends.
    EXPECT_TRUE(panel.close());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_TRUE(books->Saved());
    EXPECT_FALSE(layout::settings::settingEmpty(*books, layout::settings::FloatingTop));
}

TEST_F(Windows, ClosingThePanelWithUnsavedVouchers) {
    sheet::Workbook* wb = newAccountSet();
    saveIntoHome(wb, QStringLiteral("账套.xlsx"));
    app::openWorkbookAccountSet(home.file(QStringLiteral("账套.xlsx")), app::OpeningKind::StartWindow);
    sheet::Workbook* books = app::state().link.g_workbook;
    putVoucher(books, 3, 2024, 1, 2, QStringLiteral("1001"));
    Form9000& panel = ui::form<Form9000>();

    answers.pushMessage(ui::vbCancel);
    EXPECT_FALSE(panel.close());
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(books->Saved());

    answers.pushMessage(ui::vbYes);
    EXPECT_TRUE(panel.close());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(books->Saved());
    sheet::Application check;
    sheet::Workbook* reread = check.Open(home.file(QStringLiteral("账套.xlsx")));
    EXPECT_FALSE(reread->Sheets(layout::kVoucherSheet)->Cells(3, 1).Value().isEmpty());
}

// A set whose file no save could write opens read-only and says so at once; the panel, loaded
// before the set was opened, takes the set's caption marked [只读]; closing writes nothing.
TEST_F(Windows, OpeningAReadOnlySetSaysSoAndMarksThePanel) {
    ui::form<Form9000>();   // loaded at start-up, as in the program
    sheet::Workbook* wb = newAccountSet();
    layout::settings::setSetting(*wb, layout::settings::CustomCaption, QStringLiteral("甲乙丙有限公司"));
    saveIntoHome(wb, QStringLiteral("只读.xlsx"));
    const QString path = home.file(QStringLiteral("只读.xlsx"));
    ASSERT_TRUE(QFile(path).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = fileBytes(path);
    EXPECT_EQ(app::openWorkbookAccountSet(path, app::OpeningKind::StartWindow), app::OpeningOutcome::Opened);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("“只读.xlsx”是只读文件，以只读方式打开"))) << answers.lastMessage().toStdString();
    sheet::Workbook* books = app::state().link.g_workbook;
    ASSERT_NE(books, nullptr);
    EXPECT_TRUE(books->ReadOnly());
    EXPECT_EQ(ui::form<Form9000>().Caption(), QStringLiteral("甲乙丙有限公司 [只读]"));
    ui::form<Form9001>().move(100, 200);
    answers.clear();
    EXPECT_TRUE(ui::form<Form9000>().close());
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('|').toStdString();
    EXPECT_EQ(fileBytes(path), before);
    books->Close(false);
}

// Another window of the program has the set open: the start window's opening asks, and opens
// it read-only, as a copy, or not at all. A read-only set is never written, not even the
// floating button's position on closing.
TEST_F(Windows, OpeningASetAnotherWindowHoldsAsksReadOnlyOrACopy) {
    saveIntoHome(newAccountSet(), QStringLiteral("账套.xlsx"));
    const QString path = home.file(QStringLiteral("账套.xlsx"));
    const QByteArray before = fileBytes(path);
    sheet::Application otherWindow;
    otherWindow.Open(path, sheet::OpenMode::Locked);
    Form9002& start = ui::form<Form9002>();

    answers.pushMessage(ui::vbCancel);
    EXPECT_EQ(app::openWorkbookAccountSet(path, app::OpeningKind::StartWindow), app::OpeningOutcome::NotOpened);
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("正由"))) << answers.lastMessage().toStdString();
    EXPECT_TRUE(start.isVisible());
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 0);

    answers.pushMessage(ui::vbYes);
    EXPECT_EQ(app::openWorkbookAccountSet(path, app::OpeningKind::StartWindow), app::OpeningOutcome::Opened);
    sheet::Workbook* books = app::state().link.g_workbook;
    ASSERT_NE(books, nullptr);
    EXPECT_TRUE(books->ReadOnly());
    ui::form<Form9001>().move(100, 200);
    answers.clear();
    EXPECT_TRUE(ui::form<Form9000>().close());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('|').toStdString();
    EXPECT_EQ(fileBytes(path), before);
    books->Close(false);

    answers.pushMessage(ui::vbNo);
    EXPECT_EQ(app::openWorkbookAccountSet(path, app::OpeningKind::StartWindow), app::OpeningOutcome::Opened);
    books = app::state().link.g_workbook;
    ASSERT_NE(books, nullptr);
    EXPECT_EQ(books->FullName(), home.file(QStringLiteral("账套 - 副本.xlsx")));
    EXPECT_FALSE(books->ReadOnly());
    EXPECT_EQ(fileBytes(path), before);
}

// The other window saved its line into the set after this one opened it: closing the panel
// neither writes the button's position over it nor saves unasked; asked to save the vouchers
// typed here, the user is told and may keep the other's file.
TEST_F(Windows, ClosingThePanelKeepsWhatAnotherWindowSavedIntoTheSet) {
    for (const bool typedHere : {false, true}) {
        SCOPED_TRACE(typedHere ? "a line typed here" : "nothing typed here");
        saveIntoHome(newAccountSet(), QStringLiteral("账套.xlsx"));
        const QString path = home.file(QStringLiteral("账套.xlsx"));
        app::openWorkbookAccountSet(path, app::OpeningKind::StartWindow);
        sheet::Workbook* books = app::state().link.g_workbook;
        ASSERT_NE(books, nullptr);
        EXPECT_TRUE(books->holdsLock());
        ui::form<Form9001>().move(100, 200);
        {
            sheet::Application otherWindow;
            sheet::Workbook* theirs = otherWindow.Open(path);
            putVoucher(theirs, 3, 2024, 1, 2, QStringLiteral("1002"));
            // a program that knows nothing of the lock: it writes aside and renames over the set
            const QString aside = path + QStringLiteral(".other.xlsx");
            theirs->SaveAs(aside);
            ASSERT_EQ(std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()), 0);
        }
        const QByteArray theirs = fileBytes(path);
        Form9000& panel = ui::form<Form9000>();
        answers.clear();
        ended = 0;
        if (typedHere) {
            // 是 to save, then told the file changed: 取消 keeps the program open, 否 ends it unsaved
            putVoucher(books, 4, 2024, 1, 3, QStringLiteral("1001"));
            answers.pushMessage(ui::vbYes);
            answers.pushMessage(ui::vbCancel);
            EXPECT_FALSE(panel.close());
            ASSERT_EQ(answers.messages().size(), 2);
            EXPECT_TRUE(answers.messages()[1].contains(QStringLiteral("已被其他程序或另一个窗口改动并保存过"))) << answers.messages()[1].toStdString();
            EXPECT_EQ(fileBytes(path), theirs);
            answers.clear();
            answers.pushMessage(ui::vbNo);
        }
        EXPECT_TRUE(panel.close());
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(answers.messages().size(), typedHere ? 1 : 0) << answers.messages().join('|').toStdString();
        EXPECT_EQ(fileBytes(path), theirs);
        books->Close(false);
        QFile::remove(path);
    }
}

TEST_F(Windows, EnvironmentCheck) {
    Form9002& start = ui::form<Form9002>();
    installed = {{QStringLiteral("wps"), QStringLiteral("WPS Office")},
                 {QStringLiteral("office"), QStringLiteral("Microsoft Office Professional Plus 2010")}};
    start.Label7_Click();
    EXPECT_TRUE(ui::isLoaded<Form9006>());
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_TRUE(answers.messages()[0].contains(QStringLiteral("建议平时操作时使用office程序")));
    EXPECT_EQ(answers.messages()[1], QStringLiteral("环境检测完成，如果有提示请铵提示处理。"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("WPS Office/\r\nMicrosoft Office Professional Plus 2010/\r\n"));

    // Closing the hint shows the floating button.
    ui::form<Form9006>().Command1_Click();
    QApplication::processEvents();
    EXPECT_TRUE(ui::form<Form9001>().isVisible());

    answers.clear();
    installed = {{QStringLiteral("wps"), QStringLiteral("WPS Office")},
                 {QStringLiteral("vba"), QStringLiteral("Microsoft Visual Basic for Applications")}};
    start.Label7_Click();
    EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("环境检测完成，未发现问题，本墨枢财务软件可以在当前电脑正常运行。")});

    answers.clear();
    installed = {{QStringLiteral("s"), QStringLiteral("360安全卫士")}};
    app::state().flags.g_batchCheck = -1;
    start.Label7_Click();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].startsWith(QStringLiteral(" 提示：检测到当前电脑安装有360安全卫士")));
}

// 判断宏行数 ends the program when it finds macros; the workbooks live in this process, so
// their unsaved vouchers are asked about first, as closing the panel does.
TEST_F(Windows, MacroLineCountCommandKeepsUnsavedVouchers) {
    sheet::Workbook* wb = newAccountSet();
    saveIntoHome(wb, QStringLiteral("账套.xlsx"));
    app::openWorkbookAccountSet(home.file(QStringLiteral("账套.xlsx")), app::OpeningKind::StartWindow);
    sheet::Workbook* books = app::state().link.g_workbook;
    putVoucher(books, 3, 2024, 1, 2, QStringLiteral("1001"));
    Form9000& panel = ui::form<Form9000>();

    answers.pushMessage(ui::vbOK);
    answers.pushMessage(ui::vbOK);
    answers.pushMessage(ui::vbCancel);
    panel.Command24_Click();
    EXPECT_EQ(answers.messages().size(), 3);
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(books->Saved());

    answers.clear();
    answers.pushMessage(ui::vbOK);
    answers.pushMessage(ui::vbOK);
    answers.pushMessage(ui::vbYes);
    panel.Command24_Click();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(books->Saved());
}

TEST_F(Windows, MacroLineCountCommand) {
    Form9000& panel = ui::form<Form9000>();
    panel.Command24_Click();
    EXPECT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("文件中有宏程序"));
    EXPECT_EQ(ended, 1);
    panel.Command21_Click();
    EXPECT_EQ(answers.lastMessage(), app::spreadsheetApplication().Version());
}

// 网页邮箱提取工具 empties the clipboard before the tool comes up, so the tool's own copy is
// the only thing left to paste; without the tool the user is told so.
TEST_F(Windows, StartWindowEmailToolClearsTheClipboardFirst) {
    QGuiApplication::clipboard()->setText(QStringLiteral("旧内容"));
    QString seenByTool = QStringLiteral("not called");
    app::hooks().showEmailTool = [&seenByTool] { seenByTool = QGuiApplication::clipboard()->text(); };
    ui::form<Form9002>().Label8_Click();
    EXPECT_EQ(seenByTool, QString());
    app::hooks().showEmailTool = {};
}
