/*
 * Turns a year typed by the user into a finished indicator table in a new workbook. The run first
 * tests the template, the year and the sheet names without making anything. It then calls the
 * statement procedures one after another, renames each output sheet at once, and collects fixed
 * cells of it into one IndicatorSources. The pure arithmetic over those sources is kept apart from
 * the workbook work and hands back cell addresses with values, which are written into the template
 * copy before the sheets are moved out. A failure while the statements are being made deletes the
 * sheets gathered so far.
 */
#include "workbook/statements/indicators.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/statements/cashflow.h"

#include <cmath>

namespace statements {

using sheet::CellValue;
namespace L = ::layout;
namespace S = layout::settings;

namespace {

// A quotient, or none when the division has no finite result.
std::optional<double> ratio(double a, double b) {
    // Only an exact zero is caught here. A tiny divisor passes and can overflow, as 1e308 / 1e-10
    // does, so the quotient is tested for being finite as well.
    if (b == 0) return std::nullopt;
    const double r = a / b;
    if (!std::isfinite(r)) return std::nullopt;
    return r;
}

// The cube root of a ratio: a negative ratio has none here.
std::optional<double> cubeRoot(std::optional<double> x) {
    // std::pow gives NaN for a negative base with a fractional exponent, so the sign is tested
    // first. An empty ratio passes through as empty.
    if (!x || *x < 0) return std::nullopt;
    return std::pow(*x, 1.0 / 3.0);
}

// Turns a quotient of two amounts into a growth rate: 125 against 100 is 1.25 and becomes 0.25. No
// quotient stays no rate, not -1.
std::optional<double> minusOne(std::optional<double> x) {
    if (!x) return std::nullopt;
    return *x - 1;
}

const QString kDash = QStringLiteral("--");

} // namespace

// Works on the numbers in s alone and touches no workbook. Missing results travel as empty
// optionals through ratio, cubeRoot and minusOne, so a zero divisor at the start of a chain ends
// as an empty cell value rather than an error.
std::vector<IndicatorValue> computeIndicators(const IndicatorSources& s) {
    // With current assets 300, prepayments 20, closing inventory 80 and current liabilities 100,
    // this is 200 and D9 becomes 2.
    const double quickAssets = s.currentAssets - s.prepayments - s.inventoryEnd;
    const double tangibleNetWorth = s.equityEnd - s.intangibles;
    // Interest has already been deducted from total profit, so it is added back for the cover in
    // D16: profit 90 and interest 10 give 100 / 10 = 10.
    const double beforeInterest = s.totalProfit + s.interest;
    // The averages take the opening and closing amounts of the same year: 100 and 300 give 200.
    const double avgReceivables = (s.receivablesEnd + s.receivablesStart) / 2;
    const double avgInventory = (s.inventoryEnd + s.inventoryStart) / 2;
    const double avgAssets = (s.totalAssetsEnd + s.totalAssetsStart) / 2;
    const double avgFixedCost = (s.fixedCostEnd + s.fixedCostStart) / 2;
    const double avgFixedNet = (s.fixedNetEnd + s.fixedNetStart) / 2;
    const double avgEquity = (s.equityEnd + s.equityStart) / 2;
    // the days from the unrounded turnover
    const std::optional<double> receivablesTurnover = ratio(s.revenue, avgReceivables);
    const std::optional<double> inventoryTurnover = ratio(s.revenue, avgInventory);
    // A year counts as 360 days. Revenue 1000 over average receivables 300 gives 108 days; the
    // turnover rounded to 3.33 would give 108.11. A turnover of zero yields no days, through
    // ratio.
    auto days = [](std::optional<double> turnover) { return turnover ? ratio(360, *turnover) : std::nullopt; };

    // One row of the table before rounding. The dash flag outranks the value, and rows that leave
    // it out get false.
    struct Raw {
        const char* cell;
        // Decimal places kept by the rounding: with 4, 0.123456 becomes 0.1235, which is 12.35
        // percent.
        int decimals;
        std::optional<double> value;
        bool dash = false;
    };
    // The order of the rows is the order of the result. The flags matter where a source was never
    // read: without a cash-flow statement operatingCashFlow is 0, and D10 would show a believable
    // 0 instead of a dash. D32 and D40 share one quotient, so equity growing from 100 to 120 shows
    // as 1.2 and 0.2.
    const std::vector<Raw> raw = {
        {"D8", 2, ratio(s.currentAssets, s.currentLiabilities)},
        {"D9", 2, ratio(quickAssets, s.currentLiabilities)},
        {"D10", 2, ratio(s.operatingCashFlow, s.currentLiabilities), !s.withCashFlow},
        {"D13", 4, ratio(s.totalLiabilities, s.totalAssetsEnd)},
        {"D14", 4, ratio(s.totalLiabilities, s.equityEnd)},
        {"D15", 4, ratio(s.totalLiabilities, tangibleNetWorth)},
        {"D16", 2, ratio(beforeInterest, s.interest)},
        {"D19", 2, receivablesTurnover},
        {"D20", 2, days(receivablesTurnover)},
        {"D21", 2, inventoryTurnover},
        {"D22", 2, days(inventoryTurnover)},
        {"D23", 2, ratio(s.revenue, avgAssets)},
        {"D24", 2, ratio(s.revenue, avgFixedNet)},
        {"D28", 4, ratio(s.revenue - s.costOfSales, s.revenue)},
        {"D29", 4, ratio(s.revenue - s.costOfSales - s.taxes, s.revenue)},
        {"D30", 4, ratio(s.netProfit, avgAssets)},
        {"D31", 4, ratio(s.netProfit, avgEquity)},
        {"D32", 2, ratio(s.equityEnd, s.equityStart)},
        {"D39", 4, minusOne(ratio(s.revenue, s.revenueYearBefore)), !s.hasYearBefore},
        {"D40", 4, minusOne(ratio(s.equityEnd, s.equityStart))},
        {"D41", 4, minusOne(ratio(s.totalAssetsEnd, s.totalAssetsStart))},
        {"D42", 4, ratio(avgFixedNet, avgFixedCost)},
        {"D43", 4, minusOne(cubeRoot(ratio(s.totalProfit, s.totalProfitThreeYearsBefore))), !s.hasThreeYearsBefore},
        {"D44", 4, minusOne(cubeRoot(ratio(s.equityEnd, s.equityThreeYearsBefore))), !s.hasThreeYearsBefore},
    };
    std::vector<IndicatorValue> out;
    out.reserve(raw.size());
    for (const Raw& r : raw) {
        IndicatorValue v{QString::fromLatin1(r.cell), r.decimals, std::nullopt};
        // The dash is tested first because a flagged row may still carry a computed value. A row
        // with neither dash nor value is passed on empty, so the result has an entry for each row
        // of the table.
        if (r.dash) v.value = CellValue::text(kDash);
        else if (r.value) v.value = CellValue::number(vb::Round(*r.value, r.decimals));
        out.push_back(v);
    }
    return out;
}

QString indicatorTemplateMissingMessage() {
    return QStringLiteral(" 提示：此功能需要最新版本的excel数据文件支持，请按墨枢财务软件使用教程中的方法对当前的excel数据文件进行升级后再使用此功能。");
}
QString indicatorYearMessage() { return QStringLiteral("年度值录入有误"); }
QString indicatorDoneMessage() { return QStringLiteral("财务指标分析表：  已经生成到新文件中，并处于打开状态，请自行保存。"); }

namespace {

// Whether a setting swaps a statement's amount columns: 1 as a number or as the text of 1.
bool swaps(sheet::Workbook& wb, int setting) {
    CellValue v;
    ui::tryStep([&] { v = S::setting(wb, setting); });
    // Starts at 0, so a setting that gives no number counts as not swapped.
    double d = 0;
    return readers::cellNumber(v, &d) && d == 1;
}

// One statement of the run: its procedure, its plain output sheet and its name in the export.
struct Step {
    StatementProcedure run;
    // The name the procedure gives its sheet. The sheet bears it only until the run renames it to
    // the name below.
    QString output;
    int year, month;
    QString name;
    QString what;    // "2025 年 3 月份的资产负债表"
};

// Reads one amount, with 0 standing for a cell that yields no number. Such a 0 used as a divisor
// later makes ratio return none, so the indicator is left out.
double readNumber(sheet::Worksheet* ws, const QString& a1) {
    double d = 0;
    ui::tryStep([&] { readers::cellNumber(ws->RangeA1(a1).Value(), &d); });
    return d;
}

} // namespace

IndicatorOutcome runFinancialIndicators(sheet::Workbook& wb, const QString& yearText, bool withCashFlow, const ReportContext& context,
                                        const StatementProcedures& procedures, const std::function<void()>& started) {
    IndicatorOutcome out;
    // Set from the start so that each early return below reports a stop. It is cleared only once
    // the move into a new workbook has been tried.
    out.stopped = true;
    if (!wb.findSheet(kIndicatorTemplate)) {
        out.message = indicatorTemplateMissingMessage();
        return out;
    }
    // Val reads the number at the start of the text and gives 0 when there is none, so empty input
    // falls below the first voucher year. The span is tested before rounding: with vouchers from
    // 2020 to 2024, 2024.4 is refused, while 2022.5 passes and becomes 2022.
    const double typed = vb::Val(yearText);
    if (typed > context.lastVoucherYear || typed < context.firstVoucherYear) {
        out.message = indicatorYearMessage();
        return out;
    }
    const int year = int(vb::Round(typed));
    // The last voucher year ends at its last voucher month, an earlier one at December. With
    // vouchers up to March 2025, 2025 gives month 3 and 2024 gives month 12.
    const int month = year == context.lastVoucherYear ? context.lastVoucherMonth : 12;
    // The year before needs only an income statement, for its revenue; opening balances come from
    // the current balance sheet.
    const bool yearBefore = year - 1 >= context.firstVoucherYear;
    // With vouchers starting in 2021, the year 2024 has its base in 2021, but 2023 would need 2020
    // and gets dashes in D43 and D44.
    const bool threeBefore = yearBefore && year - 3 >= context.firstVoucherYear;
    // each statement is named after its kind, year and month: 资产负债表2024-12
    auto step = [](const StatementProcedure& run, const QString& output, int y, int m) {
        return Step{run, output, y, m, output + QString::number(y) + u'-' + QString::number(m),
                    QStringLiteral("%1 年 %2 月份的%3").arg(y).arg(m).arg(output)};
    };
    const QString is = QStringLiteral("利润表");
    std::vector<Step> steps = {step(procedures.balanceSheet, kBalanceSheet, year, month), step(procedures.incomeStatement, is, year, month)};
    if (withCashFlow) steps.push_back(step(procedures.cashFlow, kCashFlowSheet, year, month));
    if (yearBefore) steps.push_back(step(procedures.incomeStatement, is, year - 1, 12));
    if (threeBefore) {
        steps.push_back(step(procedures.balanceSheet, kBalanceSheet, year - 3, 12));
        steps.push_back(step(procedures.incomeStatement, is, year - 3, 12));
    }
    // From here on the outcome carries the planned names, even if the run stops later. The sheets
    // that really exist are tracked apart, in made.
    out.sheets = QStringList{kIndicatorSheet};
    for (const Step& s : steps) out.sheets << s.name;
    // a name already taken would be replaced or refused later: say so before anything is made
    for (const Step& s : steps)
        if (wb.findSheet(s.name)) {
            out.message = QStringLiteral("当前账套中已有工作表“%1”，请将其改名或删除后再生成财务指标分析表。").arg(s.name);
            return out;
        }

    // The name check has passed as well by now, so a caller may change its window here. The
    // function may be empty.
    if (started) started();
    sheet::Application& application = *context.application;
    sheet::Worksheet* sheetOut = L::CopyTemplateSheet(wb, kIndicatorTemplate, kIndicatorSheet);
    // Both switches are set before the null test, so a failed copy also leaves them on.
    application.DisplayAlerts = true;
    application.ScreenUpdating = true;
    if (!sheetOut) {
        out.message = QStringLiteral("财务指标分析模板未能复制，财务指标分析表没有生成。");
        return out;
    }
    // Serves both the undo and the final move, so a name may be added only once its sheet exists
    // under that name.
    QStringList made{kIndicatorSheet};
    // a stop takes away every sheet this run made, so the account set is as it was
    auto undo = [&] {
        // Alerts are off so that deleting sheets asks no questions. Each deletion is its own step,
        // so one that fails does not keep the others from being tried. The list is captured by
        // reference and includes names added after this point.
        application.DisplayAlerts = false;
        for (const QString& n : made) ui::tryStep([&] { wb.deleteSheetIfExists(n); });
        application.DisplayAlerts = true;
    };

    const bool incomeSwapped = swaps(wb, S::SwapIncomeColumns);
    const bool cashSwapped = swaps(wb, S::SwapSmallCashFlowColumns);
    // The year-to-date amounts stand in column C, or in D when the setting swaps the two: revenue
    // is then read from D5 instead of C5.
    const QString incomeYtd = incomeSwapped ? QStringLiteral("D") : QStringLiteral("C");
    const QString cashYtd = cashSwapped ? QStringLiteral("D") : QStringLiteral("C");
    IndicatorSources src;
    src.withCashFlow = withCashFlow;
    src.hasYearBefore = yearBefore;
    src.hasThreeYearsBefore = threeBefore;
    for (const Step& s : steps) {
        // Tells the year's own balance sheet and income statement from those of earlier years,
        // which have the same output name.
        const bool current = s.year == year;
        // The first and last month are the same, so each statement covers a single month's report.
        // A procedure that was not supplied counts as stopped, because calling an empty
        // std::function would throw.
        const Result r = s.run ? s.run(accounting::ReportPeriod{s.year, s.month, s.month, 0}) : Result::Stopped;
        sheet::Worksheet* ws = r == Result::Completed ? wb.findSheet(s.output) : nullptr;
        // Renamed before the next step, since the income statement may run three times and its
        // output is looked up under the same plain name each time.
        if (ws) ui::tryStep([&] { ws->setName(s.name); });
        // The name is read back because a rename that fails inside the step above is not otherwise
        // noticed here.
        if (!ws || ws->Name() != s.name) {
            undo();
            out.message = QStringLiteral("%1没有生成，财务指标分析表未能计算，本次生成的工作表已全部删除。").arg(s.what);
            return out;
        }
        made << s.name;
        // Cells holding formulas must be up to date before the reads below.
        ui::tryStep([&] { ws->Calculate(); });
        auto at = [&](const QString& a1) { return readNumber(ws, a1); };
        // The addresses are fixed, so a template with rows moved would be read wrongly without any
        // error. Closing amounts are in C and G, opening ones beside them in D and H, as with
        // inventory in C14 and D14.
        if (s.output == kBalanceSheet && current) {
            src.currentAssets = at(QStringLiteral("C20"));
            src.currentLiabilities = at(QStringLiteral("G16"));
            src.prepayments = at(QStringLiteral("C10"));
            src.inventoryEnd = at(QStringLiteral("C14"));
            src.inventoryStart = at(QStringLiteral("D14"));
            src.totalLiabilities = at(QStringLiteral("G23"));
            src.totalAssetsEnd = at(QStringLiteral("C36"));
            src.totalAssetsStart = at(QStringLiteral("D36"));
            src.equityEnd = at(QStringLiteral("G35"));
            src.equityStart = at(QStringLiteral("H35"));
            src.intangibles = at(QStringLiteral("C31"));
            src.receivablesEnd = at(QStringLiteral("C9"));
            src.receivablesStart = at(QStringLiteral("D9"));
            src.fixedCostEnd = at(QStringLiteral("C24"));
            src.fixedCostStart = at(QStringLiteral("D24"));
            src.fixedNetEnd = at(QStringLiteral("C26"));
            src.fixedNetStart = at(QStringLiteral("D26"));
        } else if (s.output == kBalanceSheet) {
            // The only other balance sheet in the steps is the one of three years before.
            src.equityThreeYearsBefore = at(QStringLiteral("G35"));
        } else if (s.output == kCashFlowSheet) {
            src.operatingCashFlow = at(cashYtd + QStringLiteral("12"));
        } else if (current) {
            src.revenue = at(incomeYtd + QStringLiteral("5"));
            src.costOfSales = at(incomeYtd + QStringLiteral("6"));
            src.taxes = at(incomeYtd + QStringLiteral("7"));
            src.totalProfit = at(incomeYtd + QStringLiteral("34"));
            src.netProfit = at(incomeYtd + QStringLiteral("36"));
            src.interest = at(incomeYtd + QStringLiteral("23"));
        } else if (s.year == year - 1) {
            src.revenueYearBefore = at(incomeYtd + QStringLiteral("5"));
        } else {
            // What remains is the income statement of three years before, the base of the profit
            // growth in D43.
            src.totalProfitThreeYearsBefore = at(incomeYtd + QStringLiteral("34"));
        }
    }

    ui::tryStep([&] { sheetOut->RangeA1(QStringLiteral("A4")).setValue(CellValue::text(QStringLiteral("核算单位： ") + context.unitName)); });
    // Equals the month the statements were made for, since the year cannot be past the last
    // voucher year here.
    const int shownMonth = year < context.lastVoucherYear ? 12 : context.lastVoucherMonth;
    ui::tryStep([&] {
        sheetOut->RangeA1(QStringLiteral("I4")).setValue(CellValue::text(QStringLiteral("      报表期间： ") + QString::number(year) + QStringLiteral(" 年 ") +
                                                                          QString::number(shownMonth) + QStringLiteral(" 月份")));
    });
    // Each cell is written in a step of its own, so a failure at one indicator does not hold up
    // the rest.
    for (const IndicatorValue& v : computeIndicators(src))
        if (v.value) ui::tryStep([&] { sheetOut->RangeA1(v.cell).setValue(*v.value); });
    // an amount wider than its column prints whole, smaller
    ui::tryStep([&] { L::fitNumbers(*sheetOut); });

    try {
        out.book = wb.MoveSheetsNamed(made);
    } catch (const std::exception& e) {
        // Unlike the stops above, this keeps the finished sheets in the account set, so stopped is
        // false while book stays null. A caller has to look at book to know whether a new workbook
        // exists.
        out.message = QStringLiteral("财务指标分析表已生成，但未能移到新文件（%1），财务指标分析表和所用报表仍在当前账套中。").arg(QString::fromUtf8(e.what()));
        out.stopped = false;
        return out;
    }
    out.stopped = false;
    out.message = indicatorDoneMessage();
    return out;
}

} // namespace statements
