/*
 * Runs one period-end closing from the window's choices. The period is checked and the
 * security-suite question answered before anything changes; then, inside one guarded command, the
 * workbook jumps to the month, the state is attached afresh, a request is built from it and
 * closeMonth does the work. What comes back is shown in order: balance messages, warnings, a stop,
 * other messages.
 */
#include "workbook/vouchers/ui/closingrun.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/balancerequest.h"
#include "app/core/hooks.h"
#include "platform/sys/process.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"

#include <QRandomGenerator>

namespace vouchers::closing {

namespace {

void say(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); }

// The closing computes balances with or without item rows; the report tab's item detail is on
// again afterwards, however the run ends.
class AuxDetail {
public:
    AuxDetail(app::RunFlags& flags, bool items) : flags_(flags) { flags_.g_showAuxDetail = items ? 1 : 0; }
    ~AuxDetail() { flags_.g_showAuxDetail = 1; }
    AuxDetail(const AuxDetail&) = delete;
    AuxDetail& operator=(const AuxDetail&) = delete;
private:
    app::RunFlags& flags_;
};

} // namespace

bool securitySuiteAllows(const std::function<int()>& draw) {
    const int n = draw ? draw() : int(QRandomGenerator::global()->bounded(100));
    // Draws 91 to 99 pass without a look at the running processes; draws 0 to 90 lead to the
    // question if the process is found.
    if (n > 90 || sys::FindProcessId(QStringLiteral("360tray.exe")) == 0) return true;
    const QString text = QStringLiteral("    当前功能已被360拦截或破坏，如继续运行可能会造成计算错误，\r\n"
                                        "    建议卸载360安全卫士和电脑管家后再试。\r\n\r\n    是否要继续运行当前功能？");
    return ui::MsgBox(text, ui::vbYesNo, QStringLiteral("    提示")) == ui::vbYes;
}

Outcome runClosing(app::AppState& as, const Request& rq, const Progress& progress) {
    Outcome out;
    auto line = [&](double x2) { if (progress.line) progress.line(x2); };
    auto status = [&](const QString& t) { if (progress.status) progress.status(t); };
    int year = 0, month = 0;
    if (!readPeriod(rq.yearText, rq.monthText, &year, &month)) {
        say(invalidPeriodMessage(rq.yearText, rq.monthText));
        return out;
    }
    if (!securitySuiteAllows(rq.draw)) return out;

    // Created after the refusals, so a refused run leaves the flag alone; its destructor sets 1,
    // not the earlier value.
    const AuxDetail aux(as.flags, rq.items);
    ui::runCommand([&] {
        sheet::Workbook* wb = app::attachedWorkbook();
        if (!wb) throw ui::CommandStop(QStringLiteral("提示：没有打开的账套文件，不能结转损益。"));
        jumpToMonth(wb, rq.yearText, rq.monthText);
        status(QStringLiteral("  开始进行损益结转计算..."));

        // the report period follows the closing's month, as the period-end window sets it
        as.period.g_reportYear = year;
        as.period.g_reportEndMonth = month;
        line(1200);
        sheet::Workbook& book = app::attachWithCodeStructure(as, true);
        MonthRequest m;
        m.yearText = rq.yearText;
        m.monthText = rq.monthText;
        m.items = rq.items;
        m.transfer = rq.transfer;
        m.word = rq.word;
        // The request is read from the state, so the report period and the attach above have to
        // come first.
        m.balances = app::balanceRequest(as);
        m.systemCode = as.params.g_accountingSystem;
        m.lastVoucherRow = as.link.g_lastVoucherRow;
        // Balances get a book of their own only when the attach returned a different workbook from
        // the one being closed.
        if (&book != wb) m.balanceBook = &book;
        out = closeMonth(*wb, m, progress);

        // A false answer ends the command here, before the warnings, the stop and the messages.
        if (!app::showBalanceMessages(book, out.balances, ui::facadeTalk())) return;
        for (const QString& w : out.warnings) say(w);
        if (out.stop) throw ui::CommandStop(*out.stop);
        if (out.raiseSpreadsheet) app::bringSpreadsheetToFront();
        for (const QString& text : out.messages) say(text);
    });
    line(6480);
    status(QStringLiteral("  完成损益结转。"));
    return out;
}

} // namespace vouchers::closing
