// The sample's January balance table in the two export layouts, copied into a blank account
// set and imported through booktool: every account's code, name, level and net opening, and
// the balance engine's openings with their total, equal the sample's. A refusal writes nothing.

#include "monthreport.h"

#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "tests/platform/sheet/fixture.h"
#include "support/test_env.h"
#include "workbook/balances/engine.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using zt::test::runTool;

namespace {

QString templatesDir() { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates")); }
QString sample() { return QDir(templatesDir()).filePath(QStringLiteral("示例账套.xlsx")); }
QString blank() { return QDir(templatesDir()).filePath(QStringLiteral("01reruzirizedudo2010.xlsm")); }

struct Account {
    QString name;
    int level = 0;
    qint64 net = 0;   // cents, opening debit − credit
    bool anyAmount = false;   // some figure of the month is not zero
};

// The January report of a workbook, by account code.
std::map<QString, Account> openings(const QString& file, qint64* total) {
    sheet::Application& app = app::spreadsheetApplication();
    sheet::Workbook* wb = app.Open(file);
    const balances::BalanceReport r = zt::test::monthReport(*wb, 1);
    EXPECT_TRUE(r.ok()) << qPrintable(file);
    std::map<QString, Account> out;
    for (const balances::BalanceRow& row : r.rows) {
        if (row.kind != balances::RowKind::Account) continue;
        bool any = false;
        for (const common::Amount& a : row.figures.columns()) any = any || !a.isZero();
        out[row.code] = {row.name.trimmed(), row.level,
                         row.figures.openingDebit.cents() - row.figures.openingCredit.cents(), any};
    }
    *total = r.total.openingDebit.cents() - r.total.openingCredit.cents();
    wb->Close(false);
    return out;
}

QByteArray digest(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every expected account imported with its name, level and net opening.
void expectAccounts(const std::map<QString, Account>& expected, const std::map<QString, Account>& got, const char* layout) {
    for (const auto& [code, a] : expected) {
        const auto it = got.find(code);
        ASSERT_NE(it, got.end()) << layout << " " << qPrintable(code);
        EXPECT_EQ(it->second.name, a.name) << layout << " " << qPrintable(code);
        EXPECT_EQ(it->second.level, a.level) << layout << " " << qPrintable(code);
        EXPECT_EQ(it->second.net, a.net) << layout << " " << qPrintable(code);
    }
}

} // namespace

TEST(ImportEndToEnd, BothLayoutsOfTheSampleGiveItsChartAndOpenings) {
    zt::test::ScratchDir dir;
    qint64 sampleTotal = 0;
    const std::map<QString, Account> expected = openings(sample(), &sampleTotal);
    ASSERT_GT(expected.size(), 100u);
    struct Case {
        const char* layout;
        QStringList balanceFlags;
    };
    const std::vector<Case> cases = {
        {"B1", {"--debit", "C", "--credit", "D"}},
        {"B2", {"--direction", "C", "--balance", "D"}},
    };
    for (const Case& c : cases) {
        const QString staged = dir.file(QStringLiteral("staged-%1.xlsm").arg(c.layout));
        const QString out = dir.file(QStringLiteral("imported-%1.xlsm").arg(c.layout));
        QString text;
        ASSERT_EQ(runTool(QStringLiteral("booktool"), {"export-layout", sample(), "2025", "1", c.layout, staged, "--into", blank(), "--sheet", "余额表"},
                          &text), 0) << text.toStdString();
        ASSERT_EQ(runTool(QStringLiteral("booktool"), QStringList{"import-balance", staged, "余额表", "A 列", "B 列", "2", "1000", out} + c.balanceFlags,
                          &text), 0) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("科目代码结构 422222"))) << text.toStdString();
        qint64 total = 0;
        const std::map<QString, Account> got = openings(out, &total);
        EXPECT_EQ(total, sampleTotal) << c.layout;
        ASSERT_EQ(got.size(), expected.size()) << c.layout;
        expectAccounts(expected, got, c.layout);
    }
}

