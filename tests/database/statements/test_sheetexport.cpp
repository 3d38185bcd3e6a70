// The export's filling of the print workbook's two balance-sheet templates, on the templates
// the print workbook carries.
#include "database/statements/sheetexport.h"

#include "platform/sheet/model.h"
#include "support/balancereport.h"
#include "templates/statement_templates.h"
#include "templates/voucher_print_templates.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace dbstatements;
using sheet::CellValue;

namespace {

accounting::LineMap linesOf(std::initializer_list<std::pair<int, std::pair<double, double>>> l) {
    accounting::LineMap m;
    for (int n = 1; n <= 99; ++n) m[n] = {};
    for (const auto& [n, oc] : l) m[n] = {common::Amount::of(oc.first), common::Amount::of(oc.second)};
    return m;
}

// A cell without a number gives -999999, so an empty or text cell fails the comparison and is not
// mistaken for a zero.
double num(sheet::Worksheet& ws, int r, int c) {
    const CellValue v = ws.Cells(r, c).Value();
    return v.isNumber() ? v.asNumber() : -999999;
}

} // namespace

TEST(DbBalanceSheetExport, SmallEnterpriseDetailLinesFormulasKeptHeaderAndSigners) {
    sheet::Application xl;
    sheet::Workbook* wb = xl.Add();
    sheet::Worksheet& ws = *wb->Sheets(1);
    tpl::zichanfuzhaibiaomuban03(ws);
    // Read before the fill, so that the formula can be compared with itself afterwards.
    const QString total15 = ws.Cells(20, 3).Formula();
    ASSERT_TRUE(total15.startsWith(QLatin1Char('=')));
    // opening, closing as net debit
    accounting::LineMap m = linesOf({{1, {100, 130.5}}, {15, {7, 7}}, {18, {1000, 1200}}, {19, {-100, -150}},
                                     {33, {50, -70}}, {48, {-1000, -1000}}, {51, {0, -300}}});
    // February 2025 must come out as the 28th in the date line. The third signer is left empty on
    // purpose, for the footer check.
    SheetHeader h{QStringLiteral("甲单位"), 2025, 2, 1, {QStringLiteral("张"), QStringLiteral("李"), QString(), QStringLiteral("王")}};
    fillSmallEnterpriseSheet(ws, m, h);
    // The totals are template formulas, so they have to be recalculated before their values are
    // read.
    wb->Calculate();
    // Column 3 takes the closing figure and column 4 the opening one, the reverse of the order in
    // the pair {100, 130.5}.
    EXPECT_EQ(num(ws, 6, 3), 130.5);    // line 1 期末
    EXPECT_EQ(num(ws, 6, 4), 100);
    EXPECT_EQ(num(ws, 25, 3), 150);     // 累计折旧 positive
    EXPECT_EQ(ws.Cells(20, 3).Formula(), total15);   // the total row's formula stays
    EXPECT_EQ(num(ws, 20, 3), 130.5);   // and adds the detail lines only
    EXPECT_EQ(num(ws, 26, 3), 1050);    // 账面价值
    EXPECT_EQ(num(ws, 8, 7), 70);       // 应付账款 credit positive
    EXPECT_EQ(num(ws, 8, 8), -50);
    EXPECT_EQ(ws.Cells(36, 7).Value().isNumber(), true);
    // Liabilities side with signs turned: 70 + 1000 + 300 = 1370. The assets side is 130.5 + 1050
    // = 1180.5, so the fill does not force the two sides to agree.
    EXPECT_EQ(num(ws, 36, 7), 1370);    // 总计 by the template's formula
    EXPECT_EQ(num(ws, 36, 3), 1180.5);
    EXPECT_EQ(ws.Cells(6, 2).NumberFormatLocal(), QStringLiteral("0_ "));
    EXPECT_EQ(ws.Cells(3, 1).Value().asText(), QStringLiteral(" 编制单位： 甲单位"));
    EXPECT_EQ(ws.Cells(3, 4).Value().asText(), QStringLiteral("        2025 年 2 月 28 日"));
    // The empty third signer stands as 11 blanks and 32 more follow, which puts 43 blanks between
    // 复核： and 制表.
    const QString footer = QStringLiteral("      单位负责人：张                             财会负责人：李                           复核： ") +
                           QString(11 + 32, QLatin1Char(' ')) + QStringLiteral("制表：王");
    EXPECT_EQ(ws.Cells(37, 1).Value().asText(), footer);
    // a zero of the other side is written negated, as -0
    bool seen = false;
    // Finds the row by its line number 51 in column 6, whose opening is 0. The sign bit is tested
    // because 0 and -0 compare equal, and `seen` guards against the row never being found.
    for (int r = 5; r <= 36; ++r)
        if (ws.Cells(r, 6).Value().isNumber() && ws.Cells(r, 6).Value().asNumber() == 51) {
            seen = true;
            EXPECT_TRUE(std::signbit(ws.Cells(r, 8).Value().asNumber()));
        }
    EXPECT_TRUE(seen);
    // a signer the store read as Null (six blanks) leaves the footer's eleven
    h.signers[2] = QString(6, QLatin1Char(' '));
    // Filling the same sheet again must replace the earlier footer and give the same text for six
    // blanks as for an empty name.
    fillSmallEnterpriseSheet(ws, m, h);
    EXPECT_EQ(ws.Cells(37, 1).Value().asText(), footer);
}

