// The non-current-asset papers end to end: the sample account set's button run through the
// handler, and the audit fixture book through booktool.
#include "fixture.h"
#include "programreset.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "audit/hooks.h"
#include "audit/record.h"
#include "audit/state.h"
#include "audit/ui/handlers.h"
#include "platform/ui/core/dialogs.h"
#include "workbook/balances/ui/tablecommands.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

using namespace zt::test::audit;

namespace {

// A blank or text cell reads as 0, so a check for a non-zero figure fails on it with a plain
// difference, while a check against 0 could not tell a blank from a zero.
double number(sheet::Worksheet& ws, const char* a1) {
    const sheet::CellValue v = ws.RangeA1(QString::fromUtf8(a1)).Value();
    return v.isNumber() ? v.asNumber() : 0;
}

// Both tests walk this list, one for visibility and one for repeatability, so it also names sheets
// that a run may leave hidden, such as ZO5 and ZO6.
const QStringList kOurSheets = {"ZO", "ZO1", "ZO2", "ZO3", "ZO4", "ZO5", "ZO6", "ZO7", "ZO8", "ZO9", "ZP", "ZP1", "ZP2",
                                "ZP3", "ZP4", "ZQ", "ZQ1", "ZQ2", "ZQ3", "ZR", "ZR1", "ZR2", "ZR3", "ZU", "ZU1", "ZU2",
                                "ZU3", "ZU4", "ZU5", "ZV", "ZV1", "ZV2", "ZV3", "ZX", "ZX1", "ZX2", "ZX3", "ZX4"};

} // namespace

TEST(NonCurrentAssetBooks, TheSampleFillsTheFixedAssetPapersAlone) {
    // The test fills the shared app and audit state, so it resets at both ends; a failed ASSERT
    // returns before the closing reset, which leaves the next user of that state dependent on an
    // opening one like this.
    resetProgram();
    ui::ScriptedAnswerer answers;
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    openFirstQuarter(path);
    app::AppState& st = app::state();
    // The paper run reads its figures from 科目余额表 and its header from the record, so both must be
    // in place before the run starts.
    balances::runAccountBalanceTable(st);
    audit::state().g_auditInfo = completeRecord();
    zt::test::ScratchDir folder;
    const audit::RunOutcome o =
        auditui::runPaperFamily(st, *audit::familyById(QStringLiteral("02")), {{}, {}, 7, folder.path()});
    // A run that fails has no papers workbook, so the test must end here before the pointer is
    // dereferenced.
    ASSERT_TRUE(o.completed) << o.message.toStdString();
    sheet::Workbook& papers = *o.papers;
    sheet::Worksheet& zo2 = *papers.Sheets(QStringLiteral("ZO2"));
    // Each block must tie across: 303,800.00 + 24,600.00 = 328,400.00 here and 162,161.88 +
    // 18,873.34 = 181,035.22 in row 16. A movement of nothing is expected as an empty cell, not as
    // 0.00.
    EXPECT_EQ(zo2.RangeA1(QStringLiteral("B10")).Text(), QStringLiteral("303,800.00"));
    EXPECT_EQ(zo2.RangeA1(QStringLiteral("C10")).Text(), QStringLiteral("24,600.00"));
    EXPECT_EQ(zo2.RangeA1(QStringLiteral("D10")).Text(), QString());
    EXPECT_EQ(zo2.RangeA1(QStringLiteral("E10")).Text(), QStringLiteral("328,400.00"));
    EXPECT_EQ(zo2.RangeA1(QStringLiteral("B16")).Text(), QStringLiteral("162,161.88"));
    EXPECT_EQ(zo2.RangeA1(QStringLiteral("C16")).Text(), QStringLiteral("18,873.34"));
    EXPECT_EQ(zo2.RangeA1(QStringLiteral("D16")).Text(), QString());
    EXPECT_EQ(zo2.RangeA1(QStringLiteral("E16")).Text(), QStringLiteral("181,035.22"));
    sheet::Worksheet& zo4 = *papers.Sheets(QStringLiteral("ZO4"));
    // Row 11 holds the one purchase, whose 24,600 is the whole increase shown in ZO2's C10; the
    // empty row 12 shows that no second addition was listed.
    EXPECT_EQ(zo4.Cells(11, 2).Text(), QStringLiteral("2025-02"));
    EXPECT_EQ(zo4.Cells(11, 3).Text(), QStringLiteral("自购"));
    EXPECT_EQ(number(zo4, "E11"), 1);
    EXPECT_EQ(number(zo4, "F11"), 24600);
    EXPECT_EQ(zo4.Cells(11, 7).Text(), QStringLiteral("记-9"));
    EXPECT_TRUE(zo4.Cells(12, 1).Text().isEmpty());
    // the depreciation lines with the purchase appended below them
    sheet::Worksheet& zo9 = *papers.Sheets(QStringLiteral("ZO9"));
    QStringList numbers;
    // The list runs from row 12 to the first blank in column B. Date and voucher number are joined
    // so that one lookup checks that they stand on the same row.
    for (int r = 12; !zo9.Cells(r, 2).Text().isEmpty(); ++r) numbers << zo9.Cells(r, 1).Text() + QLatin1Char(' ') + zo9.Cells(r, 2).Text();
    EXPECT_TRUE(numbers.contains(QStringLiteral("2025-02 记-9"))) << numbers.join(QLatin1Char(',')).toStdString();
    EXPECT_GE(numbers.size(), 4);
    // The lead sheet's figures are read only after recalculation. B12 is the net value, cost less
    // depreciation: 328,400.00 - 181,035.22 = 147,364.78.
    papers.Calculate();
    EXPECT_NEAR(number(*papers.Sheets(QStringLiteral("ZO")), "B12"), 147364.78, 0.005);
    for (const QString& s : kOurSheets) {
        // Among the listed sheets only the ZO papers other than ZO5 and ZO6 may show: ZO2 is
        // visible, while ZO5 and ZP1 are hidden.
        const bool shown = s.startsWith(QStringLiteral("ZO")) && s != QStringLiteral("ZO5") && s != QStringLiteral("ZO6");
        EXPECT_EQ(papers.Sheets(s)->Visible() == sheet::xlSheetVisible, shown) << s.toStdString();
    }
    EXPECT_EQ(papers.Sheets(QStringLiteral("CC1"))->Visible(), sheet::xlSheetVisible);
    EXPECT_EQ(papers.Sheets(QStringLiteral("CC2"))->Visible(), sheet::xlSheetVisible);
    resetProgram();
}

