/*
 * Runs the start window, where the user opens an account set from the program folder, creates one,
 * fetches the samples or checks the installed programs. The constructor builds and wires the
 * controls; Form_Load fills the file list, and runs again after new samples land. Opening by
 * button, double click or Enter goes through one handler, which takes the name from the list's
 * current and selected item. Most ways onward hide this window first, and closing it ends the
 * program unless another main window is still visible.
 */
#include "app/ui/form9002.h"

#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "app/core/environment.h"
#include "app/core/hooks.h"
#include "platform/ui/controls.h"
#include "app/ui/form9000.h"
#include "app/ui/form9003.h"
#include "app/ui/form9004.h"
#include "app/ui/form9006.h"
#include "app/ui/opening.h"
#include "platform/net/net.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

// Builds the controls at fixed twip positions and connects them; the file list stays empty until
// Form_Load. The controls are children of the form, so Qt deletes them with it.
Form9002::Form9002() : ui::Form(QStringLiteral("Form9002")) {
    setCaption(QStringLiteral(" 欢迎使用最简单最好用的墨枢小灵雀财务软件/2024.01版"));
    setTwipsSize(7560, 6210);
    // Has to follow setTwipsSize, because size() is read once here. The fixed width of 7560 also
    // keeps Command4 (left 10320) and Command3 (left 10440) out of view, as the window can't be
    // widened to them.
    setFixedSize(size());

    auto link = [this](const QString& name, const QString& caption, double l, double t, double w, double h) {
        ui::LinkLabel* lab = ui::makeLink(this, name, caption, l, t, w, h);
        ui::setForeColor(lab, 0xFF8080);
        lab->onEnter = [lab] { ui::setForeColor(lab, 0xFF0000); };
        // The same value as the resting colour set above; change both together, or the link looks
        // different after the pointer's first visit.
        lab->onLeave = [lab] { ui::setForeColor(lab, 0xFF8080); };
        return lab;
    };
    auto button = [this](const QString& name, const QString& caption, double l, double t, double w, double h) {
        QPushButton* b = ui::makeButton(this, name, caption, l, t, w, h);
        b->setStyleSheet(QStringLiteral("QPushButton{background:#e0e0e0;border:1px solid #a0a0a0;}"
                                        "QPushButton:hover{background:#c0c0c0;}"));
        return b;
    };

    Label8 = link(QStringLiteral("Label8"), QStringLiteral("网页邮箱提取工具"), 720, 240, 3495, 255);
    Label5 = ui::makeLabel(this, QStringLiteral("Label5"), QStringLiteral("  墨枢财务软件"), 1920, 840, 3735, 735);
    {
        QFont f = Label5->font();
        f.setPointSize(24);
        f.setBold(true);
        Label5->setFont(f);
        ui::setForeColor(Label5, 0x8000000D);
    }
    Label3 = link(QStringLiteral("Label3"), QStringLiteral("    教程下载"), 6360, 480, 1335, 255);
    Label4 = link(QStringLiteral("Label4"), QStringLiteral("    视频演示"), 6360, 840, 1335, 255);
    Label6 = link(QStringLiteral("Label6"), QStringLiteral("    常用资料"), 6360, 1200, 1335, 255);
    Label7 = link(QStringLiteral("Label7"), QStringLiteral("    环境检测"), 6360, 1560, 1335, 255);
    Label2 = ui::makeLabel(this, QStringLiteral("Label2"), QStringLiteral("选择文件（当前文件夹）"), 1575, 2355, 4650, 375);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    ui::placeTwips(List1, 1560, 2595, 4695, 1650);
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("打开选中账套"), 1560, 4560, 1360, 400);
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("新建空白账套"), 3210, 4560, 1360, 400);
    Command5 = button(QStringLiteral("Command5"), QStringLiteral("示例账套下载"), 4875, 4560, 1360, 400);
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), QStringLiteral("绿色版 免安装  单文件 打开即用"), 1000, 5865, 2895, 255);
    ui::setForeColor(Label1, 0x0080FF);
    // Beyond the client area, out of the mouse's reach: the keyboard reaches them, after the
    // buttons the user sees.
    Command4 = ui::makeButton(this, QStringLiteral("Command4"), QStringLiteral("打开卸载程序窗口"), 10320, 3720, 1695, 495);
    Command3 = ui::makeButton(this, QStringLiteral("Command3"), QString(), 10440, 2640, 1575, 615);
    // the keyboard starts in the file list and goes on to the buttons under it, then to those
    // beyond the edge
    setTabOrder(List1, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command5);
    setTabOrder(Command5, Command4);
    setTabOrder(Command4, Command3);

    Label8->onClick = [this] { Label8_Click(); };
    Label3->onClick = [this] { Label3_Click(); };
    Label4->onClick = [this] { Label4_Click(); };
    Label6->onClick = [this] { Label6_Click(); };
    Label7->onClick = [this] { Label7_Click(); };
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { Command1_Click(); });
    // Enter on a chosen file opens it, as the double click does.
    List1->installEventFilter(this);
}

