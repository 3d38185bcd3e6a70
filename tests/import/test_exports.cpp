// 开始导入 on exports as other programs write them, staged in the blank template: a balance
// table whose group captions are merged over their 借方 and 贷方, subtotal and total rows
// among the accounts and the journal's lines, dotted codes under a two-row header. The
// imported openings and voucher lines are compared with the source's figures.

#include "import/fullimport.h"
#include "import/messages.h"
#include "import/tidyup.h"
#include "import/totalrows.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "reportlines.h"
#include "stagedsheet.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/readers/cells.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cstring>
#include <map>
#include <tuple>

using importtest::Row;

namespace {

struct Set {
    sheet::Application app;
    sheet::Workbook* wb = nullptr;
    import::ImportColumnMap map;

    Set(const std::vector<Row>& balance, const QStringList& balanceMerges, const std::vector<Row>& journal,
        const QStringList& journalMerges = {}) {
        wb = app.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/01reruzirizedudo2010.xlsm")));
        sheet::Worksheet& b = *wb->Sheets(import::text::kStagedBalanceSheet);
        importtest::fillRows(b, balance);
        for (const QString& m : balanceMerges) b.RangeA1(m).Merge();
        sheet::Worksheet& j = *wb->Sheets(import::text::kStagedJournalSheet);
        importtest::fillRows(j, journal);
        for (const QString& m : journalMerges) j.RangeA1(m).Merge();
    }
    // `tidyUp`: with the account set's commands after the journal (the category refresh adds
    // the accounts the journal uses and the chart lacks); without, the report lines alone
    import::RunOutcome run(bool tidyUp = false) {
        import::ImportRun r(wb, map, ui::facadeTalk());
        import::FullImportOptions options;
        options.random01 = [] { return 0.0; };   // a drawn code is the first of its range
        options.tidyUp = tidyUp ? import::importTidyUp() : importtest::reportLinesAlone();
        return import::runImportSteps(import::importSteps(import::fullImportParts(options)), r);
    }
    // 科目设置表: code -> opening debit − credit in cents.
    std::map<QString, qint64> openings() const {
        const sheet::Worksheet& ws = *wb->findSheet(QStringLiteral("科目设置表"));
        std::map<QString, qint64> out;
        for (int r = 3; !layout::isBlank(ws.valueAt(r, 1)); ++r)
            out[readers::codeText(ws.valueAt(r, 1))] = qRound64(ws.valueAt(r, 16).asNumber() * 100) - qRound64(ws.valueAt(r, 17).asNumber() * 100);
        return out;
    }
    // 凭证表: number|code|debit|credit in cents, in order.
    QStringList lines() const {
        const sheet::Worksheet& ws = *wb->findSheet(QStringLiteral("凭证表"));
        QStringList out;
        for (int r = 3; !layout::isBlank(ws.valueAt(r, 1)); ++r)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(ws.valueAt(r, 2).asText(), readers::codeText(ws.valueAt(r, 4)))
                       .arg(qRound64(ws.valueAt(r, 6).asNumber() * 100))
                       .arg(qRound64(ws.valueAt(r, 7).asNumber() * 100));
        return out;
    }
    // 凭证表: date|number|code|debit|credit in cents, in order.
    QStringList datedLines() const {
        const sheet::Worksheet& ws = *wb->findSheet(QStringLiteral("凭证表"));
        QStringList out;
        const QStringList plain = lines();
        for (int i = 0; i < plain.size(); ++i) {
            const vb::DateValue d = ws.valueAt(3 + i, 1).asNumber();
            out << QStringLiteral("%1-%2|").arg(vb::Month(d)).arg(vb::Day(d)) + plain[i];
        }
        return out;
    }
    // 科目设置表's codes in its order.
    QStringList chartCodes() const {
        const sheet::Worksheet& ws = *wb->findSheet(QStringLiteral("科目设置表"));
        QStringList out;
        for (int r = 3; !layout::isBlank(ws.valueAt(r, 1)); ++r) out << readers::codeText(ws.valueAt(r, 1));
        return out;
    }
    QString structure() const { return layout::cellText(wb->findSheet(QStringLiteral("账套基础信息表"))->valueAt(65, 3)); }
};

// Balance rows: code, name, opening debit, opening credit, period debit and credit, year-to-date
// debit and credit (left empty), closing debit and credit (the opening's unless given).
Row account(const QString& code, const QString& name, const QString& debit, const QString& credit) {
    return {code, name, debit, credit, "", "", "", "", debit, credit};
}
Row account(const QString& code, const QString& name, const QString& debit, const QString& credit, const QString& closingDebit,
            const QString& closingCredit) {
    return {code, name, debit, credit, "", "", "", "", closingDebit, closingCredit};
}

// The usual two-row header: code and name merged over both rows, each group caption merged over
// its 借方 and 贷方.
const std::vector<Row> kMergedHeader{{"科目编码", "科目名称", "期初余额", "", "本期发生额", "", "本年累计", "", "期末余额", ""},
                                     {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方", "借方", "贷方"}};
const QStringList kMergedHeaderAreas{"A1:A2", "B1:B2", "C1:D1", "E1:F1", "G1:H1", "I1:J1"};

const Row kJournalHeader{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"};

} // namespace

TEST(TotalCaptions, SumsButNotAccountsNamedAfterThem) {
    for (const char* t : {"小计", "合计", "总 计", "本月合计", "本年累计", "累计", "本期累计：", "资产类合计", "合计（本币）"})
        EXPECT_TRUE(import::isTotalCaption(QString::fromUtf8(t))) << t;
    for (const char* t : {"", "累计折旧", "累计摊销", "会计科目", "1001", "以前年度累计盈余", "计提"})
        EXPECT_FALSE(import::isTotalCaption(QString::fromUtf8(t))) << t;
}

// A dotted table under the merged two-row header with a 小计 row after each class and a 合计
// row at its foot, and a journal whose 本月合计 and 本年累计 rows stand among its lines, the
// last of them below row 20: every opening and every line comes in, the rows of sums are left
// out and counted in the completion message.
TEST(ImportedExports, MergedTwoRowHeaderAndRowsOfSumsKeepEveryFigure) {
    std::vector<Row> balance = kMergedHeader;
    // closing at the journal's end, in February
    const std::vector<Row> accounts{account("1001", "库存现金", "100", "", "", "680.78"),
                                    account("1002", "银行存款", "1000.5", "", "1731.28", ""),
                                    account("1002.01", "工商银行", "600.25", "", "1381.03", ""),
                                    account("1002.02", "建设银行", "400.25", "", "350.25", ""),
                                    account("小计", "", "1100.5", ""),
                                    account("2202", "应付账款", "", "300", "", "250"),
                                    account("2202.01", "甲公司", "", "300", "", "250"),
                                    account("小计", "", "", "300"),
                                    account("4001", "实收资本", "", "800.5"),
                                    account("小计", "", "", "800.5"),
                                    account("合计", "", "1100.5", "1100.5")};
    balance.insert(balance.end(), accounts.begin(), accounts.end());

    std::vector<Row> journal{kJournalHeader};
    QStringList expected;
    for (int v = 1; v <= 12; ++v) {
        const QString day = QStringLiteral("'2025-01-%1").arg(v, 2, 10, QLatin1Char('0'));
        const QString amount = QStringLiteral("%1.%2").arg(v * 10).arg(v, 2, 10, QLatin1Char('0'));
        journal.push_back({day, QString::number(v), "存现", "1002.01", "工商银行", amount, ""});
        journal.push_back({"", "", "", "1001", "库存现金", "", amount});
        const qint64 cents = qRound64(amount.toDouble() * 100);
        expected << QStringLiteral("记-%1|100201|%2|0").arg(v).arg(cents) << QStringLiteral("记-%1|1001|0|%2").arg(v).arg(cents);
        if (v == 6) journal.push_back({"", "", "本月合计", "", "", "1000", "1000"});
    }
    journal.push_back({"", "", "本月合计", "", "", "780.78", "780.78"});
    journal.push_back({"", "", "", "", "本年累计", "780.78", "780.78"});
    journal.push_back({"'2025-02-01", "1", "付款", "2202.01", "甲公司", "50", ""});
    journal.push_back({"", "", "", "1002.02", "建设银行", "", "50"});
    expected << "记-1|220201|5000|0" << "记-1|100202|0|5000";

    ui::ScriptedAnswerer answers;
    Set set(balance, kMergedHeaderAreas, journal);
    const import::RunOutcome out = set.run();
    ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
    EXPECT_EQ(out.message, import::text::kImportDone + import::text::totalRowsLeftOut(4, 3));
    EXPECT_TRUE(out.message.contains(QStringLiteral("汇总行 7 行（余额表导入用 4 行，序时账导入用 3 行）")));
    const std::map<QString, qint64> want{{"1001", 10000},   {"1002", 100050}, {"100201", 60025}, {"100202", 40025},
                                         {"2202", -30000},  {"220201", -30000}, {"4001", -80050}};
    EXPECT_EQ(set.openings(), want);
    EXPECT_EQ(set.lines(), expected);
    EXPECT_EQ(set.structure(), QStringLiteral("422222"));
}

// Codes of three-digit levels (1122.001.010) under the merged two-row header, the journal's
// under a two-row header of its own: they keep their segments, 1122001010, and the structure
// 433222; the same table under a one-row header is renumbered into two-digit levels.
TEST(ImportedExports, DottedThreeDigitLevelsUnderATwoRowHeaderKeepTheirCodes) {
    const std::vector<Row> accounts{account("1122", "应收账款", "350", ""), account("1122.001", "华东", "350", ""),
                                    account("1122.001.010", "甲公司", "200", ""), account("1122.001.020", "乙公司", "150", ""),
                                    account("4001", "实收资本", "", "350")};
    const std::vector<Row> journal{{"日期", "凭证号", "摘要", "科目编码", "科目名称", "金额", ""},
                                   {"", "", "", "", "", "借方", "贷方"},
                                   {"'2025-01-05", "1", "收款", "1122.001.010", "甲公司", "", "20"},
                                   {"", "", "", "1122.001.020", "乙公司", "20", ""},
                                   {"'2025-01-06", "2", "收款", "1122.001.030", "丙公司", "5", ""},
                                   {"", "", "", "4001", "实收资本", "", "5"}};
    const QStringList journalMerges{"A1:A2", "B1:B2", "C1:C2", "D1:D2", "E1:E2", "F1:G1"};
    struct Case {
        const char* what;
        bool twoRows;
        std::map<QString, qint64> openings;
        QStringList lines;
        const char* structure;
    };
    const Case cases[] = {
        {"two-row header", true,
         {{"1122", 35000}, {"1122001", 35000}, {"1122001010", 20000}, {"1122001020", 15000}, {"4001", -35000}},
         {"记-1|1122001010|0|2000", "记-1|1122001020|2000|0", "记-2|1122001030|500|0", "记-2|4001|0|500"}, "433222"},
        {"one-row header", false,
         {{"1122", 35000}, {"112201", 35000}, {"11220101", 20000}, {"11220102", 15000}, {"4001", -35000}},
         {"记-1|11220101|0|2000", "记-1|11220102|2000|0", "记-2|11220180|500|0", "记-2|4001|0|500"}, "422222"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> balance = c.twoRows ? kMergedHeader
                                             : std::vector<Row>{{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "本年累计借方",
                                                                 "本年累计贷方", "期末借方", "期末贷方"}};
        balance.insert(balance.end(), accounts.begin(), accounts.end());
        ui::ScriptedAnswerer answers;
        Set set(balance, c.twoRows ? kMergedHeaderAreas : QStringList{}, journal, journalMerges);
        const import::RunOutcome out = set.run();
        ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
        EXPECT_EQ(set.openings(), c.openings);
        EXPECT_EQ(set.lines(), c.lines);
        EXPECT_EQ(set.structure(), QString::fromUtf8(c.structure));
    }
}

// Dotted codes as some exports pad or label them: a blank after a code of the balance table,
// a journal whose 科目编码 cells hold the code and the account's full name, or the code and a
// blank. Every line lands on the account of its code and no account is added.
TEST(ImportedExports, DottedCodesWithANameOrABlankAfterThemKeepTheirAccounts) {
    std::vector<Row> balance{{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "本年累计借方", "本年累计贷方", "期末借方",
                              "期末贷方"},
                             account("1002", "银行存款", "100", "", "130", ""),
                             account("'1002.01 ", "1002.01工商银行", "100", "", "130", ""),
                             account("1002.01.01", "基本户", "100", "", "130", ""),
                             account("4001", "实收资本", "", "100", "", "130")};
    const std::vector<Row> journal{{"日期", "凭证号", "摘要", "科目编码", "借方", "贷方"},
                                   {"'2025-01-05", "1", "存现", "'1002.01.01 银行存款-工商银行-基本户", "50", ""},
                                   {"", "", "", "'4001 实收资本", "", "50"},
                                   {"'2025-01-06", "2", "付款", "'1002.01.01 ", "", "20"},
                                   {"", "", "", "'4001 ", "20", ""}};
    ui::ScriptedAnswerer answers;
    Set set(balance, {}, journal);
    const import::RunOutcome out = set.run();
    ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
    EXPECT_EQ(out.message, import::text::kImportDone);
    const std::map<QString, qint64> want{{"1002", 10000}, {"100201", 10000}, {"10020101", 10000}, {"4001", -10000}};
    EXPECT_EQ(set.openings(), want);
    EXPECT_EQ(set.lines(), QStringList({"记-1|10020101|5000|0", "记-1|4001|0|5000", "记-2|10020101|0|2000", "记-2|4001|2000|0"}));
    // the padded code's name freed of the code that leads it
    EXPECT_EQ(layout::cellText(set.wb->findSheet(QStringLiteral("科目设置表"))->valueAt(4, 3)), QStringLiteral("工商银行"));
}

namespace {

// A small book as an export states it: a dozen accounts with the year's openings (1002 and its
// bank a negative debit, 应付账款 a debit on a credit account) and vouchers over the year.
struct BookAccount {
    const char* code;
    const char* name;
    qint64 opening;   // cents, debit − credit
};
const BookAccount kBook[] = {
    {"1001", "库存现金", 120000},  {"1002", "银行存款", -50000},  {"100201", "工商银行", -50000}, {"1122", "应收账款", 300000},
    {"1403", "原材料", 80000},     {"2202", "应付账款", 30000},   {"2221", "应交税费", -20000},   {"3001", "实收资本", -460000},
    {"5001", "主营业务收入", 0},   {"5602", "管理费用", 0},       {"560201", "办公费", 0},        {"560202", "差旅费", 0},
};

struct BookLine {
    int month, day, number;
    const char* code;
    qint64 amount;   // cents: positive a debit, negative a credit
};
const BookLine kBookLines[] = {
    {1, 5, 1, "1122", 113000},    {1, 5, 1, "5001", -100000}, {1, 5, 1, "2221", -13000},
    {1, 10, 2, "100201", 113000}, {1, 10, 2, "1122", -113000},
    {6, 15, 1, "560201", 25050},  {6, 15, 1, "1001", -25050},   {6, 20, 2, "560202", 80000}, {6, 20, 2, "1403", -80000},
    {12, 20, 1, "2202", 10000},   {12, 20, 1, "100201", -10000},
};

QString bookName(const QString& code) {
    for (const BookAccount& a : kBook)
        if (code == QString::fromUtf8(a.code)) return QString::fromUtf8(a.name);
    return {};
}

QString cents(qint64 c) { return QString::number(double(c) / 100.0, 'f', 2); }

// The account's lines of the months from `first` to `last`, its sub-accounts' included.
std::pair<qint64, qint64> movements(const QString& code, int first, int last) {
    qint64 debit = 0, credit = 0;
    for (const BookLine& l : kBookLines)
        if (l.month >= first && l.month <= last && QString::fromUtf8(l.code).startsWith(code)) (l.amount > 0 ? debit : credit) += std::abs(l.amount);
    return {debit, credit};
}

// A balance as exports write it: an asset's on the debit side with its sign (1002 at −500.00),
// another account's on the side it stands (应付账款's debit); as the pair of debit and credit
// cells, or as a side and one figure.
Row twoSides(const QString& code, qint64 net) {
    if (code.startsWith(QLatin1Char('1')) || (net > 0)) return {net ? cents(net) : QString(), QString()};
    return {QString(), net ? cents(-net) : QString()};
}
Row sideAndFigure(const QString& code, qint64 net) {
    if (code.startsWith(QLatin1Char('1')) || net > 0) return {QStringLiteral("借"), cents(net)};
    return {net ? QStringLiteral("贷") : QStringLiteral("平"), cents(-net)};
}

enum class BalanceLayout {
    TwoSides,           // 期初借方 期初贷方 本期借方 本期贷方 期末借方 期末贷方, January's
    DirectionTwice,     // 余额方向 期初余额 本期借方 本期贷方 余额方向 期末余额, January's
    YearAndMonth,       // December's: 年初借方 年初贷方 期初借方 期初贷方 本期… 期末… (原材料 used up in June
                        // has its year opening alone)
};

std::vector<Row> bookBalance(BalanceLayout layout) {
    const int month = layout == BalanceLayout::YearAndMonth ? 12 : 1;
    std::vector<Row> rows;
    if (layout == BalanceLayout::TwoSides)
        rows.push_back({"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"});
    else if (layout == BalanceLayout::DirectionTwice)
        rows.push_back({"科目编码", "科目名称", "余额方向", "期初余额", "本期借方", "本期贷方", "余额方向", "期末余额"});
    else
        rows.push_back({"科目编码", "科目名称", "年初借方", "年初贷方", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"});
    for (const BookAccount& a : kBook) {
        const QString code = QString::fromUtf8(a.code);
        const auto [beforeDebit, beforeCredit] = movements(code, 1, month - 1);
        const auto [debit, credit] = movements(code, month, month);
        const qint64 opening = a.opening + beforeDebit - beforeCredit;
        const qint64 closing = opening + debit - credit;
        const Row period{debit ? cents(debit) : QString(), credit ? cents(credit) : QString()};
        Row row{code, QString::fromUtf8(a.name)};
        if (layout == BalanceLayout::DirectionTwice) {
            row << sideAndFigure(code, opening) << period << sideAndFigure(code, closing);
        } else if (layout == BalanceLayout::TwoSides) {
            row << twoSides(code, opening) << period << twoSides(code, closing);
        } else {
            row << twoSides(code, a.opening) << twoSides(code, opening) << period << twoSides(code, closing);
        }
        rows.push_back(row);
    }
    return rows;
}

enum class JournalLayout {
    DebitCredit,   // 借方 贷方
    Direction,     // a direction column headed as given, and one amount column
    Signed,        // one amount column, credits negative
    Unsigned,      // one amount column, every amount positive, no direction
};

std::vector<Row> bookJournal(JournalLayout layout, const QString& directionHeading = {}, const QString& amountHeading = QStringLiteral("金额")) {
    Row header{"日期", "凭证号", "摘要", "科目编码", "科目名称"};
    if (layout == JournalLayout::DebitCredit) header << "借方" << "贷方";
    else if (layout == JournalLayout::Direction) header << directionHeading << amountHeading;
    else header << amountHeading;
    std::vector<Row> rows{header};
    for (const BookLine& l : kBookLines) {
        const QString code = QString::fromUtf8(l.code);
        Row row{QStringLiteral("'2025-%1-%2").arg(l.month, 2, 10, QLatin1Char('0')).arg(l.day, 2, 10, QLatin1Char('0')), QString::number(l.number), "摘要", code,
                bookName(code)};
        const QString amount = cents(std::abs(l.amount));
        if (layout == JournalLayout::DebitCredit) row << (l.amount > 0 ? amount : QString()) << (l.amount < 0 ? amount : QString());
        else if (layout == JournalLayout::Direction) row << (l.amount > 0 ? QStringLiteral("借") : QStringLiteral("贷")) << amount;
        else row << (layout == JournalLayout::Signed ? cents(l.amount) : amount);
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// The small book in the columns real exports use: whatever the layout, every account opens at
// the book's year opening (a December table's 年初, not its 期初) and every line comes in with
// its amount on its side. A journal whose amounts cannot be read stops naming the column and the
// headings looked for, and nothing is written.
TEST(ImportedExports, AmountsAndOpeningsFromTheColumnsRealExportsUse) {
    // accounts without any figure in the table are left out by the tidying
    auto opened = [](std::map<QString, qint64> all) {
        std::erase_if(all, [](const auto& account) { return account.second == 0; });
        return all;
    };
    std::map<QString, qint64> openings;
    for (const BookAccount& a : kBook) openings[QString::fromUtf8(a.code)] = a.opening;
    openings = opened(openings);
    QStringList lines;
    for (const BookLine& l : kBookLines)
        lines << QStringLiteral("记-%1|%2|%3|%4").arg(l.number).arg(QString::fromUtf8(l.code)).arg(std::max<qint64>(l.amount, 0)).arg(std::max<qint64>(-l.amount, 0));
    struct Case {
        const char* what;
        BalanceLayout balance;
        std::vector<Row> journal;
        const char* stop;   // empty: imported
    };
    const Case cases[] = {
        {"two sides, 借方 and 贷方", BalanceLayout::TwoSides, bookJournal(JournalLayout::DebitCredit), ""},
        {"余额方向 before each balance", BalanceLayout::DirectionTwice, bookJournal(JournalLayout::DebitCredit), ""},
        {"年初 and 期初 of December", BalanceLayout::YearAndMonth, bookJournal(JournalLayout::DebitCredit), ""},
        {"借 / 贷 and 金额", BalanceLayout::TwoSides, bookJournal(JournalLayout::Direction, "借 / 贷"), ""},
        {"借贷方向 and 本币金额", BalanceLayout::DirectionTwice, bookJournal(JournalLayout::Direction, "借贷方向", "本币金额"), ""},
        {"借贷 and 金额", BalanceLayout::YearAndMonth, bookJournal(JournalLayout::Direction, "借贷"), ""},
        {"a signed 金额", BalanceLayout::DirectionTwice, bookJournal(JournalLayout::Signed), ""},
        {"an unsigned 金额 without a direction", BalanceLayout::TwoSides, bookJournal(JournalLayout::Unsigned),
         "F 列“金额”是唯一的金额列，未识别到借贷方向列（列标题为 方向、借贷方向、借/贷"},
        {"a direction under a heading not known", BalanceLayout::TwoSides, bookJournal(JournalLayout::Direction, "记账方向"),
         "G 列“金额”是唯一的金额列"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ScriptedAnswerer answers;
        Set set(bookBalance(c.balance), {}, c.journal);
        const import::RunOutcome out = set.run();
        const QString said = answers.messages().join(QLatin1Char('\n'));
        if (*c.stop) {
            EXPECT_FALSE(out.completed);
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.stop))) << qPrintable(said);
            EXPECT_FALSE(said.contains(import::text::kImportDone)) << qPrintable(said);
            EXPECT_TRUE(set.lines().isEmpty());
            continue;
        }
        ASSERT_TRUE(out.completed) << qPrintable(said);
        EXPECT_EQ(opened(set.openings()), openings);
        EXPECT_EQ(set.lines(), lines);
    }
}

namespace {

// The journal's lines (its header kept) ordered by the cells of the columns given, in turn, as
// a program that sorts its export does; rows that tie keep their order.
std::vector<Row> sortedBy(std::vector<Row> rows, std::vector<int> columns) {
    std::stable_sort(rows.begin() + 1, rows.end(), [&](const Row& a, const Row& b) {
        for (int c : columns)
            if (a[c] != b[c]) return a[c] < b[c];
        return false;
    });
    return rows;
}

} // namespace

// A journal sorted by account then date, or by date alone (a day's vouchers interleaved), as
// some programs export one: each voucher's lines are gathered in the order the export lists
// them, the vouchers in date and number order (the numbers restart each month), so that every
// voucher balances and no month goes back; the import ends as for the book's own order.
TEST(ImportedExports, AJournalSortedByAccountOrByDateAloneImportsItsVouchers) {
    std::map<QString, qint64> openings;
    for (const BookAccount& a : kBook)
        if (a.opening) openings[QString::fromUtf8(a.code)] = a.opening;
    // each voucher's lines as the sorted export lists them: by account
    std::vector<BookLine> byVoucher(std::begin(kBookLines), std::end(kBookLines));
    std::stable_sort(byVoucher.begin(), byVoucher.end(), [](const BookLine& a, const BookLine& b) {
        return std::tie(a.month, a.day, a.number) != std::tie(b.month, b.day, b.number)
                   ? std::tie(a.month, a.day, a.number) < std::tie(b.month, b.day, b.number)
                   : std::strcmp(a.code, b.code) < 0;
    });
    QStringList lines;
    for (const BookLine& l : byVoucher)
        lines << QStringLiteral("记-%1|%2|%3|%4").arg(l.number).arg(QString::fromUtf8(l.code)).arg(std::max<qint64>(l.amount, 0)).arg(std::max<qint64>(-l.amount, 0));
    const std::vector<Row> twoColumns = bookJournal(JournalLayout::DebitCredit);
    const std::vector<Row> signedColumn = bookJournal(JournalLayout::Signed);
    const struct {
        const char* what;
        std::vector<Row> journal;
    } cases[] = {
        {"借方 and 贷方 by account, then date", sortedBy(twoColumns, {3, 0})},
        {"借方 and 贷方 by date alone", sortedBy(sortedBy(twoColumns, {3}), {0})},
        // the signed reading weighs the vouchers as the import gathers them
        {"a signed 金额 by account, then date", sortedBy(signedColumn, {3, 0})},
        {"借 / 贷 and 金额 by date alone", sortedBy(sortedBy(bookJournal(JournalLayout::Direction, "借 / 贷"), {3}), {0})},
    };
    QString asExported;   // the message of the journal in the book's order
    {
        ui::ScriptedAnswerer answers;
        Set set(bookBalance(BalanceLayout::TwoSides), {}, twoColumns);
        asExported = set.run(true).message;
        // every voucher whole and in order; 5602, which the journal brings under its child's name
        // 办公费, gets no report lines, and the last message says so as the data check would
        ASSERT_TRUE(asExported.startsWith(QStringLiteral("导入结束，但导入后的账套通不过数据检查：\n    科目设置表 中第 12行 V列【归属报表项目1】为空白")))
            << qPrintable(asExported);
        ASSERT_FALSE(asExported.contains(QStringLiteral("借贷不平"))) << qPrintable(asExported);
        ASSERT_FALSE(asExported.contains(QStringLiteral("小于上一行日期"))) << qPrintable(asExported);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ScriptedAnswerer answers;
        Set set(bookBalance(BalanceLayout::TwoSides), {}, c.journal);
        const import::RunOutcome out = set.run(true);
        ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
        EXPECT_EQ(out.message, asExported) << qPrintable(out.message) << "\n" << qPrintable(asExported);
        EXPECT_FALSE(out.message.contains(QStringLiteral("借贷不平"))) << qPrintable(out.message);
        std::map<QString, qint64> opened = set.openings();
        std::erase_if(opened, [](const auto& account) { return account.second == 0; });
        EXPECT_EQ(opened, openings);
        EXPECT_EQ(set.lines(), lines);
    }
}

namespace {

const Row kOneRowHeader{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "本年累计借方", "本年累计贷方", "期末借方", "期末贷方"};

} // namespace

// Dotted codes typed as numbers lose the zero at their end (1002.10 is the number 1002.1): in the
// journal beside a table that writes them as text, and in both files. Each stays its account.
TEST(ImportedExports, DottedCodesTypedAsNumbersKeepTheirAccounts) {
    struct Case {
        const char* what;
        std::vector<Row> accounts;
        std::map<QString, qint64> openings;
    };
    const Case cases[] = {
        {"the journal's numbers beside the table's texts",
         {account("'1001", "库存现金", "1000", ""), account("'1002", "银行存款", "500", ""), {"'1002.01", "工行"},
          account("'1002.10", "建行", "500", ""), account("'4001", "实收资本", "", "1500")},
         {{"1001", 100000}, {"1002", 50000}, {"100210", 50000}, {"4001", -150000}}},
        {"numbers in both files",
         {account("1001", "库存现金", "1000", ""), account("1002", "银行存款", "500", ""), account("1002.01", "工行", "300", ""),
          account("1002.1", "建行", "200", ""), account("4001", "实收资本", "", "1500")},
         {{"1001", 100000}, {"1002", 50000}, {"100201", 30000}, {"100210", 20000}, {"4001", -150000}}},
    };
    const std::vector<Row> journal{kJournalHeader,
                                   {"'2025-01-05", "1", "存现", "1002.1", "建行", "200", ""},
                                   {"", "", "", "1001", "库存现金", "", "200"},
                                   {"'2025-01-06", "2", "转账", "1002.01", "工行", "50", ""},
                                   {"", "", "", "1002.1", "建行", "", "50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> balance{kOneRowHeader};
        balance.insert(balance.end(), c.accounts.begin(), c.accounts.end());
        ui::ScriptedAnswerer answers;
        Set set(balance, {}, journal);
        const import::RunOutcome out = set.run();
        ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
        EXPECT_EQ(set.openings(), c.openings);
        EXPECT_EQ(set.lines(), QStringList({"记-1|100210|20000|0", "记-1|1001|0|20000", "记-2|100201|5000|0", "记-2|100210|0|5000"}));
        // 工行 of the table, its row without amounts or not, is no account the table lacks
        EXPECT_FALSE(out.message.contains(QStringLiteral("余额表中没有的"))) << qPrintable(out.message);
    }
}

// An account whose row the tidying deleted for holding no amounts, used by the journal: the
// category refresh adds it, and the message says the table holds it on a row without amounts.
// Its code as the table means it, written as text or typed as a number (1002.10 as 1002.1), and
// also where it is the table's only dotted code.
TEST(ImportedExports, AnAccountOfARowWithoutAmountsIsNotCalledMissing) {
    struct Case {
        const char* what;
        std::vector<Row> accounts;   // between 库存现金 and 实收资本, 500 on the debit side
        QString journalCode;         // the deleted row's account as the journal writes it
        QString added;               // its code and name in the message
        int held = 1;                // the accounts of deleted rows the message lists (a parent added with its child)
    };
    const Case cases[] = {
        {"digits", {account("'1002", "银行存款", "500", ""), {"'100201", "工行"}, account("'100202", "建行", "500", "")}, "'100201", "100201 工行"},
        {"dotted", {account("'1002", "银行存款", "500", ""), {"'1002.01", "工行"}, account("'1002.02", "建行", "500", "")}, "'1002.01", "100201 工行"},
        {"dotted numbers, the deleted one without its zero",
         {account("1002", "银行存款", "500", ""), account("1002.01", "建行", "500", ""), {"1002.1", "工行"}}, "1002.1", "100210 工行"},
        {"the table's only dotted code on a row without amounts", {account("'1002", "银行存款", "500", ""), {"'1002.10", "工行"}}, "1002.1", "100210 工行"},
        {"the only dotted code a number, its parent's row deleted too", {account("1122", "应收账款", "500", ""), {"1002", "银行存款"}, {"1002.1", "工行"}},
         "1002.1", "100201 工行", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> balance{kOneRowHeader, account("'1001", "库存现金", "1000", "")};
        balance.insert(balance.end(), c.accounts.begin(), c.accounts.end());
        balance.push_back(account("'4001", "实收资本", "", "1500"));
        const std::vector<Row> journal{kJournalHeader,
                                       {"'2025-01-05", "1", "存现", c.journalCode, "工行", "200", ""},
                                       {"", "", "", "'1001", "库存现金", "", "200"},
                                       {"'2025-01-06", "2", "付款", "'6602", "管理费用", "30", ""},
                                       {"", "", "", "'1001", "库存现金", "", "30"}};
        ui::ScriptedAnswerer answers;
        Set set(balance, {}, journal);
        const import::RunOutcome out = set.run(true);
        ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
        const QString code = c.added.section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(set.lines(), QStringList({"记-1|" + code + "|20000|0", "记-1|1001|0|20000", "记-2|6602|3000|0", "记-2|1001|0|3000"}));
        EXPECT_TRUE(out.message.contains(QStringLiteral("凭证用到而余额表中没有的 1 个科目已添加到科目设置表，请检查其名称、类别和余额方向：\n    6602")))
            << qPrintable(out.message);
        EXPECT_TRUE(out.message.contains(QStringLiteral("余额表中没有金额的行在整理时已删去，凭证用到其中 %1 个科目，已按凭证添加到科目设置表，"
                                                        "请检查其名称、类别和余额方向：").arg(c.held)))
            << qPrintable(out.message);
        EXPECT_TRUE(out.message.contains(QStringLiteral("\n    ") + c.added)) << qPrintable(out.message);
    }
}

// A journal with an item column: the message says the item detail is not imported.
TEST(ImportedExports, TheMessageSaysItemDetailIsNotImported) {
    const std::vector<Row> balance{kOneRowHeader, account("'1001", "库存现金", "1000", ""), account("'1221", "其他应收款", "500", ""),
                                   account("'4001", "实收资本", "", "1500")};
    const std::vector<Row> journal{{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方", "辅助项"},
                                   {"'2025-01-05", "1", "借支", "'1221", "其他应收款", "200", "", "4001 张伟"},
                                   {"", "", "", "'1001", "库存现金", "", "200"}};
    ui::ScriptedAnswerer answers;
    Set set(balance, {}, journal);
    const import::RunOutcome out = set.run();
    ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
    EXPECT_TRUE(out.message.contains(QStringLiteral("辅助核算明细没有导入：序时账导入用 H 列“辅助项”没有读取。"))) << qPrintable(out.message);
    EXPECT_EQ(set.lines(), QStringList({"记-1|1221|20000|0", "记-1|1001|0|20000"}));
    {
        SCOPED_TRACE("a column for each kind of item");
        const std::vector<Row> kinds{{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方", "客户", "供应商", "部门", "项目", "职员"},
                                     {"'2025-01-05", "1", "借支", "'1221", "其他应收款", "200", "", "", "", "行政部", "", "张伟"},
                                     {"", "", "", "'1001", "库存现金", "", "200"}};
        ui::ScriptedAnswerer answers;
        Set set(balance, {}, kinds);
        const import::RunOutcome out = set.run();
        ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
        EXPECT_TRUE(out.message.contains(QStringLiteral("辅助核算明细没有导入：序时账导入用 H 列“客户”、序时账导入用 I 列“供应商”、序时账导入用 J 列“部门”、"
                                                        "序时账导入用 K 列“项目”、序时账导入用 L 列“职员”没有读取。")))
            << qPrintable(out.message);
    }
}

// A table listing an account once per currency (美元 and 本位币 rows): the stop says so,
// naming the currency column, before anything of the set is written.
TEST(ImportedExports, AnAccountOnRowsOfTwoCurrenciesStopsNamingTheColumn) {
    const std::vector<Row> balance{{"科目编码", "科目名称", "币种", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"},
                                   {"'1001", "库存现金", "本位币", "1000", "", "", "", "1000", ""},
                                   {"'1002", "银行存款", "美元", "70", "", "", "", "70", ""},
                                   {"'1002", "银行存款", "本位币", "500", "", "", "", "500", ""},
                                   {"'4001", "实收资本", "本位币", "", "1500", "", "", "", "1500"}};
    const std::vector<Row> journal{kJournalHeader, {"'2025-01-05", "1", "存现", "'1002", "银行存款", "200", ""}, {"", "", "", "'1001", "库存现金", "", "200"}};
    ui::ScriptedAnswerer answers;
    Set set(balance, {}, journal);
    const import::RunOutcome out = set.run();
    EXPECT_FALSE(out.completed);
    EXPECT_TRUE(answers.messages().join(QLatin1Char('\n')).contains(QStringLiteral("科目代码 1002 在工作表“余额表导入用”的第 3 行和第 4 行重复出现：两行的币种不同（C 列的币种：美元、本位币）")))
        << qPrintable(answers.messages().join(QLatin1Char('\n')));
    EXPECT_TRUE(set.lines().isEmpty());
}

// Codes written with hyphens, other punctuation or blanks between their parts, in the balance
// table and the journal alike (1002-01, 1002/01, 1002．01, 1122-03-01, "1002 01"): each account
// and each line keeps its code, by the rule dotted codes are read by, whichever way each file
// writes them, also where the journal's code cell holds the account's name after the code.
TEST(ImportedExports, CodesWithHyphensOrBlanksBetweenTheirPartsKeepTheirAccounts) {
    struct Case {
        const char* what;
        QString table, journal;   // the separators each file writes
        QString name = {};        // written after the journal's code, in its cell
    };
    const Case cases[] = {
        {"hyphens", "-", "-"},
        {"blanks", " ", " "},
        {"hyphens in the table, blanks in the journal", "-", " "},
        {"points in the table, hyphens in the journal", ".", "-"},
        {"slashes", "/", "/"},
        {"underscores", "_", "_"},
        {"full-width points", QStringLiteral("．"), QStringLiteral("．")},
        {"middle dots", QStringLiteral("·"), QStringLiteral("·")},
        {"a slash between blanks in the table, a full-width hyphen in the journal", " / ", QStringLiteral("－")},
        {"the journal's code and name in one cell", "/", "/", QStringLiteral(" 银行存款/明细")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto code = [](const QString& sep, const QStringList& parts, const QString& name = {}) { return QStringLiteral("'") + parts.join(sep) + name; };
        const std::vector<Row> balance{kOneRowHeader,
                                       account("'1001", "库存现金", "1000", "", "950", ""),
                                       account("'1002", "银行存款", "500", "", "570", ""),
                                       account(code(c.table, {"1002", "01"}), "工商银行", "300", "", "350", ""),
                                       account(code(c.table, {"1002", "02"}), "建设银行", "200", "", "220", ""),
                                       account("'1122", "应收账款", "100", "", "80", ""),
                                       account(code(c.table, {"1122", "03"}), "华东", "100", "", "80", ""),
                                       account(code(c.table, {"1122", "03", "01"}), "甲公司", "100", "", "80", ""),
                                       account("'4001", "实收资本", "", "1600", "", "1600")};
        const std::vector<Row> journal{kJournalHeader,
                                       {"'2025-01-05", "1", "存现", code(c.journal, {"1002", "01"}, c.name), "工商银行", "50", ""},
                                       {"", "", "", "'1001", "库存现金", "", "50"},
                                       {"'2025-01-06", "2", "收款", code(c.journal, {"1002", "02"}, c.name), "建设银行", "20", ""},
                                       {"", "", "", code(c.journal, {"1122", "03", "01"}, c.name), "甲公司", "", "20"}};
        ui::ScriptedAnswerer answers;
        Set set(balance, {}, journal);
        const import::RunOutcome out = set.run();
        ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
        EXPECT_EQ(out.message, import::text::kImportDone) << qPrintable(out.message);
        const std::map<QString, qint64> want{{"1001", 100000}, {"1002", 50000},     {"100201", 30000},   {"100202", 20000},
                                             {"1122", 10000},  {"112203", 10000},   {"11220301", 10000}, {"4001", -160000}};
        EXPECT_EQ(set.openings(), want);
        EXPECT_EQ(set.lines(), QStringList({"记-1|100201|5000|0", "记-1|1001|0|5000", "记-2|100202|2000|0", "记-2|11220301|0|2000"}));
    }
}

// A table sorted by its codes as numbers, as a spreadsheet's sort leaves it (every level-1 row,
// then level 2, then level 3): 科目设置表 lists each account under its parent all the same,
// and the set passes the data check's rules.
TEST(ImportedExports, ATableSortedByItsCodesAsNumbersWritesTheChartInCodeOrder) {
    const std::vector<Row> balance{kOneRowHeader,
                                   account("1001", "库存现金", "1000", "", "950", ""),
                                   account("1002", "银行存款", "500", "", "550", ""),
                                   account("1122", "应收账款", "100", "", "100", ""),
                                   account("4001", "实收资本", "", "1600", "", "1600"),
                                   account("100201", "工商银行", "300", "", "350", ""),
                                   account("100202", "建设银行", "200", "", "200", ""),
                                   account("112203", "华东", "100", "", "100", ""),
                                   account("11220301", "甲公司", "100", "", "100", "")};
    const std::vector<Row> journal{kJournalHeader,
                                   {"'2025-01-05", "1", "存现", "100201", "工商银行", "50", ""},
                                   {"", "", "", "1001", "库存现金", "", "50"}};
    ui::ScriptedAnswerer answers;
    Set set(balance, {}, journal);
    const import::RunOutcome out = set.run();
    ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
    EXPECT_EQ(out.message, import::text::kImportDone) << qPrintable(out.message);
    EXPECT_EQ(set.chartCodes(), QStringList({"1001", "1002", "100201", "100202", "1122", "112203", "11220301", "4001"}));
    EXPECT_EQ(set.lines(), QStringList({"记-1|100201|5000|0", "记-1|1001|0|5000"}));
}

// A table of leaf accounts only, or one whose parents' rows hold no amounts (deleted by the
// tidying): the import stops before it writes, naming each parent missing with a child under
// it, and says what to do.
TEST(ImportedExports, ATableWithoutItsParentsStopsNamingThem) {
    struct Case {
        const char* what;
        std::vector<Row> accounts;
        QString named;
    };
    const Case cases[] = {
        {"leaf accounts only",
         {account("1001", "库存现金", "1000", ""), account("100201", "工商银行", "300", ""), account("100202", "建设银行", "200", ""),
          account("11220301", "甲公司", "100", ""), account("4001", "实收资本", "", "1600")},
         import::text::parentsMissing(3, QStringLiteral("1002（其下级有 100201 工商银行）、1122（其下级有 11220301 甲公司）、112203（其下级有 11220301 甲公司）"))},
        {"parents without amounts",
         {account("1001", "库存现金", "1000", ""), {"1002", "银行存款"}, account("100201", "工商银行", "300", ""),
          account("100202", "建设银行", "200", ""), account("4001", "实收资本", "", "1500")},
         import::text::parentsMissing(1, QStringLiteral("1002（其下级有 100201 工商银行）"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> balance{kOneRowHeader};
        balance.insert(balance.end(), c.accounts.begin(), c.accounts.end());
        const std::vector<Row> journal{kJournalHeader,
                                       {"'2025-01-05", "1", "存现", "100201", "工商银行", "50", ""},
                                       {"", "", "", "1001", "库存现金", "", "50"}};
        ui::ScriptedAnswerer answers;
        Set set(balance, {}, journal);
        const QStringList chartBefore = set.chartCodes();
        const import::RunOutcome out = set.run();
        EXPECT_FALSE(out.completed);
        EXPECT_TRUE(answers.messages().contains(c.named)) << qPrintable(answers.messages().join(QLatin1Char('\n')));
        EXPECT_TRUE(set.lines().isEmpty());
        EXPECT_EQ(set.chartCodes(), chartBefore);
    }
}

// A journal whose voucher cells (日期, 凭证字, 凭证号 and 摘要, or 凭证字号 and 摘要) are merged
// down each voucher's lines within the rows the header is looked for in: the merges are no
// headings, and each merged cell's value is read on every row it covers.
TEST(ImportedExports, VoucherCellsMergedDownTheirLinesAreReadOnEachLine) {
    const std::vector<Row> balance{kOneRowHeader, account("1001", "库存现金", "1000", "", "1180", ""),
                                   account("1002", "银行存款", "500", "", "320", ""), account("4001", "实收资本", "", "1500", "", "1500")};
    struct Case {
        const char* what;
        Row header;
        bool wordColumn;   // 凭证字 and 凭证号 apart
    };
    const Case cases[] = {
        {"日期, 凭证字, 凭证号 and 摘要 merged", {"日期", "凭证字", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"}, true},
        {"日期, 凭证字号 and 摘要 merged", {"日期", "凭证字号", "摘要", "科目编码", "科目名称", "借方", "贷方"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> journal{c.header};
        QStringList merges, want;
        // vouchers of two and three lines, each moving 10 from the bank to cash and back
        for (int v = 1, row = 2; v <= 12; ++v) {
            const int count = v % 2 ? 2 : 3;
            const QString day = QStringLiteral("'2025-01-%1").arg(v, 2, 10, QLatin1Char('0'));
            for (int k = 0; k < count; ++k) {
                const bool first = k == 0;
                const QString code = k == 0 ? "1001" : "1002";
                const QString debit = k == 0 ? QString::number(10 * (count - 1)) : QString();
                const QString credit = k == 0 ? QString() : "10";
                Row r{first ? day : QString()};
                if (c.wordColumn) r << (first ? "记" : "") << (first ? QString::number(v) : QString());
                else r << (first ? QStringLiteral("记-%1").arg(v) : QString());
                r << (first ? QStringLiteral("调拨%1").arg(v) : QString()) << code << (k == 0 ? "库存现金" : "银行存款") << debit << credit;
                journal.push_back(r);
                want << QStringLiteral("1-%1|记-%2|%3|%4|%5").arg(v).arg(v).arg(code).arg(qRound64(debit.toDouble() * 100)).arg(qRound64(credit.toDouble() * 100));
            }
            const int merged = c.wordColumn ? 4 : 3;
            for (int col = 0; col < merged; ++col) {
                const QChar letter(u'A' + col);
                merges << QStringLiteral("%1%2:%1%3").arg(letter).arg(row).arg(row + count - 1);
            }
            row += count;
        }
        ui::ScriptedAnswerer answers;
        Set set(balance, {}, journal, merges);
        const import::RunOutcome out = set.run();
        ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
        EXPECT_EQ(set.datedLines().join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());
        // the closings agree: no line moved, none lost
        EXPECT_EQ(out.message.toStdString(), import::text::kImportDone.toStdString());
    }
}

// A table with 原币 and 本位币 columns for each figure, and a journal with 借方 and 贷方 each
// over 原币 | 本位币: the book's amounts are the 本位币 ones, a dollar account's too.
TEST(ImportedExports, TheBooksCurrencyIsReadWhereAForeignOneStandsBesideIt) {
    const std::vector<Row> balance{
        {"科目编码", "科目名称", "币别", "期初借方原币", "期初借方本位币", "期初贷方原币", "期初贷方本位币", "期末借方原币", "期末借方本位币", "期末贷方原币",
         "期末贷方本位币"},
        {"1001", "库存现金", "人民币", "1000", "1000", "", "", "880", "880", "", ""},
        {"1002", "银行存款", "", "", "1700", "", "", "", "1820", "", ""},
        {"100201", "工商银行", "人民币", "1000", "1000", "", "", "1050", "1050", "", ""},
        {"100202", "美元户", "美元", "100", "700", "", "", "110", "770", "", ""},
        {"4001", "实收资本", "人民币", "", "", "2700", "2700", "", "", "2700", "2700"}};
    const std::vector<Row> journal{{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "", "贷方", ""},
                                   {"", "", "", "", "", "原币", "本位币", "原币", "本位币"},
                                   {"'2025-01-05", "1", "存现", "100201", "工商银行", "50", "50", "", ""},
                                   {"", "", "", "1001", "库存现金", "", "", "50", "50"},
                                   {"'2025-01-06", "2", "购汇", "100202", "美元户", "10", "70", "", ""},
                                   {"", "", "", "1001", "库存现金", "", "", "70", "70"}};
    ui::ScriptedAnswerer answers;
    Set set(balance, {}, journal, {"A1:A2", "B1:B2", "C1:C2", "D1:D2", "E1:E2", "F1:G1", "H1:I1"});
    const import::RunOutcome out = set.run();
    ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
    EXPECT_EQ(out.message.toStdString(), import::text::kImportDone.toStdString());
    const std::map<QString, qint64> want{{"1001", 100000}, {"1002", 170000}, {"100201", 100000}, {"100202", 70000}, {"4001", -270000}};
    EXPECT_EQ(set.openings(), want);
    EXPECT_EQ(set.lines(), QStringList({"记-1|100201|5000|0", "记-1|1001|0|5000", "记-2|100202|7000|0", "记-2|1001|0|7000"}));
}

// A journal holding the day each voucher was posted (记账日期, five days late) left of its own
// date (凭证日期): the vouchers keep their own dates, so 记-45 of February and 记-45 of March
// stay two vouchers. A posting date alone dates them, and the last message says so; where it
// puts both in March, two vouchers of one month share a number, which stops the import naming
// them (凭证表 would take them for one).
TEST(ImportedExports, TheVouchersOwnDateBeforeTheDayItWasPosted) {
    const std::vector<Row> balance{kOneRowHeader, account("1001", "库存现金", "1000", "", "1030", ""),
                                   account("1002", "银行存款", "500", "", "470", ""), account("4001", "实收资本", "", "1500", "", "1500")};
    struct Case {
        const char* what;
        bool voucherDate;
        QStringList lines;
        QString second = QStringLiteral("45");   // the later voucher's number
        QString stop = {};
    };
    const Case cases[] = {
        {"凭证日期 right of 记账日期", true, {"2-25|记-45|1001|1000|0", "2-25|记-45|1002|0|1000", "3-23|记-45|1001|2000|0", "3-23|记-45|1002|0|2000"}},
        {"记账日期 alone", false, {}, QStringLiteral("45"),
         QStringLiteral("序时账导入用中有 1 个凭证号在同一个月里用在了不同日期的凭证上：2025 年 3 月的 记-45（2025-03-02 第 2 行起；2025-03-28 第 4 行起）。")},
        {"记账日期 alone, the numbers apart", false, {"3-2|记-45|1001|1000|0", "3-2|记-45|1002|0|1000", "3-28|记-46|1001|2000|0", "3-28|记-46|1002|0|2000"},
         QStringLiteral("46")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = [&](const QString& posted, const QString& dated, const Row& rest) {
            Row r{posted};
            if (c.voucherDate) r << dated;
            return r + rest;
        };
        Row header{"记账日期"};
        if (c.voucherDate) header << "凭证日期";
        header << "凭证号" << "摘要" << "科目编码" << "科目名称" << "借方" << "贷方";
        const std::vector<Row> journal{header,
                                       row("'2025-03-02", "'2025-02-25", {"45", "存现", "1001", "库存现金", "10", ""}),
                                       row("'2025-03-02", "'2025-02-25", {"45", "存现", "1002", "银行存款", "", "10"}),
                                       row("'2025-03-28", "'2025-03-23", {c.second, "存现", "1001", "库存现金", "20", ""}),
                                       row("'2025-03-28", "'2025-03-23", {c.second, "存现", "1002", "银行存款", "", "20"})};
        ui::ScriptedAnswerer answers;
        Set set(balance, {}, journal);
        const import::RunOutcome out = set.run();
        if (!c.stop.isEmpty()) {
            EXPECT_FALSE(out.completed);
            EXPECT_TRUE(answers.messages().join(QLatin1Char('\n')).contains(c.stop)) << qPrintable(answers.messages().join(QLatin1Char('\n')));
            EXPECT_TRUE(set.lines().isEmpty());
            continue;
        }
        ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
        EXPECT_EQ(set.datedLines(), c.lines);
        EXPECT_EQ(out.message.contains(import::text::postingDateUsed(QStringLiteral("A 列“记账日期”"))), !c.voucherDate) << qPrintable(out.message);
        EXPECT_TRUE(out.message.startsWith(import::text::kImportDone)) << qPrintable(out.message);
    }
}

// A voucher is its date, word and number: two vouchers of one month sharing a number on
// different days (a renumbering, two exports joined), each balanced, would be one in 凭证表,
// so the import stops before it writes, naming the number, its days and rows. Vouchers of two
// months sharing a number, and one voucher whose lines carry two days (neither day balanced
// alone), are imported.
TEST(ImportedExports, TwoVouchersOfAMonthSharingANumberStopTheImport) {
    const std::vector<Row> balance{kOneRowHeader, account("1001", "库存现金", "1000", "", "1030", ""),
                                   account("1002", "银行存款", "500", "", "470", ""), account("4001", "实收资本", "", "1500", "", "1500")};
    struct Case {
        const char* what;
        std::vector<Row> journal;
        QString stop;   // empty: imported
    };
    auto voucher = [](const char* date, const char* number, const char* amount) {
        return std::vector<Row>{{QStringLiteral("'") + date, number, "存现", "1001", "库存现金", amount, ""},
                                {QStringLiteral("'") + date, number, "存现", "1002", "银行存款", "", amount}};
    };
    auto journal = [](std::initializer_list<std::vector<Row>> vouchers) {
        std::vector<Row> out{kJournalHeader};
        for (const auto& v : vouchers) out.insert(out.end(), v.begin(), v.end());
        return out;
    };
    const Case cases[] = {
        {"记-1 of 01-05 and of 01-09, together", journal({voucher("2025-01-05", "1", "10"), voucher("2025-01-09", "1", "20")}),
         QStringLiteral("序时账导入用中有 1 个凭证号在同一个月里用在了不同日期的凭证上：2025 年 1 月的 记-1（2025-01-05 第 2 行起；2025-01-09 第 4 行起）。")},
        {"the same with 记-2 between them", journal({voucher("2025-01-05", "1", "10"), voucher("2025-01-06", "2", "5"), voucher("2025-01-09", "1", "15")}),
         QStringLiteral("2025 年 1 月的 记-1（2025-01-05 第 2 行起；2025-01-09 第 6 行起）")},
        {"记-1 of January and of February", journal({voucher("2025-01-05", "1", "10"), voucher("2025-02-09", "1", "20")}), QString()},
        {"one voucher whose lines carry two days",
         {kJournalHeader, {"'2025-01-05", "1", "存现", "1001", "库存现金", "30", ""}, {"'2025-01-06", "1", "存现", "1002", "银行存款", "", "30"}}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ScriptedAnswerer answers;
        Set set(balance, {}, c.journal);
        const import::RunOutcome out = set.run();
        const QString said = answers.messages().join(QLatin1Char('\n'));
        EXPECT_EQ(out.completed, c.stop.isEmpty()) << qPrintable(said);
        if (c.stop.isEmpty()) continue;
        EXPECT_TRUE(said.contains(c.stop)) << qPrintable(said);
        EXPECT_TRUE(said.contains(QStringLiteral("导入已停止，账套未作任何改动。"))) << qPrintable(said);
        EXPECT_TRUE(set.lines().isEmpty());
    }
}

namespace {

// `balance`, opening 库存现金 1,000.00, 银行存款 500.00 and 实收资本 1,500.00, with January's one
// voucher moving 50.00 from the bank to cash: imported silent, each opening as stated.
void importsCashMovedInJanuary(const std::vector<Row>& balance) {
    const std::vector<Row> journal{kJournalHeader, {"'2025-01-05", "1", "存现", "1001", "库存现金", "50", ""}, {"", "", "", "1002", "银行存款", "", "50"}};
    ui::ScriptedAnswerer answers;
    Set set(balance, {}, journal);
    const import::RunOutcome out = set.run();
    ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
    EXPECT_EQ(out.message, import::text::kImportDone) << qPrintable(out.message);
    const std::map<QString, qint64> want{{"1001", 100000}, {"1002", 50000}, {"4001", -150000}};
    EXPECT_EQ(set.openings(), want);
}

} // namespace

// A March table showing the year's opening as a side and a balance (年初方向 年初余额, the side
// before or after the balance) beside the month's in two columns (期初借方 期初贷方): the year's
// is the opening, so January's lines bring the accounts to the table's closings.
TEST(ImportedExports, TheYearsOpeningAsSideAndBalanceBesideTheMonthsInTwoColumns) {
    struct Case {
        const char* what;
        bool sideFirst;
    };
    const Case cases[] = {{"年初方向 before 年初余额", true}, {"年初方向 after 年初余额", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = [&](const QString& code, const QString& name, const QString& side, const QString& year, const Row& rest) {
            return Row{code, name} + (c.sideFirst ? Row{side, year} : Row{year, side}) + rest;
        };
        const std::vector<Row> balance{
            row("科目编码", "科目名称", "年初方向", "年初余额", {"期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"}),
            row("1001", "库存现金", "借", "1000", {"1050", "", "", "", "1050", ""}),
            row("1002", "银行存款", "借", "500", {"450", "", "", "", "450", ""}),
            row("4001", "实收资本", "贷", "1500", {"", "1500", "", "", "", "1500"})};
        importsCashMovedInJanuary(balance);
    }
}

// A printed balance table: zeros as dashes (-, －) or blanks, amounts followed by 元, its heading
// repeated at the top of a page and a page line: the openings and the check as for the plain
// table, a row of dashes alone deleted as a row without amounts.
TEST(ImportedExports, APrintedBalanceTableReadsAsThePlainOne) {
    const std::vector<Row> balance{kOneRowHeader,
                                   account("1001", "库存现金", "1,000.00元", "-", "1,050.00元", "－"),
                                   account("1002", "银行存款", "500.00元", "－", "450.00元", "-"),
                                   account("1012", "其他货币资金", "-", "-", "-", "-"),
                                   {"第 1 页 共 2 页"},
                                   kOneRowHeader,
                                   account("4001", "实收资本", "-", "1,500.00元", "", "1,500.00元")};
    importsCashMovedInJanuary(balance);
}
