#include "platform/net/net.h"

#include "platform/sys/files.h"
#include "platform/sys/paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace net {

namespace {

QString& server() {
    static QString address = qEnvironmentVariable("ZHANGTAO_DOWNLOAD_SERVER").trimmed();
    return address;
}

int& timeout() {
    static int ms = 60000;
    return ms;
}

// A name that stays inside the folder it is joined to.
bool safeRelativeName(const QString& name) {
    if (name.trimmed().isEmpty()) return false;
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/')) || n.contains(QLatin1Char(':'))) return false;
    for (const QString& part : n.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    return true;
}

QString normalised(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

// Copies through a temporary file beside the target, so that the target either appears whole
// or not at all.
QString copyAtomically(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("无法读取模板文件“%1”：%2").arg(from, in.errorString());
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return QStringLiteral("无法写入文件“%1”：%2").arg(to, out.errorString());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFile::NoError) {
            out.cancelWriting();
            return QStringLiteral("读取模板文件“%1”时出错：%2").arg(from, in.errorString());
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return QStringLiteral("写入文件“%1”时出错：%2").arg(to, out.errorString());
        }
    }
    if (!out.commit()) return QStringLiteral("无法保存文件“%1”：%2").arg(to, out.errorString());
    return QString();
}

// What one GET left when it ended.
struct Transfer {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    QByteArray contentType;
    bool timedOut = false;
    bool stopped = false;   // `stop` said so
    bool refused = false;   // `take` or `announced` said so
};

// What the network layer may hold of a reply before `take` has seen it. Without a bound it reads
// a chunked reply that never pauses into memory without handing any of it on, so neither a
// size limit nor the timeout could act until the sender stopped.
constexpr qint64 kReadBuffer = 256 * 1024;

// One GET, waited for in a local event loop so the windows stay live. `take` gets the data as
// it comes and the rest at the end; `announced` the announced length; either returning false
// aborts the read, as do the timeout and `stop` (asked every 30 ms).
Transfer get(const QNetworkRequest& request, int timeoutMs, const std::function<bool(const QByteArray&)>& take,
             const std::function<bool(qint64)>& announced = {}, const std::function<bool()>& stop = {}) {
    QNetworkAccessManager manager;
    QElapsedTimer started;
    started.start();
    QNetworkReply* reply = manager.get(request);
    reply->setReadBufferSize(kReadBuffer);
    Transfer t;
    if (announced)
        QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
            if (!announced(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong())) {
                t.refused = true;
                reply->abort();
            }
        });
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        if (t.refused || t.timedOut) return;
        if (!take(reply->readAll())) {
            t.refused = true;
            reply->abort();
        } else if (started.elapsed() > timeoutMs) {
            // a reply that keeps the loop busy still ends on time
            t.timedOut = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { t.timedOut = true; reply->abort(); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (stop && stop()) {
            t.stopped = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (stop) poll.start(30);
    if (!reply->isFinished()) loop.exec();
    timer.stop();
    poll.stop();
    if (!t.refused && !t.timedOut && !t.stopped) t.refused = !take(reply->readAll());
    t.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    t.error = reply->error();
    t.errorString = reply->errorString();
    t.contentType = reply->rawHeader("Content-Type");
    reply->deleteLater();
    return t;
}

// What a download left: empty when the file arrived, else why not, and whether the cause lay on
// this computer (the file could not be written) rather than with the server.
struct Downloaded {
    QString failure;
    bool local = false;
};

Downloaded download(const QUrl& url, const QString& to) {
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return {QStringLiteral("无法写入文件“%1”：%2").arg(to, out.errorString()), true};
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // a failed write is reported once the transfer ends, not by aborting it
    bool writeFailed = false;
    const Transfer t = get(request, timeout(), [&](const QByteArray& chunk) {
        if (out.write(chunk) != chunk.size()) writeFailed = true;
        return true;
    });
    Downloaded d;
    if (t.timedOut) d.failure = QStringLiteral("从下载服务器获取“%1”超时").arg(url.toString());
    else if (t.error != QNetworkReply::NoError)
        d.failure = t.status == 404 ? QStringLiteral("下载服务器上没有“%1”").arg(url.toString())
                                    : QStringLiteral("从下载服务器获取“%1”失败：%2").arg(url.toString(), t.errorString);
    else if (t.status != 0 && t.status != 200) d.failure = QStringLiteral("下载服务器对“%1”的回应为 %2").arg(url.toString()).arg(t.status);
    else if (writeFailed) d = {QStringLiteral("写入文件“%1”时出错：%2").arg(to, out.errorString()), true};
    if (!d.failure.isEmpty()) {
        out.cancelWriting();
        return d;
    }
    if (!out.commit()) return {QStringLiteral("无法保存文件“%1”：%2").arg(to, out.errorString()), true};
    return d;
}

} // namespace

QString serverAddress() { return server(); }
void setServerAddress(const QString& address) { server() = address.trimmed(); }
int timeoutMs() { return timeout(); }
void setTimeoutMs(int ms) { timeout() = ms > 0 ? ms : 60000; }

namespace {

QString serverPathName(const QString& fileName) {
    QString name = normalised(fileName);
    while (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
    return name;
}

// Why nothing can be written into `destFolder` (or, when it is still to be made, the nearest
// folder there, which it would be made in); the installed template's size is the room needed.
QString destinationProblem(const QString& name, const QString& destFolder) {
    const QFileInfo installed(sys::joinPath(sys::templateFolder(), name));
    QString folder = QFileInfo(destFolder).absoluteFilePath();
    while (!QFileInfo::exists(folder)) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder) break;
        folder = up;
    }
    return sys::folderWriteProblem(folder, installed.isFile() ? installed.size() : 1);
}

// With no download server to ask, the template folder or the file missing from it.
QString templateProblem(const QString& name, const std::optional<QString>& server) {
    if (!(server ? server->trimmed() : serverAddress()).isEmpty()) return QString();
    const QString folder = QDir::toNativeSeparators(sys::templateFolder());
    if (!QFileInfo(sys::templateFolder()).isDir()) {
        QString p = QStringLiteral("模板文件夹“%1”不存在").arg(folder);
        if (qEnvironmentVariableIsSet("ZHANGTAO_TEMPLATES")) p += QStringLiteral("（由环境变量 ZHANGTAO_TEMPLATES 指定）");
        return p + QStringLiteral("，也没有设置下载服务器");
    }
    if (!QFileInfo(sys::joinPath(sys::templateFolder(), name)).isFile())
        return QStringLiteral("模板文件夹“%1”中没有文件“%2”，也没有设置下载服务器").arg(folder, name);
    return QString();
}

} // namespace

