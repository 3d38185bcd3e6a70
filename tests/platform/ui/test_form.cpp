#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

int g_loads = 0;
int g_unloads = 0;

class CountingForm : public ui::Form {
public:
    CountingForm() : ui::Form(QStringLiteral("Form9999")) {}
    int refuse = 0;
protected:
    void Form_Load() override { ++g_loads; }
    void Form_QueryUnload(int& cancel, int mode) override {
        lastMode = mode;
        cancel = refuse;
    }
    void Form_Unload(int&) override { ++g_unloads; }
public:
    int lastMode = -1;
};

class ModalForm : public ui::Form {
public:
    ModalForm() : ui::Form(QStringLiteral("Form9998")) {}
};

} // namespace

TEST(Form, OneInstanceLoadedOnFirstUseAndFreshAfterUnload) {
    g_loads = g_unloads = 0;
    EXPECT_FALSE(ui::isLoaded<CountingForm>());
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Form9999")));
    auto& a = ui::form<CountingForm>();
    auto& b = ui::form<CountingForm>();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(g_loads, 1);
    EXPECT_TRUE(ui::IsFormLoaded(QStringLiteral("Form9999")));
    EXPECT_EQ(ui::findForm(QStringLiteral("Form9999")), &a);

    // Query-unload may refuse.
    a.refuse = 1;
    EXPECT_FALSE(a.Unload());
    EXPECT_TRUE(ui::IsFormLoaded(QStringLiteral("Form9999")));
    EXPECT_EQ(a.lastMode, ui::vbFormCode);

    a.refuse = 0;
    EXPECT_TRUE(a.Unload());
    EXPECT_EQ(g_unloads, 1);
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Form9999")));
    QApplication::processEvents();

    auto& c = ui::form<CountingForm>();
    EXPECT_EQ(g_loads, 2);
    c.Show();
    // The close box reports the control menu as the reason.
    c.close();
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Form9999")));
    QApplication::processEvents();
}

TEST(Form, ModalShowUsesTheTestHook) {
    int hooked = 0;
    ui::setModalHook([&](ui::Form* f) {
        ++hooked;
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->isModal());
        f->Hide();
    });
    auto& m = ui::form<ModalForm>();
    m.Show(ui::vbModal);
    EXPECT_EQ(hooked, 1);
    EXPECT_FALSE(m.isVisible());
    ui::setModalHook(nullptr);
    m.Unload();
    QApplication::processEvents();
}

TEST(Form, TwipsAndColours) {
    // 15 twips per pixel at 96 DPI; the offscreen screen may report another DPI, so compare
    // with the helper's own scale.
    const double ppt = ui::pixelsPerTwip();
    EXPECT_GT(ppt, 0.0);
    EXPECT_EQ(ui::twips(1440), static_cast<int>(std::lround(1440 * ppt)));
    EXPECT_NEAR(ui::toTwips(ui::twips(9600)), 9600, 1.0 / ppt);
    EXPECT_EQ(ui::vbColor(0xFF0000), QColor(0, 0, 255));          // &HFF0000 is blue
    EXPECT_EQ(ui::vbColor(15130800), QColor(176, 224, 230));
    EXPECT_EQ(ui::toVbColor(QColor(255, 222, 173)), 0xADDEFF);
    EXPECT_TRUE(ui::vbColor(0x8000000F).isValid());
}

// A window placed partly off the screen (beside a panel at the screen edge) opens fully on it.
TEST(Form, ShowKeepsTheWindowOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case { QPoint at; } cases[] = {{{area.right() - 20, area.bottom() - 20}}, {{area.left() - 300, area.top() - 300}},
                                         {{area.right() + 500, area.top() + 5}}};
    for (const Case& c : cases) {
        CountingForm f;
        f.resize(300, 200);
        f.move(c.at);
        f.Show();
        EXPECT_TRUE(area.contains(f.frameGeometry())) << c.at.x() << "," << c.at.y() << " -> " << f.x() << "," << f.y();
        f.hide();
    }
}

// A window without a place of its own opens centred on the screen (the window manager would
// drop it anywhere, partly below the edge); opened from a window in the always-on-top band (a
// picker, the panel) it joins the band, so it never opens behind its opener.
TEST(Form, OpensCentredAndAboveATopmostOpener) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget opener;
    opener.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    opener.setGeometry(area.left() + 10, area.top() + 10, 300, 200);
    opener.show();
    opener.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    CountingForm f;
    f.resize(400, 300);
    f.Show();
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(area.contains(f.frameGeometry()));
    EXPECT_NEAR(f.frameGeometry().center().x(), area.center().x(), 8);
    f.hide();
    // from an ordinary window it stays ordinary
    opener.hide();
    QWidget plain;
    plain.setGeometry(area.left() + 10, area.top() + 10, 300, 200);
    plain.show();
    plain.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plain));
    CountingForm g;
    g.Show();
    EXPECT_FALSE(g.windowFlags() & Qt::WindowStaysOnTopHint);
    g.hide();
}

// Enter presses the focused command button (Tab to a button, Enter); elsewhere it does nothing.
TEST(Form, EnterPressesTheFocusedCommandButton) {
    CountingForm& f = ui::form<CountingForm>();
    auto* button = new QPushButton(QStringLiteral("确定"), &f);
    auto* other = new QPushButton(QStringLiteral("关闭"), &f);
    int pressed = 0, otherPressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherPressed; });
    f.show();
    QApplication::setActiveWindow(&f);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(otherPressed, 0);
    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    button->setEnabled(false);
    QTest::keyClick(&f, Qt::Key_Return);
    EXPECT_EQ(pressed, 2);
    f.Unload();
}
