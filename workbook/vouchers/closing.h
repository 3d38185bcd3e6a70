#pragma once
// The period-end profit-and-loss closing: the closing balances of the profit-and-loss
// accounts at the end of a month, moved into the result account of the accounting system by
// one voucher after the month's last voucher. The line list is a pure function of a balance
// report; runClosing reads the state, computes the balances, and writeClosing places and
// numbers the voucher and inserts it whole.

#include "common/accountingsystem.h"
#include "accounting/report.h"
#include "accounting/closing.h"
#include "workbook/vouchers/inserter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace app {
struct AppState;
}
namespace sheet {
class Workbook;
}

namespace vouchers::closing {

struct LineListInput {
    // The balance computation of the month: its rows (with item rows when `items`) and the
    // result accounts it found in 科目设置表 (an empty code: none).
    const balances::BalanceReport* report = nullptr;
    int systemCode = 0;   // 账套基础信息表 C53 as read (0, 10, 20, 30; another is refused)
    int month = 1;
    bool items = false;   // the balance rows carry item rows
};

struct LineList {
    std::vector<NewLine> lines;   // in the order they are written
    QStringList warnings;         // shown before anything else; the run goes on
    QString refusal;              // shown; nothing is written
    bool restrictedLines = false; // pass 2 made lines (accounting system 10)
};

// The closing lines of the month, in write order: per level-1 account a header on the result
// account and one line per leaf with a balance, a credit header after its lines, a debit
// header before them. Or a refusal: an unknown accounting-system code, a missing result
// account, nothing to close.
LineList buildLineList(const LineListInput& input);

// Messages of the run (nothingToCloseMessage in accounting/closing.h).
QString completionMessage(const QString& yearText, const QString& monthText, const QString& number);

// What the closing window hands the command.
struct Request {
    QString yearText, monthText;   // Combo1, Combo2
    bool items = false;            // Command4
    bool transfer = false;         // Option2: "转-"
    QString word;                  // pzzx
    // The draw 0-99 of the security-suite question (tests fix it; random when empty).
    std::function<int()> draw;
};

// What the window shows while the command runs: the progress line's right end (twips) and
// the status text; either may be left empty.
struct Progress {
    std::function<void(double)> line;
    std::function<void(const QString&)> status;
};

struct Outcome {
    bool written = false;
    QString number;        // 凭证号 of the voucher written
    int firstRow = 0;      // its first row in 凭证表
};

// The security-suite question before a period-end command: asked in about nine runs in ten
// while 360tray.exe runs; false when the user does not answer Yes. `draw` 0-99 (random when
// empty).
bool securitySuiteAllows(const std::function<int()>& draw = {});

// The closing's year and month from the window's texts; false unless a year 1900-9999 and a
// month 1-12.
bool readPeriod(const QString& yearText, const QString& monthText, int* year, int* month);

// The second half of the closing, once the balances of the month are computed.
struct WriteRequest {
    QString yearText, monthText;   // as the window gave them, for the completion message
    int year = 0, month = 0;
    bool items = false;            // the balances carry item rows; column M is written
    bool transfer = false;         // "转-"
    QString word;                  // pzzx
    int systemCode = 0;            // 账套基础信息表 C53 as attached
    int lastVoucherRow = 0;        // 凭证表's last voucher row as attached
    AccountNames names;            // the names of column E
};
// Builds the lines out of the report, places and numbers the voucher after the month's last
// voucher and inserts it, showing the warnings, the completion and the restricted-account
// note. A refusal throws ui::CommandStop with its message; 凭证表 is then as it was.
Outcome writeClosing(sheet::Workbook& wb, const balances::BalanceReport& report, const WriteRequest& request,
                     const Progress& progress = {});

// Command3_Click, Command4_Click with items: reads the period, asks the security-suite
// question, jumps to the month, computes the balances (auxiliary rows with items) and writes
// the voucher (writeClosing). Every refusal is shown as a message and changes nothing.
// g_showAuxDetail is 1 again afterwards, however the run ended. `as` is the period-end
// window's or the tool's program state, which the balance engine reads: the report period
// follows the closing's month there.
Outcome runClosing(app::AppState& as, const Request& request, const Progress& progress = {});

// Command2_Click: 凭证表 brought to the chosen month's last line (C of that row in view).
// A year or month that is no number does nothing.
void jumpToMonth(const QString& yearText, const QString& monthText);

} // namespace vouchers::closing
