// The inventory papers on a run built here: a small account set whose ledgers the builder
// makes from its 凭证表, its 科目余额表 written from a balance report, and the current-asset
// papers template opened from a scratch copy.

#include "fixture.h"

#include "../workbook/ledgers/fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "audit/frame.h"
#include "audit/papers_inventory.h"
#include "audit/procedures.h"
#include "audit/snapshot.h"
#include "platform/sheet/model.h"
#include "sheetlayout/cells.h"
#include "workbook/ledgers/output.h"

#include <gtest/gtest.h>

#include <QFile>

namespace audittest {
namespace {

using ledgertest::Line;
using sheet::CellValue;
using zt::test::Account;

QString text(sheet::Worksheet& ws, int r, int c) { return layout::cellText(ws.Cells(r, c).Value()); }
// The number is parsed from the cell's text, so a figure held as text compares like a real one.
// Blank cells are checked through text() against an empty string instead.
double number(sheet::Worksheet& ws, int r, int c) { return vb::Val(text(ws, r, c)); }

// A level-1 name as 科目余额表 shows it: indented by one full-width blank, copied unchanged.
QString shown(const QString& name) { return QChar(0x3000) + name; }

// ZT_BIN_DIR has to point at the folder that holds templates. Without it the path becomes relative
// to the working directory, and a wrong path shows up as the failed copy in start().
QString templatePath() {
    return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/01digao.xlsx"));
}

// One account of the book: its chart line, its 科目余额表 row and its 2025 voucher lines.
struct Acct {
    // The length of the code decides the account's level in add(), so it needs four digits and
    // then two more for each level below.
    QString code, name;
    QString direction = QStringLiteral("借");
    // Going by how the tests fill it, index 0 and 1 are the opening debit and credit, 4 and 5 the
    // debits and credits posted, 6 and 7 the closing debit and credit. Nothing here checks that
    // they balance: 1000 opening, 800 in and 300 out must be given its closing 1500 by hand.
    std::array<double, 8> figures{};   // C to J of 科目余额表
};

// A test describes its book with add() and line(), may change cutOff, and then calls fill(), or
// start() when it has to alter the run or the papers before filling them. Accounts, voucher lines
// and the cut-off are read once, inside start(), so changes made to them later do not reach the
// run. The results are then read from papers, run, progress and told.
class Inventory : public ledgertest::LedgerTest {
public:
    void SetUp() override {
        LedgerTest::SetUp();
        book = std::make_unique<ledgertest::LedgerBook>();
    }
    // Undoes SetUp in reverse: the book goes first, while what the base fixture set up still
    // stands.
    void TearDown() override {
        book.reset();
        LedgerTest::TearDown();
    }

    // One account goes to two places that the run reads separately: the chart of the book, with
    // its opening figures, and the report from which 科目余额表 is written. The figures are not derived
    // from the voucher lines, so a test can make the two disagree to see which source a cell came
    // from.
    Inventory& add(const Acct& a) {
        book->account(Account(a.code, a.name, a.direction, a.figures[0], a.figures[1]));
        // Four digits are level 1 and each further pair is one level down: 1403 gives 1, and
        // 400101 gives (6 - 4) / 2 + 1 = 2.
        const int level = a.code.size() == 4 ? 1 : (int(a.code.size()) - 4) / 2 + 1;
        report.rows.push_back(zt::test::rep::row({QStringLiteral(" ") + a.code, a.name, level, a.direction, a.figures}));
        return *this;
    }
    // Voucher lines go into 凭证表 in date order when the run starts, as a book keeps them.
    Inventory& line(const QString& code, int month, std::optional<double> dr, std::optional<double> cr,
                    const QString& number = QStringLiteral("记-1")) {
        // Year and day are fixed at 2025 and the 10th, so the month is all that orders the lines.
        // An absent side is passed as an empty optional, not as 0.
        pending.push_back({2025, month, 10, code, dr, cr, number, QStringLiteral("摘要")});
        return *this;
    }

