#include "workbook/statements/incomestatement.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/balances/sources.h"
#include "workbook/balances/state.h"
#include "workbook/layout/layout.h"
#include "workbook/statements/lines.h"

#include <optional>
#include <vector>

namespace statements {

using sheet::CellValue;
using sheet::Worksheet;
namespace L = ::layout;

QString incomeMissingSheetMessage(const QString& name, bool isTemplate) {
    if (isTemplate)
        return QStringLiteral("    提示：当前账套文件中没有利润表的模板工作表【%1】，无法生成利润表。").arg(name) + vb::vbCrLf() +
               QStringLiteral("    这是较早版本的excel数据文件，请在设置标签中升级数据文件后再生成利润表。");
    return QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法生成利润表，请检查账套文件。").arg(name);
}

namespace {

constexpr int kFirstTemplateRow = 5, kLastTemplateRow = 200;

// Screen switches come back however the command ends.
class Guard {
public:
    ~Guard() {
        sheet::Application& a = app::spreadsheetApplication();
        a.DisplayAlerts = true;
        a.ScreenUpdating = true;
    }
};

Result stop(const QString& text) {
    ui::MsgBox(text, ui::vbOKOnly, runTitle());
    return Result::Stopped;
}

QString headerPeriod(const app::ReportPeriod& p) {
    if (p.g_reportQuarter == 0)
        return QStringLiteral(" ") + QString::number(p.g_reportYear) + QStringLiteral(" 年 ") + QString::number(p.g_reportEndMonth) +
               QStringLiteral(" 月份 ");
    return QStringLiteral(" ") + QString::number(p.g_reportYear) + QStringLiteral(" 年 ") + QString::number(p.g_reportQuarter) +
           QStringLiteral(" 季度 ");
}

} // namespace

Result runIncomeStatement() {
    Result result = Result::Stopped;
    ui::runCommand([&] {
        Guard guard;
        if (balances::hooks().minimisePanel) ui::tryStep(balances::hooks().minimisePanel);
        sheet::Workbook& wb = balances::detail::attachWithCodeStructure();
        app::AppState& as = app::state();
        const IncomeRun run = newFormatRun(common::workbookSystemOrSmallEnterprise(as.params.g_accountingSystem));

        // Sheets first: without them nothing is summed and nothing replaced.
        Worksheet* tmpl = wb.findSheet(run.templateSheet);
        if (!tmpl) {
            result = stop(incomeMissingSheetMessage(run.templateSheet, true));
            return;
        }
        Worksheet* chartSheet = wb.findSheet(L::kChartSheet);
        Worksheet* voucherSheet = wb.findSheet(L::kVoucherSheet);
        for (auto [ws, name] : {std::pair{chartSheet, L::kChartSheet}, std::pair{voucherSheet, L::kVoucherSheet}})
            if (!ws) {
                result = stop(incomeMissingSheetMessage(name, false));
                return;
            }

        IncomeSums sums;
        {
            const readers::SheetColumns chart(*chartSheet, incomeChartColumns(run));
            const readers::SheetColumns vouchers(*voucherSheet, incomeVoucherColumns());
            const IncomePeriod period{as.period.g_reportYear, as.period.g_reportStartMonth, as.period.g_reportEndMonth};
            sums = sumIncome(run, chart, vouchers, as.params.g_dicLevelDigits, period);
        }
        for (const QString& notice : sums.notices) ui::MsgBox(notice, ui::vbOKOnly, runTitle());
        if (sums.stop) {
            result = stop(*sums.stop);
            return;
        }

        // The template's line rows, read before the old sheet goes.
        std::vector<std::optional<int>> lineOfRow(std::size_t(kLastTemplateRow + 1));
        for (int r = kFirstTemplateRow; r <= kLastTemplateRow; ++r) {
            const std::optional<double> line = templateLine(tmpl->Cells(r, 2).Value());
            if (line) lineOfRow[std::size_t(r)] = int(vb::CLng(vb::Variant(*line)));
        }

        // Everything is known: the old sheet goes now.
        Worksheet* ws = L::CopyTemplateSheet(wb, run.templateSheet, run.outputSheet);
        app::spreadsheetApplication().DisplayAlerts = true;
        app::spreadsheetApplication().ScreenUpdating = true;
        if (!ws) {
            result = stop(QStringLiteral("    提示：利润表模板未能复制，利润表没有生成。"));
            return;
        }
        ui::tryStep([&] { ws->RangeA1(run.lineNumberRange).setNumberFormat(QStringLiteral("0_ ")); });
        for (int r = kFirstTemplateRow; r <= kLastTemplateRow; ++r) {
            const std::optional<int>& n = lineOfRow[std::size_t(r)];
            if (!n) continue;
            const auto it = sums.lines.find(double(*n));
            if (it == sums.lines.end()) continue;
            const LineColumns& c = run.halves.front();
            if (writesAmount(it->second.period)) ui::tryStep([&] { ws->Cells(r, c.period).setValue(it->second.period); });
            if (writesAmount(it->second.year)) ui::tryStep([&] { ws->Cells(r, c.year).setValue(it->second.year); });
        }
        ui::tryStep([&] { ws->RangeA1(QStringLiteral("A3")).setValue(CellValue::text(QStringLiteral("编制单位： ") + as.params.g_unitName)); });
        if (!run.villageHeader) ui::tryStep([&] {
            ws->RangeA1(QStringLiteral("B2")).setValue(CellValue::text(headerPeriod(as.period)));
            ws->RangeA1(QStringLiteral("C4")).setValue(
                CellValue::text(as.period.g_reportQuarter == 0 ? QStringLiteral("本月数") : QStringLiteral("本季数")));
        });
        ui::tryStep([&] {
            ws->Activate();
            ws->RangeA1(run.endCell).Select();
        });
        result = Result::Completed;
        app::spreadsheetApplication().Calculation = sheet::xlCalculationAutomatic;
        if (app::hooks().showWorkbookWindow) ui::tryStep([&] { app::hooks().showWorkbookWindow(&wb); });
    });
    return result;
}

} // namespace statements
