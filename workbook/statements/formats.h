#pragma once
// What every statement of the workbook format shares besides the accounting rules (the report
// formats, the routing to the result line, the missing-line messages, the date text; see
// accounting/statement.h): the template of each statement, the run's title, the messages a
// run leaves for its handler to show, the screen switches, the write clock and the result of
// a statement procedure.

#include "accounting/period.h"
#include "accounting/statement.h"

#include <QElapsedTimer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
}
namespace balances {
struct RunMessages;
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

// A message a run leaves for its handler, shown in order with OK and the dialog flags
// `buttons` under `title` (empty: the program's title).
struct Notice {
    QString text;
    int buttons = 0;
    QString title;
    bool operator==(const Notice&) const = default;
};

// Runs a command's body as the error trap does, but leaves the failure's message (a stop's
// own, or the text naming the fault) in `notices` for the handler to show. True when the body
// finished.
bool runTrapped(const std::function<void()>& body, std::vector<Notice>& notices);

// What a balance run left to say, kept in order as the balance commands show it: the notices,
// then the failure; a failure naming a row of 项目核算表 shows that row. True when the run has
// its rows.
bool keepRunNotices(sheet::Workbook& wb, const balances::RunMessages& run, std::vector<Notice>& notices);

// Alerts and screen updating come back however a command ends.
class ScreenSwitchesBack {
public:
    explicit ScreenSwitchesBack(sheet::Application& application) : application_(application) {}
    ScreenSwitchesBack(const ScreenSwitchesBack&) = delete;
    ScreenSwitchesBack& operator=(const ScreenSwitchesBack&) = delete;
    ~ScreenSwitchesBack();

private:
    sheet::Application& application_;
};
using accounting::badLineMessage;
using accounting::missingLineMessage;

using accounting::reportDateText;
// The statement header's period: "2025 年 3 月份 " or, in quarter mode, "2025 年 1 季度 ".
QString periodText(const accounting::ReportPeriod& p);
// The unit line (A3) on paper: up to the next text of its row (the date, 单位：元), wrapped in
// a taller row and then smaller, never over that text.
void fitUnitLine(sheet::Worksheet& ws);

// Sheet names.
inline const QString kBalanceSheet = QStringLiteral("资产负债表");
// 资产负债表模板01, 10, 20, 30 by accounting system (format 1).
QString balanceSheetTemplate(int system);
inline const QString kOldFormatTemplate = QStringLiteral("资产负债表模板02");
inline const QString kSmallEnterpriseTemplate = QStringLiteral("资产负债表模板03");

} // namespace statements
