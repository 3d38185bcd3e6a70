// The current-liability papers on a paper run built here: a 科目余额表 written from a balance
// report, the papers made from 03digao.xlsx's sheets, and a stand-in ledger builder that
// writes each account's 明细账 lines as the test gives them.
#include "fixture.h"

#include "audit/papers_liabilities.h"
#include "templates/audit_liabilities.h"
#include "workbook/ledgers/output.h"

#include <gtest/gtest.h>

#include <map>

using namespace zt::test::audit;
using sheet::CellValue;

namespace {

// One 明细账 line from row 6: year-month, day, voucher, summary, debit, credit, balance.
struct LedgerLine {
    // Written to column 1 of the ledger as text. The loan list joins it with the day, so 2025-03
    // and day 5 read 2025-03-5.
    QString month;
    double day;
    QString voucher, summary;
    // A debit or credit of 0 leaves its cell empty when the line is written, while the balance is
    // written even when it is 0.
    double debit = 0, credit = 0, balance = 0;
};

// Has no voucher number, so column 3 stays empty. That is what sets an opening or total line apart
// from a real voucher in these ledgers.
LedgerLine opening(double balance) { return {QStringLiteral("2025-01"), 1, QString(), QStringLiteral("  期初余额"), 0, 0, balance}; }
// Carries a debit and a credit of 1, so a procedure that counted a total line as a voucher would
// give a visibly different sum.
LedgerLine monthTotal() { return {QStringLiteral("2025-01"), 31, QString(), QStringLiteral("    本月合计"), 1, 1, 0}; }
// The month is fixed at 2025-03 and the voucher number is made from the day: day 5 gives 记-5.
// Lines with the same day therefore share a number.
LedgerLine voucher(int day, const char* summary, double debit, double credit) {
    return {QStringLiteral("2025-03"), double(day), QStringLiteral("记-%1").arg(day), QString::fromUtf8(summary), debit, credit, 0};
}

// An account row: opening credit, year debit and credit and the closing made from the index.
zt::test::rep::Row account(const QString& code, const QString& name, int level, int i = 1) {
    // The three bases differ in size, so a figure put in the wrong column shows up. For i = 1:
    // opening 1001, debit 10, credit 100, closing 1001 - 10 + 100 = 1091.
    const double o = 1000 * i + 1, d = 10 * i, c = 100 * i;
    return {code, name, level, QStringLiteral("贷"), {0, o, d, c, d, c, 0, o - d + c}};
}

// One test's whole paper run: an account workbook holding the balance sheet, a second workbook
// holding the liability papers, and a PaperRun tied to both. A test gives the account rows, puts
// lines into ledgers if it needs them, calls fill with one procedure, then reads the papers,
// requested and progress.
struct Papers {
    // Must stay the first member: book and papers are initialised from it in declaration order.
    sheet::Application app;
    sheet::Workbook* book = app.Add();
    sheet::Workbook* papers = app.Add();
    // To be filled before fill is called, since the lines are looked up when a procedure asks for
    // the ledger. A code with no entry gives a ledger with headings and no lines.
    std::map<QString, std::vector<LedgerLine>> ledgers;   // by account code
    QStringList requested;                                // the codes of the ledgers built, in order
    // Its callbacks hold a pointer to this Papers object, so the object must stay where it was
    // built; do not copy or move it.
    audit::PaperRun run;

    // Builds everything a procedure needs except the account's row, which fill enters. The order
    // matters: the balance sheet is written before the snapshot is read from it, and the papers
    // exist before the run points at them.
    explicit Papers(const std::vector<zt::test::rep::Row>& rows) {
        balances::BalanceReport r;
        for (const auto& row : rows) r.rows.push_back(zt::test::rep::row(row));
        writeBalanceSheet(*book, r);
        // Comes after writeBalanceSheet because it looks up the sheet by name. The tests take
        // their expected figures from this snapshot as well, so they compare papers and books
        // through the same values.
        run.snapshot = audit::readBalanceSnapshot(*book->Sheets(QStringLiteral("科目余额表")));
        for (const tpl::PaperSheet& p : tpl::liabilityPapers()) {
            // Each sheet is added after the current last one, so the papers keep the order of
            // liabilityPapers.
            sheet::Worksheet* ws = papers->addSheet(p.index, nullptr, papers->Sheets(papers->SheetCount()));
            p.make(*ws);
            // Hidden at the start so that a test can tell which papers a procedure has shown:
            // after the short-term loans FA to FA4 are visible and FC is still hidden.
            ws->setVisible(false);
        }
        run.application = &app;
        run.accountWorkbook = book;
        run.papers = papers;
        run.info = completeRecord();
        // A fixed seed, so that random choices made through this source repeat from run to run.
        run.random = audit::RandomSource(7);
        run.talk.progress = [this](const QString& t) { progress << t; };
        // Stands in for the ledger builder: records the code asked for, replaces the ledger sheet
        // and writes the test's lines. From the request it uses only the account code; year,
        // format and the other settings have no effect here.
        run.buildLedger = [this](sheet::Workbook& wb, const ledgers::LedgerBuildRequest& q) {
            const QString code = q.accountCode;
            requested << code;
            // A procedure may ask for several ledgers in turn. Without this deletion the sheet of
            // the previous one would still be there when the next is added under the same name.
            if (sheet::Worksheet* old = wb.findSheet(ledgers::kDetailSheet)) wb.deleteSheet(old);
            sheet::Worksheet& ws = *wb.addSheet(ledgers::kDetailSheet);
            // Headings of columns 3 to 9, written to row 4. Columns 1 and 2 get no heading here,
            // although the lines below fill them with month and day.
            const char* heads[] = {"凭证号", "摘要", "借方", "贷方", "方向", "余额", "对方科目"};
            for (int c = 3; c <= 9; ++c) ws.Cells(4, c).setValue(CellValue::text(QString::fromUtf8(heads[c - 3])));
            // Lines start at row 6 and follow one another without gaps, so the first row with an
            // empty month marks the end of the ledger.
            int r = 6;
            for (const LedgerLine& l : ledgers[code]) {
                ws.Cells(r, 1).setValue(CellValue::text(l.month));
                ws.Cells(r, 2).setValue(CellValue::number(l.day));
                if (!l.voucher.isEmpty()) ws.Cells(r, 3).setValue(CellValue::text(l.voucher));
                ws.Cells(r, 4).setValue(CellValue::text(l.summary));
                // Tests for nonzero rather than positive: a debit of -100 is written, and only 0
                // leaves the cell empty.
                if (l.debit) ws.Cells(r, 5).setValue(CellValue::number(l.debit));
                if (l.credit) ws.Cells(r, 6).setValue(CellValue::number(l.credit));
                ws.Cells(r, 8).setValue(CellValue::number(l.balance));
                ++r;
            }
            ledgers::LedgerBuild b;
            // Reports the ledger as written, even when the account had no lines.
            b.written = true;
            return b;
        };
    }
    QStringList progress;

