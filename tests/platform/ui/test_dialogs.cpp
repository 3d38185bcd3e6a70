#include "platform/ui/core/errortrap.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>
#include <gtest/gtest.h>

namespace {

// A small window whose button asks a Yes/No question, as the system's delete commands do.
class AskForm : public ui::Form {
public:
    AskForm() : ui::Form(QStringLiteral("AskForm")) {
        auto* lay = new QVBoxLayout(this);
        button = new QPushButton(QStringLiteral("删除"), this);
        lay->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this] {
            const int r = ui::MsgBox(QStringLiteral("确定要删除这张凭证吗？"), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2,
                                     QStringLiteral("提示"));
            answer = (r == ui::vbYes) ? QStringLiteral("yes") : QStringLiteral("no");
        });
    }
    QPushButton* button = nullptr;
    QString answer;
};

} // namespace

TEST(Dialogs, WindowTestAnswersYesNoBox) {
    ui::ScriptedAnswerer answers;
    auto& f = ui::form<AskForm>();
    f.Show();
    answers.pushMessage(ui::vbNo);
    f.button->click();
    EXPECT_EQ(f.answer, "no");
    answers.pushMessage(ui::vbYes);
    f.button->click();
    EXPECT_EQ(f.answer, "yes");
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].text, QStringLiteral("确定要删除这张凭证吗？"));
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(answers.shown()[0].flags & 0x7, ui::vbYesNo);
    f.Unload();
}

TEST(Dialogs, DefaultsWhenQueueIsEmpty) {
    ui::ScriptedAnswerer answers;
    struct Case { int flags; int expected; };
    const Case cases[] = {
        {ui::vbOKOnly, ui::vbOK}, {ui::vbOKCancel, ui::vbOK}, {ui::vbYesNo, ui::vbYes},
        {ui::vbYesNoCancel, ui::vbYes}, {ui::vbRetryCancel, ui::vbRetry}, {ui::vbAbortRetryIgnore, ui::vbAbort},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::MsgBox(QStringLiteral("x"), c.flags), c.expected) << c.flags;
    // The program's title stands in for an empty one.
    EXPECT_EQ(answers.shown().back().title, ui::programTitle());
    // An input box without a queued answer is a cancel, which VB sees as an empty string.
    QString out = QStringLiteral("unchanged");
    EXPECT_FALSE(ui::InputBoxEx(QStringLiteral("年份"), QString(), QStringLiteral("2024"), &out));
    EXPECT_EQ(out, QStringLiteral("unchanged"));
    answers.pushInput(QString());
    EXPECT_TRUE(ui::InputBoxEx(QStringLiteral("年份"), QString(), QString(), &out));
    EXPECT_TRUE(out.isEmpty());
    answers.pushFile(QStringLiteral("/tmp/a.xlsx"));
    EXPECT_EQ(ui::GetOpenFileName(QStringLiteral("打开"), QString(), QString()), QStringLiteral("/tmp/a.xlsx"));
    EXPECT_TRUE(ui::GetSaveFileName(QStringLiteral("保存"), QString(), QString()).isEmpty());
}

