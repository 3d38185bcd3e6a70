// The help and service pages as a user meets them: what each control opens, calls, shows or
// hides; the first-use guide's links on the sample account set; the hover highlight; what
// closing a page does to the panel.

#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "app/ui/app_fixture.h"
#include "platform/sheet/model.h"
#include "platform/sys/shell.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "service/hooks.h"
#include "service/ui/form9005.h"
#include "service/ui/form9007.h"
#include "service/ui/form9030.h"
#include "service/ui/form9912.h"
#include "service/ui/pages.h"
#include "sheetlayout/layout.h"
#include "support/windowtexts.h"
#include "workbook/setup/ui/commands.h"
#include "workbook/setup/upgrade.h"

#include <QEnterEvent>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

struct ServicePages : AppWindowTest {
    QStringList calls;       // hooks called, in order
    QString shellTarget;
    bool panelShown = true;
    std::map<const char*, QByteArray> oldEnv;

    void setEnv(const char* name, const QString& value) {
        oldEnv.emplace(name, qgetenv(name));
        qputenv(name, value.toUtf8());
    }
    void SetUp() override {
        AppWindowTest::SetUp();
        setEnv("ZHANGTAO_DOWNLOAD_SERVER", QStringLiteral("http://down.test"));
        setEnv("ZHANGTAO_HELP_SITE", QStringLiteral("http://help.test/"));
        setEnv("ZHANGTAO_HOWTO_SITE", QStringLiteral("https://howto.test"));
        setEnv("ZHANGTAO_SHOP_PAGE", QStringLiteral("https://shop.test/item?id=7"));
        setEnv("ZHANGTAO_INSTALLER_LINK", QStringLiteral("https://share.test/office2010"));
        sys::setShellRecorder(&shellTarget);
        auto record = [this](const char* name) { return [this, name] { calls << QString::fromLatin1(name); }; };
        service::Hooks& h = service::hooks();
        h.hidePanel = [this] {
            calls << QStringLiteral("hidePanel");
            panelShown = false;
        };
        h.panelShown = [this] { return panelShown; };
        h.showLedgerTab = record("ledgerTab");
        h.showReportTab = record("reportTab");
        h.showFloatingButton = record("floatingButton");
        h.showMacroHint = record("macroHint");
        h.runUpgrade = [this](const QString& notice) {
            calls << QStringLiteral("upgrade");
            setup::runUpgradeWizard(notice);
        };
        app::panelHooks().dataCheck = record("dataCheck");
        app::panelHooks().optionsWindow = record("optionsWindow");
        app::hooks().showMainWindow = [this] {
            calls << QStringLiteral("showPanel");
            panelShown = true;
        };
        app::hooks().endProgram = record("endProgram");
        setup::registerUpgradeMacro(app::spreadsheetApplication(), QStringLiteral("墨枢/1.0"), ui::facadeTalk());
    }
    void TearDown() override {
        sys::setShellRecorder(nullptr);
        service::hooks() = service::Hooks{};
        app::panelHooks() = app::PanelHooks{};
        for (const auto& [name, value] : oldEnv) qputenv(name, value);
        AppWindowTest::TearDown();
    }
    // A copy of the sample account set, opened and attached.
    sheet::Workbook* openSample() {
        const QString path = home.file(QStringLiteral("示例账套.xlsx"));
        EXPECT_TRUE(QFile::copy(templates() + QStringLiteral("/示例账套.xlsx"), path));
        sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
        app::attachWorkbook(wb);
        return wb;
    }
    static void click(QWidget* w) {
        if (auto* l = qobject_cast<ui::LinkLabel*>(w)) l->click();
        else qobject_cast<QPushButton*>(w)->click();
    }
};

