// The financial indicator table: the indicators as a function of the statement cells, and the
// run over the statements of a year and of the years before, on the sample account set.
#include "app/core/appstate.h"
#include "tests/workbook/statements/fixture.h"

#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/statements/incomevariants.h"
#include "workbook/statements/indicators.h"
#include "workbook/statements/ui/reportcommands.h"
#include "workbook/statements/ui/reporttab.h"

#include <cmath>
#include <map>

using namespace statements;
using sheet::CellValue;

namespace {

// What the window reads of the program state for the run.
ReportContext context() { return reportContext(app::state()); }

// Balanced figures where every indicator has a value.
IndicatorSources base() {
    // The figures give round averages: receivables (120 + 80) / 2 = 100, inventory 100, net fixed
    // assets 220, fixed asset cost 280, total assets 900 and equity 550. A change here shifts the
    // expected values of several tests.
    IndicatorSources s;
    s.currentAssets = 500; s.prepayments = 20; s.receivablesEnd = 120; s.receivablesStart = 80;
    s.inventoryEnd = 150; s.inventoryStart = 50; s.fixedCostEnd = 300; s.fixedCostStart = 260;
    s.fixedNetEnd = 240; s.fixedNetStart = 200; s.intangibles = 40; s.totalAssetsEnd = 1000; s.totalAssetsStart = 800;
    s.currentLiabilities = 200; s.totalLiabilities = 400; s.equityEnd = 600; s.equityStart = 500;
    s.revenue = 1200; s.costOfSales = 900; s.taxes = 12; s.interest = 10; s.totalProfit = 90; s.netProfit = 70;
    s.operatingCashFlow = 130; s.revenueYearBefore = 1000; s.equityThreeYearsBefore = 300; s.totalProfitThreeYearsBefore = 45;
    // With all three flags on, no indicator falls back to dashes.
    s.withCashFlow = s.hasYearBefore = s.hasThreeYearsBefore = true;
    return s;
}

// Keys the results by target cell. If two results named the same cell, the later one would replace
// the earlier without notice.
std::map<QString, IndicatorValue> byCell(const IndicatorSources& s) {
    std::map<QString, IndicatorValue> m;
    for (const IndicatorValue& v : computeIndicators(s)) m[v.cell] = v;
    return m;
}

// Makes the three kinds of result comparable as text: no value at all means the template's cell is
// kept, a text such as "--" is shown as it is, and a number is printed with up to 15 significant
// digits.
QString shown(const std::optional<CellValue>& v) {
    if (!v) return QStringLiteral("(kept)");
    if (v->isText()) return v->asText();
    return QString::number(v->asNumber(), 'g', 15);
}

// Checks each indicator against a value worked out by hand from base(). The results come back
// already rounded, so the expected values are the rounded ones: 400 / 600 is 0.6667, not 0.66666.
TEST(Indicators, EachIndicatorFromTheStatementCells) {
    const IndicatorSources s = base();
    struct Case {
        const char* cell;
        double expected;
        int decimals;
    };
    // Growth per year over three years when the figure has doubled: the cube root of 2 less 1,
    // about 0.2599.
    const double cube = std::pow(2.0, 1.0 / 3.0) - 1;
    const Case cases[] = {
        {"D8", 2.5, 2},                        // 500 / 200
        {"D9", 1.65, 2},                       // (500 - 20 - 150) / 200
        {"D10", 0.65, 2},                      // 130 / 200
        {"D13", 0.4, 4},                       // 400 / 1000
        {"D14", 0.6667, 4},                    // 400 / 600
        {"D15", 0.7143, 4},                    // 400 / (600 - 40)
        {"D16", 10, 2},                        // (90 + 10) / 10
        {"D19", 12, 2},                        // 1200 / 100
        {"D20", 30, 2},                        // 360 / 12
        {"D21", 12, 2},                        // 1200 / 100
        {"D22", 30, 2},
        {"D23", 1.33, 2},                      // 1200 / 900
        {"D24", 5.45, 2},                      // 1200 / 220
        {"D28", 0.25, 4},                      // 300 / 1200
        {"D29", 0.24, 4},                      // 288 / 1200
        {"D30", 0.0778, 4},                    // 70 / 900
        {"D31", 0.1273, 4},                    // 70 / 550
        {"D32", 1.2, 2},                       // 600 / 500
        {"D39", 0.2, 4},                       // 1200 / 1000 - 1
        {"D40", 0.2, 4},
        {"D41", 0.25, 4},                      // 1000 / 800 - 1
        {"D42", 0.7857, 4},                    // 220 / 280
        {"D43", vb::Round(cube, 4), 4},        // (90 / 45)^(1/3) - 1
        {"D44", vb::Round(cube, 4), 4},        // (600 / 300)^(1/3) - 1
    };
    const auto m = byCell(s);
    // The size check catches a cell that is computed but not listed here; the lookup in the loop
    // catches one that is listed but not computed.
    EXPECT_EQ(m.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        const auto it = m.find(QString::fromLatin1(c.cell));
        ASSERT_NE(it, m.end());
        // Ratios and turnovers carry two decimals. Rates carry four, which makes two decimals once
        // shown as a percentage: 0.6667 is 66.67%.
        EXPECT_EQ(it->second.decimals, c.decimals);
        ASSERT_TRUE(it->second.value && it->second.value->isNumber()) << shown(it->second.value).toStdString();
        EXPECT_DOUBLE_EQ(it->second.value->asNumber(), c.expected);
    }
}

// Each case changes a few figures of base() and lists what becomes of the cells concerned. A zero
// denominator keeps the template's cell, while a source that is not available at all, such as a
// cash-flow statement or an earlier year, shows "--".
TEST(Indicators, CellsThatKeepTheTemplateOrShowDashes) {
    struct Case {
        const char* what;
        std::function<void(IndicatorSources&)> change;
        // The wanted value is written as text: "(kept)" and "--" are matched literally, anything
        // else is parsed as a number.
        std::vector<std::pair<const char*, const char*>> expect;   // cell, shown value
    };
    // Zero revenue still gives a turnover, 0 / 100 = 0, but the days would be 360 / 0 and are
    // kept. For three-year growth the ratio decides: 90 / -45 is negative and is kept, -90 / -45 =
    // 2 gives 0.2599 like a doubled profit, and 0 / 45 gives 0 - 1 = -1. Intangibles of 600 use up
    // the equity of 600 and leave D15 a zero denominator. Exact halves go to the even digit: 2.125
    // becomes 2.12 and 2.135 becomes 2.14.
    const std::vector<Case> cases = {
        {"no current liabilities", [](IndicatorSources& s) { s.currentLiabilities = 0; },
         {{"D8", "(kept)"}, {"D9", "(kept)"}, {"D10", "(kept)"}, {"D13", "0.4"}}},
        {"no interest expense", [](IndicatorSources& s) { s.interest = 0; }, {{"D16", "(kept)"}}},
        {"no receivables", [](IndicatorSources& s) { s.receivablesEnd = s.receivablesStart = 0; },
         {{"D19", "(kept)"}, {"D20", "(kept)"}, {"D21", "12"}}},
        {"no inventory", [](IndicatorSources& s) { s.inventoryEnd = s.inventoryStart = 0; }, {{"D21", "(kept)"}, {"D22", "(kept)"}}},
        {"no revenue: turnovers 0, days kept, margins kept",
         [](IndicatorSources& s) { s.revenue = 0; },
         {{"D19", "0"}, {"D20", "(kept)"}, {"D22", "(kept)"}, {"D28", "(kept)"}, {"D29", "(kept)"}}},
        {"equity as large as the intangibles", [](IndicatorSources& s) { s.intangibles = 600; }, {{"D15", "(kept)"}}},
        {"no equity at the start", [](IndicatorSources& s) { s.equityStart = 0; }, {{"D32", "(kept)"}, {"D40", "(kept)"}}},
        {"no revenue the year before", [](IndicatorSources& s) { s.revenueYearBefore = 0; }, {{"D39", "(kept)"}}},
        {"a loss in one of the two years", [](IndicatorSources& s) { s.totalProfitThreeYearsBefore = -45; },
         {{"D43", "(kept)"}, {"D44", "0.2599"}}},
        {"negative equity three years before", [](IndicatorSources& s) { s.equityThreeYearsBefore = -300; }, {{"D44", "(kept)"}}},
        {"losses in both years", [](IndicatorSources& s) { s.totalProfit = -90; s.totalProfitThreeYearsBefore = -45; },
         {{"D43", "0.2599"}}},
        {"no profit this year: ratio 0", [](IndicatorSources& s) { s.totalProfit = 0; }, {{"D43", "-1"}}},
        {"no cash-flow statement", [](IndicatorSources& s) { s.withCashFlow = false; }, {{"D10", "--"}, {"D8", "2.5"}}},
        {"no year before", [](IndicatorSources& s) { s.hasYearBefore = false; s.hasThreeYearsBefore = false; },
         {{"D39", "--"}, {"D43", "--"}, {"D44", "--"}, {"D40", "0.2"}}},
        {"no third year back", [](IndicatorSources& s) { s.hasThreeYearsBefore = false; },
         {{"D39", "0.2"}, {"D43", "--"}, {"D44", "--"}}},
        {"halves to even at two decimals", [](IndicatorSources& s) { s.currentAssets = 2.125; s.currentLiabilities = 1; },
         {{"D8", "2.12"}}},
        {"halves to even at four decimals", [](IndicatorSources& s) { s.totalLiabilities = 12345; s.totalAssetsEnd = 100000; },
         {{"D13", "0.1234"}}},
        {"halves up at four decimals when the digit before is odd", [](IndicatorSources& s) { s.totalLiabilities = 12355; s.totalAssetsEnd = 100000; },
         {{"D13", "0.1236"}}},
        {"halves up when the digit before is odd", [](IndicatorSources& s) { s.currentAssets = 2.135; s.currentLiabilities = 1; },
         {{"D8", "2.14"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so one change cannot carry over into the next.
        IndicatorSources s = base();
        c.change(s);
        const auto m = byCell(s);
        for (const auto& [cell, want] : c.expect) {
            SCOPED_TRACE(cell);
            const QString w = QString::fromUtf8(want);
            // at() throws for an unknown cell, so a kept indicator still has to be in the results,
            // with an empty value, rather than be left out.
            const std::optional<CellValue>& v = m.at(QString::fromLatin1(cell)).value;
            if (w == QLatin1String("(kept)") || w == QLatin1String("--")) EXPECT_EQ(shown(v), w);
            else {
                // The value has to be a number before it is read as one; a kept cell or dashes end
                // the test here with the shown text.
                ASSERT_TRUE(v && v->isNumber()) << shown(v).toStdString();
                EXPECT_DOUBLE_EQ(v->asNumber(), w.toDouble());
            }
        }
    }
}

TEST(Indicators, DaysComeFromTheUnroundedTurnover) {
    IndicatorSources s = base();
    // turnover 7.0049..., shown 7.00: the days from 7.00 would be 51.43, from the turnover 51.39
    s.revenue = 700;
    // Equal figures at the start and the end make the average 99.93 itself.
    s.receivablesEnd = 99.93;
    s.receivablesStart = 99.93;
    const auto m = byCell(s);
    const double turnover = 700 / 99.93;
    EXPECT_DOUBLE_EQ(m.at(QStringLiteral("D19")).value->asNumber(), vb::Round(turnover, 2));
    EXPECT_DOUBLE_EQ(m.at(QStringLiteral("D20")).value->asNumber(), vb::Round(360 / turnover, 2));
    // Guards the figures of this test: if both ways of rounding gave the same days, the check on
    // D20 would prove nothing.
    EXPECT_NE(vb::Round(360 / turnover, 2), vb::Round(360 / vb::Round(turnover, 2), 2));
}

// ---- the run --------------------------------------------------------------------------------

class IndicatorRun : public statementtest::SampleBookTest {
protected:
    // The sample attached as the program attaches it, with its voucher years read.
    void open() {
        // The tests take the first and last voucher year and month from app::state().link, so the
        // span has to be read once the sample is open.
        openSample();
        app::readVoucherSpan(*wb);
    }
    ui::ScriptedAnswerer answers;
    // The period one fake statement was run for, kept in call order, so that tests can check which
    // statements ran, when and in what sequence.
    struct Call {
        QString kind;
        int year, start, end, quarter;
    };
    std::vector<Call> calls;
    QString stopAt;   // "资产负债表2022": the fake procedure of that statement stops
    // Fake statements: each makes its plain output sheet with a few figures and records the
    // period it was run for.
    StatementProcedures fakes() {
        // kind and sheetName refer to the caller's temporaries, so the returned procedure keeps
        // copies of them. this is captured for the call list, stopAt and the workbook.
        auto make = [this](const QString& kind, const QString& sheetName) {
            return [this, kind, sheetName](const accounting::ReportPeriod& p) {
                // Recorded before the stop is looked at, so a statement that stops is still
                // counted among the calls.
                calls.push_back({kind, p.year, p.startMonth, p.endMonth, p.quarter});
                if (kind + QString::number(p.year) == stopAt) return Result::Stopped;
                // Replaces a sheet left under the plain name, so each call starts from an empty
                // one.
                if (sheet::Worksheet* old = wb->findSheet(sheetName)) wb->deleteSheet(old);
                sheet::Worksheet* ws = wb->addSheet(sheetName);
                // C and G depend on the year, D and H do not, so a figure shows which column and
                // which year it was read from. For 2025, C5 is 30 and D5 is 1005, C36 is 61 and
                // D36 is 1036.
                for (int r = 5; r <= 36; ++r) {
                    ws->Cells(r, 3).setValue(double(p.year % 100 + r));      // C: year to date
                    ws->Cells(r, 4).setValue(double(1000 + r));                      // D
                    ws->Cells(r, 7).setValue(double(p.year % 100 + 2 * r));  // G
                    ws->Cells(r, 8).setValue(double(500 + r));                       // H
                }
                return Result::Completed;
            };
        };
        // The order follows the members of StatementProcedures: balance sheet, income statement,
        // cash flow.
        return {make(QStringLiteral("资产负债表"), kBalanceSheet), make(QStringLiteral("利润表"), QStringLiteral("利润表")),
                make(QStringLiteral("现金流量表"), QStringLiteral("现金流量表"))};
    }
    // Lists the names in workbook order, so comparing two lists checks the position of the sheets
    // as well as their presence.
    QStringList sheetNames(sheet::Workbook* b) {
        QStringList n;
        for (int i = 1; i <= b->SheetCount(); ++i) n << b->Sheets(i)->Name();
        return n;
    }
    // Puts a quarter of 2019 into the panel, unlike the month-mode periods handed to the
    // statements. expectPanelPeriod then shows that a run, finished or stopped, leaves the panel's
    // choice as it was.
    void setPanelPeriod() {
        app::ReportPeriod& p = app::state().period;
        p.g_reportYear = 2019;
        p.g_reportStartMonth = 4;
        p.g_reportEndMonth = 6;
        p.g_reportQuarter = 2;
    }
    void expectPanelPeriod() {
        const app::ReportPeriod& p = app::state().period;
        EXPECT_EQ(p.g_reportYear, 2019);
        EXPECT_EQ(p.g_reportStartMonth, 4);
        EXPECT_EQ(p.g_reportEndMonth, 6);
        EXPECT_EQ(p.g_reportQuarter, 2);
    }
};

// A year or template that cannot be used has to be refused before any statement runs, any sheet is
// added or any workbook is created.
TEST_F(IndicatorRun, YearsAndTemplateThatStopBeforeAnything) {
    open();
    const app::SpreadsheetLink& link = app::state().link;
    // Without a voucher span the years built from it below would mean nothing.
    ASSERT_GT(link.g_lastVoucherYear, 2000);
    const QStringList before = sheetNames(wb);
    struct Case {
        QString year;
        QString message;
    };
    // One year past the span on either side, a year in Chinese numerals and an empty text all get
    // the same message.
    const std::vector<Case> cases = {
        {QString::number(link.g_lastVoucherYear + 1), indicatorYearMessage()},
        {QString::number(link.g_firstVoucherYear - 1), indicatorYearMessage()},
        {QStringLiteral("二〇二五"), indicatorYearMessage()},
        {QString(), indicatorYearMessage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year.toStdString());
        const IndicatorOutcome o = runFinancialIndicators(*wb, c.year, true, context(), fakes());
        EXPECT_TRUE(o.stopped);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.book, nullptr);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(sheetNames(wb), before);
    }
    // The template is deleted only after the year cases, and the run below uses a valid year, so
    // that the missing template alone can stop it.
    wb->Sheets(kIndicatorTemplate)->Delete();
    const IndicatorOutcome o = runFinancialIndicators(*wb, QString::number(link.g_lastVoucherYear), true, context(), fakes());
    EXPECT_EQ(o.message, indicatorTemplateMissingMessage());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 1);
}

TEST_F(IndicatorRun, SheetNamesPeriodsAndColumnsOverFourYears) {
    open();
    app::SpreadsheetLink& link = app::state().link;
    const int y = link.g_lastVoucherYear, m = link.g_lastVoucherMonth;
    // Widens the span in the state only. The fakes read no vouchers, so the run can treat the
    // three earlier years as present although the sample holds a single one.
    link.g_firstVoucherYear = y - 3;
    setPanelPeriod();
    // the income statement's columns swapped: the year to date stands in D
    layout::settings::setSetting(*wb, layout::settings::SwapIncomeColumns, 1.0);
    // The year is accepted with " 年" after the digits. The false leaves the cash-flow statement
    // out, which is why no such sheet is expected and D10 shows dashes.
    const IndicatorOutcome o = runFinancialIndicators(*wb, QString::number(y) + QStringLiteral(" 年"), false, context(), fakes());
    ASSERT_FALSE(o.stopped) << o.message.toStdString();
    EXPECT_EQ(o.message, indicatorDoneMessage());
    const QString ym = QStringLiteral("%1-%2").arg(y).arg(m);
    // The chosen year ends at the last month with vouchers, the earlier ones at month 12. The year
    // before supplies an income statement only, the third year back both statements, and the
    // second year back none.
    const QStringList expected = {kIndicatorSheet, QStringLiteral("资产负债表") + ym, QStringLiteral("利润表") + ym,
                                  QStringLiteral("利润表%1-12").arg(y - 1), QStringLiteral("资产负债表%1-12").arg(y - 3),
                                  QStringLiteral("利润表%1-12").arg(y - 3)};
    ASSERT_NE(o.book, nullptr);
    EXPECT_EQ(sheetNames(o.book), expected);
    // The sheets are moved, not copied: nothing of the run stays behind in the account set.
    for (const QString& n : expected) EXPECT_EQ(wb->findSheet(n), nullptr) << n.toStdString();
    EXPECT_FALSE(o.book->Saved());
    // every statement in month mode: start = end
    ASSERT_EQ(calls.size(), 5u);
    const std::vector<std::tuple<QString, int, int>> periods = {{QStringLiteral("资产负债表"), y, m}, {QStringLiteral("利润表"), y, m},
                                                                {QStringLiteral("利润表"), y - 1, 12}, {QStringLiteral("资产负债表"), y - 3, 12},
                                                                {QStringLiteral("利润表"), y - 3, 12}};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].kind, std::get<0>(periods[i]));
        EXPECT_EQ(calls[i].year, std::get<1>(periods[i]));
        EXPECT_EQ(calls[i].start, std::get<2>(periods[i]));
        EXPECT_EQ(calls[i].end, std::get<2>(periods[i]));
        EXPECT_EQ(calls[i].quarter, 0);
    }
    expectPanelPeriod();
    sheet::Worksheet* ind = o.book->Sheets(kIndicatorSheet);
    EXPECT_EQ(ind->RangeA1(QStringLiteral("I4")).Value().asText(),
              QStringLiteral("      报表期间： %1 年 %2 月份").arg(y).arg(m));
    EXPECT_EQ(ind->RangeA1(QStringLiteral("D10")).Value().asText(), QStringLiteral("--"));
    // revenue from D5 of the swapped statement (1005) against C5 of the one before (1005 too):
    // growth 0; without the swap it would read the C columns, which differ by year
    EXPECT_DOUBLE_EQ(ind->RangeA1(QStringLiteral("D39")).Value().asNumber(), 0);
    // D23 = revenue / average total assets = 1005 / ((C36 + D36) / 2)
    const double assets = ((y % 100 + 36) + 1036) / 2.0;
    EXPECT_DOUBLE_EQ(ind->RangeA1(QStringLiteral("D23")).Value().asNumber(), vb::Round(1005 / assets, 2));
}

