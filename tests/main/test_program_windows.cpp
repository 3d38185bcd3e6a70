// The whole program's windows under a real window manager (Xvfb and openbox): the panel, the
// sheet windows of two account sets, the boxes and windows the commands open, driven by
// mouse and keyboard through the X server as a user drives them.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "app/core/panelcommands.h"
#include "app/fixtures.h"
#include "app/ui/form9000.h"
#include "app/ui/form9001.h"
#include "app/ui/form9002.h"
#include "app/ui/opening.h"
#include "main/wiring.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/workbookmanager.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "support/test_env.h"
#include "support/wm_session.h"
#include "audit/ui/form6000.h"
#include "convert/ui/form8018.h"
#include "platform/print/ui/systemprinter.h"
#include "service/ui/form9908.h"
#include "service/ui/form9912.h"
#include "workbook/check/ui/form9200.h"
#include "workbook/setup/ui/form9900.h"
#include "workbook/vouchers/ui/optionswindow.h"
#include "sheetlayout/layout.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QProcess>
#include <gtest/gtest.h>

using namespace zt::test;
using checkui::Form9200;

namespace {

// Real message boxes, answered as a user answers them once they stand on the screen; what
// each was shown over and whether the other account set had come to the front with it.
class BoxWatch {
public:
    struct Seen {
        QString text;
        QWidget* over = nullptr;
        bool otherSetRaised = false;
        bool onTop = false;   // above the window given by `onTopOf`
    };
    std::vector<Seen> seen;
    std::function<bool()> otherSetRaised;
    QWidget* onTopOf = nullptr;

    BoxWatch() {
        ui::setAnswerer(nullptr);
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    QStringList texts() const {
        QStringList t;
        for (const Seen& s : seen) t << s.text;
        return t;
    }

private:
    void poll() {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (box != pending_) {
            pending_ = box;
            since_.start();
            return;
        }
        // the window manager has mapped it and stacked its owner with it by now
        if (since_.elapsed() < 500) return;
        auto* message = qobject_cast<QMessageBox*>(box);
        seen.push_back({message ? message->text() : box->windowTitle(), box->parentWidget(),
                        otherSetRaised && otherSetRaised(), onTopOf && wm::stackedAbove(box, onTopOf)});
        pending_ = nullptr;
        // a message takes its default button, any other dialog is cancelled
        if (QAbstractButton* b = message ? message->defaultButton() : nullptr) b->click();
        else box->reject();
    }
    QTimer timer_;
    QPointer<QDialog> pending_;
    QElapsedTimer since_;
};

struct ProgramWindows : ::testing::Test {
    ScratchDir home;
    QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    QByteArray oldTemplates = qgetenv("ZHANGTAO_TEMPLATES");
    std::unique_ptr<ui::ScriptedAnswerer> answers;
    sheet::Workbook* a = nullptr;   // the sample
    sheet::Workbook* b = nullptr;   // its copy

    static void SetUpTestSuite() {
        if (!wm::running()) return;
        app::wireProgram();
        // as the program: windows hide and show one another, the last one closed ends nothing;
        // the panel unloaded between two tests ends no test
        QApplication::setQuitOnLastWindowClosed(false);
        app::hooks().endProgram = [] {};
    }

    void SetUp() override {
        ZT_NEED_WINDOW_MANAGER();
        qputenv("ZHANGTAO_HOME", home.path().toUtf8());
        qputenv("ZHANGTAO_TEMPLATES", (qgetenv("ZT_BIN_DIR") + "/templates"));
        answers = std::make_unique<ui::ScriptedAnswerer>();
        const QString sample = QString::fromLocal8Bit(qgetenv("ZHANGTAO_TEMPLATES")) + QStringLiteral("/示例账套.xlsx");
        ASSERT_TRUE(QFile::copy(sample, home.file(QStringLiteral("示例账套.xlsx"))));
        ASSERT_TRUE(QFile::copy(sample, home.file(QStringLiteral("副本账套.xlsx"))));
    }

