// The account balance table of the database format as its page and its export show a report:
// the grid's texts and shading, the names indented by level, the period read back from
// the page's caption, and the export into a new workbook from the print workbook's template
// (block, captions, the waiting text, row formats, fills, nested outlines, print area,
// heights, the cross-year heading), with the print workbook left as it was.

#include "accounting/period.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "database/books/balancetable.h"
#include "database/books/export.h"
#include "database/window/printbook.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "support/balancereport.h"
#include "support/test_env.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

using namespace zt::test;
using balances::BalanceReport;

namespace {

QString cellText(sheet::Worksheet& ws, int row, int col) { return ws.Cells(row, col).Text(); }

int outlineLevel(sheet::Worksheet& ws, int row) {
    const auto* r = ws.cells.row(row);
    return r ? r->outline : 0;
}

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// k level-1 accounts, each with an opening of 10 on alternating sides.
BalanceReport flatReport(int k) {
    BalanceReport r;
    for (int i = 0; i < k; ++i) {
        const bool debit = i % 2 == 0;
        r.rows.push_back(rep::row({QStringLiteral(" %1").arg(1001 + i), QStringLiteral("科目%1").arg(i), 0,
                                   debit ? QStringLiteral("借") : QStringLiteral("贷"),
                                   {debit ? 10.0 : 0, debit ? 0 : 10.0, 0, 0, 0, 0, debit ? 10.0 : 0, debit ? 0 : 10.0}}));
    }
    return r;
}

// 1002 with two banks; 1122 with 112201 keeping an item and its unclassified row; 2202. Levels
// are this format's indentations.
BalanceReport nestedReport() {
    return rep::report({{QStringLiteral(" 1002"), QStringLiteral("银行存款"), 0, QStringLiteral("借"), {100, 0, 5, 0, 5, 0, 105, 0}},
                        {QStringLiteral(" 100201"), QStringLiteral("工商银行"), 1, QStringLiteral("借"), {100, 0, 0, 0, 0, 0, 100, 0}},
                        {QStringLiteral(" 100202"), QStringLiteral("建设银行"), 1, QStringLiteral("借"), {0, 0, 5, 0, 5, 0, 5, 0}},
                        {QStringLiteral(" 1122"), QStringLiteral("应收账款"), 0, QStringLiteral("借"), {50, 0, 0, 0, 0, 0, 50, 0}},
                        {QStringLiteral(" 112201 1001"), QStringLiteral("甲公司"), 2, QStringLiteral("借"), {30, 0, 0, 0, 0, 0, 30, 0}},
                        {QStringLiteral(" 112201"), QStringLiteral("货款"), 1, QStringLiteral("借"), {50, 0, 0, 0, 0, 0, 50, 0}},
                        {QStringLiteral(" 2202"), QStringLiteral("应付账款"), 0, QStringLiteral("贷"), {0, 150, 0, 5, 0, 5, 0, 155}}},
                       {150, 150, 5, 5, 5, 5, 155, 155});
}

// The engine's order: the account, then its items, then its unclassified row.
BalanceReport itemReport() {
    BalanceReport r = nestedReport();
    std::swap(r.rows[4], r.rows[5]);
    r.rows.insert(r.rows.begin() + 6,
                  rep::row({QStringLiteral(" 112201 xxxx"), QStringLiteral("辅助核算未分类"), 2, QStringLiteral("借"), {20, 0, 0, 0, 0, 0, 20, 0}}));
    return r;
}

} // namespace

