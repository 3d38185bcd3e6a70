/*
 * Leads the user through fetching the controls, opening their folder and restarting. Both download
 * buttons run download() and differ in the server and the closing text. The download and the
 * folder button both start from sys::programFolder(), so they must keep agreeing on it. The last
 * button ends the whole program, while closing the window returns to the panel.
 */
#include "service/ui/form9030.h"

#include "app/core/hooks.h"
#include "platform/sys/paths.h"
#include "platform/sys/shell.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "service/controldownload.h"
#include "service/ui/pages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace serviceui {

namespace {
int msg(const QString& text) { return ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); }
} // namespace

Form9030::Form9030() : ui::Form(QStringLiteral("Form9030")) {
    setCaption(QStringLiteral("  首次使用本软件，因电脑未安装控件造成的窗体打开错误的，请按以下方法手动处理，先安装控件："));
    auto line = [this](const QString& name, const QString& text, double top) {
        QLabel* l = ui::makeLabel(this, name, text, 360, top, 11400, 300);
        return l;
    };
    Label1 = line(QStringLiteral("Label1"), QStringLiteral("一、建议在下载安装控件前先退出安全卫士或电脑管家等软件，或在有杀毒软件提示时选择允许或信任。"), 360);
    Label3 = line(QStringLiteral("Label3"),
                  QStringLiteral("二、使用以下按钮，下载本软件需要的控件及对应的控件安装助手到本软件所在文件夹中的\"控件注册\"子文件夹。"), 840);
    Command5 = ui::makeButton(this, QStringLiteral("Command5"), QStringLiteral("开始下载控件及控件注册工具 并安装（点击后请等待）"),
                              720, 1320, 5160, 600);
    Command2 = ui::makeButton(this, QStringLiteral("Command2"), QStringLiteral("下载方法2：（左侧下载不成功时使用此方法）"), 6240, 1320,
                              5160, 600);
    Label4 = line(QStringLiteral("Label4"),
                  QStringLiteral("三、使用以下按钮，打开本软件所在文件夹中的“控件注册”子文件夹，找到“墨枢控件安装助手.exe”文件，"), 2280);
    Label5 = line(QStringLiteral("Label5"),
                  QStringLiteral("右键以管理员权限打开控件安装助手，点击所有按钮完成控件注册。具体操作参考文件夹中的使用说明文件。"), 2640);
    Command4 = ui::makeButton(this, QStringLiteral("Command4"), QStringLiteral("点击打开“控件注册”文件夹"), 3720, 3060, 4560, 540);
    Label6 = line(QStringLiteral("Label6"), QStringLiteral("四、完成以上操作后，关闭本窗体，重新打开软件运行之前有问题的页面即可。"), 3960);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("关闭本软件"), 4800, 4440, 2520, 480);
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    setTwipsSize(12120, 5610);
}

void Form9030::Form_Load() {
    // Sets the height again on loading and keeps the current width. The size comes before
    // centring, because the centred position depends on it.
    setTwipsSize(twipsWidth(), 5610);
    centreOnScreen();
}

// Uses the pressed button as the progress display: its caption is saved, replaced by a waiting
// text and put back after the messages. The download is a plain call, so the result is complete
// when it returns.
void Form9030::download(QPushButton* button, const QString& server, const QString& completion) {
    const QString caption = button->text();
    button->setText(QStringLiteral("下载中，请等待..."));
    button->repaint();
    // Gets the waiting text onto the screen before the download starts. Leaving user input out
    // keeps a second click from starting another download from within this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const service::ControlDownloadResult result = service::downloadControls({sys::programFolder(), server, {}});
    // A complete download shows one closing text; otherwise each warning gets a message box of its
    // own, in the order of the list.
    if (result.complete) msg(completion);
    else
        for (const QString& warning : result.warnings) msg(warning);
    button->setText(caption);
}

void Form9030::Command5_Click() {
    download(Command5, app::downloadServer(),
             QStringLiteral("下载完成，请按页面提示进行后续操作(打开窗体中第三项中的“打开文件夹”的按钮，在新打开的文件夹中使用右键 "
                            "以管理员权限运行文件夹中的控件安装助手，并在打开安装助手后点击运行上面所有安装按钮）。"));
}

void Form9030::Command2_Click() {
    // Same steps as Command5 but from the other server, as a second way when the first one does
    // not deliver.
    download(Command2, app::helpSite(),
             QStringLiteral("下载完成，请按页面提示进行后续操作(打开窗体中【点击打开“控件注册”文件夹】按钮，在新打开的文件夹中使用右键以管理员权限运行"
                            "文件夹中的控件安装助手 中的每个安装按钮。）。"));
}

void Form9030::Command4_Click() {
    const QString folder = service::controlFolder(sys::programFolder());
    // isDir is false for a missing path and also for a plain file of that name, so both end in
    // this message and nothing is opened.
    if (!QFileInfo(folder).isDir()) {
        msg(QStringLiteral("文件夹不存在"));
        return;
    }
    if (!sys::openInDefaultProgram(folder))
        msg(QStringLiteral("提示：无法打开文件夹“%1”，电脑上没有可以打开它的文件管理器。").arg(QDir::toNativeSeparators(folder)));
}

void Form9030::Command1_Click() {
    // Unsaved workbooks would be lost: the user is asked first, and a cancel keeps the program.
    const auto& ask = app::hooks().askToSaveOpenWorkbooks;
    // The question is put only when a hook is installed; a false answer leaves the program
    // running.
    if (ask && !ask()) return;
    app::endProgram();
}

void Form9030::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    returnToPanel();
}

} // namespace serviceui
