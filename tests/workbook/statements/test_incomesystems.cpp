// The income statements of every accounting system on account sets made from the system's
// template: the templates against the preset charts, the bottom line of each system against
// an independent sum of 凭证表, the non-profit transfer line, the village header, and the
// 收支明细表 of two halves.
#include "tests/workbook/statements/fixture.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "templates/charts.h"
#include "templates/generator.h"
#include "templates/income_templates.h"
#include "tools/bookgen/bigbook.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "sheetlayout/readers/vouchers.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/incomevariants.h"
#include "workbook/statements/ui/reportcommands.h"

#include <QHash>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>

using namespace statements;
using sheet::CellValue;
using sheet::Worksheet;
namespace L = ::layout;

namespace {

using statementtest::cents;

// The village set carries this sheet from the start. The tests refer to it by name to edit, delete
// or re-add the template that incomeDetail copies.
const QString kDetailTemplate = QStringLiteral("收支明细表模板30");

// Closes without saving. The count is read again on each turn and workbook 1 is taken each time,
// because every close shortens the collection. The state is reset last, so the next case does not
// start from what the closed workbooks left there.
void closeAll() {
    sheet::Application& a = app::spreadsheetApplication();
    while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
    app::resetState();
}

// A command on its request for the period asked, the account set's system, unit and code
// structure as its handler reads them once; what the outcome says is shown as the handler
// shows it.
Result runOn(StatementOutcome (*command)(const IncomeRequest&), const accounting::ReportPeriod& period) {
    // Everything except the period comes from the application state, so attach must have run on
    // the set first. A command run without it would get whatever workbook, system and code digits
    // the state last held.
    const app::AppState& as = app::state();
    IncomeRequest rq;
    rq.application = &app::spreadsheetApplication();
    rq.workbook = as.link.g_workbook;
    rq.system = as.params.g_accountingSystem;
    rq.period = period;
    rq.unitName = as.params.g_unitName;
    rq.levelDigits = as.params.g_dicLevelDigits;
    const StatementOutcome out = command(rq);
    // Notices are shown before a stop is handled, so a run that stops can leave several messages.
    // That is why some tests search the joined messages and not only the last one.
    showNotices(out.notices);
    return out.stop ? stopWith(*out.stop, out.stopButtons) : out.result;
}

// Fills the state that runOn reads. Call it after make, once the vouchers are written, and again
// for every new set, since make closes the workbook attached before.
void attach(sheet::Workbook* wb) {
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
}

// Positions count from 1, and 0 means the sheet is absent. A missing sheet plus 1 would equal the
// position of a first sheet, so tests that compare neighbours first assert that the sheet exists.
int sheetIndex(sheet::Workbook* wb, const QString& name) {
    for (int i = 1; i <= wb->SheetCount(); ++i)
        if (wb->Sheets(i)->Name() == name) return i;
    return 0;
}

// Gives an empty string for a number, an error value and an empty cell alike. A test that needs a
// truly empty cell has to ask the value itself with isEmpty.
QString text(Worksheet* ws, int r, int c) {
    const CellValue v = ws->Cells(r, c).Value();
    return v.isText() ? v.asText() : QString();
}

// An account's amount is placed by the line number in its chart row. If that number belonged to no
// template row the amount would be lost, and if it belonged to a total it would land on a formula
// row.
TEST(IncomeTemplates, EverySummedLevelOneLineOfThePresetChartStandsOnAnAmountRow) {
    struct Case {
        int system;
        IncomeRun run;
        // A detail template has two line lists, one for each side of the sheet. An account may
        // stand on either, so the lists are merged before the check.
        std::vector<const std::vector<tpl::IncomeTemplateLine>*> halves;
        // Keeps the loop from passing on nothing: if the category filter or the line column
        // stopped matching, no account would be checked and no expectation would fail.
        size_t minimumAccounts;
    };
    const Case cases[] = {
        {0, newFormatRun(common::AccountingSystem::SmallEnterprise), {&tpl::incomeLines01()}, 10},
        {10, newFormatRun(common::AccountingSystem::NonProfit), {&tpl::incomeLines10()}, 10},
        {20, newFormatRun(common::AccountingSystem::Government), {&tpl::incomeLines20()}, 18},
        {30, newFormatRun(common::AccountingSystem::VillageCollective), {&tpl::incomeLines30()}, 9},
        {30, detailRun(common::AccountingSystem::VillageCollective), {&tpl::detailIncomeLines30(), &tpl::detailExpenseLines30()}, 9},
        {20, detailRun(common::AccountingSystem::Government), {&tpl::incomeLines20()}, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run.templateSheet.toStdString());
        std::set<int> amountLines, totals;
        for (const auto* half : c.halves)
            for (const tpl::IncomeTemplateLine& l : *half) (l.isTotal() ? totals : amountLines).insert(l.line);
        size_t summed = 0;
        for (const tpl::ChartRow& row : tpl::presetChart(c.system)) {
            // Chart rows count from 0 while reportLineColumn is a sheet column counted from 1, so
            // column 22 (V) is row[21] and the category in column 4 is row[3]. Only four-character
            // codes count, which are the level-one accounts.
            if (row[0].size() != 4 || row[c.run.reportLineColumn - 1].isEmpty() || !c.run.categories(row[3])) continue;
            ++summed;
            const int line = row[c.run.reportLineColumn - 1].toInt();
            EXPECT_TRUE(amountLines.count(line)) << row[0].toStdString() << " line " << line;
            EXPECT_FALSE(totals.count(line)) << row[0].toStdString();
        }
        EXPECT_GE(summed, c.minimumAccounts);
        // the template the run copies is what the generator puts into the system's set
        const std::vector<QString> sheets = tpl::incomeTemplateSheets(c.system);
        // Exactly one: with 0 the run would have no sheet to copy, and with 2 the generator would
        // be asked for the same sheet name twice.
        EXPECT_EQ(std::count(sheets.begin(), sheets.end(), c.run.templateSheet), 1);
    }
    EXPECT_EQ(tpl::incomeTemplateSheets(0), std::vector<QString>{QStringLiteral("利润表模板01")});
    EXPECT_EQ(tpl::incomeTemplateSheets(10), std::vector<QString>{QStringLiteral("利润表模板10")});
}

TEST(IncomeTemplates, RowsAndNumbersOfEveryTemplate) {
    sheet::Application& a = app::spreadsheetApplication();
    closeAll();
    sheet::Workbook* wb = a.Add();
    struct Case {
        const char* sheet;
        int lastRow;
        const char* formCode;   // D2
        const char* c4;
        std::vector<std::pair<int, int>> rowLine;   // rows checked: row -> line number in B
    };
    const Case cases[] = {
        {"利润表模板01", 21, "会企02表", "本月数", {{5, 1}, {15, 11}, {21, 17}}},
        {"利润表模板10", 25, "会民非02表", "本月数", {{6, 1}, {12, 9}, {13, 11}, {15, 12}, {23, 35}, {24, 40}, {25, 45}}},
        {"利润表模板20", 27, "会政财02表", "本月数", {{5, 1}, {7, 3}, {18, 14}, {27, 23}}},
        {"利润表模板30", 24, "村会02表", "本期数", {{5, 1}, {8, 6}, {14, 20}, {15, 21}, {24, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        Worksheet* ws = wb->addSheet(QString::fromUtf8(c.sheet), nullptr, wb->Sheets(1));
        tpl::incomeTemplate(*ws, QString::fromUtf8(c.sheet));
        EXPECT_EQ(text(ws, 2, 4), QString::fromUtf8(c.formCode));
        EXPECT_EQ(text(ws, 4, 3), QString::fromUtf8(c.c4));
        for (const auto& [row, line] : c.rowLine) EXPECT_EQ(ws->Cells(row, 2).Value().asNumber(), line) << "row " << row;
        EXPECT_TRUE(ws->Cells(c.lastRow, 2).Value().isNumber());
        // Together with the check above this pins the end of the form: the last row has a line
        // number in B and the row under it has none.
        EXPECT_TRUE(ws->Cells(c.lastRow + 1, 2).Value().isEmpty());
        // The number format of column B reaches two rows past the last line, so it is checked on a
        // row that holds no line number.
        EXPECT_EQ(ws->Cells(c.lastRow + 2, 2).NumberFormat(), QStringLiteral("0_ "));
        EXPECT_EQ(ws->Cells(c.lastRow, 3).NumberFormat(), QStringLiteral("#,##0.00"));
    }
    // a total adds and subtracts the rows of its lines
    Worksheet* village = wb->findSheet(QStringLiteral("利润表模板30"));
    // The signs matter here: with 1000 in C6, 40 in C9 and the other cells empty the total is 960.
    // The check after it reads column D, which shows that the year column has its own formula and
    // does not repeat column C.
    EXPECT_EQ(village->Cells(10, 3).Formula(), QStringLiteral("=C5+C6+C7-C8-C9"));
    EXPECT_EQ(wb->findSheet(QStringLiteral("利润表模板10"))->Cells(25, 4).Formula(), QStringLiteral("=D13-D23"));
    a.Workbooks(1)->Close(false);
}

// An account set made from a system's template with the vouchers a case writes.
class SystemBook : public ::testing::Test {
public:
    void TearDown() override { closeAll(); }
    // Closes the previous set first, so a test can call it in a loop. Every sheet pointer taken
    // before the call is then stale. The row counter starts again at the first data row.
    void make(int system) {
        closeAll();
        wb = tpl::buildAccountSet(app::spreadsheetApplication(), system);
        vouchers = wb->findSheet(L::kVoucherSheet);
        row = L::kFirstDataRow;
    }
    // Appends one voucher row in 2025 and moves on. Rows with the same month and number form one
    // voucher. Nothing checks that debits equal credits, so a case can write any shape it wants.
    void line(int month, int day, int number, const char* summary, const char* code, const char* name, double dr, double cr) {
        vouchers->Cells(row, L::vcDate).setDate(vb::DateSerial(2025, month, day));
        vouchers->Cells(row, L::vcNumber).setValue(CellValue::text(QStringLiteral("记-%1").arg(number)));
        vouchers->Cells(row, L::vcSummary).setValue(CellValue::text(QString::fromUtf8(summary)));
        vouchers->Cells(row, L::vcCode).setValue(CellValue::text(QString::fromUtf8(code)));
        vouchers->Cells(row, L::vcName).setValue(CellValue::text(QString::fromUtf8(name)));
        // An amount of 0 leaves the cell empty, as on a hand-written voucher, while a negative
        // amount is written. The red-ink case relies on that.
        if (dr) vouchers->Cells(row, L::vcDebit).setValue(dr);
        if (cr) vouchers->Cells(row, L::vcCredit).setValue(cr);
        ++row;
    }
    Worksheet* sheet(const QString& name) { return wb->findSheet(name); }
    // An empty cell counts as 0, so this cannot tell a written 0 from a cell never written. Where
    // that matters the test checks isNumber or isEmpty as well. Text or an error value fails the
    // expectation.
    double amount(Worksheet* ws, int r, int c) {
        double d = 0;
        const CellValue v = ws->Cells(r, c).Value();
        if (v.isEmpty()) return 0;
        EXPECT_TRUE(readers::cellNumber(v, &d)) << r << "," << c;
        return d;
    }
    sheet::Workbook* wb = nullptr;
    Worksheet* vouchers = nullptr;
    // The next free voucher row. It is public with the other members because the case tables work
    // on the fixture through plain lambdas.
    int row = L::kFirstDataRow;
    // Collects what the commands say. It lives as long as the test, so loops clear it before a run
    // whose messages they check.
    ui::ScriptedAnswerer answers;
};

struct TransferCase {
    const char* what;
    // Takes the base fixture. The lambdas cast it down to NonProfitTransfer, which is valid
    // because the only caller is that fixture's own test, passing itself.
    std::function<void(SystemBook*)> write;
    int start, end;
    // Expected values of C24 and D24. They are signed: a release of restricted assets is positive
    // and a move back is negative.
    double period, year;
};

class NonProfitTransfer : public SystemBook {
public:
    // Writes the two rows of one release, 3102 first and 3101 second, under the same voucher
    // number on day 20. Calling it twice with one number gives a single voucher of four rows.
    void transfer(int month, int number, const char* firstName, double firstDr, double firstCr, const char* secondName,
                  double secondDr, double secondCr) {
        line(month, 20, number, "限定性净资产解除限制", "3102", firstName, firstDr, firstCr);
        line(month, 20, number, "限定性净资产解除限制", "3101", secondName, secondDr, secondCr);
    }
};

TEST_F(NonProfitTransfer, WhatEachVoucherMovesOnTheTransferRow) {
    const TransferCase cases[] = {
        {"restricted debit first", [](SystemBook* b) { static_cast<NonProfitTransfer*>(b)->transfer(3, 1, "限定性净资产", 500, 0, "非限定性净资产", 0, 500); },
         3, 3, 500, 500},
        {"unrestricted credit first",
         [](SystemBook* b) {
             // The 3101 row comes first here, so the result must not depend on which side of the
             // voucher is met first.
             b->line(3, 20, 1, "解除限制", "3101", "非限定性净资产", 0, 300);
             b->line(3, 20, 1, "解除限制", "3102", "限定性净资产", 300, 0);
         },
         3, 3, 300, 300},
        {"a sub-account of 限定性净资产",
         [](SystemBook* b) { static_cast<NonProfitTransfer*>(b)->transfer(3, 1, "限定性净资产-专项捐赠", 80, 0, "非限定性净资产", 0, 80); },
         3, 3, 80, 80},
        {"a sub-account of 非限定性净资产",
         [](SystemBook* b) { static_cast<NonProfitTransfer*>(b)->transfer(3, 1, "限定性净资产", 80, 0, "非限定性净资产-一般", 0, 80); },
         3, 3, 80, 80},
        {"restricted side credited: the other way round",
         [](SystemBook* b) { static_cast<NonProfitTransfer*>(b)->transfer(3, 1, "限定性净资产", 0, 90, "非限定性净资产", 90, 0); },
         3, 3, -90, -90},
        {"three rows",
         [](SystemBook* b) {
             // One debit of 500 is matched by credits of 400 and 100. The row must show 500, so
             // neither the first credit alone nor both sides added together will do.
             static_cast<NonProfitTransfer*>(b)->transfer(3, 1, "限定性净资产", 500, 0, "非限定性净资产", 0, 400);
             b->line(3, 20, 1, "解除限制", "3101", "非限定性净资产", 0, 100);
         },
         3, 3, 500, 500},
        {"four rows, two releases",
         [](SystemBook* b) {
             // Both pairs carry voucher number 1, so the releases add up inside one voucher: 1000
             // + 250 = 1250.
             static_cast<NonProfitTransfer*>(b)->transfer(3, 1, "限定性净资产", 1000, 0, "非限定性净资产", 0, 1000);
             static_cast<NonProfitTransfer*>(b)->transfer(3, 1, "限定性净资产", 250, 0, "非限定性净资产", 0, 250);
         },
         3, 3, 1250, 1250},
        {"a red-ink reversal nets",
         [](SystemBook* b) {
             // The second voucher repeats the first with negative amounts on the same sides, so
             // the movement is 700 - 700 = 0 and the row must still hold a written 0.
             static_cast<NonProfitTransfer*>(b)->transfer(3, 1, "限定性净资产", 700, 0, "非限定性净资产", 0, 700);
             static_cast<NonProfitTransfer*>(b)->transfer(3, 2, "限定性净资产", -700, 0, "非限定性净资产", 0, -700);
         },
         3, 3, 0, 0},
        {"earlier month only in the year column",
         [](SystemBook* b) {
             // For March the period column takes only the 50. The year column takes January as
             // well, 200 + 50 = 250, and April's 7 lies after the period and appears in neither.
             static_cast<NonProfitTransfer*>(b)->transfer(1, 1, "限定性净资产", 200, 0, "非限定性净资产", 0, 200);
             static_cast<NonProfitTransfer*>(b)->transfer(3, 2, "限定性净资产", 50, 0, "非限定性净资产", 0, 50);
             static_cast<NonProfitTransfer*>(b)->transfer(4, 1, "限定性净资产", 7, 0, "非限定性净资产", 0, 7);
         },
         3, 3, 50, 250},
        {"quarter", [](SystemBook* b) { static_cast<NonProfitTransfer*>(b)->transfer(2, 1, "限定性净资产", 60, 0, "非限定性净资产", 0, 60); },
         1, 3, 60, 60},
        {"no transfer writes 0", [](SystemBook* b) { b->line(3, 5, 1, "捐赠", "1002", "银行存款", 100, 0); b->line(3, 5, 1, "捐赠", "4101", "捐赠收入", 0, 100); },
         3, 3, 0, 0},
    };
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new set, so vouchers of one case cannot leak into the sums of the next.
        make(10);
        c.write(this);
        attach(wb);
        answers.clear();
        // The last field is the quarter number, 0 for a single month. The only range in the table
        // is January to March, hence 1.
        ASSERT_EQ(runOn(incomeStatement, {2025, c.start, c.end, c.start == c.end ? 0 : 1}), Result::Completed) << answers.lastMessage().toStdString();
        Worksheet* ws = sheet(kIncomeSheet);
        // Makes sure that row 24 really is the transfer row before its amounts are trusted.
        ASSERT_TRUE(text(ws, 24, 1).contains(kTransferCaption));
        // written always, 0 included, over an empty template cell
        ASSERT_TRUE(ws->Cells(24, 3).Value().isNumber());
        ASSERT_TRUE(ws->Cells(24, 4).Value().isNumber());
        EXPECT_EQ(amount(ws, 24, 3), c.period);
        EXPECT_EQ(amount(ws, 24, 4), c.year);
        // the net change stays income less expenses
        ws->Calculate();
        // The transfer moves amounts between two kinds of net assets, so row 25 is row 13 less row
        // 23 and leaves row 24 out. Calculate has to run first, because rows 13, 23 and 25 are
        // read as computed values.
        EXPECT_EQ(amount(ws, 25, 3), amount(ws, 13, 3) - amount(ws, 23, 3));
    }
}

TEST_F(SystemBook, VillageHeaderInA2WithTheTemplatesPeriodHeading) {
    struct Case {
        int start, end, quarter;
        const char* a2;
    };
    // The heading depends on the end month alone. April to June reads as month 6, and anything
    // ending in December reads as the whole year, whether a month or a quarter was asked for.
    const Case cases[] = {
        {3, 3, 0, " 2025  年  3  月份 "},
        {4, 6, 2, " 2025  年  6  月份 "},
        {12, 12, 0, " 2025  年度 "},
        {10, 12, 4, " 2025  年度 "},
    };
    make(30);
    // The May voucher is written above the March one on purpose or not, the run for March has to
    // pass over it and still find the 40 further down.
    line(5, 3, 1, "发包收入", "1002", "银行存款", 1000, 0);
    line(5, 3, 1, "发包收入", "5011", "发包及上交收入", 0, 1000);
    line(3, 3, 2, "管理费用", "5041", "管理费用", 40, 0);
    line(3, 3, 2, "管理费用", "1001", "现金", 0, 40);
    attach(wb);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a2);
        ASSERT_EQ(runOn(incomeStatement, {2025, c.start, c.end, c.quarter}), Result::Completed) << answers.lastMessage().toStdString();
        Worksheet* ws = sheet(kIncomeSheet);
        EXPECT_EQ(text(ws, 2, 1), QString::fromUtf8(c.a2));
        EXPECT_EQ(text(ws, 4, 3), QStringLiteral("本期数"));
        EXPECT_TRUE(ws->Cells(2, 2).Value().isEmpty());
        EXPECT_TRUE(text(ws, 3, 1).startsWith(QStringLiteral("编制单位： ")));
        // C the period's months, D the year to date
        const bool may = c.start <= 5 && 5 <= c.end;
        EXPECT_EQ(amount(ws, 6, 3), may ? 1000 : 0);
        EXPECT_EQ(amount(ws, 6, 4), c.end >= 5 ? 1000 : 0);
        // The expense is from March and every case ends in March or later, so the year column has
        // it each time.
        EXPECT_EQ(amount(ws, 9, 4), 40);
    }
}

// 收支明细表: the template's two halves, a line standing in both, one only in F and one below
// the line rows.
class IncomeDetail : public SystemBook {
public:
    // The account codes are those of the village chart, whichever system is asked for. By March
    // the year holds income 900, expense 250, subsidy 70 and other income 5.
    void book(int system) {
        make(system);
        line(2, 3, 1, "经营收入", "1002", "银行存款", 900, 0);
        line(2, 3, 1, "经营收入", "5001", "经营收入", 0, 900);
        line(3, 3, 1, "经营支出", "5002", "经营支出", 250, 0);
        line(3, 3, 1, "经营支出", "1001", "现金", 0, 250);
        line(3, 4, 2, "补助", "5022", "补助收入", 0, 70);
        line(3, 4, 2, "补助", "1001", "现金", 70, 0);
        // a voucher of 本年利润 is no closing voucher here; 本年收益 is
        line(3, 28, 3, "调整", "5031", "其他收入", 0, 5);
        line(3, 28, 3, "调整", "3021", "本年利润", 5, 0);
        // This voucher uses code 3021 just like the one before it, so only the account name tells
        // them apart. If it were counted, the 900 of February would be cancelled in the year
        // column.
        line(3, 31, 4, "结转", "5001", "经营收入", 900, 0);
        line(3, 31, 4, "结转", "3021", "本年收益", 0, 900);
    }
};

TEST_F(IncomeDetail, BothHalvesFromTheirOwnColumns) {
    struct Case {
        int start, end, quarter;
        const char* a2;
        const char* c4;
        double income, expense, subsidy, other;   // C of line 1, G of line 6, C of 12, C of 13
    };
    // The February case ends before the March vouchers, so only the 900 shows. The quarter takes
    // both months, and its column heading changes to the quarterly wording.
    const Case cases[] = {
        {3, 3, 0, " 2025 年 3 月份 ", "本月数", 0, 250, 70, 5},
        {2, 2, 0, " 2025 年 2 月份 ", "本月数", 900, 0, 0, 0},
        {1, 3, 1, " 2025 年 1 季度 ", "本季数", 900, 250, 70, 5},
    };
    book(30);
    Worksheet* tmpl = sheet(kDetailTemplate);
    tmpl->Cells(20, 2).setValue(6.0);       // line 6 in both halves
    tmpl->Cells(20, 6).setValue(6.0);
    tmpl->Cells(21, 6).setValue(1.0);       // line 1 only in F
    // Row 21 has no line number in B, so nothing may be written on its left side. The text placed
    // there would reveal a stray write.
    tmpl->Cells(21, 3).setValue(CellValue::text(QStringLiteral("左")));
    tmpl->Cells(21, 4).setValue(CellValue::text(QStringLiteral("左")));
    tmpl->Cells(51, 2).setValue(1.0);       // below the line rows
    tmpl->Cells(51, 6).setValue(1.0);
    attach(wb);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a2);
        // The new sheet goes before the active one, and each run leaves its own sheet active.
        // Going back to 凭证表 gives every case the same starting point.
        Worksheet* active = sheet(L::kVoucherSheet);
        active->Activate();
        answers.clear();
        ASSERT_EQ(runOn(incomeDetail, {2025, c.start, c.end, c.quarter}), Result::Completed) << answers.lastMessage().toStdString();
        // A successful run is silent, so any message here is a failure even if the numbers are
        // right.
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
        Worksheet* ws = sheet(kIncomeDetailSheet);
        ASSERT_NE(ws, nullptr);
        EXPECT_EQ(sheetIndex(wb, kIncomeDetailSheet) + 1, sheetIndex(wb, L::kVoucherSheet)) << "placed before the active sheet";
        EXPECT_EQ(wb->ActiveSheet(), ws);
        EXPECT_EQ(ws->ActiveCell().Address(), QStringLiteral("$I$5"));
        // The copy is shown, but the template it came from must stay hidden.
        EXPECT_EQ(sheet(kDetailTemplate)->Visible(), sheet::xlSheetHidden);
        EXPECT_EQ(sheet(kIncomeSheet), nullptr);
        EXPECT_EQ(text(ws, 2, 1), QString::fromUtf8(c.a2));
        EXPECT_EQ(text(ws, 4, 3), QString::fromUtf8(c.c4));
        EXPECT_EQ(text(ws, 4, 7), QString::fromUtf8(c.c4));
        EXPECT_EQ(text(ws, 4, 4), QStringLiteral("本年累计数"));
        EXPECT_EQ(text(ws, 4, 8), QStringLiteral("本年累计数"));
        EXPECT_EQ(amount(ws, 5, 3), c.income);
        // The income is from February and every case ends in February or later, so the year column
        // shows 900 throughout, even for March, whose own column is 0.
        EXPECT_EQ(amount(ws, 5, 4), c.end >= 2 ? 900 : 0);
        EXPECT_EQ(amount(ws, 5, 7), c.expense);
        // Year amounts of the March vouchers: the expense is 250, and the subsidy and other income
        // make 70 + 5 = 75. Both are 0 while the period ends in February.
        const double expenseYear = c.end >= 3 ? 250 : 0, otherYear = c.end >= 3 ? 75 : 0;
        EXPECT_EQ(amount(ws, 5, 8), expenseYear);
        EXPECT_EQ(amount(ws, 8, 3), c.subsidy);
        EXPECT_EQ(amount(ws, 9, 3), c.other);
        EXPECT_EQ(amount(ws, 20, 3), c.expense);
        EXPECT_EQ(amount(ws, 20, 7), c.expense);
        EXPECT_EQ(amount(ws, 20, 8), expenseYear);
        EXPECT_EQ(amount(ws, 21, 7), c.income);
        EXPECT_EQ(amount(ws, 21, 8), 900);
        EXPECT_EQ(text(ws, 21, 3), QStringLiteral("左"));
        EXPECT_EQ(text(ws, 21, 4), QStringLiteral("左"));
        EXPECT_TRUE(ws->Cells(51, 3).Value().isEmpty());
        EXPECT_TRUE(ws->Cells(51, 7).Value().isEmpty());
        ws->Calculate();
        // For March and for the quarter this is 900 + 75 - 250 = 725, and for February it is plain
        // 900.
        EXPECT_EQ(amount(ws, 11, 4), 900 + otherYear - expenseYear);   // 收支差额
    }
}

