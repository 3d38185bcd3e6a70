#include "platform/ui/form6036.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Each case starts without the popup, as a fresh program would.
void unloadPopup() {
    if (ui::isLoaded<Form6036>()) ui::form<Form6036>().Unload();
    QApplication::processEvents();
}

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A press at `from`, a move by `by` with `button` held, a release.
void drag(QWidget* w, Qt::MouseButton button, QPoint from, QPoint by) {
    mouse(w, QEvent::MouseButtonPress, from, button, button);
    mouse(w, QEvent::MouseMove, from + by, Qt::NoButton, button);
    mouse(w, QEvent::MouseButtonRelease, from + by, button, Qt::NoButton);
}

} // namespace

TEST(Form6036, AStepWrittenBeforeAnyShowCreatesItHiddenAndTheShowPlacesItNearTheTopRight) {
    unloadPopup();
    Form6036::writeStep(QStringLiteral("正在进行余额表中代码处理..."));
    ASSERT_TRUE(ui::isLoaded<Form6036>());
    auto& f = ui::form<Form6036>();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.step(), QStringLiteral("正在进行余额表中代码处理..."));
    EXPECT_EQ(f.Caption(), QStringLiteral("运行提示："));
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);

    Form6036::showStep(QStringLiteral("开始准备导入..."));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Label1->text(), QStringLiteral("开始准备导入..."));
    // the client area's size: no frame is known before the window manager frames it
    const double wantLeft = (ui::screenWidthTwips() - ui::toTwips(f.width())) * 0.9;
    const double wantTop = (ui::screenHeightTwips() - ui::toTwips(f.height())) * 0.08;
    EXPECT_NEAR(ui::toTwips(f.width()), 6660, 15);
    EXPECT_NEAR(ui::toTwips(f.height()), 1020, 15);
    EXPECT_NEAR(f.Left(), wantLeft, 30);
    EXPECT_NEAR(f.Top(), wantTop, 30);
    Form6036::hideStep();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(ui::isLoaded<Form6036>());
}

TEST(Form6036, ASecondShowAndAHideKeepWhereTheUserDraggedIt) {
    unloadPopup();
    Form6036::showStep(QStringLiteral("开始整理要导入的余额表格式..."));
    auto& f = ui::form<Form6036>();
    const QPoint start = f.pos();
    drag(&f, Qt::LeftButton, QPoint(20, 10), QPoint(-70, 45));
    const QPoint dragged = f.pos();
    EXPECT_EQ(dragged, start + QPoint(-70, 45));

    Form6036::showStep(QStringLiteral("开始准备导入..."));
    EXPECT_EQ(f.pos(), dragged);
    Form6036::hideStep();
    Form6036::showStep(QStringLiteral("开始整理要导入的余额表格式..."));
    EXPECT_EQ(f.pos(), dragged);
    Form6036::hideStep();
}

TEST(Form6036, OnlyALeftDragMovesIt) {
    unloadPopup();
    Form6036::showStep(QStringLiteral("x"));
    auto& f = ui::form<Form6036>();
    const QPoint start = f.pos();
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        drag(&f, b, QPoint(30, 12), QPoint(100, 60));
        EXPECT_EQ(f.pos(), start) << int(b);
    }
    // a move with no button held after a press elsewhere does not move it either
    mouse(&f, QEvent::MouseMove, QPoint(90, 40), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(f.pos(), start);
    // the label passes the drag on to the window
    drag(f.Label1, Qt::LeftButton, QPoint(5, 5), QPoint(33, -21));
    EXPECT_EQ(f.pos(), start + QPoint(33, -21));
    Form6036::hideStep();
}