    // The member's key entered for its first row of `code`, then its procedure.
    void fill(const QString& key, const QString& code, void (*procedure)(audit::PaperRun&)) {
        // Data rows of the snapshot begin at row 6 and rowCount is the last row, inclusive. If the
        // code is not there, the key stays unset and the procedure runs all the same.
        for (int r = 6; r <= run.snapshot.rowCount; ++r)
            if (run.snapshot.code(r) == code) run.accountRow.Item(key) = r;
        // Runs last, as the procedure finds its account through the row entered above.
        procedure(run);
    }
    // Returns the snapshot row of the code, or 0 if there is none; 0 cannot be mistaken for a hit
    // because data begin at row 6.
    int rowOf(const QString& code) const {
        for (int r = 6; r <= run.snapshot.rowCount; ++r)
            if (run.snapshot.code(r) == code) return r;
        return 0;
    }
    // The code must be in the snapshot: the row is passed on unchecked, so an unknown code would
    // ask for row 0.
    const CellValue& balance(const QString& code, layout::BalanceTableColumn c) const { return run.snapshot.values(rowOf(code), c); }
    sheet::Worksheet& sheet(const char* name) { return *papers->Sheets(QString::fromLatin1(name)); }
    // Gives the stored value, so numbers compare exactly and an empty cell can be told from a 0.
    // The text helper below gives the cell's text instead and suits captions.
    CellValue at(const char* name, const char* cell) { return sheet(name).RangeA1(QString::fromLatin1(cell)).Value(); }
    QString text(const char* name, int r, int c) { return sheet(name).Cells(r, c).Text(); }
};

// "2001" with `n` sub-accounts 200101, 200102, …
std::vector<zt::test::rep::Row> withSubAccounts(const QString& code, const QString& name, int n) {
    // The parent uses index 100, so its closing of 109001 is not the sum of its sub-accounts. A
    // paper that took the parent where it should list the children, or the other way round, would
    // show a different figure.
    std::vector<zt::test::rep::Row> rows = {account(code, name, 1, 100)};
    // For 2001 and k = 3 this gives 200103, 单位3, with opening 3001, debit 30, credit 300 and
    // closing 3271. The number is padded to two digits so that the level-two codes keep six
    // characters. With n = 0 only the parent remains.
    for (int k = 1; k <= n; ++k)
        rows.push_back(account(code + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("单位%1").arg(k), 2, k));
    return rows;
}

// Compares a paper's cell with the balance sheet's cell by kind as well as by content.
void expectSame(const CellValue& sheetCell, const CellValue& balanceCell, const std::string& where) {
    // Checked on its own because an empty cell and a 0 could otherwise pass as equal.
    EXPECT_EQ(sheetCell.isEmpty(), balanceCell.isEmpty()) << where;
    if (balanceCell.isNumber()) EXPECT_DOUBLE_EQ(sheetCell.asNumber(), balanceCell.asNumber()) << where;
    else EXPECT_EQ(sheetCell.asText(), balanceCell.asText()) << where;
}

} // namespace

TEST(ShortTermLoans, SubAccountsListTheFirstEighteenWithoutALedger) {
    Papers p(withSubAccounts(QStringLiteral("2001"), QStringLiteral("短期借款"), 20));
    p.fill(QStringLiteral("短期借款"), QStringLiteral("2001"), audit::fillPapersShortTermLoans);
    // Items 1 to 18 fill rows 11 to 28, and the total's caption stands in row 29.
    for (int k = 1; k <= 18; ++k) {
        const QString code = QStringLiteral("2001%1").arg(k, 2, 10, QLatin1Char('0'));
        sheet::Worksheet& fa2 = p.sheet("FA2");
        expectSame(fa2.Cells(10 + k, 1).Value(), p.balance(code, layout::btName), "A");
        expectSame(fa2.Cells(10 + k, 5).Value(), p.balance(code, layout::btOpeningCredit), "E");
        expectSame(fa2.Cells(10 + k, 8).Value(), p.balance(code, layout::btYearCredit), "H");
        expectSame(fa2.Cells(10 + k, 10).Value(), p.balance(code, layout::btYearDebit), "J");
    }
    EXPECT_EQ(p.text("FA2", 29, 1), QStringLiteral("合计"));   // nothing inserted, 19 and 20 left out
    EXPECT_EQ(p.requested, QStringList{QStringLiteral("2001")});   // only the sample's ledger
    EXPECT_EQ(p.progress, QStringList{QStringLiteral("正在生成短期借款底稿")});
    for (const char* s : {"FA", "FA1", "FA2", "FA3", "FA4"}) EXPECT_EQ(p.sheet(s).Visible(), sheet::xlSheetVisible) << s;
    EXPECT_EQ(p.sheet("FC").Visible(), sheet::xlSheetHidden);
}

