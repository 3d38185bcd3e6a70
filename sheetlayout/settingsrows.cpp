/*
 * Reads and writes numbered settings, one cell each in a fixed column; setting 17, for example,
 * stands in row 19. Each access looks the sheet up by name through settingsSheet, so a missing
 * sheet throws from reads and writes alike.
 */
#include "sheetlayout/settingsrows.h"

#include "platform/sheet/model.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"

namespace layout::settings {

// The workbook is const but the sheet returned can be written.
sheet::Worksheet& settingsSheet(const sheet::Workbook& wb) {
    sheet::Worksheet* ws = wb.findSheet(layout::kSettingsSheet);
    if (!ws)
        throw sheet::SheetError(QStringLiteral("工作簿“%1”中找不到工作表“%2”，请检查账套文件是否完整。")
                                    .arg(wb.Name(), layout::kSettingsSheet));
    return *ws;
}

sheet::CellValue setting(const sheet::Workbook& wb, int n) {
    return settingsSheet(wb).Cells(sheetRow(n), kSettingsColumn).Value();
}

vb::Variant settingVariant(const sheet::Workbook& wb, int n) {
    return cellVariant(settingsSheet(wb).Cells(sheetRow(n), kSettingsColumn));
}

// Keeps the range because the text depends on the cell's date flag as well as its value.
QString settingText(const sheet::Workbook& wb, int n) {
    const sheet::Range c = settingsSheet(wb).Cells(sheetRow(n), kSettingsColumn);
    return cellText(c.Value(), c.IsDate());
}

bool settingEmpty(const sheet::Workbook& wb, int n) { return isBlank(setting(wb, n)); }

void setSetting(sheet::Workbook& wb, int n, const sheet::CellValue& value) {
    settingsSheet(wb).Cells(sheetRow(n), kSettingsColumn).setValue(value);
}

} // namespace layout::settings
