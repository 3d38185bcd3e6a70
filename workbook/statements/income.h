#pragma once
// The income-statement run's computing core: the parameter record of a run, the checks of
// 科目设置表 before anything is deleted, the recognition of period-end closing vouchers, and
// the sums of 凭证表 per report line for the period and the year to date.
//
// Each line's amount is taken to the cent as it is read and summed exactly; only an amount of
// 0.00 leaves the template's cell alone (writesAmount).

#include "accounting/period.h"
#include "common/accountingsystem.h"
#include "common/amount.h"
#include "workbook/statements/formats.h"
#include "sheetlayout/readers/sheets.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace statements {

// The income-statement buttons of the report tab; each has its own messages and closing test.
enum class IncomeButton { NewFormat, OldFormat, SmallEnterprise, Form04, Detail };

// Which accounts a run sums, by 科目类别 (column D): containing `contains`, or equal to one of
// `equals`.
struct CategoryTest {
    QString contains;
    QStringList equals;
    bool operator()(const QString& category) const;
};

// How an account's sum enters its line: 余额方向 "借" gives debit minus credit, any other
// value credit minus debit. CreditOnLine: every account on `creditLine` counts credit minus
// debit. ByFirstFive: the 余额方向 of the account whose code is the first five characters of
// the account's code decides, credit minus debit when there is none.
enum class SignRule { ByDirection, CreditOnLine, ByFirstFive };

// The closing-voucher test of a button in an accounting system.
enum class ClosingVariant { Profit, NonProfitNet, OldFormat, SmallEnterprise, Form04, VillageDetail };
ClosingVariant closingVariantOf(IncomeButton button, common::AccountingSystem system);

// One half of a template: the line numbers in `line`, the amounts into `period` and `year`.
struct LineColumns {
    int line = 2, period = 3, year = 4;
};

// The parameter record of one income-statement run.
struct IncomeRun {
    IncomeButton button = IncomeButton::NewFormat;
    QString templateSheet;                 // hidden template copied into the output
    QString outputSheet;                   // the generated sheet
    bool copyBeforeActive = false;         // the copy goes before the active sheet, else after
    QString lineNumberRange;               // formatted "0_ "
    int reportLineColumn = 22;             // of 科目设置表
    CategoryTest categories;
    SignRule sign = SignRule::ByDirection;
    int firstLineRow = 5, lastLineRow = 200;
    std::vector<LineColumns> halves{LineColumns{}};
    int previousYearColumn = 0;            // 0: none
    bool villageHeader = false;            // A2 in place of B2, C4 left as the template has it
    QString endCell = QStringLiteral("G5");
    ClosingVariant closing = ClosingVariant::Profit;
    // The non-profit transfer of restricted to unrestricted net assets, written on the row
    // whose caption names it.
    bool transferLine = false;
    // The detail statement's header: the period into A2, C4 and G4 only in quarter mode.
    bool detailHeader = false;
    // The finish brings the spreadsheet window forward and sets calculation to automatic.
    bool finishActivates = true;
    int creditLine = 0;                    // SignRule::CreditOnLine
    // Every account on this line counts debit minus credit, whatever the sign rule says
    // (利润表模板03's 其中：利息费用（收入以“-”号填列）); 0: none.
    int debitLine = 0;
    // SignRule::ByFirstFive: the accounts of this line count by their own 余额方向 (利润表04's
    // 其中：利息费用, an expense shown positive as the 小企业准则 form shows it); 0: none.
    int ownSignLine = 0;
    bool previousYear = false;             // also sums January to the end month of the year before
    QString restrictedCategory;            // lines posted to accounts of it are summed apart too
    // The village form's distribution part (accounting::VillageDistribution): its lines are
    // filled from the undistributed income's accounts, earlier years read for the opening.
    bool distribution = false;
    // The set's own result account (本期盈余, 本年收益): a closing voucher is also known by it
    // where the button's rule names only 本年利润.
    QString ownResult;
    // Lines whose item cell (凭证表 M, fetched then) it refuses reach no sum; empty: every line.
    std::function<bool(const sheet::CellValue& item)> takesItem;
};

