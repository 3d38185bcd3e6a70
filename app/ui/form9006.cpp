/*
 * Tells a WPS user how to install the module that macros need, and offers its download. The
 * constructor stacks the steps downward with a running top position, and the link among them calls
 * Label10_Click. Command1_Click unloads the window, and Form_QueryUnload then shows Form9001.
 */
#include "app/ui/form9006.h"

#include "app/core/hooks.h"
#include "platform/ui/controls.h"
#include "app/ui/form9001.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"

#include <QPushButton>

Form9006::Form9006() : ui::Form(QStringLiteral("Form9006")) {
    setCaption(QStringLiteral("WPS环境下，首次运行本软件，宏模块安装提示（必须）："));
    double top = 300;
    auto line = [this, &top](const QString& name, const QString& caption) {
        QLabel* l = ui::makeLabel(this, name, caption, 360, top, 9000, 300);
        top += 420;
        return l;
    };
    Label16 = line(QStringLiteral("Label16"), QStringLiteral("    提示：软件运行过程中发现，当前电脑尚未安装wps环境下运行宏需要的vba模块，需要"));
    Label15 = line(QStringLiteral("Label15"), QStringLiteral("先下载安装vba模块再重新使用本软件打开excel文件，或双击打开excel文件并手动启用宏，"));
    Label14 = line(QStringLiteral("Label14"), QStringLiteral("具体请按以下步骤操作：(已经安装过或使用微软office的不需要再安装）"));
    Label13 = line(QStringLiteral("Label13"), QStringLiteral("    1、手工关闭所有打开的wps文档，包含关闭当前已经打开的账套文件。"));
    // The link is not made by the line helper, so it takes the current top itself and must advance
    // it by the same 420, or Label12 would cover it.
    Label10 = ui::makeLink(this, QStringLiteral("Label10"), QStringLiteral("    2、点击下载vba模块并手动保存到本地电脑。"), 360, top, 9000, 300);
    ui::setForeColor(Label10, 0xFF0000);
    Label10->onClick = [this] { Label10_Click(); };
    Label10->onEnter = [this] { ui::setBold(Label10, true); };
    Label10->onLeave = [this] { ui::setBold(Label10, false); };
    top += 420;
    Label12 = line(QStringLiteral("Label12"), QStringLiteral("    3、双击安装第二步下载的vba模块安装程序，如有异常，请先关闭或卸载杀毒软件。"));
    Label11 = line(QStringLiteral("Label11"), QStringLiteral("    4、重启本软件打开excel账套文件或双击打开excel文件后按提示启用宏。"));
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("关  闭"), 3900, top + 120, 1800, 480);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Comes last because the height depends on the rows: top ends at 3240, which puts the button
    // at 3360 and makes the window 4200 high.
    setTwipsSize(9720, top + 960);
}

void Form9006::Label10_Click() { app::openSiteLink(ui::facadeTalk(), app::downloadServer(), QStringLiteral("/wpsvba.exe")); }

void Form9006::Command1_Click() { Unload(); }

// Form9001 is shown from here rather than from Command1_Click, so it does not depend on that
// button.
void Form9006::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(cancel);
    Q_UNUSED(unloadMode);
    ui::form<Form9001>().Show();
}
