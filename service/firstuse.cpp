/*
 * Maps a link to a sheet of the workbook, refuses with a message when that sheet is missing or not
 * visible, and otherwise activates it and selects the cell.
 */
#include "service/firstuse.h"

#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"

namespace service {

SheetLinkResult followSheetLink(sheet::Workbook* workbook, SheetLink link) {
    if (!workbook) return {QStringLiteral("请先打开账套文件。")};
    // The three links other than Vouchers share the chart sheet.
    const QString name = link == SheetLink::Vouchers ? layout::kVoucherSheet : layout::kChartSheet;
    sheet::Worksheet* ws = workbook->findSheet(name);
    if (!ws) return {QStringLiteral("账套文件中没有“%1”工作表，无法转到该位置。").arg(name)};
    if (ws->Visible() != sheet::xlSheetVisible) return {QStringLiteral("账套文件中的“%1”工作表处于隐藏状态，无法转到该位置。").arg(name)};
    if (link == SheetLink::QuantityCurrency) {
        // K 是否数量核算, L 计量单位, I 外币币种, J 外币汇率: wide enough to read what is set
        const std::pair<int, double> widths[] = {{11, 8}, {12, 8}, {9, 12}, {10, 12}};
        for (const auto& [column, width] : widths) ws->Columns(column).setColumnWidth(width);
    }
    ws->Activate();
    // Column 16 is P and column 11 is K. The other two links leave the sheet's selection as it is.
    if (link == SheetLink::Openings) ws->Cells(3, 16).Select();
    else if (link == SheetLink::QuantityCurrency) ws->Cells(3, 11).Select();
    return {};
}

} // namespace service