// Sees the list's events before the list does. It only moves the current row on focus and lets
// that event go on, but keeps Enter for itself when there is a current item.
bool Form9002::eventFilter(QObject* watched, QEvent* e) {
    // Tabbing into the list puts the keyboard on its first file, so Enter has one to open.
    if (watched == List1 && e->type() == QEvent::FocusIn && !List1->currentItem() && List1->count() > 0)
        List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    if (watched == List1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && List1->currentItem()) {
            // the keyboard's current file counts as chosen, as a click would make it
            List1->currentItem()->setSelected(true);
            // Selecting has to come first: Command1_Click reads the name through listText, which
            // is empty for an item that is current but not selected. Returning true then keeps the
            // list from handling the same key.
            Command1_Click();
            return true;
        }
    }
    return ui::Form::eventFilter(watched, e);
}

// Centres the window across and sets it a little above the middle: with a screen height of 16200
// and a window height of 6210 twips, the top is 9990 / 2.9, about 3444, where the exact middle
// would be 4995. The list is cleared before filling, since Command5_Click calls this again and the
// names would otherwise appear twice. Clearing also drops the user's selection.
void Form9002::Form_Load() {
    const int sw = ui::screenWidthTwips(), sh = ui::screenHeightTwips();
    move(ui::twips((sw - twipsWidth()) / 2), ui::twips((sh - twipsHeight()) / 2.9));
    List1->clear();
    List1->addItems(app::listAccountSetFiles(sys::programFolder()));
}