    // The run over the book: 存货 keyed at the first inventory row, as the driver enters it.
    audit::PaperRun& start(const QString& papersTemplate = templatePath()) {
        // Comparing months is enough because year and day are the same throughout. The sort is
        // stable, so lines of one month keep the order in which the test gave them.
        std::stable_sort(pending.begin(), pending.end(), [](const Line& a, const Line& b) { return a.m < b.m; });
        for (const Line& l : pending) book->line(l);
        // Has to come before readBalanceSnapshot below, which reads the sheet written here.
        zt::test::audit::writeBalanceSheet(*book->wb, report);
        papersPath = dir.file(QStringLiteral("papers.xlsx"));
        // QFile::copy does not overwrite. The scratch folder outlives a TearDown and SetUp called
        // by hand, so a test that starts several runs would otherwise fail on the papers of the
        // run before.
        QFile::remove(papersPath);
        EXPECT_TRUE(QFile::copy(papersTemplate, papersPath));
        sheet::Application& app = app::spreadsheetApplication();
        papers = app.Open(papersPath);
        run.application = &app;
        run.accountWorkbook = book->wb;
        run.papers = papers;
        run.snapshot = audit::readBalanceSnapshot(*book->wb->Sheets(QStringLiteral("科目余额表")));
        run.info = zt::test::audit::completeRecord();
        // Replaces the date that came with the complete record, which is why a test has to set
        // cutOff before start().
        run.info[audit::afCutOffDate] = vb::Variant(cutOff);
        run.unitName = QStringLiteral("甲公司");
        // Matches the four-digit level 1 that add() assumes.
        run.ledger.firstLevelLength = 4;
        run.ledger.nextLevelDigits = app::state().params.g_dicNextLevelDigits;
        run.ledger.unitName = run.unitName;
        run.ledger.firstVoucherYear = run.ledger.lastVoucherYear = 2025;
        // Stays at December whatever cutOff says, so that a ledger ending earlier can be put down
        // to the cut-off and not to this setting.
        run.ledger.lastVoucherMonth = 12;
        run.ledger.application = &app;
        // A fixed seed makes whatever the run draws at random the same each time.
        run.random = audit::RandomSource(7);
        run.talk.progress = [this](const QString& t) { progress << t; };
        // Messages are collected and answered with OK, so no dialog waits for a user. Tests
        // compare told to see that a run was silent or what it said.
        run.talk.show = [this](const QString& t, int, const QString&) {
            told << t;
            return int(ui::vbOK);
        };
        // The first level-1 inventory account in table order wins, whichever word it matched: with
        // 1401 材料采购 in front, 存货 points at that row. The provision counts as inventory too. A book
        // without such an account leaves the key unset.
        for (int r = layout::kBalanceTableFirstRow; r <= run.snapshot.rowCount; ++r)
            if (run.snapshot.levelOne(r) && audit::placeOf(run.snapshot.name(r)).inventory) {
                run.accountRow.Add(QStringLiteral("存货"), r);
                break;
            }
        return run;
    }
    // Drops the reference that start() returns, as the same run stays reachable through the
    // member.
    void fill() { audit::fillPapersInventory(start()); }

    sheet::Worksheet& sheet(const QString& name) {
        sheet::Worksheet* ws = papers->findSheet(name);
        EXPECT_TRUE(ws) << name.toStdString();
        return *ws;
    }
    // False for a hidden sheet and for one that does not exist, so a false result does not prove
    // that the sheet is there. Tests that care about removal ask findSheet for a null pointer.
    bool visible(const QString& name) { return papers->findSheet(name) && sheet(name).Visible() == sheet::xlSheetVisible; }
    // Names come in tab order, which lets a test compare positions. Sheets are counted from 1.
    QStringList sheetNames() {
        QStringList n;
        for (int i = 1; i <= papers->SheetCount(); ++i) n << papers->Sheets(i)->Name();
        return n;
    }
    // The snapshot is indexed by sheet row, so rowCount is used as the last row and not as a
    // number of accounts. 0 means the code was not found, as no table row has that number.
    int rowOf(const QString& code) {
        for (int r = layout::kBalanceTableFirstRow; r <= run.snapshot.rowCount; ++r)
            if (run.snapshot.code(r) == code) return r;
        return 0;
    }