TEST(BalanceGrid, TextsZerosShadingAndTheRowsAfterTheAccounts) {
    BalanceReport r = itemReport();
    r.rows[0].figures.closingDebit = common::Amount::fromCents(-125000);
    r.rows[1].figures.openingDebit = common::Amount::fromCents(123450);
    const dbbooks::BalanceGridRows g = dbbooks::balanceGridRows(r);
    ASSERT_EQ(g.cells.size(), r.rows.size() + 2);
    const auto& first = g.cells[0];
    EXPECT_EQ(first[0], QStringLiteral("1"));
    EXPECT_EQ(first[1], QStringLiteral(" 1002"));
    EXPECT_EQ(first[2], QStringLiteral("银行存款"));
    EXPECT_EQ(first[3], QStringLiteral("100.00"));
    EXPECT_EQ(first[4], QString());                      // zero: empty
    EXPECT_EQ(first[9], QStringLiteral("-1,250.00"));
    EXPECT_EQ(g.cells[1][3], QStringLiteral("1,234.50"));
    EXPECT_EQ(g.cells[1][2], QStringLiteral("\u3000工商银行"));
    // the item rows one step deeper than their account
    EXPECT_EQ(g.cells[4][2], QStringLiteral("\u3000货款"));
    EXPECT_EQ(g.cells[5][2], QStringLiteral("\u3000\u3000甲公司"));
    EXPECT_EQ(g.cells[6][2], QStringLiteral("\u3000\u3000辅助核算未分类"));
    using S = dbbooks::RowShade;
    const std::vector<S> shades{S::Level1, S::None, S::None, S::Level1, S::Parent, S::None, S::None, S::Level1};
    EXPECT_EQ(g.shades, shades);
    // the empty row shows its number only; the total row its number, label and totals
    const auto& empty = g.cells[8];
    EXPECT_EQ(empty[0], QStringLiteral("9"));
    for (int c = 1; c < 11; ++c) EXPECT_TRUE(empty[std::size_t(c)].isEmpty()) << c;
    const auto& total = g.cells[9];
    EXPECT_EQ(total[0], QStringLiteral("10"));
    EXPECT_EQ(total[2], QStringLiteral("           合  计"));
    EXPECT_EQ(total[3], QStringLiteral("150.00"));
    EXPECT_EQ(total[1], QString());
    // a lone last account row is no parent of the empty row
    EXPECT_EQ(dbbooks::balanceGridRows(rep::report({{QStringLiteral(" 100201"), QStringLiteral("a"), 2}}, {})).shades,
              std::vector<S>{S::None});
}