// Being current isn't enough. Right after the window appears, row 0 is current but not selected,
// so this returns an empty string and the open button asks for a choice; a click or Enter selects
// the item and its text comes back.
QString Form9002::listText() const {
    const QListWidgetItem* item = List1->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// Makes the file current and, by setCurrentItem's default, selected too, so listText then returns
// it. Needs the whole name; without a match it returns false and leaves the list as it was.
bool Form9002::selectFile(const QString& name) {
    const auto found = List1->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    List1->setCurrentItem(found.first());
    return true;
}

void Form9002::showEvent(QShowEvent* e) {
    ui::Form::showEvent(e);
    // the file list has the keyboard, on its first file: Enter opens it
    if (!List1->currentItem() && List1->count() > 0) List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    List1->setFocus();
}

// Hides the window once a name is chosen, then takes one of two ways: a database choice is checked
// and its path stored, while other names open as workbooks from the program folder. The window
// comes back when the path check fails or no database window is hooked in.
void Form9002::Command1_Click() {
    const QString name = listText();
    if (name.isEmpty()) {
        ui::MsgBox(QStringLiteral("提示，请先选择要打开的账套文件。"), ui::vbOKOnly | ui::vbSystemModal);
        return;
    }
    Hide();
    if (app::isDatabaseChoice(name)) {
        QString problem;
        const QString path = app::checkedDatabasePath(name, &problem);
        if (path.isEmpty()) {
            ui::MsgBox(problem, ui::vbOKOnly | ui::vbSystemModal);
            Show();
            return;
        }
        // Stored before the hook runs, so that the database window can find the path in the shared
        // state.
        app::state().params.g_mdbPath = path;
        if (app::hooks().showDatabaseWindow) {
            app::hooks().showDatabaseWindow();
        } else {
            app::runHook(ui::facadeTalk(), {}, QStringLiteral("数据库格式账套的主窗口"));
            Show();
        }
        return;
    }
    app::openWorkbookAccountSet(QDir(sys::programFolder()).filePath(name), app::OpeningKind::StartWindow);
}

void Form9002::Command2_Click() {
    Hide();
    if (app::hooks().showFormatChoice) {
        app::hooks().showFormatChoice();
        return;
    }
    // Without the format choice the workbook wizard is the only way.
    ui::form<Form9003>().Show();
}

void Form9002::Command3_Click() { app::runHook(ui::facadeTalk(), app::hooks().showFirstUseGuide, QStringLiteral("首次使用功能导航")); }

void Form9002::Command4_Click() {
    ui::MsgBox(QStringLiteral("提示：本机安装或卸载程序请使用系统自带的软件管理工具。"), ui::vbOKOnly | ui::vbSystemModal);
}

// Fetches only the sample files that aren't in the program folder yet, so an existing one, perhaps
// already edited, isn't overwritten. With the first present and the second missing, one fetch runs
// and copied holds one name. The caption shows progress meanwhile and is put back on each way out.
void Form9002::Command5_Click() {
    Command5->setText(QStringLiteral("下载中..."));
    const QDir folder(sys::programFolder());
    const std::pair<QString, QString> files[] = {{app::kSampleServerPath, app::kSampleFileName},
                                                 {app::kSampleWorkbookServerPath, app::kSampleWorkbookName}};
    bool allThere = true;
    for (const auto& f : files) allThere = allThere && QFileInfo::exists(folder.filePath(f.second));
    if (allThere) {
        Command5->setText(QStringLiteral("示例账套下载"));
        ui::MsgBox(QStringLiteral("提示，当前文件夹中已有示例账套，不需要再下载，本过程将结束。"), ui::vbOKOnly | ui::vbSystemModal);
        return;
    }
    // Without a download server the sample comes from the installed template folder: the
    // message says so and names what landed where, rather than a download that never was.
    QStringList copied;
    bool downloaded = false;
    QString failure;
    for (const auto& f : files) {
        if (QFileInfo::exists(folder.filePath(f.second))) continue;
        const net::FetchResult r = net::fetchPath(f.first, folder.filePath(f.second));
        if (!r.ok) {
            // Only the first failure is kept for the message, and the loop goes on, so one failed
            // file doesn't stop the other from arriving.
            if (failure.isEmpty()) failure = net::failureText(r, QStringLiteral("网络存在问题，文件下载未成功。"));
            continue;
        }
        copied << f.second;
        downloaded = downloaded || r.server;
    }
    Command5->setText(QStringLiteral("示例账套下载"));
    if (!failure.isEmpty()) {
        ui::MsgBox(failure, ui::vbOKOnly | ui::vbSystemModal);
        // One file may have landed although the other failed; the list is read again so that it
        // shows up.
        if (!copied.isEmpty()) Form_Load();
        return;
    }
    const QString opening = QStringLiteral("\r\n  如需要打开示例账套可在关闭当前提示后，在列表框中选择账套后使用【打开选中账套】按钮打开。");
    ui::MsgBox((downloaded ? QStringLiteral("  示例账套下载完成。")
                           : QStringLiteral("  示例账套已从本机模板文件夹复制到程序文件夹“%1”：%2。")
                                 .arg(QDir::toNativeSeparators(folder.path()), copied.join(QStringLiteral("、"))))
                   + opening,
               ui::vbOKOnly | ui::vbSystemModal);
    Form_Load();
}

void Form9002::Label3_Click() { app::openSiteLink(ui::facadeTalk(), app::helpSite(), QStringLiteral("/9000052.htm")); }
void Form9002::Label4_Click() { app::openSiteLink(ui::facadeTalk(), app::downloadServer(), QStringLiteral("/")); }
void Form9002::Label6_Click() { app::runHook(ui::facadeTalk(), app::hooks().showHelpDownloads, QStringLiteral("常用资料")); }

void Form9002::Label8_Click() {
    // cleared first, so that the tool's copy is the only thing left to paste
    if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
    app::runHook(ui::facadeTalk(), app::hooks().showEmailTool, QStringLiteral("网页邮箱提取工具"));
}

// Puts the list of installed programs on the clipboard and analyses that same text. Findings add
// up: WPS without the VBA module shows Form9006, and if Office is there too, a message follows.
// Office without WPS reports nothing here.
void Form9002::Label7_Click() {
    const QString text = app::installedProgramsText(app::installedPrograms());
    if (QClipboard* c = QGuiApplication::clipboard()) {
        c->clear();
        c->setText(text);
    }
    const app::EnvironmentFindings f = app::analyseInstalledPrograms(text);
    bool reported = false;
    if (f.wps) {
        if (!f.vbaModule) {
            ui::form<Form9006>().Show();
            reported = true;
        }
        if (f.office) {
            ui::MsgBox(f.vbaModule ? app::bothProgramsWithModuleText() : app::bothProgramsWithoutModuleText(),
                       ui::vbOKOnly | ui::vbSystemModal);
            reported = true;
        }
    }
    if (f.securitySuite) {
        ui::MsgBox(app::securitySuiteText(), ui::vbOKOnly | ui::vbSystemModal);
        reported = true;
    }
    // A g_batchCheck of -1 suppresses only this closing message; the findings above are still
    // shown. The reported flag lets the text differ between a check that found something and one
    // that didn't.
    if (app::state().flags.g_batchCheck != -1)
        ui::MsgBox(app::environmentCheckDoneText(reported), ui::vbOKOnly | ui::vbSystemModal);
}

// With another of the three windows visible, only this one closes and cancel stays untouched.
// Otherwise the program is about to end, so open workbooks are offered for saving first; a false
// answer sets cancel to 1 and keeps the window. A form that is loaded but hidden doesn't count as
// up, while a minimised one does.
void Form9002::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(unloadMode);
    const bool othersUp = (ui::isLoaded<Form9003>() && ui::form<Form9003>().isVisible())
        || (ui::isLoaded<Form9004>() && ui::form<Form9004>().isVisible())
        || (ui::isLoaded<Form9000>() && ui::form<Form9000>().isVisible());
    if (othersUp) return;
    if (!app::askToSaveOpenWorkbooks()) {
        cancel = 1;
        return;
    }
    app::endProgram();
}