TEST(ImportEndToEnd, RefusalsExitOneWithoutOutputAndLeaveTheFile) {
    zt::test::ScratchDir dir;
    const QString staged = dir.file(QStringLiteral("staged.xlsm"));
    QString text;
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {"export-layout", sample(), "2025", "1", "B2", staged, "--into", blank(), "--sheet", "余额表"}, &text), 0)
        << text.toStdString();
    const QByteArray before = digest(staged);
    struct Case {
        const char* what;
        QStringList args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"end before start", {"余额表", "A", "B", "20", "2"}, "在开始行位置"},
        {"a box not starting with a letter", {"余额表", "1", "B", "2", "20"}, "科目代码列位置"},
        {"the set's own sheet", {"凭证表", "A", "B", "2", "20"}, "账套自身的工作表"},
        {"side column read as balances", {"余额表", "A", "B", "2", "300", "--direction", "D", "--balance", "C"}, "C2"},
        {"the header row taken as an account", {"余额表", "A", "B", "1", "300"}, "A1"},
    };
    for (const Case& c : cases) {
        const QString out = dir.file(QStringLiteral("out.xlsm"));
        QStringList args{"import-balance", staged};
        args << c.args.mid(0, 5) << out << c.args.mid(5);
        EXPECT_EQ(runTool(QStringLiteral("booktool"), args, &text), 1) << c.what << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << c.what << ": " << text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << c.what;
        EXPECT_EQ(digest(staged), before) << c.what;
    }
}

// 开始导入 through booktool import: the table staged as the blank template's 余额表导入用 is
// tidied, prepared and imported, with the sample's journal of 2025 beside it. A B1 row without
// any amount is dropped by the tidying (its cells are empty), as of B3 under its two-row header;
// B2's side column keeps every row.
// Accounts the journal uses and the chart lacks are added after the journal, without openings.
TEST(ImportEndToEnd, TheFullImportOfTheStagedSampleGivesItsChartAndOpenings) {
    zt::test::ScratchDir dir;
    qint64 sampleTotal = 0;
    const std::map<QString, Account> all = openings(sample(), &sampleTotal);
    ASSERT_GT(all.size(), 100u);
    struct Case {
        const char* layout;
        bool onlyWithAmounts;
    };
    for (const Case& c : {Case{"B1", true}, Case{"B2", false}, Case{"B3", true}}) {
        std::map<QString, Account> expected;
        for (const auto& [code, a] : all)
            if (!c.onlyWithAmounts || a.anyAmount) expected[code] = a;
        const QString balance = dir.file(QStringLiteral("full-balance-%1.xlsm").arg(c.layout));
        const QString staged = dir.file(QStringLiteral("full-staged-%1.xlsm").arg(c.layout));
        const QString out = dir.file(QStringLiteral("full-imported-%1.xlsm").arg(c.layout));
        QString text;
        ASSERT_EQ(runTool(QStringLiteral("booktool"),
                          {"export-layout", sample(), "2025", "1", c.layout, balance, "--into", blank(), "--sheet", "余额表导入用"}, &text),
                  0) << text.toStdString();
        ASSERT_EQ(runTool(QStringLiteral("booktool"),
                          {"export-layout", sample(), "2025", "1", "J1", staged, "--into", balance, "--sheet", "序时账导入用"}, &text),
                  0) << text.toStdString();
        ASSERT_EQ(runTool(QStringLiteral("booktool"), {"import", staged, out}, &text), 0) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("导入完成"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("1002\t银行存款\t1"))) << text.toStdString();
        qint64 total = 0;
        const std::map<QString, Account> got = openings(out, &total);
        EXPECT_EQ(total, sampleTotal) << c.layout;
        EXPECT_GE(got.size(), expected.size()) << c.layout;
        for (const auto& [code, a] : got) {
            if (!expected.count(code)) {
                EXPECT_EQ(a.net, 0) << c.layout << " added " << qPrintable(code);
            }
        }
        expectAccounts(expected, got, c.layout);
    }
}

// A stop writes nothing: a set whose staging sheet holds no table, and the pause answered No.
TEST(ImportEndToEnd, AFullImportThatStopsWritesNoOutput) {
    zt::test::ScratchDir dir;
    const QString out = dir.file(QStringLiteral("never.xlsm"));
    QString text;
    EXPECT_EQ(runTool(QStringLiteral("booktool"), {"import", blank(), out}, &text), 1) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(runTool(QStringLiteral("booktool"), {"import", blank()}, &text), 2) << text.toStdString();
}

