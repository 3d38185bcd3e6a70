// The test bench as a developer drives it: creations through the save dialog with their
// refusals, the sample workbook's vouchers copied into database 01 and shown in both grids, a
// cell edited and written back (or refused, leaving the file as it was), the open dialog's
// path, and the panel back when the window closes.

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "convert/testbench.h"
#include "convert/ui/form8000.h"
#include "platform/sheet/model.h"
#include "platform/sys/paths.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "sample_book_window.h"
#include "support/test_env.h"

#include <QAbstractItemModel>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using convertui::Form8000;

namespace {

// A file that cannot be opened gives an empty array, which never equals the 32-byte hash of a
// readable file, even an empty one. A database that vanished after its first digest was taken
// therefore fails the comparison.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

struct TestBenchWindow : zt::test::SampleBookWindowTest<Form8000> {
    QString file(const QString& name) const { return home.file(name); }
    // Filters the recorded dialogs down to the save dialogs, in the order shown, so that size()
    // counts these alone whatever else a command put up.
    std::vector<ui::ShownDialog> saveDialogs() const {
        std::vector<ui::ShownDialog> out;
        for (const ui::ShownDialog& d : answers.shown())
            if (d.kind == ui::ShownDialog::SaveFile) out.push_back(d);
        return out;
    }
};

} // namespace

TEST_F(TestBenchWindow, CreationsShownByViewData) {
    // The button is a pointer to member, so the table can name it without a window; the loop binds
    // it to window() with .* before clicking.
    struct Case {
        QPushButton* Form8000::*button;
        const char* name;
        int columns, records;
        QStringList messages;
    };
    // The second name has no suffix, and the loop looks for the file under exactly that name. The
    // column counts all differ, so a grid still showing the previous case's table would fail.
    const Case cases[] = {
        {&Form8000::Command14, "t03.mdb", 32, 0, {QStringLiteral("创建账套数据库完成。")}},
        {&Form8000::Command7, "t01", 22, 0, {QStringLiteral("创建账套数据库完成。")}},
        {&Form8000::Command1, "sample.mdb", 3, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case recorded, as the checks below compare the whole message
        // list and expect exactly one save dialog.
        answers.clear();
        const QString path = file(QString::fromUtf8(c.name));
        // Must be queued before the click, because the dialog takes its answer while the command
        // runs.
        answers.pushFile(path);
        (window().*c.button)->click();
        EXPECT_EQ(answers.messages(), c.messages);
        ASSERT_EQ(saveDialogs().size(), 1u);
        EXPECT_EQ(saveDialogs()[0].text, sys::programFolder());   // the fixed starting folder
        EXPECT_TRUE(QFile::exists(path));
        window().Command2->click();
        const QAbstractItemModel* m = window().DataGrid1->model();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->columnCount(), c.columns);
        EXPECT_EQ(m->rowCount(), c.records);
        // An empty table has no cell (0, 0) to read; only the third case brings a record.
        if (c.records) {
            EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("9801"));
        }
    }
}

TEST_F(TestBenchWindow, CreationRefusalsLeaveFilesAlone) {
    const QString existing = file(QStringLiteral("old.mdb"));
    {
        // The inner scope closes the file, and so flushes the buffered bytes, before any button
        // meets it.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    struct Case {
        QPushButton* Form8000::*button;
        int system;
        QString answer;     // the save dialog's; none when the dialog must not show
        bool dialog;
        QString message;    // a part of the one message
    };
    // The first row is refused on the accounting system before a dialog appears. The next three
    // give the dialog an empty name, and the last three pick the existing file, whose path must
    // appear in the message.
    const Case cases[] = {
        {&Form8000::Command14, 10, QString(), false, convert::testBenchSystemRefusal()},
        {&Form8000::Command14, 0, QString(), true, convert::testBenchNoNameMessage()},
        {&Form8000::Command7, 0, QString(), true, convert::testBenchNoNameMessage()},
        {&Form8000::Command1, 0, QString(), true, convert::testBenchNoNameMessage()},
        {&Form8000::Command14, 0, existing, true, existing},
        {&Form8000::Command7, 0, existing, true, existing},
        {&Form8000::Command1, 0, existing, true, existing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        answers.clear();
        // Set for every row, so the 10 of the first one does not carry over and refuse the rest
        // for the wrong reason.
        app::state().params.g_accountingSystem = c.system;
        if (c.dialog) answers.pushFile(c.answer);
        (window().*c.button)->click();
        EXPECT_EQ(saveDialogs().size(), c.dialog ? 1u : 0u);
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.lastMessage().contains(c.message)) << answers.lastMessage().toStdString();
        answers.clear();
    }
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
    // A refused creation must not leave a new file either, so the folder still lists the one file
    // written above.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.mdb")});
    // No refusal may make a database the current one.
    EXPECT_TRUE(window().testBenchConnectionString.isEmpty());
}