    void TearDown() override {
        if (!wm::running()) return;
        ui::setModalHook({});
        resetSpreadsheet();
        wm::settle(400);   // the sheet windows of the closed books go
        ui::unloadAll();
        wm::settle(200);
        answers.reset();
        qputenv("ZHANGTAO_HOME", oldHome);
        qputenv("ZHANGTAO_TEMPLATES", oldTemplates);
    }

    sheet::Workbook* open(const QString& name) {
        EXPECT_EQ(app::openWorkbookAccountSet(home.file(name), app::OpeningKind::StartWindow), app::OpeningOutcome::Opened);
        sheet::Workbook* wb = app::attachedWorkbook();
        EXPECT_TRUE(wm::waitFor([&] { return window(wb) && window(wb)->isVisible(); }));
        wm::settle(500);
        return wb;
    }
    // Changes a cell of 凭证表 in an account-set file before it is opened.
    void changeVoucherCell(const QString& name, int row, int column, const sheet::CellValue& value) {
        sheet::Application writer;
        sheet::Workbook* wb = writer.Open(home.file(name));
        ASSERT_NE(wb, nullptr);
        wb->Sheets(layout::kVoucherSheet)->Cells(row, column).setValue(value);
        wb->Save();
    }
    void openBoth() {
        a = open(QStringLiteral("示例账套.xlsx"));
        b = open(QStringLiteral("副本账套.xlsx"));
        ASSERT_NE(a, b);
        // side by side, as a user places them, so that a cell of each is in sight; the sample
        // the larger
        window(a)->setGeometry(0, 30, 1000, 880);
        window(b)->setGeometry(560, 100, 1040, 800);
        wm::settle(500);
    }

    static QWidget* window(sheet::Workbook* wb) {
        auto* m = sheetwindow::WorkbookManager::instance();
        return m && wb ? static_cast<QWidget*>(m->windowFor(wb)) : nullptr;
    }
    static Form9000& panel() { return ui::form<Form9000>(); }
    bool aRaisedOverB() const { return wm::stackedAbove(window(a), window(b)); }

    // The three ways a user brings a set's sheet window forward.
    void forwardByTitleBar(sheet::Workbook* wb) {
        wm::clickTitleBar(window(wb));
        ASSERT_TRUE(wm::waitFor([&] { return wm::activeTopLevel() == window(wb); })) << "title bar click";
        wm::settle(400);
    }
    void forwardByCell(sheet::Workbook* wb) {
        QWidget* w = window(wb);
        const QPoint cell = uncoveredCell(w);
        ASSERT_FALSE(cell.isNull()) << "no cell of the window is in sight";
        wm::click(cell);
        ASSERT_TRUE(wm::waitFor([&] { return wm::activeTopLevel() == w; })) << "click into a cell";
        wm::settle(400);
    }
    // A point over the cells of a sheet window that no other window covers.
    static QPoint uncoveredCell(QWidget* w) {
        for (int y = w->height() - 100; y > 160; y -= 25)
            for (int x = 60; x < w->width() - 40; x += 40) {
                const QPoint at = w->mapToGlobal(QPoint(x, y));
                bool covered = false;
                for (QWidget* other : QApplication::topLevelWidgets())
                    if (other != w && other->isVisible() && other->frameGeometry().contains(at)) covered = true;
                if (!covered) return at;
            }
        return QPoint();
    }
    void forwardByKeyboard(sheet::Workbook* wb) {
        // the window switch goes by the order of last use: as many steps as it takes
        for (int steps = 1; steps <= 4 && wm::activeTopLevel() != window(wb); ++steps) {
            wm::altTab(steps);
            wm::waitFor([&] { return wm::activeTopLevel() == window(wb); }, 3000);
        }
        ASSERT_EQ(wm::activeTopLevel(), window(wb)) << "Alt+Tab";
        wm::settle(400);
    }

    // A click on the panel as the user sees it: the control must be on the screen for it.
    void clickOnPanel(QWidget* control) {
        ASSERT_TRUE(control->isVisible());
        wm::click(control);
        wm::settle(500);
    }

