// The asset papers filled on a run built here: the current-asset and non-current-asset
// templates as generated, a 科目余额表 written from a balance report, and a ledger stand-in
// that records the accounts asked for and leaves an empty 明细账.
#include "fixture.h"

#include "audit/frame.h"
#include "audit/papers_cash.h"
#include "audit/papers_notes.h"
#include "audit/papers_schedules.h"

#include <gtest/gtest.h>

using namespace zt::test::audit;
using sheet::CellValue;

namespace {

// One line of the balance report. The length of the code sets the level, so sub-accounts are made
// by adding two digits to the parent's code.
struct Account {
    QString code, name;
    double closing = 0;
    double opening = 0;
};

// Levels come from the code length: 4 characters give 1, 6 give 2, 8 give 3. The turnover is made
// up so that each row balances: with opening 0 and closing 10 it holds 11 and 1, and 0 + 11 - 1 =
// 10. The order of the accounts is kept, so a parent must stand before its sub-accounts.
balances::BalanceReport reportOf(const std::vector<Account>& accounts) {
    balances::BalanceReport r;
    for (const Account& a : accounts)
        r.rows.push_back(zt::test::rep::row({QStringLiteral(" ") + a.code, a.name, int(a.code.size() - 2) / 2, QStringLiteral("借"),
                                             {a.opening, 0, 0, 0, a.closing + 1, 1 + a.opening, a.closing, 0}}));
    return r;
}

// Numbers come back with two decimals, so 15 compares as 15.00; an empty cell gives an empty
// string.
QString cellText(sheet::Worksheet& ws, const QString& a1) {
    const CellValue v = ws.RangeA1(a1).Value();
    if (v.isNumber()) return QString::number(v.asNumber(), 'f', 2);
    return v.isText() ? v.asText() : QString();
}

// A cell without a number gives -999999, which none of the tests expects, so a blank or text cell
// fails the comparison instead of passing as 0.
double number(sheet::Worksheet& ws, int r, int c) {
    const CellValue v = ws.Cells(r, c).Value();
    return v.isNumber() ? v.asNumber() : -999999;
}

// 明细账 as the builder writes a three-column ledger: captions in row 4, the opening row and
// one line a voucher.
void writeLedger(sheet::Worksheet& ws, int lines) {
    auto put = [&](int r, int c, const CellValue& v) { ws.Cells(r, c).setValue(v); };
    put(1, 1, CellValue::text(QStringLiteral("预付账款  明细账")));
    put(4, 1, CellValue::text(QStringLiteral("2025年")));
    const QStringList captions = {QStringLiteral("凭证号"), QStringLiteral("摘要"), QStringLiteral("借方"), QStringLiteral("贷方"),
                                  QStringLiteral("借或贷"), QStringLiteral("余额"), QStringLiteral("对方科目")};
    // Seven captions for columns C to I, hence the shift by 3.
    for (int c = 3; c <= 9; ++c) put(4, c, CellValue::text(captions[c - 3]));
    put(6, 1, CellValue::text(QStringLiteral("2025-01")));
    put(6, 4, CellValue::text(QStringLiteral("期初余额")));
    // Line i stands in row 6 + i as a debit of 1000 times i. With three lines the amounts are
    // 1000, 2000 and 3000, well above the threshold of 150 that the sampling test expects. With no
    // lines just the opening row is left, which has no voucher number.
    for (int i = 1; i <= lines; ++i) {
        put(6 + i, 1, CellValue::text(QStringLiteral("2025-01")));
        put(6 + i, 2, CellValue::number(i));
        put(6 + i, 3, CellValue::text(QStringLiteral("记-%1").arg(i)));
        put(6 + i, 4, CellValue::text(QStringLiteral("预付货款")));
        put(6 + i, 5, CellValue::number(1000.0 * i));
        put(6 + i, 9, CellValue::text(QStringLiteral("银行存款")));
    }
}

// Everything one fill needs: an application with an account workbook and a paper workbook, and the
// run that points to both. A test builds it, adjusts the run, calls enter and then a fill
// function, and reads the sheets and the two recorded lists. The callbacks in the run hold this
// object's address, so it must not be copied or moved.
struct Papers {
    sheet::Application app;
    // Initialised from app, which therefore has to be declared before it.
    sheet::Workbook* book = app.Add();
    sheet::Workbook* papers = nullptr;
    audit::PaperRun run;
    // The accounts whose ledgers were asked for and the messages shown, both in call order.
    QStringList ledgers, told;
    int ledgerLines = 0;   // the lines of every ledger the stand-in builds