// The limit counts the lines left once the month and year totals are dropped, with the opening
// line included. 17 vouchers and the opening make 18 and fill rows 11 to 28; 18 vouchers make 19,
// and then nothing is listed at all.
TEST(ShortTermLoans, LedgerLinesWithoutSubAccountsUpToEighteenRows) {
    struct Case {
        int vouchers;
        bool listed;
    };
    for (const Case c : {Case{17, true}, Case{18, false}}) {
        SCOPED_TRACE(c.vouchers);
        Papers p({account(QStringLiteral("2001"), QStringLiteral("短期借款"), 1)});
        std::vector<LedgerLine>& l = p.ledgers[QStringLiteral("2001")];
        l.push_back(opening(5000));
        l.push_back(voucher(5, "借入流动资金贷款", 0, 30000));
        l.push_back(monthTotal());
        l.push_back(voucher(6, "归还贷款", 20000, 0));
        // Two vouchers are already there, so i starts at 3. The credit equals i, which lets a row
        // show which voucher landed in it.
        for (int i = 3; i <= c.vouchers; ++i) l.push_back(voucher(7, "借入", 0, i));
        l.push_back({QStringLiteral("2025-03"), 31, QString(), QStringLiteral("    本年累计"), 1, 1, 0});
        p.fill(QStringLiteral("短期借款"), QStringLiteral("2001"), audit::fillPapersShortTermLoans);
        // the list's ledger, then the sample's
        EXPECT_EQ(p.requested, (QStringList{QStringLiteral("2001"), QStringLiteral("2001")}));
        if (!c.listed) {
            // Above the limit the list stays blank as a whole; it is not cut off after the
            // eighteenth line.
            for (int r = 11; r <= 28; ++r) EXPECT_EQ(p.text("FA2", r, 1), QString()) << r;
            continue;
        }
        EXPECT_EQ(p.text("FA2", 11, 1), QStringLiteral("期初余额"));
        EXPECT_DOUBLE_EQ(p.at("FA2", "E11").asNumber(), 5000);
        // a credit: the day as the ledger holds it
        EXPECT_EQ(p.text("FA2", 12, 1), QStringLiteral("借入流动资金贷款"));
        EXPECT_EQ(p.at("FA2", "B12").asText(), QStringLiteral("2025-03-5"));
        EXPECT_EQ(p.at("FA2", "F12").asText(), QStringLiteral("2025-03-5"));
        EXPECT_DOUBLE_EQ(p.at("FA2", "H12").asNumber(), 30000);
        EXPECT_TRUE(p.at("FA2", "I12").isEmpty());
        // the month total is gone; a debit
        EXPECT_EQ(p.at("FA2", "B13").asText(), QStringLiteral("2025-03-6"));
        EXPECT_EQ(p.at("FA2", "I13").asText(), QStringLiteral("2025-03-6"));
        EXPECT_DOUBLE_EQ(p.at("FA2", "J13").asNumber(), 20000);
        EXPECT_TRUE(p.at("FA2", "F13").isEmpty());
        // Voucher i lands in row 11 + i, so the seventeenth, with credit 17, takes the last row,
        // 28. It would sit lower if the month total had kept a row.
        EXPECT_DOUBLE_EQ(p.at("FA2", "H28").asNumber(), 17);
        EXPECT_EQ(p.text("FA2", 29, 1), QStringLiteral("合计"));
    }
}

// Two accounts could supply the interest, 560302 and 560303, and the first in order is taken.
// 560301 is passed over because it is interest income.
TEST(ShortTermLoans, TheInterestOfTheFirstInterestExpenseAfterTheLoans) {
    Papers p({account(QStringLiteral("2001"), QStringLiteral("短期借款"), 1), account(QStringLiteral("200101"), QStringLiteral("工商银行"), 2),
              account(QStringLiteral("5603"), QStringLiteral("财务费用"), 1), account(QStringLiteral("560301"), QStringLiteral("利息收入"), 2),
              account(QStringLiteral("560302"), QStringLiteral("利息支出"), 2), account(QStringLiteral("560303"), QStringLiteral("利息费用"), 2)});
    // Only the debits 0.1 and 0.2 count. The month total has a debit of 1 but no voucher number,
    // so counting it would give 1.3 instead of 0.3.
    p.ledgers[QStringLiteral("560302")] = {
        opening(0),
        voucher(5, "短期借款利息", 0.1, 0),
        voucher(6, "结转财务费用", 900, 0),   // a closing entry
        voucher(7, "冲回多提利息", -100, 0),  // negative
        voucher(8, "利息调整", 0, 50),        // no debit
        voucher(9, "票据贴现息", 0.2, 0),
        monthTotal(),
    };
    p.fill(QStringLiteral("短期借款"), QStringLiteral("2001"), audit::fillPapersShortTermLoans);
    // the item listed in row 11 gives way to the interest's caption; its figures stay
    EXPECT_EQ(p.text("FA2", 11, 1), QStringLiteral("借款利息"));
    // An exact comparison on purpose: adding 0.1 and 0.2 as doubles would miss 0.3.
    EXPECT_EQ(p.at("FA2", "C11").asNumber(), 0.3);   // summed in cents: no 0.30000000000000004
    expectSame(p.at("FA2", "E11"), p.balance(QStringLiteral("200101"), layout::btOpeningCredit), "E11");
    // The interest ledger comes first and the sample's second. No ledger is built for the list
    // itself, because 2001 has a sub-account to list.
    EXPECT_EQ(p.requested, (QStringList{QStringLiteral("560302"), QStringLiteral("2001")}));
    // fill entered only the key 短期借款; the procedure adds these two itself when it finds the
    // accounts.
    EXPECT_EQ(p.run.accountRow.value(QStringLiteral("财务费用")), p.rowOf(QStringLiteral("5603")));
    EXPECT_EQ(p.run.accountRow.value(QStringLiteral("利息支出")), p.rowOf(QStringLiteral("560302")));
}