// One row per control with an action: the address the desktop was asked to open, the hooks
// called in order, whether the page was minimised, the windows it showed and the first
// message. The sites are set, so no local page comes in.
TEST_F(ServicePages, EveryControlDoesWhatItSays) {
    const QString upgradeNotice = QStringLiteral("本功能是对账务系统文件夹中的小白雀标志的软件进行升级，");
    const struct Case {
        const char* window;
        const char* control;
        QString target;
        QStringList calls;
        bool minimised;
        QString message;         // start of the first message; empty: none
        int messages;
        const char* showsForm;   // a page it opens
    } cases[] = {
        {"Form9912", "Command7", QStringLiteral("http://help.test/9000052.htm"), {}, false, {}, 0, nullptr},
        {"Form9912", "Command8", QStringLiteral("http://help.test/jc.rar"), {"hidePanel", "floatingButton"}, false, {}, 0, nullptr},
        {"Form9912", "Command9", QString(), {"hidePanel", "dataCheck"}, false, {}, 0, nullptr},
        {"Form9912", "Command10", QString(), {"upgrade"}, false, upgradeNotice, 2, nullptr},
        {"Form9912", "Command11", QStringLiteral("http://down.test/goto.html"), {}, false, {}, 0, nullptr},
        {"Form9005", "Label3", QStringLiteral("http://down.test//jc.zip"), {}, false, {}, 0, nullptr},
        {"Form9005", "Label1", QStringLiteral("https://share.test/office2010"), {}, false, {}, 0, nullptr},
        {"Form9005", "Label4", QString(), {"macroHint"}, false, {}, 0, nullptr},
        {"Form9005", "Label5", QString(), {}, false, {}, 0, "Form9030"},
        {"Form9007", "Label6", QString(), {"ledgerTab"}, true, {}, 0, nullptr},
        {"Form9007", "Label7", QString(), {"reportTab"}, true, {}, 0, nullptr},
        {"Form9007", "Label8", QString(), {"optionsWindow"}, true, {}, 0, nullptr},
        {"Form9007", "Label9", QStringLiteral("http://help.test/jc.rar"), {"floatingButton"}, true, {}, 0, nullptr},
        {"Form9007", "Label10", QStringLiteral("https://howto.test/article/154b463113fbf228ca8f41ba.html"), {}, true, {}, 0, nullptr},
        {"Form9007", "Label11", QStringLiteral("https://shop.test/item?id=7"), {}, true, {}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.control);
        ui::Form* page = nullptr;
        if (QString::fromLatin1(c.window) == QStringLiteral("Form9912")) serviceui::showSupportPage();
        else if (QString::fromLatin1(c.window) == QStringLiteral("Form9005")) serviceui::showHelpDownloads();
        else serviceui::showFirstUseGuide();
        page = ui::findForm(QString::fromLatin1(c.window));
        ASSERT_NE(page, nullptr);
        calls.clear();
        shellTarget.clear();
        answers.clear();
        QWidget* w = page->findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(w, nullptr);
        click(w);
        EXPECT_EQ(shellTarget, c.target);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(page->isMinimized(), c.minimised);
        EXPECT_EQ(answers.messages().size(), c.messages) << answers.messages().join(QStringLiteral(" | ")).toStdString();
        if (!c.message.isEmpty() && !answers.messages().isEmpty()) {
            EXPECT_TRUE(answers.messages().first().startsWith(c.message)) << answers.messages().first().toStdString();
        }
        if (c.showsForm) {
            ui::Form* shown = ui::findForm(QString::fromLatin1(c.showsForm));
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->isVisible());
        }
        ui::unloadAll();
        panelShown = true;
    }
}

// 墨枢软件升级: the notice, then the upgrade macro's own message; the program runs on.
TEST_F(ServicePages, TheUpgradeRunsTheMacroAndTheProgramRunsOn) {
    serviceui::showSupportPage();
    serviceui::Form9912& f = ui::form<serviceui::Form9912>();
    f.Command10_Click();
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.messages()[1], setup::upgradeMacroMessage(QStringLiteral("墨枢/1.0")));
    EXPECT_FALSE(calls.contains(QStringLiteral("endProgram")));
    EXPECT_TRUE(f.isVisible());
}

