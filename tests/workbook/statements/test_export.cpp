// Report export: existing report sheets copied into a new workbook, and a year's statements
// generated month by month and quarter by quarter and moved into one.
#include "app/core/appstate.h"
#include "tests/workbook/statements/fixture.h"

#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "workbook/statements/ui/balancesheetrun.h"
#include "workbook/statements/ui/reporttab.h"
#include "workbook/statements/export.h"
#include "workbook/statements/incomevariants.h"
#include "workbook/statements/ui/reportcommands.h"

using namespace statements;
using sheet::CellValue;

namespace {

// What the window reads of the program state for the run.
ReportContext context() { return reportContext(app::state()); }

// Base for the export tests. Most of them pass fakes() to the export so that order, names and
// stops can be tested without real figures, while the later ones use reportTabProcedures() on the
// sample itself.
class ExportTest : public statementtest::SampleBookTest {
protected:
    ui::ScriptedAnswerer answers;
    // The period handed to one statement procedure, kept in call order so that a test can check
    // which months and which quarter were asked for.
    struct Call {
        QString kind;
        int year, start, end, quarter;
    };
    std::vector<Call> calls;
    QString stopAt;                // "利润表Q1": that statement stops
    bool askQuestion = false;      // the balance sheets ask the data-check question first
    // Called by the tests that need a book instead of from SetUp(), so the tests of names and
    // messages alone run without one. The voucher span is read after opening because it comes from
    // the book.
    void open() {
        openSample();
        app::readVoucherSpan(*wb);
    }
    // Builds three procedures that follow the pattern of a real statement: replace the sheet of
    // the plain name, then report Completed or Stopped. The export under test does the renaming
    // and moving.
    StatementProcedures fakes() {
        auto make = [this](const QString& kind, const QString& sheetName) {
            // Kind and sheet name are captured by value, because the returned procedure outlives
            // this call of make.
            return [this, kind, sheetName](const accounting::ReportPeriod& p) {
                // Recorded before the stop is decided, so a stopped statement also appears in
                // calls.
                calls.push_back({kind, p.year, p.startMonth, p.endMonth, p.quarter});
                // The id has the form of an export name: quarter 1 of 利润表 gives 利润表Q1, while
                // quarter 0 with end month 2 gives 利润表2. stopAt is compared with it.
                const QString id = kind + (p.quarter ? QStringLiteral("Q%1").arg(p.quarter) : QString::number(p.endMonth));
                // The answer is not used, so a No changes nothing in the result and the statement
                // still completes.
                if (askQuestion && kind == QStringLiteral("资产负债表"))
                    ui::MsgBox(QStringLiteral("    是否需要执行数据检查功能？"), ui::vbYesNo | ui::vbDefaultButton2);
                if (id == stopAt) return Result::Stopped;
                // The old sheet is removed first so that the plain name is free for the new one.
                if (sheet::Worksheet* old = wb->findSheet(sheetName)) wb->deleteSheet(old);
                sheet::Worksheet* ws = wb->addSheet(sheetName);
                // The id in A1 travels with the sheet, so a test can tell which run made it after
                // it has been renamed and moved.
                ws->Cells(1, 1).setValue(CellValue::text(id));
                return Result::Completed;
            };
        };
        return {make(QStringLiteral("资产负债表"), kBalanceSheet), make(QStringLiteral("利润表"), QStringLiteral("利润表")),
                make(QStringLiteral("现金流量表"), QStringLiteral("现金流量表"))};
    }
    static QStringList names(sheet::Workbook* b) {
        QStringList n;
        for (int i = 1; i <= b->SheetCount(); ++i) n << b->Sheets(i)->Name();
        return n;
    }
    // The months are passed as text, as the request holds them. That is what lets other tests hand
    // in a month or year that is no number.
    static YearExportRequest request(int first, int last, std::array<bool, 5> boxes) {
        return {QStringLiteral("2025"), QString::number(first), QString::number(last), boxes};
    }
    // Sets a period unlike the 2025 that request() asks for. An export that wrote its own months
    // into the program state and did not put them back would fail expectPanelPeriod().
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

// The boxes in order are monthly balance sheet, monthly income, quarterly income, monthly cash
// flow and quarterly cash flow. The balance sheet has no quarterly box.
constexpr std::array<bool, 5> kAll{true, true, true, true, true};

TEST_F(ExportTest, ExportNamesOfARange) {
    struct Case {
        const char* what;
        int first, last;
        std::array<bool, 5> boxes;
        QStringList names;
    };
    // A quarterly sheet appears only when the quarter's last month lies in the range, right after
    // that month's sheet of the same kind. So 2 to 4 gives Q1 after month 3, although January is
    // outside the range, and 4 to 5 gives no quarter.
    const std::vector<Case> cases = {
        {"months 2-4, monthly and quarterly income", 2, 4, {false, true, true, false, false},
         {QStringLiteral("利润表2"), QStringLiteral("利润表3"), QStringLiteral("利润表Q1"), QStringLiteral("利润表4")}},
        {"no quarter end in the range", 4, 5, {false, false, true, false, true}, {}},
        {"a quarter box alone at its month", 6, 6, {false, false, false, false, true}, {QStringLiteral("现金流量表Q2")}},
        {"every box in one quarter month, in box order", 3, 3, kAll,
         {QStringLiteral("资产负债表3"), QStringLiteral("利润表3"), QStringLiteral("利润表Q1"), QStringLiteral("现金流量表3"),
          QStringLiteral("现金流量表Q1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(yearExportNames(c.first, c.last, c.boxes), c.names);
    }
    // Three monthly boxes over 12 months give 36 names and two quarterly boxes over 4 quarters
    // give 8, together 44.
    EXPECT_EQ(yearExportNames(1, 12, kAll).size(), 44);
}

TEST_F(ExportTest, InputsThatStopBeforeAnything) {
    open();
    const int system = app::state().params.g_accountingSystem;
    // Added before the list of names is taken, so it counts as part of the unchanged book. It
    // collides with the export of months 1 to 3, which needs this name at month 3.
    wb->addSheet(QStringLiteral("利润表Q1"));
    const QStringList before = names(wb);
    struct Case {
        const char* what;
        YearExportRequest request;
        QString message;
        // 0 means that the case keeps the sample's own accounting system.
        int system = 0;
    };
    const std::array<bool, 5> none{};
    // Each case is meant to have a single reason to stop. The government case uses months 4 to 5
    // because they need no 利润表Q1, so the name already taken cannot be what stops it.
    const std::vector<Case> cases = {
        {"nothing ticked", request(1, 3, none), nothingChosenMessage()},
        {"a year that is no number", {QStringLiteral("二〇二五"), QStringLiteral("1"), QStringLiteral("3"), kAll}, exportInputMessage()},
        {"a month below 1", request(0, 3, kAll), exportInputMessage()},
        {"a month above 12", request(1, 13, kAll), exportInputMessage()},
        {"first after last", request(5, 4, kAll), exportInputMessage()},
        {"a month that is no number", {QStringLiteral("2025"), QStringLiteral("一"), QStringLiteral("3"), kAll}, exportInputMessage()},
        {"an export name already taken", request(1, 3, kAll), QStringLiteral("利润表Q1")},
        {"a government set", request(4, 5, kAll), governmentSetMessage(), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for every case, so a system number given by one case does not carry over to the
        // next.
        app::state().params.g_accountingSystem = c.system ? c.system : system;
        const ExportOutcome o = exportYearReports(*wb, c.request, context(), fakes());
        EXPECT_TRUE(o.message.contains(c.message)) << o.message.toStdString();
        EXPECT_EQ(o.book, nullptr);
        // The list is not cleared between cases, and it must stay empty throughout: a refused
        // request may not start even one statement.
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(names(wb), before);
    }
}

TEST_F(ExportTest, YearExportMovesTheStatementsInOrder) {
    open();
    setPanelPeriod();
    const ExportOutcome o = exportYearReports(*wb, request(2, 4, {false, true, true, false, false}), context(), fakes());
    ASSERT_NE(o.book, nullptr) << o.message.toStdString();
    EXPECT_EQ(o.message, exportDoneMessage());
    const QStringList expected = {QStringLiteral("利润表2"), QStringLiteral("利润表3"), QStringLiteral("利润表Q1"), QStringLiteral("利润表4")};
    EXPECT_EQ(names(o.book), expected);
    // The statements are moved, not copied, so none of them may remain in the account set.
    for (const QString& n : expected) EXPECT_EQ(wb->findSheet(n), nullptr);
    // the quarter's statement was run for its three months, in quarter mode
    ASSERT_EQ(calls.size(), 4u);
    // The calls follow the sheet order, so index 2 is the quarter, run right after month 3. It
    // covers months 1 to 3 even though the export begins with month 2.
    EXPECT_EQ(calls[2].quarter, 1);
    EXPECT_EQ(calls[2].start, 1);
    EXPECT_EQ(calls[2].end, 3);
    EXPECT_EQ(calls[3].quarter, 0);
    EXPECT_EQ(calls[3].start, 4);
    EXPECT_EQ(calls[3].end, 4);
    EXPECT_EQ(o.book->Sheets(QStringLiteral("利润表Q1"))->Cells(1, 1).Value().asText(), QStringLiteral("利润表Q1"));
    expectPanelPeriod();
    EXPECT_FALSE(o.book->Saved());
}

TEST_F(ExportTest, TheWholeYearWithEveryBoxGives44Sheets) {
    open();
    QStringList progress;
    const ExportOutcome o = exportYearReports(*wb, request(1, 12, kAll), context(), fakes(), [&](const QString& t) { progress << t; });
    ASSERT_NE(o.book, nullptr) << o.message.toStdString();
    EXPECT_EQ(o.book->SheetCount(), 44);
    EXPECT_EQ(names(o.book), yearExportNames(1, 12, kAll));
    // One progress text per sheet. Within month 1 the boxes give balance sheet, income and cash
    // flow, which puts the cash flow text at index 2.
    ASSERT_EQ(progress.size(), 44);
    EXPECT_EQ(progress[0], QStringLiteral("正在生成 1 月份资产负债表..."));
    EXPECT_EQ(progress[2], QStringLiteral("正在生成 1 月份现金流量表..."));
    EXPECT_EQ(progress.filter(QStringLiteral("季度利润表")).size(), 4);
    EXPECT_TRUE(progress.contains(QStringLiteral("正在生成 4 季度现金流量表...")));
}

TEST_F(ExportTest, StoppedStatementsAreLeftOutAndNamed) {
    open();
    setPanelPeriod();
    stopAt = QStringLiteral("利润表Q1");
    askQuestion = true;   // a question answered No is no stop
    // Four answers are more than needed. The balance sheet is run for months 2 and 3 only, so two
    // questions are expected below.
    for (int i = 0; i < 4; ++i) answers.pushMessage(ui::vbNo);
    const ExportOutcome o = exportYearReports(*wb, request(2, 3, {true, true, true, false, false}), context(), fakes());
    ASSERT_NE(o.book, nullptr) << o.message.toStdString();
    EXPECT_EQ(names(o.book), (QStringList{QStringLiteral("资产负债表2"), QStringLiteral("利润表2"), QStringLiteral("资产负债表3"),
                                          QStringLiteral("利润表3")}));
    // The stopped statement is named by its period and kind as the user reads it, not by its sheet
    // name 利润表Q1.
    EXPECT_EQ(o.stopped, QStringList{QStringLiteral("1 季度利润表")});
    EXPECT_EQ(answers.messages().filter(QStringLiteral("数据检查")).size(), 2);
    EXPECT_NE(o.message, exportDoneMessage());
    EXPECT_TRUE(o.message.contains(QStringLiteral("1 季度利润表"))) << o.message.toStdString();
    EXPECT_EQ(wb->findSheet(QStringLiteral("利润表Q1")), nullptr);
    expectPanelPeriod();
}

TEST_F(ExportTest, EveryStatementStoppedMakesNoWorkbook) {
    open();
    // The count is compared after the run, so a new workbook that was created and then left open
    // empty would be noticed.
    const int books = app::spreadsheetApplication().WorkbooksCount();
    StatementProcedures p = fakes();
    p.incomeStatement = [](const accounting::ReportPeriod&) { return Result::Stopped; };
    const ExportOutcome o = exportYearReports(*wb, request(1, 1, {false, true, false, false, false}), context(), p);
    EXPECT_EQ(o.book, nullptr);
    EXPECT_TRUE(o.message.contains(QStringLiteral("1 月份利润表"))) << o.message.toStdString();
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), books);
}

// A move that cannot happen keeps the generated statements in the account set and says so.
TEST_F(ExportTest, AFailedMoveKeepsTheStatementsAndSaysSo) {
    open();
    StatementProcedures p = fakes();
    // A copy of the fake is kept because the member is overwritten next, and the wrapper still has
    // to create the sheet through it.
    const auto income = p.incomeStatement;
    p.incomeStatement = [this, income](const accounting::ReportPeriod& period) {
        const Result r = income(period);
        // Hides the visible sheets other than the income statements. A workbook must keep at least
        // one visible sheet, so moving the statements out is then refused. Sheets that are already
        // hidden are left in the state they have.
        for (int i = 1; i <= wb->SheetCount(); ++i) {
            sheet::Worksheet* ws = wb->Sheets(i);
            if (!ws->Name().startsWith(QStringLiteral("利润表")) && ws->Visible() == sheet::xlSheetVisible) ws->setVisible(sheet::xlSheetHidden);
        }
        return r;
    };
    const int books = app::spreadsheetApplication().WorkbooksCount();
    const ExportOutcome o = exportYearReports(*wb, request(1, 2, {false, true, false, false, false}), context(), p);
    EXPECT_EQ(o.book, nullptr);
    EXPECT_NE(o.message, exportDoneMessage());
    EXPECT_TRUE(o.message.contains(QStringLiteral("仍在当前数据文件中"))) << o.message.toStdString();
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), books);
    // Both statements stay under their export names, so the user can still find them by month.
    EXPECT_NE(wb->findSheet(QStringLiteral("利润表1")), nullptr);
    EXPECT_NE(wb->findSheet(QStringLiteral("利润表2")), nullptr);
}

TEST_F(ExportTest, CurrentReportsAreCopiedAndStay) {
    open();
    for (const QString& n : {QStringLiteral("资产负债表"), QStringLiteral("利润表")}) {
        sheet::Worksheet* ws = wb->addSheet(n);
        ws->Cells(2, 2).setValue(12.5);
    }
    struct Case {
        const char* what;
        QStringList sheets;
        QString message;
        bool copied;
    };
    // The second case mixes a sheet that exists with one that does not. The whole export is
    // refused then, so the existing sheet is not copied on its own.
    const std::vector<Case> cases = {
        {"nothing chosen", {}, nothingChosenMessage(), false},
        {"a sheet gone since its box was ticked", {QStringLiteral("资产负债表"), QStringLiteral("现金流量表")}, QStringLiteral("现金流量表"), false},
        {"two existing sheets", {QStringLiteral("资产负债表"), QStringLiteral("利润表")}, exportDoneMessage(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int books = app::spreadsheetApplication().WorkbooksCount();
        const ExportOutcome o = exportCurrentReports(*wb, c.sheets);
        EXPECT_TRUE(o.message.contains(c.message)) << o.message.toStdString();
        EXPECT_EQ(o.book != nullptr, c.copied);
        EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), books + (c.copied ? 1 : 0));
        if (o.book) {
            EXPECT_EQ(names(o.book), c.sheets);
            EXPECT_DOUBLE_EQ(o.book->Sheets(QStringLiteral("利润表"))->Cells(2, 2).Value().asNumber(), 12.5);
        }
        // The originals must still be there after a copy. 现金流量表 is passed over because it was
        // never added.
        for (const QString& n : c.sheets)
            if (n != QStringLiteral("现金流量表")) { EXPECT_NE(wb->findSheet(n), nullptr) << n.toStdString(); }
    }
}

TEST_F(ExportTest, MissingReportMessagesVerbatim) {
    const QStringList expected = {
        QStringLiteral(" 提示： 当前数据文件中未找到 科目余额表 工作表，请先生成科目余额表后，再选定此表执行导出功能。"),
        QStringLiteral(" 提示： 当前数据文件中未找到 科目汇总表 工作表，请先生成科目汇总表后，再选定此表执行导出功能。"),
        QStringLiteral(" 提示： 当前数据文件中未找到 明细账 工作表，请先生成明细账后，再选定此表执行导出功能。"),
        QStringLiteral(" 提示： 当前数据文件中未找到 资产负债表 工作表，请先生成资产负债表后，再选定此表执行导出功能。"),
        QStringLiteral(" 提示： 当前数据文件中未找到 利润表 工作表，请先生成利润表后，再选定此表执行导出功能。"),
        QStringLiteral(" 提示： 当前数据文件中未找到 现金流量表 工作表，请先生成现金流量表后，再选定此表执行导出功能。"),
    };
    // Asserted, not just expected, because the loop below indexes six entries. The order of the
    // reports has to match the order of the expected texts.
    ASSERT_EQ(currentReports().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(missingReportMessage(currentReports()[i].sheet), expected[int(i)]);
}

// The sample's real balance sheet made not to balance (one voucher line's credit raised): it
// asks the data-check question, the answer No lets it finish, and it is exported all the same.
TEST_F(ExportTest, TheDataCheckQuestionIsNoStop) {
    open();
    sheet::Worksheet* v = wb->Sheets(layout::kVoucherSheet);
    const int row = layout::kFirstDataRow;
    double credit = 0, debit = 0;
    readers::cellNumber(v->Cells(row, layout::vcCredit).Value(), &credit);
    readers::cellNumber(v->Cells(row, layout::vcDebit).Value(), &debit);
    // Adds 100 to whichever side of the line holds a figure, the debit if it is not zero. A line
    // with a debit of 500 becomes 600 while its counterpart stays the same, so the two sides of
    // the sheet differ by 100.
    v->Cells(row, debit != 0 ? layout::vcDebit : layout::vcCredit).setValue((debit != 0 ? debit : credit) + 100);
    answers.pushMessage(ui::vbNo);
    const QString y = QString::number(app::state().link.g_lastVoucherYear);
    const ExportOutcome o = exportYearReports(*wb, {y, QStringLiteral("3"), QStringLiteral("3"), {true, false, false, false, false}}, context(), reportTabProcedures(app::state()));
    EXPECT_TRUE(answers.messages().contains(unbalancedQuestion())) << answers.messages().join('|').toStdString();
    ASSERT_NE(o.book, nullptr) << o.message.toStdString();
    // Answering No still counts as a finished statement, so the message is the plain one for
    // success.
    EXPECT_EQ(o.message, exportDoneMessage());
    EXPECT_NE(o.book->findSheet(QStringLiteral("资产负债表3")), nullptr);
}

// The sample's own statements for the first quarter.
TEST_F(ExportTest, SampleFirstQuarterWithEveryBox) {
    open();
    setPanelPeriod();
    const QString y = QString::number(app::state().link.g_lastVoucherYear);
    // The real procedures read the sample's vouchers, so the year is taken from the program state
    // instead of being fixed.
    const ExportOutcome o = exportYearReports(*wb, {y, QStringLiteral("1"), QStringLiteral("3"), kAll}, context(), reportTabProcedures(app::state()));
    ASSERT_NE(o.book, nullptr) << o.message.toStdString();
    EXPECT_EQ(o.message, exportDoneMessage());
    const QStringList expected = {QStringLiteral("资产负债表1"), QStringLiteral("利润表1"), QStringLiteral("现金流量表1"),
                                  QStringLiteral("资产负债表2"), QStringLiteral("利润表2"), QStringLiteral("现金流量表2"),
                                  QStringLiteral("资产负债表3"), QStringLiteral("利润表3"), QStringLiteral("利润表Q1"),
                                  QStringLiteral("现金流量表3"), QStringLiteral("现金流量表Q1")};
    EXPECT_EQ(names(o.book), expected);
    for (const QString& n : expected) EXPECT_EQ(wb->findSheet(n), nullptr) << n.toStdString();
    // The plain names must be gone as well: a sheet left under one of them would mean that a
    // statement was generated but not renamed and moved.
    for (const QString& n : {kBalanceSheet, QStringLiteral("利润表"), QStringLiteral("现金流量表")}) EXPECT_EQ(wb->findSheet(n), nullptr);
    o.book->Calculate();
    using statementtest::cents;
    for (int m = 1; m <= 3; ++m) {
        SCOPED_TRACE(m);
        sheet::Worksheet* bs = o.book->Sheets(QStringLiteral("资产负债表%1").arg(m));
        sheet::Worksheet* cf = o.book->Sheets(QStringLiteral("现金流量表%1").arg(m));
        // Row 36 holds the totals of this form, with the closing figures in C and G. The check
        // against zero below keeps two empty totals from passing.
        EXPECT_EQ(cents(bs->RangeA1(QStringLiteral("C36")).Value()), cents(bs->RangeA1(QStringLiteral("G36")).Value()));
        EXPECT_NE(cents(bs->RangeA1(QStringLiteral("C36")).Value()), 0);
        int closingRow = 0;
        // The row is searched by caption and the loop ends at the first hit. It stays 0 when the
        // caption is missing, which the assertion catches before the row is used.
        for (int r = 5; r <= 40 && !closingRow; ++r)
            if (cf->Cells(r, 1).Value().isText() && cf->Cells(r, 1).Value().asText().contains(QStringLiteral("期末现金余额"))) closingRow = r;
        ASSERT_GT(closingRow, 0);
        // Ties the two statements together: closing cash in the cash flow statement must equal
        // 货币资金 in C6 of the same month's balance sheet.
        EXPECT_EQ(cents(cf->Cells(closingRow, 3).Value()), cents(bs->RangeA1(QStringLiteral("C6")).Value()));
    }
    expectPanelPeriod();
}

// An item left in the panel's label by 辅助核算利润表 stays out of the year export: its
// income statements are the whole account set's.
TEST_F(ExportTest, TheRememberedItemStaysOutOfTheExport) {
    open();
    const QString y = QString::number(app::state().link.g_lastVoucherYear);
    auto run = [&](const QString& caption) {
        // The caption is captured by value because the hook stays in place after this call of run
        // has returned.
        incomePanelHooks().itemCaption = [caption] { return caption; };
        const ExportOutcome o = exportYearReports(*wb, {y, QStringLiteral("3"), QStringLiteral("3"), {false, true, false, false, false}}, context(), reportTabProcedures(app::state()));
        std::pair<QString, qint64> r;
        // ASSERT macros return void and cannot be used in a lambda that returns a value, so the
        // failure is added by hand and an empty pair is returned.
        if (!o.book) { ADD_FAILURE() << o.message.toStdString(); return r; }
        sheet::Worksheet* is = o.book->Sheets(QStringLiteral("利润表3"));
        r = {is->RangeA1(QStringLiteral("A3")).Text(), statementtest::cents(is->RangeA1(QStringLiteral("C5")).Value())};
        // Closed without saving once the two values are read, so the first run's book is not left
        // open during the second.
        o.book->Close(false);
        return r;
    };
    const auto whole = run(kNoItemCaption);
    const auto item = run(QStringLiteral("3003    销售部"));
    // The hooks are shared by the whole program, so they are reset before the checks and the
    // caption does not reach later tests.
    incomePanelHooks() = {};
    EXPECT_FALSE(whole.first.contains(QStringLiteral("销售部")));
    // A figure other than zero makes the comparison below mean something, as two empty statements
    // would also be equal.
    EXPECT_NE(whole.second, 0);
    EXPECT_EQ(item, whole);
}

} // namespace
