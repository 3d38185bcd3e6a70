#include "platform/sys/shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace sys {
namespace {
QString* g_recorder = nullptr;
bool g_recorderOpens = true;
std::function<void(const QString&)> g_lateFailure;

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
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// How long the desktop's opener is given to say that nothing could take the target. One that
// has handed it on ends at once; one that runs the program itself keeps going while it runs.
constexpr int kOpenerVerdictMs = 2500;

// The desktop's opener says with its exit code whether a program took the target (no browser
// installed: it ends with an error), where QDesktopServices only starts it and reports success.
bool runDesktopOpener(const QString& opener, const QString& argument) {
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({argument});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QTimer verdict;
    verdict.setSingleShot(true);
    QObject::connect(&verdict, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) loop.quit();
    });
    process->start();
    verdict.start(kOpenerVerdictMs);
    // the windows repaint meanwhile; a click waits for the verdict
    if (process->state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() == QProcess::NotRunning) {
        const bool opened = process->error() != QProcess::FailedToStart && process->exitStatus() == QProcess::NormalExit &&
                            process->exitCode() == 0;
        delete process;
        return opened;
    }
    // still running: it runs the program for the target, or is slow to find none; a failure
    // it ends with later is told through the late handler
    QObject::connect(process, &QProcess::finished, process, [process, argument](int code, QProcess::ExitStatus status) {
        if ((status != QProcess::NormalExit || code != 0) && g_lateFailure) g_lateFailure(argument);
        process->deleteLater();
    });
    return true;
}
#endif

} // namespace

void setLateOpenFailureHandler(std::function<void(const QString& target)> handler) { g_lateFailure = std::move(handler); }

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
    if (!url.isValid()) return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) return runDesktopOpener(opener, url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded));
#endif
    return QDesktopServices::openUrl(url);
}

} // namespace sys
