#pragma once
// The two cash-flow statements of the database format: 会小企03表 (tab 46) and 会民非03表
// (tab 47). The report year's voucher lines up to the month are read in voucher order, every
// cash line without a stored item gets one from its counter-line (the workbook format's
// identification), the items are summed in whole cents for the period and the year to date,
// and the opening and closing cash come from the balances. The result is the page's table of
// cell texts, so the page, the export and the tool read the same figures.

#include "common/accountingsystem.h"
#include "common/amount.h"
#include "database/statements/balancesheet.h"
#include "accounting/cashflow.h"
#include "database/books/engine.h"
#include "database/store/settings.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace dbstatements {

enum class CashFlowForm {
    SmallEnterprise,   // 会小企03表, items 1-18 and 30
    NonProfit,         // 会民非03表, items 1-55
};

// One line of 凭证表 of the report year, in voucher order.
struct CashVoucherLine {
    QString date;        // yyyy-mm-dd
    int month = 0;
    QString voucher;     // 凭证号, such as 记-12
    QString lineNo;      // 凭证行号
    QString summary, code, name;
    std::optional<common::Amount> debit, credit;   // none when the side is empty
    QString item;        // the stored 现金流量; empty when none
};

// A cash line of a set kept under `system`: the first four characters of the code read as a
// number (0 when none) name one of the system's cash accounts (accounting::isCashPrefix).
bool isCashCode(common::AccountingSystem system, const QString& code);
// The system whose cash accounts the set's lines are read by: its 序号 52 (a small
// enterprise's for a code of no system). Throws db::Error when the file cannot be read.
common::AccountingSystem cashAccountsSystem(const QString& mdbPath);

// The item of every cash line of a set kept under `system`: the stored one, or the one the
// identification assigns; none when it found no counter-line. Other lines get none and are
// not `cash`. A receivable collected on the non-profit form looks back over the lines and,
// before them, over `earlier` (readReceivablesBefore).
struct CashItem {
    bool cash = false;
    std::optional<QString> stored;
    std::optional<int> assigned;
};
std::vector<CashItem> cashFlowItems(CashFlowForm form, common::AccountingSystem system, const std::vector<CashVoucherLine>& lines,
                                    const accounting::ReceivableIncome& earlier = {});

struct CashFlowPeriod {
    int startMonth = 1, endMonth = 1;
    int quarter = 0;   // 0 month mode, 1-4 quarter (the heading)
};

struct CashFlowCells {
    bool stopped = false;
    QString message;   // why it stopped, naming the voucher line
    CellTable cells;   // rows × 5 columns, row 0 the header
};

// The laid-out grid: header, running numbers, captions and 行次; no amounts.
CellTable cashFlowLayoutCells(CashFlowForm form);

// The statement's figures before its grid: every item's movement in the period and in the
// year to date (indexed by item; an index no cash line names stays zero), or the stop of the
// first faulty cash line in voucher order, or the no-effect stop of the small-enterprise form.
struct CashFlowSums {
    static constexpr std::size_t kSize = 64;   // past the last 行次 of both forms
    bool stopped = false;
    QString message;
    std::array<common::Amount, kSize> period{}, year{};
    bool anyLine = false;   // the report year had a line up to the month
};

// The sums of read and classified lines (the cash lines those `items` mark).
CashFlowSums sumCashFlow(CashFlowForm form, const std::vector<CashVoucherLine>& lines, const std::vector<CashItem>& items,
                         const CashFlowPeriod& period);

// The same straight from the account set, the cash lines those of its own system, without the
// year's lines held: the lines are read in voucher order (every line through the checked
// reading, as readCashVoucherLines reads them), classified a block of `block` lines at a time
// with the lines a counter-line scan can reach on either side, and summed as they come. Throws db::Error as readCashVoucherLines does. With
// `posted` the lines of the earlier years are read too and every line is summed into it for a
// balance run of the year (the statement's own figures are the same).
inline constexpr int kCashFlowBlock = 8192;
CashFlowSums readCashFlowSums(CashFlowForm form, const QString& mdbPath, int year, const CashFlowPeriod& period,
                              int block = kCashFlowBlock, dbbooks::PostedLines* posted = nullptr);

// The grid from the sums (a stop gives it with `stopped` and its message and no table).
CashFlowCells cashFlowCellsOf(CashFlowForm form, const CashFlowSums& sums, const CashFlowPeriod& period,
                              const accounting::CashBalances& cash);

// The statement from the classified lines and the cash balances (small-enterprise form only;
// the non-profit form shows no cash balances). A faulty cash line stops with its message and
// no table.
CashFlowCells computeCashFlowCells(CashFlowForm form, const std::vector<CashVoucherLine>& lines,
                                   const std::vector<CashItem>& items, const CashFlowPeriod& period,
                                   const accounting::CashBalances& cash);

// The grid rows the export copies into the template: the header and every row the template
// holds no formula for (the nets, subtotals, totals and closing cash are the template's).
std::vector<int> cashFlowExportRows(CashFlowForm form);

// The voucher lines of `year` with 月 up to `endMonth`, in voucher order (one bound query).
std::vector<CashVoucherLine> readCashVoucherLines(const QString& mdbPath, int year, int endMonth);
// The lines of the years before `year` that a receivable collected in it can look back to.
accounting::ReceivableIncome readReceivablesBefore(const QString& mdbPath, int year);

// What a cash-flow statement is asked for: the account set, the report year and its period,
// and for the small-enterprise form's balance runs the options of the balance table (item
// rows, cross-year totals, empty rows) and whether its debit-credit checks run.
struct CashFlowRequest {
    QString mdbPath;
    int year = 0;
    CashFlowPeriod period;
    bool items = false, crossYear = false, keepEmpty = false;
    bool checks = true;
};

// A message for the caller to show, in order: its text, dialog flags and title (empty: the
// program's).
struct ShownMessage {
    QString text;
    int flags = 0;
    QString title;
};

// xjllbiao01xieru / xjllbiao10xieru without the grid. The report year's lines are read and
// classified and their items checked before the small-enterprise form runs the balances up to
// the end month (and, in quarter mode, up to the quarter's first month) for its cash, each run
// on the account set's own settings. `messages` are shown in order (the notice of an account
// set without vouchers, the balance runs' notices and failures, a stop); `cells` is none when
// it stopped. A balance run leaves the settings it read and its data failure for the program
// state.
struct CashFlowResult {
    std::vector<ShownMessage> messages;
    std::optional<CellTable> cells;
    bool balancesRun = false;           // at least one balance run started
    std::optional<store::AccountSetSettings> settings;   // as the last balance run read them
    bool balanceDataFailed = false;     // the last balance run stopped on its data
};
CashFlowResult computeCashFlow(CashFlowForm form, const CashFlowRequest& request);

} // namespace dbstatements