    static int assetTotalRowOnDisk(const QString& path) {
        sheet::Application reader;
        sheet::Workbook* wb = reader.Open(path);
        return wb ? app::panel::assetTotalRow(*wb) : -1;
    }
    // The row of 固定资产表 a new asset goes into, chosen as the user chooses it.
    static void selectAssetRow(sheet::Workbook* wb, int row) {
        sheet::Worksheet* ws = wb->findSheet(layout::kFixedAssetSheet);
        ASSERT_NE(ws, nullptr);
        ws->Activate();
        ws->Cells(row, 1).Select();
    }
    // Ctrl+S in the set's own sheet window, brought forward by a click into a cell.
    void saveByKeyboard(sheet::Workbook* wb) {
        forwardByCell(wb);
        wm::key(QStringLiteral("ctrl+s"));
        ASSERT_TRUE(wm::waitFor([&] { return wb->Saved(); }, 10000)) << wb->Name().toStdString();
    }
};

} // namespace

// A click on the title bar raises the sheet window without the program seeing a click or a
// change of the active window; the panel stays above it all the same, so the first click on
// a tab or a command acts.
TEST_F(ProgramWindows, FirstPanelClickActsAfterATitleBarClick) {
    a = open(QStringLiteral("示例账套.xlsx"));
    Form9000& p = panel();
    struct Case {
        const char* tab;
        ui::LinkLabel* label;
        QWidget* shows;   // a control of that page
    };
    const Case cases[] = {
        {"报表", p.Label6, p.Command4}, {"账簿", p.Label7, p.List1},  {"设置", p.Label8, p.Command3},
        {"固资", p.Label54, p.Label55}, {"帮助", p.Label3, p.Command27}, {"凭证", p.Label2, p.Label82},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        forwardByTitleBar(a);
        EXPECT_TRUE(wm::stackedAbove(&p, window(a))) << "the panel stays above the sheet window";
        clickOnPanel(c.label);
        EXPECT_EQ(p.selectedTab(), c.label);
        EXPECT_TRUE(c.shows->isVisible());
    }
    // a command, not only a tab: 10、凭证列表 opens the list at the first click
    forwardByTitleBar(a);
    clickOnPanel(p.Label82);
    EXPECT_TRUE(wm::waitFor([] { return ui::IsFormLoaded(QStringLiteral("Form9090")); }, 10000));
}

// Two sets open: whichever way a set is brought forward (title bar, a click into a cell, the
// keyboard), the next panel click acts at once, on that set, the panel keeps its page and
// stays above the sheet windows; each command changes the file of the set in front only.
TEST_F(ProgramWindows, TwoSetsEachPanelCommandChangesTheFileOfTheSetInFront) {
    openBoth();
    Form9000& p = panel();
    const QString fileA = a->FullName(), fileB = b->FullName();
    const int totalA = assetTotalRowOnDisk(fileA), totalB = assetTotalRowOnDisk(fileB);
    ASSERT_GT(totalA, 5);
    ASSERT_EQ(totalA, totalB);

    // the steps of the report: B forward, 凭证, B forward again, 固资
    forwardByTitleBar(b);
    clickOnPanel(p.Label2);
    EXPECT_EQ(p.selectedTab(), p.Label2);
    forwardByTitleBar(b);
    clickOnPanel(p.Label54);
    ASSERT_EQ(p.selectedTab(), p.Label54);
    ASSERT_TRUE(p.Label55->isVisible());
    EXPECT_EQ(app::attachedWorkbook(), b);

    // 1、插入行 on B
    selectAssetRow(b, 6);
    forwardByTitleBar(b);
    clickOnPanel(p.Label55);
    EXPECT_EQ(app::attachedWorkbook(), b);

    // A forward: the panel keeps 固资 and stays above A's window
    forwardByTitleBar(a);
    EXPECT_TRUE(wm::stackedAbove(&p, window(a)));
    EXPECT_EQ(p.selectedTab(), p.Label54);
    forwardByCell(a);
    EXPECT_TRUE(wm::stackedAbove(&p, window(a)));
    selectAssetRow(a, 7);
    clickOnPanel(p.Label55);
    EXPECT_EQ(app::attachedWorkbook(), a);

    // by the keyboard: Alt+Tab to the other sheet window, then 插入行 there
    forwardByKeyboard(b);
    EXPECT_TRUE(wm::stackedAbove(&p, window(b)));
    EXPECT_EQ(p.selectedTab(), p.Label54);
    selectAssetRow(b, 6);
    clickOnPanel(p.Label55);
    EXPECT_EQ(app::attachedWorkbook(), b);

    saveByKeyboard(a);
    saveByKeyboard(b);
    EXPECT_EQ(assetTotalRowOnDisk(fileA), totalA + 1) << "one row inserted into the sample";
    EXPECT_EQ(assetTotalRowOnDisk(fileB), totalB + 2) << "two rows inserted into the copy";
    EXPECT_TRUE(answers->messages().isEmpty()) << answers->messages().join(QLatin1Char('\n')).toStdString();
}

// The panel covers no other program: while another program is in front the panel leaves the
// always-on-top band and lies under that program's window; back in a sheet window, the panel
// is on top of the program's windows again.
TEST_F(ProgramWindows, PanelStaysAboveTheProgramsWindowsOnlyWhileItIsInFront) {
    a = open(QStringLiteral("示例账套.xlsx"));
    Form9000& p = panel();
    ASSERT_TRUE(wm::waitFor([&] { return p.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }));
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("900x600+100+100"), QStringLiteral("另一个程序")});
    if (!other.waitForStarted()) GTEST_SKIP() << "xmessage (x11-utils) is not installed";
    unsigned long foreign = 0;
    ASSERT_TRUE(wm::waitFor([&] {
        foreign = wm::activeWindowId();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->internalWinId() == foreign) return false;
        return foreign != 0;
    }, 5000)) << "the other program comes to the front";
    EXPECT_TRUE(wm::waitFor([&] { return !p.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }));
    wm::settle(300);
    EXPECT_TRUE(wm::stackedAbove(foreign, p.internalWinId())) << "the other program's window lies over the panel";

    forwardByCell(a);
    EXPECT_TRUE(p.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(wm::stackedAbove(&p, window(a)));
    forwardByTitleBar(a);
    EXPECT_TRUE(wm::stackedAbove(&p, window(a)));
    other.kill();
    other.waitForFinished();
}