TEST_F(TestBenchWindow, VouchersCopiedEditedAndWrittenBack) {
    const QString path = file(QStringLiteral("t01.mdb"));
    answers.pushFile(path);
    // Command6 needs the open database 01 that this creation provides; without it the command only
    // reports that none is open.
    window().Command7->click();
    answers.clear();
    window().Command6->click();
    const QStringList notices = answers.messages();
    ASSERT_EQ(notices.size(), 2) << notices.join(QLatin1Char('|')).toStdString();
    // toInt gives 0 for text that is not a number, so the check below also catches a first notice
    // that is no count.
    const int records = notices[0].toInt();
    EXPECT_GT(records, 0);
    EXPECT_EQ(notices[1], QStringLiteral("导入凭证表数据完成"));
    QAbstractItemModel* m = window().DataGrid1->model();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->rowCount(), records);
    // The flex grid counts its heading row: 5 records make 6 rows, while the model counts 5. Its
    // columns are shifted too, the first field standing in column 1 where the model has it in
    // column 0.
    EXPECT_EQ(window().MSHFlexGrid1->Rows(), records + 1);
    EXPECT_EQ(window().MSHFlexGrid1->TextMatrix(0, 1), QStringLiteral("序号"));

    // a refused write-back: the file as it was, the edit still pending
    const int summary = 3;   // 序号, 日期, 凭证号, 摘要
    ASSERT_TRUE(m->setData(m->index(1, summary), QStringLiteral("改过的摘要")));
    // Taken once, after the copy and the first edit; all three failed write-backs below are
    // compared with these bytes.
    const QByteArray before = digest(path);
    window().writeBackProbe = [](int) { throw db::Error(QStringLiteral("磁盘已满")); };
    answers.clear();
    window().Command3->click();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("磁盘已满")));
    EXPECT_EQ(digest(path), before);
    EXPECT_EQ(window().pendingEdits(), 1);
    // a failure of another kind: the command ends with its message, the program goes on
    window().writeBackProbe = [](int) { throw std::runtime_error("unexpected"); };
    answers.clear();
    window().Command3->click();
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(digest(path), before);
    EXPECT_EQ(window().pendingEdits(), 1);

    // a value the column refuses: a required field emptied
    ASSERT_TRUE(m->setData(m->index(0, summary), QString()));
    // With the probe gone, the refusal comes from the emptied field itself. The valid edit in row
    // 1 is still pending, so the unchanged digest also shows that it is not written on its own.
    window().writeBackProbe = nullptr;
    answers.clear();
    window().Command3->click();
    // The message counts records from 1, so model row 0 is reported as record 1.
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("第 1 条记录"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(digest(path), before);
    EXPECT_EQ(window().pendingEdits(), 2);

    ASSERT_TRUE(m->setData(m->index(0, summary), QStringLiteral("第一行")));
    answers.clear();
    window().Command3->click();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_EQ(window().pendingEdits(), 0);
    // Read from the file, since the model would show the edited text whether or not it was stored.
    const convert::TableContents stored = convert::readTestBenchTable(path, QStringLiteral("凭证表"));
    EXPECT_EQ(vb::CStr(stored.records[0][summary]), QStringLiteral("第一行"));
    EXPECT_EQ(vb::CStr(stored.records[1][summary]), QStringLiteral("改过的摘要"));

    // a second run copies nothing and says so again
    answers.clear();
    window().Command6->click();
    EXPECT_EQ(answers.messages(), notices);

    // the block read-back of the same file; the sample book has no sheets "15" and "16"
    answers.clear();
    answers.pushFile(path);
    window().Command9->click();
    const QStringList read = answers.messages();
    ASSERT_EQ(read.size(), 7) << read.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(read[0], path);
    // One less than the 22 columns the first test sees after the same creation command; the next
    // value is likewise one less than the record count, so 5 records give 4.
    EXPECT_EQ(read[3], QStringLiteral("21"));
    EXPECT_EQ(read[4], QString::number(records - 1));
    EXPECT_EQ(read.last(), QStringLiteral("ok！"));
}

