// The voucher print templates and covers in every account-set template and in the print
// workbook: hidden, the block geometry down to row 4320, page breaks on block boundaries at
// their paper's blocks a page, and LibreOffice reading the print workbook.
#include "generated.h"

#include "platform/sheet/model.h"
#include "platform/sheetwindow/pagination.h"
#include "templates/generator.h"
#include "templates/voucher_print_templates.h"
#include "sheetlayout/voucherprint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace sheet;
namespace L = layout;

namespace {

QStringList allFiles() {
    QStringList files;
    for (int s : {0, 10, 20, 30}) files << tpl::templateFileName(s);
    files << tpl::kSampleWorkbook << tpl::kPrintWorkbook;
    return files;
}

} // namespace

TEST(PrintTemplates, HiddenInEveryTemplateAndThePrintWorkbook) {
    for (const QString& file : allFiles()) {
        SCOPED_TRACE(file.toStdString());
        Application app;
        Workbook* wb = app.Open(zt::test::generatedFile(file));
        for (const L::PrintTemplate& t : L::printTemplates()) {
            Worksheet* ws = wb->findSheet(t.name);
            ASSERT_NE(ws, nullptr) << t.name.toStdString();
            EXPECT_EQ(ws->Visible(), xlSheetHidden);
        }
        const bool printBook = file == tpl::kPrintWorkbook;
        for (const QString& cover : L::coverTemplates()) {
            Worksheet* ws = wb->findSheet(cover);
            EXPECT_EQ(ws != nullptr, !printBook) << cover.toStdString();
            if (ws) {
                EXPECT_EQ(ws->Visible(), xlSheetHidden);
            }
        }
        if (printBook) {
            EXPECT_EQ(wb->Sheets(1)->Name(), tpl::kPrintWorkbookNotes);
            EXPECT_EQ(wb->Sheets(1)->Visible(), xlSheetVisible);
            EXPECT_TRUE(wb->Sheets(QStringLiteral("账套基础信息表"))->RangeA1(QStringLiteral("C17")).Value().isEmpty());
            // the balance-table export's template: hidden, its period cell and waiting text
            Worksheet* balance = wb->findSheet(QStringLiteral("科目余额表模板"));
            ASSERT_NE(balance, nullptr);
            EXPECT_EQ(balance->Visible(), xlSheetHidden);
            EXPECT_EQ(balance->RangeA1(QStringLiteral("E9")).Text(), QStringLiteral("   计算中，请等待，大约用时 1~20秒..."));
        }
    }
}

// Every block of every template: the title, the brand mark, the headings merged B:D, the
// lines and the totals summing the block's own lines, the signatures in row R-3; the
// automatic page breaks fall after whole blocks, perPage blocks a page.
TEST(PrintTemplates, BlockGeometryAndPageBreaks) {
    Application app;
    Workbook* wb = app.Open(zt::test::generatedFile(tpl::kPrintWorkbook));
    for (std::size_t i = 0; i < L::printTemplates().size(); ++i) {
        const L::PrintTemplate& t = L::printTemplates()[i];
        const tpl::PrintPaper& paper = tpl::printPapers()[i];
        SCOPED_TRACE(t.name.toStdString());
        ASSERT_EQ(paper.name, t.name);
        Worksheet* ws = wb->Sheets(t.name);
        const int R = t.blockRows, Ln = t.lineRows;
        EXPECT_EQ(ws->UsedRange().area().r2, L::kPrintTemplateLastRow);
        EXPECT_EQ(L::kPrintTemplateLastRow % R, 0);
        for (int base = 0; base < L::kPrintTemplateLastRow; base += R) {
            if (base > 3 * R && base < L::kPrintTemplateLastRow - 3 * R) continue;   // the first and last blocks
            EXPECT_EQ(ws->Cells(base + 1, 1).Text(), QStringLiteral("记 账 凭 证")) << base;
            EXPECT_EQ(ws->Cells(base + 1, 1).MergeArea().Address(false, false), QStringLiteral("A%1:F%1").arg(base + 1));
            EXPECT_EQ(ws->Cells(base + 2, 6).Text(), L::kBrandMark);
            EXPECT_EQ(ws->Cells(base + 3, 3).MergeArea().Address(false, false), QStringLiteral("C%1:D%1").arg(base + 3));
            EXPECT_EQ(ws->Cells(base + 4, 1).MergeArea().Address(false, false), QStringLiteral("A%1:C%1").arg(base + 4));
            EXPECT_FALSE(ws->Cells(base + 4, 6).MergeCells());
            EXPECT_EQ(ws->Cells(base + 5, 2).Text(), QStringLiteral("会计科目"));
            for (int r = base + 5; r <= base + 6 + Ln; ++r)
                EXPECT_EQ(ws->Cells(r, 2).MergeArea().Address(false, false), QStringLiteral("B%1:D%1").arg(r));
            EXPECT_EQ(ws->Cells(base + 6, 5).NumberFormat(), QStringLiteral("#,##0.00"));
            EXPECT_TRUE(ws->Cells(base + 6, 1).WrapText());
            EXPECT_EQ(ws->Cells(base + 6 + Ln, 5).Formula(), QStringLiteral("=SUM(E%1:E%2)").arg(base + 6).arg(base + 5 + Ln));
            EXPECT_EQ(ws->Cells(base + 6 + Ln, 6).Formula(), QStringLiteral("=SUM(F%1:F%2)").arg(base + 6).arg(base + 5 + Ln));
            EXPECT_EQ(ws->Cells(base + 6 + Ln, 2).Text(), QStringLiteral("合        计"));
            EXPECT_TRUE(ws->Cells(base + R - 3, 1).Text().contains(QStringLiteral("财务主管：")));
            EXPECT_EQ(ws->RangeOf(ws->Cells(base + 5, 1), ws->Cells(base + 6 + Ln, 6)).Borders(xlInsideHorizontal).LineStyle(), xlContinuous);
            EXPECT_EQ(ws->Cells(base + 6, 6).Borders(xlEdgeRight).Weight(), xlMedium);
        }
        PageSetup ps = ws->PageSetup();
        EXPECT_EQ(ps.PaperSize(), paper.paperSize);
        EXPECT_EQ(ps.Orientation(), paper.orientation);
        // a filled sheet's print area: 12 pages of blocks
        const int blocks = 12 * paper.perPage;
        ps.setPrintArea(QStringLiteral("$A$1:$F$%1").arg(blocks * R));
        std::vector<int> expected;
        for (int p = 1; p < 12; ++p) expected.push_back(p * paper.perPage * R + 1);
        EXPECT_EQ(sheetwindow::horizontalPageBreaks(ws), expected);
        const sheetwindow::PageLayout layout = sheetwindow::layoutPages(ws);
        EXPECT_EQ(layout.colPages.size(), 1u) << "columns A-F fit the paper's width";
        // also where the default font's digits are 9 pixels wide, as other programs measure
        double wide = 0;
        for (int c = 1; c <= 6; ++c) wide += ws->Columns(c).ColumnWidth() * 9 + 5;
        EXPECT_LE(wide, (layout.paperPoints.width() - layout.marginLeft - layout.marginRight) * 96 / 72);
    }
}

