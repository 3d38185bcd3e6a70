// The conversion window as the user drives it: the name box laid into its frame, the
// refusals before anything is made, a conversion into the program folder with its captions
// and messages, and the panel back when the window closes.

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "convert/copier.h"
#include "convert/ui/form8018.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "sample_book_window.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using convertui::Form8018;

namespace {

// Drives the conversion window through its own widgets and judges it by what a user would notice.
// A test types a name and presses the button through click, then reads the messages gathered in
// answers, the button's caption and the database files in the scratch home folder. The refusal and
// conversion tests clear answers before a step whose messages they count, because messages from
// earlier clicks would otherwise still be in the list.
struct ConversionWindow : zt::test::SampleBookWindowTest<Form8018> {
    // The trailing star also catches side files such as "x.mdb-wal", and QDir::Hidden a file named
    // just ".mdb", so an empty list means that no trace was left. QDir sorts by name, which fixes
    // the order that callers compare.
    QStringList databaseFiles() const { return QDir(home.path()).entryList(QStringList{QStringLiteral("*.mdb*")}, QDir::Files | QDir::Hidden); }
    void click(const QString& name) {
        Form8018& f = ui::form<Form8018>();
        f.Text2->setText(name);
        f.Command1->click();
    }
};

} // namespace

TEST_F(ConversionWindow, NameBoxLiesInItsFrame) {
    Form8018& f = ui::form<Form8018>();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("根据当前Excel账套新建一个非Excel格式的账套。"));
    EXPECT_EQ(f.Text2->x(), f.Text1->x());
    // Centres the box in its frame and moves it down 20 twips: a frame at 1000 with height 600 and
    // a box of height 300 give 1000 + 150 + 20 = 1170. The sum is done in twips and turned back
    // into pixels, so rounding may cost one pixel.
    const double top = ui::toTwips(f.Text1->y()) + (ui::toTwips(f.Text1->height()) - ui::toTwips(f.Text2->height())) / 2 + 20;
    EXPECT_NEAR(f.Text2->y(), ui::twips(top), 1);
    EXPECT_EQ(f.Command1->text(), QStringLiteral("2、根据当前账套数据生成新的账套文件"));
}

TEST_F(ConversionWindow, RefusalsMakeNothing) {
    struct Case {
        int system;
        QString name, message;
    };
    // The system is judged before the name: the first case has an empty name too, yet expects the
    // system message. Systems 0 and 10 get as far as the name, where three blanks count as empty.
    const Case cases[] = {
        {20, QString(), convert::systemRefusal()},
        {30, QStringLiteral("账套"), convert::systemRefusal()},
        {0, QString(), convert::emptyNameMessage()},
        {10, QStringLiteral("   "), convert::emptyNameMessage()},
        {0, QStringLiteral("a/b"), QStringLiteral("不能用作文件名")},
        {0, QStringLiteral("a\\b"), QStringLiteral("不能用作文件名")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " system " + std::to_string(c.system));
        answers.clear();
        app::state().params.g_accountingSystem = c.system;
        click(c.name);
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.lastMessage().contains(c.message)) << answers.lastMessage().toStdString();
        // The caption changes only when a conversion succeeds, so the old text shows that the
        // button can be pressed again for another try.
        EXPECT_EQ(ui::form<Form8018>().Command1->text(), QStringLiteral("2、根据当前账套数据生成新的账套文件"));
        EXPECT_EQ(databaseFiles(), QStringList());
    }
}

TEST_F(ConversionWindow, ConvertsIntoTheProgramFolder) {
    const QString existing = QDir(home.path()).filePath(QStringLiteral("已有.mdb"));
    {
        // One byte that is no database: the refusal has to come from the file being there, and
        // reading "x" back shows that it was not overwritten.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    click(QStringLiteral("已有"));
    EXPECT_EQ(answers.lastMessage(), convert::existingFileMessage(existing));
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("x"));

    answers.clear();
    click(QStringLiteral("账套2024"));
    // the sample's fixed assets have no table in the database: the message says they stayed
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().startsWith(convert::completionMessage() + QStringLiteral("\r\n\r\n")));
    EXPECT_TRUE(answers.lastMessage().endsWith(convert::leftBehind(*app::state().link.g_workbook)));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("固定资产表（5 项资产、折旧计提日期 2025-03-31）"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(ui::form<Form8018>().Command1->text(), QStringLiteral("账套转换完成"));
    EXPECT_EQ(ui::form<Form8018>().conversionConnectionString, QDir(home.path()).filePath(QStringLiteral("账套2024.mdb")));
    // a typed .mdb gets a second one; blanks around the name are kept
    click(QStringLiteral("x.mdb"));
    click(QStringLiteral(" 空格 "));
    // The exact list also shows that the refused first click added nothing and that no side files
    // stay beside the four databases.
    EXPECT_EQ(databaseFiles(), (QStringList{QStringLiteral(" 空格 .mdb"), QStringLiteral("x.mdb.mdb"), QStringLiteral("已有.mdb"), QStringLiteral("账套2024.mdb")}));
    // the same name again: refused, the file kept
    answers.clear();
    click(QStringLiteral("账套2024"));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("已经存在"))) << answers.lastMessage().toStdString();
}

TEST_F(ConversionWindow, ClosingBringsThePanelBack) {
    int shown = 0;
    // Counts the calls instead of setting a flag, so that showing the panel twice on one closing
    // would fail as well.
    app::hooks().showMainWindow = [&] { ++shown; };
    Form8018& f = ui::form<Form8018>();
    f.Show();
    EXPECT_TRUE(f.Unload());
    EXPECT_EQ(shown, 1);
}
