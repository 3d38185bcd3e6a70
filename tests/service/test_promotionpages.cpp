#include "platform/sys/shell.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "service/hooks.h"
#include "service/ui/launchers.h"
#include "service/ui/promotionpages.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace serviceui;

namespace {

template <class T>
void unload() {
    if (ui::isLoaded<T>()) ui::form<T>().Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The settings set or empty, the panel's state and the floating button recorded.
struct Promotion : ::testing::Test {
    ui::ScriptedAnswerer answers;
    QString opened;
    int floatingShown = 0, minimised = 0, panelShown = 0;
    bool panelHidden = true;

    void SetUp() override {
        sys::setShellRecorder(&opened);
        service::Hooks& h = service::hooks();
        h.showFloatingButton = [this] { ++floatingShown; };
        h.minimisePanel = [this] { ++minimised; };
        h.panelShown = [this] { return !panelHidden; };
        h.showPanel = [this] { ++panelShown; };
    }
    void TearDown() override {
        unload<Form9010>();
        unload<Form9016>();
        unload<Form9300>();
        sys::setShellRecorder(nullptr);
        service::hooks() = service::Hooks{};
        for (const char* v : {"ZHANGTAO_CLOUD_NAME", "ZHANGTAO_CLOUD_REGISTER", "ZHANGTAO_CLOUD_LOGIN", "ZHANGTAO_DOWNLOAD_SERVER", "ZHANGTAO_MAKER_SITE"})
            qunsetenv(v);
    }
    void setAll() {
        qputenv("ZHANGTAO_CLOUD_NAME", "云账通");
        qputenv("ZHANGTAO_CLOUD_REGISTER", "https://cloud.test/register.html");
        qputenv("ZHANGTAO_CLOUD_LOGIN", "https://login.cloud.test/");
        qputenv("ZHANGTAO_DOWNLOAD_SERVER", "https://dl.test/files");
        qputenv("ZHANGTAO_MAKER_SITE", "https://maker2.test");
    }
};

} // namespace

// Every link, with the settings empty and set: the address handed to the browser or the
// message that none is set, and the floating button after the picture links.
TEST_F(Promotion, Links) {
    struct Case {
        const char* name;
        std::function<void()> click;
        QString address;    // with the settings set
        int floating;
    };
    const std::vector<Case> cases = {
        {"Form9016 Label2", [] { ui::form<Form9016>().Label2->click(); }, "https://cloud.test/register.html", 0},
        {"Form9016 Label3", [] { ui::form<Form9016>().Label3->click(); }, "https://login.cloud.test/login/login.html", 0},
        {"Form9010 Image2", [] { ui::form<Form9010>().Image2->click(); }, "https://dl.test/files/zadudevu01.pptx", 1},
        {"Form9010 Image3", [] { ui::form<Form9010>().Image3->click(); }, "https://cloud.test/register.html", 1},
        {"Form9300 Label67", [] { ui::form<Form9300>().Label67->click(); }, "https://maker2.test/", 0},
    };
    for (const bool set : {false, true}) {
        if (set) setAll();
        for (const Case& c : cases) {
            opened.clear();
            answers.clear();
            floatingShown = 0;
            c.click();
            if (set) {
                EXPECT_EQ(opened, c.address) << c.name;
                EXPECT_TRUE(answers.messages().isEmpty()) << c.name;
            } else {
                EXPECT_EQ(opened, QString()) << c.name;
                EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("提示：尚未设置网站地址"))) << c.name;
            }
            EXPECT_EQ(floatingShown, c.floating) << c.name;
        }
        unload<Form9010>();
        unload<Form9016>();
        unload<Form9300>();
    }
}

// The registration page names the service from the setting (default: the panel's entry) and
// puts the panel into the task bar when it loads; its links go bold under the pointer and the
// bare window takes the bold back.
TEST_F(Promotion, RegistrationPage) {
    showCloudAccountingPage();
    Form9016& f = ui::form<Form9016>();
    EXPECT_EQ(f.Caption(), QStringLiteral("浪潮云会计"));
    EXPECT_EQ(f.Label1->text(), QStringLiteral("浪潮云会计"));
    EXPECT_EQ(minimised, 1);
    EXPECT_TRUE(f.isVisible());
    f.Label2->onEnter();
    f.Label3->onEnter();
    EXPECT_TRUE(ui::isBold(f.Label2) && ui::isBold(f.Label3));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), f.mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &move);
    EXPECT_FALSE(ui::isBold(f.Label2) || ui::isBold(f.Label3));
    unload<Form9016>();
    qputenv("ZHANGTAO_CLOUD_NAME", "云账通");
    EXPECT_EQ(ui::form<Form9016>().Caption(), QStringLiteral("云账通"));
}

// The picture page without pictures shows framed text links; closing it brings back the panel
// that hid itself for it, and leaves a panel already back alone. The firm page shows the panel
// when it closes.
TEST_F(Promotion, ClosingThePagesShowsThePanel) {
    showCloudAccountingPictures();
    Form9010& f = ui::form<Form9010>();
    EXPECT_EQ(f.Image2->text(), QStringLiteral("产品介绍"));
    EXPECT_EQ(f.Image3->text(), QStringLiteral("免费注册"));
    EXPECT_EQ(f.Image1->text(), QString());
    f.close();
    EXPECT_EQ(panelShown, 1);
    showCloudAccountingPictures();
    panelHidden = false;
    ui::form<Form9010>().close();
    EXPECT_EQ(panelShown, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    showFirmPage();
    ui::form<Form9300>().close();
    EXPECT_EQ(panelShown, 2);
}
