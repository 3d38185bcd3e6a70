/*
 * Sums an income statement from memory blocks, then replaces the generated sheet with a filled
 * copy of its template. The two entry points differ only in the function that turns the stored
 * accounting system into an IncomeRun. From there runIncome finds the three sheets, passes the
 * 科目设置表 and 凭证表 columns to sumIncome and matches the line sums to the template's numbered rows.
 * Lookups, sums and template rows all come before the staged copy, so a stop up to then leaves the
 * old statement in place.
 */
#include "workbook/statements/incomestatement.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/vouchers.h"
#include "workbook/statements/lines.h"

#include <optional>
#include <vector>

namespace statements {

using sheet::CellValue;
using sheet::Worksheet;
namespace L = ::layout;

// The two-argument arg() fills both places in one pass, so a percent sign inside a name is not
// substituted again. The argument order differs: the template texts take the output as %1, the
// last text takes the missing sheet as %1.
QString incomeMissingSheetMessage(const QString& name, bool isTemplate, const QString& output) {
    if (isTemplate && output == kIncomeDetailSheet && name == QStringLiteral("收支明细表模板30"))   // only village sets carry it; an upgrade would not help
        return QStringLiteral("    提示：当前账套文件中没有%1的模板工作表【%2】，无法生成%1。").arg(output, name) + vb::vbCrLf() +
               QStringLiteral("    %1模板只随村集体经济组织会计制度的账套文件提供。").arg(output);
    if (isTemplate)
        return QStringLiteral("    提示：当前账套文件中没有%1的模板工作表【%2】，无法生成%1。").arg(output, name) + vb::vbCrLf() +
               QStringLiteral("    这是较早版本的excel数据文件，请在设置标签中升级数据文件后再生成%1。").arg(output);
    return QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法生成%2，请检查账套文件。").arg(name, output);
}

namespace {

using Guard = ScreenSwitchesBack;

// The template's numbered rows as the line step meets them, read before the old sheet goes.
struct TemplateRow {
    int row = 0;
    std::vector<std::optional<int>> lines;   // one per half
    bool transfer = false;                   // the caption names the net-asset transfer
};

// A row is kept when at least one half has a line number, and its `lines` always has as many
// entries as run.halves, which lets the fill loop index both with the same h.
std::vector<TemplateRow> templateRows(const IncomeRun& run, Worksheet& tmpl) {
    std::vector<TemplateRow> rows;
    for (int r = run.firstLineRow; r <= run.lastLineRow; ++r) {
        TemplateRow t;
        t.row = r;
        bool any = false;
        for (const LineColumns& h : run.halves) {
            const std::optional<double> line = templateLine(tmpl.Cells(r, h.line).Value());
            t.lines.push_back(line ? std::optional<int>(int(vb::CLng(vb::Variant(*line)))) : std::nullopt);
            // Tests whether a number is present, not its value, so a line number of 0 still keeps
            // the row.
            any = any || line;
        }
        // The transfer caption is looked for only after this test, so a caption row without a line
        // number receives no transfer amounts.
        if (!any) continue;
        if (run.transferLine) {
            const CellValue caption = tmpl.Cells(r, L::sfCaption).Value();
            t.transfer = caption.isText() && caption.asText().contains(kTransferCaption);
        }
        rows.push_back(std::move(t));
    }
    return rows;
}

void writeHeader(const IncomeRun& run, Worksheet& ws, const IncomeRequest& rq) {
    const accounting::ReportPeriod& p = rq.period;
    ws.RangeA1(QStringLiteral("A3")).setValue(CellValue::text(QStringLiteral("编制单位： ") + rq.unitName));
    // villageHeader wins over detailHeader when both are set. For 2024, end month 12 gives " 2024
    // 年度 " and end month 6 gives " 2024  年  6  月份 ".
    if (run.villageHeader) {
        // the village form names the year, or the end month; quarter mode changes neither
        const QString text = p.endMonth == 12
                                 ? QStringLiteral(" ") + QString::number(p.year) + QStringLiteral("  年度 ")
                                 : QStringLiteral(" ") + QString::number(p.year) + QStringLiteral("  年  ") +
                                       QString::number(p.endMonth) + QStringLiteral("  月份 ");
        ws.RangeA1(QStringLiteral("A2")).setValue(CellValue::text(text));
    } else if (run.detailHeader) {
        ws.RangeA1(QStringLiteral("A2")).setValue(CellValue::text(QStringLiteral(" ") + periodText(p)));
        if (p.quarter != 0)
            for (const QString& cell : {QStringLiteral("C4"), QStringLiteral("G4")})
                ws.RangeA1(cell).setValue(CellValue::text(QStringLiteral("本季数")));
    } else {
        ws.RangeA1(QStringLiteral("B2")).setValue(CellValue::text(QStringLiteral(" ") + periodText(p)));
        // Unlike the other two forms, this one overwrites C4 in month mode too, so the template's
        // own text there never survives.
        ws.RangeA1(QStringLiteral("C4")).setValue(CellValue::text(p.quarter == 0 ? QStringLiteral("本月数") : QStringLiteral("本季数")));
    }
}

// One income-statement run: every check and sum on the blocks in memory, then the output
// sheet replaced and filled.
StatementOutcome runIncome(const IncomeRequest& rq, IncomeRun (*runOf)(int system)) {
    StatementOutcome out;
    WriteClock writing;
    sheet::Application& application = *rq.application;
    // A return inside the lambda leaves only the lambda; `out` is still handed back below with
    // whatever stop and notices it has by then.
    runTrapped([&] {
        // Declared first in the lambda, so it is destroyed last, after the staged output, on early
        // returns as well.
        Guard guard(application);
        sheet::Workbook& wb = *rq.workbook;
        const IncomeRun run = runOf(rq.system);

        // Sheets first: without them nothing is summed and nothing replaced.
        Worksheet* tmpl = wb.findSheet(run.templateSheet);
        if (!tmpl) {
            out.stop = incomeMissingSheetMessage(run.templateSheet, true, run.outputSheet);
            return;
        }
        Worksheet* chartSheet = wb.findSheet(L::kChartSheet);
        Worksheet* voucherSheet = wb.findSheet(L::kVoucherSheet);
        // 科目设置表 is tested first, so it is the one named when both sheets are missing.
        for (auto [ws, name] : {std::pair{chartSheet, L::kChartSheet}, std::pair{voucherSheet, L::kVoucherSheet}})
            if (!ws) {
                out.stop = incomeMissingSheetMessage(name, false, run.outputSheet);
                return;
            }

        // Declared outside the block so that the sums outlive the two column blocks, which are
        // released before any writing.
        IncomeSums sums;
        {
            const readers::SheetColumns chart(*chartSheet, incomeChartColumns(run));
            const readers::SheetColumns vouchers = readers::voucherColumns(*voucherSheet, incomeVoucherColumns());
            const IncomePeriod period{rq.period.year, rq.period.startMonth, rq.period.endMonth};
            sums = sumIncome(run, chart, vouchers, rq.levelDigits, period);
        }
        // Notices are copied before the stop is tested, so the user also gets them when the run
        // ends here.
        for (const QString& notice : sums.notices) out.notices.push_back({notice, 0, runTitle()});
        if (sums.stop) {
            out.stop = *sums.stop;
            return;
        }
        const std::vector<TemplateRow> rows = templateRows(run, *tmpl);

        // Everything is known: the statement is written into a copy of the template, which
        // replaces the old sheet only once every write went through; a failed write ends the
        // command with its message and the old sheet stays.
        writing.start();
        L::StagedOutput staged(wb, run.templateSheet, run.outputSheet,
                               run.copyBeforeActive ? L::Placement::BeforeActive : L::Placement::AfterActive);
        Worksheet* ws = staged.sheet();
        application.DisplayAlerts = true;
        application.ScreenUpdating = true;
        const QString notCopied = QStringLiteral("    提示：%1模板未能复制，%1没有生成。").arg(run.outputSheet);
        if (!ws) {
            out.stop = notCopied;
            return;
        }
        ws->RangeA1(run.lineNumberRange).setNumberFormat(QStringLiteral("0_ "));
        auto put = [&](int r, int column, common::Amount amount) { ws->Cells(r, column).setValue(amount.toDouble()); };
        for (const TemplateRow& t : rows) {
            for (std::size_t h = 0; h < run.halves.size(); ++h) {
                if (!t.lines[h]) continue;
                const auto it = sums.lines.find(double(*t.lines[h]));
                if (it == sums.lines.end()) continue;
                const LineColumns& c = run.halves[h];
                // Period and year are decided separately: with 0.00 for the period and 120.50 for
                // the year, only the year cell is written.
                if (writesAmount(it->second.period)) put(t.row, c.period, it->second.period);
                if (writesAmount(it->second.year)) put(t.row, c.year, it->second.year);
            }
            // The transfer goes into the first half's columns only, and after the line sums, so it
            // overrides a sum written to the same cells.
            if (t.transfer) {
                // always written, 0 without a transfer; a residue counts as 0
                const LineColumns& c = run.halves.front();
                put(t.row, c.period, sums.transfer.period);
                put(t.row, c.year, sums.transfer.year);
            }
        }
        writeHeader(run, *ws, rq);
        fitUnitLine(*ws);
        // an amount wider than its column prints whole, smaller
        L::fitNumbers(*ws);
        if (!staged.commit()) {
            out.stop = notCopied;
            return;
        }
        ui::tryStep([&] {
            ws->Activate();
            ws->RangeA1(run.endCell).Select();
        });
        // The only place that reports completion, reached after a successful commit; earlier
        // returns keep the default Stopped.
        out.result = Result::Completed;
        // Such a run is still completed, but the calculation mode is not set here and showWorkbook
        // stays false.
        if (!run.finishActivates) return;
        application.Calculation = sheet::xlCalculationAutomatic;
        out.showWorkbook = true;
    }, out.notices);
    return out;
}

} // namespace

// The lambda captures nothing, which is what lets it convert to the plain function pointer
// runIncome takes.
StatementOutcome incomeStatement(const IncomeRequest& request) {
    return runIncome(request, [](int system) { return newFormatRun(common::workbookSystemOrSmallEnterprise(system)); });
}

StatementOutcome incomeDetail(const IncomeRequest& request) {
    return runIncome(request, [](int system) { return detailRun(common::workbookSystemOrSmallEnterprise(system)); });
}

} // namespace statements
