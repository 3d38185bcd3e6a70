#pragma once
// The statements of results both formats compute from the chart and the voucher lines: the
// small-enterprise income statement (also of one auxiliary item) and the non-profit activity
// statement, in whole cents. Every 损益类 account names in its 归属报表项目 column the line it
// feeds; a posting adds to every participating account on its code's path, counted once per
// line; closing lines stay out. A format reads its chart and lines into these values and lays
// the line totals out as its form shows them.

#include "common/amount.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace accounting {

// One row of 科目设置表 as the statements of results read it, in the chart's order.
struct ResultAccount {
    QString code, category, side;   // side: 余额方向, "借" for debit-natured
    std::optional<int> line;        // the form's 归属报表项目 column; none when empty
    QString auxCategory;            // 辅助核算类别
    QString name = {};              // 科目名称
};

// One voucher line of the selection, in voucher order.
struct ResultVoucherLine {
    int year = 0, month = 0;
    int lineNo = 0;                 // 凭证行号
    QString voucher;                // what tells the month's vouchers apart (凭证字 and 凭证号码)
    QString code, name;
    std::optional<common::Amount> debit, credit;   // none when the side is empty
    QString item;                   // 核算项目
    bool closing = false;           // 损益结转 = 1
    common::Amount movement() const;   // debit − credit, an empty side 0
};

// The lengths of the prefixes a code adds to, longest first: from the code's own length
// down by two while at least 4, each lowered by one when it is no cumulative length of the
// code structure (so a three-digit level is stepped over).
std::vector<int> prefixLengths(int codeLength, const QMap<int, int>& levelDigits);

struct ResultPeriod {
    int year = 0, startMonth = 1, endMonth = 1;
    int quarter = 0;   // 0 month mode, 1-4 quarter (the heading)
};

// Whether a voucher line's 核算项目 belongs to the chosen item: its leading digits (after
// blanks) are the item code itself, so "1002 东区门店" is 1002 and "1002001" is not.
bool itemMatches(const QString& lineItem, const QString& itemCode);

// The line totals of the three columns (period, year to date, previous year) by line number,
// each signed by its accounts' 余额方向 (income credit − debit, expense debit − credit).
using IncomeColumns = std::array<common::Amount, 3>;
struct IncomeLines {
    bool empty = false;                  // no selected voucher line: the no-data message
    std::map<int, IncomeColumns> totals;
};

// 会小企02表's line "其中：利息费用（收入以“-”号填列）": every account on it counts debit − credit,
// whatever its own 余额方向, so that interest income (利息收入, a 贷 account under 财务费用)
// shows as less interest expense, as the caption asks.
constexpr int kInterestExpenseLine = 19;

// The accounts whose category holds 损益类 and which name a line take part; a voucher line
// counts when the first four characters of its code are one of them, and adds to every
// participating account on its code's path. An account adds nothing to its line when a
// participating ancestor names the same line, so a posting counts once per line. With an
// item code only that item's lines count. Each account counts by its own 余额方向, but on
// kInterestExpenseLine.
IncomeLines computeIncomeLines(const std::vector<ResultAccount>& chart, const std::vector<ResultVoucherLine>& lines,
                               const ResultPeriod& period, const QMap<int, int>& levelDigits,
                               const QString& itemCode = QString());

// The net asset a voucher line moves: the chart's 非限定性净资产 or 限定性净资产, sub-accounts
// included, known by the code under the chart's account or else by the line's full name.
enum class NetAsset { None, Unrestricted, Restricted };
struct NetAssetAccounts {
    QString unrestricted, restricted;   // codes; empty while the chart has shown none
    // A chart row: the first account of each name is the one.
    void consider(const QString& code, const QString& name);
    NetAsset of(const QString& code, const QString& name) const;
};

// What the vouchers move from restricted to unrestricted net assets, fed line by line in
// voucher order. In one voucher that is what left the one and reached the other: the lesser of
// the restricted decrease and the unrestricted increase, so that a release of any number and
// order of lines counts whole and whatever went elsewhere (a refund to the donor) does not;
// the same the other way round counts negative, so that a reversal, red-ink or opposite, nets.
// A voucher that posts to an account of the statement is its result carried into net assets
// (a closing, however entered) and moves nothing between them.
class NetAssetTransfers {
public:
    NetAssetTransfers(NetAssetAccounts accounts, int startMonth, int endMonth);
    // `voucher`: any key a voucher's lines share and the next voucher's do not; `movement` debit
    // − credit; `onStatement`: the line posts to an account of the statement.
    void add(const QString& voucher, int month, const QString& code, const QString& name, common::Amount movement,
             bool onStatement);
    // The totals of the report period and of the year to date, the last voucher included.
    common::Amount period();
    common::Amount year();

private:
    void close();
    NetAssetAccounts accounts_;
    int startMonth_, endMonth_;
    bool open_ = false, onStatement_ = false;
    QString voucher_;
    int month_ = 0;
    common::Amount restricted_, unrestricted_;   // the open voucher's movements, debit − credit
    common::Amount period_, year_;
};

