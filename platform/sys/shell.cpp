#include "platform/sys/shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace sys {
namespace {
QString* g_recorder = nullptr;
bool g_recorderOpens = true;

// The local file a target names: a file: address or a path; empty for anything else.
QString localPath(const QString& target) {
    const QString t = target.trimmed();
    const QUrl url(t);
    if (url.isLocalFile()) return url.toLocalFile();
    if (!url.scheme().isEmpty() && url.scheme().size() > 1) return QString();   // "C:\x" has a one-letter scheme
    return t;
}

bool programExtension(const QString& path) {
    static const QStringList extensions = {
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("msi"),
        QStringLiteral("msp"), QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("cpl"), QStringLiteral("ps1"),
        QStringLiteral("vbs"), QStringLiteral("vbe"), QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("wsf"),
        QStringLiteral("wsh"), QStringLiteral("hta"), QStringLiteral("jar"), QStringLiteral("lnk"), QStringLiteral("reg"),
        QStringLiteral("dll"), QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("run"), QStringLiteral("bin"),
        QStringLiteral("appimage"), QStringLiteral("desktop"), QStringLiteral("py"), QStringLiteral("pl"),
        QStringLiteral("rb"), QStringLiteral("command"), QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("so")};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}
} // namespace

void setShellRecorder(QString* lastTarget, bool opens) {
    g_recorder = lastTarget;
    g_recorderOpens = opens;
}

bool isExecutableFile(const QString& target) {
    const QString path = localPath(target);
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    if (info.isDir()) return false;
    if (programExtension(info.fileName())) return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    return head.startsWith("\x7f" "ELF") || head.startsWith("MZ") || head.startsWith("#!");
}

LinkTarget classifyLinkTarget(const QString& target) {
    if (isExecutableFile(target)) return LinkTarget::Executable;
    const QUrl url(target.trimmed());
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) ? !url.host().isEmpty()
                                                                                                : scheme == QLatin1String("mailto")))
        return LinkTarget::Web;
    return LinkTarget::Ask;
}

bool openInDefaultProgram(const QString& target) {
    if (target.trimmed().isEmpty() || isExecutableFile(target)) return false;
    if (g_recorder) {
        *g_recorder = target;
        return g_recorderOpens;
    }
    QUrl url;
    if (QFileInfo::exists(target)) url = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    else url = QUrl::fromUserInput(target);
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace sys