TEST_F(IncomeDetail, SameSheetInEverySystemAndNoneWithoutTheTemplate) {
    for (int system : {0, 10}) {
        SCOPED_TRACE(system);
        book(system);
        attach(wb);
        // Removed after attach, because the template is looked up when the command runs. The
        // condition covers sets that never had the sheet.
        if (sheet::Worksheet* gone = wb->findSheet(kDetailTemplate)) wb->deleteSheet(gone);   // a set without the village template
        answers.clear();
        EXPECT_EQ(runOn(incomeDetail, {2025, 3, 3, 0}), Result::Stopped);
        EXPECT_TRUE(answers.lastMessage().contains(kDetailTemplate)) << answers.lastMessage().toStdString();
        EXPECT_EQ(sheet(kIncomeDetailSheet), nullptr);
        // with the village template added, the set's own categories decide
        Worksheet* t = wb->addSheet(kDetailTemplate, nullptr, sheet(L::kVoucherSheet));
        tpl::shouzhimingxibiaomuban30(*t);
        t->setVisible(sheet::xlSheetHidden);
        answers.clear();
        ASSERT_EQ(runOn(incomeDetail, {2025, 3, 3, 0}), Result::Completed) << answers.lastMessage().toStdString();
        EXPECT_EQ(sheet(kIncomeSheet), nullptr);
        EXPECT_NE(sheet(kIncomeDetailSheet), nullptr);
    }
}