// The guide's sheet links on a copy of the sample: each lands on its sheet and cell whatever
// was selected before, and 数量外币 sets its four widths over what the user set.
TEST_F(ServicePages, FirstUseSheetLinksLandOnTheirSheetAndCell) {
    sheet::Workbook* wb = openSample();
    ASSERT_NE(wb, nullptr);
    sheet::Worksheet* chart = wb->Sheets(layout::kChartSheet);
    sheet::Worksheet* vouchers = wb->Sheets(layout::kVoucherSheet);
    int raised = 0, cellShown = 0;
    app::hooks().bringSpreadsheetToFront = [&] { ++raised; };
    service::hooks().showActiveCell = [&] {
        EXPECT_EQ(raised, 1) << "raised first";
        ++cellShown;
    };
    serviceui::showFirstUseGuide();
    serviceui::Form9007& f = ui::form<serviceui::Form9007>();
    const struct Case {
        const char* control;
        const char* sheet;
        const char* cell;   // the active cell afterwards; nullptr: not looked at
    } cases[] = {
        {"Label2", "凭证表", nullptr},
        {"Label3", "科目设置表", nullptr},
        {"Label4", "科目设置表", "$P$3"},
        {"Label5", "科目设置表", "$K$3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // another sheet in front with another selection, widths of the user's own
        vouchers->Activate();
        vouchers->Cells(40, 2).Select();
        chart->Activate();
        chart->RangeA1(QStringLiteral("A20:C25")).Select();
        const std::pair<int, double> before[] = {{9, 30}, {10, 3}, {11, 20}, {12, 1}};
        for (const auto& [column, width] : before) chart->Columns(column).setColumnWidth(width);
        (QString::fromLatin1(c.sheet) == layout::kChartSheet ? vouchers : chart)->Activate();
        f.Show();
        f.setWindowState(Qt::WindowNoState);
        raised = cellShown = 0;
        calls.clear();
        answers.clear();
        click(f.findChild<QWidget*>(QString::fromLatin1(c.control)));
        EXPECT_EQ(cellShown, c.cell ? 1 : 0);
        EXPECT_EQ(calls, QStringList{QStringLiteral("floatingButton")}) << "the way back to the minimised page";
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
        EXPECT_EQ(wb->ActiveSheet()->Name(), QString::fromUtf8(c.sheet));
        if (c.cell) {
            EXPECT_EQ(chart->ActiveCell().Address(), QString::fromLatin1(c.cell));
        }
        EXPECT_EQ(raised, 1);
        EXPECT_TRUE(f.isMinimized());
        const bool widened = QString::fromLatin1(c.control) == QStringLiteral("Label5");
        const double expected[] = {widened ? 12.0 : 30.0, widened ? 12.0 : 3.0, widened ? 8.0 : 20.0, widened ? 8.0 : 1.0};
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(chart->Columns(9 + i).ColumnWidth(), expected[i]) << 9 + i;
    }
}

// The sheet links with no account set attached (the page opened from the start window), and
// on a set that lacks 科目设置表: a message naming what is missing, nothing changes, the page
// stays up.
TEST_F(ServicePages, FirstUseSheetLinksWithoutTheirSheetSaySo) {
    serviceui::showFirstUseGuide();
    serviceui::Form9007& f = ui::form<serviceui::Form9007>();
    int raised = 0;
    app::hooks().bringSpreadsheetToFront = [&] { ++raised; };
    for (ui::LinkLabel* l : {f.Label2, f.Label3, f.Label4, f.Label5}) {
        answers.clear();
        l->click();
        EXPECT_EQ(answers.messages(), QStringList{QStringLiteral("请先打开账套文件。")});
        EXPECT_FALSE(f.isMinimized());
    }
    sheet::Workbook* wb = openSample();
    wb->Sheets(layout::kChartSheet)->Delete();
    ASSERT_EQ(wb->findSheet(layout::kChartSheet), nullptr);
    sheet::Worksheet* front = wb->Sheets(layout::kVoucherSheet);
    front->Activate();
    front->Cells(7, 3).Select();
    for (ui::LinkLabel* l : {f.Label3, f.Label4, f.Label5}) {
        answers.clear();
        l->click();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("科目设置表")));
        EXPECT_EQ(wb->ActiveSheet(), front);
        EXPECT_EQ(front->ActiveCell().Address(), QStringLiteral("$C$7"));
        EXPECT_FALSE(f.isMinimized());
    }
    EXPECT_EQ(raised, 0);
}

// Hover: the pointer onto link A, straight onto link B: both lit; onto the bare surface: none.
TEST_F(ServicePages, LinksStayLitUntilThePointerReachesTheSurface) {
    serviceui::showHelpDownloads();
    serviceui::showFirstUseGuide();
    serviceui::Form9005& bold = ui::form<serviceui::Form9005>();
    serviceui::Form9007& blue = ui::form<serviceui::Form9007>();
    const struct Case {
        serviceui::LinkPage* page;
        ui::LinkLabel *a, *b, *other;
    } cases[] = {{&bold, bold.Label3, bold.Label5, bold.Label1}, {&blue, blue.Label2, blue.Label11, blue.Label10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page->Name().toStdString());
        for (ui::LinkLabel* l : {c.a, c.b}) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), l->mapToGlobal(QPointF(2, 2)));
            QApplication::sendEvent(l, &enter);
        }
        EXPECT_TRUE(c.page->lit(c.a));
        EXPECT_TRUE(c.page->lit(c.b));
        EXPECT_FALSE(c.page->lit(c.other));
        // a move over a link is the link's own and takes nothing off
        QMouseEvent overLink(QEvent::MouseMove, QPointF(3, 3), c.b->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
        QApplication::sendEvent(c.b, &overLink);
        EXPECT_TRUE(c.page->lit(c.a));
        QMouseEvent surface(QEvent::MouseMove, QPointF(1, 1), c.page->mapToGlobal(QPointF(1, 1)), Qt::NoButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(c.page, &surface);
        EXPECT_FALSE(c.page->lit(c.a));
        EXPECT_FALSE(c.page->lit(c.b));
    }
    EXPECT_TRUE(ui::isBold(bold.Label3) == false && ui::foreColor(blue.Label2) != 0xFF0000);
}