    std::unique_ptr<ledgertest::LedgerBook> book;
    balances::BalanceReport report;
    zt::test::ScratchDir dir;
    QString papersPath;
    // Null until start() has opened the scratch copy, so sheet() and visible() must not be used
    // before it.
    sheet::Workbook* papers = nullptr;
    audit::PaperRun run;
    // Lines wait here because a test may give them in any order, while the book receives them by
    // month.
    std::vector<Line> pending;
    QStringList progress, told;
    // the book's lines run to December: the papers read them to the cut-off's month
    QString cutOff = QStringLiteral("2025年12月31日");
};

// Checks the word table in two passes: first each word as a whole account name, then names that
// hold several words, none, or one word inside another.
TEST(InventoryWords, EachWordPlacesItsAccount) {
    struct Case {
        const char* name;
        bool provision, checkTable;
        QStringList keys;
    };
    QStringList plain;
    for (const audit::InventoryWord& w : audit::inventoryWords()) plain << w.word;
    // Pins the size of the table and both its ends, so adding, dropping or moving a word at either
    // end has to be matched here.
    ASSERT_EQ(plain.size(), 30);
    EXPECT_EQ(plain.first(), QStringLiteral("原材料"));
    EXPECT_EQ(plain.last(), QStringLiteral("存货"));
    for (const QString& w : plain) {
        const audit::InventoryPlace p = audit::placeOf(w);
        EXPECT_TRUE(p.inventory) << w.toStdString();
        const bool provision = w == QStringLiteral("存货跌价准备");
        EXPECT_EQ(p.provision, provision) << w.toStdString();
        // Each word leads to a check table except the provision and 材料成本差异. The latter is still
        // inventory and still gets its schedule row, as the next test shows.
        EXPECT_EQ(p.checkTable, !provision && w != QStringLiteral("材料成本差异")) << w.toStdString();
        const bool keyed = w == QStringLiteral("原材料") || w == QStringLiteral("生产成本") || w == QStringLiteral("制造费用");
        // Three words alone carry a key for looking up the account's row later. The other words
        // must return an empty list.
        EXPECT_EQ(p.keys, keyed ? QStringList{w} : QStringList{}) << w.toStdString();
    }
    // the provision word rules the schedule out, not the check table another word gives
    const Case cases[] = {{"原材料存货跌价准备", true, true, {}},
                          {"原材料及库存商品", false, true, {QStringLiteral("原材料")}},
                          {"生产成本与制造费用", false, true, {QStringLiteral("生产成本"), QStringLiteral("制造费用")}},
                          {"材料成本差异", false, false, {}},
                          // the non-profit's 存货, and 存货跌价准备 that holds it inside its own word
                          {"存货", false, true, {}},
                          {"存货跌价准备", true, false, {}},
                          {"应收账款", false, false, {}}};
    for (const Case& c : cases) {
        const audit::InventoryPlace p = audit::placeOf(QString::fromUtf8(c.name));
        EXPECT_EQ(p.provision, c.provision) << c.name;
        EXPECT_EQ(p.checkTable, c.checkTable) << c.name;
        EXPECT_EQ(p.keys, c.keys) << c.name;
    }
    // Both the full-width indent and the blank inside the name go. That lets an indented name from
    // 科目余额表 meet the bare heading of a ledger, and it also makes 直接 材料 and 直接材料 the same key.
    EXPECT_EQ(audit::costKey(QStringLiteral("　　直接 材料")), QStringLiteral("直接材料"));
    // the families' member table finds the procedure by its name
    EXPECT_TRUE(audit::builtProcedure(QStringLiteral("FillPapersInventory")));
}

// A: lines; B: no line in the year; C: lines. The account without lines is passed over and the
// loop goes on; the copies stand after ZI11's place in reverse order.
TEST_F(Inventory, ScheduleProvisionLetterAndACheckTablePerAccountWithLines) {
    add({QStringLiteral("1401"), QStringLiteral("材料采购"), QStringLiteral("借"), {500, 0, 0, 0, 0, 0, 500, 0}});
    // Holds both 原材料 and 库存商品, so it would show up twice if the schedule were filled word by word.
    // Its figures tie: 1000 + 800 - 300 = 1500.
    add({QStringLiteral("1403"), QStringLiteral("原材料及库存商品"), QStringLiteral("借"), {1000, 0, 0, 0, 800, 300, 1500, 0}});
    add({QStringLiteral("1404"), QStringLiteral("材料成本差异"), QStringLiteral("借"), {0, 0, 0, 0, 20, 0, 20, 0}});
    add({QStringLiteral("1411"), QStringLiteral("周转材料"), QStringLiteral("借"), {200, 0, 0, 0, 400, 0, 600, 0}});
    add({QStringLiteral("1471"), QStringLiteral("存货跌价准备"), QStringLiteral("贷"), {0, 90, 0, 0, 0, 10, 0, 100}});
    // Not an inventory account. It must leave row 14 of the schedule blank, the first row after
    // the four accounts listed.
    add({QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("贷"), {}});
    // 1401 gets no line, so it has no check table. 1404 and 1471 do get one, which shows that
    // their missing tables come from the kind of account and not from a lack of postings.
    line(QStringLiteral("1403"), 1, 800, {}, QStringLiteral("记-1"))
        .line(QStringLiteral("1403"), 2, {}, 300, QStringLiteral("记-2"))
        .line(QStringLiteral("1404"), 2, 20, {}, QStringLiteral("记-3"))
        .line(QStringLiteral("1411"), 3, 400, {}, QStringLiteral("记-4"))
        .line(QStringLiteral("1471"), 3, {}, 10, QStringLiteral("记-5"));
    fill();
    EXPECT_EQ(progress, QStringList{QStringLiteral("正在生成 存货 底稿")});
    EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
    for (const char* shown : {"ZI", "ZI1", "ZI2", "ZI6", "ZI7", "ZI8", "ZI11-1", "ZI11-2"}) EXPECT_TRUE(visible(QString::fromUtf8(shown))) << shown;
    // The book has neither 生产成本 nor 制造费用, so the cost sheets stay hidden.
    for (const char* hidden : {"ZI9", "ZI10", "ZI10-3"}) EXPECT_FALSE(visible(QString::fromUtf8(hidden))) << hidden;
    EXPECT_EQ(papers->findSheet(QStringLiteral("ZI11")), nullptr);
    EXPECT_EQ(papers->findSheet(QStringLiteral("ZI11-3")), nullptr);
    const QStringList names = sheetNames();
    // Checks direct neighbours: the tabs run ZI10-3, ZI11-2, ZI11-1.
    EXPECT_EQ(names.indexOf(QStringLiteral("ZI11-2")) + 1, names.indexOf(QStringLiteral("ZI11-1")));
    EXPECT_EQ(names.indexOf(QStringLiteral("ZI10-3")) + 1, names.indexOf(QStringLiteral("ZI11-2")));
    // the schedule: one row per account, the provision only on ZI1, the name with two words once
    sheet::Worksheet& zi2 = sheet(QStringLiteral("ZI2"));
    const QStringList scheduled = {QStringLiteral("材料采购"), QStringLiteral("原材料及库存商品"), QStringLiteral("材料成本差异"),
                                   QStringLiteral("周转材料")};
    for (int i = 0; i < scheduled.size(); ++i) EXPECT_EQ(text(zi2, 10 + i, 1), shown(scheduled[i]));
    EXPECT_EQ(text(zi2, 14, 1), QString());
    // Opening, debits, credits and closing in C to F of row 11, the second account.
    const double row11[] = {1000, 800, 300, 1500};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(number(zi2, 11, 3 + c), row11[c]) << c;
    // The cells read next depend on formulas, which hold their new results only after a
    // calculation.
    papers->Calculate();
    EXPECT_EQ(number(zi2, 11, 9), 1500);
    // Closing balances of the four scheduled accounts, 2620 in all. The provision's 100 is left
    // out of the total, and ZI shows the same sum.
    EXPECT_EQ(number(zi2, 50, 6), 500 + 1500 + 20 + 600);
    EXPECT_EQ(number(sheet(QStringLiteral("ZI")), 10, 2), 500 + 1500 + 20 + 600);
    sheet::Worksheet& zi1 = sheet(QStringLiteral("ZI1"));
    EXPECT_EQ(text(zi1, 24, 1), shown(QStringLiteral("存货跌价准备")));
    // The provision's closing credit appears as a positive 100.
    EXPECT_EQ(number(zi1, 24, 2), 100);
    // start() enters the key 存货 alone, so this one was added while the papers were filled, from an
    // account whose name merely contains 原材料.
    EXPECT_EQ(run.accountRow.value(QStringLiteral("原材料")), rowOf(QStringLiteral("1403")));
    // the check tables: the material account's and the turnover materials', not the difference's
    const std::pair<const char*, const char*> tables[] = {{"ZI11-1", "原材料及库存商品"}, {"ZI11-2", "周转材料"}};
    for (const auto& [name, account] : tables) {
        ASSERT_TRUE(papers->findSheet(QString::fromUtf8(name))) << name;
        sheet::Worksheet& t = sheet(QString::fromUtf8(name));
        // The title keeps the full-width indent of the name as 科目余额表 has it.
        EXPECT_EQ(text(t, 2, 1), QStringLiteral("存货(") + shown(QString::fromUtf8(account)) + QStringLiteral(")检查情况表"));
        EXPECT_EQ(text(t, 3, 7), QStringLiteral("索引号：") + QString::fromUtf8(name));
    }
    // Check lines begin in row 12 with the voucher number in column B. Both postings of 1403 are
    // listed, in book order.
    EXPECT_EQ(text(sheet(QStringLiteral("ZI11-1")), 12, 2), QStringLiteral("记-1"));
    EXPECT_EQ(text(sheet(QStringLiteral("ZI11-1")), 13, 2), QStringLiteral("记-2"));
    EXPECT_EQ(text(sheet(QStringLiteral("ZI11-2")), 12, 2), QStringLiteral("记-4"));
    EXPECT_EQ(run.sampling.g_sampleThreshold, 150);
    // saved once: the file reopens as the open papers stand
    sheet::Application reader;
    sheet::Workbook* saved = reader.Open(papersPath);
    for (const QString& n : names) {
        sheet::Worksheet* s = saved->findSheet(n);
        ASSERT_TRUE(s) << n.toStdString();
        EXPECT_EQ(s->Visible(), sheet(n).Visible()) << n.toStdString();
    }
    // The loop above finds sheets missing from the file; the count also finds extra ones, such as
    // a ZI11 that was deleted in memory but left in the file.
    EXPECT_EQ(saved->SheetCount(), papers->SheetCount());
    EXPECT_EQ(layout::cellText(saved->Sheets(QStringLiteral("ZI2"))->Cells(11, 1).Value()), shown(QStringLiteral("原材料及库存商品")));
    EXPECT_EQ(layout::cellText(saved->Sheets(QStringLiteral("ZI11-2"))->Cells(2, 1).Value()), QStringLiteral("存货(　周转材料)检查情况表"));
    // Both settings belong to the shared application and have to be on again after the run, or
    // later work would go on with them switched off.
    EXPECT_TRUE(app::spreadsheetApplication().DisplayAlerts && app::spreadsheetApplication().EnableEvents);
}

// A non-profit set keeps its inventory whole as 存货: its schedule row, its check table and no
// message; its provision 存货跌价准备, whose name holds the word too, only the provision line.
TEST_F(Inventory, TheNonProfitsInventoryAccount) {
    add({QStringLiteral("1201"), QStringLiteral("存货"), QStringLiteral("借"), {0, 0, 0, 0, 20000, 15000, 5000, 0}});
    // The name contains 存货, so it would match the plain inventory word as well. A schedule row or
    // a second check table for it would show that the provision was not recognised first.
    add({QStringLiteral("1202"), QStringLiteral("存货跌价准备"), QStringLiteral("贷"), {0, 0, 0, 0, 0, 300, 0, 300}});
    line(QStringLiteral("1201"), 1, 20000, {}, QStringLiteral("记-1"))
        .line(QStringLiteral("1201"), 2, {}, 15000, QStringLiteral("记-2"))
        .line(QStringLiteral("1202"), 3, {}, 300, QStringLiteral("记-3"));
    fill();
    EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.accountRow.value(QStringLiteral("存货")), rowOf(QStringLiteral("1201")));
    sheet::Worksheet& zi2 = sheet(QStringLiteral("ZI2"));
    EXPECT_EQ(text(zi2, 10, 1), shown(QStringLiteral("存货")));
    const double figures[] = {0, 20000, 15000, 5000};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(number(zi2, 10, 3 + c), figures[c]) << c;
    EXPECT_EQ(text(zi2, 11, 1), QString());
    sheet::Worksheet& zi1 = sheet(QStringLiteral("ZI1"));
    EXPECT_EQ(text(zi1, 24, 1), shown(QStringLiteral("存货跌价准备")));
    EXPECT_EQ(number(zi1, 24, 2), 300);
    ASSERT_TRUE(papers->findSheet(QStringLiteral("ZI11-1")));
    sheet::Worksheet& table = sheet(QStringLiteral("ZI11-1"));
    EXPECT_EQ(text(table, 2, 1), QStringLiteral("存货(") + shown(QStringLiteral("存货")) + QStringLiteral(")检查情况表"));
    EXPECT_EQ(text(table, 12, 2), QStringLiteral("记-1"));
    EXPECT_EQ(text(table, 13, 2), QStringLiteral("记-2"));
    // 1202 has a posting in March and still gets no table, so the numbering ends at 1.
    EXPECT_EQ(papers->findSheet(QStringLiteral("ZI11-2")), nullptr);
}

TEST_F(Inventory, TheLetterLines) {
    add({QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), {100, 0, 0, 0, 0, 0, 100, 0}});
    // Set before fill(), since the run takes its date in start(). The date then has to turn up in
    // rows 6 and 12 of the letter.
    cutOff = QStringLiteral("2025年3月31日");
    fill();
    sheet::Worksheet& zi7 = sheet(QStringLiteral("ZI7"));
    // Compared character by character, blanks included: rows 6 and 12 are indented with four
    // ordinary blanks, rows 8 to 10 with two full-width ones.
    EXPECT_EQ(text(zi7, 6, 1),
              QStringLiteral("    本公司聘请的明信会计师事务所正在对本公司2025年度账务报表进行审计，按照中国注册会计师审计准则的要求，"
                             "应当询证截至2025年3月31日由贵公司持有的代本公司加工、销售或保管的存货的详细资料。"
                             "下列数据出自本公司账簿记录，如与贵公司记录相符，请在本函下端“信息证明无误”处签章证明；"
                             "如有不符，请在“信息不符”处列明不符项目。回函请直接寄至明信会计师事务所。"));
    EXPECT_EQ(text(zi7, 8, 1), QStringLiteral("　　回函地址：北京市东城区1号"));
    EXPECT_EQ(text(zi7, 9, 1), QStringLiteral("　　电话：010-1234"));
    EXPECT_EQ(text(zi7, 10, 1), QStringLiteral("　　联系人：审计部             项目组　项目负责人　 王五  收"));
    EXPECT_EQ(text(zi7, 12, 1), QStringLiteral("    截至2025年3月31日由贵公司持有的代本公司加工、销售或保管的存货列示如下："));
    // no inventory line in the year: no check table, ZI11 still goes
    EXPECT_EQ(papers->findSheet(QStringLiteral("ZI11-1")), nullptr);
    EXPECT_EQ(papers->findSheet(QStringLiteral("ZI11")), nullptr);
}