    Papers(const std::vector<Account>& accounts, int family = 1) {
        // The family number picks the template file, padded to two digits: 1 opens 01digao.xlsx.
        papers = app.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/%1digao.xlsx").arg(family, 2, 10, QLatin1Char('0'))));
        run.application = &app;
        run.accountWorkbook = book;
        run.papers = papers;
        // The snapshot is read once here, so the accounts must be complete when the object is
        // built; later changes to the balance sheet would not reach the run.
        run.snapshot = audit::readBalanceSnapshot(writeBalanceSheet(*book, reportOf(accounts)));
        run.info = completeRecord();
        // The same year as the audit year, so the year test passes unless a test sets 2024
        // afterwards.
        run.ledger.lastVoucherYear = 2025;
        // A fixed seed makes the random draws the same in each run.
        run.random = audit::RandomSource(7);
        run.buildLedger = [this](sheet::Workbook& wb, const ledgers::LedgerBuildRequest& r) {
            ledgers << r.account;
            // The sheet of the previous call is removed first, so a run that asks for several
            // ledgers keeps the latest one under this name.
            if (sheet::Worksheet* old = wb.findSheet(QStringLiteral("明细账"))) wb.deleteSheet(old);
            writeLedger(*wb.addSheet(QStringLiteral("明细账")), ledgerLines);
            ledgers::LedgerBuild b;
            b.written = true;
            return b;
        };
        // Answers OK to each message, so a fill goes on without waiting for a person.
        run.talk.show = [this](const QString& t, int, const QString&) {
            told << t;
            return int(ui::vbOK);
        };
    }
    // The driver's entry: the member's key with the first level-1 row of its words.
    void enter(const QString& familyId, const QString& key) {
        // Accounts start in row 6 of the snapshot. The search stops at the first match, so of
        // several fitting accounts the upper one is entered; without a match no row is recorded
        // under the key.
        for (const audit::Member& m : audit::familyById(familyId)->members)
            if (m.key == key)
                for (int r = 6; r <= run.snapshot.rowCount; ++r)
                    if (run.snapshot.levelOne(r) && m.matches(run.snapshot.name(r))) {
                        run.accountRow.Add(key, r);
                        return;
                    }
    }
    // For sheets a test relies on; where the presence of a sheet is itself the question, the tests
    // use findSheet.
    sheet::Worksheet& ws(const QString& name) { return *papers->Sheets(name); }
    // Names are collected in workbook order, so comparing the list checks the position of the
    // sheets as well as their visibility.
    QStringList visible(const QString& prefix) {
        QStringList out;
        for (int i = 1; i <= papers->SheetCount(); ++i)
            if (papers->Sheets(i)->Name().startsWith(prefix) && papers->Sheets(i)->Visible() == sheet::xlSheetVisible)
                out << papers->Sheets(i)->Name();
        return out;
    }
};

QStringList names(std::initializer_list<const char*> l) {
    QStringList out;
    for (const char* s : l) out << QString::fromUtf8(s);
    return out;
}

// Four account sets cover both kinds of money, each alone, and neither. The check table of an
// absent kind must be gone from the workbook, not merely hidden. With neither kind no ZA sheet
// stays visible, yet ZA1 still receives the other funds in row 13, as one sum: 3.5 + 1.25 = 4.75.
TEST(CashPapers, SheetsAndCheckTablesFollowThePresenceOfCashAndBank) {
    struct Case {
        const char* what;
        std::vector<Account> accounts;
        QStringList shown;
        bool cashTable, bankTable;
        QString a13, b13;
        // The ledgers expected, in the order asked for: cash before bank.
        QStringList ledgers;
    };
    const QString cash = QStringLiteral("1001          库存现金"), bank = QStringLiteral("1002          银行存款");
    const Case cases[] = {
        {"both", {{"1001", "库存现金", 10}, {"1002", "银行存款", 200}},
         names({"ZA", "ZA1", "ZA2", "ZA3-1", "ZA3-2", "ZA3-3", "ZA3-4", "ZA3-5", "ZA3-6", "ZA3-62", "ZA3-7"}), true, true, "", "", {cash, bank}},
        {"cash only", {{"1001", "库存现金", 10}, {"1122", "应收账款", 5}}, names({"ZA", "ZA1", "ZA2", "ZA3-6"}), true, false, "", "", {cash}},
        {"bank only", {{"1002", "银行存款", 200}}, names({"ZA", "ZA1", "ZA3-1", "ZA3-2", "ZA3-3", "ZA3-4", "ZA3-5", "ZA3-62", "ZA3-7"}), false,
         true, "", "", {bank}},
        {"other funds only", {{"1011", "支付宝", 3.5}, {"1012", "微信", 1.25}}, {}, false, false, "其他货币资金", "4.75", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Papers p(c.accounts);
        p.enter(QStringLiteral("01"), QStringLiteral("货币资金"));
        audit::fillPapersCash(p.run, 2031);
        EXPECT_EQ(p.visible(QStringLiteral("ZA")), c.shown);
        EXPECT_EQ(p.papers->findSheet(QStringLiteral("ZA3-6")) != nullptr, c.cashTable);
        EXPECT_EQ(p.papers->findSheet(QStringLiteral("ZA3-62")) != nullptr, c.bankTable);
        EXPECT_EQ(cellText(p.ws(QStringLiteral("ZA1")), QStringLiteral("A13")), c.a13);
        EXPECT_EQ(cellText(p.ws(QStringLiteral("ZA1")), QStringLiteral("B13")), c.b13);
        EXPECT_EQ(p.ledgers, c.ledgers);
        if (c.bankTable) {
            // the copy sits after its source's place and names itself
            sheet::Worksheet& copy = p.ws(QStringLiteral("ZA3-62"));
            EXPECT_EQ(p.papers->Sheets(copy.Index() + 1)->Name(), QStringLiteral("ZA3-7"));
            EXPECT_EQ(copy.RangeA1(QStringLiteral("G3")).Text(), QStringLiteral("索引号：ZA3-62"));
        }
        // The fill must hand the application back with its switches on, whichever branch it took.
        EXPECT_TRUE(p.app.DisplayAlerts && p.app.ScreenUpdating && p.app.EnableEvents);
    }
}

// Two cash and two bank accounts: the sums on ZA1 take both of each, while the row kept in the
// run, the bank list and the ledger follow the first of each.
TEST(CashPapers, EveryCashAndBankAccountAddsToZa1TheFirstKeepsKeyListAndLedger) {
    Papers p({{"1001", "库存现金", 10}, {"1002", "银行存款", 100}, {"1003", "备用金现金", 5}, {"1004", "银行存款-外币户", 50.5}});
    p.enter(QStringLiteral("01"), QStringLiteral("货币资金"));
    audit::fillPapersCash(p.run, 2031);
    sheet::Worksheet& za1 = p.ws(QStringLiteral("ZA1"));
    // Cash is 10 + 5 and bank 100 + 50.5.
    EXPECT_EQ(cellText(za1, QStringLiteral("B11")), QStringLiteral("15.00"));
    EXPECT_EQ(cellText(za1, QStringLiteral("B12")), QStringLiteral("150.50"));
    // The first account of the report lands in row 6 of the snapshot, the second in row 7.
    EXPECT_EQ(p.run.accountRow.value(QStringLiteral("现金")), 6);
    EXPECT_EQ(p.run.accountRow.value(QStringLiteral("银行存款")), 7);
    sheet::Worksheet& list = p.ws(QStringLiteral("ZA3-1"));
    EXPECT_EQ(cellText(list, QStringLiteral("B12")).trimmed(), QStringLiteral("银行存款"));
    EXPECT_EQ(cellText(list, QStringLiteral("E12")), QStringLiteral("100.00"));
    // The foreign-currency account must not appear as a second line of the list, although its
    // balance is in B12 of ZA1.
    EXPECT_EQ(cellText(list, QStringLiteral("B13")), QString());
    EXPECT_EQ(p.ledgers, names({"1001          库存现金", "1002          银行存款"}));
    // the lead shows the detail's total
    p.papers->Calculate();
    // 15 + 150.5, read after a recalculation because the lead takes it from the detail sheet.
    EXPECT_EQ(number(p.ws(QStringLiteral("ZA")), 10, 2), 165.5);
}

// The list holds 12 lines from row 12 before its total in row 24. Twelve accounts just fit, 13
// need one inserted row and 14 need two; the last case also checks that a sub-account with
// children is not counted twice.
TEST(CashPapers, BankListNumbersTheRowsTheInsertionMoved) {
    struct Case {
        int subAccounts;
        bool twoLevels;
    };
    for (const Case c : {Case{12, false}, Case{13, false}, Case{14, true}}) {
        SCOPED_TRACE(c.subAccounts);
        std::vector<Account> accounts = {{"1001", "库存现金", 1}, {"1002", "银行存款", 0}};
        double closing = 0;
        for (int k = 1; k <= c.subAccounts; ++k) {
            // with two levels the first sub-account holds the next two
            const bool child = c.twoLevels && (k == 2 || k == 3);
            // A child carries the code of the first sub-account plus its own two digits: k = 2
            // gives 10020102, while k = 4 gives 100204.
            const QString code = child ? QStringLiteral("100201%1").arg(k, 2, 10, QLatin1Char('0')) : QStringLiteral("1002%1").arg(k, 2, 10, QLatin1Char('0'));
            // The first sub-account holds the sum of its children, 20 + 30 = 50.
            const double amount = c.twoLevels && k == 1 ? 50 : 10.0 * k;
            accounts.push_back({code, QStringLiteral("银行%1").arg(k), amount});
            // Children are left out because their parent already contains them. With 14 accounts
            // the total is 50 + 990 = 1040.
            if (!child) closing += amount;
        }
        // Set after the loop, when the sum is known; index 1 is the bank account itself.
        accounts[1].closing = closing;
        Papers p(accounts);
        p.enter(QStringLiteral("01"), QStringLiteral("货币资金"));
        audit::fillPapersCash(p.run, 2031);
        sheet::Worksheet& ws = p.ws(QStringLiteral("ZA3-1"));
        // 12 accounts leave the total in row 24, 13 move it to row 25 and 14 to row 26.
        const int n = c.subAccounts, total = std::max(24, 12 + n);
        EXPECT_EQ(ws.Cells(total, 1).Text(), QStringLiteral("合计"));
        for (int k = 1; k <= n; ++k) {
            // Children are listed and numbered like the other lines, although the total leaves
            // them out.
            EXPECT_EQ(ws.Cells(11 + k, 2).Text().trimmed(), QStringLiteral("银行%1").arg(k)) << k;
            EXPECT_EQ(number(ws, 11 + k, 1), k) << k;
        }
        p.papers->Calculate();
        EXPECT_EQ(number(ws, total, 5), closing);
        // The note beside the list is expected at O19 in all three cases, so rows inserted for a
        // longer list must not push it down.
        EXPECT_EQ(ws.RangeA1(QStringLiteral("O19")).Text(), QStringLiteral("如果需要根据当前明细表生成函证，"));
    }
}

// The letter is compared as whole strings, because its wording, punctuation and spaces go to the
// bank as they stand. A5 to A8 begin with two full-width spaces, A9 with four ordinary ones.
TEST(CashPapers, BankLetterLinesAndDateLines) {
    Papers p({{"1002", "银行存款", 1}});
    p.enter(QStringLiteral("01"), QStringLiteral("货币资金"));
    audit::fillPapersCash(p.run, 2031);
    sheet::Worksheet& ws = p.ws(QStringLiteral("ZA3-5"));
    EXPECT_EQ(cellText(ws, QStringLiteral("A5")),
              QStringLiteral("　　本公司聘请的明信会计师事务所正在对本公司2025年度账务报表进行审计，按照中国注册会计师审计准则的要求，应当询证本公司与贵行的存款、借款往来等事项。"
                             "下列数据出自本公司账簿记录，如与贵行记录相符，请在本函下端“信息证明无误”处签章证明；如有不符，请在“信息不符”处列明不符项目。"
                             "如存在与本公司有关的未列入本函的其它项目，请在“信息不符”处列出这些项目的金额及详细资料。有关询证费用可直接从本公司存款账户中收取。"
                             "回函请直接寄至明信会计师事务所。"));
    EXPECT_EQ(cellText(ws, QStringLiteral("A6")), QStringLiteral("　　回函地址：北京市东城区1号"));
    EXPECT_EQ(cellText(ws, QStringLiteral("A7")), QStringLiteral("　　电话：010-1234"));
    EXPECT_EQ(cellText(ws, QStringLiteral("A8")), QStringLiteral("　　联系人：审计部             项目组　项目负责人　 王五  收"));
    EXPECT_EQ(cellText(ws, QStringLiteral("A9")), QStringLiteral("    截至2025年3月31日，本公司与贵行相关的信息列示如下："));
    // These dates take their year from the second argument of the fill, not from the audit year
    // 2025; 2031 is chosen apart from it so that a mix-up shows. Month and day stay open.
    for (const char* cell : {"G82", "B94", "H94"}) EXPECT_EQ(cellText(ws, QString::fromLatin1(cell)), QStringLiteral("2031年   月   日")) << cell;
}

// With the last voucher in 2024 the year test fails: one message is shown and no ledger is asked
// for, but the fill returns normally.
TEST(CashPapers, AFailedAuditYearEndsWithTheSwitchesOnAndTheTablesUnfilled) {
    Papers p({{"1001", "库存现金", 1}, {"1002", "银行存款", 2}});
    p.run.ledger.lastVoucherYear = 2024;
    p.enter(QStringLiteral("01"), QStringLiteral("货币资金"));
    audit::fillPapersCash(p.run, 2031);
    EXPECT_EQ(p.told, QStringList{audit::noVouchersInAuditYearMessage()});
    EXPECT_TRUE(p.ledgers.isEmpty());
    // The second check table is there all the same, since the sheets are prepared before the year
    // is tested.
    EXPECT_NE(p.papers->findSheet(QStringLiteral("ZA3-62")), nullptr);
    EXPECT_TRUE(p.app.DisplayAlerts && p.app.ScreenUpdating && p.app.EnableEvents);
}

// ZA1 is deleted before the fill, which must then throw a failure naming the sheet and still put
// the switches back on its way out.
TEST(CashPapers, AMissingSheetEndsTheRunNamingIt) {
    Papers p({{"1001", "库存现金", 1}});
    p.papers->deleteSheet(p.papers->Sheets(QStringLiteral("ZA1")));
    p.enter(QStringLiteral("01"), QStringLiteral("货币资金"));
    try {
        audit::fillPapersCash(p.run, 2031);
        // FAIL leaves the test at once, so the switches below are checked after a caught failure
        // and not otherwise.
        FAIL() << "no failure";
    } catch (const audit::PaperFailure& f) {
        EXPECT_TRUE(f.message().contains(QStringLiteral("ZA1")));
    }
    EXPECT_TRUE(p.app.DisplayAlerts && p.app.EnableEvents);
}

// A zero balance is written as 0.00 and still gets its ledger. With a failed year the balance of
// 880.50 is already in place, followed by one message and no ledger.
TEST(NotesPapers, BalanceWrittenBeforeTheYearTest) {
    struct Case {
        double closing;
        int lastYear;
        QString c17;
        bool ledger;
    };
    for (const Case& c : {Case{0, 2025, QStringLiteral("0.00"), true}, Case{880.5, 2024, QStringLiteral("880.50"), false}}) {
        // The second account also bears the member's words, but its 7 must not enter C17: the line
        // takes the entered account alone.
        Papers p({{"1121", "应收票据", c.closing}, {"1122", "应收票据-商业", 7}});
        p.run.ledger.lastVoucherYear = c.lastYear;
        p.enter(QStringLiteral("01"), QStringLiteral("应收票据"));
        audit::fillPapersNotesReceivable(p.run);
        EXPECT_EQ(p.visible(QStringLiteral("ZC")), names({"ZC", "ZC1", "ZC2", "ZC3", "ZC4"}));
        EXPECT_EQ(cellText(p.ws(QStringLiteral("ZC1")), QStringLiteral("B17")), QStringLiteral("应收票据"));
        EXPECT_EQ(cellText(p.ws(QStringLiteral("ZC1")), QStringLiteral("C17")), c.c17);
        EXPECT_EQ(p.ledgers.size(), c.ledger ? 1 : 0);
        EXPECT_EQ(p.told.size(), c.ledger ? 0 : 1);
        EXPECT_EQ(p.ws(QStringLiteral("ZC4")).RangeA1(QStringLiteral("A12")).Text(), QString());
    }
}

// The member's family account and its sub-accounts (two levels when asked).
struct Member {
    const char* key;
    const char* code;
    const char* name;
    // closingColumn is the schedule column whose total must equal the account's closing balance.
    // templateTotal is the row of 合计 before any row is inserted.
    int closingColumn, templateTotal;
    // The sheet whose B12 and B13 repeat the closing balance; empty for members where no such
    // sheet is checked.
    QString summary;
};
// The key and the account name can differ: the member 预付款项 is filled from the account 预付账款.
const Member kMembers[] = {
    {"应收账款", "1122", "应收账款", 6, 29, "ZD1"},       {"预付款项", "1123", "预付账款", 8, 36, "ZE1"},
    {"其他应收款", "1221", "其他应收款", 8, 29, "ZH1"},   {"长期股权投资", "1511", "长期股权投资", 10, 23, ""},
    {"递延所得税资产", "1811", "递延所得税资产", 3, 27, ""},
};

// Each member is filled with no sub-accounts, with as many as the template has rows for, and with
// one more, which is the first size that needs an inserted row.
TEST(SchedulePapers, GrowthNumbersFormulasAndTotalsOverTheFiveMembers) {
    for (const Member& m : kMembers) {
        const audit::ScheduleMember& s = audit::scheduleMember(QString::fromUtf8(m.key));
        const int cap = s.growth.templateRows;
        for (int n : {0, cap, cap + 1}) {
            SCOPED_TRACE(std::string(m.key) + " " + std::to_string(n));
            std::vector<Account> accounts = {{"1001", "库存现金", 1}, {m.code, m.name, 0}};
            // Without sub-accounts the account's own balance of 77 has to appear; otherwise its
            // balance is the sum of the sub-accounts, where number k holds k.
            double closing = n == 0 ? 77 : 0;
            for (int k = 1; k <= n; ++k) {
                accounts.push_back({QString::fromUtf8(m.code) + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')),
                                    QStringLiteral("单位%1").arg(k), double(k)});
                closing += k;
            }
            accounts[1].closing = closing;
            // An account after the sub-accounts, so that a list running past its own family would
            // show up in the names or the totals.
            accounts.push_back({"2202", "应付账款", 5});
            // The threshold tells the families apart here: members with 200 use the second
            // template and family 02, the others the first.
            Papers p(accounts, s.threshold == 200 ? 2 : 1);
            p.enter(s.threshold == 200 ? QStringLiteral("02") : QStringLiteral("01"), s.key);
            audit::fillScheduleMember(p.run, s);
            EXPECT_EQ(p.visible(s.sheets.first()), s.sheets);
            sheet::Worksheet& ws = p.ws(s.schedule);
            // The total moves down one row for each line beyond the template's capacity and stays
            // put up to it.
            const int total = m.templateTotal + std::max(0, n - cap);
            EXPECT_EQ(ws.Cells(total, 1).Text(), QStringLiteral("合计"));
            const int nameColumn = s.columns.front().column;
            if (n == 0) {
                // An account without sub-accounts is listed as a single line, under the member's
                // own name where it has one and under the account name otherwise.
                EXPECT_EQ(ws.Cells(s.firstRow, nameColumn).Text().trimmed(), s.ownName.isEmpty() ? QString::fromUtf8(m.name) : s.ownName);
            } else {
                EXPECT_EQ(ws.Cells(s.firstRow, nameColumn).Text().trimmed(), QStringLiteral("单位1"));
                EXPECT_EQ(ws.Cells(s.firstRow + n - 1, nameColumn).Text().trimmed(), QStringLiteral("单位%1").arg(n));
            }
            if (n > cap && s.growth.numbered) {
                // Checked after growth, when inserted rows could break the sequence: number k must
                // stand in row k + offset.
                for (int k = s.growth.firstNumber; k <= n; ++k) EXPECT_EQ(number(ws, k + s.growth.offset, 1), k) << k;
            }
            // These columns must still hold formulas, not values, also in a row reached through
            // growth.
            for (int c : s.growth.formulaColumns)
                EXPECT_TRUE(ws.Cells(n > cap ? n + 6 : 24, c).HasFormula()) << c;
            p.papers->Calculate();
            EXPECT_EQ(number(ws, total, m.closingColumn), closing);
            if (!m.summary.isEmpty()) {
                EXPECT_EQ(number(p.ws(m.summary), 12, 2), closing);
                EXPECT_EQ(number(p.ws(m.summary), 13, 2), closing);
            }
            // the lead's unaudited figure follows the schedule wherever its total moved
            EXPECT_EQ(number(p.ws(s.sheets.first()), 10, 2), closing);
            // One ledger for the family account itself and none for its sub-accounts; the request
            // is the code, ten spaces and the name.
            EXPECT_EQ(p.ledgers, QStringList{QString::fromUtf8(m.code) + QString(10, QLatin1Char(' ')) + QString::fromUtf8(m.name)});
        }
    }
}

// Four lines over two levels add up to 100 when summed blindly: 40 + 15 + 25 + 20. The total must
// be 60, which is 甲 with 40 and 乙 with 20, since 甲一 and 甲二 are already within 甲.
TEST(SchedulePapers, TwoLevelsListedInSnapshotOrderAndCountedOnce) {
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.key);
        const audit::ScheduleMember& s = audit::scheduleMember(QString::fromUtf8(m.key));
        const QString code = QString::fromUtf8(m.code);
        Papers p({{code, m.name, 60}, {code + "01", "甲", 40}, {code + "0101", "甲一", 15}, {code + "0102", "甲二", 25}, {code + "02", "乙", 20}},
                 s.threshold == 200 ? 2 : 1);
        p.enter(s.threshold == 200 ? QStringLiteral("02") : QStringLiteral("01"), s.key);
        audit::fillScheduleMember(p.run, s);
        sheet::Worksheet& ws = p.ws(s.schedule);
        const int nameColumn = s.columns.front().column;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ws.Cells(s.firstRow + i, nameColumn).Text().trimmed(), names({"甲", "甲一", "甲二", "乙"})[i]);
        p.papers->Calculate();
        // Four lines fit each template, so the total is still in its original row.
        EXPECT_EQ(number(ws, m.templateTotal, m.closingColumn), 60);
        if (!m.summary.isEmpty()) {
            EXPECT_EQ(number(p.ws(m.summary), 12, 2), 60);
        }
    }
}

