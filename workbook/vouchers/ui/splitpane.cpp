/*
 * Lays out a window with an account tree on the left, a column of buttons and a ledger grid on the
 * right, and switches it between a small picker, a maximised view and a view shifted left.
 * Positions are kept in twips in twips_, and place updates the map and the widget together. The
 * caption of Command5 is the record of whether the area is shifted, and Command1 and Command5 both
 * decide by it. Maximising may take effect later than the command, so its sizing is kept and
 * repeated from resizeEvent. Closing stores the column widths in the attached workbook.
 */
#include "workbook/vouchers/ui/splitpane.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"
#include "sheetlayout/settingsrows.h"

#include <QMouseEvent>
#include <cmath>

namespace vouchers::ui {

namespace {
// These captions are also state: changing the text of Command5 elsewhere would change what the
// next click does.
const QString kShifted = QStringLiteral("\\\\\\");
const QString kHome = QStringLiteral("///");
constexpr qint64 kTotalShade = 0xE6E0B0;
// The leading spaces are part of the comparison in Command3_Click, so they must match the grid
// text exactly.
const QString kMonthTotal = QStringLiteral("                    本月合计");
const QString kYearTotal = QStringLiteral("                    本年累计");
} // namespace

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && onClick) onClick();
}

SplitPaneWindow::SplitPaneWindow(const QString& name, int firstWidthRow, int widthCount)
    : ::ui::Form(name), firstWidthRow_(firstWidthRow), widthCount_(widthCount) {
    // Closing keeps the object, so its controls and layout survive until it is shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    TreeView1 = new ::ui::TreeView(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    place(TreeView1, 200, 200, 5015, 8055);
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("高 /低"), 5360, 240);
    Command4 = button(QStringLiteral("Command4"), QStringLiteral("收 /展"), 5360, 840);
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("明细账"), 5360, 1440);
    Command5 = button(QStringLiteral("Command5"), kHome, 5360, 3480);
    Command5->setToolTip(QStringLiteral("明细账区域左移"));
    Command9 = button(QStringLiteral("Command9"), QStringLiteral("关 闭"), 5360, 5640);
    Command3 = button(QStringLiteral("Command3"), QStringLiteral("测试"), 9120, 120, 1095, 375);
    Command3->hide();
    MSFlexGrid1 = new ::ui::FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    place(MSFlexGrid1, 6360, 840, 15255, 9495);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    MSFlexGrid1->onGotFocus = [this] { MSFlexGrid1_GotFocus(); };
    MSFlexGrid1->onLostFocus = [this] { MSFlexGrid1_LostFocus(); };
}

QPushButton* SplitPaneWindow::button(const QString& name, const QString& caption, double left, double top, double width,
                                     double height) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    // A mouse click on a button does not take the focus, so the grid keeps it and its wheel hook
    // stays installed.
    b->setFocusPolicy(Qt::TabFocus);
    place(b, left, top, width, height);
    return b;
}

// Setters go through here so that twips_ holds the exact figures; reading them back from the
// widget would add pixel rounding on each move.
void SplitPaneWindow::place(QWidget* w, double left, double top, double width, double height) {
    twips_.insert(w, QRectF(left, top, width, height));
    ::ui::placeTwips(w, left, top, width, height);
}

// Needs a widget already placed: for an unknown one the map gives an empty rectangle and the size
// would become zero. The same holds for setWidth and setHeight.
void SplitPaneWindow::setLeft(QWidget* w, double v) {
    const QRectF r = twips_.value(w);
    place(w, v, r.top(), r.width(), r.height());
}

void SplitPaneWindow::setWidth(QWidget* w, double v) {
    const QRectF r = twips_.value(w);
    place(w, r.left(), r.top(), v, r.height());
}

void SplitPaneWindow::setHeight(QWidget* w, double v) {
    const QRectF r = twips_.value(w);
    place(w, r.left(), r.top(), r.width(), v);
}

double SplitPaneWindow::windowWidth() const { return ::ui::toTwips(width()); }
double SplitPaneWindow::windowHeight() const { return ::ui::toTwips(height()); }