// Two sets open, the copy unbalanced in its row 3: the one-click data check run on the copy
// shows its finding and its closing message over the data-check window that asked, never
// over the sample's window, which stays behind; the next panel command acts on the copy.
TEST_F(ProgramWindows, DataCheckMessagesComeOverTheWindowThatAskedAndRaiseNoOtherSet) {
    changeVoucherCell(QStringLiteral("副本账套.xlsx"), 3, 6, sheet::CellValue::number(99999.0));
    openBoth();
    forwardByTitleBar(b);
    Form9000& p = panel();
    clickOnPanel(p.Label2);
    clickOnPanel(p.Label58);   // 5、数据检查
    ASSERT_TRUE(wm::waitFor([] { return ui::isLoaded<Form9200>() && ui::form<Form9200>().isVisible(); }));
    Form9200& check = ui::form<Form9200>();
    wm::settle(500);
    BoxWatch boxes;
    boxes.otherSetRaised = [this] { return aRaisedOverB(); };
    clickOnPanel(check.Command7);   // 一键完成数据检查
    ASSERT_TRUE(wm::waitFor([&] { return boxes.texts().join(QString()).contains(QStringLiteral("完成全部检查")); }, 60000))
        << boxes.texts().join(QLatin1Char('\n')).toStdString();
    ui::setAnswerer(answers.get());
    ASSERT_GE(boxes.seen.size(), 2u);
    EXPECT_TRUE(boxes.seen.front().text.contains(QStringLiteral("第三行"))) << boxes.seen.front().text.toStdString();
    for (const BoxWatch::Seen& box : boxes.seen) {
        SCOPED_TRACE(box.text.toStdString());
        EXPECT_EQ(box.over, &check) << "over " << (box.over ? box.over->windowTitle().toStdString() : "nothing");
        EXPECT_FALSE(box.otherSetRaised) << "the sample came to the front";
    }
    wm::settle(500);
    EXPECT_FALSE(aRaisedOverB());
    EXPECT_NE(wm::activeTopLevel(), window(a));

    check.close();
    ASSERT_TRUE(wm::waitFor([&] { return p.isVisible(); }));
    wm::settle(500);
    clickOnPanel(p.Label2);
    EXPECT_EQ(app::attachedWorkbook(), b) << "the next command acts on the copy";
}

