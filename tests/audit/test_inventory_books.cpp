// The inventory papers end to end: the current-asset button through the handler on the
// sample account set and on the audit fixture book (its manufacturing part), and booktool.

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
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>

using namespace zt::test::audit;

namespace {

QString text(sheet::Worksheet& ws, int r, int c) { return layout::cellText(ws.Cells(r, c).Value()); }
double number(sheet::Worksheet& ws, int r, int c) { return vb::Val(text(ws, r, c)); }

// Opens the book, makes its 科目余额表 of January to March 2025 unless it has one, and runs 01.
audit::RunOutcome runCurrentAssets(const QString& path, const QString& folder, bool makeBalanceTable) {
    // The order matters: the book is opened first, the detail flag is set before the balance table
    // that is made under it, and the record is in place before the papers start.
    openFirstQuarter(path);
    app::AppState& st = app::state();
    st.flags.g_showAuxDetail = 0;
    if (makeBalanceTable) balances::runAccountBalanceTable(st);
    audit::state().g_auditInfo = completeRecord();
    return auditui::runPaperFamily(st, *audit::familyById(QStringLiteral("01")), {{}, {}, 11, folder});
}

// The balance-table row of a code.
int balanceRow(sheet::Worksheet& bt, const QString& code) {
    for (int r = layout::kBalanceTableFirstRow; r <= 400; ++r)
        if (text(bt, r, 1).trimmed() == code) return r;
    return 0;
}

// Debits posted to accounts under `code` in each month of 2025, from 凭证表.
std::array<double, 13> monthlyDebits(sheet::Workbook& wb, const QString& code) {
    std::array<double, 13> m{};
    sheet::Worksheet& v = *wb.Sheets(layout::kVoucherSheet);
    for (int r = 3; r <= 2000; ++r) {
        const sheet::CellValue d = v.Cells(r, 1).Value();
        // The first row without a date ends the voucher table.
        if (d.isEmpty()) break;
        const QString account = text(v, r, 4);
        const QString date = v.Cells(r, 1).Text();
        if (!account.startsWith(code) || !date.startsWith(QStringLiteral("2025"))) continue;
        // The month is taken from the date as displayed, characters 5 and 6: 2025-03-10 gives 03,
        // so the amount goes to element 3.
        m[std::size_t(date.mid(5, 2).toInt())] += number(v, r, 6);
    }
    return m;
}

// Runs the whole path of the button on the sample set, then checks the papers in memory, the check
// lines against the vouchers, and the file on disk.
TEST(InventoryBooks, SampleSetListsItsOneStockAccountAndSavesThePapers) {
    // The open book, the parameters and the audit record are program-wide, so they are reset
    // before the run and again at the end for the test that follows.
    resetProgram();
    ui::ScriptedAnswerer answers;
    zt::test::ScratchDir folder;
    const QString sample = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    const audit::RunOutcome o = runCurrentAssets(sample, folder.path(), true);
    // The papers are dereferenced next, so a run that did not complete has to stop the test here,
    // with its message.
    ASSERT_TRUE(o.completed) << o.message.toStdString();
    sheet::Workbook& p = *o.papers;
    for (const char* shown : {"ZI", "ZI1", "ZI2", "ZI6", "ZI7", "ZI11-1"})
        EXPECT_EQ(p.Sheets(QString::fromUtf8(shown))->Visible(), sheet::xlSheetVisible) << shown;
    // Compared as not visible, so it does not matter in which way a sheet is hidden. Each of them
    // must still exist, unlike ZI11 below.
    for (const char* hidden : {"ZI8", "ZI9", "ZI10", "ZI10-3"})
        EXPECT_NE(p.Sheets(QString::fromUtf8(hidden))->Visible(), sheet::xlSheetVisible) << hidden;
    EXPECT_EQ(p.findSheet(QStringLiteral("ZI11")), nullptr);
    EXPECT_EQ(p.findSheet(QStringLiteral("ZI11-2")), nullptr);
    sheet::Worksheet& zi2 = *p.Sheets(QStringLiteral("ZI2"));
    EXPECT_EQ(text(zi2, 10, 1).trimmed(), QStringLiteral("库存商品"));
    // Opening, debits, credits and closing tie: 282700 + 238000 - 333000 = 187700, the amount that
    // ZI has to show after the calculation.
    const double figures[] = {282700, 238000, 333000, 187700};
    for (int c = 0; c < 4; ++c) EXPECT_DOUBLE_EQ(number(zi2, 10, 3 + c), figures[c]) << c;
    EXPECT_EQ(text(zi2, 11, 1), QString());
    p.Calculate();
    EXPECT_DOUBLE_EQ(number(*p.Sheets(QStringLiteral("ZI")), 10, 2), 187700);
    // the check table holds lines of 1405's 2025 ledger
    QSet<QString> posted;
    sheet::Worksheet& v = *app::state().link.g_workbook->Sheets(layout::kVoucherSheet);
    for (int r = 3; !v.Cells(r, 1).Value().isEmpty(); ++r)
        if (text(v, r, 4).startsWith(QStringLiteral("1405")) && v.Cells(r, 1).Text().startsWith(QStringLiteral("2025")))
            posted << v.Cells(r, 1).Text().left(7) + QLatin1Char('|') + text(v, r, 2);
    sheet::Worksheet& zi111 = *p.Sheets(QStringLiteral("ZI11-1"));
    int lines = 0;
    // Reads down to the first row that does not begin with a 2025 date, so whatever stands below
    // the lines is not taken for a voucher.
    for (int r = 12; !text(zi111, r, 1).isEmpty() && text(zi111, r, 1).startsWith(QStringLiteral("2025")); ++r, ++lines)
        EXPECT_TRUE(posted.contains(text(zi111, r, 1).left(7) + QLatin1Char('|') + text(zi111, r, 2))) << r;
    // Without this an empty check table would pass, as the loop above would have compared nothing.
    EXPECT_GT(lines, 0);
    // the file in the program folder is the saved papers
    sheet::Application fresh;
    sheet::Workbook* saved = fresh.Open(o.papersPath);
    EXPECT_NE(saved->findSheet(QStringLiteral("ZI11-1")), nullptr);
    EXPECT_EQ(saved->findSheet(QStringLiteral("ZI11")), nullptr);
    EXPECT_DOUBLE_EQ(vb::Val(layout::cellText(saved->Sheets(QStringLiteral("ZI2"))->Cells(10, 6).Value())), 187700);
    EXPECT_EQ(saved->Sheets(QStringLiteral("BI"))->RangeA1(QStringLiteral("B6")).Text(), app::state().params.g_unitName);
    resetProgram();
}

// Compares the cost sheets with sums taken straight from 凭证表 and 科目余额表 rather than with fixed
// figures, so changed fixture data needs no new numbers in this part. The list of accounts, the
// provision and the number of check tables are fixed and do depend on the data.
TEST(InventoryBooks, FixtureCostTablesAgreeWithTheVouchersAndTheBalanceTable) {
    resetProgram();
    ui::ScriptedAnswerer answers;
    zt::test::ScratchDir dir;
    QString out;
    const QString book = dir.file(QStringLiteral("book.xlsx"));
    ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("generate-audit"), QStringLiteral(ZT_AUDIT_DATA), book}, &out), 0)
        << out.toStdString();
    // The generated book brings its own 科目余额表, so none is made here.
    const audit::RunOutcome o = runCurrentAssets(book, dir.path(), false);
    ASSERT_TRUE(o.completed) << o.message.toStdString();
    sheet::Workbook& p = *o.papers;
    sheet::Workbook& wb = *app::state().link.g_workbook;
    sheet::Worksheet& bt = *wb.Sheets(QStringLiteral("科目余额表"));
    for (const char* shown : {"ZI", "ZI1", "ZI2", "ZI6", "ZI7", "ZI8", "ZI9", "ZI10", "ZI10-3"})
        EXPECT_EQ(p.Sheets(QString::fromUtf8(shown))->Visible(), sheet::xlSheetVisible) << shown;
    // ZI10: every analysis column against its sub-account's postings, openings and closings
    sheet::Worksheet& zi10 = *p.Sheets(QStringLiteral("ZI10"));
    const QStringList subs = {QStringLiteral("400101"), QStringLiteral("400102"), QStringLiteral("400103")};
    for (int c = 0; c < subs.size(); ++c) {
        const int row = balanceRow(bt, subs[c]);
        ASSERT_GT(row, 0);
        EXPECT_EQ(text(zi10, 10, 3 + c), text(bt, row, 2).trimmed());
        const auto debits = monthlyDebits(wb, subs[c]);
        // On ZI10 the months start in row 12. Months without postings are compared as well and
        // must read 0.
        for (int m = 1; m <= 12; ++m) EXPECT_DOUBLE_EQ(number(zi10, 11 + m, 3 + c), debits[std::size_t(m)]) << subs[c].toStdString() << " " << m;
        EXPECT_DOUBLE_EQ(number(zi10, 11, 3 + c), number(bt, row, layout::btOpeningDebit)) << subs[c].toStdString();
        EXPECT_DOUBLE_EQ(number(zi10, 25, 3 + c), number(bt, row, layout::btClosingDebit)) << subs[c].toStdString();
        // Keeps the comparison above from passing with 0 on both sides.
        EXPECT_GT(number(zi10, 11, 3 + c), 0);
    }
    // ZI10-3: B is 制造费用's debits of the month, the analysis adds up to it
    p.Calculate();
    sheet::Worksheet& zi103 = *p.Sheets(QStringLiteral("ZI10-3"));
    const auto overhead = monthlyDebits(wb, QStringLiteral("4101"));
    for (int m = 1; m <= 12; ++m) {
        // ZI10-3 starts its months in row 11, one higher than ZI10. Column B is the whole
        // account's debits, and column 17 shows what the analysis leaves unexplained.
        EXPECT_DOUBLE_EQ(number(zi103, 10 + m, 2), overhead[std::size_t(m)]) << m;
        EXPECT_DOUBLE_EQ(number(zi103, 10 + m, 17), 0) << m;
    }
    // At least January must have overhead, or the loop would only have compared zeros.
    EXPECT_GT(overhead[1], 0);
    // ZI2: every level-1 inventory account once, the provision on ZI1
    QStringList listed;
    sheet::Worksheet& zi2 = *p.Sheets(QStringLiteral("ZI2"));
    for (int r = 10; !text(zi2, r, 1).isEmpty(); ++r) listed << text(zi2, r, 1).trimmed();
    // The order is checked along with the names. The provision is not in the list, as it belongs
    // on ZI1 alone.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("材料采购"), QStringLiteral("原材料"), QStringLiteral("材料成本差异"),
                                   QStringLiteral("库存商品"), QStringLiteral("商品进销差价"), QStringLiteral("委托加工物资"),
                                   QStringLiteral("周转材料"), QStringLiteral("生产成本"), QStringLiteral("制造费用")}));
    EXPECT_EQ(text(*p.Sheets(QStringLiteral("ZI1")), 24, 1).trimmed(), QStringLiteral("存货跌价准备"));
    EXPECT_DOUBLE_EQ(number(*p.Sheets(QStringLiteral("ZI1")), 24, 2), 1200);
    // 材料采购 has no line in 2025 and stands first: the later accounts still get their tables
    QStringList titles;
    // Stops at the first number without a sheet, so a gap in the numbering would cut the list
    // short and fail the count.
    for (int k = 1; p.findSheet(QStringLiteral("ZI11-%1").arg(k)); ++k) titles << text(*p.Sheets(QStringLiteral("ZI11-%1").arg(k)), 2, 1);
    // Nine accounts are scheduled but six have a table. 材料采购 is left out for lack of lines and
    // 材料成本差异 because its kind takes no table.
    EXPECT_EQ(titles.size(), 6) << titles.join(QLatin1Char(',')).toStdString();
    // Numbers follow the order of the accounts, so the first table is 原材料 and the last 制造费用,
    // although the tabs stand the other way round.
    EXPECT_TRUE(titles.first().contains(QStringLiteral("原材料")));
    EXPECT_TRUE(titles.last().contains(QStringLiteral("制造费用")));
    resetProgram();
}

