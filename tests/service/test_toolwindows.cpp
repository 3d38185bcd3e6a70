/*
 * Checks the two tool windows on test data: a scratch process folder and package list for
 * Form9050, and a recording printer or a scripted PDF path for Form5000. Sources and print call
 * are set through the class, not an instance, so they outlive a window and are put back at the end
 * of the tests that set them. Dialogs are answered by ScriptedAnswerer, which also keeps the
 * message texts for the checks.
 */
#include "platform/print/recording.h"
#include "platform/print/ui/systemprinter.h"
#include "platform/ui/dialogs.h"
#include "service/ui/form5000.h"
#include "service/ui/form9050.h"
#include "service/ui/launchers.h"
#include "support/test_env.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using serviceui::Form5000;
using serviceui::Form9050;
using zt::test::ScratchDir;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

template <class T>
void unload() {
    if (ui::isLoaded<T>()) ui::form<T>().Unload();
    // No event loop runs between tests, so deletions posted by deleteLater are carried out here;
    // otherwise the old window could linger into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct DiagnosticsWindow : ::testing::Test {
    ui::ScriptedAnswerer answers;
    ScratchDir dir;
    void SetUp() override {
        // The explicit length keeps the NUL separators: 15 characters of path, a NUL, "-d" and a
        // NUL make 19. Without it the array would end at the first NUL.
        write(dir.file("proc/12/cmdline"), QByteArray("/opt/app/server\0-d\0", 19));
        write(dir.file("proc/7/comm"), "init\n");
        // Package b stands before a, so the expected names show that file order is kept; b and c
        // share a description to show that duplicates stay.
        write(dir.file("status"), "Package: b\nStatus: install ok installed\nDescription: Bee tool\n\n"
                                  "Package: a\nStatus: install ok installed\n\n"
                                  "Package: c\nStatus: install ok installed\nDescription: Bee tool\n");
        Form9050::setSources(dir.file("proc"), dir.file("status"));
    }
    void TearDown() override {
        unload<Form9050>();
        Form9050::setSources(QString(), QString());
    }
};

} // namespace

// Opening: one message with the process list (program title, OK only, not system-modal),
// then the window.
TEST_F(DiagnosticsWindow, OpeningShowsTheProcessListThenTheWindow) {
    serviceui::showDiagnostics();
    // Process 7 has only a comm file and process 12 only a cmdline, so the list must draw on both;
    // the path and "-d" are left out of the title.
    ASSERT_EQ(answers.messages(), QStringList{QStringLiteral("init\r\nserver\r\n")});
    EXPECT_EQ(answers.shown()[0].flags, ui::vbOKOnly);
    Form9050& f = ui::form<Form9050>();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Caption(), QStringLiteral("Form1"));
    serviceui::showDiagnostics();   // shown again: no second list
    EXPECT_EQ(answers.messages().size(), 1);
}

TEST_F(DiagnosticsWindow, AnUnreadableProcessFolderIsSaid) {
    Form9050::setSources(dir.file("none"), dir.file("status"));
    serviceui::showDiagnostics();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(dir.file("none")));
}

// Command1: the names drawn on the window, Text1 and the clipboard agree (duplicates kept, the
// package name without a description); a list that cannot be read changes none of them.
TEST_F(DiagnosticsWindow, InstalledProgramsOnWindowTextAndClipboard) {
    serviceui::showDiagnostics();
    Form9050& f = ui::form<Form9050>();
    f.Command1_Click();
    const QStringList names = {"Bee tool", "a", "Bee tool"};
    EXPECT_EQ(f.drawnLines(), names);
    // Text1 has no line break after the last name, or the split would give a fourth, empty entry;
    // the clipboard text ends every name with CR LF.
    EXPECT_EQ(f.Text1->toPlainText().split('\n'), names);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Bee tool\r\na\r\nBee tool\r\n"));
    f.grab();   // the surface paints its lines without trouble

    // The window stays open while its source changes, so this passes only if each click reads the
    // list afresh.
    Form9050::setSources(dir.file("proc"), dir.file("missing"));
    answers.clear();
    f.Command1_Click();
    EXPECT_TRUE(answers.lastMessage().contains(dir.file("missing")));
    EXPECT_EQ(f.drawnLines(), names);
    EXPECT_EQ(f.Text1->toPlainText().split('\n'), names);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Bee tool\r\na\r\nBee tool\r\n"));
}

// Each click prints one document of its table; two clicks, two documents.
TEST(PrinterTestWindow, EachClickPrintsOneDocument) {
    print::RecordingPrinter printer;
    QStringList names;
    // The lambda refers to this test's printer and names, so it must be taken out again before
    // they go out of scope.
    Form5000::setPrintCall([&](const printui::Drawing& draw, const QString& name, const QString&) {
        names << name;
        draw(printer);
        return true;
    });
    serviceui::showPrinterTest();
    Form5000& f = ui::form<Form5000>();
    EXPECT_EQ(f.Caption(), QStringLiteral("打印测试"));
    EXPECT_EQ(f.Command1->text(), QStringLiteral("4行三列表格"));
    EXPECT_EQ(f.Command2->text(), QStringLiteral("20行8列表格"));
    f.Command1->click();
    EXPECT_EQ(printer.documents(), 1);
    // Four rows of three columns give 12 cells. The missing 13 is checked before the second click
    // adds the larger table to the same recording.
    EXPECT_NE(printer.findText(QStringLiteral("Data 12")), nullptr);
    EXPECT_EQ(printer.findText(QStringLiteral("Data 13")), nullptr);
    f.Command2->click();
    EXPECT_EQ(printer.documents(), 2);
    EXPECT_NE(printer.findText(QStringLiteral("Data 120")), nullptr);
    EXPECT_EQ(names, (QStringList{"打印测试", "打印测试"}));
    Form5000::setPrintCall({});
    unload<Form5000>();
}

// Without a printer the user is told and may save the table as PDF; a refusal prints nothing.
TEST(PrinterTestWindow, WithoutAPrinterOffersAPdf) {
    if (printui::hasDefaultPrinter()) GTEST_SKIP() << "a printer is installed here";
    ui::ScriptedAnswerer answers;
    ScratchDir dir;
    Form5000& f = ui::form<Form5000>();
    // Answers are queued before the click because the dialogs ask during it: first yes to the PDF,
    // then the file name.
    answers.pushMessage(ui::vbYes);
    answers.pushFile(dir.file("表.pdf"));
    f.Command2_Click();
    EXPECT_EQ(answers.messages().value(0), printui::noPrinterQuestion());
    QFile pdf(dir.file("表.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    answers.clear();
    answers.pushMessage(ui::vbNo);
    f.Command1_Click();
    EXPECT_EQ(answers.messages(), QStringList{printui::noPrinterQuestion()});
    unload<Form5000>();
}