// 生产成本 with n children (indented names in 科目余额表, bare headings in the ledger) and
// 制造费用 with m: headings, months, inserted columns and where the credit and balance go.
TEST_F(Inventory, CostTablesFromTheMultiColumnLedgers) {
    struct Case {
        int production, overhead;
    };
    // The first pair fills the analysis columns without an insertion, 7 on ZI10 and 13 on ZI10-3.
    // The second needs one more column on each sheet, and the third goes past the limit of 22 that
    // both sheets take.
    for (const Case c : {Case{7, 13}, Case{8, 14}, Case{23, 23}}) {
        SCOPED_TRACE(testing::Message() << c.production << "/" << c.overhead);
        // Each case needs a new book. TearDown and SetUp renew only that, so the members that
        // gather accounts, lines, messages and run state are cleared by hand below.
        TearDown();
        SetUp();
        report = {};
        pending.clear();
        run = audit::PaperRun();
        told.clear();
        add({QStringLiteral("4001"), QStringLiteral("生产成本"), QStringLiteral("借"), {}});
        for (int k = 1; k <= c.production; ++k) {
            const QString code = QStringLiteral("4001%1").arg(k, 2, 10, QLatin1Char('0'));
            // Opening, closing and postings differ for each k and do not tie with each other. For
            // k = 3 they are 103, 203, 30 in January and 3000 in May, so a value in the wrong
            // column or from the wrong source is noticed.
            add({code, QStringLiteral("成本 %1").arg(k), QStringLiteral("借"), {100.0 + k, 0, 0, 0, 0, 0, 200.0 + k, 0}});
            line(code, 1, 10.0 * k, {}).line(code, 5, 1000.0 * k, {});
        }
        // The one credit of the ledger. It must appear in the credit column and lower the balance,
        // and must leave the debit analysis of 400101 as it is.
        line(QStringLiteral("400101"), 5, {}, 7);
        add({QStringLiteral("4101"), QStringLiteral("制造费用"), QStringLiteral("借"), {}});
        for (int k = 1; k <= c.overhead; ++k) {
            const QString code = QStringLiteral("4101%1").arg(k, 2, 10, QLatin1Char('0'));
            add({code, QStringLiteral("费用%1").arg(k), QStringLiteral("借"), {}});
            line(code, 5, 3.0 * k, {});
        }
        fill();
        EXPECT_TRUE(told.isEmpty());
        EXPECT_TRUE(visible(QStringLiteral("ZI10")));
        EXPECT_TRUE(visible(QStringLiteral("ZI10-3")));
        sheet::Worksheet& zi10 = sheet(QStringLiteral("ZI10"));
        // With 7, 8 and 23 sub-accounts n is 7, 8 and 22, and shift is 0, 1 and 15.
        const int n = std::min(c.production, 22), shift = std::max(0, n - 7);
        for (int k = 1; k <= n; ++k) {
            EXPECT_EQ(text(zi10, 10, 2 + k), QStringLiteral("成本 %1").arg(k)) << k;
            // On ZI10 a month stands in row month + 11, January in 12 and December in 23. Row 11
            // holds the opening and row 25 the closing from 科目余额表.
            EXPECT_EQ(number(zi10, 12, 2 + k), 10.0 * k) << k;
            EXPECT_EQ(number(zi10, 16, 2 + k), 1000.0 * k) << k;   // May
            EXPECT_EQ(number(zi10, 11, 2 + k), 100.0 + k) << k;
            EXPECT_EQ(number(zi10, 25, 2 + k), 200.0 + k) << k;
        }
        // J-M moved right by the inserted columns; the credit and balance beside them
        EXPECT_EQ(text(zi10, 10, 10 + shift), QStringLiteral("借方合计"));
        EXPECT_EQ(text(zi10, 10, 12 + shift), QStringLiteral("贷方（完工转出）"));
        EXPECT_EQ(number(zi10, 16, 12 + shift), 7);
        // The ledger's balance covers all sub-accounts, including a 23rd that gets no column. With
        // 23 of them it is 1010 * 276 = 278760, less the credit of 7.
        double balance = 0;
        for (int k = 1; k <= c.production; ++k) balance += 10.0 * k + 1000.0 * k;
        EXPECT_EQ(number(zi10, 16, 13 + shift), balance - 7);
        papers->Calculate();
        double may = 0;
        // The debit total adds the columns on the sheet, so it stops at n. With 23 sub-accounts
        // that is 253000, while the ledger posted 276000 in May.
        for (int k = 1; k <= n; ++k) may += 1000.0 * k;
        EXPECT_EQ(number(zi10, 16, 10 + shift), may);
        sheet::Worksheet& zi103 = sheet(QStringLiteral("ZI10-3"));
        // ZI10-3 has 13 columns to begin with, so 23 sub-accounts give m = 22 and moved = 9, and
        // 合计 goes from column 16 to 25.
        const int m = std::min(c.overhead, 22), moved = std::max(0, m - 13);
        double mayOverhead = 0;
        for (int k = 1; k <= c.overhead; ++k) mayOverhead += 3.0 * k;
        for (int k = 1; k <= m; ++k) {
            EXPECT_EQ(text(zi103, 10, 2 + k), QStringLiteral("费用%1").arg(k)) << k;
            EXPECT_EQ(number(zi103, 15, 2 + k), 3.0 * k) << k;   // May
        }
        // Column B takes the month's debits from the whole ledger, so it also counts a sub-account
        // without a column: 3 * 276 = 828, where the 22 columns add up to 759. Months sit one row
        // higher here than on ZI10, May in 15.
        EXPECT_EQ(number(zi103, 15, 2), mayOverhead);
        EXPECT_EQ(text(zi103, 10, 16 + moved), QStringLiteral("合计"));
        // the heading past AD is never read
        for (int col = 1; col <= 2 + m + 4; ++col) EXPECT_NE(text(zi103, 10, col), QStringLiteral("费用23"));
        // Column 17, next to 合计, is 0 when the analysis adds up to column B. Only the case without
        // inserted columns still has it there.
        if (c.overhead <= 13) {
            EXPECT_EQ(number(zi103, 15, 17), 0);
        }
    }
}

