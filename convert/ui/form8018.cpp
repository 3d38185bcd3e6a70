/*
 * Asks for the name of a new account set file and copies the open workbook account set into it. A
 * click on Command1 takes the name through a row of checks, then xinjianac stores the target path
 * in conversionConnectionString and daoru10 runs the conversion to that path and reports the
 * outcome. The two must run in that order, because daoru10 uses the path as it finds it. The name
 * is typed in Text2, a frameless box laid over Text1, which acts as its border and passes the
 * focus on when clicked.
 */
#include "convert/ui/form8018.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "convert/copier.h"
#include "database/store/creation.h"
#include "platform/sys/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace convertui {

namespace {

const QString kStartCaption = QStringLiteral("2、根据当前账套数据生成新的账套文件");
const QString kBusyCaption = QStringLiteral("数据处理中，请等待1-20秒......");
const QString kDoneCaption = QStringLiteral("账套转换完成");
constexpr int kMessage = ui::vbOKOnly | ui::vbSystemModal;
// Positions are in twips. 360 + 10560 = 10920, which leaves the same 360 margin on the right of
// the 11280 wide window.
constexpr double kLeft = 360, kWidth = 10560, kLine = 300;

} // namespace

Form8018::Form8018() : ui::Form(QStringLiteral("Form8018")) {
    setCaption(QStringLiteral("根据当前Excel账套新建一个非Excel格式的账套。"));
    // shown in the panel's place; closing it brings the panel back
    setStandsInForPanel(true);
    setTwipsSize(11280, 7500);
    setFixedSize(size());
    auto label = [this](const char* name, const QString& text, double top) {
        return ui::makeLabel(this, QString::fromLatin1(name), text, kLeft, top, kWidth, 255);
    };
    Label1 = label("Label1", QStringLiteral("本页功能介绍："), 240);
    // One paragraph is cut by hand into a label per line, 300 twips apart, and sentences run on
    // from one label into the next. A change of wording means moving the cuts in the following
    // labels too.
    Label5 = label("Label5", QStringLiteral("    把当前excel账套文件转换为不使用EXCEl的可以直接被本软件打开的数据文件，转换后原excel账套文件不"), 600);
    Label6 = label("Label6", QStringLiteral("变，用户仍然可以选择使用原账套文件和本软件，功能和界面均不变。如果用户使用转换后的账套文件，直接先"), 600 + kLine);
    Label7 = label("Label7", QStringLiteral("打开本软件，在本软件的选择打开账套界面选择选择转换后的数据文件即可，打开后软件界面是与新格式数据文"), 600 + 2 * kLine);
    Label8 = label("Label8", QStringLiteral("匹配的界面，所有录入和生成结果均在本软件的新界面中操作，即使电脑未安装office及wps程序，也可正常使"), 600 + 3 * kLine);
    Label9 = label("Label9", QStringLiteral("用本软件，账套的录入检测和运行会更全面稳定，随着新功能的完善，效率不会比EXCEL格式低。"), 600 + 4 * kLine);
    Label10 = label("Label10", QStringLiteral("    注意两个账套文件是相互独立没关系的，在一个文件中录入的数据不会保存到另一个文件中。"), 2220);
    Label12 = label("Label12", QStringLiteral("    两种格式账套文件可以互相转换使用本软件上功能。"), 2580);
    Label13 = label("Label13", QStringLiteral("    转换后原Excel账套文件可以继续使用如果不想使用新的数据文件。"), 2940);
    Label14 = label("Label14", QStringLiteral("    先在下方输入转换后的账套文件名称，再点击下方按钮开始转换。软件会自动以当前账套文件为基础生成一"), 3360);
    Label15 = label("Label15", QStringLiteral("个新文件，数据会复制到新文件（新文件与原账套文件在同一文件夹）。再全部关闭后重新打开本软件，用本软"), 3360 + kLine);
    Label16 = label("Label16", QStringLiteral("件打开新文件即可。保存的文件类型按默认的 .mdb格式。"), 3360 + 2 * kLine);
    Label2 = ui::makeLabel(this, QStringLiteral("Label2"), QStringLiteral("1、录入新账套文件名称："), kLeft, 4560, 2760, 255);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    ui::placeTwips(Text1, 3240, 4380, 5400, 615);
    // QLineEdit has no signal for a mouse click, so the press is caught in eventFilter and sent to
    // Text1_Click.
    Text1->installEventFilter(this);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setFrame(false);
    ui::placeTwips(Text2, 3240, 4500, 5280, 375);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), kStartCaption, 2400, 5400, 6480, 615);
    Label3 = ui::makeLabel(this, QStringLiteral("Label3"),
                           QStringLiteral("注意，账套格式转换前请先使用小灵雀软件首页上的【5、数据检查】功能，如果有问题先处理后，再使用本功能。"),
                           kLeft, 6420, kWidth, 255);
    ui::setForeColor(Label3, 0x0080FF);   // orange (&H0080FF&)
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void Form8018::Form_Load() {
    // the name box lies inside its taller frame, a little below the middle
    const double frameTop = ui::toTwips(Text1->y()), frameHeight = ui::toTwips(Text1->height());
    const double boxHeight = ui::toTwips(Text2->height());
    // Half the height difference centres the box and 20 twips push it down: with the constructor's
    // sizes 4380 + (615 - 375) / 2 + 20 = 4520, give or take the rounding to pixels.
    ui::placeTwips(Text2, ui::toTwips(Text1->x()), frameTop + (frameHeight - boxHeight) / 2 + 20, ui::toTwips(Text2->width()), boxHeight);
    Text2->raise();
    centreOnScreen();
}

