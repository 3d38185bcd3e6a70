/*
 * Adds build status labels, a way back to the main window and a column width reset to the account
 * tree window, and fits it to the full screen. open() and Command2_Click both put the window in
 * state 2 before they hand sizeMaximised a step that sizes tree and grid. The build hooks switch
 * the two status labels, so a finished build leaves only the second one showing.
 */
#include "workbook/vouchers/ui/form9100.h"

#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

namespace vouchers::ui {

Form9100::Form9100() : AccountTreeWindow(QStringLiteral("Form9100")) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ::ui::vbColor(0xE0E0E0));
    setPalette(pal);
    Command1->setText(QStringLiteral("缩 /放"));
    Command1->setEnabled(false);
    Label1 = new QLabel(QStringLiteral("更新中"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, 5500, 2520, 600, 255);
    Label1->hide();
    Label2 = new QLabel(QStringLiteral(" 完成"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: #00C000;"));
    place(Label2, 5500, 2880, 600, 255);
    Label2->hide();
    Image2 = new ClickLabel(QStringLiteral("收起"), this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setToolTip(QStringLiteral("不关闭本窗体（只最小化），同时显示主程序窗体。"));
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setFrameShape(QFrame::Box);
    Image2->setCursor(Qt::PointingHandCursor);
    place(Image2, 5400, 4920, 720, 400);
    Image2->onClick = [this] { Image2_Click(); };
    Command7 = button(QStringLiteral("Command7"), QStringLiteral("设置"), 5360, 6600);
    Command7->setToolTip(QStringLiteral("恢复本页明细账表格默认列宽，（列宽可以手动调节并自动保存）"));
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
}

void Form9100::afterPlaced() { Command7->hide(); }

QList<QWidget*> Form9100::buttonColumn() const { return AccountTreeWindow::buttonColumn(); }

// Runs the base shift first, then moves the extras by the same 1200 twips, for example Label1 from
// 5500 to 4300. The positions are absolute, so repeated calls don't drift.
void Form9100::shiftExtras(bool left) {
    AccountTreeWindow::shiftExtras(left);
    setLeft(Label1, left ? 4300 : 5500);
    setLeft(Label2, left ? 4300 : 5500);
    setLeft(Image2, left ? 4200 : 5400);
    if (WindowState() == 2) setLeft(Command7, left ? 4160 : 5360);
}

void Form9100::Command5_Click() { AccountTreeWindow::Command5_Click(); }

// The caption is tested before the window is maximised, so a click in state 0 only enlarges the
// window and keeps the current ledger choice; only a click in state 2 switches it.
void Form9100::Command2_Click() {
    Command5->show();
    if (WindowState() == 2)
        Command2->setText(Command2->text() == QStringLiteral("明细账") ? QStringLiteral("总账") : QStringLiteral("明细账"));
    if (WindowState() == 0) setVbWindowState(2);
    sizeMaximised([this] {
        setHeight(TreeView1, windowHeight() - 1000);
        setHeight(MSFlexGrid1, windowHeight() - 1640);
        setWidth(MSFlexGrid1, ::ui::screenWidthTwips() - 6460);
    });
    Label2->hide();
    ::ui::SetTopmost(this, 0);
    // Placed last, so it takes the position Command5 has after the resize.
    setLeft(Command7, leftOf(Command5));
}

// Resets columns 0 to 8 only; defaultColumnWidths() must supply at least nine entries.
void Form9100::Command7_Click() {
    const auto widths = defaultColumnWidths();
    for (int c = 0; c < 9; ++c) MSFlexGrid1->setColWidth(c, widths[std::size_t(c)]);
}

void Form9100::Image2_Click() {
    setVbWindowState(1);
    // The hook is optional and may be empty, so it is tested before the call.
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
}

void Form9100::buildStarts() {
    Label1->show();
    Label2->hide();
}

void Form9100::buildEnds(bool done) {
    Label1->hide();
    Label2->setVisible(done);   // a build stopped by bad data is not done
}

// Both callbacks hold this window's pointer, so the link must not be used after the window is
// gone.
app::YearLabelLink Form9100::yearLabelLink() {
    app::YearLabelLink link;
    link.setCaption = [this](const QString& caption) { Label49->setText(caption); };
    link.left = [this] { return leftOf(Label49); };
    return link;
}

void Form9100::open() {
    Show(::ui::vbModeless);
    setVbWindowState(2);
    sizeMaximised([this] {
        setHeight(TreeView1, windowHeight() - 1000);
        setHeight(MSFlexGrid1, windowHeight() - 1000 - 640);
        setWidth(MSFlexGrid1, ::ui::screenWidthTwips() - 6360 - 100);
    });
    // Clears the mark a previous build may have left.
    Label2->hide();
    ::ui::SetTopmost(this, 0);
    raise();
}

void showLedgerView() { ::ui::form<Form9100>().open(); }

} // namespace vouchers::ui
