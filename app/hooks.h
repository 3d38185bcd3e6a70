#pragma once
// Windows and services of other areas that start-up reaches, hung in here by the program
// when they exist (the sheet window, the database main window, the upgrade window ...).
// An empty hook means the piece is not part of this build; callers then say so plainly.

#include "platform/sys/installed.h"

#include <QList>
#include <QString>
#include <functional>

namespace sheet {
class Workbook;
}

namespace app {

struct Hooks {
    // Shows a workbook of the running spreadsheet application in the sheet window.
    std::function<void(sheet::Workbook*)> showWorkbookWindow;
    // The new-account-set format choice (Form8026).
    std::function<void()> showFormatChoice;
    // The main window of a database account set (MDIForm7000) for g_mdbPath.
    std::function<void()> showDatabaseWindow;
    // The data-file upgrade window (Form9911).
    std::function<void()> showUpgradeWindow;
    // The first-use guide (Form9007), the help downloads page (Form9005), the e-mail tool (Form9908).
    std::function<void()> showFirstUseGuide;
    std::function<void()> showHelpDownloads;
    std::function<void()> showEmailTool;
    // The installed programs (tests give their own list).
    std::function<QList<sys::InstalledProgram>()> installedPrograms;
    // Ends the program (tests record the call instead).
    std::function<void()> endProgram;
};

Hooks& hooks();

// Runs a hook, or tells the user that this part of the program is not available yet.
void runHook(const std::function<void()>& hook, const QString& what);

// The download of a server file into localPath (the installed template folder first, then
// the download server). True when the file arrived.
bool fetchFile(const QString& serverPath, const QString& localPath);

QList<sys::InstalledProgram> installedPrograms();

// Ends the program at once.
void endProgram();

// Addresses of the maker's sites (the design leaves them open; empty means none is set,
// and the links then say so).
QString downloadServer();
QString helpSite();
// Opens a path of one of the sites in the default browser.
void openSiteLink(const QString& site, const QString& path);

} // namespace app