// A file dialog whose caller names no folder opens where the user last chose a file or folder,
// while that is there, else in the program folder: never in the folder the program was
// started from. A folder the caller names stays.
TEST(Dialogs, FileDialogsWithoutAFolderOpenWhereTheUserLastChose) {
    QTemporaryDir home, chosen, elsewhere;
    const QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    qputenv("ZHANGTAO_HOME", home.path().toUtf8());
    ui::ScriptedAnswerer answers;
    const QString gone = chosen.path() + QStringLiteral("/去掉的文件夹");
    ASSERT_TRUE(QDir().mkpath(gone));
    enum Dialog { Open, Save, Folder };
    struct Case {
        const char* what;
        Dialog dialog;
        QString given;      // the caller's dir or path
        QString answer;     // what the user chooses ("" cancels)
        QString opensAt;    // where the dialog opens
    };
    const Case cases[] = {
        {"a file chosen", Open, QString(), gone + QStringLiteral("/余额表.xlsx"), QString()},
        {"then opens there", Open, QString(), chosen.path() + QStringLiteral("/序时账.xlsx"), gone},
        {"the caller's folder stays", Open, elsewhere.path(), QString(), elsewhere.path()},
        {"a cancel changes nothing", Save, QStringLiteral("报表.pdf"), QString(), chosen.path() + QStringLiteral("/报表.pdf")},
        {"a folder chosen", Folder, QString(), gone, chosen.path()},
        {"a suggested name in it", Save, QStringLiteral("报表.pdf"), QString(), gone + QStringLiteral("/报表.pdf")},
        {"a suggested path stays", Save, elsewhere.path() + QStringLiteral("/a.pdf"), QString(), elsewhere.path() + QStringLiteral("/a.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.answer.isEmpty()) answers.pushFile(c.answer);
        QString got;
        switch (c.dialog) {
        case Open: got = ui::GetOpenFileName(QStringLiteral("打开"), c.given, QString()); break;
        case Save: got = ui::GetSaveFileName(QStringLiteral("保存"), c.given, QString()); break;
        case Folder: got = ui::BrowseForFolder(QStringLiteral("文件夹"), c.given); break;
        }
        EXPECT_EQ(got, c.answer);
        if (!c.opensAt.isEmpty()) {
            EXPECT_EQ(answers.shown().back().start, c.opensAt);
        }
    }
    // the folder last chosen gone: the program folder
    ASSERT_TRUE(QDir(gone).removeRecursively());
    ui::GetOpenFileName(QStringLiteral("打开"), QString(), QString());
    EXPECT_EQ(answers.shown().back().start, QDir::cleanPath(home.path()));
    ui::GetSaveFileName(QStringLiteral("保存"), QStringLiteral("导出.xlsx"), QString());
    EXPECT_EQ(answers.shown().back().start, QDir::cleanPath(home.path()) + QStringLiteral("/导出.xlsx"));
    qputenv("ZHANGTAO_HOME", oldHome);
}

TEST(Dialogs, NestedAnswerersRestoreThePreviousOne) {
    ui::ScriptedAnswerer outer;
    {
        ui::ScriptedAnswerer inner;
        ui::MsgBox(QStringLiteral("inner"));
        EXPECT_EQ(inner.messages(), QStringList{QStringLiteral("inner")});
    }
    ui::MsgBox(QStringLiteral("outer"));
    EXPECT_EQ(outer.messages(), QStringList{QStringLiteral("outer")});
}

TEST(ErrorTrap, FailuresBecomeOneMessage) {
    ui::ScriptedAnswerer answers;
    EXPECT_TRUE(ui::runCommand([] {}));
    EXPECT_TRUE(answers.shown().empty());

    EXPECT_FALSE(ui::runCommand([] { throw ui::CommandStop(QStringLiteral("提示：凭证表第 5 行金额有误。")); }));
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示：凭证表第 5 行金额有误。"));

    EXPECT_FALSE(ui::runCommand([] { throw std::runtime_error("bad cell"); }));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("bad cell")));

    EXPECT_FALSE(ui::runCommand([] { throw 42; }, QStringLiteral("自定义")));
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("自定义"));

    // A silent stop shows nothing.
    const size_t before = answers.shown().size();
    EXPECT_FALSE(ui::runCommand([] { throw ui::CommandStop(); }));
    EXPECT_EQ(answers.shown().size(), before);

    // Guards restore on the way out.
    bool restored = false;
    struct Guard { bool* flag; ~Guard() { *flag = true; } };
    ui::runCommand([&] { Guard g{&restored}; throw std::runtime_error("x"); });
    EXPECT_TRUE(restored);

    EXPECT_FALSE(ui::tryStep([] { throw std::runtime_error("ignored"); }));
    EXPECT_TRUE(ui::tryStep([] {}));
}

