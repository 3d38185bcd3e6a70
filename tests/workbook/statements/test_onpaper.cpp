// The statements on paper: the unit line of every statement of every system printed whole,
// inside its cell, before the date and 单位：元 and in type one can read.
#include "support/test_env.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/sheetprint.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "templates/generator.h"
#include "workbook/statements/cashflow.h"
#include "workbook/statements/formats.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/ui/balancesheetrun.h"
#include "workbook/statements/ui/reportcommands.h"

#include <gtest/gtest.h>

namespace {

using namespace statements;
using sheet::CellValue;

// The sheet is held as a pointer to the name constant. The three balance sheet runs share one
// sheet, so each result must be printed before the next run.
struct StatementRun {
    const char* name;
    Result (*run)(app::AppState&);
    const QString* sheet;
};

// Units of 24 characters (cut at the date before), 28 (drawn over it) and 40.
TEST(StatementsOnPaper, TheUnitLineEndsBeforeTheDateWholeAndReadable) {
    const StatementRun runs[] = {
        {"bs1", &runBalanceSheet, &kBalanceSheet},
        {"bs2", &runBalanceSheetOldFormat, &kBalanceSheet},
        {"bs3", &runBalanceSheetSmallEnterprise, &kBalanceSheet},
        {"is1", &runIncomeStatement, &kIncomeSheet},
        {"is2", &runIncomeStatementOldFormat, &kIncomeSheet},
        {"detail", &runIncomeDetail, &kIncomeDetailSheet},
        {"cf", &runCashFlowStatement, &kCashFlowSheet},
    };
    const QString units[] = {
        QStringLiteral("江城示例商贸有限公司城市综合服务合作中心第一分部"),
        QStringLiteral("江城示例商贸有限公司第一分公司城市综合服务合作中心东区店"),
        QStringLiteral("江城示例商贸有限公司第一分公司城市综合服务合作中心东区营业部第三经营管理处办公室"),
    };
    zt::test::ScratchDir dir;
    sheet::Application& a = app::spreadsheetApplication();
    // Counts the statements that were really printed, because a run that does not complete is
    // skipped without a failure.
    int printed = 0;
    double smallest = 100;
    for (int system : {0, 10, 20, 30}) {
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
        app::resetState();
        ui::ScriptedAnswerer answers;
        sheet::Workbook* wb = tpl::buildAccountSet(a, system);
        sheet::Worksheet* v = wb->findSheet(layout::kVoucherSheet);
        // Two rows with the same date and number form one voucher, 100 in column 6 for 1001 and
        // 100 in column 7 for 1002. The date lies in March 2025, the month selected below, so the
        // statements have something to report.
        v->Cells(3, 1).setDate(vb::DateSerial(2025, 3, 10));
        v->Cells(3, 2).setValue(CellValue::text(QStringLiteral("记-1")));
        v->Cells(3, 4).setValue(CellValue::text(QStringLiteral("1001")));
        v->Cells(3, 6).setValue(100.0);
        v->Cells(4, 1).setDate(vb::DateSerial(2025, 3, 10));
        v->Cells(4, 2).setValue(CellValue::text(QStringLiteral("记-1")));
        v->Cells(4, 4).setValue(CellValue::text(QStringLiteral("1002")));
        v->Cells(4, 7).setValue(100.0);
        for (const QString& unit : units) {
            // The name is written before the book is attached, and the whole attach sequence is
            // repeated for each unit. The assertion on g_unitName then proves that the state holds
            // this name and not the previous one.
            layout::settings::setSetting(*wb, layout::settings::UnitName, unit);
            app::attachWorkbook(wb);
            app::AttachSpreadsheet();
            app::LoadCodeStructure(*wb);
            app::AppState& as = app::state();
            as.period.g_reportYear = 2025;
            as.period.g_reportStartMonth = as.period.g_reportEndMonth = 3;
            as.period.g_reportQuarter = 0;
            ASSERT_EQ(as.params.g_unitName, unit);
            for (const StatementRun& r : runs) {
                SCOPED_TRACE(QStringLiteral("system %1 %2, unit of %3").arg(system).arg(QString::fromLatin1(r.name)).arg(unit.size()).toStdString());
                answers.clear();
                if (r.run(as) != Result::Completed) continue;   // a form the system has not
                sheet::Worksheet* ws = wb->findSheet(*r.sheet);
                ASSERT_NE(ws, nullptr);
                // Blanks are removed here and from the row's other texts, so padding and the way
                // the PDF splits text into words do not affect the comparisons.
                const QString line = ws->Cells(3, 1).Text().remove(QLatin1Char(' '));
                ASSERT_TRUE(line.endsWith(unit)) << line.toStdString();
                // The unit's length is enough to keep the file names apart, since the three names
                // have 24, 28 and 40 characters.
                const QString pdf = dir.file(QStringLiteral("%1-%2-%3.pdf").arg(system).arg(QString::fromLatin1(r.name)).arg(unit.size()));
                sheetwindow::printSheetToPdf(ws, pdf);
                const std::optional<std::vector<zt::test::PdfWord>> words = zt::test::pdfWords(pdf);
                if (!words) GTEST_SKIP() << "pdftotext is not installed";
                // Gives the page and the rectangle in points where the cell lands on paper, so the
                // checks follow any scaling done by the printing.
                const sheetwindow::PrintedCell at = sheetwindow::printedCell(ws, 3, 1);
                const QRectF& b = at.points;
                // whole inside its cell, and nothing else there: the date and 单位：元 begin after it
                EXPECT_EQ(zt::test::pdfTextInside(*words, at.page, b.left(), b.top(), b.right(), b.bottom()).toStdString(),
                          line.toStdString());
                // The rectangle is drawn in by one point on each side, so a word of a neighbouring
                // cell that only meets the border is not counted as touching.
                const std::vector<zt::test::PdfWord> touching =
                    zt::test::pdfWordsTouching(*words, at.page, b.left() + 1, b.top() + 1, b.right() - 1, b.bottom() - 1);
                QString drawn;
                for (const zt::test::PdfWord& w : touching) {
                    drawn += w.text;
                    smallest = std::min(smallest, zt::test::pdfWordPoints(*words, w));
                    // Every word in the cell must be at least 6 points high, so shrinking the line
                    // to fit has a lower limit. The smallest size seen is kept for the report at
                    // the end.
                    EXPECT_GE(zt::test::pdfWordPoints(*words, w), 6.0) << w.text.toStdString();
                }
                // A neighbour's text running into the cell makes this longer than the line, and a
                // part of the unit missing from it makes it shorter.
                EXPECT_EQ(drawn.size(), line.size()) << drawn.toStdString();
                // the row's other texts on paper, whole
                const std::optional<QString> text = zt::test::pdfText(pdf, false);
                // Fitting the unit line must not cost the rest of row 3 anything, so each text in
                // columns 2 to 10 has to appear complete somewhere in the PDF.
                for (int c = 2; c <= 10; ++c) {
                    const QString t = ws->Cells(3, c).Text().remove(QLatin1Char(' '));
                    if (!t.isEmpty()) {
                        EXPECT_TRUE(QString(*text).remove(QLatin1Char(' ')).contains(t)) << t.toStdString();
                    }
                }
                ++printed;
            }
        }
    }
    while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
    app::resetState();
    // For each of the three units, at least 12 of the 28 pairs of system and statement must have
    // been printed. Without this, a fault that stopped every run would pass as a row of skipped
    // forms.
    EXPECT_GE(printed, 3 * 12);
    RecordProperty("smallest_unit_points", QString::number(smallest, 'f', 2).toStdString());
}

} // namespace