namespace {

// The sample's January balance table (B1) and its journal of 2025 (J1) staged in the blank
// template as `staged`.
void stageSample(const zt::test::ScratchDir& dir, const QString& staged) {
    const QString balance = dir.file(QStringLiteral("balance.xlsm"));
    QString text;
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {"export-layout", sample(), "2025", "1", "B1", balance, "--into", blank(), "--sheet", "余额表导入用"}, &text), 0)
        << text.toStdString();
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {"export-layout", sample(), "2025", "1", "J1", staged, "--into", balance, "--sheet", "序时账导入用"}, &text), 0)
        << text.toStdString();
}

} // namespace

// An amount of the staged journal that the export stored in a number cell as no number is read
// as the text it is: the import stops naming the cell and writes nothing, never 导入完成 with
// the amount gone.
TEST(ImportEndToEnd, AnAmountStoredAsNoNumberStopsTheImportNamingIt) {
    zt::test::ScratchDir dir;
    const QString staged = dir.file(QStringLiteral("staged.xlsm"));
    ASSERT_NO_FATAL_FAILURE(stageSample(dir, staged));
    QString text;
    for (const char* stored : {"abc", "1e400", "0x10"}) {
        SCOPED_TRACE(stored);
        const QString file = dir.file(QStringLiteral("staged-%1.xlsm").arg(QString::fromLatin1(stored)));
        ASSERT_TRUE(QFile::copy(staged, file));
        ASSERT_TRUE(sheettest::storeInNumberCell(file, QStringLiteral("序时账导入用"), QStringLiteral("F2"), stored));
        const QString out = dir.file(QStringLiteral("out-%1.xlsm").arg(QString::fromLatin1(stored)));
        EXPECT_EQ(runTool(QStringLiteral("booktool"), {"import", file, out}, &text), 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("序时账导入用 工作表 F2 单元格“%1”").arg(QString::fromLatin1(stored)))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("导入完成"))) << text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

namespace {

// Each account's net opening, period and year-to-date debit and credit and net closing of a
// month, in cents, by code or by full name (the names of its levels joined by "-"); accounts
// whose figures are all zero left out.
std::map<QString, std::array<qint64, 6>> monthFigures(const QString& file, int month, bool byFullName = false) {
    sheet::Application& app = app::spreadsheetApplication();
    sheet::Workbook* wb = app.Open(file);
    const balances::BalanceReport r = zt::test::monthReport(*wb, month);
    EXPECT_TRUE(r.ok()) << qPrintable(file);
    std::map<QString, std::array<qint64, 6>> out;
    QStringList path;   // the names of the levels above the row, the chart being in tree order
    for (const balances::BalanceRow& row : r.rows) {
        if (row.kind != balances::RowKind::Account) continue;
        path = path.mid(0, std::max(row.level - 1, 0));
        path << row.name.trimmed();
        const balances::BalanceFigures& f = row.figures;
        const std::array<qint64, 6> v{f.openingDebit.cents() - f.openingCredit.cents(), f.periodDebit.cents(), f.periodCredit.cents(),
                                      f.yearDebit.cents(), f.yearCredit.cents(), f.closingDebit.cents() - f.closingCredit.cents()};
        if (v != std::array<qint64, 6>{}) out[byFullName ? path.join(QLatin1Char('-')) : row.code] = v;
    }
    wb->Close(false);
    return out;
}

// 凭证表's lines as date, number and amounts.
QStringList voucherLines(const QString& file) {
    sheet::Application& app = app::spreadsheetApplication();
    sheet::Workbook* wb = app.Open(file);
    const sheet::Worksheet& ws = *wb->findSheet(QStringLiteral("凭证表"));
    QStringList out;
    for (int r = 3; !ws.valueAt(r, 1).isEmpty(); ++r) {
        bool isDate = false;
        const sheet::CellValue d = ws.valueAt(r, 1, &isDate);
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(isDate ? QStringLiteral("date") : QStringLiteral("not a date"))
                   .arg(d.asNumber())
                   .arg(ws.valueAt(r, 2).asText())
                   .arg(ws.valueAt(r, 6).asNumber(), 0, 'f', 2)
                   .arg(ws.valueAt(r, 7).asNumber(), 0, 'f', 2);
    }
    wb->Close(false);
    return out;
}

} // namespace