// Minimised is tested first because Qt can report a minimised window as maximised too.
int SplitPaneWindow::WindowState() const {
    if (windowState() & Qt::WindowMinimized) return 1;
    if (windowState() & Qt::WindowMaximized) return 2;
    return 0;
}

void SplitPaneWindow::setVbWindowState(int state) {
    // Clears just these two flags, so other window states are kept.
    Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == 1) s |= Qt::WindowMinimized;
    if (state == 2) s |= Qt::WindowMaximized;
    setWindowState(s);
}

QList<QWidget*> SplitPaneWindow::buttonColumn() const { return {Command1, Command2, Command4, Command5, Command9}; }

void SplitPaneWindow::pickerGeometry(double width) {
    // Leaves 600 twips to the right: on a screen 28800 wide a 6600 window starts at 21600.
    setTwipsGeometry(::ui::screenWidthTwips() - width - 600, 500, width, 9000);
}

// Sizes at once with the present window size and keeps the function for the resize that comes when
// the window is really maximised.
void SplitPaneWindow::sizeMaximised(std::function<void()> sizing) {
    sizing();
    maximisedSizing_ = std::move(sizing);
}

void SplitPaneWindow::resizeEvent(QResizeEvent* e) {
    ::ui::Form::resizeEvent(e);
    // A resize by hand moves no control; only the maximise a command asked for sizes them.
    if (!maximisedSizing_) return;
    if (WindowState() == 2) {
        // Moved out and cleared before the call, so a resize caused by the sizing cannot run it a
        // second time.
        auto sizing = std::move(maximisedSizing_);
        maximisedSizing_ = nullptr;
        sizing();
    } else if (WindowState() == 0 && !(windowState() & Qt::WindowMaximized)) {
        // The window is back to normal, so the kept sizing is out of date. A minimised window
        // keeps it for later.
        maximisedSizing_ = nullptr;
    }
}

void SplitPaneWindow::Command4_Click() {
    nodesExpanded = !nodesExpanded;
    TreeView1->setAllExpanded(nodesExpanded);
}

// Restores left edges and the caption but no widths; each caller corrects those itself.
void SplitPaneWindow::homeLayout() {
    for (QWidget* b : buttonColumn()) setLeft(b, 5360);
    setLeft(MSFlexGrid1, 6360);
    Command5->setText(kHome);
    homeExtras();
}

void SplitPaneWindow::Command1_Click() {
    Command2->setText(QStringLiteral("明细账"));
    // A maximised window is judged, and placed, by the normal geometry it comes back to (a
    // window manager restores it only after this command).
    const bool maximised = WindowState() == 2;
    const QRect normal = maximised ? normalGeometry() : geometry();
    if (maximised) {
        maximisedSizing_ = nullptr;
        setVbWindowState(0);
    }
    // Read before homeLayout, which resets the caption this depends on.
    const bool shifted = Command5->text() == kShifted;
    if (shifted) {
        homeLayout();
        setWidth(TreeView1, widthOf(TreeView1) + 1200);
        setWidth(MSFlexGrid1, widthOf(MSFlexGrid1) - 1200);
    }
    // The 15 twips absorb pixel rounding: 8990 still counts as tall and goes to 5000, while 5000
    // goes to 9000. The tree stays 945 lower than the window in both cases, 8055 or 4055.
    const bool tall = std::abs(::ui::toTwips(normal.height()) - 9000) < 15;
    const double height = tall ? 5000 : 9000;
    setHeight(TreeView1, tall ? 4055 : 8055);
    if (shifted) setTwipsGeometry(::ui::screenWidthTwips() - 6600 - 600, 500, 6600, height);
    else setGeometry(QRect(normal.topLeft(), QSize(normal.width(), ::ui::twips(height))));
    ::ui::SetTopmost(this, -1);
}

