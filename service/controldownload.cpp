/*
 * Walks a fixed table of files, skips those already on disk, passes the others to a fetch function
 * one by one, and then judges the run by a second look at the disk. The numbers in warningOrder
 * are positions in the controlFiles table, so the two have to be changed together.
 */
#include "service/controldownload.h"

#include "platform/net/net.h"

#include <QDir>
#include <QFileInfo>

namespace service {

const std::vector<ControlFile>& controlFiles() {
    static const std::vector<ControlFile> files = {
        {QStringLiteral("msflxgrd.ocx"), QStringLiteral("/msflxgrd.ocx"), QStringLiteral("控件 msflxgrd.ocx 可能下载未成功。")},
        {QStringLiteral("MSCOMCTL.OCX"), QStringLiteral("/MSCOMCTL.OCX"), QStringLiteral("控件 MSCOMCTL.OCX 可能下载未成功。")},
        {QStringLiteral("tabctl32.ocx"), QStringLiteral("/tabctl32.ocx"), QStringLiteral("控件 tabctl32.ocx 可能下载未成功。")},
        {QStringLiteral("mscomct2.ocx"), QStringLiteral("/mscomct2.ocx"), QStringLiteral("控件 mscomct2.ocx 可能下载未成功。")},
        {QStringLiteral("操作说明.doc"), QStringLiteral("/kongjianzhuceshiyongshuoming.doc"),
         QStringLiteral("文件： 操作说明.doc 可能下载未成功。")},
        {QStringLiteral("墨枢控件安装助手.exe"), QStringLiteral("/doridezezideroduzevavidededi.exe"),
         QStringLiteral("文件： 墨枢控件安装助手.exe 可能下载未成功。")},
    };
    return files;
}

const std::vector<int>& warningOrder() {
    // Each row needs its index here once: a row left out gives no warning, and the run would count
    // as complete without it. An index past the table's end would be read unchecked.
    static const std::vector<int> order = {0, 1, 2, 3, 5, 4};
    return order;
}

QString controlFolder(const QString& programFolder) { return QDir(programFolder).filePath(QStringLiteral("控件注册")); }

ControlDownloadResult downloadControls(const ControlDownloadRequest& request) {
    ControlDownloadResult result;
    const QDir folder(controlFolder(request.programFolder));
    if (!folder.exists()) QDir().mkpath(folder.path());
    // The default fetch swaps the arguments, since net::fetchTo takes the server last.
    const ControlFetch fetch = request.fetch ? request.fetch : [](const QString& server, const QString& serverPath, const QString& localPath) {
        return net::fetchTo(serverPath, localPath, server);
    };
    const std::vector<ControlFile>& files = controlFiles();
    for (const ControlFile& f : files) {
        const QString local = folder.filePath(f.localName);
        if (QFileInfo::exists(local)) continue;
        // Without a server the file is not listed as fetched, but the loop below still warns about
        // it.
        if (request.server.trimmed().isEmpty()) continue;
        result.fetched << f.localName;
        // The returned bool is not used; whether the file exists afterwards decides.
        fetch(request.server, f.serverPath, local);
    }
    for (int i : warningOrder())
        if (!QFileInfo::exists(folder.filePath(files[size_t(i)].localName))) result.warnings << files[size_t(i)].warning;
    result.complete = result.warnings.isEmpty();
    return result;
}

} // namespace service