// The customer's letter differs from the bank's in its wording and cells: it speaks of 贵公司 and
// current accounts, and the closing date stands alone in A15.
TEST(SchedulePapers, CustomerLetterLines) {
    Papers p({{"1122", "应收账款", 5}});
    p.enter(QStringLiteral("01"), QStringLiteral("应收账款"));
    audit::fillPapersAccountsReceivable(p.run);
    sheet::Worksheet& ws = p.ws(QStringLiteral("ZD3"));
    EXPECT_EQ(cellText(ws, QStringLiteral("A6")),
              QStringLiteral("　　本公司聘请的明信会计师事务所正在对本公司2025年度账务报表进行审计，按照中国注册会计师审计准则的要求，应当询证本公司与贵公司的往来账项等事项。"
                             "下列数据出自本公司账簿记录，如与贵公司记录相符，请在本函下端“信息证明无误”处签章证明；如有不符，请在“信息不符”处列明不符项目。"
                             "如存在与本公司有关的未列入本函的其它项目，也请在“信息不符”处列出这些项目的金额及详细资料。回函请直接寄至明信会计师事务所。"));
    EXPECT_EQ(cellText(ws, QStringLiteral("A8")), QStringLiteral("　　回函地址：北京市东城区1号"));
    EXPECT_EQ(cellText(ws, QStringLiteral("A9")), QStringLiteral("　　电话：010-1234"));
    EXPECT_EQ(cellText(ws, QStringLiteral("A10")), QStringLiteral("　　联系人：审计部             项目组　项目负责人　 王五  收"));
    EXPECT_EQ(cellText(ws, QStringLiteral("A15")), QStringLiteral("2025年3月31日"));
}

