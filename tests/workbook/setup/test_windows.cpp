// The setup windows driven as the user does: typing, clicking, closing.
#include "tests/workbook/setup/fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "database/store/creation.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "database/store/signatories.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/sys/process.h"
#include "platform/sys/shell.h"
#include "templates/generator.h"
#include "templates/tablepart.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/setup/hooks.h"
#include "workbook/setup/ui/form9008.h"
#include "workbook/setup/ui/form9040.h"
#include "workbook/setup/ui/form9900.h"
#include "workbook/setup/ui/form9901.h"
#include "workbook/setup/ui/form9910.h"
#include "workbook/setup/ui/form9911.h"
#include "workbook/setup/upgrade.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

namespace {

using namespace sheet;
using namespace setupui;
namespace s = layout::settings;

// Stands in for the main window, found by its name as the setup windows find it.
class FakeMain : public ui::Form {
public:
    // The form name is what matters here, since the lookup goes by name and not by class.
    FakeMain() : ui::Form(QStringLiteral("Form9000")) {}
};

// Runs the real forms against a freshly built account set, with the main window, program end and
// modal display replaced by counters and a list. A test reads mainShown, ended, modal and the
// recorded answers instead of watching a screen.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::resetState();
        // The spreadsheet application is shared by the tests, so workbooks left open by an earlier
        // one are closed without saving before the new set is built.
        // CopyWindowNeedsASecondAccountSet relies on there being only one at its start.
        sheet::Application& xl = app::spreadsheetApplication();
        while (xl.WorkbooksCount() > 0) xl.Workbooks(1)->Close(false);
        wb = tpl::buildAccountSet(xl, 0);
        app::attachWorkbook(wb);
        // The form registry holds the window, and main is only a pointer to it. After
        // ui::unloadAll it must be fetched again before use.
        main = &ui::form<FakeMain>();
        main->Hide();
        app::hooks().showMainWindow = [this] { ++mainShown; main->Show(); };
        app::hooks().endProgram = [this] { ++ended; };
        // A modal window would wait for a user who is not there. The hook notes its name and
        // unloads it at once, so the click that opened it returns.
        ui::setModalHook([this](ui::Form* f) { modal << f->Name(); f->Unload(); });
    }
    void TearDown() override {
        // Windows are unloaded while the hooks are still in place, because unloading can ask for
        // the main window. The hooks capture this fixture and must be gone before it is destroyed.
        ui::unloadAll();
        ui::setModalHook({});
        app::hooks() = app::Hooks();
        setup::hooks() = setup::Hooks();
    }
    Workbook* wb = nullptr;
    FakeMain* main = nullptr;
    int mainShown = 0, ended = 0;
    QStringList modal;
    ui::ScriptedAnswerer answers;
};

TEST_F(WindowTest, TypedCaptionFollowsEachKeyAndTheVoucherWordIsSavedAsTyped) {
    // A caption other than the default, so the check after loading shows that Form9900 really
    // replaced it.
    main->setCaption(QStringLiteral("旧标题"));
    QStringList captions;
    QObject::connect(main, &QWidget::windowTitleChanged, [&](const QString& t) { captions << t; });
    Form9900& f = ui::form<Form9900>();
    // loading with C91 empty sets the default caption
    EXPECT_EQ(main->Caption(), app::defaultMainCaption());
    EXPECT_EQ(f.Text1->text(), QStringLiteral("记-"));
    // Loading the form changed the caption too, and that entry would otherwise stand before the
    // three typed ones.
    captions.clear();
    QTest::keyClicks(f.Text2, QStringLiteral("ABC"));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("ABC")}));
    EXPECT_EQ(s::settingText(*wb, s::CustomCaption), QStringLiteral("ABC"));
    // An emptied box returns to the default caption, but the setting itself is left empty. The
    // default text is not stored in its place.
    f.Text2->clear();
    EXPECT_EQ(main->Caption(), app::defaultMainCaption());
    EXPECT_TRUE(s::settingEmpty(*wb, s::CustomCaption));
    f.Text1->clear();
    EXPECT_TRUE(s::settingEmpty(*wb, s::VoucherWord));
}

TEST_F(WindowTest, UnloadShowsTheMainWindowOnlyWhenNoToolWindowIsVisible) {
    Form9900& f = ui::form<Form9900>();
    // With Form9910 visible, closing Form9900 must not bring up the main window. Later Form9910 is
    // only hidden, not unloaded, and then the main window does appear: visibility decides, not
    // whether a form is loaded.
    ui::form<Form9910>().Show();
    f.Command1_Click();
    EXPECT_EQ(mainShown, 0);
    EXPECT_FALSE(ui::isLoaded<Form9900>());
    ui::form<Form9910>().Hide();
    ui::form<Form9900>().Command1_Click();
    EXPECT_EQ(mainShown, 1);
    // asking does not load the windows it asks about
    ui::unloadAll();
    EXPECT_TRUE(Form9900::mainWindowShownOnUnload());
    EXPECT_FALSE(ui::isLoaded<Form9040>());
    EXPECT_FALSE(ui::isLoaded<Form9910>());
}

