/*
 * Drives the upgrade of the attached workbook into the current template and shows its progress.
 * Both upgrade buttons lead to runScheme, which packs the folder, the download function and the
 * callbacks into UpgradeOptions and calls setup::upgradeWorkbook. The callbacks write to Label14
 * and move the bar through setBar while the upgrade runs. A completed upgrade ends the program,
 * and any other outcome returns to the form. The repair panel sits to the right of the narrow
 * width and comes into view when Command4 widens the window.
 */
#include "workbook/setup/ui/form9911.h"

#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/sys/paths.h"
#include "platform/sys/shell.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "workbook/setup/hooks.h"
#include "app/core/repairtools.h"
#include "workbook/setup/upgrade.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace setupui {

using setup::hooks;

namespace {
// Twips. The repair controls start at 9000, just beyond kNarrow, so the narrow window hides them
// without any hide calls.
constexpr double kNarrow = 8850, kWide = 15000, kHeight = 6600;
int msg(const QString& text) { return ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); }
}

QString Form9911::repairFolder() { return app::repairFolder(); }

Form9911::Form9911() : ui::Form(QStringLiteral("Form9911")) {
    setCaption(QStringLiteral(" 对EXCEL数据文件进行自动升级（更新到最新版本）"));
    setTwipsSize(kNarrow, kHeight);
    // Without tracking, Qt sends move events only while a button is held, and mouseMoveEvent could
    // not take the bold off Label13 when the pointer leaves it.
    setMouseTracking(true);
    auto label = [&](const char* name, const QString& text, double l, double t, double w, double h = 300) {
        auto* x = new QLabel(text, this);
        x->setObjectName(QString::fromLatin1(name));
        x->setWordWrap(true);
        ui::placeTwips(x, l, t, w, h);
        return x;
    };
    auto button = [&](const char* name, const QString& text, double l, double t, double w) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        ui::placeTwips(b, l, t, w, 495);
        return b;
    };
    Label1 = label("Label1", QStringLiteral("本页即将完成的功能包括："), 360, 240, 8000);
    Label2 = label("Label2", QStringLiteral("1、在当前excel文件所在的文件夹中新建一个最新版本的Excel数据文件。"), 360, 600, 8000);
    Label3 = label("Label3", QStringLiteral("2、将当前打开的已经有数据的Excel文件中的所有数据导入到新建的新版本excel文件中。"), 360, 960, 8000);
    Label4 = label("Label4", QStringLiteral("3、新建的新版本excel文件导入数据完成后会自动关闭并有提示。"), 360, 1320, 8000);
    Label5 = label("Label5", QStringLiteral("4、本页操作不会对当前的旧的excel数据文件有任何更改。"), 360, 1680, 8000);
    Label6 = label("Label6", QStringLiteral("5、升级前请自行备份数据文件以防万一，升级前请关闭其他无关的excel文件。"), 360, 2040, 8000);
    Label7 = label("Label7", QStringLiteral("6、完成后请打开使用新版本的Excel数据文件，墨枢小灵雀标志的本软件不变继续使用。"), 360, 2400, 8000);
    Command2 = button("Command2", QStringLiteral("如有必要，升级前请先进行数据检查。"), 360, 2880, 4000);
    Label13 = label("Label13", QStringLiteral("为什么要升级excel数据文件"), 4700, 2980, 3600);
    Label13->setCursor(Qt::PointingHandCursor);
    Label13->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
    Label13->installEventFilter(this);
    Command1 = button("Command1", QStringLiteral("Excel数据文件升级方案一（默认方案）"), 360, 3600, 4000);
    Command3 = button("Command3", QStringLiteral("升级方案二（方案一不成功时使用）"), 4560, 3600, 3900);
    Command3->setToolTip(QStringLiteral("第一个升级方案服务器有意外时，可以使用此服务器进行升级。"));
    Command4 = button("Command4", QStringLiteral("升级过程遇到不能打开此文件的错误处理"), 360, 4320, 4000);
    Line2 = new QFrame(this);
    Line2->setFrameShape(QFrame::HLine);
    Line2->setStyleSheet(QStringLiteral("color: #c0c0c0;"));
    Line3 = new QFrame(this);
    Line3->setObjectName(QStringLiteral("Line3"));
    Line3->setFrameShape(QFrame::HLine);
    Line3->setLineWidth(4);
    Line3->setStyleSheet(QStringLiteral("color: #2080ff; background: #2080ff;"));
    Line3->hide();
    ui::placeTwips(Line2, 360, 5100, 8040, 60);
    Label14 = label("Label14", QString(), 360, 5300, 8000);
    // the repair panel, beyond the narrow width
    const QStringList lines = app::repairPanelLines();
    // Pointers to the members, so that the loop can assign each label it creates. The three arrays
    // run in parallel, and repairPanelLines has to supply at least five lines because lines[i] is
    // read for 0 to 4.
    QLabel** panel[] = {&Label8, &Label9, &Label10, &Label11, &Label12};
    const char* names[] = {"Label8", "Label9", "Label10", "Label11", "Label12"};
    const double tops[] = {480, 840, 1200, 1680, 2040};
    for (int i = 0; i < 5; ++i) *panel[i] = label(names[i], lines[i], 9000, tops[i], 5800);
    Command5 = button("Command5", QStringLiteral("下载修复工具"), 9000, 2760, 2600);
    Command6 = button("Command6", QStringLiteral("打开修复工具所在文件夹"), 11800, 2760, 2900);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    // Checked once, while the form is built: a hook set later does not enable the button again.
    if (!hooks().showDataCheck) {
        Command2->setEnabled(false);
        Command2->setToolTip(app::kNotAvailableTip);
    }
}

