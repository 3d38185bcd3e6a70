#pragma once
// What every statement of the workbook format shares besides the accounting rules (the report
// formats, the routing to the result line, the missing-line messages, the date text; see
// accounting/statement.h): the template of each statement, the run's title and stop, the
// screen switches, the write clock and the result of a statement procedure.

#include "accounting/statement.h"

#include <QElapsedTimer>
#include <QString>
#include <array>
#include <cstdint>

namespace app {
struct AppState;
struct ReportPeriod;
}

namespace statements {

// The accounting rules of the statements live below both formats; the sheet's statements
// name them as their own.
using accounting::chartColumn;
using accounting::Format;
using accounting::reportLineIndex;
using accounting::resultSlot;
using accounting::Route;
using accounting::routeOf;

// Every procedure ends either completed or stopped (a message was shown, nothing replaced).
enum class Result { Completed, Stopped };

// Milliseconds the last statement spent writing, from its template copy to the command's end
// (0 when it stopped before writing), for the timing tools.
qint64 lastWriteMs();
// Made before a statement's command runs and started where it begins writing; the figure is
// taken when the command has ended.
class WriteClock {
public:
    WriteClock() = default;
    ~WriteClock();
    WriteClock(const WriteClock&) = delete;
    WriteClock& operator=(const WriteClock&) = delete;
    void start() { timer_.start(); }

private:
    QElapsedTimer timer_;
};

using accounting::runTitle;
// Shows a command's stop message under runTitle() (with the dialog flags `buttons` added to
// OK only) and gives Stopped.
Result stopWith(const QString& text, int buttons = 0);

// Alerts and screen updating come back however a command ends.
class ScreenSwitchesBack {
public:
    ScreenSwitchesBack() = default;
    ScreenSwitchesBack(const ScreenSwitchesBack&) = delete;
    ScreenSwitchesBack& operator=(const ScreenSwitchesBack&) = delete;
    ~ScreenSwitchesBack();
};
using accounting::badLineMessage;
using accounting::missingLineMessage;

using accounting::reportDateText;
// The statement header's period: "2025 年 3 月份 " or, in quarter mode, "2025 年 1 季度 ".
QString periodText(const app::ReportPeriod& p);

// Sheet names.
inline const QString kBalanceSheet = QStringLiteral("资产负债表");
// 资产负债表模板01, 10, 20, 30 by accounting system (format 1).
QString balanceSheetTemplate(int system);
inline const QString kOldFormatTemplate = QStringLiteral("资产负债表模板02");
inline const QString kSmallEnterpriseTemplate = QStringLiteral("资产负债表模板03");

} // namespace statements