TEST_F(WindowTest, ButtonsOpenTheirWindows) {
    // The click is a pointer to a member of Form9900, so one loop can drive different buttons.
    // hides tells whether Form9900 steps aside; for Command11 it stays visible beside the new
    // window.
    struct Case { const char* what; void (Form9900::*click)(); std::function<bool()> opened; bool hides; };
    const Case cases[] = {
        {"Command7", &Form9900::Command7_Click, [] { return ui::isLoaded<Form9008>() && ui::form<Form9008>().isVisible(); }, true},
        {"Command6", &Form9900::Command6_Click, [] { return ui::isLoaded<Form9901>() && ui::form<Form9901>().isVisible(); }, true},
        {"Command11", &Form9900::Command11_Click, [] { return ui::isLoaded<Form9910>() && ui::form<Form9910>().isVisible(); }, false},
        {"Command2", &Form9900::Command2_Click, [] { return ui::isLoaded<Form9911>() && ui::form<Form9911>().isVisible(); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Form9900& f = ui::form<Form9900>();
        f.Show();
        (f.*k.click)();
        EXPECT_TRUE(k.opened());
        EXPECT_EQ(f.isHidden(), k.hides);
        ui::unloadAll();
        main = &ui::form<FakeMain>();
    }
    // Command8 is the same window as Command7; Command4 opens the paper style modally
    Form9900& f = ui::form<Form9900>();
    f.Show();
    f.Command8->click();
    EXPECT_TRUE(ui::form<Form9008>().isVisible());
    // The modal hook has already unloaded Form9040 when the click returns, so only its recorded
    // name can be checked.
    f.Command4_Click();
    EXPECT_EQ(modal, QStringList{QStringLiteral("Form9040")});
    // tools not in this build stay disabled with the tip
    EXPECT_FALSE(f.Command17->isEnabled());
    EXPECT_EQ(f.Command17->toolTip(), app::kNotAvailableTip);
    // a tool hook is called
    int refreshed = 0;
    ui::unloadAll();
    // The hook is set before Form9900 is loaded again. A click on a disabled button does nothing
    // in Qt, so the count also proves that Command16 is enabled with the hook in place.
    setup::hooks().markUsedAccounts = [&] { ++refreshed; };
    ui::form<Form9900>().Command16->click();
    EXPECT_EQ(refreshed, 1);
}

TEST_F(WindowTest, UpgradeMacroTellsAndTheProgramRunsOn) {
    Form9900& f = ui::form<Form9900>();
    sheet::Application& xl = app::spreadsheetApplication();
    // not registered: the macro hint (our spreadsheet is never the WPS one)
    f.Command13_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("  提示：发现当前excel账套文件可能尚未启用宏，请按提示启用宏。"));
    setup::registerUpgradeMacro(xl, app::defaultMainCaption(), ui::facadeTalk());
    answers.clear();
    f.Command13_Click();
    // The second click gives two messages, and the last is the text of the registered macro. The
    // macro only tells; ended stays 0 and the window stays loaded.
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.lastMessage(), setup::upgradeMacroMessage(app::defaultMainCaption()));
    EXPECT_EQ(answers.shown().back().flags, ui::vbOKOnly | ui::vbInformation | ui::vbSystemModal);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("Excel文件升级向导")));
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(ui::isLoaded<Form9900>());
}

TEST_F(WindowTest, VoucherSettingsCloseBoxKeepsTheSwitchNotTheTexts) {
    // Stored before the form is loaded, because the form fills its boxes from the settings at that
    // moment.
    s::setSetting(*wb, s::SignSupervisor, QStringLiteral("原主管"));
    Form9008& f = ui::form<Form9008>();
    EXPECT_EQ(f.Text1->text(), QStringLiteral("原主管"));
    f.Check1->click();
    // another test may run a 360tray.exe of its own meanwhile: the switch is then refused
    const bool blocked = sys::FindProcessId(QStringLiteral("360tray.exe")) != 0 || !f.Check1->isChecked();
    f.Text1->setText(QStringLiteral("新主管"));
    // The close box drops the edited supervisor name but keeps the switch, so the switch must have
    // been stored on the click itself. The texts wait for Command1.
    f.close();
    EXPECT_FALSE(ui::isLoaded<Form9008>());
    EXPECT_EQ(s::setting(*wb, s::HideBrandMark), CellValue::number(blocked ? 0 : 1));
    EXPECT_EQ(s::settingText(*wb, s::SignSupervisor), QStringLiteral("原主管"));
    EXPECT_EQ(mainShown, 1);
    Form9008& g = ui::form<Form9008>();
    if (!blocked && sys::FindProcessId(QStringLiteral("360tray.exe")) == 0) {
        EXPECT_TRUE(g.Check1->isChecked());
    }
    // Eighteen digits are more than a double can hold exactly, so the number survives only if the
    // cell receives it as text.
    g.Text6->setText(QStringLiteral("913201001234567890"));
    g.Command1_Click();
    EXPECT_EQ(s::settingsSheet(*wb).Cells(7, 3).Text(), QStringLiteral("913201001234567890"));
}

