/*
 * Connects the setup commands to the program state. The usual path is to attach the spreadsheet,
 * pass the workbook and needed state values to a computing function, copy back what it changed,
 * and then show a message. Work that may fail runs inside ui::runCommand, whose result decides
 * whether the completion message follows. Results that carry an error are first stored and then
 * rethrown, so state and workbook stay in step after a partial run. Windows are reached through
 * hooks, which may be unset and are tested before each call.
 */
#include "workbook/setup/ui/commands.h"

#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/sys/paths.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/hooks.h"
#include "workbook/setup/init.h"
#include "workbook/setup/namerefresh.h"
#include "workbook/setup/reportlines.h"
#include "workbook/setup/upgrade.h"
#include "workbook/setup/usedmarks.h"

namespace setup {

sheet::Workbook& attachedAccountSet(app::AppState& as) {
    app::AttachSpreadsheet();
    // Read only after attaching, because the attachment can change which workbook the state points
    // to.
    sheet::Workbook* wb = as.link.g_workbook;
    if (!wb) throw ui::CommandStop(QStringLiteral("提示：没有打开的账套文件。"));
    return *wb;
}

bool markUsedAccounts(app::AppState& as) {
    if (hooks().hideOptionsWindow) hooks().hideOptionsWindow();
    // Brings the chart sheet forward before the notice appears. This uses whatever is attached
    // already; the command proper attaches again below.
    if (sheet::Workbook* wb = app::attachedWorkbook())
        if (sheet::Worksheet* chart = wb->findSheet(layout::kChartSheet)) ui::tryStep([chart] { chart->Activate(); });
    ui::MsgBox(kUsedMarksNotice, ui::vbOKOnly | ui::vbSystemModal);
    const bool done = ui::runCommand([&] {
        sheet::Workbook& wb = attachedAccountSet(as);
        const UsedMarksResult res = writeUsedMarks({&wb, as.link.g_lastVoucherRow});
        // The row and the code structure are kept before the error is rethrown; the other order
        // would lose them whenever the run failed part-way.
        as.link.g_lastVoucherRow = res.lastVoucherRow;
        if (res.codeStructure) app::keepCodeStructure(*res.codeStructure);
        if (res.error) std::rethrow_exception(res.error);
    });
    if (!done) return false;
    ui::MsgBox(QStringLiteral("更新完成!"), ui::vbOKOnly | ui::vbSystemModal);
    if (hooks().showFloatingWindow) hooks().showFloatingWindow();
    return true;
}

bool refreshAccountNames(app::AppState& as, double start, double end) {
    const bool done = ui::runCommand([&] {
        sheet::Workbook& wb = attachedAccountSet(as);
        const NameRefreshResult res = refreshNames({&wb, as.link.g_lastVoucherRow, start, end, ::ui::facadeTalk()});
        // Stored before the rethrow, as in markUsedAccounts, so the next command starts from the
        // row this run found.
        as.link.g_lastVoucherRow = res.lastVoucherRow;
        if (res.error) std::rethrow_exception(res.error);
    });
    // Any non-zero import flag suppresses the message, while the return value still tells the
    // caller that the names were refreshed.
    if (done && as.flags.g_importRunning == 0) ui::MsgBox(QStringLiteral("更新完成!"), ui::vbOKOnly | ui::vbSystemModal);
    return done;
}

bool resetReportLines(app::AppState& as) {
    // the system code is the attached book's, so the attachment comes first
    if (!ui::runCommand([] { app::AttachSpreadsheet(); })) return false;
    if (hooks().hideOptionsWindow) hooks().hideOptionsWindow();
    // During an import the last argument is empty, so the reset gets no way to talk to the user.
    if (as.flags.g_importRunning == -1) return resetReportLines(as.link.g_workbook, as.params.g_accountingSystem, {});
    return resetReportLines(as.link.g_workbook, as.params.g_accountingSystem, ::ui::facadeTalk());
}

bool runInitialisation(app::AppState& as, int systemCode, const std::function<void()>& beforeMessage) {
    // Set only as the last act inside the command, so a cancelled question or a failed step leaves
    // it false and neither beforeMessage nor the completion message runs.
    bool done = false;
    ui::runCommand([&] {
        app::AttachSpreadsheet();
        sheet::Workbook* wb = as.link.g_workbook;
        if (!wb) throw ui::CommandStop(QStringLiteral("提示：没有打开的账套文件，无法初始化。"));
        InitialisationDone progress;
        // Cleans up on every way out of the command from here on, including a cancelled password
        // question. It refers to progress, so it must be declared after it: locals are destroyed
        // in reverse order, and progress is then still alive.
        struct Reattach {
            app::AppState& as;
            sheet::Workbook* wb;
            const InitialisationDone& progress;
            ~Reattach() {
                // The system code is taken over only if the run got as far as writing it; a run
                // that stopped earlier leaves the state's code alone.
                if (progress.systemWritten) as.params.g_accountingSystem = *progress.systemWritten;
                // later commands must not use the old chart's code structure or sheets
                ui::tryStep([] { app::AttachSpreadsheet(); });
                ui::tryStep([this] { app::LoadCodeStructure(*wb); });
            }
        } reattach{as, wb, progress};
        InitialisationRequest request{systemCode, QString()};
        QString title;
        const QString question = initialisationQuestion(*wb, systemCode, &title);
        // An empty question means there is nothing to ask. Cancelling the box throws a CommandStop
        // without text, before initialiseAccountSet has been called.
        if (!question.isEmpty() && !ui::InputBoxEx(question, title, QString(), &request.voucherPassword)) throw ui::CommandStop();
        initialiseAccountSet(*wb, request, progress);
        done = true;
    });
    if (!done) return false;
    if (beforeMessage) beforeMessage();
    ui::MsgBox(kInitialisedMessage, ui::vbOKOnly | ui::vbSystemModal);
    return true;
}

bool fetchBlankFile(const std::function<QDateTime()>& clock) {
    // An empty std::function must not be called, so the current time stands in when no clock is
    // given.
    const BlankFileResult r = downloadBlankFile(sys::programFolder(), clock ? clock() : QDateTime::currentDateTime(), app::fetchFile);
    ui::MsgBox(r.message, ui::vbOKOnly | ui::vbSystemModal);
    return r.fetched;
}

void runUpgradeWizard(const QString& notice) {
    auto tell = [](const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); };
    tell(notice);
    // Obtained outside the try: a failure to get the application is passed to the caller and not
    // mistaken for disabled macros.
    sheet::Application& xl = app::spreadsheetApplication();
    try {
        xl.Run(kUpgradeMacro);
    } catch (const std::exception&) {
        if (app::isWpsSpreadsheet(xl))
            tell(QStringLiteral("  提示：发现当前excel账套文件尚未启用宏，请按提示启用宏，如因wps程序下未安装vba模块造成不能启用宏的，请先安装vba模块。"));
        else
            tell(QStringLiteral("  提示：发现当前excel账套文件可能尚未启用宏，请按提示启用宏。"));
    }
}

} // namespace setup
