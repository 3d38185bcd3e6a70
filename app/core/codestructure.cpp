#include "app/core/codestructure.h"

#include "app/core/appstate.h"
#include "database/store/settings.h"
#include "platform/sheet/model.h"
#include "workbook/layout/layout.h"
#include "workbook/layout/settingsrows.h"

namespace app {

QString codeStructureDisplay(const QString& structure) {
    QStringList parts;
    for (const QChar c : structure) parts << QString(c);
    QString display = parts.join(QLatin1Char('-'));
    if (structure.size() >= 6 && structure[4] == QLatin1Char('2') && structure[5] == QLatin1Char('2'))
        display = display.left(7);
    return display;
}

void LoadCodeStructure() {
    sheet::Workbook* wb = state().link.g_workbook;
    if (!wb) throw sheet::SheetError(QStringLiteral("没有打开的账套文件，无法读取科目代码结构。"));
    LoadCodeStructure(*wb);
}

void readCodeStructure(sheet::Workbook& wb, CodeStructure& out) {
    out.levelDigits.clear();
    out.nextLevelDigits.clear();
    out.levelNumber.clear();

    QString structure = layout::settings::settingText(wb, layout::settings::CodeStructure);
    if (structure.isEmpty()) structure = QStringLiteral("422222");
    out.read = true;
    out.text = structure;

    // The database format builds its tables with the same builder; a level with no digits
    // (0 or a non-digit) ends the structure: the levels before it stay loaded.
    int valid = 0;
    while (valid < structure.size() && structure[valid] >= QLatin1Char('1') && structure[valid] <= QLatin1Char('9'))
        ++valid;
    const store::CodeStructureTables tables = store::buildCodeStructureTables(structure.left(valid));
    out.levelDigits = tables.levelDigits;
    out.nextLevelDigits = tables.nextLevelDigits;
    out.levelNumber = tables.levelNumber;
    if (valid < structure.size())
        throw sheet::SheetError(
            QStringLiteral("账套基础信息表 C65 中的科目代码结构“%1”不正确：第 %2 位应是 1 到 9 的数字，请检查修改。")
                .arg(structure)
                .arg(valid + 1));

    sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet);
    if (!chart)
        throw sheet::SheetError(QStringLiteral("工作簿“%1”中找不到工作表“%2”，请检查账套文件是否完整。")
                                    .arg(wb.Name(), layout::kChartSheet));
    const QString display = codeStructureDisplay(structure);
    if (display != QLatin1String("4-2-2-2"))
        chart->Cells(2, layout::ccCode).setValue(sheet::CellValue::text(QStringLiteral("科目编码\n") + display));
}

void keepCodeStructure(const CodeStructure& cs) {
    auto& p = state().params;
    if (cs.read) p.g_codeStructure = cs.text;
    p.g_dicLevelDigits = cs.levelDigits;
    p.g_dicNextLevelDigits = cs.nextLevelDigits;
    p.g_dicLevelNumber = cs.levelNumber;
}

void LoadCodeStructure(sheet::Workbook& wb) {
    CodeStructure cs;
    // what was read stays loaded, also when the read stops half-way
    struct Keep {
        const CodeStructure& cs;
        ~Keep() { keepCodeStructure(cs); }
    } keep{cs};
    readCodeStructure(wb, cs);
}

int codeLevel(const QString& code) { return state().params.g_dicLevelNumber.value(int(code.size()), 0); }

QString parentCode(const QString& code) {
    const auto& p = state().params;
    const int len = int(code.size());
    if (!p.g_dicLevelDigits.contains(len)) return QString();
    const int parentLen = len - p.g_dicLevelDigits.value(len);
    return parentLen > 0 ? code.left(parentLen) : QString();
}

int childCodeLength(const QString& code) {
    const auto& p = state().params;
    const int len = int(code.size());
    const int next = p.g_dicNextLevelDigits.value(len, 0);
    return next > 0 ? len + next : 0;
}

} // namespace app
