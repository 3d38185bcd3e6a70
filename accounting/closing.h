#pragma once
// What the closing of both formats makes alike out of the balance rows of a month: the
// passes over the rows with their groups (a group line on the result account per level-1
// account, a detail line per leaf with a closing balance, the group line taking the opposite
// sum once its group closes, a group without detail lines dropped), the messages of a missing
// result account, and the write order (a group that opens on the credit side waits until its
// lines balance it). Which rows a pass reads, which open groups, and the texts of the lines
// are the callers' own.

#include "accounting/report.h"
#include "common/accountingsystem.h"
#include "common/amount.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vouchers::closing {

// Which result account a group line goes to.
enum class ResultKind { Profit, Surplus, Restricted };

// A line of the closing voucher before either format writes it.
struct DraftLine {
    QString summary;
    QString code;                              // as the balance row or the result account holds it
    std::optional<common::Amount> debit, credit;   // none: the side is empty
    QString item;                              // the item row's item, empty on an account row
};

struct GroupedLine {
    DraftLine line;
    bool group = false;
    ResultKind result = ResultKind::Profit;
};

struct PassRules {
    int month = 1;
    // Rows the pass reads; a level-1 row (a five-character key) among them opens a group.
    std::function<bool(const balances::BalanceRow&)> reads;
    // The group line of a level-1 row: its account, its result kind and the summary after
    // "结转<month>月份".
    std::function<GroupedLine(const balances::BalanceRow&)> group;
    // The summary of a detail line after "<month>月份", or false when the row makes none.
    std::function<bool(const balances::BalanceRow&, QString*)> detail;
    // Rows of any kind but Account are leaves of their account whatever the keys after them
    // (" 5001 1122" before " 5001 1150002"): the balance rows carry items.
    bool items = false;
};

// Pass 1 of both formats: the rows of 损益类, 收入类 and 费用类; a group of 收入类 or 费用类 on
// 本期盈余, any other on the profit account; detail lines "<month>月份收入结转", "费用结转" or
// "损益结转".
PassRules firstPassRules(int month, bool items, const balances::ResultAccount& result);

// Pass 2 of the non-profit system: a group on 限定性净资产 ("<name>（限定性）") per level-1 row
// the pass reads, detail lines "<month>月份损益结转（限定性）" for the rows of 损益类（限定性）.
// Which rows it reads is the format's own (`reads`).
PassRules restrictedPassRules(int month, bool items, const balances::ResultAccount& result,
                              std::function<bool(const balances::BalanceRow&)> reads);

// One pass over the rows, appending to `lines`; whether it made a detail line.
bool runPass(const std::vector<balances::BalanceRow>& rows, const PassRules& rules, std::vector<GroupedLine>& lines);

// The message of a missing result account of the system.
QString missingResultMessage(ResultKind which, common::AccountingSystem system);
QString nothingToCloseMessage();

// The write order of lines whose debit − credit are `nets`: positions into them. A line on the
// credit side that starts a block while the running sum is zero waits until the lines after it
// bring the sum back to zero.
std::vector<std::size_t> writeOrder(const std::vector<common::Amount>& nets);

// A profit-and-loss closing voucher a set holds.
struct StoredClosing {
    int year = 0, month = 0;
    QString number;   // 凭证号 as stored
    bool operator==(const StoredClosing&) const = default;
};
// Whether a voucher is a closing, by its lines' 科目类别 and whether each is on a result
// account: one result line and one line of 损益类, 损益类（限定性）, 收入类 or 费用类 at least.
bool isProfitAndLossCategory(const QString& category);

// A closing moves the balances accumulated up to its month, so one of a month before another
// closing would move what the later one moved already. The refusal naming the first closing
// after year/month; empty when none stands.
QString laterClosingRefusal(int year, int month, const std::vector<StoredClosing>& closings);

} // namespace vouchers::closing