QString localProblem(const QString& fileName, const QString& destFolder, const std::optional<QString>& server) {
    const QString name = serverPathName(fileName);
    if (const QString p = destinationProblem(name, destFolder); !p.isEmpty()) return p;
    return templateProblem(name, server);
}

QString failureText(const FetchResult& r, const QString& networkText, const QString& localEnd) {
    if (r.ok) return QString();
    if (r.server && !r.local) return r.message.isEmpty() ? networkText : networkText + QLatin1Char('\n') + r.message;
    return r.message + localEnd;
}

FetchResult fetch(const QString& fileName, const QString& destFolder, const QString& localName,
                  const std::optional<QString>& server) {
    FetchResult r;
    // every way out below but the server's own answer is a cause on this computer
    r.local = true;
    const QString name = normalised(fileName);
    const QString local = localName.isEmpty() ? QFileInfo(name).fileName() : localName;
    r.path = QDir(destFolder).filePath(local);
    if (!safeRelativeName(name) || !safeRelativeName(local) || local.contains(QLatin1Char('/')) || local.contains(QLatin1Char('\\'))) {
        r.message = QStringLiteral("文件名“%1”无效，不能获取。").arg(localName.isEmpty() ? fileName : localName);
        return r;
    }
    if (QFileInfo::exists(r.path)) {
        r.message = QStringLiteral("文件“%1”已经存在，没有覆盖。").arg(r.path);
        return r;
    }
    if (const QString problem = destinationProblem(name, destFolder); !problem.isEmpty()) {
        r.message = QStringLiteral("%1，无法获取文件“%2”。").arg(problem, name);
        return r;
    }
    if (const QString problem = templateProblem(name, server); !problem.isEmpty()) {
        // the file's name is in the problem when the folder is there without it
        r.message = problem.contains(QStringLiteral("“%1”").arg(name)) ? problem + QStringLiteral("，无法获取该文件。")
                                                                      : QStringLiteral("%1，无法获取文件“%2”。").arg(problem, name);
        return r;
    }
    if (!QDir().mkpath(destFolder)) {
        r.message = QStringLiteral("无法创建文件夹“%1”。").arg(destFolder);
        return r;
    }

    const QString installed = sys::joinPath(sys::templateFolder(), name);
    if (QFileInfo(installed).isFile()) {
        r.source = installed;
        r.message = copyAtomically(installed, r.path);
        r.ok = r.message.isEmpty();
        r.local = !r.ok;
        return r;
    }

    const QString base = server ? server->trimmed() : serverAddress();
    QUrl url(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
    url = url.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(name, "/"))));
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        r.message = QStringLiteral("下载服务器地址“%1”无效，应以 http:// 或 https:// 开头。").arg(base);
        return r;
    }
    r.source = url.toString();
    r.server = true;
    const Downloaded d = download(url, r.path);
    if (!d.failure.isEmpty()) {
        r.local = d.local;
        r.message = QStringLiteral("模板文件夹中没有文件“%1”，%2。").arg(name, d.failure);
        return r;
    }
    r.local = false;
    r.ok = true;
    return r;
}

