/*
 * Lays out the data-check window and ties its buttons to the steps, either one step per click or
 * the whole one-click run. While loaded, the window is registered as the check window and holds a
 * lift of 凭证表's protection; unloading gives up both. The one-click run steers the window through
 * three callbacks that shrink it, show progress and bring it back. Two free functions complete the
 * code: one opens the window, the other runs the balance block with Form9800 as its progress
 * display.
 */
#include "workbook/check/ui/form9200.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/form9800.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "workbook/check/ui/run.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace checkui {

namespace {

using check::StepId;

// Sizes of the window's inside, in twips.
constexpr double kLoadWidth = 5800, kLoadHeight = 5820;
// Label11_Click switches between these widths and heights. The right column starts at 6240, so
// kNarrow cuts it off and kWide shows it.
constexpr double kNarrow = 6100, kWide = 11800, kShort = 3990, kTall = 4245;
// At 1485 high, everything from Label3 (top 1500) down is out of view, while Command7 (840 to
// 1290) would still show and is therefore hidden separately.
constexpr double kOneClickHeight = 1485, kAfterOneClickHeight = 5700;

QLabel* label(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h = 255) {
    return ui::makeLabel(parent, name, text, l, t, w, h);
}

// Paints at once, since a running step does not return to the event loop. User input is left out,
// so a click made meanwhile waits in the queue and cannot start a second step in the middle of the
// first.
void showSoon(QWidget* w) {
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

Form9200::Form9200() : ui::Form(QStringLiteral("Form9200")) {
    setCaption(QStringLiteral("数据检查与格式修复"));
    // in the panel's place: above the sheet window it works on, back through the floating button
    setStandsInForPanel(true);
    // the left column: the steps and their help
    Label12 = label(this, QStringLiteral("Label12"), check::headingText(), 480, 480, 4440);
    ui::setBold(Label12, true);
    Command7 = ui::makeButton(this, QStringLiteral("Command7"), QStringLiteral("一键完成数据检查"), 480, 840, 4800, 450);
    ui::setBold(Command7, true);
    Label3 = label(this, QStringLiteral("Label3"), QStringLiteral("（1）、科目设置表检查及修复："), 480, 1500, 4800);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), check::stepInfo(StepId::ChartCheck).caption, 720, 1800, 1560, 375);
    Command2 = ui::makeButton(this, QStringLiteral("Command2"), check::stepInfo(StepId::ChartRepair).caption, 2400, 1800, 1560, 375);
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("（2）、凭证表检查及修复："), 480, 2340, 4800);
    Command4 = ui::makeButton(this, QStringLiteral("Command4"), check::stepInfo(StepId::VoucherCheck).caption, 720, 2640, 1560, 375);
    Command3 = ui::makeButton(this, QStringLiteral("Command3"), check::stepInfo(StepId::VoucherRepair).caption, 2400, 2640, 1560, 375);
    Label10 = label(this, QStringLiteral("Label10"), QStringLiteral("   （3）、其他检查："), 480, 3180, 4800);
    Label10->setIndent(0);
    Command5 = ui::makeButton(this, QStringLiteral("Command5"), check::stepInfo(StepId::BalanceCheck).caption, 720, 3480, 1560, 375);
    Command8 = ui::makeButton(this, QStringLiteral("Command8"), check::stepInfo(StepId::EnvironmentCheck).caption, 2400, 3480, 1560, 375);
    Command9 = ui::makeButton(this, QStringLiteral("Command9"), check::stepInfo(StepId::Slimming).caption, 4080, 3480, 1560, 375);
    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("本页功能不会修改原始数据，只对格式进行修复或对有问题位"), 480, 4140, 5160);
    Label5 = label(this, QStringLiteral("Label5"), QStringLiteral("置给出提示，可以放心使用。"), 480, 4400, 5160);
    Label4 = label(this, QStringLiteral("Label4"), QStringLiteral("遇到问题请优先使用本页面自检功能，点击按钮后请等待，"), 480, 4740, 5160);
    Label6 = label(this, QStringLiteral("Label6"), QStringLiteral("运行完成会有提示。"), 480, 5000, 5160);
    // the toggle stays in the short sizes' reach
    Label11 = ui::makeLink(this, QStringLiteral("Label11"), QStringLiteral("  >>>"), 4920, 480, 720, 255);
    // the right column, shown by the size toggle: the upgrade page and the export hint
    Label14 = label(this, QStringLiteral("Label14"), QStringLiteral("2、如果以上检查过程遇到运行错误或未能发现问题，请使"), 6240, 480, 5400);
    ui::setBold(Label14, true);
    Label15 = label(this, QStringLiteral("Label15"), QStringLiteral("    用以下excel数据文件升级功能对数据文件模板进行升级。"), 6240, 760, 5400);
    ui::setBold(Label15, true);
    Command6 = ui::makeButton(this, QStringLiteral("Command6"), QStringLiteral("转到Excel数据文件升级页面"), 6720, 1200, 3600, 420);
    Label7 = label(this, QStringLiteral("Label7"), QStringLiteral("   如果Excel文件格式破坏严重或文件中的宏被杀毒软件误删"), 6240, 1920, 5400);
    Label8 = label(this, QStringLiteral("Label8"), QStringLiteral("   除造成宏无法启用，可以使用数据导出功能将当前excel文"), 6240, 2180, 5400);
    Label9 = label(this, QStringLiteral("Label9"), QStringLiteral("   件中的数据导出到新的数据表中。"), 6240, 2440, 5400);
    Label13 = label(this, QStringLiteral("Label13"), QStringLiteral("   需要更多帮助时，请关注软件服务号留言。"), 6240, 2840, 5400);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    Label11->onClick = [this] { Label11_Click(); };

    // a step that is not part of this build keeps its button, disabled
    for (const check::StepInfo& s : check::stepTable()) {
        // The step table names its button by number, so button() has to agree with the numbering
        // of the Command members.
        QPushButton* b = button(s.button);
        const bool on = check::stepAvailable(s.id);
        b->setEnabled(on);
        if (!on) b->setToolTip(app::kNotAvailableTip);
    }
    // Asked only after the loop has settled the enabled state; on a disabled button this text
    // would replace the tip saying that the step is not available.
    if (Command9->isEnabled())
        Command9->setToolTip(QStringLiteral("删除当前exceL文件中，当前账套制度下用不到的其他会计制度模板数据。"));
    setSize(kLoadWidth, kLoadHeight);
}

