#pragma once
// The result of a balance computation as a value: the rows with named figures, the total
// row, the result account of the accounting system, and the messages the run leaves for its
// caller. Both formats' engines return it and every consumer (the balance tables, the balance
// sheets, the cash-flow statement, the closing) reads it, so this header knows no sheet and no
// engine: it holds amounts, texts and numbers only.
//
// Keys are those of the workbook engine: the account code after one blank (" 1001"), an item
// row's key the account's key, one blank and the item code (" 112201 3002"), and the
// unclassified row's the account's key with " xxxx". A row's level-1 account is the one whose
// key is five characters long; totals add those rows only.

#include "common/amount.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace balances {

// Bounds of the balance tables: account rows, then one empty row, then the total row. A run
// with more rows stops with its format's message.
constexpr int kMaxRows = 8000;
constexpr int kMaxAccountRows = kMaxRows - 2;
// The summary table holds fewer.
constexpr int kSummaryRows = 5000;

// What a balance computation is asked for. A command reads it of the program state once, at
// its start, and hands it on.
struct BalanceRequest {
    int year = 0;                    // the report year
    int month = 12;                  // the report's end month; its start month is not read
    bool items = false;              // item rows under accounts with auxiliary items
    bool crossYear = false;          // year-to-date columns from the first line on
    bool keepEmpty = false;          // rows without any figure stay
    // The account-code structure: digits of the level ending at a code length, and the level
    // number of a code length.
    QMap<int, int> levelDigits;
    QMap<int, int> levelNumber;
};

// An exact decimal with `Places` decimal places, held as a whole number of its smallest
// unit: quantities in ten-thousandths, unit prices in hundredths.
template <int Places>
class Decimal {
public:
    static constexpr qint64 kScale = Places == 4 ? 10000 : 100;
    static_assert(Places == 2 || Places == 4);

    constexpr Decimal() = default;
    static constexpr Decimal fromUnits(qint64 units) { return Decimal(units); }
    constexpr qint64 units() const { return units_; }
    double toDouble() const { return double(units_) / double(kScale); }
    constexpr bool isZero() const { return units_ == 0; }

    constexpr bool operator==(const Decimal&) const = default;
    constexpr auto operator<=>(const Decimal&) const = default;

private:
    constexpr explicit Decimal(qint64 units) : units_(units) {}
    qint64 units_ = 0;
};
using Quantity = Decimal<4>;
using UnitPrice = Decimal<2>;

// A report-line cell of the chart (归属报表项目) as read: nothing, a number, or a text that
// is no number (kept for the message that names it).
struct ReportLine {
    bool given = false;              // the cell holds something (an empty text is nothing)
    std::optional<double> number;    // its number, when it reads as one
    QString text;                    // as the cell shows it
    bool operator==(const ReportLine&) const = default;
};

// A chart cell a table shows as it stands (the unit of the quantity table).
struct ChartCell {
    QString text;                    // empty with no number: nothing
    std::optional<double> number;
    bool operator==(const ChartCell&) const = default;
};

enum class RowKind {
    Account,          // an account of the chart
    Item,             // an auxiliary item of an account with item rows
    Unclassified,     // the lines of such an account that name no item
};

// The amounts of a row (or of the total row), each side as the balance tables show it.
struct BalanceFigures {
    common::Amount openingDebit, openingCredit;   // at 1 January of the report year
    common::Amount periodDebit, periodCredit;     // the report month
    common::Amount yearDebit, yearCredit;         // the year to date, or since the first line (cross-year)
    common::Amount closingDebit, closingCredit;   // at the end of the report month
    // The eight amounts in the order of the tables' columns.
    std::array<common::Amount, 8> columns() const {
        return {openingDebit, openingCredit, periodDebit, periodCredit, yearDebit, yearCredit, closingDebit, closingCredit};
    }
    // The debit and credit sides of the total disagree in one of the four pairs.
    bool unbalanced() const {
        return openingDebit != openingCredit || periodDebit != periodCredit || yearDebit != yearCredit ||
               closingDebit != closingCredit;
    }
    bool operator==(const BalanceFigures&) const = default;
};