void Form8018::changeEvent(QEvent* e) {
    ui::Form::changeEvent(e);
    // Form_Activate
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Text2->setFocus();
}

bool Form8018::eventFilter(QObject* watched, QEvent* e) {
    // The press is not swallowed: after the focus has moved, the event still goes on to the base
    // class.
    if (watched == Text1 && e->type() == QEvent::MouseButtonPress) Text1_Click();
    return ui::Form::eventFilter(watched, e);
}

void Form8018::Text1_Click() { Text2->setFocus(); }

// Repeats the test of Command1_Click, so a direct call is refused as well. On refusal the stored
// path keeps its former value.
bool Form8018::xinjianac() {
    if (app::state().params.g_accountingSystem >= 20) {
        ui::MsgBox(QStringLiteral("当前版本仅对企业制度、民非制度的账套转换有效。政府会计制度及村集体制度账套转换请使用后续最新版本。"), kMessage);
        return false;
    }
    conversionConnectionString = store::accountSetFilePath(sys::programFolder(), Text2->text());
    return true;
}

bool Form8018::daoru10() {
    const app::AppState& as = app::state();
    // The workbook pointer is dereferenced below, so a missing workbook has to end the run here.
    if (!as.link.g_workbook) {
        ui::MsgBox(QStringLiteral("没有打开的账套文件，请先打开账套。"), kMessage);
        return false;
    }
    const convert::Outcome o = convert::convertWorkbook(*as.link.g_workbook, as.params.g_accountingSystem, conversionConnectionString);
    // What was left behind is added to the completion text only after a success; a failure shows
    // just its own reason.
    QString message = o.ok ? convert::completionMessage() : o.message;
    if (o.ok && !o.leftBehind.isEmpty()) message += QStringLiteral("\r\n\r\n") + o.leftBehind;
    ui::MsgBox(message, kMessage);
    return o.ok;
}

// Each check returns before the caption changes, so a refused click leaves the button as it was.
// The empty name is tested ahead of the general name check and so gets its own message.
void Form8018::Command1_Click() {
    if (app::state().params.g_accountingSystem >= 20) {
        ui::MsgBox(convert::systemRefusal(), kMessage);
        return;
    }
    const QString name = Text2->text();
    if (name.isEmpty()) {
        ui::MsgBox(convert::emptyNameMessage(), kMessage);
        return;
    }
    if (const QString problem = store::checkAccountSetName(name); !problem.isEmpty()) {
        ui::MsgBox(problem, kMessage);
        return;
    }
    // an existing file is named and left alone before anything starts
    const QString path = store::accountSetFilePath(sys::programFolder(), name);
    // exists() follows a symbolic link and is false when the link's target is gone. The second
    // test makes such a link count as a taken name too.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        ui::MsgBox(convert::existingFileMessage(path), kMessage);
        return;
    }
    // the copy runs here on the interface thread: the busy caption is painted first
    Command1->setText(kBusyCaption);
    // setText merely schedules a paint, which would wait until this handler returns; repaint()
    // draws the caption at once.
    Command1->repaint();
    // The && keeps daoru10 from running with an old path when xinjianac refuses.
    const bool done = xinjianac() && daoru10();
    // A failure brings the start caption back for another try. After a success the done caption
    // stays and the button still works.
    Command1->setText(done ? kDoneCaption : kStartCaption);
}

void Form8018::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    // The hook may be unset, and calling an empty one would fail, hence the test. cancel is left
    // untouched, so this handler does not hold up the closing.
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
}

void showConversionWindow() {
    Form8018& f = ui::form<Form8018>();
    f.Show(ui::vbModeless);
    // If the window is already open behind others, these two calls bring it to the front and ask
    // for the focus.
    f.raise();
    f.activateWindow();
}

} // namespace convertui
