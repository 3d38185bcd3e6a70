#include "app/core/hooks.h"

#include "workbook/layout/voucherprotection.h"

#include "platform/net/net.h"
#include "platform/sys/paths.h"
#include "platform/sys/shell.h"
#include "platform/ui/core/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace app {

Hooks& hooks() {
    static Hooks h;
    return h;
}

PanelHooks& panelHooks() {
    static PanelHooks h;
    return h;
}

void runHook(const std::function<void()>& hook, const QString& what) {
    if (hook) {
        hook();
        return;
    }
    ui::MsgBox(QStringLiteral("提示：“%1”在当前版本中暂未提供。").arg(what), ui::vbOKOnly | ui::vbSystemModal);
}

bool fetchFile(const QString& serverPath, const QString& localPath) { return net::fetchTo(serverPath, localPath); }

QList<sys::InstalledProgram> installedPrograms() {
    if (hooks().installedPrograms) return hooks().installedPrograms();
    return sys::installedPrograms();
}

void bringSpreadsheetToFront() {
    if (hooks().bringSpreadsheetToFront) hooks().bringSpreadsheetToFront();
}

void endProgram() {
    // a lift held by an open window must not outlive the program in the saved file
    layout::protection::restoreLifts();
    if (hooks().endProgram) {
        hooks().endProgram();
        return;
    }
    QCoreApplication::exit(0);
}

QString downloadServer() { return qEnvironmentVariable("ZHANGTAO_DOWNLOAD_SERVER"); }
QString helpSite() { return qEnvironmentVariable("ZHANGTAO_HELP_SITE"); }
QString makerSite() { return qEnvironmentVariable("ZHANGTAO_MAKER_SITE"); }
QString userGroupPage() { return qEnvironmentVariable("ZHANGTAO_USER_GROUP_PAGE"); }
QString supportContact() { return qEnvironmentVariable("ZHANGTAO_SUPPORT_CONTACT"); }

void openSiteLink(const QString& site, const QString& path, const QString& what) {
    if (site.isEmpty()) {
        ui::MsgBox(what.isEmpty() ? QStringLiteral("提示：尚未设置网站地址，无法打开此链接。")
                                  : QStringLiteral("提示：尚未设置网站地址，无法打开“%1”。").arg(what),
                   ui::vbOKOnly | ui::vbSystemModal);
        return;
    }
    QString base = site;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    sys::openInDefaultProgram(base + path);
}

} // namespace app