TEST_F(WindowTest, PaperStyleOptionsAndTheCloseBox) {
    struct Case { CellValue stored; int option; };
    // An empty cell, 0 and 9 lie outside the options 1 to 7 and fall back to option 1, while 6 is
    // taken as it is. Saving then writes the option shown, so a stored 9 becomes 1.
    for (const Case& k : {Case{CellValue(), 1}, Case{CellValue::number(6), 6}, Case{CellValue::number(9), 1}, Case{CellValue::number(0), 1}}) {
        s::setSetting(*wb, s::PaperStyle, k.stored);
        Form9040& f = ui::form<Form9040>();
        EXPECT_TRUE(f.Option[k.option]->isChecked());
        f.Command1_Click();
        EXPECT_EQ(s::setting(*wb, s::PaperStyle), CellValue::number(k.option));
    }
    Form9040& f = ui::form<Form9040>();
    // The loop left 1 in the workbook. Closing without Command1 keeps the clicked 5 in the program
    // state only, and the stored 1 must not change.
    f.Option[5]->click();
    f.close();
    EXPECT_EQ(app::state().params.g_voucherPaperStyle, 5);
    EXPECT_EQ(s::setting(*wb, s::PaperStyle), CellValue::number(1));
}

// Every caption of the seven options is shown whole, none running into its neighbour.
TEST_F(WindowTest, PaperStyleCaptionsAreNotCut) {
    Form9040& f = ui::form<Form9040>();
    for (int v = 1; v <= 7; ++v) {
        SCOPED_TRACE(v);
        // sizeHint is the width the button needs for its whole caption, so a narrower button would
        // cut the text.
        EXPECT_GE(f.Option[v]->width(), f.Option[v]->sizeHint().width());
        EXPECT_LE(f.Option[v]->geometry().right(), f.width());
        // The options are numbered from 1, and the seventh has no right neighbour to compare with.
        if (v < 7) {
            EXPECT_LT(f.Option[v]->geometry().right(), f.Option[v + 1]->geometry().left());
        }
    }
}

TEST_F(WindowTest, PaperStyleOfADatabaseAccountSet) {
    zt::test::ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("测试.mdb"));
    store::createAccountSet(mdb, 1);
    app::state().params.g_mdbPath = mdb;
    // This answer makes the window work on the database instead of the workbook. Reading and
    // saving then go through the two hooks below.
    setup::hooks().databaseFormLoaded = [] { return true; };
    // as the program wires them: the open database's settings table
    setup::hooks().databasePaperStyle = [] {
        store::AccountSetSettings settings;
        store::LoadAccountSetSettings(app::state().params.g_mdbPath, settings);
        return int(settings.voucherPaperStyle);
    };
    setup::hooks().saveDatabasePaperStyle = [](int style) { return store::savePaperStyle(app::state().params.g_mdbPath, style); };
    // The workbook gets 2 so that it differs from the database. Option 1 being checked shows which
    // source was read, and the 2 still there at the end shows that the workbook was not written.
    s::setSetting(*wb, s::PaperStyle, 2.0);
    Form9040& f = ui::form<Form9040>();
    EXPECT_TRUE(f.Option[1]->isChecked());
    f.Option[4]->click();
    f.Command1_Click();
    {
        // The connection has its own scope so that it is closed before the window saves again.
        // Deleting the row with 序号 20 leaves the next save nothing to update, which is how the
        // failure message is brought about.
        db::Connection c(mdb, store::accountSetRequirements());
        EXPECT_EQ(vb::CStr(c.scalar(QStringLiteral("SELECT 参数 FROM 账套基础信息表 WHERE 序号=20"))), QStringLiteral("4"));
        c.execute(QStringLiteral("DELETE FROM 账套基础信息表 WHERE 序号=20"));
    }
    EXPECT_EQ(s::setting(*wb, s::PaperStyle), CellValue::number(2));
    Form9040& g = ui::form<Form9040>();
    g.Command1_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("异常错误，修改失败。"));
    // The window closes even when the save failed, so the message is the only sign the user gets.
    EXPECT_FALSE(ui::isLoaded<Form9040>());

    // with no way to the database wired, nothing is stored and the window says so, never
    // writing the workbook's cell in its place
    setup::hooks().saveDatabasePaperStyle = nullptr;
    answers.clear();
    Form9040& h = ui::form<Form9040>();
    h.Option[6]->click();
    h.Command1_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("异常错误，修改失败。"));
    EXPECT_EQ(s::setting(*wb, s::PaperStyle), CellValue::number(2));
}

