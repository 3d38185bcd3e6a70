// The current-liability button end to end through the handler: on the sample account set
// (January to March 2025) and on the fixture book that booktool generates, with the real ledger
// builder, the counter accounts and a fixed seed.
#include "fixture.h"
#include "programreset.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "audit/hooks.h"
#include "audit/state.h"
#include "audit/ui/handlers.h"
#include "platform/ui/core/dialogs.h"
#include "workbook/balances/ui/tablecommands.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/output.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace zt::test::audit;
using sheet::CellValue;

namespace {

// Opens `path` as the account set, with its 科目余额表 of January to `lastMonth` 2025 made when
// `makeTable`.
sheet::Workbook* attach(const QString& path, bool makeTable) {
    sheet::Application& xl = app::spreadsheetApplication();
    sheet::Workbook* wb = openFirstQuarter(path);
    // The procedure is registered before a ledger is built, because the check tables are expected
    // to carry counter accounts; the sample test looks for one in column 5 of FD6.
    ledgers::registerCounterAccountProcedure(xl);
    app::AppState& st = app::state();
    st.flags.g_showAuxDetail = 1;
    // The balance table is made from the state set up above, so this comes after the workbook is
    // open. With `makeTable` false the book has to bring its own 科目余额表, as the generated fixture
    // book does.
    if (makeTable) balances::runAccountBalanceTable(st);
    audit::state().g_auditInfo = completeRecord();
    return wb;
}

// Runs paper family 03 on whatever account set `attach` left in the global state, so `attach` must
// come first. The 11 is the seed of the sampling: two calls with the same books must draw the same
// lines.
audit::RunOutcome runLiabilities(const QString& folder) {
    return auditui::runPaperFamily(app::state(), *audit::familyById(QStringLiteral("03")), {{}, {}, 11, folder});
}

// Reads a cell whether it holds a number or a number kept as text. Text that does not parse, the
// empty text included, counts as 0, so the blank side of a ledger line can be added without a
// test.
double number(const CellValue& v) { return v.isNumber() ? v.asNumber() : v.asText().toDouble(); }

// The lines of an account's 2025 ledger as "year-month|voucher|amount".
QSet<QString> ledgerLines(const audit::PaperAccount& account) {
    // The request starts from the same base the handler uses, so the lines compared come from the
    // real builder under the current state. Only the account, the year and the kind of ledger are
    // set here.
    ledgers::LedgerBuildRequest r = auditui::ledgerBase(app::state());
    audit::setRequestAccount(r, account);
    r.startYear = r.endYear = 2025;
    r.generalLedger = false;
    sheet::Workbook& wb = *app::state().link.g_workbook;
    // A failed build is recorded with EXPECT because ASSERT returns without a value and cannot be
    // used in a function that returns a set.
    EXPECT_TRUE(ledgers::buildLedger(wb, r).written) << account.text().toStdString();
    sheet::Worksheet& ws = *wb.findSheet(ledgers::kDetailSheet);
    QSet<QString> out;
    for (int row = 6; !ws.Cells(row, 1).Text().isEmpty(); ++row) {
        // Rows without a voucher number, such as the opening and the totals, are no vouchers and
        // are left out. They do not end the loop; only an empty first column does.
        if (ws.Cells(row, 3).Text().isEmpty()) continue;
        // A line is expected to fill one side, so debit plus credit is its amount whichever side
        // it is on: 500 and blank give "500.00". Two decimals on both sides of the comparison keep
        // the keys equal as text.
        const double amount = number(ws.Cells(row, 5).Value()) + number(ws.Cells(row, 6).Value());
        out << QStringLiteral("%1|%2|%3").arg(ws.Cells(row, 1).Text(), ws.Cells(row, 3).Text()).arg(amount, 0, 'f', 2);
    }
    // The ledger sheet is removed once its lines are copied into the set, so the account workbook
    // is not left with a sheet from the test. `ws` is dangling from here on.
    wb.deleteSheet(&ws);
    return out;
}

// Every line of a check table is a line of the ledger.
void expectLinesOf(sheet::Worksheet& check, const audit::PaperAccount& account) {
    const QSet<QString> lines = ledgerLines(account);
    int n = 0;
    // A check table starts at row 12 and ends at the first blank voucher number. Columns 1, 2 and
    // 6 hold month, voucher and amount, and they are joined in the form `ledgerLines` uses.
    for (int r = 12; !check.Cells(r, 2).Text().isEmpty(); ++r, ++n)
        EXPECT_TRUE(lines.contains(QStringLiteral("%1|%2|%3").arg(check.Cells(r, 1).Text(), check.Cells(r, 2).Text())
                                       .arg(number(check.Cells(r, 6).Value()), 0, 'f', 2)))
            << check.Name().toStdString() << " row " << r;
    // An empty table would pass the loop without one comparison, so at least one line is required.
    EXPECT_GT(n, 0) << check.Name().toStdString();
}

// Looks up balance table figures by account code. It holds a reference, so the run outcome that
// owns the snapshot must outlive it. A code that is not found records a failure and gives row 0,
// and the test goes on.
struct Balance {
    const audit::BalanceSnapshot& s;
    int row(const QString& code) const {
        for (int r = 6; r <= s.rowCount; ++r)
            if (s.code(r) == code) return r;
        ADD_FAILURE() << "no row " << code.toStdString();
        return 0;
    }
    double at(const QString& code, layout::BalanceTableColumn c) const { return s.cellNumber(row(code), c); }
};

} // namespace