// The identity of the import: the sample's January balance table and its journal of 2025, in
// the export layouts, staged in the blank template and imported by booktool import, give the
// sample's balance report in January, February and March and its voucher lines.
TEST(ImportEndToEnd, TheSamplesBalanceTableAndJournalImportIntoTheSameBooks) {
    zt::test::ScratchDir dir;
    std::map<int, std::map<QString, std::array<qint64, 6>>> expected;
    for (int month = 1; month <= 3; ++month) {
        expected[month] = monthFigures(sample(), month);
        ASSERT_GT(expected[month].size(), 20u);
    }
    const QStringList sampleLines = voucherLines(sample());
    struct Case {
        const char *balanceLayout, *journalLayout;
        bool dotted = false;   // the journal's codes dotted between their levels
        bool zeros = false;    // zero amounts written as 0, so no account row is trimmed
        bool copied = false;   // both exported to files of their own and staged by copy-staging
        int balanceMonth = 1;  // the month whose table is staged (B7's 年初 is the year's opening)
    };
    // B5's trimmed table lacks accounts the journal uses, which keep their codes all the same;
    // B4 staged with its title rows, its unit and period above its captions; B6 heads its side
    // columns 余额方向, B7 is March's table beside the year's opening, J4 and J5 give each line
    // one amount, beside 借/贷 or signed
    for (const Case& c : {Case{"B1", "J1"}, Case{"B2", "J1"}, Case{"B3", "J1"}, Case{"B1", "J2"}, Case{"B1", "J3"}, Case{"B5", "J1", true},
                          Case{"B5", "J1", true, true}, Case{"B4", "J1", false, false, true}, Case{"B4", "J3"}, Case{"B6", "J1"},
                          Case{"B7", "J1", false, false, false, 3}, Case{"B1", "J4"}, Case{"B6", "J5"}}) {
        const char* layout = c.balanceLayout;
        const QString month = QString::number(c.balanceMonth);
        const QString name = QStringLiteral("%1-%2%3%4").arg(c.balanceLayout, c.journalLayout, c.zeros ? QStringLiteral("-zeros") : QString(),
                                                             c.copied ? QStringLiteral("-copied") : QString());
        const QString balance = dir.file(QStringLiteral("staged-balance-%1.xlsm").arg(name));
        const QString staged = dir.file(QStringLiteral("staged-%1.xlsm").arg(name));
        const QString out = dir.file(QStringLiteral("imported-%1.xlsm").arg(name));
        QString text;
        if (c.copied) {
            // the raw exports opened over the blank account set and copied in by the window's buttons
            const QString balanceExport = dir.file(QStringLiteral("export-%1.xlsx").arg(c.balanceLayout));
            const QString journalExport = dir.file(QStringLiteral("export-%1.xlsx").arg(c.journalLayout));
            ASSERT_EQ(runTool(QStringLiteral("booktool"), {"export-layout", sample(), "2025", "1", layout, balanceExport}, &text), 0) << text.toStdString();
            ASSERT_EQ(runTool(QStringLiteral("booktool"), {"export-layout", sample(), "2025", "1", c.journalLayout, journalExport}, &text), 0) << text.toStdString();
            ASSERT_EQ(runTool(QStringLiteral("booktool"), {"copy-staging", blank(), balanceExport, "balance", balance}, &text), 0) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("删除的标题行：2"))) << text.toStdString();
            ASSERT_EQ(runTool(QStringLiteral("booktool"), {"copy-staging", balance, journalExport, "journal", staged}, &text), 0) << text.toStdString();
        } else {
            ASSERT_EQ(runTool(QStringLiteral("booktool"), QStringList{"export-layout", sample(), "2025", month, layout, balance, "--into", blank(), "--sheet", "余额表导入用"} +
                                  (c.zeros ? QStringList{"--zeros"} : QStringList()),
                              &text), 0) << text.toStdString();
            ASSERT_EQ(runTool(QStringLiteral("booktool"), QStringList{"export-layout", sample(), "2025", "1", c.journalLayout, staged, "--into", balance, "--sheet", "序时账导入用"} +
                                  (c.dotted ? QStringList{"--dotted"} : QStringList()),
                              &text), 0) << text.toStdString();
        }
        ASSERT_EQ(runTool(QStringLiteral("booktool"), {"import", staged, out}, &text), 0) << qPrintable(name) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("导入完成"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("269 行凭证"))) << text.toStdString();
        for (int month = 1; month <= 3; ++month) EXPECT_EQ(monthFigures(out, month), expected[month]) << qPrintable(name) << " month " << month;
        const QStringList lines = voucherLines(out);
        EXPECT_EQ(lines.size(), 269) << qPrintable(name);
        EXPECT_EQ(lines, sampleLines.mid(sampleLines.size() - lines.size())) << qPrintable(name);
    }
}

