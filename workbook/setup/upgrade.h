#pragma once
// The upgrade of an account-set workbook into a fresh copy of the current template: the
// template is fetched and opened as a new file of the program folder, the old workbook's data is
// copied into it sheet by sheet (read as the cells display it; the old workbook is never
// changed or saved), every step's failure is recorded, and the copy is checked against what
// was read before anything is saved or closed.

#include "platform/ui/core/talk.h"
#include "workbook/setup/init.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace sheet {
class Application;
class Workbook;
}

namespace setup {

enum class UpgradeScheme { One = 1, Two = 2 };

// The template on the download server and the new file's stem.
inline const QString kUpgradeTemplate = QStringLiteral("/01reruzirizedudo2010.xlsm");
inline const QString kUpgradeStem = QStringLiteral("01墨枢财务基础数据表");

struct UpgradeOptions {
    UpgradeScheme scheme = UpgradeScheme::One;
    QString programFolder;                 // the new file's folder: stem + stamp + ".xlsm"
    QDateTime now;                         // the stamp; the current time when not valid
    QString saveAs;                        // the tool: the new workbook saved here instead
    FetchFile fetch;                       // the template's download; empty: net::fetchPath
    std::function<void(const QString&)> status;   // the window's status line
    std::function<void(int)> bar;                 // the bar's right end in twips
    std::function<void(const QString&)> beforeStep;   // tests: throws to make a step fail
    // The run's messages; the handler passes the message boxes (empty: unsaid): the stops, the
    // list of failures and the completion (OK only, system-modal); the text found in the
    // template's A3 (OK only).
    ui::Talk talk;
};

struct UpgradeResult {
    enum Outcome { Completed, Stopped, Failed };
    Outcome outcome = Stopped;
    QString newPath;                       // where the new workbook is (saved when Completed)
    QString newName;
    QStringList failures;                  // failed steps and differences found (Failed)
    int voucherLines = 0;                  // lines copied
    int accounts = 0;                      // chart rows copied
    sheet::Workbook* newWorkbook = nullptr;   // open when Stopped after opening, or Failed
};

// Runs a scheme on the old workbook in its application. Messages go through the options'
// talk: the stops, the list of failures, the completion message. Completed: the new
// workbook is saved (at its path, or at saveAs) and, for scheme 2 and the window, closed
// as the scheme says; the old workbook is closed unsaved unless saveAs is set. The caller
// ends the program after a completed upgrade from the window.
UpgradeResult upgradeWorkbook(sheet::Workbook& old, const UpgradeOptions& options);

// The new file's name for a time stamp.
QString upgradeFileName(const QDateTime& now);

inline const QString kDownloadFailedMessage = QStringLiteral("网络存在问题，下载最新版数据文件未成功。");

// The first steps of both copies into a fresh template (the upgrade and the copy of a
// database account set): the template fetched into a work folder of `folder`, the progress
// line to 2000, the template opened as the new file under the stamped name in `folder` (made
// free; the file is written only when the copy is saved), the line to 2800. A failure tells
// its message (through `talk`) and returns a null book and leaves nothing; a failed download empties
// the status line.
struct FreshTemplate {
    QString serverPath, folder;
    QDateTime now;                 // the name's stamp; the current time when not valid
    QString command;               // named when the template does not open: "升级", "转换"
    std::function<void(int)> bar;
    std::function<void(const QString&)> status;
    FetchFile fetch;               // empty: net::fetchPath
    ui::Talk talk;                 // the failure's message (OK only, system-modal)
};
struct FetchedTemplate {
    QString name, path;            // path empty when nothing arrived
    sheet::Workbook* book = nullptr;
    QString message;               // the message shown on failure
};
FetchedTemplate fetchAndOpenTemplate(sheet::Application& app, const FreshTemplate& fresh);
// A fetched template whose 凭证表 already holds data is refused with this, then A3's text.
inline const QString kTemplateHoldsDataMessage =
    QStringLiteral("提示：发现当前文件凭证表中有数据，请初始化后重新操作。升级前请关闭其他无关的excel文件。");

} // namespace setup

namespace setup {

// The workbook macro "shengji" (the options window's 墨枢软件升级向导): it tells the program's
// version and how the program and the data files are brought up to date; nothing is replaced.
inline const QString kUpgradeMacro = QStringLiteral("shengji");
// `caption` is the program's default main-window caption, "name/version".
QString upgradeMacroMessage(const QString& caption);
// The message is an information box (OK only, system-modal) through `talk`.
void registerUpgradeMacro(sheet::Application& app, const QString& caption, ui::Talk talk);

} // namespace setup
