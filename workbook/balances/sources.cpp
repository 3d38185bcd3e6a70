#include "workbook/balances/sources.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/cells.h"
#include "app/core/codestructure.h"
#include "workbook/layout/layout.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"

namespace balances::detail {

sheet::Workbook& attachWithCodeStructure() {
    app::AppState& as = app::state();
    app::AttachSpreadsheet();
    sheet::Workbook& wb = *as.link.g_workbook;
    if (as.params.g_dicLevelDigits.isEmpty()) app::LoadCodeStructure(wb);
    return wb;
}

sheet::Worksheet& requireSheet(sheet::Workbook& wb, const QString& name) {
    sheet::Worksheet* ws = wb.findSheet(name);
    if (!ws) throw sheet::SheetError(QStringLiteral("账套文件中找不到工作表“%1”，请检查账套文件或升级数据文件。").arg(name));
    return *ws;
}

SheetColumns optionalColumns(sheet::Workbook& wb, const QString& name, const std::vector<int>& columns) {
    SheetColumns out;
    ui::tryStep([&] {
        if (sheet::Worksheet* ws = wb.findSheet(name)) out = SheetColumns(*ws, columns);
    });
    return out;
}

bool stopWith(const QString& text) {
    ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal);
    return false;
}

void showRepeatedCode(const SheetColumns& chart, const readers::ChartResult& result) {
    if (result.end != readers::ChartEnd::RepeatedCode) return;
    ui::MsgBox(readers::duplicateCodeMessage(chart.at(result.row, layout::ccCode)), ui::vbOKOnly | ui::vbSystemModal);
}

QString duplicateItemMessage(int row) {
    return QStringLiteral("    提示：  发现【项目核算表】中已录入的辅助核算项目代码 第 ") + QString::number(row) +
           QStringLiteral(" 行，与之前行的代码有重复，请检查修改后重新运行本计算过程！ ") + vb::vbCrLf() +
           QStringLiteral("    本计算过程将终止，并会在点击确定之后转到excel文件的【项目核算表】中存在重复代码的出错位置。");
}

void pointAtItemRow(sheet::Workbook& wb, int row) {
    ui::tryStep([&] {
        sheet::Worksheet* ws = wb.findSheet(layout::kItemSheet);
        if (!ws) return;
        if (ws->Visible() != sheet::xlSheetVisible) ws->setVisible(sheet::xlSheetVisible);
        ws->Activate();
        ws->Cells(row, 1).Select();
    });
}

} // namespace balances::detail