// Three fills share one run, so what an earlier member leaves in it decides how a later one fares;
// the order of the keys is the point of the test.
TEST(SchedulePapers, TheYearTestPassesOnceAReceivablesLedgerWasAskedFor) {
    Papers p({{"1122", "应收账款", 5}, {"1123", "预付账款", 6}, {"1221", "其他应收款", 7}});
    p.run.ledger.lastVoucherYear = 2024;
    // prepayments first: its test fails and it stops after its schedule
    for (const char* key : {"预付款项", "应收账款", "其他应收款"}) {
        p.enter(QStringLiteral("01"), QString::fromUtf8(key));
        audit::fillScheduleMember(p.run, audit::scheduleMember(QString::fromUtf8(key)));
    }
    // receivables ask for their ledger of the audit year untested; the test that follows passes
    EXPECT_EQ(p.ledgers, (QStringList{QStringLiteral("1122          应收账款"), QStringLiteral("1221          其他应收款")}));
    // One message in all, from the prepayments; the other receivables, filled last, no longer
    // fail.
    EXPECT_EQ(p.told, QStringList{audit::noVouchersInAuditYearMessage()});
    // The schedule of the prepayments was filled before their year test stopped them.
    EXPECT_EQ(p.ws(QStringLiteral("ZE2")).Cells(18, 2).Text().trimmed(), QStringLiteral("预付账款"));
    EXPECT_EQ(number(p.ws(QStringLiteral("ZH1")), 12, 2), 7);
    EXPECT_TRUE(p.app.DisplayAlerts && p.app.ScreenUpdating && p.app.EnableEvents);
}