// The search for the expense account runs downwards from the loans' row. Here 财务费用 stands above
// it, so no interest is written, no key is entered and the listed name in A11 is kept.
TEST(ShortTermLoans, AnExpenseAccountAboveTheLoansIsNotFound) {
    Papers p({account(QStringLiteral("1603"), QStringLiteral("财务费用"), 1), account(QStringLiteral("160301"), QStringLiteral("利息支出"), 2),
              account(QStringLiteral("2001"), QStringLiteral("短期借款"), 1), account(QStringLiteral("200101"), QStringLiteral("工商银行"), 2)});
    p.fill(QStringLiteral("短期借款"), QStringLiteral("2001"), audit::fillPapersShortTermLoans);
    expectSame(p.at("FA2", "A11"), p.balance(QStringLiteral("200101"), layout::btName), "A11");
    EXPECT_TRUE(p.at("FA2", "C11").isEmpty());
    EXPECT_FALSE(p.run.accountRow.Exists(QStringLiteral("财务费用")));
    EXPECT_EQ(p.requested, QStringList{QStringLiteral("2001")});
}

TEST(LoanLedger, InterestSumsVoucherDebitsAboveZeroToTheFirstEmptyMonth) {
    sheet::Application app;
    sheet::Worksheet& ws = *app.Add()->Sheets(1);
    // Each row tests one rule: the opening and the total have no voucher number, 记-2 is a closing
    // entry, and 记-4 comes after the month has run out. That leaves 10.1 + 0.2 = 10.3, or 1030
    // cents.
    const std::tuple<const char*, const char*, const char*, double> rows[] = {
        {"2025-01", "", "  期初余额", 0},        {"2025-01", "记-1", "利息", 10.1},   {"2025-01", "记-2", "结转本月", 5},
        {"2025-01", "", "    本月合计", 15.1},   {"2025-02", "记-3", "利息", 0.2},    {"", "记-4", "利息", 100}};
    int r = 6;
    for (const auto& [month, no, summary, debit] : rows) {
        // An empty string skips the write, so the cell is truly empty and does not hold a text of
        // length 0.
        if (*month) ws.Cells(r, 1).setValue(CellValue::text(QString::fromUtf8(month)));
        if (*no) ws.Cells(r, 3).setValue(CellValue::text(QString::fromUtf8(no)));
        ws.Cells(r, 4).setValue(CellValue::text(QString::fromUtf8(summary)));
        ws.Cells(r, 5).setValue(CellValue::number(debit));
        ++r;
    }
    EXPECT_EQ(audit::borrowingInterest(ws), common::Amount::fromCents(1030));
}

TEST(Payables, CreditorTablesGrowPastEighteenAndNumberOn) {
    // What differs between the three creditor papers; the checks below are the same for all.
    // closingFormula says whether the closing column of the detail sheet holds a formula that an
    // unused row should keep.
    struct Member {
        const char* key;
        const char* code;
        const char* name;
        void (*procedure)(audit::PaperRun&);
        const char* detail;
        const char* summary;
        bool closingFormula;
    };
    const Member members[] = {
        {"应付账款", "2202", "应付账款", audit::fillPapersAccountsPayable, "FD2", "FD1", true},
        {"预收款项", "2203", "预收账款", audit::fillPapersAdvancesReceived, "FE2", "FE1", false},
        {"其他应付款", "2241", "其他应付款", audit::fillPapersOtherPayables, "FJ2", "FJ1", true},
    };
    // The counts surround the 18 rows the tables offer: none, exactly full, one over and two over.
    for (const Member& m : members)
        for (int n : {0, 18, 19, 20}) {
            SCOPED_TRACE(std::string(m.key) + " " + std::to_string(n));
            const QString code = QString::fromLatin1(m.code);
            Papers p(withSubAccounts(code, QString::fromUtf8(m.name), n));
            p.fill(QString::fromUtf8(m.key), code, m.procedure);
            sheet::Worksheet& detail = p.sheet(m.detail);
            sheet::Worksheet& summary = p.sheet(m.summary);
            // Rows added beyond the 18 that are there: 0 for 18 items, 1 for 19, 2 for 20. The
            // totals move down by the same number, from row 30 in the detail and row 35 in the
            // summary.
            const int inserted = std::max(0, n - 18);
            // every item in the detail from row 12 and the summary from row 17, in order
            const int items = std::max(n, 1);
            for (int k = 1; k <= items; ++k) {
                // Without sub-accounts the account itself is the single item, so its own code is
                // looked up.
                const QString item = n ? code + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) : code;
                expectSame(detail.Cells(11 + k, 2).Value(), p.balance(item, layout::btName), "detail B");
                expectSame(detail.Cells(11 + k, 5).Value(), p.balance(item, layout::btOpeningCredit), "detail E");
                expectSame(detail.Cells(11 + k, 6).Value(), p.balance(item, layout::btYearDebit), "detail F");
                expectSame(detail.Cells(11 + k, 7).Value(), p.balance(item, layout::btYearCredit), "detail G");
                expectSame(detail.Cells(11 + k, 8).Value(), p.balance(item, layout::btClosingCredit), "detail H");
                EXPECT_FALSE(detail.Cells(11 + k, 8).HasFormula());   // the books' figure over the template's
                expectSame(summary.Cells(16 + k, 2).Value(), p.balance(item, layout::btName), "summary B");
                expectSame(summary.Cells(16 + k, 3).Value(), p.balance(item, layout::btClosingCredit), "summary C");
                // The running number must continue through the inserted rows, so item 20 shows 20
                // in both tables.
                EXPECT_DOUBLE_EQ(detail.Cells(11 + k, 1).Value().asNumber(), k);
                EXPECT_DOUBLE_EQ(summary.Cells(16 + k, 1).Value().asNumber(), k);
            }
            EXPECT_EQ(detail.Cells(30 + inserted, 1).Text(), QStringLiteral("合计"));
            EXPECT_EQ(summary.Cells(35 + inserted, 1).Text(), QStringLiteral("合计"));
            // row 24's formulas reach the inserted rows; an empty row keeps the template's
            for (int r = 25; r < 25 + inserted; ++r) {
                // With 20 items rows 25 and 26 are the inserted ones, and each formula must refer
                // to its own row. The same row numbers apply to both sheets, though their lists
                // begin at different rows.
                EXPECT_EQ(detail.Cells(r, 13).Formula(), QStringLiteral("=I%1+J%1").arg(r));
                EXPECT_EQ(detail.Cells(r, 15).Formula(), QStringLiteral("=N%1-L%1").arg(r));
                EXPECT_EQ(summary.Cells(r, 8).Formula(), QStringLiteral("=C%1-E%1-F%1").arg(r));
            }
            // With no sub-accounts only row 12 is filled, so row 13 is an unused row that must
            // still hold its formula.
            if (m.closingFormula && n == 0) {
                EXPECT_EQ(detail.Cells(13, 8).Formula(), QStringLiteral("=E13-F13+G13"));
            }
            // the total is the items' (inserted rows inside its range)
            detail.Calculate();
            // With no sub-accounts the total is the account's own closing, 109001.
            double total = n ? 0 : p.run.snapshot.cellNumber(p.rowOf(code), layout::btClosingCredit);
            // Each item's closing by the same arithmetic as account, which comes to 1090k + 1. For
            // 19 items that is 207119, and a total that missed the inserted row would fall short
            // by item 19's 20711.
            for (int k = 1; k <= n; ++k) total += 1000 * k + 1 - 10 * k + 100 * k;
            EXPECT_NEAR(detail.Cells(30 + inserted, 8).Value().asNumber(), total, 1e-6);
        }
}