TEST_F(Inventory, CostAccountsWithoutSubAccounts) {
    // Has no voucher line, so it takes no check table and the two tables found at the end belong
    // to the cost accounts.
    add({QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), {}});
    add({QStringLiteral("4001"), QStringLiteral("生产成本"), QStringLiteral("借"), {}});
    add({QStringLiteral("4101"), QStringLiteral("制造费用"), QStringLiteral("借"), {}});
    line(QStringLiteral("4001"), 5, 50, {}).line(QStringLiteral("4101"), 5, 40, {});
    fill();
    // Without sub-accounts there are no headings to analyse 生产成本 by, and ZI10 stays hidden. ZI10-3
    // is shown all the same, as its column B needs only the monthly debits of the account.
    EXPECT_FALSE(visible(QStringLiteral("ZI10")));
    EXPECT_TRUE(visible(QStringLiteral("ZI10-3")));
    sheet::Worksheet& zi103 = sheet(QStringLiteral("ZI10-3"));
    // the builder's three-column ledger, read by the same rules: May's debit total
    EXPECT_EQ(number(zi103, 15, 2), 40);
    // the check tables of the two cost accounts
    EXPECT_TRUE(visible(QStringLiteral("ZI11-1")));
    EXPECT_TRUE(visible(QStringLiteral("ZI11-2")));
}

