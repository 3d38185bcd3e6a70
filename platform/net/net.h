#pragma once
// The "download" layer. Where the system fetched a file from its maker's download server when
// it was missing, this looks in the installed template folder first and then asks a download
// server whose address is a setting (empty by default, so nothing leaves the machine). Either
// way the file lands in the destination folder atomically (temporary file, then rename).

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace net {

struct FetchResult {
    bool ok = false;
    QString path;       // the file written (also set on failure: the file that was meant)
    QString source;     // where it came from: the template file's path or the address used
    QString message;    // empty on success, else a Chinese text fit for a message box
    bool server = false;   // the download server was asked (the template folder lacked it)
    bool local = false;    // it failed for a cause on this computer, which message names
};

// The download server's address, such as "https://example.org/files"; empty = none.
// Starts from the environment variable ZHANGTAO_DOWNLOAD_SERVER.
QString serverAddress();
void setServerAddress(const QString& address);

// How long a download may take before it counts as failed (milliseconds).
int timeoutMs();
void setTimeoutMs(int ms);

// Fetches fileName (a plain name or a relative path with "/") into destFolder under
// localName (the file name itself when empty). An existing destination file is never
// overwritten: that is reported as a failure. A partial download leaves nothing behind.
// `server` names the server to ask in place of the setting (empty: none is set).
FetchResult fetch(const QString& fileName, const QString& destFolder, const QString& localName = QString(),
                  const std::optional<QString>& server = std::nullopt);

// A server path as the account sets name it (backslashes, leading slashes) fetched to
// localPath; whether it arrived. `server` as for fetch.
bool fetchTo(const QString& serverPath, const QString& localPath, const std::optional<QString>& server = std::nullopt);
// The same with the whole result: where the file came from, or why it did not come.
FetchResult fetchPath(const QString& serverPath, const QString& localPath, const std::optional<QString>& server = std::nullopt);

// Why `fileName` cannot arrive in `destFolder` for a cause on this computer, in words for the
// user with the path (no closing stop); empty when nothing here is seen to stop it: the folder,
// or the nearest one there when it is still to be made, cannot be written or has no room for
// the installed template, or the template folder is missing and no download server is set.
// Callers that fetch into a work folder of their own folder ask it for that folder first.
QString localProblem(const QString& fileName, const QString& destFolder, const std::optional<QString>& server = std::nullopt);

// What a failed fetch tells the user, the one rule for every caller: when a download server was
// asked and did not deliver, the caller's `networkText` with the server's answer on the next
// line; otherwise the cause on this computer as `message` names it, then `localEnd` (what that
// means for the caller, when it has more to say).
QString failureText(const FetchResult& result, const QString& networkText, const QString& localEnd = QString());

// One web page read for its text (the e-mail tool): http and https only, a bounded time,
// size and number of redirects. Settings ZHANGTAO_PAGE_TIMEOUT_MS and ZHANGTAO_PAGE_MAX_BYTES
// change the first two.
struct PageLimits {
    int timeoutMs = 20000;
    qint64 maxBytes = 5 * 1024 * 1024;
    int maxRedirects = 5;
};
PageLimits pageLimits();

struct PageResult {
    bool ok = false;
    bool stopped = false;       // the caller's stop ended the read
    QString address;            // the address read (after the scheme was added)
    QByteArray body;
    QByteArray contentType;     // the answer's Content-Type header
    QString reason;             // why it was not read, in Chinese ("没有回应", "HTTP 404" ...)
};

// The address a user typed made fit to read: blanks trimmed, "http://" put in front when it
// names no scheme; empty when it is not an http or https address or not valid.
QString pageAddress(const QString& typed);

// Reads the page, waiting in a local event loop so the windows stay live. `stop`, asked every
// few milliseconds, aborts the read when it returns true.
PageResult fetchPage(const QString& address, const PageLimits& limits = pageLimits(),
                     const std::function<bool()>& stop = {});

} // namespace net
