/*
 * Fetches the sheets the engines read and records data errors in the run's report. A missing
 * required sheet throws, while a missing optional one yields empty columns. A data error becomes
 * the run's failure; a repeated chart code is only a notice, and the run goes on.
 */
#include "workbook/balances/sources.h"

#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"

namespace balances::detail {

sheet::Worksheet& requireSheet(const sheet::Workbook& wb, const QString& name) {
    sheet::Worksheet* ws = wb.findSheet(name);
    if (!ws) throw sheet::SheetError(QStringLiteral("账套文件中找不到工作表“%1”，请检查账套文件或升级数据文件。").arg(name));
    return *ws;
}

SheetColumns optionalColumns(const sheet::Workbook& wb, const QString& name, const std::vector<int>& columns) {
    SheetColumns out;
    // out is filled only by a complete read, so a failed step leaves it without columns.
    ui::tryStep([&] {
        if (sheet::Worksheet* ws = wb.findSheet(name)) out = SheetColumns(*ws, columns);
    });
    return out;
}

bool stopWith(RunMessages& run, const QString& text) {
    BalanceFailure f;
    f.message = text;
    // Replaces any failure stored before, so a run reports one at most.
    run.failure = f;
    return false;
}

void noteRepeatedCode(const SheetColumns& chart, const readers::ChartResult& result, RunMessages& run) {
    if (result.end != readers::ChartEnd::RepeatedCode) return;
    run.notices << readers::duplicateCodeMessage(chart.at(result.row, layout::ccCode));
}

QString duplicateItemMessage(int row) {
    return QStringLiteral("    提示：  发现【项目核算表】中已录入的辅助核算项目代码 第 ") + QString::number(row) +
           QStringLiteral(" 行，与之前行的代码有重复，请检查修改后重新运行本计算过程！ ") + vb::vbCrLf() +
           QStringLiteral("    本计算过程将终止，并会在点击确定之后转到excel文件的【项目核算表】中存在重复代码的出错位置。");
}

BalanceFailure duplicateItemFailure(int row, bool systemModal) {
    BalanceFailure f;
    f.message = duplicateItemMessage(row);
    f.title = QStringLiteral("录入的数据 的错误提示：");
    f.systemModal = systemModal;
    // A row other than 0 makes showRunMessages select that row of 项目核算表 once the message is
    // closed.
    f.itemRow = row;
    return f;
}

} // namespace balances::detail
