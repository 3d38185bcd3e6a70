/*
 * Converts the open database account set into a workbook while showing a progress line, and offers
 * a repair panel that appears when the window is widened. Command1_Click turns the window into a
 * small progress view and hands convertDatabase two callbacks, one for the status text in Label14
 * and one for setBar, which stretches Line3 over the grey Line2. Both callbacks touch widgets, so
 * they have to be called on the interface thread. A completed conversion ends the program; any
 * other result leaves the window open in its progress view.
 */
#include "convert/ui/form8022.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "convert/toworkbook.h"
#include "platform/sys/paths.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "app/core/repairtools.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace convertui {

namespace {
// Twips. The texts and buttons of the repair panel start at 9360 or further right, so a width of
// 8850 hides them and 15000 shows them.
constexpr double kNarrow = 8850, kWide = 15000, kHeight = 7200;
constexpr double kLineLeft = 720, kLineRight = 8040;

QFrame* line(QWidget* parent, const char* name, QFrame::Shape shape) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(shape);
    f->setStyleSheet(QStringLiteral("color: #c0c0c0;"));
    return f;
}
} // namespace

Form8022::Form8022() : ui::Form(QStringLiteral("Form8022")) {
    setCaption(QStringLiteral(" 将当前数据库格式账套文件转为Excel格式账套文件"));
    setTwipsSize(kNarrow, kHeight);
    auto label = [this](const char* name, const QString& text, double left, double top, double width) {
        return ui::makeLabel(this, QString::fromLatin1(name), text, left, top, width, 300);
    };
    const QString info[] = {QStringLiteral("本页功能为软件提供的可选功能，包括："),
                            QStringLiteral("1、在当前账套文件所在的文件夹中新建一个最新版本的Excel数据文件。"),
                            QStringLiteral("2、将当前打开的账套文件中的数据导入到新建的新版本excel文件中；用户保存的凭证模板在Excel文件中没有存放位置，不导入，仍保留在原账套文件中。"),
                            QStringLiteral("3、新建的新版本excel文件导入数据完成后会自动关闭并有提示。"),
                            QStringLiteral("4、本页操作不会对当前的账套文件有任何更改。"),
                            QStringLiteral("5、新增的转换后的excel格式的账套文件用户可以直接打开编辑，也可以使用本软件操作。"),
                            QStringLiteral("6、本软件提供两种格式的账套文件和两种不同的软件操作界面，用户可按需选择。")};
    QLabel** infoLabels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7};
    // The texts and the label pointers are matched by index, so both arrays must keep the same
    // order and length. The byte array made by toLatin1 lives until the end of the statement, long
    // enough for label to copy the name.
    for (int i = 0; i < 7; ++i)
        *infoLabels[i] = label(QStringLiteral("Label%1").arg(i + 1).toLatin1().constData(), info[i], 720, 480 + 600 * i, 7800);
    // the longer line of what stays behind takes two lines of its own
    Label3->setWordWrap(true);
    // Moved up by 60 and made 540 high, the label spans 1620 to 2160 and stays clear of the next
    // one at 2280.
    ui::placeTwips(Label3, 720, 480 + 600 * 2 - 60, 7800, 540);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("将当前账套转为Excel格式账套文件"), 720, 4920, 3500, 495);
    Command4 = ui::makeButton(this, QStringLiteral("Command4"), QStringLiteral("转换过程遇到不能打开此文件的错误处理"), 4560, 4920, 3500, 495);
    Line2 = line(this, "Line2", QFrame::HLine);
    ui::placeTwips(Line2, kLineLeft, 6000, kLineRight - kLineLeft, 60);
    Line3 = line(this, "Line3", QFrame::HLine);
    Line3->setLineWidth(4);
    // Replaces the grey style sheet that line() has set on the frame.
    Line3->setStyleSheet(QStringLiteral("color: #2080ff; background: #2080ff;"));
    Line3->hide();
    Label14 = label("Label14", QString(), 1320, 6240, 7000);
    // the repair panel, beyond the narrow width
    Line1 = line(this, "Line1", QFrame::VLine);
    ui::placeTwips(Line1, 8650, 240, 30, 6120);
    // The loop below reads lines[0] to lines[4], so at least five entries are required.
    const QStringList lines = app::repairPanelLines();
    QLabel** panel[] = {&Label8, &Label9, &Label10, &Label11, &Label12};
    for (int i = 0; i < 5; ++i)
        *panel[i] = label(QStringLiteral("Label%1").arg(i + 8).toLatin1().constData(), lines[i], 9360, 600 + 480 * i, 5400);
    Command5 = ui::makeButton(this, QStringLiteral("Command5"), QStringLiteral("下载修复工具"), 10440, 3480, 3000, 495);
    Command6 = ui::makeButton(this, QStringLiteral("Command6"), QStringLiteral("打开修复工具所在文件夹"), 10440, 4080, 3000, 495);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
}