// A stop in a late statement has to undo everything: the indicator sheet, the statements already
// renamed and the new workbook must all be absent afterwards.
TEST_F(IndicatorRun, AStoppedStatementLeavesNoneOfTheRunsSheets) {
    open();
    app::SpreadsheetLink& link = app::state().link;
    const int y = link.g_lastVoucherYear;
    link.g_firstVoucherYear = y - 3;
    setPanelPeriod();
    const QStringList before = sheetNames(wb);
    // With the cash flow included this is the fifth call, after three statements of the chosen
    // year and the income statement of the year before. The income statement of the same third
    // year would be the sixth and must not run.
    stopAt = QStringLiteral("资产负债表%1").arg(y - 3);
    const IndicatorOutcome o = runFinancialIndicators(*wb, QString::number(y), true, context(), fakes());
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(o.book, nullptr);
    EXPECT_TRUE(o.message.contains(QStringLiteral("%1 年 12 月份的资产负债表").arg(y - 3))) << o.message.toStdString();
    EXPECT_EQ(calls.size(), 5u);   // nothing after the stop
    // the fakes' plain sheets were renamed away and then removed with the rest
    QStringList after = sheetNames(wb);
    // The lists are compared in order, so the account set's own sheets must also have kept their
    // places.
    EXPECT_EQ(after, before);
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 1);
    expectPanelPeriod();
}

