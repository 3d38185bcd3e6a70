#include "workbook/statements/formats.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"

namespace statements {

Result stopWith(const QString& text, int buttons) {
    ui::MsgBox(text, ui::vbOKOnly | buttons, runTitle());
    return Result::Stopped;
}

ScreenSwitchesBack::~ScreenSwitchesBack() {
    sheet::Application& a = app::spreadsheetApplication();
    a.DisplayAlerts = true;
    a.ScreenUpdating = true;
}

QString periodText(const app::ReportPeriod& p) {
    if (p.g_reportQuarter == 0)
        return QString::number(p.g_reportYear) + QStringLiteral(" 年 ") + QString::number(p.g_reportEndMonth) + QStringLiteral(" 月份 ");
    return QString::number(p.g_reportYear) + QStringLiteral(" 年 ") + QString::number(p.g_reportQuarter) + QStringLiteral(" 季度 ");
}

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

WriteClock::~WriteClock() { g_lastWriteMs = timer_.isValid() ? timer_.elapsed() : 0; }

} // namespace statements