TEST(LiabilitiesRun, TheSampleAccountSet) {
    resetProgram();
    ui::ScriptedAnswerer answers;
    attach(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx")), true);
    // Second-level codes of the sample have six digits, as in 220201; the codes looked up below
    // rely on that length.
    EXPECT_EQ(auditui::levelTwoLength(app::state()), 6);
    zt::test::ScratchDir folder;
    const audit::RunOutcome o = runLiabilities(folder.path());
    ASSERT_TRUE(o.completed) << o.message.toStdString();
    // the members the sample lacks, each named once with its papers
    ASSERT_EQ(answers.messages().size(), 1);
    // The whole report is one message with lines parted by \r\n: a heading, a blank line and a
    // caption, then from index 3 one line for each missing account. Comparing the full rest of the
    // list also catches a surplus line.
    const QStringList lines = answers.messages().first().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("生成流动负债底稿完成"), QString(), QStringLiteral("未生成的底稿：")}));
    EXPECT_EQ(lines.mid(3), (QStringList{QStringLiteral("短期借款（FA、FA1、FA2、FA3、FA4）：科目余额表中没有短期借款一级科目"),
                                         QStringLiteral("应付票据（FC、FC1、FC2、FC3）：科目余额表中没有应付票据一级科目"),
                                         QStringLiteral("预收款项（FE、FE1、FE2、FE3-1、FE3-2、FE4）：科目余额表中没有预收款项一级科目"),
                                         QStringLiteral("应付利息（FH、FH1、FH2、FH3、FH4）：科目余额表中没有应付利息一级科目"),
                                         QStringLiteral("应付利润（FI、FI1、FI2、FI3）：科目余额表中没有应付利润一级科目"),
                                         QStringLiteral("其他应付款（FJ、FJ1、FJ2、FJ3-1、FJ3-2、FJ3-2.1、FJ4）：科目余额表中没有其他应付款一级科目")}));
    sheet::Workbook& p = *o.papers;
    p.Calculate();
    const Balance b{o.run.snapshot};
    // Pairs a column of FD2 with the balance column it must copy. Payables stand on the credit
    // side, so opening and closing are read from the credit columns.
    const std::pair<int, layout::BalanceTableColumn> detail[] = {
        {5, layout::btOpeningCredit}, {6, layout::btYearDebit}, {7, layout::btYearCredit}, {8, layout::btClosingCredit}};
    for (int k = 0; k < 3; ++k) {
        // k runs over 220201 to 220203. The same three accounts stand in rows 12 to 14 of FD2 and
        // in rows 17 to 19 of FD1.
        const QString code = QStringLiteral("22020%1").arg(k + 1);
        for (const auto& [c, from] : detail) EXPECT_DOUBLE_EQ(number(p.Sheets(QStringLiteral("FD2"))->Cells(12 + k, c).Value()), b.at(code, from)) << code.toStdString();
        EXPECT_DOUBLE_EQ(number(p.Sheets(QStringLiteral("FD1"))->Cells(17 + k, 3).Value()), b.at(code, layout::btClosingCredit));
    }
    // A literal amount rather than a snapshot figure, so an error in reading the balance table
    // cannot cancel itself out here.
    EXPECT_DOUBLE_EQ(number(p.Sheets(QStringLiteral("FD"))->Cells(10, 2).Value()), 126560.00);
    // FF2 puts the year's credit in C and its debit in D, the reverse of FD2's order, so the two
    // tables cannot share one mapping.
    const std::pair<const char*, layout::BalanceTableColumn> payroll[] = {
        {"B12", layout::btOpeningCredit}, {"C12", layout::btYearCredit}, {"D12", layout::btYearDebit}, {"E12", layout::btClosingCredit}};
    for (const auto& [cell, from] : payroll)
        EXPECT_DOUBLE_EQ(number(p.Sheets(QStringLiteral("FF2"))->RangeA1(QString::fromLatin1(cell)).Value()), b.at(QStringLiteral("2211"), from)) << cell;
    sheet::Worksheet& fg2 = *p.Sheets(QStringLiteral("FG2"));
    const std::pair<const char*, int> taxes[] = {{"222112", 12}, {"222101", 13}, {"222102", 20}, {"222103", 22}};
    for (const auto& [code, row] : taxes)
        EXPECT_DOUBLE_EQ(number(fg2.Cells(row, 5).Value()), b.at(QString::fromLatin1(code), layout::btClosingCredit)) << code;
    // Two accounts share row 25, so the cell must hold the sum of their closings, not the last one
    // written.
    EXPECT_DOUBLE_EQ(number(fg2.Cells(25, 5).Value()),
                     b.at(QStringLiteral("222104"), layout::btClosingCredit) + b.at(QStringLiteral("222113"), layout::btClosingCredit));
    double taxSum = 0;
    // The tax rows must add up to the closing of 2221 itself. A sub-account left out, or one
    // written to two rows, would move the sum away from 14845.85 even when the rows checked one by
    // one are right.
    for (int r = 12; r <= 25; ++r) taxSum += number(fg2.Cells(r, 5).Value());
    EXPECT_NEAR(taxSum, 14845.85, 0.005);
    EXPECT_NEAR(b.at(QStringLiteral("2221"), layout::btClosingCredit), 14845.85, 0.005);
    for (const char* hidden : {"FA", "FC", "FE", "FH", "FI", "FJ"}) EXPECT_EQ(p.Sheets(QString::fromLatin1(hidden))->Visible(), sheet::xlSheetHidden) << hidden;
    for (const char* shown : {"CC1", "CC2", "FD", "FD6", "FF5", "FG5-2"}) EXPECT_EQ(p.Sheets(QString::fromLatin1(shown))->Visible(), sheet::xlSheetVisible) << shown;
    // the sampled lines are their accounts' lines of 2025, with their counter accounts
    expectLinesOf(*p.Sheets(QStringLiteral("FD6")), o.run.account(b.row(QStringLiteral("2202"))));
    expectLinesOf(*p.Sheets(QStringLiteral("FF5")), o.run.account(b.row(QStringLiteral("2211"))));
    expectLinesOf(*p.Sheets(QStringLiteral("FG5-2")), o.run.account(b.row(QStringLiteral("2221"))));
    // `ledgerLines` does not compare the counter account in column 5, so its presence is checked
    // apart.
    EXPECT_FALSE(p.Sheets(QStringLiteral("FD6"))->Cells(12, 5).Text().isEmpty());
    // The state is global to the program. Each test resets it at its start as well, since a failed
    // ASSERT leaves the test before this line.
    resetProgram();
}