TEST_F(IndicatorRun, ANameAlreadyTakenStopsBeforeAnything) {
    open();
    const app::SpreadsheetLink& link = app::state().link;
    // The name the run would give the chosen year's income statement, taken by a sheet that was
    // there before the run.
    const QString taken = QStringLiteral("利润表%1-%2").arg(link.g_lastVoucherYear).arg(link.g_lastVoucherMonth);
    wb->addSheet(taken);
    const IndicatorOutcome o = runFinancialIndicators(*wb, QString::number(link.g_lastVoucherYear), false, context(), fakes());
    EXPECT_TRUE(o.stopped);
    EXPECT_TRUE(o.message.contains(taken));
    EXPECT_TRUE(calls.empty());
    // The names are checked before the indicator sheet is made, so not even that sheet is left
    // behind.
    EXPECT_EQ(wb->findSheet(kIndicatorSheet), nullptr);
}

// A move that cannot happen (every other sheet of the account set hidden, so none would stay
// visible) keeps every sheet where it is and says so.
TEST_F(IndicatorRun, AFailedMoveKeepsTheSheetsAndSaysSo) {
    open();
    StatementProcedures p = fakes();
    // Keeps the original fake, because the wrapper assigned below replaces the member and still
    // has to call it.
    const auto balance = p.balanceSheet;
    p.balanceSheet = [this, balance](const accounting::ReportPeriod& period) {
        const Result r = balance(period);
        for (int i = 1; i <= wb->SheetCount(); ++i) {
            sheet::Worksheet* ws = wb->Sheets(i);
            // The sheets of the run itself stay visible: the balance sheet, which still has its
            // plain name here, and the indicator sheet. Moving them out would leave the workbook
            // without a visible sheet, which a workbook may not be.
            if (ws->Name() != kBalanceSheet && ws->Name() != kIndicatorSheet && ws->Visible() == sheet::xlSheetVisible)
                ws->setVisible(sheet::xlSheetHidden);
        }
        return r;
    };
    const int books = app::spreadsheetApplication().WorkbooksCount();
    const app::SpreadsheetLink& link = app::state().link;
    const IndicatorOutcome o = runFinancialIndicators(*wb, QString::number(link.g_lastVoucherYear), false, context(), p);
    EXPECT_EQ(o.book, nullptr);
    EXPECT_NE(o.message, indicatorDoneMessage());
    EXPECT_TRUE(o.message.contains(QStringLiteral("仍在当前账套中"))) << o.message.toStdString();
    // No new workbook may remain open after the failed move.
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), books);
    // The outcome lists the sheets that were made, and each of them must still be found in the
    // account set under the name it gives.
    for (const QString& n : o.sheets) EXPECT_NE(wb->findSheet(n), nullptr) << n.toStdString();
}