// A result carries the stop as a value: message and flags as the trap would show them, a silent
// stop still silent, and thrown again it shows exactly what the trap showed for the original.
TEST(ErrorTrap, StopOfKeepsWhatTheTrapShows) {
    struct Case {
        const char* what;
        std::function<void()> body;
        QString message;
        int flags;
    };
    const int modal = ui::vbSystemModal;
    const std::vector<Case> cases = {
        {"stop with flags", [] { throw ui::CommandStop(QStringLiteral("提示：已停止。"), ui::vbExclamation); },
         QStringLiteral("提示：已停止。"), int(ui::vbExclamation)},
        {"stop as a value", [] { throw ui::CommandStop(ui::Stop{QStringLiteral("无标志"), 0}); }, QStringLiteral("无标志"), 0},
        {"silent stop", [] { throw ui::CommandStop(); }, QString(), modal},
        {"failure", [] { throw std::runtime_error("bad cell"); }, ui::failureMessage(std::runtime_error("bad cell")), modal},
        {"unknown", [] { throw 42; }, QStringLiteral("提示：程序运行出错，当前操作已停止。"), modal},
    };
    for (const Case& c : cases) {
        const std::optional<ui::Stop> stop = ui::stopOf(c.body);
        ASSERT_TRUE(stop.has_value()) << c.what;
        EXPECT_EQ(stop->message, c.message) << c.what;
        EXPECT_EQ(stop->flags, c.flags) << c.what;
        EXPECT_EQ(stop->silent(), c.message.isEmpty()) << c.what;

        auto shown = [](const std::function<void()>& body) {
            ui::ScriptedAnswerer answers;
            ui::runCommand(body);
            return answers.shown();
        };
        const std::vector<ui::ShownDialog> direct = shown(c.body);
        const std::vector<ui::ShownDialog> again = shown([&] { throw ui::CommandStop(*stop); });
        ASSERT_EQ(again.size(), direct.size()) << c.what;
        ASSERT_EQ(direct.size(), c.message.isEmpty() ? 0u : 1u) << c.what;
        if (!direct.empty()) {
            EXPECT_EQ(again.front().text, direct.front().text) << c.what;
            EXPECT_EQ(again.front().flags, direct.front().flags) << c.what;
        }
    }
    EXPECT_FALSE(ui::stopOf([] {}).has_value());
}