// Resets the size and the status text, but does not show again what Command1_Click has hidden.
// Getting the full page back depends on a newly built window.
void Form8022::Form_Load() {
    setTwipsSize(kNarrow, kHeight);
    Label14->clear();
    centreOnScreen();
}

void Form8022::setBar(int x2) {
    bar_ = x2;
    const QRect r = Line2->geometry();
    // Line2 supplies the left end in pixels, so x2 is converted before the subtraction. At the
    // starting value 720 the two ends coincide and the width is held at 1; 8040 covers the whole
    // grey line. There is no upper limit here.
    Line3->setGeometry(r.x(), r.y(), std::max(1, ui::twips(x2) - r.x()), std::max(3, r.height()));
    Line3->raise();
    // Lets the bar be painted while the conversion is still busy in the same thread.
    QApplication::processEvents();
}

// Command1 is hidden before events are processed, so it cannot be clicked a second time during the
// run.
void Form8022::Command1_Click() {
    // the progress view, kept for the rest of the window's life
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label6),
                       static_cast<QWidget*>(Label7), static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command4)})
        w->hide();
    // The grey line has to move before setBar is called, because setBar copies its position to the
    // coloured one.
    ui::placeTwips(Line2, kLineLeft, 450, kLineRight - kLineLeft, 60);
    ui::placeTwips(Label14, 1320, 830, 7000, 300);
    // The width is kept, wide or narrow. The height of 1900 is enough for the line at 450 and the
    // status text, which ends at 1130.
    setTwipsSize(twipsWidth(), 1900);
    Line3->show();
    setBar(720);
    Label14->setText(QStringLiteral("正在生成excel数据文件"));
    QApplication::processEvents();

    convert::ToWorkbookOptions o;
    o.mdbPath = app::state().params.g_mdbPath;
    o.programFolder = sys::programFolder();
    o.status = [this](const QString& s) {
        Label14->setText(s);
        QApplication::processEvents();
    };
    o.bar = [this](int x) { setBar(x); };
    o.talk = ui::facadeTalk();
    const convert::ToWorkbookResult r = convert::convertDatabase(app::spreadsheetApplication(), o);
    // The hidden controls are not restored here, so the last status text stays in view and another
    // attempt needs the window opened anew.
    if (r.outcome != convert::ToWorkbookResult::Completed) return;
    Hide();
    app::endProgram();
}

void Form8022::Command4_Click() {
    // the frame a window manager adds counts in the width: half way tells the two apart
    const bool narrow = twipsWidth() < (kNarrow + kWide) / 2;
    setTwipsSize(narrow ? kWide : kNarrow, ui::toTwips(height()));
}

void Form8022::Command5_Click() { app::fetchRepairTools(ui::facadeTalk()); }

void Form8022::Command6_Click() { app::openRepairFolder(ui::facadeTalk()); }

void showCopyToWorkbookWindow() {
    // closing unloads the window, so the next showing is in its opening state
    ui::form<Form8022>().Show(ui::vbModal);
}

} // namespace convertui