TEST(LiabilitiesRun, TheFixtureBookCopiesItsBalancesAndRepeatsForASeed) {
    zt::test::ScratchDir dir;
    QString out;
    const QString book = dir.file(QStringLiteral("book.xlsx"));
    ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("generate-audit"), QStringLiteral(ZT_AUDIT_DATA), book}, &out), 0)
        << out.toStdString();
    resetProgram();
    ui::ScriptedAnswerer answers;
    attach(book, false);
    const audit::RunOutcome o = runLiabilities(dir.path());
    ASSERT_TRUE(o.completed) << o.message.toStdString();
    sheet::Workbook& p = *o.papers;
    p.Calculate();
    const Balance b{o.run.snapshot};
    // each lead's 期末未审数 is its account's closing
    const std::pair<const char*, const char*> leads[] = {{"FA", "2001"}, {"FC", "2201"}, {"FD", "2202"}, {"FE", "2203"}, {"FF", "2211"},
                                                         {"FG", "2221"}, {"FH", "2231"}, {"FI", "2232"}, {"FJ", "2241"}};
    for (const auto& [lead, code] : leads) {
        EXPECT_EQ(p.Sheets(QString::fromLatin1(lead))->Visible(), sheet::xlSheetVisible) << lead;
        EXPECT_NEAR(number(p.Sheets(QString::fromLatin1(lead))->Cells(10, 2).Value()), b.at(QString::fromLatin1(code), layout::btClosingCredit), 0.005)
            << lead;
    }
    // other payables: twenty-two rows, the nineteenth on from row 30 of the summary after growth
    sheet::Worksheet& fj2 = *p.Sheets(QStringLiteral("FJ2"));
    // The sub-accounts of 2241 follow it directly in the balance table, so the k-th is at `first +
    // k`. In FJ2 it goes to row 11 + k: the first to row 12, the twenty-second to row 33, which
    // puts the total on row 34.
    const int first = b.row(QStringLiteral("2241"));
    for (int k = 1; k <= 22; ++k)
        for (const auto& [c, from] : std::initializer_list<std::pair<int, layout::BalanceTableColumn>>{
                 {5, layout::btOpeningCredit}, {6, layout::btYearDebit}, {7, layout::btYearCredit}, {8, layout::btClosingCredit}})
            EXPECT_DOUBLE_EQ(number(fj2.Cells(11 + k, c).Value()), o.run.snapshot.cellNumber(first + k, from)) << k;
    EXPECT_EQ(fj2.Cells(34, 1).Text(), QStringLiteral("合计"));
    // the loans' ledger lines with the interest over row 11
    sheet::Worksheet& fa2 = *p.Sheets(QStringLiteral("FA2"));
    EXPECT_EQ(fa2.Cells(11, 1).Text(), QStringLiteral("借款利息"));
    EXPECT_DOUBLE_EQ(number(fa2.Cells(11, 3).Value()), b.at(QStringLiteral("560303"), layout::btYearDebit));
    EXPECT_EQ(fa2.Cells(12, 2).Text(), QStringLiteral("2025-01-6"));
    // The last loan line is on row 26 and the next row is blank, so the list neither stops short
    // nor runs on.
    EXPECT_FALSE(fa2.Cells(26, 1).Text().isEmpty());
    EXPECT_TRUE(fa2.Cells(27, 1).Text().isEmpty());
    // the same seed, the same papers
    const audit::RunOutcome again = runLiabilities(dir.path());
    ASSERT_TRUE(again.completed);
    // The first papers are read again after the second run, so that run must leave them open.
    // Columns A to F are compared as text down to row 60; the check on row 12 keeps two blank
    // tables from passing as equal.
    for (const char* check : {"FA4", "FC3", "FD6", "FE4", "FF5", "FG5-2", "FH4", "FI3", "FJ4"}) {
        const sheet::Block one = p.Sheets(QString::fromLatin1(check))->RangeA1(QStringLiteral("A12:F60")).Values();
        const sheet::Block two = again.papers->Sheets(QString::fromLatin1(check))->RangeA1(QStringLiteral("A12:F60")).Values();
        for (int r = 1; r <= one.rows(); ++r)
            for (int c = 1; c <= 6; ++c) EXPECT_EQ(one(r, c).asText(), two(r, c).asText()) << check << " " << r;
        EXPECT_FALSE(p.Sheets(QString::fromLatin1(check))->Cells(12, 2).Text().isEmpty()) << check;
    }
    resetProgram();
}