// The children are listed below their parent but must stay out of the total. The closings of
// 224101 and 224102 are 3271 and 4361, so the total is 7632; counting the children too would add
// 1091 and 2181.
TEST(Payables, ALevelTwoWithTwoChildrenIsListedOnceAndCountedOnce) {
    Papers p({account(QStringLiteral("2241"), QStringLiteral("其他应付款"), 1, 9), account(QStringLiteral("224101"), QStringLiteral("押金"), 2, 3),
              account(QStringLiteral("22410101"), QStringLiteral("甲"), 3, 1), account(QStringLiteral("22410102"), QStringLiteral("乙"), 3, 2),
              account(QStringLiteral("224102"), QStringLiteral("代收款"), 2, 4)});
    p.fill(QStringLiteral("其他应付款"), QStringLiteral("2241"), audit::fillPapersOtherPayables);
    sheet::Worksheet& fj2 = p.sheet("FJ2");
    // Parent, its children, then the next level-two account: the order of the balance sheet.
    const char* order[] = {"224101", "22410101", "22410102", "224102"};
    for (int i = 0; i < 4; ++i) expectSame(fj2.Cells(12 + i, 2).Value(), p.balance(QString::fromLatin1(order[i]), layout::btName), order[i]);
    // The whole workbook is calculated because the total is checked on three sheets, the detail,
    // the summary and the lead.
    p.papers->Calculate();
    const double both = p.run.snapshot.cellNumber(p.rowOf(QStringLiteral("224101")), layout::btClosingCredit) +
                        p.run.snapshot.cellNumber(p.rowOf(QStringLiteral("224102")), layout::btClosingCredit);
    EXPECT_DOUBLE_EQ(fj2.Cells(30, 8).Value().asNumber(), both);
    EXPECT_DOUBLE_EQ(p.sheet("FJ1").Cells(35, 3).Value().asNumber(), both);
    EXPECT_DOUBLE_EQ(p.sheet("FJ").Cells(10, 2).Value().asNumber(), both);   // the lead's 期末未审数
}

TEST(Payables, TheLetterOfAccountsPayable) {
    Papers p({account(QStringLiteral("2202"), QStringLiteral("应付账款"), 1)});
    // Set before fill, since the letter is written from the record. The year in the letter's text
    // and the date in row 15 both follow this date, not the 2025 of the ledger lines.
    p.run.info[audit::afCutOffDate] = vb::Variant(QStringLiteral("2023年12月31日"));
    p.fill(QStringLiteral("应付账款"), QStringLiteral("2202"), audit::fillPapersAccountsPayable);
    sheet::Worksheet& fd3 = p.sheet("FD3");
    EXPECT_EQ(fd3.Cells(6, 1).Text(),
              QStringLiteral("　　本公司聘请的明信会计师事务所正在对本公司2023年度账务报表进行审计，按照中国注册会计师审计准则的要求，"
                             "应当询证本公司与贵公司的往来账项等事项。下列数据出自本公司账簿记录，如与贵公司记录相符，请在本函下端“信息证明无误”"
                             "处签章证明；如有不符，请在“信息不符”处列明不符项目。如存在与本公司有关的未列入本函的其它项目，也请在“信息不符”处列出"
                             "这些项目的金额及详细资料。回函请直接寄至明信会计师事务所。"));
    EXPECT_EQ(fd3.Cells(8, 1).Text(), QStringLiteral("　　回函地址：北京市东城区1号"));
    EXPECT_EQ(fd3.Cells(9, 1).Text(), QStringLiteral("　　电话：010-1234"));
    EXPECT_EQ(fd3.Cells(10, 1).Text(), QStringLiteral("　　联系人：审计部             项目组　项目负责人　 王五  收"));
    EXPECT_EQ(fd3.Cells(15, 1).Text(), QStringLiteral("2023年12月31日"));
    EXPECT_EQ(p.progress, QStringList{QStringLiteral("正在生成应付账款底稿")});
}

