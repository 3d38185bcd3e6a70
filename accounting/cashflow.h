#pragma once
// The cash-flow rules both account-set formats share: the item of every cash line without one,
// found in the neighbouring lines and named by the counter-entry's account (and, for the
// non-profit statement, its 摘要); the items a statement accepts and the side each shows on;
// the opening and closing cash of the small-enterprise form from a balance report. Amounts
// are whole cents; a format reads its lines into CashFlowLine values and writes what comes back.

#include "accounting/report.h"
#include "common/accountingsystem.h"
#include "common/amount.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace accounting {

enum class CashFlowKind { SmallEnterprise, NonProfit };

// One voucher line as the identification sees it, in the order of the lines; a format leaves
// out its empty rows among the dated lines.
struct CashFlowLine {
    int month = 0;                   // 1-12; 0 when the line has no date
    QString voucher;                 // the voucher number as a comparison key; empty for none
    QString summary;                 // 摘要
    bool hasCode = false;            // the line names an account code
    bool cash = false;               // the code is a cash account of the set's system (isCashPrefix)
    QString name;                    // 科目名称
    std::optional<common::Amount> debit;    // none when the side is empty
    std::optional<common::Amount> credit;
    bool hasItem = false;            // the line already holds an item
};

// Whether a code whose first four characters read as `prefix` (a number; 0 where they hold
// none) is a cash account of a set kept under `system`. The small-enterprise and non-profit
// charts keep theirs up to 1012 (1001, 1002, 1009 or 1012 其他货币资金); the village chart only
// 1001 现金 and 1002 银行存款, its 1011 短期投资 and 1012 应收款 being none; the government
// chart 1001, 1002, 1011 零余额账户用款额度 and 1021 其他货币资金. A reading below every account
// (an empty code's 0) counts under every system, so that a line without a code is named.
bool isCashPrefix(common::AccountingSystem system, double prefix);

// An item per line: none where the line keeps what it holds.
using CashFlowItems = std::vector<std::optional<int>>;

// Rows scanned either side of a cash line for its counter-entry.
inline constexpr int kCashFlowWindow = 200;
// The small-enterprise form's item of a transfer between cash accounts.
inline constexpr int kNoEffectItem = 30;

// A line as a year of a million lines is held: the amounts and marks of a CashFlowLine, the
// voucher as a number that the lines of one voucher next to each other share (lines are only
// ever compared with their neighbours), and the texts left where they are, asked for by the
// line's index when a line's item is decided.
struct CashFlowRow {
    common::Amount debit, credit;    // zero when the side is empty
    int voucher = 0;                 // equal for neighbours with the same key (none included)
    int month = 0;                   // 0 when the line has no date
    bool hasDebit = false, hasCredit = false;
    bool hasVoucher = false;         // the key is not empty
    bool hasCode = false, cash = false, hasItem = false;
};
struct CashFlowTexts {
    std::function<QString(int line)> name, summary;   // 科目名称, 摘要
};

// The workbook format's passes: items 1-18 of the small-enterprise statement, items 1-55 of
// the non-profit one (0 for a receivable whose income was not found).
CashFlowItems markCashFlowItems(const std::vector<CashFlowLine>& lines);
CashFlowItems markCashFlowItemsNonProfit(const std::vector<CashFlowLine>& lines);
CashFlowItems markCashFlowItems(std::span<const CashFlowRow> lines, const CashFlowTexts& texts);
CashFlowItems markCashFlowItemsNonProfit(std::span<const CashFlowRow> lines, const CashFlowTexts& texts);

// The income that raised a receivable, for the non-profit statement's receipt of it: a
// receivable collected in cash is classified by the income credit after the debit that raised
// it. Lines are added in their order (a format may add lines of earlier years first); only the
// debits of receivables and the credits of income naming an item are kept.
class ReceivableIncome {
public:
    // The next line: its 科目名称 and which of its amount sides are filled.
    void add(const QString& name, bool hasDebit, bool hasCredit);
    // The number of lines added; the next line added is line size().
    qint64 size() const { return size_; }
    // The receivable `name` collected on line `collection`: for the latest earlier debit of it
    // that an income credit follows before the collection, the first such credit's item
    // (政府补助收入 5, 捐赠 1, 会费 2, 服务 3, 主营业务收入 or 销售 4); 0 when there is none.
    int itemFor(qint64 collection, const QString& name) const;

private:
    struct Kind {
        bool receivable = false;
        int income = 0;   // the item of a credit, 0 for none
    };
    const Kind& kindOf(const QString& name);
    struct Income {
        qint64 line;
        int item;
    };
    QHash<QString, Kind> kinds_;
    QHash<QString, std::vector<qint64>> debits_;
    std::vector<Income> income_;
    qint64 size_ = 0;
};

// The parts of a name one of which every line a ReceivableIncome keeps contains, for a reader
// that leaves the other lines out.
const QStringList& receivableIncomeNameParts();

// The database format's passes, over the report year's lines up to the month in voucher
// order: cash lines of amount 0 are classified too, and the data ends after the last line. The
// enterprise variant takes markCashFlowItems's tables; the non-profit one the counter test of
// markCashFlowItemsNonProfit, its outflow table, and an inflow table by account name with the
// revenue group refined by 摘要, where a collected receivable is first looked up in `raised`
// as markCashFlowItemsNonProfit looks it up (its 摘要 decides when no income is found).
// `raised` holds the lines numbered so that lines[i] is its line firstLine + i, and any
// earlier ones. The lines are taken by value: a caller that moves them in spares a copy of
// the year.
CashFlowItems classifyCashFlowEnterprise(std::vector<CashFlowLine> lines);
CashFlowItems classifyCashFlowNonProfit(std::vector<CashFlowLine> lines, const ReceivableIncome& raised, qint64 firstLine);

// The item of a counter-entry by its account name (and debit, for interest). Exposed for the
// pattern tables' tests.
int outflowItem(const QString& name, common::Amount debit);
int inflowItem(const QString& name);
int outflowItemNonProfit(const QString& name, common::Amount debit);

// Whether an item number (as read, possibly fractional) is one the statement sums: 1-18 or
// the no-effect item 30 on the small-enterprise form, 1-55 on the non-profit one.
bool isCashFlowItem(CashFlowKind kind, double item);

// The opening and closing cash of the small-enterprise form from a balance report: the level-1
// rows (five-character keys) of codes beginning with 1 whose 归属报表项目2 or 3 is 1.
struct CashBalances {
    common::Amount yearOpening, periodOpening, closing;
};
CashBalances cashBalances(const balances::BalanceReport& report);

} // namespace accounting