struct BalanceRow {
    QString key;                     // see the head of this header
    QString code;                    // the account's code ("112201")
    QString item;                    // the item's code of an item row, else empty
    RowKind kind = RowKind::Account;
    int level = 0;                   // the account's level in the code structure (1-6), 0 for none
    QString name;                    // 科目名称, the item's name, or 辅助核算未分类
    QString category;                // 科目类别
    QString direction;               // 余额方向 as read
    bool debitSide = false;          // 余额方向 is 借: the opening and closing stand on the debit side
    // 归属报表项目1-3: the lines of 新准则格式 (column V), 原制度格式 (X) and 小企业准则 (Z)
    std::array<ReportLine, 3> lines;
    BalanceFigures figures;
    bool operator==(const BalanceRow&) const = default;
};

// The result account of the accounting system as the chart names it.
struct ResultAccount {
    QString profitCode;              // 本年利润, 本年收益 or 非限定性净资产
    QString surplusCode;             // 本期盈余 (government)
    QString restrictedCode;          // 限定性净资产 (non-profit)
    // The report lines of the profit account (lines 1-3) and, in slot 4, of 本期盈余.
    std::array<std::int32_t, 4> unrestrictedLines{0, 0, 0, 0};
    std::int32_t restrictedLine = 0; // 归属报表项目1 of 限定性净资产
    bool restrictedHasChildren = false;   // 限定性净资产 has sub-accounts
    bool operator==(const ResultAccount&) const = default;
};

// How a run ended early. The message is shown (under `title`, the program's own when empty);
// `itemRow` names a row of 项目核算表 to show the user afterwards; `endsCommand`: the failure
// stops the calling command at once, as a stop through the error trap does.
struct BalanceFailure {
    QString message;
    QString title;
    bool systemModal = true;
    int itemRow = 0;
    bool endsCommand = false;
    bool operator==(const BalanceFailure&) const = default;
};

// What every report of a run says besides its rows: the messages shown in order before the
// rows are used (the run went on after each), and the failure when it ended without rows.
struct RunMessages {
    QStringList notices;
    std::optional<BalanceFailure> failure;
    bool ok() const { return !failure; }
    bool operator==(const RunMessages&) const = default;
};

// The account balance computation.
struct BalanceReport : RunMessages {
    std::vector<BalanceRow> rows;    // in the order of the chart, items after their account
    BalanceFigures total;            // the level-1 rows added up
    ResultAccount result;
    bool operator==(const BalanceReport&) const = default;
};

// One month of the month-by-month computation.
struct MonthFigures {
    common::Amount debit, credit;
    common::Amount closingDebit, closingCredit;   // the row's side only (totals: both)
    bool operator==(const MonthFigures&) const = default;
};

struct MonthlyRow {
    QString key;
    QString name;
    bool debitSide = false;
    common::Amount openingDebit, openingCredit;
    std::array<MonthFigures, 12> months;          // months 1 to the report's `months`
    bool operator==(const MonthlyRow&) const = default;
};

struct MonthlyReport : RunMessages {
    std::vector<MonthlyRow> rows;    // every account of the chart
    int months = 1;                  // months with figures: January to the report month
    MonthlyRow total;                // the level-1 rows added up (key and name empty)
    bool operator==(const MonthlyReport&) const = default;
};

// One group of the quantity table: quantity, unit price (amount over quantity, to the cent,
// when both are non-zero) and amount.
struct QuantityFigures {
    Quantity quantity;
    std::optional<UnitPrice> price;
    common::Amount amount;
    bool operator==(const QuantityFigures&) const = default;
};

struct QuantityRow {
    QString key;
    QString name;
    ChartCell unit;                  // 计量单位 of the account (none for items)
    bool debitSide = false;
    QuantityFigures openingDebit, openingCredit;
    QuantityFigures periodDebit, periodCredit;
    QuantityFigures yearDebit, yearCredit;
    QuantityFigures closingDebit, closingCredit;  // the row's side only
    bool operator==(const QuantityRow&) const = default;
};

struct QuantityReport : RunMessages {
    std::vector<QuantityRow> rows;   // accounts and items with a quantity or an amount
    // The level-1 amounts added up: opening, period, year and closing, debit then credit.
    std::array<common::Amount, 8> totals{};
    bool operator==(const QuantityReport&) const = default;
};

// The summary table: the report month's debits and credits of every account that moved.
struct SummaryRow {
    QString key;
    QString name;
    common::Amount debit, credit;
    bool operator==(const SummaryRow&) const = default;
};

struct SummaryReport : RunMessages {
    std::vector<SummaryRow> rows;
    common::Amount totalDebit, totalCredit;       // the level-1 rows added up
    bool operator==(const SummaryReport&) const = default;
};

} // namespace balances