// The support page opens on tab 0 whichever tab was shown when it closed; closed after the
// data check it leaves the data check and the panel up.
TEST_F(ServicePages, SupportPageOpensOnItsFirstTabAndGivesThePanelBack) {
    ASSERT_NE(openSample(), nullptr);
    serviceui::showSupportPage();
    ui::form<serviceui::Form9912>().SSTab1->setCurrentIndex(1);
    ui::form<serviceui::Form9912>().Unload();
    serviceui::showSupportPage();
    EXPECT_EQ(ui::form<serviceui::Form9912>().SSTab1->currentIndex(), 0);
    EXPECT_TRUE(ui::form<serviceui::Form9912>().standsInForPanel());

    panelShown = false;   // the panel's launcher hid it
    calls.clear();
    ui::form<serviceui::Form9912>().Command9_Click();
    ui::form<serviceui::Form9912>().Unload();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("hidePanel"), QStringLiteral("dataCheck"), QStringLiteral("showPanel")}));
    EXPECT_TRUE(panelShown);
}

// The support page advises only what holds for this program (no office suite to install, no
// security software to remove), and its last step names the contact that is set or says none
// is, never a sentence ending in a colon; the WeChat lines show only with an account to follow.
TEST_F(ServicePages, SupportPageSaysWhatHoldsHere) {
    const struct Case {
        const char* contact;
        const char* wechat;
        const char* sixth;
        bool wechatShown;
    } cases[] = {
        {"", "", "六、以上处理后仍有问题，请联系售后（本机尚未设置售后联系方式）。", false},
        {"电话 0531-1234567", "墨枢财务", "六、以上处理后仍有问题，直接联系售后免费解决：电话 0531-1234567", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contact);
        qputenv("ZHANGTAO_SUPPORT_CONTACT", c.contact);
        qputenv("ZHANGTAO_WECHAT_ACCOUNT", c.wechat);
        serviceui::Form9912& f = ui::form<serviceui::Form9912>();
        EXPECT_EQ(zt::test::foreignAdvice(&f), QStringList());
        EXPECT_EQ(f.Label30->text(), QString::fromUtf8(c.sixth));
        EXPECT_EQ(f.Label4->isVisibleTo(&f), c.wechatShown);
        EXPECT_EQ(f.Label5->isVisibleTo(&f), c.wechatShown);
        f.Unload();
        QApplication::processEvents();
    }
    qunsetenv("ZHANGTAO_SUPPORT_CONTACT");
    qunsetenv("ZHANGTAO_WECHAT_ACCOUNT");
}

// The guide and the control download page closed: the panel comes back when its launcher hid
// it (an account set is attached); opened from the start window, nothing changes.
TEST_F(ServicePages, ClosingAPageBringsTheHiddenPanelBackOnlyForTheBooks) {
    const struct Case {
        const char* name;
        bool attached;
        bool panelHidden;
        bool panelBack;
    } cases[] = {
        {"from the panel", true, true, true},
        {"panel already up", true, false, false},
        {"from the start window", false, true, false},
    };
    for (const Case& c : cases) {
        for (const char* page : {"Form9007", "Form9030"}) {
            SCOPED_TRACE(std::string(c.name) + " " + page);
            resetSpreadsheet();
            if (c.attached) {
                ASSERT_NE(openSample(), nullptr);
            }
            QFile::remove(home.file(QStringLiteral("示例账套.xlsx")));
            panelShown = !c.panelHidden;
            calls.clear();
            if (QString::fromLatin1(page) == QStringLiteral("Form9007")) serviceui::showFirstUseGuide();
            else serviceui::showControlDownload(c.attached);
            ui::Form* f = ui::findForm(QString::fromLatin1(page));
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->standsInForPanel(), c.attached);
            f->close();
            EXPECT_EQ(calls.contains(QStringLiteral("showPanel")), c.panelBack);
            EXPECT_FALSE(ui::IsFormLoaded(QString::fromLatin1(page)));
        }
    }
}

} // namespace
