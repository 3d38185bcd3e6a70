#include "platform/ui/window_helpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Records the page keys the hook sends to the focused grid.
class KeyGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    QList<int> keys;
protected:
    void keyPressEvent(QKeyEvent* e) override { keys << e->key(); }
};

bool sendWheel(QWidget* target, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButtons buttons = Qt::NoButton) {
    QWheelEvent ev(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), buttons, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &ev);
    return ev.isAccepted();
}

} // namespace

TEST(WindowHelpers, SetTopmostOnlyForMinusOne) {
    QWidget w;
    w.setGeometry(100, 100, 200, 100);
    w.show();
    EXPECT_EQ(ui::SetTopmost(&w, -1), 1);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ui::SetTopmost(&w, 1), 0);   // any other value takes it out
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(200, 100));
}

// Where a window's frame goes on a 1600 x 1000 screen whose task bar takes the bottom 40.
TEST(WindowHelpers, PlaceWithinTheAvailableArea) {
    const QRect area(0, 0, 1600, 960);
    struct Case {
        QRect frame;
        bool resizable;
        QRect expected;
    } cases[] = {
        {{100, 100, 600, 400}, true, {100, 100, 600, 400}},       // fits: stays
        {{2, 295, 1108, 752}, true, {2, 208, 1108, 752}},         // a workbook window below the edge moves up
        {{2, 452, 700, 595}, false, {2, 365, 700, 595}},          // so does a fixed window
        {{500, 295, 1108, 752}, true, {492, 208, 1108, 752}},
        {{-50, -20, 300, 200}, true, {0, 0, 300, 200}},
        {{100, 100, 1700, 1100}, true, {0, 0, 1600, 960}},        // larger than the area: shrunk
        {{100, 100, 1700, 1100}, false, {0, 0, 1700, 1100}},      // cannot shrink: top-left in the area
    };
    for (const Case& c : cases) EXPECT_EQ(ui::placeWithin(c.frame, area, c.resizable), c.expected) << c.frame.x() << "," << c.frame.y();
}

// A window without a place of its own opens centred, wholly on the screen.
TEST(WindowHelpers, PlaceCentredKeepsTheFrameOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget w;
    w.resize(area.width() + 200, area.height() + 200);
    ui::placeCentred(&w);
    EXPECT_TRUE(area.contains(w.geometry().adjusted(0, 0, 8, 32)));
    QWidget small;
    small.resize(200, 100);
    ui::placeCentred(&small);
    EXPECT_NEAR(small.geometry().adjusted(0, 0, 8, 32).center().x(), area.center().x(), 2);
    EXPECT_TRUE(small.testAttribute(Qt::WA_Moved)) << "placed: the window manager keeps the place";
}

TEST(WindowHelpers, WheelPagesTheFocusedGridOnlyForExactNotches) {
    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    auto* grid = new KeyGrid(50, 3, &form);
    lay->addWidget(grid);
    form.show();
    grid->setFocus();
    QApplication::setActiveWindow(&form);
    ASSERT_EQ(QApplication::focusWidget(), grid);

    ui::GridWheelHook::install(&form);
    EXPECT_TRUE(ui::GridWheelHook::installedOn(&form));
    sendWheel(grid->viewport(), -120);
    sendWheel(grid->viewport(), 120);
    sendWheel(grid->viewport(), -120, Qt::ControlModifier);   // a key held: no page key
    sendWheel(grid->viewport(), -120, Qt::NoModifier, Qt::LeftButton);
    sendWheel(grid->viewport(), -60);                         // high-resolution step
    EXPECT_EQ(grid->keys, (QList<int>{Qt::Key_PageDown, Qt::Key_PageUp}));

    ui::GridWheelHook::remove(&form);
    EXPECT_FALSE(ui::GridWheelHook::installedOn(&form));
    grid->keys.clear();
    sendWheel(grid->viewport(), -120);
    EXPECT_TRUE(grid->keys.isEmpty());
}

// The closing windows' period prompt: whatever the font's blanks, 月： shows between the year
// and month boxes and the prompt with 年： before the year box; the caption stays as typed.
TEST(PeriodPrompt, YearAndMonthShowInFrontOfTheirBoxes) {
    QWidget w;
    w.resize(ui::twips(8010), ui::twips(1200));
    const QString caption = QStringLiteral("  请选择要结转损益的会计期间：   年：              月：");
    QLabel* prompt = ui::makeLabel(&w, QStringLiteral("Label10"), caption, 480, 480, 5535, 255);
    auto* year = new QComboBox(&w);
    ui::placeTwips(year, 3770, 440, 1100, 300);
    auto* month = new QComboBox(&w);
    ui::placeTwips(month, 5390, 435, 1095, 300);
    ui::keepPeriodPromptBeforeBoxes(prompt, year, month);
    EXPECT_EQ(prompt->text(), caption);
    const QImage shot = w.grab().toImage();
    auto ink = [&](int x1, int x2) {
        int n = 0;
        for (int x = std::max(0, x1); x <= x2 && x < shot.width(); ++x)
            for (int y = prompt->y(); y < prompt->y() + prompt->height(); ++y) n += qGray(shot.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GE(ink(year->geometry().right() + 2, month->x() - 1), 25) << "月： shows between the boxes";
    EXPECT_GE(ink(prompt->x(), year->x() - 1), 200) << "the prompt and 年： show before the year box";
    EXPECT_GT(year->x(), prompt->x());
    EXPECT_LE(month->geometry().right(), w.width());
}