// A line left out of the sample's journal: booktool import names the account its line moved
// (and its parents), at January, the table's month, though the journal runs on to March; it
// writes the set all the same, for the user to look, and exits 3.
TEST(ImportEndToEnd, AJournalMissingALineExitsThreeNamingTheAccounts) {
    zt::test::ScratchDir dir;
    const QString staged = dir.file(QStringLiteral("staged.xlsm"));
    const QString out = dir.file(QStringLiteral("out.xlsm"));
    ASSERT_NO_FATAL_FAILURE(stageSample(dir, staged));
    QString text;
    QString code;
    {
        sheet::Application app;
        sheet::Workbook* wb = app.Open(staged);
        sheet::Worksheet& journal = *wb->Sheets(QStringLiteral("序时账导入用"));
        code = readers::codeText(journal.valueAt(2, 4));
        journal.deleteRows(2, 1);
        wb->Save();
    }
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(runTool(QStringLiteral("booktool"), {"import", staged, out}, &text), 3) << text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_TRUE(text.contains(QStringLiteral("导入结束，但导入后的余额与余额表不符：按序时账 2025 年 1 月末核对"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n    ") + code + QLatin1Char(' '))) << qPrintable(code) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("账套已照导入的结果保存到"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("导入完成"))) << text.toStdString();
}

// The sample's table without its third level, 222101 增值税 listed with its opening but not the
// children its journal posts to: booktool import names the parent, its opening and those
// children, writes the set and exits 3, and booktool check on that set names the same parent.
TEST(ImportEndToEnd, ATableOfTwoLevelsUnderAJournalOfThreeExitsThreeNamingTheParent) {
    zt::test::ScratchDir dir;
    const QString staged = dir.file(QStringLiteral("staged.xlsm"));
    const QString out = dir.file(QStringLiteral("out.xlsm"));
    ASSERT_NO_FATAL_FAILURE(stageSample(dir, staged));
    {
        sheet::Application app;
        sheet::Workbook* wb = app.Open(staged);
        sheet::Worksheet& balance = *wb->Sheets(QStringLiteral("余额表导入用"));
        for (int r = balance.UsedRange().area().r2; r >= 2; --r)
            if (readers::codeText(balance.valueAt(r, 1)).size() > 6) balance.deleteRows(r, 1);
        wb->Save();
    }
    QString text;
    EXPECT_EQ(runTool(QStringLiteral("booktool"), {"import", staged, out}, &text), 3) << text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out));
    for (const QString& says : {QStringLiteral("导入结束，但导入后的账套通不过数据检查：\n    222101 增值税（科目设置表第 "),
                                QStringLiteral("余额表给出其期初余额 贷 18,640.00，没有列出其下级科目；序时账用到的下级科目 22210101 进项税额、"),
                                QStringLiteral("导入后的账套通不过数据检查（见上），账套已照导入的结果保存到")})
        EXPECT_TRUE(text.contains(says)) << says.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("导入完成"))) << text.toStdString();
    QString checked;
    EXPECT_EQ(runTool(QStringLiteral("booktool"), {"check", out, dir.file(QStringLiteral("checked.xlsm"))}, &checked), 3) << checked.toStdString();
    EXPECT_TRUE(checked.contains(QStringLiteral("科目代码 222101, 科目名称 增值税 的期初余额与其下级科目期初余额合计值不一致"))) << checked.toStdString();
}