// The sample's statements themselves, with the cash flow.
TEST_F(IndicatorRun, SampleYearWithCashFlow) {
    // Runs the program's own statement procedures in place of the fakes, then compares the
    // indicators with the cells of the statements moved along with them.
    open();
    const app::SpreadsheetLink& link = app::state().link;
    // The sample has a single year, which is why the comparisons with earlier years, D39, D43 and
    // D44, must show dashes below.
    ASSERT_EQ(link.g_firstVoucherYear, link.g_lastVoucherYear);
    const int y = link.g_lastVoucherYear, m = link.g_lastVoucherMonth;
    setPanelPeriod();
    const IndicatorOutcome o = runFinancialIndicators(*wb, QString::number(y), true, context(), reportTabProcedures(app::state()));
    ASSERT_FALSE(o.stopped) << o.message.toStdString();
    ASSERT_NE(o.book, nullptr);
    const QString ym = QStringLiteral("%1-%2").arg(y).arg(m);
    EXPECT_EQ(sheetNames(o.book), (QStringList{kIndicatorSheet, QStringLiteral("资产负债表") + ym, QStringLiteral("利润表") + ym,
                                               QStringLiteral("现金流量表") + ym}));
    for (const QString& n : {kIndicatorSheet, kBalanceSheet, QStringLiteral("利润表"), QStringLiteral("现金流量表")})
        EXPECT_EQ(wb->findSheet(n), nullptr) << n.toStdString();
    // The template stays hidden in the account set; the visible indicator sheet goes to the new
    // book.
    EXPECT_EQ(wb->Sheets(kIndicatorTemplate)->Visible(), sheet::xlSheetHidden);
    expectPanelPeriod();
    // The statements hold formulas, so the new book is calculated before their totals are read.
    o.book->Calculate();
    sheet::Worksheet* ind = o.book->Sheets(kIndicatorSheet);
    sheet::Worksheet* bs = o.book->Sheets(QStringLiteral("资产负债表") + ym);
    sheet::Worksheet* cf = o.book->Sheets(QStringLiteral("现金流量表") + ym);
    auto num = [](sheet::Worksheet* ws, const char* a1) {
        double d = 0;
        readers::cellNumber(ws->RangeA1(QString::fromLatin1(a1)).Value(), &d);
        return d;
    };
    for (const char* dash : {"D39", "D43", "D44"}) EXPECT_EQ(ind->RangeA1(QString::fromLatin1(dash)).Value().asText(), QStringLiteral("--")) << dash;
    // G16 divides both D8 and D10, so a zero there would leave these checks without a quotient.
    ASSERT_NE(num(bs, "G16"), 0);
    // The expected values are built from the statement cells themselves and rounded like the
    // indicators: two decimals for D8 and D10, four for D13.
    EXPECT_DOUBLE_EQ(num(ind, "D8"), vb::Round(num(bs, "C20") / num(bs, "G16"), 2));
    EXPECT_DOUBLE_EQ(num(ind, "D13"), vb::Round(num(bs, "G23") / num(bs, "C36"), 4));
    EXPECT_DOUBLE_EQ(num(ind, "D10"), vb::Round(num(cf, "C12") / num(bs, "G16"), 2));
    EXPECT_EQ(ind->RangeA1(QStringLiteral("I4")).Value().asText(), QStringLiteral("      报表期间： %1 年 %2 月份").arg(y).arg(m));
    EXPECT_TRUE(ind->RangeA1(QStringLiteral("A4")).Value().asText().startsWith(QStringLiteral("核算单位： ")));
    EXPECT_EQ(ind->RangeA1(QStringLiteral("D13")).NumberFormat(), QStringLiteral("0.00%"));
    EXPECT_EQ(ind->RangeA1(QStringLiteral("D8")).NumberFormat(), QStringLiteral("0.00"));
}