TEST_F(WindowTest, UpgradeWindowTools) {
    Form9911& f = ui::form<Form9911>();
    // Widths are given in twips but windows are sized in whole pixels, so an exact match cannot be
    // expected. Command4 toggles between 8850 and 15000.
    EXPECT_NEAR(f.twipsWidth(), 8850, 20);
    f.Command4_Click();
    EXPECT_NEAR(f.twipsWidth(), 15000, 20);
    f.Command4_Click();
    EXPECT_NEAR(f.twipsWidth(), 8850, 20);
    EXPECT_FALSE(f.Command2->isEnabled());
    // the repair folder: opened when it exists, else the message
    QString opened;
    // Catches the path that would be opened, so no real folder window appears. It points at a
    // local variable and has to be reset before the test ends.
    sys::setShellRecorder(&opened);
    // The folder may be left from earlier use. It is removed to reach the message, created for the
    // second click and removed again afterwards.
    QDir(Form9911::repairFolder()).removeRecursively();
    f.Command6_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("文件夹不存在"));
    EXPECT_TRUE(opened.isEmpty());
    QDir().mkpath(Form9911::repairFolder());
    f.Command6_Click();
    EXPECT_EQ(opened, Form9911::repairFolder());
    QDir(Form9911::repairFolder()).removeRecursively();
    sys::setShellRecorder(nullptr);
    f.Label13_Click();
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("    Excel数据文件升级的过程就是")));
}

TEST_F(WindowTest, CopyWindowNeedsASecondAccountSet) {
    Form9910& f = ui::form<Form9910>();
    f.Show();
    // With one open account set there is nothing to copy from, so Command1 stays hidden. The same
    // click after a second set is built shows it, with that set in Label8 and the attached one in
    // Label9.
    f.Label7_Click();
    EXPECT_TRUE(f.Command1->isHidden());
    Workbook* older = tpl::buildAccountSet(app::spreadsheetApplication(), 0);
    f.Label7_Click();
    EXPECT_FALSE(f.Command1->isHidden());
    EXPECT_TRUE(f.Label8->text().contains(older->Name()));
    EXPECT_TRUE(f.Label9->text().contains(wb->Name()));
}

} // namespace

namespace {

// Scheme 1 from the window: the program ends after a completed upgrade and runs on after a
// stop, with the window compacted and its bar where the procedure stopped.
TEST_F(WindowTest, UpgradeFromTheWindowEndsTheProgramOnlyWhenCompleted) {
    zt::test::ScratchDir templates, home;
    // Environment variables belong to the whole process. The old values are kept and put back at
    // the end, so that later tests do not look in these scratch folders.
    const QByteArray savedTemplates = qgetenv("ZHANGTAO_TEMPLATES"), savedHome = qgetenv("ZHANGTAO_HOME");
    qputenv("ZHANGTAO_TEMPLATES", templates.path().toUtf8());
    qputenv("ZHANGTAO_HOME", home.path().toUtf8());
    Form9911& f = ui::form<Form9911>();
    f.Show();
    f.Command1_Click();   // no template (and no server): the template folder named, the program runs on
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("提示：模板文件夹“%1”中没有文件").arg(QDir::toNativeSeparators(templates.path()))))
        << answers.lastMessage().toStdString();
    EXPECT_EQ(ended, 0);
    EXPECT_LT(f.twipsHeight(), 2500);   // compacted to a progress line
    // The bar shows how far the procedure came: 2000 when it stops for the missing template, 8040
    // after the completed run.
    EXPECT_EQ(f.bar(), 2000);
    {
        // The template is built in an application of its own, which goes away with this block. It
        // therefore never appears among the open workbooks of the program.
        sheet::Application a;
        tpl::saveAccountSet(tpl::buildAccountSet(a, 0), templates.file(tpl::templateFileName(0)), 3);
    }
    QThread::sleep(1);   // a new stamp, so a new file name
    f.Command1_Click();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("升级完成提示：")));
    EXPECT_EQ(f.bar(), 8040);
    // Exactly one file after two runs shows that the stopped run left no result file behind.
    EXPECT_EQ(QDir(home.path()).entryList({QStringLiteral("01墨枢财务基础数据表*.xlsm")}, QDir::Files).size(), 1);
    qputenv("ZHANGTAO_TEMPLATES", savedTemplates);
    qputenv("ZHANGTAO_HOME", savedHome);
}

} // namespace
