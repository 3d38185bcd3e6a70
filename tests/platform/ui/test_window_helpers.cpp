#include "platform/ui/window_helpers.h"

#include <QApplication>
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