// A government set's 收支明细表 is made from its own 利润表模板20: the lines of its 收入类 and
// 费用类 accounts as its 收入费用表 shows them, the closing into 本期盈余 left out, placed before
// the active sheet; 利润表 is not touched.
TEST_F(SystemBook, GovernmentDetailFromItsOwnTemplate) {
    make(20);
    line(3, 5, 1, "拨款", "1002", "银行存款", 1000, 0);
    line(3, 5, 1, "拨款", "4001", "财政拨款收入", 0, 1000);
    line(3, 6, 2, "费用", "5001", "业务活动费用", 240.5, 0);
    line(3, 6, 2, "费用", "1002", "银行存款", 0, 240.5);
    // The closing voucher reverses both accounts and puts the difference, 1000 - 240.5 = 759.5,
    // into 本期盈余. If it were counted, both lines would net to 0.
    line(3, 31, 3, "结转", "4001", "财政拨款收入", 1000, 0);
    line(3, 31, 3, "结转", "5001", "业务活动费用", 0, 240.5);
    line(3, 31, 3, "结转", "3301", "本期盈余", 0, 759.5);
    attach(wb);
    for (const auto& [start, end, quarter] : {std::tuple{3, 3, 0}, std::tuple{1, 3, 1}}) {
        SCOPED_TRACE(start);
        // The statement is made first as the yardstick: the detail sheet is compared with it cell
        // by cell below.
        ASSERT_EQ(runOn(incomeStatement, {2025, start, end, quarter}), Result::Completed) << answers.lastMessage().toStdString();
        sheet(L::kVoucherSheet)->Activate();
        answers.clear();
        ASSERT_EQ(runOn(incomeDetail, {2025, start, end, quarter}), Result::Completed) << answers.lastMessage().toStdString();
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
        Worksheet* detail = sheet(kIncomeDetailSheet);
        Worksheet* statement = sheet(kIncomeSheet);
        ASSERT_TRUE(detail && statement);
        EXPECT_EQ(sheetIndex(wb, kIncomeDetailSheet) + 1, sheetIndex(wb, L::kVoucherSheet)) << "placed before the active sheet";
        EXPECT_EQ(sheet(QStringLiteral("利润表模板20"))->Visible(), sheet::xlSheetHidden);
        detail->Calculate();
        statement->Calculate();
        // Compares the displayed text, so headings, captions and number formats have to agree as
        // well as amounts. Thirty rows reach past row 27, the last line of the template. Both
        // sheets are calculated first, or the totals could differ only by being out of date.
        for (int r = 1; r <= 30; ++r)
            for (int c = 1; c <= 4; ++c) EXPECT_EQ(detail->Cells(r, c).Text(), statement->Cells(r, c).Text()) << r << "," << c;
        EXPECT_EQ(amount(detail, 6, 3), 1000);
        EXPECT_EQ(amount(detail, 19, 4), 240.5);
        EXPECT_EQ(amount(detail, 27, 4), 759.5) << "本期盈余";
    }
}

