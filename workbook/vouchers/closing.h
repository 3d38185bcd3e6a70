#pragma once
// The period-end profit-and-loss closing: the closing balances of the profit-and-loss
// accounts at the end of a month, moved into the result account of the accounting system by
// one voucher after the month's last voucher. The line list is a pure function of a balance
// report; closeMonth computes the balances of a request, places and numbers the voucher and
// inserts it whole. Its handler (ui/closingrun.h) reads the program state and shows the outcome.

#include "common/accountingsystem.h"
#include "accounting/report.h"
#include "accounting/closing.h"
#include "platform/ui/core/stop.h"
#include "workbook/vouchers/inserter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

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

// The closings 凭证表 holds after year/month: vouchers (one month, one 凭证号) with a line on a
// result account of `result` and one of an account of a profit-and-loss category.
std::vector<StoredClosing> laterClosings(sheet::Workbook& wb, const balances::ResultAccount& result, int year, int month);

// Messages of the run (nothingToCloseMessage in accounting/closing.h).
QString completionMessage(const QString& yearText, const QString& monthText, const QString& number);

// The closing's year and month from the window's texts; false unless a year 1900-9999 and a
// month 1-12.
bool readPeriod(const QString& yearText, const QString& monthText, int* year, int* month);
// The refusal of texts readPeriod does not take.
QString invalidPeriodMessage(const QString& yearText, const QString& monthText);

// What the window shows while the command runs: the progress line's right end (twips) and
// the status text; either may be left empty.
struct Progress {
    std::function<void(double)> line;
    std::function<void(const QString&)> status;
};

// One closing, as the handler read it of the window and the attached account set.
struct MonthRequest {
    QString yearText, monthText;   // as the window gave them (the completion message repeats them)
    bool items = false;            // by items: the balances carry item rows, column M is written
    bool transfer = false;         // "转-"
    QString word;                  // pzzx
    // The balances of the month: the report tab's options and the code structure as read;
    // its year, month and items are the closing's.
    balances::BalanceRequest balances;
    int systemCode = 0;            // 账套基础信息表 C53 as attached
    int lastVoucherRow = 0;        // 凭证表's last voucher row as attached
    // The workbook the balances are computed from when the refreshed attachment is not the
    // written one (null: the written one).
    const sheet::Workbook* balanceBook = nullptr;
};

// What a closing ended with, and what its handler shows and does, in this order: the balance
// engine's notices and failure (`balances`, shown by app::showBalanceMessages; a failure ends the
// run with nothing written), the warnings, then the stop, or the spreadsheet raised and the
// messages after the write.
struct Outcome {
    bool written = false;
    QString number;                // 凭证号 of the voucher written
    int firstRow = 0;              // its first row in 凭证表
    balances::RunMessages balances;
    QStringList warnings;          // the run went on after each
    std::optional<::ui::Stop> stop;      // nothing was written
    bool raiseSpreadsheet = false; // on 凭证表, A of the new voucher selected
    QStringList messages;          // the completion and the restricted-account note
};

// Command3_Click and Command4_Click once the handler has the request: computes the month's
// balances (with item rows when by items), builds the lines, places and numbers the voucher
// after the month's last voucher and inserts it whole. Shows nothing and reads no program
// state: every refusal comes back as the stop, and 凭证表 is then as it was.
Outcome closeMonth(sheet::Workbook& wb, const MonthRequest& request, const Progress& progress = {});

// Command2_Click: 凭证表 of `wb` brought to the chosen month's last line (C of that row in
// view). No workbook, or a year or month that is no number, does nothing.
void jumpToMonth(sheet::Workbook* wb, const QString& yearText, const QString& monthText);

} // namespace vouchers::closing
