#pragma once
// The control download: four table controls, their instruction document and the control
// installer fetched into 控件注册 of the program folder. Nothing is started or registered;
// whether a file is there is all that counts, and one that is there is never fetched again.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace service {

struct ControlFile {
    QString localName;
    QString serverPath;
    QString warning;   // shown when the file is still missing after a run
};

// The download set in the order it is fetched.
const std::vector<ControlFile>& controlFiles();
// Indexes into controlFiles() in the order the warnings are shown: the installer before the
// document.
const std::vector<int>& warningOrder();

// <program folder>/控件注册
QString controlFolder(const QString& programFolder);

// Fetches serverPath from `server` into localPath; whether it arrived.
using ControlFetch = std::function<bool(const QString& server, const QString& serverPath, const QString& localPath)>;

struct ControlDownloadRequest {
    QString programFolder;
    QString server;       // empty: none is set, nothing is fetched
    ControlFetch fetch;   // empty: net::fetch from `server`
};

struct ControlDownloadResult {
    bool complete = false;   // all six files are there now
    QStringList fetched;     // local names asked for, in order
    QStringList warnings;    // the warnings of the files still missing, in their order
};

// Creates the folder when missing, fetches each missing file in turn and reports what is
// still missing. Failures of single steps show only as missing files.
ControlDownloadResult downloadControls(const ControlDownloadRequest& request);

} // namespace service