// The tax-filing forms are small-enterprise forms: a government set has neither, and is told
// so, and where its own statement is, with no upgrade named.
TEST_F(SystemBook, GovernmentSetHasNoTaxFilingForms) {
    make(20);
    line(3, 5, 1, "拨款", "1002", "银行存款", 1000, 0);
    line(3, 5, 1, "拨款", "4001", "财政拨款收入", 0, 1000);
    attach(wb);
    // The set has a normal voucher in the month asked, so the stop comes from the system and not
    // from missing data.
    for (auto command : {incomeStatementSmallEnterprise, incomeStatement04}) {
        answers.clear();
        EXPECT_EQ(runOn(command, {2025, 3, 3, 0}), Result::Stopped);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("政府会计制度的账套没有这张报表"))) << answers.lastMessage().toStdString();
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("行政事业单位制度")));
        EXPECT_FALSE(answers.lastMessage().contains(QStringLiteral("升级")));
        // The stop must come before any sheet is created.
        EXPECT_EQ(sheet(kIncomeSheet), nullptr);
    }
}

// A village set has no 利润表04 either: its chart leaves the form's column AB empty, and the
// stop says that the form is not its system's, as the government set is told, rather than
// asking for that column to be filled.
TEST_F(SystemBook, VillageSetHasNo04Form) {
    // The system is what stops the run, so it does not matter that the vouchers are in May and the
    // period is March.
    make(30);
    line(5, 3, 1, "发包收入", "1002", "银行存款", 1000, 0);
    line(5, 3, 1, "发包收入", "5011", "发包及上交收入", 0, 1000);
    attach(wb);
    answers.clear();
    EXPECT_EQ(runOn(incomeStatement04, {2025, 3, 3, 0}), Result::Stopped);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("村集体经济组织会计制度的账套没有这张报表"))) << answers.lastMessage().toStdString();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("“村集体制度”按钮")));
    // This is the wording for an incomplete chart column, which would send the user to fill in
    // something that this system does not use.
    EXPECT_FALSE(answers.lastMessage().contains(QStringLiteral("需要先填完整")));
    EXPECT_EQ(sheet(kIncomeSheet), nullptr);
}