// The cells the indicators read are the templates' own totals, so a statement's copy
// recalculates them.
TEST_F(IndicatorRun, TemplateCellsTheIndicatorsReadAreFormulas) {
    open();
    // The balance sheet's current assets, total assets, current liabilities and total liabilities
    // are among these cells. A plain number in one of them would stay as it is when the sheet is
    // filled and recalculated.
    const std::vector<std::pair<QString, QStringList>> cells = {
        {QStringLiteral("资产负债表模板03"), {"C20", "C26", "C36", "G16", "G23", "G35"}},
        {QStringLiteral("利润表模板03"), {"C34", "C36"}},
        {QStringLiteral("现金流量表模板01"), {"C12"}},
    };
    for (const auto& [name, list] : cells)
        for (const QString& a1 : list)
            EXPECT_TRUE(wb->Sheets(name)->RangeA1(a1).HasFormula()) << name.toStdString() << ' ' << a1.toStdString();
}

// An item left in the panel's label by 辅助核算利润表 stays out of the indicator table: its
// income statements are the whole account set's, headed with the unit's name.
TEST_F(IndicatorRun, TheRememberedItemStaysOutOfTheIndicators) {
    open();
    const int y = app::state().link.g_lastVoucherYear;
    // What is compared between two runs: the heading cell, the revenue in cents and the shown text
    // of the indicator column, by row.
    struct Run {
        QString a3;
        qint64 revenue = 0;
        std::map<QString, QString> indicators;
    };
    auto run = [&](const QString& caption) {
        // The caption is copied into the hook, because the hook stays installed after this call
        // has returned.
        incomePanelHooks().itemCaption = [caption] { return caption; };
        const IndicatorOutcome o = runFinancialIndicators(*wb, QString::number(y), false, context(), reportTabProcedures(app::state()));
        Run r;
        // gtest's ASSERT macros need a function that returns void; this one returns a Run, so it
        // records the failure and leaves by hand.
        if (!o.book) { ADD_FAILURE() << o.message.toStdString(); return r; }
        sheet::Worksheet* is = o.book->findSheet(QStringLiteral("利润表%1-%2").arg(y).arg(app::state().link.g_lastVoucherMonth));
        if (!is) { ADD_FAILURE() << "no income statement"; return r; }
        r.a3 = is->RangeA1(QStringLiteral("A3")).Text();
        r.revenue = statementtest::cents(is->RangeA1(QStringLiteral("C5")).Value());
        sheet::Worksheet* ind = o.book->Sheets(kIndicatorSheet);
        // Texts are compared instead of numbers, so dashes and kept cells count as well.
        for (int row = 8; row <= 44; ++row) r.indicators[QString::number(row)] = ind->Cells(row, 4).Text();
        // Closes the new book without saving, so the second run starts with the same open
        // workbooks as the first.
        o.book->Close(false);
        return r;
    };
    const Run whole = run(kNoItemCaption);
    const Run item = run(QStringLiteral("3003    销售部"));
    // This fixture does not reset the hooks in a TearDown of its own, so the test must do it or
    // the caption would reach later tests.
    incomePanelHooks() = {};
    EXPECT_FALSE(whole.a3.contains(QStringLiteral("销售部")));
    // If the revenue were zero in both runs, their agreement would say nothing about the
    // department being left out.
    EXPECT_NE(whole.revenue, 0);
    EXPECT_EQ(item.a3, whole.a3);
    EXPECT_EQ(item.revenue, whole.revenue);
    EXPECT_EQ(item.indicators, whole.indicators);
}

} // namespace