// The voucher list's date error: the copy holds a line whose date is no date; both of the
// list's messages come over the panel whose button asked, the sample stays behind.
TEST_F(ProgramWindows, VoucherListErrorComesOverThePanelNotTheOtherSet) {
    changeVoucherCell(QStringLiteral("副本账套.xlsx"), 5, 1, sheet::CellValue::text(QStringLiteral("二〇二五年一月三日")));
    openBoth();
    forwardByTitleBar(b);
    Form9000& p = panel();
    clickOnPanel(p.Label2);
    BoxWatch boxes;
    boxes.otherSetRaised = [this] { return aRaisedOverB(); };
    clickOnPanel(p.Label82);   // 10、凭证列表
    ASSERT_TRUE(wm::waitFor([&] { return boxes.seen.size() >= 2; }, 30000)) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    wm::settle(500);
    ui::setAnswerer(answers.get());
    EXPECT_EQ(boxes.seen.front().text, QStringLiteral("5"));
    for (const BoxWatch::Seen& box : boxes.seen) {
        SCOPED_TRACE(box.text.toStdString());
        EXPECT_EQ(box.over, &p) << "over " << (box.over ? box.over->windowTitle().toStdString() : "nothing");
        EXPECT_FALSE(box.otherSetRaised) << "the sample came to the front";
    }
    EXPECT_FALSE(aRaisedOverB());
    EXPECT_EQ(app::attachedWorkbook(), b);
}

