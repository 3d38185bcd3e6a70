#pragma once
// The setup commands' handlers: each reads the program state once, attaches, builds the
// computing code's request, does what the result says (windows, messages) and keeps in the
// state what the command changed of it. The windows, the program's wiring and the tools'
// window-free runs call these.

#include <QDateTime>
#include <QString>
#include <functional>

namespace app {
struct AppState;
}
namespace sheet {
class Workbook;
}

namespace setup {

// AttachSpreadsheet, then the attached g_workbook; ui::CommandStop when no account set is open.
sheet::Workbook& attachedAccountSet(app::AppState& as);

// Command16_Click of the options window: hides it, tells what it does, attaches, writes the
// used marks (writeUsedMarks), says "更新完成!" and shows the floating button. True when the
// marks were written.
bool markUsedAccounts(app::AppState& as);

// The account-name refresh for the rows typed: attaches, refreshes (refreshNames) and says
// "更新完成!" unless the import runs. True when names were written (or nothing needed writing).
bool refreshAccountNames(app::AppState& as, double start, double end);

// Command15_Click of the options window: hides it, then resets the report lines of the
// attached account set (resetReportLines) of its system, silent while the import runs.
bool resetReportLines(app::AppState& as);

// form9510's Command1 as a whole without its windows: attaches, initialises g_workbook,
// attaches again and reloads the code structure (also after a failed step); after a complete
// run `beforeMessage` (the window's own steps) and then the completion message. True when
// the run completed.
// The question of a protected 凭证表 is asked between the two parts of the run.
bool runInitialisation(app::AppState& as, int systemCode, const std::function<void()>& beforeMessage = {});

// form9510's Command2: the blank data file fetched into the program folder under the stamp of
// the clock (the current time unless a test sets one), and its message. True when it arrived.
bool fetchBlankFile(const std::function<QDateTime()>& clock = {});

// The program upgrade of the options window and the support page: `notice` (each window's own
// wording), then the workbook macro "shengji", which tells how to update; nothing is replaced,
// so the program runs on. Macros not enabled: the advice for Office or WPS.
void runUpgradeWizard(const QString& notice);

} // namespace setup