// The list takes at most 10 notes. With 11 nothing is listed in part: the table falls back to one
// row for the account itself, just as it does with none.
TEST(NotesAndPayroll, TenNotesListedMoreShowTheAccount) {
    for (int n : {0, 1, 10, 11}) {
        SCOPED_TRACE(n);
        Papers p(withSubAccounts(QStringLiteral("2201"), QStringLiteral("应付票据"), n));
        p.fill(QStringLiteral("应付票据"), QStringLiteral("2201"), audit::fillPapersNotesPayable);
        const bool listed = n >= 1 && n <= 10;
        for (int k = 1; k <= (listed ? n : 1); ++k) {
            const QString item = listed ? QStringLiteral("2201%1").arg(k, 2, 10, QLatin1Char('0')) : QStringLiteral("2201");
            if (listed) {
                expectSame(p.sheet("FC1").Cells(10 + k, 1).Value(), p.balance(item, layout::btName), "A");
            } else {
                EXPECT_EQ(p.text("FC1", 11, 1), QStringLiteral("应付票据"));
            }
            // The closing is checked in both cases, from the note when notes are listed and from
            // account 2201 otherwise.
            expectSame(p.sheet("FC1").Cells(10 + k, 2).Value(), p.balance(item, layout::btClosingCredit), "B");
        }
        if (!listed) {
            EXPECT_EQ(p.text("FC1", 12, 1), QString());
        }
    }
}

TEST(NotesAndPayroll, PayrollWritesRowTwelveFromTheAccountAndKeepsTheCaption) {
    Papers p(withSubAccounts(QStringLiteral("2211"), QStringLiteral("应付职工薪酬"), 3));
    // Puts in the message of an earlier paper. The payroll procedure reports no progress of its
    // own, so the list must hold just this entry afterwards.
    p.progress << QStringLiteral("正在生成预收款项底稿");
    p.fill(QStringLiteral("应付职工薪酬"), QStringLiteral("2211"), audit::fillPapersPayrollPayable);
    // Credit comes before debit in this table, so C takes the year's credit and D its debit.
    const std::pair<const char*, layout::BalanceTableColumn> cells[] = {
        {"B12", layout::btOpeningCredit}, {"C12", layout::btYearCredit}, {"D12", layout::btYearDebit}, {"E12", layout::btClosingCredit}};
    for (const auto& [cell, column] : cells) expectSame(p.at("FF2", cell), p.balance(QStringLiteral("2211"), column), cell);
    // The three sub-accounts are not listed; the rows below the account's stay empty.
    for (int r = 13; r <= 20; ++r) EXPECT_TRUE(p.sheet("FF2").Cells(r, 2).Value().isEmpty()) << r;
    EXPECT_EQ(p.progress, QStringList{QStringLiteral("正在生成预收款项底稿")});
    EXPECT_EQ(p.sheet("FF5").Visible(), sheet::xlSheetVisible);
}

TEST(Taxes, EachLevelTwoSubAccountToItsKindsRow) {
    EXPECT_EQ(audit::taxKindRow(QStringLiteral("应交增值税")), 13);
    // Many names contain one another, so the order of the tests inside taxKindRow matters. 应交土地增值税
    // also contains 增值税 but belongs in row 16, not 13, and 地方教育费附加 contains 教育费附加 but belongs in
    // 23, not 22. A name that fits no kind, such as 代扣个人所得税, goes to row 25.
    const std::pair<const char*, int> names[] = {
        {"企业所得税", 12}, {"未交增值税", 13}, {"消费税", 14},     {"资源税", 15},       {"应交土地增值税", 16},
        {"土地使用税", 17}, {"房产税", 18},     {"车船使用税", 19}, {"应交城建税", 20},   {"城市维护建设税", 20},
        {"印花税", 21},     {"教育费附加", 22}, {"地方教育费附加", 23}, {"待认证进项税额", 24}, {"地方教育附加", 25},
        {"代扣个人所得税", 25}, {"房产税和城镇土地使用税", 17}};
    for (const auto& [name, row] : names) EXPECT_EQ(audit::taxKindRow(QString::fromUtf8(name)), row) << name;
}