TEST_F(IncomeDetail, EveryStopKeepsThePreviousSheet) {
    struct Stop {
        const char* name;
        // Damages one thing in a set on which the command has just succeeded, so the stop that
        // follows can only come from that damage.
        std::function<void(SystemBook*)> spoil;
        const char* says;
    };
    const Stop stops[] = {
        {"template", [](SystemBook* b) { b->wb->findSheet(kDetailTemplate)->Delete(); }, "收支明细表模板30"},
        {"chart sheet", [](SystemBook* b) { b->wb->findSheet(L::kChartSheet)->setName(QStringLiteral("科目")); }, "科目设置表"},
        {"level-1 category",
         [](SystemBook* b) {
             Worksheet* c = b->wb->findSheet(L::kChartSheet);
             // Runs over a fixed span of rows and does not end at a match or a blank, so it needs
             // no knowledge of the chart's length.
             for (int r = 3; r < 400; ++r)
                 if (readers::codeText(c->Cells(r, 1).Value()) == QStringLiteral("5001")) c->Cells(r, 4).setValue(CellValue());
         },
         "5001的科目的第四列 科目类别"},
        {"empty code", [](SystemBook* b) { b->vouchers->Cells(4, L::vcCode).setValue(CellValue()); }, "凭证表第  4  行，科目代码 未录入"},
        {"error value in the line column",
         [](SystemBook* b) {
             Worksheet* c = b->wb->findSheet(L::kChartSheet);
             for (int r = 3; r < 400; ++r)
                 if (readers::codeText(c->Cells(r, 1).Value()) == QStringLiteral("5002"))
                     c->Cells(r, 22).setValue(CellValue::error(sheet::ErrorCode::NA));
         },
         "V"},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.name);
        // A new set for each stop, since the damage of the previous one is not undone.
        book(30);
        attach(wb);
        ASSERT_EQ(runOn(incomeDetail, {2025, 2, 2, 0}), Result::Completed);
        Worksheet* before = sheet(kIncomeDetailSheet);
        // The mark sits in column I, outside the columns the form fills, so it survives only if
        // the sheet is neither replaced nor rebuilt.
        before->Cells(30, 9).setValue(CellValue::text(QStringLiteral("previous")));
        s.spoil(this);
        answers.clear();
        EXPECT_EQ(runOn(incomeDetail, {2025, 3, 3, 0}), Result::Stopped);
        EXPECT_TRUE(answers.messages().join(QStringLiteral("|")).contains(QString::fromUtf8(s.says)))
            << answers.messages().join(QStringLiteral("|")).toStdString();
        // The same pointer means that the old sheet was not deleted and made again under its name.
        // The mark and the February heading then show that its contents were not touched either.
        ASSERT_EQ(sheet(kIncomeDetailSheet), before);
        EXPECT_EQ(text(before, 30, 9), QStringLiteral("previous"));
        EXPECT_EQ(text(before, 2, 1), QStringLiteral(" 2025 年 2 月份 "));
    }
}