// The check table is protected before the fill, so sampling succeeds and copying the sample fails.
// Prepayments must finish regardless, other receivables must let the failure out, and the unlocked
// receivables show the normal course.
TEST(SchedulePapers, OnlyPrepaymentsPassOverAFailingCopyAfterTheSampling) {
    struct Case {
        const char* key;
        const char* checkTable;
        bool locked, passesOver;
    };
    for (const Case& c : {Case{"预付款项", "ZE5", true, true}, Case{"其他应收款", "ZH5", true, false}, Case{"应收账款", "ZD7", false, false}}) {
        SCOPED_TRACE(c.key);
        Papers p({{"1122", "应收账款", 5}, {"1123", "预付账款", 6}, {"1221", "其他应收款", 7}});
        // Without ledger lines there would be nothing to sample and the copy would not be put to
        // the test.
        p.ledgerLines = 3;
        sheet::Worksheet& table = p.ws(QString::fromUtf8(c.checkTable));
        // a locked check table refuses the copy
        if (c.locked) table.Protect();
        p.enter(QStringLiteral("01"), QString::fromUtf8(c.key));
        bool failed = false;
        try {
            audit::fillScheduleMember(p.run, audit::scheduleMember(QString::fromUtf8(c.key)));
        } catch (const std::exception&) {
            failed = true;
        }
        // Failure is expected just for the locked table of a member that does not pass over it.
        EXPECT_EQ(failed, c.locked && !c.passesOver);
        // the sampling ran with the member's threshold in every case
        EXPECT_EQ(p.run.sampling.g_sampleThreshold, 150);
        // The sample is in the run even when the copy failed, which places the sampling before the
        // copy.
        EXPECT_GT(p.run.sampling.lastSample.rows(), 0);
        // Row 12 is the first line of the check table: filled with the first voucher when
        // unlocked, still empty when locked.
        EXPECT_EQ(table.Cells(12, 2).Text(), c.locked ? QString() : QStringLiteral("记-1"));
        EXPECT_TRUE(p.app.DisplayAlerts && p.app.ScreenUpdating && p.app.EnableEvents);
    }
}