TEST(Taxes, TheKindsTableOnFG2) {
    // two 增值税 accounts summed, so that FG's total keeps both; a level-3 row under the first;
    // two others summed
    Papers p({account(QStringLiteral("2221"), QStringLiteral("应交税费"), 1, 50), account(QStringLiteral("222101"), QStringLiteral("应交增值税"), 2, 1),
              account(QStringLiteral("22210101"), QStringLiteral("进项税额"), 3, 2), account(QStringLiteral("222102"), QStringLiteral("未交增值税"), 2, 3),
              account(QStringLiteral("222103"), QStringLiteral("应交土地增值税"), 2, 4), account(QStringLiteral("222104"), QStringLiteral("教育费附加"), 2, 5),
              account(QStringLiteral("222105"), QStringLiteral("地方教育费附加"), 2, 6), account(QStringLiteral("222106"), QStringLiteral("应交城建税"), 2, 7),
              account(QStringLiteral("222107"), QStringLiteral("代扣个人所得税"), 2, 8), account(QStringLiteral("222108"), QStringLiteral("应交环境保护税"), 2, 9),
              account(QStringLiteral("222109"), QStringLiteral("待认证进项税额"), 2, 10)});
    p.fill(QStringLiteral("应交税费"), QStringLiteral("2221"), audit::fillPapersTaxesPayable);
    // The balance columns behind columns B to E of the tax table, in that order; here debit comes
    // before credit.
    const layout::BalanceTableColumn from[] = {layout::btOpeningCredit, layout::btYearDebit, layout::btYearCredit, layout::btClosingCredit};
    const std::pair<const char*, int> rows[] = {{"222103", 16}, {"222104", 22}, {"222105", 23}, {"222106", 20}, {"222109", 24}};
    sheet::Worksheet& fg2 = p.sheet("FG2");
    // Kinds with a single account, whose figures are copied as they are. Rows 13 and 25 take two
    // accounts each and are checked as sums below.
    for (const auto& [code, row] : rows)
        for (int i = 0; i < 4; ++i) expectSame(fg2.Cells(row, 2 + i).Value(), p.balance(QString::fromLatin1(code), from[i]), code);
    auto sum = [&](const char* a, const char* b, int i) {
        return p.run.snapshot.cellNumber(p.rowOf(QString::fromLatin1(a)), from[i]) + p.run.snapshot.cellNumber(p.rowOf(QString::fromLatin1(b)), from[i]);
    };
    for (int i = 0; i < 4; ++i) {
        // The closing in row 13 is 1091 + 3271 = 4362. The level-three 22210101 also has a
        // closing, 2181, which must not be added, as its parent already stands for it.
        EXPECT_DOUBLE_EQ(fg2.Cells(13, 2 + i).Value().asNumber(), sum("222101", "222102", i));
        // Both accounts have names without a row of their own, so they share the last row:
        // closings 8721 + 9811 = 18532.
        EXPECT_DOUBLE_EQ(fg2.Cells(25, 2 + i).Value().asNumber(), sum("222107", "222108", i));
    }
    // the kinds' closing balances add up to those of the level-2 accounts: FG's total leaves none out
    double kinds = 0, accounts = 0;
    // Rows 12 to 25 are all the kinds. The nine level-two closings come to 57779, and an account
    // that was overwritten instead of added, or dropped for want of a kind, would break the match.
    for (int r = 12; r <= 25; ++r) kinds += fg2.Cells(r, 5).Value().asNumber();
    for (int k = 1; k <= 9; ++k) accounts += p.run.snapshot.cellNumber(p.rowOf(QStringLiteral("22210%1").arg(k)), layout::btClosingCredit);
    EXPECT_DOUBLE_EQ(kinds, accounts);
    for (int c = 2; c <= 5; ++c) EXPECT_TRUE(fg2.Cells(11, c).Value().isEmpty());   // the account's own row is not written
    // No account here is a 企业所得税, so its row stays empty.
    EXPECT_TRUE(fg2.Cells(12, 2).Value().isEmpty());
}

TEST(Taxes, WithoutSubAccountsRowElevenAndTheLevelTwoLengthOfTheCodeStructure) {
    const layout::BalanceTableColumn from[] = {layout::btOpeningCredit, layout::btYearDebit, layout::btYearCredit, layout::btClosingCredit};
    {
        // With no level-two account to sort, the account's own figures go to row 11, the row that
        // stays empty when there are sub-accounts.
        Papers p({account(QStringLiteral("2221"), QStringLiteral("应交税费"), 1)});
        p.fill(QStringLiteral("应交税费"), QStringLiteral("2221"), audit::fillPapersTaxesPayable);
        for (int i = 0; i < 4; ++i) expectSame(p.sheet("FG2").Cells(11, 2 + i).Value(), p.balance(QStringLiteral("2221"), from[i]), "row 11");
    }
    // a structure 4-3-2-…: the level-2 codes have seven characters and are sorted
    Papers p({account(QStringLiteral("2221"), QStringLiteral("应交税费"), 1), account(QStringLiteral("2221001"), QStringLiteral("企业所得税"), 2, 2),
              account(QStringLiteral("222100101"), QStringLiteral("增值税"), 3, 3)});
    // Must be set before fill. Level two is recognised by the length of the code: 2221001 has
    // seven characters and is sorted, while 222100101 has nine and is left out.
    p.run.levelTwoLength = 7;
    p.fill(QStringLiteral("应交税费"), QStringLiteral("2221"), audit::fillPapersTaxesPayable);
    for (int i = 0; i < 4; ++i) expectSame(p.sheet("FG2").Cells(12, 2 + i).Value(), p.balance(QStringLiteral("2221001"), from[i]), "row 12");
    // The nine-character account is named 增值税 and would land in row 13 if it were taken for level
    // two.
    EXPECT_TRUE(p.sheet("FG2").Cells(13, 2).Value().isEmpty());
}