PageLimits pageLimits() {
    PageLimits l;
    if (const int ms = qEnvironmentVariableIntValue("ZHANGTAO_PAGE_TIMEOUT_MS"); ms > 0) l.timeoutMs = ms;
    bool ok = false;
    const qint64 bytes = qEnvironmentVariable("ZHANGTAO_PAGE_MAX_BYTES").toLongLong(&ok);
    if (ok && bytes > 0) l.maxBytes = bytes;
    return l;
}

QString pageAddress(const QString& typed) {
    QString text = typed.trimmed();
    if (text.isEmpty()) return QString();
    // "host:8080/x" names a port, not a scheme
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9])"));
    if (!scheme.match(text).hasMatch()) text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return QString();
    const QString s = url.scheme().toLower();
    if (s != QLatin1String("http") && s != QLatin1String("https")) return QString();
    return text;
}

PageResult fetchPage(const QString& address, const PageLimits& limits, const std::function<bool()>& stop) {
    PageResult r;
    r.address = address;
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        r.reason = QStringLiteral("网址无效");
        return r;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    request.setTransferTimeout(0);
    QByteArray body;
    const Transfer t = get(
        request, limits.timeoutMs,
        [&](const QByteArray& chunk) {
            body += chunk;
            return body.size() <= limits.maxBytes;
        },
        [&](qint64 size) { return size <= limits.maxBytes; }, stop);
    const bool tooLarge = t.refused || body.size() > limits.maxBytes;
    if (t.stopped) r.reason = QStringLiteral("已停止");
    else if (t.timedOut) r.reason = QStringLiteral("超过 %1 秒没有读完").arg(limits.timeoutMs / 1000.0);
    else if (tooLarge)
        r.reason = QStringLiteral("网页大于 %1").arg(limits.maxBytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(limits.maxBytes / (1024.0 * 1024.0))
                                                                                   : QStringLiteral("%1 字节").arg(limits.maxBytes));
    else if (t.error == QNetworkReply::TooManyRedirectsError) r.reason = QStringLiteral("重定向超过 %1 次").arg(limits.maxRedirects);
    else if (t.status >= 400) r.reason = QStringLiteral("HTTP %1").arg(t.status);
    else if (t.error != QNetworkReply::NoError) {
        r.reason = QStringLiteral("没有回应（%1）").arg(t.errorString);
    } else if (t.status >= 300) {
        r.reason = QStringLiteral("重定向未能跟随（HTTP %1）").arg(t.status);
    }
    r.stopped = t.stopped;
    r.contentType = t.contentType;
    if (!r.reason.isEmpty()) return r;
    r.ok = true;
    r.body = body;
    return r;
}

bool fetchTo(const QString& serverPath, const QString& localPath, const std::optional<QString>& server) {
    return fetchPath(serverPath, localPath, server).ok;
}

FetchResult fetchPath(const QString& serverPath, const QString& localPath, const std::optional<QString>& server) {
    const QFileInfo local(localPath);
    return fetch(serverPathName(serverPath), local.absolutePath(), local.fileName(), server);
}

} // namespace net