// A check table lists both sides' lines with their amounts in F: its totals are one per side,
// 借方合计 and 贷方合计 under the lines, wherever the copy's inserted rows moved them.
TEST(CheckTables, OneTotalPerSide) {
    // The template has 14 lines, so 3 leave it as it is and 17 make the copy insert three rows.
    for (const int n : {3, 17}) {
        SCOPED_TRACE(n);
        Papers p({{"1001", "库存现金", 10}});
        sheet::Worksheet& sample = *p.book->addSheet(QStringLiteral("抽样"));
        double debit = 0, credit = 0;
        for (int i = 1; i <= n; ++i) {
            // Every third line is a credit. Three lines give debits of 300.50 and a credit of
            // 300.25; 17 give 10803.00 and 4501.25, so swapped or merged totals cannot pass.
            const bool isDebit = i % 3 != 0;
            const double amount = 100.0 * i + 0.25;
            (isDebit ? debit : credit) += amount;
            // Lines start in row 2 under a header row and carry date, voucher, summary, direction,
            // counter account and amount in columns A to F, the layout the sampling leaves.
            sample.Cells(1 + i, 1).setValue(CellValue::text(QStringLiteral("2025-01")));
            sample.Cells(1 + i, 2).setValue(CellValue::text(QStringLiteral("记-%1").arg(i)));
            sample.Cells(1 + i, 3).setValue(CellValue::text(QStringLiteral("收支")));
            sample.Cells(1 + i, 4).setValue(CellValue::text(isDebit ? QStringLiteral("借") : QStringLiteral("贷")));
            sample.Cells(1 + i, 5).setValue(CellValue::text(QStringLiteral("银行存款")));
            sample.Cells(1 + i, 6).setValue(amount);
        }
        sheet::Worksheet& table = p.ws(QStringLiteral("ZA3-6"));
        // Stops the test if the count is wrong, because the rows read below are worked out from n.
        ASSERT_EQ(audit::CopySampledLines(sample, table, true), n);
        p.papers->Calculate();
        // Lines begin in row 12, so the debit total is in row 26 for 3 lines and in row 29 for 17.
        const int totals = 12 + std::max(n, 14);
        EXPECT_EQ(cellText(table, QStringLiteral("A%1").arg(totals)), QStringLiteral("借方合计"));
        EXPECT_EQ(cellText(table, QStringLiteral("A%1").arg(totals + 1)), QStringLiteral("贷方合计"));
        EXPECT_NEAR(number(table, totals, 6), debit, 0.005);
        EXPECT_NEAR(number(table, totals + 1, 6), credit, 0.005);
        // The caption that follows the totals must have moved down with them, not been
        // overwritten.
        EXPECT_EQ(cellText(table, QStringLiteral("A%1").arg(totals + 2)), QStringLiteral("核对内容说明："));
    }
}

} // namespace
