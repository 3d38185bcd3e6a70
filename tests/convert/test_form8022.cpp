// The database-to-workbook window as the user drives it: its two widths and the repair panel,
// a conversion into the program folder that ends the program, and a refused one that leaves
// the window in its progress view with nothing in the folder and the program running.

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "convert/ui/form8022.h"
#include "database/store/creation.h"
#include "platform/db/db.h"
#include "platform/sys/shell.h"
#include "platform/ui/core/dialogs.h"
#include "support/test_env.h"
#include "app/core/repairtools.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using convertui::Form8022;

namespace {

QString binFile(const QString& name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name); }

struct CopyToWorkbookWindow : ::testing::Test {
    zt::test::ScratchDir home;
    QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    ui::ScriptedAnswerer answers;
    int ended = 0;
    void SetUp() override {
        qputenv("ZHANGTAO_HOME", home.path().toUtf8());
        app::resetState();
        app::hooks().endProgram = [this] { ++ended; };
    }
    void TearDown() override {
        if (ui::isLoaded<Form8022>()) ui::form<Form8022>().Unload();
        app::hooks().endProgram = nullptr;
        app::resetState();
        qputenv("ZHANGTAO_HOME", oldHome);
    }
    QStringList workbooks() const { return QDir(home.path()).entryList({QStringLiteral("*.xlsm")}, QDir::Files); }
};

} // namespace

TEST_F(CopyToWorkbookWindow, WidthsAndRepairPanel) {
    Form8022& f = ui::form<Form8022>();
    EXPECT_EQ(f.windowTitle(), QStringLiteral(" 将当前数据库格式账套文件转为Excel格式账套文件"));
    EXPECT_TRUE(f.Label14->text().isEmpty());
    EXPECT_NEAR(f.twipsWidth(), 8850, 20);
    f.Command4_Click();
    EXPECT_NEAR(f.twipsWidth(), 15000, 20);
    f.Command4_Click();
    EXPECT_NEAR(f.twipsWidth(), 8850, 20);
    EXPECT_EQ(f.Label11->text(), app::repairPanelLines().value(3));

    f.Command5_Click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("无需下载修复工具")));
    QString opened;
    sys::setShellRecorder(&opened);
    f.Command6_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("文件夹不存在"));
    EXPECT_TRUE(opened.isEmpty());
    QDir().mkpath(app::repairFolder());
    f.Command6_Click();
    EXPECT_EQ(opened, app::repairFolder());
    // a desktop with no program for folders: said, naming the folder
    sys::setShellRecorder(&opened, false);
    answers.clear();
    f.Command6_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示：无法打开文件夹“%1”，电脑上没有可以打开它的文件管理器。")
                                         .arg(QDir::toNativeSeparators(app::repairFolder())));
    sys::setShellRecorder(nullptr);
}

// The window's list promises no more than the conversion carries: the voucher templates a
// user saved stay in the database, and the list says so.
TEST_F(CopyToWorkbookWindow, SaysWhatStaysBehind) {
    Form8022& f = ui::form<Form8022>();
    QString all;
    for (QLabel* l : {f.Label1, f.Label2, f.Label3, f.Label4, f.Label5, f.Label6, f.Label7}) all += l->text();
    EXPECT_FALSE(all.contains(QStringLiteral("所有数据"))) << all.toStdString();
    EXPECT_TRUE(f.Label3->text().contains(QStringLiteral("凭证模板"))) << f.Label3->text().toStdString();
    EXPECT_TRUE(f.Label3->text().contains(QStringLiteral("仍保留在原账套文件中")));
}

TEST_F(CopyToWorkbookWindow, ConversionEndsTheProgram) {
    const QString mdb = home.file(QStringLiteral("示例账套.mdb"));
    ASSERT_TRUE(QFile::copy(binFile(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    app::state().params.g_mdbPath = mdb;
    Form8022& f = ui::form<Form8022>();
    f.Command1_Click();
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(workbooks().size(), 1);
    EXPECT_TRUE(workbooks()[0].startsWith(QStringLiteral("01墨枢财务基础数据表")));
    EXPECT_EQ(answers.lastMessage().split(QStringLiteral("\r\n")).value(3), QStringLiteral("3、新的Excel文件的名称为： ") + workbooks()[0]);
    EXPECT_EQ(f.bar(), 8040);
}

TEST_F(CopyToWorkbookWindow, RefusalKeepsTheProgressViewAndNoFile) {
    // a chart the workbook cannot hold
    const QString mdb = home.file(QStringLiteral("大.mdb"));
    store::createAccountSet(mdb, 1);
    {
        db::Connection c(mdb);
        db::Transaction t(c);
        for (int i = 0; i < 8000; ++i)
            c.execute(QStringLiteral("INSERT INTO 科目设置表 (科目编码,科目级次,科目名称,科目类别,余额方向,排序代码) VALUES (?,2,'x','资产','借',?)"),
                      {QStringLiteral("5%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("5%1").arg(i, 7, 10, QLatin1Char('0'))});
        t.commit();
    }
    app::state().params.g_mdbPath = mdb;
    Form8022& f = ui::form<Form8022>();
    f.Command1_Click();
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(workbooks().isEmpty());
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("7998")));
    EXPECT_TRUE(f.Command1->isHidden());
    EXPECT_TRUE(f.Command4->isHidden());
    EXPECT_NEAR(f.twipsHeight(), 1900, 20);
}