// Covers a window destroyed without Form_Unload. The comparison keeps a registration that by now
// belongs to another window.
Form9200::~Form9200() {
    if (check::checkWindow() == this) check::setCheckWindow(nullptr);
}

// Any number outside 1 to 8 gives Command9, so the result is a button for every input.
QPushButton* Form9200::button(int n) const {
    switch (n) {
    case 1: return Command1;
    case 2: return Command2;
    case 3: return Command3;
    case 4: return Command4;
    case 5: return Command5;
    case 6: return Command6;
    case 7: return Command7;
    case 8: return Command8;
    default: return Command9;
    }
}

void Form9200::Form_Load() {
    setSize(kLoadWidth, kLoadHeight);
    check::setCheckWindow(this);
    // 凭证表 stays unprotected while the window is loaded, so that findings in locked rows
    // can be corrected; the unload (or the account set's close, or the program's end)
    // protects it again as it was.
    lift_ = std::make_unique<layout::protection::VoucherSheetLift>(app::attachedWorkbook());
    // The message does not stop the load: the window opens and its steps can be run all the same.
    if (lift_->setWithoutPassword())
        ui::MsgBox(QStringLiteral("提示：凭证表可能有数据保护，请先解除保护后再运行数据检查功能。"), ui::vbOKOnly | ui::vbSystemModal);
}

// `cancel` stays untouched, so this handler never holds up the closing. The lift goes before the
// main window is shown, which means 凭证表 has its protection back by the time the user returns
// there.
void Form9200::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    if (check::checkWindow() == this) check::setCheckWindow(nullptr);
    lift_.reset();
    if (app::hooks().showMainWindow) ui::tryStep(app::hooks().showMainWindow);
}

// The numbers do not pair up alike: Command1 checks and Command2 repairs the chart, but Command3
// repairs and Command4 checks the vouchers.
void Form9200::Command1_Click() { check::runStep(app::state(), StepId::ChartCheck); }
void Form9200::Command2_Click() { check::runStep(app::state(), StepId::ChartRepair); }
void Form9200::Command3_Click() { check::runStep(app::state(), StepId::VoucherRepair); }
void Form9200::Command4_Click() { check::runStep(app::state(), StepId::VoucherCheck); }
void Form9200::Command5_Click() { check::runStep(app::state(), StepId::BalanceCheck); }
void Form9200::Command8_Click() { check::runStep(app::state(), StepId::EnvironmentCheck); }
void Form9200::Command9_Click() { check::runStep(app::state(), StepId::Slimming); }