TEST(BalanceGrid, PeriodReadFromTheCaptionWithFallbacks) {
    struct Case {
        QString caption;
        int year, month;
    } cases[] = {
        {QStringLiteral("期间： 2024 年 01 月 - 2024 年 03 月"), 2024, 3},
        {QStringLiteral("期间： 2024 年 01 月 - 2024 年 12 月"), 2024, 12},
        {QStringLiteral("期间：  年 01 月 -  年  月"), 2026, 8},      // no numbers at those places
        {QStringLiteral("期间： 2024 年 01 月 - 2024 年 00 月"), 2024, 8},
        {QStringLiteral("期间： 2024 年 01 月 - 2024 年 13 月"), 2024, 8},
        {QString(), 2026, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accounting::readPeriodLabel(accounting::PeriodLabel::Span, c.caption, {2026, 8}), (accounting::YearMonth{c.year, c.month}))
            << c.caption.toStdString();
}

TEST(BalanceGrid, TheLedgerOfARow) {
    struct Case {
        QString key, name, next;
        std::optional<dbwindow::LedgerRequest> want;
    } cases[] = {
        {QStringLiteral(" 1122"), QStringLiteral("应收账款"), QStringLiteral(" 112201"),
         dbwindow::LedgerRequest{QStringLiteral("1122"), {}, {}, 0, true}},
        // an item row: the category from the item code, the name without its indentation
        {QStringLiteral(" 112201 1001"), QStringLiteral("\u3000\u3000零售门店"), QStringLiteral(" 112201 1002"),
         dbwindow::LedgerRequest{QStringLiteral("112201"), QStringLiteral("1001"), QStringLiteral("1001 零售门店"), 1, true}},
        // a group item followed by its sub-items: the item with everything under it
        {QStringLiteral(" 112201 1021"), QStringLiteral("\u3000\u3000华东集团"), QStringLiteral(" 112201 1021001"),
         dbwindow::LedgerRequest{QStringLiteral("112201"), QStringLiteral("1021"), QStringLiteral("1021 华东集团"), 1, false}},
        // the unclassified lines: category 0, the whole account
        {QStringLiteral(" 1221 xxxx"), QStringLiteral("\u3000辅助核算未分类"), QStringLiteral(" 1401"),
         dbwindow::LedgerRequest{QStringLiteral("1221"), QStringLiteral("xxxx"), QStringLiteral("xxxx 辅助核算未分类"), 0, true}},
        // the empty row and the total row
        {QString(), QString(), QString(), std::nullopt},
        {QString(), QStringLiteral("           合  计"), QString(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbbooks::ledgerRequestOfRow(c.key, c.name, c.next), c.want) << c.key.toStdString();
}

struct ExportTest : ::testing::Test {
    ScratchDir home, noTemplates;
    QByteArray oldHome = qgetenv("ZHANGTAO_HOME"), oldTemplates = qgetenv("ZHANGTAO_TEMPLATES");
    ui::ScriptedAnswerer answers;
    std::vector<sheet::Workbook*> shown;

    void SetUp() override {
        qputenv("ZHANGTAO_HOME", home.path().toUtf8());
        app::resetState();
        app::hooks().showWorkbookWindow = [this](sheet::Workbook* wb) {
            // shown unsaved, 科目余额表 in front with A4 selected
            EXPECT_FALSE(wb->Saved());
            EXPECT_EQ(wb->ActiveSheet()->Name(), dbbooks::kBalanceExportSheet);
            EXPECT_EQ(wb->ActiveSheet()->Selection().Address(false, false), QStringLiteral("A4"));
            shown.push_back(wb);
        };
    }
    void TearDown() override {
        sheet::Application& xl = app::spreadsheetApplication();
        while (xl.WorkbooksCount() > 0) xl.closeWorkbook(xl.Workbooks(1));
        app::hooks() = app::Hooks{};
        app::resetState();
        qputenv("ZHANGTAO_HOME", oldHome);
        if (oldTemplates.isEmpty()) qunsetenv("ZHANGTAO_TEMPLATES");
        else qputenv("ZHANGTAO_TEMPLATES", oldTemplates);
    }
    sheet::Worksheet& exported(const BalanceReport& r, bool crossYear = false, int year = 2024, int month = 8) {
        sheet::Workbook* wb = dbbooks::exportBalanceTable(app::spreadsheetApplication(), {QStringLiteral("测试单位"), year, month, crossYear, ui::facadeTalk()}, [&] {
            return std::optional<BalanceReport>(r);
        });
        if (!wb) throw std::runtime_error(answers.lastMessage().toStdString());
        // what the user would save: every spreadsheet program opens it
        wb->SaveAs(home.file(QStringLiteral("export%1.xlsx").arg(++saves)));
        return *wb->Sheets(dbbooks::kBalanceExportSheet);
    }
    int saves = 0;
};

TEST_F(ExportTest, RowCountsAroundThePatternRows) {
    struct Case {
        int k;
        QString printArea;
        bool waitingCleared, pasted;
    } cases[] = {{1, QStringLiteral("$A$1:$J$8"), true, false},
                 {5, QStringLiteral("$A$1:$J$12"), true, false},
                 {18, QStringLiteral("$A$1:$J$25"), true, false},
                 {30, QStringLiteral("$A$1:$J$37"), true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        BalanceReport r = flatReport(c.k);
        r.total = rep::figures({10, 0, 0, 0, 0, 0, 10, 0});
        sheet::Worksheet& ws = exported(r);
        EXPECT_EQ(ws.Parent()->SheetCount(), 1);
        EXPECT_EQ(ws.Visible(), sheet::xlSheetVisible);
        EXPECT_EQ(ws.PageSetup().PrintArea(), c.printArea);
        EXPECT_EQ(cellText(ws, c.k + 5, 1), QStringLiteral(" %1").arg(1000 + c.k));
        EXPECT_EQ(cellText(ws, c.k + 6, 1), QString());
        EXPECT_EQ(cellText(ws, c.k + 7, 2), QStringLiteral("           合  计"));
        EXPECT_EQ(cellText(ws, c.k + 7, 4), QStringLiteral("0.00"));        // the total keeps its zeros
        EXPECT_EQ(cellText(ws, 6, 4), QString());                           // an account's zero is empty
        EXPECT_NE(cellText(ws, 9, 5), QStringLiteral("   计算中，请等待，大约用时 1~20秒..."));
        EXPECT_EQ(ws.Cells(4, 1).RowHeight(), 18);
        EXPECT_EQ(ws.Cells(c.k + 7, 1).RowHeight(), 18);
        // rows past the template's pattern rows take row 8's formats only when pasted
        EXPECT_EQ(ws.Cells(37, 3).NumberFormat() == ws.Cells(8, 3).NumberFormat(), c.pasted);
        EXPECT_EQ(cellText(ws, 3, 1), QStringLiteral("核算单位： 测试单位"));
        EXPECT_EQ(cellText(ws, 3, 5), QStringLiteral("期间： 2024年1月 — 2024年8月"));
        EXPECT_EQ(cellText(ws, 4, 7), QStringLiteral("本年累计"));
        // 科目余额表 in front with A4 selected, for the caller to show
        EXPECT_EQ(ws.Parent()->ActiveSheet()->Name(), dbbooks::kBalanceExportSheet);
        EXPECT_EQ(ws.Selection().Address(false, false), QStringLiteral("A4"));
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
}

TEST_F(ExportTest, FillsNestedOutlinesAndTheCrossYearHeading) {
    sheet::Worksheet& ws = exported(itemReport(), true, 2025, 3);
    EXPECT_EQ(cellText(ws, 4, 7), QStringLiteral("累计发生（跨年度）"));
    EXPECT_EQ(cellText(ws, 3, 5), QStringLiteral("期间： 2025年1月 — 2025年3月"));
    EXPECT_EQ(cellText(ws, 11, 2), QStringLiteral("\u3000\u3000甲公司"));
    EXPECT_EQ(cellText(ws, 15, 2), QStringLiteral("           合  计"));
    // rows 6 1002, 7-8 banks, 9 1122, 10 112201, 11 its item, 12 unclassified, 13 2202
    const int themes[] = {9, 0, 0, 9, 10, 0, 0, 9, 0, 0};
    const int levels[] = {0, 1, 1, 0, 1, 2, 2, 0, 0, 0};
    for (int r = 6; r <= 15; ++r) {
        EXPECT_EQ(ws.Cells(r, 10).Interior().ThemeColor(), themes[r - 6]) << r;
        EXPECT_EQ(outlineLevel(ws, r), levels[r - 6]) << r;
    }
    EXPECT_FALSE(ws.OutlineSummaryRowBelow());
    EXPECT_DOUBLE_EQ(ws.Cells(6, 1).Interior().TintAndShade(), 0.799981688894314);
}

TEST_F(ExportTest, ThePrintWorkbookStaysAsItWas) {
    dbwindow::xiazaimuban01(ui::facadeTalk());
    const QString print = dbwindow::printWorkbookFile();
    const QByteArray before = digest(print);
    sheet::Application& xl = app::spreadsheetApplication();
    exported(flatReport(3));
    // opened only for the copy
    EXPECT_EQ(xl.WorkbooksCount(), 1);
    // held open by an earlier print: reused, unchanged and still open
    sheet::Workbook* held = xl.Open(print);
    exported(flatReport(3));
    EXPECT_EQ(xl.WorkbooksCount(), 3);
    EXPECT_TRUE(held->Saved());
    EXPECT_EQ(held->Sheets(QStringLiteral("科目余额表模板"))->Visible(), sheet::xlSheetHidden);
    EXPECT_EQ(held->findSheet(dbbooks::kBalanceExportSheet), nullptr);
    EXPECT_EQ(digest(print), before);
}

TEST_F(ExportTest, AStopClosesTheNewWorkbookUnseen) {
    sheet::Application& xl = app::spreadsheetApplication();
    int runs = 0;
    EXPECT_EQ(dbbooks::exportBalanceTable(app::spreadsheetApplication(), {QStringLiteral("u"), 2024, 8, false, ui::facadeTalk()}, [&] {
                  ++runs;
                  EXPECT_EQ(xl.WorkbooksCount(), 1);   // the new workbook, the print workbook closed
                  return std::optional<BalanceReport>();
              }),
              nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(xl.WorkbooksCount(), 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ExportTest, WithoutThePrintWorkbookNothingRuns) {
    qputenv("ZHANGTAO_TEMPLATES", noTemplates.path().toUtf8());
    int runs = 0;
    EXPECT_EQ(dbbooks::exportBalanceTable(app::spreadsheetApplication(), {QStringLiteral("u"), 2024, 8, false, ui::facadeTalk()}, [&] {
                  ++runs;
                  return std::optional<BalanceReport>(flatReport(1));
              }),
              nullptr);
    EXPECT_EQ(runs, 0);
    const QStringList m = answers.messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("异常提示1854：模板文件夹“%1”中没有文件").arg(QDir::toNativeSeparators(noTemplates.path())))) << m[0].toStdString();
    EXPECT_EQ(m[1], QStringLiteral("excel模板下载失败，导出终止。"));
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 0);
}

// A write the sheet refuses (here the template of a print workbook held open is protected,
// and so is its copy) closes the new workbook unseen and says why, instead of showing half a
// table; the print workbook stays open and unchanged.
TEST_F(ExportTest, ARefusedWriteClosesTheNewWorkbookAndSaysWhy) {
    dbwindow::xiazaimuban01(ui::facadeTalk());
    sheet::Application& xl = app::spreadsheetApplication();
    sheet::Workbook* held = xl.Open(dbwindow::printWorkbookFile());
    held->Sheets(QStringLiteral("科目余额表模板"))->Protect();
    held->setSaved(true);
    EXPECT_EQ(dbbooks::exportBalanceTable(app::spreadsheetApplication(), {QStringLiteral("u"), 2024, 8, false, ui::facadeTalk()}, [&] {
                  return std::optional<BalanceReport>(flatReport(3));
              }),
              nullptr);
    EXPECT_EQ(xl.WorkbooksCount(), 1);
    EXPECT_EQ(xl.Workbooks(1), held);
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("受保护"))) << answers.lastMessage().toStdString();
}