// Codes of a program whose levels below the first have three digits (1002.001, 2221.001.001):
// both staging sheets renumbered into the set's two-digit levels, so the accounts are found by
// their full names. Without zeros the trimmed table lacks accounts the journal uses, which get
// drawn codes under their parents (seeded).
TEST(ImportEndToEnd, ThreeDigitSegmentsAreRenumberedAndKeepEveryAccountsFigures) {
    zt::test::ScratchDir dir;
    std::map<int, std::map<QString, std::array<qint64, 6>>> expected;
    for (int month = 1; month <= 3; ++month) expected[month] = monthFigures(sample(), month, true);
    const QStringList sampleLines = voucherLines(sample());
    for (const bool zeros : {true, false}) {
        const QString name = zeros ? QStringLiteral("wide-zeros") : QStringLiteral("wide");
        const QString balance = dir.file(QStringLiteral("staged-balance-%1.xlsm").arg(name));
        const QString staged = dir.file(QStringLiteral("staged-%1.xlsm").arg(name));
        const QString out = dir.file(QStringLiteral("imported-%1.xlsm").arg(name));
        QString text;
        ASSERT_EQ(runTool(QStringLiteral("booktool"), QStringList{"export-layout", sample(), "2025", "1", "B5", balance, "--into", blank(), "--sheet", "余额表导入用", "--wide"} +
                              (zeros ? QStringList{"--zeros"} : QStringList()),
                          &text), 0) << text.toStdString();
        ASSERT_EQ(runTool(QStringLiteral("booktool"),
                          {"export-layout", sample(), "2025", "1", "J1", staged, "--into", balance, "--sheet", "序时账导入用", "--dotted", "--wide"}, &text),
                  0) << text.toStdString();
        ASSERT_EQ(runTool(QStringLiteral("booktool"), {"import", staged, out, "--seed", "7"}, &text), 0) << qPrintable(name) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("导入完成"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("269 行凭证"))) << text.toStdString();
        for (int month = 1; month <= 3; ++month) EXPECT_EQ(monthFigures(out, month, true), expected[month]) << qPrintable(name) << " month " << month;
        // the sample numbers some children with gaps (5601 has 01, 05, 07, used from March): the
        // renumbering closes them, so by code the books differ
        EXPECT_NE(monthFigures(out, 3), monthFigures(sample(), 3)) << qPrintable(name);
        const QStringList lines = voucherLines(out);
        EXPECT_EQ(lines, sampleLines.mid(sampleLines.size() - lines.size())) << qPrintable(name);
        EXPECT_EQ(lines.size(), 269) << qPrintable(name);
    }
}

// The import's practice in the README's first hour, run as written there in a folder holding
// the sample: the balance table and the journal it exports belong together (the openings are
// the year's, the journal runs from January), so the set they import shows the sample's
// figures in every month and its voucher lines.
TEST(ImportEndToEnd, TheReadmesPracticeGivesTheSamplesFiguresBack) {
    QFile readme(QStringLiteral(ZT_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly)) << ZT_README;
    QStringList commands;   // the booktool lines of step 6
    bool inStep = false;
    for (const QString& l : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        if (l.startsWith(QLatin1String("6. "))) inStep = true;
        else if (l.startsWith(QLatin1String("7. "))) inStep = false;
        if (inStep && l.trimmed().startsWith(QLatin1String("booktool "))) commands << l.trimmed();
    }
    ASSERT_FALSE(commands.isEmpty()) << "step 6 of the README gives no commands to practise with";

    zt::test::ScratchDir dir;
    ASSERT_TRUE(QFile::copy(sample(), dir.file(QStringLiteral("示例账套.xlsx"))));
    QString imported;
    for (const QString& command : commands) {
        QStringList args = command.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1);
        for (QString& a : args)
            if (a.endsWith(QLatin1String(".xlsx")) || a.endsWith(QLatin1String(".xlsm"))) a = dir.file(a);
        QString text;
        ASSERT_EQ(runTool(QStringLiteral("booktool"), args, &text), 0) << qPrintable(command) << "\n" << text.toStdString();
        if (args.first() == QLatin1String("import")) imported = args.last();
    }
    ASSERT_FALSE(imported.isEmpty()) << "no booktool import among the commands";
    for (int month = 1; month <= 3; ++month) EXPECT_EQ(monthFigures(imported, month), monthFigures(sample(), month)) << "month " << month;
    const QStringList sampleLines = voucherLines(sample());
    const QStringList lines = voucherLines(imported);
    EXPECT_EQ(lines.size(), 269);
    EXPECT_EQ(lines, sampleLines.mid(sampleLines.size() - lines.size()));
}