TEST(InterestAndProfit, MovementAndListGrowTheListKeepsItsNames) {
    struct Member {
        const char* key;
        const char* code;
        void (*procedure)(audit::PaperRun&);
        const char* movement;
        const char* list;
    };
    const Member members[] = {{"应付利息", "2231", audit::fillPapersInterestPayable, "FH2", "FH1"},
                              {"应付利润", "2232", audit::fillPapersProfitPayable, "FI2", "FI1"}};
    // The movement table lists from row 10 and the name list from row 11, each with 18 rows. The
    // nineteenth item needs one more row in both, which moves the totals from 28 to 29 and, in the
    // list, to 30.
    for (const Member& m : members)
        for (int n : {0, 18, 19}) {
            SCOPED_TRACE(std::string(m.key) + " " + std::to_string(n));
            const QString code = QString::fromLatin1(m.code);
            Papers p(withSubAccounts(code, QString::fromUtf8(m.key), n));
            p.fill(QString::fromUtf8(m.key), code, m.procedure);
            sheet::Worksheet& mv = p.sheet(m.movement);
            sheet::Worksheet& ls = p.sheet(m.list);
            for (int k = 1; k <= std::max(n, 1); ++k) {
                const QString item = n ? code + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) : code;
                // Here the year's credit stands before its debit, the reverse of the creditor
                // tables' F and G.
                const std::pair<int, layout::BalanceTableColumn> cols[] = {
                    {2, layout::btName}, {3, layout::btOpeningCredit}, {4, layout::btYearCredit}, {5, layout::btYearDebit}, {6, layout::btClosingCredit}};
                for (const auto& [c, from] : cols) expectSame(mv.Cells(9 + k, c).Value(), p.balance(item, from), "movement");
                expectSame(ls.Cells(10 + k, 1).Value(), p.balance(item, layout::btName), "list A");
                expectSame(ls.Cells(10 + k, 2).Value(), p.balance(item, layout::btClosingCredit), "list B");
            }
            if (n == 19) {
                // The numbering must close up around the inserted row: row 25 shows 16 and row 28
                // shows 19.
                for (int r = 25; r <= 28; ++r) EXPECT_DOUBLE_EQ(mv.Cells(r, 1).Value().asNumber(), r - 9);
                EXPECT_FALSE(mv.Cells(25, 6).HasFormula());   // filled down, then the books' figure
                // The list's formula column is filled into the inserted row and refers to that
                // row.
                EXPECT_EQ(ls.Cells(25, 7).Formula(), QStringLiteral("=B25+E25+F25"));
                EXPECT_EQ(mv.Cells(29, 1).Text(), QStringLiteral("合计"));
                EXPECT_EQ(ls.Cells(30, 1).Text(), QStringLiteral("合计"));
            } else {
                EXPECT_EQ(mv.Cells(28, 1).Text(), QStringLiteral("合计"));
            }
        }
}

TEST(InterestAndProfit, TheYearsAccrualBesideTheFirstKindOfBorrowing) {
    struct Case {
        QStringList accounts;
        const char* cell;
    };
    // The kinds are tried in a fixed order, short-term loans, long-term loans, then bonds,
    // whatever their order in the books: the first case has 长期借款 above 短期借款 and still gets B10.
    // Without any of them no cell is written.
    const Case cases[] = {{{QStringLiteral("长期借款"), QStringLiteral("短期借款")}, "B10"},
                          {{QStringLiteral("应付债券"), QStringLiteral("长期借款")}, "B11"},
                          {{QStringLiteral("应付债券")}, "B12"},
                          {{QStringLiteral("应付账款")}, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        std::vector<zt::test::rep::Row> rows;
        // Codes run on from 2001 in the order given, so the order in the case is the order of the
        // rows in the balance sheet.
        for (int i = 0; i < c.accounts.size(); ++i) rows.push_back(account(QString::number(2001 + i), c.accounts[i], 1));
        rows.push_back(account(QStringLiteral("2231"), QStringLiteral("应付利息"), 1, 4));
        Papers p(rows);
        p.fill(QStringLiteral("应付利息"), QStringLiteral("2231"), audit::fillPapersInterestPayable);
        for (const char* cell : {"B10", "B11", "B12"}) {
            // The empty cell name of the last case matches none of the three, so all of them must
            // then be empty. Otherwise the accrual, 400 for index 4, stands in exactly one.
            if (QLatin1String(cell) == QLatin1String(c.cell)) {
                expectSame(p.at("FH3", cell), p.balance(QStringLiteral("2231"), layout::btYearCredit), cell);
            } else {
                EXPECT_TRUE(p.at("FH3", cell).isEmpty()) << cell;
            }
        }
    }
}

TEST(LiabilityFrame, LedgerLinesAreSampledIntoTheCheckTableAMissingSheetIsNamed) {
    Papers p({account(QStringLiteral("2232"), QStringLiteral("应付利润"), 1)});
    auto& l = p.ledgers[QStringLiteral("2232")];
    l.push_back(opening(0));
    // Vouchers 记-1 to 记-3 with credits of 100, 200 and 300, all different so that the lines can be
    // told apart.
    for (int d = 1; d <= 3; ++d) l.push_back(voucher(d, "分配利润", 0, 100 * d));
    p.fill(QStringLiteral("应付利润"), QStringLiteral("2232"), audit::fillPapersProfitPayable);
    // threshold 0: every line; the check table's rows from 12
    EXPECT_EQ(p.run.sampling.g_sampleThreshold, 0);
    EXPECT_EQ(p.run.sampling.lastSample.rows(), 5);   // three lines, their totals and counts
    EXPECT_EQ(p.run.sampling.lastSample(1, 2), sheet::CellValue::text(QStringLiteral("记-1")));
    EXPECT_EQ(p.text("FI3", 12, 2), QStringLiteral("记-1"));
    EXPECT_EQ(p.text("FI3", 14, 2), QStringLiteral("记-3"));
    // The sample's last two rows, totals and counts, do not reach the voucher column of the check
    // table, which ends with the third line.
    EXPECT_EQ(p.text("FI3", 15, 2), QString());
    // a template without the check table
    Papers q({account(QStringLiteral("2231"), QStringLiteral("应付利息"), 1)});
    // Removed after the constructor has made all the papers and before fill, so the procedure
    // meets a workbook that lacks this one sheet.
    q.papers->deleteSheetIfExists(QStringLiteral("FH4"));
    try {
        q.fill(QStringLiteral("应付利息"), QStringLiteral("2231"), audit::fillPapersInterestPayable);
        // Reached only if the procedure returns normally, which fails the test; the handler below
        // then checks that the message names the absent sheet.
        FAIL() << "no failure";
    } catch (const audit::PaperFailure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("底稿模板中没有工作表“FH4”。"));
    }
}