// The caption of the row that receives the transfer amounts.
inline const QString kTransferCaption = QStringLiteral("限定性净资产转为非限定性净资产");

// The run of the 新准则格式 button in an accounting system, and of the hidden 收支明细表 button
// (收支明细表模板30; in a government set its own 利润表模板20).
IncomeRun newFormatRun(common::AccountingSystem system);
IncomeRun detailRun(common::AccountingSystem system);

// The columns the run fetches of 科目设置表 and of 凭证表.
std::vector<int> incomeChartColumns(const IncomeRun& run);
std::vector<int> incomeVoucherColumns();

struct IncomePeriod {
    int year = 0, startMonth = 1, endMonth = 1;
};

// An account of the run's account table, in the order of 科目设置表.
struct IncomeAccount {
    int row = 0;
    QString key;          // readers::keyText of the code; empty for an empty code
    double line = 0;
    bool debitSide = false;
    common::Amount period, year;
    common::Amount previous;                      // the year before
    common::Amount restrictedPeriod, restrictedYear;
};

struct IncomeLine {
    common::Amount period, year;
    common::Amount previous;
    common::Amount restrictedPeriod, restrictedYear;
};

struct IncomeSums {
    std::vector<IncomeAccount> accounts;
    std::map<double, IncomeLine> lines;   // by report line
    IncomeLine transfer;                  // restricted to unrestricted net assets (transferLine)
    QStringList notices;                  // shown in order; the run goes on after each
    std::optional<QString> stop;          // shown after the notices; nothing is written then
};

// The level-1 check of 科目设置表: the message of the first level-1 account (a code of exactly
// four characters, up to the first empty code) whose 科目类别, 余额方向 or report line is empty.
std::optional<QString> levelOneCheck(const IncomeRun& run, const readers::SheetColumns& chart);

// Whether a 凭证表 row books into the result account of a closing voucher (科目名称 in E,
// 摘 要 in C), and the warning it draws.
enum class ClosingWarning { None, ThreeRule, FourRule };
bool isResultRow(ClosingVariant variant, const QString& name, const QString& summary, const QString& ownResult = QString());
// The result account a system closes its income into, where it is neither 本年利润 nor a net
// asset: 本期盈余, 本年收益; empty for the others.
QString ownResultAccount(common::AccountingSystem system);
ClosingWarning warningOf(ClosingVariant variant, const QString& name, const QString& summary);
// The warning's text for the found row; `upward` picks the form of the four-rule warning.
QString closingWarningText(ClosingWarning warning, int row, bool upward);

// The whole computation on the blocks in memory: the checks, the account table, the voucher
// grouping and the voucher pass with closing vouchers left out, and the line sums.
IncomeSums sumIncome(const IncomeRun& run, const readers::SheetColumns& chart, const readers::SheetColumns& vouchers,
                     const QMap<int, int>& levelDigits, const IncomePeriod& period);

// Whether a line amount is written: 0.00 leaves the template's cell.
inline bool writesAmount(common::Amount amount) { return !amount.isZero(); }

// What a statement command of the report tab is asked for. Its handler attaches the account
// set (the code structure loaded) and reads the program state once.
struct IncomeRequest {
    sheet::Application* application = nullptr;   // whose switches the run sets and restores
    sheet::Workbook* workbook = nullptr;
    int system = 0;                       // the account set's accounting system as stored
    accounting::ReportPeriod period;
    QString unitName;
    QMap<int, int> levelDigits;
    // The 小企业准则 statement of one auxiliary item: its code's value and its name.
    std::optional<double> itemCode;
    QString itemName;
};

// What a statement command gives back: completed or stopped, the messages the caller shows
// first and in order (the run's notices, a failure the error trap caught), the stop's message
// for the caller to show then under the run's title (with `stopButtons` added to OK), and
// whether the workbook window comes forward.
struct StatementOutcome {
    Result result = Result::Stopped;
    std::vector<Notice> notices;
    std::optional<QString> stop;
    int stopButtons = 0;
    bool showWorkbook = false;
};

} // namespace statements