// Brings the window back to the narrow width, so the repair panel is out of view at each load, and
// drops the status text of an earlier run.
void Form9911::Form_Load() {
    setTwipsSize(kNarrow, kHeight);
    centreOnScreen();
    Label14->clear();
}

void Form9911::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
}

// x2 is a position on the form, not a length. Line2 runs from 360 to 8400, so 8400 fills the bar,
// and 4380 fills half of it: 4380 - 360 = 4020 of 8040.
void Form9911::setBar(int x2) {
    bar_ = x2;
    // Read on each call, because runScheme moves Line2 for scheme 1 and the bar has to follow it.
    const QRect r = Line2->geometry();
    // The width is at least one pixel, so an x2 at or left of the line's start still gives a valid
    // rectangle.
    Line3->setGeometry(r.x(), r.y(), std::max(1, ui::twips(x2) - r.x()), std::max(3, r.height()));
    Line3->raise();
    // The upgrade occupies the interface thread, so the new bar would not be painted until control
    // returned to the event loop.
    QApplication::processEvents();
}

// Scheme 1 shrinks the form to a status line and a bar before it starts, while scheme 2 keeps the
// full page. A missing workbook is reported before the layout is touched.
void Form9911::runScheme(int scheme) {
    sheet::Workbook* old = app::attachedWorkbook();
    if (!old) {
        msg(QStringLiteral("提示：没有找到当前打开的账套文件，请先打开要升级的Excel数据文件。"));
        return;
    }
    if (scheme == 1) {
        // a compact progress window
        for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                           static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label6),
                           static_cast<QWidget*>(Label7), static_cast<QWidget*>(Label13), static_cast<QWidget*>(Command1),
                           static_cast<QWidget*>(Command2), static_cast<QWidget*>(Command3), static_cast<QWidget*>(Command4)})
            w->hide();
        ui::placeTwips(Line2, 360, 450, 8040, 60);
        ui::placeTwips(Label14, 360, 830, 8000, 300);
        // Only the height shrinks; the present width is passed back in, whether the repair panel
        // is open or not.
        setTwipsSize(twipsWidth(), 1900);
        Label14->setText(QStringLiteral("开始下载最新版本excel数据文件模板"));
    }
    Line3->show();
    setup::UpgradeOptions o;
    // Anything but 1 counts as scheme 2.
    o.scheme = scheme == 1 ? setup::UpgradeScheme::One : setup::UpgradeScheme::Two;
    o.programFolder = sys::programFolder();
    o.status = [this](const QString& s) {
        // Sets the text and lets Qt paint it at once, for the same reason as in setBar.
        Label14->setText(s);
        QApplication::processEvents();
    };
    o.bar = [this](int x) { setBar(x); };
    o.fetch = app::fetchFile;
    o.talk = ui::facadeTalk();
    const setup::UpgradeResult r = setup::upgradeWorkbook(*old, o);
    // Only a completed upgrade goes on to close the program. After any other outcome the form
    // stays up with the last status text.
    if (r.outcome != setup::UpgradeResult::Completed) return;
    Hide();
    app::endProgram();
}

void Form9911::Command1_Click() { runScheme(1); }
void Form9911::Command3_Click() { runScheme(2); }

void Form9911::Command2_Click() {
    Hide();
    // Tested again although the button is disabled without the hook, since the handler is public
    // and can be called directly; calling an empty std::function throws.
    if (hooks().showDataCheck) hooks().showDataCheck();
}

// Switches between the two widths and keeps the present height by converting it back to twips.
void Form9911::Command4_Click() {
    // the frame a window manager adds counts in the width: half way tells the two apart
    const bool narrow = twipsWidth() < (kNarrow + kWide) / 2;
    setTwipsSize(narrow ? kWide : kNarrow, ui::toTwips(height()));
}

void Form9911::Command5_Click() { app::fetchRepairTools(ui::facadeTalk()); }

void Form9911::Command6_Click() { app::openRepairFolder(ui::facadeTalk()); }

void Form9911::Label13_Click() {
    msg(QStringList{QStringLiteral("    Excel数据文件升级的过程就是：从软件服务器下载最新版本的excel数据文件模板，然后把当前Excel文件中的数据复制到新下载的excel模板文件中。"),
                    QStringLiteral("    通过对墨枢财务系统中的excel数据文件的升级，可以实现： "),
                    QStringLiteral("    1、使录入和保存数据的excel文件具有更多的最新功能，或者修改完善之前版本存在的问题，使数据文件更好用。"),
                    QStringLiteral("    2、原有的数据文件中的vba代码如果被杀毒软件误删，造成宏不能启用时，可以使用此数据文件升级功能，恢复数据文件中的宏代码。"),
                    QStringLiteral("    3、可以通过升级数据文件，重新规范原文件的格式或数据，解决大部分异常情况。"),
                    QStringLiteral("    4、升级后原数据文件仍然存在，用户可以根据情况选择使用升级后的文件或使用升级前的文件。")}
            .join(QStringLiteral("\r\n\r\n")));
}

// Makes Label13 behave like a link: a release opens the explanation and is consumed, while
// entering or moving over it turns the text bold and lets the event pass on to the base class.
bool Form9911::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label13) {
        if (event->type() == QEvent::MouseButtonRelease) {
            Label13_Click();
            return true;
        }
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
            QFont f = Label13->font();
            f.setBold(true);
            Label13->setFont(f);
        }
    }
    return ui::Form::eventFilter(watched, event);
}

// The other half of the hover effect: a move that reaches the form itself means the pointer is off
// the link, so the bold set in eventFilter is taken back.
void Form9911::mouseMoveEvent(QMouseEvent* e) {
    QFont f = Label13->font();
    f.setBold(false);
    Label13->setFont(f);
    ui::Form::mouseMoveEvent(e);
}

} // namespace setupui
