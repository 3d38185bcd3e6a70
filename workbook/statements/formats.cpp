#include "workbook/statements/formats.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"

namespace statements {

bool runTrapped(const std::function<void()>& body, std::vector<Notice>& notices) {
    // the texts and flags of ui::runCommand
    try {
        body();
        return true;
    } catch (const ui::CommandStop& stop) {
        if (!stop.message().isEmpty()) notices.push_back({stop.message(), stop.flags(), QString()});
    } catch (const std::exception& e) {
        notices.push_back({ui::failureMessage(e), ui::vbSystemModal, QString()});
    } catch (...) {
        notices.push_back({QStringLiteral("提示：程序运行出错，当前操作已停止。"), ui::vbSystemModal, QString()});
    }
    return false;
}

ScreenSwitchesBack::~ScreenSwitchesBack() {
    application_.DisplayAlerts = true;
    application_.ScreenUpdating = true;
}

QString periodText(const accounting::ReportPeriod& p) {
    if (p.quarter == 0)
        return QString::number(p.year) + QStringLiteral(" 年 ") + QString::number(p.endMonth) + QStringLiteral(" 月份 ");
    return QString::number(p.year) + QStringLiteral(" 年 ") + QString::number(p.quarter) + QStringLiteral(" 季度 ");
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
