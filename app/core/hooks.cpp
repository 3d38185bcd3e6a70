/*
 * Holds the two tables of callbacks through which start-up and the main panel reach other windows,
 * and opens web links or the help pages replacing them. The tables start out empty and are filled
 * through hooks() and panelHooks(); callers here test a callback before using it. Site addresses
 * come from environment variables, and both link functions end in openAddressOrPage, which decides
 * between address, local page and message.
 */
#include "app/core/hooks.h"

#include "sheetlayout/voucherprotection.h"

#include "platform/net/net.h"
#include "platform/sys/paths.h"
#include "platform/sys/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace app {

Hooks& hooks() {
    // Built on the first call, so it is ready whenever a caller asks, and every caller shares the
    // same instance.
    static Hooks h;
    return h;
}

PanelHooks& panelHooks() {
    static PanelHooks h;
    return h;
}

void runHook(const ui::Talk& talk, const std::function<void()>& hook, const QString& what) {
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (hook) {
        hook();
        return;
    }
    talk.tell(QStringLiteral("提示：“%1”在当前版本中暂未提供。").arg(what), ui::vbOKOnly | ui::vbSystemModal);
}

net::FetchResult fetchFile(const QString& serverPath, const QString& localPath) { return net::fetchPath(serverPath, localPath); }

QList<sys::InstalledProgram> installedPrograms() {
    // A hook that is set replaces the system scan entirely, even when it returns an empty list.
    if (hooks().installedPrograms) return hooks().installedPrograms();
    return sys::installedPrograms();
}

void bringSpreadsheetToFront() {
    // Without a hook this does nothing and, unlike runHook, shows no message.
    if (hooks().bringSpreadsheetToFront) hooks().bringSpreadsheetToFront();
}

void endProgram() {
    // a lift held by an open window must not outlive the program in the saved file
    layout::protection::restoreLifts();
    if (hooks().endProgram) {
        hooks().endProgram();
        return;
    }
    // Only asks the event loop to stop; control returns to the caller, and the code after the call
    // still runs.
    QCoreApplication::exit(0);
}

// The variables are read anew at each call, and an unset one gives an empty string, which the link
// functions take as no address.
QString downloadServer() { return qEnvironmentVariable("ZHANGTAO_DOWNLOAD_SERVER"); }
QString helpSite() { return qEnvironmentVariable("ZHANGTAO_HELP_SITE"); }
QString makerSite() { return qEnvironmentVariable("ZHANGTAO_MAKER_SITE"); }
QString userGroupPage() { return qEnvironmentVariable("ZHANGTAO_USER_GROUP_PAGE"); }

QString installerShareLink() { return qEnvironmentVariable("ZHANGTAO_INSTALLER_LINK"); }
QString howToSite() { return qEnvironmentVariable("ZHANGTAO_HOWTO_SITE"); }
QString shopPage() { return qEnvironmentVariable("ZHANGTAO_SHOP_PAGE"); }
QString supportContact() { return qEnvironmentVariable("ZHANGTAO_SUPPORT_CONTACT"); }
QString wechatAccount() { return qEnvironmentVariable("ZHANGTAO_WECHAT_ACCOUNT"); }

const QList<LocalHelpLink>& localHelpLinks() {
    // Keys must equal the path passed to openSiteLink character for character, slashes included:
    // "//jc.zip" is found, "/jc.zip" is not.
    static const QList<LocalHelpLink> links = {
        {QStringLiteral("/9000052.htm"), QStringLiteral("index.html")},
        {QStringLiteral("/jc.rar"), QStringLiteral("index.html")},
        {QStringLiteral("//jc.zip"), QStringLiteral("index.html")},
        {QStringLiteral("/protectedview.htm"), QStringLiteral("macros.html")},
        {QStringLiteral("/enablemacro.htm"), QStringLiteral("macros.html")},
        {QStringLiteral("/article/154b463113fbf228ca8f41ba.html"), QStringLiteral("auxiliary.html")},
        {kShopPageLink, QStringLiteral("attachments.html")},
    };
    return links;
}

QString localHelpPage(const QString& key) {
    for (const LocalHelpLink& l : localHelpLinks())
        if (l.key == key) return l.page;
    return QString();
}

QString notOpenedText(const QString& target) {
    const QFileInfo file(target);
    // Both folders are made absolute and cleaned, so that the same place written differently still
    // compares equal.
    const QString help = QDir::cleanPath(QFileInfo(sys::helpFolder()).absoluteFilePath());
    const QString folder = QDir::cleanPath(file.absolutePath());
    // The added slash keeps out sibling folders: for a help folder ending in "help", a file in
    // "help2" does not match, one in "help/img" does. A web address is not an absolute file path
    // and gets the general message below.
    if (file.isAbsolute() && (folder == help || folder.startsWith(help + QLatin1Char('/'))))
        return QStringLiteral("提示：电脑上没有可以打开网页的默认程序（浏览器），无法打开本地帮助页面。\r\n"
                              "帮助页面在：%1\r\n可以在装有浏览器的电脑上打开它（连同所在的文件夹）。")
            .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    return QStringLiteral("提示：无法打开“%1”，电脑上没有可以打开它的默认程序。").arg(target);
}

namespace {

void tellSystem(const ui::Talk& talk, const QString& text) { talk.tell(text, ui::vbOKOnly | ui::vbSystemModal); }

void openAddressOrPage(const ui::Talk& talk, const QString& address, const QString& localKey, const QString& what) {
    // A configured address settles the matter: if it fails to open, the user is told, and the
    // local page is not tried.
    if (!address.isEmpty()) {
        if (!sys::openInDefaultProgram(address)) tellSystem(talk, notOpenedText(address));
        return;
    }
    const QString page = localKey.isEmpty() ? QString() : localHelpPage(localKey);
    if (page.isEmpty()) {
        tellSystem(talk, what.isEmpty() ? QStringLiteral("提示：尚未设置网站地址，无法打开此链接。")
                            : QStringLiteral("提示：尚未设置网站地址，无法打开“%1”。").arg(what));
        return;
    }
    const QString file = QDir(sys::helpFolder()).filePath(page);
    // Checked before opening, so that a missing page is not reported as a missing browser.
    if (!QFileInfo(file).isFile()) {
        tellSystem(talk, QStringLiteral("提示：尚未设置网站地址，本地帮助页面“%1”也不存在。").arg(QDir::toNativeSeparators(file)));
        return;
    }
    if (!sys::openInDefaultProgram(file)) tellSystem(talk, notOpenedText(file));
}

} // namespace

void openSiteLink(const ui::Talk& talk, const QString& site, const QString& path, const QString& what) {
    // Trailing slashes are dropped because the paths bring their own; a site ending in "/" joined
    // to "/jc.rar" would otherwise have two.
    QString base = site;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    // The test is on site, not on the joined text: with no site, the bare path would look like an
    // address and the local page would never be reached.
    openAddressOrPage(talk, site.isEmpty() ? QString() : base + path, path, what);
}

void openConfiguredLink(const ui::Talk& talk, const QString& address, const QString& localKey, const QString& what) {
    // Trimming makes a setting of blanks count as none, so the local page is used.
    openAddressOrPage(talk, address.trimmed(), localKey, what);
}

} // namespace app