// The distribution part of the village 收益及收益分配表: 年初未分配收益 (22), 其他转入 (23) and the
// distributions 提取公积公益金 (25), 提取应付福利费 (26), 外来投资分利 (27), 农户分配 (28) and 其他
// (29), so that 年末未分配收益 reaches the balance sheet's 未分配收益. The undistributed income is
// what the balance sheet puts on that line: the level-1 accounts on the line of 本年收益 with
// their sub-accounts, and the 损益类 accounts. 年初 is its balance at 1 January (the stored
// openings and every earlier year); in the report year a voucher's lines on those accounts
// other than income count by the sub-account of 收益分配 they post to, 其他转入 for the rest,
// unless the statement left the voucher out as a closing or every line of it stays among those
// accounts (the year-end transfer of 本年收益 and of the distributions into 未分配收益).
inline constexpr int kOpeningUndistributedLine = 22, kOtherTransferLine = 23;

class VillageDistribution {
public:
    // One row of the chart, in the chart's order: its code, name and category, and a level-1
    // row's balance-sheet line (归属报表项目1).
    struct ChartRow {
        QString code, name, category;
        std::optional<double> line;
    };
    VillageDistribution(const std::vector<ChartRow>& chart, int startMonth, int endMonth);
    // Whether the chart has 本年收益 with a line: without it nothing is counted.
    bool applies() const { return !kinds_.isEmpty(); }
    // A level-1 account's stored opening (which holds its sub-accounts'), debit − credit.
    void opening(const QString& code, common::Amount movement);
    // A voucher line in voucher order: `voucher` any key a voucher's lines share and the next
    // voucher's do not; `earlier` for a year before the report year; `movement` debit − credit.
    void add(const QString& voucher, bool earlier, int month, const QString& code, common::Amount movement);
    // The statement left this voucher out as a closing.
    void leaveOut(const QString& voucher);
    // Period and year to date by line; a line without amounts is not there. Line 22's period
    // amount is the year's opening when the period begins in January.
    struct Amounts {
        common::Amount period, year;
    };
    std::map<int, Amounts> lines();

private:
    enum class Kind { Outside, Income, Result, Reserve, Welfare, Investors, Households, OtherDistribution };
    Kind kindOf(const QString& code) const;
    void close();
    QHash<QString, Kind> kinds_;   // by chart code
    int startMonth_, endMonth_;
    common::Amount opening_;       // debit − credit
    struct Pending {
        Kind kind;
        int month;
        common::Amount movement;
    };
    QString voucher_;
    bool open_ = false, leftOut_ = false, outside_ = false;
    std::vector<Pending> pending_;
    std::map<int, Amounts> lines_;
};

enum class ActivityLayout {
    Split,    // tab 41: 非限定性, 限定性, 合计
    Totals,   // tab 42: one amount per column
};

// Period and year to date of one line: total and restricted part.
struct ActivityAmounts {
    common::Amount period, year, restrictedPeriod, restrictedYear;
};

struct ActivityLines {
    bool stopped = false;
    bool noData = false;       // the empty-period message
    QString message;
    std::map<int, ActivityAmounts> lines;
    common::Amount transferPeriod, transferYear;
};

// The whole computation up to the line amounts. `nonProfit` is whether the account set keeps
// the non-profit system: elsewhere every line stays 0 and only transfers show. A level-1
// account missing its category, side or line, no voucher line, or a repeated statement code
// stops with its message. A posting counts once per line, as in the income statement.
ActivityLines computeActivityLines(ActivityLayout layout, const std::vector<ResultAccount>& chart,
                                   const std::vector<ResultVoucherLine>& lines, const ResultPeriod& period,
                                   const QMap<int, int>& levelDigits, bool nonProfit);

// The activity statement's messages.
QString activityNoDataMessage(ActivityLayout layout);
QString duplicateCodeMessage(const QString& code);
// A level-1 account missing column 4 (科目类别), 5 (余额方向) or 24 (归属报表项目2).
QString missingColumnMessage(const QString& code, int column);

} // namespace accounting
