// The import's result held against what the export's balance table states of itself: the
// columns of closings and movements found under the headers exports write, and 开始导入 on the
// blank template with the real tidy-up, where a table that agrees with the imported books
// stays silent, one that does not names the accounts, and one that states no closing says
// that nothing could be compared.

#include "import/exportcheck.h"
#include "import/fullimport.h"
#include "import/messages.h"
#include "import/setcheck.h"
#include "import/tidyup.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "stagedsheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <array>
#include <functional>
#include <optional>

// one unity unit holds several test files: these helpers keep to a namespace of their own
namespace exportchecktest {

using importtest::Row;

namespace {

// ---- the columns -------------------------------------------------------------------------

struct ColumnsCase {
    const char* what;
    std::vector<Row> header;
    QStringList merges;
    // closing debit, credit, one column, its side; period debit, credit; year debit, credit
    std::array<int, 8> want;
};

std::array<int, 8> found(const import::StatedColumns& s) {
    return {s.closingDebit, s.closingCredit, s.closing, s.closingSide, s.periodDebit, s.periodCredit, s.yearDebit, s.yearCredit};
}

} // namespace

TEST(ExportCheckColumns, FoundUnderTheHeadersExportsWrite) {
    const ColumnsCase cases[] = {
        {"debit and credit columns",
         {{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "本年累计借方", "本年累计贷方", "期末借方", "期末贷方"}},
         {},
         {9, 10, 0, 0, 5, 6, 7, 8}},
        {"a side column before each balance",
         {{"科目代码", "科目名称", "方向", "期初余额", "本期借方", "本期贷方", "方向", "期末余额"}},
         {},
         {0, 0, 8, 7, 5, 6, 0, 0}},
        {"a side column after each balance",
         {{"科目编码", "科目名称", "期初余额", "余额方向", "借方发生额", "贷方发生额", "期末余额", "余额方向"}},
         {},
         {0, 0, 7, 8, 5, 6, 0, 0}},
        {"the opening's side only: the closing on the account's side",
         {{"科目编码", "科目名称", "方向", "期初余额", "本期借方", "本期贷方", "期末余额"}},
         {},
         {0, 0, 7, 0, 5, 6, 0, 0}},
        {"words around the sides",
         {{"科目编码", "科目名称", "期初借方余额", "期初贷方余额", "累计借方", "累计贷方", "期末借方余额", "期末贷方余额"}},
         {},
         {7, 8, 0, 0, 0, 0, 5, 6}},
        {"foreign-currency figures passed over",
         {{"科目编码", "科目名称", "币种", "期末借方(原币)", "期末贷方(原币)", "期末借方", "期末贷方"}},
         {},
         {6, 7, 0, 0, 0, 0, 0, 0}},
        {"captions merged over their 借方 and 贷方",
         {{"科目编码", "科目名称", "期初余额", "", "本期发生额", "", "本年累计", "", "期末余额", ""},
          {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方", "借方", "贷方"}},
         {"A1:A2", "B1:B2", "C1:D1", "E1:F1", "G1:H1", "I1:J1"},
         {9, 10, 0, 0, 5, 6, 7, 8}},
        {"captions repeated over their 借方 and 贷方",
         {{"科目编码", "科目名称", "期初余额", "期初余额", "本期发生额", "本期发生额", "本年累计", "本年累计", "期末余额", "期末余额"},
          {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方", "借方", "贷方"}},
         {"A1:A2", "B1:B2"},
         {9, 10, 0, 0, 5, 6, 7, 8}},
        {"a merged caption over a side and an amount",
         {{"科目编码", "科目名称", "期初余额", "", "本期发生额", "", "期末余额", ""},
          {"", "", "方向", "金额", "借方", "贷方", "方向", "金额"}},
         {"A1:A2", "B1:B2", "C1:D1", "E1:F1", "G1:H1"},
         {0, 0, 8, 7, 5, 6, 0, 0}},
        {"a side column without a heading",
         {{"科目编码", "科目名称", "期初余额", "", "本期借方", "本期贷方", "", "期末余额"}},
         {},
         {0, 0, 8, 7, 5, 6, 0, 0}},
        {"no closing", {{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方"}}, {}, {0, 0, 0, 0, 5, 6, 0, 0}},
    };
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(c.what);
        sheet::Application app;
        std::vector<Row> rows = c.header;
        rows.push_back({"1001", "库存现金", "1", "借", "3", "4", "贷", "6", "7", "8"});
        const sheet::Worksheet& ws = importtest::stagedSheet(app, QStringLiteral("余额表"), rows, c.merges);
        // the header as the recogniser hands it on
        const import::HeaderPlace place{int(c.header.size()) + 1, int(c.header.size()) - 1};
        const import::StatedColumns s = import::findStatedColumns(ws, place);
        EXPECT_EQ(found(s), c.want);
        EXPECT_EQ(s.anyClosing(), c.want[0] > 0 || c.want[2] > 0);
    }
}

namespace {

// ---- the run -----------------------------------------------------------------------------

struct Account {
    const char *code, *name;
    qint64 opening;   // cents, debit − credit
};

struct Line {
    int month, day;
    const char *number, *code, *name;
    qint64 debit, credit;   // cents
};

const std::vector<Account> kAccounts{
    {"1001", "库存现金", 100000}, {"1002", "银行存款", 500000}, {"100201", "工商银行", 500000},
    {"1122", "应收账款", 0},      {"4001", "实收资本", -600000}, {"5001", "主营业务收入", 0},
};

const std::vector<Line> kLines{
    {1, 5, "1", "100201", "银行存款-工商银行", 30000, 0}, {1, 5, "1", "5001", "主营业务收入", 0, 30000},
    {1, 8, "2", "1001", "库存现金", 5000, 0},             {1, 8, "2", "100201", "银行存款-工商银行", 0, 5000},
    {1, 20, "3", "1122", "应收账款", 12000, 0},           {1, 20, "3", "5001", "主营业务收入", 0, 12000},
    {2, 3, "1", "100201", "银行存款-工商银行", 12000, 0}, {2, 3, "1", "1122", "应收账款", 0, 12000},
};

QString money(qint64 cents) { return cents ? QString::number(double(cents) / 100.0, 'f', 2) : QString(); }

struct Figures {
    qint64 opening = 0, periodDebit = 0, periodCredit = 0, yearDebit = 0, yearCredit = 0;
    qint64 closing() const { return opening + yearDebit - yearCredit; }
};

// Each account's figures at the end of `month` as the export states them, an account taking
// its sub-accounts' lines; the period's from the month `from` on.
Figures figuresOf(const Account& a, const std::vector<Line>& lines, int month, int from) {
    Figures f;
    f.opening = a.opening;
    for (const Line& l : lines) {
        if (l.month > month || !QString::fromUtf8(l.code).startsWith(QString::fromUtf8(a.code))) continue;
        f.yearDebit += l.debit;
        f.yearCredit += l.credit;
        if (l.month >= from) {
            f.periodDebit += l.debit;
            f.periodCredit += l.credit;
        }
    }
    return f;
}

enum class Layout {
    DebitCredit,      // 期初借方 … 期末借方 期末贷方
    SideColumns,      // 方向 期初余额 本期借方 本期贷方 方向 期末余额
    NoClosing,        // 期初借方 期初贷方 本期借方 本期贷方
    EmptyClosing,     // DebitCredit with the closing columns left empty
};

QString side(qint64 net) { return net > 0 ? QStringLiteral("借") : net < 0 ? QStringLiteral("贷") : QStringLiteral("平"); }

// The month's balance table of `accounts` over `lines`, a 合计 row at its foot; `dotted`
// writes 100201 as 1002.01; a table of months `from` to `month` states their movements as 本期.
std::vector<Row> balanceTable(const std::vector<Account>& accounts, const std::vector<Line>& lines, int month, Layout layout,
                              bool dotted = false, int from = 0) {
    std::vector<Row> rows;
    if (layout == Layout::SideColumns)
        rows.push_back({"科目代码", "科目名称", "方向", "期初余额", "本期借方", "本期贷方", "方向", "期末余额"});
    else if (layout == Layout::NoClosing)
        rows.push_back({"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方"});
    else
        rows.push_back({"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "本年累计借方", "本年累计贷方", "期末借方", "期末贷方"});
    for (const Account& a : accounts) {
        const Figures f = figuresOf(a, lines, month, from > 0 ? from : month);
        QString code = QString::fromUtf8(a.code);
        if (dotted && code.size() > 4) code = QStringLiteral("'") + code.left(4) + QLatin1Char('.') + code.mid(4);
        const QString name = QString::fromUtf8(a.name);
        auto debit = [](qint64 net) { return net > 0 ? money(net) : QString(); };
        auto credit = [](qint64 net) { return net < 0 ? money(-net) : QString(); };
        if (layout == Layout::SideColumns)
            rows.push_back({code, name, side(f.opening), money(std::abs(f.opening)), money(f.periodDebit), money(f.periodCredit),
                            side(f.closing()), money(std::abs(f.closing()))});
        else if (layout == Layout::NoClosing)
            rows.push_back({code, name, debit(f.opening), credit(f.opening), money(f.periodDebit), money(f.periodCredit)});
        else
            rows.push_back({code, name, debit(f.opening), credit(f.opening), money(f.periodDebit), money(f.periodCredit), money(f.yearDebit),
                            money(f.yearCredit), layout == Layout::EmptyClosing ? QString() : debit(f.closing()),
                            layout == Layout::EmptyClosing ? QString() : credit(f.closing())});
    }
    rows.push_back({"合计", "", "6000", "6000"});
    return rows;
}

std::vector<Row> journalTable(const std::vector<Line>& lines, bool dotted = false) {
    std::vector<Row> rows{{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"}};
    for (const Line& l : lines) {
        QString code = QString::fromUtf8(l.code);
        if (dotted && code.size() > 4) code = QStringLiteral("'") + code.left(4) + QLatin1Char('.') + code.mid(4);
        rows.push_back({QStringLiteral("'2025-%1-%2").arg(l.month, 2, 10, QLatin1Char('0')).arg(l.day, 2, 10, QLatin1Char('0')),
                        QString::fromUtf8(l.number), "摘要", code, QString::fromUtf8(l.name), money(l.debit), money(l.credit)});
    }
    return rows;
}

std::vector<Line> without(std::vector<Line> lines, std::size_t index) {
    lines.erase(lines.begin() + std::ptrdiff_t(index));
    return lines;
}

std::vector<Line> upTo(const std::vector<Line>& lines, int month) {
    std::vector<Line> out;
    for (const Line& l : lines)
        if (l.month <= month) out.push_back(l);
    return out;
}

struct Checked {
    import::RunOutcome outcome;
    std::optional<import::ExportCheck> check;
    std::optional<import::SetCheck> setCheck;
    QStringList messages;
};

Checked importInto(const std::vector<Row>& balance, const std::vector<Row>& journal) {
    sheet::Application app;
    sheet::Workbook* wb = app.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/01reruzirizedudo2010.xlsm")));
    importtest::fillRows(*wb->Sheets(import::text::kStagedBalanceSheet), balance);
    importtest::fillRows(*wb->Sheets(import::text::kStagedJournalSheet), journal);
    ui::ScriptedAnswerer answers;
    import::ImportRun run(wb, {}, ui::facadeTalk());
    Checked out;
    out.outcome = import::runImportSteps(import::importSteps(import::fullImportParts({[] { return 0.5; }, import::importTidyUp()})), run);
    out.check = run.exportCheck;
    out.setCheck = run.setCheck;
    out.messages = answers.messages();
    return out;
}

const QString kDiffers = QStringLiteral("导入结束，但导入后的余额与余额表不符");

} // namespace

// The import computed right: the table agrees at its month, in either layout, also when the
// journal runs on past it, and a table of two months whose 本期 are both months' movements; the
// completion message is the plain one.
TEST(ExportCheck, ATableThatAgreesStaysSilent) {
    struct Case {
        const char* what;
        int month;           // the table's
        int journalMonths;   // the journal's last month
        Layout layout;
        int from = 0;        // the table's first month, when it spans more than one
    };
    const Case cases[] = {
        {"debit and credit columns", 1, 1, Layout::DebitCredit},
        {"side columns", 1, 1, Layout::SideColumns},
        {"the journal running on into February", 1, 2, Layout::DebitCredit},
        {"February's table", 2, 2, Layout::SideColumns},
        {"a table of January to February", 2, 2, Layout::DebitCredit, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Line> lines = upTo(kLines, c.journalMonths);
        const Checked got =
            importInto(balanceTable(kAccounts, upTo(kLines, c.month), c.month, c.layout, false, c.from), journalTable(lines));
        ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
        ASSERT_TRUE(got.check.has_value());
        EXPECT_EQ(got.check->result, import::ExportCheck::Result::Agrees);
        EXPECT_EQ(got.check->accounts, int(kAccounts.size()));
        EXPECT_FALSE(got.outcome.differsFromExport);
        // the 合计 row is left out as before
        EXPECT_EQ(got.outcome.message, import::text::kImportDone + import::text::totalRowsLeftOut(1, 0));
    }
}

// A line left out of the journal: the accounts it moves differ from the table, and the message
// says so instead of 导入完成, naming each with the export's figures and the imported ones, at
// the month of the table (January, though the journal runs on into February); a renumbered
// code is named as the export wrote it.
TEST(ExportCheck, ALineLeftOutOfTheJournalNamesTheAccountsThatDiffer) {
    struct Case {
        const char* what;
        std::vector<Line> journal;
        Layout layout;
        bool dotted;
        int differing;
        QStringList says;
    };
    const std::vector<Line> january = upTo(kLines, 1);
    const Case cases[] = {
        {"the cash line of 记-2", without(january, 2), Layout::DebitCredit, false, 1,
         {"按序时账 2025 年 1 月末核对，余额表的 6 个科目中有 1 个不同",
          "\n    1001 库存现金：期末余额 借 1,050.00，导入后 借 1,000.00；本期借方 50.00，导入后 0.00；本年累计借方 50.00，导入后 0.00"}},
        {"the same, side columns", without(january, 2), Layout::SideColumns, false, 1,
         {"\n    1001 库存现金：期末余额 借 1,050.00，导入后 借 1,000.00；本期借方 50.00，导入后 0.00"}},
        {"the journal running on into February", without(kLines, 2), Layout::DebitCredit, false, 1, {"按序时账 2025 年 1 月末核对"}},
        {"a renumbered code", without(january, 0), Layout::DebitCredit, true, 2,
         {"\n    1002 银行存款：期末余额 借 5,250.00，导入后 借 4,950.00",
          "\n    1002.01 工商银行（账套中为 100201）：期末余额 借 5,250.00，导入后 借 4,950.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Checked got = importInto(balanceTable(kAccounts, january, 1, c.layout, c.dotted), journalTable(c.journal, c.dotted));
        ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
        ASSERT_TRUE(got.check.has_value());
        EXPECT_EQ(got.check->result, import::ExportCheck::Result::Differs);
        EXPECT_EQ(got.check->month, 1);
        EXPECT_EQ(int(got.check->differences.size()), c.differing);
        EXPECT_TRUE(got.outcome.differsFromExport);
        const QString& m = got.outcome.message;
        EXPECT_TRUE(m.startsWith(kDiffers)) << qPrintable(m);
        EXPECT_FALSE(m.contains(import::text::kImportDone)) << qPrintable(m);
        for (const QString& s : c.says) EXPECT_TRUE(m.contains(s)) << qPrintable(s) << "\n" << qPrintable(m);
        // the voucher the line was left out of is listed after the differences, as before
        EXPECT_TRUE(m.contains(QStringLiteral("张凭证借贷不平"))) << qPrintable(m);
    }
}

// A table with more differing accounts than the message shows: the first twenty in the table's
// order, and how many more.
TEST(ExportCheck, TheMessageNamesTheFirstTwentyAndCountsTheRest) {
    std::vector<Account> accounts(kAccounts);
    std::vector<QByteArray> codes;
    for (int i = 1; i <= 25; ++i) codes.push_back(QByteArray::number(1200 + i));
    for (const QByteArray& code : codes) accounts.push_back({code.constData(), "其他应收", 0});
    std::vector<Row> balance = balanceTable(accounts, upTo(kLines, 1), 1, Layout::DebitCredit);
    // each of the 25 closing one yuan on the debit side, as no line of the journal says
    for (std::size_t r = 1 + kAccounts.size(); r < 1 + accounts.size(); ++r) balance[r][8] = QStringLiteral("1");
    const Checked got = importInto(balance, journalTable(upTo(kLines, 1)));
    ASSERT_TRUE(got.check.has_value());
    EXPECT_EQ(got.check->differences.size(), 25u);
    const QString& m = got.outcome.message;
    EXPECT_EQ(m.count(QStringLiteral("：期末余额 借 1.00，导入后 平")), 20) << qPrintable(m);
    EXPECT_TRUE(m.contains(QStringLiteral("\n    1220 其他应收："))) << qPrintable(m);
    EXPECT_FALSE(m.contains(QStringLiteral("\n    1221 其他应收："))) << qPrintable(m);
    EXPECT_TRUE(m.contains(QStringLiteral("\n    另有 5 个科目未列出。"))) << qPrintable(m);
}

// A table that states no closing: nothing could be compared, and the completion message says
// so after 导入完成, or at its end when the data check's findings head it. The full import's
// tidying stops at a table without closing columns (错误提示26), so the run meets closing columns
// left empty; the check alone meets both.
TEST(ExportCheck, ATableWithoutClosingsSaysNothingCouldBeCompared) {
    const std::vector<Line> january = upTo(kLines, 1);
    {
        SCOPED_TRACE("closing columns left empty, through the run");
        const Checked got = importInto(balanceTable(kAccounts, january, 1, Layout::EmptyClosing), journalTable(without(january, 2)));
        ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
        ASSERT_TRUE(got.check.has_value());
        EXPECT_EQ(got.check->result, import::ExportCheck::Result::NothingCompared);
        EXPECT_FALSE(got.outcome.differsFromExport);
        // the voucher the line was left out of is one the data check refuses: that heads the message
        EXPECT_TRUE(got.outcome.failsDataCheck);
        const QString& m = got.outcome.message;
        EXPECT_TRUE(m.startsWith(QStringLiteral("导入结束，但导入后的账套通不过数据检查："))) << qPrintable(m);
        EXPECT_TRUE(m.endsWith(QStringLiteral("\n\n余额表的期末余额列中没有数字，导入结果未能与余额表核对。"))) << qPrintable(m);
        EXPECT_FALSE(m.contains(import::text::kImportDone)) << qPrintable(m);
        EXPECT_TRUE(m.contains(QStringLiteral("张凭证借贷不平"))) << qPrintable(m);
    }
    {
        SCOPED_TRACE("no closing columns, the check alone");
        sheet::Application app;
        sheet::Workbook* wb = app.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/01reruzirizedudo2010.xlsm")));
        importtest::fillRows(*wb->Sheets(import::text::kStagedBalanceSheet), balanceTable(kAccounts, january, 1, Layout::NoClosing));
        const std::vector<std::pair<int, QString>> rows{{2, "1001"}, {3, "1002"}};
        import::ExportCheckRequest rq;
        rq.workbook = wb;
        rq.accountRows = &rows;
        const import::ExportCheck check = import::checkAgainstExport(rq);
        EXPECT_EQ(check.result, import::ExportCheck::Result::NothingCompared);
        EXPECT_EQ(import::withExportCheck(import::text::kImportDone, check),
                  import::text::kImportDone + QStringLiteral("\n\n余额表中没有期末余额列（期末借方和期末贷方，或期末余额），导入结果未能与余额表核对。"));
    }
}

// A row the preparation marks as auxiliary detail (the journal names its code as an item,
// [3001]) is no account of the export: its figures are the item's, not compared.
TEST(ExportCheck, ARowMarkedAsAuxiliaryDetailIsNotCompared) {
    std::vector<Line> lines = upTo(kLines, 1);
    for (Line& l : lines)
        if (QByteArray(l.code) == "1122") l.name = "应收账款-[3001]客户乙";
    std::vector<Row> balance = balanceTable(kAccounts, lines, 1, Layout::DebitCredit);
    // the item's row under its account, its figures the account's
    balance.insert(balance.begin() + 5, Row{"3001", "客户乙", "", "", "120", "", "120", "", "120", ""});
    const Checked got = importInto(balance, journalTable(lines));
    ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
    ASSERT_TRUE(got.check.has_value());
    EXPECT_EQ(got.check->result, import::ExportCheck::Result::Agrees) << qPrintable(got.outcome.message);
    EXPECT_EQ(got.check->accounts, int(kAccounts.size()));
    // the last message says which rows were not compared
    EXPECT_TRUE(got.outcome.message.contains(QStringLiteral("余额表导入用中标为辅助核算明细（【是否辅助核算代码】列为“是”）的 1 行未与余额表核对：3001 客户乙。")))
        << qPrintable(got.outcome.message);
}

// Codes in brackets in the journal's names take no account out of the check unless they stand
// for an item: neither the journal's own codes ([100201]工商银行, as some programs write every
// name) nor an item's code that an account shares ([1001]华北区 under 1122). A closing planted
// one hundred off in the table is named.
TEST(ExportCheck, BracketedCodesTakeNoAccountOutOfTheCheck) {
    struct Case {
        const char* what;
        std::function<void(Row&)> rename;   // a row of the journal: code in column 4, name in 5
        const char* planted;                // the account whose stated closing is off
        QString says;
    };
    const Case cases[] = {
        {"the journal's own codes", [](Row& r) { r[4] = QStringLiteral("[%1]%2").arg(r[3], r[4]); }, "100201",
         QStringLiteral("\n    100201 工商银行：期末余额 借 5,350.00，导入后 借 5,250.00")},
        {"an item sharing the code of 库存现金",
         [](Row& r) {
             if (r[3] == QStringLiteral("1122")) r[4] = QStringLiteral("应收账款-[1001]华北区");
         },
         "1001", QStringLiteral("\n    1001 库存现金：期末余额 借 1,150.00，导入后 借 1,050.00")},
    };
    const std::vector<Line> lines = upTo(kLines, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> journal = journalTable(lines);
        for (std::size_t i = 1; i < journal.size(); ++i) c.rename(journal[i]);
        std::vector<Row> balance = balanceTable(kAccounts, lines, 1, Layout::DebitCredit);
        for (Row& r : balance)
            if (r[0] == QString::fromUtf8(c.planted)) r[8] = QString::number(r[8].toDouble() + 100, 'f', 2);
        const Checked got = importInto(balance, journal);
        ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
        ASSERT_TRUE(got.check.has_value());
        EXPECT_EQ(got.check->result, import::ExportCheck::Result::Differs) << qPrintable(got.outcome.message);
        EXPECT_EQ(got.check->accounts, int(kAccounts.size()));
        EXPECT_TRUE(got.check->itemRows.empty());
        EXPECT_TRUE(got.outcome.differsFromExport);
        EXPECT_TRUE(got.outcome.message.contains(c.says)) << qPrintable(c.says) << "\n" << qPrintable(got.outcome.message);
        EXPECT_FALSE(got.outcome.message.contains(QStringLiteral("辅助核算明细"))) << qPrintable(got.outcome.message);
    }
}

// A stated closing that holds no amount cannot be compared: the last message names its account.
TEST(ExportCheck, AnAccountWhoseClosingIsNoAmountIsNamed) {
    const std::vector<Line> lines = upTo(kLines, 1);
    std::vector<Row> balance = balanceTable(kAccounts, lines, 1, Layout::DebitCredit);
    balance[1][8] = QStringLiteral("见附注");   // 1001's 期末借方
    const Checked got = importInto(balance, journalTable(lines));
    ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
    ASSERT_TRUE(got.check.has_value());
    EXPECT_EQ(got.check->result, import::ExportCheck::Result::Agrees) << qPrintable(got.outcome.message);
    EXPECT_TRUE(got.outcome.message.contains(QStringLiteral("\n余额表中有 1 个期末余额或发生额单元格不是金额，未作核对：1001 库存现金。")))
        << qPrintable(got.outcome.message);
}

// Item rows without a code of their own under an account (客户：甲公司): no accounts, left out of
// the chart, and the last message says where.
TEST(ExportCheck, ItemRowsWithoutCodesAreSaidToBeLeftOut) {
    const std::vector<Line> lines = upTo(kLines, 1);
    std::vector<Row> balance = balanceTable(kAccounts, lines, 1, Layout::DebitCredit);
    // under 1122 (row 5): its 120.00 by customer
    balance.insert(balance.begin() + 5, {Row{"", "客户：甲公司", "", "", "80", "", "80", "", "80", ""}, Row{"", "客户：乙公司", "", "", "40", "", "40", "", "40", ""}});
    const Checked got = importInto(balance, journalTable(lines));
    ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
    ASSERT_TRUE(got.check.has_value());
    EXPECT_EQ(got.check->result, import::ExportCheck::Result::Agrees) << qPrintable(got.outcome.message);
    const QString& m = got.outcome.message;
    EXPECT_TRUE(m.startsWith(import::text::kImportDone)) << qPrintable(m);
    EXPECT_TRUE(m.contains(QStringLiteral("辅助核算明细没有导入：余额表导入用中 2 行没有科目代码（第 6 行 客户：甲公司、第 7 行 客户：乙公司），不是科目，没有导入。")))
        << qPrintable(m);
}

// Every row of the table that holds an amount is in some comparison: a row whose code the
// import could not read (1002（01）) is no account and no item row without a code, so the last
// message names it and the result differs, though every account agrees; item rows without a
// code under an account and rows of sums stay silent.
TEST(ExportCheck, ARowWithAnAmountThatBecameNoAccountIsNamed) {
    struct Case {
        const char* what;
        Row row;             // put under 1002, before 1122
        QString named;       // empty: silent
    };
    const Case cases[] = {
        {"a code the import cannot read", Row{"1002（01）", "工商银行", "5000", "", "300", "50", "300", "50", "5250", ""},
         QStringLiteral("余额表中有 1 行有金额，却既没有作为科目导入，也不是科目下没有代码的辅助核算行，未能与导入结果核对：第 4 行 1002（01） 工商银行。")},
        {"an item row without a code", Row{"", "客户：甲公司", "5000", "", "300", "50", "300", "50", "5250", ""}, QString()},
        {"a row of sums", Row{"小计", "", "5000", "", "300", "50", "300", "50", "5250", ""}, QString()},
        {"a row holding zeros", Row{"1002（01）", "工商银行", "0", "", "", "", "", "", "0", ""}, QString()},
    };
    // 银行存款 without sub-accounts: the journal posts to 1002
    std::vector<Account> accounts;
    for (const Account& a : kAccounts)
        if (QByteArray(a.code) != "100201") accounts.push_back(a);
    std::vector<Line> lines = upTo(kLines, 1);
    for (Line& l : lines)
        if (QByteArray(l.code) == "100201") l.code = "1002";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> balance = balanceTable(accounts, lines, 1, Layout::DebitCredit);
        balance.insert(balance.begin() + 3, c.row);
        const Checked got = importInto(balance, journalTable(lines));
        ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
        ASSERT_TRUE(got.check.has_value());
        const QString& m = got.outcome.message;
        EXPECT_TRUE(got.check->differences.empty()) << qPrintable(m);
        EXPECT_EQ(got.outcome.differsFromExport, !c.named.isEmpty()) << qPrintable(m);
        EXPECT_EQ(m.startsWith(import::text::kImportDone), c.named.isEmpty()) << qPrintable(m);
        if (!c.named.isEmpty()) {
            EXPECT_TRUE(m.startsWith(QStringLiteral("导入结束，但导入结果未能与余额表全部核对：按序时账 2025 年 1 月末核对，余额表的 5 个科目都相同，但："))) << qPrintable(m);
            EXPECT_TRUE(m.contains(c.named)) << qPrintable(m);
        }
    }
}

// A table stating its period above the header is compared there: a journal of another year
// (picked by mistake) ends differing, naming its vouchers; a table over several months states
// its 本期 over all of them, and a figure that differs is named for that span. A table stating
// no span has a differing movement named for the month and since the journal's first month.
TEST(ExportCheck, ATableStatingItsPeriodIsComparedOverIt) {
    const std::vector<Line> both = upTo(kLines, 2);
    // the journal's lines a year early
    std::vector<Row> lastYear = journalTable(both);
    for (std::size_t i = 1; i < lastYear.size(); ++i) lastYear[i][0].replace(QStringLiteral("2025-"), QStringLiteral("2024-"));
    auto titled = [](std::vector<Row> rows, const QString& title) {
        rows.insert(rows.begin(), {Row{"科目余额表"}, Row{title}});
        return rows;
    };
    {
        SCOPED_TRACE("a journal outside the stated year");
        const Checked got = importInto(titled(balanceTable(kAccounts, both, 2, Layout::DebitCredit, false, 1), QStringLiteral("期间：2025年1期至2025年2期")),
                                       lastYear);
        ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
        ASSERT_TRUE(got.check.has_value());
        EXPECT_TRUE(got.outcome.differsFromExport);
        EXPECT_EQ(got.check->year, 2025);
        EXPECT_EQ(got.check->month, 2);
        EXPECT_EQ(got.check->outsideVouchers, 4);
        EXPECT_TRUE(got.outcome.message.contains(QStringLiteral("序时账中有 4 张凭证不在余额表的 2025 年度内"))) << qPrintable(got.outcome.message);
        EXPECT_TRUE(got.outcome.message.contains(QStringLiteral("2024-01-05 记-1"))) << qPrintable(got.outcome.message);
    }
    {
        SCOPED_TRACE("January to February, 本期 over both");
        const Checked got = importInto(titled(balanceTable(kAccounts, both, 2, Layout::DebitCredit, false, 1), QStringLiteral("2025年1月-2025年2月")),
                                       journalTable(both));
        ASSERT_TRUE(got.check.has_value());
        EXPECT_EQ(got.check->result, import::ExportCheck::Result::Agrees) << qPrintable(got.outcome.message);
        EXPECT_EQ(got.check->month, 2);
    }
    {
        SCOPED_TRACE("a voucher of the next year beside the stated period's");
        std::vector<Row> beyond = journalTable(both);
        beyond.push_back({"'2026-01-10", "1", "摘要", "1001", "库存现金", "10.00", ""});
        beyond.push_back({"", "", "", "5001", "主营业务收入", "", "10.00"});
        const Checked got = importInto(titled(balanceTable(kAccounts, both, 2, Layout::DebitCredit, false, 1), QStringLiteral("2025年1月-2025年2月")), beyond);
        ASSERT_TRUE(got.check.has_value());
        EXPECT_TRUE(got.check->differences.empty()) << qPrintable(got.outcome.message);
        EXPECT_TRUE(got.outcome.differsFromExport);
        EXPECT_TRUE(got.outcome.message.startsWith(QStringLiteral("导入结束，但导入结果未能与余额表全部核对："))) << qPrintable(got.outcome.message);
        EXPECT_TRUE(got.outcome.message.contains(QStringLiteral("序时账中有 1 张凭证不在余额表的 2025 年度内"))) << qPrintable(got.outcome.message);
        EXPECT_TRUE(got.outcome.message.contains(QStringLiteral("2026-01-10 记-1"))) << qPrintable(got.outcome.message);
    }
    {
        SCOPED_TRACE("January to February, 工商银行's February line left out");
        const Checked got = importInto(titled(balanceTable(kAccounts, both, 2, Layout::DebitCredit, false, 1), QStringLiteral("2025年1-2月")),
                                       journalTable(without(both, 6)));
        ASSERT_TRUE(got.check.has_value());
        EXPECT_EQ(got.check->month, 2);
        EXPECT_TRUE(got.outcome.message.contains(QStringLiteral("\n    100201 工商银行：期末余额 借 5,370.00，导入后 借 5,250.00；本期借方 420.00，导入后 300.00；")))
            << qPrintable(got.outcome.message);
    }
    {
        SCOPED_TRACE("February's table stating no period, 工商银行's February line left out");
        const Checked got = importInto(balanceTable(kAccounts, both, 2, Layout::DebitCredit, false, 1), journalTable(without(both, 6)));
        ASSERT_TRUE(got.check.has_value());
        EXPECT_TRUE(got.outcome.message.contains(QStringLiteral("\n    100201 工商银行：期末余额 借 5,370.00，导入后 借 5,250.00；本期借方 420.00，导入后 0.00（自 2025 年 1 月起为 300.00）")))
            << qPrintable(got.outcome.message);
    }
}

} // namespace exportchecktest

namespace exportchecktest {

// ---- the data check's rules on the set written ----------------------------------------------

// The balance table gives a parent's opening but not the children the journal posts to (a
// table exported a level above the journal's): the import cannot know how the opening splits,
// and names the parent, its opening, the children and what the user has to enter, in place of
// 导入完成. A parent without an opening stays silent.
TEST(ImportSetCheck, AnOpeningOverChildrenOnlyTheJournalBroughtIsNamed) {
    struct Case {
        const char* what;
        std::vector<Account> accounts;
        std::vector<Line> lines;
        QStringList says;   // empty: no finding
    };
    const Case cases[] = {
        {"a parent listed down to its second level",
         {{"1001", "库存现金", 100000}, {"1002", "银行存款", 500000}, {"100201", "工商银行", 500000}, {"1221", "其他应收款", 30000},
          {"122101", "备用金", 30000}, {"4001", "实收资本", -630000}},
         {{1, 5, "1", "12210101", "其他应收款-备用金-张三", 10000, 0}, {1, 5, "1", "1001", "库存现金", 0, 10000},
          {1, 9, "2", "1001", "库存现金", 5000, 0}, {1, 9, "2", "12210102", "其他应收款-备用金-李四", 0, 5000}},
         {"\n    122101 备用金（科目设置表第 ", "行）：余额表给出其期初余额 借 300.00，没有列出其下级科目；序时账用到的下级科目 12210101 ", "、12210102 ",
          "已添加到科目设置表，期初余额为 0。余额表没有说明这笔期初余额如何分到这些下级科目：请在科目设置表中填入它们的期初余额（P、Q 列），"
          "使下级科目期初余额合计等于 122101 的期初余额 借 300.00"}},
        {"a parent listing one child, the journal bringing another",
         {{"1001", "库存现金", 100000}, {"1002", "银行存款", 500000}, {"100201", "工商银行", 300000}, {"4001", "实收资本", -600000}},
         {{1, 5, "1", "100202", "银行存款-建设银行", 10000, 0}, {1, 5, "1", "1001", "库存现金", 0, 10000}},
         {"\n    1002 银行存款（科目设置表第 ", "余额表给出其期初余额 借 5,000.00，所列下级科目的期初余额合计 借 3,000.00；序时账用到的下级科目 100202 ",
          "余额表没有说明差额 借 2,000.00 如何分到这些下级科目"}},
        {"a parent without an opening", kAccounts,
         {{1, 5, "1", "112201", "应收账款-甲", 10000, 0}, {1, 5, "1", "112202", "应收账款-乙", 0, 10000}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Checked got = importInto(balanceTable(c.accounts, c.lines, 1, Layout::DebitCredit), journalTable(c.lines));
        ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
        ASSERT_TRUE(got.setCheck.has_value());
        const QString& m = got.outcome.message;
        EXPECT_EQ(got.outcome.failsDataCheck, !c.says.isEmpty()) << qPrintable(m);
        EXPECT_EQ(got.setCheck->unsplit.size(), c.says.isEmpty() ? 0u : 1u);
        EXPECT_EQ(got.setCheck->findingCount, 0) << qPrintable(got.setCheck->findings.join(QLatin1Char('\n')));
        EXPECT_EQ(m.startsWith(QStringLiteral("导入结束，但导入后的账套通不过数据检查：")), !c.says.isEmpty()) << qPrintable(m);
        EXPECT_EQ(m.contains(import::text::kImportDone), c.says.isEmpty()) << qPrintable(m);
        for (const QString& s : c.says) EXPECT_TRUE(m.contains(s)) << qPrintable(s) << "\n" << qPrintable(m);
    }
}

// What else the data check refuses in the set written heads the last message as the check words
// it, in place of 导入完成: a voucher out of balance, a parent whose opening its listed children do
// not make up, first-level openings whose debits and credits differ, lines whose dates go back.
TEST(ImportSetCheck, WhatTheDataCheckRefusesHeadsTheMessage) {
    const std::vector<Line> january = upTo(kLines, 1);
    struct Case {
        const char* what;
        std::vector<Account> accounts;
        std::vector<Line> lines;
        QString says;
    };
    const Case cases[] = {
        {"a voucher out of balance", kAccounts, without(january, 2), QStringLiteral("\n    凭证表 第 5 行 所在的凭证组可能借贷不平。")},
        {"openings that do not add up",
         {{"1001", "库存现金", 100000}, {"1002", "银行存款", 500000}, {"100201", "工商银行", 400000}, {"4001", "实收资本", -600000}},
         {{1, 5, "1", "100201", "银行存款-工商银行", 10000, 0}, {1, 5, "1", "1001", "库存现金", 0, 10000}},
         QStringLiteral("\n    科目设置表 第 4 行，科目代码 1002, 科目名称 银行存款 的期初余额与其下级科目期初余额合计值不一致。")},
        {"first-level openings out of balance",
         {{"1001", "库存现金", 110000}, {"1002", "银行存款", 500000}, {"100201", "工商银行", 500000}, {"4001", "实收资本", -600000}},
         {{1, 5, "1", "100201", "银行存款-工商银行", 10000, 0}, {1, 5, "1", "1001", "库存现金", 0, 10000}},
         QStringLiteral("\n    科目设置表中一级科目年初余额借方合计 6,100.00，贷方合计 6,000.00，借贷方合计值不平，差额 100.00。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Checked got = importInto(balanceTable(c.accounts, c.lines, 1, Layout::DebitCredit), journalTable(c.lines));
        ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
        ASSERT_TRUE(got.setCheck.has_value());
        EXPECT_TRUE(got.outcome.failsDataCheck);
        EXPECT_EQ(got.setCheck->findingCount, 1) << qPrintable(got.setCheck->findings.join(QLatin1Char('\n')));
        const QString& m = got.outcome.message;
        EXPECT_TRUE(m.contains(QStringLiteral("导入后的账套通不过数据检查：") + c.says)) << qPrintable(m);
        EXPECT_TRUE(m.contains(QStringLiteral("\n科目和凭证已照导入的结果写入账套"))) << qPrintable(m);
        EXPECT_FALSE(m.contains(import::text::kImportDone)) << qPrintable(m);
    }
    {
        SCOPED_TRACE("dates going back, the set alone");
        sheet::Application app;
        sheet::Workbook* wb = app.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/01reruzirizedudo2010.xlsm")));
        sheet::Worksheet& vouchers = *wb->Sheets(layout::kVoucherSheet);
        // 2025-02-03, 2025-01-05 and 2024-12-01, each a balanced voucher of two lines
        const double days[] = {45691, 45662, 45627};
        for (int i = 0; i < 6; ++i) {
            const int r = layout::kFirstDataRow + i;
            vouchers.Cells(r, layout::vcDate).setValue(sheet::CellValue::number(days[i / 2]));
            vouchers.Cells(r, layout::vcNumber).setValue(sheet::CellValue::text(QStringLiteral("记-1")));
            vouchers.Cells(r, layout::vcSummary).setValue(sheet::CellValue::text(QStringLiteral("摘要")));
            vouchers.Cells(r, layout::vcCode).setValue(sheet::CellValue::number(1001));
            vouchers.Cells(r, i % 2 ? layout::vcCredit : layout::vcDebit).setValue(sheet::CellValue::number(100));
        }
        const import::SetCheck found = import::checkImportedSet({wb, {}});
        EXPECT_TRUE(found.unsplit.empty());
        EXPECT_EQ(found.findings, QStringList({"凭证表第 5 行，日期中的月份小于上一行日期月份", "凭证表第 7 行，日期中的年份小于上一行日期年份"}));
        EXPECT_EQ(found.findingCount, 2);
    }
}

// A balance table covers one year: a journal running past it is compared within that year,
// and its vouchers outside it are named. February's voucher dated a year late (a posting date
// taken for the voucher's) no longer agrees at the journal's last month; a voucher of the next
// year beside a complete one is named, the rest silent.
TEST(ExportCheck, AJournalRunningPastTheTablesYearIsComparedWithinIt) {
    struct Case {
        const char* what;
        std::vector<Row> journal;
        import::ExportCheck::Result result;
        QString outside;   // the vouchers the message names
    };
    std::vector<Row> late = journalTable(kLines);
    for (std::size_t i = 1; i < late.size(); ++i)
        if (late[i][0].startsWith(QStringLiteral("'2025-02"))) late[i][0] = QStringLiteral("'2026-02-03");
    std::vector<Row> beyond = journalTable(kLines);
    beyond.push_back({"'2026-01-10", "1", "摘要", "1001", "库存现金", "10.00", ""});
    beyond.push_back({"", "", "", "5001", "主营业务收入", "", "10.00"});
    const Case cases[] = {
        {"February's voucher a year late", late, import::ExportCheck::Result::Differs, QStringLiteral("2026-02-03 记-1")},
        {"a voucher of the next year after the table's months", beyond, import::ExportCheck::Result::Agrees, QStringLiteral("2026-01-10 记-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Checked got = importInto(balanceTable(kAccounts, kLines, 2, Layout::DebitCredit), c.journal);
        ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
        ASSERT_TRUE(got.check.has_value());
        EXPECT_EQ(got.check->result, c.result);
        EXPECT_EQ(got.check->year, 2025);
        EXPECT_EQ(got.check->outsideVouchers, 1);
        EXPECT_EQ(got.outcome.differsFromExport, c.result == import::ExportCheck::Result::Differs);
        const QString& m = got.outcome.message;
        EXPECT_TRUE(m.contains(QStringLiteral("序时账中有 1 张凭证不在余额表的 2025 年度内"))) << qPrintable(m);
        EXPECT_TRUE(m.contains(c.outside)) << qPrintable(m);
        EXPECT_EQ(m.startsWith(import::text::kImportDone), c.result == import::ExportCheck::Result::Agrees) << qPrintable(m);
    }
}

// The period a balance table states above its header, as exports write it; a date it was
// printed on is none.
TEST(ExportCheck, ThePeriodATableStatesAboveItsHeader) {
    struct Case {
        std::vector<Row> rows;
        std::pair<int, int> period;
    };
    const Case cases[] = {
        {{{"科目余额表"}, {"期间：2024年1月-2024年12月"}}, {2024, 12}},
        {{{"单位：甲公司", "", "会计期间：2024.03"}}, {2024, 3}},
        {{{"2024-06"}}, {2024, 6}},
        {{{"2024年度"}}, {2024, 12}},
        {{{"2024年 11 月"}, {"打印日期：2025-01-15"}}, {2024, 11}},
        {{{"科目余额表"}}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.rows.front().join(QLatin1Char('|'))));
        sheet::Application app;
        std::vector<Row> rows = c.rows;
        rows.push_back({"科目编码", "科目名称", "期初借方", "期初贷方"});
        const sheet::Worksheet& ws = importtest::stagedSheet(app, import::text::kStagedBalanceSheet, rows);
        EXPECT_EQ(import::statedPeriod(ws, int(rows.size())), c.period);
    }
}

// An item's row with a code of its own under an account ("9001 张伟" under 1122, the journal
// bracketing [9001] as an item's) comes in as an account with no opening, so every opening stays
// whole; the data check still refuses where it stands (a level-1 code without report lines, a
// an account posted to that is no leaf any more), and so does the import's last message. A code
// of another account's (100299) is written under that account, as 科目设置表 lists its codes in
// order, where the data check passes it: the message names it as an item's row not compared.
TEST(ImportSetCheck, AnItemRowWithACodeIsJudgedWhereItStands) {
    struct Case {
        const char* what;
        const char* code;
        QString says;
        bool refused = true;
    };
    const Case cases[] = {
        {"a code like a level-1 account's", "9001", QStringLiteral("行 V列【归属报表项目1】为空白，此处为必填项，请补充完整。")},
        {"a code of another account's", "100299", QStringLiteral("（【是否辅助核算代码】列为“是”）的 1 行未与余额表核对：100299 张伟。"), false},
        // in line under 1122, which then is no leaf for the journal's lines to post to
        {"a code one level under the account posted to", "112299", QStringLiteral("\n    凭证表 中第 7行 D列【科目编码】为非末级科目或其他错误值，请重新录入。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Line> lines = upTo(kLines, 1);
        const QString item = QStringLiteral("应收账款-[%1]张伟").arg(QString::fromUtf8(c.code));
        const QByteArray name = item.toUtf8();
        for (Line& l : lines)
            if (QByteArray(l.code) == "1122") l.name = name.constData();
        std::vector<Row> balance = balanceTable(kAccounts, lines, 1, Layout::DebitCredit);
        // under 1122 (row 5): its 120.00 by the one item
        balance.insert(balance.begin() + 5, Row{QString::fromUtf8(c.code), "张伟", "", "", "120", "", "120", "", "120", ""});
        const Checked got = importInto(balance, journalTable(lines));
        ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
        ASSERT_TRUE(got.setCheck.has_value());
        const QString& m = got.outcome.message;
        EXPECT_TRUE(got.setCheck->unsplit.empty());
        EXPECT_EQ(got.outcome.failsDataCheck, c.refused) << qPrintable(m);
        EXPECT_EQ(m.startsWith(QStringLiteral("导入结束，但导入后的账套通不过数据检查：\n    ")), c.refused) << qPrintable(m);
        EXPECT_TRUE(m.contains(c.says)) << qPrintable(m);
        EXPECT_FALSE(m.contains(QStringLiteral("期初余额与其下级科目期初余额合计值不一致"))) << qPrintable(m);
        EXPECT_FALSE(m.contains(QStringLiteral("借贷方合计值不平"))) << qPrintable(m);
        EXPECT_EQ(m.contains(import::text::kImportDone), !c.refused) << qPrintable(m);
    }
}

// A set with more findings than the message shows: the first twenty, the parents first, and
// how many more; the notes follow.
TEST(ImportSetCheck, TheMessageShowsTheFirstTwentyAndCountsTheRest) {
    import::SetCheck found;
    for (int i = 0; i < 25; ++i) {
        import::UnsplitOpening u;
        u.row = 3 + i;
        u.code = QString::number(100101 + i);
        u.name = QStringLiteral("明细");
        u.opening = common::Amount::fromCents(100);
        u.brought.push_back({u.code + QStringLiteral("01"), QStringLiteral("下级")});
        found.unsplit.push_back(u);
    }
    found.findings << QStringLiteral("凭证表 第 3 行 所在的凭证组可能借贷不平");
    found.findingCount = 3;
    const QString m = import::withSetCheck(import::text::kImportDone + QStringLiteral("\n\n其他提示"), found);
    EXPECT_EQ(m.count(QStringLiteral("余额表给出其期初余额 借 1.00")), 20) << qPrintable(m);
    EXPECT_FALSE(m.contains(QStringLiteral("借贷不平"))) << qPrintable(m);
    EXPECT_TRUE(m.contains(QStringLiteral("\n    另有 8 处未列出。"))) << qPrintable(m);
    EXPECT_TRUE(m.endsWith(QStringLiteral("可用【数据检查】再查。\n\n其他提示"))) << qPrintable(m);
}

} // namespace exportchecktest
