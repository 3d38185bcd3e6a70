/*
 * Turns the code structure setting into the level tables in `out`, then shows its display form in
 * the chart sheet's heading, with the checks placed so that a throw still leaves `out` usable up
 * to that point.
 */
#include "sheetlayout/codestructure.h"

#include "accounting/codestructure.h"
#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"

namespace layout {

void readCodeStructure(sheet::Workbook& wb, accounting::CodeStructure& out) {
    // Emptied before the setting is read, so a throw from that read leaves no levels of an earlier
    // structure behind.
    out.levelDigits.clear();
    out.nextLevelDigits.clear();
    out.levelNumber.clear();

    QString structure = settings::settingText(wb, settings::CodeStructure);
    if (structure.isEmpty()) structure = accounting::kDefaultCodeStructure;
    out.read = true;
    out.text = structure;

    // a level with no digits (0 or a non-digit) ends the structure: the levels before it stay
    const int valid = accounting::codeStructureLevels(structure);
    const accounting::CodeStructureTables tables = accounting::codeStructureTables(structure);
    out.levelDigits = tables.levelDigits;
    out.nextLevelDigits = tables.nextLevelDigits;
    out.levelNumber = tables.levelNumber;
    // The tables are already filled here, so the throw keeps the good levels: "4202" has two, and
    // the message names digit 3.
    if (valid < structure.size())
        throw sheet::SheetError(
            QStringLiteral("账套基础信息表 C65 中的科目代码结构“%1”不正确：第 %2 位应是 1 到 9 的数字，请检查修改。")
                .arg(structure)
                .arg(valid + 1));

    sheet::Worksheet* chart = wb.findSheet(kChartSheet);
    if (!chart)
        throw sheet::SheetError(QStringLiteral("工作簿“%1”中找不到工作表“%2”，请检查账套文件是否完整。")
                                    .arg(wb.Name(), kChartSheet));
    const QString display = accounting::codeStructureDisplay(structure);
    if (display != QLatin1String("4-2-2-2"))
        chart->Cells(2, ccCode).setValue(sheet::CellValue::text(QStringLiteral("科目编码\n") + display));
}

} // namespace layout
