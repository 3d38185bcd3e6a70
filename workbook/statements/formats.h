#pragma once
// What every statement of the workbook format shares: the report formats with the
// report-line column each reads, the routing of profit-and-loss categories to the result
// line, the template of each statement, the missing-line messages, the date and blank-run
// texts, and the result of a statement procedure.

#include <QElapsedTimer>
#include <QString>
#include <array>
#include <cstdint>

namespace app {
struct AppState;
struct ReportPeriod;
}

namespace statements {

// The report formats: 新准则格式 (column V), 原制度格式 (X), 小企业准则 (Z, the tax-filing form).
enum class Format { New = 1, Old = 2, SmallEnterprise = 3 };

// The report line of a balance row the format reads: 0, 1, 2 for 归属报表项目1-3 (V, X, Z).
int reportLineIndex(Format f);
// The 科目设置表 column letter of the format (V, X, Z).
QString chartColumn(Format f);

// Where a level-1 row's amounts go by its 科目类别.
enum class Route {
    OwnLine,            // its own line number
    ResultLine,         // the format's slot of the result-account lines
    SurplusToResult,    // slot 4 (本期盈余) copied into slot 1 first, then slot 1
};
Route routeOf(Format f, const QString& category);
// Index of the format's slot in the four result-account lines (0, 1, 2).
int resultSlot(Format f);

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

// Title of the missing-line message, and the message naming the account's code text.
QString runTitle();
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
QString missingLineMessage(Format f, const QString& codeText);
// A line-number cell that holds something other than a number.
QString badLineMessage(Format f, const QString& codeText, const QString& content);

// "        2024 年 12 月 31 日": eight blanks, then the last day of the month.
QString reportDateText(int year, int month);
// The statement header's period: "2025 年 3 月份 " or, in quarter mode, "2025 年 1 季度 ".
QString periodText(const app::ReportPeriod& p);

// Sheet names.
inline const QString kBalanceSheet = QStringLiteral("资产负债表");
// 资产负债表模板01, 10, 20, 30 by accounting system (format 1).
QString balanceSheetTemplate(int system);
inline const QString kOldFormatTemplate = QStringLiteral("资产负债表模板02");
inline const QString kSmallEnterpriseTemplate = QStringLiteral("资产负债表模板03");

} // namespace statements
