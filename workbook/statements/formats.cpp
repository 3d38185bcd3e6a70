/*
 * Helpers the statement procedures share: they turn a run's failure into notices, put the screen
 * settings back, word the period and pick the balance-sheet template. runTrapped and
 * keepRunNotices append to the caller's list and show no message themselves, so notices of
 * successive steps keep their order. The write time is one figure for the whole program, replaced
 * whenever a WriteClock ends.
 */
#include "workbook/statements/formats.h"

#include "accounting/report.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/talk.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/layout.h"

namespace statements {

bool runTrapped(const std::function<void()>& body, std::vector<Notice>& notices) {
    // the texts and flags of ui::runCommand
    const std::optional<ui::Stop> stop = ui::stopOf(body);
    if (!stop) return true;
    // A silent stop still returns false but leaves no notice.
    if (!stop->silent()) notices.push_back({stop->message, stop->flags, QString()});
    return false;
}

bool keepRunNotices(sheet::Workbook& wb, const balances::RunMessages& run, std::vector<Notice>& notices) {
    for (const QString& notice : run.notices) notices.push_back({notice, ui::vbSystemModal, QString()});
    if (!run.failure) return true;
    const balances::BalanceFailure& f = *run.failure;
    // a failure that ends the command shows as the error trap shows a stop: without a title
    const int modal = f.systemModal ? ui::vbSystemModal : 0;
    notices.push_back({f.message, modal, f.endsCommand ? QString() : f.title});
    if (f.itemRow && !f.endsCommand)
        ui::tryStep([&] {
            sheet::Worksheet* ws = wb.findSheet(layout::kItemSheet);
            if (!ws) return;
            // A hidden sheet cannot be activated, and a cell can be selected only on the active
            // sheet, so the order of these steps counts.
            if (ws->Visible() != sheet::xlSheetVisible) ws->setVisible(sheet::xlSheetVisible);
            ws->Activate();
            ws->Cells(f.itemRow, 1).Select();
        });
    return false;
}

ScreenSwitchesBack::~ScreenSwitchesBack() {
    // Both are set to true whatever they were before the command.
    application_.DisplayAlerts = true;
    application_.ScreenUpdating = true;
}

QString periodText(const accounting::ReportPeriod& p) {
    if (p.quarter == 0)
        return QString::number(p.year) + QStringLiteral(" 年 ") + QString::number(p.endMonth) + QStringLiteral(" 月份 ");
    return QString::number(p.year) + QStringLiteral(" 年 ") + QString::number(p.quarter) + QStringLiteral(" 季度 ");
}

void fitUnitLine(sheet::Worksheet& ws) { layout::fitCaptionBefore(ws, 3, 1, ws.UsedRange().area().c2); }

QString balanceSheetTemplate(int system) {
    switch (system) {
    case 10: return QStringLiteral("资产负债表模板10");
    case 20: return QStringLiteral("资产负债表模板20");
    case 30: return QStringLiteral("资产负债表模板30");
    default: return QStringLiteral("资产负债表模板01");
    }
}

namespace {
qint64 g_lastWriteMs = 0;
}

qint64 lastWriteMs() { return g_lastWriteMs; }

// A clock that was never started is not valid and records 0, so an earlier statement's figure does
// not linger.
WriteClock::~WriteClock() { g_lastWriteMs = timer_.isValid() ? timer_.elapsed() : 0; }

} // namespace statements