namespace {

// The fixture's 2025 lines per account code and the amounts of each.
QMultiMap<QString, double> fixtureLines2025() {
    QMultiMap<QString, double> lines;
    QFile f(QStringLiteral(ZT_AUDIT_DATA "/vouchers.tsv"));
    // A file that does not open gives an empty map, so the caller's search finds no match and its
    // test fails instead of passing unnoticed.
    if (!f.open(QIODevice::ReadOnly)) return lines;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList t = in.readLine().split(QLatin1Char('\t'));
        if (t.size() < 6 || !t[0].startsWith(QStringLiteral("2025"))) continue;
        // The amount comes from the fifth column, or from the sixth where the fifth is empty. The
        // map does not keep which one it was, and one code may hold many amounts.
        lines.insert(t[3], t[4].isEmpty() ? t[5].toDouble() : t[4].toDouble());
    }
    return lines;
}

} // namespace

TEST(NonCurrentAssetBooks, TheFixtureBookThroughBooktool) {
    zt::test::ScratchDir dir;
    QString out;
    const QString book = dir.file(QStringLiteral("book.xlsx"));
    ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("generate-audit"), QStringLiteral(ZT_AUDIT_DATA), book}, &out), 0)
        << out.toStdString();
    // An empty string means the record was saved. It has to be on disk because booktool receives
    // it as a path.
    ASSERT_EQ(audit::saveRecord(dir.path(), completeRecord(), QString()), QString());
    const QString record = audit::recordPath(dir.path());
    QStringList files;
    // Both files are made with identical arguments and the same seed, which the cell-by-cell
    // comparison at the end relies on.
    for (const char* name : {"a.xlsx", "b.xlsx"}) {
        files << dir.file(QString::fromUtf8(name));
        ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("audit-papers"), book, QStringLiteral("02"), files.back(),
                                                                QStringLiteral("--record"), record, QStringLiteral("--seed"), QStringLiteral("3")},
                                    &out),
                  0)
            << out.toStdString();
    }
    sheet::Application app;
    sheet::Workbook* papers = app.Open(files[0]);
    sheet::Workbook* again = app.Open(files[1]);
    sheet::Workbook* account = app.Open(book);
    sheet::Worksheet& bt = *account->Sheets(QStringLiteral("科目余额表"));
    // Codes are matched whole after trimming, so 1601 does not stop at a sub-account such as
    // 160101. Accounts start at row 6, which leaves 0 free to mean not found.
    auto rowOf = [&](const QString& code) {
        for (int r = 6; r <= 400; ++r)
            if (bt.Cells(r, 1).Text().trimmed() == code) return r;
        return 0;
    };
    // Stored values are compared, so a number and its text form differ even when they look alike;
    // the shown text serves only the failure message.
    auto same = [&](sheet::Worksheet& ws, int r, int c, int btRow, int btColumn) {
        EXPECT_EQ(ws.Cells(r, c).Value(), bt.Cells(btRow, btColumn).Value())
            << ws.Name().toStdString() << " " << r << "," << c << " against row " << btRow << ": " << ws.Cells(r, c).Text().toStdString()
            << " / " << bt.Cells(btRow, btColumn).Text().toStdString();
    };
    // the copies: ZO2, ZQ1, the lists, the project schedule, ZU2's blocks
    const int fa = rowOf(QStringLiteral("1601")), dep = rowOf(QStringLiteral("1602"));
    sheet::Worksheet& zo2 = *papers->Sheets(QStringLiteral("ZO2"));
    // Each pair is a paper column and its balance table column. Cost has a debit balance: opening
    // 3, debit movement 7, credit movement 8, closing 9.
    for (const auto& [c, b] : std::initializer_list<std::pair<int, int>>{{2, 3}, {3, 7}, {4, 8}, {5, 9}}) same(zo2, 10, c, fa, b);
    // Depreciation has a credit balance, so its increase is the credit movement: column C takes 8
    // and D takes 7, between opening 4 and closing 10.
    for (const auto& [c, b] : std::initializer_list<std::pair<int, int>>{{2, 4}, {3, 8}, {4, 7}, {5, 10}}) same(zo2, 16, c, dep, b);
    same(*papers->Sheets(QStringLiteral("ZQ1")), 11, 2, rowOf(QStringLiteral("1605")), 9);
    const int cip = rowOf(QStringLiteral("1604"));
    // The 22 rows below 1604 map one to one onto ZP2 from row 11: k = 1 compares row 11 with the
    // row just after 1604.
    for (int k = 1; k <= 22; ++k)
        for (const auto& [c, b] : std::initializer_list<std::pair<int, int>>{{1, 2}, {7, 3}, {9, 7}, {11, 8}, {15, 9}})
            same(*papers->Sheets(QStringLiteral("ZP2")), 10 + k, c, cip + k, b);
    // Only names are compared here, from the row below each account. ZU2 holds two blocks: six
    // names of 1701 in rows 11 to 16 and two of 1702 in rows 18 and 19.
    for (const auto& [sheetName, code, first, n] : std::initializer_list<std::tuple<const char*, const char*, int, int>>{
             {"ZR1", "1606", 11, 11}, {"ZX2", "1801", 10, 11}, {"ZU2", "1701", 11, 6}, {"ZU2", "1702", 18, 2}})
        for (int k = 0; k < n; ++k) same(*papers->Sheets(QString::fromUtf8(sheetName)), first + k, 1, rowOf(QString::fromUtf8(code)) + 1 + k, 2);
    same(*papers->Sheets(QStringLiteral("ZV1")), 11, 2, rowOf(QStringLiteral("1711")), 9);
    // the projects with additions and transfers; the leads show the closings
    EXPECT_EQ(papers->Sheets(QStringLiteral("ZP4"))->Cells(13, 3).Value().asNumber(), 7000);
    EXPECT_TRUE(papers->Sheets(QStringLiteral("ZP4"))->Cells(14, 1).Text().isEmpty());
    papers->Calculate();
    for (const auto& [lead, code] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ZO", "1601"}, {"ZP", "1604"}, {"ZQ", "1605"}, {"ZR", "1606"}, {"ZU", "1701"}, {"ZV", "1711"}, {"ZX", "1801"}})
        EXPECT_NEAR(number(*papers->Sheets(QString::fromUtf8(lead)), "B10"), bt.Cells(rowOf(QString::fromUtf8(code)), 9).Value().asNumber(), 0.005)
            << lead;
    // Depreciation closes on the credit side, hence column 10 where the accounts above use 9.
    EXPECT_NEAR(number(*papers->Sheets(QStringLiteral("ZO")), "B11"), bt.Cells(dep, 10).Value().asNumber(), 0.005);
    // every check-table line is a 2025 line of its accounts
    const QMultiMap<QString, double> lines = fixtureLines2025();
    for (const auto& [table, prefixes] : std::initializer_list<std::pair<const char*, QStringList>>{
             {"ZO9", {"1601", "1602"}}, {"ZQ3", {"1605"}}, {"ZR3", {"1606"}}, {"ZU5", {"1701"}}, {"ZV3", {"1711"}}, {"ZX4", {"1801"}}}) {
        sheet::Worksheet& ws = *papers->Sheets(QString::fromUtf8(table));
        int n = 0;
        for (int r = 12; !ws.Cells(r, 2).Text().isEmpty(); ++r, ++n) {
            const double amount = ws.Cells(r, 6).Value().asNumber();
            bool found = false;
            // Signs are dropped because the map holds no side, and the prefix lets sub-accounts
            // count. A match shows that such an amount exists on the account, not that the voucher
            // is the same one.
            for (auto it = lines.begin(); it != lines.end(); ++it)
                for (const QString& p : prefixes) found = found || (it.key().startsWith(p) && std::abs(std::abs(amount) - it.value()) < 0.005);
            EXPECT_TRUE(found) << table << " row " << r << " " << amount;
        }
        // A table without lines would skip the loop and pass, so at least one is required.
        EXPECT_GT(n, 0) << table;
    }
    // the same seed, the same papers
    for (const QString& s : kOurSheets) {
        // The first workbook has been recalculated above and the second has not, so the values as
        // opened must also agree with the calculated ones.
        sheet::Worksheet& a = *papers->Sheets(s);
        sheet::Worksheet& b = *again->Sheets(s);
        for (int r = 1; r <= 60; ++r)
            for (int c = 1; c <= 18; ++c) ASSERT_EQ(a.Cells(r, c).Value(), b.Cells(r, c).Value()) << s.toStdString() << " " << r << "," << c;
    }
}