namespace {

// Collects what is logged while alive.
struct LogCapture {
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    // debug messages: what only developers ask for
    static QStringList& debugLines() {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous;
    LogCapture() {
        lines().clear();
        debugLines().clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg) lines() << m;
            if (type == QtDebugMsg) debugLines() << m;
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
};

void stepThatFails(const std::function<void()>& fail) { ui::tryStep(fail); }

} // namespace

// A skipped step is not silent: the log names the failure, which a tool's user reads, without a
// function or source file; where the step was taken is a debug message of zt.skipped.
TEST(ErrorTrap, SkippedStepIsLoggedWithItsPlace) {
    struct Case {
        std::function<void()> fail;
        QString detail;
    };
    const std::vector<Case> cases = {
        {[] { throw std::runtime_error("sheet 凭证表 missing"); }, QStringLiteral("sheet 凭证表 missing")},
        {[] { throw ui::CommandStop(QStringLiteral("提示：已停止。")); }, QStringLiteral("提示：已停止。")},
        {[] { throw ui::CommandStop(); }, QStringLiteral("已停止")},
        {[] { throw 42; }, QStringLiteral("未知的错误")},
    };
    QLoggingCategory::setFilterRules(QStringLiteral("zt.skipped.debug=true"));
    for (const Case& c : cases) {
        LogCapture log;
        stepThatFails(c.fail);
        ASSERT_EQ(LogCapture::lines().size(), 1) << qPrintable(c.detail);
        const QString line = LogCapture::lines().front();
        EXPECT_TRUE(line.contains(c.detail)) << qPrintable(line);
        for (const QString& never : {QStringLiteral("stepThatFails"), QStringLiteral(".cpp")})
            EXPECT_FALSE(line.contains(never)) << qPrintable(line);
        ASSERT_EQ(LogCapture::debugLines().size(), 1) << qPrintable(c.detail);
        const QString place = LogCapture::debugLines().front();
        EXPECT_TRUE(place.contains(QStringLiteral("stepThatFails"))) << qPrintable(place);
        EXPECT_TRUE(place.contains(QStringLiteral("tests/platform/ui/test_dialogs.cpp:"))) << qPrintable(place);
    }
    QLoggingCategory::setFilterRules(QString());

    // A step that finishes logs nothing.
    LogCapture log;
    EXPECT_TRUE(ui::tryStep([] {}));
    EXPECT_TRUE(LogCapture::lines().isEmpty());
}

namespace {

// What a real modal dialog looked like while it was open: its owner and whether it was in
// the always-on-top band. The dialog is answered with Escape.
struct SeenDialog {
    QWidget* parent = nullptr;
    bool onTop = false;
    bool seen = false;
    int width = 0;
};

} // namespace

// The question on closing with unsaved changes and every other real dialog come above the
// program's topmost window, over the window the user works in; with no topmost window shown
// they are ordinary dialogs.
TEST(Dialogs, RealDialogsComeAboveTheTopmostWindow) {
    ui::setAnswerer(nullptr);
    QWidget plain;
    plain.setWindowTitle(QStringLiteral("sheet"));
    plain.show();
    QWidget topmost;
    topmost.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    topmost.setWindowTitle(QStringLiteral("panel"));

    struct Case {
        const char* what;
        bool panelShown;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"question, panel shown", true, [] { ui::MsgBox(QStringLiteral("是否保存？"), ui::vbYesNoCancel | ui::vbQuestion); }},
        {"failure, panel shown", true, [] { ui::MsgBox(QStringLiteral("保存失败"), ui::vbOKOnly | ui::vbExclamation); }},
        {"input, panel shown", true, [] { ui::InputBox(QStringLiteral("年份")); }},
        {"save file, panel shown", true, [] { ui::GetSaveFileName(QStringLiteral("保存"), QDir::tempPath() + "/a.xlsx", "*.xlsx"); }},
        {"question, no panel", false, [] { ui::MsgBox(QStringLiteral("是否保存？"), ui::vbYesNoCancel | ui::vbQuestion); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        topmost.setVisible(c.panelShown);
        plain.activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &plain);
        auto seen = std::make_shared<SeenDialog>();
        QTimer::singleShot(0, [seen] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d) return;
            seen->seen = true;
            seen->parent = d->window() == d ? d->parentWidget() : nullptr;
            seen->onTop = d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            seen->width = d->width();
            if (auto* dialog = qobject_cast<QDialog*>(d)) dialog->reject();
            else d->close();
        });
        c.open();
        ASSERT_TRUE(seen->seen);
        EXPECT_EQ(seen->parent, &plain);
        EXPECT_EQ(seen->onTop, c.panelShown);
    }

    // no active window (the asking window hid itself): over the largest shown window, not
    // the small topmost one in a corner
    plain.resize(800, 600);
    topmost.resize(80, 80);
    topmost.show();
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(ui::dialogOwner(), &plain);
}

// A long message of several lines keeps every line under the title's room: the box grows
// and wraps for it as before.
TEST(Dialogs, LongMessageBoxShowsEveryLine) {
    ui::setAnswerer(nullptr);
    const QString title = QStringLiteral("墨枢小灵雀财务软件");
    auto seen = std::make_shared<SeenDialog>();
    const QString line = QStringLiteral("提示：同一月份的凭证号会重复：第 6 行 记-2 改为 记-3 后与未选中的第 7 行（2025-01）重号。");
    QTimer::singleShot(0, [seen] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d) return;
        seen->seen = true;
        const auto* label = d->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        seen->width = label && label->height() >= label->heightForWidth(label->width()) ? 1 : 0;
        if (auto* dialog = qobject_cast<QDialog*>(d)) dialog->reject();
    });
    ui::MsgBox(line + QStringLiteral("\r\n凭证号和附件扫描文件夹都未作修改。"), ui::vbOKOnly, title);
    ASSERT_TRUE(seen->seen);
    EXPECT_EQ(seen->width, 1) << "the label is shorter than its wrapped text";
}