// A window kept on top (the audit window, the support page, the options window) opens its
// boxes, its file dialog and its windows above itself, also after a first box closed and left
// no window active: nothing opens behind it, where the program would look frozen.
TEST_F(ProgramWindows, WhatAWindowKeptOnTopOpensComesAboveIt) {
    a = open(QStringLiteral("示例账套.xlsx"));
    Form9000& p = panel();
    struct Case {
        const char* what;
        QWidget* tab;
        QWidget* launcher;
        std::function<ui::Form*()> window;   // the window kept on top, once open
        std::function<QWidget*(ui::Form&)> trigger;
        int boxes;                           // boxes it then shows, the last one's owner checked
    };
    const Case cases[] = {
        {"另存为 PDF of 表格打印示例", p.Label3, p.Command27, [] { return ui::findForm(QStringLiteral("Form6000")); },
         [](ui::Form& f) { return static_cast<QWidget*>(static_cast<auditui::Form6000&>(f).Command11); }, 2},
        {"墨枢软件升级, its second message", p.Label2, p.Label60, [] { return ui::findForm(QStringLiteral("Form9912")); },
         [](ui::Form& f) { return static_cast<QWidget*>(static_cast<serviceui::Form9912&>(f).Command10); }, 2},
        {"the e-mail tool", p.Label2, p.Label5, [] { return ui::findForm(QStringLiteral("Form9900")); },
         [](ui::Form& f) { return static_cast<QWidget*>(static_cast<setupui::Form9900&>(f).Command18); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.launcher == p.Command27 && printui::hasDefaultPrinter()) {
            ADD_FAILURE() << "a printer is installed: the demo prints instead of asking for a PDF file";
            continue;
        }
        if (!p.isVisible()) {
            p.Show();
            wm::settle(300);
        }
        forwardByTitleBar(a);
        clickOnPanel(c.tab);
        clickOnPanel(c.launcher);
        ASSERT_TRUE(wm::waitFor([&] { return c.window() && c.window()->isVisible(); }));
        ui::Form& top = *c.window();
        wm::settle(500);
        ASSERT_TRUE(top.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "kept on top";
        BoxWatch boxes;
        boxes.onTopOf = &top;
        clickOnPanel(c.trigger(top));
        ASSERT_TRUE(wm::waitFor([&] { return int(boxes.seen.size()) >= c.boxes; }, 20000)) << boxes.texts().join(QLatin1Char('|')).toStdString();
        wm::settle(500);
        ui::setAnswerer(answers.get());
        for (const BoxWatch::Seen& box : boxes.seen) {
            SCOPED_TRACE(box.text.toStdString());
            EXPECT_EQ(box.over, &top) << "over " << (box.over ? box.over->windowTitle().toStdString() : "nothing");
            EXPECT_TRUE(box.onTop) << "above the window kept on top";
        }
        if (c.launcher == p.Label5) {
            ui::Form* tool = ui::findForm(QStringLiteral("Form9908"));
            ASSERT_TRUE(tool && tool->isVisible());
            EXPECT_TRUE(wm::stackedAbove(tool, &top)) << "the e-mail tool opens above the options window";
            tool->Unload();
        }
        top.Unload();
        wm::settle(500);
    }
}

// 8、凭证表选项 minimises the panel for the options window: the floating button is there
// meanwhile, and the panel comes back when the window closes, whichever way; a set opened
// later from the start window, after the first was closed with the panel down, has its
// floating button and its panel.
TEST_F(ProgramWindows, PanelComesBackWithTheVoucherOptionsWindow) {
    a = open(QStringLiteral("示例账套.xlsx"));
    Form9000& p = panel();
    auto buttonShown = [] { return ui::isLoaded<Form9001>() && ui::form<Form9001>().isVisible(); };
    EXPECT_TRUE(buttonShown()) << "opened from the start window, the set has its floating button";
    using Window = vouchers::ui::VoucherOptionsWindow;
    auto optionsWindow = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* o = qobject_cast<Window*>(w); o && o->isVisible()) return o;
        return static_cast<Window*>(nullptr);
    };
    struct Case {
        const char* how;
        std::function<void(Window*)> close;
    };
    const Case cases[] = {
        {"取消", [](Window* w) { wm::click(w->findChildren<QPushButton*>().back()); }},
        {"确定", [](Window* w) { wm::click(w->findChildren<QPushButton*>().front()); }},
        {"close box (Alt+F4)", [](Window*) { wm::key(QStringLiteral("alt+F4")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        forwardByTitleBar(a);
        clickOnPanel(p.Label2);
        clickOnPanel(p.Label80);
        ASSERT_TRUE(wm::waitFor([&] { return optionsWindow() != nullptr; }));
        EXPECT_TRUE(p.isMinimized());
        EXPECT_TRUE(buttonShown()) << "the way back while the panel is down";
        Window* w = optionsWindow();
        ASSERT_TRUE(wm::waitFor([&] { return wm::activeTopLevel() == w; }));
        ASSERT_EQ(w->findChildren<QPushButton*>().size(), 2);
        c.close(w);
        ASSERT_TRUE(wm::waitFor([&] { return !w->isVisible(); }));
        EXPECT_TRUE(wm::waitFor([&] { return p.isVisible() && !p.isMinimized(); })) << "the panel comes back";
        wm::settle(400);
        EXPECT_TRUE(wm::stackedAbove(&p, window(a)));
    }

    // the panel down, the set closed: the start window opens the next set with its panel and
    // its floating button
    clickOnPanel(p.Label80);
    ASSERT_TRUE(wm::waitFor([&] { return optionsWindow() != nullptr; }));
    optionsWindow()->hide();   // gone without closing, as when the program lost it
    ASSERT_TRUE(p.isMinimized());
    // closed as the user closes it, its changes not saved
    forwardByCell(a);
    answers->pushMessage(ui::vbNo);
    wm::key(QStringLiteral("alt+F4"));
    a = nullptr;
    ASSERT_TRUE(wm::waitFor([] { return ui::isLoaded<Form9002>() && ui::form<Form9002>().isVisible(); }));
    EXPECT_FALSE(buttonShown());
    b = open(QStringLiteral("副本账套.xlsx"));
    EXPECT_TRUE(wm::waitFor([&] { return p.isVisible() && !p.isMinimized(); }));
    EXPECT_TRUE(buttonShown());
}

// The diagnostics and the printer test stand beyond the panel's width: widened by the mouse,
// the panel shows their buttons, and each opens its window at the first click.
TEST_F(ProgramWindows, PanelWidenedByTheMouseReachesItsDevelopmentCommands) {
    a = open(QStringLiteral("示例账套.xlsx"));
    Form9000& p = panel();
    forwardByTitleBar(a);
    clickOnPanel(p.Label3);
    const int before = p.width();
    QWidget* grip = p.findChild<QWidget*>(QStringLiteral("widthGrip"));
    ASSERT_NE(grip, nullptr);
    const QPoint corner = grip->mapToGlobal(grip->rect().center());
    wm::drag(corner, corner + QPoint(400, 0), 1, false);
    ASSERT_TRUE(wm::waitFor([&] { return p.width() > before + 300; })) << "width " << p.width();
    wm::settle(300);
    for (QWidget* w : {static_cast<QWidget*>(p.Command30), static_cast<QWidget*>(p.Command26)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(p.rect().contains(w->geometry()));
        EXPECT_TRUE(w->isVisible() && w->isEnabled());
    }
    clickOnPanel(p.Command30);   // 打印测试
    EXPECT_TRUE(wm::waitFor([] { return ui::findForm(QStringLiteral("Form5000")) && ui::findForm(QStringLiteral("Form5000"))->isVisible(); }));
    if (ui::Form* f = ui::findForm(QStringLiteral("Form5000"))) f->Unload();
    wm::settle(300);
    answers->clear();
    clickOnPanel(p.Command26);   // the diagnostics: the process list first, then its window
    EXPECT_TRUE(wm::waitFor([] { return ui::findForm(QStringLiteral("Form9050")) && ui::findForm(QStringLiteral("Form9050"))->isVisible(); }));
    EXPECT_EQ(answers->messages().size(), 1);
}

// The last set closed, the start window stands alone as at the program's start: the windows
// the set's commands opened (the voucher options, the conversion window in the panel's place)
// close with it rather than staying behind the start window on a closed workbook.
TEST_F(ProgramWindows, ClosingTheSetClosesTheWindowsItsCommandsOpened) {
    a = open(QStringLiteral("示例账套.xlsx"));
    Form9000& p = panel();
    using Window = vouchers::ui::VoucherOptionsWindow;
    auto optionsWindow = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* o = qobject_cast<Window*>(w); o && o->isVisible()) return o;
        return static_cast<Window*>(nullptr);
    };
    forwardByTitleBar(a);
    clickOnPanel(p.Label2);
    clickOnPanel(p.Label80);   // 8、凭证表选项
    ASSERT_TRUE(wm::waitFor([&] { return optionsWindow() != nullptr; }));
    p.Command29->click();   // 帮助's 账套格式转换
    ASSERT_TRUE(wm::waitFor([] { return ui::isLoaded<convertui::Form8018>() && ui::form<convertui::Form8018>().isVisible(); }));
    wm::settle(300);

    answers->pushMessage(ui::vbNo);   // its changes not saved
    window(a)->close();
    a = nullptr;
    ASSERT_TRUE(wm::waitFor([] { return ui::isLoaded<Form9002>() && ui::form<Form9002>().isVisible(); }));
    EXPECT_TRUE(wm::waitFor([&] { return !ui::isLoaded<convertui::Form8018>() && !optionsWindow(); }));
    wm::settle(300);
    EXPECT_FALSE(p.isVisible());
    EXPECT_FALSE(ui::isLoaded<Form9001>() && ui::form<Form9001>().isVisible());
    EXPECT_TRUE(ui::form<Form9002>().isVisible());
}
