#include "database/store/ui/form8026.h"
#include "database/store/ui/form8028.h"
#include "database/store/ui/form8054.h"
#include "database/store/ui/form8056.h"
#include "database/store/ui/hooks.h"
#include "dbstore_test_util.h"
#include "support/windowtexts.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using db::Variant;

namespace {

// A scratch program folder, counted hook calls, and what the windows hand to the program
// state, in order.
struct WindowFixture : ::testing::Test {
    zt::test::ScratchDir home;
    QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    int startShown = 0;
    int workbookShown = 0;
    int gridRebuilt = 0;
    QString accountSet;      // the open account set the program state names
    QStringList handedOn;    // "system 10", "structure 432222", "loaded 432222", "grids outdated"
    void SetUp() override {
        qputenv("ZHANGTAO_HOME", home.path().toUtf8());
        auto& h = dbstoreui::hooks();
        h.showStartWindow = [this] { ++startShown; };
        h.showWorkbookWizard = [this] { ++workbookShown; };
        h.workbookWizardLoaded = [] { return false; };
        h.rebuildChartGrid = [this] { ++gridRebuilt; };
        h.accountSetPath = [this] { return accountSet; };
        h.settingsLoaded = [this](const store::AccountSetSettings& s) { handedOn << "loaded " + s.codeStructure; };
        h.systemChosen = [this](int system) { handedOn << QStringLiteral("system %1").arg(system); };
        h.structureChanged = [this](const QString& structure) { handedOn << "structure " + structure; };
        h.gridsOutdated = [this] { handedOn << QStringLiteral("grids outdated %1").arg(gridRebuilt); };
    }
    void TearDown() override {
        ui::unloadAll();
        QApplication::processEvents();
        dbstoreui::hooks() = dbstoreui::Hooks{};
        qputenv("ZHANGTAO_HOME", oldHome);
    }
    QString mdb(const QString& name) const { return home.file(name + ".mdb"); }
};

} // namespace

TEST_F(WindowFixture, WizardFormatChoice) {
    {
        auto& f = ui::form<Form8026>();
        EXPECT_TRUE(f.Option1->isChecked());
        // no office suite or macros are asked of a workbook set
        EXPECT_EQ(zt::test::foreignAdvice(&f), QStringList());
        f.close();   // the close box goes back to the start window
        EXPECT_EQ(startShown, 1);
    }
    QApplication::processEvents();
    {
        auto& f = ui::form<Form8026>();
        f.Command1_Click();
        EXPECT_TRUE(ui::isLoaded<Form8028>());
        EXPECT_FALSE(ui::isLoaded<Form8026>());
        EXPECT_EQ(startShown, 1);   // only when Form8028 closes
        ui::form<Form8028>().Unload();
        EXPECT_EQ(startShown, 2);
    }
    QApplication::processEvents();
    {
        auto& f = ui::form<Form8026>();
        f.Option2->setChecked(true);
        dbstoreui::hooks().workbookWizardLoaded = [] { return true; };
        f.Command1_Click();
        EXPECT_EQ(workbookShown, 1);
        EXPECT_EQ(startShown, 2);
    }
}

TEST_F(WindowFixture, CreationWindow) {
    ui::ScriptedAnswerer answers;
    auto& f = ui::form<Form8028>();
    EXPECT_TRUE(f.Option3->isChecked());
    EXPECT_FALSE(f.Option5->isEnabled());
    EXPECT_FALSE(f.Option6->isEnabled());
    // where the file goes, and only the systems the format lacks sent to a workbook set
    EXPECT_EQ(f.Label2->text(), QStringLiteral("新建的账套文件将保存在程序文件夹：") + QDir::toNativeSeparators(sys::programFolder()));
    EXPECT_FALSE((f.Label3->text() + f.Label4->text()).contains(QStringLiteral("民非")));
    EXPECT_EQ(zt::test::foreignAdvice(&f), QStringList());

    // Empty name: the prompt, nothing made, no system handed on.
    f.Command1_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示： 请先输入要新建的账套文件的名称。"));
    EXPECT_TRUE(handedOn.isEmpty());

    // A name that is not a file name is refused before anything is made.
    f.Text2->setText("../外面");
    f.Command1_Click();
    EXPECT_TRUE(answers.lastMessage().contains("..")) << answers.lastMessage().toStdString();
    EXPECT_TRUE(ui::isLoaded<Form8028>());

    // An existing file is reported and stays untouched; the window stays open.
    storetest::AccountSetFile other(10);
    QFile::copy(other.path, mdb("已有"));
    f.Text2->setText("已有");
    f.Command1_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("已经存在")));
    EXPECT_EQ(f.Command1->text(), QStringLiteral("开始新建账套"));
    EXPECT_EQ(storetest::count(mdb("已有"), "SELECT count(*) FROM 科目设置表"), 102);

    // The non-profit system.
    f.Option4->setChecked(true);
    f.Text2->setText("民非 O'Brien");
    f.Command1_Click();
    // the refused existing name had already handed on its choice, as the window does
    EXPECT_EQ(handedOn, (QStringList{"system 1", "system 10"}));
    // the message names the new file and where its unit name is set
    EXPECT_EQ(answers.lastMessage(), Form8028::newSetDoneMessage(mdb("民非 O'Brien")));
    EXPECT_TRUE(answers.lastMessage().contains(QDir::toNativeSeparators(mdb("民非 O'Brien"))));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("“设 置”→“其他设置”")));
    EXPECT_FALSE(ui::isLoaded<Form8028>());
    EXPECT_EQ(startShown, 1);
    EXPECT_EQ(storetest::count(mdb("民非 O'Brien"), "SELECT count(*) FROM 科目设置表"), 102);
    EXPECT_EQ(storetest::scalar(mdb("民非 O'Brien"), "SELECT 参数 FROM 账套基础信息表 WHERE 序号=52"), Variant("10"));
    QApplication::processEvents();

    // The default choice creates system 1.
    auto& g = ui::form<Form8028>();
    g.Text2->setText("2024账套");
    g.Command1_Click();
    EXPECT_EQ(storetest::scalar(mdb("2024账套"), "SELECT 参数 FROM 账套基础信息表 WHERE 序号=52"), Variant("1"));
}