// The same papers made from the command line: booktool builds the book, the record is saved where
// the tool can read it, and a second call fills family 01.
TEST(InventoryBooks, BooktoolWritesTheInventoryPapers) {
    zt::test::ScratchDir dir;
    QString out;
    const QString book = dir.file(QStringLiteral("book.xlsx"));
    ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("generate-audit"), QStringLiteral(ZT_AUDIT_DATA), book}, &out), 0)
        << out.toStdString();
    // An empty string means that the record was saved. It has to exist before the tool is called
    // with its path.
    ASSERT_EQ(audit::saveRecord(dir.path(), completeRecord(), QString()), QString());
    const QString papers = dir.file(QStringLiteral("papers.xlsx"));
    // The seed is given so that the lines drawn for the check tables are the same on each run.
    ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("audit-papers"), book, QStringLiteral("01"), papers, QStringLiteral("--record"),
                                                            audit::recordPath(dir.path()), QStringLiteral("--seed"), QStringLiteral("3")}, &out),
              0)
        << out.toStdString();
    sheet::Application app;
    // The papers were written by another process, so everything checked here comes from the file.
    sheet::Workbook* wb = app.Open(papers);
    EXPECT_EQ(wb->Sheets(QStringLiteral("ZI10"))->Visible(), sheet::xlSheetVisible);
    EXPECT_NE(wb->findSheet(QStringLiteral("ZI11-1")), nullptr);
    EXPECT_EQ(wb->findSheet(QStringLiteral("ZI11")), nullptr);
}

} // namespace