void Form9200::Command6_Click() {
    // Without the hook, runHook gets an empty function and the button's caption, and this window
    // stays open.
    if (!app::hooks().showUpgradeWindow) {
        app::runHook(ui::facadeTalk(), {}, Command6->text());
        return;
    }
    // Hidden, not unloaded: lift_ is released in Form_Unload or with the window itself, so hiding
    // alone does not let go of it.
    Hide();
    app::hooks().showUpgradeWindow();
}

// The callbacks capture this window and write to its controls, so it has to outlive the run.
void Form9200::Command7_Click() {
    check::OneClickView view;
    view.shrink = [this] {
        Command7->setVisible(false);
        // The width is read back from the window, so a window opened to its wide size stays wide
        // during the run.
        setSize(reportedWidth(), kOneClickHeight);
        Label12->move(Label12->x(), ui::twips(360));
        showSoon(this);
    };
    view.progress = [this](const QString& text) {
        Label12->setText(text);
        showSoon(Label12);
    };
    view.restore = [this] {
        Label12->setText(check::headingText());
        // 5700 is neither kShort nor kTall, so the next click on Label11 sets the height to 3990.
        setSize(reportedWidth(), kAfterOneClickHeight);
        Command7->setVisible(true);
        centreOnScreen();
    };
    check::runOneClick(app::state(), view);
}

void Form9200::Label11_Click() {
    // both sizes are compared as the window reports them, in whole pixels
    const bool isShort = ui::twips(reportedHeight()) == ui::twips(kShort);
    // At 15 twips to the pixel, 6100 is no whole number of pixels, so the width read back could
    // never equal the constant itself; converted to pixels, both sides agree.
    const bool isNarrow = ui::twips(reportedWidth()) == ui::twips(kNarrow);
    // Any size other than the short or narrow one goes to kShort or kNarrow. From the load size of
    // 5800 by 5820, the first click gives 6100 by 3990, the second 11800 by 4245, the third 6100
    // by 3990 again.
    setSize(isNarrow ? kWide : kNarrow, isShort ? kTall : kShort);
}

double Form9200::reportedWidth() const { return ui::toTwips(width()); }
double Form9200::reportedHeight() const { return ui::toTwips(height()); }

void Form9200::setSize(double width, double height) { setTwipsSize(width, height); }

// Painted at once so that the new caption is visible while the step that set it is still working.
void Form9200::setButtonCaption(int n, const QString& caption) {
    QPushButton* b = button(n);
    b->setText(caption);
    showSoon(b);
}

// Takes 95% of the free space on each axis, leaving a small margin at the right and bottom: a 5800
// wide window on a 28800 wide screen gets left = 23000 * 0.95 = 21850, with 1150 to spare.
void Form9200::moveToLowerRight() {
    const double top = (ui::screenHeightTwips() - twipsHeight()) * 0.95;
    const double left = (ui::screenWidthTwips() - twipsWidth()) * 0.95;
    move(ui::twips(left), ui::twips(top));
}

void showDataCheckWindow() {
    // Read before ui::form is asked for the window, as the answer could differ afterwards. Only a
    // first showing is centred; a window already open stays where the user put it.
    const bool first = !ui::isLoaded<Form9200>();
    Form9200& f = ui::form<Form9200>();
    if (first) f.centreOnScreen();
    f.Show(ui::vbModeless);
    f.raise();
    f.activateWindow();
}

void runDataCheckBlock() {
    Form9800& progress = ui::form<Form9800>();
    progress.setCaption(QStringLiteral("  数据检查进度提示："));
    ui::placeTwips(progress.Label1, 600, 460, 5895, 300);
    progress.setBar(0, 1200);   // the bar stays below the window's inside
    progress.Show(ui::vbModeless);
    // A destructor does the unloading, so the progress window also goes when the block is left by
    // an exception. It asks isLoaded first because the window may have been closed already.
    struct Unload {
        ~Unload() {
            if (ui::isLoaded<Form9800>()) ui::form<Form9800>().Unload();
        }
    } unload;
    // Each progress text looks the window up afresh instead of keeping the reference from above,
    // which would dangle if the window were gone; the steps then go on without a display.
    check::runBalanceBlock(app::state(), [](const QString& text) {
        if (!ui::isLoaded<Form9800>()) return;
        Form9800& p = ui::form<Form9800>();
        p.Label1->setText(text);
        showSoon(&p);
    });
}

} // namespace checkui
