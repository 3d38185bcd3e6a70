#include "workbook/check/structure.h"

#include "app/core/settingsrows.h"
#include "platform/ui/core/errortrap.h"

namespace check {

store::CodeStructureTables storedCodeStructure(sheet::Workbook& wb) {
    QString structure;
    ui::tryStep([&] { structure = app::settings::settingText(wb, app::settings::CodeStructure).trimmed(); });
    if (structure.isEmpty()) structure = QStringLiteral("422222");
    int valid = 0;
    while (valid < structure.size() && structure[valid] >= QLatin1Char('1') && structure[valid] <= QLatin1Char('9')) ++valid;
    return store::buildCodeStructureTables(structure.left(valid));
}

} // namespace check