// A table the database refuses ends the copy: the notices up to it, then the refusal; the view
// and the read-only grid on the refused table, which holds nothing.
TEST_F(TestBenchWindow, ARefusedTableEndsTheCopyOnThatTable) {
    // Row 4, column 3 of the sheet is the place the refusal must name, as row 4, column C. It has
    // to be set before the copy reads the workbook.
    app::state().link.g_workbook->findSheet(QStringLiteral("项目核算表"))->Cells(4, 3).setValue(QString(300, QLatin1Char('x')));
    answers.pushFile(file(QStringLiteral("t01.mdb")));
    window().Command7->click();
    answers.clear();
    window().Command8->click();
    QStringList messages = answers.messages();
    ASSERT_EQ(messages.size(), 5) << messages.join(QLatin1Char('|')).toStdString();
    // takeLast removes the refusal, so the notices before it can be compared as an exact list.
    EXPECT_TRUE(messages.takeLast().contains(QStringLiteral("项目核算表第 4 行 C 列")));
    // The second table gives a single notice and yet the copy goes on to the third, so a missing
    // completion notice does not by itself mean failure.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("凭证表没有记录，可以添加"), QStringLiteral("导入凭证表数据完成"),
                                     QStringLiteral("科目设置表没有记录，可以添加"), QStringLiteral("项目核算表没有记录，可以添加")}));
    EXPECT_EQ(window().testBenchRecordset, QStringLiteral("项目核算表"));
    EXPECT_EQ(window().MSHFlexGrid1->Rows(), 2);   // the headings over one empty row
    EXPECT_EQ(window().MSHFlexGrid1->TextMatrix(0, 2), QStringLiteral("辅助核算项目类别及明细代码"));
    EXPECT_EQ(window().MSHFlexGrid1->TextMatrix(1, 1), QString());
}

TEST_F(TestBenchWindow, CommandsWithoutADatabaseSayWhy) {
    // No creation runs in this test, so each command meets a window without a database and must
    // answer with exactly one message.
    const std::pair<QPushButton* Form8000::*, const char*> cases[] = {
        {&Form8000::Command2, "请先创建数据库"}, {&Form8000::Command3, "请先点击"},
        {&Form8000::Command6, "没有打开测试数据库01"}, {&Form8000::Command8, "没有打开测试数据库01"},
        {&Form8000::Command15, "没有打开测试数据库03"}, {&Form8000::Command10, "没有打开数据库账套"},
    };
    for (const auto& [button, message] : cases) {
        SCOPED_TRACE(message);
        answers.clear();
        (window().*button)->click();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.lastMessage().contains(QString::fromUtf8(message))) << answers.lastMessage().toStdString();
    }
    EXPECT_FALSE(window().Command12->isEnabled());
    EXPECT_EQ(window().Command12->toolTip(), app::kNotAvailableTip);
    EXPECT_FALSE(window().Command13->isEnabled());
}

TEST_F(TestBenchWindow, PrintDialogTrialIsSilent) {
    // No answer is queued here, which the dialog takes as a cancel.
    window().Command4->click();                       // cancelled
    answers.pushPrint({1, 3, 2, true});
    window().Command4->click();                       // chosen: nothing printed
    std::vector<ui::ShownDialog::Kind> kinds;
    for (const ui::ShownDialog& d : answers.shown()) kinds.push_back(d.kind);
    // The whole list is compared, so any further dialog recorded after either click would fail it.
    EXPECT_EQ(kinds, (std::vector<ui::ShownDialog::Kind>{ui::ShownDialog::Print, ui::ShownDialog::Print}));
}

TEST_F(TestBenchWindow, OpenDialogPathAndClosing) {
    // The test never creates this file; the command is expected just to report the chosen path.
    const QString path = file(QStringLiteral("任意.bat"));
    answers.pushFile(path);
    window().Command5->click();
    EXPECT_EQ(answers.messages(), QStringList{path});
    ASSERT_EQ(answers.shown().front().kind, ui::ShownDialog::OpenFile);
    // Qt separates filters with ";;", and the exact text fixes their order as well.
    EXPECT_EQ(answers.shown().front().text, QStringLiteral("All Files(*.*);;MDB文件(*.mdb);;Batch Files (*.bat)"));

    bool panelShown = false;
    // Installed before Unload, which is what must call it; the flag records that the call came.
    app::hooks().showMainWindow = [&] { panelShown = true; };
    window().Unload();
    EXPECT_TRUE(panelShown);
}