// A 生产成本 ledger without a line in the year: its headings and the balance table's opening
// and closing, no month.
TEST_F(Inventory, ACostLedgerWithoutLinesGivesHeadingsOpeningAndClosingOnly) {
    add({QStringLiteral("4001"), QStringLiteral("生产成本"), QStringLiteral("借"), {}});
    // With no line in the ledger, 30 and 40 can come only from the closing debit in 科目余额表.
    add({QStringLiteral("400101"), QStringLiteral("直接材料"), QStringLiteral("借"), {0, 0, 0, 0, 0, 0, 30, 0}});
    add({QStringLiteral("400102"), QStringLiteral("直接人工"), QStringLiteral("借"), {0, 0, 0, 0, 0, 0, 40, 0}});
    fill();
    sheet::Worksheet& zi10 = sheet(QStringLiteral("ZI10"));
    EXPECT_TRUE(visible(QStringLiteral("ZI10")));
    EXPECT_EQ(text(zi10, 10, 3), QStringLiteral("直接材料"));
    EXPECT_EQ(text(zi10, 10, 4), QStringLiteral("直接人工"));
    EXPECT_EQ(number(zi10, 25, 3), 30);
    EXPECT_EQ(number(zi10, 25, 4), 40);
    // Rows 12 to 23 are the twelve months, columns C to M the analysis, the total, the credit and
    // the balance. They have to be blank, not 0, hence text() and not number().
    for (int r = 12; r <= 23; ++r)
        for (int c = 3; c <= 13; ++c) {
            if (c == 10) continue;   // the row's sum
            EXPECT_EQ(text(zi10, r, c), QString()) << r << "," << c;
        }
}