// The write rule on the template: a line netting to 0 or to a residue leaves the template's
// cell, and a line of no template row, or one below row 200, is dropped.
TEST_F(SystemBook, ZeroAndResidueLeaveTheTemplateCellAndStrayLinesAreDropped) {
    make(0);
    // Text is put into the amount cells of the two rows under test, because a written 0 could not
    // be told from an empty cell through amount().
    Worksheet* tmpl = sheet(QStringLiteral("利润表模板01"));
    for (int r : {5, 6})
        for (int c : {3, 4}) tmpl->Cells(r, c).setValue(CellValue::text(QStringLiteral("模板")));
    tmpl->Cells(201, 2).setValue(99.0);
    line(3, 1, 1, "销售", "5001", "主营业务收入", 0, 100);
    line(3, 1, 1, "销售", "1002", "银行存款", 100, 0);
    line(3, 2, 2, "退回", "5001", "主营业务收入", 100, 0);
    line(3, 2, 2, "退回", "1002", "银行存款", 0, 100);
    // In doubles 0.1 + 0.2 - 0.3 leaves a tiny remainder and not 0. The test relies on 5401 and
    // 5402 feeding the same line; apart they would show 0.30 and -0.30.
    line(3, 3, 3, "成本", "5401", "主营业务成本", 0.1, 0);
    line(3, 3, 3, "成本", "5401", "主营业务成本", 0.2, 0);
    line(3, 3, 3, "成本", "5402", "其他业务成本", 0, 0.3);
    line(3, 3, 3, "成本", "1405", "库存商品", 0, 0);
    line(3, 4, 4, "销售费用", "5601", "销售费用", 12.5, 0);
    line(3, 4, 4, "销售费用", "1001", "库存现金", 0, 12.5);
    attach(wb);
    // a line that no template row carries
    Worksheet* chart = sheet(L::kChartSheet);
    for (int r = 3; r < 400; ++r)
        if (readers::codeText(chart->Cells(r, 1).Value()) == QStringLiteral("5601")) chart->Cells(r, 22).setValue(99.0);
    ASSERT_EQ(runOn(incomeStatement, {2025, 3, 3, 0}), Result::Completed) << answers.lastMessage().toStdString();
    Worksheet* ws = sheet(kIncomeSheet);
    // Confirms that the remainder really is not 0 on this platform. Otherwise the case would only
    // repeat the plain zero of 5001.
    ASSERT_GT(std::fabs(0.1 + 0.2 - 0.3), 0.0);
    for (int r : {5, 6})
        for (int c : {3, 4}) EXPECT_EQ(text(ws, r, c), QStringLiteral("模板")) << r << "," << c;
    EXPECT_TRUE(ws->Cells(8, 3).Value().isEmpty());
    EXPECT_TRUE(ws->Cells(201, 3).Value().isEmpty());
}