// A short message still shows the whole program title in the box's title bar.
TEST(Dialogs, AShortMessageBoxIsWideEnoughForItsTitle) {
    ui::setAnswerer(nullptr);
    const QString title = QStringLiteral("墨枢小灵雀财务软件");
    auto width = std::make_shared<int>(0);
    auto titleWidth = std::make_shared<int>(0);
    QTimer::singleShot(0, [width, titleWidth, title] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d) return;
        *width = d->width();
        QFont bold = d->font();
        bold.setBold(true);
        *titleWidth = QFontMetrics(bold).horizontalAdvance(title);
        if (auto* dialog = qobject_cast<QDialog*>(d)) dialog->reject();
    });
    ui::MsgBox(QStringLiteral("完成"), ui::vbOKOnly, title);
    EXPECT_GE(*width, *titleWidth + 100);
}

// A question box answers from the keyboard: Y and N press 是 and 否 without Alt, Esc cancels
// where there is a 取消 and says 否 where there is none.
TEST(Dialogs, QuestionBoxesAnswerFromTheKeyboard) {
    ui::setAnswerer(nullptr);
    struct Case { int flags; int key; int expected; };
    const std::vector<Case> cases = {
        {ui::vbYesNo | ui::vbDefaultButton2, Qt::Key_Y, ui::vbYes},
        {ui::vbYesNo, Qt::Key_N, ui::vbNo},
        {ui::vbYesNoCancel, Qt::Key_N, ui::vbNo},
        {ui::vbYesNoCancel | ui::vbDefaultButton3, Qt::Key_Y, ui::vbYes},
        {ui::vbYesNoCancel, Qt::Key_Escape, ui::vbCancel},
        {ui::vbYesNo, Qt::Key_Escape, ui::vbNo},
        {ui::vbRetryCancel, Qt::Key_R, ui::vbRetry},
        {ui::vbAbortRetryIgnore, Qt::Key_I, ui::vbIgnore},
    };
    for (const Case& c : cases) {
        QTimer::singleShot(0, [key = c.key] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d) return;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Escape ? QString() : QString(QChar(key).toLower()));
            QApplication::sendEvent(d, &press);
            // a key the box ignored leaves it open: close that box so the test goes on and fails
            QTimer::singleShot(1000, [box = QPointer<QDialog>(qobject_cast<QDialog*>(d))] {
                if (box && box->isVisible()) box->done(0);
            });
        });
        EXPECT_EQ(ui::MsgBox(QStringLiteral("要保存吗？"), c.flags | ui::vbQuestion, QStringLiteral("提示")), c.expected)
            << "flags " << c.flags << " key " << c.key;
    }
}

// A message of 500 lines (every running process) keeps its box within the screen: the text
// scrolls and the OK button stays reachable; a short message keeps the plain label.
TEST(Dialogs, AMessageTallerThanTheScreenScrolls) {
    ui::setAnswerer(nullptr);
    QStringList lines;
    for (int i = 1; i <= 500; ++i) lines << QStringLiteral("process-%1").arg(i);
    struct Seen { bool seen = false, scrolls = false, fits = false, whole = false; };
    for (const bool tall : {true, false}) {
        auto seen = std::make_shared<Seen>();
        QTimer::singleShot(0, [seen] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d) return;
            seen->seen = true;
            auto* area = d->findChild<QScrollArea*>(QStringLiteral("zt_msgbox_scroll"));
            seen->scrolls = area != nullptr;
            seen->fits = d->height() <= d->screen()->availableGeometry().height();
            const auto* label = d->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            seen->whole = label && label->text().contains(QStringLiteral("process-500"));
            if (auto* dialog = qobject_cast<QDialog*>(d)) dialog->reject();
        });
        ui::MsgBox(tall ? lines.join(QStringLiteral("\r\n")) : QStringLiteral("完成"), ui::vbOKOnly);
        ASSERT_TRUE(seen->seen);
        EXPECT_EQ(seen->scrolls, tall);
        EXPECT_TRUE(seen->fits) << "tall " << tall;
        if (tall) {
            EXPECT_TRUE(seen->whole);
        }
    }
}
