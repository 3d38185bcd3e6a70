/*
 * Paints and runs a small round window that is clicked to show or minimise the main panel, or
 * dragged elsewhere. On load it reads its position from the workbook's settings and holds it
 * within limits. Press, move and release share the grab point and the drag flag, which decide
 * whether a release counts as a click. Key presses become VB codes first and then go to the panel
 * command code, whose answer may run the panel's list click.
 */
#include "app/ui/form9001.h"

#include "app/core/appstate.h"
#include "app/core/panelcommands.h"
#include "app/ui/form9000.h"
#include "app/ui/ownband.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/settingsrows.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

Form9001::Form9001() : ui::Form(QStringLiteral("Form9001")) {
    // a tool window: above this program's windows, never above another program's
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setTwipsSize(1665, 1470);
    setToolTip(QStringLiteral("点击显示或收起主界面"));
    // keyPressEvent needs the keyboard focus; StrongFocus lets the window take it by click as well
    // as by Tab.
    setFocusPolicy(Qt::StrongFocus);
    ui::followSheetWindows(this);
}

void Form9001::resizeEvent(QResizeEvent* e) {
    ui::Form::resizeEvent(e);
    // Round: the ellipse inscribed in the window, also where no compositor draws translucency.
    setMask(QRegion(rect(), QRegion::Ellipse));
}

// Function keys run on without gaps, so an offset is enough: F7 gives 112 + 6 = 118 and F10 gives
// 112 + 9 = 121.
int Form9001::vbKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16) return 112 + (qtKey - Qt::Key_F1);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;   // letters share their codes
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
    return 0;
}

void Form9001::keyPressEvent(QKeyEvent* e) {
    Form_KeyDown(vbKeyCode(e->key()));
    e->accept();
}

void Form9001::Form_KeyDown(int keyCode) {
    // The || stops at a panel that isn't loaded, so List1 is read only when there is one; no panel
    // counts as an empty list.
    const bool listEmpty = !ui::isLoaded<Form9000>() || ui::form<Form9000>().List1->count() == 0;
    ui::runCommand([&] {
        if (app::panel::prepareLedgerRequest(keyCode, listEmpty, ui::facadeTalk()) == app::panel::HotkeyResult::Requested)
            ui::form<Form9000>().List1_Click();
    });
}

void Form9001::Form_Load() {
    ui::keepAboveOwnWindows(this, true);
    placeFromSettings();
}

void Form9001::placeFromSettings() {
    const double screenW = ui::screenWidthTwips(), screenH = ui::screenHeightTwips();
    const double width = ui::toTwips(this->width());
    double top = 3000, left = screenW - width;
    try {
        sheet::Workbook* wb = app::state().link.g_workbook;
        if (!wb) throw std::runtime_error("no workbook");
        const vb::Variant t = layout::settings::settingVariant(*wb, layout::settings::FloatingTop);
        const vb::Variant l = layout::settings::settingVariant(*wb, layout::settings::FloatingLeft);
        const double tv = vb::IsEmpty(t) ? 0 : vb::CDbl(t);
        const double lv = vb::IsEmpty(l) ? 0 : vb::CDbl(l);
        // Twips: an empty cell or a stored 0 means the default, -2000 becomes -1200, and a top
        // beyond screenH - 1500 is pulled back to it, so part of the button stays in reach. Left
        // works alike between 10 and screenW - 380.
        top = tv == 0 ? 3000 : (tv < -1200 ? -1200 : (tv > screenH - 1500 ? screenH - 1500 : tv));
        left = lv == 0 ? screenW - width : (lv < 10 ? 10 : (lv > screenW - 380 ? screenW - 380 : lv));
    } catch (...) {
        // Anything thrown above, the missing workbook included, ends here with both defaults, so
        // Form_Load still gets a placed button.
        top = 3000;
        left = screenW - width;
    }
    move(ui::twips(left), ui::twips(top));
}

void Form9001::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 2 pixel pen lies outside the ellipse, so the inset keeps the outline within the
    // round mask.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    QRadialGradient g(r.center(), r.width() / 2);
    g.setColorAt(0, QColor(255, 200, 120));
    g.setColorAt(1, QColor(230, 120, 40));
    p.setBrush(g);
    p.setPen(QPen(QColor(160, 80, 20), 2));
    p.drawEllipse(r);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(int(r.height() / 5));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("小灵雀"));
}

void Form9001::Form_Click() {
    if (ui::IsFormLoaded(QStringLiteral("Form8001"))) {
        Unload();
        return;
    }
    // Qt counts a minimised window as visible, so this branch serves both directions of the
    // toggle.
    if (ui::isLoaded<Form9000>() && ui::form<Form9000>().isVisible()) {
        Form9000& panel = ui::form<Form9000>();
        if (panel.windowState() & Qt::WindowMinimized) panel.setWindowState(panel.windowState() & ~Qt::WindowMinimized);
        else panel.setWindowState(panel.windowState() | Qt::WindowMinimized);
        return;
    }
    // The panel made way for a window that is still open: that window comes back instead.
    const std::vector<ui::Form*> standIns = ui::shownStandIns();
    if (!standIns.empty()) {
        for (ui::Form* f : standIns) {
            if (f->isMinimized()) f->setWindowState(f->windowState() & ~Qt::WindowMinimized);
            f->raise();
        }
        standIns.back()->activateWindow();
        return;
    }
    Form9000& panel = ui::form<Form9000>();
    panel.Show();
    panel.setWindowState(panel.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void Form9001::mousePressEvent(QMouseEvent* e) {
    grab_ = e->position().toPoint();
    dragged_ = false;
}

void Form9001::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    // Positions are relative to the window, and moving it by delta brings grab_ back under the
    // pointer, so each event adds only the new step. A first shift of (1, 1) has length 2 and
    // still counts as a click; (2, 1) has length 3 and starts the drag.
    const QPoint delta = e->position().toPoint() - grab_;
    if (delta.manhattanLength() < 3 && !dragged_) return;
    dragged_ = true;
    move(pos() + delta);
}

void Form9001::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !dragged_) Form_Click();
    dragged_ = false;
}