// A cut-off before December: the cost tables and the check tables read the year up to its
// month, as the balance table of that month holds it; later months stay empty.
TEST_F(Inventory, ACutOffBeforeDecemberEndsTheLedgersAtItsMonth) {
    // The figures are those of a June table: 100 + 500 = 600, without the 700 posted in September.
    // Likewise 400101 closes at 300 without August's 400.
    add({QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), {100, 0, 0, 0, 500, 0, 600, 0}});
    add({QStringLiteral("4001"), QStringLiteral("生产成本"), QStringLiteral("借"), {}});
    add({QStringLiteral("400101"), QStringLiteral("直接材料"), QStringLiteral("借"), {0, 0, 0, 0, 300, 0, 300, 0}});
    line(QStringLiteral("1405"), 2, 500, {}, QStringLiteral("记-1"))
        .line(QStringLiteral("1405"), 9, 700, {}, QStringLiteral("记-2"))
        .line(QStringLiteral("400101"), 5, 300, {}, QStringLiteral("记-3"))
        .line(QStringLiteral("400101"), 8, 400, {}, QStringLiteral("记-4"));
    cutOff = QStringLiteral("2025年6月30日");
    fill();
    EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
    sheet::Worksheet& zi10 = sheet(QStringLiteral("ZI10"));
    EXPECT_EQ(number(zi10, 5 + 11, 3), 300);   // May
    for (int month = 7; month <= 12; ++month) EXPECT_EQ(text(zi10, month + 11, 3), QString()) << month;
    sheet::Worksheet& table = sheet(QStringLiteral("ZI11-1"));
    EXPECT_EQ(text(table, 12, 2), QStringLiteral("记-1"));
    // The September voucher 记-2 must not be listed, though the book contains it.
    EXPECT_EQ(text(table, 13, 2), QString());
    // Asserted because the next line reads through it. The end month shows that the cut-off
    // shortened the ledger itself, not just what was copied from it.
    ASSERT_TRUE(run.lastLedger);
    EXPECT_EQ(run.lastLedger->endMonth, 6);
}

TEST_F(Inventory, DuplicateKeysKeepTheFirstAndManyAccountsGrowTheSchedule) {
    add({QStringLiteral("1403"), QStringLiteral("原材料"), QStringLiteral("借"), {1, 0, 0, 0, 0, 0, 1, 0}});
    // Contains 原材料 too, so it competes with 1403 for the same key. The first one keeps it, while
    // both stay on the schedule.
    add({QStringLiteral("1404"), QStringLiteral("原材料二"), QStringLiteral("借"), {2, 0, 0, 0, 0, 0, 2, 0}});
    add({QStringLiteral("4001"), QStringLiteral("生产成本"), QStringLiteral("借"), {}});
    // costKey() turns this name and the next into 直接材料. The sheet must keep the heading and the
    // figures 5 and 6 of the first, neither replaced by 7 and 8 nor added up to 12 and 14.
    add({QStringLiteral("400101"), QStringLiteral("直接 材料"), QStringLiteral("借"), {5, 0, 0, 0, 0, 0, 6, 0}});
    add({QStringLiteral("400102"), QStringLiteral("直接材料"), QStringLiteral("借"), {7, 0, 0, 0, 0, 0, 8, 0}});
    line(QStringLiteral("400101"), 1, 1, {});
    // 41 schedule accounts in all: one row goes in above 合计
    for (int i = 0; i < 38; ++i)
        add({QStringLiteral("%1").arg(4300 + i), QStringLiteral("库存商品%1").arg(i), QStringLiteral("借"), {10, 0, 0, 0, 0, 0, 10, 0}});
    fill();
    EXPECT_EQ(run.accountRow.value(QStringLiteral("原材料")), rowOf(QStringLiteral("1403")));
    sheet::Worksheet& zi10 = sheet(QStringLiteral("ZI10"));
    EXPECT_EQ(text(zi10, 10, 3), QStringLiteral("直接 材料"));
    EXPECT_EQ(number(zi10, 11, 3), 5);
    EXPECT_EQ(number(zi10, 25, 3), 6);
    sheet::Worksheet& zi2 = sheet(QStringLiteral("ZI2"));
    EXPECT_EQ(text(zi2, 50, 1), shown(QStringLiteral("库存商品37")));
    EXPECT_EQ(text(zi2, 51, 1), QStringLiteral("合计"));
    papers->Calculate();
    // 1 + 2 + 380 = 383, with 生产成本 adding nothing. The total has to take in the inserted row,
    // which must also have its own formula in column I, and ZI has to follow the total to its new
    // row.
    EXPECT_EQ(number(zi2, 51, 6), 1 + 2 + 38 * 10);
    EXPECT_EQ(number(zi2, 50, 9), 10);
    EXPECT_EQ(number(sheet(QStringLiteral("ZI")), 10, 2), 1 + 2 + 38 * 10);
}