TEST_F(WindowFixture, SignatoriesWindow) {
    storetest::AccountSetFile f(1);
    accountSet = f.path;
    {
        auto& w = ui::form<Form8054>();
        // centred on the screen, not at its top-left corner
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect g = screen->availableGeometry();
            EXPECT_EQ(w.x(), g.x() + (g.width() - w.width()) / 2);
            EXPECT_EQ(w.y(), g.y() + (g.height() - w.height()) / 2);
        }
        EXPECT_EQ(w.Text1->text(), QString(6, ' '));
        EXPECT_EQ(w.Text9->text(), QString());
        EXPECT_FALSE(w.Check1->isChecked());
        w.Text9->setText("甲'公司\"");
        w.Text5->setText("李四");
        w.Check1->setChecked(true);
        w.Command1_Click();
        EXPECT_FALSE(ui::isLoaded<Form8054>());
    }
    EXPECT_EQ(storetest::scalar(f.path, "SELECT 参数 FROM 账套基础信息表 WHERE 序号=15"), Variant("1"));
    EXPECT_EQ(storetest::scalar(f.path, "SELECT 参数 FROM 账套基础信息表 WHERE 序号=13"), Variant("李四"));
    EXPECT_EQ(storetest::scalar(f.path, "SELECT 参数 FROM 账套基础信息表 WHERE 序号=10"), Variant(QString(6, ' ')));
    QApplication::processEvents();
    auto& again = ui::form<Form8054>();
    EXPECT_EQ(again.Text9->text(), QStringLiteral("甲'公司\""));
    EXPECT_TRUE(again.Check1->isChecked());
    again.Check1->setChecked(false);
    again.Command1_Click();
    EXPECT_EQ(storetest::scalar(f.path, "SELECT 参数 FROM 账套基础信息表 WHERE 序号=15"), Variant("0"));
}

TEST_F(WindowFixture, WideningWindow) {
    storetest::AccountSetFile f(1);
    accountSet = f.path;
    ui::ScriptedAnswerer answers;
    {
        auto& w = ui::form<Form8056>();
        EXPECT_EQ(w.Label7->text(), QStringLiteral("当前科目代码结构:  4-2-2-2-2-2"));
        EXPECT_EQ(w.Option1->text(), QStringLiteral("增加二级科目代码位数到三位，增加后代码结构： 4-3-2-2-2-2"));
        EXPECT_TRUE(w.Option1->isEnabled());
        w.Command1_Click();
        EXPECT_EQ(answers.lastMessage(), QStringLiteral("请先选择对应项，再使用此功能。"));
        w.Option1->setChecked(true);
        answers.pushMessage(ui::vbNo);
        w.Command1_Click();
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("确认增加请点击 <是>")));
        EXPECT_TRUE(ui::isLoaded<Form8056>());
        EXPECT_EQ(storetest::count(f.path, "SELECT count(*) FROM 科目设置表 WHERE 科目编码='100201'"), 1);

        answers.pushMessage(ui::vbYes);
        w.Command1_Click();
        EXPECT_EQ(answers.lastMessage(), QStringLiteral("更新完成"));
        EXPECT_FALSE(ui::isLoaded<Form8056>());
    }
    // The structure before the reload, the reload, then the grids asked to rebuild before the
    // chart grid is.
    EXPECT_EQ(handedOn, (QStringList{"loaded 422222", "structure 432222", "loaded 432222", "grids outdated 0"}));
    EXPECT_EQ(gridRebuilt, 1);
    EXPECT_EQ(storetest::count(f.path, "SELECT count(*) FROM 科目设置表 WHERE 科目编码='1002001'"), 1);
    QApplication::processEvents();
    auto& w = ui::form<Form8056>();
    EXPECT_EQ(w.Label7->text(), QStringLiteral("当前科目代码结构:  4-3-2-2-2-2"));
    EXPECT_FALSE(w.Option1->isEnabled());
    EXPECT_EQ(w.Option1->text(), QStringLiteral("增加二级科目代码位数到三位，增加后代码结构： 4-3-2-2-2-2"));
    EXPECT_EQ(w.Option2->text(), QStringLiteral("增加三级科目代码位数到三位，增加后代码结构： 4-3-3-2-2-2"));
}