// Each system's generated set, which closes every month: the bottom line is the credit minus
// debit of the summed accounts' lines outside the closing vouchers, summed here from 凭证表.
struct BottomCase {
    int system;
    int bottomRow;
    // Tells from one voucher row whether it marks a closing. The test then leaves out the whole
    // voucher, not just that row.
    std::function<bool(const QString& name, const QString& summary)> closing;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BottomCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BottomCase& c, std::ostream* os) { *os << "system " << c.system; }

class EachSystemIncome : public ::testing::TestWithParam<BottomCase> {
protected:
    void TearDown() override { closeAll(); }
};

// The expected value is built without the statement code's sums: accounts from the chart, rows
// from 凭证表, closing vouchers taken out. The run's category filter and the cell readers are shared
// with it.
TEST_P(EachSystemIncome, BottomLineIsTheSummedAccountsWithoutClosing) {
    const BottomCase& c = GetParam();
    closeAll();
    bookgen::BigBookOptions options;
    options.system = c.system;
    sheet::Workbook* wb = bookgen::buildBigBook(app::spreadsheetApplication(), 80, 600, 2025, options);
    attach(wb);
    ui::ScriptedAnswerer answers;
    const IncomeRun run = newFormatRun(common::workbookSystemOrSmallEnterprise(c.system));

    std::set<QString> summed;
    Worksheet* chart = wb->findSheet(L::kChartSheet);
    // Ends at the first empty code, so the chart must have no gaps. An account counts if it is
    // level one, has a line number in column 22 and falls in a category that the run sums.
    for (int r = 3; !readers::codeText(chart->Cells(r, 1).Value()).isEmpty(); ++r) {
        const QString code = readers::codeText(chart->Cells(r, 1).Value());
        if (code.size() == 4 && !chart->Cells(r, 22).Value().isEmpty() && run.categories(text(chart, r, 4))) summed.insert(code);
    }
    // With few or no accounts the expected sums would shrink towards 0 and the comparison would
    // prove little.
    ASSERT_GT(summed.size(), 8u);
    const readers::SheetColumns v(*wb->findSheet(L::kVoucherSheet),
                                  {L::vcDate, L::vcNumber, L::vcSummary, L::vcCode, L::vcName, L::vcDebit, L::vcCredit});
    // net is credit minus debit, so income comes out positive and expenses negative, and a plain
    // sum gives the surplus.
    struct Row { int month; QString voucher, code; double net; };
    std::vector<Row> rows;
    std::set<QString> closingVouchers;
    std::set<int> closedMonths;   // system 10 closes restricted income by a second voucher
    for (int r = 3; r <= v.rows(); ++r) {
        int y = 0, m = 0;
        // The first row without a readable date ends the data.
        if (readers::voucherDate(v, r, &y, &m) != readers::LineDate::Read) break;
        double d = 0, cr = 0;
        readers::cellNumber(v.at(r, L::vcDebit), &d);
        readers::cellNumber(v.at(r, L::vcCredit), &cr);
        // The key joins month and number, as in 3/记-1, because numbers may start again each month.
        // The number alone would drop ordinary vouchers of other months along with a closing one.
        const QString voucher = QString::number(m) + QLatin1Char('/') + readers::codeText(v.at(r, L::vcNumber));
        if (c.closing(readers::codeText(v.at(r, L::vcName)), readers::codeText(v.at(r, L::vcSummary)))) {
            closingVouchers.insert(voucher);
            closedMonths.insert(m);
        }
        // Rows of closing vouchers are stored too. The row that reveals a closing may come after
        // others of the same voucher, so they can be filtered only when all rows have been read.
        rows.push_back({m, voucher, readers::codeText(v.at(r, L::vcCode)), cr - d});
    }
    // Twelve closed months show that the closing test matches this system's book. A month whose
    // closing went unnoticed would net to about 0 in the expected sums.
    ASSERT_EQ(closedMonths.size(), 12u);
    struct PeriodCase { int start, end, quarter; };
    for (const PeriodCase& p : {PeriodCase{3, 3, 0}, PeriodCase{1, 3, 1}, PeriodCase{12, 12, 0}}) {
        // Gives the trace a readable number: 303 for March, 103 for the first quarter and 1212 for
        // December.
        SCOPED_TRACE(p.start * 100 + p.end);
        double period = 0, year = 0;
        for (const Row& r : rows) {
            // The first four characters lead a sub-account back to its level-one account. For the
            // quarter, which starts in January, the period and year sums come out equal.
            if (r.month > p.end || closingVouchers.count(r.voucher) || !summed.count(r.code.left(4))) continue;
            if (r.month >= p.start) period += r.net;
            year += r.net;
        }
        answers.clear();
        ASSERT_EQ(runOn(incomeStatement, {2025, p.start, p.end, p.quarter}), Result::Completed) << answers.lastMessage().toStdString();
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
        Worksheet* ws = wb->findSheet(kIncomeSheet);
        ws->Calculate();
        // A surplus near 0 could agree with an empty statement by chance.
        EXPECT_GT(std::fabs(period), 1.0);
        // Both sides are turned into cents, because the sheet and this loop add the doubles in
        // different orders and may differ in the last digits.
        EXPECT_EQ(cents(ws->Cells(c.bottomRow, 3).Value()), cents(CellValue::number(period)));
        EXPECT_EQ(cents(ws->Cells(c.bottomRow, 4).Value()), cents(CellValue::number(year)));
        if (c.system != 30) continue;
        // the village detail: its difference is the same bottom line
        ASSERT_EQ(runOn(incomeDetail, {2025, p.start, p.end, p.quarter}), Result::Completed) << answers.lastMessage().toStdString();
        Worksheet* d = wb->findSheet(kIncomeDetailSheet);
        d->Calculate();
        EXPECT_EQ(cents(d->Cells(11, 3).Value()), cents(CellValue::number(period)));
        EXPECT_EQ(cents(d->Cells(11, 4).Value()), cents(CellValue::number(year)));
    }
}

// The bottom row is the last line of the template except for system 30, where the surplus stands
// in row 14 and the form goes on to row 24. The names are matched by their start, so sub-accounts
// of the closing account count as well.
INSTANTIATE_TEST_SUITE_P(
    Systems, EachSystemIncome,
    ::testing::Values(
        BottomCase{0, 21, [](const QString& n, const QString&) { return n.startsWith(QStringLiteral("本年利润")); }},
        BottomCase{10, 25,
                   [](const QString& n, const QString& s) {
                       // The name test also matches 非限定性净资产, which contains the same characters.
                       // The summary has to say 结转 too, so that a voucher releasing restricted
                       // assets is not taken for a closing.
                       return n.contains(QStringLiteral("限定性净资产")) && s.contains(QStringLiteral("结转"));
                   }},
        BottomCase{20, 27, [](const QString& n, const QString&) { return n.startsWith(QStringLiteral("本期盈余")); }},
        BottomCase{30, 14, [](const QString& n, const QString&) { return n.startsWith(QStringLiteral("本年收益")); }}),
    [](const ::testing::TestParamInfo<BottomCase>& i) { return "System" + std::to_string(i.param.system); });

} // namespace
