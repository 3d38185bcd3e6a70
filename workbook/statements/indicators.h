#pragma once
// The financial indicator table: the statements of a year (and of the years before) made by
// the report tab's own procedures, 24 indicators computed from fixed cells of them into a copy
// of 财务指标分析模板, and everything moved into a new workbook that stays open and unsaved.

#include "platform/sheet/formula/cellvalue.h"
#include "workbook/statements/formats.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace sheet { class Workbook; }

namespace statements {

inline const QString kIndicatorTemplate = QStringLiteral("财务指标分析模板");
inline const QString kIndicatorSheet = QStringLiteral("财务指标分析");

// The statement procedures a run asks for a period each; tests give their own. The report
// tab's are the whole account set's (no item of the panel's label); the handlers in
// ui/reporttab.h make them and the context of the program state.
using StatementProcedure = std::function<Result(const accounting::ReportPeriod& period)>;
struct StatementProcedures {
    StatementProcedure balanceSheet;     // 小企业准则 资产负债表
    StatementProcedure incomeStatement;  // 小企业准则 利润表
    StatementProcedure cashFlow;         // 现金流量表
};

// What the year's export and the indicator table read of the program state, read once by the
// window or tool that runs them: the spreadsheet application, the account set's parameters
// and the voucher span.
struct ReportContext {
    sheet::Application* application = nullptr;
    int system = 0;                        // the accounting system as stored
    QString unitName;
    int firstVoucherYear = 0, lastVoucherYear = 0, lastVoucherMonth = 0;
};

// The values the indicators read. Years back count only when their statements were made.
struct IndicatorSources {
    double currentAssets = 0, prepayments = 0, receivablesEnd = 0, receivablesStart = 0;
    double inventoryEnd = 0, inventoryStart = 0, fixedCostEnd = 0, fixedCostStart = 0;
    double fixedNetEnd = 0, fixedNetStart = 0, intangibles = 0, totalAssetsEnd = 0, totalAssetsStart = 0;
    double currentLiabilities = 0, totalLiabilities = 0, equityEnd = 0, equityStart = 0;
    double revenue = 0, costOfSales = 0, taxes = 0, interest = 0, totalProfit = 0, netProfit = 0;
    double operatingCashFlow = 0;
    double revenueYearBefore = 0, equityThreeYearsBefore = 0, totalProfitThreeYearsBefore = 0;
    bool withCashFlow = false, hasYearBefore = false, hasThreeYearsBefore = false;
};

// One indicator cell: the value to write, or none when it cannot be computed (the cell keeps
// the template's content).
struct IndicatorValue {
    QString cell;       // "D8"
    int decimals = 2;
    std::optional<sheet::CellValue> value;
};
// The 24 indicators in the table's order, rounded half to even; "--" as text where a source
// is missing by choice (no cash flow, no year before).
std::vector<IndicatorValue> computeIndicators(const IndicatorSources& s);

// Messages of the run.
QString indicatorTemplateMissingMessage();
QString indicatorYearMessage();
QString indicatorDoneMessage();

struct IndicatorOutcome {
    sheet::Workbook* book = nullptr;   // the new workbook, or none
    QString message;                   // what the user is told at the end
    bool stopped = false;              // nothing moved: the account set is as before the run
    QStringList sheets;                // the moved (or planned) sheet names
};
// The run of the indicator window for the year in `yearText` (as typed), with the cash-flow
// statement when `withCashFlow`. `started` is called once the
// template and the year have passed their tests, before anything is made.
IndicatorOutcome runFinancialIndicators(sheet::Workbook& wb, const QString& yearText, bool withCashFlow, const ReportContext& context,
                                        const StatementProcedures& procedures,
                                        const std::function<void()>& started = {});

} // namespace statements