TEST(PrintTemplates, CoversShowTheUnit) {
    Application app;
    Workbook* wb = app.Open(zt::test::generatedFile(tpl::kSampleWorkbook));
    for (const QString& cover : L::coverTemplates()) {
        Worksheet* ws = wb->Sheets(cover);
        wb->Calculate();
        EXPECT_EQ(ws->Cells(1, 1).Text(), QStringLiteral("记 账 凭 证 封 面"));
        EXPECT_EQ(ws->Cells(3, 2).Formula(), QStringLiteral("=账套基础信息表!$C$3"));
        EXPECT_EQ(ws->Cells(3, 2).Text(), QStringLiteral("江城示例商贸有限公司"));
        const bool a5 = cover.endsWith(QLatin1String("02")) || cover.endsWith(QLatin1String("06"));
        EXPECT_EQ(ws->PageSetup().PaperSize(), a5 ? xlPaperA5 : xlPaperA4);
        EXPECT_EQ(sheetwindow::horizontalPageBreaks(ws).size(), 0u) << "one page";
    }
}

TEST(PrintTemplates, PrintWorkbookOpensInLibreOffice) {
    if (!zt::test::haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const zt::test::LibreOfficeText& text = zt::test::generatedAsText();
    const QDir dir(text.folder);
    const QString book = QFileInfo(tpl::kPrintWorkbook).completeBaseName() + '-';
    EXPECT_FALSE(text.log.contains(QStringLiteral("Error"))) << text.log.toStdString();
    // notes, five voucher templates, the two balance-sheet, two cash-flow and two income-statement
    // templates, 科目余额表模板, the settings sheet
    EXPECT_EQ(dir.entryList({book + QStringLiteral("*.csv")}).size(), 15);
    for (const char* sheet : {"现金流量表模板01.csv", "现金流量表模板10.csv", "利润表模板03.csv", "利润表模板11.csv"}) {
        QFile f(dir.filePath(book + QString::fromUtf8(sheet)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << sheet;
        EXPECT_FALSE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("Err:"))) << sheet;
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(book + QStringLiteral("资产负债表模板03.csv"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(book + QStringLiteral("资产负债表模板10.csv"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(book + QStringLiteral("科目余额表模板.csv"))));
    QFile first(dir.filePath(book + QStringLiteral("凭证打印模板03.csv")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly)) << text.log.toStdString();
    const QString csv = QString::fromUtf8(first.readAll());
    EXPECT_EQ(csv.count(QStringLiteral("记 账 凭 证")), L::kPrintTemplateLastRow / 18);
    EXPECT_FALSE(csv.contains(QStringLiteral("Err:")));
}