TEST_F(Inventory, AFailedSaveIsToldAndTheRunGoesOn) {
    add({QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), {100, 0, 0, 0, 0, 0, 100, 0}});
    start();
    const QString nowhere = dir.file(QStringLiteral("gone/papers.xlsx"));
    // Points the coming save at a folder that was never made, so saving fails after the sheets
    // have been filled.
    papers->setFullName(nowhere);
    EXPECT_NO_THROW(audit::fillPapersInventory(run));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(nowhere)) << told.first().toStdString();
    // The filled schedule is still in the open workbook: a failed save costs the file, not the
    // work.
    EXPECT_EQ(text(sheet(QStringLiteral("ZI2")), 10, 1), shown(QStringLiteral("库存商品")));
}

TEST_F(Inventory, TheLedgersGoThroughTheRunsBuilder) {
    add({QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), {100, 0, 0, 0, 50, 0, 150, 0}});
    line(QStringLiteral("1405"), 1, 50, {});
    start();
    QStringList asked;
    // start() leaves buildLedger alone, so a replacement set here is the one used. It notes the
    // account and hands on to the real builder, which lets the check table appear as usual.
    run.buildLedger = [&asked](sheet::Workbook& wb, const ledgers::LedgerBuildRequest& q) {
        asked << q.account;
        return ledgers::buildLedger(wb, q);
    };
    audit::fillPapersInventory(run);
    // One entry means that the ledger was asked for once, under the code and name as PaperAccount
    // joins them.
    EXPECT_EQ(asked, QStringList{(audit::PaperAccount{QStringLiteral("1405"), QStringLiteral("库存商品")}.text())});
    EXPECT_TRUE(visible(QStringLiteral("ZI11-1")));
}

TEST_F(Inventory, AStopOfTheRunsBuilderEndsTheRunWithItsMessage) {
    add({QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), {100, 0, 0, 0, 50, 0, 150, 0}});
    line(QStringLiteral("1405"), 1, 50, {});
    start();
    // Stands in for a builder that cannot go on. Its stop message has to be shown once and then
    // end the run by PaperFailure, unlike a failed save, after which the run carries on.
    run.buildLedger = [](sheet::Workbook&, const ledgers::LedgerBuildRequest&) {
        ledgers::LedgerBuild b;
        b.stop = ui::Stop{QStringLiteral("未找到【凭证表】工作表。"), 0};
        return b;
    };
    EXPECT_THROW(audit::fillPapersInventory(run), audit::PaperFailure);
    EXPECT_EQ(told, QStringList{QStringLiteral("未找到【凭证表】工作表。")});
    EXPECT_EQ(papers->findSheet(QStringLiteral("ZI11-1")), nullptr);
}

TEST_F(Inventory, AMissingSheetEndsTheRunBeforeAnythingIsWritten) {
    add({QStringLiteral("1405"), QStringLiteral("库存商品"), QStringLiteral("借"), {100, 0, 0, 0, 0, 0, 100, 0}});
    // Has no sub-accounts, so ZI10 would have stayed hidden anyway. The sheet is required even so.
    add({QStringLiteral("4001"), QStringLiteral("生产成本"), QStringLiteral("借"), {}});
    start();
    app::spreadsheetApplication().DisplayAlerts = false;
    papers->deleteSheet(papers->Sheets(QStringLiteral("ZI10")));
    // Caught by hand because the message is checked too: it has to name the sheet. FAIL leaves the
    // test when nothing was thrown.
    try {
        audit::fillPapersInventory(run);
        FAIL() << "no failure";
    } catch (const audit::PaperFailure& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("“ZI10”"))) << e.message().toStdString();
    }
    // ZI is still hidden and the first schedule row still blank, so the sheets were checked before
    // the first change.
    EXPECT_FALSE(visible(QStringLiteral("ZI")));
    EXPECT_EQ(text(sheet(QStringLiteral("ZI2")), 10, 1), QString());
}

} // namespace
} // namespace audittest