void SplitPaneWindow::Command2_Click() {
    Command5->show();
    // Any state but maximised leads to maximising; a click while maximised returns to the picker
    // size.
    if (WindowState() != 2) {
        setVbWindowState(2);
        sizeMaximised([this] {
            setHeight(TreeView1, windowHeight() - 1000);
            setHeight(MSFlexGrid1, windowHeight() - 1640);
            // The grid starts at 6360, so this leaves 100 twips at the right of the screen.
            setWidth(MSFlexGrid1, ::ui::screenWidthTwips() - 6460);
        });
        return;
    }
    setVbWindowState(0);
    // Dropped so that a late resize cannot apply the maximised sizes to the picker.
    maximisedSizing_ = nullptr;
    homeLayout();
    setWidth(TreeView1, 5015);
    pickerGeometry(6600);
    setHeight(TreeView1, 8055);
}

// The tree gives up 1200 twips and the grid gains them, so the right edge stays put: 6360 + 15255
// and 5160 + 16455 are both 21615.
void SplitPaneWindow::shiftLedgerArea(bool left) {
    const double d = left ? -1200 : 1200;
    for (QWidget* b : buttonColumn()) setLeft(b, left ? 4160 : 5360);
    setLeft(MSFlexGrid1, left ? 5160 : 6360);
    setWidth(TreeView1, widthOf(TreeView1) + d);
    setWidth(MSFlexGrid1, widthOf(MSFlexGrid1) - d);
    shiftExtras(left);
}

void SplitPaneWindow::Command5_Click() {
    const bool maximised = WindowState() == 2;
    const bool left = Command5->text() != kShifted;
    shiftLedgerArea(left);
    Command5->setText(left ? kShifted : kHome);
    // The controls have moved, but a maximised window keeps its own geometry.
    if (maximised) return;
    if (left) {
        setTwipsGeometry(Left() + 1900, 0, windowWidth() - 1200, ::ui::screenHeightTwips() - 480);
        // Comes after the new geometry because it measures the window's present height.
        setHeight(TreeView1, windowHeight() - 945);
    } else {
        const double width = windowWidth() + 1200;
        setTwipsGeometry(::ui::screenWidthTwips() - width - 600, 500, width, 9000);
        setHeight(TreeView1, 8055);
    }
}

void SplitPaneWindow::Command3_Click() {
    ::ui::FlexGrid* g = MSFlexGrid1;
    g->setRowHeight(-1, 330);
    // Follows the call with -1, which sets every row and would overwrite the heading's height.
    g->setRowHeight(0, 350);
    // Removes row 1 only if another row remains below the fixed ones.
    if (g->Rows() > g->FixedRows() + 1) g->RemoveItem(1);
    g->setRedraw(false);
    // Makes the colour apply to the whole selected range; otherwise only the current cell would be
    // shaded.
    g->setFillStyle(::ui::flexFillRepeat);
    const int last = g->Cols() - g->FixedCols();
    for (int r = 2; r < g->Rows(); ++r) {
        const QString& summary = g->gridModel()->text(r, 4);
        if (summary != kMonthTotal && summary != kYearTotal) continue;
        g->setRow(r);
        // The column is set before its selection end, because in a FlexGrid setting the column
        // collapses the selection.
        g->setCol(g->FixedCols());
        g->setColSel(last);
        g->setCellBackColor(kTotalShade);
    }
    g->setRedraw(true);
    g->setColSel(1);
}

void SplitPaneWindow::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    // The widths go to the account set still open; a closed one gets none.
    if (sheet::Workbook* wb = app::attachedWorkbook()) {
        ::ui::tryStep([&] {
            // Column i goes to row firstWidthRow_ + i - 1: with a first row of 40, column 3 is
            // stored in row 42. Column 0 is not saved.
            for (int i = 1; i <= widthCount_; ++i) layout::settings::setSetting(*wb, firstWidthRow_ + i - 1, double(MSFlexGrid1->ColWidth(i)));
        });
    }
    // Called directly so the wheel hook is removed even if the grid still has the focus at
    // closing.
    MSFlexGrid1_LostFocus();
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
}

void SplitPaneWindow::MSFlexGrid1_GotFocus() { ::ui::GridWheelHook::install(this); }
void SplitPaneWindow::MSFlexGrid1_LostFocus() { ::ui::GridWheelHook::remove(this); }

} // namespace vouchers::ui
