/*
 * Four links, each tied to its click handler by a lambda, lead to help and setup material. Two
 * handlers go through the app's link helpers, one runs a hook, and one opens the control download
 * page.
 */
#include "service/ui/form9005.h"

#include "app/core/hooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "service/hooks.h"
#include "service/ui/pages.h"

namespace serviceui {

// The links are created in screen order, not in the order of their names. Tops start at 360 and
// rise by 480, so the fourth link sits at 360 + 3 × 480 = 1800.
Form9005::Form9005() : LinkPage(QStringLiteral("Form9005"), LinkHighlight::Bold) {
    setCaption(QStringLiteral("软件帮助有关："));
    Label3 = addLink(QStringLiteral("Label3"), QStringLiteral("1、使用帮助下载  "), 480, 360, 5400, 300, [this] { Label3_Click(); });
    Label1 = addLink(QStringLiteral("Label1"), QStringLiteral("2、office2010安装程序下载（推荐使用此版本）"), 480, 840, 5400, 300,
                     [this] { Label1_Click(); });
    Label4 = addLink(QStringLiteral("Label4"), QStringLiteral("3、WPS用户首次使用时vba宏模块下载安装（必需）"), 480, 1320, 5400, 300,
                     [this] { Label4_Click(); });
    Label5 = addLink(QStringLiteral("Label5"), QStringLiteral("3、控件下载安装工具（有控件问题时下载安装用）"), 480, 1800, 5400, 300,
                     [this] { Label5_Click(); });
    setTwipsSize(6360, 2640);
}

void Form9005::Label3_Click() { app::openSiteLink(ui::facadeTalk(), app::downloadServer(), QStringLiteral("//jc.zip"), QStringLiteral("使用帮助")); }

void Form9005::Label1_Click() {
    app::openConfiguredLink(ui::facadeTalk(), app::installerShareLink(), QString(), QStringLiteral("office2010安装程序下载"));
}

void Form9005::Label4_Click() { app::runHook(ui::facadeTalk(), service::hooks().showMacroHint, QStringLiteral("vba宏模块下载安装提示")); }

void Form9005::Label5_Click() { showControlDownload(false); }

} // namespace serviceui