TEST(DbBalanceSheetExport, NonProfitCopiesDetailTextsAndSignersBySystem) {
    CellTable grid = layoutCells(SheetForm::NonProfit);
    // A grid row lands four rows lower on the sheet in the same column: grid[2][3] goes to row 6,
    // column 3, and grid[25][8] to row 29, column 8.
    grid[2][3] = QStringLiteral("1,000.50");
    grid[2][4] = QStringLiteral("2,000.00");
    grid[10][3] = QStringLiteral("9,999.00");   // a total row: left to the formula
    grid[25][8] = QStringLiteral("300.00");
    // Both systems fill the same template with the same grid; what differs is the signers' line
    // and the cell left active.
    for (int system : {10, 30}) {
        sheet::Application xl;
        sheet::Workbook* wb = xl.Add();
        sheet::Worksheet& ws = *wb->Sheets(1);
        tpl::zichanfuzhaibiaomuban10(ws);
        ws.Cells(7, 3).setValue(5.0);   // an earlier figure on an empty detail cell goes
        SheetHeader h{QStringLiteral("乙会"), 2025, 3, system, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("复"), QStringLiteral("丙")}};
        fillNonProfitSheet(ws, grid, h);
        wb->Calculate();
        EXPECT_EQ(num(ws, 6, 3), 1000.5);
        EXPECT_EQ(num(ws, 6, 4), 2000);
        // 1000.5 and not the grid's 9,999.00 shows that the formula won; the 5 put into row 7 is
        // gone from the sum as well.
        EXPECT_EQ(num(ws, 14, 3), 1000.5);      // 流动资产合计 by formula
        EXPECT_FALSE(ws.Cells(7, 3).Value().isNumber());
        EXPECT_EQ(num(ws, 29, 8), 300);
        EXPECT_EQ(ws.Cells(3, 4).Value().asText(), QStringLiteral("        2025 年 3 月 31 日"));
        // The cell may hold no text at all, in which case an empty string stands in for it.
        const QString a39 = ws.Cells(39, 1).Value().isText() ? ws.Cells(39, 1).Value().asText() : QString();
        if (system == 30) {
            EXPECT_FALSE(a39.contains(QStringLiteral("甲")));
            EXPECT_EQ(ws.ActiveCell().Address(), QStringLiteral("$I$5"));
        } else {
            EXPECT_EQ(a39, QStringLiteral("    企业负责人：甲"));
            EXPECT_EQ(ws.Cells(39, 7).Value().asText(), QStringLiteral("制表人：丙"));
            EXPECT_EQ(ws.ActiveCell().Address(), QStringLiteral("$J$3"));
        }
    }
}

TEST(DbBalanceSheetExport, NewWorkbookFromThePrintWorkbookLeavesItUnchanged) {
    QTemporaryDir dir;
    const QString path = tpl::writePrintWorkbook(dir.path());
    // The lambda runs at once and its QFile is closed on return, before the workbook is opened by
    // the export.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    sheet::Application xl;
    QString problem;
    sheet::Workbook* out = newWorkbookFromTemplate(xl, path, kSmallEnterpriseTemplate, kBalanceSheetName, &problem);
    ASSERT_TRUE(out) << problem.toStdString();
    EXPECT_EQ(out->SheetCount(), 1);
    EXPECT_EQ(out->ActiveSheet()->Name(), kBalanceSheetName);
    EXPECT_EQ(xl.WorkbooksCount(), 1);            // the print workbook closed again
    EXPECT_TRUE(out->Sheets(1)->Cells(36, 7).Formula().startsWith(QLatin1Char('=')));
    EXPECT_TRUE(newWorkbookFromTemplate(xl, path, kNonProfitTemplate, kBalanceSheetName, &problem));
    // An unknown template name gives null and a message naming it; a missing file, below, gives
    // the fixed download message.
    EXPECT_FALSE(newWorkbookFromTemplate(xl, path, QStringLiteral("资产负债表模板99"), kBalanceSheetName, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("资产负债表模板99")));
    EXPECT_FALSE(newWorkbookFromTemplate(xl, dir.filePath(QStringLiteral("missing.xlsm")), kNonProfitTemplate, kBalanceSheetName, &problem));
    EXPECT_EQ(problem, QStringLiteral("excel模板下载失败，导出终止。"));
    // The two successful calls left one workbook each, and the two failed ones left nothing open.
    EXPECT_EQ(xl.WorkbooksCount(), 2);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}
